/*
 * Runs the program's start-up on a temporary copy of the installation and checks the trace it
 * leaves, the variables it sets and the messages the host was shown. Step numbers, replaced
 * services and configuration hooks all append to one public variable, so their relative order can
 * be compared as a single string. Tests that call the fixture's run() first arrange files,
 * services or entry parameters, then push a frame of names, and read the start-up's values while
 * that frame is still there. The remaining tests use the entry call, or call the site file,
 * version and configuration file helpers directly.
 */
#include "program/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/printers.h"
#include "runtime/expr/expr.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/features.h"
#include "shell/msgsvc.h"
#include "shell/site.h"
#include "../shell/tempdir.h"

namespace program {

using namespace shell;  // the shared services the top of the program is built on
namespace {

namespace fs = std::filesystem;
using rt::Answer;
using rt::Value;

// The company name holds an ampersand and angle brackets on purpose: the support page must show
// them escaped, and the site file must give them back unchanged.
const SiteInfo kSite{"Smith & Sons <UK>", "Pat", "help@smith.example", "sales@smith.example", "555 0100"};

// A copy of the bundled installation as the current folder, with a site file of its own, and a start-up whose
// steps and service calls are written into the same trace as the configuration program's events.
class StartupTest : public ::testing::Test {
 public:
  // The folder is filled before the runtime's names are touched, and the tests then remove or
  // rewrite single files in it. With the site file in place the start-up does not stop at the site
  // form.
  StartupTest() : home(dir) {
    writeSiteFile(dir.path(), kSite);
    // The command row's user logs on by id alone only where the site trusts its callers.
    dir.write("KELVANE.CFG", "TrustedLogon=ON\n");
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    rt::scriptState().programPath = {std::string(KV_TEST_DIR) + "/fixtures/startup"};
    // Public and declared before any frame is pushed, so the variable outlives the frames the
    // tests push and pop around a run.
    t->names().declarePublic("cfg_trace");
    t->names().assign("cfg_trace", Value::text(""));
    // Texts starting with "a" are the abort notes and go in as they are; others are step numbers
    // and get a "#", so "4" becomes "#4;" and "abort before" becomes "abort before;". The text
    // must not be empty, because its first character is read.
    options.trace = [this](std::string_view s) { note(std::string(s[0] == 'a' ? "" : "#") + std::string(s)); };
    resetServices();
    entry.function = Value::text("REQUEST");
    entry.userId = Value::text("admin");
    entry.config = Value::text("TRACE");
  }
  // The destructor's body runs before the members are destroyed, so the tables are closed while
  // the folder that holds them still exists.
  ~StartupTest() override { rt::session().closeAll(); }

  // The default services, with the host environment's calls written into the trace.
  void resetServices() {
    // Starting again from the defaults also drops whatever a test had replaced, which the abort
    // cases rely on between rounds. The printer answer is fixed to true so that results do not
    // depend on the machine.
    services = StartupServices::defaults();
    services.printersInstalled = [] { return true; };
    services.getout = [this] { note("getout"); };
    services.dtsess = [this](std::string_view a) {
      note("dtsess " + std::string(a));
      return true;
    };
  }

  // Each entry ends with a semicolon, which is what lets expected traces be put together from
  // steps() and plain text.
  void note(const std::string& s) {
    t->names().assign("cfg_trace", Value::text(trace() + s + ";"));
  }
  std::string trace() { return t->names().value("cfg_trace").asString(); }
  // What the host was shown, for failure messages.
  std::string shownText() {
    std::string out;
    for (const auto& s : host->shown()) out += rt::describe(s) + "\n";
    return out;
  }
  // Each call builds a new start-up from the current options and services, so changes to them must
  // be made before it. The quit flag is copied out because the start-up object ends with this
  // method, and it is set whether or not the run succeeded.
  bool run() {
    Startup s(options, services);
    bool ok = s.run(entry);
    quit = s.quitRequested();
    return ok;
  }
  // Both ends are included: steps(19, 20) gives "#19;#20;".
  std::string steps(int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i) out += "#" + std::to_string(i) + ";";
    return out;
  }
  const Value& value(const char* name) { return t->names().value(name); }

  // Members are built in this order: the folder has to come before the installation home, which is
  // constructed from it.
  shell::testing::TempDir dir;
  shell::testing::InstallationHome home;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
  StartupOptions options;
  StartupServices services;
  EntryParameters entry;
  bool quit = false;
};

TEST_F(StartupTest, StepsAndHooksRunInTheirOrderAndLaterDefaultsOverrideTheStartupHook) {
  // This replaces the file the fixture wrote, so the TrustedLogon line has to be repeated or the
  // user could not log on by id alone.
  dir.write("KELVANE.CFG", "VXDEBUG=on\nPROGRAMMER=\"Voze Zodi\"\nIntlLang=german\nTrustedLogon=ON\n");
  // A library folder is already on the path, in lower case. The count further down expects exactly
  // one such entry, so the start-up must not add a second.
  rt::scriptState().programPath.push_back("/opt/kelvane/6xlibs");
  auto frame = t->names().pushFrame();
  ASSERT_TRUE(run()) << trace() << shownText();
  // The hooks sit between numbered steps: the existence check after 18, the start-up hook after
  // 20, the login hook after 38. The private work areas are started after step 22, so the start-up
  // hook runs before they exist.
  EXPECT_EQ(trace(), steps(1, 18) + "EXISTENCE CHECK;" + steps(19, 20) + "STARTUP;#21;#22;dtsess START;" +
                         steps(23, 38) + "AFTER USER LOGIN;" + steps(39, 43));
  EXPECT_FALSE(quit);

  // Defaults assigned after the hook win; values of the early groups keep what the hook set.
  EXPECT_TRUE(value("pg_uselogin").asLogical());
  EXPECT_EQ(value("pg_paperfl").asString(), "DBFS\\VXPAPER.DBF");
  EXPECT_TRUE(value("pg_guionly").asLogical());
  Value state;
  host->screen().getProperty("WindowState", state);
  EXPECT_NE(state.asNumber(), 2);
  EXPECT_TRUE(value("fen_xtab").asLogical());

  // Configuration entries, the site, the user and the objects.
  EXPECT_TRUE(value("vx_debug").asLogical());
  EXPECT_TRUE(value("vx_dvk").asLogical());
  // The file says "german" and the variable must hold "German", so the capital letter is part of
  // what is checked.
  EXPECT_EQ(value("_intllang").asString(), "German");
  EXPECT_EQ(value("vx_company").asString(), kSite.company);
  EXPECT_EQ(value("vx_salesemail").asString(), kSite.salesEmail);
  EXPECT_NE(dir.read("support.htm").find("Smith &amp; Sons &lt;UK&gt;"), std::string::npos);
  // The entry passed "admin" in lower case. Only the first five characters are compared, so
  // anything that follows the id in the variable does not matter.
  EXPECT_EQ(value("lg_userid").asString().substr(0, 5), "ADMIN");
  EXPECT_TRUE(value("pg_loggedin").asLogical());
  Value oVX;
  ASSERT_TRUE(host->screen().getProperty("oVX", oVX));
  // The screen's property and the program's variable must refer to the same object, not to two
  // objects of one class.
  EXPECT_EQ(oVX.asObject(), value("loVX").asObject());
  EXPECT_EQ(value("gohelp").asObject()->className(), "vxhelp");
  EXPECT_EQ(value("pg_osqlmgr").asObject()->className(), "vxsqlconmgr");
  EXPECT_EQ(value("vx_libdir").asString(), "6XLIBS");
  int libs = 0;
  // Each path entry containing the folder name, compared in upper case, adds one to the count.
  for (const auto& p : rt::scriptState().programPath) libs += rt::upperName(p).find("6XLIBS") != std::string::npos;
  EXPECT_EQ(libs, 1);
  EXPECT_EQ(t->sets().nullDisplay, "");
  EXPECT_EQ(value("pg_wpheadr").asString(), dir.path() + "/VXHEADER.WP");
  EXPECT_FALSE(value("vx_done").asLogical());

  // A site's change to a feature switch lasts until its hook returns, for the hooks that may change
  // program values.
  hook("GLOBAL SETUP");
  EXPECT_TRUE(value("fen_xtab").asLogical());
  hook("REQUEST MANAGER REFRESH");
  EXPECT_FALSE(value("fen_xtab").asLogical());
}

TEST_F(StartupTest, TheEntryCallRunsTheStartupThenTheMainLoopToTheShutDown) {
  ASSERT_TRUE(vxkelvane(entry)) << shownText();
  // The entry call receives only the entry parameters, not the fixture's options or services, so
  // no step numbers or dtsess notes appear here, just the events of the hooks.
  EXPECT_EQ(trace(), "EXISTENCE CHECK;STARTUP;AFTER USER LOGIN;PREFERENCE FILE SETUP;GLOBAL SETUP;EXISTENCE CHECK;"
            "EXISTENCE CHECK;CLEANUP;");  // the request manager chooses the program again for its row
  EXPECT_FALSE(t->names().exists("pg_config"));  // the program's values end with the call
}

TEST_F(StartupTest, TheProgramValuesArePrivateToTheRun) {
  // The caller's variable has the same name as one of the program's but holds text. Inside the
  // frame it reads as the number 30, and once the frame is popped the caller's text must be back.
  t->names().declarePublic("vx_wait");
  t->names().assign("vx_wait", Value::text("the caller's"));
  // A host's own programmer-mode pass phrase replaces the default one.
  dir.write("KELVANE.CFG", "VXDEBUG=ON\nPROGRAMMER=open sesame\nTrustedLogon=ON\n");
  t->names().declarePublic("pg_dvkname");
  // The configuration file writes the phrase in lower case and this value has capitals, yet
  // programmer mode must come on, so case must not count in the comparison.
  t->names().assign("pg_dvkname", Value::text("Open Sesame"));
  {
    auto frame = t->names().pushFrame();
    ASSERT_TRUE(run()) << trace() << shownText();
    EXPECT_EQ(value("vx_wait").asNumber(), 30);
    EXPECT_TRUE(value("vx_dvk").asLogical());
  }
  EXPECT_EQ(value("vx_wait").asString(), "the caller's");
}

// Each case makes one thing fail and checks how the start-up backs out. Failures up to step 22 end
// with "abort before" and nothing more; from step 26 on they end with "abort after", then getout,
// then dtsess STOP, because the private work areas have been started by then. The work area case
// replaces the noting service, so its trace has no dtsess entry at all.
TEST_F(StartupTest, AbortsUndoWhatTheStartupHasChanged) {
  struct Case {
    const char* name;
    // Takes the fixture by reference, and can use its members because they are public; through a
    // base reference a derived test could not reach protected ones.
    std::function<void(StartupTest&)> arrange;
    const char* tail;     // the end of the trace
    const char* message;  // the last message shown, "" for none
  } cases[] = {
      {"platform refused", [](StartupTest& s) { s.services.platformCheck = [] { return false; }; }, "#4;abort before;",
       ""},
      {"no private work areas",
       [](StartupTest& s) { s.services.dtsess = [](std::string_view a) { return a != "START"; }; },
       "#22;abort before;", ""},
      {"working environment not set", [](StartupTest& s) { s.services.setenv = [] { return false; }; },
       "#26;abort after;getout;dtsess STOP;", "Could not load Kelvane! requir"},
      {"class library missing",
       [](StartupTest& s) { s.services.addClassLibrary = [](std::string_view l) { return l != "VXFORMS"; }; },
       "#32;abort after;getout;dtsess STOP;", "Unable to set Class Library VXFORMS"},
      {"no query engine", [](StartupTest& s) { fs::remove(s.dir.file("VXLIB.APP")); },
       "#33;abort after;getout;dtsess STOP;",
       "There is no query engine application (VXLIB.APP) present. Kelvane! cannot run."},
      {"unknown user", [](StartupTest& s) { s.entry.userId = Value::text("NOBODY"); },
       "#38;abort after;getout;dtsess STOP;", "Cannot find User Id: NOBODY"},
      {"no registry", [](StartupTest& s) { s.services.registryAvailable = [] { return false; }; },
       "#40;abort after;getout;dtsess STOP;", "cannot access System Registry"},
      {"list controls not installable",
       [](StartupTest& s) { s.services.classRegistered = [](std::string_view) { return false; }; },
       "#40;abort after;getout;dtsess STOP;", "Kelvane! requires the OCX MSCOMCTL.OCX to"},
  };
  // The cases share one fixture, so everything an earlier round changed is put back before the
  // next failure is arranged; arranging first would let resetServices() wipe it out. Shown
  // messages are cleared too, since the last one must belong to this case.
  for (const Case& c : cases) {
    rt::session().closeAll();
    host->clearShown();
    t->names().assign("cfg_trace", Value::text(""));
    t->sets().nullDisplay = ".NULL.";
    resetServices();
    entry.userId = Value::text("admin");
    // One case deletes this file, and the later ones must get past step 33 to reach their own
    // failure.
    if (!dir.has("VXLIB.APP")) dir.write("VXLIB.APP", "the query engine");
    c.arrange(*this);
    auto frame = t->names().pushFrame();
    EXPECT_FALSE(run()) << c.name;
    // An abort makes the run fail without asking to quit, unlike cancelling the site form, which
    // does ask.
    EXPECT_FALSE(quit) << c.name;
    std::string tr = trace();
    std::string tail = c.tail;
    // The length is compared first because the subtraction is unsigned: with a trace shorter than
    // the tail it would wrap round and compare() would throw.
    EXPECT_TRUE(tr.size() >= tail.size() && tr.compare(tr.size() - tail.size(), tail.size(), tail) == 0)
        << c.name << ": " << tr;
    auto shown = host->texts(rt::Shown::Kind::Message);
    EXPECT_EQ(shown.empty() ? "" : shown.back(), c.message) << c.name;
    // A completed start-up leaves this setting empty, so finding the value set before the run
    // shows that an abort does not leave it changed.
    EXPECT_EQ(t->sets().nullDisplay, ".NULL.") << c.name;
  }
}

TEST_F(StartupTest, UpdateNeedsNoUserTableButStillChecksTheListControls) {
  entry.function = Value::text("UPDATE");
  fs::remove(dir.file("VXUSERTB.DBF"));
  auto frame = t->names().pushFrame();
  ASSERT_TRUE(run()) << trace() << shownText();
  EXPECT_EQ(trace().find("AFTER USER LOGIN"), std::string::npos);
  EXPECT_EQ(rt::session().find("VX_USER"), nullptr);
  Value oVX;
  EXPECT_FALSE(host->screen().getProperty("oVX", oVX));
  EXPECT_TRUE(value("pg_osqlmgr").asObject());
  // The fixture's printer service answers true, so the false here comes from the action and not
  // from a lack of printers.
  EXPECT_FALSE(value("pg_loadlibs").asLogical());
}

// The printer functions run with their library only where the print system lists a printer; the action
// "UPDATE" never loads it, so the print system is not asked then.
TEST_F(StartupTest, WithoutAPrinterThePrinterFunctionsRunWithoutTheirLibrary) {
  struct Case {
    const char* function;
    bool printer;
    bool loadLibs;
  } cases[] = {
      {"REQUEST", true, true},
      {"REQUEST", false, false},
      {"UPDATE", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + (c.printer ? " with a printer" : " without a printer"));
    std::vector<plat::PrinterInfo> installed;
    if (c.printer) installed.push_back(plat::fakePrinter("Office"));
    plat::UsePrinters machine(std::make_shared<plat::FakePrinters>(installed, c.printer ? "Office" : ""));
    int asked = 0;
    // Wraps the default check, so the real code asks the fake print system while the calls are
    // counted. The count must be one for "REQUEST", with or without a printer, and zero for
    // "UPDATE".
    services.printersInstalled = [&asked, all = StartupServices::defaults().printersInstalled] {
      ++asked;
      return all();
    };
    entry.function = Value::text(c.function);
    auto frame = t->names().pushFrame();
    ASSERT_TRUE(run()) << trace() << shownText();
    EXPECT_EQ(value("pg_loadlibs").asLogical(), c.loadLibs);
    EXPECT_EQ(asked, std::string(c.function) == "UPDATE" ? 0 : 1);
    // Closes this round's tables so that the next start-up does not find them open.
    rt::session().closeAll();
  }
}

TEST_F(StartupTest, OldTablesAreUpgradedBeforeTheUserTableOpens) {
  fs::remove(dir.file("VXQUEUE.DBF"));
  services.upgradeTables = [this] {
    // The note's wording depends on whether the user table is already open, so an upgrade that
    // came too late would break the expected "#37;upgrade;#38;".
    note(rt::session().find("VX_USER") ? "upgrade after the user table" : "upgrade");
    t->names().assign("pf_name", Value::text("changed by the upgrade"));
  };
  auto frame = t->names().pushFrame();
  ASSERT_TRUE(run()) << trace() << shownText();
  EXPECT_NE(trace().find("#37;upgrade;#38;"), std::string::npos) << trace();
  // The upgrade assigned a text to this variable, and the start-up must not let that leak into its
  // own value, which is empty.
  EXPECT_EQ(value("pf_name").asString(), "");
}

TEST_F(StartupTest, WithoutASiteFileTheFormIsShownAndCancellingItQuits) {
  fs::remove(dir.file("VXAPP.INI"));
  auto frame = t->names().pushFrame();
  // No answers are queued, so the form is cancelled. The trace stops at step 15 with no abort
  // note, and no site file may be left behind.
  EXPECT_FALSE(run());
  EXPECT_TRUE(quit);
  EXPECT_EQ(trace(), steps(1, 15));
  EXPECT_FALSE(host->texts(rt::Shown::Kind::Input).empty());
  for (const auto& s : host->shown()) {
    if (s.kind == rt::Shown::Kind::Input) {
      EXPECT_EQ(s.title, "Kelvane! Site Information");
    }
  }
  EXPECT_FALSE(dir.has("VXAPP.INI"));
  EXPECT_EQ(rt::session().find("VX_Batch"), nullptr);
}

TEST_F(StartupTest, TheSiteFormChecksItsBoxesAndWritesTheSiteFile) {
  fs::remove(dir.file("VXAPP.INI"));
  // Five answers fill the form once: company, contact, support address, sales address, telephone.
  // The first round has a blank support address, so a message comes up, the button answer
  // dismisses it and the form asks for all five again. In the second round "  ACME  " must be
  // stored without its spaces.
  host->queue({Answer::input("ACME"), Answer::input(""), Answer::input(" "), Answer::input(""),
               Answer::input("555"),  // no support address
               Answer::button(1),               Answer::input("  ACME  "), Answer::input(""), Answer::input("help@acme.example"),
               Answer::input(""), Answer::input("555")});
  auto frame = t->names().pushFrame();
  ASSERT_TRUE(run()) << trace() << shownText();
  auto shown = host->texts(rt::Shown::Kind::Message);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "Please enter a Support Email");
  auto read = readSiteFile(dir.path());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->company, "ACME");
  // An empty sales address that was written to the file stays empty; the support address stands in
  // only where the element is absent, as in the older layout tested below.
  EXPECT_EQ(read->salesEmail, "");
  EXPECT_EQ(value("vx_supportemail").asString(), "help@acme.example");
  EXPECT_NE(dir.read("support.htm").find("help@acme.example"), std::string::npos);
}

TEST(SiteFile, OlderLayoutsAndWhatTheFileHolds) {
  shell::testing::TempDir dir;
  writeSiteFile(dir.path(), kSite);
  std::string xml = dir.read("VXAPP.INI");
  // The writer uses lower-case element names, while the older file below mixes cases, so the
  // reader must match names without regard to case.
  for (const char* e : {"<cursetappenv>", "<companyname>", "<contact>", "<supportemail>", "<salesemail>",
                        "<telephonenumber>", "schema"})
    EXPECT_NE(xml.find(e), std::string::npos) << e;
  auto back = readSiteFile(dir.path());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->company, kSite.company);
  EXPECT_EQ(back->telephone, kSite.telephone);

  // An older file: no sales address and no contact.
  dir.write("VXAPP.INI",
            "<?xml version=\"1.0\"?><KelvaneData><cursetappenv><COMPANYNAME>Old Co</COMPANYNAME>"
            "<SupportEmail>old@co.example</SupportEmail><telephonenumber>1</telephonenumber>"
            "</cursetappenv></KelvaneData>");
  back = readSiteFile(dir.path());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->company, "Old Co");
  EXPECT_EQ(back->salesEmail, "old@co.example");
  EXPECT_EQ(back->contact, "");

  fs::remove(dir.file("VXAPP.INI"));
  EXPECT_FALSE(readSiteFile(dir.path()));
}

TEST(SiteFile, SupportPageFillsOnlyTheSiteValuesEscaped) {
  SiteInfo site = kSite;
  site.telephone = "<script>alert(1)</script>";
  // Only the known site variables are filled in, whatever their case and with or without the "m."
  // prefix. Other expressions stay in the page as text and are not evaluated, and an opening mark
  // with no end is kept.
  EXPECT_EQ(mergeSupportPage("<p><<vx_company>></p><<m.VX_TELEPHONE>>|<<DATE()>>|<<FILETOSTR(\"x\")>>|<<", site),
            "<p>Smith &amp; Sons &lt;UK&gt;</p>&lt;script&gt;alert(1)&lt;/script&gt;|<<DATE()>>|"
            "<<FILETOSTR(\"x\")>>|<<");
}

// Only the first failing box is reported: with everything empty that is the company, then the
// support address, then the telephone number. Spaces alone count as empty, and the contact and
// sales address may be left out.
TEST(SiteFile, FormChecksInOrder) {
  struct Case {
    SiteInfo info;
    const char* message;
  } cases[] = {
      {{"   ", "", "", "", ""}, "Please enter a Company Name"},
      {{"A", "", " ", "", ""}, "Please enter a Support Email"},
      {{"A", "", "s", "", ""}, "Please enter a Telephone Number"},
      {{"A", "", "s", "", "1"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(checkSite(c.info).message, c.message);
}

// Number and folder are separate results: version 7 keeps its number 7 but shares the folder
// 6XLIBS. Version 9 and an empty text are not known and fall back to number 8 with that same
// folder.
TEST(RuntimeGeneration, ByTheVersionText) {
  struct Case {
    const char* version;
    int number;
    const char* folder;
    bool known;
  } cases[] = {{"Run time 03.00.0000", 3, "3XLIBS", true}, {"Run time 05.00", 5, "5XLIBS", true},
               {"Run time 06.00", 6, "6XLIBS", true},      {"Run time 07.00", 7, "6XLIBS", true},
               {"Run time 08.00", 8, "6XLIBS", true},      {"Run time 09.00.0000", 8, "6XLIBS", false},
               {"", 8, "6XLIBS", false}};
  for (const Case& c : cases) {
    Generation g = runtimeGeneration(c.version);
    EXPECT_EQ(g.number, c.number) << c.version;
    EXPECT_EQ(g.libFolder, c.folder) << c.version;
    EXPECT_EQ(g.known, c.known) << c.version;
  }
}

// Values come back in upper case, without surrounding quotes or brackets. Spaces before the equals
// sign keep a line from counting as the entry. An earlier line whose name merely ends in the
// sought name, or whose value equals it, hides the real entry, while a longer name that starts
// with it does not. A text fallback is trimmed and put in upper case, so " abc " gives "ABC"; a
// number gives an empty text.
TEST(ConfigurationEntries, LinesOfTheRunTimeConfigurationFile) {
  shell::testing::TempDir dir;
  rt::TestRuntime t;
  setRuntimeConfigFile(dir.file("run.cfg"));
  struct Case {
    const char* file;  // nullptr: no file
    const char* name;
    Value fallback;
    const char* want;
  } cases[] = {
      {"VXDEBUG=on\n", "VXDEBUG", Value(), "ON"},
      {"vxdebug=on\r\nX=1", "VXDEBUG", Value(), "ON"},
      {"VXDEBUG = ON\n", "VXDEBUG", Value::text("off"), "OFF"},
      {"PROGRAMMER=\"voze zodi\"\n", "PROGRAMMER", Value(), "VOZE ZODI"},
      {"IntlLang=[german]\n", "intllang", Value(), "GERMAN"},
      {"MYVXDEBUG=OFF\nVXDEBUG=ON\n", "VXDEBUG", Value::text("none"), "NONE"},
      {"TITLE=VXDEBUG\nVXDEBUG=ON\n", "VXDEBUG", Value(), ""},
      {"VXDEBUGX=1\nVXDEBUG=ON\n", "VXDEBUG", Value(), "ON"},
      {nullptr, "VXDEBUG", Value::text(" abc "), "ABC"},
      {nullptr, "VXDEBUG", Value::number(5), ""},
  };
  for (const Case& c : cases) {
    // Removed in each round so that a case without a file does not read the one before it.
    fs::remove(dir.file("run.cfg"));
    if (c.file) dir.write("run.cfg", c.file);
    EXPECT_EQ(vxfpsrch(c.name, c.fallback), c.want) << (c.file ? c.file : "(no file)");
  }
  // Only the first 5000 bytes count.
  dir.write("run.cfg", std::string(5000, ' ') + "\nVXDEBUG=ON\n");
  // The 5000 spaces and the line break put the entry's first letter at byte 5002, just past the
  // limit, so it is not found and the result is empty.
  EXPECT_EQ(vxfpsrch("VXDEBUG"), "");
}

}  // namespace
}  // namespace program
