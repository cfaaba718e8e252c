/*
 * Keeps the date of a drop-down picker as a Julian day and moves it to and from a named value.
 * setControlSource checks the named value and takes over its date; Change writes the date back and
 * has to be called after setDate, which stores nothing itself. Text is read and written under the
 * run's date settings.
 */
#include "editor/ask/datedropdown.h"

#include "runtime/expr/chars.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"
#include "shell/datetran.h"
#include "shell/shipped.h"
#include "ui/controllogic.h"

namespace editor {

namespace {

constexpr shell::ShippedMessage kNoValue{"Date box cannot be bound",
                                         "The date box cannot be bound to %C1%: %C2%.", "OK", "STOP.BMP"};

int32_t today() {
  return rt::julianOf(rt::current().clock().now());
}

// The date a value gives: a date, a date-time's day, or a text read under the date settings; 0 for none.
int32_t dateOf(const rt::Value& v) {
  if (v.type() == rt::Type::Date) return v.julianDay();
  if (v.type() == rt::Type::DateTime) return rt::julianOf(v.millis());
  if (v.isText()) {
    const rt::Value d = shell::DateTran(v.asString());
    return d.type() == rt::Type::Date ? d.julianDay() : 0;
  }
  return 0;
}

// Separates an empty value from one that is no date, since dateOf gives 0 for both: SetValue
// answers the first with today and ignores the second.
bool emptyValue(const rt::Value& v) {
  if (v.isUndefined() || v.isNull()) return true;
  if (v.isText()) return rt::chars::trim(v.asString()).empty();
  if (v.type() == rt::Type::Date) return v.julianDay() == 0;
  if (v.type() == rt::Type::DateTime) return v.millis() == 0;
  return false;
}

}  // namespace

DateDropDown::DateDropDown() : date_(today()) {}

int DateDropDown::Day() const {
  return date_ ? rt::ymdFromJulian(date_).day : 0;
}
int DateDropDown::Month() const {
  return date_ ? rt::ymdFromJulian(date_).month : 0;
}
int DateDropDown::Year() const {
  return date_ ? rt::ymdFromJulian(date_).year : 0;
}

bool DateDropDown::setControlSource(const std::string& nameArg) {
  const std::string name(rt::chars::trim(nameArg));
  // Cleared before the checks, so a refused name leaves the control unbound instead of tied to its
  // former value. A blank name is thus the way to unbind.
  controlSource_.clear();
  if (name.empty()) return true;
  const rt::Value v = ui::boundValue(name);
  if (v.isUndefined()) {
    shell::showShipped(kNoValue, name + "~there is no such value");
    return false;
  }
  if (!v.isText() && !v.isDateLike()) {
    shell::showShipped(kNoValue, name + "~it holds no date");
    return false;
  }
  controlSource_ = name;
  if (const int32_t d = dateOf(v)) date_ = d;
  return true;
}

void DateDropDown::SetValue(const rt::Value& value) {
  if (emptyValue(value)) {
    date_ = today();
    return;
  }
  if (const int32_t d = dateOf(value)) date_ = d;
}

std::string DateDropDown::GetValue() const {
  return rt::dtoc(date_, rt::current().sets());
}

void DateDropDown::Change() {
  if (controlSource_.empty()) return;
  // The bound value becomes a Date even if it held text before.
  ui::setBoundValue(controlSource_, rt::Value::date(date_));
}

std::string DateDropDown::displayFormat() {
  // A date whose parts cannot be mistaken for one another, written under the settings, names the parts.
  const std::string sample = rt::dtoc(rt::julianFromYmd(2033, 11, 22), rt::current().sets());
  std::string out = sample;
  auto swap = [&](const std::string& from, const std::string& to) {
    if (size_t at = out.find(from); at != std::string::npos) out.replace(at, from.size(), to);
  };
  // The four-digit year must go first, or "33" would match inside "2033" and leave "20yy". Without
  // the century, 11/22/33 skips this step and becomes MM/dd/yy.
  swap("2033", "yyyy");
  swap("33", "yy");
  swap("11", "MM");
  swap("22", "dd");
  return out;
}

}  // namespace editor
