#pragma once
// Path and file-name surgery that every module calls by name. Folder separators are "\" as the stored
// names have them and "/" as this platform writes them; both count wherever a separator does.

#include <string>
#include <string_view>

namespace shell {

// The file name: the text after the last separator; without one, after the last ":"; else unchanged.
std::string Strippath(std::string_view name);
std::string fnJustName(std::string_view name);
// The trimmed name without its extension (a "." in a folder name is not an extension).
std::string stripext(std::string_view name);
// The name without its drive ("C:").
std::string stripdrive(std::string_view name);
// The folder part, up to and including the last separator; empty when there is none.
std::string JUSTPATH(std::string_view name);
std::string fnJustPath(std::string_view name);
// The folder part in the short form of drive-letter paths; a path of this platform's own form has no
// short form and its folder part comes back as it is.
std::string CREATEDOSPATH(std::string_view name);
// The name with the extension (given with its dot) added when its last four characters hold no ".",
// padded with blanks to the length of the name as passed. An empty name stays empty.
std::string fnCheckExt(std::string_view name, std::string_view ext);
// A layout file name with the preference set's layout folder (pf_frxdir) in front when it names no folder.
std::string Addfrxpath(std::string_view name);
// An output file name with the output folder in front when it names no folder: the user's own folder
// (lg_outdir) when the user overrides the folders (lg_ovrpath), else the preference set's (pf_outdir).
std::string AddOutPath(std::string_view name);
// Whether a trimmed name is a plain file name, which AddOutPath puts inside the output folder: not empty,
// not "." or "..", and without a folder or drive part of either kind ("/", "\\", ":").
bool isPlainFileName(std::string_view name);
// A name (a request's) as one file-name component: path separators, reserved and control characters
// become "_", leading and trailing dots and blanks go (so no ".." is left), at most 100 characters;
// `fallback` when nothing is left. A name made this way cannot point outside the folder it is joined to.
std::string fileComponent(std::string_view name, std::string_view fallback = "");
// The full path of the request's summary-chart image: the request name made one component, with ".JPG",
// in the current folder. The layout's picture object and the chart builder both name the file through it.
std::string requestChartFile(std::string_view requestName);
// The first line of a text file, at most 254 characters; empty when the file cannot be read.
std::string fnPrefName(std::string_view file);

}  // namespace shell
