#pragma once
// A registered function that a test replaces, put back when the test ends.

#include "runtime/functions.h"

namespace kvtest {

class KeepFunction {
 public:
  explicit KeepFunction(const char* name) {
    if (const rt::FunctionInfo* f = rt::functions().find(name)) kept_ = *f;
  }
  ~KeepFunction() {
    if (!kept_.name.empty()) rt::functions().add(kept_);
  }
  KeepFunction(const KeepFunction&) = delete;
  KeepFunction& operator=(const KeepFunction&) = delete;

 private:
  rt::FunctionInfo kept_;
};

}  // namespace kvtest
