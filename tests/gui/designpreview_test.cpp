// The design preview under a real pointer: every band of SALES BY MAKE's preview lights up under the mouse,
// and dialogs closed over it, without the program going down.
#include "guitest.h"

#include <algorithm>
#include <map>

namespace guitest {
namespace {

class DesignPreview : public GuiTest {
 protected:
  // The request manager, folder Sales, SALES BY MAKE, Edit: the design preview (the Workbench opens too).
  Window openSalesByMake() {
    if (!startLoggedOn()) return 0;
    Window manager = windowMatching("^Request Manager");
    click(widget(manager, "Sales", "item"));
    click(widget(manager, "SALES BY MAKE", "item"));
    click(widget(manager, "Edit", "QToolButton"));
    windowMatching("^Workbench for SALES BY MAKE");
    return windowMatching("^Design Preview for SALES BY MAKE");
  }
  // The bands of the preview: the panels directly on its preview surface.
  std::vector<Widget> bands(Window preview) {
    std::vector<Widget> out, all = widgets(preview);
    for (const Widget& w : all)
      if (w.name == "Preview") {
        for (const Widget& b : all)
          if (b.kind.rfind("workbench::cnt", 0) == 0 && b.name != "Preview" && w.rect.contains(b.rect.centre()) &&
              b.rect.width > w.rect.width * 9 / 10)
            out.push_back(b);
        break;
      }
    return out;
  }
};

// The pointer crosses every band from top to bottom and rests on each (and on each item of a band), as a
// person's does; the band lights up and shows its title each time it is entered.
TEST_F(DesignPreview, APointerOverEveryBandLeavesTheProgramRunning) {
  Window preview = openSalesByMake();
  ASSERT_NE(preview, 0u);
  std::vector<Widget> all = bands(preview);
  ASSERT_GE(all.size(), 8u) << "title, filter, sorts, page header, group header, detail, group footer, summary";
  for (const Widget& band : all) {
    SCOPED_TRACE(band.name);
    for (int y = band.rect.y + 1; y < band.rect.y + band.rect.height; y += 6) {
      moveTo({band.rect.x + 20, y});
      moveTo({band.rect.x + band.rect.width / 2, y});
      moveTo({band.rect.x + band.rect.width - 20, y});
    }
    expectHealthy("over the band " + band.name);
    if (band.name == "Detail") shot("over-detail");
    if (!running()) break;
  }
  // Over every item of every band.
  for (const Widget& item : widgets(preview))
    if (item.base == "QFrame" && item.kind.rfind("workbench::lbl", 0) == 0) moveTo(item.rect.centre());
  expectHealthy("over the items");
}

// Each dialog of the preview's buttons opens, is moved over the bands, and is closed with Esc while the
// pointer rests on it above a band: the band comes under the mouse as the dialog goes.
TEST_F(DesignPreview, ClosingADialogOverTheBandsLeavesTheProgramRunning) {
  Window preview = openSalesByMake();
  ASSERT_NE(preview, 0u);
  const std::vector<Widget> all = bands(preview), shown = widgets(preview);
  ASSERT_GE(all.size(), 8u);
  for (const Widget& band : all) {
    // A point of the band where none of its items lies: there its title comes under the mouse.
    std::optional<Point> free;
    for (int x = band.rect.x + band.rect.width - 10; x > band.rect.x && !free; x -= 10) {
      Point p{x, band.rect.y + band.rect.height / 2};
      bool onItem = std::any_of(shown.begin(), shown.end(), [&](const Widget& w) {
        return w.kind.find("lbl") != std::string::npos && w.rect.contains(p);
      });
      if (!onItem) free = p;
    }
    if (!free) continue;
    // The Workbench's tab of a band lights the band up and shows its title without the mouse.
    static const std::map<std::string, std::string> tabOfBand = {
        {"Title", "Request"}, {"Detail", "Data Items"}, {"Filters", "Filter"}, {"Sorts", "Srt/Grp"}};
    for (const std::string& button : {"Show SQL...", "Page Setup..."}) {
      SCOPED_TRACE(band.name + ", " + button);
      if (auto tab = tabOfBand.find(band.name); tab != tabOfBand.end()) {
        Window workbench = windowMatching("^Workbench for ");
        ASSERT_TRUE(activate(workbench));
        click(widget(workbench, tab->second, "tab"));
      }
      std::vector<Window> before = windows();
      click(widget(preview, button, "QPushButton"));
      Window dialog = newWindow(before);
      if (!dialog) return;
      // The dialog's top left corner a little above and left of the point, the pointer on the dialog there.
      ASSERT_TRUE(moveWindow(dialog, {free->x - 30, free->y - 20}));
      moveTo(*free);
      ASSERT_TRUE(activate(dialog));
      key("Escape");
      EXPECT_TRUE(waitGone(dialog)) << "Esc leaves the dialog open";
      expectHealthy("after closing " + button + " over " + band.name);
      if (!running()) return;
    }
  }
}

}  // namespace
}  // namespace guitest
