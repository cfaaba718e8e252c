#pragma once
// The calls of the start-up into the host environment's save and restore and into the main loop, which
// live with the main loop. Stand-ins that do nothing and succeed keep the start-up whole until those are
// linked in; a definition elsewhere in the library takes their place.

#include <string_view>

namespace shell {

// The program's private set of work areas: "START" opens it, "STOP" closes it.
bool vxdtsess(std::string_view action);
// Records the host's settings, colours, macros and open work areas.
bool vxsavenv();
// Sets the program's own working environment.
bool vxsetenv(bool atStart);
// Brings the host environment back and closes the program's tables.
void vxgetout();
// The main loop over the command table's actions; its result is the entry call's.
bool mainloop();

}  // namespace shell
