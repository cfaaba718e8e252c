/*
 * Writes desktop entries into given folders and reads them back, to prove that a program, its
 * arguments and its folder survive the quoting of the file format. Another test passes names that
 * are no single file name and expects an error and no file. The last one derives the user's
 * folders from environment variables, which belong to the whole process, so it saves them first
 * and puts them back at the end.
 */
#include "platform/shortcut.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "../runtime/table/tempdir.h"
#include "platformtesting.h"

namespace plat {
namespace {

using testing::readAll;

TEST(Shortcut, TheFileReadsBackToTheSameProgramArgumentsAndFolder) {
  rt::testing::TempDir dir;
  ShortcutFolders folders{std::filesystem::path(dir.path()) / "Desktop", std::filesystem::path(dir.path()) / "apps"};
  Shortcut s;
  s.name = "Monthly Sales (Q1)";
  s.target = "/opt/kelvane 2/VXSCHED.EXE";
  s.workingFolder = "/opt/kelvane 2";
  // These hold the characters that have a meaning of their own in an Exec line: backslash, double
  // quote, dollar, backtick and percent. The empty string must come back as an argument and not
  // vanish.
  s.arguments = {"Batches\\Monthly \"Sales\" $HOME `x` 100%.DBF", "plain", "", "back\\slash"};
  std::vector<std::filesystem::path> files = writeShortcut(s, folders);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], folders.desktop / "Monthly Sales (Q1).desktop");
  EXPECT_EQ(files[1], folders.applications / "Monthly Sales (Q1).desktop");
  struct stat st {};
  ASSERT_EQ(::stat(files[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);  // a desktop runs only entries that may be run

  for (const auto& f : files) {
    std::map<std::string, std::string> keys = readDesktopEntry(readAll(f.string()));
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], s.name);
    EXPECT_EQ(keys["Path"], "/opt/kelvane 2");
    std::vector<std::string> argv = splitExec(keys["Exec"]);
    // The program and its four arguments. The assertion stops the test before the loop below
    // indexes past a shorter result.
    ASSERT_EQ(argv.size(), 5u) << keys["Exec"];
    EXPECT_EQ(argv[0], s.target.string());
    for (size_t i = 0; i < s.arguments.size(); ++i) EXPECT_EQ(argv[i + 1], s.arguments[i]);
  }

  // The same name again replaces the shortcut.
  s.arguments = {"other"};
  writeShortcut(s, folders);
  EXPECT_EQ(splitExec(readDesktopEntry(readAll(files[0].string()))["Exec"]).back(), "other");
}

TEST(Shortcut, ANameMustBeOneFileName) {
  rt::testing::TempDir dir;
  ShortcutFolders folders{dir.path(), dir.path()};
  // Both kinds of slash are refused, as are the two dot names and a line break, which would start
  // a new line in the entry.
  for (const char* bad : {"", ".", "..", "../evil", "a/b", "a\\b", "line\nbreak"}) {
    Shortcut s{bad, "/bin/true", {}, {}};
    EXPECT_THROW(writeShortcut(s, folders), ShortcutError) << bad;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Shortcut, TheUsersFoldersFollowTheirSettings) {
  rt::testing::TempDir dir;
  std::string config = dir.file("config");
  std::filesystem::create_directories(config);
  std::ofstream(config + "/user-dirs.dirs") << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  struct Saved {
    const char* name;
    std::string value;
    bool had;
  } saved[] = {{"HOME", "", false}, {"XDG_CONFIG_HOME", "", false}, {"XDG_DATA_HOME", "", false}};
  // The value is copied because a later setenv may invalidate the pointer getenv gave.
  for (Saved& s : saved)
    if (const char* v = getenv(s.name)) s.value = v, s.had = true;
  setenv("HOME", dir.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  ShortcutFolders f = ShortcutFolders::ofUser();
  EXPECT_EQ(f.desktop, std::filesystem::path(dir.path()) / "Schreibtisch");
  EXPECT_EQ(f.applications, std::filesystem::path(dir.path()) / ".local/share/applications");
  unsetenv("XDG_CONFIG_HOME");
  // With the variable gone, the settings file in config is no longer found, so the desktop falls
  // back to its plain name under HOME.
  EXPECT_EQ(ShortcutFolders::ofUser().desktop, std::filesystem::path(dir.path()) / "Desktop");
  for (const Saved& s : saved) {
    // An unset variable is not the same as an empty one, hence the separate flag.
    if (s.had) setenv(s.name, s.value.c_str(), 1);
    else unsetenv(s.name);
  }
}

}  // namespace
}  // namespace plat
