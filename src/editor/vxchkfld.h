#pragma once
// The dictionary check of a stored request before it is edited.

#include <string>

namespace editor {

// "OK", "UPDATE REQUEST" (the request values were corrected and the row is to be written), "ABORT" or
// "DELETE REQUEST". The check against the dictionary is not built yet: every request passes.
std::string vxchkfld();

}  // namespace editor
