#pragma once
// The "Summary Calculation" dialog (class "frmeditsummary" of the library "vxworkbench"): adds a
// calculation line to a group or to the grand total, or changes one. Made by class name with the request,
// the group's sort-line number (-1 for the grand total) and the line's number (0 to add). Every step is
// SummaryCalcLogic's (summarypages.h); OK writes the line into the request object, Cancel and Esc change
// nothing. A request whose groups are locked for the user is refused with a message and no dialog.

#include <memory>

#include "ui/vxform.h"
#include "workbench/summarypages.h"

namespace model {
class orequest;
}

namespace ui {
class vxchkbox;
class vxcmdbtn;
class vxcombobox;
class vxlabel;
}  // namespace ui

namespace workbench {

class frmeditsummary : public ui::vxform {
  Q_OBJECT
 public:
  frmeditsummary(const std::shared_ptr<model::orequest>& request, int group, int line, QWidget* parent = nullptr);

  SummaryCalcLogic& logic() { return logic_; }
  // Whether the dialog opened on the request (false: refused, the reason in logic().refusal).
  bool opened() const { return opened_; }
  // Shows the dialog modally; a refused dialog shows its reason instead.
  void Show();

  int nItem() const { return logic_.nItem; }
  int nCalcLine() const { return logic_.nCalcLine; }

  ui::vxlabel *Label2, *lblOf, *lblWgtItems;
  ui::vxcombobox *cboCalc, *cboReqItems, *cboWgtItems;
  ui::vxchkbox* chkAddtoAll;
  ui::vxcmdbtn *cmdOK, *cmdCancel;

  // OK: writes the line and closes; nothing while OK is disabled.
  void ok();

 private:
  // Shows the logic's choices and the controls' states.
  void showChoices();
  SummaryCalcLogic logic_;
  bool opened_ = false;
  bool showing_ = false;
};

}  // namespace workbench
