#pragma once
// The run verbs of the dispatcher (every verb beginning RUN, PREVIEW, COUNT, SQL, FILTER STRING or JOB
// FETCH): the current row of Rpt_Rqst is loaded into the current request values, its output adjusted for
// the verb and for the command table's current row, checked, and handed to the request run.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace rt {
class WorkArea;
}

namespace reqmgr {

// The request run the verbs hand the request to; without one, run::vxreqrun. Tests put a fake in.
std::function<bool(std::string_view option)>& requestRun();

// Carries out one run verb (trimmed, upper case) on the current request row: "Done" or "Unsuccessful".
std::string runVerb(std::string_view verb);

// Loads the request row into the current request values: its columns (of its memos only the mail
// settings rq_msgsvr, rq_msgfm and rq_msgusr), then its value groups in the order columns, sorts,
// calculations, joins, group options, and the filter group from
// `filters` when not empty, else from the row's rq_fltvars; the defaults of missing values; flt_dval
// fitted to the filter lines. A group in `filters` (a command row's fltarrays) is taken only when the
// filter check passes it over the data dictionary and the user's expression right; a refused one changes
// no current value, and its reason is the answer.
std::optional<std::string> loadRequestRow(rt::WorkArea& area, std::string_view filters = {});

// The command table row's before-generation text, carried out as built-in steps: only the blocks the
// program writes itself are recognised ("TEXT TO VXSCHEDULE NOSHOW" and "TEXT TO VXDASH NOSHOW" blocks,
// kept as data in vxschedule and vxdash, and the calls =StartVXPDF(), =ContinueVXPDF(), =CloseVXPDF()).
// False, with the reason in `why`, for any other text; nothing is carried out then.
bool runRowBeforeGeneration(std::string_view text, std::string& why);

// Makes the request of that name the selected request of the object model, rebuilding the collection
// once when it does not hold it; false when it is not there. `modelChecked` tells whether the program
// has an object model to ask; `items` is the request's count of data items.
bool selectInModel(const std::string& name, bool& modelChecked, int& items);

// Asks the run's chain of verbs to end at once (the request is not there or has no data items).
bool chainEnded();
void endChain(bool on);

}  // namespace reqmgr
