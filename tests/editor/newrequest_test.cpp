// Starting a new request: the type and style from the caller, from a command-table action or from the
// window; the window's pages, drill-down box and template list; where a sample picture is found; the
// sample text prepared for display; and a system-object table that cannot be opened.

#include "editor/newrequest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>

#include "../model/fixtures.h"
#include "../ui/uitest.h"
#include "editingfixture.h"
#include "editor/newrequestwindow.h"
#include "editor/vxreqedt.h"
#include "model/styles.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"
#include "runtime/expr/chars.h"
#include "systables/tabledef.h"

namespace editor {
namespace {

using namespace editor::testing;
using model::testing::flag;
using model::testing::makeSystemTable;
using model::testing::makeTable;
using model::testing::text;
using reqmgr::ManagerState;
namespace fs = std::filesystem;

// obj_type joins the kind and the template with a hyphen. A picture is given either as bytes in
// obj_gen or as a file path in obj_memo, and the one not used stays empty.
Row sampleRow(const char* type, const char* memo, const char* gen = "") {
  return {{"obj_class", text(model::kSampleClass)}, {"obj_type", text(type)}, {"obj_memo", text(memo)},
          {"obj_gen", text(gen)}};
}
// Takes the place of an image decoder: bytes count as a picture when they begin with "PIC", so
// "PIC blue" passes and "junk" does not, and no real image data is needed.
bool decodes(const std::string& bytes) { return bytes.rfind("PIC", 0) == 0; }

// What the entry was handed.
struct Entry {
  // Copies of the settings, taken while VXREQEDT runs, so a later change to rq_reqtype or
  // out_gstyle cannot alter what a test checks.
  std::string type, style, cstyle, detsum;
  bool prndlg = false;
};

// A window that plays a user's choice on the form's logic.
class ScriptedWindow : public shell::ShellForm {
 public:
  ScriptedWindow(std::shared_ptr<NewRequestForm> form, std::function<void(NewRequestForm&)> play)
      : form_(std::move(form)), play_(std::move(play)) {}
  // Plays the whole choice before returning, so the caller goes on as it would after a real window
  // had closed, with no event loop.
  void showModal() override { play_(*form_); }
  bool callMethod(std::string_view, const std::vector<Value>&, Value&) override { return false; }

 private:
  std::shared_ptr<NewRequestForm> form_;
  std::function<void(NewRequestForm&)> play_;
};

// Sets up the tables, pictures and settings, and swaps the VXREQEDT function and the vxreqnew
// class for doubles that record what reaches them. Both doubles hold this fixture's address, so
// they must not outlive it.
class NewRequestTest : public EditingFixture {
 protected:
  NewRequestTest() {
    // An ofstream makes no directories, so BMPS must exist before the loop below writes picture
    // files into it.
    fs::create_directories(dir.file("BMPS"));
    sysobj = dir.file("VXSYSOBJ.DBF");
    // The rows cover the sources of a stored sample: bytes (DETAIL-BLUE), a path in the memo
    // (DETAIL-GREEN), the PRESENTATION row a kind can fall back on, and bytes that decodes()
    // refuses (GROUP-BAD). LABELS has no row, so its samples must come from files.
    makeSystemTable(sysobj, systables::systemObjectTable(),
                    {sampleRow("DETAIL-BLUE", "", "PIC blue"), sampleRow("DETAIL-GREEN", dir.file("green.png").c_str()),
                     sampleRow("DETAIL-PRESENTATION", "", "PIC presentation"), sampleRow("GROUP-BAD", "", "junk"),
                     sampleRow("XTAB-PRESENTATION", "", "PIC matrix")});
    // The files hold just "x", which decodes() would refuse; a sample found as a file is checked
    // by its path in these tests, not by its content.
    for (const char* f : {"green.png", "BMPS/labels-red.bmp", "BMPS/LABELS.BMP"}) std::ofstream(dir.file(f)) << "x";
    set("pg_sysobj", Value::text(sysobj));
    set("pg_fltsys", text(""));
    set("pf_gstyle", text(""));
    set("pf_cstyle", text("Draft"));
    set("pf_drilldown", flag(true));
    set("pg_wprndlg", flag(true));
    set("pg_cprndlg", flag(false));
    set("vx_done", flag(false));
    set("rq_done", flag(false));
    // Presentation carries windefault, so it is the style "Default" resolves to. Draft is the one
    // row with the character flag, which brings pg_cprndlg into play.
    makeSystemTable(dir.file("rstyle.dbf"), systables::styleTable(),
              {{{"style_name", text("Presentation")}, {"windows", flag(true)}, {"windefault", flag(true)},
                {"displayord", text("A")}, {"cdesc", Value::memo("Plain and clear")}},
               {{"style_name", text("Blue")}, {"windows", flag(true)}, {"displayord", text("B")},
                {"cdesc", Value::memo("Blue bands")}},
               {{"style_name", text("Draft")}, {"windows", flag(true)}, {"character", flag(true)},
                {"displayord", text("C")}}},
                    true);
    rt::UseOptions styles;
    // The alias matters: SetStyle() moves the record pointer of this work area, and a test reads
    // the row back through the same name.
    styles.alias = "Rpt_Style";
    styles.area = 0;
    rt::session().use(dir.file("rstyle.dbf"), styles);
    stored({{{"rq_name", text("OTHER")}, {"rq_reqtype", text("Detail")}}});
    // Records the settings in place of running vxreqedt(), so one entry per call shows that the
    // new request went through, and with which type and styles.
    rt::functions().add({"VXREQEDT", 0, 0, [this](std::vector<rt::CallArg>&) {
                           entries.push_back({shell::textSetting("rq_reqtype"), shell::textSetting("out_gstyle"),
                                              shell::textSetting("out_cstyle"), shell::textSetting("out_detsum"),
                                              shell::flagSetting("out_prndlg")});
                           return Value::logical(true);
                         }});
    // This default play neither accepts nor cancels; a test that needs a choice registers its own.
    window([](NewRequestForm&) {});
  }
  // The registered lambdas capture this and the registries stay in use after the test, so the real
  // function and window go back before the fixture's members are destroyed.
  ~NewRequestTest() override {
    rt::functions().add({"VXREQEDT", 0, 0, [](std::vector<rt::CallArg>&) {
                           vxreqedt();
                           return Value::logical(true);
                         }});
    realWindow();
  }
  static void realWindow() {
    shell::classes().add("vxreqnew", "vxforms", ui::dialogFactory<windows::vxreqnew, NewRequestForm>());
  }

  // Resets the count, so shown tells how many windows were made since this was last called. play
  // is captured by value because the factory stays registered after this method has returned.
  void window(std::function<void(NewRequestForm&)> play) {
    shown = 0;
    shell::classes().add("vxreqnew", "vxforms", [this, play](shell::ObjectArgs& args) -> rt::ObjectRef {
      ++shown;
      return std::make_shared<ScriptedWindow>(shell::formLogic<NewRequestForm>(args), play);
    });
  }
  // Leaves a one-row command table open as VX_Batch, standing on its row. Close it before calling
  // this again in the same test, as the file and the alias are the same each time.
  void batch(const char* action) {
    rt::WorkArea& b = makeTable(dir.file("batch.dbf"), "VX_Batch", {shell::testing::field("action", 'C', 60)},
                                {{{"action", text(action)}}});
    b.goTop();
  }
  // The registered procedure, as the manager's dispatcher calls it.
  void call(const char* type = nullptr) {
    // Looking the procedure up by name tests its registration too. A failed ASSERT_NE leaves only
    // this method, and the calling test carries on.
    const rt::FunctionInfo* fn = rt::functions().find("VXREQNEW");
    ASSERT_NE(fn, nullptr);
    std::vector<rt::CallArg> args;
    // Without a type the argument list stays empty, which is not the same as passing an empty
    // string.
    if (type) args.push_back(rt::CallArg{Value::text(type), nullptr, {}});
    fn->fn(args);
  }

  std::string sysobj;
  std::vector<Entry> entries;
  int shown = 0;
};

// A recognised type skips the window. The style is the word after the action: "NEWSUMMARY Blue"
// gives Blue, while "Nothing" names no style row and ends as Presentation, the default. The type
// is handed on in its display form, so "XTAB" arrives as "Cross-Tab" and "form fill" as "Form
// Fill".
TEST_F(NewRequestTest, TypeAndStyleComeFromTheCallerOrTheCommandRow) {
  struct Case {
    const char* action;  // the command row; nullptr: none
    const char* type;
    const char* wantType;
    const char* wantStyle;
  } cases[] = {
      {nullptr, "LABELS", "Labels", "Presentation"},
      {"NEWSUMMARY Blue", "SUMMARY", "Summary", "Blue"},
      {"NEWSUMMARY Nothing", "SUMMARY", "Summary", "Presentation"},
      {"NEWCROSSTAB", "XTAB", "Cross-Tab", "Presentation"},
      {nullptr, "form fill", "Form Fill", "Presentation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action ? c.action : "-") + " / " + c.type);
    // The previous case's command row has to go, or the last case, which has no action, would
    // still find NEWCROSSTAB. Closing also frees the file and alias for the next batch().
    if (rt::WorkArea* b = rt::session().find("VX_Batch")) rt::session().close(b->number());
    if (c.action) batch(c.action);
    entries.clear();
    call(c.type);
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, c.wantType);
    EXPECT_EQ(rt::chars::trim(entries[0].style), c.wantStyle);
    EXPECT_EQ(entries[0].cstyle, "Default (Draft)");
    EXPECT_TRUE(entries[0].prndlg);  // a graphical style: the graphical print-dialog setting
  }
}

// "SOMETHING" is no known type, and "NEW DETAIL", written with a space, does not settle one
// either, so the choice falls to the window.
TEST_F(NewRequestTest, WithoutAKnownTypeTheWindowDecides) {
  batch("NEW DETAIL");
  window([](NewRequestForm& f) {
    EXPECT_EQ(f.currentTemplate(), "PRESENTATION");
    f.switchpage(1);  // Summary
    f.selectLine(1);  // Blue
    f.setDrillDown(true);
    f.ok();
  });
  set("rq_wizard", flag(true));
  call("SOMETHING");
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, "Summary");
  EXPECT_EQ(rt::chars::trim(entries[0].style), "Blue");
  EXPECT_EQ(entries[0].detsum, "Summary");
  // The flag was set to true before the call, so false here shows that starting a new request
  // cleared it.
  EXPECT_FALSE(shell::flagSetting("rq_wizard"));
}

// Puts the real vxreqedt() in place of the recorder, so the result is read from the request object
// handed on: a tick on the Detail page becomes HideDetail with the value .T.
TEST_F(NewRequestTest, TheDrillDownChoiceReachesTheRequestObject) {
  rt::functions().add({"VXREQEDT", 0, 0, [](std::vector<rt::CallArg>&) {
                         vxreqedt();
                         return Value::logical(true);
                       }});
  ManagerState::setOptbtn("NEW");
  window([](NewRequestForm& f) {
    f.setDrillDown(true);  // on the Detail page
    f.ok();
  });
  call();
  ASSERT_FALSE(handed.empty());
  EXPECT_EQ(property(handed.back().request, "HideDetail"), ".T.");
}

// Cancelling must leave no trace: VXREQEDT is not called, the row count taken before the call
// still holds, and the manager's button is still NEW.
TEST_F(NewRequestTest, CancelCreatesNothing) {
  ManagerState::setOptbtn("NEW");
  window([](NewRequestForm& f) { f.cancel(); });
  const uint32_t rows = table().table().recordCount();
  call();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(shell::textSetting("lcokcan"), "");
  EXPECT_EQ(table().table().recordCount(), rows);
  EXPECT_EQ(reqmgr::ManagerState::optbtn(), "NEW");
}

// The folder "nowhere" does not exist, so the table cannot be opened. The request still goes
// through once, and the two done flags, false from the set-up, stay false.
TEST_F(NewRequestTest, AMissingSystemObjectTableLeavesTheProgramRunning) {
  set("pg_sysobj", Value::text(dir.file("nowhere/VXSYSOBJ.DBF")));
  call("DETAIL");
  EXPECT_FALSE(shell::flagSetting("vx_done"));
  EXPECT_FALSE(shell::flagSetting("rq_done"));
  EXPECT_EQ(entries.size(), 1u);
}

// The result is padded to 40 characters: 12 + 28 for Presentation, 5 + 35 for Draft. Case is
// ignored in the search. An unknown name still comes back, with its words capitalised, so it is
// eof() on the table, not the returned text, that tells a caller nothing was found.
TEST_F(NewRequestTest, SetStylePositionsTheStyleTable) {
  rt::WorkArea& styles = rt::session().byAlias("Rpt_Style");
  EXPECT_EQ(SetStyle("Default"), "Presentation" + std::string(28, ' '));
  EXPECT_EQ(rt::chars::trim(styles.get("style_name").asString()), "Presentation");
  EXPECT_EQ(SetStyle("draft"), "Draft" + std::string(35, ' '));
  EXPECT_TRUE(styles.get("character").asLogical());
  EXPECT_EQ(rt::chars::trim(SetStyle("no such style")), "No Such Style");
  EXPECT_TRUE(styles.eof());
}

// The two dialog settings differ, pg_wprndlg being true and pg_cprndlg false, so the result shows
// which was read. Draft is flagged for both windows and character, and here the character flag
// decides.
TEST_F(NewRequestTest, ACharacterStyleTakesTheCharacterPrintDialogSetting) {
  set("fen_guichar", flag(true));  // character styles may be chosen
  batch("NEWDETAIL Draft");
  call("DETAIL");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(rt::chars::trim(entries[0].style), "Draft");
  EXPECT_FALSE(entries[0].prndlg);
}

// DETAIL-ORANGE has no row or file of its own and falls back on the DETAIL-PRESENTATION bytes.
// LABELS-RED takes its own file before the general LABELS.BMP, which LABELS-ORANGE has to use.
// GROUP-BAD has a row, but its bytes do not decode and GROUP has nothing to fall back on, so the
// answer is None.
TEST_F(NewRequestTest, SamplesAreFoundInOrder) {
  rt::UseOptions o;
  o.alias = "VXSYSOBJ";
  o.area = 0;
  rt::session().use(sysobj, o);
  const std::string pictures = dir.file("BMPS");
  struct Case {
    const char* kind;
    const char* templ;
    Sample::Kind want;
    std::string what;  // the bytes, or the end of the file's path
  } cases[] = {
      {"DETAIL", "Blue", Sample::Kind::Stored, "PIC blue"},
      {"DETAIL", "GREEN", Sample::Kind::File, "green.png"},
      {"DETAIL", "ORANGE", Sample::Kind::Stored, "PIC presentation"},
      {"LABELS", "RED", Sample::Kind::File, "labels-red.bmp"},
      {"LABELS", "ORANGE", Sample::Kind::File, "LABELS.BMP"},
      {"GROUP", "BAD", Sample::Kind::None, ""},
      {"FORM", "PRESENTATION", Sample::Kind::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + "-" + c.templ);
    const Sample s = findSample(c.kind, c.templ, pictures, decodes);
    EXPECT_EQ(s.kind, c.want);
    if (c.want == Sample::Kind::Stored) {
      EXPECT_EQ(s.bytes, c.what);
    }
    if (c.want == Sample::Kind::File) {
      // The comparison is case-sensitive, so the path must spell the file as it is on disk,
      // although the template was given as "RED". Only the end is compared because the folder
      // differs between runs.
      EXPECT_TRUE(s.path.ends_with(c.what)) << s.path;
    }
  }
}

TEST_F(NewRequestTest, TheWindowsPagesDrillDownAndTemplates) {
  // The form is made directly here, not through VXREQNEW, so the test opens the table itself for
  // the sample lookups.
  rt::UseOptions o;
  o.alias = "VXSYSOBJ";
  o.area = 0;
  rt::session().use(sysobj, o);
  // With the first flag false there is no Summary page, so Cross-Tab is page 1 and Labels page 2.
  // In the tests that go through VXREQNEW, page 1 is Summary.
  NewRequestForm form(false, true, true, {{"Presentation", "Plain"}, {"Blue", "Blue bands"}}, dir.file("BMPS"),
                      decodes);
  std::vector<std::string> captions;
  for (const auto& p : form.pages()) captions.push_back(p.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"Detail", "Cross-Tab", "Labels", "Form Filler"}));
  EXPECT_EQ(form.line(), 0);
  EXPECT_EQ(form.styleInfo(), "Plain");
  EXPECT_EQ(form.sample().bytes, "PIC presentation");

  form.switchpage(1);
  EXPECT_TRUE(form.info().starts_with("A matrix showing"));
  EXPECT_EQ(form.sample().bytes, "PIC matrix");
  EXPECT_FALSE(form.drillDownEnabled());

  form.switchpage(0);
  form.setDrillDown(true);
  EXPECT_TRUE(form.drillDownChecked());
  // Labels has no drill-down: moving there drops the tick made on the Detail page, and a later
  // setDrillDown(true) has no effect.
  form.switchpage(2);  // Labels
  EXPECT_FALSE(form.drillDownChecked());
  EXPECT_FALSE(form.drillDownEnabled());
  form.setDrillDown(true);
  EXPECT_FALSE(form.drillDownChecked());

  form.selectLine(1);
  EXPECT_EQ(form.currentTemplate(), "BLUE");
  EXPECT_EQ(form.styleInfo(), "Blue bands");
  // After ok() the style is given in the template's own spelling, Blue, not in the capitals that
  // currentTemplate() returns.
  form.ok();
  EXPECT_EQ(form.chosenType(), "Labels");
  EXPECT_EQ(form.chosenStyle(), "Blue");
}

// The window itself, offscreen.
class NewRequestWindowTest : public NewRequestTest {
 protected:
  // Qt needs its application object before any widget is made. realWindow() replaces the scripted
  // window that the base constructor has just registered.
  NewRequestWindowTest() {
    ui::testing::offscreenApp();
    run->setHost(std::make_shared<ui::QtHost>());
    realWindow();
  }
  static void key(QWidget* window, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The focus inside the window (an offscreen window need not be the active one).
    QWidget* to = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, k, mods), release(QEvent::KeyRelease, k, mods);
    QApplication::sendEvent(to, &press);
    QApplication::sendEvent(to, &release);
  }
};

TEST_F(NewRequestWindowTest, TheKeyboardAloneChoosesTypeAndTemplate) {
  // Has to be arranged before call(), which does not return while the modal window is open.
  ui::testing::whenModal([](QWidget* w) {
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    // The tab widget is what turns Ctrl+Tab into a page change, so the focus starts there.
    if (auto* pages = w->findChild<QTabWidget*>()) pages->setFocus();
    key(w, Qt::Key_Tab, Qt::ControlModifier);  // Summary
    key(w, Qt::Key_Tab);                       // the template list
    key(w, Qt::Key_Down);                      // Blue
    key(w, Qt::Key_Return);                    // OK
    // A window left open would keep call() waiting, so the failure is recorded and the dialog is
    // closed by force.
    if (w->isVisible()) {
      ADD_FAILURE() << "Enter did not close the window";
      static_cast<QDialog*>(w)->reject();
    }
  });
  call();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, "Summary");
  EXPECT_EQ(rt::chars::trim(entries[0].style), "Blue");
}

TEST_F(NewRequestWindowTest, EscapeCancels) {
  ui::testing::whenModal([](QWidget* w) {
    ASSERT_NE(w, nullptr);
    key(w, Qt::Key_Escape);
    if (w->isVisible()) {
      ADD_FAILURE() << "Esc did not close the window";
      static_cast<QDialog*>(w)->reject();
    }
  });
  call();
  EXPECT_TRUE(entries.empty());
}

TEST_F(NewRequestWindowTest, TheDetailPageShowsTheShippedSample) {
  rt::UseOptions o;
  o.alias = "VXSYSOBJ";
  o.area = 0;
  rt::session().use(sysobj, o);
  // A stored picture that does not decode counts as none: the shipped picture of the kind is shown.
  auto form = std::make_shared<NewRequestForm>(
      true, true, true,
      std::vector<NewRequestForm::Template>{{"Presentation", "Bold title, ruled column headings and the logo."},
                                            {"Ledger", "Plain columns in a fixed-pitch font with a box round the headings."},
                                            {"Character", "Character layout for text files and line printers."}},
      std::string(KV_SOURCE_DIR) + "/data/files/BMPS");
  shell::ObjectArgs args;
  windows::vxreqnew w(form, args);
  EXPECT_EQ(form->sample().kind, Sample::Kind::File);
  EXPECT_TRUE(form->sample().path.ends_with("DETAIL.BMP")) << form->sample().path;
  w.show();
  // The "no sample" label being hidden shows that the window has a picture to display, beyond the
  // form having found a path.
  EXPECT_TRUE(w.noSample()->isHidden());
  EXPECT_EQ(w.pages()->count(), 5);
  ui::testing::shoot(w, "new-request");

  w.pages()->setCurrentIndex(4);  // Form Filler: no sample row; its picture file
  // The tick is undone at once, because the Form Filler page allows no drill-down; the box has to
  // show the form's state, not the click.
  w.drillDown()->setChecked(true);
  EXPECT_FALSE(w.drillDown()->isChecked());
  EXPECT_FALSE(w.drillDown()->isEnabled());
  w.hide();
}

// Text that already has the end marker is returned unchanged. Blank text becomes the message plus
// the marker. In the last case the line of 80 characters is cut to 75, the short line stays whole,
// and the marker follows after an empty line.
TEST(SampleText, IsPreparedForDisplay) {
  const std::string end = "[ End of Sample Text ]";
  EXPECT_EQ(fnCHKTXT("kept\r\n" + end), "kept\r\n" + end);
  EXPECT_EQ(fnCHKTXT("  "), "No report sample is available!\r\n\r\n   " + end);
  EXPECT_EQ(fnCHKTXT(std::string(80, 'a') + "\r\nb"), std::string(75, 'a') + "\r\nb\r\n\r\n     " + end);
}

}  // namespace
}  // namespace editor
