/*
 * Makes the SQL error dialog from a time-out in seconds, reads what it shows, and closes it by its
 * timer or by its Close button. The fixture's scheduler notes each delay and callback, so a test
 * runs the time-out by calling the callback and waits for nothing.
 */
#include "ui/sqlerror.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include "runtime/runtime.h"
#include "shell/forms.h"
#include "ui/basecontrols.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"
#include "uitest.h"

namespace ui {
namespace {

// The dialog as the connection manager makes it, through the class registry, on a Qt host whose timers
// are collected instead of run.
struct SqlErrorDialog : ::testing::Test {
  SqlErrorDialog() {
    testing::offscreenApp();
    qt = std::make_shared<QtHost>();
    qt->setScheduler([this](int64_t ms, QObject*, std::function<void()> fire) {
      delays.push_back(ms);
      due.push_back(std::move(fire));
    });
    t->setHost(qt);
  }
  QDialog* make(int timeoutSeconds) {
    auto logic = std::make_shared<shell::SqlErrorLogic>();
    logic->message = "Error: no such table: t was encountered during the SQL query.";
    logic->statement = "SELECT *\nFROM t";
    logic->timeoutSeconds = timeoutSeconds;
    // Answers null when no form is made or it is not a DialogForm, so the tests assert before they
    // cast. The form stays in the fixture because the dialog pointer handed back comes from it.
    form = shell::makeForm("sqlerror", "vxutilmgrs", logic);
    auto* d = form ? dynamic_cast<DialogForm*>(form.get()) : nullptr;
    return d ? d->dialog() : nullptr;
  }
  rt::TestRuntime t;
  std::shared_ptr<QtHost> qt;
  std::shared_ptr<shell::ShellForm> form;
  std::vector<int64_t> delays;
  std::vector<std::function<void()>> due;
};

TEST_F(SqlErrorDialog, ShowsMessageAndStatementAndClosesItselfAfterTheTimeOut) {
  QDialog* d = make(5);
  ASSERT_NE(d, nullptr);
  auto* w = static_cast<sqlerror*>(d);
  EXPECT_EQ(w->windowTitle(), "SQL Error");
  EXPECT_EQ(w->messageBox()->text(), "Error: no such table: t was encountered during the SQL query.");
  EXPECT_TRUE(w->messageBox()->isReadOnly());
  EXPECT_EQ(w->statementBox()->toPlainText(), "SELECT *\nFROM t");
  EXPECT_TRUE(w->statementBox()->isReadOnly());
  EXPECT_EQ(w->closeButton()->text(), "&Close");
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint) << "no control box";
  testing::shoot(*w, "sqlerror");
  w->show();
  // QDialog calls reject on Esc, so this stands for the key press.
  w->reject();
  EXPECT_TRUE(w->isVisible()) << "Esc leaves it open";
  // 5 seconds become 5000 ms; comparing the whole vector also fails on a second timer.
  ASSERT_EQ(delays, std::vector<int64_t>{5000});
  due.back()();
  EXPECT_FALSE(w->isVisible()) << "closed by its timer after 5 seconds";
  EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST_F(SqlErrorDialog, WithoutATimeOutItWaitsForClose) {
  QDialog* d = make(0);
  ASSERT_NE(d, nullptr);
  auto* w = static_cast<sqlerror*>(d);
  // Zero means no timer at all, and the empty delays after show confirm it.
  EXPECT_EQ(w->timer(), nullptr);
  w->show();
  EXPECT_TRUE(delays.empty()) << "nothing will close it";
  EXPECT_TRUE(w->isVisible());
  w->closeButton()->click();
  EXPECT_FALSE(w->isVisible());
}

}  // namespace
}  // namespace ui
