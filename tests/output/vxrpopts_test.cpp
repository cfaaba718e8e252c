// The layout-options and custom-processing dialogs over the output dialog's working copies, the F2
// expression editor, and user expressions run under their error trap.

#include "output/vxrpopts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "optionsfixture.h"
#include "output/vxexecut.h"
#include "runtime/functions.h"
#include "runtime/script/script.h"
#include "runtime/script/scriptstate.h"

namespace output {
namespace {

using namespace output::testing;
using rt::Value;
namespace fs = std::filesystem;

class OptionDialogs : public OptionsFixture {
 protected:
  // Gives every working copy a plain starting value, as the dialogs read them by name. The tests
  // then set only what differs for them.
  OptionDialogs() {
    // The first entry spells out std::pair so that the list's type can be deduced; the others take
    // their type from it.
    for (auto [n, v] : {std::pair{"ot_fltdsp", "None"}, {"ot_detsum", "Detail"}, {"ot_style", "Default"},
                        {"ot_frx", ""}, {"ot_type", "Report-Columns"}, {"rq_reqtype", "Report"}, {"ot_sql", ""},
                        {"ot_b4gen", ""}, {"ot_b4sql", ""}, {"ot_aftsql", ""}, {"ot_aftout", ""}})
      set(n, v);
    for (const char* f : {"ot_fit2pg", "ot_askhdr", "ot_summary", "ot_fltb4jn", "fen_fltdsp", "pf_execute", "pf_sql"})
      set(f, false);
    set("ot_repeat", 0.0);
    set("ot_lines", 1.0);
    set("ot_colspc", 1.0);
    set("pf_frxdir", dir.path().c_str());
  }
  // A character style in the style table, so that the layout counts as a character layout.
  void characterStyle() {
    // The layout's kind is looked up through the style name, so the table needs a row PLAIN marked
    // as character and ot_style has to name it.
    rt::WorkArea& styles = rt::session().createCursor(
        "Rpt_Style", {shell::testing::field("style_name", 'C', 30), shell::testing::field("character", 'L')});
    styles.appendBlank();
    styles.replace("style_name", Value::text("PLAIN"));
    styles.replace("character", Value::logical(true));
    set("ot_style", "PLAIN");
  }
};

TEST_F(OptionDialogs, LayoutOptionsKeepOrRestoreTheirValues) {
  struct Case {
    const char* name;
    double lines;
    std::function<void(LayoutOptions&)> edit;
    const char* okcan;
    // A character layout can't show half lines, so 1.5 appears as 2. Pressing OK without a choice
    // keeps the stored 1.5 and not the rounded 2, while choosing 3 stores 3.
    double shownLines, keptLines;
    bool summary;
    const char* detsum;
  } cases[] = {
      {"untouched OK", 1.5, [](LayoutOptions&) {}, "OK", 2, 1.5, false, "Detail"},
      {"three chosen", 1.5, [](LayoutOptions&) { set("ot_lines", 3.0); }, "OK", 2, 3, false, "Detail"},
      {"summary kept", 1, [](LayoutOptions& l) { l.setSummary(true); }, "OK", 1, 1, true, "Summary"},
      {"summary cancelled", 1.5, [](LayoutOptions& l) { l.setSummary(true); }, "Cancel", 2, 1.5, false, "Detail"},
  };
  for (const Case& c : cases) {
    // Closes the style cursor of the former case before characterStyle() creates it again.
    rt::session().closeAll();
    characterStyle();
    set("ot_lines", c.lines);
    set("ot_summary", false);
    set("ot_detsum", "Detail");
    double shown = 0;
    bool character = false;
    // The function given to form() runs in place of the window when vxrpopts() opens it. It may
    // capture the locals by reference because they outlive that call.
    form("vxrpopts_rdf", [&](shell::ObjectArgs& args) {
      auto logic = shell::formLogic<LayoutOptions>(args);
      character = logic->characterLayout();
      // Read before the case's edit, so it is the value the dialog itself put there.
      shown = value("ot_lines").asNumber();
      c.edit(*logic);
      set("okcan", c.okcan);
    });
    vxrpopts();
    EXPECT_TRUE(character) << c.name;
    EXPECT_EQ(shown, c.shownLines) << c.name;
    EXPECT_EQ(value("ot_lines").asNumber(), c.keptLines) << c.name;
    EXPECT_EQ(value("ot_summary").asLogical(), c.summary) << c.name;
    EXPECT_EQ(text("ot_detsum"), c.detsum) << c.name;
  }
}

TEST_F(OptionDialogs, LayoutOptionsEnableByRequestAndLayout) {
  struct Case {
    const char* name;
    const char* reqtype;
    const char* type;
    const char* frx;
    // A cross-tab keeps only the column spacing, a form loses repeat and lines, and a custom
    // layout in ot_frx switches all of them off because its file fixes them.
    bool fit, repeat, spacing;
    const char* caption;
    const char* ticked;  // ot_detsum after ticking the summary box
  } cases[] = {
      {"columns", "Report", "Report-Columns", "", true, true, true, "Suppress detail lines", "Summary"},
      {"cross-tab", "Cross-Tab", "Report-Columns", "", false, false, true, "Suppress Zeros in Cells", "NO ZERO"},
      {"form", "Report", "Report-Form", "", true, false, true, "Suppress detail lines", "Summary"},
      {"custom layout", "Report", "Report-Columns", "mine.frx", false, false, false, "Suppress detail lines", "Summary"},
  };
  for (const Case& c : cases) {
    set("rq_reqtype", c.reqtype);
    set("ot_type", c.type);
    set("ot_frx", c.frx);
    form("vxrpopts_rdf", [&](shell::ObjectArgs& args) {
      auto logic = shell::formLogic<LayoutOptions>(args);
      EXPECT_EQ(logic->fitToPageEnabled(), c.fit) << c.name;
      EXPECT_EQ(logic->repeatEnabled(), c.repeat) << c.name;
      // Lines are enabled in just the cases where repeat is, so both are checked against the same
      // column of the table.
      EXPECT_EQ(logic->linesEnabled(), c.repeat) << c.name;
      EXPECT_EQ(logic->spacingEnabled(), c.spacing) << c.name;
      EXPECT_EQ(logic->summaryCaption(), c.caption) << c.name;
      EXPECT_FALSE(logic->filterButtonsEnabled()) << c.name;
      // The box writes through to ot_detsum at once, with a value that depends on the request:
      // "Summary" for a report but "NO ZERO" for a cross-tab.
      logic->setSummary(true);
      EXPECT_EQ(text("ot_detsum"), c.ticked) << c.name;
    });
    vxrpopts();
    // okcan was never set, which counts as Cancel, so the ticked value is dropped.
    EXPECT_EQ(text("ot_detsum"), "Detail") << c.name << ": okcan stayed empty";
  }
}

TEST_F(OptionDialogs, CustomProcessingPadsTrimsAndRestores) {
  set("ot_b4gen", "DO setup");
  set("ot_sql", "SELECT * FROM sales");
  size_t padded = 0;
  bool hasSql = false;
  form("vxrpspec_rdf", [&](shell::ObjectArgs& args) {
    auto logic = shell::formLogic<CustomProcessing>(args);
    // Measured while the dialog is open: the 8 characters of "DO setup" are filled up to 254 to
    // leave room for typing. The check after the call expects the 8 characters alone, so the
    // padding doesn't reach the stored request.
    padded = text("ot_b4gen").size();
    hasSql = value("sp_hassql").asLogical();
    set("ot_aftout", "=done()");
    // clearSql() asks before it clears, so the answer has to be waiting.
    host->queue(rt::Answer::caption("Yes"));
    logic->clearSql();
    set("okcan", "OK");
  });
  vxrpspec();
  EXPECT_EQ(padded, 254u);
  EXPECT_TRUE(hasSql);
  EXPECT_EQ(text("ot_b4gen"), "DO setup");
  EXPECT_EQ(text("ot_aftout"), "=done()");
  EXPECT_EQ(text("ot_sql"), "") << "OK keeps the clearing";

  set("ot_sql", "SELECT * FROM sales");
  // Replaces the first script for the same window. This one edits and clears in the same way but
  // leaves with Cancel.
  form("vxrpspec_rdf", [&](shell::ObjectArgs& args) {
    auto logic = shell::formLogic<CustomProcessing>(args);
    set("ot_b4sql", "DO other");
    host->queue(rt::Answer::caption("Yes"));
    logic->clearSql();
    // The flag follows the clearing at once, while the dialog is still open, although Cancel will
    // bring the SQL text back.
    EXPECT_FALSE(value("sp_hassql").asLogical());
    set("okcan", "Cancel");
  });
  vxrpspec();
  EXPECT_EQ(text("ot_sql"), "SELECT * FROM sales") << "Cancel brings the stored SQL back";
  EXPECT_EQ(text("ot_b4sql"), "");
  EXPECT_EQ(text("ot_b4gen"), "DO setup");
}

TEST_F(OptionDialogs, TheEntryCheckWarnsAndTheRightsEnable) {
  // Used without a window, since the entry check and the rights depend only on the arguments and
  // the named values.
  CustomProcessing logic;
  struct Case {
    const char* entry;
    bool passes;
  } cases[] = {{"DO x", true}, {"=x", true}, {"  run report", true}, {"! ls", true}, {"x", false}, {"", true}};
  // An entry passes when it is empty or begins with DO, RUN, = or !, whatever its case and after
  // leading blanks: "  run report" passes and a bare "x" doesn't. A refused entry brings exactly
  // one message.
  for (const Case& c : cases) {
    host->clearShown();
    EXPECT_EQ(logic.checkEntry("ot_b4sql", c.entry, false, false), c.passes) << c.entry;
    EXPECT_EQ(messages().size(), c.passes ? 0u : 1u) << c.entry;
  }
  // The same "x" failed in the table above, so it can only be the last argument that lets it
  // through. Otherwise opening the expression editor would first bring the warning.
  EXPECT_TRUE(logic.checkEntry("ot_b4gen", "x", false, true)) << "F2 from the first box is not checked";
  EXPECT_TRUE(logic.checkEntry("ot_b4sql", "x", true, false)) << "Esc is not checked";

  set("ot_sql", "SELECT 1");
  // No right is granted yet, so nothing is enabled even though there is SQL to show or clear.
  EXPECT_FALSE(logic.expressionsEnabled());
  EXPECT_FALSE(logic.storedSqlEnabled());
  EXPECT_FALSE(logic.clearEnabled());
  set("pf_execute", true);
  // pf_execute alone opens the expressions. It is taken away again below, so that the next checks
  // rest on the security level "*" alone.
  EXPECT_TRUE(logic.expressionsEnabled());
  set("pf_execute", false);
  set("vx_seclvl", "*");
  EXPECT_TRUE(logic.expressionsEnabled());
  EXPECT_TRUE(logic.clearEnabled());
  set("rq_reqtype", "Cross-Tab");
  EXPECT_FALSE(logic.storedSqlShown());
}

TEST_F(OptionDialogs, F2OpensTheEditorOnTheFocusedBox) {
  set("pf_expbldr", true);
  std::vector<std::string> opened;
  // Notes both arguments, the box's name and its title, joined by a bar, so one comparison covers
  // the two.
  form("vxedtexp_rdf", [&](shell::ObjectArgs& args) { opened.push_back(args[0].asString() + "|" + args[1].asString()); });
  bool bound = false;
  form("vxrpspec_rdf", [&](shell::ObjectArgs& args) {
    auto logic = shell::formLogic<CustomProcessing>(args);
    bound = logic->f2Bound();
    for (const char* box : {"ot_b4gen", "ot_aftout", "ot_fltb4jn"}) {
      // Edit_exp() has no argument for the box and finds it through the open dialog's focus, so
      // focus must be set before each call.
      logic->focus = box;
      EXPECT_EQ(Edit_exp(), "");
    }
  });
  vxrpspec();
  EXPECT_TRUE(bound);
  EXPECT_EQ(opened, (std::vector<std::string>{"ot_b4gen|Execute Before Sql Generation", "ot_aftout|Execute After Output"}));
  // Three boxes were tried but only two editors opened; the third call gave a message instead.
  EXPECT_EQ(messages().size(), 1u) << "the filter box has no expression editor";
}

class UserExpressions : public OptionsFixture {
 protected:
  // The former folder is noted before the change. Inside the temporary folder, relative names such
  // as 'sub' and the script prog.prg are found, which the cases depend on.
  UserExpressions() : former_(fs::current_path()) {
    fs::current_path(dir.path());
    set("pg_erhandl", true);
    set("lb_request", "Request");
  }
  // Leaves the temporary folder before the base class is destroyed, and gives later tests the
  // folder they started from.
  ~UserExpressions() override { fs::current_path(former_); }
  fs::path former_;
};

TEST_F(UserExpressions, RunUnderTheTrapAndLeaveTheFolder) {
  // Static because the function below is registered once and captures nothing; the loop sets the
  // count back for each case.
  static int registeredRuns = 0;
  static const rt::FunctionRegistrar procs{{"kvtest_registered", 0, 1, [](std::vector<rt::CallArg>&) {
                                              ++registeredRuns;
                                              return Value::logical(true);
                                            }}};
  // Lets an expression change the current folder, so that the loop can check that vxexecut goes
  // back to the former one.
  static const rt::FunctionRegistrar chdir{{"kvtest_chdir", 1, 1, [](std::vector<rt::CallArg>& a) {
                                             fs::current_path(a[0].value.asString());
                                             return Value::logical(true);
                                           }}};
  // A real program file that would raise the count to 1 if it ran. "DO prog" expects 0 and an
  // error, so DO reaches registered procedures only and not files in the folder.
  std::ofstream(dir.file("prog.prg")) << "=kvtest_registered()\n";
  fs::create_directory(dir.file("sub"));
  struct Case {
    const char* text;
    bool fails;
    int runs;  // calls of the registered procedure
  } cases[] = {
      {"", false, 0},
      {"=kvtest_chdir('sub')", false, 0},
      {"DO kvtest_registered", false, 1},
      {"x = 1\nIF x = 1\n  =kvtest_registered()\nENDIF", false, 1},
      {"RUN ls", true, 0},
      {"! ls", true, 0},
      {"DO prog", true, 0},
      {"=nosuchthing()", true, 0},
  };
  for (const Case& c : cases) {
    registeredRuns = 0;
    host->clearShown();
    host->queue(rt::Answer::caption("OK"));
    const Value result = vxexecut(c.text);
    // Checked in every case, so the folder must be right after a failed expression too and not
    // only after the one that changes it.
    EXPECT_EQ(fs::current_path(), fs::path(dir.path())) << c.text;
    EXPECT_EQ(registeredRuns, c.runs) << c.text;
    if (c.fails) {
      ASSERT_EQ(messages().size(), 1u) << c.text;
      // The message has to name the failing expression and carry the label from lb_request, so the
      // user can tell where the error came from.
      EXPECT_NE(messages()[0].find(c.text), std::string::npos) << messages()[0];
      EXPECT_NE(messages()[0].find("Request"), std::string::npos) << messages()[0];
      EXPECT_EQ(result.asString(), "OK") << c.text << ": the answer is the result";
    } else {
      EXPECT_TRUE(messages().empty()) << c.text;
      EXPECT_TRUE(result.asLogical()) << c.text;
    }
  }
  EXPECT_FALSE(fs::exists(dir.file("ls"))) << "nothing was started";
}

TEST_F(UserExpressions, TheFormerTrapIsBackAfterwards) {
  std::vector<int> caught;
  {
    // The block ends the outer trap before the last check; still active, it would take the error
    // that EXPECT_THROW waits for.
    rt::ErrorTrap outer([&](const rt::ErrorInfo& e) { caught.push_back(e.number); });
    host->queue(rt::Answer::caption("OK"));
    vxexecut("=nosuchthing()");
    EXPECT_TRUE(caught.empty()) << "the expression's own trap took it";
    // Runs the script directly, without vxexecut and its trap, so the error goes to whichever trap
    // is active now. A trap left behind by vxexecut would take it and caught would stay empty.
    rt::execScript("=alsomissing()");
    EXPECT_EQ(caught.size(), 1u) << "the outer trap is active again";
  }
  set("pg_erhandl", false);
  // With pg_erhandl off no trap is set and the error leaves vxexecut as an exception, so callers
  // must be ready for both ways.
  EXPECT_THROW(vxexecut("=nosuchthing()"), rt::Error) << "without the trap the caller's handler reports it";
}

// Behaves as the scripted host but counts screen refreshes, which leave no message to look at.
class RecordingHost : public rt::ScriptedHost {
 public:
  void refreshMainScreen() override { ++refreshed; }
  int refreshed = 0;
};

TEST_F(UserExpressions, ClearAfterExecuteRefreshesTheScreen) {
  auto recording = std::make_shared<RecordingHost>();
  // From here on the runtime talks to this host, so the fixture's own host would no longer see
  // anything.
  t->setHost(recording);
  vxexecut("x = 1");
  // The same expression runs twice and only pg_clrafterexe changes between the runs, so the single
  // refresh counted at the end comes from that setting.
  EXPECT_EQ(recording->refreshed, 0);
  set("pg_clrafterexe", true);
  vxexecut("x = 1");
  EXPECT_EQ(recording->refreshed, 1);
}

}  // namespace
}  // namespace output
