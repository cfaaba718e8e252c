// kvsh: a developer's shell over the run time (not part of the product).
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "commands.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/setcommand.h"

namespace kvsh {

namespace {

struct Entry {
  const char* usage;
  CommandFn fn;
};

std::map<std::string, Entry>& table() {
  static std::map<std::string, Entry> t;
  return t;
}

}  // namespace

Command::Command(const char* name, const char* usage, CommandFn fn) {
  table()[name] = Entry{usage, fn};
}

bool applySetOptions(std::vector<std::string>& args) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--set") {
      rest.push_back(args[i]);
      continue;
    }
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "kvsh: --set needs 'NAME VALUE'\n");
      return false;
    }
    try {
      rt::applySet(rt::current().sets(), args[++i]);
    } catch (const rt::Error& e) {
      std::fprintf(stderr, "Error %d: %s\n", e.number(), e.message().c_str());
      return false;
    }
  }
  args = std::move(rest);
  return true;
}

}  // namespace kvsh

int main(int argc, char** argv) {
  auto& commands = kvsh::table();
  auto it = argc >= 2 ? commands.find(argv[1]) : commands.end();
  if (it == commands.end()) {
    std::fprintf(stderr, "usage:\n");
    for (const auto& [name, e] : commands) std::fprintf(stderr, "  kvsh %s %s\n", name.c_str(), e.usage);
    return kvsh::kUsage;
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  rt::Runtime runtime;
  rt::RuntimeScope scope(runtime);
  return it->second.fn(args);
}
