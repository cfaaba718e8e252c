#pragma once
// Finding the files the system names, whatever their letter case. Stored names come from a platform whose
// file names ignore case ("VXSYSOBJ.DBF", "Report.FRX"), while this platform's file names are
// case-sensitive: every lookup of such a file goes through here. "\" in a stored name is a separator.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The path of the existing file or folder that the name gives, each part matched in any letter case (an
// exact match is preferred); nothing when there is none.
std::optional<std::string> findFile(std::string_view name);
bool fileExists(std::string_view name);
// Where a file of this name is written: the existing file in any case when there is one, else the name
// with its folder found in any case and the file name as given.
std::string targetPath(std::string_view name);

}  // namespace shell
