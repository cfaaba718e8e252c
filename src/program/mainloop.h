#pragma once
// The main loop: each pass prepares the working state from the chosen preference set and hands control
// to one consumer of the command table (the administrator program, the import of an exchange file, or the
// request manager); the request manager may ask for another pass. Then the shut-down puts everything back.

#include <functional>
#include <string>
#include <string_view>

namespace program {

// The parts the loop hands work to. Each has a stand-in until the part itself is built; tests replace
// them to see what the loop does.
struct MainLoopServices {
  // Sets the feature switches again.
  std::function<void()> cfgchk;
  // The request manager: works through the command table's rows; leaves vx_done false to ask for a reload.
  std::function<void()> requestManager;
  // Imports an exchange file (all its requests when `request` is empty).
  std::function<bool(const std::string& file, const std::string& request)> importExchange;
  // The administrator program, with "EDIT DATA ITEMS", "VERIFY" or no argument.
  std::function<bool(std::string_view argument)> adminProgram;
};

// How the run ended: "QUIT" ends the run time instead of returning to the caller.
struct ExitMode {
  bool quit = false;
};

// Runs the loop and the shut-down; the entry call's result. A failed step makes it false.
bool mainloop();

}  // namespace program
