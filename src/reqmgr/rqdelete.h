#pragma once
// rq_delete: deletes the current request of the request table Rpt_Rqst with what belongs to it: its saved
// SQL text, its output file, on request its custom layout, and its union links in both directions. The
// row is emptied in every field, so that the next new request can take it again.

#include <string_view>

namespace rt {
class WorkArea;
}

namespace reqmgr {

// Whether the user may delete a request of that owner: full access (vx_seclvl "*"), or the owner
// (pf_user, the whole trimmed ids in capitals) where the preference set does not lock deletes
// (pf_lockdel).
bool mayDeleteRequest(std::string_view owner);

// Deletes the current request row. The right is checked here, whoever calls: a refusal shows "You do not
// have access to delete this Request" and deletes nothing. The row is locked with one try ("Someone else
// is using this  %C" when another holds it). The output file is deleted only when it lies in the output
// folder (any other is left and the fact logged); the layout and its memo file only on Yes. Without
// `recurse`, the union partner is offered for deletion, and each request that names this one as its
// partner is deleted on Yes or else loses the link. The table ends on the row after the deleted one, or
// on its last row; the selected work area is the caller's again. Without `ask` (a folder's requests going
// with it) nothing is asked: the layout stays, the partner stays, and every link to the request goes.
void rq_delete(bool recurse = false, bool ask = true);

// Locks the current row of `area` with a single try, whatever SET REPROCESS says; true when locked.
bool lockOnce(rt::WorkArea& area);

}  // namespace reqmgr
