#pragma once
// Saving an edited layout under a lasting name. vxsavfrm chooses the name (the request's own name in the
// layout folder when nothing stands in the way, else asked for with the platform's save dialog or the
// program's own one), protects the style's template, warns before overwriting, copies the layout and its
// memo file to the name and removes a temporary old layout. It answers the name to store in out_frx.
// Qt-free.

#include <functional>
#include <string>
#include <string_view>

#include "shell/paths.h"

namespace output {

// `oldFile` the layout just edited; `typeWord` names the layout in messages; `temporary` for a generated
// layout the request does not own yet; `limit` the most characters of a typed name without extension (8
// when 0); `alwaysAsk` asks even when the request's own name would do. Empty when a temporary layout was
// discarded; the old name when an existing layout got no new one.
std::string vxsavfrm(std::string_view oldFile, std::string_view typeWord, bool temporary, int limit = 0,
                     bool alwaysAsk = false);

// A request's name as one file-name component (the shared rule of the shell).
using shell::fileComponent;

// How a chosen layout path is stored when no "Layout Path" routine (VXFRMPTH) is registered: the bare
// name for a file in the layout folder, else the full path.
std::string storedLayoutName(const std::string& path);

// For tests: called between the steps of a layout copy ("layout", "memo"); an exception thrown there
// ends the copy as a failing disk would.
void setCopyStepHook(std::function<void(const std::string& step)> hook);

}  // namespace output
