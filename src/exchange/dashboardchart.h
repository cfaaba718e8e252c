#pragma once
// The chart a dashboard step adds to the dashboard: the step's result (the data cursor its run left open)
// drawn as its request's chart settings ask, adjusted by the step's chart options (the VXDASH text). A
// request without chart settings is drawn as the total of its first numeric column for each value of its
// first text column (a count when it has no numeric column).

#include <string>

#include "platform/chart.h"

namespace exchange {

// Errors (no result open under `resultAlias`, a result without rows) are rt::Error.
plat::ChartSpec dashboardChart(const std::string& resultAlias, const std::string& options);

}  // namespace exchange
