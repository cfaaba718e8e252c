/*
 * Holds the state of a report options panel and carries it to and from one request. Loading turns
 * the request's stored values into row numbers of the choice lists, with -1 for no selection; each
 * user choice checks its row, updates that state and writes all controls back in one pass. The row
 * numbers mean something only against the lists they were found in, so the lists are filled before
 * the rows are looked up. Until a request is loaded nothing is written, and under the output lock
 * choices do not reach the request.
 */
#include "workbench/reportoptions.h"

#include "model/crqstcalcs.h"
#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/vkelinfo.h"
#include "model/vxapplication.h"
#include "platform/papers.h"
#include "runtime/expr/chars.h"
#include "shell/vocabulary.h"

namespace workbench {

namespace {

using rt::Value;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string upper(std::string_view s) { return rt::chars::upper(trimmed(s)); }

// Gives the first matching row, or -1 when none matches; the lookups below rely on that -1 as the
// panel's "no selection".
template <class List, class Same>
int rowOf(const List& list, Same same) {
  for (size_t i = 0; i < list.size(); ++i)
    if (same(list[i])) return static_cast<int>(i);
  return -1;
}

// Both sides are trimmed and upper-cased, so " portrait" finds "Portrait". An empty text selects
// nothing, even if the list holds an empty row.
int rowOfText(const std::vector<std::string>& list, const std::string& wanted) {
  const std::string w = upper(wanted);
  if (w.empty()) return -1;
  return rowOf(list, [&](const std::string& row) { return upper(row) == w; });
}

// Matches the stored code, not the position: in chartTypes() code 5 gives row 3. Text and null
// values give -1 before asNumber is called.
int rowOfCode(const std::vector<model::ChartChoice>& list, const Value& code) {
  if (!code.isNumeric() || code.isNull()) return -1;
  return rowOf(list, [&](const model::ChartChoice& c) { return c.value == code.asNumber(); });
}

// Compares field names, not the captions shown. The early return keeps an unset field from
// selecting a column whose own field name is empty.
int rowOfField(const std::vector<FieldRow>& list, const std::string& field) {
  const std::string f = upper(field);
  if (f.empty()) return -1;
  return rowOf(list, [&](const FieldRow& row) { return upper(row.field) == f; });
}

// A whole number of the request (-1 for a value that is not a number), read as the list rows count it.
int wholeNumber(const Value& v) {
  if (!v.isNumeric() || v.isNull()) return -1;
  const double d = v.asNumber();
  // A fraction is refused rather than rounded: 2.5 gives -1, 2.0 gives 2.
  return d == static_cast<int>(d) ? static_cast<int>(d) : -1;
}

// Every row passes through here before it is kept, so later code may index a list with any row
// that is not negative.
int rowInRange(int row, size_t size) { return row >= 0 && row < static_cast<int>(size) ? row : -1; }

// Looks only at the first letter of the type, after trimming and in any case.
bool numericColumn(const model::crqstitem& column) { return upper(column.text("FieldType")).starts_with("N"); }

constexpr int kNoChart = 0, kPie = 1, kNoCalculation = 0;

}  // namespace

const std::vector<std::string>& ReportPanelLogic::lineSpacings() {
  static const std::vector<std::string> list{"single", "double", "triple"};
  return list;
}

const std::vector<std::string>& ReportPanelLogic::columnSpacings() {
  static const std::vector<std::string> list{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  return list;
}

const std::vector<std::string>& ReportPanelLogic::orientations() {
  static const std::vector<std::string> list{"Automatic", "Portrait", "Landscape"};
  return list;
}

const std::vector<std::string>& ReportPanelLogic::filterDisplays() {
  static const std::vector<std::string> list{"Ask at runtime", "None", "All"};
  return list;
}

// The codes skip 3 and 4, so from the fourth entry on row and code differ. The request stores the
// code and the panel the row; each crossing must go through this list.
const std::vector<model::ChartChoice>& ReportPanelLogic::chartTypes() {
  static const std::vector<model::ChartChoice> list{
      {"None", 0},          {"Pie", 1},
      {"Donut", 2},         {"Line", 5},
      {"Area", 6},          {"Columns", 7},
      {"Multiple Columns", 8}, {"Stacked Columns", 9},
      {"Stacked Area", 10}, {"3D Bars", 11},
      {"Horizontal Bar", 12}, {"Horizontal Multiple Bars", 13},
      {"Horizontal Stacked Bars", 14}, {"Horizontal Full Stacked Bars", 15},
      {"Full Stacked Area", 16}, {"Paired Stacked Bars", 17}};
  return list;
}

// The colon ends the name in the comparison, so "A4" matches an entry starting "A4:" but not one
// starting "A4 Small:". An unknown name gives 0, which callers treat as no code.
int ReportPanelLogic::paperCode(const std::string& name) {
  const std::string wanted = upper(name) + ":";
  for (const plat::Paper& p : plat::paperTable())
    if (rt::chars::upper(p.name).starts_with(wanted)) return p.code;
  return 0;
}

// True when the height cannot hold three paper rows below paperTop, or when the width is more than
// twice templateRight. With paperTop 200 and paperHeight 20, any height under 260 is enough.
bool ReportPanelLogic::optionsBeside(int panelWidth, int panelHeight, int paperTop, int paperHeight, int templateRight) {
  return panelHeight < paperTop + 3 * paperHeight || panelWidth > 2 * templateRight;
}

// A null request leaves the panel on the one it already shows. The steps run in order: lists
// first, then the rows that are looked up in them.
void ReportPanelLogic::Requery(std::shared_ptr<model::orequest> request) {
  if (!request) return;
  // 1: the paper names of the application, each as the user reads it
  papers.clear();
  // aPapers is counted from 1, and entries that are not text are passed over, so a row in papers
  // need not equal its index there.
  if (auto app = std::dynamic_pointer_cast<model::vxapplication>(request->oKelvane()))
    for (size_t i = 1; i <= app->aPapers.size(); ++i)
      if (app->aPapers.at(i).isText()) papers.push_back(trimmed(app->aPapers.at(i).asString()));
  // 2
  request_ = std::move(request);
  // The lock is read once per load; change and ApplyChanges go by this copy until the next
  // Requery.
  locked_ = model::partLocked(*request_, "LockOutput");
  // Filled by the first load that finds styles and then kept, unlike papers, which is rebuilt each
  // time.
  if (styles.empty()) styles = model::collectionNames(request_->oKelvane(), "Styles");
  // 3
  FillChartOptions();
  // 4: "None", then one number for each column that is not hidden
  hideChoices = {"None"};
  // The size before each push is the next number, so three visible columns give "None", "1", "2",
  // "3". Row and number of columns are therefore the same, which lets HideRepeatedCols be stored
  // as the row itself.
  if (auto columns = request_->columns())
    for (const rt::ObjectRef& line : columns->lines())
      if (auto column = std::dynamic_pointer_cast<model::crqstitem>(line); column && !column->flag("Hidden"))
        hideChoices.push_back(std::to_string(hideChoices.size()));
  // 5
  style = rowOfText(styles, request_->text("Style"));
  // Spacings are stored from 1 and rows count from 0: 2 becomes row 1, "double". A stored 0, 4 or
  // non-number falls outside the list and selects nothing.
  lineSpacing = rowInRange(wholeNumber(request_->value("LineSpacing")) - 1, lineSpacings().size());
  columnSpacing = rowInRange(wholeNumber(request_->value("ColumnSpacing")) - 1, columnSpacings().size());
  // Stored as the row itself, so there is no shift by one here.
  orientation = rowInRange(wholeNumber(request_->value("Orientation")), orientations().size());
  const Value stored = request_->value("PaperSize");
  const int code = wholeNumber(stored);
  paper = -1;
  // A number below 1 names no paper and shows the first one in the list. Missing, fractional or
  // unknown codes select none, and ApplyChanges then leaves the stored value alone.
  if (stored.isNumeric() && !stored.isNull() && stored.asNumber() < 1)
    paper = papers.empty() ? -1 : 0;
  else
    paper = rowOf(papers, [&](const std::string& name) { return code > 0 && paperCode(name) == code; });
  filterDisplay = rowOfText(filterDisplays(), request_->text("ShowFilters"));
  autoFit = request_->flag("FitToPage");
  promptHeader = request_->flag("PromptHeader");
  hideDetail = request_->flag("HideDetail");
  indentGroups = request_->flag("IndentGroups");
  hideColumns = rowInRange(wholeNumber(request_->value("HideRepeatedCols")), hideChoices.size());
  // 6
  summaryCaption = request_->flag("Grouped") ? "Drilldown" : "Show Summary Only";
}

// Rebuilds the item lists from the request's columns before looking up the stored fields. Without
// a calculations object the rows are -1, except the calculation, which falls to "None".
void ReportPanelLogic::FillChartOptions() {
  if (!request_) return;
  std::shared_ptr<model::crqstcalcs> calcs = request_->calculations();
  // 1, 2: the chart type and legend lists are fixed
  chartType = calcs ? rowOfCode(chartTypes(), calcs->GraphType) : -1;
  // 3
  axisItems.clear();
  items.clear();
  if (auto columns = request_->columns())
    for (const rt::ObjectRef& line : columns->lines()) {
      auto column = std::dynamic_pointer_cast<model::crqstitem>(line);
      if (!column) continue;
      const std::string name = trimmed(column->text("DataItemName")), field = trimmed(column->text("FieldName"));
      const std::string calculation = trimmed(column->text("Calculation"));
      // A calculated column cannot serve as the axis but can be charted if numeric: "Amount" with
      // the calculation "Sum" appears only in items, as "Sum Amount". Hidden columns are listed
      // too.
      if (calculation.empty()) axisItems.push_back({name, field});
      if (numericColumn(*column)) items.push_back({calculation.empty() ? name : calculation + " " + name, field});
    }
  // 4: built again at each load, so Sum and Average follow the numeric columns the request has now
  calculations = {{"None", 0}, {"Count", 1}};
  if (!items.empty()) calculations.insert(calculations.end(), {{"Sum", 2}, {"Average", 3}});
  calculation = calcs ? rowOfCode(calculations, calcs->GraphCalculation) : -1;
  // Only a missing or non-numeric value falls to "None". A number not on offer, such as 2 (Sum)
  // when no column is numeric, stays unselected, so ApplyChanges keeps it in the request.
  if (calculation < 0 && (!calcs || !calcs->GraphCalculation.isNumeric())) calculation = 0;
  // 5
  axisItem = calcs ? rowOfField(axisItems, calcs->GraphXAxisField) : -1;
  item = calcs ? rowOfField(items, calcs->GraphYAxisField) : -1;
  item2 = calcs ? rowOfField(items, calcs->GraphYAxisField2) : -1;
  customChart = calcs && model::isTrue(calcs->CustomChart);
  // 6, 7: every control from the content, a damaged or missing element at its default
  const model::GraphContent content = model::graphContentFrom(calcs ? calcs->GraphContent : std::string());
  showValues = content.showValues.value_or(false);
  legend = content.legendPosition ? rowOfCode(model::legendChoices(), Value::number(*content.legendPosition)) : -1;
  // Loading passes false so the stored item fields stay selected even when the chart type makes no
  // use of them; otherwise the next unrelated change would write them back empty.
  itemRule(false);
}

// The items count only for a chart that is neither "None" nor "Pie" and has a calculation. Rows
// are turned into codes first, and no selection counts as "None". With clear set, switching the
// items off also drops both selections, and switching back does not restore them.
void ReportPanelLogic::itemRule(bool clear) {
  const int type = chartType >= 0 ? chartTypes()[static_cast<size_t>(chartType)].value : kNoChart;
  const int calc = calculation >= 0 ? calculations[static_cast<size_t>(calculation)].value : kNoCalculation;
  const bool off = type == kNoChart || type == kPie || calc == kNoCalculation;
  if (off && clear) item = item2 = -1;
  itemEnabled = !off && !items.empty();
  item2Enabled = !off;
}

// Every setter ends here, after its own field is updated, because ApplyChanges reads the fields
// and takes no arguments.
void ReportPanelLogic::change() {
  if (locked_) return;
  ApplyChanges();
}

// As in the other choosers, a row outside the list becomes -1, which leaves the stored property
// untouched.
void ReportPanelLogic::chooseStyle(int row) {
  style = rowInRange(row, styles.size());
  change();
}
void ReportPanelLogic::chooseLineSpacing(int row) {
  lineSpacing = rowInRange(row, lineSpacings().size());
  change();
}
void ReportPanelLogic::chooseColumnSpacing(int row) {
  columnSpacing = rowInRange(row, columnSpacings().size());
  change();
}
void ReportPanelLogic::chooseOrientation(int row) {
  orientation = rowInRange(row, orientations().size());
  change();
}
void ReportPanelLogic::choosePaper(int row) {
  paper = rowInRange(row, papers.size());
  change();
}
void ReportPanelLogic::chooseFilterDisplay(int row) {
  filterDisplay = rowInRange(row, filterDisplays().size());
  change();
}
void ReportPanelLogic::chooseHideColumns(int row) {
  hideColumns = rowInRange(row, hideChoices.size());
  change();
}
void ReportPanelLogic::setAutoFit(bool ticked) {
  autoFit = ticked;
  change();
}
void ReportPanelLogic::setPromptHeader(bool ticked) {
  promptHeader = ticked;
  change();
}
void ReportPanelLogic::setHideDetail(bool ticked) {
  hideDetail = ticked;
  change();
}
void ReportPanelLogic::setIndentGroups(bool ticked) {
  indentGroups = ticked;
  change();
}
// itemRule must run before change, so that items cleared by "None" or "Pie" are written as empty
// in the same pass.
void ReportPanelLogic::chooseChartType(int row) {
  chartType = rowInRange(row, chartTypes().size());
  itemRule(true);
  change();
}
// Same order as for the chart type: choosing "None" clears both items before they are written.
void ReportPanelLogic::chooseCalculation(int row) {
  calculation = rowInRange(row, calculations.size());
  itemRule(true);
  change();
}
void ReportPanelLogic::chooseAxisItem(int row) {
  axisItem = rowInRange(row, axisItems.size());
  change();
}
void ReportPanelLogic::chooseItem(int row) {
  item = rowInRange(row, items.size());
  change();
}
void ReportPanelLogic::chooseItem2(int row) {
  item2 = rowInRange(row, items.size());
  change();
}
void ReportPanelLogic::setCustomChart(bool ticked) {
  customChart = ticked;
  change();
}
void ReportPanelLogic::setShowValues(bool ticked) {
  showValues = ticked;
  change();
}
void ReportPanelLogic::chooseLegend(int row) {
  legend = rowInRange(row, model::legendChoices().size());
  change();
}

// Writes every control, not only the one that changed. The lock is tested here as well as in
// change, so a direct call respects it too.
void ReportPanelLogic::ApplyChanges() {
  if (!request_ || locked_) return;
  model::orequest& r = *request_;
  auto at = [](int row) { return static_cast<size_t>(row); };
  // 1: a list without a selection leaves its property as it is
  if (style >= 0) r.setProperty("Style", Value::text(styles[at(style)]));
  // Turns the row back into the stored count from 1: row 0, "single", is written as 1.
  if (lineSpacing >= 0) r.setProperty("LineSpacing", Value::number(lineSpacing + 1));
  if (columnSpacing >= 0) r.set("ColumnSpacing", Value::number(columnSpacing + 1));
  if (filterDisplay >= 0) r.setProperty("ShowFilters", Value::text(filterDisplays()[at(filterDisplay)]));
  if (orientation >= 0) r.set("Orientation", Value::number(orientation));
  // A paper name without a known code leaves PaperSize as it was instead of writing 0.
  if (paper >= 0)
    if (const int code = paperCode(papers[at(paper)]); code > 0) r.set("PaperSize", Value::number(code));
  r.set("FitToPage", Value::logical(autoFit));
  r.set("PromptHeader", Value::logical(promptHeader));
  r.set("HideDetail", Value::logical(hideDetail));
  r.set("IndentGroups", Value::logical(indentGroups));
  if (hideColumns >= 0) r.set("HideRepeatedCols", Value::number(hideColumns));
  // 2, 3
  if (std::shared_ptr<model::crqstcalcs> calcs = r.calculations()) {
    if (chartType >= 0) calcs->GraphType = Value::number(chartTypes()[at(chartType)].value);
    if (calculation >= 0) calcs->GraphCalculation = Value::number(calculations[at(calculation)].value);
    // Unlike the lists above, no selection is written here as an empty field name; this is how
    // items cleared by itemRule leave the request.
    calcs->GraphXAxisField = axisItem >= 0 ? axisItems[at(axisItem)].field : std::string();
    calcs->GraphYAxisField = item >= 0 ? items[at(item)].field : std::string();
    calcs->GraphYAxisField2 = item2 >= 0 ? items[at(item2)].field : std::string();
    calcs->CustomChart = Value::number(customChart ? 1 : 0);
    // The chart content is composed anew from the two controls; without a legend row it gets no
    // legend position.
    calcs->GraphContent = model::graphContentText(
        showValues, legend >= 0 ? std::optional<int>(model::legendChoices()[at(legend)].value) : std::nullopt);
  }
  // 4
  if (windowChanged) windowChanged();
}

// The text comes back unchanged; the work is the side effect, putting a remembered SendTo back on
// the request. An empty cOldSendTo means there is nothing to restore.
std::string ReportPanelLogic::GetOutputType(const std::string& shown) {
  if (request_ && !cOldSendTo.empty()) request_->set("SendTo", Value::text(cOldSendTo));
  return shown;
}

}  // namespace workbench
