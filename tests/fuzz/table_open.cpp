// Opens fuzzed bytes as a table with a memo file and reads every field of every record: a damaged file
// must end in an rt::Error, never a crash. The input's first two bytes give the length of the table part;
// the rest is the memo file.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/table/dbf.h"

namespace {

std::string folder() {
  static std::string dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "kvfuzzXXXXXX").string();
    if (!mkdtemp(t.data())) std::abort();
    return t;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t split = std::min<size_t>(size - 2, (size_t{data[0]} << 8) | data[1]);
  const std::string dbf = folder() + "/f.dbf", fpt = folder() + "/f.fpt";
  std::ofstream(dbf, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(split));
  std::ofstream(fpt, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 2 + split), static_cast<std::streamsize>(size - 2 - split));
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
