// The Sort Options window's logic: the order and group buttons following the current line, adding and
// removing with the positions and the focus they leave, the Summary guard, grouping and its refusals, the
// switch between the request's items and the dictionary, the Options button and the ask box, the endings
// from the request manager, and the sort lock.

#include "editor/vxreqsrt.h"

#include <gtest/gtest.h>

#include <functional>

#include "reqmgr/state.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "sortfixture.h"

namespace editor {
namespace {

using namespace editor::testing;
using Focus = SortOptionsForm::Focus;

// A sort line as the page shows it: its order, its name and "Grp" when it is grouped.
std::string describe(const std::string& line) {
  // The line has fixed columns: the order in 0 to 2, the name from 4 in 28 characters, the mark at
  // 33. A padded (D) line for Region with the mark comes out as (D) Region Grp.
  const std::string name(rt::chars::trimRight(rt::chars::slice(line, 4, 28)));
  const bool grp = rt::chars::slice(line, 33, 3) == "Grp";
  return std::string(rt::chars::slice(line, 0, 3)) + " " + name + (grp ? " Grp" : "");
}

// Drives SortOptionsForm without a window: a test stores sorts and request items, opens the form,
// calls what the buttons and lists would call, and reads back lines, positions, captions and the
// focus the form asks for. Positions in both lists count from 1, and 0 means no row. Changes stay
// in the form until OK or the Options button commits them to the srt_ values, while cancel() drops
// them. A form is ended by ok() or cancel() and then finish().
class SortOptionsTest : public SortFixture {
 protected:
  SortOptionsTest() {
    editedByOwner();
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{{"pf_unselct", yes(true)},
                                                                     {"pf_grpopt", yes(true)},
                                                                     {"pf_ditemok", yes(false)},
                                                                     {"lb_summary", txt("Summary")},
                                                                     {"lb_labels", txt("Labels")}})
      set(name, v);
  }
  static Strings lines(const SortOptionsForm& form) {
    Strings out;
    for (const std::string& l : form.selectedLines()) out.push_back(describe(l));
    return out;
  }
  static Strings offered(const SortOptionsForm& form) {
    Strings out;
    for (const auto& row : form.available()) out.push_back(row.shown);
    return out;
  }
  // Answers a position counted from 1, as highlightAvailable() takes it, or 0 when no row shows
  // that text.
  static size_t rowOf(const SortOptionsForm& form, const std::string& shownText) {
    for (size_t i = 0; i < form.available().size(); ++i)
      if (form.available()[i].shown == shownText) return i + 1;
    return 0;
  }
  // Packs the srt_ values into one string, so a single comparison shows whether anything in the
  // sorts changed.
  std::string storedSorts() { return t->names().saveGroup("srt_*"); }
  // No sorts yet; the request's items Price, Region and the sum of Price to choose from.
  void noSorts() { stored({}, {{"Price", ""}, {"Region", ""}, {"Price", "Sum"}}); }
};

TEST_F(SortOptionsTest, TheButtonsFollowTheCurrentLine) {
  struct Case {
    const char* label;
    std::vector<Stored> sorts;
    size_t current;  // 0: as opened
    size_t selpos;
    bool lineActs;
    // A caption names what the next click does, so it is the opposite of the line's state: an
    // ascending line offers Descending, a grouped one Ungroup. Without a line the captions are
    // those of an ascending, ungrouped one.
    const char *order, *group;
  } cases[] = {
      {"no sort", {}, 0, 0, false, "\\<Descending", "\\<Group"},
      {"one sort, selected on opening", {{"Price", "A", false}}, 0, 1, true, "\\<Descending", "\\<Group"},
      {"a descending grouped line", {{"Price", "A", false}, {"Region", "D", true}}, 2, 2, true, "\\<Ascending",
       "\\<Ungroup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    stored(c.sorts, {{"Price", ""}, {"Region", ""}});
    SortOptionsForm form;
    // 0 leaves the form as it opened, which here selects the one stored sort.
    if (c.current) form.setCurrent(c.current);
    EXPECT_EQ(form.selpos(), c.selpos);
    EXPECT_EQ(form.orderEnabled(), c.lineActs);
    EXPECT_EQ(form.groupEnabled(), c.lineActs);
    EXPECT_EQ(form.orderCaption(), c.order);
    EXPECT_EQ(form.groupCaption(), c.group);
    EXPECT_EQ(form.selwhen(), !c.sorts.empty()) << "the selected list refuses the focus without a line";
    form.cancel();
    form.finish();
  }
}

TEST_F(SortOptionsTest, AddingAndRemovingLeaveThePositionsAndTheFocus) {
  noSorts();
  {
    SortOptionsForm form;
    ASSERT_EQ(offered(form), (Strings{"Price", "Region", "Sum of Price"}));
    // Row 3 of 3 is added, so position 3 no longer exists and becomes 2. Adding Price from row 1
    // next leaves Region alone at 1, and adding that leaves an empty list at 0.
    form.highlightAvailable(3);
    ASSERT_TRUE(form.srt_addone());
    EXPECT_EQ(form.avlpos(), 2u) << "the last item added: the position moves up by one";
    EXPECT_EQ(form.takeFocus(), Focus::Stay);
    form.highlightAvailable(1);
    ASSERT_TRUE(form.srt_addone());
    EXPECT_EQ(offered(form), Strings{"Region"});
    EXPECT_EQ(form.avlpos(), 1u);
    ASSERT_TRUE(form.srt_addone());
    EXPECT_EQ(form.avlpos(), 0u);
    EXPECT_EQ(form.takeFocus(), Focus::Selected) << "the only item added";
    EXPECT_EQ(lines(form), (Strings{"(A) Sum of Price", "(A) Price", "(A) Region"}));
    EXPECT_EQ(form.selpos(), 3u) << "the new line is the current one";
    EXPECT_FALSE(form.avlwhen()) << "an empty available list refuses the focus";
    form.cancel();
    form.finish();
  }
  // Removing the only line: the focus goes to the available list, where the item is at its own place.
  stored({{"Region", "A", false}}, {{"Price", ""}, {"Region", ""}, {"Price", "Sum"}});
  SortOptionsForm form;
  ASSERT_EQ(offered(form), (Strings{"Price", "Sum of Price"}));
  ASSERT_TRUE(form.srt_delone());
  EXPECT_EQ(form.takeFocus(), Focus::Available);
  EXPECT_EQ(offered(form), (Strings{"Price", "Region", "Sum of Price"}));
  // Region goes back between Price and Sum of Price and is highlighted there, not at the end of
  // the list.
  EXPECT_EQ(form.avlpos(), 2u);
  EXPECT_EQ(form.selpos(), 0u);
  form.cancel();
  form.finish();
}

TEST_F(SortOptionsTest, ASummaryKeepsItsPlainItemsSorted) {
  set("rq_reqtype", txt("Summary"));
  items({{"Price", "", "price"}, {"records in group", "Count", "Item_Count"}});
  stored({{"Price", "A", false}, {"records in group", "A", false, "Count"}},
         {{"Price", ""}, {"records in group", "Count"}});
  SortOptionsForm form;
  form.setCurrent(1);
  EXPECT_FALSE(form.srt_delone());
  EXPECT_TRUE(shown("All non-calculating items must be sorted in a Summary Request")) << lastMessage();
  EXPECT_EQ(lines(form).size(), 2u);
  form.setCurrent(2);
  EXPECT_TRUE(form.srt_delone()) << "a count can go";
  EXPECT_EQ(lines(form), Strings{"(A) Price"});
  form.cancel();
  form.finish();
}

TEST_F(SortOptionsTest, GroupingRefusesItemsTheRequestDoesNotQueryAndWarnsForOtherOutputs) {
  struct Case {
    const char* label;
    const char* outType;
    bool fromDictionary;
    // A warning still lets the grouping through, a refusal does not: warned goes with grouped
    // true, refused with grouped false.
    bool grouped, warned, refused;
  } cases[] = {
      {"a column report", "Report-Columns", false, true, false, false},
      {"a master/detail report", "Report-Master/Detail", false, true, false, false},
      {"a label request", "Labels-Avery 5160", false, true, true, false},
      {"a data output", "Data-Table", false, true, true, false},
      {"an item added from the dictionary", "Report-Columns", true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    person->clearShown();
    set("out_type", txt(c.outType));
    noSorts();
    SortOptionsForm form;
    if (c.fromDictionary) {
      // 2 switches the list to the dictionary and 1 back to the request's items. Make is not among
      // those items, so a sort on it is un-queried.
      ASSERT_TRUE(form.pckfrmval(2));
    }
    form.highlightAvailable(rowOf(form, c.fromDictionary ? "Make" : "Region"));
    ASSERT_TRUE(form.srt_addone());
    const Strings before = lines(form);
    EXPECT_EQ(form.toggleGroup(), !c.refused);
    EXPECT_EQ(lines(form)[0].ends_with(" Grp"), c.grouped);
    EXPECT_EQ(shown("Groups may not be supported"), c.warned) << lastMessage();
    EXPECT_EQ(shown("Grouping on un-queried Data Items"), c.refused) << lastMessage();
    if (c.refused) {
      EXPECT_EQ(lines(form), before);
    }
    form.cancel();
    form.finish();
  }
}

TEST_F(SortOptionsTest, SwitchingTheListsKeepsTheCurrentItem) {
  noSorts();
  SortOptionsForm form;
  form.highlightAvailable(rowOf(form, "Region"));
  ASSERT_TRUE(form.pckfrmval(2));
  // avlpos() counts from 1 and the vector from 0. Region's row may differ between the lists, so
  // the item is checked by its text and not by a fixed number.
  EXPECT_EQ(form.available()[form.avlpos() - 1].shown, "Region");
  EXPECT_EQ(form.takeFocus(), Focus::Available);
  form.highlightAvailable(rowOf(form, "Price"));
  ASSERT_TRUE(form.pckfrmval(1));
  EXPECT_EQ(form.available()[form.avlpos() - 1].shown, "Price");
  // An item the request's list lacks: its first row.
  ASSERT_TRUE(form.pckfrmval(2));
  // Model is in the dictionary but not among Price, Region and Sum of Price, so going back has
  // nothing to match and takes row 1.
  form.highlightAvailable(rowOf(form, "Model"));
  ASSERT_TRUE(form.pckfrmval(1));
  EXPECT_EQ(form.avlpos(), 1u);
  form.cancel();
  form.finish();
}

TEST_F(SortOptionsTest, OptionsAndTheAskBoxAreOfferedWhereTheyApply) {
  struct Case {
    const char* label;
    const char* type;
    bool running, rights;
    // The two are independent: a label request has the ask box but no Options, and a running
    // request has neither.
    bool options, ask;
  } cases[] = {
      {"a report request", "Detail", false, true, true, true},
      {"a label request", "Labels", false, true, false, true},
      {"while a request runs", "Detail", true, true, false, false},
      {"without the calculation right", "Detail", false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    set("rq_reqtype", txt(c.type));
    set("pf_grpopt", yes(c.rights));
    if (c.running) set("run_opt", txt("RUN"));
    SortOptionsForm form;
    EXPECT_EQ(form.optionsVisible(), c.options);
    EXPECT_EQ(form.askVisible(), c.ask);
    if (!c.options) {
      // Hiding the button is not enough: the call itself must refuse as well, since it can be
      // reached without the button.
      EXPECT_FALSE(form.srt_options());
    }
    form.cancel();
    form.finish();
    // run_opt is set for the running case only and released here, or the case after it would also
    // count as running.
    if (c.running) t->names().release("run_opt");
  }
  set("pf_grpopt", yes(true));
  // Options commits the sorts before the grouping options open.
  noSorts();
  set("ed_change", yes(false));
  SortOptionsForm form;
  form.highlightAvailable(rowOf(form, "Region"));
  form.srt_addone();
  form.toggleGroup();
  ASSERT_TRUE(form.srt_options());
  // The sorts are in the values already, before any OK, and ed_change marks them for saving.
  // Grouped Region also gives one break, followed by the one for the grand totals.
  EXPECT_EQ(texts("srt_key"), Strings{"Region"});
  EXPECT_TRUE(values.flag("ed_change"));
  EXPECT_EQ(calcBreaks(), (Strings{"Region", "#Grand Totals#"}));
  EXPECT_EQ(form.takeFocus(), Focus::Available);
  form.cancel();
  form.finish();
}

TEST_F(SortOptionsTest, CancelNeverSavesAndOkGoesBackToTheManager) {
  struct Case {
    const char* label;
    bool fromManager, options;
    const char* ending;
    bool writes, reqmgrAfter;
    const char* verb;
  } cases[] = {
      {"OK", false, false, "OK", true, false, "SORT"},
      {"OK from the manager", true, false, "OK", true, true, "REQMGR"},
      {"Cancel", false, false, "Cancel", false, false, "SORT"},
      {"Cancel from the manager", true, false, "Cancel", false, false, "REQMGR"},
      {"Cancel from the manager after Options", true, true, "Cancel", false, false, "REQMGR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    noSorts();
    set("rq_reqmgr", yes(c.fromManager));
    reqmgr::ManagerState::setEdOptbtn("SORT");
    {
      SortOptionsForm form;
      form.srt_addone();
      if (c.options) form.srt_options();
      // Options commits on its own, so Cancel is measured against the state after it. In the last
      // case the added sort stays, and Cancel only adds nothing further.
      const std::string afterOptions = storedSorts();
      if (std::string(c.ending) == "OK") form.ok();
      if (std::string(c.ending) == "Cancel") form.cancel();
      // Unloading after ok() or cancel() must not change the result finish() gives.
      form.unload();
      EXPECT_EQ(form.finish(), c.writes);
      if (!c.writes) {
        EXPECT_EQ(storedSorts(), afterOptions);
      }
    }
    // On the way back to the manager OK keeps rq_reqmgr and Cancel clears it; the verb becomes
    // REQMGR either way.
    EXPECT_EQ(values.flag("rq_reqmgr"), c.reqmgrAfter) << "the manager's way back saves only when it is set";
    EXPECT_EQ(reqmgr::ManagerState::edOptbtn(), c.verb);
  }
}

TEST_F(SortOptionsTest, AnotherUsersLockedSortsCannotChange) {
  set("rq_locksrt", yes(true));
  set("rq_user", txt("BOB"));
  SortOptionsForm form;
  const std::string before = storedSorts();
  EXPECT_TRUE(form.readOnly());
  EXPECT_FALSE(form.okEnabled());
  EXPECT_FALSE(form.orderEnabled());
  EXPECT_FALSE(form.srt_addone());
  EXPECT_FALSE(form.srt_delone());
  EXPECT_FALSE(form.srt_ordgrp("ORDER"));
  EXPECT_FALSE(form.moveLine(1, 2));
  EXPECT_FALSE(form.srt_options());
  // The ask box is a change too, so under the lock it stays off.
  form.srt_chgask(true);
  EXPECT_FALSE(form.askRuntime());
  // Even OK writes nothing for a read-only form, and finish() says so.
  form.ok();
  EXPECT_FALSE(form.finish());
  EXPECT_EQ(storedSorts(), before);
}

}  // namespace
}  // namespace editor
