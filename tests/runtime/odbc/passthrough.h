#pragma once
// Helpers for the pass-through tests: call a registered function as an expression would, make a
// temporary folder, and read the cursor a result became.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/functions.h"
#include "runtime/odbc/diagnostics.h"
#include "runtime/resultset.h"
#include "runtime/runtime.h"

namespace kvtest {

inline rt::Value call(const char* name, std::vector<rt::Value> args) {
  const rt::FunctionInfo* f = rt::functions().find(name);
  if (!f) throw std::runtime_error(std::string("no function ") + name);
  std::vector<rt::CallArg> a;
  for (auto& v : args) a.push_back(rt::CallArg{std::move(v), nullptr, {}});
  return f->fn(a);
}

inline rt::Value T(const std::string& s) {
  return rt::Value::text(s);
}
inline rt::Value N(double d) {
  return rt::Value::number(d);
}

inline int code(const char* name, std::vector<rt::Value> args) {
  return static_cast<int>(call(name, std::move(args)).asNumber());
}

// A folder of its own under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvodbc.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The rows of the cursor open under `alias` in the current data session.
inline const rt::ResultSet& cursor(const std::string& alias) {
  const rt::ResultSet* rs = rt::findCursor(alias);
  if (!rs) throw std::runtime_error("no cursor " + alias);
  return *rs;
}

// A text field's value without the blanks that pad it to its width.
inline std::string trimmed(const rt::Value& v) {
  std::string s = v.asString();
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

inline bool hasCursor(const std::string& alias) {
  return rt::findCursor(alias) != nullptr;
}

inline const rt::LastErrorDetails& lastError() {
  return rt::current().get<rt::LastErrorDetails>();
}

// Every text of the last error and of the AERROR rows, for checking that a secret is in none of them.
inline std::string allErrorText() {
  const auto& e = lastError();
  std::string all = e.message;
  for (const auto& d : e.odbc) all += "\n" + d.message + "\n" + d.sqlState;
  return all;
}

inline const char* const kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// A fresh run with a SQLite database file of its own, reached through the pass-through functions.
class SqliteTest : public ::testing::Test {
 protected:
  int open() {
    int h = code("SQLSTRINGCONNECT",
                 {T(std::string("DRIVER=") + kSqliteDriver + ";Database=" + dir.file("t.db"))});
    EXPECT_GT(h, 0) << allErrorText();
    return h;
  }
  int exec(int h, const std::string& sql, const std::string& cursor = {}) {
    std::vector<rt::Value> args{N(h), T(sql)};
    if (!cursor.empty()) args.push_back(T(cursor));
    return code("SQLEXEC", args);
  }

  TempDir dir;
  rt::TestRuntime rt;
};

}  // namespace kvtest
