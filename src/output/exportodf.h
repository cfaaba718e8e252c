#pragma once
// A report's pages as OpenDocument files: a text document on the report's paper (the printed lines of each
// page, each text after a tab to a stop at its place, a page break after every page but the last, as the
// RTF file has them) and a spreadsheet (one row per printed line, laid out as the XLSX spreadsheet of the
// report is: each text in its report column, a number or date that printed a number or date cell, numbers
// shown as they printed). Written beside the file's name and renamed into place.

#include <string>

#include "reports/document.h"

namespace output {

// Error 202 when the file cannot be written.
void writeReportOdt(const rpt::Document& doc, const std::string& path);
void writeReportOds(const rpt::Document& doc, const std::string& path);

}  // namespace output
