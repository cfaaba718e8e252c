#pragma once
// The Sort/Group tab (class "cntsortfull" of the library "vxworkbench"): the items to sort by on the left,
// the request's sort lines on the right with their direction and group buttons. Every step is
// SortTabLogic's (sorttab.h); the panel shows the tab's state and hands it the user's actions. Members
// carry their own names as Qt object names.
//
// Keys: Ins adds the selected available rows, Del removes the selected sort rows, Ctrl+Up and Ctrl+Down
// move the current sort row, the context-menu key opens a list's menu. Rows are dragged between the lists
// and along the sort list by its mover bars.

#include <memory>

#include "workbench/cnttabcontainer.h"
#include "workbench/sorttab.h"

class QButtonGroup;
class QMenu;

namespace ui {
class vx80label;
class vx80listbox;
class vxcmdbtn;
class vxcombobox;
}  // namespace ui

namespace workbench {

class cntsortfull : public cnttabcontainer {
  Q_OBJECT
 public:
  explicit cntsortfull(QWidget* parent = nullptr);

  void setHost(PanelHost* host) { tab_.setHost(host); }
  SortTabLogic& tab() { return tab_; }

  void Requery(rt::ObjectRef request) override;
  int nLastSelected() const override { return tab_.current; }
  void Destroy() override;
  void Resize();
  // The menus as a right-click shows them.
  QMenu* selectedMenu();
  QMenu* availableMenu();

  ui::vx80label *lblCombo, *lblSelected, *lblSort, *lblGroups, *lblNoGroups, *lblLocked;
  ui::vxcombobox* Combo1;
  ui::vx80listbox *List1, *List2;
  ui::vxcmdbtn *cmdAdd, *cmdRemove, *cmdAscending, *cmdDescending, *cmdGroup, *cmdOptions;
  QButtonGroup* optSort;
  // Shows the available list again 100 milliseconds after the layout step hid it to redraw it, once.
  ui::vxtimer* Timer1;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Lays the controls out for the width (narrow hides the available side).
  virtual void arrange(bool narrow);
  QMenu* menuOf(const std::vector<SortMenuEntry>& entries);

 private:
  // Shows the tab's lists, selections and buttons; the buttons alone.
  void showTab();
  void showButtons();
  std::vector<int> selectedRows(const ui::vx80listbox* list) const;
  SortTabLogic tab_;
  bool showing_ = false;
};

}  // namespace workbench
