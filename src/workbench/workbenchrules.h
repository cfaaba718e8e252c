#pragma once
// The Workbench's rules that need no window: the tab captions for the frame's width, which tabs a
// request enables, the help topic of each tab, the roll-up heights and how the floating window writes
// its position, and the entries of the button bar's menu. Qt-free.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace workbench {

// The six tab captions ("\<" marks the access key): as the frame is made, and from its first layout
// pass on for its width.
std::array<std::string, 6> creationCaptions();
std::array<std::string, 6> tabCaptions(int frameWidth);

// Whether tabs 3 (Filters), 4 (Sort/Group) and 5 (Output) are enabled for a request; tabs 1 and 2 always
// are.
struct EnabledTabs {
  bool filters = false, sorts = false, output = false;
};
EnabledTabs enabledTabs(bool hasItems, std::string_view requestType);

// The window's help topic while a tab (1 to 6) is active.
int tabHelpTopic(int tab);

// The docked tabs' heights: rolled up and rolled down.
inline constexpr int kRolledUp = 30;
inline constexpr int kRolledDown = 277;
// The docked tabs' height after the roll-up button: 30 becomes 277, any other height 30.
inline int rolledHeight(int height) { return height == kRolledUp ? kRolledDown : kRolledUp; }
// The floating window's tabs rolled up: 32 pixels.
inline constexpr int kFloatingRolled = 32;

// A number as the floating window's hide operation stores it: right-aligned in 10 characters.
std::string rightAligned(int value);

// The button bar's right-click menu: its three prompts.
struct BarMenu {
  std::string captions;   // "Show Captions" or "Hide Captions"
  std::string pin;        // "Undock Workbench" or "Dock Workbench"
  std::string workbench;  // "Hide Workbench" or "Show Workbench"
};
BarMenu barMenu(bool closeHasCaption, bool pinPressed, bool workbenchShown);

// The members of the button bar in the order they are made.
struct BarMember {
  const char* member;
  const char* caption;  // "" for none
  const char* tooltip;
  const char* image;    // "" for none
  int help;             // 0 for none
};
inline constexpr std::array<BarMember, 11> kBarButtons = {{
    {"cmdRun", "\\<Run", "Run this request", "run16.bmp", 250},
    {"cmdPreview", "\\<Preview", "Preview this request", "preview.bmp", 245},
    {"cmdSaveAs", "Save \\<As...", "Save this request with another name", "saveas.bmp", 248},
    {"cmdSave", "\\<Save", "Save this request", "save.bmp", 247},
    {"cmdSQL", "Show S\\<QL...", "View the SQL code to run this request", "sql.bmp", 0},
    {"cmdHelp", "\\<Help...", "Access Help", "help2.bmp", 0},
    {"chkPin", "", "", "pinin.bmp", 998},
    {"cmdHide", "", "Roll-up the workbench", "wbup.gif", 999},
    {"cmdClose", "\\<Close", "Close the request and return to the Request Manager", "close.bmp", 0},
    {"cmdSetup", "Page Setup...", "", "", 0},
    {"cmdBrowseData", "\\<View Data...", "Preview this request", "preview.bmp", 245},
}};

// The button bar's layout. Its members come in runs that stay together (the verbs, the Template, Save to
// Close, Help, and the run at the right edge), every member at its own size. The runs go from the left in
// one row while the bar is wide enough; a run that does not fit starts a new row under it, and the run at
// the right edge ends the last row, 5 pixels in, or stands in a row of its own. A separator that would
// begin a row is left out.
struct BarItem {
  int width = 0, height = 0;
  bool separator = false;  // spans its row's height less 4
  bool top = false;        // stands at its row's top (2 pixels from the bar's); else centred in the row
};
struct BarRun {
  std::vector<BarItem> items;
  bool atRightEdge = false;
};
struct BarPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool shown = true;
};
struct BarLayout {
  std::vector<std::vector<BarPlace>> runs;  // as the runs were given
  int rows = 0;
  int height = 0;  // of the whole bar
};
BarLayout layOutBar(const std::vector<BarRun>& runs, int width);

}  // namespace workbench
