#pragma once
// vxreqmgr, the request manager driver the main loop calls: it opens the dictionary tables of the loaded
// preference set, walks the rows of the command table VX_Batch (a request-manager row shows the window
// until the user leaves it, every other row goes to the dispatcher unattended), puts the steps of a batch
// started from the window into the walk, and cleans up. vx_done set: finished; clear: the main loop
// reloads the preference set and calls the driver again.

#include <cstdint>
#include <functional>

#include "runtime/value/value.h"

namespace reqmgr {

void vxreqmgr();

// Shows the window the driver created (class rmxreqmgr of the class library RMXLIB), modally: it returns
// when the window has been closed or hidden. Without one the driver calls the object's "Show" method
// with 1. The window's own code fills it when it loads.
std::function<void(const rt::ObjectRef& window)>& windowShow();

// What outlives one call of the driver (a component of the runtime): the command row at which the walk
// resumes after a restart for another preference set, and whether a row of the run failed.
struct DriverResume {
  uint32_t row = 0;      // 0: the walk starts at the first row
  bool rowFailed = false;
};

}  // namespace reqmgr
