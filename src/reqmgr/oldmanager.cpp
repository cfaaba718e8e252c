/*
 * Turns plain sizes, flags and stored settings into the rectangles, field values, texts and
 * visibility that the older request manager window applies. No function here touches a widget or
 * keeps state between calls, so a result depends on the arguments alone. Steps depend on order
 * only inside frameLayout, where the action panes are stacked downwards and later lines read
 * positions set by earlier ones. Stored values that are missing or out of range are replaced by
 * defaults instead of being reported.
 */
#include "reqmgr/oldmanager.h"

#include <algorithm>

#include "shell/text.h"

namespace reqmgr::windows {

FrameLayout frameLayout(const FrameInput& in) {
  FrameLayout o;
  if (!in.listExists) return o;
  o.applied = true;
  // A window smaller than the minimum is still laid out at 300 by 100, so W and H in the result
  // can exceed the real window.
  o.W = std::max(in.W, kMinWidth);
  o.H = std::max(in.H, kMinHeight);
  const int W = o.W, H = o.H, S = in.S, D = in.D;
  o.tree = in.tree;
  o.listBar.y = o.treeBar.y = 0;
  o.list.x = in.listLeft;
  o.list.w = W - in.tree.w;
  o.list.h = H - S - D;
  int exportTop = 0;
  if (in.actionPanes) {
    // With H 600, S 23, D 20 and in.tree.y 0 the tree is 400 - 43 = 357 high, the hide button sits
    // at 359, the action tree starts at 380 and exportTop is 558.
    o.tree.h = H * 2 / 3 - S - D;
    o.hideButtonTop = in.tree.y + o.tree.h + 2;
    o.shpAction = Rect{0, o.hideButtonTop - 1, W - 2, 1};
    o.cboTreeTop = o.hideButtonTop;
    o.actionTree.y = o.hideButtonTop + in.hideButtonHeight + 1;
    o.actionTree.h = H - S - D - o.actionTree.y;
    exportTop = o.actionTree.y + o.actionTree.h + 1;
    o.buttonsTop = exportTop;
    o.actionListVisible = true;
  } else {
    o.tree.h = o.list.h;
  }
  o.status = Rect{0, H - 23, W, S};
  o.list.y = in.listBarVisible ? D + 1 : 0;
  o.tree.y = in.treeBarVisible ? D + 1 : 0;
  o.tree.x = in.treeBarLeft;
  o.treeBar = Rect{in.treeBarLeft, 0, o.tree.w, D};
  o.listBar = Rect{o.list.x, 0, o.list.w - 2, D};
  if (o.actionListVisible) {
    Rect& l = o.actionList;
    l.y = o.actionTree.y + 1;
    l.h = (exportTop + in.exportButtonHeight) - l.y;
    // The buttons' height reaches past the bars below: the list stops at the status bar (or the window's
    // bottom while it is hidden) rather than covering it.
    l.h = std::min(l.h, (S > 0 ? o.status.y : H) - l.y);
    l.x = kActionListLeft;
    l.w = o.list.x + o.list.w - kActionListLeft;
    // Needs the list.y set above. Continuing the example, list.y is 21 and the dividing line is at
    // 358, so the list gets 335 and ends two pixels above the line.
    o.list.h = o.shpAction.y - (o.list.y + 2);
    o.actionListLabelTop = o.shpAction.y + 1;
    o.actionListLabelLeft = l.x;
    o.buttonsTop = o.hideButtonTop;
    o.actionTree.h = l.h - 1;
  }
  return o;
}

OpeningSize frameOpening(bool useLogin, int savedWidth, int savedHeight, int savedState, int screenWidth,
                         int screenHeight, int designWidth, int designHeight) {
  if (!useLogin) return {designWidth, designHeight, 2};
  OpeningSize s;
  // A stored size of zero or less counts as not stored and gives the designed size.
  s.width = std::min(screenWidth, savedWidth > 0 ? savedWidth : designWidth);
  s.height = std::min(screenHeight, savedHeight > 0 ? savedHeight : designHeight);
  s.state = savedState >= 0 && savedState <= 2 ? savedState : 0;
  return s;
}

std::vector<UserField> frameUserFields(const FrameSettings& s) {
  std::vector<UserField> f = {
      {"lg_toolbar", userFieldValue('L', s.toolbar), 'L'},
      {"lg_statbar", userFieldValue('L', s.statusBar), 'L'},
      {"lg_dbar", userFieldValue('N', s.descriptionBar), 'N'},
      {"lg_reqtree", userFieldValue('M', s.requestTree), 'M'},
      {"lg_btnstyl", rt::Value::number(s.buttonStyle), 'N'},
      {"lg_cappos", rt::Value::number(s.captionPosition), 'N'},
      {"lg_wHeight", rt::Value::number(s.height), 'N'},
      {"lg_wWidth", rt::Value::number(s.width), 'N'},
      {"lg_wState", rt::Value::number(s.state), 'N'},
      {"lg_lstview", rt::Value::number(s.listView), 'N'},
  };
  if (s.state == 2)
    std::erase_if(f, [](const UserField& u) {
      const std::string_view n = u.name;
      return n == "lg_wHeight" || n == "lg_wWidth";
    });
  return f;
}

ButtonLook buttonLook(bool useLogin, double storedStyle, double storedPosition) {
  ButtonLook b;
  if (useLogin) {
    const int style = static_cast<int>(storedStyle);
    const int position = static_cast<int>(storedPosition);
    // The comparison with the stored double rejects fractions: 2.5 truncates to 2, differs from it
    // and becomes 3.
    b.style = style >= 1 && style <= 3 && style == storedStyle ? style : 3;
    b.position = (position == 2 || position == 4) && position == storedPosition ? position : 4;
  }
  // An image-only button is 30 wide whatever its caption position.
  b.width = b.style == 2 ? 30 : b.position == 2 ? 70 : 60;
  return b;
}

std::vector<std::string> statusTexts(int requestCount, std::string_view user, std::string_view preference) {
  using shell::text::trimAll;
  return {"Request(s): " + std::to_string(requestCount), "User: " + std::string(trimAll(user)),
          "Preference: " + std::string(trimAll(preference))};
}

StatusBarState statusBarState(bool useLogin, bool mayShow, bool stored) {
  if (!useLogin) return {};
  if (!mayShow) return {false, false, false};
  return {stored, stored, true};
}

bool descriptionBarsVisible(bool useLogin, bool mayShow, bool stored) { return !useLogin || (mayShow && stored); }

const std::vector<std::pair<int, int>>& trappedKeys() {
  static const std::vector<std::pair<int, int>> keys = {{70, 4},  {86, 4}, {84, 4}, {72, 4}, {119, 0}, {120, 0},
                                                        {82, 2},  {73, 2}, {78, 2}, {69, 2}, {67, 2},  {66, 2}};
  return keys;
}

// Code and shift must both match exactly, so Ctrl and Alt held together (6) match neither the 2
// nor the 4 entries.
bool isTrapped(int code, int shift) {
  const auto& k = trappedKeys();
  return std::find(k.begin(), k.end(), std::pair{code, shift}) != k.end();
}

}  // namespace reqmgr::windows
