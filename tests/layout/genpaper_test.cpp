// A generated report on paper: the sales of the first quarter of 2024 from a copy of the installation,
// generated under the Qt host (the metrics the PDF is drawn with), printed to PDF by the report engine and
// read back with pdftotext, against what a dbfread script computes from the same tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "../ui/uitest.h"
#include "genfixture.h"
#include "layout/genreport.h"
#include "platform/chart.h"
#include "reports/engine.h"
#include "reports/painter.h"
#include "runtime/sql/sql.h"
#include "shell/paths.h"
#include "ui/qthost.h"

namespace layout {
namespace {

namespace fs = std::filesystem;
using namespace layout::testing;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The current folder changed for a scope.
struct InFolder {
  explicit InFolder(const fs::path& folder) : previous(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() {
    std::error_code ec;
    fs::current_path(previous, ec);
  }
  fs::path previous;
};

// Never shows the too-wide question: a layout too wide for landscape fails the test instead of waiting.
class PaperGen : public TemplateGen {
 public:
  int tooWide = 0;
  std::string vxtoowid() override {
    ++tooWide;
    return "Cancel";
  }
};

class Paper : public RequestFixture {
 protected:
  Paper() {
    ui::testing::offscreenApp();
    qt->setScheduler([](int64_t, QObject*, std::function<void()>) {});
    t->setHost(qt);
    const fs::path install = fs::path(KV_BINARY_DIR) / "install";
    fs::create_directories(copy.file("SAMPLE"));
    for (const auto& e : fs::directory_iterator(install / "SAMPLE")) fs::copy_file(e.path(), copy.file("SAMPLE/" + e.path().filename().string()));
    for (const char* f : {"VXRDITMF.DBF", "VXRDITMF.FPT", "VXRDITMF.cdx"})
      fs::copy_file(install / "DBFS" / f, copy.file(f));
    // The installation's data items in place of the fixture's.
    rt::Session& s = rt::session();
    s.close(s.find("Rpt_Ditem")->number());
    rt::UseOptions o;
    o.alias = "Rpt_Ditem";
    o.area = 0;
    s.use(copy.file("VXRDITMF.DBF"), o);
    gen.templatePath = templatePath;
    shell::setSetting("rpt_desc", txt("Sales of the First Quarter"));
  }

  // The result cursor as the query engine will make it: the columns under their output names.
  void query(const std::string& columns, const std::string& order = "SALES.sale_date, SALES.sale_id") {
    rt::Session& s = rt::session();
    for (const char* table : {"SALES", "CARS", "MODELS", "MAKES"}) {
      rt::UseOptions o;
      o.alias = table;
      o.area = 0;
      s.use(copy.file(std::string("SAMPLE/") + table + ".DBF"), o);
    }
    rt::Sql::execute("SELECT " + columns +
                     ", 1 AS Item_Count FROM SALES JOIN CARS ON SALES.car_id = CARS.car_id JOIN MODELS ON "
                     "CARS.model_id = MODELS.model_id JOIN MAKES ON MODELS.make_id = MAKES.make_id WHERE "
                     "SALES.sale_date BETWEEN {^2024-01-01} AND {^2024-03-31} ORDER BY " + order + " INTO CURSOR Sales_Q1");
    s.select(s.find("Sales_Q1")->number());
  }

  // Sorted and grouped by make, with the sort options given; its labels shown as a user sets them.
  void groupByMake(const std::string& options) {
    columnArray("srt_key", {txt("Make")});
    columnArray("srt_name", {txt("make_name")});
    columnArray("srt_grp", {yes()});
    columnArray("srt_opt", {txt(options), txt("")});
    columnArray("srt_ord", {txt("")});
    columnArray("srt_agop", {txt("")});
    shell::setSetting("srt_cnt", num(1));
    columnArray("cal_form", {txt("Make"), txt("Show Header Label           "), txt("Show Footer Caption         "),
                             txt("#Grand Totals#")});
    columnArray("cal_lines", {num(-1), num(0), num(0), num(-1)});
    shell::setSetting("cal_formcn", num(4));
  }

  shell::testing::TempDir copy;
  std::shared_ptr<ui::QtHost> qt = std::make_shared<ui::QtHost>();
  PaperGen gen;
};

TEST_F(Paper, FirstQuarterSalesPrintAsTheTablesSay) {
  setColumns({{"Sale Number", "sale_id"}, {"Sale Date", "sale_date"}, {"Make", "make_name"},
              {"Sale Amount", "amount"}, {"", "Item_Count"}});
  ASSERT_TRUE(vxfrxgen(target(), "Report-Columns", "", &gen));
  query("SALES.sale_id, SALES.sale_date, MAKES.make_name, SALES.amount");
  rpt::Document doc = rpt::runLayout(rpt::Layout::open(target()));
  const std::string pdf = out.file("SALES.PDF");
  rpt::writePdf(doc, pdf);
  if (const char* keep = std::getenv("KV_SHOTS")) fs::copy_file(pdf, fs::path(keep) / "first-quarter-sales.pdf", fs::copy_options::overwrite_existing);

  const std::string text = run("pdftotext", "-layout '" + pdf + "' -");
  const std::vector<std::string> expected =
      linesOf(run("python3", "'" KV_TEST_DIR "/scripts/q1sales.py' '" + copy.file("SAMPLE") + "'"));
  ASSERT_GT(expected.size(), 1u) << "the dbfread script gave nothing";
  for (const char* heading : {"Sale", "Number", "Date", "Make", "Amount", "Count"})
    EXPECT_NE(text.find(heading), std::string::npos) << heading;
  // Every sale of the quarter, in date order, on a line with its make and amount.
  size_t at = 0;
  for (size_t k = 0; k + 1 < expected.size(); ++k) {
    std::istringstream fields(expected[k]);
    std::string id, make, amount;
    std::getline(fields, id, '\t');
    std::getline(fields, make, '\t');
    std::getline(fields, amount, '\t');
    size_t found = text.find(id, at);
    ASSERT_NE(found, std::string::npos) << "sale " << id << " missing or out of order";
    size_t end = text.find('\n', found);
    const std::string line = text.substr(found, end - found);
    EXPECT_NE(line.find(amount), std::string::npos) << line;
    EXPECT_NE(line.find(make), std::string::npos) << line;
    at = end;
  }
  // The count in the summary band, after the last sale.
  EXPECT_NE(text.find(expected.back(), at), std::string::npos) << "the count " << expected.back();
}

TEST_F(Paper, TooWideForPortraitComesOutLandscape) {
  setColumns({{"Sale Number", "sale_id"}, {"Sale Date", "sale_date"}, {"Make And Model", "make_model"},
              {"Sale Amount", "amount"}, {"", "Item_Count"}});
  ASSERT_TRUE(vxfrxgen(target(), "Report-Columns", "", &gen)) << gen.nfrx_width << " on " << gen.npaper_width;
  EXPECT_EQ(gen.tooWide, 0);
  const rpt::Layout layout = rpt::Layout::open(target());
  EXPECT_NE(layout.header("WINDOWS")->expr.find("ORIENTATION=2"), std::string::npos);
  EXPECT_GT(gen.nfrx_width, 80000 - 2500) << "too wide for Letter portrait";
  EXPECT_LE(gen.nfrx_width, gen.npaper_width + 300) << "but it fits the landscape width";
  EXPECT_NEAR(gen.npaper_width, 105000 - 2500, 1e-6);

  // The date and "Page N" end where the rules end, at the landscape right margin, not at portrait's.
  double ruleEnd = 0;
  std::vector<std::string> anchoredRight;
  for (const rpt::LayoutRecord& r : layout.records()) {
    if (r.objtype == rpt::obj::Line && r.width > 90000) ruleEnd = std::max(ruleEnd, r.hpos + r.width);
    if (r.objtype == rpt::obj::Field && (r.expr == "DATE()" || r.expr.find("_PAGENO") != std::string::npos)) {
      EXPECT_EQ(r.offset, 1) << r.expr;
      anchoredRight.push_back(r.expr);
    }
  }
  EXPECT_NEAR(ruleEnd, gen.npaper_width, 1) << "the rules span the landscape width";
  for (const rpt::LayoutRecord& r : layout.records())
    if (std::find(anchoredRight.begin(), anchoredRight.end(), r.expr) != anchoredRight.end())
      EXPECT_NEAR(r.hpos + r.width, ruleEnd, 1) << r.expr;
  EXPECT_EQ(anchoredRight.size(), 2u);

  // On the landscape page the page number's right edge is at the margin (the header's left margin plus the
  // usable width), read back from the PDF.
  query("SALES.sale_id, SALES.sale_date, MAKES.make_name + ' ' + MODELS.model_name AS make_model, SALES.amount");
  const std::string pdf = out.file("WIDE.PDF");
  rpt::writePdf(rpt::runLayout(rpt::Layout::open(target())), pdf);
  const std::string boxes = run("pdftotext", "-bbox -f 1 -l 1 '" + pdf + "' -");
  const std::regex word(R"rx(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)rx");
  const double pageWidth = [&] {
    std::smatch m;
    return std::regex_search(boxes, m, std::regex(R"rx(<page width="([0-9.]+)")rx")) ? std::stod(m[1]) : 0.0;
  }();
  EXPECT_NEAR(pageWidth, 792, 1) << "11 inches wide";
  double pageNumberEnd = 0;
  std::string last;
  for (std::sregex_iterator it(boxes.begin(), boxes.end(), word), end; it != end; ++it) {
    if (last == "Page" && (*it)[3] == "1") pageNumberEnd = std::stod((*it)[2]);
    last = (*it)[3];
  }
  const double margin = layout.header("WINDOWS")->hpos;
  EXPECT_NEAR(pageNumberEnd, (margin + gen.npaper_width) / 10000 * 72, 3) << boxes.substr(0, 2000);
}

TEST_F(Paper, FirstQuarterGroupedByMake) {
  setColumns({{"Sale Number", "sale_id"}, {"Model", "model_name"}, {"Sale Date", "sale_date"},
              {"Sale Amount", "amount"}, {"", "Item_Count"}});
  // The make itself not a column.
  groupByMake("FORM");
  ASSERT_TRUE(vxfrxgen(target(), "Report-Columns", "", &gen));
  query("SALES.sale_id, MODELS.model_name, SALES.sale_date, SALES.amount, MAKES.make_name",
        "MAKES.make_name, SALES.sale_date, SALES.sale_id");
  rpt::Document doc = rpt::runLayout(rpt::Layout::open(target()));
  const std::string pdf = out.file("BYMAKE.PDF");
  rpt::writePdf(doc, pdf);
  if (const char* keep = std::getenv("KV_SHOTS")) fs::copy_file(pdf, fs::path(keep) / "sales-by-make.pdf", fs::copy_options::overwrite_existing);

  const std::string text = run("pdftotext", "-layout '" + pdf + "' -");
  const std::vector<std::string> expected =
      linesOf(run("python3", "'" KV_TEST_DIR "/scripts/q1sales.py' --by-make '" + copy.file("SAMPLE") + "'"));
  ASSERT_GT(expected.size(), 3u) << "the dbfread script gave nothing";
  // One header per make in alphabetical order, under it exactly its sales, then its count.
  size_t at = 0;
  std::string make;
  for (const std::string& line : expected) {
    if (line.rfind("MAKE\t", 0) == 0) {
      make = line.substr(5);
      // The header: the label, the blanks pdftotext keeps between the two and the make (its footer repeats it).
      std::smatch header;
      const std::string rest = text.substr(at);
      ASSERT_TRUE(std::regex_search(rest, header, std::regex("Make: +" + make))) << "no header for " << make;
      const size_t found = at + static_cast<size_t>(header.position(0)) + static_cast<size_t>(header.length(0)) - make.size();
      at = found + make.size();
    } else if (line.rfind("COUNT\t", 0) == 0) {
      const std::string count = line.substr(6);
      size_t found = text.find(count, at);
      ASSERT_NE(found, std::string::npos) << "no count " << count << " for " << make;
      // The count stands on the footer line, before the next make's header.
      EXPECT_EQ(text.find("SA0", at), text.find("SA0", found)) << make;
      at = found + count.size();
    } else {
      size_t found = text.find(line, at);
      ASSERT_NE(found, std::string::npos) << "sale " << line << " of " << make;
      at = found + line.size();
    }
  }
}

TEST_F(Paper, GroupTotalsAverageAndGrandTotals) {
  // Detail with make, model, date, amount, commission and the count, grouped by make, an average of the
  // amount per make and the grand-total caption.
  setColumns({{"Make", "make_name"}, {"Model", "model_name"}, {"Sale Date", "sale_date"}, {"Sale Amount", "amount"},
              {"Commission", "commission"}, {"", "Item_Count"}});
  groupByMake("FORM CAL");
  columnArray("cal_cagop", {txt("Group Break"), txt("Avg")});
  columnArray("cal_key", {txt("Make"), txt("Sale Amount")});
  columnArray("cal_name", {txt(""), txt("amount")});
  columnArray("cal_fagop", {txt(""), txt("")});
  columnArray("cal_weight", {txt(""), txt("")});
  columnArray("cal_desc", {txt(""), txt("")});
  shell::setSetting("cal_cnt", num(2));
  shell::setSetting("cal_caption", txt("GRAND TOTALS"));
  shell::setSetting("CountDummy", num(0));
  // With a summary chart: the run's chart step writes its picture into the current folder.
  shell::setSetting("cal_outgraph", num(1));
  InFolder here(out.path());
  ASSERT_TRUE(vxfrxgen(target(), "Report-Columns", "", &gen));
  query("MAKES.make_name, MODELS.model_name, SALES.sale_date, SALES.amount, SALES.commission",
        "MAKES.make_name, SALES.sale_date, SALES.sale_id");
  rt::Sql::execute("SELECT make_name, SUM(amount) AS total FROM Sales_Q1 GROUP BY make_name INTO CURSOR ByMake");
  plat::ChartSpec chart;
  chart.title = "Sales by make";
  plat::readChartData(chart, *rt::session().find("ByMake"), "make_name", {"total"}, {"Sale Amount"});
  plat::Chart(chart).save(shell::requestChartFile(shell::textSetting("rq_name")));
  rt::session().select(rt::session().find("Sales_Q1")->number());
  const std::vector<std::string> expected =
      linesOf(run("python3", "'" KV_TEST_DIR "/scripts/q1sales.py' --totals '" + copy.file("SAMPLE") + "'"));
  ASSERT_GT(expected.size(), 4u) << "the dbfread script gave nothing";

  for (const bool summary : {false, true}) {
    SCOPED_TRACE(summary ? "summary only" : "detail");
    shell::setSetting("out_detsum", txt(summary ? "Summary" : "Detail"));
    rt::session().find("Sales_Q1")->goTop();
    rpt::RunOptions options;
    options.summaryOnly = summary;
    rpt::Document doc = rpt::runLayout(rpt::Layout::open(target()), options);
    const std::string pdf = out.file(summary ? "TOTALSUM.PDF" : "TOTALS.PDF");
    rpt::writePdf(doc, pdf);
    if (const char* keep = std::getenv("KV_SHOTS"))
      fs::copy_file(pdf, fs::path(keep) / (summary ? "sales-by-make-summary.pdf" : "sales-by-make-totals.pdf"),
                    fs::copy_options::overwrite_existing);
    const std::string text = run("pdftotext", "-layout '" + pdf + "' -");
    // The chart, once, in the summary band.
    EXPECT_EQ(linesOf(run("pdfimages", "-list '" + pdf + "'")).size(), 3u) << "one picture in the PDF";
    for (const char* heading : {"Make", "Model", "Sale", "Date", "Amount", "Commission", "Count"})
      EXPECT_NE(text.find(heading), std::string::npos) << heading;
    // Per make, in order: its header, its sums and count on one footer line, its average; then the grand totals.
    size_t at = 0;
    std::string make;
    for (const std::string& line : expected) {
      std::vector<std::string> parts;
      std::istringstream fields(line);
      for (std::string p; std::getline(fields, p, '\t');) parts.push_back(p);
      if (parts[0] == "MAKE") {
        make = parts[1];
        const size_t label = text.find("Make:", at);
        ASSERT_NE(label, std::string::npos) << "no header for " << make;
        const size_t found = text.find_first_not_of(' ', label + 5);
        ASSERT_EQ(text.compare(found, make.size(), make), 0) << "the header after " << text.substr(at, 40) << " is not " << make;
        at = found + make.size();
      } else if (parts[0] == "TOTALS" || parts[0] == "GRAND") {
        size_t found = text.find(parts[0] == "GRAND" ? "GRAND TOTALS:" : parts[1], at);
        ASSERT_NE(found, std::string::npos) << line << " of " << make;
        const size_t start = text.rfind('\n', found) + 1, end = text.find('\n', found);
        const std::string shown = text.substr(start, end - start);
        size_t col = 0;
        for (size_t k = 1; k < parts.size(); ++k) {
          col = shown.find(parts[k], col);
          ASSERT_NE(col, std::string::npos) << parts[k] << " of " << make << " on: " << shown;
          col += parts[k].size();
        }
        at = end;
      } else if (parts[0] == "AVG") {
        const size_t found = text.find("Avg of Sale Amount", at);
        ASSERT_NE(found, std::string::npos) << "no average for " << make;
        const size_t end = text.find('\n', found);
        EXPECT_NE(text.substr(found, end - found).find(parts[1]), std::string::npos)
            << parts[1] << " on: " << text.substr(found, end - found);
        at = end;
      } else if (parts[0] == "MODEL") {
        // Models are detail lines only.
        EXPECT_EQ(text.find(parts[1]) != std::string::npos, !summary) << parts[1];
      }
    }
  }
}

}  // namespace
}  // namespace layout
