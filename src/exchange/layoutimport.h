#pragma once
// A report layout file made into a new Detail request: every field object whose expression names a known
// data item becomes a column of the request and takes the item's field name as its expression; every
// other field expression becomes a new data item of the dictionary. A copy of the layout, without its
// records of object type 26, goes into the folder "REPORTS" under the current folder and becomes the
// request's own layout. The chosen file itself is not changed.

#include <string>

namespace exchange {

void importfrx(const std::string& tcfrx);

}  // namespace exchange
