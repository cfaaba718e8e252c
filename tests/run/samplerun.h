#pragma once
// A request run over the car broker's sample data as the installation ships it: the sample tables, the
// data items and relationships copied into the test's folder and open, the working folder there, the
// command table, a request table Rpt_Rqst (name and stored filter values) and the request SOLD (Sale
// Number and Make of the cars made in Germany) in the current request values. The run's stages and
// services are the program's own unless a test replaces them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../query/literalfixture.h"
#include "query/runservices.h"
#include "runtime/index/indexes.h"
#include "run/vxreqrun.h"
#include "shell/vxbatch.h"

namespace run::testing {

namespace fs = std::filesystem;
using rt::Value;

class SampleRun : public query::testing::LiteralTest {
 protected:
  void SetUp() override {
    const fs::path install = fs::path(KV_BINARY_DIR) / "install";
    for (const auto& e : fs::directory_iterator(install / "SAMPLE"))
      fs::copy_file(e.path(), dir.file(e.path().filename()));
    for (const char* stem : {"VXRDITMF", "VXRDJOIF"})
      for (const char* ext : {".DBF", ".FPT", ".cdx"})
        fs::copy_file(install / "DBFS" / (std::string(stem) + ext), dir.file(std::string(stem) + ext));
    for (const char* table : {"MAKES", "MODELS", "SELLERS", "BUYERS", "CARS", "SALES"})
      use(dir.file(std::string(table) + ".DBF"), table);
    use(dir.file("VXRDITMF.DBF"), "Rpt_Ditem", "rdi_name");
    use(dir.file("VXRDJOIF.DBF"), "Rpt_Join", "join");
    former_ = fs::current_path();
    fs::current_path(dir.file(""));
    rt::Session& s = rt::session();
    s.select(0);
    shell::CreateBatch("VX_Batch");
    s.byAlias("VX_Batch").appendBlank();
    s.select(0);
    s.createCursor("Rpt_Rqst", {shell::testing::fieldDef("rq_name", 'C', 15),
                                shell::testing::fieldDef("rq_fltvars", 'M', 4)});
    set("lb_count", Value::text("records in group"));
    set("rq_advsql", Value::logical(false));
    set("join_count", Value::number(0));
    set("rq_modjoin", Value::logical(false));
    set("out_type", Value::text("Data-Cursor"));
    set("out_sendto", Value::text("Screen"));
    set("pf_outdir", Value::text(dir.file("")));
    set("pg_config", Value::text(""));
    resetRunStages();
    runStages().configHook = [this](std::string_view e) { hooks.emplace_back(e); };
    query::runServices() = {};
    request("SOLD", {"Sale Number", "Make"}, {{"Make Country", "Germany", false}});
  }
  void TearDown() override {
    fs::current_path(former_);
    resetRunStages();
    query::runServices() = {};
  }

  void use(const std::string& file, const char* alias, const char* order = nullptr) {
    rt::UseOptions o;
    o.alias = alias;
    o.area = 0;
    rt::WorkArea& a = rt::session().use(file, o);
    if (order) rt::setOrder(a, order);
  }
  void array(const std::string& name, const std::vector<Value>& values) {
    rt::Names& n = t->names();
    if (!n.exists(name)) n.declarePublic(name);
    rt::Array& a = n.dimension(name, std::max<size_t>(values.size(), 1));
    a.at(1) = Value::text("");
    for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
  }
  struct Line {
    std::string key, val;
    bool ask;
  };
  // The request's values, and its row in Rpt_Rqst with the filter lines stored.
  void request(const std::string& name, const std::vector<std::string>& cols, const std::vector<Line>& flt) {
    set("rq_name", Value::text(name));
    set("rq_reqtype", Value::text("Detail"));
    set("fld_cnt", Value::number(static_cast<double>(cols.size())));
    std::vector<Value> keys, empty;
    for (const auto& c : cols) keys.push_back(Value::text(c)), empty.push_back(Value::text(""));
    array("fld_key", keys);
    array("fld_agop", empty);
    array("fld_name", empty);
    set("flt_cnt", Value::number(static_cast<double>(flt.size())));
    std::vector<Value> k, o, v, n, a, blank;
    for (const Line& l : flt)
      k.push_back(Value::text(l.key)), o.push_back(Value::text("Equal to")), v.push_back(Value::text(l.val)),
          n.push_back(Value::text("Is")), a.push_back(Value::logical(l.ask)), blank.push_back(Value::text(""));
    array("flt_key", k), array("flt_opr", o), array("flt_val", v), array("flt_not", n), array("flt_ask", a);
    array("flt_agop", blank), array("flt_vop", blank);
    set("srt_cnt", Value::number(0));
    rt::WorkArea& rq = rt::session().byAlias("Rpt_Rqst");
    rq.appendBlank();
    rq.replace("rq_name", Value::text(name));
    rq.replace("rq_fltvars", Value::memo(t->names().saveGroup("flt_*")));
    rt::session().select("Rpt_Rqst");
  }
  std::string batch(const char* field) {
    rt::WorkArea& b = rt::session().byAlias("VX_Batch");
    std::string s = b.get(field).asString();
    s.erase(s.find_last_not_of(" \r\n") + 1);
    return s;
  }
  std::string value(const char* name) { return t->names().value(name).asString(); }

  fs::path former_;
  std::vector<std::string> hooks;  // the configuration program's events
};

}  // namespace run::testing
