#pragma once
// The verb dispatcher of the request manager: every command of the manager ends in rq_buttons, which
// carries the verb out, then whatever verb the code it called asked for next, back along the chain.

#include <functional>
#include <string>
#include <string_view>

namespace reqmgr {

inline constexpr std::string_view kDone = "Done";
inline constexpr std::string_view kUnsuccessful = "Unsuccessful";

// The run verbs' step (every verb beginning RUN, PREVIEW, COUNT, SQL, FILTER STRING or JOB FETCH): it
// answers "Done" or "Unsuccessful". Without one the verb fails, saying the step is not available yet.
std::function<std::string(std::string_view verb)>& runVerbStep();

// Records a verb from a window in rq_optbtn. A verb beginning "EDIT" is refused (bell, false, nothing
// stored) for a user without full access when the preference set locks modifications.
bool optbtn_val(std::string_view verb);
// Whether the preference set locks the modification of requests for this user (not of full access):
// optbtn_val then refuses the edit verbs.
bool modificationLocked();

// Carries out a verb and the chain it starts; "Done" or "Unsuccessful". Re-entrant: each call keeps its
// own chain. The verb's right is checked whoever sends it.
std::string rq_buttons(std::string_view verb);

// What a manager window's executor does with the pending verb rq_optbtn: the request table, when it is
// the selected one, in name order while the verb runs (its order kept in rq_order), the verb carried out
// by `buttons` and cleared, the data-item filter's user clause taken off, the request table selected in
// the order of rq_order again, and rq_restart false.
void runPendingVerb(const std::function<std::string(std::string_view verb)>& buttons = rq_buttons);

}  // namespace reqmgr
