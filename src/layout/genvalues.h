#pragma once
// Small readers shared by the generator's files: values of the current data item and of the request's
// arrays as text, number or flag, and the request arrays brought to a length.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/runtime.h"
#include "shell/text.h"

namespace layout::gen {

inline std::string textOf(const rt::Value& v) {
  return v.isText() ? std::string(shell::text::trimRight(v.asString())) : std::string();
}
// A number; a text holding one counts as that number (custom calculations stored as text).
inline double numberOf(const rt::Value& v) {
  if (v.isNumeric() && !v.isNull()) return v.asNumber();
  if (v.isText()) return std::atof(std::string(shell::text::trimAll(v.asString())).c_str());
  return 0;
}
inline bool flagOf(const rt::Value& v) { return v.type() == rt::Type::Logical && v.asLogical(); }
inline bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
inline bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }
// Equal when trimmed, in any case.
inline bool same(std::string_view a, std::string_view b) {
  return shell::text::upper(shell::text::trimAll(a)) == shell::text::upper(shell::text::trimAll(b));
}
// Holds the part, in any case.
inline bool holds(std::string_view text, std::string_view part) {
  return shell::text::upper(text).find(shell::text::upper(part)) != std::string::npos;
}

// The first `n` characters of a text.
inline std::string firstChars(std::string_view s, size_t n) {
  std::string out(s);
  if (shell::text::charCount(out) > n) out.resize(shell::text::byteOffsetOf(out, n));
  return out;
}

// Every occurrence of `name` (any case) in `expr` replaced by `by`.
inline std::string replaceName(const std::string& expr, const std::string& name, const std::string& by) {
  if (name.empty()) return expr;
  const std::string up = shell::text::upper(name);
  std::string out;
  for (size_t i = 0; i < expr.size();) {
    if (shell::text::upper(expr.substr(i, name.size())) == up) {
      out += by;
      i += name.size();
    } else {
      out += expr[i++];
    }
  }
  return out;
}

// Each word with its first letter in capitals and the rest small (PROPER()).
inline std::string proper(std::string_view s) {
  std::string out(s);
  bool start = true;
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
      start = false;
    } else {
      start = c == ' ';
    }
  }
  return out;
}

// A request array of at least `n` elements: created (private) when missing, extended with `fill`.
inline rt::Array& requestArray(std::string_view name, size_t n, const rt::Value& fill) {
  rt::Names& names = rt::current().names();
  rt::Variable* v = names.find(name);
  if (!v || !v->isArray()) {
    if (!v) names.declarePrivate(name);
    rt::Array& a = names.dimension(name, std::max<size_t>(n, 1));
    a.fill(fill);
    return a;
  }
  rt::Array& a = *v->array;
  if (a.size() < n) {
    size_t old = a.size();
    a.redimension(n, 0);
    for (size_t i = old + 1; i <= n; ++i) a.at(i) = fill;
  }
  return a;
}

}  // namespace layout::gen
