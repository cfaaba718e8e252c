#pragma once
// The request run: vxreqrun runs the current request values (loaded by the request manager, the editor or
// a linked report) from its checks to its clean-up: name clash, hand-edited join check, print settings,
// the DDE service's rules, the chart placeholder, the layout choice, the query engine (asked again while
// the run-time prompt offers new values), the output, the mail, the after-output code and hooks, and
// fnCleanup. Its run-state values (sql_tally, sql_string, run_resultcursor, gapsettings, ...) are
// privates of one frame: the engine, the output stage and every routine the run calls read and write
// them by name, and they end with the run.
//
// The request-run procedures are also in the function registry (VXREQRUN, FNCLEANUP, SHOW_SQL,
// PREPCHART), so the output stage below this folder reaches them there.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "query/runservices.h"
#include "runtime/value/value.h"

namespace run {

// The stages of a run that other parts of the program provide. The defaults: the query engine, the layout
// choice, the printer set-up, the cross-tab step, the output step, the shell's configuration hook, the
// mail sender and the report-export program. Tests put fakes in.
struct RunStages {
  std::function<bool(std::string_view option, rt::Value& flt_display, rt::Value& sql_tally,
                     rt::Value& sql_tallytxt, rt::Value& sql_string)>
      engine;
  std::function<bool()> chooseLayout;  // false: the run ends through the clean-up
  std::function<bool()> fnSetPrnEnv;
  std::function<bool()> crossTab;
  std::function<bool()> output;  // the output step; its answer is the run's result
  // hasruntimeprompts of the application's selected request; without one the flt_ask lines answer.
  std::function<bool()> hasRuntimePrompts;
  std::function<void(std::string_view event)> configHook;
  std::function<bool(const std::string& file, const std::string& to, const std::string& note)> sendMail;
  // Writes lctmpoutfile as PDF from the layout opm_frx (the report-export program).
  std::function<bool()> exportPdf;
};
RunStages& runStages();
void resetRunStages();

// Runs the current request with one option ("RUN", "PREVIEW", "COUNT", "COUNT-RETURN", "SQL",
// "SQL-SHOW", "FILTER STRING"; each compared by prefix). True on success.
bool vxreqrun(std::string_view run_opt);

// Before each engine call: the request's chart, when cal_outgraph asks for one, is kept for the chart
// builder, which gets it after the query (no code is written into the request).
void PrepChart();
// The chart the current request values ask for, with the arguments the chart builder takes.
query::ChartRequest chartRequestOf();

// The clean-up of a run (called inside the run's frame).
void fnCleanup();

// Shows the run's statement in the SQL window, read-only when the request has no stored SQL.
void show_Sql(const rt::Value& unused = {});

// The service's output type codes with their output types, in the order the service lists them.
const std::vector<std::pair<std::string, std::string>>& ddeOutputTypes();
// The output type of a service's type code; a code not in the list gives the native table type.
std::string ddeOutputType(std::string_view code);

}  // namespace run
