#pragma once
// Where the dashboard window puts its charts: with the window's inner width and height and the Close
// button's top and height, one chart fills the window below the buttons; more are laid out `maxperrow`
// across (orientation 1) or one a row (any other orientation), in the order they were added, the rows
// sharing the height below the first row's top so that no chart reaches past the window's bottom.

#include <vector>

namespace exchange {

struct DashArea {
  int width = 0, height = 0;        // the window's inner size
  int buttonTop = 0, buttonHeight = 0;  // the Close button's
};

struct DashRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const DashRect&) const = default;
};

struct DashArrangement {
  std::vector<DashRect> charts;  // one per chart, in member order
  bool layoutShown = true;       // the "Layout" label and list
};

DashArrangement arrangeCharts(int charts, const DashArea& area, int maxperrow, int orientation);

}  // namespace exchange
