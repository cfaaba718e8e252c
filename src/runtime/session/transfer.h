#pragma once
// COPY TO and APPEND FROM: between a work area and another table (the current format or the older 2.x
// one), fixed-width text (SDF), delimited text, or an array; COPY TO also writes spreadsheet workbooks.

#include <functional>
#include <string>
#include <vector>

#include "runtime/session/session.h"
#include "runtime/value/array.h"

namespace rt {

// Xls and Xl5 (TYPE XLS, TYPE XL5) are COPY TO only: both write a spreadsheet workbook. Dbase3 (a dBASE
// III table, memos in a DBT file), Wks and Wk1 (Lotus 1-2-3 worksheets of releases 1A and 2: the field
// names in the first row, then a row per record; memo fields left out) are COPY TO only too.
enum class FileType { Dbf, Older, Sdf, Delimited, Xls, Xl5, Dbase3, Wks, Wk1 };

struct TransferOptions {
  FileType type = FileType::Dbf;
  std::vector<std::string> fields;  // empty: every field
  // COPY TO: the records copied. APPEND FROM: the source records added, tested on each as the area's new
  // record before it is written (so it names the area's fields).
  Condition forCond;
  RecordScope scope = RecordScope::all();
  // DELIMITED: texts stand between `quote` characters (0: none, as WITH BLANK) and fields are parted by
  // `separator` (WITH TAB, WITH CHARACTER c).
  char quote = '"';
  char separator = ',';
  // DELIMITED: a first line of the field names, quoted and parted as the text fields are.
  bool heading = false;
};

// Answers how many records were written.
uint32_t copyTo(WorkArea& a, const std::string& path, const TransferOptions& options = {});
uint32_t appendFrom(WorkArea& a, const std::string& path, const TransferOptions& options = {});
// COPY TO ARRAY: one row per visible record, one column per field (memo fields left out). When no record
// qualifies the array stays as it was and the answer is false.
bool copyToArray(WorkArea& a, Array& out, const std::vector<std::string>& fields = {}, const Condition& forCond = {},
                 RecordScope scope = RecordScope::all());
// APPEND FROM ARRAY: one record per row, columns filling the non-memo fields in order.
uint32_t appendFromArray(WorkArea& a, const Array& rows, const std::vector<std::string>& fields = {});

// The spreadsheet workbooks of COPY TO are written by the platform layer, above the run time: it registers
// its writer here when it is loaded. Without one, TYPE XLS and XL5 are not available (error 1999).
using SpreadsheetWriter = std::function<uint32_t(WorkArea& area, const std::string& path, const TransferOptions& options)>;
void setSpreadsheetWriter(SpreadsheetWriter writer);

// A value made to fit a field of another type, as APPEND FROM converts between tables.
Value convertForField(const FieldDef& f, const Value& v);

}  // namespace rt
