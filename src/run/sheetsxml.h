#pragma once
// The spreadsheet and XML cases of a run's output step. The spreadsheet cases copy the result to a
// workbook (XLSX) and hand it to vxexcel with the headings, the date columns and the counts it needs:
// "Launch" (a sheet with readable headings), "Pivot" (a pivot table) and "Chart" (a chart of the chart
// type the output type names). For a cross-tab the headings are those the cross-tab step kept
// (gcxtbtabs, gcxtbcsv, gnxtbcols). XML writes the result as the document element "xdoc" holding the
// table "info" with a "row" per record, with the request's own stylesheet or one generated beside it, or
// with none. Every value written into a generated stylesheet is escaped. Qt-free.

#include <string>
#include <vector>

namespace run {

// The 100+ rows question of a chart: true when the user wants the chart anyway.
bool confirmLargeChart();
// Whether the spreadsheet outputs are switched on (vx_excel, else pg_look4excel).
bool excelAvailable();

void excelLaunch();
void excelPivot();
void excelChart();
void xmlOutput();

// The chart code of an output type: the text from its 22nd character ("Graph-Excel Chart -- 3D Pie").
int chartTypeCode(const std::string& type);

// The XML file of the output: the request name for "Screen", else the output file; ".XML" added unless
// the name already ends in ".xml" in any case.
std::string xmlFileName();

// The stylesheet generated for the request over the result's fields.
std::string generatedStylesheet(const std::vector<std::string>& fields);

}  // namespace run
