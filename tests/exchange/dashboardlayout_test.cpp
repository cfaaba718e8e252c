// Where the dashboard window puts its charts for each count and layout.

#include "exchange/dashboardlayout.h"

#include <gtest/gtest.h>

namespace exchange {
namespace {

TEST(DashboardLayout, ChartsByCountAndLayout) {
  // A 900 x 600 window whose Close button stands at top 5 and is 25 high: H - B + 5 = 580.
  const DashArea area{900, 600, 5, 25};
  struct Case {
    const char* what;
    int charts, perRow, orientation;
    bool layoutShown;
    std::vector<DashRect> placed;
  } cases[] = {
      {"one chart fills the window below the buttons", 1, 2, 1, false, {{1, 30, 898, 570}}},
      {"two at two across: one row", 2, 2, 1, true, {{0, 32, 450, 580}, {450, 32, 450, 580}}},
      {"three at two across: the third starts a second row, each 580 / 1.5 high",
       3, 2, 1, true, {{0, 32, 450, 386}, {450, 32, 450, 386}, {0, 418, 450, 386}}},
      {"two at three across: one row, one and a half windows high", 2, 3, 1, true,
       {{0, 32, 300, 870}, {300, 32, 300, 870}}},
      {"four at one across: four rows of a quarter", 4, 1, 1, true,
       {{0, 32, 900, 145}, {0, 177, 900, 145}, {0, 322, 900, 145}, {0, 467, 900, 145}}},
      {"four at two across: two rows", 4, 2, 1, true,
       {{0, 32, 450, 290}, {450, 32, 450, 290}, {0, 322, 450, 290}, {450, 322, 450, 290}}},
      {"stacked: one a row, the whole width", 3, 3, 0, true,
       {{0, 32, 900, 580}, {0, 612, 900, 580}, {0, 1192, 900, 580}}},
      {"no charts: nothing placed", 0, 2, 1, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DashArrangement got = arrangeCharts(c.charts, area, c.perRow, c.orientation);
    EXPECT_EQ(got.charts, c.placed);
    EXPECT_EQ(got.layoutShown, c.layoutShown);
  }
}

TEST(DashboardLayout, AShareOfOddPixelsStillFitsKChartsInARow) {
  const DashArrangement got = arrangeCharts(3, DashArea{901, 600, 5, 25}, 3, 1);
  ASSERT_EQ(got.charts.size(), 3u);
  EXPECT_EQ(got.charts[2].top, got.charts[0].top);
  EXPECT_LE(got.charts[2].left + got.charts[2].width, 901);
}

}  // namespace
}  // namespace exchange
