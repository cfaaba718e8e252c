#pragma once
// vxrunrpt: the step of a request run that turns a report or label request for the screen or the printer
// into report commands and starts them. The request run calls it once, after the query engine has left the
// result cursor selected and the run's layout (ed_frxname) is prepared, for output types beginning with
// "Report" or "Label" and a send-to of "Screen" or "Printer".
//
//   vxrunrpt("RUN" | "PREVIEW")
//
// It sets the values the layouts print and later steps read (rq_toclause, rq_detsum, rpt_name, rpt_desc,
// rpt_date, rpt_time, flt_label, gcsendto, pg_promptpreview, tmp_frxname), writes the printer into
// graphical layouts (stufftags) and repairs their data environment (Fix60FRX), then by run option, layout
// platform (gnrptpform: 1 character, 2 graphical), cross-tab flag (glxtab) and the command-table row:
//   - a graphical preview goes to the output loop vxoutgui with a preview command and the print command;
//   - printing, a character preview and PDF capture go to the run's print stage FNSETOUTPUT (function
//     registry) with the print-command list gaoutstr;
//   - a graphical cross-tab has its stripes generated (vxgenxtb); a printed one gets one command per
//     stripe, a previewed one a preview that names tmp_frxname, so the loop can step through the stripes;
//   - a command-table action containing "PDF" sends the output to the PDF file "vxpdf" in the temporary
//     folder (written by the report engine) instead of the printer; no loop opens.
// Afterwards, also after a failure or a run error, it deletes the "Screen" work file, the generated layout
// with its .FRT (not for "VANTORIS" or a custom layout) and every stripe, and selects the work area again.
// A graphical preview needs a screen with someone at it: in a run without one (PreviewScreen below) the
// preview is not attempted; the run says once that a preview needs a screen and the step fails.
// False when the printer tags could not be written into the layout or a stripe, the stripes of a printed
// cross-tab could not be generated, or a preview was asked for without a screen. Also in the function registry as VXRUNRPT (and STUFFTAGS,
// FIX60FRX). Qt-free.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "output/vxdorepo.h"
#include "runtime/value/array.h"
#include "runtime/value/value.h"

namespace output {

// The run errors raised, with their numbers.
inline constexpr int kCrossTabCharacterError = 1098;  // "Character is not a supported platform for Cross-tabs."
inline constexpr int kUnsupportedPlatformError = 1098;  // "Unsupported platform"

// Whether the run has a screen on which a preview reaches a person. The program clears it for a run
// without one (headless, or the offscreen platform); it is a component of the run (rt::current()).
struct PreviewScreen {
  bool present = true;
};

// What vxrunrpt reaches outside itself; tests put fakes in. The defaults: stufftags below, layout::vxgenxtb,
// FNSETOUTPUT of the function registry (without one, the commands are played through vxdorepo), vxoutgui,
// and the program's error handler (shell::vxerroru).
struct RunReportServices {
  std::function<bool(const std::string& layout)> stufftags;
  // (stripe list, stripe count by reference, column count, print settings, base layout, platform word)
  std::function<bool(const rt::Array* list, double& stripes, int columns, const rt::Array* settings,
                     const std::string& layout, const std::string& platform)>
      vxgenxtb;
  std::function<bool(const std::string& sendto, const std::shared_ptr<CommandList>& commands)> fnsetoutput;
  std::function<void(const rpt::ReportCommand& preview, const std::shared_ptr<CommandList>& commands,
                     const std::string& defaultChoice, const std::string& layout, const rt::Value& settings,
                     int stripes)>
      vxoutgui;
  std::function<void(int number, const std::string& message)> runError;
};
RunReportServices& runReportServices();
void resetRunReportServices();

bool vxrunrpt(std::string_view runOption);

// Writes the request's (else the preference set's) printer tags into a layout's header record (vxwinprn
// code 4); true on success.
bool stufftags(const std::string& layout);

// Whether printing asks for the printer first, by the first rule that matches: a character layout on the
// Macintosh (never here) no; a command-table action beginning with "RUN" yes unless its noprtprmpt is set;
// a character layout with pg_cprndlg off no; a DDE execution (vx_ddeexec), pg_wprndlg off or the request's
// out_prndlg off no; otherwise yes.
bool printerPrompt(bool characterLayout, bool macintosh = false);

// The stripe file n of a cross-tab layout: the layout without its extension, the letter of code 64 + n,
// ".FRX".
std::string stripeFile(const std::string& layout, int n);

// The PDF capture file: "vxpdf" in the temporary folder.
std::string pdfCaptureFile();

// Repairs the data-environment record (objtype 25) of a graphical layout in place: a 25-character expr
// becomes the line Name = "Dataenvironment"; otherwise "DataSource=.NULL." is added when no data source is
// named, and line feeds without a carriage return get one when the two counts differ. A missing file is
// left alone; a second run changes nothing.
void Fix60FRX(const std::string& file);

}  // namespace output
