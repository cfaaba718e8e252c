#pragma once
// The link markup of generated layouts: comment lines that the band engine reads for each printed object
// ("#UR A HREF=", "#UR A NAME=", "#UR TOOLTIP=", "#UR OUTLINE=", each followed by an expression).
//   - A group value of a totals-only report links to its detail rows:
//       nrtev:\\vxdrilldown(2,"<value>",thisviewer,"<field expression>","<title>")
//   - A column with a linked request links every value to that request:
//       nrtev:\\vxlink(2,"<caption>",thisviewer,"<request name>","<value>")
// Every argument is a link literal: in double quotes, an inner double quote doubled. The expressions build
// each argument through the pure function VXLINKARG, so a value of the printed record (whatever it holds)
// arrives as exactly one argument, and texts known now enter the expression as literals they cannot end.
// The viewer parses a target with parseLinkTarget and never evaluates it.

#include <optional>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace layout {

inline constexpr std::string_view kLinkScheme = "nrtev:\\\\";

// The text a link carries for a value: text trimmed of blanks; numbers, dates and the rest as plain text.
std::string linkText(const rt::Value& value);
// A link literal of the text: "..." with every inner double quote doubled.
std::string linkLiteral(std::string_view text);

// A click target as the viewer receives it: the procedure (vxdrilldown or vxlink, as written) and its
// three literal arguments; the report type is always 2 and the viewer is thisviewer. Anything that is not
// exactly that grammar gives nothing.
struct LinkTarget {
  std::string procedure;  // "vxdrilldown" or "vxlink" (lower case)
  std::string first, second, third;
};
std::optional<LinkTarget> parseLinkTarget(std::string_view target);

// A personal setting of the logged-on user through the application object loVX ("" without one).
std::string applicationUserSetting(std::string_view name);

// The comment of a group value written by item_desc at level `level` (1 to grp_cnt): the drill-down lines
// in a group header or footer of a totals-only report (out_detsum "Summary", pg_drilldown), then the
// outline line in a group header when the user's "Support Bookmarks" is "Yes". `valueExpr` is the value
// expression of that level. Empty when nothing applies.
std::string groupValueMarkup(bool header, bool footer, int level, const std::string& valueExpr);

// The markup that follows a column value's field comment when the column has a linked request
// (fld_link): a line break, then the link, anchor and tooltip lines. Empty without a linked request.
std::string columnLinkMarkup(int column, const std::string& valueExpr);

}  // namespace layout
