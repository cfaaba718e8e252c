/*
 * Scales a sheet measured in character cells to pixels and paints it. The two cell measures share
 * one helper, which asks the run time's host or, without a host, the fixed font tables. The
 * drawing takes the cell size as arguments and reads no metrics for it itself, so a caller can
 * paint at another scale. The painter comes back with the state it had.
 */
#include "editor/labelsheetdrawing.h"

#include <algorithm>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"

namespace editor::windows {

namespace {

int metric(int (rt::Host::*of)(const rt::Font&), int (*fallback)(const rt::Font&)) {
  rt::Runtime& run = rt::current();
  return run.hasHost() ? (run.host().*of)(windowFont()) : fallback(windowFont());
}

}  // namespace

// At least one pixel, so that a zero metric cannot collapse the sheet to nothing.
double cellWidth() { return std::max(1, metric(&rt::Host::averageCharWidth, rt::fixedTableAverageCharWidth)); }
double cellHeight() { return std::max(1, metric(&rt::Host::lineHeight, rt::fixedTableLineHeight)); }

void drawLabelSheet(QPainter& p, const LabelSheet& sheet, double cw, double ch) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The order is top, left, bottom, right: with cells of 8 by 16, (1, 2, 3, 10) gives x 16, y 16,
  // width 64, height 32.
  auto rect = [&](double top, double left, double bottom, double right) {
    return QRectF(left * cw, top * ch, (right - left) * cw, (bottom - top) * ch);
  };
  for (const SheetShape& s : sheet.shapes) {
    const QRectF r = rect(s.top, s.left, s.bottom, s.right);
    const QColor fill(s.red, s.green, s.blue);
    p.setBrush(fill);
    // With a shorter side of 40 pixels, curvature 50 gives a radius of 10, and 100 gives 20, a
    // fully round end.
    if (s.curvature > 0) {
      // The curvature is a percentage of the shorter side, as the run time's shapes take it.
      const double radius = std::min(r.width(), r.height()) * s.curvature / 200.0;
      // A white shape gets a grey outline, or it would vanish on white paper.
      p.setPen(fill == Qt::white ? QPen(QColor(96, 96, 96)) : QPen(fill));
      p.drawRoundedRect(r, radius, radius);
    } else {
      p.setPen(Qt::NoPen);
      p.drawRect(r);
    }
  }
  p.setPen(Qt::black);
  for (const SheetText& t : sheet.texts) {
    QFont font(QString::fromStdString(t.font.face));
    font.setPointSizeF(t.font.size);
    p.setFont(font);
    // drawText places the baseline, so the ascent is added to put the top of the text at its row.
    p.drawText(QPointF(t.column * cw, t.row * ch + QFontMetricsF(font).ascent()), QString::fromStdString(t.text));
  }
  for (const SheetPicture& pic : sheet.pictures) {
    if (pic.file.empty()) continue;
    const QImage image(QString::fromStdString(pic.file));
    if (!image.isNull()) p.drawImage(rect(pic.top, pic.left, pic.top + pic.height, pic.left + pic.width), image);
  }
  p.restore();
}

}  // namespace editor::windows
