#pragma once
// Text procedures every module calls by name: quotes and aliases taken off, picture functions added,
// numbers with a fixed decimal point, the long date form, and texts cut to a width in a font.

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace shell {

// The trimmed text without one pair of surrounding double quotes, single quotes or square brackets.
std::string Stripquotes(std::string_view text);
// The field name of "alias.field" or "alias->field"; any other text unchanged.
std::string stripalias(std::string_view expression);
// A picture with the function code added: "@" + code + the rest of an "@" picture, or "@" + code + " " +
// a plain picture.
std::string AddPictFn(std::string_view picture, std::string_view code);
// The number as STR() gives it, with "." as the decimal point whatever SET POINT says. A width or
// decimals below 0 stand for STR's defaults (width 10, no decimals).
std::string STRPOINT(const rt::Value& number, int width = -1, int decimals = -1);
// The text with characters dropped from its end until its width in the font (face, size in points,
// style letters "B", "I"), counted in the font's average character widths, is at most `width`.
std::string TRUNCATE(std::string_view text, std::string_view face, double size, std::string_view style,
                     double width);
// The long date form with a four-digit year ("January 05, 2024"); empty for the empty date.
std::string fnMDY(const rt::Value& date);

}  // namespace shell
