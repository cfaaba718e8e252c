#pragma once
// What the charts of a workbook (plat::Workbook) and of a window or image (plat::Chart) have in common:
// their kinds, trend lines and legend positions.

#include <string_view>

namespace plat {

// The kinds of chart the program draws. Workbooks hold the 3-D kinds as 3-D charts; Qt Charts draws them
// in their flat form. `PairedBars` stands two series back to back on horizontal bars (in a
// workbook: side by side).
enum class ChartKind {
  Column, StackedColumn, FullStackedColumn,
  Bar, StackedBar, FullStackedBar, PairedBars,
  Line, Points,
  Area, StackedArea, FullStackedArea,
  Pie, Doughnut,
  Scatter, Radar,
  Column3D, Bar3D, Line3D, Area3D, Pie3D,
};
// The kind's name as a person reads it ("Stacked Columns", "3-D Pie").
std::string_view chartKindName(ChartKind kind);
// The flat kind a 3-D kind is drawn as; other kinds answer themselves.
ChartKind flatKind(ChartKind kind);
// Pies and doughnuts draw one series and have no axes.
bool isPieKind(ChartKind kind);
// Whether the kind can carry a trend line (not stacked, pie, doughnut or radar charts); on the others a
// trend line is left out. A workbook's 3-D charts carry none.
bool takesTrendLine(ChartKind kind);

enum class TrendLine { None, Linear, Logarithmic, Exponential, Polynomial, MovingAverage, Power };

enum class LegendPosition { None, Right, Left, Top, Bottom };

}  // namespace plat
