// The error and call-stack functions: ERROR(), MESSAGE(), LINENO(), PROGRAM(), AERROR(), ASTACKINFO(),
// PCOUNT() and PARAMETERS().

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/names/names.h"
#include "runtime/odbc/diagnostics.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"

namespace rt {

namespace {

FunctionInfo fn(std::string name, int minArgs, int maxArgs, NativeFunction f, uint32_t arrayArgs = 0) {
  FunctionInfo info;
  info.name = std::move(name);
  info.minArgs = minArgs;
  info.maxArgs = maxArgs;
  info.fn = std::move(f);
  info.arrayArgs = arrayArgs;
  return info;
}

int intArg(const std::vector<CallArg>& args, size_t i) {
  if (!args[i].value.isNumeric()) throw Error(err::InvalidArgument);
  return static_cast<int>(args[i].value.asNumber());
}

Value lastError(std::vector<CallArg>&) {
  return Value::number(scriptState().lastError.number);
}

// MESSAGE(): the last error's text; MESSAGE(1): the text of the statement that failed.
Value message(std::vector<CallArg>& args) {
  const ErrorInfo& e = scriptState().lastError;
  if (!args.empty() && intArg(args, 0) == 1) return Value::text(e.lineText);
  return Value::text(e.message);
}

Value lineNo(std::vector<CallArg>&) {
  const auto& stack = scriptState().stack;
  return Value::number(stack.empty() ? 0 : stack.back().line);
}

// PROGRAM(): the running routine; PROGRAM(n): the routine at level n (1 the outermost); PROGRAM(-1): the
// number of levels.
Value program(std::vector<CallArg>& args) {
  const auto& stack = scriptState().stack;
  if (args.empty()) return Value::text(stack.empty() ? "" : stack.back().procedure);
  int n = intArg(args, 0);
  if (n == -1) return Value::number(static_cast<double>(stack.size()));
  if (n < 0) throw Error(err::InvalidArgument);
  if (n == 0 || static_cast<size_t>(n) > stack.size()) return Value::text("");
  return Value::text(stack[static_cast<size_t>(n) - 1].procedure);
}

Value aerror(std::vector<CallArg>& args) {
  const ErrorInfo& e = scriptState().lastError;
  if (!args[0].isArray()) throw Error(err::InvalidArgument);
  Array& a = *args[0].array;
  // A pass-through error is kept until a script error comes after it (the trap clears it).
  if (const auto* odbc = current().find<LastErrorDetails>(); odbc && odbc->number != 0) {
    a = odbc->toArray();
    return Value::number(static_cast<double>(a.rows()));
  }
  if (e.number == 0) return Value::number(0);
  a.redimension(1, 7);
  a.at(1, 1) = Value::number(e.number);
  a.at(1, 2) = Value::text(e.message);
  a.at(1, 3) = e.detail.empty() ? Value::null(Type::Text) : Value::text(e.detail);
  for (size_t c = 4; c <= 7; ++c) a.at(1, c) = Value::null(Type::Text);
  return Value::number(1);
}

// ASTACKINFO(a): one row per routine on the call stack, the outermost first: level, file, routine,
// source file, line number, the text of the line.
Value astackinfo(std::vector<CallArg>& args) {
  const auto& stack = scriptState().stack;
  if (!args[0].isArray()) throw Error(err::InvalidArgument);
  if (stack.empty()) return Value::number(0);
  Array& a = *args[0].array;
  a.redimension(stack.size(), 6);
  for (size_t i = 0; i < stack.size(); ++i) {
    const StackEntry& e = stack[i];
    a.at(i + 1, 1) = Value::number(static_cast<double>(i + 1));
    a.at(i + 1, 2) = Value::text(e.file);
    a.at(i + 1, 3) = Value::text(e.procedure);
    a.at(i + 1, 4) = Value::text(e.file);
    a.at(i + 1, 5) = Value::number(e.line);
    a.at(i + 1, 6) = Value::text(e.lineText);
  }
  return Value::number(static_cast<double>(stack.size()));
}

Value pcount(std::vector<CallArg>&) {
  const auto& stack = scriptState().stack;
  return Value::number(stack.empty() ? 0 : stack.back().argCount);
}

// ON("ERROR") and ON("ESCAPE"): the command of that trap, empty when none is set.
Value onCommand(std::vector<CallArg>& args) {
  if (!args[0].value.isText()) throw Error(err::InvalidArgument);
  std::string which = upperName(args[0].value.asString());
  const ScriptState& st = scriptState();
  if (which == "ERROR") return Value::text(st.onError);
  if (which == "ESCAPE") return Value::text(st.onEscape);
  return Value::text("");
}

const PureFunctionRegistrar pureFns{
    fn("ON", 1, 2, onCommand),      fn("ERROR", 0, 0, lastError), fn("MESSAGE", 0, 1, message),
    fn("LINENO", 0, 1, lineNo),     fn("PROGRAM", 0, 1, program), fn("PCOUNT", 0, 0, pcount),
    fn("PARAMETERS", 0, 0, pcount),
};
// These fill the arrays they are given.
const FunctionRegistrar registrar{
    fn("AERROR", 1, 1, aerror, 1u),
    fn("ASTACKINFO", 1, 1, astackinfo, 1u),
};

}  // namespace

}  // namespace rt
