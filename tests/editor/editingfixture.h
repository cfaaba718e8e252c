#pragma once
// An editing's surroundings for the editor's tests: a small report set (the request object's fixture), the
// message table, the request manager's state with a window that records what is done to it, the request
// table open as the manager holds it (Rpt_Rqst) and as the object model reads it (_VXREQS), an application
// object under loVX that records its reloads, and a workbench form set that records what it is handed.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../model/requestfixture.h"
#include "../shell/systemtables.h"
#include "reqmgr/state.h"
#include "runtime/functions.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "shell/values.h"

namespace editor::testing {

using model::testing::Row;
using rt::Value;

// An object that records the methods called on it and runs a script for some of them.
class Recorder : public rt::Object {
 public:
  std::string className() const override { return "recorder"; }
  bool getProperty(std::string_view, Value&) const override { return false; }
  bool setProperty(std::string_view, const Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<Value>&, Value& result) override {
    calls.emplace_back(name);
    if (auto it = scripts.find(std::string(name)); it != scripts.end()) it->second();
    result = Value::logical(true);
    return true;
  }
  std::vector<std::string> calls;
  std::map<std::string, std::function<void()>> scripts;
};

// The application object as loVX holds it: everything goes to the real one, and the reloads are recorded
// (the preference set's reload is only recorded: the test's report set has no preference table).
class AppProxy : public rt::Object {
 public:
  explicit AppProxy(std::shared_ptr<model::vxapplication> app) : app_(std::move(app)) {}
  std::string className() const override { return "vxapplication"; }
  bool getProperty(std::string_view name, Value& out) const override { return app_->getProperty(name, out); }
  bool setProperty(std::string_view name, const Value& v) override { return app_->setProperty(name, v); }
  bool callMethod(std::string_view name, const std::vector<Value>& args, Value& result) override {
    calls.emplace_back(name);
    if (name == "loadpreference") return true;
    return app_->callMethod(name, args, result);
  }
  std::vector<std::string> calls;

 private:
  std::shared_ptr<model::vxapplication> app_;
};

// What the workbench form set was handed, and what it does while it is shown.
struct Handed {
  rt::ObjectRef request;
  std::string description, page;
};

class EditingFixture : public model::testing::RequestFixture {
 protected:
  EditingFixture() {
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    for (auto [name, v] :
         std::vector<std::pair<const char*, Value>>{{"vx_msgfl", Value::text(dir.file("VXMSGSVC.DBF"))},
                                                    {"vx_seclvl", Value::text("*")},
                                                    {"pf_user", Value::text("ANN")},
                                                    {"pf_name", Value::text("MAIN")},
                                                    {"pf_style", Value::text("Presentation")},
                                                    {"pf_userprn", Value::text("")},
                                                    {"pf_label", Value::text("")},
                                                    {"pf_lockmod", Value::logical(false)},
                                                    {"lb_request", Value::text("Request")},
                                                    {"vx_wait", Value::number(1)},
                                                    {"vx_exit", Value::text("")},
                                                    {"pg_config", Value::text("kvtest_edithooks")},
                                                    {"pf_outdir", Value::text(dir.path() + "/")},
                                                    {"pf_frxdir", Value::text(dir.path() + "/")}})
      set(name, v);
    // The configuration program is a registered routine that records its hook events.
    hooks().clear();
    rt::functions().add({"kvtest_edithooks", 1, 1, [](std::vector<rt::CallArg>& args) {
                           hooks().push_back(args[0].value.isText() ? args[0].value.asString() : "?");
                           return Value::logical(true);
                         }});
    proxy = std::make_shared<AppProxy>(app);
    set("loVX", Value::object(proxy));
    state = std::make_unique<reqmgr::ManagerState>();
    window = std::make_shared<Recorder>();
    reqmgr::ManagerState::setWindow(Value::object(window));
    formSet([](Handed&) {});
  }
  ~EditingFixture() override {
    // The form set class goes back to one that does nothing, so no later test reaches this fixture.
    shell::classes().add("vxrepset_rdf", "vxui", [](shell::ObjectArgs&) -> rt::ObjectRef { return nullptr; });
  }

  void set(const char* name, Value v) {
    if (!rt::current().names().exists(name)) rt::current().names().declarePublic(name);
    rt::current().names().assign(name, std::move(v));
  }

  // The request table with these rows, open as both aliases on row `at`; the request collection loaded.
  rt::WorkArea& stored(const std::vector<Row>& rows, uint32_t at = 1) {
    if (rt::WorkArea* a = rt::session().find("Rpt_Rqst")) rt::session().close(a->number());
    requests(rows, at);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    o.again = true;
    rt::WorkArea& area = rt::session().use(tablePath, o);
    area.goTo(at);
    app->loadrequests();
    return area;
  }
  rt::WorkArea& table() { return rt::session().byAlias("Rpt_Rqst"); }

  // Registers the workbench form set: every creation is recorded in `handed`, and `shown` runs when it is
  // shown.
  void formSet(std::function<void(Handed&)> shown) {
    handed.clear();
    shell::classes().add("vxrepset_rdf", "vxui", [this, shown](shell::ObjectArgs& args) -> rt::ObjectRef {
      Handed h;
      if (!args.empty() && args[0].type() == rt::Type::Object && !args[0].isNull())
        h.request = args[0].asObject();
      if (args.size() > 1 && args[1].isText()) h.description = args[1].asString();
      if (args.size() > 2 && args[2].isText()) h.page = args[2].asString();
      handed.push_back(h);
      auto form = std::make_shared<Recorder>();
      form->scripts["Show"] = [this, shown] { shown(handed.back()); };
      return form;
    });
  }

  static std::vector<std::string>& hooks() {
    static std::vector<std::string> events;
    return events;
  }

  std::vector<std::string> messages() const { return host->texts(rt::Shown::Kind::Message); }
  bool shown(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  static std::string property(const rt::ObjectRef& o, const char* name) {
    Value v;
    if (!o || !o->getProperty(name, v)) return "<none>";
    return model::testing::shown(v);
  }
  size_t count(const std::string& call) const {
    size_t n = 0;
    for (const auto& c : proxy->calls) n += c == call;
    return n;
  }

  std::shared_ptr<AppProxy> proxy;
  std::unique_ptr<reqmgr::ManagerState> state;
  std::shared_ptr<Recorder> window;
  std::vector<Handed> handed;
};

}  // namespace editor::testing
