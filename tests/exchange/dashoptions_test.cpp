// The request dashboard options of a dashboard step: the filter list from the request's run-time filters
// and the step's saved answers, editing an answer, and OK storing the time-out, the answers and the chart
// options block in the step's row of the working batch.

#include "exchange/dashoptions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>
#include <QTreeWidget>

#include "model/chartoptions.h"
#include "exchange/chartoptionspanel.h"
#include "../ui/uitest.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/vxbatch.h"

namespace exchange {
namespace {

// A request as the object model answers it: a description and filter lines with a caption and a
// run-time flag.
class FakeObject : public rt::Object {
 public:
  std::string className() const override { return "fake"; }
  // The lookup is exact, case included, so a property must be stored in the spelling the dialog
  // asks for; an unknown name returns false and leaves out as it was.
  bool getProperty(std::string_view name, rt::Value& out) const override {
    auto it = props.find(std::string(name));
    if (it == props.end()) return false;
    out = it->second;
    return true;
  }
  bool setProperty(std::string_view name, const rt::Value& v) override {
    props[std::string(name)] = v;
    return true;
  }
  // Items counts from 1. A number outside the list still succeeds but yields logical false instead
  // of an object, while any other method name fails.
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    if (name != "Items" || args.empty()) return false;
    const size_t n = static_cast<size_t>(args[0].asNumber());
    result = n >= 1 && n <= items.size() ? rt::Value::object(items[n - 1]) : rt::Value::logical(false);
    return true;
  }
  std::map<std::string, rt::Value> props;
  std::vector<rt::ObjectRef> items;
};

rt::ObjectRef request(std::initializer_list<std::pair<const char*, bool>> lines) {
  auto filters = std::make_shared<FakeObject>();
  for (const auto& [caption, runtime] : lines) {
    auto line = std::make_shared<FakeObject>();
    line->props["Caption"] = rt::Value::text(caption);
    line->props["Runtime"] = rt::Value::logical(runtime);
    filters->items.push_back(line);
  }
  // Count is taken once here, so a line pushed into items afterwards would not be counted.
  filters->props["Count"] = rt::Value::number(static_cast<double>(filters->items.size()));
  auto r = std::make_shared<FakeObject>();
  r->props["Description"] = rt::Value::text("Sales by region");
  r->props["Filters"] = rt::Value::object(filters);
  return r;
}

class DashOptions : public ::testing::Test {
 protected:
  // The rows get record numbers 1 to 3, and the tests pass these numbers as the step's row;
  // changing the order of the names changes which step they mean.
  void SetUp() override {
    ui::testing::offscreenApp();
    host = std::make_shared<rt::ScriptedHost>();
    rt::current().setHost(host);
    // The working batch: another request's step, then two steps of SALES.
    rt::WorkArea& b = rt::session().createCursor("TMP_BATCH", shell::batchFields());
    for (const char* name : {"OTHER", "SALES", "SALES"}) {
      b.appendBlank();
      b.replace("request", rt::Value::text(name));
      b.replace("action", rt::Value::text("RUN"));
      b.replace("timeout", rt::Value::number(30));
    }
  }
  // Moves the batch to the given row and leaves it there, which matters to a test that reads or
  // replaces fields afterwards.
  std::string field(uint32_t row, const char* name) {
    rt::WorkArea& b = rt::session().byAlias("TMP_BATCH");
    b.goTo(row);
    return b.get(name).asString();
  }
  // The answers of a saved group.
  std::vector<std::string> answers(const std::string& group) {
    // askValues is private to this frame, so restoring the group neither overwrites a variable of
    // that name outside nor leaves one behind.
    auto frame = rt::current().names().pushFrame();
    rt::current().names().declarePrivate("askValues");
    rt::current().names().restoreGroup(group);
    std::vector<std::string> out;
    const rt::Array& a = rt::current().names().array("askValues");
    for (size_t i = 1; i <= a.size(); ++i) out.push_back(a.at(i).asString());
    return out;
  }
  // One string for each line of the list, its three columns joined by bars, with "|off" added when
  // the line is disabled, as "Year is 2026|No||off" is.
  static std::vector<std::string> shown(const vxreqdashoptions& d) {
    std::vector<std::string> out;
    for (int i = 0; i < d.filterList()->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = d.filterList()->topLevelItem(i);
      out.push_back((item->text(0) + "|" + item->text(1) + "|" + item->text(2) + (item->isDisabled() ? "|off" : ""))
                        .toStdString());
    }
    return out;
  }

  std::shared_ptr<rt::ScriptedHost> host;
  rt::TestRuntime t;
  rt::ObjectRef sales = request({{"Region is ?", true}, {"Year is 2026", false}, {"Rep is ?", true}});
};

TEST_F(DashOptions, ListsTheFiltersAndOkStoresDefaultsAndTheChartBlock) {
  vxreqdashoptions d(sales, "SALES", 3);
  EXPECT_EQ(d.windowTitle(), "Request Dashboard Options - SALES - Sales by region");
  EXPECT_EQ(d.timeoutBox()->value(), 30);
  // Without saved answers the first asked line has the one empty element.
  EXPECT_EQ(shown(d), (std::vector<std::string>{"Region is ? - |Yes|", "Year is 2026|No||off", "Rep is ?|Yes|"}));
  ui::testing::shoot(d, "vxreqdashoptions");
  d.timeoutBox()->setValue(12);
  d.ok();
  EXPECT_TRUE(d.failure().empty());
  rt::WorkArea& b = rt::session().byAlias("TMP_BATCH");
  b.goTo(3);
  EXPECT_EQ(b.get("timeout").asNumber(), 12);
  // Both asked lines were left unanswered, and each is stored as the default marker; the line that
  // does not ask gets no element.
  EXPECT_EQ(answers(field(3, "askatrun")), (std::vector<std::string>{"*DEFAULT*", "*DEFAULT*"}));
  EXPECT_TRUE(model::vxdashBlock(field(3, "out_b4gen")).has_value());
  EXPECT_EQ(field(2, "out_b4gen"), "");  // the first SALES step is not this one
}

TEST_F(DashOptions, SavedAnswersAndOptionsComeBackAndASecondOkKeepsOneBlock) {
  {
    vxreqdashoptions d(sales, "SALES", 2);
    // The answer has to be queued before editAnswer, which takes it from the host during the call.
    host->queue(rt::Answer::input("North"));
    d.editAnswer(0);
    d.editAnswer(1);  // a line that does not ask: nothing asked
    // A cancelled question leaves the third line without an answer, so OK stores the default
    // marker for it.
    host->queue(rt::Answer::cancel());
    d.editAnswer(2);
    EXPECT_EQ(shown(d)[0], "Region is ? - |Yes|North");  // the shown text stays as it was
    d.promptBox()->setChecked(true);
    model::ChartOptions o;
    o.chartType = 13, o.subTitle = "Reps";
    d.chartOptions()->showOptions(o);
    ui::testing::shoot(d, "chart-options");
    d.ok();
  }
  EXPECT_EQ(answers(field(2, "askatrun")), (std::vector<std::string>{"North", "*DEFAULT*"}));
  // A second dialog is built from the row alone, which shows that everything the first one stored
  // can be read back. The default marker now appears as the saved answer of the third line.
  vxreqdashoptions again(sales, "SALES", 2);
  EXPECT_EQ(shown(again), (std::vector<std::string>{"Region is ? - North|Yes|North", "Year is 2026|No||off",
                                                    "Rep is ? - *DEFAULT*|Yes|*DEFAULT*"}));
  EXPECT_TRUE(again.promptBox()->isChecked());
  EXPECT_EQ(again.chartOptions()->options().chartType, 13);
  EXPECT_EQ(again.chartOptions()->options().subTitle, "Reps");
  again.ok();
  const std::string code = field(2, "out_b4gen");
  // The block's opening line is at the same place searched from the front and from the back, so
  // the second OK did not add another.
  EXPECT_EQ(code.find("TEXT TO VXDASH NOSHOW"), code.rfind("TEXT TO VXDASH NOSHOW"));
}

TEST_F(DashOptions, AStepThatHasGoneIsReportedNotStored) {
  vxreqdashoptions d(sales, "SALES", 2);
  rt::WorkArea& b = rt::session().byAlias("TMP_BATCH");
  // Both SALES rows are renamed, because findStepRow falls back to the request's first row: with
  // row 3 left alone, OK would still find a step to store into.
  for (uint32_t row : {2u, 3u}) {
    b.goTo(row);
    b.replace("request", rt::Value::text("RENAMED"));
  }
  d.ok();
  EXPECT_EQ(d.failure(), "Could not find batch request SALES");
  EXPECT_EQ(field(2, "out_b4gen"), "");
}

// A row number counts only if that row holds the request; otherwise the first row of the request
// is taken. Names match whatever their case or trailing blanks, and 0, which is no record number,
// means that there is none.
TEST_F(DashOptions, TheStepRowIsTheOneAskedForOrTheRequestsFirst) {
  EXPECT_EQ(findStepRow("SALES", 3), 3u);
  EXPECT_EQ(findStepRow("sales ", 1), 2u);  // row 1 is another request's
  EXPECT_EQ(findStepRow("SALES"), 2u);
  EXPECT_EQ(findStepRow("NONE", 2), 0u);
}

}  // namespace
}  // namespace exchange
