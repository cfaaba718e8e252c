// The table upgrade driver over a copy of the bundled installation, and its two windows.

#include "maintenance/vxupdate.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "../shell/shellfixture.h"
#include "../support/otherprocess.h"
#include "../ui/uitest.h"
#include "maintenance/reindex.h"
#include "maintenance/updateforms.h"
#include "maintenance/updatewindows.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "runtime/session/structure.h"
#include "shell/values.h"
#include "systables/fieldlist.h"
#include "systables/tabledef.h"
#include "ui/qthost.h"
#include "../support/programs.h"

namespace maintenance {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// A blank folder stays empty, so no stored path turns into a bare separator. Otherwise one
// separator is added unless the text already ends in one. Its kind follows the text: "C:\OUT" gets
// a backslash, "REPORTS" gets "/", and the mixed "a/b\c" gets "/" as well.
TEST(Folders, TheSeparatorOfThisPlatform) {
  struct Case {
    const char* folder;
    const char* stored;
  } cases[] = {{"", ""}, {"   ", ""}, {"REPORTS", "REPORTS/"}, {"REPORTS/", "REPORTS/"}, {"C:\\OUT", "C:\\OUT\\"},
               {"C:\\OUT\\", "C:\\OUT\\"}, {"a/b\\c", "a/b\\c/"}};
  for (const Case& c : cases) EXPECT_EQ(withSeparator(c.folder), c.stored) << c.folder;
}

// The new name is made of the first four characters of the given file's name and "grps.dbf", in
// the same folder. SALESREQ and SALESOLD both begin with SALE, so both lead to SALEgrps.dbf and
// the second call has to find another name. The test leaves that other name open and checks just
// that it differs and stays in the folder.
TEST(Folders, ANewFolderFileNeverReplacesAnother) {
  shell::testing::TempDir dir;
  const std::string first = newFolderFile(dir.file("SALESREQ.DBF"));
  EXPECT_EQ(first, dir.file("SALEgrps.dbf"));
  // The file has to exist on disk before the second call, because that is what makes the name
  // taken.
  std::ofstream(first) << "taken";
  const std::string second = newFolderFile(dir.file("SALESOLD.DBF"));
  EXPECT_NE(second, first);
  EXPECT_EQ(fs::path(second).parent_path(), fs::path(first).parent_path());
}

// Every test here gets its own installation in dir, with the settings that name its tables and a
// VX_Batch cursor holding one row whose action is UPDATE. The helpers below open a table under an
// alias of their own and close it again, so they can run before, between and after calls of
// vxupdate().
class Upgrade : public shell::testing::ShellFixture {
 protected:
  // home is built before this body runs, so the files are in place when the settings begin to name
  // them. The table names are relative to the installation, except the message table, which gets
  // its full path.
  Upgrade() : home(dir) {
    for (auto [name, value] : {std::pair{"pg_dbfdir", "DBFS/"}, {"pg_prntfl", "DBFS/VXPRINTF.DBF"},
                               {"pg_sysobj", "DBFS/VXSYSOBJ.DBF"}, {"pg_labelfl", "DBFS/VXLABELS.DBF"},
                               {"vx_prefdbf", "VXPREFER.DBF"}, {"pf_name", "Car Broker"}})
      set(name, Value::text(value));
    set("vx_msgfl", Value::text(dir.file("VXMSGSVC.DBF")));
    rt::WorkArea& batch = rt::session().createCursor("VX_Batch", {shell::testing::fieldDef("ACTION", 'C', 40)});
    batch.appendBlank();
    batch.replace("action", Value::text("UPDATE"));
  }
  // A value of the first report set.
  Value pref(const char* field) {
    // A successful run leaves VXPREFER open, so the table is opened a second time under another
    // alias. The value is taken before the close, while the record can still be read.
    rt::Session& s = rt::session();
    s.select(0);
    rt::WorkArea& a = s.use(dir.file("VXPREFER.DBF"), {.alias = "LOOKPREF", .again = true});
    a.goTop();
    Value v = a.get(field);
    s.close(a.number());
    return v;
  }
  // Writes to the first report set and leaves the table closed. The alias VXPREFER is closed first
  // because the exclusive open below cannot share the table with it. A table open under a
  // different alias is not looked for.
  void setPref(const char* field, Value v) {
    rt::Session& s = rt::session();
    if (rt::WorkArea* open = s.find("VXPREFER")) s.close(open->number());
    s.select(0);
    rt::WorkArea& a = s.use(dir.file("VXPREFER.DBF"), {.alias = "EDITPREF", .exclusive = true});
    a.goTop();
    a.replace(field, v);
    s.close(a.number());
  }
  // Rows marked as deleted are counted too, until the table is packed. The tests on packing depend
  // on this.
  uint32_t records(const std::string& file) {
    rt::Session& s = rt::session();
    s.select(0);
    rt::WorkArea& a = s.use(dir.file(file), {.alias = "COUNTED", .again = true});
    const uint32_t n = a.table().recordCount();
    s.close(a.number());
    return n;
  }
  shell::testing::InstallationHome home;
};

// The first run brings the tables up to date. The second starts from that state, so what it
// changes is the work done on each run, and what it leaves alone shows that an upgrade can be
// repeated.
TEST_F(Upgrade, TwoRunsOnTheBundledInstallation) {
  setPref("pf_frxdir", Value::memo(""));
  // Taken before the first run and compared after the second, so one comparison covers both runs.
  const std::string itemFilter = pref("pf_fltitm").asString();
  ASSERT_TRUE(vxupdate());
  EXPECT_NE(lastMessage().find("ready to go"), std::string::npos) << lastMessage();
  ASSERT_NE(rt::session().find("VXPREFER"), nullptr);
  // The report set table is left open and ordered by its name tag, not just closed after the
  // upgrade.
  EXPECT_EQ(rt::chars::upper(rt::session().find("VXPREFER")->order().name()), "PF_NAME");

  // The second run changes no structure, yet empties the cache, packs the printers and re-indexes.
  rt::Session& s = rt::session();
  // The first run leaves tables open, and the exclusive opens below need them closed. An alias
  // that is not open is passed over.
  for (const char* alias : {"VXPREFER", "Rpt_Ditem", "Rpt_Join", "Rpt_Rqst", "REQ_TREE", "Rpt_Style", "VX_LABELS"})
    if (rt::WorkArea* a = s.find(alias)) s.close(a->number());
  // Written after the first run, so finding it empty at the end can be put down to the second run.
  setPref("pf_cache", Value::memo("cached items"));
  {
    // Appending a row and marking it deleted raises the count by one until a pack. With 5 rows the
    // count below becomes 6, and the second run must bring it back to 5.
    s.select(0);
    rt::WorkArea& p = s.use(dir.file("DBFS/VXPRINTF.DBF"), {.alias = "PRN", .exclusive = true});
    p.appendBlank();
    p.deleteRecord();
    s.close(p.number());
  }
  const uint32_t printers = records("DBFS/VXPRINTF.DBF");
  // With the index file gone, its presence after the second run proves that the index was built
  // anew and not just left in place.
  fs::remove(dir.file("DBFS/VXRDITMF.cdx"));
  ASSERT_TRUE(vxupdate()) << ::testing::PrintToString(messages());
  EXPECT_EQ(pref("pf_frxdir").asString(), "");  // an empty folder stays empty
  EXPECT_EQ(pref("pf_cache").asString(), "");
  EXPECT_EQ(pref("pf_fltitm").asString(), itemFilter);  // not prefixed again
  EXPECT_EQ(records("DBFS/VXPRINTF.DBF"), printers - 1);
  EXPECT_TRUE(fs::exists(dir.file("DBFS/VXRDITMF.cdx")));
  EXPECT_NE(rt::session().find("Rpt_Rqst"), nullptr);  // the set's tables are open again

  // The stored request structure is the upgraded request table's.
  for (const char* alias : {"VXSYSOBJ", "LOOKSYS"})
    if (rt::WorkArea* a = s.find(alias)) s.close(a->number());
  s.select(0);
  rt::WorkArea& sys = s.use(dir.file("DBFS/VXSYSOBJ.DBF"), {.alias = "LOOKSYS", .again = true});
  // The loop does not stop at a match, so if several rows held this class the last one would be
  // used.
  std::string memo;
  for (sys.goTop(); !sys.eof(); sys.skip(1))
    if (rt::chars::trim(sys.get("obj_class").asString()) == "REQUEST STRUCTURE") memo = sys.get("obj_memo").asString();
  s.close(sys.number());
  ASSERT_FALSE(memo.empty());
  // The memo holds the bytes of a whole table file, so it is written in binary and opened as a
  // table. The unnamed stream closes at the end of its statement, which puts the bytes on disk
  // before the open.
  const std::string structure = dir.file("back.dbf");
  std::ofstream(structure, std::ios::binary) << memo;
  auto table = rt::Table::open(structure);
  std::vector<std::string> stored, upgraded;
  // Each row of the stored table describes one field of the request table. Names and their order
  // are compared, without regard to case; types and widths are not.
  for (const rt::FieldDef& f : rt::fieldsFromStructure(*table)) stored.push_back(rt::chars::upper(f.name));
  for (const rt::FieldDef& f : s.byAlias("Rpt_Rqst").table().fields()) upgraded.push_back(rt::chars::upper(f.name));
  EXPECT_EQ(stored, upgraded);
}

TEST_F(Upgrade, TheShippedTableNamesWithBackslashesAreFound) {
  // A fresh installation names its tables as the settings' defaults do, with "\\" separators.
  for (auto [name, value] : {std::pair{"pg_dbfdir", "DBFS\\"}, {"pg_prntfl", "DBFS\\VXPRINTF.DBF"},
                             {"pg_sysobj", "DBFS\\VXSYSOBJ.DBF"}, {"pg_labelfl", "DBFS\\VXLABELS.DBF"}})
    set(name, Value::text(value));
  ASSERT_TRUE(vxupdate()) << ::testing::PrintToString(messages());
  EXPECT_NE(lastMessage().find("ready to go"), std::string::npos) << lastMessage();
  // All messages are searched, since a table that was not found could be reported well before the
  // closing message.
  for (const std::string& m : messages()) EXPECT_EQ(m.find("not found"), std::string::npos) << m;
}

TEST_F(Upgrade, AHeldReportSetTableStopsIt) {
  // The bytes are read before the hold and again after it ends, so even a change that keeps the
  // record count would show.
  const std::string before = dir.read("VXPREFER.DBF");
  {
    // The inner block ends the hold before the file is read again. The check on held() keeps a
    // hold that failed from looking like a fault of the driver.
    kvtest::HeldByOtherProcess other(dir.file("VXPREFER.DBF"));
    ASSERT_TRUE(other.held());
    EXPECT_FALSE(vxupdate());
  }
  EXPECT_NE(lastMessage().find("could not be opened"), std::string::npos) << lastMessage();
  EXPECT_EQ(dir.read("VXPREFER.DBF"), before);
}

TEST_F(Upgrade, AHeldDataItemTableStopsItNamingTheSetAndTable) {
  const std::string items = dir.read("DBFS/VXRDITMF.DBF");
  // Declared outside the block so that the result can be checked after the other process has let
  // go of the table.
  bool result = true;
  {
    kvtest::HeldByOtherProcess other(dir.file("DBFS/VXRDITMF.DBF"));
    ASSERT_TRUE(other.held());
    result = vxupdate();
  }
  EXPECT_FALSE(result);
  EXPECT_NE(lastMessage().find("Data Item"), std::string::npos) << lastMessage();
  EXPECT_NE(lastMessage().find("Car Broker"), std::string::npos) << lastMessage();
  EXPECT_EQ(dir.read("DBFS/VXRDITMF.DBF"), items);
}

// The name follows from the request file: VXREQMAS.DBF gives VXRE and so VXREgrps.dbf. Both the
// stored name and the file itself are checked, because a set naming a file that is not there would
// be of no use.
TEST_F(Upgrade, ASetWithoutAFolderFileGetsOneBesideItsRequestFile) {
  setPref("pf_groupfl", Value::memo(""));
  ASSERT_TRUE(vxupdate());
  const std::string made = rt::chars::trim(pref("pf_groupfl").asString()).data();
  EXPECT_EQ(fs::path(made).filename(), "VXREgrps.dbf");
  EXPECT_TRUE(fs::exists(made));
}

TEST_F(Upgrade, AReadOnlySystemObjectTableCreatesNoFolderTable) {
  setPref("pf_groupfl", Value::memo(""));
  // Read-only even for the superuser the tests may run as.
  const std::string sysobj = dir.file("DBFS/VXSYSOBJ.DBF");
  // The immutable flag holds for the superuser too, which plain file permissions do not. Setting
  // it can fail for want of rights or of support in the file system, and the test is then skipped.
  const kvtest::ProgramRun locked = kvtest::runProgram("chattr", {"+i", sysobj});
  if (!locked.found) return;  // failed with the package to install
  if (locked.status != 0) GTEST_SKIP() << "this file system or user cannot make a file immutable: " << locked.output;
  const bool result = vxupdate();
  // The flag is taken off before any expectation is checked. Left on, it would keep the temporary
  // folder from being deleted.
  kvtest::runProgram("chattr", {"-i", sysobj});
  EXPECT_FALSE(result);
  bool said = false;
  for (const std::string& m : messages()) said = said || m.find("read-only") != std::string::npos;
  EXPECT_TRUE(said) << ::testing::PrintToString(messages());
  // The set still names no folder file, so the run stopped before it linked one.
  EXPECT_EQ(std::string(rt::chars::trim(pref("pf_groupfl").asString())), "");
}

TEST_F(Upgrade, EverySetIsVisitedAndEachRequestFileUpgradedOnce) {
  // A second set sharing the first one's files, and a third without a request file.
  {
    rt::Session& s = rt::session();
    s.select(0);
    rt::WorkArea& a = s.use(dir.file("VXPREFER.DBF"), {.alias = "EDITPREF", .exclusive = true});
    a.goTop();
    std::vector<std::pair<int, Value>> first;
    // The whole first row is read into memory by field position, because appending moves to the
    // new row and the first one's values would no longer be at hand.
    for (int i = 0; i < static_cast<int>(a.table().fields().size()); ++i) first.emplace_back(i, a.get(i));
    for (const char* name : {"Shared", "Empty"}) {
      a.appendBlank();
      a.replace(first);
      a.replace("pf_name", Value::text(name));
    }
    // The current row is still the last one appended, so these three changes reach "Empty" and
    // leave "Shared" with the first set's files.
    a.replace("pf_rqstfl", Value::memo(""));
    a.replace("pf_outdir", Value::memo("OUT"));
    a.replace("pf_cache", Value::memo("cached"));
    s.close(a.number());
  }
  // The configuration program counts its events.
  static int setups = 0;
  // A static outlives the test, so it is set back to zero in case the test is run again in the
  // same process. Being static also lets the function below use it without a capture.
  setups = 0;
  rt::functions().add({"UPGRADECOUNTS", 0, 1, [](std::vector<rt::CallArg>& args) {
                         if (!args.empty() && args[0].value.isText() && args[0].value.asString() == "GLOBAL SETUP") ++setups;
                         return Value::logical(true);
                       }});
  set("pg_config", Value::text("UPGRADECOUNTS"));
  ASSERT_TRUE(vxupdate()) << ::testing::PrintToString(messages());
  EXPECT_EQ(setups, 2);
  int converted = 0;
  // The search is tied to position 0, so it tests how the text begins. Each match adds one to the
  // count.
  for (const std::string& w : host->texts(rt::Shown::Kind::Wait)) converted += w.rfind("Updating Request", 0) == 0;
  rt::Session& s = rt::session();
  s.select(0);
  rt::WorkArea& requests = s.use(dir.file("DBFS/VXREQMAS.DBF"), {.alias = "COUNTREQ", .again = true});
  // Two sets share this request file. With 10 requests the count must be 10; working set by set
  // would give 20.
  EXPECT_EQ(converted, static_cast<int>(requests.table().recordCount()));  // once, not once per set
  s.close(requests.number());
  rt::WorkArea& a = s.use(dir.file("VXPREFER.DBF"), {.alias = "LOOKPREF", .again = true});
  // The bundled table has one set, so "Shared" is record 2 and "Empty" record 3. Its folder and
  // cache show that a set without a request file is still visited.
  a.goTo(3);
  EXPECT_EQ(rt::chars::trim(a.get("pf_outdir").asString()), "OUT/");
  EXPECT_EQ(a.get("pf_cache").asString(), "");
  s.close(a.number());
}

// The bundled installation has one set, so clearing its request file leaves no requests at all.
// The run then reports failure, with the reason and the word on its incomplete state in the same
// message.
TEST_F(Upgrade, WithoutARequestFileTheSystemObjectsAreNotUpdated) {
  setPref("pf_rqstfl", Value::memo(""));
  EXPECT_FALSE(vxupdate());
  EXPECT_NE(lastMessage().find("There are no Request files loaded. VXSYSOBJ not updated!"), std::string::npos)
      << lastMessage();
  EXPECT_NE(lastMessage().find("UPDATE INCOMPLETE"), std::string::npos) << lastMessage();
}

// The tag added here is not among those the program defines for the table. A rebuild from that
// definition alone would lose it, so its key, filter and direction are all checked after the pack.
TEST_F(Upgrade, ASiteTagOfTheBundledDataItemTableSurvivesAPackedReindex) {
  rt::Session& s = rt::session();
  const std::string items = dir.file("DBFS/VXRDITMF.DBF");
  uint32_t before = 0;
  {
    s.select(0);
    rt::WorkArea& a = s.use(items, {.alias = "SITE", .exclusive = true});
    rt::IndexOnOptions site;
    site.tag = "SITEGRP";
    site.forExpr = "!EMPTY(rdi_group)";
    site.descending = true;
    rt::indexOn(a, "UPPER(rdi_group)", site);
    a.goTop();
    a.deleteRecord();
    // Counted with the deleted row still in the table, so a re-index without a pack must give this
    // number and a packed one a single row less.
    before = a.table().recordCount();
    s.close(a.number());
  }
  s.select(0);
  s.use(dir.file("VXPREFER.DBF"), {.alias = "VXPREFER"});
  // Not packed unless asked: the deleted row stays.
  host->queue({rt::Answer::button(2), rt::Answer::button(2)});
  vxreindx("RPT_DITEM");
  EXPECT_EQ(records("DBFS/VXRDITMF.DBF"), before);
  // This call takes its choices as arguments, where the one above takes them from the queued
  // answers. An empty skipped list is needed as well, since a table passed over would keep its old
  // tags and seem to pass.
  ReindexOutcome out = vxindex("RPT_DITEM", true, true, true);
  EXPECT_EQ(records("DBFS/VXRDITMF.DBF"), before - 1);
  EXPECT_TRUE(out.skipped.empty()) << ::testing::PrintToString(out.skipped);
  s.select(0);
  rt::WorkArea& a = s.use(items, {.alias = "LOOKTAGS", .again = true});
  std::map<std::string, rt::CdxTagInfo> tags;
  for (const rt::CdxTagInfo& t : rt::tagInfos(a.table())) tags[rt::chars::upper(t.name)] = t;
  s.close(a.number());
  ASSERT_TRUE(tags.count("SITEGRP"));
  EXPECT_EQ(tags["SITEGRP"].keyExpr, "UPPER(rdi_group)");
  EXPECT_EQ(tags["SITEGRP"].forExpr, "!EMPTY(rdi_group)");
  EXPECT_TRUE(tags["SITEGRP"].descending);
  // Looking up a missing tag in the map adds an empty entry, so a lost tag shows up as a wrong key
  // expression under its own name.
  for (const systables::TagDef& t : systables::dataItemTable().tags)
    EXPECT_EQ(tags[rt::chars::upper(t.name)].keyExpr, t.key) << t.name;
}

// The windows offscreen.
TEST(UpdateWindows, TheQuestionAndTheProgress) {
  // Qt needs its application object before the first widget is made.
  QApplication& app = ui::testing::offscreenApp();
  (void)app;
  rt::TestRuntime t;
  t->setHost(std::make_shared<ui::QtHost>());
  shell::testing::TempDir dir;
  shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
  shell::setSetting("vx_msgfl", Value::text(dir.file("VXMSGSVC.DBF")));
  struct Case {
    const char* press;  // "cmdYes", "cmdNo" or nothing: closed
    bool answer;
  } cases[] = {{"cmdYes", true}, {"cmdNo", false}, {"", false}};
  for (const Case& c : cases) {
    auto logic = std::make_shared<UpdateMisc>("G1\r\nG2\r\n", "");
    EXPECT_EQ(logic->caption(), "Relocate Data Item Group IDs for Preference Set Report Set");
    std::unique_ptr<QWidget> w(makeMiscWindow(logic));
    w->show();
    auto* values = w->findChild<QPlainTextEdit*>("txtValues");
    ASSERT_NE(values, nullptr);
    EXPECT_TRUE(values->isReadOnly());
    // The text goes in with CR LF line ends, and Qt's plain text editor gives it back with LF
    // alone.
    EXPECT_EQ(values->toPlainText(), "G1\nG2\n");
    if (c.answer) ui::testing::shoot(*w, "relocate-group-ids");
    if (*c.press) {
      w->findChild<QPushButton*>(c.press)->click();
    } else {
      // Closing the window without a button must count as No, so that nothing is relocated without
      // consent.
      w->close();
    }
    EXPECT_EQ(logic->lretval, c.answer) << c.press;
  }
  auto progress = std::make_shared<UpdateProgress>("Car Broker");
  std::unique_ptr<QWidget> w(makeProgressWindow(progress));
  // The window is built hidden and appears with the first message. The messages go to the progress
  // object, which the window shares.
  EXPECT_FALSE(w->isVisible());
  progress->showmessage("Updating Request: Sales by Region");
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->findChild<QLabel*>("lblMsg")->text(), "Updating Request: Sales by Region");
  EXPECT_EQ(w->findChild<QLabel*>("lblPref")->text(), "Report set: Car Broker");
  EXPECT_EQ(w->windowTitle().trimmed(), "Kelvane! File Verification");
  ui::testing::shoot(*w, "file-verification");
}

}  // namespace
}  // namespace maintenance
