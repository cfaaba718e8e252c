// The templates the installation ships: they open as layouts here and with another reader (python3-dbfread),
// follow the conventions generated layouts rely on, and print.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "../shell/tempdir.h"
#include "layout/records.h"
#include "reports/document.h"
#include "reports/engine.h"
#include "reports/painter.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "../support/programs.h"

namespace layout {
namespace {

namespace fs = std::filesystem;
using shell::testing::TempDir;

fs::path shipped(const std::string& name) { return fs::path(KV_BINARY_DIR) / "install" / "REPORTS" / name; }

// The records of a kind on WINDOWS.
std::vector<const rpt::LayoutRecord*> of(const rpt::Layout& l, int type) {
  std::vector<const rpt::LayoutRecord*> out;
  for (const auto* r : l.platformRecords(kWindows))
    if (r->objtype == type) out.push_back(r);
  return out;
}

// A selected table of one text field with the rows prefix + 1, 2 and 3.
void threeRows(const TempDir& dir, const char* field, const std::string& prefix) {
  rt::FieldDef f;
  f.name = field, f.type = 'C', f.width = 20;
  auto& area = rt::session().createTable(dir.file("rows.dbf"), {f});
  for (int i = 1; i <= 3; ++i) area.appendBlank(), area.replace(field, rt::Value::text(prefix + std::to_string(i)));
  area.goTop();
}

const rpt::LayoutRecord* bandOf(const rpt::Layout& l, const rpt::LayoutRecord& object) {
  int b = bandAt(l.records(), object.vpos);
  return b < 0 ? nullptr : &l.records()[static_cast<size_t>(b)];
}

TEST(ShippedTemplates, TheReportTemplateFollowsTheConventions) {
  rt::TestRuntime t;
  rpt::Layout l = rpt::Layout::open(shipped("VXRPTHD3.FRX").string());
  ASSERT_FALSE(l.records().empty());
  EXPECT_EQ(l.platformRecords(kWindows).size(), l.records().size()) << "WINDOWS records only";
  const rpt::LayoutRecord& header = l.records().front();
  ASSERT_TRUE(isHeader(header));
  EXPECT_NE(header.expr.find("ORIENTATION=0"), std::string::npos);
  EXPECT_EQ(header.hpos, 2500);
  EXPECT_FALSE(keepsPrinterDestination(header) || keepsPrinterAttributes(header));

  // Every band once, in page order.
  std::vector<int> bands;
  for (const auto* b : of(l, rpt::obj::Band)) bands.push_back(b->objcode);
  EXPECT_EQ(bands, (std::vector<int>{rpt::band::Title, rpt::band::PageHeader, rpt::band::Detail,
                                     rpt::band::PageFooter, rpt::band::Summary}));

  int descriptions = 0, fullLines = 0, pageNumbers = 0;
  for (const auto& r : l.records()) {
    const rpt::LayoutRecord* band = bandOf(l, r);
    if (isReportDescription(r)) {
      ++descriptions;
      EXPECT_TRUE(changesFont(r));
      ASSERT_NE(band, nullptr);
      EXPECT_EQ(band->objcode, rpt::band::Title);
    }
    if (spansPage(r)) {
      ++fullLines;
      ASSERT_NE(band, nullptr);
      EXPECT_EQ(band->objcode, rpt::band::PageHeader);
    }
    if (r.objtype == rpt::obj::Field && r.expr.find("_PAGENO") != std::string::npos) {
      ++pageNumbers;
      ASSERT_NE(band, nullptr);
      EXPECT_EQ(band->objcode, rpt::band::PageFooter);
    }
    if (r.objtype == rpt::obj::Field || r.objtype == rpt::obj::Line) {
      EXPECT_EQ(bandOf(l, r), band) << "every object lies inside a band";
      EXPECT_LE(r.vpos + r.height, bandTop(l.records(), static_cast<size_t>(bandAt(l.records(), r.vpos))) + band->height)
          << r.expr << ": inside the band, not on its bar";
    }
  }
  EXPECT_EQ(descriptions, 1);
  EXPECT_EQ(fullLines, 1);
  EXPECT_EQ(pageNumbers, 1);
  EXPECT_FALSE(of(l, rpt::obj::FontResource).empty());
  ASSERT_EQ(of(l, rpt::obj::DataEnvironment).size(), 1u);

  // Its copy for a generated layout keeps the records but the font resources.
  rpt::Layout copy = l.platformCopy(kWindows, /*fontResources=*/false);
  EXPECT_EQ(copy.records().size(), l.records().size() - of(l, rpt::obj::FontResource).size());
}

TEST(ShippedTemplates, LabelTemplatesAreGraphicalLabelLayouts) {
  rt::TestRuntime t;
  for (const char* name : {"VXLBLFM3.LBX", "VXLBLFMT.LBX"}) {
    rpt::Layout l = rpt::Layout::open(shipped(name).string());
    EXPECT_EQ(l.kind(), rpt::Layout::Kind::Label);
    ASSERT_FALSE(l.records().empty()) << name;
    EXPECT_EQ(l.platformRecords(kWindows).size(), l.records().size()) << name;
    const rpt::LayoutRecord& header = l.records().front();
    EXPECT_TRUE(isHeader(header)) << name;
    EXPECT_TRUE(header.top) << name;
    EXPECT_GE(header.vpos, 1) << name << ": labels across";
    bool detail = false;
    for (const auto& r : l.records()) detail |= isBand(r, rpt::band::Detail) && r.height > 0;
    EXPECT_TRUE(detail) << name;
    EXPECT_FALSE(of(l, rpt::obj::FontResource).empty()) << name << ": kept in label layouts";
  }
}

TEST(ShippedTemplates, ALabelTemplatePrintsTheLabelsGeneratedOnIt) {
  rt::TestRuntime t;
  TempDir dir;
  threeRows(dir, "NAME", "Buyer ");
  rpt::Layout l = rpt::Layout::open(shipped("VXLBLFM3.LBX").string());
  // One field on the label, as the label generator writes it.
  size_t detail = 0;
  for (size_t i = 0; i < l.records().size(); ++i)
    if (isBand(l.records()[i], rpt::band::Detail)) detail = i;
  rpt::LayoutRecord field;
  field.objtype = rpt::obj::Field, field.expr = "NAME", field.vpos = bandTop(l.records(), detail) + 1000;
  field.hpos = 1000, field.width = 30000, field.height = 1771, field.fontface = "Arial", field.fontsize = 10;
  field.mode = 1;
  vxstamp(field);
  l.records().push_back(field);
  rpt::Document doc = rpt::runLayout(l);
  ASSERT_EQ(doc.pages.size(), 1u);
  std::vector<std::string> texts;
  for (const auto& it : doc.pages[0].items)
    if (!it.text.empty()) texts.push_back(it.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Buyer 1", "Buyer 2", "Buyer 3"}));
  if (const char* pdf = std::getenv("KV_LABEL_PDF")) rpt::writePdf(doc, pdf);
}

TEST(ShippedTemplates, AnotherReaderReadsThem) {
  TempDir dir;
  // dbfread finds a memo file by the table's name: give it the pair under table names.
  fs::copy_file(shipped("VXRPTHD3.FRX"), dir.file("R.DBF"));
  fs::copy_file(shipped("VXRPTHD3.FRT"), dir.file("R.FPT"));
  fs::copy_file(shipped("VXLBLFM3.LBX"), dir.file("L.DBF"));
  fs::copy_file(shipped("VXLBLFM3.LBT"), dir.file("L.FPT"));
  dir.write("read.py",
            "import dbfread\n"
            "for f in ['R.DBF', 'L.DBF']:\n"
            "    t = dbfread.DBF(f, load=True)\n"
            "    for r in t.records:\n"
            "        print(f, r['PLATFORM'], r['OBJTYPE'], r['OBJCODE'], r['TIMESTAMP'], r['EXPR'] or '', r['COMMENT'] or '')\n");
  kvtest::RunOptions inDir;
  inDir.dir = dir.path();
  kvtest::ProgramRun r = kvtest::runPython("read.py", {}, inDir);
  const std::string& out = r.output;
  EXPECT_EQ(r.status, 0) << out;
  EXPECT_NE(out.find("R.DBF WINDOWS 1 53 1545666560 ORIENTATION=0"), std::string::npos) << out;
  EXPECT_NE(out.find("R.DBF WINDOWS 8 0 1545666560 rpt_desc #CHANGE FONT"), std::string::npos) << out;
  EXPECT_NE(out.find("L.DBF WINDOWS 9 4"), std::string::npos) << out;
  EXPECT_EQ(out.find("DOS"), std::string::npos) << out;
}

// The title of a generated report: the request's name line, the description, and the run's filter in words
// (one condition a line) under the filter label; a run that prints no filter leaves no gap for it, and a
// layout printed outside a run, which sets neither the name line nor the filter, still prints.
TEST(ShippedTemplates, TheReportTemplatePrintsTheTitleOfTheRun) {
  struct Case {
    const char* what;
    bool run;            // the run's title values are set
    const char* filter;  // flt_display
    std::vector<std::string> title;
  };
  const Case cases[] = {
      {"filter of two lines", true, "Model Year Is Equal to 2025\rMake Is Equal to Ford",
       {"Request: CARS_OF_2025", "Cars for sale by make", "Filter: Model Year Is Equal to 2025\nMake Is Equal to Ford"}},
      {"no filter printed", true, "", {"Request: CARS_OF_2025", "Cars for sale by make"}},
      {"outside a run", false, "", {"Cars for sale by make"}},
  };
  double headingWithFilter = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::TestRuntime t;
    TempDir dir;
    threeRows(dir, "MAKE", "Make ");
    auto set = [](const char* name, const std::string& value) {
      rt::current().names().declarePublic(name);
      rt::current().names().assign(name, rt::Value::text(value));
    };
    set("rpt_desc", "Cars for sale by make");
    if (c.run) set("rpt_name", "Request: CARS_OF_2025"), set("flt_label", "Filter:"), set("flt_display", c.filter);

    rpt::Document doc = rpt::runLayout(rpt::Layout::open(shipped("VXRPTHD3.FRX").string()));
    ASSERT_EQ(doc.pages.size(), 1u);
    std::vector<std::string> title, texts;
    double rule = -1;
    for (const auto& it : doc.pages[0].items) {
      if (it.kind == rpt::Item::Kind::Line && it.band == rpt::band::PageHeader) rule = it.y;
      if (it.text.empty()) continue;
      texts.push_back(it.text);
      if (it.band == rpt::band::Title && it.text.find('/') == std::string::npos) title.push_back(it.text);  // not the date
    }
    EXPECT_EQ(title, c.title);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Page 1"), texts.end()) << ::testing::PrintToString(texts);
    // Top to bottom as listed, all above the page header.
    double last = -1;
    for (const auto& it : doc.pages[0].items)
      if (it.band == rpt::band::Title && std::find(c.title.begin(), c.title.end(), it.text) != c.title.end()) {
        EXPECT_GT(it.y, last) << it.text;
        last = it.y;
        EXPECT_LT(it.y + it.h, rule) << it.text;
      }
    if (*c.filter) {
      headingWithFilter = rule;
    } else if (c.run) {
      EXPECT_LT(rule, headingWithFilter) << "no room kept for an empty filter";
    }
    // Where a person can look at it: KV_TEMPLATE_PDF (and KV_LABEL_PDF above) name the file.
    if (const char* pdf = std::getenv("KV_TEMPLATE_PDF"); pdf && *c.filter) rpt::writePdf(doc, pdf);
  }
}

}  // namespace
}  // namespace layout
