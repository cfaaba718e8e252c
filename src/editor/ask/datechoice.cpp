/*
 * Works out dates as Julian day numbers and turns them into text only when a control shows or
 * stores them. DateTextBox applies the hot-key arithmetic to its value, while DateCombo builds its
 * rows from the same helpers. A picked row passes through select or customRange and ends in store,
 * which writes Value() to the bound name. The custom range dialog is opened through one installed
 * runner and answers through named values of the run. The run's century setting is shared too, so
 * the text box records it on gotFocus and restores it on lostFocus.
 */
#include "editor/ask/datechoice.h"

#include <algorithm>

#include "editor/ask/inlistentry.h"
#include "editor/ask/inthelist.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"
#include "runtime/setcommand.h"
#include "runtime/value/date.h"
#include "shell/datetran.h"
#include "shell/sqlconmgr.h"
#include "shell/tochar.h"
#include "ui/controllogic.h"

namespace editor {

namespace chars = rt::chars;

namespace {

constexpr const char* kResult = "tmpLst";

int32_t ymd(int year, int month, int day) {
  return rt::julianFromYmd(year, month, day);
}
int32_t firstOfMonth(int32_t jd) {
  const rt::Ymd d = rt::ymdFromJulian(jd);
  return ymd(d.year, d.month, 1);
}
int32_t lastOfMonth(int32_t jd) {
  const rt::Ymd d = rt::ymdFromJulian(jd);
  return ymd(d.year, d.month, rt::daysInMonth(d.year, d.month));
}
// Integer division finds the quarter's first month: for August, (8 - 1) / 3 * 3 + 1 gives 7, July.
int32_t firstOfQuarter(int32_t jd) {
  const rt::Ymd d = rt::ymdFromJulian(jd);
  return ymd(d.year, (d.month - 1) / 3 * 3 + 1, 1);
}

std::string range(int32_t from, int32_t to) {
  return dateText(from) + "," + dateText(to);
}

// A function-local static is constructed on first use. The windows install their runner during
// static initialisation, when a namespace-level object here might not exist yet.
DateRangeRunner& rangeRunner() {
  static DateRangeRunner runner;
  return runner;
}

constexpr const char* kFrom = "pdFrom";
constexpr const char* kTo = "pdTo";
constexpr const char* kSelect = "plSelect";
constexpr const char* kContinue = "plContinue";

// A shared value of the dialog as date text: a date written in the date format, a text as it stands.
std::string sharedDate(const char* name) {
  // DateDropDown::Change writes a Date, while an untouched value is still the text customRange put
  // there, so both kinds are read.
  const rt::Value v = rt::current().names().value(name);
  if (v.isDateLike()) return dateText(dateOfValue(v));
  return v.isText() ? std::string(chars::trim(v.asString())) : std::string();
}
bool sharedFlag(const char* name) {
  const rt::Value v = rt::current().names().value(name);
  return v.type() == rt::Type::Logical && v.asLogical();
}

}  // namespace

int32_t runToday() {
  return rt::julianOf(rt::current().clock().now());
}

std::string dateText(int32_t julianDay) {
  return rt::dtoc(julianDay, rt::current().sets());
}

int32_t dateOfValue(const rt::Value& v) {
  if (v.type() == rt::Type::Date) return v.julianDay();
  if (v.type() == rt::Type::DateTime) return rt::julianOf(v.millis());
  if (v.isText() && !chars::trim(v.asString()).empty()) {
    const rt::Value d = shell::DateTran(v.asString());
    return d.type() == rt::Type::Date ? d.julianDay() : 0;
  }
  return 0;
}

int32_t addMonths(int32_t jd, int months) {
  const rt::Ymd d = rt::ymdFromJulian(jd);
  // Counting in months lets a step cross New Year without a special case: December 2024 plus 1 is
  // 2024 * 12 + 11 + 1 = 24300, which gives year 2025 and remainder 0, January. The min below
  // shortens the day, so 31 January plus 1 is 28 or 29 February, and stepping back does not return
  // to the 31st.
  const int index = d.year * 12 + (d.month - 1) + months;
  const int year = index / 12, month = index % 12 + 1;
  return ymd(year, month, std::min(d.day, rt::daysInMonth(year, month)));
}

int weekday(int32_t jd) {
  // Julian day 0 was a Monday, so adding 1 makes Sunday 0: for 1 January 2000, 2451546 % 7 = 6, a
  // Saturday.
  return static_cast<int>((jd + 1) % 7);
}

std::optional<int32_t> hotKeyDate(char key, int32_t base, bool lContinue, int32_t today) {
  const int32_t b = base > 0 ? base : today;
  const rt::Ymd d = rt::ymdFromJulian(b);
  switch (key) {
    case '+': case '=': return b + 1;
    case '-': case '_': return b - 1;
    case 'T': case 't': return today;
    case 'M': case 'm':
      return lContinue && d.day == 1 ? addMonths(b, -1) : firstOfMonth(b);
    case 'H': case 'h':
      // The next month's own last day is looked up, so with lContinue 30 April moves to 31 May,
      // not 30 May.
      return lContinue && b == lastOfMonth(b) ? lastOfMonth(addMonths(firstOfMonth(b), 1)) : lastOfMonth(b);
    case 'Y': case 'y':
      return ymd(lContinue && d.month == 1 && d.day == 1 ? d.year - 1 : d.year, 1, 1);
    case 'R': case 'r':
      return ymd(lContinue && d.month == 12 && d.day == 31 ? d.year + 1 : d.year, 12, 31);
    case 'W': case 'w':
      // A Wednesday is 3, so W goes back 3 days to Sunday and K goes on 6 - 3 = 3 days to
      // Saturday.
      return lContinue && weekday(b) == 0 ? b - 7 : b - weekday(b);
    case 'K': case 'k':
      return lContinue && weekday(b) == 6 ? b + 7 : b + (6 - weekday(b));
    case '[': case '{': return addMonths(b, -1);
    case ']': case '}': return addMonths(b, 1);
    case '<': case ',': return addMonths(b, -12);
    case '>': case '.': return addMonths(b, 12);
    case '\'': return b + 7;
    case ';': return b - 7;
    default: return std::nullopt;
  }
}

std::vector<DateChoice> namedDateRanges(int32_t today) {
  const rt::Ymd d = rt::ymdFromJulian(today);
  // Starts the week on Monday: a Sunday goes back (0 + 6) % 7 = 6 days, a Monday 0.
  const int32_t monday = today - (weekday(today) + 6) % 7;
  const int32_t quarter = firstOfQuarter(today);
  const int32_t lastMonth = addMonths(firstOfMonth(today), -1);
  auto named = [](const char* name, std::string value) { return DateChoice{std::string(name) + " " + value, value}; };
  // DateCombo relies on this order: row 0 is its fallback and row 1 opens the custom range. On 15
  // May the quarter starts on 1 April, so Last Quarter runs from 1 January to 31 March.
  return {
      {"All Dates", ""},
      {"Custom Date Range...", ""},
      named("Last 7 Days", range(today - 7, today)),
      named("This Week", range(monday, monday + 6)),
      named("This Month", range(firstOfMonth(today), lastOfMonth(today))),
      named("This Quarter", range(quarter, lastOfMonth(addMonths(quarter, 2)))),
      named("Last Month", range(lastMonth, lastOfMonth(lastMonth))),
      named("Last Quarter", range(addMonths(quarter, -3), quarter - 1)),
      named("Year to Date", range(ymd(d.year, 1, 1), today)),
      named("Last Year", range(ymd(d.year - 1, 1, 1), ymd(d.year - 1, 12, 31))),
  };
}

std::vector<DateChoice> singleDateChoices(int32_t today, bool withYesterday) {
  const std::string format = rt::setValue(rt::current().sets(), "DATE").asString();
  // The first two rows share a value, so setValue with today's date selects the first, whose
  // caption names the format.
  std::vector<DateChoice> rows = {{dateText(today) + "-Enter date in " + format, dateText(today)},
                                  {"Today", dateText(today)}};
  if (withYesterday) rows.push_back({"Yesterday", dateText(today - 1)});
  rows.push_back({"First of the Month", dateText(firstOfMonth(today))});
  rows.push_back({"Last Day of the Month", dateText(lastOfMonth(today))});
  return rows;
}

// ---- the date text box ----

void DateTextBox::setDate(int32_t jd) {
  value = value.isText() ? rt::Value::text(dateText(jd)) : rt::Value::date(jd);
}

bool DateTextBox::key(char c) {
  const std::optional<int32_t> moved = hotKeyDate(c, dateOfValue(value), lContinue, runToday());
  if (!moved) return false;
  setDate(*moved);
  return true;
}

std::vector<std::string> DateTextBox::menuEntries() const {
  return {lCentury ? "Hide Century" : "Show Century", "Clear Value"};
}

double DateTextBox::choose(size_t entry) {
  if (entry == 0) return togglecentury();
  if (entry == 1) clearValue();
  return 0;
}

void DateTextBox::rewriteText(bool centuryBefore) {
  if (!value.isText()) return;
  // The text was written under the former century setting, so it is parsed with a copy that still
  // has it, while dateText writes under the live one. Text that gives no date stays as typed.
  rt::Settings before = rt::current().sets();
  before.century = centuryBefore;
  const int32_t jd = rt::ctod(value.asString(), before);
  if (jd > 0) value = rt::Value::text(dateText(jd));
}

double DateTextBox::togglecentury() {
  bool& century = rt::current().sets().century;
  const bool before = century;
  lCentury = !lCentury;
  // The setting follows lCentury, so the two agree afterwards even if they differed. It must
  // change before rewriteText, which writes under it.
  century = lCentury;
  rewriteText(before);
  return lCentury ? nCenturyWide : -nCenturyWide;
}

void DateTextBox::clearValue() {
  setDate(0);
}

void DateTextBox::gotFocus() {
  cOldCentury = rt::current().sets().century ? "ON" : "OFF";
}

void DateTextBox::lostFocus() {
  if (cOldCentury.empty()) return;
  bool& century = rt::current().sets().century;
  const bool was = cOldCentury == "ON";
  if (century != was) {
    const bool before = century;
    century = was;
    rewriteText(before);
  }
}

// ---- Custom Date Range ----

void DateRangeForm::choose() {
  rt::current().names().assign(kSelect, rt::Value::logical(true));
}
void DateRangeForm::ok() {
  rt::current().names().assign(kContinue, rt::Value::logical(true));
}
void DateRangeForm::cancel() {
  rt::current().names().assign(kContinue, rt::Value::logical(false));
}

DateRangeRunner setDateRangeRunner(DateRangeRunner runner) {
  DateRangeRunner former = std::move(rangeRunner());
  rangeRunner() = std::move(runner);
  return former;
}

// ---- the date combos ----

DateCombo::DateCombo(Kind kind) : kind_(kind) {
  // This kind keeps the dates of the day it was constructed, since setOperator does not rebuild
  // them. The other kind holds four blank rows until its operator is set.
  if (kind_ == Kind::Text) rows_ = singleDateChoices(runToday(), /*withYesterday=*/true);
  else rows_.resize(4);
}

bool DateCombo::between() const {
  return kind_ == Kind::Ranges && chars::upper(chars::trim(operator_)).starts_with("BETWEEN");
}

void DateCombo::setOperator(const std::string& op) {
  operator_ = op;
  if (kind_ == Kind::Text) return;
  const int32_t today = runToday();
  rows_ = between() ? namedDateRanges(today) : singleDateChoices(today, /*withYesterday=*/false);
  selected_ = -1;
  shown_.clear();
}

rt::Value DateCombo::Value() const {
  if (selected_ >= 0 && static_cast<size_t>(selected_) < rows_.size())
    return rt::Value::text(rows_[static_cast<size_t>(selected_)].value);
  return rt::Value::text(shown_);
}

void DateCombo::setValue(const rt::Value& value) {
  const std::string text = value.isDateLike() ? dateText(dateOfValue(value)) : std::string(chars::trimRight(value.asString()));
  // Blank rows are skipped so that an empty value does not select a placeholder. The first match
  // wins, so among the named ranges empty text selects All Dates, not the custom row.
  for (size_t i = 0; i < rows_.size(); ++i)
    if (!rows_[i].caption.empty() && rows_[i].value == text) return select(static_cast<long>(i), false);
  selected_ = -1;
  shown_ = text;
}

void DateCombo::select(long row, bool showValue) {
  selected_ = row;
  const DateChoice& r = rows_.at(static_cast<size_t>(row));
  shown_ = showValue ? r.value : r.caption;
}

void DateCombo::insertThird(DateChoice row) {
  // Earlier inserted rows stay, so a second custom range sits above the first until setOperator
  // rebuilds the list.
  rows_.insert(rows_.begin() + std::min<size_t>(2, rows_.size()), std::move(row));
  select(2, false);
}

void DateCombo::pick(long row) {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return;
  if (!between()) select(row, false);
  else if (row == 1) customRange();
  else select(row, true);
  store();
}

void DateCombo::type(const std::string& text) {
  selected_ = -1;
  shown_ = text;
  store();
}

void DateCombo::customRange() {
  rt::Names& names = rt::current().names();
  // Held until the method returns, so the private values are still there when they are read back
  // after the dialog.
  auto frame = names.pushFrame();
  const std::string today = dateText(runToday());
  for (const char* n : {kFrom, kTo, kSelect, kContinue}) names.declarePrivate(n);
  names.assign(kFrom, rt::Value::text(today));
  names.assign(kTo, rt::Value::text(today));
  names.assign(kSelect, rt::Value::logical(false));
  // Both flags start false, so without a runner, or after Cancel, the combo falls back to All
  // Dates and drops its earlier selection.
  names.assign(kContinue, rt::Value::logical(false));
  if (rangeRunner()) rangeRunner()();
  if (sharedFlag(kSelect)) return SelectList();
  if (!sharedFlag(kContinue)) return select(0, true);
  const std::string from = sharedDate(kFrom), to = sharedDate(kTo);
  insertThird({"From " + from + " to " + to, from + "," + to});
}

void DateCombo::SelectList() {
  if (chars::trim(settings.cAlias).empty() && !lookupSettingsOfLine(name, settings)) return select(0, true);
  // A copy is changed, so the stored filter does not go through withWhere again on each later
  // call.
  LookupSettings s = settings;
  s.cTmpAlias = kResult;
  s.cFilterDef = withWhere(s.cFilterDef);
  shell::vxsqlconmgr* mgr = shell::sqlManager();
  std::string reason;
  auto source = openLookupValues(s, mgr ? mgr->nConnection() : 0, /*ordered=*/true, reason);
  if (!source) {
    showLookupFailure(reason.empty() ? std::string("The list could not be read.") : reason);
    return select(0, true);
  }
  // The dates found, without the empty one; the result is closed once they are read.
  source->fetchAll();
  const size_t rows = source->count();
  std::vector<std::string> dates;
  for (size_t i = 0; i < rows; ++i)
    if (dateOfValue(source->value(i)) > 0 || (source->value(i).isText() && !chars::trim(source->text(i)).empty()))
      dates.push_back(source->text(i));
  source->close();
  if (rows == 0) return select(0, true);
  const std::optional<std::string> joined = joinedAnswer(vxinthelist(valueText(dates), "", 2, /*noSort=*/true));
  if (!joined || joined->empty()) return select(0, true);
  insertThird({"Range: " + *joined, *joined});
}

void DateCombo::store() const {
  const std::string target(chars::trim(ControlSource));
  if (!target.empty()) ui::setBoundValue(target, Value());
}

}  // namespace editor
