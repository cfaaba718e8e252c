#pragma once
// EditReport: the reduced menu bar of the layout designer while a request's layout is edited: File, Edit,
// View and Help, each entry carrying out the designer's own command of its name, with access keys,
// shortcuts and status texts. Qt-free: the window file applies it to the designer's menu bar.

#include <string>
#include <vector>

namespace output {

struct MenuEntry {
  std::string caption;   // empty: a separator
  char accessKey = 0;
  std::string shortcut;  // "Ctrl+S", ...
  std::string status;    // the status-line text
  // What the entry does beyond a designer command: "help" opens the help topic, "about" the About box.
  std::string action;
};

struct MenuPad {
  std::string caption;
  char accessKey = 0;
  std::string shortcut;  // "Alt+F"
  std::string status;
  bool right = false;    // placed on the right of the bar
  std::vector<MenuEntry> entries;
};

// The four pads of the reduced menu, in order.
const std::vector<MenuPad>& EditReport();

// The help topic of the designer's Help entry.
inline constexpr const char* kLayoutHelpTopic = "Report Layout";

// What the Help pad's entries do: the help topic kLayoutHelpTopic, and the About box.
void openLayoutHelp();
void showAbout();

// A caption with its access key marked for a menu ("&Save"): the key as written, else in any case.
std::string markedCaption(const std::string& caption, char accessKey);

}  // namespace output
