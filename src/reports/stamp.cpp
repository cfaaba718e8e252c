// Record stamps: packed date and time, unique identifiers.

#include "reports/stamp.h"

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/value/date.h"

namespace rpt {

double packedStamp(int year, int month, int day, int hours, int minutes, int seconds) {
  // 15 March 2024 gives 15 + 96 + 22528 = 22639. From 2044 on the shifted date passes 2^31, which
  // a double holds exactly.
  double date = day + month * 32.0 + (year - 1980) * 512.0;
  // The integer division is meant: seconds are stored in steps of two, so 59 becomes 29.
  double time = seconds / 2 + minutes * 32.0 + hours * 2048.0;
  return date * 65536.0 + time;
}

double packedStamp(int64_t millis) {
  rt::Ymd d = rt::ymdFromJulian(rt::julianOf(millis));
  int64_t secs = rt::msOfDay(millis) / 1000;
  return packedStamp(d.year, d.month, d.day, static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                     static_cast<int>(secs % 60));
}

std::string newUniqueId() {
  const rt::FunctionInfo* sys = rt::functions().find("SYS");
  if (!sys) throw rt::Error(rt::err::NotAvailable);
  // 2015 is the argument that selects the unique name among the SYS functions.
  std::vector<rt::CallArg> args{{rt::Value::number(2015), nullptr, {}}};
  return sys->fn(args).asString();
}

}  // namespace rpt
