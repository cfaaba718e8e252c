#include "shell/datetran.h"

#include <optional>
#include <string>
#include <vector>

#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"
#include "shell/registry.h"
#include "shell/text.h"

namespace shell {

namespace {

enum class Order { MonthFirst, DayFirst, YearFirst };

Order orderOf(rt::DateFormat f) {
  switch (f) {
    case rt::DateFormat::Ansi:
    case rt::DateFormat::Japan:
    case rt::DateFormat::Taiwan:
    case rt::DateFormat::Ymd:
      return Order::YearFirst;
    case rt::DateFormat::British:
    case rt::DateFormat::French:
    case rt::DateFormat::German:
    case rt::DateFormat::Italian:
    case rt::DateFormat::Dmy:
      return Order::DayFirst;
    default:
      return Order::MonthFirst;
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True for a text of nothing but blanks, or blanks and one kind of date mark ("/" or ".").
bool blankDate(std::string_view s) {
  std::string_view t = text::trimAll(s);
  if (t.empty()) return true;
  return t.find_first_not_of("/ ") == std::string_view::npos || t.find_first_not_of(". ") == std::string_view::npos;
}

// Digit groups separated by single marks ("01/15/2024", "15.01.24", "2024-01-15"); nothing when the text
// holds anything else.
std::optional<std::vector<int>> groups(std::string_view s, char separatorMustNotBe = 0) {
  std::vector<int> out;
  size_t i = 0;
  while (i < s.size()) {
    if (!isDigit(s[i])) return std::nullopt;
    int v = 0;
    size_t start = i;
    while (i < s.size() && isDigit(s[i])) {
      if (i - start >= 4) return std::nullopt;
      v = v * 10 + (s[i++] - '0');
    }
    out.push_back(v);
    if (i == s.size()) break;
    if (s[i] == separatorMustNotBe || s[i] == ' ' || ++i == s.size()) return std::nullopt;
  }
  return out;
}

// A two-digit year in the century of the SET CENTURY setting, or the next one below its rollover year.
int fullYear(int year, const rt::Settings& sets) {
  if (year >= 100) return year;
  int yy = year % 100;
  return (yy >= sets.rollover ? sets.centuryBase : sets.centuryBase + 1) * 100 + yy;
}

// The Julian day of a date text; 0 when it is no valid date.
int32_t readDate(std::string_view s, const rt::Settings& sets) {
  auto parts = groups(s, ':');
  if (!parts || parts->size() != 3) return 0;
  int year, month, day;
  switch (orderOf(sets.date)) {
    case Order::YearFirst:
      year = (*parts)[0], month = (*parts)[1], day = (*parts)[2];
      break;
    case Order::DayFirst:
      day = (*parts)[0], month = (*parts)[1], year = (*parts)[2];
      break;
    default:
      month = (*parts)[0], day = (*parts)[1], year = (*parts)[2];
  }
  if (year > 9999) return 0;
  year = fullYear(year, sets);
  return rt::validYmd(year, month, day) ? rt::julianFromYmd(year, month, day) : 0;
}

// Milliseconds of the day of a time text "hh:mm[:ss]" with an optional "AM" or "PM"; -1 when invalid.
int64_t readTime(std::string_view s) {
  s = text::trimAll(s);
  int marker = 0;  // 1 AM, 2 PM
  if (s.size() >= 2) {
    std::string tail = text::upper(s.substr(s.size() - 2));
    if (tail == "AM" || tail == "PM") {
      marker = tail == "AM" ? 1 : 2;
      s = text::trimRight(s.substr(0, s.size() - 2));
    }
  }
  auto parts = groups(s);
  if (!parts || parts->size() < 2 || parts->size() > 3) return -1;
  for (size_t i = 0; i < s.size(); ++i)
    if (!isDigit(s[i]) && s[i] != ':') return -1;
  int hour = (*parts)[0], minute = (*parts)[1], second = parts->size() == 3 ? (*parts)[2] : 0;
  if (marker) {
    if (hour < 1 || hour > 12) return -1;
    if (marker == 2 && hour < 12) hour += 12;
    if (marker == 1 && hour == 12) hour = 0;
  }
  if (hour > 23 || minute > 59 || second > 59) return -1;
  return ((hour * 60LL + minute) * 60 + second) * 1000;
}

std::string twoDigits(int v) { return std::string(1, char('0' + v / 10 % 10)) + char('0' + v % 10); }

// A date-time as text under the current settings, in the form a typed value takes: the date in the order
// and with the mark of SET DATE (SET MARK when set), a two- or four-digit year by SET CENTURY, and the time
// on the clock of SET HOURS.
std::string dateTimeText(int64_t millis, const rt::Settings& sets) {
  rt::Ymd d = rt::ymdFromJulian(rt::julianOf(millis));
  std::string year = sets.century ? std::to_string(d.year) : twoDigits(d.year % 100);
  std::string mark;
  switch (sets.date) {
    case rt::DateFormat::Ansi:
    case rt::DateFormat::German:
      mark = ".";
      break;
    case rt::DateFormat::Italian:
    case rt::DateFormat::Usa:
      mark = "-";
      break;
    default:
      mark = "/";
  }
  if (!sets.mark.empty()) mark = sets.mark;
  std::string month = twoDigits(d.month), day = twoDigits(d.day), date;
  switch (orderOf(sets.date)) {
    case Order::YearFirst:
      date = year + mark + month + mark + day;
      break;
    case Order::DayFirst:
      date = day + mark + month + mark + year;
      break;
    default:
      date = month + mark + day + mark + year;
  }
  int64_t seconds = rt::msOfDay(millis) / 1000;
  int hour = static_cast<int>(seconds / 3600);
  std::string suffix;
  if (sets.hours == 12) {
    suffix = hour < 12 ? " AM" : " PM";
    hour = hour % 12 == 0 ? 12 : hour % 12;
  }
  std::string time = twoDigits(hour) + ":" + twoDigits(static_cast<int>(seconds / 60 % 60));
  if (sets.seconds) time += ":" + twoDigits(static_cast<int>(seconds % 60));
  return date + " " + time + suffix;
}

// Tells the user what a valid value looks like: the current date and time as text.
void reportUnrecognisedValue() {
  rt::Runtime& run = rt::current();
  rt::WaitRequest notice;
  notice.text = "The filter contains an unrecognized data value. A valid value would appear as " +
                dateTimeText(run.clock().now(), run.sets());
  run.host().waitWindow(notice);
}

}  // namespace

rt::Value DateTran(std::string_view text) {
  if (blankDate(text)) return rt::Value::date(0);
  return rt::Value::date(readDate(text::trimAll(text), rt::current().sets()));
}

rt::Value DateTimeTran(std::string_view text) {
  if (blankDate(text)) return rt::Value::dateTime(0);
  std::string_view t = text::trimAll(text);
  size_t blank = t.find(' ');
  std::string_view datePart = t.substr(0, blank);
  std::string_view timePart = blank == std::string_view::npos ? std::string_view() : t.substr(blank + 1);
  int32_t day = readDate(datePart, rt::current().sets());
  int64_t time = timePart.empty() ? 0 : readTime(timePart);
  if (day == 0 || time < 0) {
    reportUnrecognisedValue();
    return rt::Value::dateTime(0);
  }
  return rt::Value::dateTime(rt::dateTimeFrom(day, time));
}

namespace {
const rt::FunctionRegistrar registrar{
    {"DateTran", 1, 1, [](std::vector<rt::CallArg>& args) { return DateTran(textArg(args, 0)); }},
    {"DateTimeTran", 1, 1, [](std::vector<rt::CallArg>& args) { return DateTimeTran(textArg(args, 0)); }},
};
}  // namespace

}  // namespace shell
