#pragma once
// The text tests of the request line classes, as the program's own comparisons make them: "begins with"
// is the comparison with exact matching off (the first characters equal the whole of the second text,
// letter case counting), proper case capitalises each word, and captions are parts joined by single
// blanks.

#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/expr/chars.h"

namespace model {

inline bool beginsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

inline std::string trimmedRight(std::string_view s) {
  return std::string(rt::chars::trimRight(s));
}

// Each word's first letter in upper case, the rest in lower case.
inline std::string properCase(std::string_view s) {
  std::string out;
  bool start = true;
  rt::chars::forEach(s, [&](std::string_view c) {
    std::string ch(c);
    if (start)
      rt::chars::toUpper(ch);
    else
      rt::chars::toLower(ch);
    out += ch;
    start = c == " ";
  });
  return out;
}

// The non-empty parts (without their trailing blanks) joined by single blanks.
inline std::string joinParts(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) {
    std::string_view t = rt::chars::trimRight(p);
    if (t.empty()) continue;
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

// Names compared as the line collections compare them: trailing blanks ignored, any letter case.
inline bool sameName(std::string_view a, std::string_view b) {
  return rt::chars::upper(rt::chars::trimRight(a)) == rt::chars::upper(rt::chars::trimRight(b));
}

// Blank-filled or cut to `width` characters.
inline std::string padRight(std::string_view s, size_t width) {
  std::string out(rt::chars::slice(s, 0, width));
  size_t n = rt::chars::count(out);
  if (n < width) out.append(width - n, ' ');
  return out;
}

// Whether a text contains another.
inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace model
