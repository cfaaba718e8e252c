// The connection manager's scripts, server tables and data-source lists, the table list of a connection
// and the error texts, against SQLite's ODBC driver through the data sources of this test program.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "runtime/expr/chars.h"
#include "runtime/odbc/diagnostics.h"
#include "runtime/odbc/odbc.h"
#include "runtime/resultset.h"
#include "runtime/session/session.h"
#include "shell/vxtables.h"
#include "sqlmanagerfixture.h"

namespace shell {
namespace {

class SqlScripts : public SqlManager {
 protected:
  SqlScripts() { EXPECT_TRUE(mgr().connect(Value::text("kvmgr"))) << everythingShown(); }
  // The number of rows the statement counts, or -1.
  int count(const std::string& sql) {
    if (!mgr().getrs(sql, "counted")) return -1;
    return static_cast<int>(rt::findCursor("counted")->rows.at(0).at(0).asNumber());
  }
  std::string logText(const std::string& path) {
    mgr().logclose();
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
  }
  static size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(SqlScripts, AScriptRunsBatchByBatchAndStopsAtTheFirstThatFails) {
  struct Case {
    const char* name;
    const char* script;
    bool result;
    size_t batches;       // sent, by the log's "GO" lines
    const char* check;    // a count that must give `rows` afterwards
    int rows;
  } cases[] = {
      {"two batches", "CREATE TABLE s1 (n INTEGER)\nGO\nINSERT INTO s1 VALUES (1)", true, 2,
       "SELECT COUNT(*) FROM s1", 1},
      {"GO inside a comment", "CREATE TABLE s2 (n INTEGER)\n/* not a separator\n go\n*/\nGO\r\n\tgo \nINSERT INTO s2 VALUES (2)\n",
       true, 2, "SELECT COUNT(*) FROM s2", 1},
      {"a GOAL_AMOUNT column", "CREATE TABLE s3 (id INTEGER,\nGOAL_AMOUNT\nINTEGER)\nGO\nINSERT INTO s3 VALUES (1, 5)\nGO\n",
       true, 2, "SELECT COUNT(*) FROM s3 WHERE goal_amount = 5", 1},
      {"a failing first batch", "INSERT INTO nowhere VALUES (1)\nGO\nCREATE TABLE s4 (n INTEGER)\n", false, 1,
       "SELECT COUNT(*) FROM sqlite_master WHERE name = 's4'", 0},
      {"HALT on the last line", "CREATE TABLE s5 (n INTEGER)\nHALT\n", true, 1,
       "SELECT COUNT(*) FROM sqlite_master WHERE name = 's5'", 1},
      {"nothing to send", "\n  \nGO\n", false, 0, "SELECT 0", 0},
  };
  for (const auto& c : cases) {
    std::string log = dir.file("script.log");
    ASSERT_TRUE(mgr().logopen(log));
    EXPECT_EQ(mgr().execfile(dir.write("script.sql", c.script)), c.result) << c.name;
    std::string sent = logText(log);
    mgr().set("lLog", Value::logical(false));
    EXPECT_EQ(occurrences(sent, "\r\nGO\r\n"), c.batches) << c.name << ":\n" << sent;
    EXPECT_EQ(sent.find("HALT"), std::string::npos) << c.name;
    EXPECT_EQ(count(c.check), c.rows) << c.name;
  }
  EXPECT_FALSE(mgr().execfile(dir.file("missing.sql")));
  EXPECT_TRUE(boxes().empty()) << everythingShown();
}

TEST(SqlTableNames, StatementsQuoteEveryCheckedPartAndRefuseTheRest) {
  struct Case {
    const char* name;
    const char* type;
    const char* exists;
    std::vector<std::string> drop;
  } cases[] = {
      {"db.owner.tab", "SQL Server", "EXEC [db]..sp_spaceused [owner.tab]",
       {"USE [db]", "DROP TABLE [owner].[tab]", "USE [home]"}},
      {"owner.tab", "SYBASE ASE", "EXEC sp_spaceused [owner.tab]", {"DROP TABLE [owner].[tab]", "USE [home]"}},
      {"db..tab", "SQL Server", "EXEC [db]..sp_spaceused [tab]", {"USE [db]", "DROP TABLE [tab]", "USE [home]"}},
      {"tab", "ORACLE", "EXEC sp_spaceused \"tab\"", {"DROP TABLE \"tab\"", "USE \"home\""}},
      {"t;DROP x", "SQL Server", "", {}},
      {"o'x", "SQL Server", "", {}},
      {"a b", "SQL Server", "", {}},
      {"x]", "SQL Server", "", {}},
      {"a.b.c.d", "SQL Server", "", {}},
      {"db.owner.", "SQL Server", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(istableStatement(c.name, c.type), c.exists) << c.name;
    EXPECT_EQ(droptableStatements(c.name, c.type, "home"), c.drop) << c.name;
  }
  EXPECT_EQ(droptableStatements("tab", "SQL Server", ""), std::vector<std::string>{"DROP TABLE [tab]"})
      << "no switch back without a current database";
}

TEST_F(SqlScripts, ExistenceTestsSendOnlyCheckedNames) {
  set("pf_rmdtype", Value::text("SQL Server"));
  std::string log = dir.file("dry.log");
  ASSERT_TRUE(mgr().logopen(log, true));
  EXPECT_FALSE(mgr().istable("sales.dbo.orders")) << "a dry run finds nothing";
  for (const char* bad : {"t;DROP x", "o'x", "a b"}) {
    EXPECT_FALSE(mgr().istable(bad)) << bad;
    EXPECT_FALSE(mgr().droptable(bad)) << bad;
  }
  std::string sent = logText(log);
  EXPECT_NE(sent.find("EXEC [sales]..sp_spaceused [dbo.orders]\r\n"), std::string::npos) << sent;
  for (const char* bad : {"DROP x", "o'x", "a b"}) EXPECT_EQ(sent.find(bad), std::string::npos) << sent;

  // On a server without the procedure the test fails and the table counts as missing; nothing to drop.
  mgr().set("lNoExec", Value::logical(false));
  mgr().set("lLog", Value::logical(false));
  mgr().set("lDispWarnings", Value::logical(false));
  EXPECT_FALSE(mgr().istable("orders"));
  EXPECT_TRUE(mgr().droptable("orders"));
  EXPECT_EQ(mgr().getdbname(), "") << "SQLite has no db_name()";
}

TEST_F(SqlScripts, TableStructureAsCreateListAndSelectList) {
  rt::Session& s = rt::session();
  auto field = [](const char* name, char type, int width, int decimals = 0) {
    rt::FieldDef f = testing::field(name, type, width);
    f.decimals = decimals;
    return f;
  };
  rt::WorkArea& t = s.createTable(dir.file("parts.dbf"),
                                  {field("NAME", 'C', 12), field("ACTIVE", 'L', 1), field("PRICE", 'N', 10, 2),
                                   field("MADE", 'D', 8), field("STAMP", 'T', 8), field("QTY", 'I', 4),
                                   field("COST", 'Y', 8), field("RATIO", 'F', 12, 4), field("WEIGHT", 'B', 8, 2),
                                   field("NOTES", 'M', 4)});
  s.close(t.number());
  const std::string create = mgr().tablestructure(dir.file("PARTS.DBF"));
  EXPECT_EQ(create,
            "(name char(12) null, \r\nactive bit null, \r\nprice numeric(10,2) null, \r\nmade datetime null, \r\n"
            "stamp datetime null, \r\nqty int null, \r\ncost money null, \r\nratio float null, \r\n"
            "weight float null, \r\nnotes text null)");
  EXPECT_FALSE(s.find("PARTS")) << "the table opened for it is closed again";
  struct Case {
    const char* columns;
    bool selectList;
    const char* result;
  } cases[] = {
      {"2, name", true, "name, \r\nactive"},
      {"price,10", false, "(price numeric(10,2) null, \r\nnotes text null)"},
      {"", true,
       "name, \r\nactive, \r\nprice, \r\nmade, \r\nstamp, \r\nqty, \r\ncost, \r\nratio, \r\nweight, \r\nnotes"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mgr().tablestructure(dir.file("parts"), c.selectList, c.columns), c.result) << c.columns;
  EXPECT_EQ(mgr().tablestructure(dir.file("nosuch.dbf")), "");
  // The current alias when no table is named.
  rt::UseOptions o;
  o.area = 0;
  s.select(s.use(dir.file("parts.dbf"), o).number());
  EXPECT_EQ(mgr().tablestructure({}, true, "1"), "name");
}

TEST(SqlDataSources, ServerTypesByDriverText) {
  struct Case {
    const char* driver;
    const char* type;
    bool known;
  } cases[] = {
      {"SQL Server Native Client 11.0", "SQL SERVER", true},
      {"Microsoft Access Driver (*.mdb)", "ACCESS", true},
      {"Adaptive Server Enterprise (Sybase)", "SYBASE ASE", true},
      {"SQL Anywhere 17", "SQL ANYWHERE", true},
      {"Oracle in OraClient12Home1", "ORACLE", true},
      {"Sybase SQL Anywhere 5.0", "SYBASE ASE", true},
      {"Oracle gateway for Microsoft SQL Server", "SQL SERVER", true},
      {"PostgreSQL Unicode", "POSTGRESQL UNICODE", false},
      {"sql anywhere", "SQL ANYWHERE", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(serverTypeOf(c.driver), c.type) << c.driver;
    EXPECT_EQ(knownDriver(c.driver), c.known) << c.driver;
  }
}

TEST_F(SqlScripts, TheDataSourceListComesFromTheDriverManager) {
  rt::Array list;
  ASSERT_EQ(mgr().getconnectionlist(list), 1);
  std::map<std::string, std::vector<std::string>> rows;
  for (size_t r = 1; r <= list.rows(); ++r) {
    rows[list.at(r, 2).asString()] = {list.at(r, 1).asString(), list.at(r, 3).asString()};
    EXPECT_TRUE(list.at(r, 4).asLogical());
  }
  EXPECT_EQ(rows["kvmgr"], (std::vector<std::string>{"kvmgr, KvSQLite", "KVSQLITE"}));
  EXPECT_EQ(rows["kvpg"], (std::vector<std::string>{"kvpg, KvPostgreSQL", "KVPOSTGRESQL"}));
  EXPECT_EQ(rows["kvmssql"], (std::vector<std::string>{"kvmssql, SQL Server Kv", "SQL SERVER"}));
  set("pg_allodbc", Value::logical(false));
  ASSERT_EQ(mgr().getconnectionlist(list), 1);
  ASSERT_EQ(list.rows(), 1u) << "only the known drivers' sources";
  EXPECT_EQ(list.at(1, 2).asString(), "kvmssql");
}

TEST_F(SqlScripts, TheTableListOfAConnectionHasTheNamesCallersRead) {
  ASSERT_TRUE(mgr().exec("CREATE TABLE IF NOT EXISTS listed (n INTEGER)"));
  ASSERT_TRUE(mgr().exec("CREATE VIEW IF NOT EXISTS listed_view AS SELECT n FROM listed"));
  auto names = [](const char* cursor) {
    std::vector<std::string> out;
    const rt::ResultSet* rs = rt::findCursor(cursor);
    if (!rs) return out;
    int at = rs->columnIndex("table_name");
    for (const auto& row : rs->rows) out.push_back(std::string(rt::chars::trim(row.at(at).asString())));
    return out;
  };
  set("pf_rmdtype", Value::text("SQL Server"));
  ASSERT_TRUE(VXTables(mgr().nConnection(), "tablist"));
  const rt::ResultSet* rs = rt::findCursor("tablist");
  ASSERT_NE(rs, nullptr);
  ASSERT_GE(rs->columns.size(), 5u);
  // SQLite's driver names them already; the list is then left as the driver gave it.
  EXPECT_EQ(rt::chars::upper(rs->columns[1].name), "TABLE_OWNER");
  EXPECT_EQ(rt::chars::upper(rs->columns[2].name), "TABLE_NAME");
  auto all = names("tablist");
  EXPECT_NE(std::find(all.begin(), all.end(), "listed"), all.end());
  EXPECT_NE(std::find(all.begin(), all.end(), "listed_view"), all.end());

  // An Oracle back end, chosen in the caller's data-source row: tables alone, into vxcursor's cursor.
  set("vxcursor", Value::text("oracle_list"));
  t->names().dimension("laDSN", 1, 4);
  t->names().array("laDSN").at(1, 3) = Value::text("ORACLE");
  set("lnDSN", Value::number(1));
  ASSERT_TRUE(VXTables(mgr().nConnection()));
  all = names("oracle_list");
  EXPECT_NE(std::find(all.begin(), all.end(), "listed"), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), "listed_view"), all.end());
  EXPECT_FALSE(VXTables(0, "none"));
}

TEST(SqlTableList, AListWithTheOwnerAndNameColumnsInPlaceStays) {
  rt::ResultSet already;
  for (const char* n : {"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "TABLE_TYPE", "REMARKS", "EXTRA"})
    already.columns.push_back({n});
  already.rows.push_back({Value::text(""), Value::text("dbo"), Value::text("t"), Value::text("TABLE"),
                          Value::text(""), Value::text("x")});
  rt::ResultSet kept = already;
  EXPECT_FALSE(renameTableList(kept));
  EXPECT_EQ(kept.columns, already.columns);
  rt::ResultSet odbc3 = already;
  odbc3.columns[0].name = "TABLE_CAT";
  odbc3.columns[1].name = "TABLE_SCHEM";
  EXPECT_TRUE(renameTableList(odbc3));
  ASSERT_EQ(odbc3.columns.size(), 5u);
  EXPECT_EQ(odbc3.columns[1].name, "table_owner");
  EXPECT_EQ(odbc3.rows.at(0).size(), 5u);
  EXPECT_EQ(odbc3.rows.at(0).at(2).asString(), "t");
}

TEST(DatabaseErrors, TheTextNamesTheLevel) {
  rt::TestRuntime t;
  t->get<rt::LastErrorDetails>().message = "Connectivity error: login refused";
  struct Case {
    Value command, result;
    const char* text;
  } cases[] = {
      {Value::text("SQLConnect"), Value::number(-1), "Error Connecting to Server: \r\nConnectivity error: login refused"},
      {Value::text("sqlconnect"), Value::number(-1), "Connection Level Error: \r\nConnectivity error: login refused"},
      {Value(), Value::number(-2), "Environment Level Error: \r\nConnectivity error: login refused"},
      {Value(), Value(), "ODBC Error: Connectivity error: login refused"},
  };
  for (const auto& c : cases) EXPECT_EQ(vxDBError(c.command, c.result), c.text);
}

TEST(ComponentRegistration, NoFileRegistersItselfHere) {
  rt::TestRuntime t;
  auto host = std::make_shared<rt::ScriptedHost>();
  t->setHost(host);
  testing::TempDir dir;
  EXPECT_FALSE(RegisterOleServer(dir.file("MSCOMCTL.OCX"), false, false)) << "a missing file";
  EXPECT_FALSE(RegisterOleServer(dir.write("MSCOMCTL.OCX", "MZ"), false, false));
  EXPECT_TRUE(host->shown().empty());
}

}  // namespace
}  // namespace shell
