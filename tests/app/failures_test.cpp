// Runs of the program that cannot do what they were called for: damaged system tables, and a site's
// configuration program that fails in its hooks. Each fails with a message that says why and an exit
// status that says so, and none ends the process abnormally.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../support/programs.h"
#include "kelvanerun.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A copy of the installation whose callers are trusted, so a run needs no password.
class FailingRuns : public ::testing::Test {
 protected:
  FailingRuns() { std::ofstream(home_.path() + "/KELVANE.CFG") << "TrustedLogon=ON\n"; }

  // Runs the program on the copy with `args`; the exit status, with what the run showed in `log`.
  int run(const std::string& args, std::string& log) {
    return runAsAdmin(home_, args, log);
  }

  Installation home_;
};

TEST_F(FailingRuns, ADamagedRequestTableFailsTheRunNamesTheFileAndIsLeftAsItWas) {
  struct Case {
    const char* what;
    const char* file;  // of the installation
    uintmax_t size;    // what is left of it
  } cases[] = {
      {"memo file empty", "DBFS/VXREQMAS.FPT", 0},
      {"memo file cut after its header", "DBFS/VXREQMAS.FPT", 512},
      {"memo file cut inside its memos", "DBFS/VXREQMAS.FPT", 20000},
      {"index file cut", "DBFS/VXREQMAS.cdx", 1024},
      {"table header cut", "DBFS/VXREQMAS.DBF", 100},
  };
  const std::string request = "REQUEST 'CARS IN STOCK'";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = home_.path() + "/" + c.file;
    const std::string whole = readFile(path);
    ASSERT_GT(whole.size(), c.size);
    fs::resize_file(path, c.size);
    std::map<std::string, std::string> before;
    for (const char* ext : {".DBF", ".FPT", ".cdx"})
      before[ext] = readFile(home_.path() + "/DBFS/VXREQMAS" + ext);

    std::string log;
    int status = run(request, log);
    EXPECT_EQ(status, 1) << log;
    EXPECT_NE(log.find(fs::path(c.file).filename().string()), std::string::npos) << log;
    EXPECT_NE(log.find("Cannot open  Request  file!"), std::string::npos) << log;
    EXPECT_NE(log.find("Do you want to attempt to fix this? -> No"), std::string::npos) << log;
    for (const auto& [ext, bytes] : before)
      EXPECT_TRUE(readFile(home_.path() + "/DBFS/VXREQMAS" + ext) == bytes) << "VXREQMAS" << ext << " was written";

    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
    fs::remove(home_.path() + "/OUTPUT/INSTOCK.CSV");
    EXPECT_EQ(run(request, log), 0) << log;
    EXPECT_TRUE(fs::exists(home_.path() + "/OUTPUT/INSTOCK.CSV")) << log;
  }
}

// A run on a damaged system file fails and says which file and what is wrong with it, in the log and on
// the error output: a memo file overwritten with zeros (its size kept), a data-item table whose header
// is garbage, and a message table that cannot be read, whose messages then show their built-in text.
TEST_F(FailingRuns, ADamagedSystemFileFailsTheRunWithItsNameOnTheErrorOutputAndInTheLog) {
  struct Case {
    const char* what;
    const char* file;
    bool zeros;  // overwritten with zeros; else 200 bytes of garbage from byte 4 on
    const char* says;  // a text the log and the error output show
  } cases[] = {
      {"request memos zeroed", "DBFS/VXREQMAS.FPT", true, "Cannot open  Request  file!"},
      {"join memos zeroed", "DBFS/VXRDJOIF.FPT", true, "VXRDJOIF"},
      {"data-item table garbled", "DBFS/VXRDITMF.DBF", false, "Cannot open  Data Item  file!"},
      {"message table zeroed", "DBFS/VXMSGSVC.DBF", true, "The message table"},
      {"message table garbled", "DBFS/VXMSGSVC.DBF", false, "The message table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = home_.path() + "/" + c.file;
    const std::string whole = readFile(path);
    std::string damaged = whole;
    for (size_t i = c.zeros ? 0 : 4; i < (c.zeros ? damaged.size() : 204); ++i)
      damaged[i] = c.zeros ? '\0' : static_cast<char>(0xA5 ^ (i * 37));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;

    const std::string logFile = home_.path() + "/run.log";
    fs::remove(logFile);
    kvtest::RunOptions options;
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    options.errors = false;
    kvtest::ProgramRun r = kvtest::runBuiltCommandLine(
        KV_KELVANE, "--headless --home " + home_.path() + " --log " + logFile + " --user ADMIN REQUEST 'CARS IN STOCK'",
        options);
    const std::string log = home_.read("run.log");
    EXPECT_EQ(r.status, 1) << log;
    const std::string name = fs::path(c.file).stem().string();
    for (const std::string* where : {&log, static_cast<const std::string*>(&r.errors)}) {
      EXPECT_NE(where->find(name), std::string::npos) << *where;
      EXPECT_NE(where->find(c.says), std::string::npos) << *where;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
  }
}

// The configuration program is found by every hook where the start-up found it, beside the tables.
TEST_F(FailingRuns, TheShippedConfigurationProgramRunsInEveryHook) {
  std::string log;
  EXPECT_EQ(run("--config VXCONFIG REQUEST 'CARS IN STOCK'", log), 0) << log;
  EXPECT_TRUE(fs::exists(home_.path() + "/OUTPUT/INSTOCK.CSV")) << log;
}

// A configuration program that fails in every hook it is called for (it passes its existence check, or
// the program would not use it): whatever the run was called for, each failure is shown and logged, and
// the run ends with a failure, never abnormally.
TEST_F(FailingRuns, AConfigurationProgramThatFailsInItsHooksFailsTheRunWithItsMessage) {
  std::ofstream(home_.path() + "/FAILING.PRG") << "PARAMETERS tcEvent\n"
                                               << "IF tcEvent <> \"EXISTENCE CHECK\"\n"
                                               << "  lnValue = lnNotThere + 1\n"
                                               << "ENDIF\n"
                                               << "RETURN\n";
  struct Case {
    const char* call;
    bool hooks;  // false: the entry call refuses it before any hook
  } cases[] = {{"REQUEST 'CARS IN STOCK'", true}, {"REQUEST", true},  {"UTILITIES", true},
               {"UPDATE", true},                  {"IMPORT", true},   {"'DATA ITEM'", true},
               {"'SERVER START'", false},         {"NOSUCHACTION", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    fs::remove(home_.path() + "/VXERROR.LOG");
    std::string log;
    int status = run(std::string("--config FAILING ") + c.call, log);
    EXPECT_NE(status, 0) << log;
    EXPECT_LT(status, 128) << log;  // not ended by a signal
    EXPECT_EQ(log.find("terminate called"), std::string::npos) << log;
    EXPECT_EQ(log.find("LNNOTTHERE") != std::string::npos, c.hooks) << log;
    EXPECT_EQ(home_.read("VXERROR.LOG").find("LNNOTTHERE") != std::string::npos, c.hooks) << log;
  }
}

}  // namespace
}  // namespace app
