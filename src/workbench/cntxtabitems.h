#pragma once
// The cross-tab items panel (class "cntxtabitems" of vxworkbench), the Data Items tab of a cross-tab
// request: the available axis items, the row and column slots with their arrows, orders and Remove
// buttons, the calculation and value item of the data cells, and the row and column summaries. Every
// step is CrossTabItemsLogic's (crosstabitems.h); the panel shows its state and hands it the user's
// actions. Its members carry their own names as Qt object names.

#include "ui/designerbases.h"
#include "ui/vx80listbox.h"
#include "workbench/cnttabcontainer.h"
#include "workbench/crosstabitems.h"

class QMimeData;

namespace ui {
class vxchkbox;
class vxcmdbtn;
class vxcombobox;
}  // namespace ui

namespace workbench {

// The available list: it drags its rows' names under the program's own data-item type.
class CrossTabAvailableList : public ui::vx80listbox {
  Q_OBJECT
 public:
  explicit CrossTabAvailableList(QWidget* parent = nullptr);
  // What a drag of a row carries.
  QMimeData* dragData(int row) const;

 protected:
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
};

// A slot box: it shows the slot, takes no typing and no focus, and takes a drop of a data item.
class CrossTabSlot : public ui::vx80textbox {
  Q_OBJECT
 public:
  explicit CrossTabSlot(QWidget* parent = nullptr);

 signals:
  void dropped(const std::string& name);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

class cntxtabitems : public cnttabcontainer {
  Q_OBJECT
 public:
  explicit cntxtabitems(QWidget* parent = nullptr);
  ~cntxtabitems() override;

  void setHost(PanelHost* host) { logic_.setHost(host); }
  CrossTabItemsLogic& logic() { return logic_; }

  void Requery(rt::ObjectRef request) override;
  void Destroy() override;

  CrossTabAvailableList* lstAvail;
  ui::vxcombobox *cboGroup, *cboCalcType, *cboCalcFld, *cboCalcGroup;
  CrossTabSlot *txtRows, *txtColumns;
  ui::vxcmdbtn *cmdRows, *cmdColumns, *cmdRemove, *cmdColRemove;
  // The order of each axis: a pair of picture buttons, ascending and descending.
  QFrame *optXSort, *optYSort;
  ui::vxcmdbtn *optXAscending, *optXDescending, *optYAscending, *optYDescending;
  ui::vxchkbox *chkRowSums, *chkColSums;
  ui::vx80label *lblAvail, *lblRows, *lblColumns, *lblCell, *lblShow, *lblOf, *lblInstruction;

 private:
  void showState();
  void Resize();
  void resizeEvent(QResizeEvent* event) override;

  CrossTabItemsLogic logic_;
  bool showing_ = false;
};

}  // namespace workbench
