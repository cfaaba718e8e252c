#pragma once
// The Outer Join Options dialog's driver and the procedures of its module. vxojopts builds the join lines
// cursor VXCJOINS of the current request with the query builders, shows the window (vxojopts_rdf of
// vxformsrdf, over JoinOptionsLogic) and, on OK, writes the join list (the join_ arrays and join_count) and
// the options rq_modjoin, rq_advsql, rq_forcepl and rq_jnstyle back into the current request values,
// marking the editing as changed (ed_change) when something changed. The working values are privates of
// the driver, where the builders and the window find them. Also VXOJOPTS(caller [, @answer]) in the
// function registry.

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace editor {

class JoinTreeWalk;

// False when the tables of the request cannot be read (the FROM builder failed) or cannot all be joined,
// after the builder's message; true otherwise, after OK and Cancel alike. `caller` is the control the
// window places itself below; `answer`, when given, receives "OK" or "CANCEL" (the close box answers
// "CANCEL").
bool vxojopts(const rt::Value& caller = {}, std::string* answer = nullptr);

// OK: the join list from every row of VXCJOINS, in joinalias1 order with rq_modjoin false after Restore
// Defaults, else in tree order.
void Update_Request();
// Cancel: rq_modjoin as it was at opening.
void Cancel_Updates();
// One step of a tree walk: the join of these two aliases and the joins below it. `level` has no effect.
void oj_BuildJoins(JoinTreeWalk& walk, std::string_view alias1, std::string_view alias2, int level);
// Kept for the window's callers; does nothing.
bool MoveJoinUp();

}  // namespace editor
