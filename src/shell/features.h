#pragma once
// The feature switches (the fen_ family that windows and runs test before they offer a feature) and the
// entries of the run time's configuration file, the NAME=value lines the run time was started with.

#include <array>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace shell {

// The feature switches, all on.
inline constexpr std::array<std::string_view, 17> kFeatureSwitches = {
    "fen_reqmgr",  "fen_batchb",  "fen_calcsum",   "fen_xtab",     "fen_setup",   "fen_guichar",
    "fen_askatrun", "fen_fltstring", "fen_labels", "fen_fltopts",  "fen_loaders", "fen_specproc",
    "fen_grpopts", "fen_manyprefs", "fen_allscope", "fen_saveas",  "fen_fltdsp"};

// Sets every feature switch on. Called after each hook through which a site could change them, so a
// configuration program's change lasts only until its hook returns.
void vxcfgchk();
// Whether the switches are set on again after the hook of this event: "PREFERENCE FILE SETUP",
// "GLOBAL SETUP", "CLEANUP", "REQUEST SETUP", "AFTER OUTPUT", "BEFORE FRX GENERATION" and
// "AFTER FRX GENERATION".
bool resetsFeatures(std::string_view event);

// The run time's configuration file: by default "KELVANE.CFG" in the current folder; the kelvane
// command line or a test may name another.
std::string runtimeConfigFile();
void setRuntimeConfigFile(std::string path);

// The value of the configuration entry `option`, trimmed and upper-cased; the default (treated as empty
// when it is not a text), trimmed and upper-cased, when the file has no such entry. The search starts at
// the `occurrence`-th appearance of the name. Only the file's first 5000 bytes are read.
std::string vxfpsrch(std::string_view option, const rt::Value& defaultValue = {}, int occurrence = 1);

}  // namespace shell
