// kvsh eval prints what the library computes, in the fixed form scripts read.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../support/programs.h"
#include "cases.h"

namespace rt {
namespace {

struct Result {
  int code = -1;
  std::string out, err;
};

Result kvsh(const std::vector<std::string>& words) {
  kvtest::RunOptions apart;
  apart.errors = false;
  kvtest::ProgramRun run = kvtest::runBuilt(KV_BINARY_DIR "/bin/kvsh", words, apart);
  return {run.status, run.output, run.errors};
}

// Cases that do not read the clock (kvsh runs on the real one).
bool clockFree(const ExprCase& c) {
  for (const char* f : {"DATE()", "DATETIME()", "TIME()", "SECONDS()", "SYS("})
    if (std::strstr(c.expr, f)) return false;
  return true;
}

TEST(Kvsh, EvalPrintsTheLibrarysResults) {
  int tried = 0;
  for (size_t i = 0; i < exprCases().size(); i += 5) {
    const ExprCase& c = exprCases()[i];
    if (!clockFree(c)) continue;
    std::vector<std::string> words{"eval", c.expr};
    for (const char* s : {c.set1, c.set2})
      if (s) words.insert(words.end(), {"--set", s});
    Result r = kvsh(words);
    EXPECT_EQ(r.code, 0) << c.expr << ": " << r.err;
    EXPECT_EQ(r.out, std::string(c.expect) + "\n") << c.expr;
    ++tried;
  }
  EXPECT_GT(tried, 0);
}

TEST(Kvsh, ErrorsGoToStderrWithTheirNumberAndExitTwo) {
  Result r = kvsh({"eval", "nosuch + 1"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error 12: Variable 'NOSUCH' is not found.\n");
  r = kvsh({"eval", "1", "--set", "EXACT SOMETIMES"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "Error 10: Syntax error.\n");
  r = kvsh({"nosuchcommand"});
  EXPECT_EQ(r.code, 1);
}

}  // namespace
}  // namespace rt
