#pragma once
// The saved SQL text of a request: when a request's statement is shown, it is written to a text file in
// the output folder, and the window that shows it carries the file's name. The file is removed when the
// request is deleted or its name is given to a new request, so that no stale statement is shown.

#include <string>
#include <string_view>

namespace shell {

// The file name (no folder) for a request name: the whole trimmed name in capitals with "X" in front when
// it begins with a digit or "_", else with "X" after it, and ".SQL". Separators and drive colons in a
// name are written as "_", so the file always lies in the output folder.
std::string savedSqlFileName(std::string_view requestName);
// The same in the output folder (AddOutPath).
std::string savedSqlPath(std::string_view requestName);

// Closes the window of the file and deletes the file when it exists. True when a file was deleted.
bool rq_killsql(std::string_view requestName);

}  // namespace shell
