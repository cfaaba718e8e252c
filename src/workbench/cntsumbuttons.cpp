/*
 * Builds a row of buttons, each adding a calculated column to the request. A click goes to press,
 * which asks the rule, has the tab add the item and calls Update; that redraws the tab and the
 * window and ends in Refresh, since the addition may change which buttons apply.
 */
#include "workbench/cntsumbuttons.h"

#include "model/orequest.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"

namespace workbench {

namespace {

// The access key of each caption: the letter before which "&" stands.
constexpr const char* kCaptions[kSumButtons] = {"# of &Items", "&Sum", "&Average", "Mi&n", "Ma&x", "# of &Values"};
constexpr int kButtonWidth = 78, kButtonHeight = 24, kGap = 3;

}  // namespace

cntsumbuttons::cntsumbuttons(QWidget* parent) : ui::cntobjcontainer(parent) {
  setObjectName("cntsumbuttons");
  setFrameShape(QFrame::NoFrame);
  // The members, the captions and sumButtons() are matched by index alone, so their orders must
  // agree.
  ui::vxcmdbtn** members[kSumButtons] = {&cmdCount, &cmdSum, &cmdAvg, &cmdMin, &cmdMax, &cmdDistCount};
  for (int i = 0; i < kSumButtons; ++i) {
    const SumButton& b = sumButtons()[static_cast<size_t>(i)];
    auto* button = new ui::vxcmdbtn(kCaptions[i], this);
    button->setObjectName(b.name);
    button->setToolTip(QString::fromUtf8(b.tooltip));
    button->vxhelpno = rt::Value::number(b.help);
    button->setGeometry(i * (kButtonWidth + kGap), 0, kButtonWidth, kButtonHeight);
    button->init();
    connect(button, &QPushButton::clicked, this, [this, i] { press(i); });
    *members[i] = button;
  }
  // The last button has no gap after it: six buttons take 6 * 81 - 3 = 483 pixels.
  resize(kSumButtons * (kButtonWidth + kGap) - kGap, kButtonHeight);
  Refresh();
}

void cntsumbuttons::Refresh() {
  auto request = std::dynamic_pointer_cast<model::orequest>(oRequest);
  // Starts with every button off, which is how they stay without a request.
  std::array<bool, kSumButtons> on{};
  if (request) on = sumButtonStates(*request, tab_ ? tab_->selectedItem() : std::string());
  const auto all = buttons();
  for (size_t i = 0; i < all.size(); ++i) all[i]->setEnabled(on[i]);
}

void cntsumbuttons::Update() {
  if (tab_) tab_->PopulateSelectedList();
  if (host_) host_->ShowChanges();
  Refresh();
}

void cntsumbuttons::press(int i) {
  if (!tab_) return;
  auto request = std::dynamic_pointer_cast<model::orequest>(oRequest);
  const SumButton& b = sumButtons()[static_cast<size_t>(i)];
  // The rule is asked again: a button is never pressed past a lock or a second count.
  if (!request || !sumButtonStates(*request, tab_->selectedItem())[static_cast<size_t>(i)]) return;
  // A button with an item of its own adds that one; the others take the tab's selected item.
  tab_->AddItem(b.item ? b.item : tab_->selectedItem(), b.calculation);
  Update();
}

namespace {

const ui::QtClassRegistrar registrar{"cntsumbuttons", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntsumbuttons(); }};

}  // namespace

}  // namespace workbench
