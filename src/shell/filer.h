#pragma once
// vxfiler: deletes, copies or renames a file together with its companion files, so that a layout, a table
// or a database container is never separated from them:
//   .DBF  table               .FPT memo file, .CDX structural index
//   .FRX  report layout       .FRT memo file
//   .LBX  label layout        .LBT memo file
//   .DBC  database container  .DCT memo file, .DCX index
// Files are found whatever their letter case; a companion is written in the letter case of its file's
// extension.

#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The companion file names of a file (its full path with the extension replaced); none for an extension
// that has no companions.
std::vector<std::string> companionFiles(std::string_view file);

// Function "DELETE", "COPY" or "RENAME" (any case). False, with nothing done, when file1 does not exist
// or the function is another one. Copying or renaming over an existing file first removes that file's
// own companions, so a table never pairs with another table's memo file. A failing file operation raises
// rt::Error.
bool vxfiler(std::string_view function, std::string_view file1, std::string_view file2 = {});

}  // namespace shell
