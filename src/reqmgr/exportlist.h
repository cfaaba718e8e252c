#pragma once
// The export side of the request manager's action area: the pending export list (the cursor RQSTOUT that
// the exporter _vxExp keeps), the name of a new export file, the mail subject and note, and the Export
// button's steps around the exporter's own writing. Qt-free: the window (rmxexport.cpp) shows the list
// and calls these; the export dialog and the mail sender come in as functions, so tests put fakes in.

#include <functional>
#include <string>
#include <vector>

#include "runtime/value/value.h"

namespace reqmgr {

// One row of the pending list as the action list shows it.
struct ExportRow {
  std::string name;   // as stored: capitals, 15 characters
  std::string title;
};

// The login name of this platform's user (the environment's USER, else the account's name).
std::string loginName();

// The name of a new export file: the value of the expression in pg_exportname; when that setting is empty
// the lower-cased "KelvaneExport" + yyyymmdd + hhmm + "-" + login + ".VXX", on the run's clock.
std::string exportFileName();

// The letters after "-" in a renamed export: 1 "A", 2 "B", ... 26 "Z", 27 "AA", 28 "AB", ...
std::string exportLetters(int n);

// The file name an export is proposed under when `fileName` is already in the folder `exported`: the saved
// exports of exactly that base name (any extension, any letter case) are counted (n) and "-" with the
// letters of n + 1 goes before ".VXX", moving on while that name is taken too. `fileName` itself when it is
// free.
std::string freeExportName(const std::string& fileName, const std::string& exported);

// The mail subject (pg_exportsubject, else "Exported Kelvane! Requests") and note: the result of the
// script in pg_exportnotescript, else the value of pg_exporteval, else pg_exportnote; with
// pg_exportshowreqs the "Name - Title" block of `rows` after it.
std::string exportSubject();
std::string exportNote(const std::vector<ExportRow>& rows);

// The pending list: empty when RQSTOUT is not open.
bool pendingListOpen();
std::vector<ExportRow> pendingRows();
// Deletes every pending row.
void clearPending();

// Adds each name once to the exporter's list (AddRequest(name, "NEW")); a name already listed is not added
// again. The exporter's errors (a request that is not there) reach the caller.
void addToExport(const rt::ObjectRef& exporter, const std::vector<std::string>& names);

// What the Export button needs besides the exporter.
struct ExportServices {
  // The export dialog: the proposed path in, the chosen path out (empty: cancelled). It fills the private
  // values plDefs, plFolder, plEmail and pcMailTo that the export declares before it opens the dialog.
  std::function<std::string(const std::string& proposed)> dialog;
  // The mail sender (file, recipient, note, subject).
  std::function<bool(const std::string&, const std::string&, const std::string&, const std::string&)> mail;
  // The dialog's first choices: include the dictionary definitions (plDefs) and the folder names
  // (plFolder). The exporter's folder switch follows the folder choice in either window.
  bool definitions = false, folders = true;
  // Whether the layouts follow the definitions choice; otherwise layouts are always included.
  bool layoutsFollowDefinitions = false;
};

// The Export button (everything but rebuilding the tree and EXPORT mode, which the window does whatever
// this answers): names the target when the exporter has none, proposes it free of the saved exports,
// opens the dialog, lets the exporter write, mails the file when asked and copies it into "Exported".
// The written path, or empty when nothing was written (no rows, cancelled).
std::string exportRequests(const rt::ObjectRef& exporter, const ExportServices& services);

}  // namespace reqmgr
