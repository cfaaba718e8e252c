#pragma once
// Where a run verb's output goes: the command table's current row overrides the request's own destination
// (send-to, output file, printers), and each output type has a default file extension.

#include <string>
#include <string_view>

namespace rt {
class WorkArea;
}

namespace reqmgr {

// The command table's current row (VX_Batch), or nullptr; one of its fields as text, untrimmed (empty
// without a row or such a field).
rt::WorkArea* commandRow();
std::string commandField(std::string_view field);

// The default file extension of an output type (matched by its beginning; "Excel Chart" anywhere). With
// `code` the request table's short type code ("Rpt", "Ary", ...); without it a file extension (".RPT"),
// where the workbooks (the Excel spreadsheets and charts) give ".xlsx", the other "Graph" types and
// "Data-Cursor" give ".DBF" and "Data-Array" gives nothing.
std::string rq_DftExt(std::string_view type, bool code = false);

// The output folder: the user's own (lg_outdir) when the user overrides the folders (lg_ovrpath), else
// the preference set's pf_outdir.
std::string outputFolder();

// Applies the send-to of the command table's current row (upper-cased in the row) to the current request
// values out_sendto, out_type, out_file, out_printr, out_wtag, out_wtag2, rq_email and out_aftout, then
// the row's outputfile. False, after saying why, for a send-to nobody knows and for an output file that
// is a folder or one of the installation's own tables; the row's error then holds the reason.
bool applyRowSendTo();

// The row's outputfile as a real path, or empty with `why` set when it must not be written: a name with a
// control character, a folder, or a system table of the installation or one of its companion files.
std::string checkedOutputFile(std::string_view file, std::string& why);

}  // namespace reqmgr
