// The Top N Values, Merge Results (Union) and Filter Options windows made by class name, offscreen: their
// controls found by name and driven by clicks, the state each click leaves, the placing below a calling
// control, and pictures of each over a sample request.

#include "editor/filters/filteroptionswindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "../../ui/uitest.h"
#include "filteroptionsfixture.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"

namespace editor {
namespace {

using namespace editor::testing;
using Logic = FilterOptionsLogic;

class FilterWindowTest : public FilterOptionsFixture {
 protected:
  FilterWindowTest() {
    // Qt needs its application object before any widget is created, so this comes ahead of
    // everything else.
    ui::testing::offscreenApp();
    // The real windows, not the stand-ins of the fixture.
    shell::classes().add("vxtopten", "vxforms", ui::dialogFactory<windows::vxtopten, Logic>());
    shell::classes().add("vxunion", "vxforms", ui::dialogFactory<windows::vxunion, Logic>());
    shell::classes().add("vxfltopt", "vxforms", ui::dialogFactory<windows::vxfltopt, Logic>());
    // The three sort lines become the three levels offered by cboTopN. The aggregate keeps its
    // trailing blanks, and the Top N test expects them back unchanged.
    current({.fields = {{"Sale Amount", ""}, {"Make", ""}},
             .sorts = {{"Make", ""}, {"Model", ""}, {"Sale Amount", "Sum  "}}});
    // CARS and AMOUNTS each have two fields and BUYERS has one, so merging BUYERS into CARS brings
    // up the message on output structure while AMOUNTS does not.
    stored({requestRow("CARS", "Cars sold by make", {.fields = {{"Sale Amount", ""}, {"Make", ""}}}),
            requestRow("AMOUNTS", "Commission by make",
                       {.fields = {{"Commission", ""}, {"Make", ""}}, .sorts = {{"Model", ""}}}),
            requestRow("BUYERS", "Buyers by city", {.fields = {{"Buyer City", ""}}})});
  }

  // The window of a class made through the customisation layer over a new logic object.
  template <class W>
  void make(const char* rdfClass, Logic::Kind kind, const Value& caller = {}) {
    // The test keeps its own reference to the logic the window works on, so values() shows what
    // each click left there.
    logic = std::make_shared<Logic>(kind);
    shell::ObjectArgs args{Value::object(logic), caller};
    // Windows are made under the Qt host; the messages they show go to the scripted one.
    run->setHost(std::make_shared<ui::QtHost>());
    made = std::dynamic_pointer_cast<ui::DialogForm>(shell::makeForm(rdfClass, "vxformsrdf", args));
    // The scripted host is put back before the assertions, so a window that could not be made does
    // not leave the Qt host in place.
    run->setHost(host);
    ASSERT_TRUE(made) << rdfClass;
    // Checks the C++ type of the dialog, since the class name given belongs to the customisation
    // layer and does not itself prove which window was built.
    EXPECT_TRUE(dynamic_cast<W*>(made->dialog()));
  }
  QDialog* window() const { return made ? made->dialog() : nullptr; }
  // Looks up by both object name and widget type. A miss fails the test with the name but still
  // returns null, so tests that keep the pointers assert them before use.
  template <class T>
  T* child(const char* name) const {
    T* c = window() ? window()->findChild<T*>(name) : nullptr;
    EXPECT_TRUE(c) << name;
    return c;
  }

  std::shared_ptr<Logic> logic;
  std::shared_ptr<ui::DialogForm> made;
};

TEST_F(FilterWindowTest, TopNValuesFollowsItsClicks) {
  topN(0, "", "");
  make<windows::vxtopten>("vxtopten_rdf", Logic::Kind::TopN);
  EXPECT_EQ(window()->windowTitle(), "Top N Values");
  auto* box = child<QCheckBox>("chkTopN");
  auto* count = child<QDoubleSpinBox>("spnTopN");
  auto* type = child<QComboBox>("cboType");
  auto* levels = child<QComboBox>("cboTopN");
  child<QLabel>("lblTopN");
  child<QLabel>("lblOF");
  child<QCheckBox>("chkWithTies");
  ASSERT_TRUE(box && count && type && levels);
  // A count of 0 opens the dialog with Top N off, which leaves the count and the levels disabled.
  EXPECT_FALSE(count->isEnabled());
  EXPECT_FALSE(levels->isEnabled());
  EXPECT_EQ(count->maximum(), 99999);

  // Ticking the box fills in a count of 5, enables count and levels, and picks the first level.
  box->click();
  EXPECT_EQ(count->value(), 5);
  EXPECT_TRUE(count->isEnabled());
  EXPECT_FALSE(type->isEnabled()) << "never enabled";
  EXPECT_TRUE(levels->isEnabled());
  ASSERT_EQ(levels->count(), 3);
  EXPECT_EQ(levels->currentIndex(), 0);
  // Index 2 is the third sort line: its aggregate and key come first, then the key of the sort
  // line before it, Model.
  EXPECT_EQ(levels->itemText(2).toStdString(), "Sum of Sale Amount within Model");
  levels->setCurrentIndex(2);
  // Qt emits activated only for a choice made by the user, so after setCurrentIndex the test has
  // to send it itself.
  emit levels->activated(2);
  EXPECT_EQ(logic->values().tp_srtagop, "Sum  ");
  // Setting the count to 0 switches Top N off again: the box loses its tick and no level stays
  // selected.
  count->setValue(0);
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(levels->currentIndex(), -1);

  // Ticked again so that the picture shows the dialog filled in.
  box->click();
  ui::testing::shoot(*window(), "top-n-values");
  child<QPushButton>("cmdOk")->click();
  EXPECT_EQ(logic->values().okcan, "OK");
  EXPECT_NE(child<QPushButton>("Vxcmdbtn1"), nullptr);
}

TEST_F(FilterWindowTest, MergeResultsListsEveryRequestAndWarns) {
  merge("", true);
  make<windows::vxunion>("vxunion_rdf", Logic::Kind::Union);
  EXPECT_EQ(window()->windowTitle(), "Merge Results (Union)");
  auto* box = child<QCheckBox>("chkUnion");
  auto* list = child<QComboBox>("cboReqs");
  auto* duplicates = child<QCheckBox>("chkduplicates");
  auto* label = child<QLabel>("lblMergeText");
  ASSERT_TRUE(box && list && duplicates && label);
  EXPECT_EQ(box->text().toStdString(), "Run this Request");
  EXPECT_NE(label->text().toStdString().find("CARS"), std::string::npos);
  EXPECT_FALSE(list->isEnabled());
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->itemText(0).toStdString(), "AMOUNTS");
  // The list's model carries the request's description in its second column.
  EXPECT_EQ(list->model()->index(0, 1).data().toString().toStdString(), "Commission by make");

  box->click();
  EXPECT_TRUE(list->isEnabled());
  EXPECT_TRUE(duplicates->isEnabled());
  // Index 1 is BUYERS, whose single field does not match the two of CARS. The choice is still
  // taken, as the message is only a warning.
  list->setCurrentIndex(1);
  emit list->activated(1);
  EXPECT_TRUE(shown("output structure"));
  EXPECT_EQ(rt::chars::trim(logic->values().ot_union), "BUYERS");
  // Without this the earlier warning would still be found, and the check after choosing AMOUNTS
  // would fail.
  host->clearShown();
  list->setCurrentIndex(0);
  emit list->activated(0);
  EXPECT_FALSE(shown("output structure"));
  duplicates->click();
  EXPECT_TRUE(logic->values().ot_udupes);
  ui::testing::shoot(*window(), "merge-results");
  // Switching the merge off also clears the chosen request and the duplicates box.
  box->click();
  EXPECT_EQ(list->currentIndex(), -1);
  EXPECT_FALSE(duplicates->isChecked());
  child<QPushButton>("cmdCancel")->click();
  EXPECT_EQ(logic->values().okcan, "Cancel");
}

TEST_F(FilterWindowTest, FilterOptionsHoldsBothGroups) {
  // Model is the second of the three sort lines, so the dialog must open with level index 1
  // selected.
  topN(3, "Model", "");
  merge("AMOUNTS", false);
  make<windows::vxfltopt>("vxfltopt_rdf", Logic::Kind::Both);
  EXPECT_EQ(window()->windowTitle(), "Filter Options for Request CARS");
  EXPECT_EQ(child<QComboBox>("cboTopN")->currentIndex(), 1);
  EXPECT_TRUE(child<QCheckBox>("chkUnion")->isChecked());
  EXPECT_EQ(child<QComboBox>("cboReqs")->currentText().toStdString(), "AMOUNTS");
  // out_udupes was set to false above and the box is ticked, so the box shows the reverse of the
  // stored value.
  EXPECT_TRUE(child<QCheckBox>("chkduplicates")->isChecked());
  ui::testing::shoot(*window(), "filter-options");
}

TEST_F(FilterWindowTest, RightsAndLocksDisableTheControls) {
  set("vx_seclvl", tx("B"));
  set("pf_topten", Value::logical(false));
  set("pf_union", Value::logical(false));
  // Rights are set before this call so that they already hold when the window opens. OK stays
  // enabled even with both groups barred.
  make<windows::vxfltopt>("vxfltopt_rdf", Logic::Kind::Both);
  EXPECT_FALSE(child<QCheckBox>("chkTopN")->isEnabled());
  EXPECT_FALSE(child<QDoubleSpinBox>("spnTopN")->isEnabled());
  EXPECT_FALSE(child<QCheckBox>("chkUnion")->isEnabled());
  EXPECT_FALSE(child<QComboBox>("cboReqs")->isEnabled());
  EXPECT_TRUE(child<QPushButton>("cmdOk")->isEnabled());
}

TEST_F(FilterWindowTest, OpensBelowItsCallingControlOrCentred) {
  // This local hides the fixture's host inside the test body; make() is a member and still
  // restores the scripted one.
  QWidget host;
  host.setGeometry(100, 100, 400, 300);
  auto* button = new QPushButton("Top N...", &host);
  button->setGeometry(20, 40, 90, 24);
  host.show();
  auto caller = std::make_shared<ui::UiObject>("vxcmdbtn", button);
  make<windows::vxtopten>("vxtopten_rdf", Logic::Kind::TopN, Value::object(caller));
  window()->show();
  // The button's geometry is relative to its parent, while placing works in screen coordinates:
  // (20, 40) inside a client area at (100, 100) gives (120, 140).
  const QPoint at = button->mapToGlobal(QPoint(0, 0));
  const QRect screen = window()->screen()->availableGeometry();
  // Worked out after show(), because the frame's width and height include the title bar and
  // borders only once the window is shown.
  const auto [left, top] = placeDialog(ScreenRect{at.x(), at.y(), button->width(), button->height()},
                                       {screen.left(), screen.top(), screen.width(), screen.height()},
                                       window()->frameGeometry().width(), window()->frameGeometry().height());
  EXPECT_EQ(window()->pos(), QPoint(left, top));
  window()->hide();

  // With no calling control passed, the window is centred on the screen.
  make<windows::vxunion>("vxunion_rdf", Logic::Kind::Union);
  window()->show();
  const QRect frame = window()->frameGeometry();
  // One pixel of tolerance allows for the rounding of whole-number centres when a width or height
  // is even.
  EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
  window()->hide();
}

}  // namespace
}  // namespace editor
