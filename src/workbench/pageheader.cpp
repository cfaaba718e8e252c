/*
 * Builds the preview's page header band from a request and places its headings. drawPageHeader
 * settles the font, the height and which columns get a heading, and keeps the detail band's column
 * input in the drawing. arrangeHeadings then sets the horizontal places and widths from that input
 * alone, so it can run again for another width without the request. Each heading finds its detail
 * column by its position, counted from 1.
 */
#include "workbench/pageheader.h"

#include <algorithm>

#include "model/crqstitem.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"

namespace workbench {

namespace {

std::string trimmed(const std::string& s) {
  return std::string(rt::chars::trim(s));
}

bool hasLetter(const std::string& letters, char c) {
  return rt::chars::upper(letters).find(c) != std::string::npos;
}

int headingHeight(rt::Host& host, const rt::Font& font) {
  return std::max(host.lineHeight(font), kLabelHeight);
}

}  // namespace

int headingAlignment(const std::string& justification) {
  const std::string j = rt::chars::upper(trimmed(justification));
  if (j.empty() || j.starts_with("L")) return 0;
  return j.starts_with("C") ? 2 : 1;
}

PageHeaderDrawing drawPageHeader(const model::orequest& request, int width, bool shrink, rt::Host& host,
                                 int titleHeight) {
  PageHeaderDrawing d;
  const std::string type = trimmed(request.text("RequestType"));
  const bool labels = model::beginsWith(type, "Label"), formFill = model::beginsWith(type, "Form Fill");
  const bool crossTab = model::beginsWith(type, "Cross");
  if (labels || crossTab || formFill) d.height = titleHeight;
  // The headings are bold unless the style gives its own letters.
  d.font = styleFont(request, "PageHeader", {"Arial", 8, "B"});
  d.underline1 = hasLetter(d.font.style, 'U');
  d.columns = drawDetailBand(request, width, shrink, host).input;
  d.ruleVisible = !labels && !formFill;
  if (!labels && !crossTab && !formFill &&
      !model::beginsWith(trimmed(request.text("OutputType")), "Report-Form")) {
    const int h = headingHeight(host, d.font);
    auto columns = request.columns();
    for (size_t i = 1; columns && i <= columns->Count(); ++i) {
      auto c = columns->column(i);
      if (!c || c->flag("Hidden") || c->flag("Line2")) continue;
      PageHeading heading;
      heading.position = static_cast<int>(i);
      heading.header1 = trimmed(c->text("Header1"));
      heading.header2 = trimmed(c->text("Header2"));
      heading.align = headingAlignment(c->text("HeaderJustification"));
      // The rows are stacked upwards from the rule. With h = 14, Header2 starts at 34 - 15 = 19
      // and ends at 33, one pixel above the rule, and Header1 starts at 5.
      heading.b = {0, kRuleTop - (h + 1), 2, h, false};
      heading.a = {0, heading.b.y - h, 2, h, false};
      d.headings.push_back(std::move(heading));
    }
  }
  d.nItems = static_cast<int>(d.headings.size());
  arrangeHeadings(d, width);
  return d;
}

void arrangeHeadings(PageHeaderDrawing& d, int width) {
  d.rule = {5, kRuleTop, width - 10, kRuleHeight, d.ruleVisible};
  if (d.nItems == 0) return;
  // Has to be set before the start and the widths are worked out below, as both come from
  // d.columns.
  d.columns.width = width;
  // The detail band's arithmetic itself: the same start, gap and widths as its first-line labels. A
  // column the detail band draws hidden (also every column of a request that hides its detail) has no
  // heading placed.
  int start = firstLineStart(d.columns);
  const DetailWidths widths = detailColumnWidths(d.columns, start);
  for (PageHeading& h : d.headings) {
    const size_t i = static_cast<size_t>(h.position - 1);
    const bool placed =
        i < d.columns.columns.size() && !d.columns.columns[i].hidden && !d.columns.columns[i].line2;
    // A heading that is not placed leaves start alone, so the next one takes its place without a
    // hole.
    if (!placed) {
      h.a.visible = h.b.visible = false;
      continue;
    }
    const int w = std::max(widths.w[i], 2);
    h.a.x = h.b.x = start;
    h.a.w = h.b.w = w;
    h.a.visible = !h.header1.empty();
    h.b.visible = !h.header2.empty();
    // With start 5, a width of 60 and a gap of 3, the next heading starts at 5 + 60 + 1 + 3 = 69.
    start += w + 1 + widths.gap;
  }
}

}  // namespace workbench
