/*
 * Classifies chart kinds and gives each its display name, without keeping any state. The yes-or-no
 * tests first map a 3-D kind to its flat one, so they list flat kinds only and a 3-D kind answers
 * like its flat counterpart.
 */
#include "platform/chartkind.h"

namespace plat {

std::string_view chartKindName(ChartKind k) {
  switch (k) {
    case ChartKind::Column: return "Columns";
    case ChartKind::StackedColumn: return "Stacked Columns";
    case ChartKind::FullStackedColumn: return "Full Stacked Columns";
    case ChartKind::Bar: return "Bars";
    case ChartKind::StackedBar: return "Stacked Bars";
    case ChartKind::FullStackedBar: return "Full Stacked Bars";
    case ChartKind::PairedBars: return "Paired Bars";
    case ChartKind::Line: return "Line";
    case ChartKind::Points: return "Points";
    case ChartKind::Area: return "Area";
    case ChartKind::StackedArea: return "Stacked Area";
    case ChartKind::FullStackedArea: return "Full Stacked Area";
    case ChartKind::Pie: return "Pie";
    case ChartKind::Doughnut: return "Donut";
    case ChartKind::Scatter: return "XY Scatter";
    case ChartKind::Radar: return "Radar";
    case ChartKind::Column3D: return "3-D Columns";
    case ChartKind::Bar3D: return "3-D Bars";
    case ChartKind::Line3D: return "3-D Line";
    case ChartKind::Area3D: return "3-D Area";
    case ChartKind::Pie3D: return "3-D Pie";
  }
  // Reached only by a value outside the enumeration, such as a number cast to it. The switch has
  // no default label, so compilers can warn when a new kind lacks a name.
  return "Unknown";
}

ChartKind flatKind(ChartKind k) {
  switch (k) {
    case ChartKind::Column3D: return ChartKind::Column;
    case ChartKind::Bar3D: return ChartKind::Bar;
    case ChartKind::Line3D: return ChartKind::Line;
    case ChartKind::Area3D: return ChartKind::Area;
    case ChartKind::Pie3D: return ChartKind::Pie;
    default: return k;
  }
}

bool isPieKind(ChartKind k) {
  k = flatKind(k);
  return k == ChartKind::Pie || k == ChartKind::Doughnut;
}

// Column3D flattens to Column and so answers true, although chartIn3D strips the trend lines of a
// workbook's 3-D charts.
bool takesTrendLine(ChartKind k) {
  k = flatKind(k);
  return k == ChartKind::Column || k == ChartKind::Bar || k == ChartKind::PairedBars || k == ChartKind::Line ||
         k == ChartKind::Points || k == ChartKind::Area || k == ChartKind::Scatter;
}

}  // namespace plat
