#pragma once
// Layout templates: every generated layout starts as a copy of the template of its layout style (a report
// template .FRX/.FRT, a label template .LBX/.LBT) or of the site-wide one a setting names (pg_frxhdr,
// pg_lbxhdr); the mail merge uses a WordPerfect header (pg_wpheadr). vxtempla names that file, makes sure
// it exists (restoring it from the system-object table VXSYSOBJ when it is missing) and that it has records
// for the wanted platform (converting it through the layout transporter when it has none).
//
// The style's templates lie in the report set's layout folder pf_frxdir. Stored templates are rows of
// VXSYSOBJ: obj_class "REPORT TEMPLATE" with obj_type version key + "FRX" and + "FRT", "LABEL TEMPLATE"
// with + "LBX" and + "LBT", "WORDPERFECT HEADER" with "WP5"; the version key is "3.X-" for a style's
// templates and "CUSTOM-" for a site-wide one. obj_memo holds the file's bytes.
//
// State: Rpt_Style stays open after vxtempla, ordered by STYLE_NAME and on the style's row; VXSYSOBJ stays
// open (alias "VXSysObj") after a restore. The selected work area is kept.

#include <string>
#include <string_view>

namespace layout {

// The run-time errors vxtempla raises through the program's error handler (ON ERROR or the installed
// native trap; without one they are thrown as rt::Error). After the handler returns, the result is empty.
namespace templerr {
inline constexpr int InvalidCall = 3101;     // "Invalid call for style " + type: no style and no site-wide template
inline constexpr int StyleNotFound = 3102;   // "Report Style Not Found"
}  // namespace templerr

// Template type "FRX", "LBX" or "WP5" (any case); mode "NAME" (only name the file), "COPY" or empty (make
// sure it exists and has records for the platform), "EDIT" (also that it can be opened for writing);
// platform empty means "WINDOWS"; style a style name or the default-style word lb_defstyle ("Default",
// which stands for pf_style), not needed for "WP5". The result is the template's path, trimmed and upper
// case (open it through shell::findFile: this platform's names are case-sensitive), or empty when there
// is none; every failure has told the user why. `version` receives "3.x" (a style's) or "Custom".
std::string vxtempla(std::string_view type, std::string_view mode = {}, std::string_view platform = {},
                     std::string_view style = {}, std::string* version = nullptr);

// Restores a missing template from VXSYSOBJ after asking "The specified + %C1%  template" (description and
// path): the layout file and its memo file, byte for byte. When a stored file is missing nothing is asked:
// "Unable to create  %C1%  templa" says so. Both are written under temporary names beside
// the target and renamed only when both were found and written, so a missing row, a write error or an
// interruption leaves no lone or half-written file. `description` is "Report-" or "Label-" + version, or
// "WordPerfect header" (only its first word is compared). True when restored.
bool fnTemplCpy(const std::string& path, const std::string& description, const std::string& version);

// Raises a run-time error of `procedure` (upper case) through the program's error handler; without one it
// is thrown as rt::Error. When the handler returns, the caller goes on.
void raiseRunError(int number, const std::string& message, const std::string& procedure);

// The memo file of a layout path: its last letter replaced by "T" (".FRX" -> ".FRT").
std::string memoFileOf(std::string_view layoutPath);

}  // namespace layout
