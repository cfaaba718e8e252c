// The report and label output commands of a run: which commands each kind of request builds and who starts
// them, the printer-prompt rule, cross-tab stripes, PDF capture on paper, what is left on disk afterwards,
// and the repair of a layout's data environment.

#include "output/vxrunrpt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "../layout/xtabfixture.h"
#include "../reports/builder.h"
#include "outputstage.h"
#include "reports/command.h"
#include "reports/document.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "shell/handlers.h"

namespace output {
namespace {

namespace fs = std::filesystem;
using namespace output::testing;
using rpt::ReportCommand;

// A command as one short text: kind, layout (@variable or the file's name), summary, target and prompt.
std::string describe(const ReportCommand& c) {
  // The text is made to be compared whole. A layout named through a variable gives "R @ed_frxname
  // printer?", while a fixed one gives its bare file name, as in "R salesA.FRX printer", so the
  // temporary folder never gets into an expectation.
  std::string s = c.kind == ReportCommand::Kind::Label ? "L " : "R ";
  s += c.layoutVariable.empty() ? fs::path(c.layout).filename().string() : "@" + c.layoutVariable;
  if (c.summary) s += " summary";
  // The prompt is spelled differently for each target: "+prompt" on a preview, a question mark on
  // a printer. A command to a file shows none.
  switch (c.target) {
    case ReportCommand::Target::Preview: s += c.previewPrintPrompt ? " preview+prompt" : " preview"; break;
    case ReportCommand::Target::Printer: s += c.printerPrompt ? " printer?" : " printer"; break;
    case ReportCommand::Target::File: s += " file:" + fs::path(c.file).filename().string(); break;
  }
  return s;
}
std::string describe(const CommandList& list) {
  // Commands keep their order and are joined by a comma and a blank; an empty list gives an empty
  // text.
  std::string s;
  for (const ReportCommand& c : list) s += (s.empty() ? "" : ", ") + describe(c);
  return s;
}

// A stage on which the services that vxrunrpt calls are replaced by recorders. A run leaves behind
// who was started (starter), with what (commands), and which layouts were tagged or generated; the
// other members steer how the replaced services answer. Nothing is printed or shown by them.
class RunReport : public OutputStage {
 public:
  RunReport() {
    // The batch has a single row, blank to begin with, which means no action and prompts not
    // suppressed; action() rewrites that row.
    rt::WorkArea& batch = rt::session().createCursor("VX_Batch", {{"action", 'C', 20, 0}, {"noprtprmpt", 'L', 1, 0}});
    batch.appendBlank();
    result = rt::session().createCursor("Result", {{"make", 'C', 10, 0}}).number();
    rt::session().createCursor("XtabRes", {{"make", 'C', 10, 0}});
    // Creating XtabRes comes after Result, so Result is selected again here. Tests later check
    // that a run ends in this same area.
    rt::session().select(result);
    // The baseline is a graphical column report to the printer with all prompt settings on and no
    // cross-tab. Tests change single values from there.
    for (auto [name, value] : std::initializer_list<std::pair<const char*, rt::Value>>{
             {"out_type", rt::Value::text("Report-Columns")}, {"out_sendto", rt::Value::text("Printer")},
             {"out_detsum", rt::Value::text("Detail")}, {"out_frx", rt::Value::text("")},
             {"out_prndlg", rt::Value::logical(true)}, {"pg_wprndlg", rt::Value::logical(true)},
             {"pg_cprndlg", rt::Value::logical(true)}, {"vx_ddeexec", rt::Value::logical(false)},
             {"gnrptpform", rt::Value::number(2)}, {"glxtab", rt::Value::logical(false)},
             {"gnnooffrxs", rt::Value::number(0)}, {"gnxtabcol", rt::Value::number(0)},
             {"gcxtbalias", rt::Value::text("XtabRes")}, {"rq_file", rt::Value::text("SALES.RPT")},
             {"lctmpoutfile", rt::Value::text("")}, {"rq_desc", rt::Value::text("All sales")},
             {"lb_request", rt::Value::text("REQUEST")}, {"pg_fltlbl", rt::Value::text("Filter")},
             {"vx_tempdir", rt::Value::text(dir.path())}, {"ed_frxname", rt::Value::text(dir.file("sales.frx"))}})
      shell::setSetting(name, value);
    RunReportServices& s = runReportServices();
    // Every layout is noted before the answer is given, so a failed one is in the list too. Names
    // are compared without their folder.
    s.stufftags = [this](const std::string& layout) {
      tagged.push_back(fs::path(layout).filename().string());
      return !failTags.count(fs::path(layout).filename().string());
    };
    // With stripesMade at 0 the generator answers false and leaves the count alone. Otherwise it
    // writes one real layout file per stripe, because the run is later expected to delete them and
    // the preview tests render them.
    s.vxgenxtb = [this](const rt::Array*, double& count, int, const rt::Array*, const std::string& layout,
                        const std::string& platform) {
      generated.push_back(platform);
      if (!stripesMade) return false;
      count = stripesMade;
      for (int n = 1; n <= stripesMade; ++n) {
        rpt::testing::Builder b;
        b.band(rpt::band::PageHeader, 3000);
        b.band(rpt::band::Detail, 2500);
        // 64 + n gives the stripe's letter: n = 1 is "Heading A", n = 2 is "Heading B". The
        // heading tells the rendered stripes apart.
        b.text(0, "Heading " + std::string(1, static_cast<char>(64 + n)), 500, 0, 30000);
        b.layout().save(stripeFile(layout, n));
      }
      return true;
    };
    // The list is turned into text at once, while the run is still going on. The alias is noted
    // here too, since the work area selected at the hand-over differs from the one after the run.
    s.fnsetoutput = [this](const std::string& sendto, const std::shared_ptr<CommandList>& list) {
      starter = "fnsetoutput " + sendto;
      commands = describe(*list);
      selectedThen = rt::session().current().alias();
      return true;
    };
    // The preview command is described ahead of the list, so the first part of commands up to a
    // comma is the preview. The count is appended when it is not zero: "vxoutgui D 2" is a loop
    // over two stripes, "vxoutgui D" a plain report.
    s.vxoutgui = [this](const ReportCommand& preview, const std::shared_ptr<CommandList>& list,
                        const std::string& choice, const std::string&, const rt::Value&, int count) {
      starter = "vxoutgui " + choice + (count ? " " + std::to_string(count) : "");
      commands = describe(preview) + ", " + describe(*list);
      // Called while the loop would be open, which is when the stripe files still exist and can be
      // rendered.
      if (onLoop) onLoop(preview);
    };
    // Records the error and returns, so a refused request ends like a normal call and its message
    // can be compared in starter.
    s.runError = [this](int number, const std::string& message) { starter = "error " + std::to_string(number) + " " + message; };
  }
  // The replaced services hold a pointer to this object and must not outlive it.
  ~RunReport() override { resetRunReportServices(); }

  void action(const std::string& a, bool noPrompt = false) {
    // Finds the batch by alias and leaves the selected work area to the caller's Result.
    rt::WorkArea* batch = rt::session().find("VX_Batch");
    batch->replace("action", rt::Value::text(a));
    batch->replace("noprtprmpt", rt::Value::logical(noPrompt));
  }

  int result = 0;
  // Layout file names in the order they were tagged, and the platform of each call to the stripe
  // generator. Both grow over the runs of one test.
  std::vector<std::string> tagged, generated;
  // File names for which tagging is to fail.
  std::set<std::string> failTags;
  // How many stripes the generator makes; 0 makes it fail.
  int stripesMade = 0;
  // Overwritten by each start and not cleared by a run, so a test that expects no start after an
  // earlier one has to clear starter itself.
  std::string starter, commands, selectedThen;
  std::function<void(const ReportCommand&)> onLoop;
};

// One more run in a test of its own.
class RunReportCase : public RunReport {
  // The test body is pure virtual in the test framework. An empty one lets a loop create the
  // fixture as an ordinary object.
  void TestBody() override {}
};

// Follows the choice through type, option, target, platform and cross-tab. In the rows named after
// character layouts the platform is 1, in the others 2. A character preview goes to fnsetoutput
// with "Screen" although out_sendto says Printer, and a character cross-tab preview hands over
// just stripe A of the two made.
TEST_F(RunReport, EachKindOfRequestBuildsItsCommands) {
  struct Case {
    const char* what;
    std::string type, option, sendto;
    int platform;
    bool xtab;
    std::string action;
    std::string starter, commands;
  };
  const std::vector<Case> cases{
      {"report preview", "Report-Columns", "PREVIEW", "Printer", 2, false, "",
       "vxoutgui D", "R @ed_frxname preview+prompt, R @ed_frxname printer?"},
      {"report to the screen, captured as PDF", "Report-Columns", "RUN", "Screen", 2, false, "RUN PDF",
       "fnsetoutput Screen", "R @ed_frxname file:vxpdf"},
      {"cross-tab preview", "Report-Columns", "PREVIEW", "Printer", 2, true, "",
       "vxoutgui D 2", "R @tmp_frxname preview+prompt, R @tmp_frxname printer"},
      {"character report preview", "Report-Columns", "PREVIEW", "Printer", 1, false, "",
       "fnsetoutput Screen", "R @ed_frxname printer"},
      {"character cross-tab preview", "Report-Columns", "PREVIEW", "Printer", 1, true, "",
       "fnsetoutput Screen", "R salesA.FRX printer"},
      {"character cross-tab preview as PDF", "Report-Columns", "PREVIEW", "Printer", 1, true, "PREVIEW PDF",
       "fnsetoutput Screen", "R salesA.FRX file:vxpdf"},
      {"report printed", "Report-Columns", "RUN", "Printer", 2, false, "",
       "fnsetoutput Printer", "R @ed_frxname printer?"},
      {"cross-tab printed", "Report-Columns", "RUN", "Printer", 2, true, "",
       "fnsetoutput Printer", "R salesA.FRX printer?, R salesB.FRX printer?"},
      {"character report printed", "Report-Columns", "RUN", "Printer", 1, false, "",
       "fnsetoutput Printer", "R @ed_frxname printer?"},
      {"character cross-tab printed", "Report-Columns", "RUN", "Printer", 1, true, "", "error 1098 Character is not a supported platform for Cross-tabs.", ""},
      {"character cross-tab run to the screen", "Report-Columns", "RUN", "Screen", 1, true, "", "error 1098 Character is not a supported platform for Cross-tabs.", ""},
      {"label preview", "Labels-Avery", "PREVIEW", "Printer", 2, false, "",
       "vxoutgui D", "L @ed_frxname preview+prompt, L @ed_frxname printer?"},
      {"character label preview", "Labels-Avery", "RUN", "Screen", 1, false, "", "error 1098 Unsupported platform", ""},
      {"label printed", "Labels-Avery", "RUN", "Printer", 2, false, "", "fnsetoutput Printer", "L @ed_frxname printer?"},
      {"character label printed", "Labels-Avery", "RUN", "Printer", 1, false, "", "fnsetoutput Printer", "L @ed_frxname printer?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each row brings its own settings, cursors and recorders, so nothing
    // recorded by one row can satisfy the next. The results are read from r, not from the test's
    // own members.
    RunReportCase r;
    r.stripesMade = 2;
    r.action(c.action);
    shell::setSetting("out_type", rt::Value::text(c.type));
    shell::setSetting("out_sendto", rt::Value::text(c.sendto));
    shell::setSetting("gnrptpform", rt::Value::number(c.platform));
    shell::setSetting("glxtab", rt::Value::logical(c.xtab));
    // True in the error rows as well: the replaced runError returns, and the refusal shows in
    // starter.
    EXPECT_TRUE(vxrunrpt(c.option));
    EXPECT_EQ(r.starter, c.starter);
    EXPECT_EQ(r.commands, c.commands);
    EXPECT_EQ(rt::session().current().alias(), "RESULT") << "the work area is selected again";
    // Limited to starts through fnsetoutput, because that recorder is the one that notes the
    // alias. A cross-tab is handed over with its result cursor selected, the one gcxtbalias names.
    if (c.xtab && c.starter.rfind("fnsetoutput", 0) == 0) {
      EXPECT_EQ(r.selectedThen, "XTABRES");
    }
  }
}

// The batch row comes before the settings: with action RUN, noprtprmpt decides even when
// pg_wprndlg is off. Otherwise the DDE flag, the request's own setting and the dialog setting of
// the layout's platform can each turn the prompt off.
TEST_F(RunReport, ThePrinterPromptRule) {
  struct Case {
    const char* what;
    std::string action;
    bool noPrompt, character, ddeRun, windowsDialog, requestDialog, characterDialog, prompts;
  };
  for (const Case& c : {
           Case{"defaults", "", false, false, false, true, true, true, true},
           Case{"a RUN row prompts even with the dialog setting off", "RUN", false, false, false, false, true, true, true},
           Case{"a RUN row without prompts", "RUN", true, false, false, true, true, true, false},
           Case{"character layout without its dialog", "", false, true, false, true, true, false, false},
           Case{"a DDE run", "", false, false, true, true, true, true, false},
           Case{"the request says no", "", false, false, false, true, false, true, false},
           Case{"the graphical dialog is off", "", false, false, false, false, true, true, false},
       }) {
    SCOPED_TRACE(c.what);
    // All inputs of the rule are written for every case, so the order of the cases does not
    // matter.
    action(c.action, c.noPrompt);
    shell::setSetting("vx_ddeexec", rt::Value::logical(c.ddeRun));
    shell::setSetting("pg_wprndlg", rt::Value::logical(c.windowsDialog));
    shell::setSetting("out_prndlg", rt::Value::logical(c.requestDialog));
    shell::setSetting("pg_cprndlg", rt::Value::logical(c.characterDialog));
    EXPECT_EQ(printerPrompt(c.character), c.prompts);
    EXPECT_FALSE(printerPrompt(true, true)) << "a character layout on the Macintosh";
  }

  // An undefined pg_promptpreview gives a preview with a print prompt, and is true afterwards.
  rt::current().names().release("pg_promptpreview");
  // The settings of the last case still hold, with the graphical dialog off. That changes the
  // printer command in the list, so the checks below look at the preview command alone, the text
  // before the first comma.
  ASSERT_TRUE(vxrunrpt("PREVIEW"));
  EXPECT_EQ(commands.substr(0, commands.find(',')), "R @ed_frxname preview+prompt");
  EXPECT_TRUE(shell::flagSetting("pg_promptpreview"));
  shell::setSetting("pg_promptpreview", rt::Value::logical(false));
  // With the setting defined as false the value is respected and the same preview comes without
  // its prompt.
  ASSERT_TRUE(vxrunrpt("PREVIEW"));
  EXPECT_EQ(commands.substr(0, commands.find(',')), "R @ed_frxname preview");
}

// A run without a screen: no graphical preview is attempted, the run says once why and the step fails;
// what goes to the printer or into a PDF file runs as it does with a screen.
TEST_F(RunReport, WithoutAScreenNoPreviewIsAttempted) {
  struct Case {
    const char* what;
    std::string type, option, sendto;
    bool xtab;
    std::string action;
    bool ok;
    std::string starter;
  };
  const std::vector<Case> cases{
      {"report to the screen", "Report-Columns", "RUN", "Screen", false, "", false, ""},
      {"report previewed", "Report-Columns", "PREVIEW", "Printer", false, "", false, ""},
      {"cross-tab to the screen", "Report-Columns", "RUN", "Screen", true, "", false, ""},
      {"labels to the screen", "Labels-Avery", "RUN", "Screen", false, "", false, ""},
      {"report to the screen, captured as PDF", "Report-Columns", "RUN", "Screen", false, "RUN PDF", true,
       "fnsetoutput Screen"},
      {"report printed", "Report-Columns", "RUN", "Printer", false, "", true, "fnsetoutput Printer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunReportCase r;
    // Set after the fixture is built and before the run, in the runtime the run will ask.
    rt::current().get<PreviewScreen>().present = false;
    r.stripesMade = 2;
    r.action(c.action);
    shell::setSetting("out_type", rt::Value::text(c.type));
    shell::setSetting("out_sendto", rt::Value::text(c.sendto));
    shell::setSetting("glxtab", rt::Value::logical(c.xtab));
    // The cast is to a reference, so a host of another kind ends the test with an exception
    // instead of a null pointer.
    auto& shownBy = dynamic_cast<rt::ScriptedHost&>(rt::current().host());
    // Messages pile up in the host, so the run's own are counted from this mark.
    const size_t shown = shownBy.texts(rt::Shown::Kind::Message).size();
    EXPECT_EQ(vxrunrpt(c.option), c.ok);
    EXPECT_EQ(r.starter, c.starter);
    // Checked in every row. For the cross-tab it matters most: two stripes could have been made,
    // yet the missing screen is noticed before the generator is called.
    EXPECT_TRUE(r.generated.empty()) << "no stripes are made for a preview that cannot be shown";
    const auto messages = shownBy.texts(rt::Shown::Kind::Message);
    if (c.ok) {
      EXPECT_EQ(messages.size(), shown);
    } else {
      // Exactly one message more; asserted because the next line reads the last one.
      ASSERT_EQ(messages.size(), shown + 1);
      EXPECT_EQ(messages.back().rfind("A preview needs a screen", 0), 0u) << messages.back();
    }
  }
}

// The steps share one fixture and build on each other: print three stripes, fail on tagging, fail
// on generating, then preview two. The order of the resets between them is part of the test.
TEST_F(RunReport, CrossTabStripes) {
  shell::setSetting("glxtab", rt::Value::logical(true));
  // Printed: one command a stripe, each with the same prompt, and no stripe left afterwards.
  stripesMade = 3;
  ASSERT_TRUE(vxrunrpt("RUN"));
  EXPECT_EQ(commands, "R salesA.FRX printer?, R salesB.FRX printer?, R salesC.FRX printer?");
  // The run leaves its command list in the public gaoutstr. It still holds three commands after
  // the stripe files they name are deleted.
  const rt::Variable* list = rt::current().names().find("gaoutstr");
  ASSERT_TRUE(list && CommandListObject::of(list->value));
  EXPECT_EQ(CommandListObject::of(list->value)->size(), 3u);
  EXPECT_EQ(tagged, (std::vector<std::string>{"salesA.FRX", "salesB.FRX", "salesC.FRX"}));
  // The generator really wrote these files, so their absence is the run's clean-up.
  for (char letter : {'A', 'B', 'C'}) EXPECT_FALSE(fs::exists(dir.file(std::string("sales") + letter + ".FRX"))) << letter;

  // A stripe whose tags cannot be written stops the run: nothing printed.
  starter.clear();
  // The second stripe fails after the first was tagged. starter was cleared just before, so its
  // staying empty proves that not even stripe A was handed over.
  failTags = {"salesB.FRX"};
  EXPECT_FALSE(vxrunrpt("RUN"));
  EXPECT_EQ(starter, "");
  // Stripes that cannot be generated: false when printing, nothing and true when previewing.
  stripesMade = 0;
  // The failing tag is still set but plays no part: generation fails first. The same failure gives
  // false for RUN and true for PREVIEW, and nothing is started in either.
  EXPECT_FALSE(vxrunrpt("RUN"));
  EXPECT_TRUE(vxrunrpt("PREVIEW"));
  EXPECT_EQ(starter, "");

  // Previewed: the preview names tmp_frxname, so the loop shows stripe B once tmp_frxname names it.
  failTags.clear();
  stripesMade = 2;
  std::vector<std::string> shown;
  // The same preview command is rendered twice, with tmp_frxname changed in between. A command
  // that had fixed its layout file when it was built would show "Heading A" both times.
  onLoop = [&](const ReportCommand& preview) {
    auto headings = [&] {
      std::string all;
      for (const rpt::Page& p : rpt::render(preview).pages)
        for (const rpt::Item& i : p.items)
          if (i.text.rfind("Heading", 0) == 0) all += i.text;
      return all;
    };
    shown.push_back(headings());
    // Stripe 2 of sales.frx is salesB.FRX.
    shell::setSetting("tmp_frxname", rt::Value::text(stripeFile(shell::textSetting("ed_frxname"), 2)));
    shown.push_back(headings());
  };
  ASSERT_TRUE(vxrunrpt("PREVIEW"));
  EXPECT_EQ(starter, "vxoutgui D 2");
  EXPECT_EQ(shown, (std::vector<std::string>{"Heading A", "Heading B"}));
  // The file was there for the rendering in the loop and is gone once the run returns.
  EXPECT_FALSE(fs::exists(dir.file("salesA.FRX")));
}

// A layout is kept when out_frx names one or when the target is the one in the last row; otherwise
// both of its files go, even when tagging failed and the run returned false.
TEST_F(RunReport, GeneratedLayoutsAreDeletedAfterwardsCustomOnesStay) {
  struct Case {
    const char* what;
    std::string sendto, customLayout;
    bool tagsFail, kept, result;
  };
  for (const Case& c : {Case{"generated", "Printer", "", false, false, true},
                        Case{"generated, tags not written", "Printer", "", true, false, false},
                        Case{"custom layout", "Printer", "MINE.FRX", false, true, true},
                        Case{"for VANTORIS", "VANTORIS", "", false, true, true}}) {
    SCOPED_TRACE(c.what);
    // Written anew for each row, since the run before may have deleted it.
    saveLayout(dir.file("sales.frx"));
    // Makes sure the companion file exists, or its absence after the run would prove nothing.
    ASSERT_TRUE(fs::exists(dir.file("sales.frt")));
    shell::setSetting("out_sendto", rt::Value::text(c.sendto));
    shell::setSetting("out_frx", rt::Value::text(c.customLayout));
    failTags = c.tagsFail ? std::set<std::string>{"sales.frx"} : std::set<std::string>{};
    EXPECT_EQ(vxrunrpt("RUN"), c.result);
    EXPECT_EQ(fs::exists(dir.file("sales.frx")), c.kept);
    EXPECT_EQ(fs::exists(dir.file("sales.frt")), c.kept);
  }

  // The work file of a screen run is deleted; it is one name in the output folder, whatever the request
  // is called.
  shell::setSetting("out_frx", rt::Value::text(""));
  shell::setSetting("out_sendto", rt::Value::text("Screen"));
  // The request's name climbs two folders up. The checks below expect the work file directly in
  // the temporary folder all the same.
  shell::setSetting("rq_file", rt::Value::text("../../SALES.RPT"));
  saveLayout(dir.file("sales.frx"));
  std::string work;
  // A preview to the screen: the loop writes the work file as the character viewer would.
  runReportServices().vxoutgui = [&](const ReportCommand&, const std::shared_ptr<CommandList>&, const std::string&,
                                     const std::string&, const rt::Value&, int) {
    // rq_toclause holds the work file's path while the loop runs. The file is written here so that
    // its deletion afterwards can be observed; the path is kept for that check.
    work = shell::textSetting("rq_toclause");
    std::ofstream(work) << "report text";
  };
  ASSERT_TRUE(vxrunrpt("RUN"));
  EXPECT_EQ(fs::path(work).parent_path(), fs::path(dir.path()));
  EXPECT_FALSE(fs::exists(work));

  // A run error goes through the program's error handler, and the clean-up still runs.
  resetRunReportServices();
  // After the reset the real error service is in place, and tagging alone is replaced. A label
  // preview on platform 1 is then refused with "Unsupported platform", as in the table of request
  // kinds.
  runReportServices().stufftags = [](const std::string&) { return true; };
  saveLayout(dir.file("sales.frx"));
  shell::setSetting("out_type", rt::Value::text("Labels-Avery"));
  shell::setSetting("gnrptpform", rt::Value::number(1));
  // The handler may leave by an exception or return; the test accepts both and looks at what was
  // said and what is left on disk.
  try {
    vxrunrpt("PREVIEW");
  } catch (const shell::RunInterrupted&) {  // the dialog's Exit
  }
  bool said = false;
  // Searches everything shown and not just messages, since the handler may use a dialog.
  for (const rt::Shown& s : host->shown()) said |= s.text.find("Unsupported platform") != std::string::npos;
  EXPECT_TRUE(said);
  EXPECT_FALSE(fs::exists(dir.file("sales.frx")));
}

// Runs the real path from the registered function to a PDF on disk, then compares its text with
// figures computed from the same table by a separate program. The two have to agree on the total
// and on the number of records.
TEST_F(RunReport, PdfCaptureWritesTheReportWithoutALoop) {
  resetReportServices();
  // Removes the fixture's recorders, which would take the command list and print nothing.
  resetRunReportServices();
  // The sample sales of the installation, and a layout that prints their number and total.
  const fs::path sample = fs::path(KV_BINARY_DIR) / "install" / "SAMPLE";
  // Copying throws if a sample file is missing, so the test cannot go on with an incomplete table.
  for (const char* f : {"SALES.DBF", "SALES.FPT", "SALES.cdx"}) fs::copy_file(sample / f, dir.file(f));
  rt::Session& s = rt::session();
  rt::UseOptions o;
  o.area = 0;
  o.alias = "SALES";
  s.select(s.use(dir.file("SALES.DBF"), o).number());
  rpt::testing::Builder b;
  b.band(rpt::band::PageHeader, 3000);
  // The detail band has no height: records take no room on paper but still feed the two variables,
  // which the summary band prints.
  b.band(rpt::band::Detail, 0);
  b.band(rpt::band::Summary, 5000);
  b.text(0, "Sales", 500, 0, 30000);
  b.variable("vtotal", "AMOUNT", 2, 1);
  b.variable("vcount", "1", 2, 1);
  // STR pads its result to 14 places and ALLTRIM takes the blanks away, so the line reads like
  // "TOTAL|12.50" and matches the form the script below prints.
  b.field(2, "'TOTAL|' + ALLTRIM(STR(vtotal, 14, 2))", 0, 0, 40000);
  b.field(2, "'COUNT|' + ALLTRIM(STR(vcount))", 2000, 0, 40000);
  b.layout().save(dir.file("sales.frx"));
  int loops = 0;
  runReportServices().stufftags = [](const std::string&) { return true; };
  runReportServices().vxoutgui = [&](const ReportCommand&, const std::shared_ptr<CommandList>&, const std::string&,
                                     const std::string&, const rt::Value&, int) { ++loops; };
  // The print stage plays the list through the report command.
  static const rt::FunctionRegistrar stage{{"FNSETOUTPUT", 2, 3, [](std::vector<rt::CallArg>& a) {
    // The list travels as an object in the second argument. A value that is no command list gives
    // a null pointer, and the function then answers false instead of playing it.
    auto list = CommandListObject::of(a[1].value);
    return rt::Value::logical(list && playCommands(*list));
  }}};
  // The batch action asks for the capture; with the screen as target this is what leads to a file
  // instead of the output loop.
  action("RUN PDF");
  shell::setSetting("out_sendto", rt::Value::text("Screen"));
  // As the request run calls it: through the function registry.
  ASSERT_TRUE(rt::evaluate("VXRUNRPT('PREVIEW')").asLogical());
  EXPECT_EQ(loops, 0) << "no output loop";
  const std::string pdf = pdfCaptureFile();
  ASSERT_TRUE(fs::exists(pdf));
  std::ifstream in(pdf, std::ios::binary);
  // Room for exactly the five bytes of the signature a PDF file begins with.
  std::string magic(5, '\0');
  in.read(magic.data(), 5);
  EXPECT_EQ(magic, "%PDF-");
  const std::string text = kvtest::commandStdout("pdftotext", "-layout '" + pdf + "' -");
  // Amounts go through their text into Decimal, so the sum has no binary rounding and its two
  // decimals can be compared as text.
  const std::string expected = kvtest::commandStdout("python3", "-c \"from dbfread import DBF; from decimal import Decimal; rows = list(DBF('" +
      dir.file("SALES.DBF") + "')); print('TOTAL|%.2f' % sum(Decimal(str(r['AMOUNT'])) for r in rows)); "
      "print('COUNT|%d' % len(rows))\"");
  std::istringstream lines(expected);
  int checked = 0;
  // Each expected line has to occur somewhere in the page text; layout and position are left open.
  for (std::string line; std::getline(lines, line); ++checked) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // If the script printed nothing, the loop above would check nothing and pass. Two lines, total
  // and count, must have been compared.
  EXPECT_EQ(checked, 2) << "the dbfread script gave " << expected;
}

// Each case saves a layout with a data environment record, repairs the file and reads it back.
// Three things are repaired: a lone name line loses its carriage return, a missing DataSource line
// is added at the end, and single line feeds become pairs of carriage return and line feed.
TEST_F(RunReport, Fix60FRXRepairsTheDataEnvironmentOnce) {
  struct Case {
    const char* what;
    std::string expr, fixed;
  };
  // The name line is quoted and capitalised here, while the record's own name below is in small
  // letters.
  const std::string nameLine = "Name = \"Dataenvironment\"";
  for (const Case& c : {
           Case{"the name line and one carriage return", nameLine + "\r", nameLine},
           Case{"no data source", "Top = 0\r\n" + nameLine + "\r\n", "Top = 0\r\n" + nameLine + "\r\n\r\nDataSource=.NULL.\r"},
           Case{"line feeds alone", "Top = 0\nDataSource = .NULL.\n", "Top = 0\r\nDataSource = .NULL.\r\n"},
           Case{"already sound", "Top = 0\r\nDataSource = .NULL.\r\n", "Top = 0\r\nDataSource = .NULL.\r\n"},
       }) {
    SCOPED_TRACE(c.what);
    rpt::testing::Builder b;
    b.band(rpt::band::Detail, 2500);
    rpt::Layout l = b.layout();
    rpt::LayoutRecord env;
    env.platform = "WINDOWS";
    // 25 is the object type by which the record is found again after the repair.
    env.objtype = 25;
    env.name = "dataenvironment";
    env.expr = c.expr;
    l.records().push_back(env);
    const std::string file = dir.file("fix.frx");
    l.save(file);
    // A second run changes nothing more (the bare name line of the first case then gets its data source).
    for (int pass = 1; pass <= (c.expr == nameLine + "\r" ? 1 : 2); ++pass) {
      // The second pass runs on the file the first one wrote. In the case without a data source it
      // must not add another line, even though the added one ends in a single carriage return.
      Fix60FRX(file);
      std::string expr;
      // Opened from disk again, so the check sees what was saved and not the layout still in
      // memory.
      const rpt::Layout fixed = rpt::Layout::open(file);
      for (const rpt::LayoutRecord& r : fixed.records())
        if (r.objtype == 25) expr = r.expr;
      EXPECT_EQ(expr, c.fixed) << "pass " << pass;
    }
  }
  // A missing file is passed over quietly, and no empty one is created in its place.
  EXPECT_NO_THROW(Fix60FRX(dir.file("missing.frx")));
  EXPECT_FALSE(fs::exists(dir.file("missing.frx")));
  // The repairs opened several files; the caller's work area is still the selected one.
  EXPECT_EQ(rt::session().current().alias(), "RESULT");
}


// A real cross-tab of two stripes previewed: the preview names tmp_frxname, so pointing it at stripe B and
// running the same command shows B's columns.
class StripePreview : public layout::testing::Xtab {};

TEST_F(StripePreview, ThePreviewStepsThroughTheStripes) {
  using layout::testing::num;
  using layout::testing::txt;
  // Chosen so that the generator splits the table into two stripes; an assertion below reports it
  // if the split changes.
  const int columns = 8;
  std::vector<rt::FieldDef> fields{{"make", 'C', 10, 0}};
  // The fields C_1 to C_8 get 100 to 800 in a single row, so each column has its own value.
  for (int k = 1; k <= columns; ++k) fields.push_back({"C_" + std::to_string(k), 'N', 10, 2});
  rt::WorkArea& res = rt::session().createCursor("xtabres", fields);
  res.appendBlank();
  res.replace("make", txt("Audi"));
  for (int k = 1; k <= columns; ++k) res.replace("C_" + std::to_string(k), num(k * 100));
  // One entry for the row heading and one for each of the eight columns. Its row count becomes
  // gnxtabcol, so the list and that setting must come from the same array.
  const rt::Array l = list({12, "Make", "make"}, months(columns));
  rt::Names& n = rt::current().names();
  n.declarePublic("gafrxlist");
  n.dimension("gafrxlist", l.rows(), 3) = l;
  n.declarePublic("gapsettings");
  n.dimension("gapsettings", 9).fill(num(0));
  for (auto [name, value] : std::initializer_list<std::pair<const char*, rt::Value>>{
           {"gnxtabcol", num(static_cast<double>(l.rows()))}, {"gnnooffrxs", num(0)}, {"ed_frxname", txt(base())},
           {"gnrptpform", num(2)}, {"out_type", txt("Report-Columns")}, {"out_sendto", txt("Screen")},
           {"gcxtbalias", txt("xtabres")}, {"rq_file", txt("XTAB.RPT")}, {"pf_outdir", txt(out.path() + "/")},
           {"rq_desc", txt("")}, {"pg_fltlbl", txt("")}})
    shell::setSetting(name, value);
  // Uses the real stripe generator here, unlike the other tests, with the fixture's gen handed in
  // as its last argument.
  runReportServices().vxgenxtb = [this](const rt::Array* list, double& count, int cols, const rt::Array* settings,
                                        const std::string& layout, const std::string& platform) {
    return layout::vxgenxtb(list, count, cols, settings, layout, false, platform, nullptr, &gen);
  };
  std::vector<std::string> shown;
  int stripesShown = 0;
  runReportServices().vxoutgui = [&](const ReportCommand& preview, const std::shared_ptr<CommandList>&,
                                     const std::string&, const std::string&, const rt::Value&, int count) {
    // Kept for the assertion after the run, because a failed assertion in here would leave just
    // this function.
    stripesShown = count;
    auto headings = [&] {
      std::string all;
      for (const rpt::Page& p : rpt::render(preview).pages)
        for (const rpt::Item& i : p.items)
          if (i.text.size() > 1 && i.text[0] == 'M' && std::isdigit(static_cast<unsigned char>(i.text[1])))
            all += i.text + " ";
      return all;
    };
    shown.push_back(headings());
    // Only the setting changes; the preview object is the same one rendered a line above.
    shell::setSetting("tmp_frxname", rt::Value::text(stripeFile(shell::textSetting("ed_frxname"), 2)));
    shown.push_back(headings());
  };
  ASSERT_TRUE(vxrunrpt("PREVIEW"));
  ASSERT_EQ(stripesShown, 2) << "pick a column count that makes two stripes";
  // Both texts must exist before they are indexed below.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].rfind("M1 ", 0), 0u) << shown[0];
  EXPECT_EQ(shown[1].find("M1 "), std::string::npos) << shown[1];
  EXPECT_NE(shown[1].find("M" + std::to_string(columns) + " "), std::string::npos) << shown[1];
  // The joined headings have to read "M1 M2 ... M8 ". A column that is lost at the split, repeated
  // in stripe B or out of order breaks the equality.
  EXPECT_EQ(shown[0] + shown[1], [&] {
    std::string all;
    for (int k = 1; k <= columns; ++k) all += "M" + std::to_string(k) + " ";
    return all;
  }()) << "every column once, A then B";
  EXPECT_TRUE(stripeFiles().empty()) << "no stripe is left";
}

}  // namespace
}  // namespace output
