#pragma once
// The cross-tab result builder: pivots the result of a cross-tab run (row item, column item, value item
// and sort fields, one record per source record) into a table with one row per row value and one numeric
// column C_1, C_2, ... per column value, each cell holding the request's aggregate, with an optional
// row-totals column SUBTTL and column-totals row; and fills what the later stages of the run read: the
// stripe list of the layout generator, the column headings, the browse field strings and the column
// count. It works on the current request values (fld_key, fld_agtype, fld_totrow, fld_totcol, srt_ord,
// out_type, out_detsum, run_opt). Qt-free.

#include <string>

#include "runtime/value/array.h"

namespace editor {

// The most column values a result may have (with the row field and SUBTTL, 255 fields).
inline constexpr size_t kMaxCrossTabColumns = 253;

// The entry: sets the totals overrides of the output type, traps errors (pg_erhandl) and Esc, builds,
// and puts the request's totals switches back. True when the table was built or the counts were
// reported; false when the build was refused, failed or was interrupted.
bool vxxtbpro(const std::string& lcinputfile, std::string& lcrsltdbf, std::string& lcrsltalias, rt::Array& labrwflds,
              rt::Array& labrwhead, const std::string& lcbrwhname, rt::Array& lafrxlist, double& lntotcols);

// The builder proper; errors and an Esc abandon it by exception. False when there are too many columns.
bool fnBuildResult(const std::string& lcinputfile, std::string& lcrsltdbf, std::string& lcrsltalias,
                   rt::Array& labrwflds, rt::Array& labrwhead, const std::string& lcbrwhname, rt::Array& lafrxlist,
                   double& lntotcols);

// The error trap: shows the error and abandons the build.
[[noreturn]] void fnErrorTrap(const std::string& message);
// The Esc trap: asks "Abort Cross-Tab query?"; abandons the build when the user confirms, else returns.
void fnEscapeTrap();

}  // namespace editor
