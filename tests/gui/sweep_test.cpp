// The pointer sweep: the windows of the main roads under a pointer that crosses each on a 30-pixel grid and
// rests on every widget, with their menus opened and closed. The program must stay up, keep answering, and
// write no Qt warning of recursion or of a widget without a parent window.
#include <algorithm>

#include "guitest.h"

namespace guitest {
namespace {

class PointerSweep : public GuiTest {
 protected:
  // The grid, then the centre of every widget of W; WHAT names the window in a failure.
  void sweep(Window w, const std::string& what) {
    SCOPED_TRACE(what);
    const Rect r = geometry(w);
    ASSERT_FALSE(r.empty()) << what << " is not shown";
    for (int y = r.y + 2; y < r.y + r.height && running(); y += 30)
      for (int x = r.x + 2; x < r.x + r.width && running(); x += 30) moveTo({x, y});
    for (const Widget& g : widgets(w)) {
      if (!running()) break;
      if (r.contains(g.rect.centre())) moveTo(g.rect.centre());
    }
    expectHealthy("the sweep over " + what);
  }

  // The open menu's entries (a popup of the program), none when no menu is open.
  std::vector<Widget> openMenu() {
    std::vector<Widget> out;
    for (const Widget& g : widgets())
      if (g.kind == "action" && g.base == "QMenu") out.push_back(g);
    return out;
  }

  // Every menu of W's menu bar opens on a click, its entries under the pointer, and closes with Esc.
  void menus(Window w, const std::string& what) {
    std::vector<Widget> bar;
    for (const Widget& g : widgets(w))
      if (g.kind == "action" && g.base == "QMenuBar" && g.enabled) bar.push_back(g);
    for (const Widget& entry : bar) {
      SCOPED_TRACE(what + ", menu " + entry.label());
      click(entry);
      if (!waitFor([&] { return !openMenu().empty(); })) {
        ADD_FAILURE() << "the menu " << entry.label() << " does not open";
        continue;
      }
      for (const Widget& item : openMenu()) moveTo(item.rect.centre());
      // A submenu the pointer opened closes first.
      for (int i = 0; i < 3 && !openMenu().empty(); ++i) key("Escape");
      EXPECT_TRUE(waitFor([&] { return openMenu().empty(); })) << "Esc leaves the menu " << entry.label() << " open";
      expectHealthy("after the menu " + entry.label() + " of " + what);
      if (!running()) return;
    }
  }
};

// The request manager with each pane of its View menu, its menus, and the Select Type of New Request
// window with each of its pages.
TEST_F(PointerSweep, RequestManagerItsPanesItsMenusAndTheNewRequestWindow) {
  ASSERT_TRUE(startLoggedOn());
  Window manager = windowMatching("^Request Manager");
  sweep(manager, "the request manager");
  menus(manager, "the request manager");
  for (std::string pane : {"Batch Folders", "Dashboards", "Export Folders", "Import Folders", "Request Tree"}) {
    SCOPED_TRACE(pane);
    click(widget(manager, "View", "action"));
    ASSERT_TRUE(waitFor([&] { return !openMenu().empty(); }));
    click(widget(0, pane, "action"));
    ASSERT_TRUE(waitFor([&] { return openMenu().empty(); }));
    sweep(manager, "the request manager's pane " + pane);
    if (!running()) return;
  }
  click(widget(manager, "New", "QToolButton"));
  Window choose = window("Select Type of New Request");
  ASSERT_NE(choose, 0u);
  for (std::string kind : {"Detail", "Summary", "Cross-Tab", "Labels", "Form Filler"}) {
    click(widget(choose, kind, "tab"));
    sweep(choose, "Select Type of New Request, " + kind);
    if (!running()) return;
  }
  click(widget(choose, "Cancel", "QPushButton"));
  EXPECT_TRUE(waitGone(choose));
  expectHealthy("after Cancel");
}

// A new request of each kind that New offers: its design preview, each tab of its Workbench, and the
// dialogs of the preview's buttons.
class NewRequestSweep : public PointerSweep, public ::testing::WithParamInterface<const char*> {};

TEST_P(NewRequestSweep, DesignPreviewWorkbenchTabsAndDialogs) {
  const std::string kind = GetParam();
  ASSERT_TRUE(startLoggedOn());
  ASSERT_TRUE(chooseNewRequest(kind));
  if (kind == "Labels") {
    // A label request asks for its label stock first.
    Window stock = window("Label Type");
    ASSERT_NE(stock, 0u);
    sweep(stock, "Label Type");
    click(widget(stock, "OK", "QPushButton"));
  }
  Window preview = windowMatching("^Design Preview");
  Window workbench = windowMatching("^Workbench");
  ASSERT_NE(preview, 0u);
  ASSERT_NE(workbench, 0u);
  shot("opened");
  sweep(preview, kind + " design preview");
  ASSERT_TRUE(activate(workbench));
  std::vector<std::string> tabs;
  for (const Widget& g : widgets(workbench))
    if (g.kind == "tab" && g.enabled) tabs.push_back(g.label());
  EXPECT_GE(tabs.size(), 2u);
  for (const std::string& tab : tabs) {
    ASSERT_TRUE(activate(workbench));
    click(widget(workbench, tab, "tab"));
    sweep(workbench, kind + " Workbench, tab " + tab);
    if (!running()) return;
  }
  for (std::string button : {"Show SQL...", "Page Setup..."}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(activate(preview));
    std::optional<Widget> b =
        findWidget(preview, [&](const Widget& g) { return g.label() == button && g.enabled; }, 50);
    if (!b) continue;  // not offered for this kind
    std::vector<Window> before = windows();
    click(*b);
    Window dialog = newWindow(before);
    if (!dialog) continue;
    sweep(dialog, kind + ", " + button);
    ASSERT_TRUE(activate(dialog));
    key("Escape");
    EXPECT_TRUE(waitGone(dialog)) << "Esc leaves " << button << " open";
    expectHealthy("after closing " + button);
    if (!running()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, NewRequestSweep,
                         ::testing::Values("Detail", "Summary", "Cross-Tab", "Labels", "Form Filler"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !isalnum(c); }),
                                      name.end());
                           return name;
                         });

}  // namespace
}  // namespace guitest
