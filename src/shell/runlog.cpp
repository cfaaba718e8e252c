#include "shell/runlog.h"

#include <cstdio>
#include <fstream>

#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace shell {

void logProblem(std::string_view text) {
  rt::Runtime& run = rt::current();
  std::string file = "VXERROR.LOG";
  if (const rt::Variable* v = run.names().find("vx_errlog"); v && !v->isArray() && v->value.isText() &&
                                                              !v->value.asString().empty())
    file = v->value.asString();
  int64_t now = run.clock().now();
  rt::Ymd d = rt::ymdFromJulian(rt::julianOf(now));
  int64_t s = rt::msOfDay(now) / 1000;
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  std::ofstream out(file, std::ios::app);
  if (out) out << stamp << ' ' << text << '\n';
}

}  // namespace shell
