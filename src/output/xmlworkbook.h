#pragma once
// The spreadsheet XML workbook: the results of one or more runs written as the worksheets of one
// workbook in the XML Spreadsheet format. GetExcelXML makes the worksheet of the current cursor;
// StartVXExcel, ContinueVXExcel and CloseVXExcel collect worksheets in the main screen's buffer
// `_combinedExcel` and write the workbook; CloseVXExcelBatch merges the workbooks of a batch's earlier
// rows into the current row's. A run's before-generation code calls them by name (they are registered
// functions). STRToXML and XMLTOSTR are the request exchange's text escapes. Qt-free.

#include <string>
#include <string_view>

namespace output {

std::string STRToXML(std::string_view text);
std::string XMLTOSTR(std::string_view text);
// Column references (one to three upper-case letters, not a function name, with the row digits dropped)
// in the relative notation of the format, for a cell in column `column`; everything else is kept.
std::string ConvertExcelFormula(std::string_view formula, int column);

// The worksheet of the selected cursor; empty when it cannot be built (the reason goes to EXCEL.LOG and
// the status line). Removes fld_excelformula afterwards.
std::string GetExcelXML();
void StartVXExcel();
void ContinueVXExcel();
// Adds the current worksheet, writes the workbook to lctmpoutfile (else OUT/ and out_file), empties the
// buffer and logs the file in EXCEL.LOG. False when it could not be written.
bool CloseVXExcel();
// False when nothing was merged or the workbook could not be written.
bool CloseVXExcelBatch();

// A worksheet name the format accepts: at most 31 characters, none of : \ / ? * [ ].
std::string sheetName(std::string_view description);

}  // namespace output
