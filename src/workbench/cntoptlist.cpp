/*
 * Implements the option panels of the output types, from a single label to lists of formats.
 * Requery stores the request in the base and, for the format panels, passes it to logic_, which
 * holds the rows, the selection and the file extension. A choice by the user goes to logic_ first,
 * and showState then redraws the widgets from it. showing_ is raised during that redraw to keep
 * the signals it sets off from being taken for user input. Resizing the format panels runs
 * arrange, which derived panels extend after calling the base version.
 */
#include "workbench/cntoptlist.h"

#include <QFrame>
#include <QSignalBlocker>

#include "model/orequest.h"
#include "shell/vocabulary.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "workbench/panelcontrols.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kMargin = 6, kTop = 4, kCaptionHeight = 16, kRowHeight = 17, kCheckHeight = 20;

}  // namespace

// ---- cntoptlist

cntoptlist::cntoptlist(QWidget* parent) : ui::cntobjcontainer(parent) { setObjectName("grdOpts"); }

void cntoptlist::Requery(rt::ObjectRef request) { oRequest = std::move(request); }

std::shared_ptr<model::orequest> cntoptlist::request() const {
  return std::dynamic_pointer_cast<model::orequest>(oRequest);
}

// storedForKey gets the panel's key cOutput and the earlier destination cOldSendTo along with the
// shown value. Without a request there is nothing to store into, and the shown value comes back
// unchanged.
std::string cntoptlist::GetOutputType(const std::string& shown) {
  std::shared_ptr<model::orequest> r = request();
  return r ? storedForKey(*r, cOutput, shown, cOldSendTo) : shown;
}

void cntoptlist::setReadOnly(bool locked) {
  // Only direct children are touched; Qt disables a widget's descendants with it, so txtSample
  // follows shpSample. Unlocking enables every child, which is why panels with finer rules apply
  // their own states afterwards.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setEnabled(!locked);
}

void cntoptlist::changed() {
  if (windowChanged) windowChanged();
}

// ---- cntoptnone, cntoptpivot

cntoptnone::cntoptnone(QWidget* parent)
    : cntoptlist(parent), lblNone(panelLabel(this, "lblNone", "There are no options for this selection.")) {
  lblNone->setWordWrap(true);
}

void cntoptnone::resizeEvent(QResizeEvent* event) {
  cntoptlist::resizeEvent(event);
  lblNone->setGeometry(kMargin, kTop, std::max(width() - 2 * kMargin, 0), kCaptionHeight * 2);
}

cntoptpivot::cntoptpivot(QWidget* parent) : cntoptnone(parent) { cFileExt = "xlsx"; }

// ---- cntoptbrowse

cntoptbrowse::cntoptbrowse(QWidget* parent)
    : cntoptlist(parent), chkHidden(panelCheck(this, "chkHidden", "Show &hidden fields")) {
  cOutput = "Browse";
  chkHidden->setGeometry(kMargin, kTop, 200, kCheckHeight);
  connect(chkHidden, &QCheckBox::toggled, this, [this] { changed(); });
}

// ---- the panels with a list of formats

cntoptformats::cntoptformats(FormatPanel kind, const char* caption, const char* listName, QWidget* parent)
    : cntoptlist(parent), lblCaption(panelLabel(this, "lblCaption", caption)), list(new ui::vxlistbox(this)), logic_(kind) {
  list->setObjectName(listName);
  list->setFocusPolicy(Qt::StrongFocus);
  lblCaption->setBuddy(list);
  // The send-to panel names the file with the extension of the format chosen.
  logic_.windowChanged = [this] {
    // Copied before changed() runs, so that code reached through the window callback finds the new
    // extension.
    cFileExt = logic_.cFileExt;
    changed();
  };
  connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
    // currentRowChanged also fires while showState clears and refills the list, and with -1 when
    // no row is current; neither is a choice by the user.
    if (showing_ || row < 0) return;
    logic_.select(row);
    showState();
  });
}

// The base must store the request first, since this->request() reads it back from oRequest. The
// this-> is needed because the parameter hides the method.
void cntoptformats::Requery(rt::ObjectRef request) {
  cntoptlist::Requery(request);
  logic_.Requery(this->request());
  cFileExt = logic_.cFileExt;
  showState();
}

std::string cntoptformats::GetOutputType(const std::string&) { return logic_.GetOutputType(); }

void cntoptformats::setReadOnly(bool locked) {
  locked_ = locked;
  cntoptlist::setReadOnly(locked);
  showState();
}

// The selection is set after the refill because clearing the list drops it. The method is virtual,
// so calls from Requery, setReadOnly and the row handler reach the derived panel's version.
void cntoptformats::showState() {
  showing_ = true;
  // The list is filled again on each load, and enabled unless the output is locked.
  list->clear();
  for (const FormatRow& row : logic_.rows()) list->addItem(q(shell::vxmemloc(row.caption)));
  list->setCurrentRow(logic_.selected);
  list->setEnabled(!locked_);
  cFileExt = logic_.cFileExt;
  showing_ = false;
}

void cntoptformats::resizeEvent(QResizeEvent* event) {
  cntoptlist::resizeEvent(event);
  arrange();
}

void cntoptformats::arrange() {
  lblCaption->setGeometry(kMargin, kTop, 200, kCaptionHeight);
  const int rows = static_cast<int>(logic_.rows().size());
  list->setGeometry(kMargin, kTop + kCaptionHeight, 190, rows * kRowHeight + 4);
}

cntoptdata::cntoptdata(QWidget* parent)
    : cntoptformats(FormatPanel::Data, "&Data type", "lstFormat", parent),
      lstFormat(list),
      chkSave(panelCheck(this, "chkSave", "Sa&ve table definition for use with future reports", 1452)) {
  cOutput = "Data";
  cFileExt = "DBF";
  lstFormat->vxhelpno = rt::Value::number(1451);
}

void cntoptdata::arrange() {
  cntoptformats::arrange();
  // With three rows the list starts at y 20 and is 3 * 17 + 4 = 55 high; QRect::bottom() is then
  // 74, and the box goes to y 78.
  chkSave->setGeometry(kMargin, list->geometry().bottom() + 4, std::max(width() - 2 * kMargin, 0), kCheckHeight);
}

cntoptxml::cntoptxml(QWidget* parent) : cntoptformats(FormatPanel::Xml, "&Stylesheet", "lstFormat", parent), lstFormat(list) {
  cOutput = "XML";
  cFileExt = "XML";
}

cntopttext::cntopttext(QWidget* parent)
    : cntoptformats(FormatPanel::Text, "&File type", "lstFormats", parent),
      lstFormats(list),
      shpSample(new QFrame(this)),
      lblSample(panelLabel(this, "lblSample", " Sample ")),
      txtSample(new ui::vxeditbox(shpSample)),
      chkView(panelCheck(this, "chkView", "&View file after output", 1473)) {
  lstFormats->vxhelpno = rt::Value::number(1471);
  shpSample->setObjectName("shpSample");
  shpSample->setFrameShape(QFrame::Box);
  shpSample->setFrameShadow(QFrame::Sunken);
  lblSample->setAutoFillBackground(true);
  txtSample->setObjectName("txtSample");
  txtSample->vxhelpno = rt::Value::number(1472);
  txtSample->setReadOnly(true);
  txtSample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtSample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtSample->setTabStopDistance(28);
  txtSample->setFocusPolicy(Qt::TabFocus);
  connect(chkView, &QCheckBox::toggled, this, [this](bool on) {
    // toggled fires for setChecked as well, so without this test showState would send its own
    // value back to logic_.
    if (showing_) return;
    logic_.setView(on);
    ShowChanges();
  });
}

void cntopttext::ShowChanges() { showState(); }

void cntopttext::RefreshSample() {
  txtSample->setPlainText(q(logic_.sample()));
  txtSample->resize(std::max(shpSample->width() - 9, 0), txtSample->height());
}

void cntopttext::showState() {
  cntoptformats::showState();
  // Raised again because the base version has already lowered it, and setChecked below would
  // otherwise reach logic_.setView.
  showing_ = true;
  chkView->setChecked(logic_.viewTicked);
  chkView->setEnabled(logic_.viewEnabled && !locked_);
  showing_ = false;
  RefreshSample();
}

void cntopttext::arrange() {
  cntoptformats::arrange();
  // The sample frame stretches to 5 pixels from the panel's right edge.
  const int left = list->geometry().right() + 12;
  // The list ends at x 195, so left is 207; a panel 500 wide gives a frame of 288 and a sample box
  // of 279.
  shpSample->setGeometry(left, kTop + 6, std::max(width() - 5 - left, 40), 38);
  lblSample->move(left + 4, kTop);
  lblSample->adjustSize();
  lblSample->raise();
  txtSample->setGeometry(4, 10, std::max(shpSample->width() - 9, 0), 24);
  chkView->setGeometry(left, shpSample->geometry().bottom() + 6, 220, kCheckHeight);
}

namespace {

template <class T>
ui::QtFactory made() {
  return [](shell::ObjectArgs&) -> QObject* { return new T; };
}

const ui::QtClassRegistrar none{"cntoptnone", "vxworkbench", made<cntoptnone>()};
const ui::QtClassRegistrar pivot{"cntoptpivot", "vxworkbench", made<cntoptpivot>()};
const ui::QtClassRegistrar browse{"cntoptbrowse", "vxworkbench", made<cntoptbrowse>()};
const ui::QtClassRegistrar data{"cntoptdata", "vxworkbench", made<cntoptdata>()};
const ui::QtClassRegistrar xml{"cntoptxml", "vxworkbench", made<cntoptxml>()};
const ui::QtClassRegistrar text{"cntopttext", "vxworkbench", made<cntopttext>()};

}  // namespace

}  // namespace workbench
