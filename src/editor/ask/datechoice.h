#pragma once
// The date value controls that move or choose a date without typing digits, without their screen:
//
//  - DateTextBox (aardatetextbox): a date box whose hot keys step the date by days, weeks, months and
//    years or move it to the first or last day of its week, month or year, with a shortcut menu that shows
//    or hides the century and clears the value;
//  - DateCombo (aarDatecombo, aarDateTextcombo): a combo of named ranges ("This Week", "Last Quarter", ...)
//    for a Between line or of single dates ("Today", "First of the Month", ...) otherwise, with a custom
//    range typed in the Custom Date Range dialog or picked from the dates found in the data;
//  - DateRangeForm (frmDateRange): that dialog's buttons.
//
// The arithmetic is pure functions of a date (a Julian day; 0 is the empty date) and a key. Today is read
// from the run time's clock; dates are written as text in the run time's date format (order, mark,
// century). The hot keys run weeks Sunday to Saturday, the named range "This Week" Monday to Sunday.
// The windows are in datewidgets.h.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/ask/lookup.h"
#include "runtime/value/value.h"

namespace editor {

// Today as the run time's clock has it.
int32_t runToday();
// A date as text in the run time's date format; the empty date's text for 0.
std::string dateText(int32_t julianDay);
// The date a value stands for: a date, a date-time's day, or a text read in the date format; 0 for none.
int32_t dateOfValue(const rt::Value& value);

// The same day `months` months on (or back); the month's last day when that month is shorter.
int32_t addMonths(int32_t julianDay, int months);
// 0 Sunday ... 6 Saturday.
int weekday(int32_t julianDay);

// The date a hot key gives from `base` (0: the box is empty, today is the base), or nothing when the key
// is none. With `lContinue`, a key that moves to a boundary steps on from a date already at it.
std::optional<int32_t> hotKeyDate(char key, int32_t base, bool lContinue, int32_t today);

// One row of a date combo: the caption shown and the value given.
struct DateChoice {
  std::string caption;
  std::string value;
};
// The ten named ranges of a Between line on `today`.
std::vector<DateChoice> namedDateRanges(int32_t today);
// The single dates on `today`: four for aarDatecombo, five (with "Yesterday") for aarDateTextcombo.
std::vector<DateChoice> singleDateChoices(int32_t today, bool withYesterday);

class DateTextBox {
 public:
  bool lCentury = false;
  double nCenturyWide = 16;
  std::string cOldCentury;
  bool lContinue = false;

  // The box's value: a date, or the text of a bound text value (a date in the date format, or what the
  // user typed, kept for the value rules to judge).
  rt::Value value = rt::Value::date(0);

  // A key typed into the box: true when it was a hot key, which replaced the value and is not typed.
  bool key(char c);
  // The shortcut menu's entries, and the choice of one of them (0 or 1). Answers the width the box
  // changes by.
  std::vector<std::string> menuEntries() const;
  double choose(size_t entry);
  // Flips the century display of the run and lCentury; answers the width change (+/- nCenturyWide).
  double togglecentury();
  void clearValue();
  // The focus: the run's century setting is recorded on entry and put back on leaving.
  void gotFocus();
  void lostFocus();

 private:
  // The value written as the kind it was: a date stays a date, a text gets the date's text.
  void setDate(int32_t julianDay);
  // A text value written again in the date format after the century setting changed.
  void rewriteText(bool centuryBefore);
};

// Custom Date Range: its shared values pdFrom, pdTo, plSelect and plContinue are private values of the
// combo's change while the dialog is open; the buttons set them.
struct DateRangeForm {
  static void choose();  // Choose...
  static void ok();
  static void cancel();  // Cancel and the close box
};
// Opens the dialog modally; the windows install it at load time. With none the dialog counts as
// cancelled. Answers the runner it replaced.
using DateRangeRunner = std::function<void()>;
DateRangeRunner setDateRangeRunner(DateRangeRunner runner);

class DateCombo {
 public:
  enum class Kind { Ranges, Text };  // aarDatecombo, aarDateTextcombo
  explicit DateCombo(Kind kind);

  LookupSettings settings;
  std::string ControlSource;
  std::string name;  // AAROBJ followed by its filter line
  bool Setup = false;  // a plain setting

  const std::string& Operator() const noexcept { return operator_; }
  // aarDatecombo: stores the operator and builds the rows from today: the named ranges for "Between",
  // the single dates otherwise. aarDateTextcombo only stores it.
  void setOperator(const std::string& op);
  const std::vector<DateChoice>& aValues() const noexcept { return rows_; }
  long selected() const noexcept { return selected_; }
  // What the box shows: a picked range's value in place of its caption, a row's caption, or the typed text.
  const std::string& shown() const noexcept { return shown_; }

  // The selected row's value, or the typed text when no row is selected.
  rt::Value Value() const;
  // A value equal to a row's value selects that row; any other is shown as typed.
  void setValue(const rt::Value& value);

  // The user picks a row (from 0) or types; each change stores Value() into ControlSource.
  void pick(long row);
  void type(const std::string& text);
  void leave() const { store(); }

  // Choose... of the custom range: the dates found in the data, two of them picked. Inserts the row
  // "Range: " and the picked dates, or selects All Dates.
  void SelectList();

 private:
  bool between() const;
  void select(long row, bool showValue);
  void insertThird(DateChoice row);
  void customRange();
  void store() const;
  Kind kind_;
  std::string operator_ = "Like";
  std::vector<DateChoice> rows_;
  long selected_ = -1;
  std::string shown_;
};

}  // namespace editor
