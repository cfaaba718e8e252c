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
// Whether the current data item takes a filter value (`rdi_fltval`). Only a logical false says no: a table
// without the field, or with it empty, takes values, as every item did before the field was added. The
// filter value rules and the query translator both read the flag through this one function.
bool dataItemTakesValue();

}  // namespace shell
