// Workbooks read back by another implementation (python3-openpyxl): values and their types, headings,
// widths, the AutoFilter and the frozen heading, the computed pivot sheet against SQL over the same
// records, charts and their series, COPY TO ... TYPE XLS, and the limits of the format.

#include "platform/workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <tuple>
#include <vector>

#include "platform/areasheet.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/transfer.h"
#include "runtime/sql/sql.h"
#include "runtime/value/date.h"
#include "../runtime/table/tempdir.h"
#include "../support/programs.h"

namespace plat {
namespace {

using rt::Value;

// The defaults leave width and decimals at 0 and refuse nulls, so a call names just what differs
// for its field.
rt::FieldDef fd(const char* name, char type, int width = 0, int dec = 0, bool nullable = false) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec, f.nullable = nullable;
  return f;
}

// What openpyxl reads from a workbook, one fact a line (see fixtures/dumpxlsx.py).
std::string readBack(const std::string& file) {
  // The exit status is not looked at: if the script fails, its output lacks the expected facts and
  // the caller's comparison fails.
  return kvtest::runPython(KV_TEST_DIR "/fixtures/dumpxlsx.py", {file}).output;
}

// Lines starting with the prefix, in their order; without a prefix, each line is kept, blank ones
// too. A text without a newline at its end still yields its last line.
std::vector<std::string> lines(const std::string& text, std::string_view prefix = {}) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
  return out;
}

// The sales of a small shop: every field type, nulls and empty values.
rt::WorkArea& salesCursor() {
  // The order of the fields matters twice: replace() below addresses them by index from 0, and the
  // tests expect the sheet's columns in this order, so QTY, at index 2, is column C. PRODUCT holds
  // 12 characters, which cuts "Pears & Plums" to "Pears & Plum" in the expected rows.
  rt::WorkArea& a = rt::session().createCursor(
      "sales", {fd("REGION", 'C', 10), fd("PRODUCT", 'C', 12), fd("QTY", 'N', 5), fd("AMOUNT", 'N', 10, 2, true),
                fd("PRICE", 'Y', 8, 4), fd("RATE", 'B', 8, 3), fd("WEIGHT", 'F', 8, 3), fd("UNITS", 'I', 4),
                fd("SOLD", 'D', 8, 0, true), fd("STAMP", 'T', 8), fd("PAID", 'L', 1), fd("NOTE", 'M', 4)});
  struct Row {
    const char* region;
    const char* product;
    int qty;
    double amount;  // < 0: null
    int day;        // 0: null date
  } rows[] = {{"East", "Pears", 3, 7.5, 1}, {"West", "Apples", 2, 4.25, 2},  {"East", "Apples", 5, 10, 3},
              {"West", "Apples", 1, 2.125, 4}, {"East", "Pears & Plums", 4, -1, 0}, {"North", "Apples", 6, 12.5, 6}};
  int n = 0;
  // The record number n drives the remaining values. The fourth record has an amount of 2.125,
  // stored with two decimals as 2.13, a price of 2.125 / 1, a rate of 4 * 0.125 = 0.5 and a time
  // of 8 + 4 = 12:30:15. The last one's price, 12.5 / 6, is kept with four decimals as 2.0833.
  for (const Row& r : rows) {
    ++n;
    a.appendBlank();
    a.replace(std::vector<std::pair<int, Value>>{
        {0, Value::text(r.region)},
        {1, Value::text(r.product)},
        {2, Value::number(r.qty, 5, 0)},
        {3, r.amount < 0 ? Value::null(rt::Type::Number) : Value::number(r.amount, 10, 2)},
        {4, Value::currencyFrom(r.amount < 0 ? 0 : r.amount / r.qty)},
        {5, Value::doubleNumber(n * 0.125, 3)},
        {6, Value::floatNumber(n * 1.5, 8, 3)},
        {7, Value::integer(n * 10)},
        {8, r.day ? Value::date(rt::julianFromYmd(2024, 3, r.day)) : Value::null(rt::Type::Date)},
        {9, Value::dateTime(rt::dateTimeFrom(rt::julianFromYmd(2024, 3, n), ((8 + n) * 3600 + 30 * 60 + 15) * 1000LL))},
        {10, Value::logical(n % 2 == 1)},
        {11, Value::memo("line one\nline two of " + std::to_string(n))}});
  }
  return a;
}

class WorkbookTest : public ::testing::Test {
 protected:
  rt::TestRuntime t_;
  rt::testing::TempDir dir_;
};

// The text of a number as Python's repr() shows it, for the values these tests use.
std::string num(double d) {
  // Fifteen significant digits hide the binary rounding of a sum, so 6.38 prints as 6.38, and a
  // whole number comes out without a decimal point.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  std::string s = buf;
  return s;
}

// Character fields come back padded to their width; a field of blanks becomes an empty text.
std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST_F(WorkbookTest, DataSheetPivotSheetAndChartReadBackAsWritten) {
  rt::WorkArea& a = salesCursor();
  std::string file = dir_.file("sales.xlsx");
  {
    // The block ends the book's life before the file is read back, with save() as its last step.
    Workbook book(file);
    // As the spreadsheet outputs make it: the chart sheet first, then the data, then the pivot.
    WorkbookChart chart;
    chart.kind = ChartKind::Column;
    // The chart refers to its data sheet by name, before that sheet has been added. This is what
    // allows the chart sheet to stand first in the book.
    chart.sheet = "Sales";
    // First row, first column, last row, last column, counted from 0: the cells B1 to D7, with the
    // headings in the first row.
    chart.block = {0, 1, 6, 3};  // PRODUCT as categories, QTY and AMOUNT as series
    chart.title = "Sales";
    chart.subtitle = "Region = West";
    chart.categoryTitle = "Product";
    chart.valueTitle = "Amount";
    book.addChartSheet("Chart1", chart);
    Worksheet& data = book.addWorksheet("Sales");
    DataSheetOptions o;
    o.autoFilter = true, o.freezeHeading = true;
    // Three headings for eleven columns: the others fall back to their field names, such as
    // AMOUNT. The blanks around Quantity are expected to be gone in the sheet.
    o.headings = {"Region", "Product", " Quantity "};
    SheetBlock b = writeDataSheet(data, a, o);
    EXPECT_EQ(b.records, 6u);
    // Row 0 is the heading, so six records end at row 6. Of the twelve fields the memo is left
    // out, which makes column 10 the last.
    EXPECT_EQ(b.block.lastRow, 6u);
    EXPECT_EQ(b.block.lastColumn, 10u);
    Worksheet& pivot = book.addWorksheet("Pivot Table");
    PivotSpec ps;
    ps.headings = o.headings;
    // Fields are found by heading or by field name, whatever the case: "region" matches the
    // heading Region, AMOUNT its field, and "quantity" the heading given to QTY.
    ps.rowFields = {"region", "Product"};
    // An empty title is replaced by one made from the function and the field, "Sum of AMOUNT"; a
    // title that is given is used as it stands.
    ps.dataFields = {{"AMOUNT", ""}, {"quantity", "Sum of Quantity_"}};
    writePivotSheet(pivot, a, ps);
    book.save();
  }
  std::string got = readBack(file);
  EXPECT_EQ(lines(got, "sheets"), (std::vector<std::string>{"sheets Chart1 / Sales / Pivot Table"})) << got;

  // Every field type as the spreadsheet sees it; the memo field is left out, null and empty values are empty cells.
  std::vector<std::string> want = {
      "sheet Sales",
      "filter A1:K7",
      "freeze A2",
  };
  auto got_lines = lines(got);
  auto at = std::find(got_lines.begin(), got_lines.end(), "sheet Sales");
  ASSERT_NE(at, got_lines.end()) << got;
  EXPECT_EQ(std::vector<std::string>(at, at + 3), want);
  std::vector<std::string> rows;
  // Stops at the next sheet's line, so that the rows of the pivot sheet are not mixed in.
  for (auto it = at + 1; it != got_lines.end() && it->rfind("sheet ", 0) != 0; ++it)
    if (it->rfind("row ", 0) == 0) rows.push_back(*it);
  // Each cell is given as type, value and number format. The format follows the field's decimals:
  // AMOUNT with two shows [0.00], QTY with none [0], and the currency field has four decimals and
  // separators. The fifth record has neither amount nor date, so those two cells are empty, while
  // its price is a stored 0 and shows as 0.
  std::vector<std::string> wantRows = {
      "row s:Region [bold] | s:Product [bold] | s:Quantity [bold] | s:AMOUNT [bold] | s:PRICE [bold] | s:RATE [bold] | "
      "s:WEIGHT [bold] | s:UNITS [bold] | s:SOLD [bold] | s:STAMP [bold] | s:PAID [bold]",
      "row s:East | s:Pears | n:3 [0] | n:7.5 [0.00] | n:2.5 [#,##0.0000] | n:0.125 [0.000] | n:1.5 [0.000] | n:10 | "
      "d:2024-03-01 00:00:00 | d:2024-03-01 09:30:15 | b:True",
      "row s:West | s:Apples | n:2 [0] | n:4.25 [0.00] | n:2.125 [#,##0.0000] | n:0.25 [0.000] | n:3 [0.000] | n:20 | "
      "d:2024-03-02 00:00:00 | d:2024-03-02 10:30:15 | b:False",
      "row s:East | s:Apples | n:5 [0] | n:10 [0.00] | n:2 [#,##0.0000] | n:0.375 [0.000] | n:4.5 [0.000] | n:30 | "
      "d:2024-03-03 00:00:00 | d:2024-03-03 11:30:15 | b:True",
      "row s:West | s:Apples | n:1 [0] | n:2.13 [0.00] | n:2.125 [#,##0.0000] | n:0.5 [0.000] | n:6 [0.000] | n:40 | "
      "d:2024-03-04 00:00:00 | d:2024-03-04 12:30:15 | b:False",
      "row s:East | s:Pears & Plum | n:4 [0] |  | n:0 [#,##0.0000] | n:0.625 [0.000] | n:7.5 [0.000] | n:50 |  | "
      "d:2024-03-05 13:30:15 | b:True",
      "row s:North | s:Apples | n:6 [0] | n:12.5 [0.00] | n:2.0833 [#,##0.0000] | n:0.75 [0.000] | n:9 [0.000] | n:60 | "
      "d:2024-03-06 00:00:00 | d:2024-03-06 14:30:15 | b:False",
  };
  EXPECT_EQ(rows, wantRows);
  // Columns are as wide as their longest text, and no narrower than their heading.
  auto width = [&](const std::string& col) {
    // The text "width B " is eight characters long, so the number starts at position 8; this holds
    // for columns of one letter. The search begins at the Sales sheet, so its width is met before
    // one of the pivot sheet.
    for (auto it = at; it != got_lines.end(); ++it)
      if (it->rfind("width " + col + " ", 0) == 0) return std::stod(it->substr(8));
    return 0.0;
  };
  // "Pears & Plum" has 12 characters and a date-time such as 2024-03-01 09:30:15 has 19; the
  // column has to be wider than the text itself.
  EXPECT_GT(width("B"), 12.0) << "Pears & Plum";
  EXPECT_LT(width("B"), 20.0);
  EXPECT_GT(width("J"), 19.0) << "a date-time";
  EXPECT_GT(width("C"), 8.0) << "the heading Quantity";

  // The pivot sheet's totals are those of SQL over the same records.
  std::vector<std::string> wantPivot = {"row s:Region [bold] | s:Product [bold] | s:Sum of AMOUNT [bold] | s:Sum of Quantity_ [bold]"};
  // A null sum gives an empty cell, other values the number with its format, in the notation of
  // the rows read back.
  auto cell = [](const Value& v, const char* fmt) { return v.isNull() ? std::string() : "n:" + num(v.asNumber()) + " [" + fmt + "]"; };
  // The queries sort by the same fields as the pivot, so the expected rows can be built in the
  // order in which the sheet has them.
  auto byRegion = rt::Sql::query("SELECT region, SUM(amount), SUM(qty) FROM sales GROUP BY region ORDER BY region");
  auto byProduct = rt::Sql::query("SELECT region, product, SUM(amount), SUM(qty) FROM sales GROUP BY region, product ORDER BY region, product");
  auto all = rt::Sql::query("SELECT SUM(amount), SUM(qty) FROM sales");
  // Each region gives its product rows, with the region's name in the first one alone, and then a
  // total row. East gives Apples 10 and 5, Pears 7.5 and 3, Pears & Plum no amount and 4, and then
  // "East Total" with 17.5 and 12.
  for (const auto& r : byRegion.rows) {
    bool first = true;
    for (const auto& p : byProduct.rows) {
      if (rtrim(p[0].asString()) != rtrim(r[0].asString())) continue;
      wantPivot.push_back("row " + (first ? "s:" + rtrim(r[0].asString()) : std::string()) + " | s:" + rtrim(p[1].asString()) + " | " +
                          cell(p[2], "0.00") + " | " + cell(p[3], "0"));
      first = false;
    }
    wantPivot.push_back("row s:" + rtrim(r[0].asString()) + " Total [bold] |  | " + cell(r[1], "0.00") + " | " + cell(r[2], "0"));
  }
  // Over the six records this comes to 17.5 + 6.38 + 12.5 = 36.38 for the amount and 21 for the
  // quantity.
  wantPivot.push_back("row s:Grand Total [bold] |  | " + cell(all.rows[0][0], "0.00") + " | " + cell(all.rows[0][1], "0"));
  // The text is cut at the pivot sheet's line, because the rows of the Sales sheet start with the
  // same word.
  EXPECT_EQ(lines(got.substr(got.find("sheet Pivot Table")), "row "), wantPivot) << got;
  EXPECT_NE(got.find("row  | s:Pears & Plum |  | n:4 [0]"), std::string::npos) << "a sum of no amounts stays empty";

  // One column chart over the data sheet's cells, a series per column after the categories.
  EXPECT_EQ(lines(got.substr(got.find("chartsheet")), ""),
            (std::vector<std::string>{"chartsheet Chart1", "chart barChart grouping=clustered dir=col legend=r",
                                      "title Sales/Region = West",
                                      "axes Product / Amount",
                                      "series name=Sales!$C$1 cat=Sales!$B$2:$B$7 val=Sales!$C$2:$C$7",
                                      "series name=Sales!$D$1 cat=Sales!$B$2:$B$7 val=Sales!$D$2:$D$7"}))
      << got;
}

TEST_F(WorkbookTest, CopyToTypeXlsWritesAWorkbookOfTheChosenRecords) {
  rt::WorkArea& a = salesCursor();
  rt::TransferOptions o;
  o.type = rt::FileType::Xl5;
  // A memo field that is named is copied, with its line break, which the dump shows as \n. The
  // data sheet written without a field list leaves it out.
  o.fields = {"product", "AMOUNT", "note"};
  // The condition reads REGION from the current record of the area, although that field is not
  // among those copied. The trimming is needed because the value is padded to ten characters.
  o.forCond.test = [&] { return rtrim(a.get("REGION").asString()) == "East"; };
  // The name has no extension, so .xlsx is added to it, and the sheet takes its name from the
  // file.
  std::string stem = dir_.file("east sales");
  EXPECT_EQ(rt::copyTo(a, stem, o), 3u);
  std::string got = readBack(stem + ".xlsx");
  EXPECT_EQ(lines(got, "sheets"), (std::vector<std::string>{"sheets east sales"})) << got;
  EXPECT_EQ(lines(got, "row "), (std::vector<std::string>{
                                    "row s:PRODUCT [bold] | s:AMOUNT [bold] | s:NOTE [bold]",
                                    "row s:Pears | n:7.5 [0.00] | s:line one\\nline two of 1",
                                    "row s:Apples | n:10 [0.00] | s:line one\\nline two of 3",
                                    "row s:Pears & Plum |  | s:line one\\nline two of 5",
                                }))
      << got;

  // A failed copy leaves the file of that name as it was, and nothing of its own.
  std::string kept = dir_.file("kept.xls");
  std::ofstream(kept) << "before";
  o.type = rt::FileType::Xls;
  // The first name is valid and the second is not, so the copy has to be refused as a whole and
  // not after a part of it was written.
  o.fields = {"PRODUCT", "NO_SUCH"};
  EXPECT_THROW(rt::copyTo(a, kept, o), rt::Error);
  std::ifstream in(kept);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "before");
  size_t files = 0;
  // Counting the folder's files also finds a temporary file that a failed copy would leave behind
  // under some other name.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path())) ++files;
  EXPECT_EQ(files, 2u) << "east sales.xlsx and kept.xls only";

  // With the name it is given, the workbook replaces the file.
  o.fields = {};
  // Clearing the field list and the condition brings back the whole table: six records instead of
  // the three of East.
  o.forCond = {};
  // A name that has an extension is used as given, and the text "before" gives way to a workbook
  // whose sheet is called after the file.
  EXPECT_EQ(rt::copyTo(a, kept, o), 6u);
  EXPECT_EQ(lines(readBack(kept), "sheets"), (std::vector<std::string>{"sheets kept"}));
  // Workbooks are written, never read.
  EXPECT_EQ(rt::testing::errorOf([&] { rt::appendFrom(a, kept, o); }), rt::err::NotAvailable);

  // A number field that was never given a value is an empty cell; a stored 0 stays a 0.
  rt::WorkArea& cells = rt::session().createCursor("cells", {fd("NAME", 'C', 4), fd("N", 'N', 6, 2), fd("F", 'F', 6, 1)});
  cells.appendBlank();
  cells.replace(0, Value::text("none"));
  cells.appendBlank();
  cells.replace(std::vector<std::pair<int, Value>>{
      {0, Value::text("zero")}, {1, Value::number(0, 6, 2)}, {2, Value::floatNumber(0, 6, 1)}});
  rt::TransferOptions all;
  all.type = rt::FileType::Xls;
  EXPECT_EQ(rt::copyTo(cells, dir_.file("cells.xlsx"), all), 2u);
  EXPECT_EQ(lines(readBack(dir_.file("cells.xlsx")), "row "),
            (std::vector<std::string>{"row s:NAME [bold] | s:N [bold] | s:F [bold]", "row s:none |  | ",
                                      "row s:zero | n:0 [0.00] | n:0 [0.0]"}));
}

// kvsh loads the platform's registrations as the program does: its scripts write workbooks too.
TEST_F(WorkbookTest, KvshRunsCopyToTypeXlsAsTheProgramDoes) {
  rt::WorkArea& a = rt::session().createTable(dir_.file("models.dbf"), {fd("NAME", 'C', 12), fd("PRICE", 'N', 8, 2), fd("QTY", 'I')});
  // The values include an ampersand, which XML must escape, an empty name, zeros and a negative
  // number.
  const std::vector<std::tuple<const char*, double, int>> rows = {{"Ascot", 12500.5, 3}, {"Brio & Co", 9.99, 0}, {"", 0, -2}};
  for (const auto& [name, price, qty] : rows) {
    a.appendBlank();
    a.replace(std::vector<std::pair<int, Value>>{{0, Value::text(name)}, {1, Value::number(price, 8, 2)}, {2, Value::integer(qty)}});
  }
  // The table is about to be read by another process, so it has to be closed here first.
  rt::session().closeAll();
  std::ofstream(dir_.file("copy.prg")) << "USE models.dbf\nCOPY TO out TYPE XLS\n";
  kvtest::RunOptions here;
  // The script names its files without a folder, so it must run in the one that holds models.dbf;
  // out.xlsx is written there too.
  here.dir = dir_.path();
  const kvtest::ProgramRun run = kvtest::runBuilt(KV_BINARY_DIR "/bin/kvsh", {"run", "copy.prg"}, here);
  ASSERT_EQ(run.status, 0) << run.output;
  // The DBF file and the workbook are read by two independent libraries and brought to one form:
  // texts are stripped, a missing value becomes an empty text and numbers become floats. An empty
  // name in the table and an empty cell thus count as equal, as do 3 and 3.0. If the rows differ,
  // both lists are printed and appear in the failed comparison.
  const kvtest::ProgramRun same = kvtest::runPythonCode(
      "import sys, dbfread, openpyxl\n"
      "norm = lambda vs: [v.strip() if isinstance(v, str) else '' if v is None else float(v) for v in vs]\n"
      "dbf = [norm(r.values()) for r in dbfread.DBF(sys.argv[1])]\n"
      "sheet = list(openpyxl.load_workbook(sys.argv[2]).active.iter_rows(values_only=True))\n"
      "print(list(sheet[0]))\n"
      "print('same rows' if dbf == [norm(r) for r in sheet[1:]] else (dbf, sheet[1:]))\n",
      {dir_.file("models.dbf"), dir_.file("out.xlsx")});
  EXPECT_EQ(same.output, "['NAME', 'PRICE', 'QTY']\nsame rows\n");
}

// One chart sheet per case is made over the same small data sheet, and what the reader reports of
// each is compared with the case's list. The cases pair kinds with trend lines that they may or
// may not carry.
TEST_F(WorkbookTest, ChartKindsTitlesLegendsAndTrendLinesReachTheFile) {
  std::string file = dir_.file("charts.xlsx");
  struct Case {
    ChartKind kind;
    // With series in rows, the cells A1:C5 give four series, each named in column A, over the
    // categories B1:C1. Otherwise they give two, named in row 1, over A2:A5.
    bool byRows;
    // The expected lists show a trend line on the first series alone, and just for line, points
    // and scatter charts. The stacked, 3-D, pie and radar cases ask for one and get none.
    TrendLine trend;
    LegendPosition legend;
    // The title line is not listed here; it is checked separately and skipped when the facts are
    // collected.
    std::vector<std::string> want;  // what the file says of the chart
  } cases[] = {
      {ChartKind::Line, false, TrendLine::Linear, LegendPosition::Bottom,
       {"chart lineChart grouping=standard dir=- legend=b", "axes Quarter / Amount",
        "series name=Data!$B$1 cat=Data!$A$2:$A$5 val=Data!$B$2:$B$5", "trend linear",
        "series name=Data!$C$1 cat=Data!$A$2:$A$5 val=Data!$C$2:$C$5"}},
      {ChartKind::Bar3D, true, TrendLine::Logarithmic, LegendPosition::None,
       {"chart bar3DChart grouping=clustered dir=bar legend=none", "axes Quarter / Amount",
        "series name=Data!$A$2 cat=Data!$B$1:$C$1 val=Data!$B$2:$C$2",
        "series name=Data!$A$3 cat=Data!$B$1:$C$1 val=Data!$B$3:$C$3",
        "series name=Data!$A$4 cat=Data!$B$1:$C$1 val=Data!$B$4:$C$4",
        "series name=Data!$A$5 cat=Data!$B$1:$C$1 val=Data!$B$5:$C$5"}},
      {ChartKind::StackedColumn, false, TrendLine::Exponential, LegendPosition::Top,
       {"chart barChart grouping=stacked dir=col legend=t", "axes Quarter / Amount",
        "series name=Data!$B$1 cat=Data!$A$2:$A$5 val=Data!$B$2:$B$5",
        "series name=Data!$C$1 cat=Data!$A$2:$A$5 val=Data!$C$2:$C$5"}},
      {ChartKind::FullStackedArea, false, TrendLine::None, LegendPosition::Left,
       {"chart areaChart grouping=percentStacked dir=- legend=l",
        "series name=Data!$B$1 cat=Data!$A$2:$A$5 val=Data!$B$2:$B$5",
        "series name=Data!$C$1 cat=Data!$A$2:$A$5 val=Data!$C$2:$C$5"}},
      {ChartKind::Pie3D, false, TrendLine::Power, LegendPosition::Right,
       {"chart pie3DChart grouping=- dir=- legend=r", "series name=Data!$B$1 cat=Data!$A$2:$A$5 val=Data!$B$2:$B$5",
        "series name=Data!$C$1 cat=Data!$A$2:$A$5 val=Data!$C$2:$C$5"}},
      {ChartKind::Doughnut, false, TrendLine::None, LegendPosition::Right,
       {"chart doughnutChart grouping=- dir=- legend=r", "series name=Data!$B$1 cat=Data!$A$2:$A$5 val=Data!$B$2:$B$5",
        "series name=Data!$C$1 cat=Data!$A$2:$A$5 val=Data!$C$2:$C$5"}},
      {ChartKind::Scatter, false, TrendLine::Polynomial, LegendPosition::Right,
       {"chart scatterChart grouping=- dir=- legend=r", "axes Quarter / Amount",
        "series name=Data!$B$1 cat=Data!$A$2:$A$5 val=Data!$B$2:$B$5", "trend poly",
        "series name=Data!$C$1 cat=Data!$A$2:$A$5 val=Data!$C$2:$C$5"}},
      {ChartKind::Points, false, TrendLine::MovingAverage, LegendPosition::Right,
       {"chart lineChart grouping=standard dir=- legend=r", "axes Quarter / Amount",
        "series name=Data!$B$1 cat=Data!$A$2:$A$5 val=Data!$B$2:$B$5", "trend movingAvg",
        "series name=Data!$C$1 cat=Data!$A$2:$A$5 val=Data!$C$2:$C$5"}},
      {ChartKind::Radar, false, TrendLine::Linear, LegendPosition::Right,
       {"chart radarChart grouping=- dir=- legend=r", "axes Quarter / Amount",
        "series name=Data!$B$1 cat=Data!$A$2:$A$5 val=Data!$B$2:$B$5",
        "series name=Data!$C$1 cat=Data!$A$2:$A$5 val=Data!$C$2:$C$5"}},
  };
  {
    Workbook book(file);
    Worksheet& data = book.addWorksheet("Data");
    const char* quarters[] = {"Q1", "Q2", "Q3", "Q4"};
    data.writeText(0, 0, "Quarter", true), data.writeText(0, 1, "North", true), data.writeText(0, 2, "South", true);
    // The sheet is filled from top to bottom, since a row above the current one is refused once a
    // later row was begun.
    for (uint32_t r = 1; r <= 4; ++r) {
      data.writeText(r, 0, quarters[r - 1]);
      data.writeNumber(r, 1, 10.0 * r);
      data.writeNumber(r, 2, 50.0 - r);
    }
    int n = 0;
    for (const auto& c : cases) {
      WorkbookChart chartDef;
      chartDef.kind = c.kind, chartDef.seriesInRows = c.byRows, chartDef.trend = c.trend, chartDef.legend = c.legend;
      chartDef.sheet = "Data", chartDef.block = {0, 0, 4, 2};
      // The kind's own name serves as the title, so a chart that landed on the wrong sheet is
      // noticed.
      chartDef.title = std::string(chartKindName(c.kind));
      chartDef.categoryTitle = "Quarter", chartDef.valueTitle = "Amount";  // a pie or a doughnut has no axis titles
      // The sheets are numbered in the order of the cases; the loop that reads them back counts in
      // the same way to find each one.
      book.addChartSheet("Chart" + std::to_string(++n), chartDef);
    }
    // One chart stands on the data sheet itself.
    WorkbookChart placed;
    // Kind, title and legend are left at their defaults, which the last check expects to be a
    // clustered column chart without a title and with its legend on the right.
    placed.sheet = "Data", placed.block = {0, 0, 4, 1};
    // Row 6, counted from 0, lies below the data, which ends at row 4.
    data.insertChart(6, 0, placed);
    book.activate("Data");
    book.save();
  }
  std::string got = readBack(file);
  EXPECT_EQ(lines(got, "active"), (std::vector<std::string>{"active Data"}));
  auto all = lines(got);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(chartKindName(c.kind)));
    auto at = std::find(all.begin(), all.end(), "chartsheet Chart" + std::to_string(++n));
    ASSERT_NE(at, all.end()) << got;
    // The reader gives the chart's kind one line after the sheet's name and the title two lines
    // after it; the remaining facts follow from the third line on.
    ASSERT_EQ(*(at + 2), "title " + std::string(chartKindName(c.kind)));
    std::vector<std::string> seen{*(at + 1)};
    // The facts of a chart end where the next chart sheet or an embedded chart begins, so the last
    // case does not take in the chart placed on the data sheet.
    for (auto it = at + 3; it != all.end() && it->rfind("chartsheet", 0) != 0 && it->rfind("embedded", 0) != 0; ++it) seen.push_back(*it);
    EXPECT_EQ(seen, c.want);
  }
  EXPECT_NE(got.find("embedded on Data\nchart barChart grouping=clustered dir=col legend=r\ntitle -\naxes - / -\n"
                     "series name=Data!$B$1 cat=Data!$A$2:$A$5 val=Data!$B$2:$B$5\n"),
            std::string::npos)
      << got;
}

// What the parts of a package say of its charts or pivot tables, or which parts two packages do not share
// byte for byte (see fixtures/xlsxparts.py).
std::vector<std::string> parts(const std::vector<std::string>& args) {
  return lines(kvtest::runPython(KV_TEST_DIR "/fixtures/xlsxparts.py", args).output);
}

// The file as the file writer left it, kept before the workbook changes its package.
struct KeepWritten {
  // Installs a hook that is called with the path of the written file before the package is
  // changed. The target path is captured by value, because the parameter is gone by the time the
  // hook runs. A copy from an earlier save is overwritten.
  explicit KeepWritten(std::string copy) {
    testing::beforePackageChanges = [copy](const std::string& written) {
      std::filesystem::copy_file(written, copy, std::filesystem::copy_options::overwrite_existing);
    };
  }
  // The hook is global; left in place it would go on copying files to a folder that ends with its
  // test.
  ~KeepWritten() { testing::beforePackageChanges = nullptr; }
};

TEST_F(WorkbookTest, ThreeDChartsAndSecondTitleLinesChangeOnlyTheirChartParts) {
  struct Case {
    ChartKind kind;
    const char* subtitle;
    // The expected facts differ by kind: the 3-D line chart has a third axis for its series, the
    // scatter chart has two value axes and the pie has none. A trend line is counted for the three
    // flat kinds alone.
    const char* want;  // the chart part's facts
  } cases[] = {
      {ChartKind::Column3D, "", "plot=bar3DChart view3D=yes axes=catAx,valAx trend=0"},
      {ChartKind::Bar3D, "", "plot=bar3DChart view3D=yes axes=catAx,valAx trend=0"},
      {ChartKind::Line3D, "", "plot=line3DChart view3D=yes axes=catAx,valAx,serAx trend=0"},
      {ChartKind::Area3D, "", "plot=area3DChart view3D=yes axes=catAx,valAx trend=0"},
      {ChartKind::Pie3D, "Region = West", "plot=pie3DChart view3D=yes axes=- trend=0"},
      {ChartKind::Column, "Region = West", "plot=barChart view3D=no axes=catAx,valAx trend=1"},
      {ChartKind::Line, "", "plot=lineChart view3D=no axes=catAx,valAx trend=1"},
      {ChartKind::Scatter, "", "plot=scatterChart view3D=no axes=valAx,valAx trend=1"},
  };
  const std::string file = dir_.file("deep.xlsx"), written = dir_.file("written.xlsx");
  {
    // Has to be alive when save() is called, as the copy is made during the save. Declared before
    // the book, it also outlives it.
    KeepWritten keep(written);
    Workbook book(file);
    Worksheet& data = book.addWorksheet("Data");
    data.writeText(0, 0, "Quarter", true), data.writeText(0, 1, "North", true);
    for (uint32_t r = 1; r <= 4; ++r) data.writeText(r, 0, "Q" + std::to_string(r)), data.writeNumber(r, 1, 10.0 * r);
    int n = 0;
    for (const Case& c : cases) {
      WorkbookChart chartDef;
      chartDef.kind = c.kind, chartDef.sheet = "Data", chartDef.block = {0, 0, 4, 1};
      chartDef.title = "Sales", chartDef.subtitle = c.subtitle;
      chartDef.trend = TrendLine::Linear;  // a 3-D chart carries none
      book.addChartSheet("Chart" + std::to_string(++n), chartDef);
    }
    book.save();
  }
  std::vector<std::string> got = parts({"charts", file}), want;
  int n = 0;
  for (const Case& c : cases) {
    // Chart parts are numbered from 1 in the order in which the charts were added. Each yields one
    // line of facts and one for its title; a subtitle adds a run of its own at size 800, which is
    // 8 points, and not bold.
    want.push_back("chart xl/charts/chart" + std::to_string(++n) + ".xml " + c.want);
    want.push_back("run Sales sz=- b=-");
    if (*c.subtitle) want.push_back("run " + std::string(c.subtitle) + " sz=800 b=0");
  }
  EXPECT_EQ(got, want);
  // Every part but the changed charts is what the file writer wrote, byte for byte.
  std::vector<std::string> changed;
  n = 0;
  for (const Case& c : cases) {
    ++n;
    // A kind that differs from its flat kind is a 3-D one. Together with the subtitles this makes
    // charts 1 to 6 differ, while the line chart, 7, and the scatter chart, 8, stay as the file
    // writer left them.
    if (flatKind(c.kind) != c.kind || *c.subtitle) changed.push_back("differs xl/charts/chart" + std::to_string(n) + ".xml");
  }
  EXPECT_EQ(parts({"diff", written, file}), changed);
  // Another reader takes each of them for the chart it is.
  std::string back = readBack(file);
  for (const char* kind : {"bar3DChart", "line3DChart", "area3DChart", "pie3DChart"})
    EXPECT_NE(back.find("chart " + std::string(kind)), std::string::npos) << kind << "\n" << back;
  EXPECT_NE(back.find("title Sales/Region = West"), std::string::npos) << back;
  // A second spreadsheet reader has to load the changed package as well; the CSV it makes is not
  // looked at.
  const kvtest::ProgramRun converted = kvtest::runProgram("ssconvert", {file, dir_.file("deep.csv")});
  EXPECT_TRUE(converted.ok()) << converted.output;
}

TEST_F(WorkbookTest, PivotTableOverTheDataSheetLoadsWithItsFieldsAndFunctions) {
  rt::WorkArea& a = salesCursor();
  const std::string file = dir_.file("pivot.xlsx"), written = dir_.file("written.xlsx");
  {
    KeepWritten keep(written);
    Workbook book(file);
    // The ampersand in the sheet's name has to be escaped wherever the pivot's XML refers to its
    // source, and it must read back as the plain character.
    Worksheet& data = book.addWorksheet("Sales & Co");
    DataSheetOptions o;
    o.headings = {"Region", "Product", "Quantity"};
    writeDataSheet(data, a, o);
    PivotSpec ps;
    ps.headings = o.headings;
    ps.rowFields = {"region", "Product"};
    // Each entry gives field, title and function. An empty title is built from the function that
    // is really used: the text field Product is asked for with Sum but counted, so it becomes
    // "Count of Product".
    ps.dataFields = {{"AMOUNT", "", PivotFunction::Sum},
                     {"quantity", "Quantity_", PivotFunction::Average},
                     {"PRICE", "", PivotFunction::Max},
                     {"SOLD", "", PivotFunction::Min},
                     {"Product", "", PivotFunction::Sum}};  // a text column is counted
    // This adds the sheet "Pivot" to the book and points the pivot at the data sheet, which has to
    // be written already. The source read back below is A1:K7, the heading and six records in
    // eleven columns.
    writePivotTable(book, "Pivot", data.name(), a, ps);
    // A field the data sheet does not have is refused with its name.
    PivotSpec unknown = ps;
    // A copy with one wrong row field, so that the refusal cannot come from anything else.
    unknown.rowFields = {"Colour"};
    try {
      // The book is still saved after this refusal, and the file read back below contains just the
      // one valid pivot.
      writePivotTable(book, "Bad", data.name(), a, unknown);
      ADD_FAILURE() << "an unknown row field";
    } catch (const rt::Error& e) {
      EXPECT_NE(e.message().find("Colour"), std::string::npos) << e.message();
    }
    book.save();
  }
  EXPECT_EQ(parts({"pivots", file}),
            (std::vector<std::string>{"pivot Pivot Table on Pivot source=Sales & Co!A1:K7 refresh=True",
                                      "rows Region / Product",
                                      "data Sum of AMOUNT field=AMOUNT function=sum",
                                      "data Quantity_ field=Quantity function=average",
                                      "data Max of PRICE field=PRICE function=max",
                                      "data Min of SOLD field=SOLD function=min",
                                      "data Count of Product field=Product function=count",
                                      "grand rows=True cols=True",
                                      "records 6"}));
  // The pivot's own parts are added and the workbook's lists name them; nothing else changes.
  EXPECT_EQ(parts({"diff", written, file}),
            (std::vector<std::string>{"differs [Content_Types].xml",
                                      "differs xl/_rels/workbook.xml.rels",
                                      "only-second xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels",
                                      "only-second xl/pivotCache/pivotCacheDefinition1.xml",
                                      "only-second xl/pivotCache/pivotCacheRecords1.xml",
                                      "only-second xl/pivotTables/_rels/pivotTable1.xml.rels",
                                      "only-second xl/pivotTables/pivotTable1.xml",
                                      "differs xl/workbook.xml",
                                      "only-second xl/worksheets/_rels/sheet2.xml.rels"}));
  // A spreadsheet program of another make must accept the added parts too, not just the script
  // that lists them.
  const kvtest::ProgramRun converted = kvtest::runProgram("ssconvert", {file, dir_.file("pivot.csv")});
  EXPECT_TRUE(converted.ok()) << converted.output;
}

TEST_F(WorkbookTest, BadInputGivesAClearErrorOrTheDocumentedCut) {
  struct Name {
    std::string given, legal;
  } names[] = {
      {"Sales: West/East [2024]?", "Sales_ West_East _2024__"},
      {"'quoted'", "quoted"},
      {"A sheet name far longer than thirty-one characters", "A sheet name far longer than th"},
      {"Été à Zürich — résumé des ventes de l'année", "Été à Zürich — résumé des vente"},
      {"", "Sheet"},
      {"tab\there", "tabhere"},
  };
  // Characters that a sheet name may not hold become underscores, control characters are dropped
  // and so are apostrophes at the ends. The cut comes after 31 characters, not bytes, as the
  // accented name shows. An empty name becomes "Sheet".
  for (const auto& n : names) EXPECT_EQ(legalSheetName(n.given), n.legal) << n.given;
  struct Letters {
    uint32_t column;
    const char* letters;
  } letters[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
  // Columns count from 0. One letter covers 26 columns, 0 to 25, and two letters another 676, so
  // ZZ is 701 and AAA starts at 702. XFD, 16383, is the last column of the format.
  for (const auto& l : letters) EXPECT_EQ(columnLetters(l.column), l.letters);

  std::string file = dir_.file("limits.xlsx");
  {
    Workbook book(file);
    Worksheet& a = book.addWorksheet("Report: 2024");
    Worksheet& b = book.addWorksheet("report_ 2024");  // the same name once made legal, in another case
    EXPECT_EQ(a.name(), "Report_ 2024");
    // Names are compared after they were made legal and without regard to case, so the second
    // sheet gets a number although its spelling differs.
    EXPECT_EQ(b.name(), "report_ 2024 (2)");
    Worksheet& c = book.addWorksheet(std::string(40, 'x'));
    Worksheet& d = book.addWorksheet(std::string(40, 'x'));
    // The number must fit into the 31 characters as well: " (2)" takes four, so 27 of the name
    // remain.
    EXPECT_EQ(d.name(), std::string(27, 'x') + " (2)");
    (void)c;
    // Longer than kMaxCellCharacters, so that the cut at the cell's limit can be seen in the file.
    std::string memo(40000, 'm');
    a.writeText(0, 0, memo);
    a.writeText(0, 1, "bell\a and nul-free \x01text");
    // The day lies before 1900, where the sheet's dates begin, so it is written as text; the row
    // read back has s: and not d: for it.
    a.write(0, 2, Value::date(rt::julianFromYmd(1899, 12, 31)));
    // 3723000 milliseconds are 1 hour, 2 minutes and 3 seconds, hence 01:02:03 in the text read
    // back.
    a.write(0, 3, Value::dateTime(rt::dateTimeFrom(rt::julianFromYmd(1850, 6, 1), 3723000)));
    a.write(0, 4, Value::date(0));
    a.write(0, 5, Value::blob("\x00\x01"));
    // Writing to row 1 closes row 0. One of the refused calls below writes to row 0 again and
    // relies on this.
    a.writeFormula(1, 0, "=C3*2", {2});
    // The format shows two decimals with separators, but the cell keeps the value unrounded:
    // 1234567.891 is read back.
    a.writeNumber(1, 1, 1234567.891, {2, true});
    struct Refused {
      const char* what;
      std::function<void()> call;
    } refused[] = {
        {"a row past the last", [&] { a.writeText(kMaxSheetRows, 0, "x"); }},
        {"a column past the last", [&] { a.writeNumber(1, kMaxSheetColumns, 1); }},
        {"a row above the current one", [&] { a.writeText(0, 0, "x"); }},
        {"a chart without data", [&] {
           WorkbookChart empty;
           // The block is the heading row alone: its first and last row are both 0, so there are
           // no values to draw.
           empty.sheet = "Report_ 2024", empty.block = {0, 0, 0, 3};
           a.insertChart(3, 0, empty);
         }},
        {"a filter past the last row", [&] { a.setAutoFilter({0, 0, kMaxSheetRows, 1}); }},
        {"an unknown sheet", [&] { book.activate("Nowhere"); }},
    };
    // The refused calls are to throw the same error number and leave the book usable; the save and
    // the rows checked after it depend on that.
    for (const auto& r : refused) {
      SCOPED_TRACE(r.what);
      try {
        r.call();
        ADD_FAILURE() << "no error";
      } catch (const rt::Error& e) {
        EXPECT_EQ(e.number(), rt::err::InvalidArgument);
      }
    }
    book.save();
  }
  std::string got = readBack(file);
  auto rows = lines(got.substr(got.find("sheet Report_ 2024")), "row ");
  ASSERT_GE(rows.size(), 2u) << got;
  std::string cut = "row s:" + std::string(kMaxCellCharacters, 'm') + " | ";
  // Stops the test if the long text is not as expected, because the next line takes what follows
  // it and needs a row of at least that length.
  ASSERT_EQ(rows[0].substr(0, cut.size()), cut) << "a text is cut to what a cell holds";
  EXPECT_EQ(rows[0].substr(cut.size()), "s:bell and nul-free text | s:1899-12-31 | s:1850-06-01 01:02:03")
      << "an empty date and a binary value leave their cells empty";
  // The row is shown as wide as the sheet's four used columns, which accounts for the two empty
  // cells at its end.
  EXPECT_EQ(rows[1], "row f:=C3*2 | n:1234567.891 [#,##0.00] |  | ");
  EXPECT_EQ(lines(got, "sheets"), (std::vector<std::string>{"sheets Report_ 2024 / report_ 2024 (2) / " + std::string(31, 'x') + " / " +
                                                            std::string(27, 'x') + " (2)"}));

  // A workbook that is not saved leaves nothing; a folder that does not exist is refused at once.
  { Workbook dropped(dir_.file("dropped.xlsx")); dropped.addWorksheet("x").writeText(0, 0, "x"); }
  EXPECT_FALSE(std::filesystem::exists(dir_.file("dropped.xlsx")));
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path())) ++files;
  // Just limits.xlsx is left: neither the dropped workbook nor a temporary file of its own remains
  // in the folder.
  EXPECT_EQ(files, 1u);
  EXPECT_EQ(rt::testing::errorOf([&] { Workbook w(dir_.file("none/x.xlsx")); }), rt::err::InvalidPath);
}

TEST_F(WorkbookTest, PivotOfOneRowFieldWithBlanksAndItsErrors) {
  rt::WorkArea& a = rt::session().createCursor("t", {fd("KIND", 'C', 6, 0, true), fd("N", 'N', 4)});
  // The numbers are powers of two, so a sum tells which records went into it: 9 is 8 + 1, the two
  // records of "b". One kind is left blank, and "B" differs from "b" in case alone.
  for (auto [kind, n] : {std::pair{"b", 1}, {"", 2}, {"a", 4}, {"b", 8}, {"B", 16}}) {
    a.appendBlank();
    a.replace(std::vector<std::pair<int, Value>>{{0, Value::text(kind)}, {1, Value::number(n, 4, 0)}});
  }
  std::string file = dir_.file("pivot.xlsx");
  {
    Workbook book(file);
    PivotSpec ps;
    ps.rowFields = {"kind"};
    ps.dataFields = {{"N", "SUM of N_"}};
    writePivotSheet(book.addWorksheet("Pivot Table"), a, ps);
    struct Bad {
      std::vector<std::string> rows, data;
      // The part of the error message that tells the caller what was wrong: the name not found, or
      // the sort of field that is missing.
      const char* names;
    } bad[] = {{{"KIND, N"}, {"N"}, "KIND, N"}, {{"KIND"}, {"AMOUNT"}, "AMOUNT"}, {{}, {"N"}, "row field"}, {{"KIND"}, {}, "data field"}};
    // "KIND, N" is a single name with a comma in it, not a list of two fields, so it is looked up
    // and refused as a whole.
    for (const auto& b : bad) {
      PivotSpec p;
      p.rowFields = b.rows;
      for (const auto& d : b.data) p.dataFields.push_back({d, ""});
      try {
        // The sheet is added before the pivot is refused, so these sheets stay in the book, after
        // the good one.
        writePivotSheet(book.addWorksheet("bad"), a, p);
        ADD_FAILURE() << b.names;
      } catch (const rt::Error& e) {
        EXPECT_NE(e.message().find(b.names), std::string::npos) << e.message();
      }
    }
    book.save();
  }
  std::string got = readBack(file);
  // The text is cut at the first of the refused sheets. Groups keep their case but sort together,
  // B next to b, and the blank kind comes last as "(blank)". With a single row field there are no
  // subtotals, just the grand total 1 + 2 + 4 + 8 + 16 = 31.
  EXPECT_EQ(lines(got.substr(0, got.find("sheet bad")), "row "),
            (std::vector<std::string>{"row s:KIND [bold] | s:SUM of N_ [bold]", "row s:a | n:4 [0]", "row s:B | n:16 [0]", "row s:b | n:9 [0]",
                                      "row s:(blank) | n:2 [0]", "row s:Grand Total [bold] | n:31 [0]"}))
      << got;
}

}  // namespace
}  // namespace plat
