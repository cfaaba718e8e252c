#pragma once
// plat::PivotTable: a pivot table that a spreadsheet program shows, rearranges and refreshes: its
// definition over a block of a worksheet (the heading row and the records below it) and a copy of the
// records (the pivot cache), written into the workbook's package when it is saved (plat::Workbook).
// The sheet that holds the table is left empty: the spreadsheet program lays the table out when it opens
// the file (the cache asks to be refreshed on load).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/value/value.h"

namespace plat {

class XlsxPackage;

// How a data field of a pivot table sums the values of its column.
enum class PivotFunction { Sum, Count, Average, Min, Max };

struct PivotTableDataField {
  uint32_t field = 0;  // the column among the block's columns, from 0
  PivotFunction function = PivotFunction::Sum;
  std::string caption;  // empty: the function's name, " of " and the heading ("Sum of Amount")
};

struct PivotTableDef {
  std::string name = "Pivot Table";
  std::string sourceSheet;                // the worksheet that holds the block
  uint32_t firstRow = 0, firstColumn = 0;  // the heading row's first cell
  std::vector<std::string> headings;      // one per column of the block, as the heading row shows them
  std::vector<uint32_t> rowFields;        // columns whose values head the rows, outermost first
  std::vector<PivotTableDataField> dataFields;
};

class PivotTable {
 public:
  // Error 11 for a definition without row or data fields, or one whose fields are not columns of the block.
  explicit PivotTable(PivotTableDef def);
  ~PivotTable();
  PivotTable(const PivotTable&) = delete;
  PivotTable& operator=(const PivotTable&) = delete;

  const PivotTableDef& definition() const noexcept { return def_; }
  // One record of the block, a value per column as its cell holds it (a null for an empty cell).
  void addRecord(const std::vector<rt::Value>& record);
  uint64_t records() const noexcept;

  // Writes the table's parts into the package and ties them to the sheet part `sheetPart` and the
  // workbook; `number` tells this table's parts apart from those of the workbook's other tables (from 1).
  void writeInto(XlsxPackage& package, const std::string& sheetPart, int number) const;

 private:
  struct Cache;
  PivotTableDef def_;
  std::unique_ptr<Cache> cache_;
};

// The caption a data field gets by default ("Sum of Amount", "Average of Amount").
std::string defaultPivotCaption(PivotFunction function, const std::string& heading);

}  // namespace plat
