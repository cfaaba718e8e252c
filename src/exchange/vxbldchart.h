#pragma once
// The summary chart of a charted request: after the query, the result (the run's result cursor) is
// grouped by the category field, drawn as one or two series and saved as the request's JPEG image in the
// current folder, the file the generated layout's summary band shows. The request's chart-options text
// (cal_chart) adjusts the drawing.

#include <string>
#include <string_view>

#include "platform/chart.h"
#include "query/runservices.h"

namespace exchange {

// The chart a request asks for, as it will be drawn: settings of steps before the options text, then the
// options text applied. Errors (a result that is not open, a field it lacks) are rt::Error.
plat::ChartSpec chartSpecOf(const query::ChartRequest& request, const std::string& options);

// Builds and saves the image. An error is shown as "Error: " and its message, which is the answer (empty
// when the image was saved), so that the run can mark itself failed once its output is written.
std::string vxbldchart(const query::ChartRequest& request);

}  // namespace exchange
