/*
 * Reads and writes the run's named values by type and edits the lines of a family across its
 * arrays. Reads go through value(), which turns a missing name into an empty value. The line
 * operations ask lineArrays which arrays belong together, change a copy of each one's elements and
 * write it back through assignItems. They leave the line counts alone, so whoever calls them must
 * keep values such as fld_cnt in step.
 */
#include "editor/requestvalues.h"

#include <algorithm>

#include "model/requestgroups.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"

namespace editor {

namespace {

bool inFamily(std::string_view name, std::string_view family) {
  return rt::chars::upper(name.substr(0, family.size())) == rt::chars::upper(family);
}

// Replaces the elements of a one-dimensional array.
void assignItems(rt::Array& a, std::vector<rt::Value> items) {
  // An array never drops below one element: taking away the last line leaves a single logical
  // false. The length alone therefore does not show whether a line is in use.
  a.redimension(std::max<size_t>(items.size(), 1), 0);
  if (items.empty()) items.push_back(rt::Value::logical(false));
  a.items() = std::move(items);
}

// Arrays of a family that make a list of their own, with their own count: the sort family's available
// sort items and the calculation family's group formats. They are lines of their own list (named by its
// prefix), not of the family's lines.
struct OwnList {
  std::string_view list;
  std::string_view members[2];
};
constexpr OwnList kOwnLists[] = {{"srt_avl", {"srt_avlkey", "srt_avlago"}}, {"cal_form", {"cal_form", "cal_lines"}}};

bool sameName(std::string_view a, std::string_view b) { return rt::chars::upper(a) == rt::chars::upper(b); }

// Whether an array is a line of `family`: one of an own list's members when the family names that list,
// else any array of the family outside the own lists.
bool lineOf(std::string_view name, std::string_view family) {
  // For "srt_avl", srt_avlkey is a line and srt_key is not; for "srt_" it is the other way round.
  for (const OwnList& own : kOwnLists)
    if (sameName(family, own.list)) return sameName(name, own.members[0]) || sameName(name, own.members[1]);
  if (!inFamily(name, family)) return false;
  for (const OwnList& own : kOwnLists)
    if (sameName(name, own.members[0]) || sameName(name, own.members[1])) return false;
  return true;
}

}  // namespace

RequestValues::RequestValues(rt::Names& names) : names_(names) {}
RequestValues::RequestValues() : names_(rt::current().names()) {}

void RequestValues::declareFamilies() {
  // The names are gathered before the first one is declared, so the list of visible names is taken
  // while the caller's are still in view.
  std::vector<std::string> wanted;
  for (const model::RequestGroup& g : model::requestGroups()) {
    for (const model::GroupName& n : model::groupNames())
      if (inFamily(n.name, g.family)) wanted.emplace_back(n.name);
    for (const std::string& n : names_.visible(std::string(g.family) + "*")) wanted.push_back(n);
  }
  for (const std::string& n : wanted) names_.declarePrivate(n);
}

rt::Value RequestValues::value(std::string_view name) const {
  const rt::Variable* v = names_.find(name);
  if (!v) return {};
  // Elements count from 1; an array without elements gives the empty value.
  if (v->isArray()) return v->array->items().empty() ? rt::Value() : v->array->at(1);
  return v->value;
}

std::string RequestValues::text(std::string_view name) const {
  const rt::Value v = value(name);
  // A null gives an empty text too, even if its type is text.
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}

double RequestValues::number(std::string_view name) const {
  const rt::Value v = value(name);
  return v.isNumeric() && !v.isNull() ? v.asNumber() : 0;
}

bool RequestValues::flag(std::string_view name) const {
  const rt::Value v = value(name);
  return v.type() == rt::Type::Logical && !v.isNull() && v.asLogical();
}

void RequestValues::set(std::string_view name, rt::Value v) {
  // A name that held an array holds the value alone afterwards.
  if (rt::Variable* var = names_.find(name); var && var->isArray()) {
    var->array.reset();
  }
  names_.assign(name, std::move(v));
}

void RequestValues::setArray(std::string_view name, const std::vector<rt::Value>& elements) {
  assignItems(names_.dimension(name, std::max<size_t>(elements.size(), 1)), elements);
}

void RequestValues::fillArray(std::string_view name, size_t count, const rt::Value& v) {
  setArray(name, std::vector<rt::Value>(count, v));
}

rt::Value RequestValues::element(std::string_view name, size_t i) const {
  const rt::Variable* v = names_.find(name);
  if (!v || !v->isArray() || i < 1 || i > v->array->size()) return {};
  return v->array->at(i);
}

size_t RequestValues::length(std::string_view name) const {
  const rt::Variable* v = names_.find(name);
  return v && v->isArray() ? v->array->size() : 0;
}

std::vector<std::string> RequestValues::lineArrays(std::string_view family) const {
  std::vector<std::string> out;
  for (const model::GroupName& n : model::groupNames()) {
    // Names that the saved groups do not describe are left out, and so are two-dimensional arrays,
    // where one index is not one line.
    if (!n.array || !lineOf(n.name, family)) continue;
    const rt::Variable* v = names_.find(n.name);
    if (v && v->isArray() && !v->array->twoDimensional()) out.emplace_back(n.name);
  }
  return out;
}

void RequestValues::removeLine(std::string_view family, size_t line) {
  for (const std::string& name : lineArrays(family)) {
    rt::Array& a = names_.array(name);
    // Checked for each array, since lengths can differ: a short array is left alone while longer
    // ones lose the line.
    if (line < 1 || line > a.size()) continue;
    std::vector<rt::Value> items = a.items();
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(line - 1));
    assignItems(a, std::move(items));
  }
}

void RequestValues::insertLine(std::string_view family, size_t line) {
  for (const std::string& name : lineArrays(family)) {
    rt::Array& a = names_.array(name);
    if (line < 1 || line > a.size() + 1) continue;
    std::vector<rt::Value> items = a.items();
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(line - 1), rt::Value::logical(false));
    assignItems(a, std::move(items));
  }
}

void RequestValues::moveLine(std::string_view family, size_t from, size_t to) {
  for (const std::string& name : lineArrays(family)) {
    rt::Array& a = names_.array(name);
    if (from < 1 || from > a.size() || to < 1 || to > a.size() || from == to) continue;
    std::vector<rt::Value> items = a.items();
    rt::Value moved = items[from - 1];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(from - 1));
    // `to` is the line's final position, counted after the removal: moving 1 to 3 in A, B, C, D
    // gives B, C, A, D.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(to - 1), std::move(moved));
    assignItems(a, std::move(items));
  }
}

void RequestValues::reorderLines(std::string_view family, const std::vector<size_t>& order) {
  for (const std::string& name : lineArrays(family)) {
    rt::Array& a = names_.array(name);
    // `old` refers to the array's own elements, so the new order is built apart and written back
    // only when complete.
    const std::vector<rt::Value>& old = a.items();
    std::vector<bool> taken(old.size(), false);
    std::vector<rt::Value> items;
    // Numbers out of range or repeated are ignored, so no line is lost or doubled: the order 3, 1
    // on A, B, C, D gives C, A, B, D.
    for (size_t i : order)
      if (i >= 1 && i <= old.size() && !taken[i - 1]) {
        taken[i - 1] = true;
        items.push_back(old[i - 1]);
      }
    for (size_t i = 0; i < old.size(); ++i)
      if (!taken[i]) items.push_back(old[i]);
    assignItems(a, std::move(items));
  }
}

// One path a line.
void RequestValues::deleteAfterSave(std::string_view path) {
  std::vector<std::string> files = filesToDelete();
  // An empty path or one already listed adds nothing; paths are compared exactly, case included.
  if (path.empty() || std::find(files.begin(), files.end(), path) != files.end()) return;
  std::string listed = text(kFilesToDelete);
  listed += std::string(path) + "\n";
  setText(kFilesToDelete, listed);
}

std::vector<std::string> RequestValues::filesToDelete() const {
  std::vector<std::string> files;
  const std::string listed = text(kFilesToDelete);
  for (size_t start = 0, end; start < listed.size(); start = end + 1) {
    end = listed.find('\n', start);
    // A last path without a line break still counts, and empty lines are dropped below.
    if (end == std::string::npos) end = listed.size();
    if (end > start) files.push_back(listed.substr(start, end - start));
  }
  return files;
}

void RequestValues::clearFilesToDelete() {
  // The test keeps clearing from creating the name when no file was ever listed.
  if (exists(kFilesToDelete)) setText(kFilesToDelete, "");
}

}  // namespace editor
