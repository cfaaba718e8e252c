#include "shell/filecase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tempdir.h"

namespace shell {
namespace {

TEST(FileCase, FindsFilesAndFoldersWhateverTheirCase) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.file("Dbfs"));
  dir.write("Dbfs/VxSysObj.dbf", "x");
  dir.write("Sales.FRX", "x");

  EXPECT_EQ(findFile(dir.path() + "/DBFS/VXSYSOBJ.DBF"), dir.file("Dbfs/VxSysObj.dbf"));
  EXPECT_EQ(findFile(dir.path() + "\\dbfs\\vxsysobj.DBF"), dir.file("Dbfs/VxSysObj.dbf"))
      << "a stored name with backslashes";
  EXPECT_EQ(findFile(dir.file("sales.frx")), dir.file("Sales.FRX"));
  EXPECT_FALSE(findFile(dir.file("sales.frt")));
  EXPECT_FALSE(findFile(""));

  EXPECT_EQ(targetPath(dir.file("SALES.frx")), dir.file("Sales.FRX")) << "an existing file is written over";
  EXPECT_EQ(targetPath(dir.path() + "/DBFS/New.dbf"), dir.file("Dbfs/New.dbf"));
}

TEST(FileCase, PrefersTheExactNameAmongSeveralMatches) {
  testing::TempDir dir;
  dir.write("a.dbf", "lower");
  dir.write("A.DBF", "upper");
  EXPECT_EQ(findFile(dir.file("A.DBF")), dir.file("A.DBF"));
  EXPECT_EQ(findFile(dir.file("a.dbf")), dir.file("a.dbf"));
  EXPECT_EQ(findFile(dir.file("A.dbf")), dir.file("A.DBF")) << "the first in sorted order";
}

// The program's own small files go beside the folder when this user may write there, else into a folder of
// the user's own in the temporary folder, which must be the user's alone.
TEST(FileCase, OwnFilesGoBesideTheFolderOrIntoTheUsersOwnFolder) {
  testing::TempDir dir, tmp;
  const char* formerTmp = std::getenv("TMPDIR");
  const std::string former = formerTmp ? formerTmp : "";
  setenv("TMPDIR", tmp.path().c_str(), 1);
  const std::string own = tmp.path() + "/kelvane-" + std::to_string(getuid());

  EXPECT_EQ(ownFilesFolder(dir.path()), dir.path());
  EXPECT_EQ(ownFilesFolder(dir.file("missing")), own);
  struct stat st {};
  ASSERT_EQ(lstat(own.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  if (geteuid() != 0) {  // root writes into a read-only folder all the same
    std::filesystem::create_directory(dir.file("readonly"));
    chmod(dir.file("readonly").c_str(), 0555);
    EXPECT_EQ(ownFilesFolder(dir.file("readonly")), own);
  }
  // A folder of that name that others may enter, or a link in its place, is not used.
  chmod(own.c_str(), 0755);
  EXPECT_EQ(ownFilesFolder(dir.file("missing")), "");
  std::filesystem::remove(own);
  std::filesystem::create_directory_symlink(dir.path(), own);
  EXPECT_EQ(ownFilesFolder(dir.file("missing")), "");

  if (formerTmp)
    setenv("TMPDIR", former.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

}  // namespace
}  // namespace shell
