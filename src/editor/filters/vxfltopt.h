#pragma once
// The drivers of the Top N Values (vxtopten), Merge Results (Union) (vxunion) and Filter Options
// (vxfltopt) dialogs. Each copies the request's values into the working values of a FilterOptionsLogic,
// shows its window (vxtopten_rdf, vxunion_rdf or vxfltopt_rdf of vxformsrdf) and, when the dialog was left
// with OK and a value changed, writes the values back into the current request values and sets
// ed_change. A changed merge (and, in Filter Options, any change) of a request with stored SQL asks
// "Edit stored sql?" and opens the stored-SQL window (VXEDTSQL of the function registry) on out_sql on a
// yes. The selected work area is selected again on every way out; vxfltopt also closes the join lines
// cursor VXCJOINS, after Cancel too. VXFLTOPT() in the function registry runs vxfltopt.

#include "runtime/value/value.h"

namespace editor {

// `caller` is the control that opened the dialog (it opens below it), or nothing (it opens centred).
void vxtopten(const rt::Value& caller = {});
void vxunion(const rt::Value& caller = {});
void vxfltopt();

// Asks "Edit stored sql?" when the request has stored SQL (out_sql), which does not follow its settings,
// and opens the stored-SQL window on it on a yes.
void offerStoredSql();

}  // namespace editor
