// The request manager window's Run... button: the working batch run now, a dashboard run for a
// dashboard. The run hands the steps to the driver and closes the window; everything else leaves it open
// on its batch.
#include "reqmgr/actionsides.h"
#include "reqmgr/batchlist.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/runbatch.h"

namespace reqmgr {

namespace {

void runFromWindow(rmxreqmgr& w, bool dashboard) {
  BatchRunSteps steps;
  // The steps are numbered in the order the list shows them (after any reordering by the mover bars).
  steps.reorderbatch = [&w] { reorderbatch(w.actionRowRecords()); };
  steps.checkbatchoutput = [](std::string_view alias) { return checkbatchoutput(std::string(alias)); };
  // Dashboards are saved in the dashboard folder while that panel is shown.
  const bool dashboardPanel = w.logic().props().text("cMode") == "DASHBOARD";
  steps.saveFolder = [dashboardPanel] { return saveFolder(dashboardPanel); };
  steps.close = [&w] { w.release(); };
  runbatch(w.logic(), steps, dashboard);
}

const bool registered = [] {
  actionSides().runbatch = runFromWindow;
  return true;
}();

}  // namespace

}  // namespace reqmgr
