#pragma once
// The spreadsheet outputs of a run: the caller has copied the selected cursor to a spreadsheet file and
// built its heading list; vxexcel turns that file into a sheet with readable headings and an AutoFilter
// ("Launch"), a pivot table ("Pivot") or a chart ("Chart"), and opens it for the user. No spreadsheet
// program runs here: the workbook is written anew (plat::Workbook) from the selected cursor, with the
// fields of `copy_flds` (empty: every field), and the pivot is computed by the program and written as cells.
// Qt-free.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/functions.h"
#include "runtime/value/value.h"

namespace output {

// What `gochart` holds after a chart was written: the program's chart code, the chart type written
// ("Column", "Line", ...), the title (with its second line) and the source range ("'Sales'!A1:C11").
class ExcelChart : public rt::Object {
 public:
  int code = 0;
  std::string type, title, range;
  std::string className() const override { return "ExcelChart"; }
  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
};

// The functions and their arguments, in order:
//   "Exist"   none: answers true and touches nothing
//   "Launch"  file, heading list, date columns, date column count, column count
//   "Pivot"   row count, column count, file, row field list, data field names (array), heading list,
//             row field count, data field count, date columns, date column count
//   "Chart"   row count, column count, file, chart code, title, heading list
// The date columns and the counts of row fields, data fields and date columns are accepted and not used.
// The others answer .T. when the workbook was written, .F. after a message.
rt::Value vxexcel(std::string_view function, const std::vector<rt::CallArg>& args = {});

// The heading of each of `columns` columns from a tab-separated heading list: one part each, the parts
// after the first trimmed; the last column takes the rest of the list; a single column the whole list.
std::vector<std::string> excelHeadings(std::string_view list, int columns);

// The extension of a file name in upper case, at most three characters after the first dot of its name.
std::string justext(std::string_view name);
// The name after the last path separator or colon.
std::string justname(std::string_view name);

// This platform keeps no program registry and starts no outside program: both say so through the message
// service and answer an empty path and -1.
std::string g_getpth(std::string_view application);
int g_runapp(std::string_view application);

}  // namespace output
