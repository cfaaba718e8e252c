#pragma once
// Sample values of data items. Each data item keeps a sample (rdi_sample) that layouts, label previews and
// the sample-data guides show instead of real data. Both routines work only when real samples are on
// (pg_realsample); item expressions are evaluated without effects.

#include <string>
#include <string_view>

namespace maintenance {

// The sample of the data item on the current row of Rpt_Ditem, taken from the first of at most 100 rows
// of `alias` (its order and filter) whose value is neither empty nor null, or evaluated once without an
// alias. With `justData` the value as text; otherwise an expression for a layout that formats the value
// and fills it with underscores up to the report width (text samples at most `maxWidth` wide).
std::string vxsample(std::string_view alias, bool justData, int maxWidth = 9999);

// Refreshes the sample of every data item of types C, N, F, M, D and T of the current report set from the
// item's own tables, showing progress; Esc may stop it, and so may a table that cannot be opened.
void vxresmpl();

}  // namespace maintenance
