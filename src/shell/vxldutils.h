#pragma once
// vxldutils: the site's extra utilities ("VXUTILS.INI") and output options ("VXOUTPUT.INI") of the working
// folder into the global lists vx_autils and vx_aoutput. A line is title~description~program~group~note;
// it needs two "~" and a title and a program. The program is data for the list only.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// One list row: title, description (the title when empty), program, group, note. Fields are counted by
// their "~" marks, so an empty field keeps its place. Nothing when the line does not make a row.
std::optional<std::array<std::string, 5>> utilityRow(std::string_view line);

void vxldutils();

}  // namespace shell
