// The Run... button of the request manager window's batch and dashboard panels, on an offscreen screen:
// the steps go to the driver in the order the list shows, a dashboard with its hidden form, and a run
// the site refuses leaves the window open on its batch. And what makes a working batch a dashboard:
// saving and loading it in its own folder, a batch file with a dashboard step, the step dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "fakeexchange.h"
#include "reqmgr/actionsides.h"
#include "reqmgr/batchlist.h"
#include "reqmgr/exchangeservices.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/state.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "shell/text.h"
#include "systables/tabledef.h"
#include "ui/activex.h"
#include "ui/newobj.h"
#include "workingbatch.h"

namespace reqmgr::testing {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// Stands for the form that the class name "dashboard" yields. It denies every property read,
// accepts and drops every write, and answers every method with true while counting it, so a test
// can tell whether a caller went further than creating the form.
class HiddenDashboard : public rt::Object {
 public:
  std::string className() const override { return "dashboard"; }
  bool getProperty(std::string_view, Value&) const override { return false; }
  bool setProperty(std::string_view, const Value&) override { return true; }
  bool callMethod(std::string_view, const std::vector<Value>&, Value& result) override {
    ++calls;
    result = Value::logical(true);
    return true;
  }
  int calls = 0;
};

// Builds a complete manager around three steps before each test. The constructor body runs in
// dependency order: settings, manager state, request table, working batch, recorders for the
// dialogs, the dashboard class and last the window, which is made by name from everything set
// before it.
class RunButtonTest : public shell::testing::ShellFixture {
 protected:
  RunButtonTest() {
    ui::testing::offscreenApp();
    // The temporary folder becomes the working directory. A setting names only the batch folder,
    // and the saved dashboard is later looked for in DASHBOARDS under this directory.
    fs::current_path(dir.path());
    for (auto [name, value] : {std::pair{"vx_seclvl", "*"}, std::pair{"pf_user", "ADMIN"}, std::pair{"pg_config", ""}})
      set(name, Value::text(value));
    set("pf_batchdr", Value::text(dir.file("Batches")));
    state_ = std::make_unique<ManagerState>();
    model::testing::makeSystemTable(dir.file("REQS.DBF"), systables::requestTable(),
                                    {{{"rq_name", Value::text("SALES")}}, {{"rq_name", Value::text("CARS")}},
                                     {{"rq_name", Value::text("MAKES")}}},
                                    true);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    rt::session().use(dir.file("REQS.DBF"), o).goTop();
    // The steps get record numbers 1 SALES, 2 CARS and 3 MAKES, all sent to PDF. The tests refer
    // to them by these numbers, and reach the same work area by its alias TMP_BATCH.
    rt::WorkArea& steps = makeWorkingBatch();
    for (const char* name : {"SALES", "CARS", "MAKES"}) addStep(steps, "RUN", name, "PDF");
    host->screen().setProperty("_vxBatch", Value::object(std::make_shared<FakeBuilder>()));
    // The dialogs are replaced by recorders that write into this fixture. They capture the fixture
    // itself, so the destructor has to put the saved services back before it goes.
    exchangeServices().vxrunbatch = [this](const std::string&) { return dialog("batch"); };
    exchangeServices().vxreqbatchoptions = [this](const std::string& r, uint32_t) { dialogs.push_back("step " + std::string(shell::text::trimAll(r))); };
    exchangeServices().vxreqdashoptions = [this](const std::string& r, uint32_t) { dialogs.push_back("chart " + std::string(shell::text::trimAll(r))); };
    exchangeServices().vxrundash = [this](const std::string&) { return dialog("dash"); };
    // The factory keeps a second reference to what it hands out. A null form at the end of a test
    // therefore means that no dashboard was created.
    shell::classes().add("dashboard", "", [this](shell::ObjectArgs&) {
      form = std::make_shared<HiddenDashboard>();
      return form;
    });
    object = shell::vxnewobj("rmxreqmgr", Value::text("rmxlib"), args_);
    // The script object wraps the Qt window. If either cast fails w stays null, and for that
    // reason the tests begin by asserting it.
    auto* ui = dynamic_cast<ui::UiObject*>(object.asObject().get());
    w = ui ? qobject_cast<rmxreqmgr*>(ui->object()) : nullptr;
  }
  ~RunButtonTest() override {
    rt::Value ignored;
    if (object.type() == rt::Type::Object) object.asObject()->callMethod("Release", {}, ignored);
    // Objects given to deleteLater go away only when their events are delivered, and no event loop
    // runs here. Delivering them now destroys the window while the class, the services and the
    // working directory are still in place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::classes().remove("dashboard");
    host->screen().setProperty("_vxBatch", Value::null(rt::Type::Object));
    exchangeServices() = saved_;
    fs::current_path(former_);
  }

  // Records which dialog was asked for and answers "Now", so in these tests a run is never
  // cancelled at its dialog.
  std::optional<std::string> dialog(const std::string& kind) {
    dialogs.push_back(kind);
    return std::string("Now");
  }
  // The panel of a mode with its list showing the steps in this order of records.
  void panel(const char* mode, const std::vector<uint32_t>& order) {
    w->showactiontree(mode);
    std::vector<action::ActionRow> rows;
    rt::WorkArea& steps = rt::session().byAlias("TMP_BATCH");
    // The order holds record numbers, not positions: {3, 1, 2} gives the rows MAKES, SALES, CARS.
    // The same vector goes to setActionRows with the rows, so that row i stands for record
    // order[i].
    for (uint32_t r : order) {
      steps.goTo(r);
      action::ActionRow row;
      row.columns[0] = steps.get("request").asString();
      rows.push_back(row);
    }
    w->setActionRows(rows, 5, order);
  }
  std::vector<std::string> listTexts() const {
    std::vector<std::string> out;
    for (int i = 0; i < w->actionList()->topLevelItemCount(); ++i)
      out.push_back(w->actionList()->topLevelItem(i)->text(0).trimmed().toStdString());
    return out;
  }
  bool isDashboard() const { return w->logic().props().flag("lIsDashboard"); }
  void clickRun() { w->findChild<QPushButton*>("cmdRunBatch")->click(); }
  // Collects one field from every record of the table prepared for the driver, in record order.
  // The result is also empty when that table was never opened, so a test of a refused run looks
  // for the table itself.
  std::vector<std::string> handed(const char* field) {
    std::vector<std::string> out;
    rt::WorkArea* run = rt::session().find("VXBatchRun");
    if (!run) return out;
    for (run->goTop(); !run->eof(); run->skip()) out.push_back(std::string(shell::text::trimAll(run->get(field).asString())));
    return out;
  }
  // The window went for the driver: the verb is set and the window is gone.
  bool released() {
    // QPointer turns null once the window is destroyed, so it has to be set before the pending
    // deletions are delivered. After a true result w points at a deleted window; call this last in
    // a test.
    QPointer<rmxreqmgr> guard(w);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return guard.isNull() && ManagerState::optbtn() == "BATCHRUN";
  }

  // Member initializers run before the constructor body, so this and the saved services hold the
  // state from before the fixture changed anything.
  fs::path former_ = fs::current_path();
  ExchangeServices saved_ = exchangeServices();
  std::unique_ptr<ManagerState> state_;
  shell::ObjectArgs args_{Value::text("SALES"), Value::text("")};
  rt::Value object;
  rmxreqmgr* w = nullptr;
  std::vector<std::string> dialogs;
  std::shared_ptr<HiddenDashboard> form;
};

TEST_F(RunButtonTest, ABatchRunsInTheOrderOfTheList) {
  ASSERT_NE(w, nullptr);
  // MAKES, SALES, CARS is neither the record order nor the alphabetical one, so the expected
  // sequence can come only from the list.
  panel("BATCH", {3, 1, 2});
  clickRun();
  EXPECT_EQ(dialogs, (std::vector<std::string>{"batch"}));
  EXPECT_EQ(handed("request"), (std::vector<std::string>{"MAKES", "SALES", "CARS"}));
  EXPECT_EQ(handed("sendto"), (std::vector<std::string>{"PDF", "PDF", "PDF"}));
  EXPECT_EQ(form, nullptr);
  EXPECT_TRUE(released());
}

TEST_F(RunButtonTest, ADashboardGoesWithItsHiddenFormAndEveryStepToIt) {
  ASSERT_NE(w, nullptr);
  panel("DASHBOARD", {1, 2, 3});
  clickRun();
  EXPECT_EQ(dialogs, (std::vector<std::string>{"dash"}));
  // The steps were added with PDF as their target. The run of a dashboard replaces it on every
  // step.
  EXPECT_EQ(handed("sendto"), (std::vector<std::string>{"Dashboard", "Dashboard", "Dashboard"}));
  ASSERT_NE(form, nullptr);
  // The form is published under the name frmdash, and it is the very object the factory made. The
  // zero count below shows that the button calls no method on it.
  EXPECT_EQ(t->names().value("frmdash").asObject(), form);
  EXPECT_EQ(form->calls, 0);
  EXPECT_TRUE(released());
}

TEST_F(RunButtonTest, ARunTheSiteRefusesLeavesTheWindowOnItsBatch) {
  ASSERT_NE(w, nullptr);
  // The site's program refuses by assigning llRunBatch, a variable it does not declare, rather
  // than by returning a value. The temporary stream closes at the end of the statement, so the
  // file is complete before the run reads it.
  std::ofstream(dir.file("SITECFG.prg")) << "PARAMETERS tcEvent\nIF tcEvent == \"BATCH BUILDER RUN\"\n  llRunBatch = .F.\nENDIF\n";
  rt::scriptState().programPath = {dir.path()};
  set("pg_config", Value::text("SITECFG"));
  panel("BATCH", {1, 2, 3});
  clickRun();
  // The refusal comes before the hand-over: no run table exists, and the three steps are still in
  // the working batch.
  EXPECT_EQ(rt::session().find("VXBatchRun"), nullptr);
  EXPECT_EQ(rt::session().byAlias("TMP_BATCH").table().recordCount(), 3u);
  EXPECT_FALSE(released());
  EXPECT_FALSE(w->actionTree()->isHidden());
}

TEST_F(RunButtonTest, ADashboardIsSavedInItsOwnFolderAndLoadsAgainAsADashboard) {
  ASSERT_NE(w, nullptr);
  w->command("viewlists", "DASHBOARD");
  ASSERT_TRUE(isDashboard());
  ASSERT_EQ(listTexts(), (std::vector<std::string>{"SALES", "CARS", "MAKES"}));
  // The answer must wait in the queue before the click, because the save asks for its path while
  // the click is being handled. The plain name SALESDASH becomes DASHBOARDS/SALESDASH.DBF.
  host->queue(rt::Answer::path("SALESDASH"));
  w->findChild<QPushButton*>("cmdSaveBatch")->click();
  EXPECT_TRUE(fs::exists(dir.file("DASHBOARDS/SALESDASH.DBF")));
  EXPECT_FALSE(fs::exists(dir.file("Batches/SALESDASH.DBF")));

  // Listed under "Existing Dashboards" when the panel is built again, and loaded from there.
  w->command("viewlists", "BATCH");
  EXPECT_EQ(w->actionNode("_bSALESDASH.DBF"), nullptr) << "not a batch of the batch folder";
  w->command("viewlists", "DASHBOARD");
  QTreeWidgetItem* node = w->actionNode("_bSALESDASH.DBF");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->parent()->text(0).toStdString(), "Existing Dashboards");
  // Starting a new batch empties the list first, so the three steps checked below must have been
  // read from the file.
  w->actionNodeClick(w->actionNode("_NewBatch"));
  w->actionNodeClick(node);
  EXPECT_TRUE(isDashboard());
  EXPECT_EQ(w->logic().props().text("BatchName"), "SALESDASH.DBF");
  EXPECT_EQ(listTexts(), (std::vector<std::string>{"SALES", "CARS", "MAKES"}));
}

TEST_F(RunButtonTest, ABatchFileWithADashboardStepRunsAsADashboard) {
  ASSERT_NE(w, nullptr);
  rt::WorkArea& steps = rt::session().byAlias("TMP_BATCH");
  steps.goTo(2);
  // Only record 2, CARS, is turned into a dashboard step; SALES and MAKES keep PDF. One such step
  // is enough to make the loaded batch a dashboard, and the run then sends all three to it.
  steps.replace("sendto", Value::text("Dashboard"));
  fs::create_directories(dir.file("Batches"));
  writebatch(dir.file("Batches/CHARTS.DBF"));
  // The working steps are cleared after they were written, so whatever is run later came from
  // CHARTS.DBF.
  steps.zap();
  w->command("viewlists", "BATCH");
  EXPECT_FALSE(isDashboard());
  w->actionNodeClick(w->actionNode("_bCHARTS.DBF"));
  EXPECT_TRUE(isDashboard());
  clickRun();
  EXPECT_EQ(dialogs, (std::vector<std::string>{"dash"}));
  EXPECT_EQ(handed("sendto"), (std::vector<std::string>{"Dashboard", "Dashboard", "Dashboard"}));
  EXPECT_NE(form, nullptr);
}

TEST_F(RunButtonTest, AFileOfTheOtherModeIsNotListedAsItsContents) {
  ASSERT_NE(w, nullptr);
  w->resize(900, 700);
  fs::create_directories(dir.file("Batches"));
  writebatch(dir.file("Batches/NIGHTLY.DBF"));
  rt::session().byAlias("TMP_BATCH").zap();
  w->command("viewlists", "BATCH");
  w->actionNodeClick(w->actionNode("_bNIGHTLY.DBF"));
  ASSERT_EQ(listTexts(), (std::vector<std::string>{"SALES", "CARS", "MAKES"}));

  // The dashboards open on a new, empty dashboard, and their save does not take the batch's name.
  w->command("viewlists", "DASHBOARD");
  EXPECT_TRUE(listTexts().empty());
  EXPECT_EQ(w->logic().props().text("BatchName"), "Untitled");
  EXPECT_EQ(w->findChild<QPushButton*>("cmdSaveBatch")->text().toStdString(), "&Save...");
  EXPECT_TRUE(isDashboard());
  // The step panel stands between the list and the dashboard area, covering neither.
  const QRect list = w->actionList()->geometry(), step = w->findChild<QWidget*>("cntBatch")->geometry(),
              dash = w->findChild<QWidget*>("cntDash")->geometry();
  EXPECT_FALSE(step.intersects(dash));
  EXPECT_FALSE(step.intersects(list));
  // QRect::right() is left + width - 1, so panels that stand directly side by side still pass this
  // strict comparison.
  EXPECT_LT(list.right(), step.left());
  EXPECT_LT(step.right(), dash.left());
  ui::testing::shoot(*w, "action-dashboard-step-panel");

  // Back in the batches the file loads again; steps added to a new batch stay across the modes.
  w->command("viewlists", "BATCH");
  w->actionNodeClick(w->actionNode("_bNIGHTLY.DBF"));
  EXPECT_EQ(listTexts(), (std::vector<std::string>{"SALES", "CARS", "MAKES"}));
  w->actionNodeClick(w->actionNode("_NewBatch"));
  // This step belongs to no saved file, unlike those of NIGHTLY.DBF above, and so it is carried
  // over when the mode changes.
  addStep(rt::session().byAlias("TMP_BATCH"), "RUN", "CARS", "PDF");
  w->command("viewlists", "DASHBOARD");
  EXPECT_EQ(listTexts(), (std::vector<std::string>{"CARS"}));
}

TEST_F(RunButtonTest, ADoubleClickOpensTheStepDialogOfTheKindOfBatch) {
  ASSERT_NE(w, nullptr);
  for (auto [mode, expected] : {std::pair{"DASHBOARD", "chart SALES"}, std::pair{"BATCH", "step SALES"}}) {
    SCOPED_TRACE(mode);
    dialogs.clear();
    w->showactiontree(mode);
    QTreeWidget* list = w->actionList();
    ASSERT_GT(list->topLevelItemCount(), 0);
    // The double-click handler takes no item, so the row has to be made current first. The same
    // SALES step opens the chart dialog in one mode and the step dialog in the other.
    list->setCurrentItem(list->topLevelItem(0));
    w->actionListDoubleClick();
    EXPECT_EQ(dialogs, std::vector<std::string>{expected});
  }
}

}  // namespace
}  // namespace reqmgr::testing
