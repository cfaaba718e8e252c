#pragma once
// The page header band of the live preview without its widgets: the two heading rows (Header1 above
// Header2) over a thick rule, one pair per column that is neither hidden nor on the second line, placed
// by the detail band's own column widths so that each heading stands exactly over its column's label;
// and the thin band of cross-tab, label and form-fill requests, which show no headings (nor does a form).
// Qt-free.

#include <string>
#include <vector>

#include "runtime/host/host.h"
#include "workbench/detaillayout.h"

namespace model {
class orequest;
}

namespace workbench {

// The rule: 4 thick, its top at 34, 5 from the band's left and as wide as the band less 10.
inline constexpr int kRuleTop = 34;
inline constexpr int kRuleHeight = 4;
// The band's height with the rule and nothing else.
inline constexpr int kPageHeaderHeight = kRuleTop + kRuleHeight + 1;

// The headings of one column.
struct PageHeading {
  int position = 0;  // the column's position in the request, from 1
  std::string header1, header2;
  int align = 0;    // 0 left, 1 right, 2 centred
  DetailRect a, b;  // lbla (Header1) and lblb (Header2); shown only with a text
  bool operator==(const PageHeading&) const = default;
};

struct PageHeaderDrawing {
  rt::Font font;            // the style's page header font
  bool underline1 = false;  // Header1 is underlined when the style says so; Header2 always is
  bool ruleVisible = true;
  DetailRect rule;
  int height = kPageHeaderHeight;
  std::vector<PageHeading> headings;  // in the request's order
  int nItems = 0;                     // the number of headed columns
  // The detail band's columns as its layout sees them, for placing the headings at another width.
  DetailInput columns;
};

// The alignment of a HeaderJustification: left when it begins with "L" or is empty, centred with "C",
// right otherwise.
int headingAlignment(const std::string& justification);

// The band `width` wide (the columns fitted into it with `shrink`), measured with the Host's font
// metrics; `titleHeight` is the height of the band's title caption, which the thin bands take.
PageHeaderDrawing drawPageHeader(const model::orequest& request, int width, bool shrink, rt::Host& host,
                                 int titleHeight);
// Places the headings and the rule for another width of the band.
void arrangeHeadings(PageHeaderDrawing& drawing, int width);

}  // namespace workbench
