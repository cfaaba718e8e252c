#pragma once
// The label items panel (class "cntlabelitems" of vxworkbench), the Data Items tab of a label request:
// the items that can be added, the label's entries on their lines, the punctuation, space and text
// buttons, the indent, the label format and the item's description. Every step is LabelItemsLogic's
// (labelitems.h); the panel shows its state and hands it the user's actions. It also opens the data-item
// dialog of the live design ("frmitemeditquick_rdf"), which the window keeps in its DictDialog. Its
// members carry their own names as Qt object names.

#include <QPoint>
#include <functional>

#include "workbench/cnttabcontainer.h"
#include "workbench/labelitems.h"

class QMenu;
class QLabel;

namespace ui {
class vx80label;
class vx80listbox;
class vxcmdbtn;
class vxcombobox;
class vxspinner;
class vxtextbox;
}  // namespace ui

namespace workbench {

class cntlabelitems : public cnttabcontainer {
  Q_OBJECT
 public:
  explicit cntlabelitems(QWidget* parent = nullptr);
  ~cntlabelitems() override;

  void setHost(PanelHost* host) { logic_.setHost(host); }
  LabelItemsLogic& logic() { return logic_; }

  void Requery(rt::ObjectRef request) override;
  void Destroy() override;
  int nLastSelected() const override { return logic_.selected + 1; }

  // The panel's own steps, as the Part's windows call them.
  bool AddItem(const std::optional<std::string>& text = std::nullopt);
  bool RemoveItem(int row = -1);
  // kind "Edit" opens the data-item dialog for the row's item; any other kind edits its text.
  void Modify(int row, const std::string& kind);
  // Opens the "Edit Data Item Details" dialog for an item, or refills the one that is open; the dialog
  // when one was opened.
  ItemDialog* EditDataItem(const std::string& name);
  // "Create": a new data item in the "Create New Data Item" dialog.
  ItemDialog* Create();
  // Gives the window a DictDialog slot when it has none; the workbench windows always have one.
  void ConfirmProperties() {}
  void Resize();

  // A drop of one list's rows onto the other: available items onto the label add them, label entries
  // onto the available list remove them.
  bool dropped(QObject* source, QObject* target);
  // The shortcut menus as a right-click or the menu key shows them.
  QMenu* labelMenu(int row);
  QMenu* availableMenu(int row);

  ui::vx80listbox *List1, *lstSelected;
  ui::vxcombobox *cboGroup, *cboLabels;
  ui::vxcmdbtn *cmdSelect, *cmdNew, *cmdRemove, *cmdHide, *cmdComma, *cmdPeriod, *cmdColon, *cmdDash, *cmdSpace,
      *cmdText, *cmdNewLine, *cmdDictionary;
  ui::vxspinner* spnIndent;
  ui::vxtextbox* txtDesc;
  ui::vx80label *lblChoose, *lblShowHide, *lblIndent, *lblLabels, *lblDesc, *lblEntries, *lblRow, *lblLocked;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows the logic's lists, selection, captions and states.
  void showState();
  void showList(ui::vx80listbox& list, const std::vector<std::vector<std::string>>& rows,
                const std::vector<bool>& selectable);
  void showMenu(QMenu* menu, const QPoint& at);
  QMenu* menuOf(const std::vector<LabelMenuEntry>& entries, const std::function<void(LabelMenuEntry::Action)>& act);
  void editDefinition();
  // The window's DictDialog, as a widget to place.
  ItemDialog* openDialog(const std::vector<rt::Value>& args, const QWidget* beside);

  LabelItemsLogic logic_;
  bool showing_ = false;
};

}  // namespace workbench
