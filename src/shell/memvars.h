#pragma once
// Named values filled from and written to the current request's arrays.

namespace shell {

// Gives the filter lines' second values `flt_dval` one element per filter key `flt_key` when it is
// shorter or was never filled (its first element is logical): the array grows to the length of `flt_key`
// and every empty element becomes an empty text. Otherwise nothing changes.
void Adj_FltVars();

}  // namespace shell
