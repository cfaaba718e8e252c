#pragma once
// fngui: whether a request's output is graphical or a character layout. The run, the output step, the
// layout generator and the label code all ask it before choosing printers, editors and measures.

#include <string_view>

namespace shell {

// Without a custom layout: the style's row of Rpt_Style (the preference set's style pf_style for the
// default-style word lb_defstyle) is not a character style; Rpt_Style is left on that row, as the layout
// generator expects (a style the table does not hold, or no open style table, counts as graphical).
// With a custom layout (found in the layout folder): with a platform asked, whether the layout holds rows
// for it; without, whether it holds "WINDOWS" or "MAC" rows; a layout with no platform rows, or one that
// cannot be read, is decided by the style. The send-to plays no part.
bool fngui(std::string_view style, std::string_view layoutFile = {}, std::string_view platform = {},
           std::string_view sendTo = {});

}  // namespace shell
