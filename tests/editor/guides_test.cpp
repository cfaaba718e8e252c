// The guide windows as the program opens them: the explainer and the master-detail screen through the
// shell's explanation call (with its time-out on the host's scheduler), the sample data's walk through
// its diagrams, the conceptual overview from the About window, and the Filter Quotes question.

#include "editor/guidewindows.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../shell/systemtables.h"
#include "../shell/tempdir.h"
#include "../ui/uitest.h"
#include "editor/filters/vxflquot.h"
#include "editor/filters/vxflquotwindow.h"
#include "layout/vxtoowid.h"
#include "runtime/runtime.h"
#include "shell/newobj.h"
#include "shell/prompts.h"
#include "shell/values.h"
#include "ui/basecontrols.h"
#include "ui/qthost.h"
#include "windowdriving.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using rt::Value;

using RecordingHost = testing::MessageRecordingHost;

// Works the modal windows as they come up, one step for each new one (a window that comes back on top
// after another closed counts as new). A step presses buttons later, so that a window it opens gets its
// own step.
class ModalSteps {
 public:
  using Step = std::function<void(QWidget&)>;
  // The zero-interval timer fires from whichever event loop is running, including the nested loop
  // of a modal call. The steps object must therefore exist before the call that opens the window,
  // and it does its work while that call is still blocked.
  explicit ModalSteps(std::vector<Step> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      // The same window seen again on a later tick is skipped, so a step runs once however long
      // its window stays up. A moment without a modal window leaves last_ as it was.
      if (!w || w == last_) return;
      last_ = w;
      if (next_ >= steps_.size()) {
        ADD_FAILURE() << "a window no step expected: " << w->windowTitle().toStdString();
        // Closing the unexpected window lets the blocked modal call return, so the test ends with
        // a failure instead of hanging.
        QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
        return;
      }
      // The index moves on before the step runs, so a window opened from inside the step already
      // meets the next one.
      steps_[next_++](*w);
    });
    timer_.start(0);
  }
  size_t taken() const { return next_; }

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  // A QPointer turns null when its window is destroyed, so a new window that happens to get the
  // same address still counts as new.
  QPointer<QWidget> last_;
  QTimer timer_;
};

// The queued click runs only after the step has returned to the event loop. A direct click could
// open a nested modal window inside the timer's own handler. A null button fails the assertion,
// which returns before the call.
void pressLater(QAbstractButton* b) {
  ASSERT_NE(b, nullptr);
  QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
}
// The window's close box.
void closeBox(QWidget& w) {
  QMetaObject::invokeMethod(&w, "close", Qt::QueuedConnection);
}
// Finds the button by its object name. When it is missing the window is closed first, and
// pressLater then reports the null pointer, so the walk fails without blocking.
ModalSteps::Step press(const char* member) {
  return [member](QWidget& w) {
    auto* b = w.findChild<QAbstractButton*>(member);
    if (!b) closeBox(w);
    pressLater(b);
  };
}
// Compares captions with the access-key ampersand taken out, so "&OK" matches "OK". The first
// match wins.
ModalSteps::Step pressCaption(const char* caption) {
  return [caption](QWidget& w) {
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
      if (b->text().remove('&') == caption) return pressLater(b);
    ADD_FAILURE() << "no button " << caption;
    closeBox(w);
  };
}
// Delivers the key press straight to the widget, whatever has the focus, and the handler has
// finished when this returns. No key release follows.
void key(QWidget& w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, k, m);
  QApplication::sendEvent(&w, &press);
}

// Runs each test in its own temporary working folder, with a host that records messages and a
// scheduler that only notes what it was asked to do. Time-outs are thus checked without waiting.
class GuideWindows : public ::testing::Test {
 protected:
  GuideWindows() {
    ui::testing::offscreenApp();
    // The working folder moves to the temporary one so that relative file names, such as those
    // under bmps, are found there. The member back has already taken the former folder, since
    // members are initialised before this body runs.
    fs::current_path(dir.file(""));
    // Nothing is run here: each requested delay is added to delays, while pending keeps only the
    // latest callback for a test to fire by hand.
    host->setScheduler([this](int64_t ms, QObject*, std::function<void()> fire) {
      delays.push_back(ms);
      pending = std::move(fire);
    });
    t->setHost(host);
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    set("vx_msgfl", Value::text(dir.file("VXMSGSVC.DBF")));
    set("vx_title", Value::text("Kelvane! Test"));
    set("vx_timeout", Value::number(0));
    // These rows decide what the tests can find: number 2 feeds the master-detail screen and
    // number 5 the explainer, while 77 is left out on purpose for the case without help.
    ui::testing::makeHelpTable(dir.file("VXMSGHLP.DBF"),
                               {{"EXPLAINER", 2, "Master detail", "Move the details under their master."},
                                {"EXPLAINER", 5, "Why filters", "Filters leave out rows."},
                                {"", 357, "Views", "Views explained"}});
    set("pg_helpfl", Value::text(dir.file("VXMSGHLP.DBF")));
    shell::ObjectArgs none;
    set("gohelp", shell::vxnewobj("vxhelp", Value::text("vxhelp"), none));
  }
  // The destructor body runs before the members are destroyed, so the process has left the
  // temporary folder by the time dir goes away.
  ~GuideWindows() override { fs::current_path(back); }
  void set(const char* name, Value v) { shell::setSetting(name, std::move(v)); }
  // The installation's pictures, in a folder named in small letters.
  void pictures() {
    fs::create_directory(dir.file("bmps"));
    for (const char* f :
         {"MSTDTLB4.BMP", "mstdtlaf.bmp", "up2.bmp", "leftarrow.bmp", "downarrow.bmp", "rightarrow.bmp"}) {
      // The source pictures have names in small letters, but the copy keeps the spelling of the
      // list: mstdtlb4.bmp becomes MSTDTLB4.BMP. The mix of cases shows whether the windows find
      // pictures on a file system that tells cases apart.
      std::string source = f;
      for (char& c : source) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // copy_file throws when the target exists, so pictures() can run only once for a folder
      // unless the folder is removed in between.
      fs::copy_file(fs::path(KV_SOURCE_DIR) / "data/files/BMPS" / source, dir.file("bmps/" + std::string(f)));
    }
  }

  fs::path back = fs::current_path();
  shell::testing::TempDir dir;
  rt::TestRuntime t;
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
  std::vector<int64_t> delays;
  std::function<void()> pending;
};

TEST_F(GuideWindows, TheExplainerShowsTheHelpTextOrSaysThereIsNone) {
  struct Case {
    int number;
    const char* shown;
  } cases[] = {{5, "Filters leave out rows."}, {77, "Sorry, no help is available."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    std::string text;
    bool readOnly = false;
    // The text is read while the window is open and compared after the call. Escape is what ends
    // the modal call here.
    ModalSteps steps({[&](QWidget& w) {
      auto* e = dynamic_cast<windows::vxexplan*>(&w);
      ASSERT_NE(e, nullptr);
      text = e->edtMessage->toPlainText().toStdString();
      readOnly = e->edtMessage->isReadOnly();
      EXPECT_EQ(e->windowTitle(), "Explainer");
      key(w, Qt::Key_Escape);
    }});
    shell::vxexplan(c.number);
    EXPECT_EQ(steps.taken(), 1u);
    EXPECT_EQ(text, c.shown);
    EXPECT_TRUE(readOnly);
  }
}

TEST_F(GuideWindows, TheMasterDetailScreenAndItsTimeOut) {
  struct Case {
    const char* name;
    std::function<void()> open;
    int timeout;
    bool pictures;
  } cases[] = {
      {"by the explanation call", [] { shell::vxexplan(2, "VXMastDt"); }, 5, true},
      {"in small letters, without a time-out", [] { shell::vxexplan(2, "vxmastdt"); }, 0, true},
      {"from the too-wide dialog, without pictures", [] { layout::TooWideForm().explainMasterDetail(); }, 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first two cases share one copy of the pictures. The last case removes the folder, so the
    // order of the cases matters little, but copying twice would throw.
    if (c.pictures && !fs::exists(dir.file("bmps"))) pictures();
    if (!c.pictures) fs::remove_all(dir.file("bmps"));
    set("vx_timeout", Value::number(c.timeout));
    delays.clear();
    // Clearing the callback and the delays keeps a time-out left by an earlier case from
    // satisfying the checks of the next one.
    pending = nullptr;
    bool stillOpen = false;
    ModalSteps steps({[&](QWidget& w) {
      auto* m = dynamic_cast<windows::vxmastdt*>(&w);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->windowTitle(), "Kelvane! Test");
      EXPECT_EQ(m->edtMessage->toPlainText(), "Move the details under their master.");
      EXPECT_FALSE(m->edtMessage->isEnabled());
      EXPECT_EQ(m->imgBefore->pixmap().isNull(), !c.pictures);
      EXPECT_EQ(m->imgAfter->pixmap().isNull(), !c.pictures);
      if (c.pictures) ui::testing::shoot(*m, "vxmastdt");
      if (c.timeout) {
        // The setting is in seconds and the scheduler takes milliseconds, so 5 must arrive as one
        // request of 5000.
        EXPECT_EQ(delays, std::vector<int64_t>{5000});
        // Nothing in this branch presses a button, so c.open() returns only if the captured
        // callback closes the window.
        ASSERT_NE(pending, nullptr);
        pending();  // five seconds later
      } else {
        EXPECT_TRUE(delays.empty()) << "a time-out of 0 waits for the user";
        stillOpen = m->isVisible();
        pressLater(m->cmdClose);
      }
    }});
    c.open();
    EXPECT_EQ(steps.taken(), 1u);
    if (!c.timeout) {
      EXPECT_TRUE(stillOpen);
    }
  }

  // Any other screen name runs nothing.
  ModalSteps none({});
  shell::vxexplan(2, "NOTEPAD");
  EXPECT_EQ(none.taken(), 0u);
  // The host's messages are not cleared between the cases, so a count of one also shows that the
  // three openings above raised no message.
  ASSERT_EQ(host->messages.size(), 1u);
  EXPECT_NE(host->messages[0].find("NOTEPAD"), std::string::npos) << host->messages[0];
}

TEST_F(GuideWindows, TheSampleWalkFollowsTheButtonsUntilAWindowIsClosed) {
  using Steps = std::vector<ModalSteps::Step>;
  // Each case pairs its steps with the names vxdemoer returns, one name for each window met. In
  // the first case cmdDemoViews leads from Sample to Demo, OK to Expense, cmdOtherView to
  // Inventory, cmdSample back to Sample, and cmdClose ends the walk: five steps, five names.
  struct Case {
    const char* name;
    Steps steps;
    std::vector<std::string> walked;
  } cases[] = {
      {"every window once",
       {press("cmdDemoViews"), pressCaption("OK"), press("cmdOtherView"), press("cmdSample"),
        press("cmdClose")},
       {"Sample", "Demo", "Expense", "Inventory", "Sample"}},
      {"the sample's close box", {closeBox}, {"Sample"}},
      {"the expense view's close box",
       {press("cmdDemoViews"), pressCaption("OK"), closeBox},
       {"Sample", "Demo", "Expense"}},
      {"the inventory view's Esc",
       {press("cmdDemoViews"), pressCaption("OK"), press("cmdOtherView"),
        [](QWidget& w) { key(w, Qt::Key_Escape); }},
       {"Sample", "Demo", "Expense", "Inventory"}},
      {"the inventory view back to the expense view",
       {press("cmdDemoViews"), pressCaption("OK"), press("cmdOtherView"), press("cmdOtherView"),
        press("cmdClose")},
       {"Sample", "Demo", "Expense", "Inventory", "Expense"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModalSteps steps(c.steps);
    EXPECT_EQ(shell::vxdemoer(), c.walked);
    EXPECT_EQ(steps.taken(), c.steps.size());
    // The flag must be set however the walk ended, by a button, the close box or Escape.
    EXPECT_TRUE(shell::flagSetting("erDone"));
  }
}

TEST_F(GuideWindows, EveryDiagramListShowsItsTableAgainAfterAChoice) {
  pictures();
  shell::ObjectArgs none;
  // The three windows share one logic object, as they would during a walk.
  auto logic = std::make_shared<shell::DemoScreen>();
  windows::vxdemoer sample(logic, none);
  windows::ViewDiagramForm expense(expenseView(), logic), inventory(inventoryView(), logic);
  EXPECT_EQ(sample.windowTitle(), "Sample Data: Car Broker System -- File Relationships ");
  EXPECT_EQ(expense.windowTitle(), "Sample View Support: Expenses and Inventory");
  EXPECT_TRUE(sample.cmdClose->isDefault());
  // The casts give the three different window classes one common pointer type, which the braced
  // list needs.
  for (windows::SampleDiagram* d :
       {static_cast<windows::SampleDiagram*>(&sample), static_cast<windows::SampleDiagram*>(&expense),
        static_cast<windows::SampleDiagram*>(&inventory)}) {
    SCOPED_TRACE(d->objectName().toStdString());
    d->show();
    for (const SampleTable& table : sampleTables()) {
      ui::vxcombobox* list = d->list(table.member);
      ASSERT_NE(list, nullptr) << table.member;
      EXPECT_EQ(list->currentText().toStdString(), table.entries.front());
      EXPECT_EQ(list->itemText(2).toStdString(), table.entries[2]) << "the key field after the divider";
      list->setFocus();
      key(*list, Qt::Key_Down, Qt::AltModifier);  // opens the list
      EXPECT_TRUE(list->view()->isVisible());
      list->hidePopup();
      // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
      // signal is emitted by hand. The handler must then put the first entry, the table's name,
      // back.
      list->setCurrentIndex(4);
      emit list->activated(4);
      EXPECT_EQ(list->currentText().toStdString(), table.entries.front());
    }
    d->hide();
  }
  ui::testing::shoot(sample, "sample-data-relationships");
  ui::testing::shoot(expense, "sample-view-expenses");
  ui::testing::shoot(inventory, "sample-view-inventory");
}

TEST_F(GuideWindows, TheAboutWindowReachesTheOverviewAndTheWalk) {
  set("lb_request", Value::text("Query"));
  set("lb_rqsts", Value::text("Queries"));
  std::vector<std::string> labels;
  // The About window takes three of the five steps: it opens the map, comes back on top after
  // Escape and opens the sample walk, then comes back again and is closed by its caption.
  ModalSteps steps({press("cmdMap"),
                    [&](QWidget& w) {
                      auto* map = dynamic_cast<windows::vxnavmap*>(&w);
                      ASSERT_NE(map, nullptr);
                      EXPECT_EQ(map->windowTitle(), "Kelvane! -- Conceptual Overview");
                      for (ui::vxlabel* l : map->labels) labels.push_back(l->text().toStdString());
                      ui::testing::shoot(*map, "conceptual-overview");
                      key(w, Qt::Key_Escape);
                    },
                    press("cmdDemo"), press("cmdClose"), pressCaption("Close")});
  shell::vxabouts();
  EXPECT_EQ(steps.taken(), 5u);
  // The size is asserted before the fixed indexes up to 17 are read.
  ASSERT_GE(labels.size(), 18u);
  // The request labels set above replace only part of the captions: lb_request gives "Query
  // Manager" and lb_rqsts gives "(Master List of Queries)", while "Describe the Request" keeps its
  // wording.
  EXPECT_EQ(labels[0], "Query Manager");
  EXPECT_EQ(labels[1], "(Master List of Queries)");
  EXPECT_EQ(labels[2], "Describe the Request");
  EXPECT_EQ(labels[6], " Press Run to create: ");
  EXPECT_EQ(labels[16], "Request Workbench");
  EXPECT_EQ(labels[17],
            "A live design surface that shows the results you\u2019ll get when you run a request.");
  EXPECT_EQ(labels.back(), "Identify the items to appear in each row");
}

TEST_F(GuideWindows, TheFilterQuotesQuestion) {
  // The four answers give four results: Return takes the default button and searches without the
  // marks, the button searches with them, Escape gives CANCEL, and the close box gives an empty
  // option. The 23 letters of the long value are cut to the 16 from A to P, and the closing mark
  // is put back after the cut.
  struct Case {
    const char* value;
    ModalSteps::Step answer;
    const char* opt;
    const char* with;
    const char* without;
    const char* shown;
    const char* bare;
    const char* kind;  // in the question
  } cases[] = {
      {"\"ABC\"", [](QWidget& w) { key(w, Qt::Key_Return); }, "SEARCH WITHOUT", "Quote marks",
       "No quote marks", "\"ABC\"", "ABC", "Quotes"},
      {"[ABC]", press("cmdSearchWith"), "SEARCH WITH", "Brackets", "No brackets", "[ABC]", "ABC", "Brackets"},
      {"\"ABCDEFGHIJKLMNOPQRSTUVW\"", [](QWidget& w) { key(w, Qt::Key_Escape); }, "CANCEL", "Quote marks",
       "No quote marks", "\"ABCDEFGHIJKLMNOP\"", "ABCDEFGHIJKLMNOP", "Quotes"},
      {"'ABC'", closeBox, "", "Quote marks", "No quote marks", "'ABC'", "ABC", "Quotes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string title, prompt, with, without, shown, bare;
    bool defaultWithout = false;
    ModalSteps steps({[&](QWidget& w) {
      auto* q = dynamic_cast<windows::vxflquot*>(&w);
      ASSERT_NE(q, nullptr);
      title = q->windowTitle().toStdString();
      prompt = q->lblPrompt->text().toStdString();
      with = q->cmdSearchWith->text().remove('&').toStdString();
      without = q->cmdSearchWithout->text().remove('&').toStdString();
      shown = q->lblquotestring->text().toStdString();
      bare = q->lblnoquote_string->text().toStdString();
      defaultWithout = q->cmdSearchWithout->isDefault();
      ui::testing::shoot(w, "vxflquot");
      // The answer comes last because it may close the window whose captions were just read.
      c.answer(w);
    }});
    EXPECT_EQ(vxflquot(c.value), c.opt);
    // The choice comes back twice, as the return value and in the setting quote_opt, and both must
    // agree.
    EXPECT_EQ(shell::textSetting("quote_opt"), c.opt);
    EXPECT_EQ(title, "Kelvane! Test");
    EXPECT_NE(prompt.find(c.kind), std::string::npos) << prompt;
    EXPECT_EQ(with, c.with);
    EXPECT_EQ(without, c.without);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(bare, c.bare);
    EXPECT_TRUE(defaultWithout);
  }
}

}  // namespace
}  // namespace editor
