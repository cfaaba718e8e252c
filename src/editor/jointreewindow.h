#pragma once
// The Request Join Tree window (class "vxojmods" of vxforms, made as vxojmods_rdf of vxformsrdf): the tree
// of the selected join lines cursor (jointree.h) in the tree-view control tvwModTree, which its loader puts
// in place of the shape shpTreeView, with the pictures of the image list imgModTree. Both controls are the
// program's Qt controls. It only displays; Close (Enter or Esc) closes it.
//
// Also the older pieces of the same family: the procedure vxojmods, which opens the window, the image list
// imgJoinTree (library vxjnimgl) and the join editor's tree tvwJoinTree (library vxjntree).

#include <QPointer>
#include <QTreeWidget>

#include "editor/jointree.h"
#include "ui/activex.h"
#include "ui/vxform.h"

class QPushButton;

namespace ui {
class vxcmdbtn;
class vxshape;
}  // namespace ui

namespace editor {

// Opens the Request Join Tree window; true.
bool vxojmods();

namespace windows {

class vxojmods : public ui::vxform {
  Q_OBJECT
 public:
  explicit vxojmods(QWidget* parent = nullptr);

  void Init();
  void show_tree();

  ui::vxshape* shpTreeView;
  QTreeWidget* tvwModTree = nullptr;  // nullptr when the tree-view control could not be made
  ui::ImageList* imgModTree = nullptr;
  ui::vxcmdbtn* cmdClose;

 private:
  QWidget* load(const char* loaderClass, const char* member, const char* placeholder,
                const char* cls = nullptr, const char* library = nullptr);
};

// The tree of the older join editor screen: a click or a released key on a node enables the screen's up,
// down and delete buttons as tvwJoinTreeClick decides, and keeps the pair of tables the node stands for.
class tvwJoinTree : public QTreeWidget {
  Q_OBJECT
 public:
  explicit tvwJoinTree(QWidget* parent = nullptr);
  QPointer<QPushButton> upButton, downButton, deleteButton;
  JoinEditState state;

 protected:
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void nodeChosen();
};

// An image list of 16 by 16 pixel pictures.
class imgJoinTree : public ui::ImageList {
  Q_OBJECT
 public:
  explicit imgJoinTree(QWidget* parent = nullptr);
};

}  // namespace windows
}  // namespace editor
