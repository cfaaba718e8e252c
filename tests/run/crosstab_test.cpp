// The cross-tab step with its concordance files, and the spreadsheet and XML cases of the output step:
// the concordance files read back (the table by dbfread), the XML text and its generated stylesheet run
// through xsltproc, and the arguments vxexcel gets, through a recording stand-in.

#include "run/crosstab.h"
#include "shell/values.h"

#include <cstdio>

#include "query/runservices.h"
#include "run/outputstep.h"
#include "run/sheetsxml.h"
#include "run/vxreqrun.h"
#include "runfixture.h"

namespace run {
namespace {

namespace fs = std::filesystem;
using rt::Value;

using testing::shellOut;

// Runs the real cross-tab step between an engine, a table builder and an output step that are set
// up here. The flags failBuilder and rowTotals are read when the builder is called, so a test can
// change them between runs.
class CrossTab : public testing::RunTest {
 protected:
  CrossTab() {
    startRuns();
    // The services are shared by the whole process, so they are emptied before this fixture puts
    // in its own builder.
    query::runServices() = {};
    set("rq_name", Value::text("SALES BY MAKE"));
    set("rq_reqtype", Value::text("Cross-Tab"));
    set("out_type", Value::text("Data-Cursor"));
    set("out_sendto", Value::text("Screen"));
    // Make heads the row field, and Count in fld_agtype is the word that heads the row totals.
    // Both turn up in the concordance files.
    array("fld_key", {Value::text("Make"), Value::text("Month"), Value::text("Price")});
    array("fld_agtype", {Value::text("Count")});
    set("fld_totrow", Value::number(1));
    set("fld_cnt", Value::number(3));
    // The engine leaves a result of three rows current and reports the same number, which gives
    // the cross-tab step something to pivot.
    runStages().engine = [this](std::string_view, Value&, Value& n, Value&, Value&) {
      result(3);
      n = Value::number(3);
      return true;
    };
    runStages().output = [] { return true; };
    // The builder: a pivoted table of a row field and three columns, headed H1, nothing and H2.
    query::runServices().vxxtbpro = [this](const std::string& input, std::string& dbf, std::string& alias,
                                           rt::Array&, rt::Array& heads, const std::string&, rt::Array&, double& cols) {
      builderInput = input;
      if (failBuilder) return false;
      rt::Session& s = rt::session();
      // As in FoxPro, selecting 0 takes an unused work area, so the new table does not push out
      // the one that is open.
      s.select(0);
      std::vector<rt::FieldDef> fields{shell::testing::fieldDef("ROWKEY", 'C', 10)};
      // SUBTTL stands between the row field and the columns and so moves C1 to C3 one place on.
      // Code that pairs headings with fields by position has to allow for it.
      if (rowTotals) fields.push_back(shell::testing::fieldDef("SUBTTL", 'N', 6));
      for (const char* c : {"C1", "C2", "C3"}) fields.push_back(shell::testing::fieldDef(c, 'N', 5));
      rt::WorkArea& t = s.createTable(dbf, fields);
      // The builder hands the alias back through its argument, and the step needs it to reach the
      // pivoted table.
      alias = t.alias();
      heads.redimension(3, 0);
      heads.at(1) = Value::text("H1"), heads.at(2) = Value::text(""), heads.at(3) = Value::text("H2");
      // The number of columns leaves out both the row field and SUBTTL, and it counts the column
      // whose heading is empty.
      cols = 3;
      return true;
    };
  }
  // The functions put in above hold a pointer to this fixture, so they must be taken out before it
  // goes; a later run would otherwise call into a destroyed object.
  ~CrossTab() override {
    resetRunStages();
    resetOutputServices();
    query::runServices() = {};
  }
  std::string outFile(const std::string& name) { return dir.file("out/" + name); }
  bool failBuilder = false;
  bool rowTotals = false;  // the pivoted table has the row-totals field after the row field
  std::string builderInput;
};

TEST_F(CrossTab, ConcordanceFilesMapTheFieldsToTheHeadings) {
  ASSERT_TRUE(vxreqrun("RUN"));
  EXPECT_FALSE(builderInput.empty());
  // The empty second heading is left out of both heading files. The table with the extension ._XT
  // keeps it, as a row for C2 without a description.
  EXPECT_EQ("\"Make\",\"Count\",\"H1\",\"H2\"", bytes(outFile("SALES BY MAKE.PRN")));
  EXPECT_EQ("Make,Count,H1,H2", bytes(outFile("SALES BY MAKE.CSV")));
  // Each heading names its own column, with or without the row-totals field before the columns.
  for (const bool totals : {false, true}) {
    // The flag changes the pivoted table alone, while the expected mapping stays the same: C1 has
    // to go with H1 even when SUBTTL stands before it.
    rowTotals = totals;
    ASSERT_TRUE(vxreqrun("RUN"));
    EXPECT_EQ("C1|H1\nC2|\nC3|H2\n",
              shellOut("python3", "-c \"import dbfread,sys\nfor r in dbfread.DBF(sys.argv[1]): "
                                  "print(r['MAP'].strip() + '|' + r['DESCRIP'].strip())\" '" +
                                  outFile("SALES BY MAKE._XT") + "' 2>&1"))
        << (totals ? "with SUBTTL" : "without SUBTTL");
  }
  EXPECT_TRUE(fs::is_empty(dir.file("tmp"))) << "the input table and the pivoted table are gone";
  // Without row totals the total word is left out.
  set("fld_totrow", Value::number(0));
  // rowTotals is still true from the loop, so the table does hold SUBTTL here. The word is missing
  // because the heading files go by fld_totrow and not by the table's fields.
  ASSERT_TRUE(vxreqrun("RUN"));
  EXPECT_EQ("\"Make\",\"H1\",\"H2\"", bytes(outFile("SALES BY MAKE.PRN")));
  // A request whose name begins alike has files of its own.
  set("rq_name", Value::text("SALES BY MODEL"));
  // The two names share their first ten characters, "SALES BY M". Files named by a shortened
  // request name would collide, and the check below would then find the first request's file
  // overwritten.
  ASSERT_TRUE(vxreqrun("RUN"));
  EXPECT_TRUE(fs::exists(outFile("SALES BY MODEL.PRN")));
  EXPECT_EQ("\"Make\",\"H1\",\"H2\"", bytes(outFile("SALES BY MAKE.PRN")));
}

// The tab-parted list that heads the workbooks' columns (and its count) follows the pivoted table: the row
// totals' word stands second exactly when the table holds the row-totals field there.
TEST_F(CrossTab, TheWorkbookHeadingsFollowTheTablesColumns) {
  std::vector<std::pair<std::string, double>> seen;
  // The two settings are read in the output step, the point of the run at which the workbook code
  // would use them.
  runStages().output = [&] {
    seen.push_back({shell::textSetting("gcxtbtabs"), shell::numberSetting("gnxtbcols")});
    return true;
  };
  for (const bool totals : {false, true}) {
    rowTotals = totals;
    ASSERT_TRUE(vxreqrun("RUN"));
  }
  using Seen = std::vector<std::pair<std::string, double>>;
  // fld_totrow is 1 in both runs, yet Count appears in the second alone, so this list goes by the
  // table's fields. The number counts the words in the list: the column without a heading is in
  // neither, which gives 3 and not 4 for the first run.
  EXPECT_EQ(seen, (Seen{{"Make\tH1\tH2", 3}, {"Make\tCount\tH1\tH2", 4}}));
}

TEST_F(CrossTab, NoConcordanceWhenSwitchedOffOnACountOrAfterAFailingBuilder) {
  // True when none of the three concordance files is there. The steps below share one output
  // folder, so a file left by an earlier step would also fail the later checks.
  const auto none = [&] {
    for (const char* ext : {".PRN", ".CSV", "._XT"})
      if (fs::exists(outFile("SALES BY MAKE" + std::string(ext)))) return false;
    return true;
  };
  set("pg_xtbcon", Value::logical(false));
  ASSERT_TRUE(vxreqrun("RUN"));
  EXPECT_TRUE(none());
  set("pg_xtbcon", Value::logical(true));
  // The setting is on again, so the missing files are due to the COUNT verb alone.
  ASSERT_TRUE(vxreqrun("COUNT"));
  EXPECT_TRUE(none());
  // The builder now returns false before it makes a table, which has to fail the whole run and not
  // just skip the files.
  failBuilder = true;
  EXPECT_FALSE(vxreqrun("RUN"));
  EXPECT_TRUE(none());
  // Without a builder the run fails and says so.
  query::runServices().vxxtbpro = nullptr;
  // The number of messages is taken before the run, because earlier runs may have left some; one
  // more than that shows that this failure was reported.
  const size_t shown = messages().size();
  EXPECT_FALSE(vxreqrun("RUN"));
  EXPECT_GT(messages().size(), shown);
}

class Outputs : public testing::RunTest {
 protected:
  // The description and the filter text hold angle brackets, an ampersand and both kinds of
  // quotes, so each output that carries them has to escape them properly to give them back
  // unchanged.
  Outputs() {
    startRuns();
    set("rq_desc", Value::text("Cars <sold> & \"kept\" 'here'"));
    set("fld_cnt", Value::number(2));
    array("fld_key", {Value::text("Name"), Value::text("Price")});
    array("fld_rpt", {Value::logical(true), Value::logical(true)});
    array("fld_agop", {Value::text(""), Value::text("")});
    set("out_sendto", Value::text("File"));
    // Besides the rows, the engine fills in the filter text and the tally line, which the
    // stylesheet test finds in the page's first row and its last paragraph.
    runStages().engine = [this](std::string_view, Value& flt, Value& n, Value& tally, Value&) {
      result(2);
      flt = Value::text("Price > 5 & <10 'or' \"so\"");
      tally = Value::text("2 records");
      n = Value::number(2);
      return true;
    };
    // Writes each call down as one line: the function's name, then its arguments parted by bars.
    // An array becomes a list in brackets, a number loses its decimals, and a value that is
    // neither text nor number leaves an empty place. It makes no file, so any workbook found
    // afterwards was written by the output step itself.
    outputServices().vxexcel = [this](const std::string& f, std::vector<rt::CallArg>& args) {
      std::string call = f;
      for (const auto& a : args) {
        if (a.isArray()) {
          call += "|[";
          // Runtime arrays count from 1, so the loop takes in size() itself.
          for (size_t i = 1; i <= a.array->size(); ++i)
            call += (i > 1 ? "," : "") + (a.array->at(i).isText() ? a.array->at(i).asString()
                                                                   : a.array->at(i).isNumeric() ? std::to_string(static_cast<int>(a.array->at(i).asNumber())) : "");
          call += "]";
        } else if (a.value.isNumeric()) {
          call += "|" + std::to_string(static_cast<int>(a.value.asNumber()));
        } else {
          call += "|" + (a.value.isText() ? a.value.asString() : std::string());
        }
      }
      excel.push_back(call);
      return true;
    };
  }
  // The recorder and the engine point into this fixture and are removed before its members are
  // destroyed.
  ~Outputs() override {
    resetRunStages();
    resetOutputServices();
  }
  std::vector<std::string> excel;
};

TEST_F(Outputs, XmlIsTheRowsUnderXdocInfo) {
  const std::string rows =
      "<xdoc>\n\t<info>\n"
      "\t\t<row>\n\t\t\t<name>car1</name>\n\t\t\t<price>10.50</price>\n\t\t</row>\n"
      "\t\t<row>\n\t\t\t<name>car2</name>\n\t\t\t<price>21.00</price>\n\t\t</row>\n"
      "\t</info>\n</xdoc>\n";
  set("out_type", Value::text("XML-No Stylesheet"));
  // ".XML" is added unless the name already ends in that extension in any letter case. "old.Xml"
  // therefore stays as given, while "cars.txt" keeps its own ending and becomes "cars.txt.XML".
  const struct Case {
    const char* given;
    const char* written;
  } cases[] = {{"cars", "cars.XML"}, {"out.xml", "out.xml"}, {"old.Xml", "old.Xml"}, {"cars.txt", "cars.txt.XML"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    set("out_file", Value::text(dir.file(std::string("out/") + c.given)));
    ASSERT_TRUE(vxreqrun("RUN"));
    EXPECT_EQ("<?xml version=\"1.0\"?>\n" + rows, bytes(dir.file(std::string("out/") + c.written)));
  }
  // To the screen: the request name in the current folder, opened for the user.
  set("out_sendto", Value::text("Screen"));
  // out_file still holds the last case's name, but output to the screen does not use it.
  ASSERT_TRUE(vxreqrun("RUN"));
  EXPECT_TRUE(fs::exists(dir.file("CARS SOLD.XML")));
  const auto opened = host->texts(rt::Shown::Kind::Open);
  ASSERT_EQ(1u, opened.size());
  EXPECT_EQ(dir.file("CARS SOLD.XML"), opened[0]);
}

TEST_F(Outputs, GeneratedStylesheetTurnsTheXmlIntoATableWithEveryValueAsText) {
  set("out_type", Value::text("XML"));
  set("out_file", Value::text(dir.file("out/cars.xml")));
  ASSERT_TRUE(vxreqrun("RUN"));
  const std::string xml = bytes(dir.file("out/cars.xml"));
  // The link names the stylesheet without a folder, so the XML and its stylesheet can be moved
  // together.
  EXPECT_EQ(0u, xml.find("<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"cars.xsl\"?><xdoc>"));
  // The look the stylesheet links is written beside it.
  EXPECT_NE(bytes(dir.file("out/styles.css")).find("table"), std::string::npos);
  // xsltproc applies the stylesheet the file names; Python's parser reads the HTML back.
  kvtest::RunOptions inOut;
  // xsltproc has to start in the output folder, because both cars.xml and the link to cars.xsl
  // inside it are relative names.
  inOut.dir = dir.file("out");
  const std::string html = kvtest::runProgram("xsltproc", {"cars.xml"}, inOut).output;
  // The script prints the title, then each table row with its cells joined by bars, then the
  // paragraph text. The parser undoes the HTML escapes, so the output can be compared with the
  // plain values.
  const std::string script = dir.write(
      "cells.py",
      "import sys, html.parser\n"
      "class P(html.parser.HTMLParser):\n"
      "  def __init__(s): super().__init__(); s.rows=[]; s.at=None; s.out={'title': '', 'p': ''}\n"
      "  def handle_starttag(s, tag, a):\n"
      "    if tag == 'tr': s.rows.append([])\n"
      "    if tag == 'td': s.rows[-1].append('')\n"
      "    s.at = tag\n"
      "  def handle_endtag(s, tag): s.at = None\n"
      "  def handle_data(s, d):\n"
      "    if s.at in s.out: s.out[s.at] += d\n"
      "    elif s.rows and s.rows[-1] and s.at in ('td', 'b'): s.rows[-1][-1] += d.strip()\n"
      "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
      "print(p.out['title'])\n"
      "for r in p.rows: print('|'.join(r))\n"
      "print(p.out['p'])\n");
  const std::string cells = kvtest::runPython(script, {dir.write("cars.html", html)}).output;
  // The special characters come back exactly as set, which shows that they were escaped once,
  // neither left bare nor escaped twice. The price keeps its two decimals because it is carried as
  // text.
  EXPECT_EQ("Cars <sold> & \"kept\" 'here'\n"
            "Filter:|Price > 5 & <10 'or' \"so\"\n"
            "Name|Price\n"
            "car1|10.50\n"
            "car2|21.00\n"
            "2 records\n",
            cells)
      << html;
  // The request's own stylesheet is named instead when it exists.
  const std::string own = dir.write("frx/mine.xsl", "<x/>");
  set("out_frx", Value::text(own));
  // Here the link holds the full path of the request's stylesheet, not a bare name as for the
  // generated one.
  ASSERT_TRUE(vxreqrun("RUN"));
  EXPECT_NE(std::string::npos, bytes(dir.file("out/cars.xml")).find("href=\"" + own + "\""));
}

TEST_F(Outputs, SpreadsheetCasesHandVxexcelItsHeadingsDatesAndCounts) {
  dictionary({{"Name", 'C', 12}, {"Price", 'N', 8}, {"Sold", 'D', 8}, {"Hidden", 'C', 4}});
  rt::WorkArea& d = rt::session().byAlias("Rpt_Ditem");
  // Gives Price a heading of two parts and marks Hidden with *BLANK* in the first. The request's
  // own headings are empty below, so the expected ones come from these dictionary rows.
  for (d.goTop(); !d.eof(); d.skip()) {
    const std::string n = trim(d.get("rdi_name").asString());
    d.replace("rdi_hdr1", Value::text(n == "Price" ? "Sale" : n == "Hidden" ? "*BLANK*" : ""));
    d.replace("rdi_hdr2", Value::text(n));
  }
  set("fld_cnt", Value::number(5));
  // Name is used twice, plain and as a COUNT, so a heading has to be found by the field's place in
  // the request and not by its name. The counted one is headed "Item Count".
  array("fld_key", {Value::text("Name"), Value::text("Price"), Value::text("Sold"), Value::text("Name"), Value::text("Hidden")});
  array("fld_rpt", {Value::logical(true), Value::logical(true), Value::logical(true), Value::logical(true), Value::logical(true)});
  array("fld_agop", {Value::text(""), Value::text("SUM"), Value::text(""), Value::text("COUNT"), Value::text("")});
  array("fld_hdr1", {Value::text(""), Value::text(""), Value::text(""), Value::text(""), Value::text("")});
  array("fld_hdr2", {Value::text(""), Value::text(""), Value::text(""), Value::text(""), Value::text("")});
  runStages().engine = [this](std::string_view, Value&, Value& n, Value&, Value&) {
    rt::Session& s = rt::session();
    s.select(0);
    // The cursor has one column for each of the five fields, in the same order, with Sold as a
    // real date in the third place. That place is the 3 in the lists of date columns expected
    // below.
    rt::WorkArea& a = s.createCursor("RESULT", {shell::testing::fieldDef("name", 'C', 12), shell::testing::fieldDef("price", 'N', 8, 2),
                                                shell::testing::fieldDef("sold", 'D', 8), shell::testing::fieldDef("cnt", 'N', 5),
                                                shell::testing::fieldDef("hidden", 'C', 4)});
    a.appendBlank();
    a.replace("name", Value::text("Golf"));
    a.goTop();
    n = Value::number(1);
    return true;
  };
  set("out_file", Value::text(dir.file("out/cars.xls")));
  set("out_type", Value::text("Spreadsheet-Excel (XLS) -- Launch"));
  ASSERT_TRUE(vxreqrun("RUN"));
  set("out_type", Value::text("Graph-Excel Chart -- 3D Pie"));
  ASSERT_TRUE(vxreqrun("RUN"));
  set("out_type", Value::text("Spreadsheet-Excel (XLS) -- Pivot Table"));
  ASSERT_TRUE(vxreqrun("RUN"));
  // The setting says cars.xls, but the book that is written and handed over is cars.xlsx.
  const std::string book = dir.file("out/cars.xlsx");
  ASSERT_EQ(3u, excel.size());
  // Launch leaves the *BLANK* column out, so it gets four headings and the count 4. It joins the
  // two parts of a heading with a slash, "Sale/Price", where the chart and the pivot use a blank.
  EXPECT_EQ("Launch|" + book + "|Name\tSUM of Sale/Price\tSold\tItem Count|[3]|1|4", excel[0]);
  // The chart counts all five columns and keeps the *BLANK* heading. The 9 is the code of a 3D
  // pie, the same that chartTypeCode gives below.
  EXPECT_EQ("Chart|2|5|" + book + "|9|Cars <sold> & \"kept\" 'here'|Name\tSUM of Sale Price\tSold\tItem Count\t*BLANK* Hidden",
            excel[1]);
  // The pivot gets the plain fields as a quoted list and the aggregated ones as an array. The 3
  // and the 2 after the headings are the sizes of these two groups.
  EXPECT_EQ("Pivot|2|5|" + book + "|\"Name\",\"Sold\",\"*BLANK* Hidden\"|[SUM of Sale Price,Item Count]|"
            "Name\tSUM of Sale Price\tSold\tItem Count\t*BLANK* Hidden|3|2|[3]|1",
            excel[2]);
  // Chart codes by the type's name.
  for (const auto& [type, code] : std::vector<std::pair<const char*, int>>{
           {"Graph-Excel Chart -- 3D Pie", 9}, {"Graph-Excel Chart -- Pie", 4}, {"Graph-Excel Chart -- Radar", 10},
           {"Graph-Excel Chart -- 3D Line", 6}, {"Graph-Excel Chart -- Bar", 2}})
    EXPECT_EQ(code, chartTypeCode(type)) << type;
  // A pivot of one column says so and writes nothing.
  fs::remove(book);
  // The book and the recorded calls of the earlier runs are removed first, since the checks below
  // ask for the absence of both. The output type is still the pivot table.
  excel.clear();
  set("fld_cnt", Value::number(1));
  ASSERT_TRUE(vxreqrun("RUN"));
  EXPECT_TRUE(excel.empty());
  EXPECT_FALSE(fs::exists(book));
  EXPECT_NE(std::string::npos, messages().back().find("2 or more"));
}

TEST_F(CrossTab, LaunchOfACrossTabGetsThePivotsHeadingsAndColumnCount) {
  std::vector<std::string> calls;
  // Argument 1 holds the headings and argument 4 the column count; the rest of the call is checked
  // in the test above for plain requests.
  outputServices().vxexcel = [&](const std::string& f, std::vector<rt::CallArg>& args) {
    calls.push_back(f + "|" + args[1].value.asString() + "|" + std::to_string(static_cast<int>(args[4].value.asNumber())));
    return true;
  };
  // The fixture's output step does nothing, so the real one is put back to follow the pivoted
  // table as far as the call to vxexcel.
  runStages().output = [] { return outputStep(); };
  set("out_type", Value::text("Spreadsheet-Excel (XLS) -- Launch"));
  set("out_sendto", Value::text("File"));
  set("out_file", Value::text(outFile("pivot.xls")));
  ASSERT_TRUE(vxreqrun("RUN"));
  // The request has five words' worth of choices but this pivot has no SUBTTL, so Count is missing
  // although fld_totrow is 1. The column with the empty heading is left out of both the list and
  // the count.
  EXPECT_EQ(std::vector<std::string>{"Launch|Make\tH1\tH2|3"}, calls);
  // The recorder writes nothing, so this file shows that the step saves the book itself, again
  // with .xls turned into .xlsx.
  EXPECT_TRUE(fs::exists(outFile("pivot.xlsx")));
}

}  // namespace
}  // namespace run
