#pragma once
// The text helpers the shell's procedures share, in the words the procedures use: blanks trimmed as the
// TRIM family does, upper case, and character counts of UTF-8 text (procedures count characters, not
// bytes). They rest on the run time's own character helpers.

#include <string>
#include <string_view>

#include "runtime/expr/chars.h"

namespace shell::text {

inline std::string_view trimRight(std::string_view s) { return rt::chars::trimRight(s); }
inline std::string_view trimLeft(std::string_view s) { return rt::chars::trimLeft(s); }
inline std::string_view trimAll(std::string_view s) { return rt::chars::trim(s); }
inline std::string upper(std::string_view s) { return rt::chars::upper(s); }

// Number of characters of UTF-8 text.
inline size_t charCount(std::string_view s) { return rt::chars::count(s); }
// Byte offset of character `n` (0-based); the text's size when it has fewer characters.
inline size_t byteOffsetOf(std::string_view s, size_t n) { return rt::chars::offsetOf(s, n); }
// The last `n` characters.
std::string_view lastChars(std::string_view s, size_t n);
// Pads with blanks on the right to `n` characters; never cuts.
std::string padRight(std::string s, size_t n);

}  // namespace shell::text
