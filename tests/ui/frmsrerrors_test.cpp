/*
 * Builds the ODBC error window from a hand-filled error array and drives it as a user would.
 * shell::makeForm pairs the form with its SrErrorsLogic, and the test unwraps the DialogForm to
 * reach the real widget. It checks the title, window flags and list contents first, then goes from
 * list to full message and back, and closes with Enter last because that hides the window.
 */
#include "ui/frmsrerrors.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "runtime/runtime.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"
#include "uitest.h"

namespace ui {
namespace {

using rt::Value;

TEST(Frmsrerrors, ListsTheErrorsAndShowsAWholeMessageOnDoubleClick) {
  testing::offscreenApp();
  rt::TestRuntime t;
  t->setHost(std::make_shared<QtHost>());
  const std::string longMessage = "Invalid object name 'orders'. " + std::string(300, 'x');
  // Three rows are allocated but the logic is told 2, so a list sized from the array would show a
  // third, blank row.
  rt::Array errors(3, 4);
  errors.at(1, 1) = Value::text(longMessage);
  errors.at(1, 2) = Value::text("42S02");
  errors.at(1, 3) = Value::number(208);
  errors.at(1, 4) = Value::number(3);
  errors.at(2, 1) = Value::text("Statement(s) could not be prepared.");
  errors.at(2, 2) = Value::text("42000");
  errors.at(2, 3) = Value::number(8180);
  errors.at(2, 4) = Value::number(3);
  auto form = shell::makeForm("frmsrerrors", "vxutilmgrs",
                              std::make_shared<shell::SrErrorsLogic>(errors, 2, "GetRS   "));
  auto* made = form ? dynamic_cast<DialogForm*>(form.get()) : nullptr;
  ASSERT_NE(made, nullptr);
  auto* w = static_cast<frmsrerrors*>(made->dialog());
  EXPECT_EQ(w->windowTitle(), "ODBC Errors [GetRS]");
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  QTableWidget* list = w->list();
  ASSERT_EQ(list->rowCount(), 2) << "the rows counted, not the array's size";
  ASSERT_EQ(list->columnCount(), 4);
  EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Error (dbl-click to view full text)");
  EXPECT_EQ(list->horizontalHeaderItem(3)->text(), "Conn. #");
  // The message is 30 + 300 = 330 characters, so the list cuts it at 250; the 35 characters of the
  // second one are padded up to the same width.
  EXPECT_EQ(list->item(0, 0)->text().size(), 250) << "the message column is 250 characters";
  EXPECT_EQ(list->item(1, 0)->text().size(), 250);
  EXPECT_EQ(list->item(0, 1)->text(), "42S02");
  EXPECT_EQ(list->item(0, 2)->text(), "208");
  EXPECT_EQ(list->item(1, 3)->text(), "3");
  testing::shoot(*w, "frmsrerrors");

  w->show();
  emit list->cellDoubleClicked(0, 0);
  EXPECT_FALSE(list->isVisible());
  ASSERT_TRUE(w->fullText()->isVisible());
  EXPECT_EQ(w->fullText()->toPlainText().toStdString(), longMessage) << "the whole message";
  QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // A scroll area such as QPlainTextEdit gets its mouse events through the viewport, so the
  // double-click goes there and not to the edit itself.
  QApplication::sendEvent(w->fullText()->viewport(), &twice);
  EXPECT_TRUE(list->isVisible());
  EXPECT_FALSE(w->fullText()->isVisible());

  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
  EXPECT_FALSE(w->isVisible()) << "Enter closes it";
  EXPECT_EQ(w->result(), QDialog::Accepted);
}

}  // namespace
}  // namespace ui
