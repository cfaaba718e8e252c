// The spreadsheet outputs read back by other readers (openpyxl, and zipfile with xml.etree for the charts):
// headings and AutoFilter over the sample sales, the computed pivot against a dbfread group-by of the same
// tables, the chart options as they reach the chart's XML, the row limit, the messages and the helpers.

#include "output/vxexcel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "../reports/builder.h"
#include "../support/programs.h"
#include "../shell/shellfixture.h"
#include "runtime/error.h"
#include "runtime/session/session.h"
#include "runtime/session/transfer.h"
#include "runtime/sql/sql.h"

namespace output {
namespace {

namespace fs = std::filesystem;
using rt::Value;

std::vector<std::string> lines(const std::string& text, std::string_view prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.starts_with(prefix)) out.push_back(l.substr(prefix.size()));
  return out;
}

std::string bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

rt::CallArg a(Value v) { return rt::CallArg{std::move(v), nullptr, {}}; }
rt::CallArg a(const char* s) { return a(Value::text(s)); }
rt::CallArg a(const std::string& s) { return a(Value::text(s)); }
rt::CallArg a(int n) { return a(Value::number(n)); }
rt::CallArg list(const std::vector<std::string>& items) {
  auto arr = std::make_shared<rt::Array>(items.size(), 0);
  for (size_t i = 0; i < items.size(); ++i) arr->at(i + 1) = Value::text(items[i]);
  return rt::CallArg{Value(), arr, {}};
}

class VxExcel : public shell::testing::ShellFixture {
 protected:
  VxExcel() {
    set("plshowexcel", Value::logical(true));
    set("copy_flds", Value::text(""));
  }

  std::string facts(const std::string& file) {
    return rpt::testing::capture("python3", "'" KV_TEST_DIR "/fixtures/xlsxfacts.py' '" + file + "'");
  }

  // The sample sales with their make, the seller's city and the amount, selected, and copied to a
  // spreadsheet file as the run copies a result. Answers the number of records.
  int salesResult(const std::string& file) {
    const fs::path sample = fs::path(KV_BINARY_DIR) / "install" / "SAMPLE";
    for (const auto& e : fs::directory_iterator(sample)) fs::copy_file(e.path(), dir.file(e.path().filename()));
    for (const char* t : {"SALES", "CARS", "MODELS", "MAKES", "SELLERS"}) {
      rt::UseOptions o;
      o.area = 0;
      rt::session().use(dir.file(std::string(t) + ".DBF"), o);
    }
    rt::Sql::execute(
        "SELECT makes.make_name AS make, sellers.city AS region, sales.amount, sales.amount AS amount2 "
        "FROM sales JOIN cars ON sales.car_id = cars.car_id JOIN models ON cars.model_id = models.model_id "
        "JOIN makes ON models.make_id = makes.make_id JOIN sellers ON cars.seller_id = sellers.seller_id "
        "INTO CURSOR result");
    return copied(file);
  }
  int copied(const std::string& file) {
    rt::TransferOptions o;
    o.type = rt::FileType::Xl5;
    return static_cast<int>(rt::copyTo(rt::session().current(), file, o));
  }
  // A cursor of `records` rows: a label and `numbers` numeric columns (row r, column c holds r * c).
  void numbersResult(int records, int numbers, const std::string& file) {
    std::vector<rt::FieldDef> fields;
    auto field = [&](std::string name, char type, int width, int dec) {
      rt::FieldDef f;
      f.name = std::move(name), f.type = type, f.width = width, f.decimals = dec;
      fields.push_back(f);
    };
    field("LABEL", 'C', 10, 0);
    for (int c = 1; c <= numbers; ++c) field("N" + std::to_string(c), 'N', 8, 0);
    rt::WorkArea& w = rt::session().createCursor("numbers", fields);
    for (int r = 1; r <= records; ++r) {
      w.appendBlank();
      w.replace("LABEL", Value::text("L" + std::to_string(r)));
      for (int c = 1; c <= numbers; ++c) w.replace("N" + std::to_string(c), Value::number(r * c, 8, 0));
    }
    copied(file);
  }
  std::vector<std::string> opened() const { return host->texts(rt::Shown::Kind::Open); }
};

TEST_F(VxExcel, LaunchPutsTheHeadingsOverTheSalesWithAnAutoFilter) {
  const std::string file = dir.file("sales.xls");
  const int n = salesResult(file);
  ASSERT_GT(n, 100);
  set("copy_flds", Value::text("make, region, amount"));  // the copy's field clause
  EXPECT_TRUE(vxexcel("Launch", {a(file), a("Make\t Region / City \tSUM of Amount"), a(0), a(0), a(3)}).asLogical());
  const std::string f = facts(file);
  EXPECT_EQ(lines(f, "filter "), std::vector<std::string>{"A1:C" + std::to_string(n + 1)}) << f;
  std::vector<std::string> rows = lines(f, "row ");
  ASSERT_EQ(rows.size(), static_cast<size_t>(n + 1)) << f.substr(0, 2000);
  EXPECT_EQ(rows[0], "Make\tRegion / City\tSUM of Amount");
  // The values are the sales of the sample tables, as another reader joins them.
  std::vector<std::string> expected = lines(rpt::testing::capture("python3", "'" KV_TEST_DIR "/fixtures/salesrows.py' '" +
                                                    dir.path() + "'"), "");
  std::vector<std::string> got;
  for (size_t i = 1; i < rows.size(); ++i) {
    std::string make = rows[i].substr(0, rows[i].find('\t'));
    std::string rest = rows[i].substr(make.size() + 1);
    std::string city = rest.substr(0, rest.find('\t'));
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", std::stod(rest.substr(city.size() + 1)));
    got.push_back(make + "\t" + city + "\t" + amount);
  }
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(opened(), std::vector<std::string>{fs::absolute(file).string()});
  EXPECT_NE(host->texts(rt::Shown::Kind::Status).size(), 0u);
}

TEST_F(VxExcel, HeadingListsAreCutIntoColumns) {
  struct Case {
    const char* list;
    int columns;
    std::vector<std::string> headings;
  } cases[] = {
      {"Make\tRegion", 1, {"Make\tRegion"}},                            // one column: the whole list
      {" Make \t Region \t Amount ", 3, {" Make ", "Region", "Amount"}},  // parts after the first trimmed
      {"Make\tRegion\tAmount\tExtra", 3, {"Make", "Region", "Amount\tExtra"}},  // the rest to the last column
      {"Make", 3, {"Make", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(excelHeadings(c.list, c.columns), c.headings) << c.list;

  // As written: a one-column result gets the whole list, and plshowexcel false only writes the file.
  set("plshowexcel", Value::logical(false));
  const std::string file = dir.file("one.xls");
  numbersResult(3, 0, file);
  vxexcel("Launch", {a(file), a("Label\tSecond"), a(0), a(0), a(1)});
  EXPECT_EQ(lines(facts(file), "row ")[0], "Label\tSecond");
  EXPECT_TRUE(opened().empty());
}

TEST_F(VxExcel, PivotSumsEachRegionAsAGroupByOverTheSampleTables) {
  const std::string file = dir.file("pivot.xls");
  const int n = salesResult(file);
  const std::string headings = "Make\tRegion\tSUM of Amount\tAmount";
  EXPECT_TRUE(vxexcel("Pivot", {a(n + 1), a(4), a(file), a("\"Region\""), list({"SUM of Amount", "Amount"}),
                                a(headings), a(1), a(2), a(0), a(0)})
                  .asLogical());
  const std::string f = facts(file);
  EXPECT_EQ(lines(f, "sheets ")[0], "Pivot Table / pivot / PivotTable") << f.substr(0, 500);
  // The group-by of another reader over the same tables.
  std::map<std::string, double> sums;
  double total = 0;
  for (const std::string& l : lines(rpt::testing::capture("python3", "'" KV_TEST_DIR "/fixtures/salesrows.py' '" +
                                            dir.path() + "'"), "")) {
    size_t t1 = l.find('\t'), t2 = l.rfind('\t');
    double amount = std::stod(l.substr(t2 + 1));
    sums[l.substr(t1 + 1, t2 - t1 - 1)] += amount;
    total += amount;
  }
  std::vector<std::string> rows = lines(f, "row ");
  ASSERT_EQ(rows.size(), sums.size() + 2 + static_cast<size_t>(n + 1)) << f.substr(0, 2000);
  // The result's own total reads as its name, with no stray character after it.
  EXPECT_EQ(rows[0], "Region\tSUM of Amount\tSum of Amount");
  size_t r = 1;
  for (const auto& [city, sum] : sums) {  // ascending
    std::istringstream in(rows[r++]);
    std::string name, s1, s2;
    std::getline(in, name, '\t'), std::getline(in, s1, '\t'), std::getline(in, s2, '\t');
    EXPECT_EQ(name, city);
    EXPECT_NEAR(std::stod(s1), sum, 0.005) << city;
    EXPECT_NEAR(std::stod(s2), sum, 0.005) << city;
  }
  EXPECT_TRUE(rows[r].starts_with("Grand Total\t")) << rows[r];
  EXPECT_NEAR(std::stod(rows[r].substr(12)), total, 0.01);
  EXPECT_EQ(rows[r + 1], headings);  // the data sheet follows
  EXPECT_TRUE(messages().empty());
}

// Each column of the result's own totals keeps its function in the computed totals and in the pivot table
// the spreadsheet program refreshes: SQLite's GROUP BY over the same tables gives the same figures.
TEST_F(VxExcel, PivotKeepsEachTotalsFunctionAsASqliteGroupByGivesIt) {
  const std::string file = dir.file("functions.xls");
  salesResult(file);
  rt::Sql::execute("SELECT region, amount AS s, amount AS av, amount AS mn, amount AS mx, 1 AS cnt FROM result "
                   "INTO CURSOR totals");
  const int n = copied(file);
  const std::string headings = "Region\tSUM of Amount\tAVG of Amount\tMIN of Amount\tMAX of Amount\tItem Count";
  ASSERT_TRUE(vxexcel("Pivot", {a(n + 1), a(6), a(file), a("\"Region\""),
                                list({"SUM of Amount", "AVG of Amount", "MIN of Amount", "MAX of Amount", "Item Count"}),
                                a(headings)})
                  .asLogical())
      << lastMessage();
  std::vector<std::string> want = lines(
      kvtest::runPython(KV_TEST_DIR "/fixtures/salesgroups.py", {dir.path()}).output, "");
  std::vector<std::string> rows = lines(facts(file), "row ");
  ASSERT_GE(rows.size(), want.size() + 1);
  EXPECT_EQ(rows[0], headings) << "the headings read as the totals' names";
  for (size_t r = 0; r < want.size(); ++r) {
    std::istringstream got(rows[r + 1]), expected(want[r]);
    std::string g, e;
    std::getline(got, g, '\t'), std::getline(expected, e, '\t');
    EXPECT_EQ(g, e);
    for (int column = 0; column < 5; ++column) {
      std::getline(got, g, '\t'), std::getline(expected, e, '\t');
      EXPECT_NEAR(std::stod(g), std::stod(e), 0.005) << want[r] << " column " << column + 1 << " of " << rows[r + 1];
    }
  }
  // The pivot table itself, as another reader loads it: its source, fields and functions; a data field is
  // named apart from its source field by a blank after the name.
  EXPECT_EQ(kvtest::runPython(KV_TEST_DIR "/../platform/fixtures/xlsxparts.py", {"pivots", file}).output,
            "pivot Pivot Table on PivotTable source=functions!A1:F" + std::to_string(n + 1) + " refresh=True\n"
            "rows Region\n"
            "data SUM of Amount  field=SUM of Amount function=sum\n"
            "data AVG of Amount  field=AVG of Amount function=average\n"
            "data MIN of Amount  field=MIN of Amount function=min\n"
            "data MAX of Amount  field=MAX of Amount function=max\n"
            "data Item Count  field=Item Count function=sum\n"
            "grand rows=True cols=True\n"
            "records " + std::to_string(n) + "\n");
  // A spreadsheet program converts it without a complaint.
  const kvtest::ProgramRun converted = kvtest::runProgram("ssconvert", {file, dir.file("functions.csv")});
  EXPECT_TRUE(converted.ok()) << converted.output;
  EXPECT_TRUE(fs::exists(dir.file("functions.csv")));
}

TEST_F(VxExcel, PivotOfAWideResultAndARowFieldThatHoldsAComma) {
  // Thirty columns: the source range reaches past Z.
  const std::string file = dir.file("wide.xls");
  numbersResult(4, 29, file);
  std::string headings = "Label";
  for (int c = 1; c <= 29; ++c) headings += "\tN" + std::to_string(c);
  EXPECT_TRUE(vxexcel("Pivot", {a(5), a(30), a(file), a("\"Label\""), list({"N29"}), a(headings)}).asLogical());
  std::vector<std::string> rows = lines(facts(file), "row ");
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(rows[0], "Label\tSum of N29");
  EXPECT_EQ(rows[5], "Grand Total\t" + std::to_string(29 * (1 + 2 + 3 + 4)));

  // A heading that holds a comma is parted there, and neither part is a heading.
  numbersResult(2, 1, dir.file("comma.xls"));
  EXPECT_FALSE(vxexcel("Pivot", {a(3), a(2), a(dir.file("comma.xls")), a("\"Region, City\""), list({"Amount"}),
                                 a("Region, City\tAmount")})
                   .asLogical());
  EXPECT_NE(lastMessage().find("PivotTable Wizard"), std::string::npos) << lastMessage();
  // In debug mode the error reaches the program's error handler instead.
  set("vx_debug", Value::logical(true));
  const size_t shown = messages().size();
  EXPECT_THROW(vxexcel("Pivot", {a(3), a(2), a(dir.file("comma.xls")), a("\"Region, City\""), list({"Amount"}),
                                 a("Region, City\tAmount")}),
               rt::Error);
  EXPECT_EQ(messages().size(), shown);
}

TEST_F(VxExcel, ChartOptionsReachTheChart) {
  struct Case {
    const char* name;
    int records, code;
    Value plot;  // fld_grfPlot: undefined for the defaults
    const char* extraTitle;
    int trend;
    std::string kind, title, axes, trendOf;  // trendOf: "" none
  } cases[] = {
      {"line, 254 records, linear trend", 254, 1, Value::number(2), "", 1, "lineChart", "Sales", "Label | Amount", "linear"},
      {"filter in the extra title", 5, 10, Value::number(2), "Sales %FILTER%", 3, "barChart",
       "Sales/Sales Region = West", "Label | Amount", "exp"},
      {"pie: no axis titles", 5, 4, Value::number(2), "", 2, "pieChart", "Sales", "none", ""},
      {"3-D bar: a 3-D chart, no trend line on it", 5, 8, Value::number(1), "", 1, "bar3DChart", "Sales", "Label | Amount", ""},
      {"3-D line with its series axis", 5, 6, Value::number(2), "", 0, "line3DChart", "Sales", "Label | Amount", ""},
      {"no trend line for -1", 5, 2, Value::number(2), "", -1, "barChart", "Sales", "Label | Amount", ""},
      {"defaults: no titles, no trend", 5, 5, Value(), "Extra", 1, "scatterChart", "Sales", "- | -", ""},
  };
  set("flt_display", Value::text("Region = West"));
  set("fld_grfCTitle", Value::text("Label"));
  set("fld_grfVTitle", Value::text("Amount"));
  set("fld_grfLegend", Value::logical(true));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.plot.isUndefined()) t->names().release("fld_grfPlot");
    else set("fld_grfPlot", c.plot);
    set("fld_grfETitle", Value::text(c.extraTitle));
    set("fld_grfTrend", Value::number(c.trend));
    const std::string file = dir.file("chart" + std::to_string(++n) + ".xls");
    numbersResult(c.records, 2, file);
    EXPECT_TRUE(vxexcel("Chart", {a(c.records + 1), a(3), a(file), a(c.code), a(" Sales "), a("Label\tFirst\tSecond")})
                    .asLogical());
    const std::string f = facts(file);
    // The chart sheet comes first, named apart from the data sheet.
    EXPECT_EQ(lines(f, "sheets ")[0], (n == 1 ? "Chart2 / chart" : "Chart1 / chart") + std::to_string(n));
    EXPECT_EQ(lines(f, "filter "), std::vector<std::string>{"A1:C" + std::to_string(c.records + 1)});
    EXPECT_EQ(lines(f, "chart "), std::vector<std::string>{c.kind}) << f.substr(0, 1500);
    EXPECT_EQ(lines(f, "title "), std::vector<std::string>{c.title});
    EXPECT_EQ(lines(f, "axes "), std::vector<std::string>{c.axes});
    std::vector<std::string> series = lines(f, "series ");
    ASSERT_FALSE(series.empty());
    EXPECT_EQ(series[0].find(" trend ") == std::string::npos ? "" : series[0].substr(series[0].find(" trend ") + 7), c.trendOf);
    for (size_t i = 1; i < series.size(); ++i) EXPECT_EQ(series[i].find(" trend "), std::string::npos);
    const Value chart = t->names().value("gochart");
    ASSERT_EQ(chart.type(), rt::Type::Object);
    Value range;
    ASSERT_TRUE(chart.asObject()->getProperty("Range", range));
    EXPECT_EQ(range.asString(), "'chart" + std::to_string(n) + "'!A1:C" + std::to_string(c.records + 1));
  }
}

TEST_F(VxExcel, WhatIsNotWrittenAndWhy) {
  // Above 255 rows: the message, and the file stays as the caller wrote it.
  const std::string file = dir.file("big.xls");
  numbersResult(255, 1, file);
  const std::string before = bytes(file);
  EXPECT_FALSE(vxexcel("Chart", {a(256), a(2), a(file), a(10), a("Big"), a("Label\tN1")}).asLogical());
  EXPECT_EQ(lastMessage(), "Chart exceeds the 255 row limit.  Please narrow your results.");
  EXPECT_EQ(bytes(file), before);
  // A file the caller did not write.
  EXPECT_FALSE(vxexcel("Launch", {a(dir.file("none.xls")), a("A"), a(0), a(0), a(1)}).asLogical());
  EXPECT_EQ(lastMessage(), "Unable to open " + dir.file("none.xls"));
  EXPECT_TRUE(opened().empty());
  // "Exist" answers without a file or a message.
  const size_t files = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
  const size_t shown = host->shown().size();
  EXPECT_TRUE(vxexcel("Exist").asLogical());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), static_cast<long>(files));
  EXPECT_EQ(host->shown().size(), shown);
}

TEST_F(VxExcel, FileNamesAndTheProgramSearch) {
  struct Case {
    const char* name;
    const char* ext;
    const char* just;
  } cases[] = {
      {"C:\\DATA\\sales.xls", "XLS", "sales.xls"}, {"/tmp/out/report.backup.html", "BAC", "report.backup.html"},
      {"A:file.txt", "TXT", "file.txt"},            {"dir.d/noext", "", "noext"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(justext(c.name), c.ext) << c.name;
    EXPECT_EQ(justname(c.name), c.just) << c.name;
  }
  EXPECT_EQ(g_getpth("EXCEL"), "");
  EXPECT_EQ(g_runapp("EXCEL"), -1);
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_NE(lastMessage().find("not available on this platform"), std::string::npos) << lastMessage();
}

}  // namespace
}  // namespace output
