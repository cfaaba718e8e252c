#pragma once
// Platform checks and the hooks of a server mode that this program does not have. The program does not
// run under Windows, so the Windows version is 0 (the version constants k_win31x ... stay for the code
// that compares with them) and a path has one form only. The job-queue server and client never exist:
// every question to them is answered false, so no caller reaches a server queue.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace shell {

// The Windows version constant of the platform: 0, not Windows.
int vxwinver();
// The path in the form the target ("DOS" or "NATIVE") writes it: the same path.
std::string vxcvtpth(std::string_view path, std::string_view target = "NATIVE");
// The server hook: false for every function ("EXIST", "ESCAPE", "PATH", "DIRECTORY", "QUEUE OPEN",
// "SERVER OPEN", "REQUEST OPEN", "QUEUE FILTER", "START", "GET REQUEST", "LOAD BATCH REC",
// "CLOSE USER FILES", "ERROR").
bool vxserver(std::string_view function, const std::vector<rt::Value>& values = {});
// The job-queue client ("GET OPTIONS", "QUEUE JOB"): false.
bool vxclient(std::string_view function);
// The job queue: nothing to do.
void vxjobque();

}  // namespace shell
