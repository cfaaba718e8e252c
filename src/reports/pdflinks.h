#pragma once
// Adding the links of a document to its PDF file (used by the PDF writer).

#include <string>

#include "reports/document.h"

namespace rpt {

// Adds link annotations (addresses and "#anchor" places), tooltips and the outline to `file`, in place.
void addPdfLinks(const Document& doc, const std::string& file);

}  // namespace rpt
