// The printer functions of layouts over fake printers: paper names and widths with and without the
// printer services, writing a printer into a layout's header record under its keep markers, the default
// printer and the printer dialog, and what happens when the printer services fail.

#include "layout/printertags.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../shell/otheruser.h"
#include "../shell/shellfixture.h"
#include "platform/printers.h"
#include "platform/printerservices.h"
#include "platform/printertag.h"
#include "reports/engine.h"
#include "reports/layout.h"
#include "reports/painter.h"
#include "runtime/session/session.h"
#include "shell/values.h"

namespace layout {
namespace {

using rt::Answer;
using rt::Value;
using shell::setSetting;
using shell::testing::field;

// Binary mode keeps line ends as they are on disk, so two results can be compared byte for byte. A
// file that cannot be opened gives an empty string.
std::string slurp(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Printers whose services fail, as a print system that went away does.
class BrokenPrinters : public plat::FakePrinters {
 public:
  // A printer and a default name are present, so a failure in a test comes from the exception and
  // not from an empty printer list.
  BrokenPrinters() : FakePrinters({plat::fakePrinter("Office")}, "Office") {}
  std::string defaultPrinter() override { throw plat::PrinterError("The print system does not answer."); }
};

// Expected pairs are built with the platform's own encoder, so the tests compare whole tags
// without spelling out their layout.
plat::PrinterTags pairFor(const std::string& printer, int paper, int orientation) {
  plat::PrinterSetup s;
  s.printer = printer;
  s.port = "ipp://printhost/" + printer;
  s.paperCode = paper;
  s.orientation = orientation;
  return plat::printerTags(s);
}

// The order matters to the tests: the first three lines describe the destination and the last
// three the attributes. The expected strings below are cut exactly at that border.
const char* kProperties = "DRIVER=winspool\r\nDEVICE=Old Laser\r\nOUTPUT=IP_10.0.0.9\r\nORIENTATION=1\r\nPAPERSIZE=1\r\nCOPIES=2\r\n";

class PrinterTags : public shell::testing::ShellFixture {
 protected:
  PrinterTags() {
    // Office lists paper 9 first and is the default printer; Plotter offers 8 and 9. Tests of the
    // default printer expect the name Office and paper 9.
    printers = std::make_shared<plat::FakePrinters>(
        std::vector<plat::PrinterInfo>{plat::fakePrinter("Office", {9, 1}), plat::fakePrinter("Plotter", {8, 9})}, "Office");
    // The fake printers are in force while this object lives. Being declared after the shared
    // pointer, it is destroyed first.
    use = std::make_unique<plat::UsePrinters>(printers);
    set("pg_loadlibs", Value::logical(true));
    set("vx_wait", Value::number(3));
    // All printer settings start empty or zero, so a test sets just the ones it is about and the
    // others count as not given.
    for (const char* n : {"out_wtag", "out_wtag2", "pf_wtag", "pf_wtag2"}) set(n, Value::text(""));
    for (const char* n : {"out_wpaper", "pf_wpaper"}) set(n, Value::number(0));
    set("out_wdftpr", Value::logical(false));
  }

  // A report layout whose header holds an old printer; markers (any case) go into the given records.
  std::string layoutFile(const std::string& name, const std::string& headerComment = {},
                         const std::string& bandComment = {}) {
    // The header is the first record and the band comment goes into the last one, so a marker can
    // be placed in the header or away from it.
    rpt::Layout l = rpt::Layout::create(rpt::Layout::Kind::Report);
    rpt::LayoutRecord& header = l.records().front();
    header.tag = "old destination", header.tag2 = "old settings", header.expr = kProperties;
    header.comment = headerComment;
    l.records().back().comment = bandComment;
    std::string path = dir.file(name);
    // Saving writes the memo file with the extension FRT beside the FRX, so a check that nothing
    // changed has to read both.
    l.save(path);
    return path;
  }
  static rpt::LayoutRecord headerOf(const std::string& path) {
    // The record is copied out before the temporary layout is destroyed. The layout must have a
    // WINDOWS header, since the result is dereferenced without a check.
    return *rpt::Layout::open(path).header("WINDOWS");
  }
  bool stuff(const std::string& path) { return vxwinprn(k_stufftags, Value::text(path)).asLogical(); }

  std::shared_ptr<plat::FakePrinters> printers;
  std::unique_ptr<plat::UsePrinters> use;
};

TEST_F(PrinterTags, PaperNamesAndWidthsWithAndWithoutThePrinterServices) {
  struct Case {
    const char* what;
    bool services;
    bool paperTable;
    int code;
    // What these mean depends on the code: for 3 a paper number and an orientation, for 2 a paper
    // number, for 1 an orientation.
    int a1, a2;
    Value expected;
  };
  // The widths that come from a paper size are 5000 less than the paper. A4 portrait is 82677 -
  // 5000 = 77677; landscape takes the height, so 116929 - 5000 = 111929. Letter gives 85000 - 5000
  // = 80000. A paper number past the table yields -1 for the width and "Unknown" for the name.
  const Case cases[] = {
      {"letter, a code below 1", true, false, 3, 0, 1, Value::number(80000)},
      {"executive landscape", true, false, 3, 7, 2, Value::number(100000)},
      {"A4 portrait", true, false, 3, 9, 1, Value::number(77677)},
      {"A4 turned by a negative code", true, false, 3, 9, -1, Value::number(77677)},
      {"A3 landscape: its height", true, false, 3, 8, 2, Value::number(160354)},
      {"past the table", true, false, 3, 42, 1, Value::number(-1)},
      {"no services, no paper table", false, false, 3, 9, 2, Value::number(175000)},
      {"no services: the paper row", false, true, 3, 1, 1, Value::number(77677)},
      {"no services: the paper row as it stands without an orientation", false, true, 3, 1, 0, Value::number(77677)},
      {"no services: the paper row turned for landscape", false, true, 3, 1, 2, Value::number(111929)},
      {"paper name", true, false, 2, 9, 0, Value::text("A4: 210 by 297 millimeter")},
      {"paper name past the table", true, false, 2, 42, 0, Value::text("Unknown")},
      {"paper name, no table", false, false, 2, 1, 0, Value::text("Default")},
      {"paper name from the row", false, true, 2, 1, 0, Value::text("A4: 210 by 297 millimeter")},
      {"orientation 2", true, false, 1, 2, 0, Value::text("Landscape")},
      {"orientation 0", true, false, 1, 0, 0, Value::text("n/a")},
      {"orientation, no table", false, false, 1, 0, 0, Value::text("Portrait")},
      {"landscape, no table", false, false, 1, 2, 0, Value::text("Landscape")},
      {"orientation of the row", false, true, 1, 0, 0, Value::text("Portrait")},
      {"the row turned for landscape", false, true, 1, 2, 0, Value::text("Landscape")},
  };
  rt::Session& s = rt::session();
  rt::WorkArea& paper = s.createTable(dir.file("VXPAPER.DBF"), {field("PAPERNAME", 'C', 60), field("WIDTH", 'N', 8),
                                                                 field("HEIGHT", 'N', 8), field("PRINTERNAM", 'C', 100)});
  paper.appendBlank();
  // The row holds A4, while the cases that use it ask for paper 1. An answer of A4 therefore shows
  // that the row was used and not the paper number.
  paper.replace("papername", Value::text("A4: 210 by 297 millimeter"));
  paper.replace("width", Value::number(82677));
  paper.replace("height", Value::number(116929));
  // Creating the table leaves it open, so it is closed here; otherwise the cases meant to run
  // without a paper table would find one.
  s.close(paper.number());
  for (const Case& c : cases) {
    set("pg_loadlibs", Value::logical(c.services));
    // An open work area with the alias VXPAPER is what makes the paper row available to the call.
    if (c.paperTable) {
      rt::UseOptions o;
      o.alias = "VXPAPER", o.area = 0;
      s.use(dir.file("VXPAPER.DBF"), o);
    }
    Value a1 = Value::number(c.a1), a2 = Value::number(c.a2);
    Value got = vxwinprn(c.code, a1, a2);
    // Names come back as text and widths as numbers, so each expected value is compared in its own
    // type.
    if (c.expected.isText()) EXPECT_EQ(got.asString(), c.expected.asString()) << c.what;
    else EXPECT_EQ(got.asNumber(), c.expected.asNumber()) << c.what;
    // The table is closed after each case, so the next one starts without it unless it opens it
    // again. For cases that did not open it, find gives null.
    if (rt::WorkArea* p = s.find("VXPAPER")) s.close(p->number());
  }
}

TEST_F(PrinterTags, KeepMarkersDecideWhatOfTheHeaderChanges) {
  plat::PrinterTags office = pairFor("Office", 9, 2);
  set("out_wtag", Value::text(office.destination));
  set("out_wtag2", Value::text(office.deviceMode));
  set("out_wpaper", Value::number(9));

  std::string none = layoutFile("NONE.FRX");
  // The marker stands in the last record and in mixed case, so the search has to go beyond the
  // header and ignore letter case.
  std::string destination = layoutFile("DEST.FRX", "", "#Do not replace printer destination information");
  std::string both = layoutFile("BOTH.FRX", "#DO NOT REPLACE PRINTER ATTRIBUTES INFORMATION",
                                "keep: #do not replace printer destination information");
  rt::Session& s = rt::session();
  s.select(0);
  rt::WorkArea& mine = s.createTable(dir.file("MINE.DBF"), {field("NAME", 'C', 10)});
  // The area number is kept because writing a layout opens it as a table, and the caller's
  // selected area has to survive that.
  const int selected = mine.number();

  ASSERT_TRUE(stuff(none));
  rpt::LayoutRecord h = headerOf(none);
  EXPECT_EQ(h.tag, office.destination);
  EXPECT_EQ(h.tag2, office.deviceMode);
  EXPECT_EQ(h.expr, kProperties) << "the properties stay";

  ASSERT_TRUE(stuff(destination));
  h = headerOf(destination);
  EXPECT_EQ(h.tag, "old destination");
  EXPECT_EQ(h.tag2, office.deviceMode);
  // With the destination kept and the device mode replaced, the properties shrink to what
  // fnDestination gives for the destination kind. Without markers, as in the case above, they stay
  // whole.
  EXPECT_EQ(h.expr, "DRIVER=winspool\r\nDEVICE=Old Laser\r\nOUTPUT=IP_10.0.0.9\r\n") << "the attribute lines are gone";

  // Both files are read before the call, since the memo texts live in the FRT and a rewrite could
  // show there alone.
  const std::string frx = slurp(both), frt = slurp(dir.file("BOTH.FRT"));
  EXPECT_TRUE(stuff(both));
  // The strings are compared inside EXPECT_TRUE, so a failure does not print the binary contents.
  // The call still reports success, although it had nothing to write.
  EXPECT_TRUE(slurp(both) == frx && slurp(dir.file("BOTH.FRT")) == frt) << "both markers: the files as they were";

  // This layout has records for DOS only, so there is no WINDOWS header to fill: the call answers
  // false, names the file in its message and leaves the bytes alone.
  rpt::Layout dos = rpt::Layout::create(rpt::Layout::Kind::Report, "DOS");
  dos.save(dir.file("DOS.FRX"));
  const std::string dosBytes = slurp(dir.file("DOS.FRX"));
  EXPECT_FALSE(stuff(dir.file("DOS.FRX")));
  EXPECT_NE(lastMessage().find("Could not find WINDOWS records in"), std::string::npos);
  EXPECT_NE(lastMessage().find("DOS.FRX"), std::string::npos);
  EXPECT_TRUE(slurp(dir.file("DOS.FRX")) == dosBytes);

  EXPECT_EQ(s.selected(), selected) << "the area selected before is selected again";
  EXPECT_EQ(s.find("NONE"), nullptr) << "the layout is closed";
}

TEST_F(PrinterTags, WhichPrinterIsWritten) {
  // The two pairs differ in printer, paper and orientation, so the tags in the header show which
  // one was picked.
  const plat::PrinterTags request = pairFor("Plotter", 8, 2), preference = pairFor("Office", 1, 1);
  std::string office, officeMode;
  // The default printer's pair is fetched once before the loop, as the expected value for the case
  // where neither paper is set.
  ASSERT_TRUE(plat::vxdefprint(office, officeMode));
  struct Case {
    const char* what;
    bool services;
    int requestPaper;
    bool useDefault;
    int preferencePaper;
    plat::PrinterTags expected;
  };
  // The choice runs in order: the request's pair if it has a paper and does not ask for the
  // default options, then the preference's pair if that has a paper, then the default printer.
  // With the services off none of these is used, and the tags are written empty.
  const Case cases[] = {
      {"the request's own", true, 8, false, 1, request},
      {"the request uses the default options: the preference's", true, 8, true, 1, preference},
      {"the request has no paper: the preference's", true, 0, false, 1, preference},
      {"neither has a paper: the default printer's", true, 8, true, 0, {office, officeMode}},
      {"no printer services: empty tags", false, 8, false, 1, {}},
  };
  // Settings last from one case to the next, so all of them are written on each pass.
  for (const Case& c : cases) {
    set("pg_loadlibs", Value::logical(c.services));
    set("out_wtag", Value::text(request.destination));
    set("out_wtag2", Value::text(request.deviceMode));
    set("out_wpaper", Value::number(c.requestPaper));
    set("out_wdftpr", Value::logical(c.useDefault));
    set("pf_wtag", Value::text(preference.destination));
    set("pf_wtag2", Value::text(preference.deviceMode));
    set("pf_wpaper", Value::number(c.preferencePaper));
    // The layout is made afresh under the same name each time, so the old tags are back before the
    // next pair is written.
    std::string path = layoutFile("PICK.FRX");
    ASSERT_TRUE(stuff(path)) << c.what;
    rpt::LayoutRecord h = headerOf(path);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((plat::PrinterTags{h.tag, h.tag2}), c.expected) << c.what;
  }

  // No default printer to fall back on: false, and the layout as it was.
  set("pg_loadlibs", Value::logical(true));
  set("pf_wpaper", Value::number(0));
  set("out_wpaper", Value::number(0));
  // This replaces the fixture's printers until the end of the test. Both papers are zero by now,
  // so the search gets as far as the default printer and finds none.
  plat::UsePrinters nothing(std::make_shared<plat::FakePrinters>(std::vector<plat::PrinterInfo>{}, ""));
  std::string path = layoutFile("NOPRINTER.FRX");
  const std::string bytes = slurp(path);
  EXPECT_FALSE(stuff(path));
  EXPECT_EQ(lastMessage(), "There Are no printers installed.");
  EXPECT_TRUE(slurp(path) == bytes) << "the layout is untouched";
}

TEST_F(PrinterTags, ALayoutHeldByAnotherProcessIsTriedAgainThenLeft) {
  set("pf_wtag", Value::text("d")), set("pf_wtag2", Value::text("m")), set("pf_wpaper", Value::number(1));
  std::string path = layoutFile("HELD.FRX");
  rt::UseOptions mo;
  mo.alias = "VXMSGSVC", mo.area = 0;
  rt::session().use(dir.file("VXMSGSVC.DBF"), mo);
  // The other holder takes the file exclusively, so each attempt to open the layout is refused
  // until letGo().
  shell::testing::OtherUser other(path, shell::testing::OtherUser::Exclusive);
  ASSERT_TRUE(other.ready());
  int sleeps = 0;
  // Waiting only moves the test clock and counts the calls, so the test does not really sleep.
  t->clock().sleep = [&](int64_t ms) {
    t.nowMillis() += ms;
    ++sleeps;
  };
  // The answers are queued beforehand because the call does not return to the test between its
  // attempts.
  host->queue({Answer::button(1), Answer::button(1), Answer::button(1)});
  EXPECT_FALSE(stuff(path));
  EXPECT_EQ(sleeps, 2) << "three attempts (vx_wait) with a wait between them";
  // The file must be released before headerOf opens it. The old tag then shows that no attempt
  // wrote anything.
  other.letGo();
  EXPECT_EQ(headerOf(path).tag, "old destination");
}

TEST_F(PrinterTags, DefaultPrinterAndItsFailures) {
  Value d, m;
  // The two values are outputs here: the call fills them with the destination and the device mode.
  ASSERT_TRUE(vxwinprn(k_dftprinter, d, m).asLogical());
  EXPECT_EQ(plat::vxqdevname(d.asString(), 2), "Office");
  // Item 8 of the device mode is the paper, and 9 is the first one in Office's list.
  EXPECT_EQ(plat::vxqdevmode(m.asString(), 8), 9);

  {
    // The block limits the empty printer list; at its end the fixture's printers are in force
    // again.
    plat::UsePrinters none(std::make_shared<plat::FakePrinters>(std::vector<plat::PrinterInfo>{}, ""));
    EXPECT_FALSE(vxwinprn(k_dftprinter, d, m).asLogical());
    EXPECT_EQ(lastMessage(), "There Are no printers installed.");
    EXPECT_TRUE(t->names().value("pg_loadlibs").asLogical()) << "no printers is no failure of the services";
  }

  plat::UsePrinters broken(std::make_shared<BrokenPrinters>());
  // The count is taken before the call, so the check below proves exactly one new message instead
  // of finding an older one.
  const size_t shown = messages().size();
  EXPECT_FALSE(vxwinprn(k_dftprinter, d, m).asLogical());
  // A failed call leaves no pair behind: both outputs are empty, although the first call in this
  // test had filled them.
  EXPECT_EQ(d.asString(), "");
  EXPECT_EQ(m.asString(), "");
  EXPECT_EQ(messages().size(), shown + 1);
  // An exception from the services switches this setting off, while an empty printer list above
  // left it on.
  EXPECT_FALSE(t->names().value("pg_loadlibs").asLogical()) << "the services are off for the rest of the run";
  // From now on layouts get empty tags, never a made-up printer.
  set("pf_wtag", Value::text("d")), set("pf_wtag2", Value::text("m")), set("pf_wpaper", Value::number(1));
  std::string path = layoutFile("AFTER.FRX");
  // Writing still succeeds with the services off. The preference's pair is set and has a paper,
  // yet the tags come out empty.
  ASSERT_TRUE(stuff(path));
  EXPECT_EQ(headerOf(path).tag, "");
  EXPECT_EQ(headerOf(path).tag2, "");
}

TEST_F(PrinterTags, PrinterDialog) {
  plat::PrinterSetup plotter;
  plotter.printer = "Plotter", plotter.paperCode = 8, plotter.orientation = 2;

  // Not on a pair the dialog can start on: the default printer's, and the dialog once more.
  Value d = Value::text(""), m = Value::text("");
  // The choice is queued first, because the dialog opens and closes within the call.
  host->queue(Answer::printerChoice(plotter));
  ASSERT_TRUE(vxwinprn(k_modprinter, d, m).asLogical());
  // Just one dialog reaches the host, although the call started from an empty pair.
  EXPECT_EQ(host->texts(rt::Shown::Kind::PrinterDialog).size(), 1u);
  EXPECT_EQ(plat::vxqdevname(d.asString(), 2), "Plotter");
  // Item 7 of the device mode is the orientation; 2 is the landscape chosen in the dialog.
  EXPECT_EQ(plat::vxqdevmode(m.asString(), 7), 2);

  // A choice that names no printer fails: the pair given is put back.
  const plat::PrinterTags office = pairFor("Office", 9, 1);
  // The call starts from a complete pair this time, so the pair put back after the failure can be
  // compared in full.
  d = Value::text(office.destination), m = Value::text(office.deviceMode);
  plat::PrinterSetup gone;
  gone.printer = "Gone";
  host->queue(Answer::printerChoice(gone));
  EXPECT_FALSE(vxwinprn(k_modprinter, d, m).asLogical());
  EXPECT_EQ(lastMessage(), "Windows Printer Problem");
  EXPECT_EQ((plat::PrinterTags{d.asString(), m.asString()}), office);

  // Cancelled: done, the pair as it was.
  host->queue(Answer::cancel());
  // Cancelling also returns true, so a caller cannot tell it from a choice by the result; only the
  // unchanged pair shows it.
  EXPECT_TRUE(vxwinprn(k_modprinter, d, m).asLogical());
  EXPECT_EQ((plat::PrinterTags{d.asString(), m.asString()}), office);
}

TEST_F(PrinterTags, ALayoutPrintsOnThePaperOfThePrinterWrittenIntoIt) {
  // A layout that says Letter portrait in its properties, with one field over a small table.
  rpt::Layout l = rpt::Layout::create(rpt::Layout::Kind::Report);
  // These properties ask for another paper and orientation than the tags written later, so the
  // page size shows which of the two was followed.
  l.records().front().expr = "DRIVER=winspool\r\nORIENTATION=1\r\nPAPERSIZE=1\r\n";
  rpt::LayoutRecord f;
  f.objtype = rpt::obj::Field, f.expr = "name", f.vpos = 2500, f.hpos = 1000, f.height = 1800, f.width = 20000;
  f.fontface = "Arial", f.fontsize = 10;
  l.records().push_back(f);
  l.save(dir.file("PAGE.FRX"));
  rt::Session& s = rt::session();
  s.select(0);
  rt::WorkArea& rows = s.createTable(dir.file("ROWS.DBF"), {field("NAME", 'C', 20)});
  rows.appendBlank();
  rows.replace("name", Value::text("A4 landscape"));
  // The record pointer is put on the first row before the layout runs over the table.
  rows.goTop();
  const int data = rows.number();

  plat::PrinterTags a4 = pairFor("Office", 9, 2);
  set("out_wtag", Value::text(a4.destination)), set("out_wtag2", Value::text(a4.deviceMode));
  set("out_wpaper", Value::number(9));
  ASSERT_TRUE(stuff(dir.file("PAGE.FRX")));
  // The layout is run without naming a table, so its field "name" depends on this area still being
  // selected after the tags were written.
  ASSERT_EQ(s.selected(), data);
  rpt::Document doc = rpt::runLayout(rpt::Layout::open(dir.file("PAGE.FRX")));
  // Landscape swaps the sides of A4: the width is 116929 and the height 82677, though the
  // properties still say paper 1 upright.
  EXPECT_EQ(doc.pageWidth, 116929);
  EXPECT_EQ(doc.pageHeight, 82677);
  EXPECT_TRUE(doc.landscape);
  // The result is not inspected; the step fails the test only by throwing.
  rpt::writePdf(doc, dir.file("page.pdf"));

  // A device-mode tag that does not read leaves the page to the properties.
  set("out_wtag2", Value::text("not a tag"));
  // Writing does not check that the tag can be read, so this succeeds. The properties were left
  // whole, since the layout has no keep markers, and they now give Letter portrait with a width of
  // 85000.
  ASSERT_TRUE(stuff(dir.file("PAGE.FRX")));
  doc = rpt::runLayout(rpt::Layout::open(dir.file("PAGE.FRX")));
  EXPECT_EQ(doc.pageWidth, 85000);
  EXPECT_FALSE(doc.landscape);
}

TEST(Destination, LinesOfEachKind) {
  // The flag picks the lines: true gives those that start with the destination words, false gives
  // the others. Together the two results hold every line of the input once.
  EXPECT_EQ(fnDestination(kProperties, true), "DRIVER=winspool\r\nDEVICE=Old Laser\r\nOUTPUT=IP_10.0.0.9\r\n");
  EXPECT_EQ(fnDestination(kProperties, false), "ORIENTATION=1\r\nPAPERSIZE=1\r\nCOPIES=2\r\n");
  EXPECT_EQ(fnDestination("device=lower\rORIENTATION=2", true), "") << "the words are matched in capitals only";
  // A word in small letters is not recognised, so its line falls to the other kind. A lone
  // carriage return also separates lines, and the result has CR LF in any case.
  EXPECT_EQ(fnDestination("device=lower\rORIENTATION=2", false), "device=lower\r\nORIENTATION=2\r\n");
  // The line has 7 + 300 = 307 characters and is cut after 254. The first piece still starts with
  // DEVICE= and counts as destination; the other 53 characters carry no such word and go to the
  // attributes.
  std::string longLine = "DEVICE=" + std::string(300, 'x');
  EXPECT_EQ(fnDestination(longLine, true), longLine.substr(0, 254) + "\r\n");
  EXPECT_EQ(fnDestination(longLine, false), longLine.substr(254) + "\r\n");
  EXPECT_EQ(fnDestination("", true), "");
}

}  // namespace
}  // namespace layout
