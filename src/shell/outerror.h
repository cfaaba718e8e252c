#pragma once
// rq_error: the error report of an output step. While a report prints or previews, an error that reaches
// the step is shown with the step's own lines ("was encountered during the report.", "Report
// Cancelled!"), and the interrupted routine is told that it failed: its ret_val becomes false.

#include <string_view>

namespace shell {

// Shows the message "Error:  %C1% " with the four texts (an absent line is empty) and sets ret_val false
// in the frame of the routine that was running: the ret_val it can see, or a new one of its own.
void rq_error(std::string_view message, std::string_view line2 = {}, std::string_view line3 = {},
              std::string_view line4 = {});

}  // namespace shell
