#include "workbench/sorttab.h"

#include <algorithm>
#include <set>

#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "model/vkelinfo.h"
#include "model/vxapplication.h"
#include "runtime/value/array.h"
#include "shell/msgsvc.h"
#include "shell/values.h"
#include "workbench/panelhost.h"

namespace workbench {

namespace {

using model::beginsWith;
using model::trimmedRight;

std::string upper(std::string_view s) { return rt::chars::upper(s); }
std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

// The tabs alive, so that the Group Options dialog can select a group's row in each of them.
std::set<SortTabLogic*>& liveTabs() {
  static std::set<SortTabLogic*> tabs;
  return tabs;
}

bool preferenceFlag(const model::orequest& request, const char* name) {
  rt::ObjectRef preference = model::objectProperty(request.oKelvane(), "Preference");
  if (!preference) return true;
  rt::Value v;
  return !preference->getProperty(name, v) || model::isTrue(v);
}

std::string cellText(const rt::Array& a, size_t row, size_t column) {
  const rt::Value& v = a.at(row, column);
  return v.isText() && !v.isNull() ? trimmedRight(v.asString()) : std::string();
}

// Whether a view list (rdi_views) names the view.
bool viewListed(const std::string& views, const std::string& view) {
  if (trimmed(view).empty()) return false;
  return upper(views).find(upper(trimmed(view))) != std::string::npos;
}

constexpr const char* kGroupTip = "Create or remove a group break on the selected sort order";
constexpr const char* kOptionsTip = "Specify header or footer options for the selected group break";
constexpr const char* kSelectedItems = "Selected Data Items";
constexpr const char* kAllItems = "All Data Items";

}  // namespace

SortTabLogic::SortTabLogic(PanelHost* host) : host_(host) { liveTabs().insert(this); }

SortTabLogic::~SortTabLogic() { liveTabs().erase(this); }

bool SortTabLogic::locked() const { return oRequest && model::partLocked(*oRequest, "LockSorts"); }

bool SortTabLogic::crossTab() const { return oRequest && beginsWith(oRequest->text("RequestType"), "Cross-Tab"); }

bool SortTabLogic::labels() const { return oRequest && beginsWith(upper(oRequest->text("RequestType")), "LABEL"); }

bool SortTabLogic::autoGroupOptions() const {
  if (userSetting) return upper(trimmed(userSetting("AutoGroupOptions"))) == "YES";
  auto app = oRequest ? std::dynamic_pointer_cast<model::vxapplication>(oRequest->oKelvane()) : nullptr;
  return app && upper(trimmed(app->getusersetting("AutoGroupOptions"))) == "YES";
}

std::shared_ptr<model::crqstsortline> SortTabLogic::line(int row) const {
  if (!oRequest || row < 1 || !oRequest->sorts()) return nullptr;
  return std::dynamic_pointer_cast<model::crqstsortline>(oRequest->sorts()->line(static_cast<size_t>(row)));
}

// ---- filling

void SortTabLogic::Requery(const std::shared_ptr<model::orequest>& request) {
  if (!request) return;
  oRequest = request;
  Requery();
}

void SortTabLogic::Requery() {
  if (!oRequest) return;
  if (comboIndex == 0 && !comboEntries.empty()) comboIndex = 1;
  optionsVisible = host_ && host_->oForm();
  if (crossTab()) {
    selected.clear();
    available.clear();
    selectedRows.clear();
    availableSelected.clear();
    current = 0;
    addEnabled = groupEnabled = optionsEnabled = false;
    return;
  }
  comboVisible = preferenceFlag(*oRequest, "AccessUnselected");
  comboCaption = comboVisible ? "Choose from" : "Available Data Items";
  const std::string view = oRequest->text("View");
  if (comboVisible && (comboEntries.empty() || cView != view)) fillCombo();
  PopulateSelected();
  PopulateAvailable();
  DisplayGroupOptions();
  cView = view;
}

void SortTabLogic::fillCombo() {
  comboEntries = {kSelectedItems};
  if (!shell::flagSetting("pg_hideallgroups")) comboEntries.emplace_back(kAllItems);
  auto dictionary = std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(oRequest->oKelvane(), "DataItems"));
  if (dictionary) {
    const int n = dictionary->GetList("rdi_group, rdi_views", "rdi_srtprf, rdi_name, rdi_group", "!EMPTY(rdi_group)");
    const rt::Array& a = dictionary->aRetList();
    const std::string view = oRequest->text("View");
    for (int r = 1; r <= n; ++r) {
      const std::string group = cellText(a, static_cast<size_t>(r), 1);
      if (group.empty() || group == "In Detail" || group == "All") continue;
      const rt::Value& views = a.at(static_cast<size_t>(r), 2);
      if (viewListed(views.isText() && !views.isNull() ? views.asString() : std::string(), view)) continue;
      if (std::find(comboEntries.begin(), comboEntries.end(), group) == comboEntries.end()) comboEntries.push_back(group);
    }
  }
  comboIndex = 1;
}

void SortTabLogic::PopulateSelected() {
  const int remembered = current;
  selected.clear();
  if (oRequest && oRequest->sorts()) {
    for (size_t n = 1; n <= oRequest->sorts()->lines().size(); ++n) {
      auto l = line(static_cast<int>(n));
      if (!l) continue;
      selected.push_back({l->caption(), beginsWith(l->order(), "A") ? "wbUp.gif" : "wbdown.gif",
                          model::textProperty(l->dataItem(), "FieldType")});
    }
  }
  const int rows = static_cast<int>(selected.size());
  current = remembered >= 1 && remembered <= rows ? remembered : rows > 0 ? 1 : 0;
  selectedRows = current > 0 ? std::vector<int>{current} : std::vector<int>{};
}

void SortTabLogic::ShowRequestItems() {
  auto columns = oRequest->columns();
  if (!columns) return;
  for (size_t n = 1; n <= columns->lines().size(); ++n) {
    auto c = columns->column(n);
    if (!c) continue;
    if (labels() && trimmedRight(c->text("FieldName")).empty()) continue;
    bool sorted = false;
    for (const rt::ObjectRef& o : oRequest->sorts()->lines()) {
      auto l = std::dynamic_pointer_cast<model::crqstsortline>(o);
      sorted = sorted || (l && model::sameName(l->dataItemName(), c->text("DataItemName")) &&
                          trimmedRight(l->calculation()) == trimmedRight(c->text("Calculation")));
    }
    if (sorted) continue;
    if (rt::ObjectRef item = c->DataItem()) {
      if (model::textProperty(item, "SortDataType") == "Memo") continue;
      if (trimmed(model::textProperty(item, "SortExpression")).empty()) continue;
    }
    available.push_back(trimmedRight(c->text("Caption")));
  }
}

void SortTabLogic::PopulateAvailable() {
  available.clear();
  availableSelected.clear();
  if (!comboVisible || comboIndex == 1) {
    ShowRequestItems();
  } else if (auto dictionary = std::dynamic_pointer_cast<model::vkelinfo>(
                 model::objectProperty(oRequest->oKelvane(), "DataItems"))) {
    const int n = dictionary->GetList(
        "rdi_name, rdi_srttyp, rdi_group, PADR(UPPER(RTRIM(rdi_srtprf)+rdi_name),36) AS srtkey", "4",
        "!EMPTY(rdi_srtexp)");
    const rt::Array& a = dictionary->aRetList();
    const std::string chosen =
        comboIndex >= 1 && comboIndex <= static_cast<int>(comboEntries.size()) ? comboEntries[comboIndex - 1] : "";
    for (int r = 1; r <= n; ++r) {
      const size_t row = static_cast<size_t>(r);
      const std::string name = cellText(a, row, 1);
      if (name.empty() || upper(cellText(a, row, 2)) == "M") continue;
      if (chosen != kAllItems && cellText(a, row, 3) != chosen) continue;
      bool sorted = false;
      for (const rt::ObjectRef& o : oRequest->sorts()->lines())
        if (auto l = std::dynamic_pointer_cast<model::crqstsortline>(o)) sorted = sorted || model::sameName(l->dataItemName(), name);
      if (!sorted) available.push_back(name);
    }
  }
  if (!available.empty()) availableSelected = {1};
  addEnabled = !available.empty() && !locked();
}

void SortTabLogic::DisplayGroupOptions() {
  if (!oRequest) return;
  const std::string outputType = trimmed(oRequest->text("OutputType"));
  if (!beginsWith(outputType, "Report")) {
    groupEnabled = optionsEnabled = false;
    groupTip = optionsTip = "Please note that the output type, " + outputType + ", does not support groups.";
    noGroupsShown = true;
    noGroupsNote = "Please note that the current output type, " + outputType + ", does not support groups.";
  } else {
    groupTip = kGroupTip;
    optionsTip = kOptionsTip;
    noGroupsShown = false;
    if (current != nLastItem) {
      rowSelected();
      nLastItem = current;
    }
  }
  if (!preferenceFlag(*oRequest, "AllowGroupFormatting") && !preferenceFlag(*oRequest, "AllowGroupCalculations"))
    optionsVisible = false;
}

void SortTabLogic::rowSelected() {
  auto l = line(current);
  if (!l) {
    groupEnabled = optionsEnabled = false;
    return;
  }
  groupEnabled = beginsWith(trimmed(oRequest->text("OutputType")), "Report") && !locked();
  if (l->grouped()) {
    groupCaption = "Un\\<group";
    optionsEnabled = true;
  } else {
    groupCaption = autoGroupOptions() ? "\\<Group..." : "\\<Group";
    optionsEnabled = false;
  }
  ascending = beginsWith(l->order(), "A");
  const std::string type = upper(selected[static_cast<size_t>(current - 1)].fieldType);
  if (beginsWith(type, "N")) {
    ascendingPicture = "sortv19.bmp";
    descendingPicture = "sortv91.bmp";
  } else if (beginsWith(type, "D")) {
    ascendingPicture = "sortvjd.bmp";
    descendingPicture = "sortvdj.bmp";
  } else {
    ascendingPicture = "sortvaz.bmp";
    descendingPicture = "sortvza.bmp";
  }
}

// ---- the user's actions

void SortTabLogic::requeryWindow(int page) {
  if (host_)
    host_->Requery(page);
  else
    Requery();
}

void SortTabLogic::chooseFrom(int entry) {
  if (entry < 1 || entry > static_cast<int>(comboEntries.size())) return;
  comboIndex = entry;
  Requery();
}

void SortTabLogic::selectAvailable(const std::vector<int>& rows) { availableSelected = rows; }

void SortTabLogic::selectSorts(const std::vector<int>& rows) {
  selectedRows = rows;
  current = rows.empty() ? 0 : rows.front();
  rowSelected();
  nLastItem = current;
}

bool SortTabLogic::add() {
  if (!oRequest || locked() || availableSelected.empty()) return false;
  auto sorts = oRequest->sorts();
  const int before = static_cast<int>(sorts->Count());
  const int p = current;
  for (int row : availableSelected)
    if (row >= 1 && row <= static_cast<int>(available.size())) sorts->additem(available[static_cast<size_t>(row - 1)]);
  const int added = static_cast<int>(sorts->Count()) - before;
  // The new lines go right after the selected line, the last added nearest it.
  if (p > 0 && added > 0 && p < before)
    for (int i = 1; i <= added; ++i) sorts->moveitem(rt::Value::number(before + i), rt::Value::number(p + 1));
  selectedRows.clear();
  if (p > 0) current = p + added;
  if (added > 0) requeryWindow(kSortPage);
  if (!sortcountwarning && sorts->Count() > 15) {
    shell::msgsvcverify(kLotsOfSortItems, "OK",
                        "You have selected more than 15 items for sorting. Please verify that this is what you "
                        "require for your report.");
    shell::msgsvc(rt::Value::text(kLotsOfSortItems));
    sortcountwarning = true;
  }
  return added > 0;
}

void SortTabLogic::RemoveItem(int n) {
  if (oRequest) oRequest->sorts()->remove(rt::Value::number(n));
}

void SortTabLogic::UnHide(const std::string& dataItemName) {
  if (!oRequest || !oRequest->columns()) return;
  for (size_t n = 1; n <= oRequest->columns()->lines().size(); ++n)
    if (auto c = oRequest->columns()->column(n); c && model::sameName(c->text("DataItemName"), dataItemName))
      c->setProperty("Hidden", rt::Value::logical(false));
}

void SortTabLogic::remove() {
  if (!oRequest || locked() || current == 0) return;
  const int old = current;
  std::vector<int> rows = selectedRows.empty() ? std::vector<int>{current} : selectedRows;
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows) {
    auto l = line(row);
    if (!l) continue;
    const std::string name = l->dataItemName();
    RemoveItem(row);
    UnHide(name);
  }
  const int count = static_cast<int>(oRequest->sorts()->Count());
  current = std::min(old, count);
  selectedRows.clear();
  requeryWindow(kSortPage);
}

bool SortTabLogic::move(int from, int to) {
  if (!oRequest || locked() || from == to || !line(from) || !line(to)) return false;
  if (!oRequest->sorts()->moveitem(rt::Value::number(from), rt::Value::number(to))) return false;
  current = to;
  selectedRows = {to};
  requeryWindow(0);
  return true;
}

void SortTabLogic::setOrder(bool ascendingOrder) {
  if (oRequest && !locked() && current > 0) {
    for (int row : selectedRows.empty() ? std::vector<int>{current} : selectedRows)
      if (auto l = line(row)) l->setOrder(ascendingOrder ? "A" : "D");
    Requery();
  }
  if (host_) host_->ShowChanges();
}

void SortTabLogic::setGroupedWithColumns(const std::shared_ptr<model::crqstsortline>& l, bool grouped) {
  l->setGrouped(grouped);
  if (!l->dataItem() || !oRequest->columns()) return;
  // The group header shows the value in place of the column.
  for (size_t n = 1; n <= oRequest->columns()->lines().size(); ++n)
    if (auto c = oRequest->columns()->column(n); c && model::sameName(c->text("DataItemName"), l->dataItemName()))
      c->setProperty("Hidden", rt::Value::logical(grouped));
}

void SortTabLogic::group() {
  if (!oRequest || !groupEnabled || current == 0) return;
  const bool grouping = groupCaption != "Un\\<group";
  nLastItem = -1;
  for (int row : selectedRows.empty() ? std::vector<int>{current} : selectedRows)
    if (auto l = line(row)) setGroupedWithColumns(l, grouping);
  if (grouping && autoGroupOptions()) options();
  requeryWindow(kSortPage);
}

void SortTabLogic::options() {
  if (!oRequest || current == 0) return;
  if (openOptions) openOptions(oRequest, current, host_);
  requeryWindow(kSortPage);
}

// ---- menus

std::vector<SortMenuEntry> SortTabLogic::selectedMenu() const {
  using A = SortMenuEntry;
  std::vector<SortMenuEntry> menu;
  auto l = line(current);
  if (!l) return menu;
  const bool open = !locked();
  if (l->grouped() && !labels()) menu.push_back({A::GroupOptions, "\\<Group Options..."});
  if (beginsWith(l->order(), "A"))
    menu.push_back({A::SortDescending, "\\<Sort Descending", open});
  else
    menu.push_back({A::SortAscending, "\\<Sort Ascending", open});
  menu.push_back({A::Separator, ""});
  if (l->grouped())
    menu.push_back({A::RemoveGroup, "Remove \\<Group", open});
  else
    menu.push_back({A::GroupIt, "\\<Group...", open && beginsWith(trimmed(oRequest->text("OutputType")), "Report")});
  menu.push_back({A::Separator, ""});
  menu.push_back({A::Remove, "\\<Remove", open});
  return menu;
}

std::vector<SortMenuEntry> SortTabLogic::availableMenu() const {
  using A = SortMenuEntry;
  std::vector<SortMenuEntry> menu = {{A::SortBy, "\\<Sort by this item", addEnabled}};
  // Groups belong to reports: other types show the entry greyed.
  if (!labels())
    menu.push_back({A::GroupBy, "\\<Group by this item...",
                    addEnabled && oRequest && beginsWith(trimmed(oRequest->text("OutputType")), "Report")});
  return menu;
}

void SortTabLogic::addThenGroup() {
  const int before = static_cast<int>(oRequest->sorts()->Count());
  const int p = current;
  const int former = current;
  if (!add()) return;
  const int added = static_cast<int>(oRequest->sorts()->Count()) - before;
  // The lines added stand after the selected line, or at the end.
  const int first = p > 0 && p < before ? p + 1 : before + 1;
  for (int row = first; row < first + added; ++row)
    if (auto l = line(row)) setGroupedWithColumns(l, true);
  if (autoGroupOptions()) {
    current = p > 0 && p < before ? p + 1 : before + added;
    options();
  }
  current = former;
}

void SortTabLogic::choose(SortMenuEntry::Action action) {
  using A = SortMenuEntry;
  for (const std::vector<SortMenuEntry>& menu : {selectedMenu(), availableMenu()}) {
    auto it = std::find_if(menu.begin(), menu.end(), [&](const SortMenuEntry& e) { return e.action == action; });
    if (it != menu.end() && !it->enabled) return;
  }
  auto l = line(current);
  switch (action) {
    case A::GroupOptions: options(); break;
    case A::SortDescending:
    case A::SortAscending:
      if (l) l->setOrder(action == A::SortAscending ? "A" : "D");
      break;
    case A::RemoveGroup:
      if (l) setGroupedWithColumns(l, false);
      break;
    case A::GroupIt:
      if (l) {
        setGroupedWithColumns(l, true);
        options();
      }
      break;
    case A::Remove: remove(); break;
    case A::SortBy: add(); break;
    case A::GroupBy: addThenGroup(); break;
    case A::Separator: return;
  }
  requeryWindow(action == A::SortBy || action == A::GroupBy ? kSortPage : 0);
}

void SortTabLogic::selectGroupRow(const model::orequest& request, int row) {
  for (SortTabLogic* tab : liveTabs()) {
    if (tab->oRequest.get() != &request || row < 1 || row > static_cast<int>(tab->selected.size())) continue;
    tab->current = row;
    tab->selectedRows = {row};
    tab->DisplayGroupOptions();
    if (tab->changed) tab->changed();
  }
}

}  // namespace workbench
