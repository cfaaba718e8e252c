#pragma once
// The cross-tab step of a run: before the output, the engine's result is handed to the cross-tab result
// builder (vxxtbpro, in the editor extensions, reached through the query engine's RunServices table),
// which pivots it into a table with one column per column-item value (gcxtbdbf, open as gcxtbalias), and
// the concordance files that map the pivoted field names to the headings are written into the output
// folder: "<name>._XT" (a table of map and DESCRIP), "<name>.PRN" and "<name>.CSV" (one line each). The
// name is the whole request name made into one safe file-name component, so requests whose names begin
// alike keep files of their own. The heading strings the spreadsheet outputs need are kept in gcxtbtabs
// (tab-separated), gcxtbcsv (the .CSV line) and gnxtbcols (the headings plus 1). Qt-free.

#include <string>

namespace run {

// The step; its answer becomes ret_val. Without a registered builder the run says the builder is not
// available yet and fails.
bool crossTabStep();

// The stem of the concordance files of a request, with the output folder in front.
std::string concordanceStem(const std::string& request);

}  // namespace run
