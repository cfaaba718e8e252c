#pragma once
// The fixture of the output-dialog tests: a run with a message table, a scripted host, and dialogs that
// are scripted forms: each registered class runs a test's function over the values it sees.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "../runtime/table/tempdir.h"
#include "../shell/systemtables.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "shell/forms.h"
#include "shell/values.h"

namespace output::testing {

class ScriptedForm : public shell::ShellForm {
 public:
  ScriptedForm(std::function<void(shell::ObjectArgs&)> script, shell::ObjectArgs args)
      : script_(std::move(script)), args_(std::move(args)) {}
  void showModal() override { script_(args_); }

 private:
  std::function<void(shell::ObjectArgs&)> script_;
  shell::ObjectArgs args_;
};

class OptionsFixture : public ::testing::Test {
 protected:
  OptionsFixture() {
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    set("vx_msgfl", rt::Value::text(dir.file("VXMSGSVC.DBF")));
  }
  ~OptionsFixture() override {
    for (const Former& f : registered_) {
      shell::classes().remove(f.className);
      for (const shell::ClassRegistry::Entry& e : f.entries) shell::classes().add(e.className, e.library, e.factory);
    }
  }

  // Makes `className` a scripted form; the script gets the creation's arguments (the logic first).
  // The program's own classes of that name are back after the test.
  void form(const std::string& className, std::function<void(shell::ObjectArgs&)> script,
            const std::string& library = "vxformsrdf") {
    if (std::none_of(registered_.begin(), registered_.end(), [&](const Former& f) { return f.className == className; })) {
      Former former{className, {}};
      for (const char* lib : {"", "VXFORMSRDF", "VXFORMSEXT"})
        if (const shell::ClassRegistry::Entry* e = shell::classes().findIn(className, lib)) former.entries.push_back(*e);
      registered_.push_back(former);
    }
    shell::classes().add(className, library, [script](shell::ObjectArgs& args) -> rt::ObjectRef {
      return std::make_shared<ScriptedForm>(script, args);
    });
  }

  static void set(std::string_view name, rt::Value v) { shell::setSetting(name, std::move(v)); }
  static void set(std::string_view name, const char* text) { set(name, rt::Value::text(text)); }
  static void set(std::string_view name, bool on) { set(name, rt::Value::logical(on)); }
  static void set(std::string_view name, double n) { set(name, rt::Value::number(n)); }
  static rt::Value value(std::string_view name) { return rt::current().names().value(name); }
  static std::string text(std::string_view name) {
    const rt::Value& v = value(name);
    return v.isText() ? v.asString() : std::string();
  }
  // The messages shown, one text each.
  std::vector<std::string> messages() const { return host->texts(rt::Shown::Kind::Message); }

  rt::TestRuntime t;
  rt::testing::TempDir dir;
  std::shared_ptr<rt::ScriptedHost> host;

 private:
  struct Former {
    std::string className;
    std::vector<shell::ClassRegistry::Entry> entries;
  };
  std::vector<Former> registered_;
};

}  // namespace output::testing
