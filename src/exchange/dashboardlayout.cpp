#include "exchange/dashboardlayout.h"

#include <algorithm>

namespace exchange {

DashArrangement arrangeCharts(int n, const DashArea& a, int maxperrow, int orientation) {
  DashArrangement out;
  if (n <= 0) return out;
  const int W = a.width, H = a.height, T = a.buttonTop, B = a.buttonHeight;
  if (n == 1) {
    out.layoutShown = false;
    out.charts.push_back({1, B + 5, W - 2, H - (B + 5)});
    return out;
  }
  const bool sideBySide = orientation == 1;
  const int k = sideBySide ? std::max(1, maxperrow) : 1;
  // The rows share the area below the first row's top, so that every chart stands inside the window.
  const int rows = (n + k - 1) / k;
  const int firstTop = T + B + 2;
  const int height = std::max(0, H - firstTop) / rows;
  const int share = sideBySide ? W / k : W;  // whole pixels, so that k charts fit in a row
  int top = firstTop, left = 0;
  for (int i = 0; i < n; ++i) {
    if (left + share > W) {
      left = 0;
      top += height;
    }
    out.charts.push_back({left, top, share, height});
    left += share;
  }
  return out;
}

}  // namespace exchange
