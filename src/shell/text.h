#pragma once
// Small text helpers the shell's procedures share: blank trimming as the xBase TRIM family does it, and
// character counts of UTF-8 text (the procedures count characters, not bytes).

#include <string>
#include <string_view>

namespace shell::text {

std::string_view trimRight(std::string_view s);
std::string_view trimLeft(std::string_view s);
std::string_view trimAll(std::string_view s);
std::string upper(std::string_view s);

// Number of characters of UTF-8 text.
size_t charCount(std::string_view s);
// Byte offset of character `n` (0-based); the text's size when it has fewer characters.
size_t byteOffsetOf(std::string_view s, size_t n);
// The last `n` characters.
std::string_view lastChars(std::string_view s, size_t n);
// Pads with blanks on the right to `n` characters; never cuts.
std::string padRight(std::string s, size_t n);

}  // namespace shell::text
