#pragma once
// Code pages of table files. A table's header carries a one-byte code-page mark; text in memory is UTF-8,
// so every text field and memo passes through the table's code page on its way in and out. Only
// single-byte code pages are used by tables, so each is held as two lookup tables built once with iconv.

#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rt {

class CodePage {
 public:
  // The code page for a number (1252, 437, ...); errors when iconv does not know it.
  static const CodePage& get(int number);
  // Header mark <-> code page number; 0 when unknown.
  static int fromMark(unsigned char mark);
  static unsigned char toMark(int number);

  int number() const noexcept { return number_; }
  // Bytes of this code page to UTF-8, appended to `out`.
  void decode(std::string_view bytes, std::string& out) const;
  // UTF-8 to bytes of this code page, appended to `out`; false when a character has no byte here (nothing
  // is replaced by '?').
  bool encode(std::string_view utf8, std::string& out) const;
  // The UTF-8 character of one byte; empty when this code page gives the byte no character.
  std::string_view character(unsigned char byte) const;
  // The byte that holds a code point; -1 when this code page has no character for it.
  int byteOf(char32_t c) const;

  explicit CodePage(int number);

 private:
  int number_;
  std::array<std::string, 256> toUtf8_;
  std::unordered_map<char32_t, unsigned char> fromUnicode_;
  std::bitset<256> undefined_;  // bytes with no character; decode/encode carry them as the code point of the same value
};

// True when every byte is below 0x80 (the same in every code page and in UTF-8).
bool isAscii(std::string_view s) noexcept;

}  // namespace rt
