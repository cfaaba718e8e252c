// The output loop: the choices of the preview's toolbar, the export table, mail after exports, stepping
// through stripes, the SQL window, and the request manager window.

#include "output/vxoutgui.h"

#include <filesystem>
#include <fstream>

#include "output/vxmodrpt.h"
#include "runtime/expr/format.h"
#include "outputstage.h"
#include "reports/layout.h"
#include "runtime/error.h"
#include "shell/text.h"

#undef KV_TEST_DIR
// This has to stand before the platform helpers are included on the next line, and an earlier
// definition is dropped first because redefining a macro with another value is an error.
#define KV_TEST_DIR KV_SOURCE_DIR "/tests/platform"
#include "../platform/platformtesting.h"

namespace output {
namespace {

using testing::OutputStage;

// The request manager window as the loop finds it: an object with a Visible property.
class Window : public rt::Object {
 public:
  std::string className() const override { return "form"; }
  // Names are compared in upper case, so the caller's spelling does not matter. Another name
  // returns false and leaves the output value untouched.
  bool getProperty(std::string_view name, rt::Value& out) const override {
    if (shell::text::upper(name) != "VISIBLE") return false;
    out = rt::Value::logical(visible);
    return true;
  }
  bool setProperty(std::string_view name, const rt::Value& v) override {
    if (shell::text::upper(name) != "VISIBLE") return false;
    visible = v.asLogical();
    return true;
  }
  bool visible = true;
};

// A preview has no real toolbar here: onPreview plays one step of the script into the program's
// variables, and the loop then acts on them. What the loop does in answer ends up in calls
// (registered functions) or in exported (the report service), which the tests compare.
class OutputLoop : public OutputStage {
 protected:
  OutputLoop() {
    // The registrar is static, so the fakes are registered once while each test builds a new
    // fixture. They therefore cannot capture this and reach the running fixture through loop().
    static const rt::FunctionRegistrar fakes{
        {"COPYTO", 2, 2,
         [](std::vector<rt::CallArg>& a) {
           // The first argument is the target file and the second the type clause. An empty clause
           // leaves the entry "copyto " with its trailing space, which is what the native table
           // cases expect.
           loop()->calls.push_back("copyto " + a[1].value.asString());
           if (loop()->failCopy) return rt::Value::logical(false);
           std::ofstream(a[0].value.asString()) << "copied";
           return rt::Value::logical(true);
         }},
        {"VXEXCEL", 1, 8,
         [](std::vector<rt::CallArg>& a) {
           std::string call = "vxexcel";
           for (auto& x : a) call += " " + (x.value.isText() ? x.value.asString() : std::to_string(int(x.value.asNumber())));
           loop()->calls.push_back(call);
           return rt::Value::logical(true);
         }},
        {"VXMRGWP5", 2, 2, merge}, {"VXMRGGRC", 2, 2, merge}, {"VXMRGDOC", 2, 2, merge},
        {"FNSETOUTPUT", 2, 3,
         [](std::vector<rt::CallArg>& a) {
           // A value that holds no command list is logged with the count 0 instead of being
           // dereferenced.
           auto list = CommandListObject::of(a[1].value);
           loop()->calls.push_back("print " + a[0].value.asString() + " " + std::to_string(list ? list->size() : 0));
           return rt::Value::logical(true);
         }},
        {"SHOW_SQL", 0, 1,
         [](std::vector<rt::CallArg>&) {
           // Stands in for the user's edit: the statement in the setting is replaced by editedSql,
           // and the loop has to judge it when the call returns.
           shell::setSetting("sql_string", rt::Value::text(loop()->editedSql));
           return rt::Value::logical(true);
         }},
    };
    // Must be set before a fake can run. Each new fixture takes the pointer over, so calls never
    // land in the lists of an earlier test.
    loop() = this;
    shell::setSetting("fld_cnt", rt::Value::number(2));
    // The export program writes the file it is asked for, or fails.
    reportServices().exportReport = [this] {
      // Recorded before the failure is decided, so a failed export counts in exported too. The
      // entry is the output type, ">" and the file.
      exported.push_back(shell::textSetting("out_sendto") + ">" + shell::textSetting("lctmpoutfile"));
      if (failExport) {
        // A failing export program leaves a blank file name besides returning false.
        shell::setSetting("lctmpoutfile", rt::Value::text(""));
        return false;
      }
      std::ofstream(shell::textSetting("lctmpoutfile")) << "report";
      return true;
    };
    // The toolbar of each preview: the next choices of the script.
    onPreview = [this] {
      // An unexpected extra preview fails the test and also closes the preview. Without the "Done"
      // the loop would ask for another preview again and again.
      if (script.empty()) {
        ADD_FAILURE() << "more previews than the script has";
        rt::current().names().assign("opb_done", rt::Value::text("Done"));
        return;
      }
      auto choices = script.front();
      script.erase(script.begin());
      for (auto& [name, value] : choices) {
        // "fail" is no toolbar variable but a switch for the export fake, and it holds until a
        // later step says otherwise. The mail choice is assigned as a logical, the other choices
        // as text.
        if (name == "fail") failExport = value == "yes";
        else if (name == "opb_sendmail") rt::current().names().assign(name, rt::Value::logical(value == "yes"));
        else rt::current().names().assign(name, rt::Value::text(value));
      }
    };
  }

  // The three mail merge programs share this fake. It is static so that it can be registered
  // without an object, and it logs the second argument as a whole number.
  static rt::Value merge(std::vector<rt::CallArg>& a) {
    loop()->calls.push_back("merge " + std::to_string(int(a[1].value.asNumber())));
    std::ofstream(a[0].value.asString()) << "merged";
    return rt::Value::logical(true);
  }
  // The pointer lives in a function so that the static registrar's fakes and the constructor share
  // one slot.
  static OutputLoop*& loop() {
    static OutputLoop* l = nullptr;
    return l;
  }
  // The list holds the single preview command, so a print is logged with the count 1. Zero stripes
  // means that there is nothing to step through.
  void runLoop(int stripes = 0) {
    vxoutgui(previewCommand(), std::make_shared<CommandList>(1, previewCommand()), "D", dir.file("sales.frx"),
             rt::Value(), stripes);
  }
  // Joins everything the host showed, of whatever kind, so a test can search for a message or
  // print the whole lot when it fails.
  std::string shownTexts() const {
    std::string all;
    for (const rt::Shown& s : host->shown()) all += rt::describe(s) + "\n";
    return all;
  }

  using Choices = std::vector<std::pair<std::string, std::string>>;
  std::vector<Choices> script;
  std::vector<std::string> calls;
  bool failCopy = false, failExport = false;
  std::string editedSql;
};

TEST_F(OutputLoop, EachExportChoiceWritesItsFile) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}, {"bjorn", "bjorn@buyers.test", "ink", 2.25}});
  // The name typed in the save dialog and the file written: the dialog adds the format's extension only to a
  // name without one; an extension of another output type gives way to the format's, and a workbook (an XLSX
  // package) always ends ".xlsx".
  struct Case {
    const char* choice;
    const char* typed;
    const char* written;
    // An "@" stands for the full path of the written file, which is known only once the temporary
    // folder exists.
    std::string call;      // what was called
    bool opened;
  };
  const Case cases[] = {
      {"Excel/XLS", "out.XLS", "out.xlsx", "copyto TYPE XLS", false},
      {"Excel/XLS", "book", "book.xlsx", "copyto TYPE XLS", false},
      {"Excel/XLS-Launch", "out.PDF", "out.xlsx", "copyto TYPE XLS", true},
      {"Excel Chart-3D Bar", "chart.XLS", "chart.xlsx", "vxexcel Chart 3 2 @ 8", false},
      {"Excel Chart-Foo", "out.xlsx", "out.xlsx", "vxexcel Chart 3 2 @ 10", false},
      {"Excel-Formatted", "formatted.XLS", "formatted.xlsx", "export XLS", false},
      {"ASCII-SDF", "out", "out.txt", "copyto SDF", false},
      {"ASCII-Std. Delimited", "WALK_SALES.CSV", "WALK_SALES.CSV", "copyto DELIMITED", false},
      {"ASCII-Std. Delimited", "sales.PDF", "sales.TXT", "copyto DELIMITED", false},
      {"ASCII-DELIMITED (Tab)", "out.tab", "out.tab", "copyto DELIMITED WITH TAB", false},
      {"Mail Merge-WordPerfect 5.x", "out.WP5", "out.WP5", "merge 2", false},
      {"Mail Merge-Generic", "out.TXT", "out.TXT", "merge 2", false},
      {"Mail Merge-Microsoft Word", "out.DOC", "out.DOC", "merge 2", false},
      {"PDF", "out.PDF", "out.PDF", "export PDF", false},
      {"PDF", "SALESMAKE.HTM", "SALESMAKE.PDF", "export PDF", false},
      {"Word Document", "SALESMAKE.PDF", "SALESMAKE.DOC", "export DOC", false},
      {"HTML Document", "SALESMAKE.PDF", "SALESMAKE.HTM", "export HTM", false},
      {"XML (Formatted)", "out.XML", "out.XML", "export XML", false},
      {"DBF/Older", "out.DBF", "out.DBF", "copyto TYPE XBASE2X", false},
      {"DBF/Current", "out.XLS", "out.DBF", "copyto ", false},
      {"DBF/dBase III", "out.DBF", "out.DBF", "copyto TYPE DBASE3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice + std::string(" ") + c.typed);
    // All cases run in one fixture, so what the previous case logged and showed has to go before
    // the next choice, or calls.back() could be a leftover.
    calls.clear(), exported.clear();
    host->clearShown();
    const std::string file = dir.file(c.written);
    // Several cases write the same name, out.xlsx for one. Removing it first makes the existence
    // check below prove that this case wrote it.
    std::filesystem::remove(file);
    host->queue(rt::Answer::path(dir.file(c.typed)));
    ASSERT_TRUE(exportChoice(c.choice)) << shownTexts();
    EXPECT_TRUE(std::filesystem::exists(file));
    // The setting must hold the corrected name, not the typed one: "out.PDF" typed for a workbook
    // ends as "out.xlsx".
    EXPECT_EQ(shell::textSetting("lctmpoutfile"), file);
    auto dialogs = host->texts(rt::Shown::Kind::PutFile);
    ASSERT_EQ(dialogs.size(), 1u);
    // A choice goes either through a registered function or through the report service. For the
    // latter, the entry "PDF>/tmp/out.PDF" is cut to its first three characters and becomes
    // "export PDF".
    std::string got = calls.empty() ? (exported.empty() ? "" : "export " + exported.back().substr(0, 3)) : calls.back();
    std::string want = c.call;
    if (size_t at = want.find('@'); at != std::string::npos) want.replace(at, 1, file);
    if (want.starts_with("vxexcel")) {
      // A chart takes two calls: the data is first copied as an XL5 workbook, then the chart
      // program runs on it. Only the start of the second call is compared, since further arguments
      // may follow those in the table.
      ASSERT_GE(calls.size(), 2u);
      EXPECT_EQ(calls[0], "copyto TYPE XL5");
      EXPECT_EQ(got.substr(0, want.size()), want);
    } else {
      EXPECT_EQ(got, want);
    }
    EXPECT_EQ(host->texts(rt::Shown::Kind::Open).size(), c.opened ? 1u : 0u);
    // The export sets the output type for its own run only. Left behind, it would send the next
    // preview somewhere other than the screen.
    EXPECT_EQ(shell::textSetting("out_sendto"), "Screen");
  }
  // On the older run time the older layout is its native table.
  shell::setSetting("vx_visualnatrt", rt::Value::logical(false));
  host->queue(rt::Answer::path(dir.file("old.dbf")));
  ASSERT_TRUE(exportChoice("DBF/Older"));
  // The empty clause means a plain copy into the native table, where the same choice asked for
  // TYPE XBASE2X above.
  EXPECT_EQ(calls.back(), "copyto ");
  // A cancelled dialog writes nothing.
  host->clearShown();
  calls.clear();
  host->queue(rt::Answer::cancel());
  // The choice returns false on a cancel, and COPYTO must not have been reached by then.
  EXPECT_FALSE(exportChoice("ASCII-SDF"));
  EXPECT_TRUE(calls.empty());
}

TEST_F(OutputLoop, TheCustomDelimiterIsUsedOrMissedAloud) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  host->queue(rt::Answer::path(dir.file("a.txt")));
  set("pg_asccust", "~");
  // The delimiter character is appended to the clause as it stands, here "~".
  ASSERT_TRUE(exportChoice("ASCII-Custom Delimited"));
  EXPECT_EQ(calls.back(), "copyto DELIMITED WITH CHARACTER ~");
  set("pg_asccust", "");
  // Answers are taken in order: the button closes the message about the missing delimiter, then
  // the path answers the save dialog. The export still goes on, with the plain DELIMITED clause.
  host->queue({rt::Answer::button(1), rt::Answer::path(dir.file("b.txt"))});
  ASSERT_TRUE(exportChoice("ASCII-DELIMITED (Custom)"));
  EXPECT_EQ(calls.back(), "copyto DELIMITED");
  EXPECT_NE(shownTexts().find("No custom delimiters defined"), std::string::npos);
}

TEST_F(OutputLoop, XmlIsTheCursorUnderItsDeclaration) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}, {"bjorn", "bjorn@buyers.test", "ink & glue", 2.25}});
  set("rq_name", "../SALES");
  // No path is queued because this choice asks for none: the file name comes from rq_name, with
  // the slash and the dots not allowed to lead out of the folder.
  ASSERT_TRUE(exportChoice("XML"));
  // The request name is one file-name part: the file stays in the current folder.
  EXPECT_EQ(shell::textSetting("lctmpoutfile"), std::filesystem::current_path().string() + "/_SALES.XML");
  EXPECT_FALSE(std::filesystem::exists(dir.file("../SALES.XML")));
  // The script parses the file as XML and prints its rows. The item "ink & glue" can come back
  // whole only if the ampersand was escaped when it was written.
  EXPECT_EQ(plat::testing::python("../../output/fixtures/xmlrows.py", "'" + shell::textSetting("lctmpoutfile") + "'"),
            "<?xml version=\"1.0\"?>\ninfo\n"
            "row:buyer=anna;email=anna@buyers.test;item=pen;amount=1.50\n"
            "row:buyer=bjorn;email=bjorn@buyers.test;item=ink & glue;amount=2.25\n");
  EXPECT_TRUE(host->texts(rt::Shown::Kind::Open).empty());
}

TEST_F(OutputLoop, ExportsAfterTheMailChoiceAreMailedAndAFailedOneIsShownNotMailed) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  // The mail choice is made once, in the second step, and holds for the steps after it. That is
  // why the workbook of the third step is mailed without choosing mail again.
  script = {{{"opb_export", "PDF"}},                          // before the mail choice: not mailed
            {{"opb_sendmail", "yes"}, {"opb_export", "PDF"}},  // mailed
            {{"opb_export", "Excel/XLS"}},                    // mailed
            {{"fail", "yes"}, {"opb_export", "PDF"}},          // fails: shown, not mailed
            {{"fail", "no"}, {"opb_export", "PDF"}},           // cancelled: nothing
            {{"opb_done", "Done"}}};
  // One path for each of the first four exports, including the one that fails: its file is chosen
  // before the export program runs.
  for (const char* f : {"1.pdf", "2.pdf", "3.xls", "4.pdf"}) host->queue(rt::Answer::path(dir.file(f)));
  host->queue({rt::Answer::button(1), rt::Answer::cancel()});  // the failure's message, the dialog
  runLoop();
  EXPECT_TRUE(script.empty());
  // An entry starts with ">" here, followed by the attached file. The workbook was typed as 3.xls
  // and is mailed under its corrected name 3.xlsx.
  EXPECT_EQ(mails, (std::vector<std::string>{">" + dir.file("2.pdf"), ">" + dir.file("3.xlsx")}));
  EXPECT_NE(shownTexts().find("The export did not write a file"), std::string::npos) << shownTexts();
  // Two PDF exports that worked and the one that failed. The workbook goes through COPYTO, and the
  // cancelled export never reaches the service.
  EXPECT_EQ(exported.size(), 3u);
  EXPECT_EQ(shell::textSetting("out_sendto"), "Screen");
}

TEST_F(OutputLoop, StripesStopAtBothEndsAndTheManagerWindowComesBack) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  auto window = std::make_shared<Window>();
  shell::setSetting("wndreqmanager", rt::Value::object(window));
  set("tmp_frxname", "XTABA.FRX");
  std::vector<std::string> stripes;
  auto step = [&](const char* way) { return Choices{{"opb_form", way}}; };
  script = {step("Prev"), step("Next"), step("Next"), step("Next"), step("Prev"), {{"opb_print", "Print"}},
            {{"opb_done", "Done"}}};
  // Keeps the fixture's script player, so the hook below can look at the state first and then hand
  // over to it.
  auto toolbar = onPreview;
  int previews = 0;
  onPreview = [&] {
    // The check starts with the second preview, and the manager window must stay hidden for each
    // one from there on.
    if (++previews > 1) {
      EXPECT_FALSE(window->visible) << "the loop hides the manager window";
    }
    // Noted before toolbar() plays its step, so an entry is the stripe being previewed and not the
    // one just chosen. With two stripes, "Prev" on A stays on A and a second "Next" stays on B.
    stripes.push_back(shell::textSetting("tmp_frxname"));
    toolbar();
  };
  window->visible = true;
  runLoop(2);
  // Each preview shows the stripe the choice before it stepped to.
  EXPECT_EQ(stripes, (std::vector<std::string>{"XTABA.FRX", "XTABA.FRX", "XTABB.FRX", "XTABB.FRX", "XTABB.FRX",
                                               "XTABA.FRX", "XTABA.FRX"}));
  // Printing between the steps neither ends the loop nor moves the stripe.
  EXPECT_EQ(calls, (std::vector<std::string>{"print Printer 1"}));
  EXPECT_TRUE(window->visible);
  // The loop puts back the state it found instead of simply showing the window: one hidden
  // beforehand stays hidden.
  window->visible = false;
  script = {{{"opb_prev", "Preview"}}, {{"opb_done", "Done"}}};
  runLoop(2);
  EXPECT_FALSE(window->visible);
}

TEST_F(OutputLoop, AChangedStatementEndsTheLoopOnlyWhenItMayRun) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  struct Case {
    const char* name;
    bool pfSql;
    const char* level;
    const char* edited;
    bool ends;
  };
  // Either the SQL right or the level "*" is enough to run a changed statement. A trailing
  // semicolon is accepted, but a second statement after it is not, and the keyword may be in lower
  // case.
  const Case cases[] = {
      {"SQL right, one SELECT", true, "", "SELECT * FROM sales WHERE amount > 1", true},
      {"administrator", false, "*", "select buyer from sales;", true},
      {"no right", false, "", "SELECT * FROM sales WHERE amount > 1", false},
      {"not a SELECT", true, "", "DELETE FROM sales", false},
      {"two statements", true, "", "SELECT 1 FROM sales; DROP TABLE sales", false},
      {"unchanged", true, "", "SELECT * FROM sales", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell::setSetting("pf_sql", rt::Value::logical(c.pfSql));
    set("vx_seclvl", c.level);
    set("sql_string", "SELECT * FROM sales");
    editedSql = c.edited;
    script = {{{"opb_sql", "Sql"}, {"opb_done", "Done"}}};  // the SQL window, then the preview closed
    // A refused or unchanged statement leads to one more preview, which needs a step to close it.
    // When the loop should end, an extra preview would find the script empty and fail the test.
    if (!c.ends) script.push_back({{"opb_done", "Done"}});
    runLoop();
    EXPECT_TRUE(script.empty());
    // A refused edit must not linger: the setting goes back to the statement from before the
    // window, so a later run cannot pick it up.
    EXPECT_EQ(shell::textSetting("sql_string"), c.ends ? c.edited : "SELECT * FROM sales");
  }
}

TEST_F(OutputLoop, AnErrorInThePreviewIsReportedAndTheLoopGoesOn) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  int previews = 0;
  onPreview = [&] {
    // The error comes out of the preview itself, before a choice is made. Only the second preview
    // sets "Done", so reaching 2 shows that the loop carried on.
    if (++previews == 1) throw rt::Error::withMessage(rt::err::FileNotFound, "File 'sales.frx' does not exist.");
    rt::current().names().assign("opb_done", rt::Value::text("Done"));
  };
  runLoop();
  EXPECT_EQ(previews, 2);
  std::string shown = shownTexts();
  EXPECT_NE(shown.find("was encountered during the report."), std::string::npos) << shown;
  EXPECT_NE(shown.find("Report Cancelled!"), std::string::npos) << shown;

  // A preview that fails every time ends the loop after its second failure.
  previews = 0;
  onPreview = [&] {
    ++previews;
    throw rt::Error::withMessage(rt::err::ClassNotFound, "Class definition vxtlbar is not found.");
  };
  runLoop();
  EXPECT_EQ(previews, 2);
}

TEST_F(OutputLoop, TheExportEngineEndsTheLoopAfterItsPreview) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  set("pf_output", "X");
  // The script is empty, so a preview through the toolbar would fail the test by itself. With this
  // engine the loop calls the report service once, with "Screen" as output type, and stops.
  runLoop();
  EXPECT_TRUE(previewed.empty());
  ASSERT_EQ(exported.size(), 1u);
  EXPECT_EQ(exported[0].substr(0, 7), "Screen>");
}


// Browse: the results list over the reporting columns, headed by their data items' heading lines.
TEST_F(OutputLoop, BrowseHeadsTheListWithTheItemsHeadings) {
  // Static because the function below is registered for the whole process and captures nothing. It
  // is cleared in case the test runs more than once.
  static std::vector<std::string> opened;
  opened.clear();
  static const rt::FunctionRegistrar list{{"FRMVXLIST", 9, 9, [](std::vector<rt::CallArg>& a) {
    // A number is turned into plain text, so the column count can be compared as "3".
    for (auto& x : a) opened.push_back(x.value.isText() ? x.value.asString() : rt::plainText(x.value));
    return rt::Value::logical(true);
  }}};
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  auto f = [](const char* name, int width) {
    rt::FieldDef d;
    d.name = name, d.type = 'C', d.width = width;
    return d;
  };
  rt::WorkArea& items = rt::session().createCursor("Rpt_Ditem", {f("RDI_NAME", 28), f("RDI_HDR1", 40), f("RDI_HDR2", 40)});
  for (auto [name, h1, h2] : {std::tuple{"BUYER", "", "Buyer"}, std::tuple{"ITEM", "Item", "Name"}, std::tuple{"AMOUNT", "", "Amount"}}) {
    items.appendBlank();
    items.replace("RDI_NAME", rt::Value::text(name)), items.replace("RDI_HDR1", rt::Value::text(h1)), items.replace("RDI_HDR2", rt::Value::text(h2));
  }
  // The results must be the current work area again for the loop, after the headings cursor was
  // created and filled.
  rt::session().select(rt::session().byAlias("sales").number());
  rt::Names& n = t->names();
  // Builds a public array as the program would have it. The elements count from 1, hence the shift
  // by one.
  auto array = [&](const char* name, std::vector<rt::Value> values) {
    n.declarePublic(name);
    rt::Array& arr = n.dimension(name, values.size());
    for (size_t i = 0; i < values.size(); ++i) arr.at(i + 1) = values[i];
  };
  shell::setSetting("fld_cnt", rt::Value::number(4));
  array("fld_key", {rt::Value::text("buyer"), rt::Value::text("email"), rt::Value::text("item"), rt::Value::text("amount")});
  // The second field, email, is not a reporting column, so four fields give the list three
  // columns.
  array("fld_rpt", {rt::Value::logical(true), rt::Value::logical(false), rt::Value::logical(true), rt::Value::logical(true)});
  set("lb_request", "REQUEST");
  script = {{{"opb_export", "BROWSE"}}, {{"opb_done", "Done"}}};
  runLoop();
  EXPECT_TRUE(script.empty()) << "the preview again after the list";
  ASSERT_EQ(opened.size(), 9u);
  EXPECT_EQ(opened[1], "3");
  EXPECT_EQ(opened[2], "BUYER,ITEM,AMOUNT");
  // The two heading lines are joined by a slash and an empty one is left out: "Item" and "Name"
  // give "Item/Name", while "" and "Buyer" give just "Buyer".
  EXPECT_EQ(opened[3], "Buyer,Item/Name,Amount");
  EXPECT_EQ(opened[4], "BUYER,ITEM,AMOUNT") << "the fields are the sort list";
  EXPECT_EQ(opened[5], "Request: SALES [Read Only]");
}

// Edit Layout: the designer opens on the previewed layout; a changed layout is previewed again, and the
// loop ends either way.
TEST_F(OutputLoop, EditLayoutPreviewsAChangedLayoutAgain) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  set("out_frx", "sales.frx");
  bool change = true;
  int designed = 0;
  // The replacement captures locals by reference, so the former designer has to be put back before
  // the test returns.
  LayoutDesigner former = setLayoutDesigner([&](const DesignRequest& r) {
    ++designed;
    if (!change) return;
    rpt::Layout l = rpt::Layout::open(r.file);
    for (auto& rec : l.records())
      if (rec.objtype == rpt::obj::Text) rec.expr = "\"Sales by buyer\"";
    // Saved over the file the loop handed out. That changed file is how the loop can tell an edit
    // from a designer closed without one.
    l.save(r.file);
  });
  for (bool changes : {true, false}) {
    SCOPED_TRACE(changes);
    change = changes;
    previewed.clear();
    script = {{{"opb_form", "Layout"}}};
    // The empty step is for the second preview: it chooses nothing, and the loop must still end.
    // An unchanged layout gets no second preview and so no step.
    if (changes) script.push_back({});
    runLoop();
    EXPECT_TRUE(script.empty());
    EXPECT_EQ(previewed.size(), changes ? 2u : 1u);
  }
  // The run edited its working copy of a custom layout: the request's own layout takes the change.
  change = true;
  set("realfrx", dir.file("real.frx"));
  previewed.clear();
  script = {{{"opb_form", "Layout"}}, {}};
  runLoop();
  setLayoutDesigner(former);
  // Twice in the loop above and once for the custom layout: the preview after a change does not
  // open the designer again.
  EXPECT_EQ(designed, 3);
  ASSERT_TRUE(std::filesystem::exists(dir.file("real.frx")));
  bool edited = false;
  const rpt::Layout real = rpt::Layout::open(dir.file("real.frx"));
  // One matching record is enough. It shows that the edit reached the request's own file, which
  // did not exist before this run.
  for (const auto& rec : real.records()) edited |= rec.expr == "\"Sales by buyer\"";
  EXPECT_TRUE(edited);
}

}  // namespace
}  // namespace output
