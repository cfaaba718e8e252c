#pragma once
// Pictures of PDF pages: one page of a PDF file rendered at a resolution into an image, or the reason it
// could not be (a missing, damaged or encrypted file, a page the file lacks). QtPdfPageRenderer renders
// through Qt's PDF module. The program uses one renderer, replaceable for tests.

#include <QImage>
#include <memory>
#include <string>

namespace plat {

struct PdfPageImage {
  QImage image;        // null on failure
  std::string error;   // why there is no image
  bool ok() const { return !image.isNull(); }
};

class PdfPageRenderer {
 public:
  virtual ~PdfPageRenderer() = default;
  // Page `page` (from 1) of the file at `dotsPerInch`: a page of w by h points gives w * dpi / 72 by
  // h * dpi / 72 pixels.
  virtual PdfPageImage render(const std::string& file, int page, double dotsPerInch) = 0;
};

class QtPdfPageRenderer : public PdfPageRenderer {
 public:
  PdfPageImage render(const std::string& file, int page, double dotsPerInch) override;
};

// The program's renderer: Qt's unless replaced; an empty pointer brings Qt's back.
PdfPageRenderer& pdfPageRenderer();
void setPdfPageRenderer(std::shared_ptr<PdfPageRenderer> renderer);

}  // namespace plat
