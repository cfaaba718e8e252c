// The report option panel's logic: the layout settings and their codes, the paper codes of the paper
// table, the chart settings with the rules of the item lists, the chart content text, loads that set
// every control from the request, a damaged content, and the output lock.
#include "workbench/reportoptions.h"

#include <gtest/gtest.h>

#include "../model/requestfixture.h"
#include "model/crqstcalcs.h"
#include "model/crqstitem.h"
#include "model/orequest.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"

namespace workbench {
namespace {

using namespace model::testing;
using rt::Value;

// Runs the panel's logic against a request stored in a table and loaded from it. Requery fills the
// panel's lists and selected rows from the request; the choose and set calls then write to the
// request and report through windowChanged, which the fixture counts. Rows start at 0 with -1 for
// no selection, and the stored codes often differ from the rows, so the tests check both sides.
// Requery has to run before any choice, since it hands the logic its request.
class ReportOptionsTest : public RequestFixture {
 protected:
  ReportOptionsTest() {
    // ANN owns the stored request, so the lock does not stop her; the lock test switches to BOB.
    app->addProperty("UserLogon", Value::text("ANN"));
    logic.windowChanged = [this] { ++redraws; };
  }
  // The stored request CARS of ANN with the columns Make and Price (or Make alone).
  std::shared_ptr<model::orequest> cars(bool price = true, const std::function<void(Row&)>& more = {}) {
    std::vector<std::tuple<const char*, const char*, Value>> columns{{"Make", "make", t("")}};
    // Price is the numeric column. Leaving it out gives a request with nothing to sum or average.
    if (price) columns.push_back({"Price", "price", t("")});
    Row row = {{"rq_name", text("CARS")}, {"rq_user", text("ANN")}, {"rq_fldvars", text(columnGroup(columns).c_str())}};
    // Runs before the row is stored, so a test can add fields, such as a lock, that are then read
    // by the normal load.
    if (more) more(row);
    requests({row});
    return load();
  }
  model::crqstcalcs& calcs(model::orequest& r) { return *r.calculations(); }
  std::vector<std::string> captions(const std::vector<model::ChartChoice>& list) {
    std::vector<std::string> out;
    for (const auto& c : list) out.push_back(c.name);
    return out;
  }

  ReportPanelLogic logic;
  int redraws = 0;
};

TEST_F(ReportOptionsTest, TheLayoutSettingsAndTheirCodes) {
  auto r = cars();
  // The second argument adds the column hidden. Make and Price alone count, hence the choices
  // "None", "1" and "2".
  ASSERT_TRUE(r->columns()->additem("Model", true));
  logic.Requery(r);
  EXPECT_EQ(logic.hideChoices, (std::vector<std::string>{"None", "1", "2"})) << "the hidden column is not counted";
  EXPECT_EQ(logic.styles, (std::vector<std::string>{"Presentation", "Character Draft"}));
  logic.chooseHideColumns(2);
  logic.chooseOrientation(2);
  // Spacing rows are one less than the stored value: row 1 is stored as 2, and row 9 below as 10.
  // Orientation and hidden columns store the row itself.
  logic.chooseLineSpacing(1);
  logic.chooseColumnSpacing(9);
  logic.chooseStyle(1);
  logic.setPromptHeader(true);
  logic.chooseFilterDisplay(0);
  EXPECT_EQ(r->number("HideRepeatedCols"), 2);
  EXPECT_EQ(r->number("Orientation"), 2);
  EXPECT_EQ(r->number("LineSpacing"), 2);
  EXPECT_EQ(r->number("ColumnSpacing"), 10);
  EXPECT_EQ(r->text("Style"), "Character Draft");
  EXPECT_TRUE(r->flag("PromptHeader"));
  // Seven choices were made above, each redrawing once; Requery adds none.
  EXPECT_EQ(redraws, 7);

  // "Ask at runtime" is stored as "Ask" and shown again after a save and a load.
  ASSERT_TRUE(r->Update()) << r->cErrorMsg;
  rt::WorkArea& area = *rt::session().find(model::kRequestAlias);
  area.goTo(1);
  // The field holds the short form, padded, so it is trimmed before comparing. Loading has to map
  // it back to row 0.
  EXPECT_EQ(std::string(rt::chars::trim(area.get("out_fltdsp").asString())), "Ask");
  auto again = load();
  // A fresh logic object, so the values checked below can come from nothing but the reloaded
  // request.
  ReportPanelLogic reloaded;
  reloaded.Requery(again);
  EXPECT_EQ(reloaded.filterDisplay, 0);
  EXPECT_EQ(reloaded.orientation, 2);
  EXPECT_EQ(reloaded.columnSpacing, 9);
  EXPECT_EQ(reloaded.style, 1);
  EXPECT_EQ(reloaded.summaryCaption, "Show Summary Only");
}

TEST_F(ReportOptionsTest, ThePaperListStoresThePrintersPaperCode) {
  // List rows follow the paper table, not the codes: Letter, Legal, A4 and A3 have codes 1, 5, 9
  // and 8. Stored 8 therefore shows row 3, and picking row 2 stores 9. Zero and -3 fall back to
  // Letter and are written as 1, while 26 and 2, which match no listed paper, select nothing and
  // stay as they were.
  const struct Case {
    double stored;
    int shown;        // row of "Letter", "Legal", "A4", "A3"; -1 none
    int picked;       // -1: only applied
    double after;
  } cases[] = {
      {9, 2, -1, 9},   {0, 0, -1, 1},  {-3, 0, -1, 1}, {1, 0, 1, 5},
      {5, 1, 3, 8},    {8, 3, 2, 9},   {26, -1, -1, 26}, {2, -1, -1, 2},
  };
  EXPECT_EQ(ReportPanelLogic::paperCode("Letter"), 1);
  EXPECT_EQ(ReportPanelLogic::paperCode("Legal"), 5);
  EXPECT_EQ(ReportPanelLogic::paperCode("A4"), 9);
  EXPECT_EQ(ReportPanelLogic::paperCode("A3"), 8);
  // A name without a code gives 0 rather than a neighbour's code.
  EXPECT_EQ(ReportPanelLogic::paperCode("Tabloid Extra"), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    auto r = cars();
    r->set("PaperSize", Value::number(c.stored));
    logic.Requery(r);
    EXPECT_EQ(logic.papers, (std::vector<std::string>{"Letter", "Legal", "A4", "A3"}));
    EXPECT_EQ(logic.paper, c.shown);
    if (c.picked >= 0) logic.choosePaper(c.picked);
    else logic.ApplyChanges();
    EXPECT_EQ(r->number("PaperSize"), c.after);
  }
}

TEST_F(ReportOptionsTest, ChartSettingsAndTheContentText) {
  auto r = cars();
  logic.Requery(r);
  EXPECT_EQ(logic.chartType, 0) << "a new request shows no chart";
  EXPECT_EQ(logic.calculation, 0);
  EXPECT_EQ(ReportPanelLogic::chartTypes().size(), 16u);
  // Both columns may serve as the axis, but just the numeric one may be charted as an item.
  EXPECT_EQ(logic.axisItems.size(), 2u);
  ASSERT_EQ(logic.items.size(), 1u);
  EXPECT_EQ(logic.items[0].field, "price");
  EXPECT_EQ(captions(logic.calculations), (std::vector<std::string>{"None", "Count", "Sum", "Average"}));
  EXPECT_FALSE(logic.itemEnabled) << "no chart type yet";

  // Row 3 is stored as graph type 5, so the row must not be written as it stands.
  logic.chooseChartType(3);  // Line
  logic.chooseCalculation(2);  // Sum
  EXPECT_TRUE(logic.itemEnabled);
  EXPECT_TRUE(logic.item2Enabled);
  logic.chooseAxisItem(0);
  logic.chooseItem(0);
  logic.chooseItem2(0);
  logic.setShowValues(true);
  // Row 8 is stored as legend position 6; the content text holds the code, not the row.
  logic.chooseLegend(8);  // Top - Center
  logic.setCustomChart(true);
  model::crqstcalcs& c = calcs(*r);
  EXPECT_EQ(c.GraphType.asNumber(), 5);
  EXPECT_EQ(c.GraphCalculation.asNumber(), 2);
  EXPECT_EQ(c.GraphXAxisField, "make");
  EXPECT_EQ(c.GraphYAxisField, "price");
  EXPECT_EQ(c.GraphYAxisField2, "price");
  EXPECT_EQ(c.CustomChart.asNumber(), 1);
  EXPECT_EQ(c.GraphContent, "<ShowValues>Yes</ShowValues><LegendPosition>6</LegendPosition>");
  logic.chooseLegend(-1);
  EXPECT_EQ(c.GraphContent, "<ShowValues>Yes</ShowValues>") << "without a legend only the first element";

  // The stored legend codes select their rows.
  for (const auto& [code, row] : {std::pair{1, 1}, {11, 2}, {4, 6}}) {
    // The reverse path: the code in the content picks the row, for example code 11 selects row 2
    // and code 4 selects row 6.
    c.GraphContent = "<ShowValues>No</ShowValues><LegendPosition>" + std::to_string(code) + "</LegendPosition>";
    logic.Requery(r);
    EXPECT_EQ(logic.legend, row) << code;
  }

  // "None" or "Pie" as chart type, or "None" as calculation, clears and disables the item lists.
  for (const auto& [type, calc] : {std::pair{1, 2}, {0, 2}, {3, 0}}) {
    SCOPED_TRACE(std::to_string(type) + " " + std::to_string(calc));
    logic.Requery(r);
    // Each round first builds a full chart with both items chosen, otherwise the clearing checked
    // below would have nothing to clear.
    logic.chooseChartType(3);
    logic.chooseCalculation(2);
    logic.chooseItem(0);
    logic.chooseItem2(0);
    logic.chooseChartType(type);
    // The type goes in before the calculation, so in the first two rounds choosing Sum afterwards
    // must not bring the item lists back.
    logic.chooseCalculation(calc);
    EXPECT_FALSE(logic.itemEnabled);
    EXPECT_FALSE(logic.item2Enabled);
    EXPECT_EQ(c.GraphYAxisField, "");
    EXPECT_EQ(c.GraphYAxisField2, "");
  }
}

TEST_F(ReportOptionsTest, EveryLoadSetsEveryControlFromTheRequest) {
  // Without numeric columns only "None" and "Count", and the item lists empty and disabled.
  auto r = cars(false);
  logic.Requery(r);
  EXPECT_EQ(captions(logic.calculations), (std::vector<std::string>{"None", "Count"}));
  EXPECT_TRUE(logic.items.empty());
  logic.chooseChartType(3);
  logic.chooseCalculation(1);
  EXPECT_FALSE(logic.itemEnabled);
  ASSERT_TRUE(r->columns()->additem("Price"));
  logic.Requery(r);
  EXPECT_EQ(captions(logic.calculations), (std::vector<std::string>{"None", "Count", "Sum", "Average"}));
  // Count is still the chosen calculation, so it was the empty item list that kept the control
  // disabled before.
  EXPECT_TRUE(logic.itemEnabled);

  // A content holding "No" clears the box a former load ticked.
  calcs(*r).GraphContent = "<ShowValues>Yes</ShowValues>";
  logic.Requery(r);
  EXPECT_TRUE(logic.showValues);
  calcs(*r).GraphContent = "<ShowValues>No</ShowValues>";
  logic.Requery(r);
  EXPECT_FALSE(logic.showValues);

  // A pie's item lists are disabled as it loads; the stored items stay.
  calcs(*r).GraphType = Value::number(1);
  calcs(*r).GraphYAxisField = "price";
  logic.Requery(r);
  EXPECT_FALSE(logic.itemEnabled);
  EXPECT_FALSE(logic.item2Enabled);
  // Loading a pie disables the list but keeps its item, unlike choosing Pie by hand, which clears
  // the field.
  EXPECT_EQ(logic.item, 0);
}

TEST_F(ReportOptionsTest, ADamagedContentReadsAsAbsentAndIsNotWritten) {
  for (const char* damaged : {"<ShowValues>Yes", "<ShowValues>Yes</ShowValues><LegendPosition>ab</LegendPosition>",
                              "<LegendPosition>99</LegendPosition>", "ShowValues"}) {
    SCOPED_TRACE(damaged);
    auto r = cars();
    calcs(*r).GraphContent = damaged;
    logic.Requery(r);
    // Each element is read on its own. The second text has a complete ShowValues element, so the
    // box is ticked even though its legend "ab" is unreadable; the unclosed first text ticks
    // nothing.
    EXPECT_EQ(logic.showValues, std::string(damaged).find("</ShowValues>") != std::string::npos);
    EXPECT_EQ(logic.legend, -1);
    EXPECT_EQ(calcs(*r).GraphContent, damaged) << "a load writes nothing";
  }
}

TEST_F(ReportOptionsTest, UnderAnotherUsersLockNothingIsWritten) {
  auto r = cars(true, [](Row& row) { row.push_back({"rq_lockout", flag(true)}); });
  // The user changes after the request is loaded and before Requery, so the lock is judged against
  // BOB while ANN stays the owner.
  app->addProperty("UserLogon", Value::text("BOB"));
  logic.Requery(r);
  EXPECT_TRUE(logic.locked());
  logic.chooseOrientation(2);
  logic.chooseChartType(3);
  EXPECT_EQ(r->number("Orientation"), 0);
  EXPECT_EQ(calcs(*r).GraphType.asNumber(), 0);
  EXPECT_EQ(redraws, 0);
}

TEST_F(ReportOptionsTest, TheOutputTypePutsBackTheFormerDestination) {
  auto r = cars(true, [](Row& row) { row.push_back({"out_sendto", text("Printer")}); });
  logic.Requery(r);
  // The request loads with Printer; the remembered destination replaces it once the output type is
  // asked for.
  logic.cOldSendTo = "Screen";
  EXPECT_EQ(logic.GetOutputType("Report-Form"), "Report-Form");
  EXPECT_EQ(r->text("SendTo"), "Screen");
}

TEST(ReportOptionsArrangement, TheOptionsStandBesideWhenThePanelIsLowOrWide) {
  // The limit is 50 + 3 * 20 = 110: a height of 100 is below it, and exactly 110 in the next check
  // is not. The width limit is 2 * 200 = 400, so 401 is enough to put the options beside.
  EXPECT_TRUE(ReportPanelLogic::optionsBeside(300, 100, 50, 20, 200)) << "lower than 50 + 3 * 20";
  EXPECT_FALSE(ReportPanelLogic::optionsBeside(300, 110, 50, 20, 200));
  EXPECT_TRUE(ReportPanelLogic::optionsBeside(401, 110, 50, 20, 200)) << "wider than twice 200";
}

}  // namespace
}  // namespace workbench
