// A grouped report over a few hundred rows, rendered to PDF and read back with pdftotext: group headers in
// order, sums and counts per group as SQL computes them, the grand total, "Page n of m", print-when,
// suppressed repeated values and a stretching memo.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "builder.h"
#include "reports/command.h"
#include "reports/engine.h"
#include "reports/painter.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/sql/sql.h"

namespace rpt {
namespace {

using rt::testing::TempDir;
using testing::Builder;
using testing::capture;
using testing::pagesOf;

const char* const kRegions[] = {"Central", "East", "North", "South", "West"};

rt::FieldDef fd(const char* name, char type, int width = 0, int dec = 0) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec;
  return f;
}

// 300 rows in region order; customers repeat in runs of three so that suppression shows; every 25th row
// has a long note.
void makeSales(const TempDir& dir) {
  auto& s = rt::session();
  s.createTable(dir.file("sales.dbf"),
                {fd("REGION", 'C', 10), fd("CUSTOMER", 'C', 20), fd("AMOUNT", 'N', 10, 2), fd("NOTE", 'M')});
  auto& a = s.current();
  unsigned seed = 7;
  for (int i = 0; i < 300; ++i) {
    seed = seed * 1103515245u + 12345u;
    a.appendBlank();
    a.replace("REGION", rt::Value::text(kRegions[i / 60]));
    a.replace("CUSTOMER", rt::Value::text("Cust" + std::to_string(i / 3)));
    a.replace("AMOUNT", rt::Value::number((seed >> 8) % 100000 / 100.0, 10, 2));
    if (i % 25 == 0)
      a.replace("NOTE", rt::Value::memo("This customer asked for a longer note that must wrap over several lines of "
                                        "the detail band, pushing the rows below it down the page."));
  }
}

Layout groupedLayout() {
  Builder b;
  b.band(band::PageHeader, 3000);                   // 0
  b.band(band::GroupHeader, 2500, "REGION").width = 8000;  // 1
  b.band(band::Detail, 1900);                       // 2
  b.band(band::GroupFooter, 2000);                  // 3
  b.band(band::PageFooter, 2000);                   // 4
  b.band(band::Summary, 2500);                      // 5
  b.text(0, "Sales by region", 500, 0, 40000);
  b.field(1, "'Region: ' + ALLTRIM(REGION)", 300, 0, 40000);
  auto& cust = b.field(2, "CUSTOMER", 0, 0, 20000);
  cust.supalways = false, cust.supvalchng = true, cust.supovflow = true, cust.supgroup = 6;
  auto& amount = b.field(2, "AMOUNT", 0, 22000, 12000);
  amount.picture = "\"999999.99\"", amount.offset = 1;
  auto& big = b.text(2, "BIG", 0, 36000, 5000);
  big.supexpr = "AMOUNT > 900";
  auto& note = b.field(2, "NOTE", 0, 42000, 30000);
  note.stretch = true;
  auto& after = b.field(2, "'|'", 0, 75000, 2000);  // below nothing: stays on the row
  (void)after;
  b.text(3, "Group total", 200, 0, 15000);
  auto& sum = b.field(3, "AMOUNT", 200, 22000, 12000);
  sum.totaltype = 2, sum.resettotal = 6, sum.picture = "\"999999.99\"", sum.offset = 1;
  b.field(3, "'Count: ' + ALLTRIM(STR(vcount))", 200, 40000, 15000);
  b.variable("vcount", "1", 2, 6);
  b.field(4, "'Page ' + ALLTRIM(STR(_PAGENO)) + ' of ' + ALLTRIM(STR(_PAGETOTAL))", 200, 30000, 20000);
  b.text(5, "Grand total", 200, 0, 15000);
  auto& grand = b.field(5, "AMOUNT", 200, 22000, 12000);
  grand.totaltype = 2, grand.resettotal = 1, grand.picture = "\"9999999.99\"", grand.offset = 1;
  return b.layout();
}

// The layout with its group headers marked to start every page of their group again.
Layout withRepeatedHeaders(Layout layout) {
  for (auto& r : layout.records())
    if (r.objtype == obj::Band && r.objcode == band::GroupHeader) r.norepeat = true;
  return layout;
}

TEST(GroupedReport, PdfShowsGroupsTotalsAndPageNumbersAsSqlComputesThem) {
  rt::TestRuntime t;
  TempDir dir;
  makeSales(dir);
  Layout layout = groupedLayout();
  Document doc = runLayout(layout);
  std::string pdf = dir.file("sales.pdf");
  writePdf(doc, pdf);
  std::string text = capture("pdftotext", "-layout '" + pdf + "' -");
  auto pages = pagesOf(text);
  ASSERT_GT(pages.size(), 3u);
  ASSERT_EQ(pages.size(), doc.pages.size());
  EXPECT_TRUE(std::regex_search(capture("pdfinfo", "'" + pdf + "'"), std::regex("Pages: +" + std::to_string(pages.size()) + "\n")));

  // Group headers in order, once each.
  size_t at = 0;
  for (const char* r : kRegions) {
    size_t next = text.find(std::string("Region: ") + r, at);
    ASSERT_NE(next, std::string::npos) << r;
    EXPECT_EQ(text.find(std::string("Region: ") + r, next + 1), std::string::npos);
    at = next;
  }

  // Each group's footer: the sum and count SQL computes, after that group's header.
  auto res = rt::Sql::query("SELECT region, SUM(amount) AS total, COUNT(*) AS n FROM sales GROUP BY region ORDER BY region");
  ASSERT_EQ(res.rows.size(), 5u);
  std::regex footer(R"(Group total\s+([0-9.]+)\s+Count: (\d+))");
  std::vector<std::pair<std::string, std::string>> footers;
  for (std::sregex_iterator it(text.begin(), text.end(), footer), end; it != end; ++it)
    footers.emplace_back((*it)[1], (*it)[2]);
  ASSERT_EQ(footers.size(), 5u);
  double grand = 0;
  for (size_t i = 0; i < 5; ++i) {
    double sum = res.rows[i][1].asNumber();
    grand += sum;
    EXPECT_EQ(footers[i].first, rt::fixedText(sum, 2)) << kRegions[i];
    EXPECT_EQ(footers[i].second, rt::plainText(res.rows[i][2])) << kRegions[i];
  }
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Grand total\s+([0-9.]+))")));
  EXPECT_EQ(m[1].str(), rt::fixedText(grand, 2));
  EXPECT_NE(pages.back().find("Grand total"), std::string::npos);

  // "Page n of m" on every page.
  for (size_t i = 0; i < pages.size(); ++i)
    EXPECT_NE(pages[i].find("Page " + std::to_string(i + 1) + " of " + std::to_string(pages.size())), std::string::npos)
        << "page " << i + 1;

  // Print-when: "BIG" once per row above 900.
  auto big = rt::Sql::query("SELECT COUNT(*) FROM sales WHERE amount > 900");
  size_t bigs = 0;
  for (size_t p = text.find("BIG"); p != std::string::npos; p = text.find("BIG", p + 1)) ++bigs;
  EXPECT_EQ(static_cast<double>(bigs), big.rows[0][0].asNumber());
  EXPECT_GT(bigs, 0u);
}

TEST(GroupedReport, RepeatedValuesComeBackOnANewPageAndAfterAGroupBreakAndMemosStretch) {
  rt::TestRuntime t;
  TempDir dir;
  makeSales(dir);
  Document doc = runLayout(groupedLayout());
  // The detail rows of each page by record number, and which of them show the customer.
  uint32_t prevRec = 0;
  std::string prevCustomer;
  size_t shown = 0, stretched = 0;
  for (const auto& page : doc.pages) {
    bool firstOnPage = true;
    std::map<uint32_t, std::vector<const Item*>> rows;
    for (const auto& it : page.items)
      if (it.recno && it.y >= 2500 + 3000 - 1 && it.y < 110000 - 2500 - 2000) rows[it.recno].push_back(&it);  // below the page header, above the footer
    for (const auto& [recno, items] : rows) {
      const Item* cust = nullptr;
      for (const Item* it : items)
        if (it->source.rfind("Cust", 0) == 0 && it->x == 0) cust = it;
      std::string customer = "Cust" + std::to_string((recno - 1) / 3);
      bool groupStart = (recno - 1) % 60 == 0;
      bool expected = firstOnPage || groupStart || customer != prevCustomer;
      if (recno == prevRec) continue;  // a footer drawn on the group's last record
      EXPECT_EQ(cust != nullptr, expected) << "record " << recno;
      shown += cust != nullptr;
      for (const Item* it : items)
        if (it->text.find('\n') != std::string::npos) {
          ++stretched;
          // Nothing of the next row overlaps the stretched note.
          auto next = rows.upper_bound(recno);
          if (next != rows.end()) {
            for (const Item* n : next->second) EXPECT_GE(n->y + 1e-6, it->y + it->h) << "record " << recno;
          }
        }
      firstOnPage = false;
      prevCustomer = customer;
      prevRec = recno;
    }
  }
  EXPECT_LT(shown, 300u);
  EXPECT_GE(shown, 100u);
  EXPECT_EQ(stretched, 12u);
}

TEST(GroupedReport, AGroupHeaderMarkedToRepeatStartsEveryPageOfItsGroup) {
  rt::TestRuntime t;
  TempDir dir;
  makeSales(dir);
  Document repeated = runLayout(withRepeatedHeaders(groupedLayout())), plain = runLayout(groupedLayout());
  EXPECT_GT(repeated.pages.size(), plain.pages.size() - 1);
  for (const auto& page : repeated.pages) {
    // The first item below the page header is the header of the group of the page's first row.
    const Item* header = nullptr;
    uint32_t firstRow = 0;
    for (const auto& it : page.items) {
      if (it.y < 2500 + 3000 - 1) continue;
      if (!header) header = &it;
      if (it.source.rfind("Cust", 0) == 0 || it.text.find('.') != std::string::npos) {
        firstRow = it.recno;
        break;
      }
    }
    ASSERT_NE(header, nullptr);
    if (!firstRow) continue;  // a page with only footers or the summary
    EXPECT_EQ(header->text, std::string("Region: ") + kRegions[(firstRow - 1) / 60]) << "page " << page.number;
  }
}


// The grouped layout with bookmarks and anchors on the group headers, and on each group's footer a link
// back to its header, which is mostly on an earlier page.
Layout linkedLayout() {
  Layout layout = groupedLayout();
  for (auto& r : layout.records()) {
    if (r.expr == "'Region: ' + ALLTRIM(REGION)") r.comment = "#UR OUTLINE=ALLTRIM(REGION)\r\n#UR A NAME=ALLTRIM(REGION)";
    if (r.expr == "\"Group total\"") r.comment = "#UR A HREF='#' + ALLTRIM(REGION)";
  }
  return layout;
}

// What a sink is handed, and where the run was when each page came.
struct Recorder : PageSink {
  PageSettings settings;
  std::vector<Page> pages;
  std::vector<uint32_t> recnoAt;  // the selected work area's record when each page came
  std::vector<OutlineEntry> outline;
  int begun = 0, ended = 0;
  void begin(const Document& s) override {
    ++begun;
    settings = s;
  }
  void page(Page&& p) override {
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 0);
    recnoAt.push_back(rt::session().current().recno());
    pages.push_back(std::move(p));
  }
  void end(const Document& finished) override {
    ++ended;
    EXPECT_TRUE(finished.pages.empty());
    outline = finished.outline;
  }
};

void expectSamePage(const Page& got, const Page& want, const std::string& where) {
  EXPECT_EQ(got.number, want.number) << where;
  ASSERT_EQ(got.items.size(), want.items.size()) << where;
  for (size_t i = 0; i < got.items.size(); ++i) {
    const Item &a = got.items[i], &b = want.items[i];
    EXPECT_TRUE(a.kind == b.kind && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.text == b.text &&
                a.source == b.source && a.value.identical(b.value) && a.font.face == b.font.face &&
                a.font.size == b.font.size && a.font.bold == b.font.bold && a.align == b.align && a.recno == b.recno &&
                a.band == b.band && a.group == b.group && a.instance == b.instance && a.href == b.href &&
                a.anchor == b.anchor)
        << where << ", item " << i << ": '" << a.text << "' against '" << b.text << "' " << a.y << " " << b.y << " " << a.h << " " << b.h;
  }
}

void expectSameOutline(const std::vector<OutlineEntry>& got, const std::vector<OutlineEntry>& want, const std::string& where) {
  ASSERT_EQ(got.size(), want.size()) << where;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(got[i].title == want[i].title && got[i].page == want[i].page && got[i].y == want[i].y) << where << ", entry " << i;
}

TEST(StreamedPages, EachPageLeavesTheRunWhenItIsDoneAsTheWholeDocumentHasIt) {
  rt::TestRuntime t;
  TempDir dir;
  makeSales(dir);
  const struct {
    const char* name;
    Layout layout;
  } layouts[] = {{"grouped", linkedLayout()}, {"headers repeated", withRepeatedHeaders(linkedLayout())}};
  for (const auto& l : layouts) {
    Document whole = runLayout(l.layout);
    const int n = static_cast<int>(whole.pages.size());
    ASSERT_GT(n, 5) << l.name;  // groups of 60 rows cross pages
    ASSERT_GE(whole.outline.size(), 5u) << l.name;
    // Each bookmark is on the page and at the place of the header that made it.
    for (const auto& o : whole.outline) {
      ASSERT_LT(static_cast<size_t>(o.page), whole.pages.size());
      const auto& items = whole.pages[static_cast<size_t>(o.page)].items;
      EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const Item& it) {
        return it.text == "Region: " + o.title && std::abs(it.y - o.y) < 1e-6;
      })) << l.name << ", bookmark " << o.title << " on page " << o.page + 1;
    }
    // The whole run, then page ranges: from the second page, the last two, only the last, past the end.
    const std::pair<int, int> ranges[] = {{1, 32767}, {2, 4}, {n - 1, n}, {n, 32767}, {n + 1, n + 5}};
    for (auto [first, last] : ranges) {
      const std::string where = std::string(l.name) + ", pages " + std::to_string(first) + "-" + std::to_string(last);
      RunOptions options;
      options.firstPage = first, options.lastPage = last;
      Recorder sink;
      runLayout(l.layout, options, sink);
      EXPECT_EQ(sink.begun, 1) << where;
      EXPECT_EQ(sink.ended, 1) << where;
      EXPECT_EQ(sink.settings.pageWidth, whole.pageWidth) << where;
      EXPECT_EQ(sink.settings.pageHeight, whole.pageHeight) << where;
      const int kept = std::max(0, std::min(last, n) - first + 1);
      ASSERT_EQ(static_cast<int>(sink.pages.size()), kept) << where;
      for (int i = 0; i < kept; ++i)
        expectSamePage(sink.pages[static_cast<size_t>(i)], whole.pages[static_cast<size_t>(first - 1 + i)],
                       where + ", page " + std::to_string(first + i));
      std::vector<OutlineEntry> outline;
      for (auto o : whole.outline)
        if (o.page + 1 >= first && o.page + 1 <= last) o.page -= first - 1, outline.push_back(o);
      expectSameOutline(sink.outline, outline, where);
      expectSameOutline(runLayout(l.layout, options).outline, outline, where + ", whole");
      if (first == 1) {
        // Pages come while the run is still on the records they show, not all at the end.
        ASSERT_FALSE(sink.recnoAt.empty());
        EXPECT_LT(sink.recnoAt.front(), 100u) << where;
        EXPECT_LT(sink.recnoAt[static_cast<size_t>(n / 2)], 250u) << where;
      }
    }
  }
}

TEST(StreamedPages, APdfWrittenAsThePagesComeIsTheOneOfTheWholeDocument) {
  rt::TestRuntime t;
  TempDir dir;
  makeSales(dir);
  ensureGui();  // both runs measure with the fonts the PDF is drawn in
  Layout layout = linkedLayout();
  Document whole = runLayout(layout);
  whole.title = "Sales by region";
  const std::string wholePdf = dir.file("whole.pdf"), streamedPdf = dir.file("streamed.pdf");
  writePdf(whole, wholePdf);
  {
    PdfStream pdf(streamedPdf);
    pdf.setTitle("Sales by region");
    runLayout(layout, {}, pdf);
  }
  const std::string text = capture("pdftotext", "-layout '" + streamedPdf + "' -");
  EXPECT_EQ(text, capture("pdftotext", "-layout '" + wholePdf + "' -"));
  EXPECT_EQ(pagesOf(text).size(), whole.pages.size());
  const std::string info = capture("pdfinfo", "'" + streamedPdf + "'");
  EXPECT_NE(info.find("Sales by region"), std::string::npos) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +" + std::to_string(whole.pages.size()) + "\n"))) << info;
  // The links and bookmarks: the same, each footer's link going to the page of its group's header.
  auto slurp = [](const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  auto links = [](const std::string& bytes) {
    std::vector<std::string> out;
    std::regex mark(R"((/Subtype /Link|/Title \([A-Za-z ]+\)|/Dest \[ \d+ 0 R))");
    for (std::sregex_iterator it(bytes.begin(), bytes.end(), mark), end; it != end; ++it) out.push_back(it->str());
    return out;
  };
  const auto streamed = links(slurp(streamedPdf));
  EXPECT_EQ(streamed, links(slurp(wholePdf)));
  EXPECT_EQ(std::count(streamed.begin(), streamed.end(), "/Subtype /Link"), 5);
  for (const char* region : kRegions) EXPECT_NE(std::find(streamed.begin(), streamed.end(), std::string("/Title (") + region + ")"), streamed.end());
}

TEST(StreamedPages, ARunThatFailsHalfWayLeavesTheOldPdfAndNoPartOfTheNewOne) {
  rt::TestRuntime t;
  TempDir dir;
  makeSales(dir);
  Layout layout = groupedLayout();
  for (auto& r : layout.records())
    if (r.expr == "AMOUNT" && r.totaltype == 0) r.expr = "IIF(RECNO() = 200, 'x' + 1, AMOUNT)";  // fails on page 4
  layout.save(dir.file("failing.frx"));
  ReportCommand c;
  c.layout = dir.file("failing.frx");
  c.target = ReportCommand::Target::File;
  c.file = dir.file("sales.pdf");
  std::ofstream(c.file, std::ios::binary) << "the old file";
  auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto before = listing();
  try {
    run(c);
    ADD_FAILURE() << "the run did not fail";
  } catch (const rt::Error& e) {
    EXPECT_NE(e.message().find("IIF(RECNO() = 200"), std::string::npos) << e.message();
  }
  std::ifstream in(c.file, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "the old file");
  EXPECT_EQ(listing(), before);
}

}  // namespace
}  // namespace rpt
