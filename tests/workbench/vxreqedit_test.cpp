// The designer's menu bar over a running editor: the Window entries' states, the View entries reaching
// the Workbench the user sees, a tab the Workbench has not, Save always and Run only when its button
// runs, the Debug menu for administrators only, and the Edit entries on the focused text box.
#include "workbench/vxreqedit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include "editorfixture.h"
#include "shell/handlers.h"
#include "workbench/cntgeneral.h"
#include "workbench/cntreqtabs.h"

namespace workbench {
namespace {

using namespace workbench::testing;

// Puts a designer's menu bar over a live editor. A test calls logOn first, then editing, which
// opens a request and makes the bar; after that, enabled and choose look entries up by caption to
// read or trigger them. The user and the preferences hang on app, the open editor is set, and both
// come from EditorTest, so a second editing call in one test works with whatever set then holds.
class MenuBarTest : public EditorTest {
 protected:
  void logOn(bool administrator) {
    auto user = std::make_shared<model::vxuser>();
    user->addProperty("Designer", Value::logical(true));
    user->addProperty("Administrator", Value::logical(administrator));
    app->addProperty("User", Value::object(user));
    auto preference = std::make_shared<model::opreference>();
    preference->setProperty("AllowSpecial", Value::logical(special));
    preference->setProperty("ShowSQL", Value::logical(true));
    app->addProperty("Preference", Value::object(preference));
  }
  // The form set is assigned to the name loReqForm before the bar is made, because newobjAs is
  // given no argument that could hand it over. The checks are EXPECT because a gtest ASSERT needs
  // a void function; a bar that could not be made comes back null after the failure is recorded.
  std::unique_ptr<vxreqedit> editing(const std::shared_ptr<model::orequest>& r) {
    EXPECT_NE(open(r), nullptr);
    rt::current().names().assign("loReqForm", Value::object(set));
    auto bar = ui::newobjAs<vxreqedit>("vxreqedit", "vxlivedesign");
    EXPECT_NE(bar, nullptr) << "made by name";
    return bar;
  }
  // No menu is opened on screen, so aboutToShow is emitted by hand on each child menu to have the
  // entries' states worked out afresh before one is read. A missing caption records a failure and
  // counts as not enabled.
  bool enabled(vxreqedit& bar, const char* caption) {
    for (QMenu* m : bar.findChildren<QMenu*>()) emit m->aboutToShow();
    QAction* a = bar.entry(caption);
    EXPECT_NE(a, nullptr) << caption;
    return a && a->isEnabled();
  }
  // A failed ASSERT leaves only this helper, not the calling test. No aboutToShow goes out here,
  // so the entry is triggered in the state it was last given.
  void choose(vxreqedit& bar, const char* caption) {
    QAction* a = bar.entry(caption);
    ASSERT_NE(a, nullptr) << caption;
    a->trigger();
  }
  // logOn copies this into AllowSpecial, so a test that wants it false must set it before that
  // call.
  bool special = true;
};

TEST_F(MenuBarTest, TheWindowAndViewEntries) {
  logOn(false);
  auto bar = editing(sales());
  auto& docked = dynamic_cast<cntreqtabs&>(set->Form1()->Tabs());
  auto& floating = dynamic_cast<cntreqtabs&>(set->Form2()->Tabs());
  choose(*bar, "Docked");
  EXPECT_FALSE(enabled(*bar, "Docked")) << "while docked";
  EXPECT_TRUE(enabled(*bar, "Undocked"));
  EXPECT_TRUE(enabled(*bar, "Side By Side"));
  choose(*bar, "Filter");
  EXPECT_EQ(docked.ActivePage(), 3) << "the docked frame while the floating Workbench is hidden";
  choose(*bar, "Undocked");
  EXPECT_TRUE(set->Form2()->isShown());
  EXPECT_TRUE(enabled(*bar, "Docked"));
  EXPECT_TRUE(enabled(*bar, "Side By Side"));
  choose(*bar, "Specify Output");
  EXPECT_EQ(floating.ActivePage(), 5) << "the floating Workbench while it shows";
  EXPECT_EQ(bar->menu("Debug")->menuAction()->isVisible(), false) << "not an administrator";
}

TEST_F(MenuBarTest, CustomProcessingOnFiveTabsChangesNothing) {
  special = false;
  logOn(false);
  auto bar = editing(sales());
  choose(*bar, "Docked");
  auto& docked = dynamic_cast<cntreqtabs&>(set->Form1()->Tabs());
  ASSERT_EQ(docked.count(), 5);
  docked.setActivePage(2);
  const int errors = rt::current().get<shell::ErrorsReported>().count;
  choose(*bar, "Custom Processing");
  EXPECT_EQ(docked.ActivePage(), 2);
  EXPECT_EQ(rt::current().get<shell::ErrorsReported>().count, errors);
  ASSERT_FALSE(host->texts(rt::Shown::Kind::Status).empty());
  EXPECT_NE(host->texts(rt::Shown::Kind::Status).back().find("does not offer"), std::string::npos);
}

TEST_F(MenuBarTest, SaveAlwaysRunOnlyWhenItsButtonRuns) {
  logOn(false);
  auto r = sales({}, false);  // no data items: Run and Preview cannot run
  auto menus = editing(r);
  EXPECT_FALSE(enabled(*menus, "Run..."));
  EXPECT_FALSE(enabled(*menus, "Preview"));
  shell::setSetting("rq_optbtn", text(""), false);
  // The command is given directly, past the greyed entry, so the refusal has to come from the
  // command itself: the editor stays open and rq_optbtn keeps what was put there just before.
  menus->choose(MenuCommand::Run);
  EXPECT_FALSE(set->released());
  EXPECT_EQ(shell::textSetting("rq_optbtn"), "");
  // Save with nothing pending still saves.
  set->Release();
  r = sales();
  menus = editing(r);
  // Written to the request without telling the form set, so the bar's Save button stays grey while
  // the menu's Save still has something to store.
  r->set("Description", text("Saved by the menu"));
  EXPECT_FALSE(bar().saveEnabled());
  choose(*menus, "Save");
  EXPECT_EQ(stored("Description"), "Saved by the menu");
  EXPECT_FALSE(bar().saveEnabled());
  EXPECT_EQ(bar().closeCaption(), "\\<Close");
  // A closing editor does nothing.
  set->Release();
  choose(*menus, "Undocked");
  EXPECT_FALSE(enabled(*menus, "Save"));
}

TEST_F(MenuBarTest, TheDebugMenuIsForAdministratorsAndSaysItIsNotHere) {
  logOn(true);
  auto bar = editing(sales());
  for (QMenu* m : bar->findChildren<QMenu*>()) emit m->aboutToShow();
  EXPECT_TRUE(bar->menu("Debug")->menuAction()->isVisible());
  host->clearShown();
  choose(*bar, "Turn Coverage On");
  choose(*bar, "Debugger");
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message),
            (std::vector<std::string>{"The coverage log is not available on this platform.",
                                      "The debugger is not available on this platform."}));
  // Every menu title has its access key.
  for (QAction* title : bar->actions()) EXPECT_TRUE(title->text().contains('&')) << title->text().toStdString();
  EXPECT_EQ(bar->entry("Save")->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_EQ(bar->entry("Help")->shortcut(), QKeySequence("F1"));
}

TEST_F(MenuBarTest, CutAndPasteInTheTitleBox) {
  logOn(false);
  auto r = sales();
  auto bar = editing(r);
  QWidget window;
  cntgeneral panel(&window);
  panel.resize(780, 200);
  panel.Requery(r);
  window.show();
  // Keyboard focus needs an active window; without one, setFocus would not make the title box the
  // application's focus widget, and the Edit entries would have no text box to work on.
  QApplication::setActiveWindow(&window);
  panel.txtDescription->setFocus();
  panel.txtDescription->selectAll();
  choose(*bar, "Cut");
  EXPECT_EQ(panel.txtDescription->text(), "");
  EXPECT_EQ(r->text("Description"), "") << "the request hears of it as of a keystroke";
  // The title Monthly came in with Requery, went to the clipboard with Cut and is read back from
  // there, so box and request both return to their starting value.
  choose(*bar, "Paste");
  EXPECT_EQ(panel.txtDescription->text(), "Monthly");
  EXPECT_EQ(r->text("Description"), "Monthly");
}

}  // namespace
}  // namespace workbench
