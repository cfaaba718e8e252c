#pragma once
// The service other programs talk to ("KELVANE"): a caller opens a conversation on a topic and asks for
// items: the preference sets, the requests, the output types, a request's columns and headings, whether
// a request asks for values at run time, the active window, or the run of a request into a file whose
// name is the answer. Answers are entries one after another, each followed by a tab or, for the format
// "CF_CSV", a comma; the last delimiter of an answer becomes CR LF.
//
// The bus below it (plat::DdeTransport) takes the name and hands over every call (ddeArrive). Calls are
// served one at a time in the order they came: one that arrives while another is served, also while a run
// of a request shows its progress or the manager's window turns the event loop, waits for its turn. A
// channel belongs to the caller that opened it; a caller of another Unix user is refused. The requests a
// caller sees and runs are those the request manager shows the logged-on user. Every refusal that is
// logged goes into the error log VXDDEERR.DBF of the working folder; nothing is shown on the screen.
//
// The conversation state is global values, as the site's configuration program may read them:
// gnddechannel (the open conversation's channel; absent when none is open), gcddetopic ("SYSTEM", "LIST"
// or "SERVER"), gcddepref (the preference set the topic names, or empty), gcddertype and gcdderfile (the
// type code and the file of the request being run, empty between runs).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ddebus.h"

namespace exchange {

inline constexpr const char* kDdeErrorLog = "VXDDEERR.DBF";

// Makes the bus fnDDEInstall opens: the program sets it at start-up (the session bus), tests put a fake in.
std::function<std::unique_ptr<plat::DdeTransport>()>& ddeTransportFactory();

// The Unix user id a caller must have: the program's own. Tests put another in.
std::function<uint32_t()>& ddeOwnUid();

// Clears the conversation state, takes the name on the bus and creates the error log when it is missing.
// False when the service could not be installed; the reason goes into the run's problem log.
bool fnDDEInstall();
// Clears the conversation state, refuses the calls still waiting and gives the name back.
void fnDDEUnInstall();
// Whether the service is installed.
bool ddeInstalled();

// A call from the bus: served now, or after the call being served.
void ddeArrive(plat::DdeCall call);

// One action of a caller; true when it is accepted. "INITIATE" (the topic in gcdata), "REQUEST" (the item
// and the format), "EXECUTE", "POKE", "TERMINATE"; the answer of a "REQUEST" goes back to the caller as
// the call's reply. gnstatus is not used.
bool vxddesrv(uint32_t gnchannel, std::string_view gcaction, std::string_view gcitem, std::string_view gcdata,
              std::string_view gcformat, int gnstatus = 0);

// Checks a topic and sets gcddetopic and gcddepref; false after logging why.
bool fnValidTopic(std::string_view topic);

// Appends a row to the error log: -1 "Server", -2 "Warning", -3 "Kelvane", any other code its digits;
// the text cut to 50 characters, the item to 15, the date and the time from the run's clock.
void fnError(int code, std::string_view text);

}  // namespace exchange
