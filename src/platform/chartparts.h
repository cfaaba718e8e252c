#pragma once
// The chart parts of a written workbook, changed where the file writer has no way to say what the
// program wants: the 3-D chart kinds and a title whose second line has a font of its own.

#include <string>
#include <string_view>
#include <vector>

#include "platform/chartkind.h"

namespace plat {

class XlsxPackage;

// The chart parts of a sheet (a chart sheet's one chart, or the charts placed on a worksheet), in the
// order the sheet's drawing holds them.
std::vector<std::string> chartPartsOfSheet(const XlsxPackage& package, std::string_view sheetName);

// A flat chart part turned into the 3-D form of `kind` (its 3-D plot element, the 3-D view, and the series
// axis a 3-D line chart needs); trend lines go, since 3-D charts carry none. Other kinds: unchanged.
std::string chartIn3D(std::string_view chartXml, ChartKind kind);

// A chart part whose title gets a second line of its own: 8 points and not bold, under the first.
std::string chartWithSecondTitleLine(std::string_view chartXml, std::string_view line);

}  // namespace plat
