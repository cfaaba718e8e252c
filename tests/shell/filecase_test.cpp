#include "shell/filecase.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace shell
