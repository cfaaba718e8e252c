// The request manager window on an offscreen screen: made by name from its class library, its list of
// requests, the keys, Esc through the dispatcher's question, the wait while it is shown, a shut-down
// request from the main screen, and the exchange objects across a hidden predecessor.

#include "reqmgr/rmxreqmgr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <filesystem>

#include "../model/fixtures.h"
#include "fakeapp.h"
#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "reqmgr/commandbars.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/state.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "systables/tabledef.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/newobj.h"
#include "runtime/functions.h"
#include <QTreeWidget>
#include "ui/activex.h"
#include "ui/mainscreen.h"
#include "ui/qthost.h"
#include "ui/showmodal.h"

namespace reqmgr::testing {
namespace {

using model::testing::Row;
using rt::Value;

Value text(const std::string& s) { return Value::text(s); }

// One row of the request table. The day is a day number, so a larger one is a later date. Every
// request belongs to ADMIN, which the test of the Delete key relies on when it changes the user.
Row request(const char* name, const char* desc, const char* type, const char* out, int32_t day) {
  return {{"rq_name", text(name)},     {"rq_desc", text(desc)},      {"rq_reqtype", text(type)},
          {"out_type", text(out)},     {"rq_date", Value::date(day)}, {"rq_user", text("ADMIN")},
          {"rq_type", text("Rpt")}};
}

// Prepares settings, manager state and an open request table, but no window. Each test makes its
// own, after adding a folder table or changing settings where the window has to find them when it
// opens.
class ManagerWindowTest : public shell::testing::ShellFixture {
 protected:
  ManagerWindowTest() {
    ui::testing::offscreenApp();
    // The pictures the installation ships, found in its BMPS folder.
    std::filesystem::current_path(KV_SOURCE_DIR "/data/files");
    set("pf_fltreq", text(""));
    set("vx_seclvl", text("*"));
    set("pf_user", text("ADMIN"));
    set("pf_name", text("Sample Data Set"));
    set("vx_title", text("Kelvane!"));
    set("pg_exitok", Value::logical(false));
    set("pg_config", text("NoConfig"));
    set("pf_impdr", text(dir.file("Imports")));  // opening the window makes it
    state_ = std::make_unique<ManagerState>();
    // The records are 1 CUSTLIST, 2 SALESSUM and 3 STOCKPIV, and tests address them by number.
    // Their dates run in another order, SALESSUM, STOCKPIV, CUSTLIST, so sorting by date visibly
    // changes the list.
    model::testing::makeSystemTable(dir.file("REQS.DBF"), systables::requestTable(),
                                    {request("CUSTLIST", "Customer list", "Detail", "Report-Columns", 2460300),
                                     request("SALESSUM", "Sales by region", "Summary", "Report-Summary", 2460100),
                                     request("STOCKPIV", "Stock pivot", "Summary", "Spreadsheet-XLS-Pivot Table", 2460200)},
                                    true);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    // The work area belongs to the session; this is a plain pointer to it. The window moves the
    // same area, which is how the tests see which request is current.
    table = &rt::session().use(dir.file("REQS.DBF"), o);
    table->goTop();
  }
  ~ManagerWindowTest() override {
    // Windows released by a test are destroyed here, since no event loop is left to deliver their
    // deferred deletion. It happens while the manager state still exists, as members go after this
    // body.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::filesystem::current_path(former_);
  }

  // The window as the driver makes it.
  rt::Value make(const char* last = "", const char* group = "") {
    // The first argument is the request to open on, the second the folder. With an empty folder
    // the window opens on the root, 'Requests'.
    shell::ObjectArgs args{text(last), text(group)};
    return shell::vxnewobj("rmxreqmgr", text("rmxlib"), args);
  }
  // Returns null when the object is not a Qt object of this window class. The pointer is borrowed:
  // the window ends through Release on the object, not by deleting the widget.
  static rmxreqmgr* widget(const rt::Value& object) {
    auto* ui = dynamic_cast<ui::UiObject*>(object.asObject().get());
    return ui ? qobject_cast<rmxreqmgr*>(ui->object()) : nullptr;
  }
  std::string positioned() const {
    // Past the last record a field would not name a request, so the end of the table gets a text
    // of its own that no expectation can match by accident.
    return table->eof() ? std::string("<eof>") : std::string(shell::text::trimAll(table->get("rq_name").asString()));
  }
  // A folder table with one top-level folder "Sales" (K00000001).
  void salesFolder(const char* file) {
    // The single row links the parent key "Requests" to the child key "K00000001", and requests
    // join the folder by carrying that child key in rq_group. Call this before making the window,
    // and select the request table again afterwards.
    model::testing::makeTable(dir.file(file), "REQ_TREE",
                              {{"grp_name", 'C', 30}, {"grp_nkey", 'C', 48}, {"grp_child", 'C', 30}, {"grp_ckey", 'C', 48},
                               {"grp_level", 'N', 3}, {"grp_sibord", 'N', 4}},
                              {{{"grp_name", text("Requests Root")}, {"grp_nkey", text("Requests")}, {"grp_child", text("Sales")},
                                {"grp_ckey", text("K00000001")}, {"grp_sibord", Value::number(1)}}});
  }
  static void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Delivers the key straight to the widget and returns when it has been handled, whatever has
    // the focus. A question raised by the key is therefore answered from the queue within this
    // call, so queue the answer first.
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &down);
  }

  std::filesystem::path former_ = std::filesystem::current_path();
  std::unique_ptr<ManagerState> state_;
  rt::WorkArea* table = nullptr;
};

TEST_F(ManagerWindowTest, ItOpensOnTheRequestsOfTheFolder) {
  rt::Value object = make("SALESSUM", "");
  ASSERT_EQ(object.type(), rt::Type::Object);
  rmxreqmgr* w = widget(object);
  ASSERT_NE(w, nullptr);
  ui::ListView* list = w->list();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->view(), ui::ListView::View::Details);
  QStandardItemModel* model = list->model();
  ASSERT_EQ(model->rowCount(), 3);
  ASSERT_EQ(model->columnCount(), 7);
  EXPECT_EQ(model->horizontalHeaderItem(5)->text(), "Date");
  // The list has seven columns but shows six: the last one stays in the model and is hidden in the
  // view.
  EXPECT_TRUE(list->detailsView()->isColumnHidden(6)) << "the Real Date column";
  EXPECT_EQ(model->item(2, 0)->text(), "STOCKPIV");
  EXPECT_EQ(model->item(2, 3)->text(), "SUMMARY");
  // Opened with SALESSUM, the second record, so the selection starts on row 1 instead of row 0.
  EXPECT_EQ(list->detailsView()->currentIndex().row(), 1) << "the request it was opened with";
  EXPECT_EQ(positioned(), "SALESSUM");
  EXPECT_EQ(w->windowTitle().toStdString(), "Request Manager - Requests");
  EXPECT_EQ(w->listBar()->text().toStdString(), "Requests in 'Requests'");
  auto panels = w->statusBar()->findChildren<QLabel*>();
  ASSERT_GE(panels.size(), 3);
  EXPECT_EQ(w->statusBar()->findChild<QLabel*>("Panel1")->text().toStdString(), "Request(s): 3");
  EXPECT_EQ(w->statusBar()->findChild<QLabel*>("Panel2")->text().toStdString(), "User: ADMIN");
  EXPECT_EQ(w->statusBar()->findChild<QLabel*>("Panel3")->text().toStdString(), "Report Set: Sample Data Set");
  EXPECT_GE(w->minimumHeight(), 500);
  EXPECT_EQ(w->treeIcons() ? 1 : 0, 1);

  // The properties and methods, by name in any letter case.
  rt::Value v;
  // The name is given in capitals here and in mixed case below; both lookups have to find their
  // property.
  ASSERT_TRUE(object.asObject()->getProperty("LMENU_RUN_ENABLED", v));
  EXPECT_TRUE(v.asLogical());
  ASSERT_TRUE(object.asObject()->getProperty("cCurrentKey", v));
  EXPECT_EQ(v.asString(), "Requests");
  EXPECT_GT(w->logic().props().number("nxtwips"), 0);
  ui::testing::shoot(*w, "request-manager");
  rt::Value ignored;
  // Called while the tree is on show, this folds it away: the tree is left 2 wide and the list
  // moves to x = 1.
  EXPECT_TRUE(object.asObject()->callMethod("SHOWREQUESTTREE", {}, ignored));
  EXPECT_EQ(w->tree()->width(), 2);
  EXPECT_EQ(w->list()->x(), 1);

  // Down moves the selection and the request table with it; a heading click sorts.
  w->show();
  // From row 1 to row 2, which is STOCKPIV. The table must follow, because the commands work on
  // its current record.
  press(list->detailsView(), Qt::Key_Down);
  EXPECT_EQ(list->detailsView()->currentIndex().row(), 2);
  EXPECT_EQ(positioned(), "STOCKPIV");
  // Emitting the header's signal stands for a click on the Date heading. The days 2460100,
  // 2460200, 2460300 put SALESSUM first, STOCKPIV second and CUSTLIST last.
  emit list->detailsView()->header()->sectionClicked(5);
  EXPECT_EQ(model->item(0, 0)->text(), "SALESSUM") << "by date";
  EXPECT_FALSE(model->horizontalHeaderItem(5)->icon().isNull()) << "the arrow on Date";
  EXPECT_EQ(positioned(), "STOCKPIV") << "sorting keeps the request";
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, WithoutAScreenItIsRecordedAndClosedWithNoVerb) {
  rt::Value object = make("CUSTLIST", "");
  rt::Value ignored;
  // The fixture's host has no screen, so Show returns instead of waiting for a user, and the
  // window is found closed afterwards.
  ASSERT_TRUE(object.asObject()->callMethod("Show", {Value::number(1)}, ignored));
  EXPECT_TRUE(ManagerState::done()) << "closed with no pending verb ends the manager";
  bool recorded = false;
  // Title and request count must be found in the same recorded form; two separate entries holding
  // one each would not do.
  for (const rt::Shown& s : host->shown())
    if (s.kind == rt::Shown::Kind::Form && s.title.find("Request Manager") != std::string::npos &&
        s.text.find("Request(s): 3") != std::string::npos)
      recorded = true;
  EXPECT_TRUE(recorded);
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, EscAsksThroughTheDispatcher) {
  rt::Value object = make("CUSTLIST", "");
  rmxreqmgr* w = widget(object);
  w->show();
  // The question is asked while the key is being handled, so its answer is queued beforehand. "No"
  // has to leave both the window and the current request as they were.
  host->queue({rt::Answer::caption("No")});
  press(w->list()->detailsView(), Qt::Key_Escape);
  EXPECT_FALSE(ManagerState::done());
  EXPECT_TRUE(w->isVisible()) << "answered No, the window stays on the same request";
  EXPECT_EQ(positioned(), "CUSTLIST");
  EXPECT_NE(lastMessage().find("Are you sure you want to exit"), std::string::npos);
  host->queue({rt::Answer::caption("Yes")});
  press(w->list()->detailsView(), Qt::Key_Escape);
  EXPECT_TRUE(ManagerState::done());
  EXPECT_FALSE(w->isVisible());
  rt::Value ignored;
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, AHiddenPredecessorLeavesTheManagerAndTheExchangeObjects) {
  // Declared before the windows, so these classes are still there when the windows made from them
  // are gone.
  const FakeExchangeClasses exchange;
  rt::Value first = make("CUSTLIST", "");
  rt::Value held;
  ASSERT_TRUE(host->screen().getProperty("_vxExp", held));
  // Keeping a reference makes the later comparison meaningful: while it is held, no new object can
  // take the same address and pass for the old one.
  rt::ObjectRef exporter = held.asObject();
  ASSERT_NE(exporter, nullptr);
  rt::Value ignored;
  first.asObject()->callMethod("Hide", {}, ignored);  // the dispatcher, before a run
  rt::Value second = make("CUSTLIST", "");
  // The hidden window is discarded only after its successor exists. Unlike a window closed by the
  // user, it must neither end the manager nor take the shared exchange objects with it.
  first.asObject()->callMethod("Release", {}, ignored);
  first = rt::Value();
  EXPECT_FALSE(ManagerState::done()) << "discarding the hidden window is no close";
  ASSERT_TRUE(host->screen().getProperty("_vxExp", held));
  EXPECT_EQ(held.asObject(), exporter) << "the successor keeps the run's exchange objects";
  second.asObject()->callMethod("Release", {}, ignored);
  // The manager's run ends: its exchange objects go with it.
  state_.reset();
  ASSERT_TRUE(host->screen().getProperty("_vxExp", held));
  EXPECT_TRUE(held.isNull());
}

TEST_F(ManagerWindowTest, ClosingTheMainScreenWhileItIsShownEndsTheProgram) {
  auto qtHost = std::make_shared<ui::QtHost>();
  // This test needs a host that really shows windows and waits, so the recording host is swapped
  // out. The last line puts it back, before the main screen built on the Qt host is destroyed.
  t->setHost(qtHost);
  ui::MainScreen screen(*qtHost);
  screen.show();
  rt::Value object = make("CUSTLIST", "");
  ManagerState::setInManagerWindow(true);
  // Show does not return while the window is open, so the close is queued first. A zero timer
  // fires from the event loop that runs inside Show.
  QTimer::singleShot(0, [&] { screen.close(); });
  rt::Value ignored;
  object.asObject()->callMethod("Show", {Value::number(1)}, ignored);
  EXPECT_TRUE(ManagerState::done());
  // Closing the main screen ends more than the manager: the setting that ends the program is set
  // too.
  EXPECT_TRUE(shell::flagSetting("vx_done"));
  EXPECT_FALSE(screen.isVisible());
  object.asObject()->callMethod("Release", {}, ignored);
  t->setHost(host);
}


// The bars: an entry by name, whether it is shown, enabled and checked once its menu is refreshed.
std::shared_ptr<CommandEntry> entry(rmxreqmgr* w, const char* pad, const char* name) {
  // Whether an entry is shown, enabled or checked is worked out by the refresh, not when a setting
  // changes. Fetch the entry through this helper again after every change, or the answer may be
  // the earlier one.
  w->bars()->RefreshCommandbars();
  return w->bars()->entry(pad, name);
}

TEST_F(ManagerWindowTest, TheBarsFollowTheCommandState) {
  rt::Value object = make("CUSTLIST", "");
  rmxreqmgr* w = widget(object);
  ASSERT_NE(w->bars(), nullptr);
  w->show();
  CommandBars& bars = *w->bars();
  // The seven mirrors push into their buttons at once.
  for (auto [flag, button] : {std::pair{"lmenu_run_enabled", "_run"}, std::pair{"lmenu_preview_enabled", "_preview"},
                              std::pair{"lmenu_new_enabled", "_new"}, std::pair{"lmenu_design_enabled", "_edit"},
                              std::pair{"lmenu_delete_enabled", "_delete"}}) {
    // No refresh follows the assignment, so the button itself must change at once.
    ASSERT_TRUE(object.asObject()->setProperty(flag, Value::logical(false)));
    EXPECT_FALSE(bars.button(button)->action->isEnabled()) << flag;
  }
  object.asObject()->setProperty("lmenu_datadict_visible", Value::logical(true));
  bars.RefreshCommandbars();  // a hidden button is never enabled
  object.asObject()->setProperty("lmenu_dataitems_enabled", Value::logical(false));
  // Two flags drive the one _dictionary button, data items and data dictionary, and the later
  // assignment decides. Here false then true leaves it enabled, and the next false disables it
  // again.
  object.asObject()->setProperty("lmenu_datadict_enabled", Value::logical(true));
  EXPECT_TRUE(bars.button("_dictionary")->action->isEnabled()) << "the flag assigned last";
  object.asObject()->setProperty("lmenu_dataitems_enabled", Value::logical(false));
  EXPECT_FALSE(bars.button("_dictionary")->action->isEnabled());

  // Re-indexing is offered exactly while System Administrator is not, and only with full access.
  EXPECT_FALSE(entry(w, "toolsbar", "_systemadmin")->action->isVisible());
  // With full access "*" the entry is shown. For the level "user" set below it disappears, and so
  // does the repair entry of the Help menu.
  EXPECT_TRUE(entry(w, "toolsbar", "_reindex")->action->isVisible());
  set("vx_seclvl", text("user"));
  EXPECT_FALSE(entry(w, "toolsbar", "_reindex")->action->isVisible());
  EXPECT_FALSE(entry(w, "helpbar", "_repair")->action->isVisible());
  set("vx_seclvl", text("*"));

  // Exactly one icon view is checked, in the menu and in the View button's list; Details shows details.
  for (int n : {1, 2, 3, 4}) {
    const char* names[] = {"_largeicons", "_smallicons", "_list", "_details"};
    // The names stand in the order of nViewType, so view n is names[n - 1]; 3 is _list, for
    // example. The loop ends with 4, which is why the list is in the details view afterwards.
    entry(w, "viewbar", names[n - 1])->action->trigger();
    int checked = 0, listChecked = 0;
    // A checked action adds 1, so the sum is exactly 1 only when the previous view lost its mark
    // as the new one gained it. The View button's own list is counted separately, as it has its
    // own actions.
    for (const char* name : names) checked += entry(w, "viewbar", name)->action->isChecked();
    for (const auto& e : bars.button("_view")->list) listChecked += e->action->isChecked();
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(listChecked, 1);
    EXPECT_EQ(w->logic().props().number("nViewType"), n);
  }
  EXPECT_EQ(w->list()->view(), ui::ListView::View::Details);

  // The Toolbar entry follows the toolbar; Description Bar flips each bar on its own.
  entry(w, "viewbar", "_toolbar")->action->trigger();
  EXPECT_FALSE(bars.toolBarVisible());
  EXPECT_FALSE(entry(w, "viewbar", "_toolbar")->action->isChecked());
  // Hiding one bar makes the two disagree before the command runs. Flipping each then shows the
  // tree's bar and hides the list's; setting both to one common state would make them equal and
  // fail the check.
  w->treeBar()->hide();
  entry(w, "viewbar", "_descriptionbar")->action->trigger();
  EXPECT_TRUE(w->treeBar()->isVisible() != w->listBar()->isVisible()) << "they still disagree";
  EXPECT_FALSE(entry(w, "viewbar", "_descriptionbar")->action->isVisible()) << "no Description Bar entry without logon";
  EXPECT_TRUE(entry(w, "viewbar", "_requesttree")->action->isChecked());

  // By name, as the configuration program reaches them.
  rt::Value menu, pad, run;
  // The path goes object by object, MainMenu, then FileBar, then _run, so each level has to offer
  // the next as a property.
  ASSERT_TRUE(object.asObject()->getProperty("MainMenu", menu));
  ASSERT_TRUE(menu.asObject()->getProperty("FileBar", pad));
  ASSERT_TRUE(pad.asObject()->getProperty("_run", run));
  rt::Value caption;
  ASSERT_TRUE(run.asObject()->getProperty("Caption", caption));
  EXPECT_EQ(caption.asString(), "&Run...");
  ui::testing::shoot(*w, "request-manager-bars");
  rt::Value ignored;
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, KeysReachTheMenusAndTheKeyMapOnce) {
  rt::Value object = make("CUSTLIST", "");
  rmxreqmgr* w = widget(object);
  w->show();
  QTreeView* list = w->list()->detailsView();
  QMenu* opened = nullptr;
  for (auto [key, pad] : {std::pair{Qt::Key_F, "FileBar"}, std::pair{Qt::Key_T, "toolsbar"}}) {
    QMenu* menu = w->bars()->pad(pad);
    // The menu reports itself as it is about to open, which shows which one the key reached. It is
    // hidden again in each round so the next key starts with no menu open.
    QObject::connect(menu, &QMenu::aboutToShow, [&opened, menu] { opened = menu; });
    press(list, key, Qt::AltModifier);
    EXPECT_EQ(opened, menu) << pad;
    menu->hide();
  }
  press(list, Qt::Key_X, Qt::AltModifier);
  // Alt+X opens neither of the two menus tried above by name; it is expected to make the File
  // title the active one in the menu bar.
  EXPECT_EQ(w->bars()->menuBar()->activeAction(), w->bars()->pad("FileBar")->menuAction());
  // Ctrl+R runs through the key map alone: the shortcut text binds no key, and the run is dispatched once.
  for (QAction* a : w->findChildren<QAction*>()) EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
  std::vector<std::string> runs;
  // Replaces the step that would carry out a verb, and notes the verb with the request current at
  // that moment. The lambda refers to a local vector, so it has to be cleared before the test
  // ends.
  runVerbStep() = [&runs](std::string_view verb) {
    runs.push_back(std::string(verb) + " " + std::string(shell::text::trimAll(ManagerState::currentRequest())));
    return std::string(kDone);
  };
  // The dispatcher reaches the window through the manager state, and needs it to hide the window
  // for the run.
  ManagerState::setWindow(object);
  press(list, Qt::Key_Down);
  press(list, Qt::Key_R, Qt::ControlModifier);
  // Down moved from CUSTLIST to SALESSUM, so the run takes the selected request and not the one
  // the window opened with. A second dispatch would show up as a second element.
  EXPECT_EQ(runs, std::vector<std::string>{"RUN SALESSUM"});
  EXPECT_FALSE(w->isVisible()) << "the dispatcher hid the window for the run";
  runVerbStep() = nullptr;
  ManagerState::setWindow(rt::Value::null(rt::Type::Object));
}

TEST_F(ManagerWindowTest, TheHelpMenuAndTheSitesRefresh) {
  rt::scriptState().programPath.push_back(dir.path());
  // The site's program reaches the window by the name wndreqmanager and turns one flag off. That
  // is why the window is registered with the manager state before the configuration is switched
  // on.
  dir.write("sitecfg.prg",
            "PARAMETERS lcEvent\n"
            "IF lcEvent == \"REQUEST MANAGER REFRESH\"\n  wndreqmanager.LMENU_RUN_ENABLED = .F.\nENDIF\nRETURN\n");
  rt::Value object = make("CUSTLIST", "");
  rmxreqmgr* w = widget(object);
  ManagerState::setWindow(object);
  set("pg_config", text("sitecfg"));
  // The site's value survives the refresh that calls its program, so the window's own values have
  // to be set before the site is asked, not after.
  w->rq_readwhen();
  EXPECT_FALSE(w->logic().props().flag("lmenu_run_enabled")) << "what the site set stands";
  EXPECT_FALSE(w->bars()->button("_run")->action->isEnabled());
  set("pg_config", text("NoConfig"));
  // Without the site's program the same refresh sets the flag again. A site's change lasts for one
  // refresh and must be made anew in each.
  w->rq_readwhen();
  EXPECT_TRUE(w->logic().props().flag("lmenu_run_enabled")) << "until the next refresh";

  // Technical Support needs the installation's SUPPORT.HTM; Help opens the help document.
  set("vx_homedir", text(dir.path()));
  EXPECT_FALSE(entry(w, "helpbar", "_menuItem3")->action->isEnabled());
  // Written while the window is already open: the file is looked for at the refresh, so the entry
  // becomes available without a new window.
  dir.write("support.htm", "<html></html>");
  EXPECT_TRUE(entry(w, "helpbar", "_menuItem3")->action->isEnabled());
  set("pg_helpdoc", text("kelvane-help.html"));
  entry(w, "helpbar", "_help")->action->trigger();
  bool opened = false;
  // The host records what would be opened instead of opening it, so the help document is found
  // among the shown entries.
  for (const rt::Shown& s : host->shown())
    if (s.kind == rt::Shown::Kind::Open && s.text.find("kelvane-help.html") != std::string::npos) opened = true;
  EXPECT_TRUE(opened);
  ManagerState::setWindow(rt::Value::null(rt::Type::Object));
  rt::Value ignored;
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, TheTreeListsAFolderReachedFromTheKeyboard) {
  salesFolder("TREE.DBF");
  // SALESSUM is put into the folder before the window is made. The root then lists CUSTLIST and
  // STOCKPIV, and Sales lists one request.
  table->goTo(2);
  table->replace("rq_group", text("K00000001"));
  rt::session().select(table->number());
  rt::Value object = make("CUSTLIST", "");
  rmxreqmgr* w = widget(object);
  w->show();
  QTreeWidget* tree = w->tree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "Search Results");
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(w->list()->model()->rowCount(), 2) << "the root lists its own requests";
  w->list()->detailsView()->setFocus();
  press(w->list()->detailsView(), Qt::Key_Tab);
  EXPECT_EQ(w->focusWidget(), tree) << "Tab goes from the list to the tree";
  tree->setCurrentItem(tree->topLevelItem(0));
  // Down goes to the next visible item, so this also shows that the root is already unfolded when
  // the window opens. Moving onto the folder is enough to load its list; no click or Enter is
  // needed.
  press(tree, Qt::Key_Down);
  EXPECT_EQ(tree->currentItem()->text(0), "Sales");
  EXPECT_EQ(w->list()->model()->rowCount(), 1);
  EXPECT_EQ(w->list()->model()->item(0, 0)->text(), "SALESSUM");
  EXPECT_EQ(w->windowTitle().toStdString(), "Request Manager - Sales");
  EXPECT_EQ(w->listBar()->text().toStdString(), "Contents of 'Sales'");
  // The table now stands on the folder's first request, since CUSTLIST, on which the window
  // opened, is not listed here.
  EXPECT_EQ(positioned(), "SALESSUM");
  EXPECT_EQ(ManagerState::folder(), "K00000001") << "the driver's next window opens here";
  EXPECT_TRUE(w->logic().props().flag("lmenu_renamefolder_enabled"));
  // A row chosen in the list takes the folder commands away; Tab back into the tree brings them back.
  QApplication::setActiveWindow(w);  // focus events reach the active window only
  w->list()->detailsView()->setFocus();
  // Selecting a row makes the request the target of the commands. The highlighted folder stays the
  // same in the tree, so returning there has to switch the folder commands on again by itself.
  w->logic().selectRow(0);
  EXPECT_FALSE(w->logic().props().flag("lmenu_renamefolder_enabled"));
  press(w->list()->detailsView(), Qt::Key_Tab);
  ASSERT_EQ(w->focusWidget(), tree);
  EXPECT_TRUE(w->logic().props().flag("lmenu_renamefolder_enabled")) << "Sales is still the highlighted folder";
  ui::testing::shoot(*w, "request-manager-folder");
  rt::Value ignored;
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, FolderKeysAndTheNewFolderDialog) {
  salesFolder("TREE2.DBF");
  rt::session().select(table->number());
  rt::Value object = make("CUSTLIST", "");
  rmxreqmgr* w = widget(object);
  w->show();
  QTreeWidget* tree = w->tree();
  // Returns the text of the last wait message, or an empty string when there was none. Clear the
  // recorded entries before each key, or a message of an earlier case is returned.
  auto lastWait = [&] {
    std::string t;
    for (const rt::Shown& s : host->shown())
      if (s.kind == rt::Shown::Kind::Wait) t = s.text;
    return t;
  };
  // Each row sets log-on and the right to delete folders, picks a top-level node and gives the
  // message expected. The first row shows the order of the checks: without the right, even the
  // root gives the access message and not the one about the main folder.
  struct Case {
    bool login, delRight;
    int node;  // 0 root, 1 search results
    const char* said;
  } cases[] = {{true, false, 0, "You do not have access to delete folders"},
               {false, false, 0, "The main Requests folder cannot be deleted"},
               {false, false, 1, ""}};
  for (const Case& c : cases) {
    set("pg_uselogin", Value::logical(c.login));
    set("vx_seclvl", text(c.login ? "user" : "*"));
    set("lg_delfdr", Value::logical(c.delRight));
    host->clearShown();
    tree->setCurrentItem(tree->topLevelItem(c.node));
    press(tree, Qt::Key_Delete);
    EXPECT_EQ(lastWait(), c.said);
  }
  set("pg_uselogin", Value::logical(false));
  set("vx_seclvl", text("*"));
  // Sales has no subfolders, so this deletion gets as far as the question. With "No" waiting in
  // the queue the folder must still be there.
  tree->setCurrentItem(tree->topLevelItem(0)->child(0));
  host->queue({rt::Answer::caption("No")});
  press(tree, Qt::Key_Delete);
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1) << "a folder without children asks first";
  EXPECT_NE(lastMessage().find("Delete Folder"), std::string::npos);

  // New Folder under Sales, typed into the dialog.
  ui::queueFormStep([](QDialog& form) {
    // This step runs while the dialog is open, inside the vxmngfdr call below, so it is queued
    // before that call. A failed ASSERT in it leaves only the lambda, not the test.
    auto* name = form.findChild<QLineEdit*>();
    ASSERT_NE(name, nullptr);
    name->setText("North");
    for (auto* b : form.findChildren<QPushButton*>())
      if (b->text().remove('&') == "OK") b->click();
  });
  // Sales is still the current node, so North becomes its child and not a second folder beneath
  // the root.
  w->vxmngfdr("NEW");
  ASSERT_EQ(tree->topLevelItem(0)->child(0)->childCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->child(0)->text(0), "North");
  EXPECT_EQ(tree->currentItem()->text(0), "Sales") << "the selection survives the reload";
  rt::Value ignored;
  object.asObject()->callMethod("Release", {}, ignored);
}

// An action of a menu by its caption (access keys left out), in the menu or one of its lists.
QAction* action(QMenu* menu, const QString& caption) {
  // Searches depth first and returns the first exact match, or null. An entry is compared before
  // its own list is entered, so "Send To" finds the entry itself, while "PDF" is found inside its
  // list.
  for (QAction* a : menu->actions()) {
    if (a->text().remove('&').trimmed() == caption) return a;
    if (a->menu())
      if (QAction* inner = action(a->menu(), caption)) return inner;
  }
  return nullptr;
}

TEST_F(ManagerWindowTest, TheRightClickMenusFollowTheFlags) {
  salesFolder("TREE3.DBF");
  rt::session().select(table->number());
  rt::Value object = make("CUSTLIST", "");
  rmxreqmgr* w = widget(object);
  ManagerState::setWindow(object);
  std::vector<std::string> runs;
  runVerbStep() = [&runs](std::string_view verb) {
    runs.push_back(std::string(verb));
    return std::string(kDone);
  };
  // The caller owns the menu that requestMenu returns. Its entries take their state from the flags
  // as it is built, so a changed flag shows in a newly built menu.
  std::unique_ptr<QMenu> menu(w->requestMenu());
  // A full-access user on a selected report request: every request command can be chosen.
  for (const char* caption : {"Run", "Preview", "Send To", "Edit", "Data Items...", "Filter...", "Sort/Group...",
                              "Output...", "Count", "Export...", "Add to Batch...", "Save As...", "Delete",
                              "Move Request", "Report Contents...", "Properties..."}) {
    ASSERT_NE(action(menu.get(), caption), nullptr) << caption;
    EXPECT_TRUE(action(menu.get(), caption)->isEnabled()) << caption;
  }
  // Triggering an entry goes through the dispatcher to the recorder above. Each target has its own
  // verb: PDF gives RUN-PDF and the data browser RUN-BROWSE.
  action(menu.get(), "PDF")->trigger();
  action(menu.get(), "Data Browser...")->trigger();
  EXPECT_EQ(runs, (std::vector<std::string>{"RUN-PDF", "RUN-BROWSE"})) << "Send To runs to that target";
  // The enabled flag for Count stays on and only the visible flag is cleared; the entry must still
  // come out disabled.
  w->logic().props().setFlag("lmenu_count_visible", false);
  menu.reset(w->requestMenu());
  EXPECT_FALSE(action(menu.get(), "Count")->isEnabled()) << "enabled and visible both count";
  // Move Request: the current request goes into the folder, numbered in its menu.
  ASSERT_NE(action(menu.get(), "1 Sales"), nullptr);
  EXPECT_FALSE(action(menu.get(), "0 Requests")->isEnabled()) << "the root is on show";
  // CUSTLIST, record 1, is the current request and moves to Sales. The root's list shrinks from
  // three rows to two, and the table is sent back to record 1 to read the folder key it was given.
  action(menu.get(), "1 Sales")->trigger();
  EXPECT_EQ(w->list()->model()->rowCount(), 2);
  table->goTo(1);
  EXPECT_EQ(shell::text::trimAll(table->get("rq_group").asString()), "K00000001");
  // Shift+F10 in the list opens the same menu as the context-menu key.
  auto shown = [w] {
    int n = 0;
    // Counts the open menus that are direct children of the window, so the lists inside a menu are
    // not counted as further menus.
    for (QMenu* m : w->findChildren<QMenu*>("shortcut", Qt::FindDirectChildrenOnly)) n += m->isVisible();
    return n;
  };
  EXPECT_EQ(shown(), 0);
  press(w->list()->detailsView(), Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(shown(), 1);
  for (QMenu* m : w->findChildren<QMenu*>("shortcut", Qt::FindDirectChildrenOnly)) m->close();
  // The folder menu for the root: no rename or delete.
  w->tree()->setCurrentItem(w->tree()->topLevelItem(0));
  std::unique_ptr<QMenu> folders(w->folderMenu());
  EXPECT_TRUE(action(folders.get(), "New Folder")->isEnabled());
  EXPECT_FALSE(action(folders.get(), "Rename Folder")->isEnabled());
  EXPECT_FALSE(action(folders.get(), "Delete Folder")->isEnabled());
  runVerbStep() = nullptr;
  ManagerState::setWindow(rt::Value::null(rt::Type::Object));
  rt::Value ignored;
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, RequestsDroppedOnAFolderMoveThere) {
  salesFolder("TREE4.DBF");
  rt::session().select(table->number());
  rt::Value object = make("CUSTLIST", "");
  rmxreqmgr* w = widget(object);
  w->show();
  QTreeWidget* tree = w->tree();
  QTreeView* details = w->list()->detailsView();
  // Looks through all levels of the tree for an exact caption and returns null when nothing
  // matches.
  auto node = [&](const QString& caption) -> QTreeWidgetItem* {
    auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  };
  ASSERT_NE(node("Sales"), nullptr);
  ASSERT_NE(w->findChild<QObject*>("requestDrag"), nullptr);
  // Reads the folder key of all three records in record order. It leaves the table on record 3.
  auto groups = [&] {
    std::vector<std::string> g;
    for (uint32_t r = 1; r <= 3; ++r) {
      table->goTo(r);
      g.push_back(std::string(shell::text::trimAll(table->get("rq_group").asString())));
    }
    return g;
  };
  // A drag: pressed in the list (or not), dragged over the tree to `at`, dropped there.
  auto drag = [&](bool fromList, QPoint at) {
    // Plays one whole drag and returns whether a move was offered on the way. The press in the
    // list reduces the selection to the row under the mouse, so all rows are selected again after
    // it; otherwise only one request would be dragged.
    details->selectAll();
    if (fromList) {
      const QPoint p = details->visualRect(w->list()->model()->index(0, 0)).center();
      QMouseEvent down(QEvent::MouseButtonPress, p, details->viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(details->viewport(), &down);
      details->selectAll();
    }
    QMimeData data;
    // Handed to the tree's drop handling as the drag manager would hand them (offscreen there is none).
    QObject* drops = w->findChild<QObject*>("requestDrag");
    QDragMoveEvent over(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The event starts out ignored, so an accepted one can only come from the drop handling
    // itself. The handler must also choose the move out of the two actions it is offered.
    over.ignore();
    drops->eventFilter(tree->viewport(), &over);
    const bool offered = over.isAccepted() && over.dropAction() == Qt::MoveAction;
    // The drop is sent even where none was offered. A refused place must therefore leave the table
    // alone too, not just show the right cursor.
    QDropEvent drop(QPointF(at), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drops->eventFilter(tree->viewport(), &drop);
    return offered;
  };
  const QPoint sales = tree->visualItemRect(node("Sales")).center();
  const QPoint results = tree->visualItemRect(node("Search Results")).center();
  // Two pixels above the lower edge of the tree, below its few items, so that no folder lies under
  // the point.
  const QPoint empty(5, tree->viewport()->height() - 2);
  const std::vector<std::string> none = {"", "", ""};
  // The one case that moves stands last, so the refused ones all start from requests without a
  // folder. The third case follows two drags begun in the list, which shows that an earlier press
  // does not count for a later drag.
  struct Case {
    const char* how;
    bool fromList;
    QPoint at;
    bool runOnly;
    bool moves;
  } cases[] = {{"on Search Results", true, results, false, false},
               {"on empty space", true, empty, false, false},
               {"a drag that began elsewhere", false, sales, false, false},
               {"by a run-only user", true, sales, true, false},
               {"three rows on Sales", true, sales, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    set("pg_uselogin", Value::logical(c.runOnly));
    set("lg_runtime", Value::logical(c.runOnly));
    // The offer and the stored folder keys are checked separately: the user must see the same
    // thing that the drop then does.
    EXPECT_EQ(drag(c.fromList, c.at), c.moves) << "the move effect is offered only where a drop moves";
    EXPECT_EQ(groups(), c.moves ? std::vector<std::string>(3, "K00000001") : none);
  }
  EXPECT_EQ(w->list()->model()->rowCount(), 0) << "moved away from the root on show";
  rt::Value ignored;
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, DelAsksAsTheDeleteCommandOrSaysWhyNot) {
  rt::Value object = make("CUSTLIST", "");
  rmxreqmgr* w = widget(object);
  QTreeView* details = w->list()->detailsView();
  // Each row combines security level, user and run-only log-on with the outcome. The level "*"
  // makes up for not being the owner, but a run-only log-on denies even that level.
  struct Case {
    const char* how;
    const char* level;
    const char* user;
    bool runOnly;
    bool asks;
  } cases[] = {{"the owner", "user", "ADMIN", false, true},
               {"another user's request", "user", "BOB", false, false},
               {"an administrator", "*", "BOB", false, true},
               {"a run-only user with log-on", "*", "ADMIN", true, false},
               {"an id that begins with the owner's", "user", "ADMINX", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    set("vx_seclvl", text(c.level));
    set("pf_user", text(c.user));
    set("pg_uselogin", Value::logical(c.runOnly));
    set("lg_runtime", Value::logical(c.runOnly));
    host->clearShown();
    // Queued only where a question is expected, so no answer is left over for a later case.
    if (c.asks) host->queue(rt::Answer::caption("No"));
    press(details, Qt::Key_Delete);
    const std::vector<std::string> waits = host->texts(rt::Shown::Kind::Wait);
    if (c.asks) {
      // An ASSERT and not an EXPECT, because front() on an empty list is undefined.
      ASSERT_FALSE(messages().empty()) << "the Delete command's question";
      EXPECT_NE(messages().front().find("CUSTLIST"), std::string::npos) << messages().front();
      EXPECT_TRUE(waits.empty());
    } else {
      EXPECT_TRUE(messages().empty()) << lastMessage();
      // The last case depends on a whole comparison: ADMIN is the beginning of ADMINX, and a
      // comparison of beginnings would take the two for the same user.
      EXPECT_EQ(waits, std::vector<std::string>{"You do not have access to delete this Request"});
    }
    table->goTo(1);
    EXPECT_EQ(positioned(), "CUSTLIST") << "nothing is deleted";
  }
  rt::Value ignored;
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, PropertiesContentsAndCommentsOpenOnTheCurrentRequest) {
  auto app = std::make_shared<FakeApp>();
  // The dialogs get their request object from the application object on the screen, so a fake one
  // is put there before the commands run and taken away at the end.
  rt::current().host().screen().setProperty("oVX", Value::object(app));
  std::vector<std::pair<rt::ObjectRef, int>> opened;
  // The real dialog class is replaced by an empty QDialog, and the factory notes the request
  // object and the number it is opened with. It refers to a local vector, so the class is removed
  // again before the test ends.
  shell::classes().add("vxreqprops", "vxworkbench", ui::qtClass("vxreqprops", [&](shell::ObjectArgs& a) -> QObject* {
                         opened.emplace_back(a.at(0).asObject(), static_cast<int>(a.at(1).asNumber()));
                         return new QDialog;
                       }));
  rt::Value object = make("CUSTLIST", "");
  rmxreqmgr* w = widget(object);
  set("ed_change", Value::logical(true));
  // One dialog is accepted and the other rejected. Each step is queued before its command, since
  // the command does not return until its dialog is closed.
  ui::queueFormStep([](QDialog& d) { d.accept(); });
  w->command("showprops");
  ui::queueFormStep([](QDialog& d) { d.reject(); });
  w->command("showcontents");
  ASSERT_EQ(opened.size(), 2u);
  // The dialog gets the object the application handed out, not a copy, and that object was asked
  // for by the name of the current request.
  EXPECT_EQ(opened[0].first, app->requests->request);
  EXPECT_EQ(opened[0].second, 1) << "General";
  EXPECT_EQ(opened[1].second, 3) << "Summary";
  EXPECT_EQ(app->requests->asked, (std::vector<std::string>{"CUSTLIST", "CUSTLIST"}));
  EXPECT_EQ(app->requests->request->updates, 0) << "the dialog saves on OK; nothing is written twice";
  // The setting was switched on before the first dialog, so the commands are what cleared it.
  EXPECT_FALSE(shell::flagSetting("ed_change"));
  EXPECT_EQ(positioned(), "CUSTLIST") << "the list loaded again on the same request";
  shell::classes().remove("vxreqprops");

  // F8 opens the comment window while comments are offered, and does nothing while they are hidden.
  auto shared = std::make_shared<std::vector<std::string>>();  // the function outlives the test in the registry
  std::vector<std::string>& comments = *shared;
  rt::functions().add({"vxcommnt", 2, 3, [shared](std::vector<rt::CallArg>& a) {
                         shared->push_back(a.at(0).value.asString() + "|" + a.at(1).value.asString());
                         return Value::logical(true);
                       }});
  set("lb_request", text("REPORT"));
  // Only the visible flag differs between the two presses of F8. Enabled on its own must not open
  // the window, the same rule as for the menu entries.
  w->logic().props().setFlag("lmenu_comments_enabled", true);
  w->logic().props().setFlag("lmenu_comments_visible", false);
  press(w->list()->detailsView(), Qt::Key_F8);
  EXPECT_TRUE(comments.empty());
  w->logic().props().setFlag("lmenu_comments_visible", true);
  press(w->list()->detailsView(), Qt::Key_F8);
  // The first argument names the field to edit, with its alias, and the second is the title: the
  // label REPORT appears as "Report", followed by the request name.
  EXPECT_EQ(comments, std::vector<std::string>{"Rpt_Rqst.RQ_NOTES|Report CUSTLIST"});
  rt::current().host().screen().setProperty("oVX", Value());
  rt::Value ignored;
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, TheLargeIconViewShowsLargePictures) {
  rt::Value object = make("CUSTLIST", "");
  rmxreqmgr* w = widget(object);
  int widest = 0;
  // An icon may hold several sizes, so the largest decides. Exactly 32 is expected: a smaller
  // value would mean that only small pictures were loaded.
  for (const QSize& size : w->list()->model()->item(0, 0)->icon().availableSizes()) widest = std::max(widest, size.width());
  EXPECT_EQ(widest, 32);
  rt::Value ignored;
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, TheFindDialogListsItsMatches) {
  rt::Value object = make("CUSTLIST", "");
  rmxreqmgr* w = widget(object);
  // Queued before the command, because the find dialog is answered while findrequests is still
  // running.
  ui::queueFormStep([](QDialog& form) {
    form.findChild<QLineEdit*>()->setText("sales");
    for (auto* b : form.findChildren<QPushButton*>())
      if (b->text().remove('&') == "OK") b->click();
  });
  w->command("findrequests");
  ASSERT_EQ(w->list()->model()->rowCount(), 1);
  // The search text is in small letters and the request name in capitals, so a match shows that
  // letter case is ignored. The results replace the folder's list, and the tree moves to Search
  // Results.
  EXPECT_EQ(w->list()->model()->item(0, 0)->text(), "SALESSUM");
  EXPECT_EQ(w->listBar()->text().toStdString(), "Requests that contain 'sales'");
  EXPECT_EQ(w->tree()->currentItem()->text(0), "Search Results");
  rt::Value ignored;
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, TheCommandsFollowTheSelectedRowInAFolderAndInTheSearchResults) {
  rt::Value object = make("CUSTLIST", "");
  rmxreqmgr* w = widget(object);
  // Finds the row by name each time, because the search results are loaded anew and may hold other
  // rows. It moves the current row through the selection model, so the window is notified as it
  // would be for a user; an unknown name changes nothing.
  auto select = [w](const char* name) {
    QStandardItemModel* m = w->list()->model();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->item(r, 0)->text() == name)
        w->list()->detailsView()->selectionModel()->setCurrentIndex(
            m->index(r, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  };
  // A spreadsheet request has no preview; a report request has one.
  for (bool searched : {false, true}) {
    if (searched) {
      ui::queueFormStep([](QDialog& form) {
        // All three request names contain an "s", so both requests needed below are among the
        // results.
        form.findChild<QLineEdit*>()->setText("s");
        for (auto* b : form.findChildren<QPushButton*>())
          if (b->text().remove('&') == "OK") b->click();
      });
      w->command("findrequests");
      ASSERT_EQ(w->tree()->currentItem()->text(0), "Search Results");
    }
    // The flag changes in both directions in each round: off for the spreadsheet, then on for the
    // report. A window that stopped following the selection would fail one of the two checks.
    select("STOCKPIV");
    EXPECT_FALSE(w->logic().props().flag("lmenu_preview_enabled")) << (searched ? "search results" : "folder");
    select("CUSTLIST");
    EXPECT_TRUE(w->logic().props().flag("lmenu_preview_enabled")) << (searched ? "search results" : "folder");
  }
  rt::Value ignored;
  object.asObject()->callMethod("Release", {}, ignored);
}

}  // namespace
}  // namespace reqmgr::testing
