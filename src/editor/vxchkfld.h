#pragma once
// The dictionary check of a stored request. Before a stored request is edited or run, its current request
// values are compared with the data dictionary, the layout folder and the style table: a custom layout
// that is gone is chosen anew, regenerated, or the check cancelled; data items, filter lines, group
// calculations, sort levels and available sort items whose data item is gone are re-mapped through their
// field names when the item was only renamed, and otherwise dropped after one question; a layout style
// that is gone falls back to another one.
//
// The check writes no row: a layout chosen or regenerated changes out_frx in the values only and, like
// dropped lines, makes the answer "UPDATE REQUEST", and the caller writes the row while it holds its lock.
// A user below the security level "*" can never change a request through the check. In a run that cannot
// reach a person (no key can arrive) the check asks nothing: a missing item or layout ends it with
// "ABORT", and the reason goes into the command row's error.

#include <string>
#include <string_view>

namespace editor {

// The check before an edit or a run: "OK", "UPDATE REQUEST", "DELETE REQUEST" or "ABORT". Without the
// data-item table open there is nothing to compare with, and the answer is "OK".
std::string vxchkfld();

// Alias mode, for the outer-join test: walks the request's items as the check does and collects the
// aliases of their data items into `table1` and `table2` (see LoadAliases). It asks nothing and changes
// no request value; a missing item adds no alias.
void vxchkfld(std::string& table1, std::string& table2);

// The question about a missing item: a user below "*" is told "Can't find one or more items" and gets
// "ABORT"; otherwise the yes/no question of `key` with `values` answers "UPDATE REQUEST" for yes and
// "ABORT" for no. Unattended it asks nothing and answers "ABORT".
std::string DlgUser(std::string_view key, std::string_view values);

// The words of the question for a missing item: "1 or more Data Items", or under vx_debug the names
// themselves (the second after " or " when given) followed by " (and possibly others)".
std::string fnbadfield(std::string_view name1, std::string_view name2 = {});

}  // namespace editor
