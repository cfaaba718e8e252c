#pragma once
// What the request dashboard options dialog reads and writes of a dashboard step: the step's row of the
// working batch TMP_BATCH, the answers to the request's filters asked at run time (the saved value group
// askatrun of model/askanswers.h), its time-out and its chart options (the VXDASH block of out_b4gen).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/askanswers.h"
#include "runtime/value/value.h"

namespace exchange {

// The request of that name in the application object's request collection; null when there is none.
rt::ObjectRef findRequest(const std::string& name);

// One row of the filter list: every filter line of the request in order.
struct FilterRow {
  std::string shown;   // the caption, with " - " and the answer for an asked line that has an element
  bool asked = false;  // the line asks at run time (the hidden column's "Yes")
  std::string answer;
};
struct StepAnswers {
  std::vector<FilterRow> rows;
  std::vector<model::AskedLine> keys;  // the asked rows' lines, in order
  bool promptForValues = false;
};
// The list for a request and the step's saved group.
StepAnswers stepAnswers(const rt::ObjectRef& request, std::string_view askatrun);
// The saved group of the rows' answers (asked rows in order, an empty answer "*DEFAULT*"), keyed by their
// lines.
std::string saveStepAnswers(const StepAnswers& answers);

// The step's row of TMP_BATCH: `preferred` when it is a row of that request, else the first row whose
// request is `request`; 0 when there is none (or no TMP_BATCH).
uint32_t findStepRow(const std::string& request, uint32_t preferred = 0);

struct DashStep {
  int timeout = 0;
  std::string options;   // the chart-options text
  std::string askatrun;  // the saved group
};
// The row's time-out, VXDASH block and answers written. Error "Could not find batch request " and the
// name when the row has gone.
void storeDashStep(const std::string& request, uint32_t preferred, const DashStep& step);

}  // namespace exchange
