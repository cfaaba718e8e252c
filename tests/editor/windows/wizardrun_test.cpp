// The guided wizard run whole offscreen: a configuration program turns it on in its REQUEST SETUP hook, a
// new Detail request is defined through the welcome window and every step's window (name, two data items,
// one filter line, one sort, the report to the screen), and Finish with "Return to Request Manager" saves it;
// then a Preview on a step that saves disables Cancel for the rest of the wizard, and a filter step whose
// lines fail its checks keeps Back there.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>

#include "../../support/keepfunction.h"
#include "../../ui/uitest.h"
#include "../savefixture.h"
#include "../windowdriving.h"
#include "editor/filters/filterlistvalues.h"
#include "editor/filters/filterrows.h"
#include "editor/filters/requestfilterswindow.h"
#include "editor/outputoptionswindow.h"
#include "editor/vxreqedt.h"
#include "editor/vxreqfldwindow.h"
#include "editor/vxreqsav.h"
#include "editor/vxreqsrtwindow.h"
#include "editor/windows/vxreqedtwindow.h"
#include "editor/windows/vxreqwizwindow.h"
#include "model/filtergroup.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/state.h"
#include "runtime/expr/chars.h"
#include "ui/vxforms.h"

namespace editor {
namespace {

using namespace editor::testing;
using reqmgr::ManagerState;

// Plays the steps one after another, each on the next modal window that comes up (a window whose step
// fails is closed, so that the run ends).
class Player {
 public:
  using Step = std::function<void(QWidget&)>;
  explicit Player(std::deque<Step> steps) : steps_(std::move(steps)) { poll(); }
  ~Player() { *alive_ = false; }
  bool done() const { return steps_.empty(); }
  std::vector<std::string> met;

 private:
  void poll() {
    QTimer::singleShot(0, [this, alive = alive_] {
      if (!*alive) return;
      // The next look is due before a step runs, since the step may open a window over its own.
      const bool again = ++turns_ < 5000;
      if (again) poll();
      // A window played is new again only once it has gone: one still open under a dialog that closed
      // (the step whose Finish is saving, say) is the same window.
      std::erase_if(played_, [](const QPointer<QWidget>& p) { return !p || !p->isVisible(); });
      QWidget* w = QApplication::activeModalWidget();
      if (w && w->isVisible() && std::find(played_.begin(), played_.end(), w) == played_.end()) {
        played_.emplace_back(w);
        turns_ = 0;
        met.push_back(w->metaObject()->className());
        if (steps_.empty()) return giveUp(*w);
        Step step = std::move(steps_.front());
        steps_.pop_front();
        try {
          step(*w);
        } catch (const std::exception& e) {
          ADD_FAILURE() << "the step threw: " << e.what();
          giveUp(*w);
        }
      } else if (!again && w) {
        giveUp(*w);
      }
    });
  }
  // A window no step expected, or one a step left open: the editing is abandoned so that the run ends.
  void giveUp(QWidget& w) {
    ADD_FAILURE() << "left at " << w.metaObject()->className();
    ManagerState::setEdOptbtn("CANCEL");
    if (auto* d = qobject_cast<QDialog*>(&w)) d->done(QDialog::Rejected);
    if (turns_ >= 5000) {
      turns_ = 0;
      poll();
    }
  }
  std::deque<Step> steps_;
  std::vector<QPointer<QWidget>> played_;  // the windows met that are still shown
  int turns_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The window as the step expects it; a failure (and null) when it is another.
template <class W>
W* as(QWidget& w) {
  auto* made = dynamic_cast<W*>(&w);
  if (!made) ADD_FAILURE() << "not the window expected: " << w.metaObject()->className();
  return made;
}

template <class B = QPushButton>
void press(QWidget& w, const char* name) {
  auto* b = w.findChild<B*>(name);
  ASSERT_TRUE(b) << name;
  ASSERT_TRUE(b->isEnabled()) << name;
  b->click();
}

class WizardRunTest : public SaveFixture {
 protected:
  WizardRunTest() {
    ui::testing::offscreenApp();
    screen = std::make_shared<MessageRecordingHost>();
    run->setHost(screen);
    // The site's configuration program turns the wizard on before the editing reads the flag.
    rt::functions().add({"kvtest_edithooks", 1, 1, [](std::vector<rt::CallArg>& args) {
                           if (args[0].value.isText() && args[0].value.asString() == "REQUEST SETUP")
                             rt::current().names().assign("rq_wizard", Value::logical(true));
                           return Value::logical(true);
                         }});
    // The editor's own save, whatever stand-in an earlier test left under its name.
    rt::functions().add({"VXREQSAV", 0, 1, [](std::vector<rt::CallArg>& args) {
                           const Value mode = args.empty() ? Value::text("") : args[0].value;
                           return Value::logical(vxreqsav(mode.isText() ? mode.asString() : std::string()));
                         }});
    // The filter-line editor adds a line Region Is Like "WEST".
    rt::functions().add({"VXFLTEDT", 0, 0, [](std::vector<rt::CallArg>&) {
                           if (shell::textSetting("fl_opt") == "ADD") {
                             model::FilterLine l = FilterListValues::line();
                             l.key = "Region" + std::string(22, ' ');
                             l.negation = "Is";
                             l.opr = "Like";
                             l.value = "WEST";
                             l.modify = "No";
                             FilterListValues::rows()->add(flt_prompt(l, FilterListValues::slot()));
                             FilterListValues::setChange(true);
                           }
                           return Value::logical(true);
                         }});
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{{"rq_wizard", Value::logical(false)},
                                                                     {"rq_wizfin", Value::logical(false)},
                                                                     {"rq_reqtype", Value::text("Detail")},
                                                                     {"rq_reqmgr", Value::logical(false)},
                                                                     {"vx_seclvl", Value::text("1")},
                                                                     {"pf_chgdir", Value::logical(false)}})
      set(name, v);
    stored({request("OTHER")});
    std::filesystem::copy(std::filesystem::path(KV_SOURCE_DIR) / "data" / "files" / "BMPS", dir.file("BMPS"));
    // Every data item may be used in a filter and sorted on.
    rt::WorkArea& items = rt::session().byAlias("Rpt_Ditem");
    for (items.goTop(); !items.eof(); items.skip()) {
      items.replace("rdi_filter", Value::text("Y"));
      items.replace("rdi_fltval", Value::logical(true));
      items.replace("rdi_srtexp", items.get("rdi_fldnam"));
    }
    items.goTop();
  }
  kvtest::KeepFunction keepEditor{"VXFLTEDT"};

  // A new request edited from the manager's NEW, with the windows played as the steps say.
  std::vector<std::string> newRequest(std::deque<Player::Step> steps) {
    Player player(std::move(steps));
    ManagerState::setOptbtn("NEW");
    vxreqedt();
    EXPECT_TRUE(player.done()) << "windows met: " << player.met.size();
    return player.met;
  }

  static Player::Step welcome() {
    return [](QWidget& w) {
      if (auto* welcome = as<windows::vxreqwiz>(w)) welcome->cmdNext->click();
    };
  }
  static Player::Step name(const char* typed) {
    return [typed](QWidget& w) {
      auto* editor = as<windows::vxreqedt>(w);
      if (!editor) return;
      windows::sprreqwiz& p = *editor->sprReqWiz;
      p.txtName->setFocus();
      p.txtName->selectAll();
      for (QChar ch : QString(typed)) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(p.txtName, &press);
        QApplication::sendEvent(p.txtName, &release);
      }
      key(w, Qt::Key_Tab);  // the name is checked
      ASSERT_TRUE(p.frame->cmdNext->isEnabled()) << p.txtName->text().toStdString();
      p.frame->cmdNext->click();
    };
  }
  // The first two data items added from the keyboard; the window, or null when it is another.
  static windows::vxreqfld* pickTwo(QWidget& w) {
    auto* items = as<windows::vxreqfld>(w);
    if (!items) return nullptr;
    items->sprReqFld->lstAvailable->setFocus();
    key(w, Qt::Key_Return);
    key(w, Qt::Key_Down);
    key(w, Qt::Key_Return);
    EXPECT_EQ(items->sprReqFld->lstSelected->count(), 2);
    return items;
  }
  static Player::Step twoItems() {
    return [](QWidget& w) {
      if (auto* items = pickTwo(w)) items->sprFldWiz->frame->cmdNext->click();
    };
  }
  static Player::Step oneFilter() {
    return [](QWidget& w) {
      press(w, "cmdAdd");
      ui::testing::shoot(w, "wizard-filter");
      press(w, "cmdNext");
    };
  }
  static Player::Step oneSort() {
    return [](QWidget& w) {
      auto* sorts = as<windows::vxreqsrt>(w);
      if (!sorts) return;
      sorts->sprReqSrt->lstAvailable->setFocus();
      key(w, Qt::Key_Return);
      ASSERT_EQ(sorts->sprReqSrt->lstSelected->count(), 1);
      sorts->sprSrtWiz->frame->cmdNext->click();
    };
  }
  static Player::Step toScreen() {
    return [](QWidget& w) {
      auto* out = as<windows::vxrptype>(w);
      if (!out) return;
      out->sprReqOut->optScreen->click();
      out->sprOutWiz->frame->cmdFinish->click();
    };
  }
  static Player::Step returnToManager() {
    return [](QWidget& w) {
      auto* finish = as<ui::vxreqfin>(w);
      if (!finish) return;
      finish->option(1)->click();
      finish->button(0)->click();
    };
  }

  std::shared_ptr<MessageRecordingHost> screen;
};

// What the windows said, for a failure's trace.
std::string said(const MessageRecordingHost& h) {
  std::string all;
  for (const std::string& m : h.messages) all += m + " | ";
  return all;
}

TEST_F(WizardRunTest, ANewDetailRequestDefinedStepByStepAndFinished) {
  const std::vector<std::string> met = newRequest(
      {welcome(), name("trucks"), twoItems(), oneFilter(), oneSort(), toScreen(), returnToManager()});
  EXPECT_EQ(met, (std::vector<std::string>{"editor::windows::vxreqwiz", "editor::windows::vxreqedt",
                                           "editor::windows::vxreqfld", "editor::windows::vxreqflt",
                                           "editor::windows::vxreqsrt", "editor::windows::vxrptype",
                                           "ui::vxreqfin"}));
  EXPECT_EQ(ManagerState::edOptbtn(), "DONE") << said(*screen);
  EXPECT_EQ(liveRows(), 2u);
  EXPECT_EQ(column("TRUCKS", "rq_reqtype"), "Detail");
  EXPECT_EQ(column("TRUCKS", "out_type"), "Report-Columns");
  EXPECT_EQ(column("TRUCKS", "out_sendto"), "Screen");
  // The items, the filter line and the sort, read back from the row's groups.
  {
    auto f = rt::current().names().pushFrame();
    for (const char* g : {"rq_fldvars", "rq_fltvars", "rq_srtvars"}) {
      rt::WorkArea& t = table();
      for (uint32_t r = 1; r <= t.table().recordCount(); ++r) {
        t.goTo(r);
        if (rt::chars::trim(t.get("rq_name").asString()) == "TRUCKS")
          rt::current().names().restoreGroup(t.get(g).asString());
      }
    }
    EXPECT_EQ(shell::numberSetting("fld_cnt"), 2);
    EXPECT_EQ(shell::numberSetting("flt_cnt"), 1);
    const Value value = RequestValues().element("flt_val", 1);
    EXPECT_EQ(std::string(rt::chars::trim(value.isText() ? value.asString() : "")), "WEST");
    EXPECT_EQ(shell::numberSetting("srt_cnt"), 1);
  }
  EXPECT_FALSE(table().isRLocked(2)) << "the editing released its lock";
}

TEST_F(WizardRunTest, AfterAPreviewCancelIsDisabledAndAFilterStepThatFailsItsChecksStays) {
  // The manager's dispatcher only records the preview it is handed.
  static std::vector<std::string> handedOn;
  handedOn.clear();
  rt::functions().add({"RQ_BUTTONS", 1, 1, [](std::vector<rt::CallArg>& args) {
                         handedOn.push_back(args[0].value.asString());
                         return Value::text("DONE");
                       }});
  set("pf_parens", Value::logical(true));
  auto cancelOff = [](QWidget& w) {
    auto* cancel = w.findChild<QPushButton*>("cmdCancel");
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(cancel->isEnabled()) << w.metaObject()->className();
  };
  newRequest({welcome(), name("vans"),
              [](QWidget& w) {
                auto* items = pickTwo(w);
                if (!items) return;
                EXPECT_TRUE(items->sprFldWiz->frame->cmdCancel->isEnabled());
                items->sprFldWiz->frame->cmdPreview->click();
              },
              // The same step again, the request saved: Cancel is off from now on.
              [&](QWidget& w) {
                cancelOff(w);
                if (auto* items = as<windows::vxreqfld>(w)) items->sprFldWiz->frame->cmdNext->click();
              },
              [&](QWidget& w) {
                cancelOff(w);
                press(w, "cmdLParen");  // an opening parenthesis never closed
                press(w, "cmdBack");
                EXPECT_TRUE(w.isVisible()) << "Back stays on a filter that fails its checks";
                press(w, "cmdNext");
                EXPECT_TRUE(w.isVisible()) << "and so does Next";
                run.nowMillis() += 2000;
                press(w, "cmdDelete");
                press(w, "cmdNext");
              },
              [&](QWidget& w) {
                cancelOff(w);
                press(w, "cmdFinish");
              },
              returnToManager()});
  EXPECT_EQ(handedOn, std::vector<std::string>{"PREVIEW"});
  EXPECT_TRUE(shell::flagSetting("rq_wizsav"));
  EXPECT_FALSE(screen->messages.empty()) << "the filter checks said why";
  EXPECT_EQ(ManagerState::edOptbtn(), "DONE");
  EXPECT_EQ(column("VANS", "rq_reqtype"), "Detail");
  // Later tests reach the manager's own dispatcher again.
  rt::functions().add({"RQ_BUTTONS", 1, 1, [](std::vector<rt::CallArg>& args) {
                         return Value::text(reqmgr::rq_buttons(args[0].value.asString()));
                       }});
}

TEST_F(WizardRunTest, CancelOnTheWelcomeWindowEndsTheEditingWithNothingWritten) {
  const std::string before = bytes();
  newRequest({[](QWidget& w) {
    if (auto* welcome = as<windows::vxreqwiz>(w)) welcome->cmdCancel->click();
  }});
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(liveRows(), 1u);
}

}  // namespace
}  // namespace editor
