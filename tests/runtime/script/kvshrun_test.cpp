// kvsh run FILE: runs a program file, prints what `?` prints, and reports an error with its place.

#include <gtest/gtest.h>

#include <string>

#include "../../support/programs.h"
#include "scripttest.h"

namespace rt {
namespace {

struct Ran {
  int code = -1;
  std::string output;  // standard output and standard error together
};

Ran kvshRun(const std::string& file) {
  kvtest::ProgramRun run = kvtest::runBuilt(KV_BINARY_DIR "/bin/kvsh", {"run", file});
  return {run.status, run.output};
}

TEST(KvshRun, PrintsAndReportsErrors) {
  testing::TempFolder folder;
  folder.write("helper.prg", "PARAMETERS n\nRETURN n * 2\n");
  std::string ok = folder.write("main.prg", "x = helper(21)\n? 'x is', x\nWAIT WINDOW 'done' NOWAIT\n");
  Ran r = kvshRun(ok);
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.output.find("x is 42\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("done"), std::string::npos) << r.output;

  std::string bad = folder.write("bad.prg", "x = 1\nDO inner\nPROCEDURE inner\nRUN rm -rf /\nENDPROC\n");
  r = kvshRun(bad);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("Error 1999: This command is not available."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("in INNER, line 4"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace rt
