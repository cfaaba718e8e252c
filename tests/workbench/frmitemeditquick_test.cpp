// The data item dialog's window: made by class name (no dialog for an item the dictionary lacks), the
// controls showing the logic's state, the access keys, and OK and Esc from the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <set>

#include "../ui/uitest.h"
#include "dataitemsfixture.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "workbench/frmitemeditquick.h"

namespace workbench {
namespace {

using dataitemstest::DataItemsFixture;
using model::testing::text;

// Dialogs are locals of the tests while app and window belong to the fixture, so a dialog is
// destroyed before the window whose address setOwner was given.
class ItemDialogWindowTest : public DataItemsFixture {
 protected:
  // Qt needs an application object before the first widget exists; creating it here means make can
  // build a dialog in any test.
  ItemDialogWindowTest() { ui::testing::offscreenApp(); }

  // Goes through ui::newobj with the item's name, the application object and the adding flag, in
  // that order. The result is null when no object was made or when it is of another class.
  std::unique_ptr<frmitemeditquick> make(const char* name, bool adding) {
    shell::ObjectArgs args{rt::Value::text(name), rt::Value::object(app), rt::Value::logical(adding)};
    std::unique_ptr<QObject> made = ui::newobj("frmitemeditquick_rdf", "vxui", args);
    auto* dialog = qobject_cast<frmitemeditquick*>(made.get());
    // Ownership moves only once the cast has succeeded. Without the release both pointers would
    // delete the dialog; with a failed cast, made still holds the object and deletes it.
    if (dialog) made.release();
    return std::unique_ptr<frmitemeditquick>(dialog);
  }
};

TEST_F(ItemDialogWindowTest, NoDialogForAnItemTheDictionaryLacks) {
  EXPECT_EQ(make("Sum of Amount", false), nullptr);
  EXPECT_TRUE(said("You cannot modify an aggregate field"));
}

// The request holds the single column Amount, so after OK the same edit can be checked in two
// places: on the dictionary item and on column 1.
TEST_F(ItemDialogWindowTest, ShowsTheItemAndOkWritesIt) {
  auto r = request("Detail", {"Amount"});
  auto dialog = make("Amount", false);
  ASSERT_NE(dialog, nullptr);
  dialog->setOwner(&window);
  dialog->setRequest(r);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Edit Data Item Details");
  EXPECT_EQ(dialog->txtName->text().toStdString(), "Amount");
  EXPECT_FALSE(dialog->txtName->isEnabled());
  EXPECT_FALSE(dialog->cboType->isEnabled());
  EXPECT_EQ(dialog->cboType->currentText().toStdString(), "Number");
  EXPECT_TRUE(dialog->cboSummary->isEnabled());
  EXPECT_EQ(dialog->cboSummary->currentIndex(), -1) << "a blank summary flag selects nothing";
  EXPECT_EQ(dialog->txtGroup->currentText().toStdString(), "Money");
  EXPECT_EQ(dialog->lblFont->text().toStdString(), "Arial, 10 N (Default)") << "the style of the request being edited";
  EXPECT_TRUE(dialog->cmdEditFull->isHidden());
  EXPECT_TRUE(dialog->txtAlias->isHidden());
  EXPECT_TRUE(dialog->txtField->isHidden());

  dialog->show();
  dialog->txtHdr1->setText("Amount Paid");
  dialog->txtWidth->setText("wide");  // no number: the width stays
  dialog->cboSummary->setCurrentText("Average");
  dialog->optHeaderAlign[2]->click();
  // Enter outside the expression box is OK.
  dialog->txtHdr1->setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // sendEvent delivers the key before it returns and leaves the event with the caller, so a local
  // event will do and the result can be checked at once, with no event loop.
  QApplication::sendEvent(dialog.get(), &enter);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  auto item = model::findItemIn(app, "Amount");
  EXPECT_EQ(model::textProperty(item, "Header1"), "Amount Paid");
  EXPECT_EQ(model::numberProperty(item, "ReportWidth"), 10);
  // The chosen text is stored in two forms: the item keeps the number 3 for Average, the request's
  // column keeps the label itself.
  EXPECT_EQ(model::numberProperty(item, "SummaryCalculation"), 3);
  EXPECT_EQ(model::textProperty(item, "HeaderJustification"), "Right");
  auto column = r->columns()->column(1);
  EXPECT_EQ(column->text("Header1"), "Amount Paid");
  EXPECT_EQ(column->text("SummaryLabel"), "Average");
  EXPECT_EQ(window.calls.back(), "Requery 0");
}

TEST_F(ItemDialogWindowTest, EveryControlHasItsOwnAccessKeyAndEscCancels) {
  auto dialog = make("New Data Item", true);
  ASSERT_NE(dialog, nullptr);
  dialog->setOwner(&window);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Create New Data Item");
  EXPECT_TRUE(dialog->txtName->isEnabled());
  EXPECT_TRUE(dialog->cboType->isEnabled());
  EXPECT_EQ(dialog->txtGroup->currentText().toStdString(), "Choose Item Group...");

  std::set<QChar> keys;
  std::set<QWidget*> reached;
  // Gives the upper-cased character after the first ampersand, so "&Name" and "&next" both count
  // as N. A caption without an ampersand, or ending in one, gives the null QChar.
  auto key = [&](const QString& caption) {
    const int at = caption.indexOf('&');
    return at >= 0 && at + 1 < caption.size() ? caption.at(at + 1).toUpper() : QChar();
  };
  // A label's access key moves the focus to its buddy, so only labels with a buddy count; each
  // buddy is noted for the check further down.
  for (QLabel* l : dialog->findChildren<QLabel*>())
    if (l->buddy()) {
      const QChar k = key(l->text());
      EXPECT_FALSE(k.isNull()) << l->text().toStdString();
      EXPECT_TRUE(keys.insert(k).second) << "twice: " << QString(k).toStdString();
      reached.insert(l->buddy());
    }
  // Buttons carry the key in their own text. They go into the same set as the labels' keys, so a
  // button that shares a letter with a label fails too.
  for (QAbstractButton* b : {static_cast<QAbstractButton*>(dialog->cmdEdit), static_cast<QAbstractButton*>(dialog->cmdFont),
                             static_cast<QAbstractButton*>(dialog->cmdEditFull), static_cast<QAbstractButton*>(dialog->cmdApply),
                             static_cast<QAbstractButton*>(dialog->cmdCancel)}) {
    const QChar k = key(b->text());
    EXPECT_FALSE(k.isNull()) << b->text().toStdString();
    EXPECT_TRUE(keys.insert(k).second) << "twice: " << QString(k).toStdString();
  }
  // The element type is spelled out because the controls have different classes. Of the alignment
  // buttons only the first is looked for, as the target of its label's key.
  for (QWidget* w : std::initializer_list<QWidget*>{dialog->txtName, dialog->txtDesc, dialog->txtExpression, dialog->txtHdr1,
                                                    dialog->txtHdr2, dialog->txtPrefix, dialog->txtWidth, dialog->txtPicture,
                                                    dialog->txtSample, dialog->cboSummary, dialog->cboFilter, dialog->optAlign[0],
                                                    dialog->cboType, dialog->txtGroup})
    EXPECT_TRUE(reached.count(w)) << w->objectName().toStdString() << " has no access key";

  dialog->show();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(dialog.get(), &esc);
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  // The dialog still belongs to the unique_ptr after Esc, so its logic can be read once it has
  // been dismissed.
  EXPECT_TRUE(dialog->logic().closed);
  EXPECT_TRUE(window.calls.empty()) << "Cancel writes nothing";
}

}  // namespace
}  // namespace workbench
