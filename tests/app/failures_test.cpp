// Runs of the program that cannot do what they were called for: damaged system tables, and a site's
// configuration program that fails in its hooks. Each fails with a message that says why and an exit
// status that says so, and none ends the process abnormally.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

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
