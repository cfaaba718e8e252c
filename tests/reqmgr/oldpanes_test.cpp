// The older request manager window's folder tree and request list: the folders the tree shows, the tools
// for the current request as one truth table, the older folder tree control's Delete key, and, on an
// offscreen window over small request and folder tables, what a folder lists, which row a reload
// highlights, and moving several requests of which another process holds one.

#include "reqmgr/oldpanes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>

#include "../model/fixtures.h"
#include "../shell/otheruser.h"
#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "workingbatch.h"
#include "reqmgr/batchlist.h"
#include "reqmgr/oldcommandbar.h"
#include "reqmgr/oldcommandbarwidget.h"
#include "reqmgr/oldmanagerwindow.h"
#include "reqmgr/oldtreecontrol.h"
#include "reqmgr/state.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "shell/values.h"
#include "systables/tabledef.h"
#include "ui/activex.h"
#include "ui/newobj.h"

namespace reqmgr::windows::testing {
namespace {

using model::testing::Row;
using rt::Value;
using shell::text::trimAll;

Value text(const std::string& s) { return Value::text(s); }

Row folder(const char* parent, const char* key, const char* name, int sib, const char* avail = "All") {
  // grp_name stays first because a test blanks it by index. The parent is turned into a string
  // before comparing, as two char pointers would compare addresses. Folders directly under the
  // root get level 0 and the others level 1.
  return Row{{"grp_name", text("x")},         {"grp_nkey", text(parent)},  {"grp_child", text(name)},
             {"grp_ckey", text(key)},         {"grp_level", Value::number(parent == std::string("Requests") ? 0 : 1)},
             {"grp_sibord", Value::number(sib)}, {"grp_avail", text(avail)}};
}

const std::vector<rt::FieldDef> kFolderFields = {{"grp_name", 'C', 30}, {"grp_nkey", 'C', 48}, {"grp_child", 'C', 30},
                                                 {"grp_ckey", 'C', 48}, {"grp_level", 'N', 3}, {"grp_sibord", 'N', 4},
                                                 {"grp_avail", 'C', 15}};

// Sets up the settings and the state but no window, so that the tree rules can be tried on a
// folder table alone.
class OlderPanesTest : public shell::testing::ShellFixture {
 protected:
  OlderPanesTest() {
    set("vx_seclvl", text("*"));
    set("pf_user", text("ANN"));
    set("vx_wait", Value::number(1));
    set("pg_uselogin", Value::logical(false));
    set("vx_errlog", text(dir.file("VXERROR.LOG")));
    state_ = std::make_unique<ManagerState>();
  }
  // A new folder table in place of the one before.
  rt::WorkArea& folders(std::vector<Row> rows) {
    // The alias REQ_TREE can serve one table at a time, so the former one is closed first. A
    // reference returned by an earlier call is dead after this. The counter gives each table a
    // file of its own, TREE1.DBF, TREE2.DBF and so on.
    if (rt::WorkArea* old = rt::session().find("REQ_TREE")) rt::session().close(old->number());
    return model::testing::makeTable(dir.file("TREE" + std::to_string(++tables_) + ".DBF"), "REQ_TREE", kFolderFields,
                                     std::move(rows));
  }
  int tables_ = 0;
  std::unique_ptr<ManagerState> state_;
};

std::vector<std::string> keys(const std::vector<FolderNode>& nodes) {
  std::vector<std::string> k;
  for (const FolderNode& n : nodes) k.push_back(n.key);
  return k;
}

TEST_F(OlderPanesTest, TheTreeShowsTheRootAloneWithoutNamedFoldersAndSiblingsByNumber) {
  EXPECT_EQ(keys(olderTreeNodes(folders({}), false, "ANN")), std::vector<std::string>{"Requests"});
  Row blank = folder("Requests", "KA", "Sales", 1);
  blank[0] = {"grp_name", text(" ")};
  // Stock is a proper folder, yet it is not shown either: a blank grp_name in the first row makes
  // the whole table count as having no folders.
  EXPECT_EQ(keys(olderTreeNodes(folders({blank, folder("Requests", "KB", "Stock", 2)}), false, "ANN")),
            std::vector<std::string>{"Requests"})
      << "a first row without grp_name";

  std::vector<Row> twelve = {folder("Requests", "KTOP", "Top", 1)};
  // Added out of order and running past 9, so that sorting the numbers as text, which puts 10
  // before 2, would fail the check below.
  for (int n : {10, 2, 12, 1, 11, 3, 4, 5, 6, 7, 8, 9})
    twelve.push_back(folder("KTOP", ("K" + std::to_string(n)).c_str(), ("Sub " + std::to_string(n)).c_str(), n));
  const std::vector<FolderNode> nodes = olderTreeNodes(folders(twelve), false, "ANN");
  // The root, Top and twelve subfolders make 14. Subfolder n is therefore at index n + 1, behind
  // the root and its parent.
  ASSERT_EQ(nodes.size(), 14u);
  EXPECT_EQ(nodes[0].text, "Requests Root");
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(nodes[static_cast<size_t>(n + 1)].key, "K" + std::to_string(n));
  const TreeSearch under = searchTreeAdd(nodes, "KTOP");
  EXPECT_TRUE(under.found);
  // The search gives the number a new folder would take under that key: 13 after twelve children,
  // and 1 for K5, which has none.
  EXPECT_EQ(under.sibling, 13);
  EXPECT_FALSE(searchTreeAdd(nodes, "KGONE").found);
  EXPECT_EQ(searchTreeAdd(nodes, "K5").sibling, 1);

  // Folders marked for one user: that user sees the top folder with all of it, another sees neither.
  rt::WorkArea& marked = folders({folder("Requests", "KBOB", "Bob's", 1, "BOB"), folder("KBOB", "KSUB", "Inner", 1, "ANN"),
                                  folder("Requests", "KALL", "Shared", 2)});
  // The user's name matches in any case. Inner is marked for ANN, but only the mark of the top
  // folder decides: bob sees Inner through his own folder, while ANN loses it with its parent.
  EXPECT_EQ(keys(olderTreeNodes(marked, true, "bob")), (std::vector<std::string>{"Requests", "KBOB", "KSUB", "KALL"}));
  EXPECT_EQ(keys(olderTreeNodes(marked, true, "ANN")), (std::vector<std::string>{"Requests", "KALL"}));
  // With the restriction off the marks are ignored: the root and three folders.
  EXPECT_EQ(keys(olderTreeNodes(marked, false, "ANN")).size(), 4u);
}

// The real command bar's tools, so a rule that names a tool wrongly shows here.
CommandBarModel commandBar() {
  CommandBarModel bar;
  int id = 0;
  // Tool numbers start from 1 on each call, captions pass through unchanged, and the last callback
  // does nothing. The counter is captured by reference, which is fine as long as the setup does
  // not keep the callback.
  cbrreqmgrsetup(bar, CommandBarInput{}, [&] { return ++id; }, [](const std::string& t) { return t; }, [] {});
  return bar;
}

TEST(OlderReadWhen, TheToolsForTheCurrentRequest) {
  // The starting point is a user without full access who owns the selected request. Owner and user
  // differ in case on purpose, as the comparison must not mind it.
  CommandInput base;
  base.fullAccess = false;
  base.atEnd = false;
  base.user = "ANN";
  base.owner = "ann";
  base.reqType = "Detail";
  base.outType = "Report-Standard";
  base.listCount = 3;
  base.listSelected = true;
  // Each case changes a copy of the starting point and names only the tools it is about. Enabled
  // and visible are separate answers: a tool hidden by a right stays enabled. An empty list counts
  // by itself, even with the selection flag still set, and it also takes Delete away, which a lost
  // selection does not.
  struct Case {
    const char* what;
    std::function<void(CommandInput&)> change;
    std::vector<std::tuple<const char*, const char*, bool, bool>> tools;  // band, tool, enabled, visible
    // What readWhen returns: true when a double-click should run the request because designing is
    // closed to the user.
    bool runMode = false;
  } cases[] = {
      {"the owner's report", [](CommandInput&) {},
       {{"cbrReqMgrToolBar", "Run", true, true},
        {"cbrReqMgrToolBar", "Preview", true, true},
        {"cbrReqMgrToolBar", "Delete", true, true},
        {"FileMenu", "SaveAsRequest", true, true},
        {"DesignMenu", "DataItems", true, true},
        {"ToolsMenu", "EditDataItems", true, false}}},
      {"a spreadsheet cannot be previewed", [](CommandInput& in) { in.outType = "Spreadsheet-XLS"; },
       {{"cbrReqMgrToolBar", "Preview", false, true}, {"ShortCut", "ScPreview", false, true}}},
      {"another user's request is not deleted below full access", [](CommandInput& in) { in.owner = "BOB"; },
       {{"cbrReqMgrToolBar", "Delete", false, true}, {"FileMenu", "DeleteRequest", false, true}}},
      {"full access deletes it", [](CommandInput& in) { in.owner = "BOB"; in.fullAccess = true; in.lockDel = true; },
       {{"cbrReqMgrToolBar", "Delete", true, true}}},
      {"a locked page of another's request", [](CommandInput& in) { in.fltLocked = true; },
       {{"DesignMenu", "Filters", false, true}, {"ShortCut", "ScFilters", false, true}, {"DesignMenu", "Output", true, true}}},
      {"a cross-tab hides its data-item and sort tools", [](CommandInput& in) { in.reqType = "Cross-Tab"; },
       {{"DesignMenu", "DataItems", true, false}, {"ShortCut", "ScSortGroup", true, false}, {"DesignMenu", "Filters", true, true}}},
      {"modifying locked: run on double-click, no design",
       [](CommandInput& in) { in.lockMod = true; },
       {{"cbrReqMgrToolBar", "Design", true, false}, {"FileMenu", "DesignRequest", true, false}},
       true},
      {"a logged-on user who may not design",
       [](CommandInput& in) { in.useLogin = true; in.lgDesign = false; },
       {{"cbrReqMgrToolBar", "Design", true, false},
        {"cbrReqMgrToolBar", "Delete", true, false},
        {"DesignMenu", "Output", true, false},
        {"FileMenu", "SaveAsRequest", true, false}},
       true},
      {"no selection", [](CommandInput& in) { in.listSelected = false; },
       {{"cbrReqMgrToolBar", "Run", false, true}, {"FileMenu", "PreviewRequest", false, true},
        {"cbrReqMgrToolBar", "Delete", true, true}}},
      {"an empty list", [](CommandInput& in) { in.listCount = 0; },
       {{"cbrReqMgrToolBar", "Run", false, true}, {"cbrReqMgrToolBar", "Delete", false, true},
        {"cbrReqMgrToolBar", "New", true, true}}},
      {"no data items", [](CommandInput& in) { in.noDataItems = true; },
       {{"cbrReqMgrToolBar", "Design", false, true}, {"cbrReqMgrToolBar", "New", false, true},
        {"FileMenu", "NewRequest", false, true}}},
  };
  for (const Case& c : cases) {
    // readWhen writes its answers into the tools, so each case gets a new bar. With a shared one,
    // a tool that an earlier case hid could pass or fail for the wrong reason.
    CommandBarModel bar = commandBar();
    CommandInput in = base;
    c.change(in);
    EXPECT_EQ(readWhen(bar, in), c.runMode) << c.what;
    for (const auto& [band, name, enabled, visible] : c.tools) {
      const CommandTool* t = bar.tool(band, name);
      ASSERT_NE(t, nullptr) << band << "/" << name;
      EXPECT_EQ(t->enabled, enabled) << c.what << ": " << name << " enabled";
      EXPECT_EQ(t->visible, visible) << c.what << ": " << name << " visible";
    }
  }
}

TEST(OlderTreeControl, TheDeleteKeyAndTheFolderToolsOfAReleasedKey) {
  struct Case {
    // Rights come first and count only for a logged-on user without full access. The kind of
    // folder is looked at after that: the root is refused, then a folder that has others inside
    // it.
    bool login, full, runOnly, mayDelete, root, children;
    TreeDelete expected;
  } cases[] = {
      {true, false, true, true, false, false, TreeDelete::NoAccess},   // a run-only user
      {true, false, false, false, false, false, TreeDelete::NoAccess}, // no right to delete folders
      {true, true, true, false, false, false, TreeDelete::Delete},     // "*": rights not consulted
      {false, false, true, false, false, false, TreeDelete::Delete},   // without logon
      {false, false, false, true, true, false, TreeDelete::Root},
      {false, false, false, true, false, true, TreeDelete::HasFolders},
      {false, false, false, true, false, false, TreeDelete::Delete},
  };
  for (const Case& c : cases)
    EXPECT_EQ(treeDeleteCase(c.login, c.full, c.runOnly, c.mayDelete, c.root, c.children), c.expected)
        << c.login << c.full << c.runOnly << c.mayDelete << c.root << c.children;
  EXPECT_STREQ(treeDeleteText(TreeDelete::Root), "The Requests Root folder cannot be deleted");
  // On the root both tools are off even though both rights are given; elsewhere each right decides
  // its own tool.
  const KeyUpTools root = keyUpTools(true, true, true);
  EXPECT_FALSE(root.rename || root.remove);
  const KeyUpTools folder = keyUpTools(false, true, false);
  EXPECT_TRUE(folder.rename);
  EXPECT_FALSE(folder.remove) << "each tool by its own right";
  // A logged-on user with the tree switched off gets the folded strip. Without logon the flags are
  // not consulted, so the list starts at 214 although both are false.
  EXPECT_EQ(paneWidths(true, true, false).listLeft, 1);
  EXPECT_EQ(paneWidths(true, true, false).treeWidth, 2);
  EXPECT_EQ(paneWidths(false, false, false).listLeft, 214) << "without logon the tree shows";
}

// ---- the window ----------------------------------------------------------------------------------------

Row request(const char* name, const char* group, const char* reqType = "Detail", const char* outType = "Report-Standard",
            const char* user = "ANN") {
  // An empty group puts a request in the root folder. The notes end in a blank on purpose, so that
  // a test can see the tip being trimmed.
  return Row{{"rq_name", text(name)},       {"rq_group", text(group)},   {"rq_reqtype", text(reqType)},
             {"out_type", text(outType)},   {"rq_user", text(user)},     {"rq_desc", text(std::string("About ") + name)},
             {"rq_notes", text("notes ")}};
}

// Adds the request and folder tables and a real window. Both tables must be open before the window
// is made, since it fills its tree and its list while opening.
class OlderWindowTest : public OlderPanesTest {
 protected:
  OlderWindowTest() {
    ui::testing::offscreenApp();
    std::filesystem::current_path(KV_SOURCE_DIR "/data/files");  // the pictures under BMPS
    // HELD has to stay record 1, because the locking test lets another process hold the first
    // record. ALPHA stands twice, to show that the list gives a name only once.
    model::testing::makeSystemTable(
        dir.file("REQS.DBF"), systables::requestTable(),
        {request("HELD", "KSALES"), request("ZEBRA", ""), request("ALPHA", ""), request("ALPHA", "", "Summary"),
         request("SHEET", "", "Summary", "Spreadsheet-XLS"), request("TOTALS", "", "Summary"),
         request("SECRET", "", "Detail", "Report-Standard", "BOB"), request("NORTH", "KSALES"),
         request("SOUTH", "KSALES")},
        true);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    rt::session().use(dir.file("REQS.DBF"), o).goTop();
    folders({folder("Requests", "KSALES", "Sales", 1), folder("KSALES", "KNORTH", "North", 1),
             folder("Requests", "KSTOCK", "Stock", 2)});
    // Opening the folder table may change the selected area, so the request table is selected
    // again before the window is built.
    rt::session().select(rt::session().find("Rpt_Rqst")->number());
    window_ = ui::newobjAs<vxreqmgr>("vxreqmgr_rdf", "vxformsrdf");
  }
  ~OlderWindowTest() override {
    // The window goes before the deferred deletes are flushed, so that whatever it leaves behind
    // for later deletion is caught too.
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::filesystem::current_path(former_);
  }
  // Reads the window's own list of requests and not the widget, so it tells what the folder holds,
  // in display order.
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    for (const RequestRow& r : window_->listed().rows) names.push_back(r.text);
    return names;
  }
  // Tells where the table stands now. It is only useful before group() is called, which moves the
  // table.
  std::string tableRow() const { return std::string(trimAll(rt::session().find("Rpt_Rqst")->get("rq_name").asString())); }
  std::string highlighted() const {
    QTreeView* v = window_->list()->detailsView();
    const QModelIndexList rows = v->selectionModel()->selectedRows();
    // When there is not exactly one chosen row, the count is returned in place of a name, so that
    // a failed comparison says what was there.
    return rows.size() == 1 ? rows[0].data().toString().toStdString() : "(" + std::to_string(rows.size()) + " rows)";
  }
  // The latest wait message, or an empty string if there was none. Earlier messages stay in the
  // host until clearShown.
  std::string lastWait() const {
    std::string t;
    for (const rt::Shown& s : host->shown())
      if (s.kind == rt::Shown::Kind::Wait) t = s.text;
    return t;
  }
  QTreeWidgetItem* node(const char* key) const {
    // The iterator visits every level of the tree. Folders are matched by the key stored with the
    // item, since captions need not be unique.
    for (QTreeWidgetItemIterator it(window_->tree()); *it; ++it)
      if ((*it)->data(0, Qt::UserRole).toString() == key) return *it;
    return nullptr;
  }
  std::string group(const char* name) const {
    rt::WorkArea* r = rt::session().find("Rpt_Rqst");
    // Record numbers begin at 1. The search stops on the first match and leaves the table there.
    // "(none)" keeps a request that is not in the table apart from one whose group is blank.
    for (uint32_t n = 1; n <= r->table().recordCount(); ++n) {
      r->goTo(n);
      if (trimAll(r->get("rq_name").asString()) == name) return std::string(trimAll(r->get("rq_group").asString()));
    }
    return "(none)";
  }

  std::filesystem::path former_ = std::filesystem::current_path();
  std::unique_ptr<vxreqmgr> window_;
};

TEST_F(OlderWindowTest, TheTreeAndTheListAfterOpening) {
  ASSERT_NE(window_, nullptr);
  // A plain tree widget would fail the cast, so this proves that the loader made the control's own
  // class.
  ASSERT_NE(qobject_cast<tvwReqMgr*>(window_->tree()), nullptr) << "the older tree control, named by the loader";
  QTreeWidgetItem* root = window_->tree()->topLevelItem(0);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(0), "Requests Root");
  ASSERT_EQ(root->childCount(), 2);
  EXPECT_EQ(root->child(0)->text(0), "Sales");
  EXPECT_EQ(root->child(0)->child(0)->text(0), "North");
  EXPECT_TRUE(root->child(0)->isExpanded());
  // The root lists the rows of a blank folder key, each name once, in the list's order.
  EXPECT_EQ(listed(), (std::vector<std::string>{"ALPHA", "SECRET", "SHEET", "TOTALS", "ZEBRA"}));
  // Six rows have a blank group, but ALPHA is two of them, so the panel counts the five names
  // listed.
  EXPECT_EQ(window_->statusBar()->findChild<QLabel*>("panel1")->text().toStdString(), "Request(s): 5");
  const auto& rows = window_->listed().rows;
  // Index 2 is SHEET and 3 is TOTALS. Both are summaries, so only the output type can account for
  // the different pictures.
  EXPECT_EQ(rows[2].image, 6) << "a spreadsheet output shows the Excel picture whatever its type";
  EXPECT_EQ(rows[3].image, 3) << "a summary with a report output";
  EXPECT_EQ(window_->list()->model()->item(0, 0)->toolTip(), "notes");
  EXPECT_EQ(window_->list()->view(), ui::ListView::View::Details) << "details without logon";
  EXPECT_TRUE(window_->commandBar()->model().tool("ViewMenu", "DetailList")->checked);
  EXPECT_EQ(highlighted(), tableRow()) << "the highlighted row is the table's";
}

TEST_F(OlderWindowTest, AFolderListsItsOwnRequestsAndTheReloadHighlightsTheTablesRow) {
  window_->tree()->setCurrentItem(node("KSALES"));
  // Making an item current does not count as a click, so the control's handler is called by
  // itself.
  qobject_cast<tvwReqMgr*>(window_->tree())->Click();
  EXPECT_EQ(listed(), (std::vector<std::string>{"HELD", "NORTH", "SOUTH"}));
  EXPECT_EQ(window_->windowTitle().toStdString(), "Request Manager - Sales");
  // The two properties differ: ccurrentkey holds the folder's key and ccurgroup its caption.
  EXPECT_EQ(window_->props().text("ccurrentkey"), "KSALES");
  EXPECT_EQ(window_->props().text("ccurgroup"), "Sales");

  // SOUTH is the last of the three rows, so a reload that merely kept the old position would
  // highlight HELD.
  window_->listload("SOUTH", "KSALES");
  EXPECT_EQ(tableRow(), "SOUTH");
  EXPECT_EQ(highlighted(), "SOUTH") << "not the row at the old place";
  window_->listload("GONE", "KSALES");
  EXPECT_EQ(tableRow(), "HELD") << "an unknown name falls back to the first request";
  // RESET is not looked up as a request name; it asks for the first row of the folder.
  window_->listload("RESET", "KSALES");
  EXPECT_EQ(highlighted(), "HELD");
  EXPECT_EQ(tableRow(), "HELD");

  // A filter with quotes and brackets is evaluated per row, never pasted into a statement.
  set("pf_fltreq", text("rq_name <> \"SOUTH\" .AND. (\"[x]\" $ \"a[x]b\")"));
  // In this filter language $ means contained in, so the bracket part is true for each row and
  // only the name test decides. That leaves HELD and NORTH.
  window_->listload("RESET", "KSALES");
  EXPECT_EQ(listed(), (std::vector<std::string>{"HELD", "NORTH"}));
  // A key released on a folder: the list follows, the caption stays, the tools by the folder rights.
  window_->tree()->setCurrentItem(node("Requests"));
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
  // Only the release is sent, as the current item was already moved by hand. The count stays 5
  // because no request in the root is called SOUTH.
  QApplication::sendEvent(window_->tree(), &up);
  EXPECT_EQ(window_->windowTitle().toStdString(), "Request Manager - Sales");
  EXPECT_EQ(listed().size(), 5u) << "the root, under the filter";
  EXPECT_FALSE(window_->commandBar()->model().tool("FileMenu", "DeleteFolder")->enabled) << "on the root";
}

TEST_F(OlderWindowTest, MovingSelectedRequestsMovesEachUnderItsOwnLock) {
  window_->tree()->setCurrentItem(node("KSALES"));
  qobject_cast<tvwReqMgr*>(window_->tree())->Click();
  QItemSelectionModel* chosen = window_->list()->detailsView()->selectionModel();
  // The range reaches to column 6, since selectedRows reports only rows chosen across all their
  // columns.
  chosen->select(QItemSelection(window_->list()->model()->index(0, 0), window_->list()->model()->index(2, 6)),
                 QItemSelectionModel::ClearAndSelect);
  {
    // The lock lasts as long as this object, so the block ends before the second move, which needs
    // HELD to be free.
    shell::testing::OtherUser other(dir.file("REQS.DBF"), shell::testing::OtherUser::Record1);  // holds HELD
    window_->moverequest("KSTOCK");
  }
  EXPECT_EQ(group("NORTH"), "KSTOCK");
  EXPECT_EQ(group("SOUTH"), "KSTOCK");
  // One locked row must not hold up the others: NORTH and SOUTH have moved and HELD is still in
  // its old folder.
  EXPECT_EQ(group("HELD"), "KSALES");
  EXPECT_NE(lastWait().find("cannot get lock on selected Request"), std::string::npos);
  EXPECT_NE(lastWait().find("HELD"), std::string::npos) << "the message names it";
  EXPECT_EQ(listed(), std::vector<std::string>{"HELD"}) << "the list reloaded for the folder on show";

  // The group checks moved the table's position, so the list is loaded again to make HELD the
  // current request before the move.
  window_->listload("RESET", "KSALES");
  window_->moverequest("Requests");
  // The key "Requests" is not stored as it stands; the root's own rows have a blank group, and a
  // moved request has to match them to be listed there.
  EXPECT_EQ(group("HELD"), "") << "the root is written blank";
}

TEST_F(OlderWindowTest, TheOlderTreeControlsDeleteKey) {
  tvwReqMgr* tree = qobject_cast<tvwReqMgr*>(window_->tree());
  ASSERT_NE(tree, nullptr);
  auto del = [&](const char* key) {
    // Old messages are cleared first, so an empty answer means that this key press produced none.
    host->clearShown();
    tree->setCurrentItem(node(key));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(tree, &down);
    return lastWait();
  };
  set("pg_uselogin", Value::logical(true));
  set("vx_seclvl", text("user"));
  set("lg_delfdr", Value::logical(false));
  // All three settings are needed for the refusal: logged on, a level other than "*", and no right
  // to delete folders.
  EXPECT_EQ(del("KSTOCK"), "You do not have access to delete folders");
  set("pg_uselogin", Value::logical(false));
  EXPECT_EQ(del("Requests"), "The Requests Root folder cannot be deleted");
  // KSALES has KNORTH inside it. The refusal comes without a question, so no answer has to be
  // queued for it.
  EXPECT_EQ(del("KSALES"), "You cannot delete Folders that contain other Folders");
  // The answer is queued beforehand because deleting a plain folder asks for confirmation while
  // the key press is still being handled.
  host->queue({rt::Answer::caption("Yes")});
  EXPECT_EQ(del("KSTOCK"), "");
  EXPECT_EQ(node("KSTOCK"), nullptr) << "a plain folder goes through the folder command";
  EXPECT_NE(node("KSALES"), nullptr);
}

TEST_F(OlderWindowTest, Picture) {
  // Without logon the window opens maximised, so it is made normal first or the new size would not
  // take hold.
  window_->setWindowState(Qt::WindowNoState);
  window_->resize(820, 560);
  window_->Resize();
  window_->tree()->setCurrentItem(node("KSALES"));
  qobject_cast<tvwReqMgr*>(window_->tree())->Click();
  // With the batch pane open on three steps and a saved batch.
  set("pf_batchdr", text(dir.file("Batches")));
  rt::WorkArea& batch = reqmgr::testing::makeWorkingBatch();
  for (const char* name : {"NORTH", "SOUTH", "TOTALS"}) reqmgr::testing::addStep(batch, "RUN", name);
  // Saves the working batch under the folder named in pf_batchdr, so that the pane has a saved
  // batch to show besides the three open steps. Both have to be there before the pane opens.
  reqmgr::writebatch(dir.file("Batches/MONTH END.DBF"));
  window_->showactiontree("BATCH");
  window_->actionTree()->expandAll();
  ui::testing::shoot(*window_, "older-request-manager");
}

}  // namespace
}  // namespace reqmgr::windows::testing
