#include "runtime/session/condition.h"

#include "runtime/error.h"

namespace rt {

namespace {
ExpressionCompiler& compiler() {
  static ExpressionCompiler c;
  return c;
}
}  // namespace

void setExpressionCompiler(ExpressionCompiler c) { compiler() = std::move(c); }

Condition Condition::fromText(std::string text) {
  if (!compiler().condition) throw Error(err::NotAvailable);
  auto fn = compiler().condition(text);
  return Condition{std::move(text), std::move(fn)};
}

Computed Computed::fromText(std::string text) {
  if (!compiler().value) throw Error(err::NotAvailable);
  auto fn = compiler().value(text);
  return Computed{std::move(text), std::move(fn)};
}

}  // namespace rt
