// The pass-through functions against SQLite's ODBC driver: a real driver, a file database in a
// temporary folder, and data sources registered in temporary ODBC files.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>

#include "../../support/odbcfiles.h"
#include "passthrough.h"
#include "runtime/error.h"
#include "runtime/odbc/odbc.h"
#include "runtime/value/date.h"

using namespace kvtest;

namespace {

const char* const kDriver = kSqliteDriver;

// Data sources of this test program only: the driver manager reads these files instead of the machine's.
// It reads them once per process, so they are set up before the first test.
class OdbcFiles : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    kvtest::odbc::useSqliteSources(dir_->path().string(), {{"kvlite", dir_->file("dsn.db")}});
  }
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<TempDir> dir_;
};
const auto* const odbcFiles = ::testing::AddGlobalTestEnvironment(new OdbcFiles);

using SqliteOdbc = SqliteTest;

TEST_F(SqliteOdbc, CreateInsertSelectMapsTypesValuesAndNulls) {
  int h = open();
  ASSERT_EQ(
      1, exec(h,
              "CREATE TABLE t (id INTEGER, name VARCHAR(20), note TEXT, longname VARCHAR(300), ratio DOUBLE, "
              "born DATE, seen TIMESTAMP, ok BIT, pic BLOB, big BIGINT)"))
      << allErrorText();
  ASSERT_EQ(1, exec(h,
                    "INSERT INTO t VALUES (1, 'abc', 'a long note', 'wide', 0.5, '2024-01-31', "
                    "'2024-01-31 10:20:30.250', 1, X'00FF41', 123456789012)"))
      << allErrorText();
  ASSERT_EQ(1, exec(h, "INSERT INTO t (id) VALUES (2)")) << allErrorText();
  ASSERT_EQ(1, exec(h, "SELECT * FROM t ORDER BY id", "rows")) << allErrorText();

  const rt::ResultSet& rs = cursor("ROWS");  // aliases are found in any case
  struct Expect {
    const char* name;
    char type;
    int width;
  };
  const Expect cols[] = {{"id", 'I', 4},    {"name", 'C', 20}, {"note", 'M', 4}, {"longname", 'M', 4},
                         {"ratio", 'B', 8}, {"born", 'D', 8},  {"seen", 'T', 8}, {"ok", 'L', 1},
                         {"pic", 'G', 4},   {"big", 'N', 20}};
  ASSERT_EQ(std::size(cols), rs.columns.size());
  for (size_t i = 0; i < std::size(cols); ++i) {
    SCOPED_TRACE(cols[i].name);
    EXPECT_EQ(rt::upperName(cols[i].name), rs.columns[i].name);  // a cursor's field names are upper case
    EXPECT_EQ(cols[i].type, rs.columns[i].type);
    EXPECT_EQ(cols[i].width, rs.columns[i].width);
  }
  ASSERT_EQ(2u, rs.rows.size());
  const auto& r = rs.rows[0];
  EXPECT_EQ(1, r[0].asInteger());
  EXPECT_EQ("abc" + std::string(17, ' '), r[1].asString());  // padded to its width
  EXPECT_EQ("a long note", r[2].asString());
  EXPECT_EQ(rt::Type::Memo, r[2].type());
  EXPECT_DOUBLE_EQ(0.5, r[4].asNumber());
  EXPECT_EQ(rt::julianFromYmd(2024, 1, 31), r[5].julianDay());
  EXPECT_EQ(rt::dateTimeFrom(rt::julianFromYmd(2024, 1, 31), ((10 * 60 + 20) * 60 + 30) * 1000 + 250),
            r[6].millis());
  EXPECT_TRUE(r[7].asLogical());
  EXPECT_EQ(std::string("\x00\xff\x41", 3), r[8].asString());
  EXPECT_DOUBLE_EQ(123456789012.0, r[9].asNumber());
  // The second row is null in every column but the key, and each null keeps its column's type.
  for (size_t i = 1; i < rs.columns.size(); ++i) {
    SCOPED_TRACE(rs.columns[i].name);
    EXPECT_TRUE(rs.rows[1][i].isNull());
    EXPECT_EQ(rs.columns[i].type, rs.rows[1][i].typeLetter());
  }
  EXPECT_EQ(1, code("SQLDISCONNECT", {N(h)}));
}

TEST_F(SqliteOdbc, ColumnNamesBecomeUniqueFieldNames) {
  int h = open();
  ASSERT_EQ(1, exec(h, "SELECT 1, 2 AS v, 3 AS V, 4 AS \"two words\""));
  std::vector<std::string> names;
  for (const auto& c : cursor("SQLRESULT").columns) names.push_back(c.name);
  EXPECT_EQ((std::vector<std::string>{"EXP_1", "V", "V_3", "TWO_WORDS"}), names);
}

TEST_F(SqliteOdbc, RowLimitAndDefaultCursor) {
  int h = open();
  ASSERT_EQ(1, exec(h, "CREATE TABLE n (v INTEGER)"));
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(1, exec(h, "INSERT INTO n VALUES (" + std::to_string(i) + ")"));
  EXPECT_EQ(1, code("SQLSETPROP", {N(h), T("MaxRecords"), N(3)}));
  ASSERT_EQ(1, exec(h, "SELECT v FROM n ORDER BY v"));
  EXPECT_EQ(3u, cursor("SQLRESULT").rows.size());
  EXPECT_EQ(1, code("SQLSETPROP", {N(h), T("MaxRecords"), N(-1)}));
  ASSERT_EQ(1, exec(h, "SELECT v FROM n ORDER BY v"));
  EXPECT_EQ(5u, cursor("SQLRESULT").rows.size());
}

TEST_F(SqliteOdbc, AsynchronousStatementAnswersStillRunningUntilCollected) {
  int h = open();
  ASSERT_EQ(1, exec(h, "CREATE TABLE a (v INTEGER)"));
  ASSERT_EQ(1, exec(h, "INSERT INTO a VALUES (7)"));
  EXPECT_EQ(1, code("SQLSETPROP", {N(h), T("Asynchronous"), rt::Value::logical(true)}));
  EXPECT_EQ(0, exec(h, "SELECT v FROM a", "asy"));
  EXPECT_TRUE(call("SQLGETPROP", {N(h), T("ConnectBusy")}).asLogical());
  // Polling repeats the call; the result arrives only when a poll collects it.
  int rc = 0;
  while ((rc = exec(h, "SELECT v FROM a", "asy")) == 0) {
  }
  EXPECT_EQ(1, rc);
  EXPECT_FALSE(call("SQLGETPROP", {N(h), T("ConnectBusy")}).asLogical());
  EXPECT_EQ(7, cursor("asy").rows.at(0).at(0).asInteger());

  // The catalogue calls are polled the same way.
  EXPECT_EQ(0, code("SQLTABLES", {N(h), T("'TABLE'"), T("tabs")}));
  while ((rc = code("SQLTABLES", {N(h), T("'TABLE'"), T("tabs")})) == 0) {
  }
  EXPECT_EQ(1, rc);
  EXPECT_EQ(1u, cursor("tabs").rows.size());
}

TEST_F(SqliteOdbc, AsynchronousRowsArriveInBatchesOfFetchSize) {
  int h = open();
  ASSERT_EQ(1, exec(h, "CREATE TABLE b (v INTEGER)"));
  ASSERT_EQ(1, exec(h, "INSERT INTO b VALUES (1), (2), (3), (4), (5)"));
  ASSERT_EQ(1, code("SQLSETPROP", {N(h), T("FetchSize"), N(2)}));
  // Synchronous: every row before the call returns.
  ASSERT_EQ(1, exec(h, "SELECT v FROM b ORDER BY v", "whole"));
  EXPECT_EQ(5u, cursor("whole").rows.size());

  ASSERT_EQ(1, code("SQLSETPROP", {N(h), T("Asynchronous"), rt::Value::logical(true)}));
  const char* sql = "SELECT v FROM b ORDER BY v";
  std::vector<size_t> seen;  // the cursor's row counts that the polls answering 0 left
  int rc = exec(h, sql, "parts");
  while (rc == 0) {
    if (hasCursor("parts") && (seen.empty() || seen.back() != cursor("parts").rows.size()))
      seen.push_back(cursor("parts").rows.size());
    rc = exec(h, sql, "parts");
  }
  EXPECT_EQ(1, rc) << allErrorText();
  EXPECT_EQ((std::vector<size_t>{2, 4}), seen);
  ASSERT_EQ(5u, cursor("parts").rows.size());
  EXPECT_EQ(5, cursor("parts").rows[4][0].asInteger());
}

// A statement cancelled while it runs on its worker, whatever it is doing then (still executing, reading
// its rows): the call ends, no rows arrive, and the connection runs the next statement. SQLite's driver
// closes the statement when asked to cancel it, so the cancel must never reach the driver from another
// thread while the worker uses that statement; repeated, the race shows as a crash or damaged rows.
TEST_F(SqliteOdbc, CancellingARunningStatementLeavesTheConnectionWhole) {
  int h = open();
  ASSERT_EQ(1, exec(h, "CREATE TABLE big (v INTEGER, t TEXT)"));
  ASSERT_EQ(1, exec(h,
                    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 20000) "
                    "INSERT INTO big SELECT i, printf('row %06d', i) FROM s"))
      << allErrorText();
  ASSERT_EQ(1, code("SQLSETPROP", {N(h), T("FetchSize"), N(-1)}));
  ASSERT_EQ(1, code("SQLSETPROP", {N(h), T("Asynchronous"), rt::Value::logical(true)}));
  const char* sql = "SELECT a.v, a.t FROM big a ORDER BY a.t DESC";
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(0, exec(h, sql, "gone"));
    // Polled a few times first on some rounds, so the cancel meets the worker at different points.
    for (int poll = 0; poll < round % 4 && exec(h, sql, "gone") == 0; ++poll) {
    }
    EXPECT_EQ(1, code("SQLCANCEL", {N(h)})) << allErrorText();
    EXPECT_FALSE(call("SQLGETPROP", {N(h), T("ConnectBusy")}).asLogical());
  }
  ASSERT_EQ(1, code("SQLSETPROP", {N(h), T("Asynchronous"), rt::Value::logical(false)}));
  ASSERT_EQ(1, exec(h, "SELECT COUNT(*), MAX(t) FROM big", "after")) << allErrorText();
  EXPECT_EQ(20000, cursor("after").rows.at(0).at(0).asInteger());
  EXPECT_EQ(0u, cursor("after").rows.at(0).at(1).asString().find("row 020000"));
}

TEST_F(SqliteOdbc, CatalogueListsTablesAndColumns) {
  int h = open();
  ASSERT_EQ(1, exec(h, "CREATE TABLE cust (id INTEGER NOT NULL, name VARCHAR(30), born DATE)"));
  ASSERT_EQ(1, code("SQLTABLES", {N(h), T("'TABLE','VIEW'"), T("tabs")})) << allErrorText();
  const auto& tabs = cursor("tabs");
  int nameCol = tabs.columnIndex("TABLE_NAME");
  ASSERT_GE(nameCol, 0);
  ASSERT_EQ(1u, tabs.rows.size());
  EXPECT_EQ("cust", trimmed(tabs.rows[0][nameCol]));

  ASSERT_EQ(1, code("SQLCOLUMNS", {N(h), T("cust"), T("XBASE"), T("cols")})) << allErrorText();
  const auto& cols = cursor("cols");
  ASSERT_EQ(3u, cols.rows.size());
  struct Expect {
    const char* name;
    const char* type;
    int width;
  };
  const Expect want[] = {{"id", "I", 4}, {"name", "C", 30}, {"born", "D", 8}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(want[i].name, trimmed(cols.rows[i][0]));
    EXPECT_EQ(want[i].type, cols.rows[i][1].asString());
    EXPECT_EQ(want[i].width, cols.rows[i][2].asNumber());
  }
  ASSERT_EQ(1, code("SQLCOLUMNS", {N(h), T("cust"), T("NATIVE"), T("native")}));
  EXPECT_GE(cursor("native").columnIndex("COLUMN_NAME"), 0);
  EXPECT_THROW(call("SQLCOLUMNS", {N(h), T("cust"), T("SIDEWAYS")}), rt::Error);
}

TEST_F(SqliteOdbc, DataSourceByNameAndTheDataSourceList) {
  int h = code("SQLCONNECT", {T("kvlite")});
  ASSERT_GT(h, 0) << allErrorText();
  EXPECT_EQ("kvlite", call("SQLGETPROP", {N(h), T("DataSource")}).asString());
  ASSERT_EQ(1, exec(h, "SELECT 1 AS one"));
  EXPECT_EQ(1, cursor("SQLRESULT").rows.at(0).at(0).asInteger());

  // With a user id and password (this driver takes them and ignores them).
  int withLogin = code("SQLCONNECT", {T("kvlite"), T("kvuser"), T("kvpass!")});
  ASSERT_GT(withLogin, h);
  EXPECT_EQ("kvuser", call("SQLGETPROP", {N(withLogin), T("UserId")}).asString());
  EXPECT_EQ(std::string::npos,
            call("SQLGETPROP", {N(withLogin), T("ConnectString")}).asString().find("kvpass!"));
  EXPECT_EQ(1, code("SQLDISCONNECT", {N(0)}));
  EXPECT_FALSE(rt::odbc().isOpen(h));
  EXPECT_FALSE(rt::odbc().isOpen(withLogin));

  auto sources = rt::odbc().dataSources();
  auto it = std::find_if(sources.begin(), sources.end(), [](const auto& s) { return s.name == "kvlite"; });
  ASSERT_NE(sources.end(), it);
  EXPECT_EQ("KvSQLite", it->description);
}

TEST_F(SqliteOdbc, ErrorsAreRecordedWithTheDriversWords) {
  int missing = code("SQLCONNECT", {T("nosuchsource"), T("someone"), T("Sup3rSecret!")});
  EXPECT_EQ(-1, missing);
  EXPECT_EQ(rt::err::OdbcError, lastError().number);
  ASSERT_FALSE(lastError().odbc.empty());
  EXPECT_EQ("IM002", lastError().odbc[0].sqlState);
  EXPECT_NE(std::string::npos, lastError().message.find(lastError().odbc[0].message));
  EXPECT_EQ(std::string::npos, allErrorText().find("Sup3rSecret!"));

  int h = open();
  EXPECT_EQ(-1, exec(h, "SELECT * FROM no_such_table"));
  ASSERT_FALSE(lastError().odbc.empty());
  EXPECT_NE(std::string::npos, lastError().odbc[0].message.find("no_such_table"));
  EXPECT_EQ(h, lastError().odbc[0].handle);
  rt::Array rows = lastError().toArray();
  EXPECT_EQ(1526, rows.at(1, 1).asNumber());
  EXPECT_EQ(lastError().odbc[0].sqlState, rows.at(1, 4).asString());
  EXPECT_EQ(h, rows.at(1, 6).asNumber());
}

TEST_F(SqliteOdbc, UnknownHandlesRaise1466) {
  int h = open();
  EXPECT_EQ(1, code("SQLDISCONNECT", {N(h)}));
  for (const char* fn : {"SQLEXEC", "SQLDISCONNECT", "SQLCANCEL", "SQLMORERESULTS", "SQLTABLES"}) {
    SCOPED_TRACE(fn);
    try {
      std::vector<rt::Value> args{N(h)};
      if (std::string(fn) == "SQLEXEC") args.push_back(T("SELECT 1"));
      call(fn, args);
      ADD_FAILURE() << "no error";
    } catch (const rt::Error& e) {
      EXPECT_EQ(rt::err::InvalidConnection, e.number());
    }
  }
}

TEST_F(SqliteOdbc, PropertiesReadAndSet) {
  // Handle 0 holds the defaults that new connections start with.
  EXPECT_EQ(1, code("SQLSETPROP", {N(0), T("QueryTimeOut"), N(30)}));
  int h = open();
  EXPECT_EQ(30, call("SQLGETPROP", {N(h), T("querytimeout")}).asNumber());
  struct Case {
    const char* name;
    rt::Value value;
  };
  const Case cases[] = {{"Asynchronous", rt::Value::logical(true)},
                        {"BatchMode", rt::Value::logical(false)},
                        {"DispWarnings", rt::Value::logical(true)},
                        {"ConnectTimeOut", N(5)},
                        {"IdleTimeout", N(10)},
                        {"MaxRecords", N(50)},
                        {"FetchSize", N(25)},
                        {"QueryTimeOut", N(0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(1, code("SQLSETPROP", {N(h), T(c.name), c.value}));
    EXPECT_TRUE(call("SQLGETPROP", {N(h), T(c.name)}).identical(c.value) ||
                call("SQLGETPROP", {N(h), T(c.name)}).asNumber() == c.value.asNumber());
  }
  // The defaults stay as they were; wrong names, wrong types and read-only settings are refused.
  EXPECT_FALSE(call("SQLGETPROP", {N(0), T("Asynchronous")}).asLogical());
  EXPECT_THROW(call("SQLGETPROP", {N(h), T("NoSuchSetting")}), rt::Error);
  EXPECT_THROW(call("SQLSETPROP", {N(h), T("Asynchronous"), N(1)}), rt::Error);
  EXPECT_THROW(call("SQLSETPROP", {N(h), T("MaxRecords"), N(-5)}), rt::Error);
  EXPECT_THROW(call("SQLSETPROP", {N(h), T("ConnectString"), T("x")}), rt::Error);
}

TEST_F(SqliteOdbc, PasswordNeverComesBack) {
  const std::string secret = "Hidden#Pass";
  int h =
      code("SQLSTRINGCONNECT",
           {T(std::string("DRIVER=") + kDriver + ";Database=" + dir.file("p.db") + ";PWD={" + secret + "}")});
  ASSERT_GT(h, 0) << allErrorText();
  for (const char* prop : {"ConnectString", "Password", "UserId", "DataSource"}) {
    SCOPED_TRACE(prop);
    EXPECT_EQ(std::string::npos, call("SQLGETPROP", {N(h), T(prop)}).asString().find(secret));
  }
  // A driver message that repeats the password has it blanked out.
  EXPECT_EQ(-1, exec(h, "SELECT * FROM \"" + secret + "\""));
  EXPECT_FALSE(allErrorText().empty());
  EXPECT_EQ(std::string::npos, allErrorText().find(secret));
}

}  // namespace

namespace {

int raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return e.number();
  }
  return 0;
}

}  // namespace

TEST_F(SqliteOdbc, IdleConnectionsCloseWhenTheNextCallLooks) {
  int idle = open();
  int busy = open();
  int forever = open();
  ASSERT_EQ(1, code("SQLSETPROP", {N(idle), T("IdleTimeout"), N(60)}));
  ASSERT_EQ(1, code("SQLSETPROP", {N(busy), T("IdleTimeout"), N(60)}));

  // Exactly the limit is not longer than it; a call marks the connection used again.
  rt.nowMillis() += 60'000;
  EXPECT_EQ(1, exec(idle, "SELECT 1"));
  EXPECT_EQ(1, exec(busy, "SELECT 1"));
  rt.nowMillis() += 40'000;
  EXPECT_EQ(1, exec(busy, "SELECT 1"));
  rt.nowMillis() += 40'000;
  // A call on another connection is where the check happens: `idle` went 80 seconds unused.
  EXPECT_EQ(1, exec(forever, "SELECT 1"));
  EXPECT_EQ(rt::err::InvalidConnection, raised([&] { exec(idle, "SELECT 1"); }));
  EXPECT_EQ(rt::err::InvalidConnection, raised([&] { call("SQLGETPROP", {N(idle), T("IdleTimeout")}); }));
  EXPECT_EQ(1, exec(busy, "SELECT 1"));

  // 0 never closes: a day later `forever` still works, and `busy` is gone.
  rt.nowMillis() += 86'400'000;
  EXPECT_EQ(1, exec(forever, "SELECT 2"));
  EXPECT_EQ(rt::err::InvalidConnection, raised([&] { code("SQLDISCONNECT", {N(busy)}); }));
}
