#pragma once
// rq_ampm: the time of day as report headings and the batch status show it: "Noon", "Midnight",
// "09:05 am", "12:30 pm", " 1:05 pm", with ":ss" when asked. The time is the run's clock.

#include <cstdint>
#include <string>

namespace shell {

// The time of day now.
std::string rq_ampm(bool withSeconds = false);
// The same for a number of seconds since midnight.
std::string rq_ampm(int64_t secondsOfDay, bool withSeconds);

}  // namespace shell
