#pragma once
// The batch side of the request manager's action area: the working batch TMP_BATCH that the batch
// builder _vxBatch keeps (the command table's columns, norder before out_b4gen; "RUN" steps and at most
// one "INFO" row), its list rows, numbering, the output check, batch files and saving. Qt-free: the window
// (rmxbatch.cpp) shows the list and the tree and calls these.
//
// Every list row is tied to its own step by the step's record number in TMP_BATCH (its row id), so a
// request added twice is two steps that are removed, numbered and shown one by one. Rows are copied
// between the working batch and batch files by field name, never by position.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"
#include "runtime/host/host.h"

namespace rt {
class WorkArea;
}

namespace reqmgr {

inline constexpr const char* kWorkingBatch = "TMP_BATCH";

// What a step needs of its request.
struct StepRequest {
  bool found = false;
  std::string title;
  std::string sendto;      // the request's own out_sendto
  bool asksAtRun = false;  // a filter line asked at run time
};
using RequestLookup = std::function<StepRequest(const std::string& name)>;
// The request table Rpt_Rqst for the title and send-to, the application object's request for the filters
// asked at run time.
StepRequest lookupRequest(const std::string& name);

// The working batch; nullptr when it is not open.
rt::WorkArea* workingBatch();

// One row of the action list in BATCH and DASHBOARD modes.
struct BatchRow {
  uint32_t step = 0;     // the step's record number in TMP_BATCH
  std::string request;   // column 1
  std::string title;     // 2: "Not found - cannot run" for a request that is not there
  std::string sendto;    // 3: the step's, else the request's
  std::string ask;       // 4: "ask at runtime" or empty
  std::string schedule;  // 5: the run condition's schedule, "(none)"
};
struct BatchList {
  std::vector<BatchRow> rows;
  int selected = 0;  // the row (0-based) to select: the step that was current, else the first
};
// The "RUN" steps in row order, numbering those without a number from 1.
BatchList populatebatchlist(const RequestLookup& lookup = lookupRequest);

// Makes a step current in the working batch (false when it is not a step of it).
bool gotoStep(uint32_t step);

// Adds a step per name through the builder's AddRequest (which may be refused by the configuration
// program at "BATCH BUILDER ADD"); the number of steps added.
int addtobatch(const rt::ObjectRef& builder, const std::vector<std::string>& names);

// Removes these steps (the list's selected rows) and nothing else.
void removeSteps(const std::vector<uint32_t>& steps);
// Deletes every row of the working batch.
void clearBatch();

// Writes `conditions` as the run-conditions block of each of these steps (conditions holding an ENDTEXT
// line are refused with a message and nothing changes); the working batch keeps its position.
void writeRunConditions(const std::vector<uint32_t>& steps, const std::string& conditions);
// The run queue: copies the working batch's steps, sorted by step number, into VXQUEUE (VXQUEUE.DBF of the
// installation `folder`), each with cgroup the batch's file name, a new unique reqid and cstatus "PENDING".
// The number of rows added; a queue that cannot be opened, or that has no batch column yet, is said and
// takes none.
int queueupdate(const std::string& batchFile, const std::string& folder);

// Numbers the steps in list order: the step of row i gets norder i (from 1).
void reorderbatch(const std::vector<uint32_t>& listOrder);

// The output check of the steps in the table under `alias`: false when the user declined to keep
// different outputs or output on the screen.
bool checkbatchoutput(const std::string& alias, const RequestLookup& lookup = lookupRequest);

// The folder batches are saved in, listed from and loaded from: the dashboard folder for a dashboard,
// else the batch folder (the user's own output folder for a user who may override paths).
std::string saveFolder(bool dashboard);
// Whether the window shows its dashboards (its DASHBOARD mode), so that its batch is saved in the
// dashboard folder. The window tells it when it changes mode.
void setDashboardsShown(bool on);
bool dashboardsShown();
// The file of a batch by its name where the window's save keeps it: in saveFolder(dashboardsShown()),
// the name one file-name component with ".DBF"; a file there whose name differs only in letter case is
// that file. Every dialog that writes or finds the saved file uses it.
std::string savedBatchFile(std::string_view batchName);

// Loads a batch file into the working batch (replacing what it held); true when a step sends to
// "Dashboard...". Errors of the file reach the caller, with the working batch left as it was.
bool loadbatch(const std::string& path);

// Whether a batch name (or a shortcut name) is one plain file name: not empty, and no quotes, path
// separators, ".." or control characters. A name that is not is refused with a message saying so.
bool plainBatchName(std::string_view name);

// The name a batch file is written under before it takes the place of `target`.
std::string batchWriteName(const std::string& target);
// Writes the working batch, ordered by norder, as the table file `target`: beside it first, then renamed
// into place, so a failed write leaves the file that was there whole. An area that has the target open is
// closed first. Errors reach the caller; a file name that is not plain is one, and nothing is written.
void writebatch(const std::string& target);

// The save dialog's request "Save Batch to:" for table files in `folder`. A dialog cannot open in a folder
// that does not exist (it shows another, where a saved batch is never listed), so the folder is made first:
// the first batch of a new installation finds its batch folder.
rt::FileRequest batchSaveRequest(const std::string& folder);

// What saving did.
struct SaveResult {
  bool saved = false;
  std::string path;      // the file written
  std::string fileName;  // its name as the batch's name (BatchName)
  bool existed = false;  // the file was there before
};
// The Save button: "Nothing to save", the numbering, the output check, the save dialog "Save Batch to:"
// for an unnamed batch, "Can't call it Untitled", a question before replacing another batch's file, and
// the write. The caller adds the tree node and reloads the working batch from `path`.
SaveResult savebatch(const std::string& batchName, bool dashboard, const std::vector<uint32_t>& listOrder,
                     const RequestLookup& lookup = lookupRequest);
// "Duplicate...": the working batch written under a name chosen with the save dialog (asked first when
// that file exists). The path written, or nothing.
std::optional<std::string> duplicatebatch(bool dashboard, const std::vector<uint32_t>& listOrder);

}  // namespace reqmgr
