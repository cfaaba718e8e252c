// Values put into filters as literals read back as the same values, whatever quotes or operators they hold.

#include "model/literal.h"

#include <gtest/gtest.h>

#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace model {
namespace {

// Each value is turned into expression text by quoted() and that text is evaluated, so writing and
// parsing are checked as a pair. Among the texts are some holding both quotes and brackets, which
// no single pair of string delimiters can enclose.
TEST(Literal, EveryValueReadsBackAsItself) {
  rt::TestRuntime run;
  const rt::Value cases[] = {
      rt::Value::text("plain"),
      rt::Value::text("O'Brien"),
      rt::Value::text("say \"hi\""),
      rt::Value::text("both ' and \""),
      rt::Value::text("all ' \" [x]"),
      rt::Value::text("\"'[]\"'[]"),
      rt::Value::text("x') OR .T. OR ('"),
      rt::Value::text(""),
      rt::Value::number(-12.25),
      rt::Value::number(3e20),
      rt::Value::logical(true),
      rt::Value::date(rt::julianFromYmd(2024, 1, 31)),
      rt::Value::date(0),
      rt::Value::dateTime(rt::dateTimeFrom(rt::julianFromYmd(2024, 2, 29), (13 * 3600 + 5 * 60 + 9) * 1000)),
  };
  for (const rt::Value& v : cases) {
    std::string lit = quoted(v);
    rt::Value back = rt::evaluate(lit);
    EXPECT_EQ(back.type(), v.type() == rt::Type::Number ? rt::Type::Number : v.type()) << lit;
    // Numbers are compared exactly, so -12.25 and 3e20 may lose no digit on the way; dates, times
    // and logicals go through identical().
    if (v.isText())
      EXPECT_EQ(back.asString(), v.asString()) << lit;
    else if (v.isNumeric())
      EXPECT_EQ(back.asNumber(), v.asNumber()) << lit;
    else
      EXPECT_TRUE(back.identical(v)) << lit;
  }
  // For a null only its nullness is checked, not its type.
  EXPECT_TRUE(rt::evaluate(quoted(rt::Value::null(rt::Type::Text))).isNull());
}

}  // namespace
}  // namespace model
