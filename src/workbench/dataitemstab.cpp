/*
 * Holds the state behind a panel that lists a request's columns beside the dictionary items that
 * can still be added to them. Requery reads the request into plain row lists, flags and captions,
 * and the user's actions change the request's column collection and then refill those lists. The
 * selected list is built first because its captions decide which dictionary items are left out of
 * the available list. Rows are zero-based while columns in the collection count from 1, so actions
 * convert between the two. Edits are refused while the request is locked, and a host, when there
 * is one, is told to refresh its other views.
 */
#include "workbench/dataitemstab.h"

#include <algorithm>
#include <fstream>

#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/odataitem.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/syscollections.h"
#include "model/vkelinfo.h"
#include "model/vxapplication.h"
#include "platform/adminprogram.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"
#include "workbench/panelhost.h"
#include "workbench/reqprops.h"

namespace workbench {

namespace {

using shell::text::upper;

std::string trimmed(std::string_view s) { return std::string(shell::text::trimAll(s)); }
std::string trimmedRight(std::string_view s) { return std::string(rt::chars::trimRight(s)); }
rt::Value t(std::string s) { return rt::Value::text(std::move(s)); }

// Ignores case, so "SUMMARY" begins with "Summary"; an empty start matches any text.
bool beginsWith(const std::string& text, std::string_view start) {
  return upper(text).rfind(upper(std::string(start)), 0) == 0;
}

// Counts characters, not bytes, so multi-byte text is never cut inside a character. With width 4,
// "ABCDEF" becomes "ABCD" and "AB" gets two blanks.
std::string padOrCut(const std::string& s, size_t width) {
  const size_t n = rt::chars::count(s);
  if (n >= width) return std::string(rt::chars::slice(s, 0, width));
  return s + std::string(width - n, ' ');
}

// Counts bytes, which is enough for the digits it is given: "12" at width 3 becomes " 12". Longer
// text comes back whole rather than cut.
std::string rightAligned(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The cast drops the fraction without rounding, so 12.9 shows as "12".
std::string widthText(double w) { return std::to_string(static_cast<long long>(w)); }

// Gives null when the application has no such collection or it is of another type, so callers test
// the result before using it.
std::shared_ptr<model::vodataitems> dictionaryOf(const model::orequest& request) {
  return std::dynamic_pointer_cast<model::vodataitems>(model::objectProperty(request.oKelvane(), "DataItems"));
}

// Each key is paired with a text: msgsvcverify gets both, msgsvc gets the key alone. The two calls
// must use the same key, which is why the keys are shared constants.
constexpr const char* kUsedKey = "Item Used In %C% Requests";
constexpr const char* kUsedText =
    "This data item is currently being used in %C% request(s) and therefore cannot be deleted.";
constexpr const char* kConfirmKey = "Confirm Delete Custom Data Item?";
constexpr const char* kConfirmText = "Are you sure you want to delete this data item?";
constexpr const char* kNotCreatorKey = "Only Creator May Delete Item";
constexpr const char* kNotCreatorText =
    "Only the user who created this data item, or an administrator, may delete it.";

}  // namespace

// Compares whole names without regard to case or surrounding blanks. For "Sales, Stock" and the
// view "stock", "Sales" fails at the comma and " Stock" matches after the loop. A blank view
// matches nothing, even where the list has empty entries.
bool viewNamed(const std::string& viewList, const std::string& view) {
  const std::string wanted = upper(trimmed(view));
  if (wanted.empty()) return false;
  std::string name;
  auto matches = [&] { return upper(trimmed(name)) == wanted; };
  for (char c : viewList) {
    if (c == ',' || c == ';' || c == '\r' || c == '\n' || c == '\t') {
      if (matches()) return true;
      name.clear();
    } else {
      name += c;
    }
  }
  // The last name has no separator after it, so it is tested here.
  return matches();
}

// Turns the text of a selected row back into the column's caption. PopulateSelectedList appends
// the hidden ending first and the linked one after it, so the linked one must come off first; in
// the other order a row with both would keep its hidden ending.
std::string rowCaption(const std::string& rowText) {
  std::string s = rowText;
  for (const char* ending : {kLinkedEnding, kHiddenEnding}) {
    s = trimmedRight(s);
    const std::string e = trimmed(ending);
    if (s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0) s.erase(s.size() - e.size());
  }
  return trimmed(s);
}

// The host may be null, and each use of it is guarded. The two administration hooks start with the
// platform's functions but are members, so they can be replaced.
DataItemsTabLogic::DataItemsTabLogic(PanelHost* host)
    : adminAvailable(plat::adminProgramAvailable),
      runAdmin([](const std::vector<rt::Value>& args) { return plat::runAdminProgram(args); }),
      host_(host) {}

DataItemsTabLogic::~DataItemsTabLogic() = default;

// Without a request this answers false, so methods that change something test oRequest as well.
bool DataItemsTabLogic::locked() const { return oRequest && model::partLocked(*oRequest, "LockDataItems"); }

bool DataItemsTabLogic::right(const char* name) const { return oRequest && rightInForce(*oRequest, name); }

// ---- filling

void DataItemsTabLogic::Requery(const std::shared_ptr<model::orequest>& request) {
  // A null request is refused before any state is touched, so the panel goes on showing the
  // previous one.
  if (!request) throw rt::Error::withMessage(rt::err::InvalidArgument, "Not an object");
  // Another request is always filled in full.
  if (request != oRequest) {
    // No column count equals -1, so the shortcut in Requery cannot apply. The selections are
    // dropped because their row numbers belong to the old request.
    nLastSelected = -1;
    selectedCurrent = availableCurrent = -1;
    selectedRows.clear();
    availableSelected.clear();
  }
  oRequest = request;
  Requery();
}

// Refills the panel from the current request. When the number of columns, the size of the
// dictionary, the group and the view are all as last time, only the selected list is rebuilt,
// which spares the dictionary queries. The shortcut compares counts, not contents, so code that
// may change items without changing their number must first set nLastAvailable to -1, as
// editDefinition does.
void DataItemsTabLogic::Requery() {
  if (!oRequest) return;
  summaryShown = beginsWith(trimmed(oRequest->text("RequestType")), "Summary");
  auto dictionary = dictionaryOf(*oRequest);
  const int dictionaryCount = dictionary ? static_cast<int>(dictionary->Count()) : 0;
  const int columnCount = oRequest->columns() ? static_cast<int>(oRequest->columns()->Count()) : 0;
  const std::string view = oRequest->text("View");
  if (nLastSelected == columnCount && nLastAvailable == dictionaryCount && trimmed(cLastGroup) == trimmed(groupShown()) &&
      cView == view) {
    // This path does not call showColumn, so actions that can end up here, such as move, call it
    // themselves afterwards.
    PopulateSelectedList();
    addEnabled = availableEnabled && !locked();
    applyRights();
    return;
  }
  nLastAvailable = dictionaryCount;
  const int rememberedAvailable = availableCurrent;
  if (groupShown() != cLastGroup) available.clear();
  // Must run before PopulateAvailableList, which reads the captions gathered here in aUsedList.
  PopulateSelectedList();
  // The groups depend on the view, so another view rebuilds them. That resets groupIndex to -1,
  // and the next line then picks the first group.
  if (groups.empty() || cView != view) PopulateDataGroups();
  if (groupIndex < 0 && !groups.empty()) groupIndex = 0;
  PopulateAvailableList();
  // Remembered only now, because the steps above may have changed the group; the next call
  // compares against what was really shown.
  cLastGroup = groupShown();
  cView = view;
  applyRights();
  if (availableCurrent < 0 && rememberedAvailable >= 0 && rememberedAvailable < static_cast<int>(available.size()) &&
      availableEnabled)
    availableCurrent = rememberedAvailable;
  if (!selected.empty() && selectedCurrent < 0) selectedCurrent = 0;
  showColumn();
}

std::string DataItemsTabLogic::groupShown() const {
  return groupIndex >= 0 && groupIndex < static_cast<int>(groups.size()) ? groups[static_cast<size_t>(groupIndex)] : "";
}

// An index outside the list becomes -1, which groupShown reports as an empty name. When that
// differs from the last group, Requery takes the full path and falls back to the first group.
void DataItemsTabLogic::chooseGroup(int index) {
  groupIndex = index >= 0 && index < static_cast<int>(groups.size()) ? index : -1;
  Requery();
}

// Rebuilds the rows, both line lengths and the captions in use. The current row survives if its
// number still exists, but a multiple selection shrinks to that one row, so callers that need the
// old selection copy it first.
void DataItemsTabLogic::PopulateSelectedList() {
  const int remembered = selectedCurrent;
  selected.clear();
  aUsedList.clear();
  line1 = line2 = 0;
  bool counted = false;
  if (oRequest && oRequest->columns()) {
    auto columns = oRequest->columns();
    for (size_t n = 1; n <= columns->Count(); ++n) {
      auto c = columns->column(n);
      if (!c) continue;
      const bool hidden = c->flag("Hidden");
      // A hidden column takes no room on the report, so it shows width 0 and adds nothing to its
      // line.
      const double width = hidden ? 0 : c->number("ReportWidth");
      std::string text = trimmed(c->text("Caption"));
      if (hidden) text += kHiddenEnding;
      if (!trimmed(c->text("LinkedReport")).empty()) text += kLinkedEnding;
      const std::string calculation = trimmed(c->text("Calculation"));
      // The row keeps the column's position from 1. Missing columns are skipped, so the row number
      // plus one would not always be that position.
      selected.push_back({text, rightAligned(widthText(width), 3), calculation, static_cast<int>(n)});
      (c->flag("Line2") ? line2 : line1) += width;
      // One COUNT column is enough to turn countEnabled off.
      counted = counted || upper(calculation) == "COUNT";
      aUsedList.push_back(c->text("Caption"));
    }
  }
  // Decided by width, not by the number of columns: a second line whose columns are all hidden
  // adds up to 0 and is not shown.
  line2Shown = line2 != 0;
  line1Caption = line2Shown ? "Line 1 Length:" : "Length:";
  countEnabled = !counted;
  const int rows = static_cast<int>(selected.size());
  selectedCurrent = remembered >= 0 && remembered < rows ? remembered : -1;
  selectedRows = selectedCurrent >= 0 ? std::vector<int>{selectedCurrent} : std::vector<int>{};
  nLastSelected = rows;
}

// Collects the distinct groups in the order the query returns them. A group appears as soon as one
// of its items is not ruled out by the current view, and without a dictionary only the entry for
// all groups can be there.
void DataItemsTabLogic::PopulateDataGroups() {
  groups.clear();
  groupIndex = -1;
  if (!shell::flagSetting("pg_hideallgroups")) groups.emplace_back(kAllGroups);
  auto dictionary = oRequest ? dictionaryOf(*oRequest) : nullptr;
  if (!dictionary) return;
  const int n = dictionary->GetList("rdi_group, rdi_views", "rdi_srtprf, rdi_name, rdi_group", "!EMPTY(rdi_group)");
  const rt::Array& a = dictionary->aRetList();
  const std::string view = oRequest->text("View");
  for (int r = 1; r <= n; ++r) {
    const std::string raw = model::listCell(a, static_cast<size_t>(r), 1);
    // Taken before rows are skipped, so it is the longest stored group seen so far.
    // PopulateAvailableList pads to this length when it compares groups.
    nGroupLength = std::max(nGroupLength, static_cast<int>(rt::chars::count(raw)));
    const std::string group = trimmed(raw);
    // The view list of an item names the views it is left out of, not those it belongs to.
    if (group.empty() || viewNamed(model::listCell(a, static_cast<size_t>(r), 2), view)) continue;
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
}

// Rebuilds the list of items that can be added: it reads the whole dictionary, drops rows by
// group, filter mark, aggregate and view, and then takes out the items already used as columns.
// Needs aUsedList, groups and nGroupLength to be up to date.
void DataItemsTabLogic::PopulateAvailableList() {
  available.clear();
  availableSelected.clear();
  const bool tips = shell::flagSetting("pg_desctips", true);
  const bool widths = shell::flagSetting("pg_showwidth", false);
  // With tips on, two zero-width columns come first. Showing widths splits the visible part into
  // 170 and 60; otherwise the name gets 200 and the width column 0.
  availableWidths = tips ? (widths ? std::vector<int>{0, 0, 170, 60} : std::vector<int>{0, 0, 200, 0})
                         : (widths ? std::vector<int>{170, 60} : std::vector<int>{200, 0});
  auto dictionary = oRequest ? dictionaryOf(*oRequest) : nullptr;
  if (dictionary) {
    // The typed group and the view are compared here as values, never written into the query.
    const int n = dictionary->GetList(
        "rdi_name, rdi_rptwid, rdi_desc, rdi_group, rdi_filter, rdi_aggreg, rdi_views, "
        "PADR(UPPER(RTRIM(rdi_srtprf)+rdi_name),50) AS srtkey",
        "8");
    const rt::Array& a = dictionary->aRetList();
    const std::string type = trimmed(oRequest->text("RequestType"));
    // The case is evened out before comparing, so "SUMMARY" and "summary" both count. Aggregate
    // items are offered only when this holds.
    const bool summary = !type.empty() && upper(type.substr(0, 1)) + rt::chars::lower(type.substr(1)) == "Summary";
    const std::string view = oRequest->text("View");
    // Index 0 means all groups only if that entry heads the list. With pg_hideallgroups set, index
    // 0 is an ordinary group and does filter.
    const bool allGroups = groupIndex <= 0 && (groups.empty() || groups.front() == kAllGroups);
    // Both sides are padded to the same length, so trailing blanks in the stored group make no
    // difference.
    const std::string chosen = padOrCut(groupShown(), static_cast<size_t>(nGroupLength));
    for (int r = 1; r <= n; ++r) {
      const size_t row = static_cast<size_t>(r);
      const std::string name = model::listCell(a, row, 1);
      if (trimmed(name).empty()) continue;
      if (!allGroups && padOrCut(model::listCell(a, row, 4), static_cast<size_t>(nGroupLength)) != chosen) continue;
      if (upper(trimmed(model::listCell(a, row, 5))) == "O") continue;
      if (!summary && model::isTrue(a.at(row, 6))) continue;
      if (viewNamed(model::listCell(a, row, 7), view)) continue;
      // A width that is not a number counts as 0.
      const std::string width = widthText(a.at(row, 2).isNumeric() ? a.at(row, 2).asNumber() : 0);
      std::string display = name;
      if (tips) display += " (Width: " + width + " -- " + padOrCut(model::listCell(a, row, 3), 30) + ".";
      available.push_back({display, width, trimmed(name), width, model::listCell(a, row, 8)});
    }
  }
  // A plain column takes its data item out: the first row whose name is the caption, whole.
  for (const std::string& caption : aUsedList) {
    // The caption must equal the item's name exactly, case included. A column whose caption was
    // changed therefore leaves its item in the list.
    const std::string c = trimmed(caption);
    auto it = std::find_if(available.begin(), available.end(), [&](const AvailableRow& row) { return row.name == c; });
    if (it != available.end()) available.erase(it);
  }
  availableEnabled = !available.empty();
  // An empty list gets one placeholder row, so available is not empty afterwards. Code must look
  // at availableEnabled, not at the size, before it treats a row as an item. Setting
  // nLastAvailable to 0 makes the next Requery with a filled dictionary run in full.
  if (available.empty()) {
    available.push_back({kNoItemsAvailable, "", kNoItemsAvailable, "", ""});
    nLastAvailable = 0;
    availableCurrent = -1;
  } else if (availableCurrent >= static_cast<int>(available.size())) {
    availableCurrent = static_cast<int>(available.size()) - 1;
  }
  addEnabled = availableEnabled && !locked();
}

void DataItemsTabLogic::applyRights() {
  const bool access = right("AccessDataItems");
  createVisible = access;
  // The dictionary button needs both the right and an administration program that is present; an
  // unset hook counts as not present.
  dictionaryVisible = access && adminAvailable && adminAvailable();
  descLabelVisible = !access;
  const bool describes = oRequest && model::isTrue([&] {
    rt::Value v;
    rt::ObjectRef pref = model::objectProperty(oRequest->oKelvane(), "Preference");
    if (pref) pref->getProperty("DisplayDescription", v);
    return v;
  }());
  if (!describes) {
    descLabelVisible = false;
    descVisible = false;
  } else {
    descLabelVisible = true;
    descVisible = true;
  }
  hideVisible = right("AllowHide");
}

// ---- adding and removing

std::string DataItemsTabLogic::selectedItem() const {
  // The placeholder row also gives an empty name, so callers take an empty result as nothing to
  // act on.
  if (!availableEnabled || availableCurrent < 0 || availableCurrent >= static_cast<int>(available.size())) return {};
  return available[static_cast<size_t>(availableCurrent)].name;
}

// Returns false when nothing may be added or when adding was stopped, which makes add leave the
// rest of its rows. It only ever sets lHadAssociatedItems, so the caller clears the flag before a
// run.
bool DataItemsTabLogic::AddItem(const std::string& item, const std::string& calculation) {
  if (!oRequest || locked() || trimmed(item).empty()) return false;
  bool second = host_ ? host_->AutoSecondLine() : false;
  const AddedItem added = addDataItem(*oRequest, second, item, calculation, askOversized);
  // addDataItem may change the second-line choice while it works; the host hears of it only if it
  // did.
  if (host_ && second != host_->AutoSecondLine()) host_->setAutoSecondLine(second);
  if (added.hadAssociatedItems) lHadAssociatedItems = true;
  return !added.stopped;
}

// Removes by caption, passed as text; removeColumnAt passes a number to remove by position.
void DataItemsTabLogic::RemoveItem(const std::string& caption) {
  if (!oRequest || !oRequest->columns() || locked()) return;
  oRequest->columns()->remove(t(caption));
}

// Adds the chosen rows, or the current one if none are chosen. New columns arrive at the end of
// the collection and are then moved below the row that was current at the start, so that row and
// the counts are noted before anything is added.
void DataItemsTabLogic::add() {
  if (!oRequest || !oRequest->columns() || locked() || !availableEnabled) return;
  auto columns = oRequest->columns();
  const size_t before = columns->Count();
  const int insertion = selectedCurrent;
  const int rowsBefore = static_cast<int>(selected.size());
  lHadAssociatedItems = false;
  std::vector<int> rows = availableSelected;
  if (rows.empty() && availableCurrent >= 0) rows = {availableCurrent};
  std::vector<size_t> addedAt;
  for (int r : rows) {
    if (r < 0 || r >= static_cast<int>(available.size())) continue;
    const std::string name = available[static_cast<size_t>(r)].name;
    if (name.empty()) continue;
    // AddItem can succeed without adding a column, so the count is compared before the new column
    // is looked at.
    const size_t count = columns->Count();
    if (!AddItem(name, {})) break;
    if (columns->Count() > count) {
      addedAt.push_back(count + 1);
      auto c = columns->column(count + 1);
      const std::string type = c ? upper(trimmed(model::textProperty(c->DataItem(), "FieldType"))) : "";
      // A memo or general field switches the request's Distinct filter off.
      if (type == "MEMO" || type == "M" || type == "GENERAL" || type == "G")
        if (rt::ObjectRef filters = model::objectProperty(oRequest, "Filters")) filters->setProperty("Distinct", rt::Value::logical(false));
    }
  }
  const int added = static_cast<int>(columns->Count() - before);
  // The new columns follow the insertion row in the order they were chosen (with their associated items).
  if (insertion >= 0 && added > 0 && insertion < rowsBefore - 1) {
    // With 5 columns, row 1 current and 2 added, columns 6 and 7 move to positions 3 and 4. Each
    // move leaves the later new columns where they were, so the sources simply count up. After the
    // last row no move is needed.
    for (int k = 0; k < added; ++k)
      columns->moveitem(rt::Value::number(static_cast<double>(before + 1 + k)),
                        rt::Value::number(static_cast<double>(insertion + 2 + k)));
  }
  // The selected list comes first again, so that the items just added drop out of the available
  // list.
  PopulateSelectedList();
  if (lHadAssociatedItems) available.clear();
  PopulateAvailableList();
  redraw();
  availableSelected.clear();
  selectedRows.clear();
  // The last of the new columns becomes current: row 1 with 2 added gives row 3. Without a current
  // row at the start, none is set.
  selectedCurrent = insertion >= 0 ? std::min(insertion + added, static_cast<int>(selected.size()) - 1) : -1;
  if (availableCurrent < 0 && availableEnabled) availableCurrent = 0;
  showColumn();
}

// Adds exactly one row, whatever was selected, and leaves nothing current in the available list.
void DataItemsTabLogic::addRow(int row) {
  if (!availableEnabled || row < 0 || row >= static_cast<int>(available.size())) return;
  availableSelected = {row};
  availableCurrent = row;
  add();
  availableSelected.clear();
  availableCurrent = -1;
}

void DataItemsTabLogic::remove() {
  if (!oRequest || locked()) return;
  const int remembered = selectedCurrent;
  std::vector<int> rows = selectedRows;
  if (rows.empty() && selectedCurrent >= 0) rows = {selectedCurrent};
  // The captions are all collected before the first removal, because each removal shifts the
  // positions of the columns behind it while captions stay valid.
  std::vector<std::string> captions;
  for (int r : rows)
    if (r >= 0 && r < static_cast<int>(selected.size())) captions.push_back(rowCaption(selected[static_cast<size_t>(r)].text));
  for (const std::string& caption : captions)
    if (!caption.empty()) RemoveItem(caption);
  redraw();
  Requery();
  selectedRows.clear();
  const int rowsNow = static_cast<int>(selected.size());
  // The selection stays at the same row number, held within the list: removing the last of 5 rows,
  // row 4, leaves row 3 current.
  selectedCurrent = rowsNow == 0 ? -1 : std::min(std::max(remembered, 0), rowsNow - 1);
  showColumn();
}

// The position counts from 1, unlike the row numbers used elsewhere. The window is refreshed
// whether or not the collection removed anything.
bool DataItemsTabLogic::removeColumnAt(int position) {
  if (!oRequest || !oRequest->columns() || locked()) return false;
  if (position < 1 || position > static_cast<int>(oRequest->columns()->Count())) return false;
  const bool gone = oRequest->columns()->remove(rt::Value::number(position));
  requeryWindow(0);
  return gone;
}

// ---- selecting

void DataItemsTabLogic::describe(const std::string& name) {
  rt::ObjectRef item = oRequest && !name.empty() ? model::findItemIn(oRequest->oKelvane(), name) : nullptr;
  // The name is compared again, so an item found under another name is not described. cKey changes
  // only on a match and otherwise keeps the last item described, which editDefinition passes on.
  if (item && upper(trimmed(model::textProperty(item, "DataItemName"))) == upper(trimmed(name))) {
    description = model::textProperty(item, "Description");
    cKey = trimmed(model::textProperty(item, "DataItemName"));
  } else {
    description = kSelectForDescription;
  }
}

// Rows outside the list are dropped and the first one left becomes current. If none is left, the
// current row stays as it was.
void DataItemsTabLogic::selectAvailable(const std::vector<int>& rows) {
  availableSelected.clear();
  if (!availableEnabled) return;
  for (int r : rows)
    if (r >= 0 && r < static_cast<int>(available.size())) availableSelected.push_back(r);
  if (!availableSelected.empty()) availableCurrent = availableSelected.front();
  availableFocused();
}

void DataItemsTabLogic::availableFocused() {
  describe(selectedItem());
  // Link details belong to a selected column, so they are cleared when the available list takes
  // over.
  linkedReport.clear();
  linkEnabled = false;
}

void DataItemsTabLogic::selectColumns(const std::vector<int>& rows) {
  selectedRows.clear();
  for (int r : rows)
    if (r >= 0 && r < static_cast<int>(selected.size())) selectedRows.push_back(r);
  if (!selectedRows.empty()) selectedCurrent = selectedRows.front();
  showColumn();
}

void DataItemsTabLogic::selectedFocused() { showColumn(); }

// Looks the column up by caption rather than by stored position, so it is still found after
// columns were reordered elsewhere. With equal captions the first one wins; null means the caption
// is gone.
std::shared_ptr<model::crqstitem> DataItemsTabLogic::columnOfRow(int row) const {
  if (!oRequest || !oRequest->columns() || row < 0 || row >= static_cast<int>(selected.size())) return nullptr;
  const std::string caption = rowCaption(selected[static_cast<size_t>(row)].text);
  auto columns = oRequest->columns();
  for (size_t n = 1; n <= columns->Count(); ++n)
    if (auto c = columns->column(n); c && trimmed(c->text("Caption")) == caption) return c;
  return nullptr;
}

void DataItemsTabLogic::showColumn() {
  linkedReport.clear();
  auto c = columnOfRow(selectedCurrent);
  linkEnabled = selectedCurrent >= 0;
  if (!c) {
    hideCaption = "Hide";
    description = kSelectForDescription;
    return;
  }
  hideCaption = c->flag("Hidden") ? "Show" : "Hide";
  const std::string link = trimmed(c->text("LinkedReport"));
  if (!link.empty()) {
    linkedReport = link;
    // The linked request's description is added only if the request is found; otherwise the link's
    // bare name stays.
    if (auto requests = std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(oRequest->oKelvane(), "Requests"));
        requests && requests->Find(link))
      if (rt::ObjectRef r = requests->SelectedItem()) linkedReport += " - " + trimmed(model::textProperty(r, "Description"));
  }
  // A calculated column passes an empty name, so the standard prompt appears instead of the item's
  // description and cKey is kept.
  describe(selected[static_cast<size_t>(selectedCurrent)].calculation.empty() ? trimmed(c->text("DataItemName")) : "");
}

// ---- reordering

void DataItemsTabLogic::appendMoveLog() const {
  // A trace file: written only when it is there already; a failing write says nothing.
  const auto path = shell::findFile("MOVE.LOG");
  if (!path) return;
  std::ofstream out(*path, std::ios::app | std::ios::binary);
  if (out) out << kMoveLogLine << '\r';
}

// Both arguments are rows from 0, while moveitem takes positions from 1: moving row 0 to row 2
// sends column 1 to position 3. Returns false and refreshes nothing if the collection refuses.
bool DataItemsTabLogic::move(int from, int to) {
  if (!oRequest || !oRequest->columns() || locked()) return false;
  const int rows = static_cast<int>(selected.size());
  if (from < 0 || from >= rows || to < 0 || to >= rows || from == to) return false;
  const int column = selected[static_cast<size_t>(from)].column;
  if (!oRequest->columns()->moveitem(rt::Value::number(column), rt::Value::number(to + 1))) return false;
  appendMoveLog();
  // Set before the refresh so that PopulateSelectedList keeps this row, and again after it in case
  // the refresh made another row current.
  selectedCurrent = to;
  requeryWindow(kItemsPage);
  selectedCurrent = to;
  selectedRows = {to};
  showColumn();
  return true;
}

// ---- the column actions

void DataItemsTabLogic::hideShow() {
  if (!oRequest || locked() || !right("AllowHide")) return;
  std::vector<int> rows = selectedRows;
  if (rows.empty() && selectedCurrent >= 0) rows = {selectedCurrent};
  auto columns = oRequest->columns();
  bool changed = false;
  for (int r : rows) {
    if (r < 0 || r >= static_cast<int>(selected.size())) continue;
    SelectedRow& row = selected[static_cast<size_t>(r)];
    auto c = columns ? columns->column(static_cast<size_t>(row.column)) : nullptr;
    if (!c || trimmed(c->text("Caption")) != rowCaption(row.text)) {
      // The request changed in the other window: show it as it is now.
      Requery();
      return;
    }
    // The old width leaves the total before the switch and the new one joins it after. Hiding a
    // column of width 12 on a line of 80 gives 68; showing it again gives 80.
    double& total = c->flag("Line2") ? line2 : line1;
    total -= c->flag("Hidden") ? 0 : c->number("ReportWidth");
    c->setProperty("Hidden", rt::Value::logical(!c->flag("Hidden")));
    const bool hidden = c->flag("Hidden");
    const double width = hidden ? 0 : c->number("ReportWidth");
    row.text = trimmed(c->text("Caption")) + (hidden ? kHiddenEnding : "") +
               (trimmed(c->text("LinkedReport")).empty() ? "" : kLinkedEnding);
    row.width = rightAligned(widthText(width), 3);
    hideCaption = hidden ? "Show" : "Hide";
    total += width;
    changed = true;
  }
  if (!changed) return;
  line2Shown = line2 != 0;
  line1Caption = line2Shown ? "Line 1 Length:" : "Length:";
  if (host_) {
    if (RequestPreview* p = host_->Preview()) p->Requery(oRequest);
    host_->ShowChanges(true);
  }
}

// The menu is built anew from the lock, the rights and the current row. The methods behind the
// entries that change something test the lock again themselves.
std::vector<ItemsMenuEntry> DataItemsTabLogic::availableMenu() const {
  std::vector<ItemsMenuEntry> menu;
  const bool lock = locked();
  if (!lock) menu.push_back({ItemsMenuEntry::Add, "Add to selected", 0, availableEnabled, true});
  if (right("AccessDataItems")) {
    const std::string item = selectedItem();
    menu.push_back({ItemsMenuEntry::EditItem, "Edit Data Item...", 'E', !item.empty()});
    if (!lock && !item.empty() && IsUserDataItem(item)) menu.push_back({ItemsMenuEntry::DeleteItem, "Delete Data Item", 'D'});
  }
  // The separator goes in only when something follows the Add entry, so it never ends the menu.
  if (!menu.empty() && menu.front().action == ItemsMenuEntry::Add && menu.size() > 1)
    menu.insert(menu.begin() + 1, ItemsMenuEntry{});
  return menu;
}

std::vector<ItemsMenuEntry> DataItemsTabLogic::selectedMenu() const {
  std::vector<ItemsMenuEntry> menu;
  const bool lock = locked();
  auto c = columnOfRow(selectedCurrent);
  if (!lock) {
    menu.push_back({ItemsMenuEntry::Remove, "Remove", 0, c != nullptr, true});
    menu.push_back({});
  }
  menu.push_back({ItemsMenuEntry::Appearance, "Change Appearance...", 'C', c != nullptr});
  if (right("AccessDataItems")) {
    // A calculated column has its edit entry disabled.
    const bool calculated = selectedCurrent >= 0 && selectedCurrent < static_cast<int>(selected.size()) &&
                            !selected[static_cast<size_t>(selectedCurrent)].calculation.empty();
    menu.push_back({ItemsMenuEntry::EditColumn, "Edit Data Item...", 'E', c != nullptr && !calculated});
  }
  if (!lock && right("AllowHide")) menu.push_back({ItemsMenuEntry::HideShow, hideCaption, 0, c != nullptr});
  if (!lock) {
    // A hidden column cannot be linked; link refuses it too.
    if (!c || c->flag("Hidden"))
      menu.push_back({ItemsMenuEntry::Link, "Link Report...", 0, false});
    else
      menu.push_back({ItemsMenuEntry::Link,
                      trimmed(c->text("LinkedReport")).empty() ? "Link Report..." : "Edit Linked Report..."});
  }
  return menu;
}

void DataItemsTabLogic::choose(ItemsMenuEntry::Action action) {
  switch (action) {
    case ItemsMenuEntry::Add:
      add();
      break;
    case ItemsMenuEntry::Remove:
      remove();
      break;
    case ItemsMenuEntry::HideShow:
      hideShow();
      break;
    case ItemsMenuEntry::Link:
      link();
      break;
    case ItemsMenuEntry::DeleteItem:
      Delete(selectedItem());
      break;
    case ItemsMenuEntry::Appearance:
      if (selectedCurrent >= 0 && selectedCurrent < static_cast<int>(selected.size()))
        Modify(selected[static_cast<size_t>(selectedCurrent)].text, "Format", selectedCurrent);
      break;
    case ItemsMenuEntry::EditItem:
      if (!selectedItem().empty()) Modify(selectedItem(), "Edit");
      break;
    case ItemsMenuEntry::EditColumn:
      if (selectedCurrent >= 0 && selectedCurrent < static_cast<int>(selected.size()))
        Modify(selected[static_cast<size_t>(selectedCurrent)].text, "Edit");
      break;
    case ItemsMenuEntry::Separator:
      break;
  }
}

// Accepts a row's text or a bare item name, and strips the endings to get the caption. A kind
// beginning with "Edit" opens the item's definition, anything else the appearance of the column
// with that caption. The host's dialogs come first and the callbacks serve when it has none.
void DataItemsTabLogic::Modify(const std::string& rowText, const std::string& kind, int) {
  if (!oRequest) return;
  std::string text = rowText;
  if (const size_t at = text.find("(hidden)"); at != std::string::npos) text.erase(at, 8);
  text = trimmedRight(text);
  // "Total (L)" becomes "Total"; the length test leaves alone a text that is nothing but the
  // ending.
  if (text.size() > 4 && text.compare(text.size() - 3, 3, "(L)") == 0) text = trimmedRight(text.substr(0, text.size() - 3));
  text = trimmed(text);
  std::shared_ptr<model::crqstitem> column;
  if (auto columns = oRequest->columns())
    for (size_t n = 1; n <= columns->Count() && !column; ++n)
      if (auto c = columns->column(n); c && trimmed(c->text("Caption")) == text) column = c;
  if (beginsWith(kind, "Edit")) {
    if (host_ && host_->DictDialog()) {
      host_->DictDialog()->Requery(text);
    } else if (openItemDialog) {
      openItemDialog(text, false, nullptr);
    }
  } else if (column) {
    if (host_ && host_->FormatDialog()) {
      host_->FormatDialog()->Requery(column, oRequest->oKelvane());
      // A locked request can still be looked at in the dialog, but not changed.
      host_->FormatDialog()->setApplyEnabled(!locked());
    } else if (openAppearance) {
      openAppearance(column);
    }
  }
}

// Makes a new dictionary item and lets the dialog fill it in. The column count is compared right
// after the dialog call, so openItemDialog must not return before the user is done.
void DataItemsTabLogic::create() {
  if (!oRequest || !right("AccessDataItems") || locked()) return;
  auto dictionary = dictionaryOf(*oRequest);
  if (!dictionary || !openItemDialog) return;
  const rt::Value made = dictionary->AddItem();
  if (made.type() != rt::Type::Object || made.isNull()) return;
  auto columns = oRequest->columns();
  const size_t before = columns ? columns->Count() : 0;
  const int current = selectedCurrent;
  openItemDialog(model::textProperty(made.asObject(), "DataItemName"), true, made.asObject());
  if (!columns || columns->Count() == before || current < 0) return;
  // The row below the current one, as a position from 1: with row 1 current, the new last column
  // moves to position 3 and row 2 becomes current.
  const int position = current + 2;
  if (position <= static_cast<int>(columns->Count()))
    columns->moveitem(rt::Value::number(static_cast<double>(columns->Count())), rt::Value::number(position));
  requeryWindow(0);
  selectedCurrent = position - 1;
  selectedRows = {selectedCurrent};
  showColumn();
}

bool DataItemsTabLogic::IsUserDataItem(const std::string& name) const {
  if (!oRequest) return false;
  rt::ObjectRef item = model::findItemIn(oRequest->oKelvane(), name);
  // The found item must carry this very name, apart from case, while the Access value "User" is
  // compared with its case.
  return item && upper(trimmed(model::textProperty(item, "DataItemName"))) == upper(trimmed(name)) &&
         trimmed(model::textProperty(item, "Access")) == "User";
}

// The checks run from cheap to final: lock and rights, then the creator, then use in requests, and
// the question to the user last, so nobody is asked about an item that cannot be deleted.
bool DataItemsTabLogic::Delete(const std::string& name) {
  if (!oRequest || locked() || !right("AccessDataItems") || !IsUserDataItem(name)) return false;
  auto dictionary = dictionaryOf(*oRequest);
  if (!dictionary || !dictionary->Find(name)) return false;
  auto item = std::dynamic_pointer_cast<model::odataitem>(dictionary->SelectedItem());
  if (!item) return false;
  // A user's item is deleted by the user who made it or by an administrator; an item stored before its
  // creator was kept names nobody, so only an administrator deletes it.
  const std::string creator = trimmed(model::textProperty(item, "Creator"));
  const bool mine = !creator.empty() && upper(creator) == upper(trimmed(model::loggedOnUser()));
  if (!mine && !userRight(*oRequest, "Administrator")) {
    shell::msgsvcverify(kNotCreatorKey, "OK", kNotCreatorText);
    shell::msgsvc(t(kNotCreatorKey));
    return false;
  }
  if (const int used = item->UsedCount(); used > 0) {
    shell::msgsvcverify(kUsedKey, "OK", kUsedText);
    shell::msgsvc(t(kUsedKey), t(std::to_string(used)));
    return false;
  }
  shell::msgsvcverify(kConfirmKey, "YN", kConfirmText);
  if (!model::isTrue(shell::msgsvc(t(kConfirmKey)))) return false;
  // Delete takes no name and works on the dictionary's current item, so the item is found again
  // after the checks and the question, which could have moved it.
  if (dictionary->Find(name) && dictionary->Delete() == 0) {
    const std::string gone = trimmed(name);
    available.erase(std::remove_if(available.begin(), available.end(), [&](const AvailableRow& r) { return r.name == gone; }),
                    available.end());
    // Taking out the last row would leave the list without its placeholder, so it is filled again.
    if (available.empty()) PopulateAvailableList();
    availableSelected.clear();
    if (availableCurrent >= static_cast<int>(available.size())) availableCurrent = static_cast<int>(available.size()) - 1;
  }
  return false;
}

// The dialog's outcome is not known here, so the lists are refilled and the host is told of
// changes each time.
void DataItemsTabLogic::EditLinkedReport(const std::string& item, const std::string& link) {
  if (!oRequest || locked()) return;
  if (runLinkDialog) runLinkDialog(item, link);
  Requery();
  if (host_) host_->ShowChanges(true);
  showColumn();
}

void DataItemsTabLogic::link() {
  auto c = columnOfRow(selectedCurrent);
  if (!c) {
    // No column for the current row means the list is out of date or nothing is selected; it is
    // refilled instead of opening the dialog.
    Requery();
    return;
  }
  if (c->flag("Hidden")) return;
  EditLinkedReport(trimmed(c->text("DataItemName")), trimmed(c->text("LinkedReport")));
}

void DataItemsTabLogic::editDefinition() {
  if (!oRequest || !right("AccessDataItems") || !adminAvailable || !adminAvailable() || !runAdmin) return;
  std::vector<std::string> names;
  if (auto columns = oRequest->columns())
    for (size_t n = 1; n <= columns->Count(); ++n)
      if (auto c = columns->column(n)) names.push_back(trimmed(c->text("DataItemName")));
  // What the program reads of the request goes with the call: the names (at least one), their number and
  // the current item.
  std::vector<rt::Value> args{t("REQUEST DATA ITEMS"), rt::Value::logical(!names.empty()), t(cKey),
                              rt::Value::number(static_cast<double>(names.size())), t(cKey)};
  // Added after the flag and the count were set, so a request without columns sends false, 0 and
  // one empty name. With two columns the call has seven arguments: five fixed ones and two names.
  if (names.empty()) names.emplace_back();
  for (const std::string& n : names) args.push_back(t(n));
  runAdmin(args);
  // The program may have changed the dictionary: read it again, so no later OK writes older values back.
  if (auto app = std::dynamic_pointer_cast<model::vxapplication>(oRequest->oKelvane())) app->loaditems();
  // No dictionary has -1 items, so the next Requery reads it in full even if the number of items
  // is the same.
  nLastAvailable = -1;
  requeryWindow(0);
  if (!host_) Requery();
}

void DataItemsTabLogic::redraw(bool noRefresh) {
  if (host_) host_->ShowChanges(noRefresh);
}

// With a host the refresh goes through it, so its other views can follow; without one the panel
// refills only itself.
void DataItemsTabLogic::requeryWindow(int page) {
  if (host_)
    host_->Requery(page);
  else
    Requery();
}

}  // namespace workbench
