#pragma once
// Worksheets made from the records of a work area: a data sheet (a bold heading row and one row per
// record, as COPY TO ... TYPE XLS writes it and the spreadsheet outputs start from), and a pivot sheet that
// the program computes itself, since the file format's pivot tables need a spreadsheet program to fill
// them.

#include <string>
#include <vector>

#include "platform/workbook.h"
#include "runtime/session/session.h"

namespace plat {

struct DataSheetOptions {
  std::vector<std::string> fields;  // empty: every field but memo and binary ones
  // One heading per column, in column order; a column without one (or with an empty one) is headed by its
  // field name.
  std::vector<std::string> headings;
  rt::RecordScope scope = rt::RecordScope::all();
  rt::Condition forCond;
  bool autoFilter = false;     // an AutoFilter over the heading row and the records
  bool freezeHeading = false;  // the heading row stays in view
};

struct SheetBlock {
  uint32_t records = 0;
  CellBlock block;  // the heading row and the records
};

// Writes the heading row at row 0 and the records below it, and sets each column's width from its longest
// text. Error when there are more records than a worksheet holds (the workbook is then not to be saved).
SheetBlock writeDataSheet(Worksheet& sheet, rt::WorkArea& area, const DataSheetOptions& options = {});

// A data field of a pivot sheet: the column (by its heading) whose values are summed, and the caption of
// its totals ("Sum of " and the heading when empty).
struct PivotDataField {
  std::string heading;
  std::string caption;
};

struct PivotSpec {
  std::vector<std::string> headings;  // the columns' headings, as for a data sheet
  std::vector<std::string> rowFields;  // headings of the columns whose values head the rows, outermost first
  std::vector<PivotDataField> dataFields;
};

// The pivot of the visible records of an area: one row per combination of row-field values (in ascending
// order; an empty value is shown as "(blank)"), a subtotal row "<value> Total" after each group of every
// row field but the innermost, and a "Grand Total" row; one column of sums per data field. Headings are
// matched without regard to case and surrounding blanks; an unknown one is an error naming it.
SheetBlock writePivotSheet(Worksheet& sheet, rt::WorkArea& area, const PivotSpec& pivotDef);

}  // namespace plat
