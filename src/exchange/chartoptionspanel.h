#pragma once
// cntchartoptions: the chart options editor (class "cntchartoptions" of "vxworkbench", so that a site can
// put its own in its place): chart type, legend position, colour style and start colour, the three
// titles and the four switches, read from a step's before-generation code and written as the one-line
// ChartOptions text. It touches no request by itself; the dashboard options dialog keeps its text.

#include <QWidget>
#include <string>
#include <string_view>

#include "model/chartoptions.h"

namespace ui {
class vxchkbox;
class vxcmdbtn;
class vxcombobox;
class vxlistbox;
class vxtextbox;
}  // namespace ui

namespace exchange {

class cntchartoptions : public QWidget {
  Q_OBJECT
 public:
  explicit cntchartoptions(QWidget* parent = nullptr);

  // Fills the chart-type and colour-style lists anew and appends the legend positions.
  void PopulateChartOptions();
  // The ChartOptions text of what the editor shows.
  std::string GetOptions() const;
  // Shows the options of a step's before-generation code (its VXDASH block).
  void FillValues(std::string_view code);

  model::ChartOptions options() const;
  void showOptions(const model::ChartOptions& options);
  // The start colour's swatch; a click, Space or Enter opens the colour dialog.
  ui::vxcmdbtn* swatch() const { return StartColor; }
  long startColor() const { return colour_; }

  ui::vxlistbox* cboChart;
  ui::vxcombobox *cboLegendPos, *cboColor;
  ui::vxcmdbtn* StartColor;
  ui::vxtextbox *txtCategory, *txtValue, *txtExtraTitle;
  ui::vxchkbox *chkShowTips, *chkShowVal, *chkShowLegend, *chk3D;

 private:
  void chooseColour();
  void paintSwatch();
  long colour_ = 0;
};

}  // namespace exchange
