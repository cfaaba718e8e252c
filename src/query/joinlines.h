#pragma once
// The join lines cursor VXCJOINS: the join lines of one request, one row per relationship the join-path
// builder chose and one per sub-file instance. The builder fills it; the outer-join options, the workbench,
// the request run's join check and the request object's join recomputation read it. Every user creates it
// anew, which discards an open one.
//
// Fields, in order: alias1 C 48, alias2 C 48, alias1file M, alias2file M, join_cond M, join_where M,
// alias1key M, alias2key M, leftjoin L, rightjoin L, treelevel N 2, joinconcat C 4, joinoprnd C 10,
// joindiode L, siblingord N 2, joinlevel N 2, joindesc M, alias1long C 125, alias2long C 125,
// alias1desc C 125, alias2desc C 125, g_img G.
// Tags: join (alias1 + alias2), joinalias1 (the level as text without blanks, then alias1), alias1sib
// (alias1) and treelevel; a tag whose fields the cursor lacks is left out.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/session/session.h"

namespace query {

inline constexpr std::string_view kJoinLinesAlias = "VXCJOINS";

// The 22 fields in their order.
const std::vector<rt::FieldDef>& joinLineFields();

// Creates VXCJOINS in the current data session with every field, or with the named ones only (in the
// cursor's own field order; an unknown name is error 11), and its tags. The selected work area stays
// selected. Answers the cursor's work area.
rt::WorkArea& vxcjoins(const std::vector<std::string>& fields = {});

}  // namespace query
