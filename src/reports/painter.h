#pragma once
// Drawing the display list with QPainter: one routine shared by the PDF writer, the printer, the preview
// window and PNG pages, and the font metrics the engine measures with while Qt is there.

#include <string>
#include <vector>

#include "reports/document.h"

class QPainter;
class QImage;

namespace rpt {

// Makes sure a Qt application object exists (an offscreen one when there is no display), so that fonts can
// be measured and pages drawn from programs without a window of their own.
void ensureGui();

// Draws one page at `dpi` device pixels per inch. Character pages are drawn in a fixed-pitch font.
void paintPage(QPainter& painter, const Document& doc, const Page& page, double dpi);
// The size of a page in inches.
double pageWidthInch(const Document& doc);
double pageHeightInch(const Document& doc);

// One page as an image at `dpi`.
QImage pageImage(const Document& doc, size_t page, double dpi = 96);

// Writes the document as a PDF file (text selectable, fonts embedded, links and the outline kept). The file
// is written beside under a temporary name and renamed into place.
void writePdf(const Document& doc, const std::string& path);

// Writes every page as FOLDER/page-N.png (N from 1); answers the files written.
std::vector<std::string> writePng(const Document& doc, const std::string& folder, double dpi = 96);

// The units of a character page in inches: a column is a tenth of an inch, a row a sixth.
inline constexpr double kCharColumnInch = 0.1;
inline constexpr double kCharRowInch = 1.0 / 6.0;

}  // namespace rpt
