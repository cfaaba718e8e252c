#pragma once
// Types of run-time expressions, and type letters and names of the data dictionary: "C" Character, "N" Numeric, "T" DateTime, "D" Date,
// "L" Logical, "M" Memo, "G" General.

#include <string>
#include <string_view>

namespace shell {

// The type letter of an expression: as TYPE() gives it, or, for an expression that calls something (it
// holds "("), the letter of its value's type; "U" when it cannot be evaluated. No error escapes.
std::string macro_type(std::string_view expression);
// For a text that begins with "&": the value of the expression after it, when that is text; any other
// text unchanged.
std::string evalmacro(std::string_view text);

// The type name of a type letter; empty for any other letter.
std::string ExpandType(std::string_view letter);
// Sets `result` to the name when it is one of the seven type names, else to "*UNKNOWN*".
void CvtDType(std::string_view name, std::string& result);

}  // namespace shell
