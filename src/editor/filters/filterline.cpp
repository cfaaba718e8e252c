/*
 * Edits one filter line of a request. The line's values live in members such as DataItem,
 * Relationship, Value and FilterType, while c_ holds what the controls show and host_ displays it.
 * Requery attaches a request and builds the item list; ShowRow then opens a line and, after a
 * change, derives the controls again from the members. accept checks the typed text with
 * HandleCommas and calls SaveFilter, which writes the members to the request's line; CancelFilter
 * drops them. nRow is the open line's position, and -1 means that no line is open, in which case
 * the change handlers do nothing.
 */
#include "editor/filters/filterline.h"

#include <algorithm>

#include "model/crqstfilter.h"
#include "model/crqstitem.h"
#include "model/crqstsorts.h"
#include "model/filtergroup.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "model/vkelinfo.h"
#include "model/vxapplication.h"
#include "runtime/expr/chars.h"
#include "editor/ask/inthelist.h"
#include "editor/ask/lookup.h"
#include "editor/filters/dovalid.h"
#include "editor/filters/valuetexts.h"
#include "editor/filters/vxflquot.h"
#include "editor/filters/vxfltval.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "query/runservices.h"
#include "runtime/functions.h"
#include "shell/datetran.h"
#include "ui/zoomexp.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/sqlconmgr.h"
#include "shell/tochar.h"
#include "shell/valuesource.h"
#include "shell/values.h"

namespace editor {
namespace {

using model::beginsWith;
using model::textProperty;
using model::trimmedRight;

std::string text(const rt::ObjectRef& o, std::string_view name) {
  return textProperty(o, name);
}
bool flag(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  return o && o->getProperty(name, v) && model::isTrue(v);
}
rt::ObjectRef object(const rt::ObjectRef& o, std::string_view name) {
  return model::objectProperty(o, name);
}
void put(const rt::ObjectRef& o, std::string_view name, rt::Value v) {
  if (o) o->setProperty(name, v);
}
void putText(const rt::ObjectRef& o, std::string_view name, const std::string& s) {
  put(o, name, rt::Value::text(s));
}
std::string upper(std::string_view s) {
  return rt::chars::upper(s);
}
// Null and non-text cells read as empty, and trailing blanks go, so that padded dictionary fields
// compare equal to plain names.
std::string cell(const rt::Array& a, size_t row, size_t col) {
  const rt::Value& v = a.at(row, col);
  return v.isText() && !v.isNull() ? trimmedRight(v.asString()) : std::string();
}
bool isOn(const rt::Array& a, size_t row, size_t col) {
  const rt::Value& v = a.at(row, col);
  return v.type() == rt::Type::Logical && v.asLogical();
}
std::vector<std::string> splitCommas(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  // The loop also runs when start equals the size, which handles the piece after the last comma.
  // Empty pieces are dropped: "Equal To,,Between " gives "Equal To" and "Between".
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string part(rt::chars::trim(std::string_view(list).substr(start, comma - start)));
    if (!part.empty()) out.push_back(part);
    start = comma + 1;
  }
  return out;
}
// The list shows "Contain" because the button beside it reads "Does", while the line holds
// "Contains". Comparisons between the list and the member have to go through this function or
// heldRelationship, its reverse.
std::string shownRelationship(const std::string& r) {
  return r == "Contains" ? "Contain" : r;
}
std::string heldRelationship(const std::string& r) {
  return r == "Contain" ? "Contains" : r;
}
// An empty type gives a blank, so type tests need no length check. The cast is needed because
// toupper is undefined for negative char values.
char firstLetter(const std::string& s) {
  return s.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
}
void message(std::string_view key, std::string_view text, const std::string& value = {},
             std::string_view icon = {}) {
  shell::msgsvcverify(key, "OK", text, icon);
  shell::msgsvc(rt::Value::text(std::string(key)), rt::Value::text(value));
}

// One row of the dictionary as the lists read it.
struct DictionaryRow {
  std::string name, group, filter, views, type;
  bool aggregate = false;
};

// The dictionary in sort-prefix and name order (empty when it cannot be read).
std::vector<DictionaryRow> dictionaryRows(const rt::ObjectRef& app) {
  auto items = std::dynamic_pointer_cast<model::vkelinfo>(object(app, "DataItems"));
  std::vector<DictionaryRow> rows;
  if (!items) return rows;
  // The order of these columns fixes the numbers used below: 4 is the views, 5 the aggregate flag
  // and 6 the field type.
  const int n = items->GetList("rdi_name, rdi_group, rdi_filter, rdi_views, rdi_aggreg, rdi_fldtyp, rdi_srtprf",
                               "rdi_srtprf, rdi_name");
  const rt::Array& a = items->aRetList();
  for (int r = 1; r <= n; ++r) {
    const size_t i = static_cast<size_t>(r);
    const rt::Value& views = a.at(i, 4);
    rows.push_back({cell(a, i, 1), cell(a, i, 2), upper(cell(a, i, 3)),
                    views.isText() && !views.isNull() ? views.asString() : std::string(), upper(cell(a, i, 6)),
                    isOn(a, i, 5)});
  }
  return rows;
}

}  // namespace

// Places the controls from the left edge of the value box and the window's width. With width 800,
// valueLeft 300, optionsWidth 20 and askWidth 40, s is 61 and wide is 320, so the buttons are 50
// wide and the value box 160. Options then starts at 460, Ask at 480 and the run-time list at 520
// with width 153, ending at 673, before Accept at 684 and Cancel at 733.
FilterLineLayout filterLineLayout(int width, int valueLeft, int optionsWidth, int askWidth) {
  const int s = optionsWidth + askWidth + 1;
  const int narrow = width - 17 - 42 - s - valueLeft;
  const int wide = width - 17 - 102 - s - valueLeft;
  FilterLineLayout l{};
  // When half the wide space is below 110, narrow buttons are used. At width 600 with the same
  // other numbers, wide is 120 and narrow is 180, giving 20-wide buttons and a value box of 90.
  // The box never gets narrower than 50 here, even if the window is too small for it.
  if (wide / 2 < 110) {
    l.buttonWidth = 20;
    l.valueWidth = std::max(50, narrow / 2);
    l.runtimeWidth = std::max(50, l.valueWidth - 4);
  } else {
    l.buttonWidth = 50;
    l.valueWidth = wide / 2;
    l.runtimeWidth = l.valueWidth - 7;
  }
  l.cancelLeft = width - 17 - l.buttonWidth;
  l.acceptLeft = l.cancelLeft - l.buttonWidth + 1;
  l.optionsLeft = valueLeft + l.valueWidth;
  l.askLeft = l.optionsLeft + optionsWidth;
  l.runtimeLeft = l.askLeft + askWidth;
  return l;
}

void FilterLineEdit::Init() {
  lUseCaptions = false;
  // The typing setting in force: a full box never moves the focus on by itself here.
  cConfirm = "OFF";
}

void FilterLineEdit::hide() {
  if (host_) host_->Hide();
}

void FilterLineEdit::Requery(std::shared_ptr<model::orequest> request) {
  // A null request is ignored and the former one stays attached.
  if (!request) return;
  oRequest = std::move(request);
  // A new request starts with its groups collapsed and the choose entry current.
  expanded_.clear();
  buildItems({});
  LoadOtherItems();
  c_.item = 0;
  ShowValue();
  Updated = false;
}

// ---- the item list ----------------------------------------------------------------------------------------

bool FilterLineEdit::listed(const std::string& name) const {
  const std::string wanted = trimmedRight(name);
  return std::any_of(aUsed.begin(), aUsed.end(), [&](const std::string& u) { return trimmedRight(u) == wanted; });
}

void FilterLineEdit::addEntry(const std::string& entryText, const std::string& calculation,
                              const std::string& name) {
  c_.items.push_back({entryText, calculation, name});
  // The shown text is recorded, not the item's name, so listed() tells whether the user already
  // sees an entry under that text.
  aUsed.push_back(entryText);
}

// Each section leaves out what an earlier one has put into aUsed, so the order of the calls
// decides where an item appears: among the request's own items, among related ones, or under its
// group.
void FilterLineEdit::buildItems(const std::string& expand) {
  c_.items.clear();
  aUsed.clear();
  c_.items.push_back({kChooseItem, "", ""});
  ShowReqItems();
  c_.items.push_back({"", "", "", true});
  ShowRelatedItems();
  c_.items.push_back({"", "", "", true});
  ShowGroupItems(expand);
}

void FilterLineEdit::ShowReqItems() {
  NumDataItems = 0;
  if (!oRequest) return;
  auto take = [&](const std::string& shown, const std::string& filter, const std::string& calc,
                  const std::string& name) {
    // An item already shown is skipped, so the first source wins: columns, then sorts, then the
    // filter lines. Items whose filter setting starts with "No" are not offered.
    if (shown.empty() || beginsWith(filter, "No") || listed(shown)) return;
    addEntry(trimmedRight(shown), trimmedRight(calc), trimmedRight(name));
    ++NumDataItems;
  };
  for (const rt::ObjectRef& column : oRequest->columns()->lines())
    if (column) take(text(column, "Caption"), text(column, "Filter"), text(column, "Calculation"), text(column, "DataItemName"));
  for (const rt::ObjectRef& sort : oRequest->sorts()->lines()) {
    rt::ObjectRef item = object(sort, "DataItem");
    if (item) take(text(item, "Caption"), text(item, "Filter"), text(sort, "Calculation"), text(sort, "DataItemName"));
  }
  for (model::FilterLines* lines : {static_cast<model::FilterLines*>(oRequest->filters().get()),
                                    static_cast<model::FilterLines*>(oRequest->groupFilters().get())})
    for (const rt::ObjectRef& line : lines->lines()) {
      rt::ObjectRef item = object(line, "DataItem");
      const std::string name = text(line, "DataItemName");
      // A line without an item, or one still waiting for its item to be chosen, has nothing to
      // offer.
      if (!item || trimmedRight(name) == kChooseItem) continue;
      take(name, text(item, "Filter"), text(line, "Calculation"), name);
    }
}

// Offers the other items of the groups that the request's columns belong to. The groups are
// collected from the columns first, then the dictionary is searched for their remaining items.
void FilterLineEdit::ShowRelatedItems() {
  if (!oRequest) return;
  const std::vector<DictionaryRow> rows = dictionaryRows(oRequest->oKelvane());
  const std::string view = upper(rt::chars::trim(oRequest->text("View")));
  const bool summary = beginsWith(oRequest->text("RequestType"), "Summary");
  std::vector<std::string> groups;
  for (const rt::ObjectRef& column : oRequest->columns()->lines()) {
    auto c = std::dynamic_pointer_cast<model::crqstitem>(column);
    if (!c || !c->DataItem()) continue;
    const std::string group = trimmedRight(text(c->DataItem(), "DataGroup"));
    if (group.empty()) continue;
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
    // Marking the group as used keeps ShowGroupItems from adding a heading for it, since its items
    // are listed here already.
    if (!listed(group)) aUsed.push_back(group);
  }
  std::vector<std::string> names;
  for (const DictionaryRow& row : rows) {
    if (row.group.empty() || std::find(groups.begin(), groups.end(), row.group) == groups.end()) continue;
    if (row.filter == "N") continue;
    // The views text works as an exclusion list: an item that names the request's view is left
    // out. A request without a view excludes nothing.
    if (!view.empty() && upper(row.views).find(view) != std::string::npos) continue;
    // Aggregate items make sense only where records are summarised, so a detail request does not
    // offer them.
    if (!summary && row.aggregate) continue;
    if (listed(row.name) || std::find(names.begin(), names.end(), row.name) != names.end()) continue;
    names.push_back(row.name);
  }
  // The rows come in sort-prefix order, but this section is listed by name.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) addEntry(name, "", name);
}

void FilterLineEdit::ShowGroupItems(const std::string& expand) {
  if (!oRequest) return;
  const std::vector<DictionaryRow> rows = dictionaryRows(oRequest->oKelvane());
  const std::string view = upper(rt::chars::trim(oRequest->text("View")));
  const bool summary = beginsWith(oRequest->text("RequestType"), "Summary");
  // Answers true when the item may be shown, which is when the request's view is not found in its
  // views text.
  auto inView = [&](const DictionaryRow& row) {
    return view.empty() || upper(row.views).find(view) == std::string::npos;
  };
  std::vector<std::string> groups;
  for (const DictionaryRow& row : rows) {
    // At least one item with one of these settings is needed for a group to get a heading. Once
    // expanded, the group lists whatever is not "N".
    const bool shown = row.filter == "Y" || row.filter == "O" || row.filter == "1" || row.filter == "3";
    if (!shown || row.group.empty() || !inView(row) || listed(row.group)) continue;
    if (std::find(groups.begin(), groups.end(), row.group) == groups.end()) groups.push_back(row.group);
  }
  auto itemsOf = [&](const std::string& group, bool aggregatesToo) {
    for (const DictionaryRow& row : rows)
      if (row.group == group && row.filter != "N" && inView(row) && (aggregatesToo || summary || !row.aggregate) &&
          !listed(row.name))
        addEntry(row.name, "", row.name);
  };
  for (const std::string& group : groups) {
    c_.items.push_back({group + " (show)", "", group, false, true});
    aUsed.push_back(group);
    // Only the group being expanded lists its items; the others stay as headings, and so a long
    // dictionary stays short in the list.
    if (group == expand) itemsOf(group, false);
  }
  if (expand == kOtherDataItems) {
    // This heading lacks "(show)", and chooseItem takes that as the sign to collapse. Changing the
    // wording here changes what a click does. The items below it are those without a group,
    // aggregates included.
    c_.items.push_back({std::string(kOtherDataItems) + " ---", "", kOtherDataItems, false, true});
    itemsOf({}, true);
  } else {
    c_.items.push_back({std::string(kOtherDataItems) + " (show)", "", kOtherDataItems, false, true});
  }
}

void FilterLineEdit::LoadOtherItems() {
  // Entry 0 is the prompt, which choosingNothing() relies on. The rest are items whose type has
  // the same first letter as the edited item, so the list must be loaded again when the type
  // changes.
  c_.otherItems = {kSelectAnotherItem};
  if (!oRequest) return;
  const char type = firstLetter(DataItemType);
  for (const DictionaryRow& row : dictionaryRows(oRequest->oKelvane()))
    if (row.filter != "N" && firstLetter(row.type) == type) c_.otherItems.push_back(row.name);
}

// ---- opening and showing a line ---------------------------------------------------------------------------

bool FilterLineEdit::readLine(int row) {
  auto filters = oRequest->filters();
  auto groups = oRequest->groupFilters();
  const int records = static_cast<int>(filters->Count());
  rt::ObjectRef line;
  if (row > records) {
    const int position = std::max(1, row - records - 1);
    line = groups->line(static_cast<size_t>(position));
    if (!line) return false;
    const std::string calc = text(line, "Calculation");
    rt::ObjectRef item = object(line, "DataItem");
    // A count line has no dictionary item by nature, so it is tested before a missing item is
    // reported as an error.
    if (beginsWith(calc, "Count")) {
      DataItemName = kItemCount;
    } else if (!item) {
      std::string caption = trimmedRight(text(line, "Caption"));
      if (caption.empty()) caption = trimmedRight(text(line, "DataItemName"));
      message(kMissingDataItem, "Can't find the data item %C1% in the data dictionary.", caption);
      return false;
    } else {
      DataItemName = trimmedRight(text(item, "DataItemName"));
    }
    GroupFilter = lGrouped = true;
    nRow = position;
  } else if (row > 0) {
    line = filters->line(static_cast<size_t>(row));
    if (!line) return false;
    GroupFilter = lGrouped = false;
    DataItemName = trimmedRight(text(line, "DataItemName"));
    nRow = row;
  }
  c_.readOnly = model::partLocked(*oRequest, "LockFilters");
  showingSample = false;
  if (line) {
    DataItem = object(line, "DataItem");
    DataItemType = text(line, "DataItemType");
    Calculation = trimmedRight(text(line, "Calculation"));
    DataItemCaption = trimmedRight(text(line, "DataItemName"));
    Is = text(line, "Not");
    Relationship = trimmedRight(text(line, "Relationship"));
    Value = trimmedRight(text(line, "Value"));
    Runtime = flag(line, "Runtime");
    FilterType = text(line, "Type");
    Modify = text(line, "Modify");
    Required = flag(line, "Required");
    return true;
  }
  // Without a line to read, the editor starts a new one with default values. nRow 0 marks it as
  // open but not in the request; SaveFilter and CancelFilter touch the request's lines only when
  // nRow is above 0.
  GroupFilter = lGrouped = false;
  lAdding = true;
  DataItem = nullptr;
  DataItemName.clear();
  DataItemType = "C";
  Calculation.clear();
  DataItemCaption = kChooseItem;
  Value = "Enter value";
  Runtime = Required = false;
  Modify = "No";
  FilterType.clear();
  Relationship.clear();
  Is = "Is";
  nRow = 0;
  return true;
}

bool FilterLineEdit::ShowRow(int row) {
  if (!oRequest) return false;
  // The line is read only when none is open. While one is open, `row` is ignored and the controls
  // are redrawn from the members, which is how the handlers refresh the display through
  // ShowRow(nRow) without losing unsaved changes.
  if (nRow == -1 && !readLine(row)) return false;
  showLine();
  // showLine cancels the line when its item cannot be loaded, which leaves nRow at -1 and makes
  // the answer false.
  return nRow != -1;
}

// The order of the steps matters. Loading the item fills the list of relationships, the
// relationship then settles FilterType, and FilterType decides which value fields are visible. The
// sample text comes last, because it depends on all of these.
void FilterLineEdit::showLine() {
  // 3. the item
  c_.item = -1;
  for (size_t i = 0; i < c_.items.size(); ++i)
    if (!c_.items[i].separator && trimmedRight(c_.items[i].text) == trimmedRight(DataItemCaption)) {
      c_.item = static_cast<int>(i);
      break;
    }
  // CancelFilter clears Updated, so it has to be set again after that call.
  if (!(DataItemCaption == kChooseItem && c_.item == 0) && !LoadItem(DataItemCaption, Calculation)) {
    CancelFilter();
    Updated = true;
    if (host_) host_->ShowChanges();
    return;
  }
  // 4. Is and the relationship
  c_.isCaption = Is;
  if (!Relationship.empty()) {
    selectRelationship(Relationship);
  } else if (!c_.relationships.empty()) {
    c_.relationship = 0;
    // The list's wording is turned into the held one, so "Contain" becomes "Contains" before the
    // tests below see it.
    Relationship = heldRelationship(c_.relationships[0]);
  }
  // 5. the kind the relationship makes
  if (Relationship == "Blank" || Relationship == "Zero" || Relationship == "Empty") {
    FilterType = "Blank";
  } else if (Relationship == "Null") {
    FilterType = "Null";
    Value.clear();
  } else if (FilterType == "Blank" || FilterType == "Null") {
    FilterType = "Value";
    Value.clear();
  }
  // 6. Contains reads Does / Does not
  if (Relationship == "Contains") c_.isCaption = Is == "Is Not" ? "Does not" : "Does";
  // 7. Ask and the run-time list
  c_.ask = Runtime;
  // An item that is not in the list shows the first entry, but its name stays in DataItemCaption
  // and is what the save writes.
  if (c_.item < 0 && !c_.items.empty()) c_.item = 0;
  c_.runtimeVisible = Runtime;
  c_.runtimeEntries = {kValueRequired, kValueOptional};
  // The third entry is offered only to a line that already allows any part to be changed, and is
  // then the selected one.
  if (beginsWith(Modify, "Yes")) {
    c_.runtimeEntries.push_back(kAnyPart);
    c_.runtimeEntry = 2;
  } else {
    c_.runtimeEntry = Required ? 0 : 1;
  }
  // 8. the value fields
  ShowValueFields();
  // Copied only now, because ShowValueFields may have emptied Value.
  c_.valueText = Value;
  showSampleIfEmpty();
  ShowValue();
}

void FilterLineEdit::selectRelationship(const std::string& relationship) {
  // A relationship that the list does not hold leaves nothing selected.
  c_.relationship = -1;
  const std::string shown = shownRelationship(relationship);
  for (size_t i = 0; i < c_.relationships.size(); ++i)
    if (c_.relationships[i] == shown) c_.relationship = static_cast<int>(i);
}

void FilterLineEdit::setRelationships(const std::string& commaList) {
  // Remembers the selection by its text, since its index may differ in the new list: "Between" can
  // move from entry 5 to entry 2. If the new list lacks it, nothing is selected.
  const std::string former = c_.relationship >= 0 && c_.relationship < static_cast<int>(c_.relationships.size())
                                 ? c_.relationships[static_cast<size_t>(c_.relationship)]
                                 : std::string();
  c_.relationships = splitCommas(commaList);
  c_.relationship = -1;
  for (size_t i = 0; i < c_.relationships.size() && !former.empty(); ++i)
    if (c_.relationships[i] == former) c_.relationship = static_cast<int>(i);
}

rt::ObjectRef FilterLineEdit::findColumn(const std::string& item, const std::string& calculation) const {
  auto columns = oRequest->columns();
  if (columns->find(item)) {
    auto found = std::dynamic_pointer_cast<model::crqstitem>(columns->SelectedItem());
    if (found) return found;
  }
  // A column of the same underlying item and calculation, whatever its caption.
  const std::string name = upper(trimmedRight(DataItemName.empty() ? item : DataItemName));
  for (const rt::ObjectRef& column : columns->lines())
    if (upper(trimmedRight(text(column, "DataItemName"))) == name &&
        upper(trimmedRight(text(column, "Calculation"))) == upper(trimmedRight(calculation)))
      return column;
  return nullptr;
}

rt::ObjectRef FilterLineEdit::dictionaryItem(const std::string& name) const {
  auto items = std::dynamic_pointer_cast<model::vkelinfo>(object(oRequest->oKelvane(), "DataItems"));
  // A null answer covers a missing dictionary, a blank name and an unknown item alike. Find makes
  // the item current, and SelectedItem then returns it.
  if (!items || trimmedRight(name).empty() || !items->Find(trimmedRight(name))) return nullptr;
  return items->SelectedItem();
}

// Makes `item` the line's data item and derives its type, its relationships and the limits of the
// value box. With a calculation the line becomes a group line on a summary column; without one the
// dictionary supplies the item. It answers false only when a needed hidden column could not be
// added, and callers then cancel the line. An empty name changes nothing and answers true.
bool FilterLineEdit::LoadItem(const std::string& item, const std::string& calculation) {
  if (item.empty()) return true;
  // A line being added has no choice worth keeping, so setRelationships starts without a
  // selection.
  if (lAdding) c_.relationship = -1;
  Logical = false;
  c_.valueVisible = true;
  c_.valueMaxLength = 254;
  c_.valueMask.clear();
  c_.valueFormat.clear();
  // Only a different item drops the value. showLine loads the same item again on each redraw, and
  // the user's text must survive that.
  if (trimmedRight(item) != trimmedRight(DataItemCaption)) {
    Value.clear();
    c_.valueText.clear();
    DataItemCaption = item;
  }
  // Kept for the comparison near the end, since DataItemType is overwritten on the way.
  const std::string remembered = DataItemType;
  const std::string numeric = model::vxapplication::getfiltervalues("N");
  if (!trimmedRight(calculation).empty()) {
    lGrouped = true;
    Calculation = trimmedRight(calculation);
    // Counting records needs no column, so the line goes without an item and is treated as
    // numeric.
    if (trimmedRight(item) == kItemCount || beginsWith(Calculation, "Count")) {
      DataItem = nullptr;
      DataItemType = "N";
      setRelationships(numeric);
    } else if (rt::ObjectRef column = findColumn(item, Calculation)) {
      DataItem = column;
      DataItemType = text(column, "FieldType");
      setRelationships(numeric);
    } else {
      message(kSummaryItemAdded,
              "This filter is based on a summary of %C% which is not in the selected data items. It has been "
              "added as a hidden data item.",
              trimmedRight(item));
      const std::string name = trimmedRight(DataItemName.empty() ? item : DataItemName);
      auto columns = oRequest->columns();
      // The new column is appended, so it is found as the last line right after this call.
      if (!columns->additem(name, true, Calculation)) return false;
      // The editor stays on the line, with the new column as its item.
      DataItem = columns->line(columns->Count());
      DataItemType = text(DataItem, "FieldType");
      setRelationships(numeric);
      const int item0 = c_.item;
      // The new column belongs among the request's own items, so the list is built again, with the
      // same group left open.
      buildItems(expanded_);
      c_.item = item0;
    }
  } else {
    lGrouped = false;
    Calculation.clear();
    if (rt::ObjectRef found = dictionaryItem(item)) {
      DataItem = found;
      DataItemType = text(found, "FieldType");
      setRelationships(text(found, "FilterValues"));
      if (firstLetter(DataItemType) == 'L') {
        Logical = true;
        // A logical item uses "Yes" and "No" as its relationships. SaveFilter stores such a line
        // as "Equal To" with the value "Yes" or "No", so the relationship is taken back from the
        // value here; anything else starts as "Yes".
        if (Relationship != "Yes" && Relationship != "No") Relationship = Value == "Yes" || Value == "No" ? Value : "Yes";
      }
    }
    if (FilterType.empty() || FilterType == "Value") {
      // The entry condition and the validation expression are read for typed values only, as an
      // expression or another item's name is not checked by them.
      WhenProc = text(DataItem, "FilterWhen");
      ValidProc = text(DataItem, "FilterValid");
      c_.otherVisible = false;
      prepareValueBox();
    } else if (FilterType == "Data Item") {
      c_.otherVisible = true;
      c_.valueVisible = false;
    } else if (FilterType == "Blank" || FilterType == "Null") {
      selectRelationship(FilterType);
    } else {
      c_.valueVisible = true;
      c_.otherVisible = false;
    }
  }
  c_.valueText = Value;
  if (c_.relationship < 0 && (Relationship.empty() || Relationship == "Like") && !c_.relationships.empty())
    c_.relationship = 0;
  // Moving from, say, a character to a date item makes both the old comparison and the old text
  // meaningless, so the first relationship is taken and the value emptied.
  if (firstLetter(DataItemType) != firstLetter(remembered) && !c_.relationships.empty()) {
    applyRelationship(0);
    c_.valueText.clear();
    Value.clear();
  }
  // The other item must match the type, which may just have changed.
  LoadOtherItems();
  return true;
}

// ---- the kind of value --------------------------------------------------------------------------------------

void FilterLineEdit::ShowValueFields() {
  c_.valueReadOnly = false;
  // These kinds compare with nothing, so the value is emptied as well as hidden. Otherwise a
  // leftover text would be saved with the line.
  if (FilterType == "Empty" || FilterType == "Blank" || FilterType == "Null") {
    Value.clear();
    c_.valueText.clear();
    c_.valueVisible = false;
    c_.valueReadOnly = true;
    c_.otherVisible = false;
    c_.askEnabled = true;
  } else if (beginsWith(FilterType, "Data")) {
    c_.valueVisible = false;
    c_.otherVisible = true;
    // A name that is not in the list selects the prompt at 0, which choosingNothing() takes as no
    // choice.
    c_.otherItem = 0;
    for (size_t i = 1; i < c_.otherItems.size(); ++i)
      if (c_.otherItems[i] == trimmedRight(Value)) c_.otherItem = static_cast<int>(i);
    c_.askEnabled = false;
  } else if (beginsWith(FilterType, "Expr")) {
    c_.valueVisible = true;
    c_.otherVisible = false;
    // "Dynamic" matches none of these branches, so its fields stay as they were set before the
    // call.
    c_.askEnabled = false;
  } else if (FilterType == "Value" || FilterType.empty()) {
    c_.otherVisible = false;
    // A logical item is answered by its relationship alone, so it shows no value box.
    c_.valueVisible = !Logical;
    c_.askEnabled = true;
    if (Logical) selectRelationship(Relationship);
  }
  const bool list = Relationship == "Between" || model::isListOperator(Relationship);
  c_.valueTooltip = Runtime ? "Enter the default value for the ask at runtime filter condition"
                            : "Enter the value for the filter condition";
  if (host_ && host_->hasValueHeading()) {
    host_->setValueHeading(list ? "Values" : "Value");
    if (list) c_.valueTooltip = "Enter the filter values separated by commas";
  }
}

void FilterLineEdit::ShowValue() {
  if (!DataItem) return;
  if (std::dynamic_pointer_cast<model::crqstitem>(DataItem)) {
    // A summary line has no list of values.
    vxselectvalues = false;
    c_.valueTooltip = "Enter the value to filter on.";
    return;
  }
  // This flag also decides whether valueBoxMenu offers the list and chooseValueBoxMenu opens it.
  vxselectvalues = flag(DataItem, "FilterValidateList");
  c_.valueTooltip = vxselectvalues
                        ? "A pick-list of values is available by pressing F2. Or type values in if you prefer."
                        : "Enter the value to filter on.";
}


// ---- value entry -------------------------------------------------------------------------------------------

void FilterLineEdit::prepareValueBox() {
  const std::string format = trimmedRight(text(DataItem, "FilterFormat"));
  // A list holds several values in one box, so the mask and width of a single value must not be
  // applied to it.
  if (Relationship == "Between" || model::isListOperator(Relationship)) {
    c_.valueFormat = format;
  } else if (Logical) {
    c_.valueVisible = false;
  } else if (firstLetter(DataItemType) == 'D') {
    c_.valueFormat = format;
    c_.valueMask = GetMask('D');
    // The date mask is 10 characters long with either order of the parts.
    c_.valueMaxLength = 10;
  } else {
    c_.valueMask = text(DataItem, "FilterPicture");
    c_.valueFormat = format;
    c_.valueMaxLength = static_cast<int>(model::numberProperty(DataItem, "DataWidth", 254));
  }
}

std::string FilterLineEdit::GetMask(char type) const {
  rt::Runtime& run = rt::current();
  const int64_t now = run.clock().now ? run.clock().now() : 0;
  const rt::Value today = type == 'T' ? rt::Value::dateTime(now) : rt::Value::date(rt::julianOf(now));
  // The separator is not looked up but read from today's date as the program prints it: at
  // position 4 when the year comes first, else at position 2. A date printed with dots and the
  // year last therefore gives "99.99.9999".
  const std::string shown = shell::vxtochar(today).asString();
  const rt::DateFormat f = run.sets().date;
  const bool ymd = f == rt::DateFormat::Ansi || f == rt::DateFormat::Japan || f == rt::DateFormat::Taiwan ||
                   f == rt::DateFormat::Ymd;
  std::string mask;
  if (ymd) {
    const std::string sep = shown.size() > 4 ? shown.substr(4, 1) : "/";
    mask = "9999" + sep + "99" + sep + "99";
  } else {
    const std::string sep = shown.size() > 2 ? shown.substr(2, 1) : "/";
    mask = "99" + sep + "99" + sep + "9999";
  }
  // The time part is fixed, whatever the date format.
  return type == 'T' ? mask + " 99:99:99" : mask;
}

// Chooses a sample that suits the relationship and fits the box. For one character value, a box
// longer than 14 shows "Enter Value...", a width of 10 shows "Value", a width of 5 shows "Val",
// and a width of 3 shows nothing. A single number has no sample either.
std::string FilterLineEdit::FillBlankValues() {
  const bool between = Relationship == "Between";
  const bool list = model::isListOperator(Relationship);
  std::string sample;
  if (FilterType != "Blank" && FilterType != "Null") {
    switch (const char type = firstLetter(DataItemType)) {
      case 'C': {
        const int limit = c_.valueMaxLength;
        if (between)
          sample = "Value 1,Value 2";
        else if (list)
          sample = "Item 1,Item 2,...";
        else if (limit <= 0 || limit > 14)
          sample = "Enter Value...";
        else if (limit > 5)
          sample = "Value";
        else if (limit > 3)
          sample = "Val";
        break;
      }
      case 'D':
      case 'T': {
        const std::string mask = GetMask(type);
        sample = between ? mask + "," + mask : list ? mask + "," + mask + ",..." : mask;
        break;
      }
      case 'N':
        sample = between ? "Value 1,Value 2" : list ? "Value 1,Value 2,..." : "";
        break;
      default:
        break;
    }
  }
  // Remembered so that enterValue and HandleCommas can tell the sample from something the user
  // typed.
  SampleValues = sample;
  return sample;
}

void FilterLineEdit::showSampleIfEmpty() {
  const std::string sample = FillBlankValues();
  // A blank date still has its separators: "  /  /    " trims to "/  /" and counts as empty.
  const bool blankDate = beginsWith(std::string(rt::chars::trim(Value)), "/  /");
  showingSample = false;
  if ((trimmedRight(Value).empty() || blankDate) && !sample.empty() && c_.valueVisible) {
    // Only the box gets the sample. Value stays as it is, and showingSample tells the save to
    // empty the box again.
    c_.valueText = sample;
    showingSample = true;
  }
}

std::string FilterLineEdit::EvalMacro(const std::string& picture) const {
  // A picture starting with "&" names an expression that yields the real picture. If that fails or
  // gives no text, the picture is returned unchanged.
  if (!beginsWith(picture, "&")) return picture;
  try {
    const rt::Value v = rt::evaluatePure(trimmedRight(picture.substr(1)));
    if (v.isText() && !v.isNull()) return v.asString();
  } catch (const rt::Error&) {
  }
  return picture;
}

// Turns a converted value back into text for the box. "PICT" applies the given picture, or the
// item's own when none is given; "NONE" gives plain forms such as ".T." and a number with 2
// decimals. A number without a picture falls through to the item's width and decimals.
std::string FilterLineEdit::tochar(const rt::Value& v, const std::string& conversion,
                                   const std::string& picture) const {
  rt::Runtime& run = rt::current();
  if (v.type() == rt::Type::Logical) {
    if (conversion == "NONE") return v.asLogical() ? ".T." : ".F.";
    return v.asLogical() ? "Yes" : "No ";
  }
  if (v.isNumeric() && !v.isText()) {
    if (conversion == "PICT") {
      const std::string shown = picture.empty() ? EvalMacro(text(DataItem, "FilterPicture")) : picture;
      if (!shown.empty()) return rt::transform(v, shown, run.sets());
    }
    const bool none = conversion == "NONE";
    const int width = none ? 10 : static_cast<int>(model::numberProperty(DataItem, "ReportWidth", 10));
    const int decimals = none ? 2 : static_cast<int>(model::numberProperty(DataItem, "DataDecimal", 0));
    return rt::strNumber(v.asNumber(), width, decimals);
  }
  if (v.type() == rt::Type::Date && v.julianDay() == 0) {
    // The blank date keeps its separators.
    std::string blank = GetMask('D');
    // Turns the mask "99/99/9999" into "  /  /    ", which the checks for a blank date recognise.
    std::replace(blank.begin(), blank.end(), '9', ' ');
    return blank;
  }
  if (v.type() == rt::Type::Date || v.type() == rt::Type::DateTime) return shell::vxtochar(v).asString();
  return v.isText() ? v.asString() : std::string();
}

bool FilterLineEdit::ValidateValue(rt::Value& value) {
  ValidationCall call;
  call.variable = "fl_val";
  // The tokens are filled with the variable's name, so the expression reads the same variable that
  // flt_dovalid puts the value into. The expression may change the value, and the caller goes on
  // with the changed one.
  call.expression = vxflttkn(ValidProc, 0, 0, ValueBoxWindow{}, call.variable);
  call.listPiece = Relationship == "Between" || model::isListOperator(Relationship);
  return flt_dovalid(value, call);
}

// Checks the typed text and answers whether the line may be saved with it. The text is split into
// pieces; each is converted to the item's type, validated and written back in the item's picture,
// and then they are joined again.
bool FilterLineEdit::HandleCommas(const std::string& typed) {
  // Both outcomes keep the text in the box and in Value, so a refused entry can be corrected
  // rather than typed again. Cancelling the quote question is the exception and leaves everything
  // untouched.
  auto settle = [this](const std::string& t, bool passed) {
    c_.valueText = t;
    Value = trimmedRight(t);
    return passed;
  };
  // 1. The picture and width.
  const std::string countPicture = shell::textSetting("pg_cntinpict", "999999");
  rt::Value own;
  // A line without an item, or whose item has no picture of its own, is treated like a count and
  // uses the count picture with width 10.
  const bool hasPicture = DataItem && DataItem->getProperty("FilterPicture", own);
  const std::string picture = !hasPicture                    ? countPicture
                              : beginsWith(Calculation, "Count") ? countPicture
                                                                 : text(DataItem, "FilterPicture");
  const int width = hasPicture ? static_cast<int>(model::numberProperty(DataItem, "DataWidth", 10)) : 10;
  // 2. The sample text passes as it is; the save stores it empty.
  // A blank text passes too: the accept step asks such a line at run time.
  if ((!SampleValues.empty() && typed == SampleValues) || rt::chars::trim(typed).empty()) return settle(typed, true);
  // 3. Quote marks anywhere.
  std::string value = typed;
  if (value.find_first_of("\"'[") != std::string::npos) {
    // "CANCEL" returns to the editor, an answer containing "WITHOUT" strips the quote marks, and
    // any other answer keeps the text as typed.
    const std::string answer = upper(vxflquot(std::string(rt::chars::trim(value))));
    if (answer == "CANCEL") return false;
    if (answer.find("WITHOUT") != std::string::npos) value = withoutFilterQuotes(value);
  }
  const bool between = Relationship == "Between";
  const bool list = model::isListOperator(Relationship);
  // 4. The pieces.
  std::vector<std::string> pieces = shell::splitFilterList(value);
  // Makes sure the loop below runs at least once, so that an empty text meets the same checks.
  if (pieces.empty()) pieces.push_back(std::string());
  if (between && pieces.size() > 2) {
    showListMessage(ListMessage::TooManyBetween);
    return settle(value, false);
  }
  // A long list is cut rather than refused: the first 24 pieces go on after the message, while a
  // third value for Between stops the check above.
  if (list && pieces.size() > 24) {
    showListMessage(ListMessage::TooManyInList);
    pieces.resize(24);
  }
  rt::Runtime& run = rt::current();
  const char type = firstLetter(DataItemType);
  // Date constants may be written in braces; these are dropped before the conversion.
  auto unbraced = [](std::string_view s) {
    std::string out;
    for (char ch : s)
      if (ch != '{' && ch != '}') out += ch;
    return std::string(rt::chars::trim(out));
  };
  std::vector<rt::Value> values;
  std::vector<std::string> texts;
  for (const std::string& written : pieces) {
    const std::string piece = trimmedRight(shell::filterPieceText(written));
    // 5. Converted by type; a text that is no date is the blank date.
    rt::Value v;
    if (type == 'N') {
      v = rt::valOf(piece, run.sets());
    } else if (type == 'D') {
      // Blanks and separators alone are the blank date; any other text must be a date.
      const std::string d = unbraced(piece);
      const bool blank = std::none_of(d.begin(), d.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); });
      v = blank ? rt::Value::date(0) : shell::DateTran(d);
      if (!blank && v.julianDay() == 0) {
        showListMessage(ListMessage::BadDate, d);
        return settle(value, false);
      }
    } else if (type == 'T') {
      const std::string d = unbraced(piece);
      v = rt::Value::dateTime(d.empty() ? 0 : rt::ctot(d, run.sets()));
      // A text that does not convert comes back as 0, the same as the empty value, so only a
      // non-empty text with that result is an error.
      if (!d.empty() && v.millis() == 0) {
        showListMessage(ListMessage::BadDateTime, d);
        return settle(value, false);
      }
    } else if (type == 'C' || type == 'M') {
      // The validation expression gets the value at the field's full width, as it would read it
      // from a table: with width 5, "AB" becomes "AB" and three blanks. Longer text is cut. Step 7
      // takes the blanks off again.
      std::string padded(rt::chars::slice(piece, 0, static_cast<size_t>(std::max(width, 1))));
      while (static_cast<int>(rt::chars::count(padded)) < width) padded += ' ';
      v = rt::Value::text(padded);
    } else {
      v = rt::Value::text(piece);
    }
    // 6. The item's validation expression.
    if (!ValidProc.empty() && !ValidateValue(v)) return settle(value, false);
    // 7. Character pieces lose their outer blanks; an empty one fails.
    if (type == 'C' || type == 'M') {
      const std::string bare(rt::chars::trim(v.isText() ? v.asString() : std::string()));
      if (bare.empty()) return settle(value, false);
      v = rt::Value::text(bare);
    }
    // 8. Written back by the picture.
    const std::string shown = tochar(v, "PICT", picture);
    // Numbers come back right-aligned, and their leading blanks would end up inside the joined
    // list.
    texts.push_back(v.isNumeric() && !v.isText() ? std::string(rt::chars::trim(shown)) : shown);
    values.push_back(v);
  }
  // 9. Between wants two ends in order.
  if (between) {
    if (values.size() < 2) {
      showListMessage(ListMessage::BetweenTwo);
      return settle(value, false);
    }
    // The converted values are compared, not the texts, so 9 and 10 arrive here as numbers.
    if (firstGreater(values.front(), values.back())) {
      showListMessage(ListMessage::FirstLess);
      return settle(value, false);
    }
  }
  // 10. The joined pieces.
  std::optional<std::string> written = between || list ? shell::joinFilterList(texts) : std::nullopt;
  std::string joined;
  if (written) {
    joined = *written;
  } else {
    // Used for a single value, and also when joinFilterList gives no result.
    for (size_t i = 0; i < texts.size(); ++i) joined += (i ? "," : "") + texts[i];
  }
  return settle(joined, true);
}

std::vector<std::string> FilterLineEdit::valueOptions() const {
  std::vector<std::string> entries{kValueOnly, kEmptyOption};
  if (ui::expressionBuilderAllowed()) entries.push_back(kBuildExpression);
  // Another item supplies one value, but Between needs two ends, so the entry is left out.
  if (Relationship != "Between") entries.push_back(kAnotherDataItem);
  entries.push_back(kChooseFromList);
  entries.push_back(kDynamic);
  return entries;
}

std::string FilterLineEdit::markedValueOption() const {
  if (FilterType == "Expr" || FilterType == "Expression") return kBuildExpression;
  // chooseValueOption stores this kind as "Empty", and the redraw that follows turns it into
  // "Blank" because of the relationship set with it.
  if (FilterType == "Blank") return kEmptyOption;
  if (FilterType == "Data Item") return kAnotherDataItem;
  if (FilterType == "Dynamic") return kDynamic;
  return kValueOnly;
}

void FilterLineEdit::chooseValueOption(const std::string& entry) {
  if (nRow == -1 || c_.readOnly) return;
  if (entry == kChooseFromList) {
    // The pick list fills the box, and nothing else changes.
    BrowseData();
    return;
  }
  c_.otherVisible = false;
  std::string kind = entry == kValueOnly       ? "Value"
                     : entry == kEmptyOption   ? "Blank"
                     : entry == kBuildExpression ? "Expression"
                     : entry == kAnotherDataItem ? "Data Item"
                     : entry == kDynamic       ? "Dynamic"
                                               : FilterType;
  // An empty entry keeps the current kind, and for an expression that means opening the editor on
  // it again.
  if (entry.empty() && kind == "Expr") kind = "Expression";
  const std::string former = FilterType;
  // Leaving an empty value for any other kind: the first relationship of the item's type, in place of
  // "Blank".
  if ((former == "Blank" || former == "Empty") && kind != "Blank" && !c_.relationships.empty()) applyRelationship(0);
  if (kind == "Expression") {
    std::string start = c_.valueText;
    // The sample texts must not be handed to the expression editor as if they were an expression.
    // All the character and number samples that start with "Value" or "Enter Value" are caught
    // here.
    if (beginsWith(upper(start), "ENTER VALUE") || beginsWith(upper(start), "VALUE")) start.clear();
    const rt::FunctionInfo* editor = rt::functions().find("VXEDTEXP");
    if (!editor) {
      query::notAvailable("The expression editor");
    } else {
      // The editor works on a variable by name, so the text is passed in fl_val. The frame keeps
      // this fl_val apart from one that a caller may have, and it goes when the block ends.
      auto frame = rt::current().names().pushFrame();
      rt::current().names().declarePrivate("fl_val");
      rt::current().names().assign("fl_val", rt::Value::text(start));
      std::vector<rt::CallArg> args(4);
      args[0].value = rt::Value::text("fl_val");
      args[1].value = rt::Value::text("Filter");
      args[2].value = rt::Value::logical(false);
      args[3].value = rt::Value::text(std::string(1, firstLetter(DataItemType)));
      editor->fn(args);
      const rt::Variable* v = rt::current().names().find("fl_val");
      // If the variable is gone or no longer holds text, the starting text is kept.
      const std::string left = v && v->value.isText() ? v->value.asString() : start;
      Value = trimmedRight(left);
      c_.valueText = left;
      // An expression supplies the value itself, so the line is no longer asked at run time.
      Runtime = c_.ask = false;
      FilterType = "Expr";
      showingSample = false;
    }
  } else if (kind == "Data Item") {
    c_.otherVisible = true;
    c_.valueVisible = false;
    c_.valueMaxLength = 0;
    // Nothing is selected yet. accept() refuses -1 with a message, whereas entry 0, the prompt,
    // would count as choosing nothing and cancel the line.
    c_.otherItem = -1;
    FilterType = "Data Item";
  } else if (kind == "Value" || kind == "Dynamic") {
    c_.valueVisible = true;
    // The box then held nothing usable as a value: an empty text, another item's name or an
    // expression. Going between "Value" and "Dynamic" does not clear it here.
    if (former == "Blank" || former == "Empty" || former == "Data Item" || beginsWith(former, "Expr")) {
      Value.clear();
      c_.valueText.clear();
    }
    if (kind == "Dynamic") Value = c_.valueText = "(dynamic)";
    FilterType = kind;
  } else if (kind == "Blank") {
    c_.valueVisible = false;
    // The relationship is changed too, because showLine derives the kind from it and would
    // otherwise turn the line back into a value.
    Relationship = "Blank";
    selectRelationship("Blank");
    Value.clear();
    c_.valueText.clear();
    FilterType = "Empty";
  }
  if (kind == "Data Item") {
    // ShowRow would pick the list's first entry; the user chooses from the open list instead.
    if (host_) host_->ShowChanges();
    return;
  }
  ShowRow(nRow);
  if (host_) host_->ShowChanges();
}

// ---- the user's changes ---------------------------------------------------------------------------------

void FilterLineEdit::chooseItem(int entry) {
  c_.dropDownAgain = false;
  if (nRow == -1 || c_.readOnly || entry < 0 || entry >= static_cast<int>(c_.items.size())) return;
  // A copy, not a reference: buildItems clears the list, and LoadItem may do so as well, which
  // would leave a reference dangling.
  const FilterItemEntry chosen = c_.items[static_cast<size_t>(entry)];
  if (chosen.separator) return;
  if (chosen.heading) {
    // A heading that reads "(show)" expands its group; the expanded "Other Data Items ---" collapses.
    expanded_ = chosen.text.find("(show)") != std::string::npos ? chosen.name : std::string();
    buildItems(expanded_);
    c_.item = 0;
    // Rebuilding has moved the entries, so the heading is found again by its name and stays
    // selected.
    for (size_t i = 0; i < c_.items.size(); ++i)
      if (c_.items[i].heading && c_.items[i].name == chosen.name) c_.item = static_cast<int>(i);
    // Tells the host to open the list again, as choosing a heading is only a step on the way to an
    // item.
    c_.dropDownAgain = true;
    ShowValue();
    return;
  }
  c_.item = entry;
  // Set before LoadItem, because findColumn and the hidden column it may add both use this name.
  DataItemName = chosen.name;
  if (!LoadItem(chosen.text, chosen.calculation)) {
    CancelFilter();
    Updated = true;
    if (host_) host_->ShowChanges();
    return;
  }
  ShowValue();
  ShowRow(nRow);
}

void FilterLineEdit::pressIs() {
  if (nRow == -1 || c_.readOnly) return;
  // The caption is tested because it has two wordings; the member takes just "Is" or "Is Not".
  // With Contains, "Does" thus becomes "Is Not", and the redraw shows it as "Does not".
  if (c_.isCaption == "Is" || c_.isCaption == "Does")
    Is = "Is Not";
  else if (c_.isCaption == "Is Not" || c_.isCaption == "Does not")
    Is = "Is";
  ShowRow(nRow);
}

void FilterLineEdit::applyRelationship(int entry) {
  // The caller must have checked that `entry` lies within the list.
  const std::string& chosen = c_.relationships[static_cast<size_t>(entry)];
  c_.relationship = entry;
  // For a logical item the relationship is the answer, so the value follows it.
  if (Logical) Value = chosen;
  Relationship = heldRelationship(chosen);
}

void FilterLineEdit::chooseRelationship(int entry) {
  if (nRow == -1 || c_.readOnly || entry < 0 || entry >= static_cast<int>(c_.relationships.size())) return;
  applyRelationship(entry);
  ShowRow(nRow);
}

void FilterLineEdit::setAsk(bool on, bool byUser) {
  if (nRow == -1 || c_.readOnly) return;
  c_.ask = on;
  Runtime = on;
  // An asked line is asked for its value at least, as the line's own rule has it.
  Modify = model::modifyAfterAsk(Modify, on);
  c_.valueTooltip = Runtime ? "Enter the default value for the ask at runtime filter condition"
                            : "Enter the value for the filter condition";
  // accept() calls this with byUser false just before saving, when a redraw would only put the
  // sample text back into the empty box.
  if (byUser) ShowRow(nRow);
}

void FilterLineEdit::chooseRuntime(int entry) {
  if (nRow == -1 || c_.readOnly || entry < 0 || entry >= static_cast<int>(c_.runtimeEntries.size())) return;
  c_.runtimeEntry = entry;
  const std::string& chosen = c_.runtimeEntries[static_cast<size_t>(entry)];
  if (chosen == kValueRequired) {
    Required = true;
    // With this setting the next redraw no longer offers kAnyPart, which is added only when Modify
    // starts with "Yes".
    Modify = "Val";
  } else if (chosen == kValueOptional) {
    Required = false;
    Modify = "Val";
  }
}

// Runs as the value box gets the focus and answers whether it may be entered. A sample text is
// taken out first, so that the user types into an empty box.
bool FilterLineEdit::enterValue() {
  if (rt::current().hasHost()) rt::current().host().setStatus(c_.valueTooltip);
  if (showingSample && c_.valueText == SampleValues) {
    c_.valueText.clear();
    showingSample = false;
  }
  const std::string when(rt::chars::trim(WhenProc));
  if (when.empty() || nRow == -1) return true;
  // This entry condition is not evaluated; it opens the pick list, and the box may be entered
  // afterwards whatever was chosen.
  if (beginsWith(upper(when), "WHENSAMP")) {
    BrowseData();
    return true;
  }
  // The item's entry condition, evaluated without effects; one that cannot be evaluated lets the box be
  // entered.
  try {
    const rt::Value v = rt::evaluatePure(when);
    // Only a logical false keeps the user out; any other type of result lets the box be entered.
    return v.type() != rt::Type::Logical || v.asLogical();
  } catch (const rt::Error&) {
    return true;
  }
}

void FilterLineEdit::leaveValue(const std::string& typed) {
  // lNoValid is set while the zoom window or the pick list is open. The box loses the focus then
  // too, and storing its text at that moment would interfere with the result that is about to
  // arrive.
  if (nRow == -1 || c_.readOnly || lNoValid) return;
  c_.valueText = typed;
  Value = trimmedRight(typed);
  showingSample = false;
}

std::vector<std::string> FilterLineEdit::valueBoxMenu() const {
  std::vector<std::string> entries{kZoomValue};
  if (vxselectvalues) entries.push_back(kChooseFromBoxList);
  return entries;
}

void FilterLineEdit::chooseValueBoxMenu(const std::string& entry) {
  if (entry == kZoomValue)
    ZoomValue();
  else if (entry == kChooseFromBoxList && vxselectvalues)
    BrowseData();
}

void FilterLineEdit::ZoomValue() {
  if (nRow == -1 || c_.readOnly || !host_) return;
  lNoValid = true;
  const std::optional<std::string> after =
      host_->zoomValue(trimmedRight(c_.valueText), c_.valueFormat.find('!') != std::string::npos);
  lNoValid = false;
  // No result means the user gave up, and the box keeps its text. An emptied text is a result and
  // is stored.
  if (!after) return;
  c_.valueText = *after;
  Value = trimmedRight(*after);
  showingSample = false;
}

// ---- the pick list --------------------------------------------------------------------------------------

namespace {

PickListReader& pickListReader() {
  // A function-local static is created on first use, so it does not depend on the order in which
  // files are initialised.
  static PickListReader reader;
  return reader;
}

// A listed value that counts as empty: blank text, zero, the blank date.
bool emptyListed(const rt::Value& v) {
  if (v.isUndefined() || v.isNull()) return true;
  if (v.isText()) return rt::chars::trim(v.asString()).empty();
  if (v.type() == rt::Type::Date) return v.julianDay() == 0;
  if (v.type() == rt::Type::DateTime) return v.millis() == 0;
  if (v.isNumeric()) return v.asNumber() == 0;
  return false;
}

// A driver's message without the driver's own bracketed prefixes.
std::string driverMessage(const std::string& error) {
  // The text after the last bracket is the message proper: "[Driver][Server]Login failed" gives
  // "Login failed". An error without brackets is returned whole.
  const size_t last = error.rfind(']');
  return last == std::string::npos ? error : std::string(rt::chars::trim(error.substr(last + 1)));
}

}  // namespace

PickListReader setPickListReader(PickListReader reader) {
  // Returns the reader that was set before, so a caller can put it back. An empty reader makes
  // BrowseData use openLookupValues.
  return std::exchange(pickListReader(), std::move(reader));
}

// Lets the user pick values from the item's own data and puts them into the box. The returned text
// is the reason for a failed fetch; it is empty after a choice, after a cancelled list, and when
// the item has no list to offer.
std::string FilterLineEdit::BrowseData() {
  // 1. Only an item that offers a list of its values, and has an expression to list.
  if (nRow == -1 || c_.readOnly || !DataItem || !flag(DataItem, "FilterValidateList")) return {};
  const std::string expression(rt::chars::trim(text(DataItem, "ReportExpression")));
  if (expression.empty()) return {};
  const std::string alias1(rt::chars::trim(text(DataItem, "Alias1"))), alias2(rt::chars::trim(text(DataItem, "Alias2")));
  const std::string file1(rt::chars::trim(text(DataItem, "File1"))), file2(rt::chars::trim(text(DataItem, "File2")));
  // 2. Without a table there is nothing to list.
  if (alias1.empty() && alias2.empty() && file1.empty() && file2.empty()) {
    message(kConfigurationError,
            "The data item to filter on must have an Alias and a File. Please edit the data item and add these "
            "values in order to use this feature.");
    return {};
  }
  // 3. The remote connection, or the item's tables opened here.
  shell::vxsqlconmgr* mgr = shell::sqlManager();
  const int connection = mgr ? mgr->nConnection() : 0;
  rt::Session& session = rt::session();
  // The tables opened for the list are closed again afterwards.
  std::vector<std::string> opened;
  if (connection <= 0)
    for (const auto& [file, alias] : {std::pair{file1, alias1}, {file2, alias2}}) {
      // A table that is already open is used as it stands and is not noted in `opened`, so it
      // stays open afterwards too.
      if (alias.empty() || session.find(alias)) continue;
      opened.push_back(alias);
      bool wasOpen = true;
      std::string collected;
      shell::vxuserfl(file, alias, wasOpen, false, collected);
    }
  // 4. The distinct values of the item's expression over its first table, in their order. The names and the
  // expression are the dictionary's, checked before they go into the statement.
  LookupSettings s;
  // A remote statement needs the table's file name, while a local one goes through the alias
  // opened above.
  s.cAlias = connection > 0 && !file1.empty() ? file1 : alias1;
  s.cFile = file1;
  s.cFieldDef = expression;
  const std::string field(rt::chars::trim(text(DataItem, "FieldName")));
  s.cField = field.empty() ? "brwvalue" : field;
  s.cTmpAlias = kPickListCursor;
  rt::Host* screen = rt::current().hasHost() ? &rt::current().host() : nullptr;
  if (screen) {
    rt::WaitRequest wait;
    wait.text = kRetrievingData;
    wait.wait = false;
    screen->waitWindow(wait);
  }
  // A cursor left by an earlier list still holds this alias, so it is closed before a new one is
  // made.
  if (rt::WorkArea* former = session.find(kPickListCursor)) session.close(former->number());
  std::string reason;
  std::shared_ptr<shell::ValueSource> values =
      pickListReader() ? pickListReader()(s, connection, reason) : openLookupValues(s, connection, true, reason);
  // Everything is read now, because the tables behind the values are closed a few lines below.
  if (values) values->fetchAll();
  if (screen) screen->clearWait();
  for (const std::string& alias : opened)
    if (rt::WorkArea* a = session.find(alias)) session.close(a->number());
  // 5. A failed fetch opens no list; its reason is shown.
  if (!values) {
    // The reason may be empty even though the fetch failed, so a general text stands in for it.
    reason = driverMessage(reason.empty() ? std::string("The list could not be read.") : reason);
    showLookupFailure(reason);
    return reason;
  }
  // The selected entry of the list is preferred, with the member as the fallback in the same
  // wording.
  const std::string shownRel = c_.relationship >= 0 && c_.relationship < static_cast<int>(c_.relationships.size())
                                   ? c_.relationships[static_cast<size_t>(c_.relationship)]
                                   : shownRelationship(Relationship);
  const bool between = shownRel == "Between";
  std::string answer;
  // Set until the window has closed, so that leaveValue does not store the box's old text
  // meanwhile.
  lNoValid = true;
  if (between || model::isListOperator(shownRel)) {
    // 6. The In the List picker, with the values in the box chosen already.
    std::vector<std::string> available, chosen;
    for (size_t i = 0; i < values->count(); ++i)
      if (!emptyListed(values->value(i))) available.push_back(std::string(rt::chars::trim(values->text(i))));
    // A sample such as "Item 1,Item 2,..." must not turn up among the chosen values.
    if (!showingSample)
      for (const std::string& piece : shell::splitFilterList(c_.valueText)) {
        const std::string t(rt::chars::trim(shell::filterPieceText(piece)));
        if (!t.empty()) chosen.push_back(t);
      }
    const std::string picked = vxinthelist(valueText(available), valueText(chosen), between ? 2 : 0, true);
    // Without a joined text the answer stays empty, which leaves the box unchanged below.
    if (std::optional<std::string> joined = shell::joinFilterList(valueLines(picked)); joined && !joined->empty())
      answer = *joined;
  } else if (host_) {
    // 7. The Data Item Values list, titled with the item.
    const std::string title = c_.item >= 0 && c_.item < static_cast<int>(c_.items.size())
                                  ? c_.items[static_cast<size_t>(c_.item)].text
                                  : DataItemCaption;
    answer = host_->selectValue(title, values);
  }
  lNoValid = false;
  values->close();
  // An empty answer means nothing was picked, so the earlier value survives.
  if (!answer.empty()) {
    c_.valueText = answer;
    Value = trimmedRight(answer);
    showingSample = false;
  }
  return {};
}

void FilterLineEdit::chooseOtherItem(int entry) {
  if (nRow == -1 || c_.readOnly || entry < 0 || entry >= static_cast<int>(c_.otherItems.size())) return;
  c_.otherItem = entry;
  // For this kind of line the value is the other item's name. Choosing the prompt stores its text
  // as well, but choosingNothing() keeps that from being saved.
  Value = c_.otherItems[static_cast<size_t>(entry)];
  c_.valueText = Value;
}

// ---- accept, save and discard -----------------------------------------------------------------------------

bool FilterLineEdit::choosingNothing() const {
  // Index -1 is not counted here, so accept() can ask for a choice instead of silently dropping
  // the line.
  const bool noOther = c_.otherVisible &&
                       c_.otherItem >= 0 && (c_.otherItem == 0 || c_.otherItems[static_cast<size_t>(c_.otherItem)] == kSelectAnotherItem);
  return trimmedRight(DataItemCaption) == kChooseItem || noOther;
}

void FilterLineEdit::accept() {
  if (nRow == -1) return;
  // A locked line is closed in the same way as one without an item, and nothing is written.
  if (choosingNothing() || c_.readOnly) {
    CancelFilter();
    return;
  }
  // A line compared with another item whose list has nothing chosen would keep the box's earlier text
  // as that item's name.
  if (c_.otherVisible && c_.otherItem < 0) {
    message(kChooseOtherItem, "Please choose the data item to compare with from the list.");
    return;
  }
  // Another item's name or an expression is not a typed value, so it is neither split nor
  // validated. If the check refuses the text, the editor stays open on the line.
  if (FilterType != "Data Item" && !beginsWith(FilterType, "Expr") && !HandleCommas(c_.valueText)) return;
  const bool emptyKind = FilterType == "Blank" || FilterType == "Empty";
  const bool emptyTest = Relationship == "Blank" || Relationship == "Empty" || Relationship == "Null";
  // A line that needs a value but has none is turned into one asked at run time. Logical items and
  // tests for blank or null are complete without a value.
  if (trimmedRight(c_.valueText).empty() && !Logical && !emptyKind && !emptyTest) setAsk(true, false);
  if (beginsWith(FilterType, "Expr"))
    message(kExpressionInFilter,
            "This filter line uses an expression. Please be sure that the value displayed is declared as a "
            "variable when the request is run.",
            {}, "INFO.BMP");
  if (SaveFilter()) hide();
}

// Writes the members into the request and closes the line. True means the line was handled and
// accept() may hide the editor; false means that no line was open or nothing had been chosen.
bool FilterLineEdit::SaveFilter() {
  if (nRow == -1) return false;
  if (choosingNothing()) {
    CancelFilter();
    return false;
  }
  // The sample was only a hint, so the line is stored with an empty value.
  if (showingSample) {
    Value.clear();
    c_.valueText.clear();
    showingSample = false;
  }
  std::string squeezed;
  for (char ch : Value)
    if (ch != ' ') squeezed += ch;
  // Blank dates are stored as an empty value. Value has lost its trailing blanks, so two are added
  // to make "  /  /" match the pattern. The squeezed text catches a Between of two blank dates,
  // which reduces to "//,//".
  if (beginsWith(Value + "  ", "  /  /  ") || beginsWith(squeezed, "//,//")) {
    Value.clear();
    c_.valueText.clear();
  }
  if (oRequest && nRow > 0 && !c_.readOnly) {
    auto filters = oRequest->filters();
    auto groups = oRequest->groupFilters();
    // Choosing a summary item turns a record line into a group line, and the reverse happens
    // below. The line is removed from one list and appended to the other, and nRow is set to its
    // new position so that the writes below reach the right line.
    if (lGrouped && !GroupFilter) {
      filters->remove(rt::Value::number(nRow));
      groups->additem(DataItemCaption, Is, Relationship, Value, Runtime);
      nRow = static_cast<int>(groups->Count());
      GroupFilter = true;
    } else if (!lGrouped && GroupFilter) {
      groups->remove(rt::Value::number(nRow));
      filters->additem(DataItemCaption, Is, Relationship, Value, Runtime);
      nRow = static_cast<int>(filters->Count());
      GroupFilter = false;
    }
    rt::ObjectRef line = GroupFilter ? groups->line(static_cast<size_t>(nRow)) : filters->line(static_cast<size_t>(nRow));
    if (line) {
      // A count line has no item, which the request's line stores as a logical false.
      put(line, "DataItem", DataItem ? rt::Value::object(DataItem) : rt::Value::logical(false));
      putText(line, "DataItemName", DataItemCaption);
      putText(line, "Not", Is);
      // A logical answer is stored as a comparison with "Yes" or "No"; LoadItem turns it back when
      // the line is opened.
      putText(line, "Relationship", Logical ? "Equal To" : Relationship);
      putText(line, "Value", Logical ? Relationship : Value);
      put(line, "Runtime", rt::Value::logical(Runtime));
      putText(line, "Type", FilterType);
      putText(line, "Modify", Modify);
      put(line, "Required", rt::Value::logical(Required));
      putText(line, "Calculation", Calculation);
    }
    // The request's list of its filters follows the lines.
    oRequest->listFilters();
  }
  lAdding = lGrouped = false;
  // From here on no line is open, so late events from the controls are ignored and the next
  // ShowRow reads its line afresh.
  nRow = -1;
  Updated = true;
  if (host_) host_->clearInFilter();
  return true;
}

void FilterLineEdit::CancelFilter() {
  // Only a line the host has just added goes; an existing line stays as it was.
  if (lAdding && oRequest && nRow > 0 && !c_.readOnly) {
    // nRow counts within its own list, so the flag must pick the list the line belongs to.
    if (GroupFilter)
      oRequest->groupFilters()->remove(rt::Value::number(nRow));
    else
      oRequest->filters()->remove(rt::Value::number(nRow));
  }
  lAdding = lGrouped = false;
  nRow = -1;
  // Callers that changed something else, such as showLine after a failed load, set this again
  // afterwards.
  Updated = false;
  FilterType.clear();
  hide();
}

void FilterLineEdit::Destroy() {
  // Gives up the editor's hold on the request and the item. Without a request, ShowRow answers
  // false.
  oRequest = nullptr;
  DataItem = nullptr;
}

}  // namespace editor
