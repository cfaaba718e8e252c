// The data item object: reading a record, storing it with its result codes, its blocks and the usage test
// over saved requests.

#include "model/odataitem.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "../shell/otheruser.h"
#include "../support/otherprocess.h"
#include "fixtures.h"
#include "model/codes.h"
#include "model/textrules.h"
#include "model/vxapplication.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/newobj.h"
#include "systables/install/csv.h"

namespace model {
namespace {

using namespace model::testing;

// Reads a property without failing: a null object or an unknown name leaves the default value.
rt::Value prop(const rt::ObjectRef& o, const char* name) {
  rt::Value v;
  if (o) o->getProperty(name, v);
  return v;
}
std::string str(const rt::Value& v) {
  return v.isText() ? trimmedRight(v.asString()) : std::string();
}

// A saved group of one family, as a request row holds it.
std::string group(const char* family, const std::vector<std::pair<std::string, std::vector<rt::Value>>>& arrays,
                  double count) {
  // The variables are built in a frame of their own and saved while it is still open; when it
  // ends, the caller's variables of the same names are visible again.
  rt::Names& names = rt::current().names();
  auto frame = names.pushFrame();
  // The first four characters are the family's prefix: "fld_*" gives "fld_", and the count is then
  // "fld_cnt".
  std::string prefix(family, 4);
  // Names of the family that are already visible are hidden by private ones, so the assignments
  // below cannot reach the caller's.
  for (const std::string& n : names.visible(std::string(family))) names.declarePrivate(n);
  names.declarePrivate(prefix + "cnt");
  names.assign(prefix + "cnt", num(count));
  for (const auto& [name, values] : arrays) {
    names.declarePrivate(name);
    rt::Array& a = names.dimension(name, values.size());
    for (size_t i = 0; i < values.size(); ++i) a.items()[i] = values[i];
  }
  return names.saveGroup(family);
}

// The style collection of the application object: Items by name, else by number.
class StandInStyles : public DynamicObject {
 public:
  std::string className() const override { return "standinstyles"; }
  // Gives a style only the name and the three detail font properties that the width estimate is
  // tested with.
  void add(const char* name, const char* face, double size, const char* style) {
    auto s = std::make_shared<PlainObject>();
    s->addProperty("StyleName", text(name));
    s->addProperty("DetailFont", text(face));
    s->addProperty("DetailSize", num(size));
    s->addProperty("DetailStyle", text(style));
    styles.push_back(s);
  }
  // Answers the method Items alone. A style that is not found is still an answered call: the
  // result is a null object and the return value true.
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    if (!isName(name, "Items")) return false;
    result = nullObject();
    const rt::Value& a = argAt(args, 0);
    // Numbers count from 1, and anything outside the list leaves the null object in place.
    if (a.isNumeric() && a.asNumber() >= 1 && a.asNumber() <= styles.size())
      result = rt::Value::object(styles[static_cast<size_t>(a.asNumber()) - 1]);
    for (const auto& s : styles)
      if (a.isText() && sameName(str(prop(s, "StyleName")), a.asString())) result = rt::Value::object(s);
    return true;
  }
  std::vector<std::shared_ptr<PlainObject>> styles;
};

// Runs data item objects against a small _VXITEMS table, with a plain object in the role of the
// application that offers nothing but its style collection.
class DataItemTest : public ::testing::Test {
 protected:
  DataItemTest() {
    host = std::make_shared<rt::ScriptedHost>();
    run->setHost(host);
    app = std::make_shared<PlainObject>();
    styles = std::make_shared<StandInStyles>();
    app->addProperty("Styles", rt::Value::object(styles));
    // Tests address these rows by number: record 1 is the numeric "Amount Due", record 2 the
    // character item "Cars Make".
    items = &makeTable(dir.file("items.dbf"), "_VXITEMS", fieldsOf(systables::dataItemTable()),
                       {{{"rdi_name", text("Amount Due")},
                         {"rdi_rptexp", text("orders.due")},
                         {"rdi_fldnam", text("due")},
                         {"rdi_fldtyp", text("N")}},
                        {{"rdi_name", text("Cars Make")},
                         {"rdi_rptexp", text("cars.make")},
                         {"rdi_fldnam", text("make")},
                         {"rdi_fldtyp", text("C")}}});
  }
  // Init(false) takes its data from the current record of the selected area, so the area is
  // selected and positioned first.
  std::shared_ptr<odataitem> record(uint32_t n) {
    rt::session().select(items->number());
    items->goTo(n);
    auto item = std::make_shared<odataitem>();
    item->Init(false, app);
    return item;
  }
  // A new item with the three values update() asks for. No row exists until update() adds one.
  std::shared_ptr<odataitem> fresh(const char* name, const char* expr, const char* field) {
    auto item = std::make_shared<odataitem>();
    item->Init(true, app);
    item->setProperty("DataItemName", text(name));
    item->setProperty("ReportExpression", text(expr));
    item->setProperty("FieldName", text(field));
    return item;
  }
  uint32_t rows() { return items->table().recordCount(); }
  // Moves the table to record n and leaves it there; several tests then read further fields of
  // that record directly through items.
  std::string stored(uint32_t n, const char* field) {
    items->goTo(n);
    return str(items->get(field));
  }
  void makeRequests(const std::vector<Row>& rows) {
    // The area selected by the caller is selected again afterwards, so the request table does not
    // become the current one for the items used next.
    int former = rt::session().selected();
    makeTable(dir.file("reqs.dbf"), "_VXREQS", fieldsOf(systables::requestTable()), rows);
    rt::session().select(former);
  }

  // The runtime is destroyed before the folder that holds its tables. items is a plain pointer to
  // a work area of the session and must be set again when that area is closed and reopened.
  TempDir dir;
  rt::TestRuntime run;
  std::shared_ptr<rt::ScriptedHost> host;
  std::shared_ptr<PlainObject> app;
  std::shared_ptr<StandInStyles> styles;
  rt::WorkArea* items = nullptr;
};

// The cases run in order on one table, so the row counts add up: refused items leave 2, "Only"
// makes 3 and "Amount" makes 4.
TEST_F(DataItemTest, UpdateCodesAndWhatTheyWrite) {
  struct Case {
    const char* what;
    const char* name;
    const char* filter;
    const char* expr;
    const char* field;
    int code;
    uint32_t rows;
  };
  // A filter of "Only" lifts the need for an expression and a field name. The check for duplicates
  // compares whole names without regard to case or trailing blanks, so "Amount" is free beside
  // "Amount Due" while "amount due " is taken.
  const Case cases[] = {
      {"no name", "", "Yes", "x", "x", -4401, 2},
      {"no expression", "Price", "Yes", "", "price", -4402, 2},
      {"no field name", "Price", "Yes", "orders.price", "", -4403, 2},
      {"filter only without expression and field", "Only", "Only", "", "", 0, 3},
      {"a name another begins with", "Amount", "Yes", "orders.amt", "amt", 0, 4},
      {"the same name in another case", "amount due ", "Yes", "orders.due", "due", -4404, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto item = fresh(c.name, c.expr, c.field);
    item->setProperty("Filter", text(c.filter));
    EXPECT_EQ(item->update(), c.code);
    EXPECT_EQ(rows(), c.rows);
  }
  EXPECT_EQ(stored(4, "rdi_name"), "Amount");
  EXPECT_EQ(stored(4, "rdi_hdr2"), "Amount");  // a new item's heading defaults to its name
  EXPECT_EQ(stored(3, "rdi_filter"), "O");

  // A second update of a new object writes its own row.
  auto item = fresh("Price", "orders.price", "price");
  ASSERT_EQ(item->update(), 0);
  item->setProperty("Description", text("Unit price"));
  EXPECT_EQ(item->update(), 0);
  EXPECT_EQ(rows(), 5u);
  EXPECT_EQ(stored(5, "rdi_desc"), "Unit price");
  EXPECT_EQ(prop(item, "nRec").asNumber(), 5);

  // With the table closed update() reports a code instead of failing some other way.
  rt::session().close(items->number());
  EXPECT_EQ(fresh("X", "x", "x")->update(), -4999);
}

TEST_F(DataItemTest, RenamingAnItemInUseKeepsItsNameAndWritesTheRest) {
  // A saved request with "Cars Make" among its columns; this is what makes record 2 an item in
  // use.
  makeRequests({{{"rq_name", text("R1")}, {"rq_fldvars", text(group("fld_*", {{"fld_key", {text("Cars Make")}}}, 1).c_str())}}});
  auto item = record(2);
  item->setProperty("DataItemName", text("Car Make"));
  item->setProperty("FieldName", text("carmake"));
  item->setProperty("Description", text("The make"));
  item->setProperty("ReportWidth", num(20));
  // This code does not mean that nothing was stored. The name and the field name keep their old
  // values, since the request refers to them, while the description and the width are written.
  EXPECT_EQ(item->update(), -4405);
  EXPECT_EQ(stored(2, "rdi_name"), "Cars Make");
  EXPECT_EQ(stored(2, "rdi_fldnam"), "make");
  EXPECT_EQ(stored(2, "rdi_desc"), "The make");
  EXPECT_EQ(items->get("rdi_rptwid").asNumber(), 20);
  // Looking through the requests must leave the items' area selected.
  EXPECT_EQ(rt::session().current().alias(), "_VXITEMS");

  // An item nobody uses is renamed.
  auto other = record(1);
  other->setProperty("DataItemName", text("Amount Owed"));
  EXPECT_EQ(other->update(), 0);
  EXPECT_EQ(stored(1, "rdi_name"), "Amount Owed");
}

TEST_F(DataItemTest, ARowLockedByAnotherUserIsLeftAlone) {
  rt::current().names().assign("vx_wait", num(2));
  auto item = record(1);
  item->setProperty("Description", text("changed"));
  // Holds the lock on record 1 until letGo(), so the first update below meets it and the second
  // does not.
  shell::testing::OtherUser other(dir.file("items.dbf"), shell::testing::OtherUser::Record1);
  ASSERT_TRUE(other.ready());
  EXPECT_EQ(item->update(), code::RecordLocked);
  EXPECT_EQ(stored(1, "rdi_desc"), "");
  other.letGo();
  // The refused update has not spent the object: it still holds the new description and can simply
  // be tried again.
  EXPECT_EQ(item->update(), 0);
  EXPECT_EQ(stored(1, "rdi_desc"), "changed");
}

// Kept as a void function because ASSERT_TRUE returns from it. A failure here is recorded but does
// not end the calling test.
void changeInAnotherProcess(const std::string& path, uint32_t recno, const char* field, const char* value) {
  ASSERT_TRUE(kvtest::changeInOtherProcess(path, recno, field, rt::Value::text(value))) << "the other user could not write";
}

// The item remembers what its record looked like when it was read, and update() refuses to write
// if the record differs by then.
TEST_F(DataItemTest, AChangeAnotherUserMadeSinceTheItemWasReadIsNotOverwritten) {
  auto item = record(1);
  item->setProperty("Header1", text("mine"));
  item->setProperty("ReportWidth", num(20));
  // The change must fall between reading the item and updating it; before record(1) it would
  // simply be read as the current value.
  changeInAnotherProcess(dir.file("items.dbf"), 1, "rdi_hdr1", "theirs");
  EXPECT_EQ(item->update(), code::RecordChanged);
  EXPECT_EQ(stored(1, "rdi_hdr1"), "theirs");
  EXPECT_EQ(items->get("rdi_rptwid").asNumber(), 0) << "nothing of the refused write is stored";
  // The refusal must also give the row lock back, or other users would stay shut out.
  EXPECT_FALSE(items->table().recordLocked(1));
  EXPECT_EQ(vxapplication::errorinfo(code::RecordChanged), "Data Item Was Changed by Another User: Read It Again");

  // Read again, the item writes; and its own write does not count as someone else's change.
  auto again = record(1);
  again->setProperty("Header1", text("mine"));
  EXPECT_EQ(again->update(), 0);
  EXPECT_EQ(stored(1, "rdi_hdr1"), "mine");
  // The same object writes twice in a row, so a successful update has to refresh what it compares
  // with.
  again->setProperty("ReportWidth", num(20));
  EXPECT_EQ(again->update(), 0);
  EXPECT_EQ(items->get("rdi_rptwid").asNumber(), 20);
  // Another record that others changed does not stop this one.
  changeInAnotherProcess(dir.file("items.dbf"), 2, "rdi_hdr1", "theirs");
  again->setProperty("Header1", text("mine again"));
  EXPECT_EQ(again->update(), 0);
  EXPECT_EQ(stored(1, "rdi_hdr1"), "mine again");
}

TEST_F(DataItemTest, ReadRules) {
  struct Case {
    const char* type;
    const char* sample;
    double width;
    const char* typeName;
    const char* readSample;
    const char* just;
  };
  // A sample made up of X's counts as none, and the text shown instead depends on the width: "No
  // Sample Available" has 19 characters and fits 20, "No Sample" has 9 and fits 10, and at 5 only
  // "N/A" is left. A type such as T, without a name of its own here, is shown as its letter.
  const Case cases[] = {
      {"C", "XXXXXXXX", 20, "Character", "No Sample Available", "Left"},
      {"C", "XXXXXX", 10, "Character", "No Sample", "Left"},
      {"C", "XXXXXX", 5, "Character", "N/A", "Left"},
      {"L", "", 5, "Logical", "Yes", "Left"},
      {"N", "", 5, "Number", "0", "Right"},
      {"T", "", 5, "T", "", "Left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + std::string(" ") + c.sample);
    // The fields are written directly to the table and the item is read afresh, so only the
    // reading rules are tested.
    items->goTo(2);
    items->replace("rdi_fldtyp", text(c.type));
    items->replace("rdi_sample", rt::Value::memo(c.sample));
    items->replace("rdi_rptwid", num(c.width));
    auto item = record(2);
    EXPECT_EQ(str(prop(item, "FieldType")), c.typeName);
    EXPECT_EQ(str(prop(item, "Sample")), c.readSample);
    EXPECT_EQ(str(prop(item, "Justification")), c.just);
  }
  // The last case left type T in the record, hence the operator list for dates.
  auto item = record(2);
  EXPECT_EQ(str(prop(item, "FilterValues")),
            "Equal to,Before,On or Before,On or After,After,Between,In the List:,Empty,Null");
  // A negative choice is stored as 0.
  item->setProperty("SummaryCalculation", num(-1));
  EXPECT_EQ(prop(item, "SummaryCalculation").asNumber(), 0);
  // The characters & and # are removed from a field name as it is set.
  item->setProperty("FieldName", text("a&b#c"));
  EXPECT_EQ(str(prop(item, "FieldName")), "abc");
  EXPECT_EQ(str(prop(item, "SummaryLabel")), "Total");
  // Bold and italic share the one WindowsStyle value, so switching bold off again must leave the
  // italic part standing.
  item->setProperty("FontBold", flag(true));
  item->setProperty("FontItalic", flag(true));
  item->setProperty("FontBold", flag(false));
  EXPECT_EQ(str(prop(item, "WindowsStyle")), "I");
  EXPECT_FALSE(prop(item, "FontBold").asLogical());
  EXPECT_TRUE(prop(item, "FontItalic").asLogical());
}

// The in-place operator list of every item of the shipped dictionary is the application object's list
// for the item's type letter.
TEST_F(DataItemTest, ShippedItemsOfferTheApplicationsOperatorsOfTheirType) {
  const auto dictionary =
      systables::install::CsvTable::read(std::filesystem::path(KV_SOURCE_DIR) / "data/sample/ditems.csv");
  // An empty dictionary would let the loop below pass without checking anything.
  ASSERT_GT(dictionary.size(), 0u);
  for (size_t i = 0; i < dictionary.size(); ++i) {
    const std::string name = dictionary.at(i, "rdi_name"), type = dictionary.at(i, "rdi_fldtyp");
    SCOPED_TRACE(name + " " + type);
    // Record 1 is reused for each dictionary entry: only name and type are replaced, then a new
    // object reads them.
    items->goTo(1);
    items->replace("rdi_name", text(name.c_str()));
    items->replace("rdi_fldtyp", text(type.c_str()));
    EXPECT_EQ(str(prop(record(1), "FilterValues")), vxapplication::getfiltervalues(type));
  }
}

TEST_F(DataItemTest, AnOlderTableReadsTheDefaultsAndIsWrittenWithoutTheMissingFields) {
  std::vector<rt::FieldDef> fields;
  // Builds the older layout by leaving three fields out of the current definition.
  for (const rt::FieldDef& f : fieldsOf(systables::dataItemTable()))
    if (!sameName(f.name, "rdi_just") && !sameName(f.name, "ivc_misc2") && !sameName(f.name, "rdi_group"))
      fields.push_back(f);
  // The new table takes over the alias, so the former one is closed first and items is pointed at
  // the new area.
  rt::session().close(items->number());
  items = &makeTable(dir.file("old.dbf"), "_VXITEMS", fields,
                     {{{"rdi_name", text("Region")}, {"rdi_fldtyp", text("C")}, {"rdi_filter", text("2")}}});
  auto item = record(1);
  EXPECT_EQ(str(prop(item, "Justification")), "X");
  EXPECT_EQ(str(prop(item, "DataGroup")), "");
  // The stored "2" reads as "No", and the update below writes it back as "N", so saving brings the
  // old code into the current form.
  EXPECT_EQ(str(prop(item, "Filter")), "No");
  EXPECT_EQ(str(prop(item, "FilterValidValues")), "");
  item->setProperty("ReportExpression", text("r.region"));
  item->setProperty("FieldName", text("region"));
  item->setProperty("HeaderJustification", text("Center"));
  // Properties whose fields the table lacks must not stop the update; those it has are written,
  // with "Center" shortened to its letter.
  EXPECT_EQ(item->update(), 0);
  EXPECT_EQ(stored(1, "rdi_hdjust"), "C");
  EXPECT_EQ(stored(1, "rdi_filter"), "N");
}

TEST_F(DataItemTest, SavingTwiceKeepsOneMarkerAndOneBlockOfEachTag) {
  items->goTo(1);
  // The memo holds free text beside a tagged block. Saving rewrites the blocks and must keep the
  // note.
  items->replace("ivc_misc2", rt::Value::memo("note kept\r\n<ExcelFormula>=A1*2</ExcelFormula>"));
  auto item = record(1);
  EXPECT_EQ(str(prop(item, "ExcelFormula")), "=A1*2");
  item->setProperty("EmailItem", flag(true));
  item->setProperty("FilterValidValues", text("A,B"));
  // The property hands out the item's own list, so adding to it changes the item without a
  // setProperty call.
  auto assoc = std::dynamic_pointer_cast<namelist>(prop(item, "AssociatedItems").asObject());
  assoc->Add("Cars Make");
  assoc->Add("Amount Due", "due");
  ASSERT_EQ(item->update(), 0);
  // The second save is the point of the test: appending instead of replacing would leave two of
  // each block.
  ASSERT_EQ(item->update(), 0);
  std::string misc1 = stored(1, "ivc_misc1"), misc2 = stored(1, "ivc_misc2");
  auto count = [](const std::string& s, const std::string& what) {
    // Counts each place where the text occurs, moving on by one character after a match.
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(misc1, "EMAIL DATA ITEM"), 1u);
  // All five blocks are written, also the scripts that were never set here.
  for (const char* tag : {"<FilterValidValues>", "<FilterValidScript>", "<FilterButtonScript>", "<AssociatedItems>",
                          "<ExcelFormula>"})
    EXPECT_EQ(count(misc2, tag), 1u) << tag;
  EXPECT_NE(misc2.find("note kept"), std::string::npos);

  // A new object reads the stored memos back, including an entry without a key, which returns as
  // an empty one.
  auto back = record(1);
  EXPECT_TRUE(prop(back, "EmailItem").asLogical());
  EXPECT_EQ(str(prop(back, "FilterValidValues")), "A,B");
  auto list = std::dynamic_pointer_cast<namelist>(prop(back, "AssociatedItems").asObject());
  ASSERT_EQ(list->entries().size(), 2u);
  EXPECT_EQ(list->entries()[0].name, "Cars Make");
  EXPECT_EQ(list->entries()[0].key, "");
  EXPECT_EQ(list->entries()[1].name, "Amount Due");
  EXPECT_EQ(list->entries()[1].key, "due");

  // Switching the flag off must take its marker out of the memo, not just stop adding it.
  back->setProperty("EmailItem", flag(false));
  ASSERT_EQ(back->update(), 0);
  EXPECT_EQ(stored(1, "ivc_misc1").find("EMAIL"), std::string::npos);
}

TEST_F(DataItemTest, UsageOverSavedRequests) {
  // Three ways of using "Amount Due": as a second column, as a sort key with trailing blanks, and
  // as the value of a filter whose operator is Data_Item, in lower case. The fourth request uses
  // only another item and must not count.
  auto columnUse = group("fld_*", {{"fld_key", {text("Region"), text("Amount Due")}}}, 2);
  auto sortUse = group("srt_*", {{"srt_key", {text("Amount Due  ")}}}, 1);
  auto filterUse = group("flt_*",
                         {{"flt_key", {text("Region")}}, {"flt_vop", {text("Data_Item")}}, {"flt_val", {text("amount due")}}}, 1);
  auto makeUse = group("fld_*", {{"fld_key", {text("Cars Make")}}}, 1);
  makeRequests({{{"rq_name", text("Sorted")}, {"rq_desc", text("By amount")}, {"rq_srtvars", rt::Value::memo(sortUse)}},
                {{"rq_name", text("Columns")}, {"rq_desc", text("Two")}, {"rq_fldvars", rt::Value::memo(columnUse)}},
                {{"rq_name", text("Filtered")}, {"rq_fltvars", rt::Value::memo(filterUse)}},
                {{"rq_name", text("Makes")}, {"rq_fldvars", rt::Value::memo(makeUse)}}});
  // The caller's own request values.
  rt::Names& names = rt::current().names();
  // The search restores saved groups that hold these same names, so the values set here would be
  // lost if it did not shield them.
  names.assign("fld_cnt", num(7));
  names.assign("srt_key", text("mine"));
  names.assign("flt_cnt", num(3));

  rt::session().select(items->number());
  auto item = record(1);
  // The table is moved off the item's record: the count must follow the item, not the current row,
  // and the position must still be 2 at the end.
  items->goTo(2);
  EXPECT_EQ(prop(item, "UsedCount").asNumber(), 3);
  // Uses are numbered from 1, here to 3, and a number outside that range gives an empty string.
  EXPECT_EQ(item->UsedIn(0), "");
  EXPECT_EQ(item->UsedIn(5), "");
  // A table without the request-name order is read in record order.
  EXPECT_EQ(item->aUsedIn(1), "Sorted");
  // UsedIn joins name and description, while aUsedIn gives the name alone.
  EXPECT_EQ(item->UsedIn(1), "Sorted - By amount");
  EXPECT_EQ(item->aUsedIn(3), "Filtered");
  EXPECT_EQ(names.value("fld_cnt").asNumber(), 7);
  EXPECT_EQ(str(names.value("srt_key")), "mine");
  EXPECT_EQ(names.value("flt_cnt").asNumber(), 3);

  // Names are compared whole: "Cars" is not used by a request holding "Cars Make".
  EXPECT_FALSE(item->used("Cars"));
  EXPECT_TRUE(item->used("cars make"));
  EXPECT_EQ(rt::session().current().alias(), "_VXITEMS");
  EXPECT_EQ(items->recno(), 2u);
}

TEST_F(DataItemTest, VerifyEvaluatesWithoutEffects) {
  auto item = record(1);
  item->setProperty("ReportExpression", text("STRTOFILE('x', 'written.txt')"));
  // An expression that would write a file is not carried out; verify() fails and names the
  // expression in cMessage.
  EXPECT_FALSE(item->verify());
  EXPECT_EQ(item->cMessage, "Could not validate expression STRTOFILE('x', 'written.txt')");
  EXPECT_FALSE(std::filesystem::exists("written.txt"));
  item->setProperty("ReportExpression", text("1 + 2"));
  // Cleared by hand so that the message checked next can only come from the second call.
  item->cMessage.clear();
  EXPECT_TRUE(item->verify());
  EXPECT_EQ(item->cMessage, "");
}

// Helpers that merely compute a value have to run during verification, while those that set
// variables, show something or delete files must be refused. A helper listed on the wrong side
// would either reject good items or act during a check.
TEST_F(DataItemTest, ShellHelpersThatComputeOnlyVerifyAndEffectfulOnesDoNot) {
  const struct {
    const char* expression;
    bool verifies;
  } cases[] = {
      {"Stripquotes('\"Ford\"')", true},
      {"stripalias('CARS.MAKE')", true},
      {"fnMDY({^2024-01-31})", true},
      {"AddPictFn('abc', '@!')", true},
      {"Strippath('/data/cars.dbf') + stripext('cars.dbf') + fnJustPath('/data/cars.dbf')", true},
      {"DateTran('01/31/2024')", true},
      {"Add_ag('Amount', 'Sum') + vxmemloc('Count') + ExpandType('C')", true},
      {"VXPARSER('a,b') + evalparens(\"('x')\") + macro_type('1')", true},
      {"rq_ampm()", true},
      {"STARTVXPDF()", false},            // sets the run's PDF switches
      {"VXMESSAG('shown')", false},        // writes the status line
      {"rq_killsql('SALES')", false},      // deletes a file
  };
  auto item = record(1);
  for (const auto& c : cases) {
    // One item serves for all cases; only its expression and message are reset each time.
    item->setProperty("ReportExpression", text(c.expression));
    item->cMessage.clear();
    EXPECT_EQ(item->verify(), c.verifies) << c.expression << ": " << item->cMessage;
  }
  EXPECT_TRUE(host->shown().empty()) << "nothing is shown while verifying";
  // STARTVXPDF() would have created this variable, so its absence shows that the call was stopped
  // before it had any effect.
  EXPECT_FALSE(run->names().exists("vx_openpdf"));
}

TEST_F(DataItemTest, EstimatedWidthUsesTheStylesDetailFont) {
  styles->add("Sales", "Courier New", 10, "N");
  styles->add("Presentation", "Arial", 8, "B");
  auto item = record(1);
  item->setProperty("ReportWidth", num(12));
  // An empty style name takes the font of "Presentation", although that style was added second.
  EXPECT_EQ(item->getestimatedstylewidth(""), 22 * rt::fixedTableAverageCharWidth({"Arial", 8, "B"}));
  // An unknown name falls back to the first style of the collection. The factor for a ReportWidth
  // of 12 is 22 in both cases, so only the font makes the difference.
  EXPECT_EQ(item->getestimatedstylewidth("Unknown"), 22 * rt::fixedTableAverageCharWidth({"Courier New", 10, "N"}));
}

TEST_F(DataItemTest, MadeByNameThroughTheRegistry) {
  // Decides which row the first object reads, as the registry is given no record number.
  items->goTo(2);
  rt::ObjectRef o = makeRecordObject("odataitem", false, app);
  EXPECT_EQ(str(prop(o, "Caption")), "Cars Make");
  EXPECT_EQ(prop(o, "nRec").asNumber(), 2);
  rt::ObjectRef n = makeRecordObject("odataitem", true, app);
  // A new object has record number -1 until an update gives it a row.
  EXPECT_EQ(prop(n, "nRec").asNumber(), -1);
  // The font name is answered with a default while WindowsFont itself stays empty.
  EXPECT_EQ(str(prop(n, "FontName")), "Arial");
  EXPECT_EQ(str(prop(n, "WindowsFont")), "");
}

}  // namespace
}  // namespace model
