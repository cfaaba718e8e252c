/*
 * Checks the dialog that offers a list of valid values after an entry was not found in its table.
 * The list is a cursor, the dialog shows its rows in a combo box, and a pick moves the cursor's
 * row and marks the shared pick object. The caller therefore reads the choice from the cursor, not
 * from the dialog.
 */
#include "ui/vxvaltable.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"
#include "uitest.h"

namespace ui {
namespace {

// The list cursor with these values.
rt::WorkArea& listCursor(std::initializer_list<const char*> values) {
  rt::FieldDef f;
  f.name = "VALUES";
  f.type = 'C';
  f.width = 10;
  rt::WorkArea& cursor = rt::session().createCursor("vxvaltble", {f});
  for (const char* v : values) {
    cursor.appendBlank();
    cursor.replace(0, rt::Value::text(v));
  }
  return cursor;
}

TEST(Vxvaltable, ShowsTheListAndPickingMovesTheCursor) {
  testing::offscreenApp();
  rt::TestRuntime t;
  rt::WorkArea& cursor = listCursor({"AUDI", "BMW", "FORD"});
  // Moved off the first row, so that opening on "BMW" can't be a mere default.
  cursor.goTo(2);
  auto pick = std::make_shared<shell::ValTablePick>("vxvaltble", 0);
  shell::ObjectArgs none;
  vxvaltable w(pick, none);
  EXPECT_EQ(w.label()->text(), "The value entered was not found in the table. Please select another item");
  EXPECT_EQ(w.closeButton()->text(), "&Close");
  ASSERT_EQ(w.values()->count(), 3);
  EXPECT_EQ(w.values()->currentText(), "BMW") << "opens on the cursor's row";
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint) << "no control box";
  testing::shoot(w, "vxvaltable");

  // Emits the signal of a user's pick; index 2 counts from 0, so the cursor goes to record 3.
  w.values()->activated(2);
  EXPECT_EQ(cursor.recno(), 3u);
  EXPECT_TRUE(pick->picked());
  w.show();
  w.reject();
  EXPECT_TRUE(w.isVisible()) << "Esc and the window system's close leave it open";
  w.closeButton()->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Accepted);
}

// A run without windows gets a null form, so callers must test the result before showing it.
TEST(Vxvaltable, MadeOnlyWhenTheRunShowsWindows) {
  testing::offscreenApp();
  rt::TestRuntime t;
  listCursor({});
  auto pick = std::make_shared<shell::ValTablePick>("vxvaltble", 0);
  t->setHost(std::make_shared<rt::ScriptedHost>());
  EXPECT_EQ(shell::makeForm("vxvaltable", "", pick), nullptr) << "nobody is there to pick";
  t->setHost(std::make_shared<QtHost>());
  auto form = std::dynamic_pointer_cast<DialogForm>(shell::makeForm("vxvaltable", "", pick));
  ASSERT_NE(form, nullptr);
  EXPECT_NE(qobject_cast<vxvaltable*>(form->dialog()), nullptr);
}

}  // namespace
}  // namespace ui
