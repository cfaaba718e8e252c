#pragma once
// Two small helpers of layout files: whether a table file is in the newer table format, and setting one
// "name = value" line of a property list (the data-environment record of a layout holds one).

#include <string>
#include <string_view>
#include <vector>

namespace layout {

// True when any of the files is in the newer table format (first byte 0x30). A name without a "." in it
// anywhere gets ".DBF"; missing files and files that cannot be read are skipped. Names are found in any
// letter case.
bool vxnrtdbf(std::string_view file);
bool vxnrtdbf(const std::vector<std::string>& files);

// The property list with the line of `name` set to `value`. Lines are "name = value" ended by a carriage
// return. Found (any case): that line's text up to its carriage return is replaced, unless the list already
// holds "name = value" (any case), when it comes back unchanged. Not found: a carriage return and the line,
// ended by CR LF, are appended.
std::string vxsetprp(std::string_view list, std::string_view name, std::string_view value);

}  // namespace layout
