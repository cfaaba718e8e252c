#pragma once
// What the base controls decide without a screen: their help number and what focusing them records, the
// tooltip read from the help table, the named value a control is bound to, and the edit box's paste.
// The widgets in basecontrols.h only show state and hand their events to these functions.

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace ui {

// A help number as controls carry it: a number, or a text of digits. 0 (none) for anything else.
int helpNumber(const rt::Value& vxhelpno);

// What the help service knows of the screen (a component of the run): the name of the active form and
// the name of the value the focused control is bound to (empty when the focused control has none).
struct FocusState {
  std::string formName;
  std::string boundName;
};
FocusState& focusState();

// A control with this help number and binding has received the focus: `Help_TextNo` becomes the help
// number when there is one, and the binding is what the help service records next.
void controlFocused(const rt::Value& vxhelpno, std::string_view boundName);

// The tooltip of a help number: the one-line text (trailing blanks removed) of the first row of the help
// table `VX_HELP` with that number; empty when the number is 0 or has no row. When `VX_HELP` is not open
// and the file `pg_helpfl` names exists, that file is opened shared in a new work area under `VX_HELP`
// and stays open; the selected work area does not change. Nothing is shown when the file is missing.
std::string gettooltip(const rt::Value& vxhelpno);

// The value of a named value a control is bound to: a name, or an array element "name(i)", "name(i, j)"
// or "name[i]". Undefined when no such value is visible (or the subscript is out of range).
rt::Value boundValue(std::string_view name);
// Writes it; false when no such value is visible (nothing is created).
bool setBoundValue(std::string_view name, const rt::Value& value);

// The edit box's paste: the clipboard text goes at the end of the text, wherever the cursor stands.
inline std::string appendPaste(std::string_view text, std::string_view clipboard) {
  return std::string(text) + std::string(clipboard);
}

}  // namespace ui
