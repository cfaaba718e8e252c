#pragma once
// The chart panel of the Output tab without its widgets: the chart kind (part of the output type, with
// its 3-D form), the plot direction, the legend switch, the three titles and the trend line of a graph
// request. The spreadsheet charts are offered only while the program's Excel flag is on. The trend line
// goes by the chart's kind: "Not Available" for a pie and for every 3-D chart, never for the others, also
// as the panel is loaded. Under another user's output lock nothing is written. Rows are counted from 0;
// -1 is none. Qt-free; cntoptchart shows it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace model {
class orequest;
}

namespace workbench {

struct ChartEntry {
  std::string caption;
  std::string type;     // the output type it stores (its flat form)
  std::string picture;  // "BMPS\\XLPIE.BMP" and the like, empty for none
  bool excel;           // a spreadsheet chart, offered with the Excel flag and with a 3-D form
};

// Where the panel's controls stand.
struct ChartPanelRect {
  int left = 0, top = 0, width = 0, height = 0;
  int bottom() const { return top + height; }
};
struct ChartArrangement {
  ChartPanelRect chartCaption, chartList, depthBox;
  ChartPanelRect plotCaption, plotList, trendCaption, trendList, legendBox;
  ChartPanelRect categoryCaption, categoryBox, valueCaption, valueBox, extraCaption, extraBox;
};
// The arrangement for a panel of the size given, with `charts` rows in the chart list.
ChartArrangement arrangeChartPanel(int width, int height, int charts);

class ChartPanelLogic {
 public:
  static const std::vector<ChartEntry>& allCharts();
  static const std::vector<std::string>& plots();   // "Rows" (1), "Columns" (2)
  static const std::vector<std::string>& trends();  // "Not Available" (-1) to "Power" (6)
  // The picture of a chart key ("XLPIE", "XLCOL", "XLBAR", "XLLINE", "XLAREA" give "BMPS\\XLPIE.BMP" and
  // the like); empty for any other key.
  static std::string GetChartPicture(std::string_view key);
  // The 3-D form of a spreadsheet chart's type: "--" becomes "-- 3D".
  static std::string depthForm(const std::string& type);
  // Whether a chart of this output type has no trend line.
  static bool trendNotAvailable(std::string_view outputType);

  // Loads the panel: the chart list for the Excel flag, the entry of the stored type (the first when
  // none matches; none when the stored type is a chart the list does not offer), the other values.
  void Requery(std::shared_ptr<model::orequest> request, bool excel);
  // The user's changes; each writes the panel into the request.
  void chooseChart(int row);
  void setDepth(bool ticked);
  void choosePlot(int row);
  void setLegend(bool ticked);
  void chooseTrend(int row);
  enum class Title { Category, Value, Extra };
  // A title box left: written when its text changed.
  void leaveTitle(Title which, const std::string& text);
  // Writes the output type, the trend rule and the values into the request, then tells the window.
  void ApplyChanges();
  // The output type of the shown chart; sets SendTo "File" and the trend line its kind allows.
  std::string GetOutputType();
  bool locked() const;
  bool trendEnabled() const { return trend != 0; }

  std::vector<ChartEntry> charts;
  int chart = -1;
  bool depth = false;
  int plot = 0;
  bool legend = true;
  std::string categoryTitle, valueTitle, extraTitle;
  int trend = 1;  // "None"
  std::function<void()> windowChanged;

 private:
  std::string outputType() const;
  void trendRule();

  std::shared_ptr<model::orequest> request_;
  std::string storedType_;
};

}  // namespace workbench
