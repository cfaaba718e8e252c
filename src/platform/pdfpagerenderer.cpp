/*
 * Renders one PDF page to a picture through Qt and picks the renderer the program uses. A call to
 * render opens the document afresh, checks the page and its pixel size, draws it and lays the
 * result on white; the first step that fails puts its reason in the error text and leaves the
 * image null. pdfPageRenderer prefers the pointer kept in replacement() and falls back to a static
 * Qt renderer.
 */
#include "platform/pdfpagerenderer.h"

#include <QPainter>
#include <QPdfDocument>
#include <QSizeF>
#include <cmath>

namespace plat {

namespace {

std::string loadError(QPdfDocument::Error e) {
  switch (e) {
    case QPdfDocument::Error::FileNotFound:
      return "the file does not exist";
    case QPdfDocument::Error::InvalidFileFormat:
      return "the file is not a PDF file or is damaged";
    case QPdfDocument::Error::IncorrectPassword:
      return "the file is encrypted";
    case QPdfDocument::Error::UnsupportedSecurityScheme:
      return "the file's security scheme is not supported";
    case QPdfDocument::Error::DataNotYetAvailable:
      return "the file is not complete";
    default:
      return "the file cannot be read";
  }
}

// Holds the renderer set in place of Qt's, null until one is set. It is returned by reference so
// that the setter assigns to the static itself.
std::shared_ptr<PdfPageRenderer>& replacement() {
  static std::shared_ptr<PdfPageRenderer> renderer;
  return renderer;
}

}  // namespace

PdfPageImage QtPdfPageRenderer::render(const std::string& file, int page, double dotsPerInch) {
  PdfPageImage out;
  QPdfDocument doc;
  const QPdfDocument::Error e = doc.load(QString::fromStdString(file));
  if (e != QPdfDocument::Error::None) {
    out.error = loadError(e);
    return out;
  }
  if (page < 1 || page > doc.pageCount()) {
    out.error = "the file has no page " + std::to_string(page);
    return out;
  }
  const QSizeF points = doc.pagePointSize(page - 1);
  // Points are 1/72 inch: a page of 612 by 792 points at 96 dots per inch gives 816 by 1056
  // pixels.
  const QSize pixels(static_cast<int>(std::lround(points.width() * dotsPerInch / 72)),
                     static_cast<int>(std::lround(points.height() * dotsPerInch / 72)));
  // True when either side rounds to zero or less, as with a resolution of 0.
  if (pixels.isEmpty()) {
    out.error = "the page has no size";
    return out;
  }
  // With its annotations: the fields of a form are annotations.
  QPdfDocumentRenderOptions options;
  options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
  const QImage drawn = doc.render(page - 1, pixels, options);
  if (drawn.isNull()) {
    out.error = "the page cannot be rendered";
    return out;
  }
  // The page is drawn on a transparent ground; on paper it is white.
  out.image = QImage(drawn.size(), QImage::Format_RGB32);
  out.image.fill(Qt::white);
  // The painter is a temporary, so painting has ended before the image is returned.
  QPainter(&out.image).drawImage(0, 0, drawn);
  return out;
}

PdfPageRenderer& pdfPageRenderer() {
  static QtPdfPageRenderer qt;
  // The reference points into the shared pointer's object, so callers should not keep it across a
  // call to setPdfPageRenderer.
  return replacement() ? *replacement() : qt;
}

void setPdfPageRenderer(std::shared_ptr<PdfPageRenderer> renderer) { replacement() = std::move(renderer); }

}  // namespace plat
