/*
 * Works out the request editor's tab, captions, window places, redraw state and file names from
 * plain values, with no state kept between calls. The two placement functions read settings as
 * text through a SettingReader, treat a blank one as not stored, turn the rest into bounded
 * numbers and then fit the rectangle to the main window's width and height.
 */
#include "workbench/editorrules.h"

#include <algorithm>
#include <cstdlib>

#include "model/textrules.h"
#include "runtime/expr/chars.h"

namespace workbench {

namespace {

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

// A stored "0" counts as stored; only blank text does not.
bool stored(const SettingReader& setting, std::string_view name) { return !trimmed(setting(name)).empty(); }
int number(const SettingReader& setting, std::string_view name) { return storedNumber(setting(name)); }

// Keeps a window's left and top inside the main window, as far as its size allows.
void pullBack(WindowRect& w, WindowRect main) {
  // With a main width of 1000, a window 300 wide at 900 moves to 700; one wider than the main
  // window goes to 1.
  if (w.left + w.width > main.width) w.left = std::max(1, main.width - w.width);
  if (w.top + w.height > main.height) w.top = std::max(1, main.height - w.height);
}

}  // namespace

int firstTab(std::string_view page, int pnTab) {
  // Capitalising first lets "DATA ITEMS" match "Data Item" below.
  const std::string p = model::properCase(trimmed(page));
  using model::beginsWith;
  if (beginsWith(p, "Filter") || beginsWith(p, "Joins")) return 3;
  if (beginsWith(p, "Data Item") || beginsWith(p, "Field")) return 2;
  if (beginsWith(p, "Sort")) return 4;
  if (beginsWith(p, "Output")) return 5;
  return pnTab;
}

EditorCaptions openingCaptions(std::string_view type, std::string_view name, std::string_view description) {
  const std::string t = trimmed(type), n = trimmed(name), d = trimmed(description);
  if (n.empty() && d.empty()) return {"Design Preview for " + t + " request", "Workbench for new " + t + " request"};
  return {"Design Preview for " + n + ": " + d, "Workbench for " + n + ": " + d};
}

// With a description, it leads and the name follows in brackets: name R1 and description Sales
// give "Design Preview for Sales (R1)", where openingCaptions gives "Design Preview for R1:
// Sales".
EditorCaptions requeryCaptions(std::string_view type, std::string_view name, std::string_view description) {
  const std::string t = trimmed(type), n = trimmed(name), d = trimmed(description);
  if (n.empty() && d.empty()) return {"Design Preview for " + t + " request", "Workbench for new " + t + " request"};
  if (d.empty()) return {"Design Preview for " + n, "Workbench for " + n};
  return {"Design Preview for " + d + " (" + n + ")", "Workbench for " + d + " (" + n + ")"};
}

int storedNumber(const std::string& text) {
  const std::string t = trimmed(text);
  const double v = std::strtod(t.c_str(), nullptr);
  // The limits come before the cast, as converting a double beyond the range of int is undefined.
  // "12abc" gives 12 and "1e9" gives 1000000.
  if (v > 1e6) return 1000000;
  if (v < -1e6) return -1000000;
  return static_cast<int>(v);
}

WindowRect centred(WindowRect window, WindowRect main) {
  window.left = main.left + (main.width - window.width) / 2;
  window.top = main.top + (main.height - window.height) / 2;
  return window;
}

DesignPlacement designPlacement(const SettingReader& setting, WindowRect current, WindowRect minimum,
                                WindowRect main) {
  DesignPlacement out;
  out.rect = current;
  // The stored height alone decides whether a stored place is used; width, top and left may each
  // be missing and then keep the value of `current`.
  if (model::sameName(setting("RequestMaximized"), "Yes") || !stored(setting, "RequestEditorHeight")) {
    out.maximised = true;
    out.rect = {0, 0, main.width, main.height};
    return out;
  }
  WindowRect& w = out.rect;
  // The minimum wins over the main window's limit. In a main window 600 high a stored 900 becomes
  // 580; in one 300 high a minimum of 400 stays 400, and the steps below deal with the overhang.
  w.height = std::max(minimum.height, std::min(number(setting, "RequestEditorHeight"), main.height - 20));
  if (stored(setting, "RequestEditorWidth"))
    w.width = std::max(minimum.width, std::min(number(setting, "RequestEditorWidth"), main.width - 20));
  if (stored(setting, "RequestEditorTop")) w.top = std::max(1, number(setting, "RequestEditorTop"));
  if (stored(setting, "RequestEditorLeft")) w.left = std::max(1, number(setting, "RequestEditorLeft"));
  if (w.height > main.height || w.width > main.width) w = centred(w, main);
  pullBack(w, main);
  return out;
}

WindowRect floatingPlacement(const SettingReader& setting, WindowRect current, int designedHeight, WindowRect main) {
  WindowRect w = current;
  if (stored(setting, "RequestWorkBenchHeight"))
    w.height = std::min(number(setting, "RequestWorkBenchHeight"), main.height);
  if (stored(setting, "RequestWorkBenchWidth"))
    w.width = std::min(number(setting, "RequestWorkBenchWidth"), main.width);
  // Keeps the top at least 100 above the main window's bottom edge: a stored 900 in a height of
  // 800 becomes 700. The left edge below keeps 300 in the same way.
  if (stored(setting, "RequestWorkBenchTop"))
    w.top = std::min(std::max(1, number(setting, "RequestWorkBenchTop")), main.height - 100);
  if (stored(setting, "RequestWorkBenchLeft"))
    w.left = std::min(std::max(1, number(setting, "RequestWorkBenchLeft")), main.width - 300);
  // In a main width of 1000, a window 500 wide at 700 is cut to 300 and centred at 350. Centring
  // moves the top as well, so the height check that follows sees the new top.
  if (w.left + w.width > main.width) {
    w.width = main.width - w.left;
    w = centred(w, main);
  }
  if (w.top + w.height > main.height) {
    if (w.top + 100 > main.height) w.height = designedHeight;
    w.height = main.height - w.top;
    w = centred(w, main);
  }
  return w;
}

RedrawState redrawState(bool hasItems, std::string_view outputType, int orientation, bool fitToPage,
                        int previousWidth, int windowWidth) {
  RedrawState s;
  const bool report = model::beginsWith(outputType, "Report");
  s.run = s.sql = hasItems;
  s.preview = hasItems && report;
  // An orientation other than 0, 1 or 2 keeps the width of the previous drawing.
  s.pageWidth = orientation == 0 || orientation == 1 ? 750 : orientation == 2 ? 1000 : previousWidth;
  s.fit = report ? fitToPage : true;
  // Must come after the orientation's choice, which it overrides: output that is not a report
  // takes the window's width.
  if (!report) s.pageWidth = windowWidth;
  return s;
}

std::string renamedFile(std::string_view path, std::string_view oldName, std::string_view newName) {
  const std::string from = trimmed(oldName), to = trimmed(newName);
  const size_t cut = path.find_last_of("/\\");
  const std::string folder(path.substr(0, cut == std::string_view::npos ? 0 : cut + 1));
  std::string base(path.substr(folder.size()));
  // An empty old name would match at every position without moving on, and the loop below would
  // not end.
  if (from.empty()) return folder + base;
  const std::string upperFrom = rt::chars::upper(from);
  std::string out;
  size_t at = 0;
  while (at < base.size()) {
    // Each match is replaced and stepped over, so a new name that contains the old one is not
    // replaced again: Sales to Sales2 turns "Sales/sales_old.txt" into "Sales/Sales2_old.txt".
    // Near the end substr is shorter than the old name and cannot match.
    if (rt::chars::upper(base.substr(at, from.size())) == upperFrom) {
      out += to;
      at += from.size();
    } else {
      out += base[at++];
    }
  }
  return folder + out;
}

}  // namespace workbench
