#pragma once
// Character-level helpers over UTF-8 text. The text functions count characters, not bytes; most texts
// are plain ASCII, so every helper takes a fast path when no byte has the high bit set.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rt::chars {

inline bool isAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c & 0x80) return false;
  return true;
}

// Number of characters (a malformed byte counts as one character).
size_t count(std::string_view s);
// Byte offset of character `index` (0-based); s.size() when past the end.
size_t offsetOf(std::string_view s, size_t index);
// Characters [start, start+len) (0-based); clipped to the text.
std::string_view slice(std::string_view s, size_t start, size_t len = std::string_view::npos);
// The characters of a text as separate pieces (each one character's bytes).
template <class F>
void forEach(std::string_view s, F&& f) {
  size_t i = 0;
  while (i < s.size()) {
    size_t n = 1;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0xC0) {
      n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      size_t k = 1;
      while (k < n && i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80) ++k;
      n = k;
    }
    f(s.substr(i, n));
    i += n;
  }
}

// Upper and lower case: ASCII and the Latin-1 letters.
void toUpper(std::string& s);
void toLower(std::string& s);
std::string upper(std::string_view s);
std::string lower(std::string_view s);

// Code point of the first character; the character of a code point.
uint32_t decode(std::string_view ch);
void append(std::string& out, uint32_t cp);

// Blanks as the trimming functions see them.
inline bool isBlank(char c) {
  return c == ' ';
}
std::string_view trimRight(std::string_view s);
std::string_view trimLeft(std::string_view s);
inline std::string_view trim(std::string_view s) {
  return trimLeft(trimRight(s));
}

}  // namespace rt::chars
