// The too-wide question's window offscreen: its texts, the time-out that presses "Run As Is", Esc, the
// explanation buttons that leave it open, and the call through the class registry.

#include "layout/vxtoowid.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "../ui/uitest.h"
#include "genfixture.h"
#include "layout/vxtoowidform.h"
#include "ui/qthost.h"

namespace layout {
namespace {

using namespace layout::testing;

// Drives the too-wide question as a window over its TooWideForm logic, through vxtoowid with a
// modal window, and through vxtoowid on a scripted host without a screen. The fixture sets the
// title and time-out before any window is made and collects scheduled callbacks in `timers`, so a
// test fires the time-out by hand. Buttons, Esc and the timer all end in an answer of Run, Fit or
// Cancel.
class TooWide : public ::testing::Test {
 protected:
  TooWide() {
    // Nothing fires by itself: each request is stored with its delay until a test calls it.
    host->setScheduler([this](int64_t ms, QObject*, std::function<void()> fire) { timers.push_back({ms, fire}); });
    t->setHost(host);
    rt::session().createCursor("VXMSGSVC", fieldsOf(systables::messageTable()));
    shell::setSetting("vx_title", txt("Kelvane!"));
    shell::setSetting("vx_timeout", num(30));
  }
  QStringList labels(QWidget& w) {
    QStringList out;
    // Labels without text are skipped, so the count of 3 in the time-out test covers only labels
    // that show wording.
    for (QLabel* l : w.findChildren<QLabel*>())
      if (!l->text().isEmpty()) out << l->text();
    return out;
  }

  QApplication& app = ui::testing::offscreenApp();
  rt::TestRuntime t;
  std::shared_ptr<ui::QtHost> host = std::make_shared<ui::QtHost>();
  std::vector<std::pair<int64_t, std::function<void()>>> timers;
  shell::ObjectArgs none;
};

TEST_F(TooWide, TimeOutRunsAsIs) {
  auto logic = std::make_shared<TooWideForm>();
  vxtoowidform w(logic, none);
  EXPECT_EQ(w.windowTitle(), " Kelvane! ");
  EXPECT_TRUE(labels(w).contains("This report is wider than the paper it prints on."));
  EXPECT_EQ(labels(w).size(), 3);
  w.show();
  ui::testing::shoot(w, "too-wide-dialog");
  ASSERT_FALSE(timers.empty());
  // vx_timeout is in seconds and the scheduler takes milliseconds, so 30 becomes 30000.
  EXPECT_EQ(timers.back().first, 30000);
  timers.back().second();  // the last one armed is the live one
  EXPECT_EQ(logic->answer(), "Run");
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(TooWide, EscCancelsAndExplanationsLeaveItOpen) {
  shell::setSetting("vx_timeout", num(0));
  // A site's own wording of a row is kept.
  rt::WorkArea& msgs = *rt::session().find("VXMSGSVC");
  msgs.appendBlank();
  msgs.replace("ckey", txt("Too Wide Title"));
  msgs.replace("coriginal", rt::Value::memo("Too wide for this paper."));
  auto logic = std::make_shared<TooWideForm>();
  EXPECT_EQ(logic->title(), "Too wide for this paper.");
  std::vector<std::pair<int, std::string>> explained;
  // Records the explanation calls; it must be set before the buttons are clicked. The three clicks
  // give 1, 2 and 3, and only 2 carries a screen name.
  logic->explainer = [&](int n, std::string_view screen) { explained.emplace_back(n, screen); };
  vxtoowidform w(logic, none);
  w.show();
  EXPECT_TRUE(timers.empty()) << "a time-out of 0 waits for the user";
  for (QPushButton* b : {w.explainFitButton(), w.explainMasterButton(), w.explainOtherButton()}) b->click();
  EXPECT_EQ(explained, (std::vector<std::pair<int, std::string>>{{1, ""}, {2, "VXMastDt"}, {3, ""}}));
  EXPECT_TRUE(w.isVisible());
  w.fitButton()->click();
  EXPECT_EQ(logic->answer(), "Fit");

  // A second logic object and window, because the first pair has already closed with Fit.
  auto again = std::make_shared<TooWideForm>();
  vxtoowidform esc(again, none);
  esc.show();
  again->fit();  // whatever was chosen before, Esc answers Cancel
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&esc, &press);
  EXPECT_EQ(again->answer(), "Cancel");
  EXPECT_FALSE(esc.isVisible());
}

TEST_F(TooWide, MadeThroughTheSubclassLayer) {
  // Registered before the call, because vxtoowid returns its answer only once the window has been
  // closed by this click.
  ui::testing::whenModal([](QWidget* up) {
    auto* w = dynamic_cast<vxtoowidform*>(up);
    ASSERT_NE(w, nullptr);
    w->runButton()->click();
  });
  EXPECT_EQ(vxtoowid(), "Run");

}

TEST_F(TooWide, WithoutAScreenTheHostAsksAndNobodyMeansRunAsIs) {
  auto scripted = std::make_shared<rt::ScriptedHost>();
  // Replaces the fixture's Qt host, so the question goes to the scripted host, which has no answer
  // queued for the first call.
  t->setHost(scripted);
  EXPECT_EQ(vxtoowid(), "Run") << "an unattended run goes on, as the window's time-out would have it";
  ASSERT_EQ(scripted->shown().size(), 1u);
  EXPECT_NE(rt::describe(scripted->shown().front()).find("This report is wider than the paper"), std::string::npos)
      << rt::describe(scripted->shown().front());
  struct Case {
    const char* button;
    const char* answer;
  } cases[] = {{"Fit to Page", "Fit"}, {"Run As Is", "Run"}, {"Cancel", "Cancel"}};
  for (const Case& c : cases) {
    // One answer is queued for each call. The captions differ from the results: "Fit to Page"
    // comes back as "Fit" and "Run As Is" as "Run".
    scripted->queue(rt::Answer::caption(c.button));
    EXPECT_EQ(vxtoowid(), c.answer) << c.button;
  }
}

}  // namespace
}  // namespace layout
