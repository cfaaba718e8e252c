#pragma once
// The plain program the report benchmarks measure against: a QPdfWriter on a Letter page at 1200 dots
// per inch without margins, and a painter in one font, as a program that only paints texts has them.

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <string>

struct PlainPdf {
  explicit PlainPdf(const std::string& file) : writer(QString::fromStdString(file)) {
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QSizeF(8.5, 11), QPageSize::Inch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    painter.begin(&writer);
    QFont font("DejaVu Sans");
    font.setPointSizeF(9);
    painter.setFont(font);
  }
  QPdfWriter writer;
  QPainter painter;
};
