/*
 * Turns the columns of a request into label contents and rectangles. drawDetailBand builds one
 * DetailLabel and one DetailColumn per column, in step, and hands the columns to drawDetail, which
 * works out the height the labels need, notes whether there is a second line and only then runs
 * columnLayout or formLayout. Both layouts return one DetailPlace per column, so labels, columns
 * and places share an index. The input stays with the drawing, which lets relayoutDetail run
 * drawDetail again at another width without the request or the host.
 */
#include "workbench/detaillayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/vkelinfo.h"
#include "runtime/expr/chars.h"

namespace workbench {
namespace {

std::string trimmed(const std::string& s) { return std::string(rt::chars::trim(s)); }

bool beginsWith(const std::string& text, std::string_view start) {
  return rt::chars::upper(text).rfind(rt::chars::upper(start), 0) == 0;
}

// Only `letters` is upper-cased, so `c` must be given as a capital.
bool has(const std::string& letters, char c) { return rt::chars::upper(letters).find(c) != std::string::npos; }

// Replaces all four style marks at once: "iu-" leaves the font style "I" with underline and
// strike-through on and bold off.
void setStyle(DetailLabel& l, const std::string& letters) {
  std::string style;
  if (has(letters, 'B')) style += "B";
  if (has(letters, 'I')) style += "I";
  l.font.style = style;
  l.underline = has(letters, 'U');
  l.strikeThru = letters.find('-') != std::string::npos;
}

int alignmentOf(const model::crqstitem& c) {
  const double a = c.number("Alignment");
  return a == 1 ? 1 : a == 2 ? 2 : 0;  // -1, the default, is drawn as left
}

// As an average width it makes HiddenRun::place see every gap as taken, so infinity never reaches
// the cast to int.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// The hidden labels of the first line: each stands in the gap before the next visible column, or just
// after the hidden label before it when that gap is taken.
struct HiddenRun {
  // `start` is the leftmost x at which a gap still counts as free, `last` the width of the label
  // placed before. With lineStart 200, average 100 and start 5, a label goes to 150 and start
  // becomes 205; a second one before the same visible column finds 150 < 205 and goes to 205 plus
  // the first one's width.
  int start = 5, last = 0;
  int place(bool firstColumn, int lineStart, double average, int width) {
    int left;
    if (firstColumn) {
      left = start = lineStart;
    } else if (lineStart - average / 2 < start) {
      left = start + last;
      start += last + 5;
    } else {
      left = static_cast<int>(lineStart - average / 2);
      start = lineStart + 5;
    }
    last = width;
    return left;
  }
};

}  // namespace

// Example for width 750, start 5, spacing 1 and two first-line columns of report width 10, shrunk:
// gap 10, usable 735, total 20 + 20 + 1 = 41, so each w is floor(735 * 20 / 41) - 5 = 353.
// Unshrunk, at 5 per character, it is 20 * 5 - 5 = 95.
DetailWidths detailColumnWidths(const DetailInput& in, int start) {
  DetailWidths out;
  out.gap = static_cast<int>((in.columnSpacing + 1) * VXUISPACING);
  out.usable = in.width - (start + 10);
  double total = 0;
  int firstLine = 0;
  for (const DetailColumn& c : in.columns)
    if (!c.hidden && !c.line2) {
      total += c.reportWidth + out.gap;
      ++firstLine;
    }
  total += in.columnSpacing;
  // Without a visible first-line column the average stays infinite and nothing is divided by zero.
  if (firstLine > 0) out.average = std::floor(static_cast<double>(out.usable) / firstLine);
  int last = 80;
  // Second-line columns are scaled by the first line's total although they add nothing to it.
  // Hidden columns get an entry too, so that w can be indexed like the columns.
  for (const DetailColumn& c : in.columns) {
    if (!c.hidden) {
      const double width = c.reportWidth + out.gap;
      // The total is 0 when no first-line column is visible and the spacing is 0; w then falls
      // below zero and columnLayout raises the width to 2.
      const double w = in.shrink ? (total > 0 ? std::floor(out.usable * width / total) : 0)
                                 : width * in.averageCharWidth;
      last = static_cast<int>(w) - out.gap / 2;
    }
    out.w.push_back(last);
  }
  return out;
}

int firstLineStart(const DetailInput& in) { return in.indentGroups ? std::max(5, in.groupCount * 25) : 5; }

namespace {

// A hidden label: sized to its text.
int hiddenWidth(const DetailColumn& c, int w) { return c.textWidth > 0 ? c.textWidth : std::max(w, 2); }

}  // namespace

rt::Font styleFont(const model::orequest& request, const std::string& band, const rt::Font& fallback) {
  rt::Font f = fallback;
  if (rt::ObjectRef style = request.oStyle()) {
    rt::Value v;
    if (style->getProperty(band + "Font", v) && v.isText() && !trimmed(v.asString()).empty()) f.face = trimmed(v.asString());
    if (style->getProperty(band + "Size", v) && v.isNumeric() && v.asNumber() > 0) f.size = v.asNumber();
    // A blank style text does replace the fallback's style, whereas a blank face or a size of 0
    // leaves the fallback's in place.
    if (style->getProperty(band + "Style", v) && v.isText()) f.style = trimmed(v.asString());
  }
  return f;
}

rt::Font styleDetailFont(const model::orequest& request) { return styleFont(request, "Detail", {"Arial", 8, ""}); }

// Later settings win: the style's font, then the column's own face, size, style and colour, then
// the look of a linked column. A hidden column returns early, so its own font settings,
// second-line flag and heading are not carried into the label.
DetailLabel detailLabel(const model::crqstitem& c, const rt::Font& styleFont, bool hideDetail) {
  DetailLabel l;
  l.dataItemName = trimmed(c.text("DataItemName"));
  l.align = alignmentOf(c);
  l.reportWidth = c.number("ReportWidth");
  l.hidden = hideDetail || c.flag("Hidden");
  if (l.hidden) {
    l.text = l.dataItemName;
    l.tooltip = "Hidden item: " + l.dataItemName + " (" + trimmed(c.text("Sample")) + ")";
    l.font.style = "I";
    l.color = kHiddenColor;
    return l;
  }
  l.line2 = c.flag("Line2");
  l.tooltip = l.dataItemName;
  l.font = styleFont;
  setStyle(l, styleFont.style);
  if (const std::string face = trimmed(c.text("FontName")); !face.empty()) l.font.face = face;
  if (c.number("FontSize") > 0) l.font.size = c.number("FontSize");
  // The column's letters replace the style's instead of adding to them: "I" over a bold style
  // gives italic alone.
  if (const std::string letters = trimmed(c.text("FontStyle")); !letters.empty()) setStyle(l, letters);
  if (const std::string color = trimmed(c.text("FontColor")); !color.empty()) {
    rt::Value v;
    c.getProperty("FontColor", v);
    l.color = v.isNumeric() ? static_cast<int>(v.asNumber()) : std::atoi(color.c_str());
  }
  l.text = rt::chars::upper(trimmed(c.text("Calculation"))) == "DISTINCT COUNT" ? "0" : c.text("Sample");
  // Has to follow the FontColor step, as the link colour overrides the column's own.
  if (!trimmed(c.text("LinkedReport")).empty()) {
    l.color = kLinkedColor;
    l.underline = true;
  }
  const std::string h1 = trimmed(c.text("Header1")), h2 = trimmed(c.text("Header2"));
  // The outer trim drops the joining space when one of the two headers is blank.
  l.heading = trimmed(h1 + " " + h2);
  return l;
}

// A label at 5 that is 100 wide, with 3 columns, gives copies at 110 and 215; a count of 1 or less
// gives none.
std::vector<DetailRect> labelCopies(const DetailRect& label, int columns) {
  std::vector<DetailRect> out;
  DetailRect at = label;
  for (int k = 1; k < columns; ++k) {
    at.x += at.w + 5;
    out.push_back(at);
  }
  return out;
}

DetailKind detailKind(const std::string& outputType) {
  // Tested first, so an output type that holds MASTER anywhere is master/detail even if it begins
  // with Report-Form.
  if (rt::chars::upper(outputType).find("MASTER") != std::string::npos) return DetailKind::MasterDetail;
  if (beginsWith(outputType, "Report-Form")) return DetailKind::Form;
  return DetailKind::Columns;
}

// Places everything in one pass with a separate running x for each of the four cases. A hidden
// first-line label is placed from the x its next visible column will take, so the order of the
// columns matters.
DetailResult columnLayout(const DetailInput& in) {
  DetailResult out;
  out.height = in.height;
  int start1 = firstLineStart(in);
  int start2 = 5;
  const DetailWidths widths = detailColumnWidths(in, start1);
  const int gap = widths.gap;
  HiddenRun run1;
  int run2 = 5, last2 = 0;
  for (size_t i = 0; i < in.columns.size(); ++i) {
    const DetailColumn& c = in.columns[i];
    const int w = widths.w[i];
    const int h = c.labelHeight();
    DetailPlace p;
    if (!c.hidden && !c.line2) {
      const int width = std::max(w, 2);
      // The label is centred on lnTop: with lnTop 19 and height 16 it starts at 11, and its top
      // line lies at 1.
      p.label = {start1, in.lnTop - h / 2, width, h, true};
      p.topLine = {start1, p.label.y - 10, width, 0, true};
      // This y is provisional; drawDetail sets it again once the line spacing is applied.
      p.bottomLine = {start1, out.height - 5, width, 0, true};
      start1 += width + 1 + gap;
    } else if (!c.hidden) {
      const int width = std::max(w - 2, 2);
      // The heading below the first line, the value 3 below the heading, so that neither covers the other.
      p.heading = {start2, in.lnTop + c.headingHeight, width, c.headingHeight, true};
      p.label = {start2, p.heading.y + c.headingHeight + 3, width, h, true};
      start2 += width + 1 + gap;
    } else if (!c.line2) {
      const int width = hiddenWidth(c, w);
      // With two lines the first line's hidden labels stand one row higher: 16 high, they start 34
      // above the bottom and end 18 above it, where the second line's hidden labels begin.
      const int above = in.has2Lines ? 2 * h + 2 : h + 2;
      p.label = {run1.place(i == 0, start1, widths.average, width), out.height - above, width, h, true};
    } else {
      int left = run2;
      if (i > 0) {
        left = run2 + last2;
        run2 += last2 + 5;
      }
      last2 = hiddenWidth(c, w);
      p.label = {left, out.height - (h + 2), last2, h, true};
    }
    out.places.push_back(p);
  }
  return out;
}

// Works from kDetailHeight and not from in.height. Rows of height 16 start at 19, 36 and 53; after
// the second, 53 exceeds 39 and the height becomes 53 + 16 + 5 = 74, which leaves room for the
// third.
DetailResult formLayout(const DetailInput& in) {
  DetailResult out;
  out.height = kDetailHeight;
  int row = kDetailHeight / 2;
  int hiddenHeight = 0;
  for (const DetailColumn& c : in.columns) {
    DetailPlace p;
    if (!c.hidden) {
      const int h = c.labelHeight();
      p.heading = {5, row, 94, c.headingHeight, true};
      p.label = {100, row, in.width - 110, h, true};
      row += h + 1;
      if (row > out.height) out.height = row + h + 5;
    } else {
      // Hidden columns wait for a second pass because their row depends on the final number of
      // visible rows; the empty place pushed here keeps the indexes matched.
      hiddenHeight = std::max(hiddenHeight, c.labelHeight());
    }
    out.places.push_back(p);
  }
  // A label is at least kLabelHeight high, so 0 means that no column is hidden.
  if (hiddenHeight == 0) return out;
  // The hidden ones stand in one row below the last visible row, placed as the column layout places
  // them when no column is visible.
  const int top = std::max(out.height - (hiddenHeight + 2), row + 2);
  // One visible row of 16 leaves row at 36 and the height at 39: the hidden row goes to 38, since
  // 21 would cover the visible one, and the band grows to 56.
  out.height = std::max(out.height, top + hiddenHeight + 2);
  HiddenRun run;
  for (size_t i = 0; i < in.columns.size(); ++i) {
    const DetailColumn& c = in.columns[i];
    if (!c.hidden) continue;
    const int w = hiddenWidth(c, 80);
    out.places[i].label = {run.place(i == 0, 5, kUnbounded, w), top, w, c.labelHeight(), true};
  }
  return out;
}

// Tracks two heights: `height` is what the labels need and goes to the layout, `r` is the drawn
// height that the line spacing scales. The input is taken by value because both height and
// has2Lines are set in it.
DetailDrawing drawDetail(DetailInput in, DetailKind kind, double lineSpacing) {
  DetailDrawing d;
  const bool form = kind == DetailKind::Form;
  int height = kDetailHeight;
  int r = kDetailHeight;
  for (DetailColumn& c : in.columns) {
    const int h = c.labelHeight();
    if (!c.hidden) {
      ++d.nItems;
      if (c.fontHeight > kLabelHeight) r += c.fontHeight + 3;
      if (c.line2 || form) {
        // Doubles r only at the first second-line or form column; the extra for tall fonts in
        // later columns is added after the doubling.
        if (!d.has2Lines) r = 2 * r + h + 3;
        d.has2Lines = true;
        if (!form) --d.nItems;
        // Matches where columnLayout ends a second-line label: 19 + 2 * 16 + 3 + 16 = 70, which
        // gives a height of 73.
        const int labelBottom = in.lnTop + 2 * c.headingHeight + 3 + h;
        if (labelBottom > height) height = labelBottom + 3;
      }
    } else {
      height = std::max(height, in.lnTop + 10 + h - 2);
    }
    r = std::max(r, height);
  }
  // Both must be set before the layout runs, as columnLayout measures hidden labels up from the
  // height and picks their row by has2Lines.
  in.height = height;
  in.has2Lines = d.has2Lines;
  // A form whose columns are all hidden goes through the column layout.
  d.layout = d.nItems != 0 && form ? formLayout(in) : columnLayout(in);
  if (lineSpacing != 0) r = static_cast<int>(r * lineSpacing);
  // Uses the layout's height before it is raised below: at 39 with spacing 1.5, r is 58 and the
  // lines end at 37 while the band becomes 58 high.
  const int bottom = std::min(d.layout.height, r) - 2;
  for (size_t i = 0; i < in.columns.size(); ++i)
    if (d.layout.places[i].bottomLine.visible) d.layout.places[i].bottomLine.y = bottom;
  d.layout.height = std::max(d.layout.height, r);
  return d;
}

DetailSubBand detailSubBand(const std::string& requestType) {
  if (beginsWith(requestType, "Cross")) return DetailSubBand::CrossTab;
  if (beginsWith(requestType, "Label")) return DetailSubBand::Label;
  if (beginsWith(requestType, "Form Fill")) return DetailSubBand::FormFill;
  return DetailSubBand::None;
}

namespace {

bool sameFont(const rt::Font& a, const rt::Font& b) { return a.face == b.face && a.size == b.size && a.style == b.style; }

// Compares field by field, so a field added to DetailLabel must be added here too, or sameAs will
// miss changes in it.
bool sameLabel(const DetailLabel& a, const DetailLabel& b) {
  return a.position == b.position && a.hidden == b.hidden && a.line2 == b.line2 && a.text == b.text && a.tooltip == b.tooltip &&
         a.dataItemName == b.dataItemName && sameFont(a.font, b.font) && a.underline == b.underline &&
         a.strikeThru == b.strikeThru && a.color == b.color && a.align == b.align && a.heading == b.heading &&
         a.reportWidth == b.reportWidth;
}

bool samePlaces(const DetailDrawing& a, const DetailDrawing& b) {
  // The size check must come before the loop, which indexes both lists by the first one's size.
  if (a.has2Lines != b.has2Lines || a.nItems != b.nItems || a.layout.height != b.layout.height ||
      a.layout.places.size() != b.layout.places.size())
    return false;
  for (size_t i = 0; i < a.layout.places.size(); ++i) {
    const DetailPlace &p = a.layout.places[i], &q = b.layout.places[i];
    if (!(p.label == q.label && p.heading == q.heading && p.topLine == q.topLine && p.bottomLine == q.bottomLine))
      return false;
  }
  return true;
}

// A label sized to its text: the text's width and a little room on either side.
constexpr int kTextRoom = 4;

}  // namespace

bool DetailBandDrawing::sameAs(const DetailBandDrawing& other) const {
  if (kind != other.kind || lineSpacing != other.lineSpacing || labels.size() != other.labels.size()) return false;
  for (size_t i = 0; i < labels.size(); ++i)
    if (!sameLabel(labels[i], other.labels[i])) return false;
  return samePlaces(drawing, other.drawing);
}

DetailBandDrawing drawDetailBand(const model::orequest& request, int width, bool shrink, rt::Host& host) {
  DetailBandDrawing out;
  out.kind = detailKind(trimmed(request.text("OutputType")));
  out.lineSpacing = request.number("LineSpacing");
  const rt::Font style = styleDetailFont(request);
  const bool hideDetail = request.flag("HideDetail");
  DetailInput& in = out.input;
  in.width = width;
  in.columnSpacing = std::max(0.0, request.number("ColumnSpacing"));
  in.indentGroups = request.flag("IndentGroups");
  in.groupCount = static_cast<int>(request.number("GroupCount"));
  in.shrink = shrink;
  in.averageCharWidth = std::max(1, host.averageCharWidth(rt::Font{"Arial", 8, ""}));
  auto items = request.columns();
  const size_t count = items ? items->Count() : 0;
  for (size_t i = 1; i <= count; ++i) {
    auto c = items->column(i);
    // Skips the column in both lists, which keeps them in step; position still counts it, so it
    // can run ahead of the index.
    if (!c) continue;
    DetailLabel l = detailLabel(*c, style, hideDetail);
    l.position = static_cast<int>(i);
    // Only second-line columns and the rows of a form show their heading.
    if (l.hidden || (!l.line2 && out.kind != DetailKind::Form)) l.heading.clear();
    DetailColumn col;
    col.reportWidth = l.reportWidth;
    col.hidden = l.hidden;
    // Read from the column itself because detailLabel leaves line2 false on a hidden label, while
    // columnLayout needs it to choose the hidden label's row.
    col.line2 = c->flag("Line2");
    col.fontHeight = host.lineHeight(l.font);
    if (l.hidden) col.textWidth = host.textWidth(l.text, l.font) + kTextRoom;
    in.columns.push_back(col);
    out.labels.push_back(std::move(l));
  }
  // drawDetail changes its own copy, so the kept input still has the starting height and a later
  // relayout begins from the same state.
  out.drawing = drawDetail(in, out.kind, out.lineSpacing);
  return out;
}

DetailDrawing relayoutDetail(const DetailBandDrawing& band, int width) {
  DetailInput in = band.input;
  in.width = width;
  return drawDetail(in, band.kind, band.lineSpacing);
}

int labelColumns(const model::orequest& request) {
  auto labels = std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(request.oKelvane(), "Labels"));
  if (!labels) return 1;
  const std::string wanted = rt::chars::upper(trimmed(request.text("LabelType")));
  for (size_t n = 1; n <= labels->Count(); ++n) {
    rt::ObjectRef stock = labels->GetItem(n);
    // Names are compared trimmed and in any letter case, and the first match decides.
    if (!stock || rt::chars::upper(trimmed(model::textProperty(stock, "LabelName"))) != wanted) continue;
    rt::Value v;
    stock->getProperty("Columns", v);
    // Text is read by its leading number, and a value of another type counts as 1. The result is
    // cut to a whole number of at least 1: "2.9" gives 2, "abc" gives 1.
    const double across = v.isNumeric() ? v.asNumber() : v.isText() ? std::atof(trimmed(v.asString()).c_str()) : 1;
    return std::max(1, static_cast<int>(across));
  }
  return 1;
}

}  // namespace workbench
