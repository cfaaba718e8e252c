// The request's filter lines: loading them from the saved filter rows, their rules, editing the
// collections and writing the rows back.

#include "model/crqstfilter.h"

#include <gtest/gtest.h>

#include "model/requestgroups.h"

#include <map>

#include "model/crqstfltline.h"
#include "requeststandin.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"

namespace model {
namespace {

using namespace model::testing;
using Values = std::vector<rt::Value>;

rt::Value t(const char* s) {
  return rt::Value::text(s);
}
rt::Value f(bool b) {
  return rt::Value::logical(b);
}
// Saved keys are fixed-width: a name is padded with blanks to 28 characters, so "Region" gets 22
// of them, and a longer name would be cut at 28. Comparisons with flt_key elements need this
// padded form.
std::string key(const char* name) {
  std::string k = name;
  k.resize(28, ' ');
  return k;
}

// Each test gets its own runtime, dictionary and request, so saved rows and added items do not
// carry over from one test to the next. Tests that need saved rows call saved() before load(),
// because the collections read the rows during Init.
class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dictionary->items->add("Region", "Character");
    // Shares its first word with "Region", so a lookup that compared only the beginning of a name
    // would find the wrong item.
    dictionary->items->add("Region Code", "Character");
    dictionary->items->add("Price", "Numeric");
    dictionary->items->add("Sold", "Logical");
    // Begins with the letters "Or", which lets a test tell an item name from the connector Or.
    dictionary->items->add("Orders", "Numeric");
    request->items->add("Region", "Character");
    // The same item again with an aggregate. Group filters address it as "Count of Region", while
    // the plain "Region" stays a separate request item.
    request->items->add("Region", "Character", "Count");
    request->items->add("Price", "Numeric", "Sum");
  }

  // Saved rows as the request object restores them.
  void saved(const std::map<std::string, Values>& arrays, bool single = true) {
    for (const auto& [name, values] : arrays) {
      // Each array is dimensioned to its own number of values, so a test can supply arrays of
      // unequal length. Runtime arrays count from 1, hence the i + 1 when filling them.
      rt::Array& a = run->names().dimension(name, values.size());
      for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
    }
    // With single false, neither flt_advmsg nor flt_distin exists, and the collections have to
    // fall back on their own defaults.
    if (single) {
      run->names().declarePrivate("flt_advmsg");
      run->names().assign("flt_advmsg", t("Pick your region"));
      run->names().declarePrivate("flt_distin");
      run->names().assign("flt_distin", f(true));
    }
  }
  // Builds both collections anew from whatever flt_ rows exist at that moment. Lines edited
  // earlier are lost unless they were written first, and without rows both collections start
  // empty.
  void load() {
    filters = std::make_shared<crqstfilter>();
    filters->Init(dictionary, request);
    groups = std::make_shared<crqstgfilter>();
    groups->Init(dictionary, request);
  }
  // Writes the rows and answers them as one saved value group.
  std::string save() {
    // One call on the record filters writes the lines of both collections, since they share the
    // same arrays with a separator row between them.
    EXPECT_TRUE(filters->writefilters(groups.get()));
    std::string memo = run->names().saveGroup("flt_*");
    EXPECT_EQ(checkGroup(memo), std::vector<std::string>{});  // only described names of their types
    return memo;
  }
  // Reads a property by name, the way a script does, and turns it into text for comparison.
  // Logical values become ".T." or ".F."; a value of another type, such as a number, gives "?", so
  // numeric properties cannot be checked with this helper.
  static std::string prop(const rt::ObjectRef& o, const char* name) {
    rt::Value v;
    EXPECT_TRUE(o && o->getProperty(name, v)) << name;
    return v.isText() ? v.asString() : v.type() == rt::Type::Logical ? (v.asLogical() ? ".T." : ".F.") : "?";
  }
  std::string element(const char* array, size_t i) {
    const rt::Value& v = run->names().array(array).at(i);
    return v.isText() ? v.asString() : v.type() == rt::Type::Logical ? (v.asLogical() ? ".T." : ".F.") : "?";
  }

  // Declared first because members are destroyed in reverse order: the collections, the request
  // and the dictionary are released while the runtime still exists.
  rt::TestRuntime run;
  std::shared_ptr<StandInOwner> dictionary = std::make_shared<StandInOwner>(false);
  std::shared_ptr<StandInOwner> request = std::make_shared<StandInOwner>(true);
  std::shared_ptr<crqstfilter> filters;
  std::shared_ptr<crqstgfilter> groups;
};

// Record lines (Region Like W; OR; Price Between "1,5" asked, optional), a line on an item the dictionary
// no longer has, the separator and a group line on a count.
const std::map<std::string, Values> kRows = {
    {"flt_key",
     {t(key("Region").c_str()), t(""), t(key("Price").c_str()), t(key("Gone").c_str()), t(kGroupFilterBar),
      t("records in group            ")}},
    {"flt_not", {t("Is"), t(""), t("Is"), t("Is Not"), t(""), t("Is")}},
    {"flt_opr", {t("Like"), t("OR"), t("Between"), t("Exactly Like"), t(""), t("More Than")}},
    {"flt_val", {t("W"), t(""), t("1,5"), t("old"), t(""), t("5")}},
    {"flt_dval", {t(""), t(""), t(""), t(""), t(""), t("")}},
    {"flt_vop", {t(""), t(""), t(""), t("Expr"), t(""), t("")}},
    {"flt_mod", {t("No"), t("No"), t("Val"), t("Yes"), t(""), t("No")}},
    {"flt_rqd", {f(true), f(true), f(false), f(true), f(true), f(true)}},
    {"flt_agop", {t(""), t(""), t(""), t(""), t(""), t("Count")}},
    {"flt_ask", {f(false), f(false), f(true), f(true), f(false), f(false)}},
    {"flt_pmt", {f(false), f(false), f(true), f(true), f(false), f(false)}},
    {"flt_dynamic", {f(false), f(false), f(false), f(false), f(false), f(false)}},
};

TEST_F(FilterTest, SavedRowsLoadAndSaveBackUnchanged) {
  saved(kRows);
  load();
  // The separator is row 5 of 6: rows 1 to 4 become record filters, row 6 becomes the only group
  // filter, and the separator itself becomes no line.
  ASSERT_EQ(filters->Count(), 4u);
  ASSERT_EQ(groups->Count(), 1u);
  EXPECT_EQ(prop(filters->line(1), "Caption"), "Region Is Like W");
  EXPECT_EQ(prop(filters->line(2), "Caption"), "Or");
  // The suffix comes from two arrays: flt_ask is .T. in row 3, so the value is asked for, and
  // flt_rqd is .F., so the answer is optional.
  EXPECT_EQ(prop(filters->line(3), "Caption"), "Price Is Between 1,5 (ask-optional)");
  EXPECT_EQ(prop(filters->line(4), "DataItemName"), "Gone");  // kept, not dropped
  // The row holds the short form "Expr"; the property answers the long form, and saving must write
  // the short one again.
  EXPECT_EQ(prop(filters->line(4), "Type"), "Expression");
  EXPECT_EQ(prop(groups->line(1), "Calculation"), "Count");
  EXPECT_EQ(filters->Prompt, "Pick your region");
  EXPECT_TRUE(filters->Distinct);
  EXPECT_TRUE(groups->Distinct);

  std::string first = save();
  // The item cannot be looked up in the dictionary, so key, operator, kind and ask flag have to
  // survive from the loaded row alone.
  EXPECT_EQ(element("flt_key", 4), key("Gone"));
  EXPECT_EQ(element("flt_opr", 4), "Exactly Like");
  EXPECT_EQ(element("flt_vop", 4), "Expr");
  EXPECT_EQ(element("flt_ask", 4), ".T.");
  EXPECT_EQ(element("flt_opr", 2), "OR");
  EXPECT_EQ(element("flt_key", 5), kGroupFilterBar);
  EXPECT_EQ(element("flt_key", 6), "records in group            ");
  EXPECT_EQ(element("flt_agop", 6), "Count");
  // Four record lines, the separator and one group line: the separator counts as a row.
  EXPECT_EQ(run->names().value("flt_cnt").asNumber(), 6);

  // The old rows are released first, so what the second load finds can only come from the saved
  // text.
  run->names().releaseLike("flt_*");
  run->names().restoreGroup(first);
  load();
  EXPECT_EQ(filters->Count(), 4u);
  EXPECT_EQ(groups->Count(), 1u);
  // Comparing the whole saved text shows that a second round trip changes nothing, including in
  // arrays not checked one by one above.
  EXPECT_EQ(save(), first);
}

// A line's type has a stored form for the row and a reading form for the user. "Blank" is kept
// only when the relationship is Blank too: under Like it is stored as empty and reads "Value".
// Stored "Empty" also reads "Blank", and an unknown type passes through unchanged.
TEST_F(FilterTest, TypeRule) {
  struct Case {
    const char* relationship;
    const char* assigned;
    const char* stored;
    const char* reads;
  } cases[] = {
      {"Like", "Expression", "Expr", "Expression"},
      {"Like", "Value", "", "Value"},
      {"Like", "Dynamic", "Dynamic", "Dynamic"},
      {"Like", "Data Item", "Data_Item", "Data Item"},
      {"Like", "Blank", "", "Value"},
      {"Blank", "Blank", "Blank", "Blank"},
      {"Empty", "Empty", "Empty", "Blank"},
      {"Like", "Null", "Null", "Null"},
      {"Like", "Data_Item", "Data_Item", "Data Item"},
      {"Like", "Other", "Other", "Other"},
  };
  for (const Case& c : cases) {
    crqstfltline line;
    // Set before Type, since what becomes of an assigned "Blank" depends on the relationship.
    line.setProperty("Relationship", t(c.relationship));
    line.setProperty("Type", t(c.assigned));
    EXPECT_EQ(line.storedType(), c.stored) << c.relationship << " / " << c.assigned;
    EXPECT_EQ(line.type(), c.reads) << c.relationship << " / " << c.assigned;
  }
}

// The caption is composed of item, negation, relationship, value and ask suffix, with exceptions.
// Contains turns "Is" into "Does" and "Is Not" into "Does Not", Blank drops the value, a logical
// item drops "Equal To", and a count is written "# of". An empty negation reads as "Is".
TEST_F(FilterTest, CaptionRule) {
  auto region = dictionary->items->add("Area", "Character");
  auto sold = dictionary->items->add("Paid", "Logical");
  auto counted = request->items->add("Area", "Character", "Count");
  struct Case {
    rt::ObjectRef item;
    const char* notText;
    const char* relationship;
    const char* value;
    const char* calculation;
    bool runtime, required;
    const char* caption;
  } cases[] = {
      {region, "", "Like", "West", "", true, false, "Area Is Like West (ask-optional)"},
      {region, "Is", "Like", "West", "", true, true, "Area Is Like West (ask-required)"},
      {region, "Is Not", "Contains", "st", "", false, false, "Area Does Not Contain st"},
      {region, "Is", "Contains", "st", "", false, false, "Area Does Contain st"},
      {region, "Is", "Blank", "ignored", "", false, false, "Area Is Blank"},
      {sold, "Is", "Equal To", ".T.", "", false, false, "Paid Is .T."},
      {counted, "Is", "More Than", "5", "Count", false, false, "# of Area Is More Than 5"},
      {counted, "Is", "More Than", "5", "Sum", false, false, "Sum of Area Is More Than 5"},
      {nullptr, "Is", "Like", "x", "", false, false, "stored text"},
  };
  for (const Case& c : cases) {
    crqstfltline line;
    // Shows up only in the case without a data item; in the others the composed caption takes
    // precedence over this text.
    line.setProperty("Caption", t("stored text"));
    line.setProperty("DataItem", objectValue(c.item));
    line.setProperty("Not", t(c.notText));
    line.setProperty("Relationship", t(c.relationship));
    line.setProperty("Value", t(c.value));
    line.setProperty("Calculation", t(c.calculation));
    line.setProperty("Required", f(c.required));
    line.setProperty("Runtime", f(c.runtime));
    // The line lives on the stack, so the reference gets a deleter that does nothing; an ordinary
    // one would try to free it. The reference ends with this statement, before the line does.
    EXPECT_EQ(prop(rt::ObjectRef(&line, [](rt::Object*) {}), "Caption"), c.caption);
  }
  crqstfltline counting;
  counting.setProperty("Calculation", t("Count"));
  // A count is numeric whatever it counts, so the type is "N" even with no item set. Without an
  // item or a calculation it is "C".
  EXPECT_EQ(counting.dataItemType(), "N");
  crqstfltline plain;
  EXPECT_EQ(plain.dataItemType(), "C");
  EXPECT_EQ(plain.notText(), "Is");
  plain.setProperty("DataItem", rt::Value::object(region));
  EXPECT_EQ(plain.dataItemName(), "Area");
}

TEST_F(FilterTest, ShortArraysLoadWithTheirDefaults) {
  // Three keys make three lines, while flt_mod, flt_rqd and flt_agop have one element and flt_ask
  // has two. Every missing element must get a default instead of stopping the load.
  saved({{"flt_key", {t(key("Region").c_str()), t(key("Price").c_str()), t(key("Orders").c_str())}},
         {"flt_not", {t("Is"), t("Is"), t("Is")}},
         {"flt_opr", {t("Like"), t("More Than"), t("Equal To")}},
         {"flt_val", {t("N"), t("9"), t("2")}},
         {"flt_vop", {t(""), t(""), t("")}},
         {"flt_mod", {t("Yes")}},
         {"flt_rqd", {f(false)}},
         {"flt_agop", {t("")}},
         {"flt_ask", {f(true), f(true)}}},
        false);
  load();
  ASSERT_EQ(filters->Count(), 3u);
  EXPECT_EQ(prop(filters->line(2), "Modify"), "Yes");  // element 1
  EXPECT_EQ(prop(filters->line(2), "Required"), ".T.");
  EXPECT_EQ(prop(filters->line(2), "Calculation"), "");
  EXPECT_EQ(prop(filters->line(3), "Runtime"), ".F.");
  EXPECT_EQ(prop(filters->line(3), "Modify"), "No");
  EXPECT_EQ(prop(filters->line(3), "Type"), "Value");  // no flt_dynamic at all
  EXPECT_EQ(filters->Prompt, "Instructions for the user are displayed here.  Press HELP for an explanation.");
  // Without a separator row all rows are record filters.
  EXPECT_EQ(groups->Count(), 0u);

  run->names().releaseLike("flt_*");
  load();  // no flt_key: no saved filters
  EXPECT_EQ(filters->Count(), 0u);
}

TEST_F(FilterTest, AGroupLineOnACountSavesItsKeyAsRecordsInGroup) {
  load();
  // The name is looked up among the request's items with their aggregate, which is why SetUp adds
  // Region a second time with Count.
  EXPECT_TRUE(groups->additem("Count of Region", "Is", "More Than", "5"));
  EXPECT_EQ(prop(groups->line(1), "Caption"), "# of Region Is More Than 5");
  EXPECT_EQ(prop(groups->line(1), "DataItemName"), "Count of Region");
  // A parenthesis needs no item and is accepted. The unknown name after it is answered with false,
  // yet its line is still appended, which makes three lines.
  EXPECT_TRUE(groups->additem("(", "is", ""));
  EXPECT_FALSE(groups->additem("Nowhere"));
  EXPECT_EQ(groups->Count(), 3u);
  // Takes out the line of the unknown name, so the rows written are Region, the separator, the
  // count and the parenthesis, in positions 1 to 4.
  groups->remove(rt::Value::number(3));
  filters->additem("Region", "Is", "Like", "W");
  save();
  EXPECT_EQ(element("flt_key", 3), "records in group            ");
  EXPECT_EQ(element("flt_agop", 3), "Count");
  EXPECT_EQ(element("flt_pmt", 3), ".F.");
  EXPECT_EQ(element("flt_opr", 4), "");  // a parenthesis of the group filters is not translated
  EXPECT_EQ(element("flt_key", 1), key("Region"));
  EXPECT_EQ(element("flt_not", 1), "Is");
}

TEST_F(FilterTest, AFinalOrIsRefusedBeforeAnythingIsWritten) {
  load();
  filters->additem("Region", "is", "Like", "W");
  filters->additem("Or", "is", "");
  EXPECT_EQ(prop(filters->line(2), "Caption"), "Or");
  // An earlier message must be kept: the refusal is appended to it after a carriage return.
  request->setProperty("cErrorMsg", t("Earlier."));
  EXPECT_FALSE(filters->writefilters(groups.get()));
  EXPECT_EQ(prop(request, "cErrorMsg"), "Earlier.\rThe Last filter cannot be an OR.");
  // The check runs before the first array is created, so a refused save leaves no partial rows,
  // and the lines stay in the collection for correction.
  EXPECT_FALSE(run->names().exists("flt_key"));
  EXPECT_EQ(filters->Count(), 2u);

  // An item whose name begins with the letters Or is no connector.
  filters->additem("Orders", "is", "More Than", "3");
  filters->additem("Choose Item");  // no operator: not written, and it leaves the collection
  EXPECT_TRUE(filters->writefilters(groups.get()));
  EXPECT_EQ(filters->Count(), 3u);
  // A connector row has an empty key and carries its meaning in flt_opr.
  EXPECT_EQ(element("flt_key", 2), "");
  EXPECT_EQ(element("flt_opr", 2), "OR");
  EXPECT_EQ(element("flt_key", 3), key("Orders"));
  EXPECT_EQ(element("flt_rqd", 3), ".T.");
  // Region, OR and Orders. There are no group lines here, so no separator is written or counted.
  EXPECT_EQ(run->names().value("flt_cnt").asNumber(), 3);

  // Without lines: one row of logical false elements, kind and aggregate empty.
  load();
  while (filters->Count() > 0) filters->remove(rt::Value::number(1));
  // The rows of the previous save were loaded again and removed one by one. The arrays still need
  // one element each, so the count of 0, not the array size, says that there are no filters.
  EXPECT_TRUE(filters->writefilters(groups.get()));
  EXPECT_EQ(element("flt_key", 1), ".F.");
  EXPECT_EQ(element("flt_vop", 1), "");
  EXPECT_EQ(run->names().value("flt_cnt").asNumber(), 0);
}

TEST_F(FilterTest, EditingTheLines) {
  load();
  // A new collection: no lines, the placeholder, removing changes nothing.
  EXPECT_EQ(filters->Count(), 0u);
  EXPECT_EQ(filters->item(rt::Value::number(1)).type(), rt::Type::Logical);
  // Removing by number from an empty collection succeeds without effect, while a text argument is
  // refused even when it holds a digit.
  EXPECT_TRUE(filters->remove(rt::Value::number(1)));
  EXPECT_FALSE(filters->remove(t("1")));

  filters->additem("Region", "Is", "Like", "A");
  // The last argument makes the line ask for its value at run time, which also sets Modify to
  // "Val", as checked after the move.
  filters->additem("Price", "Is", "More Than", "2", true);
  filters->additem("Sold", "Is", "Equal To", ".T.");
  filters->additem("Region Code", "Is Not", "Like", "D");
  auto third = filters->line(3);
  // Type here and Required on the next line differ from the defaults, so the checks after the move
  // show whether a line keeps its own settings.
  third->setProperty("Type", t("Expression"));
  filters->line(2)->setProperty("Required", f(true));

  // Values A, 2, .T., D become .T., A, 2, D: the moved line is inserted in front and the others
  // shift down by one. Position 5 does not exist among four lines, so the second move is refused.
  EXPECT_TRUE(filters->moveitem(rt::Value::number(3), rt::Value::number(1)));
  EXPECT_FALSE(filters->moveitem(rt::Value::number(5), rt::Value::number(1)));
  std::vector<std::string> order;
  for (const auto& l : filters->lines()) order.push_back(prop(l, "Value"));
  EXPECT_EQ(order, (std::vector<std::string>{".T.", "A", "2", "D"}));
  EXPECT_EQ(prop(filters->line(1), "Caption"), "Sold Is .T.");
  EXPECT_EQ(prop(filters->line(1), "Type"), "Expression");
  EXPECT_EQ(prop(filters->line(3), "Runtime"), ".T.");
  EXPECT_EQ(prop(filters->line(3), "Required"), ".T.");
  EXPECT_EQ(prop(filters->line(3), "Modify"), "Val");
  EXPECT_EQ(prop(filters->line(3), "Caption"), "Price Is More Than 2 (ask-required)");

  // Runtime and Modify.
  auto line = filters->line(2);
  line->setProperty("Modify", t("Yes"));
  line->setProperty("Runtime", f(false));
  // Switching Runtime off resets Modify to "No", and switching it on again gives "Val", not the
  // earlier "Yes". An empty Modify reads "No".
  EXPECT_EQ(prop(line, "Modify"), "No");
  line->setProperty("Runtime", f(true));
  EXPECT_EQ(prop(line, "Modify"), "Val");
  line->setProperty("Modify", t(""));
  EXPECT_EQ(prop(line, "Modify"), "No");

  // The access rule: 0 and no number give line 1, past the end the last line (entry 1 in the base).
  EXPECT_EQ(filters->Items(rt::Value::number(0)), filters->line(1));
  EXPECT_EQ(filters->Items(rt::Value()), filters->line(1));
  EXPECT_EQ(filters->Items(rt::Value::number(9)), filters->line(4));
  crqstcollections base;
  base.append(filters->line(2));
  base.append(filters->line(3));
  // The base holds two entries, so 7 is past the end and gives its first entry, which is the
  // second line of filters.
  EXPECT_EQ(base.Items(rt::Value::number(7)), filters->line(2));

  // Names match exactly: "Region" is not "Region Code".
  EXPECT_EQ(filters->itemused("region code"), 4u);
  EXPECT_EQ(filters->itemused("Region"), 2u);
  EXPECT_EQ(filters->itemused(""), 1u);
  EXPECT_EQ(filters->itemused("Reg"), 0u);
  groups->additem("(", "is", "");
  groups->additem("Sum of Price", "Is", "More Than", "100");
  groups->additem("Count of Region", "Is", "More Than", "5");
  // Only the full name with its aggregate matches, so this leaves all three lines and the next
  // call removes one.
  groups->trytoremove("Count of");
  EXPECT_EQ(groups->Count(), 3u);
  groups->trytoremove("Count of Region");
  EXPECT_EQ(groups->Count(), 2u);
  EXPECT_EQ(prop(groups->line(2), "DataItemName").substr(0, 5), "Price");

  // Removing the only line leaves the placeholder.
  crqstfilter one;
  // This collection had no Init, so adding and removing must work without a dictionary or a
  // request.
  one.additem("Region", "Is", "Like", "A");
  EXPECT_TRUE(one.remove(rt::Value::number(1)));
  EXPECT_EQ(one.Count(), 0u);
  EXPECT_EQ(one.item(rt::Value::number(1)).type(), rt::Type::Logical);
}

// The collection is put into a public variable, and expressions then reach its methods and
// properties by name. Items(1).Caption also checks that a returned line can be used further within
// the same expression.
TEST_F(FilterTest, ScriptsReachTheFiltersByName) {
  load();
  run->names().declarePublic("loFlt");
  run->names().assign("loFlt", rt::Value::object(filters));
  EXPECT_TRUE(rt::evaluate("loFlt.additem('Region', 'Is', 'Like', 'W')").asLogical());
  EXPECT_EQ(rt::evaluate("loFlt.Count").asNumber(), 1);
  EXPECT_EQ(rt::evaluate("loFlt.Items(1).Caption").asString(), "Region Is Like W");
  EXPECT_EQ(rt::evaluate("loFlt.Prompt").asString().substr(0, 12), "Instructions");
}

}  // namespace
}  // namespace model
