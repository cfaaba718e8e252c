#pragma once
// A report's pages as pictures: one multi-page TIFF file, or one JPEG file a page. Each file is written
// beside its name and renamed into place, so a failure leaves an existing file whole.

#include <string>
#include <vector>

#include "reports/document.h"

namespace rpt {

// The resolution the pictures are drawn at unless the caller says otherwise.
inline constexpr double kPictureDpi = 150;

// Every page as a page of one TIFF file (24-bit colour, deflate-compressed, its resolution recorded).
// Error 202 when the file cannot be written.
void writeTiff(const Document& doc, const std::string& path, double dpi = kPictureDpi);

// Every page as a JPEG file of its own: NAME_1.JPG, NAME_2.JPG ... beside `path` (NAME is its name without
// the extension; the extension is the one `path` has, ".JPG" when it has none). Answers the files written.
std::vector<std::string> writeJpegs(const Document& doc, const std::string& path, double dpi = kPictureDpi);

}  // namespace rpt
