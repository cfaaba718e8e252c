/*
 * Runs the reindexing of a report set's tables against real files in a test folder, directly
 * through vxindex, through the interactive vxreindx, through the application's repair hook and
 * through the status window. The Reindex fixture writes the tables and stores their paths in
 * VXPREFER; a run finds its files there and returns an outcome whose rows the tests compare as
 * short strings. A test that needs other report sets closes and deletes VXPREFER before calling
 * sets again. Runs whose INDEX.LOG matters are made inside an InFolder, and a VX_Batch cursor has
 * to exist before a run that should ask its questions.
 */
#include "maintenance/reindex.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>
#include <fstream>
#include <sstream>

#include <filesystem>
#include <map>
#include <set>

#include "../shell/shellfixture.h"
#include "../support/otherprocess.h"
#include "../ui/uitest.h"
#include "maintenance/reindexform.h"
#include "maintenance/reindexstatus.h"
#include "model/vxapplication.h"
#include "ui/basecontrols.h"
#include "ui/qthost.h"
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

// One report set (or two sharing a data item file) with its tables made from their descriptions, in the
// older format the system tables use, and VXPREFER open.
class Reindex : public shell::testing::ShellFixture {
 protected:
  // Builds a table from its description and leaves it closed, so that a run can open it as it
  // likes. The numbers in deleted are record numbers counted from 1. No index tags are made here;
  // tests that need them add them or run a reindex first.
  std::string makeTable(const systables::TableDef& def, const std::string& file, int rows, std::set<int> deleted = {}) {
    rt::Session& s = rt::session();
    s.select(0);
    rt::CreateOptions older;
    older.version = rt::DbfVersion::Older;
    const std::string path = dir.file(file);
    rt::WorkArea& a = s.createTable(path, systables::FieldList::of(def).fieldDefs(), older);
    for (int i = 1; i <= rows; ++i) {
      a.appendBlank();
      // The first field gets the identity field's name plus the row number, so no two rows share a
      // value.
      a.replace(0, Value::text(std::string(def.identityField) + std::to_string(i)));
      // The record just appended is the current one, so the mark falls on row i. It stays in the
      // file, and in the record count, until the table is packed.
      if (deleted.count(i)) a.deleteRecord();
    }
    s.close(a.number());
    return path;
  }
  // Writes one VXPREFER record per report set and makes the first one the loaded set. There must
  // be at least one row, and the first must hold PF_NAME. A file column left out stays blank,
  // which is how tests describe a set without that table. The path columns are 60 characters wide.
  void sets(std::vector<std::map<std::string, std::string>> rows) {
    rt::Session& s = rt::session();
    s.select(0);
    std::vector<rt::FieldDef> f;
    for (const char* n : {"PF_NAME", "PF_DITEMFL", "PF_JOINFL", "PF_RQSTFL", "PF_GROUPFL", "PF_STYLFL"})
      f.push_back(fieldDef(n, 'C', 60));
    f.push_back(fieldDef("PF_CACHE", 'M', 4));
    rt::WorkArea& a = s.createTable(dir.file("VXPREFER.DBF"), f);
    for (const auto& row : rows) {
      a.appendBlank();
      for (const auto& [k, v] : row) a.replace(k, Value::text(v));
    }
    s.close(a.number());
    s.select(0);
    s.use(dir.file("VXPREFER.DBF"), {.alias = "VXPREFER"});
    set("pf_name", Value::text(rows.front().at("PF_NAME")));
  }
  // A complete report set. DITEMS.DBF has four records with the second deleted, so its count tells
  // later whether a run packed it: 4 means no, 3 means yes.
  void standardSet() {
    makeTable(systables::dataItemTable(), "DITEMS.DBF", 4, {2});
    makeTable(systables::relationshipTable(), "JOINS.DBF", 2);
    makeTable(systables::requestTable(), "REQS.DBF", 2);
    makeTable(systables::folderTable(), "TREE.DBF", 1);
    makeTable(systables::styleTable(), "STYLES.DBF", 1);
    sets({{{"PF_NAME", "Sales"}, {"PF_DITEMFL", dir.file("DITEMS.DBF")}, {"PF_JOINFL", dir.file("JOINS.DBF")},
           {"PF_RQSTFL", dir.file("REQS.DBF")}, {"PF_GROUPFL", dir.file("TREE.DBF")}, {"PF_STYLFL", dir.file("STYLES.DBF")}}});
  }
  // Turns each outcome row into its alias, or into alias and reason when the table was not done,
  // such as "Rpt_Join:Can't open file". One comparison then checks the tables, their order and the
  // failures.
  std::vector<std::string> processed(const ReindexOutcome& o) {
    std::vector<std::string> out;
    for (const ReindexRow& r : o.rows) out.push_back(r.alias + (r.reason.empty() ? "" : ":" + r.reason));
    return out;
  }
  // The command table with one row of the action.
  void batch(const std::string& action) {
    rt::Session& s = rt::session();
    const int former = s.selected();
    // The cursor gets a free work area, and the former one is selected again afterwards, so adding
    // it does not disturb the area the test was using.
    s.select(0);
    rt::WorkArea& b = s.createCursor("VX_Batch", {fieldDef("ACTION", 'C', 40), fieldDef("SERVERFILE", 'C', 60)});
    b.appendBlank();
    b.replace("action", Value::text(action));
    s.select(former);
  }
  // Counts the records in the file, deleted ones included. The again option lets this work while
  // the table is open under another alias, and the former area is selected again so that a check
  // does not change what it checks.
  static uint32_t records(const std::string& path) {
    rt::Session& s = rt::session();
    const int former = s.selected();
    s.select(0);
    rt::WorkArea& a = s.use(path, {.alias = "COUNT", .again = true});
    const uint32_t n = a.table().recordCount();
    s.close(a.number());
    s.select(former);
    return n;
  }
  std::vector<std::string> indexLog() {
    std::ifstream in(dir.file("INDEX.LOG"), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    std::string text = all.str();
    // Each line ends at CR LF, and at moves two characters on to skip the pair. Text after the
    // last CR LF is dropped, so an unfinished line would not appear. A missing log gives no lines.
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end - at));
    return lines;
  }
  // Tags are keyed by their upper-case name so that tests can look them up without regard to case.
  // The definitions are copied into the map and remain usable after the table is closed.
  static std::map<std::string, rt::CdxTagInfo> tagsOf(const std::string& path) {
    rt::Session& s = rt::session();
    int former = s.selected();
    s.select(0);
    rt::WorkArea& a = s.use(path, {.alias = "LOOK", .again = true});
    std::map<std::string, rt::CdxTagInfo> out;
    for (const rt::CdxTagInfo& t : rt::tagInfos(a.table())) out[rt::chars::upper(t.name)] = t;
    s.close(a.number());
    s.select(former);
    return out;
  }
};

TEST_F(Reindex, SiteTagsSurviveWithTheirWholeDefinitionAndListedNamesGetTheListKey) {
  standardSet();
  {
    rt::Session& s = rt::session();
    s.select(0);
    // Exclusive use is needed to add tags to the table's own index file.
    rt::WorkArea& a = s.use(dir.file("DITEMS.DBF"), {.alias = "SITE", .exclusive = true});
    rt::IndexOnOptions site;
    site.tag = "SITEDESC";
    site.forExpr = "!EMPTY(rdi_alias1)";
    site.descending = true;
    rt::indexOn(a, "UPPER(rdi_alias1)", site);
    rt::IndexOnOptions under;
    // This tag takes a name from the description but has another key. The run must give it the
    // described key and report it as replaced, whereas SITEDESC, which the description does not
    // list, keeps its key, condition and direction.
    under.tag = "RDI_NAME";
    rt::indexOn(a, "rdi_alias2", under);
    s.close(a.number());
  }
  ReindexOutcome out = vxindex("RPT_DITEM", true, true, true);
  ASSERT_TRUE(out.accepted);
  auto tags = tagsOf(dir.file("DITEMS.DBF"));
  ASSERT_TRUE(tags.count("SITEDESC"));
  EXPECT_EQ(tags["SITEDESC"].keyExpr, "UPPER(rdi_alias1)");
  EXPECT_EQ(tags["SITEDESC"].forExpr, "!EMPTY(rdi_alias1)");
  EXPECT_TRUE(tags["SITEDESC"].descending);
  for (const systables::TagDef& t : systables::dataItemTable().tags)
    EXPECT_EQ(tags[rt::chars::upper(t.name)].keyExpr, t.key) << t.name;
  EXPECT_EQ(out.replaced, std::vector<std::string>{"Rpt_Ditem.RDI_NAME"});
  // Unattended: packed.
  rt::Session& s = rt::session();
  s.select(0);
  // Four records less the deleted one.
  EXPECT_EQ(s.use(dir.file("DITEMS.DBF"), {.alias = "LOOK"}).table().recordCount(), 3u);
}

TEST_F(Reindex, SelectionByContainedName) {
  standardSet();
  // The argument is matched as part of a table's alias without regard to case. RPT is in four of
  // the aliases but not in REQ_TREE, so the folder table is absent from the result.
  EXPECT_EQ(processed(vxindex("RPT", true, true, true)),
            (std::vector<std::string>{"Rpt_Ditem", "Rpt_Join", "Rpt_Rqst", "Rpt_Style"}));
  EXPECT_EQ(processed(vxindex("RPT_JOIN", true, true, true)), std::vector<std::string>{"Rpt_Join"});
  // No table for this name, yet the cached data item lists are emptied.
  rt::WorkArea& prefs = rt::session().byAlias("VXPREFER");
  // The cache is filled first, so finding it empty afterwards proves that the run cleared it. The
  // pointer is put on the first record again before reading, because the run may have moved it.
  prefs.goTop();
  prefs.replace("pf_cache", Value::memo("cached items"));
  EXPECT_TRUE(processed(vxindex("VXPDSETF", true, true, true)).empty());
  prefs.goTop();
  EXPECT_EQ(prefs.get("pf_cache").asString(), "");
  // A name that matches nothing is refused as a whole: accepted is false and the user is told.
  // VXPDSETF above also processes no table but brings no such refusal.
  ReindexOutcome bad = vxindex("NOTATABLE", true, true, true);
  EXPECT_FALSE(bad.accepted);
  EXPECT_NE(lastMessage().find("Unable to reindex -- invalid a"), std::string::npos);
}

TEST_F(Reindex, SharedFilesAreProcessedOnceInAnAllSetsRun) {
  standardSet();
  makeTable(systables::relationshipTable(), "JOINS2.DBF", 1);
  rt::Session& s = rt::session();
  s.close(s.byAlias("VXPREFER").number());
  fs::remove(dir.file("VXPREFER.DBF"));
  // Both sets name the same data item file but different join files. The request file is left out
  // of each.
  sets({{{"PF_NAME", "Sales"}, {"PF_DITEMFL", dir.file("DITEMS.DBF")}, {"PF_JOINFL", dir.file("JOINS.DBF")}},
        {{"PF_NAME", "Stock"}, {"PF_DITEMFL", dir.file("DITEMS.DBF")}, {"PF_JOINFL", dir.file("JOINS2.DBF")}}});
  // The last argument asks for every report set. The one before it, false here, is the mode that
  // works on a table already open.
  ReindexOutcome out = vxindex("RPT_", true, true, true, false, true);
  // In the second set DITEMS.DBF is reported as already processed, but JOINS2.DBF is a new file
  // and is done. The missing request file ends each set, so the style table is never reached, yet
  // the run still goes on to the next set.
  EXPECT_EQ(processed(out), (std::vector<std::string>{"Rpt_Ditem", "Rpt_Join", "Rpt_Rqst:Can't find file",
                                                      "Rpt_Ditem:Already processed", "Rpt_Join",
                                                      "Rpt_Rqst:Can't find file"}));
}

TEST_F(Reindex, ATableAnotherProcessHoldsIsSkippedAndNamed) {
  standardSet();
  ReindexOutcome out;
  {
    // The inner scope limits the hold to the run itself; the other process lets go before the
    // results are checked.
    kvtest::HeldByOtherProcess other(dir.file("JOINS.DBF"));
    ASSERT_TRUE(other.held());
    out = vxindex("RPT", true, true, true);
  }
  // Data items come before joins and are finished. The failure at the join table ends the set, so
  // requests and styles do not appear.
  EXPECT_EQ(processed(out), (std::vector<std::string>{"Rpt_Ditem", "Rpt_Join:Can't open file"}));
  ASSERT_EQ(out.skipped.size(), 1u);
  EXPECT_NE(out.skipped[0].find("JOINS.DBF"), std::string::npos);
  EXPECT_NE(lastMessage().find("JOINS.DBF"), std::string::npos);
  EXPECT_EQ(tagsOf(dir.file("DITEMS.DBF")).size(), systables::dataItemTable().tags.size());
}

TEST_F(Reindex, ATableOpenBeforeIsOpenAgainShared) {
  standardSet();
  rt::Session& s = rt::session();
  s.select(0);
  rt::WorkArea& a = s.use(dir.file("DITEMS.DBF"), {.alias = "Rpt_Ditem"});
  // Record 3 is chosen because packing shifts it: with record 2 gone it would become record 2. The
  // position is not carried over, and the table comes back on its first record.
  a.goTo(3);
  const int area = a.number();
  // The caller stands in another area than the table being reindexed, so the checks cover both:
  // the selection is still VXPREFER, and Rpt_Ditem is back in its own area, open shared.
  s.select("VXPREFER");
  const int caller = s.selected();
  vxindex("RPT_DITEM", true, true, true);
  EXPECT_EQ(s.selected(), caller);
  rt::WorkArea& back = s.byAlias("Rpt_Ditem");
  EXPECT_EQ(back.number(), area);
  EXPECT_FALSE(back.table().exclusive());
  EXPECT_EQ(back.recno(), 1u);  // packed: the first record
}


// The working folder is the test's own while the run writes INDEX.LOG.
struct InFolder {
  // The former folder is saved in the initializer, before the body changes it. The object has to
  // outlive the run whose log is read, so tests create it first.
  explicit InFolder(const std::string& dir) : former(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() {
    std::error_code ec;
    // The error_code form does not throw, which matters in a destructor: an exception here would
    // end the test program.
    fs::current_path(former, ec);
  }
  fs::path former;
};

TEST_F(Reindex, TheInteractiveRunAsksBeforePackingAndForEveryReportSet) {
  InFolder here(dir.path());
  standardSet();
  rt::Session& s = rt::session();
  s.close(s.byAlias("VXPREFER").number());
  fs::remove(dir.file("VXPREFER.DBF"));
  // Both sets name the same files, so a second set shows up as "Already processed" instead of
  // being done twice.
  sets({{{"PF_NAME", "Sales"}, {"PF_DITEMFL", dir.file("DITEMS.DBF")}, {"PF_JOINFL", dir.file("JOINS.DBF")}},
        {{"PF_NAME", "Stock"}, {"PF_DITEMFL", dir.file("DITEMS.DBF")}, {"PF_JOINFL", dir.file("JOINS.DBF")}}});
  batch("REQUEST MANAGER");
  set("lb_prefset", Value::text("Report Set"));
  // Answers are taken in the order of the questions: the second button declines packing, then the
  // first one accepts every report set.
  host->queue({rt::Answer::button(2), rt::Answer::button(1)});  // no packing; every set
  ReindexOutcome out = vxreindx("RPT_DITEM");
  auto shown = messages();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_NE(shown[0].find("Permanently remove deleted records"), std::string::npos);
  EXPECT_NE(shown[1].find("all Report Sets"), std::string::npos);
  EXPECT_EQ(processed(out), (std::vector<std::string>{"Rpt_Ditem", "Rpt_Ditem:Already processed"}));
  EXPECT_EQ(records(dir.file("DITEMS.DBF")), 4u);  // the deleted row is still there
  EXPECT_EQ(indexLog(), (std::vector<std::string>{"Calling Index", "Removing Index"}));

  // Declining both: the loaded set only, packed nothing.
  host->queue({rt::Answer::button(2), rt::Answer::button(2)});
  // Only one row comes back although two sets exist. Had the run gone on to Stock, a second row
  // marked as already processed would follow.
  EXPECT_EQ(processed(vxreindx("RPT_JOIN")), std::vector<std::string>{"Rpt_Join"});
}

// The folder file is the one column left out. Under ALL the run begins with VXPREFER itself and
// works through the set until REQ_TREE cannot be found. STYLES.DBF exists, but it comes later and
// is not reached.
TEST_F(Reindex, AnUnnamedFolderFileIsLookedForAndItsFailureEndsTheSet) {
  standardSet();
  rt::Session& s = rt::session();
  s.close(s.byAlias("VXPREFER").number());
  fs::remove(dir.file("VXPREFER.DBF"));
  sets({{{"PF_NAME", "Sales"}, {"PF_DITEMFL", dir.file("DITEMS.DBF")}, {"PF_JOINFL", dir.file("JOINS.DBF")},
         {"PF_RQSTFL", dir.file("REQS.DBF")}, {"PF_STYLFL", dir.file("STYLES.DBF")}}});
  set("pg_helpfl", Value::text(dir.file("VXMSGSVC.DBF")));
  ReindexOutcome out = vxindex("ALL", true, true, true, false, true);
  EXPECT_EQ(processed(out), (std::vector<std::string>{"VXPREFER", "Rpt_Ditem", "Rpt_Join", "Rpt_Rqst",
                                                      "REQ_TREE:Can't find file"}));
  auto shown = messages();
  // The user is told which table is being looked for and is offered a file dialog. No file is
  // picked here, so the set ends.
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Looking for REQ_TREE"), shown.end());
  EXPECT_FALSE(host->texts(rt::Shown::Kind::GetFile).empty());
}

TEST_F(Reindex, TheCallersTablesAndSettingsAreAsBefore) {
  standardSet();
  vxindex("ALL", true, true, true, false, true);  // the tags the orders below use
  rt::Session& s = rt::session();
  // Covers the combinations a caller may have left: an order with a filter, neither of them, and a
  // filter alone. An empty string means that none is set.
  struct Open {
    const char* file;
    const char* alias;
    const char* order;
    const char* filter;
  } opened[] = {{"REQS.DBF", "Rpt_Rqst", "rq_name", "!EMPTY(rq_name)"},
                {"TREE.DBF", "REQ_TREE", "", ""},
                {"DITEMS.DBF", "Rpt_Ditem", "rdi_name", "!DELETED()"},
                {"JOINS.DBF", "Rpt_Join", "", "!EMPTY(alias1)"}};
  for (const Open& o : opened) {
    s.select(0);
    rt::WorkArea& a = s.use(dir.file(o.file), {.alias = o.alias});
    if (*o.order) a.setOrder(o.order);
    if (*o.filter) a.setFilter(rt::Condition::fromText(o.filter));
  }
  s.select(0);
  // The caller's own cursor has nothing to do with the report set. It stands on the second record,
  // not the first, so a lost position would show.
  rt::WorkArea& caller = s.createCursor("MINE", {fieldDef("N", 'N', 3)});
  caller.appendBlank();
  caller.appendBlank();
  caller.goTo(2);
  // Turned on beforehand so that a run which switches it off for its own work has to turn it on
  // again.
  rt::current().sets().escape = true;
  ReindexOutcome out = vxindex("ALL", true, true, true, false, true);
  EXPECT_TRUE(out.accepted);
  EXPECT_EQ(s.selected(), caller.number());
  EXPECT_EQ(s.current().alias(), "MINE");
  EXPECT_EQ(s.current().recno(), 2u);
  EXPECT_TRUE(rt::current().sets().escape);
  for (const Open& o : opened) {
    rt::WorkArea* a = s.find(o.alias);
    // Stops the test before the pointer is used: a table that was not opened again has no area to
    // inspect.
    ASSERT_NE(a, nullptr) << o.alias;
    EXPECT_FALSE(a->table().exclusive()) << o.alias;
    // Order names are compared in upper case since their stored case may differ. The filter has to
    // come back with exactly the text it was set from.
    EXPECT_EQ(rt::chars::upper(a->order().name()), rt::chars::upper(o.order)) << o.alias;
    EXPECT_EQ(a->filter().text, o.filter) << o.alias;
  }
  // The field is padded to its width, so only the five letters of the name are compared.
  EXPECT_EQ(s.byAlias("VXPREFER").get("pf_name").asString().substr(0, 5), "Sales");
}

TEST_F(Reindex, CurrentFileModeReindexesTheOpenTableInPlace) {
  standardSet();
  batch("REQUEST MANAGER");  // attended: the caller's flags stand
  rt::Session& s = rt::session();
  s.select(0);
  // The alias is deliberately not Rpt_Ditem: in this mode the table is the one in the selected
  // area, whatever it is called. It is opened exclusively, as packing and rebuilding require.
  rt::WorkArea& a = s.use(dir.file("DITEMS.DBF"), {.alias = "ANYNAME", .exclusive = true});
  const int area = a.number();
  ReindexOutcome out = vxindex("RPT_DITEM", true, true, true, true);
  EXPECT_EQ(processed(out), std::vector<std::string>{"Rpt_Ditem"});
  // The table must still be in the same area under the caller's alias and in exclusive use. Later
  // lines rely on it being the current area, so the test stops here if it is not.
  ASSERT_EQ(s.selected(), area);
  EXPECT_EQ(s.current().alias(), "ANYNAME");
  EXPECT_TRUE(s.current().table().exclusive());
  EXPECT_EQ(rt::tagInfos(s.current().table()).size(), systables::dataItemTable().tags.size());
  EXPECT_EQ(s.current().table().recordCount(), 3u);
}

// The application object's repair: every set, nothing packed.
TEST_F(Reindex, TheApplicationsRepairReindexesEverySetWithoutPacking) {
  InFolder here(dir.path());
  standardSet();
  // The second set gets its own data item file, again with a deleted record, so that a pack of
  // either file would change a count.
  makeTable(systables::dataItemTable(), "DITEMS2.DBF", 2, {1});
  rt::Session& s = rt::session();
  s.close(s.byAlias("VXPREFER").number());
  fs::remove(dir.file("VXPREFER.DBF"));
  sets({{{"PF_NAME", "Sales"}, {"PF_DITEMFL", dir.file("DITEMS.DBF")}},
        {{"PF_NAME", "Stock"}, {"PF_DITEMFL", dir.file("DITEMS2.DBF")}}});
  batch("REQUEST MANAGER");
  // With the index files gone, the tags found later can only come from the repair. Removing a file
  // that does not exist is not an error for fs::remove.
  for (const char* cdx : {"DITEMS.CDX", "DITEMS2.CDX"}) fs::remove(dir.file(cdx));
  model::vxapplication app;
  // The hook is handed only the first set's table, yet DITEMS2.DBF must be rebuilt as well: the
  // repair goes through every report set.
  model::reindexHook()(app, {{dir.file("DITEMS.DBF"), "ITEMS"}});
  EXPECT_EQ(records(dir.file("DITEMS.DBF")), 4u);
  EXPECT_EQ(records(dir.file("DITEMS2.DBF")), 2u);
  for (const char* table : {"DITEMS.DBF", "DITEMS2.DBF"})
    EXPECT_EQ(tagsOf(dir.file(table)).size(), systables::dataItemTable().tags.size()) << table;
  // The question about deleted records must not be put at all, so every message shown is searched
  // for it.
  for (const std::string& m : messages()) EXPECT_EQ(m.find("Permanently remove"), std::string::npos) << m;
}

TEST(ReindexStatusRows, EachRowFollowsItsTable) {
  rt::TestRuntime t;
  // An empty table name stands for all tables and is shown as ALL.
  ReindexStatus status("", false, true);
  EXPECT_EQ(status.cFile(), "ALL");
  const std::string path = "/srv/site/tables/of/the/report/set/DATAITEMS.DBF";
  status.begin("Rpt_Ditem");
  // The fields are alias, path, reason, record count, packed count and the indexed flag. A packed
  // count of -1 means that no count is known yet, so the last column stays empty.
  ReindexRow row{"Rpt_Ditem", path, {}, 12, -1, false};
  status.update(row);
  // A long path keeps its last 35 characters, where the file name is. This one has 48, so the
  // first 13 go and the column starts at "les/of/the".
  EXPECT_EQ(status.rows().back().file, path.substr(path.size() - 35));
  EXPECT_EQ(status.rows().back().records, "      12");
  EXPECT_EQ(status.rows().back().indexed, "");
  // The last column shows progress: the count left after packing, right-aligned in 8 characters,
  // until the table is indexed and an X takes its place.
  row.packedRecords = 9;
  status.update(row);
  EXPECT_EQ(status.rows().back().indexed, "       9");
  row.indexed = true;
  status.update(row);
  EXPECT_EQ(status.rows().back().indexed, "  X  ");
  status.begin("VX_LABELS");
  // When a table fails, its reason appears in the file column in place of a path. The underscore
  // of VX_LABELS is dropped for display.
  status.update({"VX_LABELS", "", "Can't find file", 0, -1, false});
  EXPECT_EQ(status.rows().back().alias, "VXLABELS");
  EXPECT_EQ(status.rows().back().file, "Can't find file");
  // The name arrives padded as the table stores it; the caption must not keep the trailing spaces.
  status.setStarted("Sales   ");
  EXPECT_EQ(status.caption(), "Reindex Status - Report Set Sales");
}

// The window offscreen: the timer runs the loop once, a no-stop run closes it, and closing it before the
// timer fires processes nothing.
class ReindexWindow : public Reindex {
 protected:
  ReindexWindow() {
    // Scheduled calls are kept in timers with their delays and do not run by themselves. A test
    // decides when one fires and needs no real waiting. The scheduler is in place before the host
    // is handed over, so no window can start a real timer.
    qtHost->setScheduler([this](int64_t ms, QObject*, std::function<void()> fire) { timers.push_back({ms, fire}); });
    t->setHost(qtHost);
  }
  // Declared before qtHost so that the Qt application exists when the host is built.
  QApplication& app = ui::testing::offscreenApp();
  std::shared_ptr<ui::QtHost> qtHost = std::make_shared<ui::QtHost>();
  std::vector<std::pair<int64_t, std::function<void()>>> timers;
  shell::ObjectArgs none;
};

TEST_F(ReindexWindow, ANoStopRunFillsOneRowPerSetAndCloses) {
  InFolder here(dir.path());
  standardSet();
  makeTable(systables::relationshipTable(), "JOINS2.DBF", 1);
  rt::Session& s = rt::session();
  s.close(s.byAlias("VXPREFER").number());
  fs::remove(dir.file("VXPREFER.DBF"));
  sets({{{"PF_NAME", "Sales"}, {"PF_JOINFL", dir.file("JOINS.DBF")}},
        {{"PF_NAME", "Stock"}, {"PF_JOINFL", dir.file("JOINS2.DBF")}}});
  // These live outside the handler because the window is read while it is open and the checks come
  // after the call has returned.
  QStringList rows;
  QString caption;
  bool closed = false;
  ui::testing::whenModal([&](QWidget* w) {
    auto* form = dynamic_cast<vxfrmreindex*>(w);
    // The widget handed over may not be the status window, so the top-level windows are searched
    // when the cast fails.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (!form) form = dynamic_cast<vxfrmreindex*>(top);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle().trimmed(), "Reindex Status");
    ASSERT_FALSE(timers.empty());
    EXPECT_EQ(timers.back().first, 1000);
    // Firing the stored call runs the whole loop before it returns, so the list is complete on the
    // next line.
    timers.back().second();
    for (int i = 0; i < form->lstResults()->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = form->lstResults()->topLevelItem(i);
      rows << item->text(0) + "|" + item->text(3);
    }
    caption = form->windowTitle().trimmed();
    // The run closes its window itself at the end. The form object still exists inside the
    // handler, so its list and title can be read although it is no longer visible.
    closed = !form->isVisible();
    ui::testing::shoot(*form, "reindex-status");
  });
  // No VX_Batch cursor exists and no answer is queued: this run must get through without asking
  // anything.
  ReindexOutcome out = vxreindx("RPT_JOIN", true, false, false, false, true);
  EXPECT_EQ(rows, (QStringList{"RPT_JOIN|  X  ", "RPT_JOIN|  X  "}));
  // The caption changes with each set, so it ends on the name of the last one.
  EXPECT_EQ(caption, "Reindex Status - Report Set Stock");
  EXPECT_TRUE(closed);
  EXPECT_EQ(processed(out), (std::vector<std::string>{"Rpt_Join", "Rpt_Join"}));
  EXPECT_EQ(indexLog(), (std::vector<std::string>{"Calling Index", "Removing Index"}));
}

TEST_F(ReindexWindow, ClosingBeforeTheTimerProcessesNothing) {
  InFolder here(dir.path());
  bool ran = false;
  {
    auto logic = std::make_shared<ReindexStatus>("ALL", false, false);
    // The real work is replaced by a flag, so any start of the loop would show, whatever tables
    // exist.
    logic->loop = [&](ReindexStatus&) { ran = true; };
    vxfrmreindex w(logic, none);
    w.show();
    // The stored timer has not been fired when the window is closed, so the loop never gets its
    // turn.
    w.cmdClose()->click();
    EXPECT_FALSE(w.isVisible());
  }
  EXPECT_FALSE(ran);
  // Both log lines are written even though nothing was processed: the log follows the window's
  // opening and closing, not the work.
  EXPECT_EQ(indexLog(), (std::vector<std::string>{"Calling Index", "Removing Index"}));
}

}  // namespace
}  // namespace maintenance
