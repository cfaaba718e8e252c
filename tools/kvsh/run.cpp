// kvsh run FILE [--set 'NAME VALUE']...: runs a program file. `?` prints to standard output; what the
// program shows (wait windows, messages) is logged to standard error and answered as nobody would.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "commands.h"
#include "runtime/error.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"

namespace {

int runCommand(std::vector<std::string>& args) {
  if (!kvsh::applySetOptions(args)) return kvsh::kFailed;
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: kvsh run FILE [--set 'NAME VALUE']...\n");
    return kvsh::kUsage;
  }
  rt::Runtime& runtime = rt::current();
  auto host = std::make_shared<rt::ScriptedHost>();
  host->setLog([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
  runtime.setHost(host);
  rt::ScriptState& st = rt::scriptState();
  std::filesystem::path file(args[0]);
  st.programPath = {file.has_parent_path() ? file.parent_path().string() : std::string("."), "."};
  st.print = [](const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); };
  try {
    std::string path = st.findProgram(args[0]);
    if (path.empty()) throw rt::Error(rt::err::FileNotFound, args[0]);
    st.loadProgram(path).run();
    return 0;
  } catch (const rt::ScriptError& e) {
    std::fprintf(stderr, "Error %d: %s\n  in %s, line %d: %s\n", e.number(), e.message().c_str(),
                 e.where().procedure.c_str(), e.where().line, e.where().lineText.c_str());
    return kvsh::kFailed;
  } catch (const rt::Error& e) {
    std::fprintf(stderr, "Error %d: %s\n", e.number(), e.message().c_str());
    return kvsh::kFailed;
  }
}

const kvsh::Command command{"run", "FILE [--set 'NAME VALUE']...", runCommand};

}  // namespace
