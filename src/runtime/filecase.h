#pragma once
// File names in any letter case. The installation's files are spelled in upper case (MODELS.DBF) while
// scripts and settings written for systems that ignore letter case say `USE models`; every command and
// function that opens an existing file by name goes through resolveFileCase.

#include <string>

namespace rt {

// The file a name stands for: the name itself when it exists as written; otherwise, folder by folder
// from the first part that does not exist as written, the one entry whose name differs from it only in
// letter case. When several entries differ only in case and none is spelled as written, error 3004
// names them. When nothing matches, the name as written (a new file is created as spelled, and a missing
// one is reported under the name given).
std::string resolveFileCase(const std::string& path);
// The same for a name that takes `extension` (".dbf") when it has none: the extension as written here,
// then in upper case, then the whole name in any case.
std::string resolveFileCase(const std::string& path, const std::string& extension);

// A file that goes with a table and is named after it (its memo file, its structural index): as spelled
// when it exists; in another letter case only when no other file of the table's folder has the table's
// own name in another case, since the file found could then be that other table's.
std::string resolveCompanionCase(const std::string& table, const std::string& companion);

}  // namespace rt
