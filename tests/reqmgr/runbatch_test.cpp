// Running the working batch from the window: the row count, the run dialog and the name it hands back,
// the save of a named batch, the output check, the configuration program's veto, and the hand-over in
// VXBatchRun (for a dashboard with the hidden dashboard form).

#include "reqmgr/runbatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "../shell/shellfixture.h"
#include "workingbatch.h"
#include "reqmgr/batchlist.h"
#include "reqmgr/exchangeservices.h"
#include "reqmgr/reqmgrwindow.h"
#include "reqmgr/state.h"
#include "runtime/script/scriptstate.h"
#include "shell/newobj.h"
#include "shell/text.h"
#include "shell/vxbatch.h"

namespace reqmgr::testing {
namespace {

using rt::Value;
using shell::text::trimAll;

Value text(const std::string& s) { return Value::text(s); }
std::string trimmed(const Value& v) { return std::string(trimAll(v.asString())); }

// norder 0 means that the step has not been given a place yet.
struct Step {
  std::string action, request, sendto;
  int norder = 0;
};

// Stands in for the dashboard form and notes the name of each method called on it, so that a test
// can tell whether the form was shown. It accepts any property that is set but knows none when
// asked.
class FakeDashboard : public rt::Object {
 public:
  std::string className() const override { return "dashboard"; }
  bool getProperty(std::string_view, Value&) const override { return false; }
  bool setProperty(std::string_view, const Value&) override { return true; }
  bool callMethod(std::string_view name, const std::vector<Value>&, Value& result) override {
    calls.push_back(std::string(name));
    result = Value::logical(true);
    return true;
  }
  std::vector<std::string> calls;
};

class RunBatchTest : public shell::testing::ShellFixture {
 protected:
  // The window starts with an untitled, empty working batch and no configuration program. The
  // steps and services that would open dialogs or close the window are replaced by lambdas that
  // record the call and give back what the test has set.
  RunBatchTest() {
    set("pg_config", text(""));
    window.props().set("BatchName", text("Untitled"));
    makeWorkingBatch();
    rt::session().select(0);  // the request list's table would be selected
    // The folder is not created here, so its existence after a run tells whether the run saved
    // anything.
    steps.saveFolder = [this] { return dir.file("Batches"); };
    steps.checkbatchoutput = [this](std::string_view alias) {
      checked = std::string(alias);
      return outputsOk;
    };
    steps.close = [this] { ++closed; };
    services.vxrunbatch = [this](const std::string& file) { return dialog("batch", file); };
    services.vxrundash = [this](const std::string& file) { return dialog("dash", file); };
  }
  // The services and the class list outlive the fixture. Without this, the lambdas above would be
  // called with a dead object, and the test that needs the dashboard class to be absent could find
  // it.
  ~RunBatchTest() override {
    exchangeServices() = saved;
    if (fakeDashboard) shell::classes().remove("dashboard");
  }

  // Plays the user: a typed name goes into pcBatch, the variable through which the dialog hands
  // back the batch name, and the return value is the button. An empty typedName leaves pcBatch as
  // the run set it; an answer without a value is a dialog closed without a choice.
  std::optional<std::string> dialog(const std::string& kind, const std::string& file) {
    dialogs.push_back(kind + " " + file);
    if (!typedName.empty()) t->names().assign("pcBatch", text(typedName));
    return answer;
  }
  rt::WorkArea& batch() { return rt::session().byAlias("TMP_BATCH"); }
  void add(const std::vector<Step>& rows) {
    for (const Step& s : rows) addStep(batch(), s.action, s.request, s.sendto, s.norder);
  }
  // An alias that is not open and a table without rows both give an empty list, so tests that need
  // the difference ask find() as well. The pointer is left at the end of the table.
  std::vector<std::string> rows(std::string_view alias, std::string_view field = "request") {
    std::vector<std::string> out;
    rt::WorkArea* a = rt::session().find(alias);
    if (!a) return out;
    for (a->goTop(); !a->eof(); a->skip()) out.push_back(trimmed(a->get(field)));
    return out;
  }
  void registerDashboard() {
    fakeDashboard = true;
    // The factory runs when a form is made, not when the class is added, so made stays null until
    // then and afterwards holds the newest form.
    shell::classes().add("dashboard", "", [this](shell::ObjectArgs&) {
      made = std::make_shared<FakeDashboard>();
      return made;
    });
  }
  BatchRunResult run(bool dashboard = false) { return runbatch(window, steps, dashboard); }

  ManagerState state;
  ReqMgrWindow window;
  BatchRunSteps steps;
  // Members are initialized in the order of declaration, so this copy is taken before the
  // constructor body puts its own functions into the shared services.
  ExchangeServices saved = exchangeServices();
  ExchangeServices& services = exchangeServices();
  std::optional<std::string> answer = std::string("Now");
  std::string typedName;
  std::vector<std::string> dialogs;
  std::string checked;
  bool outputsOk = true;
  int closed = 0;
  bool fakeDashboard = false;
  std::shared_ptr<FakeDashboard> made;
};

TEST_F(RunBatchTest, WithoutAStepThereIsNothingToRun) {
  // An information row does not count as a step: a batch holding just that row is refused like an
  // empty one, before any dialog opens.
  for (bool infoRow : {false, true}) {
    SCOPED_TRACE(infoRow ? "only the information row" : "empty");
    batch().zap();
    if (infoRow) add({{"INFO", "", ""}});
    // Clears the message of the previous pass, which would otherwise satisfy the check below.
    host->clearShown();
    EXPECT_EQ(run(), BatchRunResult::NothingToRun);
    EXPECT_EQ(lastMessage(), "Nothing to run");
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(rt::session().find("VXBatchRun"), nullptr);
    EXPECT_EQ(closed, 0);
  }
}

TEST_F(RunBatchTest, OnlyNowRunsAndAnythingElseLeavesTheWindowAsItWas) {
  add({{"RUN", "SALES", ""}});
  window.props().set("BatchName", text("MYBATCH.DBF"));
  // A name is typed although the run is not confirmed, which shows that the window takes over the
  // name only after Now.
  typedName = "Other";
  for (std::optional<std::string> given : {std::optional<std::string>(), std::optional<std::string>("")}) {
    answer = given;
    EXPECT_EQ(run(), BatchRunResult::NotNow);
  }
  EXPECT_EQ(dialogs, (std::vector<std::string>{"batch MYBATCH.DBF", "batch MYBATCH.DBF"}));
  EXPECT_EQ(window.props().text("BatchName"), "MYBATCH.DBF");
  EXPECT_EQ(rows("TMP_BATCH"), (std::vector<std::string>{"SALES"}));
  EXPECT_FALSE(std::filesystem::exists(dir.file("Batches")));
  EXPECT_EQ(rt::session().find("VXBatchRun"), nullptr);
  EXPECT_EQ(ManagerState::optbtn(), "");
  EXPECT_EQ(closed, 0);
  // pcBatch was the run's own value.
  EXPECT_FALSE(t->names().exists("pcBatch"));
}

TEST_F(RunBatchTest, ANamedBatchWithoutAFileIsSavedFirstUnderTheNameTheDialogGave) {
  // "Untitled" and also "Untitled1" count as unnamed and write no file. "Monthly" gets the
  // extension .DBF, while "WEEKLY.DBF" is used as it is.
  struct Case {
    const char* name;
    const char* typed;
    const char* file;  // expected in the save folder; empty: none written
  } cases[] = {
      {"Untitled", "", ""},
      {"Untitled", "Untitled1", ""},
      {"Untitled", "Monthly", "Monthly.DBF"},
      {"WEEKLY.DBF", "", "WEEKLY.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " typed " + c.typed);
    // A file left from the previous case would count as an existing batch and not be written
    // again.
    std::filesystem::remove_all(dir.file("Batches"));
    batch().zap();
    // The steps are added against their numbers, SALES with 2 and CARS with 1, so the saved file
    // must list CARS first.
    add({{"RUN", "SALES", "", 2}, {"RUN", "CARS", "PDF", 1}});
    window.props().set("BatchName", text(c.name));
    typedName = c.typed;
    ASSERT_EQ(run(), BatchRunResult::HandedOver);
    // The window shows the name as typed, without the extension that the file received.
    EXPECT_EQ(window.props().text("BatchName"), *c.typed ? c.typed : c.name);
    // The handed-over table is closed so that the next case starts without one.
    rt::session().close(rt::session().byAlias("VXBatchRun").number());
    if (!*c.file) {
      EXPECT_FALSE(std::filesystem::exists(dir.file("Batches")));
      continue;
    }
    rt::UseOptions o;
    o.alias = "SAVED";
    o.area = 0;
    rt::session().use(dir.file("Batches/" + std::string(c.file)), o);
    EXPECT_EQ(rows("SAVED"), (std::vector<std::string>{"CARS", "SALES"}));
    EXPECT_EQ(rows("SAVED", "sendto"), (std::vector<std::string>{"PDF", ""}));
    rt::session().close(rt::session().byAlias("SAVED").number());
  }
}

TEST_F(RunBatchTest, ABatchThatCannotBeSavedDoesNotRun) {
  // A plain file under the folder's name makes it impossible to create the folder, and so the save
  // fails. The steps must then still be in the working batch.
  dir.write("Batches", "a file where the folder should be");
  add({{"RUN", "SALES", ""}});
  window.props().set("BatchName", text("WEEKLY.DBF"));
  EXPECT_EQ(run(), BatchRunResult::NotSaved);
  EXPECT_NE(lastMessage().find("The batch could not be saved"), std::string::npos);
  EXPECT_EQ(rows("TMP_BATCH"), (std::vector<std::string>{"SALES"}));
  EXPECT_EQ(rt::session().find("VXBatchRun"), nullptr);
  EXPECT_EQ(closed, 0);
}

TEST_F(RunBatchTest, AnExistingBatchFileIsNotChangedByARun) {
  std::filesystem::create_directories(dir.file("Batches"));
  // The content is not even a table. The run succeeds all the same, because the steps come from
  // the working batch and not from the file of that name.
  std::ofstream(dir.file("Batches/KEEP.DBF")) << "not touched";
  add({{"RUN", "SALES", ""}});
  window.props().set("BatchName", text("KEEP.DBF"));
  ASSERT_EQ(run(), BatchRunResult::HandedOver);
  std::ifstream in(dir.file("Batches/KEEP.DBF"));
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "not touched");
}

TEST_F(RunBatchTest, TheStepsAreHandedOverInStepOrderWithTheCommandTablesColumns) {
  // These are records 1 to 4: SALES, the information row, CARS and MAKES. The replacements below
  // go by these record numbers and fill columns of CARS and of the information row, to see that
  // values stay with their step when the order changes.
  add({{"RUN", "SALES", ""}, {"INFO", "", ""}, {"RUN", "CARS", "PDF"}, {"RUN", "MAKES", ""}});
  rt::WorkArea& b = batch();
  b.goTo(3);
  b.replace("timeout", Value::number(30));
  b.replace("askatrun", text("answers"));
  b.replace("outputfile", text("cars.pdf"));
  b.replace("out_b4gen", text("=StartVXPDF()"));
  b.replace("config", text("SITECFG"));
  b.replace("noprtprmpt", Value::logical(true));
  b.goTo(2);
  b.replace("system", text("<info>notes</info>"));
  b.goTo(1);
  // The list after the mover bars: MAKES, CARS, SALES; the information row keeps its empty number.
  steps.reorderbatch = [this] {
    rt::WorkArea& w = batch();
    const std::pair<uint32_t, int> numbers[] = {{4, 1}, {3, 2}, {1, 3}};
    for (auto [row, n] : numbers) {
      w.goTo(row);
      w.replace("norder", Value::number(n));
    }
  };
  ASSERT_EQ(run(), BatchRunResult::HandedOver);

  rt::WorkArea& handed = rt::session().byAlias("VXBatchRun");
  // Names and their order are both compared, since the handed-over table has to match the columns
  // of shell::batchFields() one for one.
  std::vector<std::string> columns, expected;
  for (const rt::FieldDef& f : handed.table().fields()) columns.push_back(f.name);
  for (const rt::FieldDef& f : shell::batchFields()) expected.push_back(f.name);
  EXPECT_EQ(columns, expected);
  EXPECT_EQ(columns.back(), "NORDER");
  EXPECT_EQ(rows("VXBatchRun", "action"), (std::vector<std::string>{"INFO", "RUN", "RUN", "RUN"}));
  EXPECT_EQ(rows("VXBatchRun"), (std::vector<std::string>{"", "MAKES", "CARS", "SALES"}));
  EXPECT_EQ(rows("VXBatchRun", "system"), (std::vector<std::string>{"<info>notes</info>", "", "", ""}));
  // The third row is CARS, after the information row and MAKES, and carries the values entered in
  // record 3 of the working batch.
  handed.goTo(3);
  EXPECT_EQ(trimmed(handed.get("sendto")), "PDF");
  EXPECT_EQ(handed.get("timeout").asNumber(), 30);
  EXPECT_EQ(trimmed(handed.get("askatrun")), "answers");
  EXPECT_EQ(trimmed(handed.get("outputfile")), "cars.pdf");
  EXPECT_EQ(trimmed(handed.get("out_b4gen")), "=StartVXPDF()");
  EXPECT_EQ(trimmed(handed.get("config")), "SITECFG");
  EXPECT_TRUE(handed.get("noprtprmpt").asLogical());
  EXPECT_EQ(handed.get("norder").asNumber(), 2);
  // The working batch supplies nothing for these columns, but they must still exist and be empty.
  for (const char* empty : {"user_id", "fltarrays", "heading", "vx_sql", "prefset", "error", "cxmlfile"})
    EXPECT_EQ(trimmed(handed.get(empty)), "") << empty;

  // A completed hand-over empties the working batch, sets the manager's state to a batch run and
  // closes the window once. A plain run makes no dashboard form, so frmdash must not exist.
  EXPECT_TRUE(rows("TMP_BATCH").empty());
  EXPECT_EQ(checked, "TMP_BATCH");
  EXPECT_EQ(ManagerState::optbtn(), "BATCHRUN");
  EXPECT_TRUE(ManagerState::inBatch());
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(t->names().exists("frmdash"));
}

TEST_F(RunBatchTest, ADeclinedOutputCheckOrAVetoLeavesTheWindowOpenOnItsBatch) {
  // The site's configuration program refuses runs and notes which cursor it was shown.
  std::ofstream(dir.file("SITECFG.prg")) << "PARAMETERS tcEvent\n"
                                            "IF tcEvent == \"BATCH BUILDER RUN\"\n"
                                            "  pcSeen = ALIAS()\n"
                                            "  llRunBatch = .F.\n"
                                            "ENDIF\n";
  // The configuration program is found by name along this path, so the folder of the file written
  // above must be on it.
  rt::scriptState().programPath = {dir.path()};
  set("pcSeen", text(""));
  add({{"RUN", "SALES", ""}, {"RUN", "CARS", ""}});

  // The output check comes before the configuration program: when it is declined, the program is
  // not called and pcSeen stays empty.
  outputsOk = false;
  EXPECT_EQ(run(), BatchRunResult::OutputDeclined);
  EXPECT_EQ(trimmed(t->names().value("pcSeen")), "");

  outputsOk = true;
  set("pg_config", text("SITECFG"));
  EXPECT_EQ(run(), BatchRunResult::Vetoed);
  // The program sees the working batch as the selected cursor. The check below shows that this
  // selection lasts only for the call.
  EXPECT_EQ(trimmed(t->names().value("pcSeen")), "TMP_BATCH");
  EXPECT_NE(rt::session().current().alias(), "TMP_BATCH");
  // llRunBatch exists just for the run, so a veto cannot carry over into the next one.
  EXPECT_FALSE(t->names().exists("llRunBatch"));

  EXPECT_EQ(rt::session().find("VXBatchRun"), nullptr);
  EXPECT_EQ(rows("TMP_BATCH"), (std::vector<std::string>{"SALES", "CARS"}));
  EXPECT_EQ(ManagerState::optbtn(), "");
  EXPECT_EQ(closed, 0);
}

// A run that stops after it wrote the batch under the name the dialog gave leaves the window on that
// name; saving the batch then replaces that one file, with no question and no second file beside it.
TEST_F(RunBatchTest, SavingAfterAStoppedRunReplacesTheFileTheRunWrote) {
  set("pf_batchdr", text(dir.file("Batches")));
  set("lg_ovrpath", Value::logical(false));
  // The names differ in form: a plain one, one with a blank, and one typed with its extension.
  // Each must lead the run and the later save to the same file.
  for (const char* typed : {"Monthly", "Sales Report", "WEEKLY.DBF"}) {
    SCOPED_TRACE(typed);
    std::filesystem::remove_all(dir.file("Batches"));
    batch().zap();
    add({{"RUN", "SALES", "", 1}});
    window.props().set("BatchName", text("Untitled"));
    typedName = typed;
    // The output check is asked after the batch has been written, so declining it stops the run
    // with the file already in place.
    outputsOk = false;
    ASSERT_EQ(run(), BatchRunResult::OutputDeclined);
    std::string file = typed;
    if (!file.ends_with(".DBF")) file += ".DBF";
    ASSERT_TRUE(std::filesystem::exists(dir.file("Batches/" + file)));
    const auto written = [&] {
      std::set<std::string> names;
      for (const auto& e : std::filesystem::directory_iterator(dir.file("Batches")))
        names.insert(e.path().filename().string());
      return names;
    };
    // All names in the folder are kept, not just that of the table, so a second file beside it
    // would show up in the comparison after the save.
    const std::set<std::string> byTheRun = written();

    // The added step makes the two versions differ: one row was written by the run, two are
    // expected after the save.
    add({{"RUN", "CARS", "PDF", 2}});
    host->clearShown();
    const SaveResult saved = savebatch(window.props().text("BatchName"), false, {});
    ASSERT_TRUE(saved.saved) << lastMessage();
    // With no message shown, the save cannot have asked whether to replace the file.
    EXPECT_TRUE(messages().empty()) << lastMessage();
    EXPECT_EQ(saved.fileName, file);
    EXPECT_EQ(written(), byTheRun);
    rt::UseOptions o;
    o.alias = "SAVED";
    o.area = 0;
    rt::session().use(dir.file("Batches/" + file), o);
    EXPECT_EQ(rows("SAVED"), (std::vector<std::string>{"SALES", "CARS"}));
    rt::session().close(rt::session().byAlias("SAVED").number());
  }
}

TEST_F(RunBatchTest, ADashboardSendsEveryStepToTheHiddenDashboardForm) {
  registerDashboard();
  add({{"RUN", "SALES", "PDF", 1}, {"RUN", "CARS", "", 2}});
  // Either sign alone makes the run a dashboard: the first pass gives the argument with the
  // property off, the second the property with the argument off.
  for (bool byFlag : {true, false}) {
    SCOPED_TRACE(byFlag ? "the flag" : "lIsDashboard");
    window.props().set("lIsDashboard", Value::logical(!byFlag));
    dialogs.clear();
    ASSERT_EQ(run(byFlag), BatchRunResult::HandedOver);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"dash Untitled"}));
    // The destination of a step is overridden whether it was filled, as "PDF" for SALES, or empty,
    // as for CARS.
    EXPECT_EQ(rows("VXBatchRun", "sendto"), (std::vector<std::string>{"Dashboard", "Dashboard"}));
    const Value form = t->names().value("frmdash");
    ASSERT_EQ(form.type(), rt::Type::Object);
    EXPECT_EQ(form.asObject(), made);
    EXPECT_TRUE(made->calls.empty());  // not shown
    // The next run starts from the handed-over rows again.
    rt::WorkArea& handed = rt::session().byAlias("VXBatchRun");
    // The hand-over emptied the working batch, so the second pass needs its steps back. Action and
    // request are enough, as the run sets the destination itself; the source is closed afterwards
    // to let the next run create its own.
    for (handed.goTop(); !handed.eof(); handed.skip()) {
      batch().appendBlank();
      batch().replace("action", handed.get("action"));
      batch().replace("request", handed.get("request"));
    }
    rt::session().close(handed.number());
  }
}

TEST_F(RunBatchTest, WithoutTheDashboardFormNothingIsHandedOver) {
  // registerDashboard() is not called here, so the form cannot be made. The run finds this out
  // before it moves any rows, and the batch stays in the open window.
  add({{"RUN", "SALES", ""}});
  EXPECT_EQ(run(true), BatchRunResult::NotAvailable);
  EXPECT_NE(lastMessage().find("The dashboard"), std::string::npos);
  EXPECT_EQ(rows("TMP_BATCH"), (std::vector<std::string>{"SALES"}));
  EXPECT_EQ(rt::session().find("VXBatchRun"), nullptr);
  EXPECT_EQ(closed, 0);
}

}  // namespace
}  // namespace reqmgr::testing
