// The report-set table's upgrade and the printer table's pack.

#include "maintenance/prefupgrade.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "../shell/shellfixture.h"
#include "../support/otherprocess.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "shell/values.h"
#include "systables/fieldlist.h"
#include "systables/tabledef.h"

namespace maintenance {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using shell::testing::fieldDef;

// Fixture that writes an old-style VXPREFER, lets the upgrade work on it and reads the result back
// as maps. The tests therefore compare stored values and do not depend on the order of the
// columns.
class PreferenceUpgrade : public shell::testing::ShellFixture {
 protected:
  // VXPREFER of these fields and rows, open exclusively as the upgrade has it.
  void prefs(std::vector<rt::FieldDef> fields, std::vector<std::map<std::string, Value>> rows) {
    rt::Session& s = rt::session();
    s.select(0);
    rt::CreateOptions older;
    older.version = rt::DbfVersion::Older;
    rt::WorkArea& a = s.createTable(dir.file("VXPREFER.DBF"), fields, older);
    for (const auto& row : rows) {
      a.appendBlank();
      // Fields a row does not mention stay blank, as pf_style does for the second row of the first
      // test.
      for (const auto& [k, v] : row) a.replace(k, v);
    }
    // Creating the table does not give it the state the upgrade expects, so it is closed and
    // opened again under the alias VXPREFER with exclusive use.
    s.close(a.number());
    s.select(0);
    s.use(dir.file("VXPREFER.DBF"), {.alias = "VXPREFER", .exclusive = true});
  }
  // Reads whatever fields the table has now, so a column added by the upgrade appears without a
  // change here. Keys are lower case whatever the table uses. The call moves the record pointer
  // and leaves it on the last record.
  std::vector<std::map<std::string, Value>> rows() {
    rt::WorkArea& a = rt::session().byAlias("VXPREFER");
    std::vector<std::map<std::string, Value>> out;
    for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
      a.goTo(r);
      std::map<std::string, Value> row;
      for (const rt::FieldDef& f : a.table().fields()) row[rt::chars::lower(f.name)] = a.get(f.name);
      out.push_back(row);
    }
    return out;
  }
  static std::string trimmed(const Value& v) { return std::string(rt::chars::trim(v.asString())); }
};

// Follows old columns into their new names: PF_BRKCALC becomes PF_GRPOPT and PF_STYLE becomes
// PF_GSTYLE, each row keeping its value. The two rows hold opposite logical values, so a constant
// written to every row would be caught.
TEST_F(PreferenceUpgrade, AnOlderTableKeepsItsValuesUnderTheNewNames) {
  prefs({fieldDef("PF_NAME", 'C', 20), fieldDef("PF_BRKCALC", 'L', 1), fieldDef("PF_STYLE", 'C', 25),
         fieldDef("PF_HELPON", 'L', 1), fieldDef("PF_SQLON", 'L', 1), fieldDef("PF_RUN_MOD", 'C', 10)},
        {{{"pf_name", Value::text("Sales")}, {"pf_brkcalc", Value::logical(true)}, {"pf_style", Value::text("Ledger")},
          {"pf_run_mod", Value::text("Modify...")}},
         {{"pf_name", Value::text("Stock")}, {"pf_brkcalc", Value::logical(false)}, {"pf_run_mod", Value::text("Run")}}});
  ASSERT_TRUE(upgradePreferenceTable());
  EXPECT_FALSE(shell::flagSetting("ploldversionisv6", true));  // PF_RMON had to be added
  rt::WorkArea& a = rt::session().byAlias("VXPREFER");
  // The fields the edits add come in with the description's widths.
  for (const systables::FieldDef& f : systables::preferenceTable().fields) {
    // A described field that the table lacks is passed over here; the list of added names below
    // says which ones must exist.
    if (const int i = a.table().fieldIndex(f.name); i >= 0) {
      EXPECT_EQ(a.table().fields()[i].width, f.width) << f.name;
    }
  }
  for (const char* added : {"pf_grpopt", "pf_gstyle", "pf_rmon", "pf_rmpwd", "pf_msgpwd", "pf_didesc", "pf_cache"})
    EXPECT_GE(a.table().fieldIndex(added), 0) << added;
  for (const char* gone : {"pf_brkcalc", "pf_style", "pf_helpon", "pf_sqlon"}) EXPECT_LT(a.table().fieldIndex(gone), 0) << gone;
  auto r = rows();
  EXPECT_TRUE(r[0]["pf_grpopt"].asLogical());
  EXPECT_FALSE(r[1]["pf_grpopt"].asLogical());
  EXPECT_EQ(trimmed(r[0]["pf_gstyle"]), "Ledger");
  // The stored action "Modify..." is rewritten as "Edit", while "Run" in the other row is left
  // alone.
  EXPECT_EQ(trimmed(r[0]["pf_run_mod"]), "Edit");
  EXPECT_EQ(trimmed(r[1]["pf_run_mod"]), "Run");
  // The older table had no such columns, so these values can only be defaults that the upgrade
  // filled in.
  EXPECT_EQ(trimmed(r[0]["pf_outfont"]), "DejaVu Sans Mono");
  EXPECT_EQ(r[0]["pf_outsize"].asNumber(), 9);
  EXPECT_EQ(trimmed(r[0]["pf_cstyle"]), "Character");
  EXPECT_TRUE(r[0]["pf_didesc"].asLogical());
  // The upgrade must also leave an index tag on the set name. Tag names are compared in upper case
  // because their stored case does not matter.
  bool tagged = false;
  for (const rt::CdxTagInfo& t : rt::tagInfos(a.table())) tagged = tagged || rt::chars::upper(t.name) == "PF_NAME";
  EXPECT_TRUE(tagged);
}

TEST_F(PreferenceUpgrade, ACompleteTableIsNotRebuiltAndOnlyTheDoubleClickActionChanges) {
  // Taking the fields from the description itself gives a table with nothing to add or rename.
  std::vector<rt::FieldDef> fields = systables::FieldList::of(systables::preferenceTable()).fieldDefs();
  prefs(fields, {{{"pf_name", Value::text("Sales")}, {"pf_run_mod", Value::text("Modify...")},
                  {"pf_rmon", Value::logical(true)}, {"pf_gstyle", Value::text("")}}});
  // The table is closed while the file's identity is taken, then opened again as the upgrade needs
  // it.
  rt::session().close(rt::session().byAlias("VXPREFER").number());
  struct stat before {};
  ::stat(dir.file("VXPREFER.DBF").c_str(), &before);
  rt::session().select(0);
  rt::session().use(dir.file("VXPREFER.DBF"), {.alias = "VXPREFER", .exclusive = true});
  ASSERT_TRUE(upgradePreferenceTable());
  EXPECT_TRUE(shell::flagSetting("ploldversionisv6"));
  struct stat after {};
  ::stat(dir.file("VXPREFER.DBF").c_str(), &after);
  // A rebuild that puts a new file in the old one's place would change the inode. The same inode
  // shows that the existing file was edited where it is.
  EXPECT_EQ(before.st_ino, after.st_ino);
  auto r = rows();
  EXPECT_EQ(trimmed(r[0]["pf_run_mod"]), "Edit");
  EXPECT_EQ(trimmed(r[0]["pf_gstyle"]), "");
}

TEST_F(PreferenceUpgrade, ThePrinterTableIsPackedLocatedOrRefused) {
  rt::Session& s = rt::session();
  s.select(0);
  rt::WorkArea& p = s.createTable(dir.file("PRINTERS.DBF"), systables::FieldList::of(systables::printerTable()).fieldDefs());
  // Three records with the second marked deleted: the mark alone leaves the count at 3, and
  // packing brings it to 2.
  for (int i = 0; i < 3; ++i) p.appendBlank();
  p.goTo(2);
  p.deleteRecord();
  s.close(p.number());
  set("pg_prntfl", Value::text(dir.file("PRINTERS.DBF")));
  ASSERT_TRUE(upgradePrinterTable());
  s.select(0);
  // Opened under an alias of its own, and with again, so the count can be taken even if the table
  // is still open elsewhere. It is closed before the later cases use the file.
  EXPECT_EQ(s.use(dir.file("PRINTERS.DBF"), {.alias = "LOOK", .again = true}).table().recordCount(), 2u);
  s.close(s.byAlias("LOOK").number());

  // Missing: the user is asked where it is (nobody answers here), and the upgrade ends.
  set("pg_prntfl", Value::text(dir.file("NOWHERE.DBF")));
  EXPECT_FALSE(upgradePrinterTable());
  EXPECT_FALSE(host->texts(rt::Shown::Kind::GetFile).empty());
  EXPECT_NE(lastMessage().find("Could not open the Printer file"), std::string::npos);

  // Held by another process.
  set("pg_prntfl", Value::text(dir.file("PRINTERS.DBF")));
  set("vx_wait", Value::number(1));
  // The other process keeps its hold until the end of the test, so it covers the upgrade call.
  // Without the check that it really holds the file, a refusal would prove nothing.
  kvtest::HeldByOtherProcess other(dir.file("PRINTERS.DBF"));
  ASSERT_TRUE(other.held());
  EXPECT_FALSE(upgradePrinterTable());
  EXPECT_NE(lastMessage().find("Could not open the Printer file"), std::string::npos);
}

}  // namespace
}  // namespace maintenance
