#pragma once
// Output files named from outside values: a file name kept inside its folder and a name part made safe.
// Files are written whole through rt::BesideFile (runtime/besidefile.h).

#include <string>
#include <string_view>

namespace output {

// The path of `name` inside `folder` when it stays there once both are made canonical; empty when it
// would leave the folder (a "..", an absolute path, a link that points out).
std::string insideFolder(std::string_view folder, std::string_view name);
// One component of a file name: no separators, no "..", no control characters, at most 120 characters.
// Empty when nothing of it is left.
std::string namePart(std::string_view part);

}  // namespace output
