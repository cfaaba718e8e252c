#pragma once
// The export, batch and dashboard sides of the request manager's action area plug into the window
// through this table: the area's frame (rmxaction.cpp) calls them for the clicks, drops, buttons and list
// refills that belong to them. Their files fill it when the program loads; a member nobody has filled
// makes the window say that the step is not available.

#include <functional>
#include <string>

namespace reqmgr {

class rmxreqmgr;

struct ActionSides {
  using Step = std::function<void(rmxreqmgr&)>;
  // The export list: its refill, "New Export File", the drops that add the request list's selection,
  // and the Export button.
  Step populateexportlist, newexport, addtoexport, exportrequests;
  // The batch builder: its refill, "New Batch" (also "New Dashboard"), the drops that add the request
  // list's selection, the step options of the action list's current row, the step detail panel on a
  // selection change, the Options... and Save buttons, and the File menu's "Add to Batch...".
  Step populatebatchlist, newbatch, addtobatchselected, requestbatchoptions, showbatchstep, batchoptions, savebatch,
      addtobatch;
  // A batch or dashboard file node: loading it, "Duplicate..." on it.
  std::function<void(rmxreqmgr&, const std::string& key)> loadbatch, duplicatebatch;
  // The Run... button: a batch run, or a dashboard run.
  std::function<void(rmxreqmgr&, bool dashboard)> runbatch;
};

// The program's one table.
ActionSides& actionSides();

}  // namespace reqmgr
