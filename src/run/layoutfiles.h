#pragma once
// The layout files of a report or label run: the choice of the layout the run works on (one generated for
// the run, or a working copy of the request's own layout in the temporary folder, so that the print
// settings written into it never reach the request's layout), and the small layout-file operations the
// layout preparation and the report commands use while a run is active. They read and set the run's
// layout values: ed_frxname, ed_outdir, realfrx, lccurpform, gnrptpform, run_genfrx.
//
// A generated layout gets a name of its own for each run (request name, process and a run number), so
// two users running one request into a shared output folder never use or remove each other's layout;
// the run's clean-up removes it. Qt-free.

#include <string>
#include <string_view>

namespace run {

// The name without its extension; a dot counts only after the last "\", "/" or ":".
std::string STRIPEXT(std::string_view name);

// Copies the layout with its memo file into the temporary folder under its own name; the copy's path.
std::string fnCopyFrx(const std::string& file);

// Makes ed_frxname hold only the records of `platform`: a layout that holds no other platform is left as
// it is; otherwise the records are copied into the temporary folder (a layout already lying there under
// that name becomes its seven-character stem plus "X"). True when the run keeps a layout (gnrptpform > 0).
bool fnFrxIsolate(const std::string& platform);

// The printer tags of the request or the preference set into the layout's header record.
bool StuffTags(const std::string& file);

// The layout choice of a run (option already upper case). False ends the run: a custom layout without
// records of any platform.
bool chooseLayout(std::string_view option);

// The name a generated layout gets in `folder` for this run.
std::string generatedLayoutName(const std::string& folder, const std::string& request, bool report);

// The clean-up's part: removes the working copy or the generated layout of the run, never the request's
// own layout.
void removeRunLayout();

}  // namespace run
