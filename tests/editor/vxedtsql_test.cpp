// The SQL window: the close table over a stored request, the generated SQL of a request without stored
// SQL, who may store what (the right, one SELECT, the row's lock), and the three callers that open it by
// name (the manager's SQL verb, the run's SQL display and the custom-processing window).

#include "editor/vxedtsql.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <optional>

#include "../ui/uitest.h"

#include "../run/samplerun.h"
#include "../shell/otheruser.h"
#include "../shell/standins.h"
#include "model/vkelinfo.h"
#include "output/vxrpopts.h"
#include "query/runservices.h"
#include "reqmgr/dispatcher.h"
#include "savefixture.h"
#include "shell/forms.h"
#include "systables/tabledef.h"
#include "ui/qthost.h"
#include "ui/vxgenforms.h"
#include "ui/basecontrols.h"

namespace editor {
namespace {

using namespace editor::testing;

// What the user does at the SQL window, and what the window was opened with.
struct AtWindow {
  bool edit = false;
  std::optional<std::string> type;  // the text typed over the shown one
  bool clear = false;
  // Filled while it is open:
  std::vector<std::string> titles;
  // Read from the cursor before `type` is put in, so it holds what the window was opened on and
  // not what was typed.
  std::string shown;
  // The value of "tmp_noedit" at opening, taken before Edit or Clear empties it: "NOEDIT" for a
  // read-only window, empty otherwise.
  std::string noEdit;
};

// The window "frmeditsql" of "vxgenforms" as a stand-in that does what `at` says to the cursor and the
// values the real window works on; the real class is back afterwards.
class StandInWindow {
 public:
  // Registers a factory in place of the real class. `real_` is initialised before this body runs,
  // so it takes hold of the real class before the replacement goes in. The factory keeps a
  // reference to `at`, so `at` must outlive this object, and a test may reset it with `at = {}`
  // between cases without registering again.
  explicit StandInWindow(AtWindow& at) {
    shell::classes().add("frmeditsql", "vxgenforms", [&at](shell::ObjectArgs& args) -> rt::ObjectRef {
      auto form = std::make_shared<Form>();
      // The title is copied into the closure because `args` belongs to the factory call, while the
      // closure runs later, in showModal(). `at` goes in by reference so that the test sees what
      // was recorded.
      form->act = [&at, title = args.empty() ? std::string() : args[0].asString()] {
        at.titles.push_back(title);
        rt::WorkArea& cursor = rt::session().byAlias("VXeditsql");
        at.shown = cursor.get("sql").asString();
        at.noEdit = shell::textSetting("tmp_noedit");
        // Comes after the flag was recorded above; the other way round, `noEdit` would be empty in
        // a read-only case that presses Edit.
        if (at.edit || at.clear) shell::setSetting("tmp_noedit", Value::text(""), false);
        if (at.type) cursor.replace("sql", Value::memo(*at.type));
        // F7 is played by raising "llClear" and leaving the cursor's text alone, so a test with
        // `clear` shows that the flag by itself empties the stored SQL.
        if (at.clear) shell::setSetting("llClear", Value::logical(true), false);
      };
      return form;
    });
  }
 private:
  // Runs the script and returns at once, so no event loop is needed and vxedtsql carries on as if
  // the user had closed the window.
  struct Form : shell::ShellForm {
    void showModal() override { act(); }
    std::function<void()> act;
  };
  shell::testing::KeepClass real_{"frmeditsql", "vxgenforms"};
};

// Common ground for the SQL window tests: the SQL right is on, remote data is off, and a small
// data item table with Price and Region of SALES is there to generate a statement from. The stored
// SQL can be read back from three places, the row, the request object and the "out_sql" setting,
// which the tests compare to see that they stay in step.
class SqlFixture : public SaveFixture {
 protected:
  SqlFixture() {
    set("pf_sql", Value::logical(true));
    set("pf_rmon", Value::logical(false));
    set("rq_optbtn", Value::text("SQL"));
    // The data items in their name order, as the query engine looks them up.
    rt::session().close(rt::session().byAlias("Rpt_Ditem").number());
    // Builds one data item row; the field name also serves as the item's report expression, so the
    // generated SQL can name the plain column.
    auto item = [](const char* name, const char* field, const char* type) {
      return Row{{"rdi_name", text(name)},   {"rdi_fldnam", text(field)}, {"rdi_rptexp", Value::memo(field)},
                 {"rdi_fldtyp", text(type)}, {"rdi_alias1", text("SALES")}};
    };
    model::testing::makeSystemTable(dir.file("ditems.dbf"), systables::dataItemTable(),
                                    {item("Price", "price", "N"), item("Region", "region", "C")}, true);
    // The table opens under the alias that was closed above, so code that looks up "Rpt_Ditem" by
    // name finds these two rows.
    rt::UseOptions o;
    o.alias = "Rpt_Ditem";
    o.area = 0;
    rt::session().use(dir.file("ditems.dbf"), o);
  }
  // The stored request `name` with this stored SQL, edited under the editor's lock (unless `lock` is false)
  // and selected in the request collection.
  void open(const std::string& sql, bool lock = true, const char* name = "MONTHLY") {
    // Remembered so that rowSql() reads the row of the request opened last, also when a test uses
    // a name other than MONTHLY.
    name_ = name;
    stored({request(name, {{"out_sql", Value::memo(sql)}})});
    edit(1, lock);
    // The request must be selected here, as objectSql() reads the selected item. The ASSERTs leave
    // open() alone and not the calling test, which runs on after a failure here.
    auto* list = dynamic_cast<model::vkelinfo*>(app->getrequests().asObject().get());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Find(name));
  }
  std::string rowSql() { return column(name_, "out_sql"); }
  std::string objectSql() {
    auto* list = dynamic_cast<model::vkelinfo*>(app->getrequests().asObject().get());
    return list && list->SelectedItem() ? property(list->SelectedItem(), "SQL") : "<none>";
  }
  std::string valueSql() { return shell::textSetting("out_sql"); }
  // Shows the window on the stored SQL as the editor's SQL verb does.
  std::string show(bool readOnly = false, bool ask = false) {
    return vxedtsql(Value::text(shell::textSetting("out_sql")), readOnly, ask);
  }

 private:
  std::string name_ = "MONTHLY";
};

class SqlWindowTest : public SqlFixture {
 protected:
  AtWindow at;
  StandInWindow window{at};
};

// Both texts are single SELECTs without a target table, so they pass the check on what may be
// stored. They differ in one column, which tells the old text from the new one in a comparison.
constexpr const char* kStored = "SELECT price FROM sales";
constexpr const char* kEdited = "SELECT region FROM sales";

TEST_F(SqlWindowTest, TheCloseTableDecidesWhatIsStored) {
  struct Case {
    const char* what;
    const char* stored;  // the request's stored SQL
    bool readOnly;
    bool edit, clear;
    const char* typed;   // nullptr: nothing typed
    // Counts the buttons of the question that comes up, and that question varies with the case: 1
    // saves an edited text but clears an emptied one, while an edited text is cleared with 3.
    int answer;          // the button pressed at the closing question; 0: none is asked
    const char* result;
    const char* after;   // the stored SQL afterwards
  } cases[] = {
      {"edited, then revert", kStored, false, true, false, kEdited, 2, kStored, kStored},
      {"edited, then save", kStored, false, true, false, kEdited, 1, kEdited, kEdited},
      {"edited, then clear", kStored, false, true, false, kEdited, 3, "", ""},
      {"unchanged", kStored, false, false, false, nullptr, 0, kStored, kStored},
      {"F7", kStored, false, false, true, nullptr, 0, "", ""},
      {"emptied, then clear", kStored, false, true, false, "", 1, "", ""},
      {"emptied, then revert", kStored, false, true, false, "  ", 2, kStored, kStored},
      {"read-only, closed", "", true, false, false, nullptr, 0, "", ""},
      {"read-only, Edit, save", "", true, true, false, nullptr, 1, kEdited, kEdited},
      {"read-only, Edit, cancel", "", true, true, false, nullptr, 2, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.stored);
    at = {};
    at.edit = c.edit, at.clear = c.clear;
    // `type` stays unset for nullptr, so an empty string can mean that the user wiped the text,
    // which is a different case from typing nothing.
    if (c.typed) at.type = c.typed;
    // Queued beforehand because vxedtsql returns only after the question is answered. With 0
    // nothing is queued, and the message count below shows that no question came.
    if (c.answer) host->queue(rt::Answer::button(c.answer));
    host->clearShown();
    // Gives the work area check at the end a known table to find selected again.
    rt::session().select("Rpt_Ditem");
    // A read-only case is given kEdited while the row holds "". That is why "read-only, Edit,
    // save" can store kEdited with nothing typed, and why a plain close must return the stored ""
    // and not the text that was shown.
    const std::string result = vxedtsql(Value::text(c.readOnly ? kEdited : c.stored), c.readOnly, false);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(at.noEdit, c.readOnly ? "NOEDIT" : "");
    EXPECT_EQ(at.titles.size(), 1u);
    // A leftover answer would mean that the expected question never came up; the message count on
    // the next line catches a question too many.
    EXPECT_EQ(host->pendingAnswers(), 0u) << "the question is asked when the table says so";
    EXPECT_EQ(messages().size(), c.answer ? 1u : 0u);
    EXPECT_EQ(rowSql(), c.after);
    // After a read-only window closed without Edit, only the row is compared; the setting and the
    // object are checked in the other cases.
    if (!c.readOnly || c.edit) {
      EXPECT_EQ(valueSql(), c.after);
      EXPECT_EQ(objectSql(), c.after);
    }
    EXPECT_EQ(rt::session().find("VXeditsql"), nullptr);
    EXPECT_EQ(rt::session().selected(), rt::session().byAlias("Rpt_Ditem").number()) << "the table selected before";
    // Ends this case's editing so that the next open() starts afresh on a newly stored request.
    endEditing();
  }
}

// The hint in the title depends on the mode, the text and the lock. An editable window with a text
// offers F7, a read-only one offers F6 while the request's row is locked by this session, and
// without the lock the F6 hint goes.
TEST_F(SqlWindowTest, TitlesSayWhatTheWindowIsFor) {
  open(kStored);
  show();
  EXPECT_EQ(at.titles.back(), "Edit Stored SQL for MONTHLY F7 to Clear");
  EXPECT_EQ(at.shown, kStored);
  show(true);
  EXPECT_EQ(at.titles.back(), "SQL for Request MONTHLY - F6 to Edit") << "editable: the row is ours";
  EXPECT_EQ(shell::numberSetting("help_msgno"), 655);
  // Gives up the editor's lock while the request stays open, so the lock is the one thing that
  // differs from the read-only call before.
  table().unlock();
  show(true);
  EXPECT_EQ(at.titles.back(), "SQL for Request MONTHLY");
}

// With no stored SQL the user may start from the generated statement. "Yes" shows it, "No" opens
// an empty window, "Cancel" opens none. The generated text counts as unsaved: the closing question
// comes even though nothing was typed, and revert (2) leaves the row empty.
TEST_F(SqlWindowTest, AnEmptySqlStartsFromTheGeneratedOneWhenTheUserWants) {
  struct Case {
    const char* answer;  // to "Default to sys gened SQL"; nullptr: not asked
    bool windowShown;
    bool generatedShown;
    int closing;  // the answer at the closing question; 0: none
    bool stored;
  } cases[] = {
      {"Yes", true, true, 1, true},
      {nullptr, true, true, 2, false},  // two arguments: the generated SQL without a question
      {"No", true, false, 0, false},
      {"Cancel", false, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer : "not asked");
    open("");
    at = {};
    host->clearShown();
    if (c.answer) host->queue(rt::Answer::caption(c.answer));
    // Queued second because the answers are used in order: the question about the generated SQL
    // comes before the window, the closing one after it.
    if (c.closing) host->queue(rt::Answer::button(c.closing));
    const std::string result = vxedtsql(Value::text(""), false, c.answer != nullptr);
    // Must be an ASSERT, since `titles[0]` is read below and would be out of range if the window
    // had not opened.
    ASSERT_EQ(at.titles.size(), c.windowShown ? 1u : 0u) << ::testing::PrintToString(messages());
    EXPECT_EQ(host->pendingAnswers(), 0u);
    if (c.windowShown) {
      EXPECT_EQ(at.titles[0], c.generatedShown ? "Edit Stored SQL for MONTHLY F7 to Clear" : "Edit Stored SQL for MONTHLY")
          << "no F7 hint for an empty text";
      // A match at position 0 means the text begins with SELECT. For "No" the text is empty,
      // find() gives npos, and the comparison is false as expected.
      EXPECT_EQ(at.shown.find("SELECT") == 0, c.generatedShown) << at.shown;
    }
    // The row's text is compared with the trimmed statement, while the result is compared with the
    // statement exactly as the window showed it.
    EXPECT_EQ(rowSql(), c.stored ? std::string(rt::chars::trim(at.shown)) : "");
    EXPECT_EQ(result, c.stored ? at.shown : "");
    endEditing();
  }
}

// The request has an unsaved change and its row is locked by another process, so the save that
// precedes the window can't succeed. The call must then return "" without showing the window or
// touching the stored SQL.
TEST_F(SqlWindowTest, AnEmptySqlIsSavedFirstAndAFailedSaveOpensNothing) {
  open("", false);
  set("rq_optbtn", Value::text(""));
  // Marks the request as changed, so that there is something to save before the window may open.
  v().setFlag("ed_change", true);
  v().setText("rq_desc", "changed");
  shell::testing::OtherUser other(tablePath, shell::testing::OtherUser::Record1);
  // Without the foreign lock in place the save could succeed and the test would prove nothing.
  ASSERT_TRUE(other.ready());
  EXPECT_EQ(vxedtsql(Value::text(""), false, true), "");
  EXPECT_TRUE(at.titles.empty());
  EXPECT_EQ(host->pendingAnswers(), 0u);
  EXPECT_EQ(rowSql(), "");
}

// Each case presses Save, and what matters is whether the text may be stored. Without the right
// even the unchanged generated SQL is refused. With it, anything but a single SELECT is refused,
// as is INTO TABLE, while INTO CURSOR passes. A refusal leaves the row, the setting and the object
// at "".
TEST_F(SqlWindowTest, OnlyAUserWithTheRightStoresAndOnlyOneSelect) {
  struct Case {
    const char* what;
    const char* level;
    bool right;
    const char* typed;  // nullptr: the generated SQL is stored as it is
    const char* told;   // part of the message, "" for none
  } cases[] = {
      {"no right: the generated SQL", "user", false, nullptr, "you may not write SQL"},
      {"a delete", "*", true, "DELETE FROM sales", "only a single SELECT"},
      {"two statements", "*", true, "SELECT 1; DROP TABLE x", "only a single SELECT"},
      {"into a table", "*", true, "SELECT price FROM sales INTO TABLE copy", "only a single SELECT"},
      {"a macro", "*", true, "SELECT &cols FROM sales", "only a single SELECT"},
      {"one select", "*", true, "SELECT price FROM sales WHERE price > 1 INTO CURSOR x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open("");
    set("vx_seclvl", Value::text(c.level));
    set("pf_sql", Value::logical(c.right));
    at = {};
    at.edit = c.typed != nullptr;
    if (c.typed) at.type = c.typed;
    host->clearShown();
    host->queue(rt::Answer::button(1));  // "Save" at the close
    const std::string result = vxedtsql(Value::text(""), false, false);
    // Refusal is read from the expected message. The row with a null `typed` is a refused one, so
    // the null pointer never reaches the comparisons below.
    const bool refused = *c.told != '\0';
    EXPECT_EQ(result, refused ? "" : c.typed);
    EXPECT_EQ(rowSql(), refused ? "" : c.typed);
    EXPECT_EQ(valueSql(), refused ? "" : c.typed);
    EXPECT_EQ(objectSql(), refused ? "" : c.typed);
    if (refused) {
      EXPECT_TRUE(shown(c.told));
    }
    endEditing();
  }
}

class SqlWithoutScreen : public SqlFixture {};

// The text passed in differs from the stored one, which lets the checks tell them apart: the call
// returns and shows kEdited, while the row keeps kStored.
TEST_F(SqlWithoutScreen, TheStatementIsShownAsAMessageAndNothingIsStored) {
  open(kStored);
  host->queue(rt::Answer::button(1));
  EXPECT_EQ(vxedtsql(Value::text(kEdited), false, false), kEdited) << "the text at entry";
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], kEdited);
  EXPECT_EQ(rowSql(), kStored);
  EXPECT_EQ(rt::session().find("VXeditsql"), nullptr);
}

// Runs storableSql() on bare text with "pf_rmon" off and then on. The target table of a SELECT is
// refused for native data only, also when it stands behind the last part of a UNION. A semicolon
// inside quotes doesn't split the statement; one outside does, and is refused either way.
TEST(StorableSql, OneSelectForTheDataAtHand) {
  // Supplies the session that setSetting() writes to, as this test has no fixture.
  rt::TestRuntime t;
  struct Case {
    const char* sql;
    bool native, remote;
  } cases[] = {
      {"SELECT a FROM b", true, true},
      {"SELECT a FROM b INTO CURSOR c", true, true},
      {"SELECT a FROM b UNION SELECT a FROM c INTO TABLE d", false, true},
      {"SELECT 'x;y' FROM b", true, true},
      {"SELECT 1; DROP TABLE x", false, false},
      {"DELETE FROM sales", false, false},
      {"UPDATE b SET a = 1", false, false},
      {"SELECT a FROM b INTO TABLE c", false, true},
  };
  for (const Case& c : cases) {
    shell::setSetting("pf_sql", Value::logical(true));
    shell::setSetting("pf_rmon", Value::logical(false));
    EXPECT_EQ(storableSql(c.sql), c.native) << c.sql;
    shell::setSetting("pf_rmon", Value::logical(true));
    EXPECT_EQ(storableSql(c.sql), c.remote) << c.sql << " (remote)";
  }
}

// The editor holds no lock here and another process has the row. Save is pressed, the user is
// told, and the call returns the old text; neither the setting nor the object may run ahead of the
// row that could not be written.
TEST_F(SqlWindowTest, ARowAnotherProcessHoldsIsNotWritten) {
  open(kStored, false);
  shell::testing::OtherUser other(tablePath, shell::testing::OtherUser::Record1);
  ASSERT_TRUE(other.ready());
  at.edit = true;
  at.type = kEdited;
  host->queue(rt::Answer::button(1));
  EXPECT_EQ(show(), kStored);
  EXPECT_TRUE(shown("Someone else is using this Request"));
  other.letGo();
  EXPECT_EQ(rowSql(), kStored);
  EXPECT_EQ(valueSql(), kStored);
  EXPECT_EQ(objectSql(), kStored);
}

// ---- the callers ----

TEST_F(SqlWindowTest, TheManagersSqlVerbOpensItByName) {
  // Stored without edit(), so no lock is held beforehand: the title that offers editing and the
  // free row at the end both show the verb's own locking.
  stored({request("MONTHLY", {{"out_sql", Value::memo(kStored)}})});
  rt::session().select("Rpt_Rqst");
  at.edit = true;
  at.type = kEdited;
  host->queue(rt::Answer::button(1));
  // Goes through the manager's button handler and not vxedtsql itself, so the lookup by name is
  // covered as well.
  EXPECT_EQ(reqmgr::rq_buttons("SQL"), reqmgr::kDone);
  ASSERT_EQ(at.titles.size(), 1u);
  EXPECT_EQ(at.titles[0], "Edit Stored SQL for MONTHLY F7 to Clear") << "the manager holds the row";
  EXPECT_FALSE(shown("not available"));
  EXPECT_EQ(rowSql(), kEdited);
  EXPECT_FALSE(table().isRLocked(1)) << "the manager's lock is gone";
}

TEST_F(SqlWindowTest, TheRunShowsItsStatementReadOnly) {
  open("");
  // The run reaches the window through this replaceable slot; calling an empty one would throw, so
  // the test stops here if nothing is installed.
  ASSERT_TRUE(query::runServices().vxedtsql);
  query::runServices().vxedtsql("SELECT price FROM sales INTO CURSOR sales", true);
  ASSERT_EQ(at.titles.size(), 1u);
  EXPECT_EQ(at.titles[0], "SQL for Request MONTHLY - F6 to Edit");
  EXPECT_EQ(at.shown, "SELECT price FROM sales INTO CURSOR sales");
  EXPECT_EQ(rowSql(), "");
  EXPECT_EQ(valueSql(), "");
}

// A run over the sample data with the program's own stages and query engine (the editor's services kept).
class SqlShowRun : public run::testing::SampleRun {
 protected:
  void SetUp() override {
    // A copy and not a reference, because SampleRun::SetUp() may put its own services in the same
    // place. Putting the copy back afterwards makes the run call the editor's real vxedtsql.
    const query::RunServices editors = query::runServices();
    SampleRun::SetUp();
    query::runServices() = editors;
  }
  void TearDown() override {
    // The same save and restore around the base class's clean-up, so that later tests still find
    // the editor's services.
    const query::RunServices editors = query::runServices();
    SampleRun::TearDown();
    query::runServices() = editors;
  }
  AtWindow at;
  StandInWindow window{at};
};

TEST_F(SqlShowRun, ShowsTheGeneratedStatementReadOnlyAndStoresNothing) {
  set("pf_sql", Value::logical(true));
  set("out_sql", Value::memo(""));
  ASSERT_TRUE(run::vxreqrun("SQL-SHOW"));
  ASSERT_EQ(at.titles.size(), 1u);
  EXPECT_EQ(at.titles[0].rfind("SQL for Request SOLD", 0), 0u) << at.titles[0];
  EXPECT_EQ(at.noEdit, "NOEDIT");
  EXPECT_EQ(at.shown.rfind("SELECT", 0), 0u) << at.shown;
  // The sample request's condition has to be in the text, which shows that the statement was
  // generated from the request and isn't just a bare SELECT.
  EXPECT_NE(at.shown.find("Germany"), std::string::npos) << at.shown;
  EXPECT_EQ(shell::textSetting("out_sql"), "");
  EXPECT_EQ(rt::session().find("VXeditsql"), nullptr);
}

TEST_F(SqlWindowTest, TheCustomProcessingWindowTakesTheResult) {
  open(kStored);
  set("ot_sql", Value::text(kStored));
  at.edit = true;
  at.type = kEdited;
  host->queue(rt::Answer::button(1));
  // The window's result goes to the custom processing's own "ot_sql", and "sp_hassql" is raised to
  // say there is a statement. Button 1, queued above, saves the edited text.
  output::CustomProcessing().editSql();
  ASSERT_EQ(at.titles.size(), 1u);
  EXPECT_EQ(shell::textSetting("ot_sql"), kEdited);
  EXPECT_TRUE(shell::flagSetting("sp_hassql"));
  EXPECT_FALSE(shown("not available"));
}


// ---- on the screen ----

// A stored statement of the sample request SALES BY MAKE over the car broker's tables.
constexpr const char* kSample =
    "SELECT MAKES.make_name, MODELS.model_name, SALES.sale_id, SALES.amount\r\n"
    "  FROM SALES JOIN CARS ON CARS.car_id = SALES.car_id\r\n"
    "  JOIN MODELS ON MODELS.model_id = CARS.model_id\r\n"
    "  JOIN MAKES ON MAKES.make_id = MODELS.make_id\r\n"
    " WHERE MAKES.country = 'Germany'\r\n"
    " ORDER BY MAKES.make_name, SALES.amount DESC\r\n"
    "  INTO CURSOR Query";

// Uses the real window on Qt's offscreen platform. The Qt host replaces the scripted one, so these
// tests act through whenModalIs handlers and not through queued answers.
class SqlOnScreen : public SqlFixture {
 protected:
  SqlOnScreen() {
    // Qt needs its application object before a widget is made, so this comes first.
    ui::testing::offscreenApp();
    run->setHost(std::make_shared<ui::QtHost>());
  }
  // Sends the event straight to the window and returns once it is handled, so the test can look at
  // the window's state directly after a key.
  void press(QWidget& w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
  }
};

// In the first case the first F6 starts editing and the second saves, which also closes the
// window. F7 and Esc close it with one key, clearing or keeping the text.
TEST_F(SqlOnScreen, F6EditsAndSavesF7ClearsEscCloses) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    bool editing;  // the text could be typed after the keys
    const char* after;
  } cases[] = {
      {"F6, F6", {Qt::Key_F6, Qt::Key_F6}, true, kSample},
      {"F7", {Qt::Key_F7}, false, ""},
      {"Esc", {Qt::Key_Escape}, false, kSample},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(kSample, true, "SALES BY MAKE");
    // Declared after the call to the fixture's open(), because from here on the local `open` hides
    // that name.
    bool editing = false, open = false;
    std::string title;
    // Installed before show(), which doesn't return until the window is closed.
    ui::testing::whenModalIs<ui::frmeditsql>([&](ui::frmeditsql& w) {
      title = w.windowTitle().toStdString();
      EXPECT_TRUE(w.edtSql->isReadOnly()) << "read-only until Edit";
      EXPECT_TRUE(w.cmdEdit->isVisibleTo(&w));
      EXPECT_TRUE(w.cmdClear->isVisibleTo(&w));
      for (size_t i = 0; i < c.keys.size(); ++i) {
        // Looks just before the last key, since that one closes the window. For F6, F6 this is
        // after the first F6, when the text is editable and the button reads "Save"; for a single
        // key it is the state at opening.
        if (i + 1 == c.keys.size()) {
          editing = w.editing() && !w.edtSql->isReadOnly();
          if (c.editing) {
            EXPECT_EQ(w.cmdEdit->text().remove('&'), "Save");
            ui::testing::shoot(w, "sql-window");
          }
        }
        press(w, c.keys[i]);
      }
      // Closes a window that the keys left open, so that a failure shows up in the check below and
      // the test doesn't hang in the modal loop.
      open = w.isVisible();
      if (open) w.cmdClose->click();
    });
    const std::string result = show();
    EXPECT_EQ(title, "Edit Stored SQL for SALES BY MAKE F7 to Clear");
    EXPECT_EQ(editing, c.editing);
    EXPECT_FALSE(open) << "the keys closed the window";
    EXPECT_EQ(result, c.after);
    EXPECT_EQ(rowSql(), rt::chars::trim(c.after));
    endEditing();
  }
}

// Edit and Clear need either the full level "*" or the SQL right, and a request that isn't a
// cross-tab. Clear also needs a text to clear, so an empty SQL offers Edit alone.
TEST_F(SqlOnScreen, EditAndClearOnlyWhereTheUserMayWrite) {
  struct Case {
    const char* what;
    const char* type;
    const char* level;
    bool right;
    const char* sql;
    bool edit, clear;
    const char* title;
  } cases[] = {
      {"full access", "Detail", "*", true, kStored, true, true, "Edit Stored SQL for MONTHLY F7 to Clear"},
      {"the SQL right", "Detail", "user", true, kStored, true, true, "Edit Stored SQL for MONTHLY F7 to Clear"},
      {"a cross-tab", "Cross-Tab", "*", true, kStored, false, false, "Edit Stored SQL for MONTHLY F7 to Clear"},
      {"no right", "Detail", "user", false, kStored, false, false, "Edit Stored SQL for MONTHLY F7 to Clear"},
      // No stored SQL, and "No" to starting from the generated one.
      {"nothing stored", "Detail", "*", true, "", true, false, "Edit Stored SQL for MONTHLY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.sql);
    // Set after open(), which loads the request into the editor and would otherwise bring its own
    // type back.
    v().setText("rq_reqtype", c.type);
    set("vx_seclvl", Value::text(c.level));
    set("pf_sql", Value::logical(c.right));
    QString question;
    // The question about starting from the generated SQL comes up only for an empty text, so the
    // handler that answers "No" is installed for that case alone.
    if (!*c.sql)
      ui::testing::whenModalIs<QMessageBox>([&question](QMessageBox& box) {
        question = box.text();
        for (QAbstractButton* b : box.buttons())
          if (b->text().remove('&') == "No") return b->click();
      });
    bool edit = false, clear = false, editing = false;
    std::string title;
    ui::testing::whenModalIs<ui::frmeditsql>([&](ui::frmeditsql& w) {
      title = w.windowTitle().toStdString();
      edit = w.cmdEdit->isVisibleTo(&w);
      clear = w.cmdClear->isVisibleTo(&w);
      // Pressed whether or not Edit is offered, to see that the key can't get round a hidden
      // button.
      press(w, Qt::Key_F6);
      editing = w.editing();
      w.cmdClose->click();
    });
    show(false, true);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(edit, c.edit);
    EXPECT_EQ(clear, c.clear);
    EXPECT_EQ(editing, c.edit) << "F6 is Edit only where Edit is offered";
    if (!*c.sql) {
      EXPECT_TRUE(question.startsWith("Default to sys gened SQL?")) << question.toStdString();
    }
    EXPECT_EQ(rowSql(), c.sql);
    endEditing();
  }
}

}  // namespace
}  // namespace editor
