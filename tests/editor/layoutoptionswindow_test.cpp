// The Layout Options window offscreen, opened by its real driver: what Cancel puts back (the count texts
// too), the filter display, the line spinners of a character layout, what the request and the layout
// enable, the suppress box, the spinners' bounds, the keyboard, and its picture.

#include "editor/layoutoptionswindow.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>

#include "../output/optionsfixture.h"
#include "dialogsupport.h"
#include "../shell/systemtables.h"
#include "../ui/uitest.h"
#include "runtime/session/session.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"

namespace editor {
namespace {

using rt::Value;
using windows::vxrpopts;

// Drives the real Layout Options window offscreen: a test sets shell variables, open() runs the
// driver output::vxrpopts, and a callback clicks and types in the window while it is up. The
// controls write to the same variables as they change, so a callback can check a value before
// leaving, and Cancel has to put the old values back. After the window closes, the tests read the
// variables again, with okcan telling how it was left. The last test makes the window by class
// name, without the driver.
class LayoutOptionsWindowTest : public output::testing::OptionsFixture {
 protected:
  LayoutOptionsWindowTest() {
    // Qt needs its application object before the first widget is made, so this comes ahead of the
    // host and the windows.
    ui::testing::offscreenApp();
    t->setHost(std::make_shared<ui::QtHost>());
    // The starting point is a columnar detail report in the default style that belongs to the
    // current user (rq_user equals pf_user), so no lock applies. Tests change only what their case
    // needs.
    for (auto [n, v] : {std::pair{"ot_fltdsp", "None"}, {"ot_detsum", "Detail"}, {"ot_style", "Default"},
                        {"ot_frx", ""}, {"ot_type", "Report-Columns"}, {"rq_reqtype", "Detail"}, {"rq_user", "ANN"},
                        {"pf_user", "ANN"}, {"fld_dispcnt", ""}, {"fld_lblcnt", "Count"}, {"fld_lbltot", "Total"}})
      set(n, v);
    for (const char* f : {"ot_fit2pg", "ot_askhdr", "ot_summary", "rq_lockout", "ed_new"}) set(f, false);
    set("vx_seclvl", "A");
    set("pf_frxdir", dir.path().c_str());
    set("ot_repeat", 0.0);
    set("ot_lines", 1.0);
    set("ot_colspc", 1.0);
  }
  static void key(QWidget& window, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    testing::pressKey(window, k, m);
  }
  static void type(QWidget& window, const QString& text) { testing::typeText(window, text); }
  // The dialog opened by its driver with `play` acting on the window once it is up.
  static void open(std::function<void(vxrpopts&)> play) {
    // Two things are called vxrpopts: the window class, named by the using declaration, and the
    // driver in output. Each callback in these tests leaves the window itself, by OK, Cancel or a
    // key.
    testing::visitModal<vxrpopts>([] { output::vxrpopts(); }, play);
  }
  // Call this before open(). It also opens the Rpt_Style table, which a test that goes on to other
  // styles has to close.
  static void characterStyle() {
    testing::styleTable();
    set("ot_style", "DOS");
  }
  static double number(const char* name) { return value(name).asNumber(); }
  static bool flag(const char* name) { return value(name).asLogical(); }
};

TEST_F(LayoutOptionsWindowTest, CancelPutsEverythingBackTheCountTextsToo) {
  set("ot_fltdsp", "Ask");
  // The filter display starts on Ask, not the fixture's None, so that putting back the old value
  // can be told from falling back to a default.
  open([](vxrpopts& w) {
    w.optAll->click();
    w.chkHdrPrompt->click();
    w.chkSummary->click();
    w.spnColumnSpaces->setValue(4);
    w.spnRepeatValues->setValue(3);
    w.txtFldDispCnt->setFocus();
    type(w, "Cars");
    // The variable already holds the typed text before the window is left, so Cancel must restore
    // it and cannot just skip a write.
    EXPECT_EQ(text("fld_dispcnt"), "Cars") << "the count texts are edited in place";
    EXPECT_EQ(text("ot_detsum"), "Summary");
    w.cmdCancel->click();
  });
  EXPECT_EQ(text("ot_fltdsp"), "Ask");
  EXPECT_FALSE(flag("ot_askhdr"));
  EXPECT_FALSE(flag("ot_summary"));
  EXPECT_EQ(text("ot_detsum"), "Detail");
  EXPECT_EQ(number("ot_colspc"), 1);
  EXPECT_EQ(number("ot_repeat"), 0);
  EXPECT_EQ(text("fld_dispcnt"), "");

  // OK keeps them.
  open([](vxrpopts& w) {
    w.chkSummary->click();
    w.txtFldDispCnt->setFocus();
    type(w, "Cars");
    w.cmdOK->click();
  });
  EXPECT_EQ(text("ot_detsum"), "Summary");
  EXPECT_EQ(text("fld_dispcnt"), "Cars");
}

TEST_F(LayoutOptionsWindowTest, TheFilterDisplayOpensOnItsOption) {
  struct Case {
    const char* shown;
    const char* option;
  };
  // Both an empty value and "Nothing" open on None.
  for (const Case& c : {Case{"", "optNone"}, {"Nothing", "optNone"}, {"All", "optAll"}, {"Ask", "optAsk"}}) {
    SCOPED_TRACE(c.shown);
    set("ot_fltdsp", c.shown);
    open([&](vxrpopts& w) {
      auto* chosen = w.findChild<QRadioButton*>(c.option);
      ASSERT_TRUE(chosen);
      EXPECT_TRUE(chosen->isChecked());
      w.optAll->click();
      w.cmdCancel->click();
    });
    // Cancel brings back the stored word itself: an empty value stays empty and does not turn into
    // "None", even after All was clicked.
    EXPECT_EQ(text("ot_fltdsp"), c.shown);
  }
}

TEST_F(LayoutOptionsWindowTest, ACharacterLayoutSpacesByWholeLines) {
  characterStyle();
  struct Case {
    const char* name;
    double typed;  // 0: untouched
    double kept;
  };
  // Opening and pressing OK must not round the stored value: 1.5 shows as 2 in the whole-line
  // spinner but stays 1.5 until the user changes it.
  for (const Case& c : {Case{"untouched", 0, 1.5}, {"changed to 3", 3, 3}}) {
    SCOPED_TRACE(c.name);
    set("ot_lines", 1.5);
    open([&](vxrpopts& w) {
      // Two spinners serve ot_lines and only one shows: spnOtlines2 for a character layout,
      // spnOtLines1 otherwise. Mind the different case of the "l" in their names.
      EXPECT_TRUE(w.spnOtlines2->isVisible());
      EXPECT_FALSE(w.spnOtLines1->isVisible());
      EXPECT_EQ(w.spnOtlines2->text().toStdString(), "2");
      if (c.typed) w.spnOtlines2->setValue(c.typed);
      w.cmdOK->click();
    });
    EXPECT_EQ(number("ot_lines"), c.kept);
  }
}

TEST_F(LayoutOptionsWindowTest, TheRequestAndTheLayoutDecideWhatIsEnabled) {
  struct Case {
    const char* name;
    // Runs before the window opens; the settings it touches go back to the defaults at the end of
    // the loop, so that cases do not add up.
    std::function<void()> arrange;
    bool fit, spacing, repeat, lines, others;
  };
  // The flags stand in the order of the struct. A custom layout loses all four layout settings, a
  // cross-tab keeps only the column spacing of them, a form layout loses repeats and line spacing,
  // and a character style loses only fit to page. The lock disables the other controls too.
  const Case cases[] = {
      {"a columnar report", [] {}, true, true, true, true, true},
      {"a custom layout", [] { set("ot_frx", "MINE.FRX"); }, false, false, false, false, true},
      {"a cross-tab", [] { set("rq_reqtype", "Cross-Tab"); }, false, true, false, false, true},
      {"a form layout", [] { set("ot_type", "Report-Form"); }, true, true, false, false, true},
      {"a character style", [this] { characterStyle(); }, false, true, true, true, true},
      {"another user's output lock",
       [] {
         set("rq_user", "BOB");
         set("rq_lockout", true);
       },
       false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    open([&](vxrpopts& w) {
      EXPECT_EQ(w.chkFit2pg->isEnabled(), c.fit);
      EXPECT_EQ(w.spnColumnSpaces->isEnabled(), c.spacing);
      EXPECT_EQ(w.spnRepeatValues->isEnabled(), c.repeat);
      EXPECT_EQ(w.spnOtLines1->isEnabled() && w.spnOtlines2->isEnabled(), c.lines);
      // The element type is spelled out because the controls are of different classes, from which
      // no common type can be deduced.
      for (QWidget* other : std::initializer_list<QWidget*>{w.optNone, w.optAll, w.optAsk, w.chkHdrPrompt,
                                                             w.chkSummary, w.txtFldDispCnt, w.txtFldLblCnt,
                                                             w.txtfldlblTot})
        EXPECT_EQ(other->isEnabled(), c.others) << other->objectName().toStdString();
      w.cmdOK->click();
    });
    set("ot_frx", "");
    set("rq_reqtype", "Detail");
    set("ot_type", "Report-Columns");
    set("ot_style", "Default");
    set("rq_user", "ANN");
    set("rq_lockout", false);
    // Only the character style case opens this table; closing it lets the next case start without
    // it.
    if (rt::WorkArea* s = rt::session().find("Rpt_Style")) rt::session().close(s->number());
  }
}

TEST_F(LayoutOptionsWindowTest, TheSuppressBox) {
  struct Case {
    const char* reqtype;
    const char* caption;
    const char* ticked;
    const char* cleared;
  };
  // One check box serves two purposes: the request type picks its caption and the pair of words it
  // stores in ot_detsum.
  for (const Case& c : {Case{"Cross-Tab", "Suppress Zeros in Cells", "NO ZERO", "DEFAULT"},
                        {"Detail", "Suppress detail lines", "Summary", "Detail"}}) {
    SCOPED_TRACE(c.reqtype);
    set("rq_reqtype", c.reqtype);
    open([&](vxrpopts& w) {
      // The '&' marks the access key in a Qt caption and is not part of the visible text.
      EXPECT_EQ(w.chkSummary->text().remove('&').toStdString(), c.caption);
      w.chkSummary->click();
      EXPECT_EQ(text("ot_detsum"), c.ticked);
      w.chkSummary->click();
      EXPECT_EQ(text("ot_detsum"), c.cleared);
      w.cmdOK->click();
    });
  }
}

TEST_F(LayoutOptionsWindowTest, TheSpinnersRefuseWhatIsOutOfBounds) {
  set("ot_colspc", 2.0);
  set("ot_repeat", 2.0);
  set("ot_lines", 1.5);
  struct Case {
    const char* name;
    const char* typed;
    const char* value;
    double kept;
  };
  // The cases share one visit, so their order counts. Typing 100 over the 0 accepted before it
  // goes 1, 10, and the third digit is refused, which leaves 10. The refused 0 and 0.5 leave the
  // values the test set, 2 and 1.5.
  const Case cases[] = {
      {"no spacing of 0", "0", "ot_colspc", 2},
      {"a repeat count of 0", "0", "ot_repeat", 0},
      {"no repeat count of 100", "100", "ot_repeat", 10},
      {"no line spacing of 0.5", "0.5", "ot_lines", 1.5},
      {"a line spacing of 2.5", "2.5", "ot_lines", 2.5},
  };
  open([&](vxrpopts& w) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Comparing with std::string compares the characters; two const char* would compare
      // addresses.
      ui::vxspinner* spinner = c.value == std::string("ot_colspc")   ? w.spnColumnSpaces
                               : c.value == std::string("ot_repeat") ? w.spnRepeatValues
                                                                     : w.spnOtLines1;
      spinner->setFocus();
      // With everything selected, the typed text replaces the old number instead of adding digits
      // to it.
      spinner->selectAll();
      type(w, c.typed);
      // Focus leaves the spinner and waiting events are handled before the variable is read, so
      // the check sees the value after editing has ended.
      w.txtFldDispCnt->setFocus();
      QApplication::processEvents();
      EXPECT_EQ(number(c.value), c.kept);
    }
    w.cmdOK->click();
  });
}

TEST_F(LayoutOptionsWindowTest, FromTheKeyboardOnly) {
  open([](vxrpopts& w) {
    ASSERT_EQ(QApplication::focusWidget(), w.optNone);
    std::vector<QWidget*> walked{w.optNone};
    // The limit of 20 ends the walk even if Tab never comes back to the first control; a full
    // round takes 12.
    for (int i = 0; i < 20; ++i) {
      key(w, Qt::Key_Tab);
      if (QApplication::focusWidget() == w.optNone) break;
      walked.push_back(QApplication::focusWidget());
    }
    // optAll and optAsk are missing because Tab stops only at the checked button of a radio group,
    // and spnOtlines2 because it is hidden for this style.
    const std::vector<QWidget*> order{w.optNone,       w.chkHdrPrompt,  w.chkSummary,   w.chkFit2pg,
                                      w.spnColumnSpaces, w.spnRepeatValues, w.spnOtLines1, w.txtFldDispCnt,
                                      w.txtFldLblCnt,  w.txtfldlblTot,  w.cmdOK,        w.cmdCancel};
    EXPECT_EQ(walked, order);
    // The access keys reach their controls.
    const std::pair<int, QWidget*> keys[] = {
        {Qt::Key_A, w.optAll},          {Qt::Key_K, w.optAsk},          {Qt::Key_P, w.chkHdrPrompt},
        {Qt::Key_S, w.chkSummary},      {Qt::Key_F, w.chkFit2pg},       {Qt::Key_B, w.spnColumnSpaces},
        {Qt::Key_R, w.spnRepeatValues}, {Qt::Key_U, w.spnOtLines1},     {Qt::Key_I, w.txtFldDispCnt},
        {Qt::Key_O, w.txtFldLblCnt},    {Qt::Key_T, w.txtfldlblTot},    {Qt::Key_N, w.optNone}};
    // In Qt the access key of a button also clicks it, so this loop ticks the check boxes and
    // switches the filter on its way. N comes last and brings the filter back to None; the checks
    // after the visit look only at the spacing and okcan.
    for (const auto& [letter, control] : keys) {
      key(w, letter, Qt::AltModifier);
      EXPECT_EQ(QApplication::focusWidget(), control) << control->objectName().toStdString();
    }
    // The spinners answer the arrows; Enter is OK.
    w.spnColumnSpaces->setFocus();
    // One step up from the fixture's 1 gives the 2 checked below.
    key(w, Qt::Key_Up);
    key(w, Qt::Key_Return);
  });
  EXPECT_EQ(number("ot_colspc"), 2);
  EXPECT_EQ(text("okcan"), "OK");

  // Esc is Cancel.
  open([](vxrpopts& w) {
    w.spnColumnSpaces->setFocus();
    // The first visit left 2, so this makes 3, and Esc must return to 2, not to the fixture's 1.
    key(w, Qt::Key_Up);
    key(w, Qt::Key_Escape);
  });
  EXPECT_EQ(number("ot_colspc"), 2);
  EXPECT_EQ(text("okcan"), "Cancel");
}

// The item count boxes show their texts whole, each right of its label.
TEST_F(LayoutOptionsWindowTest, TheCountBoxesShowTheirTextsBesideTheirLabels) {
  set("fld_lbltot", "Grand total of the records selected");
  set("fld_lblcnt", "Records in this group");
  // The two texts set above are longer than the fixture's "Total" and "Count", which would fit
  // even a narrow box.
  open([](vxrpopts& w) {
    for (ui::vxtextbox* box : {w.txtFldDispCnt, w.txtFldLblCnt, w.txtfldlblTot}) {
      SCOPED_TRACE(box->objectName().toStdString());
      const int needed = box->fontMetrics().horizontalAdvance(box->text()) + 8;
      EXPECT_GE(box->width(), needed) << box->text().toStdString() << " is cut";
      // The label is found by its buddy link, the same link that carries its access key to the
      // box.
      for (QLabel* l : w.findChildren<QLabel*>())
        if (l->buddy() == box) {
          // Qt gives a widget's geometry relative to its parent, so this comparison needs the
          // label and the box to share one.
          EXPECT_FALSE(l->geometry().intersects(box->geometry())) << "the box covers its label";
          EXPECT_GE(l->width(), l->sizeHint().width()) << "the label is whole";
        }
    }
    w.cmdCancel->click();
  });
}

TEST_F(LayoutOptionsWindowTest, MadeByClassNameAndItsPicture) {
  auto logic = std::make_shared<output::LayoutOptions>();
  auto form = std::dynamic_pointer_cast<ui::DialogForm>(shell::makeForm("vxrpopts_rdf", "vxformsrdf", logic));
  // The cast gives null if the class name led to no form or to one of another kind; stop before
  // using it.
  ASSERT_TRUE(form);
  auto* w = dynamic_cast<vxrpopts*>(form->dialog());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle().toStdString(), "Layout Options");
  ui::testing::shoot(*w, "layout-options");
}

}  // namespace
}  // namespace editor
