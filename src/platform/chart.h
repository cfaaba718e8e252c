#pragma once
// plat::Chart: a chart of one or more series of numbers over a row of categories, drawn with Qt Charts:
// shown in a window, placed as a widget on a window of the caller's (a dashboard), or saved as a JPEG or
// PNG image. It needs the program's QApplication (the headless program has one on the offscreen platform).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/chartkind.h"
#include "runtime/session/session.h"

class QChart;
class QChartView;
class QImage;
class QWidget;

namespace plat {

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
};

struct ChartSeries {
  std::string name;           // the legend's text
  std::vector<double> values;  // one per category; missing ones count as 0
  std::optional<Rgb> color;   // none: the next colour of the chart's scheme
};

struct ChartSpec {
  ChartKind kind = ChartKind::Column;
  std::vector<std::string> categories;
  std::vector<ChartSeries> series;  // pies and doughnuts draw the first
  std::string title;
  std::string subtitle;  // a smaller second line under the title
  std::string categoryTitle, valueTitle;
  LegendPosition legend = LegendPosition::Right;
  bool valuesOnShapes = false;  // each bar, point or slice shows its value
  bool tooltips = false;        // in a window, a shape under the mouse shows its category and value
  bool gradient = false;        // bars, areas and slices shade from their colour to white
  int valueDecimals = 2;        // of the values on the shapes, and of the value axis without a picture
  std::string valuePicture;     // a number picture for the value axis's labels ("999,999.99"); empty: none
  int width = 600, height = 425;  // pixels of a saved image (and the first size of a window)
};

// The categories and series of a chart read from the visible records of a work area: the category field's
// values as text (trimmed), and one series per value field, named by `names` (the field name where a name
// is missing or empty). Error 12 for a field the area lacks.
void readChartData(ChartSpec& settings, rt::WorkArea& area, const std::string& categoryField,
                   const std::vector<std::string>& valueFields, const std::vector<std::string>& names = {});

// How a legend fits a chart: the largest font size, from the theme's down to 6 points, at which every
// entry is written whole: at the left or right all entries one under another within the height the chart
// leaves it, at the top or bottom all side by side, each as wide as the widest, within the width. A row
// that fits at no size stands as a column at the right instead; a column that fits at no size keeps 6
// points. `measure` gives the widest entry's text width and the line height at a size, in pixels.
struct TextExtent {
  double width = 0, height = 0;
};
struct LegendFit {
  LegendPosition position = LegendPosition::Right;
  double pointSize = 0;
};
LegendFit fitLegend(LegendPosition asked, size_t entries, double pointSize, double width, double height,
                    const std::function<TextExtent(double pointSize)>& measure);

class Chart {
 public:
  explicit Chart(ChartSpec settings) : settings_(std::move(settings)) {}
  const ChartSpec& settings() const noexcept { return settings_; }

  // A view of the chart for a window of the caller's, which owns it. Errors as for image().
  QChartView* view(QWidget* parent = nullptr) const;
  // The chart in a window of its own, which deletes itself when closed.
  QWidget* show() const;
  // The chart drawn at the settings's size on white.
  QImage image() const;
  // Saves image() to a file whose extension says the kind (.jpg, .jpeg or .png), written beside and
  // renamed. Errors: 11 for another extension, 1705 when the file cannot be written.
  void save(const std::string& path) const;

 private:
  QChart* build() const;  // error 1999 without a QApplication; 11 for a chart without data
  ChartSpec settings_;
};

}  // namespace plat
