/*
 * Carries a group's options from its sort line into the dialog's boxes and back, and steps the
 * dialog from one group break to the next. GroupOptionsLogic::Requery settles which pages remain,
 * highlights the band and has GroupHeaderLogic read the options. Ticks then live in the header
 * object until ApplyChanges writes them to the sort line. Both objects hold the request until
 * cancel releases it. Two window pointers differ in purpose: oForm is the one to re-query, while
 * window_ only leads to the preview.
 */
#include "workbench/groupoptions.h"

#include <algorithm>

#include "model/crqstsorts.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "workbench/panelhost.h"
#include "workbench/sorttab.h"

namespace workbench {

namespace {

using Opt = model::crqstsortline;

// Null for a number below 1, a request without sorts, or a line of another type. The check on the
// number also keeps a negative one from wrapping in the cast to size_t.
std::shared_ptr<model::crqstsortline> sortLine(const model::orequest& request, int group) {
  if (group < 1 || !request.sorts()) return nullptr;
  return std::dynamic_pointer_cast<model::crqstsortline>(request.sorts()->line(static_cast<size_t>(group)));
}

// A missing preference set or property counts as allowed; only a property that is present and not
// true denies.
bool preferenceFlag(const model::orequest& request, const char* name) {
  rt::ObjectRef preference = model::objectProperty(request.oKelvane(), "Preference");
  if (!preference) return true;
  rt::Value v;
  return !preference->getProperty(name, v) || model::isTrue(v);
}

}  // namespace

const std::array<GroupBoxDef, 11>& groupBoxes() {
  using P = GroupBoxDef::Part;
  // The order must match the GroupBox enum, whose values index this table as well as ticked and
  // enabled.
  static const std::array<GroupBoxDef, 11> boxes = {{
      {"chkShowHeader", "Show Group Header", 1724, Opt::NoHeader, true, P::Always},
      {"chkNewPage", "Start New Page", 1721, Opt::NewPage, false, P::Header},
      {"chkReset", "Reset Page #", 1722, Opt::ResetPage, false, P::Header},
      {"chkReprint", "Reprint Header on Each Page", 1723, Opt::RepeatHeader, false, P::Header},
      {"chkHeaderLabel", "Show Group Label", 1732, Opt::HideHeaderLabel, true, P::Header},
      {"chkHeaderLine", "Draw Line Below Header", 1728, Opt::HeaderLine, false, P::Header},
      {"chkShowFooter", "Show Group Footer", 1725, Opt::NoFooter, true, P::Always},
      {"chkShowGroupName", "Show Group Value", 1726, Opt::HideFooterCaption, true, P::Footer},
      {"chkShowFooterLabel", "Show Group Label", 1733, Opt::HideFooterLabel, true, P::Footer},
      {"chkFooterTopLine", "Draw Line Above Footer", 1731, Opt::FooterLineAbove, false, P::Footer},
      {"chkFooterBottomLine", "Draw Line Below Footer", 1730, Opt::FooterLineBelow, false, P::Footer},
  }};
  return boxes;
}

std::string groupItemCaption(const model::orequest& request, int group) {
  auto line = sortLine(request, group);
  if (!line) return {};
  std::string caption = model::textProperty(line->dataItem(), "Caption");
  if (model::trimmedRight(caption).empty()) caption = line->dataItemName();
  return std::string(rt::chars::trim(caption));
}

// ---- the Appearance page

bool GroupHeaderLogic::locked() const { return oRequest && model::partLocked(*oRequest, "LockSorts"); }

// Leaves the previous group's state untouched when the number names no sort line.
void GroupHeaderLogic::Requery(const std::shared_ptr<model::orequest>& request, int group) {
  if (group == 0 || !request) return;
  auto line = sortLine(*request, group);
  if (!line) return;
  const std::string item = groupItemCaption(*request, group);
  heading = " When " + item + " changes, apply:";
  groupNameCaption = "Show " + item;
  oRequest = request;
  nGroup = group;
  for (size_t b = 0; b < groupBoxes().size(); ++b) {
    const GroupBoxDef& d = groupBoxes()[b];
    // Comparing with inverted flips the "No" and "Hide" options: NoHeader on gives true != true,
    // so "Show Group Header" is unticked.
    ticked[b] = line->isOn(d.option) != d.inverted;
  }
  HeaderBox = line->option(Opt::HeaderBox);
  FooterBox = line->option(Opt::FooterBox);
  SmartGroup = line->option(Opt::SmartGroup);
  // Belongs to the sorts as a whole, so it is shared by the request's groups; 2 when the property
  // is absent.
  rt::Value perRow;
  ItemsPerRow = request->sorts()->getProperty("ItemsPerRow", perRow) ? perRow : rt::Value::number(2);
  // Needs the ticks read above. With the header hidden or the sorts locked, "Start New Page" is
  // disabled and a stored "Reset Page #" keeps its tick.
  EnableBoxes();
  // "Reset Page #" goes with "Start New Page".
  if (enabled[NewPage] && !ticked[NewPage]) ticked[Reset] = false;
}

// Changes only enabled, so boxes under a hidden header or footer keep their ticks and ApplyChanges
// still writes them.
void GroupHeaderLogic::EnableBoxes() {
  const bool open = !locked();
  for (size_t b = 0; b < groupBoxes().size(); ++b) {
    switch (groupBoxes()[b].part) {
      case GroupBoxDef::Always: enabled[b] = open; break;
      case GroupBoxDef::Header: enabled[b] = open && ticked[ShowHeader]; break;
      case GroupBoxDef::Footer: enabled[b] = open && ticked[ShowFooter]; break;
    }
  }
  enabled[Reset] = enabled[Reset] && ticked[NewPage];
}

void GroupHeaderLogic::tick(GroupBox box, bool on) {
  if (!enabled[box]) return;
  ticked[box] = on;
  if (box == NewPage && !on) ticked[Reset] = false;
  EnableBoxes();
}

void GroupHeaderLogic::ApplyChanges() {
  if (!oRequest || locked()) return;
  auto line = sortLine(*oRequest, nGroup);
  if (!line) return;
  for (size_t b = 0; b < groupBoxes().size(); ++b) {
    const GroupBoxDef& d = groupBoxes()[b];
    // The same comparison undoes the reading: an inverted box that is ticked stores false.
    line->setOption(d.option, rt::Value::logical(ticked[b] != d.inverted));
  }
  line->setOption(Opt::HeaderBox, HeaderBox);
  line->setOption(Opt::FooterBox, FooterBox);
  line->setOption(Opt::SmartGroup, SmartGroup);
  oRequest->sorts()->setProperty("ItemsPerRow", ItemsPerRow);
}

// ---- placing

DialogPlace PositionPage(const GroupPlacement& g) {
  if (!g.window) return {(g.screenWidth - g.dialogWidth) / 2, (g.screenHeight - g.dialogHeight) / 2};
  // The frame's height less the page's is the part of the frame above the page.
  const int t0 = g.windowTop + g.frameTop + (g.frameHeight - g.pageHeight) + g.panelTop;
  // Below the list, at 20 per row plus a gap of 15. With t0 100, listTop 30 and 5 rows, top is
  // 245; a dialog 300 high on a screen of 500 would end at 545, so it goes above the list at -190,
  // which is then raised to 0.
  int top = t0 + g.listTop + 20 * g.listRows + 15;
  if (top + g.dialogHeight >= g.screenHeight) top = t0 + g.listTop - (g.dialogHeight + 20);
  top = std::max(top, 0);
  int left = g.windowLeft + g.frameLeft + g.panelLeft + g.addLeft + g.addWidth / 2;
  if (left + g.dialogWidth > g.screenWidth) left = g.screenWidth - (g.dialogWidth + 5);
  return {left, top};
}

// ---- the dialog

bool GroupOptionsLogic::open(const std::shared_ptr<model::orequest>& request, int group, int page, PanelHost* window) {
  if (!request || !sortLine(*request, group)) return false;
  oRequest = request;
  nGroup = group;
  window_ = window;
  activePage = shownPage(page < Appearance || page > GrandTotal ? Appearance : page);
  Requery();
  oForm = window;
  return true;
}

// Looks towards later pages first: with Appearance removed, asking for 1 gives 2, or 3 when
// Summaries is gone too.
int GroupOptionsLogic::shownPage(int page) const {
  for (int p = page; p <= GrandTotal; ++p)
    if (!removed[p]) return p;
  for (int p = page; p >= Appearance; --p)
    if (!removed[p]) return p;
  return GrandTotal;
}

void GroupOptionsLogic::Requery() {
  if (!oRequest || nGroup < 1) return;
  oItem = groupItemCaption(*oRequest, nGroup);
  caption = "Group Options for " + oItem;
  // Pages the preference set does not allow go, and stay gone.
  if (!preferenceFlag(*oRequest, "AllowGroupFormatting")) removed[Appearance] = true;
  if (!preferenceFlag(*oRequest, "AllowGroupCalculations")) removed[Summaries] = true;
  // Must precede showGroup, which picks the header or footer band by activePage.
  if (removed[activePage]) activePage = shownPage(activePage);
  showGroup();
  header.Requery(oRequest, nGroup);
  if (requeryPages) requeryPages();
  if (auto line = sortLine(*oRequest, nGroup)) summariesEnabled = !line->isOn(Opt::NoFooter);
  if (oForm) oForm->Requery(0);
  ShowNextPrev();
}

void GroupOptionsLogic::attach(PanelHost* window) {
  window_ = oForm = window;
  if (oRequest) showGroup();
}

void GroupOptionsLogic::showGroup() {
  SortTabLogic::selectGroupRow(*oRequest, nGroup);
  PanelHost* design = window_ && window_->oForm() ? window_->oForm() : window_;
  if (RequestPreview* preview = design ? design->Preview() : nullptr) {
    preview->clearHighlight();
    preview->Highlight((activePage == Appearance ? "cntgroupheader" : "cntgroupfooter") + std::to_string(nGroup));
  }
}

int GroupOptionsLogic::neighbour(int stepBy) const {
  if (!oRequest || !oRequest->sorts()) return 0;
  const int count = static_cast<int>(oRequest->sorts()->Count());
  for (int g = nGroup + stepBy; g >= 1 && g <= count; g += stepBy)
    if (auto line = sortLine(*oRequest, g); line && line->grouped()) return g;
  return 0;
}

void GroupOptionsLogic::ShowNextPrev() {
  previousEnabled = neighbour(-1) > 0;
  nextEnabled = neighbour(1) > 0;
}

void GroupOptionsLogic::ApplyChanges() {
  header.ApplyChanges();
  if (oForm) oForm->Requery(0);
}

// Clearing oForm first keeps both the apply and the Requery from re-querying the window, while
// window_ still lets the highlight move. Applying comes before Requery, which overwrites the ticks
// with the new group's options.
void GroupOptionsLogic::step(int to) {
  oForm = nullptr;
  ApplyChanges();
  if (to < 1) return;
  nGroup = to;
  Requery();
}

// The neighbour is looked up afresh; if none is left, step still applies the changes but stays on
// the group.
void GroupOptionsLogic::previous() {
  if (previousEnabled) step(neighbour(-1));
}

void GroupOptionsLogic::next() {
  if (nextEnabled) step(neighbour(1));
}

void GroupOptionsLogic::ok() {
  ApplyChanges();
  cancel();
}

// Drops unwritten ticks, but changes already applied by stepping remain in the request. The
// removed pages are not restored, so a later open still lacks them.
void GroupOptionsLogic::cancel() {
  oRequest.reset();
  header.oRequest.reset();
  oItem.clear();
  oForm = nullptr;
  window_ = nullptr;
}

}  // namespace workbench
