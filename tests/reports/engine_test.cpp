// The band engine's calculations and page rules on small tables: report variables of every calculation
// with their resets and release, groups that start a new page and restart the page number, and a summary on
// a page of its own.

#include <gtest/gtest.h>

#include "builder.h"
#include "reports/engine.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace rpt {
namespace {

using rt::testing::TempDir;
using testing::Builder;

// Two groups: A with 2, 4, 4, 4 and B with 5, 5, 7, 9.
void numbers(const TempDir& dir) {
  rt::FieldDef g, n;
  g.name = "GRP", g.type = 'C', g.width = 1;
  n.name = "N", n.type = 'N', n.width = 5;
  auto& a = rt::session().createTable(dir.file("nums.dbf"), {g, n});
  int values[] = {2, 4, 4, 4, 5, 5, 7, 9};
  for (int i = 0; i < 8; ++i)
    a.appendBlank(), a.replace("GRP", rt::Value::text(i < 4 ? "A" : "B")), a.replace("N", rt::Value::number(values[i], 5, 0));
}

std::vector<std::string> texts(const Page& p) {
  std::vector<std::string> out;
  for (const auto& it : p.items) out.push_back(it.text);
  return out;
}

TEST(ReportVariables, EachCalculationOverTheReportAndPerGroup) {
  rt::TestRuntime t;
  TempDir dir;
  numbers(dir);
  struct Case {
    int calc;
    const char* report;  // over all eight values
    const char* groupB;  // over group B, shown in its footer
  } cases[] = {
      {1, "8", "4"},       {2, "40", "26"},       {3, "5.00", "6.50"}, {4, "2", "5"},
      {5, "9", "9"},       {6, "2.00", "1.66"},   {7, "4.00", "2.75"},
  };
  for (const auto& c : cases) {
    Builder b;
    b.band(band::GroupHeader, 1000, "GRP");
    b.band(band::Detail, 1000);
    b.band(band::GroupFooter, 1000);
    b.band(band::Summary, 1000);
    b.field(2, "TRANSFORM(vgrp)", 0, 0, 10000);
    b.field(3, "TRANSFORM(vall)", 0, 0, 10000);
    b.variable("vall", "N", c.calc, 1).unique = false;
    b.variable("vgrp", "N", c.calc, 6).unique = true;
    Document doc = runLayout(b.layout());
    ASSERT_EQ(doc.pages.size(), 1u);
    auto shown = texts(doc.pages[0]);
    ASSERT_EQ(shown.size(), 3u) << c.calc;
    EXPECT_EQ(shown[1], c.groupB) << "calculation " << c.calc;
    EXPECT_EQ(shown[2], c.report) << "calculation " << c.calc;
    // A variable that is not released stays after the report; a released one is gone.
    EXPECT_TRUE(rt::current().names().exists("vall"));
    EXPECT_FALSE(rt::current().names().exists("vgrp"));
    rt::current().names().release("vall");
  }
}

TEST(Pages, PaperOrientationAndPrinterFromTheHeaderRecord) {
  rt::TestRuntime t;
  TempDir dir;
  numbers(dir);
  struct Case {
    const char* expr;
    double width, height;
    bool landscape;
  } cases[] = {
      {"", 85000, 110000, false},
      {"ORIENTATION=0\r\nPAPERSIZE=9", 82677, 116929, false},
      {"DRIVER=winspool\r\nDEVICE=Office Laser\r\nORIENTATION=2\r\nPAPERSIZE=5\r\nCOPIES=3", 140000, 85000, true},
      {"PAPERSIZE=256\r\nPAPERLENGTH=2000\r\nPAPERWIDTH=1000", 1000 / 254.0 * 10000, 2000 / 254.0 * 10000, false},
  };
  for (const auto& c : cases) {
    Builder b;
    b.header().expr = c.expr;
    b.band(band::Detail, 1000);
    Document doc = runLayout(b.layout());
    EXPECT_NEAR(doc.pageWidth, c.width, 0.5) << c.expr;
    EXPECT_NEAR(doc.pageHeight, c.height, 0.5) << c.expr;
    EXPECT_EQ(doc.landscape, c.landscape) << c.expr;
  }
  Builder b;
  b.header().expr = cases[2].expr;
  b.band(band::Detail, 1000);
  Document doc = runLayout(b.layout());
  EXPECT_EQ(doc.device, "Office Laser");
  EXPECT_EQ(doc.copies, 3);
}

TEST(Groups, ANewPageAndPageNumberPerGroupAndASummaryOnItsOwnPage) {
  rt::TestRuntime t;
  TempDir dir;
  numbers(dir);
  Builder b;
  b.band(band::PageHeader, 1000);
  auto& g = b.band(band::GroupHeader, 1000, "GRP");
  g.pagebreak = true, g.resetpage = true;
  b.band(band::Detail, 1000);
  b.band(band::PageFooter, 1000);
  auto& s = b.band(band::Summary, 1000);
  s.pagebreak = true, s.ejectbefor = false, s.ejectafter = true;
  b.text(0, "Header", 0, 0, 10000);
  b.field(1, "'Group ' + GRP", 0, 0, 10000);
  b.field(3, "'Page ' + TRANSFORM(_PAGENO)", 0, 0, 10000);
  b.text(4, "The end", 0, 0, 10000);
  Document doc = runLayout(b.layout());
  ASSERT_EQ(doc.pages.size(), 3u);
  EXPECT_EQ(texts(doc.pages[0]), (std::vector<std::string>{"Header", "Group A", "Page 1"}));
  EXPECT_EQ(texts(doc.pages[1]), (std::vector<std::string>{"Header", "Group B", "Page 1"}));
  // The summary's page: no page header (ejectbefor off), the page footer (ejectafter on).
  EXPECT_EQ(texts(doc.pages[2]), (std::vector<std::string>{"The end", "Page 2"}));
}

// Every item says which band and which printing of it it came from, so that a viewer can pick out, say,
// the first group's footer. Two group levels: GRP outside, N's parity inside.
TEST(Bands, ItemsNameTheirBandGroupLevelAndPrinting) {
  rt::TestRuntime t;
  TempDir dir;
  numbers(dir);
  Builder b;
  b.band(band::PageHeader, 1000);                      // 0
  b.band(band::GroupHeader, 1000, "GRP");              // 1
  b.band(band::GroupHeader, 1000, "MOD(N, 2)");        // 2
  b.band(band::Detail, 1000);                          // 3
  b.band(band::GroupFooter, 1000);                     // 4: the inner group's footer
  b.band(band::GroupFooter, 1000);                     // 5: the outer group's footer
  b.band(band::Summary, 1000);                         // 6
  b.text(0, "Head", 0, 0, 5000);
  b.field(1, "'G ' + GRP", 0, 0, 5000);
  b.field(2, "'P ' + TRANSFORM(MOD(N, 2))", 0, 0, 5000);
  b.field(3, "TRANSFORM(N)", 0, 0, 5000);
  b.field(4, "'end P'", 0, 0, 5000);
  b.field(5, "'end G ' + GRP", 0, 0, 5000);
  b.text(6, "Total", 0, 0, 5000);
  Document doc = runLayout(b.layout());
  ASSERT_EQ(doc.pages.size(), 1u);
  struct Want {
    std::string text;
    int band, group, instance;
  };
  std::vector<Want> want = {
      {"Head", band::PageHeader, 0, 1}, {"G A", band::GroupHeader, 1, 1}, {"P 0", band::GroupHeader, 2, 1},
      {"2", band::Detail, 0, 1},        {"4", band::Detail, 0, 2},        {"4", band::Detail, 0, 3},
      {"4", band::Detail, 0, 4},        {"end P", band::GroupFooter, 2, 1}, {"end G A", band::GroupFooter, 1, 1},
      {"G B", band::GroupHeader, 1, 2}, {"P 1", band::GroupHeader, 2, 2}, {"5", band::Detail, 0, 5},
      {"5", band::Detail, 0, 6},        {"7", band::Detail, 0, 7},        {"9", band::Detail, 0, 8},
      {"end P", band::GroupFooter, 2, 2}, {"end G B", band::GroupFooter, 1, 2}, {"Total", band::Summary, 0, 1},
  };
  const auto& items = doc.pages[0].items;
  ASSERT_EQ(items.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(items[i].text, want[i].text) << i;
    EXPECT_EQ(items[i].band, want[i].band) << i;
    EXPECT_EQ(items[i].group, want[i].group) << i;
    EXPECT_EQ(items[i].instance, want[i].instance) << i;
  }
}

TEST(Bands, ALineLeftBlankIsRemovedAndFloatingObjectsMoveBelowAStretchedOne) {
  rt::TestRuntime t;
  TempDir dir;
  numbers(dir);
  Builder b;
  b.band(band::Detail, 3000);
  b.field(0, "TRANSFORM(N)", 0, 0, 5000, 1000);
  auto& blank = b.field(0, "IIF(N > 4, 'over four', '')", 1000, 0, 10000, 1000);
  blank.norepeat = true;  // the line is removed when it prints nothing
  b.field(0, "'end'", 2000, 0, 5000, 1000);
  Document doc = runLayout(b.layout());
  ASSERT_EQ(doc.pages.size(), 1u);
  std::vector<double> ends;
  for (const auto& it : doc.pages[0].items)
    if (it.text == "end") ends.push_back(it.y);
  ASSERT_EQ(ends.size(), 8u);
  // Rows 1 to 4 (values up to 4) are 2000 high with "end" moved up by 1000; rows 5 to 8 keep their 3000.
  EXPECT_DOUBLE_EQ(ends[1] - ends[0], 2000);
  EXPECT_DOUBLE_EQ(ends[4] - ends[3], 2000 + 1000);
  EXPECT_DOUBLE_EQ(ends[5] - ends[4], 3000);
  EXPECT_DOUBLE_EQ(ends[0], 2500 + 1000);  // moved up into the line given back

  Builder s;
  s.band(band::Detail, 2000);
  auto& memo = s.field(0, "REPLICATE('word ', 40)", 0, 0, 10000, 1000);
  memo.stretch = true;
  auto& below = s.field(0, "'below'", 1000, 0, 5000, 1000);
  below.floating = true;
  auto& fixed = s.field(0, "'fixed'", 1000, 20000, 5000, 1000);
  Document d2 = runLayout(s.layout());
  const Item *m = nullptr, *bl = nullptr, *fx = nullptr;
  for (const auto& it : d2.pages[0].items) {
    if (it.recno != 1) continue;
    if (it.text.rfind("word", 0) == 0) m = &it;
    if (it.text == "below") bl = &it;
    if (it.text == "fixed") fx = &it;
  }
  ASSERT_TRUE(m && bl && fx);
  EXPECT_GT(m->h, 3000);
  EXPECT_DOUBLE_EQ(bl->y, m->y + m->h);  // floats down by the growth
  EXPECT_DOUBLE_EQ(fx->y, m->y + 1000);  // does not float: stays
  (void)fixed;

  // A number in a narrow stretching field stays on its one line: its leading blanks are not wrapped onto
  // a line of their own, so what floats below it does not move.
  Builder n;
  n.band(band::Detail, 2000);
  auto& count = n.field(0, "N * 1000", 0, 0, 1500, 1000);
  count.stretch = true;
  auto& after = n.field(0, "'after'", 1000, 0, 5000, 1000);
  after.floating = true;
  Document d3 = runLayout(n.layout());
  const Item *c = nullptr, *af = nullptr;
  for (const auto& it : d3.pages[0].items) {
    if (it.recno != 1) continue;
    if (it.text == "after") af = &it;
    else if (it.value.isNumeric()) c = &it;
  }
  ASSERT_TRUE(c && af);
  EXPECT_EQ(c->text.find('\n'), std::string::npos) << c->text;
  EXPECT_DOUBLE_EQ(af->y, c->y + 1000);
}

// Where pages break around groups. The page body runs from 7500 to 102500 (a letter page, a page header and
// footer of 5000 each): the cases are built so that a header would fit exactly at the foot of a page.
TEST(Groups, NoPageEndsWithAGroupHeaderAndTheSummaryStaysWhenItFits) {
  struct Case {
    const char* what;
    std::vector<int> groups;  // records per group, groups named A, B, ...
    bool summaryOnly;
    double header, footer, headerSpace;  // band heights, the header's "new page when less than"
    std::string firstOnPage2;            // the first text below the page header of page 2
    size_t summaryPage;                  // the page (from 1) of the summary
  } cases[] = {
      {"a header at the foot of a page goes over with its first row", {7, 2}, false, 10000, 5000, 0, "Group B", 2},
      {"in a summary a header goes over with its footer", {1, 1, 1, 1, 1, 1, 1, 1}, true, 5000, 10000, 0, "Group G", 2},
      {"the space the header asks for", {3, 3}, false, 10000, 5000, 60000, "Group B", 2},
      {"a summary that fits shares the last page", {2, 2}, false, 10000, 5000, 0, "", 1},
      {"a summary that does not fit goes over", {8}, false, 10000, 5000, 0, "The end", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::TestRuntime t;
    TempDir dir;
    rt::FieldDef g;
    g.name = "GRP", g.type = 'C', g.width = 1;
    auto& a = rt::session().createTable(dir.file("groups.dbf"), {g});
    for (size_t n = 0; n < c.groups.size(); ++n)
      for (int i = 0; i < c.groups[n]; ++i) a.appendBlank(), a.replace("GRP", rt::Value::text(std::string(1, char('A' + n))));
    Builder b;
    b.band(band::PageHeader, 5000);                              // 0
    b.band(band::GroupHeader, c.header, "GRP").width = c.headerSpace;  // 1
    b.band(band::Detail, 10000);                                 // 2
    b.band(band::GroupFooter, c.footer);                         // 3
    b.band(band::PageFooter, 5000);                              // 4
    b.band(band::Summary, 10000).ejectbefor = false;             // 5
    // One text in each band, in band order.
    size_t n = 0;
    for (const char* expr : {"'Header'", "'Group ' + GRP", "'Row ' + GRP", "'Total ' + GRP", "'Page'", "'The end'"})
      b.field(n++, expr, 0, 0, 10000);
    RunOptions o;
    o.summaryOnly = c.summaryOnly;
    Document doc = runLayout(b.layout(), o);
    std::vector<std::vector<std::string>> body;  // each page's texts between its header and footer
    for (const Page& p : doc.pages) {
      body.emplace_back();
      for (const auto& it : p.items)
        if (it.text != "Header" && it.text != "Page") body.back().push_back(it.text);
    }
    for (size_t p = 0; p < body.size(); ++p)
      EXPECT_TRUE(body[p].empty() || body[p].back().rfind("Group ", 0) != 0) << "page " << p + 1 << " ends with " << body[p].back();
    EXPECT_EQ(body.size() > 1 && !body[1].empty() ? body[1].front() : std::string(), c.firstOnPage2);
    size_t summaryPage = 0, rows = 0;
    for (size_t p = 0; p < body.size(); ++p)
      for (const auto& text : body[p]) {
        if (text == "The end") summaryPage = p + 1;
        rows += text.rfind("Row ", 0) == 0;
      }
    EXPECT_EQ(summaryPage, c.summaryPage);
    size_t records = 0;
    for (int count : c.groups) records += static_cast<size_t>(count);
    EXPECT_EQ(rows, c.summaryOnly ? 0 : records);
  }
}

}  // namespace
}  // namespace rpt
