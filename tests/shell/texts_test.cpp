#include "shell/texts.h"

#include <gtest/gtest.h>

#include "runtime/error.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace shell {
namespace {

TEST(Truncate, DropsCharactersUntilTheTextFitsTheWidth) {
  rt::TestRuntime t;
  // A fixed-pitch face: every character is one average width.
  EXPECT_EQ(TRUNCATE("Quarterly Sales", "Courier New", 10, "", 9), "Quarterly");
  EXPECT_EQ(TRUNCATE("Sales", "Courier New", 10, "", 9), "Sales");
  EXPECT_EQ(TRUNCATE("Sales", "Courier New", 10, "", 0), "");
  EXPECT_EQ(TRUNCATE("Größe", "Courier New", 10, "B", 3), "Grö") << "characters, not bytes";

  // A proportional face: the kept text fits, one more character would not.
  rt::Font arial{"Arial", 10, "B"};
  double average = rt::fixedTableAverageCharWidth(arial);
  std::string full = "WWWWiiii Mixed Widths";
  std::string kept = TRUNCATE(full, "Arial", 10, "B", 8);
  ASSERT_LT(kept.size(), full.size());
  EXPECT_LE(rt::fixedTableTextWidth(kept, arial) / average, 8);
  EXPECT_GT(rt::fixedTableTextWidth(full.substr(0, kept.size() + 1), arial) / average, 8);
}

TEST(NumberAndDateTexts, FixedDecimalPointAndTheLongDateForm) {
  rt::TestRuntime t;
  t->sets().point = ",";
  struct Case {
    double n;
    int width, decimals;
    const char* text;
  } cases[] = {
      {1234.567, -1, -1, "      1235"},  // STR's defaults: width 10, no decimals
      {1234.567, 8, -1, "    1235"},
      {1234.567, 8, 2, " 1234.57"},
      {-0.5, 6, 1, "  -0.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(STRPOINT(rt::Value::number(c.n), c.width, c.decimals), c.text) << c.n << " " << c.width;
  EXPECT_EQ(t->sets().point, ",") << "the setting is left as it was";
  EXPECT_THROW(STRPOINT(rt::Value::text("12")), rt::Error);

  t->sets().century = false;
  EXPECT_EQ(fnMDY(rt::Value::date(rt::julianFromYmd(2024, 1, 5))), "January 05, 2024");
  EXPECT_EQ(fnMDY(rt::Value::dateTime(rt::dateTimeFrom(rt::julianFromYmd(1999, 12, 31), 3600000))),
            "December 31, 1999");
  EXPECT_EQ(fnMDY(rt::Value::date(0)), "");
  EXPECT_FALSE(t->sets().century);
}

}  // namespace
}  // namespace shell
