#pragma once
// The older folder tree control (class tvwReqMgr of vxdefTvwReqMgr): the older request manager window's
// folder tree when its tree loader names this class. A click lists the folder's requests and names the
// folder in the caption and the description bar; the release of a key lists the selected folder and sets
// the Rename and Delete Folder tools by the folder rights; Delete goes through its refusals before the
// folder command, F2 renames, and requests dragged from the list onto a folder move there.

#include <QTreeWidget>
#include <string>

namespace reqmgr::windows {

class vxreqmgr;

class tvwReqMgr : public QTreeWidget {
  Q_OBJECT
 public:
  explicit tvwReqMgr(QWidget* parent = nullptr);

  // The folder and key of the selection: the root ("Requests", empty key) without a node.
  struct Selection {
    std::string folder = "Requests";
    std::string key;
    bool root = true;
    QTreeWidgetItem* node = nullptr;
  };
  Selection selection() const;

  void Click();
  void KeyUp();
  // The key down: Delete (46) with its cases; true when the key was this control's.
  bool KeyDown(int code);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  vxreqmgr* owner() const;
  bool takesDrop(const QDropEvent* e) const;
};

}  // namespace reqmgr::windows
