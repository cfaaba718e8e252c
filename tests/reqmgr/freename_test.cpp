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

// Runs the free-name window on a Qt host whose scheduler merely records what it is given, so that
// a test decides when the time-out fires. A test builds a FreeNameRun first, because the host and
// the public names must be in place before the window is constructed. It then drives the name box
// and buttons and reads the outcome from the form logic, which the test shares with the window.
// The names set by OK are read back from the run's runtime.
struct FreeNameRun {
  FreeNameRun() {
    ui::testing::offscreenApp();
    host = std::make_shared<ui::QtHost>();
    // One slot is kept, so a later call would replace an earlier one. An empty pending means that
    // nothing has been scheduled in this run.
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
  auto* ok = w.findChild<QPushButton*>("cmdOK");
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(run.pending, nullptr);  // no time-out set
  ui::testing::shoot(w, "vxreqofl");

  // Typed in small letters.
  w.nameBox()->setText("mine2");
  // In Qt, setText does not emit textEdited, which is reserved for edits by the user, so the
  // signal is emitted by hand to get the capitals.
  emit w.nameBox()->textEdited("mine2");
  EXPECT_EQ(w.nameBox()->text(), "MINE2");
  EXPECT_EQ(logic->name(), "MINE2");
  w.reject();  // Esc
  EXPECT_EQ(logic->answer(), "Cancel");
  ok->click();
  EXPECT_EQ(logic->answer(), "OK");
  EXPECT_EQ(run.t->names().value("gcMM").asString(), "OK");
  EXPECT_EQ(run.t->names().value("lcOutput").asString(), "MINE2");
}

TEST(FreeNameDialog, TheTimeOutAnswersAsOKWouldTakeTheName) {
  struct Case {
    const char* typed;  // nullptr: the proposal left as it is
    const char* answer;
    const char* name;
  } cases[] = {{nullptr, "OK", "QUARTE1"}, {"", "Cancel", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    FreeNameRun run;
    run.t->names().declarePublic("vx_timeout");
    run.t->names().assign("vx_timeout", rt::Value::number(30));
    auto logic = std::make_shared<FreeNameForm>("In use.", "QUARTE1");
    windows::vxreqofl w(logic, run.none);
    w.show();
    // An empty string is not nullptr: it empties the box, and then the time-out gives Cancel and
    // no name.
    if (c.typed) {
      w.nameBox()->setText(c.typed);
      emit w.nameBox()->textEdited(c.typed);
    }
    ASSERT_NE(run.pending, nullptr);
    // The setting is in seconds and the scheduler takes milliseconds, so 30 becomes 30 * 1000.
    EXPECT_EQ(run.delay, 30000);
    EXPECT_EQ(logic->answer(), "Cancel");
    run.pending();
    EXPECT_EQ(logic->answer(), c.answer);
    EXPECT_EQ(logic->name(), c.name);
    EXPECT_FALSE(w.isVisible()) << "the time-out closes the prompt";
  }
}

}  // namespace
}  // namespace reqmgr
