// Fuzzing the script compiler: any program text compiles to a program or fails with an rt::Error, never a
// crash or another exception. Statements are not run (a fuzzed loop may never end).

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/script/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rt::TestRuntime t;
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    rt::Script s = rt::Script::compile(text, "FUZZ");
    (void)s.hasProcedure("X");
  } catch (const rt::Error&) {
  }
  return 0;
}
