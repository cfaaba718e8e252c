#pragma once
// The Save As dialog: the name and title under which a request is stored, the parts other users may
// change, and on a Save As whether the layout is copied or shared and whether the output file follows the
// new name.

#include <string>

namespace editor {

// The chosen name padded to the request-name width, or empty when the user cancelled. The layout option
// sv_frxopt (1 copy, 2 share) and the output-file option sv_outopt (1 new, 2 same) come in as the save
// presets them and go back as chosen. Reads the caller's save_as (not empty on a Save As).
std::string vxsaveas(double& sv_frxopt, double& sv_outopt);

}  // namespace editor
