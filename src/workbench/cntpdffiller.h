#pragma once
// The form-fill panel (class "cntpdffiller" of vxworkbench), the Data Items tab of a form-fill request:
// the available data items by group, the form file with its "..." button, the form's fields with the
// items that fill them, Fill, Clear and Create, the item's description and the count of filled fields.
// Every rule is FormFillLogic's (pdffiller.h); the panel shows its state and hands it the user's
// actions. It opens the live design's data-item and item appearance dialogs ("frmitemeditquick_rdf",
// "frmitemformat_rdf"). A column of the design preview (its item label, whose drag carries kItemLabelMime
// data holding the column's number) dropped on the available list leaves the request. Its members carry
// their own names as Qt object names.

#include <QPoint>
#include <QPointer>
#include <functional>

#include "workbench/cnttabcontainer.h"
#include "workbench/pdffiller.h"

class QMenu;

namespace ui {
class vx80label;
class vx80listbox;
class vxcmdbtn;
class vxcombobox;
class vxtextbox;
}  // namespace ui

namespace workbench {

class cntpdffiller : public cnttabcontainer {
  Q_OBJECT
 public:
  explicit cntpdffiller(QWidget* parent = nullptr);
  ~cntpdffiller() override;

  void setHost(PanelHost* host) { logic_.setHost(host); }
  FormFillLogic& logic() { return logic_; }

  // Error "Not an object" without a request, as the logic raises it.
  void Requery(rt::ObjectRef request) override;
  void Update() override;
  void Destroy() override;
  int nLastSelected() const override { return logic_.fieldsSelected.empty() ? 0 : logic_.fieldsSelected.back() + 1; }

  bool Fill();
  bool Clear();
  bool pickForm();
  // "Edit" opens the data-item dialog for the item, "Format" the appearance dialog for its column.
  void Modify(const std::string& item, const std::string& kind);
  void Create();
  void Resize();
  // A drop of one list's rows on the other, or of a preview column (its number) on the available list.
  bool dropped(QObject* source, QObject* target);
  QMenu* availableMenu(int row);
  QMenu* fieldMenu(int row);

  ui::vx80listbox *List1, *List2;
  ui::vxcombobox* cboGroup;
  ui::vxtextbox *txtFileName, *txtDesc;
  ui::vxcmdbtn *cmdNewFile, *cmdAdd, *cmdRemove, *cmdNew, *cmdDictionary;
  ui::vx80label *lblHeading, *lblLength, *lblAvailable, *lblSelected, *lblPlace, *lblInto, *lblDesc, *lblItemsSel,
      *lblItemsSelCap, *lblLocked;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showState();
  void editDefinition();
  QMenu* menuOf(const std::vector<FormMenuEntry>& entries, const std::function<void(FormMenuEntry::Action)>& act);
  FormFillLogic logic_;
  QPointer<QWidget> format_;
  bool showing_ = false;
};

}  // namespace workbench
