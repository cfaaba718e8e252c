#pragma once
// The structure checks the Request Filters form runs on OK over the open classic filter list (the rows
// of fl_pop): the OR clean-up, the check of multi-use ("Use DBF again") items and the parenthesis check.
// A check may change the rows (its clean-ups stay when a later step fails) and makes the offending line
// current (fl_pos); a failing one shows its message and answers false, and the form stays open.
//
// The group bar's position (fl_grp_pos) is taken from the rows each time, so a check never works from a
// stale one; a list without the bar has no group lines.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

// Removes OR lines that join nothing: leading and trailing ones, those next to the group bar and the
// second of two in a row. Always true.
bool flt_chk_or();

// Multi-use items (rdi_subfil) refer to one instance of their table per condition of an OR group, so
// within one band (the record lines, then the group lines) an OR group may use only one such item per
// table, and every OR group must use them as the first group does.
bool flt_chk_sf();
// One band: positions `first` to `last`, named "Detail" or "Group" in the messages.
bool flt_subfil(size_t first, size_t last, std::string_view band);

// One OR group's uses of multi-use items: per table alias, in the order of first appearance, the item
// used (empty for a table used only by other items) and how often.
struct OrGroupUses {
  struct Place {
    std::string alias, item;
    int uses = 0;
  };
  std::vector<Place> places;
};
// Whether a later OR group uses multi-use items as the first one does, place by place; shows "Sub-file
// Counts must balance o" when not.
bool flt_OR_Bal(const OrGroupUses& first, const OrGroupUses& later, std::string_view band);

// Parentheses must balance in each band; an empty pair goes, an OR line next to a parenthesis is moved
// outside it (with a notice), and multi-use items may not stand in a filter with parentheses.
bool flt_chkparen();

// The message keys of the checks.
inline constexpr std::string_view kTwoSubfileItems = "You can not use two different ";
inline constexpr std::string_view kSubfileBalance = "Sub-file Counts must balance o";
inline constexpr std::string_view kUnbalanced = "Unbalanced parenthesis";
inline constexpr std::string_view kMismatched = "Mismatched parenthesis";
inline constexpr std::string_view kMovedInFront = " %C1%  moved in front of  %C2%";
inline constexpr std::string_view kSubfileParens = "'Use DBF again' data items com";

}  // namespace editor
