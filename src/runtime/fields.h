#pragma once
// What an expression sees of table fields. The table layer implements it over a data session; tests and
// benchmarks may give rows of their own.

#include <cstdint>
#include <string_view>

#include "runtime/value/value.h"

namespace rt {

class FieldScope {
 public:
  virtual ~FieldScope() = default;
  // Binds alias.field (an empty alias: the selected work area) to a handle >= 0, or -1 when there is no
  // such field. An alias that names no open work area also answers -1.
  virtual int bind(std::string_view alias, std::string_view field) = 0;
  // The current value of a bound field.
  virtual Value read(int handle) = 0;
  // Changes whenever earlier bindings may no longer hold (a work area opened, closed or selected):
  // a compiled expression binds its fields again when it sees a new generation.
  virtual uint64_t generation() const = 0;
};

}  // namespace rt
