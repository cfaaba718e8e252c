// Opening, choosing and loading the preference set, the folder check, the preference writer and the
// printer list, on tables of the system's own structures in a folder of the test's own.

#include "model/preferences.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "../shell/otheruser.h"
#include "../shell/systemtables.h"
#include "../support/odbcfiles.h"
#include "fixtures.h"
#include "model/prefprocs.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/forms.h"
#include "shell/newobj.h"
#include "shell/rights.h"
#include "shell/sqlconmgr.h"
#include "shell/vxbatch.h"
#include "systables/tabledef.h"

namespace model {
namespace {

namespace fs = std::filesystem;
using namespace model::testing;
using rt::Answer;
using rt::Value;

// The driver manager reads its files once per process, so they are set up before the first test.
class OdbcFiles : public ::testing::Environment {
 public:
  // The folder holds the SQLite database behind the source kvprefs, so it is kept as a member for
  // the whole run. The test of a set with remote data connects to that source.
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    kvtest::odbc::useSqliteSources(dir_->path(), {{"kvprefs", dir_->file("prefs.db")}});
  }
  // Letting go of the folder here, after the last test, and not in SetUp, keeps the database
  // within reach of every test.
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<TempDir> dir_;
};
// Set while the program's static objects are built, so the environment is registered before any
// test starts. The framework takes ownership of the object, which is why nothing here deletes it.
const auto* const odbcFiles = ::testing::AddGlobalTestEnvironment(new OdbcFiles);

// A value that is not text reads as an empty string, so a null or an absent field compares equal
// to a blank one.
std::string trimmedText(const Value& v) { return std::string(rt::chars::trimRight(v.isText() ? v.asString() : "")); }

// Each test gets a folder of its own as the current one, a fresh runtime and a host that answers
// dialogs from a queue. A test writes the preference table with makePrefs, sets the variables that
// steer the loading, calls the code and then looks at three things: the variables, the row as
// stored, and the messages the host was shown.
class PrefsTest : public ::testing::Test {
 protected:
  PrefsTest() : cwd(dir.path()) {
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    // Deleted rows are hidden from table reads, as with SET DELETED ON.
    t->sets().deleted = true;
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    setValue("vx_msgfl", text(dir.file("VXMSGSVC.DBF").c_str()));
    // Names the function registered below as the configuration program, so the loading code calls
    // it at each of its stages.
    setValue("pg_config", text("kvtest_prefhooks"));
    setValue("pg_uselogin", flag(false));
    setValue("vx_tempdir", text((dir.file("tmp") + "/").c_str()));
    setValue("vx_wait", num(2));
    // The list is a static shared by all tests of the process, so events of the test before must
    // be cleared.
    events().clear();
    // Records the name of each stage it is called with. For a name containing CONNECT, which
    // includes DISCONNECT, it adds whether a connection is open at that moment; this lets a test
    // check the order of events and not just their presence. Without a connection manager nothing
    // is added.
    rt::functions().add({"kvtest_prefhooks", 1, 1, [](std::vector<rt::CallArg>& args) {
                           std::string e = args[0].value.asString();
                           shell::vxsqlconmgr* mgr = shell::sqlManager();
                           if (mgr && e.find("CONNECT") != std::string::npos)
                             e += mgr->nConnection() > 0 ? "(open)" : "(closed)";
                           events().push_back(e);
                           return Value::logical(true);
                         }});
    // The first two are the folders that setRow names, and tmp is the one vx_tempdir points to. A
    // set whose folders do not exist would start the replacement dialogs.
    for (const char* f : {"REPORTS", "OUTPUT", "tmp"}) fs::create_directory(dir.file(f));
  }
  static std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
  }
  // A name is declared public before its first assignment, so it outlives the call that set it and
  // the code under test can see it.
  void setValue(const std::string& name, Value v) {
    if (!t->names().exists(name)) t->names().declarePublic(name);
    t->names().assign(name, std::move(v));
  }
  std::string value(const std::string& name) { return trimmedText(t->names().value(name)); }
  bool flagValue(const std::string& name) { return t->names().value(name).asLogical(); }

  // A complete set: its three files and existing folders.
  static Row setRow(const char* name, Row extra = {}) {
    // The caller's fields are appended after the standard ones, so a field given twice takes the
    // later value. Tests use this to break one part of a complete set, for example pf_frxdir with
    // a folder that does not exist.
    Row r{{"pf_name", text(name)},        {"pf_rqstfl", text("REQ.DBF")},   {"pf_joinfl", text("JOIN.DBF")},
          {"pf_ditemfl", text("ITEM.DBF")}, {"pf_frxdir", text("REPORTS\\")}, {"pf_outdir", text("OUTPUT\\")}};
    r.insert(r.end(), extra.begin(), extra.end());
    return r;
  }
  // A new preference table, not open and not known yet.
  void makePrefs(const std::vector<Row>& rows) {
    // The table has to be closed before its file is written anew, and a test that loops over cases
    // does this several times.
    reset();
    makeSystemTable(dir.file("VXPREFER.DBF"), systables::preferenceTable(), rows, /*indexed=*/true);
  }
  // VXPREFER open as the start-up's version check leaves it.
  void openPrefs() {
    rt::UseOptions o;
    o.alias = "VXPREFER";
    o.area = 0;
    rt::session().use(dir.file("VXPREFER.DBF"), o);
  }
  void reset() {
    if (rt::WorkArea* p = rt::session().find("VXPREFER")) rt::session().close(p->number());
    // With the path and the set's name emptied, the next load has to find the table and choose a
    // set as if for the first time.
    setValue("vx_prefdbf", text(""));
    setValue("pf_name", text(""));
  }
  // The command table with one row naming a set.
  void commandRow(const char* prefset, const char* action = "REQUEST") {
    // The batch table is created first; the row appended to it names the set that the next load
    // should take.
    shell::CreateBatch();
    rt::WorkArea& b = rt::session().byAlias("VX_Batch");
    b.appendBlank();
    b.replace("prefset", text(prefset));
    b.replace("action", text(action));
  }
  // A field of a set as the table holds it.
  Value stored(const char* set, const char* field) {
    rt::UseOptions o;
    // The table is opened a second time under another alias, so reading a field does not move the
    // record of VXPREFER, which several tests check. The former selection is put back at the end.
    o.area = 0;
    o.alias = "CHECK";
    o.again = true;
    rt::Session& s = rt::session();
    int former = s.selected();
    rt::WorkArea& a = s.use(dir.file("VXPREFER.DBF"), o);
    Value v;
    // Runs through the whole table without stopping at a match. A set that is not there gives an
    // empty value.
    for (a.goTop(); !a.eof(); a.skip())
      if (trimmedText(a.get("pf_name")) == set) v = a.get(field);
    s.close(a.number());
    s.select(former);
    return v;
  }
  std::vector<std::string> messages() const { return host->texts(rt::Shown::Kind::Message); }
  // Every message ends with a line break, so comparing with one text and one break also proves
  // that no other message was shown.
  std::string allMessages() const {
    std::string all;
    for (const auto& m : messages()) all += m + "\n";
    return all;
  }

  // The order of these members matters: the working folder is built from dir, and since members
  // are destroyed in reverse order, the runtime and the working folder are gone before the folder
  // itself.
  TempDir dir;
  WorkingFolder cwd;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
};

TEST_F(PrefsTest, OpeningTheTableTakesOneSetOrRefusesToGuess) {
  struct Case {
    const char* name;
    int sets;
    const char* function;
    const char* config;
    bool result;
    const char* message;  // a piece of the one message shown; empty: none
  } cases[] = {
      {"two sets and no configuration program", 2, "REQUEST", "NoConfig", false, "(VXCONFIG)"},
      {"two sets, a configuration program that chooses none", 2, "REQUEST", "kvtest_prefhooks", false,
       "(kvtest_prefhooks)"},
      {"one set", 1, "REQUEST", "NoConfig", true, ""},
      {"two sets for the table upgrade", 2, "UPDATE", "NoConfig", true, ""},
  };
  for (const auto& c : cases) {
    // Beta is written first though Alpha comes first by name, so finding Beta below shows that the
    // choice follows the row order and not the alphabet.
    std::vector<Row> rows{setRow("Beta")};
    if (c.sets == 2) rows.push_back(setRow("Alpha"));
    makePrefs(rows);
    // The function decides what happens with two sets and no choice: REQUEST refuses, while UPDATE
    // takes the first row, since it needs the table and not a particular set.
    setValue("vx_func", text(c.function));
    setValue("pg_config", text(c.config));
    host->clearShown();
    EXPECT_EQ(open_pref(), c.result) << c.name;
    std::string shown = allMessages();
    if (*c.message) {
      EXPECT_NE(shown.find("cannot determine which"), std::string::npos) << c.name << ": " << shown;
      EXPECT_NE(shown.find(c.message), std::string::npos) << c.name << ": " << shown;
      // A refusal must not leave the table open, or the next attempt would take it as already
      // opened by the host and use its current row.
      EXPECT_EQ(rt::session().find("VXPREFER"), nullptr) << c.name << ": the table is closed again";
    } else {
      EXPECT_EQ(shown, "") << c.name;
      rt::WorkArea& prefs = rt::session().byAlias("VXPREFER");
      EXPECT_EQ(trimmedText(prefs.get("pf_name")), "Beta") << c.name << ": the first row";
      EXPECT_EQ(fs::path(value("vx_prefdbf")), fs::path(dir.file("VXPREFER.DBF"))) << c.name;
      EXPECT_EQ(value("vx_homedir"), dir.path() + "/") << c.name;
      // Closed so that the next case opens the table by itself again.
      rt::session().close(prefs.number());
    }
  }
}

TEST_F(PrefsTest, ATableAlreadyOpenIsTakenAsItStands) {
  makePrefs({setRow("Alpha"), setRow("Beta")});
  rt::UseOptions o;
  o.alias = "VXPREFER";
  o.area = 0;
  rt::WorkArea& prefs = rt::session().use(dir.file("VXPREFER.DBF"), o);
  // With no set named anywhere, the position of the record is what picks the set, so the table is
  // moved off its first row.
  prefs.goTo(2);
  setValue("pf_name", text(""));
  ASSERT_TRUE(load_prefs());
  EXPECT_EQ(value("pf_name"), "Beta") << "the row the host left it on";
  EXPECT_TRUE(flagValue("vx_restview"));
  EXPECT_EQ(events().front(), "PREFERENCE FILE SETUP");
  // A later pass finds the table past its end.
  prefs.goBottom();
  // Skipping from the last row puts the table at its end, where there is no row to read. Opening
  // then fails with a message.
  prefs.skip();
  EXPECT_FALSE(open_pref());
  EXPECT_NE(allMessages().find("past its last row"), std::string::npos);
}

TEST_F(PrefsTest, LoadingNormalisesTheSet) {
  const std::string env = dir.file("envtemp");
  fs::create_directories(env + "/REPORTS");
  // The folder is really called %KVB%. Just the first variable in a path is replaced, so the
  // second name stays as typed and a folder of that name has to exist for the load to accept it.
  fs::create_directories(env + "/%KVB%");
  setenv("KVPREFTEMP", env.c_str(), 1);
  // KVB has a value on purpose: if a second replacement took place, the word never would appear in
  // the path.
  setenv("KVB", "never", 1);
  makePrefs({setRow("Alpha", {{"pf_frxdir", text("%KVPREFTEMP%\\Reports")},
                              {"pf_outdir", text("%KVPREFTEMP%\\%KVB%\\")},
                              {"pf_rqstfl", text("  req.dbf ")},
                              {"pf_fltitm", text("rdi_table = 'CARS'")},
                              {"pf_logo", text("logo.bmp")},
                              {"pf_cache", text("cached lists")}}),
             // Empty file names get their defaults (a set is loaded even when the chooser would hide it).
             setRow("Beta", {{"pf_rqstfl", text("")}, {"pf_joinfl", text("")}, {"pf_ditemfl", text("")}})});
  openPrefs();
  setValue("vx_startup", text(""));
  commandRow("Alpha");
  ASSERT_TRUE(load_prefs()) << allMessages();
  EXPECT_EQ(value("pf_frxdir"), env + "\\REPORTS") << "the variable's value in place of its name";
  EXPECT_EQ(value("pf_outdir"), env + "\\%KVB%\\") << "only the first name is replaced";
  EXPECT_EQ(value("pf_rqstfl"), "REQ.DBF");
  // The set's own filter is put in brackets after the system condition, so an OR inside it cannot
  // undo that condition.
  EXPECT_EQ(value("pf_fltitm"), "rdi_system = \"          \" AND (rdi_table = 'CARS')");
  EXPECT_EQ(value("vx_userlogo"), "logo.bmp");
  EXPECT_EQ(value("vx_startup"), "Alpha");
  EXPECT_FALSE(t->names().exists("pf_cache")) << "the cached lists are read from the row when needed";
  EXPECT_EQ(t->names().value("pf_hlpschm").asNumber(), 18);
  EXPECT_EQ(value("pg_wpheadr"), env + "\\REPORTSVXHEADER.WP");
  // Environment variables belong to the process and would otherwise reach the tests that follow.
  unsetenv("KVPREFTEMP");
  unsetenv("KVB");

  // Changing the command row is enough to switch sets; the table stays open between the two loads.
  rt::session().byAlias("VX_Batch").replace("prefset", text("Beta"));
  ASSERT_TRUE(load_prefs()) << allMessages();
  EXPECT_EQ(value("pf_fltitm"), "rdi_system = \"          \"") << "system data items are never offered";
  // Beta has blank names for the first three files, and the set row gives no group file, so all
  // four values are defaults.
  EXPECT_EQ(value("pf_ditemfl") + "," + value("pf_joinfl") + "," + value("pf_rqstfl") + "," + value("pf_groupfl"),
            "VXRDITMF.DBF,VXRDJOIF.DBF,VXREQMAS.DBF,VXREQGRP.DBF");
  EXPECT_EQ(value("vx_startup"), "Alpha") << "the start-up set is the first one loaded";
  EXPECT_EQ(value("pf_expdr"), dir.path() + "/Exports");
}

TEST_F(PrefsTest, TheCommandRowNamesTheSetByTheBeginningOfItsName) {
  // Two sets begin with Sales. The command says just that much and gets the first of them in the
  // table.
  makePrefs({setRow("Sales 2004"), setRow("Admin"), setRow("Sales 2005")});
  openPrefs();
  commandRow("Sales");
  ASSERT_TRUE(load_prefs());
  EXPECT_EQ(value("pf_name"), "Sales 2004");

  rt::WorkArea& b = rt::session().byAlias("VX_Batch");
  b.replace("prefset", text("Purchasing"));
  host->clearShown();
  EXPECT_FALSE(load_prefs()) << "a set of another name is never loaded in its place";
  EXPECT_EQ(allMessages(), "The report set Purchasing does not exist.\n");
  // The reason is also written to the command row, where whoever placed the command can read it
  // without seeing the message.
  EXPECT_EQ(trimmedText(b.get("error")), "The report set Purchasing does not exist.");
  EXPECT_EQ(value("pf_name"), "Sales 2004") << "the loaded values stay";
}

TEST_F(PrefsTest, MissingFoldersAreReplacedOrEndTheLoading) {
  const std::string picked = dir.file("picked");
  fs::create_directory(picked);
  // The answers are queued in the order of the questions: whether to choose another folder, which
  // one, and whether to keep it. frxdirStored just tells whether the stored path is checked; the
  // value compared is the picked folder.
  struct Case {
    const char* name;
    Row changes;
    std::vector<Answer> answers;
    bool result;
    const char* frxdirStored;  // empty: as it was
  } cases[] = {
      {"the layout folder replaced", {{"pf_frxdir", text("GONE\\")}},
       {Answer::caption("Yes"), Answer::path(picked), Answer::caption("Yes")}, true, "picked"},
      {"the replacement refused", {{"pf_frxdir", text("GONE\\")}}, {Answer::caption("No")}, false, ""},
      {"the output folder refused", {{"pf_outdir", text("GONE\\")}}, {Answer::caption("No")}, false, ""},
  };
  for (const auto& c : cases) {
    makePrefs({setRow("Alpha", c.changes)});
    for (const Answer& a : c.answers) host->queue(a);
    EXPECT_EQ(load_prefs(), c.result) << c.name << allMessages();
    // An empty queue proves that every expected question was asked. An answer left over would also
    // be given to a dialog of the next case.
    EXPECT_EQ(host->pendingAnswers(), 0u) << c.name;
    if (*c.frxdirStored) {
      // The new folder is written to the set's row as well as to the variable, so the question
      // does not come back at the next start.
      EXPECT_EQ(trimmedText(stored("Alpha", "pf_frxdir")), picked + "\\") << c.name << ": kept for later runs";
      EXPECT_EQ(value("pf_frxdir"), picked + "\\") << c.name;
    }
  }
}

TEST_F(PrefsTest, ALayoutFolderThatIsTheTemporaryFolderIsReported) {
  makePrefs({setRow("Alpha", {{"pf_frxdir", text((dir.file("tmp") + "/").c_str())}})});
  // The load succeeds all the same: this is a warning and not a refusal.
  ASSERT_TRUE(load_prefs());
  EXPECT_NE(allMessages().find("temporary files directory"), std::string::npos) << allMessages();
}

TEST_F(PrefsTest, TheSearchPathGoesBeforeOrReplacesTheCurrentOne) {
  // Options 0 and 2 put the set's folders before the current ones, and 1 replaces them. With
  // DATA;MORE and option 2, OTHER becomes DATA, MORE, OTHER. A folder already in the path is not
  // added twice, even in other letters, and a path that is refused leaves the list as it was.
  struct Case {
    const char* setPath;
    int option;
    std::vector<std::string> before, after;
  } cases[] = {
      {"DATA", 0, {"OTHER"}, {"DATA", "OTHER"}},
      {"DATA;MORE", 2, {"OTHER"}, {"DATA", "MORE", "OTHER"}},
      {"data", 2, {"DATA", "OTHER"}, {"DATA", "OTHER"}},  // already there
      {"DATA", 1, {"OTHER"}, {"DATA"}},
      {"BAD|PATH", 1, {"OTHER"}, {"OTHER"}},  // refused: the path before stays
  };
  for (const auto& c : cases) {
    makePrefs({setRow("Alpha", {{"pf_setpath", text(c.setPath)}, {"pf_pathopt", num(c.option)}})});
    // The list is set again for each case, because the load before has changed it.
    t->get<shell::SearchPath>().folders = c.before;
    ASSERT_TRUE(load_prefs()) << c.setPath;
    EXPECT_EQ(t->get<shell::SearchPath>().folders, c.after) << c.setPath;
  }
}

TEST_F(PrefsTest, TheLoggedOnUsersAccountIsLaidOverTheSet) {
  // The set's own flags, all off (the table has 23 of the 26).
  Row rights;
  // Tells whether the table has a field for a right. The rights without one cannot be written to
  // the row, and they are left out of the checks when the account does not override.
  auto inTable = [](std::string_view r) {
    for (const auto& f : systables::preferenceTable().fields)
      if (rt::chars::upper(f.name) == rt::chars::upper("pf_" + std::string(r))) return true;
    return false;
  };
  for (std::string_view r : shell::overridableRights())
    if (inTable(r)) rights.push_back({"pf_" + std::string(r), flag(false)});
  makePrefs({setRow("Alpha", rights)});
  setValue("pg_uselogin", flag(true));
  struct Case {
    const char* name;
    bool ovrpriv, runtime, admin;
  } cases[] = {
      {"administrator overriding the rights", true, false, true},
      {"run-only user", false, true, false},
  };
  for (const auto& c : cases) {
    reset();
    setValue("lg_userid", text("ann  "));
    setValue("lg_ovrpriv", flag(c.ovrpriv));
    setValue("lg_runtime", flag(c.runtime));
    setValue("lg_admin", flag(c.admin));
    // Every right of the account is on while the set's own are off, so a right that ends up on
    // must have come from the account.
    for (std::string_view r : shell::overridableRights()) setValue("lg_" + std::string(r), flag(true));
    ASSERT_TRUE(load_prefs()) << c.name;
    EXPECT_EQ(value("pf_user"), "ANN") << c.name;
    for (std::string_view r : shell::overridableRights()) {
      if (!c.ovrpriv && !inTable(r)) continue;  // a right the set's table lacks
      // The first case overrides and expects every right on. The second does not override and
      // expects the set's values, all off, even though the account grants them.
      bool expected = c.ovrpriv && !(c.runtime && r == "ditemok");
      EXPECT_EQ(flagValue("pf_" + std::string(r)), expected) << c.name << ": " << r;
    }
    // The three locks follow the run-only flag and not the override, so they are on for the second
    // user alone.
    for (const char* lock : {"pf_locknew", "pf_lockmod", "pf_lockdel"}) EXPECT_EQ(flagValue(lock), c.runtime) << c.name;
    EXPECT_EQ(flagValue("pf_utility"), c.admin) << c.name;
    EXPECT_EQ(value("vx_seclvl"), c.admin ? "*" : "user") << c.name;
  }
  // The account is laid over the variables in memory. Writing it back would change the rights of
  // everybody who uses the set.
  EXPECT_FALSE(stored("Alpha", "pf_chgdir").asLogical()) << "the set's own rights stay in its row";
}

TEST_F(PrefsTest, ASetWithRemoteDataConnectsWhenItIsLoaded) {
  auto mgr = std::make_shared<shell::vxsqlconmgr>();
  // The manager is published under the variable the program looks it up by; the hook above reaches
  // the same object to see whether it is connected.
  setValue("pg_osqlmgr", Value::object(mgr));
  makePrefs({setRow("Alpha", {{"pf_rmon", flag(true)}, {"pf_rmctype", text("Kelvane")}, {"pf_rmdsrc", text("kvprefs")},
                              {"pf_rmdtype", text("SQLite")}, {"pf_rmqto", num(7)}})});
  ASSERT_TRUE(load_prefs()) << allMessages();
  EXPECT_GT(mgr->nConnection(), 0);
  EXPECT_EQ(mgr->num("nQueryTimeout"), 7);
  std::string seen;
  for (const auto& e : events()) seen += e + ";";
  // The hook runs on both sides of the connection: closed before it, open after it. The setup
  // event comes first and appears at the first load only, as the second sequence shows.
  EXPECT_EQ(seen, "PREFERENCE FILE SETUP;BEFORE CONNECTION(closed);AFTER CONNECTION(open);");
  events().clear();
  ASSERT_TRUE(load_prefs());
  seen.clear();
  for (const auto& e : events()) seen += e + ";";
  EXPECT_EQ(seen, "BEFORE DISCONNECT(open);AFTER DISCONNECT(closed);BEFORE CONNECTION(closed);AFTER CONNECTION(open);")
      << "every reload of the set connects again";
  // The connection is closed by the test, as the manager may still hold it after the last load.
  mgr->disconnect();
}

TEST_F(PrefsTest, CheckingAFolder) {
  fs::create_directory(dir.file("DATA"));
  const std::string other = dir.file("other");
  fs::create_directory(other);
  // With one argument the function just tells whether the folder exists. With a second one, the
  // label for its dialogs, it returns the path to use, or an empty text when the user gives up.
  EXPECT_TRUE(vxchkdir("DATA"));
  EXPECT_TRUE(vxchkdir(dir.file("DATA")));
  EXPECT_FALSE(vxchkdir("NOWHERE"));
  EXPECT_TRUE(messages().empty()) << "check mode shows nothing";
  EXPECT_EQ(vxchkdir(dir.file("DATA"), "Output"), dir.file("DATA") + "\\") << "the separator at the end";
  // The surrounding blanks go, the colon after the name becomes a separator, and the result is
  // completed from the current folder.
  EXPECT_EQ(vxchkdir(" DATA: ", "Output"), dir.path() + "/DATA\\") << "a drive-style colon, from the current folder";

  struct Case {
    const char* name;
    std::vector<Answer> answers;
    std::string result;
  } cases[] = {
      {"refused", {Answer::caption("No")}, ""},
      {"picked and confirmed", {Answer::caption("Yes"), Answer::path(other), Answer::caption("Yes")}, other + "\\"},
      {"picked, not confirmed, then refused",
       {Answer::caption("Yes"), Answer::path(other), Answer::caption("No"), Answer::caption("No")}, ""},
      {"dialog cancelled, then picked",
       {Answer::caption("Yes"), Answer::cancel(), Answer::caption("Yes"), Answer::path(other), Answer::caption("Yes")},
       other + "\\"},
  };
  for (const auto& c : cases) {
    // Clearing at the start of each round means that after the loop the host holds the dialogs of
    // the last case alone, which is what the title check below reads.
    host->clearShown();
    for (const Answer& a : c.answers) host->queue(a);
    EXPECT_EQ(vxchkdir("NOWHERE", "Reports"), c.result) << c.name;
    EXPECT_EQ(host->pendingAnswers(), 0u) << c.name;
  }
  // After the first pick the label "Reports" reads "Forms".
  auto folders = host->shown();
  std::vector<std::string> titles;
  for (const auto& s : folders)
    if (s.kind == rt::Shown::Kind::GetFolder) titles.push_back(s.title);
  // The last case opens the folder dialog twice, first cancelled and then answered, so there are
  // two titles.
  EXPECT_EQ(titles, (std::vector<std::string>{"Dir for Reports", "Dir for Forms"}));
}

TEST_F(PrefsTest, WritingAFieldOfEverySetLocksThemAllFirst) {
  // Every set has something in pf_cache, so a field that was emptied can be told from one that was
  // not touched.
  makePrefs({setRow("Zeta", {{"pf_cache", text("z")}}), setRow("Alpha", {{"pf_cache", text("a")}}),
             setRow("Mid", {{"pf_cache", text("m")}})});
  openPrefs();
  ASSERT_TRUE(load_prefs());
  rt::WorkArea& prefs = rt::session().byAlias("VXPREFER");
  const uint32_t before = prefs.recno();
  {
    // Another user holds Zeta, the last set in name order and the first row of the table.
    shell::testing::OtherUser other(dir.file("VXPREFER.DBF"), shell::testing::OtherUser::Record1);
    ASSERT_TRUE(other.ready());
    // The third argument asks for every set. Had each set been written as soon as it was locked,
    // Alpha and Mid would be empty by the time Zeta refused.
    EXPECT_FALSE(upd_pref("PF_CACHE", text(""), true));
    for (const char* set : {"Zeta", "Alpha", "Mid"})
      EXPECT_FALSE(trimmedText(stored(set, "pf_cache")).empty()) << set << ": nothing is written while one set is held";
    EXPECT_NE(allMessages().find("Unable to update"), std::string::npos);
  }
  // The other user is gone with the end of the block, so all three locks can now be had.
  EXPECT_TRUE(upd_pref("PF_CACHE", text(""), true));
  for (const char* set : {"Zeta", "Alpha", "Mid"}) EXPECT_EQ(trimmedText(stored(set, "pf_cache")), "") << set;
  EXPECT_EQ(prefs.recno(), before) << "the table is back on its record";

  ASSERT_EQ(value("pf_name"), "Zeta") << "the row the table was opened on";
  // Without the third argument the field is written for the loaded set, and the variable of the
  // same name follows the row.
  EXPECT_TRUE(upd_pref("pf_label", text("Avery 5160")));
  EXPECT_EQ(trimmedText(stored("Zeta", "pf_label")), "Avery 5160");
  EXPECT_EQ(trimmedText(stored("Mid", "pf_label")), "") << "only the loaded set";
  EXPECT_EQ(value("pf_label"), "Avery 5160");
}

TEST_F(PrefsTest, ThePrinterListNamesTheDefaultPrinter) {
  // The rows are out of order and one has no name. The list is expected sorted and without the
  // blank, so three printers and the default entry make four.
  makeSystemTable(dir.file("VXPRINTF.DBF"), systables::printerTable(),
                  {{{"descr", text("Zebra")}}, {{"descr", text("")}}, {{"descr", text("Laser")}}, {{"descr", text("Bubble")}}});
  setValue("pg_prntfl", text(dir.file("VXPRINTF.DBF").c_str()));
  struct Case {
    const char* userprn;
    const char* first;
    const char* kept;  // pf_userprn afterwards, in the set and in the table
    bool told;
  } cases[] = {
      {"Laser", "Default (Laser)", "Laser", false},
      {"", "\\Default (Not Defined)", "", false},
      {"Gone", "\\Default (Not Defined)", "", true},  // no longer installed: cleared, and the user told
  };
  for (const auto& c : cases) {
    // A new table is made for each case, because a printer that is gone is cleared in the row as
    // well.
    makePrefs({setRow("Alpha", {{"pf_userprn", text(c.userprn)}})});
    ASSERT_TRUE(load_prefs());
    host->clearShown();
    fnLoadPrnArray();
    const rt::Array& a = t->names().array("rq_ptrarry");
    ASSERT_EQ(a.size(), 4u) << c.userprn;
    EXPECT_EQ(a.at(1).asString(), c.first) << c.userprn;
    EXPECT_EQ(a.at(2).asString() + "," + a.at(3).asString() + "," + a.at(4).asString(), "Bubble,Laser,Zebra");
    EXPECT_EQ(value("pf_userprn"), c.kept) << c.userprn;
    EXPECT_EQ(trimmedText(stored("Alpha", "pf_userprn")), c.kept) << c.userprn;
    EXPECT_EQ(allMessages().find("Gone") != std::string::npos, c.told) << c.userprn;
    EXPECT_EQ(rt::session().find("VXPRINTF"), nullptr) << "closed again";
  }

  // A table that cannot be read clears nothing: the list is the disabled entry alone.
  makePrefs({setRow("Alpha", {{"pf_userprn", text("Laser")}})});
  ASSERT_TRUE(load_prefs());
  {
    // The other process holds the whole table, so it cannot be opened here. A failed read is no
    // evidence that the printer was removed, and the user's choice must stay in the variable and
    // in the row.
    shell::testing::OtherUser other(dir.file("VXPRINTF.DBF"), shell::testing::OtherUser::Exclusive);
    ASSERT_TRUE(other.ready());
    fnLoadPrnArray();
  }
  const rt::Array& a = t->names().array("rq_ptrarry");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a.at(1).asString(), "\\Default (Not Defined)");
  EXPECT_EQ(value("pf_userprn"), "Laser");
  EXPECT_EQ(trimmedText(stored("Alpha", "pf_userprn")), "Laser");
  EXPECT_NE(allMessages().find("Installed Printers"), std::string::npos);
}

TEST_F(PrefsTest, TheChooser) {
  // Broken has no join file and so does not count as a complete set. One set is left to choose
  // from.
  makePrefs({setRow("Alpha"), setRow("Broken", {{"pf_joinfl", text("")}})});
  openPrefs();
  setValue("vx_seclvl", text("user"));
  ASSERT_TRUE(load_prefs());
  // Set after the load, because loading the set gives this variable the value from its row.
  setValue("pf_pkpref", flag(false));
  EXPECT_FALSE(vxpkpref("", true, true)) << "the set forbids choosing";
  setValue("pf_pkpref", flag(true));
  host->clearShown();
  // The second argument lets the chooser settle the matter without a window when a single set is
  // on offer.
  EXPECT_TRUE(vxpkpref("", true, true)) << "the one complete set, without a window";
  EXPECT_TRUE(host->shown().empty());
  EXPECT_EQ(trimmedText(rt::session().byAlias("VXPREFER").get("pf_name")), "Alpha");
  std::vector<PrefRow> rows = load_pfpop();
  // The incomplete set is left out of the list as well.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][3], "Use at startup");
  EXPECT_EQ(trimmedText(stored("Broken", "pf_name")), "Broken") << "an incomplete set stays in the table";

  // Without the window the chooser says so.
  EXPECT_FALSE(vxpkpref("", false, true));
  EXPECT_EQ(allMessages(), "The Choose Report Set window is not available yet.\n");
}

TEST_F(PrefsTest, TheChoosersLogicMovesTheTableAndAnswers) {
  makePrefs({setRow("Alpha"), setRow("Beta")});
  openPrefs();
  ASSERT_TRUE(load_prefs());
  // The second argument tells whether the chooser was opened from the request manager, the third
  // which row is current. accept moves the table to the chosen row in both cases; what differs is
  // the answer left in pk_okcan.
  PrefChooser chooser(load_pfpop(), true, 1);
  chooser.accept(2);
  EXPECT_EQ(trimmedText(rt::session().byAlias("VXPREFER").get("pf_name")), "Beta");
  EXPECT_EQ(value("pk_okcan"), "OK");
  PrefChooser outside(load_pfpop(), false, 1);
  outside.accept(1);
  EXPECT_EQ(value("pk_okcan"), "") << "OK outside the request manager is no choice";
  EXPECT_EQ(trimmedText(rt::session().byAlias("VXPREFER").get("pf_name")), "Alpha");
}

// The chooser's window as a person uses it: a test class in place of the window's.
class ScriptedChooser : public shell::ShellForm {
 public:
  explicit ScriptedChooser(std::shared_ptr<PrefChooser> logic) : logic_(std::move(logic)) {}
  // Plays the user's part: notes the row the window opened on and then acts once. Any other
  // action, such as cancel, returns without touching the logic.
  void showModal() override {
    shown = logic_->current();
    if (action == "edit") logic_->editSets();
    if (action == "ok") logic_->accept(2);
  }
  // Static because the window is created through the class registry, so the test has no object to
  // set these on or read them from.
  static inline std::string action;
  static inline int shown = 0;

 private:
  std::shared_ptr<PrefChooser> logic_;
};

TEST_F(PrefsTest, TheChoosersWindowChoosesASetOrAsksToEditThem) {
  // Registered under the class name the chooser creates its window by. formLogic takes the
  // chooser's logic out of the arguments the window was opened with.
  shell::classes().add("vxpkpref_rdf", "vxgenforms", [](shell::ObjectArgs& args) -> rt::ObjectRef {
    return std::make_shared<ScriptedChooser>(shell::formLogic<PrefChooser>(args));
  });
  makePrefs({setRow("Alpha"), setRow("Beta")});
  openPrefs();
  ASSERT_TRUE(load_prefs());
  setValue("pf_pkpref", flag(true));
  struct Case {
    const char* action;
    bool fromManager;
    bool result;
    const char* on;  // the set VXPREFER stands on afterwards
  } cases[] = {
      {"ok", true, true, "Beta"},
      {"ok", false, false, "Alpha"},  // OK outside the request manager chooses nothing
      {"cancel", true, false, "Alpha"},
      {"edit", true, true, "Alpha"},  // the administrator program is asked to edit the sets
  };
  for (const auto& c : cases) {
    ScriptedChooser::action = c.action;
    // Set to zero so that the 1 expected below proves that the window really ran in this round.
    ScriptedChooser::shown = 0;
    EXPECT_EQ(vxpkpref("", false, c.fromManager), c.result) << c.action << c.fromManager;
    EXPECT_EQ(ScriptedChooser::shown, 1) << "the window opens on the loaded set";
    // The first case leaves the table on Beta and the second expects Alpha: a round without a
    // choice puts the table back on the loaded set.
    EXPECT_EQ(trimmedText(rt::session().byAlias("VXPREFER").get("pf_name")), c.on) << c.action << c.fromManager;
  }
  // The registry outlives this test, and another test counts on the window not being there.
  shell::classes().remove("vxpkpref_rdf");
}

TEST_F(PrefsTest, TheSampleSetNeedsItsDatabase) {
  fs::create_directory(dir.file("nw"));
  // An empty file is enough, since the name is what is checked here and the database is not read.
  const std::string located = dir.write("nw/NORTHWIND.DBC", "");
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    const char* loaded;
    std::string setPath;
  } cases[] = {
      {"located", {Answer::caption("Yes"), Answer::path(located)}, "Northwind Sample", dir.path() + "/nw"},
      {"declined", {Answer::caption("No")}, "Sample Data Set", ""},
      {"another file", {Answer::caption("Yes"), Answer::path(dir.file("VXPREFER.DBF"))}, "Sample Data Set", ""},
  };
  for (const auto& c : cases) {
    // The sample's path leads nowhere, so its database is not found and the user is asked to
    // locate it. The second set is what the load falls back on.
    makePrefs({setRow("Northwind Sample", {{"pf_setpath", text("NOWHERE")}}), setRow("Sample Data Set")});
    openPrefs();
    for (const Answer& a : c.answers) host->queue(a);
    ASSERT_TRUE(load_prefs()) << c.name;
    EXPECT_EQ(value("pf_name"), c.loaded) << c.name;
    if (!c.setPath.empty()) {
      // The folder of the located file is kept in the row in its own letter case, while the
      // variable holds it in capitals.
      EXPECT_EQ(trimmedText(stored("Northwind Sample", "pf_setpath")), c.setPath) << c.name;
      EXPECT_EQ(value("pf_setpath"), rt::chars::upper(c.setPath)) << c.name;
    }
  }
}

TEST_F(PrefsTest, TheQueryEnginesCallsAreFalseWithoutItsObject) {
  // No engine object has been set up in this runtime; both calls must answer with a logical false
  // instead of failing.
  EXPECT_FALSE(xoj_setup().asLogical());
  EXPECT_FALSE(find_dataItem(text("CARS.MAKE")).asLogical());
}

}  // namespace
}  // namespace model
