// The item appearance dialog's window: made by class name on a column, the controls showing the logic's
// state, the read-only state under a lock, the access keys, and Enter as Apply.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <set>

#include "../ui/uitest.h"
#include "dataitemsfixture.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "workbench/frmitemformat.h"

namespace workbench {
namespace {

using dataitemstest::DataItemsFixture;
using model::testing::text;

// Each test works on columns of a request it builds itself; column numbers start at 1, in the
// order of the names given to request.
class AppearanceWindowTest : public DataItemsFixture {
 protected:
  AppearanceWindowTest() { ui::testing::offscreenApp(); }

  // Hands column n of the request to the class factory, then connects the finished dialog to the
  // window and the request. The column passed in belongs to r, so what Apply writes can be read
  // back from r.
  std::unique_ptr<frmitemformat> make(const std::shared_ptr<model::orequest>& r, size_t n) {
    shell::ObjectArgs args{rt::Value::object(r->columns()->column(n)), rt::Value::object(app)};
    std::unique_ptr<QObject> made = ui::newobj("frmitemformat_rdf", "vxui", args);
    auto* dialog = qobject_cast<frmitemformat*>(made.get());
    if (dialog) made.release();
    // A failed cast leaves dialog null, so owner and request are set only on a real dialog, and
    // the caller receives null.
    if (dialog) {
      dialog->setOwner(&window);
      dialog->setRequest(r);
    }
    return std::unique_ptr<frmitemformat>(dialog);
  }
};

TEST_F(AppearanceWindowTest, ShowsTheColumnAndEnterApplies) {
  auto r = request("Detail", {"Amount", "Region"});
  auto dialog = make(r, 1);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Change Appearance of Data Item Amount");
  EXPECT_EQ(dialog->txtHdr1->text().toStdString(), "Amount");
  EXPECT_TRUE(dialog->cboSummary->isEnabled());
  EXPECT_FALSE(dialog->cmdRestore->isEnabled());
  EXPECT_FALSE(dialog->chkUpdate->isHidden());
  EXPECT_EQ(dialog->lblFont->text().toStdString(), "Arial, 10 N (Default)");

  dialog->show();
  dialog->txtHdr1->setText("Paid");
  // QLineEdit emits textEdited only for typing, not for setText. The test sends it by hand so that
  // the dialog notices the change and turns Restore on.
  emit dialog->txtHdr1->textEdited("Paid");
  EXPECT_TRUE(dialog->cmdRestore->isEnabled()) << "the header differs from the item's";
  // Button 1 of the header alignment is the centred one, which the column stores below as the word
  // "Center".
  dialog->optHeaderAlign[1]->click();
  dialog->txtHdr1->setFocus();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(dialog.get(), &enter);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  auto column = r->columns()->column(1);
  EXPECT_EQ(column->text("Header1"), "Paid");
  EXPECT_EQ(column->text("HeaderJustification"), "Center");
  EXPECT_EQ(window.calls.back(), "Requery 0");

  // A text column: the list is off.
  auto second = make(r, 2);
  // Column 2 is Region. The summary list was on for Amount in column 1, so its state follows the
  // column's type.
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->cboSummary->isEnabled());
}

TEST_F(AppearanceWindowTest, UnderALockEveryChangingControlIsOff) {
  auto r = request("Detail", {"Amount"});
  auto dialog = make(r, 1);
  ASSERT_NE(dialog, nullptr);
  // The lock is imitated by this one call; no other user is set up on the request. Cancel must
  // stay on, or the dialog could not be left by its button.
  dialog->setApplyEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{dialog->cmdApply, dialog->txtHdr1, dialog->txtWidth, dialog->cboSummary,
                                                    dialog->chkShow, dialog->cmdFont, dialog->optAlign[0], dialog->cmdRestore})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(dialog->cmdCancel->isEnabled());
}

TEST_F(AppearanceWindowTest, EveryControlHasItsOwnAccessKey) {
  auto r = request("Detail", {"Amount"});
  auto dialog = make(r, 1);
  ASSERT_NE(dialog, nullptr);
  std::set<QChar> keys;
  auto key = [&](const QString& caption) {
    const int at = caption.indexOf('&');
    return at >= 0 && at + 1 < caption.size() ? caption.at(at + 1).toUpper() : QChar();
  };
  // Holds the controls that some label leads to by its key; the list at the end of the test is
  // compared with it.
  std::set<QWidget*> reached;
  for (QLabel* l : dialog->findChildren<QLabel*>())
    if (l->buddy()) {
      EXPECT_TRUE(keys.insert(key(l->text())).second) << l->text().toStdString();
      reached.insert(l->buddy());
    }
  // Takes the buttons from the widget tree rather than from a list, so a newly added button with
  // text is checked without a change here. Buttons without text have no caption to carry a key and
  // are passed over.
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
    if (!b->text().isEmpty()) {
      EXPECT_FALSE(key(b->text()).isNull()) << b->text().toStdString();
      EXPECT_TRUE(keys.insert(key(b->text())).second) << b->text().toStdString();
    }
  for (QWidget* w : std::initializer_list<QWidget*>{dialog->txtHdr1, dialog->txtHdr2, dialog->txtWidth, dialog->txtSample,
                                                    dialog->optAlign[0], dialog->optHeaderAlign[0], dialog->cboSummary,
                                                    dialog->txtLine})
    EXPECT_TRUE(reached.count(w)) << w->objectName().toStdString();
}

}  // namespace
}  // namespace workbench
