#include "platform/chart.h"

#include "platform/chartscale.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QToolTip>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QHorizontalPercentBarSeries>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPercentBarSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QPolarChart>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/value/date.h"

namespace plat {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string trim(std::string_view s) { return std::string(rt::chars::trim(s)); }

QString number(double v, int decimals) { return QString::number(v, 'f', std::clamp(decimals, 0, 15)); }

QBrush brushOf(const QColor& c, bool gradient) {
  if (!gradient) return QBrush(c);
  QLinearGradient g(0, 0, 0, 1);
  g.setCoordinateMode(QGradient::ObjectBoundingMode);
  g.setColorAt(0, c);
  g.setColorAt(1, Qt::white);
  return QBrush(g);
}

QColor colorOf(const Rgb& c) { return QColor(c.red, c.green, c.blue); }

// An axis over [lo, hi] with room at the ends, from zero when every value lies on one side of it.
void fit(QValueAxis* axis, double lo, double hi, bool fromZero) {
  if (fromZero) lo = std::min(lo, 0.0), hi = std::max(hi, 0.0);
  double pad = (hi - lo) * 0.05;
  if (pad == 0) pad = std::max(1.0, std::fabs(hi) * 0.05);
  axis->setRange(fromZero && lo == 0 ? 0 : lo - pad, fromZero && hi == 0 ? 0 : hi + pad);
  axis->applyNiceNumbers();
}

void showTip(bool on, const QString& text) {
  if (on) QToolTip::showText(QCursor::pos(), text);
  else QToolTip::hideText();
}

// A category's text as the chart labels it.
std::string categoryText(const rt::Value& v) {
  if (v.isNull() || v.isUndefined()) return {};
  if (v.isText()) return trim(v.asString());
  if (v.isNumeric()) return QString::number(v.asNumber(), 'g', 15).toStdString();
  if (v.type() == rt::Type::Logical) return v.asLogical() ? "True" : "False";
  if (v.isDateLike()) {
    int32_t jd = v.type() == rt::Type::Date ? v.julianDay() : rt::julianOf(v.millis());
    if (jd <= 0) return {};
    rt::Ymd d = rt::ymdFromJulian(jd);
    return QString::asprintf("%04d-%02d-%02d", d.year, d.month, d.day).toStdString();
  }
  return {};
}

bool isBarKind(ChartKind k) {
  switch (k) {
    case ChartKind::Column: case ChartKind::StackedColumn: case ChartKind::FullStackedColumn: case ChartKind::Bar:
    case ChartKind::StackedBar: case ChartKind::FullStackedBar: case ChartKind::PairedBars: return true;
    default: return false;
  }
}

bool isHorizontal(ChartKind k) {
  return k == ChartKind::Bar || k == ChartKind::StackedBar || k == ChartKind::FullStackedBar || k == ChartKind::PairedBars;
}

QAbstractBarSeries* barSeries(ChartKind k) {
  switch (k) {
    case ChartKind::StackedColumn: return new QStackedBarSeries;
    case ChartKind::FullStackedColumn: return new QPercentBarSeries;
    case ChartKind::Bar: return new QHorizontalBarSeries;
    case ChartKind::StackedBar: case ChartKind::PairedBars: return new QHorizontalStackedBarSeries;
    case ChartKind::FullStackedBar: return new QHorizontalPercentBarSeries;
    default: return new QBarSeries;
  }
}

// A value axis over the scale, its labels standing at the ticks.
QCategoryAxis* scaledAxis(const ValueScale& scale) {
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis->setStartValue(scale.low);
  // An axis keeps one of equal labels: a repeated one is told apart by invisible marks.
  QSet<QString> used;
  for (size_t i = 0; i < scale.ticks.size() && i < scale.labels.size(); ++i) {
    QString label = q(scale.labels[i]);
    while (used.contains(label)) label += QChar(0x200B);
    used.insert(label);
    axis->append(label, scale.ticks[i]);
  }
  axis->setRange(scale.low, scale.high);
  return axis;
}

// Values written on bars in dark digits that a reader can take in: whole, with thousands separators, at
// the end of each bar and outside it where the bars stand side by side (upright on columns, which are
// narrower than their numbers), centred in the bar's share where bars are stacked.
void labelBars(QChart* chart, QAbstractBarSeries* bars, ChartKind kind, size_t categories, int decimals) {
  chart->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  chart->setLocalizeNumbers(true);
  bars->setLabelsFormat("@value");
  bars->setLabelsPrecision(15);
  const bool stacked = kind != ChartKind::Column && kind != ChartKind::Bar;
  bars->setLabelsPosition(stacked ? QAbstractBarSeries::LabelsCenter : QAbstractBarSeries::LabelsOutsideEnd);
  if (!isHorizontal(kind) && !stacked && categories > 3) bars->setLabelsAngle(-90);
  const double scale = std::pow(10.0, std::clamp(decimals, 0, 6));
  for (QBarSet* set : bars->barSets()) {
    set->setLabelColor(stacked ? QColor(Qt::black) : QColor(40, 40, 40));
    // The numbers as the picture rounds them, so that no tail of binary digits is written.
    for (qsizetype i = 0; i < set->count(); ++i) set->replace(i, std::round(set->at(i) * scale) / scale);
  }
}

}  // namespace

void readChartData(ChartSpec& settings, rt::WorkArea& area, const std::string& categoryField, const std::vector<std::string>& valueFields,
                   const std::vector<std::string>& names) {
  int category = area.field(trim(categoryField));
  std::vector<int> fields;
  for (const auto& f : valueFields) fields.push_back(area.field(trim(f)));
  settings.categories.clear();
  settings.series.assign(fields.size(), {});
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string name = i < names.size() ? trim(names[i]) : std::string();
    settings.series[i].name = name.empty() ? area.table().fields()[static_cast<size_t>(fields[i])].name : name;
  }
  area.forEach(rt::RecordScope::all(), {}, {}, [&] {
    settings.categories.push_back(categoryText(area.get(category)));
    for (size_t i = 0; i < fields.size(); ++i) {
      rt::Value v = area.get(fields[i]);
      settings.series[i].values.push_back(!v.isNull() && v.isNumeric() ? v.asNumber() : 0.0);
    }
    return true;
  });
}

// The room the chart keeps round its plot and legend (its margins on both sides).
constexpr double kChartMargins = 40;

QChart* Chart::build() const {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    throw rt::Error::withMessage(rt::err::NotAvailable, "Charts cannot be drawn: the program's windows are not running");
  const ChartSpec& s = settings_;
  ChartKind kind = flatKind(s.kind);
  if (chartKindName(kind) == "Unknown")
    throw rt::Error::withMessage(rt::err::InvalidArgument, "This chart type cannot be drawn: " + std::to_string(static_cast<int>(s.kind)));
  if (s.series.empty() || s.categories.empty()) throw rt::Error::withMessage(rt::err::InvalidArgument, "The chart has no data");
  const size_t n = s.categories.size();
  auto valueAt = [&](const ChartSeries& se, size_t i) { return i < se.values.size() && std::isfinite(se.values[i]) ? se.values[i] : 0.0; };
  // Every row is a category of its own, also where two rows show the same text: a category axis keeps
  // one of equal names, so a repeated one is told apart by invisible marks.
  QStringList categories;
  QHash<QString, int> seen;
  for (const auto& c : s.categories) {
    const QString name = q(c);
    const int before = seen[name]++;
    categories << (before ? name + QString(before, QChar(0x200B)) : name);
  }
  const ValueScale scale = valueScale(s);
  std::vector<QCategoryAxis*> scaled;  // their range is set again once the series are attached

  QChart* chart = kind == ChartKind::Radar ? new QPolarChart : new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setBackgroundBrush(Qt::white);
  QString title = q(s.title).toHtmlEscaped();
  if (!s.subtitle.empty())
    title += (title.isEmpty() ? "" : "<br>") + QString("<span style=\"font-size:8pt; font-weight:normal\">") + q(s.subtitle).toHtmlEscaped() + "</span>";
  chart->setTitle(title);
  QFont titleFont = chart->titleFont();
  titleFont.setBold(true);
  chart->setTitleFont(titleFont);

  // Category names along the bottom that the chart would cut short, side by side, stand upright instead.
  auto fitAlong = [](QAbstractAxis* axis, Qt::Alignment where) {
    // Down the side each name has a line of its own and is written whole.
    if (where != Qt::AlignBottom) return axis->setTruncateLabels(false);
    QObject::connect(axis, &QAbstractAxis::labelsTruncatedChanged, axis, [axis](bool cut) {
      if (!cut || axis->labelsAngle() != 0) return;
      axis->setLabelsAngle(-90);
      axis->setTruncateLabels(false);
    });
  };
  auto valueAxis = [&](Qt::Alignment where) {
    QCategoryAxis* axis = scaledAxis(scale);
    axis->setTitleText(q(s.valueTitle));
    chart->addAxis(axis, where);
    scaled.push_back(axis);
    // Numbers along the bottom that the chart would cut short stand upright, every tick keeping its label.
    fitAlong(axis, where);
    return axis;
  };
  auto categoryAxis = [&](Qt::Alignment where) {
    auto* axis = new QBarCategoryAxis;
    axis->append(categories);
    axis->setTitleText(q(s.categoryTitle));
    chart->addAxis(axis, where);
    fitAlong(axis, where);
    return axis;
  };
  // The colour a series asks for, else the theme's; a gradient and the tool tips as asked.
  auto paintXY = [&](QXYSeries* xy, const ChartSeries& se) {
    if (se.color) {
      QPen pen = xy->pen();
      pen.setColor(colorOf(*se.color));
      pen.setWidthF(std::max(2.0, pen.widthF()));
      xy->setPen(pen);
      xy->setColor(colorOf(*se.color));
    }
    xy->setPointLabelsVisible(s.valuesOnShapes);
    xy->setPointLabelsFormat("@yPoint");
    xy->setPointLabelsClipping(false);
    if (s.tooltips) {
      QString name = q(se.name);
      QObject::connect(xy, &QXYSeries::hovered, xy, [name, categories](const QPointF& p, bool on) {
        auto i = static_cast<qsizetype>(std::lround(p.x()));
        showTip(on, name + " " + (i >= 0 && i < categories.size() ? categories[i] : QString::number(p.x())) + ": " + QString::number(p.y()));
      });
    }
  };

  if (isBarKind(kind)) {
    QAbstractBarSeries* bars = barSeries(kind);
    for (size_t si = 0; si < s.series.size(); ++si) {
      const ChartSeries& se = s.series[si];
      auto* set = new QBarSet(q(se.name));
      // Paired bars stand the first series to the left of the axis and the second to its right.
      double sign = kind == ChartKind::PairedBars && si == 0 ? -1 : 1;
      for (size_t i = 0; i < n; ++i) *set << sign * valueAt(se, i);
      if (se.color || s.gradient) {
        QColor c = se.color ? colorOf(*se.color) : set->color();
        set->setBrush(brushOf(c, s.gradient));
      }
      if (s.tooltips) {
        QString name = q(se.name);
        QObject::connect(set, &QBarSet::hovered, set, [set, name, categories](bool on, int i) {
          showTip(on, name + " " + categories.value(i) + ": " + QString::number(std::fabs(set->at(i))));
        });
      }
      bars->append(set);
    }
    bars->setLabelsVisible(s.valuesOnShapes);
    if (s.valuesOnShapes) labelBars(chart, bars, kind, n, s.valueDecimals);
    chart->addSeries(bars);
    bool across = isHorizontal(kind);
    bars->attachAxis(categoryAxis(across ? Qt::AlignLeft : Qt::AlignBottom));
    bars->attachAxis(valueAxis(across ? Qt::AlignBottom : Qt::AlignLeft));
  } else if (kind == ChartKind::Line || kind == ChartKind::Points) {
    std::vector<QXYSeries*> all;
    for (const auto& se : s.series) {
      QXYSeries* xy = kind == ChartKind::Line ? static_cast<QXYSeries*>(new QLineSeries) : new QScatterSeries;
      xy->setName(q(se.name));
      for (size_t i = 0; i < n; ++i) xy->append(static_cast<double>(i), valueAt(se, i));
      if (kind == ChartKind::Line) xy->setPointsVisible(true);
      paintXY(xy, se);
      chart->addSeries(xy);
      all.push_back(xy);
    }
    auto* x = categoryAxis(Qt::AlignBottom);
    auto* y = valueAxis(Qt::AlignLeft);
    for (auto* xy : all) xy->attachAxis(x), xy->attachAxis(y);
  } else if (kind == ChartKind::Area || kind == ChartKind::StackedArea || kind == ChartKind::FullStackedArea) {
    // Stacked areas lie each on the one before; full stacked ones are shares of each category's total.
    std::vector<double> base(n, 0.0), total(n, 0.0);
    for (const auto& se : s.series)
      for (size_t i = 0; i < n; ++i) total[i] += valueAt(se, i);
    std::vector<QAreaSeries*> all;
    for (const auto& se : s.series) {
      auto* upper = new QLineSeries;
      QLineSeries* lower = kind == ChartKind::Area ? nullptr : new QLineSeries;
      for (size_t i = 0; i < n; ++i) {
        double v = valueAt(se, i);
        if (kind == ChartKind::FullStackedArea) v = total[i] ? 100.0 * v / total[i] : 0.0;
        if (lower) lower->append(static_cast<double>(i), base[i]);
        upper->append(static_cast<double>(i), kind == ChartKind::Area ? v : base[i] + v);
        if (kind != ChartKind::Area) base[i] += v;
      }
      auto* area = new QAreaSeries(upper, lower);
      area->setName(q(se.name));
      if (se.color || s.gradient) {
        QColor c = se.color ? colorOf(*se.color) : area->color();
        area->setBrush(brushOf(c, s.gradient));
      }
      area->setPointLabelsVisible(s.valuesOnShapes);
      area->setPointLabelsFormat("@yPoint");
      chart->addSeries(area);
      all.push_back(area);
    }
    auto* x = categoryAxis(Qt::AlignBottom);
    auto* y = valueAxis(Qt::AlignLeft);
    for (auto* a : all) a->attachAxis(x), a->attachAxis(y);
  } else if (kind == ChartKind::Pie || kind == ChartKind::Doughnut) {
    const ChartSeries& se = s.series.front();
    auto* pie = new QPieSeries;
    pie->setName(q(se.name));
    if (kind == ChartKind::Doughnut) pie->setHoleSize(0.4);
    for (size_t i = 0; i < n; ++i) {
      double v = valueAt(se, i);
      auto* slice = pie->append(q(s.categories[i]), v > 0 ? v : 0.0);  // a pie has no negative slices
      slice->setLabel(s.valuesOnShapes ? q(s.categories[i]) + ": " + number(v, s.valueDecimals) : q(s.categories[i]));
      slice->setLabelVisible(s.valuesOnShapes);
      if (s.gradient) slice->setBrush(brushOf(slice->color(), true));
      if (s.tooltips) {
        QString tip = q(s.categories[i]) + ": " + number(v, s.valueDecimals);
        QObject::connect(slice, &QPieSlice::hovered, slice, [tip](bool on) { showTip(on, tip); });
      }
    }
    chart->addSeries(pie);
  } else if (kind == ChartKind::Scatter) {
    // The categories are the x values; one that is not a number stands at its position.
    std::vector<double> xs(n);
    for (size_t i = 0; i < n; ++i) {
      const char* text = s.categories[i].c_str();
      char* end = nullptr;
      double x = std::strtod(text, &end);
      xs[i] = end != text && std::isfinite(x) ? x : static_cast<double>(i + 1);
    }
    std::vector<QXYSeries*> all;
    for (const auto& se : s.series) {
      auto* xy = new QScatterSeries;
      xy->setName(q(se.name));
      for (size_t i = 0; i < n; ++i) xy->append(xs[i], valueAt(se, i));
      paintXY(xy, se);
      chart->addSeries(xy);
      all.push_back(xy);
    }
    auto* x = new QValueAxis;
    x->setTitleText(q(s.categoryTitle));
    chart->addAxis(x, Qt::AlignBottom);
    fit(x, *std::min_element(xs.begin(), xs.end()), *std::max_element(xs.begin(), xs.end()), false);
    auto* y = valueAxis(Qt::AlignLeft);
    for (auto* xy : all) xy->attachAxis(x), xy->attachAxis(y);
  } else {  // radar: one closed line per series round the categories
    auto* polar = static_cast<QPolarChart*>(chart);
    auto* angular = new QCategoryAxis;
    angular->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (size_t i = 0; i < n; ++i) angular->append(categories[static_cast<qsizetype>(i)], static_cast<double>(i));
    angular->setRange(0, static_cast<double>(n));
    polar->addAxis(angular, QPolarChart::PolarOrientationAngular);
    QCategoryAxis* radial = scaledAxis(scale);
    polar->addAxis(radial, QPolarChart::PolarOrientationRadial);
    scaled.push_back(radial);
    for (const auto& se : s.series) {
      auto* line = new QLineSeries;
      line->setName(q(se.name));
      for (size_t i = 0; i <= n; ++i) {
        double v = valueAt(se, i % n);
        line->append(static_cast<double>(i), v);
      }
      paintXY(line, se);
      polar->addSeries(line);
      line->attachAxis(angular);
      line->attachAxis(radial);
    }
  }

  for (QCategoryAxis* axis : scaled) axis->setRange(scale.low, scale.high);

  QLegend* legend = chart->legend();
  LegendPosition side = s.legend;
  if (side != LegendPosition::None) {
    // Every entry written whole at the chart's size: a smaller font, or a column for a crowded row.
    const QList<QLegendMarker*> markers = legend->markers();
    QStringList texts;
    for (QLegendMarker* m : markers) texts << m->label();
    QFont font = legend->font();
    const double titleHeight =
        s.title.empty() && s.subtitle.empty() ? 0.0 : QFontMetricsF(chart->titleFont()).height() * (s.subtitle.empty() ? 1 : 2) + 10;
    const LegendFit fit = fitLegend(side, static_cast<size_t>(texts.size()), font.pointSizeF(), s.width - kChartMargins,
                                    s.height - kChartMargins - titleHeight, [&](double points) {
                                      QFont f = font;
                                      f.setPointSizeF(points);
                                      const QFontMetricsF m(f);
                                      TextExtent e{0, m.height()};
                                      for (const QString& t : texts) e.width = std::max(e.width, m.horizontalAdvance(t));
                                      return e;
                                    });
    side = fit.position;
    if (fit.pointSize > 0 && fit.pointSize != font.pointSizeF()) {
      font.setPointSizeF(fit.pointSize);
      legend->setFont(font);
    }
  }
  switch (side) {
    case LegendPosition::None: legend->hide(); break;
    case LegendPosition::Left: legend->setAlignment(Qt::AlignLeft); break;
    case LegendPosition::Top: legend->setAlignment(Qt::AlignTop); break;
    case LegendPosition::Bottom: legend->setAlignment(Qt::AlignBottom); break;
    case LegendPosition::Right: legend->setAlignment(Qt::AlignRight); break;
  }
  return chart;
}

LegendFit fitLegend(LegendPosition asked, size_t entries, double pointSize, double width, double height,
                    const std::function<TextExtent(double pointSize)>& measure) {
  constexpr double kSmallest = 6, kStep = 0.5;
  // What one entry takes beside its text, as the chart lays its legend out: the marker (a line high), the
  // gap before the text and the entry's margins; between two rows of a column, the margins.
  auto fits = [&](LegendPosition side, double points) {
    const TextExtent e = measure(points);
    const double padding = 20;  // the legend's own margins
    if (side == LegendPosition::Left || side == LegendPosition::Right)
      return static_cast<double>(entries) * (e.height + 8) + padding <= height;
    return static_cast<double>(entries) * (e.width + e.height + 16) + padding <= width;
  };
  if (asked == LegendPosition::None || entries == 0 || pointSize <= 0) return {asked, pointSize};
  auto largest = [&](LegendPosition side) -> double {
    for (double points = pointSize; points >= kSmallest; points -= kStep)
      if (fits(side, points)) return points;
    return 0;
  };
  if (const double points = largest(asked); points > 0) return {asked, points};
  const bool row = asked == LegendPosition::Top || asked == LegendPosition::Bottom;
  if (row)
    if (const double points = largest(LegendPosition::Right); points > 0) return {LegendPosition::Right, points};
  return {row ? LegendPosition::Right : asked, std::min(pointSize, kSmallest)};
}

QChartView* Chart::view(QWidget* parent) const {
  auto* v = new QChartView(build(), parent);
  v->setRenderHint(QPainter::Antialiasing);
  return v;
}

QWidget* Chart::show() const {
  QChartView* v = view();
  v->setAttribute(Qt::WA_DeleteOnClose);
  v->setWindowTitle(settings_.title.empty() ? QString("Chart") : q(settings_.title));
  v->resize(settings_.width, settings_.height);
  v->show();
  return v;
}

QImage Chart::image() const {
  if (settings_.width < 1 || settings_.height < 1 || settings_.width > 20000 || settings_.height > 20000)
    throw rt::Error::withMessage(rt::err::InvalidArgument, "A chart image is 1 to 20000 pixels wide and high");
  QGraphicsScene scene;  // owns the chart
  QChart* chart = build();
  scene.addItem(chart);
  QRectF area(0, 0, settings_.width, settings_.height);
  chart->setGeometry(area);
  QImage image(settings_.width, settings_.height, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The first drawing lays the chart out; labels that would be cut then stand upright, which the chart
    // lays out again before the drawing that is kept.
    QPainter first(&image);
    scene.render(&first, area, area);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  scene.render(&painter, area, area);
  return image;
}

void Chart::save(const std::string& path) const {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const char* format = ext == ".jpg" || ext == ".jpeg" ? "JPEG" : ext == ".png" ? "PNG" : nullptr;
  if (!format) throw rt::Error::withMessage(rt::err::InvalidArgument, "Chart images are saved as .jpg or .png files: " + path);
  QImage picture = image();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, format, 90)) throw rt::Error(rt::err::AccessDenied, path);
  rt::writeFileBeside(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace plat
