// The interpreter: runs the statements of a compiled program against the current runtime.

#include "runtime/script/script.h"

#include <optional>
#include <unordered_map>

#include "runtime/error.h"
#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/odbc/diagnostics.h"
#include "runtime/runtime.h"
#include "runtime/script/lines.h"
#include "runtime/script/program.h"
#include "runtime/script/scriptstate.h"
#include "runtime/script/tablecommands.h"
#include "runtime/setcommand.h"

namespace rt {

namespace script {

namespace {

// callProc compares this with the stack size before it pushes, so 128 entries can exist and the
// next call fails. Handlers and macros run inline push no entry and do not count towards it.
constexpr size_t kMaxCalls = 128;  // nested DO and function calls

using RetryCaller = RetryStatement;
// RETURN TO MASTER / RETURN TO name: the routines above the target end.
struct ReturnTo {
  std::string target;  // "MASTER" or a routine's name
  // A frame resumes only if it matches the target and its depth is smaller than this. With issuer
  // 3 and a matching routine at depth 2, that routine goes on after its DO statement.
  size_t issuer;       // stack depth of the routine that issued it
};

struct ForState {
  double end = 0, step = 1;
  // Shares the array with the variable, so the loop can still step through it if the body releases
  // that variable.
  std::shared_ptr<Array> items;  // FOR EACH over an array
  // Index of the item the next FOR EACH pass takes. SCAN keeps no other state here and hands this
  // one field to scanStep.
  size_t next = 0;
};

struct Frame {
  std::shared_ptr<const Program> prog;
  // Belongs to the caller of callProc and is null in an inlined frame.
  std::vector<CallArg>* args = nullptr;
  // Matched with args by position when callProc copies by-reference results back, so the order of
  // binding matters.
  std::vector<std::string> params;  // the names the parameters were bound to
  // Keyed by the index of the loop's head statement. It lives in the frame, so a recursive call
  // steps its own loops and leaves the caller's alone.
  std::unordered_map<size_t, ForState> loops;
  size_t depth = 0;      // its entry on the call stack is stack[depth - 1]
  bool inlined = false;  // a handler or macro running inside another routine's entry
  // Set by RETRY. callProc reads it once the routine has ended and turns it into a RetryCaller for
  // the calling routine.
  bool retry = false;
  Value result = Value::logical(true);
};

// callProc pushes a stack entry and runRange then steps through the statements, with exec doing
// each one and choosing the next index. A nested DO comes back into callProc, while handlers and
// macros go through runInline and borrow the entry of the routine they interrupt. RETRY, RETURN
// TO, cancelling and untrapped errors travel as C++ exceptions that runRange sorts out at each
// level. The object holds only references, so separate instances work on the same stack and traps.
class Interp {
 public:
  Interp() : rt_(current()), st_(scriptState()) {}

  Value callProc(const std::shared_ptr<const Program>& prog, const Proc& proc, std::vector<CallArg>& args,
                 bool ownNames);
  Value runInline(const std::shared_ptr<const Program>& prog, size_t depth);

 private:
  enum class Flow { Next, Return };
  Value runRange(Frame& f, size_t begin, size_t end);
  Flow exec(Frame& f, const Stmt& s, size_t pc, size_t& next);
  // An error in a statement: taken by the trap (true: run the statement again) or raised as ScriptError.
  bool trap(Frame& f, const Stmt& s, const Error& e);
  void runHandler(Frame& f, const std::string& command);
  void pollEscape(Frame& f);
  void bindParams(Frame& f, const std::vector<std::string>& names, bool local);
  void assign(const Target& t, Value v);
  void declare(const Stmt& s);
  void doCommand(Frame& f, const Stmt& s);
  void text(const Stmt& s);
  void wait(const Stmt& s);
  void set(const Stmt& s);
  bool forStep(Frame& f, const Stmt& head, bool first);
  // Whether a frame is where RETURN TO `target` ("MASTER" or a routine's name) comes back to.
  bool isTarget(const Frame& f, const std::string& target) const {
    return target == "MASTER" ? f.depth <= 1 : (f.depth > 0 && st_.stack[f.depth - 1].procedure == target);
  }

  Runtime& rt_;
  ScriptState& st_;
};

// The compiled program of a one-line command (ON ERROR, ON ESCAPE, macros), kept by the run.
std::shared_ptr<const Program> commandProgram(const std::string& text) {
  // The shared pointer keeps the program alive for its whole run, even if nested commands fill the
  // cache and cause it to be cleared.
  return scriptState().command(text).program();
}

// A command's words with their `&name` macros expanded.
std::string withMacros(const std::string& words) {
  return words.find('&') != std::string::npos ? expandMacros(words) : words;
}

// A condition must be logical, as numbers and text are not converted. A logical null counts as
// false, so an IF on it skips its branch.
bool truth(const Value& v) {
  if (v.type() != Type::Logical) throw Error(err::DataTypeMismatch);
  return !v.isNull() && v.asLogical();
}

double numberOf(const Value& v) {
  if (!v.isNumeric()) throw Error(err::DataTypeMismatch);
  return v.asNumber();
}

Value Interp::callProc(const std::shared_ptr<const Program>& prog, const Proc& proc,
                       std::vector<CallArg>& args, bool ownNames) {
  if (st_.stack.size() >= kMaxCalls) throw Error::withMessage(err::NestingTooDeep, "DO nesting is too deep.");
  // Program code may do anything: a pure evaluation never runs it.
  if (rt_.pureMode()) throw Error(err::HasEffect, proc.name.empty() ? prog->name : proc.name);
  bool retry = false;
  Value result;
  {
    // Pushed before the parameters are bound and the body runs, because f.depth and the line
    // tracking in runRange rely on this entry being there.
    st_.stack.push_back(StackEntry{prog->file, proc.name, 0, "", static_cast<int>(args.size()), prog});
    struct PopEntry {
      ScriptState& st;
      ~PopEntry() { st.stack.pop_back(); }
    } pop{st_};
    // Declared after the guard above, so it is destroyed first: the named values go, then the
    // stack entry, also when an exception leaves the block. Without ownNames the body works
    // directly in the caller's frame.
    std::optional<Names::Frame> names;
    if (ownNames) names.emplace(rt_.names().pushFrame());
    Frame f;
    f.prog = prog;
    f.args = &args;
    f.depth = st_.stack.size();
    if (!proc.params.empty()) bindParams(f, proc.params, true);
    result = runRange(f, proc.begin, proc.end);
    // By-reference arguments take the parameters' final values.
    for (size_t i = 0; i < args.size() && i < f.params.size(); ++i) {
      // This has to happen while the routine's name frame still exists, since the parameters are
      // looked up by name in it. An exception from the body skips the copying.
      if (!args[i].byRef()) continue;
      if (const Variable* v = rt_.names().find(f.params[i])) {
        if (v->isArray())
          args[i].array = v->array;
        else
          args[i].value = v->value;
      }
    }
    retry = f.retry;
  }
  // Thrown only after the stack entry and the names are gone, so the caller repeats its statement
  // in its own frame.
  if (retry) throw RetryCaller{};
  return result;
}

Value Interp::runInline(const std::shared_ptr<const Program>& prog, size_t depth) {
  Frame f;
  f.prog = prog;
  f.depth = depth;
  f.inlined = true;
  return runRange(f, prog->main.begin, prog->main.end);
}

Value Interp::runRange(Frame& f, size_t begin, size_t end) {
  const Program& p = *f.prog;
  size_t pc = begin;
  while (pc < end) {
    const Stmt& s = p.stmts[pc];
    // An inlined frame leaves the entry alone, so the entry keeps naming the routine's own
    // statement while a handler or macro runs.
    if (!f.inlined && f.depth > 0) {
      StackEntry& e = st_.stack[f.depth - 1];
      e.line = s.line;
      e.lineText = s.text;
    }
    // exec changes this only after whatever can throw has succeeded. A statement whose error was
    // trapped therefore still has pc + 1 here and is passed over.
    size_t next = pc + 1;
    // ScriptError and ScriptStopped derive from Error and must be caught ahead of it. Otherwise an
    // error already raised, or a cancel, would be offered to the trap again in each calling
    // routine.
    try {
      if (exec(f, s, pc, next) == Flow::Return) return f.result;
    } catch (const ScriptError&) {
      throw;
    } catch (const ScriptStopped&) {
      throw;
    } catch (const Error& e) {
      // What trap or pollEscape throws from here leaves runRange at once, because the catch
      // clauses beside this one do not see it.
      if (trap(f, s, e)) {  // RETRY from the handler: run the statement again
        pollEscape(f);
        continue;
      }
    } catch (const RetryCaller&) {
      if (f.inlined) throw;  // a handler's routine retries the statement that failed, not the handler
      // A retry passes no loop end, so Esc is polled here too. Otherwise a statement that keeps
      // failing and being retried could not be interrupted.
      pollEscape(f);
      continue;
    } catch (const ReturnTo& r) {
      if (!isTarget(f, r.target) || f.depth >= r.issuer) throw;
    }
    pc = next;
  }
  return f.result;
}

bool Interp::trap(Frame& f, const Stmt& s, const Error& e) {
  ErrorInfo info{e.number(), e.message(), e.detail(), "", s.line, s.text};
  if (f.depth > 0) {
    const StackEntry& entry = st_.stack[f.depth - 1];
    info.procedure = entry.procedure;
    // The line inside a handler or macro text means nothing to the user, so the line of the
    // routine's statement that was running is reported instead.
    if (f.inlined) info.line = entry.line, info.lineText = entry.lineText;
  }
  st_.lastError = info;
  // This error is newer than any the SQL pass-through recorded: AERROR() reports it from now on.
  if (auto* odbc = current().find<LastErrorDetails>()) odbc->clear();
  if (st_.nativeTrap) {
    // A copy, because the callback may replace or clear st_.nativeTrap while it is still running.
    auto cb = st_.nativeTrap;
    try {
      cb(info);
    } catch (const RetryStatement&) {
      return true;
    }
    return false;
  }
  // An error inside the running handler is raised rather than sent to the same handler, which
  // would recurse without end. A handler that installs a different ON ERROR text does get its
  // later errors trapped.
  if (st_.onError.empty() || st_.onError == st_.runningHandler) throw ScriptError(e, info);
  try {
    runHandler(f, st_.onError);
  } catch (const RetryCaller&) {
    // Comes from a routine the handler called: its RETRY left callProc as RetryCaller and passed
    // through the inlined frame. True makes runRange repeat the failed statement.
    return true;
  } catch (const ReturnTo& r) {
    // A RETURN TO meant for another routine must go on to the callers and not end here.
    if (!isTarget(f, r.target)) throw;
  }
  return false;
}

// The command refers to st_.onError or st_.onEscape itself, which the handler may overwrite, so it
// is copied and compiled before the handler starts. The previous runningHandler comes back on
// every way out, which lets handlers nest.
void Interp::runHandler(Frame& f, const std::string& command) {
  std::string saved = st_.runningHandler;
  st_.runningHandler = command;
  struct Restore {
    ScriptState& st;
    std::string saved;
    ~Restore() { st.runningHandler = saved; }
  } restore{st_, saved};
  runInline(commandProgram(command), f.depth);
}

// Esc is looked for on every 16th pass of a loop: often enough to stop a runaway loop at once, seldom
// enough that a window system's event handling does not slow a tight loop.
void Interp::pollEscape(Frame& f) {
  if (!rt_.sets().escape || !rt_.hasHost()) return;
  // The counter is in the script state and so is shared by all loops and routines. Going from 15
  // to 16 gives 0 and polls the host; 17 gives 1 and returns.
  if ((++st_.ticks & 15u) != 0) return;
  if (!rt_.host().escapePressed()) return;
  // With no ON ESCAPE set, Esc ends the run. The exception passes the ON ERROR trap by.
  if (st_.onEscape.empty()) throw ScriptStopped(false);
  // Esc pressed while its own handler runs is ignored, so the handler cannot start itself again.
  if (st_.onEscape == st_.runningHandler) return;
  try {
    runHandler(f, st_.onEscape);
  } catch (const RetryCaller&) {
    // RETRY from an Esc handler: the loop simply goes on.
  }
}

// Names beyond the arguments become .F., and surplus arguments are left unbound without an error.
// Three names and one argument give the argument's value, .F. and .F.
void Interp::bindParams(Frame& f, const std::vector<std::string>& names, bool local) {
  Names& n = rt_.names();
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (local)
      n.declareLocal(name);
    else
      n.declarePrivate(name);
    if (f.args && i < f.args->size() && (*f.args)[i].isArray()) {
      // The name is first made an array of one element, then pointed at the caller's array. Both
      // names share one array, so element changes show at once without copying back.
      n.dimension(name, 1);
      n.find(name)->array = (*f.args)[i].array;
    } else if (f.args && i < f.args->size()) {
      n.assign(name, (*f.args)[i].value);
    } else {
      n.assign(name, Value::logical(false));
    }
    f.params.push_back(name);
  }
}

void Interp::assign(const Target& t, Value v) {
  if (t.member) {
    Value obj = t.object.eval();
    if (obj.type() != Type::Object || !obj.asObject()) throw Error(err::DataTypeMismatch);
    if (!obj.asObject()->setProperty(t.name, v)) throw Error(err::PropertyNotFound, upper(t.name));
    return;
  }
  Names& n = rt_.names();
  if (t.subs.empty()) {
    n.assign(t.name, std::move(v));
    return;
  }
  Array& a = n.array(t.name);
  auto sub = [](const Expr& e) {
    double d = numberOf(e.eval());
    // Tested before the conversion, since a negative double has no defined value as size_t.
    // Fractions are cut off afterwards: 2.9 selects element 2, while 0.5 is refused.
    if (d < 1) throw Error(err::SubscriptOutOfBounds);
    return static_cast<size_t>(d);
  };
  size_t i = sub(t.subs[0]);
  if (t.subs.size() == 1) {
    a.at(i) = std::move(v);
  } else {
    size_t j = sub(t.subs[1]);
    a.at(i, j) = std::move(v);
  }
}

void Interp::declare(const Stmt& s) {
  Names& n = rt_.names();
  for (const Decl& d : s.decls) {
    // The name is declared first so that dimension below works on the new variable. Any other word
    // declares nothing and only dimensions the array.
    if (s.word == "LOCAL") n.declareLocal(d.name);
    if (s.word == "PRIVATE") n.declarePrivate(d.name);
    if (s.word == "PUBLIC") n.declarePublic(d.name);
    if (!d.array) continue;
    double rows = numberOf(d.dims[0].eval());
    // Zero columns stands for a one-dimensional array, so the check below refuses a column count
    // under 1 only if a second dimension was written.
    double cols = d.dims.size() > 1 ? numberOf(d.dims[1].eval()) : 0;
    if (rows < 1 || (d.dims.size() > 1 && cols < 1)) throw Error(err::ArrayDimensions);
    n.dimension(d.name, static_cast<size_t>(rows), static_cast<size_t>(cols));
  }
}

// Arguments are evaluated before the routine is looked up. The lookup tries procedures in memory,
// then a program file, then the function registry, and the first match wins.
void Interp::doCommand(Frame& f, const Stmt& s) {
  std::string name = nameOf(withMacros(s.name));
  std::vector<CallArg> args(s.exprs.size());
  Names& n = rt_.names();
  for (size_t i = 0; i < s.exprs.size(); ++i) {
    // A plain name is passed by reference: the routine's changes come back to it.
    if (!s.refs[i].empty()) {
      // A name that is no variable falls through and is evaluated as an expression, with nothing
      // to copy back.
      if (Variable* v = n.find(s.refs[i])) {
        args[i].refName = s.refs[i];
        if (v->isArray())
          args[i].array = v->array;
        else
          args[i].value = v->value;
        continue;
      }
    }
    args[i].value = s.exprs[i].eval();
  }
  std::shared_ptr<const Program> prog;
  const Proc* proc = nullptr;
  // A restricted program (or a handler or macro running in one of its routines) reaches its own
  // procedures and the registered ones only.
  const std::shared_ptr<const Program>& home =
      f.prog->restricted || f.depth == 0 ? f.prog : st_.stack[f.depth - 1].program;
  // Macro and handler texts are compiled as ordinary programs, so their own flag is not enough.
  // The routine whose stack entry they borrow decides.
  bool restricted = home && home->restricted;
  if (restricted) {
    if (!s.rest.empty()) throw Error(err::ProgramNotAllowed, nameOf(withMacros(s.rest)));
    if ((proc = home->find(name))) prog = home;
  } else if (!s.rest.empty()) {
    std::string file = nameOf(withMacros(s.rest));
    std::string path = st_.findProgram(file);
    if (path.empty()) throw Error(err::FileNotFound, file);
    prog = st_.loadProgram(path).program();
    proc = prog->find(name);
    if (!proc) throw Error(err::FileNotFound, name);
  } else {
    // This program's procedures, then those of the programs that called it, then a program file.
    if ((proc = f.prog->find(name))) prog = f.prog;
    // Starts at the frame's own entry. For a handler or macro that is the routine it runs in,
    // whose procedures the text can therefore call.
    for (size_t d = f.depth; !proc && d > 0; --d) {
      const auto& p = st_.stack[d - 1].program;
      if (p && (proc = p->find(name))) prog = p;
    }
  }
  // Left empty when a procedure was found or the program is restricted, so neither case looks at
  // the disk.
  std::string path = proc || restricted ? std::string() : st_.findProgram(name);
  if (proc) {
    callProc(prog, *proc, args, true);
  } else if (!path.empty()) {
    prog = st_.loadProgram(path).program();
    callProc(prog, prog->main, args, true);
  } else if (const FunctionInfo* fn = functions().find(restricted ? name : routineName(name))) {
    // A negative maxArgs means no upper limit, so only the minimum is checked then.
    int count = static_cast<int>(args.size());
    if (count < fn->minArgs || (fn->maxArgs >= 0 && count > fn->maxArgs)) throw Error(err::InvalidArgument);
    fn->fn(args);
  } else if (restricted) {
    throw Error(err::ProgramNotAllowed, name);
  } else {
    throw Error(err::FileNotFound, name + ".prg");
  }
  // The callee's names are gone by now, so this assigns in the caller's frame. After DO add WITH
  // total, callProc has put the parameter's final value in args[0].value, and here it reaches
  // total. Arrays are shared already and need no step.
  for (const CallArg& a : args)
    if (a.byRef() && !a.isArray()) n.assign(a.refName, a.value);
}

void Interp::text(const Stmt& s) {
  std::string out;
  for (size_t i = 0; i < s.block.size(); ++i) {
    // The break goes between lines only, so the text does not end with one.
    if (i) out += "\r\n";
    const std::string& line = s.block[i];
    if (!s.flag2) {
      out += line;
      continue;
    }
    // TEXTMERGE: each <<expression>> is replaced by its value as text.
    size_t pos = 0;
    while (pos < line.size()) {
      // For "Hi <<n>>!" open is 3 and close is 6: "Hi " is copied, "n" is evaluated, and pos
      // becomes 8 for the final "!". A "<<" without its ">>" is copied unchanged with the rest of
      // the line.
      size_t open = line.find("<<", pos);
      size_t close = open == std::string::npos ? open : line.find(">>", open + 2);
      if (close == std::string::npos) {
        out += line.substr(pos);
        break;
      }
      out += line.substr(pos, open - pos);
      out += displayText(evaluate(line.substr(open + 2, close - open - 2)), rt_.sets());
      pos = close + 2;
    }
  }
  if (s.name.empty()) {
    if (!s.flag3 && st_.print) st_.print(out + "\n");
    return;
  }
  // The new text is added only to a variable that already holds text. A missing variable, an array
  // or another type is simply replaced.
  if (s.flag1) {
    if (const Variable* v = rt_.names().find(s.name); v && !v->isArray() && v->value.isText())
      out = v->value.asString() + out;
  }
  rt_.names().assign(s.name, Value::text(std::move(out)));
}

void Interp::wait(const Stmt& s) {
  Host& host = rt_.host();
  // Without a message this only removes the wait window and returns at once.
  if (s.flag2 && s.e1.empty()) {
    host.clearWait();
    return;
  }
  WaitRequest req;
  if (!s.e1.empty()) {
    Value v = s.e1.eval();
    req.text = displayText(v, rt_.sets());
  } else {
    req.text = "Press any key to continue...";
  }
  req.wait = !s.flag1;
  // The script gives seconds and the host takes milliseconds: 1.5 becomes 1500.
  if (!s.e2.empty()) req.timeoutMs = static_cast<int64_t>(numberOf(s.e2.eval()) * 1000);
  if (s.exprs.size() == 2)
    req.at = ScreenPosition{static_cast<int>(numberOf(s.exprs[0].eval())),
                            static_cast<int>(numberOf(s.exprs[1].eval()))};
  WaitAnswer a = host.waitWindow(req);
  // Codes 1 to 255 are stored as a single byte. Any other answer stores an empty string.
  if (!s.name.empty())
    rt_.names().assign(s.name,
                       Value::text(a.key > 0 && a.key < 256 ? std::string(1, static_cast<char>(a.key)) : ""));
}

void Interp::set(const Stmt& s) {
  std::string words = withMacros(s.rest);
  std::string first = upper(firstWord(words));
  if (isKeyword(first, "ESCAPE")) {
    std::string v = upper(afterWord(words));
    if (v != "ON" && v != "OFF") throw Error(err::Syntax);
    // pollEscape reads this switch each time, so a change takes effect at the next loop pass.
    rt_.sets().escape = v == "ON";
    return;
  }
  if (first == "ORDER") return setOrderCommand(afterWord(words));
  if (first == "INDEX") return setIndexCommand(afterWord(words));
  applySet(rt_.sets(), words);
}

bool Interp::forStep(Frame& f, const Stmt& head, bool first) {
  // The key is the statement's position in the program, worked out from its address. head must
  // therefore be a reference into stmts, never a copy.
  ForState& fs = f.loops[static_cast<size_t>(&head - f.prog->stmts.data())];
  Names& n = rt_.names();
  if (head.op == Op::ForEach) {
    if (first) {
      const Variable* v = nullptr;
      // The text of the expression is taken as the array's name and is not evaluated.
      std::string name = upper(trim(head.e1.text()));
      v = n.find(name);
      if (!v || !v->isArray()) throw Error(err::NotAnArray, name);
      fs.items = v->array;
      fs.next = 0;
    }
    // The size is read on each pass, so it follows changes to the array. At the end the loop
    // variable keeps the last item.
    if (fs.next >= fs.items->size()) return false;
    n.assign(head.name, fs.items->items()[fs.next++]);
    return true;
  }
  double value;
  if (first) {
    // The end and step are evaluated on entry only, so changing their variables in the body does
    // not alter the loop.
    value = numberOf(head.e1.eval());
    fs.end = numberOf(head.e2.eval());
    fs.step = head.e3.empty() ? 1 : numberOf(head.e3.eval());
  } else {
    // Reads the variable itself, so a value the body assigned to the counter is what gets stepped.
    value = numberOf(n.value(head.name)) + fs.step;
  }
  // Assigned before the test, so the counter ends one step past the limit. FOR i = 1 TO 3 runs
  // with 1, 2 and 3, then stores 4 and stops. A step of 0 is tested like an upward one.
  n.assign(head.name, Value::number(value));
  return fs.step >= 0 ? value <= fs.end : value >= fs.end;
}

Interp::Flow Interp::exec(Frame& f, const Stmt& s, size_t pc, size_t& next) {
  const auto& stmts = f.prog->stmts;
  // A statement that did not compile raises its error when it is reached.
  if (s.errNumber) {
    // Raised inside runRange's try block, so ON ERROR can take a compile error just like one from
    // execution.
    if (!s.errMessage.empty()) throw Error::withMessage(s.errNumber, s.errMessage);
    throw Error(s.errNumber);
  }
  switch (s.op) {
    case Op::Assign:
      assign(s.targets[0], s.e1.eval());
      break;
    case Op::Store: {
      // Evaluated once, so side effects happen once however many targets receive the value.
      Value v = s.e1.eval();
      for (const auto& t : s.targets) assign(t, v);
      break;
    }
    case Op::Eval:
      s.e1.eval();
      break;
    case Op::Print: {
      // The values are evaluated even when no print function is set, so their side effects do not
      // depend on it.
      std::string line;
      for (size_t i = 0; i < s.exprs.size(); ++i) {
        if (i) line += ' ';
        line += displayText(s.exprs[i].eval(), rt_.sets());
      }
      if (st_.print) st_.print(s.flag1 ? line + "\n" : line);
      break;
    }
    case Op::If:
      if (!truth(s.e1.eval())) next = s.jump + 1;
      break;
    case Op::Else:
      next = s.jump + 1;
      break;
    case Op::DoCase: {
      // Walks from CASE to CASE until a condition is true or the chain reaches a statement that is
      // not a CASE. Conditions after the first true one are not evaluated.
      size_t c = s.jump;
      while (stmts[c].op == Op::Case && !truth(stmts[c].e1.eval())) c = stmts[c].jump;
      next = c + 1;  // into the branch, or past ENDCASE
      break;
    }
    case Op::Case:
    // Reached only by running on from the branch above, so a later CASE condition is not tested
    // here.
    case Op::Otherwise:
      next = s.head + 1;  // the end of the branch before
      break;
    case Op::DoWhile:
      if (!truth(s.e1.eval())) next = s.jump + 1;
      break;
    case Op::EndDo:
      pollEscape(f);
      next = s.head;
      break;
    case Op::For:
    case Op::ForEach:
      if (!forStep(f, s, true)) next = s.jump + 1;
      break;
    case Op::EndFor:
      pollEscape(f);
      next = forStep(f, stmts[s.head], false) ? s.head + 1 : pc + 1;
      break;
    case Op::Scan:
      if (!scanStep(stmts[pc], f.loops[pc].next, true)) next = s.jump + 1;
      break;
    case Op::EndScan:
      pollEscape(f);
      next = scanStep(stmts[s.head], f.loops[s.head].next, false) ? s.head + 1 : pc + 1;
      break;
    case Op::Exit:
      next = s.jump + 1;
      break;
    case Op::Loop:
      next = s.jump;  // the loop's end statement steps and tests
      break;
    case Op::EndIf:
    case Op::EndCase:
      break;
    case Op::Text:
      text(s);
      break;
    case Op::Declare:
      declare(s);
      break;
    case Op::Release:
      if (s.word.empty())
        for (const auto& n : s.names) rt_.names().release(n);
      else
        rt_.names().releaseLike(s.name, s.word == "EXCEPT");
      break;
    case Op::Parameters:
      bindParams(f, s.names, s.flag1);
      break;
    case Op::Return:
      if (!s.e1.empty()) f.result = s.e1.eval();
      return Flow::Return;
    case Op::ReturnTo: {
      // RETURN TO naming the current routine is a plain return. Otherwise the exception ends
      // routines until runRange finds the target.
      if (isTarget(f, s.name)) return Flow::Return;
      throw ReturnTo{s.name, f.depth};
    }
    case Op::Do:
      doCommand(f, s);
      break;
    case Op::Set:
      set(s);
      break;
    case Op::Wait:
      wait(s);
      break;
    case Op::OnError:
      st_.onError = withMacros(s.rest);
      // trap looks at the native callback first, so without clearing it the new ON ERROR text
      // would have no effect.
      st_.nativeTrap = nullptr;
      break;
    case Op::OnEscape:
      st_.onEscape = withMacros(s.rest);
      break;
    case Op::Retry:
      f.retry = true;
      return Flow::Return;
    case Op::Cancel:
      throw ScriptStopped(true);
    case Op::Macro: {
      std::string expanded = expandMacros(s.rest);
      // Runs at the same depth and in the same name frame, so what the expanded statement assigns
      // belongs to the current routine.
      runInline(commandProgram(expanded), f.depth);
      break;
    }
    case Op::Table:
      tableCommand(s.word, s.rest);
      break;
    case Op::Fail:
      throw Error(err::UnknownCommand);
  }
  return Flow::Next;
}

}  // namespace

// Goes without entry, so a RETRY or RETURN TO in the called function travels on to the script
// statement that used it.
Value invoke(const std::shared_ptr<const Program>& prog, const Proc& proc, std::vector<CallArg>& args) {
  return Interp().callProc(prog, proc, args, true);
}

}  // namespace script

Script Script::compile(std::string_view text, std::string name, std::string file) {
  return script::compileProgram(text, std::move(name), std::move(file));
}

Script Script::compileRestricted(std::string_view text, std::string name) {
  return script::compileProgram(text, std::move(name), "", true);
}

bool Script::restricted() const {
  return prog_ && prog_->restricted;
}

Script Script::fromProgram(std::shared_ptr<const script::Program> prog) {
  Script s;
  s.prog_ = std::move(prog);
  return s;
}

const std::string& Script::name() const {
  static const std::string none;
  return prog_ ? prog_->name : none;
}

bool Script::hasProcedure(std::string_view procedure) const {
  return prog_ && prog_->find(procedure);
}

namespace {

// RETRY and RETURN TO that reach the code which started the run end it. The traps a restricted program
// sets end with its run, so that its handlers never run outside it.
template <class F>
Value entry(const script::Program& prog, F&& run) {
  struct Traps {
    bool keep;
    std::string onError, onEscape;
    std::function<void(const ErrorInfo&)> nativeTrap;
    explicit Traps(bool keep) : keep(keep) {
      // Only a restricted program has its traps saved. They are copied and not cleared, so the
      // caller's traps stay in force until the program sets its own.
      if (!keep) return;
      const ScriptState& st = scriptState();
      onError = st.onError;
      onEscape = st.onEscape;
      nativeTrap = st.nativeTrap;
    }
    // Runs on exceptions as well, so a failed or cancelled program also gives the caller's traps
    // back.
    ~Traps() {
      if (!keep) return;
      ScriptState& st = scriptState();
      st.onError = std::move(onError);
      st.onEscape = std::move(onEscape);
      st.nativeTrap = std::move(nativeTrap);
    }
  } traps(prog.restricted);
  try {
    return run();
  } catch (const script::RetryCaller&) {
    return Value::logical(true);
  } catch (const script::ReturnTo&) {
    return Value::logical(true);
  }
}

}  // namespace

// The arguments are this call's own copy, so new values of by-reference scalars do not reach the
// caller's vector. An empty script answers .T. without running anything.
Value Script::run(std::vector<CallArg> args) const {
  if (!prog_) return Value::logical(true);
  return entry(*prog_, [&] { return script::Interp().callProc(prog_, prog_->main, args, true); });
}

Value Script::runHere() const {
  if (!prog_) return Value::logical(true);
  std::vector<CallArg> none;
  // False means no name frame is pushed, so even LOCAL declarations land in the caller's frame. A
  // stack entry is still made and counts towards the nesting limit.
  return entry(*prog_, [&] { return script::Interp().callProc(prog_, prog_->main, none, false); });
}

Value Script::call(std::string_view procedure, std::vector<CallArg> args) const {
  const script::Proc* proc = prog_ ? prog_->find(procedure) : nullptr;
  // An empty script gives this error too, unlike run and runHere, which answer .T.
  if (!proc) throw Error(err::FileNotFound, std::string(procedure));
  return entry(*prog_, [&] { return script::Interp().callProc(prog_, *proc, args, true); });
}

Value execScript(std::string_view text, std::string name) {
  // Compiles on each call without the command cache, so a text that runs often is better compiled
  // once and kept as a Script.
  return Script::compile(text, std::move(name)).runHere();
}

Value runRestricted(std::string_view text, std::vector<CallArg> args, std::string name) {
  return Script::compileRestricted(text, std::move(name)).run(std::move(args));
}

}  // namespace rt
