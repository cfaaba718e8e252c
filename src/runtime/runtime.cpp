#include "runtime/runtime.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "runtime/value/date.h"

namespace rt {

namespace {

Runtime* installed = nullptr;

int64_t systemNow() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  int32_t jd = julianFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return dateTimeFrom(jd, ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000LL + ms);
}

}  // namespace

Runtime::Runtime() {
  clock_.now = systemNow;
  clock_.sleep = [](int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  clock_.steady = [] {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  };
}

Runtime::~Runtime() {
  // Components may refer to ones made before them: destroy the newest first.
  components_.clear();
  while (!order_.empty()) order_.pop_back();
}

Runtime& current() {
  if (!installed) {
    static Runtime fallback;
    installed = &fallback;
  }
  return *installed;
}

RuntimeScope::RuntimeScope(Runtime& rt) : previous_(installed) { installed = &rt; }

RuntimeScope::~RuntimeScope() { installed = previous_; }

TestRuntime::TestRuntime() : rt_(std::make_unique<Runtime>()), now_(std::make_shared<int64_t>()) {
  *now_ = dateTimeFrom(julianFromYmd(2024, 1, 15), (10 * 3600 + 30 * 60) * 1000LL);
  auto now = now_;
  rt_->clock().now = [now] { return *now; };
  rt_->clock().sleep = [now](int64_t ms) { *now += ms; };
  rt_->clock().steady = [now] { return *now; };
  scope_ = std::make_unique<RuntimeScope>(*rt_);
}

TestRuntime::~TestRuntime() {
  scope_.reset();
  rt_.reset();
}

}  // namespace rt
