#pragma once
// A work area's filter in force when made, stacked with a further test, and put back when it ends: the
// pages limit the data-item table this way for as long as they need it.

#include <functional>

#include "runtime/session/session.h"

namespace editor {

class StackedFilter {
 public:
  StackedFilter(rt::WorkArea& area, std::function<bool()> further);
  ~StackedFilter() { area_.setFilter(entry_); }
  StackedFilter(const StackedFilter&) = delete;
  StackedFilter& operator=(const StackedFilter&) = delete;

 private:
  rt::WorkArea& area_;
  rt::Condition entry_;
};

}  // namespace editor
