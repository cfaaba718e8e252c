#pragma once
// vxoutgui: the output stage of a graphical preview. It shows the preview through vxdorepo, then acts on
// what the preview's toolbar chose in the opb_ family (private to one call): print, preview again, step
// through cross-tab stripes, edit the layout, export or browse the result, show the SQL statement, and
// shows the preview again after each action until the user is done. Exports made while opb_sendmail is
// set are mailed to op_msgemail. Qt-free.
//
// The routines of the request run (fnsetoutput, show_sql, copyto) and the outside programs (the results
// list, the spreadsheet, the merge writers) are reached by name in the function registry.

#include <memory>
#include <optional>
#include <string>

#include "output/vxdorepo.h"
#include "runtime/value/value.h"

namespace output {

// previewCommand: the preview; printCommands: gaoutstr; defaultChoice and layout: kept for the layouts'
// and the output manager's use; printSettings: gapsettings; stripeCount: cross-tab previews only.
void vxoutgui(const rpt::ReportCommand& previewCommand, std::shared_ptr<CommandList> printCommands,
              const std::string& defaultChoice, const std::string& layout, const rt::Value& printSettings,
              int stripeCount = 0);

// One export choice of the toolbar's Send To list (matched by its beginning). True when a file was
// written (its path in lctmpoutfile); false when the choice matched nothing, was cancelled or failed.
bool exportChoice(const std::string& choice);
// The same, answering nothing when the choice matches no row of the export table.
std::optional<bool> exportByTable(const std::string& choice);

// Prints a print-command list with print settings through the run's print stage (fnsetoutput "Printer").
void printList(const std::shared_ptr<CommandList>& list, const rt::Value& settings);

// The chart code of an "Excel Chart-" choice: Pie 4, Column 10, Bar 2, Line 1, 3D Pie 9, 3D Column 11,
// 3D Bar 8, 3D Line 6; anything else 10.
int chartCode(const std::string& choice);

// The chart's captions, joined by tabs: per request column "Item Count" for a count, else its data item's
// headings, after "SUM of " and the like for an aggregate.
std::string chartCaptions();

// Whether a statement the user changed in the SQL window may be run: the user may edit SQL (pf_sql or
// vx_seclvl "*") and the text is one SELECT statement.
bool changedSqlAllowed(const std::string& statement);

}  // namespace output
