// The preview toolbars: the Send To list and what Send does with each entry, the buttons by the user's
// rights, mailing after "Email", and the dynamic filters' lists, conditions and pages.

#include "output/previewtoolbars.h"

#include <QComboBox>
#include <QToolButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <filesystem>
#include <map>
#include <set>

#include "output/previewtoolbarwidgets.h"
#include "output/vxexcel.h"
#include "outputapp.h"
#include "outputstage.h"
#include "../shell/tempdir.h"
#include "../support/programs.h"
#include "platform/secrets.h"
#include "query/mailsender.h"
#include "runtime/functions.h"
#include "shell/text.h"
#include "systables/tabledef.h"

#undef KV_TEST_DIR
// Set before smtpsink.h is read, so that from here on the macro stands for the platform tests'
// folder. The two literals are joined by the compiler, so KV_SOURCE_DIR has to be a string literal
// as well.
#define KV_TEST_DIR KV_SOURCE_DIR "/tests/platform"
#include "../platform/smtpsink.h"

namespace output {
namespace {

using rt::Value;
using testing::OutputStage;

// Replaces the functions Send and Show SQL end in with fakes that note their call. The fakes are
// registered once per process, so they reach the running test through me(), which the constructor
// sets before a toolbar is made. Choices meant for the output loop are read back from the opb_
// variables.
class Toolbars : public OutputStage {
 protected:
  Toolbars() {
    static const rt::FunctionRegistrar fakes{
        {"FNSETOUTPUT", 2, 3, [](std::vector<rt::CallArg>& a) {
           // A value that is not a command list gives a null pointer here and is recorded with a
           // count of 0, so a wrong argument shows up as a failed comparison, not as a crash.
           auto list = CommandListObject::of(a[1].value);
           me()->calls.push_back("print " + a[0].value.asString() + " " + std::to_string(list ? list->size() : 0));
           return Value::logical(true);
         }},
        {"COPYTO", 2, 2, [](std::vector<rt::CallArg>& a) {
           me()->calls.push_back("copyto " + a[1].value.asString());
           // Notes which area is selected at the moment of the call. The cross-tab test uses this
           // to tell the pivoted table from the rows behind it.
           me()->copied = rt::session().current().alias();
           // Leaves a real file at the path given. The temporary stream is closed at the end of
           // the statement, so the file is complete when the caller goes on.
           std::ofstream(a[0].value.asString()) << "copied";
           return Value::logical(true);
         }},
        {"SHOW_SQL", 0, 1, [](std::vector<rt::CallArg>&) {
           // Plays the user's edit: the statement in editedSql takes the place of the one in
           // sql_string, and the toolbar then has to decide whether it may stay.
           shell::setSetting("sql_string", Value::text(me()->editedSql));
           return Value::logical(true);
         }}};
    me() = this;
    sales({{"anna", "a@x.test", "pen", 1.5}, {"bjorn", "b@x.test", "ink", 2.25}});
    // The output loop's privates the toolbar sets.
    rt::Names& n = t->names();
    for (const char* name : {"opb_print", "opb_prev", "opb_form", "opb_export", "opb_sql", "opb_done", "op_msgemail"}) {
      n.declarePublic(name);
      n.assign(name, Value::text(""));
    }
    n.declarePublic("opb_sendmail"), n.assign("opb_sendmail", Value::logical(false));
    n.declarePublic("gaprtcmd");
    // Two copies of the preview command make the list's length recognisable: it is the 2 in the
    // expected "print Printer 2".
    n.assign("gaprtcmd", Value::object(std::make_shared<CommandListObject>(std::make_shared<CommandList>(2, previewCommand()))));
    set("pf_output", "X");
  }
  static Toolbars*& me() {
    static Toolbars* t = nullptr;
    return t;
  }
  void options(const std::vector<std::string>& entries) {
    rt::Names& n = t->names();
    // The variable may have been released by a case that wants the default list, so it is declared
    // again when missing. Dimensioning then gives it exactly as many elements as there are
    // entries.
    if (!n.exists("pg_outopts")) n.declarePublic("pg_outopts");
    rt::Array& a = n.dimension("pg_outopts", entries.size());
    // The runtime's arrays count from 1, the vector from 0.
    for (size_t i = 0; i < entries.size(); ++i) a.at(i + 1) = Value::text(entries[i]);
  }
  std::vector<std::string> messages() const { return host->texts(rt::Shown::Kind::Message); }
  std::vector<std::string> calls;
  std::string editedSql, copied;  // copied: the alias of the area COPYTO wrote
};

// Checks for one setting after another which entries the toolbar offers and what sending one of
// them leads to. A list without a print entry gets "Print" in front, so with {"Excel/XLS", "Site
// Export"} the index 2 is "Site Export", an entry the program does not know and hands to the hook
// as an EXPORT event.
TEST_F(Toolbars, SendToListAndWhatSendDoes) {
  struct Case {
    const char* name;
    std::vector<std::string> outopts;
    bool crossTab;
    int send;                       // the entry sent, from 0
    std::vector<std::string> head;  // the first entries
    std::vector<std::string> absent;
    std::string did;                // "print", "hook" or "copyto ..."
  };
  const Case cases[] = {
      {"site entry", {"Excel/XLS", "Site Export"}, false, 2, {"Print", "Excel/XLS", "Site Export"}, {}, "hook"},
      {"print first", {"Excel/XLS", "Site Export"}, false, 0, {"Print"}, {}, "print"},
      {"a print entry in third place", {"PDF", "Excel/XLS", "Printer (Office)"}, false, 0, {"PDF", "Excel/XLS", "Printer (Office)"},
       {"Print"}, "print"},
      {"blank entries are left out", {"", "Site Export", " "}, false, 1, {"Print", "Site Export"}, {""}, "hook"},
      {"the program's own setting: one empty element", {""}, false, 4, {"Printer", "PDF", "Email", "Excel-Formatted"},
       {"Print", ""}, "copyto TYPE XLS"},
      {"the default list", {}, false, 4, {"Printer", "PDF", "Email", "Excel-Formatted", "Excel/XLS"}, {}, "copyto TYPE XLS"},
      {"a cross-tab's default list", {}, true, 3, {"Printer", "PDF", "Email", "Excel/XLS"},
       {"Excel-Formatted", "Word Document", "HTML Document"}, "copyto TYPE XLS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty outopts means that the variable does not exist at all. That differs from {""}, an
    // array with one blank element, and both have to lead to the default list.
    if (c.outopts.empty()) t->names().release("pg_outopts");
    else options(c.outopts);
    shell::setSetting("glxtab", Value::logical(c.crossTab));
    calls.clear(), events.clear();
    OutputToolbar bar;
    ASSERT_GE(bar.entries.size(), c.head.size());
    // Compares just the leading entries, so a case need not spell out the whole default list. The
    // ASSERT above keeps the end iterator inside the vector.
    EXPECT_EQ(std::vector<std::string>(bar.entries.begin(), bar.entries.begin() + static_cast<long>(c.head.size())), c.head);
    for (const std::string& e : c.absent) EXPECT_EQ(std::count(bar.entries.begin(), bar.entries.end(), e), 0) << e;
    // The same path is queued for each case, so an answer left over from a case that asks for no
    // file cannot mislead the next one.
    host->queue(rt::Answer::path(dir.file("out.xls")));
    bar.selected = c.send;
    bar.send();
    if (c.did == "hook") {
      // Exactly one event and no call to a fake: an entry left to the site's program must not be
      // carried out by the toolbar as well.
      EXPECT_EQ(std::count(events.begin(), events.end(), "EXPORT"), 1);
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      // "print" is short for FNSETOUTPUT being called with "Printer" and the list of two commands;
      // a copy is compared in full, for example "copyto TYPE XLS".
      EXPECT_EQ(calls[0], c.did == "print" ? "print Printer 2" : c.did);
      EXPECT_EQ(std::count(events.begin(), events.end(), "EXPORT"), 0);
    }
    // The choices must be empty again after a completed send, or the output loop would find them
    // and act on them a second time.
    for (const char* name : {"opb_print", "opb_export", "opb_done"}) EXPECT_EQ(shell::textSetting(name), "") << name;
  }
  // With the built-in engine a print closes the preview and is left to the output loop.
  set("pf_output", "R");
  calls.clear();
  // No entry is selected by hand here, so this sends the toolbar's initial one. The variable
  // pg_outopts is still released and glxtab still true from the last case above.
  OutputToolbar bar;
  int closed = 0;
  bar.closeHost = [&] { ++closed; };
  bar.send();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(shell::textSetting("opb_print"), "Print");
}

// A cross-tab's preview sends what it shows: the pivoted table, once, under the name given; a chart entry
// writes the chart workbook. A send that fails says so and stays undone: nothing of it leaves the toolbar.
TEST_F(Toolbars, ACrossTabSendsItsPivotedTableOnce) {
  rt::Session& s = rt::session();
  // The pivoted table gets an alias with a blank in it, so code that puts the alias into an
  // expression or a command has to cope with one.
  rt::WorkArea& pivot = s.createCursor("XT PIVOT", {shell::testing::fieldDef("SELLER", 'C', 10), shell::testing::fieldDef("C_1", 'N', 10, 2)});
  for (auto [seller, amount] : {std::pair{"anna", 1.5}, {"bjorn", 2.25}}) {
    pivot.appendBlank();
    pivot.replace("SELLER", Value::text(seller)), pivot.replace("C_1", Value::number(amount, 10, 2));
  }
  set("run_resultcursor", s.byAlias("sales").alias());
  set("gcxtbalias", "XT PIVOT");
  set("gcxtbtabs", "Seller\t2025-01");
  // Matches the two columns of the pivot, SELLER and C_1. Their headings are the two tab-separated
  // parts of gcxtbtabs and come back as the first row of the worksheet below.
  shell::setSetting("gnxtbcols", Value::number(2));
  shell::setSetting("glxtab", Value::logical(true));
  shell::setSetting("plshowexcel", Value::logical(false));
  // The sales rows are selected on purpose. The send has to change to the pivoted table by itself,
  // which the check of copied then proves.
  s.select("sales");
  // The spreadsheet writer under its registered name (another test of this program may fake it).
  struct PutBackWriter {
    // Holds a copy of the registered entry and adds it again in the destructor, so the function is
    // put back even when an ASSERT leaves the test early. VXEXCEL must be registered at this
    // point, because the result of find is dereferenced without a check.
    rt::FunctionInfo f;
    ~PutBackWriter() { rt::functions().add(f); }
  } putBackWriter{*rt::functions().find("VXEXCEL")};
  // The first argument is the file name and is passed as text; the others go on unchanged as the
  // writer's own argument list.
  rt::functions().add({"VXEXCEL", 1, 11, [](std::vector<rt::CallArg>& a) {
                         return vxexcel(a[0].value.asString(), std::vector<rt::CallArg>(a.begin() + 1, a.end()));
                       }});
  // Looks the entry up by its text, since its position depends on the list. A missing entry gives
  // the list's size, which is not a valid index.
  auto entry = [](const OutputToolbar& bar, const char* name) {
    return static_cast<int>(std::find(bar.entries.begin(), bar.entries.end(), name) - bar.entries.begin());
  };
  for (const char* choice : {"Excel/XLS", "Excel Chart-Column"}) {
    SCOPED_TRACE(choice);
    calls.clear(), copied.clear();
    host->clearShown();
    // The two choices write to different files, so that chart.xlsx is still there to be read after
    // the loop.
    const std::string file = dir.file(std::string(choice) == "Excel/XLS" ? "pivot.xlsx" : "chart.xlsx");
    host->queue(rt::Answer::path(file));
    OutputToolbar bar;
    bar.selected = entry(bar, choice);
    bar.send();
    EXPECT_EQ(calls.size(), 1u) << "one file written";
    EXPECT_EQ(copied, "XT PIVOT") << "the pivoted table, not the rows it was built from";
    EXPECT_TRUE(messages().empty()) << messages().front();
    // One path was queued, so an empty queue shows that it was used. A second question would have
    // had no answer prepared.
    EXPECT_EQ(host->pendingAnswers(), 0u) << "one Save As";
    EXPECT_EQ(shell::textSetting("opb_export"), "");
  }
  // Reads the workbook with openpyxl. Its _sheets holds chart sheets and worksheets in their
  // order, while worksheets leaves the chart sheets out, so worksheets[0] is the data sheet
  // although the chart comes first.
  const std::string sheets = kvtest::runPythonCode(
      "import openpyxl,sys; b=openpyxl.load_workbook(sys.argv[1]); print([type(x).__name__ for x in b._sheets], "
      "list(b.worksheets[0].iter_rows(values_only=True)))", {dir.file("chart.xlsx")}).output;
  EXPECT_EQ(sheets, "['Chartsheet', 'Worksheet'] [('Seller', '2025-01'), ('anna', 1.5), ('bjorn', 2.25)]\n");

  // A send whose writer fails: the message, and the choice left for nobody to carry out again.
  struct PutBack {
    rt::FunctionInfo f;
    ~PutBack() { rt::functions().add(f); }
  } putBack{*rt::functions().find("COPYTO")};
  // From here on COPYTO throws, as a full disk would make it do. PutBack restores the entry when
  // the test ends, so the tests after this one meet the former function again.
  rt::functions().add({"COPYTO", 2, 2, [](std::vector<rt::CallArg>&) -> Value {
                         throw rt::Error::withMessage(rt::err::AccessDenied, "disk full");
                       }});
  host->clearShown();
  host->queue(rt::Answer::path(dir.file("again.xlsx")));
  OutputToolbar bar;
  bar.selected = entry(bar, "Excel/XLS");
  // The error must be caught inside send and turned into one message that holds both the reason
  // and the words "Export Cancelled!". With opb_export empty, the output loop has nothing to
  // repeat.
  EXPECT_NO_THROW(bar.send());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("disk full"), std::string::npos) << messages()[0];
  EXPECT_NE(messages()[0].find("Export Cancelled!"), std::string::npos) << messages()[0];
  EXPECT_EQ(shell::textSetting("opb_export"), "");
}

// Walks through the rights and reads off which buttons are visible and enabled. Showing and
// enabling are separate: with lg_editfrx but without pf_editfrx, Edit Layout is visible and
// disabled, and the level "*" enables it all the same. Coming from the request editor ("RUN"),
// Edit Request gives way to a Close button that carries its caption.
TEST_F(Toolbars, ButtonsFollowTheRights) {
  struct Case {
    const char* name;
    bool sql, editfrx, design, pfEditfrx;
    const char* level;
    const char* fromEditor;
    bool showSql, editLayout, editLayoutOn, editRequest, close;
  };
  const Case cases[] = {
      {"no rights", false, false, false, false, "", "", false, false, false, false, false},
      {"rights, layouts not editable here", true, true, true, false, "", "", true, true, false, true, false},
      {"the set allows layout editing", true, true, true, true, "", "", true, true, true, true, false},
      {"an administrator", false, true, false, false, "*", "", false, true, true, false, false},
      {"from the request editor", true, true, true, true, "", "RUN", true, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell::setSetting("lg_sql", Value::logical(c.sql));
    shell::setSetting("lg_editfrx", Value::logical(c.editfrx));
    shell::setSetting("lg_design", Value::logical(c.design));
    shell::setSetting("pf_editfrx", Value::logical(c.pfEditfrx));
    set("vx_seclvl", c.level);
    set("ed_optbtn", c.fromEditor);
    // Made after the settings, because its flags are compared without any further call and so have
    // to be right from construction.
    OutputToolbar bar;
    EXPECT_EQ(bar.showSqlVisible, c.showSql);
    EXPECT_EQ(bar.editLayoutVisible, c.editLayout);
    EXPECT_EQ(bar.editLayoutEnabled, c.editLayoutOn);
    EXPECT_EQ(bar.editRequestVisible, c.editRequest);
    EXPECT_EQ(bar.closeVisible, c.close);
    EXPECT_EQ(bar.closeCaption, c.close ? "Edit Request" : "Close");
    // Edit Layout sets its choice only when it may.
    int closed = 0;
    bar.closeHost = [&] { ++closed; };
    set("opb_form", "");
    bar.editLayout();
    // Calling the method directly goes past the disabled button, so editLayout has to check the
    // right itself: without it, opb_form stays empty and the host stays open.
    EXPECT_EQ(shell::textSetting("opb_form"), c.editLayout && c.editLayoutOn ? "Layout" : "");
    EXPECT_EQ(closed, c.editLayout && c.editLayoutOn ? 1 : 0);
  }
  // Show SQL keeps a changed statement only when it may run.
  shell::setSetting("lg_sql", Value::logical(true));
  // One row where the edited statement is accepted and one for each reason to refuse it: pf_sql is
  // off, or the statement is not a query. The level is set to "" so that no administrator's right
  // hides the refusal.
  struct Sql {
    bool pfSql;
    const char* edited;
    bool kept;
  };
  for (const Sql& s : {Sql{true, "SELECT buyer FROM sales", true}, Sql{false, "SELECT buyer FROM sales", false},
                       Sql{true, "DELETE FROM sales", false}}) {
    SCOPED_TRACE(s.edited);
    shell::setSetting("pf_sql", Value::logical(s.pfSql));
    set("vx_seclvl", "");
    set("sql_string", "SELECT * FROM sales");
    set("opb_sql", "");
    editedSql = s.edited;
    OutputToolbar bar;
    bar.showSql();
    // A refused edit must bring back the former statement, because the fake has already
    // overwritten sql_string by the time the toolbar decides.
    EXPECT_EQ(shell::textSetting("sql_string"), s.kept ? s.edited : "SELECT * FROM sales");
    EXPECT_EQ(shell::textSetting("opb_sql"), s.kept ? "Sql" : "");
  }
}

// The application object as far as the toolbar asks it: the user settings it stores.
class Application : public rt::Object {
 public:
  std::string className() const override { return "vxapplication"; }
  bool getProperty(std::string_view, Value&) const override { return false; }
  bool setProperty(std::string_view, const Value&) override { return false; }
  // Accepts just setusersetting with two arguments and answers false to anything else. The name is
  // compared as it stands, so the caller has to pass it in lower case.
  bool callMethod(std::string_view name, const std::vector<Value>& args, Value& result) override {
    if (name != "setusersetting" || args.size() != 2) return false;
    settings[args[0].asString()] = args[1].asString();
    result = Value::logical(true);
    return true;
  }
  std::map<std::string, std::string> settings;
};

// Runs three buttons through one table by pointers to member functions. What they share is checked
// for each: the toolbar's place is stored, and the preview window and the host are closed once.
TEST_F(Toolbars, CloseBrowseAndEditRequestLeaveTheirChoice) {
  auto app = std::make_shared<Application>();
  shell::setSetting("loVX", Value::object(app));
  struct Case {
    void (OutputToolbar::*button)();
    const char *done, *exported, *optbtn;
  };
  // Close and Edit Request both leave "Done", the latter with "EDIT" in rq_optbtn. Browse has to
  // clear opb_done, which is why that variable starts as "x" below and not empty.
  for (const Case& c : {Case{&OutputToolbar::close, "Done", "", ""}, Case{&OutputToolbar::browseData, "", "BROWSE", ""},
                        Case{&OutputToolbar::editRequest, "Done", "", "EDIT"}}) {
    set("opb_done", "x"), set("opb_export", ""), set("rq_optbtn", "");
    OutputToolbar bar;
    int closed = 0, previews = 0;
    bar.closeHost = [&] { ++closed; };
    bar.closePreviewWindow = [&] { ++previews; };
    // Reports a toolbar that is not docked, at top 12 and left 34. These become the texts "No",
    // "12" and "34" in the user's settings.
    bar.viewerToolbar = [] { return std::optional<ViewerToolbarPlace>(ViewerToolbarPlace{false, 12, 34}); };
    // Emptied for each button, so that settings stored by the one before cannot pass for its own.
    app->settings.clear();
    (bar.*c.button)();
    EXPECT_EQ(app->settings, (std::map<std::string, std::string>{
                                 {"DockPreviewToolbar", "No"}, {"PreviewToolbarTop", "12"}, {"PreviewToolbarLeft", "34"}}));
    EXPECT_EQ(shell::textSetting("opb_done"), c.done);
    EXPECT_EQ(shell::textSetting("opb_export"), c.exported);
    EXPECT_EQ(shell::textSetting("rq_optbtn"), c.optbtn);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(previews, 1);
  }
}

// The request toolbar's text: name and description trimmed on the first line, the record count on the
// second, the notes as the tooltip; nothing when there is no current request.
// A cross-tab's preview steps between its stripes: the toolbar says which of how many is shown, and
// Previous and Next close the preview for the output loop to show the neighbouring one. Other previews
// have neither control.
TEST_F(Toolbars, ACrossTabPreviewStepsThroughItsStripes) {
  // Qt needs its application object before the first widget is made. The tests that work on the
  // logic alone can do without it.
  testing::app();
  for (const bool crossTab : {false, true}) {
    SCOPED_TRACE(crossTab);
    shell::setSetting("glxtab", Value::logical(crossTab));
    shell::setSetting("lnstripcnt", Value::number(crossTab ? 5 : 0));
    // Stripe 2 of 5 has a neighbour on either side, so both buttons have somewhere to go.
    shell::setSetting("lnstrip", Value::number(2));
    vxtlbar bar;
    EXPECT_EQ(bar.cmdNextStripe != nullptr, crossTab);
    EXPECT_EQ(bar.cmdPrevStripe != nullptr, crossTab);
    // Without a cross-tab the stripe buttons are null, so the lines below must not be reached.
    if (!crossTab) continue;
    EXPECT_EQ(bar.lblStripe->text().toStdString(), "Stripe 2 of 5");
    for (auto [button, choice] : {std::pair{bar.cmdNextStripe, "Next"}, {bar.cmdPrevStripe, "Prev"}}) {
      set("opb_form", "");
      int closed = 0;
      bar.logic().closeHost = [&] { ++closed; };
      // QAbstractButton::click does nothing on a disabled button, so this also shows that the
      // button is enabled.
      button->click();
      EXPECT_EQ(shell::textSetting("opb_form"), choice);
      EXPECT_EQ(closed, 1);
    }
  }
  set("opb_form", "");
}

// Feeds the toolbar's text from four variables. With an empty description the blank after the name
// remains, hence "SALES " before the line break in the second row.
TEST_F(Toolbars, TheRequestToolbarShowsTheCurrentRequest) {
  struct Case {
    const char *name, *desc, *notes, *tally;
    std::string text, tip;
  } cases[] = {
      {"SALES  ", " By buyer ", " Pens ", "2 records selected", "SALES By buyer\n2 records selected", "Pens"},
      {"SALES", "", "", "0 records selected", "SALES \n0 records selected", ""},
      {"", "", "", "", "", ""},  // no current request
  };
  for (const Case& c : cases) {
    rt::Names& n = t->names();
    // The variables are private to this frame, which lasts until the end of the loop's body. Each
    // row therefore starts without the values of the one before.
    auto frame = n.pushFrame();
    const std::pair<const char*, const char*> values[] = {
        {"rq_name", c.name}, {"rq_desc", c.desc}, {"rq_notes", c.notes}, {"sql_tallytxt", c.tally}};
    for (const auto& [name, value] : values) n.declarePrivate(name), n.assign(name, Value::text(value));
    const RequestInfo info = requestInfo();
    EXPECT_EQ(info.text, c.text);
    EXPECT_EQ(info.tip, c.tip);
    if (!*c.name) {
      testing::app();
      vxreqinfotlbar bar;
      EXPECT_EQ(bar.txtDesc->toPlainText(), "") << "outside the editor the box stays empty";
      EXPECT_TRUE(bar.txtDesc->isReadOnly());
    }
  }
  // The toolbar label fits its caption: six average characters and 10 for "Region".
  testing::app();
  lbltoolbar label;
  label.setCaption("Region");
  EXPECT_EQ(label.text(), "Region");
  EXPECT_EQ(label.width(), 6 * QFontMetrics(label.font()).averageCharWidth() + 10);
  EXPECT_FALSE(label.isEnabled());
}

// Runs the whole way from the toolbar to a mail server inside the test: the report is exported as
// PDF, mailed, and the attachment received is compared with the file on disk.
TEST_F(Toolbars, EmailMailsTheReportAsPdf) {
  plat::Secrets::createKeyFile(plat::Secrets::kKeyFileName);
  plat::testing::SmtpSink sink("plain");
  // Puts the real services in place of the fixture's recorders, which would note the export and
  // the mail without writing or sending anything.
  resetReportServices();
  for (auto [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
           {"rq_msgsvr", "smtp://127.0.0.1:" + std::to_string(sink.port())}, {"rq_msgsdr", "sales@kelvane.test"},
           {"rq_msgfm", "Sales"}, {"rq_msgsubj", "The report"}, {"op_msgemail", "anna@buyers.test"},
           {"vx_errlog", dir.file("VXERROR.LOG")}})
    set(name, value);
  // Starts as true so that the check below can see the send turn it off.
  shell::setSetting("pl_launch", Value::logical(true));
  OutputToolbar bar;
  bar.selected = static_cast<int>(std::find(bar.entries.begin(), bar.entries.end(), "Email") - bar.entries.begin());
  host->queue(rt::Answer::path(dir.file("report.pdf")));
  bar.send();
  EXPECT_FALSE(shell::flagSetting("pl_launch", true));
  EXPECT_TRUE(shell::flagSetting("opb_sendmail"));
  // The test stops here when no mail arrives, since there would be no message file to read, and
  // prints the last thing shown to the user as the likely reason.
  ASSERT_TRUE(sink.received(1)) << rt::describe(host->shown().back());
  std::ifstream in(dir.file("report.pdf"), std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  // Starts as false, so a mail without an attachment fails. The comparison is of all bytes, not
  // just of the name or the size.
  bool attached = false;
  for (const auto& part : plat::testing::readParts(sink.messageFile(1)))
    if (part.kind == "attachment") attached = part.data == pdf;
  EXPECT_TRUE(attached);
}

// The dynamic filters over a result of makes and prices; the dictionary says what each line's item is.
class DynamicFilterTest : public OutputStage {
 protected:
  // Builds three things the filters need together: the dictionary, a selected result, and the
  // arrays of filter names and flags. They must exist before a DynamicFilters object is made, as
  // the tests look at its lists straight after construction.
  DynamicFilterTest() {
    auto f = [](const char* name, char type, int width, int dec = 0) {
      rt::FieldDef d;
      d.name = name, d.type = type, d.width = width, d.decimals = dec;
      return d;
    };
    rt::Session& s = rt::session();
    rt::WorkArea& items = dataItems();
    for (auto [name, type, field] : {std::tuple{"Make", "C", "MAKE"}, std::tuple{"Price", "N", "PRICE"},
                                     std::tuple{"Colour", "C", "COLOUR"}, std::tuple{"Note", "M", "NOTE"}}) {
      items.appendBlank();
      items.replace("rdi_name", Value::text(name)), items.replace("rdi_fldtyp", Value::text(type));
      items.replace("rdi_fldnam", Value::text(field));
    }
    rt::WorkArea& r = s.createCursor("result", {f("MAKE", 'C', 20), f("PRICE", 'N', 8, 2), f("COLOUR", 'C', 10), f("NOTE", 'M', 4)});
    struct Row {
      const char* make;
      double price;
      const char* colour;
    };
    // The values are picked to catch mistakes. One make holds both kinds of quotes, so no single
    // quoting fits it. As text "100.00" would sort before "20.00". Makes and prices repeat, so the
    // lists have to drop duplicates.
    for (const Row& row : {Row{"Audi", 100, "red"}, Row{"O'Neil \"S\"", 100, "blue"}, Row{"Audi", 20, "blue"},
                           Row{"O'Neil \"S\"", 20, "red"}, Row{"Volvo", 100.5, "red"}}) {
      r.appendBlank();
      r.replace("MAKE", Value::text(row.make)), r.replace("PRICE", Value::number(row.price, 8, 2));
      r.replace("COLOUR", Value::text(row.colour)), r.replace("NOTE", Value::memo(std::string("about ") + row.make));
    }
    // Creating the cursor was the last change of area, yet the result is selected by its number to
    // make plain that the filters start from it.
    s.select(r.number());
    rt::Names& n = t->names();
    auto arr = [&](const char* name, std::vector<Value> values) {
      n.declarePublic(name);
      // Gives the declared variable its elements and fills them, moving from the vector's 0 to the
      // runtime's 1 as first index.
      rt::Array& a = n.dimension(name, values.size());
      for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
    };
    // Five dynamic lines: "Nothing" is not in the dictionary, so the next four compete for three filters.
    arr("flt_key", {Value::text("Nothing"), Value::text("Price"), Value::text("Make"), Value::text("Colour"), Value::text("Note")});
    arr("flt_dynamic", {Value::logical(true), Value::logical(true), Value::logical(true), Value::logical(true), Value::logical(true)});
    // A page layout: one line per row, "MAKE|PRICE".
    rpt::testing::Builder b;
    b.band(rpt::band::Detail, 2500);
    // The prefix "row: " marks the detail lines, so that rowsOf can find them among a page's other
    // items.
    b.field(0, "'row: ' + ALLTRIM(MAKE) + '|' + ALLTRIM(STR(PRICE, 8, 2))", 0, 0, 40000);
    b.layout().save(dir.file("cars.frx"));
    set("tmp_frxname", dir.file("cars.frx"));
  }
};

// Collects the detail lines of all pages without their 5-character prefix: "row: Audi|20.00"
// becomes "Audi|20.00". A multiset ignores the order of the rows but still notices one printed
// twice.
std::multiset<std::string> rowsOf(const rpt::Document& doc) {
  std::multiset<std::string> rows;
  for (const auto& p : doc.pages)
    for (const auto& it : p.items)
      if (it.text.starts_with("row: ")) rows.insert(it.text.substr(5));
  return rows;
}

// Stands for the preview window and keeps the pages it is given. Pages count from 1, the vector
// from 0, and the newest page is always the active one because setActivePage does nothing. With no
// pages both counts are 0.
class Viewer : public DrillDownViewer {
 public:
  std::vector<std::pair<std::string, rpt::Document>> pages;
  int pageCount() const override { return static_cast<int>(pages.size()); }
  std::string pageCaption(int p) const override { return pages[static_cast<size_t>(p - 1)].first; }
  int activePage() const override { return pageCount(); }
  void setActivePage(int) override {}
  void addPage(rpt::Document doc, const rpt::ReportCommand&, const std::string& caption) override {
    pages.push_back({caption, std::move(doc)});
  }
  bool visible() const override { return true; }
  void showModal() override {}
};

// Follows the filters from their lists to the pages they add. "Nothing" is reported once and takes
// up no filter; Price, Make and Colour fill the three there are, and Note is left out.
TEST_F(DynamicFilterTest, ListsConditionsAndPages) {
  DynamicFilters bar;
  auto said = host->texts(rt::Shown::Kind::Message);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("Could not find Nothing"), std::string::npos) << said[0];
  ASSERT_EQ(bar.filters.size(), 3u) << "the lines found fill the three filters in order";
  EXPECT_EQ(bar.filters[0].ctype, "N");
  EXPECT_EQ(bar.filters[0].list, (std::vector<std::string>{"All", "20.00", "100.00", "100.50"})) << "numbers in their order";
  EXPECT_EQ(bar.filters[1].label, "Make");
  EXPECT_EQ(bar.filters[1].list, (std::vector<std::string>{"All", "Audi", "O'Neil \"S\"", "Volvo"}));
  EXPECT_EQ(bar.filters[2].label, "Colour");

  auto viewer = std::make_shared<Viewer>();
  // The numbers are positions in the filters' lists, where 0 is "All". For Price 1 is 20.00 and 2
  // is 100.00; for Make 2 is O'Neil "S".
  struct Step {
    int price, make;
    std::string title;
    std::multiset<std::string> rows;  // of the page added; none when nothing is chosen
  };
  const std::vector<Step> steps = {
      {0, 0, "", {}},
      {0, 2, "O'Neil \"S\" Make", {"O'Neil \"S\"|100.00", "O'Neil \"S\"|20.00"}},
      {1, 2, "20.00 Price O'Neil \"S\" Make", {"O'Neil \"S\"|20.00"}},
      {2, 0, "100.00 Price", {"Audi|100.00", "O'Neil \"S\"|100.00"}},
  };
  // In the third step price 1 and make 2 work together: two rows cost 20.00 and two are of that
  // make, but one row meets both. The title names the choices in the order of the filters.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.title);
    bar.filters[0].chosen = s.price, bar.filters[1].chosen = s.make;
    EXPECT_EQ(bar.title(), s.title);
    const size_t before = viewer->pages.size();
    bar.change(viewer);
    // With "All" in both lists there is nothing to narrow down, so no page may be added, not even
    // an unfiltered copy.
    if (s.rows.empty()) {
      EXPECT_EQ(viewer->pages.size(), before);
      continue;
    }
    ASSERT_EQ(viewer->pages.size(), before + 1);
    EXPECT_EQ(viewer->pages.back().first, s.title);
    EXPECT_EQ(rowsOf(viewer->pages.back().second), s.rows);
  }
  // Picks 100.50 and Audi, for which there is no row. That does not matter, because just the
  // conditions are looked at and no page is made.
  bar.filters[0].chosen = 3, bar.filters[1].chosen = 1;
  auto pairs = bar.conditions();
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_TRUE(pairs[0].value.isNumeric()) << "a numeric field compares as a number";
}

TEST_F(DynamicFilterTest, MemoFieldsArePaddedAndNoFlagsMeanNoToolbar) {
  rt::Names& n = t->names();
  // Dimensions the arrays anew with one element, which replaces the five lines set by the
  // constructor.
  n.dimension("flt_key", 1).at(1) = Value::text("Note");
  n.dimension("flt_dynamic", 1).at(1) = Value::logical(true);
  DynamicFilters bar;
  ASSERT_EQ(bar.filters.size(), 1u);
  // The memo is cut or filled to 30 characters, so that values of any length can be compared as
  // one fixed width.
  EXPECT_EQ(bar.filters[0].cfield, "PADR(NOTE, 30)");
  // "All" and the three different notes: five rows, but Audi and O'Neil "S" occur twice.
  EXPECT_EQ(bar.filters[0].list.size(), 4u);
  n.release("flt_dynamic");
  DynamicFilters none;
  EXPECT_FALSE(none.visible());
}


// The toolbar widget over the same logic: three lists shown, a choice adds a page.
TEST_F(DynamicFilterTest, TheToolbarShowsItsListsAndAChoiceAddsAPage) {
  testing::app();
  auto viewer = std::make_shared<Viewer>();
  // The toolbar gets a function that answers the viewer, not the viewer itself, and asks it when a
  // page is to be added.
  dynamicfiltertoolbar bar([viewer] { return viewer; });
  ASSERT_EQ(bar.lists[1]->count(), 4);
  EXPECT_EQ(bar.labels[1]->text(), "Make");
  EXPECT_EQ(bar.labels[1]->caption(), "Make") << "the labels are toolbar labels";
  EXPECT_EQ(bar.lists[1]->currentText(), "All");
  // The first number is the filter, the second the entry: Make, "Audi". Price stays at "All" and
  // is therefore missing from the title "Audi Make".
  bar.choose(1, 1);
  ASSERT_EQ(viewer->pages.size(), 1u);
  EXPECT_EQ(viewer->pages[0].first, "Audi Make");
  EXPECT_EQ(rowsOf(viewer->pages[0].second), (std::multiset<std::string>{"Audi|100.00", "Audi|20.00"}));
}

}  // namespace
}  // namespace output
