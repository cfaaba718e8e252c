#pragma once
// Worksheets made from the records of a work area: a data sheet (a bold heading row and one row per
// record, as COPY TO ... TYPE XLS writes it and the spreadsheet outputs start from), a pivot sheet of totals
// that the program computes itself (what a reader without pivot tables sees), and a pivot table over the
// data sheet that a spreadsheet program rearranges and refreshes.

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

// A data field of a pivot: the column (by its heading) whose values it sums up, how, and the caption of its
// totals (the function's name, " of " and the heading when empty: "Sum of Amount").
struct PivotDataField {
  std::string heading;
  std::string caption;
  PivotFunction function = PivotFunction::Sum;
};

struct PivotSpec {
  std::vector<std::string> headings;  // the columns' headings, as for a data sheet
  std::vector<std::string> rowFields;  // headings of the columns whose values head the rows, outermost first
  std::vector<PivotDataField> dataFields;
};

// The pivot of the visible records of an area: one row per combination of row-field values (in ascending
// order; an empty value is shown as "(blank)"), a subtotal row "<value> Total" after each group of every
// row field but the innermost, and a "Grand Total" row; one column per data field with its function over
// the group's values (a count counts the values that are not empty; the others take numbers only, and a
// group without any leaves the cell empty; a sum of a column that holds no numbers counts its values, as
// a spreadsheet program's pivot table does). Headings are matched without regard to case and surrounding
// blanks; an unknown one is an error naming it.
SheetBlock writePivotSheet(Worksheet& sheet, rt::WorkArea& area, const PivotSpec& pivotDef);

// A pivot table on a new worksheet `sheetName` over the data sheet `dataSheet` that writeDataSheet wrote
// of the same records with the same `fields` (empty: every field but memo and binary ones): its row and data
// fields as `pivotDef` names them, and a copy of the records. Errors as for writePivotSheet.
void writePivotTable(Workbook& book, std::string_view sheetName, const std::string& dataSheet, rt::WorkArea& area,
                     const PivotSpec& pivotDef, const std::vector<std::string>& fields = {});

}  // namespace plat
