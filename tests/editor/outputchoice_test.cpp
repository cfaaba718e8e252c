// The output dialog's type choice and layout buttons over a stored request being edited: the type lists,
// composing and reading the type, what a type change does to a custom layout and the file name, the
// guard before an old layout goes, Edit..., Choose... and Auto Format, the stylesheet and the locks.

#include "editor/outputchoice.h"
#include "editor/vxreqsav.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "output/vxmodrpt.h"
#include "reports/layout.h"
#include "savefixture.h"
#include "dialogsupport.h"
#include "shell/forms.h"
#include "../support/programs.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using namespace editor::testing;
using rt::Answer;

// Runs the type choice and the layout buttons inside the output dialog's real driver and checks
// three places: the dialog's working settings, the request being edited and the stored row with
// its files. A test sets the request through v(), hands a script to dialog(), and compares
// afterwards. Some actions write the row at once, others wait for save(), so the place of each
// check relative to dialog() and save() matters. Layout generation, the designer, the stylesheet
// editor and the label picker are replaced by lambdas that count calls or fail on demand.
class OutputChoiceTest : public SaveFixture {
 protected:
  OutputChoiceTest() {
    set("lg_ovrpath", Value::logical(false));
    set("vx_excel", Value::logical(false));
    set("pf_execute", Value::logical(false));
    set("fen_labels", Value::logical(true));
    // Row 1 is the request being edited. Row 2 stays free so that a test can make another request
    // name the same layout.
    stored({request("SALES"), request("OTHER")});
    edit(1);
    v().setText("out_style", "");
    // The layouts' template is the site-wide one.
    set("pg_frxhdr", Value::text(dir.file("TEMPLATE.FRX")));
    set("pg_lbxhdr", Value::text(""));
    // Setting a designer returns the one it replaces, which is kept for the destructor. The lambda
    // touches the file only when `change` is set, so a test can tell a designer closed unchanged
    // from one that altered the layout.
    previousDesigner = output::setLayoutDesigner([this](const output::DesignRequest& r) {
      ++designed;
      if (change) {
        rpt::Layout l = rpt::Layout::open(r.file);
        l.records().push_back(rpt::LayoutRecord{});
        l.save(r.file);
      }
    });
    previousEditor = setStylesheetEditor([this](const std::string& file, const std::string&) { edited = file; });
  }
  // Both hooks capture this fixture, so they must be taken out before it goes; otherwise a later
  // call would reach a destroyed object.
  ~OutputChoiceTest() override {
    output::setLayoutDesigner(previousDesigner);
    setStylesheetEditor(previousEditor);
  }

  // The output dialog opened by its driver; `script` runs while it is open, then it ends with `ending`.
  void dialog(std::function<void(OutputChoice&)> script, const char* ending = "OK") {
    // Registering the class gives the driver a ScriptedDialog where it would open the window, so
    // the code before and after the window is the real one.
    shell::classes().add("vxrptype_rdf", "vxformsrdf", [this, script, ending](shell::ObjectArgs&) -> rt::ObjectRef {
      return std::make_shared<ScriptedDialog>([this, script, ending] {
        // The driver has spoken (its printer table is not there); the test's answers are for the dialog.
        for (const Answer& a : pending) host->queue(a);
        // Emptied so that a second dialog() in the same test does not get the first one's answers
        // again.
        pending.clear();
        OutputChoice c;
        // With `label` empty the picker hands back the current format; when there is none either,
        // the Labels choice ends up without a format.
        c.pickLabel = [this](const std::string& current) { return label.empty() ? current : label; };
        // The name is recorded before the failure test, so a failed attempt still counts in
        // `generated`. On success an empty report layout is written, which gives the designer a
        // real file to open.
        c.generate = [this](const std::string& file, std::string&) {
          generated.push_back(file);
          if (failGeneration) return false;
          rpt::Layout::create(rpt::Layout::Kind::Report).save(file);
          return true;
        };
        // Works out the main type and sub-option numbers from the stored type, so that the script
        // starts from the request's choice.
        c.readType();
        script(c);
        // Written after the script, so it overrides any ending the script itself left in ot_opt.
        rt::current().names().assign("ot_opt", Value::text(ending));
      });
    });
    output::vxrptype();
  }
  // Chooses main type n and, when given, sub-option s, as the window does.
  static void choose(OutputChoice& c, int n, int s = 0) {
    // The sub-option goes in before ty_lodsubopt() composes the type. With s = 0 the previous
    // number is left standing, and the code under test decides whether to keep or reset it.
    if (s) rt::current().names().assign("ty_nsubopt", Value::number(s));
    rt::current().names().assign("ty_nopt", Value::number(n));
    c.ty_lodsubopt(false);
  }
  static std::string ot(const char* name) { return std::string(rt::chars::trim(shell::textSetting(name))); }
  // Entries count from 1 like the type numbers, so entry("ty_aopt", 3) is Labels, which is main
  // type 3.
  static std::string entry(const char* array, size_t i) {
    return rt::current().names().array(array).at(i).asString();
  }
  // A save of the editing as the editor's Save makes it.
  bool save() {
    // Raises the change flag itself, so that the save does not depend on what the dialog did to
    // it.
    v().setFlag("ed_change", true);
    return vxreqsav();
  }
  bool exists(const std::string& name) { return fs::exists(dir.file(name)); }

  ScopedClass dialogClass{"vxrptype_rdf"};
  output::LayoutDesigner previousDesigner;
  TextFileEditor previousEditor;
  int designed = 0;
  bool change = false, failGeneration = false;
  std::string label, edited;
  std::vector<std::string> generated;
  std::vector<Answer> pending;  // answers queued when the dialog opens
};

TEST_F(OutputChoiceTest, ListsFollowRequestTypeRightsAndSwitches) {
  struct Case {
    const char* name;
    const char* reqtype;
    bool excel, execute;
    int main;
    // A leading backslash marks an entry that is listed but disabled: "\\Graph" is what the list
    // must hold when Excel is off.
    std::vector<std::string> mains, subs;  // ty_aopt entries 3, 4, 6; sub-options of `main`
  };
  const Case cases[] = {
      {"cross-tab report", "Cross-Tab", false, false, 1, {"\\Labels", "\\Graph", "\\Mail Merge"},
       {"Columns", "\\Form", "\\Master/Detail-Group Headings", "\\Master/Detail-Page Headings"}},
      {"cross-tab data with execute", "Cross-Tab", true, true, 8, {"\\Labels", "Graph", "\\Mail Merge"}, {}},
      {"graph without excel", "Detail", false, false, 4, {"Labels", "\\Graph", "Mail Merge"}, {"Generic (GENGRAPH)"}},
      {"data without execute", "Detail", false, false, 8, {"Labels", "\\Graph", "Mail Merge"}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    v().setText("rq_reqtype", k.reqtype);
    set("vx_excel", Value::logical(k.excel));
    set("pf_execute", Value::logical(k.execute));
    set("vx_seclvl", Value::text("A"));
    dialog([&](OutputChoice& c) {
      EXPECT_EQ(entry("ty_aopt", 3), k.mains[0]);
      EXPECT_EQ(entry("ty_aopt", 4), k.mains[1]);
      EXPECT_EQ(entry("ty_aopt", 6), k.mains[2]);
      // The sub-options are asked for directly and not through a choice, so the list of a disabled
      // main type can be checked too, as in the graph case without Excel.
      const std::vector<std::string> subs = output::subOptions(k.main);
      // A main type offered disabled cannot be chosen.
      choose(c, 4);
      // Graph is type 4. With Excel off the choice must be refused and the type stays
      // Report-Columns; with Excel on it must change.
      EXPECT_EQ(ot("ot_type") == "Report-Columns", !k.excel);
      // For Data only two facts are checked: Cursor is offered exactly when pf_execute is on, and
      // then a disabled Array closes the list. That is why `subs` is empty in those cases.
      if (k.main == 8) {
        const bool cursor = std::find(subs.begin(), subs.end(), "Cursor") != subs.end();
        EXPECT_EQ(cursor, k.execute);
        if (k.execute) {
          EXPECT_EQ(subs.back(), "\\Array");
        }
      } else {
        EXPECT_EQ(subs, k.subs);
      }
    }, "Cancel");
  }
}

// Every pair of main type and sub-option composes a type that reads back as the same pair.
TEST_F(OutputChoiceTest, EveryTypeComposesAndReadsBack) {
  set("vx_excel", Value::logical(true));
  set("pf_execute", Value::logical(true));
  set("pg_mmcustom", Value::text("mm"));
  set("pg_asccust", Value::text("asc"));
  // Needed for main type 3, since a Labels choice without a format is undone and would not read
  // back.
  label = "Avery 5160";
  dialog([&](OutputChoice& c) {
    for (int n = 1; n <= 9; ++n) {
      choose(c, n, 1);
      // The count is known only after the type has been chosen once, hence the choose() before it.
      // A type without sub-options still goes round the inner loop once, and its ty_nsubopt must
      // then be 0.
      const int count = static_cast<int>(shell::numberSetting("ty_nsubcnt"));
      for (int s = 1; s <= std::max(count, 1); ++s) {
        choose(c, n, s);
        const std::string type = ot("ot_type");
        SCOPED_TRACE(type);
        EXPECT_EQ(shell::numberSetting("ty_nsubopt"), count ? s : 0);
        if (n == 2) {
          EXPECT_EQ(type, "Browse");
        }
        if (n == 3) {
          EXPECT_EQ(type, "Labels-" + entry("ty_asubopt", 1));
        }
        // Overwrites the main type left by choose(), so that readType() has to find it again from
        // ot_type; without this the next check would pass on the old number.
        rt::current().names().assign("ty_nopt", Value::number(1));
        c.readType();
        EXPECT_EQ(shell::numberSetting("ty_nopt"), n);
        EXPECT_EQ(shell::numberSetting("ty_nsubopt"), count ? s : 0);
      }
    }
  }, "Cancel");
}

TEST_F(OutputChoiceTest, TypeChangeKeepsOrResetsTheSubOptionAndFollowsTheFileName) {
  struct Case {
    const char* from;
    const char* file;
    int to, toSub;
    const char* type;
    const char* fileAfter;
  };
  // Both spreadsheet cases go to type 7 without naming a sub-option yet reach different ASCII
  // types, because the earlier sub-option counts. The file name gets the new type's extension:
  // SALES becomes SALES.ASC, an empty name stays empty, and in out.d/SALES.TXT the dot in the
  // folder name is left alone.
  const Case cases[] = {
      {"Spreadsheet-Lotus (WK1)", "SALES.XLS", 7, 0, "ASCII-SDF (fixed length)", "SALES.SDF"},
      {"Spreadsheet-Excel (XLS) -- Launch", "SALES", 7, 0, "ASCII-DELIMITED (Standard)", "SALES.ASC"},
      {"Data-Cursor", "", 2, 0, "Browse", ""},
      {"Report-Columns", "out.d/SALES.TXT", 5, 0, "Spreadsheet-Excel (XLS) -- File Only", "out.d/SALES.xlsx"},
  };
  set("vx_excel", Value::logical(true));
  set("pf_execute", Value::logical(true));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.from);
    v().setText("out_type", k.from);
    v().setText("out_file", k.file);
    dialog([&](OutputChoice& c) {
      choose(c, k.to);
      EXPECT_EQ(ot("ot_type"), k.type);
      EXPECT_EQ(ot("ot_file"), k.fileAfter);
      EXPECT_TRUE(shell::flagSetting("ot_change"));
    }, "OK");
    // Read after the dialog has closed, since it is the driver that carries the working type into
    // the request on OK.
    EXPECT_EQ(v().text("out_type"), k.type);
  }
}

// An undone choice has to put back the type, the main number and the sub-option list together; a
// list still showing label formats under Report would compose a wrong type next time. The same
// choice then succeeds once the picker returns a format.
TEST_F(OutputChoiceTest, LabelsWithoutAFormatIsUndone) {
  dialog([&](OutputChoice& c) {
    choose(c, 3);
    EXPECT_EQ(ot("ot_type"), "Report-Columns");
    EXPECT_EQ(shell::numberSetting("ty_nopt"), 1);
    EXPECT_EQ(entry("ty_asubopt", 1), "Columns");
    label = "Avery 5160";
    choose(c, 3);
    EXPECT_EQ(ot("ot_type"), "Labels-" + entry("ty_asubopt", 1));
    EXPECT_EQ(ot("ot_label"), "Avery 5160");
  }, "Cancel");
}

TEST_F(OutputChoiceTest, MasterDetailWithoutGroupsWarnsAndKeepsTheChoice) {
  dialog([&](OutputChoice& c) {
    // Changes the sub-option within Report, so ty_checksubopt() is called and not the main type's
    // path. Number 3 is Master/Detail-Group Headings; the missing groups bring a warning, but the
    // type is still taken.
    rt::current().names().assign("ty_nsubopt", Value::number(3));
    c.ty_checksubopt();
    EXPECT_EQ(ot("ot_type"), "Report-Master/Detail-Group Headings");
  }, "Cancel");
  EXPECT_TRUE(shown("WARNING: No Groups are current"));
}

// A type change drops the custom layout from the working values; a layout the user does not keep goes only
// when the request is saved, the output file never, and the row is untouched until then.
TEST_F(OutputChoiceTest, TypeChangeDropsTheCustomLayoutUntilTheSave) {
  for (int answer : {1, 2}) {
    SCOPED_TRACE(answer == 1 ? "Yes" : "No");
    // Files and values are set up again in each round, because the save at the end of the round
    // before has cleared the layout name from the row.
    pair("MINE", "mine");
    file("SALES.TXT", "output");
    v().setText("out_type", "Report-Columns");
    v().setText("out_frx", "MINE.FRX");
    v().setText("out_file", "SALES.TXT");
    ASSERT_TRUE(save());
    // The table's content before the dialog; comparing it afterwards shows that the type change
    // alone wrote nothing to the table.
    const std::string before = bytes();
    pending = {Answer::button(answer)};
    dialog([&](OutputChoice& c) {
      rt::current().names().assign("ty_nsubopt", Value::number(2));
      c.ty_checksubopt();
      EXPECT_EQ(ot("ot_type"), "Report-Form");
      EXPECT_EQ(ot("ot_frx"), "");
    });
    EXPECT_TRUE(shown("Do you want to save the form"));
    EXPECT_EQ(bytes(), before);
    EXPECT_TRUE(exists("MINE.FRX") && exists("MINE.FRT") && exists("SALES.TXT"));
    ASSERT_TRUE(save());
    EXPECT_EQ(column("SALES", "out_frx"), "");
    // Button 1 keeps the form and button 2 gives it up. In both rounds the row no longer names it,
    // so after Yes the files stay on disk without this request referring to them.
    EXPECT_EQ(exists("MINE.FRX"), answer == 1);
    EXPECT_EQ(exists("MINE.FRT"), answer == 1);
    EXPECT_TRUE(exists("SALES.TXT"));
  }
}

TEST_F(OutputChoiceTest, OldLayoutIsDeletedOnlyWhenNobodyElseUsesIt) {
  fs::create_directories(dir.file("elsewhere"));
  struct Case {
    const char* name;
    const char* old;
    const char* otherUses;
    bool deletable;
  };
  // "old.frx" must count as a use of OLD.FRX, and so must the full path, so names are compared
  // without regard to case and as the files they lead to. A layout outside the layout folder is
  // not deletable even when nobody else names it.
  const Case cases[] = {
      {"in the layout folder, used by nobody else", "OLD.FRX", "", true},
      {"another request names it", "OLD.FRX", "old.frx", false},
      {"another request names it by its full path", "OLD.FRX", "<dir>/OLD.FRX", false},
      {"outside the layout folder", "<dir>/elsewhere/OLD.FRX", "", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The test folder is known only at run time, so the five characters "<dir>" at the start are
    // exchanged for its path: "<dir>/OLD.FRX" becomes the folder followed by /OLD.FRX.
    auto place = [&](std::string s) {
      if (s.rfind("<dir>", 0) == 0) s = dir.path() + s.substr(5);
      return s;
    };
    rt::WorkArea& t = table();
    // The record position is put back after writing to row 2, because the request being edited is
    // row 1 of the same table.
    const uint32_t at = t.recno();
    t.goTo(2);
    t.replace("out_frx", Value::text(place(k.otherUses)));
    t.goTo(at);
    EXPECT_EQ(oldLayoutDeletable(place(k.old), "SALES"), k.deletable);
  }
}

TEST_F(OutputChoiceTest, ChooseAndAutoFormatKeepOrDropTheOldLayout) {
  pair("OLD", "old");
  pair("NEW", "new");
  v().setText("out_frx", "OLD.FRX");
  ASSERT_TRUE(save());
  const std::string before = bytes();
  // Choose... with the old one kept, then Choose... of the same layout asks nothing, then Cancel.
  pending = {Answer::path(dir.file("NEW.FRX")), Answer::button(1)};
  dialog([&](OutputChoice& c) {
    c.frx_opt("Choose...");
    EXPECT_EQ(ot("ot_frx"), "NEW.FRX");
    // Forgets the messages of the first choice, so that the empty list below speaks for the second
    // one alone. The new answer goes straight to the host, as `pending` is handed over only when
    // the dialog opens.
    host->clearShown();
    host->queue(Answer::path(dir.file("NEW.FRX")));
    c.frx_opt("Choose...");
    EXPECT_TRUE(messages().empty());
    c.cancelled();
  }, "Cancel");
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(v().text("out_frx"), "OLD.FRX");
  // A deletion left waiting by the cancelled dialog would be carried out by this save, so the old
  // layout is looked for only after it.
  ASSERT_TRUE(save());
  EXPECT_TRUE(exists("OLD.FRX")) << "after Cancel the old layout is still the request's";

  // Auto Format with yes: the row changes with the next save, and only then the layout goes.
  pending = {Answer::button(1)};
  dialog([&](OutputChoice& c) {
    c.frx_opt("Re-Gen");
    EXPECT_EQ(ot("ot_frx"), "");
  });
  EXPECT_TRUE(shown("Do you want to delete the old"));
  // Until the save the row still names OLD.FRX, so the file has to stay until then or the stored
  // request would point at a missing layout.
  EXPECT_EQ(column("SALES", "out_frx"), "OLD.FRX");
  ASSERT_TRUE(save());
  EXPECT_EQ(column("SALES", "out_frx"), "");
  EXPECT_FALSE(exists("OLD.FRX") || exists("OLD.FRT"));
  EXPECT_TRUE(exists("NEW.FRX"));
}

TEST_F(OutputChoiceTest, ANewRequestGetsOnlyTheWorkingValue) {
  pair("NEW", "new");
  editNew("FRESH");
  pending = {Answer::path(dir.file("NEW.FRX"))};
  dialog([&](OutputChoice& c) {
    c.frx_opt("Choose...");
    EXPECT_EQ(ot("ot_frx"), "NEW.FRX");
  });
  EXPECT_EQ(v().text("out_frx"), "NEW.FRX");
  EXPECT_EQ(column("FRESH", "out_frx"), "<none>");
}

TEST_F(OutputChoiceTest, EditWithoutACustomLayout) {
  struct Case {
    const char* name;
    // `change` makes the designer alter the file; `ownLayoutExists` puts somebody else's SALES.FRX
    // where the request's own layout would go.
    bool change, ownLayoutExists;
    const char* operation = "Modify...";
  };
  const Case cases[] = {{"closed unchanged", false, false}, {"changed", true, false},
                        {"changed, the request's name taken in the shared folder", true, true},
                        {"Save as names it, no designer", true, true, "Save as..."}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The layout left by the case before would otherwise make the request's name look taken.
    for (const char* f : {"SALES.FRX", "SALES.FRT"}) fs::remove(dir.file(f));
    if (k.ownLayoutExists) pair("SALES", "someone's");
    v().setText("out_frx", "");
    change = k.change;
    generated.clear();
    const bool saveAs = std::string(k.operation) == "Save as...";
    // With the name taken the dialog asks a question and then for a file name; button 1 and
    // KEEP.FRX answer them in that order.
    if (k.ownLayoutExists) pending = {Answer::button(1), Answer::path(dir.file("KEEP.FRX"))};
    dialog([&](OutputChoice& c) {
      // The layout saver looks for the style's template among the styles.
      rt::WorkArea& styles = rt::session().createCursor("Rpt_Style", {{"STYLE_NAME", 'C', 20, 0}});
      c.frx_opt(k.operation);
      rt::session().close(styles.number());
    });
    EXPECT_EQ(designed, saveAs ? 0 : 1);
    designed = 0;
    ASSERT_EQ(generated.size(), 1u);
    // A free name is generated in place as SALES.FRX. When it is taken, generation goes to a file
    // of another name, which must be gone once the dialog has ended.
    EXPECT_EQ(fs::path(generated[0]).filename() == "SALES.FRX", !k.ownLayoutExists);
    EXPECT_FALSE(fs::exists(generated[0]) && fs::path(generated[0]).filename() != "SALES.FRX");
    const std::string expected = !k.change ? "" : k.ownLayoutExists ? "KEEP.FRX" : "SALES.FRX";
    // There is no save() before this check: a layout made by Edit... or Save as... is written to
    // the row by the dialog itself. An unchanged one is dropped, leaving the row empty and no
    // SALES.FRX behind.
    EXPECT_EQ(column("SALES", "out_frx"), expected);
    if (k.ownLayoutExists) {
      EXPECT_EQ(read("SALES.FRX"), "someone's layout");
    }
    if (!k.change) {
      EXPECT_FALSE(exists("SALES.FRX"));
    }
  }
}

TEST_F(OutputChoiceTest, AFailedGenerationChangesNothing) {
  failGeneration = true;
  dialog([&](OutputChoice& c) {
    bool reshown = false;
    // After the failure the window has to be drawn again with its controls enabled, or the user
    // would be left with a dead dialog.
    c.show_it = [&] { reshown = true; };
    c.frx_opt("Save as...");
    EXPECT_TRUE(reshown);
    EXPECT_FALSE(c.allDisabled());
  });
  ASSERT_EQ(generated.size(), 1u);
  EXPECT_FALSE(fs::exists(generated[0]));
  EXPECT_EQ(designed, 0);
  EXPECT_EQ(column("SALES", "out_frx"), "");
}

TEST_F(OutputChoiceTest, StylesheetSkeletonIsEscapedAndRuns) {
  // The text has all three characters that need escaping, quotes that may stay as they are in
  // element content, and trailing blanks that must be dropped.
  const std::string sheet = skeletonStylesheet("Sales & <Costs> \"2026\"   ");
  const std::string golden =
      "<?xml version=\"1.0\"?>\n"
      "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">\n"
      " <xsl:template match=\"/\">\n"
      "  <HTML>\n"
      "   <head>\n"
      "    <title>Sales &amp; &lt;Costs&gt; \"2026\"</title>\n"
      "    <link rel=\"stylesheet\" type=\"text/css\" href=\"styles.css\"></link>\n"
      "   </head>\n"
      "   <BODY>\n"
      "    <h1>Sales &amp; &lt;Costs&gt; \"2026\"</h1>\n"
      "    <table width=\"100%\">\n"
      "     <tr></tr>\n"
      "     <xsl:for-each select=\"xdoc/info/row\">\n"
      "      <tr></tr>\n"
      "     </xsl:for-each>\n"
      "    </table>\n"
      "   </BODY>\n"
      "  </HTML>\n"
      " </xsl:template>\n"
      "</xsl:stylesheet>\n";
  EXPECT_EQ(sheet, golden);
  file("S.XSL", sheet);
  file("run.xml", "<?xml version=\"1.0\"?><xdoc><info><row><a>1</a></row><row><a>2</a></row></info></xdoc>");
  // Comparing text cannot show that the stylesheet is valid, so xsltproc runs it over two rows
  // placed at xdoc/info/row, the path its loop selects.
  const std::string html = kvtest::programOutput("xsltproc", {dir.file("S.XSL"), dir.file("run.xml")});
  EXPECT_NE(html.find("<h1>Sales &amp; &lt;Costs&gt;"), std::string::npos) << html;
  EXPECT_NE(html.find("<table width=\"100%\">"), std::string::npos) << html;
}

TEST_F(OutputChoiceTest, EditOnXmlMakesTheCustomStylesheet) {
  v().setText("out_type", "XML-No Stylesheet");
  v().setText("rq_desc", "Sales & costs");
  dialog([&](OutputChoice& c) { c.frx_opt("Modify..."); });
  // For an XML type Modify... goes to the stylesheet editor and not the designer. The file takes
  // the request's name, and both the name and the new type reach the row without a save.
  EXPECT_EQ(edited, dir.file("SALES.XSL"));
  EXPECT_EQ(column("SALES", "out_frx"), "SALES.XSL");
  EXPECT_EQ(column("SALES", "out_type"), "XML-Custom Stylesheet");
  EXPECT_NE(read("SALES.XSL").find("Sales &amp; costs"), std::string::npos);

  // A stylesheet of that name already there is replaced only after a question.
  file("SALES.XSL", "their own");
  // With the name cleared, Modify... has to make a stylesheet again and so meets the existing
  // file; button 2 declines to replace it.
  v().setText("out_frx", "");
  pending = {Answer::button(2)};
  dialog([&](OutputChoice& c) { c.frx_opt("Modify..."); });
  EXPECT_TRUE(shown("exists"));
  EXPECT_EQ(read("SALES.XSL"), "their own");
}

TEST_F(OutputChoiceTest, LocksStopEverything) {
  struct Case {
    const char* name;
    std::function<void()> lock;
    // Another user's output lock also freezes the type, while a missing editor lock stops only the
    // layout buttons.
    bool typeChanges;
  };
  const Case cases[] = {
      {"another user's output lock",
       [this] {
         v().setText("rq_user", "BOB");
         v().setFlag("rq_lockout", true);
         set("vx_seclvl", Value::text("A"));
       },
       false},
      {"no editor lock", [this] { v().setFlag("ed_locked", false); }, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    pair("NEW", "new");
    k.lock();
    dialog([&](OutputChoice& c) {
      EXPECT_FALSE(c.layoutButtonsEnabled());
      c.frx_opt("Choose...");
      c.frx_opt("Modify...");
      EXPECT_EQ(ot("ot_frx"), "");
      choose(c, 7);
      EXPECT_EQ(ot("ot_type") != "Report-Columns", k.typeChanges);
    }, "Cancel");
    EXPECT_EQ(designed, 0);
    EXPECT_TRUE(generated.empty());
    // The lock is lifted after each case, or the second one would still find the type frozen.
    v().setFlag("rq_lockout", false);
    v().setText("rq_user", "ANN");
    v().setFlag("ed_locked", true);
    set("vx_seclvl", Value::text("*"));
  }
}

}  // namespace
}  // namespace editor
