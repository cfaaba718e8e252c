#pragma once
// The output-structure check of a merge: whether another saved request's output columns line up with the
// current request's, column by column. A column is reduced to its kind: "Count" for a Count column, the
// type letter alone for a data item of type G, L, D, T, M or N, and for any other type the letter with the
// item's data width right-aligned in three places ("C 10"). The columns of a request are its data items
// (with the weight item of a weighted average that is not shown), its calculations, its filter items with
// an add-to-where expression and its sort levels that need a column of their own.

#include <string_view>

namespace editor {

// True when the request of this name (trailing blanks removed, any letter case) produces exactly the
// current request's columns. The current request values, the records of the request and data-item
// tables and the selected work area are the same afterwards; an unknown name answers false.
bool vxchkstr(std::string_view requestName);

}  // namespace editor
