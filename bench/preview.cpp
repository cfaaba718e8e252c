// The live preview's redraw after one change: a 20-column Detail request over a 20-row sample, offscreen.
// Each round edits one column's heading (and, separately, one column's width) and times the preview's
// Requery: the model made again, the report engine run over the sample, and the item widgets of the bands
// that changed made anew. Prints the medians of each, and preview_redraw_ms= (the median over both) last.

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/model/fixtures.h"
#include "../tests/model/savedrowstest.h"
#include "model/crqstitem.h"
#include "model/orequest.h"
#include "model/vxapplication.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/resultset.h"
#include "runtime/runtime.h"
#include "systables/tabledef.h"
#include "workbench/cntpreview.h"

namespace {

using namespace model::testing;

constexpr int kColumns = 20;
constexpr int kRounds = 40;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string itemName(int i) { return "Item " + std::to_string(i); }

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  TempDir dir;
  WorkingFolder working(dir.path());
  rt::TestRuntime run;
  run->setHost(std::make_shared<rt::ScriptedHost>());
  auto app = std::make_shared<model::vxapplication>();
  app->Init("", true);

  // A dictionary of 20 text items over one table, and a request of all of them.
  std::vector<Row> items;
  for (int i = 1; i <= kColumns; ++i) {
    const std::string field = "f" + std::to_string(i);
    items.push_back({{"rdi_name", t(itemName(i))}, {"rdi_fldnam", t(field)}, {"rdi_rptexp", t(field)},
                     {"rdi_fldtyp", t("C")}, {"rdi_hdr1", t(itemName(i))}, {"rdi_rptwid", n(8)},
                     {"rdi_alias1", t("T")}});
  }
  makeTable(dir.file("items.dbf"), "_VXITEMS", fieldsOf(systables::dataItemTable()), items);
  app->loaditems();
  const std::string columns = [&] {
    auto frame = rt::current().names().pushFrame();
    Values keys, names, rpt, agop, wid;
    for (int i = 1; i <= kColumns; ++i) {
      keys.push_back(t(key(itemName(i).c_str())));
      names.push_back(t("f" + std::to_string(i)));
      rpt.push_back(f(true)), agop.push_back(t("")), wid.push_back(t(""));
    }
    putRows({{"fld_key", keys}, {"fld_name", names}, {"fld_rpt", rpt}, {"fld_agop", agop}, {"fld_wid", wid}});
    putSingle("fld_cnt", n(kColumns));
    return rt::current().names().saveGroup("fld_*");
  }();
  makeTable(dir.file("req.dbf"), "_VXREQS", fieldsOf(systables::requestTable()),
            {{{"rq_name", t("WIDE")}, {"rq_fldvars", t(columns)}}})
      .goTo(1);
  auto request = std::make_shared<model::orequest>();
  request->Init(false, app);

  // The sample: 20 rows of the 20 columns, read once.
  workbench::PreviewSample::Engine engine;
  engine.statement = [] { return std::string("SELECT f1, ..., f20 FROM T"); };
  engine.read = [] {
    rt::ResultSet rs;
    for (int c = 1; c <= kColumns; ++c) rs.columns.push_back({"F" + std::to_string(c), 'C', 8, 0, false});
    for (int r = 1; r <= 20; ++r) {
      std::vector<rt::Value> row;
      for (int c = 1; c <= kColumns; ++c) row.push_back(rt::Value::text("r" + std::to_string(r) + "c" + std::to_string(c)));
      rs.rows.push_back(std::move(row));
    }
    rt::deliverCursor(query::kSampleAlias, std::move(rs));
    query::Sample s;
    s.ok = true, s.rows = 20;
    return s;
  };
  workbench::cntpreview preview(nullptr, engine);
  preview.resize(1000, 600);
  preview.show();
  preview.Requery(request);
  emit preview.tmrRefresh->timer();
  qt.processEvents();

  auto timed = [&](auto change) {
    std::vector<double> ms;
    for (int i = 0; i < kRounds; ++i) {
      change(i);
      const auto t0 = std::chrono::steady_clock::now();
      preview.Requery(nullptr);
      qt.processEvents();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return ms;
  };
  const std::vector<double> heading = timed([&](int i) {
    request->columns()->column(static_cast<size_t>(i % kColumns + 1))->setProperty("Header1", t("Heading " + std::to_string(i)));
  });
  const std::vector<double> width = timed([&](int i) {
    request->columns()->column(static_cast<size_t>(i % kColumns + 1))->setProperty("ReportWidth", n(6 + i % 5));
  });
  std::vector<double> both = heading;
  both.insert(both.end(), width.begin(), width.end());
  std::printf("preview_heading_ms=%.2f\n", median(heading));
  std::printf("preview_width_ms=%.2f\n", median(width));
  std::printf("preview_redraw_ms=%.2f\n", median(both));
  return 0;
}
