#pragma once
// The site's configuration program, called with one event name at the program's hook events ("STARTUP",
// "PLURALIZE", ...). The start-up installs it once the program is chosen; without one an event does
// nothing. The program sees and changes the run's named values.

#include <functional>
#include <string_view>

namespace shell {

struct ConfigHook {  // a component of the runtime
  std::function<void(std::string_view event)> program;
};

// Calls the configuration program with the event, when there is one.
void callConfigProgram(std::string_view event);

}  // namespace shell
