// The free-name dialog's window: what it shows, the capitals-only box, OK and Esc, and the time-out
// that presses OK on the host's scheduler.

#include "reqmgr/freenamewindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../ui/uitest.h"
#include "runtime/runtime.h"
#include "ui/qthost.h"

namespace reqmgr {
namespace {

struct FreeNameRun {
  FreeNameRun() {
    ui::testing::offscreenApp();
    host = std::make_shared<ui::QtHost>();
    host->setScheduler([this](int64_t ms, QObject*, std::function<void()> fire) {
      delay = ms;
      pending = std::move(fire);
    });
    t->setHost(host);
    t->names().declarePublic("vx_title");
    t->names().assign("vx_title", rt::Value::text("Kelvane! Test"));
  }
  rt::TestRuntime t;
  std::shared_ptr<ui::QtHost> host;
  std::function<void()> pending;
  int64_t delay = 0;
  shell::ObjectArgs none;
};

TEST(FreeNameDialog, ShowsTheProposalInCapitalsAndAnswers) {
  FreeNameRun run;
  auto logic = std::make_shared<FreeNameForm>("This Request is in use.", "SALES3");
  windows::vxreqofl w(logic, run.none);
  EXPECT_EQ(w.windowTitle(), "Kelvane! Test");
  EXPECT_EQ(w.nameBox()->text(), "SALES3");
  EXPECT_EQ(w.nameBox()->maxLength(), 15);
  bool labelled = false;
  for (QLabel* l : w.findChildren<QLabel*>()) labelled = labelled || l->text() == "Temporary Name:";
  EXPECT_TRUE(labelled);
  EXPECT_TRUE(w.button(0)->isDefault());
  EXPECT_EQ(run.pending, nullptr);  // no time-out set
  ui::testing::shoot(w, "vxreqofl");

  // Typed in small letters.
  w.nameBox()->setText("mine2");
  emit w.nameBox()->textEdited("mine2");
  EXPECT_EQ(w.nameBox()->text(), "MINE2");
  EXPECT_EQ(logic->name(), "MINE2");
  w.reject();  // Esc
  EXPECT_EQ(logic->answer(), "Cancel");
  w.button(0)->click();
  EXPECT_EQ(logic->answer(), "OK");
}

TEST(FreeNameDialog, TheTimeOutPressesOK) {
  FreeNameRun run;
  run.t->names().declarePublic("vx_timeout");
  run.t->names().assign("vx_timeout", rt::Value::number(30));
  auto logic = std::make_shared<FreeNameForm>("In use.", "QUARTE1");
  windows::vxreqofl w(logic, run.none);
  ASSERT_NE(run.pending, nullptr);
  EXPECT_EQ(run.delay, 30000);
  EXPECT_EQ(logic->answer(), "Cancel");
  run.pending();
  EXPECT_EQ(logic->answer(), "OK");
  EXPECT_EQ(logic->name(), "QUARTE1");
}

}  // namespace
}  // namespace reqmgr
