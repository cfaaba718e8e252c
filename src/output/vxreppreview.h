#pragma once
// vxreppreview: the "Report Preview" host form. It docks the request-information toolbar and the output
// toolbar (each made by class name when its class is registered) above the report engine's preview,
// which it shows inside itself, and closes once that preview window is gone, setting opb_done to "Done":
// that is how closing the preview by its own controls ends the output loop. Modal, maximised, without
// a title bar. Qt-free header; the form itself is in reppreviewform.h.

#include <string>

#include "reports/command.h"

namespace output {

// The window name the preview shows in.
inline constexpr const char* kPreviewHostName = "frmPreview";

// Shows the command's preview in the host form and returns when the form has closed. The error of a
// failing preview is raised to the caller after the form closed.
void vxreppreview(const rpt::ReportCommand& command);

}  // namespace output
