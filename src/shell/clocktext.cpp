#include "shell/clocktext.h"

#include <cstdio>

#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "shell/registry.h"

namespace shell {

namespace {
constexpr int64_t kNoon = 12 * 3600;
constexpr int64_t kOnePm = 13 * 3600;
constexpr int64_t kMsPerDay = 86400000;
}  // namespace

std::string rq_ampm(int64_t seconds, bool withSeconds) {
  if (seconds == kNoon) return "Noon";
  if (seconds == 0) return "Midnight";
  int hour = static_cast<int>(seconds / 3600);
  const int minute = static_cast<int>(seconds / 60 % 60);
  const int second = static_cast<int>(seconds % 60);
  const char* suffix = seconds < kNoon ? " am" : " pm";
  char buf[32];
  if (seconds >= kOnePm) {
    hour -= 12;  // " 1:05 pm": the hour aligned right in two places
    std::snprintf(buf, sizeof buf, "%2d:%02d", hour, minute);
  } else {
    if (hour == 0) hour = 12;  // the hour after midnight reads 12, as on any clock
    std::snprintf(buf, sizeof buf, "%02d:%02d", hour, minute);
  }
  std::string out = buf;
  if (withSeconds) {
    std::snprintf(buf, sizeof buf, ":%02d", second);
    out += buf;
  }
  return out + suffix;
}

std::string rq_ampm(bool withSeconds) {
  int64_t ms = rt::current().clock().now() % kMsPerDay;
  if (ms < 0) ms += kMsPerDay;
  return rq_ampm(ms / 1000, withSeconds);
}

namespace {
// Reading the clock changes nothing.
const rt::PureFunctionRegistrar registrar{
    {"rq_ampm", 0, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(rq_ampm(optionalFlag(a, 0))); }},
};
}  // namespace

}  // namespace shell
