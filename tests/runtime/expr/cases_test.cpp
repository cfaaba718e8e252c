// The expression language case by case: each row is an expression, the SET switches it runs under, and
// its result in plain form ("type letter TAB value", as kvsh eval prints it). The clock stands at
// 2024-01-15 10:30:00.

#include <gtest/gtest.h>

#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"
#include "runtime/setcommand.h"
#include "cases.h"

namespace rt {
namespace {

std::string run(const ExprCase& c) {
  TestRuntime t;
  for (const char* s : {c.set1, c.set2})
    if (s) applySet(t->sets(), s);
  Value v = Expr::compile(c.expr).eval();
  return std::string(1, v.typeLetter()) + "\t" + plainText(v);
}

TEST(ExprCases, EachExpressionGivesItsResult) {
  for (const ExprCase& c : exprCases()) {
    SCOPED_TRACE(c.expr);
    try {
      EXPECT_EQ(run(c), c.expect) << (c.set1 ? c.set1 : "") << " " << (c.set2 ? c.set2 : "");
    } catch (const Error& e) {
      ADD_FAILURE() << "error " << e.number() << ": " << e.message();
    }
  }
}

TEST(ExprCases, MalformedTextGivesItsErrorNumber) {
  for (const BadCase& c : badCases()) {
    SCOPED_TRACE(c.expr);
    TestRuntime t;
    try {
      Value v = Expr::compile(c.expr).eval();
      ADD_FAILURE() << "no error, gave " << plainText(v);
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), c.error) << e.message();
      EXPECT_FALSE(e.message().empty());
    }
  }
}

}  // namespace
}  // namespace rt
