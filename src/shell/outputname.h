#pragma once
// The name an output file is written under, so that its extension names the format written. Every road
// that writes an output (the run, the preview's Send To, the save dialogs, unattended and batch runs) names
// its file through here.

#include <string>
#include <string_view>

namespace shell {

// `file` under the extension of the format written, `ext` as it is to be spelled ("PDF", "xlsx", "TXT"):
// a name without an extension, or with the extension of another output type (SALES.PDF sent as HTML), takes
// `ext` in place of its own; a name with an extension of the format's own (".HTML" for "HTM", ".CSV" for a
// text file) or with one no output type uses keeps it. A workbook ("xlsx") is always an XLSX package, so it
// always ends ".xlsx": the ".XLS" of stored requests named the older binary format, which is not written.
// The folder part is kept; an empty name stays empty.
std::string outputFileName(std::string_view file, std::string_view ext);

// Whether `ext` (with or without its dot, any case) is the extension of one of the output types.
bool outputTypeExtension(std::string_view ext);

}  // namespace shell
