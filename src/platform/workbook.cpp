/*
 * Builds an XLSX file with libxlsxwriter, then edits the finished package for what that library
 * cannot write. Workbook hands out Worksheet objects that send cells straight to the library, and
 * both share the state in Workbook::Impl: sheet names, cached formats, and the chart changes and
 * pivot tables still to be made. Rows must come in ascending order, because the library runs in
 * its constant-memory mode. Workbook::save() closes the library's workbook, applies the queued
 * changes to the package and only then commits the file under its final name. After that the
 * workbook is finished, and references to its sheets and pivot tables are no longer valid.
 */
#include "platform/workbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>

#include "platform/chartparts.h"
#include "platform/pivottable.h"
#include "platform/xlsxpackage.h"
#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/value/date.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

// The header keeps library pointers as void*, so its users need not include xlsxwriter.h.
lxw_worksheet* ws(void* p) { return static_cast<lxw_worksheet*>(p); }

// An error of the file writer as the run time reports it.
[[noreturn]] void fail(lxw_error e, std::string_view what) {
  throw rt::Error::withMessage(rt::err::AccessDenied, std::string(what) + ": " + lxw_strerror(e));
}
void must(lxw_error e, std::string_view what) {
  if (e != LXW_NO_ERROR) fail(e, what);
}

// The byte length of the first `count` characters of a UTF-8 text (all of it when it has fewer).
size_t prefixBytes(std::string_view s, size_t count) { return rt::chars::offsetOf(s, count); }

// A cell text: trailing blanks dropped, characters XML cannot hold dropped, cut to what a cell holds.
std::string cellText(std::string_view s) {
  // Blanks go first, so they do not count towards the limit. The cut comes before control
  // characters are dropped, so the result may be shorter than the limit but not longer.
  s = rt::chars::trimRight(s);
  s = s.substr(0, prefixBytes(s, kMaxCellCharacters));
  std::string out;
  out.reserve(s.size());
  // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would be
  // negative there and would be dropped as control characters.
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
  return out;
}

// Two decimals with thousands give "#,##0.00", and no decimals without thousands give "0".
// Negative decimals add no fraction; callers use an empty format instead when thousands are off as
// well. More than 30 decimals are cut to 30.
std::string numberFormat(NumberStyle st) {
  std::string f = st.thousands ? "#,##0" : "0";
  if (st.decimals > 0) f += "." + std::string(static_cast<size_t>(std::min(st.decimals, 30)), '0');
  return f;
}

// The library's chart type, and whether chart() must hide the lines: a Points chart is written as
// a line chart that shows markers only.
struct ChartType {
  uint8_t type;
  bool markersOnly = false;
};

// Maps by the flat form of the kind, so a 3-D kind is first written as its flat counterpart;
// chart() queues the change that save() makes to it later. A kind without a case here is an error.
ChartType lxwType(ChartKind k) {
  switch (flatKind(k)) {
    case ChartKind::Column: return {LXW_CHART_COLUMN};
    case ChartKind::StackedColumn: return {LXW_CHART_COLUMN_STACKED};
    case ChartKind::FullStackedColumn: return {LXW_CHART_COLUMN_STACKED_PERCENT};
    case ChartKind::Bar: case ChartKind::PairedBars: return {LXW_CHART_BAR};
    case ChartKind::StackedBar: return {LXW_CHART_BAR_STACKED};
    case ChartKind::FullStackedBar: return {LXW_CHART_BAR_STACKED_PERCENT};
    case ChartKind::Line: return {LXW_CHART_LINE};
    case ChartKind::Points: return {LXW_CHART_LINE, true};
    case ChartKind::Area: return {LXW_CHART_AREA};
    case ChartKind::StackedArea: return {LXW_CHART_AREA_STACKED};
    case ChartKind::FullStackedArea: return {LXW_CHART_AREA_STACKED_PERCENT};
    case ChartKind::Pie: return {LXW_CHART_PIE};
    case ChartKind::Doughnut: return {LXW_CHART_DOUGHNUT};
    case ChartKind::Scatter: return {LXW_CHART_SCATTER};
    case ChartKind::Radar: return {LXW_CHART_RADAR};
    default: break;
  }
  throw rt::Error::withMessage(rt::err::InvalidArgument, "Unknown chart type");
}

// Sets `value` to the order of a polynomial or the period of a moving average, and to 0 for the
// other types. The caller rules out None beforehand, so the final 0 is not used as a type.
uint8_t lxwTrend(TrendLine t, double& value) {
  value = 0;
  switch (t) {
    case TrendLine::Linear: return LXW_CHART_TRENDLINE_TYPE_LINEAR;
    case TrendLine::Logarithmic: return LXW_CHART_TRENDLINE_TYPE_LOG;
    case TrendLine::Exponential: return LXW_CHART_TRENDLINE_TYPE_EXP;
    case TrendLine::Polynomial: value = 2; return LXW_CHART_TRENDLINE_TYPE_POLY;  // order 2
    case TrendLine::MovingAverage: value = 2; return LXW_CHART_TRENDLINE_TYPE_AVERAGE;  // period 2
    case TrendLine::Power: return LXW_CHART_TRENDLINE_TYPE_POWER;
    case TrendLine::None: break;
  }
  return 0;
}

uint8_t lxwLegend(LegendPosition p) {
  switch (p) {
    case LegendPosition::None: return LXW_CHART_LEGEND_NONE;
    case LegendPosition::Left: return LXW_CHART_LEGEND_LEFT;
    case LegendPosition::Top: return LXW_CHART_LEGEND_TOP;
    case LegendPosition::Bottom: return LXW_CHART_LEGEND_BOTTOM;
    case LegendPosition::Right: break;
  }
  return LXW_CHART_LEGEND_RIGHT;
}

// Sheet names are told apart without regard to case.
bool sameName(std::string_view a, std::string_view b) { return rt::chars::upper(a) == rt::chars::upper(b); }

}  // namespace

// ---- names

std::string legalSheetName(std::string_view name) {
  // The name "'a/b'" becomes "'a_b'" in the loop and "a_b" after the trim.
  std::string out;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += std::string_view("[]:*?/\\").find(c) == std::string_view::npos ? c : '_';
  }
  auto trimApostrophes = [&] {
    while (!out.empty() && out.front() == '\'') out.erase(0, 1);
    while (!out.empty() && out.back() == '\'') out.pop_back();
  };
  // Trimmed before the cut too, so that leading apostrophes do not use up the permitted length.
  trimApostrophes();
  out.resize(prefixBytes(out, kMaxSheetNameCharacters));
  trimApostrophes();  // the cut may end on one
  // Reached with nothing left when the name held only apostrophes and control characters, for
  // example.
  return out.empty() ? "Sheet" : out;
}

std::string columnLetters(uint32_t column) {
  std::string s;
  // Letters are digits from 1 to 26 with no zero, hence the n - 1 in both places. Column 26 starts
  // with n = 27: 26 % 26 gives "A", n becomes 1 and gives another "A", so "AA". The 64-bit n keeps
  // the + 1 from wrapping to 0 for the largest column number, which would give an empty text.
  for (uint64_t n = uint64_t{column} + 1; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

// ---- workbook

struct Workbook::Impl {
  std::unique_ptr<rt::BesideFile> file;  // written by the library by name, renamed by save()
  // Null once save() has closed it; save() and the destructor both test this.
  lxw_workbook* book = nullptr;
  // Held by pointer, so that references given out by addWorksheet() stay valid while the vector
  // grows.
  std::vector<std::unique_ptr<Worksheet>> sheets;
  std::vector<std::string> names;  // every sheet, chart sheets too
  // One format for each pair of boldness and number format, shared by the cells of every sheet.
  std::map<std::string, lxw_format*> formats;
  // What the file writer cannot write, put into its package after it has closed it: the charts to turn
  // into 3-D or to give a second title line (by their sheet and their place among its charts), and the
  // pivot tables with the sheets that hold them.
  struct ChartChange {
    std::string sheet;
    // Counts from 0 over all charts of the sheet, including those that need no change.
    size_t index = 0;
    ChartKind kind = ChartKind::Column;
    std::string secondTitleLine;
  };
  std::vector<ChartChange> chartChanges;
  // How many charts each sheet has so far, which is the index the next one gets.
  std::map<std::string, size_t> chartsOnSheet;
  // The name is the one the sheet really got, as save() looks up the sheet's part by it.
  std::vector<std::pair<std::string, std::unique_ptr<PivotTable>>> pivots;

  // The key joins both properties: bold with two decimals is "b|0.00", the same without bold
  // "|0.00". A plain cell without number format has the key "|" and is stored as null, which the
  // library takes as no format.
  lxw_format* format(bool bold, const std::string& numFormat) {
    std::string key = (bold ? "b|" : "|") + numFormat;
    auto it = formats.find(key);
    if (it != formats.end()) return it->second;
    if (!bold && numFormat.empty()) return formats[key] = nullptr;
    lxw_format* f = workbook_add_format(book);
    if (bold) format_set_bold(f);
    if (!numFormat.empty()) format_set_num_format(f, numFormat.c_str());
    return formats[key] = f;
  }
};

Workbook::Workbook(std::string path) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {
  // The path is made absolute here, so a later change of the current folder does not move the
  // result.
  impl_->file = std::make_unique<rt::BesideFile>(fs::absolute(path_));
  lxw_workbook_options options{};
  // The library then keeps only the current row in memory and writes it out when a later row
  // begins. Worksheet::check() enforces the row order this requires.
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_TRUE;  // more than 4 GB of sheet data is still a valid file
  impl_->book = workbook_new_opt(impl_->file->path().c_str(), &options);
  if (!impl_->book) throw rt::Error(rt::err::AccessDenied, path_);
}

// Frees a workbook that was not saved; after save() the pointer is null and there is nothing left
// to free.
Workbook::~Workbook() {
  if (impl_->book) lxw_workbook_free(impl_->book);
}

// Compares without regard to case against worksheets and chart sheets alike. A second "data"
// beside "Data" becomes "data (2)", the next one "data (3)".
std::string Workbook::uniqueName(std::string_view name) const {
  std::string base = legalSheetName(name);
  auto taken = [&](const std::string& n) {
    return std::any_of(impl_->names.begin(), impl_->names.end(), [&](const std::string& o) { return sameName(o, n); });
  };
  std::string candidate = base;
  for (int n = 2; taken(candidate); ++n) {
    std::string suffix = " (" + std::to_string(n) + ")";
    // The base is shortened to make room for the suffix: with a base of 31 characters, " (2)"
    // takes 4 and 27 of the base remain. The suffix is ASCII, so its size in bytes is its length
    // in characters.
    candidate = base.substr(0, prefixBytes(base, kMaxSheetNameCharacters - suffix.size())) + suffix;
  }
  return candidate;
}

Worksheet& Workbook::addWorksheet(std::string_view name) {
  std::string n = uniqueName(name);
  lxw_worksheet* sheet = workbook_add_worksheet(impl_->book, n.c_str());
  if (!sheet) throw rt::Error::withMessage(rt::err::InvalidArgument, "The sheet " + n + " cannot be added");
  impl_->names.push_back(n);
  impl_->sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(*this, sheet, n)));
  return *impl_->sheets.back();
}

void Workbook::addChartSheet(std::string_view name, const WorkbookChart& chartDef) {
  std::string n = uniqueName(name);
  lxw_chartsheet* sheet = workbook_add_chartsheet(impl_->book, n.c_str());
  if (!sheet) throw rt::Error::withMessage(rt::err::InvalidArgument, "The sheet " + n + " cannot be added");
  impl_->names.push_back(n);
  // The chart is registered under the chart sheet's own name, so that save() can find its part
  // there.
  must(chartsheet_set_chart(sheet, static_cast<lxw_chart*>(chart(chartDef, n))), "Chart");
}

// Expects the name the sheet ended up with, which may differ from the one asked for. Chart sheets
// are not in `sheets`, so the library is asked for them after the worksheets.
void Workbook::activate(std::string_view sheetName) {
  for (auto& s : impl_->sheets)
    if (sameName(s->name(), sheetName)) {
      worksheet_activate(ws(s->sheet_));
      return;
    }
  if (lxw_chartsheet* cs = workbook_get_chartsheet_by_name(impl_->book, std::string(sheetName).c_str())) {
    chartsheet_activate(cs);
    return;
  }
  throw rt::Error::withMessage(rt::err::InvalidArgument, "There is no sheet " + std::string(sheetName));
}

// Makes a chart that the caller must place at once. `hostSheet` is where the chart stands and
// serves to find it again in save(); chartDef.sheet is where its data lies, and the two may
// differ.
void* Workbook::chart(const WorkbookChart& chartDef, const std::string& hostSheet) {
  const CellBlock& b = chartDef.block;
  // The range is tested before the casts to lxw_col_t below, a 16-bit type in which a larger
  // column would wrap to a wrong one.
  if (b.lastRow < b.firstRow || b.lastColumn < b.firstColumn || b.lastRow >= kMaxSheetRows || b.lastColumn >= kMaxSheetColumns)
    throw rt::Error::withMessage(rt::err::InvalidArgument, "The chart's cells are out of range");
  // One row and one column hold headings and labels, so they are not counted: the block A1:C5 has
  // 2 series of 4 points with series in columns, and 4 series of 2 points with series in rows.
  uint32_t seriesCount = chartDef.seriesInRows ? b.lastRow - b.firstRow : b.lastColumn - b.firstColumn;
  uint32_t pointCount = chartDef.seriesInRows ? b.lastColumn - b.firstColumn : b.lastRow - b.firstRow;
  if (seriesCount == 0 || pointCount == 0) throw rt::Error::withMessage(rt::err::InvalidArgument, "The chart has no data");
  if (seriesCount > 255) throw rt::Error::withMessage(rt::err::InvalidArgument, "A chart holds at most 255 series");
  ChartType type = lxwType(chartDef.kind);
  lxw_chart* c = workbook_add_chart(impl_->book, type.type);
  if (!c) throw rt::Error::withMessage(rt::err::InvalidArgument, "The chart cannot be made");
  const char* sheet = chartDef.sheet.c_str();
  // Starts at 1 because offset 0 is the heading row or the label column.
  for (uint32_t i = 1; i <= seriesCount; ++i) {
    lxw_chart_series* s = chart_add_series(c, nullptr, nullptr);
    if (chartDef.seriesInRows) {
      uint32_t r = b.firstRow + i;
      // For the first series of A1:C5 the categories are B1:C1, the values B2:C2 and the name is
      // in A2.
      chart_series_set_categories(s, sheet, b.firstRow, static_cast<lxw_col_t>(b.firstColumn + 1), b.firstRow, static_cast<lxw_col_t>(b.lastColumn));
      chart_series_set_values(s, sheet, r, static_cast<lxw_col_t>(b.firstColumn + 1), r, static_cast<lxw_col_t>(b.lastColumn));
      chart_series_set_name_range(s, sheet, r, static_cast<lxw_col_t>(b.firstColumn));
    } else {
      auto col = static_cast<lxw_col_t>(b.firstColumn + i);
      // For the first series of A1:C5 the categories are A2:A5, the values B2:B5 and the name is
      // in B1.
      chart_series_set_categories(s, sheet, b.firstRow + 1, static_cast<lxw_col_t>(b.firstColumn), b.lastRow, static_cast<lxw_col_t>(b.firstColumn));
      chart_series_set_values(s, sheet, b.firstRow + 1, col, b.lastRow, col);
      chart_series_set_name_range(s, sheet, b.firstRow, col);
    }
    if (type.markersOnly) {
      lxw_chart_line none{};
      none.none = LXW_TRUE;
      chart_series_set_line(s, &none);
      chart_series_set_marker_type(s, LXW_CHART_MARKER_AUTOMATIC);
    }
    // The last condition leaves out 3-D kinds: a trend line is written only for a kind that is its
    // own flat form.
    if (i == 1 && chartDef.trend != TrendLine::None && takesTrendLine(chartDef.kind) && flatKind(chartDef.kind) == chartDef.kind) {
      double value = 0;
      uint8_t t = lxwTrend(chartDef.trend, value);
      chart_series_set_trendline(s, t, value);
    }
  }
  // A second title line gets its own paragraph once the file is written.
  const std::string& title = chartDef.title.empty() ? chartDef.subtitle : chartDef.title;
  if (!title.empty()) chart_title_set_name(c, title.c_str());
  // The counter goes up for every chart, changed or not, because save() uses the index to pick
  // from all charts of the sheet: the third chart gets index 2. A subtitle without a title has
  // already become the title above, so it is not queued as a second line as well.
  Impl::ChartChange change{hostSheet, impl_->chartsOnSheet[hostSheet]++, chartDef.kind,
                           chartDef.title.empty() ? std::string() : chartDef.subtitle};
  // Only charts that need work are queued; with none of them and no pivot tables, save() does not
  // open the package at all.
  if (flatKind(change.kind) != change.kind || !change.secondTitleLine.empty()) impl_->chartChanges.push_back(std::move(change));
  if (!isPieKind(chartDef.kind)) {
    // The writer's x axis is the horizontal one: on bar charts the values run along it.
    bool across = type.type == LXW_CHART_BAR || type.type == LXW_CHART_BAR_STACKED || type.type == LXW_CHART_BAR_STACKED_PERCENT;
    lxw_chart_axis* categories = across ? c->y_axis : c->x_axis;
    lxw_chart_axis* values = across ? c->x_axis : c->y_axis;
    if (!chartDef.categoryTitle.empty()) chart_axis_set_name(categories, chartDef.categoryTitle.c_str());
    if (!chartDef.valueTitle.empty()) chart_axis_set_name(values, chartDef.valueTitle.c_str());
  }
  chart_legend_set_position(c, lxwLegend(chartDef.legend));
  return c;
}

// The order matters: the library must have closed the file before its package can be opened, and
// the commit comes last, so an error on the way does not replace an existing file.
void Workbook::save() {
  if (!impl_->book) throw rt::Error::withMessage(rt::err::InvalidArgument, "The workbook has been saved already");
  if (impl_->names.empty()) addWorksheet("Sheet1");  // a workbook holds at least one sheet
  lxw_error e = workbook_close(impl_->book);  // frees the workbook, also on failure
  // Cleared before the error is thrown, or the destructor would free the workbook a second time.
  impl_->book = nullptr;
  if (e != LXW_NO_ERROR) fail(e, path_);
  if (!impl_->chartChanges.empty() || !impl_->pivots.empty()) {
    if (testing::beforePackageChanges) testing::beforePackageChanges(impl_->file->path());
    XlsxPackage package(impl_->file->path());
    for (const auto& change : impl_->chartChanges) {
      auto parts = chartPartsOfSheet(package, change.sheet);
      // The index was counted while the charts were made; this guards the access in case the
      // written package holds fewer.
      if (change.index >= parts.size())
        throw rt::Error::withMessage(rt::err::AccessDenied, path_ + ": a chart of the sheet " + change.sheet + " is missing");
      std::string xml = package.read(parts[change.index]);
      xml = chartIn3D(xml, change.kind);
      if (!change.secondTitleLine.empty()) xml = chartWithSecondTitleLine(xml, change.secondTitleLine);
      package.write(parts[change.index], std::move(xml));
    }
    // Numbers the pivot tables from 1 across the whole workbook, not per sheet.
    int number = 0;
    for (const auto& [sheet, table] : impl_->pivots) {
      auto part = package.sheetPart(sheet);
      if (!part) throw rt::Error::withMessage(rt::err::AccessDenied, path_ + ": the sheet " + sheet + " is missing");
      table->writeInto(package, *part, ++number);
    }
    package.commit();
  }
  impl_->file->commit();
  // From here on, references from addWorksheet() and addPivotTable() dangle.
  impl_->file.reset();
  impl_->sheets.clear();
  impl_->pivots.clear();
}

PivotTable& Workbook::addPivotTable(std::string_view sheetName, PivotTableDef def) {
  // Built before the sheet is added, so a definition that PivotTable rejects leaves no empty sheet
  // in the workbook.
  auto table = std::make_unique<PivotTable>(std::move(def));
  Worksheet& sheet = addWorksheet(sheetName);
  impl_->pivots.emplace_back(sheet.name(), std::move(table));
  return *impl_->pivots.back().second;
}

namespace testing {
// Empty unless a test sets it; save() calls it only when there are package changes to make.
std::function<void(const std::string&)> beforePackageChanges;
}

// ---- worksheet

void Worksheet::limits(uint32_t row, uint32_t column) {
  // Indexes count from 0, so the last row accepted is 1048575 and the last column 16383.
  if (row >= kMaxSheetRows)
    throw rt::Error::withMessage(rt::err::InvalidArgument, "A worksheet holds at most " + std::to_string(kMaxSheetRows) + " rows");
  if (column >= kMaxSheetColumns)
    throw rt::Error::withMessage(rt::err::InvalidArgument,
                                 "A worksheet holds at most " + std::to_string(kMaxSheetColumns) + " columns");
}

// Every cell method goes through here before it writes. Staying on the same row is allowed, and
// the order of columns is not checked. The comparison is signed because lastRow_ is -1 before the
// first row.
void Worksheet::check(uint32_t row, uint32_t column) {
  limits(row, column);
  // Rows are kept one at a time: a row above the current one is gone to the file.
  if (static_cast<int64_t>(row) < lastRow_)
    throw rt::Error::withMessage(rt::err::InvalidArgument, "Worksheet rows are written in order");
  // Moves on even when the caller then writes nothing, so lastRow() also counts rows of empty
  // cells.
  lastRow_ = row;
}

void Worksheet::writeText(uint32_t row, uint32_t column, std::string_view text, bool bold) {
  check(row, column);
  std::string t = cellText(text);
  lxw_format* f = book_.impl_->format(bold, "");
  if (t.empty()) {
    // An empty heading cell is still written, as a blank that carries the bold format; an empty
    // plain cell is left out of the file.
    if (bold) must(worksheet_write_blank(ws(sheet_), row, static_cast<lxw_col_t>(column), f), name_);
    return;
  }
  must(worksheet_write_string(ws(sheet_), row, static_cast<lxw_col_t>(column), t.c_str(), f), name_);
}

void Worksheet::writeNumber(uint32_t row, uint32_t column, double number, NumberStyle style, bool bold) {
  check(row, column);
  // Without decimals and thousands the format stays empty and the number shows as General.
  // Thousands alone give "#,##0".
  lxw_format* f = book_.impl_->format(bold, style.decimals < 0 && !style.thousands ? "" : numberFormat(style));
  must(worksheet_write_number(ws(sheet_), row, static_cast<lxw_col_t>(column), number, f), name_);
}

void Worksheet::writeFormula(uint32_t row, uint32_t column, std::string_view formula, NumberStyle style) {
  check(row, column);
  lxw_format* f = book_.impl_->format(false, style.decimals < 0 && !style.thousands ? "" : numberFormat(style));
  // The library needs a zero-terminated text, which a string_view does not promise.
  std::string text(formula);
  must(worksheet_write_formula(ws(sheet_), row, static_cast<lxw_col_t>(column), text.c_str(), f), name_);
}

void Worksheet::write(uint32_t row, uint32_t column, const rt::Value& v, bool bold) {
  if (v.isNull() || v.isUndefined()) {
    // An empty cell still takes part in the row order, as a written one does.
    check(row, column);
    return;
  }
  switch (v.type()) {
    case rt::Type::Text: case rt::Type::Memo: return writeText(row, column, v.asString(), bold);
    case rt::Type::Number: case rt::Type::Float: case rt::Type::Double:
      // Decimals above 0 are used as they are. Without decimals, a value with a width is shown as
      // a whole number ("0"), and one without a width as General.
      return writeNumber(row, column, v.asNumber(), {v.decimals() > 0 ? v.decimals() : v.width() > 0 ? 0 : -1}, bold);
    case rt::Type::Integer: return writeNumber(row, column, v.asNumber(), {}, bold);
    case rt::Type::Currency: return writeNumber(row, column, v.asNumber(), {4, true}, bold);
    case rt::Type::Logical:
      check(row, column);
      must(worksheet_write_boolean(ws(sheet_), row, static_cast<lxw_col_t>(column), v.asLogical(), book_.impl_->format(bold, "")), name_);
      return;
    case rt::Type::Date: case rt::Type::DateTime: {
      bool withTime = v.type() == rt::Type::DateTime;
      // Zero or less stands for an empty date: the position is checked and the cell stays empty.
      if (withTime ? v.millis() <= 0 : v.julianDay() <= 0) return check(row, column);  // the empty date
      int32_t jd = withTime ? rt::julianOf(v.millis()) : v.julianDay();
      rt::Ymd d = rt::ymdFromJulian(jd);
      int64_t ms = withTime ? rt::msOfDay(v.millis()) : 0;
      char text[32];
      if (d.year < 1900) {
        // The format counts days from 1900: earlier dates stay readable as text.
        if (withTime)
          std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, static_cast<int>(ms / 3600000),
                        static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60));
        else
          std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
        return writeText(row, column, text, bold);
      }
      check(row, column);
      lxw_datetime dt{};
      dt.year = d.year, dt.month = d.month, dt.day = d.day;
      // Splits the milliseconds of the day: 49530250 gives hour 13, minute 45 and 30.25 seconds.
      // The fraction is kept here, whereas the text form for early years drops it.
      dt.hour = static_cast<int>(ms / 3600000), dt.min = static_cast<int>(ms / 60000 % 60);
      dt.sec = static_cast<double>(ms % 60000) / 1000.0;
      // The cell holds a count of days, which would show as a bare number without a date format.
      lxw_format* f = book_.impl_->format(bold, withTime ? "yyyy-mm-dd hh:mm:ss" : "yyyy-mm-dd");
      must(worksheet_write_datetime(ws(sheet_), row, static_cast<lxw_col_t>(column), &dt, f), name_);
      return;
    }
    default: return check(row, column);  // binary and object values have no cell form
  }
}

void Worksheet::setColumnWidth(uint32_t column, double width) {
  // Row 0 is passed only to have the column tested; limits() leaves lastRow_ alone, so a width
  // does not disturb the row order.
  limits(0, column);
  must(worksheet_set_column(ws(sheet_), static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                                     std::clamp(width, 0.0, kMaxColumnWidth), nullptr),
                name_);
}

void Worksheet::setAutoFilter(const CellBlock& b) {
  // Also rejects a block whose end lies before its start, and does so before the columns are
  // narrowed to lxw_col_t.
  if (b.lastRow >= kMaxSheetRows || b.lastColumn >= kMaxSheetColumns || b.lastRow < b.firstRow || b.lastColumn < b.firstColumn)
    throw rt::Error::withMessage(rt::err::InvalidArgument, "The AutoFilter's cells are out of range");
  must(worksheet_autofilter(ws(sheet_), b.firstRow, static_cast<lxw_col_t>(b.firstColumn), b.lastRow,
                                     static_cast<lxw_col_t>(b.lastColumn)),
                name_);
}

void Worksheet::freezeRows(uint32_t rows) { worksheet_freeze_panes(ws(sheet_), rows, 0); }

void Worksheet::insertChart(uint32_t row, uint32_t column, const WorkbookChart& chart) {
  // Uses limits() and not check(), so a chart may be placed above the current row. A bad position
  // fails before chart() counts the chart, which keeps the indexes in step with the charts really
  // placed.
  limits(row, column);
  must(worksheet_insert_chart(ws(sheet_), row, static_cast<lxw_col_t>(column), static_cast<lxw_chart*>(book_.chart(chart, name_))),
                name_);
}

}  // namespace plat
