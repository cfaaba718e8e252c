// The report-export program over the sample sales, grouped by make with a sum of the amount: each file kind
// is read back by an independent tool (pdftotext, xml.etree, openpyxl, html.parser, unrtf) and its totals
// compared with dbfread's sums over the sample tables. Then the failure paths and the PDF tools.

#include "output/vxxrep.h"
#include "layout/vxgenxtb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../reports/builder.h"
#include "reports/painter.h"
#include "runtime/functions.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/condition.h"
#include "runtime/session/session.h"
#include "runtime/sql/sql.h"
#include "../shell/tempdir.h"
#include "runtime/expr/chars.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {
namespace {

namespace fs = std::filesystem;
using rpt::testing::Builder;
using rpt::testing::capture;
using rt::Value;
using shell::testing::InstallationHome;
using shell::testing::TempDir;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

rpt::Layout salesByMake() {
  namespace band = rpt::band;
  Builder b;
  b.band(band::PageHeader, 2500);           // 0
  b.band(band::GroupHeader, 2000, "MAKE");  // 1
  b.band(band::Detail, 1800);               // 2
  b.band(band::GroupFooter, 2000);          // 3
  b.band(band::Summary, 2500);              // 4
  b.text(0, "Sales by make", 300, 0, 40000);
  b.field(1, "MAKE", 200, 0, 30000);
  b.field(2, "REGION", 0, 5000, 20000);
  auto& amount = b.field(2, "AMOUNT", 0, 30000, 12000);
  amount.picture = "\"99999999.99\"", amount.offset = 1;
  b.text(3, "Total", 200, 0, 4500);
  b.field(3, "MAKE", 200, 5000, 24000);
  auto& sum = b.field(3, "AMOUNT", 200, 30000, 12000);
  sum.totaltype = 2, sum.resettotal = 6, sum.picture = "\"99999999.99\"", sum.offset = 1;
  b.text(4, "Grand total", 200, 0, 15000);
  auto& grand = b.field(4, "AMOUNT", 200, 30000, 12000);
  grand.totaltype = 2, grand.resettotal = 1, grand.picture = "\"99999999.99\"", grand.offset = 1;
  return b.layout();
}

class ReportExport : public ::testing::Test {
 protected:
  void SetUp() override {
    t->setHost(hostPtr);
    shell::setSetting("vx_msgfl", Value::text("DBFS/VXMSGSVC.DBF"));
    shell::setSetting("vx_wait", Value::number(1));
    const fs::path sample = fs::path(dir.path()) / "SAMPLE";
    sampleDir = sample.string();
    rt::Session& s = rt::session();
    for (const char* table : {"MAKES", "MODELS", "CARS", "SALES", "BUYERS"}) {
      rt::UseOptions o;
      o.alias = table, o.area = 0;
      s.use((sample / (std::string(table) + ".DBF")).string(), o);
    }
    rt::Sql::execute(
        "SELECT MAKES.make_name AS make, BUYERS.region, SALES.amount FROM SALES "
        "JOIN CARS ON CARS.car_id = SALES.car_id JOIN MODELS ON MODELS.model_id = CARS.model_id "
        "JOIN MAKES ON MAKES.make_id = MODELS.make_id JOIN BUYERS ON BUYERS.buyer_id = SALES.buyer_id "
        "ORDER BY 1 INTO CURSOR result");
    s.select("result");
    frx = dir.file("sales.frx");
    salesByMake().save(frx);
    set("ed_frxname", frx);
    set("rq_detsum", "Summary");
  }
  void set(const char* name, const std::string& value) { t->names().assign(name, Value::text(value)); }
  std::string get(const char* name) { return t->names().value(name).asString(); }
  rt::ScriptedHost& host() { return *hostPtr; }
  std::vector<std::string> messages() const { return hostPtr->texts(rt::Shown::Kind::Message); }

  // Exports to a file of the kind and answers the read-back check's verdict.
  bool exportTo(const std::string& kind, const std::string& file) {
    set("out_sendto", kind);
    set("lctmpoutfile", file);
    return vxxrep();
  }
  std::string check(const std::string& kind, const std::string& file, const std::string& region = {}) {
    // The reader turns PDF files into text with pdftotext and word-processor files with unrtf.
    for (const char* program : {"pdftotext", "unrtf"}) kvtest::requireProgram(program);
    std::vector<std::string> args{kind, file, sampleDir};
    if (!region.empty()) args.push_back(region);
    return kvtest::runPython(std::string(KV_SOURCE_DIR) + "/tests/output/export/totals.py", args).output;
  }

  TempDir dir;
  rt::TestRuntime t;
  InstallationHome home{dir};
  std::shared_ptr<rt::ScriptedHost> hostPtr = std::make_shared<rt::ScriptedHost>();
  std::string sampleDir, frx;
};

TEST_F(ReportExport, EveryKindCarriesTheTotalsOfEachMake) {
  for (const char* kind : {"PDF", "XML", "XLS", "HTM", "DOC", "RTF", "ODT", "ODS"}) {
    // openpyxl reads a workbook only under the .xlsx extension.
    std::string file = dir.file(std::string("sales.") + (std::string(kind) == "XLS" ? "xlsx" : kind));
    ASSERT_TRUE(exportTo(kind, file)) << kind;
    EXPECT_EQ(get("lctmpoutfile"), file);
    const std::string k = shell::text::upper(kind);
    std::string reader = k == "XLS" ? "xls" : k == "RTF" ? "doc" : rt::chars::lower(kind);
    EXPECT_EQ(check(reader, file), "OK\n") << kind;
  }
  EXPECT_TRUE(messages().empty());
}

// The kinds that go by their extension write under it: in place of another extension, as given when it has
// one of theirs. The pictures have a page each (the JPEG files) or a page a page (the TIFF file), as the PDF.
TEST_F(ReportExport, TheOtherKindsWriteUnderTheirOwnExtension) {
  ASSERT_TRUE(exportTo("PDF", dir.file("pages.pdf")));
  const std::string info = kvtest::programOutput("pdfinfo", {dir.file("pages.pdf")});
  const int pages = std::stoi(info.substr(info.find("Pages:") + 6));
  struct Case {
    const char* kind;
    const char* given;
    std::vector<std::string> written;  // the first is what lctmpoutfile says
  } cases[] = {
      {"RTF", "out.pdf", {"out.RTF"}},
      {"rtf", "same.rtf", {"same.rtf"}},
      {"ODT", "report", {"report.ODT"}},
      {"ODS", "sheet.Ods", {"sheet.Ods"}},
      {"TIF", "pictures.tiff", {"pictures.tiff"}},
      {"TIF", "pictures.pdf", {"pictures.TIF"}},
      {"JPG", "page.pdf", {}},
      {"JPG", "shot.jpeg", {}},
      // A stored request's file of another type takes the kind's name; a workbook always ends ".xlsx".
      {"XLS", "SALESMAKE.PDF", {"SALESMAKE.xlsx"}},
      {"XLS", "stored.XLS", {"stored.xlsx"}},
      {"HTM", "SALESMAKE.PDF", {"SALESMAKE.HTM"}},
      {"HTM", "page.html", {"page.html"}},
      {"XML", "SALESMAKE.PDF", {"SALESMAKE.XML"}},
      {"DOC", "SALESMAKE.PDF", {"SALESMAKE.DOC"}},
      {"PDF", "SALESMAKE.HTM", {"SALESMAKE.PDF"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.given);
    if (c.written.empty()) {  // a JPEG file a page, named after the first
      const std::string stem = fs::path(c.given).stem().string();
      const std::string ext = std::string(c.given).ends_with(".jpeg") ? ".jpeg" : ".JPG";
      for (int p = 1; p <= pages; ++p) c.written.push_back(stem + "_" + std::to_string(p) + ext);
    }
    ASSERT_TRUE(exportTo(c.kind, dir.file(c.given)));
    EXPECT_EQ(get("lctmpoutfile"), dir.file(c.written[0]));
    for (const std::string& w : c.written) EXPECT_TRUE(fs::is_regular_file(dir.file(w))) << w;
  }
  // The workbooks open in openpyxl under the names they were written as.
  for (const char* book : {"SALESMAKE.xlsx", "stored.xlsx"})
    EXPECT_EQ(kvtest::runPythonCode("import openpyxl, sys; print(openpyxl.load_workbook(sys.argv[1]).active.max_row > 1)",
                                    {dir.file(book)}).output, "True\n") << book;
  const std::string frames = kvtest::runPythonCode(
      "from PIL import Image; import sys; i = Image.open(sys.argv[1]); print(i.format, i.n_frames, i.info.get('dpi'))",
      {dir.file("pictures.tiff")}).output;
  EXPECT_EQ(frames, "TIFF " + std::to_string(pages) + " (150.0, 150.0)\n");
  EXPECT_TRUE(messages().empty());
}

TEST_F(ReportExport, TheCursorFilterLeavesOneRegion) {
  rt::session().current().setFilter(rt::Condition::fromText("ALLTRIM(REGION) == 'Scotland'"));
  std::string file = dir.file("scotland.pdf");
  ASSERT_TRUE(exportTo("PDF", file));
  EXPECT_EQ(check("pdf", file, "Scotland"), "OK\n");
  EXPECT_NE(check("pdf", file), "OK\n") << "the other regions' sales are not in the file";
}

TEST_F(ReportExport, ASecondExportReplacesTheFirstAndAFailureLeavesItWhole) {
  std::string file = dir.file("out.pdf");
  ASSERT_TRUE(exportTo("PDF", file));
  rt::session().current().setFilter(rt::Condition::fromText("ALLTRIM(REGION) == 'Wales'"));
  ASSERT_TRUE(exportTo("PDF", file));
  EXPECT_EQ(check("pdf", file, "Wales"), "OK\n");
  const std::string before = readAll(file);

  struct Case {
    const char* what;
    std::function<void()> breakIt;
    std::string target;
  };
  std::vector<Case> cases = {
      {"layout removed", [&] { fs::remove(frx), fs::remove(dir.file("sales.frt")); }, file},
      {"folder missing", [] {}, dir.file("no/such/folder/out.pdf")},
  };
  for (auto& c : cases) {
    c.breakIt();
    host().clearShown();
    set("lctmpoutfile", c.target);
    set("out_sendto", "PDF");
    EXPECT_FALSE(vxxrep()) << c.what;
    EXPECT_EQ(get("lctmpoutfile"), "") << c.what << ": no older file's name is left for mailing";
    ASSERT_EQ(messages().size(), 1u) << c.what;
    EXPECT_NE(messages()[0].find("The report output failed"), std::string::npos) << messages()[0];
    EXPECT_EQ(readAll(file), before) << c.what;
  }
}

// The sheet's columns are the report's: the detail prints the region, then the amount, so the second column
// holds the amounts and their totals.
TEST_F(ReportExport, DisplayItemsCarryTheirValuesSoTheSpreadsheetHoldsNumbers) {
  set("rq_detsum", "");
  rt::session().current().setFilter(rt::Condition::fromText("ALLTRIM(REGION) == 'Wales'"));
  std::string file = dir.file("detail.xlsx");
  ASSERT_TRUE(exportTo("XLS", file));
  std::string out = capture("python3", "-c \"import openpyxl,sys; s=openpyxl.load_workbook(sys.argv[1]).active; "
                            "print(sorted({type(c).__name__ for r in s.iter_rows(values_only=True) for c in r[1:] if c is not None}))\" '" +
                            file + "'");
  EXPECT_TRUE(out == "['int']\n" || out == "['float']\n" || out == "['float', 'int']\n")
      << "the amount column holds numbers, not texts: " << out;
}

// A cross-tab's report is its stripes, one after the other over the same result, in one file: the base
// layout of the run holds the headings only.
TEST_F(ReportExport, ACrossTabWritesEveryStripe) {
  const std::string base = dir.file("xt_1.frx");
  auto layoutWith = [](const std::string& heading) {
    Builder b;
    b.band(rpt::band::PageHeader, 1800);
    b.band(rpt::band::Detail, 1800);
    b.text(0, heading, 0, 0, 30000);
    b.field(1, "MAKE", 0, 0, 30000);
    return b.layout();
  };
  layoutWith("HEADINGS ONLY").save(base);
  for (int n = 1; n <= 3; ++n) layoutWith(std::string("STRIPE ") + static_cast<char>('A' + n - 1)).save(layout::stripeFile(base, n));
  set("ed_frxname", base);
  set("rq_detsum", "");
  t->names().assign("glxtab", Value::logical(true));
  t->names().assign("gnnooffrxs", Value::number(3));
  const std::string pdf = dir.file("xt.pdf");
  ASSERT_TRUE(exportTo("PDF", pdf)) << (messages().empty() ? "" : messages().back());
  const std::string text = capture("pdftotext", "'" + pdf + "' -");
  for (const char* stripe : {"STRIPE A", "STRIPE B", "STRIPE C"}) EXPECT_NE(text.find(stripe), std::string::npos) << stripe;
  EXPECT_LT(text.find("STRIPE A"), text.find("STRIPE B"));
  EXPECT_LT(text.find("STRIPE B"), text.find("STRIPE C"));
  EXPECT_EQ(text.find("HEADINGS ONLY"), std::string::npos) << "the base layout is no part of the report";
  EXPECT_NE(text.find("Volvo"), std::string::npos) << "every stripe over the result";
}

// vxpdf as the configuration program calls it.
TEST_F(ReportExport, PdfTools) {
  const std::string pdf = dir.file("sales.pdf");
  // Stripe B of a cross-tab, printed under the name of ed_frxname.
  Builder b;
  b.band(rpt::band::PageHeader, 1800);
  b.band(rpt::band::Detail, 1800);
  b.text(0, "STRIPE B", 0, 0, 20000);
  b.layout().save(dir.file("salesB.frx"));
  set("tmp_frxname", dir.file("salesB.frx"));

  static std::string hookWrites;
  static int hookCalls = 0;
  hookWrites.clear(), hookCalls = 0;
  rt::functions().add({"kvtest_pdfconfig", 1, 1, [](std::vector<rt::CallArg>& args) {
                         if (args[0].value.asString() == "PDF OUTPUT") {
                           ++hookCalls;
                           EXPECT_EQ(rt::current().names().value("pcrepcommand").asString(), "REPORT FORM x");
                           if (!hookWrites.empty()) std::ofstream(hookWrites) << "%PDF-1.4 hook";
                         }
                         return Value::logical(true);
                       }});
  set("pg_config", "kvtest_pdfconfig");

  struct Case {
    std::string tool, type;
    bool hookWrites;
    bool written;     // the answer is the file and llreporun is cleared
    std::string has;  // text of the written PDF
  };
  std::vector<Case> cases = {
      {"Adobe", "Detail", false, true, "Total"},     {"AMYUNI", "Summary", false, true, "Total"},
      {"win2pdf", "Detail", false, true, "Total"},   {"WIN2PDF", "Cross-Tab", false, true, "STRIPE B"},
      {"Acrobat", "Detail", true, true, "hook"},     {"Acrobat", "Detail", false, false, ""},
  };
  for (const auto& c : cases) {
    fs::remove(pdf);
    if (c.tool == "Acrobat" && !c.hookWrites) std::ofstream(pdf) << "older file";  // there before the call
    hookWrites = c.hookWrites ? pdf : "";
    set("rq_reqtype", c.type);
    t->names().assign("llreporun", Value::logical(true));
    set("lctmpoutfile", "before");
    int calls = hookCalls;
    std::string answer = vxpdf("REPORT FORM x", c.tool);
    bool builtIn = c.tool != "Acrobat";
    EXPECT_EQ(hookCalls - calls, builtIn ? 0 : 1) << c.tool;
    EXPECT_EQ(answer, c.written ? pdf : "") << c.tool << ::testing::PrintToString(messages());
    EXPECT_EQ(t->names().value("llreporun").asLogical(), !builtIn) << c.tool;
    EXPECT_EQ(get("lctmpoutfile"), builtIn ? pdf : "before") << c.tool;
    if (c.written && builtIn) {
      std::string text = capture("pdftotext", "'" + pdf + "' -");
      EXPECT_NE(text.find(c.has), std::string::npos) << c.tool;
      if (c.type == "Cross-Tab") {
        EXPECT_EQ(text.find("Total"), std::string::npos) << "the stripe, not ed_frxname";
      }
    }
  }
}

}  // namespace
}  // namespace output
