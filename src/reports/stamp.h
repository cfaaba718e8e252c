#pragma once
// The stamp of a layout record: its unique identifier and the packed date and time it was written.

#include <cstdint>
#include <string>

namespace rpt {

// The MS-DOS packed date and time of a date-time of the run's clock (milliseconds, see value.h):
// (day + month*32 + (year-1980)*512) * 65536 + (seconds/2 + minutes*32 + hours*2048). A non-negative
// number, never wrapped to 32 signed bits.
double packedStamp(int64_t dateTimeMillis);
double packedStamp(int year, int month, int day, int hours, int minutes, int seconds);

// A new unique identifier of a record: "_" and nine characters from the run's SYS(2015) counter, which
// never repeats within a run, also while the clock stands still.
std::string newUniqueId();

}  // namespace rpt
