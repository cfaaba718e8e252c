#include "shell/texts.h"

#include <gtest/gtest.h>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"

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

}  // namespace
}  // namespace shell
