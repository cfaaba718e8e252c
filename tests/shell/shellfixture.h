#pragma once
// A fresh run with a scripted host and an empty message table, for tests of routines that explain
// themselves through the message service.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "systemtables.h"
#include "tempdir.h"

namespace shell::testing {

class ShellFixture : public ::testing::Test {
 protected:
  ShellFixture() {
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    makeMessageTable(dir.file("VXMSGSVC.DBF"));
    t->names().declarePublic("vx_msgfl");
    t->names().assign("vx_msgfl", rt::Value::text(dir.file("VXMSGSVC.DBF")));
  }

  std::vector<std::string> messages() const { return host->texts(rt::Shown::Kind::Message); }
  std::string lastMessage() const {
    auto m = messages();
    return m.empty() ? std::string() : m.back();
  }
  void set(const std::string& name, rt::Value v) {
    if (!t->names().exists(name)) t->names().declarePublic(name);
    t->names().assign(name, std::move(v));
  }

  TempDir dir;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
};

}  // namespace shell::testing
