// The pass-through functions against a PostgreSQL server that the tests start for themselves
// (support/pgserver.h). A server that cannot start fails the tests.

#include <gtest/gtest.h>

#include <memory>

#include "../../support/pgserver.h"
#include "passthrough.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"

using namespace kvtest;
using kvtest::pg::kPassword;
using kvtest::pg::Server;
using kvtest::pg::kUser;

namespace {

class Postgres : public ::testing::Test {
 protected:
  // One server for every test of the suite in this process.
  static void SetUpTestSuite() {
    server_ = std::make_unique<Server>();
    if (!server_->start(why_)) server_.reset();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override { ASSERT_TRUE(server_) << why_; }

  int open() {
    int h = code("SQLSTRINGCONNECT", {T(server_->connectionString())});
    EXPECT_GT(h, 0) << allErrorText();
    return h;
  }

  static std::unique_ptr<Server> server_;
  static std::string why_;
  rt::TestRuntime rt;
};

std::unique_ptr<Server> Postgres::server_;
std::string Postgres::why_;

TEST_F(Postgres, AsynchronousSleepIsStillRunningUntilCancelled) {
  int h = open();
  ASSERT_EQ(1, code("SQLSETPROP", {N(h), T("Asynchronous"), rt::Value::logical(true)}));
  EXPECT_EQ(0, code("SQLEXEC", {N(h), T("SELECT pg_sleep(5) AS slept"), T("sleepy")}));
  // A poll while the server sleeps: still running.
  EXPECT_EQ(0, code("SQLEXEC", {N(h), T("SELECT pg_sleep(5) AS slept"), T("sleepy")}));
  EXPECT_TRUE(call("SQLGETPROP", {N(h), T("ConnectBusy")}).asLogical());

  EXPECT_EQ(1, code("SQLCANCEL", {N(h)}));
  // The statement ended by the cancel, not by running out its five seconds: the server said so, and it
  // delivered no result.
  EXPECT_FALSE(call("SQLGETPROP", {N(h), T("ConnectBusy")}).asLogical());
  EXPECT_NE(std::string::npos, allErrorText().find("cancel")) << allErrorText();
  EXPECT_FALSE(hasCursor("sleepy"));

  // The connection takes the next statement.
  EXPECT_EQ(0, code("SQLEXEC", {N(h), T("SELECT 41 + 1 AS answer")}));
  int rc = 0;
  while ((rc = code("SQLEXEC", {N(h), T("SELECT 41 + 1 AS answer")})) == 0) {
  }
  EXPECT_EQ(1, rc) << allErrorText();
  EXPECT_EQ(42, cursor("SQLRESULT").rows.at(0).at(0).asInteger());
}

TEST_F(Postgres, ClosingAConnectionOrTheRunStopsItsStatement) {
  {
    rt::TestRuntime inner;  // a run that ends while its statement sleeps
    int h = open();
    ASSERT_EQ(1, code("SQLSETPROP", {N(h), T("Asynchronous"), rt::Value::logical(true)}));
    EXPECT_EQ(0, code("SQLEXEC", {N(h), T("SELECT pg_sleep(5)")}));
  }
  int h = open();
  ASSERT_EQ(1, code("SQLSETPROP", {N(h), T("Asynchronous"), rt::Value::logical(true)}));
  EXPECT_EQ(0, code("SQLEXEC", {N(h), T("SELECT pg_sleep(5)")}));
  EXPECT_EQ(1, code("SQLDISCONNECT", {N(h)}));

  // Neither sleep is left on the server.
  int watch = open();
  ASSERT_EQ(1,
            code("SQLEXEC", {N(watch), T("SELECT count(*) AS n FROM pg_stat_activity WHERE state = 'active' "
                                         "AND query LIKE 'SELECT pg_sleep%'")}))
      << allErrorText();
  EXPECT_EQ(0, cursor("SQLRESULT").rows.at(0).at(0).asNumber());
}

TEST_F(Postgres, TwoResultSetsOfOneBatch) {
  int h = open();
  const char* batch = "SELECT 1 AS a; SELECT 'x'::varchar(5) AS b, 2 AS c";
  // In batch mode both arrive at once, the second under the next name of the series.
  EXPECT_EQ(2, code("SQLEXEC", {N(h), T(batch), T("res")})) << allErrorText();
  EXPECT_EQ(1, cursor("res").rows.at(0).at(0).asInteger());
  EXPECT_EQ("x    ", cursor("res1").rows.at(0).at(0).asString());
  EXPECT_EQ(2, cursor("res1").rows.at(0).at(1).asInteger());
  // Each set is a cursor of its own work area; the last one made is the selected area.
  rt::Session& s = rt::session();
  ASSERT_TRUE(s.find("res") && s.find("res1"));
  EXPECT_NE(s.find("res")->number(), s.find("res1")->number());
  EXPECT_EQ(s.find("res1")->number(), s.selected());
  EXPECT_EQ(1, rt::Expr::compile("res.a").eval().asNumber());
  EXPECT_EQ(2, rt::Expr::compile("c").eval().asNumber());

  // Without batch mode the second waits for SQLMORERESULTS.
  ASSERT_EQ(1, code("SQLSETPROP", {N(h), T("BatchMode"), rt::Value::logical(false)}));
  EXPECT_EQ(1, code("SQLEXEC", {N(h), T(batch), T("one")})) << allErrorText();
  EXPECT_TRUE(hasCursor("one"));
  EXPECT_FALSE(hasCursor("one1"));
  EXPECT_EQ(1, code("SQLMORERESULTS", {N(h)})) << allErrorText();
  EXPECT_EQ("x    ", cursor("one1").rows.at(0).at(0).asString());
  EXPECT_EQ(2, code("SQLMORERESULTS", {N(h)}));
}

TEST_F(Postgres, ServerTypesMapWithNulls) {
  int h = open();
  ASSERT_EQ(1, code("SQLEXEC",
                    {N(h), T("CREATE TEMP TABLE ty (code char(5), name varchar(300), amount numeric(10,2), "
                             "huge numeric(30,5), cash money, n int, big bigint, f double precision, "
                             "flag boolean, born date, seen timestamp, raw bytea)")}))
      << allErrorText();
  ASSERT_EQ(
      1,
      code(
          "SQLEXEC",
          {N(h),
           T("INSERT INTO ty VALUES ('AB', 'long \xc3\xa9\xe2\x82\xac', -1234.56, 1.5, 12.34, 7, 9000000000, "
             "2.25, true, '2023-12-31', '2023-12-31 23:59:58', '\\x0001ff'), "
             "(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)")}))
      << allErrorText();
  ASSERT_EQ(1, code("SQLEXEC", {N(h), T("SELECT * FROM ty ORDER BY n NULLS LAST"), T("ty")}))
      << allErrorText();
  const auto& rs = cursor("ty");
  struct Expect {
    char type;
    int width, decimals;
  };
  const Expect want[] = {{'C', 5, 0},  {'M', 4, 0}, {'N', 12, 2}, {'B', 8, 5}, {'Y', 8, 4}, {'I', 4, 0},
                         {'N', 20, 0}, {'B', 8, 0}, {'L', 1, 0},  {'D', 8, 0}, {'T', 8, 0}, {'G', 4, 0}};
  ASSERT_EQ(std::size(want), rs.columns.size());
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(rs.columns[i].name);
    EXPECT_EQ(want[i].type, rs.columns[i].type);
    EXPECT_EQ(want[i].width, rs.columns[i].width);
    EXPECT_EQ(want[i].decimals, rs.columns[i].decimals);
    EXPECT_TRUE(rs.rows.at(1).at(i).isNull());
    EXPECT_EQ(want[i].type, rs.rows.at(1).at(i).typeLetter());
  }
  const auto& r = rs.rows.at(0);
  EXPECT_EQ("AB   ", r[0].asString());
  EXPECT_EQ("long \xc3\xa9\xe2\x82\xac", r[1].asString());  // UTF-8 both ways
  EXPECT_DOUBLE_EQ(-1234.56, r[2].asNumber());
  EXPECT_EQ(123400, r[4].currencyScaled());
  EXPECT_EQ(7, r[5].asInteger());
  EXPECT_DOUBLE_EQ(9000000000.0, r[6].asNumber());
  EXPECT_TRUE(r[8].asLogical());
  EXPECT_EQ(rt::julianFromYmd(2023, 12, 31), r[9].julianDay());
  EXPECT_EQ(rt::dateTimeFrom(rt::julianFromYmd(2023, 12, 31), (23 * 3600 + 59 * 60 + 58) * 1000LL),
            r[10].millis());
  EXPECT_EQ(std::string("\x00\x01\xff", 3), r[11].asString());
  // The server holds characters, not bytes taken one by one.
  ASSERT_EQ(1, code("SQLEXEC", {N(h), T("SELECT char_length(name) AS n FROM ty WHERE code = 'AB'")}));
  EXPECT_EQ(7, cursor("SQLRESULT").rows.at(0).at(0).asInteger());
}

TEST_F(Postgres, QueryTimeoutEndsAStatement) {
  int h = open();
  ASSERT_EQ(1, code("SQLSETPROP", {N(h), T("QueryTimeOut"), N(1)}));
  EXPECT_EQ(-1, code("SQLEXEC", {N(h), T("SELECT pg_sleep(5)")}));
  EXPECT_EQ(rt::err::OdbcError, lastError().number);
  EXPECT_FALSE(lastError().odbc.empty());
}

TEST_F(Postgres, LoginsNeverShowThePassword) {
  int h = open();
  EXPECT_EQ(std::string::npos, call("SQLGETPROP", {N(h), T("ConnectString")}).asString().find(kPassword));

  const std::string wrong = "Wr0ng-Pass-Word";
  EXPECT_EQ(-1, code("SQLSTRINGCONNECT", {T(server_->connectionString(wrong))}));
  EXPECT_EQ(rt::err::OdbcError, lastError().number);
  EXPECT_NE(std::string::npos, allErrorText().find("password authentication failed")) << allErrorText();
  EXPECT_EQ(std::string::npos, allErrorText().find(wrong));

  EXPECT_EQ(-1, code("SQLCONNECT", {T("no_such_source"), T(kUser), T(wrong)}));
  EXPECT_EQ(rt::err::OdbcError, lastError().number);
  EXPECT_NE(std::string::npos, allErrorText().find("not found")) << allErrorText();
  EXPECT_EQ(std::string::npos, allErrorText().find(wrong));
}

TEST_F(Postgres, DriverWarningsAreShownOnlyWhenAskedAndWithoutThePassword) {
  auto host = std::make_shared<rt::ScriptedHost>();
  rt->setHost(host);
  int h = open();
  // The server's notice names the password; what reaches the person must not.
  const std::string warn =
      std::string("DO $$ BEGIN RAISE WARNING 'careful with %', '") + kPassword + "'; END $$";
  EXPECT_EQ(1, code("SQLEXEC", {N(h), T(warn)})) << allErrorText();
  EXPECT_TRUE(host->texts(rt::Shown::Kind::Message).empty());  // off by default

  ASSERT_EQ(1, code("SQLSETPROP", {N(h), T("DispWarnings"), rt::Value::logical(true)}));
  EXPECT_EQ(1, code("SQLEXEC", {N(h), T("SELECT 1 AS quiet")}));
  EXPECT_TRUE(host->texts(rt::Shown::Kind::Message).empty());  // a statement without warnings shows nothing
  EXPECT_EQ(1, code("SQLEXEC", {N(h), T(warn)})) << allErrorText();
  auto shown = host->texts(rt::Shown::Kind::Message);
  ASSERT_EQ(1u, shown.size());
  EXPECT_NE(std::string::npos, shown[0].find("careful with")) << shown[0];
  EXPECT_EQ(std::string::npos, shown[0].find(kPassword)) << shown[0];
}

}  // namespace
