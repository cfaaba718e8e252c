/*
 * Shows two panels for filled forms: one builds a file name from five part lists, the other picks
 * the background and text colour of the fields. Both work alike: Requery() loads the logic from
 * the request, a pick in a list goes to the logic as a row number, and showState() then redraws
 * the lists and the sample from the logic. The rows of a list must therefore match the logic's own
 * entries one for one. They differ in how a change reaches the window: the first calls changed(),
 * while the second looks for the host through its parent.
 */
#include "workbench/cntoptformfill.h"

#include <QLabel>
#include <QSignalBlocker>

#include "model/orequest.h"
#include "shell/vocabulary.h"
#include "ui/basecontrols.h"
#include "ui/choosecolor.h"
#include "ui/newobj.h"
#include "workbench/cntoutputoptions.h"
#include "workbench/panelcontrols.h"
#include "workbench/panelhost.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The captions of the part lists, each with an access key of its own.
constexpr const char* kPartCaptions[kNameParts] = {"&Required", "R&equired", "&Optional", "O&ptional", "Op&tional"};
// A column takes kPartWidth + kGap = 128 pixels; the dash label stands in the 18 pixel gap.
constexpr int kLeft = 6, kTop = 4, kPartWidth = 110, kGap = 18;

}  // namespace

// ---- cntoptformfill

cntoptformfill::cntoptformfill(QWidget* parent)
    : cntoptlist(parent),
      lblExplain(panelLabel(this, "lblExplain",
                            "Choose up to five (5) data items to construct a unique form name that you will "
                            "recognize later (the first two are required).")),
      lblSampleCaption(panelLabel(this, "lblSampleCaption", "Sample Output Name:")),
      lblSample(panelLabel(this, "lblSample", "Sample File Name")) {
  cOutput = "FormFill";
  cFileExt = "PDF";
  lblExplain->setWordWrap(true);
  // p counts from 0 but the object names from 1, so p = 0 makes cboPart1. The dash made at p = 1
  // is lblDash1, between parts 1 and 2; five parts give four dashes.
  for (int p = 0; p < kNameParts; ++p) {
    const size_t i = static_cast<size_t>(p);
    cboPart[i] = panelList(this, ("cboPart" + std::to_string(p + 1)).c_str());
    lblPart[i] = panelLabel(this, ("lblPart" + std::to_string(p + 1)).c_str(), kPartCaptions[p]);
    lblPart[i]->setBuddy(cboPart[i]);
    if (p > 0) {
      setTabOrder(cboPart[i - 1], cboPart[i]);
      // The "---" between two parts.
      panelLabel(this, ("lblDash" + std::to_string(p)).c_str(), "---");
    }
    // p is captured by value, since the loop variable is gone by the time the user picks
    // something.
    connect(cboPart[i], QOverload<int>::of(&QComboBox::activated), this, [this, p](int row) {
      logic_.choosePart(p, row);
      showState();
    });
  }
  logic_.windowChanged = [this] { changed(); };
}

void cntoptformfill::Requery(rt::ObjectRef request) {
  cntoptlist::Requery(request);
  logic_.Requery(this->request());
  showState();
}

// A pick in one list refills all five, each from the same aItems, so every box always shows the
// logic's present entries and rows.
void cntoptformfill::showState() {
  for (size_t i = 0; i < cboPart.size(); ++i) {
    ui::vxcombobox* box = cboPart[i];
    const QSignalBlocker block(box);
    box->clear();
    for (const PartEntry& e : logic_.aItems) {
      if (e.separator) {
        // A separator takes up a row of the box, which keeps box rows equal to indexes in aItems.
        // Skipping it would shift every later pick and the index set below.
        box->insertSeparator(box->count());
        continue;
      }
      box->addItem(q(e.shown), q(e.stored));
    }
    box->setCurrentIndex(logic_.parts[i]);
  }
  lblSample->setText(q(logic_.sample));
}

void cntoptformfill::resizeEvent(QResizeEvent* event) {
  cntoptlist::resizeEvent(event);
  const int w = std::max(width() - 2 * kLeft, 100);
  lblExplain->setGeometry(kLeft, kTop, w, 32);
  const int top = kTop + 36;
  // The columns start at 6, 134, 262, 390 and 518, so the last one ends at 628 whatever the width
  // of the panel.
  int x = kLeft;
  for (size_t i = 0; i < cboPart.size(); ++i) {
    lblPart[i]->setGeometry(x, top, kPartWidth, 16);
    cboPart[i]->setGeometry(x, top + 16, kPartWidth, 22);
    // The dashes have no member and are found by name. After the last part the search is for
    // lblDash5, which does not exist, so the null test is needed.
    if (auto* dash = findChild<QWidget*>(q("lblDash" + std::to_string(i + 1)), Qt::FindDirectChildrenOnly))
      dash->setGeometry(x + kPartWidth + 1, top + 19, kGap - 2, 16);
    x += kPartWidth + kGap;
  }
  lblSampleCaption->adjustSize();
  lblSampleCaption->move(kLeft, top + 46);
  // Needs the caption's final size, hence adjustSize() first. With a caption 100 wide at 6,
  // right() is 105 and the sample starts at 111.
  const int sampleLeft = lblSampleCaption->geometry().right() + 6;
  lblSample->setGeometry(sampleLeft, top + 46, std::max(width() - kLeft - sampleLeft, 40), 16);
}

// ---- cntoptpdflayout

cntoptpdflayout::cntoptpdflayout(QWidget* parent)
    : ui::cntobjcontainer(parent),
      lblHighlight(panelLabel(this, "lblHighlight", "&Background Color")),
      lblTextColor(panelLabel(this, "lblTextColor", "&Text Color")),
      cboHighlight(panelList(this, "cboHighlight")),
      cboTextColor(panelList(this, "cboTextColor")),
      lblSampleText(new QLabel("Sample Form Field", this)) {
  setObjectName("OptLayout");
  setProperty("MaxWidth", MaxWidth);
  lblHighlight->setBuddy(cboHighlight);
  lblTextColor->setBuddy(cboTextColor);
  // The lists stand right of the wider caption.
  lblHighlight->adjustSize();
  lblTextColor->adjustSize();
  // With captions 100 and 60 wide, the lists start at 6 + 100 + 6 = 112 and are 246 - 112 - 6 =
  // 128 wide; they never get narrower than 80.
  const int lists = kLeft + std::max(lblHighlight->width(), lblTextColor->width()) + 6;
  const int listWidth = std::max(MaxWidth - lists - kLeft, 80);
  lblHighlight->move(kLeft, 8);
  cboHighlight->setGeometry(lists, 5, listWidth, 22);
  lblTextColor->move(kLeft, 34);
  cboTextColor->setGeometry(lists, 31, listWidth, 22);
  lblSampleText->setObjectName("lblSampleText");
  lblSampleText->setFrameShape(QFrame::Box);
  // Without this the label would not paint the Window colour that showState() puts in its palette.
  lblSampleText->setAutoFillBackground(true);
  lblSampleText->setAlignment(Qt::AlignCenter);
  lblSampleText->setGeometry(lists, 58, listWidth, 22);
  setTabOrder(cboHighlight, cboTextColor);
  for (ui::vxcombobox* box : {cboHighlight, cboTextColor})
    for (const MergeColor& c : mergeColors()) box->addItem(q(shell::vxmemloc(c.caption)));
  connect(cboHighlight, QOverload<int>::of(&QComboBox::activated), this,
          [this](int row) { pick(PdfLayoutLogic::Which::Background, row); });
  connect(cboTextColor, QOverload<int>::of(&QComboBox::activated), this,
          [this](int row) { pick(PdfLayoutLogic::Which::Text, row); });
  // The parent is looked up at each change, because the factory below makes the panel without one.
  // If the parent is not a cntoutputoptions, or it has no host, the change is not announced.
  logic_.windowChanged = [this] {
    auto* tab = qobject_cast<cntoutputoptions*>(parentWidget());
    if (PanelHost* window = tab ? tab->logic().host() : nullptr) window->ShowChanges();
  };
  resize(MaxWidth, 90);
  showState();
}

void cntoptpdflayout::Requery(rt::ObjectRef request) {
  ui::cntobjcontainer::Requery(request);
  // The cast yields null for an empty request or one of another type, and the logic then receives
  // that null.
  logic_.Requery(std::dynamic_pointer_cast<model::orequest>(oRequest));
  showState();
}

void cntoptpdflayout::pick(PdfLayoutLogic::Which which, int row) {
  // The colour dialog is handed over as a callback, so the logic decides whether a row opens it
  // and which colour it starts from. By now the box already shows the picked row; showState() puts
  // it back to the row the logic holds.
  logic_.choose(which, row, [this](int current) { return ui::chooseColor(this, current); });
  showState();
}

void cntoptpdflayout::showState() {
  for (auto [box, setting] : {std::pair{cboHighlight, &logic_.background}, {cboTextColor, &logic_.text}}) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(setting->row);
  }
  QPalette p = lblSampleText->palette();
  p.setColor(QPalette::Window, ui::qtColor(logic_.sampleBack()));
  p.setColor(QPalette::WindowText, ui::qtColor(logic_.sampleText()));
  lblSampleText->setPalette(p);
}

namespace {

const ui::QtClassRegistrar formFill{"cntoptformfill", "vxworkbench",
                                    [](shell::ObjectArgs&) -> QObject* { return new cntoptformfill; }};
const ui::QtClassRegistrar pdfLayout{"cntoptpdflayout", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntoptpdflayout; }};

}  // namespace

}  // namespace workbench
