// The grouping options window's logic: the list kept in shape after clicks and moves (as one table over
// small lists, by a jump and by single steps), what OK, Cancel and a view switch write, adding to one
// group or to all, the refusals, the rights and the sort lock, and the weighted average.

#include "editor/vxreqcal.h"

#include <gtest/gtest.h>

#include <functional>

#include "calcfixture.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"

namespace editor {
namespace {

using namespace editor::testing;

// A list line described by its indent, kind and what it is on: "  Break Make", " Calc Sum Price",
// "Form New page".
std::string describe(const CalcWorkingLines& rules, const std::string& line) {
  CalcWorkingLines reader = rules;
  reader.cal_parse(line);
  const std::string key(rt::chars::trimRight(reader.cl_key));
  // A calculation is told by its kind and then its item, a break or format line by its key alone.
  // An empty key adds no space, so a Count without an item gives "Calc Count", while Sum on Price
  // gives "Calc Sum Price".
  std::string what = reader.cl_bartype == "Calc" ? reader.cl_cagop + (key.empty() ? "" : " " + key) : key;
  return std::string(CalcWorkingLines::indentOf(line), ' ') + reader.cl_bartype + " " + what;
}

Strings describeAll(const CalcWorkingLines& rules, const std::vector<CalcListLine>& lines) {
  Strings out;
  for (const CalcListLine& l : lines) out.push_back(describe(rules, l.line));
  return out;
}

// Runs the window's logic without a window: a test opens a form on the stored request values, acts
// on it, ends it and compares what is stored. Lists are compared as described lines, so the column
// layout inside a line does not matter to the expected results.
class CalcOptionsTest : public CalcFixture {
 protected:
  CalcOptionsTest() {
    editedByItsOwner();
    items({{"Price"}, {"Units"}, {"Cost"}, {"Region"}});
  }
  // A visit as the window's Init starts it.
  static std::unique_ptr<CalcOptionsForm> opened() {
    // The values are read here, so whatever rights, locks and lists a case needs must be set
    // before the call.
    auto form = std::make_unique<CalcOptionsForm>();
    form->cal_readwhen();
    return form;
  }
  static Strings shownList(const CalcOptionsForm& form) {
    return describeAll(CalcWorkingLines(), form.selected());
  }
  // Rows count from 1, as the form's own calls take them, and 0 means not found. Callers pass the
  // result straight on, so a misspelt name shows up only in their later checks.
  static size_t rowOf(const CalcOptionsForm& form, const std::string& shown) {
    for (size_t i = 0; i < form.available().size(); ++i)
      if (form.available()[i].shown == shown) return i + 1;
    return 0;
  }
  // Matches the whole description, indent included: "  Break Make" is found, "Break Make" is not.
  // Of two equal lines the first is given.
  static size_t lineOf(const CalcOptionsForm& form, const std::string& described) {
    const Strings lines = shownList(form);
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == described) return i + 1;
    return 0;
  }
  // One text of the names beginning with cal_, cal_opt among them, so comparing it before and
  // after also notices a changed view choice.
  std::string stored() { return t->names().saveGroup("cal_*"); }
};

// ---- the list kept in shape ----

TEST(CalcListShape, MovedLinesGoWhereTheyBelong) {
  // Three groups and the grand total (n = 4) unless a case says otherwise; each line as (kind, key, kind of
  // calculation, indent). A case moves the line at `from` to `to` and asks for the list that follows.
  struct L {
    const char* bartype;
    const char* key;
    const char* cagop;
    size_t indent;
  };
  // The indent is the number of breaks further out, the grand total included: with n = 4 the first
  // has 4 - 1 = 3 and the last 4 - 4 = 0.
  const L b1{"Break", "Make", kGroupBreak, 3}, b2{"Break", "Model", kGroupBreak, 2},
      b3{"Break", "Region", kGroupBreak, 1}, gt{"Break", kGrandTotalKey, kGroupBreak, 0};
  struct Case {
    const char* label;
    std::vector<L> list;
    // Places count from 1, and `to` is the place after the line has been taken out. In the first
    // case Sum Price leaves place 2, Break Model moves up to 2, and the line lands at 3, just
    // below it.
    size_t from, to;
    Strings expected;
    // Where the highlight has to end up: on the moved line, even when that was put back somewhere
    // other than `to`.
    size_t selpos;
    // What cal_selwhen returns. It is true only for the format line turned out of the grand total;
    // a break line put back in order gives false.
    bool movedOut;
  } cases[] = {
      {"a calculation dragged into the next group's lines takes that group's indent",
       {b1, {"Calc", "Price", "Sum", 3}, b2, {"Calc", "", "Count", 2}, b3, gt},
       2,
       3,
       {"   Break Make", "  Break Model", "  Calc Sum Price", "  Calc Count", " Break Region", "Break #Grand Totals#"},
       3,
       false},
      {"the innermost group's break line moved down goes back to the top",
       {b1, {"Calc", "Price", "Sum", 3}, b2, b3, gt},
       1,
       2,
       {"   Break Make", "   Calc Sum Price", "  Break Model", " Break Region", "Break #Grand Totals#"},
       1,
       false},
      {"a break line put above the break line of the group inside it goes back after it",
       {b1, b2, {"Calc", "Price", "Sum", 2}, b3, gt},
       4,
       2,
       {"   Break Make", "  Break Model", " Break Region", " Calc Sum Price", "Break #Grand Totals#"},
       3,
       false},
      {"a break line put below the break line of the group outside it goes back before it",
       {b1, b2, {"Calc", "Price", "Sum", 2}, b3, {"Calc", "Price", "Max", 1}, gt},
       2,
       5,
       {"   Break Make", "   Calc Sum Price", "  Break Model", " Break Region", " Calc Max Price",
        "Break #Grand Totals#"},
       3,
       false},
      {"a format line moved into the grand total goes back before its break line",
       {b1, b2, b3, {"Form", "Repeat hdr if grp continues", "", 1}, gt},
       4,
       5,
       {"   Break Make", "  Break Model", " Break Region", " Form Repeat hdr if grp continues",
        "Break #Grand Totals#"},
       4,
       true},
      {"New page may go to the grand total",
       {b1, b2, b3, {"Form", "New page", "", 1}, gt},
       4,
       5,
       {"   Break Make", "  Break Model", " Break Region", "Break #Grand Totals#", "Form New page"},
       5,
       false},
  };
  CalcWorkingLines rules;
  rules.cl_grpcnt = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Numbers the lines from 1 in order, so in a fresh list each number equals its place. The
    // renumbering check below depends on that.
    auto fresh = [&] {
      CalcList list;
      for (const L& l : c.list)
        list.lines.push_back({++list.barno, rules.cal_prompt(l.bartype, l.key, "", l.cagop, "", l.indent,
                                                             std::string(l.bartype) == "Break" ? -1 : 0)});
      return list;
    };
    // The drag: the line lands at `to` in one move, then the list is put in shape.
    CalcList dragged = fresh();
    CalcListLine moving = dragged.lines[c.from - 1];
    dragged.lines.erase(dragged.lines.begin() + static_cast<std::ptrdiff_t>(c.from - 1));
    // A moved line gets a number not used before. With six lines the first case gives Sum Price
    // number 7 at place 3, which marks the list as changed.
    moving.number = ++dragged.barno;
    dragged.lines.insert(dragged.lines.begin() + static_cast<std::ptrdiff_t>(c.to - 1), moving);
    // The highlight has to follow the line, since cal_selwhen works from the highlighted place and
    // does nothing without one.
    dragged.selpos = c.to;
    EXPECT_EQ(cal_selwhen(dragged, rules), c.movedOut);
    // Lines passed over take the indent of the group they now stand in. When Break Region is
    // dropped above Break Model it goes back right after it, and Sum Price, before that Model's at
    // indent 2, becomes Region's at indent 1.
    EXPECT_EQ(describeAll(rules, dragged.lines), c.expected);
    EXPECT_EQ(dragged.selpos, c.selpos);
    // Every line's number differs from its place when it was moved or rebuilt, so the list counts as changed.
    bool renumbered = false;
    for (size_t i = 0; i < dragged.lines.size(); ++i) renumbered = renumbered || dragged.lines[i].number != i + 1;
    EXPECT_TRUE(renumbered);
    // Clicking again changes nothing more.
    const std::vector<CalcListLine> shaped = dragged.lines;
    EXPECT_FALSE(cal_selwhen(dragged, rules));
    EXPECT_EQ(dragged.lines, shaped);
  }
  // Nothing highlighted: nothing happens.
  CalcList none;
  none.lines.push_back({1, rules.cal_prompt("Calc", "Price", "", "Sum", "", 3)});
  EXPECT_FALSE(cal_selwhen(none, rules));
  EXPECT_EQ(none.lines.size(), 1u);
}

TEST_F(CalcOptionsTest, CtrlStepsGiveTheListsOfOneMove) {
  // The calculations view of the two groups: Make's break, its two calculations, Region's, its count, the
  // grand total's and its maximum.
  struct Case {
    const char* label;
    size_t from, to;
  } cases[] = {{"a calculation two lines down into Region", 2, 4},
               {"Make's break line down", 1, 3},
               {"Region's break line up above Make's", 4, 1},
               {"the count down into the grand total", 5, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    twoGroups();
    auto jumped = opened();
    ASSERT_TRUE(jumped->moveLine(c.from, c.to));
    const Strings once = shownList(*jumped);
    // The first visit ends before the second opens, since both work on the same named cursors of
    // the session; without OK it writes nothing.
    jumped->finish();
    twoGroups();
    auto stepped = opened();
    stepped->select(c.from);
    const bool down = c.to > c.from;
    for (size_t k = 0; k < (down ? c.to - c.from : c.from - c.to); ++k) {
      // The place is asked again before every step because the reshaping may put the line
      // elsewhere than asked. Region's break line goes 4, 3, 2; the last step asks for 1, above
      // Make's, and it returns to 2, which is the list one jump gives.
      const size_t at = stepped->selpos();
      ASSERT_TRUE(stepped->moveLine(at, down ? at + 1 : at - 1));
    }
    EXPECT_EQ(shownList(*stepped), once);
    stepped->finish();
  }
}

// ---- what the endings write ----

TEST_F(CalcOptionsTest, OnlyOkAfterAChangeWrites) {
  struct Case {
    const char* label;
    std::function<void(CalcOptionsForm&)> act;
    const char* ending;  // "OK", "Cancel" or "" (the window closed otherwise)
    bool writes;
  } cases[] = {
      {"OK without a change", [](CalcOptionsForm&) {}, "OK", false},
      {"a click on a line, then OK", [](CalcOptionsForm& f) { f.select(3); }, "OK", false},
      {"views switched, then Cancel", [](CalcOptionsForm& f) { f.chooseView(CalcOptionsForm::c_formats); }, "Cancel",
       false},
      {"views switched, then closed", [](CalcOptionsForm& f) { f.chooseView(CalcOptionsForm::c_all); }, "", false},
      {"a line added, then Cancel", [](CalcOptionsForm& f) { f.cal_addone("Count"); }, "Cancel", false},
      {"views switched, then OK", [](CalcOptionsForm& f) { f.chooseView(CalcOptionsForm::c_formats); }, "OK", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    twoGroups();
    set("ed_change", yes(false));
    const std::string before = stored();
    {
      auto form = opened();
      c.act(*form);
      // An empty ending reaches neither call, so finish alone has to close the visit without
      // writing.
      if (std::string(c.ending) == "OK") form->ok();
      if (std::string(c.ending) == "Cancel") form->cancel();
      form->finish();
    }
    EXPECT_EQ(values.flag("ed_change"), c.writes);
    if (!c.writes) {
      EXPECT_EQ(stored(), before);
    }
    // The only writing case switches to the formats view, so that view is expected by name; a
    // writing case ending in another view would need its own value. The seven calculations must
    // remain although they were not in view when OK was given.
    if (c.writes) {
      EXPECT_EQ(values.number("cal_opt"), CalcOptionsForm::c_formats);
      EXPECT_EQ(calcList().size(), 7u) << "the calculations stay";
    }
    for (const char* cursor : {kCalcLines, kQueriedItems, "VX_Formats"}) EXPECT_FALSE(rt::session().find(cursor));
  }
}

TEST_F(CalcOptionsTest, AllBreaksAddsToEveryGroupAndTheGrandTotalAlone) {
  {
    auto form = opened();
    ASSERT_TRUE(form->addToEnabled());
    ASSERT_TRUE(form->chooseAddTo(2));
    form->highlightAvailable(rowOf(*form, "Units"));
    ASSERT_TRUE(form->cal_addone("Min"));
    // With All Breaks the new line goes to the end of each group's lines: the 7 lines become 10,
    // and the highlight ends on the last one added.
    EXPECT_EQ(shownList(*form), (Strings{"  Break Make", "  Calc Sum Price", "  Calc W-Avg Price", "  Calc Min Units",
                                         " Break Region", " Calc Count", " Calc Min Units", "Break #Grand Totals#",
                                         "Calc Max Price", "Calc Min Units"}));
    EXPECT_EQ(form->selpos(), 10u);
    form->ok();
    form->finish();
  }
  // The stored lines carry parts that the description leaves out, such as the weight Units of the
  // W-Avg, and these must come through the rewriting.
  EXPECT_EQ(calcList(), (Strings{"Make|Group Break||", "Price|Sum||", "Price|W-Avg||Units", "Units|Min||",
                                 "Region|Group Break||", "|Count||", "Units|Min||", "#Grand Totals#|Group Break||",
                                 "Price|Max|Sum|", "Units|Min||"}));
  EXPECT_EQ(values.number("cal_addto"), 2);

  // Only the grand total: "All Breaks" cannot be chosen and a calculation goes to the grand total.
  sorts({});
  family({brk(kGrandTotalKey)}, {{kGrandTotalKey, -1}});
  auto form = opened();
  EXPECT_FALSE(form->addToEnabled());
  EXPECT_FALSE(form->chooseAddTo(2));
  form->highlightAvailable(rowOf(*form, "Price"));
  ASSERT_TRUE(form->cal_addone("Sum"));
  EXPECT_EQ(shownList(*form), (Strings{"Break #Grand Totals#", "Calc Sum Price"}));
}

TEST_F(CalcOptionsTest, RefusalsChangeNothing) {
  struct Case {
    const char* label;
    std::function<bool(CalcOptionsForm&)> act;
    const char* message;  // a part of the message shown; nullptr: none
    int beeps;
  } cases[] = {
      {"removing a break line", [](CalcOptionsForm& f) { f.select(1); return f.cal_delone(); },
       "Group Break bars may not be deleted", 0},
      {"removing in the show-all view",
       [](CalcOptionsForm& f) {
         f.chooseView(CalcOptionsForm::c_all);
         f.select(2);
         return f.cal_delone();
       },
       nullptr, 1},
      {"a double click on an item in the calculations view", [](CalcOptionsForm& f) { return f.availableActivated(); },
       "You must choose one of the aggregate buttons", 1},
      {"a format other than New page for the grand total",
       [](CalcOptionsForm& f) {
         f.chooseView(CalcOptionsForm::c_formats);
         f.select(lineOf(f, "Break #Grand Totals#"));
         return f.cal_addone("No group header");
       },
       "The grand total takes no format option but New page", 0},
      {"the lines question cancelled",
       [](CalcOptionsForm& f) {
         f.chooseView(CalcOptionsForm::c_formats);
         f.headerLines = [] { return 0; };
         return f.cal_addone(kLinesOption);
       },
       nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    person->clearShown();
    auto form = opened();
    const int beeps = person->beeps();
    const Strings before = shownList(*form);
    EXPECT_FALSE(c.act(*form));
    if (c.message) {
      EXPECT_TRUE(shown(c.message)) << lastMessage();
    } else {
      EXPECT_TRUE(messages().empty()) << lastMessage();
    }
    EXPECT_EQ(person->beeps() - beeps, c.beeps);
    // A case that chose another view shows other lines, so only a case still in the calculations
    // view can be compared with the list taken at the start.
    if (form->view() == CalcOptionsForm::c_calcs) {
      EXPECT_EQ(shownList(*form), before);
    }
    form->cancel();
  }
}

TEST_F(CalcOptionsTest, FormatsGoToTheHighlightedGroup) {
  {
    auto form = opened();
    ASSERT_TRUE(form->chooseView(CalcOptionsForm::c_formats));
    EXPECT_EQ(form->available().size(), 6u);
    form->headerLines = [] { return 12; };
    form->select(lineOf(*form, " Break Region"));
    form->highlightAvailable(rowOf(*form, kLinesOption));
    ASSERT_TRUE(form->availableActivated());
    form->select(lineOf(*form, "  Break Make"));
    ASSERT_TRUE(form->cal_addone("No group header"));
    form->ok();
    form->finish();
  }
  // A new format goes directly below the highlighted break line, ahead of those already there: 12
  // before the stored 5, and No group header before New page. The earlier lines option is kept,
  // not replaced.
  EXPECT_EQ(formList(), (Strings{"Make|-1", "No group header|0", "New page|0", "Region|-1", std::string(kLinesOption) + "|12",
                                 std::string(kLinesOption) + "|5", "Repeat hdr if grp continues|0",
                                 "#Grand Totals#|-1", "New page|0"}));
}

// ---- rights and locks ----

TEST_F(CalcOptionsTest, RightsAndLocksDecideWhatOpens) {
  struct Case {
    const char* label;
    const char* level;
    bool grpopt, brkopt, heldHere, sortLockedByOther;
    int view;                // the view that opens (the request stores the show-all view)
    bool calcs, formats, all;  // views enabled
    // The two are separate: with the request held by another user the views stay open and the form
    // is not read-only, yet OK is off and nothing is stored.
    bool ok, readOnly;
  } cases[] = {
      {"both rights", "1", true, true, true, false, 3, true, true, true, true, false},
      {"no calculation right", "1", false, true, true, false, 2, false, true, false, true, false},
      {"no formatting right", "1", true, false, true, false, 1, true, false, false, true, false},
      {"neither right", "1", false, false, true, false, 3, false, false, false, false, true},
      {"neither right at level *", "*", false, false, true, false, 3, true, true, true, true, false},
      {"held by another user", "1", true, true, false, false, 3, true, true, true, false, false},
      {"another user's request with its sorts locked", "1", true, true, true, true, 3, false, false, false, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    twoGroups();
    // A missing right closes its own view and the show-all view too, so the stored choice 3 gives
    // way to the one view left: 2 for formats, 1 for calculations. With neither right 3 opens
    // read-only, unless the level is *.
    values.setNumber("cal_opt", 3);
    set("vx_seclvl", txt(c.level));
    set("pf_grpopt", yes(c.grpopt));
    set("pf_brkopt", yes(c.brkopt));
    set("ed_locked", yes(c.heldHere));
    set("rq_locksrt", yes(c.sortLockedByOther));
    set("rq_user", txt(c.sortLockedByOther ? "BOB" : "ANN"));
    const std::string before = stored();
    auto form = opened();
    EXPECT_EQ(form->view(), c.view);
    EXPECT_EQ(form->viewEnabled(CalcOptionsForm::c_calcs), c.calcs);
    EXPECT_EQ(form->viewEnabled(CalcOptionsForm::c_formats), c.formats);
    EXPECT_EQ(form->viewEnabled(CalcOptionsForm::c_all), c.all);
    EXPECT_EQ(form->okEnabled(), c.ok);
    EXPECT_EQ(form->readOnly(), c.readOnly);
    // Whatever may be changed is changed, then OK.
    if (form->view() == CalcOptionsForm::c_calcs) form->cal_addone("Count");
    if (form->view() == CalcOptionsForm::c_formats) form->cal_addone("No group header");
    form->moveLine(2, 3);
    // OK is called even where it is disabled, so the form itself has to refuse to write, not just
    // the button.
    form->ok();
    form->finish();
    if (!c.ok) {
      EXPECT_EQ(stored(), before) << "nothing is written";
    }
    if (c.view == 2) {
      EXPECT_EQ(calcList().size(), 7u) << "the calculations stay as they were";
    }
    if (c.view == 1) {
      EXPECT_EQ(formList().size(), 7u) << "the formats stay as they were";
    }
  }
}

// ---- weighted averages ----

TEST_F(CalcOptionsTest, WeightedAverages) {
  set("pg_nullinwgtavg", yes(false));
  auto form = opened();
  const Strings before = shownList(*form);
  // The weight dialog cancelled: nothing is added.
  bool asked = false;
  // The callback takes the place of the weight dialog: it returns whether a weight was accepted,
  // and `asked` tells whether the dialog was reached at all.
  form->weights = [&asked] {
    asked = true;
    return false;
  };
  form->highlightAvailable(rowOf(*form, "Price"));
  EXPECT_FALSE(form->cal_addone("W-Avg"));
  EXPECT_TRUE(asked);
  EXPECT_EQ(shownList(*form), before);
  // An item that may hold nulls is refused before any dialog.
  asked = false;
  form->highlightAvailable(rowOf(*form, "Cost"));
  EXPECT_FALSE(form->cal_addone("W-Avg"));
  EXPECT_FALSE(asked);
  EXPECT_TRUE(shown("cannot be a weighted average")) << lastMessage();
  EXPECT_EQ(shownList(*form), before);
  // The dialog's choice is the weight.
  form->weights = [] { return true; };
  form->highlightAvailable(rowOf(*form, "Price"));
  form->select(1);
  ASSERT_TRUE(form->cal_addone("W-Avg"));
  EXPECT_EQ(shownList(*form)[1], "  Calc W-Avg Price");
  CalcWorkingLines reader;
  // The description leaves the weight out, so the line itself is parsed. The callback only says
  // yes and picks nothing, so Units is the weight that was already proposed.
  reader.cal_parse(form->selected()[1].line);
  EXPECT_EQ(std::string(rt::chars::trimRight(reader.cl_weight)), "Units");
  form->cancel();
}

TEST_F(CalcOptionsTest, TheRequestsItemsAreItsNumericColumnsAndSorts) {
  items({{"Price", "Sum"}, {"Region"}, {"records in group", "Count"}, {"Lost"}});
  sorts({{"Units", "", true}, {"Region", "", true}, {"Price", "", false}});
  auto form = opened();
  Strings names;
  for (const auto& row : form->available()) names.push_back(row.shown);
  // Region gives no row although it is both an item and a sort, and neither does Lost. Plain Price
  // has a single row beside its sum, though the sorts name it too.
  EXPECT_EQ(names, (Strings{"Sum of Price", "Price", "Count of records in group", "Units"}));
  // All numeric items of the dictionary.
  ASSERT_TRUE(form->choosePickFrom(2));
  names.clear();
  for (const auto& row : form->available()) names.push_back(row.shown);
  EXPECT_EQ(names, (Strings{"Cost", "Freight", "Price", "Total Sales", "Units"}));
  form->finish();
  // Rpt_Ditem is reached by alias through the session, so a filter left on it would hide rows from
  // whatever reads the dictionary next.
  EXPECT_EQ(rt::session().byAlias("Rpt_Ditem").filter().test, nullptr) << "the dictionary's filter is back";
}

}  // namespace
}  // namespace editor
