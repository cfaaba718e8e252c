#pragma once
// The administrator program that edits the data dictionary and runs the table utilities. It is a program
// of its own; this stand-in tells the person that it is not here.

#include <string_view>

namespace plat {

// Runs the administrator program with its argument ("EDIT DATA ITEMS", "VERIFY" or none). False when it
// could not be run, after saying so.
bool runAdminProgram(std::string_view argument);

// Whether the administrator program is installed, so that windows offer what only it can do. Never here.
bool adminProgramAvailable();

}  // namespace plat
