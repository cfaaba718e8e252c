// A generated report on paper: the sales of the first quarter of 2024 from a copy of the installation,
// generated under the Qt host (the metrics the PDF is drawn with), printed to PDF by the report engine and
// read back with pdftotext, against what a dbfread script computes from the same tables.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../ui/uitest.h"
#include "genfixture.h"
#include "layout/genreport.h"
#include "reports/engine.h"
#include "reports/painter.h"
#include "runtime/sql/sql.h"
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

  const std::string text = run("pdftotext -layout '" + pdf + "' -");
  const std::vector<std::string> expected =
      linesOf(run("/usr/bin/python3 '" KV_TEST_DIR "/scripts/q1sales.py' '" + copy.file("SAMPLE") + "'"));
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
}

TEST_F(Paper, FirstQuarterGroupedByMake) {
  setColumns({{"Sale Number", "sale_id"}, {"Model", "model_name"}, {"Sale Date", "sale_date"},
              {"Sale Amount", "amount"}, {"", "Item_Count"}});
  // Sorted and grouped by make, the make itself not a column; its labels shown as a user sets them.
  columnArray("srt_key", {txt("Make")});
  columnArray("srt_name", {txt("make_name")});
  columnArray("srt_grp", {yes()});
  columnArray("srt_opt", {txt("FORM"), txt("")});
  columnArray("srt_ord", {txt("")});
  columnArray("srt_agop", {txt("")});
  shell::setSetting("srt_cnt", num(1));
  columnArray("cal_form", {txt("Make"), txt("Show Header Label           "), txt("Show Footer Caption         "),
                           txt("#Grand Totals#")});
  columnArray("cal_lines", {num(-1), num(0), num(0), num(-1)});
  shell::setSetting("cal_formcn", num(4));
  ASSERT_TRUE(vxfrxgen(target(), "Report-Columns", "", &gen));
  query("SALES.sale_id, MODELS.model_name, SALES.sale_date, SALES.amount, MAKES.make_name",
        "MAKES.make_name, SALES.sale_date, SALES.sale_id");
  rpt::Document doc = rpt::runLayout(rpt::Layout::open(target()));
  const std::string pdf = out.file("BYMAKE.PDF");
  rpt::writePdf(doc, pdf);
  if (const char* keep = std::getenv("KV_SHOTS")) fs::copy_file(pdf, fs::path(keep) / "sales-by-make.pdf", fs::copy_options::overwrite_existing);

  const std::string text = run("pdftotext -layout '" + pdf + "' -");
  const std::vector<std::string> expected =
      linesOf(run("/usr/bin/python3 '" KV_TEST_DIR "/scripts/q1sales.py' --by-make '" + copy.file("SAMPLE") + "'"));
  ASSERT_GT(expected.size(), 3u) << "the dbfread script gave nothing";
  // One header per make in alphabetical order, under it exactly its sales, then its count.
  size_t at = 0;
  std::string make;
  for (const std::string& line : expected) {
    if (line.rfind("MAKE\t", 0) == 0) {
      make = line.substr(5);
      size_t found = text.find("Make: " + make, at);
      if (found == std::string::npos) found = text.find(make, at);
      ASSERT_NE(found, std::string::npos) << "no header for " << make;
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

}  // namespace
}  // namespace layout
