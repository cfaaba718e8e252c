// The "User Login" window over a stand-in of the logon's checks: answers, the password that never stays,
// and the countdown while the logon makes the next try wait.
#include "ui/vxlogusr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "shell/forms.h"
#include "ui/basecontrols.h"
#include "ui/qthost.h"
#include "ui/showmodal.h"
#include "uitest.h"

namespace ui {
namespace {

using rt::Value;

// The logon's rules as the window sees them: one user, a pause of `pause` after every failure on the run's
// clock, and the tries used up after `limit` failures.
struct FakeChecks : LogonChecks {
  // Every call is recorded before it is judged, so `typed` shows exactly what the window passed on
  // and how often it asked.
  bool check(std::string_view id, std::string_view password) override {
    typed.push_back(std::string(id) + "/" + std::string(password));
    if (id == "ann" && password == "pw") return true;
    ++failures;
    lastFailure = rt::current().clock().steady();
    return false;
  }
  // Works out the rest of the pause from the clock at each call: with a pause of 2000 and 500 ms
  // gone it gives 1500, and once the time is up it gives 0, never a negative number.
  int64_t pauseMs() const override {
    if (failures == 0 || pause == 0) return 0;
    int64_t left = pause - (rt::current().clock().steady() - lastFailure);
    return left > 0 ? left : 0;
  }
  bool exhausted() const override { return failures >= limit; }
  std::vector<std::string> typed;
  int failures = 0;
  int64_t lastFailure = 0;
  int64_t pause = 0;
  // High enough to stay out of the way; a test of used-up tries lowers it.
  int limit = 99;
};

class LoginWindowTest : public ::testing::Test {
 protected:
  LoginWindowTest() {
    testing::offscreenApp();
    t->setHost(host);
    // The window answers through these variables, so they are declared before it is made, as its
    // caller would do.
    for (const char* n : {"lcOkCan", "vx_userid", "vx_password"}) {
      t->names().declarePrivate(n);
      t->names().assign(n, Value::text(""));
    }
  }
  std::string value(const char* name) { return t->names().value(name).asString(); }
  // QLineEdit::setText doesn't emit textEdited, so the signal is sent by hand to make the window
  // see the text as typed by a user.
  void type(vxlogusr& w, const char* id, const char* password) {
    w.txtUserid->setText(id);
    emit w.txtUserid->textEdited(id);
    w.txtPassword->setText(password);
    emit w.txtPassword->textEdited(password);
  }
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  std::shared_ptr<FakeChecks> checks = std::make_shared<FakeChecks>();
  shell::ObjectArgs none;
};

TEST_F(LoginWindowTest, TheWindowAsItOpens) {
  vxlogusr w(checks, none);
  EXPECT_EQ(w.windowTitle(), "User Login");
  EXPECT_EQ(w.txtPassword->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(w.cmdOk->isDefault());
  EXPECT_TRUE(w.cmdCancel->cancel);
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), w.txtUserid);
  type(w, "ann", "secret");
  testing::shoot(w, "vxlogusr");
  // The id reaches its variable as it is typed, before OK is clicked.
  EXPECT_EQ(value("vx_userid"), "ann");
}

// Each way of closing leaves its own mark in lcOkCan, and only OK has the password checked.
TEST_F(LoginWindowTest, AnswersAndThePasswordThatNeverStays) {
  struct Case {
    const char* name;
    std::function<void(vxlogusr&)> act;
    bool closed;
    const char* answer;
  };
  const Case cases[] = {
      {"the right password", [](vxlogusr& w) { w.cmdOk->click(); }, true, "OK"},
      {"Esc",
       [](vxlogusr& w) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&w, &esc);
       },
       true, "Cancel"},
      {"the close box", [](vxlogusr& w) { w.close(); }, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset the close box, which writes no answer, would show the "Cancel" left by
    // Esc.
    t->names().assign("lcOkCan", Value::text(""));
    vxlogusr w(checks, none);
    w.show();
    type(w, "ann", "pw");
    c.act(w);
    EXPECT_EQ(w.isVisible(), !c.closed);
    EXPECT_EQ(value("lcOkCan"), c.answer);
  }
  // The right password was typed in all three cases, yet only the OK click reached the checks.
  EXPECT_EQ(checks->typed, std::vector<std::string>{"ann/pw"});
  EXPECT_EQ(value("vx_password"), "");
}

TEST_F(LoginWindowTest, AWrongPasswordKeepsTheDialogOpenWithTheIdAndEmptiesThePassword) {
  vxlogusr w(checks, none);
  w.show();
  // With no pause and a limit of 99 in the checks, OK is usable again right after each failure.
  for (int attempt = 0; attempt < 6; ++attempt) {  // no limit of the window's own
    type(w, "ann", "guess");
    EXPECT_EQ(value("vx_password"), "guess");
    w.cmdOk->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.txtUserid->text(), "ann");
    EXPECT_EQ(w.txtPassword->text(), "");
    EXPECT_EQ(value("vx_password"), "");
  }
  EXPECT_EQ(value("lcOkCan"), "");
  auto waits = host->texts(rt::Shown::Kind::Wait);
  // One wait message for each of the six failures.
  ASSERT_EQ(waits.size(), 6u);
  EXPECT_EQ(waits.back(), "invalid userid or password");
  type(w, "ann", "pw");
  w.cmdOk->click();
  EXPECT_EQ(value("lcOkCan"), "OK");
}

// The countdown needs a host with timers, so QtHost replaces the scripted one. Its scheduler is
// swapped for a list, and the test fires the ticks itself instead of waiting real seconds.
TEST_F(LoginWindowTest, TheLogonsPauseIsCountedDownAndCancelAlwaysWorks) {
  auto qt = std::make_shared<QtHost>();
  std::vector<std::function<void()>> due;
  // The window asks for one tick a second; the callback is kept here and nothing runs until the
  // test calls it.
  qt->setScheduler([&](int64_t ms, QObject*, std::function<void()> fire) {
    EXPECT_EQ(ms, 1000);
    due.push_back(std::move(fire));
  });
  t->setHost(qt);
  checks->pause = 2000;
  vxlogusr w(checks, none);
  w.show();
  type(w, "ann", "guess");
  w.cmdOk->click();
  EXPECT_TRUE(w.lblWait->isVisible());
  EXPECT_EQ(w.lblWait->text(), "Please wait 2 seconds before trying again.");
  EXPECT_FALSE(w.cmdOk->isEnabled());
  // The right password this time, so a click that got through would close the window and add a
  // second entry to `typed`.
  type(w, "ann", "pw");
  w.cmdOk->click();  // not while the countdown runs
  EXPECT_EQ(checks->typed.size(), 1u);
  // The clock moves before the tick fires, because the window reads the remaining time from
  // pauseMs: 2000 - 1000 leaves one second, and after the next step 0, which hides the label and
  // enables OK.
  t.nowMillis() += 1000;
  ASSERT_FALSE(due.empty());
  due.back()();
  EXPECT_EQ(w.lblWait->text(), "Please wait 1 second before trying again.");
  t.nowMillis() += 1000;
  due.back()();
  EXPECT_FALSE(w.lblWait->isVisible());
  EXPECT_TRUE(w.cmdOk->isEnabled());

  // A second failure, and Cancel during its countdown.
  type(w, "ann", "guess");
  w.cmdOk->click();
  EXPECT_FALSE(w.cmdOk->isEnabled());
  // Cancel stays enabled while OK is not, so nobody is held in the window by the pause.
  w.cmdCancel->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(value("lcOkCan"), "Cancel");
  EXPECT_EQ(value("vx_password"), "");
}

// The window has no count of its own: after the second failure exhausted() turns true, and the
// window closes with the answer Cancel instead of asking again.
TEST_F(LoginWindowTest, UsedUpTriesEndTheDialogAsCancel) {
  checks->limit = 2;
  vxlogusr w(checks, none);
  w.show();
  for (int i = 0; i < 2; ++i) {
    type(w, "ann", "guess");
    w.cmdOk->click();
  }
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(value("lcOkCan"), "Cancel");
}

TEST_F(LoginWindowTest, TheProgramMakesItThroughItsCustomisationClassAndTheQueueAnswers) {
  // The checks travel to the window as an object argument, the only link between it and the logon.
  shell::ObjectArgs args{Value::object(checks)};
  std::shared_ptr<shell::ShellForm> form = shell::makeForm("vxlogusr_rdf", "vxformsrdf", args);
  ASSERT_TRUE(form);
  // One step can make both tries, since the window stays open after the failed one. The reference
  // cast throws if the form made is not a vxlogusr.
  queueFormStep([this](QDialog& d) {
    auto& w = dynamic_cast<vxlogusr&>(d);
    type(w, " ann", "wrong");
    w.cmdOk->click();
    type(w, "ann", "pw");
    w.cmdOk->click();
  });
  form->showModal();
  EXPECT_EQ(value("lcOkCan"), "OK");
  // The leading blank of " ann" arrives unchanged: the window leaves trimming the id to the
  // checks.
  EXPECT_EQ(checks->typed, (std::vector<std::string>{" ann/wrong", "ann/pw"}));
}

}  // namespace
}  // namespace ui
