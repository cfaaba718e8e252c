#pragma once
// The small readers the editor's list rules share: the fixed-width fields of a list line, counted in
// characters, and request values read as the rules read them (a value of another type as empty).

#include <string>
#include <string_view>
#include <vector>

#include "editor/requestvalues.h"
#include "runtime/expr/chars.h"
#include "shell/text.h"

namespace editor::linetext {

// Characters [start, start + len) of a text, filled with blanks to len when the text is short.
inline std::string field(std::string_view s, size_t start, size_t len) {
  return shell::text::padRight(std::string(rt::chars::slice(s, start, len)), len);
}
// Cut or filled to `width` characters.
inline std::string fitted(std::string_view s, size_t width) {
  return field(s, 0, width);
}
inline std::string trimmed(std::string_view s) {
  return std::string(shell::text::trimAll(s));
}
inline std::string textOf(const rt::Value& v) {
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}
inline bool isTrue(const rt::Value& v) {
  return v.type() == rt::Type::Logical && !v.isNull() && v.asLogical();
}
// The elements of an array value, none when it is no array.
inline std::vector<rt::Value> elements(const RequestValues& v, std::string_view name) {
  std::vector<rt::Value> out;
  for (size_t i = 1; i <= v.length(name); ++i) out.push_back(v.element(name, i));
  return out;
}
// A count value, 0 when it is not a positive number.
inline size_t countOf(const RequestValues& v, std::string_view name) {
  const double n = v.number(name);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

}  // namespace editor::linetext
