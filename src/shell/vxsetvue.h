#pragma once
// vxsetvue: the step a request passes before a run, a preview, a SQL view or an edit. It opens the remote
// connection of pg_osqlmgr when the loaded preference set works on remote data, none is open and the verb
// needs one, then runs the configuration program's "REQUEST SETUP" hook and re-applies the feature
// switches. It returns true, also after a refused connection: the caller goes on without one.

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace shell {

bool vxsetvue(const rt::Value& reload = {});

// Whether the verb is one that connects: a piece of "RUN|PREVIEW|SQL-SHOW|NEW...|EDIT..." (case-sensitive).
bool verbConnects(std::string_view verb);

// The password typed at this run's logon (LogonSecret), for a user who logs on to the server as himself;
// empty after a trusted logon.
std::string logonPassword();

}  // namespace shell
