// The Request Filters page's logic over an open classic list: Or, the parentheses and Delete as a table
// of rows before and after, the group bar kept between record and group lines after a drag or a
// Ctrl+Up/Down, the Delete guard on the run's clock, Add with its new value slot, the OK checks with the
// run-time required values, the buttons of a request that may not be changed and of run-time mode, and
// the wizard's step buttons with a recording dispatcher.

#include "editor/filters/requestfilters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../shell/standins.h"
#include "filterlistfixture.h"
#include "shell/fonts.h"
#include "shell/values.h"
#include "runtime/functions.h"
#include "shell/dialogs.h"

namespace editor::testing {
namespace {

using L = FilterListValues;
using Tokens = std::vector<std::string>;

// Drives the Request Filters page through its methods over rows written as short tokens, then
// compares the rows, the current line and how the page ended. A test puts its settings in place,
// calls page() to build and start the logic, and acts on the result. The rows, current line,
// change flag and value slots are shared through FilterListValues, and the mode and permissions
// through settings, so values left by one step reach the next. The wizard and manager tests read
// the verb left in ed_optbtn, which tells where the editor goes next.
class FilterPageTest : public FilterListFixture {
 protected:
  // These defaults let a test change the request: ed_locked set to false is the case of a request
  // held by another user.
  FilterPageTest() {
    set("ed_locked", Value::logical(true));
    set("vx_seclvl", Value::text("*"));
    set("rq_wizard", Value::logical(false));
    set("rq_reqmgr", Value::logical(false));
  }
  // The page over these rows with `current` the current line.
  FilterPageLogic& page(const Tokens& rows, size_t current) {
    // The rows are shared and outlive a page, so they are emptied and their numbering restarted
    // before the new ones go in. A loop can then call this once per case.
    FilterListValues::rows()->clear();
    L::setBarcnt(0);
    put(rows);
    L::setPos(current);
    L::setChange(false);
    L::setOkcan("");
    listLogic = std::make_shared<FilterListLogic>(*list, L::rows());
    logic = std::make_shared<FilterPageLogic>(listLogic);
    logic->start();
    // The object belongs to the logic member, which the next call replaces: do not use a reference
    // from an earlier call after that.
    return *logic;
  }
  std::shared_ptr<FilterListLogic> listLogic;
  std::shared_ptr<FilterPageLogic> logic;
};

TEST_F(FilterPageTest, ListOperationsChangeTheRowsAndTheCurrentLine) {
  // Positions count from 1, and 0 is the position of an empty list. In the tokens, A and B are
  // record lines, G1 and G2 are group lines and | is the group bar.
  struct Case {
    const char* what;
    Tokens before;
    size_t at;
    std::function<void(FilterPageLogic&)> act;
    Tokens after;
    size_t current;
  };
  auto orLine = [](FilterPageLogic& p) { p.flt_or(); };
  auto open = [](FilterPageLogic& p) { p.flt_parens("("); };
  auto close = [](FilterPageLogic& p) { p.flt_parens(")"); };
  auto del = [](FilterPageLogic& p) { p.flt_del(); };
  // When the last group line goes, the bar goes with it, and the position counts the rows that
  // remain: in A | G1 OR, deleting row 3 also removes row 2, so the OR that was row 4 is current
  // as row 2. While G2 remains, the bar stays.
  const std::vector<Case> cases = {
      {"Or on the last line appends", {"A", "B"}, 2, orLine, {"A", "B", "OR"}, 3},
      {"Or elsewhere inserts before", {"A", "B"}, 1, orLine, {"OR", "A", "B"}, 1},
      {"( on an OR line goes after it", {"A", "OR", "B"}, 2, open, {"A", "OR", "(", "B"}, 3},
      {"( on a condition goes before it", {"A", "B"}, 2, open, {"A", "(", "B"}, 2},
      {"( on ( adds a level", {"(", "A", ")"}, 1, open, {"((", "A", ")"}, 1},
      {"( in an empty list", {}, 0, open, {"("}, 1},
      {") goes after the line", {"(", "A", "B"}, 2, close, {"(", "A", ")", "B"}, 3},
      {") on )) adds a level", {"((", "A", "))"}, 3, close, {"((", "A", ")))"}, 3},
      {"Delete on (( leaves (", {"((", "A", "))"}, 1, del, {"(", "A", "))"}, 1},
      {"Delete on ) removes it", {"(", "A", ")"}, 3, del, {"(", "A"}, 2},
      {"Delete the last line", {"A", "B"}, 2, del, {"A"}, 1},
      {"Delete the only group line", {"A", "|", "G1"}, 3, del, {"A"}, 1},
      {"... with an OR after it", {"A", "|", "G1", "OR"}, 3, del, {"A", "OR"}, 2},
      {"... with a closing line after it", {"A", "|", "(", "G1", ")"}, 4, del, {"A", "(", ")"}, 3},
      {"Delete one of two group lines", {"A", "|", "G1", "G2"}, 3, del, {"A", "|", "G2"}, 3},
  };
  for (const Case& c : cases) {
    FilterPageLogic& p = page(c.before, c.at);
    // page() clears the flag before it starts the page; clearing it again here means that only the
    // operation can have set it.
    L::setChange(false);
    c.act(p);
    EXPECT_EQ(tokens(), c.after) << c.what;
    EXPECT_EQ(L::pos(), c.current) << c.what;
    EXPECT_TRUE(L::change()) << c.what;
  }
}

TEST_F(FilterPageTest, TheGroupBarStaysBetweenRecordAndGroupLines) {
  struct Case {
    const char* what;
    Tokens before;
    std::function<void(FilterPageLogic&)> act;
    Tokens after;
    size_t current;
  };
  // A move that would put a record line below the bar or a group line above it leaves the rows as
  // they were, with the same line current. When fl_pos_whn finds both group lines above the bar,
  // they end below it in reversed order, G2 before G1, with G2 current.
  const std::vector<Case> cases = {
      {"a record line dragged below the bar", {"A", "|", "G1", "G2"},
       [](FilterPageLogic& p) { p.moveRow(1, 4); }, {"A", "|", "G1", "G2"}, 1},
      {"a group line dragged above it", {"A", "B", "|", "G1"},
       [](FilterPageLogic& p) { p.moveRow(4, 1); }, {"A", "B", "|", "G1"}, 4},
      {"two group lines above it", {"G1", "G2", "A", "|"},
       [](FilterPageLogic& p) { p.fl_pos_whn(); }, {"A", "|", "G2", "G1"}, 3},
      {"Ctrl+Up on the first group line", {"A", "|", "G1"},
       [](FilterPageLogic& p) {
         L::setPos(3);
         p.moveCurrent(-1);
       },
       {"A", "|", "G1"}, 3},
      {"Ctrl+Down on the last record line", {"A", "|", "G1"},
       [](FilterPageLogic& p) {
         L::setPos(1);
         p.moveCurrent(1);
       },
       {"A", "|", "G1"}, 1},
      {"an OR line may cross it", {"A", "OR", "|", "G1"},
       [](FilterPageLogic& p) { p.moveRow(2, 4); }, {"A", "|", "G1", "OR"}, 4},
      {"Ctrl+Down among record lines", {"A", "B", "|", "G1"},
       [](FilterPageLogic& p) {
         L::setPos(1);
         p.moveCurrent(1);
       },
       {"B", "A", "|", "G1"}, 2},
  };
  for (const Case& c : cases) {
    FilterPageLogic& p = page(c.before, 1);
    c.act(p);
    EXPECT_EQ(tokens(), c.after) << c.what;
    EXPECT_EQ(L::pos(), c.current) << c.what;
  }
}

TEST_F(FilterPageTest, DeleteWaitsOneSecondAfterAnEditOrAnAdd) {
  FilterPageLogic& p = page({"A", "B"}, 1);
  // A line editor that accepts the line being added with a value of its own.
  p.editLine = [] {
    // Stands for the editor that both ADD and MODIFY open. For ADD it packs the line with
    // L::slot(), the slot set aside for the new line, and adds the row itself; for MODIFY it
    // accepts without changing anything.
    model::FilterLine l = L::line();
    if (shell::textSetting("fl_opt") == "ADD") {
      l.key = "Colour" + std::string(22, ' ');
      l.value = "VC";
      L::rows()->add(flt_prompt(l, L::slot()));
    }
    return true;
  };
  p.fl_opt_val("DELETE");
  EXPECT_EQ(tokens(), (Tokens{"B"})) << "long after the list opened";
  p.fl_opt_val("ADD");
  EXPECT_EQ(tokens(), (Tokens{"B", "C"}));
  EXPECT_EQ(L::pos(), 2u);
  EXPECT_EQ(L::slotValue(readRow(rows().text(1)).slot), "VB") << "the other line keeps its value";
  EXPECT_EQ(L::slotValue(readRow(rows().text(2)).slot), "VC");
  // The clock is moved by hand. At 999 ms after the add Delete is still ignored, and 1 ms more, at
  // 1000, it works. After MODIFY the clock stands still, so Delete is ignored again.
  t.nowMillis() += 999;
  p.fl_opt_val("DELETE");
  EXPECT_EQ(tokens(), (Tokens{"B", "C"})) << "within the second";
  t.nowMillis() += 1;
  p.fl_opt_val("DELETE");
  EXPECT_EQ(tokens(), (Tokens{"B"}));
  p.fl_opt_val("MODIFY");
  p.fl_opt_val("DELETE");
  EXPECT_EQ(tokens(), (Tokens{"B"})) << "right after an edit";
}

TEST_F(FilterPageTest, AnAddTheEditorCancelsOrThatHasNoEditorLeavesTheList) {
  FilterPageLogic& p = page({"A", "B"}, 1);
  const size_t slots = L::slotCount();
  const int beeps = host->beeps();
  // Without an editor ADD leaves the rows and the current line alone, but its slot has been
  // reserved by then and is not given back, so slotCount() grows.
  p.editLine = nullptr;
  p.fl_opt_val("ADD");
  EXPECT_EQ(host->beeps(), beeps + 1) << "no line editor yet";
  EXPECT_EQ(tokens(), (Tokens{"A", "B"}));
  EXPECT_EQ(L::cnt(), 2u);
  EXPECT_EQ(L::pos(), 1u);
  EXPECT_FALSE(p.adding());
  EXPECT_GT(L::slotCount(), slots) << "the new line had a slot of its own";
}

TEST_F(FilterPageTest, OkRunsTheChecksAndAtRunTimeNamesTheFirstUnansweredRequiredLine) {
  // The checks tidy the ORs before they confirm: the leading one goes and the doubled one becomes
  // single, which leaves A OR B.
  FilterPageLogic& p = page({"OR", "A", "OR", "OR", "B"}, 1);
  EXPECT_TRUE(p.okPressed());
  EXPECT_EQ(tokens(), (Tokens{"A", "OR", "B"}));
  EXPECT_EQ(listLogic->ended(), "OK");

  page({"(", "A"}, 1);
  EXPECT_FALSE(logic->okPressed());
  EXPECT_EQ(listLogic->ended(), "") << "a refused OK confirms nothing";
  EXPECT_EQ(logic->state().focus, FilterPageState::Focus::List);

  openList(true);
  host->clearShown();
  model::FilterLine optional = line("A"), required = line("B");
  optional.asked = required.asked = true;
  optional.modify = required.modify = "Val";
  optional.required = false;
  optional.value = required.value = "";
  rows().clear();
  rows().add(flt_prompt(optional, 1));
  rows().add(flt_prompt(required, 2));
  L::setPos(1);
  listLogic = std::make_shared<FilterListLogic>(*list, L::rows());
  logic = std::make_shared<FilterPageLogic>(listLogic);
  logic->start();
  EXPECT_FALSE(logic->okPressed());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("line 2 "), std::string::npos) << messages()[0];
  EXPECT_EQ(L::pos(), 2u);
  // The answer goes into the slot only and the row is not packed again, so the check has to read
  // values by way of the slot.
  L::setSlotValue(2, "BLUE");
  EXPECT_TRUE(logic->okPressed()) << "the optional line left unanswered does not stop OK";
}

TEST_F(FilterPageTest, ARequestThatMayNotBeChangedEnablesNothingThatChangesIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, Value>> values;
    bool locked;
  };
  // Both cases with locked filters run as ANN at level B rather than the fixture's *: a request
  // owned by BOB is closed to her, her own is not.
  const std::vector<Case> cases = {
      {"held by another user", {{"ed_locked", Value::logical(false)}}, true},
      {"filters locked, another owner",
       {{"rq_lockflt", Value::logical(true)}, {"rq_user", Value::text("BOB")}, {"vx_seclvl", Value::text("B")},
        {"pf_user", Value::text("ANN")}},
       true},
      {"filters locked, the owner",
       {{"rq_lockflt", Value::logical(true)}, {"rq_user", Value::text("ANN")}, {"vx_seclvl", Value::text("B")},
        {"pf_user", Value::text("ANN")}, {"pf_parens", Value::logical(true)}},
       false},
  };
  for (const Case& c : cases) {
    set("ed_locked", Value::logical(true));
    set("rq_lockflt", Value::logical(false));
    set("rq_name", Value::text("CARS"));
    set("ed_new", Value::logical(false));
    for (const auto& [name, v] : c.values) set(name, v);
    FilterPageLogic& p = page({"A", "OR", "B"}, 1);
    const FilterPageState& s = p.state();
    // For a locked request all of these must be off; for an open one a single one that is on is
    // enough.
    const bool any = s.edit || s.add || s.orLine || s.open || s.close || s.del || s.distinct || s.aarOptions ||
                     s.topN || s.unionButton;
    EXPECT_EQ(any, !c.locked) << c.what;
    // The operations are called directly, whatever the buttons show, so on a locked request they
    // have to refuse by themselves.
    p.fl_opt_val("OR");
    p.flt_parens("(");
    p.fl_opt_val("DELETE");
    p.setDistinct(true);
    if (c.locked) {
      EXPECT_EQ(tokens(), (Tokens{"A", "OR", "B"})) << c.what;
      EXPECT_EQ(s.focus, FilterPageState::Focus::Ok) << c.what;
    } else {
      EXPECT_NE(tokens(), (Tokens{"A", "OR", "B"})) << c.what;
    }
  }
}

TEST_F(FilterPageTest, RunTimeModeShowsOnlyWhatARunMayChange) {
  set("pf_advaar", Value::logical(true));
  set("pf_topten", Value::logical(true));
  set("out_type", Value::text("Report"));
  set("flt_advspi", Value::text("Pick one make."));
  FilterPageLogic& design = page({"A"}, 1);
  EXPECT_TRUE(design.shown().distinct && design.shown().aarOptions && design.shown().topN &&
              design.shown().unionButton);
  EXPECT_FALSE(design.shown().heading || design.shown().runHelp || design.shown().dictionary);
  openList(true);
  // The settings that showed these parts in design mode are still on, so it is run-time mode that
  // hides them. This call also replaces the page that design refers to.
  FilterPageLogic& run = page({"A"}, 1);
  const FilterPageShown& s = run.shown();
  EXPECT_FALSE(s.distinct || s.aarOptions || s.unionButton || s.dictionary || s.topN);
  EXPECT_TRUE(s.heading && s.runHelp);
  EXPECT_FALSE(run.state().add || run.state().orLine) << "no permission to add lines";
  EXPECT_FALSE(run.state().edit) << "a line whose modify mode is No";
}

TEST_F(FilterPageTest, TheWizardsButtonsSetTheNextVerb) {
  set("rq_wizard", Value::logical(true));
  set("ed_optbtn", Value::text(""));
  set("rq_optbtn", Value::text(""));
  set("ed_change", Value::logical(false));
  struct Case {
    const char* type;
    bool (FilterPageLogic::*press)();
    const char* verb;
  };
  const std::vector<Case> cases = {
      {"Cross-Tab", &FilterPageLogic::wiznext, "OUTPUT"}, {"Detail", &FilterPageLogic::wiznext, "SORT"},
      {"Cross-Tab", &FilterPageLogic::wizback, ""},       {"Detail", &FilterPageLogic::wizback, "FIELD"},
  };
  for (const Case& c : cases) {
    set("rq_reqtype", Value::text(c.type));
    set("ed_optbtn", Value::text("X"));
    FilterPageLogic& p = page({"A"}, 1);
    EXPECT_TRUE(p.wizard());
    EXPECT_FALSE(p.closeBox());
    EXPECT_TRUE(((*logic).*c.press)()) << c.type;
    // The verb was preset to X, so the empty verb expected for Cross-Tab's Back has really been
    // written and was not just left over.
    EXPECT_EQ(shell::textSetting("ed_optbtn"), c.verb) << c.type;
    EXPECT_EQ(listLogic->ended(), "OK") << "the driver keeps the lines";
  }
  set("rq_reqtype", Value::text("Detail"));
  EXPECT_EQ(page({"A"}, 1).steps().size(), 5u);
  EXPECT_EQ(logic->step(), 3);
}

TEST_F(FilterPageTest, FinishRunsThePreviewThroughTheDispatcherAndEndsByTheChangeFlag) {
  set("rq_wizard", Value::logical(true));
  set("rq_reqtype", Value::text("Detail"));
  using Finish = shell::testing::StandIn<shell::ReqFinishDialog>;
  shell::testing::KeepClass keep{"vxreqfin", "vxforms"};
  Finish::install("vxreqfin", "vxforms");
  Finish::act = [](shell::ReqFinishDialog& d) { d.ok(); };
  // dispatch returns nothing, so the save reports through ed_change: cleared means saved, and
  // wizfinish ends with DONE; still set means it did not happen, and the verb ends empty.
  for (bool saves : {true, false}) {
    set("ed_change", Value::logical(true));
    set("ed_optbtn", Value::text(""));
    FilterPageLogic& p = page({"A"}, 1);
    std::vector<std::string> dispatched;
    p.dispatch = [&] {
      // The verb is noted at the moment of the call, since PREVIEW has been replaced by the time
      // wizfinish returns.
      dispatched.push_back(shell::textSetting("ed_optbtn"));
      if (saves) set("ed_change", Value::logical(false));
    };
    // A save that does not happen keeps the step open instead of abandoning the request.
    EXPECT_EQ(p.wizfinish(), saves);
    EXPECT_EQ(dispatched, std::vector<std::string>{"PREVIEW"});
    EXPECT_EQ(shell::textSetting("ed_optbtn"), saves ? "DONE" : "");
    EXPECT_TRUE(shell::flagSetting("rq_wizfin"));
  }
  Finish::act = [](shell::ReqFinishDialog& d) { d.cancel(); };
  FilterPageLogic& p = page({"A"}, 1);
  p.dispatch = [] { ADD_FAILURE() << "nothing is run after the finish dialog's Cancel"; };
  EXPECT_FALSE(p.wizfinish());
}

TEST_F(FilterPageTest, TheStepListLeavesTheFilterStepOnlyWhenItsChecksPass) {
  set("rq_wizard", Value::logical(true));
  set("rq_reqtype", Value::text("Detail"));
  // Position 3 is left out because it is the filter step itself, tried below. For position 1 the
  // verb equals the preset one, so only the return value and the OK show that the step was left.
  for (auto [position, verb] : {std::pair{1, "FILTER"}, {2, "FIELD"}, {4, "SORT"}, {5, "OUTPUT"}}) {
    SCOPED_TRACE(position);
    set("ed_optbtn", Value::text("FILTER"));
    FilterPageLogic& p = page({"A"}, 1);
    EXPECT_TRUE(p.wizstep(position));
    EXPECT_EQ(shell::textSetting("ed_optbtn"), verb);
    EXPECT_EQ(listLogic->ended(), "OK") << "the driver keeps the lines";
  }
  set("ed_optbtn", Value::text("FILTER"));
  EXPECT_FALSE(page({"A"}, 1).wizstep(3)) << "its own step";
  // An opening parenthesis never closed fails the checks: the step stays.
  FilterPageLogic& p = page({"(", "A"}, 1);
  EXPECT_FALSE(p.wizstep(4));
  EXPECT_FALSE(p.wizback());
  EXPECT_EQ(shell::textSetting("ed_optbtn"), "FILTER");
}

TEST_F(FilterPageTest, CancelAfterTopNPutsBackTheLinesItWroteIntoTheRequest) {
  for (bool cancel : {true, false}) {
    model::writeFilterLines({line("A"), line("OR"), line("B")});
    FilterPageLogic& p = page({"A", "OR", "B"}, 1);
    // On row 1 the OR goes in before the line, so Top N writes four lines, OR A OR B, over the
    // three stored ones. Index 1 below tells the two apart: it is A in the written lines and OR in
    // the stored ones.
    p.flt_or();
    p.flt_topten();
    EXPECT_EQ(model::filterLines().size(), 4u) << "written back before the dialog";
    if (cancel) p.cancelPressed();
    p.unload();  // Cancel, or the close box
    EXPECT_EQ(model::filterLines().size(), 3u) << cancel;
    EXPECT_EQ(model::filterLines()[1].opr, "OR") << cancel;
  }
}

TEST_F(FilterPageTest, ALockedRequestKeepsItsLinesThroughTheDriver) {
  using Form = shell::testing::StandIn<FilterListLogic>;
  shell::testing::KeepClass keep{"vxreqflt", "vxforms"};
  Form::install("vxreqflt", "vxforms");
  set("ed_locked", Value::logical(false));
  set("rq_fltvars", Value::text("the stored filter"));
  set("ed_change", Value::logical(false));
  model::writeFilterLines({line("A"), line("OR"), line("B")});
  for (bool ok : {true, false}) {
    Form::act = [&](FilterListLogic& f) {
      // The pointer is built on an empty owner, so it never deletes the form: f belongs to the
      // caller, and p is gone before this function returns.
      FilterPageLogic p(std::shared_ptr<FilterListLogic>(std::shared_ptr<void>(), &f));
      p.start();
      p.moveRow(3, 1);
      p.fl_opt_val("DELETE");
      p.flt_or();
      if (ok) p.okPressed();
      p.unload();
    };
    vxreqflt();
    ASSERT_EQ(model::filterLines().size(), 3u) << ok;
    EXPECT_EQ(model::filterLines()[0].value, "VA") << ok;
    EXPECT_EQ(shell::textSetting("rq_fltvars"), "the stored filter") << ok;
    EXPECT_FALSE(shell::flagSetting("ed_change")) << ok;
  }
}

TEST_F(FilterPageTest, InManagerModeOkCancelAndClosingReturnToTheRequestManagerExceptAtRunTime) {
  set("rq_reqmgr", Value::logical(true));
  const std::vector<std::pair<const char*, std::function<void(FilterPageLogic&)>>> ends = {
      {"OK", [](FilterPageLogic& p) { EXPECT_TRUE(p.okPressed()); }},
      {"Cancel", [](FilterPageLogic& p) { p.cancelPressed(); }},
      {"the close box", [](FilterPageLogic& p) { p.unload(); }},
  };
  // The verb is emptied before each ending, so REQMGR can only come from that ending and not from
  // the one before.
  for (const auto& [what, end] : ends) {
    set("ed_optbtn", Value::text(""));
    end(page({"A"}, 1));
    EXPECT_EQ(shell::textSetting("ed_optbtn"), "REQMGR") << what;
  }
  // A run that opens the form (Edit Entire Filter) goes on or ends there: no editor page is chosen.
  openList(true);
  for (const auto& [what, end] : ends) {
    set("ed_optbtn", Value::text(""));
    end(page({"A"}, 1));
    EXPECT_EQ(shell::textSetting("ed_optbtn"), "") << "at run time: " << what;
  }
}

}  // namespace
}  // namespace editor::testing
