// Label layouts across and down the sheet, character layouts through the text renderer, and PNG pages.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "builder.h"
#include "reports/engine.h"
#include "reports/painter.h"
#include "reports/textout.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace rpt {
namespace {

using rt::testing::TempDir;
using testing::Builder;

void names(const TempDir& dir, int n) {
  rt::FieldDef f;
  f.name = "NAME", f.type = 'C', f.width = 10;
  auto& a = rt::session().createTable(dir.file("names.dbf"), {f});
  for (int i = 1; i <= n; ++i) a.appendBlank(), a.replace("NAME", rt::Value::text("n" + std::to_string(i)));
}

// Three across and three down on a letter sheet measured from its edge: a 0.5 inch top margin and
// labels 3 inches high, 2.5 inches wide with 0.25 inch between them.
Layout labels3x3(const std::string& line = "NAME") {
  Builder b(Layout::Kind::Label);
  auto& h = b.header();
  h.vpos = 3, h.width = 25000, h.height = 2500, h.hpos = 2562, h.top = true, h.ruler = 1;
  b.band(band::PageHeader, 5000);
  b.band(band::Detail, 30000);
  b.band(band::PageFooter, 0);
  b.field(1, line, 1000, 500, 20000);
  return b.layout();
}

TEST(Labels, ThreeAcrossThreeDownPutTheTenthFirstOnPageTwo) {
  rt::TestRuntime t;
  TempDir dir;
  names(dir, 10);
  Document doc = runLayout(labels3x3());
  ASSERT_EQ(doc.pages.size(), 2u);
  ASSERT_EQ(doc.pages[0].items.size(), 9u);
  ASSERT_EQ(doc.pages[1].items.size(), 1u);
  // Across first, then down.
  const auto& p1 = doc.pages[0].items;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(p1[static_cast<size_t>(i)].text, "n" + std::to_string(i + 1));
    EXPECT_DOUBLE_EQ(p1[static_cast<size_t>(i)].x, 2562 + 500 + (i % 3) * 27500.0) << i;
    EXPECT_DOUBLE_EQ(p1[static_cast<size_t>(i)].y, 5000 + 1000 + (i / 3) * 30000.0) << i;
  }
  const Item& tenth = doc.pages[1].items[0];
  EXPECT_EQ(tenth.text, "n10");
  EXPECT_DOUBLE_EQ(tenth.x, p1[0].x);
  EXPECT_DOUBLE_EQ(tenth.y, p1[0].y);

  // The same pages as PNG files.
  auto files = writePng(doc, dir.file("png"), 50);
  ASSERT_EQ(files.size(), 2u);
  QImage img(QString::fromStdString(files[1]));
  EXPECT_EQ(img.width(), 425);
  EXPECT_EQ(img.height(), 550);
}

// A generated label line ends with ";" (the mark of a line left out when blank): it prints its value.
TEST(Labels, ALineEndingInASemicolonPrintsTheExpressionBeforeIt) {
  rt::TestRuntime t;
  TempDir dir;
  names(dir, 2);
  Document doc = runLayout(labels3x3("TRIM(NAME) + '!';"));
  ASSERT_EQ(doc.pages.size(), 1u);
  ASSERT_EQ(doc.pages[0].items.size(), 2u);
  EXPECT_EQ(doc.pages[0].items[0].text, "n1!");
  EXPECT_EQ(doc.pages[0].items[1].text, "n2!");
}

TEST(Labels, OnlyTheRecordsTheFilterAndSetDeletedLeaveAndTheForConditionPasses) {
  rt::TestRuntime t;
  TempDir dir;
  names(dir, 10);
  auto& area = rt::session().current();
  area.goTo(2), area.deleteRecord();
  area.setFilter(rt::Condition::fromText("RECNO() <> 5"));
  rt::current().sets().deleted = true;
  RunOptions options;
  options.forExpr = "RECNO() < 9";
  Document doc = runLayout(labels3x3(), options);
  std::vector<std::string> shown;
  for (const auto& p : doc.pages)
    for (const auto& it : p.items) shown.push_back(it.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"n1", "n3", "n4", "n6", "n7", "n8"}));
}

TEST(CharacterLayouts, TheTextRendererGivesTheExpectedLines) {
  rt::TestRuntime t;
  TempDir dir;
  names(dir, 5);
  Builder b(Layout::Kind::Report, "DOS");
  b.header().height = 6, b.header().width = 20;
  b.band(band::PageHeader, 1);
  b.band(band::Detail, 1);
  b.band(band::PageFooter, 1);
  b.text(0, "Names", 0, 0, 10);
  b.field(1, "NAME", 0, 2, 8);
  auto& right = b.field(1, "RECNO()", 0, 12, 6);
  right.offset = 1;
  b.field(2, "'Page ' + ALLTRIM(STR(_PAGENO))", 0, 0, 10);
  Layout layout = b.layout();
  // A graphical run of a character-only layout is an error; the character run reads the DOS records.
  EXPECT_THROW(runLayout(layout), rt::Error);
  RunOptions character;
  character.character = true;
  Document doc = runLayout(layout, character);
  ASSERT_TRUE(doc.character);
  std::string file = dir.file("out.txt");
  TextOptions codes;
  codes.startCodes = codes.endCodes = "\x1b@";
  writeText(doc, file, codes);
  std::ifstream in(file, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got,
            "\x1b@"
            "Names\r\n  n1             1\r\n  n2             2\r\n  n3             3\r\n  n4             4\r\nPage 1\r\n"
            "\f"
            "Names\r\n  n5             5\r\n\r\n\r\n\r\nPage 2\r\n"
            "\x1b@");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
  EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& n) { return n.rfind(".~", 0) == 0; }), 0);
}

}  // namespace
}  // namespace rpt
