// The HTML page of a report: every item at its own position on a page of the paper's size, as the PDF
// renderer draws it, read back here from the page's markup.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include "output/exportfiles.h"
#include "../shell/tempdir.h"

namespace output {
namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One positioned element of a page (a text, or a line or box without a class): its style properties and
// its inner markup. The pages' own divs are not among them.
struct Element {
  std::map<std::string, std::string> style;
  std::string cls, inner;
  double px(const std::string& key) const { return std::stod(style.at(key)); }
};

std::vector<Element> elements(const std::string& html) {
  std::vector<Element> out;
  static const std::regex tag(R"re(<div(?: class="(t[^"]*)")? style="([^"]*)">([\s\S]*?)</div>)re");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
    Element e;
    e.cls = (*it)[1];
    e.inner = (*it)[3];
    std::string style = (*it)[2];
    static const std::regex prop(R"(([a-z-]+):([^;]*))");
    for (auto p = std::sregex_iterator(style.begin(), style.end(), prop); p != std::sregex_iterator(); ++p)
      e.style[(*p)[1]] = (*p)[2];
    out.push_back(e);
  }
  return out;
}

rpt::Item text(double x, double y, double w, const std::string& s, rpt::Align align = rpt::Align::Left) {
  rpt::Item it;
  it.x = x, it.y = y, it.w = w, it.h = 1800, it.text = s, it.align = align;
  it.font.face = "Courier New";
  return it;
}

TEST(ReportHtml, ItemsStandWhereThePageDrawsThemWithTheirFontAndAlignment) {
  shell::testing::TempDir dir;
  rpt::Document doc;
  doc.title = "Sales <2025> & more";
  rpt::Page page;
  page.items.push_back(text(10000, 20000, 15000, "SA00001"));
  page.items.push_back(text(10000, 22000, 15000, "SA00002"));
  rpt::Item amount = text(40000, 20000, 12000, "     41,900.00", rpt::Align::Right);
  amount.value = rt::Value::number(41900, 12, 2);
  page.items.push_back(amount);
  rpt::Item bold = text(30000, 30000, 20000, "Two\nlines & <more>", rpt::Align::Center);
  bold.font.bold = true, bold.font.size = 12;
  page.items.push_back(bold);
  rpt::Item line;
  line.kind = rpt::Item::Kind::Line, line.x = 10000, line.y = 24000, line.w = 42000, line.h = 200, line.penWidth = 0.75;
  page.items.push_back(line);
  doc.pages = {page, page};
  const std::string file = dir.file("report.htm");
  writeReportHtml(doc, file);
  const std::string html = readAll(file);

  EXPECT_NE(html.find("<title>Sales &lt;2025&gt; &amp; more</title>"), std::string::npos);
  std::vector<Element> all = elements(html);
  // The pages: letter paper at 96 pixels to the inch.
  std::vector<Element> texts, rules;
  for (const Element& e : all) (e.cls.empty() ? rules : texts).push_back(e);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, std::regex(R"re(class="page" id="page-2" style="width:([0-9.]+)px;height:([0-9.]+)px")re")));
  EXPECT_DOUBLE_EQ(std::stod(m[1]), 816);
  EXPECT_DOUBLE_EQ(std::stod(m[2]), 1056);

  ASSERT_EQ(texts.size(), 8u);
  struct Want {
    const char* inner;
    double left, top, width;
    const char* align;  // "" for left
    const char* cls;
  } wants[] = {
      {"SA00001", 96, 192, 144, "", "t"},
      {"SA00002", 96, 211.2, 144, "", "t"},
      {"     41,900.00", 384, 192, 115.2, "right", "t f"},  // right edge 499.2 px, as the PDF right-aligns it
      {"Two\nlines &amp; &lt;more&gt;", 288, 288, 192, "center", "t"},
  };
  for (size_t i = 0; i < texts.size(); ++i) {
    const Want& w = wants[i % 4];
    const Element& e = texts[i];
    SCOPED_TRACE(w.inner);
    EXPECT_EQ(e.inner, w.inner);
    EXPECT_EQ(e.cls, w.cls) << "fields are cut at their width, literal texts are not";
    EXPECT_NEAR(e.px("left"), w.left, 0.01);
    EXPECT_NEAR(e.px("top"), w.top, 0.01);
    EXPECT_NEAR(e.px("width"), w.width, 0.01);
    EXPECT_EQ(e.style.count("text-align") ? e.style.at("text-align") : "", w.align);
  }
  EXPECT_EQ(texts[3].style.at("font"), "bold 12pt 'Courier New',monospace");
  EXPECT_EQ(texts[0].style.at("font"), "10pt 'Courier New',monospace");
  // The rule through the middle of its frame, across its width.
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_NEAR(rules[0].px("top"), (24000 + 100) * 96 / 10000.0, 0.01);
  EXPECT_NEAR(rules[0].px("width"), 42000 * 96 / 10000.0, 0.01);
  EXPECT_EQ(rules[0].style.at("border-top"), "0.75pt solid #000000");
}

TEST(ReportHtml, CharacterPagesCountColumnsAndRowsAndLinksLeadOnlyToWebAddresses) {
  shell::testing::TempDir dir;
  rpt::Document doc;
  doc.character = true, doc.pageWidth = 80, doc.pageHeight = 66;
  rpt::Page page;
  rpt::Item a = text(10, 3, 20, "Total");
  a.href = "https://example.com/a?b=1&c=2";
  rpt::Item b = text(40, 3, 20, "Script");
  b.href = "javascript:alert(1)";
  page.items = {a, b};
  doc.pages = {page};
  const std::string file = dir.file("chars.htm");
  writeReportHtml(doc, file);
  const std::string html = readAll(file);
  std::vector<Element> all = elements(html);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NEAR(all[0].px("left"), 96, 0.01);  // a column is a tenth of an inch
  EXPECT_NEAR(all[0].px("top"), 48, 0.01);   // a row a sixth
  EXPECT_NE(html.find("width:768.00px;height:1056.00px"), std::string::npos);
  EXPECT_EQ(all[0].inner, "<a href=\"https://example.com/a?b=1&amp;c=2\" style=\"color:inherit\">Total</a>");
  EXPECT_EQ(all[1].inner, "Script");
}

}  // namespace
}  // namespace output
