/*
 * Turns a request's record and group filter lines into numbered display rows and carries out the
 * list's edits on the underlying collections. Each line row remembers its position in its own
 * collection, because hidden lines and the group header make row numbers differ from collection
 * numbers. Edits look up a row, change the collection through that position and then call fill,
 * which rebuilds the rows. Pointers to rows are therefore valid only until the next fill. The
 * request is the only lasting store; the rows are derived from it.
 */
#include "workbench/filterlist.h"

#include <algorithm>
#include <cctype>

#include "model/crqstfilter.h"
#include "model/crqstfltline.h"
#include "model/crqstitem.h"
#include "model/orequest.h"
#include "model/partlock.h"

namespace workbench {

namespace {

// Strips spaces only; tabs and line breaks stay. Text made up of spaces gives an empty string.
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Searching backwards from position 0 can match only at the start, so this is a case-sensitive
// prefix test.
bool beginsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::shared_ptr<model::crqstfltline> asLine(const rt::ObjectRef& o) {
  return std::dynamic_pointer_cast<model::crqstfltline>(o);
}

// Whether a line of a collection is listed: filter-bar markers and the editor's unsaved new line are not.
bool listed(const model::crqstfltline& l) {
  const std::string caption = l.caption();
  if (beginsWith(caption, "*Group Filter")) return false;
  // All three conditions are needed: once the new line has a data item or another name, it is
  // listed like any other.
  if (!l.dataItem() && trim(caption) == kNewFilterItem && trim(l.dataItemName()) == kNewFilterItem) return false;
  return true;
}

// `index` is the line's position in its collection, counted from 1 and including lines that are
// not listed. The five columns are item, is or is not, relationship, value and the run-time
// prompt.
FilterRow lineRow(const model::crqstfltline& l, int index, bool grouped) {
  FilterRow row;
  row.grouped = grouped;
  row.index = index;
  row.type = l.dataItemType();
  row.columns.assign(5, std::string());
  // A record line without a data item, such as an Or or a parenthesis, has only its caption to
  // show. Group lines go on, as their text comes from the item name.
  if (!grouped && !l.dataItem()) {
    row.columns[0] = trim(l.caption());
    return row;
  }
  const std::string rel = trim(l.relationship());
  const bool contains = rel == "Contains";
  const bool logical = !grouped && row.type == "L";
  // The calculation is put in front only when it is not there yet: "Sum" with "Amount" shows "Sum
  // of Amount", and a name that already reads "Sum of Amount" is kept.
  row.columns[0] = trim(l.dataItemName());
  // A summary line names its calculation with the item, as the item list offers it.
  if (const std::string calc = trim(l.calculation()); grouped && !calc.empty() && !beginsWith(row.columns[0], (calc + " of ").c_str()))
    row.columns[0] = calc + " of " + row.columns[0];
  if (grouped && FilterListLogic::isParen(row.columns[0])) return row;
  const std::string is = trim(l.notText());
  // "Contains" is split over two columns to read as a sentence: "Is Not" with "Contains" shows
  // "Does Not" and "Contain".
  row.columns[1] = contains ? (is == "Is Not" ? "Does Not" : "Does") : is;
  // For a logical item the value stands in the relationship column, and the value column stays
  // empty.
  row.columns[2] = logical ? trim(l.value()) : contains ? "Contain" : rel;
  const bool noValue = logical || (!grouped && (rel == "Empty" || rel == "Blank" || rel == "Null"));
  row.columns[3] = noValue ? std::string() : l.value();
  if (l.runtime()) row.columns[4] = std::string(grouped ? "  " : "") + (l.required() ? "(ask) Value Required" : "(ask) Value Optional");
  return row;
}

}  // namespace

void FilterListLogic::setRequest(std::shared_ptr<model::orequest> request) {
  request_ = std::move(request);
  fill();
}

bool FilterListLogic::hasCollections() const {
  return request_ && request_->filters() && request_->groupFilters();
}
bool FilterListLogic::hasDataItems() const {
  return request_ && request_->columns() && request_->columns()->Count() > 0;
}
bool FilterListLogic::hasRecordLines() const {
  return hasCollections() && request_->filters()->Count() > 0;
}
// The caller does not own the pointer and must know that both collections exist. Holding a row of
// kind Line is enough, since fill makes such rows only when hasCollections is true.
model::FilterLines* FilterListLogic::lines(bool grouped) const {
  if (grouped) return request_->groupFilters().get();
  return request_->filters().get();
}
bool FilterListLogic::locked() const { return request_ && model::partLocked(*request_, "LockFilters"); }

bool FilterListLogic::isOr(const std::string& text) { return lower(trim(text)) == "or"; }
bool FilterListLogic::isParen(const std::string& text) {
  const std::string t = trim(text);
  return t == "(" || t == ")";
}

// The pointer goes into rows_, so it must not be used after fill. Numbers outside the list,
// including 0 for no selection, give null.
const FilterRow* FilterListLogic::row(int n) const {
  return n >= 1 && n <= rowCount() ? &rows_[static_cast<size_t>(n - 1)] : nullptr;
}
// Headers and placeholders give empty text, so they never pass for an Or or a parenthesis.
std::string FilterListLogic::rowText(int n) const {
  const FilterRow* r = row(n);
  return r && r->kind == FilterRow::Kind::Line ? trim(r->columns[0]) : std::string();
}
bool FilterListLogic::isOrRow(int n) const { return isOr(rowText(n)); }
bool FilterListLogic::isParenRow(int n) const { return isParen(rowText(n)); }

void FilterListLogic::fill() {
  rows_.clear();
  nGroupLine = 0;
  if (hasCollections()) {
    const auto& records = request_->filters()->lines();
    for (size_t i = 0; i < records.size(); ++i)
      if (auto l = asLine(records[i]); l && listed(*l)) rows_.push_back(lineRow(*l, static_cast<int>(i + 1), false));
    const auto& groups = request_->groupFilters()->lines();
    // The header depends on the collection having lines at all, so it can appear with no rows
    // below it when none of them is listed.
    if (!groups.empty()) {
      FilterRow header;
      header.kind = FilterRow::Kind::Header;
      header.columns = {kGroupFiltersHeader, "", "", "", ""};
      rows_.push_back(header);
      // Taken right after the push, the count is the header's own row number.
      nGroupLine = rowCount();
      for (size_t i = 0; i < groups.size(); ++i)
        if (auto l = asLine(groups[i]); l && listed(*l)) rows_.push_back(lineRow(*l, static_cast<int>(i + 1), true));
    }
  }
  // With collections but neither data items nor lines, the list stays completely empty and
  // rowCount is 0.
  if (rows_.empty() && (hasDataItems() || !hasCollections())) {
    FilterRow placeholder;
    placeholder.kind = FilterRow::Kind::Placeholder;
    placeholder.columns = {kAddPlaceholder, "", "", "", ""};
    rows_.push_back(placeholder);
  }
}

std::string FilterListLogic::addCaption() const {
  int last = 0;
  for (int n = rowCount(); n >= 1 && !last; --n)
    if (row(n)->kind == FilterRow::Kind::Line) last = n;
  return last && !isOrRow(rowCount()) ? "And" : "Add";
}

FilterButtons FilterListLogic::buttons(int selected, bool editorOpen) const {
  FilterButtons b;
  // A fresh FilterButtons has every button off, so a locked request offers nothing.
  if (locked()) return b;
  b.add = !editorOpen;
  if (!hasCollections()) return b;
  const FilterRow* r = row(selected);
  const bool line = r && r->kind == FilterRow::Kind::Line;
  // Removing stays possible while the editor is open; the Or, parenthesis and copy buttons do not.
  b.remove = line;
  if (editorOpen || !line) return b;
  const bool special = isOrRow(selected) || isParenRow(selected);
  // An Or may not follow another Or, and none is offered while the last row of the whole list is
  // one.
  b.orLine = !r->grouped && !isOrRow(selected) && !isOrRow(rowCount()) && hasRecordLines();
  b.parens = !special && hasRecordLines();
  b.copy = !special && !rowText(selected).empty();
  return b;
}

int FilterListLogic::addLine() {
  if (!hasCollections() || locked() || !hasDataItems()) return 0;
  request_->filters()->additem(kNewFilterItem, "Is", "Like", "");
  fill();
  // This is a number in the Filters collection, not a row number: while the line has no data item
  // and still reads "Choose Item", fill leaves it out of the rows.
  return static_cast<int>(request_->filters()->Count());
}

bool FilterListLogic::removeRow(int n) {
  const FilterRow* r = row(n);
  if (!r || r->kind != FilterRow::Kind::Line || locked()) return false;
  model::FilterLines* c = lines(r->grouped);
  // The result is kept in a local because fill destroys the row that `r` points to.
  const bool done = c->remove(rt::Value::number(r->index));
  fill();
  return done;
}

// Works in three steps: mark the selected rows, mark parentheses that lost their partner or
// content, then remove every marked line. Or lines go only when selected, so an Or left in a wrong
// place is for validate to report. The entries point into rows_, which is why fill waits until the
// end.
bool FilterListLogic::deleteRows(const std::vector<int>& selected) {
  if (!hasCollections() || locked()) return false;
  struct Entry {
    const FilterRow* row;
    bool selected;
    bool gone = false;
  };
  std::vector<Entry> entries;
  for (int n = 1; n <= rowCount(); ++n)
    entries.push_back({row(n), std::find(selected.begin(), selected.end(), n) != selected.end()});
  auto text = [](const Entry& e) { return e.row->kind == FilterRow::Kind::Line ? trim(e.row->columns[0]) : ""; };

  // Bottom up: selected rows go, and an opening parenthesis goes when no closing one is left below it.
  // The record and group sections nest apart, so the counts start again at the header.
  int open = 0, close = 0;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->row->kind == FilterRow::Kind::Header) {
      open = close = 0;
      continue;
    }
    if (it->row->kind != FilterRow::Kind::Line) continue;
    const std::string t = text(*it);
    if (t == "(") {
      if (it->selected || open + 1 > close) it->gone = true;
      else ++open;
    } else if (t == ")") {
      if (it->selected) it->gone = true;
      else ++close;
    } else if (it->selected) {
      it->gone = true;
    }
  }
  // Top down until nothing changes: empty pairs, closing parentheses without an opening one and
  // opening ones left without a closing one go.
  for (bool changed = true; changed;) {
    // One pass may not be enough. For "(", "(", A, ")", ")" with A removed, the first pass drops
    // the inner pair and the second finds the outer pair empty.
    changed = false;
    // The opening rows still waiting for a partner, innermost last. The pointers stay good because
    // `entries` does not grow any more.
    std::vector<Entry*> opens;
    auto drop = [&](Entry* e) {
      e->gone = true;
      changed = true;
    };
    auto endSection = [&] {
      for (Entry* o : opens) drop(o);
      opens.clear();
    };
    Entry* previous = nullptr;  // the remaining line row above
    for (Entry& e : entries) {
      if (e.gone) continue;
      if (e.row->kind == FilterRow::Kind::Header) {
        endSection();
        previous = nullptr;
        continue;
      }
      if (e.row->kind != FilterRow::Kind::Line) continue;
      const std::string t = text(e);
      if (t == ")") {
        if (opens.empty()) {
          drop(&e);
          continue;
        }
        // The pair is empty when the nearest remaining line above is the very parenthesis being
        // closed.
        if (previous && previous == opens.back()) {
          drop(previous);
          drop(&e);
          opens.pop_back();
          previous = nullptr;
          continue;
        }
        opens.pop_back();
      } else if (t == "(") {
        opens.push_back(&e);
      }
      previous = &e;
    }
    // The end of the list closes the last section, as the header closes the one before it.
    endSection();
  }
  // Out of the collections from the bottom up, so that the numbers still to be removed stay valid.
  bool removed = false;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (!it->gone) continue;
    model::FilterLines* c = lines(it->row->grouped);
    // The call stands left of the "or" on purpose: the other way round, the first success would
    // skip all later removals.
    removed = c->remove(rt::Value::number(it->row->index)) || removed;
  }
  fill();
  return removed;
}

bool FilterListLogic::canMove(int p, int q) const {
  const FilterRow* from = row(p);
  const FilterRow* to = row(q);
  return p != q && from && to && from->kind == FilterRow::Kind::Line && to->kind == FilterRow::Kind::Line &&
         to->grouped == from->grouped && !locked();
}

bool FilterListLogic::moveRow(int p, int q) {
  if (!canMove(p, q)) {
    // A refused move rebuilds the rows too, so row pointers are invalid after either outcome.
    fill();
    return false;
  }
  const FilterRow* from = row(p);
  const FilterRow* to = row(q);
  model::FilterLines* c = lines(from->grouped);
  // Collection positions are passed, not p and q, which can differ from them because of hidden
  // lines and the header.
  const bool moved = c->moveitem(rt::Value::number(from->index), rt::Value::number(to->index));
  fill();
  return moved;
}

bool FilterListLogic::insertOr(int selected) {
  const FilterRow* r = row(selected);
  if (!r || r->kind != FilterRow::Kind::Line || r->grouped || locked()) return false;
  const int at = r->index + 1;
  auto filters = request_->filters();
  filters->additem("Or");
  filters->moveitem(rt::Value::number(static_cast<double>(filters->Count())), rt::Value::number(at));
  fill();
  return true;
}

bool FilterListLogic::insertParens(const std::vector<int>& selected) {
  if (!hasCollections() || locked()) return false;
  std::vector<const FilterRow*> picked;
  for (int n : selected)
    if (const FilterRow* r = row(n); r && r->kind == FilterRow::Kind::Line) picked.push_back(r);
  if (picked.empty()) return false;
  std::sort(picked.begin(), picked.end());  // rows_ is contiguous: address order is row order
  const bool grouped = picked.back()->grouped;
  // Parentheses cannot span both sections, so rows outside the section of the last picked row are
  // ignored.
  std::erase_if(picked, [&](const FilterRow* r) { return r->grouped != grouped; });
  model::FilterLines* c = lines(grouped);
  // Only the outer ends matter: unselected rows between them end up inside the parentheses as
  // well.
  const int first = std::max(picked.front()->index, 1), last = picked.back()->index;
  c->additem("(");
  c->moveitem(rt::Value::number(static_cast<double>(c->Count())), rt::Value::number(first));
  c->additem(")");
  c->moveitem(rt::Value::number(static_cast<double>(c->Count())), rt::Value::number(last + 2));
  fill();
  return true;
}

bool FilterListLogic::copyRow(int n) {
  const FilterRow* r = row(n);
  if (!r || r->kind != FilterRow::Kind::Line || locked()) return false;
  const std::string t = rowText(n);
  if (t.empty() || isOr(t) || isParen(t)) return false;
  model::FilterLines* c = lines(r->grouped);
  auto l = asLine(c->line(static_cast<size_t>(r->index)));
  if (!l) return false;
  // A group line is found again by the name it is listed under (the calculation with the item).
  const std::string item = r->grouped ? r->columns[0] : trim(l->dataItemName());
  c->additem(item, trim(l->notText()), l->relationship(), l->value(), l->runtime());
  fill();
  return true;
}

FilterCheck FilterListLogic::validate() const {
  const int n = rowCount();
  // An empty list is valid, and an empty message means that no problem was found.
  if (n == 0) return {};
  if (isOrRow(1)) return {"First data item cannot be an OR", false};
  if (rowText(n) == "(" || isOrRow(n)) return {kLastIsOrText, true};
  int depth = 0;
  for (int i = 1; i <= n; ++i) {
    const std::string t = rowText(i);
    depth += t == "(" ? 1 : t == ")" ? -1 : 0;
    // Equal totals are not enough: ")" before "(" ends at 0 but drops to -1 on the way.
    if (depth < 0) return {"Data item list contains mis-placed parentheses (closing before opening)", false};
  }
  if (depth != 0) return {"Missing parentheses", false};
  // Each flag stays set until the next condition row. "(", Or is reported because `opening` is
  // still set, and A, Or, ")" inside a pair because `orFlag` is; a condition in between clears
  // both.
  bool opening = false, orFlag = false;
  for (int i = 1; i <= n; ++i) {
    const std::string t = rowText(i);
    if (t == "(") {
      opening = true;
    } else if (t == ")") {
      if (orFlag) return {"Found OR followed by parentheses", false};
    } else if (isOr(t)) {
      orFlag = true;
      if (opening) return {"Found OR preceeded by parentheses", false};
    } else {
      opening = orFlag = false;
    }
  }
  return {};
}

int filterEditorTop(int listTop, int listHeight, int rowHeight, int offset) {
  // With a list at 100, height 200 and rows of 20, offset 3 gives 100 + 60 - 3 = 157. Offset 12 is
  // capped at 180 and gives 100 + 180 - 12 = 268.
  return listTop + std::min(listHeight - rowHeight, rowHeight * offset) - offset;
}

std::vector<int> filterColumnWidths(int valueCaptionLeft, int runtimeCaptionLeft) {
  // Only the value column varies: captions at 300 and 400 give it 105. The order matches the
  // columns filled by lineRow.
  return {150, 55, 100, runtimeCaptionLeft - valueCaptionLeft + 5, 134};
}

}  // namespace workbench
