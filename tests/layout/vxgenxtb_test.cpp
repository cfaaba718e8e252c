// Cross-tab stripe layouts over the shipped report template and a fake Letter printer: where the stripes
// break, what each stripe repeats, the heading-only base layout, a custom base layout, the cells as the
// report engine prints them, more columns than 26 stripes hold, failures that leave no stripe behind, and
// a cross-tab of the sample data on paper.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "../ui/uitest.h"
#include "genfixture.h"
#include "xtabfixture.h"
#include "layout/records.h"
#include "layout/vxfrxgui.h"
#include "layout/vxgenxtb.h"
#include "reports/engine.h"
#include "reports/painter.h"
#include "runtime/error.h"
#include "runtime/script/scriptstate.h"
#include "runtime/sql/sql.h"
#include "shell/text.h"
#include "ui/qthost.h"

namespace layout {
namespace {

namespace fs = std::filesystem;
using namespace layout::testing;

// Generates real stripe files, opens them again and measures the records. Expected positions come
// from the generator's own vpos() and cols2width(), so they follow the metrics of the printer in
// use instead of fixed numbers.
TEST_F(Xtab, StripesBreakWithinThePageAndRepeatTheRowColumn) {
  struct Case {
    const char* what;
    std::vector<Column> values;
    double offset;
  };
  // The wide column goes in second place, so it has to break the run on both sides: the first
  // month, then C_W alone, then the other two months, which takes at least three stripes.
  std::vector<Column> wide = months(3);
  wide.insert(wide.begin() + 1, Column{200, "Very wide", "C_W"});
  for (const Case& c : {Case{"40 columns of 9", months(40), 0}, Case{"with an offset", months(40), 3000},
                        Case{"a column wider than the page", wide, 0}}) {
    SCOPED_TRACE(c.what);
    XtabCase x;
    // Element 6 of the gaps array is the offset. The page check below adds it to the right edge of
    // each column, so a larger offset leaves less room for columns.
    x.gaps.at(6) = num(c.offset);
    shell::setSetting("out_colspc", num(2));
    ASSERT_TRUE(x.generate(list({12, "Make", "make"}, c.values)));
    const std::vector<std::string> written = x.stripeFiles();
    ASSERT_EQ(x.stripes, static_cast<double>(written.size()));
    ASSERT_GT(written.size(), 1u);
    // Both are read after the run and in the units of hpos and width, so they can be added to the
    // record positions directly.
    const double page = x.gen.pageWidth(), space = x.gen.nspace_width;
    std::vector<std::string> seen;
    for (int n = 1; n <= static_cast<int>(written.size()); ++n) {
      SCOPED_TRACE(n);
      // Stripes are named by letter: 64 + n gives A for 1 and Z for 26.
      const std::vector<rpt::LayoutRecord> rs = rpt::Layout::open(x.stripe(static_cast<char>(64 + n))).records();
      for (const rpt::LayoutRecord& r : rs) EXPECT_EQ(shell::text::upper(r.platform), "WINDOWS");
      // The row column: heading lines in page-header rows 2 and 3, the underline in row 4, the row field.
      const rpt::LayoutRecord* car = textAt(rs, "Car");
      const rpt::LayoutRecord* make = textAt(rs, "Make");
      ASSERT_TRUE(car && make);
      EXPECT_NEAR(car->vpos, x.gen.vpos("PHDR", 0, 2) + kPixel, 0.01);
      EXPECT_NEAR(make->vpos, x.gen.vpos("PHDR", 0, 3) + kPixel, 0.01);
      EXPECT_EQ(car->comment, "row label");
      std::vector<const rpt::LayoutRecord*> fields = ofType(rs, rpt::obj::Field);
      // The layout also has fields of the template, such as the page number. Dropping whatever is
      // neither the row field nor named C_ and something leaves the row field at index 0 and the
      // value fields after it.
      std::erase_if(fields, [](const rpt::LayoutRecord* f) { return f->expr != "make" && f->expr.rfind("C_", 0) != 0; });
      ASSERT_GE(fields.size(), 2u);
      EXPECT_EQ(fields[0]->expr, "make");
      EXPECT_EQ(fields[0]->hpos, 0);
      EXPECT_NEAR(fields[0]->vpos, x.gen.vpos("DETL", 0, 1), 0.01);
      EXPECT_EQ(fields[0]->comment, "row field");
      const std::vector<const rpt::LayoutRecord*> lines = ofType(rs, rpt::obj::Line);
      // The underline is recognised by its place, at the left edge and at the top of row 4, since
      // the template has lines of its own. Positions are floating point, hence the tolerance.
      bool rowLine = false;
      for (const rpt::LayoutRecord* l : lines) rowLine |= l->hpos == 0 && std::abs(l->vpos - x.gen.vpos("PHDR", 0, 4)) < 0.01;
      EXPECT_TRUE(rowLine);
      // The value columns: the first right after the row column, every one ending within the page.
      const double rowEnd = fields[0]->hpos + x.gen.cols2width(12, "COLUMN-CALC", "Car", "Make");
      // Value columns start one gap after the row column. Its width is worked out from the 12
      // columns asked for together with its heading lines, just as the generator is asked to do
      // it.
      EXPECT_NEAR(fields[1]->hpos, rowEnd + space, 0.01);
      for (size_t k = 1; k < fields.size(); ++k) {
        seen.push_back(fields[k]->expr);
        EXPECT_EQ(fields[k]->fillchar, "N");
        EXPECT_EQ(fields[k]->comment, "value field");
        if (fields[k]->expr == "C_W") {
          // Two fields means the row field and C_W. The page check is skipped for it, because a
          // column wider than the page can't pass.
          EXPECT_EQ(fields.size(), 2u) << "the wide column has a stripe of its own";
          continue;
        }
        // The gap after the column counts too, so a column that would end exactly at the page edge
        // has to move to the next stripe.
        EXPECT_LE(fields[k]->hpos + fields[k]->width + space + c.offset, page) << fields[k]->expr;
      }
    }
    std::vector<std::string> expected;
    for (const Column& v : c.values) expected.push_back(v.field);
    // The names were collected over all stripes in file order, so one comparison catches a column
    // that is lost, repeated or moved.
    EXPECT_EQ(seen, expected) << "every value column once, in order";
    EXPECT_TRUE(fs::exists(x.base())) << "the base layout stays";
  }
}

// The third argument asks for the heading only. The count is then 1 although no stripe file
// exists, so a caller can't take it as the number of stripe files. CHARACTER is passed as the
// mode, and still the records are for WINDOWS.
TEST_F(Xtab, HeadingOnlyWritesTheBaseLayoutAlone) {
  ASSERT_TRUE(generate(list({12, "Make", "make"}, months(3)), true, nullptr, "CHARACTER"));
  EXPECT_EQ(stripes, 1);
  EXPECT_TRUE(stripeFiles().empty());
  const std::vector<rpt::LayoutRecord> rs = rpt::Layout::open(base()).records();
  for (const rpt::LayoutRecord& r : rs) EXPECT_EQ(shell::text::upper(r.platform), "WINDOWS");
  const rpt::LayoutRecord* one = textAt(rs, "For each Car Make, show the Sum of");
  const rpt::LayoutRecord* two = textAt(rs, "Amount by Sale Month");
  const rpt::LayoutRecord* heading = textAt(rs, "Sale Month");
  ASSERT_TRUE(one && two && heading) << dump(base());
  EXPECT_NEAR(one->vpos, gen.vpos("TITL", 0, 1) + kPixel, 0.01);
  EXPECT_NEAR(two->vpos, gen.vpos("TITL", 0, 2) + kPixel, 0.01);
  EXPECT_NEAR(heading->vpos, gen.vpos("PHDR", 0, 1) + kPixel, 0.01);
  // The template may bring fields of its own, so an empty list can't be demanded; the check is
  // that the first field isn't the row field.
  EXPECT_TRUE(ofType(rs, rpt::obj::Field).empty() || ofType(rs, rpt::obj::Field).front()->expr != "make");

  // A count cross-tab says so in its first title line.
  shell::setSetting("fld_agtype", txt("Count"));
  ASSERT_TRUE(generate(list({12, "Make", "make"}, months(3)), true));
  EXPECT_TRUE(textAt(rpt::Layout::open(base()).records(), "For each Car Make, show the count"));
}

TEST_F(Xtab, CustomBaseLayoutNeedsFourPageHeaderRowsAndATitle) {
  // A base layout as the designer leaves it, with a page header of a given height.
  ASSERT_TRUE(generate(list({12, "Make", "make"}, months(3)), true));
  // The designed layout is kept under a second name, because each case below changes the page
  // header and saves the result over the base layout.
  const std::string designed = out.file("DESIGNED.FRX");
  rpt::Layout::open(base()).save(designed);
  shell::setSetting("out_frx", txt("DESIGNED.FRX"));
  struct Case {
    double rows;
    bool ok;
  };
  // The two cases stand on either side of the limit: 3.9 rows are refused, exactly 4 are enough.
  for (const Case& c : {Case{3.9, false}, Case{4, true}}) {
    SCOPED_TRACE(c.rows);
    rpt::Layout l = rpt::Layout::open(designed);
    // The height is converted with the generator's own row height, so the limit is tested in the
    // same units the generator measures in.
    for (rpt::LayoutRecord& r : l.records())
      if (isBand(r, rpt::band::PageHeader)) r.height = gen.rows2height(c.rows, "PHDR");
    l.save(base());
    host->clearShown();
    EXPECT_EQ(generate(list({12, "Make", "make"}, months(30))), c.ok);
    EXPECT_EQ(asked("Page Header must be at least 4"), !c.ok);
    EXPECT_TRUE(fs::exists(base()));
    // A refused layout leaves the base file where it was but writes no stripes.
    EXPECT_EQ(stripeFiles().empty(), !c.ok);
    if (c.ok) {
      const rpt::Layout written = rpt::Layout::open(base());
      EXPECT_EQ(written.header("WINDOWS")->hpos, 2000);
      // The headings take the last rows of the page header: the underline lies in its last row.
      const std::vector<rpt::LayoutRecord> rs = rpt::Layout::open(stripe('A')).records();
      double top = 0, height = 0;
      for (size_t i = 0; i < rs.size(); ++i)
        if (isBand(rs[i], rpt::band::PageHeader)) top = bandTop(rs, i), height = rs[i].height;
      for (const rpt::LayoutRecord* l : ofType(rs, rpt::obj::Line)) {
        if (l->comment.empty()) continue;  // the template's own lines
        // With a header of 4 rows the line has to lie below the start of row 4, that is below top
        // + height less one row. The next check makes sure that its lower edge hasn't slipped into
        // the following band.
        EXPECT_GT(l->vpos, top + height - gen.rows2height(1, "PHDR"));
        EXPECT_EQ(rs[static_cast<size_t>(bandAt(rs, l->vpos + l->height))].objcode, rpt::band::PageHeader);
      }
    }
  }

  // A template without a title band.
  shell::setSetting("out_frx", txt(""));
  // With the earlier files gone and out_frx empty, the generator has to build the base layout from
  // the template again and so meets the missing band.
  for (const std::string& f : files()) fs::remove(out.file(f));
  rpt::Layout t = rpt::Layout::open(templatePath);
  std::erase_if(t.records(), [](const rpt::LayoutRecord& r) { return isBand(r, rpt::band::Title); });
  t.save(templates.file("NOTITLE.FRX"));
  gen.templatePath = templates.file("NOTITLE.FRX");
  host->clearShown();
  EXPECT_FALSE(generate(list({12, "Make", "make"}, months(3))));
  EXPECT_TRUE(asked("Template FRX is missing the Ti"));
  EXPECT_TRUE(stripeFiles().empty());
}

// Checks both the picture written into the layout and the text that comes out of the report
// engine. The brackets in the expected strings stand around a whole printed text, so [0] isn't
// found inside a number such as 1,230.
TEST_F(Xtab, CellsPrintAsTheyShould) {
  struct Case {
    const char* what;
    std::string detsum, picture, rowField, rowType;
    std::vector<std::string> shows, hides;
    std::string pictureWritten;
  };
  // The headings hold an ampersand, which starts a macro substitution in xBase code, and double
  // quotes, which could end a string literal early. Both have to reach the paper unchanged.
  const std::vector<Column> values{{9, "&rq_name", "C_1"}, {9, "Say \"hi\"", "C_2"}};
  for (const Case& c : {
           // NO ZERO puts @Z before the default picture, and a picture that has it already isn't
           // given a second one. Without NO ZERO the default picture is used plain and the zeros
           // print.
           Case{"no zero", "NO ZERO", "", "make", "C", {"[Audi]", "[1,234]", "[56]", "[&rq_name]", "[Say \"hi\"]"}, {"[0]"}, "\"@Z 999,999,999\""},
           Case{"own picture with Z", "NO ZERO", "@Z 9,999.99", "make", "C", {"[1,234.00]"}, {"[0.00]"}, "\"@Z 9,999.99\""},
           Case{"zeros shown", "", "", "make", "C", {"[0]"}, {}, "\"999,999,999\""},
           Case{"logical row item", "NO ZERO", "", "sold", "L", {"[Yes]", "[No]"}, {}, "\"@Z 999,999,999\""},
       }) {
    SCOPED_TRACE(c.what);
    XtabCase x;
    rt::WorkArea& res = rt::session().createCursor(
        "xtabres", {{"make", 'C', 10, 0}, {"sold", 'L', 1, 0}, {"C_1", 'N', 10, 2}, {"C_2", 'N', 10, 2}});
    // Each row has one zero and one amount, in opposite columns, so every case has zeros to hide
    // or show beside numbers that must print.
    for (auto [make, sold, one, two] : {std::tuple{"Audi", true, 0.0, 1234.0}, std::tuple{"Fiat", false, 56.0, 0.0}}) {
      res.appendBlank();
      res.replace("make", txt(make));
      res.replace("sold", yes(sold));
      res.replace("C_1", num(one));
      res.replace("C_2", num(two));
    }
    shell::setSetting("out_detsum", txt(c.detsum));
    // The generator reads the items of the request from this table: the row of Amount supplies the
    // picture of the cells, the row of Make the type of the row column.
    rt::WorkArea* items = rt::session().find("Rpt_Ditem");
    for (items->goTop(); !items->eof(); items->skip()) {
      const std::string name(shell::text::trimAll(items->get("rdi_name").asString()));
      if (name == "Amount") items->replace("rdi_otpict", txt(c.picture));
      if (name == "Make") items->replace("rdi_fldtyp", txt(c.rowType));
    }
    // Remembered after the loop and compared after the run, since the report takes its rows from
    // the selected area.
    const int area = res.number();
    ASSERT_TRUE(x.generate(list({10, "Make", c.rowField}, values)));
    EXPECT_EQ(rt::session().selected(), area) << "the work area is put back";
    const std::vector<rpt::LayoutRecord> rs = rpt::Layout::open(x.stripe('A')).records();
    for (const rpt::LayoutRecord* f : ofType(rs, rpt::obj::Field))
      if (f->expr == "C_1") {
        EXPECT_EQ(f->picture, c.pictureWritten);
      }
    if (c.rowType == "L") {
      bool found = false;
      // The literal 'No ' is padded to the three characters of 'Yes', while the printed text is
      // looked for as [No].
      for (const rpt::LayoutRecord* f : ofType(rs, rpt::obj::Field)) found |= f->expr == "IIF(sold, 'Yes', 'No ')";
      EXPECT_TRUE(found) << "a logical row prints Yes or \"No \"";
    }
    const std::vector<std::string> pages = printed(x.stripe('A'));
    ASSERT_EQ(pages.size(), 1u);
    for (const std::string& s : c.shows) EXPECT_NE(pages[0].find(s), std::string::npos) << s << " in " << pages[0];
    for (const std::string& s : c.hides) EXPECT_EQ(pages[0].find(s), std::string::npos) << s << " in " << pages[0];
  }
}

// Columns of 200 don't share a stripe, so 28 of them need 28 stripes. The letters A to Z name 26,
// which leaves 2 columns out.
TEST_F(Xtab, MoreColumnsThanTwentySixStripesHoldAreCountedOut) {
  int leftOut = -1;
  ASSERT_TRUE(generate(list({12, "Make", "make"}, months(28, 200)), false, &leftOut));
  EXPECT_EQ(stripes, 26);
  EXPECT_EQ(stripeFiles().size(), 26u);
  EXPECT_EQ(leftOut, 2);
  const std::vector<std::string> shown = messages();
  // The message has to come once for the whole run, not once for each column left out.
  ASSERT_EQ(std::count_if(shown.begin(), shown.end(),
                          [](const std::string& m) { return m.find("26 stripes") != std::string::npos; }),
            1);
  for (const std::string& m : shown)
    if (m.find("26 stripes") != std::string::npos) {
      EXPECT_NE(m.find("2 value column"), std::string::npos) << m;
    }

  // Set to -1 again so that a 0 afterwards must have been written by the run. Exactly 26 columns
  // fill the last stripe and leave nothing out.
  leftOut = -1;
  ASSERT_TRUE(generate(list({12, "Make", "make"}, months(26, 200)), false, &leftOut));
  EXPECT_EQ(leftOut, 0);
}

// Breaks the run in three places: by the user, by an error while writing, and by a site program
// once the stripes are written. In each case the stripes written so far have to go, the base
// layout stays, and the handlers set beforehand are back.
TEST_F(Xtab, FailuresLeaveNoStripeAndPutTheHandlersBack) {
  enum class Fault { Escape, Writer, Hook };
  struct Case {
    const char* what;
    Fault fault;
    const char* message;
  };
  for (const Case& c : {Case{"Esc, interrupt", Fault::Escape, "Abort Cross-Tab Layout generation?"},
                        Case{"an error in a writer", Fault::Writer, "Disk full"},
                        Case{"an error in the configuration program", Fault::Hook, "NOSUCHVALUE"}}) {
    SCOPED_TRACE(c.what);
    XtabCase x;
    rt::ScriptState& st = rt::scriptState();
    // Given values before the run, because with empty handlers a run that merely cleared them
    // would pass as one that restored them.
    st.onError = "DO vxerroru";
    st.onEscape = "DO vxescape";
    if (c.fault == Fault::Escape) {
      x.host->pressKey(rt::key::Esc, 60);  // in the second stripe
      // The key only brings up the question; the run ends because Yes is chosen.
      x.host->queue(rt::Answer::caption("Yes"));
    } else if (c.fault == Fault::Writer) {
      x.gen.failAfter = 60;
    } else {
      // A site program that fails after the stripes are written.
      std::ofstream(x.out.file("XTABCFG.PRG")) << "PARAMETERS tcEvent\nIF tcEvent = 'AFTER FRX'\n  x = nosuchvalue\nENDIF\n";
      st.programPath = {x.out.path()};
      shell::setSetting("pg_config", txt("XTABCFG"));
    }
    EXPECT_FALSE(x.generate(list({12, "Make", "make"}, months(40))));
    bool said = false;
    // The error text and the Cross-Tab notice have to be in the same message. The abort is a
    // question and not an error, so its own words are enough.
    for (const rt::Shown& s : x.host->shown())
      said |= s.text.find(c.message) != std::string::npos &&
              (c.fault == Fault::Escape || s.text.find("Has occurred in Cross-Tab") != std::string::npos);
    EXPECT_TRUE(said) << c.message;
    EXPECT_TRUE(x.stripeFiles().empty());
    EXPECT_TRUE(fs::exists(x.base()));
    EXPECT_EQ(x.stripes, 0);
    EXPECT_EQ(st.onError, "DO vxerroru");
    EXPECT_EQ(st.onEscape, "DO vxescape");
    // The generator's own trap must be gone as well, or later errors would still be sent to it.
    EXPECT_FALSE(st.nativeTrap);
    EXPECT_FALSE(x.gen.formOpen);
    st.onError.clear();
    st.onEscape.clear();
    st.programPath.clear();
  }
}

// ---- on paper ----

// The sales amounts of 2024 by make (rows) and sale month (columns) from a copy of the installation, the
// result cursor shaped as the cross-tab result builder shapes it (the row column, then C_1 ... C_12), laid
// out under the Qt host, each stripe printed to PDF and read back with pdftotext, against what a dbfread
// script computes from the same tables.
class XtabPaper : public RequestFixture {
 protected:
  XtabPaper() {
    ui::testing::offscreenApp();
    // The scheduler drops whatever it is given, so no timed callback of the host runs during the
    // test.
    qt->setScheduler([](int64_t, QObject*, std::function<void()>) {});
    t->setHost(qt);
    const fs::path install = fs::path(KV_BINARY_DIR) / "install";
    // The tables are opened from a copy, which keeps the installation in the build tree as it is
    // for other tests.
    fs::create_directories(copy.file("SAMPLE"));
    for (const auto& e : fs::directory_iterator(install / "SAMPLE"))
      fs::copy_file(e.path(), copy.file("SAMPLE/" + e.path().filename().string()));
    gen.templatePath = templatePath;
    addItem({{"rdi_name", txt("Make")}, {"rdi_fldtyp", txt("C")}, {"rdi_rptwid", num(14)}, {"rdi_hdr1", txt("Make")}});
    addItem({{"rdi_name", txt("Sale Month")}, {"rdi_fldtyp", txt("C")}, {"rdi_rptwid", num(9)},
             {"rdi_hdr1", txt("Sale Month")}});
    addItem({{"rdi_name", txt("Sale Amount")}, {"rdi_fldtyp", txt("N")}, {"rdi_rptwid", num(10)},
             {"rdi_hdr1", txt("Sale Amount")}});
    columnArray("fld_key", {txt("Make"), txt("Sale Month"), txt("Sale Amount")});
    for (auto [name, value] : std::initializer_list<std::pair<const char*, rt::Value>>{
             {"fld_agtype", txt("Sum")}, {"rq_reqtype", txt("Cross-Tab")}, {"glxtab", yes()},
             {"out_detsum", txt("NO ZERO")}, {"out_frx", txt("")}, {"fld_cnt", num(3)},
             {"rpt_desc", txt("Sales of 2024 by make and month")}, {"rpt_name", txt("Request: Sales")}})
      shell::setSetting(name, value);
  }

  shell::testing::TempDir copy;
  std::shared_ptr<ui::QtHost> qt = std::make_shared<ui::QtHost>();
  XtabGen gen;
};

TEST_F(XtabPaper, StripesPrintTheMonthlySumsOfEachMake) {
  const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                          "July",    "August",   "September", "October", "November", "December"};
  // The result as the cross-tab result builder leaves it.
  rt::Session& s = rt::session();
  for (const char* table : {"SALES", "CARS", "MODELS", "MAKES"}) {
    rt::UseOptions o;
    o.alias = table;
    o.area = 0;
    s.use(copy.file(std::string("SAMPLE/") + table + ".DBF"), o);
  }
  std::string columns = "MAKES.make_name";
  // Turns rows into columns: for month 3 the term adds the amount of a March sale to C_3, and that
  // sale adds 0 to the other eleven sums.
  for (int m = 1; m <= 12; ++m)
    columns += ", SUM(IIF(MONTH(SALES.sale_date) = " + std::to_string(m) + ", SALES.amount, 0)) AS C_" + std::to_string(m);
  rt::Sql::execute("SELECT " + columns +
                   " FROM SALES JOIN CARS ON SALES.car_id = CARS.car_id JOIN MODELS ON CARS.model_id = "
                   "MODELS.model_id JOIN MAKES ON MODELS.make_id = MAKES.make_id WHERE YEAR(SALES.sale_date) = 2024 "
                   "GROUP BY MAKES.make_name ORDER BY MAKES.make_name INTO CURSOR Xtab_2024");
  // The report engine runs over the selected area, so the cursor has to be current for the layout
  // and for each stripe printed below.
  s.select(s.find("Xtab_2024")->number());

  // Array elements count from 1. Row 1 is the row column, and month m goes to row m + 1: March is
  // row 4, with the heading months[2] and the field C_3.
  rt::Array list(13, 3);
  list.at(1, 1) = num(14), list.at(1, 2) = txt("Make"), list.at(1, 3) = txt("make_name");
  for (int m = 1; m <= 12; ++m) {
    list.at(static_cast<size_t>(m + 1), 1) = num(11);
    list.at(static_cast<size_t>(m + 1), 2) = txt(months[m - 1]);
    list.at(static_cast<size_t>(m + 1), 3) = txt("C_" + std::to_string(m));
  }
  rt::Array gaps(9, 0);
  gaps.fill(num(0));
  double stripes = 0;
  const std::string base = out.file("XTAB2024.FRX");
  ASSERT_TRUE(vxgenxtb(&list, stripes, 13, &gaps, base, false, "GUI", nullptr, &gen));
  ASSERT_GE(stripes, 2) << "twelve months do not fit one Letter page";

  // What dbfread says: make, then the twelve monthly sums as the picture prints them.
  std::map<std::string, std::vector<std::string>> expected;
  std::istringstream lines(run("python3", "'" KV_TEST_DIR "/scripts/xtabsales.py' '" + copy.file("SAMPLE") + "'"));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> parts;
    std::istringstream fields(line);
    for (std::string f; std::getline(fields, f, '\t');) parts.push_back(f);
    // getline gives no last part for a line that ends in a tab, so a make without December sales
    // comes back with 12 parts. Filling up to 13 keeps the index of each month right.
    parts.resize(13);
    expected[parts[0]] = std::vector<std::string>(parts.begin() + 1, parts.end());
  }
  // An empty map would let the loop over the makes below pass without a single check.
  ASSERT_GT(expected.size(), 3u) << "the dbfread script gave nothing";

  // The first month not yet seen on paper. It carries over from stripe to stripe, so a month that
  // is skipped shows up as a missing heading.
  int month = 0;
  for (int n = 1; n <= static_cast<int>(stripes); ++n) {
    SCOPED_TRACE(n);
    const std::string stripe = out.file(std::string("XTAB2024") + static_cast<char>(64 + n) + ".FRX");
    rpt::Document doc = rpt::runLayout(rpt::Layout::open(stripe));
    const std::string pdf = out.file("STRIPE" + std::to_string(n) + ".PDF");
    rpt::writePdf(doc, pdf);
    if (const char* keep = std::getenv("KV_SHOTS"))
      fs::copy_file(pdf, fs::path(keep) / ("xtab-stripe-" + std::to_string(n) + ".pdf"), fs::copy_options::overwrite_existing);
    // The layout option keeps the texts of one printed line on one line of output, which the
    // search by make below depends on.
    const std::string text = run("pdftotext", "-layout '" + pdf + "' -");
    // The month headings of this stripe, in order, on one line.
    std::vector<int> shown;
    size_t headings = std::string::npos;
    for (int m = month; m < 12; ++m) {
      // The blank or line end after the name makes sure that the whole word is matched.
      size_t at = text.find(std::string(months[m]) + " ");
      if (at == std::string::npos) at = text.find(std::string(months[m]) + "\n");
      if (at == std::string::npos) break;
      if (headings != std::string::npos) {
        EXPECT_GT(at, headings);
      }
      headings = at;
      shown.push_back(m);
    }
    ASSERT_FALSE(shown.empty()) << text;
    // The search stopped at the first month it didn't find; a later one on this page would mean a
    // gap or a wrong order.
    for (int m = shown.back() + 1; m < 12; ++m) EXPECT_EQ(text.find(months[m]), std::string::npos) << months[m];
    // Each make on a line of its own with this stripe's sums in month order.
    for (const auto& [make, sums] : expected) {
      // The line break in front ties the name to the start of a line, so the same word in a title
      // isn't taken for the row.
      size_t at = text.find("\n" + make + " ");
      ASSERT_NE(at, std::string::npos) << make << "\n" << text;
      const std::string line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
      size_t from = make.size();
      for (int m : shown) {
        // A month without sales is blank on paper under NO ZERO, so there is nothing to look for.
        if (sums[static_cast<size_t>(m)].empty()) continue;
        // The leading blank keeps 234 from being found inside 1,234.
        size_t found = line.find(" " + sums[static_cast<size_t>(m)], from);
        ASSERT_NE(found, std::string::npos) << make << " " << months[m] << " " << sums[static_cast<size_t>(m)] << ": " << line;
        // Going on past the blank of this match means that two months with the same sum need two
        // places on the line.
        from = found + 1;
      }
    }
    month = shown.back() + 1;
  }
  EXPECT_EQ(month, 12) << "every month is in a stripe";
}

}  // namespace
}  // namespace layout
