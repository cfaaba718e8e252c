#pragma once
// fnshortpath: a long path shortened for a one-line description or a dialog by putting "..." in place of
// its leading folders: C:\DATA\REPORTS\2006\SALES.RPT in 20 characters is C:\...\SALES.RPT, and
// /data/reports/2006/sales.rpt is /.../sales.rpt.

#include <string>
#include <string_view>

namespace reqmgr {

// The full path of the trimmed name (a stored drive-letter path as it is, any other made absolute). When
// it is longer than `longest` characters: its start up to and including the first separator, then "...",
// then the path from a later separator, dropping one leading folder at a time until that rest is at most
// longest - (start + 3) characters, or only the file name is left. Otherwise the full path.
std::string fnshortpath(std::string_view file, int longest);

}  // namespace reqmgr
