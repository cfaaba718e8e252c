#pragma once
// The outer-join test: a request can keep the unmatched rows of one side of a join only when its data
// items come from at most two tables that one relationship joins directly. The pages that change a
// request's items call it before and after a change; when the pair differs they ask whether to reset the
// outer-join settings. The test asks nothing and changes nothing in the request.

#include <string>
#include <string_view>

namespace editor {

// The marker in the first alias: the items use more than two aliases, or an item that cannot take part in
// an outer join (a sub-filter or an aggregate item).
inline constexpr std::string_view kInvalidAlias = "!INVALID!";

// True when an outer join is possible. Empty aliases on entry are collected from the request's items;
// given ones are used as they are (and name the captions). On true the aliases hold the pair (the second
// empty for one table) and, when asked for and there are two tables, the captions of the two choices name
// the tables by their descriptions. On false both aliases hold fresh unique names, different on every
// call, so that a failed test never equals another result; except that a request type other than Detail
// and Labels answers false at once and leaves them as they were.
bool vxojfunc(std::string& alias1, std::string& alias2, std::string* caption1no2 = nullptr,
              std::string* caption2no1 = nullptr);

// Adds the aliases of the current data item (the row Rpt_Ditem stands on) to the pair: each alias of the
// item fills the first empty place of the pair unless the pair holds it already; a third alias, or an item
// that is a sub-filter or an aggregate item, puts the marker into the first alias, where it stays. True.
bool LoadAliases(std::string& alias1, std::string& alias2);

}  // namespace editor
