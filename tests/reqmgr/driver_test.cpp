// The request manager driver: the window rows and the unattended rows of the command table, the batch a
// window hands over, the repair offer, the restart for another preference set and the dashboard.

#include "reqmgr/driver.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "fakeexchange.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/exchangeservices.h"
#include "reqmgr/oldmanagerwindow.h"
#include "reqmgr/reqmgrwindow.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/runbatch.h"
#include "reqmgr/state.h"
#include "runtime/index/indexes.h"
#include "shell/newobj.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vxbatch.h"
#include "systables/tabledef.h"
#include "ui/showmodal.h"
#include "workingbatch.h"

namespace reqmgr::testing {
namespace {

using model::testing::Row;
using rt::Answer;
using rt::Value;

Value text(const std::string& s) { return Value::text(s); }

// What the fakes saw, in order.
std::vector<std::string> trail;
// What the fake window does when it is shown (the default: the user leaves it).
std::function<void()> onShow;

// Takes the place of the manager's window. Show returns at once after recording the constructor
// arguments, and the end flag it leaves decides what the driver does next: unless onShow is set,
// the flag becomes true and the loop ends.
class FakeWindow : public rt::Object {
 public:
  explicit FakeWindow(std::string args) : args_(std::move(args)) {}
  std::string className() const override { return "rmxreqmgr"; }
  bool getProperty(std::string_view, Value&) const override { return false; }
  bool setProperty(std::string_view, const Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<Value>&, Value& result) override {
    // Other methods answer true without a trace, so the trail holds just the showings of the
    // window.
    if (name == "Show") {
      trail.push_back("window " + args_);
      if (onShow)
        onShow();
      else
        ManagerState::setDone(true);
    }
    result = Value::logical(true);
    return true;
  }

 private:
  std::string args_;
};

// Records each method called on it by name, but of the properties just WindowState. The order of
// the trail thus shows that the state is set before the form is arranged and shown.
class FakeDashboard : public rt::Object {
 public:
  std::string className() const override { return "dashboard"; }
  bool getProperty(std::string_view, Value&) const override { return false; }
  bool setProperty(std::string_view name, const Value& v) override {
    if (name == "WindowState") trail.push_back("dashboard state " + std::to_string(static_cast<int>(v.asNumber())));
    return true;
  }
  bool callMethod(std::string_view name, const std::vector<Value>&, Value& result) override {
    trail.push_back("dashboard " + std::string(name));
    result = Value::logical(true);
    return true;
  }
};

// The fake window stands in for the program's window class while a test runs.
class FakeWindowClass {
 public:
  // Remembers the factory registered for the window class, if there is one, and registers one that
  // makes a FakeWindow under the same name and library, which is where the driver looks for its
  // window.
  FakeWindowClass() {
    if (const shell::ClassRegistry::Entry* e = shell::classes().findIn("rmxreqmgr", "RMXLIB")) saved_ = e->factory;
    shell::classes().add("rmxreqmgr", "RMXLIB", [](shell::ObjectArgs& args) {
      std::string seen;
      // Each argument is trimmed and put in brackets: "[CARS][K0001]" is a window opened on the
      // request CARS in the folder K0001.
      for (const Value& v : args) seen += "[" + std::string(shell::text::trimAll(v.asString())) + "]";
      return std::make_shared<FakeWindow>(seen);
    });
  }
  ~FakeWindowClass() { useReal(); }
  // The program's own window again.
  void useReal() {
    if (saved_) shell::classes().add("rmxreqmgr", "RMXLIB", saved_);
  }

 private:
  shell::ClassFactory saved_;
};

// One row of the command table. In these tests the system "TEMP" marks a step of a batch and an
// empty one a regular row; prefset names the preference set the row wants to run under.
struct BatchRow {
  std::string action, request, system = "", prefset = "";
};

class DriverTest : public shell::testing::ShellFixture {
 protected:
  // trail and onShow are globals, so they are reset first. The tables below are small, but the
  // tests depend on what is in them, as noted at each.
  DriverTest() {
    trail.clear();
    onShow = nullptr;
    set("vx_seclvl", text("*"));
    set("pf_user", text("ANN"));
    set("pf_name", text("MAIN"));
    set("lb_request", text("Request"));
    set("vx_wait", Value::number(1));
    set("pg_config", text("NoConfig"));
    set("vx_done", Value::logical(false));
    set("vx_errlog", text(dir.file("VXERROR.LOG")));
    t->sets().deleted = true;
    // CARS is the one table alias among the data items, so it is the one name a FILTER STRING row
    // can give and be accepted.
    table("ITEMS.DBF", "pf_ditemfl", systables::dataItemTable(), {{{"rdi_name", text("Make")}, {"rdi_alias1", text("CARS")}}});
    table("JOINS.DBF", "pf_joinfl", systables::relationshipTable(), {});
    // Written out of name order on purpose for the tests: by name the first request is CARS, and
    // that is where the manager's window opens.
    table("REQS.DBF", "pf_rqstfl", systables::requestTable(),
          {{{"rq_name", text("SALES")}}, {{"rq_name", text("CARS")}}, {{"rq_name", text("MAKES")}}});
    table("LABELS.DBF", "pg_labelfl", systables::labelTable(), {});
    table("FOLDERS.DBF", "pf_groupfl", systables::folderTable(), {});
    table("STYLES.DBF", "pf_stylfl", systables::styleTable(), {});
    table("PRINTERS.DBF", "pg_prntfl", systables::printerTable(), {});
    table("PREFS.DBF", "vx_preffl", systables::preferenceTable(),
          {{{"pf_name", text("MAIN")}}, {{"pf_name", text("OTHER")}}});
    rt::UseOptions o;
    o.alias = "VXPREFER";
    o.area = 0;
    rt::session().use(dir.file("PREFS.DBF"), o).goTop();
    // Records the request name from the row the current work area stands on, not from the command
    // row. The trail therefore proves that the driver found the request and moved to it before the
    // step.
    runVerbStep() = [](std::string_view verb) {
      rt::WorkArea& r = rt::session().current();
      trail.push_back("run " + std::string(verb) + " " + std::string(shell::text::trimAll(r.get("rq_name").asString())));
      return std::string(kDone);
    };
  }
  ~DriverTest() override {
    runVerbStep() = nullptr;
    onShow = nullptr;
    // The resume record outlives a call of the driver, since it carries a row over to the next
    // call. Emptying it keeps one test from resuming where another stopped.
    t->get<DriverResume>() = {};
  }

  // Makes the file and stores its path in the setting through which the driver finds that table. A
  // test can point the setting elsewhere to make a table fail to open.
  void table(const std::string& file, const char* setting, const systables::TableDef& def, const std::vector<Row>& rows) {
    model::testing::makeSystemTable(dir.file(file), def, rows, true);
    set(setting, text(dir.file(file)));
  }
  // Replaces the command table. A former VX_Batch is closed first, because the same alias is used
  // again.
  void batch(const std::vector<BatchRow>& rows) {
    rt::Session& s = rt::session();
    if (rt::WorkArea* b = s.find("VX_Batch")) s.close(b->number());
    s.select(0);
    shell::CreateBatch("VX_Batch");
    rt::WorkArea& b = s.byAlias("VX_Batch");
    for (const BatchRow& r : rows) {
      b.appendBlank();
      b.replace("action", text(r.action));
      b.replace("request", text(r.request));
      b.replace("system", text(r.system));
      b.replace("prefset", text(r.prefset));
    }
    // Appending leaves the table on its last row, so it is moved back to the row the driver is to
    // start with.
    b.goTop();
  }
  // The run records each step's request and the send-to of its command row.
  static void recordStepsAndTheirSendTo() {
    runVerbStep() = [](std::string_view verb) {
      rt::WorkArea& b = rt::session().byAlias("VX_Batch");
      trail.push_back("run " + std::string(verb) + " " + std::string(shell::text::trimAll(b.get("request").asString())) +
                      " to " + std::string(shell::text::trimAll(b.get("sendto").asString())));
      return std::string(kDone);
    };
  }
  // As a member it is made before the constructor's body runs and goes after the destructor's
  // body, so the fake class is registered for the whole of a test unless the test changes it.
  FakeWindowClass windowClass;

  // Moves VX_Batch to the given row, counted from 1, and leaves it there. A caller that reads
  // another row afterwards has to go to it again.
  std::string error(uint32_t row) {
    rt::WorkArea& b = rt::session().byAlias("VX_Batch");
    b.goTo(row);
    return std::string(shell::text::trimAll(b.get("error").asString()));
  }
  // Reads the program's own flag, which can still be asked after the driver has returned and the
  // manager's state has ended.
  bool done() { return t->names().value("vx_done").asLogical(); }
  bool shown(const std::string& part) {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  // The main loop: the driver again while it asks for a restart, with the set of the current row loaded.
  void mainLoop(int passes = 5) {
    set("vx_done", Value::logical(false));
    // The limit on passes turns a driver that asks for a restart again and again into a failed
    // test instead of one that hangs.
    while (passes-- > 0 && !done()) {
      vxreqmgr();
      if (done()) break;
      rt::WorkArea& b = rt::session().byAlias("VX_Batch");
      const std::string set = std::string(shell::text::trimAll(b.get("prefset").asString()));
      // NOWHERE is deliberately not loaded: pf_name stays as it was, which is how a set that fails
      // to load looks to the driver on its next call.
      if (!set.empty() && set != "NOWHERE") this->set("pf_name", text(set));
    }
  }
};

TEST_F(DriverTest, AManagerRowShowsTheWindowOnTheFirstRequestAndItsExitEndsTheProgram) {
  batch({{"REQUEST MANAGER", ""}});
  vxreqmgr();
  EXPECT_EQ(trail, (std::vector<std::string>{"window [CARS][]"}));
  EXPECT_TRUE(done());
  EXPECT_FALSE(ManagerState::isPrivateName("x") && t->names().exists("rq_done"));  // the state ended
}

TEST_F(DriverTest, TheOlderWindowRunsUnderTheDriverByTheWindowsClassName) {
  ui::testing::offscreenApp();
  // Registers the older window under the name the driver asks for, in place of the fake, and
  // ignores the arguments the driver passes.
  shell::classes().add("rmxreqmgr", "RMXLIB", [](shell::ObjectArgs&) -> rt::ObjectRef {
    return shell::vxnewobj("vxreqmgr_rdf", text("vxformsrdf")).asObject();
  });
  batch({{"REQUEST MANAGER", ""}});
  std::vector<std::string> shown;
  // Starts as true so that the check below also fails if the first form step does not run.
  bool doneWhenLeft = true;
  // The queued steps act as the user on each form in turn. This one leaves with the verb SAVEAS,
  // so the driver has something to do and then shows the window again; the next one leaves without
  // a verb, which ends the loop.
  ui::queueFormStep([&](QDialog& d) {
    shown.push_back(d.objectName().toStdString());
    ManagerState::setOptbtn("SAVEAS");
    d.reject();
    doneWhenLeft = ManagerState::done();
  });
  ui::queueFormStep([&](QDialog& d) {
    shown.push_back(d.objectName().toStdString());
    ManagerState::setOptbtn("");
    d.reject();
  });
  vxreqmgr();
  EXPECT_FALSE(doneWhenLeft) << "a verb for the driver leaves rq_done as it was";
  EXPECT_EQ(shown, (std::vector<std::string>{"vxreqmgr", "vxreqmgr"})) << "shown again after the verb";
  EXPECT_TRUE(done()) << "closed with no verb: the loop ends";
}

TEST_F(DriverTest, TheServiceForOtherProgramsAnswersOnlyWhileTheManagerRuns) {
  set("vx_ddedisable", Value::logical(true));
  batch({{"REQUEST MANAGER", ""}});
  // Starts as true, the value expected to be wrong, so a window that is not shown at all fails the
  // test too.
  bool disabledWhileShown = true;
  onShow = [&] {
    disabledWhileShown = t->names().value("vx_ddedisable").asLogical();
    // Setting onShow takes away the default that ends the loop, so the function has to set the
    // flag itself.
    ManagerState::setDone(true);
  };
  vxreqmgr();
  EXPECT_FALSE(disabledWhileShown);
  EXPECT_TRUE(t->names().value("vx_ddedisable").asLogical());
}

TEST_F(DriverTest, UnattendedRowsRunInOrderWithoutAWindow) {
  batch({{"RUN", "sales"}, {"RUN", "MAKES"}});
  vxreqmgr();
  // The row says "sales" and the trail says SALES: the request is found whatever the case of its
  // letters.
  EXPECT_EQ(trail, (std::vector<std::string>{"run RUN SALES", "run RUN MAKES"}));
  EXPECT_TRUE(done());
  EXPECT_EQ(error(1), "");
}

TEST_F(DriverTest, RowsThatCannotRun) {
  // After a missing request the answer decides. No writes the error and ends the walk, Yes leaves
  // the row without an error and goes on. For a step of a batch, No skips the remaining steps of
  // that batch but still runs the regular row after it. Where no regular row follows, there is no
  // question: the error is written and the next step runs.
  struct Case {
    const char* name;
    std::vector<BatchRow> rows;
    std::vector<Answer> answers;
    std::vector<std::string> trail;
    std::vector<std::string> errors;  // per row
    const char* message;
  } cases[] = {
      {"missing, No ends the walk", {{"RUN", "NOSUCH"}, {"RUN", "SALES"}}, {Answer::caption("No")}, {},
       {"Could not find request", ""}, "Could not find Request NOSUCH."},
      {"missing, Yes goes on", {{"RUN", "NOSUCH"}, {"RUN", "SALES"}}, {Answer::caption("Yes")}, {"run RUN SALES"},
       {"", ""}, "Could not find Request NOSUCH."},
      {"missing step before a regular row, No skips the batch",
       {{"RUN", "NOSUCH", "TEMP"}, {"RUN", "CARS", "TEMP"}, {"RUN", "SALES"}}, {Answer::caption("No")},
       {"run RUN SALES"}, {"Could not find request", "", ""}, "Could not find Request NOSUCH."},
      {"missing step with nothing after it", {{"RUN", "NOSUCH", "TEMP"}, {"RUN", "CARS", "TEMP"}}, {},
       {"run RUN CARS"}, {"Could not find request", ""}, "Could not find Request NOSUCH."},
      {"no request named", {{"PREVIEW", ""}, {"RUN", "SALES"}}, {}, {}, {"", ""}, "PREVIEW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trail.clear();
    batch(c.rows);
    host->clearShown();
    for (const Answer& a : c.answers) host->queue(a);
    set("vx_done", Value::logical(false));
    vxreqmgr();
    EXPECT_EQ(trail, c.trail);
    // The table counts its rows from 1, the list of errors from 0.
    for (size_t i = 0; i < c.errors.size(); ++i) EXPECT_EQ(error(static_cast<uint32_t>(i + 1)), c.errors[i]) << i;
    EXPECT_TRUE(shown(c.message)) << lastMessage();
    EXPECT_TRUE(done());
    // An answer left in the queue would mean that a question the case expects was not asked.
    EXPECT_EQ(host->pendingAnswers(), 0u);
  }
}

TEST_F(DriverTest, AFilterStringRowNamesATableOfTheDataItems) {
  batch({{"FILTER STRING", "SALES"}, {"FILTER STRING", "CARS"}});
  rt::WorkArea& b = rt::session().byAlias("VX_Batch");
  b.goTo(1);
  // No data item has this alias, so the row gets an error that names it in capitals and is not
  // run. The second row's "cars" matches the alias CARS and is written back to the row in
  // capitals.
  b.replace("fltstrals", Value::memo("evil"));
  b.goTo(2);
  b.replace("fltstrals", Value::memo("cars"));
  vxreqmgr();
  EXPECT_EQ(trail, (std::vector<std::string>{"run FILTER STRING CARS"}));
  EXPECT_NE(error(1).find("EVIL"), std::string::npos) << error(1);
  // error(1) has moved the table to the first row.
  b.goTo(2);
  EXPECT_EQ(std::string(shell::text::trimAll(b.get("fltstrals").asString())), "CARS");
  EXPECT_EQ(shell::textSetting("fltstrals"), "");  // the manager's value ended with it
}

TEST_F(DriverTest, AFailedRowSaysItDidNotRun) {
  batch({{"RUN", "SALES"}, {"RUN", "CARS"}});
  // Each step fails. Both rows still get their error, so a failed row does not stop the walk, and
  // rowFailed can be read after the driver has returned.
  runVerbStep() = [](std::string_view) { return std::string(kUnsuccessful); };
  vxreqmgr();
  EXPECT_EQ(error(1), "Did not run");
  EXPECT_EQ(error(2), "Did not run");
  EXPECT_TRUE(t->get<DriverResume>().rowFailed);
}

TEST_F(DriverTest, ABatchFromTheWindowRunsRightAfterItsRowAndLeavesNoStep) {
  batch({{"REQUEST MANAGER", ""}, {"RUN", "MAKES"}});
  int shows = 0;
  onShow = [&] {
    if (++shows == 1) {
      // The window hands three steps over, on the request and folder the user is at.
      ManagerState::setFolder("K0001");
      rt::Session& s = rt::session();
      // Creating the batch changes the selected work area. The former one is selected again below,
      // so the driver goes on where the window was.
      const int former = s.selected();
      s.select(0);
      shell::CreateBatch("VXBatchRun");
      rt::WorkArea& run = s.byAlias("VXBatchRun");
      for (const char* name : {"SALES", "CARS", "MAKES"}) {
        run.appendBlank();
        run.replace("action", text("RUN"));
        run.replace("request", text(name));
      }
      s.select(former);
      // This verb tells the driver that VXBatchRun holds steps to take over. The end flag stays
      // false, so the window comes back once they have run.
      ManagerState::setOptbtn("BATCHRUN");
    } else {
      ManagerState::setDone(true);
    }
  };
  vxreqmgr();
  // The three steps run before the regular row that already stood below the window's row. In
  // between the window returns on CARS, where the user was, although the last step ran MAKES, and
  // in the folder set during the first showing.
  EXPECT_EQ(trail, (std::vector<std::string>{"window [CARS][]", "run RUN SALES", "run RUN CARS", "run RUN MAKES",
                                             "window [CARS][K0001]", "run RUN MAKES"}));
  rt::WorkArea& b = rt::session().byAlias("VX_Batch");
  std::vector<std::string> left;
  for (b.goTop(); !b.eof(); b.skip())
    left.push_back(std::string(shell::text::trimAll(b.get("action").asString())) + " " +
                   std::string(shell::text::trimAll(b.get("request").asString())) + " " +
                   std::string(shell::text::trimAll(b.get("system").asString())));
  // The steps taken over are gone and the two rows from the start remain. The first text ends in
  // two spaces because the request and the system are empty and each is joined with one.
  EXPECT_EQ(left, (std::vector<std::string>{"REQUEST MANAGER  ", "RUN MAKES "}));
  EXPECT_EQ(rt::session().find("VXBatchRun"), nullptr);
  EXPECT_TRUE(done());
}

// The same broken setting is tried with two levels of access. With full access the driver offers a
// repair, which is declined here; without it the user is just told that an administrator is
// needed. The window is shown in neither case.
TEST_F(DriverTest, ATableThatDoesNotOpenOffersTheRepairOnlyWithFullAccess) {
  set("pf_joinfl", text(dir.file("NOJOINS.DBF")));
  batch({{"REQUEST MANAGER", ""}});
  host->queue(Answer::cancel());     // where is the relationship table: not found
  host->queue(Answer::button(1));    // and it says so
  host->queue(Answer::caption("No"));
  vxreqmgr();
  EXPECT_TRUE(done());
  EXPECT_TRUE(trail.empty());
  bool asked = false;
  for (const auto& s : host->shown()) asked = asked || s.title == "Kelvane! Setup Recovery";
  EXPECT_TRUE(asked);

  // Forgets the dialogs of the first half, or the search for the recovery title would find the old
  // one. No third answer is queued this time, since no repair may be offered.
  host->clearShown();
  set("vx_seclvl", text(""));
  host->queue(Answer::cancel());
  host->queue(Answer::button(1));
  vxreqmgr();
  asked = false;
  for (const auto& s : host->shown()) asked = asked || s.title == "Kelvane! Setup Recovery";
  EXPECT_FALSE(asked);
  EXPECT_TRUE(shown("An administrator must repair them")) << lastMessage();
  EXPECT_TRUE(trail.empty());
}

TEST_F(DriverTest, ARowForAnotherPreferenceSetResumesThereAndRunsEachRowOnce) {
  batch({{"RUN", "SALES"}, {"RUN", "CARS", "", "OTHER"}, {"RUN", "MAKES", "", "OTHER"}});
  mainLoop();
  // SALES runs under MAIN. At CARS the driver returns without ending, the loop loads OTHER, and
  // the next call resumes at CARS without running SALES again. MAKES wants the set already loaded
  // and needs no further restart.
  EXPECT_EQ(trail, (std::vector<std::string>{"run RUN SALES", "run RUN CARS", "run RUN MAKES"}));
  EXPECT_TRUE(done());

  // A set that is there but does not load ends the row instead of reloading without end.
  trail.clear();
  set("pf_name", text("MAIN"));
  batch({{"RUN", "SALES", "", "NOWHERE"}, {"RUN", "CARS"}});
  mainLoop();
  // After the restart pf_name is still MAIN, so the row gets an error in place of a second
  // restart, and the walk goes on to CARS.
  EXPECT_EQ(trail, (std::vector<std::string>{"run RUN CARS"}));
  EXPECT_NE(error(1), "");

  // Without full access or the picker right the row may not switch.
  trail.clear();
  set("vx_seclvl", text(""));
  set("pf_pkpref", Value::logical(false));
  batch({{"RUN", "SALES", "", "OTHER"}, {"RUN", "CARS"}});
  mainLoop();
  EXPECT_EQ(trail, (std::vector<std::string>{"run RUN CARS"}));
  EXPECT_NE(error(1).find("may not switch"), std::string::npos) << error(1);
}

TEST_F(DriverTest, TheDashboardShowsOnceAfterTheLastRunOfItsBatch) {
  set("frmdash", Value::object(std::make_shared<FakeDashboard>()));
  // The INFO row belongs to the same batch but is not a run. The dashboard must therefore come
  // after CARS, the last RUN, and not be shown a second time when the batch ends.
  batch({{"RUN", "SALES", "TEMP"}, {"RUN", "CARS", "TEMP"}, {"INFO", "", "TEMP"}});
  runVerbStep() = [](std::string_view verb) {
    trail.push_back("run " + std::string(verb));
    return std::string(kDone);
  };
  vxreqmgr();
  EXPECT_EQ(trail, (std::vector<std::string>{"run RUN", "run RUN", "dashboard state 2", "dashboard arrange",
                                             "dashboard Show"}));
}

TEST_F(DriverTest, ADashboardBuiltInTheWindowRunsItsStepsAndShowsItsFormOnceAfterTheLast) {
  // The services are shared by the whole program, so a copy is kept and put back after the driver
  // has returned. The replaced one answers "Now" at once, where a dialog would wait for the user.
  const ExchangeServices savedServices = exchangeServices();
  exchangeServices().vxrundash = [](const std::string&) { return std::optional<std::string>("Now"); };
  shell::classes().add("dashboard", "", [](shell::ObjectArgs&) { return std::make_shared<FakeDashboard>(); });
  batch({{"REQUEST MANAGER", ""}});
  recordStepsAndTheirSendTo();
  int shows = 0;
  bool inBatchAgain = false;
  onShow = [&] {
    // The second showing comes after the steps have run. It notes whether the manager still counts
    // as being in a batch, and then ends the loop.
    if (++shows > 1) {
      inBatchAgain = ManagerState::inBatch();
      ManagerState::setDone(true);
      return;
    }
    // The user builds a dashboard of three steps in folder K0001 and runs it.
    ManagerState::setFolder("K0001");
    rt::WorkArea& steps = makeWorkingBatch();
    // SALES is given a send-to of its own, PDF. The trail shows "to Dashboard" for it as well, so
    // running as a dashboard takes precedence over the step's choice.
    addStep(steps, "RUN", "SALES", "PDF", 1);
    addStep(steps, "RUN", "CARS", "", 2);
    addStep(steps, "RUN", "MAKES", "", 3);
    ReqMgrWindow window;
    window.props().set("lIsDashboard", Value::logical(true));
    BatchRunSteps none;
    // HandedOver means that nothing has run yet: the steps wait until this function returns, and
    // then the driver takes them.
    EXPECT_EQ(runbatch(window, none, true), BatchRunResult::HandedOver);
  };
  vxreqmgr();
  exchangeServices() = savedServices;
  shell::classes().remove("dashboard");

  EXPECT_EQ(trail, (std::vector<std::string>{"window [CARS][]", "run RUN SALES to Dashboard", "run RUN CARS to Dashboard",
                                             "run RUN MAKES to Dashboard", "dashboard state 2", "dashboard arrange",
                                             "dashboard Show", "window [CARS][K0001]"}));
  EXPECT_TRUE(inBatchAgain);
  rt::WorkArea& b = rt::session().byAlias("VX_Batch");
  // No row carries a system any more, so the steps were removed from the command table after the
  // run.
  for (b.goTop(); !b.eof(); b.skip()) EXPECT_EQ(shell::text::trimAll(b.get("system").asString()), "");
  EXPECT_EQ(rt::session().find("VXBatchRun"), nullptr);
}

TEST_F(DriverTest, ADashboardBuiltInTheProgramsWindowRunsAndTheWindowComesBackOnTheBatchPanel) {
  ui::testing::offscreenApp();
  // Brings back the window class registered before the fixture's fake. This has to come before the
  // driver is called, as that is when the window is made.
  windowClass.useReal();
  const ExchangeServices savedServices = exchangeServices();
  exchangeServices().vxrundash = [](const std::string&) { return std::optional<std::string>("Now"); };
  shell::classes().add("dashboard", "", [](shell::ObjectArgs&) { return std::make_shared<FakeDashboard>(); });
  auto builder = std::make_shared<FakeBuilder>();
  // The batch builder is reached through this property of the screen. It is set to null again at
  // the end, so the fake does not stay behind there.
  host->screen().setProperty("_vxBatch", Value::object(builder));
  makeWorkingBatch();
  batch({{"REQUEST MANAGER", ""}});
  recordStepsAndTheirSendTo();
  // The user builds a dashboard of three requests and runs it; the window that comes back is looked at.
  std::string secondMode, secondRequest;
  ui::queueFormStep([&](QDialog& form) {
    auto* w = qobject_cast<rmxreqmgr*>(&form);
    // An ASSERT in a lambda leaves just the lambda, not the test, so the checks after the driver's
    // call still run.
    ASSERT_NE(w, nullptr);
    w->command("viewlists", "DASHBOARD");
    for (const char* name : {"SALES", "CARS", "MAKES"}) {
      Value added;
      builder->callMethod("AddRequest", {text(name)}, added);
    }
    // The requests were added through the builder and not through the window, so its list has to
    // be filled again before the button is clicked.
    w->populatelist();
    w->findChild<QPushButton*>("cmdRunBatch")->click();
  });
  ui::queueFormStep([&](QDialog& form) {
    auto* w = qobject_cast<rmxreqmgr*>(&form);
    ASSERT_NE(w, nullptr);
    // The mode is read just when the batch button is visible; otherwise the text says so, and the
    // comparison below fails with a readable reason.
    secondMode = w->buttonVisible("cmdRunBatch") ? w->logic().props().text("cMode") : "no batch panel";
    secondRequest = std::string(shell::text::trimAll(ManagerState::currentRequest()));
  });
  vxreqmgr();
  exchangeServices() = savedServices;
  shell::classes().remove("dashboard");
  host->screen().setProperty("_vxBatch", Value::null(rt::Type::Object));

  EXPECT_EQ(trail, (std::vector<std::string>{"run RUN SALES to Dashboard", "run RUN CARS to Dashboard",
                                             "run RUN MAKES to Dashboard", "dashboard state 2", "dashboard arrange",
                                             "dashboard Show"}));
  // The window was left in its DASHBOARD list and comes back in BATCH mode, on the request CARS
  // and not on MAKES, the last one run.
  EXPECT_EQ(secondMode, "BATCH");
  EXPECT_EQ(secondRequest, "CARS");
  rt::WorkArea& b = rt::session().byAlias("VX_Batch");
  for (b.goTop(); !b.eof(); b.skip()) EXPECT_EQ(shell::text::trimAll(b.get("system").asString()), "");
  EXPECT_EQ(rt::session().find("VXBatchRun"), nullptr);
  EXPECT_EQ(ui::pendingFormSteps(), 0u);
}

TEST_F(DriverTest, ABatchBuiltInTheOlderWindowRunsItsStepsInTheOrderTheListShows) {
  ui::testing::offscreenApp();
  shell::classes().add("rmxreqmgr", "RMXLIB", [](shell::ObjectArgs&) -> rt::ObjectRef {
    return shell::vxnewobj("vxreqmgr_rdf", text("vxformsrdf")).asObject();
  });
  const ExchangeServices savedServices = exchangeServices();
  // For a plain batch a different service is asked than for a dashboard; it too answers "Now" at
  // once.
  exchangeServices().vxrunbatch = [](const std::string&) { return std::optional<std::string>("Now"); };
  auto builder = std::make_shared<FakeBuilder>();
  host->screen().setProperty("_vxBatch", Value::object(builder));
  makeWorkingBatch();
  batch({{"REQUEST MANAGER", ""}});
  recordStepsAndTheirSendTo();
  bool batchPaneAgain = false;
  ui::queueFormStep([&](QDialog& form) {
    auto* w = qobject_cast<windows::vxreqmgr*>(&form);
    ASSERT_NE(w, nullptr);
    w->showactiontree("BATCH");
    for (const char* name : {"SALES", "CARS", "MAKES"}) {
      Value added;
      builder->callMethod("AddRequest", {text(name)}, added);
    }
    w->populatelist();
    // The user drags the last step to the top.
    QTreeWidgetItem* last = w->actionList()->takeTopLevelItem(2);
    w->actionList()->insertTopLevelItem(0, last);
    w->paneButton("cmdRunBatch")->click();
  });
  ui::queueFormStep([&](QDialog& form) {
    auto* w = qobject_cast<windows::vxreqmgr*>(&form);
    batchPaneAgain = w && w->paneShown() == windows::Pane::Batch;
    // Leaving with an empty verb ends the driver's loop.
    ManagerState::setOptbtn("");
    form.reject();
  });
  vxreqmgr();
  exchangeServices() = savedServices;
  host->screen().setProperty("_vxBatch", Value::null(rt::Type::Object));

  // The send-to is empty in each line, since a plain batch does not set one as a dashboard does.
  EXPECT_EQ(trail, (std::vector<std::string>{"run RUN MAKES to ", "run RUN SALES to ", "run RUN CARS to "}));
  EXPECT_TRUE(batchPaneAgain) << "the window comes back on its batch pane";
  EXPECT_EQ(ui::pendingFormSteps(), 0u);
}

}  // namespace
}  // namespace reqmgr::testing
