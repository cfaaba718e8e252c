#pragma once
// ResetDIFlt: takes the per-user clause off the data-item table's filter again. While a user's own rule
// limits the data items, the filter of Rpt_Ditem ends with ".AND.((" + clause + "))" and the clause is
// held in gcusritmfilter (".T." when there is none).

namespace reqmgr {

// Removes the clause from the filter when the filter holds it (the selected work area stays as it was);
// gcusritmfilter is ".T." afterwards in every case.
void ResetDIFlt();

}  // namespace reqmgr
