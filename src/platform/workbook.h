#pragma once
// plat::Workbook: a spreadsheet workbook written as an XLSX file (libxlsxwriter). No spreadsheet program
// runs here, so the program writes what the program would have made: worksheets of values with bold
// heading rows, number and date formats, column widths, an AutoFilter and a frozen heading row, formulas,
// charts (3-D ones too) on a sheet of their own or placed on a worksheet, and pivot tables.
//
// The file is written beside its name and renamed when save() succeeds; a workbook that is not saved (an
// error, or simply dropped) leaves nothing behind and an existing file of that name as it was.
//
// Rows are written in order, each row before the next one (the workbook keeps one row in memory, so a
// million rows cost no more memory than ten). Rows and columns count from 0.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <functional>

#include "platform/chartkind.h"
#include "platform/pivottable.h"
#include "runtime/value/value.h"

namespace plat {

// What the file format holds.
inline constexpr uint32_t kMaxSheetRows = 1048576;
inline constexpr uint32_t kMaxSheetColumns = 16384;
inline constexpr size_t kMaxCellCharacters = 32767;  // a longer text is cut to this
inline constexpr size_t kMaxSheetNameCharacters = 31;
inline constexpr double kMaxColumnWidth = 255;


// A block of cells: a heading row above the data and a label column at its left.
struct CellBlock {
  uint32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
};

// A chart of a block of a worksheet. With series in columns, each column after the first is a series named
// by its heading, over the categories of the first column; with series in rows, each row after the heading
// row is a series named by its first cell, over the categories of the heading row.
struct WorkbookChart {
  ChartKind kind = ChartKind::Column;
  std::string sheet;  // the worksheet that holds the block
  CellBlock block;
  bool seriesInRows = false;
  std::string title;
  std::string subtitle;  // a second title line
  std::string categoryTitle;
  std::string valueTitle;  // pies and doughnuts have no axis titles
  LegendPosition legend = LegendPosition::Right;
  TrendLine trend = TrendLine::None;  // on the first series
};

// How a number is shown.
struct NumberStyle {
  int decimals = -1;  // -1: as the value comes (General)
  bool thousands = false;
};

class Workbook;

class Worksheet {
 public:
  const std::string& name() const noexcept { return name_; }

  // A cell of any run-time value: text (trailing blanks dropped, cut to kMaxCellCharacters), number with
  // its decimals, currency, date, date-time, logical; null, undefined, empty dates and binary values leave
  // the cell empty. `bold` for heading cells.
  void write(uint32_t row, uint32_t column, const rt::Value& value, bool bold = false);
  void writeText(uint32_t row, uint32_t column, std::string_view text, bool bold = false);
  void writeNumber(uint32_t row, uint32_t column, double number, NumberStyle style = {}, bool bold = false);
  // A formula in the A1 notation ("=B2*C2"); the spreadsheet computes it when it opens the file.
  void writeFormula(uint32_t row, uint32_t column, std::string_view formula, NumberStyle style = {});

  // Column width in characters of the standard font (cut to kMaxColumnWidth).
  void setColumnWidth(uint32_t column, double width);
  // An AutoFilter over a block whose first row holds the headings.
  void setAutoFilter(const CellBlock& block);
  // Keeps the first `rows` rows in view while the rest scrolls.
  void freezeRows(uint32_t rows);
  // Places a chart with its top left corner on a cell.
  void insertChart(uint32_t row, uint32_t column, const WorkbookChart& chart);

  // The last row written, -1 before the first.
  int64_t lastRow() const noexcept { return lastRow_; }

 private:
  friend class Workbook;
  Worksheet(Workbook& book, void* sheet, std::string name) : book_(book), sheet_(sheet), name_(std::move(name)) {}
  void limits(uint32_t row, uint32_t column);  // error beyond what the format holds
  void check(uint32_t row, uint32_t column);   // and for a row above the current one
  Workbook& book_;
  void* sheet_;
  std::string name_;
  int64_t lastRow_ = -1;
};

class Workbook {
 public:
  // A new workbook for `path`. Error 202 when its folder does not exist, 1705 when it cannot be written there.
  explicit Workbook(std::string path);
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // A worksheet, in the order added. The name is made one the format accepts (see legalSheetName) and
  // unique in the workbook; the sheet's name() says what it became.
  Worksheet& addWorksheet(std::string_view name);
  // A sheet that holds one chart and nothing else.
  void addChartSheet(std::string_view name, const WorkbookChart& chart);
  // A worksheet that holds a pivot table over a block of another worksheet; the caller gives it the
  // block's records (the answer lives until save()). Errors as for PivotTable.
  PivotTable& addPivotTable(std::string_view sheetName, PivotTableDef def);
  // The sheet the file opens on (by default the first).
  void activate(std::string_view sheetName);

  // Writes the file and renames it to its name. Errors: 1705 when it cannot be written.
  void save();

  const std::string& path() const noexcept { return path_; }

 private:
  friend class Worksheet;
  struct Impl;
  void* chart(const WorkbookChart& chartDef, const std::string& hostSheet);
  std::string uniqueName(std::string_view name) const;
  std::string path_;
  std::unique_ptr<Impl> impl_;
};

namespace testing {
// Called with the file as the file writer wrote it, before the program changes its package (3-D charts,
// second title lines, pivot tables): a test keeps a copy to compare the parts left alone.
extern std::function<void(const std::string&)> beforePackageChanges;
}  // namespace testing

// A sheet name the format accepts: the characters [ ] : * ? / \ become "_", control characters are
// dropped, apostrophes at either end are removed, the name is cut to kMaxSheetNameCharacters characters,
// and an empty name becomes "Sheet".
std::string legalSheetName(std::string_view name);

// The column letters of a column counted from 0 (0 "A", 25 "Z", 26 "AA").
std::string columnLetters(uint32_t column);

}  // namespace plat
