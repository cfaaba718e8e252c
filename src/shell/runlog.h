#pragma once
// The run's problem log: one dated line per problem that the program could not report to its caller in
// any other way (a result that could not be written back, a hook that failed). The file is the one the
// named value vx_errlog names, "VXERROR.LOG" in the working folder by default; the error handler writes
// its entries there too.

#include <string>
#include <string_view>

namespace shell {

void logProblem(std::string_view text);

// The error log's file name, and the time stamp its entries begin with (the run's clock, local time).
std::string errorLogFile();
std::string logStamp();

}  // namespace shell
