/*
 * Converts filter lines to fixed-column text rows and back, and keeps those rows in a numbered
 * list. flt_prompt writes the column layout that readRow reads, so a change to a width or an order
 * must be made in both. Visible columns may cut a value, so its full text goes into a numbered
 * slot of the shared FilterListValues, and the row carries the slot number. The row list also
 * publishes its row count and its running row number there. Classification works on a parsed line,
 * so the functions that search a list read its rows back first.
 */
#include "editor/filters/filterrows.h"

#include "editor/filters/filterlistvalues.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "shell/addag.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace editor {

namespace {

namespace chars = rt::chars;
using L = FilterListValues;

std::string trimmed(std::string_view s) { return std::string(chars::trim(s)); }

// The first `n` characters, filled with `fill` on the right, on the left or on both sides (the odd one on
// the right) to `n` characters.
enum class Side { Right, Left, Both };
// The fill is a string because a bar character such as "─" takes several bytes. "abc" fitted to 6
// on both sides misses 3, so it gets 1 fill on the left and 2 on the right.
std::string fitted(std::string_view s, size_t n, Side side = Side::Right, std::string_view fill = " ") {
  std::string text(chars::slice(s, 0, n));
  // Cutting to `n` first keeps this unsigned subtraction from wrapping when the text is longer
  // than the field.
  const size_t missing = n - chars::count(text);
  auto repeat = [&](size_t k) {
    std::string r;
    for (size_t i = 0; i < k; ++i) r += fill;
    return r;
  };
  switch (side) {
    case Side::Right:
      return text + repeat(missing);
    case Side::Left:
      return repeat(missing) + text;
    case Side::Both:
      return repeat(missing / 2) + text + repeat(missing - missing / 2);
  }
  return text;
}

// Characters `from` to `to` (from 1, both included) of a row.
std::string columns(std::string_view row, size_t from, size_t to) {
  // Columns 74 to 78 become offset 73 and length 5.
  return std::string(chars::slice(row, from - 1, to - from + 1));
}

std::string word(const char* name, const char* fallback) { return shell::textSetting(name, fallback); }
// These texts also act as markers: shownValue and readRow compare values with them to replace the
// design form by the run-time form.
std::string askText(bool required, bool atRunTime) {
  if (atRunTime) return required ? word("lb_rasktxt", "(Enter Filter Value)")
                                 : word("lb_raskigtxt", "(Enter Filter Value-optional)");
  return required ? word("lb_asktxt", "(ask at runtime)") : word("lb_askigtxt", "(ask [optional])");
}

// The text that stands for the line's value: an ask text for an asked line without a value, and the
// run-time form of an ask text in run-time mode.
std::string shownValue(const model::FilterLine& l, bool atRunTime) {
  const std::string v = trimmed(l.value);
  // A value that is present wins over the ask text, even on an asked line.
  if (l.asked && v.empty()) return askText(l.required, atRunTime);
  if (atRunTime && v == askText(true, false)) return askText(true, true);
  if (atRunTime && v == askText(false, false)) return askText(false, true);
  return l.value;
}

// True for "((" with or without blanks around it, false for "(a" and for a blank text.
bool onlyOf(std::string_view text, char c) {
  const std::string_view t = chars::trim(text);
  return !t.empty() && t.find_first_not_of(c) == std::string_view::npos;
}

// The stored columns after the visible ones, from column 73 to 147.
std::string storedColumns(const model::FilterLine& l, bool subquery) {
  // One column holds two flags and the prompt wins: a line with both promptIfEmpty and required
  // set is read back with required false.
  std::string flags = l.promptIfEmpty ? "P" : l.required ? "Y" : "N";
  // The leading blank fills column 73 and the closing one column 147, so the slot number appended
  // by flt_prompt starts at 148. A subquery leaves Is/Not, operator and asked blank, and they read
  // back as empty and false.
  return " " + fitted(l.aggregate, 5) + " " + fitted(l.key, kItemWidth) + " " + fitted(trimmed(l.valueKind), 10) +
         " " + fitted(subquery ? "" : trimmed(l.negation), 6) + " " + fitted(subquery ? "" : trimmed(l.opr), 12) +
         " " + fitted(trimmed(l.modify), 3) + " " + flags + " " + (subquery ? " " : l.asked ? "Y" : "N") + " ";
}

}  // namespace

// ---- the row list -------------------------------------------------------------------------------------

const fl_pop::Row& fl_pop::row(size_t position) const {
  // Positions start at 1, so 0 is refused as well. rewrite() and remove() call this only for the
  // check, before they touch the rows.
  if (position == 0 || position > rows_.size())
    throw rt::Error::withMessage(rt::err::InvalidArgument, "The filter list has no row " + std::to_string(position));
  return rows_[position - 1];
}

// The number comes from the shared counter, which removing or clearing rows does not turn back.
// moved() therefore reports a refilled list as unmoved only if the counter was at 0 before the
// first row.
fl_pop::Row fl_pop::fresh(std::string text) const {
  const int number = L::barcnt() + 1;
  L::setBarcnt(number);
  return {number, std::move(text)};
}

void fl_pop::counted() const { L::setCnt(rows_.size()); }

void fl_pop::add(std::string text) {
  rows_.push_back(fresh(std::move(text)));
  counted();
}

void fl_pop::insert(size_t position, std::string text) {
  // Position 0 or anything past the end appends: with three rows, both 0 and 9 become 4.
  if (position == 0 || position > rows_.size() + 1) position = rows_.size() + 1;
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(position - 1), fresh(std::move(text)));
  counted();
}

void fl_pop::rewrite(size_t position, std::string text) {
  row(position);
  rows_[position - 1].text = std::move(text);
}

void fl_pop::remove(size_t position) {
  row(position);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(position - 1));
  counted();
}

void fl_pop::move(size_t from, size_t to) {
  // The text is copied because remove() destroys the row it came from. `to` counts after the
  // removal: moving row 1 of A, B, C to 3 gives B, C, A.
  std::string text = row(from).text;
  remove(from);
  insert(to, std::move(text));
}

void fl_pop::clear() {
  rows_.clear();
  counted();
}

// Removing a row before the last also counts: without row 2 of three, number 3 stands at position
// 2.
bool fl_pop::moved() const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].number != static_cast<int>(i + 1)) return true;
  return false;
}

// ---- row texts ----------------------------------------------------------------------------------------

std::string orRowText() { return fitted(" OR ", kVisibleWidth, Side::Both, shell::textSetting("gf_snglbar", "─")); }

std::string groupBarText() {
  return shell::textSetting("gf_dlcorner", "╔") +
         fitted("  Group Filters  ", kVisibleWidth - 2, Side::Both, shell::textSetting("gf_dblbar", "═")) +
         shell::textSetting("gf_drcorner", "╗");
}

// The first match wins, with the group token in the key tested before any operator. Whatever
// matches nothing, a blank operator included, is a condition.
RowKind rowKind(const model::FilterLine& l) {
  if (trimmed(l.key).starts_with(FilterListValues::kGroupToken)) return RowKind::GroupBar;
  if (model::isOrOperator(l.opr)) return RowKind::Or;
  const std::string opr = trimmed(l.opr);
  if (opr.starts_with('(')) return RowKind::Open;
  if (opr.starts_with(')')) return RowKind::Close;
  return RowKind::Condition;
}

bool isGroupLine(const model::FilterLine& l) {
  return rowKind(l) == RowKind::Condition && !trimmed(l.aggregate).empty();
}

size_t groupBarPosition(const fl_pop& rows) {
  for (size_t p = 1; p <= rows.count(); ++p)
    if (rowKind(readRow(rows.text(p)).line) == RowKind::GroupBar) return p;
  return 0;
}

size_t groupLineCount(const fl_pop& rows) {
  size_t n = 0;
  for (const fl_pop::Row& r : rows.rows()) n += isGroupLine(readRow(r.text).line);
  return n;
}

// The special rows return early and leave the slot untouched; they carry no stored columns and no
// slot number.
std::string flt_prompt(const model::FilterLine& l, size_t slot) {
  const bool atRunTime = L::runtime();
  std::string row;
  switch (rowKind(l)) {
    case RowKind::GroupBar:
      // The shared bar text is preferred because readRow recognises the bar by comparing a row
      // with exactly that text. The OR row follows the same rule.
      return L::groupBar().empty() ? groupBarText() : L::groupBar();
    case RowKind::Or:
      return L::orBar().empty() ? orRowText() : L::orBar();
    case RowKind::Open:
      return fitted(trimmed(l.opr) + " ", kVisibleWidth);
    case RowKind::Close: {
      // The narrower width is harmless to reading back, since readRow searches for the parenthesis
      // and does not expect it in a fixed column.
      const size_t width = shell::flagSetting("vx_largefont") ? kVisibleWidth - 2 : kVisibleWidth;
      return fitted(" " + trimmed(l.opr), width, Side::Left);
    }
    case RowKind::Condition:
      break;
  }
  // The 49 is 28 + 1 + 6 + 1 + 12 + 1, the width of the three columns with their blanks, so the
  // value still starts at column 50 and the stored part at 73.
  if (trimmed(l.valueKind) == "Subquery") {
    // The item alone over the item, Is/Not and operator columns; the slot keeps the line's value.
    row = fitted(l.key, 49) + fitted(shell::textSetting("lb_subquery", "(subquery)"), kValueWidth) +
          storedColumns(l, true);
  } else {
    const std::string value = shownValue(l, atRunTime);
    row = fitted(shell::Add_ag(l.key, l.aggregate), kItemWidth) + " " +
          fitted(shell::vxmemloc(trimmed(l.negation)), 6, Side::Both) + " " +
          fitted(shell::vxmemloc(trimmed(l.opr)), 12) + " " + fitted(value, kValueWidth) + storedColumns(l, false);
    // The slot gets the whole value, as the row shows only 23 characters of it. In run-time mode
    // it gets the shown text, so a design-time ask text is replaced in the slot too.
    L::setSlotValue(slot, atRunTime ? value : l.value);
  }
  // readRow takes the slot from columns 148 to 150, so a slot number must not exceed 999 to
  // survive the round trip.
  row += std::to_string(slot);
  return std::string(chars::slice(row, 0, kRowLimit));
}

ListRow readRow(std::string_view text) {
  ListRow r;
  model::FilterLine& l = r.line;
  // This default holds for the special rows, which return before the flag column is read; a
  // condition row overwrites it.
  l.required = true;
  if (text == L::orBar()) {
    l.opr = "OR";
    return r;
  }
  // A condition row cannot pass this test, because its flag column contains P, Y or N.
  if (onlyOf(text, '(')) {
    const std::string t = trimmed(text);
    l.opr = t.substr(0, t.find(' '));
    return r;
  }
  if (onlyOf(text, ')')) {
    const std::string t(text);
    l.opr = trimmed(t.substr(t.find(')')));
    return r;
  }
  if (text == L::groupBar()) {
    l.key = FilterListValues::kGroupToken;
    return r;
  }
  // Aggregate and key keep their padding here, unlike the fields below, which is why rowKind and
  // isGroupLine trim them.
  l.aggregate = columns(text, 74, 78);
  l.key = columns(text, 80, 107);
  l.valueKind = trimmed(columns(text, 109, 118));
  l.negation = trimmed(columns(text, 120, 125));
  l.opr = trimmed(columns(text, 127, 138));
  l.modify = trimmed(columns(text, 140, 142));
  const std::string flag = columns(text, 144, 144);
  l.required = flag == "Y";
  l.promptIfEmpty = flag == "P";
  l.asked = columns(text, 146, 146) == "Y";
  const std::string digits = trimmed(columns(text, 148, 150));
  // A blank or non-numeric field gives slot 0, so stoul sees only one to three digits and cannot
  // throw.
  r.slot = digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ? 0 : std::stoul(digits);
  l.value = L::slotValue(r.slot);
  l.displayValue = L::slotDisplay(r.slot);
  if (L::runtime()) {
    if (L::settings().allowAdd) l.modify = "Yes";
    if (trimmed(l.value) == askText(true, false)) l.value = askText(true, true);
  }
  // The kind "Empty" may stand anywhere in the text, while the other kinds must match exactly. A
  // kind such as "Subquery" matches none and leaves the choice at -1.
  if (l.valueKind.empty())
    r.choice = FilterListValues::kTypedValue;
  else if (l.valueKind.find("Empty") != std::string::npos)
    r.choice = FilterListValues::kEmptyValue;
  else if (l.valueKind == "Data_Item")
    r.choice = FilterListValues::kOtherItem;
  else if (l.valueKind == "Expr")
    r.choice = FilterListValues::kExpression;
  return r;
}

void flt_parse(std::string_view text) {
  const ListRow r = readRow(text);
  FilterListValues::setLine(r.line, r.slot);
  // With a choice of -1 the working choice keeps its earlier value.
  if (r.choice >= 0) FilterListValues::setVoprad(r.choice);
}

}  // namespace editor
