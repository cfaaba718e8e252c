/*
 * Works out what the Workbench shows from plain arguments and keeps no state between calls. The
 * bar's layout takes two passes over the runs: the first gives them a row and a starting x, the
 * second turns these into a place for each member. The bar's height follows from the number of
 * rows the first pass used.
 */
#include "workbench/workbenchrules.h"

#include <algorithm>
#include <cstdio>

#include "model/textrules.h"

namespace workbench {

std::array<std::string, 6> creationCaptions() {
  return {"\\<Request Info", "Select \\<Data Items", "Select \\<Filters", "Select Sort and \\<Group Options",
          "Select \\<Output", "Cus\\<tom Processing"};
}

// The tests go from the widest down and are strict: 586 gets the longest captions, 585 the second
// set, and 450 or less the shortest.
std::array<std::string, 6> tabCaptions(int width) {
  if (width > 585)
    return {"Describe Request", "Select \\<Data Items", "\\<Filter Results", "Sort and \\<Group Results",
            "Specify \\<Output", "Cus\\<tom Processing"};
  if (width > 550)
    return {"Describe Req", "Select \\<Data", "\\<Filter Results", "Sort/\\<Group Results", "Specify \\<Output",
            "Cus\\<tom Processing"};
  if (width > 520)
    return {"Describe Req", "Select \\<Data", "\\<Filter Results", "Sort/\\<Group", "\\<Output Results",
            "Custom Processing"};
  if (width > 450)
    return {"Describe", "Select \\<Data", "\\<Filter Results", "Sort/\\<Group", "\\<Output", "Cus\\<tom Processing"};
  return {"Request", "\\<Data Items", "\\<Filter", "Srt/\\<Grp", "\\<Output", "Cus\\<tom"};
}

EnabledTabs enabledTabs(bool hasItems, std::string_view type) {
  EnabledTabs t;
  // Without data items all three flags stay false, whatever the type.
  if (!hasItems) return t;
  t.filters = t.output = true;
  using model::beginsWith;
  // These are prefix tests, so any type that starts with "X" has no sorts.
  t.sorts = !(beginsWith(type, "Cross") || beginsWith(type, "X") || beginsWith(type, "Form Fill"));
  return t;
}

int tabHelpTopic(int tab) {
  constexpr int topics[6] = {301, 275, 278, 290, 300, 89};
  // Tabs count from 1 and the array from 0: tab 3 reads topics[2], 278. Any other number gives 0.
  return tab >= 1 && tab <= 6 ? topics[tab - 1] : 0;
}

std::string rightAligned(int value) {
  char out[32];
  // Ten is a minimum width: 42 gets eight leading blanks, while -2147483648 takes eleven
  // characters and still fits the buffer.
  std::snprintf(out, sizeof out, "%10d", value);
  return out;
}

BarMenu barMenu(bool closeHasCaption, bool pinPressed, bool workbenchShown) {
  return {closeHasCaption ? "Hide Captions" : "Show Captions", pinPressed ? "Undock Workbench" : "Dock Workbench",
          workbenchShown ? "Hide Workbench" : "Show Workbench"};
}

namespace {

constexpr int kBarMargin = 2;   // round the bar's members
constexpr int kBarSpacing = 2;  // between two members, and between two rows
constexpr int kRightInset = 5;  // the roll-up button from the bar's right edge

int runWidth(const std::vector<BarItem>& items, size_t from) {
  int w = 0;
  // A gap goes only between members: widths 20, 6 and 20 make 50.
  for (size_t i = from; i < items.size(); ++i) w += (w ? kBarSpacing : 0) + items[i].width;
  return w;
}

}  // namespace

BarLayout layOutBar(const std::vector<BarRun>& runs, int width) {
  BarLayout out;
  int rowHeight = 0;
  for (const BarRun& r : runs)
    for (const BarItem& it : r.items)
      if (!it.separator) rowHeight = std::max(rowHeight, it.height);
  // Which row each run takes, and where it starts.
  struct Start {
    int row = 0, x = 0;
    size_t skip = 0;  // a separator at the head of a row is left out
  };
  std::vector<Start> starts(runs.size());
  int row = 0, x = kBarMargin;  // x: where the next run from the left may start
  const BarRun* right = nullptr;
  size_t rightIndex = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const BarRun& r = runs[i];
    if (r.atRightEdge) {
      right = &r, rightIndex = i;
      continue;
    }
    if (r.items.empty()) continue;
    // x is back at the margin only while nothing stands in the row. A run too wide for an empty
    // row therefore stays there instead of wrapping again.
    const bool rowEmpty = x == kBarMargin;
    const int w = runWidth(r.items, 0);
    // With width 100 and runs of 40 and 60, the second would end at 42 + 2 + 60 = 104, past 98, so
    // it starts row 1.
    if (!rowEmpty && x + kBarSpacing + w > width - kBarMargin) ++row, x = kBarMargin;
    Start& s = starts[i];
    s.row = row;
    s.skip = x == kBarMargin && r.items.front().separator ? 1 : 0;
    const int shownWidth = runWidth(r.items, s.skip);
    s.x = x == kBarMargin ? x : x + kBarSpacing;
    x = s.x + shownWidth;
  }
  if (right && !right->items.empty()) {
    const int w = runWidth(right->items, 0);
    Start& s = starts[rightIndex];
    // After the left runs on their last row when it has room; else a row of its own.
    if (x != kBarMargin && x + kBarSpacing + w > width - kRightInset) ++row;
    s.row = row;
    // A run wider than the bar starts at the left margin rather than at a negative x.
    s.x = std::max(kBarMargin, width - kRightInset - w);
  }
  out.rows = row + 1;
  // Every row has the height of the tallest non-separator: two rows of 24 give 4 + 48 + 2 = 54.
  out.height = 2 * kBarMargin + out.rows * rowHeight + row * kBarSpacing;
  out.runs.resize(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    const Start& s = starts[i];
    const int rowTop = kBarMargin + s.row * (rowHeight + kBarSpacing);
    int at = s.x;
    for (size_t k = 0; k < runs[i].items.size(); ++k) {
      const BarItem& it = runs[i].items[k];
      BarPlace p;
      // The skipped separator still gets an entry, so places and items keep the same index, but it
      // takes no width.
      if (k < s.skip) {
        p.shown = false;
        out.runs[i].push_back(p);
        continue;
      }
      p.x = at, p.width = it.width;
      // The clamp matters when the bar holds only separators and rowHeight is 0.
      p.height = it.separator ? std::max(0, rowHeight - 4) : it.height;
      p.y = it.top || it.separator ? rowTop + (it.separator ? 2 : 0) : rowTop + (rowHeight - p.height) / 2;
      out.runs[i].push_back(p);
      at += it.width + kBarSpacing;
    }
  }
  return out;
}

}  // namespace workbench
