// The request table's upgrade: older tables made here, the row conversions, failures kept whole.

#include "maintenance/requpgrade.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "upgradefixture.h"
#include "maintenance/structedit.h"
#include "model/orequest.h"
#include "model/requestgroups.h"
#include "shell/values.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "runtime/table/codepage.h"
#include "systables/fieldlist.h"
#include "systables/tabledef.h"

namespace maintenance {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using shell::testing::fieldDef;

// A saved group made from values: each name with one value or an array.
struct Named {
  // An array of one element needs the array mark, because a lone value without it is saved as a
  // plain variable. A plain variable must have at least one value, since group reads the front of
  // the list.
  const char* name;
  std::vector<Value> values;  // one: a single value; more (or an array marker): an array
  bool array = false;
};
// Returns the text of a saved variable group, as the request table's memo columns hold it. The
// names are declared private in a frame of their own, so building a group does not overwrite
// variables of the same name in the test. The family is a name pattern such as "srt_*", so the
// names given must match it to be saved.
std::string group(const char* family, std::vector<Named> named) {
  rt::Names& n = rt::current().names();
  auto frame = n.pushFrame();
  for (const Named& v : named) {
    n.declarePrivate(v.name);
    if (v.array || v.values.size() > 1) {
      rt::Array& a = n.dimension(v.name, v.values.size());
      // Array elements count from 1 and the vector from 0, hence the shift: values[0] goes to
      // element 1.
      for (size_t i = 0; i < v.values.size(); ++i) a.at(i + 1) = v.values[i];
    } else {
      n.assign(v.name, v.values.front());
    }
  }
  // The save runs before the frame goes out of scope, while the private variables still exist.
  return n.saveGroup(family);
}

class RequestUpgrade : public testing::UpgradeFixture {
 protected:
  // Every test here starts with the label variable lb_request set; the log test later looks for
  // entries beginning with "Request: ".
  RequestUpgrade() { set("lb_request", Value::text("Request")); }
  // Gives the current request table's fields, less those named in the first list and with the
  // second list added at the end. Called without arguments it describes an up-to-date table. To
  // give a column an older type, name it in both lists: it is first dropped and then added in its
  // old form.
  static std::vector<rt::FieldDef> described(std::vector<std::string> without = {},
                                             std::vector<rt::FieldDef> extra = {}) {
    std::vector<rt::FieldDef> out;
    for (const rt::FieldDef& f : systables::FieldList::of(systables::requestTable()).fieldDefs()) {
      bool skip = false;
      // Names are compared in upper case, so the lists may be written in either case.
      for (const std::string& w : without) skip = skip || rt::chars::upper(f.name) == rt::chars::upper(w);
      if (!skip) out.push_back(f);
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
  }
  // The report set naming the request file, loaded.
  void reportSet(const std::string& requestFile) {
    // Makes a one-record VXPREFER table, closes it and opens it again under the alias VXPREFER.
    // The name and the request file are also put in variables, so record and variables agree when
    // the upgrade starts. PF_DITEMFL stays blank in the record; a test that needs data items sets
    // the variable afterwards.
    rt::Session& s = rt::session();
    s.select(0);
    std::vector<rt::FieldDef> f;
    for (const char* n : {"PF_NAME", "PF_RQSTFL", "PF_DITEMFL"}) f.push_back(fieldDef(n, 'C', 80));
    f.push_back(fieldDef("PF_CACHE", 'M', 4));
    rt::WorkArea& a = s.createTable(dir.file("VXPREFER.DBF"), f);
    a.appendBlank();
    a.replace("pf_name", Value::text("Sales"));
    a.replace("pf_rqstfl", Value::text(requestFile));
    // The creating work area is closed first, so that the table is open once, under the alias
    // given below.
    s.close(a.number());
    s.select(0);
    s.use(dir.file("VXPREFER.DBF"), {.alias = "VXPREFER"});
    set("pf_name", Value::text("Sales"));
    set("pf_rqstfl", Value::text(requestFile));
  }
  // A value of a saved group.
  static Value inGroup(const Value& memo, const char* name, size_t element = 1) {
    // Restores the memo into a fresh frame and picks out one variable, leaving the test's own
    // variables alone. A plain variable ignores the element number. An element past the end, or a
    // name that is not found, gives an empty Value instead of an error.
    rt::Names& n = rt::current().names();
    auto frame = n.pushFrame();
    n.declarePrivate(name);
    n.restoreGroup(memo.asString());
    const rt::Variable* v = n.find(name);
    if (!v) return {};
    return v->isArray() ? (element <= v->array->size() ? v->array->at(element) : Value()) : v->value;
  }
  // Counts elements the same way: an array gives its size, a plain variable 1 and a name not found
  // 0. A result of 1 therefore does not tell an array of one element from a plain variable.
  static size_t groupLength(const Value& memo, const char* name) {
    rt::Names& n = rt::current().names();
    auto frame = n.pushFrame();
    n.declarePrivate(name);
    n.restoreGroup(memo.asString());
    const rt::Variable* v = n.find(name);
    return !v ? 0 : v->isArray() ? v->array->size() : 1;
  }
};

// Takes a table with old columns through the whole upgrade, then checks the structure, the index
// tags and the converted rows. The first row has its old flags on. The second has the union flag
// off but a union name filled, to show that the flag decides.
TEST_F(RequestUpgrade, AnOlderTableGetsTheCurrentStructureAndItsColumnsConverted) {
  // OUT_UNION is dropped and added back as a logical flag, with the name of the other request in
  // OUT_UNIOND. The current table uses out_union for the name itself, so the same column name
  // changes its meaning during the upgrade.
  const std::string path = table(
      "OLDREQS.DBF",
      described({"out_gstyle", "out_union", "out_aftout", "out_b4sql", "out_aftsql", "out_fltdsp", "out_askhdr",
                 "rq_calvars", "rq_joins", "rq_grpvars", "rq_msgpwd"},
                {fieldDef("OUT_STYLE", 'C', 20), fieldDef("OUT_UNIOND", 'C', 15), fieldDef("OUT_UNION", 'L', 1),
                 fieldDef("OUT_EXECUT", 'L', 1), fieldDef("OUT_EXPROG", 'M', 4), fieldDef("RQ_RUNTHDR", 'L', 1),
                 fieldDef("RQ_ISCALC", 'L', 1)}),
      {{{"rq_name", Value::text("First")},
        {"out_type", Value::text("Report-Master/Detail")},
        {"out_style", Value::text("Ledger")},
        {"out_union", Value::logical(true)},
        {"out_uniond", Value::text("Second")},
        {"out_execut", Value::logical(true)},
        {"out_exprog", Value::memo("DO after")},
        {"rq_runthdr", Value::logical(true)},
        {"rq_srtvars", Value::memo(group("srt_*", {{"srt_cnt", {Value::number(0)}},
                                                   {"srt_key", {Value::text("")}, true},
                                                   {"srt_avlkey", {Value::text("")}, true},
                                                   {"srt_avlago", {Value::text("")}, true}}))}},
       {{"rq_name", Value::text("Second")},
        {"out_type", Value::text("Report-Columns")},
        {"out_style", Value::text("Plain")},
        {"out_union", Value::logical(false)},
        {"out_uniond", Value::text("First")},
        {"rq_srtvars", Value::memo(group("srt_*", {{"srt_cnt", {Value::number(0)}},
                                                   {"srt_key", {Value::text("")}, true},
                                                   {"srt_avlkey", {Value::text("")}, true},
                                                   {"srt_avlago", {Value::text("")}, true}}))}}});
  reportSet(path);
  ASSERT_TRUE(upgradeRequestTable());

  rt::Session& s = rt::session();
  s.select(0);
  // Opened again under its own alias, so the look at the structure does not depend on whether the
  // table is still open in another work area.
  rt::WorkArea& a = s.use(path, {.alias = "LOOK", .again = true});
  for (const systables::FieldDef& f : systables::requestTable().fields) {
    // fieldIndex is negative for a name the table lacks. The assertion stops the test there,
    // before the index is used to read the field list.
    const int i = a.table().fieldIndex(f.name);
    ASSERT_GE(i, 0) << f.name;
    EXPECT_EQ(a.table().fields()[i].type, f.type) << f.name;
    EXPECT_EQ(a.table().fields()[i].width, f.width) << f.name;
  }
  for (const char* gone : {"out_style", "out_uniond", "out_execut", "out_exprog", "rq_runthdr", "rq_iscalc"})
    EXPECT_LT(a.table().fieldIndex(gone), 0) << gone;
  // Tag names are put in lower case to match the description. A tag missing from the index reads
  // as an empty key from the map and so fails against any key that is not empty.
  std::map<std::string, std::string> tags;
  for (const rt::CdxTagInfo& t : rt::tagInfos(a.table())) tags[rt::chars::lower(t.name)] = t.keyExpr;
  for (const systables::TagDef& t : systables::requestTable().tags) EXPECT_EQ(tags[std::string(t.name)], t.key);
  s.close(a.number());

  // Rows come back in table order: 0 is "First", 1 is "Second".
  auto after = rows(path);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(trimmed(after[0]["out_gstyle"]), "Ledger");
  // With the flag on, the name from out_uniond becomes out_union, here "Second". With it off the
  // name is dropped, so the second row ends blank although it held "First".
  EXPECT_EQ(trimmed(after[0]["out_union"]), "Second");
  EXPECT_EQ(trimmed(after[1]["out_union"]), "");
  // The old program text moves to out_aftout, and rq_runthdr becomes out_askhdr. The second row
  // never set rq_runthdr and gets false.
  EXPECT_EQ(after[0]["out_aftout"].asString(), "DO after");
  EXPECT_TRUE(after[0]["out_askhdr"].asLogical());
  EXPECT_FALSE(after[1]["out_askhdr"].asLogical());
  // The output type is itself renamed, and rq_type must hold the short form of the new name, not
  // of the old one.
  EXPECT_EQ(trimmed(after[0]["out_type"]), "Report-Master/Detail-Group Headings");
  EXPECT_EQ(trimmed(after[0]["rq_type"]), model::shortOutputType("Report-Master/Detail-Group Headings"));
  // Of these groups the old rows filled rq_srtvars alone. After the upgrade each one must hold
  // text in which checkGroup finds nothing to report, so later readers need no special case for an
  // empty memo.
  for (const auto& row : after)
    for (const char* memo : {"rq_calvars", "rq_joins", "rq_grpvars", "rq_srtvars", "rq_fltvars", "rq_fldvars"}) {
      ASSERT_FALSE(row.at(memo).asString().empty()) << memo;
      EXPECT_EQ(model::checkGroup(row.at(memo).asString()), std::vector<std::string>{}) << memo;
    }
  // The groups that were absent get starting contents: a grand total entry for the calculations
  // and zero counts for joins and groupings.
  EXPECT_EQ(trimmed(inGroup(after[0]["rq_calvars"], "cal_key")), "#Grand Totals#");
  EXPECT_EQ(inGroup(after[0]["rq_joins"], "join_count").asNumber(), 0);
  EXPECT_EQ(inGroup(after[0]["rq_grpvars"], "grp_count").asNumber(), 0);
  // The problem file is made when a row fails, so a run without failures must leave none behind.
  EXPECT_FALSE(fs::exists(dir.file("VXREQPROB.TXT")));
}

// One row per conversion, on a table of the current structure (so nothing is rebuilt).
TEST_F(RequestUpgrade, RowConversions) {
  // Character 255 of the current code page stands between the words of an old aggregated key. It
  // is taken from the code page because its encoded form depends on which page is set.
  const std::string mark = std::string(rt::CodePage::get(rt::current().sets().codePage).character(255));
  rt::Session& s = rt::session();
  s.select(0);
  {
    // One data item, Amount, stored as ORDERS.AMOUNT. Calculations naming Amount can be resolved
    // against it, while Gone1 and Gone2 cannot.
    std::vector<rt::FieldDef> items = systables::FieldList::of(systables::dataItemTable()).fieldDefs();
    rt::WorkArea& d = s.createTable(dir.file("ITEMS.DBF"), items);
    d.appendBlank();
    d.replace("rdi_name", Value::text("Amount"));
    d.replace("rdi_fldnam", Value::text("ORDERS.AMOUNT"));
    s.close(d.number());
  }
  // An empty sort group: a zero count and one blank element in each array. Rows that test
  // something else use it so that their sorts are already in good form.
  auto sorts = [](std::vector<Named> more = {}) {
    std::vector<Named> v = {{"srt_cnt", {Value::number(0)}},
                            {"srt_key", {Value::text("")}, true},
                            {"srt_avlkey", {Value::text("")}, true},
                            {"srt_avlago", {Value::text("")}, true}};
    for (Named& n : more) v.push_back(n);
    return group("srt_*", v);
  };
  // Builds a calculation group in which cal_cnt is the number of keys. The keys, both operation
  // lists and the weights are parallel arrays, so pass lists of equal length: slot 2 of each
  // belongs to key 2.
  auto calcs = [](std::vector<Value> keys, std::vector<Value> cagops, std::vector<Value> fagops) {
    std::vector<Value> blank(keys.size(), Value::text(""));
    return group("cal_*", {{"cal_cnt", {Value::number(static_cast<double>(keys.size()))}},
                           {"cal_key", keys, true},
                           {"cal_cagop", cagops, true},
                           {"cal_fagop", fagops, true},
                           {"cal_weight", blank, true},
                           {"cal_form", {Value::text("#Grand Totals#")}, true},
                           {"cal_lines", {Value::number(-1)}, true},
                           {"cal_formcn", {Value::number(1)}}});
  };
  const std::string path = table(
      "REQS.DBF", described(),
      {// a Summary request with an aggregated key
       {{"rq_name", Value::text("Summary")}, {"rq_reqtype", Value::text("Group Calculation")},
        {"out_type", Value::text("Report-Columns")}, {"rq_srtvars", Value::memo(sorts())},
        {"rq_calvars", Value::memo(calcs({Value::text("Sum" + mark + "of" + mark + "Amount")},
                                         {Value::text("Subtotal")}, {Value::text("")}))}},
       // a report request naming two missing items
       {{"rq_name", Value::text("Missing")}, {"out_type", Value::text("Report-Columns")},
        {"rq_srtvars", Value::memo(sorts())},
        {"rq_calvars", Value::memo(calcs({Value::text("Gone1"), Value::text("Amount"), Value::text("Gone2")},
                                         {Value::text("Subtotal"), Value::text("Subtotal"), Value::text("Subtotal")},
                                         {Value::text("Sum"), Value::text("Sum"), Value::text("Sum")}))}},
       // blank available sorts
       {{"rq_name", Value::text("Blank")},
        {"rq_srtvars", Value::memo(group("srt_*", {{"srt_cnt", {Value::number(0)}},
                                                   {"srt_key", {Value::logical(false)}, true},
                                                   {"srt_avlkey", {Value::logical(false), Value::logical(false)}},
                                                   {"srt_avlago", {Value::logical(false), Value::logical(false)}}}))}},
       // an old asking filter line, CharEmpty, and the distinct flag in the column group
       {{"rq_name", Value::text("Filters")}, {"out_type", Value::text("Browse")}, {"rq_srtvars", Value::memo(sorts())},
        {"rq_fldvars", Value::memo(group("fld_*", {{"fld_cnt", {Value::number(0)}}, {"fld_distin", {Value::logical(true)}}}))},
        {"rq_fltvars",
         Value::memo(group("flt_*", {{"flt_cnt", {Value::number(2)}},
                                     {"flt_key", {Value::text("CUST.NAME"), Value::text("CUST.CITY")}},
                                     {"flt_opr", {Value::text("Equals"), Value::text("Equals")}},
                                     {"flt_vop", {Value::text("Ask"), Value::text("CharEmpty")}},
                                     {"flt_mod", {Value::text("No"), Value::text("No")}}}))}}});
  // The item file is set after reportSet, which leaves that setting out. The conversions need it
  // to look up the calculation keys.
  reportSet(path);
  set("pf_ditemfl", Value::text(dir.file("ITEMS.DBF")));
  ASSERT_TRUE(upgradeRequestTable());
  auto after = rows(path);
  ASSERT_EQ(after.size(), 4u);

  const Value& summary = after[0]["rq_calvars"];
  EXPECT_EQ(trimmed(after[0]["rq_reqtype"]), "Summary");
  // The aggregated key "Sum of Amount" is split: the item name stays in cal_key, padded to 6 + 22
  // = 28 characters, and "Sum" moves to cal_fagop, which was blank. The request type also changes
  // from "Group Calculation" to "Summary".
  EXPECT_EQ(inGroup(summary, "cal_key").asString(), "Amount" + std::string(22, ' '));
  EXPECT_EQ(inGroup(summary, "cal_fagop").asString(), "Sum");

  const Value& missing = after[1]["rq_calvars"];
  // Of the three keys Gone1, Amount and Gone2, two are not in the item table and are removed. The
  // count falls from 3 to 1, the array shrinks with it, and Amount moves from slot 2 to slot 1.
  // Its cal_name is filled from the item's field name.
  EXPECT_EQ(inGroup(missing, "cal_cnt").asNumber(), 1);
  EXPECT_EQ(groupLength(missing, "cal_key"), 1u);
  EXPECT_EQ(trimmed(inGroup(missing, "cal_key")), "Amount");
  EXPECT_EQ(inGroup(missing, "cal_name").asString(), "ORDERS.AMOUNT");
  // Each missing item must be reported to the user once, so two messages contain "Gone".
  int notFound = 0;
  for (const std::string& m : messages()) notFound += m.find("Gone") != std::string::npos;
  EXPECT_EQ(notFound, 2);

  // Two logical false elements stand for blank entries in the old form. They become a single
  // element holding empty text, the same form the sorts helper builds.
  const Value& blank = after[2]["rq_srtvars"];
  for (const char* list : {"srt_avlkey", "srt_avlago"}) {
    EXPECT_EQ(groupLength(blank, list), 1u) << list;
    EXPECT_TRUE(inGroup(blank, list).identical(Value::text(""))) << list;
  }

  const Value& filters = after[3]["rq_fltvars"];
  // In the old form "Ask" was a value option. It now sets flt_ask for that line, puts "Val" in
  // flt_mod and clears flt_vop. The second line does not ask; its "CharEmpty" becomes "Empty".
  EXPECT_TRUE(inGroup(filters, "flt_ask", 1).asLogical());
  EXPECT_EQ(inGroup(filters, "flt_mod", 1).asString(), "Val");
  EXPECT_EQ(inGroup(filters, "flt_vop", 1).asString(), "");
  EXPECT_EQ(inGroup(filters, "flt_vop", 2).asString(), "Empty");
  // The distinct flag moves from the column group to the filter group, and must no longer come
  // back as a logical from the old place.
  EXPECT_TRUE(inGroup(filters, "flt_distin").asLogical());
  EXPECT_FALSE(inGroup(after[3]["rq_fldvars"], "fld_distin").type() == rt::Type::Logical);
  // One asking line is enough to make the filter display "Ask" and to turn on out_askhdr. The
  // first request, which has no filters, gets "None".
  EXPECT_EQ(trimmed(after[3]["out_fltdsp"]), "Ask");
  EXPECT_TRUE(after[3]["out_askhdr"].asLogical());
  EXPECT_EQ(trimmed(after[0]["out_fltdsp"]), "None");
}

// Three damaged rows come before one good row, so the test shows both that a failed row is left
// whole and that the run goes on to the rows after it.
TEST_F(RequestUpgrade, AFailingRowKeepsEveryStoredValueAndIsLogged) {
  std::vector<std::map<std::string, Value>> made;
  // Row 4 has an empty filter memo, which is not a failure. Its output type and sorts match the
  // other rows, so the damaged text is what separates them.
  for (int i = 1; i <= 4; ++i) {
    // Rows 1 to 3 carry a damaged filter group.
    made.push_back({{"rq_name", Value::text("R" + std::to_string(i))},
                    {"out_type", Value::text("Report-Columns")},
                    {"rq_srtvars", Value::memo(group("srt_*", {{"srt_cnt", {Value::number(0)}},
                                                               {"srt_key", {Value::text("")}, true},
                                                               {"srt_avlkey", {Value::text("")}, true},
                                                               {"srt_avlago", {Value::text("")}, true}}))},
                    {"rq_fltvars", Value::memo(i < 4 ? "damaged group text" : "")}});
  }
  const std::string path = table("REQS.DBF", described(), made);
  // The stored values are read before the upgrade; the failed rows are compared with this copy
  // field by field.
  auto before = rows(path);
  reportSet(path);
  // Failed rows do not make the upgrade as a whole return false.
  ASSERT_TRUE(upgradeRequestTable());
  auto after = rows(path);
  for (int i = 0; i < 3; ++i)
    for (const auto& [field, value] : before[i])
      EXPECT_TRUE(after[i][field].identical(value)) << "row " << i + 1 << " " << field;
  EXPECT_EQ(trimmed(after[3]["rq_type"]), model::shortOutputType("Report-Columns"));
  // Read in binary mode so that the carriage returns searched for below arrive unchanged on every
  // platform.
  std::ifstream in(dir.file("VXREQPROB.TXT"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string log = text.str();
  EXPECT_EQ(log.rfind("---- Update from ", 0), 0u);
  size_t entries = 0;
  // Each search starts one character past the last hit; without the step it would find the same
  // entry forever. Rows 1 to 3 give three entries.
  for (size_t at = 0; (at = log.find("\rRequest: ", at)) != std::string::npos; ++at) ++entries;
  EXPECT_EQ(entries, 3u);
  // The first heading is at position 0, so a search from 1 finds a second one if it exists. One
  // run writes one heading, however many rows fail.
  EXPECT_EQ(log.find("---- Update from ", 1), std::string::npos);
}

// Covers a request file named by a long stem but stored under a short one, then a second upgrade
// of the same file. Both runs use a table whose structure is already current.
TEST_F(RequestUpgrade, ACurrentTableIsNotRebuiltAndASharedFileIsUpgradedOnce) {
  const std::string path =
      table("LONGREQU.DBF", described(),
            {{{"rq_name", Value::text("Only")}, {"out_type", Value::text("Report-Columns")},
              {"rq_srtvars", Value::memo(group("srt_*", {{"srt_cnt", {Value::number(0)}},
                                                        {"srt_key", {Value::text("")}, true},
                                                        {"srt_avlkey", {Value::text("")}, true},
                                                        {"srt_avlago", {Value::text("")}, true}}))}}});
  // Named with a longer stem that exists only cut to eight characters.
  reportSet(dir.file("LONGREQUESTS.DBF"));
  ASSERT_TRUE(upgradeRequestTable());
  // "LONGREQUESTS" cut to eight characters is "LONGREQU". The setting must be changed to the file
  // actually found, so later code opens the right one.
  EXPECT_EQ(shell::textSetting("pf_rqstfl"), path);
  // The edits find nothing to change in the description's own list: the table is not rebuilt.
  systables::FieldList fields = systables::FieldList::of(systables::requestTable());
  std::string conversions;
  RequestMarks marks;
  // The result is false and no conversion text is collected, which is how the edit reports that a
  // rebuild is not needed.
  EXPECT_FALSE(editRequestFields(fields, conversions, marks));
  EXPECT_EQ(conversions, "");
  auto after = rows(path);
  // Rows are converted even though the structure needed no change: rq_type is filled, and the
  // blank style becomes "Presentation".
  EXPECT_EQ(trimmed(after[0]["rq_type"]), model::shortOutputType("Report-Columns"));
  EXPECT_EQ(trimmed(after[0]["out_gstyle"]), "Presentation");

  // A second set naming the same file: re-indexed, not converted again.
  rt::Session& s = rt::session();
  s.select(0);
  rt::WorkArea& a = s.use(path, {.alias = "EDIT", .again = true});
  a.goTop();
  // Blanking the style leaves a trace to test with. Converting the row again would write
  // "Presentation" once more, so a style still blank after the second call shows that the row was
  // left alone.
  a.replace("out_gstyle", Value::text(""));
  s.close(a.number());
  // With the index file gone, its return after the second call shows that the indexes were
  // rebuilt. The table is closed before this, so the file is not in use.
  fs::remove(dir.file("LONGREQU.CDX"));
  ASSERT_TRUE(upgradeRequestTable());
  EXPECT_EQ(trimmed(rows(path)[0]["out_gstyle"]), "");
  // Either spelling of the extension is accepted, because file names may be case sensitive.
  EXPECT_TRUE(fs::exists(dir.file("LONGREQU.CDX")) || fs::exists(dir.file("LONGREQU.cdx")));
}

}  // namespace
}  // namespace maintenance
