// Where the dashboard window puts its charts for each count and layout.

#include "exchange/dashboardlayout.h"

#include <gtest/gtest.h>

namespace exchange {
namespace {

// Whole rectangles are compared, so a change in the rounding or spacing of arrangeCharts fails
// here even when the charts still fit the window.
TEST(DashboardLayout, ChartsByCountAndLayoutStayInsideTheWindow) {
  // A 900 x 600 window whose Close button stands at top 5 and is 25 high: the rows share the 568 pixels
  // below the first row's top (600 - (5 + 25 + 2)).
  const DashArea area{900, 600, 5, 25};
  // Sizes are whole pixels, rounded down: three stacked charts get 568 / 3 = 189 each, so their
  // tops are 32, 221 and 410 and the last ends at 599. A single chart has numbers of its own: left
  // 1, top 5 + 25 = 30, width 898.
  struct Case {
    const char* what;
    int charts, perRow, orientation;
    bool layoutShown;
    std::vector<DashRect> placed;
  } cases[] = {
      {"one chart fills the window below the buttons", 1, 2, 1, false, {{1, 30, 898, 570}}},
      {"two at two across: one row the whole height", 2, 2, 1, true, {{0, 32, 450, 568}, {450, 32, 450, 568}}},
      {"three at two across: the third starts a second row, each half the height",
       3, 2, 1, true, {{0, 32, 450, 284}, {450, 32, 450, 284}, {0, 316, 450, 284}}},
      {"two at three across: one row the whole height", 2, 3, 1, true, {{0, 32, 300, 568}, {300, 32, 300, 568}}},
      {"four at one across: four rows of a quarter", 4, 1, 1, true,
       {{0, 32, 900, 142}, {0, 174, 900, 142}, {0, 316, 900, 142}, {0, 458, 900, 142}}},
      {"stacked: one a row, the whole width, whatever the layout", 3, 3, 0, true,
       {{0, 32, 900, 189}, {0, 221, 900, 189}, {0, 410, 900, 189}}},
      {"no charts: nothing placed", 0, 2, 1, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DashArrangement got = arrangeCharts(c.charts, area, c.perRow, c.orientation);
    EXPECT_EQ(got.charts, c.placed);
    EXPECT_EQ(got.layoutShown, c.layoutShown);
    // Checked apart from the exact rectangles, so a new case whose expected numbers themselves
    // reach outside the window still fails.
    for (const DashRect& r : got.charts) {
      EXPECT_LE(r.top + r.height, area.height);
      EXPECT_LE(r.left + r.width, area.width);
    }
  }
}

TEST(DashboardLayout, AShareOfOddPixelsStillFitsKChartsInARow) {
  // 901 / 3 leaves one pixel over; the equal tops show that the third chart was not pushed into a
  // second row.
  const DashArrangement got = arrangeCharts(3, DashArea{901, 600, 5, 25}, 3, 1);
  ASSERT_EQ(got.charts.size(), 3u);
  EXPECT_EQ(got.charts[2].top, got.charts[0].top);
  EXPECT_LE(got.charts[2].left + got.charts[2].width, 901);
}

}  // namespace
}  // namespace exchange
