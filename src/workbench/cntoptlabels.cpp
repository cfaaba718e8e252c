/*
 * Offers the template, orientation and paper size of a labels request in three lists. A pick goes
 * to LabelOptionsLogic as a row number, and showState() then sets all three lists from the logic.
 * Orientations and papers are fixed and filled in the constructor; the templates are known only to
 * the logic's state, so showState() fills them.
 */
#include "workbench/cntoptlabels.h"

#include <QSignalBlocker>

#include "model/orequest.h"
#include "shell/vocabulary.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "workbench/panelcontrols.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kLeft = 6, kCaptionWidth = 80, kListWidth = 200, kRow = 26, kTop = 6;

}  // namespace

cntoptlabels::cntoptlabels(QWidget* parent)
    : cntoptlist(parent),
      lblStyle(panelLabel(this, "lblStyle", "&Template")),
      lblOrientation(panelLabel(this, "lblOrientation", "&Orientation")),
      lblPaper(panelLabel(this, "lblPaper", "&Paper size")),
      cboStyle(panelList(this, "cboStyle", 1405)),
      cboOrientation(panelList(this, "cboOrientation", 1408)),
      cboPaper(panelList(this, "cboPaper", 1410)) {
  cOutput = "Labels";
  cFileExt = "PDF";
  int top = kTop;
  // The rows start at 6, 32 and 58; each caption sits 3 pixels lower than its list to line up with
  // the text in it.
  for (auto [caption, box] : {std::pair{lblStyle, cboStyle}, {lblOrientation, cboOrientation}, {lblPaper, cboPaper}}) {
    caption->setBuddy(box);
    caption->setGeometry(kLeft, top + 3, kCaptionWidth, 16);
    box->setGeometry(kLeft + kCaptionWidth, top, kListWidth, 22);
    top += kRow;
  }
  // Entries are added in the logic's order and never sorted, because chooseOrientation() and
  // choosePaper() receive nothing but the row.
  for (const std::string& o : LabelOptionsLogic::orientations()) cboOrientation->addItem(q(shell::vxmemloc(o)));
  for (const PaperEntry& p : LabelOptionsLogic::papers()) cboPaper->addItem(q(shell::vxmemloc(p.caption)));
  logic_.windowChanged = [this] { changed(); };
  connect(cboStyle, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
    logic_.chooseTemplate(row);
    showState();
  });
  connect(cboOrientation, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
    logic_.chooseOrientation(row);
    showState();
  });
  connect(cboPaper, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
    logic_.choosePaper(row);
    showState();
  });
  setTabOrder(cboStyle, cboOrientation);
  setTabOrder(cboOrientation, cboPaper);
}

void cntoptlabels::Requery(rt::ObjectRef request) {
  // Must come first: the logic loads from this->request(), which the base class provides.
  cntoptlist::Requery(request);
  logic_.Requery(this->request());
  showState();
}

void cntoptlabels::showState() {
  {
    // Refilling and setting the index would emit currentIndexChanged; the blocker silences the box
    // until the end of its block.
    const QSignalBlocker block(cboStyle);
    // The template list keeps the names it was first filled with.
    if (cboStyle->count() != static_cast<int>(logic_.templates.size())) {
      cboStyle->clear();
      for (const std::string& name : logic_.templates) cboStyle->addItem(q(name));
    }
    // Comes after the refill, since clear() drops the current row and the first added entry would
    // become current by itself.
    cboStyle->setCurrentIndex(logic_.style);
  }
  {
    const QSignalBlocker block(cboOrientation);
    cboOrientation->setCurrentIndex(logic_.orientation);
  }
  {
    const QSignalBlocker block(cboPaper);
    cboPaper->setCurrentIndex(logic_.paper);
  }
}

namespace {

const ui::QtClassRegistrar registrar{"cntoptlabels", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntoptlabels; }};

}  // namespace

}  // namespace workbench
