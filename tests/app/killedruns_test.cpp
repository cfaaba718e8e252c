// Temporary files after a kill: the program killed with SIGKILL in the middle of a run and in the middle of
// an import leaves its private temporary folder behind, with what it was working on; the next start of the
// program, by the same user, removes it, and a start that ends removes its own. The program's temporary
// folder is a folder of the test's (TMPDIR), so that what is left there is what the program left.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../runtime/table/tempdir.h"
#include "../support/folderwait.h"
#include "../support/programs.h"
#include "kelvanerun.h"
#include "runtime/table/dbf.h"
#include "shell/vxbatch.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class KilledRuns : public ::testing::Test {
 protected:
  KilledRuns() {
    const std::string password = home_.read("ADMIN-PASSWORD.txt");
    password_ = password.substr(0, password.find('\n'));
  }

  // What lies in the program's temporary folder.
  std::vector<std::string> leftInTemp() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(temp_.path())) out.push_back(e.path().filename().string());
    return out;
  }
  // The private folder of the process that is running, or empty.
  std::string privateFolder() const {
    for (const auto& e : fs::directory_iterator(temp_.path()))
      if (e.path().filename().string().rfind("kelvane-", 0) == 0) return e.path().string();
    return {};
  }

  // A command table of one row.
  std::string commandTable(const std::vector<std::pair<const char*, std::string>>& row) {
    const std::string table = home_.path() + "/ONEROW.DBF";
    fs::remove(table);
    fs::remove(home_.path() + "/ONEROW.FPT");
    std::shared_ptr<rt::Table> t = rt::Table::create(table, shell::batchFields());
    std::string r = t->blankRecord();
    for (const auto& [field, value] : row) t->put(r, t->fieldIndex(field), rt::Value::text(value));
    t->append(r);
    return table;
  }

  // Starts the program on the command table; kills it with SIGKILL once its private folder holds an entry
  // whose name starts with `working`, while it still does. True when it was killed there.
  bool killWhileWorking(const std::string& table, const std::string& working) {
    kvtest::RunOptions options;
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    options.env = {"TMPDIR=" + temp_.path(), "KV_PASSWORD=" + password_};
    options.log = home_.path() + "/killed.log";
    const pid_t pid =
        kvtest::startBuilt(KV_KELVANE, {"--headless", "--home", home_.path(), "--user", "ADMIN", "--batch", table, "REQUEST"}, options);
    if (pid <= 0) return false;
    const std::string folder = kvtest::waitInFolder(temp_.path(), [&] { return privateFolder(); });
    auto workingEntry = [&]() -> std::string {
      std::error_code ec;
      for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind(working, 0) == 0) return it->path().string();
      return {};
    };
    std::string entry = folder.empty() ? std::string() : kvtest::waitInFolder(folder, workingEntry);
    // Stopped first, so that it is known to be there still when it is killed.
    ::kill(pid, SIGSTOP);
    const bool inTheMiddle = !entry.empty() && fs::exists(entry);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return inTheMiddle && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  // One ordinary start that ends; its exit status.
  int startAgain() {
    std::string out;
    return runKelvane("--headless --home " + home_.path() + " --user ADMIN --batch " +
                          commandTable({{"request", "CARS IN STOCK"}, {"action", "RUN"}, {"user_id", "ADMIN"}}) + " REQUEST",
                      out, {"TMPDIR=" + temp_.path(), "KV_PASSWORD=" + password_});
  }

  Installation home_;
  rt::testing::TempDir temp_;
  std::string password_;
};

TEST_F(KilledRuns, WhatAKilledRunOrImportLeftIsRemovedByTheNextStart) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, std::string>> row;
    const char* working;  // what the process is working on when it is killed
    bool holdRequests;    // the request table is locked by another user: the import waits for it
  } cases[] = {
      {"a run", {{"request", "SALES BY MAKE"}, {"action", "RUN"}, {"user_id", "ADMIN"}}, "kv-run-", false},
      {"an import",
       {{"request", ""}, {"action", "IMPORT"}, {"user_id", "ADMIN"},
        {"cxmlfile", KV_SOURCE_DIR "/tests/exchange/fixtures/export-golden.vxx"}},
       "kvimp",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool killed = false;
    {
      std::shared_ptr<rt::Table> requests;
      if (c.holdRequests) {
        requests = rt::Table::open(home_.path() + "/DBFS/VXREQMAS.DBF");
        ASSERT_TRUE(requests->lockFile());
      }
      // A run can end between the moment its working folder is seen and the stop: then once more.
      for (int attempt = 0; attempt < 5 && !killed; ++attempt) killed = killWhileWorking(commandTable(c.row), c.working);
    }
    ASSERT_TRUE(killed) << home_.read("killed.log");
    EXPECT_FALSE(leftInTemp().empty()) << "the killed process's folder is left";
    EXPECT_EQ(startAgain(), 0);
    EXPECT_EQ(leftInTemp(), std::vector<std::string>{}) << "nothing is left after the next start";
  }
}

}  // namespace
}  // namespace app
