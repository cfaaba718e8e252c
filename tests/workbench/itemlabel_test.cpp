// What a column's item label does to the request, without its widget: the column menu over the rights, the
// locks and the kinds of column; grouping, filtering, removing and the line moves; and the drops that
// reorder the columns or add rows of the Data Items tab at a label.

#include "workbench/itemlabel.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/crqstfilter.h"
#include "model/lineitems.h"
#include "model/textrules.h"
#include "summaryrequests.h"

namespace workbench {
namespace {

using model::testing::text;
using summarytest::Switches;

// Every test starts from a request with Name, Price, Quantity and Region as columns 1 to 4, both
// preference rights granted and no lock set. The tests address columns by these numbers, so a
// change of the order here breaks them.
class ItemLabelTest : public summarytest::SummaryFixture {
 protected:
  ItemLabelTest() {
    // The extra items go in before loaditems, so that the application knows Notes when a test adds
    // it as a column.
    appendNotesAndWide();
    app->loaditems();
    preference = std::make_shared<Switches>();
    for (const char* right : {"AccessDataItems", "AllowHide"})
      preference->addProperty(right, rt::Value::logical(true));
    app->addProperty("Preference", rt::Value::object(preference));
    // The user starts without any property, so the preferences decide until a case turns
    // overriding on.
    user = std::make_shared<Switches>();
    app->addProperty("User", rt::Value::object(user));
    request = portraitColumns();
    for (const char* c : {"Name", "Price", "Quantity", "Region"})
      EXPECT_TRUE(request->columns()->additem(c)) << c;
  }

  // Columns count from 1, as the loop in names() does.
  std::shared_ptr<model::crqstitem> column(size_t n) const { return request->columns()->column(n); }
  // The trimmed name also serves as the label's name in menu(). It has to match the column, since
  // columnMenu gives an empty menu for a label whose column has moved.
  std::string name(size_t n) const { return std::string(rt::chars::trim(column(n)->text("DataItemName"))); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (size_t n = 1; n <= request->columns()->Count(); ++n) out.push_back(name(n));
    return out;
  }
  // The menu as a person reads it: separators as "-", disabled entries in brackets.
  std::vector<std::string> menu(size_t n) const {
    std::vector<std::string> out;
    // The last argument tells whether the workbench is showing: false gives "Show Workbench" as
    // the first entry, true "Hide Workbench".
    for (const ColumnMenuEntry& e : columnMenu(*request, static_cast<int>(n), name(n), false))
      out.push_back(e.entry == ColumnEntry::Separator ? "-" : e.enabled ? e.text : "[" + e.text + "]");
    return out;
  }
  // Whole entries are compared, so a disabled "[Group]" does not count as "Group". A case can
  // therefore tell a disabled entry from a missing one.
  static bool has(const std::vector<std::string>& entries, const std::string& entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
  }
  std::vector<std::string> filterItems() const {
    std::vector<std::string> out;
    for (const rt::ObjectRef& l : request->filters()->lines())
      out.push_back(model::trimmedRight(model::textProperty(l, "DataItemName")));
    return out;
  }

  std::shared_ptr<model::orequest> request;
  std::shared_ptr<Switches> preference, user;
};

TEST_F(ItemLabelTest, TheColumnMenuFollowsTheRightsTheLocksAndTheKindOfColumn) {
  // The menu of a plain column with all rights. It is compared again after the cases and after the
  // lock, to show that nothing of them stayed behind.
  const std::vector<std::string> full = {"Show Workbench",
                                         "-",
                                         "Change Appearance...",
                                         "Edit Data Item...",
                                         "Add Linked Report...",
                                         "-",
                                         "Remove",
                                         "Hide",
                                         "Move to second line",
                                         "-",
                                         "Group",
                                         "Filter",
                                         "-",
                                         "Create New Data Item..."};
  EXPECT_EQ(menu(1), full);
  // Each setUp alters the shared request or rights and returns the column to look at. The two
  // lists name only the entries the case is about, not the whole menu.
  struct Case {
    const char* what;
    std::function<size_t()> setUp;  // the column whose menu is read
    std::vector<std::string> present, absent;
  } cases[] = {
      {"without the right to work on data items",
       [&] {
         preference->setProperty("AccessDataItems", rt::Value::logical(false));
         return 1;
       },
       {"Change Appearance..."},
       {"Edit Data Item...", "Create New Data Item..."}},
      {"without the right to hide columns",
       [&] {
         preference->setProperty("AllowHide", rt::Value::logical(false));
         return 1;
       },
       {"Remove"},
       {"Hide", "Show"}},
      {"overriding the preferences without the user's own right to hide",
       [&] {
         // The user gets the right to data items but no AllowHide. With overriding on, the
         // AllowHide still granted in the preferences no longer counts, so Hide goes.
         user->addProperty("OverridePrivileges", rt::Value::logical(true));
         user->addProperty("AccessDataItems", rt::Value::logical(true));
         return 1;
       },
       {"Edit Data Item...", "Create New Data Item..."},
       {"Hide"}},
      {"a hidden column with a linked request on the second line",
       [&] {
         // Each of the three properties turns one entry round: Hidden gives Show, Line2 gives the
         // move to the main line, and LinkedReport turns Add into Edit.
         column(2)->setProperty("Hidden", rt::Value::logical(true));
         column(2)->setProperty("Line2", rt::Value::logical(true));
         column(2)->setProperty("LinkedReport", text("DETAILS"));
         return 2;
       },
       {"Show", "Move to main line", "Edit Linked Report..."},
       {"Hide", "Move to second line", "Add Linked Report..."}},
      {"a sum",
       [&] {
         // The sum becomes the fifth column, after the fixture's four. Its data item cannot be
         // edited, yet it can still be grouped.
         request->set("RequestType", text("Summary"));
         EXPECT_TRUE(request->columns()->additem("Price", false, "Sum"));
         return 5;
       },
       {"[Edit Data Item...]", "Group", "Hide"},
       {"Edit Data Item..."}},
      {"the record count",
       [&] {
         // The count loses more than the sum does: grouping and filtering are disabled as well,
         // and Hide is missing altogether.
         request->set("RequestType", text("Summary"));
         EXPECT_TRUE(request->columns()->additem("Item Count"));
         return 5;
       },
       {"[Edit Data Item...]", "[Group]", "[Filter]", "Remove"},
       {"Hide", "Group"}},
      {"a memo",
       [&] {
         EXPECT_TRUE(request->columns()->additem("Notes"));
         return 5;
       },
       {"[Group]", "Edit Data Item..."},
       {"Group"}},
      {"a label request",
       [&] {
         // A disabled "Move" takes the place of the two line moves here, so neither of their texts
         // may appear.
         request->set("RequestType", text("Labels"));
         return 1;
       },
       {"[Move]", "[Group]"},
       {"Move to second line", "Group"}},
      {"a filtered column",
       [&] {
         // Region is column 4, the one returned below. A filter line on its item is enough to turn
         // the entry into "Remove Filter".
         request->filters()->additem("Region", "Is", "Like", "North");
         return 4;
       },
       {"Remove Filter"},
       {"Filter"}},
      {"sorts and filters locked by their owner",
       [&] {
         // These two locks take Group and Filter out of the menu instead of disabling them, so
         // both spellings must be absent. Remove and Hide hang on LockDataItems, which stays off
         // here.
         request->set("LockSorts", rt::Value::logical(true));
         request->set("LockFilters", rt::Value::logical(true));
         set("pf_user", text("BOB"));
         return 1;
       },
       {"Remove", "Hide"},
       {"Group", "Filter", "[Group]", "[Filter]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t n = c.setUp();
    const std::vector<std::string> got = menu(n);
    for (const std::string& e : c.present) EXPECT_TRUE(has(got, e)) << e;
    for (const std::string& e : c.absent) EXPECT_FALSE(has(got, e)) << e;
    // Back to the plain request.
    preference->setProperty("AccessDataItems", rt::Value::logical(true));
    preference->setProperty("AllowHide", rt::Value::logical(true));
    user->setProperty("OverridePrivileges", rt::Value::logical(false));
    request->set("RequestType", text("Detail"));
    request->set("LockSorts", rt::Value::logical(false));
    request->set("LockFilters", rt::Value::logical(false));
    set("pf_user", text("ANN"));
    while (request->columns()->Count() > 4) request->columns()->remove(rt::Value::number(5));
    while (request->filters()->Count() > 0) request->filters()->remove(rt::Value::number(1));
    column(2)->setProperty("Hidden", rt::Value::logical(false));
    column(2)->setProperty("Line2", rt::Value::logical(false));
    column(2)->setProperty("LinkedReport", text(""));
  }
  // Proves that the block above undid every case; otherwise the lock checks below would start from
  // a changed request.
  EXPECT_EQ(menu(1), full);

  // The data items locked by their owner: another user has no Remove, Hide, Show or line moves, and
  // creates no data item; the owner has them all.
  request->set("LockDataItems", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  // Group and Filter stay because the sorts and filters are not locked. The separator before
  // "Create New Data Item..." goes together with that entry, so the menu does not end in a line.
  EXPECT_EQ(menu(1),
            (std::vector<std::string>{"Show Workbench", "-", "Change Appearance...", "Edit Data Item...",
                                      "Add Linked Report...", "-", "Group", "Filter"}));
  EXPECT_FALSE(appearanceWritable(*request));
  EXPECT_FALSE(removeColumn(*request, 1)) << "the lock holds for a menu drawn before it";
  EXPECT_FALSE(switchHidden(*request, 1));
  EXPECT_FALSE(moveColumnOnto(*request, 1, 3));
  bool line2 = false;
  // The result is the number of rows added, so 0 is the refusal.
  EXPECT_EQ(dropItemsOnColumn(*request, line2, {"Notes"}, 1), 0);
  EXPECT_EQ(afterColumnMenu(*request, 1, ColumnEntry::MoveLine).requery, false);
  // Checked once after all the refused calls, since a call might report a refusal and still have
  // changed the columns.
  EXPECT_EQ(names(), (std::vector<std::string>{"Name", "Price", "Quantity", "Region"}));
  set("pf_user", text("ANN"));
  EXPECT_EQ(menu(1), full);
  EXPECT_TRUE(appearanceWritable(*request));

  // A label whose column has gone, or moved under it, has no menu.
  EXPECT_TRUE(columnMenu(*request, 9, "Name", false).empty());
  // Column 2 exists but is Price, so the name given for the label no longer fits it. The 9 above
  // fails because there are only four columns.
  EXPECT_TRUE(columnMenu(*request, 2, "Name", false).empty());
  EXPECT_EQ(columnMenu(*request, 1, "Name", true).front().text, "Hide Workbench");
}

TEST_F(ItemLabelTest, GroupMarksTheColumnsSortLineGroupedHidesItAndShowsTheSortTab) {
  struct Case {
    const char* what;
    bool sortedBefore;
  } cases[] = {{"not sorted: a grouped line is added", false}, {"sorted: its line is grouped", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases run on the same request, so the sort lines, the group count and the hidden flag
    // of the first are cleared before the second.
    request->sorts()->ClearItems();
    request->set("GroupCount", rt::Value::number(0));
    column(4)->setProperty("Hidden", rt::Value::logical(false));
    if (c.sortedBefore) {
      ASSERT_TRUE(request->sorts()->additem("Name"));
      // Region stands second and descending, so the checks below can see that grouping keeps both
      // the line's place and its order.
      ASSERT_TRUE(request->sorts()->additem("Region", "D"));
    }
    // 0 lines in the first case and 2 in the second. Grouping must lead to 1 and 2, as an existing
    // line is reused.
    const size_t lines = request->sorts()->Count();
    const ColumnChange change = afterColumnMenu(*request, 4, ColumnEntry::Group);
    EXPECT_EQ(change.tab, 4);
    EXPECT_TRUE(change.requery);
    ASSERT_EQ(request->sorts()->Count(), c.sortedBefore ? lines : lines + 1) << "no second line on the item";
    auto line = sortLine(*request, c.sortedBefore ? 2 : 1);
    EXPECT_EQ(model::trimmedRight(line->dataItemName()), "Region");
    EXPECT_TRUE(line->grouped());
    EXPECT_EQ(line->caption(), "Region (Grouped)");
    // The reused line keeps its "D", while an added one starts ascending with "A".
    EXPECT_EQ(line->order(), c.sortedBefore ? "D" : "A");
    EXPECT_EQ(request->number("GroupCount"), 1);
    EXPECT_TRUE(column(4)->flag("Hidden"));
  }
  // A memo, and the columns of a label request, are not grouped.
  EXPECT_TRUE(request->columns()->additem("Notes"));
  // Tab 0 means that no tab is to be shown. The memo also stays visible, since hiding is part of a
  // grouping that did not take place.
  EXPECT_EQ(afterColumnMenu(*request, 5, ColumnEntry::Group).tab, 0);
  EXPECT_FALSE(column(5)->flag("Hidden"));
}

TEST_F(ItemLabelTest, FilterAddsALineAskedAtRunTimeAndRemoveFilterTakesEveryLineOnTheItem) {
  // A line on another item comes first. It makes the added line number 2 and must outlive the
  // removal further down.
  request->filters()->additem("Name", "Is", "Like", "S");
  const ColumnChange added = afterColumnMenu(*request, 4, ColumnEntry::Filter);
  EXPECT_EQ(added.tab, 3);
  EXPECT_TRUE(added.refresh) << "the Filters tab edits the current request values";
  EXPECT_TRUE(added.requery);
  ASSERT_EQ(filterItems(), (std::vector<std::string>{"Name", "Region"}));
  const rt::ObjectRef line = request->filters()->line(2);
  EXPECT_EQ(model::trimmedRight(model::textProperty(line, "Not")), "Is");
  EXPECT_EQ(model::trimmedRight(model::textProperty(line, "Relationship")), "Like");
  // The empty value belongs with the Runtime flag below: the line holds no value of its own
  // because it is to be asked for.
  EXPECT_EQ(model::trimmedRight(model::textProperty(line, "Value")), "");
  rt::Value asked;
  ASSERT_TRUE(line->getProperty("Runtime", asked));
  EXPECT_TRUE(model::isTrue(asked)) << "asked at run time";
  EXPECT_TRUE(has(menu(4), "Remove Filter"));

  // A second line on Region with another relationship, so the removal has to go by the item and
  // not by one particular line.
  request->filters()->additem("Region", "Is", "Equal To", "North");
  // The same menu choice works both ways: it adds a line while the item has none, and takes its
  // lines away once it has some.
  const ColumnChange removed = afterColumnMenu(*request, 4, ColumnEntry::Filter);
  EXPECT_EQ(removed.tab, 0);
  EXPECT_TRUE(removed.requery);
  EXPECT_EQ(filterItems(), std::vector<std::string>{"Name"}) << "both lines on Region went";
  EXPECT_TRUE(has(menu(4), "Filter"));
}

TEST_F(ItemLabelTest, RemoveHideAndTheLineMovesChangeTheLabelsOwnColumn) {
  // Two columns of the same caption: Remove on the second takes out the second.
  ASSERT_TRUE(request->columns()->additem("Price", false, "", 0, true));
  // The two Price columns share their name, so the header is what tells them apart. A removal by
  // name could take column 2 and would be caught below.
  column(5)->setProperty("Header1", text("second"));
  const ColumnSnapshot before = columnSnapshot(*request, 5);
  ASSERT_TRUE(removeColumn(*request, 5));
  // Column 5 no longer exists at this point, and the comparison must report that as a change.
  EXPECT_TRUE(columnsChanged(before, *request, 5));
  EXPECT_EQ(names(), (std::vector<std::string>{"Name", "Price", "Quantity", "Region"}));
  EXPECT_EQ(model::trimmedRight(column(2)->text("Header1")), "Price") << "the first Price stays";

  const ColumnSnapshot shown = columnSnapshot(*request, 3);
  // An untouched request compares as equal, which gives the true result after the hiding its
  // meaning.
  EXPECT_FALSE(columnsChanged(shown, *request, 3));
  ASSERT_TRUE(switchHidden(*request, 3));
  EXPECT_TRUE(column(3)->flag("Hidden"));
  EXPECT_TRUE(columnsChanged(shown, *request, 3));
  ASSERT_TRUE(switchHidden(*request, 3));
  EXPECT_FALSE(column(3)->flag("Hidden"));

  EXPECT_TRUE(afterColumnMenu(*request, 2, ColumnEntry::MoveLine).requery);
  EXPECT_TRUE(column(2)->flag("Line2"));
  // Gives the column a line number of its own as well. Moving it back must then both clear the
  // flag and return the number from 2 to 1.
  column(2)->setProperty("Line", rt::Value::number(2));
  afterColumnMenu(*request, 2, ColumnEntry::MoveLine);
  EXPECT_FALSE(column(2)->flag("Line2"));
  EXPECT_EQ(column(2)->number("Line"), 1) << "back on line 1";
}

TEST_F(ItemLabelTest, DropsReorderTheColumnsOrAddRowsBeforeTheTarget) {
  struct Case {
    const char* what;
    int from, to;
    std::vector<std::string> order;
  } moves[] = {
      {"first onto third", 1, 3, {"Price", "Quantity", "Name", "Region"}},
      {"fourth onto second", 4, 2, {"Name", "Region", "Price", "Quantity"}},
      {"onto itself", 2, 2, {"Name", "Price", "Quantity", "Region"}},
      {"from a column that is gone", 7, 2, {"Name", "Price", "Quantity", "Region"}},
  };
  for (const Case& c : moves) {
    SCOPED_TRACE(c.what);
    while (request->columns()->Count() > 0) request->columns()->remove(rt::Value::number(1));
    // Rebuilt for each case, as the move before it may have left the columns in another order.
    for (const char* n : {"Name", "Price", "Quantity", "Region"}) request->columns()->additem(n);
    // Success needs two different numbers and a source among the four columns: 2 onto 2 fails the
    // first condition, 7 onto 2 the second.
    EXPECT_EQ(moveColumnOnto(*request, c.from, c.to), c.from != c.to && c.from <= 4);
    EXPECT_EQ(names(), c.order);
  }
  // Rows dropped on the second column stand before it in the list's order; a refused one adds nothing.
  bool line2 = false;
  while (request->columns()->Count() > 2) request->columns()->remove(rt::Value::number(3));
  // Only Name and Price are left here. Quantity goes in at 2 and Region after it at 3, pushing
  // Price to 4; putting each row in at 2 would turn their order round.
  EXPECT_EQ(dropItemsOnColumn(*request, line2, {"Quantity", "Region"}, 2), 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"Name", "Quantity", "Region", "Price"}));
  EXPECT_EQ(dropItemsOnColumn(*request, line2, {"Price"}, 1), 0) << "already a column";
  EXPECT_EQ(dropItemsOnColumn(*request, line2, {"Notes"}, 9), 0) << "no such target";
  EXPECT_EQ(names(), (std::vector<std::string>{"Name", "Quantity", "Region", "Price"}));

  // At 10 of 80, near the left edge, the cue is the arrow; at 40, halfway, it is the add sign.
  // STREQ compares the characters, not the pointers.
  EXPECT_STREQ(dragCue(10, 80), "LEFTARROW.BMP");
  EXPECT_STREQ(dragCue(40, 80), "ADD.BMP");
}

}  // namespace
}  // namespace workbench
