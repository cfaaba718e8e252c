#pragma once
// The Data Items tab of detail and summary requests (class "cntdataitemsfull" of vxworkbench): the
// dictionary's items of the chosen group on the left, the request's columns on the right, the buttons
// between them, the summary buttons on summary requests, and the description and linked-report rows.
// Every step is DataItemsTabLogic's (dataitemstab.h); the panel shows its state and hands it the user's
// actions. Its members carry their own names as Qt object names.

#include <QPoint>

#include "workbench/cnttabcontainer.h"
#include "workbench/dataitemstab.h"

class QMenu;

namespace ui {
class vx80label;
class vx80listbox;
class vxcmdbtn;
class vxcombobox;
class vxtextbox;
}  // namespace ui

namespace workbench {

class cntsumbuttons;

class cntdataitemsfull : public cnttabcontainer {
  Q_OBJECT
 public:
  explicit cntdataitemsfull(QWidget* parent = nullptr);
  ~cntdataitemsfull() override;

  void setHost(PanelHost* host);
  DataItemsTabLogic& logic() { return logic_; }

  void Requery(rt::ObjectRef request) override;
  void Destroy() override;
  int nLastSelected() const override { return logic_.nLastSelected; }
  void resetLastSelected() override { logic_.nLastSelected = 0; }

  // The shortcut menus as a right-click or the menu key shows them.
  QMenu* availableMenu();
  QMenu* selectedMenu();
  // Shows the logic's lists, selection, captions and states.
  void showState();
  void Resize();

  ui::vx80listbox *List1, *List2;
  ui::vxcombobox* cboGroup;
  ui::vxcmdbtn *cmdAdd, *cmdRemove, *cmdHide, *cmdLink, *cmdNew, *cmdDictionary;
  ui::vxtextbox *txtDesc, *txtLinkedReport;
  ui::vx80label *lblAvailable, *lblSelected, *lblWidth, *lblItemsSel, *lblItemsSelCap, *lblLine1Cap, *lblLine1,
      *lblLine2Cap, *lblLine2, *lblShowHide, *lblLinkedReport, *lblDesc;
  cntsumbuttons* SumButtons;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void act(const std::function<void()>& step);
  bool dropOn(QObject* list, QDropEvent* drop);
  QMenu* menuOf(const std::vector<ItemsMenuEntry>& entries);

  DataItemsTabLogic logic_;
  bool showing_ = false;
};

}  // namespace workbench
