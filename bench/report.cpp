// The report engine against a plain QPdfWriter program: 10,000 detail rows in 100 groups written as a PDF
// by the engine (band engine and PDF writer), and the same texts drawn at the same positions by a program
// that only paints them. Prints the times and report_vs_qpainter_ratio= (the engine's time over the plain
// program's; the best of three runs each).

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <string>

#include "plainpdf.h"
#include "reports/engine.h"
#include "reports/layout.h"
#include "reports/painter.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace {

constexpr int kRows = 10'000;
constexpr int kGroups = 100;

double seconds(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

rt::FieldDef fd(const char* name, char type, int width = 0, int dec = 0) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec;
  return f;
}

rpt::LayoutRecord rec(int type, int code, double vpos, double hpos, double width, double height, std::string expr) {
  rpt::LayoutRecord r;
  r.objtype = type, r.objcode = code, r.vpos = vpos, r.hpos = hpos, r.width = width, r.height = height;
  r.expr = std::move(expr), r.fontface = "DejaVu Sans", r.fontsize = 9;
  return r;
}

// Page header, group header on GRP, detail with three fields, group footer with a sum, page footer, summary.
rpt::Layout layout() {
  rpt::Layout l = rpt::Layout::create(rpt::Layout::Kind::Report);
  auto& r = l.records();
  r.resize(1);  // the header record
  double bar = rpt::kBandBar, y = 0;
  auto band = [&](int code, double h, std::string expr = "") {
    r.push_back(rec(rpt::obj::Band, code, 0, 0, 0, h, std::move(expr)));
    double start = y;
    y += h + bar;
    return start;
  };
  double ph = band(rpt::band::PageHeader, 2000), gh = band(rpt::band::GroupHeader, 1800, "GRP"),
         de = band(rpt::band::Detail, 1600), gf = band(rpt::band::GroupFooter, 1800), pf = band(rpt::band::PageFooter, 1600),
         su = band(rpt::band::Summary, 1800);
  r.push_back(rec(rpt::obj::Text, 0, ph + 200, 0, 30000, 1500, "\"Ten thousand rows\""));
  r.push_back(rec(rpt::obj::Field, 0, gh + 200, 0, 30000, 1500, "'Group ' + GRP"));
  r.push_back(rec(rpt::obj::Field, 0, de, 0, 20000, 1500, "NAME"));
  r.push_back(rec(rpt::obj::Field, 0, de, 22000, 10000, 1500, "AMOUNT"));
  r.push_back(rec(rpt::obj::Field, 0, de, 34000, 10000, 1500, "CODE"));
  auto sum = rec(rpt::obj::Field, 0, gf + 200, 22000, 10000, 1500, "AMOUNT");
  sum.totaltype = 2, sum.resettotal = 6;
  r.push_back(sum);
  r.push_back(rec(rpt::obj::Field, 0, pf + 100, 30000, 10000, 1500, "'Page ' + ALLTRIM(STR(_PAGENO))"));
  auto grand = rec(rpt::obj::Field, 0, su + 200, 22000, 10000, 1500, "AMOUNT");
  grand.totaltype = 2, grand.resettotal = 1;
  r.push_back(grand);
  return l;
}

// The plain program: the same texts at the same positions, in one font, painted with QPdfWriter.
void plain(const rpt::Document& doc, const std::string& file) {
  PlainPdf pdf(file);
  QPdfWriter& writer = pdf.writer;
  QPainter& p = pdf.painter;
  double s = 1200.0 / 10000.0;
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    if (i) writer.newPage();
    for (const auto& it : doc.pages[i].items)
      p.drawText(QRectF(it.x * s, it.y * s, it.w * s, it.h * s), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(it.text));
  }
}

}  // namespace

int main() {
  rt::Runtime runtime;
  rt::RuntimeScope scope(runtime);
  rpt::ensureGui();
  auto dir = std::filesystem::temp_directory_path() / ("kvbench_report_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto& area = rt::session().createCursor("rows", {fd("GRP", 'C', 6), fd("NAME", 'C', 20), fd("AMOUNT", 'N', 10, 2), fd("CODE", 'C', 8)});
  for (int i = 0; i < kRows; ++i) {
    area.appendBlank();
    area.replace({{0, rt::Value::text("G" + std::to_string(1000 + i / (kRows / kGroups)))},
                  {1, rt::Value::text("Customer " + std::to_string(i))},
                  {2, rt::Value::number((i * 37 % 10000) / 100.0, 10, 2)},
                  {3, rt::Value::text("C" + std::to_string(i % 997))}});
  }
  rpt::Layout l = layout();
  rpt::Document doc;
  double engine = 1e9, painter = 1e9;
  for (int run = 0; run < 3; ++run) {
    engine = std::min(engine, seconds([&] {
      doc = rpt::runLayout(l);
      rpt::writePdf(doc, (dir / "engine.pdf").string());
    }));
    painter = std::min(painter, seconds([&] { plain(doc, (dir / "plain.pdf").string()); }));
  }
  size_t items = 0;
  for (const auto& p : doc.pages) items += p.items.size();
  std::printf("rows=%d groups=%d pages=%zu texts=%zu\n", kRows, kGroups, doc.pages.size(), items);
  std::printf("report_seconds=%.3f\nqpainter_seconds=%.3f\nreport_vs_qpainter_ratio=%.3f\n", engine, painter, engine / painter);
  std::filesystem::remove_all(dir);
  return 0;
}
