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
  const int k = std::max(1, maxperrow);
  // The height shares the window among n / k rows, the fraction kept: two charts three across stand
  // one and a half times the window high.
  const int height = static_cast<int>((H - B + 5) / (static_cast<double>(n) / k));
  const int share = W / k;  // whole pixels, so that k charts fit in a row
  int top = T + B + 2;
  if (orientation == 1) {
    int left = 0, lastHeight = 0;
    for (int i = 0; i < n; ++i) {
      if (left + share > W) {
        left = 0;
        top += lastHeight;
      }
      out.charts.push_back({left, top, share, height});
      left += share;
      lastHeight = height;
    }
  } else {
    for (int i = 0; i < n; ++i) {
      out.charts.push_back({0, top, W, height});
      top += height;
    }
  }
  return out;
}

}  // namespace exchange
