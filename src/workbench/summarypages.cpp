/*
 * Holds the state behind the summary pages, one for a group break or the grand total, and behind
 * the dialog that edits a single calculation. Requery rebuilds a page's two lists, the columns
 * totalled automatically and the explicit calculation lines, and the page's actions work on the
 * current row of one of them. Hiding an automatic total is recorded on the column as "*n*"
 * markers, n being the group's number. For the dialog, open() must succeed before choose() and
 * ok() are of use, and close() lets go of the request and its calculations.
 */
#include "workbench/summarypages.h"

#include <algorithm>

#include "model/crqstcalcline.h"
#include "model/crqstcalcs.h"
#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "model/vkelinfo.h"
#include "runtime/value/array.h"
#include "workbench/panelhost.h"

namespace workbench {

namespace {

using model::beginsWith;
using model::trimmedRight;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

std::string upper(std::string_view s) { return rt::chars::upper(s); }

// The sort line of a group break; nullptr when the number names no sort line or a plain one.
std::shared_ptr<model::crqstsortline> groupLine(const model::orequest& request, int group) {
  // Checked before the cast to size_t, where a negative number would become a huge line number.
  if (group < 1 || !request.sorts()) return nullptr;
  auto line = std::dynamic_pointer_cast<model::crqstsortline>(request.sorts()->line(static_cast<size_t>(group)));
  return line && line->grouped() ? line : nullptr;
}

std::shared_ptr<model::crqstcalcs> calcsOf(const rt::ObjectRef& o) { return std::dynamic_pointer_cast<model::crqstcalcs>(o); }

std::shared_ptr<model::crqstcalcline> calcLine(const model::crqstcalcs& calcs, int n) {
  return n < 1 ? nullptr : std::dynamic_pointer_cast<model::crqstcalcline>(calcs.line(static_cast<size_t>(n)));
}

// The stars on both sides keep group 1 apart from group 12.
std::string marker(int group) { return "*" + std::to_string(group) + "*"; }

// Calls `each` with the start and length of every whole "*digits*" marker of the text.
template <class F>
void forEachMarker(const std::string& markers, F each) {
  size_t at = 0;
  while ((at = markers.find('*', at)) != std::string::npos) {
    size_t end = at + 1;
    while (end < markers.size() && markers[end] >= '0' && markers[end] <= '9') ++end;
    // A marker needs at least one digit and a closing star. Both stars belong to it, so in
    // "*1*2*3*" the markers are "*1*" and "*3*", and the 2 between them is none.
    if (end > at + 1 && end < markers.size() && markers[end] == '*') {
      each(at, end + 1 - at);
      at = end + 1;
    } else {
      // After a broken marker the search resumes at the character that ended it, which may be the
      // opening star of a good one: "**1*" still yields "*1*".
      at = end == at + 1 ? at + 1 : end;
    }
  }
}

}  // namespace

// Only a Subtotal beginning with "N" leaves the column out; an empty one counts as totalled.
bool totalled(const model::crqstitem& column) { return !beginsWith(upper(column.text("Subtotal")), "N"); }

// A column with its own calculation shows its caption; another gets a label with a leading blank,
// such as " Sum of Amount" when the SummaryLabel is blank.
std::string autoSummaryText(const model::crqstitem& column) {
  if (!trimmedRight(column.text("Calculation")).empty()) return column.text("Caption");
  std::string label = trimmed(column.text("SummaryLabel"));
  if (label.empty()) label = "Sum";
  return " " + label + " of " + trimmedRight(column.text("DataItemName"));
}

// Compares whole markers found by the walk instead of searching the text, so a match cannot be
// pieced together from the stars of two neighbours.
bool hiddenOnGroup(const std::string& markers, int group) {
  const std::string wanted = marker(group);
  bool found = false;
  forEachMarker(markers, [&](size_t at, size_t length) { found = found || markers.compare(at, length, wanted) == 0; });
  return found;
}

// Appends the marker only when it is missing, so hiding twice leaves the text as it was.
std::string withGroupHidden(const std::string& markers, int group) {
  return hiddenOnGroup(markers, group) ? markers : markers + marker(group);
}

// Copies the stretches between the removed markers, which relies on the walk going from left to
// right. For group 1, "*1**2**1*" becomes "*2*": every duplicate goes, and other groups' markers
// and stray text stay.
std::string withGroupShown(const std::string& markers, int group) {
  const std::string wanted = marker(group);
  std::string out;
  size_t kept = 0;
  forEachMarker(markers, [&](size_t at, size_t length) {
    if (markers.compare(at, length, wanted) != 0) return;
    out += markers.substr(kept, at - kept);
    kept = at + length;
  });
  return out + markers.substr(kept);
}

// ---- the pages

bool SummaryPagesLogic::locked() const { return oRequest && model::partLocked(*oRequest, "LockSorts"); }

// Returns nullptr without a request, or when nGroup is not a group break, so callers test the
// result before using it.
std::shared_ptr<model::crqstcalcs> SummaryPagesLogic::calculations() const {
  if (!oRequest) return nullptr;
  if (grandTotal_) return oRequest->calculations();
  auto line = groupLine(*oRequest, nGroup);
  return line ? calcsOf(line->calculations()) : nullptr;
}

void SummaryPagesLogic::Requery(const std::shared_ptr<model::orequest>& request, int group) {
  // Group 0 leaves a group page on its previous request and group; the grand total page ignores
  // the number passed.
  if (!grandTotal_ && group == 0) return;
  oRequest = request;
  nGroup = grandTotal_ ? kGrandTotal : group;
  Requery();
}

void SummaryPagesLogic::Requery() {
  if (!grandTotal_ && nGroup == 0) return;
  // Everything is emptied before the early returns below, so a page without a request or group
  // break shows no rows of the previous one. The current rows fall back to 0, which means none.
  aAutoItems.clear();
  autoRows.clear();
  calcRows.clear();
  autoRow = calcRow = 0;
  heading = grandTotal_ ? kTotalHeading : kGroupHeadingBefore;
  if (!oRequest) return;
  std::shared_ptr<model::crqstsortline> line = grandTotal_ ? nullptr : groupLine(*oRequest, nGroup);
  // A number that names no group break shows the page empty.
  if (!grandTotal_ && !line) return;
  if (line) heading = " When " + trimmed(line->dataItemName()) + " changes, show these calculations:";
  if (locked()) heading += "\n" + std::string(kGroupsLockedNote);

  if (auto columns = oRequest->columns()) {
    // Columns that are not totalled get no row, so row and column numbers drift apart. aAutoItems
    // keeps the column number for each row: with column 2 left out of three, row 2 stands for
    // column 3.
    for (size_t n = 1; n <= columns->lines().size(); ++n) {
      auto column = columns->column(n);
      if (!column || !totalled(*column)) continue;
      std::string row = autoSummaryText(*column);
      // The suffix is more than display: hideCaption and hideShow read the row's state from it.
      if (!grandTotal_ && hiddenOnGroup(column->text("SubtotalHideOnGroups"), nGroup)) row = trimmedRight(row) + kHiddenSuffix;
      autoRows.push_back(row);
      aAutoItems.push_back(static_cast<int>(n));
    }
  }
  if (auto calcs = calculations())
    for (const rt::ObjectRef& o : calcs->lines())
      if (auto l = std::dynamic_pointer_cast<model::crqstcalcline>(o)) calcRows.push_back(" " + l->caption());
}

bool SummaryPagesLogic::hideEnabled() const {
  return !grandTotal_ && !locked() && autoRow > 0 && autoRow <= static_cast<int>(autoRows.size()) &&
         !trimmedRight(autoRows[static_cast<size_t>(autoRow - 1)]).empty();
}

std::string SummaryPagesLogic::hideCaption() const {
  const bool hidden = autoRow > 0 && autoRow <= static_cast<int>(autoRows.size()) &&
                      autoRows[static_cast<size_t>(autoRow - 1)].find(kHiddenSuffix) != std::string::npos;
  return hidden ? "&Show" : "&Hide";
}

// Changes the column's markers and the row's text together and does not requery, so the current
// row survives and a second call reverses the first.
void SummaryPagesLogic::hideShow() {
  if (!hideEnabled()) return;
  const size_t row = static_cast<size_t>(autoRow - 1);
  // The row is counted from 1 on the page and from 0 in aAutoItems; the number found there is a
  // column number, again from 1.
  auto column = oRequest->columns()->column(static_cast<size_t>(aAutoItems[row]));
  if (!column) return;
  const std::string markers = column->text("SubtotalHideOnGroups");
  std::string& text = autoRows[row];
  if (const size_t at = text.find(kHiddenSuffix); at != std::string::npos) {
    column->setProperty("SubtotalHideOnGroups", rt::Value::text(withGroupShown(markers, nGroup)));
    text.erase(at, std::string(kHiddenSuffix).size());
  } else {
    column->setProperty("SubtotalHideOnGroups", rt::Value::text(withGroupHidden(markers, nGroup)));
    text = trimmedRight(text) + kHiddenSuffix;
  }
  changed();
}

void SummaryPagesLogic::add() {
  if (!addEnabled() || !openDialog) return;
  openDialog(oRequest, nGroup, 0);
  Requery(oRequest, nGroup);
  changed();
}

void SummaryPagesLogic::change() {
  if (!changeEnabled() || !openDialog) return;
  openDialog(oRequest, nGroup, calcRow);
  Requery();
  changed();
}

void SummaryPagesLogic::remove() {
  if (!removeEnabled()) return;
  // Must come before Requery, which resets calcRow to 0.
  if (auto calcs = calculations()) calcs->remove(rt::Value::number(calcRow));
  Requery(oRequest, nGroup);
  changed();
}

void SummaryPagesLogic::changed() {
  if (host) host->ShowChanges();
}

// ---- the Summary Calculation dialog

const std::vector<std::string>& SummaryCalcLogic::calculationNames() {
  // The position in this list is the value held in `calculation`, so the order must agree with the
  // indexes in offeredIndex and with kCount.
  static const std::vector<std::string> names = {"Count of Items", "Sum",      "Average",           "Minimum Value",
                                                 "Maximum Value",  "Variance", "Standard Deviation", "Weighted Average"};
  return names;
}

// Maps a line's stored calculation to its position in calculationNames, or -1 when nothing fits.
// Case and surrounding blanks do not matter: "std dev" gives 6 by its code, while "Sum" has no
// code entry and gives 1 by its name.
int SummaryCalcLogic::offeredIndex(const std::string& stored) {
  const std::string s = upper(trimmed(stored));
  if (s.empty()) return -1;
  // The stored codes first, then the offered names themselves.
  static const std::vector<std::pair<const char*, int>> codes = {
      {"COUNT", 0}, {"AVG", 2}, {"MIN", 3}, {"MAX", 4}, {"STD DEV", 6}, {"W-AVG", 7}};
  for (const auto& [code, index] : codes)
    if (s == code) return index;
  const auto& names = calculationNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (beginsWith(s, upper(names[i]))) return static_cast<int>(i);
  // Catches longer count texts that are neither the bare code nor begin with the full name "Count
  // of Items".
  if (beginsWith(s, "COUNT")) return kCount;
  return -1;
}

bool SummaryCalcLogic::open(const std::shared_ptr<model::orequest>& request, int group, int line) {
  refusal.clear();
  oRequest = request;
  nItem = group;
  nCalcLine = std::max(line, 0);
  oItem = nullptr;
  if (!request) {
    refusal = "There is no request to add a summary calculation to.";
    return false;
  }
  if (model::partLocked(*request, "LockSorts")) {
    refusal = "The request's owner has locked its groups and their summary calculations.";
    return false;
  }
  // The grand total has no sort line, so its collection comes from the request itself; any other
  // number must name a group break.
  if (group == kGrandTotal) {
    oItem = request->calculations();
  } else if (auto l = groupLine(*request, group)) {
    oItem = calcsOf(l->calculations());
  }
  if (!oItem) {
    refusal = "Sort line " + std::to_string(group) + " is not a group break.";
    return false;
  }
  if (nCalcLine > 0 && !calcLine(*oItem, nCalcLine)) {
    refusal = "The group has no summary calculation " + std::to_string(nCalcLine) + ".";
    return false;
  }

  // The dictionary's totalled data items, in sort-prefix and name order.
  items.clear();
  if (auto dictionary = std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(request->oKelvane(), "DataItems"))) {
    const int n = dictionary->GetList("rdi_name, rdi_subtot", "rdi_srtprf, rdi_name");
    const rt::Array& a = dictionary->aRetList();
    for (int r = 1; r <= n; ++r) {
      const rt::Value& name = a.at(static_cast<size_t>(r), 1);
      const rt::Value& subtotal = a.at(static_cast<size_t>(r), 2);
      // A subtotal that is null or not text becomes an empty code, which does not begin with "N",
      // so the item stays in the list.
      const std::string code = subtotal.isText() && !subtotal.isNull() ? subtotal.asString() : std::string();
      if (!name.isText() || name.isNull() || beginsWith(upper(code), "N")) continue;
      if (std::string item = trimmedRight(name.asString()); !item.empty()) items.push_back(item);
    }
  }

  addToAll = false;
  calculation = kCount;
  ofItem.clear();
  weightItem.clear();
  // An existing line's item that is no longer offered leaves ofItem empty, and okEnabled then
  // refuses any calculation but the count until one is picked.
  if (auto l = nCalcLine > 0 ? calcLine(*oItem, nCalcLine) : nullptr) {
    const std::string of = trimmedRight(l->dataItemName()), weight = trimmedRight(l->weightedItem());
    if (std::find(items.begin(), items.end(), of) != items.end()) ofItem = of;
    // The stored form is used only when the line has no calculation text; one that offeredIndex
    // does not know opens as a count.
    const int index = offeredIndex(l->calculation().empty() ? l->storedCalculation() : l->calculation());
    choose(index < 0 ? kCount : index);
    // Set after choose(), which may clear weightItem.
    if (std::find(items.begin(), items.end(), weight) != items.end()) weightItem = weight;
  } else {
    choose(kCount);
  }
  return true;
}

// Ignores an index outside the names. Items the new calculation does not use are cleared, so ok()
// cannot write a leftover from the previous choice.
void SummaryCalcLogic::choose(int index) {
  if (index < 0 || index >= static_cast<int>(calculationNames().size())) return;
  calculation = index;
  if (!ofEnabled()) ofItem.clear();
  if (!weightVisible()) weightItem.clear();
}

// A count can do without an item; every other calculation needs one, and a visible weight field
// must be filled as well.
bool SummaryCalcLogic::okEnabled() const {
  if (!oItem) return false;
  if (calculation != kCount && ofItem.empty()) return false;
  return !(weightVisible() && weightItem.empty());
}

// Writes the dialog's values to the request in one of three ways: a new line on every group break,
// a new line on the opened collection, or a change to the existing line. addToAll has no effect
// while an existing line is edited.
bool SummaryCalcLogic::ok() {
  if (!okEnabled()) return false;
  const std::string& name = calculationNames()[static_cast<size_t>(calculation)];
  // A new line through the collection, which finds the item among the columns or in the dictionary;
  // then the dialog's values on it, the calculation last, as its caption follows it.
  auto addTo = [&](model::crqstcalcs& calcs) {
    calcs.additem(name, ofItem, weightItem);
    auto line = calcLine(calcs, static_cast<int>(calcs.Count()));
    if (!line) return std::shared_ptr<model::crqstcalcline>();
    line->setProperty("DataItemName", rt::Value::text(ofItem));
    line->setProperty("WeightedItem", rt::Value::text(weightItem));
    line->setCalculation(name);
    return line;
  };
  if (addToAll && nCalcLine == 0) {
    // Every group break; the grand total is not one of them.
    for (const rt::ObjectRef& o : oRequest->sorts()->lines()) {
      auto sort = std::dynamic_pointer_cast<model::crqstsortline>(o);
      if (sort && sort->grouped())
        if (auto calcs = calcsOf(sort->calculations())) addTo(*calcs);
    }
  } else if (nCalcLine == 0) {
    addTo(*oItem);
  } else if (auto line = calcLine(*oItem, nCalcLine)) {
    // With the same item the line is updated in place; with another item it has to be replaced.
    if (!model::sameName(line->dataItemName(), ofItem)) {
      // Another item: a line made afresh takes the place of the old one, so that the item it is saved
      // under, its field and its expression are the new item's and not the old one's.
      if (auto fresh = addTo(*oItem)) {
        oItem->removeAt(oItem->Count());
        oItem->removeAt(static_cast<size_t>(nCalcLine));
        oItem->insertAt(static_cast<size_t>(nCalcLine), fresh);
      }
    } else {
      line->setProperty("DataItemName", rt::Value::text(ofItem));
      line->setProperty("WeightedItem", rt::Value::text(weightItem));
      line->setCalculation(name);
    }
  }
  return true;
}

// Dropping oItem also makes okEnabled false, so a later ok() does nothing until open() has set a
// collection again.
void SummaryCalcLogic::close() {
  oRequest.reset();
  oItem.reset();
}

}  // namespace workbench
