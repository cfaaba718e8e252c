#pragma once
// The connection manager of a test in pg_osqlmgr, the configuration program's hooks recorded, and what the
// run showed. The data sources "kvmgr" (SQLite) and "kvpg" (PostgreSQL on postgresPort()) are written by
// the test program's environment (sqlconmgr_test.cpp).

#include <memory>
#include <string>
#include <vector>

#include "../support/pgserver.h"
#include "runtime/functions.h"
#include "shell/sqlconmgr.h"
#include "shellfixture.h"

namespace shell {

// The loopback port of the PostgreSQL source "kvpg", chosen once per process.
inline int postgresPort() {
  static const int port = kvtest::pg::freePort();
  return port;
}

namespace {

using rt::Value;
using testing::TempDir;

const char* const kSecret = "Zq-Secret-77";

class SqlManager : public testing::ShellFixture {
 protected:
  SqlManager() {
    mgrRef = std::make_shared<vxsqlconmgr>();
    set("pg_osqlmgr", Value::object(mgrRef));
    set("pg_config", Value::text("kvtest_mgrhooks"));
    events().clear();
    rt::functions().add({"kvtest_mgrhooks", 1, 1, [](std::vector<rt::CallArg>& args) {
                           events().push_back(args[0].value.asString());
                           return Value::logical(true);
                         }});
  }
  static std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
  }
  vxsqlconmgr& mgr() { return *mgrRef; }
  // Every text the run showed, for checking that a secret is in none of them.
  std::string everythingShown() const {
    std::string all;
    for (const auto& s : host->shown()) all += s.title + "\n" + s.text + "\n";
    return all;
  }
  // The boxes and dialogs shown (status lines left out).
  std::vector<rt::Shown> boxes() const {
    std::vector<rt::Shown> out;
    for (const auto& s : host->shown())
      if (s.kind == rt::Shown::Kind::Message || s.kind == rt::Shown::Kind::Form) out.push_back(s);
    return out;
  }
  std::shared_ptr<vxsqlconmgr> mgrRef;
};

}  // namespace
}  // namespace shell
