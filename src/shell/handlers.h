#pragma once
// The handlers between the run time and the program: every error no routine traps itself, the Esc key
// while a routine runs, and the request to shut down.

#include <string>
#include <string_view>

#include "runtime/error.h"
#include "runtime/script/scriptstate.h"

namespace shell {

// Control returns to the main program: the user interrupted a run (vx_done is true), or chose Exit in
// the error dialog (the program's run is cancelled). Error traps never take it.
class RunInterrupted : public rt::ScriptStopped {
 public:
  explicit RunInterrupted(bool cancelled) : rt::ScriptStopped(cancelled) {}
};

// Answers a run-time error: shows the error dialog and acts on its choice. Returns after Continue; Exit
// (and a dialog closed without a choice) ends the run by throwing RunInterrupted. A routine named "VXER"
// is the suggestion mode: the program always goes on afterwards.
void vxerroru(int number, const std::string& message, const std::string& routine, int line,
              const std::string& lineText = {}, bool expand = false);
// The errors vxerroru has answered in this run (not the suggestion mode): a run that met one fails, even
// where the user chose to go on (a runtime component: rt::current().get<ErrorsReported>()).
struct ErrorsReported {
  int count = 0;
};

// Makes vxerroru the handler of every error that a script does not trap itself.
void installErrorHandler();
// Makes vxescape the handler of the Esc key while a script runs.
void installEscapeHandler();

// Answers Esc. In return-only mode (long loops) the result says whether to abort; otherwise an
// interruption returns to the main program by throwing RunInterrupted, and going on returns false.
bool vxescape(bool returnOnly = false, std::string_view prompt = {});

// The shut-down request (the main window closed): what the program does with it.
enum class Shutdown { QuitNow, Close, Refused };
Shutdown vxshutdn();

// Writes one error to the error log VXERROR.LOG: a time stamp, the error, the routine and line, and the
// program's named values, leaving out every password, secret and connection string.
void logError(const std::string& text, const std::string& routine, int line);
// Whether a named value may hold a credential, by its name (…PWD, …PASSWORD, …CONNSTR, …) or its text
// (a connection string with a password in it). Such values never go into a log or a report.
bool isCredential(std::string_view name, std::string_view text = {});

}  // namespace shell
