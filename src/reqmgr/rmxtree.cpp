// The request manager window's folder tree: its set-up, its load from the folder table, and the
// selection of a folder.
#include <QDropEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include "reqmgr/commandbars.h"
#include "reqmgr/folders.h"
#include "reqmgr/movemenu.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/state.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/order.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"
#include "ui/activex.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;
using shell::text::upper;

bool logon() { return shell::flagSetting("pg_uselogin"); }
// Reads a program variable as a flag whatever its type: a missing name is false, a number is true
// unless zero, and text is true only as ".T.", trimmed and in either case. So " .t. " counts as
// true and "Y" does not.
bool yes(std::string_view name) {
  if (!rt::current().names().exists(name)) return false;
  const rt::Value v = rt::current().names().value(name);
  if (v.type() == rt::Type::Logical) return v.asLogical();
  if (v.isNumeric()) return v.asNumber() != 0;
  return v.isText() && upper(trimAll(v.asString())) == ".T.";
}

bool mayManage() { return mayManageFolders(); }
bool mayDelete() { return mayDeleteFolders(); }
bool runOnly() { return runOnlyUser(); }

// The root and the search results are fixed nodes, so folderCommands offers no rename or delete on
// them.
bool isFolder(const std::string& key) { return key != kRootKey && key != kResultsKey; }

// Dragging requests from the list onto the tree. A press in the list marks the drag source "REQUESTS"
// (a release there without a drag clears it); over the tree a node that takes requests offers a move,
// and a drop moves the list's selected requests into it. A drag that began anywhere else moves nothing.
class RequestDrag : public QObject {
 public:
  // The window is the QObject parent, so Qt deletes the filter together with it.
  explicit RequestDrag(rmxreqmgr* window) : QObject(window), window_(window) {}

  // One filter serves the tree's viewport and both list viewports. List events are only noted and
  // then passed on with false, since the views still need them to select rows and start the drag.
  bool eventFilter(QObject* watched, QEvent* e) override {
    QTreeWidget* tree = window_->tree();
    if (tree && watched == tree->viewport()) return treeEvent(tree, e);
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
      source("REQUESTS");
    else if (e->type() == QEvent::MouseButtonRelease)
      source("");
    return false;
  }

 private:
  void source(const char* mark) { window_->logic().props().set("cDragSource", rt::Value::text(mark)); }
  bool fromList(const QDropEvent* e) const {
    // A drag of this program names its source; it must be one of the list's views.
    const QObject* from = e->source();
    // Without a source widget this test passes, and the decision is left to dropTakesRequests with
    // the cDragSource mark.
    if (!from) return true;
    ui::ListView* list = window_->list();
    return list && (from == list->detailsView() || from == list->listView());
  }
  // The node under the pointer that would take the requests, or nullptr.
  QTreeWidgetItem* target(QTreeWidget* tree, const QDropEvent* e) const {
    QTreeWidgetItem* node = tree->itemAt(e->position().toPoint());
    if (!node || !fromList(e)) return nullptr;
    const std::string key = node->data(0, Qt::UserRole).toString().toStdString();
    return dropTakesRequests(key, window_->logic().props().text("cDragSource")) ? node : nullptr;
  }
  // Returning true keeps the tree widget's own drag handling from running on these events and
  // overriding the answer given here. Other events go on to the widget.
  bool treeEvent(QTreeWidget* tree, QEvent* e) {
    switch (e->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* d = static_cast<QDragMoveEvent*>(e);
        if (target(tree, d)) {
          d->setDropAction(Qt::MoveAction);
          d->accept();
        } else {
          d->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        QTreeWidgetItem* node = target(tree, d);
        if (node) {
          d->setDropAction(Qt::MoveAction);
          d->accept();
          window_->moveRequests(node->data(0, Qt::UserRole).toString().toStdString());
        } else {
          d->ignore();
        }
        // Cleared after every drop, taken or not, so that the mark doesn't linger into the next
        // drag. It must come after target(), which reads it.
        source("");
        return true;
      }
      default: return false;
    }
  }
  rmxreqmgr* window_;
};

}  // namespace

// Does nothing until both the tree and the list exist, and installs the filter once: a later call
// finds the child object by its name and returns. A second filter would handle each event twice.
void rmxreqmgr::setupRequestDrag() {
  if (!tvwReqMgr_ || !lvwReqMgr_ || findChild<QObject*>("requestDrag", Qt::FindDirectChildrenOnly)) return;
  auto* drag = new RequestDrag(this);
  drag->setObjectName("requestDrag");
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(lvwReqMgr_->detailsView()),
                               static_cast<QAbstractItemView*>(lvwReqMgr_->listView())}) {
    v->setDragEnabled(true);
    v->setDragDropMode(QAbstractItemView::DragOnly);
    v->setDefaultDropAction(Qt::MoveAction);
    // Item views receive mouse and drag events on their viewport, so a filter on the view itself
    // would miss them.
    v->viewport()->installEventFilter(drag);
  }
  tvwReqMgr_->setAcceptDrops(true);
  tvwReqMgr_->viewport()->setAcceptDrops(true);
  tvwReqMgr_->viewport()->installEventFilter(drag);
}

void rmxreqmgr::sbrtvwreqmgrsetup() {
  sbrTvwReqMgr_->setText(QString::fromStdString(translated("Request Folders")));
  sbrTvwReqMgr_->setVisible(!logon() || (yes("lg_shwdbar") && yes("lg_dbar")));
}

// The images are loaded before treeload, which takes the folder icon from them.
void rmxreqmgr::tvwreqmgrsetup() {
  loadimages();
  if (!tvwReqMgr_) return;
  tvwReqMgr_->setIndentation(12);
  tvwReqMgr_->setFont(QFont("Arial", 8));
  tvwReqMgr_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvwReqMgr_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvwReqMgr_->setFrameShape(QFrame::NoFrame);
  treeload();
  // Puts the request table back into the remembered order, but only when the table is open, an
  // order is remembered and the present one differs, ignoring case.
  if (rt::WorkArea* r = rt::session().find("Rpt_Rqst"); r && r->used() && !ManagerState::order().empty() &&
                                                         upper(r->order().name()) != upper(ManagerState::order()))
    rt::setOrder(*r, ManagerState::order());
  WindowProperties& p = logic_.props();
  // These flags follow the user's rights alone; folderCommands sets the matching enabled flags for
  // each selected node.
  p.setFlag("lmenu_newfolder_visible", mayManage());
  p.setFlag("lmenu_renamefolder_visible", mayManage());
  p.setFlag("lmenu_deletefolder_visible", mayDelete());
  const bool shown = !logon() || (yes("lg_shwtree") && yes("lg_reqtree"));
  // The flag is only cleared here. When the tree may be shown, its present value stands.
  if (!shown) p.setFlag("lMenu_RequestTree_checked", false);
  setupRequestDrag();
}

// Rebuilds the tree from the folder table and selects the former node again by its key. The
// caller's selected work area is put back at the end.
void rmxreqmgr::treeload() {
  if (!tvwReqMgr_) return;
  rt::Session& s = rt::session();
  const int area = s.selected();
  QTreeWidgetItem* before = tvwReqMgr_->currentItem();
  // The key is copied out because clear() deletes the item it comes from.
  const QString selectedKey = before ? before->data(0, Qt::UserRole).toString() : QString();
  // Raised while clear() and setCurrentItem() change the current item, so that code checking it
  // can tell a reload from a user's selection.
  filling_ = true;
  tvwReqMgr_->clear();
  tvwReqMgr_->setSortingEnabled(false);
  // The two fixed nodes stand alone when REQ_TREE is not open; otherwise folderNodes replaces the
  // whole list.
  std::vector<FolderNode> nodes = {{std::string(kRootKey), std::string(kRootKey), {}},
                                   {std::string(kResultsKey), "Search Results", {}}};
  if (rt::WorkArea* folders = s.find("REQ_TREE"); folders && folders->used())
    nodes = folderNodes(*folders, onlyMarkedFolders(), shell::textSetting("pf_user"));
  std::map<std::string, QTreeWidgetItem*> byKey;
  const QIcon closed = treeIcons() ? treeIcons()->icon("FLDCLOSE") : QIcon();
  for (const FolderNode& n : nodes) {
    // A parent must come before its children in the list. If its key has not been seen yet, the
    // lookup gives nullptr and the node lands at the top level.
    QTreeWidgetItem* parent = n.parent.empty() ? nullptr : byKey[n.parent];
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvwReqMgr_);
    item->setText(0, QString::fromStdString(translated(n.text)));
    item->setData(0, Qt::UserRole, QString::fromStdString(n.key));
    item->setIcon(0, closed);
    byKey[n.key] = item;
  }
  tvwReqMgr_->expandAll();
  // When the former folder no longer exists, no node is selected here.
  if (!selectedKey.isEmpty())
    if (auto it = byKey.find(selectedKey.toStdString()); it != byKey.end()) tvwReqMgr_->setCurrentItem(it->second);
  filling_ = false;
  // The action panel closes with a new tree; it comes with the action area.
  s.select(area);
}

// Makes a folder current: caption, description, current key and group, request list, commands and
// status text. No node counts as the root. The name is the node's displayed text, while the key
// identifies the folder to listload.
void rmxreqmgr::nodeSelected(QTreeWidgetItem* node) {
  WindowProperties& p = logic_.props();
  const std::string name = node ? node->text(0).toStdString() : std::string(kRootKey);
  const std::string key = node ? node->data(0, Qt::UserRole).toString().toStdString() : std::string(kRootKey);
  vxform::setCaption(translated("Request Manager") + " - " + name);
  setDescription("Contents of '" + name + "'");
  p.set("cCurrentKey", rt::Value::text(key));
  p.set("cCurGroup", rt::Value::text(name));
  listload("RESET", key);
  folderCommands(node);
  // Switched off for every user on a change of folder; folderCommands does this only for run-only
  // users.
  p.setFlag("lmenu_moverequest_enabled", false);
  // Must follow listload, since it counts the rows just loaded: twelve requests give "Request(s):
  // 12" where the word is not translated.
  setStatusText(1, translated("Request(s)") + ": " + std::to_string(logic_.list().rows.size()));
  // The list highlights the request the table stands on, so the commands follow that request.
  rq_readwhen();
}

// Sets which folder commands are enabled for the node. A run-only user gets none, whatever the
// other rights say. A new folder needs only the right to manage, so it is offered on the fixed
// nodes too.
void rmxreqmgr::folderCommands(QTreeWidgetItem* node) {
  WindowProperties& p = logic_.props();
  const std::string key = node ? node->data(0, Qt::UserRole).toString().toStdString() : std::string(kRootKey);
  const bool folder = isFolder(key);
  if (runOnly()) {
    for (const char* f : {"lmenu_newfolder_enabled", "lmenu_renamefolder_enabled", "lmenu_deletefolder_enabled",
                          "lmenu_moverequest_enabled"})
      p.setFlag(f, false);
  } else {
    p.setFlag("lmenu_newfolder_enabled", mayManage());
    p.setFlag("lmenu_renamefolder_enabled", mayManage() && folder);
    // Only a folder without subfolders can be deleted, so a nested branch has to be removed from
    // its lowest folders upwards.
    p.setFlag("lmenu_deletefolder_enabled", mayDelete() && folder && node && node->childCount() == 0);
  }
}

}  // namespace reqmgr
