#pragma once
// cntoptchart: the option panel of the graph output types (class "cntoptchart" of "vxworkbench", made
// through "cntoptchart_rdf"): the chart list with its pictures and the "Display in 3-D" box, the plot
// direction, the legend switch, the three titles and the trend line. The steps are ChartPanelLogic's
// (chartpanel.h); the panel shows its state and hands it the user's changes, a title's when its box is
// left.

#include "workbench/chartpanel.h"
#include "workbench/cntoptlist.h"

namespace ui {
class vx80label;
class vxchkbox;
class vxcombobox;
class vxlistbox;
class vxtextbox;
}  // namespace ui

namespace workbench {

class cntoptchart : public cntoptlist {
  Q_OBJECT
 public:
  explicit cntoptchart(QWidget* parent = nullptr);

  void Requery(rt::ObjectRef request) override;
  // The output type of the chart shown; SendTo becomes "File".
  std::string GetOutputType(const std::string& shown) override;
  void setReadOnly(bool locked) override;
  void ApplyChanges() { logic_.ApplyChanges(); }
  static std::string GetChartPicture(const std::string& key) { return ChartPanelLogic::GetChartPicture(key); }
  ChartPanelLogic& logic() { return logic_; }

  ui::vx80label *lblChart, *lblPlot, *lblTrend, *lblCategory, *lblValue, *lblExtraTitle;
  ui::vxlistbox* cboChart;
  ui::vxchkbox *chk3D, *chkLegend;
  ui::vxcombobox *cboPlot, *cboTrend;
  ui::vxtextbox *txtCategory, *txtValue, *txtExtraTitle;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showState();
  void arrange();
  ChartPanelLogic logic_;
  bool showing_ = false;
  bool locked_ = false;
};

}  // namespace workbench
