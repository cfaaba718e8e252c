#pragma once
// rt::Expr: an expression of the xBase language, compiled once into a tree and evaluated as often as
// needed. A compiled expression is a small value (it shares its tree), so filters, index keys and report
// fields keep one each. Evaluation reads the current runtime (rt::current()): its named values, SET
// switches, field scope and clock.
//
// Names: an identifier that is not `m.`-qualified is a field of the selected work area when the field
// scope has one of that name, otherwise a named value. `alias.field` and `alias->field` read a field of
// another work area (an object held by a named value answers its property instead); `m.name` is always
// the named value. Fields are bound once and bound again only when the field scope's generation changes.
//
// Text containing `&name` is a macro: the name's text is put in its place each time the expression is
// evaluated, and the result is compiled (and kept until the text changes).
//
// Pure expressions. Texts that come from users or from data and must not change anything (filter
// transforms, text pieces of layouts, validation rules, list filters, drill-down expressions) are
// compiled with Expr::compilePure, or compiled and evaluated at once with rt::evaluatePure. Such an
// expression reads fields, named values and settings and calls the registered functions that say they
// are pure (FunctionInfo::pure); everything with an effect outside the expression is error 3002
// naming it: a function that is not pure (writing files, tables or named values, moving a record
// pointer, locks, showing anything, ODBC), EVALUATE(), `&` macros, `@name` arguments, a procedure of a
// program, and an object's method unless the object says it is pure. What the text shows is refused
// when it is compiled (also in a branch of IIF that would not run); what only the evaluation can tell
// (a procedure, a method, a nested evaluation such as TYPE()) when it is reached.
//
//   rt::Value v = rt::evaluatePure(userText);                 // compile and evaluate, one call
//   rt::Expr filter = rt::Expr::compilePure(userText);        // compile once, evaluate per row
//   { rt::PureScope pure; engine.run(); }                     // everything evaluated meanwhile is pure

#include <memory>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace rt {

namespace expr {
class Node;
}

class Expr {
 public:
  Expr() = default;  // the empty expression: evaluates to .T. (no filter)

  // Parses the text; error 10 (syntax), 1231 (missing operand) or 1009 (nested too deeply) when it is
  // not an expression.
  static Expr compile(std::string_view text);
  // The same for a pure expression (see above): error 3002 when the text calls what has an effect;
  // every evaluation of it runs in pure mode.
  static Expr compilePure(std::string_view text);

  Value eval() const;
  // For conditions (filters, FOR clauses): a logical result, .NULL. counting as false; any other type
  // is error 9.
  bool test() const;

  const std::string& text() const noexcept { return text_; }
  bool empty() const noexcept { return root_ == nullptr; }
  bool pure() const noexcept { return pure_; }

 private:
  std::shared_ptr<expr::Node> root_;
  std::string text_;
  bool pure_ = false;
};

// Compiles a text as a pure expression and evaluates it (error 3002 for anything with an effect).
Value evaluatePure(std::string_view text);

// Pure mode: while one lives, everything the run evaluates is pure (see above), also expressions compiled
// with Expr::compile and expressions evaluated by the functions called.
class PureScope {
 public:
  PureScope();
  ~PureScope();
  PureScope(const PureScope&) = delete;
  PureScope& operator=(const PureScope&) = delete;
};

// Whether the run evaluates in pure mode now.
bool inPureMode();
// For a pure function whose arguments can ask for an effect (INDEXSEEK that moves the pointer): error
// 3002 naming `what` in pure mode, nothing otherwise.
void refuseInPureMode(std::string_view what);

// Compiles and evaluates a text once (EVALUATE()).
Value evaluate(std::string_view text);

// TYPE(): the type letter the text evaluates to; "U" when it is not a valid expression or its evaluation
// fails (no error is raised). An array name answers "A"; a null value answers its type.
std::string typeOf(std::string_view text);

// Replaces every `&name` and `&name.` outside quotes with the text of the named value (error 12 for an
// unknown name, 9 when it holds no text).
std::string expandMacros(std::string_view text);
// The same, telling whether any macro was replaced.
std::string expandMacros(std::string_view text, bool& substituted);

// Depth of nested evaluation (EVALUATE, macros): a guard against expressions that evaluate themselves.
class EvalDepthGuard {
 public:
  EvalDepthGuard();
  ~EvalDepthGuard();
  EvalDepthGuard(const EvalDepthGuard&) = delete;
  EvalDepthGuard& operator=(const EvalDepthGuard&) = delete;
};

}  // namespace rt
