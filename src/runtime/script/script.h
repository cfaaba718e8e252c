#pragma once
// rt::Script: program text of the xBase command language, compiled once and run as often as needed.
//
//   auto s = rt::Script::compile(text, "MYPROG");
//   s.run({rt::CallArg{rt::Value::text("GLOBAL SETUP")}});   // the main body, in a frame of its own
//   s.call("helper", {});                                    // one of its procedures
//   rt::execScript(text);                                    // a user's text, in the caller's frame
//
// A program is a main body followed by PROCEDURE/FUNCTION blocks. Statements run against the current
// runtime: its named values, SET switches, Host and the script state (error traps, the call stack, the
// program files). Errors are rt::Error; one that leaves a script is an rt::ScriptError telling where it
// happened, unless an error trap (ON ERROR, rt::ErrorTrap) takes it, in which case the script goes on with
// the statement after the failing one.
//
// Restricted programs. Text a user wrote (custom processing, expressions of several lines) is compiled
// with Script::compileRestricted, or compiled and run at once with rt::runRestricted. Its DO commands
// and its calls of user functions reach only the procedures of the text itself and the registered
// procedures (the function registry); `DO ... IN file`, a program file and a procedure of the program
// that called it are error 3003. Its handlers and macros are bound the same way, and the ON ERROR and
// ON ESCAPE it sets end with its run.
//
//   rt::Value v = rt::runRestricted(userText, {rt::CallArg{rt::Value::text("EVENT")}});

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/functions.h"
#include "runtime/value/value.h"

namespace rt {

namespace script {
struct Program;
}

class Script {
 public:
  Script() = default;

  // Compiles program text. `name` is what PROGRAM() answers in the main body (upper-cased), `file` the
  // path it was read from, if any. A block that is not closed (IF without ENDIF, ...) is error 10 with its
  // line; a statement that cannot be understood is an error only when it is reached.
  static Script compile(std::string_view text, std::string name = "", std::string file = "");
  // The same for a restricted program (see above).
  static Script compileRestricted(std::string_view text, std::string name = "");

  // Runs the main body in a frame of its own, with these parameters; its RETURN value (.T. without one).
  Value run(std::vector<CallArg> args = {}) const;
  // Runs the main body in the caller's frame: what it assigns stays visible to the caller.
  Value runHere() const;
  // Runs one procedure or function of the program; error 1 when it has none of that name.
  Value call(std::string_view procedure, std::vector<CallArg> args = {}) const;
  bool hasProcedure(std::string_view procedure) const;

  const std::string& name() const;
  bool restricted() const;
  bool empty() const noexcept { return prog_ == nullptr; }
  const std::shared_ptr<const script::Program>& program() const noexcept { return prog_; }
  static Script fromProgram(std::shared_ptr<const script::Program> prog);

 private:
  std::shared_ptr<const script::Program> prog_;
};

// Compiles and runs a text in the caller's frame (a user expression of several lines).
Value execScript(std::string_view text, std::string name = "");
// Compiles a text as a restricted program and runs its main body in a frame of its own, with these
// parameters; its RETURN value.
Value runRestricted(std::string_view text, std::vector<CallArg> args = {}, std::string name = "");

}  // namespace rt
