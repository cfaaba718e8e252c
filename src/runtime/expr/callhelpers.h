#pragma once
// Argument checks for registered functions, so that every function answers a wrong argument the same
// way: error 11 ("Function argument value, type, or count is invalid.").
//
//   Value fnLeft(std::vector<CallArg>& a) {
//     if (args::anyNull(a)) return Value::null(Type::Text);
//     const std::string& s = args::text(a, 0);
//     int64_t n = args::integer(a, 1);
//     ...

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/value/array.h"
#include "runtime/value/value.h"

namespace rt::args {

// The longest text a function makes (REPLICATE, SPACE, PADR): error 1903 beyond it.
inline constexpr size_t kMaxText = 16'777'184;

[[noreturn]] inline void invalid() {
  throw Error(err::InvalidArgument);
}

inline bool has(const std::vector<CallArg>& a, size_t i) {
  return i < a.size();
}

// Whether any plain argument is null (most functions then answer null).
inline bool anyNull(const std::vector<CallArg>& a) {
  for (const CallArg& c : a)
    if (c.isArray() ? c.array->at(1).isNull() : c.value.isNull()) return true;
  return false;
}

// A plain argument; an array given where a value is wanted stands for its first element.
inline const Value& value(const std::vector<CallArg>& a, size_t i) {
  if (i >= a.size()) invalid();
  if (a[i].isArray()) return a[i].array->at(1);
  return a[i].value;
}

inline const std::string& text(const std::vector<CallArg>& a, size_t i) {
  const Value& v = value(a, i);
  if (!v.isText() && v.type() != Type::Blob) invalid();
  return v.asString();
}

inline double number(const std::vector<CallArg>& a, size_t i) {
  const Value& v = value(a, i);
  if (!v.isNumeric()) invalid();
  return v.asNumber();
}

// A whole number (fractions are cut, as the platform does); error 11 when it does not fit in 32 bits.
inline int64_t integer(const std::vector<CallArg>& a, size_t i) {
  double d = number(a, i);
  if (!(d > -2147483649.0 && d < 2147483648.0)) invalid();
  return static_cast<int64_t>(d);
}

inline bool logical(const std::vector<CallArg>& a, size_t i) {
  const Value& v = value(a, i);
  if (v.type() != Type::Logical) invalid();
  return v.asLogical();
}

// Optional arguments: the default when the argument is absent.
inline int64_t integerOr(const std::vector<CallArg>& a, size_t i, int64_t dflt) {
  return has(a, i) ? integer(a, i) : dflt;
}
inline const std::string& textOr(const std::vector<CallArg>& a, size_t i, const std::string& dflt) {
  return has(a, i) ? text(a, i) : dflt;
}

inline Array& array(std::vector<CallArg>& a, size_t i) {
  if (i >= a.size() || !a[i].isArray()) invalid();
  return *a[i].array;
}

// A currency value; error 39 beyond the range of its fixed-point form.
inline Value currency(double v) {
  if (!(std::fabs(v) < 922'337'203'685'477.0)) throw Error(err::NumericOverflow);
  return Value::currencyFrom(v);
}

// A text of `n` characters' bytes must stay within the limit.
inline void checkLength(size_t bytes) {
  if (bytes > kMaxText) throw Error(err::StringTooLong);
}

}  // namespace rt::args
