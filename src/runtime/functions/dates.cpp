// Date and date-time functions. "Now" is the runtime's clock, so tests give it a fixed time.

#include "runtime/expr/callhelpers.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace rt {

namespace {

using Args = std::vector<CallArg>;

int64_t now() {
  return current().clock().now();
}

// The day of a date or date-time argument (0 for an empty one).
int32_t dayOf(Args& a, size_t i) {
  // A date-time of 0 milliseconds is the empty one, so it maps to day 0 directly instead of going
  // through julianOf. Callers test the result for 0 before doing calendar arithmetic on it. Other
  // types end in args::invalid, which must not return, since no value follows it.
  const Value& v = args::value(a, i);
  if (v.type() == Type::Date) return v.julianDay();
  if (v.type() == Type::DateTime) return v.millis() == 0 ? 0 : julianOf(v.millis());
  args::invalid();
}

// The counterpart of dayOf: a plain date becomes midnight of that day, and an empty date stays 0
// so that it is still empty as a date-time.
int64_t millisOf(Args& a, size_t i) {
  const Value& v = args::value(a, i);
  if (v.type() == Type::DateTime) return v.millis();
  if (v.type() == Type::Date) return v.julianDay() == 0 ? 0 : dateTimeFrom(v.julianDay(), 0);
  args::invalid();
}

Value fnDate(Args& a) {
  if (a.empty()) return Value::date(julianOf(now()));
  // The registrar lets one or two arguments through, so the all-or-nothing rule is enforced here.
  if (a.size() != 3) args::invalid();
  if (args::anyNull(a)) return Value::null(Type::Date);
  int32_t jd = julianFromYmd(static_cast<int>(args::integer(a, 0)), static_cast<int>(args::integer(a, 1)),
                             static_cast<int>(args::integer(a, 2)));
  // julianFromYmd answers 0 for a day it does not accept; 0 also means an empty date, so it has to
  // be refused here rather than returned.
  if (jd == 0) args::invalid();
  return Value::date(jd);
}

Value fnDatetime(Args& a) {
  // The integer division drops the milliseconds: 1234567 becomes 1234000.
  if (a.empty()) return Value::dateTime(now() / 1000 * 1000);
  if (a.size() < 3) args::invalid();
  if (args::anyNull(a)) return Value::null(Type::DateTime);
  int32_t jd = julianFromYmd(static_cast<int>(args::integer(a, 0)), static_cast<int>(args::integer(a, 1)),
                             static_cast<int>(args::integer(a, 2)));
  int64_t h = args::integerOr(a, 3, 0), m = args::integerOr(a, 4, 0), s = args::integerOr(a, 5, 0);
  if (jd == 0 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) args::invalid();
  // The time is folded into milliseconds since midnight: 13:45:30 gives (13 * 60 + 45) * 60 + 30 =
  // 49530 seconds, or 49530000.
  return Value::dateTime(dateTimeFrom(jd, ((h * 60 + m) * 60 + s) * 1000));
}

// TIME([any]): "hh:mm:ss"; with an argument, hundredths as well.
Value fnTime(Args& a) {
  // The clock is read once, so the seconds and the hundredths come from the same instant. The
  // hundredths are truncated, not rounded: 987 ms gives ".98", which keeps them within two digits.
  int64_t ms = msOfDay(now());
  Settings s;
  s.hours = 24;
  std::string t = timeText(ms, s);
  if (!a.empty()) {
    char buf[8];
    std::snprintf(buf, sizeof buf, ".%02d", static_cast<int>(ms % 1000 / 10));
    t += buf;
  }
  return Value::text(t);
}

Value fnSeconds(Args&) {
  return Value::number(static_cast<double>(msOfDay(now())) / 1000.0, -1, 3);
}

Value fnCtod(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Date);
  return Value::date(ctod(args::text(a, 0), current().sets()));
}

Value fnCtot(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::DateTime);
  return Value::dateTime(ctot(args::text(a, 0), current().sets()));
}

Value fnDtoc(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Text);
  int32_t jd = dayOf(a, 0);
  // Only a numeric 1 selects the dtos form; any other second argument is ignored and the session's
  // date settings apply.
  if (a.size() > 1 && a[1].value.isNumeric() && args::integer(a, 1) == 1) return Value::text(dtos(jd));
  return Value::text(dtoc(jd, current().sets()));
}

Value fnDtos(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Text);
  return Value::text(dtos(dayOf(a, 0)));
}

Value fnTtoc(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Text);
  int64_t ms = millisOf(a, 0);
  int64_t mode = args::integerOr(a, 1, 0);
  if (mode < 0 || mode > 3) args::invalid();
  return Value::text(ttoc(ms, current().sets(), static_cast<int>(mode)));
}

Value fnTtod(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Date);
  return Value::date(dayOf(a, 0));
}

Value fnDtot(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::DateTime);
  return Value::dateTime(millisOf(a, 0));
}

// The template argument picks the Ymd field, so YEAR, MONTH and DAY share this body. An empty date
// gives 0 without being converted.
template <int Ymd::*Part>
Value ymdPart(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Number);
  int32_t jd = dayOf(a, 0);
  return Value::number(jd == 0 ? 0 : ymdFromJulian(jd).*Part, -1, 0);
}

// Day of the week, 1 for the first day (Sunday unless given: 1 Sunday ... 7 Saturday).
int weekday(int32_t jd, int firstDay) {
  // Day 2451545, a Saturday, gives 2451546 % 7 = 6.
  int sunday0 = static_cast<int>((jd + 1) % 7);  // 0 Sunday
  // Adding 7 keeps the remainder from going negative: with Monday first (2), Sunday gives (0 - 1 +
  // 7) % 7 + 1 = 7.
  return (sunday0 - (firstDay - 1) + 7) % 7 + 1;
}

int firstDayArg(Args& a, size_t i) {
  int64_t f = args::integerOr(a, i, 1);
  if (f == 0) f = 1;
  if (f < 1 || f > 7) args::invalid();
  return static_cast<int>(f);
}

Value fnDow(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Number);
  int32_t jd = dayOf(a, 0);
  // An empty date answers 0 before the first-day argument is looked at, so a bad one goes
  // unreported here.
  if (jd == 0) return Value::number(0, -1, 0);
  return Value::number(weekday(jd, firstDayArg(a, 1)), -1, 0);
}

Value fnCdow(Args& a) {
  static const char* names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  if (args::anyNull(a)) return Value::null(Type::Text);
  int32_t jd = dayOf(a, 0);
  return Value::text(jd == 0 ? "" : names[weekday(jd, 1) - 1]);
}

Value fnCmonth(Args& a) {
  static const char* names[] = {"January", "February", "March",     "April",   "May",      "June",
                                "July",    "August",   "September", "October", "November", "December"};
  if (args::anyNull(a)) return Value::null(Type::Text);
  int32_t jd = dayOf(a, 0);
  return Value::text(jd == 0 ? "" : names[ymdFromJulian(jd).month - 1]);
}

// GOMONTH(date, months): the same day so many months on, or the month's last day when it is shorter.
Value fnGomonth(Args& a) {
  if (args::anyNull(a)) return Value::null(a[0].value.type());
  const Value& v = args::value(a, 0);
  int32_t jd = dayOf(a, 0);
  if (jd == 0) return v;
  int64_t n = args::integer(a, 1);
  Ymd d = ymdFromJulian(jd);
  // Months are counted from year 0 with January as 0, so that division and remainder carry across
  // years. For January 31st 2024 plus 1, 24289 splits into year 2024 and month 2, and the day is
  // cut to 29.
  int64_t months = d.year * 12LL + (d.month - 1) + n;
  int y = static_cast<int>(months / 12), m = static_cast<int>(months % 12) + 1;
  // This must come before daysInMonth: a negative total can leave a month below 1, but its year is
  // then below 1 too and is refused.
  if (y < 1 || y > 9999) args::invalid();
  int day = std::min(d.day, daysInMonth(y, m));
  int32_t r = julianFromYmd(y, m, day);
  if (v.type() == Type::DateTime) return Value::dateTime(dateTimeFrom(r, msOfDay(v.millis())));
  return Value::date(r);
}

// WEEK(date [, first-week rule [, first day]]): rule 1 the week with January 1st, 2 the first week with
// four days of the new year, 3 the first full week.
Value fnWeek(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Number);
  int32_t jd = dayOf(a, 0);
  if (jd == 0) return Value::number(0, -1, 0);
  int64_t rule = args::integerOr(a, 1, 1);
  if (rule == 0) rule = 1;
  if (rule < 1 || rule > 3) args::invalid();
  int first = firstDayArg(a, 2);
  // The least number of days the week holding January 1st must have in the new year to count as
  // week 1.
  int need = rule == 1 ? 1 : rule == 2 ? 4 : 7;
  auto weekOneStart = [&](int year) {
    int32_t jan1 = julianFromYmd(year, 1, 1);
    int32_t start = jan1 - (weekday(jan1, first) - 1);  // the week holding January 1st
    // For 2021 with Monday first, January 1st is a Friday, so its week started 4 days earlier and
    // has 3 days in the new year. Rule 2 needs 4, so week 1 starts on January 4th.
    return 7 - (jan1 - start) >= need ? start : start + 7;
  };
  int year = ymdFromJulian(jd).year;
  int32_t s = weekOneStart(year);
  // Days around New Year can belong to a neighbouring year's weeks. Under rule 2 with Monday
  // first, January 1st 2021 lies before that year's week 1 and counts from December 30th 2019: 368
  // / 7 + 1 = 53.
  if (jd < s)
    s = weekOneStart(year - 1);
  else if (int32_t next = weekOneStart(year + 1); jd >= next)
    s = next;
  return Value::number((jd - s) / 7 + 1, -1, 0);
}

Value fnQuarter(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Number);
  int32_t jd = dayOf(a, 0);
  if (jd == 0) return Value::number(0, -1, 0);
  int64_t start = args::integerOr(a, 1, 1);
  if (start < 1 || start > 12) args::invalid();
  // Months are counted from the start of the year that begins in month `start`: with 4, February
  // gives (2 - 4 + 12) % 12 = 10, and so quarter 4.
  int m = (ymdFromJulian(jd).month - static_cast<int>(start) + 12) % 12;
  return Value::number(m / 3 + 1, -1, 0);
}

// Dividing gives whole units since midnight and the modulo drops the larger ones: for 13:45:30,
// MINUTE gets 49530000 / 60000 = 825, then 825 % 60 = 45. A plain date is refused, unlike in the
// functions that use dayOf.
Value timePart(Args& a, int64_t divisor, int64_t modulo) {
  if (args::anyNull(a)) return Value::null(Type::Number);
  const Value& v = args::value(a, 0);
  if (v.type() != Type::DateTime) args::invalid();
  return Value::number(static_cast<double>(msOfDay(v.millis()) / divisor % modulo), -1, 0);
}

Value fnHour(Args& a) {
  return timePart(a, 3'600'000, 24);
}
Value fnMinute(Args& a) {
  return timePart(a, 60'000, 60);
}
Value fnSec(Args& a) {
  return timePart(a, 1000, 60);
}

// The two numbers are the least and most arguments. Fixed minimums matter to the bodies: GOMONTH
// reads a[0] without checking that it is there.
const PureFunctionRegistrar registrar{
    {"DATE", 0, 3, fnDate},
    {"DATETIME", 0, 6, fnDatetime},
    {"TIME", 0, 1, fnTime},
    {"SECONDS", 0, 0, fnSeconds},
    {"CTOD", 1, 1, fnCtod},
    {"CTOT", 1, 1, fnCtot},
    {"DTOC", 1, 2, fnDtoc},
    {"DTOS", 1, 1, fnDtos},
    {"TTOC", 1, 2, fnTtoc},
    {"TTOD", 1, 1, fnTtod},
    {"DTOT", 1, 1, fnDtot},
    {"YEAR", 1, 1, ymdPart<&Ymd::year>},
    {"MONTH", 1, 1, ymdPart<&Ymd::month>},
    {"DAY", 1, 1, ymdPart<&Ymd::day>},
    {"DOW", 1, 2, fnDow},
    {"CDOW", 1, 1, fnCdow},
    {"CMONTH", 1, 1, fnCmonth},
    {"GOMONTH", 2, 2, fnGomonth},
    {"WEEK", 1, 3, fnWeek},
    {"QUARTER", 1, 2, fnQuarter},
    {"HOUR", 1, 1, fnHour},
    {"MINUTE", 1, 1, fnMinute},
    {"SEC", 1, 1, fnSec},
};

}  // namespace

}  // namespace rt
