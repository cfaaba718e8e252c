// The in-place filter-line editor without its panel: the item list, opening lines, changing them, and
// what a save or a discard leaves in the request.

#include "editor/filters/filterline.h"

#include <gtest/gtest.h>

#include "filterlinefixture.h"
#include "model/crqstfltline.h"

namespace editor {
namespace {

using namespace editor::testing;
using Texts = std::vector<std::string>;

class FilterLineTest : public FilterLineFixture {};

TEST_F(FilterLineTest, ItemListOrder) {
  auto r = request("Summary", {{"Make And Model", ""}, {"Sale Amount", "Sum"}}, "EAST");
  r->filters()->additem("Make", "Is", "Like", "F");
  edit.Requery(r);
  const Texts items = itemTexts();
  ASSERT_GE(items.size(), 6u);
  EXPECT_EQ(items[0], "Choose Item");
  // The request's columns, then the line's item whose name the first column's begins with.
  EXPECT_EQ(Texts(items.begin() + 1, items.begin() + 4), (Texts{"Make And Model", "Sum of Sale Amount", "Make"}));
  EXPECT_EQ(edit.NumDataItems, 3);
  EXPECT_EQ(items[4], "---");
  // Related items of the columns' groups (Models, Sales), sorted; Fuel's view list names EAST, and the
  // aggregate Body Style is offered to a summary.
  const auto second = std::find(items.begin() + 5, items.end(), "---");
  ASSERT_NE(second, items.end());
  const Texts related(items.begin() + 5, second);
  EXPECT_TRUE(std::is_sorted(related.begin(), related.end()));
  EXPECT_NE(std::find(related.begin(), related.end(), "Body Style"), related.end());
  EXPECT_EQ(std::find(related.begin(), related.end(), "Fuel"), related.end());
  EXPECT_NE(std::find(related.begin(), related.end(), "Model"), related.end());
  EXPECT_EQ(std::find(related.begin(), related.end(), "Sale Notes"), related.end());  // filtering "N"
  // Headings of the other groups, "Other Data Items" last.
  EXPECT_EQ(Texts(second + 1, items.end()),
            (Texts{"Cars (show)", "Buyers (show)", "Makes (show)", "Sellers (show)", "Other Data Items (show)"}));

  // A detail request leaves the aggregate out.
  auto detail = request("Detail", {{"Make And Model", ""}});
  edit.Requery(detail);
  const Texts plain = itemTexts();
  EXPECT_EQ(std::find(plain.begin(), plain.end(), "Body Style"), plain.end());
  EXPECT_NE(std::find(plain.begin(), plain.end(), "Fuel"), plain.end());
}


TEST_F(FilterLineTest, GroupHeadingsExpandAndOtherItemsCollapse) {
  auto r = request("Detail", {{"Make And Model", ""}});
  r->filters()->additem("Make", "Is", "Like", "F");
  edit.Requery(r);
  ASSERT_TRUE(edit.ShowRow(1));
  const rt::ObjectRef item = edit.DataItem;
  auto after = [&](const std::string& heading) {
    const Texts items = itemTexts();
    auto at = std::find(items.begin(), items.end(), heading);
    return at == items.end() || at + 1 == items.end() ? std::string("<none>") : *(at + 1);
  };
  for (int time = 1; time <= 2; ++time) {  // a heading chosen again expands again
    SCOPED_TRACE(time);
    edit.chooseItem(entry("Cars (show)"));
    EXPECT_EQ(edit.controls().items[static_cast<size_t>(edit.controls().item)].text, "Cars (show)");
    EXPECT_TRUE(edit.controls().dropDownAgain);
    EXPECT_EQ(after("Cars (show)"), "Asking Price");
  }
  edit.chooseItem(entry("Other Data Items (show)"));
  EXPECT_EQ(after("Other Data Items ---"), "Make Country");  // the item without a group
  EXPECT_EQ(after("Cars (show)"), "Buyers (show)");         // the other group closed
  // The expanded heading chosen again collapses the list; the line keeps its item.
  edit.chooseItem(entry("Other Data Items ---"));
  EXPECT_EQ(itemTexts().back(), "Other Data Items (show)");
  EXPECT_EQ(edit.DataItemCaption, "Make");
  EXPECT_EQ(edit.DataItem, item);
  EXPECT_NE(edit.nRow, -1);
}

TEST_F(FilterLineTest, LinesMoveBetweenRecordAndGroupFilters) {
  auto r = request("Summary", {{"Make And Model", ""}, {"Sale Amount", "Sum"}});
  r->filters()->additem("Make", "Is", "Like", "F");
  r->filters()->additem("Model", "Is", "Like", "X");
  r->groupFilters()->additem("Sum of Sale Amount", "Is", "More Than", "100");
  r->groupFilters()->additem("Sum of Sale Amount", "Is", "Less Than", "900");
  ASSERT_EQ(r->groupFilters()->Count(), 2u);
  auto value = [](const rt::ObjectRef& line, const char* p) {
    rt::Value v;
    line->getProperty(p, v);
    return v.isText() ? v.asString() : std::string();
  };

  // A plain item on the first group line (row 2 + 1 + 1): the line goes to the end of Filters.
  edit.Requery(r);
  ASSERT_TRUE(edit.ShowRow(4));
  EXPECT_TRUE(edit.GroupFilter);
  edit.chooseItem(entry("Body Style"));
  edit.leaveValue("Sedan");
  edit.accept();
  ASSERT_EQ(r->filters()->Count(), 3u);
  EXPECT_EQ(trimmed(value(r->filters()->line(3), "DataItemName")), "Body Style");
  EXPECT_EQ(value(r->filters()->line(3), "Value"), "Sedan");
  EXPECT_EQ(value(r->filters()->line(3), "Calculation"), "");
  ASSERT_EQ(r->groupFilters()->Count(), 1u);
  EXPECT_EQ(value(r->groupFilters()->line(1), "Value"), "900");  // exactly the line that was open went
  EXPECT_EQ(hostCalls.calls.back(), "Hide");

  // A summary column on a record line: the line goes to the end of GroupFilters.
  edit.Requery(r);
  ASSERT_TRUE(edit.ShowRow(1));
  edit.chooseItem(entry("Sum of Sale Amount"));
  EXPECT_EQ(edit.controls().relationships.front(), "Equal to");  // the numeric list
  edit.chooseRelationship(relationship("More Than"));
  edit.leaveValue("50");
  edit.accept();
  ASSERT_EQ(r->filters()->Count(), 2u);
  EXPECT_EQ(trimmed(value(r->filters()->line(1), "DataItemName")), "Model");
  ASSERT_EQ(r->groupFilters()->Count(), 2u);
  EXPECT_EQ(trimmed(value(r->groupFilters()->line(2), "DataItemName")), "Sum of Sale Amount");
  EXPECT_EQ(value(r->groupFilters()->line(2), "Calculation"), "Sum");
  EXPECT_EQ(value(r->groupFilters()->line(2), "Relationship"), "More Than");

  // A summary of an item that is no column: the hidden column is added and the line stays open.
  r->sorts()->additem("Commission");
  r->sorts()->line(r->sorts()->Count())->setProperty("Calculation", rt::Value::text("Sum"));
  const size_t columns = r->columns()->Count();
  edit.Requery(r);
  ASSERT_TRUE(edit.ShowRow(1));
  edit.chooseItem(entry("Commission"));
  EXPECT_EQ(messages(), (Texts{"This filter is based on a summary of Commission which is not in the selected data "
                               "items. It has been added as a hidden data item."}));
  ASSERT_EQ(r->columns()->Count(), columns + 1);
  auto added = r->columns()->column(columns + 1);
  EXPECT_TRUE(added->flag("Hidden"));
  EXPECT_EQ(added->text("Calculation"), "Sum");
  EXPECT_EQ(edit.nRow, 1);
  EXPECT_EQ(edit.DataItem, std::static_pointer_cast<rt::Object>(added));
  edit.leaveValue("10");
  edit.accept();
  EXPECT_EQ(messages().size(), 1u);  // shown once
  ASSERT_EQ(r->groupFilters()->Count(), 3u);
  EXPECT_EQ(trimmed(value(r->groupFilters()->line(3), "DataItemName")), "Commission");
  EXPECT_EQ(value(r->groupFilters()->line(3), "Calculation"), "Sum");
  EXPECT_EQ(value(r->groupFilters()->line(3), "Value"), "10");
  const std::vector<model::FilterLine> lines = saved(r);
  ASSERT_EQ(lines.size(), 1u + 1u + 3u);  // one record line, the bar, three group lines
  EXPECT_EQ(trimmed(lines[4].key), "Commission");
  EXPECT_EQ(lines[4].aggregate, "Sum");
}

TEST_F(FilterLineTest, StoredLines) {
  struct Case {
    const char* what;
    const char* item;
    const char* relationship;  // nullptr: the first one
    const char* typed;         // nullptr: nothing typed
    bool ask, pressIs;
    const char* isCaption;
    const char* opr;
    const char* negation;
    const char* value;
    bool asked, required;
  } cases[] = {
      {"logical", "Car Sold", nullptr, nullptr, false, false, "Is", "Equal To", "Is", "Yes", false, false},
      {"logical No", "Car Sold", "No", nullptr, false, false, "Is", "Equal To", "Is", "No", false, false},
      {"empty value", "Make", nullptr, "", false, false, "Is", "Like", "Is", "", true, false},
      {"blank", "Make", "Blank", "", false, false, "Is", "Blank", "Is", "", false, false},
      {"null", "Make", "Null", "", false, false, "Is", "Null", "Is", "", false, false},
      {"zero", "Sale Amount", "Zero", "", false, false, "Is", "Zero", "Is", "", false, false},
      {"empty date", "Sale Date", "Empty", "", false, false, "Is", "Blank", "Is", "", false, false},
      {"contain", "Make", "Contain", "ord", false, false, "Does", "Contains", "Is", "ord", false, false},
      {"contain, not", "Make", "Contain", "ord", false, true, "Does not", "Contains", "Is Not", "ord", false, false},
      {"asked", "Make", nullptr, "F", true, false, "Is", "Like", "Is", "F", true, false},
      {"a value that reads Value", "Make", nullptr, "Value", false, false, "Is", "Like", "Is", "Value", false, false},
      // cleared on save, after the accept found it not empty
      {"a blank date", "Sale Date", nullptr, "  /  /    ", false, false, "Is", "Equal to", "Is", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = request("Detail", {{"Make", ""}, {"Sale Amount", ""}, {"Car Number", ""}});
    edit.Requery(r);
    addLine(edit, r);
    edit.chooseItem(entry(c.item));
    if (c.relationship) edit.chooseRelationship(relationship(c.relationship));
    if (c.typed) edit.leaveValue(c.typed);
    if (c.ask) edit.setAsk(true);
    if (c.pressIs) edit.pressIs();
    EXPECT_EQ(edit.controls().isCaption, c.isCaption);
    EXPECT_EQ(edit.controls().runtimeVisible, c.ask);
    edit.accept();
    const std::vector<model::FilterLine> lines = saved(r);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(trimmed(lines[0].key), c.item);
    EXPECT_EQ(lines[0].opr, c.opr);
    EXPECT_EQ(lines[0].negation, c.negation);
    EXPECT_EQ(lines[0].value, c.value);
    EXPECT_EQ(lines[0].asked, c.asked);
    if (c.asked) {
      EXPECT_EQ(lines[0].required, c.required);
    }
  }
}

TEST_F(FilterLineTest, AskAndTheRuntimeList) {
  auto r = request("Detail", {{"Make And Model", ""}});
  r->filters()->additem("Make", "Is", "Like", "F", true);
  r->filters()->line(1)->setProperty("Required", rt::Value::logical(true));
  r->filters()->additem("Model", "Is", "Like", "X", true);
  r->filters()->line(2)->setProperty("Modify", rt::Value::text("Yes"));
  edit.Requery(r);
  // A required line shows "Value Required"; choosing "Value Optional" clears it.
  ASSERT_TRUE(edit.ShowRow(1));
  EXPECT_TRUE(edit.controls().runtimeVisible);
  EXPECT_EQ(edit.controls().runtimeEntries, (Texts{"Value Required", "Value Optional"}));
  EXPECT_EQ(edit.controls().runtimeEntry, 0);
  edit.chooseRuntime(1);
  edit.accept();
  EXPECT_FALSE(saved(r)[0].required);
  // A line asked for any part shows a third entry and keeps it until another is chosen.
  ASSERT_TRUE(edit.ShowRow(2));
  EXPECT_EQ(edit.controls().runtimeEntries.back(), "Any part of this condition");
  EXPECT_EQ(edit.controls().runtimeEntry, 2);
  edit.leaveValue("Y");
  edit.accept();
  EXPECT_EQ(saved(r)[1].modify, "Yes");
  ASSERT_TRUE(edit.ShowRow(2));
  edit.chooseRuntime(0);
  edit.accept();
  EXPECT_EQ(saved(r)[1].modify, "Val");
  EXPECT_TRUE(saved(r)[1].required);
  // Unticking Ask hides the list and stores the line unasked.
  ASSERT_TRUE(edit.ShowRow(1));
  edit.setAsk(false);
  EXPECT_FALSE(edit.controls().runtimeVisible);
  edit.accept();
  EXPECT_FALSE(saved(r)[0].asked);
  // The request's list of asked lines (which the Filters tab's run-time buttons follow) follows each save.
  EXPECT_TRUE(r->hasruntimeprompts()) << "line 2 is still asked";
  ASSERT_TRUE(edit.ShowRow(2));
  edit.setAsk(false);
  edit.accept();
  EXPECT_FALSE(r->hasruntimeprompts()) << "no line is asked any more";
  addLine(edit, r);
  edit.chooseItem(entry("Make"));
  edit.leaveValue("F");
  edit.setAsk(true);
  edit.accept();
  EXPECT_TRUE(r->hasruntimeprompts()) << "a new asked line";
}

TEST_F(FilterLineTest, ChangingTheItemTypeAndTheHeadingRow) {
  auto r = request("Summary", {{"Make And Model", ""}, {"Sale Amount", "Sum"}});
  r->filters()->additem("Make", "Is", "Exactly Like", "Ford");
  r->sorts()->additem("Customer Since");
  r->groupFilters()->additem("Sum of Sale Amount", "Is", "More Than", "100");
  edit.Requery(r);
  ASSERT_TRUE(edit.ShowRow(1));
  EXPECT_EQ(edit.controls().relationships[static_cast<size_t>(edit.controls().relationship)], "Exactly Like");
  EXPECT_EQ(edit.controls().valueText, "Ford");
  edit.chooseItem(entry("Sale Date"));
  EXPECT_EQ(edit.Relationship, "Equal to");
  EXPECT_EQ(edit.controls().relationship, 0);
  EXPECT_EQ(edit.Value, "");
  EXPECT_TRUE(edit.showingSample);
  // Another item of the same type keeps the relationship.
  edit.chooseRelationship(relationship("After"));
  edit.chooseItem(entry("Customer Since"));
  EXPECT_EQ(edit.Relationship, "After");
  edit.CancelFilter();

  // The heading row between the record and group lines opens the first group line, unchanged.
  ASSERT_TRUE(edit.ShowRow(2));
  EXPECT_TRUE(edit.GroupFilter);
  EXPECT_EQ(edit.nRow, 1);
  EXPECT_EQ(edit.DataItemCaption, "Sale Amount");
  EXPECT_EQ(edit.Calculation, "Sum");
  EXPECT_EQ(edit.Relationship, "More Than");
  EXPECT_EQ(edit.controls().valueText, "100");
}

TEST_F(FilterLineTest, Discard) {
  struct Case {
    const char* what;
    std::function<int(std::shared_ptr<model::orequest>&)> open;  // the row to open
    size_t recordsAfter;
    const char* message;
  } cases[] = {
      {"an existing line", [](auto&) { return 1; }, 2, nullptr},
      {"a line whose item is not listed", [](auto&) { return 2; }, 2, nullptr},
      {"an added line", [&](auto& r) {
         r->filters()->additem("Choose Item", "Is", "Like", "");
         edit.lAdding = true;
         return 3;
       },
       2, nullptr},
      {"a group line without its item", [](auto& r) {
         r->groupFilters()->additem("Gone");
         r->groupFilters()->line(1)->setProperty("Calculation", rt::Value::text("Sum"));
         r->groupFilters()->line(1)->setProperty("DataItemName", rt::Value::text("Gone"));
         return 2 + 1 + 1;
       },
       2, "Can't find the data item Gone in the data dictionary."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host->clearShown();
    auto r = request("Summary", {{"Make And Model", ""}});
    r->filters()->additem("Make", "Is", "Like", "F");
    r->filters()->additem("Seller Phone", "Is Not", "Exactly Like", "555");  // not offered for filtering
    const int row = c.open(r);
    const std::string before = groupOf(r);
    edit.Requery(r);
    const bool opened = edit.ShowRow(row);
    EXPECT_EQ(opened, c.message == nullptr);
    if (opened) {
      edit.chooseRelationship(0);
      edit.leaveValue("changed");
      edit.CancelFilter();
    }
    EXPECT_EQ(edit.nRow, -1);
    EXPECT_EQ(r->filters()->Count(), c.recordsAfter);
    EXPECT_EQ(messages(), c.message ? Texts{c.message} : Texts{});
    if (row != 3) {
      EXPECT_EQ(groupOf(r), before);
    }
  }
}

TEST_F(FilterLineTest, LockedFiltersAreShownReadOnly) {
  for (const char* user : {"BOB", "ANN"}) {
    SCOPED_TRACE(user);
    set("pf_user", text(user));
    auto r = request("Detail", {{"Make And Model", ""}});
    r->set("LockFilters", rt::Value::logical(true));
    r->filters()->additem("Make", "Is", "Like", "F");
    const std::string before = groupOf(r);
    edit.Requery(r);
    ASSERT_TRUE(edit.ShowRow(1));
    const bool locked = std::string(user) == "BOB";
    EXPECT_EQ(edit.readOnly(), locked);
    edit.chooseRelationship(relationship("Exactly Like"));
    edit.pressIs();
    edit.leaveValue("G");
    edit.setAsk(true);
    edit.accept();
    EXPECT_EQ(edit.nRow, -1);
    if (locked) {
      EXPECT_EQ(groupOf(r), before);
      EXPECT_EQ(r->filters()->Count(), 1u);
    } else {
      const model::FilterLine line = saved(r)[0];
      EXPECT_EQ(line.opr, "Exactly Like");
      EXPECT_EQ(line.negation, "Is Not");
      EXPECT_EQ(line.value, "G");
      EXPECT_TRUE(line.asked);
    }
  }
}

TEST_F(FilterLineTest, LayoutFollowsTheWidth) {
  struct Case {
    int width;
    FilterLineLayout expected;
  } cases[] = {
      // narrow: (700 - 17 - 42 - 69 - 300) / 2 = 136; the wide half is 106, under 110
      {700, {136, 132, 20, 436, 456, 504, 644, 663}},
      // wide: (900 - 17 - 102 - 69 - 300) / 2 = 206
      {900, {206, 199, 50, 506, 526, 574, 784, 833}},
      // the value box keeps 50 however narrow the panel
      {300, {50, 50, 20, 350, 370, 418, 244, 263}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const FilterLineLayout l = filterLineLayout(c.width, 300, 20, 48);
    const FilterLineLayout& e = c.expected;
    EXPECT_EQ(std::vector<int>({l.valueWidth, l.runtimeWidth, l.buttonWidth, l.optionsLeft, l.askLeft, l.runtimeLeft,
                                l.acceptLeft, l.cancelLeft}),
              std::vector<int>({e.valueWidth, e.runtimeWidth, e.buttonWidth, e.optionsLeft, e.askLeft, e.runtimeLeft,
                                e.acceptLeft, e.cancelLeft}));
  }
}

}  // namespace
}  // namespace editor
