// The run-time filter prompt's window offscreen: its members by name, the named window ASKFILTERS while
// it is up, OK, the time-out on the host's scheduler, and F2 to the Edit Expression dialog.

#include "editor/ask/askfilterform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../ui/uitest.h"
#include "../expressiondialog.h"
#include "askfixture.h"
#include "editor/expressioneditorform.h"
#include "shell/newobj.h"
#include "runtime/expr/chars.h"
#include "shell/windows.h"
#include "ui/qthost.h"

namespace editor {
namespace {

using rt::Value;
using windows::frmAskFilter;

// Swaps the host's scheduler for one that only records each delay and callback, so no real timer
// runs and a test decides when a time-out fires. Each test queues a handler for the next modal
// window and then calls vxaskrun(); the handler works the form while that call is still running
// and has to end it with OK, Cancel or the time-out. The checks that follow read the named values
// the prompt left behind.
class AskFilterFormTest : public testing::AskFixture {
 protected:
  AskFilterFormTest() {
    ui::testing::offscreenApp();
    auto qt = std::make_shared<ui::QtHost>();
    qt->setScheduler([this](int64_t ms, QObject*, std::function<void()> fire) {
      scheduled.push_back({ms, std::move(fire)});
    });
    t->setHost(qt);
    for (const char* library : {"vxforms", "vxformsrdf", "VXAARCTRLS"}) t->get<shell::LoadedLibraries>().load(library);
    lines({{"Region", "Like", "(ask at runtime)", true},
           {"Ordered", "Between", "(ask [optional])"},
           {"Paid", "Equal to", "(ask [optional])"}});
    set("fl_btnok", Value::text(""));
  }
  struct Pending {
    int64_t ms;
    std::function<void()> fire;
  };
  // In order of request, so back() is the latest one.
  std::vector<Pending> scheduled;
};

TEST_F(AskFilterFormTest, OkWritesTheAnswersAndTheWindowIsNamedWhileUp) {
  bool named = false;
  std::string prompt1, mark1, bound1;
  // Starts true so that the EXPECT_FALSE below fails if the handler never runs.
  bool mark2 = true;
  ui::testing::whenModal([&](QWidget* top) {
    auto* f = dynamic_cast<frmAskFilter*>(top);
    // A failed ASSERT leaves only this lambda; the test body still goes on to its own checks.
    ASSERT_TRUE(f);
    named = shell::windowExists("ASKFILTERS");
    prompt1 = static_cast<QLabel*>(f->member("lblPrompt1"))->text().toStdString();
    mark1 = static_cast<QLabel*>(f->member("lblPrompt1rqd"))->text().toStdString();
    // An optional line has no mark label at all, so the lookup by name gives null.
    mark2 = f->member("lblPrompt2rqd") != nullptr;
    auto* box = dynamic_cast<windows::aartextbox*>(f->member("txtField1"));
    ASSERT_TRUE(box);
    bound1 = box->controlsource;
    ui::testing::shoot(*f, "ask-at-runtime");
    box->setText("East");
    // QLineEdit::setText does not emit textEdited, which Qt keeps for typing by the user, so the
    // signal is sent by hand.
    emit box->textEdited("East");
    f->cmdok->click();
  });
  EXPECT_TRUE(vxaskrun());
  EXPECT_TRUE(named) << "routines that ask after ASKFILTERS find it while the prompt is up";
  EXPECT_FALSE(shell::windowExists("ASKFILTERS"));
  // Made of the line's key, its default negation "Is" and its operator.
  EXPECT_EQ(prompt1, "Region Is Like");
  EXPECT_EQ(mark1, "(Required)");
  EXPECT_FALSE(mark2);
  EXPECT_EQ(bound1, "flt_val[1]");
  // The fixture's constructor blanked fl_btnok, so "OK" can only come from this run.
  EXPECT_EQ(shell::textSetting("fl_btnok"), "OK");
  EXPECT_EQ(textOf("flt_val", 1), "East");
}

// A cleared number box and one holding no number keep the window up with what the user typed; a number
// closes it.
TEST_F(AskFilterFormTest, ANumberBoxThatHoldsNoNumberKeepsTheWindowWithItsText) {
  // Replaces the three default lines. Amount is of type N in the item table, which makes this a
  // number box.
  lines({{"Amount", "More than", "45000", true}});
  std::vector<std::string> said, keptTexts;
  std::vector<bool> stayed;
  ui::testing::whenModalIs<frmAskFilter>([&](frmAskFilter& f) {
    auto* box = dynamic_cast<windows::aartextbox*>(f.member("txtField1"));
    ASSERT_TRUE(box);
    // The two refused texts come first because 40000 closes the window and ends the prompt.
    for (const char* typed : {"", "abc", "40000"}) {
      box->setText(typed);
      emit box->textEdited(box->text());
      // For the empty text *typed is the terminating zero, so "" and "abc" both queue a handler
      // and only "40000" does not.
      if (*typed != '4')  // the refusal's message box
        ui::testing::whenModalIs<QMessageBox>([&](QMessageBox& m) {
          said.push_back(m.text().toStdString());
          m.accept();
        });
      f.cmdok->click();
      stayed.push_back(f.isVisible());
      keptTexts.push_back(box->text().toStdString());
    }
  });
  EXPECT_TRUE(vxaskrun());
  // Guards the indexing below: if the handler stopped early, the vectors are shorter than three.
  ASSERT_EQ(stayed.size(), 3u);
  EXPECT_TRUE(stayed[0] && stayed[1]);
  EXPECT_FALSE(stayed[2]);
  EXPECT_EQ(keptTexts[0], "");
  EXPECT_EQ(keptTexts[1], "abc");
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[0].find("line 1 needs a value"), std::string::npos) << said[0];
  EXPECT_NE(said[1].find("abc is not a number"), std::string::npos) << said[1];
  EXPECT_EQ(rt::chars::trim(textOf("flt_val", 1)), "40000");
}

// The fixture leaves vx_timeout at 0; here it is 1, which must reach the scheduler as 1000 ms.
// Nothing waits for that second, as the handler calls the recorded callback itself.
TEST_F(AskFilterFormTest, TheTimeOutCancelsAndChangesNoLine) {
  set("vx_timeout", Value::number(1));
  bool shown = false;
  ui::testing::whenModal([&](QWidget* top) {
    shown = dynamic_cast<frmAskFilter*>(top) != nullptr;
    // Any other window is closed so that the modal call can return, and the check on shown then
    // fails.
    if (!shown && top) top->close();
    ASSERT_FALSE(scheduled.empty());
    EXPECT_EQ(scheduled.back().ms, 1000);
    // Stands in for the timer running out; no button is clicked, so fl_btnok turns to "Cancel"
    // through the time-out alone.
    scheduled.back().fire();
  });
  EXPECT_FALSE(vxaskrun());
  EXPECT_TRUE(shown);
  EXPECT_EQ(shell::textSetting("fl_btnok"), "Cancel");
  EXPECT_EQ(textOf("flt_opr", 1), "Like");
  EXPECT_FALSE(shell::windowExists("ASKFILTERS"));
}

// F2 in a value box opens the program's own Edit Expression dialog for the filter value.
TEST_F(AskFilterFormTest, F2OpensTheExpressionEditorOnTheLineValue) {
  set("pf_expbldr", Value::logical(true));
  set("vx_seclvl", Value::text("1"));
  std::string caption;
  bool isTheDialog = false;
  ui::testing::whenModal([&](QWidget* top) {
    auto* f = dynamic_cast<frmAskFilter*>(top);
    ASSERT_TRUE(f);
    auto* box = dynamic_cast<windows::aartextbox*>(f->member("txtField1"));
    ASSERT_TRUE(box);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    // The event is delivered directly, without relying on real focus in an offscreen window; the
    // box must be armed for F2 before the key is sent.
    QApplication::sendEvent(box, &in);
    EXPECT_TRUE(box->f2Armed());
    // Queued ahead of the key press, because sendEvent handles F2 before it returns. Cancelling
    // the dialog brings control back to the prompt.
    testing::whenExpressionDialog(isTheDialog, [&](windows::vxedtexp& e) {
      caption = e.windowTitle().toStdString();
      e.cmdCancel->click();
    });
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(box, &f2);
    // The prompt is still up after the dialog has closed and needs its own Cancel for vxaskrun()
    // to return.
    f->cmdcancel->click();
  });
  vxaskrun();
  EXPECT_TRUE(isTheDialog) << "the Edit Expression dialog, not a not-available message";
  EXPECT_NE(caption.find("Filter Value"), std::string::npos) << caption;
}

}  // namespace
}  // namespace editor
