// The SQL connection manager and the request set-up against SQLite's ODBC driver, with a data source
// registered in ODBC files of this test program's own.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "../support/odbcfiles.h"
#include "runtime/functions.h"
#include "runtime/odbc/odbc.h"
#include "runtime/resultset.h"
#include "runtime/session/session.h"
#include "shell/handlers.h"
#include "shell/frmstatusbar.h"
#include "shell/sqlconmgr.h"
#include "shell/vxbatch.h"
#include "shell/vxsetvue.h"
#include "sqlmanagerfixture.h"

namespace shell {
namespace {

using rt::Value;
using testing::TempDir;

// The driver manager reads its files once per process, so they are set up before the first test: a SQLite
// source, and a PostgreSQL source on the port that the PostgreSQL tests start their server on.
class OdbcFiles : public ::testing::Environment {
 public:
  // The helper writes both files first and the extra entries are appended after it. The Driver
  // line of kvmssql has to repeat the section name in odbcinst.ini exactly, as that is how the
  // driver manager finds the driver.
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    kvtest::odbc::useSqliteSources(dir_->path(), {{"kvmgr", dir_->file("mgr.db")}}, {{"kvpg", postgresPort()}});
    // A source whose driver is named as one of the server kinds the program knows.
    std::ofstream(dir_->file("odbcinst.ini"), std::ios::app)
        << "[SQL Server Kv]\nDescription=SQLite under another name\nDriver=" << kvtest::odbc::kSqliteDriver << "\n";
    std::ofstream(dir_->file("odbc.ini"), std::ios::app)
        << "[kvmssql]\nDescription=test database\nDriver=SQL Server Kv\nDatabase=" << dir_->file("mssql.db") << "\n";
  }
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<TempDir> dir_;
};
// The initialiser runs before main, so the environment is registered in time for the first test.
// GoogleTest takes ownership of the object and deletes it.
const auto* const odbcFiles = ::testing::AddGlobalTestEnvironment(new OdbcFiles);

// The pause depends on the seconds elapsed and, early on, on the statement. A statement of 501
// characters sent by exec waits 5 at 0 and 8 seconds, but 1 at 8.5; a short one, or one not sent
// by exec, starts with 1. Later only the elapsed time counts: 2 at 21 seconds, 5 at 100, and 30 at
// 599, where it stays.
TEST(SqlPause, Schedule) {
  struct Case {
    double elapsed;
    size_t length;
    bool exec;
    int pause;
  } cases[] = {
      {0, 10, true, 1},    {7.9, 10, true, 1},  {0, 501, true, 5},   {8, 501, true, 5},  {0, 501, false, 1},
      {8.5, 501, true, 1}, {20, 10, true, 1},   {21, 10, false, 2},  {100, 10, true, 5}, {599, 10, true, 30},
      {5000, 10, false, 30},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sqlPause(c.elapsed, c.length, c.exec), c.pause) << c.elapsed << "s, " << c.length << " chars";
}

// The first two rows are found by their key, the third by the password handed in, as it has no key
// with an equals sign. In the braced value neither the semicolon nor the doubled brace ends the
// password, so the mask reaches to the single closing brace.
TEST(SqlMasking, PasswordsAndPasswordKeysAreHidden) {
  struct Case {
    const char* text;
    const char* password;
    const char* masked;
  } cases[] = {
      {"DSN=a;UID=b;PWD=abc;X=1", "", "DSN=a;UID=b;PWD=***;X=1"},
      {"Driver=x;password={a;b}}c};Y=2", "", "Driver=x;password=***;Y=2"},
      {"CREATE USER u PASSWORD 'hunter2'", "hunter2", "CREATE USER u PASSWORD '***'"},
      {"SELECT 1", "", "SELECT 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(maskSecrets(c.text, c.password), c.masked) << c.text;
}

// A number in any place is the percentage and texts fill the lines in turn, trimmed at the end.
// 140 is held at 100 and 12.6 rounds to 13. The filled width at 40 percent is 80 of 204, which is
// 40 percent of 200, so a small part of the width is not used for filling.
TEST(StatusBar, MessageLinesAndPercentage) {
  StatusBarView v = statusBarMessage(Value::number(40), {}, {});
  EXPECT_TRUE(v.visible);
  EXPECT_EQ(v.line1, "");
  EXPECT_EQ(v.line2, "");
  EXPECT_EQ(v.percent, 40);
  EXPECT_EQ(v.filledWidth(204), 80);
  EXPECT_EQ(statusBarMessage(Value::number(140), {}, {}).percent, 100);
  v = statusBarMessage(Value::text("Reading   "), Value::text("rows"), Value::number(12.6));
  EXPECT_EQ(v.line1, "Reading");
  EXPECT_EQ(v.line2, "rows");
  EXPECT_EQ(v.percent, 13);
  EXPECT_FALSE(statusBarMessage(Value::text(""), {}, {}).visible);
}

// The bar is reached as stored code would reach it, as a property holding an object whose method
// is called by name. What it shows is read from the host, which owns the window.
TEST_F(SqlManager, ItsProgressWindowIsTheHostsAndGoesWithTheManager) {
  Value bar;
  ASSERT_TRUE(mgr().getProperty("oBar", bar));
  ASSERT_EQ(bar.type(), rt::Type::Object);
  EXPECT_EQ(bar.asObject()->className(), "frmstatusbar");
  Value r;
  ASSERT_TRUE(bar.asObject()->callMethod("message", {Value::number(140)}, r));
  EXPECT_TRUE(host->progress().open);
  EXPECT_EQ(host->progress().percent, 100) << "a full bar stays up";
  ASSERT_TRUE(bar.asObject()->callMethod("message", {Value::text("Fetching  "), Value::text("rows"), Value::number(40)}, r));
  EXPECT_EQ(host->progress().firstLine, "Fetching");
  EXPECT_EQ(host->progress().secondLine, "rows");
  EXPECT_EQ(host->progress().percent, 40);
  mgr().Destroy();
  EXPECT_FALSE(host->progress().open) << "released with the manager";
}

TEST_F(SqlManager, ConnectsByDataSourceAndFetchesEveryRowIntoTheNamedCursor) {
  // The blanks around the name must be trimmed, since no data source is registered with them.
  ASSERT_TRUE(mgr().connect(Value::text(" kvmgr "))) << everythingShown();
  EXPECT_GT(mgr().nConnection(), 0);
  EXPECT_FALSE(mgr().flag("NewDSN"));
  // The database file lasts for the whole test program, so a table of this name may already be
  // there.
  ASSERT_TRUE(mgr().exec("DROP TABLE IF EXISTS big"));
  ASSERT_TRUE(mgr().exec("CREATE TABLE big (n INTEGER)"));
  // The recursive query counts from 1 to 250 and fills the table in one statement. The getrs below
  // must then bring all 250 rows, not only a first portion.
  ASSERT_TRUE(mgr().exec(
      "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 250) INSERT INTO big SELECT n FROM c"));
  ASSERT_TRUE(mgr().getrs("SELECT n FROM big", "allrows"));
  const rt::ResultSet* rs = rt::findCursor("allrows");
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rs->rows.size(), 250u);
  mgr().disconnect();
  EXPECT_EQ(mgr().nConnection(), 0);
  mgr().disconnect();  // a second time does nothing
  EXPECT_TRUE(boxes().empty()) << everythingShown();
}

// exec and getrs treat the same bad statement differently. exec only returns false; getrs also
// shows a box, fills the error list and writes statement and error to the batch row.
TEST_F(SqlManager, AFailingGetrsIsShownAndRecordedExecIsSilentAndAGoodOneShowsNothingOld) {
  CreateBatch();
  // getrs records its failure in the current batch row, so there has to be one.
  rt::session().byAlias("VX_Batch").appendBlank();
  set("vx_timeout", Value::number(5));
  ASSERT_TRUE(mgr().connect(Value::text("kvmgr")));
  EXPECT_FALSE(mgr().exec("SELECT * FROM no_such_table"));
  EXPECT_TRUE(boxes().empty()) << "exec shows nothing";
  EXPECT_EQ(mgr().num("nODBCErrorCount"), 0) << "and leaves the error list";

  EXPECT_FALSE(mgr().getrs("SELECT * FROM no_such_table", "x"));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].title, "SQL Error");
  std::string shown = everythingShown();
  EXPECT_NE(shown.find("Error: "), std::string::npos);
  EXPECT_NE(shown.find("was encountered during the SQL query."), std::string::npos);
  EXPECT_NE(shown.find("SELECT * FROM no_such_table"), std::string::npos);
  EXPECT_GE(mgr().num("nODBCErrorCount"), 1);
  EXPECT_TRUE(mgr().getodbcerror(1, 2).isText());
  EXPECT_EQ(mgr().getodbcerror(1, 5).type(), rt::Type::Logical);
  rt::WorkArea& b = rt::session().byAlias("VX_Batch");
  EXPECT_NE(b.get("vx_sql").asString().find("no_such_table"), std::string::npos);
  EXPECT_NE(b.get("error").asString().find("was encountered during the SQL query."), std::string::npos);

  // Cleared so that the check below sees only what the good statement shows.
  host->clearShown();
  EXPECT_TRUE(mgr().getrs("SELECT 1 AS one", "ok"));
  EXPECT_TRUE(boxes().empty()) << "a good statement shows no older error";
}

TEST_F(SqlManager, ARefusedConnectionNamesDataSourceAndUserButNeverThePassword) {
  // A working connection comes first, so that the refusal has a handle to keep.
  ASSERT_TRUE(mgr().connect(Value::text("kvmgr")));
  int before = mgr().nConnection();
  EXPECT_FALSE(mgr().connect(Value::text("no-such-dsn"), Value::text("scott"), Value::text(kSecret)));
  EXPECT_EQ(mgr().nConnection(), before);
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes()[0].title, "Connection Error");
  std::string shown = everythingShown();
  EXPECT_NE(shown.find("Unable to connect to: "), std::string::npos);
  EXPECT_NE(shown.find("DSN: no-such-dsn"), std::string::npos);
  EXPECT_NE(shown.find("UID: scott"), std::string::npos);
  EXPECT_EQ(shown.find(kSecret), std::string::npos);
  // Rows of the error list count from 1. The driver's own messages are searched too, as they are
  // kept apart from the text of the box.
  for (size_t r = 1; r <= static_cast<size_t>(mgr().num("nODBCErrorCount")); ++r)
    EXPECT_EQ(mgr().getodbcerror(r, 1).asString().find(kSecret), std::string::npos);
}

// In a dry run every statement reports success and goes to the log alone. ALTER USER is no SQLite
// statement and dry_only is never created, so both would fail if they were sent.
TEST_F(SqlManager, DryRunLogWritesStatementsMaskedAndSendsNothing) {
  ASSERT_TRUE(mgr().connect(Value::text("kvmgr")));
  // Set by hand because the logon to SQLite needed no password, while the masking has to know
  // which text to hide.
  mgr().set("cPWD", Value::text(kSecret));
  std::string log = dir.file("statements.txt");
  ASSERT_TRUE(mgr().logopen(log, true));
  EXPECT_TRUE(mgr().exec("CREATE TABLE dry_only (n INTEGER)"));
  EXPECT_TRUE(mgr().exec(std::string("ALTER USER me PASSWORD '") + kSecret + "'"));
  EXPECT_TRUE(mgr().getrs("SELECT * FROM dry_only", "d"));
  mgr().logclose();
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  std::string s = text.str();
  EXPECT_NE(s.find("CREATE TABLE dry_only (n INTEGER)\r\n"), std::string::npos);
  EXPECT_NE(s.find("/* SELECT INTO local */\r\nSELECT * FROM dry_only\r\n"), std::string::npos);
  EXPECT_EQ(s.find(kSecret), std::string::npos);
  EXPECT_NE(s.find("PASSWORD '***'"), std::string::npos);
  // Nothing was sent: the table does not exist.
  mgr().set("lNoExec", Value::logical(false));
  // Both flags are put back so that the next statement really reaches the driver, where it must
  // fail for want of the table.
  mgr().set("lLog", Value::logical(false));
  EXPECT_FALSE(mgr().exec("SELECT * FROM dry_only"));
  // A real statement is followed by GO and its timing.
  ASSERT_TRUE(mgr().logopen(log, false));
  EXPECT_TRUE(mgr().exec("SELECT 1"));
  mgr().logclose();
  std::stringstream again;
  again << std::ifstream(log).rdbuf();
  // The time taken differs from run to run, so only the text before it is compared.
  EXPECT_NE(again.str().find("SELECT 1\r\nGO\r\n/* Execution Time: "), std::string::npos);
}

// getnewhandle takes no arguments and logs on with what the last connect left in the manager's
// properties. The old handle stays open until the next getrs closes it.
TEST_F(SqlManager, AFreshHandleLogsOnAsTheLastConnectAndTheOldOneIsClosedBeforeTheNextGetrs) {
  ASSERT_TRUE(mgr().connect(Value::text("kvmgr")));
  int first = mgr().nConnection();
  mgr().getnewhandle();
  int second = mgr().nConnection();
  EXPECT_GT(second, 0);
  EXPECT_NE(second, first);
  EXPECT_TRUE(rt::odbc().isOpen(first));
  EXPECT_TRUE(mgr().getrs("SELECT 1 AS one", "fresh"));
  EXPECT_FALSE(rt::odbc().isOpen(first));
  EXPECT_EQ(mgr().aOldConnections(), std::vector<int>{0});
  // A fresh handle that is refused leaves no connection, not the handle set aside.
  mgr().set("cDSN", Value::text("no-such-dsn"));
  // The changed cDSN makes the next logon fail, and the manager must then report 0 instead of
  // falling back to the handle it had.
  mgr().set("lNotify", Value::logical(false));
  mgr().getnewhandle();
  EXPECT_EQ(mgr().nConnection(), 0);
}

// The handle is closed behind the manager's back, so the manager still holds its number. The error
// handler has to notice the lost connection and reconnect; the test asks for an open handle, not
// for a different number.
TEST_F(SqlManager, ALostConnectionIsReopenedThroughTheManager) {
  ASSERT_TRUE(mgr().connect(Value::text("kvmgr")));
  int lost = mgr().nConnection();
  rt::odbc().disconnect(lost);
  vxerroru(1466, "Connection handle is invalid.", "RUNQUERY", 12);
  EXPECT_GT(mgr().nConnection(), 0);
  EXPECT_TRUE(rt::odbc().isOpen(mgr().nConnection()));
}

// Verbs are compared whole and in capitals: "RUN" connects, but "run" and "RUN-BROWSEDATA" do not.
// The set-up succeeds either way, and its own hook runs last, after the two around the connection.
TEST_F(SqlManager, RequestSetupConnectsOnlyForTheVerbsThatNeedIt) {
  set("pf_rmon", Value::logical(true));
  set("pf_rmdsrc", Value::text("kvmgr"));
  set("pf_rmdtype", Value::text("SQLite"));
  set("pf_rmqto", Value::number(60));
  set("pf_rmdspw", Value::logical(true));
  struct Case {
    const char* verb;
    bool connects;
  } cases[] = {
      {"RUN", true},      {"PREVIEW", true},        {"SQL", true},    {"NEW", true},
      {"EDIT", true},     {"SQL-SHOW", true},       {"COUNT", false}, {"FILTER STRING", false},
      {"SAVEAS", false},  {"RUN-BROWSEDATA", false}, {"run", false},
  };
  for (const auto& c : cases) {
    // Each verb starts without a connection, as one left open by the verb before would hide
    // whether this one connects.
    mgr().disconnect();
    events().clear();
    set("rq_optbtn", Value::text(c.verb));
    EXPECT_TRUE(vxsetvue());
    EXPECT_EQ(mgr().nConnection() > 0, c.connects) << c.verb;
    std::vector<std::string> expected = c.connects
                                            ? std::vector<std::string>{"BEFORE CONNECT", "AFTER CONNECT", "REQUEST SETUP"}
                                            : std::vector<std::string>{"REQUEST SETUP"};
    EXPECT_EQ(events(), expected) << c.verb;
  }
  EXPECT_EQ(mgr().num("nQueryTimeout"), 60);
  // A connection already open: no hooks around it; the reload flag asks for a reload.
  set("rq_optbtn", Value::text("RUN"));
  // The loop ended with "run", which leaves no connection. This call opens one, so that the next
  // finds it already there.
  vxsetvue();
  events().clear();
  ASSERT_GT(mgr().nConnection(), 0);
  EXPECT_TRUE(vxsetvue(Value::logical(true)));
  EXPECT_EQ(events(), std::vector<std::string>{"REQUEST SETUP"});
  EXPECT_EQ(t->names().value("rq_viewload").asString(), "Need Reload");
  // Remote data off: no connection.
  mgr().disconnect();
  set("pf_rmon", Value::logical(false));
  events().clear();
  EXPECT_TRUE(vxsetvue());
  EXPECT_EQ(mgr().nConnection(), 0);
  EXPECT_EQ(events(), std::vector<std::string>{"REQUEST SETUP"});
  EXPECT_TRUE(boxes().empty()) << everythingShown();
}

// A refusal does not stop the set-up: it returns true, and the hook after the connection runs
// although none was made. The user only gets a message that work can go on.
TEST_F(SqlManager, ARefusedRequestConnectionIsReportedAndTheSetupGoesOn) {
  set("pf_rmon", Value::logical(true));
  set("pf_rmdsrc", Value::text("no-such-dsn"));
  set("pf_rmdtype", Value::text("SQL Server"));
  set("pf_rmuseid", Value::logical(true));
  set("pf_rmuid", Value::text("scott"));
  set("rq_optbtn", Value::text("RUN"));
  EXPECT_TRUE(vxsetvue());
  EXPECT_EQ(mgr().nConnection(), 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"BEFORE CONNECT", "AFTER CONNECT", "REQUEST SETUP"}));
  std::string shown = everythingShown();
  EXPECT_NE(shown.find("There was a problem communicating with the server. You can continue"), std::string::npos)
      << shown;
  EXPECT_EQ(mgr().text("cSQLVersion"), "") << "no probe without a connection";
}

}  // namespace
}  // namespace shell
