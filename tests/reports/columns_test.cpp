// Report layouts of several columns: detail lines down the first column, then down the next, then on a new
// page; the column header at the top of every column; group headers, footers and the summary across the
// page below the lowest column. Read back from the PDF with pdftotext and from the display list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "builder.h"
#include "reports/engine.h"
#include "reports/painter.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace rpt {
namespace {

using rt::testing::TempDir;
using testing::Builder;
using testing::capture;
using testing::pagesOf;

constexpr double kColumnWidth = 38000, kSpacing = 2000, kLeft = 1000;

// Rows 1 to `count`, the first `inA` in group A and the rest in group B.
void rows(const TempDir& dir, int count, int inA) {
  rt::FieldDef g, n;
  g.name = "GRP", g.type = 'C', g.width = 1;
  n.name = "N", n.type = 'N', n.width = 5;
  auto& a = rt::session().createTable(dir.file("rows.dbf"), {g, n});
  for (int i = 1; i <= count; ++i)
    a.appendBlank(), a.replace("GRP", rt::Value::text(i <= inA ? "A" : "B")), a.replace("N", rt::Value::number(i, 5, 0));
}

// A layout of `columns` columns; with `grouped`, groups on GRP.
Layout columnLayout(int columns, bool grouped) {
  Builder b;
  b.header().vpos = columns, b.header().width = kColumnWidth, b.header().height = kSpacing, b.header().hpos = kLeft;
  size_t k = 0;
  b.band(band::PageHeader, 2000);
  b.text(k++, "Numbers", 200, 0, 20000);
  b.band(band::ColumnHeader, 1800);
  b.text(k++, "Number", 0, 0, 15000);
  size_t header = 0, footer = 0;
  if (grouped) {
    b.band(band::GroupHeader, 2000, "GRP");
    header = k++;
  }
  b.band(band::Detail, 4000);  // 24 lines to a column on Letter
  const size_t detail = k++;
  if (grouped) {
    b.band(band::GroupFooter, 2000, "GRP");
    footer = k++;
  }
  b.band(band::PageFooter, 2000);
  const size_t pageFooter = k++;
  b.band(band::Summary, 2000);
  const size_t summary = k++;
  if (grouped) {
    b.field(header, "'Group ' + GRP", 200, 0, 20000);
    auto& sum = b.field(footer, "N", 200, 20000, 12000);
    sum.totaltype = 2, sum.resettotal = 6;
    b.field(footer, "'End of ' + GRP", 200, 0, 15000);
  }
  b.field(detail, "'Row ' + TRANSFORM(N)", 0, 0, 15000);
  b.field(pageFooter, "'Page ' + TRANSFORM(_PAGENO)", 200, 0, 15000);
  b.text(summary, "All rows", 200, 0, 15000);
  return b.layout();
}

// The item of a text on a page, or nullptr.
const Item* find(const Page& page, const std::string& text) {
  for (const Item& it : page.items)
    if (it.text == text) return &it;
  return nullptr;
}

TEST(ReportColumns, SixtyRowsInTwoColumnsRunDownThenAcross) {
  rt::TestRuntime t;
  TempDir dir;
  rows(dir, 60, 60);
  Document doc = runLayout(columnLayout(2, false));
  const std::string pdf = dir.file("columns.pdf");
  writePdf(doc, pdf);
  if (const char* keep = std::getenv("KV_SHOTS"))
    std::filesystem::copy_file(pdf, std::filesystem::path(keep) / "two-columns.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  const auto pages = pagesOf(capture("pdftotext", "-layout '" + pdf + "' -"));
  ASSERT_EQ(pages.size(), doc.pages.size());
  ASSERT_GE(pages.size(), 2u);

  // Each page: lines of two rows side by side, the right one a column's length on from the left one; read
  // down the left column and then down the right one, the rows run on from the page before.
  const std::regex pair(R"(Row (\d+) +Row (\d+))"), single(R"(^ *Row (\d+) *$)");
  std::vector<int> order;
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    std::vector<int> left, right;
    std::stringstream lines(pages[p]);
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_search(line, m, pair)) {
        left.push_back(std::stoi(m[1])), right.push_back(std::stoi(m[2]));
      } else if (std::regex_search(line, m, single)) {
        left.push_back(std::stoi(m[1]));
      }
      EXPECT_LE(std::count(line.begin(), line.end(), 'R'), 2) << line;
    }
    ASSERT_FALSE(left.empty());
    for (size_t i = 0; i < right.size(); ++i) EXPECT_EQ(right[i], left[i] + static_cast<int>(left.size())) << i;
    if (p + 1 < pages.size()) {
      EXPECT_EQ(right.size(), left.size()) << "a full page fills both columns";
    }
    order.insert(order.end(), left.begin(), left.end());
    order.insert(order.end(), right.begin(), right.end());
    EXPECT_NE(pages[p].find("Page " + std::to_string(p + 1)), std::string::npos);
    // The column header heads both columns.
    EXPECT_TRUE(std::regex_search(pages[p], std::regex("Number +Number"))) << pages[p];
  }
  std::vector<int> all(60);
  for (int i = 0; i < 60; ++i) all[static_cast<size_t>(i)] = i + 1;
  EXPECT_EQ(order, all);

  // The second column starts one column width and the spacing to the right, at the top of the first.
  const Page& first = doc.pages[0];
  const int perColumn = static_cast<int>(
      std::count_if(first.items.begin(), first.items.end(), [](const Item& it) { return it.text.rfind("Row ", 0) == 0; }) / 2);
  const Item* top1 = find(first, "Row 1");
  const Item* top2 = find(first, "Row " + std::to_string(perColumn + 1));
  ASSERT_TRUE(top1 && top2);
  EXPECT_DOUBLE_EQ(top1->x, kLeft);
  EXPECT_DOUBLE_EQ(top2->x, kLeft + kColumnWidth + kSpacing);
  EXPECT_DOUBLE_EQ(top2->y, top1->y);
  EXPECT_DOUBLE_EQ(find(first, "Numbers")->x, kLeft) << "the page header is not repeated per column";
}

TEST(ReportColumns, GroupBandsAndTheSummarySpanThePageBelowTheLowestColumn) {
  rt::TestRuntime t;
  TempDir dir;
  rows(dir, 36, 30);  // group A runs into the second column
  Document doc = runLayout(columnLayout(2, true));
  // Every band but the detail lines starts at the left margin; the detail lines at a column's start.
  std::map<std::string, std::pair<int, const Item*>> at;  // text: page and item
  for (size_t p = 0; p < doc.pages.size(); ++p)
    for (const Item& it : doc.pages[p].items) {
      at[it.text] = {static_cast<int>(p), &it};
      if (it.text.rfind("Row ", 0) == 0) {
        EXPECT_TRUE(it.x == kLeft || it.x == kLeft + kColumnWidth + kSpacing) << it.text << " at " << it.x;
      } else if (it.text != "Number" && it.x < 20000) {
        EXPECT_DOUBLE_EQ(it.x, kLeft) << it.text;
      }
    }
  for (const char* t : {"Group A", "End of A", "Group B", "End of B", "All rows", "Row 30", "Row 31", "Row 36"})
    ASSERT_TRUE(at.count(t)) << t;
  // Group A went on into the second column, so its footer comes below the first column, the lowest.
  const auto [rowPage, lastA] = at["Row 30"];
  EXPECT_GT(lastA->x, kLeft);
  double lowest = 0;
  for (const Item& it : doc.pages[static_cast<size_t>(rowPage)].items)
    if (it.text.rfind("Row ", 0) == 0) lowest = std::max(lowest, it.y + it.h);
  const auto [footerPage, footer] = at["End of A"];
  EXPECT_TRUE(footerPage > rowPage || footer->y >= lowest) << footer->y << " above " << lowest;
  ASSERT_TRUE(at.count("465")) << "group A's sum, 1 + ... + 30";
  EXPECT_DOUBLE_EQ(at["465"].second->x, kLeft + 20000);
  // Group B starts again in the first column, under its header, and the summary follows its footer.
  const auto [bPage, headerB] = at["Group B"];
  const auto [firstPage, firstB] = at["Row 31"];
  EXPECT_EQ(firstPage, bPage);
  EXPECT_DOUBLE_EQ(firstB->x, kLeft);
  EXPECT_GT(firstB->y, headerB->y);
  const auto [endPage, endB] = at["End of B"];
  EXPECT_GT(endB->y, at["Row 36"].second->y);
  const auto [summaryPage, summary] = at["All rows"];
  EXPECT_TRUE(summaryPage > endPage || summary->y > endB->y);
  ASSERT_TRUE(at.count("201")) << "group B's sum, 31 + ... + 36";
  EXPECT_DOUBLE_EQ(at["201"].second->x, kLeft + 20000);
}

TEST(ReportColumns, AHeaderWithoutAColumnWidthPrintsOneColumn) {
  rt::TestRuntime t;
  TempDir dir;
  rows(dir, 60, 60);
  Layout two = columnLayout(2, false);
  two.records().front().width = 0;
  Layout one = columnLayout(1, false);
  one.records().front().width = 0;
  Document a = runLayout(two), b = runLayout(one);
  ASSERT_EQ(a.pages.size(), b.pages.size());
  for (size_t p = 0; p < a.pages.size(); ++p) {
    ASSERT_EQ(a.pages[p].items.size(), b.pages[p].items.size());
    for (size_t i = 0; i < a.pages[p].items.size(); ++i) {
      EXPECT_EQ(a.pages[p].items[i].text, b.pages[p].items[i].text);
      EXPECT_EQ(a.pages[p].items[i].x, b.pages[p].items[i].x);
      EXPECT_EQ(a.pages[p].items[i].y, b.pages[p].items[i].y);
    }
  }
}

}  // namespace
}  // namespace rpt
