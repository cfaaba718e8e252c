#pragma once
// A temporary folder of one test, removed with everything in it when the test ends, and the field
// definitions the table fixtures are made of.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/table/dbf.h"

namespace shell::testing {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvshellXXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file with the given contents and returns its path.
  std::string write(const std::string& name, const std::string& contents) const {
    std::ofstream(file(name), std::ios::binary) << contents;
    return file(name);
  }
  // The contents of a file; "<missing>" when there is none.
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool has(const std::string& name) const { return std::filesystem::exists(file(name)); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A copy of the bundled installation, with its site's information, in a folder that is the current
// folder while this lives.
class InstallationHome {
 public:
  explicit InstallationHome(const TempDir& dir) : former_(std::filesystem::current_path()) {
    std::filesystem::copy(std::filesystem::path(KV_BINARY_DIR) / "install", dir.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // What a run of the program left in the installation is not part of it.
    for (const char* made : {"support.htm", "SUPPORT.HTM", "VXERROR.LOG"}) std::filesystem::remove(dir.file(made));
    dir.write("VXAPP.INI",
              "<?xml version=\"1.0\"?><KelvaneData><cursetappenv><companyname>Test Site</companyname>"
              "<contact/><supportemail>help@site.example</supportemail><salesemail/>"
              "<telephonenumber>555 0100</telephonenumber></cursetappenv></KelvaneData>");
    std::filesystem::current_path(dir.path());
  }
  ~InstallationHome() {
    std::error_code ec;
    std::filesystem::current_path(former_, ec);
  }
  InstallationHome(const InstallationHome&) = delete;
  InstallationHome& operator=(const InstallationHome&) = delete;

 private:
  std::filesystem::path former_;
};

inline rt::FieldDef fieldDef(const char* name, char type, int width, int decimals = 0) {
  rt::FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.decimals = decimals;
  return f;
}

}  // namespace shell::testing
