#pragma once
// Running the program itself in the tests: a copy of the bundled installation for one test, and a run of
// the program without a display.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/programs.h"
#include "shell/site.h"

namespace app {

// A copy of the bundled installation for one test, removed afterwards; with the site's information
// unless told otherwise.
class Installation {
 public:
  explicit Installation(bool withSite = true) {
    char tmpl[] = "/tmp/kv_home_XXXXXX";
    path_ = mkdtemp(tmpl);
    std::filesystem::copy(KV_INSTALL_DIR, path_, std::filesystem::copy_options::recursive);
    // The bundled installation has the sample site's file; a test gives it its own or none. What a run of
    // the program left there is not part of it.
    for (const char* made : {"/VXAPP.INI", "/support.htm", "/SUPPORT.HTM", "/VXERROR.LOG"})
      std::filesystem::remove(path_ + made);
    if (withSite) shell::writeSiteFile(path_, {"Test Site", "", "help@site.example", "", "555 0100"});
  }
  ~Installation() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string path_;
};

// Runs the program without a display; returns its exit status and fills `out` with what it printed. ARGS
// is the rest of its command line, quoted by the caller; `env` "NAME=value" settings for it alone.
inline int runKelvane(const std::string& args, std::string& out, const std::vector<std::string>& env = {}) {
  kvtest::RunOptions options;
  options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
  options.env = env;
  kvtest::ProgramRun r = kvtest::runBuiltCommandLine(KV_KELVANE, args, options);
  out = r.output;
  return r.status;
}

// Runs the program headless on the installation, logged on as ADMIN, with ARGS last; the exit status, and in
// `log` what it printed followed by its log file.
inline int runAsAdmin(const Installation& home, const std::string& args, std::string& log) {
  const std::string logFile = home.path() + "/run.log";
  std::filesystem::remove(logFile);
  std::string out;
  int status = runKelvane("--headless --home " + home.path() + " --log " + logFile + " --user ADMIN " + args, out);
  log = out + home.read("run.log");
  return status;
}

}  // namespace app
