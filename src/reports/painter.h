#pragma once
// Drawing the display list with QPainter: one routine shared by the PDF writer, the printer, the preview
// window and PNG pages, and the font metrics the engine measures with while Qt is there.

#include <memory>
#include <string>
#include <vector>

#include "reports/document.h"
#include "reports/engine.h"

class QPainter;
class QImage;
class QRectF;
class QString;

namespace rpt {

// Makes sure a Qt application object exists (an offscreen one when there is no display), so that fonts can
// be measured and pages drawn from programs without a window of their own.
void ensureGui();

// Texts laid out once per font and string and drawn again from there. Most texts of a long report repeat
// (names, dates, amounts), and laying a text out costs more than drawing it; a text is kept from the second
// time it comes, so that those that never repeat cost nothing more. A store serves the painters of one
// device: the layouts are made in its fonts.
class TextLayouts {
 public:
  TextLayouts();
  ~TextLayouts();
  TextLayouts(const TextLayouts&) = delete;
  TextLayouts& operator=(const TextLayouts&) = delete;
  // Draws one line of text in the painter's font and pen as QPainter::drawText(rect, flags, text) draws it,
  // for flags of a horizontal alignment, Qt::AlignTop, Qt::TextSingleLine and Qt::TextDontClip.
  void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text);
  struct Store;

 private:
  std::unique_ptr<Store> store_;
};

// Draws one page at `dpi` device pixels per inch. Character pages are drawn in a fixed-pitch font. With
// `layouts`, texts are laid out through it.
void paintPage(QPainter& painter, const Document& doc, const Page& page, double dpi, TextLayouts* layouts = nullptr);
// The size of a page in inches.
double pageWidthInch(const Document& doc);
double pageHeightInch(const Document& doc);

// One page as an image at `dpi`.
QImage pageImage(const Document& doc, size_t page, double dpi = 96);

// Writes the document as a PDF file (text selectable, fonts embedded, links and the outline kept). The file
// is written beside under a temporary name and renamed into place.
void writePdf(const Document& doc, const std::string& path);

// A PDF file written page by page as a report run hands its pages over: each page is drawn when it comes
// and only its link areas and anchors are kept for the end, when the links and the outline are added and
// the file is renamed into place. Until then it is written beside under a temporary name; a run that
// fails, or a stream dropped before end(), leaves the old file as it was.
class PdfStream : public PageSink {
 public:
  explicit PdfStream(std::string path);
  ~PdfStream() override;
  // The title the file gets instead of the document's own.
  void setTitle(std::string title) { title_ = std::move(title); }
  void begin(const Document& settings) override;
  void page(Page&& page) override { add(page); }
  void add(const Page& page);
  void end(const Document& finished) override;

 private:
  struct Open;
  std::string path_, title_;
  std::unique_ptr<Open> open_;
};

// Writes every page as FOLDER/page-N.png (N from 1); answers the files written.
std::vector<std::string> writePng(const Document& doc, const std::string& folder, double dpi = 96);

// The units of a character page in inches: a column is a tenth of an inch, a row a sixth.
inline constexpr double kCharColumnInch = 0.1;
inline constexpr double kCharRowInch = 1.0 / 6.0;

}  // namespace rpt
