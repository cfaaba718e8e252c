// Fuzzing scripts: any program text compiles to a program or fails with an rt::Error, and a program runs
// to its end or to an rt::Error, never a crash or another exception. Esc is pressed before the run, so a
// loop that never ends stops at its first poll; texts that could switch Esc off are only compiled.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/error.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/script/script.h"
#include "runtime/script/scriptstate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::TestRuntime t;
  auto host = std::make_shared<rt::ScriptedHost>();
  t->setHost(host);
  rt::scriptState().programPath = {"/nonexistent"};  // no program files reachable
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string upper = text;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  bool runnable = upper.find("ESC") == std::string::npos && upper.find('&') == std::string::npos &&
                  upper.find("USE") == std::string::npos;
  try {
    rt::Script s = rt::Script::compile(text, "FUZZ");
    if (runnable) {
      host->pressKey(rt::key::Esc);
      s.run();
    }
  } catch (const rt::Error&) {
  }
  return 0;
}
