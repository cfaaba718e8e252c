#pragma once
// The three engines of the differential filter tests: the native engine over the test's DBF tables, and
// through ODBC SQLite and a PostgreSQL server that the suite starts once. Queries answer the sorted ids in
// their first column.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../runtime/odbc/passthrough.h"
#include "../support/pgserver.h"
#include "literalfixture.h"
#include "runtime/sql/sql.h"

namespace query::testing {

class EngineTest : public LiteralTest {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<kvtest::pg::Server>();
    if (!server_->start(why_)) server_.reset();
  }
  static void TearDownTestSuite() { server_.reset(); }

  // A connection by connection string, with `statements` run on it.
  static int connect(const std::string& how, const std::vector<std::string>& statements) {
    using kvtest::code;
    const int h = code("SQLSTRINGCONNECT", {kvtest::T(how)});
    EXPECT_GT(h, 0) << kvtest::allErrorText();
    for (const std::string& s : statements)
      EXPECT_EQ(1, code("SQLEXEC", {kvtest::N(h), kvtest::T(s)})) << s << "\n" << kvtest::allErrorText();
    return h;
  }
  static std::string sqliteConnection(const std::string& file) {
    return std::string("DRIVER=") + kvtest::kSqliteDriver + ";Database=" + file;
  }

  static std::vector<int> ids(const rt::ResultSet& rs) {
    std::vector<int> out;
    for (const auto& row : rs.rows) out.push_back(static_cast<int>(row.at(0).asNumber()));
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::vector<int> nativeIds(const std::string& sql) { return ids(rt::Sql::query(sql)); }
  static std::vector<int> odbcIds(int h, const std::string& sql) {
    EXPECT_EQ(1, kvtest::code("SQLEXEC", {kvtest::N(h), kvtest::T(sql), kvtest::T("found")}))
        << sql << "\n" << kvtest::allErrorText();
    return kvtest::hasCursor("found") ? ids(kvtest::cursor("found")) : std::vector<int>{};
  }

  static inline std::unique_ptr<kvtest::pg::Server> server_;
  static inline std::string why_;
};

}  // namespace query::testing
