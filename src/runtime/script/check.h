#pragma once
// Checking a program without running it: the first statement that is bound to fail when it runs. A
// command text that a user stores for a later run is checked so before it is kept, so that the run does
// not meet a statement that can never work.

#include <optional>
#include <string>

#include "runtime/script/script.h"

namespace rt {

struct DoomedStatement {
  int line = 0;
  std::string statement;  // as written
  std::string reason;
};

// The first statement of the program, in the main body or a procedure, that cannot succeed: one the
// compiler could not understand, a command that is not available here (RUN, !), or a DO or a call of a
// name that is neither a procedure of the program nor a registered function (a name built by a macro is
// not judged). Nothing when every statement may run. Runs nothing and changes nothing.
std::optional<DoomedStatement> firstDoomedStatement(const Script& script);

}  // namespace rt
