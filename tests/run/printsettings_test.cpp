// Report printing of a run: the settings written into the character page header for the time of the
// output and put back, the page length of the lines-per-page table, the driver's start codes, and print
// jobs on the platform's printers (a fake list) with copies, page range and printers that cannot print.

#include "run/printsettings.h"

#include "platform/printers.h"
#include "runfixture.h"

namespace run {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// Sets up the variables that fnSetOutput and the document-start code read, so that each test
// changes just the values it is about. The tests drive the real print-settings code and replace
// the step that renders a command wherever they need to look at the layout in the middle of an
// output.
class PrintSettings : public testing::RunTest {
 protected:
  PrintSettings() {
    // The frame is pushed before the declarations below, so the private variables belong to it and
    // not to the frame the base fixture works in.
    frame_.emplace(t->names().pushFrame());
    for (const char* n : {"gcpprint", "gcpsetup", "gcpdriver", "gcpdev", "gcpscode", "gcpecode"}) priv(n, Value::text(""));
    priv("gnpcopies", Value::number(1));
    priv("gnpstart", Value::number(1));
    priv("gnpend", Value::number(32767));
    priv("gnrptpform", Value::number(2));
    priv("ret_val", Value::logical(true));
    priv("ed_frxname", Value::text(dir.file("out/run.frx")));
    t->names().declarePrivate("gapsettings");
    // All nine settings start as numeric zero. For element 1, the page length, zero means that the
    // length is looked up in pg_maxlpp, which is filled below.
    t->names().dimension("gapsettings", 9).fill(Value::number(0));
    t->names().declarePublic("pg_maxlpp");
    rt::Array& lpp = t->names().dimension("pg_maxlpp", 4, 5);
    // Each row is paper size, orientation and lines per page. The letter travels through the
    // double array as its character code and is cast back to a letter when the row is stored;
    // columns 4 and 5 of pg_maxlpp are not filled.
    const double rows[4][3] = {{1, 'P', 66}, {1, 'L', 51}, {3, 'P', 70}, {3, 'L', 49}};
    for (size_t r = 0; r < 4; ++r) {
      lpp.at(r + 1, 1) = Value::number(rows[r][0]);
      lpp.at(r + 1, 2) = Value::text(std::string(1, static_cast<char>(rows[r][1])));
      lpp.at(r + 1, 3) = Value::number(rows[r][2]);
    }
  }
  // The replaced runCommand can hold references to locals of a test body, so it must not stay
  // installed for the next test.
  ~PrintSettings() override { output::resetReportServices(); }
  rt::Array& settings() { return t->names().array("gapsettings"); }
  // The command names its layout through the variable ed_frxname, not by path, so a test that
  // saves another layout under that name needs no new command. The text file name is filled in for
  // printer targets too.
  rpt::ReportCommand command(rpt::ReportCommand::Target target = rpt::ReportCommand::Target::File) {
    rpt::ReportCommand c;
    c.layoutVariable = "ed_frxname";
    c.target = target;
    c.file = dir.file("out/run.txt");
    return c;
  }
  // The DOS header as the output saw it.
  void watchHeader(std::vector<rpt::LayoutRecord>& seen) {
    // Takes the place of rendering: the layout is read from disk while fnSetOutput is still
    // running, the one moment when the settings are in the file. Records are copied into seen
    // because the opened layout ends with the callback, and seen has to outlive the fnSetOutput
    // call.
    output::reportServices().runCommand = [&seen](const rpt::ReportCommand& c, rpt::PrintJob*) {
      const rpt::Layout l = rpt::Layout::open(rpt::layoutFile(c));
      for (const auto& r : l.records())
        if (r.platform == "DOS" && r.objtype == 1 && r.objcode == 53) seen.push_back(r);
      return true;
    };
  }
  std::optional<rt::Names::Frame> frame_;
};

TEST_F(PrintSettings, PageLengthZeroTakesTheLinesOfThePaperAndOrientation) {
  // The saved header has height 60, a number that is not in pg_maxlpp, so an expected 66, 51 or 49
  // cannot come from an untouched header.
  layoutWith(true, true).save(value("ed_frxname"));
  const struct Case {
    int size, landscape;
    double lines;
  } cases[] = {{1, 2, 66}, {1, 3, 66}, {1, 1, 51}, {3, 1, 49}, {0, 2, 66}};
  std::vector<rpt::LayoutRecord> seen;
  watchHeader(seen);
  for (const Case& c : cases) {
    settings().at(1) = Value::number(0);
    settings().at(4) = Value::number(c.landscape);
    settings().at(5) = Value::number(c.size);
    ASSERT_TRUE(fnSetOutput("File", {command()}));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(c.lines, seen.back().height) << c.size << " " << c.landscape;
    EXPECT_EQ(0, settings().at(1).asNumber()) << "the page length set aside comes back";
  }
}

TEST_F(PrintSettings, HeaderHoldsTheSettingsOnlyDuringTheOutput) {
  layoutWith(true, true).save(value("ed_frxname"));
  // Element 1 is the page length, 6 the offset, 7 the top margin and 8 the bottom margin. All
  // differ from what layoutWith writes (60, 2, 1, 3), and both eject flags are expected reversed,
  // so a setting that was not carried over shows up.
  const double put[9] = {50, 0, 2, 2, 1, 7, 4, 5, 2};
  for (size_t i = 0; i < 9; ++i) settings().at(i + 1) = Value::number(put[i]);
  std::vector<rpt::LayoutRecord> seen;
  watchHeader(seen);
  ASSERT_TRUE(fnSetOutput("File", {command()}));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(50, seen[0].height);
  EXPECT_EQ(7, seen[0].offset);
  EXPECT_EQ(4, seen[0].topmargin);
  EXPECT_EQ(5, seen[0].botmargin);
  EXPECT_FALSE(seen[0].ejectbefor);
  EXPECT_TRUE(seen[0].ejectafter);
  const rpt::LayoutRecord* after = dosHeader(rpt::Layout::open(value("ed_frxname")));
  ASSERT_NE(nullptr, after);
  EXPECT_EQ(60, after->height);
  EXPECT_EQ(2, after->offset);
  EXPECT_EQ(1, after->topmargin);
  EXPECT_EQ(3, after->botmargin);
  EXPECT_TRUE(after->ejectbefor);
  EXPECT_FALSE(after->ejectafter);
}

TEST_F(PrintSettings, LayoutWithoutCharacterHeaderIsLeftAlone) {
  layoutWith(true, false).save(value("ed_frxname"));
  const std::string before = bytes(value("ed_frxname"));
  // A length of 40 would change a character header if there were one; comparing the whole file
  // shows that nothing was written to it.
  settings().at(1) = Value::number(40);
  output::reportServices().runCommand = [](const rpt::ReportCommand&, rpt::PrintJob*) { return true; };
  ASSERT_TRUE(fnSetOutput("File", {command()}));
  EXPECT_EQ(before, bytes(value("ed_frxname")));
}

// The stripes are named as the generator writes them: the layout name, the letter and ".FRX".
TEST_F(PrintSettings, CrossTabStripesGetTheirHeights) {
  set("glxtab", Value::logical(true));
  // No file is saved under this name. It supplies the layout name from which the stripes A and B
  // are found.
  assignValue("ed_frxname", Value::text(dir.file("out/xtab.frx")));
  layoutWith(true, true).save(dir.file("out/xtabA.FRX"));
  layoutWith(true, true).save(dir.file("out/xtabB.FRX"));
  settings().at(1) = Value::number(33);
  std::vector<rpt::LayoutRecord> seen;
  // Each of the two commands reads both stripes, which gives four records. The first two come from
  // the first command, so a height of 33 in both shows that stripe B is already set before stripe
  // A is printed.
  output::reportServices().runCommand = [&](const rpt::ReportCommand&, rpt::PrintJob*) {
    for (const char* s : {"out/xtabA.FRX", "out/xtabB.FRX"}) seen.push_back(*dosHeader(rpt::Layout::open(dir.file(s))));
    return true;
  };
  rpt::ReportCommand a = command(), b = command();
  // With the variable name empty, each command points to its stripe by path alone.
  a.layoutVariable.clear(), b.layoutVariable.clear();
  a.layout = dir.file("out/xtabA.FRX"), b.layout = dir.file("out/xtabB.FRX");
  ASSERT_TRUE(fnSetOutput("File", {a, b}));
  ASSERT_EQ(4u, seen.size());
  EXPECT_EQ(33, seen[0].height);
  EXPECT_EQ(33, seen[1].height);
  EXPECT_EQ(60, dosHeader(rpt::Layout::open(dir.file("out/xtabB.FRX")))->height);
}

TEST_F(PrintSettings, DocumentStartJoinsTheDriverParameters) {
  std::vector<Value> p(45, Value::text(""));
  // Driver parameters are counted from 1 as in gapdparms, the vector from 0.
  const auto param = [&](int i, const char* v) { p[static_cast<size_t>(i - 1)] = Value::text(v); };
  param(3, "<3>"), param(10, "<10>"), param(8, "<8>"), param(25, "<25>"), param(26, "<26>"), param(45, "<45>");
  // Element 41 holds a repeat count as text and element 22 the text to repeat, so "3" and "<22>"
  // give <22><22><22>. Element 7 closes the string, after the repeats.
  param(7, "<7>"), param(41, "3"), param(22, "<22>");
  array("gapdparms", p);
  EXPECT_EQ("<3><10><8><25><26><45><22><22><22><7>", fnPDDocSt(66, 80));
  // A filled element 40 takes the place of element 22 as the repeated text, with the same count.
  t->names().array("gapdparms").at(40) = Value::text("<40>");
  EXPECT_EQ("<3><10><8><25><26><45><40><40><40><7>", fnPDDocSt(66, 80));
  t->names().array("gapdparms").at(40) = Value::text("");
  t->names().array("gapdparms").at(22) = Value::text("");
  t->names().array("gapdparms").at(41) = Value::text("2");
  // With 40 and 22 both empty, a carriage return and line feed is repeated instead, here twice for
  // the count "2".
  EXPECT_EQ("<3><10><8><25><26><45>\r\n\r\n<7>", fnPDDocSt(66, 80));
  EXPECT_EQ("<3>", fnPDDocEnd());
}

// Adds a fake printer list and a result cursor, so that commands are really rendered and end up as
// jobs that can be inspected. The base constructor runs first and has already set ed_frxname,
// which the layout is saved under.
class Printing : public PrintSettings {
 protected:
  Printing() {
    // "office" is the default printer, "stopped" is listed but cannot print, and "lp0" can be
    // reached only by naming it.
    printers_ = std::make_shared<plat::FakePrinters>(
        std::vector<plat::PrinterInfo>{plat::fakePrinter("office"), plat::fakePrinter("stopped", {1}, false),
                                       plat::fakePrinter("lp0")},
        "office");
    use_.emplace(printers_);
    // A report of one record per three inches: 20 records make seven pages.
    layoutWith(true, false, 30000).save(value("ed_frxname"));
    // Created last so that the cursor is the selected work area when a test starts its output.
    result(20);
  }
  std::shared_ptr<plat::FakePrinters> printers_;
  std::optional<plat::UsePrinters> use_;
};

TEST_F(Printing, CopiesAndPageRangeReachTheJobAndAreResetAfterwards) {
  assignValue("gnpcopies", Value::number(2));
  assignValue("gnpstart", Value::number(3));
  assignValue("gnpend", Value::number(5));
  const auto c = command(rpt::ReportCommand::Target::Printer);
  ASSERT_TRUE(fnSetOutput("Printer", {c, c}));
  ASSERT_EQ(1u, printers_->jobs().size()) << "both commands print in one job";
  const auto& job = printers_->jobs()[0];
  EXPECT_EQ("office", job.printer);
  EXPECT_EQ(2, job.options.copies);
  // Three pages from each of two commands make 6. The two copies are passed as a job option and do
  // not multiply the page count.
  EXPECT_EQ(6, job.pages) << "pages 3 to 5 of each command";
  EXPECT_EQ(1, number("gnpcopies"));
  EXPECT_EQ(1, number("gnpstart"));
  EXPECT_EQ(32767, number("gnpend"));
}

TEST_F(Printing, CharacterLayoutPrintsTextOnItsDeviceQueue) {
  layoutWith(false, true).save(value("ed_frxname"));
  assignValue("gnrptpform", Value::number(1));
  assignValue("gcpdev", Value::text("LPT 1"));
  t->names().declarePublic("pg_prntdev");
  // Column 1 is matched with the device in gcpdev and column 2 names the queue. Since lp0 is not
  // the default printer, a job there shows that the table was used.
  rt::Array& dev = t->names().dimension("pg_prntdev", 1, 2);
  dev.at(1, 1) = Value::text("LPT 1");
  dev.at(1, 2) = Value::text("SET PRINTER TO NAME lp0");
  ASSERT_TRUE(fnSetOutput("Printer", {command(rpt::ReportCommand::Target::Printer)}));
  ASSERT_EQ(1u, printers_->jobs().size());
  EXPECT_EQ("lp0", printers_->jobs()[0].printer);
  EXPECT_EQ(plat::FakePrinters::Job::Kind::Raw, printers_->jobs()[0].kind);
}

TEST_F(Printing, NonEnglishInstallationPrintsCharacterLayoutsOnlyWhenTheUserAgrees) {
  layoutWith(false, true).save(value("ed_frxname"));
  assignValue("gnrptpform", Value::number(1));
  assignValue("gcpdev", Value::text("LPT 1"));
  t->names().declarePublic("pg_prntdev");
  rt::Array& dev = t->names().dimension("pg_prntdev", 1, 2);
  dev.at(1, 1) = Value::text("LPT 1");
  dev.at(1, 2) = Value::text("SET PRINTER TO NAME lp0");
  set("vx_english", Value::logical(false));
  // The answer has to be queued before the call, because the question is asked while fnSetOutput
  // runs.
  host->queue(rt::Answer::caption("No"));
  EXPECT_FALSE(fnSetOutput("Printer", {command(rpt::ReportCommand::Target::Printer)}));
  EXPECT_TRUE(printers_->jobs().empty());
  host->queue(rt::Answer::caption("Yes"));
  // The second run starts from a true ret_val, whatever the refused run left in it.
  assignValue("ret_val", Value::logical(true));
  EXPECT_TRUE(fnSetOutput("Printer", {command(rpt::ReportCommand::Target::Printer)}));
  // The fake list keeps its jobs between runs, so exactly one means that the refused run added
  // none.
  EXPECT_EQ(1u, printers_->jobs().size());
}

TEST_F(Printing, PrinterThatCannotPrintFailsTheRunWithAMessage) {
  const struct Case {
    const char* what;
    bool character;
    const char* device;  // the queue the device names
  } cases[] = {{"graphical, stopped", false, "stopped"},
               {"graphical, absent", false, "nowhere"},
               {"character, stopped", true, "stopped"},
               {"character, absent", true, "nowhere"}};
  t->names().declarePublic("pg_prntdev");
  rt::Array& dev = t->names().dimension("pg_prntdev", 1, 2);
  dev.at(1, 1) = Value::text("LPT 1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dev.at(1, 2) = Value::text(std::string("SET PRINTER TO NAME ") + c.device);
    // Overwrites the layout of the previous case, leaving either the graphical or the character
    // part alone in the file; gnrptpform below is set to match, 1 for character and 2 for
    // graphical.
    layoutWith(!c.character, c.character, 30000).save(value("ed_frxname"));
    assignValue("gnrptpform", Value::number(c.character ? 1 : 2));
    assignValue("gcpdev", Value::text("LPT 1"));
    assignValue("ret_val", Value::logical(true));
    rpt::ReportCommand p = command(rpt::ReportCommand::Target::Printer);
    // A graphical report gets its printer in the command itself, while a character one finds the
    // same queue through pg_prntdev.
    if (!c.character) p.printer = c.device;
    // Messages pile up over the cases, so each case is measured against the count before its own
    // run.
    const size_t shown = messages().size();
    EXPECT_FALSE(fnSetOutput("Printer", {p}));
    EXPECT_FALSE(flag("ret_val"));
    EXPECT_GT(messages().size(), shown);
    EXPECT_TRUE(printers_->jobs().empty());
  }
}

// A machine without any printer: a report or label sent to the printer fails at its print step with the
// message of the default printer's query, said once, before anything is rendered; no job is sent.
TEST_F(Printing, WithoutAnyPrinterTheReportIsNotRenderedAndNoJobIsSent) {
  auto none = std::make_shared<plat::FakePrinters>(std::vector<plat::PrinterInfo>{}, "");
  use_.reset();
  use_.emplace(none);
  int rendered = 0;
  // Returns true whenever it is called, so a failed run cannot be blamed on the rendering, and the
  // counter shows whether it was reached at all.
  output::reportServices().runCommand = [&rendered](const rpt::ReportCommand&, rpt::PrintJob*) { return ++rendered > 0; };
  for (auto kind : {rpt::ReportCommand::Kind::Report, rpt::ReportCommand::Kind::Label}) {
    SCOPED_TRACE(kind == rpt::ReportCommand::Kind::Report ? "report" : "label");
    assignValue("ret_val", Value::logical(true));
    rpt::ReportCommand p = command(rpt::ReportCommand::Target::Printer);
    p.kind = kind;
    const size_t shown = messages().size();
    EXPECT_FALSE(fnSetOutput("Printer", {p}));
    EXPECT_FALSE(flag("ret_val"));
    // Exactly one more message is required, not just at least one, so a message repeated by a
    // later step would fail here.
    ASSERT_EQ(messages().size(), shown + 1);
    EXPECT_EQ(messages().back(), "There Are no printers installed.");
  }
  EXPECT_EQ(rendered, 0);
  EXPECT_TRUE(none->jobs().empty());
}

}  // namespace
}  // namespace run
