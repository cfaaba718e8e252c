// The SQL text window as vxedtmem shows it, driven from the keyboard offscreen: what comes back after
// Esc, Clear, Save and Close, with and without the right to edit.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "query/sqltextform.h"
#include "query/vxedtmem.h"
#include "shell/values.h"
#include "ui/basecontrols.h"
#include "ui/qthost.h"

namespace query {
namespace {

using rt::Value;

class SqlTextForm : public shell::testing::ShellFixture {
 protected:
  SqlTextForm() {
    t->setHost(qtHost);
    set("pf_sql", Value::logical(true));
    set("vx_seclvl", Value::text("user"));
    set("rq_reqtype", Value::text("Report"));
    set("lb_xtab", Value::text("Cross-Tab"));
  }
  // Members are initialised in the order of declaration, so the application exists before the Qt
  // host is made. Keep this one first.
  QApplication& app = ui::testing::offscreenApp();
  std::shared_ptr<ui::QtHost> qtHost = std::make_shared<ui::QtHost>();
};

// sendEvent delivers the key directly and returns once it is handled, so the next step already
// sees its effect.
void press(QWidget* w, int key) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// vxedtmem blocks while its window is open, so the steps are registered with whenModal beforehand
// and run from inside that call.
TEST_F(SqlTextForm, KeysAndButtonsDecideWhatComesBack) {
  struct Case {
    const char* how;
    bool right;
    const char* start;
    std::vector<std::string> steps;  // keys by name, else text typed into the box
    bool editShown, clearShown;
    const char* result;
  } cases[] = {
      {"Esc after typing", true, "a = 1", {"F6", "b = 2", "Esc"}, true, true, "a = 1"},
      {"F7 clears", true, "a = 1", {"F7"}, true, true, ""},
      {"save unchanged", true, "a = 1", {"F6", "F6"}, true, true, "a = 1"},
      {"close without editing", true, "a = 1", {"Close"}, true, true, "a = 1"},
      {"no right: F6 does nothing", false, "a = 1", {"F6", "b = 2", "Close"}, false, true, "a = 1"},
      {"no right: Clear still clears", false, "a = 1", {"F7"}, false, true, ""},
      {"F7 on an empty text", true, "", {"F7", "Close"}, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    set("pf_sql", Value::logical(c.right));
    // Clears the key left from the case before, so that an earlier Esc cannot decide this one.
    qtHost->setLastKey(rt::key::None);
    // Shows that the callback ran and found the right window. The ASSERT in it leaves just the
    // lambda, not the test.
    bool seen = false;
    ui::testing::whenModal([&](QWidget* top) {
      auto* w = dynamic_cast<frmedtmem*>(top);
      ASSERT_NE(w, nullptr);
      seen = true;
      EXPECT_EQ(w->windowTitle(), "Edit Expression");
      EXPECT_EQ(w->cmdEdit->isVisibleTo(w), c.editShown);
      EXPECT_EQ(w->cmdClear->isVisibleTo(w), c.clearShown);
      EXPECT_TRUE(w->edtSql->isReadOnly());
      EXPECT_EQ(w->edtSql->value(), c.start);
      for (const std::string& s : c.steps) {
        // Some steps close the window themselves: in "save unchanged" the second F6 does. Nothing
        // may be pressed after that.
        if (!w->isVisible()) break;
        // F6 and F7 go to the window, Esc to the text box, so each is tested where it is handled.
        if (s == "F6") press(w, Qt::Key_F6);
        else if (s == "F7") press(w, Qt::Key_F7);
        else if (s == "Esc") press(w->edtSql, Qt::Key_Escape);
        else if (s == "Close") w->cmdClose->click();
        else {
          // Put into the box even while it is read-only: only an editable text reaches `sql`.
          w->edtSql->setPlainText(QString::fromStdString(s));
          if (c.right) {
            EXPECT_EQ(shell::textSetting("sql"), s);
            EXPECT_EQ(w->cmdEdit->text(), "&Save");
          }
        }
      }
      // A window left open would keep vxedtmem waiting, so one that is still visible is closed
      // here.
      if (w->isVisible()) w->reject();
    });
    EXPECT_EQ(vxedtmem(c.start, "Edit Expression"), c.result);
    EXPECT_TRUE(seen);
  }
}

// The window is built directly, without vxedtmem, so the test has to set `sql` itself.
TEST_F(SqlTextForm, LooksRight) {
  set("sql", Value::text("CUSTOMER.REGION = 'North' AND ORDERS.TOTAL > 1000"));
  auto logic = std::make_shared<SqlTextEdit>("Edit Expression");
  shell::ObjectArgs none;
  frmedtmem w(logic, none);
  w.resize(560, 320);
  ui::testing::shoot(w, "sql-text-window");
  // Edit, Clear and Close must stand in this order from left to right without overlapping.
  EXPECT_LT(w.cmdEdit->geometry().right(), w.cmdClear->geometry().left());
  EXPECT_LT(w.cmdClear->geometry().right(), w.cmdClose->geometry().left());
}

}  // namespace
}  // namespace query
