#pragma once
// Procedures over the loaded preference set that any part of the program calls by name: writing one
// field of the set (or of every set), the list of installed printers with the set's default printer, and
// the two calls that reach the query engine's object through the application object.

#include <string_view>

#include "runtime/value/value.h"

namespace model {

// Writes `value` into the field of the loaded set's row (of every set with `allSets`) and into the named
// value of the field's name. Every row is locked before any is written: when one lock fails nothing is
// written. The table's filter and record and the selected work area come back on every path. False
// after a message when no row is found or a row cannot be locked.
bool upd_pref(std::string_view field, const rt::Value& value, bool allSets = false);

// Fills rq_ptrarry (a public array): entry 1 names the set's default printer ("Default (" name ")"), the
// rest are the installed printers' descriptions in ascending order. Without a default printer, or when the
// set's one is not installed, entry 1 is the disabled "\Default (Not Defined)". A default printer that the
// installed-printer table, read in full, does not hold is cleared in the set (upd_pref) and the user told;
// when the table cannot be opened the list is the disabled entry alone and nothing is cleared.
void fnLoadPrnArray();

// oj_setup and dataitemexists of the query engine's object in the application object's oReqPro; false
// while that property holds no object.
rt::Value xoj_setup();
rt::Value find_dataItem(const rt::Value& key);

}  // namespace model
