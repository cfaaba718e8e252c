#pragma once
// Two checks of the editor: whether a new request name may be used, and the fitting of a window font.

#include <string>
#include <string_view>

namespace editor {

// Whether `new_name` may be used for the request being saved, with the request table Rpt_Rqst as the
// saving routine holds it. Refused with a message: the alias of an open table, a name that does not
// begin with a letter from A to Z, another user's request. A free name deletes a left-over saved-SQL
// file of that name and is accepted (the table's row as it was); the name of one of the user's own
// requests (or any, at level "*") is accepted when the user answers yes to overwriting it, and the table
// then stands on that request. Another user's request leaves the row as it was.
bool edt_valnam(std::string_view new_name);

// Fits a font in place: lowers the size while the face is not offered at it or its characters are
// taller than 15 pixels, down to 4; one that reaches 4 takes the program's text font vx_txtfont (face,
// size, style). Faces of the program's own screen family "OVREN" always get size 7. A starting size
// below 4 stays as it is. Not the layout generator's band font check.
void verify_font(std::string& face, double& size, std::string& style);

}  // namespace editor
