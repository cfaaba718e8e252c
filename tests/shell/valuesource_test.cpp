// Value lists read page by page: a native cursor and a statement on a SQLite connection, over 100,000
// distinct values made in the test's folder.

#include "shell/valuesource.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "../support/odbcfiles.h"
#include "runtime/odbc/odbc.h"
#include "runtime/session/session.h"
#include "runtime/sql/sql.h"
#include "runtime/table/dbf.h"
#include "shellfixture.h"

namespace shell {
namespace {

using rt::Value;

constexpr size_t kValues = 100000;

std::string valueText(size_t i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "V%06zu", i);
  return buf;
}

class ValueSourceTest : public testing::ShellFixture {
 protected:
  // A table of kValues distinct values, the even ones first.
  void nativeTable() {
    rt::FieldDef f;
    f.name = "v";
    f.type = 'C';
    f.width = 7;
    rt::Session& s = rt::session();
    rt::WorkArea& a = s.createTable(dir.file("BIG.DBF"), {f});
    for (size_t i = 0; i < kValues; ++i) {
      a.appendBlank();
      a.replace("v", Value::text(valueText(i % (kValues / 2) * 2 + i / (kValues / 2))));
    }
  }
  // The same values in a SQLite database, through its ODBC driver; the connection's handle.
  int sqliteTable() {
    int h = rt::odbc().connectString(std::string("DRIVER=") + kvtest::odbc::kSqliteDriver +
                                     ";Database=" + dir.file("big.db"));
    EXPECT_GT(h, 0);
    EXPECT_GT(rt::odbc().exec(h,
                              "CREATE TABLE big AS WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 "
                              "FROM c WHERE x < 99999) SELECT printf('V%06d', x) AS v FROM c"),
              0);
    return h;
  }
};

TEST_F(ValueSourceTest, ANativeListReadsItsCursorAPageAtATimeAndClosesItWhenReleased) {
  nativeTable();
  auto source = ValueSource::runNative("SELECT DISTINCT v FROM big INTO CURSOR bigvals", "bigvals");
  ASSERT_TRUE(rt::session().find("bigvals"));
  EXPECT_EQ(source->count(), 0u);
  EXPECT_EQ(source->fetchMore(), ValueSource::kPageRows);
  EXPECT_EQ(source->fetchMore(), ValueSource::kPageRows);
  EXPECT_EQ(source->count(), 2 * ValueSource::kPageRows);
  EXPECT_EQ(source->fetched(), 2 * ValueSource::kPageRows);
  EXPECT_TRUE(source->canFetchMore());
  EXPECT_EQ(source->entryWidth(), 7u);
  source->fetchAll();
  EXPECT_EQ(source->count(), kValues);
  EXPECT_FALSE(source->canFetchMore());
  EXPECT_EQ(source->fetchMore(), 0u);
  EXPECT_TRUE(valueSourceOpen("BIGVALS"));
  source.reset();
  EXPECT_FALSE(rt::session().find("bigvals"));
  EXPECT_FALSE(valueSourceOpen("bigvals"));
}

TEST_F(ValueSourceTest, AListOverACursorItDidNotMakeLeavesTheCursorOpen) {
  nativeTable();
  rt::Sql::execute("SELECT DISTINCT v FROM big WHERE v < 'V00001' ORDER BY 1 INTO CURSOR _brwList");
  {
    auto source = ValueSource::ofCursor("_brwList");
    source->fetchAll();
    EXPECT_EQ(source->count(), 10u);
    EXPECT_EQ(source->text(9), "V000009");
    EXPECT_EQ(source->find("V000003  "), 3);
  }
  EXPECT_TRUE(rt::session().find("_brwList"));
}

TEST_F(ValueSourceTest, ARemoteListFetchesOnlyThePagesAskedForAndItsStatementEndsWhenItCloses) {
  const int h = sqliteTable();
  std::string error;
  auto source = ValueSource::runRemote(h, "SELECT DISTINCT v FROM big", "bigvals", error);
  ASSERT_TRUE(source) << error;
  source->fetchMore();
  source->fetchMore();
  EXPECT_EQ(source->count(), 2 * ValueSource::kPageRows);
  EXPECT_LE(source->fetched(), 3 * ValueSource::kPageRows);
  EXPECT_TRUE(rt::odbc().busy(h));  // the statement stays open while the list is
  EXPECT_TRUE(valueSourceOpen("bigvals"));
  source->close();
  EXPECT_FALSE(rt::odbc().busy(h));
  EXPECT_FALSE(valueSourceOpen("bigvals"));
  EXPECT_EQ(source->count(), 2 * ValueSource::kPageRows);  // what was shown stays readable
  EXPECT_GT(rt::odbc().exec(h, "SELECT 1"), 0);            // and the connection is free
}

TEST_F(ValueSourceTest, ARemoteListScrolledToItsEndHasEveryRowAndFreesTheConnection) {
  const int h = sqliteTable();
  std::string error;
  auto source = ValueSource::runRemote(h, "SELECT v FROM big ORDER BY v", "bigvals", error);
  ASSERT_TRUE(source) << error;
  while (source->canFetchMore()) source->fetchMore();
  EXPECT_EQ(source->count(), kValues);
  EXPECT_EQ(source->text(kValues - 1), "V099999");
  EXPECT_FALSE(rt::odbc().busy(h));
  EXPECT_TRUE(valueSourceOpen("bigvals"));  // the name stays taken until the list closes
}

TEST_F(ValueSourceTest, ASecondListOnTheConnectionFirstReadsTheOpenOneToItsEnd) {
  const int h = sqliteTable();
  std::string error;
  auto first = ValueSource::runRemote(h, "SELECT v FROM big", "first", error);
  ASSERT_TRUE(first);
  first->fetchMore();
  auto second = ValueSource::runRemote(h, "SELECT v FROM big WHERE v < 'V00001'", "second", error);
  ASSERT_TRUE(second) << error;
  second->fetchAll();
  EXPECT_EQ(second->count(), 10u);
  first->fetchAll();
  EXPECT_EQ(first->count(), kValues);
}

TEST_F(ValueSourceTest, AFailingRemoteStatementAnswersTheDriversMessage) {
  const int h = sqliteTable();
  std::string error;
  EXPECT_FALSE(ValueSource::runRemote(h, "SELECT nosuch FROM big", "bad", error));
  EXPECT_NE(error.find("nosuch"), std::string::npos) << error;
  EXPECT_FALSE(rt::odbc().busy(h));
  EXPECT_FALSE(valueSourceOpen("bad"));
}

}  // namespace
}  // namespace shell
