/*
 * Callers reach a save in three steps: the application's REQUESTS property gives the collection,
 * its ITEMS method gives the request, and UPDATE on that raises a counter. Names are compared in
 * upper case, and property writes are refused throughout. The objects are shared, so a test can
 * hold the same request and read its counter afterwards. Separately, a scoped helper registers
 * placeholder exchange classes, which must go in before the code under test creates them.
 */
#pragma once
// A fake application object whose request collection hands out one request object, which counts its
// saves: what the request managers' properties dialog and comment window are handed.

#include <string>
#include <vector>

#include "runtime/value/value.h"
#include "shell/newobj.h"
#include "shell/text.h"

namespace reqmgr::testing {

using rt::Value;

struct FakeRequest : rt::Object {
  std::string className() const override { return "orequest"; }
  bool getProperty(std::string_view, rt::Value&) const override { return false; }
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<rt::Value>&, rt::Value& out) override {
    // Other methods also answer true but leave no trace, so a caller's extra calls do not fail.
    if (shell::text::upper(name) == "UPDATE") ++updates;
    out = Value::logical(true);
    return true;
  }
  int updates = 0;
};
struct FakeCollection : rt::Object {
  std::string className() const override { return "vorequest"; }
  bool getProperty(std::string_view, rt::Value&) const override { return false; }
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& out) override {
    if (shell::text::upper(name) != "ITEMS") return false;
    // Keeps the asked keys in call order; a call without arguments is recorded as an empty string.
    asked.push_back(args.empty() ? "" : args[0].asString());
    out = Value::object(request);
    return true;
  }
  // One request serves every key, so its counter adds up the saves over all lookups.
  std::shared_ptr<FakeRequest> request = std::make_shared<FakeRequest>();
  std::vector<std::string> asked;
};
struct FakeApp : rt::Object {
  std::string className() const override { return "vxapplication"; }
  bool getProperty(std::string_view name, rt::Value& out) const override {
    if (shell::text::upper(name) != "REQUESTS") return false;
    out = Value::object(requests);
    return true;
  }
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
  std::shared_ptr<FakeCollection> requests = std::make_shared<FakeCollection>();
};

// The exporter, the importer and the batch builder as plain objects, registered while it lives.
struct FakeExchangeClasses {
  struct Exchange : rt::Object {
    std::string className() const override { return "fake"; }
    bool getProperty(std::string_view, rt::Value&) const override { return false; }
    bool setProperty(std::string_view, const rt::Value&) override { return false; }
  };
  FakeExchangeClasses() {
    // The factory makes a new object at each call, so no state passes between two creations.
    for (auto [cls, library] : {std::pair{"cRqstExport", "vxrqstexp"}, std::pair{"cImpRqst", "vxrqstimp"},
                                std::pair{"cBatchrequest", "vxrqstbatch"}})
      shell::classes().add(cls, library, [](shell::ObjectArgs&) -> rt::ObjectRef { return std::make_shared<Exchange>(); });
  }
  ~FakeExchangeClasses() {
    // Removal goes by class name in a registry that outlives this object, so this list must match
    // the one in the constructor.
    for (const char* cls : {"cRqstExport", "cImpRqst", "cBatchrequest"}) shell::classes().remove(cls);
  }
};

}  // namespace reqmgr::testing
