#pragma once
// The report-export program: every file a report becomes, and every preview through the report engine,
// goes through vxxrep. It takes everything from the caller's named values:
//   out_sendto    "PDF", "XML", "XLS", "DOC", "HTM", "RTF", "ODT", "ODS", "TIF" or "JPG" for a file
//                 (compared by their beginning, any case); anything else shows the engine's preview
//                 window, modal. "DOC" and "RTF" are RTF documents, "ODT" and "ODS" OpenDocument text and
//                 spreadsheet, "TIF" the pages as one TIFF picture, "JPG" a JPEG picture a page;
//   lctmpoutfile  the full path of the file to write; the RTF, OpenDocument and picture kinds put their
//                 extension in place of another one (NAME.PDF sent to "RTF" is NAME.RTF), and "JPG" writes
//                 NAME_1.JPG, NAME_2.JPG ... On return the path written (the first page's picture for
//                 "JPG"), empty after a failure;
//   opm_frx       the layout to run (ed_frxname when opm_frx is not defined);
//   rq_detsum     "Summary": summary bands only.
// The layout runs over the selected cursor with its filter.
//
// vxpdf is the configuration program's way to make a PDF of the current request's report: the three PDF
// tool names write it with the PDF renderer (no printer driver), any other name is handed to the
// configuration program at its "PDF OUTPUT" hook.

#include <string>

namespace output {

// Writes the report to lctmpoutfile by out_sendto, or shows the preview. True only when a file was
// written in this call. A failure (a missing or damaged layout, an engine error, an unwritable target)
// is shown through the message service and answers false, with lctmpoutfile cleared and an existing
// file of that name left as it was.
bool vxxrep();

// The PDF of the current request's report: the folder of ed_frxname, the layout's stem and ".pdf"; the
// layout run is tmp_frxname (the current stripe) for a "Cross-Tab" request (rq_reqtype), else
// ed_frxname. `command` is kept in pcrepcommand for the hook. The tools "Adobe", "Amyuni" and "Win2pdf"
// (any case) write the file, clear llreporun and set lctmpoutfile; the answer is the file name, or empty
// when it could not be written (the message says why). Any other tool calls the configuration program
// with "PDF OUTPUT" and answers the file name only when the program wrote that file during the call.
std::string vxpdf(const std::string& command, const std::string& tool);

}  // namespace output
