/*
 * Watches two tree widgets through one event filter and turns their drops and keys into calls of
 * virtual hooks. A drag passes the takes test at each enter, move and drop, and only an accepted
 * drop reaches treeDrop or listDrop. Returning true ends an event here; false lets the widget
 * handle it.
 */
#include "reqmgr/actionevents.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QTreeWidget>

namespace reqmgr {

ActionAreaEvents::ActionAreaEvents(QObject* owner, QTreeWidget* tree, QTreeWidget* list)
    : QObject(owner), tree_(tree), list_(list) {
  // An item view gets keys on the widget itself but drags on its viewport, so both are watched.
  for (QObject* o : {static_cast<QObject*>(tree), static_cast<QObject*>(tree->viewport()), static_cast<QObject*>(list),
                     static_cast<QObject*>(list->viewport())})
    o->installEventFilter(this);
}

QPoint ActionAreaEvents::menuPoint(QTreeWidget* view) {
  QTreeWidgetItem* item = view->currentItem();
  return view->viewport()->mapToGlobal(item ? view->visualItemRect(item).center() : QPoint(4, 4));
}

bool ActionAreaEvents::eventFilter(QObject* watched, QEvent* e) {
  const bool onTree = watched == tree_ || watched == tree_->viewport();
  const bool onList = watched == list_ || watched == list_->viewport();
  if (!onTree && !onList) return false;
  switch (e->type()) {
    case QEvent::KeyPress: {
      const auto* k = static_cast<QKeyEvent*>(e);
      // The keypad modifier passes, so keypad Enter counts as a plain key.
      if (k->modifiers() != Qt::NoModifier && k->modifiers() != Qt::KeypadModifier) return false;
      return key(onTree, k->key());
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* d = static_cast<QDropEvent*>(e);
      if (onList && d->source() == list_) return false;  // the mover bars
      if (!takes(*d)) {
        d->ignore();
        return true;
      }
      d->setDropAction(Qt::CopyAction);
      // Qt sends no Drop unless the enter and move before it were accepted.
      d->accept();
      if (e->type() != QEvent::Drop) return true;
      if (onTree) treeDrop(tree_->itemAt(d->position().toPoint()), d->mimeData());
      else listDrop(d->mimeData());
      return true;
    }
    default: return other(watched, e);
  }
}

}  // namespace reqmgr
