#pragma once
// The detail band of the live preview without its widgets: what each column's label shows (text, font,
// colour, tooltip) and where the labels, headings and column lines stand, for the column layout (also
// used for master/detail output) and the form layout, as pure functions of the band's width, the columns,
// the spacing, the indent, the shrink switch and the font metrics. Qt-free.

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "runtime/host/host.h"

namespace model {
class crqstitem;
class orequest;
}  // namespace model

namespace workbench {

// The spacing unit of the band layouts: one column gap is (ColumnSpacing + 1) units.
inline constexpr int VXUISPACING = 5;
// The height a detail band starts with.
inline constexpr int kDetailHeight = 39;
// The height a label is made with; a taller font makes it taller.
inline constexpr int kLabelHeight = 16;
inline constexpr int kLinkedColor = 0 + 256 * 128;              // green
inline constexpr int kHiddenColor = 192 + 256 * 192 + 65536 * 192;  // light grey

// What the label of one column shows.
struct DetailLabel {
  int position = 0;     // the column's position in the request, from 1
  bool hidden = false;  // drawn as a hidden item (the column's Hidden or the request's HideDetail)
  bool line2 = false;   // a visible column of the second line
  std::string text;
  std::string tooltip;
  std::string dataItemName;
  rt::Font font;
  bool underline = false, strikeThru = false;
  std::optional<int> color;  // the text colour, when not the default
  int align = 0;             // 0 left, 1 right, 2 centred
  std::string heading;       // second-line and form headings: Header1 and Header2 joined
  double reportWidth = 0;
};

// The style's detail font with the column's own over it.
DetailLabel detailLabel(const model::crqstitem& column, const rt::Font& styleFont, bool hideDetail);
// A font of the request's style: its `band` + "Font", "Size" and "Style", each where the style has one.
rt::Font styleFont(const model::orequest& request, const std::string& band, const rt::Font& fallback);
// The detail font of the request's style ("Arial" 8 when it has none).
rt::Font styleDetailFont(const model::orequest& request);

// A placed rectangle; lines have height 0.
struct DetailRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool visible = false;
  bool operator==(const DetailRect&) const = default;
};
struct DetailPlace {
  DetailRect label, heading, topLine, bottomLine;
};

// One column as the layouts see it: its sizes from the font metrics.
struct DetailColumn {
  double reportWidth = 10;
  bool hidden = false;
  bool line2 = false;
  int fontHeight = 0;      // the line height of the label's font
  int headingHeight = kLabelHeight;  // the heading's height
  int textWidth = 0;       // a hidden label's width, sized to its text
  int labelHeight() const { return fontHeight > kLabelHeight ? fontHeight : kLabelHeight; }
};

enum class DetailKind { Columns, Form, MasterDetail };

struct DetailInput {
  int width = 750;       // the band's width
  int height = kDetailHeight;  // the band's height when the layout starts
  int lnTop = kDetailHeight / 2;  // the base line of the first row
  double columnSpacing = 1;
  bool indentGroups = false;
  int groupCount = 0;
  bool shrink = false;
  int averageCharWidth = 5;  // of 8-point Arial, for unshrunk columns
  bool has2Lines = false;
  std::vector<DetailColumn> columns;
};

struct DetailResult {
  std::vector<DetailPlace> places;  // one per column, in the request's order
  int height = 0;                   // the band's height afterwards
};

// The widths the column layout gives the columns for a first line starting at `start`: the gap, the usable
// width, the average width of a first-line column (unbounded without one) and each column's w (a hidden
// one that of the last visible column before it, or 80). The page header places its headings by it.
struct DetailWidths {
  int gap = 0;
  int usable = 0;
  double average = std::numeric_limits<double>::infinity();
  std::vector<int> w;
};
DetailWidths detailColumnWidths(const DetailInput& in, int start);
// Where the first line starts: 5, or the group count times 25 when the groups are indented.
int firstLineStart(const DetailInput& in);

// The column layout: visible first-line columns side by side from the start (indented by the group
// count), second-line ones below them, hidden ones as small labels in the gaps along the bottom.
DetailResult columnLayout(const DetailInput& in);
// The form layout: one row per visible column, heading at 5 and value at 100; hidden ones in a row along
// the bottom.
DetailResult formLayout(const DetailInput& in);

// A whole drawing of the band: the heights the labels need, the layout of the kind, the line spacing.
struct DetailDrawing {
  DetailResult layout;
  bool has2Lines = false;
  int nItems = 0;  // the columns spread across the width
};
DetailDrawing drawDetail(DetailInput in, DetailKind kind, double lineSpacing);

// The empty outlines that stand for the further label columns of a labels request: `columns` across (the
// label format's Columns) makes columns - 1 copies of the first label's outline, each 5 right of the one
// before and as high as it.
std::vector<DetailRect> labelCopies(const DetailRect& label, int columns);

// The layout kind an output type selects.
DetailKind detailKind(const std::string& outputType);

// What the band hosts instead of columns, by the request type.
enum class DetailSubBand { None, CrossTab, Label, FormFill };
DetailSubBand detailSubBand(const std::string& requestType);

// The band of a request with columns, measured: a label per column and the drawing of the layout its
// output type selects. The input is kept so that the band can be laid out again at another width.
struct DetailBandDrawing {
  DetailKind kind = DetailKind::Columns;
  double lineSpacing = 0;
  std::vector<DetailLabel> labels;  // one per column, in the request's order
  DetailInput input;
  DetailDrawing drawing;
  bool sameAs(const DetailBandDrawing& other) const;
};
// Labels in the style's detail font under each column's own, measured with the Host's font metrics; the
// band `width` wide, the columns fitted into it when `shrink` is on.
DetailBandDrawing drawDetailBand(const model::orequest& request, int width, bool shrink, rt::Host& host);
// The same drawing laid out for another width.
DetailDrawing relayoutDetail(const DetailBandDrawing& band, int width);

// The number of labels across the page for the request's label format (its Columns), 1 when the format
// is not found.
int labelColumns(const model::orequest& request);

}  // namespace workbench
