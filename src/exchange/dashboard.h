#pragma once
// The dashboard window "Kelvane! Dashboard": the charts of a dashboard run, one per step, laid out one,
// two or three across below a row of buttons (Close, Print, Publish.., Email) and the layout list. The
// window is made hidden for a run (the run-time class "dashboard", held in frmdash); each dashboard step
// adds its chart (addstepresult) and the request manager's driver shows it after the last step.

#include <QDialog>
#include <QList>

#include "runtime/value/value.h"

class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace exchange {

class dashboard : public QDialog {
  Q_OBJECT
 public:
  explicit dashboard(QWidget* parent = nullptr);

  // 1: charts side by side in rows of maxperrow; any other value: one chart a row.
  int orientation = 1;
  int maxperrow = 2;

  // Places the chart objects in the order they were added.
  void arrange();
  // Adds a chart object, which the window owns, at the end.
  void addChart(QChartView* chart);
  // The chart objects, in the order they were added.
  QList<QChartView*> charts() const;
  // The chart of the step whose output has just been made, from its result cursor and its chart options
  // (vxdash). An error adds nothing; "Error: " and its message go into the step's command row and the
  // error log (shown only where someone can answer, see chartErrorsShown). True when a chart came.
  bool addstepresult();

  QComboBox* layoutList() const { return cboLayout_; }
  QLabel* layoutLabel() const { return lblLayout_; }
  QPushButton* closeButton() const { return cmdClose_; }
  QPushButton* publishButton() const { return cmdPublish_; }
  QPushButton* printButton() const { return cmdPrint_; }
  QPushButton* emailButton() const { return cmdEmail_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QScrollArea* scroll_;
  QWidget* canvas_;
  QPushButton *cmdClose_, *cmdPrint_, *cmdPublish_, *cmdEmail_;
  QLabel* lblLayout_;
  QComboBox* cboLayout_;
};

// The window of a run-time "dashboard" object (frmdash); nullptr for any other object or a closed window.
dashboard* dashboardOf(const rt::ObjectRef& object);

}  // namespace exchange
