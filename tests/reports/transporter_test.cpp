// The layout transporter: graphical records copied between platforms; a character layout given graphical
// records that print the same fields and texts in the same order, in the same bands; a layout of the oldest
// format (written by python3-dbf in the older structure) rewritten and printed; damaged files refused with a
// message and left byte for byte as they were.

#include "reports/transporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "../shell/tempdir.h"
#include "../support/programs.h"
#include "reports/engine.h"
#include "reports/layout.h"
#include "reports/painter.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace rpt {
namespace {

namespace fs = std::filesystem;
using shell::testing::TempDir;

// The constructor body runs after the member initialisers further down, so the runtime and the
// host both exist when they are connected. Messages shown during a conversion are collected by the
// host, and shown() returns them in place of a dialog.
class Transporter : public ::testing::Test {
 protected:
  Transporter() { t->setHost(host); }
  std::vector<std::string> shown() const { return host->texts(rt::Shown::Kind::Message); }

  // Cars of two makes, for the layouts to print.
  void cars() {
    rt::FieldDef make, model, price;
    make.name = "MAKE", make.type = 'C', make.width = 10;
    model.name = "MODEL", model.type = 'C', model.width = 12;
    price.name = "PRICE", price.type = 'N', price.width = 7;
    auto& a = rt::session().createTable(dir.file("cars.dbf"), {make, model, price});
    // The rows are already ordered by make. The report starts a group whenever MAKE changes, so
    // the two Fords and the two Saabs must stand together to give one group each.
    const std::vector<std::tuple<const char*, const char*, int>> rows = {
        {"Ford", "Focus", 18000}, {"Ford", "Puma", 24000}, {"Saab", "Sonett", 9000}, {"Saab", "Nine", 31000}};
    for (const auto& [mk, md, p] : rows)
      a.appendBlank(), a.replace("MAKE", rt::Value::text(mk)), a.replace("MODEL", rt::Value::text(md)),
          a.replace("PRICE", rt::Value::number(p, 7, 0));
    // After the appends the last car is the current record, so the table is put back on its first
    // one.
    a.goTop();
  }

  // The texts of a document, page by page, top to bottom and left to right.
  static std::vector<std::string> texts(const Document& doc) {
    std::vector<std::string> out;
    for (const Page& p : doc.pages) {
      // The pointers refer to items inside the document, which outlives them. Blank texts are left
      // out, so padding alone cannot make two documents differ.
      std::vector<const Item*> items;
      for (const Item& it : p.items)
        if (it.kind == Item::Kind::Text && it.text.find_first_not_of(' ') != std::string::npos) items.push_back(&it);
      // Items are ordered by y and then by x. The stable sort keeps document order for two items
      // at the same place, so the result does not vary between runs.
      std::stable_sort(items.begin(), items.end(),
                       [](const Item* a, const Item* b) { return a->y != b->y ? a->y < b->y : a->x < b->x; });
      for (const Item* it : items) {
        // Blanks at both ends are cut so that padded and unpadded output compare equal. For "
        // Puma " the first letter is at 2 and the last at 5, which gives 4 characters from
        // position 2. Both searches succeed because blank texts were filtered out above.
        const size_t from = it->text.find_first_not_of(' '), to = it->text.find_last_not_of(' ');
        out.push_back(it->text.substr(from, to - from + 1));
      }
    }
    return out;
  }

  // The band (its position among the bands, from 0) each object of a platform lies in, in record order;
  // graphical bands have their bar below them.
  static std::vector<std::pair<int, int>> bandsOfObjects(const Layout& layout, const std::string& platform) {
    const double bar = graphicalPlatform(platform) ? kBandBar : 0;
    // The lower edge of each band is the running sum of the heights. The DOS bands of
    // characterCars() have heights 2, 1, 1, 2, 1 and 1, so the edges are 2, 3, 4, 6, 7 and 8. This
    // pass runs first, so an object may stand before or after its band in the records.
    std::vector<double> ends;
    double at = 0;
    for (const LayoutRecord* r : layout.platformRecords(platform))
      if (r->objtype == obj::Band) ends.push_back(at += r->height + bar);
    std::vector<std::pair<int, int>> out;
    for (const LayoutRecord* r : layout.platformRecords(platform)) {
      if (r->objtype != obj::Text && r->objtype != obj::Field && r->objtype != obj::Line) continue;
      // The search moves down while the object starts at or below the edge of the current band. An
      // object at row 5 passes the edges 2, 3 and 4 but not 6, so it lies in band 3. The 0.01
      // absorbs rounding in converted positions, and anything below the last edge counts as part
      // of the last band.
      int band = 0;
      while (static_cast<size_t>(band) + 1 < ends.size() && r->vpos >= ends[static_cast<size_t>(band)] - 0.01) ++band;
      out.emplace_back(r->objtype, band);
    }
    return out;
  }

  // The text is read back from the finished PDF by pdftotext, where -layout keeps the placement on
  // the page and "-" sends the result to standard output. If KV_SHOTS names a folder, a copy of
  // the PDF is kept there, replacing an earlier one.
  static std::string pdfText(const Document& doc, const std::string& pdf) {
    writePdf(doc, pdf);
    if (const char* keep = std::getenv("KV_SHOTS"))
      fs::copy_file(pdf, fs::path(keep) / fs::path(pdf).filename(), fs::copy_options::overwrite_existing);
    return kvtest::programOutput("pdftotext", {"-layout", pdf, "-"});
  }

  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  TempDir dir;
};

// A character report of the cars: a title line, a group per make with a line under its footer, the cars,
// and a closing text.
Layout characterCars() {
  Layout l = Layout::create(Layout::Kind::Report, "DOS");
  auto& records = l.records();
  // Only the header record of the created layout is kept. The default bands are dropped so that
  // the ones added below are the only bands.
  records.resize(1);  // the header: 80 columns, 66 rows
  records[0].width = 80, records[0].height = 66;
  double row = 0;
  // The lambda returns the row at which the band starts and then moves the running row past it.
  // The starts come out as 0 for the page header, 2 for the group header, 3 for the detail, 4 for
  // the group footer, 6 for the page footer and 7 for the summary.
  auto band = [&](int code, double rows, const std::string& expr = "") {
    LayoutRecord b;
    b.platform = "DOS", b.objtype = obj::Band, b.objcode = code, b.height = rows, b.expr = expr;
    records.push_back(b);
    const double start = row;
    row += rows;
    return start;
  };
  // Objects are collected apart from the bands so that they can follow all of them in the records.
  // The pointer returned by the lambda below is good only until the next object is added, since
  // the vector may then move its elements.
  std::vector<LayoutRecord> objects;
  auto object = [&](int type, double vpos, double hpos, double width, const std::string& expr, double height = 1) {
    LayoutRecord r;
    r.platform = "DOS", r.objtype = type, r.vpos = vpos, r.hpos = hpos, r.width = width, r.height = height;
    r.expr = expr;
    objects.push_back(r);
    return &objects.back();
  };
  const double page = band(band::PageHeader, 2);
  const double group = band(band::GroupHeader, 1, "MAKE");
  const double detail = band(band::Detail, 1);
  const double footer = band(band::GroupFooter, 2, "MAKE");
  band(band::PageFooter, 1);
  const double summary = band(band::Summary, 1);
  object(obj::Text, page, 0, 14, "\"Cars in stock\"");
  object(obj::Field, group, 0, 10, "'Make ' + MAKE");
  object(obj::Field, detail, 2, 12, "MODEL");
  object(obj::Field, detail, 20, 7, "PRICE")->picture = "\"99,999\"";
  object(obj::Text, footer, 0, 12, "\"Make done\"");
  // The group footer is two rows high and starts at row 4. The text takes row 4 and the line takes
  // row 5, still inside the same band.
  object(obj::Line, footer + 1, 0, 30, "");
  object(obj::Text, summary, 0, 11, "\"End of list\"");
  records.insert(records.end(), objects.begin(), objects.end());
  return l;
}

TEST_F(Transporter, CopiesMacRecordsAsWindowsRecordsWithFreshStamps) {
  Layout mac = Layout::create(Layout::Kind::Report, "MAC");
  // The same identifier and the stamp 1 on each MAC record make copied values easy to recognise. A
  // WINDOWS record that kept either one would fail the checks below.
  for (auto& r : mac.records()) r.uniqueid = "_MAC", r.timestamp = 1;
  // A height unlike the default shows that the copy takes the values of the MAC record and does
  // not start from a new default layout.
  mac.records()[1].height = 4321;
  mac.save(dir.file("MINE.FRX"));

  EXPECT_EQ(vxtrnprt(dir.file("MINE.FRX"), 0, false, false, "MAC", "WINDOWS"), 1);
  Layout both = Layout::open(dir.file("MINE.FRX"));
  auto macs = both.platformRecords("MAC"), wins = both.platformRecords("WINDOWS");
  ASSERT_EQ(wins.size(), macs.size());
  // A set drops duplicates, so its size equals the number of records only if each one received an
  // identifier of its own.
  std::set<std::string> ids;
  for (size_t i = 0; i < wins.size(); ++i) {
    EXPECT_EQ(wins[i]->objtype, macs[i]->objtype);
    EXPECT_EQ(wins[i]->objcode, macs[i]->objcode);
    EXPECT_EQ(wins[i]->height, macs[i]->height);
    EXPECT_GT(wins[i]->timestamp, 1);
    ids.insert(wins[i]->uniqueid);
  }
  EXPECT_EQ(ids.size(), wins.size());
  EXPECT_EQ(ids.count("_MAC"), 0u);

  // A second call finds the WINDOWS records there and adds none.
  EXPECT_EQ(vxtrnprt(dir.file("MINE.FRX"), 0, false, false, "MAC", "WINDOWS"), 1);
  EXPECT_EQ(Layout::open(dir.file("MINE.FRX")).records().size(), both.records().size());
}

TEST_F(Transporter, ACharacterLayoutGetsWindowsRecordsThatPrintTheSame) {
  cars();
  const std::string file = dir.file("CARS.FRX");
  characterCars().save(file);
  RunOptions character;
  character.character = true;
  // The character output is taken before the conversion, while the file holds DOS records alone.
  // It is the yardstick for the graphical pages and for the PDF text.
  const std::vector<std::string> onCharacterPage = texts(runLayout(Layout::open(file), character));
  ASSERT_EQ(onCharacterPage.front(), "Cars in stock");

  ASSERT_EQ(vxtrnprt(file, 13, false, false, "DOS", "WINDOWS"), 1) << ::testing::PrintToString(shown());
  EXPECT_TRUE(shown().empty());
  const Layout converted = Layout::open(file);
  const auto dos = converted.platformRecords("DOS"), win = converted.platformRecords("WINDOWS");
  ASSERT_EQ(win.size(), dos.size());
  for (size_t i = 0; i < win.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(win[i]->objtype, dos[i]->objtype);
    EXPECT_EQ(win[i]->objcode, dos[i]->objcode);
    EXPECT_EQ(win[i]->expr, dos[i]->expr);
    EXPECT_EQ(win[i]->picture, dos[i]->picture);
    EXPECT_NE(win[i]->uniqueid, dos[i]->uniqueid);
  }
  // Positions cannot be compared directly, since DOS uses rows and columns and WINDOWS uses finer
  // units with a bar under each band. The index of the band each object lies in can be compared.
  EXPECT_EQ(bandsOfObjects(converted, "WINDOWS"), bandsOfObjects(converted, "DOS"));
  // Rows and columns became the cell of the character font: the price stands 20 cells right of the margin.
  const FontSpec cell{kCharacterFace, kCharacterSize};
  // The price is the fourth record from the end, followed by the footer text, the line and the
  // closing text. The width of ten zeros divided by 10 gives the width of one cell, so column 20
  // becomes 20 such widths.
  EXPECT_NEAR(win[win.size() - 4]->hpos, 20 * defaultMetrics().textWidth("0000000000", cell) / 10, 1e-3);
  EXPECT_EQ(win[win.size() - 4]->fontface, kCharacterFace);

  // The graphical records print what the character ones print, in the same order.
  const Document doc = runLayout(converted);
  EXPECT_EQ(texts(doc), onCharacterPage);
  const std::string text = pdfText(doc, dir.file("CARS.PDF"));
  // Each search starts behind the previous match, so the texts must appear in the given order. A
  // text printed twice, such as "Make done", needs two separate places in the PDF.
  size_t at = 0;
  for (const std::string& shownText : onCharacterPage) {
    const size_t found = text.find(shownText, at);
    ASSERT_NE(found, std::string::npos) << shownText << " missing or out of order in\n" << text;
    at = found + shownText.size();
  }

  // Converting again changes nothing.
  std::ifstream in(file, std::ios::binary);
  std::stringstream before;
  before << in.rdbuf();
  // Both calls report success although nothing is left to convert. The comparison after them shows
  // that the table file was not altered, not even by new stamps.
  EXPECT_EQ(vxtrnprt(file, 13, false, false, "DOS", "WINDOWS"), 1);
  EXPECT_EQ(vxtrnprt(file, 3, false, false, "DOS", "WINDOWS"), 1);
  EXPECT_EQ(dir.read("CARS.FRX"), before.str());
}

TEST_F(Transporter, AnOldestFormatLayoutIsRewrittenAndPrints) {
  cars();
  // The older layout table: no platform, identifier or stamp columns, positions in rows and columns.
  const kvtest::ProgramRun made = kvtest::runPythonIn(dir.path(), R"(
import dbf, shutil
t = dbf.Table('old.dbf', 'objtype N(2,0); objcode N(2,0); name M; expr M; vpos N(3,0); hpos N(3,0); '
              'height N(3,0); width N(3,0); style M; picture M; order M; unique L; comment M; environ L; '
              'boxchar C(1); fillchar C(1); tag M; tag2 M', dbf_type='fp')
t.open(dbf.READ_WRITE)
t.append(dict(objtype=1, objcode=53, width=80, height=66))
t.append(dict(objtype=9, objcode=1, height=2))
t.append(dict(objtype=9, objcode=4, height=1))
t.append(dict(objtype=9, objcode=7, height=1))
t.append(dict(objtype=5, objcode=0, expr='"Old list"', vpos=0, hpos=0, width=8, height=1))
t.append(dict(objtype=8, objcode=0, expr='MODEL', vpos=2, hpos=4, width=12, height=1, fillchar='C'))
t.close()
shutil.move('old.dbf', 'OLD.FRX')
shutil.move('old.fpt', 'OLD.FRT')
)");
  ASSERT_TRUE(made.ok()) << made.output;
  const std::string file = dir.file("OLD.FRX");
  // A copy with a damaged header: it claims more records than the file holds.
  std::string bytes = dir.read("OLD.FRX");
  // The record count starts at byte 4, low byte first. The bytes 0x40 and 0x42 read as 0x4240, or
  // 16960 records, while the table holds six.
  std::string damaged = bytes;
  damaged[4] = '\x40';
  damaged[5] = '\x42';
  // Copying without the overwrite option fails if the target exists, so any earlier BAD files are
  // removed first. The memo file is copied intact, which leaves the header as the only damage.
  for (const char* name : {"BAD.FRX", "BAD.FRT"}) fs::remove(dir.file(name));
  std::ofstream(dir.file("BAD.FRX"), std::ios::binary) << damaged;
  fs::copy_file(dir.file("OLD.FRT"), dir.file("BAD.FRT"));

  ASSERT_EQ(vxtrnprt(file, 3, false, false, "DOS", "WINDOWS"), 1) << ::testing::PrintToString(shown());
  const Layout current = Layout::open(file);
  // The first call rewrites the table in the current structure and adds no second platform, so the
  // six records remain six. Each one gains the DOS platform and a ten-character identifier. The
  // WINDOWS records come from the next call, which the graphical run below depends on.
  ASSERT_EQ(current.records().size(), 6u);
  for (const LayoutRecord& r : current.records()) {
    EXPECT_EQ(r.platform, "DOS");
    EXPECT_EQ(r.uniqueid.size(), 10u);
  }
  EXPECT_EQ(current.records()[5].expr, "MODEL");
  EXPECT_EQ(current.records()[5].hpos, 4);
  ASSERT_EQ(vxtrnprt(file, 13, false, false, "DOS", "WINDOWS"), 1);
  const std::vector<std::string> printed = texts(runLayout(Layout::open(file)));
  EXPECT_EQ(printed, (std::vector<std::string>{"Old list", "Focus", "Puma", "Sonett", "Nine"}));
  // No message may have been shown so far. The single message expected after the next call
  // therefore belongs to the damaged file.
  EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());

  // The damaged one is refused, with the file's name in the message, and stays as it was.
  EXPECT_EQ(vxtrnprt(dir.file("BAD.FRX"), 3, false, false, "DOS", "WINDOWS"), 0);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_NE(shown()[0].find("BAD.FRX"), std::string::npos) << shown()[0];
  EXPECT_NE(shown()[0].find("cannot be converted"), std::string::npos) << shown()[0];
  EXPECT_EQ(dir.read("BAD.FRX"), damaged);
}

TEST_F(Transporter, WhatCannotBeConvertedIsRefusedWithAMessage) {
  // The same file serves two cases: one asks for a target that is not offered, the other for a
  // source platform that the file does not contain.
  Layout win = Layout::create(Layout::Kind::Report, "WINDOWS");
  win.save(dir.file("WIN.FRX"));
  Layout noHeader = characterCars();
  // Removing the first record takes away the header and leaves the bands and objects. The file is
  // still a readable layout table, so the refusal comes from the search for the header.
  noHeader.records().erase(noHeader.records().begin());
  noHeader.save(dir.file("NOHEAD.FRX"));
  std::ofstream(dir.file("TEXT.FRX")) << "not a layout";
  struct Case {
    const char* file;
    int type;
    const char* from;
    const char* to;
    const char* said;
  };
  for (const Case& c : {Case{"WIN.FRX", 13, "WINDOWS", "DOS", "not available on this platform"},
                        Case{"WIN.FRX", 13, "DOS", "MAC", "has no DOS records"},
                        Case{"NOHEAD.FRX", 13, "DOS", "WINDOWS", "has no header record"},
                        Case{"TEXT.FRX", 3, "DOS", "WINDOWS", "cannot be converted"},
                        Case{"NONE.FRX", 0, "MAC", "WINDOWS", "cannot be converted"}}) {
    SCOPED_TRACE(std::string(c.file) + " " + c.said);
    // The host collects messages across calls, so the list is cleared to let each case expect
    // exactly one.
    host->clearShown();
    // NONE.FRX is not created, so there are no bytes to read before the call or to compare after
    // it.
    const bool existed = fs::exists(dir.file(c.file));
    const std::string before = existed ? dir.read(c.file) : "";
    EXPECT_EQ(vxtrnprt(dir.file(c.file), c.type, false, false, c.from, c.to), 0);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find(c.said), std::string::npos) << shown()[0];
    if (existed) {
      EXPECT_EQ(dir.read(c.file), before);
    }
  }
}

}  // namespace
}  // namespace rpt
