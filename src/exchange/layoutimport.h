#pragma once
// A report layout file made into a new Detail request: every field object whose expression names a known
// data item becomes a column of the request and takes the item's field name as its expression; every
// other field expression becomes a new data item of the dictionary. A copy of the layout, without its
// records of object type 26, goes into the folder "REPORTS" under the current folder (made when missing)
// under a name no file there has, and becomes the request's own layout. The chosen file itself is not
// changed.
//
// Before anything is made: the request's name (the file name without ".FRX", in capitals) passes the
// request-name rules, fits the name's width and is no other request's; every field expression compiles
// as a pure expression and every new item's alias passes the alias rule. Otherwise the user is told why
// and nothing is made. Field expressions that give no data item (no field name, a name that exists) are
// named in one message; when the request itself is refused, the items and the copy this import made go
// again and the reason is shown.

#include <string>

namespace exchange {

void importfrx(const std::string& tcfrx);

}  // namespace exchange
