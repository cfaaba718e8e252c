// A request's columns: the column rules, adding over a dictionary, building from saved values, removing
// and moving, with the running widths.

#include "model/crqstitem.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "model/odataitem.h"
#include "model/syscollections.h"
#include "model/textrules.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace model {
namespace {

using namespace model::testing;

// Builds a column collection over a small items table and checks it mostly through its named
// properties. The fixture gives the collection a dictionary and a request whose sorts and group
// filters record their calls, so a test sees both the columns and what they ask of their
// neighbours. Init builds columns from the current names, so a test assigns those first and then
// calls Init again. The widths are recounted at the main steps, because a running total can drift
// while each column still looks right.
rt::Value prop(const rt::ObjectRef& o, const char* name) {
  rt::Value v;
  if (o) o->getProperty(name, v);
  return v;
}
std::string str(const rt::ObjectRef& o, const char* name) {
  rt::Value v = prop(o, name);
  return v.isText() ? trimmedRight(v.asString()) : std::string();
}
// A missing or mistyped property reads as -999, which no test expects, so it can't pass for a real
// 0.
double numOf(const rt::ObjectRef& o, const char* name) {
  rt::Value v = prop(o, name);
  return v.isNumeric() ? v.asNumber() : -999;
}

// The request's sorts and group filters: they note what the columns ask of them.
class Recorder : public DynamicObject {
 public:
  std::string className() const override { return "recorder"; }
  // Each call becomes one string, with texts trimmed on the right and numbers cut to whole ones,
  // so remove with a blank-filled Region is noted as "remove Region". Every name is answered as
  // handled.
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    std::string call(name);
    for (const auto& a : args) call += " " + (a.isText() ? trimmedRight(a.asString()) : a.isNumeric() ? std::to_string(int(a.asNumber())) : "?");
    calls.push_back(call);
    // Answers from the names that additem has stored, so a column's question about its sort gets a
    // consistent reply within one test.
    if (isName(name, "alreadysorted")) {
      result = rt::Value::logical(false);
      for (const auto& s : sorted)
        if (args.size() && sameName(s, args[0].asString())) result = rt::Value::logical(true);
    } else if (isName(name, "additem")) {
      sorted.push_back(args.at(0).asString());
      result = rt::Value::logical(true);
    } else {
      // Other calls, such as trytoremove and remove, are granted but change nothing: a removed
      // sort stays in the sorted list and shows only in the calls.
      result = rt::Value::logical(true);
    }
    return true;
  }
  std::vector<std::string> calls, sorted;
};

class Owner : public DynamicObject {
 public:
  std::string className() const override { return "owner"; }
  bool callMethod(std::string_view name, const std::vector<rt::Value>&, rt::Value& result) override {
    // Returning false tells the caller that the owner has no such method; the paper size request
    // is the one call it takes and counts.
    if (!isName(name, "getpapersize")) return false;
    ++paperCalls;
    result = rt::Value::logical(true);
    return true;
  }
  int paperCalls = 0;
};

class ColumnsTest : public ::testing::Test {
 protected:
  ColumnsTest() {
    run->setHost(std::make_shared<rt::ScriptedHost>());
    // The field name also serves as the report expression. Each row is right-justified with a
    // centred heading, which the loaditem test reads back in words.
    auto row = [](const char* name, const char* field, const char* type, const char* h1, const char* h2, double width,
                  bool aggregate = false) {
      return Row{{"rdi_name", text(name)},   {"rdi_fldnam", text(field)}, {"rdi_rptexp", text(field)},
                 {"rdi_fldtyp", text(type)}, {"rdi_hdr1", text(h1)},      {"rdi_hdr2", text(h2)},
                 {"rdi_rptwid", num(width)}, {"rdi_aggreg", flag(aggregate)}, {"rdi_just", text("R")},
                 {"rdi_hdjust", text("C")}};
    };
    // The rows differ where the rules do: a short and a long first heading, a memo, a plain text
    // item and one item marked as an aggregate.
    makeTable(dir.file("items.dbf"), "_VXITEMS", fieldsOf(systables::dataItemTable()),
              {row("Unit Price", "price", "N", "Unit", "Price", 8),
               row("Purchase Net", "net", "N", "Purchase Price", "Net", 12),
               row("Notes", "notes", "M", "", "Notes", 30),
               row("Region", "region", "C", "", "Region", 15),
               row("Total Sales", "tot", "N", "Total", "Sales", 10, true)});
    app = std::make_shared<PlainObject>();
    dictionary = std::make_shared<vodataitems>();
    dictionary->Init("_VXITEMS", app);
    dictionary->loadInfo("rdi_name, rdi_fldnam, rdi_rptexp");
    app->addProperty("DataItems", rt::Value::object(dictionary));
    request = std::make_shared<Owner>();
    sorts = std::make_shared<Recorder>();
    groupFilters = std::make_shared<Recorder>();
    filters = std::make_shared<PlainObject>();
    // Distinct starts out true so that adding a memo column can be seen to turn it off.
    filters->addProperty("Distinct", flag(true));
    request->addProperty("RequestType", text("Summary"));
    request->addProperty("Sorts", rt::Value::object(sorts));
    request->addProperty("GroupFilters", rt::Value::object(groupFilters));
    request->addProperty("Filters", rt::Value::object(filters));
    columns = std::make_shared<crqstitems>();
    // No saved column values exist yet, so the collection starts empty and the first column added
    // gets number 1.
    columns->Init(app, request);
  }
  void setType(const char* type) { request->addProperty("RequestType", text(type)); }
  // The running sums must equal the sums over the columns.
  void expectSums() {
    // Line2 decides which total a column belongs to. A hidden column has width 0 and so adds
    // nothing to either.
    double one = 0, two = 0;
    for (size_t n = 1; n <= columns->Count(); ++n)
      (columns->column(n)->flag("Line2") ? two : one) += columns->column(n)->number("ReportWidth");
    EXPECT_EQ(columns->TotalWidth, one);
    EXPECT_EQ(columns->TotalWidth2, two);
  }

  // Members are destroyed in reverse order: the references to the columns and dictionary go before
  // the runtime, and the directory holding the table goes last.
  TempDir dir;
  rt::TestRuntime run;
  std::shared_ptr<PlainObject> app, filters;
  std::shared_ptr<vodataitems> dictionary;
  std::shared_ptr<Owner> request;
  std::shared_ptr<Recorder> sorts, groupFilters;
  std::shared_ptr<crqstitems> columns;
};

TEST(ColumnTest, AssignRules) {
  rt::TestRuntime run;
  auto c = std::make_shared<crqstitem>();
  // Assigning -1 directly ends as 0 and Left, while the word Default does lead to -1, so the two
  // ways in are not equivalent.
  c->setProperty("Alignment", num(-1));
  EXPECT_EQ(numOf(c, "Alignment"), 0);
  EXPECT_EQ(str(c, "Justification"), "Left");
  c->setProperty("Justification", text("Default"));
  EXPECT_EQ(numOf(c, "Alignment"), -1);
  c->setProperty("Justification", text("Center"));
  EXPECT_EQ(numOf(c, "Alignment"), 2);
  c->setProperty("ReportWidth", text("abc"));
  EXPECT_EQ(numOf(c, "ReportWidth"), 0);
  c->setProperty("Line", num(0));
  EXPECT_EQ(numOf(c, "Line"), 1);
  c->setProperty("Line", num(2));
  // Line and Line2 describe the same position, so clearing Line2 must bring Line back from 2 to 1.
  c->setProperty("Line2", flag(false));
  EXPECT_EQ(numOf(c, "Line"), 1);
  c->setProperty("FontStyle", text("BI"));
  EXPECT_TRUE(prop(c, "FontBold").asLogical());
  EXPECT_TRUE(prop(c, "FontItalic").asLogical());
  // Without a font the estimate is the plain width, 7. Once name and size are set it is 7 times
  // the average character width, with the style BI assigned above taking part.
  c->setProperty("ReportWidth", num(7));
  EXPECT_EQ(numOf(c, "EstimatedWidth"), 7);
  c->setProperty("FontName", text("Arial"));
  c->setProperty("FontSize", num(10));
  EXPECT_EQ(numOf(c, "EstimatedWidth"), 7 * rt::fixedTableAverageCharWidth({"Arial", 10, "BI"}));
  // Hiding and showing a column without data item.
  c->setProperty("Hidden", flag(true));
  EXPECT_EQ(numOf(c, "ReportWidth"), 0);
  c->setProperty("Hidden", flag(false));
  // The earlier width of 7 is not remembered. With no data item to ask, showing the column gives
  // it 10.
  EXPECT_EQ(numOf(c, "ReportWidth"), 10);
}

TEST_F(ColumnsTest, LoaditemAppliesTheRulesAndHidingRestoresTheItemsWidth) {
  dictionary->SetIndex(1);
  auto c = std::make_shared<crqstitem>();
  c->loaditem(dictionary->SelectedItem());
  EXPECT_EQ(str(c, "HeaderJustification"), "Center");
  EXPECT_EQ(str(c, "Justification"), "Right");
  EXPECT_EQ(numOf(c, "Alignment"), 1);
  EXPECT_EQ(str(c, "Caption"), "Unit Price");
  c->setProperty("Hidden", flag(true));
  c->setProperty("Hidden", flag(false));
  // The width comes back from the data item, 8 for Unit Price, not the 10 that a column without an
  // item gets.
  EXPECT_EQ(numOf(c, "ReportWidth"), 8);
}

// The steps share one collection and later ones rely on earlier columns, so inserting or
// reordering an addition shifts the column numbers and the final count of 9.
TEST_F(ColumnsTest, AddingColumns) {
  ASSERT_TRUE(columns->additem("Unit Price", false, "Sum"));
  auto sum = columns->column(1);
  EXPECT_EQ(str(sum, "Header1"), "Sum of Unit");
  EXPECT_EQ(str(sum, "Header2"), "Price");
  EXPECT_EQ(str(sum, "FieldName"), "SM_price");
  EXPECT_EQ(str(sum, "Caption"), "Sum of Unit Price");

  ASSERT_TRUE(columns->additem("Purchase Net", false, "Sum"));
  // Next to "Sum of " the long heading "Purchase Price" moves down and joins "Net", whereas the
  // short "Unit" stays in the first line. The value is compared untrimmed because str would drop
  // the trailing blank.
  EXPECT_EQ(prop(columns->column(2), "Header1").asString(), "Sum of ");
  EXPECT_EQ(str(columns->column(2), "Header2"), "Purchase Price Net");

  ASSERT_TRUE(columns->additem("Unit Price", false, "Average"));
  auto avg = columns->column(3);
  // The calculation is stored in its short form, Avg, and the field name takes the matching prefix
  // AV_.
  EXPECT_EQ(str(avg, "Calculation"), "Avg");
  EXPECT_EQ(str(avg, "FieldName"), "AV_price");
  EXPECT_EQ(numOf(avg, "CustomCalculation"), 3);

  ASSERT_TRUE(columns->additem("Region", false, "Distinct Count"));
  auto dc = columns->column(4);
  EXPECT_EQ(str(dc, "FieldName"), "DC_region");
  EXPECT_EQ(str(dc, "Caption"), "# Values of Region");
  EXPECT_EQ(str(dc, "Filter"), "No");

  // A duplicate is the same item with the same calculation: a second Sum is refused, but Max of
  // the same item is still accepted.
  EXPECT_FALSE(columns->additem("Unit Price", false, "Sum"));  // the same calculation again
  ASSERT_TRUE(columns->additem("Unit Price", false, "Max"));
  EXPECT_TRUE(sorts->sorted.empty());  // calculated columns add no sort

  // The distinct count of Region added before does not block the plain column. This is the first
  // uncalculated one, so it is also the first to add a sort.
  ASSERT_TRUE(columns->additem("Region"));
  EXPECT_FALSE(columns->additem("Region"));
  EXPECT_EQ(sorts->sorted, std::vector<std::string>{"Region"});

  // Count is not a dictionary item but a column of its own kind. Once it is there, its other name,
  // Item Count, is refused too.
  ASSERT_TRUE(columns->additem("Count"));
  EXPECT_EQ(str(columns->column(columns->Count()), "Caption"), "Total # of records in group");
  EXPECT_FALSE(columns->additem("Count"));
  EXPECT_FALSE(columns->additem("Item Count"));

  EXPECT_TRUE(prop(filters, "Distinct").asLogical());
  ASSERT_TRUE(columns->additem("Notes"));
  EXPECT_FALSE(prop(filters, "Distinct").asLogical());

  ASSERT_TRUE(columns->additem("'Prepared by'"));
  EXPECT_EQ(str(columns->column(columns->Count()), "Sample"), "Prepared by");
  // Of free text only a closed quoted constant was accepted; an open quote, a function call and
  // arithmetic are refused and leave the count as it was.
  EXPECT_FALSE(columns->additem("'unclosed"));
  EXPECT_FALSE(columns->additem("STRTOFILE('x', 'y.txt')"));
  EXPECT_FALSE(columns->additem("1 + 2"));
  EXPECT_EQ(columns->Count(), 9u);
  expectSums();

  // A detail request refuses a calculation on an item as well as an item that is itself an
  // aggregate.
  setType("Detail");
  EXPECT_FALSE(columns->additem("Purchase Net", false, "Min"));
  EXPECT_FALSE(columns->additem("Total Sales"));
  EXPECT_EQ(columns->Count(), 9u);
}

TEST_F(ColumnsTest, BuildingFromSavedValues) {
  rt::Names& names = run->names();
  auto array = [&](const char* name, std::vector<rt::Value> values) {
    rt::Array& a = names.dimension(name, values.size());
    for (size_t i = 0; i < values.size(); ++i) a.items()[i] = values[i];
  };
  // A count cross-tab: row item, column item, and an empty third key for the count.
  array("fld_key", {text("Region"), text("Unit Price"), text("")});
  array("fld_name", {text("region"), text("price"), text("")});
  array("fld_agop", {text(""), text(""), text("")});
  // The marker *BLANK* keeps a heading empty on purpose, while an empty text falls back to the
  // item's own heading, here Unit.
  array("fld_hdr1", {text("*BLANK*"), text(""), text("")});
  // The count covers the two keyed columns; the cross-tab's count still gets a third column, with
  // neither item nor field name.
  names.assign("fld_cnt", num(2));
  names.assign("fld_totcol", flag(true));
  names.assign("fld_agtype", text("Count"));
  // Init on a filled collection starts over instead of appending, so the result is exactly the
  // saved columns.
  columns->Init(app, request);
  ASSERT_EQ(columns->Count(), 3u);
  EXPECT_EQ(str(columns->column(1), "Header1"), "");
  EXPECT_EQ(str(columns->column(2), "Header1"), "Unit");
  EXPECT_EQ(str(columns->column(3), "DataItemName"), "");
  EXPECT_EQ(str(columns->column(3), "FieldName"), "");
  EXPECT_EQ(columns->XTabTotalCol, 0);  // a logical is no number here
  // Saved before the per-column arrays: the items' presets, without fonts, links or colours.
  EXPECT_EQ(str(columns->column(2), "FontName"), "");
  EXPECT_EQ(str(columns->column(2), "LinkedReport"), "");
  EXPECT_EQ(numOf(columns->column(2), "ReportWidth"), 8);
  expectSums();

  // An item gone from the dictionary becomes a text column in its place; the count column.
  array("fld_key", {text("Gone Item"), text(""), text("Unit Price")});
  // An empty key with the field name Item_Count and the calculation Count is what marks the count
  // column.
  array("fld_name", {text("gone"), text("Item_Count"), text("price")});
  array("fld_agop", {text(""), text("Count"), text("Sum")});
  array("fld_wid", {text(""), num(0), num(12)});
  names.assign("fld_totcol", num(1));
  names.assign("fld_totrow", num(0));
  // Names not assigned again keep their values, so fld_cnt is still 2 and fld_agtype still Count
  // for this second build.
  columns->Init(app, request);
  ASSERT_EQ(columns->Count(), 3u);
  EXPECT_EQ(str(columns->column(1), "DataItemName"), "Gone Item");
  EXPECT_EQ(str(columns->column(1), "FieldName"), "");
  EXPECT_EQ(str(columns->column(2), "Caption"), "Count of records in group");
  EXPECT_EQ(str(columns->column(3), "Caption"), "Sum of Unit Price");
  EXPECT_EQ(numOf(columns->column(3), "ReportWidth"), 12);
  EXPECT_EQ(columns->XTabTotalCol, 1);
  // The search ignores case and, when it succeeds, makes the found column the current one.
  EXPECT_TRUE(columns->find("sum of unit price"));
  EXPECT_EQ(columns->GetIndex(), 3u);
  expectSums();
}

TEST_F(ColumnsTest, RemovingAndMovingKeepTheSums) {
  ASSERT_TRUE(columns->additem("Region"));
  ASSERT_TRUE(columns->additem("Unit Price", false, "Sum"));
  ASSERT_TRUE(columns->additem("Purchase Net"));
  auto second = columns->column(3);
  // Moving the column to the second line shifts its 12 from one total to the other; hiding it must
  // then take the 12 from the second total.
  second->setProperty("Line2", flag(true));
  second->setProperty("Hidden", flag(true));
  expectSums();
  second->setProperty("Hidden", flag(false));
  expectSums();
  second->setProperty("Hidden", flag(true));

  ASSERT_TRUE(columns->moveitem(num(3), num(1)));
  // The column is fetched again by number, since second still refers to the object held before the
  // move.
  auto moved = columns->column(1);
  EXPECT_EQ(str(moved, "DataItemName"), "Purchase Net");
  EXPECT_TRUE(moved->flag("Hidden"));
  EXPECT_TRUE(moved->flag("Line2"));
  EXPECT_EQ(moved->DataItem(), second->DataItem());
  EXPECT_FALSE(columns->moveitem(num(0), num(1)));
  EXPECT_FALSE(columns->moveitem(num(9), num(1)));
  // Showing the column after the move proves that it still reaches its data item and the
  // collection's totals.
  moved->setProperty("Hidden", flag(false));
  EXPECT_EQ(numOf(moved, "ReportWidth"), 12);
  expectSums();

  // Adding columns may already have asked for the paper size, so only the difference caused by the
  // removal is compared.
  int papers = request->paperCalls;
  ASSERT_TRUE(columns->remove(text("Sum of Unit Price")));
  EXPECT_EQ(groupFilters->calls, std::vector<std::string>{"trytoremove Sum of Unit Price"});
  EXPECT_EQ(request->paperCalls, papers + 1);
  // After the first removal Purchase Net is column 1 and Region column 2. Its sort must go with
  // it.
  ASSERT_TRUE(columns->remove(num(2)));  // Region, sorted when it was added
  EXPECT_NE(std::find(sorts->calls.begin(), sorts->calls.end(), "remove Region"), sorts->calls.end());
  EXPECT_FALSE(columns->remove(text("Region")));
  EXPECT_FALSE(columns->remove(num(5)));
  EXPECT_EQ(columns->Count(), 1u);
  // One column is left, on the second line with width 12, so the totals must be 0 and 12.
  expectSums();
}

}  // namespace
}  // namespace model
