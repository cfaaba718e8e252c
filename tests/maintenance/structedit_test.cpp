/*
 * Exercises the editing of a table's field list, the text that names conversion routines, and the
 * rebuild of real table files under an edited list. The rebuild tests write an older-format table
 * and close it, open it under an alias, take a FieldList from its listing, edit that list and pass
 * alias and list to rebuild. Afterwards they find the table again by its alias, or compare the
 * file's bytes with a copy taken before. The last tests run upgradeStyleTable on tables made the
 * same way from the style table's own description.
 */
#include "maintenance/structedit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "../shell/shellfixture.h"
#include "../support/otherprocess.h"
#include "maintenance/conversions.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "runtime/session/structure.h"
#include "systables/tabledef.h"
#include "../support/programs.h"

namespace maintenance {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using shell::testing::fieldDef;
using systables::FieldSpec;

// Fixture for tests that work on table files in the test's folder. Its tables are written and
// closed first, so that each test opens them itself, shared or exclusive as the case needs.
class StructEdit : public shell::testing::ShellFixture {
 protected:
  using Row = std::map<std::string, Value>;

  // A table of the older format, as the system tables are, written by the run time and closed again; rows
  // listed in `deleted` (from 1) are marked.
  std::string makeTable(const std::string& name, std::vector<rt::FieldDef> fields, const std::vector<Row>& rows,
                        std::set<uint32_t> deleted = {}) {
    // Area 0 asks for a free work area, as in xBase, so a table that a test already has open is
    // not replaced by the new one.
    rt::Session& s = rt::session();
    s.select(0);
    const std::string path = dir.file(name);
    rt::CreateOptions older;
    older.version = rt::DbfVersion::Older;
    rt::WorkArea& a = s.createTable(path, std::move(fields), older);
    // A field that a row does not name keeps the blank value appendBlank gave it, so rows may list
    // only what a test looks at.
    for (const Row& row : rows) {
      a.appendBlank();
      for (const auto& [f, v] : row) a.replace(f, v);
      // Deleting only marks the record: it still counts in recordCount until a rebuild leaves it
      // out. The record number right after the append is the row's place in the list, from 1.
      if (deleted.count(a.recno())) a.deleteRecord();
    }
    // The number is read from the area while it is still open. Closing puts the finished table on
    // disk, where a test can read its bytes or open it in another mode.
    s.close(a.number());
    return path;
  }
  // Opens shared unless told otherwise. After a rebuild the tests fetch the area again with
  // byAlias instead of using this reference, since the table has been replaced underneath it.
  rt::WorkArea& use(const std::string& path, const std::string& alias, bool exclusive = false) {
    rt::Session& s = rt::session();
    s.select(0);
    return s.use(path, {.alias = alias, .exclusive = exclusive});
  }
  // Binary mode keeps every byte as stored, so two results can be compared to show that a file was
  // left untouched. A file that cannot be opened gives an empty string.
  static std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Character fields come back padded to their width: "First" in the ten-wide RQ_NAME carries five
  // blanks that a comparison must not see.
  static std::string trimmed(const Value& v) { return std::string(rt::chars::trimRight(v.asString())); }

  // An older request table: out_style (to become out_gstyle), rq_runthdr (read by the header conversion),
  // a memo, a field to drop and a narrow description.
  std::string olderRequests() {
    // Three records with the second marked deleted: an unbuilt table counts 3, a rebuilt one 2,
    // and old record 3 becomes record 2. The memo texts, one with a line break and one of 300
    // characters, show whether memo contents survive the copy.
    return makeTable("REQS.DBF",
                     {fieldDef("RQ_NAME", 'C', 10), fieldDef("RQ_DESC", 'C', 10), fieldDef("OUT_STYLE", 'C', 12),
                      fieldDef("RQ_RUNTHDR", 'L', 1), fieldDef("RQ_OLD", 'C', 5), fieldDef("RQ_NOTES", 'M', 4),
                      fieldDef("OUT_ASKHDR", 'L', 1)},
                     {{{"RQ_NAME", Value::text("First")}, {"RQ_DESC", Value::text("one")},
                       {"OUT_STYLE", Value::text("Plain")}, {"RQ_RUNTHDR", Value::logical(true)},
                       {"RQ_NOTES", Value::memo("first notes\nsecond line")}},
                      {{"RQ_NAME", Value::text("Gone")}, {"RQ_NOTES", Value::memo("deleted notes")}},
                      {{"RQ_NAME", Value::text("Third")}, {"RQ_DESC", Value::text("three")},
                       {"OUT_STYLE", Value::text("Boxed")}, {"RQ_RUNTHDR", Value::logical(false)},
                       {"RQ_NOTES", Value::memo(std::string(300, 'x'))}}},
                     {2});
  }
  // The edits of the rebuild tests: drop, add, widen, rename with its conversion.
  static FieldList editedRequests(rt::WorkArea& a) {
    // Only the list changes here; the table stays as it is until rebuild gets the list. Each edit
    // returns whether it changed anything, so a false here means the starting table no longer fits
    // the tests. RQ_ADDED lands right after RQ_NAME, while the widened and the renamed field keep
    // their places.
    FieldList f = FieldList::fromListing(rt::fieldListing(a.table()));
    EXPECT_TRUE(drop_field(f, "rq_old"));
    EXPECT_TRUE(add_field(f, "rq_added", 'N', 5, 0, "rq_name"));
    EXPECT_TRUE(mod_field(f, "rq_desc", 'C', 30));
    EXPECT_TRUE(chg_name(f, "out_style", "out_gstyle"));
    return f;
  }
};

// ---- the field list -----------------------------------------------------------------------------------------

TEST_F(StructEdit, FieldListEdits) {
  // A fresh list for each case, so that one edit cannot influence the next.
  auto base = [] {
    return FieldList({{"A", 'C', 10, 0}, {"B", 'N', 5, 2}, {"C", 'L', 1, 0}});
  };
  // One edit, the result it must return, and the names that must be left in order; the what text
  // identifies a failing case.
  struct Case {
    const char* what;
    std::function<bool(FieldList&)> edit;
    bool changed;
    std::vector<std::string> names;
  };
  // The rules the cases pin down: names are stored in upper case and cut to ten characters, so
  // new_name_too_long becomes NEW_NAME_T. Adding an existing name with another width changes that
  // field in place and counts as a change, while an identical one does not. An after-field that is
  // missing, or is the new field itself, puts the field at the end. Blanks after a name are
  // ignored, as in "b ".
  const std::vector<Case> cases = {
      {"identical add", [](FieldList& f) { return add_field(f, "b", 'N', 5, 2); }, false, {"A", "B", "C"}},
      {"add of another width", [](FieldList& f) { return add_field(f, "b", 'N', 8, 2) && f.fields()[1].width == 8; },
       true, {"A", "B", "C"}},
      {"add after a field", [](FieldList& f) { return add_field(f, "d", 'C', 3, 0, "a"); }, true, {"A", "D", "B", "C"}},
      {"missing after-field", [](FieldList& f) { return add_field(f, "d", 'C', 3, 0, "zz"); }, true,
       {"A", "B", "C", "D"}},
      {"after itself", [](FieldList& f) { return add_field(f, "d", 'C', 3, 0, "d"); }, true, {"A", "B", "C", "D"}},
      {"long name", [](FieldList& f) { return add_field(f, "PF_OUTSTYLE", 'C', 3); }, true,
       {"A", "B", "C", "PF_OUTSTYL"}},
      {"drop", [](FieldList& f) { return drop_field(f, "b "); }, true, {"A", "C"}},
      {"drop missing", [](FieldList& f) { return drop_field(f, "zz"); }, false, {"A", "B", "C"}},
      {"rename", [](FieldList& f) { return chg_name(f, "c", "new_name_too_long"); }, true, {"A", "B", "NEW_NAME_T"}},
      {"rename missing", [](FieldList& f) { return chg_name(f, "zz", "y"); }, false, {"A", "B", "C"}},
      {"mod unchanged", [](FieldList& f) { return mod_field(f, "a", 'C', 10); }, false, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    FieldList f = base();
    EXPECT_EQ(c.edit(f), c.changed) << c.what;
    EXPECT_EQ(f.names(), c.names) << c.what;
  }
  // Dropping or renaming a missing field returns false without telling the user anything.
  EXPECT_TRUE(messages().empty());

  // An existing long name is found, not added twice.
  FieldList f = base();
  // The name is stored as PF_OUTSTYL, so the second add must cut and upper-case its own name
  // before searching; otherwise it would append a duplicate.
  add_field(f, "PF_OUTSTYLE", 'C', 3);
  EXPECT_FALSE(add_field(f, "pf_outstyle", 'C', 3));

  // Only mod_field tells about a missing field.
  EXPECT_FALSE(mod_field(f, "zz", 'C', 1));
  EXPECT_NE(lastMessage().find("Can't find field"), std::string::npos);
  EXPECT_NE(lastMessage().find("zz"), std::string::npos);
}

// With a remote database type set, names keep the case the caller wrote but are still cut to ten
// characters: ClientNameLong is stored as ClientName.
TEST_F(StructEdit, RemoteTypesKeepTheCallersNames) {
  set("pf_rmdtype", Value::text("SQL Server"));
  // One row per field, with name, type, width and decimals in columns 1 to 4; both indexes count
  // from 1.
  rt::Array listing(1, 4);
  listing.at(1, 1) = Value::text("CustName");
  listing.at(1, 2) = Value::text("C");
  listing.at(1, 3) = Value::number(10);
  listing.at(1, 4) = Value::number(0);
  FieldList f = FieldList::fromListing(listing);
  EXPECT_TRUE(chg_name(f, "CustName", "ClientNameLong"));
  EXPECT_EQ(f.names(), std::vector<std::string>{"ClientName"});
  // The name is searched as written: the upper-cased spelling is another field.
  EXPECT_FALSE(chg_name(f, "CLIENTNAME", "x"));
  EXPECT_FALSE(mod_field(f, "CLIENTNAME", 'C', 20));
  EXPECT_TRUE(mod_field(f, "ClientName", 'C', 20));
}

TEST_F(StructEdit, ConversionTextNamesRegisteredRoutinesOnly) {
  // The first routine gets the leading equals sign and later ones are joined with AND, so the text
  // keeps the order in which the routines were added.
  std::string text = add_cvt(add_cvt("", "cvt_rstyle()"), "cvt_Askhdr()");
  EXPECT_EQ(text, "=cvt_rstyle() AND cvt_Askhdr()");
  std::vector<Conversion> calls;
  std::string unknown;
  EXPECT_TRUE(conversionCalls(text, calls, unknown));
  EXPECT_EQ(calls.size(), 2u);
  // Nothing in the text is run as an expression: a name that is not a routine refuses the whole text.
  EXPECT_FALSE(conversionCalls(add_cvt(text, "FILETOSTR('/etc/passwd')"), calls, unknown));
  // The refused part is reported whole and in upper case, arguments included.
  EXPECT_EQ(unknown, "FILETOSTR('/ETC/PASSWD')");
}

// One call both asks and records: the first question about a file answers false and notes it, and
// the next answers true. Blanks around the path do not make it another file.
TEST_F(StructEdit, ConvertedRecordsEachTableOnce) {
  // The list is shared by all callers of convertedFiles, so it is emptied before and after to keep
  // other tests' files out and this test's files from staying behind.
  convertedFiles().clear();
  EXPECT_FALSE(converted(dir.file("A.DBF")));
  EXPECT_TRUE(converted(" " + dir.file("A.DBF") + " "));
  EXPECT_FALSE(converted(dir.file("B.DBF")));
  convertedFiles().clear();
}

// ---- rebuild ------------------------------------------------------------------------------------------------

TEST_F(StructEdit, RebuildCarriesValuesByNameAndRunsConversionsInOrder) {
  const std::string path = olderRequests();
  // Two routines on one field: the later one wins, so the order shows.
  std::vector<std::string> order;
  // Sets RQ_ADDED to 1 in each rebuilt row. The second routine reads that value back and stores 1
  // * 10 + 2 = 12; in the opposite order the field would end as 1.
  registerConversion("cvt_test_first", [&](ConversionRows& rows) {
    order.push_back("first");
    rows.each([&] { rows.rebuilt().replace("rq_added", Value::number(1)); });
  });
  registerConversion("cvt_test_second", [&](ConversionRows& rows) {
    order.push_back("second");
    rows.each([&] { rows.rebuilt().replace("rq_added", Value::number(rows.rebuilt().get("rq_added").asNumber() * 10 + 2)); });
  });
  rt::WorkArea& a = use(path, "RPT_RQST");
  // Kept before the rebuild so that the test can check that the new table is back in the same work
  // area.
  const int area = a.number();
  FieldList fields = editedRequests(a);
  std::string cvt = add_cvt(add_cvt(add_cvt("", "cvt_rstyle()"), "cvt_test_first()"), "cvt_test_second()");
  std::vector<std::string> progress;
  RebuildOptions o;
  // The hook gets the message template and the value for %C1% separately; joining them with a bar
  // lets one string check both.
  o.progress = [&](std::string_view key, std::string_view value) { progress.push_back(std::string(key) + "|" + std::string(value)); };

  ASSERT_TRUE(rebuild("RPT_RQST", fields, cvt, "Request", o));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(progress, (std::vector<std::string>{"Updating %C1% file structure...|Request", "Now using new %C1% file|Request"}));

  rt::Session& s = rt::session();
  EXPECT_EQ(s.selected(), area);
  rt::WorkArea& r = s.byAlias("RPT_RQST");
  EXPECT_EQ(r.number(), area);
  // The table was opened shared, but a successful rebuild leaves it open exclusively.
  EXPECT_TRUE(r.table().exclusive());
  std::vector<std::string> names;
  for (const rt::FieldDef& f : r.table().fields()) names.push_back(f.name);
  // RQ_OLD is gone, RQ_ADDED follows RQ_NAME, and OUT_GSTYLE stands where OUT_STYLE was.
  EXPECT_EQ(names, (std::vector<std::string>{"RQ_NAME", "RQ_ADDED", "RQ_DESC", "OUT_GSTYLE", "RQ_RUNTHDR", "RQ_NOTES",
                                             "OUT_ASKHDR"}));
  // The record marked deleted is not carried over, so the old third record is now number 2.
  ASSERT_EQ(r.table().recordCount(), 2u);
  r.goTo(1);
  EXPECT_EQ(trimmed(r.get("rq_name")), "First");
  EXPECT_EQ(trimmed(r.get("rq_desc")), "one");
  EXPECT_EQ(trimmed(r.get("out_gstyle")), "Plain");
  EXPECT_EQ(r.get("rq_notes").asString(), "first notes\nsecond line");
  EXPECT_EQ(r.get("rq_added").asNumber(), 12);
  r.goTo(2);
  EXPECT_EQ(trimmed(r.get("rq_name")), "Third");
  EXPECT_EQ(trimmed(r.get("out_gstyle")), "Boxed");
  EXPECT_EQ(r.get("rq_notes").asString(), std::string(300, 'x'));
  // Closed first because the table is open exclusively and another process reads the file below.
  s.close(area);
  // The working files of a rebuild carry ~new in their names; none may remain after success.
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find("~new"), std::string::npos) << e.path();

  // An independent reader agrees.
  const std::string script = dir.file("read.py");
  // Strict decoding makes the reader fail on a byte it cannot read instead of replacing it. The
  // first memo must have 23 characters: 11, a line break, and 11 more.
  std::ofstream(script) << "import sys, dbfread\n"
                           "t = dbfread.DBF(sys.argv[1], load=True, char_decode_errors='strict')\n"
                           "for r in t.records:\n"
                           "    print(r['RQ_NAME'], r['OUT_GSTYLE'], int(r['RQ_ADDED']), len(r['RQ_NOTES']))\n";
  const kvtest::ProgramRun read = kvtest::runPython(script, {path});
  const std::string& out = read.output;
  EXPECT_EQ(read.status, 0) << out;
  EXPECT_EQ(out, "First Plain 12 23\nThird Boxed 12 300\n");
}

TEST_F(StructEdit, RebuildDropsTheOldTagsAndTheMemoFileWhenNoMemoIsLeft) {
  const std::string path = olderRequests();
  rt::WorkArea& a = use(path, "RPT_RQST", true);
  rt::IndexOnOptions tag;
  tag.tag = "RQ_NAME";
  rt::indexOn(a, "RQ_NAME", tag);
  // Asked for while the table still has a memo field; once RQ_NOTES is dropped the path can no
  // longer be learned from the table.
  const std::string memo = a.table().memoPath();
  FieldList f = FieldList::fromListing(rt::fieldListing(a.table()));
  drop_field(f, "rq_notes");
  ASSERT_TRUE(rebuild("RPT_RQST", f, "", "Request"));
  // File names are case-sensitive here, so both spellings of the index extension are checked.
  EXPECT_FALSE(fs::exists(dir.file("REQS.cdx")) || fs::exists(dir.file("REQS.CDX")));
  EXPECT_FALSE(fs::exists(memo));
  EXPECT_EQ(rt::session().byAlias("RPT_RQST").table().recordCount(), 2u);
}

TEST_F(StructEdit, AnInvalidListOrUnknownConversionChangesNothing) {
  const std::string path = olderRequests();
  const std::string before = bytesOf(path);
  rt::WorkArea& a = use(path, "RPT_RQST");
  FieldList f = FieldList::fromListing(rt::fieldListing(a.table()));
  FieldList bad = f;
  // A character field of a table can be at most 254 wide, so 300 makes the list invalid. The edit
  // goes to a copy, leaving f valid for the next call, where only the conversion is at fault.
  add_field(bad, "WIDE", 'C', 300);
  EXPECT_FALSE(rebuild("RPT_RQST", bad, "", "Request"));
  EXPECT_FALSE(rebuild("RPT_RQST", f, "=cvt_nothing()", "Request"));
  // An empty list is refused too; it would describe a table without fields.
  EXPECT_FALSE(rebuild("RPT_RQST", FieldList(), "", "Request"));
  EXPECT_FALSE(rt::session().byAlias("RPT_RQST").table().exclusive());
  EXPECT_EQ(bytesOf(path), before);
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find("~new"), std::string::npos) << e.path();
}

TEST_F(StructEdit, ATableAnotherProcessHoldsIsLeftAlone) {
  const std::string path = olderRequests();
  const std::string before = bytesOf(path);
  rt::WorkArea& a = use(path, "RPT_RQST");
  // Moved off the first record so that the check at the end can tell a restored position from a
  // freshly opened table.
  a.goTo(3);
  {
    // The other process holds the file only while this block runs, and rebuild has to be tried
    // inside it. The held check comes first, since without the hold a refusal would prove nothing.
    kvtest::HeldByOtherProcess other(path);
    ASSERT_TRUE(other.held());
    EXPECT_FALSE(rebuild("RPT_RQST", editedRequests(a), "", "Request"));
  }
  EXPECT_EQ(bytesOf(path), before);
  // Still open as it was: shared, on its record.
  rt::WorkArea& back = rt::session().byAlias("RPT_RQST");
  EXPECT_FALSE(back.table().exclusive());
  EXPECT_EQ(back.recno(), 3u);
}

TEST_F(StructEdit, AFailureBeforeTheReplaceKeepsTheOldTable) {
  const std::string path = olderRequests();
  const std::string before = bytesOf(path);
  rt::WorkArea& a = use(path, "RPT_RQST");
  RebuildOptions o;
  // The hook runs just before the old files are replaced, so this error strikes at the last moment
  // when the old table is still in place.
  o.beforeReplace = [] { throw rt::Error(rt::err::AccessDenied); };
  EXPECT_FALSE(rebuild("RPT_RQST", editedRequests(a), "=cvt_rstyle()", "Request", o));
  EXPECT_EQ(bytesOf(path), before);
  rt::WorkArea& back = rt::session().byAlias("RPT_RQST");
  EXPECT_FALSE(back.table().exclusive());
  // All three records, the marked one included, show that this is the old table and not the
  // rebuilt one of two.
  EXPECT_EQ(back.table().recordCount(), 3u);
  back.goTo(3);
  EXPECT_EQ(back.get("rq_notes").asString(), std::string(300, 'x'));
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find("~new"), std::string::npos) << e.path();
}

TEST_F(StructEdit, ARebuildKilledBeforeTheReplaceLeavesTheOldTableWhole) {
  const std::string path = olderRequests();
  const std::string before = bytesOf(path);
  // The rebuild runs in a child because SIGKILL ends a process without destructors or handlers:
  // nothing can tidy up, and the test itself lives on to inspect the files.
  pid_t pid = fork();
  if (pid == 0) {
    rt::WorkArea& a = use(path, "RPT_RQST");
    FieldList f = FieldList::fromListing(rt::fieldListing(a.table()));
    chg_name(f, "out_style", "out_gstyle");
    RebuildOptions o;
    o.beforeReplace = [] { raise(SIGKILL); };
    rebuild("RPT_RQST", f, "=cvt_rstyle()", "Request", o);
    // Reached only if the hook never fired. The child then ends normally, which the parent's
    // WIFSIGNALED check reports, and _exit keeps it from running on into the rest of the test
    // program.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(bytesOf(path), before);
  rt::WorkArea& a = use(path, "RPT_RQST");
  EXPECT_EQ(a.table().recordCount(), 3u);
  a.goTo(1);
  EXPECT_EQ(a.get("rq_notes").asString(), "first notes\nsecond line");
  // The next rebuild starts over the half-made files it finds.
  EXPECT_TRUE(rebuild("RPT_RQST", editedRequests(a), "=cvt_rstyle()", "Request"));
  // Two records show that the second rebuild finished and dropped the marked one, whatever the
  // killed run had left behind.
  EXPECT_EQ(rt::session().byAlias("RPT_RQST").table().recordCount(), 2u);
}

// ---- the style table's upgrade on real tables ---------------------------------------------------------------

class StyleTableUpgrade : public StructEdit {
 protected:
  // Builds the table from the described fields, so it follows the description when that changes.
  // Passing false leaves out cdesc, which gives the table that needs the upgrade.
  std::string styleTable(bool withDescription) {
    std::vector<rt::FieldDef> fields;
    for (const systables::FieldDef& f : systables::styleTable().fields)
      if (withDescription || !systables::sameName(f.name, "cdesc"))
        fields.push_back(fieldDef(std::string(f.name).c_str(), f.type, f.width, f.decimals));
    // The cast to unsigned char is needed because toupper is undefined for a negative char.
    for (rt::FieldDef& f : fields)
      for (char& ch : f.name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return makeTable("VXSTYLEF.DBF", fields,
                     {{{"STYLE_NAME", Value::text("Presentation")}, {"DISPLAYORD", Value::text("2")},
                       {"VER3X", Value::logical(true)}, {"TITL_SIZE", Value::number(14)}},
                      {{"STYLE_NAME", Value::text("Plain")}, {"DISPLAYORD", Value::text("1")}}});
  }
  // Upper-cased names in a set, as in describedTags, so neither the order nor the case of the tags
  // matters when the two are compared.
  static std::set<std::string> tags(rt::WorkArea& a) {
    std::set<std::string> out;
    for (const rt::CdxTagInfo& t : rt::tagInfos(a.table())) out.insert(rt::chars::upper(t.name));
    return out;
  }
  static std::set<std::string> describedTags() {
    std::set<std::string> out;
    for (const systables::TagDef& t : systables::styleTable().tags) out.insert(rt::chars::upper(t.name));
    return out;
  }
};

TEST_F(StyleTableUpgrade, ATableWithoutTheDescriptionGainsItAndItsTags) {
  const std::string path = styleTable(false);
  RuntimeUpgradeTables tables;
  systables::ConvertedFiles done;
  ASSERT_TRUE(systables::upgradeStyleTable(tables, path, done));
  rt::WorkArea& a = rt::session().byAlias("RPT_STYLE");
  EXPECT_GE(a.field("CDESC"), 0);
  // The missing field is added at the end, after the fields the table already had.
  EXPECT_EQ(a.table().fields().back().name, "CDESC");
  ASSERT_EQ(a.table().recordCount(), 2u);
  a.goTo(1);
  EXPECT_EQ(trimmed(a.get("style_name")), "Presentation");
  EXPECT_EQ(a.get("titl_size").asNumber(), 14);
  EXPECT_TRUE(a.get("ver3x").asLogical());
  EXPECT_EQ(a.get("cdesc").asString(), "");
  EXPECT_EQ(tags(a), describedTags());
}

TEST_F(StyleTableUpgrade, ACompleteTableIsOnlyReindexed) {
  const std::string path = styleTable(true);
  const std::string before = bytesOf(path);
  RuntimeUpgradeTables tables;
  systables::ConvertedFiles done;
  ASSERT_TRUE(systables::upgradeStyleTable(tables, path, done));
  rt::WorkArea& a = rt::session().byAlias("RPT_STYLE");
  EXPECT_EQ(tags(a), describedTags());
  // Closed before the bytes are read, so that the comparison sees what was finally written to
  // disk.
  rt::session().close(a.number());
  // Same rows and fields; only the header's mark of the new index file differs.
  std::string after = bytesOf(path);
  ASSERT_EQ(after.size(), before.size());
  // The first 32 bytes of a table file are its fixed header, and the field descriptors start right
  // after it. Comparing from there covers every field and row but not the header.
  EXPECT_EQ(after.substr(32), before.substr(32));
}

}  // namespace
}  // namespace maintenance
