// Work areas hold filters, LOCATE conditions and relation keys as expression texts: this gives them the
// expression language to compile those texts with.
#include "runtime/expr/expr.h"
#include "runtime/session/condition.h"

namespace rt {
namespace {

struct Install {
  Install() {
    ExpressionCompiler c;
    c.condition = [](const std::string& text) -> std::function<bool()> {
      Expr e = Expr::compile(text);
      return [e] { return e.test(); };
    };
    c.value = [](const std::string& text) -> std::function<Value()> {
      Expr e = Expr::compile(text);
      return [e] { return e.eval(); };
    };
    setExpressionCompiler(std::move(c));
  }
} install;

}  // namespace
}  // namespace rt
