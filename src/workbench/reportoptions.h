#pragma once
// The report option panel without its widgets: the layout settings of a report request (template, line
// and column spacing, orientation, paper, filter display, the subtitle, summary, repeated-columns and
// indent switches) and the chart a report can carry (chart type, axis item, calculation, the two items,
// custom generation, values on the chart and the legend). Every control is set from the request at each
// load; every change writes all of them into the request. The paper list stores the printer's paper code
// of the paper table, so a code none of its names carries shows no selection and stays as stored. Under
// another user's output lock nothing is written. Rows are counted from 0; -1 is none. Qt-free;
// cntoptreport shows it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/chartoptions.h"

namespace model {
class orequest;
}

namespace workbench {

// A row of a list that shows one text and stores another (a column's field name).
struct FieldRow {
  std::string caption;
  std::string field;
};

class ReportPanelLogic {
 public:
  static const std::vector<std::string>& lineSpacings();    // "single", "double", "triple" (1 to 3)
  static const std::vector<std::string>& columnSpacings();  // "1" to "10"
  static const std::vector<std::string>& orientations();    // "Automatic", "Portrait", "Landscape" (0 to 2)
  static const std::vector<std::string>& filterDisplays();  // "Ask at runtime", "None", "All"
  // The sixteen chart types of a report chart, "None" (0) to "Paired Stacked Bars" (17) without 3 and 4.
  static const std::vector<model::ChartChoice>& chartTypes();
  // The printer's paper code of a paper name of the application ("Letter" 1, "Legal" 5, "A4" 9, "A3" 8);
  // 0 for a name the paper table does not have.
  static int paperCode(const std::string& name);
  // Whether the filter, subtitle, summary, repeated-columns and indent options stand in a second column:
  // the panel is lower than the paper list's top plus three of its heights, or wider than twice the
  // template list's right edge.
  static bool optionsBeside(int panelWidth, int panelHeight, int paperTop, int paperHeight, int templateRight);

  // Loads every control from the request.
  void Requery(std::shared_ptr<model::orequest> request);
  void FillChartOptions();

  // The user's changes; each writes the panel into the request.
  void chooseStyle(int row);
  void chooseLineSpacing(int row);
  void chooseColumnSpacing(int row);
  void chooseOrientation(int row);
  void choosePaper(int row);
  void chooseFilterDisplay(int row);
  void chooseHideColumns(int row);
  void setAutoFit(bool ticked);
  void setPromptHeader(bool ticked);
  void setHideDetail(bool ticked);
  void setIndentGroups(bool ticked);
  void chooseChartType(int row);
  void chooseCalculation(int row);
  void chooseAxisItem(int row);
  void chooseItem(int row);
  void chooseItem2(int row);
  void setCustomChart(bool ticked);
  void setShowValues(bool ticked);
  void chooseLegend(int row);

  // Writes every value of the panel into the request, then tells the window.
  void ApplyChanges();
  // Puts cOldSendTo into the request's SendTo and answers the type shown.
  std::string GetOutputType(const std::string& shown);
  bool locked() const { return locked_; }

  // What the panel shows.
  std::vector<std::string> styles, papers, hideChoices;
  int style = -1, lineSpacing = -1, columnSpacing = -1, orientation = -1, paper = -1, filterDisplay = -1,
      hideColumns = -1;
  bool autoFit = false, promptHeader = false, hideDetail = false, indentGroups = false;
  std::string summaryCaption = "Show Summary Only";
  std::vector<FieldRow> axisItems, items;
  std::vector<model::ChartChoice> calculations;
  int chartType = -1, calculation = -1, axisItem = -1, item = -1, item2 = -1, legend = -1;
  bool customChart = false, showValues = false;
  bool itemEnabled = false, item2Enabled = false;

  std::string cOldSendTo;
  std::function<void()> windowChanged;

 private:
  // Enables the item lists by the chart type and the calculation; `clear` drops their selections when
  // they are disabled (a user's choice does, loading does not).
  void itemRule(bool clear);
  void change();

  std::shared_ptr<model::orequest> request_;
  bool locked_ = false;
};

}  // namespace workbench
