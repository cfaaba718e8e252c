#include "platform/paperpage.h"

#include <QSizeF>
#include <QString>
#include <cmath>
#include <cstdlib>

#include "platform/papers.h"

namespace plat {

namespace {

int units(double inches) { return static_cast<int>(std::lround(inches * 10000)); }

QSizeF inches(const QPageSize& size) {
  // The definition size is exact; Qt rounds its other units to two places.
  if (size.definitionUnits() == QPageSize::Inch) return size.definitionSize();
  if (size.definitionUnits() == QPageSize::Millimeter) return size.definitionSize() / 25.4;
  return size.size(QPageSize::Point) / 72.0;
}

}  // namespace

int pageWidthUnits(const QPageSize& size) { return units(inches(size).width()); }
int pageHeightUnits(const QPageSize& size) { return units(inches(size).height()); }

QPageSize pageSizeOf(const Paper& paper) {
  // Device-mode paper codes are the ones Qt knows as Windows paper numbers.
  QPageSize::PageSizeId id = QPageSize::id(paper.code);
  if (id != QPageSize::Custom) {
    QPageSize qt(id);
    if (std::abs(pageWidthUnits(qt) - paper.width) <= 1 && std::abs(pageHeightUnits(qt) - paper.height) <= 1) return qt;
  }
  return QPageSize(QSizeF(paper.width / 10000.0, paper.height / 10000.0), QPageSize::Inch,
                   QString::fromUtf8(paper.name.data(), static_cast<qsizetype>(paper.name.size())), QPageSize::ExactMatch);
}

}  // namespace plat
