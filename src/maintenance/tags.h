#pragma once
// Index tags for optimised filters. A data item whose filters can use an index names a tag of its table in
// rdi_tag; its filter expression rdi_whrexp must then be that tag's key with every field qualified by the
// table's alias, so that the query engine can use the index. These routines keep the two in step.

#include <string>
#include <string_view>

namespace maintenance {

// The key expression of the selected table with every field name qualified by the alias in proper case
// (Cust.Custno). Only names that stand outside quotes, are not already qualified by another alias and are
// not followed by "(" are fields; the table's own alias in front of a field is dropped first.
std::string vxaddali(std::string_view key);

// The key expression of tag `tag` in the first table, else in the second; with `ask` and no such tag the
// user may pick one from the list of both tables' tags. `noAlias` gives the key as stored. Empty when
// nothing was found or picked. The selected table is the same afterwards.
std::string vxtagexp(std::string_view tag, std::string_view alias1, std::string_view file1,
                     std::string_view alias2, std::string_view file2, bool ask = false, bool noAlias = false);

// Regenerates rdi_whrexp of every data item that names a tag, in the data item file of the loaded report
// set (pf_ditemfl). An item whose tag is found in neither table loses its optimisation (rdi_tag empty,
// rdi_optimz false) and is reported; it stays in the filters.
void vxgentag();

}  // namespace maintenance
