/*
 * Drives the program's entry call, vxkelvane, in a temporary installation with a scripted host,
 * and checks what its caller can see: the result, the configuration program's hooks in order, and
 * the settings, tables and connections left behind. The loop hands its work to callbacks in
 * MainLoopServices, which the tests replace, so named values and open tables can be examined while
 * the program is still running. A replaced request manager steers the loop through vx_done: false
 * brings another pass, true ends it. Two tests leave out the entry call and use the private work
 * areas and the library loading directly.
 */
#include "program/mainloop.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/printers.h"
#include "program/vxkelvane.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/odbc/odbc.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/environment.h"
#include "shell/libraries.h"
#include "shell/sqlconmgr.h"
#include "shell/vxbatch.h"
#include "../shell/systemtables.h"
#include "../shell/tempdir.h"

namespace program {

using namespace shell;  // the shared services the top of the program is built on
namespace {

using rt::Answer;
using rt::Value;
using shell::testing::field;

// The fixture records instead of working: each replaced service adds an entry to steps, and the
// configuration program adds its hooks to cfg_trace. The order of the members matters, since home
// is built from dir and so dir must be declared before it.
class MainLoopTest : public ::testing::Test {
 protected:
  MainLoopTest() : home(dir) {
    // Without this line the logon would ask for a password, and as no answers are queued on the
    // host, it would be refused before the loop hands out any work.
    dir.write("KELVANE.CFG", "TrustedLogon=ON\n");  // the command row's user logs on by id
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    // The site configuration program the shell tests use.
    rt::scriptState().programPath = {std::string(KV_SOURCE_DIR) + "/tests/shell/fixtures/config"};
    // The parts the loop hands work to record what they were asked.
    auto& svc = t->get<MainLoopServices>();
    // Counts reloads down, one per pass. With reloads = 1 the first pass sets vx_done to false and
    // the second sets it to true, so steps gets "reqmgr" twice; with the default 0 the first pass
    // is the last.
    svc.requestManager = [this] {
      steps.push_back("reqmgr");
      bool again = reloads-- > 0;
      t->names().assign("vx_done", Value::logical(!again));
    };
    // The entry keeps both arguments, so an empty request still leaves its colon:
    // "import:cars.vxx:".
    svc.importExchange = [this](const std::string& file, const std::string& request) {
      steps.push_back("import:" + file + ":" + request);
      return true;
    };
    svc.adminProgram = [this](std::string_view arg) {
      steps.push_back("admin:" + std::string(arg));
      return true;
    };
  }
  // The hooks the configuration program has recorded so far. The variable does not exist until a
  // hook creates it, so a call refused before its first hook gives an empty string rather than an
  // error.
  std::string trace() {
    const rt::Variable* v = t->names().find("cfg_trace");
    return v ? v->value.asString() : "";
  }
  // The caller's own command table, empty, open as VX_Batch.
  rt::WorkArea& callersBatch() {
    rt::Session& s = rt::session();
    s.createTable(dir.file("callers.dbf"), batchFields());
    s.close(s.selected());
    rt::UseOptions o;
    o.alias = "VX_Batch";
    o.area = 0;
    return s.use(dir.file("callers.dbf"), o);
  }
  // Joins the entries with a semicolon after each, the last included, so two passes read
  // "reqmgr;reqmgr;".
  std::string steps_() {
    std::string s;
    for (const auto& x : steps) s += x + ";";
    return s;
  }

  shell::testing::TempDir dir;
  shell::testing::InstallationHome home;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
  std::vector<std::string> steps;
  int reloads = 0;
};

// Each action has its own path. UPDATE goes to the administration program with VERIFY and has no
// AFTER USER LOGIN hook; IMPORT has the same hooks as REQUEST but hands over the file. REPORT is
// not accepted as a function here: the call is false, with no hook run and no work handed out.
TEST_F(MainLoopTest, HooksStepsAndResultPerAction) {
  struct Case {
    const char* name;
    const char* function;
    const char* request;
    const char* importFile;
    std::string hooks, steps;
    bool result;
  } cases[] = {
      {"request manager", "REQUEST", "", "", "EXISTENCE CHECK;STARTUP;AFTER USER LOGIN;PREFERENCE FILE SETUP;GLOBAL SETUP;EXISTENCE CHECK;CLEANUP;",
       "reqmgr;", true},
      {"update", "UPDATE", "", "", "EXISTENCE CHECK;STARTUP;PREFERENCE FILE SETUP;GLOBAL SETUP;EXISTENCE CHECK;CLEANUP;",
       "admin:VERIFY;", true},
      {"import", "IMPORT", "Sales", "cars.vxx",
       "EXISTENCE CHECK;STARTUP;AFTER USER LOGIN;PREFERENCE FILE SETUP;GLOBAL SETUP;EXISTENCE CHECK;CLEANUP;", "import:cars.vxx:;", true},
      {"invalid", "REPORT", "", "", "", "", false},
  };
  for (const auto& c : cases) {
    // The trace is a named value that outlives the call, so without this release a case would also
    // see the hooks of the cases before it.
    t->names().release("cfg_trace");
    steps.clear();
    // The import file reaches the program through this named value, not through the entry
    // parameters. It is released after the call so that it cannot leak into the next case.
    if (*c.importFile) t->names().assign("pcvximpxml", Value::text(c.importFile));
    EntryParameters p;
    p.userId = Value::text("admin");  // logged on by id (trusted logon)
    p.function = Value::text(c.function);
    p.config = Value::text("VXCONFIG");
    EXPECT_EQ(vxkelvane(p), c.result) << c.name;
    EXPECT_EQ(trace(), c.hooks) << c.name;
    EXPECT_EQ(steps_(), c.steps) << c.name;
    t->names().release("pcvximpxml");
    EXPECT_EQ(rt::session().find("VX_Batch"), nullptr) << c.name << ": the program's own command table is closed";
  }
}

// A reload does not start the program again. Of the hooks only GLOBAL SETUP runs a second time;
// the logon and preference file hooks stay at one, and the closing EXISTENCE CHECK and CLEANUP
// wait for the last pass.
TEST_F(MainLoopTest, TheRequestManagerAsksForAReload) {
  reloads = 1;
  EntryParameters p;
  p.userId = Value::text("admin");  // logged on by id (trusted logon)
  p.function = Value::text("REQUEST");
  p.config = Value::text("VXCONFIG");
  ASSERT_TRUE(vxkelvane(p));
  EXPECT_EQ(steps_(), "reqmgr;reqmgr;");
  EXPECT_EQ(trace(), "EXISTENCE CHECK;STARTUP;AFTER USER LOGIN;PREFERENCE FILE SETUP;GLOBAL SETUP;GLOBAL SETUP;EXISTENCE CHECK;CLEANUP;");
  auto waits = host->texts(rt::Shown::Kind::Wait);
  bool shown = false;
  for (const auto& s : host->shown()) shown |= s.text == "Re-loading the Report Set";
  EXPECT_TRUE(shown) << "the reload message names the report set";
}

TEST_F(MainLoopTest, ThePaperTableIsOpenWheneverThePrinterServicesAreOff) {
  // The first pass runs with the printer services (the machine has a printer); they fail and are off for
  // the next pass.
  plat::UsePrinters machine(std::make_shared<plat::FakePrinters>(
      std::vector<plat::PrinterInfo>{plat::fakePrinter("Office")}, "Office"));
  reloads = 1;
  std::vector<bool> paperOpen;
  // The state is noted before pg_loadlibs is switched off, so each entry shows what the loop had
  // prepared for that pass. With reloads = 1 the first pass compares 1 <= 0 and goes on, the
  // second compares 0 <= 0 and ends: two entries, false and then true.
  t->get<MainLoopServices>().requestManager = [&] {
    paperOpen.push_back(rt::session().find("VXPAPER") != nullptr);
    t->names().assign("pg_loadlibs", Value::logical(false));
    t->names().assign("vx_done", Value::logical(reloads-- <= 0));
  };
  EntryParameters p;
  p.function = Value::text("REQUEST");
  p.userId = Value::text("admin");  // logged on by id (trusted logon)
  ASSERT_TRUE(vxkelvane(p));
  EXPECT_EQ(paperOpen, (std::vector<bool>{false, true}));
}

TEST_F(MainLoopTest, SpreadsheetOutputsAreOfferedWhenLookedFor) {
  // The first pass looks for the spreadsheet outputs (the default); then the setting is off.
  reloads = 1;
  std::vector<bool> offered;
  // As with the printer services, the changed setting takes effect in the next pass: the value
  // noted first comes from the default, the second from pg_look4excel being off.
  t->get<MainLoopServices>().requestManager = [&] {
    offered.push_back(t->names().value("vx_excel").asLogical());
    t->names().assign("pg_look4excel", Value::logical(false));
    t->names().assign("vx_done", Value::logical(reloads-- <= 0));
  };
  EntryParameters p;
  p.function = Value::text("REQUEST");
  p.userId = Value::text("admin");
  ASSERT_TRUE(vxkelvane(p));
  EXPECT_EQ(offered, (std::vector<bool>{true, false}));
}

// Changes one row of a closed table of the installation: the first, or a new one.
void changeRow(const std::string& file, const std::vector<std::pair<std::string, Value>>& values, bool append = false) {
  rt::Session& s = rt::session();
  int former = s.selected();
  rt::UseOptions o;
  o.area = 0;
  rt::WorkArea& a = s.use(file, o);
  if (append) a.appendBlank();
  else a.goTop();
  for (const auto& [name, v] : values) a.replace(name, v);
  s.close(a.number());
  s.select(former);
}

// Every case must fail before any work is handed out. Each gets its own installation and runtime,
// because the changes to the tables and the removed file would otherwise carry over to the next
// case.
TEST(MainLoop, FailedStepsMakeTheCallFalse) {
  struct Case {
    const char* name;
    const char* function;
    const char* user;
    std::vector<std::pair<std::string, Value>> setRow;  // changes to the report set
    bool noMessageTable;
  } cases[] = {
      {"server switch in the preference set", "REQUEST", "admin", {{"pf_svon", Value::logical(true)}}, false},
      // A user who is no administrator has no utilities, whatever the set says.
      {"utilities without the right", "UTILITIES", "ann", {{"pf_utility", Value::logical(true)}}, false},
      // Nobody replaces the missing layout folder.
      {"preference set not loaded", "REQUEST", "admin", {{"pf_frxdir", Value::text("NOSUCHDIR/")}}, false},
      {"message table missing", "REQUEST", "admin", {}, true},
  };
  for (const auto& c : cases) {
    shell::testing::TempDir dir;
    shell::testing::InstallationHome home(dir);
    dir.write("KELVANE.CFG", "TrustedLogon=ON\n");
    // Removed before the runtime exists and before the program is called, so the table is missing
    // from the start and not lost while in use.
    if (c.noMessageTable) std::filesystem::remove(dir.file("DBFS/VXMSGSVC.DBF"));
    rt::TestRuntime t;
    t->setHost(std::make_shared<rt::ScriptedHost>());
    if (!c.setRow.empty()) changeRow(dir.file("VXPREFER.DBF"), c.setRow);
    // ANN is added in every case, but only the utilities case logs on as her. She is a designer
    // without administrator rights, so the logon itself succeeds and the refusal comes from the
    // missing right, even though the report set allows utilities.
    changeRow(dir.file("VXUSERTB.DBF"),
              {{"lg_userid", Value::text("ANN")}, {"lg_design", Value::logical(true)}, {"lg_admin", Value::logical(false)}},
              /*append=*/true);
    std::string steps;
    auto& svc = t->get<MainLoopServices>();
    svc.requestManager = [&] { steps += "reqmgr;"; };
    svc.adminProgram = [&](std::string_view) {
      steps += "admin;";
      return true;
    };
    EntryParameters p;
    p.userId = Value::text(c.user);  // logged on by id (trusted logon)
    p.function = Value::text(c.function);
    EXPECT_FALSE(vxkelvane(p)) << c.name;
    EXPECT_EQ(steps, "") << c.name << ": nothing is handed work";
  }
}

// The caller's values are chosen to differ from the program's own: exact is on and deleted is off
// here, and the reverse holds while the program runs. A value that was not put back would
// therefore show.
TEST_F(MainLoopTest, TheCallersSettingsAndTablesAreBackAfterShutdown) {
  rt::Settings& sets = t->sets();
  sets.exact = true;
  sets.date = rt::DateFormat::British;
  sets.deleted = false;
  rt::Session& s = rt::session();
  rt::WorkArea& mine = s.createTable(dir.file("mine.dbf"), {field("NAME", 'C', 10)});
  for (int i = 0; i < 3; ++i) mine.appendBlank();
  s.select(3);
  rt::UseOptions o;
  o.alias = "MINE";
  s.close(mine.number());
  s.select(3);
  // Row 2 of three is neither the first nor the last, so a table that was reopened or moved by the
  // program would not be on it by chance.
  s.use(dir.file("mine.dbf"), o).goTo(2);
  // Leaves an area selected that is not the one MINE was opened in, so the selection and the
  // table's row are checked separately.
  s.select(5);

  EntryParameters p;
  p.userId = Value::text("admin");  // logged on by id (trusted logon)
  p.function = Value::text("REQUEST");
  // Changes the date format and the selected area from inside the call, as the program's own work
  // might, so that the checks after shutdown cover changes made during the run as well as those
  // made at start-up.
  t->get<MainLoopServices>().requestManager = [this] {
    // The program works in its own environment meanwhile.
    EXPECT_FALSE(t->sets().exact);
    EXPECT_TRUE(t->sets().deleted);
    rt::session().select(1);
    t->sets().date = rt::DateFormat::Ansi;
    t->names().assign("vx_done", Value::logical(true));
  };
  ASSERT_TRUE(vxkelvane(p));
  EXPECT_TRUE(sets.exact);
  EXPECT_EQ(sets.date, rt::DateFormat::British);
  EXPECT_FALSE(sets.deleted);
  EXPECT_TRUE(sets.century) << "the century display stays as the program left it";
  EXPECT_EQ(s.selected(), 5);
  ASSERT_NE(s.find("MINE"), nullptr);
  EXPECT_EQ(s.find("MINE")->recno(), 2u);
  EXPECT_EQ(s.find("VXMsgSvc"), nullptr) << "the program's own tables are closed";
}

// Two calls: the first has no device table and gets the built-in list of seven, the second reads
// VXPRDEVF.DBF instead of that list and does not add to it.
TEST_F(MainLoopTest, PrinterDevices) {
  EntryParameters p;
  p.userId = Value::text("admin");  // logged on by id (trusted logon)
  p.function = Value::text("REQUEST");
  // The program's values end with the call: the request manager takes the list while it runs.
  rt::Array devices;
  t->get<MainLoopServices>().requestManager = [&] {
    devices = t->names().array("pg_prntdev");
    t->names().assign("vx_done", Value::logical(true));
  };
  ASSERT_TRUE(vxkelvane(p));
  rt::Array defaults = devices;
  // Rows and columns of the list count from 1: column 1 holds the name shown and column 2 the
  // device or command behind it, as in row 4 with "COM 1" and "COM1".
  ASSERT_EQ(defaults.rows(), 7u);
  EXPECT_EQ(defaults.at(4, 1).asString(), "COM 1");
  EXPECT_EQ(defaults.at(4, 2).asString(), "COM1");

  rt::Session& s = rt::session();
  rt::WorkArea& d = s.createTable(dir.file("VXPRDEVF.DBF"), {field("DEVADDR", 'C', 20), field("DEVCOMMAND", 'C', 40)});
  // The middle row has no address and must be skipped although it has a command. Three rows
  // therefore give a list of two, and Hall, the third row of the table, becomes the second entry.
  for (auto [addr, cmd] : {std::pair{"Office", "lp -d office"}, std::pair{"", "ignored"}, std::pair{"Hall", "lp -d hall"}}) {
    d.appendBlank();
    d.replace("devaddr", Value::text(addr));
    d.replace("devcommand", Value::text(cmd));
  }
  s.close(d.number());
  ASSERT_TRUE(vxkelvane(p));
  rt::Array two = devices;
  ASSERT_EQ(two.rows(), 2u);
  EXPECT_EQ(two.at(2, 1).asString(), "Hall");
  EXPECT_EQ(two.at(2, 2).asString(), "lp -d hall");
}

// START makes another session current, with its own copy of the command table; STOP returns to the
// caller's session and carries the changes back into the rows that were there before. Here the
// error text of row 2 comes back, while the third row, appended in the copy, does not.
TEST_F(MainLoopTest, PrivateWorkAreasCarryResultsBackToTheCallersRows) {
  // The caller's own command table with two rows.
  rt::Session& s = rt::session();
  rt::WorkArea& b = callersBatch();
  for (int i = 0; i < 2; ++i) {
    b.appendBlank();
    b.replace("action", Value::text("RUN"));
  }
  // Both values are set before START: they tell it that the call came with a command table and
  // that private work areas are wanted.
  t->names().assign("vx_batch", Value::logical(true));
  t->names().assign("vx_privds", Value::logical(true));
  ASSERT_TRUE(vxdtsess("START"));
  rt::Session& priv = rt::session();
  ASSERT_NE(&priv, &s);
  rt::WorkArea& clone = priv.byAlias("VX_Batch");
  clone.goTo(2);
  clone.replace("error", Value::memo("Did not run"));
  clone.appendBlank();
  clone.replace("action", Value::text("PREVIEW"));
  ASSERT_TRUE(vxdtsess("STOP"));
  // Looked up again after STOP through the current session, so the checks read the table the
  // caller would find, not the private copy.
  rt::WorkArea& back = rt::session().byAlias("VX_Batch");
  EXPECT_EQ(&rt::session(), &s);
  EXPECT_EQ(back.table().recordCount(), 2u) << "a row the program added does not reach the caller";
  back.goTo(2);
  EXPECT_EQ(back.get("error").asString(), "Did not run");
}

TEST_F(MainLoopTest, LibrariesTheCallerLoadedStay) {
  t->names().assign("pg_loadlibs", Value::logical(true));
  ASSERT_TRUE(vxsetlib("ADD", "JKEY"));
  // The snapshot is taken between the two loads. JKEY is in it and counts as the caller's;
  // VXWINPRN comes later and is the one that the release must unload.
  auto atStart = loadedNativeLibraries();
  ASSERT_TRUE(vxsetlib("ADD", "VXWINPRN", atStart));
  ASSERT_TRUE(vxsetcls("ADD", "VXFORMS"));
  releaseLibrariesNotAtStart({}, atStart);
  EXPECT_EQ(loadedNativeLibraries(), std::vector<std::string>{"JKEY"});
  EXPECT_TRUE(vxsetcls("RELEASE", "NOTLOADED"));
  EXPECT_FALSE(vxsetcls("ADD", "NOSUCHLIB")) << "nothing outside the program and its plug-ins is loaded";
  // With a plug-in folder set, an unknown library still fails, but now a message box reports it;
  // the queued button answers that box.
  t->get<PluginFolder>().path = dir.path();
  host->queue(Answer::button(1));
  EXPECT_FALSE(vxsetlib("ADD", "NOSUCHLIB"));
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message).back(), "Error encountered when loading library");
  t->names().assign("pg_loadlibs", Value::logical(false));
  EXPECT_TRUE(vxsetlib("ADD", "NOSUCHLIB")) << "without native libraries nothing is loaded";
}

// The remote connection through the program's life: an "External" set uses the caller's handle and never
// closes it; any other set's connection is closed between the two disconnect hooks. The configuration
// program records at each disconnect hook whether the connection is still open.
TEST_F(MainLoopTest, TheRemoteConnectionOfExternalAndKelvaneSets) {
  // The $ operator tests for a substring, so both the BEFORE and the AFTER DISCONNECT event are
  // recorded and the other hooks are passed over. cfg_trace is created only when it is not yet
  // text; otherwise the second hook would wipe out the entry of the first.
  dir.write("vxremote.prg",
            "PARAMETERS lcEvent\n"
            "IF TYPE(\"cfg_trace\") # \"C\"\n  PUBLIC cfg_trace\n  cfg_trace = \"\"\nENDIF\n"
            "IF \"DISCONNECT\" $ lcEvent\n"
            "  cfg_trace = cfg_trace + lcEvent + IIF(pg_osqlmgr.nConnection > 0, \" open\", \" closed\") + \";\"\n"
            "ENDIF\nRETURN\n");
  rt::scriptState().programPath.push_back(dir.path());
  const std::string remote = "DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=" + dir.file("remote.db");
  // The caller's connection is opened once and shared by all cases, so a case that closed it would
  // also spoil the ones after it. The SQLite ODBC driver has to be installed, or the test stops at
  // the next line.
  const int callers = rt::odbc().connectString(remote);
  ASSERT_GT(callers, 0);

  struct Case {
    const char* type;
    double conhandle;
    // -1 stands for a handle whose number is not known beforehand: the program opens that
    // connection itself, so the test asks only that it is above 0.
    int seen;            // nConnection while the request manager runs
    const char* trace;   // the disconnect hooks
    bool message;        // "Invalid External ODBC connection handle"
  } cases[] = {
      {"External", static_cast<double>(callers), callers, "", false},
      {"External", 0, 0, "", true},
      {"Kelvane", 0, -1, "BEFORE DISCONNECT open;AFTER DISCONNECT closed;", false},
  };
  for (const auto& c : cases) {
    t->names().release("cfg_trace");
    host->clearShown();
    rt::WorkArea& b = callersBatch();
    b.appendBlank();
    b.replace("action", Value::text("REQUEST MANAGER"));
    b.replace("user_id", Value::text("admin"));  // logged on by id (trusted logon)
    b.replace("config", Value::text("VXREMOTE"));
    // The handle travels in the command row and not in the entry parameters. A value of 0 with an
    // "External" set gives the message about an invalid handle, yet the run goes on and succeeds.
    b.replace("conhandle", Value::number(c.conhandle));
    // The report set's remote data; a "Kelvane" set's own connection is opened by the set's loader.
    const bool own = std::string(c.type) == "Kelvane";
    // Only the "Kelvane" set gets a connection string and the switch to use it; an "External" set
    // has nothing to connect with except the caller's handle.
    changeRow(dir.file("VXPREFER.DBF"), {{"pf_rmon", Value::logical(true)},
                                         {"pf_rmctype", Value::text(c.type)},
                                         {"pf_rmdtype", Value::text("SQLite")},
                                         {"pf_usestr", Value::logical(own)},
                                         {"pf_connstr", Value::text(own ? remote : "")}});
    auto& svc = t->get<MainLoopServices>();
    // -2 is a value no case expects, so a request manager that was never called cannot pass for
    // one that saw the right handle.
    int seen = -2;
    bool external = false;
    svc.requestManager = [&] {
      shell::vxsqlconmgr* mgr = shell::sqlManager();
      // A failed ASSERT here leaves only the lambda, not the test, and vx_done is then not set by
      // this pass.
      ASSERT_NE(mgr, nullptr);
      if (own) {
        EXPECT_GT(mgr->nConnection(), 0) << "the set's loader connected";
      }
      seen = c.seen < 0 ? -1 : mgr->nConnection();
      external = mgr->flag("lExternalConnection");
      t->names().assign("vx_done", Value::logical(true));
    };
    EntryParameters p;
    p.userId = Value::text("admin");
    p.function = Value::text("REQUEST");
    p.config = Value::text("VXREMOTE");  // the rows may name only the program the call is configured with
    EXPECT_TRUE(vxkelvane(p));
    EXPECT_EQ(seen, c.seen) << c.type << " " << c.conhandle;
    EXPECT_EQ(external, c.conhandle > 0) << c.type << " " << c.conhandle;
    EXPECT_EQ(trace(), c.trace) << c.type << " " << c.conhandle;
    bool invalid = false;
    for (const auto& m : host->texts(rt::Shown::Kind::Message)) invalid |= m == "Invalid External ODBC connection handle";
    EXPECT_EQ(invalid, c.message) << c.type << " " << c.conhandle;
    EXPECT_TRUE(rt::odbc().isOpen(callers)) << "the caller's handle stays open after shut-down and release";
    // The next case creates and opens callers.dbf under the same alias again, so a command table
    // still open from this case has to be closed first.
    if (rt::WorkArea* left = rt::session().find("VX_Batch")) rt::session().close(left->number());
  }
}

}  // namespace
}  // namespace program
