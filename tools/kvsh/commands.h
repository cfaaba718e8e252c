#pragma once
// The sub-commands of kvsh. Each lives in its own file and registers itself:
//   static kvsh::Command run{"run", "FILE", runScript};
// main() dispatches on the first word. A command answers the process's exit code.

#include <string>
#include <vector>

namespace kvsh {

using CommandFn = int (*)(std::vector<std::string>& args);  // the words after the command's name

struct Command {
  Command(const char* name, const char* usage, CommandFn fn);
};

// Exit codes the commands share: 0 done, 1 wrong use, 2 a run-time error (printed as "Error N: message").
inline constexpr int kUsage = 1;
inline constexpr int kFailed = 2;

// Applies `--set 'NAME VALUE'` options to the current runtime and removes them from args; false (after
// printing the error) when one is not a valid SET.
bool applySetOptions(std::vector<std::string>& args);

}  // namespace kvsh
