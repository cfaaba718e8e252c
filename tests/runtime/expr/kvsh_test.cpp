// kvsh eval prints what the library computes, in the fixed form scripts read.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cases.h"

extern char** environ;

namespace rt {
namespace {

struct Result {
  int code = -1;
  std::string out, err;
};

std::string readAll(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  close(fd);
  return s;
}

Result kvsh(const std::vector<std::string>& words) {
  std::string exe = std::string(KV_BINARY_DIR) + "/bin/kvsh";
  std::vector<char*> argv{exe.data()};
  std::vector<std::string> copy = words;
  for (auto& w : copy) argv.push_back(w.data());
  argv.push_back(nullptr);
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, err[0]);
  pid_t pid;
  int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  close(err[1]);
  Result r;
  if (rc != 0) return r;
  r.out = readAll(out[0]);  // outputs are a line each: no risk of filling the other pipe
  r.err = readAll(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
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
