// The Request Filters window and the Ask at Runtime Options window made by class name, offscreen: their
// controls found by name with their captions, help numbers and visibility, clicks and keys passed to the
// logic, the wizard's page without a close box, and pictures of both over a sample request.

#include "editor/filters/requestfilterswindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "../../ui/uitest.h"
#include "editor/filters/vxfltaarwindow.h"
#include "filterlistfixture.h"
#include "shell/fonts.h"
#include "shell/values.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"

namespace editor::testing {
namespace {

using L = FilterListValues;

// Sets the values the two windows need, makes a window over a logic object the test keeps, and
// finds its controls by name, so a test can act on widgets and read the result from the logic.
class RequestFiltersWindowTest : public FilterListFixture {
 protected:
  // The application comes first because Qt allows no widget without one. rq_wizard is false here;
  // a test that wants the wizard page must set it before it makes the form.
  RequestFiltersWindowTest() {
    ui::testing::offscreenApp();
    set("ed_locked", Value::logical(true));
    set("vx_seclvl", Value::text("*"));
    set("rq_wizard", Value::logical(false));
    L::setTitle(" Filter for Request CARS - Cars on the lot ");
  }
  // The window of a class made through the customisation layer over a logic object.
  std::shared_ptr<ui::DialogForm> make(const char* rdfClass, rt::ObjectRef logic) {
    // The Qt host is in place only while the form is made, so a real dialog comes back. The
    // fixture's host returns straight after, and whatever the logic asks of a host during later
    // clicks goes there.
    t->setHost(std::make_shared<ui::QtHost>());
    auto made = std::dynamic_pointer_cast<ui::DialogForm>(shell::makeForm(rdfClass, "vxformsrdf", logic));
    t->setHost(host);
    // A failed cast is reported here but null is still returned, so the tests assert on the result
    // before they use it.
    EXPECT_TRUE(made) << rdfClass;
    return made;
  }
  // current is a position counted from 1. The tokens and the position must be in place before the
  // logic is built over the rows; the logic stays in listLogic so that ended() can be read after
  // the window has closed.
  std::shared_ptr<ui::DialogForm> requestFilters(const std::vector<std::string>& tokens, size_t current) {
    put(tokens);
    L::setPos(current);
    listLogic = std::make_shared<FilterListLogic>(*list, L::rows());
    return make("vxreqflt_rdf", listLogic);
  }
  // Looks for both the type and the object name. A missing control is reported without stopping
  // the test and null is returned, so a bare call with its result unused serves as a check that
  // the control exists.
  template <class T>
  static T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(name);
    EXPECT_TRUE(c) << name;
    return c;
  }
  std::shared_ptr<FilterListLogic> listLogic;
};

TEST_F(RequestFiltersWindowTest, TheFormShowsTheRowsAndItsControls) {
  auto made = requestFilters({"A", "OR", "B", "|", "G1"}, 3);
  ASSERT_TRUE(made);
  QDialog* w = made->dialog();
  EXPECT_TRUE(dynamic_cast<windows::vxreqflt*>(w));
  EXPECT_EQ(w->windowTitle().toStdString(), " Filter for Request CARS - Cars on the lot ");
  EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  auto* list = child<QListWidget>(w, "lstFilters");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->count(), 5);
  // Position 3, counted from 1, is row 2 of the list widget, counted from 0: the line B.
  EXPECT_EQ(list->currentRow(), 2);
  EXPECT_EQ(list->font().family().toStdString(), shell::kFixedScreenFont);
  EXPECT_TRUE(w->findChild<windows::sprreqflt*>("sprreqflt"));
  struct Control {
    const char* name;
    const char* caption;
    int help;
    bool visible;
  };
  const std::vector<Control> controls = {
      {"cmdEdit", "Edit", 18, true},         {"cmdAdd", "&Add", 413, true},
      {"cmdOr", "O&r", 414, true},           {"cmdLParen", "(", 79, true},
      {"cmdRparen", ")", 416, true},         {"cmdDelete", "Delete", 415, true},
      {"cmdOk", "OK", 102, true},            {"cmdCancel", "Cancel", 417, true},
      {"cmdAARoptions", "Ask at &Runtime Options...", 515, true},
      {"cmdUnion", "Union...", 0, true},     {"cmdTopN", "Top N...", 0, true},
      {"cmdDictionary", "Dictionary...", 0, false}, {"cmdHeading", "Heading...", 599, false},
      {"cmdRunHelp", "Runtime Help...", 0, false},  {"cmdHelp", "&Help...", 0, true},
  };
  // A child of a window that is not shown answers false to isVisible(), so the window must be
  // shown before the visible column of the table is compared.
  w->show();
  for (const Control& c : controls) {
    auto* b = child<ui::vxcmdbtn>(w, c.name);
    // The missing button has been reported by child(); going on lets the rest of the table be
    // checked in the same run.
    if (!b) continue;
    EXPECT_EQ(b->text().toStdString(), c.caption) << c.name;
    EXPECT_EQ(b->vxhelpno.asNumber(), c.help) << c.name;
    EXPECT_EQ(b->isVisible(), c.visible) << c.name;
  }
  auto* distinct = child<ui::vxchkbox>(w, "chkdistinct");
  ASSERT_TRUE(distinct);
  EXPECT_EQ(distinct->vxhelpno.asNumber(), 42);
  for (const char* heading : {"Data Item", "Is (Not)", "Relationship", "Value(s)"}) {
    bool found = false;
    // The headings are looked for by their text among all labels, so this check does not depend on
    // the labels' object names or order.
    for (auto* label : w->findChildren<QLabel*>()) found = found || label->text() == heading;
    EXPECT_TRUE(found) << heading;
  }
  ui::testing::shoot(*w, "request-filters");

  // Clicks and keys go through the logic.
  child<QPushButton>(w, "cmdOr")->click();
  EXPECT_EQ(tokens(), (std::vector<std::string>{"A", "OR", "OR", "B", "|", "G1"}));
  EXPECT_EQ(list->count(), 6);
  // The added OR moved the later lines down by one: B is now row 3, the "|" line row 4 and G1 row
  // 5. Ctrl+Up on G1 would have to cross the "|" line, so the order must stay.
  list->setCurrentRow(5);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
  QApplication::sendEvent(list, &up);
  EXPECT_EQ(tokens(), (std::vector<std::string>{"A", "OR", "OR", "B", "|", "G1"})) << "the group line stays below";
  // The same border from the other side: B on row 3 stands directly above the "|" line, so
  // Ctrl+Down must neither move it nor shift the current row.
  list->setCurrentRow(3);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::ControlModifier);
  QApplication::sendEvent(list, &down);
  EXPECT_EQ(tokens(), (std::vector<std::string>{"A", "OR", "OR", "B", "|", "G1"})) << "the record line stays above";
  EXPECT_EQ(list->currentRow(), 3);
  child<QPushButton>(w, "cmdCancel")->click();
  EXPECT_EQ(listLogic->ended(), "Cancel");
}

// One open parenthesis without its partner makes OK refuse. ended() must still be empty at that
// point, which shows that the later "Cancel" comes from closing the window and not from the
// refused click.
TEST_F(RequestFiltersWindowTest, TheCloseBoxCancelsAndARefusedOkKeepsTheFormOpen) {
  auto made = requestFilters({"(", "A"}, 2);
  ASSERT_TRUE(made);
  QDialog* w = made->dialog();
  w->show();
  child<QPushButton>(w, "cmdOk")->click();
  EXPECT_TRUE(w->isVisible()) << "unbalanced parentheses";
  EXPECT_EQ(listLogic->ended(), "");
  w->close();
  EXPECT_EQ(listLogic->ended(), "Cancel");
}

TEST_F(RequestFiltersWindowTest, TheWizardPageHasStepButtonsAndNoCloseBox) {
  set("rq_wizard", Value::logical(true));
  set("rq_reqtype", Value::text("Detail"));
  // The form is made after rq_wizard and rq_reqtype are set, since the buttons, the spreadsheet's
  // name and the close box are all settled by the time make() returns.
  auto made = requestFilters({"A"}, 1);
  ASSERT_TRUE(made);
  QDialog* w = made->dialog();
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(w->findChild<windows::sprreqflt*>("sprfltwiz"));
  for (const char* name : {"cmdNext", "cmdBack", "cmdFinish", "cmdCancel", "cmdHelp", "cmdPreview", "cmdTopN"})
    child<QPushButton>(w, name);
  // findChild is called directly here because child() would report each absent button as a
  // failure.
  for (const char* absent : {"cmdOk", "cmdUnion", "cmdDictionary", "cmdHeading", "cmdRunHelp"})
    EXPECT_FALSE(w->findChild<QPushButton*>(absent)) << absent;
  EXPECT_FALSE(child<QPushButton>(w, "cmdPreview")->isEnabled());
  auto* steps = child<QComboBox>(w, "cboSelector");
  ASSERT_TRUE(steps);
  ASSERT_EQ(steps->count(), 5);
  EXPECT_EQ(steps->currentText().toStdString(), "Step 3: Filter Request Results (Optional)");
  EXPECT_EQ(child<QLabel>(w, "lblStepDesc")->text().toStdString(), "Limit the Request Output by adding Filters");
  // Next ends the logic with "OK"; the step to go to is left in ed_optbtn, here SORT.
  child<QPushButton>(w, "cmdNext")->click();
  EXPECT_EQ(listLogic->ended(), "OK");
  EXPECT_EQ(shell::textSetting("ed_optbtn"), "SORT");
}

TEST_F(RequestFiltersWindowTest, AskAtRuntimeOptionsShowsItsRowsAndChoiceList) {
  model::FilterLine asked = line("A"), other = line("B");
  asked.value = "(ask at runtime)";
  asked.modify = "Val";
  asked.asked = true;
  // The two conditions carry the numbers 1 and 2, while the OR row carries 0 because it is not a
  // condition.
  std::vector<AskOptionRow> rows = {
      {asked, 1, "Make Is Like (ask at runtime)"}, {line("OR"), 0, std::string(30, '-') + " OR "},
      {other, 2, "Colour Is Like VB"}};
  model::FilterSettings s;
  // With advancedRuntime on, the add-and-delete box starts enabled; the radio button clicks
  // further down switch it off and on again.
  s.advancedRuntime = true;
  s.prompt = "Choose the cars to list";
  auto logic = std::make_shared<AskOptionsLogic>(rows, 1, s);
  auto made = make("vxfltaar_rdf", logic);
  ASSERT_TRUE(made);
  auto* w = dynamic_cast<windows::vxfltaar*>(made->dialog());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle().toStdString(), "Ask at Runtime Options");
  auto* list = child<QListWidget>(w, "lstAARLine");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->count(), 3);
  // The mode starts after 44 columns of condition text and 2 blanks, hence 46.
  EXPECT_EQ(list->item(0)->text().toStdString().substr(46), "Data Value - Entry Required");
  for (const char* name : {"cmdChange", "cmdOK", "cmdCancel", "cmdHelp", "cmdRunHelp"}) child<QPushButton>(w, name);
  EXPECT_EQ(child<QLineEdit>(w, "txtadvmsg")->text().toStdString(), "Choose the cars to list");
  child<QLineEdit>(w, "txtadvspi");
  EXPECT_TRUE(child<QCheckBox>(w, "chkadvadd")->isEnabled());

  // The menu is built without being opened, so its entries can be checked with no user. The title
  // is entry 0, the separator entry 1 and the modes follow from 2; Entry Required, the mode of the
  // asked line, is entry 2 and must be the active one.
  auto menu = windows::vxfltaar::choiceMenu(logic->choices(), AskOptionsLogic::choiceOf(logic->currentMode()));
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 7);
  EXPECT_EQ(actions[0]->text().toStdString(), " (At Runtime, User May Edit) ");
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_FALSE(actions[6]->isEnabled()) << "Nothing on an asked line";
  EXPECT_EQ(menu->activeAction(), actions[2]);

  // Stands in for the popup menu: the Change button gets its answer from this function at once
  // instead of waiting for a user.
  w->chooser = [](const std::vector<AskOptionsLogic::Choice>&, int) {
    return AskOptionsLogic::choiceOf(model::AskMode::IgnoreIfBlank);
  };
  child<QPushButton>(w, "cmdChange")->click();
  EXPECT_EQ(list->item(0)->text().toStdString().substr(46), "Data Value - Ignore If Blank");
  list->setCurrentRow(1);
  EXPECT_FALSE(child<QPushButton>(w, "cmdChange")->isEnabled()) << "an OR line";
  // The first radio button is values only and the second the entire filter. Values only turns
  // advancedRuntime off, and the add-and-delete box must be disabled with it.
  w->findChildren<QRadioButton*>()[0]->click();
  EXPECT_FALSE(logic->settings().advancedRuntime);
  EXPECT_FALSE(child<QCheckBox>(w, "chkadvadd")->isEnabled());
  w->findChildren<QRadioButton*>()[1]->click();
  // Back on the entire filter and the first line, so the picture shows the controls enabled.
  list->setCurrentRow(0);
  ui::testing::shoot(*w, "ask-at-runtime-options");
  child<QPushButton>(w, "cmdOK")->click();
  EXPECT_EQ(logic->okcan(), "OK");
}

}  // namespace
}  // namespace editor::testing
