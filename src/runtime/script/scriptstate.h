#pragma once
// The script state of a run (a component of rt::Runtime): the error trap and the last error, the Esc
// trap, the call stack the error functions report, the folders program files are found in and the
// cache of program files, and where `?` prints.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/script/script.h"

namespace rt {

class Runtime;

// The last error, as ERROR(), MESSAGE(), AERROR() and the handlers see it.
struct ErrorInfo {
  int number = 0;
  std::string message;
  std::string detail;     // the name the error is about (file, variable), or empty
  std::string procedure;  // upper case: the routine that failed
  int line = 0;           // its line number
  std::string lineText;   // the text of the failing statement
};

// One routine on the call stack (ASTACKINFO): outermost first.
struct StackEntry {
  std::string file;       // the program file, empty for text run from code
  std::string procedure;  // upper case
  int line = 0;
  std::string lineText;
  int argCount = 0;  // how many parameters the caller passed (PCOUNT())
  std::shared_ptr<const script::Program> program;
};

// An error that left a script, with where it happened. It is an rt::Error with the original number and
// message, so callers that catch rt::Error see it unchanged.
class ScriptError : public Error {
 public:
  explicit ScriptError(const Error& e, ErrorInfo where);
  const ErrorInfo& where() const noexcept { return where_; }

 private:
  ErrorInfo where_;
};

// A run stopped on purpose: by the Esc key when no Esc trap is set, or by CANCEL. Error traps never take
// it.
class ScriptStopped : public Error {
 public:
  explicit ScriptStopped(bool cancelled);
  bool cancelled() const noexcept { return cancelled_; }

 private:
  bool cancelled_;
};

// RETRY: thrown by a routine, or by a handler written in C++ (an ON ERROR routine, a native trap), to run
// the statement that failed (or that called the routine) again.
struct RetryStatement {};

class ScriptState {
 public:
  // ON ERROR: the command run when an error happens (empty: none). A native trap (ErrorTrap) takes
  // precedence while it is set.
  std::string onError;
  std::function<void(const ErrorInfo&)> nativeTrap;
  // ON ESCAPE: the command run when Esc is pressed while a script runs (empty: the run is stopped).
  std::string onEscape;

  ErrorInfo lastError;
  std::vector<StackEntry> stack;

  // Folders searched for program files, in order; the current folder is searched after them.
  std::vector<std::string> programPath;
  // Where `?` and `??` write; by default nowhere.
  std::function<void(const std::string&)> print;

  // The path of the program file `name` names (NAME, NAME.PRG, a path; the letter case of the file name
  // does not matter); empty when there is none.
  std::string findProgram(std::string_view name) const;
  // The compiled program of a file: read once, then kept until the file changes.
  Script loadProgram(const std::string& path);

  // A one-line command (the text of ON ERROR, ON ESCAPE, an expanded macro) compiled, kept for the next
  // time it runs.
  Script command(const std::string& text);

  // A procedure of a program on the call stack or a program file, as a function of the expression
  // language (user-defined functions); nullptr when there is none of that name. While a routine of a
  // restricted program runs, only its own program's procedures (error 3003 for any other name).
  const FunctionInfo* userFunction(std::string_view name);

  // What the interpreter keeps between statements (handler nesting, the Esc poll counter).
  std::string runningHandler;
  uint32_t ticks = 0;

 private:
  struct Cached {
    int64_t mtime = 0;
    int64_t size = 0;
    uint64_t inode = 0;
    Script script;
  };
  std::map<std::string, Cached> files_;
  std::map<std::string, Script> commands_;
  std::map<std::pair<const void*, std::string>, FunctionInfo> userFns_;
};

ScriptState& scriptState();

// The routine a program name stands for without its folder and extension: programs\vxbldchart.prg gives
// "vxbldchart" (how a registered function is found when no program file has the name).
std::string routineName(std::string_view name);

// Traps every error of the scripts run while it lives: the callback gets the error and the script goes
// on with the next statement. The former trap (ON ERROR or native) is back when it ends.
class ErrorTrap {
 public:
  explicit ErrorTrap(std::function<void(const ErrorInfo&)> onError);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  std::string savedText_;
  std::function<void(const ErrorInfo&)> savedNative_;
};

// DO name WITH args from code: a program file's main body, else a registered function. Error 1 when
// there is neither.
Value callProgram(std::string_view name, std::vector<CallArg> args = {});

// The configuration program's name: `pg_config` ("VXCONFIG" when no such value exists); empty when it is
// empty or "NoConfig".
std::string configProgram();
// A hook: calls the configuration program with the event name. Nothing happens without one.
void callConfig(std::string_view event);

}  // namespace rt
