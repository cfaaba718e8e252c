#pragma once
// The events of an action tree and its list that both request manager windows handle alike: a drag of
// the list's own rows is left to its mover bars, any other drag the window takes is offered as a copy and
// its drop handed on, and a key pressed without Ctrl, Alt or Shift is handed on. Each window says what a
// drop and a key do, and which drags it takes.

#include <QObject>
#include <QPoint>

class QDropEvent;
class QMimeData;
class QTreeWidget;
class QTreeWidgetItem;

namespace reqmgr {

class ActionAreaEvents : public QObject {
 public:
  // Watches the tree, the list and their viewports for the life of `owner`.
  ActionAreaEvents(QObject* owner, QTreeWidget* tree, QTreeWidget* list);
  bool eventFilter(QObject* watched, QEvent* e) override;
  // Where the menu key opens a menu over a view: its current item's centre, else near its corner.
  static QPoint menuPoint(QTreeWidget* view);

 protected:
  virtual bool takes(const QDropEvent&) const { return true; }
  // The node under the drop point (nullptr: none), or the list.
  virtual void treeDrop(QTreeWidgetItem* node, const QMimeData* data) = 0;
  virtual void listDrop(const QMimeData* data) = 0;
  // True when the key was handled.
  virtual bool key(bool onTree, int code) = 0;
  // Any other event on the tree, the list or their viewports; true when it was taken.
  virtual bool other(QObject*, QEvent*) { return false; }

  QTreeWidget* tree_;
  QTreeWidget* list_;
};

}  // namespace reqmgr
