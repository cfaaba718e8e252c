#pragma once
// cntoptlabels: the option panel of a labels request (class "cntoptlabels" of "vxworkbench", made
// through "cntoptlabels_rdf"): the lists Template, Orientation and Paper size. The steps are
// LabelOptionsLogic's (labeloptions.h); the panel shows its state and hands it the user's picks.

#include "workbench/cntoptlist.h"
#include "workbench/labeloptions.h"

namespace ui {
class vx80label;
class vxcombobox;
}  // namespace ui

namespace workbench {

class cntoptlabels : public cntoptlist {
  Q_OBJECT
 public:
  explicit cntoptlabels(QWidget* parent = nullptr);

  void Requery(rt::ObjectRef request) override;
  // The displayed type unchanged: "Labels".
  std::string GetOutputType(const std::string& shown) override { return shown; }
  void ApplyChanges() { logic_.ApplyChanges(); }
  LabelOptionsLogic& logic() { return logic_; }

  ui::vx80label *lblStyle, *lblOrientation, *lblPaper;
  ui::vxcombobox *cboStyle, *cboOrientation, *cboPaper;

 private:
  void showState();
  LabelOptionsLogic logic_;
};

}  // namespace workbench
