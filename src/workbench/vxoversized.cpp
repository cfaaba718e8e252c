/*
 * Offers three remedies for a column that does not fit the page and turns the ticked boxes into
 * one answer string. The constructor builds the controls and lets Init set the boxes from the
 * request through oversizedStart. Closing goes through accept or reject, which set cResponse
 * before the base class ends the dialog, so the opener can read the answer afterwards.
 */
#include "workbench/vxoversized.h"

#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "workbench/oversized.h"

namespace workbench {

vxoversized::vxoversized(const rt::ObjectRef& request, QWidget* parent)
    : ui::vxform(parent),
      Label1(new ui::vxlabel("Adding this item may exceed the page width. ", this)),
      Label2(new ui::vxlabel("How would you like to proceed?", this)),
      chkAutoSize(new ui::vxchkbox("Autosize the font (fit all items on the page)", this)),
      chkLandscape(new ui::vxchkbox("Change page orientation to landscape", this)),
      chkSecondLine(new ui::vxchkbox("Place this item (and extra items) on the second line", this)),
      cmdOK(new ui::vxcmdbtn("&OK", this)),
      cmdCancel(new ui::vxcmdbtn("&Cancel", this)) {
  setObjectName("vxoversized");
  setCaption("Page Width Exceeded");
  vxhelpno = rt::Value::number(275);
  Label1->setObjectName("Label1");
  Label2->setObjectName("Label2");
  chkAutoSize->setObjectName("chkAutoSize");
  chkLandscape->setObjectName("chkLandscape");
  chkSecondLine->setObjectName("chkSecondLine");
  cmdOK->setObjectName("cmdOK");
  cmdCancel->setObjectName("cmdCancel");
  cmdOK->setDefault(true);
  cmdCancel->cancel = true;

  constexpr int kLeft = 16, kWidth = 360;
  Label1->setGeometry(kLeft, 14, kWidth, 18);
  Label2->setGeometry(kLeft, 34, kWidth, 18);
  chkAutoSize->setGeometry(kLeft + 8, 64, kWidth, 20);
  chkLandscape->setGeometry(kLeft + 8, 88, kWidth, 20);
  chkSecondLine->setGeometry(kLeft + 8, 112, kWidth, 20);
  cmdOK->setGeometry(kLeft + kWidth - 160, 148, 76, 26);
  cmdCancel->setGeometry(kLeft + kWidth - 76, 148, 76, 26);
  // The width is 2 * 16 + 360 = 392. Cancel spans 300 to 376, which leaves the same margin of 16
  // on the right, and OK ends at 292, 8 before it.
  setFixedSize(kLeft * 2 + kWidth, 188);

  connect(cmdOK, &QPushButton::clicked, this, &vxoversized::accept);
  connect(cmdCancel, &QPushButton::clicked, this, &vxoversized::reject);
  // Needs the check boxes, so it comes after they are made.
  Init(request);
}

void vxoversized::Init(const rt::ObjectRef& request) {
  const OversizedStart s = oversizedStart(request);
  chkAutoSize->setChecked(s.autosizeChecked);
  chkAutoSize->setEnabled(s.autosizeEnabled);
  chkLandscape->setChecked(s.landscapeChecked);
  chkLandscape->setEnabled(s.landscapeEnabled);
  // Unlike the other two, this box gets no enabled state here and so stays available.
  chkSecondLine->setChecked(s.line2Checked);
}

// A disabled box counts with its value.
bool vxoversized::autosizeChecked() const { return chkAutoSize->isChecked(); }
bool vxoversized::landscapeChecked() const { return chkLandscape->isChecked(); }
bool vxoversized::line2Checked() const { return chkSecondLine->isChecked(); }

void vxoversized::accept() {
  cResponse = ui::oversizedAnswer(true, autosizeChecked(), landscapeChecked(), line2Checked());
  ui::vxform::accept();
}

// Cancel, Esc and the close box.
void vxoversized::reject() {
  // Set again here, so an answer from an earlier accept cannot remain after a cancel.
  cResponse = "Cancel";
  ui::vxform::reject();
}

namespace {

const ui::QtClassRegistrar registrar{"vxoversized", "vxworkbench", [](shell::ObjectArgs& args) -> QObject* {
  // Anything but exactly one object argument opens the dialog with a null request.
  return new vxoversized(args.size() == 1 && args[0].type() == rt::Type::Object ? args[0].asObject() : nullptr);
}};

}  // namespace

}  // namespace workbench
