/*
 * Runs the table upgrades of upgrade.h against tables kept in memory, so that no database is
 * needed. An older structure is made by taking fields out of the current description, put into a
 * FakeTables under its file name, and passed to the upgrade together with a ConvertedFiles record.
 * The outcome is read back from the same FakeTables: its fields and rows, the count of rebuilds,
 * the names reindexed and the message keys. Folder and queue tables also need a file on disk under
 * the same path. The last test edits a FieldList directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include "systables/tabledef.h"
#include "systables/upgrade.h"

namespace systables {
namespace {

// Tables held in memory by file name: a structure and one value per field and row.
struct FakeTables : UpgradeTables {
  struct Table {
    FieldList fields;
    std::vector<std::map<std::string, std::string>> rows;
  };
  std::map<std::string, Table> files;
  // The file opened last. structure() and rebuild() work on this table and ignore the names they
  // are given, so openExclusive() has to succeed first; files.at() throws for a name that is not
  // there.
  std::string open;
  // Makes rebuild() return false before it touches the table, so fields, rows and the count stay
  // as they were.
  bool rebuildFails = false;
  int rebuilds = 0;
  std::vector<std::string> reindexed, messages;

  bool openExclusive(std::string_view, const std::string& file, std::string_view) override {
    // The name must equal the key exactly, blanks and case included. An upgrade given a padded
    // name gets its table only if it trims the name first.
    if (!files.count(file)) return false;
    open = file;
    return true;
  }
  FieldList structure(std::string_view) override { return files.at(open).fields; }
  bool rebuild(std::string_view, const FieldList& f, std::string_view) override {
    if (rebuildFails) return false;
    ++rebuilds;
    Table& t = files.at(open);
    for (auto& row : t.rows) {
      std::map<std::string, std::string> kept;
      // Values follow their field by name, not by position. A field new to the row starts empty,
      // and a value whose field is not in the new list is dropped.
      for (const std::string& n : f.names()) kept[n] = row.count(n) ? row[n] : "";
      row = kept;
    }
    t.fields = f;
    return true;
  }
  void reindex(std::string_view name) override { reindexed.emplace_back(name); }
  void message(std::string_view key) override { messages.emplace_back(key); }
};

// Taken from the description itself, so the expectations follow when a field is added to the style
// table.
FieldList currentStyleFields() {
  return FieldList::of(styleTable());
}

// An older style table: the current fields without the six that the upgrade adds.
FieldList olderStyleFields() {
  std::vector<FieldSpec> kept;
  FieldList current = currentStyleFields();
  for (const FieldSpec& f : current.fields()) {
    // The names are compared in upper case, the form a FieldList gives them, although the table
    // descriptions spell them in lower case.
    bool added = f.name == "BOX" || f.name == "DESC_ULINE" || f.name == "DESC_FACE" ||
                 f.name == "DESC_SIZE" || f.name == "DESC_STYLE" || f.name == "CDESC";
    if (!added) kept.push_back(f);
  }
  return FieldList(kept);
}

TEST(StyleUpgrade, ACurrentTableIsNotRebuiltButReindexed) {
  FakeTables t;
  t.files["VXSTYLEF.DBF"] = {currentStyleFields(), {}};
  ConvertedFiles done;
  EXPECT_TRUE(upgradeStyleTable(t, "VXSTYLEF.DBF", done));
  EXPECT_EQ(t.rebuilds, 0);
  // The index is built again even when the structure was already current.
  EXPECT_EQ(t.reindexed, std::vector<std::string>{"Rpt_Style"});
}

TEST(StyleUpgrade, MissingFieldsAreAddedAtTheEndAndValuesSurvive) {
  FakeTables t;
  FieldList older = olderStyleFields();
  // The row holds just two values. The rebuild has to carry both over by name and give the
  // remaining fields an empty value.
  t.files["VXSTYLEF.DBF"] = {older, {{{"STYLE_NAME", "Presentation"}, {"VER3X", "T"}}}};
  ConvertedFiles done;
  ASSERT_TRUE(upgradeStyleTable(t, "VXSTYLEF.DBF", done));
  EXPECT_EQ(t.rebuilds, 1);
  std::vector<std::string> names = t.files["VXSTYLEF.DBF"].fields.names();
  std::vector<std::string> tail(names.end() - 6, names.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"BOX", "DESC_ULINE", "DESC_FACE", "DESC_SIZE", "DESC_STYLE", "CDESC"}));
  // The older fields keep their order in front of the six new ones, so nothing is inserted between
  // them.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end() - 6), older.names());
  auto& row = t.files["VXSTYLEF.DBF"].rows[0];
  EXPECT_EQ(row["STYLE_NAME"], "Presentation");
  EXPECT_EQ(row["CDESC"], "");
}

TEST(StyleUpgrade, AFieldOfAnotherDefinitionIsChangedInPlace) {
  std::vector<FieldSpec> f = currentStyleFields().fields();
  // By reference, so that the entry in the list itself is replaced. The memo field becomes a
  // character field of 80 under the same name.
  for (FieldSpec& s : f)
    if (s.name == "CDESC") s = {"CDESC", 'C', 80, 0};
  FakeTables t;
  t.files["S.DBF"] = {FieldList(f), {}};
  ConvertedFiles done;
  ASSERT_TRUE(upgradeStyleTable(t, "S.DBF", done));
  const FieldList& after = t.files["S.DBF"].fields;
  // find() ignores case and gives an index, or -1 for a name it does not have.
  EXPECT_EQ(after.fields()[static_cast<size_t>(after.find("cdesc"))], (FieldSpec{"CDESC", 'M', 10, 0}));
  EXPECT_EQ(after.names(), currentStyleFields().names());
}

TEST(StyleUpgrade, ASharedTableIsUpgradedOnceAndReindexedForEachSet) {
  FakeTables t;
  t.files["VXSTYLEF.DBF"] = {olderStyleFields(), {}};
  ConvertedFiles done;
  EXPECT_TRUE(upgradeStyleTable(t, "VXSTYLEF.DBF", done));
  // The blanks around the name do not make it another file. The second set causes no second
  // rebuild, but its reindexing still takes place.
  EXPECT_TRUE(upgradeStyleTable(t, " VXSTYLEF.DBF ", done));
  EXPECT_EQ(t.rebuilds, 1);
  EXPECT_EQ(t.reindexed.size(), 2u);
}

TEST(StyleUpgrade, FailuresFailTheSetsUpgrade) {
  {
    FakeTables t;
    ConvertedFiles done;
    // FakeTables holds no file here, so the open fails: one message is given, and the index is not
    // touched.
    EXPECT_FALSE(upgradeStyleTable(t, "MISSING.DBF", done));
    EXPECT_EQ(t.messages, std::vector<std::string>{"Could not open Template file - UP"});
    EXPECT_TRUE(t.reindexed.empty());
  }
  {
    // A table that another user holds keeps its old structure; that is not reported as done.
    FakeTables t;
    t.files["VXSTYLEF.DBF"] = {olderStyleFields(), {}};
    t.rebuildFails = true;
    ConvertedFiles done;
    EXPECT_FALSE(upgradeStyleTable(t, "VXSTYLEF.DBF", done));
    EXPECT_EQ(t.files["VXSTYLEF.DBF"].fields.names(), olderStyleFields().names());
  }
}

TEST(FolderUpgrade, AnOlderFolderTableGainsTheMarkAndKeepsItsRows) {
  // The upgrade looks for the file itself before it opens it.
  const std::string file = (std::filesystem::temp_directory_path() / ("kv_folder_upgrade_" + std::to_string(getpid()) + ".DBF")).string();
  { std::ofstream(file) << ""; }
  const FieldList current = FieldList::of(folderTable());
  std::vector<FieldSpec> older;
  for (const FieldSpec& f : current.fields())
    if (f.name != "GRP_AVAIL") older.push_back(f);
  ASSERT_LT(older.size(), current.fields().size()) << "the description holds the mark";
  FakeTables t;
  // Stored under the full path of the file just created, so that the check on disk and the open in
  // memory both find it.
  t.files[file] = {FieldList(older), {{{"GRP_CHILD", "Sales"}, {"GRP_CKEY", "K00000001"}}}};
  ConvertedFiles done;
  ASSERT_TRUE(upgradeFolderTable(t, " " + file + " ", done));
  EXPECT_EQ(t.files[file].fields.names(), current.names());
  EXPECT_EQ(t.files[file].rows[0]["GRP_CHILD"], "Sales");
  EXPECT_EQ(t.files[file].rows[0]["GRP_AVAIL"], "") << "an empty mark reads as All";
  EXPECT_EQ(t.reindexed, std::vector<std::string>{"REQ_TREE"});
  // A current table, or one another set shares, is left alone; so is a set without a folder file yet.
  EXPECT_TRUE(upgradeFolderTable(t, file, done));
  // An empty record: the upgrade cannot skip the file as already done and has to see from its
  // structure that nothing is missing.
  ConvertedFiles again;
  EXPECT_TRUE(upgradeFolderTable(t, file, again));
  EXPECT_EQ(t.rebuilds, 1);
  EXPECT_TRUE(upgradeFolderTable(t, "", done));
  EXPECT_TRUE(upgradeFolderTable(t, file + ".missing", done));
  EXPECT_TRUE(t.messages.empty());
  // A file that is there but cannot be opened is reported.
  FakeTables none;
  // Empty again, as the earlier success recorded for this path could otherwise hide the failing
  // open. The file is still on disk, but the FakeTables has no table for it.
  ConvertedFiles fresh;
  EXPECT_FALSE(upgradeFolderTable(none, file, fresh));
  EXPECT_EQ(none.messages, std::vector<std::string>{"Could not open Request Groups file - UP"});
  std::filesystem::remove(file);
}

TEST(QueueUpgrade, AnOlderQueueGainsTheBatchColumnAndKeepsItsRows) {
  const std::string file = (std::filesystem::temp_directory_path() / ("kv_queue_upgrade_" + std::to_string(getpid()) + ".DBF")).string();
  { std::ofstream(file) << ""; }
  const FieldList current = FieldList::of(queueTable());
  std::vector<FieldSpec> older;
  for (const FieldSpec& f : current.fields())
    if (f.name != "CGROUP") older.push_back(f);
  ASSERT_LT(older.size(), current.fields().size()) << "a new installation's queue has the batch column";
  FakeTables t;
  // The second row has no status, which shows that rows with differing values come through the
  // rebuild one by one.
  t.files[file] = {FieldList(older), {{{"REQID", "Q1"}, {"CSTATUS", "PENDING"}}, {{"REQID", "Q2"}}}};
  ConvertedFiles done;
  ASSERT_TRUE(upgradeQueueTable(t, file, done));
  EXPECT_EQ(t.files[file].fields.names(), current.names());
  ASSERT_EQ(t.files[file].rows.size(), 2u);
  EXPECT_EQ(t.files[file].rows[0]["CSTATUS"], "PENDING");
  EXPECT_EQ(t.files[file].rows[1]["REQID"], "Q2");
  EXPECT_EQ(t.files[file].rows[0]["CGROUP"], "");
  ConvertedFiles again;
  EXPECT_TRUE(upgradeQueueTable(t, file, again));
  EXPECT_EQ(t.rebuilds, 1) << "a current queue is left alone";
  // A queue file that does not exist yet counts as success, as with the folder table.
  EXPECT_TRUE(upgradeQueueTable(t, file + ".missing", done));
  std::filesystem::remove(file);
}

TEST(FieldListEdits, AddFieldFindsChangesOrInserts) {
  struct Case {
    std::string name;
    char type;
    int width;
    std::string after;
    bool changed;
    std::vector<std::string> names;
  } cases[] = {
      {"B", 'C', 5, "", false, {"A", "B", "C"}},                         // same definition: nothing changes
      {"b", 'C', 8, "", true, {"A", "B", "C"}},                          // another width: changed in place
      {"X", 'L', 1, "A", true, {"A", "X", "B", "C"}},                    // after an existing field
      {"X", 'L', 1, "NOSUCH", true, {"A", "B", "C", "X"}},               // after a missing field: at the end
      {"X", 'L', 1, "X", true, {"A", "B", "C", "X"}},                    // after itself: at the end
      {"pf_outstyle", 'C', 1, "", true, {"A", "B", "C", "PF_OUTSTYL"}},  // cut to 10 characters
  };
  for (const Case& c : cases) {
    // Built anew for each case, so no edit carries over. The result tells whether the list
    // changed: B with width 5 gives false, b with width 8 gives true and keeps the name B in its
    // place.
    FieldList l({{"A", 'C', 5, 0}, {"B", 'C', 5, 0}, {"C", 'N', 3, 0}});
    EXPECT_EQ(l.addField(c.name, c.type, c.width, 0, c.after), c.changed) << c.name;
    EXPECT_EQ(l.names(), c.names) << c.name;
  }
  FieldList l({{"A", 'C', 5, 0}});
  // modField() changes an existing field only; for an unknown name it returns false and adds
  // nothing.
  EXPECT_FALSE(l.modField("NOSUCH", 'C', 1));
  EXPECT_EQ(l.find("pf_outstyle"), -1);
}

}  // namespace
}  // namespace systables
