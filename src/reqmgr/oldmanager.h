#pragma once
// The older request manager window (vxreqmgr of vxforms) without its widgets: the layout rule, the size
// it opens at, the layout settings it keeps in the user's row, the texts and visibility of its status
// and description bars, and the keys it traps while it is active. Its widget (oldmanagerwindow.cpp) only
// applies what these decide.

#include <string>
#include <utility>
#include <vector>

#include "reqmgr/reqmgrwindow.h"

namespace reqmgr::windows {

// What the layout reads: the window's size, the bars' heights (0 while hidden), the tree's rectangle,
// the list's left edge, which panes are shown, and the designed sizes of the action-pane controls.
struct FrameInput {
  int W = 0, H = 0;
  int S = 0;  // status bar height, 0 when hidden
  int D = 0;  // description bar height, 0 when the bars are hidden
  bool listExists = true;
  bool actionPanes = false;  // the action tree is visible
  bool listBarVisible = true, treeBarVisible = true;
  Rect tree{0, 0, 210, 0};
  int listLeft = 214;
  int treeBarLeft = 0;
  int hideButtonHeight = 20;
  int exportButtonHeight = 22;
};

struct FrameLayout {
  bool applied = false;  // false: the list is missing and nothing moves
  int W = 0, H = 0;
  Rect list, tree, listBar, treeBar, status;
  // the action panes (meaningful while actionPanes)
  int hideButtonTop = 0, cboTreeTop = 0, buttonsTop = 0, actionListLabelTop = 0, actionListLabelLeft = 0;
  Rect shpAction, actionTree, actionList;
  bool actionListVisible = false;
};
inline constexpr int kActionListLeft = 214;
inline constexpr int kMinWidth = 300, kMinHeight = 100;

FrameLayout frameLayout(const FrameInput& in);

// The size the window opens with: with logon the stored size cut to the main screen and the stored
// state (0 normal, 1 minimised, 2 maximised); without logon maximised.
OpeningSize frameOpening(bool useLogin, int savedWidth, int savedHeight, int savedState, int screenWidth,
                         int screenHeight, int designWidth, int designHeight);

// The layout the window keeps for the user.
struct FrameSettings {
  bool toolbar = true, statusBar = true, descriptionBar = true, requestTree = true;
  int buttonStyle = 3, captionPosition = 4;  // of the toolbar's Run button
  int width = 0, height = 0, state = 0;      // the size is not kept while state is 2
  int listView = 3;
};
// The ten fields in the order they are written; the two size fields are left out while maximised.
std::vector<UserField> frameUserFields(const FrameSettings& s);

// The toolbar buttons' look: style 1 text, 2 image, 3 both; caption position 2 right, 4 below.
struct ButtonLook {
  int style = 3, position = 4, width = 60;
};
// With logon the stored codes; a stored value outside the codes (the live window keeps 1/0 flags in
// the same fields) is taken as the default.
ButtonLook buttonLook(bool useLogin, double storedStyle, double storedPosition);

// The status bar's three panels.
std::vector<std::string> statusTexts(int requestCount, std::string_view user, std::string_view preference);
struct StatusBarState {
  bool visible = true, toolTicked = true, toolVisible = true;
};
StatusBarState statusBarState(bool useLogin, bool mayShow, bool stored);
bool descriptionBarsVisible(bool useLogin, bool mayShow, bool stored);

// The keys trapped while the window is active: the key code (A to Z as 65 to 90, F1 on as 112 on) and
// the shift state (2 Ctrl, 4 Alt, 0 none).
const std::vector<std::pair<int, int>>& trappedKeys();
bool isTrapped(int code, int shift);

}  // namespace reqmgr::windows
