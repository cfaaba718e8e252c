// Opens fuzzed bytes as a table with a memo file and reads every field of every record: a damaged file
// must end in an rt::Error, never a crash. The input's first two bytes give the length of the table part;
// the rest is the memo file.

#include <cstdint>
#include <string>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/table/dbf.h"
#include "split_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dbf = kvfuzz::folder() + "/f.dbf", fpt = kvfuzz::folder() + "/f.fpt";
  if (!kvfuzz::writeSplit(data, size, dbf, fpt)) return 0;
  static rt::Runtime runtime;
  rt::RuntimeScope scope(runtime);
  try {
    auto t = rt::Table::open(dbf, {.exclusive = false, .readOnly = true});
    uint32_t n = std::min<uint32_t>(t->recordCount(), 1000);
    for (uint32_t r = 1; r <= n; ++r)
      for (int f = 0; f < t->fieldCount(); ++f) {
        const char* rec = t->record(r);
        t->get(rec, f);
      }
  } catch (const rt::Error&) {
  }
  return 0;
}
