#pragma once
// Helpers for the shell procedures that user expressions can call through the function registry.

#include <string>
#include <vector>

#include "runtime/functions.h"

namespace shell {

// The text of argument i; error 11 when it is not text.
const std::string& textArg(const std::vector<rt::CallArg>& args, size_t i);
// The text of argument i; empty when it is absent or not text.
std::string optionalText(const std::vector<rt::CallArg>& args, size_t i);
// Argument i as a logical; false when it is absent or not logical.
bool optionalFlag(const std::vector<rt::CallArg>& args, size_t i);

}  // namespace shell
