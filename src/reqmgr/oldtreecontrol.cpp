/*
 * Turns clicks, keys and drops on the folder tree into calls on the request manager window that
 * holds it. Each handler looks up that window and reads the current node afresh, so the control
 * keeps no state of its own; without such a window the calls are left out. Keys act in two halves:
 * the press runs Delete, F2 and Enter, and the release lists the folder that has become current.
 * Drops are tested while the drag moves and once more when it ends.
 */
#include "reqmgr/oldtreecontrol.h"

#include <QDropEvent>
#include <QKeyEvent>

#include "reqmgr/folders.h"
#include "reqmgr/movemenu.h"
#include "reqmgr/oldcommandbarwidget.h"
#include "reqmgr/oldmanagerwindow.h"
#include "reqmgr/oldpanes.h"
#include "ui/activex.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/newobj.h"

namespace reqmgr::windows {

namespace {

using shell::text::trimAll;

void note(const std::string& text) {
  rt::WaitRequest w;
  w.text = translated(text);
  w.timeoutMs = 2000;
  rt::current().host().waitWindow(w);
}

}  // namespace

tvwReqMgr::tvwReqMgr(QWidget* parent) : QTreeWidget(parent) {
  setObjectName("tvwReqMgr");
  setHeaderHidden(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  // The clicked item is not passed on, because Click() reads the current item itself.
  connect(this, &QTreeWidget::itemClicked, this, [this] { Click(); });
}

// Looked up on every call and not stored, because the class registration makes the tree without a
// parent and it is placed in the window later.
vxreqmgr* tvwReqMgr::owner() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* window = qobject_cast<vxreqmgr*>(w)) return window;
  return nullptr;
}

tvwReqMgr::Selection tvwReqMgr::selection() const {
  Selection s;
  QTreeWidgetItem* node = currentItem();
  if (!node) return s;
  s.node = node;
  s.folder = std::string(trimAll(node->text(0).toStdString()));
  s.key = node->data(0, Qt::UserRole).toString().toStdString();
  s.root = s.key == kRootKey;
  return s;
}

void tvwReqMgr::Click() {
  if (vxreqmgr* w = owner()) w->folderChosen(currentItem(), true);
}

// The selection is taken before folderChosen runs, and afterwards only its copied root flag is
// used, not the node. RecalcLayout follows the two changes so that the bar takes them up.
void tvwReqMgr::KeyUp() {
  vxreqmgr* w = owner();
  if (!w) return;
  const Selection s = selection();
  w->folderChosen(s.node, false);
  if (cbrReqMgrMenu* bar = w->commandBar()) {
    const KeyUpTools t = keyUpTools(s.root, mayManageFolders(), mayDeleteFolders());
    if (CommandTool* rename = bar->model().tool("FileMenu", "RenameFolder")) rename->enabled = t.rename;
    if (CommandTool* remove = bar->model().tool("FileMenu", "DeleteFolder")) remove->enabled = t.remove;
    bar->RecalcLayout();
  }
}

// A refused delete also answers true, since the key has been dealt with by the message. Only
// another key, or no current node, gives false.
bool tvwReqMgr::KeyDown(int code) {
  if (code != 46 || !currentItem()) return false;
  const Selection s = selection();
  // Whether the folder has subfolders is judged by the nodes in the tree, not by the folder table.
  const TreeDelete c = treeDeleteCase(shell::flagSetting("pg_uselogin"), shell::fullAccessLevel(), runOnlyUser(),
                                      mayDeleteFolders(), s.root, s.node && s.node->childCount() > 0);
  if (c == TreeDelete::Delete) {
    if (vxreqmgr* w = owner()) w->vxmngfdr("DELETE");
  } else {
    note(treeDeleteText(c));
  }
  return true;
}

void tvwReqMgr::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Delete) {
    KeyDown(46);
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_F2) {
    // F2 is accepted even when the rename is not allowed, so the base class does not act on it.
    const Selection s = selection();
    if (!s.root && s.node && !runOnlyUser() && mayManageFolders())
      if (vxreqmgr* w = owner()) w->vxmngfdr("RENAME");
    e->accept();
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    Click();
    e->accept();
    return;
  }
  QTreeWidget::keyPressEvent(e);
}

void tvwReqMgr::keyReleaseEvent(QKeyEvent* e) {
  QTreeWidget::keyReleaseEvent(e);
  // While a key is held, its repeated releases are passed over: moving down ten folders with the
  // arrow held loads the list once, for the last one.
  if (!e->isAutoRepeat()) KeyUp();
}

bool tvwReqMgr::takesDrop(const QDropEvent* e) const {
  vxreqmgr* w = owner();
  // Qt gives no source for a drag from another application, so such a drag ends here. The source
  // must be a widget inside the request list.
  if (!w || !e->source() || !w->list() || !w->list()->isAncestorOf(qobject_cast<QWidget*>(e->source()))) return false;
  QTreeWidgetItem* node = itemAt(e->position().toPoint());
  if (!node) return false;
  return dropTakesRequests(node->data(0, Qt::UserRole).toString().toStdString(), w->props().text("cdragsource"));
}

void tvwReqMgr::dragEnterEvent(QDragEnterEvent* e) {
  // Only the source is tested on entry, not the node below: Qt sends no move events after a
  // refused entry, and the drag may still reach a folder that takes it.
  if (vxreqmgr* w = owner(); w && w->list() && e->source() && w->list()->isAncestorOf(qobject_cast<QWidget*>(e->source())))
    e->acceptProposedAction();
  else
    e->ignore();
}

void tvwReqMgr::dragMoveEvent(QDragMoveEvent* e) {
  if (takesDrop(e)) e->acceptProposedAction();
  else e->ignore();
}

void tvwReqMgr::dropEvent(QDropEvent* e) {
  if (!takesDrop(e)) {
    e->ignore();
    return;
  }
  // The node cannot be null, as takesDrop has just found one at the same position.
  QTreeWidgetItem* node = itemAt(e->position().toPoint());
  e->setDropAction(Qt::IgnoreAction);  // the rows stay in the list's model; the reload moves them
  e->accept();
  if (vxreqmgr* w = owner()) w->moverequest(node->data(0, Qt::UserRole).toString().toStdString());
}

namespace {
// A library of its own, so that the window's plain tree made by name is never this class by mistake.
const ui::QtClassRegistrar olderTreeClass("tvwReqMgr", "vxdefTvwReqMgr",
                                          [](shell::ObjectArgs&) -> QObject* { return new tvwReqMgr; });
}  // namespace

}  // namespace reqmgr::windows
