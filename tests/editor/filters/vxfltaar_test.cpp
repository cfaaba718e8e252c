// The Ask at Runtime Options dialog: each run-time mode set through the choice list and read back, the
// choices that are refused, the ask texts following the mode, the option group and the add-and-delete
// box, the help text's memo window, and what the driver writes back into the classic list after OK,
// Cancel and the close box.

#include "editor/filters/vxfltaar.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "../../shell/standins.h"
#include "editor/textdialogs.h"
#include "filterlistfixture.h"

namespace editor::testing {
namespace {

using L = FilterListValues;
using Logic = AskOptionsLogic;
using model::AskMode;
using Dialog = shell::testing::StandIn<AskOptionsLogic>;
using Memo = shell::testing::StandIn<MemoEditor>;

// Builds a condition line on the item Make. asked is derived from modify: "No" gives a line that
// is not asked, while "Val" and "Yes" give one that is. Without further arguments the line is not
// asked and entry is required.
model::FilterLine condition(const std::string& value, const std::string& modify = "No", bool required = true,
                            bool prompt = false) {
  model::FilterLine l;
  l.key = "Make" + std::string(24, ' ');
  l.negation = "Is", l.opr = "Like", l.value = value, l.modify = modify;
  l.required = required, l.promptIfEmpty = prompt, l.asked = modify != "No";
  return l;
}
// An OR or parenthesis line: only the operator is filled, the key and value stay empty.
model::FilterLine structural(const std::string& opr) {
  model::FilterLine l;
  l.opr = opr;
  return l;
}

// A chooser that answers from a script and notes every opening.
struct Script {
  explicit Script(std::deque<int> a = {}) : answers(std::move(a)) {}
  std::deque<int> answers;
  int opened = 0;
  std::vector<int> highlighted;
  // The returned function holds a pointer to this Script, so the Script must outlive the call it
  // is passed to and must not be moved in between.
  Logic::Chooser chooser() {
    return [this](const std::vector<Logic::Choice>&, int h) {
      ++opened;
      highlighted.push_back(h);
      // aar_change opens the list again after a refused choice. Escape once the script is used up
      // ends that loop, and the extra opening is counted too.
      if (answers.empty()) return Logic::kEscape;
      const int a = answers.front();
      answers.pop_front();
      return a;
    };
  }
};

class AskOptionsTest : public FilterListFixture {
 protected:
  // keepDialog and keepMemo are members, so they are built before this body runs and exist before
  // install() changes which class the two names give.
  AskOptionsTest() {
    Dialog::install("vxfltaar", "vxforms");
    Memo::install("vxedttxt", "vxeditor");
  }
  // Numbers the rows from 1, as size() is read before the row is added, and makes the first one
  // current. entireFilter chooses between the two settings of the option group.
  static Logic logicOf(const std::vector<model::FilterLine>& lines, bool entireFilter = true) {
    std::vector<AskOptionRow> rows;
    for (const model::FilterLine& l : lines) rows.push_back({l, rows.size() + 1, "Make Is Like " + l.value});
    model::FilterSettings s;
    s.advancedRuntime = entireFilter;
    return Logic(rows, 1, s);
  }
  shell::testing::KeepClass keepDialog{"vxfltaar", "vxforms"}, keepMemo{"vxedttxt", "vxeditor"};
};

TEST_F(AskOptionsTest, EachModeIsSetAndReadBack) {
  struct Case {
    AskMode mode;
    std::string modify;
    bool asked, required, prompt;
    const char* listed;
  };
  // Three modes share the modify value "Val" and differ only in required and promptIfEmpty; the
  // fourth is known by "Yes" alone. currentMode() has to tell them apart from these fields.
  const std::vector<Case> cases = {
      {AskMode::EntryRequired, "Val", true, true, false, "Data Value - Entry Required"},
      {AskMode::IgnoreIfBlank, "Val", true, false, false, "Data Value - Ignore If Blank"},
      {AskMode::PromptIfEmpty, "Val", true, false, true, "Data Value - Ignore (Prompt)"},
      {AskMode::AnyPart, "Yes", true, false, false, "Any part of this condition"},
  };
  for (const Case& c : cases) {
    Logic logic = logicOf({condition("RED")});
    Script script{std::deque<int>{Logic::choiceOf(c.mode)}};
    logic.aar_change(script.chooser());
    const model::FilterLine& l = logic.rows()[0].line;
    EXPECT_EQ(l.modify, c.modify) << c.listed;
    EXPECT_EQ(std::tuple(l.asked, l.required, l.promptIfEmpty), std::tuple(c.asked, c.required, c.prompt))
        << c.listed;
    EXPECT_EQ(logic.currentMode(), c.mode) << c.listed;
    EXPECT_TRUE(logic.changed()) << c.listed;
    const std::string shown = logic.List_dsp(1);
    // List_dsp counts lines from 1, while rows() is indexed from 0. The mode text follows the
    // display width and two blanks.
    EXPECT_EQ(shown.substr(Logic::kDisplayWidth + 2), c.listed);
    // Back to "Nothing": the list opens on the mode just set.
    Script back{std::deque<int>{Logic::choiceOf(AskMode::Nothing)}};
    // Nothing is accepted here because the line still holds the real value RED; a line whose value
    // is an ask text refuses it, as the next test shows.
    logic.aar_change(back.chooser());
    EXPECT_EQ(back.highlighted, std::vector<int>{Logic::choiceOf(c.mode)});
    EXPECT_EQ(logic.rows()[0].line.modify, "No") << c.listed;
    EXPECT_FALSE(logic.rows()[0].line.asked) << c.listed;
  }
}

TEST_F(AskOptionsTest, RefusedChoicesBeepAndReopenTheList) {
  struct Case {
    const char* what;
    model::FilterLine line;
    bool entireFilter;
    std::deque<int> answers;
    // opened includes the last opening, which the empty script answers with Escape and which makes
    // no beep. One refused choice therefore gives 2 openings and 1 beep, and two closings give 3
    // and 2. Lines that cannot be asked at all beep without opening the list.
    int opened, beeps;
  };
  const int nothing = Logic::choiceOf(AskMode::Nothing), anyPart = Logic::choiceOf(AskMode::AnyPart);
  model::FilterLine otherItem = condition("Colour");
  otherItem.valueKind = "Data_Item";
  const std::vector<Case> cases = {
      {"Nothing on an asked line", condition("(ask at runtime)", "Val"), true, {nothing}, 2, 1},
      {"Nothing on an optional line", condition("(ask [optional])", "Val", false), true, {nothing}, 2, 1},
      {"any part with values only", condition("RED"), false, {anyPart}, 2, 1},
      {"the title", condition("RED"), true, {0}, 2, 1},
      {"the separator", condition("RED"), true, {1}, 2, 1},
      {"closed without a choice", condition("RED"), true, {Logic::kClosed, Logic::kClosed}, 3, 2},
      {"the current mode", condition("RED"), true, {nothing}, 1, 0},
      {"an OR line", structural("OR"), true, {}, 0, 1},
      {"a parenthesis", structural("(("), true, {}, 0, 1},
      {"another data item", otherItem, true, {}, 0, 1},
  };
  for (const Case& c : cases) {
    Logic logic = logicOf({c.line}, c.entireFilter);
    // The host's beep count runs on from case to case, so only the difference belongs to this one.
    const int before = host->beeps();
    Script script(c.answers);
    logic.aar_change(script.chooser());
    EXPECT_EQ(script.opened, c.opened) << c.what;
    EXPECT_EQ(host->beeps() - before, c.beeps) << c.what;
    EXPECT_EQ(logic.rows()[0].line.modify, c.line.modify) << c.what;
    EXPECT_FALSE(logic.changed()) << c.what;
  }
  // A subquery line cannot be asked either, and the button says so.
  Logic subquery = logicOf({condition("RED")});
  // The subquery mark is in the row's display text only; the line itself is the same plain
  // condition. The object named subquery holds the unmarked line for comparison, and sub holds the
  // marked one.
  std::vector<AskOptionRow> rows = {{condition("RED"), 1, "Make  (Subquery)"}};
  Logic sub(rows, 1, {});
  EXPECT_FALSE(sub.aar_readshow().change);
  EXPECT_TRUE(subquery.aar_readshow().change);
  EXPECT_FALSE(Logic({}, 1, {}).aar_readshow().change) << "an empty list";
}

// Walks one line through the modes in turn: the two optional modes share the text "(ask
// [optional])", and Entry Required brings back "(ask at runtime)". The row's display text has to
// change with the value, or the list would show the old wording.
TEST_F(AskOptionsTest, TheAskTextFollowsTheMode) {
  Logic logic = logicOf({condition("(ask at runtime)", "Val")});
  Script ignore{std::deque<int>{Logic::choiceOf(AskMode::IgnoreIfBlank)}};
  logic.aar_change(ignore.chooser());
  EXPECT_EQ(logic.rows()[0].line.value, "(ask [optional])");
  EXPECT_NE(logic.List_dsp(1).find("Make Is Like (ask [optional])"), std::string::npos) << logic.List_dsp(1);
  Script prompt{std::deque<int>{Logic::choiceOf(AskMode::PromptIfEmpty)}};
  logic.aar_change(prompt.chooser());
  EXPECT_EQ(logic.rows()[0].line.value, "(ask [optional])");
  Script required{std::deque<int>{Logic::choiceOf(AskMode::EntryRequired)}};
  logic.aar_change(required.chooser());
  EXPECT_EQ(logic.rows()[0].line.value, "(ask at runtime)");
  EXPECT_EQ(logic.currentMode(), AskMode::EntryRequired);
}

TEST_F(AskOptionsTest, ValuesOnlyClearsBothPermissionsAndIsRefusedWhileALineIsWhollyEdited) {
  Logic logic = logicOf({condition("RED")}, false);
  EXPECT_FALSE(logic.aar_readshow().addDelete);
  logic.adv_val(Logic::kEntireFilter);
  EXPECT_TRUE(logic.settings().advancedRuntime);
  EXPECT_TRUE(logic.aar_readshow().addDelete && logic.aar_readshow().texts);
  logic.add_val(true);
  EXPECT_TRUE(logic.settings().allowAdd && logic.settings().allowDelete);
  logic.adv_val(Logic::kValuesOnly);
  EXPECT_FALSE(logic.settings().allowAdd);
  EXPECT_FALSE(logic.settings().allowDelete);
  // changed() is false after two switches and a tick, so it goes by the difference from the
  // starting state and not by whether anything was clicked.
  EXPECT_FALSE(logic.changed()) << "back where it started";

  // The first line has modify "Yes", so the whole condition may be edited at run time, which
  // values only does not permit. The refusal must leave option() on the entire filter and keep the
  // permissions given just before.
  Logic anyPart = logicOf({condition("RED", "Yes", false), structural("OR"), condition("BLUE")});
  anyPart.add_val(true);
  anyPart.adv_val(Logic::kValuesOnly);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("Requires Advanced Runtime Options"), std::string::npos);
  EXPECT_EQ(anyPart.option(), Logic::kEntireFilter);
  EXPECT_TRUE(anyPart.settings().advancedRuntime);
  EXPECT_TRUE(anyPart.settings().allowAdd) << "a refused switch changes nothing";
}

TEST_F(AskOptionsTest, TheListShowsFortyFourColumnsAndTheMode) {
  // The text is 106 characters long and is cut to 44: the 16 of "Make Is Like RED" and 28 blanks,
  // then 2 blanks and the mode. The parenthesis is set to the right, 43 blanks and one character,
  // and the OR line loses its word because its 50 dashes already fill the width. Neither of these
  // two shows a mode.
  std::vector<AskOptionRow> rows = {{condition("RED"), 1, std::string("Make Is Like RED") + std::string(90, ' ')},
                                    {structural(")"), 0, ")"},
                                    {structural("OR"), 0, std::string(50, '-') + " OR "}};
  Logic logic(rows, 1, {});
  EXPECT_EQ(logic.List_dsp(1), "Make Is Like RED" + std::string(28, ' ') + "  Nothing");
  EXPECT_EQ(logic.List_dsp(2), std::string(43, ' ') + ")  ");
  EXPECT_EQ(logic.List_dsp(3), std::string(44, '-') + "  ");
}

TEST_F(AskOptionsTest, TheHelpTextIsEditedInTheMemoWindow) {
  Logic logic = logicOf({condition("RED")});
  logic.setHelp("Old help");
  std::string title;
  bool readOnly = true;
  // act plays the user while the memo window is open. title and readOnly start with values the
  // checks would reject, so the test cannot pass if act is not run.
  Memo::act = [&](MemoEditor& m) {
    title = m.title();
    readOnly = m.readOnly();
    m.setText("Pick the cars of one make.");
    m.close();
  };
  logic.edithelpval();
  EXPECT_EQ(title, "Edit the Runtime Help");
  EXPECT_FALSE(readOnly);
  EXPECT_EQ(logic.settings().runtimeHelp, "Pick the cars of one make.");
  // The work area used for the memo must be closed again after the edit.
  EXPECT_EQ(rt::session().find("MemoEdit"), nullptr);
}

// Fills the classic list with an asked line, an OR and a plain condition, so that vxfltaar() can
// be run as a whole and its effect read from the list.
class AskOptionsDriverTest : public AskOptionsTest {
 protected:
  AskOptionsDriverTest() {
    rows().clear();
    for (const model::FilterLine& l : {condition("(ask at runtime)", "Val"), structural("OR"), condition("RED")}) {
      // Taken before the row is added, so the slots run 1, 2, 3 along with the rows.
      const size_t slot = rows().count() + 1;
      rows().add(flt_prompt(l, slot));
    }
    L::setPos(3);
    model::FilterSettings s;
    s.advancedRuntime = true;
    s.runtimeHelp = "Old help";
    L::setSettings(s);
    // Cleared last, so that a change mark found after the driver has run was set by the driver.
    L::setChange(false);
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const fl_pop::Row& r : rows().rows()) out.push_back(r.text);
    return out;
  }
};

// The rows come back with the same text, so the change mark has to come from the settings and not
// from a comparison of the rows.
TEST_F(AskOptionsDriverTest, OkWithOnlyTheHelpTextChangedMarksTheFilterChanged) {
  const std::vector<std::string> before = texts();
  size_t current = 0;
  Dialog::act = [&](Logic& d) {
    current = d.current();
    d.setHelp("New help");
    d.ok();
  };
  vxfltaar();
  EXPECT_EQ(current, 3u) << "opens on the list's current line";
  EXPECT_TRUE(L::change());
  EXPECT_EQ(L::settings().runtimeHelp, "New help");
  EXPECT_EQ(texts(), before) << "the same rows again";
}

TEST_F(AskOptionsDriverTest, OkWritesTheModesBackIntoTheRows) {
  Dialog::act = [&](Logic& d) {
    d.setCurrent(1);
    Script script{std::deque<int>{Logic::choiceOf(AskMode::IgnoreIfBlank)}};
    d.aar_change(script.chooser());
    d.ok();
  };
  vxfltaar();
  // The row text is read back into a line and a slot number. The value is then looked up by that
  // slot, so the row and the stored value are both checked to follow the new mode.
  const ListRow first = readRow(rows().text(1));
  EXPECT_FALSE(first.line.required);
  EXPECT_EQ(L::slotValue(first.slot), "(ask [optional])");
  // Only the first three characters are compared in the row, where the value may be followed by
  // more; the slot must hold exactly RED.
  EXPECT_EQ(readRow(rows().text(3)).line.value.substr(0, 3), "RED") << "other lines keep their values";
  EXPECT_EQ(L::slotValue(readRow(rows().text(3)).slot), "RED");
  EXPECT_TRUE(L::change());
}

TEST_F(AskOptionsDriverTest, CancelOrTheCloseBoxLeaveTheListAndTheOptionsAsTheyWere) {
  const std::vector<std::string> before = texts();
  const model::FilterSettings settings = L::settings();
  const std::vector<model::FilterLine> stored = model::filterLines();
  // In the first round the dialog ends through cancel(); in the second, act returns without ending
  // it, which stands for the close box. Mode, permissions and prompt are all altered beforehand,
  // so each would show if the driver wrote anything back.
  for (bool cancel : {true, false}) {
    Dialog::act = [&](Logic& d) {
      Script script{std::deque<int>{Logic::choiceOf(AskMode::AnyPart)}};
      d.setCurrent(3);
      d.aar_change(script.chooser());
      d.add_val(true);
      d.setPrompt("Choose");
      if (cancel) d.cancel();
    };
    vxfltaar();
    EXPECT_EQ(texts(), before) << cancel;
    EXPECT_EQ(L::settings(), settings) << cancel;
    EXPECT_FALSE(L::change()) << cancel;
    EXPECT_EQ(model::filterLines().size(), stored.size()) << "the request's own arrays are not touched";
  }
}

}  // namespace
}  // namespace editor::testing
