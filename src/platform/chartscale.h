#pragma once
// The value axis of a chart (plat::ChartSpec): the range it spans, the values its ticks and grid lines
// stand at, and the label of each tick. Bars, lines and areas take ticks at round values; paired bars
// reach as far on both sides. Labels follow the chart's number picture (as TRANSFORM writes a number), or
// without one its count of decimals.

#include <string>
#include <vector>

namespace plat {

struct ChartSpec;

struct ValueScale {
  double low = 0, high = 1;
  std::vector<double> ticks;        // from low to high
  std::vector<std::string> labels;  // one per tick
};

// The scale of the chart's value axis (the radial axis of a radar chart); pies and doughnuts have none and
// answer an empty scale.
ValueScale valueScale(const ChartSpec& chart);

// A value as the axis labels it.
std::string valueLabel(double value, const ChartSpec& chart);

}  // namespace plat
