#pragma once
// A report's pages as OpenDocument files: a text document (the printed lines of each page, the items of a
// line parted by tabs, a page break after every page but the last, as the RTF file has them) and a
// spreadsheet (one row per printed line, laid out as the XLSX spreadsheet of the report is: a number or
// date that printed is a number or date cell). Written beside the file's name and renamed into place.

#include <string>

#include "reports/document.h"

namespace output {

// Error 202 when the file cannot be written.
void writeReportOdt(const rpt::Document& doc, const std::string& path);
void writeReportOds(const rpt::Document& doc, const std::string& path);

}  // namespace output
