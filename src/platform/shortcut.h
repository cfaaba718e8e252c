#pragma once
// Shortcuts that start a program with its arguments: freedesktop desktop entries (.desktop files) in the
// user's desktop folder and applications folder, where desktops and menus find them.

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class ShortcutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Shortcut {
  std::string name;                 // shown, and the file's name: one file name, no folder
  std::filesystem::path target;     // the program
  std::vector<std::string> arguments;  // each handed to the program as one argument
  std::filesystem::path workingFolder;
};

struct ShortcutFolders {
  std::filesystem::path desktop;       // the user's desktop (XDG_DESKTOP_DIR, else ~/Desktop)
  std::filesystem::path applications;  // $XDG_DATA_HOME/applications, else ~/.local/share/applications
  static ShortcutFolders ofUser();
};

// Writes NAME.desktop into both folders, replacing a shortcut of the same name, and returns the files
// written. Throws ShortcutError for a name that is not one file name or a folder that cannot be written.
std::vector<std::filesystem::path> writeShortcut(const Shortcut& shortcut,
                                                 const ShortcutFolders& folders = ShortcutFolders::ofUser());

// The text of a desktop entry for a shortcut.
std::string desktopEntry(const Shortcut& shortcut);
// The keys of a desktop entry's [Desktop Entry] group, their values unescaped. Throws ShortcutError.
std::map<std::string, std::string> readDesktopEntry(std::string_view text);
// The program and arguments of an Exec value (unescaped). Throws ShortcutError.
std::vector<std::string> splitExec(std::string_view exec);

}  // namespace plat
