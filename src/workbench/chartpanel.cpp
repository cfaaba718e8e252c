/*
 * Keeps the chart settings of a request as plain rows, flags and texts, and computes where the
 * panel's controls stand. Requery copies the request into these fields; a user's change sets one
 * field and then goes through ApplyChanges, which writes the whole set back and calls
 * windowChanged. The output type is not held as a field of the panel but derived from the chosen
 * row and the 3-D flag, with storedType_ standing in when no row is chosen. The trend row depends
 * on that type, so trendRule has to run after the chart and the flag are set.
 */
#include "workbench/chartpanel.h"

#include <algorithm>
#include <cmath>

#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"

namespace workbench {

namespace {

using model::beginsWith;

constexpr const char* kExcel = "Graph-Excel Chart -- ";

// A position in a list from a stored number; `fallback` when the number is no row of it.
int rowOf(double stored, int offset, size_t rows, int fallback) {
  // A fraction is no row, and NaN or infinity must stop here because converting them to int is
  // undefined.
  if (!std::isfinite(stored) || stored != std::floor(stored)) return fallback;
  // With offset 1, a stored trend of 6 becomes row 7 of the 8 rows, while 7 becomes 8 and gives
  // the fallback.
  const double row = stored + offset;
  return row >= 0 && row < static_cast<double>(rows) ? static_cast<int>(row) : fallback;
}

// Anything that is neither logical nor a non-null number is read as text: after trimming and
// upper-casing, a start of Y, T or .T means true, and empty text means false.
bool flagOf(const rt::Value& v) {
  if (v.type() == rt::Type::Logical) return v.asLogical();
  if (v.isNumeric() && !v.isNull()) return v.asNumber() != 0;
  const std::string t = rt::chars::upper(std::string(rt::chars::trim(model::textValue(v))));
  return t.starts_with("Y") || t.starts_with("T") || t.starts_with(".T");
}

}  // namespace

// Requery copies these in order, so an entry's row depends on the Excel flag: "Generic" is row 5
// with the spreadsheet charts and row 0 without them.
const std::vector<ChartEntry>& ChartPanelLogic::allCharts() {
  static const std::vector<ChartEntry> rows = {
      {"Excel Pie", "Graph-Excel Chart -- Pie", "BMPS\\XLPIE.BMP", true},
      {"Excel Column", "Graph-Excel Chart -- Column", "BMPS\\XLCOL.BMP", true},
      {"Excel Bar", "Graph-Excel Chart -- Bar", "BMPS\\XLBAR.BMP", true},
      {"Excel Line", "Graph-Excel Chart -- Line", "BMPS\\XLLINE.BMP", true},
      {"Excel Area", "Graph-Excel Chart -- Area", "BMPS\\XLAREA.BMP", true},
      {"Generic", "Graph-Generic (GENGRAPH)", "", false},
      {"Custom", "Graph-Custom", "", false},
  };
  return rows;
}

const std::vector<std::string>& ChartPanelLogic::plots() {
  static const std::vector<std::string> rows = {"Rows", "Columns"};
  return rows;
}

const std::vector<std::string>& ChartPanelLogic::trends() {
  static const std::vector<std::string> rows = {"Not Available", "None",           "Linear", "Logarithmic",
                                                "Exponential",   "Polynomial", "Moving Average", "Power"};
  return rows;
}

std::string ChartPanelLogic::GetChartPicture(std::string_view key) {
  for (const ChartEntry& e : allCharts())
    if (!e.picture.empty() && e.picture == "BMPS\\" + std::string(key) + ".BMP") return e.picture;
  return {};
}

// "Graph-Excel Chart -- Pie" becomes "Graph-Excel Chart -- 3D Pie"; a type without "--" comes back
// unchanged.
std::string ChartPanelLogic::depthForm(const std::string& type) {
  const size_t at = type.find("--");
  return at == std::string::npos ? type : type.substr(0, at) + "-- 3D" + type.substr(at + 2);
}

// One prefix is enough for the 3-D charts because depthForm puts "3D" directly after the dashes,
// whatever the chart.
bool ChartPanelLogic::trendNotAvailable(std::string_view outputType) {
  const std::string pie = std::string(kExcel) + "Pie", depth = std::string(kExcel) + "3D";
  return beginsWith(outputType, pie) || beginsWith(outputType, depth);
}

bool ChartPanelLogic::locked() const { return request_ && model::partLocked(*request_, "LockOutput"); }

// A null request leaves the panel as it was. Nothing is written to the request here: corrections
// to the row or the trend reach it with a later write.
void ChartPanelLogic::Requery(std::shared_ptr<model::orequest> request, bool excel) {
  if (!request) return;
  request_ = std::move(request);
  storedType_ = model::trimmedRight(request_->text("OutputType"));
  // 1
  depth = false;
  charts.clear();
  for (const ChartEntry& e : allCharts())
    if (excel || !e.excel) charts.push_back(e);
  // 2
  chart = -1;
  for (size_t i = 0; i < charts.size() && chart < 0; ++i) {
    const ChartEntry& e = charts[i];
    // The flat form is tried before the 3-D form. A stored "Graph-Excel Chart -- 3D Bar" fails the
    // flat test, matches depthForm of the Bar entry and so ticks depth.
    if (beginsWith(storedType_, e.type)) {
      chart = static_cast<int>(i);
    } else if (e.excel && beginsWith(storedType_, depthForm(e.type))) {
      chart = static_cast<int>(i);
      depth = true;
    }
  }
  // A spreadsheet chart while those are not offered shows no entry and keeps its type.
  const bool unoffered = !excel && beginsWith(storedType_, kExcel);
  if (chart < 0 && !unoffered && !charts.empty()) chart = 0;
  // 3
  legend = flagOf(request_->value("ChartLegend"));
  plot = rowOf(request_->number("ChartPlot"), -1, plots().size(), 0);
  categoryTitle = request_->text("ChartCategoryTitle");
  valueTitle = request_->text("ChartValueTitle");
  extraTitle = request_->text("ChartExtraTitle");
  trend = rowOf(request_->number("ChartTrendLine"), 1, trends().size(), 1);
  // Must follow the chart, depth and trend assignments above. A column chart stored with -1 loads
  // as row 0 and is moved to row 1, "None".
  trendRule();
}

// The 3-D flag counts for spreadsheet entries alone, so with "Generic" chosen the tick changes
// nothing in the type.
std::string ChartPanelLogic::outputType() const {
  if (chart < 0 || chart >= static_cast<int>(charts.size())) return storedType_;
  const ChartEntry& e = charts[static_cast<size_t>(chart)];
  return depth && e.excel ? depthForm(e.type) : e.type;
}

void ChartPanelLogic::trendRule() {
  if (trendNotAvailable(outputType()))
    trend = 0;
  else if (trend == 0)
    trend = 1;
}

void ChartPanelLogic::chooseChart(int row) {
  if (row < 0 || row >= static_cast<int>(charts.size())) return;
  chart = row;
  ApplyChanges();
}

void ChartPanelLogic::setDepth(bool ticked) {
  depth = ticked;
  ApplyChanges();
}

void ChartPanelLogic::choosePlot(int row) {
  if (row < 0 || row >= static_cast<int>(plots().size())) return;
  plot = row;
  ApplyChanges();
}

void ChartPanelLogic::setLegend(bool ticked) {
  legend = ticked;
  ApplyChanges();
}

void ChartPanelLogic::chooseTrend(int row) {
  if (row < 0 || row >= static_cast<int>(trends().size())) return;
  trend = row;
  ApplyChanges();
}

// Leaving a box without a change returns early, so it neither writes the request nor calls
// windowChanged.
void ChartPanelLogic::leaveTitle(Title which, const std::string& text) {
  std::string& title = which == Title::Category ? categoryTitle : which == Title::Value ? valueTitle : extraTitle;
  if (title == text) return;
  title = text;
  ApplyChanges();
}

void ChartPanelLogic::ApplyChanges() {
  // Under the lock the changed field stays in the panel, but the request is not written and the
  // window is not told.
  if (!request_ || locked()) return;
  // 1, 2, 3
  storedType_ = outputType();
  request_->set("OutputType", rt::Value::text(storedType_));
  // Runs before the trend is written below, so choosing a pie with row 2 shown stores -1, not 1.
  trendRule();
  // 4
  request_->set("ChartLegend", rt::Value::logical(legend));
  // Turns rows back into stored numbers, the reverse of the offsets in Requery: plot row 0 is
  // stored as 1, and trend row 1 as 0.
  request_->set("ChartPlot", rt::Value::number(plot + 1));
  request_->set("ChartCategoryTitle", rt::Value::text(categoryTitle));
  request_->set("ChartValueTitle", rt::Value::text(valueTitle));
  request_->set("ChartExtraTitle", rt::Value::text(extraTitle));
  request_->set("ChartTrendLine", rt::Value::number(trend - 1));
  // 5
  if (windowChanged) windowChanged();
}

std::string ChartPanelLogic::GetOutputType() {
  const std::string type = outputType();
  if (request_) {
    request_->set("SendTo", rt::Value::text("File"));
    // The shown trend line is the stored one, so a new pie chart keeps none.
    if (!locked()) request_->set("ChartTrendLine", rt::Value::number(trend - 1));
  }
  return type;
}

// Seven charts give a list from 20 to 150 and a depth box from 154 to 174.
ChartArrangement arrangeChartPanel(int width, int height, int charts) {
  constexpr int kLeft = 6, kTop = 4, kCaption = 16, kRow = 18, kCheck = 20, kListWidth = 150, kGap = 12;
  constexpr int kLabelWidth = 124, kBoxWidth = 160, kLine = 26;
  ChartArrangement a;
  a.chartCaption = {kLeft, kTop, kListWidth, kCaption};
  a.chartList = {kLeft, kTop + kCaption, kListWidth, std::max(charts, 1) * kRow + 4};
  a.depthBox = {kLeft, a.chartList.bottom() + 4, kListWidth, kCheck};
  // A list beyond the bottom, or a short one: the box at the bottom edge, the list down to 2 pixels above it.
  if (a.depthBox.bottom() > height || a.chartList.height < 100) {
    // With seven charts and a height of 160, the box moves up to 140 and the list shrinks to 118.
    // Two charts need only 40, which is under 100, so at height 200 the list is stretched to 158.
    a.depthBox.top = std::max(height - kCheck, a.chartList.top + 2);
    a.chartList.height = std::max(a.depthBox.top - 2 - a.chartList.top, kRow);
  }
  const int x = kLeft + kListWidth + kGap, box = x + kLabelWidth;
  auto row = [&](int n, ChartPanelRect& caption, ChartPanelRect& control) {
    caption = {x, kTop + n * kLine + 3, kLabelWidth, kCaption};
    control = {box, kTop + n * kLine, kBoxWidth, 22};
  };
  row(0, a.plotCaption, a.plotList);
  row(1, a.trendCaption, a.trendList);
  a.legendBox = {x, kTop + 2 * kLine, kLabelWidth + kBoxWidth, kCheck};
  row(3, a.categoryCaption, a.categoryBox);
  row(4, a.valueCaption, a.valueBox);
  row(5, a.extraCaption, a.extraBox);
  // The last row ends at 156, so a lower panel moves the extra title to the right of the plot
  // list; its box stays at least 80 wide even when that passes the panel's edge.
  if (a.extraBox.bottom() > height) {
    // Beside the plot list on the first row.
    const int right = a.plotList.left + a.plotList.width + kGap;
    a.extraCaption = {right, a.plotCaption.top, 70, kCaption};
    a.extraBox = {right + 70, a.plotList.top, std::max(width - right - 70 - kLeft, 80), 22};
  }
  return a;
}

}  // namespace workbench
