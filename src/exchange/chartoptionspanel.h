#pragma once
// cntchartoptions: the chart-options panel of a dashboard step: chart type, legend position, colour
// style and start colour, the three titles and the four flags, read from and written as the step's
// chart-options text.

#include <QWidget>
#include <string>
#include <string_view>

#include "model/chartoptions.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace exchange {

class cntchartoptions : public QWidget {
  Q_OBJECT
 public:
  explicit cntchartoptions(QWidget* parent = nullptr);

  // Fills the chart-type, legend-position and colour-style lists.
  void PopulateChartOptions();
  // The chart-options text of what the panel shows.
  std::string GetOptions() const;
  // Shows the options of a step's before-generation code (its VXDASH block).
  void FillValues(std::string_view code);

  model::ChartOptions options() const;
  void showOptions(const model::ChartOptions& options);
  // The start colour's swatch; a click opens the colour dialog.
  QPushButton* swatch() const { return swatch_; }

 private:
  void paintSwatch();
  QComboBox *type_, *legend_, *style_;
  QPushButton* swatch_;
  long colour_ = 0;
  QLineEdit *categoryTitle_, *valueTitle_, *subTitle_;
  QCheckBox *tips_, *values_, *legendShown_, *depth_;
};

}  // namespace exchange
