#pragma once
// The text renderer: pages of a character layout as lines of text, with the printer's codes around them,
// into a file. Nothing is echoed to the console. Qt-free.

#include <string>
#include <vector>

#include "reports/document.h"

namespace rpt {

struct TextOptions {
  std::string startCodes;  // written before the first page (the printer's set-up codes)
  std::string endCodes;    // written after the last page (its reset codes)
  bool formFeed = true;    // a form feed after each page but the last; otherwise the pages simply follow
};

// The lines of one page: `doc.pageHeight` rows, trailing blanks removed.
std::vector<std::string> pageLines(const Document& doc, const Page& page);

// Writes every page; the file is written beside under a temporary name and renamed into place.
void writeText(const Document& doc, const std::string& path, const TextOptions& options = {});

}  // namespace rpt
