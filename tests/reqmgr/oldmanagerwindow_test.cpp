// The older request manager window on an offscreen screen: made by class name, its members, how it
// opens with and without logon, the keys it traps only while it is active, the layout it saves in the
// user's row, its command bar's widgets, what its tools do on the screen, and its pictures.

#include "reqmgr/oldmanagerwindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <filesystem>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "fakeapp.h"
#include "ui/activex.h"
#include "ui/basecontrols.h"
#include "reqmgr/oldcommandbarwidget.h"
#include "reqmgr/olddispatch.h"
#include "reqmgr/vxtbrcstwindow.h"
#include "reqmgr/state.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "shell/text.h"
#include "shell/values.h"
#include "systables/tabledef.h"
#include "ui/newobj.h"
#include "ui/showmodal.h"

namespace reqmgr::windows::testing {
namespace {

using rt::Value;
Value text(const std::string& s) { return Value::text(s); }

// Gives each test a scratch request table of two rows, the settings a window reads while it opens,
// and a manager state, all in place before the first window is made. Tests that need a logged-on
// user call logOn before window(), because the window takes its layout from the user's row as it
// opens.
class OldManagerWindowTest : public shell::testing::ShellFixture {
 protected:
  // The application object comes first, since Qt allows no widget without one. The working
  // directory is changed for the whole process, so the destructor has to put it back for the tests
  // that follow.
  OldManagerWindowTest() {
    ui::testing::offscreenApp();
    std::filesystem::current_path(KV_SOURCE_DIR "/data/files");  // the pictures under BMPS
    set("vx_seclvl", text("*"));
    set("pf_user", text("ADMIN"));
    set("pf_name", text("Sample Data Set"));
    set("pg_uselogin", Value::logical(false));
    set("vx_errlog", text(dir.file("VXERROR.LOG")));  // not in the source tree
    // Held by pointer so that a test can end the manager's run early with reset() and look at what
    // is left.
    state_ = std::make_unique<ManagerState>();
    // Record 1 is CUSTLIST and record 2 is SALESSUM. The tests lean on both the count and the
    // order: the status bar says two requests, and goTo(2) means SALESSUM.
    model::testing::makeSystemTable(dir.file("REQS.DBF"), systables::requestTable(),
                                    {{{"rq_name", text("CUSTLIST")}}, {{"rq_name", text("SALESSUM")}}}, true);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    rt::session().use(dir.file("REQS.DBF"), o).goTop();
  }
  // No event loop runs between tests, so windows that asked for a deferred delete would linger.
  // Flushing those deletes here lets them go while the state and the fixture's tables still exist,
  // because members and the base class are torn down only after this body.
  ~OldManagerWindowTest() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::filesystem::current_path(former_);
  }
  // A logged-on user ANN, the row the window reads and writes.
  void logOn(std::vector<std::pair<const char*, Value>> fields) {
    set("pg_uselogin", Value::logical(true));
    set("lg_userid", text("ANN"));
    // Each field goes both into the table row and into a setting of the same name, so memory and
    // table agree at the start. A later difference between them then shows which of the two the
    // window wrote.
    model::testing::Row row{{"lg_userid", text("ANN")}};
    for (auto& [name, v] : fields) {
      row.push_back({name, v});
      set(name, v);
    }
    model::testing::makeSystemTable(dir.file("VXUSERTB.DBF"), systables::userTable(), {row});
    rt::UseOptions o;
    o.alias = "VX_USER";
    o.area = 0;
    rt::session().use(dir.file("VXUSERTB.DBF"), o).goTop();
    // Makes the request table the selected one again after the user table was opened, so that the
    // window is built with its requests current.
    select("Rpt_Rqst");
  }
  // The alias must already be open, because the result of find is used without a check.
  static void select(const char* alias) { rt::session().select(rt::session().find(alias)->number()); }
  // Reads the table and not the setting in memory. Going to the top is enough because logOn writes
  // a single row, and logOn must have run or there is no VX_USER to read.
  Value stored(const char* field) {
    rt::WorkArea* u = rt::session().find("VX_USER");
    u->goTop();
    return u->get(field);
  }
  // sendEvent delivers before it returns, so the effect can be checked on the next line. The key
  // goes to the widget given, whatever has the focus, and no release follows.
  static void press(int key, Qt::KeyboardModifiers mods, QWidget* to) {
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(to, &down);
  }
  // Goes through the loader by class and library name instead of calling the constructor, so the
  // tests get the window with the members the loader sets up. The caller owns the result.
  std::unique_ptr<vxreqmgr> window() {
    std::unique_ptr<vxreqmgr> w = ui::newobjAs<vxreqmgr>("vxreqmgr_rdf", "vxformsrdf");
    return w;
  }

  // A member initialiser runs before the constructor body, so this keeps the directory from before
  // the change.
  std::filesystem::path former_ = std::filesystem::current_path();
  std::unique_ptr<ManagerState> state_;
};

// The tools a command bar reported clicked and the bands it opened.
struct Seen {
  // Both connections keep the address of this object, so it must stay in place while the bar
  // reports. The band that comes with a click is dropped, which leaves clicks as plain tool names
  // in the order they arrived.
  explicit Seen(cbrReqMgrMenu* bar) {
    QObject::connect(bar, &cbrReqMgrMenu::toolClicked, bar, [this](const QString&, const QString& t) { clicks.push_back(t.toStdString()); });
    QObject::connect(bar, &cbrReqMgrMenu::bandOpened, bar, [this](const QString& b) { opened.push_back(b.toStdString()); });
  }
  std::vector<std::string> clicks, opened;
};

TEST_F(OldManagerWindowTest, MadeByClassNameWithItsMembersInOrder) {
  std::unique_ptr<vxreqmgr> w = window();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isModal());
  EXPECT_EQ(w->windowTitle().toStdString(), "Request Manager - Requests Root");
  const std::vector<std::string> names = w->memberNames();
  // The twelve are five shapes, the command bar, three image lists, then the list, the status bar
  // and the tree. Taking a fixed prefix leaves the window free to have more members behind them.
  const std::vector<std::string> first(names.begin(), names.begin() + 12);
  EXPECT_EQ(first, (std::vector<std::string>{"shpAction", "shpTvwReqMgr", "shpSbrReqMgr", "shpCbrReqMgr", "shpLvwReqMgr",
                                             "cbrReqMgrMenu", "imlTvwIcons", "imlLvwLargeIcons", "imlLvwSmallIcons",
                                             "lvwReqMgr", "sbrReqMgr", "tvwReqMgr"}));
  // memberNames still lists these four in their old places, but looking one up gives null. The
  // order of names is therefore kept even though the shapes are gone.
  for (const char* placeholder : {"shpTvwReqMgr", "shpSbrReqMgr", "shpCbrReqMgr", "shpLvwReqMgr"})
    EXPECT_EQ(w->member(placeholder), nullptr) << placeholder << " was replaced by its control";
  ASSERT_NE(w->commandBar(), nullptr);
  ASSERT_NE(w->list(), nullptr);
  // The root folder's key is "Requests", while the caption above shows its text, "Requests Root".
  // Code that compares keys must not use the text.
  EXPECT_EQ(w->props().text("ccurrentkey"), "Requests");
  EXPECT_EQ(w->props().text("ccurgroup"), "Requests");
  EXPECT_EQ(w->props().text("BATCHNAME"), "Untitled") << "properties in any case";
  EXPECT_GT(w->props().number("nxtwips"), 0);

  // A site's configuration program reaches it the same way.
  rt::Value object = shell::vxnewobj("vxreqmgr_rdf", text("vxformsrdf"));
  // This time the window comes back as a runtime object, so its class name and properties are
  // reached by name and not through the C++ type.
  ASSERT_EQ(object.type(), rt::Type::Object);
  EXPECT_EQ(object.asObject()->className(), "vxreqmgr_rdf");
  rt::Value menuid;
  ASSERT_TRUE(object.asObject()->getProperty("menuid", menuid));
  EXPECT_GT(menuid.asNumber(), 94) << "every tool took its id";
}

TEST_F(OldManagerWindowTest, WithoutLogonItOpensMaximisedWithEveryBar) {
  std::unique_ptr<vxreqmgr> w = window();
  EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
  // isHidden tells whether a widget was hidden on purpose. isVisible would be false for all of
  // these, as the window itself has not been shown.
  EXPECT_FALSE(w->statusBar()->isHidden());
  EXPECT_FALSE(w->listBar()->isHidden());
  EXPECT_FALSE(w->treeBar()->isHidden());
  EXPECT_EQ(w->listBar()->text(), "Contents of 'Requests Root'");
  EXPECT_EQ(w->treeBar()->text(), "Request Tree");
  const QStatusBar* bar = w->statusBar();
  // The three panels show the two table rows, pf_user and pf_name that the fixture set up.
  EXPECT_EQ(bar->findChild<QLabel*>("panel1")->text().toStdString(), "Request(s): 2");
  EXPECT_EQ(bar->findChild<QLabel*>("panel2")->text().toStdString(), "User: ADMIN");
  EXPECT_EQ(bar->findChild<QLabel*>("panel3")->text().toStdString(), "Preference: Sample Data Set");
  // The window's own release arranges its deletion, so the pointer gives up ownership on the next
  // line. Keeping both would delete the window twice.
  w->release();
  w.release();
  EXPECT_FALSE(rt::current().names().exists("lg_wState")) << "nothing saved without logon";
}

TEST_F(OldManagerWindowTest, WithLogonTheUsersRowDecides) {
  // The size is far larger than a screen and the state is 0, a normal window, so that the stored
  // size is what counts. lg_statbar is on while lg_shwbar is off, and lg_shwdbar is on while
  // lg_dbar is off, which sets each pair at odds.
  logOn({{"lg_shwbar", Value::logical(false)}, {"lg_statbar", Value::logical(true)}, {"lg_wwidth", Value::number(5000)},
         {"lg_wheight", Value::number(4000)}, {"lg_wstate", Value::number(0)}, {"lg_shwdbar", Value::logical(true)},
         {"lg_dbar", Value::number(0)}});
  std::unique_ptr<vxreqmgr> w = window();
  // lg_shwbar overrules the user's own lg_statbar: the bar is hidden, and the menu entry for it is
  // both hidden and unticked.
  EXPECT_TRUE(w->statusBar()->isHidden());
  const CommandTool* tool = w->commandBar()->model().tool("ViewMenu", "Statusbar");
  EXPECT_FALSE(tool->visible);
  EXPECT_FALSE(tool->checked);
  EXPECT_TRUE(w->listBar()->isHidden()) << "lg_dbar off";
  const QRect main = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(w->width(), main.width()) << "a stored size larger than the screen is cut to it";
  EXPECT_LE(w->height(), main.height());
}


// The user table keeps the tree switch as a memo and the description bar switch as a number: the window
// shows what those say.
TEST_F(OldManagerWindowTest, TheUsersTreeAndDescriptionBarSwitchesInTheTablesOwnForms) {
  struct Case {
    Value reqtree, dbar;
    bool shown;
  };
  const Case cases[] = {
      {Value::memo(".T."), Value::number(1), true},
      {Value::memo(".F."), Value::number(0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown ? "on" : "off");
    // The second round writes the same file under the same alias, so the table left open by the
    // first round has to be closed before logOn makes it again.
    if (rt::WorkArea* u = rt::session().find("VX_USER")) rt::session().close(u->number());
    // lg_shwtree and lg_shwdbar stay on in both rounds, so only the two switches under test can
    // make the difference.
    logOn({{"lg_shwtree", Value::logical(true)}, {"lg_reqtree", c.reqtree}, {"lg_shwdbar", Value::logical(true)},
           {"lg_dbar", c.dbar}});
    std::unique_ptr<vxreqmgr> w = window();
    EXPECT_EQ(!w->tree()->isHidden(), c.shown);
    EXPECT_EQ(!w->listBar()->isHidden(), c.shown);
    // The bar above the tree has no switch of its own here and goes with the tree.
    EXPECT_EQ(!w->treeBar()->isHidden(), c.shown);
    w->release();
    w.release();
    // Lets the deferred delete happen now, so that the window is gone before the next round closes
    // the user table it works with.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A drag begins with a press and ends without a click: the press makes the row the current request, so
// that the tools follow the row the list shows chosen.
TEST_F(OldManagerWindowTest, APressInTheListMakesItsRowTheCurrentRequest) {
  std::unique_ptr<vxreqmgr> w = window();
  // The tools as an earlier folder without requests left them; the folder opened since lists two.
  CommandTool* run = w->commandBar()->model().tool("cbrReqMgrToolBar", "Run");
  run->enabled = false;
  // Reloading the list does not set the tools again, as the check two lines down confirms. Without
  // that, the press could not be shown to be what enables Run.
  w->listload("", std::string_view("Requests"));
  ASSERT_EQ(w->list()->model()->rowCount(), 2);
  ASSERT_FALSE(run->enabled);
  // The view's signal is emitted directly, so no release or click follows, just as at the start of
  // a drag.
  emit w->list()->detailsView()->pressed(w->list()->model()->index(0, 0));
  EXPECT_TRUE(run->enabled);
  EXPECT_EQ(w->props().text("cdragsource"), "REQUESTS");
  EXPECT_EQ(shell::text::trimAll(rt::session().find("Rpt_Rqst")->get("rq_name").asString()), "CUSTLIST");
}

TEST_F(OldManagerWindowTest, DestroyWritesTheLayoutAndAMaximisedWindowKeepsTheOldSize) {
  logOn({{"lg_wwidth", Value::number(640)}, {"lg_wheight", Value::number(480)}, {"lg_wstate", Value::number(0)},
         {"lg_btnstyl", Value::number(2)}, {"lg_cappos", Value::number(2)}, {"lg_shwbar", Value::logical(true)},
         {"lg_statbar", Value::logical(true)}, {"lg_toolbar", Value::logical(true)}});
  {
    std::unique_ptr<vxreqmgr> w = window();
    // A stored button style of 2 gives buttons 30 wide, so the width shows that the row's look
    // reached the toolbar.
    EXPECT_EQ(w->commandBar()->model().tool("cbrReqMgrToolBar", "Run")->width, 30);
    w->resize(700, 500);
    // save_state copies the layout into the settings only. The row keeps 640 while memory has 700,
    // until Destroy writes 700 and 500 to the table.
    w->save_state("Preference Sets");
    EXPECT_EQ(stored("lg_wwidth").asNumber(), 640) << "no row changes";
    EXPECT_EQ(shell::numberSetting("lg_wWidth"), 700) << "the values in memory do";
    w->Destroy();
    EXPECT_EQ(stored("lg_wwidth").asNumber(), 700);
    EXPECT_EQ(stored("lg_wheight").asNumber(), 500);
    // Style and caption place make a round trip: read from the row, given to the buttons, and
    // written back unchanged because nothing touched the buttons in between.
    EXPECT_EQ(stored("lg_btnstyl").asNumber(), 2);
    EXPECT_EQ(stored("lg_cappos").asNumber(), 2);
    EXPECT_EQ(stored("lg_wstate").asNumber(), 0);
    EXPECT_TRUE(stored("lg_statbar").asLogical());
  }
  // The second window opens on the row the first one wrote, which is why the size expected at the
  // end is 700 and neither 640 nor 1200.
  std::unique_ptr<vxreqmgr> w = window();
  w->resize(1200, 900);
  w->setWindowState(Qt::WindowMaximized);
  w->Destroy();
  // State 2 stands for maximised and 0 for normal. A maximised window writes its state but not its
  // size, so that going back to normal can return to the last size chosen.
  EXPECT_EQ(stored("lg_wstate").asNumber(), 2);
  EXPECT_EQ(stored("lg_wwidth").asNumber(), 700) << "the old size stays";
}

TEST_F(OldManagerWindowTest, KeysReachTheCommandBarOnlyWhileActive) {
  std::unique_ptr<vxreqmgr> w = window();
  cbrReqMgrMenu* bar = w->commandBar();
  Seen seen(bar);
  // The window is never shown here, so the activation events are sent by hand.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(w.get(), &activate);
  ASSERT_TRUE(w->keysTrapped());
  // The key goes to the list, not to the bar, so it arrives as a tool click only if the window
  // traps it.
  press(Qt::Key_R, Qt::ControlModifier, w->list());
  EXPECT_EQ(seen.clicks, std::vector<std::string>{"RunRequest"}) << "once";

  QEvent deactivate(QEvent::WindowDeactivate);
  QApplication::sendEvent(w.get(), &deactivate);
  EXPECT_FALSE(w->keysTrapped());
  // Only clicks is emptied. The check on opened at the end therefore covers the active part too,
  // where Ctrl+R must not have opened a band.
  seen.clicks.clear();
  // The four Alt keys belong to bands and the others to tools, so both lists have to stay empty.
  const std::pair<int, Qt::KeyboardModifiers> keys[] = {
      {Qt::Key_F, Qt::AltModifier},     {Qt::Key_V, Qt::AltModifier},     {Qt::Key_T, Qt::AltModifier},
      {Qt::Key_H, Qt::AltModifier},     {Qt::Key_F8, Qt::NoModifier},     {Qt::Key_F9, Qt::NoModifier},
      {Qt::Key_R, Qt::ControlModifier}, {Qt::Key_I, Qt::ControlModifier}, {Qt::Key_N, Qt::ControlModifier},
      {Qt::Key_E, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_B, Qt::ControlModifier}};
  for (auto [key, mods] : keys) press(key, mods, w->list());
  EXPECT_TRUE(seen.clicks.empty());
  EXPECT_TRUE(seen.opened.empty());
}

TEST_F(OldManagerWindowTest, TheCommandBarsWidgets) {
  std::unique_ptr<vxreqmgr> w = window();
  cbrReqMgrMenu* bar = w->commandBar();
  QMenuBar* menu = bar->menuBar();
  QStringList pads;
  for (QAction* a : menu->actions()) pads << a->text();
  EXPECT_EQ(pads, (QStringList{"&File", "&View", "&Tools", "&Help"}));
  QToolBar* tools = bar->toolBar("cbrReqMgrToolBar");
  ASSERT_NE(tools, nullptr);
  EXPECT_FALSE(bar->action("cbrReqMgrToolBar", "Run")->icon().isNull()) << "RUNBLUE.BMP is shipped";
  // Qt shows the part after the tab in the shortcut column but binds no key to it. The key itself
  // works through the window's trap.
  EXPECT_EQ(bar->action("FileMenu", "RunRequest")->text().toStdString(), "&Run...\tCtrl+R");
  EXPECT_FALSE(bar->action("FileMenu", "SaveAsRequest")->isCheckable());
  // The toolbar button and the NewMenu band share one menu object, so a change to the band shows
  // in both places.
  EXPECT_EQ(bar->action("cbrReqMgrToolBar", "New")->menu(), bar->menu("NewMenu"));
  // The first name is read only when the check fails, so an empty set is never dereferenced.
  EXPECT_TRUE(bar->missingImages().empty()) << *bar->missingImages().begin();

  // A pad that opens a band reports no click; the bars' own menu shows or hides a bar.
  Seen seen(bar);
  bar->clickTool("VXMenu", "File");
  bar->clickTool("ShortCut", "ScSendTo");
  EXPECT_TRUE(seen.clicks.empty());
  bar->clickTool("cbrReqMgrToolBar", "New");
  EXPECT_EQ(seen.clicks, std::vector<std::string>{"New"}) << "the New button itself is a click";
  QMenu* customize = bar->customizeMenu();
  ASSERT_EQ(customize->actions().size(), 2);
  // Entry 0 is the menu bar and entry 1 the toolbar. Switching the entry off must hide the widget
  // and also clear the flag in the model, or the next layout would bring the bar back.
  customize->actions().at(1)->toggle();
  EXPECT_TRUE(tools->isHidden());
  EXPECT_FALSE(bar->model().band("cbrReqMgrToolBar")->visible);
}

TEST_F(OldManagerWindowTest, AMissingPictureLeavesATextTool) {
  std::unique_ptr<vxreqmgr> w = window();
  cbrReqMgrMenu* bar = w->commandBar();
  // Two tools get the same picture name in different case, so one entry in missingImages shows
  // that the names are compared without regard to case.
  bar->model().tool("FileMenu", "RunRequest")->image = "NOSUCH.BMP";
  bar->model().tool("ShortCut", "ScRun")->image = "nosuch.bmp";
  // Changing the model alone does not touch the widgets; the layout has to be built again. Actions
  // are looked up after this call for that reason.
  bar->RecalcLayout();
  EXPECT_TRUE(bar->action("FileMenu", "RunRequest")->icon().isNull());
  EXPECT_EQ(bar->missingImages(), (std::set<std::string>{"NOSUCH.BMP"})) << "logged once";
  EXPECT_NE(bar->action("FileMenu", "FileExit"), nullptr) << "the rest is built";
}

TEST_F(OldManagerWindowTest, PropertiesOpenOnTheCurrentRequestAndTheWindowWritesNothing) {
  auto app = std::make_shared<reqmgr::testing::FakeApp>();
  // The window finds the application through this property of the screen, so it is set before the
  // window is made.
  rt::current().host().screen().setProperty("oVX", Value::object(app));
  std::vector<rt::ObjectRef> opened;
  // A plain dialog takes the place of the properties dialog and notes the request object it was
  // given, so the test can compare it with the one the application handed out.
  shell::classes().add("vxreqprops", "vxworkbench", ui::qtClass("vxreqprops", [&](shell::ObjectArgs& a) -> QObject* {
                         opened.push_back(a.at(0).asObject());
                         return new QDialog;
                       }));
  std::unique_ptr<vxreqmgr> w = window();
  rt::session().find("Rpt_Rqst")->goTo(2);
  set("ed_change", Value::logical(true));
  // The step is queued before the call because the dialog is modal: showprops does not return
  // until something closes it. The first round cancels and the second accepts, and neither may
  // make the window write.
  ui::queueFormStep([](QDialog& d) { d.reject(); });
  w->showprops();
  ui::queueFormStep([](QDialog& d) { d.accept(); });
  w->commandBar()->clickTool("FileMenu", "Properties");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], app->requests->request);
  // The name comes from record 2, so both the direct call and the menu entry ask for the current
  // row and not for the first one.
  EXPECT_EQ(app->requests->asked, (std::vector<std::string>{"SALESSUM", "SALESSUM"}));
  EXPECT_EQ(app->requests->request->updates, 0) << "the dialog saves on OK only; the window never";
  EXPECT_FALSE(shell::flagSetting("ed_change"));
  EXPECT_EQ(rt::session().find("Rpt_Rqst")->recno(), 2u) << "back on the request";
  // The registered factory refers to the local vector opened, so it is taken out before that
  // vector goes out of scope.
  shell::classes().remove("vxreqprops");
  rt::current().host().screen().setProperty("oVX", Value());
}

TEST_F(OldManagerWindowTest, TheExchangeObjectsLastForTheManagersRun) {
  const reqmgr::testing::FakeExchangeClasses exchange;
  // Gives null both when the screen has no such property and when the property holds something
  // other than an object.
  auto held = [&](const char* property) {
    rt::Value v;
    return host->screen().getProperty(property, v) && v.type() == rt::Type::Object ? v.asObject() : nullptr;
  };
  std::unique_ptr<vxreqmgr> first = window();
  const rt::ObjectRef exporter = held("_vxExp"), importer = held("_vxImp"), builder = held("_vxBatch");
  ASSERT_NE(exporter, nullptr);
  ASSERT_NE(builder, nullptr);
  first.reset();  // closed to hand a verb to the driver
  std::unique_ptr<vxreqmgr> second = window();
  // Compares identity and not content: the second window must take over the very object the first
  // one left on the screen.
  EXPECT_EQ(held("_vxExp"), exporter) << "a pending export is not lost";
  EXPECT_EQ(held("_vxImp"), importer);
  EXPECT_EQ(held("_vxBatch"), builder);
  second.reset();
  // Both windows are already gone, so what clears the objects is the end of the state and not the
  // closing of a window.
  state_.reset();  // the manager's run ends
  EXPECT_EQ(held("_vxExp"), nullptr);
  EXPECT_EQ(held("_vxBatch"), nullptr);
}

// The command dispatch as the window shows it: the toolbar customisation dialog and what it gives the
// toolbar buttons, the command bar's own menu, the toolbar band closed through the control, the views and
// the tree, the exit, and the dialog's picture.
class OldDispatchWindowTest : public OldManagerWindowTest {
 protected:
  OldDispatchWindowTest() : window_(window()) {}
  // The window goes first, while the state, the tables and the working directory of the base
  // fixture are still there.
  ~OldDispatchWindowTest() override { window_.reset(); }
  cbrReqMgrMenu& bar() { return *window_->commandBar(); }
  // Band and tool must both exist, since the result is used without a check. The reference is into
  // the bar's own model, so writing to it changes the tool.
  CommandTool& tool(const char* band, const char* name) { return *bar().model().tool(band, name); }

  std::unique_ptr<vxreqmgr> window_;
};

const char* const kButtons[] = {"Run", "Preview", "Design", "New", "Exit", "Delete", "DataDict", "Views", "ShowTree"};

TEST_F(OldDispatchWindowTest, CustomizeGivesTheNineButtonsTheChosenLook) {
  struct Case {
    // The dialog and the tools number things differently. Dialog style 1 becomes tool style 3 and
    // style 2 stays 2; dialog position 1 becomes 4, below, and position 2 stays 2, right. The
    // rounds share one window, so the cancelled last round expects what the fourth one left.
    int style, position;  // the dialog's choices; 0: Cancel
    int wantStyle, wantPosition, wantWidth;
  };
  const Case cases[] = {
      {2, 1, 2, 4, 30},  // image only: 30 wide whatever the caption's place
      {2, 2, 2, 2, 30},
      {1, 2, 3, 2, 70},  // image and text, the caption right of the image
      {1, 1, 3, 4, 60},  // the caption below
      {0, 0, 3, 4, 60},  // cancelled: as it was
  };
  for (const Case& c : cases) {
    ui::queueFormStep([c](QDialog& d) {
      auto* form = dynamic_cast<vxtbrcst*>(&d);
      ASSERT_NE(form, nullptr);
      // Style 0 is not a choice in the dialog; it marks the round that presses Cancel.
      if (!c.style) return form->cancelButton()->click();
      form->styleGroup()->setValue(c.style);
      form->positionGroup()->setValue(c.position);
      form->okButton()->click();
    });
    bar().clickTool("ViewMenu", "Customize");
    // A step still waiting would mean that no dialog came up, and it would then run in the next
    // round's dialog with the wrong choices.
    EXPECT_EQ(ui::pendingFormSteps(), 0u) << "the dialog was shown";
    for (const char* name : kButtons) {
      const CommandTool& t = tool("cbrReqMgrToolBar", name);
      EXPECT_EQ(t.style, c.wantStyle) << name << " " << c.style << c.position;
      EXPECT_EQ(t.captionPosition, c.wantPosition) << name;
      EXPECT_EQ(t.width, c.wantWidth) << name;
    }
  }
  EXPECT_EQ(window_->currentSettings().buttonStyle, 3) << "the window keeps the Run button's look";
}

TEST_F(OldDispatchWindowTest, TheDialogOffersTheToolbarsLookAndCancelChangesNothing) {
  // Only Run is changed, and the dialog opens on exactly these values, so Run speaks for the whole
  // toolbar.
  tool("cbrReqMgrToolBar", "Run").style = 2;
  tool("cbrReqMgrToolBar", "Run").captionPosition = 2;
  ui::queueFormStep([](QDialog& d) {
    auto& form = dynamic_cast<vxtbrcst&>(d);
    EXPECT_EQ(form.windowTitle().toStdString(), "Customize Toolbar");
    EXPECT_EQ(form.styleGroup()->value(), 2) << "image only";
    EXPECT_EQ(form.positionGroup()->value(), 2) << "right of the image";
    EXPECT_FALSE(form.positionGroup()->isEnabled()) << "no caption to place";
    // The first button is image and text. With a caption to place again, the position group has to
    // come back to life at once, before OK.
    form.styleGroup()->findChildren<QRadioButton*>().at(0)->click();
    EXPECT_TRUE(form.positionGroup()->isEnabled());
    form.reject();  // Esc
  });
  bar().clickTool("ViewMenu", "Customize");
  // 60 is the width for image and text. Had the look been applied, Preview would be 30 like an
  // image-only button.
  EXPECT_EQ(tool("cbrReqMgrToolBar", "Preview").width, 60) << "Cancel left the buttons alone";
}

TEST_F(OldDispatchWindowTest, TheBarsOwnMenuLosesItsLastEntryAndFollowsTheToolbar) {
  QMenu* menu = bar().customizeMenu();
  QStringList entries;
  for (QAction* a : menu->actions()) entries << a->text();
  EXPECT_EQ(entries, (QStringList{"Kelvane! Menu", "Request Manager ToolBar"})) << "Customize... taken away";

  // Closing the toolbar band through the control unticks the View menu's Toolbar; the entry shows it again.
  menu->actions().at(1)->toggle();
  // The hidden toolbar and the unticked menu entry have to change together, because the next click
  // on Toolbar turns the tick round and shows or hides the bar to match.
  EXPECT_TRUE(bar().toolBar("cbrReqMgrToolBar")->isHidden());
  EXPECT_FALSE(tool("ViewMenu", "Toolbar").checked);
  bar().clickTool("ViewMenu", "Toolbar");
  EXPECT_TRUE(tool("ViewMenu", "Toolbar").checked);
  EXPECT_FALSE(bar().toolBar("cbrReqMgrToolBar")->isHidden());
}

TEST_F(OldDispatchWindowTest, TheViewsAndTheTreeAsTheWindowShowsThem) {
  window_->show();
  // trigger goes through the Qt action, as a user's choice does, while clickTool enters at the
  // bar. A choice in ViewsMenu must also tick its twin in ViewMenu, and the other way round below.
  bar().action("ViewsMenu", "VMSmallIcons")->trigger();  // as a menu entry is chosen
  EXPECT_EQ(window_->list()->view(), ui::ListView::View::Icon);
  EXPECT_EQ(window_->currentSettings().listView, 1);
  EXPECT_TRUE(tool("ViewMenu", "SmallIcons").checked);
  bar().action("ViewMenu", "DetailList")->trigger();
  EXPECT_EQ(window_->list()->view(), ui::ListView::View::Details);
  EXPECT_TRUE(bar().action("ViewsMenu", "VMDetailList")->isChecked()) << "the widgets follow the ticks";

  bar().clickTool("cbrReqMgrToolBar", "ShowTree");
  QTreeWidget* tree = window_->tree();
  // Switching the tree off folds it to a strip 2 wide and moves the list to 1. Code that asks
  // isHidden will not learn whether the tree is folded; the width tells.
  EXPECT_FALSE(tree->isHidden()) << "never hidden";
  EXPECT_EQ(tree->width(), 2);
  EXPECT_EQ(tree->x(), 3);
  EXPECT_EQ(window_->list()->x(), 1);
  EXPECT_EQ(window_->list()->width(), window_->width() - 2) << "the list takes the rest";
  bar().clickTool("ViewMenu", "RequestTree");
  EXPECT_GT(tree->width(), 2);
  EXPECT_EQ(window_->list()->x(), 214);

  bar().clickTool("ViewMenu", "Statusbar");
  // Compared with the tick instead of a fixed value, so the check is that bar and menu agree after
  // the click.
  EXPECT_EQ(window_->statusBar()->isHidden(), !tool("ViewMenu", "Statusbar").checked);
}

TEST_F(OldDispatchWindowTest, APaneToolClickedTwiceShowsThePaneAndThenClosesIt) {
  window_->show();
  bar().clickTool("ViewMenu", "ViewImportList");
  EXPECT_FALSE(window_->actionTree()->isHidden());
  EXPECT_TRUE(tool("ViewMenu", "ViewImportList").checked);
  EXPECT_TRUE(bar().action("ViewMenu", "ViewImportList")->isChecked());
  bar().clickTool("ViewMenu", "ViewImportList");
  EXPECT_TRUE(window_->actionTree()->isHidden());
  for (const char* name : {"cmdHideTree", "cboTree"}) EXPECT_TRUE(window_->member(name)->isHidden()) << name;
  // Closing the pane clears the ticks of all three pane tools, in the model and in the widgets,
  // not just the one clicked.
  for (const char* name : {"ViewImportList", "ViewExportList", "BatchBuilder"}) {
    EXPECT_FALSE(tool("ViewMenu", name).checked) << name;
    EXPECT_FALSE(bar().action("ViewMenu", name)->isChecked()) << name;
  }
}

TEST_F(OldDispatchWindowTest, TheExitToolsCloseTheWindowForTheDriver) {
  window_->show();
  bar().clickTool("cbrReqMgrToolBar", "Exit");
  EXPECT_FALSE(window_->isVisible());
  // These are read from the class and not from an object, as the state is shared with the driver,
  // which learns from them why the window closed.
  EXPECT_EQ(ManagerState::optbtn(), "EXIT");
  EXPECT_TRUE(ManagerState::done());
}

TEST_F(OldDispatchWindowTest, PictureOfTheCustomizeDialog) {
  set("lnbtnstyle", Value::number(1));
  set("lnbtncappos", Value::number(2));
  // The dialog takes its first choices from the two settings above, so they must be set before it
  // is built.
  vxtbrcst dialog(std::make_shared<ToolbarCustomizeDialog>());
  ui::testing::shoot(dialog, "toolbar-customize");
  EXPECT_EQ(dialog.positionGroup()->value(), 2);
}

}  // namespace
}  // namespace reqmgr::windows::testing
