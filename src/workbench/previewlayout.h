#pragma once
// The live preview's model, without Qt: the bands of the preview in their creation order, each with the
// items it shows, made from the request object; the arrangement of the bands as a pure function of their
// heights, the output type and the sort count; and the report layout that draws a model through the band
// engine over the sample rows (or, without them, over one row of the columns' stored samples).

#include <string>
#include <vector>

#include "reports/document.h"
#include "reports/layout.h"
#include "runtime/resultset.h"
#include "runtime/value/value.h"

namespace model {
class orequest;
}

namespace workbench {

// One thing a band shows, in pixels from the band's top left corner.
struct PreviewItem {
  enum class Kind { Text, Value, Line, Picture };
  Kind kind = Kind::Text;
  int x = 0, y = 0, w = 0, h = 0;
  std::string fontName = "Arial";
  double fontSize = 8;
  std::string fontStyle;  // "B", "I", "U", "-" together
  int align = 0;          // 0 left, 1 right, 2 centre
  int color = 0;          // a colour number: red + 256 * green + 65536 * blue
  // Design marks: not printed (drawn light grey and italic), shown light grey, with a linked request,
  // a line that only sorts.
  bool hidden = false, light = false, linked = false, sortOnly = false;
  int column = 0;  // the request column it stands for (from 1), or 0
  int line = 0;    // the sort line it stands for (from 1), or 0
  // What the item shows without a sample: the stored sample, a heading, "0", "5,432".
  std::string text;
  // Value items: the expression over the sample's fields (empty: the field of `column`), the picture that
  // formats it and, for a total, its calculation as the band engine numbers them (1 count, 2 sum, 3
  // average, 4 lowest, 5 highest, 6 standard deviation, 7 variance).
  std::string expr;
  std::string picture;
  int total = 0;
  bool operator==(const PreviewItem&) const = default;
};

struct PreviewBand {
  std::string name;       // the object name: "Title", "PageHeader", ..., "cntGroupHeader2"
  std::string className;  // "cntreptitle", ..., "cntgroupheader"
  std::string title;      // the caption of the band's title
  int nPage = 0;          // the Workbench tab a double-click opens
  // Group bands: the sort line, the number of sort lines after it and the position (the line again).
  int sortLine = 0, row = 0, position = 0;
  int height = 0;
  std::string breakExpr;  // group bands: the break expression over the sample's fields
  std::vector<PreviewItem> items;
  bool operator==(const PreviewBand&) const = default;
};

// The fixed bands in their creation order.
inline constexpr const char* kFixedBands[] = {"Title", "Summary", "PageFooter", "Filters", "PageHeader", "Detail",
                                              "Sorts"};

struct PreviewLayout {
  std::string outputType;
  int sortCount = 0;
  int columnCount = 0;
  // The fixed bands first (kFixedBands' order), then the group bands, header and footer per sort line.
  std::vector<PreviewBand> bands;

  const PreviewBand* band(const std::string& name) const;
  // The names of the bands whose contents differ from `before`'s (bands only one of them has included).
  std::vector<std::string> changedBands(const PreviewLayout& before) const;

  // The model of a request, its detail band `detailWidth` wide (the columns fitted into it with `shrink`),
  // measured with the Host's font metrics. The other bands line up with the detail band's columns.
  static PreviewLayout fromRequest(const model::orequest& request, int detailWidth = 740, bool shrink = false);
};

// Title, caption and tab of a band class.
struct BandKind {
  const char* object;
  const char* className;
  const char* title;
  int nPage;
};
const BandKind* bandKind(const std::string& objectOrClass);

// ---- arrangement ----

struct BandPlace {
  int left = 5, top = 0, width = 0, height = 0;
  bool visible = true;
  bool placed = true;  // false: the band keeps where it is
  int bottom() const { return top + height; }
};

struct ArrangeInput {
  int width = 750;          // the preview's width
  int height = 0;           // the preview's height now
  int windowHeight = 0;     // the height of the window that shows it
  bool requestLoaded = true;
  std::string outputType;
  // Band heights.
  int title = 0, filters = 0, sorts = 0, pageHeader = 0, detail = 0, summary = 0, pageFooter = 0;
  std::vector<int> groupHeaders, groupFooters;  // per sort line, from 1
};

struct Arrangement {
  BandPlace title, filters, sorts, pageHeader, detail, summary, pageFooter;
  std::vector<BandPlace> groupHeaders, groupFooters;
  int height = 0;  // the preview's height afterwards
};

Arrangement arrangeBands(const ArrangeInput& in);

// ---- drawing ----

// The report layout of a model: the title, page header, detail, group header and footer per sort line
// (with its break expression), summary and page footer bands, holding every printed item of the model's
// bands in the band's order. `fields` names the sample's fields by column (field i for column i + 1);
// without them every value item prints its stored text. Pixels become the layout's units at 96 per inch.
rpt::Layout reportLayout(const PreviewLayout& model, const std::vector<std::string>& fields);

// The band engine's kind, group level of a preview band, or -1 for a band it does not print.
int reportBand(const PreviewBand& band, int& group);
// Whether an item goes to the report (the others the band draws itself: hidden items, the filter and sort
// bands).
bool printedItem(const PreviewBand& band, const PreviewItem& item);

// What a band shows: for each item of the band, the text it shows, from the first printing of the band in
// `doc` where the item is printed, else its stored text.
std::vector<std::string> shownTexts(const PreviewBand& band, const rpt::Document& doc);

}  // namespace workbench

namespace workbench {

// Runs the model's report layout over the sample rows (nullptr: one row of the stored samples, where every
// value item shows its stored text) and answers the pages. A sample that the layout cannot draw falls back
// to the stored samples; the preview never fails to draw.
rpt::Document drawPreview(const PreviewLayout& model, const rt::ResultSet* rows);

}  // namespace workbench
