#pragma once
// The "Page Width Exceeded" dialog (class "vxoversized" of vxworkbench, made with the request object):
// asks how to go on when a new column would pass the page width. It changes nothing itself: its answer is
// cResponse ("Cancel" unless closed with OK), which ui::vxoversized reads through OversizedChoices.

#include <string>

#include "ui/vxform.h"
#include "ui/wrapperforms.h"

namespace ui {
class vxchkbox;
class vxcmdbtn;
class vxlabel;
}  // namespace ui

namespace workbench {

class vxoversized : public ui::vxform, public ui::OversizedChoices {
  Q_OBJECT
 public:
  explicit vxoversized(const rt::ObjectRef& request = nullptr, QWidget* parent = nullptr);

  // Sets the boxes from the request's orientation and page fit.
  void Init(const rt::ObjectRef& request);

  bool autosizeChecked() const override;
  bool landscapeChecked() const override;
  bool line2Checked() const override;

  std::string cResponse = "Cancel";

  ui::vxlabel *Label1, *Label2;
  ui::vxchkbox *chkAutoSize, *chkLandscape, *chkSecondLine;
  ui::vxcmdbtn *cmdOK, *cmdCancel;

 public slots:
  void accept() override;
  void reject() override;
};

}  // namespace workbench
