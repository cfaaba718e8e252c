// The output manager's actions: printing an output (an edited text printed as it is, a cross-tab's
// stripes, a graphical layout again) and editing its layout (saving the change, attaching it to the
// request row, running the output again).

#include "output/vxoutopt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../shell/otheruser.h"
#include "output/vxmodrpt.h"
#include "output/vxrunrpt.h"
#include "outputstage.h"
#include "platform/printers.h"
#include "reports/layout.h"
#include "runtime/functions.h"
#include "shell/values.h"
#include "../support/programs.h"

namespace output {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// Reads in binary so that carriage returns and the closing form feed survive for a byte-for-byte
// comparison. A file that can't be opened gives an empty string.
std::string readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Prints are caught at FNGENOUTPUT: the function registered here notes its arguments, then plays
// the command list, so a test can check both what was asked for and what reached the fake
// printers.
class OutputManager : public testing::OutputStage {
 protected:
  struct Print {
    std::string sendto;
    CommandList commands;
    int copies, first, last;
    bool minimal;
    std::vector<std::string> settingsThen;  // the six text print settings while it printed
  };

  OutputManager() {
    // The registrar is static and so made once, by the first fixture, while every test has a
    // fixture of its own. Its function therefore captures nothing and finds the running fixture
    // through me(); a captured pointer would dangle from the second test on.
    static const rt::FunctionRegistrar stage{{"FNGENOUTPUT", 10, 10, [](std::vector<rt::CallArg>& a) {
      Print p;
      p.sendto = a[0].value.asString();
      // The list is copied, so a test sees the commands as they were at the call even if the
      // caller changes its list afterwards. An argument that holds no command list leaves commands
      // empty.
      if (auto list = CommandListObject::of(a[1].value)) p.commands = *list;
      p.copies = int(a[5].value.asNumber()), p.first = int(a[6].value.asNumber()), p.last = int(a[7].value.asNumber());
      p.minimal = a[9].value.asLogical();
      // The settings have to be read during the call, because printing changes them only for its
      // own duration. Names that aren't declared are skipped, so the vector can be shorter than
      // kNames.
      for (const char* n : TextPrintSettings::kNames)
        if (rt::current().names().exists(n)) p.settingsThen.push_back(show(rt::current().names().value(n)));
      // Noted before the commands are played, so a print counts even when playing it fails.
      me()->prints.push_back(p);
      return Value::logical(playCommands(p.commands));
    }}};
    me() = this;
    // Print preparation notes its minimal flag and gives the answer in prepare. It leaves its
    // reference arguments as they came, so copies and page range reach FNGENOUTPUT with the
    // caller's own values.
    outputManagerServices().vxprprep = [this](std::string&, std::string&, std::string&, std::string&, int&, int&, int&,
                                              rt::Array&, bool minimal, bool) {
      prepared.push_back(minimal);
      return prepare;
    };
    set("gcsendto", "Screen");
    set("pg_prtcmd", "TYPE");
    set("pg_prtparm", "TO PRINT");
    set("out_type", "Report-Columns");
    shell::setSetting("out_prndlg", Value::logical(true));
    shell::setSetting("pg_wprndlg", Value::logical(true));
    shell::setSetting("pg_cprndlg", Value::logical(true));
  }
  // The service functions capture this fixture, and those set by a test may capture its local
  // variables, so both tables must be reset before the next test can call them.
  ~OutputManager() override {
    resetOutputManagerServices();
    resetRunReportServices();
  }
  static OutputManager*& me() {
    static OutputManager* m = nullptr;
    return m;
  }
  // Turns values of different types into text so that one vector can hold and compare them: true
  // becomes ".T.", 70 becomes "70", and a fraction is cut off. A type not handled here shows as
  // "?".
  static std::string show(const Value& v) {
    if (v.isText()) return v.asString();
    if (v.type() == rt::Type::Logical) return v.asLogical() ? ".T." : ".F.";
    if (v.isNumeric()) return std::to_string(int(v.asNumber()));
    return "?";
  }
  // Unlike the recording in FNGENOUTPUT this reads each name without asking whether it exists, so
  // a test has to declare the settings first.
  std::vector<std::string> sixSettings() {
    std::vector<std::string> s;
    for (const char* n : TextPrintSettings::kNames) s.push_back(show(t->names().value(n)));
    return s;
  }
  // A character text output the viewer opened: its entry taken.
  std::string textOutput(const std::string& content) {
    const std::string file = dir.file("SALES.TXT");
    // The temporary stream closes at the end of this statement, so the file is complete when
    // takeFileAttributes looks at it below. A write after that call makes the file differ from its
    // entry, which is how a test plays a hand edit.
    std::ofstream(file, std::ios::binary) << content;
    shell::setSetting("gnrptpform", Value::number(1));
    set("opm_file", file);
    shell::setSetting("glnoreprocess", Value::logical(false));
    takeFileAttributes(file);
    return file;
  }
  // Each message is cut to its first 30 characters and ended with a line feed, which is why the
  // expected texts stop in the middle of a word.
  std::string messages() const {
    std::string all;
    for (const std::string& m : host->texts(rt::Shown::Kind::Message)) all += m.substr(0, 30) + "\n";
    return all;
  }

  std::vector<Print> prints;
  std::vector<bool> prepared;
  // The answer of print preparation; false plays a user who declines it.
  bool prepare = true;
};

TEST_F(OutputManager, AnEditedTextIsPrintedAsItIsOnlyWhenTheUserSaysSo) {
  auto printers = std::make_shared<plat::FakePrinters>(std::vector<plat::PrinterInfo>{plat::fakePrinter("Office")}, "Office");
  plat::UsePrinters use(printers);
  // The run's own print settings, which an unchanged print must leave as they were.
  for (auto [name, value] : std::vector<std::pair<const char*, Value>>{
           {"_PEJECT", Value::text("BOTH")}, {"_LMARGIN", Value::number(5)}, {"_RMARGIN", Value::number(70)},
           {"_PLOFFSET", Value::number(2)}, {"_WRAP", Value::logical(true)}, {"_PLENGTH", Value::number(60)}}) {
    // Five of the six values differ from those expected while the text prints (BOTH against NONE,
    // margin 5 against 0, 70 against 255), so a setting left unrestored shows up afterwards. Only
    // the page length, 60, is the same in both.
    t->names().declarePublic(name);
    t->names().assign(name, value);
  }
  const std::vector<std::string> before = sixSettings();

  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    prints.clear(), prepared.clear(), host->clearShown();
    const std::string file = textOutput("Sales\r\n anna  pen  1.50\r\n");
    // Appended after the entry was taken, so the file no longer matches it and printit has to ask.
    // The form feed at the end also shows that the print adds and drops nothing there.
    std::ofstream(file, std::ios::binary | std::ios::app) << "edited by hand\f";
    // Queued beforehand because the question is asked and answered inside printit.
    host->queue(rt::Answer::caption(yes ? "Yes" : "No"));
    // True for both answers: declining to print the edited text is not a failure.
    EXPECT_TRUE(vxoutopt().printit());
    EXPECT_EQ(messages(), "File has changed! Print withou\n");
    EXPECT_EQ(shell::textSetting("gcsendto"), "Screen");
    EXPECT_EQ(sixSettings(), before);
    if (!yes) {
      EXPECT_TRUE(prints.empty());
      EXPECT_TRUE(printers->jobs().empty());
      continue;
    }
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_TRUE(prints[0].minimal) << "the minimal printer codes of an unchanged print";
    EXPECT_EQ(prepared, std::vector<bool>{true});
    ASSERT_EQ(prints[0].commands.size(), 1u);
    EXPECT_EQ(prints[0].commands[0].kind, rpt::ReportCommand::Kind::TextPrint);
    // Printed with no page ejects, no margins and no wrapping, so the layout already in the text
    // isn't applied a second time. sixSettings() above has shown that the run's own values are
    // back after the call.
    EXPECT_EQ(prints[0].settingsThen, (std::vector<std::string>{"NONE", "0", "255", "0", ".F.", "60"}));
    ASSERT_EQ(printers->jobs().size(), 1u);
    EXPECT_EQ(printers->jobs()[0].kind, plat::FakePrinters::Job::Kind::Raw);
    EXPECT_EQ(printers->jobs()[0].printer, "Office");
    EXPECT_EQ(printers->jobs()[0].data, readAll(file)) << "the file's bytes, unchanged";
    // Set to false by textOutput, so the print itself must have switched it on.
    EXPECT_TRUE(shell::flagSetting("glnoreprocess"));
  }

  // The text written again by a re-run (its entry taken again) prints through the layout, asking nothing.
  prints.clear(), host->clearShown();
  textOutput("Sales again\r\n");
  // One report command aimed at the printer. Finding kind Report in the recorded print shows that
  // this list was used and not a TextPrint command made for the file.
  auto list = std::make_shared<CommandList>(1, rpt::ReportCommand{});
  list->front().target = rpt::ReportCommand::Target::Printer;
  shell::setSetting("gaprtcmd", Value::object(std::make_shared<CommandListObject>(list)));
  // The same path is written again and its entry taken again, in that order. The entry then
  // describes the new file, and no question about a change may appear.
  std::ofstream(dir.file("SALES.TXT"), std::ios::binary) << "Sales again\r\n";
  takeFileAttributes(dir.file("SALES.TXT"));
  vxoutopt().printit();
  EXPECT_EQ(messages(), "");
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_FALSE(prints[0].minimal);
  EXPECT_EQ(prints[0].commands.size(), 1u);
  EXPECT_EQ(prints[0].commands[0].kind, rpt::ReportCommand::Kind::Report);

  // A text file that is gone, and print preparation declined: nothing is printed.
  prints.clear(), host->clearShown();
  fs::remove(dir.file("SALES.TXT"));
  // A missing file brings a message but still returns true, whereas the declined preparation
  // further down returns false. A caller can't read true as a sign that something was printed.
  EXPECT_TRUE(vxoutopt().printit());
  EXPECT_EQ(messages(), "Unable to locate file for prin\n");
  // Writes the file again with a fresh entry, so that neither the missing-file message nor the
  // change question can end the print before preparation is reached.
  textOutput("x");
  prepare = false;
  EXPECT_FALSE(vxoutopt().printit());
  EXPECT_TRUE(prints.empty());
  EXPECT_EQ(shell::textSetting("gcsendto"), "Screen");
}

TEST_F(OutputManager, ACrossTabPrintsEachStripeAndAGraphicalOutputLeavesTheTextAlone) {
  shell::setSetting("gnrptpform", Value::number(2));
  shell::setSetting("glxtab", Value::logical(true));
  set("opm_frx", dir.file("XTAB.FRX"));
  set("opm_file", dir.file("missing.txt"));
  int generated = 0;
  // The stripe count goes back through the reference. With 3 stripes, printit has to build three
  // commands, whose layouts are the base name XTAB plus A, B and C.
  runReportServices().vxgenxtb = [&](const rt::Array*, double& stripes, int, const rt::Array*, const std::string&,
                                     const std::string&) {
    ++generated;
    stripes = 3;
    return true;
  };
  EXPECT_TRUE(vxoutopt().printit());
  EXPECT_EQ(generated, 1);
  EXPECT_TRUE(prepared.empty()) << "no print preparation for graphical output";
  EXPECT_EQ(messages(), "") << "the text file is not looked at";
  ASSERT_EQ(prints.size(), 1u);
  // The destination is "Printer" during the call, although the fixture set gcsendto to "Screen";
  // the last check of this test sees it put back.
  EXPECT_EQ(prints[0].sendto, "Printer");
  EXPECT_EQ(prints[0].copies, 1);
  EXPECT_EQ(prints[0].first, 1);
  EXPECT_EQ(prints[0].last, 32767);
  ASSERT_EQ(prints[0].commands.size(), 3u);
  const char* stripes[] = {"XTABA.FRX", "XTABB.FRX", "XTABC.FRX"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(fs::path(prints[0].commands[i].layout).filename(), stripes[i]);
    EXPECT_TRUE(rpt::printsToPrinter(prints[0].commands[i]));
    // One answer in the dialog serves the whole cross-tab; a flag on the later commands would ask
    // again for each stripe.
    EXPECT_EQ(prints[0].commands[i].printerPrompt, i == 0) << "the printer dialog before stripe A only";
  }

  // Failing stripes print nothing.
  prints.clear();
  // Returns false and leaves the stripe count alone, so printit has to go by the result and not by
  // the number.
  runReportServices().vxgenxtb = [](const rt::Array*, double&, int, const rt::Array*, const std::string&,
                                    const std::string&) { return false; };
  EXPECT_FALSE(vxoutopt().printit());
  EXPECT_TRUE(prints.empty());
  EXPECT_EQ(shell::textSetting("gcsendto"), "Screen");
}

// The prompt is decided in two forms, the text suffix from getprompt() and the printerPrompt flag
// of the command that action("PRINT") builds. Both must agree for the same settings.
TEST_F(OutputManager, TheClassAndTheViewersProcedureAskForThePrinterAlike) {
  shell::setSetting("gnrptpform", Value::number(2));
  shell::setSetting("glxtab", Value::logical(true));
  set("opm_frx", dir.file("XTAB.FRX"));
  runReportServices().vxgenxtb = [](const rt::Array*, double& stripes, int, const rt::Array*, const std::string&,
                                    const std::string&) {
    stripes = 1;
    return true;
  };
  // A single batch row is kept for all cases and rewritten in each, as the decision depends on its
  // ACTION and NOPRTPRMPT fields.
  rt::WorkArea& batch = rt::session().createCursor("VX_Batch", {rt::FieldDef{"ACTION", 'C', 10, 0},
                                                                 rt::FieldDef{"NOPRTPRMPT", 'L', 1, 0}});
  batch.appendBlank();
  struct Case {
    const char* what;
    const char* action;
    bool noPrompt, dde, dialog;
    const char* suffix;
  };
  // A RUN row decides by its own NOPRTPRMPT field: with the dialog setting off it still prompts,
  // while the last case, with the same setting and no action, doesn't. A DDE run never reaches the
  // dialog here, even with the setting on.
  for (const Case& c : {Case{"defaults", "", false, false, true, " PROMPT"},
                        Case{"a RUN row, dialog off", "RUN", false, false, false, " PROMPT"},
                        Case{"a RUN row without prompts", "RUN", true, false, true, ""},
                        Case{"a DDE run", "", false, true, true, ""},
                        Case{"the dialog setting off", "", false, false, false, ""}}) {
    SCOPED_TRACE(c.what);
    batch.replace("ACTION", Value::text(c.action));
    batch.replace("NOPRTPRMPT", Value::logical(c.noPrompt));
    shell::setSetting("vx_ddeexec", Value::logical(c.dde));
    shell::setSetting("pg_wprndlg", Value::logical(c.dialog));
    EXPECT_EQ(vxoutopt().getprompt(), c.suffix);
    prints.clear();
    vxoutopt::action("PRINT");
    ASSERT_EQ(prints.size(), 1u);
    // The suffix carries its leading blank, since it is meant to be appended to a command.
    // Building a std::string compares the characters and not two pointers.
    EXPECT_EQ(prints[0].commands.at(0).printerPrompt, std::string(c.suffix) == " PROMPT");
  }
}

// ---- editing the layout ----

class LayoutEdit : public OutputManager {
 protected:
  LayoutEdit() {
    // The designer changes the file on disk as a user would: every text object gets a new
    // expression and the layout is saved. With change set to false the file is only noted and
    // stays as it was, which stands for closing the designer without an edit.
    former = setLayoutDesigner([this](const DesignRequest& r) {
      designed.push_back(r.file);
      if (!change) return;
      rpt::Layout l = rpt::Layout::open(r.file);
      for (auto& rec : l.records())
        if (rec.objtype == rpt::obj::Text) rec.expr = "\"Sales by buyer\"";
      l.save(r.file);
    });
    // Saving under a name notes the length limit it was given and answers with savedName. An empty
    // savedName plays a user who gives no name.
    outputManagerServices().vxsavfrm = [this](const std::string&, const std::string&, bool temporary, int limit) {
      limits.push_back(limit);
      EXPECT_TRUE(temporary);
      return savedName;
    };
    set("opm_frx", dir.file("sales.frx"));
    set("out_frx", "");
    shell::setSetting("gnrptpform", Value::number(2));
  }
  // The designer is held apart from the two service tables that the base destructor resets, and it
  // captures this fixture, so it has to be put back here.
  ~LayoutEdit() override { setLayoutDesigner(former); }

  // The request table with the request's row, shared, on that row.
  void requestTable() {
    rt::Session& s = rt::session();
    // The selected area is remembered and selected again at the end, so opening the request table
    // doesn't move the caller off the sales data.
    const int area = s.selected();
    auto f = [](const char* name, int width) {
      rt::FieldDef d;
      d.name = name, d.type = 'C', d.width = width;
      return d;
    };
    rt::WorkArea& made = s.createTable(dir.file("RPT_RQST.DBF"), {f("RQ_NAME", 20), f("OUT_FRX", 60)});
    made.appendBlank();
    made.replace("RQ_NAME", Value::text("SALES"));
    // The newly created table is closed before it is opened again under the alias Rpt_Rqst, the
    // name by which the tests find it.
    s.close(made.number());
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    s.use(dir.file("RPT_RQST.DBF"), o).goTop();
    s.select(area);
  }
  // Another process reads the table, so the check sees what was really written to disk and not a
  // value held in this session. Python's repr adds the quotes: an untouched row gives '' and a
  // line feed.
  std::string storedLayout() {
    const std::string script = dir.file("read.py");
    std::ofstream(script) << "import dbfread\nfor r in dbfread.DBF('" << dir.file("RPT_RQST.DBF")
                          << "'): print(repr(r['OUT_FRX']))\n";
    return kvtest::runPython(script).output;
  }

  LayoutDesigner former;
  std::vector<std::string> designed;
  std::vector<int> limits;
  bool change = true;
  std::string savedName = "MYSALES";
};

TEST_F(LayoutEdit, ASavedGeneratedLayoutIsAttachedToTheRequestRow) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  requestTable();
  for (bool xtab : {false, true}) {
    SCOPED_TRACE(xtab);
    shell::setSetting("glxtab", Value::logical(xtab));
    // Generates a cross-tab of one stripe, so that the second pass has a layout to edit. The first
    // pass, with glxtab off, works on sales.frx.
    runReportServices().vxgenxtb = [](const rt::Array*, double& stripes, int, const rt::Array*, const std::string&,
                                      const std::string&) {
      stripes = 1;
      return true;
    };
    set("out_frx", "");
    set("opm_frx", dir.file("sales.frx"));
    limits.clear();
    vxoutopt().modifylayout(previewCommand());
    // Names are held to 8 characters. A cross-tab's name may use 7 of them, because 7 plus the
    // stripe letter makes 8.
    EXPECT_EQ(limits, std::vector<int>{xtab ? 7 : 8}) << "a stripe letter is added to a cross-tab's name";
  }
  EXPECT_EQ(shell::textSetting("out_frx"), "MYSALES");
  EXPECT_EQ(storedLayout(), "'MYSALES'\n");

  // No name given: nothing is saved and nothing is shown again.
  savedName = "";
  set("out_frx", "");
  // The two passes above may have left previews here, and the check below is about this call
  // alone.
  previewed.clear();
  vxoutopt().modifylayout(previewCommand());
  EXPECT_TRUE(previewed.empty());
}

TEST_F(LayoutEdit, ARowHeldByAnotherUserIsReportedAndTheNameKeptForTheRun) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  requestTable();
  // Gives up any lock of this session on the row first; otherwise the other user couldn't take
  // record 1.
  rt::session().byAlias("Rpt_Rqst").unlock();
  shell::testing::OtherUser other(dir.file("RPT_RQST.DBF"), shell::testing::OtherUser::Record1);
  // Without the other user's lock the row would simply be written, and the test would say nothing
  // about a held one.
  ASSERT_TRUE(other.ready());
  // The lock wait is given up, then the retry is refused.
  host->queue({rt::Answer::keyPress(rt::key::Esc), rt::Answer::caption("No"), rt::Answer::caption("Cancel")});
  vxoutopt().modifylayout(previewCommand());
  EXPECT_NE(messages().find("The layout was saved but could"), std::string::npos) << messages();
  // The name is kept in the setting although the table row couldn't take it, so the current run
  // can still use the saved layout.
  EXPECT_EQ(shell::textSetting("out_frx"), "MYSALES");
  other.letGo();
  EXPECT_EQ(storedLayout(), "''\n");
}

TEST_F(LayoutEdit, AChangedLayoutRunsAgainAtOnceUnder500RecordsOrForAPreview) {
  const std::string file = textOutput("old text\r\n");
  // Has to follow textOutput, which sets gnrptpform to 1.
  shell::setSetting("gnrptpform", Value::number(2));
  set("out_frx", "sales.frx");
  set("realfrx", dir.file("sales.frx"));
  struct Case {
    int records;
    bool preview;
    const char* answer;  // "" asks nothing
    bool reruns;
  };
  // The limit lies between 499, which runs again without a question, and 500, which asks first. A
  // preview of 500 records isn't asked about either.
  for (const Case& c : {Case{499, false, "", true}, Case{500, false, "No", false}, Case{500, false, "Yes", true},
                        Case{500, true, "", true}}) {
    SCOPED_TRACE(std::to_string(c.records) + (c.preview ? " preview" : ""));
    std::vector<testing::Sale> rows(static_cast<size_t>(c.records), testing::Sale{"anna", "a@b.test", "pen", 1.5});
    // Closes the former case's tables so that each case counts its own rows only. The rows are
    // identical, as nothing but their number matters.
    rt::session().closeAll();
    sales(rows);
    ran.clear(), previewed.clear(), host->clearShown();
    // Queued only where a question is expected; an unused answer would be left for a later one.
    if (*c.answer) host->queue(rt::Answer::caption(c.answer));
    if (c.preview) vxoutopt().modifylayout(previewCommand());
    else vxoutopt().modifylayout();
    EXPECT_EQ(messages(), *c.answer ? "Re-run the  Report Report?\n" : "");
    // A preview's re-run arrives in previewed and not in ran, so the checks below don't apply to
    // it.
    if (c.preview) {
      EXPECT_EQ(previewed.size(), 1u);
      continue;
    }
    ASSERT_EQ(ran.size(), c.reruns ? 1u : 0u);
    if (c.reruns) {
      // The re-run goes to the text file that the viewer has open, so that file is written again
      // in place.
      EXPECT_EQ(ran[0].target, rpt::ReportCommand::Target::File);
      EXPECT_EQ(ran[0].file, file);
    }
  }

  // An unchanged layout runs nothing.
  change = false;
  ran.clear();
  vxoutopt().modifylayout();
  EXPECT_TRUE(ran.empty());
}

}  // namespace
}  // namespace output
