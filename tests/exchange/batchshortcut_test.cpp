// A batch's desktop shortcut starts this program on the batch: its command, run as a child process on a
// copy of the installation, logs on as the user it is given and runs the batch's steps, which write their
// files; without a user it cannot log on unattended.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "../model/fixtures.h"
#include "../platform/platformtesting.h"
#include "../support/programs.h"
#include "batchfixtures.h"
#include "exchange/batchdialogs.h"
#include "reqmgr/batchlist.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "shell/values.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;
using namespace exchange::testing;

std::string slurp(const fs::path& p) { return plat::testing::readAll(p.string()); }

class BatchShortcut : public ::testing::Test {
 protected:
  BatchShortcut() {
    char tmpl[] = "/tmp/kv_bs_XXXXXX";
    home = mkdtemp(tmpl);
    fs::copy(KV_INSTALL_DIR, home, fs::copy_options::recursive);
    working = std::make_unique<model::testing::WorkingFolder>(home);
    run->setHost(host);
    folders.desktop = home + "/Desktop";
    folders.applications = home + "/apps";
    shortcutProgram() = KV_KELVANE;
  }
  ~BatchShortcut() override {
    shortcutProgram().clear();
    working.reset();
    std::error_code ec;
    fs::remove_all(home, ec);
  }

  // The command of the shortcut made for a batch of two sample requests that write files, saved as the
  // request manager window saves it (its rows name no user).
  std::vector<std::string> savedBatchCommand() {
    workingSet({"SELLERS SDF", "SALES TAB"});
    const reqmgr::SaveResult saved = reqmgr::savebatch("NIGHTLY.DBF", false, {1, 2}, [](const std::string&) {
      return reqmgr::StepRequest{true, "", "File...", false};
    });
    EXPECT_TRUE(saved.saved);
    EXPECT_TRUE(createBatchShortcut("Nightly", "NIGHTLY.DBF", folders));
    const auto entry = plat::readDesktopEntry(slurp(fs::path(folders.desktop) / "Nightly.desktop"));
    std::vector<std::string> exec = plat::splitExec(entry.at("Exec"));
    EXPECT_EQ(exec, (std::vector<std::string>{KV_KELVANE, "--home", home, "--batch", saved.path}));
    EXPECT_EQ(saved.path, home + "/Batches/NIGHTLY.DBF");
    return exec;
  }
  kvtest::ProgramRun start(std::vector<std::string> command, const std::vector<std::string>& more) {
    command.insert(command.end(), more.begin(), more.end());
    kvtest::RunOptions options;
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    const std::string password = slurp(home + "/ADMIN-PASSWORD.txt");
    options.env = {"KV_PASSWORD=" + password.substr(0, password.find('\n'))};
    const std::string program = command.front();
    command.erase(command.begin());
    return kvtest::runBuilt(program, command, options);
  }

  std::string home;
  std::unique_ptr<model::testing::WorkingFolder> working;
  rt::TestRuntime run;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  plat::ShortcutFolders folders;
};

TEST_F(BatchShortcut, TheShortcutsCommandRunsTheBatchAsTheUserItIsGiven) {
  const std::vector<std::string> command = savedBatchCommand();
  const std::string log = home + "/run.log";
  const kvtest::ProgramRun r = start(command, {"--headless", "--user", "ADMIN", "--log", log});
  ASSERT_EQ(r.status, 0) << r.output << slurp(log);
  const std::string sellers = home + "/OUTPUT/SELLERS.TXT", sales = home + "/OUTPUT/SALES2025.TAB";
  ASSERT_TRUE(fs::exists(sellers)) << slurp(log);
  ASSERT_TRUE(fs::exists(sales)) << slurp(log);
  // The rows the files hold, counted apart from the program: the sample tables read with dbfread.
  const kvtest::ProgramRun counted = kvtest::runPythonCode(
      "import sys, csv, dbfread\n"
      "home, sellers, sales = sys.argv[1:4]\n"
      "want_sellers = len(list(dbfread.DBF(home + '/SAMPLE/SELLERS.DBF', ignore_missing_memofile=True)))\n"
      "want_sales = sum(1 for r in dbfread.DBF(home + '/SAMPLE/SALES.DBF', ignore_missing_memofile=True)"
      " if r['SALE_DATE'] and r['SALE_DATE'].year == 2025)\n"
      "got_sellers = sum(1 for l in open(sellers, encoding='latin-1') if l.strip())\n"
      "got_sales = sum(1 for row in csv.reader(open(sales, encoding='latin-1'), delimiter='\\t') if row)\n"
      "print(want_sellers, got_sellers, want_sales, got_sales, end='')\n",
      {home, sellers, sales});
  ASSERT_TRUE(counted.ok()) << counted.output;
  std::istringstream in(counted.output);
  int wantSellers = -1, gotSellers = -2, wantSales = -1, gotSales = -2;
  in >> wantSellers >> gotSellers >> wantSales >> gotSales;
  EXPECT_GT(wantSellers, 0);
  EXPECT_EQ(gotSellers, wantSellers);
  EXPECT_GT(wantSales, 0);
  EXPECT_EQ(gotSales, wantSales);
}

TEST_F(BatchShortcut, WithoutAUserTheUnattendedRunCannotLogOn) {
  const std::vector<std::string> command = savedBatchCommand();
  const std::string log = home + "/run.log";
  const kvtest::ProgramRun r = start(command, {"--headless", "--log", log});
  EXPECT_NE(r.status, 0);
  const std::string said = r.output + slurp(log);
  EXPECT_NE(said.find("needs the user id: give it with --user"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(home + "/OUTPUT/SELLERS.TXT"));
}

}  // namespace
}  // namespace exchange
