/*
 * Keeps one chooser function for the whole program: while it is non-empty it answers, otherwise
 * Qt's modal dialog does, and the invalid colour Qt gives on cancel becomes no value.
 */
#include "ui/choosecolor.h"

#include <QColorDialog>

#include "ui/designerbases.h"

namespace ui {

namespace {

ColorChooser& replacement() {
  static ColorChooser chooser;
  return chooser;
}

}  // namespace

void setColorChooser(ColorChooser chooser) { replacement() = std::move(chooser); }

std::optional<int> chooseColor(QWidget* parent, int current) {
  if (replacement()) return replacement()(parent, current);
  const QColor c = QColorDialog::getColor(qtColor(current), parent, "Color");
  if (!c.isValid()) return std::nullopt;
  return colorNumber(c);
}

}  // namespace ui
