#pragma once
// Helpers of the table tests: a fresh folder per test, removed with everything in it afterwards, and the
// error number of a call.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "runtime/error.h"
#include "runtime/table/dbf.h"

namespace rt::testing {

class TempDir {
 public:
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "kvtabXXXXXX").string();
    if (!mkdtemp(t.data())) std::abort();
    path_ = t;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The error number a call raises, 0 when it raises none.
inline int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// A field of a table to create.
inline FieldDef fieldDef(const char* name, char type, int width = 0) {
  FieldDef f;
  f.name = name, f.type = type, f.width = width;
  return f;
}

}  // namespace rt::testing
