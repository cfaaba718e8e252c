#pragma once
// cntoptreport: the option panel of the four report output types (class "cntoptreport" of "vxworkbench",
// made through "cntoptreport_rdf"): the layout settings and the chart a report can carry. The steps are
// ReportPanelLogic's (reportoptions.h); the panel shows its state and hands it the user's changes, each of
// which writes the whole panel into the request and redraws the preview. Under the output lock every
// control is disabled.

#include "workbench/cntoptlist.h"
#include "workbench/reportoptions.h"

namespace ui {
class vx80label;
class vxchkbox;
class vxcombobox;
}  // namespace ui

namespace workbench {

class cntoptreport : public cntoptlist {
  Q_OBJECT
 public:
  explicit cntoptreport(QWidget* parent = nullptr);

  void Requery(rt::ObjectRef request) override;
  // Puts cOldSendTo into the request's SendTo; the type shown is the type stored.
  std::string GetOutputType(const std::string& shown) override;
  void setReadOnly(bool locked) override;
  void ApplyChanges() { logic_.ApplyChanges(); }
  void FillChartOptions();
  // The filter, subtitle, summary, repeated-columns and indent options in a second column, or below the
  // paper list.
  void HorizontalLayout();
  void VerticalLayout();
  ReportPanelLogic& logic() { return logic_; }

  ui::vx80label *lblStyle, *lblLine, *lblColSpacing, *lblOrientation, *lblPaper, *lblFilter, *lblHide, *lblHide2;
  ui::vxcombobox *cboStyle, *cboLine, *cboColSpacing, *cboOrientation, *cboPaper, *cboFilter, *cboHide;
  ui::vxchkbox *chkAutoFit, *chkHeading, *chkShow, *chkIndent;
  ui::vx80label *lblChartType, *lblChartField, *lblChartCalcType, *lblCalcField, *lblCalc2, *lblLegendPos;
  ui::vxcombobox *cboChartType, *cboChartField, *cboChartCalcType, *cboCalcField, *cboCalc2, *cboLegendPos;
  ui::vxchkbox *chkCustomChart, *chkValues;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showState();
  void showChartState();
  void arrange();
  void placeSettings();
  void placeOptions(int x, int y, int step);
  void placeChart(int x);
  int settingsLabel() const;
  int optionsWidth() const;
  ReportPanelLogic logic_;
  bool showing_ = false;
  bool locked_ = false;
};

}  // namespace workbench
