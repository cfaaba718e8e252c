#pragma once
// Named values filled from and written to arrays, and the description of a table alias.

#include <string>
#include <string_view>

#include "runtime/value/array.h"

namespace shell {

// Element n receives the value of the named value called like field n of the table in the selected work
// area, for every field in order; the caller sizes the array to the field count.
void vx_savmvar(rt::Array& values);
// The named value called like field n receives element n, for every field of the selected table.
void vx_rstmvar(const rt::Array& values);
// The description of a table alias from the relationship table Rpt_Join (the trimmed alias1desc of the
// row whose alias1 is the alias, in any letter case); the alias itself when there is none. The row of
// Rpt_Join and the selected work area are left as they were.
std::string GetDescription(std::string_view alias);

// Gives the filter lines' second values `flt_dval` one element per filter key `flt_key` when it is
// shorter or was never filled (its first element is logical): the array grows to the length of `flt_key`
// and every empty element becomes an empty text. Otherwise nothing changes.
void Adj_FltVars();

}  // namespace shell
