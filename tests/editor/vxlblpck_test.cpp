// The label format picker over the installation's label formats, in its window offscreen: the list that
// the number across and the unit system limit, the orders, OK and Cancel, the default box and its right,
// and the keyboard.

#include "editor/vxlblpck.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <filesystem>

#include "../ui/uitest.h"
#include "dictionaryfixture.h"
#include "shell/values.h"
#include "editor/vxlblpckwindow.h"
#include "runtime/functions.h"
#include "ui/qthost.h"

namespace editor {
namespace {

using namespace editor::testing;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// Gives each test its own copy of the label formats and a one-row preference table in a temporary
// directory, so that picking and storing a default leaves the installed files alone. The tests
// reach the picker through pick(), which opens the real window and plays the user in it.
class LabelPickerTest : public DictionaryFixture {
 protected:
  LabelPickerTest() {
    ui::testing::offscreenApp();
    t->setHost(std::make_shared<ui::QtHost>());
    // The installation's label formats, as kvinstall built them.
    const fs::path built = fs::path(KV_BINARY_DIR) / "install" / "DBFS";
    // The index file has to travel with its table, as the picker's orders by name and by height
    // come from it.
    for (const char* f : {"VXLABELS.DBF", "VXLABELS.cdx"}) fs::copy_file(built / f, dir.file(f));
    rt::UseOptions o;
    o.alias = "VX_LABELS";
    o.area = 0;
    rt::session().use(dir.file("VXLABELS.DBF"), o);
    // A preference set with a row for this set, so that the default can be written.
    rt::WorkArea& prefs = rt::session().createTable(
        dir.file("VXPREFER.DBF"), {{"PF_NAME", 'C', 15}, {"PF_LABEL", 'C', 25}, {"PF_METRIC", 'L', 1}});
    // The row's name matches the "pf_name" setting below; this is the row where a new default is
    // expected to land.
    prefs.appendBlank();
    prefs.replace("PF_NAME", txt("MAIN"));
    // createTable() leaves the table open, so it is closed here and opened again under the alias
    // the tests look up.
    rt::session().close(prefs.number());
    o.alias = "VXPREFER";
    rt::session().use(dir.file("VXPREFER.DBF"), o);
    // The starting point is a user with neither the full level nor the printer-defaults right,
    // inch units and no default format; tests change just what they are about.
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{{"pf_name", txt("MAIN")},
                                                                     {"pf_label", txt("")},
                                                                     {"pf_metric", yes(false)},
                                                                     {"pf_prtrdef", yes(false)},
                                                                     {"vx_seclvl", txt("1")}})
      set(name, v);
  }

  // Picks with `play` acting on the window once it is up.
  std::string pick(const std::string& given, std::function<void(windows::vxlblpck&)> play, bool noupdate = false) {
    bool met = false;
    // Set up before the call because vxlblpck blocks until the window closes. `met` shows
    // afterwards that the window really came up.
    ui::testing::whenModalIs<windows::vxlblpck>([&](windows::vxlblpck& w) {
      met = true;
      play(w);
      if (w.isVisible()) {
        ADD_FAILURE() << "the window stayed open";
        // Ends the modal loop when `play` forgot to close the window; otherwise the test would
        // hang instead of failing.
        w.reject();
      }
    });
    const std::string chosen = vxlblpck(given, noupdate);
    EXPECT_TRUE(met) << "the picker window made as vxlblpck_rdf";
    return chosen;
  }
  static Strings listed(const windows::vxlblpck& w) {
    Strings out;
    for (int i = 0; i < w.lstLabels()->topLevelItemCount(); ++i)
      out.push_back(w.lstLabels()->topLevelItem(i)->text(0).toStdString());
    return out;
  }
  // Keys go to the widget with the focus, as from a real keyboard, and Qt passes those it ignores
  // on to its parents. Thus Tab and the arrows act on the current control while Enter and Esc can
  // reach the dialog.
  static void key(QWidget* window, int k) {
    QWidget* to = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier), release(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QApplication::sendEvent(to, &release);
  }
  std::string storedDefault() {
    rt::WorkArea& prefs = rt::session().byAlias("VXPREFER");
    // The table has a single row, so the first one is the set's. The field is padded to 25
    // characters, hence the trim.
    prefs.goTop();
    return std::string(rt::chars::trim(prefs.get("PF_LABEL").asString()));
  }
};

// Starts from a two-across inch format, so the window opens on 2 and inches. Each change of units,
// order or number rebuilds the list, which is copied out at every stage and compared after the
// window has closed.
TEST_F(LabelPickerTest, TheListFollowsTheNumberAcrossAndTheUnits) {
  Strings inches, millimetres, byHeight;
  const std::string chosen = pick("Address 2 across 4 in", [&](windows::vxlblpck& w) {
    EXPECT_EQ(w.windowTitle().toStdString(), "Label Type");
    EXPECT_EQ(w.cboNumLabels()->currentText().toStdString(), "2");
    EXPECT_TRUE(w.inches()->isChecked());
    inches = listed(w);
    w.millimeters()->click();
    millimetres = listed(w);
    EXPECT_EQ(w.lstLabels()->currentItem(), w.lstLabels()->topLevelItem(0)) << "back to the first row";
    w.byHeight()->click();
    w.cboNumLabels()->setCurrentIndex(0);  // one across, by height and then width
    byHeight = listed(w);
    w.cboNumLabels()->setCurrentIndex(1);
    // The third row of the two-across metric list is the parcel label, which is what OK has to
    // return.
    w.lstLabels()->setCurrentItem(w.lstLabels()->topLevelItem(2));
    w.button(0)->click();
  });
  // Standard stocks of the other unit system are left out; the others of two across stay.
  EXPECT_EQ(inches, (Strings{"Address 2 across 4 in", "File folder 2 across", "Name badge 2 across",
                             "Shipping 2 across 4 in"}));
  EXPECT_EQ(millimetres, (Strings{"Address 2 across 4 in", "Address 2 across 99x38 mm", "Parcel 2 across 99x139 mm"}));
  // The same three formats appear in name order in ABlankNameStartsOnTheSetsUnits, with the
  // address label first; here the height order moves it to second place.
  EXPECT_EQ(byHeight, (Strings{"Continuous 1 across 3 1/2", "Address 1 across 89 mm", "Continuous 1 across 102mm"}));
  EXPECT_EQ(chosen, "Parcel 2 across 99x139 mm");
  // The table's order and filter are as they were.
  rt::WorkArea& labels = rt::session().byAlias("VX_LABELS");
  // The picker narrows the shared table while it is open; a filter left behind would hide formats
  // from whoever uses the table next.
  EXPECT_FALSE(static_cast<bool>(labels.filter()));
}

// Cancel returns the given format only if the table has it. The search ignores case and the answer
// has the table's spelling, so "shipping 2 ACROSS 4 in" comes back as "Shipping 2 across 4 in"; an
// unknown or blank name gives "".
TEST_F(LabelPickerTest, CancelGivesBackTheGivenName) {
  struct Case {
    const char* given;
    const char* result;
  } cases[] = {{"Shipping 2 across 4 in", "Shipping 2 across 4 in"}, {"shipping 2 ACROSS 4 in", "Shipping 2 across 4 in"},
               {"No such stock", ""}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(pick(c.given, [](windows::vxlblpck& w) { w.button(1)->click(); }), c.result);
  }
}

// With no name to go by, the units come from the "pf_metric" setting and the number across from
// the first format that fits them.
TEST_F(LabelPickerTest, ABlankNameStartsOnTheSetsUnits) {
  set("pf_metric", yes(true));
  Strings shown;
  pick("", [&](windows::vxlblpck& w) {
    EXPECT_TRUE(w.millimeters()->isChecked());
    EXPECT_EQ(w.cboNumLabels()->currentText().toStdString(), "1") << "the first metric format is one across";
    shown = listed(w);
    w.button(1)->click();
  });
  EXPECT_EQ(shown, (Strings{"Address 1 across 89 mm", "Continuous 1 across 102mm", "Continuous 1 across 3 1/2"}));
}

// The box shows when the user has the printer-defaults right or level "*", updating is allowed,
// and the set has no format yet. Only then does OK write the choice to both the preference row and
// the "pf_label" setting.
TEST_F(LabelPickerTest, TheDefaultNeedsTheRight) {
  struct Case {
    const char* what;
    bool right;
    const char* level;
    bool noupdate;
    const char* preference;  // the set's label format before
    bool shown;
  } cases[] = {
      {"printer-defaults right", true, "1", false, "", true},
      {"full level", false, "*", false, "", true},
      {"no right", false, "1", false, "", false},
      {"updating forbidden", true, "*", true, "", false},
      {"the set has a format", true, "*", false, "Address 2 across 4 in", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set("pf_prtrdef", yes(c.right));
    set("vx_seclvl", txt(c.level));
    set("pf_label", txt(c.preference));
    // Resets the row together with the setting, because OK in the case before may have stored a
    // default. Otherwise the second case would begin with "Address 2 across 4 in" and its box
    // would stay hidden.
    rt::WorkArea& prefs = rt::session().byAlias("VXPREFER");
    prefs.goTop();
    prefs.replace("PF_LABEL", txt(c.preference));
    bool visible = false;
    const std::string chosen = pick("Name badge 2 across", [&](windows::vxlblpck& w) {
      visible = w.chkMakeDefault()->isVisibleTo(&w);
      if (visible) {
        EXPECT_EQ(w.chkMakeDefault()->text().remove('&').toStdString(), LabelPicker::kMakeDefault);
        EXPECT_TRUE(w.chkMakeDefault()->isChecked()) << "ticked while the set has no format";
      }
      w.button(0)->click();
    }, c.noupdate);
    EXPECT_EQ(visible, c.shown);
    // The given name only chooses the number across and the units; the highlight starts on the
    // first row, so OK returns that one and not the name badge.
    EXPECT_EQ(chosen, "Address 2 across 4 in") << "OK takes the highlighted first row";
    EXPECT_EQ(storedDefault(), c.shown ? "Address 2 across 4 in" : c.preference);
    EXPECT_EQ(std::string(rt::chars::trim(shell::textSetting("pf_label"))), c.shown ? "Address 2 across 4 in" : c.preference);
  }
}

// The highlight starts on "Address 2 across 4 in", Down moves it to "File folder 2 across", and
// Enter takes that. Esc ignores the highlight and returns the given name.
TEST_F(LabelPickerTest, EnterIsOkAndEscIsCancel) {
  EXPECT_EQ(pick("Shipping 2 across 4 in",
                 [](windows::vxlblpck& w) {
                   // The list needs the focus, as key() sends to the focused widget and Down has
                   // to move the list's highlight.
                   w.activateWindow();
                   w.lstLabels()->setFocus();
                   key(&w, Qt::Key_Down);
                   key(&w, Qt::Key_Return);
                 }),
            "File folder 2 across");
  EXPECT_EQ(pick("Shipping 2 across 4 in", [](windows::vxlblpck& w) { key(&w, Qt::Key_Escape); }),
            "Shipping 2 across 4 in");
}

// Starts on the list and presses Tab once per control, so both the order and the completeness of
// the tab chain are checked. The right is switched on first because Tab would skip a hidden
// default box.
TEST_F(LabelPickerTest, TabReachesEveryControl) {
  set("pf_prtrdef", yes(true));
  // Filled while the window is open but compared after it has closed, so these pointers serve as
  // identities and must not be followed then.
  std::vector<QWidget*> reached;
  std::vector<QWidget*> expected;
  pick("Shipping 2 across 4 in", [&](windows::vxlblpck& w) {
    w.activateWindow();
    w.lstLabels()->setFocus();
    expected = {w.cboNumLabels(), w.inches(),         w.millimeters(), w.byName(),
                w.byHeight(),     w.chkMakeDefault(), w.button(0),     w.button(1)};
    for (size_t i = 0; i < expected.size(); ++i) {
      key(&w, Qt::Key_Tab);
      reached.push_back(w.focusWidget());
    }
    w.button(1)->click();
  });
  EXPECT_EQ(reached, expected);
}

TEST_F(LabelPickerTest, ThePictureOfTheWindow) {
  set("pf_prtrdef", yes(true));
  pick("Shipping 2 across 4 in", [](windows::vxlblpck& w) {
    ui::testing::shoot(w, "label-type");
    w.button(1)->click();
  });
}

// Looks the picker up in the function table and calls it with untyped arguments, as callers by
// name do. The second argument, true, forbids updating; Cancel then returns the known name it was
// given.
TEST_F(LabelPickerTest, OtherPartsCallItByName) {
  const rt::FunctionInfo* fn = rt::functions().find("VXLBLPCK");
  ASSERT_NE(fn, nullptr);
  ui::testing::whenModalIs<windows::vxlblpck>([](windows::vxlblpck& w) { w.button(1)->click(); });
  std::vector<rt::CallArg> args{{txt("Mini 4 across 48x25 mm"), nullptr, {}}, {yes(true), nullptr, {}}};
  EXPECT_EQ(fn->fn(args).asString(), "Mini 4 across 48x25 mm");
}

}  // namespace
}  // namespace editor
