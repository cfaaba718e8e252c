#include "shell/runlog.h"

#include <cstdio>
#include <fstream>

#include "runtime/runtime.h"
#include "runtime/value/date.h"
#include "shell/values.h"

namespace shell {

std::string errorLogFile() {
  std::string file = textSetting("vx_errlog");
  return file.empty() ? "VXERROR.LOG" : file;
}

std::string logStamp() {
  int64_t now = rt::current().clock().now();
  rt::Ymd d = rt::ymdFromJulian(rt::julianOf(now));
  int64_t s = rt::msOfDay(now) / 1000;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  return stamp;
}

void logProblem(std::string_view text) {
  std::ofstream out(errorLogFile(), std::ios::app);
  if (out) out << logStamp() << ' ' << text << '\n';
  // A log that cannot be written (a folder the user may not write) does not swallow the problem.
  if (!out || !out.flush()) std::fprintf(stderr, "kelvane: %s (the log %s cannot be written)\n", std::string(text).c_str(),
                                         errorLogFile().c_str());
}

}  // namespace shell
