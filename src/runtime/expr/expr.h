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

  Value eval() const;
  // For conditions (filters, FOR clauses): a logical result, .NULL. counting as false; any other type
  // is error 9.
  bool test() const;

  const std::string& text() const noexcept { return text_; }
  bool empty() const noexcept { return root_ == nullptr; }

 private:
  std::shared_ptr<expr::Node> root_;
  std::string text_;
};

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
