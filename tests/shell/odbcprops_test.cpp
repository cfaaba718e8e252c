#include "shell/odbcprops.h"

#include <gtest/gtest.h>

#include "runtime/host/scriptedhost.h"
#include "runtime/odbc/odbc.h"
#include "runtime/resultset.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "tempdir.h"

namespace shell {
namespace {

const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

class RemoteColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    t->setHost(host);
    handle = rt::odbc().connectString(std::string("DRIVER=") + kDriver + ";Database=" + dir.file("t.db"));
    ASSERT_GT(handle, 0);
    ASSERT_GT(rt::odbc().exec(handle, std::string("CREATE TABLE cust (id INTEGER, name VARCHAR(30), born DATE)")), 0);
  }
  void TearDown() override { rt::odbc().disconnect(0); }

  testing::TempDir dir;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  int handle = 0;
};

TEST_F(RemoteColumns, ListsTheColumnsOfATableIntoTheArray) {
  rt::Array cols;
  rt::session().select(4);
  ASSERT_EQ(VXCols(handle, "  cust  ", " XBASE ", cols), 1);
  EXPECT_EQ(rt::session().selected(), 4);
  ASSERT_EQ(cols.rows(), 3u);
  EXPECT_EQ(cols.at(1, 1).asString(), "id");
  EXPECT_EQ(cols.at(2, 1).asString(), "name");
  EXPECT_EQ(cols.at(2, 2).asString(), "C");
  EXPECT_EQ(cols.at(2, 3).asNumber(), 30);
  EXPECT_EQ(cols.at(3, 2).asString(), "D");
  EXPECT_TRUE(host->shown().empty());
  for (const auto& [number, area] : rt::session().areas())
    EXPECT_FALSE(area->used()) << "the column cursor is closed (area " << number << ")";
}

TEST_F(RemoteColumns, AStatementStillRunningIsAskedAgainUntilItEnds) {
  ASSERT_EQ(VXSetOpt(handle, "Asynchronous", rt::Value::logical(true)), 1);
  EXPECT_TRUE(VXGetOpt(handle, "Asynchronous").asLogical());
  rt::Array cols;
  int64_t start = t.nowMillis();
  EXPECT_EQ(VXCols(handle, "cust", "XBASE", cols), 1);
  EXPECT_EQ(cols.rows(), 3u);
  EXPECT_GE(t.nowMillis() - start, 1000) << "it waited (on the injected clock) before asking again";
}

TEST_F(RemoteColumns, NoConnectionOrAFailedRequestIsReported) {
  rt::Array cols(1, 0);
  EXPECT_EQ(VXCols(0, "cust", "XBASE", cols), -1);
  EXPECT_EQ(cols.rows(), 1u) << "the array is left alone";
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message), std::vector<std::string>{"problem executing sqlcolumns"});
}

}  // namespace
}  // namespace shell
