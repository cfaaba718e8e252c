#pragma once
// Fakes of the exporter and the batch builder as the request manager window uses them, for tests that run
// without the exchange part of the program: the exporter keeps RQSTOUT and writes the listed names into
// its target; the builder appends "RUN" steps to TMP_BATCH.

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "runtime/session/session.h"
#include "runtime/value/value.h"
#include "shell/text.h"

namespace reqmgr::testing {

class FakeExchangeObject : public rt::Object {
 public:
  std::map<std::string, rt::Value> props;
  bool getProperty(std::string_view name, rt::Value& out) const override {
    auto it = props.find(shell::text::upper(name));
    if (it == props.end()) return false;
    out = it->second;
    return true;
  }
  bool setProperty(std::string_view name, const rt::Value& v) override {
    props[shell::text::upper(name)] = v;
    return true;
  }
};

// AddRequest fills RQSTOUT (made when missing) with the name and a title; RunExport writes the listed
// names into cExpFile and empties the list and the target.
class FakeExporter : public FakeExchangeObject {
 public:
  int exports = 0;
  FakeExporter() {
    props = {{"CEXPFILE", rt::Value::text("")},
             {"INCLUDEDATAITEMS", rt::Value::logical(true)},
             {"INCLUDELAYOUTS", rt::Value::logical(true)},
             {"INCLUDEJOINS", rt::Value::logical(true)}};
  }
  std::string className() const override { return "cRqstExport"; }
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    rt::Session& s = rt::session();
    if (!s.find("RQSTOUT")) {
      const int former = s.selected();
      auto f = [](const char* n, char type, int width) {
        rt::FieldDef d;
        d.name = n, d.type = type, d.width = width;
        return d;
      };
      s.createCursor("RQSTOUT", {f("RQ_NAME", 'C', 15), f("RQ_DESC", 'C', 75), f("RQ_DATE", 'D', 8),
                                 f("RQ_USER", 'C', 10), f("RQ_EXP", 'C', 12)});
      s.select(former);
    }
    rt::WorkArea& list = s.byAlias("RQSTOUT");
    const std::string method = shell::text::upper(name);
    if (method == "ADDREQUEST") {
      list.appendBlank();
      list.replace("rq_name", args[0]);
      list.replace("rq_desc", rt::Value::text("Title of " + std::string(shell::text::trimAll(args[0].asString()))));
      list.replace("rq_exp", args.size() > 1 ? args[1] : rt::Value::text("NEW"));
    } else if (method == "RUNEXPORT") {
      ++exports;
      std::ofstream(props["CEXPFILE"].asString()) << "<export/>";
      list.zap();
      props["CEXPFILE"] = rt::Value::text("");
    } else {
      return false;
    }
    result = rt::Value::logical(true);
    return true;
  }
};

// AddRequest appends a "RUN" step for the name to TMP_BATCH with the next number.
class FakeBuilder : public FakeExchangeObject {
 public:
  int count = 0;
  std::string className() const override { return "cBatchrequest"; }
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    if (shell::text::upper(name) != "ADDREQUEST") return false;
    rt::WorkArea& batch = rt::session().byAlias("TMP_BATCH");
    batch.appendBlank();
    batch.replace("request", args[0]);
    batch.replace("action", rt::Value::text("RUN"));
    batch.replace("norder", rt::Value::number(++count));
    result = rt::Value::logical(true);
    return true;
  }
};

}  // namespace reqmgr::testing
