// The private temporary folder of a process: made for this user alone inside $TMPDIR, named by TMPDIR
// while it lives, gone with its maker; a start clears the folders whose process is gone and keeps those
// of living processes and those being made.

#include "runtime/privatetemp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "table/tempdir.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

// TMPDIR pointed at a folder of the test while it runs.
class PrivateTempTest : public ::testing::Test {
 protected:
  PrivateTempTest() {
    if (const char* t = std::getenv("TMPDIR")) former_ = t, hadFormer_ = true;
    ::setenv("TMPDIR", base.path().c_str(), 1);
  }
  ~PrivateTempTest() override {
    if (hadFormer_) ::setenv("TMPDIR", former_.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  // A folder of the name in the base, with a lock file when `lockFile` (nobody holds its lock).
  std::string leftFolder(const std::string& name, bool lockFile) {
    const std::string f = base.file(name);
    fs::create_directories(f);
    std::ofstream(f + "/table.dbf") << "rows";
    if (lockFile) std::ofstream(f + "/alive.lock");
    return f;
  }

  testing::TempDir base;

 private:
  std::string former_;
  bool hadFormer_ = false;
};

TEST_F(PrivateTempTest, TheFolderIsThisUsersAloneNamedByTmpdirAndGoesWithItsMaker) {
  std::string why;
  std::string made;
  {
    PrivateTempFolder folder(why);
    ASSERT_TRUE(why.empty()) << why;
    made = folder.path();
    EXPECT_EQ(fs::path(made).parent_path(), fs::path(base.path()));
    EXPECT_EQ(fs::path(made).filename().string().rfind(kPrivateTempPrefix, 0), 0u);
    struct stat st{};
    ASSERT_EQ(::lstat(made.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(std::string(std::getenv("TMPDIR")), made);
    EXPECT_EQ(fs::temp_directory_path(), fs::path(made)) << "the run time's temporary files land inside";
    std::ofstream(made + "/work.dbf") << "x";
  }
  EXPECT_FALSE(fs::exists(made));
}

TEST_F(PrivateTempTest, AStartClearsOnlyTheFoldersWhoseProcessIsGone) {
  std::string why;
  auto living = std::make_unique<PrivateTempFolder>(why);
  ASSERT_TRUE(why.empty()) << why;
  ::setenv("TMPDIR", base.path().c_str(), 1);
  const std::string dead = leftFolder("kelvane-Dead01", true);
  const std::string starting = leftFolder("kelvane-Start1", false);  // made, its lock file not yet there
  const std::string other = leftFolder("kv-run-123", true);
  const fs::path link = base.file("kelvane-Link01");
  fs::create_directory_symlink(dead, link);

  PrivateTempFolder next(why);
  ASSERT_TRUE(why.empty()) << why;
  EXPECT_FALSE(fs::exists(dead)) << "its process was killed: nobody holds its lock";
  EXPECT_TRUE(fs::exists(living->path())) << "a living process keeps its folder";
  EXPECT_TRUE(fs::exists(starting));
  EXPECT_TRUE(fs::exists(other)) << "not a private folder";
  EXPECT_TRUE(fs::is_symlink(link)) << "a link is not followed";
  EXPECT_TRUE(fs::exists(next.path()));
  living.reset();
  EXPECT_EQ(removeLeftTempFolders(base.path()), 0) << "a folder removed by its maker is not met again";
}

// A forked child that ends (its static objects destroyed, the program's folder among them) leaves its
// parent's folder alone.
TEST_F(PrivateTempTest, AForkedChildLeavesTheFolderToItsMaker) {
  std::string why;
  PrivateTempFolder folder(why);
  ASSERT_TRUE(why.empty()) << why;
  const pid_t child = ::fork();
  if (child == 0) {
    folder.~PrivateTempFolder();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(fs::exists(folder.path()));
}

}  // namespace
}  // namespace rt
