/*
 * Checks the list behind the filter page against requests built for each test: which rows it
 * shows, which buttons it allows, and what each change does to the request. The list runs over two
 * collections, first the record filters, then a heading row and the group filters if there are
 * any. Selections and moves use row numbers counted from 1 over the whole list, while rows() is
 * indexed from 0 and each collection numbers its own lines from 1. Changes made through the list
 * show up in its rows at once; after a change made directly on the request, fill() has to be
 * called first.
 */
#include "workbench/filterlist.h"

#include <gtest/gtest.h>

#include "filterrequests.h"

namespace workbench {
namespace {

using filtertest::Texts;
using model::testing::text;

// Reduces a list to one text per row, so that it can be compared with the texts the request was
// built from.
class FilterListTest : public filtertest::FilterRequestFixture {
 protected:
  // Each row's first column; a group condition as its value.
  static Texts shown(const FilterListLogic& list) {
    Texts out;
    // Group conditions are named by their value in these tests, such as "100", because their first
    // column holds the item, "Sum of Sale Amount". Group parentheses and the heading are still
    // told by the first column.
    for (const FilterRow& r : list.rows())
      out.push_back(r.grouped && !FilterListLogic::isParen(r.columns[0]) ? r.columns[3] : r.columns[0]);
    return out;
  }
};

// Three record lines, the heading and one group line make the five rows.
TEST_F(FilterListTest, RowsOfRecordAndGroupLines) {
  auto r = withLines({"Make", "Or", "Model"}, {"100"});
  // Not and the relationship are worded together: "Is Not" with "Contains" is shown as "Does Not"
  // and "Contain".
  r->filters()->line(3)->setProperty("Relationship", text("Contains"));
  r->filters()->line(3)->setProperty("Not", text("Is Not"));
  r->groupFilters()->line(1)->setProperty("Runtime", rt::Value::logical(true));
  r->groupFilters()->line(1)->setProperty("Required", rt::Value::logical(true));
  FilterListLogic list(r);
  ASSERT_EQ(list.rowCount(), 5);
  EXPECT_EQ(list.rows()[0].columns, (Texts{"Make", "Is", "Like", "X", ""}));
  EXPECT_EQ(list.rows()[1].columns[0], "Or");
  EXPECT_EQ(list.rows()[2].columns, (Texts{"Model", "Does Not", "Contain", "X", ""}));
  // The heading's row number counted from 1, so it is rows()[3].
  EXPECT_EQ(list.nGroupLine, 4);
  EXPECT_EQ(list.rows()[3].columns[0], "Group Filters");
  EXPECT_FALSE(list.rows()[3].selectable());
  const FilterRow& g = list.rows()[4];
  EXPECT_EQ(g.columns, (Texts{"Sum of Sale Amount", "Is", "More Than", "100", "  (ask) Value Required"}));
  EXPECT_EQ(g.hiddenGrouped(), "Grouped");
  EXPECT_EQ(g.index, 1);
  EXPECT_EQ(g.type, "N");
  EXPECT_EQ(list.rows()[2].hiddenGrouped(), "");
  EXPECT_EQ(list.rows()[2].index, 3);
  EXPECT_EQ(list.addCaption(), "And");

  // An Or at the end: "Add", and Or stays off whatever is selected.
  ASSERT_TRUE(list.insertOr(3));
  EXPECT_EQ(shown(list), (Texts{"Make", "Or", "Model", "Or", "Group Filters", "100"}));
  r->groupFilters()->remove(rt::Value::number(1));
  // The group line was removed on the request itself, so the rows have to be read again. With the
  // heading gone too, the Or is now the last row.
  list.fill();
  EXPECT_EQ(list.addCaption(), "Add");
  // Row 1 is a condition and could take an Or, but the Or at the end rules out another.
  EXPECT_FALSE(list.buttons(1, false).orLine);
  EXPECT_TRUE(list.buttons(1, false).parens);

  // A condition whose item only begins with "or" is no Or row.
  r->filters()->additem("Order Date");
  list.fill();
  EXPECT_EQ(list.addCaption(), "And");
  EXPECT_FALSE(list.isOrRow(list.rowCount()));
  // The test for Or ignores case and the blanks around it, but needs the whole word.
  EXPECT_TRUE(FilterListLogic::isOr("  OR "));
}

// An empty request and no request at all look the same in the list: the placeholder row, with Add
// as the only button. They differ in what a change does.
TEST_F(FilterListTest, PlaceholderNewLineAndBadRequests) {
  auto r = withLines({});
  FilterListLogic list(r);
  EXPECT_EQ(shown(list), (Texts{"Double-click to add a new filter condition"}));
  EXPECT_EQ(list.addCaption(), "Add");
  const FilterButtons b = list.buttons(1, false);
  EXPECT_TRUE(b.add);
  EXPECT_FALSE(b.remove || b.orLine || b.parens || b.copy);

  // The new line is not listed and leaves the rows as they were; removing it restores the collection.
  auto two = withLines({"Make"}, {"100"});
  FilterListLogic lines(two);
  const Texts before = shown(lines);
  const int added = lines.addLine();
  // A line number in the record filters, not a row: row 2 of this list is the group heading. That
  // is why it can be passed to the collection's remove below.
  EXPECT_EQ(added, 2);
  EXPECT_EQ(shown(lines), before);
  EXPECT_EQ(two->filters()->Count(), 2u);
  two->filters()->remove(rt::Value::number(added));
  EXPECT_EQ(names(*two->filters()), (Texts{"Make"}));

  // No data items: nothing added.
  auto empty = request("Detail", {});
  FilterListLogic none(empty);
  // 0 says that no line was made; real line numbers start at 1.
  EXPECT_EQ(none.addLine(), 0);
  EXPECT_EQ(empty->filters()->Count(), 0u);

  // No request at all: the placeholder, only Add, and every change refused.
  FilterListLogic bare(nullptr);
  EXPECT_EQ(shown(bare), (Texts{"Double-click to add a new filter condition"}));
  const FilterButtons nb = bare.buttons(1, false);
  EXPECT_TRUE(nb.add);
  EXPECT_FALSE(nb.remove || nb.orLine || nb.parens || nb.copy);
  EXPECT_EQ(bare.addLine(), 0);
  EXPECT_FALSE(bare.deleteRows({1}));
  EXPECT_FALSE(bare.insertParens({1}));
  EXPECT_EQ(bare.validate().message, "");
}

// Deleting must leave the parentheses matched and no pair empty. Repairs repeat until nothing is
// left to mend: taking Model out of ( ( Model ) ) empties the inner pair, and once that is gone
// the outer pair is empty and goes too.
TEST_F(FilterListTest, DeleteRepairsParentheses) {
  struct Case {
    const char* what;
    Texts lines;
    // Row numbers as they stood before the delete. With 2 and 4 selected, the fourth original row
    // goes, although it has moved up to third once row 2 is gone.
    std::vector<int> selected;
    Texts after;
  } cases[] = {
      {"a selected ( takes its )", {"Make", "(", "Model", "Or", "Make", ")"}, {2}, {"Make", "Model", "Or", "Make"}},
      {"the only condition between a pair", {"Make", "(", "Model", ")"}, {3}, {"Make"}},
      {"outside two nested pairs", {"Make", "(", "Model", "(", "Make", ")", ")"}, {1},
       {"(", "Model", "(", "Make", ")", ")"}},
      {"a ) left at depth 0", {"Make", ")", "Model"}, {1}, {"Model"}},
      {"the inner pair emptied empties the outer", {"Make", "(", "(", "Model", ")", ")"}, {4}, {"Make"}},
      {"a selected ) leaves its ( unmatched", {"(", "Make", "Model", ")"}, {4}, {"Make", "Model"}},
      {"several rows at once", {"Make", "Or", "Model", "Make"}, {2, 4}, {"Make", "Model"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = withLines(c.lines);
    FilterListLogic list(r);
    list.deleteRows(c.selected);
    // The request and the list are both compared, since the rows must follow the change without
    // another fill().
    EXPECT_EQ(names(*r->filters()), c.after);
    EXPECT_EQ(shown(list), c.after);
  }
  // The sections nest apart: a group pair is kept whole when a record row goes.
  auto r = withLines({"Make", "Model"}, {"(", "100", ")"});
  FilterListLogic list(r);
  list.deleteRows({1});
  EXPECT_EQ(names(*r->filters()), (Texts{"Model"}));
  EXPECT_EQ(names(*r->groupFilters()), (Texts{"(", "100", ")"}));
}

// Each case breaks one rule and expects the message for it. An opening parenthesis in the last row
// gets the offer to remove it and not "Missing parentheses", although it is unmatched. The last
// two cases are valid: an Or may stand before a parenthesis, and "Order Date" is not an Or.
TEST_F(FilterListTest, OrderCheck) {
  struct Case {
    Texts lines;
    const char* message;
    // True only where the trouble is the last row itself, so that removing that row mends the
    // list.
    bool offer;
  } cases[] = {
      {{"Or", "Make"}, "First data item cannot be an OR", false},
      {{"Make", ")", "(", "Model"}, "Data item list contains mis-placed parentheses (closing before opening)", false},
      {{"(", "(", "Make", ")", "Model"}, "Missing parentheses", false},
      {{"(", "Or", "Make", ")", "Model"}, "Found OR preceeded by parentheses", false},
      {{"(", "Make", "Or", ")", "Model"}, "Found OR followed by parentheses", false},
      {{"Make", "("}, kLastIsOrText, true},
      {{"Make", "Or"}, kLastIsOrText, true},
      {{"Make", "Or", "(", "Model", ")"}, "", false},
      {{"Make", "Order Date"}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.lines));
    FilterListLogic list(withLines(c.lines));
    const FilterCheck check = list.validate();
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.offerRemoveLast, c.offer);
  }
  // Taking the offer: the last row goes as Delete takes it.
  auto r = withLines({"Make", "Model", "("});
  FilterListLogic list(r);
  // rowCount() is the last record line here only because this request has no group filters.
  list.deleteRows({list.rowCount()});
  EXPECT_EQ(names(*r->filters()), (Texts{"Make", "Model"}));
  EXPECT_EQ(list.validate().message, "");
}

// A refused move must leave both collections as they were. The row count is 6 either way, as a
// move neither adds nor drops a row.
TEST_F(FilterListTest, MovesStayInTheirSection) {
  for (const filtertest::SectionMove& c : filtertest::sectionMoves()) {
    SCOPED_TRACE(c.what);
    auto r = forMoves();
    FilterListLogic list(r);
    EXPECT_EQ(list.moveRow(c.from, c.to), c.moved());
    EXPECT_EQ(names(*r->filters()), c.records);
    EXPECT_EQ(names(*r->groupFilters()), c.groups);
    EXPECT_EQ(list.rowCount(), 6);
  }
}

TEST_F(FilterListTest, InsertsAndCopies) {
  auto r = withLines({"Make", "Model", "Make"}, {"100"});
  FilterListLogic list(r);
  // The pair encloses the selected rows: "(" goes before row 2 and ")" after row 3.
  ASSERT_TRUE(list.insertParens({2, 3}));
  EXPECT_EQ(names(*r->filters()), (Texts{"Make", "(", "Model", "Make", ")"}));
  ASSERT_TRUE(list.insertOr(1));
  EXPECT_EQ(names(*r->filters()), (Texts{"Make", "Or", "(", "Model", "Make", ")"}));
  EXPECT_FALSE(list.insertOr(list.rowCount()));  // a group row has no Or of its own
  // A pair in the group section uses the group numbers.
  ASSERT_TRUE(list.insertParens({list.rowCount()}));
  EXPECT_EQ(names(*r->groupFilters()), (Texts{"(", "100", ")"}));

  // Copies of a condition go to the end of their collection; a parenthesis or Or is not copied.
  r->filters()->line(4)->setProperty("Runtime", rt::Value::logical(true));
  r->filters()->line(4)->setProperty("Required", rt::Value::logical(true));
  list.fill();
  ASSERT_TRUE(list.copyRow(4));
  auto copy = std::dynamic_pointer_cast<model::crqstfltline>(r->filters()->line(7));
  EXPECT_EQ(trimmed(copy->dataItemName()), "Model");
  EXPECT_TRUE(copy->runtime());
  // Runtime is copied but Required is not, although both were set on the original.
  EXPECT_FALSE(copy->required());
  EXPECT_FALSE(list.copyRow(2));
  EXPECT_FALSE(list.copyRow(3));
  // With seven records the heading is row 8 and the group's "(" row 9, so this is row 10, the
  // condition. Its copy lands after the ")".
  ASSERT_TRUE(list.copyRow(list.nGroupLine + 2));
  EXPECT_EQ(names(*r->groupFilters()), (Texts{"(", "100", ")", "100"}));
}

// Locking takes away the changes, not the view. The same calls run for locked and unlocked
// requests, so a lock that also stopped permitted users would fail as well.
TEST_F(FilterListTest, LockedFilters) {
  for (const filtertest::LockCase& c : filtertest::lockCases()) {
    SCOPED_TRACE(c.user + std::string(c.level));
    auto r = lockedFor(c);
    FilterListLogic list(r);
    EXPECT_EQ(list.locked(), c.locked);
    EXPECT_EQ(shown(list), (Texts{"Make", "Model", "Group Filters", "100"}));  // every row still listed
    const FilterButtons b = list.buttons(1, false);
    // Two checks are needed: this one shows that all buttons are on when unlocked, the next that
    // not a single one is on when locked.
    EXPECT_EQ(b.add && b.remove && b.orLine && b.parens && b.copy, !c.locked);
    EXPECT_EQ(b.add || b.remove || b.orLine || b.parens || b.copy, !c.locked);
    // Every change is refused while locked and made otherwise.
    EXPECT_EQ(list.moveRow(2, 1), !c.locked);
    EXPECT_EQ(list.addLine() != 0, !c.locked);
    EXPECT_EQ(list.insertOr(1), !c.locked);
    EXPECT_EQ(list.insertParens({1}), !c.locked);
    EXPECT_EQ(list.copyRow(2), !c.locked);  // row 1 is now "(" when unlocked
    EXPECT_EQ(list.deleteRows({list.rowCount()}), !c.locked);
    // Only a locked request is compared as a whole; an unlocked one has been changed by the calls
    // above.
    if (c.locked) {
      EXPECT_EQ(names(*r->filters()), (Texts{"Make", "Model"}));
      EXPECT_EQ(names(*r->groupFilters()), (Texts{"100"}));
    }
  }
}

// The editor's top is the list's top plus one row height for each row down, less one pixel per
// row: row 3 gives 10 + 60 - 3 = 67. In a list 100 high, rows of 20 stop the descent at 80, but
// the pixels taken off still follow the row number, so row 9 gives 81.
TEST(FilterListGeometry, EditorTopAndColumnWidths) {
  EXPECT_EQ(filterEditorTop(10, 200, 20, 0), 10);
  EXPECT_EQ(filterEditorTop(10, 200, 20, 3), 10 + 60 - 3);
  EXPECT_EQ(filterEditorTop(10, 100, 20, 9), 10 + 80 - 9);  // never below the last full row
  // The first three widths add up to the first argument, 150 + 55 + 100 = 305, so the fourth
  // column begins there.
  EXPECT_EQ(filterColumnWidths(305, 500), (std::vector<int>{150, 55, 100, 200, 134}));
}

}  // namespace
}  // namespace workbench
