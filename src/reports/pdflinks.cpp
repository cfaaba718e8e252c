// Link areas, anchors and the outline of a document, added with qpdf to a PDF that QPdfWriter wrote (which
// has no calls for them).

#define POINTERHOLDER_TRANSITION 4  // qpdf: std::shared_ptr only
#include "reports/pdflinks.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <map>

#include "reports/painter.h"

namespace rpt {

// Adds the link areas, anchors and outline of the document to a PDF that QPdfWriter wrote.
void addPdfLinks(const Document& doc, const std::string& file) {
  // qpdf goes on reading page contents from `file` while the result is written, which is why the
  // result goes to a second file first.
  QPDF pdf;
  pdf.processFile(file.c_str());
  auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
  double h = pageHeightInch(doc);
  // Layout units to PDF points, 72 to the inch. A character column is 0.1 inch, so column 10 lies
  // at 72 points; a graphical unit is 1/10000 inch, so 10000 gives 72 too.
  auto ptX = [&](double x) { return doc.character ? x * kCharColumnInch * 72 : x * 72 / 10000; };
  // PDF measures y upwards from the bottom edge, the layout downwards from the top, hence the
  // subtraction: on an 11 inch page y = 10000 becomes 792 - 72 = 720.
  auto ptY = [&](double y) { return h * 72 - (doc.character ? y * kCharRowInch * 72 : y * 72 / 10000); };
  // The nulls leave the viewer's horizontal position and zoom as they are. `page` must be a valid
  // index, since at() throws otherwise; both callers see to that.
  auto dest = [&](int page, double y) {
    auto a = QPDFObjectHandle::newArray();
    a.appendItem(pages.at(static_cast<size_t>(page)).getObjectHandle());
    a.appendItem(QPDFObjectHandle::newName("/XYZ"));
    a.appendItem(QPDFObjectHandle::newNull());
    a.appendItem(QPDFObjectHandle::newReal(ptY(y), 2));
    a.appendItem(QPDFObjectHandle::newNull());
    return a;
  };
  // Anchors first, so that links to them can point at their place.
  std::map<std::string, std::pair<int, double>> anchors;
  // emplace keeps the first entry, so an anchor name used twice leads to its earliest place.
  for (size_t p = 0; p < doc.pages.size() && p < pages.size(); ++p)
    for (const auto& it : doc.pages[p].items)
      if (!it.anchor.empty()) anchors.emplace(it.anchor, std::make_pair(static_cast<int>(p), it.y));
  for (size_t p = 0; p < doc.pages.size() && p < pages.size(); ++p) {
    auto annots = QPDFObjectHandle::newArray();
    for (const auto& it : doc.pages[p].items) {
      if (it.href.empty()) continue;
      auto a = QPDFObjectHandle::newDictionary();
      a.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
      a.replaceKey("/Subtype", QPDFObjectHandle::newName("/Link"));
      auto rect = QPDFObjectHandle::newArray();
      // The corners go lower left, then upper right, so the item's bottom edge (y + h) comes
      // first. An item at 10000, 10000 of 20000 by 2500 on an 11 inch page gives 72, 702, 216,
      // 720.
      rect.appendItem(QPDFObjectHandle::newReal(ptX(it.x), 2));
      rect.appendItem(QPDFObjectHandle::newReal(ptY(it.y + it.h), 2));
      rect.appendItem(QPDFObjectHandle::newReal(ptX(it.x + it.w), 2));
      rect.appendItem(QPDFObjectHandle::newReal(ptY(it.y), 2));
      a.replaceKey("/Rect", rect);
      // Without a zero border viewers draw a frame around the link.
      auto border = QPDFObjectHandle::newArray();
      for (int i = 0; i < 3; ++i) border.appendItem(QPDFObjectHandle::newInteger(0));
      a.replaceKey("/Border", border);
      if (!it.tooltip.empty()) a.replaceKey("/Contents", QPDFObjectHandle::newUnicodeString(it.tooltip));
      if (it.href[0] == '#') {
        auto found = anchors.find(it.href.substr(1));
        // A link to an unknown anchor gets no annotation at all: it is left before it joins the
        // array.
        if (found == anchors.end()) continue;
        a.replaceKey("/Dest", dest(found->second.first, found->second.second));
      } else {
        auto action = QPDFObjectHandle::newDictionary();
        action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
        action.replaceKey("/URI", QPDFObjectHandle::newString(it.href));
        a.replaceKey("/A", action);
      }
      annots.appendItem(pdf.makeIndirectObject(a));
    }
    if (annots.getArrayNItems() > 0) pages[p].getObjectHandle().replaceKey("/Annots", annots);
  }
  if (!doc.outline.empty()) {
    auto root = pdf.getRoot();
    auto outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    std::vector<QPDFObjectHandle> items;
    for (const auto& o : doc.outline) {
      // Entries for pages outside the file are passed over before they are chained, so /Prev and
      // /Next join just the entries kept.
      if (o.page < 0 || static_cast<size_t>(o.page) >= pages.size()) continue;
      auto d = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
      d.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(o.title));
      d.replaceKey("/Parent", outlines);
      d.replaceKey("/Dest", dest(o.page, o.y));
      // The outline is one flat level: each entry has the root as parent and is tied to its
      // neighbour in both directions.
      if (!items.empty()) d.replaceKey("/Prev", items.back()), items.back().replaceKey("/Next", d);
      items.push_back(d);
    }
    if (!items.empty()) {
      outlines.replaceKey("/First", items.front());
      outlines.replaceKey("/Last", items.back());
      outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(items.size())));
      root.replaceKey("/Outlines", outlines);
      root.replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    }
  }
  // Writing over the input would destroy what qpdf still has to read; the rename then puts the
  // finished file in its place.
  std::string out = file + ".links";
  QPDFWriter writer(pdf, out.c_str());
  writer.write();
  std::filesystem::rename(out, file);
}

}  // namespace rpt
