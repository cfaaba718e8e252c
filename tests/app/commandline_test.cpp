/*
 * Checks the command line at two levels. The CommandLine tests call the parser, the display choice
 * and the usage text directly; the Kelvane tests start the built program on a private copy of the
 * installation and judge it by its exit status, its output and the files it leaves. In these runs
 * status 2 means that the command line or password file was refused, 1 that the run itself failed,
 * and 0 success. Most setup is done by writing files into the copy before the program starts, so
 * the order of writes and runs within a test matters.
 */
#include "app/commandline.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/password.h"
#include "shell/site.h"
#include "shell/vxbatch.h"
#include "kelvanerun.h"

namespace app {
namespace {

// The arguments start after the program's name, which is not passed. They are copied into strings
// because the parser takes a vector of them.
CommandLine parse(std::initializer_list<const char*> args) {
  return parseCommandLine(std::vector<std::string>(args.begin(), args.end()));
}

// Mixes the short form, the long form with a separate value and the form with "=", so that each
// way of giving a value is covered.
TEST(CommandLine, MapsOntoTheSevenParametersOfTheEntryCall) {
  CommandLine cl = parse({"-f", "REQUEST", "--user", "jsmith", "--dept=Sales", "-c", "vxconfig", "-r", "monthly",
                          "--timeout", "30", "--macros"});
  ASSERT_EQ(cl.error, "");
  const program::EntryParameters& e = cl.entry;
  EXPECT_EQ(e.function.asString(), "REQUEST");
  EXPECT_EQ(e.userId.asString(), "jsmith");
  EXPECT_EQ(e.department.asString(), "Sales");
  EXPECT_EQ(e.config.asString(), "vxconfig");
  EXPECT_EQ(e.request.asString(), "monthly");
  // A single request travels in `request`; the array is made only for several.
  EXPECT_EQ(e.requests, nullptr);
  EXPECT_EQ(e.timeout.asNumber(), 30);
  EXPECT_TRUE(e.macroOk.asLogical());
  EXPECT_FALSE(cl.headless);
}

// No function word is given here, yet there is no error, because --batch supplies a table. With
// neither, the parser refuses, as the cases of BadCommandLinesSayWhy show.
TEST(CommandLine, LeftOutParametersAreFalse) {
  // A caller's command table holds the function word of each of its rows.
  CommandLine cl = parse({"--headless", "--batch", "mine.dbf"});
  ASSERT_EQ(cl.error, "");
  EXPECT_TRUE(cl.headless);
  for (const rt::Value* v : {&cl.entry.function, &cl.entry.userId, &cl.entry.department, &cl.entry.config,
                             &cl.entry.request, &cl.entry.timeout, &cl.entry.macroOk}) {
    // The type is checked as well as the value: a parameter left out is a logical false, not an
    // empty string or a zero.
    EXPECT_EQ(v->type(), rt::Type::Logical);
    EXPECT_FALSE(v->asLogical());
  }
}

TEST(CommandLine, SeveralRequestsMakeAOneColumnArray) {
  // The first plain word is the function, and "--" ends the options, so "-odd-name" counts as a
  // request despite its dash.
  CommandLine cl = parse({"REQUEST", "sales", "-r", "stock", "--", "-odd-name"});
  ASSERT_EQ(cl.error, "");
  EXPECT_EQ(cl.entry.function.asString(), "REQUEST");
  ASSERT_NE(cl.entry.requests, nullptr);
  EXPECT_FALSE(cl.entry.requests->twoDimensional());
  std::vector<std::string> names;
  for (const rt::Value& v : cl.entry.requests->items()) names.push_back(v.asString());
  EXPECT_EQ(names, (std::vector<std::string>{"stock", "sales", "-odd-name"}))
      << "named requests first, then the words after the function";

  // With -f given, the first plain word is no longer read as the function but as a request.
  cl = parse({"-f", "UTILITIES", "reindex"});
  EXPECT_EQ(cl.entry.function.asString(), "UTILITIES");
  EXPECT_EQ(cl.entry.request.asString(), "reindex") << "--function takes the function's place";
}

// The time-outs lie just outside what is accepted: a fraction, one below 0 and one above 9999.
// "-1" is also taken as the option's value, not as an unknown option. The option errors come
// first: "--bogus" has no function word either, but the option is what gets reported. A blank
// function word counts as none.
TEST(CommandLine, BadCommandLinesSayWhy) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--user"}, "option --user needs a value: ID"},
      {{"--timeout", "2.5"}, "the time-out must be a whole number of seconds from 0 to 9999, not \"2.5\""},
      {{"--timeout", "-1"}, "the time-out must be a whole number of seconds from 0 to 9999, not \"-1\""},
      {{"--timeout", "10000"}, "the time-out must be a whole number of seconds from 0 to 9999, not \"10000\""},
      {{"--macros=yes"}, "option --macros takes no value"},
      {{"--home", "X"}, "no function word: say what to do (REQUEST, IMPORT, DATA ITEM, UTILITIES or UPDATE)"},
      {{"-f", " "}, "no function word: say what to do (REQUEST, IMPORT, DATA ITEM, UTILITIES or UPDATE)"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseCommandLine(c.args).error, c.error) << c.args.front();
}

// An explicit wish for offscreen wins even when a display is set. Otherwise one display setting, X
// or Wayland, is enough for a window, and an empty setting counts as unset.
TEST(CommandLine, OffscreenWhenAskedOrWithoutADisplay) {
  EXPECT_TRUE(useOffscreen(true, ":0", nullptr));
  EXPECT_TRUE(useOffscreen(false, nullptr, nullptr));
  EXPECT_TRUE(useOffscreen(false, "", ""));
  EXPECT_FALSE(useOffscreen(false, ":99", nullptr));
  EXPECT_FALSE(useOffscreen(false, nullptr, "wayland-0"));
}

// The names are listed by hand, so a new option is checked here only once it is added to the list.
TEST(CommandLine, HelpListsEveryOption) {
  std::string help = usageText();
  for (const char* o : {"--function", "--user", "--dept", "--config", "--request", "--timeout", "--macros",
                        "--headless", "--log", "--help", "--version"})
    EXPECT_NE(help.find(o), std::string::npos) << o;
}

TEST(Kelvane, HeadlessHelpWorksWithoutADisplay) {
  std::string out;
  EXPECT_EQ(runKelvane("--headless --help", out), 0);
  EXPECT_NE(out.find("usage: kelvane"), std::string::npos) << out;
  EXPECT_NE(out.find("--headless"), std::string::npos);
  EXPECT_EQ(runKelvane("--timeout soon", out), 2);
  EXPECT_NE(out.find("the time-out must be"), std::string::npos) << out;
  // Without a function word: why, and the usage that lists the function words and options.
  EXPECT_EQ(runKelvane("--headless --home /nonexistent", out), 2);
  EXPECT_NE(out.find("kelvane: no function word"), std::string::npos) << out;
  EXPECT_NE(out.find(usageText()), std::string::npos) << out;
}

TEST(Kelvane, HeadlessRunWritesWhatItShowsToTheLog) {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a pointer
  // to a literal.
  char dir[] = "/tmp/kv_app_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string log = std::string(dir) + "/run.log";
  std::string out;
  Installation home;
  // Nobody to answer the logon and no password: a clear refusal.
  EXPECT_EQ(runKelvane("--headless --home " + home.path() + " --log " + log + " --user ADMIN REQUEST monthly", out), 1)
      << out;
  std::ifstream refused(log);
  std::stringstream refusal;
  refusal << refused.rdbuf();
  EXPECT_NE(refusal.str().find("KV_PASSWORD"), std::string::npos) << refusal.str();

  // The temporary stream closes at the end of the statement, so the setting is on disk before the
  // next run starts.
  std::ofstream(home.path() + "/KELVANE.CFG") << "TrustedLogon=ON\n";
  EXPECT_EQ(runKelvane("--headless --home " + home.path() + " --log " + log + " --user ADMIN REQUEST", out), 0)
      << out;
  // A request the installation does not hold: said, and the run fails.
  EXPECT_EQ(runKelvane("--headless --home " + home.path() + " --log " + log + " --user ADMIN REQUEST monthly", out), 1)
      << out;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("status Ready"), std::string::npos) << text.str();
  // The request was given as "monthly"; the message shows it in capitals.
  EXPECT_NE(text.str().find("Could not find Request MONTHLY."), std::string::npos) << text.str();
  // Installation deletes any bundled support.htm and writes "Test Site" into the site file, so
  // finding both here shows that a run made the page from this copy's site.
  EXPECT_NE(home.read("support.htm").find("Test Site"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// The administrator's password of an installation copy, replaced by a known one.
void setAdminPassword(const std::string& home, const std::string& password) {
  rt::Runtime runtime;
  // The session calls below need this runtime in force, so the scope must outlive them.
  rt::RuntimeScope scope(runtime);
  rt::UseOptions o;
  o.alias = "USERS";
  o.area = 0;
  rt::WorkArea& users = rt::session().use(home + "/VXUSERTB.DBF", o);
  // Comparing only the start ignores the blanks that pad a fixed-width field, but it also matches
  // a longer ID such as ADMIN2. The column receives the hash, not the password itself.
  for (users.goTop(); !users.eof(); users.skip())
    if (users.get("lg_userid").asString().rfind("ADMIN", 0) == 0) users.replace("lg_passwrd", rt::Value::text(shell::hashPassword(password)));
  // The table is closed before the caller starts the program, which opens the same file in another
  // process.
  rt::session().closeAll();
}

TEST(Kelvane, AnUnattendedLogonTakesItsPasswordFromTheEnvironmentOrAnOwnerOnlyFile) {
  Installation home;
  setAdminPassword(home.path(), "Tr0ub4dor&3");
  std::string log = home.path() + "/run.log", out;
  std::string args = "--headless --home " + home.path() + " --log " + log + " --user ADMIN ";
  std::string file = home.path() + "/pw.txt";
  // The line break at the end is deliberate: the logon below succeeds, so it does not count as
  // part of the password.
  std::ofstream(file) << "Tr0ub4dor&3\n";
  // Group and others may read the file at 0644, so the program refuses it with status 2 before any
  // logon; at 0600 the same file is accepted.
  chmod(file.c_str(), 0644);
  EXPECT_EQ(runKelvane(args + "--password-file " + file + " REQUEST", out), 2) << out;
  EXPECT_NE(out.find("readable by its owner only"), std::string::npos) << out;
  chmod(file.c_str(), 0600);
  EXPECT_EQ(runKelvane(args + "--password-file " + file + " REQUEST", out), 0) << out << home.read("run.log");
  // With neither file nor environment the logon fails, which shows that the success above came
  // from the file.
  EXPECT_EQ(runKelvane(args + "REQUEST", out), 1) << out;
  // The environment's password, right and wrong; the log never holds it.
  EXPECT_EQ(setenv("KV_PASSWORD", "Tr0ub4dor&3", 1), 0);
  EXPECT_EQ(runKelvane(args + "REQUEST", out), 0) << out;
  EXPECT_EQ(setenv("KV_PASSWORD", "wrong", 1), 0);
  EXPECT_EQ(runKelvane(args + "REQUEST", out), 1) << out;
  // Removed again so that later tests in this process do not inherit a password.
  unsetenv("KV_PASSWORD");
  std::string written = home.read("run.log") + home.read("VXERROR.LOG");
  // Only the part before the "&" is searched for, so a copy with that character escaped would be
  // found too.
  EXPECT_EQ(written.find("Tr0ub4dor"), std::string::npos);
  // The failed logons must still leave a trace that names the user.
  EXPECT_NE(home.read("VXERROR.LOG").find("ADMIN"), std::string::npos);
}

// Nobody can fill in the form in a headless run, so it ends with status 1 before it reaches
// "Ready" and leaves no site file behind.
TEST(Kelvane, WithoutASiteFileTheSiteFormIsShownAndTheRunEnds) {
  Installation home(/*withSite=*/false);
  std::string out;
  EXPECT_EQ(runKelvane("--headless --home " + home.path() + " --log " + home.path() + "/run.log REQUEST", out), 1)
      << out;
  std::string log = home.read("run.log");
  EXPECT_NE(log.find("input [Kelvane! Site Information]"), std::string::npos) << log;
  EXPECT_EQ(log.find("status Ready"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(home.path() + "/VXAPP.INI"));
}

TEST(Kelvane, EntryCallRefusalsAndTheCommandTable) {
  char dir[] = "/tmp/kv_app_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string log = std::string(dir) + "/run.log";
  // Reads the file anew at each call, because the runs in between change it.
  auto logText = [&] {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  std::string out;
  Installation home;
  // REPORT passes the command line parser; the refusal comes from the entry call, hence status 1
  // and not 2.
  EXPECT_EQ(runKelvane("--headless --home " + home.path() + " --log " + log + " REPORT", out), 1) << out;
  EXPECT_NE(logText().find("Application must be started using \"DO VERARUD\"..."), std::string::npos) << logText();

  // The request's PDF needs no printer, so the run succeeds also on a machine without one.
  std::ofstream(home.path() + "/KELVANE.CFG") << "TrustedLogon=ON\n";
  EXPECT_EQ(runKelvane("--headless --home " + home.path() + " --user ADMIN --dump-batch --log " + log + " REQUEST 'sales by make'", out), 0)
      << out << logText();
  // The dumped row holds the request's name in capitals, the default action RUN and the logon's
  // user, separated by tabs.
  EXPECT_NE(out.find("request=SALES BY MAKE\taction=RUN\tuser_id=ADMIN\tuse_login=.T.\n"), std::string::npos) << out;

  // A caller's own command table goes through the same checks.
  std::string table = std::string(dir) + "/mybatch.dbf";
  {
    auto fields = shell::batchFields();
    // Dropping one field from the full list makes a table that is valid in itself but lacks a
    // column the program checks for.
    std::erase_if(fields, [](const rt::FieldDef& f) { return f.name == "HEADING"; });
    rt::Table::create(table, fields);
  }
  EXPECT_EQ(runKelvane("--headless --home " + home.path() + " --log " + log + " --batch " + table + " REQUEST", out), 1) << out;
  EXPECT_NE(logText().find("VX_Batch field HEADING does not exist."), std::string::npos) << logText();
  std::filesystem::remove_all(dir);
}

TEST(Kelvane, AHeadlessEditRowShowsTheEditorAndEndsWithoutWaiting) {
  char dir[] = "/tmp/kv_app_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string log = std::string(dir) + "/run.log";
  const std::string table = std::string(dir) + "/edit.dbf";
  {
    // The block ends this runtime, with its tables closed, before the program opens the file.
    rt::Runtime runtime;
    rt::RuntimeScope scope(runtime);
    rt::Table::create(table, shell::batchFields());
    rt::UseOptions o;
    o.alias = "EDITROWS";
    o.area = 0;
    rt::WorkArea& rows = rt::session().use(table, o);
    // The replacements below fill the row just appended, so this has to come first.
    rows.appendBlank();
    rows.replace("request", rt::Value::text("SALES BY MAKE"));
    rows.replace("action", rt::Value::text("EDIT"));
    rows.replace("user_id", rt::Value::text("ADMIN"));
    rows.replace("use_login", rt::Value::logical(true));
    rt::session().closeAll();
  }
  Installation home;
  std::ofstream(home.path() + "/KELVANE.CFG") << "TrustedLogon=ON\n";
  std::string out;
  // Status 0 shows that the editor was shown and the run ended by itself, with nobody there to
  // close it.
  EXPECT_EQ(runKelvane("--headless --home " + home.path() + " --log " + log + " --batch " + table + " REQUEST", out), 0)
      << out;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Design Preview for SALES BY MAKE"), std::string::npos) << text.str();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace app
