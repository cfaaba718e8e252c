/*
 * Runs two pickers that move values between lists and answer with the selection as text, one value
 * a line. A picker is filled from its arguments, handed to an installed runner that drives it, and
 * cancelled if the runner leaves it open. The two-list panel can also draw available values page
 * by page from a source, leaving out those already chosen. Values are matched without regard to
 * letter case or trailing blanks, while the spelling they came with is kept.
 */
#include "editor/ask/inthelist.h"

#include <algorithm>
#include <utility>

#include "runtime/expr/chars.h"
#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"

namespace editor {

namespace chars = rt::chars;

namespace {

// The form two values are compared in: upper case without trailing blanks.
std::string key(std::string_view s) {
  // "Ford  " and "FORD" give the same key; leading blanks still count, so " Ford" differs.
  return chars::upper(chars::trimRight(s));
}

bool same(std::string_view a, std::string_view b) {
  return key(a) == key(b);
}

// Alphabetical order: letter case aside, then as written so that the order is total.
bool before(const std::string& a, const std::string& b) {
  // "Ford" and "ford" share a key, so the raw texts decide and "Ford" comes first, its capital
  // having the lower character code.
  const std::string ka = key(a), kb = key(b);
  return ka != kb ? ka < kb : a < b;
}

bool blank(std::string_view s) {
  return chars::trim(s).empty();
}

InTheListRunner& listRunner() {
  // A local static is created on first use, so a runner can be installed even during static
  // initialisation. It stays empty until then, and runPicker() tests for that.
  static InTheListRunner runner;
  return runner;
}
DateListRunner& dateRunner() {
  static DateListRunner runner;
  return runner;
}

}  // namespace

std::vector<std::string> valueLines(std::string_view text) {
  std::vector<std::string> out;
  size_t from = 0;
  // "A\r\nB\r" is cut into "A", "", "B" and "", and the empty pieces are dropped, leaving A and B.
  // At from == size the substr() call is still valid and gives an empty line.
  while (from <= text.size()) {
    const size_t end = text.find_first_of("\r\n", from);
    const std::string_view line = text.substr(from, end == std::string_view::npos ? end : end - from);
    if (!line.empty()) out.emplace_back(line);
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  return out;
}

// The last value gets its "\r" too. valueLines() reads the result back, except that empty values
// are lost.
std::string valueText(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& v : values) out += v + "\r";
  return out;
}

// ---- one list ----

void PanelList::highlight(size_t row, bool on) {
  // marks_ runs parallel to entries_, one flag a row, so each method that adds, removes or
  // reorders rows must change both alike. A row out of range is ignored.
  if (row < marks_.size()) marks_[row] = on;
}

void PanelList::clearHighlights() {
  std::fill(marks_.begin(), marks_.end(), false);
}

// Returns copies, which lets callers add and remove rows while they walk the result.
std::vector<std::string> PanelList::highlightedEntries() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (marks_[i]) out.push_back(entries_[i]);
  return out;
}

// Gives the first matching row, or -1.
long PanelList::find(std::string_view item) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (same(entries_[i], item)) return static_cast<long>(i);
  return -1;
}

void PanelList::add(const std::string& item) {
  // The binary search needs entries_ to be in before() order already, so sorted may be turned on
  // for a filled list only together with sort(). An equal text goes after the existing one.
  const auto at = sorted ? std::upper_bound(entries_.begin(), entries_.end(), item, before) : entries_.end();
  // The row number is taken before the insert, which invalidates the iterator.
  const auto row = at - entries_.begin();
  entries_.insert(at, item);
  marks_.insert(marks_.begin() + row, false);
}

void PanelList::insert(size_t row, const std::string& item) {
  // A row past the end appends. The sorted flag is not consulted here; the caller chooses the
  // place.
  row = std::min(row, entries_.size());
  entries_.insert(entries_.begin() + static_cast<long>(row), item);
  marks_.insert(marks_.begin() + static_cast<long>(row), false);
}

bool PanelList::remove(std::string_view item) {
  const long row = find(item);
  if (row < 0) return false;
  entries_.erase(entries_.begin() + row);
  marks_.erase(marks_.begin() + row);
  return true;
}

void PanelList::clear() {
  entries_.clear();
  marks_.clear();
}

void PanelList::sort() {
  // Entry and mark travel as a pair, so a highlight stays on its value when the rows are
  // reordered.
  std::vector<std::pair<std::string, bool>> rows;
  for (size_t i = 0; i < entries_.size(); ++i) rows.emplace_back(entries_[i], marks_[i]);
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return before(a.first, b.first); });
  for (size_t i = 0; i < rows.size(); ++i) {
    entries_[i] = rows[i].first;
    marks_[i] = rows[i].second;
  }
}

// ---- the panel ----

void showSelectionLimit(long limit) {
  rt::MessageRequest box;
  box.title = "Filter Selection";
  box.text = "You may only have " + std::to_string(limit) + " items selected.";
  box.icon = rt::Icon::Information;
  rt::current().host().messageBox(box);
}

InTheListPanel::InTheListPanel() : showLimit(showSelectionLimit) {}

void InTheListPanel::setNLimit(long limit) {
  limit_ = limit;
  // Setting sorted affects only later additions, hence the sort() for entries already there. In
  // the picker this comes after noSort, so with a limit of 2 the selected list is sorted even when
  // noSort was asked for.
  if (limit_ == 2) {
    lstSelected.sorted = true;
    lstSelected.sort();
  }
}

void InTheListPanel::warn() {
  // A limit of zero or less never warns. The flag keeps repeated attempts from showing the message
  // again until removeselected() clears it.
  if (limit_ <= 0 || lWarningGiven) return;
  lWarningGiven = true;
  if (showLimit) showLimit(limit_);
}

// Searches chosen_, which keeps the values in the order they were chosen, whatever order
// lstSelected shows.
bool InTheListPanel::wasChosen(std::string_view item) const {
  return std::any_of(chosen_.begin(), chosen_.end(), [&](const std::string& c) { return same(c, item); });
}

void InTheListPanel::addavailable(const std::string& item) {
  if (!blank(item)) lstAvailable.add(item);
}

void InTheListPanel::clearavailable() {
  lstAvailable.clear();
}

// True only when the value was taken; a blank value is refused silently, one over the limit with
// the warning.
bool InTheListPanel::addselected(const std::string& item) {
  if (blank(item)) return false;
  if (!allows()) {
    warn();
    return false;
  }
  // The value need not be in the available list; removing an absent one changes nothing, so
  // preselected values can come in this way too.
  removefromlist(item, lstAvailable);
  lstSelected.add(item);
  chosen_.push_back(item);
  return true;
}

void InTheListPanel::removeselected(const std::string& item) {
  if (blank(item)) return;
  const auto at = std::find_if(chosen_.begin(), chosen_.end(), [&](const std::string& c) { return same(c, item); });
  const long row = lstSelected.find(item);
  // Either record of the value is enough to go on; only when both lack it is there nothing to give
  // back.
  if (at == chosen_.end() && row < 0) return;
  // The value goes back as it was chosen, not as the caller wrote it.
  const std::string value = at != chosen_.end() ? *at : lstSelected.entries()[static_cast<size_t>(row)];
  // The check keeps the value from being listed twice if it is already available.
  if (lstAvailable.find(value) < 0) lstAvailable.add(value);
  removefromlist(item, lstSelected);
  if (at != chosen_.end()) chosen_.erase(at);
  // A place may be free again, so the next attempt over the limit warns anew.
  lWarningGiven = false;
}

void InTheListPanel::clearselected() {
  lstSelected.clear();
  chosen_.clear();
}

void InTheListPanel::removeavailable(const std::string& item) {
  if (!blank(item)) removefromlist(item, lstAvailable);
}

void InTheListPanel::removefromlist(const std::string& item, PanelList& list) {
  list.remove(item);
}

void InTheListPanel::addmultipletoselected() {
  for (const std::string& item : lstAvailable.highlightedEntries()) {
    // Tested before each value: those that fit are moved, and the rest stay highlighted in the
    // available list.
    if (!allows()) {
      warn();
      break;
    }
    addselected(item);
  }
}

void InTheListPanel::removemultiplefromselected() {
  for (const std::string& item : lstSelected.highlightedEntries()) {
    // The value returns to the available list before its row here is removed, and only if it is
    // not there already.
    if (lstAvailable.find(item) < 0) lstAvailable.add(item);
    const auto at =
        std::find_if(chosen_.begin(), chosen_.end(), [&](const std::string& c) { return same(c, item); });
    if (at != chosen_.end()) chosen_.erase(at);
    removefromlist(item, lstSelected);
  }
}

void InTheListPanel::doubleClickAvailable(size_t row) {
  if (row >= lstAvailable.size()) return;
  // The row joins the existing highlights, so other highlighted rows move along with the one
  // clicked.
  lstAvailable.highlight(row);
  addmultipletoselected();
}

void InTheListPanel::doubleClickSelected(size_t row) {
  if (row >= lstSelected.size()) return;
  removeselected(std::string(lstSelected.entries()[row]));
}

// The target is recognised by identity and the origin by its list name. A drop onto the list it
// came from, or from any other origin, gives false and changes nothing.
bool InTheListPanel::drop(const PanelList& onto, std::string_view from) {
  if (&onto == &lstSelected && from == lstAvailable.name()) {
    addmultipletoselected();
    return true;
  }
  if (&onto == &lstAvailable && from == lstSelected.name()) {
    removemultiplefromselected();
    return true;
  }
  return false;
}

void InTheListPanel::setAvailableSource(std::shared_ptr<shell::ValueSource> source) {
  // The previous source is closed before it is replaced, and the first page of the new one is read
  // at once.
  closeSource();
  source_ = std::move(source);
  if (source_) fetchMore();
}

bool InTheListPanel::canFetchMore() const {
  return source_ && source_->canFetchMore();
}

void InTheListPanel::fetchMore() {
  if (!source_) return;
  // Remembering the old count limits the loop to rows the fetch has added. If 50 rows were loaded
  // and 80 are now, rows 50 to 79 are examined; blank, chosen and already listed ones are skipped,
  // so a page may add fewer rows or none.
  const size_t from = source_->count();
  source_->fetchMore();
  for (size_t i = from; i < source_->count(); ++i) {
    const std::string text = source_->text(i);
    if (blank(text) || wasChosen(text) || lstAvailable.find(text) >= 0) continue;
    lstAvailable.add(text);
  }
}

void InTheListPanel::closeSource() {
  // The pointer is dropped after closing, so a second call does nothing and canFetchMore() turns
  // false.
  if (source_) source_->close();
  source_.reset();
}

// ---- the picker ----

InTheListPicker::InTheListPicker(const Arguments& args) {
  // The sort flags must be set before any value is added, as add() consults them for each one.
  if (args.noSort) {
    Interface.lstAvailable.sorted = false;
    Interface.lstSelected.sorted = false;
  }
  cOriginalSelected = args.selected;
  answer_ = args.selected;
  if (args.limit != 0) Caption = "Choose up to " + std::to_string(args.limit) + " values";
  // Set before the selected values are added, so the limit applies to them as well.
  Interface.setNLimit(args.limit);
  // Available values go in first, because addselected() can take out only what is already listed.
  for (const std::string& v : valueLines(args.available)) Interface.addavailable(v);
  // The chosen values leave the available list, and the source's pages leave them out.
  for (const std::string& v : valueLines(args.selected)) Interface.addselected(v);
  // Comes last: the first page is read at once and is checked against the values chosen above.
  if (args.source) Interface.setAvailableSource(args.source);
}

void InTheListPicker::ok() {
  // The answer is fixed from the panel at this point; the source is closed only afterwards.
  answer_ = Interface.Selected();
  closed_ = accepted_ = true;
  Interface.closeSource();
}

void InTheListPicker::cancel() {
  // Puts back the text exactly as passed in, not one rebuilt from the lists.
  answer_ = cOriginalSelected;
  closed_ = true;
  Interface.closeSource();
}

// ---- the date list ----

DateListPicker::DateListPicker(std::string_view, std::string_view selected) : original_(selected) {
  lstSelected.sorted = false;  // kept in date order, not in the order of the texts
  answer_ = original_;
  // take() places each date by its day, so the list is in date order even when the text is not,
  // while chosen_ keeps the incoming order.
  for (const std::string& v : valueLines(selected)) take(v);
}

void DateListPicker::take(const std::string& text) {
  if (blank(text)) return;
  const rt::Settings& sets = rt::current().sets();
  // The text is read as a date under the current settings, so the same text may sort differently
  // under another date format.
  const int32_t day = rt::ctod(text, sets);
  // Walks past earlier and equal days: with days 1, 5, 5 and 9 listed, another 5 goes to row 3,
  // after its equals. The list must already be in date order for this to hold.
  size_t row = 0;
  while (row < lstSelected.size() && rt::ctod(lstSelected.entries()[row], sets) <= day) ++row;
  lstSelected.insert(row, text);
  chosen_.push_back(text);
}

void DateListPicker::drop(std::string_view text) {
  // Removes the first match from the list, then the first from chosen_, so one of two equal dates
  // stays in both.
  lstSelected.remove(text);
  const auto at = std::find_if(chosen_.begin(), chosen_.end(), [&](const std::string& c) { return same(c, text); });
  if (at != chosen_.end()) chosen_.erase(at);
}

void DateListPicker::add() {
  take(ctlDate.GetValue());
}

void DateListPicker::remove() {
  for (const std::string& d : lstSelected.highlightedEntries()) drop(d);
}

void DateListPicker::doubleClickSelected(size_t row) {
  // The copy is needed: drop() still compares the text after the list has erased its row, when a
  // reference into the list would no longer be valid.
  if (row < lstSelected.size()) drop(std::string(lstSelected.entries()[row]));
}

void DateListPicker::ok() {
  answer_ = Selected();
  closed_ = true;
}

void DateListPicker::cancel() {
  // Undoes all adding and removing by answering with the text first passed in.
  answer_ = original_;
  closed_ = true;
}

// ---- opening ----

InTheListRunner setInTheListRunner(InTheListRunner runner) {
  // Hands back the previous runner, so a caller that replaces it for a while can restore it.
  return std::exchange(listRunner(), std::move(runner));
}

DateListRunner setDateListRunner(DateListRunner runner) {
  return std::exchange(dateRunner(), std::move(runner));
}

void runPicker(InTheListPicker& picker) {
  if (listRunner()) listRunner()(picker);
  // With no runner installed, or one that returns without ok() or cancel(), the picker counts as
  // cancelled.
  if (!picker.closed()) picker.cancel();
}

std::string vxinthelist(const InTheListPicker::Arguments& args) {
  // The picker lives only for this call, so a runner must not keep a reference to it after
  // returning.
  InTheListPicker picker(args);
  runPicker(picker);
  return picker.Selected();
}

std::string vxinthelist(const std::string& available, const std::string& selected, long limit, bool noSort) {
  InTheListPicker::Arguments args;
  args.available = available;
  args.selected = selected;
  args.limit = limit;
  args.noSort = noSort;
  return vxinthelist(args);
}

std::string vxinthedatelist(const std::string& available, const std::string& selected) {
  DateListPicker picker(available, selected);
  if (dateRunner()) dateRunner()(picker);
  // Same rule as in runPicker(): a picker left open is cancelled, and the original selection is
  // the answer.
  if (!picker.closed()) picker.cancel();
  return picker.answer();
}

}  // namespace editor
