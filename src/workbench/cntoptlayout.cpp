/*
 * Shows which layout the request in oRequest uses and starts the three operations on it. Requery
 * supplies the request; the buttons are created disabled, and a click's method returns at once
 * while there is no request. Each method hands the work to the holding tab, or to own_ when the
 * parent is no such tab, and then asks the window to redraw. Auto-format and choose also call
 * Requery with the same request, so the text and the button states follow the change.
 */
#include "workbench/cntoptlayout.h"

#include <QResizeEvent>
#include <vector>

#include "model/orequest.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "workbench/cntoutputoptions.h"
#include "workbench/panelcontrols.h"
#include "workbench/panelhost.h"

namespace workbench {

namespace {

constexpr int kMargin = 4, kButtonWidth = 72, kButtonHeight = 24, kTextHeight = 22;

// Looked up on each call rather than stored, so it follows a change of parent; null when the
// parent is missing or of another class, which the callers test for.
cntoutputoptions* tabOf(const QWidget* panel) { return qobject_cast<cntoutputoptions*>(panel->parentWidget()); }

}  // namespace

cntoptlayout::cntoptlayout(QWidget* parent)
    : ui::cntobjcontainer(parent),
      txtLayout(new ui::vxtextbox(this)),
      cmdEdit(panelButton(this, "cmdEdit", "E&dit...", 1431)),
      cmdAutoFormat(panelButton(this, "cmdAutoFormat", "Auto-F&ormat...", 1432)),
      cmdSelect(panelButton(this, "cmdSelect", "C&hoose...", 1433)) {
  setObjectName("OptLayout");
  setProperty("MaxWidth", MaxWidth);
  txtLayout->setObjectName("txtLayout");
  txtLayout->vxhelpno = rt::Value::number(1434);
  txtLayout->setReadOnly(true);
  txtLayout->setFocusPolicy(Qt::StrongFocus);
  txtLayout->setText(QString::fromStdString(Dsp_frx("")));
  cmdAutoFormat->setToolTip("Reset custom font settings to match template");
  // Choose... has no tooltip of its own: the help table's text for its number.
  for (ui::vxcmdbtn* b : {cmdEdit, cmdAutoFormat, cmdSelect}) b->setEnabled(false);
  connect(cmdEdit, &QPushButton::clicked, this, [this] { edit(); });
  connect(cmdAutoFormat, &QPushButton::clicked, this, [this] { autoFormat(); });
  connect(cmdSelect, &QPushButton::clicked, this, [this] { choose(); });
  resize(MaxWidth, 90);
}

std::shared_ptr<model::orequest> cntoptlayout::request() const {
  return std::dynamic_pointer_cast<model::orequest>(oRequest);
}

LayoutEditing& cntoptlayout::editing() {
  cntoutputoptions* tab = tabOf(this);
  return tab ? tab->layoutEditing() : own_;
}

PanelHost* cntoptlayout::host() const {
  cntoutputoptions* tab = tabOf(this);
  return tab ? tab->logic().host() : nullptr;
}

void cntoptlayout::showChanges() {
  if (PanelHost* window = host()) window->ShowChanges();
}

// A null or foreign object still replaces oRequest, but the text and buttons stay as they were;
// the click methods then do nothing because request() returns null.
void cntoptlayout::Requery(rt::ObjectRef object) {
  oRequest = std::move(object);
  std::shared_ptr<model::orequest> r = request();
  if (!r) return;
  txtLayout->setText(QString::fromStdString(Dsp_frx(r->text("Layout"))));
  const LayoutButtons b = layoutButtons(*r);
  // A button the rights take away stays hidden while the panel lives.
  editHidden_ = editHidden_ || !b.editShown;
  chooseHidden_ = chooseHidden_ || !b.chooseShown;
  cmdEdit->setVisible(!editHidden_);
  cmdAutoFormat->setVisible(!chooseHidden_);
  cmdSelect->setVisible(!chooseHidden_);
  for (ui::vxcmdbtn* button : {cmdEdit, cmdAutoFormat, cmdSelect}) button->setEnabled(b.enabled);
}

void cntoptlayout::edit() {
  std::shared_ptr<model::orequest> r = request();
  // These methods are public and can run without a click, so the enabled rule is tested here again
  // and not left to the button's state.
  if (!r || !layoutButtons(*r).enabled) return;
  if (cntoutputoptions* tab = tabOf(this))
    tab->ModifyLayout("MODIFY");
  else
    own_.ModifyLayout(r);
  showChanges();
}

void cntoptlayout::autoFormat() {
  std::shared_ptr<model::orequest> r = request();
  if (!r || !layoutButtons(*r).enabled) return;
  editing().AutoFormat(*r);
  Requery(r);
  showChanges();
}

void cntoptlayout::choose() {
  std::shared_ptr<model::orequest> r = request();
  if (!r || !layoutButtons(*r).enabled) return;
  // Nothing chosen leaves the request as it was.
  if (!editing().Choose(*r)) return;
  Requery(r);
  showChanges();
}

void cntoptlayout::resizeEvent(QResizeEvent* event) {
  ui::cntobjcontainer::resizeEvent(event);
  const int w = std::max(width() - 2 * kMargin, 0);
  txtLayout->setGeometry(kMargin, 8, w, kTextHeight);
  // Each button as wide as its caption needs (at least kButtonWidth), spread over the row.
  std::vector<int> widths;
  int total = 0;
  for (ui::vxcmdbtn* b : {cmdEdit, cmdAutoFormat, cmdSelect}) total += widths.emplace_back(std::max(kButtonWidth, b->sizeHint().width()));
  // The space left over is split between the two gaps, with at least 2 pixels each. At width 246,
  // w is 238; three buttons of 72 take 216, so the gap is 11 and they start at 4, 87 and 170,
  // ending at 242.
  const int gap = std::max((w - total) / 2, 2);
  const int top = 8 + kTextHeight + 12;
  int left = kMargin;
  size_t i = 0;
  for (ui::vxcmdbtn* b : {cmdEdit, cmdAutoFormat, cmdSelect}) {
    b->setGeometry(left, top, widths[i], kButtonHeight);
    left += widths[i++] + gap;
  }
}

namespace {

const ui::QtClassRegistrar registrar{"cntoptlayout", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntoptlayout; }};

}  // namespace

}  // namespace workbench
