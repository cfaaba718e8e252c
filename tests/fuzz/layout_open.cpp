// Opens fuzzed bytes as a report layout (with its memo file) and runs it over a small cursor: a damaged
// layout must end in an rt::Error, never a crash or a hang. The input's first two bytes give the length of
// the table part; the rest is the memo file.

#include <cstdint>
#include <string>

#include "reports/engine.h"
#include "reports/layout.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "split_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string frx = kvfuzz::folder() + "/f.frx", frt = kvfuzz::folder() + "/f.frt";
  if (!kvfuzz::writeSplit(data, size, frx, frt)) return 0;
  rt::Runtime runtime;
  rt::RuntimeScope scope(runtime);
  try {
    rpt::Layout layout = rpt::Layout::open(frx);
    rt::FieldDef name;
    name.name = "NAME", name.type = 'C', name.width = 10;
    auto& area = rt::session().createCursor("people", {name});
    for (const char* n : {"ann", "bob", "cy"}) area.appendBlank(), area.replace("NAME", rt::Value::text(n));
    rpt::RunOptions options;
    options.metrics = &rpt::approximateMetrics();
    options.progress = [](int pages, int) { return pages < 200; };
    rpt::runLayout(layout, options);
    options.character = true;
    rpt::runLayout(layout, options);
  } catch (const rt::Error&) {
  }
  return 0;
}
