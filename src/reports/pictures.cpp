/*
 * Turns the pages of a document into picture files, drawing each one with pageImage and converting
 * it to 24-bit RGB before encoding. The TIFF writer puts the pages one after another into a single
 * file and commits it once the last is in, while the JPEG writer commits a file for each page. A
 * failure therefore leaves no new TIFF, but JPEG files already committed stay. An empty document
 * is refused by both before a file is begun.
 */
#include "reports/pictures.h"

#include <tiffio.h>

#include <QImage>
#include <QString>

#include <filesystem>

#include "reports/painter.h"
#include "runtime/besidefile.h"
#include "runtime/error.h"

namespace rpt {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void cannotWrite(const std::string& path, const std::string& why) {
  throw rt::Error::withMessage(rt::err::InvalidPath, path + ": " + why);
}

// Closes the TIFF when an error leaves writeTiff early. The handle is declared after the
// BesideFile there, so it is closed before that object goes.
struct TiffFile {
  TIFF* tif = nullptr;
  ~TiffFile() {
    if (tif) TIFFClose(tif);
  }
};

}  // namespace

void writeTiff(const Document& doc, const std::string& path, double dpi) {
  if (doc.pages.empty()) cannotWrite(path, "the report has no pages");
  rt::BesideFile file(path);
  TiffFile out;
  out.tif = TIFFOpen(file.path().c_str(), "w");
  if (!out.tif) cannotWrite(path, "the picture file cannot be made");
  // The page number tag holds 16 bits; the limit also keeps the loop counter from wrapping round.
  const auto pages = static_cast<uint16_t>(std::min<size_t>(doc.pages.size(), 65535));
  for (uint16_t p = 0; p < pages; ++p) {
    QImage image = pageImage(doc, p, dpi).convertToFormat(QImage::Format_RGB888);
    TIFF* t = out.tif;
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_PAGENUMBER, p, pages);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // The strip size is worked out from the width and sample tags, so those must be set before it.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(dpi));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(dpi));
    for (int y = 0; y < image.height(); ++y)
      if (TIFFWriteScanline(t, image.scanLine(y), static_cast<uint32_t>(y), 0) < 0) cannotWrite(path, "a page cannot be written");
    if (!TIFFWriteDirectory(t)) cannotWrite(path, "a page cannot be written");
  }
  // Closing flushes what libtiff still holds, so it must come before the commit; the null keeps
  // the destructor from closing again.
  TIFFClose(out.tif);
  out.tif = nullptr;
  file.commit();
}

std::vector<std::string> writeJpegs(const Document& doc, const std::string& path, double dpi) {
  if (doc.pages.empty()) cannotWrite(path, "the report has no pages");
  fs::path p(path);
  std::string extension = p.has_extension() ? p.extension().string() : ".JPG";
  std::vector<std::string> out;
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    // "out/sales.jpeg" gives "out/sales_1.jpeg", "out/sales_2.jpeg" and so on.
    std::string name = (p.parent_path() / (p.stem().string() + "_" + std::to_string(i + 1) + extension)).string();
    rt::BesideFile picture(name);
    // The format is named outright, so the choice of encoder does not hang on the temporary file's
    // extension.
    if (!pageImage(doc, i, dpi).convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(picture.path()), "JPG", 90))
      cannotWrite(name, "the picture cannot be written");
    picture.commit();
    out.push_back(name);
  }
  return out;
}

}  // namespace rpt
