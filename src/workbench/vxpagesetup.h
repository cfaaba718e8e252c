#pragma once
// vxpagesetup: the "Page Setup" dialog of the design window's button bar (class "vxpagesetup" of
// "vxworkbench", made through "vxpagesetup_rdf" with the form set): column spacing, orientation, the group
// indent and what happens when new items exceed the page width. The values are PageSetupLogic's
// (pagesetup.h); OK writes them, Cancel changes nothing, and under another user's output lock OK is
// disabled.

#include <memory>

#include "ui/vxform.h"
#include "workbench/pagesetup.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace model {
class orequest;
}

namespace workbench {

class vxrepset;

class vxpagesetup : public ui::vxform {
  Q_OBJECT
 public:
  explicit vxpagesetup(std::shared_ptr<vxrepset> formSet, QWidget* parent = nullptr);

  void Requery(const std::shared_ptr<model::orequest>& request);
  // OK: the controls into the request and the design window, then the form set is let go.
  void ApplyChanges();
  PageSetupLogic& logic() { return logic_; }

  std::shared_ptr<model::orequest> oRequest;
  std::shared_ptr<vxrepset> oForm;

  QLabel *lblColSpacing, *lblOrientation;
  QComboBox *cboColSpacing, *cboOrientation;
  QCheckBox *chkNoIndent, *chkAutoSize, *chkAutoLine2;
  QGroupBox* fraExceed;
  QPushButton *cmdOK, *cmdCancel;

 private:
  void showState();
  PageSetupLogic logic_;
};

}  // namespace workbench
