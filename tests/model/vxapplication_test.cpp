// The application object: its file settings, the system tables it opens under its own aliases, and the
// repair of a table whose index is missing or damaged.

#include "model/vxapplication.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fixtures.h"
#include "model/codes.h"
#include "model/opreference.h"
#include "model/vkelinfo.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/openfl.h"

namespace model {
namespace {

using namespace model::testing;
namespace fs = std::filesystem;

// A working folder and, inside it, a location folder holding the preference-set table with one set
// whose request and relationship files are named without extension and carry row filters.
class ApplicationTest : public ::testing::Test {
 protected:
  // The preference table is written before Init runs, so the object is given a location that
  // already holds its set. With noLoad the collection is left unloaded, and a test that needs its
  // items calls load() itself.
  void SetUp() override {
    fs::create_directories(location);
    // The file names carry no extension, so a test that opens REQS.DBF also shows that one is
    // supplied. NOITEMS names a file that no test creates, which gives the ITEMS kind its
    // missing-file code.
    makeSystemTable(location + "/VXPREFER.DBF", systables::preferenceTable(),
                    {{{"pf_name", text("Main")},
                      {"pf_rqstfl", text("reqs")},
                      {"pf_fltreq", text("rq_type = 'R'")},
                      {"pf_joinfl", text("joins")},
                      {"pf_fltjoi", text("alias1 = 'CARS'")},
                      {"pf_ditemfl", text("NOITEMS")},
                      {"pf_stylfl", text("styles")},
                      {"pf_groupfl", text("groups")},
                      {"pf_outdir", text("C:\\OUT\\")}}},
                    true);
    app = std::make_shared<vxapplication>();
    app->Init(location, /*noLoad=*/true);
  }

  // Request and relationship files with two rows each, one inside the set's filter.
  void placeSetTables(const std::string& folder, bool indexed = false) {
    fs::create_directories(folder);
    // The set's filter rq_type = 'R' keeps Inside and drops Outside. A count of 1 therefore shows
    // the filter in force, where 2 would mean the table was opened without it.
    makeSystemTable(folder + "/REQS.DBF", systables::requestTable(),
                    {{{"rq_name", text("Inside")}, {"rq_type", text("R")}},
                     {{"rq_name", text("Outside")}, {"rq_type", text("L")}}},
                    indexed);
    makeSystemTable(folder + "/JOINS.DBF", systables::relationshipTable(),
                    {{{"alias1", text("CARS")}}, {{"alias1", text("MAKES")}}}, indexed);
  }

  // Counts the rows that pass the filter of the open table. A closed alias gives -1, so it cannot
  // be mistaken for an open table with no visible rows, which gives 0. The selected work area is
  // put back afterwards, but the counted table is left at its end of file.
  static int visibleRows(const char* alias) {
    rt::WorkArea* a = rt::session().find(alias);
    if (!a) return -1;
    int former = rt::session().selected();
    rt::session().select(a->number());  // a filter reads the fields of its own work area
    int n = 0;
    for (a->goTop(); !a->eof(); a->skip(1)) ++n;
    rt::session().select(former);
    return n;
  }
  static bool isOpen(const char* alias) { return rt::session().find(alias) != nullptr; }

  // The order of these members matters. The folder must exist before cwd and location are built
  // from it, and as members are destroyed in reverse, app is let go while the folder and the
  // runtime are still there.
  rt::TestRuntime run;
  TempDir dir;
  WorkingFolder cwd{dir.path()};
  std::string location = dir.file("site");
  std::shared_ptr<vxapplication> app;
};

TEST_F(ApplicationTest, CreationSetsTheRunsTableRulesAndTheDefaults) {
  EXPECT_TRUE(rt::current().sets().deleted);
  EXPECT_FALSE(rt::current().sets().exclusive);
  // Init was given the location without a trailing separator, and the property reports it with a
  // backslash added.
  EXPECT_EQ(app->getvxlocation(), location + "\\");
  EXPECT_EQ(app->getvxpreference(), "VXPREFER.DBF");
  EXPECT_EQ(app->getvxconfig(), "VXCONFIG.PRG");
  EXPECT_EQ(app->getvxapp(), "KELVANE.APP");
  ASSERT_TRUE(app->Preferences());
  EXPECT_EQ(app->Preferences()->oKelvane(), app);
  // The object is published as a variable so that the expressions below, which are evaluated from
  // text, can reach its properties and methods by name.
  rt::current().names().declarePublic("loVX");
  rt::current().names().assign("loVX", rt::Value::object(app));
  EXPECT_EQ(rt::evaluate("loVX.cVXPref").asString(), "Default");
  EXPECT_EQ(rt::evaluate("loVX.nTimeout").asNumber(), 5);
  EXPECT_EQ(rt::evaluate("loVX.SecurityLevel").asString(), "*");
  EXPECT_TRUE(rt::evaluate("ISNULL(loVX.Requests)").asLogical());
  EXPECT_EQ(rt::evaluate("loVX.errorinfo(-4405)").asString(), "Updated but Name/Field not Changed");
}

// The cases share one object and run in order, so each starts from the settings the one before it
// left. The first leaves the location empty, the second sets it again, and the third is refused
// without disturbing it.
TEST_F(ApplicationTest, FileSettings) {
  std::string other = dir.file("other");
  fs::create_directories(other);
  std::ofstream(location + "/VXCONFIG.PRG") << "* site hooks\n";
  // SITE exists only in compiled form, so asking for SITE reports SITE.FXP, while VXCONFIG, which
  // has a source file, is reported just as it was given.
  std::ofstream(location + "/SITE.FXP") << "compiled";
  std::ofstream(other + "/MYAPP.APP") << "app";
  std::ofstream(location + "/KELVANE.APP") << "app";
  // ALT.DBF lies in the working folder and is reported as named. The table vxprefer.dbf is found
  // only in the location, so it comes back with that folder in front, keeping the letter case of
  // the request.
  std::ofstream(dir.file("ALT.DBF")) << "";

  // Both the call and the property are stored as functions. They run inside the loop, in case
  // order, instead of all at once while the array is being built.
  struct Case {
    const char* what;
    std::function<int()> call;
    int code;
    std::function<std::string()> property;
    std::string value;
  } cases[] = {
      {"location without a preference table", [&] { return app->setvxlocation(other); },
       code::LocationInvalid, [&] { return app->getvxlocation(); }, ""},
      {"location gets its backslash", [&] { return app->setvxlocation(location); }, code::Ok,
       [&] { return app->getvxlocation(); }, location + "\\"},
      {"empty location", [&] { return app->setlocation(""); }, code::LocationInvalid,
       [&] { return app->getvxlocation(); }, location + "\\"},
      {"preference table as named", [&] { return app->setvxpreference("ALT.DBF"); }, code::Ok,
       [&] { return app->getvxpreference(); }, "ALT.DBF"},
      {"preference table in the location", [&] { return app->setvxpreference("vxprefer.dbf"); }, code::Ok,
       [&] { return app->getvxpreference(); }, location + "\\vxprefer.dbf"},
      {"missing preference table", [&] { return app->setvxpreference("NONE.DBF"); },
       code::PreferenceFileInvalid, [&] { return app->getvxpreference(); }, "VXPREFER.DBF"},
      {"no configuration program", [&] { return app->setvxconfig(""); }, code::ConfigMissing,
       [&] { return app->getvxconfig(); }, "VXCONFIG.PRG"},
      {"configuration program in the location", [&] { return app->setvxconfig("VXCONFIG"); }, code::Ok,
       [&] { return app->getvxconfig(); }, "VXCONFIG"},
      {"compiled configuration program", [&] { return app->setvxconfig("SITE"); }, code::Ok,
       [&] { return app->getvxconfig(); }, "SITE.FXP"},
      {"missing configuration program", [&] { return app->setvxconfig("NOSUCH"); }, code::ConfigInvalid,
       [&] { return app->getvxconfig(); }, "VXCONFIG.PRG"},
      {"no application file", [&] { return app->setvxapp(""); }, code::AppNameInvalid,
       [&] { return app->getvxapp(); }, "KELVANE.APP"},
      {"application file in the location", [&] { return app->setvxapp("KELVANE.APP"); }, code::Ok,
       [&] { return app->getvxlocation(); }, location + "\\"},
      {"missing application file", [&] { return app->setvxapp("NONE.APP"); }, code::AppNameInvalid,
       [&] { return app->getvxapp(); }, "KELVANE.APP"},
      {"application file elsewhere moves the location", [&] { return app->setvxapp(other + "/MYAPP.APP"); },
       code::Ok, [&] { return app->getvxlocation(); }, other + "/"},
  };
  // The setter has to run before the property is read, because the second check looks at what the
  // first one left behind. After a refused call the property holds either a default or the former
  // value, depending on the setting.
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.code) << c.what;
    EXPECT_EQ(c.property(), c.value) << c.what;
  }
  // The last case gave a full path. The application file keeps that path, and the location has
  // followed it to a folder without a preference table, which setvxlocation refused in the first
  // case.
  EXPECT_EQ(app->getvxapp(), other + "/MYAPP.APP");
}

TEST_F(ApplicationTest, SetTablesAreFoundAsNamedUnderDbfsOrInTheLocationWithTheSetsFilters) {
  const std::pair<const char*, std::string> places[] = {
      {"as named", dir.path()}, {"under DBFS", dir.file("DBFS")}, {"in the location", location}};
  // Each round puts the two files in one folder only, so the open can succeed only through the
  // place being tested. The kind is given once in lower case and once in upper case to show that
  // case does not matter.
  for (const auto& [what, folder] : places) {
    placeSetTables(folder);
    EXPECT_EQ(app->openvxfile("requests"), code::Ok) << what;
    EXPECT_EQ(app->openvxfile("JOINS"), code::Ok) << what;
    EXPECT_EQ(visibleRows("_VXREQS"), 1) << what;
    EXPECT_EQ(visibleRows("_VXJOINS"), 1) << what;
    // The path is compared as well as the row count, since all three places hold files with the
    // same names and the same rows.
    EXPECT_EQ(rt::session().find("_VXREQS")->table().path(), fs::path(folder + "/REQS.DBF").string()) << what;
    EXPECT_EQ(app->closevxfile("REQUESTS"), code::Ok);
    EXPECT_EQ(app->closevxfile("JOINS"), code::Ok);
    // The files are removed once their tables are closed. Left behind, they could satisfy the
    // lookup of the next round and hide a place that is not searched.
    for (const char* f : {"/REQS.DBF", "/JOINS.DBF"}) fs::remove(folder + f);
  }
  // From here no request or relationship file exists anywhere, so the calls show the code each
  // kind reports. An unknown kind and an empty kind have codes of their own.
  EXPECT_EQ(app->openvxfile("REQUESTS"), code::RequestFileMissing);
  EXPECT_EQ(app->openvxfile("GROUPS"), code::RequestFileMissing);  // the folder file has no code of its own
  EXPECT_EQ(app->openvxfile("ITEMS"), code::DataItemFileMissing);
  EXPECT_EQ(app->openvxfile("STYLES"), code::StyleFileMissing);
  EXPECT_EQ(app->openvxfile("NONSENSE"), code::FileNotOpened);
  EXPECT_EQ(app->openvxfile(""), code::NoFileKind);
  EXPECT_EQ(app->closevxfile(""), -1);

  // The set's tables need the set table: without it they report their own code.
  app->closevxfile("PREFERENCE");
  // The preference table was closed just before, so the next open cannot read the set from a work
  // area that is still open and has to look for the file, which is gone.
  fs::rename(location + "/VXPREFER.DBF", location + "/GONE.DBF");
  EXPECT_EQ(app->openvxfile("REQUESTS"), code::SetTableWithoutPreferences);
  EXPECT_EQ(vxapplication::errorinfo(code::SetTableWithoutPreferences), "Unspecified Error");
}

// JOINS.DBF is present in the location throughout this test. The missing-file code below therefore
// comes from the refused filter and not from an absent table.
TEST_F(ApplicationTest, ASetFilterThatWouldChangeSomethingIsRefused) {
  placeSetTables(location);
  ASSERT_EQ(app->openvxfile("PREFERENCES"), code::Ok);
  // The filter is changed in the row of the open preference table, which is where openvxfile takes
  // it from. Evaluating this one would show a message box, so it must be turned down before any
  // row is tested.
  rt::session().find("_VXPREFS")->replace("pf_fltjoi", text("MESSAGEBOX('shown') > 0"));
  EXPECT_EQ(app->openvxfile("JOINS"), code::JoinFileMissing);
  EXPECT_FALSE(isOpen("_VXJOINS"));
  std::ifstream log(dir.file("VXERROR.LOG"));
  std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("JOINS.DBF"), std::string::npos);

  // A list query under such a filter of the table's own lists nothing.
  ASSERT_EQ(app->openvxfile("REQUESTS"), code::Ok);
  // The filter is set directly on the work area, past the check made by openvxfile. GetList has to
  // refuse it on its own, and gives 0 although the table holds rows.
  rt::session().find("_VXREQS")->setFilter(rt::Condition::fromText("MESSAGEBOX('shown') > 0"));
  vkelinfo requests;
  requests.Init("_VXREQS", app);
  EXPECT_EQ(requests.GetList("rq_name"), 0);
}

// Both spellings must lead to the same work area. The second open keeps the area number of the
// first, one close under either name ends it, and a further close finds nothing open and returns
// -1.
TEST_F(ApplicationTest, PreferenceAndPreferencesNameOneTable) {
  EXPECT_EQ(app->openvxfile("PREFERENCE"), code::Ok);
  int area = rt::session().find("_VXPREFS")->number();
  EXPECT_EQ(app->openvxfile("PREFERENCES"), code::Ok);
  EXPECT_EQ(rt::session().find("_VXPREFS")->number(), area);
  EXPECT_EQ(app->closevxfile("PREFERENCES"), code::Ok);
  EXPECT_FALSE(isOpen("_VXPREFS"));
  EXPECT_EQ(app->closevxfile("PREFERENCE"), -1);

  // getprefsetting opens it again; the caller's work area stays selected.
  rt::session().select(0);
  // The caller's area is noted because getprefsetting has to open the preference table in another
  // area, and must come back to this one afterwards.
  int caller = rt::session().selected();
  // The setting can be asked for by kind, as here, or by the field's own name, as in the next
  // line, where trailing blanks are cut before comparing.
  EXPECT_EQ(app->getprefsetting("requests").asString(), "reqs");
  EXPECT_EQ(rt::chars::trimRight(app->getprefsetting("pf_outdir").asString()), "C:\\OUT\\");
  EXPECT_TRUE(isOpen("_VXPREFS"));
  EXPECT_EQ(rt::session().selected(), caller);

  // Nothing is evaluated: an unknown name or an expression is empty text; a named value is read by name.
  rt::current().names().declarePublic("lcSetting");
  rt::current().names().assign("lcSetting", text("named"));
  rt::current().names().declarePublic("lnCalls");
  // lnCalls shows whether any text was executed. If the STORE command in the list below ran, the
  // variable would be 1 instead of 0 at the final check.
  rt::current().names().assign("lnCalls", num(0));
  for (const char* name : {"nosuch", "1+1", "lnCalls+1", "STORE 1 TO lnCalls"})
    EXPECT_EQ(app->getprefsetting(name).asString(), "") << name;
  EXPECT_EQ(app->getprefsetting("lcSetting").asString(), "named");
  EXPECT_EQ(rt::current().names().value("lnCalls").asNumber(), 0);
}

TEST_F(ApplicationTest, HideAndShowFilesCloseAndReopenTheTablesButKeepTheCollections) {
  placeSetTables(location);
  for (const char* t : {"STYLES.DBF", "GROUPS.DBF"}) {
    // STYLES and GROUPS get a single plain column, because only their being open matters here. The
    // table is closed again after it is made, which frees the alias _T for the next round.
    makeTable(location + "/" + t, "_T", {field("x", 'C', 1)});
    rt::session().close(rt::session().selected());
  }
  // Labels and system objects go into the DBFS folder under the location and the other tables into
  // the location itself, so opening them relies on both places being searched.
  fs::create_directories(location + "/DBFS");
  makeSystemTable(location + "/DBFS/VXLABELS.DBF", systables::labelTable(), {});
  makeSystemTable(location + "/DBFS/VXSYSOBJ.DBF", systables::systemObjectTable(), {});
  makeSystemTable(location + "/VXQLOG.DBF", systables::labelTable(), {});
  makeSystemTable(location + "/VXQUEUE.DBF", systables::queueTable(), {});
  makeSystemTable(location + "/VXUSERTB.DBF", systables::userTable(), {});
  for (const char* k : {"REQUESTS", "JOINS", "STYLES", "GROUPS", "LABELS", "SYSOBJ", "QUERYLOG", "VXQUEUE"})
    app->openvxfile(k);
  // The user table is opened through the session and not through the application. The checks below
  // show that hidefiles closes it all the same, while showfiles does not bring it back.
  rt::UseOptions user;
  user.alias = "VXUSERTB";
  user.area = 0;
  rt::session().use(location + "/VXUSERTB.DBF", user);
  // The collection is loaded before the files are hidden, and the one row of the preference table
  // makes one item. This is the item that must still be selectable after showfiles, without a
  // second load.
  ASSERT_EQ(app->Preferences()->load(), 1);

  app->hidefiles();
  for (const char* a : {"_VXREQS", "_VXJOINS", "_VXSTYLES", "_VXGRPS", "_VXPREFS", "QUERYLOG", "LABELS",
                        "VXSYSOBJ", "VXUSERTB"})
    EXPECT_FALSE(isOpen(a)) << a;
  // The queue table is the exception: it stays open while the other tables are hidden.
  EXPECT_TRUE(isOpen("VXQUEUE"));
  EXPECT_EQ(app->Preferences()->SetIndex(1), code::NoIndexKey);  // the collection is there; its table is not

  app->showfiles();
  for (const char* a :
       {"_VXREQS", "_VXJOINS", "_VXSTYLES", "_VXGRPS", "_VXPREFS", "QUERYLOG", "LABELS", "VXSYSOBJ"})
    EXPECT_TRUE(isOpen(a)) << a;
  EXPECT_FALSE(isOpen("VXUSERTB"));
  // The marker that guards against opening errors within opening errors must be off again once
  // showfiles has ended.
  EXPECT_FALSE(app->recursiveErrOpen());
  ASSERT_EQ(app->Preferences()->SetIndex(1), code::Ok);
  rt::Value name;
  app->Preferences()->SelectedItem()->getProperty("PreferenceName", name);
  EXPECT_EQ(rt::chars::trimRight(name.asString()), "Main");

  // Releasing the object closes the tables under its own aliases and the query log, and drops the
  // collection. The label table stays open.
  app->release();
  for (const char* a : {"_VXREQS", "_VXJOINS", "_VXPREFS", "QUERYLOG"}) EXPECT_FALSE(isOpen(a)) << a;
  EXPECT_TRUE(isOpen("LABELS"));
  EXPECT_FALSE(app->Preferences());
}

TEST_F(ApplicationTest, AMissingQueueIsMadeFromTheTemplate) {
  EXPECT_EQ(app->openvxfile("VXQUEUE"), code::Ok);  // no template: nothing opened, nothing reported
  EXPECT_FALSE(isOpen("VXQUEUE"));
  EXPECT_FALSE(fs::exists(location + "/VXQUEUE.DBF"));

  // The template has one row, while the queue made from it must have none. Only the column layout
  // is taken over.
  makeSystemTable(location + "/VXBATCH.DBF", systables::batchTable(), {{{"request", text("row")}}});
  EXPECT_EQ(app->openvxfile("VXQUEUE"), code::Ok);
  ASSERT_TRUE(isOpen("VXQUEUE"));
  const rt::Table& queue = rt::session().find("VXQUEUE")->table();
  std::vector<std::string> names;
  for (const rt::FieldDef& f : queue.fields()) names.push_back(rt::chars::lower(f.name));
  // The expected layout is built from the template's definition: five queue columns in front, the
  // template's columns in their own order, then two mail columns. A column added to the template
  // is thus expected in the queue too.
  std::vector<std::string> expected = {"reqid", "cstatus", "tposted", "tupdated", "share_with"};
  for (const systables::FieldDef& f : systables::batchTable().fields) expected.emplace_back(f.name);
  expected.insert(expected.end(), {"not_email", "rq_email"});
  EXPECT_EQ(names, expected);
  EXPECT_EQ(visibleRows("VXQUEUE"), 0);
  // Counted from 0, column 2 is tposted, a date and time. The last column is rq_email.
  EXPECT_EQ(queue.fields()[2].type, 'T');
  EXPECT_EQ(queue.fields().back().width, 254);
  EXPECT_FALSE(isOpen("_VXBATCHTPL"));
}

// Adds indexed set tables and a repair hook that records what it is asked to do before it passes
// the work on to rebuildIndexes. Tests can then check how often a repair ran and on which tables,
// while the indexes are really rebuilt.
class RepairTest : public ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    placeSetTables(location, /*indexed=*/true);
    // The hook is shared beyond this object, and the replacement captures this. The former hook
    // must be put back in TearDown, or a later repair would call into a destroyed fixture.
    former = reindexHook();
    reindexHook() = [this](vxapplication& a, const std::vector<IndexRepair>& tables) {
      // This counts repairs, not tables: one repair that covers two tables adds 1 here and two
      // names to the list.
      ++repairs;
      for (const IndexRepair& t : tables) repaired.push_back(fs::path(t.file).filename().string());
      rebuildIndexes(a, tables);
    };
  }
  void TearDown() override { reindexHook() = former; }

  std::string cdx(const char* table) { return location + "/" + table + ".cdx"; }

  ReindexHook former;
  int repairs = 0;
  std::vector<std::string> repaired;
};

TEST_F(RepairTest, AMissingIndexIsRebuiltByOneRepairAfterEveryTableOpened) {
  ASSERT_TRUE(fs::exists(cdx("REQS")));
  fs::remove(cdx("REQS"));
  fs::remove(cdx("JOINS"));  // met again while the repair's showfiles opens every table

  // The missing REQS index starts the repair, and the missing JOINS index is met while that repair
  // is under way. Both end up in one list, in the order they were met, so the count is 1 and not
  // 2.
  EXPECT_EQ(app->openvxfile("REQUESTS"), code::Ok);
  EXPECT_EQ(repairs, 1);
  EXPECT_EQ(repaired, (std::vector<std::string>{"REQS.DBF", "JOINS.DBF"}));
  EXPECT_TRUE(fs::exists(cdx("REQS")));
  EXPECT_TRUE(fs::exists(cdx("JOINS")));
  EXPECT_TRUE(isOpen("_VXREQS"));
  EXPECT_TRUE(isOpen("_VXJOINS"));
  EXPECT_EQ(visibleRows("_VXREQS"), 1);  // the filter is back in force
  EXPECT_FALSE(app->recursiveErrReIndx());
  EXPECT_FALSE(app->recursiveErrOpen());

  // An index error met first by showfiles is repaired once too.
  app->hidefiles();
  // The tables are closed before the index is removed, so the loss is noticed by showfiles when it
  // reopens them. The count then goes from 1 to 2.
  fs::remove(cdx("JOINS"));
  app->showfiles();
  EXPECT_EQ(repairs, 2);
  EXPECT_TRUE(isOpen("_VXJOINS"));
}

// A damaged index file is not deleted behind the user's back, whether or not another process holds the
// table: the table stays closed and the log names the damaged file.
TEST_F(RepairTest, ADamagedIndexStaysInPlaceAndTheTableClosed) {
  // Both pipes are made before the fork so that parent and child share them. The child uses one to
  // say that it holds the table, and the parent uses the other to tell it to let go.
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t pid = fork();
  if (pid == 0) {
    char c = 'x';
    {
      // The table lives in its own block, so it is closed at the end of that block. That has to
      // happen there, since _exit below runs no destructors.
      auto t = rt::Table::open(location + "/REQS.DBF");
      c = 'r';
      (void)!write(toParent[1], &c, 1);
      (void)!read(toChild[0], &c, 1);
    }
    // _exit leaves without exit handlers or destructors, so the child neither reports test results
    // nor tears down the fixture it inherited from the parent.
    _exit(0);
  }
  char c = 0;
  // Waits until the child has opened the table. The index is damaged only after that, because the
  // child needs it intact to open the table.
  ASSERT_EQ(read(toParent[0], &c, 1), 1);
  ASSERT_EQ(c, 'r');
  // Overwrite the index file's header: the table no longer opens.
  {
    std::fstream f(cdx("REQS"), std::ios::in | std::ios::out | std::ios::binary);
    // Opening the stream for both reading and writing does not truncate the file, so these 64
    // bytes replace the start in place and the length is unchanged.
    std::string junk(64, '\xff');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  uintmax_t size = fs::file_size(cdx("REQS"));

  // The table file itself exists, yet the caller gets the same code as for a missing one. Only the
  // log tells the two apart, by naming the index.
  EXPECT_EQ(app->openvxfile("REQUESTS"), code::RequestFileMissing);
  EXPECT_FALSE(isOpen("_VXREQS"));
  EXPECT_TRUE(fs::exists(cdx("REQS")));
  EXPECT_EQ(fs::file_size(cdx("REQS")), size);
  EXPECT_EQ(repairs, 0);
  std::ifstream log(dir.file("VXERROR.LOG"));
  std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("REQS.cdx"), std::string::npos) << logged;

  (void)!write(toChild[1], &c, 1);
  int status = 0;
  // Waiting for the child to end makes sure that its hold on the table is gone before the second
  // attempt.
  waitpid(pid, &status, 0);

  // Nobody else holds it now: still nothing is written to it.
  EXPECT_EQ(app->openvxfile("REQUESTS"), code::RequestFileMissing);
  EXPECT_EQ(fs::file_size(cdx("REQS")), size);
  EXPECT_EQ(repairs, 0);
  EXPECT_FALSE(app->recursiveErrReIndx());
}

TEST_F(RepairTest, ErrorTextsAndOtherErrorsLeftAlone) {
  EXPECT_EQ(vxapplication::errorinfo(-4406), "Unspecified Error");
  EXPECT_EQ(vxapplication::errorinfo(-4405), "Updated but Name/Field not Changed");
  EXPECT_EQ(vxapplication::errorinfo(-3001), "Request File Not Found");
  EXPECT_EQ(vxapplication::errorinfo(0), "No Error Reported");
  // The error handler is called directly with an error that is not about an index. No repair may
  // start, even though the file named is a table the repair can handle.
  app->erropenvxfiles(1705, location + "/REQS.DBF");
  EXPECT_EQ(repairs, 0);
  EXPECT_FALSE(app->recursiveErrReIndx());
}

TEST_F(ApplicationTest, TheSystemTableOpenerClosesTheObjectsTablesWhileItAddsTheMailColumns) {
  // A request table of the older layout, without the mail columns, open in the object as well.
  std::vector<rt::FieldDef> older;
  // The older layout is derived from the present definition by leaving out the three mail columns,
  // so the two differ in nothing else.
  for (const rt::FieldDef& f : fieldsOf(systables::requestTable()))
    if (f.name != "rq_email" && f.name != "rq_msgsubj" && f.name != "rq_msgnote") older.push_back(f);
  makeTable(location + "/REQS.DBF", "_T", older, {{{"rq_name", text("Old")}, {"rq_type", text("R")}}});
  rt::session().close(rt::session().selected());
  rt::current().names().declarePublic("loVX");
  rt::current().names().assign("loVX", rt::Value::object(app));
  ASSERT_EQ(app->openvxfile("REQUESTS"), code::Ok);

  // The same file is open twice here, in the object and in the opener. Afterwards both work areas
  // must be open and both must see the added columns, so the object's table has to be reopened
  // after the change.
  ASSERT_TRUE(shell::vxopenfl("Request", "Rpt_Rqst", location + "/REQS.DBF"));
  EXPECT_GE(rt::session().find("Rpt_Rqst")->table().fieldIndex("rq_email"), 0);
  ASSERT_TRUE(isOpen("_VXREQS"));
  EXPECT_GE(rt::session().find("_VXREQS")->table().fieldIndex("rq_msgnote"), 0);
  // Reopening the object's tables must not move the selection away from the alias the caller asked
  // for.
  EXPECT_EQ(rt::session().selected(), rt::session().find("Rpt_Rqst")->number());
}

}  // namespace
}  // namespace model
