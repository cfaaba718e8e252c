#pragma once
// The current data item: the row of the data-item table Rpt_Ditem on which it stands. Value text, lookups
// and the list builders read its type, widths and expressions from there.

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace shell {

// A field of the current data item; undefined when Rpt_Ditem is not open, stands at its end or has no
// such field.
rt::Value dataItemField(std::string_view field);
// The same as trimmed text; empty when there is none.
std::string dataItemText(std::string_view field);
// The same as a whole number; `fallback` when there is none.
int dataItemNumber(std::string_view field, int fallback);

}  // namespace shell
