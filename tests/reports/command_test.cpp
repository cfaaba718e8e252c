// Report commands: REPORT FORM and LABEL FORM from a script, the layout named by a variable and resolved on
// each run, text printed as it is, the printer target's errors, kvsh report, and the preview window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <fstream>

#include "builder.h"
#include "reports/command.h"
#include "reports/document.h"
#include "reports/engine.h"
#include "reports/painter.h"
#include "reports/preview.h"
#include "runtime/error.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/script/script.h"
#include "runtime/session/session.h"

namespace rpt {
namespace {

using rt::testing::TempDir;
using testing::Builder;
using testing::capture;

// Fills people.dbf with the names p1 to pN. The table stays open in the session, because the
// layouts use NAME without saying which table it comes from. The numbers are not padded, so a
// search for "p1" also matches p10 to p19, and the checks below are chosen with that in mind.
void people(const TempDir& dir, int n) {
  rt::FieldDef f;
  f.name = "NAME", f.type = 'C', f.width = 10;
  auto& a = rt::session().createTable(dir.file("people.dbf"), {f});
  for (int i = 1; i <= n; ++i) a.appendBlank(), a.replace("NAME", rt::Value::text("p" + std::to_string(i)));
}

// A report of one name per line, 0.5 inch each: 19 rows to a letter page.
void saveList(const std::string& file, const std::string& title) {
  Builder b;
  b.band(band::PageHeader, 3000);
  b.band(band::Detail, 5000);
  b.band(band::PageFooter, 2000);
  // The first argument counts bands from 0 in the order they were added above, so 0, 1 and 2 are
  // the page header, the detail line and the page footer. Adding a band in between shifts these
  // numbers.
  b.text(0, title, 500, 0, 30000);
  b.field(1, "NAME", 0, 0, 20000);
  b.field(2, "'Page ' + ALLTRIM(STR(_PAGENO))", 0, 0, 20000);
  b.layout().save(file);
}

// The final dash sends the text to standard output. Error messages are captured too, so a PDF that
// cannot be read gives text without the expected words. A check that something is absent would
// then pass, and needs a check for something present beside it.
std::string pdfText(const std::string& pdf) { return capture("pdftotext", "-layout '" + pdf + "' -"); }
// Reads the number after "Pages:" in pdfinfo's output. The 6 skips that label, and atoi skips the
// blanks before the digits. Without such a line the answer is -1, which equals no real page count.
int pdfPages(const std::string& pdf) {
  std::string info = capture("pdfinfo", "'" + pdf + "'");
  size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

TEST(FormCommands, ReportFormAndLabelFormRunFromAScript) {
  rt::TestRuntime t;
  TempDir dir;
  people(dir, 40);
  saveList(dir.file("list.frx"), "People");
  Builder lb(Layout::Kind::Label);
  // In the header record vpos is the number of columns, width the width of one column and height
  // the gap between two columns.
  lb.header().vpos = 2, lb.header().width = 30000, lb.header().height = 2000, lb.header().top = true;
  lb.band(band::PageHeader, 5000);
  lb.band(band::Detail, 10000);
  lb.field(1, "NAME", 0, 0, 20000);
  lb.layout().save(dir.file("tags.lbx"));
  std::string d = dir.path();
  // The condition drops the "p" and compares numbers, so p1 to p25 of the 40 rows pass. The first
  // command names the layout without its extension, the second takes it from a variable in
  // parentheses, and the third gives the full file name.
  rt::Script::compile("REPORT FORM '" + d + "/list' FOR VAL(SUBSTR(name, 2)) <= 25 RANGE 1, 1 TO FILE '" + d +
                      "/one.pdf' NOCONSOLE\n"
                      "lcLabel = '" + d + "/tags.lbx'\n"
                      "LABEL FORM (lcLabel) TO FILE '" + d + "/tags.pdf'\n"
                      "REPORT FORM '" + d + "/list.frx' SUMMARY TO FILE '" + d + "/summary.pdf'\n")
      .run();
  // RANGE 1, 1: the first of the two pages the FOR condition leaves.
  EXPECT_EQ(pdfPages(dir.file("one.pdf")), 1);
  std::string one = pdfText(dir.file("one.pdf"));
  // p20 present and p21 absent put the page break after the twentieth row. The 25 chosen rows thus
  // need two pages, and the range keeps only the first.
  EXPECT_NE(one.find("p20"), std::string::npos);
  EXPECT_EQ(one.find("p21"), std::string::npos);
  // Labels two across, ten down: 40 labels on two pages.
  EXPECT_EQ(pdfPages(dir.file("tags.pdf")), 2);
  EXPECT_NE(pdfText(dir.file("tags.pdf")).find("p40"), std::string::npos);
  // A summary run has no detail lines.
  std::string summary = pdfText(dir.file("summary.pdf"));
  // The title shows that the file was written and could be read, which gives the check for missing
  // names its meaning.
  EXPECT_NE(summary.find("People"), std::string::npos);
  EXPECT_EQ(summary.find("p1"), std::string::npos);

  // A preview where nobody can close it does not wait: the window is there until the program closes it.
  rt::Script::compile("REPORT FORM '" + d + "/list' PREVIEW").run();
  EXPECT_TRUE(PreviewWindow::anyOpen());
  // Open previews are tracked for the whole program, not per runtime, so the window has to be
  // closed here or it would still count as open in later tests.
  PreviewWindow::closeAll();
  EXPECT_FALSE(PreviewWindow::anyOpen());

  // Errors come back to the script as the run time's errors.
  struct Case {
    const char* command;
    int error;
  } cases[] = {
      {"REPORT FORM nosuch TO FILE x.pdf", rt::err::FileNotFound},
      {"REPORT FORM list TO", rt::err::Syntax},
      {"REPORT FORM list RANGE 5, 2 TO FILE x.pdf", rt::err::InvalidArgument},
      {"REPORT", rt::err::UnknownCommand},
  };
  for (const auto& c : cases) {
    // Compiling happens inside the try as well, so an error counts whether it is raised while the
    // command is parsed or while it runs. A command that raises nothing is recorded as a failure
    // and the loop goes on to the next case.
    try {
      rt::Script::compile(c.command).run();
      ADD_FAILURE() << c.command;
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), c.error) << c.command << ": " << e.message();
    }
  }
}

TEST(ReportCommands, TheLayoutVariableIsResolvedEachTimeTheCommandRuns) {
  rt::TestRuntime t;
  TempDir dir;
  people(dir, 3);
  saveList(dir.file("a.frx"), "Layout A");
  saveList(dir.file("b.frx"), "Layout B");
  // One command object serves both runs and only the variable's value changes between them. Both
  // runs write the same file, so a layout remembered from the first run would show up as "Layout
  // A" in the second.
  ReportCommand c;
  c.layoutVariable = "tmp_frxname";
  c.target = ReportCommand::Target::File;
  c.file = dir.file("out.pdf");
  for (const char* which : {"a", "b"}) {
    rt::current().names().assign("tmp_frxname", rt::Value::text(dir.file(which)));
    ASSERT_TRUE(run(c));
    EXPECT_NE(pdfText(c.file).find(std::string("Layout ") + (which[0] == 'a' ? "A" : "B")), std::string::npos);
  }
}

TEST(ReportCommands, TextIsPrintedAsItIsAndPrinterErrorsAreClear) {
  rt::TestRuntime t;
  TempDir dir;
  // Binary mode keeps the line ends and the form feed exactly as written. The stream is a
  // temporary that closes at the end of this statement, so the file is complete before it is
  // rendered.
  std::ofstream(dir.file("edited.txt"), std::ios::binary) << "first line\r\n  second\r\n\fpage two\r\n";
  ReportCommand c;
  c.kind = ReportCommand::Kind::TextPrint;
  c.layout = dir.file("edited.txt");
  Document doc = render(c);
  ASSERT_EQ(doc.pages.size(), 2u);
  EXPECT_EQ(doc.pages[0].items[1].text, "  second");
  EXPECT_EQ(doc.pages[1].items[0].text, "page two");
  c.target = ReportCommand::Target::File;
  c.file = dir.file("copy.txt");
  run(c);
  std::ifstream in(c.file, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  // The 24 characters are 12 for the first line with its line end, 10 for the second with its two
  // leading blanks, and 2 for an empty line. The source has no such empty line before its form
  // feed, so the copy is not byte for byte the same.
  EXPECT_EQ(got.substr(0, 24), "first line\r\n  second\r\n\r\n");
  EXPECT_NE(got.find("\fpage two\r\n"), std::string::npos);

  c.target = ReportCommand::Target::Printer;
  c.printer = "No Such Printer";
  try {
    run(c);
    ADD_FAILURE() << "printed";
  } catch (const rt::Error& e) {
    EXPECT_NE(e.message().find("No Such Printer"), std::string::npos) << e.message();
  }
}

TEST(ReportCommands, LongReportsShowTheirProgressAndEscStopsThemWithoutAFile) {
  rt::TestRuntime t;
  TempDir dir;
  // The test keeps its own pointer to the host, so it can read what was shown and queue keys after
  // handing it to the runtime.
  auto host = std::make_shared<rt::ScriptedHost>();
  t->setHost(host);
  people(dir, 200);  // ten pages
  saveList(dir.file("list.frx"), "People");
  ReportCommand c;
  c.layout = dir.file("list.frx");
  c.target = ReportCommand::Target::File;
  c.file = dir.file("long.pdf");
  ASSERT_TRUE(run(c));
  std::vector<std::string> progress;
  for (const auto& s : host->shown())
    if (s.kind == rt::Shown::Kind::ProgressUpdate || s.kind == rt::Shown::Kind::ProgressDestroy) progress.push_back(s.text);
  ASSERT_GE(progress.size(), 2u);
  // The first entry already names page 5, so no progress text is shown for the pages before it.
  EXPECT_NE(progress.front().find("Page 5"), std::string::npos) << progress.front();
  EXPECT_FALSE(host->progress().open);

  // The key is queued before the run starts, since run() does not return until the report is
  // finished or stopped. The new file name matters too: long.pdf exists from the first run and
  // would spoil the check that no file is left.
  host->pushKey(rt::key::Esc);
  c.file = dir.file("cancelled.pdf");
  try {
    run(c);
    ADD_FAILURE() << "not cancelled";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::Interrupted);
  }
  EXPECT_FALSE(std::filesystem::exists(c.file));
}

TEST(KvshReport, RunsALayoutOverATableOfAFolder) {
  TempDir dir;
  {
    // This block ends the runtime, and closes the tables first, before kvsh opens the same files
    // as a separate process.
    rt::TestRuntime t;
    people(dir, 30);
    rt::session().closeAll();
    saveList(dir.file("people.frx"), "From kvsh");
  }
  // With errors set to false the output can be compared exactly with the page count. The calls
  // expected to fail keep the default, so that their messages are captured.
  auto kvsh = [](const std::vector<std::string>& args, bool errors = true) {
    kvtest::RunOptions options;
    options.errors = errors;
    return kvtest::runBuilt(KV_BINARY_DIR "/bin/kvsh", args, options).output;
  };
  // The condition leaves 25 of the 30 rows, p6 to p30, which at twenty to a page makes two pages.
  // The PNG run below prints all 30 and also needs two.
  std::string out = kvsh({"report", dir.file("people.frx"), "--dir", dir.path(), "--for", "RECNO() > 5", "--pdf",
                          dir.file("k.pdf")},
                         false);
  EXPECT_EQ(out, "2 pages\n");
  EXPECT_EQ(pdfPages(dir.file("k.pdf")), 2);
  EXPECT_EQ(pdfText(dir.file("k.pdf")).find("p5\n"), std::string::npos);
  out = kvsh({"report", dir.file("people.frx"), "--dir", dir.path(), "--png", dir.file("png")}, false);
  EXPECT_EQ(out, "2 pages\n");
  EXPECT_TRUE(std::filesystem::exists(dir.file("png/page-2.png")));
  out = kvsh({"report", dir.file("nosuch.frx"), "--dir", dir.path(), "--alias", "people", "--pdf", "x.pdf"});
  EXPECT_NE(out.find("Error 1:"), std::string::npos) << out;
  EXPECT_NE(kvsh({"report", "x.frx"}).find("usage"), std::string::npos);
}

TEST(Preview, ShowsThePdfsPagesPagesFromTheKeyboardAndReportsItsClosing) {
  rt::TestRuntime t;
  TempDir dir;
  people(dir, 45);
  saveList(dir.file("list.frx"), "People");
  ReportCommand c;
  c.layout = dir.file("list.frx");
  Document doc = render(c);
  writePdf(doc, dir.file("p.pdf"));
  ensureGui();
  // Declared outside the block because the window's callback refers to it, and because it is
  // checked again after the window is destroyed: destruction must not report a second closing.
  int closings = 0;
  {
    PreviewWindow w(doc, c);
    w.onClosed = [&] { ++closings; };
    w.show();
    EXPECT_TRUE(PreviewWindow::anyOpen());
    EXPECT_EQ(w.pageCount(), pdfPages(dir.file("p.pdf")));
    EXPECT_EQ(w.pageCount(), 3);
    // sendEvent delivers the key before it returns and does not take ownership, so the event can
    // live on the stack and its effect can be checked on the next line.
    auto key = [&](int k) {
      QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
      QApplication::sendEvent(&w, &press);
    };
    key(Qt::Key_PageDown);
    // Pages count from 0, so the three pages are 0 to 2. Three presses of PageDown in all
    // therefore end on 2.
    EXPECT_EQ(w.currentPage(), 1);
    key(Qt::Key_PageDown), key(Qt::Key_PageDown);
    EXPECT_EQ(w.currentPage(), 2);  // stays on the last page
    key(Qt::Key_PageUp);
    EXPECT_EQ(w.currentPage(), 1);
    key(Qt::Key_Home);
    EXPECT_EQ(w.currentPage(), 0);
    key(Qt::Key_Plus);
    EXPECT_GT(w.zoom(), 1.0);
    // The program closes it: the caller hears of it once.
    PreviewWindow::closeAll();
    EXPECT_FALSE(PreviewWindow::anyOpen());
    EXPECT_EQ(closings, 1);
  }
  EXPECT_EQ(closings, 1);
}

TEST(Links, DirectivesBecomePdfLinksTooltipsAndAnOutline) {
  rt::TestRuntime t;
  TempDir dir;
  people(dir, 3);
  Builder b;
  b.band(band::PageHeader, 1000);
  b.band(band::Detail, 2000);
  auto& f = b.field(1, "NAME", 0, 0, 20000);
  // One comment holds several directives, one to a line, in upper or lower case, and a line
  // without a directive is ignored. The part after the equals sign is an expression evaluated for
  // each row, so the first row's link ends in p1 and the third row's outline title is P3.
  f.comment = "#UR A HREF='http://example.com/' + ALLTRIM(name)\r\n#UR TOOLTIP='About ' + ALLTRIM(name)\r\n"
              "#ur outline=UPPER(ALLTRIM(name))\r\nother comment";
  auto& g = b.field(1, "'see p1'", 0, 30000, 10000);
  g.comment = "#UR A HREF='#' + 'first'";
  auto& a = b.field(1, "''", 0, 45000, 1000);
  // Only the first record gets the anchor name "first", so the "#first" links of all three rows
  // have a single target.
  a.comment = "#UR A NAME=IIF(RECNO() = 1, 'first', '')";
  Document doc = runLayout(b.layout());
  ASSERT_EQ(doc.pages.size(), 1u);
  // The page header band holds no objects, so the first item on the page is the NAME field of the
  // first row.
  const Item& first = doc.pages[0].items[0];
  EXPECT_EQ(first.href, "http://example.com/p1");
  EXPECT_EQ(first.tooltip, "About p1");
  ASSERT_EQ(doc.outline.size(), 3u);
  EXPECT_EQ(doc.outline[2].title, "P3");
  std::string pdf = dir.file("links.pdf");
  writePdf(doc, pdf);
  std::ifstream in(pdf, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Link targets, tooltips and outline titles are not part of the page text that pdftotext prints,
  // so they are looked up in the file's raw bytes. This relies on the PDF writer leaving these
  // objects uncompressed.
  for (const char* want : {"/URI (http://example.com/p1)", "/URI (http://example.com/p3)", "/Contents (About p2)",
                           "/Outlines", "/Title (P1)", "/Title (P3)", "/Subtype /Link", "/Dest ["})
    EXPECT_NE(bytes.find(want), std::string::npos) << want;
  EXPECT_NE(pdfText(pdf).find("p2"), std::string::npos);
}

TEST(Preview, LinksGoToTheirAnchorsOrToTheCaller) {
  rt::TestRuntime t;
  Document doc;
  Page one, two;
  Item link;
  // The link covers x 1000 to 6000 and y 1000 to 2000, so the click at 2000, 1500 lands inside it.
  // The copy below starts at y 3000 and takes the click at 2000, 3500.
  link.x = 1000, link.y = 1000, link.w = 5000, link.h = 1000, link.href = "#target", link.text = "go";
  Item out = link;
  out.y = 3000, out.href = "nrtev:\\\\vxdrilldown(2, 'East', thisviewer, 'REGION', 'Region: ')";
  one.items = {link, out};
  Item anchor;
  anchor.anchor = "target", anchor.text = "here";
  two.items = {anchor};
  doc.pages = {one, two};
  ensureGui();
  PreviewWindow w(doc, ReportCommand{});
  std::string clicked;
  w.onLink = [&](const std::string& href) { clicked = href; };
  w.clickAt(2000, 1500);
  EXPECT_EQ(w.currentPage(), 1);
  // The first click moved the window to the anchor's page, so it has to go back before the second
  // link can be clicked.
  w.showPage(0);
  w.clickAt(2000, 3500);
  // A target that does not begin with "#" reaches the callback unchanged, and the window stays on
  // its page.
  EXPECT_EQ(clicked, out.href);
  EXPECT_EQ(w.currentPage(), 0);
}

}  // namespace
}  // namespace rpt
