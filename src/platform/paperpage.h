#pragma once
// The papers of the table as Qt page sizes, for the printer code that hands them to Qt print support.

#include <QPageSize>

namespace plat {

struct Paper;

// The page size of a paper: Qt's own size where it has this paper's dimensions, else a size of exactly
// the table's dimensions under the paper's name.
QPageSize pageSizeOf(const Paper& paper);

// A page size's dimensions in units (1/10000 inch), portrait, rounded.
int pageWidthUnits(const QPageSize& size);
int pageHeightUnits(const QPageSize& size);

}  // namespace plat
