#pragma once
// A working folder that holds the bundled sample's makes table (MAKES), and a filter value flt_val[1] for
// the controls to bind to, for the tests of the lookup controls.

#include <filesystem>
#include <string>

#include "../../shell/shellfixture.h"

namespace editor::testing {

class MakesFixture : public shell::testing::ShellFixture {
 protected:
  MakesFixture() : former_(std::filesystem::current_path()) {
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("work"));
    fs::current_path(dir.file("work"));
    for (const char* ext : {".DBF", ".FPT", ".cdx"})
      fs::copy_file(fs::path(KV_BINARY_DIR) / "install/SAMPLE" / (std::string("MAKES") + ext),
                    dir.file(std::string("work/MAKES") + ext));
    t->names().declarePublic("flt_val");
    t->names().dimension("flt_val", 1).at(1) = rt::Value::text("");
  }
  ~MakesFixture() override { std::filesystem::current_path(former_); }
  std::string fltVal() { return t->names().array("flt_val").at(1).asString(); }

 private:
  std::filesystem::path former_;
};

}  // namespace editor::testing
