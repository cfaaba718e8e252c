#pragma once
// rq_menubtn: the editor page that the manager's data-item, filter, sort and output commands (and the
// pages' own Back, Next and OK) open: it sets the editor's verb ed_optbtn and the manager's rq_optbtn.

namespace reqmgr {

// Page 1 "REQMGR", 2 "FIELD", 3 "FILTER", 4 "SORT" (left as it was for a cross-tab request, which has no
// sort page), 5 "OUTPUT"; any other number leaves ed_optbtn alone. rq_optbtn becomes "EDIT...". True.
bool rq_menubtn(int page);

}  // namespace reqmgr
