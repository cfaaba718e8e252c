#include "workbench/crosstabitems.h"

#include <algorithm>

#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/lineitems.h"
#include "model/partlock.h"
#include "model/vkelinfo.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/text.h"

namespace workbench {

namespace {

using shell::text::trimAll;
using shell::text::upper;

std::string trimmed(std::string_view s) { return std::string(trimAll(s)); }
rt::Value t(std::string s) { return rt::Value::text(std::move(s)); }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The first 30 characters of the text below. The verify call gets both, and the message is then
// shown by this key alone, so the two must be changed together.
constexpr const char* kSameItemKey = "Row and column contents must b";
constexpr const char* kSameItemText = "Row and column contents must be different data items.";
constexpr const char* kChooseDataItem = "Choose Data Item";
constexpr const char* kRowPlaceholder = "'Select Row Item'";
constexpr const char* kColumnPlaceholder = "'Select Column Item'";
constexpr int kFirstValueCalculation = 2;  // "Sum": from here on a value item is chosen

}  // namespace

// Case counts, and a leading "X" is enough: "Cross-tab" and "XTab" qualify, "cross-tab" does not.
bool isCrossTab(std::string_view type) { return startsWith(type, "Cross") || startsWith(type, "X"); }

// Without a request this answers false, so callers test request_ separately before they change
// anything.
bool CrossTabItemsLogic::locked() const { return request_ && model::partLocked(*request_, "LockDataItems"); }

// A missing column counts as unset. The caption decides, not the item name, and the space in each
// prefix matters: a caption "Selection" is a real item, while "Select Row" is not.
bool rowItemUnset(const model::orequest& request) {
  auto c = request.columns() ? request.columns()->column(1) : nullptr;
  if (!c) return true;
  const std::string caption = c->text("Caption");
  for (const char* p : {"'Select ", "'Choose ", "Choose ", "Select "})
    if (startsWith(caption, p)) return true;
  return false;
}

bool columnItemUnset(const model::orequest& request) {
  auto c = request.columns() ? request.columns()->column(2) : nullptr;
  if (!c) return true;
  const std::string caption = c->text("Caption");
  // Narrower than the row's test: only captions with the opening quote count as placeholders here.
  return startsWith(caption, "'Select") || startsWith(caption, "'Choose");
}

bool CrossTabItemsLogic::rowUnset() const { return !request_ || rowItemUnset(*request_); }

bool CrossTabItemsLogic::columnUnset() const { return !request_ || columnItemUnset(*request_); }

// Lists the names and groups of the items for which the logical field flag is true; null takes all
// items, subject to the view rule. It uses request_ unchecked, which Requery has tested before
// calling.
std::vector<CrossTabItemsLogic::ItemRow> CrossTabItemsLogic::dictionary(const char* flag) const {
  std::vector<ItemRow> rows;
  auto items = std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(request_->oKelvane(), "DataItems"));
  if (!items) return rows;
  // The result's columns are 1 the name, 2 the group, 3 the views, 4 usable and 5 the sort key;
  // "5, 2" refers to these positions, as do the reads below.
  const int n = items->GetList(
      std::string("rdi_name, rdi_group, rdi_views, ") + (flag ? flag : ".T.") +
          " AS usable, PADR(UPPER(RTRIM(rdi_srtprf)+rdi_name),36) AS srtkey",
      "5, 2");
  const rt::Array& list = items->aRetList();
  const std::string view = upper(trimmed(request_->text("View")));
  for (int r = 1; r <= n; ++r) {
    const size_t row = static_cast<size_t>(r);
    if (!model::isTrue(list.at(row, 4))) continue;
    // The view rule: an item whose view list names the request's view is left out.
    if (!view.empty() && upper(model::listCell(list, row, 3)).find(view) != std::string::npos) continue;
    const std::string name = trimmed(model::listCell(list, row, 1));
    if (!name.empty()) rows.push_back({name, trimmed(model::listCell(list, row, 2))});
  }
  return rows;
}

// An empty group means a slot with no column, no item or an item without a group; Requery treats
// these alike.
std::string CrossTabItemsLogic::slotGroup(size_t n) const {
  auto c = request_->columns() ? request_->columns()->column(n) : nullptr;
  if (!c || !c->DataItem()) return {};
  return trimmed(model::textProperty(c->DataItem(), "DataGroup"));
}

// ---- the refill

void CrossTabItemsLogic::Requery(std::shared_ptr<model::orequest> request) {
  if (request) request_ = std::move(request);
  if (!request_ || !request_->columns()) return;
  auto columns = request_->columns();
  if (calculations.empty()) calculations = {"Choose Calculation", "Count", "Sum", "Average", "Minimum", "Maximum"};

  // The groups, again when the request's view changed.
  const std::string view = trimmed(request_->text("View"));
  std::vector<std::string> itemGroups;
  // Groups keep the order in which the dictionary first mentions them: items in groups B, A, B
  // give B, A.
  for (const ItemRow& r : dictionary(nullptr))
    if (!r.group.empty() && std::find(itemGroups.begin(), itemGroups.end(), r.group) == itemGroups.end())
      itemGroups.push_back(r.group);
  if (groups.empty() || cView != view) {
    // Emptying the available list is what makes the refill below run; otherwise items of the
    // former view would remain.
    available.clear();
    groups.clear();
    rt::Names& names = rt::current().names();
    const bool hideAll = names.exists("pg_hideallgroups") && model::isTrue(names.value("pg_hideallgroups"));
    if (!hideAll) groups.push_back(kAllDataItems);
    groups.insert(groups.end(), itemGroups.begin(), itemGroups.end());
    // A new view returns to the first group. With the "all" entry hidden and no groups at all the
    // name is empty, which the filter below also reads as all items.
    cXAxisGroup = groups.empty() ? std::string() : groups.front();
  }

  // The calculation groups: "Suggested" only while a slot holds a data item whose group it can read.
  const std::string rowGroup = rowUnset() ? std::string() : slotGroup(1);
  const std::string columnGroup = columnUnset() ? std::string() : slotGroup(2);
  // Asks for an item and not for a group, so an item without a group still offers "Suggested". The
  // unset tests come first because they also rule out a missing column.
  const bool slotWithItem = (!rowUnset() && columns->column(1)->DataItem()) ||
                            (!columnUnset() && columns->column(2)->DataItem());
  calcGroups = {kAllDataItems};
  // The default is set once only; later refills keep the user's choice of group.
  if (lFirstTime) {
    calcGroup = kAllDataItems;
    lFirstTime = false;
  }
  if (slotWithItem) calcGroups.push_back(kSuggested);
  calcGroups.insert(calcGroups.end(), itemGroups.begin(), itemGroups.end());
  // A choice that is no longer offered falls back to all items, for instance "Suggested" after the
  // last slot was emptied.
  if (std::find(calcGroups.begin(), calcGroups.end(), calcGroup) == calcGroups.end()) calcGroup = kAllDataItems;

  // Filled only when empty, so a plain refill leaves the list alone; a new view or chooseGroup
  // empties it first.
  if (available.empty()) {
    const bool all = cXAxisGroup.empty() || cXAxisGroup == kAllDataItems;
    for (const ItemRow& r : dictionary("rdi_xtaxis"))
      if (all || r.group == cXAxisGroup) available.push_back(r.name);
  }

  // The value list: column 3 first and chosen, then the candidates of the calculation group.
  values = {kChooseDataItem};
  value = 0;
  // The present value item is listed even when the chosen group would leave it out. The search
  // before each push below keeps it from appearing twice.
  if (columns->Count() >= 3) {
    values.push_back(trimmed(columns->column(3)->text("DataItemName")));
    value = 1;
  }
  for (const ItemRow& r : dictionary("rdi_xtcalc")) {
    bool wanted = true;
    if (calcGroup == kSuggested) {
      // Row in Sales and column in Time suggests items of both groups. If both are in Sales, or
      // only one group is known, just that one is suggested.
      if (!rowGroup.empty() && !columnGroup.empty() && rowGroup != columnGroup)
        wanted = r.group == rowGroup || r.group == columnGroup;
      else
        wanted = r.group == (!rowGroup.empty() ? rowGroup : columnGroup);
    } else if (calcGroup != kAllDataItems && !calcGroup.empty()) {
      wanted = r.group == calcGroup;
    }
    if (wanted && std::find(values.begin(), values.end(), r.name) == values.end()) values.push_back(r.name);
  }

  calculation = -1;
  for (size_t i = 0; i < calculations.size(); ++i)
    if (calculations[i] == trimmed(columns->TypeAG)) calculation = static_cast<int>(i);

  auto sorts = request_->sorts();
  const size_t sortCount = sorts ? sorts->Count() : 0;
  // Ascending unless the line has an Order that does not begin with "A"; a missing line or
  // property counts as ascending.
  auto orderOf = [&](size_t line) {
    auto l = sorts ? sorts->line(line) : nullptr;
    rt::Value o;
    return !(l && l->getProperty("Order", o) && !startsWith(model::textValue(o), "A"));
  };
  if (!rowUnset()) {
    rowText = trimmed(columns->column(1)->text("DataItemName"));
    columnSide = true;
    rowOrders = sortCount >= 1;
    // Without a sort line the remembered direction is kept, so it can be used when the lines are
    // rebuilt.
    if (rowOrders) rowAscending = orderOf(1);
    rowRemove = true;
  } else {
    rowText = kSelectRowItem;
    // Runs before the column's part, which may switch the column orders on again when that slot
    // holds an item.
    rowRemove = rowOrders = columnOrders = false;
  }
  if (!columnUnset()) {
    columnText = trimmed(columns->column(2)->text("DataItemName"));
    if (sortCount >= 2) {
      columnAscending = orderOf(2);
    } else if (sorts) {
      // The column axis is always sorted.
      sorts->additem(columnText, columnAscending ? "A" : "D");
    }
    columnOrders = true;
    columnRemove = true;
  } else {
    columnText = kSelectColumnItem;
    columnRemove = columnOrders = false;
  }
  valueLists = calculation >= kFirstValueCalculation;
  rowTotals = columns->XTabTotalRow == 1;
  columnTotals = columns->XTabTotalCol == 1;
  // Stored last, since the comparison above needs the view of the previous refill.
  cView = view;
}

// ---- the slots

bool CrossTabItemsLogic::refusedSameItem(const std::string& row, const std::string& column) const {
  // Two empty slots are not a clash, so a blank row is never refused.
  if (upper(trimmed(row)) != upper(trimmed(column)) || trimmed(row).empty()) return false;
  shell::msgsvcverify(kSameItemKey, "OK", kSameItemText);
  shell::msgsvc(t(kSameItemKey));
  return true;
}

bool CrossTabItemsLogic::setRow(const std::string& name) {
  if (!request_ || locked() || trimmed(name).empty()) return false;
  // The slot's text is compared only when it holds an item; an unset slot shows its prompt there.
  if (!columnUnset() && refusedSameItem(name, columnText)) return false;
  rowText = trimmed(name);
  XAxisValid();
  showChanges();
  return true;
}

bool CrossTabItemsLogic::setColumn(const std::string& name) {
  if (!request_ || locked() || trimmed(name).empty()) return false;
  if (!rowUnset() && refusedSameItem(rowText, name)) return false;
  columnText = trimmed(name);
  YAxisValid();
  showChanges();
  return true;
}

// Three outcomes: a known item is loaded into column n, an unknown text that the column already
// holds is left alone, and any other text adds the placeholder. A blank text changes nothing.
void CrossTabItemsLogic::ValidateItemNumber(const std::string& text, size_t n, const std::string& placeholder) {
  auto columns = request_->columns();
  if (trimmed(text).empty() || !columns) return;
  auto present = columns->column(n);
  rt::ObjectRef item = model::findItemIn(request_->oKelvane(), trimmed(text));
  // The lookup's answer counts only if its name equals the text, apart from case.
  if (item && upper(trimmed(model::textProperty(item, "DataItemName"))) != upper(trimmed(text))) item = nullptr;
  if (item) {
    if (present) present->loaditem(item);
    else columns->additem(trimmed(text));
    // Fetched again, because the column may have been added just above.
    if (auto c = columns->column(n)) c->setProperty("Hidden", rt::Value::logical(true));
    // The collection finds its columns by the names it keeps for them.
    columns->refreshitemsarray();
    return;
  }
  // A slot that holds an item the dictionary no longer has keeps it until it is removed.
  if (present && upper(trimmed(present->text("DataItemName"))) == upper(trimmed(text))) return;
  columns->additem(placeholder);
}

bool CrossTabItemsLogic::XAxisValid() {
  if (!request_ || locked()) return false;
  ValidateItemNumber(rowText, 1, kRowPlaceholder);
  ValidateItemNumber(columnText, 2, kColumnPlaceholder);
  auto sorts = request_->sorts();
  if (sorts && !trimmed(rowText).empty()) {
    sorts->ClearItems();
    auto add = [&](const std::string& name, bool ascending) {
      const size_t before = sorts->Count();
      // The order is set only if a line was added. With a descending row and a column text that
      // adds none, the row's line would otherwise be turned to "A".
      if (sorts->additem(name) && sorts->Count() > before) setOrder(sorts->Count(), ascending);
    };
    add(rowText, rowAscending);
    if (!trimmed(columnText).empty()) add(columnText, columnAscending);
  }
  Requery();
  return true;
}

void CrossTabItemsLogic::setOrder(size_t line, bool ascending) {
  if (auto l = request_->sorts() ? request_->sorts()->line(line) : nullptr)
    l->setProperty("Order", t(ascending ? "A" : "D"));
}

// Without a host this does nothing, so callers that need the panel's own state refreshed call
// Requery themselves.
void CrossTabItemsLogic::showChanges() {
  if (host_) host_->ShowChanges();
}

bool CrossTabItemsLogic::CalcTypeValid(int entry) {
  if (!request_ || locked() || entry < 0 || entry >= static_cast<int>(calculations.size())) return false;
  // Stored exactly as listed, because Requery finds the selected entry again by comparing the two.
  request_->columns()->TypeAG = calculations[static_cast<size_t>(entry)];
  calculation = entry;
  valueLists = entry >= kFirstValueCalculation;
  if (host_) host_->Requery(0);
  else Requery();
  return true;
}

bool CrossTabItemsLogic::CalcFldValid(int entry) {
  if (!request_ || locked() || entry < 0 || entry >= static_cast<int>(values.size())) return false;
  const std::string name = values[static_cast<size_t>(entry)];
  rt::ObjectRef item = entry == 0 ? nullptr : model::findItemIn(request_->oKelvane(), name);
  // The prompt, or a name the dictionary does not have, leaves the request and value untouched;
  // the host is still told, so the display can follow.
  if (!item) {
    showChanges();
    return false;
  }
  // Both axes are written first, so that the value item comes third and is not taken for an axis.
  ValidateItemNumber(rowText, 1, kRowPlaceholder);
  ValidateItemNumber(columnText, 2, kColumnPlaceholder);
  auto columns = request_->columns();
  if (columns->Count() < 3) columns->additem(name, false, {}, 0, true);
  if (auto c = columns->column(3)) {
    c->loaditem(item);
    // Unlike the two axis columns, which are hidden, the value column is shown.
    c->setProperty("Hidden", rt::Value::logical(false));
    columns->refreshitemsarray();
  }
  value = entry;
  showChanges();
  // The refill lists column 3 first, so the selection moves: a choice of entry 4 ends as entry 1,
  // with the same item.
  Requery();
  return true;
}

bool CrossTabItemsLogic::RemoveItem(size_t n) {
  if (!request_ || locked() || (n != 1 && n != 2)) return false;
  auto columns = request_->columns();
  bool changed = false;
  if (n <= columns->Count()) {
    // The placeholder goes in at the end and is moved to n, so the other columns keep their
    // places. Removing 1 of 3 leaves two, the placeholder becomes the third and moves to 1;
    // without the move the column item would slide into the row's place.
    columns->remove(rt::Value::number(static_cast<double>(n)));
    if (columns->additem(n == 1 ? "'Select Row item'" : "'Select Column item'"))
      columns->moveitem(rt::Value::number(static_cast<double>(columns->Count())), rt::Value::number(static_cast<double>(n)));
    changed = true;
  }
  // The redraw happens even when there was no column n to remove; only the answer differs.
  if (host_) host_->Requery(0);
  else Requery();
  return changed;
}

bool CrossTabItemsLogic::removeColumn() {
  return RemoveItem(request_ && request_->columns() && request_->columns()->Count() < 2 ? 1 : 2);
}

bool CrossTabItemsLogic::setRowOrder(bool ascending) {
  if (!request_ || locked() || !rowOrders) return false;
  rowAscending = ascending;
  setOrder(1, ascending);
  showChanges();
  return true;
}

bool CrossTabItemsLogic::setColumnOrder(bool ascending) {
  if (!request_ || locked() || !columnOrders) return false;
  columnAscending = ascending;
  setOrder(2, ascending);
  showChanges();
  return true;
}

bool CrossTabItemsLogic::setRowSummary(bool on) {
  if (!request_ || locked()) return false;
  request_->columns()->XTabTotalRow = on ? 1 : 0;
  rowTotals = on;
  showChanges();
  return true;
}

bool CrossTabItemsLogic::setColumnSummary(bool on) {
  // columnSide is switched on by a chosen row item, so this summary waits for the row.
  if (!request_ || locked() || !columnSide) return false;
  request_->columns()->XTabTotalCol = on ? 1 : 0;
  columnTotals = on;
  showChanges();
  return true;
}

void CrossTabItemsLogic::chooseGroup(int entry) {
  if (entry < 0 || entry >= static_cast<int>(groups.size())) return;
  cXAxisGroup = groups[static_cast<size_t>(entry)];
  // Requery refills the list only when it is empty, so without this the items of the former group
  // would stay.
  available.clear();
  Requery();
}

// The name is not checked here; Requery replaces one it does not offer with all items.
void CrossTabItemsLogic::chooseCalcGroup(const std::string& entry) {
  calcGroup = entry;
  Requery();
}

}  // namespace workbench
