// The Data Items window offscreen: made by class name with its customised page and reached through the
// editor's dispatcher, driven from the keyboard, entries moved by a drop and by Ctrl+Up, the endings with
// and without the request manager, the locks, the group box of a visit without groups, and its picture.

#include "editor/vxreqfldwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <filesystem>

#include "../ui/uitest.h"
#include "editor/edtbutton.h"
#include "itemsfixture.h"
#include "windowdriving.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"

namespace editor {
namespace {

using namespace editor::testing;
using Strings = std::vector<std::string>;
using windows::FieldList;
using windows::sprreqfld;
using windows::vxreqfld;

class DataItemsWindowTest : public ItemsFixture {
 protected:
  // Qt needs its application object before the first widget is made, so this comes ahead of any
  // visit. The Qt host then replaces the one set up by the base fixture.
  explicit DataItemsWindowTest(const std::string& type = "Detail") : ItemsFixture(type) {
    ui::testing::offscreenApp();
    t->setHost(std::make_shared<ui::QtHost>());
  }
  // One visit of the page with `play` acting on the window once it is up.
  void visit(std::function<void(vxreqfld&)> play) { visitModal<vxreqfld>([] { editor::vxreqfld(); }, play); }
  // Names come back without the other columns of the row. An entry of the selected list keeps its
  // leading mark column, so a shown Qty reads " Qty" there and "Qty" in the available list.
  static Strings shown(QListWidget* list) {
    Strings out;
    for (int i = 0; i < list->count(); ++i) out.push_back(nameOf(list->item(i)->text().toStdString()));
    return out;
  }
};

// The same window on a Summary request, where the aggregate buttons are visible.
class SummaryWindowTest : public DataItemsWindowTest {
 protected:
  SummaryWindowTest() : DataItemsWindowTest("Summary") {}
};

TEST_F(DataItemsWindowTest, MadeByClassNameWithTheCustomisedPageAndReachedByTheDispatcher) {
  auto frame = t->names().pushFrame();
  // The page logic is made first and handed to the window as its argument, so the title checked
  // below comes from this object.
  auto logic = std::make_shared<DataItemsForm>();
  shell::ObjectArgs args{rt::Value::object(logic)};
  auto form = std::dynamic_pointer_cast<ui::DialogForm>(shell::makeForm("vxreqfld_rdf", "vxformsrdf", args));
  ASSERT_TRUE(form);
  // The form is asked for by a name with a suffix, and the cast shows that the dialog behind it is
  // still a vxreqfld.
  auto* w = dynamic_cast<vxreqfld*>(form->dialog());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle().toStdString(), " Data Items for Request CARS - Cars sold ");
  EXPECT_TRUE(w->sprReqFld->findChild<QComboBox*>("vxGroupBox"));
  EXPECT_TRUE(w->sprReqFld->findChild<QLineEdit*>("txtDesc"));
  // A fixed-width font keeps the columns of the list lines aligned.
  EXPECT_EQ(w->sprReqFld->lstSelected->font().pointSize(), 9);
  EXPECT_EQ(w->sprReqFld->lstSelected->font().family(),
            QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  // The window has not been shown at this point, so isVisible() would be false for every button.
  // isHidden() tells the ones that were hidden on purpose.
  EXPECT_TRUE(w->sprReqFld->cmdDictionary->isHidden()) << "the dictionary editor is not installed here";
  EXPECT_TRUE(w->sprReqFld->cmdSum->isHidden()) << "a Detail request has no aggregates";

  // The FIELD verb of the editor opens it.
  bool met = false;
  // Registered before the dispatcher is called, because a modal window holds that call until it
  // closes. The Cancel click inside is what lets edt_button() return.
  ui::testing::whenModalIs<vxreqfld>([&](vxreqfld& opened) {
    met = true;
    opened.sprReqFld->cmdCancel->click();
  });
  set("ed_optbtn", txt("FIELD"));
  edt_button();
  // Without this flag a dispatcher that opened nothing would pass unnoticed.
  EXPECT_TRUE(met);
}

TEST_F(DataItemsWindowTest, FromTheKeyboardOnlyAnItemIsAddedAndKept) {
  items({{"Make", "", "carmake"}});
  // The visit runs the page's own driver, which opens the window and commits after it closes, so
  // the results are read from the request's variables and not from the window.
  visit([](vxreqfld& w) {
    ASSERT_TRUE(tabTo(w, w.sprReqFld->lstAvailable));
    key(w, Qt::Key_Down);  // from Model to Price
    key(w, Qt::Key_Return);
    ASSERT_TRUE(tabTo(w, w.sprReqFld->cmdOK));
    key(w, Qt::Key_Return);
  });
  EXPECT_EQ(texts("fld_key"), (Strings{"Make", "Price"}));
  EXPECT_EQ(values.number("fld_cnt"), 2);
  EXPECT_TRUE(values.flag("ed_change"));
  EXPECT_FALSE(values.flag("rq_noclose"));
}

TEST_F(DataItemsWindowTest, EntriesMoveByADropAndByCtrlUp) {
  for (const char* how : {"drop", "ctrl+up"}) {
    SCOPED_TRACE(how);
    items({{"Make", "", "carmake"}, {"Price", "", "price"}, {"Qty", "", "qty"}});
    // One header for each entry, to show that the headers travel with their items.
    values.setArray("fld_hdr1", {txt("M"), txt("P"), txt("Q")});
    visit([how](vxreqfld& w) {
      FieldList* selected = w.sprReqFld->lstSelected;
      if (std::string(how) == "drop") {
        // Moves the row in the model, as a drop inside the list does: row 2 goes before row 0.
        // Rows count from 0 here, unlike in the page logic.
        ASSERT_TRUE(selected->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));
        // Lets events queued by the move run before the list is read.
        QApplication::processEvents();
      } else {
        selected->setFocus();
        selected->setCurrentRow(2);
        // The first press gives Make, Qty, Price and the second Qty, Make, Price. This works only
        // if the current row follows the moved entry; otherwise the second press would move Make.
        key(w, Qt::Key_Up, Qt::ControlModifier);
        key(w, Qt::Key_Up, Qt::ControlModifier);
        key(w, Qt::Key_Up, Qt::ControlModifier);  // already first: stays
      }
      EXPECT_EQ(shown(selected), (Strings{" Qty", " Make", " Price"}));
      w.sprReqFld->cmdOK->click();
    });
    EXPECT_EQ(texts("fld_key"), (Strings{"Qty", "Make", "Price"}));
    // Both ways of moving have to end in the same stored order, headers included.
    EXPECT_EQ(texts("fld_hdr1"), (Strings{"Q", "M", "P"}));
  }
}

TEST_F(DataItemsWindowTest, CancelAndTheCloseBoxKeepTheRequestAsItWas) {
  struct Case {
    const char* ending;
    bool reqmgr;
  } cases[] = {{"cancel", false}, {"cancel", true}, {"close", false}, {"close", true}, {"esc", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ending) + (c.reqmgr ? " from the manager" : ""));
    items({{"Make", "", "carmake"}});
    values.setNumber("fld_totwid", 13);
    set("ed_optbtn", txt("FIELD"));
    set("rq_reqmgr", yes(c.reqmgr));
    set("ed_change", yes(false));
    // An add and a removal come first, so that every ending has changes to throw away.
    visit([&c](vxreqfld& w) {
      w.sprReqFld->lstAvailable->setFocus();
      key(w, Qt::Key_Return);
      w.sprReqFld->lstSelected->setFocus();
      key(w, Qt::Key_Delete);
      const std::string ending = c.ending;
      if (ending == "cancel") w.sprReqFld->cmdCancel->click();
      if (ending == "close") w.close();
      if (ending == "esc") key(w, Qt::Key_Escape);
    });
    EXPECT_EQ(texts("fld_key"), Strings{"Make"});
    EXPECT_EQ(values.number("fld_totwid"), 13);
    EXPECT_FALSE(values.flag("ed_change"));
    // A visit from the manager goes back to it through the verb, and its flag is cleared. An
    // ordinary visit leaves FIELD in place.
    EXPECT_EQ(values.text("ed_optbtn"), c.reqmgr ? "REQMGR" : "FIELD");
    EXPECT_FALSE(values.flag("rq_reqmgr"));
  }
}

TEST_F(DataItemsWindowTest, LocksLimitWhatTheWindowDoes) {
  // The two locks differ: a request held by another user can still be edited on the page but not
  // kept, while locked data items cannot be changed at all.
  struct Case {
    const char* label;
    bool heldByOther, partLocked;
    bool canChange;
  } cases[] = {{"held by another user", true, false, true},
               {"data items locked by another user", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    items({{"Make", "", "carmake"}});
    set("ed_locked", yes(!c.heldByOther));
    set("rq_lockfld", yes(c.partLocked));
    set("rq_user", txt(c.partLocked ? "BOB" : "ANN"));
    set("vx_seclvl", txt("1"));
    visit([&c](vxreqfld& w) {
      EXPECT_FALSE(w.sprReqFld->cmdOK->isEnabled());
      // Hide follows the lock on the data items alone, whereas OK is disabled in both cases.
      EXPECT_EQ(w.sprReqFld->cmdHide->isEnabled(), c.canChange);
      w.sprReqFld->lstAvailable->setFocus();
      key(w, Qt::Key_Return);
      // Make is there from the start, so 2 means that Return added an item and 1 that it was
      // refused.
      EXPECT_EQ(w.sprReqFld->lstSelected->count(), c.canChange ? 2 : 1);
      w.sprReqFld->cmdOK->click();  // disabled: nothing happens
      // The window still being up shows that the click had no effect, so Cancel has to end the
      // visit.
      EXPECT_TRUE(w.isVisible());
      w.sprReqFld->cmdCancel->click();
    });
    EXPECT_EQ(texts("fld_key"), Strings{"Make"});
  }
}

TEST_F(DataItemsWindowTest, TheGroupBoxFiltersAndHidesForAVisitWithoutGroups) {
  items({{"Model", "", "model"}});
  visit([](vxreqfld& w) {
    auto* combo = w.sprReqFld->findChild<QComboBox*>("vxGroupBox");
    ASSERT_TRUE(combo && !combo->isHidden());
    const int cars = combo->findText("Cars");
    combo->setCurrentIndex(cars);
    // Qt emits activated() for a choice by the user and not for setCurrentIndex(), so the test
    // sends it itself.
    emit combo->activated(cars);
    // Model belongs to Cars too but is selected, which leaves Make.
    EXPECT_EQ(shown(w.sprReqFld->lstAvailable), Strings{"Make"});
    // Model, selected when the page opened, goes back among its group.
    w.sprReqFld->lstSelected->setFocus();
    EXPECT_EQ(combo->currentText(), "All") << "entering the selected list shows every group again";
    // Return in the selected list removes the current entry. The group was reset to All by the
    // focus change, so Cars must be chosen again afterwards.
    key(w, Qt::Key_Return);
    combo->setCurrentIndex(cars);
    emit combo->activated(cars);
    EXPECT_EQ(shown(w.sprReqFld->lstAvailable), (Strings{"Make", "Model"}));
    w.sprReqFld->cmdCancel->click();
  });
  dictionary(false);
  visit([](vxreqfld& w) {
    // The box exists but is hidden, so findChild() still finds it here.
    EXPECT_TRUE(w.sprReqFld->findChild<QComboBox*>("vxGroupBox")->isHidden());
    w.sprReqFld->cmdCancel->click();
  });
  EXPECT_TRUE(t->names().value("pf_lshowGroup").asLogical()) << "the preference keeps its setting";
  dictionary(true);
  // A third visit with groups again shows that the hiding did not outlast the second one.
  visit([](vxreqfld& w) {
    EXPECT_FALSE(w.sprReqFld->findChild<QComboBox*>("vxGroupBox")->isHidden());
    w.sprReqFld->cmdCancel->click();
  });
}

TEST_F(SummaryWindowTest, AggregateAndHideButtonsWithTheirAccessKeysAndThePicture) {
  items({{"Make", "", "carmake"}, {"Price", "Sum", "SM_price"}, {"Region", "", "region"}});
  values.setNumber("fld_totwid", 24);
  values.setNumber("fld_totwd2", 16);
  visit([](vxreqfld& w) {
    sprreqfld& p = *w.sprReqFld;
    EXPECT_FALSE(p.cmdSum->isHidden());
    p.lstAvailable->setFocus();
    // rowOf() counts from 1 and the widget from 0.
    p.lstAvailable->setCurrentRow(rowOf(w.logic(), "Qty") - 1);
    // The buttons' access keys, then the buttons they press.
    EXPECT_EQ(p.cmdAvg->shortcut(), QKeySequence(Qt::ALT | Qt::Key_A));
    EXPECT_EQ(p.cmdCount->shortcut(), QKeySequence(Qt::ALT | Qt::Key_O));
    EXPECT_EQ(p.cmdHide->shortcut(), QKeySequence(Qt::ALT | Qt::Key_H));
    p.cmdAvg->click();  // Avg of Qty
    // Needs no new choice of item, as the record count names none.
    p.cmdCount->click();
    EXPECT_EQ(keysOf(w.logic().selectedLines()),
              (Strings{"Make", "Sum Price", "Region", "Avg Qty", "Count records in group"}));
    EXPECT_FALSE(p.cmdCount->isEnabled()) << "one record count at most";
    EXPECT_EQ(p.lblLine1->text().toStdString(), "Line 1 Characters Selected");
    EXPECT_EQ(p.lblTotal1->text().toStdString(), "40");
    EXPECT_EQ(p.lblTotal2->text().toStdString(), "15");
    p.lstSelected->setFocus();
    p.lstSelected->setCurrentRow(2);
    p.cmdHide->click();  // hides Region
    // The page logic calls this caption "\\<Show"; the window turns the access key mark into Qt's
    // ampersand.
    EXPECT_EQ(p.cmdHide->text().toStdString(), "&Show");
    p.lstAvailable->setFocus();
    p.lstAvailable->setCurrentRow(rowOf(w.logic(), "Sold On") - 1);
    // Taken with Region hidden and a new item highlighted, and before Cancel, while the window is
    // still up.
    ui::testing::shoot(w, "data-items");
    w.sprReqFld->cmdCancel->click();
  });
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {

using namespace editor::testing;
using windows::sprfldwiz;
using windows::vxreqfld;

// Puts the request into the wizard, where the same window holds another page class.
class DataItemsWizardTest : public DataItemsWindowTest {
 protected:
  DataItemsWizardTest() {
    set("rq_wizard", yes(true));
    set("rq_wizsav", yes(false));
    set("rq_name", txt("CARS"));
    set("out_type", txt("Report-Columns"));
    // The step's picture is looked for under the test directory, so the bitmaps must be there
    // before a window opens.
    std::filesystem::copy(std::filesystem::path(KV_SOURCE_DIR) / "data" / "files" / "BMPS", dir.file("BMPS"));
  }
};

// The visits build on each other: Next stores two entries, Back leaves one of them, and Cancel and
// the locked visit start from that one.
TEST_F(DataItemsWizardTest, TheWizardPageInItsFrameCommitsOnItsWayToTheNextStep) {
  items({});
  set("ed_change", yes(false));
  visit([](vxreqfld& w) {
    auto* page = qobject_cast<sprfldwiz*>(w.sprReqFld);
    ASSERT_TRUE(page) << "the page is sprfldwiz_rdf";
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(page->cmdOK->isHidden() && page->cmdDictionary->isHidden());
    // The page has a Cancel button of its own outside the wizard, so the count makes sure that two
    // are not left side by side.
    EXPECT_EQ(page->findChildren<QPushButton*>("cmdCancel").size(), 1) << "the frame's Cancel only";
    EXPECT_FALSE(page->findChild<QComboBox*>("vxGroupBox")) << "no group box in the wizard";
    const windows::WizardFrame& f = *page->frame;
    EXPECT_EQ(f.lblStepDesc->text().toStdString(), "Select the Data Items to appear in the Request Output");
    // The selector counts from 0, so this is the second step.
    EXPECT_EQ(f.cboSelector->currentIndex(), 1);
    EXPECT_FALSE(f.imgStep->pixmap().isNull()) << "wizditem.bmp is shipped";
    // Nothing selected: no way forward, the later steps disabled.
    EXPECT_FALSE(f.cmdNext->isEnabled() || f.cmdFinish->isEnabled() || f.cmdPreview->isEnabled());
    // Single steps are enabled through the items of the combo box's model, so the test has to
    // reach that model.
    auto* steps = qobject_cast<QStandardItemModel*>(f.cboSelector->model());
    ASSERT_TRUE(steps);
    EXPECT_FALSE(steps->item(2)->isEnabled());
    EXPECT_TRUE(steps->item(0)->isEnabled());
    // The window system cannot close the step.
    w.close();
    EXPECT_TRUE(w.isVisible()) << "no close box";
    w.sprReqFld->lstAvailable->setFocus();
    // Two items are added, and the first is enough to lift the bar on the later steps. The buttons
    // and the selector must follow without reopening the page.
    key(w, Qt::Key_Return);
    key(w, Qt::Key_Down);
    key(w, Qt::Key_Return);
    EXPECT_TRUE(f.cmdNext->isEnabled() && f.cmdFinish->isEnabled() && f.cmdPreview->isEnabled());
    EXPECT_TRUE(steps->item(4)->isEnabled());
    ui::testing::shoot(w, "wizard-data-items");
    f.cmdNext->click();
  });
  // Next commits without an OK, because the verb has moved on to FILTER.
  EXPECT_EQ(values.text("ed_optbtn"), "FILTER");
  EXPECT_EQ(values.number("fld_cnt"), 2) << "the driver committed the page";
  EXPECT_TRUE(values.flag("ed_change"));

  // Back keeps the page too and leaves no verb: the first step comes next.
  set("ed_optbtn", txt("FIELD"));
  visit([](vxreqfld& w) {
    w.sprReqFld->lstSelected->setFocus();
    w.sprReqFld->lstSelected->setCurrentRow(0);
    key(w, Qt::Key_Delete);
    qobject_cast<sprfldwiz*>(w.sprReqFld)->frame->cmdBack->click();
  });
  EXPECT_EQ(values.text("ed_optbtn"), "");
  // Two entries were stored and one was deleted, so Back has committed the removal.
  EXPECT_EQ(values.number("fld_cnt"), 1);

  // The wizard's Cancel (Esc) writes nothing and ends by the change flag.
  visit([](vxreqfld& w) {
    w.sprReqFld->lstSelected->setFocus();
    key(w, Qt::Key_Delete);
    key(w, Qt::Key_Escape);
  });
  // Cancel outside the wizard leaves FIELD here; the wizard's sets CANCEL. The one stored entry
  // survives although it was deleted on the page.
  EXPECT_EQ(values.text("ed_optbtn"), "CANCEL");
  EXPECT_EQ(values.number("fld_cnt"), 1);

  // A locked part shows read-only: nothing can be added.
  set("rq_lockfld", yes(true));
  set("rq_user", txt("BOB"));
  set("vx_seclvl", txt("1"));
  visit([](vxreqfld& w) {
    w.sprReqFld->lstAvailable->setFocus();
    key(w, Qt::Key_Return);
    // The entry kept through the cancelled visit is still the only one, so Return added nothing.
    EXPECT_EQ(w.sprReqFld->lstSelected->count(), 1);
    key(w, Qt::Key_Escape);
  });
}

TEST_F(DataItemsWizardTest, PreviewCommitsThePageAndStoresTheAvailableListBack) {
  items({});
  auto frame = t->names().pushFrame();
  auto logic = std::make_shared<DataItemsForm>();
  // The step commands used below belong to the wizard, so the test stops here if the logic did not
  // take the request for one.
  ASSERT_TRUE(logic->wizard());
  logic->highlight(1);
  ASSERT_TRUE(logic->fld_addone(""));
  // Drops the leading mark column of a selected line, which lines of the available list do not
  // have.
  const std::string added = nameOf(logic->entries()[0].line.substr(1));
  std::vector<std::string> ran;
  // Stands in for the dispatcher and records the verb at the moment of the call, since preview()
  // puts FIELD back before it returns.
  logic->steps().dispatch = [&] { ran.push_back(values.text("ed_optbtn")); };
  EXPECT_TRUE(logic->steps().preview());
  EXPECT_EQ(ran, Strings{"PREVIEW"});
  EXPECT_EQ(values.text("ed_optbtn"), "FIELD");
  EXPECT_TRUE(values.flag("rq_wizfin"));
  // preview() has already committed, so even a verb that has moved on must not cause a second
  // write.
  EXPECT_FALSE(logic->writes(true)) << "the page module does not commit again";
  EXPECT_EQ(values.number("fld_cnt"), 1);
  // Every stored line reads as the request's list writes it (no page blanks), the added item gone.
  const Strings all = texts("rq_keyref"), left = texts("rq_keyavl");
  EXPECT_EQ(left.size() + 1, all.size()) << "one item added";
  for (const std::string& line : left) {
    // Compared as whole lines, so a stray blank left over from the page would make the search
    // fail.
    EXPECT_NE(std::find(all.begin(), all.end(), line), all.end()) << line;
    EXPECT_NE(nameOf(line), added);
  }
}

}  // namespace
}  // namespace editor
