#pragma once
// The administrator program that edits the data dictionary and runs the table utilities. It is a program
// of its own; this stand-in tells the person that it is not here.

#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace plat {

// Runs the administrator program with its argument ("EDIT DATA ITEMS", "VERIFY" or none). False when it
// could not be run, after saying so.
bool runAdminProgram(std::string_view argument);

// The same with several arguments ("REQUEST DATA ITEMS", a flag, an item name), each handed to the
// program as one argument of its own and never through a command interpreter.
bool runAdminProgram(const std::vector<rt::Value>& arguments);

// Whether the administrator program is installed, so that windows offer what only it can do. Never here.
bool adminProgramAvailable();

}  // namespace plat
