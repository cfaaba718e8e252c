// Files that replace their target whole: the mode a new file gets under the user's umask, whatever the
// temporary file or the old file had, and an old file that a failed write leaves as it was.

#include "runtime/besidefile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../support/filemode.h"
#include "runtime/error.h"
#include "runtime/table/dbf.h"
#include "table/tempdir.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Only the temporary files' names start with a dot.
int leftovers(const std::string& folder) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += e.path().filename().string()[0] == '.';
  return n;
}

TEST(BesideFile, NewFilesTakeTheUmaskWhateverTheOldFileHad) {
  struct Writer {
    const char* name;
    std::function<void(const std::string& target, const std::string& source)> write;
  };
  const Writer writers[] = {
      {"bytes", [](const std::string& t, const std::string&) { writeFileBeside(t, "new"); }},
      {"copy", [](const std::string& t, const std::string& s) { copyFileBeside(s, t); }},
      // A writer that opens the temporary file by name and truncates it, as libraries do.
      {"by name",
       [](const std::string& t, const std::string&) {
         BesideFile f(t);
         std::ofstream(f.path(), std::ios::binary | std::ios::trunc) << "new";
         f.commit();
       }},
      // One that puts a file of its own in the temporary file's place.
      {"replaced by name",
       [](const std::string& t, const std::string&) {
         BesideFile f(t);
         std::ofstream(f.path() + ".x", std::ios::binary) << "new";
         fs::rename(f.path() + ".x", f.path());
         f.commit();
       }},
  };
  for (const mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
    kvtest::ScopedUmask umask(mask);
    for (const Writer& w : writers) {
      testing::TempDir dir;
      const std::string source = dir.file("source");
      std::ofstream(source) << "new";
      ::chmod(source.c_str(), 0600);
      const std::string old = dir.file("old.out");
      std::ofstream(old) << "old";
      ::chmod(old.c_str(), 0640);
      for (const std::string& target : {dir.file("fresh.out"), old}) {
        w.write(target, source);
        EXPECT_EQ(kvtest::modeOf(target), 0666 & ~mask) << w.name << " " << target << " umask " << std::oct << mask;
        EXPECT_EQ(readAll(target), "new") << w.name;
      }
      EXPECT_EQ(leftovers(dir.path()), 0) << w.name;
    }
  }
}

TEST(BesideFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  testing::TempDir dir;
  const std::string target = dir.file("report.txt");
  std::ofstream(target) << "old";
  {
    BesideFile f(target);
    f.write("half of the new");
    // Given up without commit (an exception in the writer).
  }
  EXPECT_EQ(readAll(target), "old");
  EXPECT_EQ(leftovers(dir.path()), 0);

  // A target that cannot be replaced: a folder of that name.
  fs::create_directory(dir.file("taken"));
  fs::create_directory(dir.file("taken/inside"));
  EXPECT_THROW(writeFileBeside(dir.file("taken"), "x"), Error);
  EXPECT_TRUE(fs::is_directory(dir.file("taken/inside")));
  EXPECT_EQ(leftovers(dir.path()), 0);

  try {
    writeFileBeside(dir.file("no such folder/file.txt"), "x");
    ADD_FAILURE() << "written into a missing folder";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::InvalidPath);
  }
  EXPECT_THROW(copyFileBeside(dir.file("missing"), dir.file("copy.txt")), Error);
  EXPECT_FALSE(fs::exists(dir.file("copy.txt")));
  EXPECT_EQ(leftovers(dir.path()), 0);
}

// A file that holds secrets gets its folder's owner and group bits and nothing for others, whatever the
// umask: when it is made, when a table is packed or written anew, and when it is replaced whole.
TEST(BesideFile, PrivateFilesGetTheFoldersOwnerAndGroupBitsAndNothingForOthers) {
  addPrivateStem("KVSECRET");
  struct Writer {
    const char* name;
    std::function<void(const std::string& folder)> write;
    const char* file;
  };
  auto fields = [] {
    FieldDef f;
    f.name = "HASH", f.type = 'C', f.width = 20;
    return std::vector<FieldDef>{f};
  };
  const Writer writers[] = {
      {"replaced whole", [](const std::string& d) { writeFileBeside(d + "/kvsecret.dbf", "x"); }, "kvsecret.dbf"},
      {"made", [&](const std::string& d) { Table::create(d + "/KVSECRET.DBF", fields(), {}); }, "KVSECRET.DBF"},
      {"packed",
       [&](const std::string& d) {
         Table::create(d + "/KVSECRET.DBF", fields(), {});
         ::chmod((d + "/KVSECRET.DBF").c_str(), 0666);
         auto t = Table::open(d + "/KVSECRET.DBF", {.exclusive = true, .readOnly = false});
         t->pack();
       },
       "KVSECRET.DBF"},
  };
  struct Case {
    mode_t folder, umask, file;
  };
  const Case cases[] = {{0775, 0, 0660}, {0775, 022, 0660}, {0755, 0, 0640}, {0700, 0, 0600}, {0777, 0, 0660}};
  for (const Case& c : cases)
    for (const Writer& w : writers) {
      kvtest::ScopedUmask umask(c.umask);
      testing::TempDir dir;
      ::chmod(dir.path().c_str(), c.folder);
      w.write(dir.path());
      EXPECT_EQ(kvtest::modeOf(dir.file(w.file)), c.file)
          << w.name << " folder " << std::oct << c.folder << " umask " << c.umask;
      ::chmod(dir.path().c_str(), 0700);
    }
  // Other files keep the umask's mode.
  kvtest::ScopedUmask umask(0);
  testing::TempDir dir;
  writeFileBeside(dir.file("kvsecretx.dbf"), "x");
  EXPECT_EQ(kvtest::modeOf(dir.file("kvsecretx.dbf")), 0666);
}

}  // namespace
}  // namespace rt
