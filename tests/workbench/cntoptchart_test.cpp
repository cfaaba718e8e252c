// The chart panel of the Output tab: the chart, 3-D form and trend line a stored output type opens
// with, with and without the spreadsheet charts, what the user's changes store, the trend line by the
// chart's kind, the arrangement, the keyboard and the output lock.

#include "workbench/cntoptchart.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "../ui/uitest.h"
#include "model/textrules.h"
#include "summaryrequests.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"

namespace workbench {
namespace {

using model::testing::text;

// The request outlives the panels a test builds, so a second panel() call reads what the first
// panel stored. Only the type, the destination and the trend line are written afresh by panel()
// itself; plot, legend and titles carry over.
class ChartPanelTest : public summarytest::SummaryFixture {
 protected:
  // Qt needs its application object before the first widget is constructed, so this comes before
  // any panel is made.
  ChartPanelTest() {
    ui::testing::offscreenApp();
    request = portraitColumns();
  }
  std::unique_ptr<cntoptchart> panel(const char* type, bool excel = true, double trend = 0) {
    request->set("OutputType", text(type));
    request->set("SendTo", text("Screen"));
    request->set("ChartTrendLine", rt::Value::number(trend));
    set("vx_excel", rt::Value::logical(excel));
    auto made = ui::newobjAs<cntoptchart>("cntoptchart_rdf", "vxui");
    EXPECT_NE(made, nullptr) << "cntoptchart_rdf makes the panel";
    if (!made) return nullptr;
    // The counter is hooked up before Requery, so a change wrongly reported while loading would be
    // counted as well.
    made->windowChanged = [this] { ++changes; };
    made->Requery(request);
    return made;
  }
  // setCurrentIndex alone does not send activated, which Qt keeps for a user's own choice, so the
  // signal is emitted by hand after the row is set.
  static void pick(ui::vxcombobox* box, int row) {
    box->setCurrentIndex(row);
    emit box->activated(row);
  }
  // With no row selected there is no current item to ask, so that state is given as an empty
  // string, which the case table uses too.
  static std::string shown(const cntoptchart& p) {
    return p.cboChart->currentRow() >= 0 ? p.cboChart->currentItem()->text().toStdString() : std::string();
  }
  // Trailing blanks are cut so that a padded property compares equal to a plain literal.
  std::string stored(const char* property) const { return model::trimmedRight(request->text(property)); }

  std::shared_ptr<model::orequest> request;
  // Counts the windowChanged calls of every panel made in one test and is not reset between them.
  int changes = 0;
};

TEST_F(ChartPanelTest, AStoredTypeOpensOnItsChart) {
  // The trend line is settled by the chart: a 3-D column or a pie turns a stored 0 into -1, "Not
  // Available". A stored 3 stays 3, "Exponential". The 9 fits no entry, so it shows "None" and
  // becomes 0, and the -1 under a generic chart becomes 0 too.
  struct Case {
    const char* type;
    bool excel;
    double trend;
    int charts;
    const char* chart;  // "" for no selection
    bool depth;
    const char* trendShown;
    const char* outputType;  // what GetOutputType stores
    double trendStored;
  } cases[] = {
      {"Graph-Excel Chart -- 3D Column", true, 0, 7, "Excel Column", true, "Not Available",
       "Graph-Excel Chart -- 3D Column", -1},
      {"Graph-Excel Chart -- Line", true, 3, 7, "Excel Line", false, "Exponential", "Graph-Excel Chart -- Line", 3},
      {"Graph-Generic (GENGRAPH)", true, 2, 7, "Generic", false, "Logarithmic", "Graph-Generic (GENGRAPH)", 2},
      {"Graph-Custom", true, 9, 7, "Custom", false, "None", "Graph-Custom", 0},
      // A new chart: the first entry, a pie, has no trend line from the start.
      {"Report-Columns", true, 0, 7, "Excel Pie", false, "Not Available", "Graph-Excel Chart -- Pie", -1},
      // Without the spreadsheet charts the first entry is Generic, which keeps its trend line.
      {"Report-Columns", false, -1, 2, "Generic", false, "None", "Graph-Generic (GENGRAPH)", 0},
      {"Graph-Excel Chart -- Bar", false, 1, 2, "", false, "Linear", "Graph-Excel Chart -- Bar", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.excel ? "" : " without Excel"));
    auto p = panel(c.type, c.excel, c.trend);
    ASSERT_EQ(p->cboChart->count(), c.charts);
    // Generic is the last entry but one in both lists: row 5 of 7 with the spreadsheet charts, row
    // 0 of 2 without them.
    EXPECT_EQ(p->cboChart->item(c.charts - 2)->text().toStdString(), "Generic");
    EXPECT_EQ(shown(*p), c.chart);
    EXPECT_EQ(p->chk3D->isChecked(), c.depth);
    EXPECT_EQ(p->cboTrend->currentText().toStdString(), c.trendShown);
    EXPECT_EQ(p->cboTrend->isEnabled(), std::string(c.trendShown) != "Not Available");
    // The argument is the same for every row of the table, so the differing results come from the
    // panel and its request. In the last row nothing is selected, and the stored bar type has to
    // survive.
    EXPECT_EQ(p->GetOutputType("Graph-Excel Chart"), c.outputType);
    // panel() stored "Screen" just before, so "File" shows that the panel replaces the
    // destination, and the count below shows that this is not reported as a change.
    EXPECT_EQ(stored("SendTo"), "File");
    EXPECT_EQ(request->number("ChartTrendLine"), c.trendStored);
    EXPECT_EQ(changes, 0) << "loading is no change";
  }
}

TEST_F(ChartPanelTest, ChangesStoreTheTypeTheTrendByKindAndTheValues) {
  auto p = panel("Graph-Excel Chart -- Column", true, 1);
  p->cboChart->setCurrentRow(2);
  EXPECT_EQ(stored("OutputType"), "Graph-Excel Chart -- Bar");
  // Depth takes the trend line away: the stored 1 the panel opened with becomes -1 and the list is
  // disabled.
  p->chk3D->setChecked(true);
  EXPECT_EQ(stored("OutputType"), "Graph-Excel Chart -- 3D Bar");
  EXPECT_EQ(request->number("ChartTrendLine"), -1);
  EXPECT_FALSE(p->cboTrend->isEnabled());
  // Going back to the flat form does not bring the earlier 1 back. The -1 left by the 3-D form
  // turns into 0.
  p->chk3D->setChecked(false);
  EXPECT_EQ(stored("OutputType"), "Graph-Excel Chart -- Bar");
  EXPECT_EQ(request->number("ChartTrendLine"), 0) << "None";
  EXPECT_TRUE(p->cboTrend->isEnabled());
  // The stored number is the row less one, because row 0 is "Not Available" with -1 and row 1 is
  // "None" with 0. Row 5 therefore gives 4.
  pick(p->cboTrend, 5);
  EXPECT_EQ(request->number("ChartTrendLine"), 4) << "Polynomial";
  // The plot list counts from one instead: row 1 is stored as 2.
  pick(p->cboPlot, 1);
  EXPECT_EQ(request->number("ChartPlot"), 2) << "Columns";
  p->chkLegend->setChecked(false);
  EXPECT_FALSE(request->value("ChartLegend").asLogical());
  // A title is stored when its box is left.
  p->txtValue->setText("Sales & <costs>");
  EXPECT_EQ(stored("ChartValueTitle"), "");
  // setText does not send editingFinished, so leaving the box has to be played by hand.
  emit p->txtValue->editingFinished();
  EXPECT_EQ(stored("ChartValueTitle"), "Sales & <costs>");
  const int before = changes;
  emit p->txtValue->editingFinished();
  EXPECT_EQ(changes, before) << "leaving an unchanged box changes nothing";
  // The 3-D box has no form for the generic chart, whose trend line stays.
  p->cboChart->setCurrentRow(5);
  p->chk3D->setChecked(true);
  EXPECT_EQ(stored("OutputType"), "Graph-Generic (GENGRAPH)");
  EXPECT_EQ(request->number("ChartTrendLine"), 4);
  // Nine changes: bar, 3-D on, 3-D off, trend, plot, legend, title, generic, and 3-D on again. The
  // last one counts although the stored type stays the same.
  EXPECT_EQ(changes, 9);

  // panel() overwrites only type, destination and trend line, so the plot, legend and title
  // checked below come from the first panel.
  auto again = panel("Graph-Excel Chart -- 3D Pie", true, -1);
  EXPECT_EQ(shown(*again), "Excel Pie");
  EXPECT_EQ(again->cboPlot->currentText().toStdString(), "Columns");
  EXPECT_FALSE(again->chkLegend->isChecked());
  EXPECT_EQ(again->txtValue->text().toStdString(), "Sales & <costs>");
}

TEST_F(ChartPanelTest, UnderAnotherUsersOutputLockNothingCanBeChanged) {
  // The lock flag goes together with a different current user, and both are set before the panel
  // loads the request.
  request->set("LockOutput", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  auto p = panel("Graph-Excel Chart -- Line", true, 1);
  // findChildren goes down through all levels, so the inner parts of the lists are checked as
  // well. Captions are left out because they take no input.
  for (QWidget* w : p->findChildren<QWidget*>())
    if (!qobject_cast<QLabel*>(w)) {
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
  // These calls bypass the disabled widgets, so the unchanged request shows that the logic refuses
  // by itself.
  p->logic().chart = 0;
  p->ApplyChanges();
  p->logic().setDepth(true);
  EXPECT_EQ(stored("OutputType"), "Graph-Excel Chart -- Line");
  EXPECT_EQ(request->number("ChartTrendLine"), 1);
  EXPECT_EQ(changes, 0);
}

TEST_F(ChartPanelTest, TabReachesEveryControlAndTheCaptionsTheirBoxes) {
  auto p = panel("Graph-Excel Chart -- Pie");
  std::vector<QWidget*> order;
  // The focus chain is a ring. Eight stops are expected, and the ninth has to be the chart list
  // again, which proves that Tab comes round without passing a further stop inside the panel.
  for (QWidget* w = p->cboChart; order.size() < 9; w = w->nextInFocusChain())
    if (w->focusPolicy() & Qt::TabFocus && p->isAncestorOf(w)) order.push_back(w);
  EXPECT_EQ(order, (std::vector<QWidget*>{p->cboChart, p->chk3D, p->cboPlot, p->cboTrend, p->chkLegend,
                                          p->txtCategory, p->txtValue, p->txtExtraTitle, p->cboChart}));
  EXPECT_EQ(p->lblExtraTitle->buddy(), p->txtExtraTitle);
  EXPECT_EQ(p->cboChart->vxhelpno.asNumber(), 1456);
  EXPECT_EQ(p->cboTrend->vxhelpno.asNumber(), 1457);
  EXPECT_EQ(p->cFileExt, "xlsx");
}

TEST(ChartPanelArrangement, TheDepthBoxAndTheExtraTitleMoveWhenTheyDoNotFit) {
  // The arguments are width, height and number of list entries. With enough height the depth box
  // follows the list at a distance of 4.
  const ChartArrangement roomy = arrangeChartPanel(600, 200, 7);
  EXPECT_EQ(roomy.depthBox.top, roomy.chartList.bottom() + 4);
  EXPECT_EQ(roomy.extraBox.top, roomy.valueBox.bottom() + 4) << "below the value axis title";
  // The list would reach beyond the bottom: the box at the bottom edge, the list 2 pixels above it.
  const ChartArrangement low = arrangeChartPanel(600, 120, 7);
  EXPECT_EQ(low.depthBox.bottom(), 120);
  EXPECT_EQ(low.chartList.bottom(), low.depthBox.top - 2);
  EXPECT_EQ(low.extraBox.top, low.plotList.top) << "the extra title beside the plot list";
  // Sharing the plot list's row is only possible if the box starts to the right of that list's
  // edge.
  EXPECT_GT(low.extraBox.left, low.plotList.left + low.plotList.width);
  // A short list (no spreadsheet charts) reaches down to the box at the bottom too.
  const ChartArrangement two = arrangeChartPanel(600, 200, 2);
  EXPECT_EQ(two.depthBox.bottom(), 200);
  EXPECT_EQ(two.chartList.bottom(), two.depthBox.top - 2);
}

TEST(ChartPanelPictures, EachSpreadsheetChartHasItsPicture) {
  for (const char* key : {"XLPIE", "XLCOL", "XLBAR", "XLLINE", "XLAREA"})
    EXPECT_EQ(cntoptchart::GetChartPicture(key), std::string("BMPS\\") + key + ".BMP");
  // An unknown key gives an empty name, and so does a known key in lower case, because the lookup
  // respects case.
  EXPECT_EQ(cntoptchart::GetChartPicture("XLDONUT"), "");
  EXPECT_EQ(cntoptchart::GetChartPicture("xlpie"), "");
}

}  // namespace
}  // namespace workbench
