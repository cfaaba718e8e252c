#pragma once
// Running the working batch TMP_BATCH from the request manager window. The window does not run requests
// itself: after the run dialog, the save of a named batch that has no file yet, the output check and the
// configuration program's "BATCH BUILDER RUN", it hands the steps to the driver as the cursor VXBatchRun
// (the command table's layout, rows in step order), sets the verb "BATCHRUN" and closes. A dashboard run
// also leaves the hidden dashboard form in the public frmdash and sends every handed-over row to
// "Dashboard".

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {
class WorkArea;
}

namespace reqmgr {

class ReqMgrWindow;
class WindowProperties;

// What the run takes from the batch list and the window around the working batch.
struct BatchRunSteps {
  std::function<void()> reorderbatch;                           // numbers the steps from the list order
  std::function<bool(std::string_view alias)> checkbatchoutput;  // the output check; false: declined
  std::function<std::string()> saveFolder;                      // where a named batch is written
  std::function<void()> close;                                  // the window closes for the driver
};

enum class BatchRunResult {
  NothingToRun,    // no step: "Nothing to run"
  NotNow,          // the run dialog did not answer "Now"
  NotAvailable,    // a dialog or the dashboard form is not part of this program
  NotSaved,        // a named batch without a file could not be written
  OutputDeclined,  // the output check was answered No
  Vetoed,          // the configuration program set llRunBatch false
  HandedOver,      // VXBatchRun is open, "BATCHRUN" is set and the window closed
};

// runbatch(dashboard flag): the window's BatchName and lIsDashboard are read from its properties
// `props`; BatchName takes the name the run dialog hands back in pcBatch. The hand-over leaves its verb
// through `optbtn_val` (the window's own). Everything but a hand-over leaves the window open with the
// working batch as it was.
BatchRunResult runbatch(WindowProperties& props, const std::function<bool(std::string_view verb)>& optbtn_val,
                        const BatchRunSteps& steps, bool dashboard = false);
// The same for the request manager window.
BatchRunResult runbatch(ReqMgrWindow& window, const BatchRunSteps& steps, bool dashboard = false);

// The record numbers of the batch's rows (deleted ones left out) in step order (norder, rows of the same
// number in record order).
std::vector<uint32_t> stepOrder(rt::WorkArea& batch);

// The batch file of a batch name in a folder: the name made one file-name component, with ".DBF" unless
// it ends with it already.
std::string batchFilePath(const std::string& folder, std::string_view batchName);

}  // namespace reqmgr
