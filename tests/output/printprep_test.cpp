// Print preparation and installed printers over real VXPRINTF and VXPDSETF tables in a temporary folder,
// with a scripted "Printer Setup" dialog of the printer driver and a scripted "Print Settings" dialog:
// the page rules, the dialog's rules and results, the write-back, the setups and the printer manager.

#include "output/printprep.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../shell/otheruser.h"
#include "../shell/shellfixture.h"
#include "../shell/standins.h"
#include "model/prefprocs.h"
#include "output/pdsetup.h"
#include "output/printers.h"
#include "output/printwindows.h"
#include "outputapp.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "shell/values.h"
#include "../support/programs.h"

namespace output {
namespace {

namespace fs = std::filesystem;
using rt::Answer;
using rt::Value;
using shell::textSetting;
using shell::testing::StandIn;
using SetupDialog = StandIn<PdSetupForm>;
using SettingsDialog = StandIn<PrintPreparation>;

// Builds the seven attributes in their fixed order. As the cases below use them, -1 as pitch or
// orient means that the printer cannot do it, pitch 3 means compressed by default and orient 2
// landscape by default. The letters in sizes say Y or N for the page sizes 1 to 5.
std::vector<Value> attrs(const std::string& name, double pitch, double size, const std::string& sizes, double orient,
                         double top, double lpi) {
  return {Value::text(name), Value::number(pitch), Value::number(size), Value::text(sizes),
          Value::number(orient), Value::number(top), Value::number(lpi)};
}

// The default printer as the loaded set holds it, and as its VXPREFER row stores it.
std::string userprn() { return std::string(shell::text::trimAll(textSetting("pf_userprn"))); }
// Reads the row that is current in the open VXPREFER area. Compared with userprn(), it shows
// whether a change was stored or merely made in memory.
std::string storedUserprn() {
  return std::string(shell::text::trimAll(rt::session().byAlias("VXPREFER").get("pf_userprn").asString()));
}

// Reads a table with dbfread and answers what the script prints.
std::string dbfread(const std::string& folder, const std::string& body) {
  const std::string script = folder + "/read.py";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before Python starts. Each call overwrites the script of the one before.
  std::ofstream(script) << "import dbfread\n" << body;
  return kvtest::runPython(script).output;
}

class Printing : public shell::testing::ShellFixture {
 public:
  using ShellFixture::dir, ShellFixture::host, ShellFixture::set, ShellFixture::messages, ShellFixture::t;
  Printing() {
    fs::current_path(dir.path());
    set("vx_wait", Value::number(1));
    set("vx_seclvl", Value::text("*"));
    set("pf_prtrdef", Value::logical(false));
    set("pf_userprn", Value::text(""));
    set("pf_width", Value::number(0));
    set("pg_paglin", Value::number(66));
    set("pg_prntfl", Value::text(dir.file("VXPRINTF.DBF")));
    set("pg_prntres", Value::text(dir.file("VXPDSETF.DBF")));
    set("out_sendto", Value::text("Printer"));
    set("out_type", Value::text("Report-Columns"));
    set("out_printr", Value::text(""));
    set("out_prndlg", Value::logical(true));
    set("pg_wprndlg", Value::logical(true));
    set("run_opt", Value::text("RUN"));
    // The lines-per-page table.
    const double rows[][5] = {{1, 'P', 66, 80, 132}, {1, 'L', 51, 105, 176}, {2, 'P', 84, 80, 132},
                              {2, 'L', 51, 135, 225}, {3, 'P', 70, 77, 129}, {3, 'L', 49, 112, 186}};
    // Each row holds page size, orientation, lines, and the columns that fit in normal and in
    // compressed print. For size 1 portrait that is 66 lines with 80 or 132 columns, and landscape
    // 51 lines with 105 or 176. The page rules tested below follow from these numbers.
    t->names().declarePublic("pg_maxlpp");
    rt::Array& a = t->names().dimension("pg_maxlpp", 6, 5);
    // The table is one of doubles, so the letters P and L are held as their character codes. The
    // second column is turned back into text, the others stay numbers.
    for (size_t r = 0; r < 6; ++r)
      for (size_t c = 0; c < 5; ++c)
        a.at(r + 1, c + 1) = c == 1 ? Value::text(std::string(1, static_cast<char>(rows[r][c]))) : Value::number(rows[r][c]);
    t->names().declarePublic("pg_prntdev");
    rt::Array& d = t->names().dimension("pg_prntdev", 2, 2);
    // The first column is the name offered to the user, the second the address that goes with it.
    d.at(1, 1) = Value::text("LPT1"), d.at(1, 2) = Value::text("LPT1:");
    d.at(2, 1) = Value::text("Office queue"), d.at(2, 2) = Value::text("office");
    rt::session().createTable(dir.file("VXPRINTF.DBF"), {{"PRID", 'C', 10, 0},
                                                         {"DESCR", 'C', 100, 0},
                                                         {"SETUPNAME", 'C', 40, 0},
                                                         {"DEVADDR", 'C', 100, 0},
                                                         {"ATTRIBUTES", 'M', 4, 0}});
    // Closed again because the tests and the code under test open this table by its path.
    rt::session().close(rt::session().selected());
    // The loaded report set's row, open as the program keeps it: the default printer is written there.
    set("pf_name", Value::text("REPORT SET"));
    // Area 0 stands for the next unused one, so the table created below does not take the place of
    // an open one.
    rt::session().select(0);
    rt::WorkArea& prefer = rt::session().createTable(dir.file("VXPREFER.DBF"), {{"PF_NAME", 'C', 20, 0}, {"PF_USERPRN", 'C', 100, 0}});
    prefer.appendBlank();
    prefer.replace("pf_name", Value::text("REPORT SET"));
    SetupDialog::install("frmvxpdsetup");
    SettingsDialog::install("frmvxprprep");
  }
  ~Printing() override {
    // Runs before the base class is destroyed, so the process has left the temporary folder by the
    // time the fixture's dir goes away.
    pd::clear();
    fs::current_path(home);
  }

  // A printer row and its setup row.
  void addPrinter(const std::string& descr, const std::string& setup, const std::vector<Value>& a) {
    SetupData data;
    data.attributes = a;
    PdSetupForm f;
    f.name = setup, f.data = data;
    // A failed ASSERT leaves just this helper and not the test that called it; the failure is
    // still recorded.
    ASSERT_TRUE(openPdsetup("SEED", true));
    rt::WorkArea& s = rt::session().current();
    bool have = false;
    // Looks through the whole table for the name, in exactly the same case. A setup that exists is
    // kept as it is, which lets two printers share one; the attributes of the second then go into
    // its printer row alone.
    for (s.goTop(); !s.eof(); s.skip()) have = have || std::string(shell::text::trimAll(s.get("name").asString())) == setup;
    if (!have) {
      s.appendBlank();
      s.replace("id", Value::text(kSetupId));
      s.replace("name", Value::text(setup));
      s.replace("data", Value::memo(data.toMemo()));
    }
    // Closed before the printer table is opened, so that no setup table stays open behind the code
    // under test.
    rt::session().close(s.number());
    rt::WorkArea& p = rt::session().use(dir.file("VXPRINTF.DBF"));
    p.appendBlank();
    p.replace("descr", Value::text(descr));
    p.replace("setupname", Value::text(setup));
    p.replace("devaddr", Value::text("LPT1"));
    // The shared array is filled first because saveGroup builds the memo's text from the live
    // variables. It is left holding this printer's values.
    rt::Array& g = printerAttributes();
    for (size_t i = 0; i < 7; ++i) g.at(i + 1) = a[i];
    p.replace("attributes", Value::memo(t->names().saveGroup("g_vxattr")));
    rt::session().close(p.number());
  }
  // Builds the settings a run passes in, counted from 1: height, width, compressed, landscape,
  // page size, and the top margin in place 7. Compressed and landscape take 1 for on, 2 for off
  // and 3 for automatic.
  rt::Array gapsettings(int height, int width, Value cmp, Value lnd, int size, int top = 0) {
    rt::Array s(9, 0);
    const Value v[] = {Value::number(height), Value::number(width), cmp, lnd, Value::number(size),
                       Value::number(0), Value::number(top), Value::number(0), Value::number(0)};
    for (size_t i = 0; i < 9; ++i) s.at(i + 1) = v[i];
    return s;
  }
  // The request row the write-back goes to, locked by its manager.
  void requestRow() {
    // The request starts on automatic (3) for both choices, with size 1 and neither printer nor
    // height, so a write-back is easy to tell from an untouched row.
    rt::WorkArea& r = rt::session().createTable(dir.file("RPT_RQST.DBF"), {{"RQ_NAME", 'C', 15, 0},
                                                                           {"OUT_PRINTR", 'C', 30, 0},
                                                                           {"OUT_CMPRES", 'N', 1, 0},
                                                                           {"OUT_LNDSCP", 'N', 1, 0},
                                                                           {"OUT_PGSIZE", 'N', 1, 0},
                                                                           {"OUT_HEIGHT", 'N', 3, 0}});
    r.appendBlank();
    r.replace("rq_name", Value::text("SALES"));
    r.replace("out_cmpres", Value::number(3));
    r.replace("out_lndscp", Value::number(3));
    r.replace("out_pgsize", Value::number(1));
    // Leaves the request table open but not selected, so the write-back has to find it by itself.
    rt::session().select(0);
    set("rq_locked", Value::logical(true));
    set("rq_lockout", Value::logical(false));
    set("rq_user", Value::text("ANN"));
    set("pf_user", Value::text("ANN"));
  }
  // Sets copies and pages back to their defaults before each run. The printer, setup, driver and
  // device keep what the last run put there.
  bool prepare(rt::Array& s, bool minimal = false, bool crossTab = false) {
    copies = 1, first = 1, last = 32767;
    return vxprprep(printer, setup, driver, device, copies, first, last, s, minimal, crossTab);
  }

  // Initialised before the constructor's body changes the folder, so it holds the place the
  // destructor has to go back to.
  fs::path home = fs::current_path();
  std::string printer, setup, driver, device;
  int copies = 1, first = 1, last = 32767;
};

// ---- the page rules ----

TEST_F(Printing, PrinterAttributesOnTheSettings) {
  // Checks how the request's width, the printer's abilities and its defaults decide orientation,
  // pitch, page size and lines. No dialog or table is involved: the rules work on a
  // PrintPreparation filled by hand.
  struct Case {
    const char* what;
    std::vector<Value> attributes;
    int width, size;
    Value cmp, lnd;
    bool landscape, compressed;
    int pageSize;
    double lines;
    bool sizeFromPrinter;
  };
  // Can print compressed and landscape but does neither by default, so what happens in the cases
  // that use it comes from the request's width and its own choices.
  const auto capable = attrs("Epson FX", 1, 1, "YYYNN", 0, 0, 1);
  // In the A4 case size 1 is raised to 3, whose portrait row allows 77 columns in normal print; 80
  // do not fit, so it goes compressed with 70 lines. In the last automatic case the lines are
  // worked out for 8 lines an inch instead of 6: 8 * 51 / 6 = 68.
  const Case cases[] = {
      {"140 columns go landscape (above 132) and compressed (above 105)", capable, 140, 1, Value::number(3),
       Value::number(3), true, true, 1, 51, false},
      {"80 columns stay as they are", capable, 80, 1, Value::number(3), Value::number(3), false, false, 1, 66, false},
      {"a printer that can do neither", attrs("Daisy", -1, 1, "YNNNN", -1, 0, 1), 140, 1, Value::number(3),
       Value::number(3), false, false, 1, 66, false},
      {"an A4 printer raises letter to A4 (where 80 columns need compressed print)",
       attrs("Euro", 1, 3, "YYYNN", 0, 0, 1), 80, 1, Value::number(3), Value::number(3), false, true, 3, 70, true},
      {"compressed by default on auto", attrs("Narrow", 3, 1, "YNNNN", 1, 0, 1), 80, 1, Value::number(3),
       Value::number(2), false, true, 1, 66, false},
      {"landscape by default on auto", attrs("Wide", 1, 1, "YNNNN", 2, 0, 2), 80, 1, Value::number(3),
       Value::number(3), true, false, 1, 8.0 * 51 / 6, false},
      {"off stays off", capable, 140, 1, Value::number(2), Value::number(2), false, false, 1, 66, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintPreparation p;
    p.saved = gapsettings(66, c.width, c.cmp, c.lnd, c.size);
    for (size_t i = 0; i < 7; ++i) p.attributes[i] = c.attributes[i];
    // Works on copies of what came in and leaves saved alone. The second call below relies on
    // that: starting from an already raised size would give other results.
    fnsetprinterinfo(p);
    EXPECT_EQ(p.landscape, c.landscape);
    EXPECT_EQ(p.compressed, c.compressed);
    EXPECT_EQ(p.pageSize, c.pageSize);
    EXPECT_DOUBLE_EQ(p.lines, c.lines);
    EXPECT_EQ(p.sizeFromPrinter, c.sizeFromPrinter);
    // Each run starts from the settings that came in.
    fnsetprinterinfo(p);
    EXPECT_EQ(p.pageSize, c.pageSize);
  }
  // The printer's minimum top margin raises the settings' one.
  PrintPreparation p;
  p.saved = gapsettings(66, 80, Value::number(3), Value::number(3), 1, 1);
  const auto a = attrs("Laser", 1, 1, "YYYNN", 0, 3, 1);
  for (size_t i = 0; i < 7; ++i) p.attributes[i] = a[i];
  fnsetprinterinfo(p);
  // Place 7 is the top margin: 1 was asked for, the printer needs at least 3. The flag topRaised
  // records that the value is not the request's own.
  EXPECT_EQ(p.settings.at(7).asNumber(), 3);
  EXPECT_TRUE(p.topRaised);
}

// ---- the dialog's rules and results ----

TEST_F(Printing, WhenTheDialogIsShownAndWhatItsResultsMean) {
  addPrinter("Office", "OFFICE", attrs("Epson FX", 1, 1, "YYYNN", 0, 0, 1));
  set("pf_userprn", Value::text("Office"));
  // A case changes what it needs through setup, after the loop has put the common values back. A
  // null setup leaves them as they are.
  struct Case {
    const char* what;
    std::function<void(Printing&)> setup;
    bool shown;
  };
  const Case cases[] = {
      {"the caller asks for printer output", [](Printing& f) { f.set("gcsendto", Value::text("Printer")); }, true},
      {"a command-table run that prompts", [](Printing& f) {
         // An open VX_Batch cursor whose action is RUN marks a command-table run. Its blank
         // NOPRTPRMPT counts as false, so the dialog appears even though out_prndlg is turned off.
         rt::WorkArea& b = rt::session().createCursor("VX_Batch", {{"ACTION", 'C', 10, 0}, {"NOPRTPRMPT", 'L', 1, 0}});
         b.appendBlank(), b.replace("action", Value::text("RUN"));
         f.set("out_prndlg", Value::logical(false));
       }, true},
      {"a command-table run that does not prompt", [](Printing&) {
         // Here out_prndlg is still true, so it is the row's NOPRTPRMPT alone that keeps the
         // dialog away.
         rt::WorkArea& b = rt::session().createCursor("VX_Batch", {{"ACTION", 'C', 10, 0}, {"NOPRTPRMPT", 'L', 1, 0}});
         b.appendBlank(), b.replace("action", Value::text("RUN")), b.replace("noprtprmpt", Value::logical(true));
       }, false},
      {"a character layout without the character dialog", [](Printing& f) {
         f.set("gnrptpform", Value::number(1));
         f.set("pg_cprndlg", Value::logical(false));
       }, false},
      {"the request does not prompt", [](Printing& f) { f.set("out_prndlg", Value::logical(false)); }, false},
      {"otherwise", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* n : {"gcsendto", "gnrptpform", "pg_cprndlg"}) set(n, Value::text(""));
    set("out_prndlg", Value::logical(true));
    // A cursor left open by the case before would make the next one look like a command-table run.
    if (rt::WorkArea* b = rt::session().find("VX_Batch")) rt::session().close(b->number());
    if (c.setup) c.setup(*this);
    SettingsDialog::shown = 0;
    SettingsDialog::act = [](PrintPreparation& p) { p.okcan = "OK"; };
    rt::Array s = gapsettings(0, 80, Value::number(3), Value::number(3), 1);
    // Preparation succeeds whether or not the dialog is shown. Without it the default printer and
    // the full page range are used as they stand.
    EXPECT_TRUE(prepare(s));
    EXPECT_EQ(SettingsDialog::shown, c.shown ? 1 : 0);
    EXPECT_EQ(printer, "Office");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 32767);
  }

  // Cancel: a preview goes on, a print from the viewer does not.
  SettingsDialog::act = [](PrintPreparation& p) {
    // The dialog shows the default printer with its name in brackets, while the caller gets the
    // bare name "Office" back.
    EXPECT_EQ(p.printer, "Default (Office)");
    p.okcan = "Cancel";
  };
  set("gcsendto", Value::text("Printer"));
  rt::Array s = gapsettings(0, 80, Value::number(3), Value::number(3), 1);
  // The same Cancel has two meanings: with run_opt "RUN" it stops the print, with "PREVIEW" the
  // run goes on.
  EXPECT_FALSE(prepare(s));
  set("run_opt", Value::text("PREVIEW"));
  EXPECT_TRUE(prepare(s));
}

TEST_F(Printing, WithNoPrinterInstalledASetupIsAskedFirst) {
  // No setup at all: the seed the installation ships as VXPDSETF.MEM starts the first setup.
  fs::copy_file(fs::path(KV_BINARY_DIR) / "install" / "VXPDSETF.MEM", dir.file("VXPDSETF.MEM"));
  set("gcsendto", Value::text("Printer"));
  // Esc in the setup dialog, then saving under the default name: both give false.
  SetupDialog::act = [](PdSetupForm& f) { EXPECT_EQ(f.name, kDefaultSetup); };
  // This array is used for all the runs of the test, though none before the last gets as far as
  // the settings dialog.
  rt::Array s = gapsettings(0, 80, Value::number(3), Value::number(3), 1);
  EXPECT_FALSE(prepare(s));
  SetupDialog::act = [](PdSetupForm& f) { f.ok(); };
  EXPECT_FALSE(prepare(s));
  // Without a printer there is nothing to choose from, so the second dialog must not open after a
  // setup that came to nothing.
  EXPECT_EQ(SettingsDialog::shown, 0);
  // A preview goes on all the same.
  set("run_opt", Value::text("PREVIEW"));
  EXPECT_TRUE(prepare(s));
  set("run_opt", Value::text("RUN"));

  // A setup saved under a name of its own and without a description: the printer takes attribute 1's name.
  SetupDialog::act = [](PdSetupForm& f) {
    f.name = "LASER";
    f.data.attributes = attrs("Laser 4", 1, 1, "YYYNN", 0, 0, 1);
    f.description.clear();
    f.isDefault = true;
    f.ok();
  };
  SettingsDialog::act = [](PrintPreparation& p) { p.okcan = "OK"; };
  EXPECT_TRUE(prepare(s));
  // With the description cleared, the name comes from the first attribute, "Laser 4". The setup
  // keeps its own name, LASER.
  EXPECT_EQ(printer, "Laser 4");
  EXPECT_EQ(setup, "LASER");
  EXPECT_EQ(device, "LPT1");
  const std::string out = dbfread(dir.path(), "for r in dbfread.DBF('" + dir.file("VXPDSETF.DBF") +
                                                   "'): print(r['ID'].strip(), r['NAME'].strip())\n");
  // Two rows: the default setup made from the seed stays in the table, and LASER was added beside
  // it, not written over it.
  EXPECT_EQ(out, "PDSETUP <DEFAULT SETUP>\nPDSETUP LASER\n");
}

TEST_F(Printing, ChoicesAreWrittenBackIntoTheRequestRow) {
  addPrinter("Office", "OFFICE", attrs("Epson FX", 1, 1, "YYYNN", 0, 0, 1));
  set("pf_userprn", Value::text("Office"));
  requestRow();
  // 140 columns: preparation ticks both; the user unticks compressed.
  SettingsDialog::act = [](PrintPreparation& p) {
    EXPECT_TRUE(p.compressed && p.landscape);
    // Unticking has to win over the automatic choice: 140 columns would ask for compressed print
    // again if the rules were applied once more after the dialog.
    p.compressed = false;
    p.okcan = "OK";
  };
  rt::Array s = gapsettings(66, 140, Value::number(3), Value::number(3), 1);
  EXPECT_TRUE(prepare(s));
  // The caller's array is changed too: the 3 for automatic that went in has become the decision as
  // a logical value.
  EXPECT_FALSE(s.at(3).asLogical());
  EXPECT_TRUE(s.at(4).asLogical());
  // Closed first, so that the row is on disk when dbfread opens the file.
  rt::session().close(rt::session().byAlias("RPT_RQST").number());
  // Compressed was unticked and is stored as 2, landscape was ticked and is stored as 1. The
  // default printer is stored by a placeholder, not by its name "Office".
  EXPECT_EQ(dbfread(dir.path(), "for r in dbfread.DBF('" + dir.file("RPT_RQST.DBF") +
                                    "'): print(r['OUT_PRINTR'].strip(), r['OUT_CMPRES'], r['OUT_LNDSCP'], "
                                    "r['OUT_PGSIZE'], r['OUT_HEIGHT'])\n"),
            "<Default Printer> 2 1 1 None\n");  // the lines are those preparation chose

  // Without the row lock, or for another user's request, nothing is written.
  requestRow();
  set("vx_seclvl", Value::text(""));
  set("rq_user", Value::text("BOB"));
  // The owner BOB was set after requestRow, which would have put ANN there. As the level is no
  // longer "*", the row belongs to somebody else and must keep its empty printer and its 3.
  SettingsDialog::act = [](PrintPreparation& p) { p.okcan = "OK"; };
  s = gapsettings(66, 140, Value::number(3), Value::number(3), 1);
  EXPECT_TRUE(prepare(s));
  rt::session().close(rt::session().byAlias("RPT_RQST").number());
  EXPECT_EQ(dbfread(dir.path(), "for r in dbfread.DBF('" + dir.file("RPT_RQST.DBF") +
                                    "'): print(repr(r['OUT_PRINTR'].strip()), r['OUT_CMPRES'])\n"),
            "'' 3\n");
}

// Labels printed without a driver leave the dialog little to decide: printer and copies can be
// changed, layout choices cannot, and nothing goes back to the request.
TEST_F(Printing, DriverlessLabelsChooseOnlyPrinterAndCopies) {
  addPrinter("Office", "OFFICE", attrs("Epson FX", 1, 1, "YYYNN", 0, 0, 1));
  set("pf_userprn", Value::text("Office"));
  set("out_type", Value::text("Labels-Avery"));
  set("pg_lbxpdrv", Value::logical(false));
  requestRow();
  SettingsDialog::act = [](PrintPreparation& p) {
    const auto e = p.enabled();
    EXPECT_TRUE(e.copies && e.ok && e.printer);
    EXPECT_FALSE(e.options || e.compressed || e.lines || e.landscape || e.size);
    p.copies = 3;
    p.okcan = "OK";
  };
  // Asks for compressed and landscape outright (1 and 1) on a printer that can do both. They still
  // come back as false, so it is the kind of output that rules them out.
  rt::Array s = gapsettings(66, 140, Value::number(1), Value::number(1), 1);
  EXPECT_TRUE(prepare(s));
  EXPECT_EQ(copies, 3);
  EXPECT_FALSE(s.at(3).asLogical());
  EXPECT_FALSE(s.at(4).asLogical());
  EXPECT_EQ(s.at(1).asNumber(), 66);
  // The request table is still open, so the row is read directly. It is locked and owned by the
  // user, which means that an empty printer here is not due to a missing right.
  rt::WorkArea& r = rt::session().byAlias("RPT_RQST");
  r.goTop();
  EXPECT_EQ(std::string(shell::text::trimAll(r.get("out_printr").asString())), "");
}

// ---- setups ----

TEST_F(Printing, TheSetupTableIsCreatedAndSeeded) {
  std::string name = "X";
  bool ok = false;
  EXPECT_FALSE(fngoodpdsetup(name, ok));  // no table yet: no message either
  EXPECT_TRUE(messages().empty());
  // The argument true asks for the table to be created when it is missing. The lookup above did
  // not create it.
  ASSERT_FALSE(pdsetupFile(true).empty());
  // Reads the structure back with dbfread, so names, types and widths are checked as another
  // program finds them in the file.
  EXPECT_EQ(dbfread(dir.path(), "print([(f.name, f.type, f.length) for f in dbfread.DBF('" + dir.file("VXPDSETF.DBF") +
                                    "').fields])\n"),
            "[('TYPE', 'C', 12), ('ID', 'C', 12), ('NAME', 'C', 24), ('READONLY', 'L', 1), ('CKVAL', 'N', 6), "
            "('DATA', 'M', 4), ('UPDATED', 'D', 8)]\n");

  // "<DEFAULT SETUP>" copied, memo and all, from another setup; the name is case-sensitive.
  addPrinter("Office", "Office", attrs("Epson FX", 1, 1, "YYYNN", 0, 0, 1));
  name = "office";
  EXPECT_FALSE(fngoodpdsetup(name, ok));
  name = "Office";
  EXPECT_TRUE(fngoodpdsetup(name, ok));
  // A name that is found comes back filled with blanks to the width of the table's field. Code
  // that compares it afterwards has to trim it.
  EXPECT_EQ(name.size(), kSetupNameWidth);
  SetupDialog::act = [](PdSetupForm& f) {
    EXPECT_EQ(f.name, kDefaultSetup);
    EXPECT_EQ(f.data.attributes[0].asString(), "Epson FX");  // the copy's data
  };
  std::string description, dev;
  // The scripted dialog looks at the form but does not call ok(), so no new setup results and the
  // answer is false.
  EXPECT_FALSE(fngetnewprnsetup(description, dev, false));
  EXPECT_EQ(SetupDialog::shown, 1);
}

// Holds the setup table from a second process to see what happens when it cannot be read or
// written. The printer chosen must survive the first, and the table must be unchanged after the
// second.
TEST_F(Printing, AnotherProcessHoldingTheSetupTable) {
  ASSERT_FALSE(pdsetupFile(true).empty());
  addPrinter("Office", "OFFICE", attrs("Epson FX", 1, 1, "YYYNN", 0, 0, 1));
  set("pf_userprn", Value::text("Office"));
  {
    // The lock lasts as long as this object. The block around it ends before dbfread opens the
    // file, which could not be read otherwise.
    shell::testing::OtherUser other(dir.file("VXPDSETF.DBF"), shell::testing::OtherUser::Exclusive);
    ASSERT_TRUE(other.ready());
    // The default printer's setup cannot be read: it is kept, not dropped.
    model::fnLoadPrnArray();
    SettingsDialog::act = [](PrintPreparation& p) { p.okcan = "Cancel"; };
    rt::Array s = gapsettings(0, 80, Value::number(3), Value::number(3), 1);
    set("run_opt", Value::text("PREVIEW"));
    // The dialog is cancelled, but a preview goes on regardless, so true is expected here even
    // with the table held.
    EXPECT_TRUE(prepare(s));
    EXPECT_EQ(textSetting("pf_userprn"), "Office");
    // A new setup cannot be stored: no blank row is left, and the user is told.
    std::string description, dev;
    // Removes what the preparation above may have shown, so that a message found below can come
    // just from the failed new setup.
    host->clearShown();
    EXPECT_FALSE(fngetnewprnsetup(description, dev, false));
    EXPECT_FALSE(messages().empty());
  }
  // The one row is the setup stored by addPrinter before the lock was taken.
  EXPECT_EQ(dbfread(dir.path(), "print(len(list(dbfread.DBF('" + dir.file("VXPDSETF.DBF") + "'))))\n"), "1\n");
}

// ---- the printer manager ----

TEST_F(Printing, PrinterManager) {
  // The first two printers name the same setup, the third has one of its own. Deleting one printer
  // of each kind shows when the setup goes with it.
  addPrinter("Office", "SHARED", attrs("Epson FX", 1, 1, "YYYNN", 0, 0, 1));
  addPrinter("Back office", "SHARED", attrs("Epson FX", 1, 1, "YYYNN", 0, 0, 1));
  addPrinter("Plotter", "PLOT", attrs("Plotter", 1, 1, "YYYNN", 0, 0, 1));
  set("pf_userprn", Value::text("Plotter"));

  // Someone without the right is refused.
  set("vx_seclvl", Value::text(""));
  std::string p = "Office";
  bool isDefault = false;
  // With the level empty the call is refused before any question is asked: no answer has been
  // queued at this point.
  EXPECT_FALSE(vxprnmgr("Delete", p, isDefault));
  EXPECT_NE(messages().back().find("ALERT: You do not have the aut"), std::string::npos);
  set("vx_seclvl", Value::text("*"));

  // A setup another printer still names survives the delete of one of them.
  host->queue(Answer::button(1));
  // The blanks after the word are deliberate: an action that comes from a fixed-width field has to
  // be recognised as well.
  EXPECT_TRUE(vxprnmgr("Delete   ", p, isDefault));
  std::string shared = "SHARED";
  bool ok = false;
  EXPECT_TRUE(fngoodpdsetup(shared, ok));

  // The default printer: asked twice, then no default is left.
  p = "Default (Plotter)";
  // Two answers are prepared, one for the delete and one for losing the default. The check for an
  // empty queue proves that both questions were asked.
  host->queue({Answer::button(1), Answer::button(1)});
  EXPECT_TRUE(vxprnmgr("Delete", p, isDefault));
  EXPECT_EQ(host->pendingAnswers(), 0u);
  EXPECT_EQ(userprn(), "");
  EXPECT_EQ(storedUserprn(), "");
  // The caller's variable is rewritten too, so that a list which shows it does not go on naming a
  // printer that is gone.
  EXPECT_EQ(p, "Default (Not Defined)");
  EXPECT_FALSE(isDefault);
  std::string plot = "PLOT";
  EXPECT_FALSE(fngoodpdsetup(plot, ok));  // its own setup went with it

  // PostScript top margins are stored in lines: 36 and 30 both give 3; a modify into the default stores it.
  for (double top : {36.0, 30.0}) {
    // The value is captured by copy, as act is static and outlives the loop's variable.
    SetupDialog::act = [top](PdSetupForm& f) {
      f.data.attributes = attrs("Postscript Laser", 1, 1, "YYYNN", 0, top, -1);
      f.isDefault = true;
      f.ok();
    };
    p = "Back office";
    // Starts as false, so the printer becomes the default through the form's isDefault and not
    // through what the caller passed.
    isDefault = false;
    EXPECT_TRUE(vxprnmgr("Modify", p, isDefault));
    EXPECT_EQ(p, "Back office");
    // The setting is emptied at the end of each round, so the second round has to make the printer
    // the default anew.
    EXPECT_EQ(userprn(), "Back office");
    EXPECT_EQ(storedUserprn(), "Back office");
    bool land = true, comp = false;
    // The flag comp starts as false, so its being true afterwards shows that the printer's
    // attributes were really looked up.
    vxlndcmp("Default (Back office)", land, comp);
    EXPECT_TRUE(land && comp);
    EXPECT_EQ(printerAttributes().at(6).asNumber(), 3) << top;
    set("pf_userprn", Value::text(""));
  }
}

TEST_F(Printing, Capabilities) {
  addPrinter("Narrow", "NARROW", attrs("Daisy", -1, 1, "YNNNN", -1, 0, 1));
  set("pf_userprn", Value::text("Narrow"));
  // Both start as true, so the checks can see them being cleared for a printer that has -1 for
  // pitch and orientation.
  bool land = true, comp = true;
  vxlndcmp("Default (Narrow)", land, comp);
  EXPECT_FALSE(land);
  EXPECT_FALSE(comp);
  // The no-printer entry leaves the flags as they were.
  land = comp = true;
  vxlndcmp("Default (Not Defined)", land, comp);
  EXPECT_TRUE(land && comp);
  // A printer without stored attributes: told, and both false.
  rt::WorkArea& a = rt::session().use(dir.file("VXPRINTF.DBF"));
  // The new row gets a description and nothing more, so its attributes memo is empty.
  a.appendBlank();
  a.replace("descr", Value::text("Bare"));
  rt::session().close(a.number());
  vxlndcmp("Bare", land, comp);
  // This differs from the no-printer entry above: there the flags are left alone, here the printer
  // exists but nothing is known about it, so both are cleared and a message is shown.
  EXPECT_FALSE(land || comp);
  EXPECT_NE(messages().back().find("No print attributes stored in"), std::string::npos);
}

TEST_F(Printing, DevicesAndPrinterErrors) {
  StandIn<DevicePick>::install("frmvxprdevs");
  StandIn<DevicePick>::act = [](DevicePick& d) {
    // The dialog is offered the first column of pg_prntdev, the names and not the addresses.
    EXPECT_EQ(d.devices, (std::vector<std::string>{"LPT1", "Office queue"}));
    d.result = d.devices[1];
  };
  EXPECT_EQ(vxprdevs(), "Office queue");

  // Printer not ready: retried from the page chosen; another error is reported and the run fails.
  StandIn<PrinterNotReady>::install("frmvxprnerr");
  StandIn<PrinterNotReady>::act = [](PrinterNotReady& e) { e.fromPage = 4, e.retry = true; };
  // A page of 0 means that the print was not started again, since the callback is the one place
  // that changes it.
  int from = 0;
  // The page picked in the dialog is handed to the callback, which is how the caller learns where
  // to start printing again.
  vxprnerr(125, "Printer not ready", [&](int page) { from = page; });
  EXPECT_EQ(from, 4);
  StandIn<PrinterNotReady>::act = [](PrinterNotReady& e) { e.retry = false; };
  from = 0;
  vxprnerr(125, "Printer not ready", [&](int page) { from = page; });
  EXPECT_EQ(from, 0);
  set("ret_val", Value::logical(true));
  // An error other than 125 is not a matter of trying again: it goes to the user as a message, and
  // ret_val, set to true just before, turns false to mark the run as failed.
  vxprnerr(1705, "File access is denied", [&](int page) { from = page; });
  EXPECT_EQ(from, 0);
  EXPECT_FALSE(t->names().value("ret_val").asLogical());
  EXPECT_NE(messages().back().find("File access is denied"), std::string::npos);
}

// ---- the windows, offscreen ----

TEST_F(Printing, TheWindows) {
  testing::app();
  // The sizes "YYNNN" allow 1 and 2 but not 3. The second printer allows 1 to 4 and has 3 as its
  // own size, so changing printers has to change the buttons.
  addPrinter("Office", "OFFICE", attrs("Epson FX", 1, 1, "YYNNN", 0, 0, 1));
  addPrinter("Postscript Laser", "PS", attrs("Postscript Laser", 1, 3, "YYYYN", 0, 3, -1));
  set("pf_userprn", Value::text("Office"));
  // Called after the printers and the default are in place, since the window's list is filled from
  // what is loaded here.
  model::fnLoadPrnArray();
  auto p = std::make_shared<PrintPreparation>();
  p->saved = gapsettings(66, 140, Value::number(3), Value::number(3), 1);
  p->printer = "Default (Office)";
  // The attributes are worked out before the window is made, because the window shows the state it
  // is handed: 140 columns give the ticked landscape box.
  fngetprinterinfo(*p, p->printer);
  shell::ObjectArgs none;
  frmvxprprep w(p, none);
  EXPECT_EQ(w.windowTitle().toStdString(), "Print Settings");
  auto* list = w.findChild<QComboBox*>("printer");
  ASSERT_NE(list, nullptr);
  // The two printers and, in front of the choice, the separate entry for the default one.
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(list->currentText().toStdString(), "Default (Office)");
  EXPECT_TRUE(w.findChild<QCheckBox*>("landscape")->isChecked());
  EXPECT_TRUE(w.findChild<QRadioButton*>("size2")->isEnabled());
  EXPECT_FALSE(w.findChild<QRadioButton*>("size3")->isEnabled());  // the printer has no A4
  EXPECT_EQ(w.findChild<QSpinBox*>("lines")->property("vxhelpno").toInt(), 204);
  // Pictures are taken only when the variable names a folder. The same variable keeps app() from
  // choosing the offscreen platform.
  if (const char* shot = std::getenv("KV_SCREENSHOTS")) {
    w.show();
    w.grab().save(QString(shot) + "/print-settings.png");
    auto f = std::make_shared<PdSetupForm>();
    f->name = "LASER", f->description = "Laser 4", f->devices = {"LPT1", "Office queue"}, f->device = "LPT1";
    f->data.attributes = attrs("Laser 4", 1, 1, "YYYNN", 0, 0, 1);
    frmvxpdsetup setupWindow(f, none);
    setupWindow.show();
    setupWindow.grab().save(QString(shot) + "/printer-setup.png");
  }
  // Another printer: its attributes decide (A4 raised, sizes 1 to 4).
  list->setCurrentIndex(list->findText("Postscript Laser"));
  // Qt sends activated when a user picks an entry, not when the index is set by code, so the
  // signal is sent by hand to reach the window's handler.
  emit list->activated(list->currentIndex());
  // The request's size 1 is raised to 3, the size of the printer just picked, and the window
  // writes it into the shared preparation as well as to its button.
  EXPECT_EQ(p->pageSize, 3);
  EXPECT_TRUE(w.findChild<QRadioButton*>("size3")->isChecked());
  w.findChild<QPushButton*>("ok")->click();
  EXPECT_EQ(p->okcan, "OK");

  // The no-printer entry: only the list and Cancel.
  auto none2 = std::make_shared<PrintPreparation>();
  // This is the entry shown when no default is defined. There is nothing to print on, so the
  // window may just offer another printer or Cancel.
  none2->printer = "Default (Not Defined)";
  frmvxprprep empty(none2, none);
  EXPECT_FALSE(empty.findChild<QPushButton*>("ok")->isEnabled());
  EXPECT_FALSE(empty.findChild<QSpinBox*>("copies")->isEnabled());
  EXPECT_TRUE(empty.findChild<QPushButton*>("cancel")->isEnabled());

  // The configuration viewer shows its file read-only.
  dir.write("config.txt", "Kelvane! configuration\nline 2\n");
  vxcfgdmp cfg(dir.file("config.txt"));
  EXPECT_EQ(cfg.windowTitle().toStdString(), "System Configuration");
  EXPECT_TRUE(cfg.text()->isReadOnly());
  EXPECT_NE(cfg.text()->toPlainText().toStdString().find("line 2"), std::string::npos);

  // The OK / Cancel pair answers lReturn.
  QDialog form;
  // The pair is a child of the form, which deletes it. The form is on the stack and must therefore
  // be declared first, as it is.
  auto* pair = new cmgwa_okcancel(&form);
  pair->findChild<QPushButton*>("ok")->click();
  EXPECT_TRUE(pair->lReturn);
  // One click does two things: it sets the answer in lReturn and closes the dialog around the pair
  // as accepted.
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace output
