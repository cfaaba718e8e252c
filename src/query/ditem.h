#pragma once
// Finding a filter line's data item in the data-item table Rpt_Ditem.

#include <string_view>

namespace query {

// Whether `name` is the group count word (`lb_count`, "records in group": compared upper-cased by leading
// text, no lookup) or names a data item of Rpt_Ditem, on which the table is then positioned. The item's
// name must match as a whole (upper-cased and trimmed), not as the beginning of a longer name. A missing
// item shows "Can't find Data Item  %C1%  in" with the name and answers false; an empty name answers
// false without a message. The work area that was selected is selected again in every case.
bool find_rpt_ditem(std::string_view name);

}  // namespace query
