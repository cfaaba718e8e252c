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

// The text items of a page grouped into printed lines: top to bottom, each line left to right. Texts of one
// line share its height: a caption whose box sits a little lower than the fields beside it is on their line.
std::vector<std::vector<const rpt::Item*>> printedLines(const rpt::Page& page);

// The cells of a sheet of the report: a row per printed line and a column per column of the report, at most
// `maxRows` rows and `maxColumns` columns. The report's columns are the side-by-side places of its detail
// lines' fields (of the group footers' when the detail prints nothing); each text goes in the column its
// edge stands in (the right edge of a right-aligned text, the left edge of others), the nearest when it
// stands in none, so that headings stand above their values and totals under them; texts of one line in one
// column share a cell. `typed` says that the cell's one item printed a number or a date, which a sheet keeps
// as a number or date; `decimals` and `thousands` are the number's format as it printed.
struct ReportCell {
  uint32_t row = 0, column = 0;
  const rpt::Item* item = nullptr;  // the first item of the cell
  std::string text;                 // the cell's texts, trimmed, parted by a blank
  bool typed = false;
  int decimals = -1;
  bool thousands = false;
};
void forEachReportCell(const rpt::Document& doc, uint32_t maxRows, uint32_t maxColumns,
                       const std::function<void(const ReportCell&)>& cell);

// A printed line as a word processor's tab stops hold it: each text after a tab to a stop at its edge (the
// right edge of a right-aligned text, the middle of a centred one, the left edge of others), measured in
// layout units from the document's leftmost text; the first text of a line at that edge has no tab before it.
struct TabbedText {
  double stop = 0;
  rpt::Align align = rpt::Align::Left;
  bool tab = true;
  const rpt::Item* item = nullptr;
};
std::vector<std::vector<TabbedText>> tabbedLines(const rpt::Document& doc, const rpt::Page& page);
// Inches per layout unit of a document: of a ten-thousandth, or of a character column.
double inchesPerUnit(const rpt::Document& doc);
// Where the document's leftmost text starts, in layout units (0 without texts): the left margin a word
// processor's page takes, from which the tab stops are measured.
double textOrigin(const rpt::Document& doc);

void writeReportXml(const rpt::Document& doc, const std::string& path);
// One row per printed line; a field that printed a number or a date is a number or date cell, text is
// text. Each distinct left edge of the document is a column, so columns line up across lines.
void writeReportXlsx(const rpt::Document& doc, const std::string& path);
// RTF: the lines of each page, each text after a tab to a stop at its place on the page (tabbedLines), a page
// break after every page but the last.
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
