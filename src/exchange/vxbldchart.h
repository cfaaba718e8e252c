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

// The chart type a request is drawn as: the options' ChartType when it has a value, else the request's;
// 0 draws no chart.
int chartTypeOf(const query::ChartRequest& request, const std::string& options);

// Whether someone can answer an error of a chart build: a run with windows that is neither a command row
// (a batch or dashboard step, a run from the command line) nor a run of the service or the server.
bool chartErrorsShown();

// Builds and saves the image; with chart type 0 only the image of an earlier run is deleted. An error's
// message is the answer (empty when all went well), so that the run can record it and mark itself
// failed once its output is written; it is shown as "Error: " and the message only where
// chartErrorsShown() says someone can answer it.
std::string vxbldchart(const query::ChartRequest& request);

}  // namespace exchange
