#pragma once
// The option flags of a request's sort levels that its calculations decide: "CAL," in a grouped sort's
// srt_opt element when its group break is followed by calculation lines, "FORM," when its group marker
// is followed by layout lines, and both for the grand total in element srt_cnt + 1. The request editor
// and the table upgrade both use it, on the current request values.

#include <string>
#include <string_view>

namespace model {

// With "SET CAL FLAG": sets and clears the flags in srt_opt from the srt_ and cal_ values; any other
// function does nothing.
void vxsrtopt(std::string_view func);

// A flag ("CAL") in an option text: setting appends "CAL," unless the text already holds it, clearing
// removes every "CAL,".
std::string SetSrtOpt(std::string options, std::string_view flag, bool set);

}  // namespace model
