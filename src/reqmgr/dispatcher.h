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

// Carries out a verb and the chain it starts; "Done" or "Unsuccessful". Re-entrant: each call keeps its
// own chain. The verb's right is checked whoever sends it.
std::string rq_buttons(std::string_view verb);

}  // namespace reqmgr
