/*
 * Lays out the file type list and the two check boxes and passes the user's choices to logic_. A
 * load runs from Requery through the logic to showState, which fills the controls; a user's change
 * runs the other way, through a signal handler and on to changed(). cFileExt is copied from the
 * logic after a load, a pick and GetOutputType, the three steps that may alter it.
 */
#include "workbench/cntoptspreadsheet.h"

#include <QSignalBlocker>

#include "model/orequest.h"
#include "shell/vocabulary.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "workbench/panelcontrols.h"

namespace workbench {

namespace {

constexpr int kMargin = 6, kTop = 10, kCaptionHeight = 16, kCheckHeight = 20;

}  // namespace

cntoptspreadsheet::cntoptspreadsheet(QWidget* parent)
    : cntoptlist(parent),
      lblFormat(panelLabel(this, "lblFormat", "&File type")),
      cboFormat(panelControl(new ui::vx80combo(this), "cboFormat", 1444)),
      chkAutoFit(panelControl(new ui::vxchkbox("AutoF&it column widths", this), "chkAutoFit", 1441)),
      chkLaunch(panelControl(new ui::vxchkbox("&Launch after creating", this), "chkLaunch", 1442)) {
  cOutput = "Excel";
  cAlias = "Options";
  cFileExt = "xlsx";
  for (const SheetFormat& f : sheetFormats()) cboFormat->addItem(QString::fromStdString(shell::vxmemloc(f.caption)));
  lblFormat->setBuddy(cboFormat);
  lblFormat->setGeometry(kMargin, kTop, 190, kCaptionHeight);
  cboFormat->setGeometry(kMargin, kTop + kCaptionHeight, 190, 22);
  chkAutoFit->setGeometry(kMargin + 206, kTop + kCaptionHeight, 200, kCheckHeight);
  chkLaunch->setGeometry(kMargin + 206, kTop + kCaptionHeight + kCheckHeight + 2, 200, kCheckHeight);
  connect(cboFormat, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
    if (showing_) return;
    logic_.choose(row);
    cFileExt = logic_.cFileExt;
    Refresh();
    changed();
  });
  // setChecked emits toggled, so without the showing_ test a load would write the shown value back
  // into the logic and report a change nobody made.
  connect(chkLaunch, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    logic_.setLaunch(on);
    changed();
  });
  // Not stored with the request: ticking it only redraws.
  connect(chkAutoFit, &QCheckBox::toggled, this, [this] {
    if (!showing_) changed();
  });
}

void cntoptspreadsheet::Requery(rt::ObjectRef request) {
  // The base goes first, because the logic is loaded with what request() returns after it.
  cntoptlist::Requery(request);
  logic_.Requery(this->request());
  cFileExt = logic_.cFileExt;
  showState();
}

std::string cntoptspreadsheet::GetOutputType(const std::string&) {
  const std::string type = logic_.GetOutputType();
  cFileExt = logic_.cFileExt;
  return type;
}

void cntoptspreadsheet::setReadOnly(bool locked) {
  locked_ = locked;
  cntoptlist::setReadOnly(locked);
  // Comes last, so the enabled states worked out from locked_ and the logic stand over what the
  // base call set.
  Refresh();
}

void cntoptspreadsheet::Refresh() {
  cboFormat->setEnabled(!locked_);
  lblFormat->setEnabled(!locked_);
  for (QWidget* box : {static_cast<QWidget*>(chkAutoFit), static_cast<QWidget*>(chkLaunch)})
    box->setEnabled(logic_.boxesEnabled() && !locked_);
}

void cntoptspreadsheet::showState() {
  // chkAutoFit is left alone here: the logic holds no value for it, so its tick survives a load.
  showing_ = true;
  cboFormat->setCurrentIndex(logic_.format);
  chkLaunch->setChecked(logic_.launch);
  showing_ = false;
  Refresh();
}

namespace {

const ui::QtClassRegistrar registrar{"cntoptspreadsheet", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntoptspreadsheet; }};

}  // namespace

}  // namespace workbench
