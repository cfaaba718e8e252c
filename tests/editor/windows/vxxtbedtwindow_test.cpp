// The classic cross-tab editor window offscreen: made by class name with its editor or wizard page, the
// verb buttons and Close, the keyboard, the boxes and their twins, an item the dictionary lost, the
// wizard's step list when the program has one, and pictures of both pages.

#include "editor/windows/vxxtbedtwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStandardItemModel>
#include <filesystem>

#include "../../shell/standins.h"
#include "../windowdriving.h"
#include "crosstabfixture.h"
#include "reqmgr/state.h"
#include "shell/dialogs.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor {
namespace {

using namespace editor::testing;
using windows::sprxtbedt;
using windows::sprxtbwiz;
using windows::vxxtbedt;

// Sends each character straight to the widget with key code 0, so only the event's text says what
// was typed. sendEvent returns after the widget has handled the event, so the result can be
// checked on the next line.
void typeInto(QWidget& to, const QString& text) {
  for (QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch)), release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(&to, &press);
    QApplication::sendEvent(&to, &release);
  }
}

// Chooses the entry as the user does.
void choose(QComboBox& box, const QString& entry) {
  const int at = box.findText(entry);
  // findText matches the whole entry, case included, and gives -1 for none; setting -1 would empty
  // the box. A failure here returns from this helper only, and the calling test goes on.
  ASSERT_GE(at, 0) << entry.toStdString();
  box.setCurrentIndex(at);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by hand
  // after the index is set.
  emit box.activated(at);
}

// Each test sets the request's values first, then makes a window over them. Tests about looks
// inspect the window unshown through made(); tests about closing and verbs run it modally through
// visit().
class CrossTabWindowTest : public CrossTabFixture {
 protected:
  CrossTabWindowTest() {
    // Qt needs the application object before the first widget is made.
    ui::testing::offscreenApp();
    screen = std::make_shared<MessageRecordingHost>();
    t->setHost(screen);
    // The pixmap and icon checks need these files. Without options, copy takes the files directly
    // inside the folder and no subfolders, and it throws on failure.
    std::filesystem::copy(std::filesystem::path(KV_SOURCE_DIR) / "data" / "files" / "BMPS", dir.file("BMPS"));
  }

  // The window made by class name, as a plug-in or a site's program makes it, over its own logic.
  std::shared_ptr<ui::DialogForm> made() {
    shell::ObjectArgs none;
    // Null when what the class name yields is not a dialog form, so callers check the result
    // before using it.
    return std::dynamic_pointer_cast<ui::DialogForm>(shell::makeForm("vxxtbedt_rdf", shell::kFormsLibrary, none));
  }
  // The form is held here until showModal returns. The play has to end by closing the window, by a
  // button, Esc or a later wizard step, because the modal call lasts until then.
  void visit(std::function<void(vxxtbedt&)> play) {
    auto form = made();
    ASSERT_TRUE(form);
    visitModal<vxxtbedt>([&] { form->showModal(); }, play);
  }
  // What the window left in ed_optbtn; meaningful once visit() has returned.
  std::string verb() const { return reqmgr::ManagerState::edOptbtn(); }

  std::shared_ptr<MessageRecordingHost> screen;
};

TEST_F(CrossTabWindowTest, MadeByClassNameWithTheEditorOrTheWizardPage) {
  for (bool wizard : {false, true}) {
    SCOPED_TRACE(wizard ? "wizard" : "editor");
    set("rq_wizard", yes(wizard));
    // The flag is set before the window is made, because the page is already chosen when the
    // checks below look at it, without any showing.
    auto form = made();
    ASSERT_TRUE(form);
    auto* w = dynamic_cast<vxxtbedt*>(form->dialog());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle().toStdString(), "Request Editor");
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    // The name is the same for both pages, so it cannot tell them apart; editorPage() and
    // wizardPage() can, as exactly one of them is not null.
    EXPECT_EQ(w->page->objectName().toStdString(), "sprxtbedt");
    EXPECT_EQ(w->editorPage() != nullptr, !wizard);
    EXPECT_EQ(w->wizardPage() != nullptr, wizard);
    EXPECT_EQ(bool(w->windowFlags() & Qt::WindowCloseButtonHint), !wizard) << "the wizard's step has no close box";
    EXPECT_EQ(w->page->cboXaxis->currentText().toStdString(), "Make");
    EXPECT_EQ(w->page->cboCalcFld->currentText().toStdString(), "Price");
    EXPECT_EQ(w->page->lblxsamp[0]->text().toStdString(), "1");
    EXPECT_FALSE(w->page->imgXArrow->pixmap().isNull()) << "the pictures are found in the installation";
    for (QRadioButton* b : w->page->opg_Y_sort->findChildren<QRadioButton*>()) EXPECT_FALSE(b->icon().isNull());
  }
  // The layer's page classes resolve to the pages.
  EXPECT_TRUE(ui::newobjAs<sprxtbedt>("sprxtbedt_rdf", "vxrdfcustctrls"));
  EXPECT_TRUE(ui::newobjAs<sprxtbwiz>("sprxtbwiz_rdf", "vxrdfcustctrls"));
}

TEST_F(CrossTabWindowTest, EveryVerbButtonLeavesItsVerbAndCloseCancelsOnlyAfterAChange) {
  struct Case {
    // A pointer to member, because each case makes a new window: the button is looked up on that
    // window's own page inside the play.
    ui::vxcmdbtn* sprxtbedt::*button;
    const char* verb;
  } cases[] = {{&sprxtbedt::cmdFilter, "FILTER"},   {&sprxtbedt::cmdOutput, "OUTPUT"},
               {&sprxtbedt::cmdRun, "RUN"},         {&sprxtbedt::cmdPreview, "PREVIEW"},
               {&sprxtbedt::cmdCount, "COUNT"},     {&sprxtbedt::cmdSave, "SAVE"},
               {&sprxtbedt::cmdSaveAs, "SAVE AS..."}, {&sprxtbedt::cmdShowSql, "SQL-SHOW"}};
  set("ed_change", yes(true));
  // ed_change stays true, the state in which an ordinary close leaves CANCEL. A verb such as
  // FILTER still standing afterwards therefore shows that the closing did not overwrite it. The
  // other two values are reset so that no case passes on what the one before left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    set("rq_noclose", yes(false)), set("ed_optbtn", txt(""));
    visit([&](vxxtbedt& w) {
      ui::vxcmdbtn* b = w.editorPage()->*c.button;
      // click() on a disabled button does nothing, so this tells a disabled button from one that
      // leaves no verb.
      ASSERT_TRUE(b->isEnabled());
      b->click();
    });
    EXPECT_EQ(verb(), c.verb);
    EXPECT_TRUE(values.flag("rq_noclose")) << "closing does not cancel as well";
  }

  // The change flag decides both caption and verb: true gives "&Cancel" and CANCEL, false gives
  // "&Close" and DONE. Esc has to end the same way as the button.
  struct Closing {
    bool changed;
    bool esc;
    const char* caption;
    const char* verb;
  } closings[] = {{true, false, "&Cancel", "CANCEL"}, {false, false, "&Close", "DONE"}, {true, true, "&Cancel", "CANCEL"}};
  for (const Closing& c : closings) {
    SCOPED_TRACE(c.verb + std::string(c.esc ? " by Esc" : ""));
    set("ed_change", yes(c.changed)), set("rq_noclose", yes(false)), set("ed_optbtn", txt(""));
    visit([&](vxxtbedt& w) {
      ui::vxcmdbtn* close = w.editorPage()->cmdClose;
      EXPECT_EQ(close->text().toStdString(), c.caption);
      // Both captions have C as their access letter, so the shortcut stays Alt+C whichever is
      // shown.
      EXPECT_EQ(close->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
      if (c.esc)
        key(w, Qt::Key_Escape);
      else
        close->click();
    });
    EXPECT_EQ(verb(), c.verb);
    EXPECT_FALSE(values.flag("rq_noclose"));
  }
}

TEST_F(CrossTabWindowTest, AccessKeysAndEscOnTheWizardPage) {
  visit([](vxxtbedt& w) {
    sprxtbedt& p = *w.editorPage();
    // Count and Show SQL are left out: they have no access key and are reached by Tab below.
    const std::pair<ui::vxcmdbtn*, Qt::Key> keys[] = {{p.cmdFilter, Qt::Key_F}, {p.cmdOutput, Qt::Key_O},
                                                      {p.cmdRun, Qt::Key_R},    {p.cmdPreview, Qt::Key_I},
                                                      {p.cmdSave, Qt::Key_E},   {p.cmdSaveAs, Qt::Key_A}};
    for (const auto& [b, k] : keys) EXPECT_EQ(b->shortcut(), QKeySequence(Qt::ALT | k)) << b->objectName().toStdString();
    // Tab reaches the boxes in the order they stand, and the buttons without a key.
    ASSERT_TRUE(tabTo(w, p.txtName));
    key(w, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), p.txtDescription);
    key(w, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), p.cboXaxis) << "the hidden view box is skipped";
    EXPECT_TRUE(tabTo(w, p.cmdCount));
    EXPECT_TRUE(tabTo(w, p.cmdShowSql));
    p.cmdClose->click();
  });

  set("rq_wizard", yes(true));
  set("ed_change", yes(false));
  visit([](vxxtbedt& w) {
    sprxtbwiz& p = *w.wizardPage();
    const std::pair<ui::vxcmdbtn*, Qt::Key> keys[] = {{p.cmdNext, Qt::Key_N},   {p.cmdBack, Qt::Key_B},
                                                      {p.cmdFinish, Qt::Key_F}, {p.cmdCancel, Qt::Key_C},
                                                      {p.cmdPreview, Qt::Key_V}, {p.cmdHelp, Qt::Key_H}};
    for (const auto& [b, k] : keys) EXPECT_EQ(b->shortcut(), QKeySequence(Qt::ALT | k)) << b->objectName().toStdString();
    EXPECT_EQ(p.lblStepDesc->text().toStdString(), "Specify Row and Column Data Items to tabulate");
    EXPECT_FALSE(p.imgStep->pixmap().isNull());
    // Help explains the step in the explanation window.
    std::string explained;
    // Set up before the click, since the click does not return until the explanation window has
    // closed. Should that window never come, the text stays empty and the check after the click
    // fails.
    ui::testing::whenModal([&](QWidget* e) {
      // The wizard's own window is modal too and must not be taken for the explanation, or Esc
      // would close it.
      if (!e || e == &w) return;
      explained = e->windowTitle().toStdString();
      key(*e, Qt::Key_Escape);
    });
    p.cmdHelp->click();
    EXPECT_EQ(explained, "Explainer");
    EXPECT_TRUE(w.isVisible());
    key(w, Qt::Key_Escape);
  });
  EXPECT_EQ(verb(), "DONE") << "Esc answers Cancel";
}

TEST_F(CrossTabWindowTest, TheBoxesAndTheirTwins) {
  visit([this](vxxtbedt& w) {
    sprxtbedt& p = *w.editorPage();
    // The name in capitals, at most seven of them.
    p.txtName->setFocus();
    // With the old name selected, the first letter typed replaces it instead of adding to it.
    p.txtName->selectAll();
    typeInto(*p.txtName, "salesmen");
    // Eight letters were typed: the first seven are kept in capitals and the final "n" is dropped.
    EXPECT_EQ(p.txtName->text().toStdString(), "SALESME");
    p.txtName->selectAll();
    typeInto(*p.txtName, "sales");
    EXPECT_EQ(p.txtName->text().trimmed().toStdString(), "SALES");
    // The stored name is read only after Tab has taken the focus out of the box.
    key(w, Qt::Key_Tab);
    EXPECT_EQ(rt::chars::trim(values.text("rq_name")), "SALES");

    // A change of either item box shows at once in its twin.
    choose(*p.cboXaxis, "Paid");
    // cboXaxis is paired with Rows and cboYaxis with Columns. In the request's arrays, element 1
    // belongs to the row item and element 2 to the column item.
    EXPECT_EQ(p.Rows->currentText().toStdString(), "Paid");
    EXPECT_EQ(element("fld_key", 1), "Paid");
    EXPECT_EQ(p.lblxsamp[0]->text().toStdString(), "Yes");
    EXPECT_FALSE(p.opg_X_sort->isEnabled()) << "a logical item has no order";
    // Make is free for the columns only because the rows have just moved to Paid.
    choose(*p.cboYaxis, "Make");
    EXPECT_EQ(p.Columns->currentText().toStdString(), "Make");
    // The other direction: a choice in the twin has to reach the first box as well.
    choose(*p.Columns, "Region");
    EXPECT_EQ(p.cboYaxis->currentText().toStdString(), "Region");

    // The arrow switches the column order.
    ASSERT_TRUE(p.opg_Y_sort->isEnabled());
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The release alone makes the switch; no press is sent before it.
    QApplication::sendEvent(p.imgYArrow, &click);
    EXPECT_EQ(element("srt_ord", 2), "D");
    EXPECT_EQ(p.lblysamp[0]->text().toStdString(), "Three");

    // Count empties and disables the value box.
    choose(*p.cboCalcType, "Count");
    // Counting needs no value item, so the request can still be saved with this box empty.
    EXPECT_FALSE(p.cboCalcFld->isEnabled());
    EXPECT_EQ(p.cboCalcFld->currentText().toStdString(), "");
    EXPECT_TRUE(p.cmdSave->isEnabled());
    p.cmdClose->click();
  });
  EXPECT_EQ(verb(), "CANCEL");

  // Without views the view box and its label are hidden on both pages.
  for (bool wizard : {false, true}) {
    set("rq_wizard", yes(wizard));
    auto form = made();
    auto* w = dynamic_cast<vxxtbedt*>(form->dialog());
    ASSERT_TRUE(w);
    // The window is never shown here, so isVisible() would be false for every child.
    // isVisibleTo(w) asks whether the box would appear if the window did.
    EXPECT_FALSE(w->page->cboViews->isVisibleTo(w));
    EXPECT_FALSE(w->page->lblView->isVisibleTo(w));
  }
  set("rq_viewcnt", num(1));
  // The count and the array are set together, before a new window is made. rq_wizard is still true
  // from the loop's last turn, so this is the wizard page.
  values.setArray("rq_views", {txt("East")});
  auto form = made();
  auto* w = dynamic_cast<vxxtbedt*>(form->dialog());
  EXPECT_TRUE(w->page->cboViews->isVisibleTo(w));
  EXPECT_TRUE(w->page->lblView->isVisibleTo(w));
}

TEST_F(CrossTabWindowTest, AnItemTheDictionaryLostIsShownAndCanBeReplaced) {
  // "Colour" is a row item the dictionary does not have; the other two are known, so the row item
  // alone keeps Run off.
  keys("Colour", "Region", "Price");
  visit([this](vxxtbedt& w) {
    sprxtbedt& p = *w.editorPage();
    EXPECT_EQ(p.cboXaxis->currentText().toStdString(), "Colour");
    EXPECT_EQ(p.Rows->currentText().toStdString(), "Colour");
    EXPECT_FALSE(p.cmdRun->isEnabled());
    choose(*p.cboXaxis, "Make");
    EXPECT_TRUE(p.cmdRun->isEnabled());
    // Replacing the key also brings in the field name that belongs to it, not just the text shown.
    EXPECT_EQ(element("fld_name", 1), "carmake");
    EXPECT_EQ(p.cboXaxis->findText("Colour"), -1) << "the lost item is gone from the list";
    p.cmdClose->click();
  });
  EXPECT_TRUE(screen->messages.empty());
}

// A step list standing in for the program's wizard, registered while a test runs.
class StepList : public QComboBox {
 public:
  StepList() { setObjectName("fake"); }
};

TEST_F(CrossTabWindowTest, TheWizardCarriesTheProgramsStepListWhenThereIsOne) {
  set("rq_wizard", yes(true));
  // Stands ahead of both the registration and the later removal of this class, and lives to the
  // end of the test.
  shell::testing::KeepClass keep{"cbowizardselector", "vxcustctrls"};
  ui::QtClassRegistrar("cbowizardselector", "vxcustctrls", [](shell::ObjectArgs&) -> QObject* { return new StepList; });
  {
    // The inner block ends this window's life before the values change and the next window is
    // made.
    auto form = made();
    auto* w = dynamic_cast<vxxtbedt*>(form->dialog());
    ASSERT_TRUE(w);
    // StepList has no Q_OBJECT, so qobject_cast cannot single it out; dynamic_cast can.
    auto* steps = dynamic_cast<StepList*>(w->wizardPage()->cboSelector);
    ASSERT_TRUE(steps) << "the list is the registered class";
    ASSERT_EQ(steps->count(), 3);
    EXPECT_EQ(steps->itemText(1).toStdString(), "Step 2: Filter Request Results (Optional)");
    // A combo box's default model is a QStandardItemModel, whose items tell which entries can be
    // chosen.
    auto* model = qobject_cast<QStandardItemModel*>(steps->model());
    EXPECT_TRUE(model->item(1)->isEnabled());
    // Not ready: the later steps cannot be chosen, and the buttons that need them are off.
    choose(*w->page->cboYaxis, "Make");
    // Make is already the row item, so choosing it for the columns too leaves the request not
    // ready.
    EXPECT_FALSE(model->item(1)->isEnabled());
    EXPECT_FALSE(model->item(2)->isEnabled());
    // wizardEntries marks an unreachable step with a leading backslash; the list shows the text
    // without it and disables the entry instead.
    EXPECT_EQ(steps->itemText(2).toStdString(), "Step 3: Select Output Type");
    EXPECT_FALSE(w->wizardPage()->cmdNext->isEnabled());
    EXPECT_FALSE(w->wizardPage()->cmdFinish->isEnabled());
  }
  // Choosing a later step leaves with its verb.
  keys("Make", "Region", "Price");
  set("rq_wizfin", yes(true));
  visit([](vxxtbedt& w) {
    // A plain combo box is enough here, since the class was proved above.
    auto* steps = qobject_cast<QComboBox*>(w.wizardPage()->cboSelector);
    ASSERT_TRUE(steps);
    choose(*steps, "Step 1: Specify the Request Name");
    EXPECT_TRUE(w.isVisible()) << "the first step is this one";
    // This closes the window, so it comes last in the play.
    choose(*steps, "Step 3: Select Output Type");
  });
  // The third entry of a cross-tab's list is the guided wizard's step 5, whose verb is OUTPUT.
  EXPECT_EQ(verb(), "OUTPUT");
  // The flag was set to true beforehand, so false shows that leaving by the list clears it.
  EXPECT_FALSE(values.flag("rq_wizfin"));

  // Without one the page goes on without it.
  shell::classes().remove("cbowizardselector");
  auto form = made();
  auto* w = dynamic_cast<vxxtbedt*>(form->dialog());
  ASSERT_TRUE(w);
  // The pointer is null when no class is registered, so code using the selector has to allow for
  // that.
  EXPECT_FALSE(w->wizardPage()->cboSelector);
  EXPECT_TRUE(w->wizardPage()->cmdNext->isEnabled());
}

TEST_F(CrossTabWindowTest, PicturesOfBothPages) {
  set("rq_desc", txt("Sum of the price for each make by region"));
  set("fld_totcol", num(1));
  filters({{"Make", "Equal To", "Toyota"}, {"", "OR"}, {"Price", "Greater Than", "10000"}});
  values.setArray("srt_ord", {txt("A"), txt("D")});
  for (bool wizard : {false, true}) {
    set("rq_wizard", yes(wizard));
    auto form = made();
    auto* w = dynamic_cast<vxxtbedt*>(form->dialog());
    ASSERT_TRUE(w);
    // The window starts maximized; a fixed size keeps the pictures from depending on the screen.
    w->resize(800, 560);
    if (!wizard) {
      sprxtbedt& p = *w->editorPage();
      // The column order is "D", and the first sample reads as it did after the arrow was clicked
      // in the boxes test.
      EXPECT_EQ(p.lblysamp[0]->text().toStdString(), "Three");
      EXPECT_NE(p.lblOutput->text().toStdString().find("Report to Screen"), std::string::npos)
          << p.lblOutput->text().toStdString();
      EXPECT_NE(p.lbledtdspflt[0]->text().toStdString().find("Equal To Toyota"), std::string::npos);
      EXPECT_EQ(p.lbledtdspflt[1]->text().toStdString(), "OR") << "the later lines trimmed";
    }
    // Each page has its own picture name, so the second does not replace the first.
    ui::testing::shoot(*w, wizard ? "classic-crosstab-wizard" : "classic-crosstab-editor");
  }
}

}  // namespace
}  // namespace editor
