#include "platform/chartscale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/chart.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"

namespace plat {

namespace {

constexpr int kTicks = 5;

// A round number near x: 1, 2 or 5 times a power of ten, at least x when `ceiling`.
double niceNumber(double x, bool ceiling) {
  const double z = std::pow(10.0, std::floor(std::log10(x)));
  const double q = x / z;
  double r;
  if (ceiling) r = q <= 1 ? 1 : q <= 2 ? 2 : q <= 5 ? 5 : 10;
  else r = q < 1.5 ? 1 : q < 3 ? 2 : q < 7 ? 5 : 10;
  return r * z;
}

// Ticks at round values over a range that covers [lo, hi], at least `least` apart.
ValueScale rounded(double lo, double hi, double least) {
  ValueScale s;
  if (!(hi > lo)) {
    const double pad = std::max(1.0, std::fabs(hi) * 0.05);
    lo = lo == 0 ? 0 : lo - pad;
    hi = hi + pad;
  }
  const double step = std::max(least, niceNumber(niceNumber(hi - lo, true) / (kTicks - 1), false));
  const double first = std::floor(lo / step + 1e-9), last = std::ceil(hi / step - 1e-9);
  s.low = first * step, s.high = last * step;
  for (double i = first; i <= last + 0.5; i += 1) {
    const double v = i * step;
    s.ticks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
  }
  return s;
}

// Evenly spaced ticks over [lo, hi] as they are.
ValueScale even(double lo, double hi) {
  ValueScale s;
  s.low = lo, s.high = hi;
  for (int i = 0; i < kTicks; ++i) s.ticks.push_back(lo + (hi - lo) * i / (kTicks - 1));
  return s;
}

double valueAt(const ChartSeries& se, size_t i) {
  return i < se.values.size() && std::isfinite(se.values[i]) ? se.values[i] : 0.0;
}

// The decimals the axis labels show: the picture's, else the chart's count.
int labelDecimals(const ChartSpec& chart) {
  const std::string_view picture = rt::chars::trim(chart.valuePicture);
  if (picture.empty()) return std::clamp(chart.valueDecimals, 0, 15);
  const size_t dot = picture.find('.');
  if (dot == std::string_view::npos) return 0;
  int n = 0;
  for (size_t i = dot + 1; i < picture.size() && picture[i] == '9'; ++i) ++n;
  return n;
}

}  // namespace

std::string valueLabel(double value, const ChartSpec& chart) {
  if (!rt::chars::trim(chart.valuePicture).empty())
    return std::string(rt::chars::trim(
        rt::transform(rt::Value::number(value, 20, 10), chart.valuePicture, rt::current().sets())));
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(chart.valueDecimals, 0, 15), value);
  return text;
}

ValueScale valueScale(const ChartSpec& c) {
  const ChartKind kind = flatKind(c.kind);
  if (isPieKind(kind) || c.series.empty()) return {};
  const size_t n = c.categories.size();
  double lowest = 0, highest = 0;  // every kind's axis takes in zero
  const bool stacked = kind == ChartKind::StackedColumn || kind == ChartKind::StackedBar || kind == ChartKind::StackedArea;
  if (stacked) {
    for (size_t i = 0; i < n; ++i) {
      double up = 0, down = 0;
      for (const ChartSeries& se : c.series) (valueAt(se, i) < 0 ? down : up) += valueAt(se, i);
      lowest = std::min(lowest, down), highest = std::max(highest, up);
    }
  } else {
    for (const ChartSeries& se : c.series)
      for (size_t i = 0; i < n; ++i) lowest = std::min(lowest, valueAt(se, i)), highest = std::max(highest, valueAt(se, i));
  }
  // A tick between two values the labels can show would repeat its neighbour's label (a count's 0.5).
  const double least = std::pow(10.0, -labelDecimals(c));
  ValueScale s;
  switch (kind) {
    case ChartKind::FullStackedColumn: case ChartKind::FullStackedBar: case ChartKind::FullStackedArea:
      s = rounded(0, 100, least);
      break;
    case ChartKind::PairedBars: {
      // Both sides reach as far, so that the pairs compare at a glance.
      double reach = std::max(std::fabs(lowest), std::fabs(highest));
      if (reach <= 0) reach = 1;
      s = even(-reach, reach);
      break;
    }
    case ChartKind::Line: case ChartKind::Points: case ChartKind::Scatter: {
      // Room at the ends, so that a point on the edge is not cut.
      const double pad = (highest - lowest) * 0.05;
      s = rounded(lowest == 0 ? 0 : lowest - pad, highest == 0 ? 0 : highest + pad, least);
      break;
    }
    default:
      s = rounded(lowest, highest, least);
      break;
  }
  for (double v : s.ticks) s.labels.push_back(valueLabel(v, c));
  return s;
}

}  // namespace plat
