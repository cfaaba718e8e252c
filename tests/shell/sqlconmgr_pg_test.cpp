// The SQL connection manager against a PostgreSQL server that each test starts for itself on the port of
// the data source "kvpg": logons, and statements polled on an asynchronous connection, with the run's
// clock injected so that no wait is real.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "runtime/expr/chars.h"
#include "runtime/odbc/diagnostics.h"
#include "runtime/odbc/odbc.h"
#include "runtime/resultset.h"
#include "runtime/session/session.h"
#include "shell/password.h"
#include "shell/vxbatch.h"
#include "shell/vxsetvue.h"
#include "shell/vxtables.h"
#include "sqlmanagerfixture.h"

namespace shell {
namespace {

using kvtest::pg::kPassword;
using kvtest::pg::kUser;

// Each test gets a new, empty server, so tables made by one test are not there for the next and
// need no dropping.
class PgManager : public SqlManager {
 protected:
  void SetUp() override {
    server = std::make_unique<kvtest::pg::Server>();
    std::string why;
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without its
    // server.
    ASSERT_TRUE(server->start(why, postgresPort())) << why;
  }
  // A connection the test opens itself, in asynchronous mode, handed to the manager as a host's handle.
  int hostHandle() {
    // EXPECT is used here because the ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    int h = rt::odbc().connectString(server->connectionString());
    EXPECT_GT(h, 0);
    rt::odbc().setProp(h, "Asynchronous", Value::logical(true));
    mgr().set("nConnection", Value::number(h));
    mgr().set("lExternalConnection", Value::logical(true));
    return h;
  }
  // The first wait of a statement presses Esc, answered Yes.
  void escapeOnFirstWait() {
    // The clock's own sleep is kept and still called, so the run's time moves on as usual. Only
    // the first wait presses Esc; later ones are just counted, which lets a test tell whether the
    // statement went on being polled.
    auto advance = t->clock().sleep;
    t->clock().sleep = [this, advance](int64_t ms) {
      advance(ms);
      ++waits;
      if (waits == 1) {
        // The answer is queued before escape is called, since the question is asked within that
        // call.
        host->queue(rt::Answer::button(1));
        mgr().escape();
      }
    };
  }
  std::unique_ptr<kvtest::pg::Server> server;
  int waits = 0;
};

// Three logons follow one another: by data source, by connection string and with a wrong password.
// The last must leave the handle of the second in place, and everything the refusal wrote is then
// searched for the password.
TEST_F(PgManager, LogsOnByDataSourceOrByConnectionStringAndARefusalShowsNoPassword) {
  ASSERT_TRUE(mgr().connect(Value::text("kvpg"), Value::text(kUser), Value::text(kPassword))) << everythingShown();
  ASSERT_TRUE(mgr().getrs("SELECT current_user AS who", "who"));
  EXPECT_EQ(std::string(rt::chars::trim(rt::findCursor("who")->rows.at(0).at(0).asString())), kUser);
  int first = mgr().nConnection();

  // A connection string logs on alone: the data source, user and password given with it are only kept.
  ASSERT_TRUE(mgr().connect(Value::text("nowhere"), Value::text("nobody"), Value::text("none"),
                            Value::text(server->connectionString())))
      << everythingShown();
  EXPECT_NE(mgr().nConnection(), first);
  EXPECT_EQ(mgr().text("cDSN"), "nowhere");
  EXPECT_EQ(mgr().text("cUID"), "nobody");
  // The data source "nowhere" could not answer this, so the connection string was the one used.
  ASSERT_TRUE(mgr().getrs("SELECT 7 AS seven", "seven"));

  // A wrong password: no connection, the box names data source and user, and the password is nowhere.
  CreateBatch();
  // The batch table needs a row before the refusal, so that its vx_sql and error fields can be
  // read afterwards.
  rt::session().byAlias("VX_Batch").appendBlank();
  std::string log = dir.file("statements.txt");
  ASSERT_TRUE(mgr().logopen(log));
  const std::string wrong = "Wrong-Pg-Secret-41";
  int before = mgr().nConnection();
  host->clearShown();
  EXPECT_FALSE(mgr().connect(Value::text("kvpg"), Value::text(kUser), Value::text(wrong)));
  EXPECT_EQ(mgr().nConnection(), before);
  ASSERT_FALSE(boxes().empty());
  EXPECT_EQ(boxes()[0].title, "Connection Error");
  std::string shown = everythingShown();
  EXPECT_NE(shown.find("DSN: kvpg"), std::string::npos) << shown;
  EXPECT_NE(shown.find(std::string("UID: ") + kUser), std::string::npos);
  EXPECT_GE(mgr().num("nODBCErrorCount"), 1) << "the server's refusal was read";
  mgr().logclose();
  std::stringstream logText;
  logText << std::ifstream(log).rdbuf();
  rt::WorkArea& row = rt::session().byAlias("VX_Batch");
  // All the places a refusal can reach are joined into one text, so that a single search covers
  // them: what was shown, the statement log, the batch row, the manager's error list and the run's
  // last error.
  std::string everywhere = shown + logText.str() + row.get("vx_sql").asString() + row.get("error").asString();
  for (int r = 1; r <= mgr().num("nODBCErrorCount"); ++r) everywhere += mgr().getodbcerror(r, 1).asString();
  // Checked before the details are read, so that the array searched below belongs to this refusal
  // and not to an older error.
  ASSERT_EQ(t->get<rt::LastErrorDetails>().number, 1526) << "the refusal is the last error";
  const rt::Array aerror = t->get<rt::LastErrorDetails>().toArray();  // what AERROR() reports
  for (const Value& v : aerror.items())
    if (v.isText()) everywhere += v.asString();
  EXPECT_EQ(everywhere.find(wrong), std::string::npos);
}

TEST_F(PgManager, APassThroughUserLogsOnWithThePasswordTypedAtTheLogon) {
  set("pf_rmon", Value::logical(true));
  set("pf_rmdsrc", Value::text("kvpg"));
  set("pf_rmdtype", Value::text("PostgreSQL"));
  set("lg_passthr", Value::logical(true));
  set("lg_userid", Value::text(kUser));
  set("lg_passwrd", Value::text("not-the-server-password"));
  set("rq_optbtn", Value::text("RUN"));
  // lg_passwrd holds a password the server would refuse, so a connection can only come from the
  // one kept here.
  t->get<LogonSecret>().typed = kPassword;
  EXPECT_TRUE(vxsetvue());
  EXPECT_GT(mgr().nConnection(), 0) << everythingShown();
  EXPECT_EQ(mgr().text("cUID"), kUser);
}

// The statement would sleep ten seconds on the server. Esc at the first pause, answered Yes, must
// end it, make exec return false and leave the connection usable.
TEST_F(PgManager, EscapeEndsAStatementPolledOnAnAsynchronousConnection) {
  hostHandle();
  escapeOnFirstWait();
  const int64_t start = t.nowMillis();
  EXPECT_FALSE(mgr().exec("SELECT pg_sleep(10)"));
  EXPECT_EQ(waits, 1) << "the first pause ended the wait";
  EXPECT_LT(t.nowMillis() - start, 10000) << "the run's clock did not wait out the statement";
  bool asked = false;
  // The question may stand among other boxes, so the whole list is searched for its title.
  for (const auto& b : boxes()) asked |= b.title == "Cancel SQL?";
  EXPECT_TRUE(asked);
  EXPECT_FALSE(mgr().flag("lCancel")) << "cancel clears the request";
  EXPECT_TRUE(mgr().exec("SELECT 1")) << "the connection answers again";
}

// Here the manager made the connection itself and can repeat the logon. After the cancel it takes
// a fresh handle and sets the slow one aside in aOldConnections.
TEST_F(PgManager, ACancelledAsynchronousGetrsMovesToAFreshHandle) {
  ASSERT_TRUE(mgr().connect(Value::text("kvpg"), Value::text(kUser), Value::text(kPassword)));
  int slow = mgr().nConnection();
  // The manager logs on first and the handle is switched afterwards, so the logon it has to repeat
  // is known to it.
  rt::odbc().setProp(slow, "Asynchronous", Value::logical(true));
  escapeOnFirstWait();
  EXPECT_FALSE(mgr().getrs("SELECT pg_sleep(10) AS slept", "slept", true));
  int fresh = mgr().nConnection();
  EXPECT_GT(fresh, 0);
  EXPECT_NE(fresh, slow);
  EXPECT_EQ(mgr().aOldConnections(), std::vector<int>{slow});
  ASSERT_TRUE(mgr().getrs("SELECT 42 AS answer", "answer"));
  EXPECT_EQ(rt::findCursor("answer")->rows.at(0).at(0).asNumber(), 42);
  EXPECT_FALSE(rt::odbc().isOpen(slow)) << "the handle set aside is closed before the next getrs";
  // The list is not emptied: a single 0 stands where the closed handle was.
  EXPECT_EQ(mgr().aOldConnections(), std::vector<int>{0});
}

// With a time-out of 1 the ten-second statement must fail before 3000 ms have passed on the run's
// clock. Unlike Esc, this asks nothing and shows no box, and the connection must still answer
// afterwards.
TEST_F(PgManager, AStatementStillRunningAfterTheQueryTimeOutFails) {
  hostHandle();
  mgr().set("nQueryTimeout", Value::number(1));
  const int64_t start = t.nowMillis();
  EXPECT_FALSE(mgr().exec("SELECT pg_sleep(10)"));
  EXPECT_LT(t.nowMillis() - start, 3000);
  EXPECT_TRUE(boxes().empty()) << everythingShown();
  mgr().set("nQueryTimeout", Value::number(0));
  EXPECT_TRUE(mgr().exec("SELECT 1"));
}

TEST_F(PgManager, TheTableListOfTheServerHasTablesAndViews) {
  ASSERT_TRUE(mgr().connect(Value::text("kvpg"), Value::text(kUser), Value::text(kPassword)));
  ASSERT_TRUE(mgr().exec("CREATE TABLE listed (n integer)"));
  ASSERT_TRUE(mgr().exec("CREATE VIEW listed_view AS SELECT n FROM listed"));
  set("pf_rmdtype", Value::text("PostgreSQL"));
  ASSERT_TRUE(VXTables(mgr().nConnection(), "tablist"));
  const rt::ResultSet* rs = rt::findCursor("tablist");
  ASSERT_NE(rs, nullptr);
  int owner = rs->columnIndex("table_owner"), name = rs->columnIndex("table_name");
  // The positions are fixed as well as the names, because the type is read below by its position,
  // 3.
  ASSERT_EQ(owner, 1);
  ASSERT_EQ(name, 2);
  // Keyed by name, so other tables in the list do no harm. A name that is missing reads as an
  // empty text and fails the comparison.
  std::map<std::string, std::string> types;
  for (const auto& row : rs->rows)
    types[std::string(rt::chars::trim(row.at(name).asString()))] = rt::chars::trim(row.at(3).asString());
  EXPECT_EQ(types["listed"], "TABLE");
  EXPECT_EQ(types["listed_view"], "VIEW");
}

}  // namespace
}  // namespace shell
