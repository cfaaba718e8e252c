/*
 * Keeps the lists of a label request's panel in step with the request's columns and carries out
 * the user's actions on them. Requery turns the columns into rows, with a separator wherever the
 * line number changes, and then lists the data items whose names are not yet captions among them.
 * An action on the entries checks the lock, finds the column behind a row, changes the column or
 * its place, and has the rows rebuilt through requeryWindow. Rows hold column numbers, so after a
 * change of order they are stale until that refill. HideShow leaves the order alone and therefore
 * only patches the row texts and refreshes the preview.
 */
#include "workbench/labelitems.h"

#include <algorithm>
#include <set>

#include "editor/textdialogs.h"
#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/partlock.h"
#include "model/syscollections.h"
#include "model/vkelinfo.h"
#include "platform/adminprogram.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/text.h"

namespace workbench {

namespace {

using shell::text::trimAll;
using shell::text::upper;

std::string trimmed(std::string_view s) { return std::string(trimAll(s)); }
rt::Value t(std::string s) { return rt::Value::text(std::move(s)); }

// A missing object or property counts as false, so callers can pass the result of a lookup without
// testing it.
bool flagOf(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  return o && o->getProperty(name, v) && model::isTrue(v);
}

// A right that the preference set and the user both carry: the set's switch, unless the user overrides
// the set's privileges and lacks it.
bool sharedRight(const rt::ObjectRef& app, std::string_view right) {
  if (!flagOf(model::objectProperty(app, "Preference"), right)) return false;
  rt::ObjectRef user = model::objectProperty(app, "User");
  // The user's own switch matters only together with OverridePrivileges, and it can only take a
  // right away: one the preference set lacks has already been refused above.
  return !(flagOf(user, "OverridePrivileges") && !flagOf(user, right));
}

// A column's label line; an empty value counts as 1.
int lineOf(const model::crqstitem& c) {
  const double n = c.number("Line");
  return n >= 1 ? static_cast<int>(n) : 1;
}
void setLine(model::crqstitem& c, int line) { c.setProperty("Line", rt::Value::number(line)); }

// Pads on the left only: "7" in width 3 gets two spaces, and a text that is already as wide or
// wider comes back uncut.
std::string rightAligned(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// The texts that go on the anchor's line without a question.
bool isPunctuation(const std::string& text) {
  // The whole text must equal one mark, so a single space counts but "; " with its trailing space
  // does not.
  static const std::set<std::string> marks = {";", ":", ",", ".", "-", " "};
  return marks.count(text) > 0;
}

constexpr const char* kNewLineKey = "Start a new line for";
constexpr const char* kNewLineText = "Start a new line for %C1%?";
constexpr const char* kQuoteKey = "Label texts cannot hold a doub";
constexpr const char* kQuoteText = "Label texts cannot hold a double quote (\"). Please type the text without it.";

bool askedNewLine(const std::string& what) {
  // The key is given its buttons and text here first; the call to msgsvc then passes only the key
  // and the value for the message.
  shell::msgsvcverify(kNewLineKey, "YN", kNewLineText);
  const rt::Value answer = shell::msgsvc(t(kNewLineKey), t(what));
  return model::isTrue(answer);
}

void refuseQuote() {
  shell::msgsvcverify(kQuoteKey, "OK", kQuoteText);
  shell::msgsvc(t(kQuoteKey));
}


}  // namespace

std::string LabelEntry::lineText() const { return separator() ? std::string() : rightAligned(std::to_string(line), 3); }

std::string LabelItemsLogic::entryName(const std::string& text) {
  const std::string suffix = kHiddenEntrySuffix;
  // The length test comes first because the subtraction is unsigned and would wrap around for a
  // text shorter than the suffix.
  if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
    return text.substr(0, text.size() - suffix.size());
  return text;
}

// A text is stored between double quotes, and EditLabelText takes off just the outer pair, so a
// quote inside the text would blur where it ends.
bool LabelItemsLogic::validText(const std::string& text) {
  return !text.empty() && text.find('"') == std::string::npos;
}

// ---- rights

bool LabelItemsLogic::locked() const { return request_ && model::partLocked(*request_, "LockDataItems"); }
bool LabelItemsLogic::dataItemAccess() const { return request_ && sharedRight(request_->oKelvane(), "AccessDataItems"); }
bool LabelItemsLogic::hideAllowed() const { return request_ && sharedRight(request_->oKelvane(), "AllowHide"); }
bool LabelItemsLogic::showDescription() const {
  return request_ && flagOf(model::objectProperty(request_->oKelvane(), "Preference"), "DisplayDescription");
}
bool LabelItemsLogic::showGroupList() const { return itemGroupsShown(); }

bool itemGroupsShown() {
  rt::Names& names = rt::current().names();
  if (!names.exists("pf_lshowgroup")) return true;
  const rt::Value& v = names.value("pf_lshowgroup");
  // Only a logical false hides the list; a value of another type, such as the number 0, still
  // shows it.
  return !(v.type() == rt::Type::Logical && !v.asLogical());
}
bool LabelItemsLogic::showEditDefinition() const { return dataItemAccess() && plat::adminProgramAvailable(); }

// ---- the refill

void LabelItemsLogic::Requery(std::shared_ptr<model::orequest> request) {
  if (request) request_ = std::move(request);
  if (!request_) return;
  // Must run before the entries are read, because it may change the line of the last column.
  adoptCreated();
  const int formerSelected = selected;
  const std::vector<int> formerAvailable = availableSelected;
  if (formats.empty()) PopulateLabelList();
  // PopulateSelectedList appends to both lists, so they are emptied here. It has to run before
  // PopulateAvailableList, which leaves out every name found in aUsed, and the groups must be
  // there by then too.
  entries.clear();
  aUsed.clear();
  PopulateSelectedList();
  if (groups.empty()) PopulateGroupList();
  PopulateAvailableList();
  indent = request_->columns() ? static_cast<int>(request_->columns()->Indent) : 0;
  // Each list gets back its former place, at most its last row.
  availableSelected.clear();
  // Of several selected rows only the last comes back: with rows 3 and 8 selected and six rows
  // left in the new list, row 5 is selected.
  if (!formerAvailable.empty() && !available.empty())
    availableSelected.push_back(std::min(formerAvailable.back(), static_cast<int>(available.size()) - 1));
  selected = formerSelected < 0 || entries.empty() ? -1 : std::min(formerSelected, static_cast<int>(entries.size()) - 1);
  // A separator takes no selection: the entry after it does.
  if (selected >= 0 && entries[static_cast<size_t>(selected)].separator()) ++selected;
  lInDrag = false;
}

void LabelItemsLogic::PopulateLabelList() {
  formats.clear();
  format = -1;
  auto labels = std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(request_->oKelvane(), "Labels"));
  if (!labels) return;
  const std::string wanted = upper(trimmed(request_->text("LabelType")));
  for (size_t n = 1; n <= labels->Count(); ++n) {
    rt::ObjectRef stock = labels->GetItem(n);
    if (!stock) continue;
    const std::string name = trimmed(model::textProperty(stock, "LabelName"));
    formats.push_back(name + " -- " + trimmed(model::textProperty(stock, "Columns")) + " across");
    // The first match wins. The row is taken from the size of formats and not from n, because
    // missing items are skipped and the two can drift apart.
    if (format < 0 && upper(name) == wanted) format = static_cast<int>(formats.size()) - 1;
  }
  // A format that is not listed shows the first; the request keeps its own until the user chooses.
  if (format < 0 && !formats.empty()) format = 0;
}

void LabelItemsLogic::PopulateSelectedList() {
  // These are row numbers of the former list and would point at other entries after the refill.
  entriesSelected.clear();
  auto columns = request_->columns();
  if (!columns) return;
  int current = 1;
  for (size_t n = 1; n <= columns->Count(); ++n) {
    auto c = columns->column(n);
    if (!c) continue;
    const int line = lineOf(*c);
    if (line != current) {
      entries.push_back({});
      current = line;
    }
    std::string caption = trimmed(c->text("Caption"));
    // The caption is noted before the suffix goes on; otherwise a hidden item would show up again
    // among the available ones.
    aUsed.push_back(caption);
    if (c->flag("Hidden")) caption += kHiddenEntrySuffix;
    entries.push_back({caption, line, n});
  }
}

void LabelItemsLogic::PopulateGroupList() {
  groups = {"All Item Groups"};
  auto items = std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(request_->oKelvane(), "DataItems"));
  if (items) {
    const int n = items->GetList("rdi_group, rdi_srtprf, rdi_name", "2, 3, 1");
    const rt::Array& list = items->aRetList();
    for (int r = 1; r <= n; ++r) {
      const std::string raw = model::listCell(list, static_cast<size_t>(r), 1);
      const std::string g = trimmed(raw);
      if (g.empty()) continue;
      // Counts the characters of the cell before trimming, so padding is included; the last row
      // with a group name decides the value.
      nGroupLength = static_cast<int>(rt::chars::count(raw));
      if (std::find(groups.begin(), groups.end(), g) == groups.end()) groups.push_back(g);
    }
  }
  // The first fill selects "All Item Groups"; a later choice by the user is kept.
  if (group < 0) group = 0;
}

void LabelItemsLogic::PopulateAvailableList() {
  available.clear();
  auto items = std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(request_->oKelvane(), "DataItems"));
  if (!items) return;
  const int n = items->GetList(
      "rdi_name, rdi_rptwid, rdi_group, rdi_filter, rdi_aggreg, rdi_views, PADR(UPPER(RTRIM(rdi_srtprf)+rdi_name),36) AS srtkey",
      "7");
  const rt::Array& list = items->aRetList();
  // The start of the request type decides, in either case: "Summary by State" counts as a summary,
  // "State Summary" does not.
  const bool summary = upper(request_->text("RequestType")).rfind("SUMMARY", 0) == 0;
  const std::string view = upper(trimmed(request_->text("View")));
  // Only a row after "All Item Groups" names a group to filter by; row 0 or a row outside the list
  // lets every group through.
  const std::string chosen = group > 0 && group < static_cast<int>(groups.size()) ? groups[static_cast<size_t>(group)] : "";
  for (int r = 1; r <= n; ++r) {
    const size_t row = static_cast<size_t>(r);
    const std::string name = trimmed(model::listCell(list, row, 1));
    if (name.empty()) continue;
    if (!chosen.empty() && trimmed(model::listCell(list, row, 3)) != chosen) continue;
    if (upper(trimmed(model::listCell(list, row, 4))) == "O") continue;
    const rt::Value& aggregate = list.at(row, 5);
    // Aggregate items are offered to summary requests only.
    if (!summary && model::isTrue(aggregate)) continue;
    // The cell names the views an item is kept out of: finding the request's view in it drops the
    // item.
    if (!view.empty() && model::listCell(list, row, 6).find(view) != std::string::npos) continue;
    // Compares the item's name with the captions exactly, including upper and lower case.
    if (std::find(aUsed.begin(), aUsed.end(), name) != aUsed.end()) continue;
    available.push_back({name, rightAligned(trimmed(model::listCell(list, row, 2)), 3)});
  }
}

// ---- selecting

void LabelItemsLogic::describe(const std::string& name) {
  rt::ObjectRef item = request_ ? model::findItemIn(request_->oKelvane(), name) : nullptr;
  // The item found is accepted only if its name matches, ignoring case. Otherwise the placeholder
  // text is shown and cKey keeps the last item that was described.
  if (item && upper(trimmed(model::textProperty(item, "DataItemName"))) == upper(trimmed(name))) {
    description = model::textProperty(item, "Description");
    cKey = trimmed(name);
  } else {
    description = kNoDescription;
  }
}

// A row outside the list becomes -1. A separator stays selected here, unlike in Requery, and
// merely shows the placeholder description.
void LabelItemsLogic::selectEntry(int row) {
  selected = row >= 0 && row < static_cast<int>(entries.size()) ? row : -1;
  if (selected < 0 || entries[static_cast<size_t>(selected)].separator()) {
    description = kNoDescription;
    return;
  }
  describe(entryName(entries[static_cast<size_t>(selected)].text));
}

void LabelItemsLogic::selectAvailable(std::vector<int> rows) {
  availableSelected.clear();
  for (int r : rows)
    if (r >= 0 && r < static_cast<int>(available.size())) availableSelected.push_back(r);
  // With no usable row left, the description of the previous choice stays.
  if (availableSelected.empty()) return;
  describe(available[static_cast<size_t>(availableSelected.back())].name);
}

// The one way from a row to its column: it answers null for a missing request, a row out of range
// and a separator alike, so callers need a single test. The answer is right only while the entries
// match the order of the columns.
std::shared_ptr<model::crqstitem> LabelItemsLogic::columnOf(int row) const {
  if (!request_ || !request_->columns() || row < 0 || row >= static_cast<int>(entries.size())) return nullptr;
  const LabelEntry& e = entries[static_cast<size_t>(row)];
  return e.separator() ? nullptr : request_->columns()->column(e.column);
}

bool LabelItemsLogic::isDataItem(int row) const {
  auto c = columnOf(row);
  return c && c->DataItem() != nullptr;
}

std::string LabelItemsLogic::hideCaption() const {
  auto c = columnOf(selected);
  return c && c->flag("Hidden") ? "&Show" : "&Hide";
}

bool LabelItemsLogic::hideEnabled() const { return !locked() && isDataItem(selected); }

// ---- adding

int LabelItemsLogic::lastLine() const {
  // Reads the last column alone, which is enough because the columns stay ordered by line.
  auto columns = request_ ? request_->columns() : nullptr;
  if (!columns || columns->Count() == 0) return 1;
  auto c = columns->column(columns->Count());
  return c ? lineOf(*c) : 1;
}

// The entries are rebuilt in here, so references into them and row numbers taken before the call
// must not be relied on afterwards.
void LabelItemsLogic::requeryWindow() {
  if (host_) host_->Requery(0);
  else Requery();
}

bool LabelItemsLogic::AddItem(const std::optional<std::string>& text) {
  lInDrag = false;
  // locked() answers false when there is no request, which is why the request is tested on its
  // own.
  if (!request_ || locked()) return false;
  auto columns = request_->columns();
  if (!columns) return false;
  if (text && !validText(*text)) {
    if (!text->empty()) refuseQuote();
    return false;
  }
  std::vector<std::string> names;
  if (!text)
    for (int r : availableSelected) names.push_back(available[static_cast<size_t>(r)].name);
  if (!text && names.empty()) return false;

  // New entries go in after the selected one and share its line. With no selection, or with a
  // separator selected, they go to the end of the last line.
  const int anchor = selected >= 0 && selected < static_cast<int>(entries.size()) &&
                             !entries[static_cast<size_t>(selected)].separator()
                         ? selected
                         : -1;
  const LabelEntry* anchorEntry = anchor >= 0 ? &entries[static_cast<size_t>(anchor)] : nullptr;
  int line = anchorEntry ? anchorEntry->line : lastLine();
  bool newLine = false;
  if (columns->Count() == 0) {
    line = 1;
  } else if (!(text && isPunctuation(*text))) {
    std::string setting;
    if (rt::ObjectRef app = request_->oKelvane()) {
      rt::Value v;
      if (app->callMethod("getusersetting", {t("Prompt for New Line on Labels")}, v)) setting = model::textValue(v);
    }
    if (upper(trimmed(setting)) == "YES" && askedNewLine(text ? *text : "new item(s)")) {
      newLine = true;
      // A new line always comes after the last one, and its items stay at the end of the
      // collection, so the order by line holds even when an entry is selected.
      line = lastLine() + 1;
    }
  }

  size_t added = 0;
  auto place = [&] {
    // Runs only after additem has succeeded, and takes the last column to be the one just added.
    auto c = columns->column(columns->Count());
    setLine(*c, line);
    ++added;
    // Right after the anchor, in the order of adding, unless a new line was started.
    if (anchorEntry && !newLine) {
      // With the anchor at column 2 of 5 and two items to add, the first arrives as column 6 and
      // moves to 3, and the second arrives as 7 and moves to 4. Counting it in added beforehand is
      // what makes the first target 3 and not 2.
      const double to = static_cast<double>(anchorEntry->column + added);
      columns->moveitem(rt::Value::number(static_cast<double>(columns->Count())), rt::Value::number(to));
    }
  };
  if (text) {
    if (columns->additem("\"" + *text + "\"", false, {}, 0, true)) place();
  } else {
    for (const std::string& name : names)
      if (columns->additem(name)) place();
  }
  if (added == 0) return false;
  requeryWindow();
  // Uses the row number, since anchorEntry points into the list that has just been rebuilt.
  selectEntry(anchor >= 0 ? std::min(anchor + 1, static_cast<int>(entries.size()) - 1) : 0);
  return true;
}

bool LabelItemsLogic::addTypedText() {
  if (!request_ || locked()) return false;
  const std::string typed = editor::vxedtmsg("", kTextPrompt);
  if (typed.empty()) return false;
  return AddItem(typed);
}

// ---- removing and re-lining

bool LabelItemsLogic::RemoveItem(int row) {
  if (row < 0) row = selected;
  auto c = columnOf(row);
  if (!c || locked()) return false;
  auto columns = request_->columns();
  // For the captions A ; B ; with the second semicolon chosen, column 4 moves to place 2. The
  // removal then takes it from there and leaves A ; B with the first semicolon in place.
  const size_t n = entries[static_cast<size_t>(row)].column;
  // The collection removes the first column of a caption: a repeated text is first moved to the place of
  // the first one, so that the entry the user chose is the one that goes.
  const std::string caption = trimmed(c->text("Caption"));
  for (size_t first = 1; first < n; ++first) {
    auto other = columns->column(first);
    if (other && upper(trimmed(other->text("Caption"))) == upper(caption)) {
      columns->moveitem(rt::Value::number(static_cast<double>(n)), rt::Value::number(static_cast<double>(first)));
      break;
    }
  }
  if (!columns->remove(t(caption))) return false;
  requeryWindow();
  return true;
}

// A separator cannot be moved itself, but its row is a valid target.
bool LabelItemsLogic::canMove(int from, int to) const {
  const int count = static_cast<int>(entries.size());
  return !locked() && from >= 0 && from < count && to >= 0 && to < count && from != to &&
         !entries[static_cast<size_t>(from)].separator();
}

bool LabelItemsLogic::moveEntry(int from, int to) {
  lInDrag = true;
  if (!canMove(from, to)) {
    lInDrag = false;
    return false;
  }
  // The move is first played through on a copy, which shows the new neighbours while the entries
  // still match the request.
  std::vector<LabelEntry> rows = entries;
  const LabelEntry moved = rows[static_cast<size_t>(from)];
  rows.erase(rows.begin() + from);
  rows.insert(rows.begin() + to, moved);
  // Its place among the columns: the entries at or above it, separators not counted.
  size_t position = 0;
  for (int r = 0; r <= to; ++r)
    if (!rows[static_cast<size_t>(r)].separator()) ++position;
  int line = 1;
  if (to > 0) {
    const LabelEntry& above = rows[static_cast<size_t>(to - 1)];
    if (!above.separator()) line = above.line;
    else if (to + 1 < static_cast<int>(rows.size())) line = rows[static_cast<size_t>(to + 1)].line;
    else line = lastLine();
  }
  auto columns = request_->columns();
  columns->moveitem(rt::Value::number(static_cast<double>(moved.column)), rt::Value::number(static_cast<double>(position)));
  if (auto c = columns->column(position)) setLine(*c, line);
  selected = to;
  requeryWindow();
  lInDrag = false;
  return true;
}

bool LabelItemsLogic::NewLine() {
  if (locked() || selected <= 0 || selected >= static_cast<int>(entries.size())) return false;
  const LabelEntry& here = entries[static_cast<size_t>(selected)];
  const LabelEntry& above = entries[static_cast<size_t>(selected - 1)];
  if (here.separator() || above.separator() || above.line != here.line) return false;  // first of its line
  // The entry and the rest of its line become a line of their own, and every later line moves down by one.
  auto columns = request_->columns();
  for (size_t n = here.column; n <= columns->Count(); ++n)
    if (auto c = columns->column(n)) setLine(*c, lineOf(*c) + 1);
  // A separator will appear above the entry and push it down one row. The row is worked out now
  // because the refill can itself change selected.
  const int below = selected + 1;
  requeryWindow();
  selectEntry(std::min(below, static_cast<int>(entries.size()) - 1));
  return true;
}

bool LabelItemsLogic::HideShow() {
  if (!hideEnabled() || !hideAllowed()) return false;
  std::vector<int> rows = entriesSelected;
  // The current row is always included, even when the list of selected rows lacks it.
  if (std::find(rows.begin(), rows.end(), selected) == rows.end()) rows.push_back(selected);
  bool changed = false;
  for (int row : rows) {
    // A separator or a text stands for no data item and is left alone.
    if (!isDataItem(row)) continue;
    auto c = columnOf(row);
    // Each column is turned over by itself, so a mixed selection stays mixed, with hidden and
    // shown exchanged.
    const bool hidden = !c->flag("Hidden");
    c->setProperty("Hidden", rt::Value::logical(hidden));
    LabelEntry& e = entries[static_cast<size_t>(row)];
    e.text = entryName(e.text) + (hidden ? kHiddenEntrySuffix : "");
    changed = true;
  }
  if (changed && host_) {
    if (RequestPreview* preview = host_->Preview()) preview->Requery(request_);
    host_->ShowChanges(true);
  }
  return changed;
}

bool LabelItemsLogic::EditLabelText(int row) {
  auto c = columnOf(row);
  if (!c || c->DataItem() || locked()) return false;
  std::string shown = trimmed(c->text("DataItemName"));
  // The length test keeps a lone quote, which is both first and last character, from being taken
  // for a pair.
  if (shown.size() >= 2 && shown.front() == '"' && shown.back() == '"') shown = shown.substr(1, shown.size() - 2);
  const std::string typed = editor::vxedtmsg(shown, kTextPrompt);
  bool changed = false;
  if (validText(typed) && typed != shown) {
    // Name and caption carry the quotes, as for a text added by AddItem, while the sample holds
    // the bare text.
    const std::string quoted = "\"" + typed + "\"";
    c->setProperty("DataItemName", t(quoted));
    c->setProperty("Caption", t(quoted));
    c->setProperty("Sample", t(typed));
    request_->columns()->refreshitemsarray();
    changed = true;
  } else if (!typed.empty() && !validText(typed)) {
    refuseQuote();
  }
  requeryWindow();
  return changed;
}

void LabelItemsLogic::chooseFormat(int index) {
  if (!request_ || locked() || index < 0 || index >= static_cast<int>(formats.size())) return;
  format = index;
  const std::string& entry = formats[static_cast<size_t>(index)];
  // Cuts the list text back to the name: "Small -- 3 across" gives LabelType "Small" and an
  // OutputType of the request type, a hyphen and "Small".
  const std::string name = entry.substr(0, entry.find(" -- "));
  request_->set("LabelType", t(name));
  request_->set("OutputType", t(trimmed(request_->text("RequestType")) + "-" + name));
  if (host_) host_->ShowChanges();
}

void LabelItemsLogic::setIndent(int value) {
  if (!request_ || locked() || !request_->columns()) return;
  // Out-of-range values are pulled to the nearest limit, so 120 is stored as 99 and -5 as 0.
  value = std::clamp(value, 0, 99);
  request_->columns()->Indent = value;
  indent = value;
  requeryWindow();
}

void LabelItemsLogic::chooseGroup(int index) {
  if (index < 0 || index >= static_cast<int>(groups.size())) return;
  group = index;
  Requery();
}

// ---- menus

std::vector<LabelMenuEntry> LabelItemsLogic::labelMenu(int row) const {
  using A = LabelMenuEntry::Action;
  const bool open = !locked();
  // Remove is present even where there is no entry, but disabled; the empty second item is the
  // separator.
  std::vector<LabelMenuEntry> menu = {{"&Remove", A::Remove, true, open && columnOf(row) != nullptr}, {}};
  if (!columnOf(row)) return menu;
  if (!isDataItem(row)) {
    menu.push_back({"&Edit Text", A::EditText, false, open});
    return menu;
  }
  if (dataItemAccess()) menu.push_back({"&Edit Data Item", A::EditDataItem});
  else menu.push_back({"Change Appearance", A::ChangeAppearance, false, false});
  if (hideAllowed()) {
    auto c = columnOf(row);
    menu.push_back({c->flag("Hidden") ? "&Show" : "&Hide", A::HideShow, false, open});
  }
  return menu;
}

std::vector<LabelMenuEntry> LabelItemsLogic::availableMenu(int row) const {
  using A = LabelMenuEntry::Action;
  std::vector<LabelMenuEntry> menu = {{"&Add to selected", A::Add, true, !locked() && !available.empty()}, {}};
  if (dataItemAccess() && row >= 0 && row < static_cast<int>(available.size()))
    menu.push_back({"&Edit Data Item", A::EditDataItem});
  return menu;
}

// ---- a created item, the administrator program

void LabelItemsLogic::expectCreated(rt::ObjectRef item) {
  created_ = std::move(item);
  // The line is noted now, because once the item has arrived the last column is the item itself.
  createdLine_ = lastLine();
}

void LabelItemsLogic::adoptCreated() {
  if (!created_ || !request_->columns() || request_->columns()->Count() == 0) return;
  const std::string name = upper(trimmed(model::textProperty(created_, "DataItemName")));
  auto last = request_->columns()->column(request_->columns()->Count());
  // Until the last column bears the awaited name, created_ is kept and the next Requery tries
  // again.
  if (name.empty() || !last || upper(trimmed(last->text("DataItemName"))) != name) return;
  if (lineOf(*last) < createdLine_) setLine(*last, createdLine_);
  created_ = nullptr;
}

void LabelItemsLogic::publishColumns() const { publishColumnNames(request_.get()); }

void publishColumnNames(const model::orequest* request) {
  rt::Names& names = rt::current().names();
  std::vector<rt::Value> keys;
  if (request && request->columns())
    for (size_t n = 1; n <= request->columns()->Count(); ++n)
      if (auto c = request->columns()->column(n)) keys.push_back(t(trimmed(c->text("DataItemName"))));
  // Counted before the filler goes in, so a request without columns publishes an array of one
  // element together with a count of 0.
  const size_t count = keys.size();
  if (keys.empty()) keys.push_back(t(""));
  rt::Array& a = names.dimension("fld_key", keys.size());
  for (size_t i = 0; i < keys.size(); ++i) a.at(i + 1) = keys[i];
  if (!names.exists("fld_cnt")) names.declarePrivate("fld_cnt");
  names.assign("fld_cnt", rt::Value::number(static_cast<double>(count)));
}

}  // namespace workbench
