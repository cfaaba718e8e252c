// "Run If": the conditions text of the choices and read back, the enabling rule and the step list, and
// the batch step panel's captions of filters, conditions and the run queue.

#include "exchange/runconditions.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <QStandardItemModel>

#include "batchfixtures.h"
#include "exchange/batchcontainer.h"
#include "exchange/batchpanel.h"
#include "exchange/batchscript.h"
#include "exchange/runconditionsdialog.h"
#include "reqmgr/exchangeservices.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/session/structure.h"
#include "shell/vxbatch.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/showmodal.h"
#include "systables/tabledef.h"
#include "../model/fixtures.h"
#include "../runtime/table/tempdir.h"

namespace exchange {
namespace {

using namespace exchange::testing;
using W = RunIfLogic::Weekday;

// The schedule text is seven day flags starting with Sunday, two digits for the day of the month,
// two for the month, then the time. Monday, Wednesday and Friday give 0101010, 00, 00, 09:00; 1
// April gives 0000000, 01, 04, 09:00. A carriage return follows the Schedule element, and a choice
// of Always writes no element.
TEST(RunIf, ChoicesGiveTheConditionsTextAndReadBack) {
  struct Case {
    const char* what;
    bool time, specific;
    std::vector<W> days;
    int day, month;
    bool success;
    std::string text;
  } cases[] = {
      {"Mon Wed Fri", true, true, {W::Monday, W::Wednesday, W::Friday}, 0, 0, false,
       "<Schedule>0101010000009:00</Schedule>\r"},
      {"1 April", true, true, {}, 1, 4, false, "<Schedule>0000000010409:00</Schedule>\r"},
      {"every Tuesday", true, true, {W::Tuesday}, 0, 0, false, "<Schedule>0010000000009:00</Schedule>\r"},
      {"always", true, false, {}, -1, -1, false, ""},
      {"success only", false, false, {}, -1, -1, true, "<RunConditions></RunConditions>"},
      {"both", true, true, {W::Sunday, W::Saturday}, 31, 12, true,
       "<Schedule>1000001311209:00</Schedule>\r<RunConditions></RunConditions>"},
  };
  // Each case goes through the logic twice: the choices are turned into text, then a second object
  // is opened on that text. What the text cannot carry is therefore lost in the second object.
  for (const Case& c : cases) {
    RunIfLogic l;
    l.open("SALES", "", {});
    l.timeConditions = c.time;
    l.specificDays = c.specific;
    for (W d : c.days) l.weekdays[d] = true;
    l.enable();
    // A day of -1 leaves day and month as enable() left them. Zero is a value of its own and is
    // written as 00, as in the weekday cases.
    if (c.day >= 0) l.day = c.day, l.month = c.month;
    l.successConditions = c.success;
    l.stepChosen = true, l.result = 2;  // neither is stored
    l.enable();
    EXPECT_EQ(l.conditionsText(), c.text) << c.what;

    // Opened again on the stored block, it shows the same choices.
    RunIfLogic again;
    // The block is placed in hook code that already holds "=x", so open() has to find the schedule
    // inside other text rather than be given it bare.
    again.open("SALES", shell::withRunConditions("=x", l.conditionsText()), {});
    EXPECT_EQ(again.specificDays, c.specific && c.time) << c.what;
    if (again.specificDays) {
      // With Always there is no schedule to compare, so the strings are checked just for the cases
      // with specific days.
      EXPECT_EQ(again.scheduleString(), l.scheduleString()) << c.what;
    }
    // The round trip is one-way here: the last case writes a RunConditions element, yet the
    // reopened object has its success choice off.
    EXPECT_FALSE(again.successConditions) << c.what << ": the run-conditions element is not read back";
  }
}

// A step can wait on itself or on an earlier one, not on a later one. With STOCK edited in SALES,
// STOCK, COSTS, the first two entries are enabled and COSTS is not.
TEST(RunIf, StepsAfterTheEditedOneCannotBeChosenAndAnEmptyListDisablesTheGroup) {
  RunIfLogic l;
  // The list holds names padded with blanks as a table field does, while the edited name comes
  // without padding; the two must still match for the cut-off to fall after STOCK.
  l.open("STOCK", "", {"SALES          ", "STOCK          ", "COSTS          "});
  ASSERT_EQ(l.steps().size(), 3u);
  EXPECT_TRUE(l.steps()[0].enabled);
  EXPECT_TRUE(l.steps()[1].enabled);
  EXPECT_FALSE(l.steps()[2].enabled);
  l.successConditions = true;
  l.stepChosen = true;
  // enable() does two jobs: it corrects choices that no longer fit and returns which groups are
  // usable. It has to be called again after the fields change, or both are out of date.
  RunIfEnabled e = l.enable();
  EXPECT_TRUE(e.stepList && e.resultGroup);
  EXPECT_EQ(l.step, 0) << "the first step is chosen when none is";

  RunIfLogic none;
  none.open("STOCK", "", {});
  none.successConditions = true;
  none.stepChosen = true;
  // The step choice made just above is taken back here, because an empty list leaves no step it
  // could point to.
  e = none.enable();
  EXPECT_FALSE(e.successGroup);
  EXPECT_FALSE(none.stepChosen) << "with no steps the choice is all prior steps";
  EXPECT_FALSE(e.stepList);
  // Time conditions off: back to Always, and nothing of the days is enabled.
  none.specificDays = true;
  none.timeConditions = false;
  e = none.enable();
  EXPECT_FALSE(none.specificDays);
  EXPECT_FALSE(e.timeGroup || e.weekdays || e.dayList);
}

// The dialog takes its steps from the TMP_BATCH work area, so the application object, the host and
// the working set must be in place before a test constructs one.
class RunIfDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    qtApp();
    run->setHost(std::make_shared<rt::ScriptedHost>());
    // Four rows, the first with an empty name; the row pointer is left on the third, STOCK, so
    // that a test can tell whether the dialog moved it.
    workingSet({"", "SALES", "STOCK", "COSTS"}).goTo(3);
  }
  rt::TestRuntime run;
};

TEST_F(RunIfDialog, OpensOnTheStoredScheduleAndOkReturnsTheChoices) {
  vxbatchconditions d("STOCK", shell::withRunConditions("", "<Schedule>0000000010409:00</Schedule>\r"));
  EXPECT_TRUE(d.optSpecific->isChecked());
  EXPECT_EQ(d.cboDay->currentText(), "1");
  EXPECT_EQ(d.cboMonth->currentText(), "April");
  EXPECT_TRUE(d.cboDay->isEnabled());
  // The row with the empty name counts too, so list index and record number differ by one: item 2
  // is record 3, STOCK.
  ASSERT_EQ(d.cboStep->count(), 4);
  auto* model = qobject_cast<QStandardItemModel*>(d.cboStep->model());
  EXPECT_TRUE(model->item(2)->isEnabled());
  EXPECT_FALSE(model->item(3)->isEnabled()) << "COSTS comes after the edited step";
  EXPECT_EQ(rt::session().find("TMP_BATCH")->recno(), 3u) << "the working set keeps its row";
  grab(d, "runif");

  d.chkDays[0]->setChecked(true);  // Monday
  // The first entry of the day list stands for no day. The month stays at April, so the result
  // below reads 0100000 for Monday, 00 for the day, 04 for the month and 09:00.
  d.cboDay->setCurrentIndex(0);
  d.chkSuccess->setChecked(true);
  // Ticking the success box opens the choice between the prior steps as a whole and a single step;
  // the step list itself waits until the single step is picked.
  EXPECT_TRUE(d.optAllPrior->isEnabled());
  EXPECT_FALSE(d.cboStep->isEnabled());
  d.optStep->setChecked(true);
  EXPECT_TRUE(d.cboStep->isEnabled());
  d.cmdOK->click();
  EXPECT_EQ(d.cresult, "<Schedule>0100000000409:00</Schedule>\r<RunConditions></RunConditions>");

  vxbatchconditions c("STOCK", "");
  EXPECT_TRUE(c.optAlways->isChecked());
  EXPECT_FALSE(c.chkDays[0]->isEnabled());
  // The dialog reports a cancel as the word "Cancel" in cresult, the same field that carries the
  // conditions text after OK.
  c.cmdCancel->click();
  EXPECT_EQ(c.cresult, "Cancel");
}

// Cancel must come back as no value rather than as empty text, since empty text is a valid answer:
// it is what Always without success conditions produces.
TEST_F(RunIfDialog, TheServiceReturnsNothingOnCancel) {
  ASSERT_TRUE(reqmgr::exchangeServices().vxbatchconditions);
  // The click is queued before the service is called, because the call shows a modal form and does
  // not return until that form is closed.
  ui::queueFormStep([](QDialog& form) {
    auto& d = dynamic_cast<vxbatchconditions&>(form);
    d.chkSuccess->setChecked(true);
    d.cmdOK->click();
  });
  EXPECT_EQ(reqmgr::exchangeServices().vxbatchconditions("SALES", "", 0), "<RunConditions></RunConditions>");
  ui::queueFormStep([](QDialog& form) { dynamic_cast<vxbatchconditions&>(form).cmdCancel->click(); });
  EXPECT_EQ(reqmgr::exchangeServices().vxbatchconditions("SALES", "", 0), std::nullopt);
}

// Two steps share the name SALES, so the name alone cannot say where the later steps begin. The
// record number passed as the third argument decides: 2 leaves rows 1 and 2 enabled and greys row
// 3.
TEST_F(RunIfDialog, MadeByNameForAStepsRecordItGreysOnlyWhatFollowsThatRow) {
  // The set made in SetUp is closed first, so that the new one can take over the alias TMP_BATCH.
  rt::session().close(rt::session().find("TMP_BATCH")->number());
  workingSet({"SALES", "SALES", "STOCK"});
  const std::string stored = shell::withRunConditions("", "<Schedule>0100010000009:00</Schedule>\r");
  shell::ObjectArgs args{rt::Value::text("SALES"), rt::Value::text(stored), rt::Value::number(2)};
  std::unique_ptr<vxbatchconditions> d = ui::newobjAs<vxbatchconditions>("vxbatchconditions", "", args);
  ASSERT_TRUE(d) << "made by its class name";
  auto* model = qobject_cast<QStandardItemModel*>(d->cboStep->model());
  ASSERT_EQ(d->cboStep->count(), 3);
  EXPECT_TRUE(model->item(0)->isEnabled());
  EXPECT_TRUE(model->item(1)->isEnabled()) << "the second step of the name is the one edited";
  EXPECT_FALSE(model->item(2)->isEnabled());
  // It opens on the step's stored schedule: Monday and Friday.
  EXPECT_TRUE(d->optSpecific->isChecked());
  // The check boxes count from Monday, unlike the stored flags, which count from Sunday: box 0 is
  // the second digit of 0100010 and box 4 the sixth.
  EXPECT_TRUE(d->chkDays[0]->isChecked());
  EXPECT_TRUE(d->chkDays[4]->isChecked());
  EXPECT_FALSE(d->chkDays[1]->isChecked());
}

TEST(BatchPanel, CaptionsOfFiltersAndConditions) {
  rt::TestRuntime run;
  // The flag beside each field marks it as asked at runtime. Region and Year carry it and are
  // listed in their order; Make is left out.
  auto rq = standInRequest("SALES", "Sales", "Screen", {{"Region", true}, {"Make", false}, {"Year", true}});
  EXPECT_EQ(runtimeCaption(rq), "Region, Year");
  EXPECT_EQ(runtimeCaption(standInRequest("X", "", "", {{"Make", false}})), "No Ask at runtime Filters");
  EXPECT_EQ(runtimeCaption(nullptr), "No Ask at runtime Filters");

  struct Case {
    std::string b4gen, caption;
  } cases[] = {
      {"", "(no conditions)"},
      {shell::withRunConditions("", "<Schedule>0101000000009:00</Schedule>\r"), "Monday, Wednesday"},
      {shell::withRunConditions("", ""), "(none)"},
      {"TEXT TO VXDASH NOSHOW\r<ChartType>1</ChartType>\rENDTEXT", "(custom conditions)"},
  };
  // Three look-alikes are kept apart: no hook code at all, a run-conditions block with nothing in
  // it, and hook code that holds no such block.
  for (const Case& c : cases) EXPECT_EQ(conditionsCaption(c.b4gen), c.caption) << c.b4gen;
}

TEST(BatchPanel, RunQueueIsAskedForTheBatchAndGivenItsColumn) {
  rt::TestRuntime run;
  rt::testing::TempDir dir;
  EXPECT_EQ(schedulerCaption(dir.path(), "WEEKLY.DBF"), std::nullopt) << "no queue, no caption";
  // An older queue without the batch column.
  std::vector<rt::FieldDef> fields = {shell::batchFields()[0]};
  rt::FieldDef id;
  id.name = "REQID", id.type = 'C', id.width = 15;
  fields.push_back(id);
  rt::WorkArea& q = rt::session().createTable(dir.file("VXQUEUE.DBF"), fields);
  q.appendBlank();
  q.replace("reqid", rt::Value::text("Q1"));
  // The table is closed so that its contents are on disk before the raw bytes are read and the
  // caption function opens the file itself.
  rt::session().close(q.number());

  const auto bytes = [&] {
    std::ifstream f(dir.file("VXQUEUE.DBF"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  const std::string older = bytes();
  EXPECT_EQ(schedulerCaption(dir.path(), "WEEKLY.DBF"), "Not in Kelvane! Scheduler");
  EXPECT_EQ(bytes(), older) << "showing never changes the queue's structure";

  // A queue of the current structure: the batch's rows by their batch file name, matched as it is.
  std::filesystem::remove(dir.file("VXQUEUE.DBF"));
  rt::WorkArea& current = rt::session().createTable(dir.file("VXQUEUE.DBF"), model::testing::fieldsOf(systables::queueTable()));
  // The assertion stops the test here, because the rows below write to cgroup and would be
  // pointless without that column.
  ASSERT_GE(current.table().fieldIndex("cgroup"), 0) << "a new installation's queue has the batch column";
  current.appendBlank();
  current.replace("reqid", rt::Value::text("Q1"));
  // A file name with both kinds of quote would break a lookup that pasted it into a quoted
  // expression; it has to be compared as plain data.
  current.replace("cgroup", rt::Value::text("O'BRIEN \"X\".DBF"));
  rt::session().close(current.number());
  EXPECT_EQ(schedulerCaption(dir.path(), "O'BRIEN \"X\".DBF"), "In Kelvane! Scheduler");
  EXPECT_EQ(schedulerCaption(dir.path(), "O'BRIEN.DBF"), "Not in Kelvane! Scheduler");
}

TEST(BatchPanel, ShowsTheStepAndHandsItsButtonsToTheWindow) {
  qtApp();
  rt::TestRuntime run;
  run->setHost(std::make_shared<rt::ScriptedHost>());
  rt::WorkArea& set = workingSet({"SALES", "STOCK"});
  // The conditions are stored on row 2 and the pointer goes back to row 1. showbatchoptions(2)
  // must therefore read another row than the current one, and the check on recno() proves that it
  // returns.
  set.goTo(2);
  set.replace("out_b4gen", rt::Value::memo(shell::withRunConditions("", "<Schedule>0000100000009:00</Schedule>\r")));
  set.goTo(1);
  std::unique_ptr<reqmgr::BatchPanel> made(reqmgr::exchangeServices().batchcontainer(nullptr));
  // The unique_ptr keeps ownership; the cast pointer is borrowed and gives access to the controls
  // the service's interface type does not offer.
  auto* panel = dynamic_cast<batchcontainer*>(made.get());
  ASSERT_NE(panel, nullptr);
  panel->resize(400, 30);
  panel->Resize();
  EXPECT_EQ(panel->lblRuntime->text(), "(no ask at runtime filters)");
  panel->showfilter(standInRequest("SALES", "Sales", "Screen", {{"Region", true}}));
  EXPECT_EQ(panel->lblRuntime->text(), "Region");
  panel->showbatchoptions(2, "Untitled");
  EXPECT_EQ(panel->lblRunConditions->text(), "Thursday");
  EXPECT_EQ(set.recno(), 1u);
  // The button's left edge lies one and a half button widths from the right edge, which leaves
  // half a width free beside it. A button 80 wide would start at 280 in this panel of 400.
  EXPECT_EQ(panel->cmdEditFilter->x(), 400 - panel->cmdEditFilter->width() * 3 / 2);
  // The panel is never shown in this test, so isVisible() would be false for any child;
  // isVisibleTo() asks whether the label would appear if the panel did.
  EXPECT_FALSE(panel->lblRunConditions->isVisibleTo(panel)) << "only the prompt row is shown";
  int edits = 0;
  panel->editrequest = [&] { ++edits; };
  panel->cmdEditFilter->click();
  panel->cmdRunConditions->click();  // nothing supplied: nothing happens
  EXPECT_EQ(edits, 1);
  grab(*panel, "batchcontainer");
}

// The captions of the ask-at-runtime filters are visible at every width of the panel: beside the prompt
// caption while there is room between it and the Edit button, else on a row of their own below it; never
// under the button, never outside the panel.
TEST(BatchPanel, ThePromptCaptionsAreVisibleAtEveryWidth) {
  qtApp();
  rt::TestRuntime run;
  run->setHost(std::make_shared<rt::ScriptedHost>());
  workingSet({"SALES"});
  std::unique_ptr<reqmgr::BatchPanel> made(reqmgr::exchangeServices().batchcontainer(nullptr));
  auto* panel = dynamic_cast<batchcontainer*>(made.get());
  ASSERT_NE(panel, nullptr);
  struct Case {
    int width;
    bool ownRow;
  } cases[] = {{180, true}, {300, true}, {400, false}, {1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // Resize() lays out the controls for the new width and sets the minimum height that layout
    // needs. The panel then takes that height, as a label on its own row would not fit in the
    // first 30 pixels.
    panel->resize(c.width, 30);
    panel->Resize();
    panel->resize(c.width, panel->minimumHeight());
    const QRect label = panel->lblRuntime->geometry();
    // The label must hold its full text or, in a narrow panel, the width less 10: at 180 a longer
    // text has to get at least 170.
    EXPECT_GE(label.width(), std::min(c.width - 10, panel->lblRuntime->fontMetrics().horizontalAdvance(panel->lblRuntime->text())))
        << "the whole text";
    EXPECT_TRUE(panel->rect().contains(label)) << label.x() << "," << label.y() << " " << label.width() << "x" << label.height();
    EXPECT_FALSE(label.intersects(panel->cmdEditFilter->geometry()));
    EXPECT_FALSE(label.intersects(panel->lblPrompt->geometry()));
    // bottom() is the last pixel row of the button, so a greater top means the label starts
    // entirely below it.
    EXPECT_EQ(label.top() > panel->cmdEditFilter->geometry().bottom(), c.ownRow);
    grab(*panel, ("batchcontainer-" + std::to_string(c.width)).c_str());
  }
}

TEST(ScriptOptions, NodesOfTheFunctionFileAndThePriorSteps) {
  rt::TestRuntime run;
  // Without a function file the tree still gets one node, a placeholder, rather than being empty.
  std::vector<ScriptNode> none = scriptNodes(std::nullopt);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].key, "None");
  EXPECT_EQ(none[0].text, "No Functions Available");

  const std::string lang =
      "<scriptlang>"
      "<row><ccategory>Text</ccategory><cgroup>STR</cgroup><cfunction>Upper</cfunction><coptions></coptions></row>"
      "<row><ccategory>Text</ccategory><cgroup>DATE</cgroup><cfunction>Today</cfunction><coptions/></row>"
      "<row><ccategory>Dates</ccategory><cgroup>DATE</cgroup><cfunction>Today</cfunction>"
      "<coptions>Short\nLong</coptions></row>"
      "<row><ccategory>Dates</ccategory><cgroup>DATE</cgroup><cfunction>Month</cfunction><coptions/></row>"
      "</scriptlang>";
  std::vector<std::string> got;
  // Parent, key and text are joined so that one comparison covers order and nesting. Categories
  // come out sorted, Dates before Text, while groups and functions keep the file's order: STR
  // stays ahead of DATE. Each line of coptions becomes a child, and an empty element adds none.
  for (const ScriptNode& n : scriptNodes(lang)) got.push_back(n.parent + ">" + n.key + "=" + n.text);
  // One group and function under two categories: two nodes each, every key with its category in front.
  EXPECT_EQ(got, (std::vector<std::string>{
                     ">Dates=Dates", "Dates>Dates.DATE=DATE", "Dates.DATE>Dates.DATE.Today=Today",
                     "Dates.DATE.Today>Dates.DATE.Today.Short=Short", "Dates.DATE.Today>Dates.DATE.Today.Long=Long",
                     "Dates.DATE>Dates.DATE.Month=Month", ">Text=Text", "Text>Text.STR=STR",
                     "Text.STR>Text.STR.Upper=Upper", "Text>Text.DATE=DATE", "Text.DATE>Text.DATE.Today=Today"}));

  // Once poBatchRequests is registered, the same call adds the nodes for prior steps behind the
  // functions, which is why they are looked up from the end.
  run->names().assign("poBatchRequests", rt::Value::object(std::make_shared<testing::StandInRequests>()));
  std::vector<ScriptNode> prior = scriptNodes(lang);
  EXPECT_EQ(prior[prior.size() - 4].key, "AllPreviousRequests");
  EXPECT_EQ(prior.back().key, "AnyPreviousRequest.Failure");
  EXPECT_EQ(insertKey("", "DATE.Today"), "DATE.Today");
  // Nothing opens the form: it is made by its class name.
  qtApp();
  EXPECT_TRUE(ui::newobjAs<batchscript>("batchscript")) << "made by its class name";
  // A key inserted into a non-empty expression is joined with AND; into an empty one, as above, it
  // goes in alone.
  EXPECT_EQ(insertKey("DATE.Today", "AllPreviousRequests.Success"), "DATE.Today AND AllPreviousRequests.Success");
}

}  // namespace
}  // namespace exchange
