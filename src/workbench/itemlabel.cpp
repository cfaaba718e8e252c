/*
 * Builds the menu for one column of a request, found by its position from 1, and carries out the
 * changes that an entry or a drop asks for. No state is kept here: a change looks the column up in
 * the request again and gives up when the position is gone. Grouping, filtering and line moves run
 * through afterColumnMenu, whose result tells the caller what to show or reload; removing and
 * hiding are calls of their own. columnSnapshot must be taken before a change, since
 * columnsChanged compares it with the request afterwards.
 */
#include "workbench/itemlabel.h"

#include "model/crqstfilter.h"
#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"
#include "workbench/detailband.h"
#include "workbench/reqprops.h"

namespace workbench {

namespace {

std::string trimmed(const std::string& s) {
  return std::string(rt::chars::trim(s));
}

bool itemsLocked(const model::orequest& r) {
  return model::partLocked(r, "LockDataItems");
}

bool labelRequest(const model::orequest& r) {
  return model::beginsWith(trimmed(r.text("RequestType")), "Label");
}

// Positions below 1 are turned away before the cast, as -1 would become a huge size_t. Callers
// must test the result for null.
std::shared_ptr<model::crqstitem> columnAt(const model::orequest& r, int nItem) {
  auto columns = r.columns();
  if (!columns || nItem < 1) return nullptr;
  return columns->column(static_cast<size_t>(nItem));
}

std::string itemName(const model::crqstitem& c) {
  return trimmed(c.text("DataItemName"));
}

bool memoItem(const model::crqstitem& c) {
  return rt::chars::upper(trimmed(c.text("FieldType"))).starts_with("M");
}

rt::Value number(size_t n) {
  return rt::Value::number(static_cast<double>(n));
}

// The menu with the separators that would stand together, first or last taken out.
std::vector<ColumnMenuEntry> tidied(std::vector<ColumnMenuEntry> entries) {
  // For example, separator, Remove, separator, separator, Group, separator comes out as Remove,
  // separator, Group.
  std::vector<ColumnMenuEntry> out;
  for (ColumnMenuEntry& e : entries) {
    const bool separator = e.entry == ColumnEntry::Separator;
    if (separator && (out.empty() || out.back().entry == ColumnEntry::Separator)) continue;
    out.push_back(std::move(e));
  }
  if (!out.empty() && out.back().entry == ColumnEntry::Separator) out.pop_back();
  return out;
}

// A sort line already on the item is reused, so grouping twice does not add a second one. The
// column is hidden only once a line is there; otherwise its Hidden stays as it was.
ColumnChange group(model::orequest& r, model::crqstitem& column) {
  auto sorts = r.sorts();
  const std::string name = itemName(column);
  if (!sorts || name.empty() || model::partLocked(r, "LockSorts")) return {};
  std::shared_ptr<model::crqstsortline> line;
  for (size_t n = 1; n <= sorts->Count() && !line; ++n) {
    auto l = std::dynamic_pointer_cast<model::crqstsortline>(sorts->line(n));
    if (l && model::sameName(l->dataItemName(), name)) line = l;
  }
  if (!line) {
    const size_t before = sorts->Count();
    sorts->additem(name, "A");
    // Only a grown count shows that additem added a line, and the last line is then taken as the
    // new one. Without this test a line on another item could be grouped.
    if (sorts->Count() > before)
      line = std::dynamic_pointer_cast<model::crqstsortline>(sorts->line(sorts->Count()));
  }
  if (!line) return {};
  if (!line->grouped()) line->setGrouped(true);
  column.setProperty("Hidden", rt::Value::logical(true));
  return {4, false, true};
}

ColumnChange filter(model::orequest& r, const model::crqstitem& column) {
  auto filters = r.filters();
  const std::string name = itemName(column);
  if (!filters || name.empty() || model::partLocked(r, "LockFilters")) return {};
  // itemused gives 0 when no line is on the item, otherwise the position that remove takes. The
  // loop asks anew after each removal because the lines behind the removed one move up.
  if (filters->itemused(name) > 0) {
    // Every line on the item goes, not only the first.
    while (size_t n = filters->itemused(name)) filters->remove(number(n));
    return {0, false, true};
  }
  filters->additem(name, "Is", "Like", "", true);
  // Of the changes made here, only a new filter sets refresh as well as requery.
  return {3, true, true};
}

}  // namespace

std::shared_ptr<model::crqstitem> labelColumn(const model::orequest& request, int nItem,
                                              const std::string& dataItem) {
  auto c = columnAt(request, nItem);
  if (!c || !model::sameName(itemName(*c), trimmed(dataItem))) return nullptr;
  return c;
}

std::vector<ColumnMenuEntry> columnMenu(const model::orequest& r, int nItem, const std::string& dataItem,
                                        bool workbenchShown) {
  auto c = labelColumn(r, nItem, dataItem);
  if (!c) return {};
  const bool hasItem = c->DataItem() != nullptr;
  const bool calculated = !trimmed(c->text("Calculation")).empty();
  const bool labels = labelRequest(r);
  const bool dictionary = rightInForce(r, "AccessDataItems");
  const bool locked = itemsLocked(r);
  auto filters = r.filters();
  const bool filtered = hasItem && filters && filters->itemused(itemName(*c)) > 0;

  std::vector<ColumnMenuEntry> m;
  auto add = [&](ColumnEntry e, std::string text, char key = 0, bool enabled = true) {
    m.push_back({e, std::move(text), key, enabled, false});
  };
  // A default entry is already a Separator. They can be placed freely, since tidied drops those
  // left over when a right or a lock takes out a whole section.
  auto separator = [&] { m.push_back({}); };
  add(ColumnEntry::Workbench, workbenchShown ? "Hide Workbench" : "Show Workbench");
  separator();
  add(ColumnEntry::Appearance, "Change Appearance...", 'C');
  m.back().isDefault = true;
  if (dictionary) add(ColumnEntry::EditDataItem, "Edit Data Item...", 'E', hasItem && !calculated);
  add(ColumnEntry::LinkedReport,
      trimmed(c->text("LinkedReport")).empty() ? "Add Linked Report..." : "Edit Linked Report...");
  separator();
  if (!locked) {
    add(ColumnEntry::Remove, "Remove");
    if (hasItem && rightInForce(r, "AllowHide"))
      add(ColumnEntry::HideShow, c->flag("Hidden") ? "Show" : "Hide");
    // On a label request the entry stays but is disabled, as the label's layout goes by the
    // column's Line and not by Line2.
    if (labels)
      add(ColumnEntry::MoveLine, "Move", 0, false);
    else
      add(ColumnEntry::MoveLine, c->flag("Line2") ? "Move to main line" : "Move to second line");
  }
  separator();
  if (!model::partLocked(r, "LockSorts"))
    add(ColumnEntry::Group, "Group", 0, !labels && hasItem && !memoItem(*c));
  // A column without a data item (a text or count column) has nothing to filter on.
  if (!model::partLocked(r, "LockFilters"))
    add(ColumnEntry::Filter, filtered ? "Remove Filter" : "Filter", 0, hasItem);
  separator();
  if (offersNewDataItem(r)) add(ColumnEntry::NewDataItem, "Create New Data Item...");
  return tidied(std::move(m));
}

bool appearanceWritable(const model::orequest& request) {
  return !itemsLocked(request);
}

ColumnSnapshot columnSnapshot(const model::orequest& request, int nItem) {
  ColumnSnapshot s;
  if (auto columns = request.columns()) s.columns = columns->Count();
  if (auto c = columnAt(request, nItem)) s.hidden = c->flag("Hidden");
  return s;
}

// A changed order or Line2 alone goes unnoticed. A position that is gone counts as not hidden, so
// removing the last column shows through the count.
bool columnsChanged(const ColumnSnapshot& before, const model::orequest& request, int nItem) {
  const ColumnSnapshot now = columnSnapshot(request, nItem);
  return now.columns != before.columns || now.hidden != before.hidden;
}

bool removeColumn(model::orequest& request, int nItem) {
  if (itemsLocked(request) || !columnAt(request, nItem)) return false;
  return request.columns()->remove(rt::Value::number(nItem));
}

bool switchHidden(model::orequest& request, int nItem) {
  auto c = columnAt(request, nItem);
  if (!c || !c->DataItem() || itemsLocked(request)) return false;
  return c->setProperty("Hidden", rt::Value::logical(!c->flag("Hidden")));
}

// The conditions that disable these entries in the menu are tested again here; the sort and filter
// locks are tested inside group and filter.
ColumnChange afterColumnMenu(model::orequest& request, int nItem, ColumnEntry entry) {
  auto c = columnAt(request, nItem);
  if (!c) return {};
  switch (entry) {
    case ColumnEntry::Group:
      if (labelRequest(request) || !c->DataItem() || memoItem(*c)) return {};
      return group(request, *c);
    case ColumnEntry::Filter:
      return c->DataItem() ? filter(request, *c) : ColumnChange{};
    case ColumnEntry::MoveLine:
      if (labelRequest(request) || itemsLocked(request)) return {};
      c->setProperty("Line2", rt::Value::logical(!c->flag("Line2")));
      return {0, false, true};
    default:
      return {};
  }
}

bool moveColumnOnto(model::orequest& request, int from, int to) {
  auto columns = request.columns();
  if (!columns || from == to || itemsLocked(request) || !columnAt(request, from) || !columnAt(request, to))
    return false;
  return columns->moveitem(rt::Value::number(from), rt::Value::number(to));
}

int dropItemsOnColumn(model::orequest& request, bool& autoSecondLine, const std::vector<std::string>& names,
                      int target, const OversizedQuestion& ask) {
  auto columns = request.columns();
  if (!columns || itemsLocked(request) || !columnAt(request, target)) return 0;
  int added = 0;
  for (const std::string& name : names) {
    // A blank name is passed over, while a refused one ends the loop and keeps the columns already
    // added.
    if (model::trimmedRight(name).empty()) continue;
    // Read before the add, as this is the position the appended column will have. With 5 columns
    // and target 2, the first name lands at 6 and moves to 2, pushing the target to 3; the second
    // lands at 7 and moves to 3.
    const size_t at = columns->Count() + 1;
    if (!addDataItem(request, autoSecondLine, name, {}, ask).added) break;
    // In the list's order: each one after those dropped before it, all before the target.
    columns->moveitem(number(at), rt::Value::number(target + added));
    ++added;
  }
  return added;
}

// The half is a whole-number division: at a width of 41 it is 20, so x = 19 shows the arrow and x
// = 20 the plus.
const char* dragCue(int x, int width) {
  return x < width / 2 ? "LEFTARROW.BMP" : "ADD.BMP";
}

}  // namespace workbench
