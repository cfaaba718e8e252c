#pragma once
// Fixtures of the batch tests: stand-ins for the application object's request collection and for
// request objects with filter lines, and a working set; the forms use the window tests' application.

#include <QApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "model/object.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/batchfile.h"
#include "../ui/uitest.h"

namespace exchange::testing {

inline QApplication& qtApp() { return ui::testing::offscreenApp(); }
inline void grab(QWidget& w, const char* name) { ui::testing::shoot(w, name); }

class StandIn : public model::DynamicObject {
 public:
  std::string className() const override { return "standin"; }
};

// The filter lines of a request: Count and Items(i), each line with Caption, Runtime and the key it is
// saved under (StoredKey, here its caption).
class StandInFilters : public StandIn {
 public:
  std::vector<std::shared_ptr<StandIn>> lines;
  void add(const std::string& caption, bool runtime) {
    auto l = std::make_shared<StandIn>();
    l->addProperty("Caption", rt::Value::text(caption));
    l->addProperty("Runtime", rt::Value::logical(runtime));
    l->addProperty("StoredKey", rt::Value::text(caption));
    lines.push_back(l);
  }
  bool getProperty(std::string_view name, rt::Value& out) const override {
    if (model::isName(name, "Count")) {
      out = rt::Value::number(static_cast<double>(lines.size()));
      return true;
    }
    return StandIn::getProperty(name, out);
  }
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    if (!model::isName(name, "Items")) return false;
    const size_t i = static_cast<size_t>(model::numberArg(args, 0));
    result = i >= 1 && i <= lines.size() ? rt::Value::object(lines[i - 1]) : model::nullObject();
    return true;
  }
};

inline std::shared_ptr<StandIn> standInRequest(const std::string& name, const std::string& description,
                                               const std::string& sendTo,
                                               std::vector<std::pair<std::string, bool>> filterLines) {
  auto rq = std::make_shared<StandIn>();
  rq->addProperty("RequestName", rt::Value::text(name));
  rq->addProperty("Description", rt::Value::text(description));
  rq->addProperty("SendTo", rt::Value::text(sendTo));
  auto filters = std::make_shared<StandInFilters>();
  for (auto& [caption, runtime] : filterLines) filters->add(caption, runtime);
  rq->addProperty("Filters", rt::Value::object(filters));
  return rq;
}

// The application object's Requests collection, its Items by name (any case).
class StandInRequests : public StandIn {
 public:
  std::vector<std::shared_ptr<StandIn>> requests;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    if (!model::isName(name, "Items")) return false;
    result = model::nullObject();
    for (auto& r : requests) {
      rt::Value n;
      r->getProperty("RequestName", n);
      if (model::isName(n.asString(), model::textArg(args, 0))) result = rt::Value::object(r);
    }
    return true;
  }
};

// loVX with the given requests.
inline std::shared_ptr<StandInRequests> installRequests(std::vector<std::shared_ptr<StandIn>> requests) {
  auto list = std::make_shared<StandInRequests>();
  list->requests = std::move(requests);
  auto app = std::make_shared<StandIn>();
  app->addProperty("Requests", rt::Value::object(list));
  rt::current().names().assign("loVX", rt::Value::object(app));
  return list;
}

// A working set with run steps for these requests (numbered in order) and the given extra columns.
inline rt::WorkArea& workingSet(const std::vector<std::string>& requests) {
  rt::WorkArea& set = rt::session().createCursor(std::string(shell::kWorkingBatch), shell::batchFileFields());
  double n = 0;
  for (const std::string& r : requests) {
    set.appendBlank();
    set.replace("request", rt::Value::text(r));
    set.replace("action", rt::Value::text(r.empty() ? "INFO" : "RUN"));
    set.replace("norder", rt::Value::number(r.empty() ? 0 : ++n, 3, 0));
  }
  return set;
}

}  // namespace exchange::testing
