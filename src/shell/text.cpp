#include "shell/text.h"

namespace shell::text {

std::string_view lastChars(std::string_view s, size_t n) {
  size_t count = charCount(s);
  return n >= count ? s : s.substr(byteOffsetOf(s, count - n));
}

std::string padRight(std::string s, size_t n) {
  size_t count = charCount(s);
  if (count < n) s.append(n - count, ' ');
  return s;
}

}  // namespace shell::text
