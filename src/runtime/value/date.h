#pragma once
// Calendar arithmetic on Julian day numbers (the proleptic Gregorian calendar, as the xBase date type).

#include <cstdint>

namespace rt {

inline constexpr int64_t kMillisPerDay = 86'400'000;

struct Ymd {
  int year = 0, month = 0, day = 0;
};

// Julian day number of a Gregorian date; 0 when the date is not valid.
int32_t julianFromYmd(int year, int month, int day);
Ymd ymdFromJulian(int32_t jd);
bool validYmd(int year, int month, int day);
int daysInMonth(int year, int month);

// Date-times are milliseconds since the start of Julian day 0.
inline int64_t dateTimeFrom(int32_t jd, int64_t msOfDay) { return jd * kMillisPerDay + msOfDay; }
inline int32_t julianOf(int64_t millis) { return static_cast<int32_t>(millis / kMillisPerDay); }
inline int64_t msOfDay(int64_t millis) { return millis % kMillisPerDay; }

}  // namespace rt
