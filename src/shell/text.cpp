#include "shell/text.h"

namespace shell::text {

std::string_view trimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

std::string_view trimAll(std::string_view s) { return trimLeft(trimRight(s)); }

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

static bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t charCount(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if (!continuation(c)) ++n;
  return n;
}

size_t byteOffsetOf(std::string_view s, size_t n) {
  size_t i = 0;
  while (i < s.size() && n > 0) {
    ++i;
    while (i < s.size() && continuation(s[i])) ++i;
    --n;
  }
  return i;
}

std::string_view lastChars(std::string_view s, size_t n) {
  size_t count = charCount(s);
  if (n >= count) return s;
  return s.substr(byteOffsetOf(s, count - n));
}

std::string padRight(std::string s, size_t n) {
  size_t count = charCount(s);
  if (count < n) s.append(n - count, ' ');
  return s;
}

}  // namespace shell::text
