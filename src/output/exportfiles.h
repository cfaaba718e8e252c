#pragma once
// The files a report's pages become besides PDF: an XML list of the printed text, a spreadsheet with one
// row per printed line, an RTF document and an HTML page. Each writer is given the pages the band engine
// made and writes the file beside its name, renaming it into place, so a failure leaves an existing file
// whole. Qt-free.
//
// The XML file: a root element <report> (attributes pages, width, height and units, "0.0001in" for
// graphical layouts, "char" for character layouts) holding one <page> per page (attributes number, the
// printed page number, and index, counted from 1), each holding one <text> per printed text item in
// reading order, with its position and size in layout units (x, y, w, h), its alignment (align: left,
// right, center), its font (font, size, bold, italic) and the text as content.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/document.h"

namespace output {

// Writes `bytes` to `path`: beside it under a temporary name, then renamed over it. Error 202 when the
// folder does not exist or the file cannot be written.
void writeReplacing(const std::string& path, std::string_view bytes);

// The text items of a page grouped into printed lines: top to bottom, each line left to right.
std::vector<std::vector<const rpt::Item*>> printedLines(const rpt::Page& page);

// The cells of a sheet of the report: a row per printed line and a column per distinct left edge of the
// document's texts (so columns line up across lines), at most `maxRows` rows and `maxColumns` columns.
// `typed` says that the item printed a number or a date, which a sheet keeps as a number or date.
struct ReportCell {
  uint32_t row = 0, column = 0;
  const rpt::Item* item = nullptr;
  bool typed = false;
};
void forEachReportCell(const rpt::Document& doc, uint32_t maxRows, uint32_t maxColumns,
                       const std::function<void(const ReportCell&)>& cell);

void writeReportXml(const rpt::Document& doc, const std::string& path);
// One row per printed line; a field that printed a number or a date is a number or date cell, text is
// text. Each distinct left edge of the document is a column, so columns line up across lines.
void writeReportXlsx(const rpt::Document& doc, const std::string& path);
// RTF: the lines of each page, items separated by tabs, a page break after every page but the last.
void writeReportRtf(const rpt::Document& doc, const std::string& path);
// HTML: the pages as they print. One <div class="page"> per page, of the paper's size, holding every text,
// line, box and picture at its own position (absolute CSS positions in pixels of 96 to the inch), with the
// font and alignment it prints in; a text is one <div class="t"> (class "t f" for a field), its text escaped
// and its line breaks kept. The page's <title> is the document's title. Links lead only to web, mail and
// in-page addresses.
void writeReportHtml(const rpt::Document& doc, const std::string& path);

// Text escaped for XML and HTML content and attributes (&, <, >, "), control characters other than tab
// and line breaks dropped.
std::string escapeMarkup(std::string_view text);

}  // namespace output
