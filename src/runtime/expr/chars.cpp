#include "runtime/expr/chars.h"

namespace rt::chars {

size_t count(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

size_t offsetOf(std::string_view s, size_t index) {
  if (index == 0) return 0;
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (seen == index) return i;
      ++seen;
    }
  }
  return s.size();
}

std::string_view slice(std::string_view s, size_t start, size_t len) {
  if (isAscii(s)) {
    if (start >= s.size()) return {};
    return s.substr(start, len);
  }
  size_t b = offsetOf(s, start);
  if (b >= s.size()) return {};
  std::string_view rest = s.substr(b);
  if (len == std::string_view::npos) return rest;
  return rest.substr(0, offsetOf(rest, len));
}

uint32_t decode(std::string_view ch) {
  if (ch.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(ch[0]);
  if (c < 0x80 || ch.size() == 1) return c;
  uint32_t cp = ch.size() == 2 ? (c & 0x1F) : ch.size() == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t i = 1; i < ch.size(); ++i) cp = (cp << 6) | (static_cast<unsigned char>(ch[i]) & 0x3F);
  return cp;
}

void append(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

// Latin-1 letters are two bytes in UTF-8: C3 80..C3 9E upper, C3 A0..C3 BE lower (x7 and xF7 are signs).
void caseLatin1(std::string& s, bool toUpperCase) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (static_cast<unsigned char>(s[i]) != 0xC3) continue;
    unsigned char n = static_cast<unsigned char>(s[i + 1]);
    if (toUpperCase && n >= 0xA0 && n <= 0xBE && n != 0xB7) s[i + 1] = static_cast<char>(n - 0x20);
    if (!toUpperCase && n >= 0x80 && n <= 0x9E && n != 0x97) s[i + 1] = static_cast<char>(n + 0x20);
    ++i;
  }
}

}  // namespace

void toUpper(std::string& s) {
  bool high = false;
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    high |= (static_cast<unsigned char>(c) & 0x80) != 0;
  }
  if (high) caseLatin1(s, true);
}

void toLower(std::string& s) {
  bool high = false;
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    high |= (static_cast<unsigned char>(c) & 0x80) != 0;
  }
  if (high) caseLatin1(s, false);
}

std::string upper(std::string_view s) {
  std::string r(s);
  toUpper(r);
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  toLower(r);
  return r;
}

std::string_view trimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && isBlank(s[e - 1])) --e;
  return s.substr(0, e);
}

std::string_view trimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && isBlank(s[b])) ++b;
  return s.substr(b);
}

}  // namespace rt::chars
