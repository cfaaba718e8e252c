#pragma once
// Finding the files the system names, whatever their letter case. Stored names come from a platform whose
// file names ignore case ("VXSYSOBJ.DBF", "Report.FRX"), while this platform's file names are
// case-sensitive: every lookup of such a file goes through here. "\" in a stored name is a separator.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The path of the existing file or folder that the name gives, each part matched in any letter case (an
// exact match is preferred); nothing when there is none.
std::optional<std::string> findFile(std::string_view name);
bool fileExists(std::string_view name);
// The folder the program writes its own small files for `folder` into (the support page, the join trace):
// `folder` itself when this user may write there, else a folder of this user's own in the temporary
// folder (made readable by this user only); empty when neither can be used.
std::string ownFilesFolder(const std::string& folder);
// Where a file of this name is written: the existing file in any case when there is one, else the name
// with its folder found in any case and the file name as given.
std::string targetPath(std::string_view name);

// The folders searched after the working folder for a file named without a folder (the run's search
// path, a component of the runtime; empty until a preference set gives one).
struct SearchPath {
  std::vector<std::string> folders;
};

// A file found as named: the name itself (in the working folder when it names no folder), then each
// folder of the search path; nothing when there is none.
std::optional<std::string> findAsNamed(std::string_view name);
// A system table's file: found as named, else "DBFS\" and the name found as named, else the name in the
// location folder (ending in a separator). Every opener of a system table finds its file here, so that two
// of them never find two different files for one name.
std::optional<std::string> findSystemFile(std::string_view name, std::string_view location);

}  // namespace shell
