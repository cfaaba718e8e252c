#include "maintenance/reindex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "../shell/shellfixture.h"
#include "../support/otherprocess.h"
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
  std::string makeTable(const systables::TableDef& def, const std::string& file, int rows, std::set<int> deleted = {}) {
    rt::Session& s = rt::session();
    s.select(0);
    rt::CreateOptions older;
    older.version = rt::DbfVersion::Older;
    const std::string path = dir.file(file);
    rt::WorkArea& a = s.createTable(path, systables::FieldList::of(def).fieldDefs(), older);
    for (int i = 1; i <= rows; ++i) {
      a.appendBlank();
      a.replace(0, Value::text(std::string(def.identityField) + std::to_string(i)));
      if (deleted.count(i)) a.deleteRecord();
    }
    s.close(a.number());
    return path;
  }
  void sets(std::vector<std::map<std::string, std::string>> rows) {
    rt::Session& s = rt::session();
    s.select(0);
    std::vector<rt::FieldDef> f;
    for (const char* n : {"PF_NAME", "PF_DITEMFL", "PF_JOINFL", "PF_RQSTFL", "PF_GROUPFL", "PF_STYLFL"})
      f.push_back(fieldDef(n, 'C', 60));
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
  void standardSet() {
    makeTable(systables::dataItemTable(), "DITEMS.DBF", 4, {2});
    makeTable(systables::relationshipTable(), "JOINS.DBF", 2);
    makeTable(systables::requestTable(), "REQS.DBF", 2);
    makeTable(systables::folderTable(), "TREE.DBF", 1);
    makeTable(systables::styleTable(), "STYLES.DBF", 1);
    sets({{{"PF_NAME", "Sales"}, {"PF_DITEMFL", dir.file("DITEMS.DBF")}, {"PF_JOINFL", dir.file("JOINS.DBF")},
           {"PF_RQSTFL", dir.file("REQS.DBF")}, {"PF_GROUPFL", dir.file("TREE.DBF")}, {"PF_STYLFL", dir.file("STYLES.DBF")}}});
  }
  std::vector<std::string> processed(const ReindexOutcome& o) {
    std::vector<std::string> out;
    for (const ReindexRow& r : o.rows) out.push_back(r.alias + (r.reason.empty() ? "" : ":" + r.reason));
    return out;
  }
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
    rt::WorkArea& a = s.use(dir.file("DITEMS.DBF"), {.alias = "SITE", .exclusive = true});
    rt::IndexOnOptions site;
    site.tag = "SITEDESC";
    site.forExpr = "!EMPTY(rdi_alias1)";
    site.descending = true;
    rt::indexOn(a, "UPPER(rdi_alias1)", site);
    rt::IndexOnOptions under;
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
  EXPECT_EQ(s.use(dir.file("DITEMS.DBF"), {.alias = "LOOK"}).table().recordCount(), 3u);
}

TEST_F(Reindex, SelectionByContainedName) {
  standardSet();
  EXPECT_EQ(processed(vxindex("RPT", true, true, true)),
            (std::vector<std::string>{"Rpt_Ditem", "Rpt_Join", "Rpt_Rqst", "Rpt_Style"}));
  EXPECT_EQ(processed(vxindex("RPT_JOIN", true, true, true)), std::vector<std::string>{"Rpt_Join"});
  EXPECT_TRUE(processed(vxindex("VXPDSETF", true, true, true)).empty());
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
  sets({{{"PF_NAME", "Sales"}, {"PF_DITEMFL", dir.file("DITEMS.DBF")}, {"PF_JOINFL", dir.file("JOINS.DBF")}},
        {{"PF_NAME", "Stock"}, {"PF_DITEMFL", dir.file("DITEMS.DBF")}, {"PF_JOINFL", dir.file("JOINS2.DBF")}}});
  ReindexOutcome out = vxindex("RPT_", true, true, true, false, true);
  EXPECT_EQ(processed(out), (std::vector<std::string>{"Rpt_Ditem", "Rpt_Join", "Rpt_Rqst:Can't find file",
                                                      "Rpt_Ditem:Already processed", "Rpt_Join",
                                                      "Rpt_Rqst:Can't find file"}));
}

TEST_F(Reindex, ATableAnotherProcessHoldsIsSkippedAndNamed) {
  standardSet();
  ReindexOutcome out;
  {
    kvtest::HeldByOtherProcess other(dir.file("JOINS.DBF"));
    ASSERT_TRUE(other.held());
    out = vxindex("RPT", true, true, true);
  }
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
  a.goTo(3);
  const int area = a.number();
  s.select("VXPREFER");
  const int caller = s.selected();
  vxindex("RPT_DITEM", true, true, true);
  EXPECT_EQ(s.selected(), caller);
  rt::WorkArea& back = s.byAlias("Rpt_Ditem");
  EXPECT_EQ(back.number(), area);
  EXPECT_FALSE(back.table().exclusive());
  EXPECT_EQ(back.recno(), 1u);  // packed: the first record
}

}  // namespace
}  // namespace maintenance
