#pragma once
// Type letters and type names of the data dictionary: "C" Character, "N" Numeric, "T" DateTime, "D" Date,
// "L" Logical, "M" Memo, "G" General.

#include <string>
#include <string_view>

namespace shell {

// The type name of a type letter; empty for any other letter.
std::string ExpandType(std::string_view letter);
// Sets `result` to the name when it is one of the seven type names, else to "*UNKNOWN*".
void CvtDType(std::string_view name, std::string& result);

}  // namespace shell
