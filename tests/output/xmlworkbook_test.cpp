// The spreadsheet XML workbook: formula conversion and the exchange's escapes, the worksheet of a cursor
// (widths, headings, cells, the form layout), workbooks of several results, and the merge of a batch.

#include "output/xmlworkbook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "../shell/tempdir.h"
#include "optionsfixture.h"
#include "runtime/session/session.h"

namespace output {
namespace {

using namespace output::testing;
using rt::Value;
using shell::testing::fieldDef;
namespace fs = std::filesystem;

// Column letters become offsets relative to the column the formula stands in: in column 3, A is 1
// - 3 = -2 and C is 0, while AB is column 28 and so 27 to the right of column 1. The row is R[0]
// even where a row number such as the 1 of A1 was given. Lower-case letters, quoted text and
// function names stay as they are, even the two letters of IF.
TEST(WorkbookTexts, FormulasAndEscapes) {
  struct Case {
    const char* formula;
    int column;
    const char* converted;
  } cases[] = {
      {"=A+B", 3, "=R[0]C[-2]+R[0]C[-1]"},
      {"=A1*C1", 3, "=R[0]C[-2]*R[0]C[0]"},
      {"=a+B", 1, "=a+R[0]C[1]"},
      {"=SUM(A)*1.5", 2, "=SUM(R[0]C[-1])*1.5"},
      {"=AB2-TOTAL", 1, "=R[0]C[27]-TOTAL"},  // two letters are a column, five are a name
      {"=IF(A>0,\"B\",C)", 1, "=IF(R[0]C[0]>0,\"B\",R[0]C[2])"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertExcelFormula(c.formula, c.column), c.converted) << c.formula;

  EXPECT_EQ(XMLTOSTR("a &lt; b"), "a < b");
  EXPECT_EQ(XMLTOSTR("&quot;c&quot;"), "\"c\"");
  // The parser has already undone the escapes when XMLTOSTR gets the text, so this also checks
  // that a bare & or < passes through it unchanged. Each text is tried both as an attribute and as
  // element content.
  for (const char* text : {"a < b", "\"c\"", "Tom & Jerry", "x > y & z", "plain"}) {
    const std::string doc = "<r a=\"" + STRToXML(text) + "\">" + STRToXML(text) + "</r>";
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(doc.c_str())) << text;
    EXPECT_EQ(XMLTOSTR(d.child("r").text().get()), text);
    EXPECT_EQ(XMLTOSTR(d.child("r").attribute("a").value()), text);
  }
}

// Runs each test inside a temporary directory, because the code under test works with relative
// names such as OUT and EXCEL.LOG. The constructor supplies the item table, title and layout; a
// test adds its rows with result().
class Workbook : public OptionsFixture {
 protected:
  // The former directory is taken in the initializer list, before the body changes it.
  Workbook() : former_(fs::current_path()) {
    fs::current_path(dir.path());
    fs::create_directory("OUT");
    rt::WorkArea& items = rt::session().createCursor(
        "Rpt_Ditem", {fieldDef("rdi_name", 'C', 30), fieldDef("rdi_rptwid", 'N', 4), fieldDef("rdi_hdr1", 'C', 20),
                      fieldDef("rdi_hdr2", 'C', 20)});
    // Only SALES.AMOUNT is described here. A column of the request without its own heading or
    // width falls back to this record, and one that is not here either gets an "Unknown" heading
    // and the default width.
    items.appendBlank();
    items.replace("rdi_name", Value::text("SALES.AMOUNT"));
    items.replace("rdi_rptwid", Value::number(10));
    items.replace("rdi_hdr1", Value::text("Amount"));
    items.replace("rdi_hdr2", Value::text("in <EUR>"));
    set("rq_desc", "Sales & \"Returns\"");
    set("out_type", "Report-Columns");
  }
  // The body runs before the base fixture is torn down, so the process has left the temporary
  // directory by then.
  ~Workbook() override { fs::current_path(former_); }

  // The request's three columns and a cursor of `rows` buyers.
  void result(int rows, const char* buyerName = "Ann") {
    // One column for each source of a heading: the request itself, the item table, and neither of
    // them.
    columns({"SALES.BUYER", "SALES.AMOUNT", "SALES.GONE"}, {12, 0, 0}, {"Buyer & Co", "", ""}, {"", "", ""});
    // NOTE must be nullable because the first record holds a null in it.
    auto nullable = fieldDef("NOTE", 'C', 10);
    nullable.nullable = true;
    rt::WorkArea& c = rt::session().createCursor("result", {fieldDef("BUYER", 'C', 10), fieldDef("AMOUNT", 'N', 8, 2), nullable});
    for (int i = 0; i < rows; ++i) {
      c.appendBlank();
      c.replace("BUYER", Value::text(buyerName));
      c.replace("AMOUNT", Value::number(3.5 + i, 8, 2));
      // The null of the first record comes out as N/A; later records hold a character that needs
      // escaping.
      c.replace("NOTE", i == 0 ? Value::null(rt::Type::Text) : Value::text("a<b"));
    }
  }
  // Publishes the request's column lists as four parallel public arrays. Every vector must be at
  // least as long as keys, whose size is used to read them all.
  static void columns(std::vector<const char*> keys, std::vector<double> widths, std::vector<const char*> h1,
                      std::vector<const char*> h2) {
    rt::Names& n = rt::current().names();
    auto fill = [&](const char* name, size_t size, auto get) {
      n.declarePublic(name);
      rt::Array& a = n.dimension(name, size);
      // The runtime's arrays count from 1, the vectors from 0.
      for (size_t i = 0; i < size; ++i) a.at(i + 1) = get(i);
    };
    fill("fld_key", keys.size(), [&](size_t i) { return Value::text(keys[i]); });
    fill("fld_wid", keys.size(), [&](size_t i) { return Value::number(widths[i]); });
    fill("fld_hdr1", keys.size(), [&](size_t i) { return Value::text(h1[i]); });
    fill("fld_hdr2", keys.size(), [&](size_t i) { return Value::text(h2[i]); });
  }
  // The caller owns the document because the returned node is only a handle into it. EXPECT is
  // used since ASSERT cannot return from a function with a result.
  static pugi::xml_node parse(pugi::xml_document& d, const std::string& text) {
    EXPECT_TRUE(d.load_string(text.c_str())) << text;
    return d.first_child();
  }
  // Binary mode keeps the \r line ends as written. A file that does not exist reads as an empty
  // string.
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path former_;
};

TEST_F(Workbook, TheWorksheetOfACursor) {
  result(2);
  const std::string sheet = GetExcelXML();
  // Widths are five times the given ones: 12 gives 60, and the 10 of the item table gives 50.
  // SALES.GONE has none and gets 80. The buyer's second heading is missing in both places, hence
  // "Unknown SALES.BUYER" with its trailing blank. Numbers keep the padding of their field, so 3.5
  // in a width of 8 with two decimals has four blanks in front.
  EXPECT_EQ(sheet,
            "<Worksheet ss:Name=\"Sales &amp; &quot;Returns&quot;\">\r<Table>\r"
            "<Column ss:Width=\"60\"/><Column ss:Width=\"50\"/><Column ss:Width=\"80\"/>"
            "<Row ss:StyleID=\"1\"><Cell><Data ss:Type=\"String\">Buyer &amp; Co</Data></Cell>"
            "<Cell><Data ss:Type=\"String\">Amount</Data></Cell>"
            "<Cell><Data ss:Type=\"String\">Unknown SALES.GONE</Data></Cell></Row>\r"
            "<Row ss:StyleID=\"1\"><Cell><Data ss:Type=\"String\">Unknown SALES.BUYER </Data></Cell>"
            "<Cell><Data ss:Type=\"String\">in &lt;EUR&gt;</Data></Cell>"
            "<Cell><Data ss:Type=\"String\">Unknown SALES.GONE </Data></Cell></Row>\r"
            "<Row><Cell><Data ss:Type=\"String\">Ann</Data></Cell>\r<Cell><Data ss:Type=\"String\">    3.50</Data></Cell>\r"
            "<Cell><Data ss:Type=\"String\">N/A</Data></Cell>\r</Row>\r"
            "<Row><Cell><Data ss:Type=\"String\">Ann</Data></Cell>\r<Cell><Data ss:Type=\"String\">    4.50</Data></Cell>\r"
            "<Cell><Data ss:Type=\"String\">a&lt;b</Data></Cell>\r</Row>\r"
            "</Table>\r</Worksheet>");
  pugi::xml_document d;
  EXPECT_STREQ(parse(d, sheet).attribute("ss:Name").value(), "Sales & \"Returns\"");
}

// The column layout has two heading rows plus one per record, so an empty cursor still gives 2 and
// one record gives 3. The form layout gives four rows per record here, one more than the three
// columns, and none without records.
TEST_F(Workbook, LayoutsFormulasAndFailures) {
  struct Case {
    const char* name;
    const char* type;
    int rows;
    bool formula;
    size_t rowElements;
  } cases[] = {
      {"form layout", "Report-Form", 2, false, 8},
      {"empty form", "Report-Form", 0, false, 0},
      {"empty cursor", "Report-Columns", 0, false, 2},
      {"formula", "Report-Columns", 1, true, 3},
  };
  for (const Case& c : cases) {
    // The cursor of the previous case is closed before result() creates it anew; the first pass
    // finds none and passes 0.
    rt::session().close(rt::session().find("result") ? rt::session().find("result")->number() : 0);
    set("out_type", c.type);
    result(c.rows);
    if (c.formula) {
      rt::current().names().declarePublic("fld_excelformula");
      rt::Array& f = rt::current().names().dimension("fld_excelformula", 3);
      f.at(1) = Value::text(""), f.at(2) = Value::text(""), f.at(3) = Value::text("=B*2");
    }
    pugi::xml_document d;
    pugi::xml_node table = parse(d, GetExcelXML()).child("Table");
    EXPECT_EQ(static_cast<size_t>(std::distance(table.children("Row").begin(), table.children("Row").end())), c.rowElements)
        << c.name;
    if (c.formula) {
      // The formula belongs to the third column, where B is one to the left: 2 - 3 = -1.
      EXPECT_STREQ(table.last_child().last_child().attribute("ss:Formula").value(), "=R[0]C[-1]*2") << c.name;
      // The call uses the formulas up, so they cannot reach the next worksheet.
      EXPECT_FALSE(rt::current().names().exists("fld_excelformula")) << "a second call writes no formulas";
    }
    if (std::string(c.type) == "Report-Form" && c.rows > 0) {
      // In the form layout a row starts with the heading of its column.
      EXPECT_STREQ(table.first_child().first_child().child("Data").text().get(), "Buyer & Co") << c.name;
    }
  }
  // Taking away one of the four lists is enough: the result is empty, and the failure goes to both
  // the log and the status line.
  rt::current().names().release("fld_hdr2");
  EXPECT_EQ(GetExcelXML(), "") << "a missing column list";
  EXPECT_NE(read("EXCEL.LOG").find("Failed"), std::string::npos);
  EXPECT_NE(host->texts(rt::Shown::Kind::Status).back().find("column lists"), std::string::npos);
}

TEST_F(Workbook, SeveralResultsMakeOneWorkbook) {
  set("out_file", "both.xml");
  result(1, "Café");
  // Keeps the worksheet of the current cursor; CloseVXExcel later adds that of the second cursor
  // and writes the file.
  StartVXExcel();
  rt::session().close(rt::session().find("result")->number());
  result(2, "Bob");
  ASSERT_TRUE(CloseVXExcel());
  const std::string text = read("OUT/both.xml");
  // With a start position of 0, rfind tests whether the text begins with the declaration.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(text.c_str()));
  pugi::xml_node book = d.child("Workbook");
  EXPECT_STREQ(book.attribute("xmlns").value(), "urn:schemas-microsoft-com:office:spreadsheet");
  EXPECT_STREQ(book.child("Styles").child("Style").child("Font").attribute("ss:Bold").value(), "1");
  std::vector<std::string> sheets;
  for (pugi::xml_node s : book.children("Worksheet")) sheets.push_back(s.attribute("ss:Name").value());
  // Both worksheets have the same title, and names must differ within a workbook, so the second
  // gets a number.
  EXPECT_EQ(sheets, (std::vector<std::string>{"Sales & \"Returns\"", "Sales & \"Returns\" (2)"}));
  EXPECT_NE(text.find("Café"), std::string::npos) << "written in UTF-8";
  EXPECT_FALSE(fs::exists("TEST.XML"));
  for (const auto& e : fs::directory_iterator("OUT")) EXPECT_EQ(e.path().filename(), "both.xml") << "no temporary left";
  // The two worksheets leave a single log entry, ended by \r and with the title unescaped.
  EXPECT_EQ(read("EXCEL.LOG"), "Created Sales & \"Returns\" to " + fs::absolute("OUT/both.xml").string() + "\r");

  set("out_file", "../escape.xml");
  EXPECT_FALSE(CloseVXExcel()) << "the output file stays inside OUT";
  // From OUT, the name would lead to the temporary directory itself, so that is where to look.
  EXPECT_FALSE(fs::exists(dir.path() + "/escape.xml"));
}

TEST_F(Workbook, TheBatchMergesEarlierWorkbooks) {
  result(1);
  set("out_file", "first.xml");
  StartVXExcel();
  ContinueVXExcel();
  ASSERT_TRUE(CloseVXExcel());  // three sheets: the first row's workbook
  set("lctmpoutfile", (dir.path() + "/OUT/second.xml").c_str());
  // Without a new start this workbook holds one worksheet. out_file still says first.xml, but
  // lctmpoutfile takes precedence.
  ASSERT_TRUE(CloseVXExcel());
  rt::WorkArea& batch = rt::session().createCursor("VX_Batch", {fieldDef("request", 'C', 20), fieldDef("outputfile", 'C', 40)});
  for (const char* f : {"first.xml", "second.xml"}) {
    batch.appendBlank();
    batch.replace("request", Value::text("SALES"));
    batch.replace("outputfile", Value::text(f));
  }
  // The workbook of the last record takes in those of the records before it, so second.xml is the
  // one to read back.
  ASSERT_TRUE(CloseVXExcelBatch());
  EXPECT_EQ(batch.recno(), 2u);
  pugi::xml_document d;
  ASSERT_TRUE(d.load_file((dir.path() + "/OUT/second.xml").c_str()));
  pugi::xml_node book = d.child("Workbook");
  size_t sheets = 0;
  // Counts only worksheets that have a table, so an empty element would not pass for a merged one.
  for (pugi::xml_node s : book.children("Worksheet")) sheets += s.child("Table") ? 1 : 0;
  EXPECT_EQ(sheets, 4u) << "its own and the three of the earlier workbook";
  // Worksheets are merged but style blocks are not repeated, and the one block keeps its place
  // after ExcelWorkbook.
  EXPECT_EQ(std::distance(book.children("Styles").begin(), book.children("Styles").end()), 1);
  EXPECT_STREQ(book.child("Styles").previous_sibling().name(), "ExcelWorkbook");
}

}  // namespace
}  // namespace output
