// The older request manager window's folder tree and request list: their set-ups and loads, the tools
// for the current request, moving requests, the folder commands, and the list's events. What they decide
// lives in oldpanes.h and requestlist.h.
#include <QAbstractItemView>
#include <map>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "reqmgr/dispatcher.h"
#include "reqmgr/folderpane.h"
#include "reqmgr/folders.h"
#include "reqmgr/itemfilter.h"
#include "reqmgr/listfill.h"
#include "reqmgr/movemenu.h"
#include "reqmgr/oldcommandbarwidget.h"
#include "reqmgr/oldmanagerwindow.h"
#include "reqmgr/oldpanes.h"
#include "reqmgr/rqdelete.h"
#include "reqmgr/state.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/index/indexes.h"
#include "shell/filecase.h"
#include "shell/netuse.h"
#include "shell/prompts.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/activex.h"
#include "ui/basecontrols.h"

namespace reqmgr::windows {

namespace {

using shell::text::trimAll;
using shell::text::upper;

bool logon() { return shell::flagSetting("pg_uselogin"); }

// Gives nullptr unless the request table is open and in use; callers then skip their work on it.
rt::WorkArea* requestTable() {
  rt::WorkArea* r = rt::session().find("Rpt_Rqst");
  return r && r->used() ? r : nullptr;
}

// A QIcon made from a file name is not null even when the file cannot be read, so the icon is
// asked for sizes and a pixmap before it is trusted to show something.
QIcon iconAt(const std::string& path) {
  if (path.empty()) return {};
  QIcon icon(QString::fromStdString(path));
  return icon.availableSizes().isEmpty() && icon.pixmap(16).isNull() ? QIcon() : icon;
}

QIcon foundIcon(std::string_view name) {
  std::optional<std::string> path = shell::findFile(name);
  return path ? iconAt(*path) : QIcon();
}

// With wait set the message gets a limit of two seconds; without it the call does not wait at all.
void transient(const std::string& text, bool wait) {
  rt::WaitRequest w;
  w.text = translated(text);
  if (wait) w.timeoutMs = 2000;
  else w.wait = false;
  rt::current().host().waitWindow(w);
}

}  // namespace

// ---- the folder tree ----------------------------------------------------------------------------------

void vxreqmgr::tvwreqmgrsetup() {
  // The pictures are loaded before treeload runs, because treeload takes the FLDCLOSE icon from
  // this list for its nodes.
  if (imlTvwIcons_) {
    imlTvwIcons_->imageSize = QSize(16, 16);
    const std::pair<const char*, const char*> images[] = {
        {"FLDCLOSE", "BMPS\\FOLDER2.ICO"},      {"FLDOPEN", "BMPS\\POFLDR2.ICO"},
        {"FLDBATCH", "BMPS\\BATCHFOLDER.ICO"},  {"FLDIMPORT", "BMPS\\IMPORTFOLDER.ICO"},
        {"FLDEXPORT", "BMPS\\EXPORTFOLDER.ICO"}, {"XMLFILE", "BMPS\\XML.BMP"},
        {"NEWBATCH", "BMPS\\BATCHFILE.ICO"}};
    for (const auto& [key, file] : images) imlTvwIcons_->add(key, foundIcon(file));
  }
  if (tvwReqMgr_) {
    tvwReqMgr_->setIndentation(15);
    tvwReqMgr_->setFont(QFont("Arial", 8));
    tvwReqMgr_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwReqMgr_->setAcceptDrops(true);
  }
  if (ActionTree_) ActionTree_->setAcceptDrops(true);
  treeload();
  if (rt::WorkArea* requests = requestTable()) {
    const std::string order = ManagerState::order();
    // The remembered order is applied only when it is not blank and differs from the current one,
    // ignoring case.
    if (!trimAll(order).empty() && upper(requests->order().name()) != upper(order)) rt::setOrder(*requests, order);
  }
  if (cbrReqMgrMenu_) {
    const FolderTools t = folderTools(mayManageFolders(), mayDeleteFolders());
    CommandBarModel& bar = cbrReqMgrMenu_->model();
    for (const char* name : {"NewFolder", "RenameFolder"})
      if (CommandTool* tool = bar.tool("FileMenu", name)) tool->visible = t.newVisible;
    if (CommandTool* tool = bar.tool("FileMenu", "DeleteFolder")) {
      tool->visible = t.deleteVisible;
      // The separator is only switched on here; a tool that already begins a group keeps doing so
      // when the flag is false.
      if (t.deleteBeginsGroup) tool->beginGroup = true;
    }
    cbrReqMgrMenu_->RecalcLayout();
  }
  const PaneWidths w = paneWidths(logon(), userSwitch("lg_shwtree"), userSwitch("lg_reqtree"));
  if (tvwReqMgr_) tvwReqMgr_->setVisible(w.treeShown);
}

// Rebuilds the whole tree from REQ_TREE, so item pointers held from before the call are no longer
// valid. The work area selected on entry is selected again at the end.
void vxreqmgr::treeload() {
  if (!tvwReqMgr_) return;
  rt::Session& s = rt::session();
  const int former = s.selected();
  tvwReqMgr_->setUpdatesEnabled(false);
  tvwReqMgr_->clear();
  tvwReqMgr_->setSortingEnabled(false);
  const QIcon closed = imlTvwIcons_ ? imlTvwIcons_->icon("FLDCLOSE") : QIcon();
  // Without an open folder table the tree still gets its root node.
  std::vector<FolderNode> nodes{{std::string(kRootKey), "Requests Root", {}}};
  if (rt::WorkArea* folders = s.find("REQ_TREE"); folders && folders->used())
    nodes = olderTreeNodes(*folders, onlyMarkedFolders(), trimAll(shell::textSetting("pf_user")));
  std::map<std::string, QTreeWidgetItem*> made;
  for (const FolderNode& n : nodes) {
    QTreeWidgetItem* item = nullptr;
    if (n.parent.empty()) {
      item = new QTreeWidgetItem(tvwReqMgr_);
    } else {
      auto parent = made.find(n.parent);
      // Parents must come before their children in nodes. A node whose parent was not made is left
      // out, and since it never enters made, the nodes below it are left out too.
      if (parent == made.end()) continue;
      item = new QTreeWidgetItem(parent->second);
    }
    item->setText(0, QString::fromStdString(n.text));
    // The key stored here is how folderChosen, searchtree, listload and requestMenu identify a
    // folder; the text is for display.
    item->setData(0, Qt::UserRole, QString::fromStdString(n.key));
    item->setIcon(0, closed);
    made[n.key] = item;
  }
  tvwReqMgr_->expandAll();
  tvwReqMgr_->setUpdatesEnabled(true);
  showactiontree("");
  s.select(former);
}

// The first top-level item becomes the current one whatever the operation is. Only ADD goes on to
// search, working on a flat copy of the tree's keys, texts and parent keys; other operations
// return false.
bool vxreqmgr::searchtree(std::string_view key, std::string_view operation) {
  if (tvwReqMgr_ && tvwReqMgr_->topLevelItemCount()) tvwReqMgr_->setCurrentItem(tvwReqMgr_->topLevelItem(0));
  if (upper(trimAll(operation)) != "ADD" || !tvwReqMgr_) return false;
  std::vector<FolderNode> nodes;
  for (QTreeWidgetItemIterator it(tvwReqMgr_); *it; ++it)
    nodes.push_back({(*it)->data(0, Qt::UserRole).toString().toStdString(), (*it)->text(0).toStdString(),
                     (*it)->parent() ? (*it)->parent()->data(0, Qt::UserRole).toString().toStdString() : ""});
  return searchTreeAdd(nodes, key).found;
}

// Shows the requests of a folder and records it as the current one. Without a node the group is
// "Requests", the key is empty and the root's requests are listed. The caption flag also renames
// the window and the bar above the list and rebuilds the Move menu.
void vxreqmgr::folderChosen(QTreeWidgetItem* node, bool caption) {
  std::string folder = "Requests", key;
  bool root = true;
  if (node) {
    folder = std::string(trimAll(node->text(0).toStdString()));
    key = node->data(0, Qt::UserRole).toString().toStdString();
    root = key == kRootKey;
  }
  if (caption) {
    const std::string shown = node ? folder : std::string("Requests Root");
    vxform::setCaption(translated("Request Manager") + " - " + shown);
    if (sbrLvwReqMgr_) sbrLvwReqMgr_->setText("Contents of '" + shown + "'");
  }
  // Even for the root a folder key is passed, an empty one. That differs from passing none, where
  // listload would move the tree's current item to the top.
  listload("RESET", root ? std::string_view() : std::string_view(key));
  props_.set("ccurgroup", rt::Value::text(folder));
  props_.set("ccurrentkey", rt::Value::text(key));
  setPanel1();
  if (lvwReqMgr_) {
    // clearSelection leaves the current index alone, so the currentRowChanged handler is not set
    // off and no request is picked by it.
    lvwReqMgr_->detailsView()->selectionModel()->clearSelection();
    lvwReqMgr_->listView()->selectionModel()->clearSelection();
  }
  if (caption) definemovemenu();
  if (caption && cbrReqMgrMenu_) cbrReqMgrMenu_->RecalcLayout();
}

// manageFolder gets the tree and three callbacks, so its folder changes go through the same
// treeload, folderChosen and listload as the rest of the window.
void vxreqmgr::vxmngfdr(std::string_view action) {
  FolderPane pane;
  pane.tree = tvwReqMgr_;
  pane.treeload = [this] { treeload(); };
  pane.nodeSelected = [this](QTreeWidgetItem* node) { folderChosen(node, true); };
  pane.listload = [this](std::string_view key) { listload("RESET", key); };
  manageFolder(action, pane);
}

// ---- the request list ---------------------------------------------------------------------------------

void vxreqmgr::lvwreqmgrsetup() {
  if (!lvwReqMgr_) return;
  struct Image {
    const char* key;
    const char* large;
    const char* prompt;
    const char* small;
  };
  static constexpr Image images[] = {
      {"DETAIL", "BMPS\\REPORT.ICO", "Where is the REPORT.ICO?", "BMPS\\sreport.ico"},
      {"LABELS", "BMPS\\vxlabs.ico", "Where is the VXLABS.ICO?", "BMPS\\vxlabs.ico"},
      {"SUMMARY", "BMPS\\summary.ico", "Where is the summary.ico?", "BMPS\\ssummary.ico"},
      {"CROSS-TAB", "BMPS\\xtab.ico", "Where is the xtab.ico?", "BMPS\\sxtab.ico"},
      {"GRAPH", "BMPS\\graph.ico", "Where is the graph.ico?", "BMPS\\graph.ico"},
      {"EXCEL", "BMPS\\excel.ico", "Where is the excel.ico?", "BMPS\\excel.ico"},
      {"WORD", "BMPS\\word.ico", "Where is the word.ico?", "BMPS\\word.ico"},
      {"PIVOT", "BMPS\\pivot.ico", "Where is the pivot.ico?", "BMPS\\pivot.ico"}};
  // A large picture the user cannot locate becomes the program's own file picture.
  const QIcon fallback = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  if (imlLvwLargeIcons_) imlLvwLargeIcons_->imageSize = QSize(32, 32);
  if (imlLvwSmallIcons_) imlLvwSmallIcons_->imageSize = QSize(16, 16);
  // Large pictures are looked up through vxlocfil with their prompt and fall back to the style's
  // file icon. Small ones are only searched for, and one that is not found stays an empty icon.
  for (const Image& i : images) {
    if (imlLvwLargeIcons_) {
      QIcon large = iconAt(shell::vxlocfil(i.large, "ICO", i.prompt));
      imlLvwLargeIcons_->add(i.key, large.isNull() ? fallback : large);
    }
    if (imlLvwSmallIcons_) imlLvwSmallIcons_->add(i.key, foundIcon(i.small));
  }
  if (imlLvwSmallIcons_) {
    imlLvwSmallIcons_->add("SORTUP", foundIcon("BMPS\\up.ico"));
    imlLvwSmallIcons_->add("SORTDOWN", foundIcon("BMPS\\down.ico"));
  }
  QTreeView* details = lvwReqMgr_->detailsView();
  QListView* icons = lvwReqMgr_->listView();
  setListColumns(*lvwReqMgr_);
  lvwReqMgr_->setFont(QFont("Arial", 8));
  details->setAllColumnsShowFocus(true);
  details->setRootIsDecorated(false);
  details->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Both views get the same handlers, because a row number in either one is used as an index into
  // list_.rows.
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(details), static_cast<QAbstractItemView*>(icons)}) {
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setDragEnabled(true);
    v->setDragDropMode(QAbstractItemView::DragOnly);
    v->setFrameShape(QFrame::NoFrame);
    v->installEventFilter(this);
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(v, &QAbstractItemView::clicked, this, [this](const QModelIndex& at) { itemClicked(at.row()); });
    // A drag begins with a press, before any click: the panes take drops of drags begun here. The press
    // also makes its row the current request, so that a drag that ends without a click leaves the tools
    // set for the row the list shows chosen.
    connect(v, &QAbstractItemView::pressed, this, [this](const QModelIndex& at) {
      props_.set("cdragsource", rt::Value::text("REQUESTS"));
      if (at.isValid()) itemClicked(at.row());
    });
    // The arrow keys, Home and End move the current request as a click does.
    connect(v->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& now) {
      // showRows sets filling_ while it fills the views, so changes of the current row caused by
      // the filling are ignored. A move to the row that is already selected is skipped as well.
      if (!filling_ && now.isValid() && now.row() != list_.selected) itemClicked(now.row());
    });
    connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) {
      // chooseRow takes its request from list_.selected, which itemClicked sets, so the order of
      // these two calls matters.
      itemClicked(at.row());
      chooseRow();
    });
    connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& at) {
      const QModelIndex index = v->indexAt(at);
      // A right click on empty space keeps the current request, and the menu then applies to that
      // one. Without a current request requestMenu returns nullptr and nothing opens.
      if (index.isValid()) itemClicked(index.row());
      if (QMenu* menu = requestMenu()) {
        // The menu is freed when it closes, so its pointer must not be kept.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(v->viewport()->mapToGlobal(at));
      }
    });
  }
  icons->setWordWrap(false);
  icons->setFlow(QListView::TopToBottom);
  details->header()->setSectionsClickable(true);
  connect(details->header(), &QHeaderView::sectionClicked, this, [this](int c) { headingClicked(c); });
  sort_ = SortState::load();
  listload("RESET", std::string_view());
  if (tvwReqMgr_) setTabOrder(details, tvwReqMgr_);
  const ViewTools view = viewTools(logon(), static_cast<int>(shell::numberSetting("lg_lstview", 3)));
  // Codes 0 and 1 both use the icon view; they differ only in the icon size, which is set to 16
  // for code 1 below.
  lvwReqMgr_->setView(view.view == 3   ? ui::ListView::View::Details
                      : view.view == 2 ? ui::ListView::View::List
                                       : ui::ListView::View::Icon);
  if (view.view == 1) icons->setIconSize(QSize(16, 16));
  if (cbrReqMgrMenu_) {
    tickView(cbrReqMgrMenu_->model(), view);
    cbrReqMgrMenu_->RecalcLayout();
  }
}

// Replaces list_ with the requests of a folder and shows them. A missing folderKey and an empty
// one both mean the root, but only the missing one also moves the tree's current item to the top.
// Without the request table nothing changes, and the old rows stay.
void vxreqmgr::listload(std::string_view name, std::optional<std::string_view> folderKey) {
  rt::WorkArea* requests = requestTable();
  if (!requests) return;
  std::string key = folderKey ? std::string(trimAll(*folderKey)) : std::string();
  // A key that merely begins with the root key is also reduced to the root key.
  if (key.empty() || key.starts_with(kRootKey)) key = std::string(kRootKey);
  ListSource source;
  source.filter = shell::textSetting("pf_fltreq");
  source.century = rt::current().sets().century;
  // Finds a folder's text by walking the tree on each call; without a tree or a matching key it
  // gives no value.
  source.folderText = [this](std::string_view k) -> std::optional<std::string> {
    if (!tvwReqMgr_) return std::nullopt;
    const QString wanted = QString::fromStdString(std::string(k));
    for (QTreeWidgetItemIterator it(tvwReqMgr_); *it; ++it)
      if ((*it)->data(0, Qt::UserRole).toString() == wanted) return (*it)->text(0).toStdString();
    return std::nullopt;
  };
  // The old rows are destroyed here, so row numbers, references and string views taken from list_
  // before the call must not be used after it.
  list_ = loadRequests(*requests, name, key, source);
  sort_ = list_.sort;
  if (list_.root && tvwReqMgr_ && tvwReqMgr_->topLevelItemCount() && !folderKey)
    tvwReqMgr_->setCurrentItem(tvwReqMgr_->topLevelItem(0));
  showRows();
  setPanel1();
  // An empty list has no row to click, and so no itemClicked to refresh the tools; they are set
  // here for a list with nothing selected.
  if (list_.rows.empty()) rq_readwhen();
  // Leaves the request table selected, unlike treeload, which goes back to the area it found.
  rt::session().select(requests->number());
}

void vxreqmgr::showRows() {
  if (!lvwReqMgr_) return;
  // While this is set, the currentRowChanged handler does not treat the filling as the user
  // choosing a row. It has to be cleared again, or the arrow keys would stop moving the current
  // request.
  filling_ = true;
  // The highlighted row is the request the table stands on, so Run and Delete act on what is shown chosen.
  showListRows(*lvwReqMgr_, list_, imlLvwSmallIcons_, imlLvwLargeIcons_);
  filling_ = false;
}

// Only the first of the three texts is used: 12 rows give "Request(s): 12". The user and
// preference panels are left as they are.
void vxreqmgr::setPanel1() {
  if (statusPanels_[0])
    statusPanels_[0]->setText(QString::fromStdString(
        statusTexts(static_cast<int>(list_.rows.size()), shell::textSetting("pf_user"), shell::textSetting("pf_name"))[0]));
}

// Asks the selection model of the view in use, row by row, so the names come out in list order and
// not in the order they were clicked.
std::vector<std::string> vxreqmgr::selectedRequests() const {
  std::vector<std::string> names;
  if (!lvwReqMgr_) return names;
  QItemSelectionModel* chosen = lvwReqMgr_->view() == ui::ListView::View::Details
                                    ? lvwReqMgr_->detailsView()->selectionModel()
                                    : lvwReqMgr_->listView()->selectionModel();
  for (size_t row = 0; row < list_.rows.size(); ++row)
    if (chosen->isRowSelected(static_cast<int>(row), QModelIndex())) names.push_back(list_.rows[row].key);
  return names;
}

void vxreqmgr::itemClicked(int row) {
  rt::WorkArea* requests = requestTable();
  if (!requests || row < 0 || row >= static_cast<int>(list_.rows.size())) return;
  const RequestRow& r = list_.rows[static_cast<size_t>(row)];
  rt::session().select(requests->number());
  // The row is found again by its record and name: another user may have deleted or renamed it.
  bool there = r.recno >= 1 && r.recno <= requests->table().recordCount();
  if (there) {
    requests->goTo(r.recno);
    there = !requests->deleted() && upper(trimAll(requests->get("rq_name").asString())) == upper(trimAll(r.key));
  }
  if (!there) {
    // list_.selected, the drag source and the tools keep their former state when the request is
    // gone.
    transient("Selected Request no longer Exists", true);
    return;
  }
  list_.selected = row;
  props_.set("cdragsource", rt::Value::text("REQUESTS"));
  rq_readwhen();
}

// Runs or edits the current request, depending on pf_run_mod. When optbtn_val refuses the verb,
// the method ends without reloading the list.
void vxreqmgr::chooseRow() {
  if (list_.selected < 0 || list_.selected >= static_cast<int>(list_.rows.size())) return;
  const bool runs = upper(trimAll(shell::textSetting("pf_run_mod"))) == "RUN";
  if (!optbtn_val(runs ? "RUN" : "Edit...")) return;
  // The verb is taken out of ManagerState and cleared before it runs, so that it is not still
  // pending when rq_buttons starts.
  const std::string verb = ManagerState::optbtn();
  ManagerState::setOptbtn({});
  rq_buttons(verb);
  ResetDIFlt();
  listload(list_.selected >= 0 ? list_.rows[static_cast<size_t>(list_.selected)].key : std::string("RESET"),
           props_.text("ccurrentkey"));
}

void vxreqmgr::deleteKey() {
  if (list_.selected < 0) return;
  // A bar or tool that does not exist is no refusal here; only a Delete tool that is disabled or
  // hidden stops the key.
  const CommandTool* tool = cbrReqMgrMenu_ ? cbrReqMgrMenu_->model().tool("cbrReqMgrToolBar", "Delete") : nullptr;
  if (tool && (!tool->enabled || !tool->visible)) {
    transient("You do not have access to delete this Request", true);
    return;
  }
  // The dispatcher checks the right again.
  const std::string name(trimAll(list_.rows[static_cast<size_t>(list_.selected)].key));
  // optbtn_val is asked only after the user has agreed, because it stands behind the && and would
  // otherwise set up a verb nobody confirmed.
  if (shell::vxprompt("Are you sure you want to delete request " + name + "?",
                      shell::textSetting("vx_title", "Kelvane!")) > 0 &&
      optbtn_val("DELETE")) {
    const std::string verb = ManagerState::optbtn();
    ManagerState::setOptbtn({});
    rq_buttons(verb);
    ResetDIFlt();
  }
  // The list is loaded again even when the user declines, and with RESET, since the name of a
  // deleted request could no longer be found.
  listload("RESET", props_.text("ccurrentkey"));
}

void vxreqmgr::headingClicked(int column) {
  sort_ = SortState::load();
  sort_.click(column);
  // loadRequests is not handed sort_, so the click has to be stored before listload; listload then
  // overwrites sort_ with the sort that came back.
  sort_.store();
  // This has to be a copy: listload takes a view of the name and replaces the rows that own the
  // text.
  const std::string current = list_.selected >= 0 ? list_.rows[static_cast<size_t>(list_.selected)].key : "RESET";
  listload(current, props_.text("ccurrentkey"));
}

// Builds the Move Request menu from the tree as it is now, or gives nullptr without a current
// request. The window is the menu's parent, and the caller arranges for it to be deleted on
// closing.
QMenu* vxreqmgr::requestMenu() {
  if (list_.selected < 0) return nullptr;
  auto* menu = new QMenu(this);
  menu->setObjectName("lvrightmenu");
  std::vector<FolderNode> nodes;
  if (tvwReqMgr_)
    for (QTreeWidgetItemIterator it(tvwReqMgr_); *it; ++it)
      nodes.push_back({(*it)->data(0, Qt::UserRole).toString().toStdString(), (*it)->text(0).toStdString(),
                       (*it)->parent() ? (*it)->parent()->data(0, Qt::UserRole).toString().toStdString() : ""});
  const std::vector<MoveEntry> entries =
      moveMenu(nodes, props_.text("ccurrentkey"), false, [](const std::string& t) { return translated(t); });
  // A std::function is used because the lambda calls itself for sub-menus. It captures by
  // reference, which holds because it is called only before this method returns.
  std::function<void(QMenu*, const std::vector<MoveEntry>&)> fill = [&](QMenu* into, const std::vector<MoveEntry>& list) {
    for (const MoveEntry& e : list) {
      // The access key mark is changed to Qt's form: "\<Move" becomes "&Move".
      QString caption = QString::fromStdString(e.caption).replace("\\<", "&");
      switch (e.act) {
        case MoveEntry::Act::Separator: into->addSeparator(); break;
        case MoveEntry::Act::SubMenu: fill(into->addMenu(caption), e.entries); break;
        case MoveEntry::Act::NewFolder: {
          QAction* a = into->addAction(caption);
          connect(a, &QAction::triggered, this, [this] { vxmngfdr("NEW"); });
          break;
        }
        case MoveEntry::Act::Move: {
          QAction* a = into->addAction(caption);
          a->setEnabled(e.enabled);
          // The key is copied into the action, because entries is gone by the time the user picks
          // one.
          const std::string key = e.key;
          connect(a, &QAction::triggered, this, [this, key] { moverequest(key); });
          break;
        }
      }
    }
  };
  fill(menu->addMenu(QString::fromStdString(translated("Move Request"))), entries);
  return menu;
}

// ---- the tools for the current request -------------------------------------------------------------

void vxreqmgr::rq_readwhen() {
  const bool selected = list_.selected >= 0 && list_.selected < static_cast<int>(list_.rows.size());
  // Only top-level items count: a root with 12 folders below it gives 1, an empty or missing tree
  // 0.
  const int nodes = tvwReqMgr_ ? tvwReqMgr_->topLevelItemCount() : 0;
  if (cbrReqMgrMenu_) {
    const CommandInput in = CommandInput::gather(static_cast<int>(list_.rows.size()), selected, nodes);
    // When readWhen says so, pf_run_mod is put back to RUN, which is what a later double click in
    // chooseRow goes by.
    if (readWhen(cbrReqMgrMenu_->model(), in)) shell::setSetting("pf_run_mod", rt::Value::text("RUN"), false);
    cbrReqMgrMenu_->RecalcLayout();
  }
  // The request table is selected again before vxhilite runs, whatever area the steps above left
  // selected.
  if (rt::WorkArea* r = requestTable()) rt::session().select(r->number());
  shell::vxhilite();
}

// The qualified name is needed: without reqmgr:: the method would call itself without end.
bool vxreqmgr::optbtn_val(std::string_view verb) { return reqmgr::optbtn_val(verb); }

void vxreqmgr::resetdiflt() { ResetDIFlt(); }

void vxreqmgr::moverequest(std::string_view keyArg) {
  rt::WorkArea* requests = requestTable();
  if (!requests) return;
  // Every selected request moves, each under its own lock and with the right to change it.
  std::vector<uint32_t> rows;
  // Names are turned into record numbers through list_.rows, so the moves work on records and do
  // not depend on where the table stands.
  for (const std::string& name : selectedRequests())
    for (const RequestRow& r : list_.rows)
      if (r.key == name) rows.push_back(r.recno);
  // With nothing selected in the view, the record the table stands on is moved; at the end of the
  // table there is none and rows stays empty.
  if (rows.empty() && !requests->eof()) rows.push_back(requests->recno());
  const std::string key(trimAll(keyArg));
  // The root is passed on as an empty key, and so is a key that begins with the root key.
  const MoveSummary moved = moveRequestRows(*requests, rows, key.starts_with(kRootKey) ? std::string() : key);
  // Requests that could not be locked are named in one message, such as "A, B", which does not
  // wait. Refused ones share a single message without names that does wait. The list is loaded
  // again in either case.
  if (!moved.locked.empty()) {
    std::string names;
    for (const std::string& n : moved.locked) names += (names.empty() ? "" : ", ") + n;
    transient(translated("cannot get lock on selected Request") + ": " + names, false);
  }
  if (!moved.refused.empty()) transient("You do not have access to move this Request", true);
  listload("RESET", props_.text("ccurrentkey"));
}

}  // namespace reqmgr::windows
