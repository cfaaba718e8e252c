// The editor's verb dispatcher: which routine each verb reaches (with recording stand-ins registered by
// name), the custom-layout question and the stored-SQL notice, the rights the dispatcher checks, a save
// that fails, the filter values put back after a run, and the ways CANCEL and REQMGR end an editing.

#include "editor/edtbutton.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "editingfixture.h"
#include "editor/requestvalues.h"
#include "query/runservices.h"
#include "reqmgr/state.h"
#include "runtime/functions.h"

namespace editor {
namespace {

using namespace editor::testing;
using model::testing::groupText;
using model::testing::putRows;
using model::testing::putSingle;
using model::testing::text;
using reqmgr::ManagerState;

// The routines the dispatcher reaches by name, replaced while a test runs: each records its call as
// "NAME(first argument)" and answers `answer` (true unless a test says otherwise). Outside a test they
// answer as the program would: the routine registered before them, or "not available".
struct StandIns {
  // The registered routines outlive the test that first registers them, so this flag decides on
  // each call whether they record or pass the call on. DispatchTest sets it in its constructor and
  // clears it in its destructor.
  bool active = false;
  // Kept in call order, so comparing the whole vector also checks the sequence, such as the save
  // coming before the run.
  std::vector<std::string> calls;
  std::map<std::string, bool> answers;
  // Work to do in the middle of a routine's call, keyed by routine name. It runs after the call is
  // recorded and before the answer is looked up, so a test can change the editing's values while
  // the dispatcher waits.
  std::map<std::string, std::function<void()>> meanwhile;
  std::set<std::string> missing;  // answer as a routine that is not there
};
// One object for the whole process. The routines are registered only once, so they reach their
// settings through here instead of capturing a fixture that will be destroyed.
StandIns& standIns() {
  static StandIns s;
  return s;
}

const char* const kStoodIn[] = {"VXREQSAV", "RQ_BUTTONS", "VXREQRUN", "VXREQFLD", "VXLBLFLD", "VXREQSRT",
                                "VXREQCAL", "VXEDTSQL",   "VXFLTOPT", "VXOJOPTS", "VXREQFLT"};

void registerStandIns() {
  static const bool once = [] {
    for (const char* name : kStoodIn) {
      std::optional<rt::FunctionInfo> before;
      if (const rt::FunctionInfo* f = rt::functions().find(name)) before = *f;
      rt::functions().add({name, 0, -1, [name = std::string(name), before](std::vector<rt::CallArg>& args) {
                             StandIns& s = standIns();
                             // Tested before anything is recorded, so a missing routine leaves
                             // `calls` empty and shows up only through its message and its answer.
                             if (s.active && s.missing.count(name)) return Value::logical(query::notAvailable(name));
                             if (!s.active) {
                               if (before) return before->fn(args);
                               return Value::logical(query::notAvailable(name));
                             }
                             // A call without arguments and a call whose first argument is not
                             // text are both recorded with empty parentheses, so "VXREQSAV()" does
                             // not tell the two apart.
                             const Value first = args.empty() ? Value() : args[0].value;
                             s.calls.push_back(name + "(" + (first.isText() ? first.asString() : "") + ")");
                             if (auto it = s.meanwhile.find(name); it != s.meanwhile.end()) it->second();
                             auto it = s.answers.find(name);
                             return Value::logical(it == s.answers.end() || it->second);
                           }});
    }
    return true;
  }();
  (void)once;
}

class DispatchTest : public EditingFixture {
 protected:
  DispatchTest() {
    registerStandIns();
    // The settings are static, so answers, scripts and missing names left by an earlier test have
    // to be wiped before this one begins.
    standIns() = StandIns{};
    standIns().active = true;
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{{"rq_reqtype", text("Detail")},
                                                                     {"rq_name", text("CARS")},
                                                                     {"out_type", text("Report-Columns")},
                                                                     {"out_frx", text("")},
                                                                     {"out_sql", text("")},
                                                                     {"ed_done", Value::logical(false)},
                                                                     {"ed_change", Value::logical(false)},
                                                                     {"rq_wizard", Value::logical(false)},
                                                                     {"rq_reqmgr", Value::logical(false)},
                                                                     {"pf_fltitm", text("")},
                                                                     {"fld_cnt", Value::number(2)}})
      set(name, v);
  }
  ~DispatchTest() override { standIns().active = false; }

  void press(const char* verb) {
    // edt_button takes no argument: it finds its verb in the manager's state, so the verb must be
    // stored first.
    ManagerState::setEdOptbtn(verb);
    edt_button();
  }
  bool done() { return RequestValues().flag("ed_done"); }
  std::vector<std::string>& calls() { return standIns().calls; }
  // Counts messages and not occurrences: a message that contains the part twice still adds one.
  size_t shownCount(const std::string& part) const {
    size_t n = 0;
    for (const auto& m : messages()) n += m.find(part) != std::string::npos;
    return n;
  }
  size_t titled(const std::string& title) const {
    size_t n = 0;
    for (const auto& s : host->shown()) n += s.kind == rt::Shown::Kind::Message && s.title == title;
    return n;
  }
  // A stored request CARS, its row locked by the editing.
  rt::WorkArea& lockedRow(Row extra = {}) {
    // Fields in `extra` are appended after the three fixed ones.
    Row row = {{"rq_name", text("CARS")}, {"rq_user", text("ANN")}, {"rq_reqtype", text("Detail")}};
    row.insert(row.end(), extra.begin(), extra.end());
    // `stored` closes the Rpt_Rqst area that was open before, so a reference returned by an
    // earlier call must not be used after this one. The new area stands on row 1, which is the row
    // locked next.
    rt::WorkArea& area = stored({row});
    EXPECT_TRUE(area.rlock());
    return area;
  }
};

// Stored SQL changes the route of SQL-SHOW: with none the request goes to VXREQRUN, and with
// "SELECT 1" that text is handed to VXEDTSQL. Both come after a save. SAVEAS, without the blank
// and the dots, reaches nothing, just as an unknown verb does, and no verb here ends the editing.
TEST_F(DispatchTest, EachVerbReachesItsRoutine) {
  struct Case {
    const char* verb;
    const char* type;
    const char* storedSql;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"SAVE AS...", "Detail", "", {"VXREQSAV(AS)"}},
      {"SAVE", "Detail", "", {"VXREQSAV()"}},
      {"SAVEAS", "Detail", "", {}},
      {"SQL-SHOW", "Detail", "", {"VXREQSAV()", "VXREQRUN(SQL-SHOW)"}},
      {"SQL-SHOW", "Detail", "SELECT 1", {"VXREQSAV()", "VXEDTSQL(SELECT 1)"}},
      {"RUN", "Detail", "", {"VXREQSAV()", "RQ_BUTTONS(RUN)"}},
      {"PREVIEW", "Detail", "", {"VXREQSAV()", "RQ_BUTTONS(PREVIEW)"}},
      {"COUNT", "Detail", "", {"VXREQSAV()", "VXREQRUN(COUNT)"}},
      {"FIELD", "Detail", "", {"VXREQFLD()"}},
      {"DATA ITEM", "Labels", "", {"VXLBLFLD()"}},
      {"SORT", "Summary", "", {"VXREQSRT()"}},
      {"SORT OPTIONS", "Detail", "", {"VXREQCAL()"}},
      {"FILTER OPTIONS", "Detail", "", {"VXFLTOPT()"}},
      {"JOIN OPTIONS", "Detail", "", {"VXOJOPTS()"}},
      {"NO SUCH VERB", "Detail", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verb) + " / " + c.storedSql);
    calls().clear();
    set("rq_reqtype", text(c.type));
    set("out_sql", text(c.storedSql));
    press(c.verb);
    EXPECT_EQ(calls(), c.calls);
    EXPECT_FALSE(done());
  }
}

// Both states of the stored SQL are tried because they lead to different routines after the save.
// A false answer from VXREQSAV must stop either route, leaving the save as the only call.
TEST_F(DispatchTest, AFailedSaveRunsNothing) {
  standIns().answers["VXREQSAV"] = false;
  for (const char* storedSql : {"", "SELECT 1"})
    for (const char* verb : {"RUN", "PREVIEW", "COUNT", "SQL", "SQL-SHOW"}) {
      SCOPED_TRACE(std::string(verb) + " / " + storedSql);
      calls().clear();
      set("out_sql", text(storedSql));
      press(verb);
      EXPECT_EQ(calls(), std::vector<std::string>{"VXREQSAV()"});
    }
}

TEST_F(DispatchTest, ValuesEnteredAtRunTimeDoNotStayInTheRequest) {
  // The filter as the request table stores it: one row, Make equal to Ford. The live values are
  // set to the same row below, so Ford is the right value after the run whatever was typed during
  // it.
  const std::string filters = groupText("flt_*", [] {
    putRows({{"flt_key", {text("Make")}}, {"flt_opr", {text("Equal to")}}, {"flt_val", {text("Ford")}}});
    putSingle("flt_cnt", Value::number(1));
  });
  stored({{{"rq_name", text("CARS")}, {"rq_fltvars", Value::memo(filters)}}});
  RequestValues v;
  v.setArray("flt_key", {text("Make")});
  v.setArray("flt_val", {text("Ford")});
  v.setNumber("flt_cnt", 1);
  for (const char* verb : {"COUNT", "RUN"}) {
    SCOPED_TRACE(verb);
    // The run's prompts change the value, and move the request table.
    auto prompt = [] {
      // Overwrites the live value the way a prompt would. The skip that follows moves off the only
      // row, so the record number is 1 afterwards only if the dispatcher puts the table back.
      RequestValues().array("flt_val").at(1) = text("Audi");
      rt::session().byAlias("Rpt_Rqst").goTo(1);
      rt::session().byAlias("Rpt_Rqst").skip();
    };
    // COUNT runs through VXREQRUN and RUN through RQ_BUTTONS, so both get the same script and
    // either verb meets the change.
    standIns().meanwhile["VXREQRUN"] = prompt;
    standIns().meanwhile["RQ_BUTTONS"] = prompt;
    press(verb);
    EXPECT_EQ(v.element("flt_val", 1).asString(), "Ford");
    // The setup above never fills flt_dval, yet it must come out with one element, in step with
    // the single filter row.
    EXPECT_EQ(v.length("flt_dval"), 1u);
    EXPECT_EQ(table().recno(), 1u);
  }
}

TEST_F(DispatchTest, APageWithoutItsWindowSaysSoOnceAndChangesNothing) {
  standIns().missing.insert("VXREQFLT");
  press("FILTER");
  // The total and the count of "not available" are both 1, so the dispatcher may not add a message
  // of its own to the one the missing routine gives.
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_EQ(shownCount("not available"), 1u);
  EXPECT_TRUE(calls().empty());
  EXPECT_FALSE(done());
}

TEST_F(DispatchTest, ACustomLayoutIsQuestionedBeforeTheDataItemsAndSorts) {
  struct Case {
    const char* verb;
    const char* type;
    std::vector<int> answers;  // 1 go on, 2 explain, 3 cancel
    size_t explained;
    std::vector<std::string> calls;
  };
  // Answers 2, 2, 3 ask the question three times: two explanations, each returning to the
  // question, then a cancel that reaches no routine. Answers 2, 1 explain once and then go on to
  // VXREQFLD.
  const std::vector<Case> cases = {
      {"FIELD", "Report-Columns", {2, 2, 3}, 2, {}},
      {"FIELD", "Report-Columns", {2, 1}, 1, {"VXREQFLD()"}},
      {"SORT", "Labels-Avery", {3}, 0, {}},
      {"SORT", "Browse", {}, 0, {"VXREQSRT()"}},  // no layout of its own: no question
  };
  set("out_frx", text("CARS.FRX"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verb) + " " + c.type);
    calls().clear();
    host->clearShown();
    set("out_type", text(c.type));
    for (int a : c.answers) {
      host->queue(rt::Answer::button(a));
      if (a == 2) host->queue(rt::Answer::button(1));  // the explanation's OK
    }
    press(c.verb);
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(titled("Explainer"), c.explained);
    // Each answer belongs to one showing of the question. The explanations are messages too, so
    // this also relies on their text not containing "custom".
    EXPECT_EQ(shownCount("custom"), c.answers.size());
    // An answer left in the queue would mean that a question or an explanation was not shown, and
    // it would be taken by the next case.
    EXPECT_EQ(host->pendingAnswers(), 0u);
  }
}

// The output type is still Report-Columns from the constructor, for which FIELD does ask about the
// layout, so the missing question is due to the verb. The notice only informs: VXREQCAL is still
// reached.
TEST_F(DispatchTest, StoredSqlIsNoticedWithoutTheLayoutQuestionForSortOptions) {
  set("out_frx", text("CARS.FRX"));
  set("out_sql", text("SELECT make FROM cars"));
  press("SORT OPTIONS");
  EXPECT_EQ(shownCount("stored SQL"), 1u);
  EXPECT_EQ(shownCount("custom"), 0u);
  EXPECT_EQ(calls(), std::vector<std::string>{"VXREQCAL()"});
}

// Either pf_grpopt or pf_brkopt alone opens the sort options, pf_ditemok opens the data item
// editing, and level "*" needs none of them.
TEST_F(DispatchTest, GroupingOptionsAndDataItemEditingNeedTheirRights) {
  struct Case {
    const char* verb;
    const char* level;
    const char* right;  // set true, or "" for none
    bool reached;
  };
  const std::vector<Case> cases = {
      {"SORT OPTIONS", "", "", false},         {"SORT OPTIONS", "", "pf_grpopt", true},
      {"SORT OPTIONS", "", "pf_brkopt", true}, {"SORT OPTIONS", "*", "", true},
      {"EDIT DATA ITEMS", "", "", false},      {"EDIT DATA ITEMS", "", "pf_ditemok", true},
      {"EDIT DATA ITEMS", "*", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verb) + " [" + c.level + "] " + c.right);
    calls().clear();
    host->clearShown();
    set("vx_seclvl", text(c.level));
    // All three rights are written for each case, so one granted earlier does not carry over. An
    // empty `right` matches no name and leaves them all false.
    for (const char* r : {"pf_grpopt", "pf_brkopt", "pf_ditemok"})
      set(r, Value::logical(std::string(r) == c.right));
    press(c.verb);
    const bool reached = std::string(c.verb) == "SORT OPTIONS" ? calls() == std::vector<std::string>{"VXREQCAL()"}
                                                              : shownCount("administrator program") == 1;
    EXPECT_EQ(reached, c.reached);
    EXPECT_EQ(shownCount("do not have access"), c.reached ? 0u : 1u);
  }
}

TEST_F(DispatchTest, CancelAsksOnlyWhenThereIsSomethingToLose) {
  struct Case {
    const char* what;
    const char* type;
    std::vector<Value> slots;
    const char* aggregate;
    bool wizard;
    std::optional<int> answer;  // the question's button, when it is asked
    // Ending and unlocking are checked apart because they do not go together: the two incomplete
    // cross-tabs end the editing with the row still locked.
    bool ended, unlocked;
  };
  const Value choose = text("Choose a Value");
  // The slots decide whether there is work to lose. Make, Region and an unchosen value are not
  // enough for a Sum cross-tab, which ends unasked, but the same three slots with Count do bring
  // up the question. The wizard is never asked, even with a filled report. Button 2 keeps the
  // editing and its lock, and button 1 gives up both.
  const std::vector<Case> cases = {
      {"a new cross-tab", "Cross-Tab", {choose, choose, choose}, "Sum", false, std::nullopt, true, false},
      {"a cross-tab without its value", "Cross-Tab", {text("Make"), text("Region"), choose}, "Sum", false,
       std::nullopt, true, false},
      {"a count cross-tab, kept", "Cross-Tab", {text("Make"), text("Region"), choose}, "Count", false, 2, false,
       false},
      {"a report, kept", "Detail", {text("Make"), text("Price")}, "", false, 2, false, false},
      {"a report, abandoned", "Detail", {text("Make"), text("Price")}, "", false, 1, true, true},
      {"a report in the wizard", "Detail", {text("Make"), text("Price")}, "", true, std::nullopt, true, true},
  };
  set("pf_fltitm", text("rdi_fldtyp = 'N'"));
  // The data item table has to be open under this alias because each case ends by reading its
  // filter.
  model::testing::makeTable(dir.file("ditem.dbf"), "Rpt_Ditem", model::testing::fieldsOf(systables::dataItemTable()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host->clearShown();
    rt::WorkArea& row = lockedRow();
    set("rq_reqtype", text(c.type));
    set("rq_wizard", Value::logical(c.wizard));
    set("ed_done", Value::logical(false));
    RequestValues().setArray("fld_key", c.slots);
    set("fld_agtype", text(c.aggregate));
    // Queued only where a question is expected; the message count below catches one that appears
    // uninvited.
    if (c.answer) host->queue(rt::Answer::button(*c.answer));
    press("CANCEL");
    EXPECT_EQ(done(), c.ended);
    EXPECT_EQ(messages().size(), c.answer ? 1u : 0u) << (messages().empty() ? "" : messages()[0]);
    EXPECT_EQ(row.isRLocked(1), !c.unlocked);
    // The filter from pf_fltitm must be in force after every case, including those where the user
    // stays in the editing.
    EXPECT_EQ(rt::session().byAlias("Rpt_Ditem").filter().text, "rdi_fldtyp = 'N'");
  }
}

TEST_F(DispatchTest, ReturningToTheManagerKeepsTheEditingWhenTheSaveFails) {
  struct Case {
    bool changed, fromManager, saves;
    bool saved, ended, unlocked;
  };
  // A save is attempted only when the request is changed and the editing came from the manager. If
  // it fails, ed_done stays false and the row stays locked. A changed request not opened from the
  // manager ends without a save. Only the unchanged one is unlocked here.
  const std::vector<Case> cases = {
      {true, true, false, true, false, false},   // nothing is lost silently
      {true, true, true, true, true, false},
      {true, false, true, false, true, false},
      {false, true, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.changed) + std::to_string(c.fromManager) + std::to_string(c.saves));
    calls().clear();
    rt::WorkArea& row = lockedRow();
    set("ed_done", Value::logical(false));
    set("ed_change", Value::logical(c.changed));
    set("rq_reqmgr", Value::logical(c.fromManager));
    standIns().answers["VXREQSAV"] = c.saves;
    press("REQMGR");
    // Tells whether a save was attempted, not whether it succeeded: the failing case also records
    // its call.
    EXPECT_EQ(!calls().empty(), c.saved);
    EXPECT_EQ(done(), c.ended);
    EXPECT_EQ(row.isRLocked(1), !c.unlocked);
  }
}

TEST_F(DispatchTest, OptbtnValStoresTheEditorsVerb) {
  // The manager's verb is given a different value first, so the last check would notice if the
  // editor's verb were written over it.
  ManagerState::setOptbtn("EDIT");
  EXPECT_TRUE(optbtn_val("SORT"));
  EXPECT_EQ(ManagerState::edOptbtn(), "SORT");
  EXPECT_EQ(ManagerState::optbtn(), "EDIT");
}

TEST_F(DispatchTest, TheDictionaryEditorGetsTheItemInFocus) {
  struct Case {
    const char* type;
    bool valueFocus;
    std::vector<Value> keys;
    const char* item;
  };
  // The focus on the value matters only for a cross-tab, where it selects gccalcfld in place of
  // the first key. The Detail case with the same flag set still returns its first key. Trailing
  // blanks are dropped, so "Price " gives "Price" and "Model  " gives "Model", and an empty key
  // gives an empty item.
  const std::vector<Case> cases = {
      {"Cross-Tab", true, {text("Make"), text("Region")}, "Price"},
      {"Cross-Tab", false, {text("Make"), text("Region")}, "Make"},
      {"Detail", true, {text("Model  ")}, "Model"},
      {"Detail", false, {text("")}, ""},
  };
  set("gccalcfld", text("Price "));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    set("rq_reqtype", text(c.type));
    set("xtb_valfocus", Value::logical(c.valueFocus));
    RequestValues().setArray("fld_key", c.keys);
    EXPECT_EQ(xtb_ditem(), c.item);
  }
}

}  // namespace
}  // namespace editor
