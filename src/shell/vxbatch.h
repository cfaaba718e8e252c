#pragma once
// The command table VX_Batch: one row per action of an entry call. The entry call builds it from its
// parameters (or takes a caller's own table under that alias after checking its structure), every part of
// the program reads its orders from the current row, and results are written back into that row so the
// caller can read them after the call returns.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/table/dbf.h"
#include "runtime/value/value.h"

namespace shell {

// The fields of the command table, in the order of its table description (systables::batchTable()).
// `userWidth` and `deptWidth` are the widths of user_id and user_dept.
std::vector<rt::FieldDef> batchFields(int userWidth = 15, int deptWidth = 15);
// The same with the widths CreateBatch gives user_id and user_dept: the preference table's pf_user and
// pf_dept when it is open, else the larger of 15 and the entry call's user id and department.
std::vector<rt::FieldDef> batchFieldsOfRun();

// Creates an empty command table cursor under `alias` ("VX_Batch" when empty) in a new work area, which
// stays selected.
void CreateBatch(std::string_view alias = {});

// Checks the structure of the table open under `alias` against the command table's: empty when it is
// acceptable, otherwise the one error text. The former work area is selected again.
std::string ValBatch(std::string_view alias);

// Builds (or takes over and checks) VX_Batch from the entry parameters held in the named values vx_func,
// vx_parm1, vx_parm2, pg_config, vx_parm3, vx_timeout and vx_macrook, and normalises its actions. False,
// after a wait window that says why, stops the start-up.
bool vxlbatch();

// Writes a result into the current row of VX_Batch. A text field that already holds text, and an error
// memo that already holds an error, get the value appended after a carriage return; other fields are set.
// False when the row could not be locked: then nothing was written, and the loss is logged.
bool UpdBatch(std::string_view field, const rt::Value& value);

// The user a command row runs as: the row's user_id, else the entry call's user (vx_parm1, the --user
// of the command line), so that the rows of a batch file, which name no user, run as the caller's user.
// Empty when neither names one: the logon then asks who logs on.
std::string commandRowUser(std::string_view rowUserId);

// The rows of VX_Batch as text, one line per row: the field names, then each row's non-empty fields as
// name=value separated by TAB (a diagnostic of the kelvane command line). Empty when it is not open.
std::string dumpBatch();

}  // namespace shell
