#pragma once
// The small texts of the filter value rules: the tokens of a data item's When and Valid expressions
// (vxflttkn), the display width of a line's value (vxgetsiz), the pick-list entry of a filterable item
// (vxfltpop) and the empty-value test (flt_valempty). Qt-free; the positions come from the Host's font
// metrics.

#include <string>
#include <string_view>

#include "runtime/host/host.h"
#include "runtime/value/value.h"

namespace editor {

// The window that holds a value box: its top row and left column in rows and columns of the program's
// fixed font, its own font, and whether it has a title bar.
struct ValueBoxWindow {
  double top = 0, left = 0;
  rt::Font font;
  bool titleBar = false;
};

// The expression trimmed, with the first "*ROW*", "*COL*" and "*VALUE*" (any letter case) filled in, in
// that order: the value box's row and column on the screen, scaled from the window font to the fixed
// font at 9 points and written with four decimals, and the name of the variable being read (never its
// text). An empty expression comes back empty.
std::string vxflttkn(std::string_view expression, double row, double col, const ValueBoxWindow& window,
                     std::string_view variable);

// The display width of the line's value (fl_fldtyp, fl_inpict, fl_rqd and the current data item), never
// below 1; other number types (float, integer, currency, double) follow the number rule.
int vxgetsiz(int maximum);

// The pick-list entry of a filterable item: a disabled heading for the sort prefixes "A" (group filters)
// and "C" (detail filters), the key with the optimised mark, or the aggregated item's text.
std::string vxfltpop(std::string_view key, bool optimised, std::string_view aggregate,
                     std::string_view sortPrefix);

// A value is empty when it is the empty value of its type and not logical (false is a value).
bool flt_valempty(const rt::Value& value);

}  // namespace editor
