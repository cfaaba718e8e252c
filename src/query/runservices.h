#pragma once
// The services a request run reaches in folders above the query engine (the run-time prompt of the
// ask-at-runtime filter lines, the layout preparation of a report or label run, ...). Each is a member of
// one table that its folder fills when it loads; the engine calls it through the functions below. A
// member nobody has filled answers through the message service that the step is not available yet (error
// 1999) and the step fails, except where a default is given.

#include <functional>
#include <string>
#include <string_view>

#include "runtime/value/array.h"

namespace query {

// The chart a request asks for (cal_outgraph), as the run hands it to the chart builder after the query.
struct ChartRequest {
  std::string request, xField, xName, calculation, yField, yName;
  std::string yItem;  // the value column's data item, without its aggregate: it names the chart's series
  int chartType = 0;
  std::string y2Field, y2Name, y2Item;
};

struct RunServices {
  // The run-time prompt: shows the filter lines that ask at run time, lets the user change their values
  // and leaves fl_btnok "OK" or "Cancel"; it reads the run's plrerun for its no-records text.
  std::function<void()> vxaskrun;
  // The layout preparation of a report or label run: generates or converts the layout and fills print
  // settings 2 and 5; false stops the run.
  std::function<bool()> vxprpfrx;
  // The dashboards' chart builder, after a query whose request asks for a chart: empty when the picture
  // was saved, else the reason it was not (the builder has shown it).
  std::function<std::string(const ChartRequest&)> vxbldchart;
  // The request editor's SQL window: shows a statement, read-only when asked.
  std::function<void(const std::string& sql, bool readOnly)> vxedtsql;
  // The cross-tab result builder of the editor extensions: pivots the table open as `input` into the
  // table `dbf`, open as `alias` (both may be changed), and fills the browse fields, the column headings,
  // the layout field list and the column count; `separator` is the interface word lb_dvkhar. False when it
  // failed.
  std::function<bool(const std::string& input, std::string& dbf, std::string& alias, rt::Array& browseFields,
                     rt::Array& headings, const std::string& separator, rt::Array& frxList, double& columns)>
      vxxtbpro;
};

// The program's one table.
RunServices& runServices();

// The prompt, or its default without one: the asked lines keep their stored values, and fl_btnok becomes
// "OK", or "Cancel" after a failed try (plrerun true), so that a run without a prompt does not ask again.
void vxaskrun();
// While one lives, the run-time prompt is not shown: the asked lines hold a batch step's stored answers
// already, and vxaskrun answers as it does without a prompt.
class AnsweredPrompt {
 public:
  explicit AnsweredPrompt(bool on);
  ~AnsweredPrompt();
  AnsweredPrompt(const AnsweredPrompt&) = delete;
  AnsweredPrompt& operator=(const AnsweredPrompt&) = delete;

 private:
  bool former_;
};
// The layout preparation; without one nothing happens (true).
bool vxprpfrx();

// Says through the message service that `step` is not available yet (error 1999); answers false, so a
// caller writes `if (!services.x) return notAvailable("x");`.
bool notAvailable(std::string_view step);

}  // namespace query
