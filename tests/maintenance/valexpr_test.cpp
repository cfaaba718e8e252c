/*
 * Checks valexpr, which tests an expression against a table and returns an empty text when it is
 * valid, or else the message to show. Native tables are given by file path and opened only for the
 * check; remote ones are read through an ODBC handle with a statement that fetches one row. In
 * both cases an area opened for the check must be closed again.
 */
#include "maintenance/valexpr.h"

#include <gtest/gtest.h>

#include "dictionary.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/odbc/odbc.h"
#include "runtime/script/scriptstate.h"

namespace maintenance {
namespace {

using testing::DictionaryFixture;

// The remote tests load the SQLite ODBC driver from this path, so they need it installed there.
const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

class ValExprTest : public DictionaryFixture {
 protected:
  void SetUp() override {
    sales = table("SALES.DBF", {fieldDef("REGION", 'C', 10)}, {{{"REGION", text("North")}}});
  }
  std::string sales;
};

TEST_F(ValExprTest, NativeTablesAreOpenedForTheCheckAndClosedAgain) {
  rt::Session& s = rt::session();
  EXPECT_EQ(valexpr("   ", "SALES", "", sales), "Invalid Expression - cannot be empty");
  EXPECT_EQ(s.find("SALES"), nullptr) << "no table touched";

  EXPECT_EQ(valexpr("UPPER(SALES.REGION)", "SALES", "", sales), "");
  EXPECT_EQ(s.find("SALES"), nullptr) << "opened here, closed again";

  s.select(0);
  s.use(sales, {.alias = "SALES"});
  EXPECT_EQ(valexpr("SALES.REGION + 'x'", "SALES", "", sales), "");
  EXPECT_NE(s.find("SALES"), nullptr) << "open before, open after";

  // The expected text is taken from the run time's own error, so the test holds when the wording
  // changes.
  std::string missing;
  try {
    rt::evaluate("NOSUCH");
  } catch (const rt::Error& e) {
    missing = e.message();
  }
  ASSERT_FALSE(missing.empty());
  EXPECT_EQ(valexpr("NOSUCH", "SALES", "", sales), missing);
  EXPECT_EQ(valexpr("REGION", "GONE", "", dir.file("GONE.DBF")), "Could not open the GONE file");
}

TEST_F(ValExprTest, ExpressionsAreCheckedWithoutEffectsAndTheErrorHandlingIsKept) {
  rt::ScriptState& st = rt::scriptState();
  // A handler set by the caller must still be there after a failed check.
  st.onError = "DO handler";
  EXPECT_NE(valexpr("MESSAGEBOX('hello')"), "");
  EXPECT_TRUE(messages().empty()) << "nothing was shown";
  EXPECT_NE(valexpr("1 +"), "");
  EXPECT_EQ(st.onError, "DO handler");
}

class ValExprOdbcTest : public DictionaryFixture {
 protected:
  void SetUp() override {
    set("pf_rmdtype", text("SQLITE"));
    handle = rt::odbc().connectString(std::string("DRIVER=") + kDriver + ";Database=" + dir.file("t.db"));
    ASSERT_GT(handle, 0);
    ASSERT_GE(rt::odbc().exec(handle, std::string("CREATE TABLE t (a INTEGER, b TEXT)")), 0);
    ASSERT_GE(rt::odbc().exec(handle, std::string("INSERT INTO t VALUES (1, 'one')")), 0);
  }
  // Runs even when an assertion in SetUp failed, so it does not rely on handle being valid.
  void TearDown() override { rt::odbc().disconnect(0); }
  int handle = 0;
};

TEST_F(ValExprOdbcTest, OneRowIsFetchedOverTheConnection) {
  rt::Session& s = rt::session();
  EXPECT_EQ(valexpr("T.B + 'x'", "T", "", "t", "", handle), "");
  EXPECT_EQ(s.find("T"), nullptr) << "the one-row result is closed again";
  std::string error = valexpr("T.A", "T", "", "nosuch", "", handle);
  EXPECT_FALSE(error.empty());
  // ODBC messages begin with bracketed source names; no closing bracket may be left in what the
  // user sees.
  EXPECT_EQ(error.find(']'), std::string::npos) << error;
  EXPECT_NE(error.find("nosuch"), std::string::npos) << error;
}

TEST_F(ValExprOdbcTest, ATableNameIsNeverPastedIntoTheStatement) {
  // The name is refused before any statement is built, so the table and its single row are still
  // there.
  EXPECT_EQ(valexpr("1", "T", "", "t; DROP TABLE t", "", handle),
            "The file name t; DROP TABLE t is not a valid table name.");
  EXPECT_GE(rt::odbc().exec(handle, std::string("SELECT a FROM t"), "check"), 0)
      << "the table is still there";
  EXPECT_EQ(rt::session().byAlias("check").table().recordCount(), 1u);

  // Each database type has its own quoting and row limit, and each part of a dotted name is quoted
  // separately. A name with an empty part, or one holding the quoting character itself, gives no
  // statement.
  const struct {
    const char* rmdtype;
    const char* table;
    const char* want;
  } cases[] = {
      {"SQL SERVER", "dbo.Orders", "SELECT TOP 1 * FROM [dbo].[Orders]"},
      {"ACCESS", "Orders", "SELECT TOP 1 * FROM [Orders]"},
      {"ORACLE", "SCOTT.EMP", "SELECT * FROM \"SCOTT\".\"EMP\" WHERE ROWNUM <= 1"},
      {"POSTGRESQL", "orders", "SELECT * FROM \"orders\" LIMIT 1"},
      {"SQL SERVER", "Ord]ers", ""},
      {"SQL SERVER", "a..b", ""},
      {"ORACLE", "x\"y", ""},
  };
  for (const auto& c : cases) {
    set("pf_rmdtype", text(c.rmdtype));
    EXPECT_EQ(oneRowStatement(c.table), c.want) << c.rmdtype << " " << c.table;
  }
}

}  // namespace
}  // namespace maintenance
