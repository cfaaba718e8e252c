#pragma once
// What the tests of a run's layout, printing and output files share: a folder with a message table, the
// request's values, a small result cursor, and layouts written with the layout-table code.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../query/literalfixture.h"
#include "../support/programs.h"
#include "reports/layout.h"
#include "run/outputstep.h"
#include "run/runvalues.h"
#include "run/vxreqrun.h"
#include "runtime/session/session.h"
#include "shell/vxbatch.h"

namespace run::testing {

// What the outside program NAME prints on its standard output with the rest of its command line REST.
inline std::string shellOut(const std::string& name, const std::string& rest) {
  return kvtest::commandStdout(name, rest);
}

class RunTest : public query::testing::LiteralTest {
 protected:
  RunTest() {
    former_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.file(""));
    set("vx_tempdir", rt::Value::text(dir.file("tmp")));
    set("pf_outdir", rt::Value::text(dir.file("out") + "/"));
    set("pf_frxdir", rt::Value::text(dir.file("frx") + "/"));
    set("lg_ovrpath", rt::Value::logical(false));
    set("rq_name", rt::Value::text("CARS SOLD"));
    set("out_type", rt::Value::text("Report-Columns"));
    set("out_sendto", rt::Value::text("File"));
    set("out_frx", rt::Value::text(""));
    set("pg_config", rt::Value::text(""));
    set("glxtab", rt::Value::logical(false));
    for (const char* d : {"tmp", "out", "frx"}) std::filesystem::create_directories(dir.file(d));
  }
  ~RunTest() override {
    resetRunStages();
    resetOutputServices();
    std::filesystem::current_path(former_);
  }

  // A command-table row for the run to write into, and the run's own stages.
  void startRuns() {
    rt::Session& s = rt::session();
    s.select(0);
    shell::CreateBatch("VX_Batch");
    s.byAlias("VX_Batch").appendBlank();
    resetRunStages();
    resetOutputServices();
  }

  void array(const std::string& name, const std::vector<rt::Value>& values) {
    rt::Names& n = t->names();
    if (!n.exists(name)) n.declarePublic(name);
    rt::Array& a = n.dimension(name, std::max<size_t>(values.size(), 1));
    a.at(1) = rt::Value::text("");
    for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
  }
  std::string value(const char* name) { return t->names().value(name).asString(); }

  // A report layout with a WINDOWS part and, when asked, a DOS part with its page header.
  static rpt::Layout layoutWith(bool windows, bool dos, double detailHeight = 2000) {
    rpt::Layout l = rpt::Layout::create(rpt::Layout::Kind::Report, "WINDOWS");
    for (auto& r : l.records())
      if (r.objtype == rpt::obj::Band && r.objcode == rpt::band::Detail) r.height = detailHeight;
    if (!windows) l.records().clear();
    if (dos) {
      rpt::LayoutRecord h;
      h.platform = "DOS";
      h.objtype = rpt::obj::Header;
      h.objcode = 53;
      h.height = 60;
      h.width = 80;
      h.offset = 2;
      h.topmargin = 1;
      h.botmargin = 3;
      h.ejectbefor = true;
      l.records().push_back(h);
      rpt::LayoutRecord band;
      band.platform = "DOS";
      band.objtype = rpt::obj::Band;
      band.objcode = rpt::band::Detail;
      band.height = 1;
      l.records().push_back(band);
    }
    return l;
  }
  static const rpt::LayoutRecord* dosHeader(const rpt::Layout& l) {
    for (const auto& r : l.records())
      if (r.platform == "DOS" && r.objtype == 1 && r.objcode == 53) return &r;
    return nullptr;
  }
  static std::string bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A selected cursor of `rows` rows: NAME C(10), PRICE N(8,2).
  rt::WorkArea& result(int rows, const char* alias = "RESULT") {
    rt::Session& s = rt::session();
    s.select(0);
    rt::WorkArea& a = s.createCursor(alias, {shell::testing::fieldDef("name", 'C', 10),
                                             shell::testing::fieldDef("price", 'N', 8, 2)});
    for (int i = 1; i <= rows; ++i) {
      a.appendBlank();
      a.replace("name", rt::Value::text("car" + std::to_string(i)));
      a.replace("price", rt::Value::number(i * 10.5, 8, 2));
    }
    a.goTop();
    return a;
  }

  std::filesystem::path former_;
};

}  // namespace run::testing
