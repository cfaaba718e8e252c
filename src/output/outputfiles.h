#pragma once
// Output files named from outside values: a file name kept inside its folder, a name part made safe, and
// a file written whole under a temporary name beside its target and then renamed.

#include <string>
#include <string_view>

namespace output {

// The path of `name` inside `folder` when it stays there once both are made canonical; empty when it
// would leave the folder (a "..", an absolute path, a link that points out).
std::string insideFolder(std::string_view folder, std::string_view name);
// One component of a file name: no separators, no "..", no control characters, at most 120 characters.
// Empty when nothing of it is left.
std::string namePart(std::string_view part);
// Writes `text` to `target` through a unique temporary file in the same folder; throws
// std::runtime_error with the reason, and leaves no temporary file behind.
void writeFileBeside(const std::string& target, const std::string& text);

}  // namespace output
