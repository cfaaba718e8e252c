#pragma once
// Moving requests between folders without a screen: the cascading move menu built from the folders the
// tree shows, who may move a request, and the move of one request row.
//
// The menu stands for the root: "\<0 Requests", a separator, then the top-level folders numbered from 1
// as "\<n name". A folder with sub-folders opens a menu of its own: "\<0 This Folder", a separator, its
// sub-folders numbered from 1. The shown folder cannot be chosen (its entry, or its "\<0 This Folder");
// the entry that opens a shown folder's sub-menu stays, so its sub-folders can still be reached. Without
// folders the menu holds "\<New Folder" alone.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reqmgr/requestlist.h"

namespace rt {
class WorkArea;
}

namespace reqmgr {

struct MoveEntry {
  enum class Act { Move, SubMenu, NewFolder, Separator };
  Act act = Act::Move;
  std::string caption;  // as stored: "\<" marks the access key
  std::string key;      // the folder moved into; empty for the root
  bool enabled = true;
  std::vector<MoveEntry> entries;  // a sub-menu's
};

// The move menu over the tree's nodes (FolderNode order: every folder after its parent), with
// `shownKey` the folder on show ("Requests" or empty for the root). `translate` is applied to the fixed
// captions: the File menu's variant passes all three through it, the list's only "\<New Folder".
std::vector<MoveEntry> moveMenu(const std::vector<FolderNode>& nodes, std::string_view shownKey, bool fileMenu,
                                const std::function<std::string(const std::string&)>& translate);

// Whether the user may move a request of that owner: not a run-only user, and full access (vx_seclvl
// "*") or the owner (pf_user, whole trimmed ids in capitals) where the set does not lock changes
// (pf_lockmod).
bool mayMoveRequest(std::string_view owner);

// Whether a drop on the tree node `key` moves requests: the drag began in the request list
// (`dragSource` "REQUESTS"), the node is a folder or the root (not "Search Results"), and the user is not
// a run-only user.
bool dropTakesRequests(std::string_view key, std::string_view dragSource);

enum class MoveResult { Moved, Refused, Locked };
// Moves the current row of `requests` into the folder (empty or "Requests" for the root): the right, then
// the row's lock (one try, then vxnetrlk with vx_wait), rq_group, the unlock. Nothing else changes.
MoveResult moveRequestRow(rt::WorkArea& requests, std::string_view key);

}  // namespace reqmgr

namespace reqmgr {

// Moves several request rows (record numbers of `requests`) into a folder, each under its own lock and
// with the right to change it; the names of those left where they were, in their order.
struct MoveSummary {
  int moved = 0;
  std::vector<std::string> refused, locked;
};
MoveSummary moveRequestRows(rt::WorkArea& requests, const std::vector<uint32_t>& rows, std::string_view key);

}  // namespace reqmgr
