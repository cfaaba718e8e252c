// The data item and relationship tables' upgrades, and the join split.

#include "maintenance/ditemupgrade.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>

#include "upgradefixture.h"
#include "maintenance/structedit.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "systables/fieldlist.h"
#include "systables/tabledef.h"

namespace maintenance {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using shell::testing::fieldDef;

// The first key returned is the side that belongs to the given alias, whatever its place in the
// condition, and aliases are compared without regard to case. An AND inside quotes does not split
// the condition, and a condition without an equals sign leaves the second key empty.
TEST(JoinSplit, KeysAndTheExtraCondition) {
  struct Case {
    const char* condition;
    const char* alias1;
    const char* key1;
    const char* key2;
    const char* extra;
  } cases[] = {
      {"CUST.ID = ORD.CUSTID AND ORD.TYPE = 'A'", "CUST", "CUST.ID", "ORD.CUSTID", "ORD.TYPE = 'A'"},
      // The extra condition comes off the key that holds it, whichever side that is.
      {"CUST.ID = ORD.CUSTID AND ORD.TYPE = 'A'", "ORD", "ORD.CUSTID", "CUST.ID", "ORD.TYPE = 'A'"},
      {"CUST->ID = ORD->CUSTID", "cust", "CUST->ID", "ORD->CUSTID", "kept"},
      {"cust.id = ord.custid and ord.type = 'A'", "CUST", "cust.id", "ord.custid", "ord.type = 'A'"},
      {"CUST.ID = ORD.CUSTID .AND. ORD.OK", "CUST", "CUST.ID", "ORD.CUSTID", "ORD.OK"},
      {"CUST.ID = ORD.NAME + ' AND ' + ORD.X", "CUST", "CUST.ID", "ORD.NAME + ' AND ' + ORD.X", "kept"},
      {"CUST.ID", "CUST", "CUST.ID", "", "kept"},
  };
  for (const Case& c : cases) {
    // The extra condition starts as "kept" so that the cases without one show that vxspltjn leaves
    // the caller's value alone, whereas the keys are set each time.
    std::string key1, key2, extra = "kept";
    vxspltjn(c.condition, c.alias1, "", key1, key2, extra);
    EXPECT_EQ(key1, c.key1) << c.condition << " / " << c.alias1;
    EXPECT_EQ(key2, c.key2) << c.condition << " / " << c.alias1;
    EXPECT_EQ(extra, c.extra) << c.condition << " / " << c.alias1;
  }
}

TEST(PickList, TheFileBecomesTheTwelfthArgumentAsALiteral) {
  // The three names count commas, not arguments: ten has eleven arguments, nine has ten and eleven
  // has twelve. Only a call with exactly eleven arguments takes the file as its twelfth; the other
  // two come back unchanged.
  const std::string ten = "VXVALLST(a,b,c,d,e,f,g,h,i,j,k)";
  const std::string nine = "VXVALLST(a,b,c,d,e,f,g,h,i,j)";
  const std::string eleven = "VXVALLST(a,b,c,d,e,f,g,h,i,j,k,l)";
  EXPECT_EQ(withPickListFile(ten, "CUSTOMER.DBF"), "VXVALLST(a,b,c,d,e,f,g,h,i,j,k,\"CUSTOMER.DBF\")");
  EXPECT_EQ(withPickListFile(nine, "CUSTOMER.DBF"), nine);
  EXPECT_EQ(withPickListFile(eleven, "CUSTOMER.DBF"), eleven);
  // A name holding a quote cannot end the text early or add code.
  EXPECT_EQ(withPickListFile(ten, "A\")+X(\".DBF"), "VXVALLST(a,b,c,d,e,f,g,h,i,j,k,'A\")+X(\".DBF')");
  // This name holds both kinds of quotes and a closing bracket, so no text delimiter is left that
  // could enclose it, and the call stays as it was.
  EXPECT_EQ(withPickListFile(ten, "A\"'].DBF"), ten);
}

class TableUpgrade : public testing::UpgradeFixture {
 protected:
  static std::vector<rt::FieldDef> current(const systables::TableDef& def) {
    return systables::FieldList::of(def).fieldDefs();
  }
  // Compares an upgraded file with its description by field name, type and width; the order of the
  // fields does not matter. The file is opened a second time under its own alias, so it may
  // already be open elsewhere.
  void expectDescribed(const std::string& path, const systables::TableDef& def) {
    rt::Session& s = rt::session();
    s.select(0);
    rt::WorkArea& a = s.use(path, {.alias = "LOOK", .again = true});
    for (const systables::FieldDef& f : def.fields) {
      const int i = a.table().fieldIndex(f.name);
      // Ends the helper at the first missing field, since the index would be -1 in the lines
      // below.
      ASSERT_GE(i, 0) << f.name;
      EXPECT_EQ(a.table().fields()[i].type, f.type) << f.name;
      EXPECT_EQ(a.table().fields()[i].width, f.width) << f.name;
    }
    // The description is met only when the file also has index tags, so each call checks the
    // reindexing as well.
    EXPECT_FALSE(rt::tagInfos(a.table()).empty());
    s.close(a.number());
  }
};

// The oldest data item layout: the description without every field the edits add, the fields the edits
// change in their older types, and fields the edits drop.
std::vector<rt::FieldDef> oldestItems() {
  // Names are in upper case because the loop below looks them up that way. A field left out here
  // reaches the upgrade as already present, so one that the edits newly add has to be entered in
  // this list to be tested as an addition.
  static const std::set<std::string> added = {
      "RDI_SUMNAM", "RDI_SUMEXP", "RDI_SUMLBL", "RDI_SUMINI", "RDI_SUMREL", "RDI_SUMCAL", "RDI_SUMLOC",
      "RDI_SUMWID", "RDI_SUMPIC", "RDI_CTLADR", "RDI_CONTRL", "RDI_CPROPS", "RDI_INFORM", "RDI_SPTRIM",
      "RDI_FLTVAL", "RDI_NOAGG",  "RDI_OVRSUB", "RDI_FRXEXP", "RDI_CONCAT", "RDI_SUMWGT", "RDI_WHEN",
      "RDI_FRXWHN", "RDI_ISBMP",  "RDI_FRAMEH", "RDI_FRAMEW", "RDI_FITBMP", "RDI_INCM",   "RDI_COMMEN",
      "RDI_SUBQRY", "RDI_XTAXIS", "RDI_XTCALC", "RDI_DFTVAL", "RDI_JUST",   "RDI_SAMPLE", "RDI_HDJUST",
      "RDI_VALLST", "RDI_XTSAMP", "RDI_SYSTEM", "IVC_MISC1",  "IVC_MISC2",  "RDI_LINE2",  "RDI_WINFN2",
      "RDI_WINSZ2", "RDI_WINST2", "RDI_NRT",    "RDI_NULLOK", "RDI_CMTFLD", "RDI_CMTLBL", "RDI_CMTCAL",
      "IID",        "RDI_GROUP"};
  static const std::map<std::string, rt::FieldDef> older = {
      {"RDI_RPTEXP", fieldDef("RDI_RPTEXP", 'C', 200)}, {"RDI_DESC", fieldDef("RDI_DESC", 'C', 60)},
      {"RDI_INPICT", fieldDef("RDI_INPICT", 'C', 40)},  {"RDI_OTPICT", fieldDef("RDI_OTPICT", 'C', 40)},
      {"RDI_VALID", fieldDef("RDI_VALID", 'C', 200)},   {"RDI_FILE1", fieldDef("RDI_FILE1", 'C', 60)},
      {"RDI_FILE2", fieldDef("RDI_FILE2", 'C', 60)},    {"RDI_ALIAS1", fieldDef("RDI_ALIAS1", 'C', 10)},
      {"RDI_ALIAS2", fieldDef("RDI_ALIAS2", 'C', 10)},  {"RDI_FLDNAM", fieldDef("RDI_FLDNAM", 'C', 20)},
      {"RDI_DEC", fieldDef("RDI_DEC", 'N', 1)},         {"RDI_EMPTY", fieldDef("RDI_EMPTY", 'C', 1)}};
  std::vector<rt::FieldDef> out;
  // The old layout is derived from the present description: listed fields are skipped, fields with
  // an older form are swapped for it, and the rest pass through unchanged.
  for (const rt::FieldDef& f : systables::FieldList::of(systables::dataItemTable()).fieldDefs()) {
    const std::string name = rt::chars::upper(f.name);
    if (added.count(name)) continue;
    auto o = older.find(name);
    out.push_back(o == older.end() ? f : o->second);
  }
  // These have no place in the description and are appended for the edits to remove.
  for (const rt::FieldDef& f : {fieldDef("RDI_WINFON", 'C', 20), fieldDef("RDI_WINSIZ", 'N', 2),
                                fieldDef("RDI_MACFN2", 'C', 20), fieldDef("RDI_DBCXID", 'N', 5)})
    out.push_back(f);
  return out;
}

TEST_F(TableUpgrade, TheOldestDataItemTableGetsEveryFieldAndItsRowDefaults) {
  const std::string path =
      table("ITEMS.DBF", oldestItems(),
            {{{"rdi_name", Value::text("Amount")}, {"rdi_alias1", Value::text("orders")},
              {"rdi_fldnam", Value::text("ORDERS.AMOUNT")}, {"rdi_fldtyp", Value::text("N")},
              {"rdi_inpict", Value::text("@K 999")}, {"rdi_rptexp", Value::text("  ORDERS.AMOUNT  ")}},
             {{"rdi_name", Value::text("Name")}, {"rdi_alias1", Value::text("CUSTOMER")},
              {"rdi_fldtyp", Value::text("C")}, {"rdi_rptwid", Value::number(30)},
              {"rdi_inpict", Value::text("XXXX")}, {"rdi_misc", Value::text("G1")}}});
  set("pf_ditemfl", Value::text(path));
  set("pf_name", Value::text("Sales"));
  ASSERT_TRUE(upgradeDataItemTable());
  expectDescribed(path, systables::dataItemTable());
  auto after = rows(path);
  // The picture "@K 999" is divided at the blank: the function clause moves to rdi_inform and the
  // mask "999" stays. "XXXX" has no clause, so its rdi_inform is empty.
  EXPECT_EQ(after[0]["rdi_inform"].asString(), "@K");
  EXPECT_EQ(after[0]["rdi_inpict"].asString(), "999");
  EXPECT_EQ(after[1]["rdi_inform"].asString(), "");
  EXPECT_EQ(trimmed(after[1]["rdi_inpict"]), "XXXX");
  EXPECT_EQ(after[0]["rdi_rptexp"].asString(), "ORDERS.AMOUNT");
  // The heading follows the field type: R for the numeric item and L for the character one.
  EXPECT_EQ(trimmed(after[0]["rdi_hdjust"]), "R");
  EXPECT_EQ(trimmed(after[1]["rdi_hdjust"]), "L");
  // The row gave only a report width of 30, and the new data width takes it over.
  EXPECT_EQ(after[1]["rdi_datwid"].asNumber(), 30);
  // Neither row has a validation, yet both get true, because this run is the one that adds the
  // field.
  for (const auto& row : after) EXPECT_TRUE(row.at("rdi_fltval").asLogical());
  // No older version flag: every empty group takes the alias in proper case; rdi_misc stays.
  EXPECT_EQ(trimmed(after[0]["rdi_group"]), "Orders");
  EXPECT_EQ(trimmed(after[1]["rdi_group"]), "Customer");
  EXPECT_EQ(trimmed(after[1]["rdi_misc"]), "G1");
  std::ifstream log(dir.file("UPD.LOG"));
  std::string first;
  std::getline(log, first);
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the line and leaves the table's path open.
  EXPECT_EQ(first.rfind("Adding RDI_FLTVAL to table ", 0), 0u);

  // A later run that rebuilds for another reason sets rdi_fltval only where there is a validation.
  convertedFiles().clear();
  {
    rt::Session& s = rt::session();
    s.select(0);
    rt::WorkArea& a = s.use(path, {.alias = "EDIT", .again = true});
    a.goTo(1);
    a.replace("rdi_fltval", Value::logical(false));
    a.replace("rdi_valid", Value::memo("NOTEMPTY(x)"));
    a.goTo(2);
    a.replace("rdi_fltval", Value::logical(false));
    s.close(a.number());
  }
  // Only RDI_WINST2 is too narrow: that alone rebuilds.
  std::vector<rt::FieldDef> fields;
  // Takes the present layout and changes a single width, so a rebuild can have no other cause.
  for (rt::FieldDef f : current(systables::dataItemTable())) {
    if (rt::chars::upper(f.name) == "RDI_WINST2") f.width = 3;
    fields.push_back(f);
  }
  const std::string narrow = table("NARROW.DBF", fields, {{{"rdi_name", Value::text("One")}}});
  set("pf_ditemfl", Value::text(narrow));
  ASSERT_TRUE(upgradeDataItemTable());
  expectDescribed(narrow, systables::dataItemTable());
}

TEST_F(TableUpgrade, ACurrentDataItemTableIsNotRebuiltButReindexed) {
  const std::string valid = "VXVALLST(a,b,c,d,e,f,g,h,i,j,k)";
  // Both rows have the same eleven-argument pick list. In the first the alias CUST differs from
  // the file CUSTOMER.DBF, so the file is added to the call; in the second they agree and nothing
  // is added.
  const std::string path = table("ITEMS.DBF", current(systables::dataItemTable()),
                                 {{{"rdi_name", Value::text("Pick")}, {"rdi_alias1", Value::text("CUST")},
                                   {"rdi_file1", Value::memo("CUSTOMER.DBF")}, {"rdi_dftval", Value::logical(true)},
                                   {"rdi_valid", Value::memo(valid)}, {"rdi_fltval", Value::logical(false)}},
                                  {{"rdi_name", Value::text("Same")}, {"rdi_alias1", Value::text("CUST")},
                                   {"rdi_file1", Value::memo("CUST")}, {"rdi_dftval", Value::logical(true)},
                                   {"rdi_valid", Value::memo(valid)}}});
  // The edits find nothing to change in the description's own list.
  systables::FieldList fields = systables::FieldList::of(systables::dataItemTable());
  DataItemMarks marks;
  // False means that no field was changed, which is the condition for leaving the file without a
  // rebuild.
  EXPECT_FALSE(editDataItemFields(fields, marks));
  set("pf_ditemfl", Value::text(path));
  ASSERT_TRUE(upgradeDataItemTable());
  auto r = rows(path);
  EXPECT_FALSE(r[0]["rdi_fltval"].asLogical());  // no defaults without a rebuild
  EXPECT_EQ(r[0]["rdi_valid"].asString(), "VXVALLST(a,b,c,d,e,f,g,h,i,j,k,\"CUSTOMER.DBF\")");
  EXPECT_EQ(r[1]["rdi_valid"].asString(), valid);  // alias and file are the same
  // No tags were asked for when the table was made, so the tag check in here is what shows the
  // reindexing.
  expectDescribed(path, systables::dataItemTable());
}

TEST_F(TableUpgrade, TheGroupQuestionOfAnOlderVersion) {
  // Each answer gets a file of its own, made from the old layout, so the second pass starts from
  // rows that the first has not touched.
  for (bool yes : {true, false}) {
    convertedFiles().clear();
    const std::string path = table(yes ? "YES.DBF" : "NO.DBF", oldestItems(),
                                   {{{"rdi_name", Value::text("A")}, {"rdi_misc", Value::text("G1")}},
                                    {{"rdi_name", Value::text("B")}, {"rdi_misc", Value::text("G2")}},
                                    {{"rdi_name", Value::text("C")}, {"rdi_misc", Value::text("G1")}}});
    set("pf_ditemfl", Value::text(path));
    set("pf_name", Value::text("Sales"));
    set("ploldversionisv6", Value::logical(true));
    std::string shown, setName;
    // The handler stands in for the question to the user and records what it was asked. It refers
    // to variables of this loop pass, so it has to be replaced below before they go out of scope.
    miscQuestion() = [&](const std::string& values, const std::string& name) {
      shown = values;
      setName = name;
      return yes;
    };
    ASSERT_TRUE(upgradeDataItemTable());
    miscQuestion() = [](const std::string&, const std::string&) { return false; };
    // Each distinct value is listed once, on a line of its own: G1 stands in two rows but shows
    // only once.
    EXPECT_EQ(shown, "G1\r\nG2\r\n");
    EXPECT_EQ(setName, "Sales");
    auto r = rows(path);
    // With yes, the value moves from rdi_misc to rdi_group and the old field is emptied. With no,
    // it stays where it was and the group remains blank.
    EXPECT_EQ(trimmed(r[0]["rdi_group"]), yes ? "G1" : "") << yes;
    EXPECT_EQ(trimmed(r[0]["rdi_misc"]), yes ? "" : "G1") << yes;
  }
}

TEST_F(TableUpgrade, AnOlderRelationshipTableIsSplitAndLevelled) {
  // The old layout has one condition field and no keys, level or weight, so everything checked in
  // those fields below must come from the upgrade. The aliases are in lower case on purpose.
  const std::string path = table(
      "JOINS.DBF",
      {fieldDef("ALIAS1", 'C', 10), fieldDef("ALIAS2", 'C', 10), fieldDef("ALIAS1FILE", 'C', 60),
       fieldDef("ALIAS2FILE", 'C', 60), fieldDef("JOIN_COND", 'C', 200), fieldDef("MISC", 'C', 20),
       fieldDef("JOIN_VIEWS", 'C', 100)},
      {{{"alias1", Value::text("a")}, {"alias2", Value::text("b")},
        {"join_cond", Value::text("A.ID = B.AID AND B.OK")}},
       {{"alias1", Value::text("b")}, {"alias2", Value::text("c")}, {"join_cond", Value::text("B.ID = C.BID")}},
       {{"alias1", Value::text("a")}, {"alias2", Value::text("d")}, {"join_cond", Value::text("A.ID = D.AID")}}});
  set("pf_joinfl", Value::text(path));
  set("pf_rmdtype", Value::text("Native"));
  ASSERT_TRUE(upgradeRelationshipTable());
  expectDescribed(path, systables::relationshipTable());
  auto r = rows(path);
  ASSERT_EQ(r.size(), 3u);
  std::vector<double> levels;
  for (auto& row : r) levels.push_back(row["joinlevel"].asNumber());
  // A is never a second table, so the rows a/b and a/d start at level 1. B is second in the first
  // row, which leaves b/c at 99.
  EXPECT_EQ(levels, (std::vector<double>{1, 99, 1}));
  EXPECT_EQ(trimmed(r[0]["alias1"]), "A");
  // "A.ID = B.AID AND B.OK" is divided into the two keys and the extra condition, which goes to
  // the field of the second alias.
  EXPECT_EQ(r[0]["alias1key"].asString(), "A.ID");
  EXPECT_EQ(r[0]["alias2key"].asString(), "B.AID");
  EXPECT_EQ(r[0]["alias2wher"].asString(), "B.OK");
  // The weight and the join flag had no old value to carry over, so these are the defaults for a
  // converted row.
  EXPECT_EQ(r[0]["weight"].asNumber(), 1);
  EXPECT_TRUE(r[0]["oj_1no2"].asLogical());
  // Without an older description, the table is described by its alias, in upper case.
  EXPECT_EQ(r[1]["alias1desc"].asString(), "B");
}

}  // namespace
}  // namespace maintenance
