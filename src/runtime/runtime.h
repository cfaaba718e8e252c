#pragma once
// rt::Runtime: the state of one program run: named values, SET switches, the clock, the Host, the field
// scope that expressions read, and the components that each part of the run time attaches to it (data
// sessions, the error state, the configuration program cache, ...). Code reaches it as rt::current();
// every test installs a fresh one with rt::TestRuntime, so no state leaks between tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "runtime/names/names.h"
#include "runtime/settings.h"

namespace rt {

class FieldScope;
class Host;

// Time as the run sees it. Tests replace both functions, so nothing waits on the real clock.
struct Clock {
  // Local date-time now, in date-time milliseconds (see value.h).
  std::function<int64_t()> now;
  // Waits this many milliseconds (a retry's pause).
  std::function<void(int64_t)> sleep;
  // Milliseconds from some fixed point that never go back (elapsed times; the date-time may jump).
  std::function<int64_t()> steady;
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Names& names() noexcept { return names_; }
  Settings& sets() noexcept { return sets_; }
  Clock& clock() noexcept { return clock_; }

  // The field scope expressions read; nullptr when no table layer is attached.
  FieldScope* fieldScope() const noexcept { return fieldScope_; }
  void setFieldScope(FieldScope* scope) noexcept { fieldScope_ = scope; }

  // Everything the run asks of a person or a screen (defined with the Host seam).
  Host& host();
  void setHost(std::shared_ptr<Host> host);
  bool hasHost() const noexcept { return host_ != nullptr; }
  // The host itself, to put it back after another has stood in for it.
  std::shared_ptr<Host> sharedHost() const noexcept { return host_; }

  // Pure evaluation (rt::PureScope, Expr::compilePure): while it is on, whatever has an effect outside
  // the expression being evaluated is refused.
  bool pureMode() const noexcept { return pureDepth_ > 0; }
  void enterPure() noexcept { ++pureDepth_; }
  void leavePure() noexcept { --pureDepth_; }

  // A component of the run, made on first use and destroyed with the runtime (newest first).
  template <class T>
  T& get() {
    auto it = components_.find(std::type_index(typeid(T)));
    if (it != components_.end()) return *static_cast<T*>(it->second);
    auto owned = std::make_shared<T>();
    T* raw = owned.get();
    order_.push_back(owned);
    components_.emplace(std::type_index(typeid(T)), raw);
    return *raw;
  }
  template <class T>
  T* find() {
    auto it = components_.find(std::type_index(typeid(T)));
    return it == components_.end() ? nullptr : static_cast<T*>(it->second);
  }

 private:
  Names names_;
  Settings sets_;
  Clock clock_;
  FieldScope* fieldScope_ = nullptr;
  int pureDepth_ = 0;
  std::shared_ptr<Host> host_;
  std::unordered_map<std::type_index, void*> components_;
  std::vector<std::shared_ptr<void>> order_;
};

// The runtime of this run. The program installs one at start; without one, a default is made.
Runtime& current();

// Installs a runtime as the current one while it lives, and restores the previous one after.
class RuntimeScope {
 public:
  explicit RuntimeScope(Runtime& rt);
  ~RuntimeScope();
  RuntimeScope(const RuntimeScope&) = delete;
  RuntimeScope& operator=(const RuntimeScope&) = delete;

 private:
  Runtime* previous_;
};

// A fresh runtime installed for one test, with a fixed clock (2024-01-15 10:30:00) whose sleep advances it.
// Its steady reading is the same injected count, so advancing the clock advances both.
class TestRuntime {
 public:
  TestRuntime();
  ~TestRuntime();
  Runtime& operator*() noexcept { return *rt_; }
  Runtime* operator->() noexcept { return rt_.get(); }
  // The injected clock: set or advance it.
  int64_t& nowMillis() noexcept { return *now_; }

 private:
  std::unique_ptr<Runtime> rt_;
  std::shared_ptr<int64_t> now_;
  std::unique_ptr<RuntimeScope> scope_;
};

}  // namespace rt
