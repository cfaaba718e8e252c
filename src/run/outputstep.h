#pragma once
// The output step of a run: the result cursor becomes the request's output. It builds the field clause of
// a copy, settles the output file, and takes the first row of the dispatch table that holds for the
// output type, the destination and the run option: counts, reports and labels, table files, arrays and
// cursors, spreadsheets, text files, merge files, the configuration program's custom outputs, the results
// list and XML. A copy error, an output type no row takes and a custom program that is not there fail the
// run, so no mail and no after-output code act on a file that was not written.
//
// CopyTo also serves the output stage and the report preview toolbar (through the function registry as
// COPYTO) while a run is active. Qt-free: the results list window is reached through OutputServices.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "output/vxlist.h"
#include "runtime/functions.h"

namespace run {

// What the output step reaches outside itself. The defaults: the report and label commands of the output
// folder (output::vxrunrpt), the report-export program, the results list window and the cross-tab browser
// (given by this folder's window file), and vxexcel.
struct OutputServices {
  std::function<bool(std::string_view option)> vxrunrpt;
  std::function<bool()> vxxrep;
  // Shows the list; the window sets plgoagain when the user asked to go again.
  std::function<void(const output::ListArguments&)> frmvxlist;
  std::function<void()> vxxtbbrow;
  // The spreadsheet program's stand-in (output::vxexcel).
  std::function<bool(const std::string& function, std::vector<rt::CallArg>& args)> vxexcel;
};
OutputServices& outputServices();
void resetOutputServices();
// The window file of this folder gives the results list and the cross-tab browser when it is loaded;
// they stay the defaults from then on.
void installListWindows(std::function<void(const output::ListArguments&)> list, std::function<void()> browser);

// The field clause of a copy ("FIELDS a,b" or empty for every field); sets llhasmemo.
std::string copyFieldList();

// The usable output file with its folder, or empty when the user gave up or it cannot be written. The
// probe creates, truncates and deletes nothing.
std::string fnChkOutFile(const std::string& file);

// Copies the selected cursor to `file` by `clause` (a field clause followed by the type words: none for
// the current table format, "TYPE OLDER", "TYPE DBASE3", "SDF", "DELIMITED [WITH TAB | WITH CHARACTER c]",
// "TYPE XLS", "TYPE XL5", "TYPE WKS", "TYPE WK1"). False after "Copy To Error".
bool CopyTo(const std::string& file, const std::string& clause);

// The number of the dispatch row that holds now (1 to 33).
int outputCase();

// Shared with the spreadsheet and XML cases: a status of the message table with its value (the output
// file when empty) on the status line; a copy of the result by copy_flds and the type words, refused
// with a message when every column is hidden (false fails the run); the workbook name of the output file
// (extension ".xlsx"), which lctmpoutfile follows.
void outputStatus(std::string_view key, std::string_view textForRow, std::string value = {});
bool copyResult(std::string_view typeWords, const std::string& file);
std::string workbookFile();
bool reportedColumnsExist();

// The whole step; its answer is the run's result (ret_val).
bool outputStep();

}  // namespace run
