#pragma once
// The value conversions of the table upgrade: the column conversions that run inside a rebuild (each named
// in a conversion text and registered by that name), the split of an older aggregated key, the default
// output extension of a request, the join levels of the relationship table, the function clause of an
// input picture, and the rebuild of a request's group calculations from its sort levels.

#include <string>
#include <string_view>

#include "maintenance/structedit.h"

namespace maintenance {

// Column conversions, registered under their names (cvt_grpopt, cvt_pstyle, cvt_rstyle, cvt_union,
// cvt_Exec, cvt_Askhdr). Each fills one field of every rebuilt row from the old row it came from and does
// nothing when a field it reads or writes is absent (or, where the old value must be text, is not).
void cvt_grpopt(ConversionRows& rows);  // pf_grpopt = old pf_brkcalc
void cvt_pstyle(ConversionRows& rows);  // pf_gstyle = old pf_style (text)
void cvt_rstyle(ConversionRows& rows);  // out_gstyle = old out_style (text)
void cvt_union(ConversionRows& rows);   // out_union = old out_uniond when the old out_union was true
void cvt_Exec(ConversionRows& rows);    // out_aftout = old out_exprog when the old out_execut was true
void cvt_Askhdr(ConversionRows& rows);  // out_askhdr = old rq_runthdr
// Registers the six above (done once when the registry is first used).
void registerUpgradeConversions();

// Splits an older key "Sum" CHR(255) "of" CHR(255) "Amount" into the key (padded to 28 characters;
// the count word lb_count for "Count") and the aggregate word. A key without the marker in its first 12
// characters is returned whole, padded, with an empty aggregate.
std::string remove_ag(std::string_view oldKey, std::string& aggregate);

// The default file extension of an output type ("Report-Columns" -> "Rpt"). This is the extension table
// only: the short output type stored in rq_type comes from model::shortOutputType, as every writer of
// rq_type takes it.
std::string rq_dftext(std::string_view outputType);

// Sets joinlevel in every row of the selected relationship table: 99 when some row's alias2 is the row's
// alias1, else 1.
void JOIN_INIT();

// The function clause of a picture ("@K 999" -> "@K"); empty when it has none.
std::string fnExtractPict(std::string_view picture);

// Rebuilds the group calculations (cal_key, cal_cagop, cal_fagop, cal_weight, cal_cnt) and the group
// form lines (cal_form, cal_lines, cal_formcn) of the current request values from its sort levels,
// innermost group first, then "#Grand Totals#"; each group keeps its old calculations and form lines,
// found by its key and aggregate (by its key alone when no old group has both), and the grand total keeps
// its form marker and lines when it had a marker.
void srt_usrcal();

}  // namespace maintenance
