// The request editor's two windows under a real window manager: the floating Workbench stands above its
// design preview when the editor opens, after a click on the preview, after a dialog over it and after
// Run; Run after Run leaves one Workbench, not one more hidden one each time; and at the size it opens
// with, every tab of the Workbench shows its controls whole on a 1600 by 1000 screen.
#include <algorithm>
#include <regex>
#include <sstream>

#include "guitest.h"

namespace guitest {
namespace {

class WorkbenchWindows : public GuiTest {
 protected:
  // The windows the window manager manages, from the bottom of its stack to the top.
  std::vector<Window> stacking() {
    const kvtest::ProgramRun r = kvtest::runProgram("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}, environment());
    std::vector<Window> out;
    const std::regex id("0x[0-9a-fA-F]+");
    for (std::sregex_iterator it(r.output.begin(), r.output.end(), id), end; it != end; ++it)
      out.push_back(static_cast<Window>(std::stoul(it->str(), nullptr, 16)));
    return out;
  }
  // Whether window A stands above window B in the stack.
  bool above(Window a, Window b) {
    const std::vector<Window> s = stacking();
    auto at = [&](Window w) { return std::find(s.begin(), s.end(), w) - s.begin(); };
    return std::find(s.begin(), s.end(), a) != s.end() && std::find(s.begin(), s.end(), b) != s.end() && at(a) > at(b);
  }
  // The program's top-level windows whose title matches PATTERN, shown or not: every window the display
  // holds, as xwininfo lists its tree.
  int windowsTitled(const std::string& pattern) {
    const kvtest::ProgramRun r = kvtest::runProgram("xwininfo", {"-root", "-tree"}, environment());
    const std::regex titled("0x[0-9a-fA-F]+ \"(" + pattern + ")[^\"]*\"");
    int n = 0;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
      if (std::regex_search(line, titled)) ++n;
    return n;
  }
  // The request manager, folder Sales, SALES BY MAKE, Edit: the design preview; the Workbench floats.
  bool openSalesByMake() {
    if (!startLoggedOn()) return false;
    Window manager = windowMatching("^Request Manager");
    click(widget(manager, "Sales", "item"));
    click(widget(manager, "SALES BY MAKE", "item"));
    click(widget(manager, "Edit", "QToolButton"));
    return editorWindows();
  }
  // The editor's two windows, waited for.
  bool editorWindows() {
    workbench = windowMatching("^Workbench for SALES BY MAKE");
    preview = windowMatching("^Design Preview for SALES BY MAKE");
    return workbench && preview;
  }
  // A point of the design preview that the Workbench does not cover.
  Point uncovered() {
    const Rect p = geometry(preview), w = geometry(workbench);
    for (Point at : {Point{p.x + 30, p.y + p.height - 30}, Point{p.x + 30, p.y + 80}, Point{p.x + p.width - 30, p.y + p.height - 30}})
      if (!w.contains(at)) return at;
    return {p.x + 5, p.y + p.height - 5};
  }
  void expectWorkbenchOnTop(const std::string& when) {
    EXPECT_TRUE(waitFor([&] { return above(workbench, preview); })) << "the Workbench is behind the design preview " << when;
  }

  Window workbench = 0, preview = 0;
};

TEST_F(WorkbenchWindows, TheWorkbenchStaysAboveItsDesignPreviewAndRunLeavesOneOfIt) {
  ASSERT_TRUE(openSalesByMake());
  expectWorkbenchOnTop("at the opening");
  shot("opened");

  clickAt(uncovered());
  expectWorkbenchOnTop("after a click on the preview");

  std::vector<Window> before = windows();
  click(widget(preview, "Page Setup...", "QPushButton"));
  Window dialog = newWindow(before);
  ASSERT_NE(dialog, 0u);
  EXPECT_TRUE(above(dialog, workbench)) << "the dialog opens in front";
  key("Escape");
  ASSERT_TRUE(waitGone(dialog));
  expectWorkbenchOnTop("after the dialog");

  // Run writes the PDF and the editor comes back, twice.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const Window former = preview;
    click(widget(preview, "Run", "QPushButton"));
    ASSERT_TRUE(waitGone(former));
    ASSERT_TRUE(editorWindows());
    expectWorkbenchOnTop("after Run");
    EXPECT_TRUE(waitFor([&] { return windowsTitled("Workbench for") == 1; }))
        << windowsTitled("Workbench for") << " Workbench windows on the display";
    EXPECT_EQ(windowsTitled("Design Preview for"), 1);
  }
  expectHealthy("after two runs");
}

// At the size it opens with (no size of the user's stored yet), every tab of the Workbench holds its
// controls inside the window, no two buttons over each other, and its tab bar shows every caption.
TEST_F(WorkbenchWindows, AtItsFirstOpeningEveryTabOfTheWorkbenchIsWhole) {
  ASSERT_TRUE(openSalesByMake());
  const Rect w = geometry(workbench);
  EXPECT_GE(w.width, 440);
  EXPECT_GE(w.height, 282);
  std::vector<Widget> tabs;
  for (const Widget& x : widgets(workbench))
    if (x.kind == "tab") tabs.push_back(x);
  ASSERT_EQ(tabs.size(), 6u);
  for (const Widget& tab : tabs) EXPECT_TRUE(w.contains({tab.rect.x + tab.rect.width - 1, tab.rect.y})) << tab.label();
  for (const Widget& tab : tabs) {
    if (!tab.enabled) continue;
    SCOPED_TRACE(tab.label());
    click(tab);
    waitFor([&] { return findWidget(workbench, [&](const Widget& t) { return t.kind == "tab" && t.label() == tab.label() && t.checked; }, 1).has_value(); }, 50);
    std::vector<Widget> shown;
    for (const Widget& x : widgets(workbench))
      if (x.kind != "tab" && x.kind != "item" && x.kind != "action" && !x.rect.empty()) shown.push_back(x);
    for (const Widget& x : shown) {
      const bool inside = x.rect.x >= w.x && x.rect.y >= w.y && x.rect.x + x.rect.width <= w.x + w.width &&
                          x.rect.y + x.rect.height <= w.y + w.height;
      EXPECT_TRUE(inside) << x.kind << " " << x.name << " \"" << x.label() << "\" reaches past the Workbench";
    }
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const Widget &a = shown[i], &b = shown[j];
        if (!a.is("QAbstractButton") && !a.is("QPushButton") && !a.is("QCheckBox")) continue;
        if (!b.is("QAbstractButton") && !b.is("QPushButton") && !b.is("QCheckBox")) continue;
        const bool overlap = a.rect.x < b.rect.x + b.rect.width && b.rect.x < a.rect.x + a.rect.width &&
                             a.rect.y < b.rect.y + b.rect.height && b.rect.y < a.rect.y + a.rect.height;
        EXPECT_FALSE(overlap) << a.name << " over " << b.name;
      }
    shot("tab-" + std::to_string(&tab - &tabs[0] + 1));
  }
  expectHealthy("after every tab");
}

// New > Detail, four items, a filter (Make like Audi), a group on Make and Save As, on the harness's screen:
// after every step the Workbench stands above the design preview, and the preview's grand total of Sale
// Amount is the total of the rows it shows (one group: the one the footer shows), not 0.
TEST_F(WorkbenchWindows, ANewDetailRequestWalkedToSaveAsKeepsTheWorkbenchInFront) {
  ASSERT_TRUE(startLoggedOn());
  ASSERT_TRUE(chooseNewRequest("Detail"));
  preview = windowMatching("^Design Preview");
  workbench = windowMatching("^Workbench");
  ASSERT_TRUE(preview && workbench);
  expectWorkbenchOnTop("at the opening");
  // A dialog a step puts up (a question, the group options) is answered with Enter.
  auto answerDialogs = [&](const std::vector<Window>& before, const std::string& step) {
    for (;;) {
      Window dialog = 0;
      waitFor([&] {
        for (Window w : windows())
          if (std::find(before.begin(), before.end(), w) == before.end() && w != preview && w != workbench) dialog = w;
        return dialog != 0;
      }, 100);
      if (!dialog) break;
      shot("dialog-" + step);
      ASSERT_TRUE(activate(dialog));
      key("Return");
      ASSERT_TRUE(waitGone(dialog)) << step;
      expectWorkbenchOnTop("after the dialog of " + step);
    }
  };
  auto tab = [&](const std::string& prefix) {
    std::optional<Widget> t = findWidget(workbench, [&](const Widget& g) { return g.kind == "tab" && g.label().find(prefix) != std::string::npos; });
    ASSERT_TRUE(t.has_value()) << prefix;
    click(*t);
  };
  // The first row of a list of the Workbench (by the list's object name), waited for.
  auto firstRow = [&](const std::string& list) -> std::optional<Widget> {
    const Widget l = named(workbench, list);
    return findWidget(workbench, [&](const Widget& g) { return g.kind == "item" && l.rect.contains(g.rect.centre()) && g.enabled; });
  };

  // Items go over as a person picks them from the keyboard: into the list, the first letters, Ins.
  auto pick = [&](const std::string& list, const std::string& item, const std::string& step) {
    std::optional<Widget> row = firstRow(list);
    ASSERT_TRUE(row.has_value()) << step;
    click(*row);
    type(item);
    const std::vector<Window> before = windows();
    key("Insert");
    answerDialogs(before, step);
    expectWorkbenchOnTop("after " + step);
  };
  tab("Data");
  for (const char* item : {"Make", "Model", "Sale Date", "Sale Amount"}) pick("List1", item, std::string("adding ") + item);
  EXPECT_EQ(named(workbench, "lblItemsSel").label(), "4");

  // A filter: Make equal to Audi, through the line editor of the Filters tab, stored with Enter.
  tab("Filter");
  {
    const std::vector<Window> before = windows();
    click(named(workbench, "cmdAdd"));
    click(named(workbench, "cboItem"));
    type("Make");
    key("Return");
    click(named(workbench, "txtValue"));
    type("Audi");
    click(named(workbench, "cmdAccept"));
    answerDialogs(before, "a filter");
    EXPECT_TRUE(findWidget(preview, [](const Widget& g) { return g.label().find("Audi") != std::string::npos; }))
        << "the filter band shows the stored line";
    expectWorkbenchOnTop("after the filter");
  }

  tab("Sort");
  pick("List1", "Make", "sorting by Make");
  {
    const std::vector<Window> before = windows();
    click(named(workbench, "cmdGroup"));
    answerDialogs(before, "grouping");
    expectWorkbenchOnTop("after grouping");
  }

  {
    const std::vector<Window> before = windows();
    click(widget(preview, "Save As...", "QPushButton"));
    Window saveAs = newWindow(before);
    ASSERT_NE(saveAs, 0u);
    ASSERT_TRUE(activate(saveAs));
    type("WALKED");
    key("Tab");
    type("Sales walked through");
    shot("save-as");
    key("Return");
    EXPECT_TRUE(waitGone(saveAs));
    answerDialogs(before, "Save As");
    expectWorkbenchOnTop("after Save As");
  }
  // The Sale Amount total of the group footer (the sample holds one group) and of the grand totals band.
  auto totalIn = [&](const std::string& band) {
    std::string out;
    const std::vector<Widget> all = widgets(preview);
    for (const Widget& b : all)
      if (b.name == band)
        for (const Widget& t : all)
          if (t.name == "lblasum4" && b.rect.contains(t.rect.centre()))
            for (const Widget& text : all)
              if (text.is("QLabel") && t.rect.contains(text.rect.centre()) && !text.label().empty()) out = text.label();
    return out;
  };
  std::string footer, grand;
  EXPECT_TRUE(waitFor([&] {
    footer = totalIn("cntGroupFooter1"), grand = totalIn("Summary");
    return !grand.empty() && grand == footer;
  })) << "group total " << footer << ", grand total " << grand;
  EXPECT_NE(grand.find_first_of("123456789"), std::string::npos) << grand;
  shot("walked");
  expectHealthy("after the walk");
}

}  // namespace
}  // namespace guitest
