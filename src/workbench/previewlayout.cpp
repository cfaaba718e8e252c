/*
 * Builds a picture of a report from a request, as bands of positioned items, and has the report
 * engine draw it. PreviewLayout::fromRequest asks each band's drawing function for its texts and
 * rectangles and turns them into items; reportLayout converts the printable ones into engine
 * records, and drawPreview runs those over result rows or, failing that, over the stored sample
 * texts. shownTexts then reads the engine's output back item by item. Columns are known by their
 * number in the request, counted from 1, and that number also picks the result field, so the
 * result's fields must stand in the same order. arrangeBands is separate: it only stacks band
 * heights in the window.
 */
#include "workbench/previewlayout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <tuple>

#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"
#include "reports/engine.h"
#include "runtime/error.h"
#include "runtime/resultset.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/values.h"
#include "workbench/detaillayout.h"
#include "workbench/groupbands.h"
#include "workbench/pageheader.h"
#include "workbench/reportbands.h"

namespace workbench {

namespace {

constexpr int kRowHeight = 16;
// Band and item sizes stay in pixels until reportLayout multiplies by this: a row of 16 pixels
// becomes about 1667 units.
constexpr double kUnitsPerPixel = 10000.0 / 96.0;

// bandKind returns the first row that matches. The class names are compared again, letter for
// letter, in reportBand and reportLayout, so a change here has to be made there too.
const BandKind kKinds[] = {
    {"Title", "cntreptitle", "Report Title", 1},      {"Filters", "cntrepfilter", "Filter", 3},
    {"Sorts", "cntrepsorts", "Sort Orders", 4},       {"PageHeader", "cntpageheader", "Page Header", 2},
    {"cntGroupHeader", "cntgroupheader", "Group Header", 4}, {"Detail", "cntdetail", "Data Items", 2},
    {"cntGroupFooter", "cntgroupfooter", "Group Footer", 4}, {"Summary", "cntrepsummary", "Summary", 1},
    {"PageFooter", "cntpagefooter", "Page Footer", 1},
};

std::string propertyText(const rt::ObjectRef& o, const char* name) {
  rt::Value v;
  if (!o || !o->getProperty(name, v) || !v.isText()) return {};
  return std::string(rt::chars::trim(v.asString()));
}

// The name must be one that bandKind knows, because its answer is used without a test for null.
PreviewBand bandOf(const char* object, int height) {
  const BandKind* k = bandKind(object);
  PreviewBand b;
  b.name = object;
  b.className = k->className;
  b.title = k->title;
  b.nPage = k->nPage;
  b.height = height;
  return b;
}

PreviewItem textItem(std::string text, int x, int y, int w, double size = 8, std::string style = {}) {
  PreviewItem it;
  it.text = std::move(text);
  it.x = x, it.y = y, it.w = w, it.h = kRowHeight;
  it.fontSize = size;
  it.fontStyle = std::move(style);
  return it;
}

// One request column as the bands lay it out: where the detail band places its label.
struct Column {
  int number = 0;  // from 1
  int x = 0, w = 0;
  std::shared_ptr<model::crqstitem> item;
};

// Justification is read first; the Alignment number decides only when that text starts with
// neither R nor C. A number other than 1 or 2 gives 0.
int alignmentOf(const model::crqstitem& c) {
  const std::string j = rt::chars::upper(c.text("Justification"));
  if (j.starts_with("R")) return 1;
  if (j.starts_with("C")) return 2;
  const double a = c.number("Alignment");
  return a == 1 ? 1 : a == 2 ? 2 : 0;
}

// The calculation a column's total makes: its own for "Yes", its summary code for "O" (other), none for "No".
int totalOf(const model::crqstitem& c) {
  const std::string subtotal = rt::chars::upper(c.text("Subtotal"));
  if (model::beginsWith(subtotal, "O")) {
    double code = c.number("CustomCalculation");
    // With no code of its own the column takes its data item's SummaryCalculation. A missing item
    // or a property that is not numeric leaves 0, which means no total.
    if (code <= 0) {
      rt::Value v;
      const rt::ObjectRef item = c.DataItem();
      code = item && item->getProperty("SummaryCalculation", v) && v.isNumeric() ? v.asNumber() : 0;
    }
    // 1 count ... 7 variance as the band engine numbers them; a weighted average shows as an average.
    const int n = static_cast<int>(code);
    // Code 8 becomes 3, the average, and 1 to 7 pass through; others, such as 9, give no total.
    return n == 8 ? 3 : n >= 1 && n <= 7 ? n : 0;
  }
  if (!model::beginsWith(subtotal, "Y")) return 0;
  const std::string calc = rt::chars::upper(c.text("Calculation"));
  // A count column holds each group's count already (only a summary has one): its totals add them up, as
  // the report's do.
  if (calc.starts_with("COUNT")) return 2;
  if (calc.starts_with("AV")) return 3;
  if (calc.starts_with("MIN")) return 4;
  if (calc.starts_with("MAX")) return 5;
  return 2;
}

// The starting point for detail, group value and total items, whose callers then overwrite place
// and font. The sample is kept as text because reportLayout prints it when no result field stands
// behind the column number.
PreviewItem valueItem(const Column& col, int y) {
  const model::crqstitem& c = *col.item;
  PreviewItem it;
  it.kind = PreviewItem::Kind::Value;
  it.x = col.x, it.y = y, it.w = col.w, it.h = kRowHeight;
  it.column = col.number;
  it.text = std::string(rt::chars::trim(c.text("Sample")));
  it.picture = propertyText(c.DataItem(), "ItemPicture");
  // A count column in the report's count picture.
  if (it.picture.empty() && rt::chars::upper(c.text("Calculation")).starts_with("COUNT"))
    it.picture = shell::textSetting("pg_cntoutpict", "999,999");
  if (const std::string face = std::string(rt::chars::trim(c.text("FontName"))); !face.empty()) it.fontName = face;
  if (c.number("FontSize") > 0) it.fontSize = c.number("FontSize");
  it.fontStyle = std::string(rt::chars::trim(c.text("FontStyle")));
  // The style may hold the letter already; the search keeps it from being added twice.
  if (c.isfontbold() && it.fontStyle.find('B') == std::string::npos) it.fontStyle += "B";
  if (c.isfontitalic() && it.fontStyle.find('I') == std::string::npos) it.fontStyle += "I";
  it.align = alignmentOf(c);
  it.hidden = c.flag("Hidden");
  it.linked = !std::string(rt::chars::trim(c.text("LinkedReport"))).empty();
  return it;
}

// A column's label on the detail band: its sample from the sample rows, in the label's font; "0" for a
// distinct count and the item's name for a hidden column, as the band shows them.
PreviewItem detailItem(const Column& col, const DetailLabel& label, const DetailRect& at) {
  PreviewItem it = valueItem(col, at.y);
  it.x = at.x, it.w = at.w, it.h = at.h;
  it.fontName = label.font.face;
  it.fontSize = label.font.size;
  it.fontStyle = label.font.style + (label.underline ? "U" : "") + (label.strikeThru ? "-" : "");
  it.color = label.color.value_or(0);
  it.align = label.align;
  it.hidden = label.hidden;
  const bool distinct = rt::chars::upper(std::string(rt::chars::trim(col.item->text("Calculation")))) == "DISTINCT COUNT";
  // As a Text item it is no longer bound to a result field, so a distinct count prints the label's
  // text instead of the row's value. A hidden column is left out of the engine's layout
  // altogether.
  if (label.hidden || distinct) {
    it.kind = PreviewItem::Kind::Text;
    it.text = label.text;
    it.picture.clear();
  }
  return it;
}


std::string letters(bool bold, bool italic, bool underline) {
  return std::string(bold ? "B" : "") + (italic ? "I" : "") + (underline ? "U" : "");
}

// Overwrites place, font and style but leaves text, column, total and alignment alone. That is why
// callers can hand in a textItem made with zeros for its place.
PreviewItem placed(PreviewItem it, const DetailRect& at, const rt::Font& font, std::string style) {
  it.x = at.x, it.y = at.y, it.w = at.w, it.h = at.h;
  it.fontName = font.face;
  it.fontSize = font.size;
  it.fontStyle = std::move(style);
  return it;
}

PreviewItem ruleItem(const DetailRect& at) {
  PreviewItem rule;
  rule.kind = PreviewItem::Kind::Line;
  rule.x = at.x, rule.y = at.y, rule.w = at.w, rule.h = at.h;
  return rule;
}

// A group header as its band draws it: the caption (the break column's value where it shows the sample,
// so that a sample of the result shows its first group), the meta line and the header's bottom line.
void headerItems(PreviewBand& g, const GroupHeaderDrawing& d, const std::vector<Column>& cols, int breakColumn) {
  g.height = d.height;
  const std::string style = letters(d.bold, d.italic, d.underline);
  PreviewItem caption = placed(textItem(d.caption, 0, 0, 0), d.label, d.font, style);
  caption.line = g.sortLine;
  caption.light = d.light;
  caption.sortOnly = d.sortOnly;
  // The last ": " is taken, so a colon inside the field's title stays with the title. "Customer:
  // Smith" splits into "Customer:" and "Smith".
  const size_t colon = d.caption.rfind(": ");
  const Column* value = nullptr;
  for (const Column& col : cols)
    if (col.number == breakColumn) value = &col;
  if (!d.sortOnly && value && colon != std::string::npos) {
    caption.text = d.caption.substr(0, colon + 1);
    // The caption gets the share of the width that its characters take: 9 of the 15 characters of
    // "Customer: Smith" in a label of 150 give 90, which leaves 60 for the value. Both widths are
    // held at 1 or more.
    caption.w = std::max(1, caption.w * static_cast<int>(colon + 1) / std::max<int>(1, static_cast<int>(d.caption.size())));
    PreviewItem v = valueItem(*value, d.label.y);
    v = placed(v, d.label, d.font, style);
    v.x = caption.x + caption.w + 4;
    v.w = std::max(1, d.label.w - caption.w);
    v.kind = PreviewItem::Kind::Value;
    // The column's own hidden flag and alignment are dropped: a column hidden in the detail band
    // can still head a group, and its value has to follow the caption directly.
    v.column = value->number, v.line = g.sortLine, v.hidden = false, v.align = 0;
    // The value cut from the caption is printed when there is no result field to read.
    v.text = d.caption.substr(colon + 2);
    g.items.push_back(caption);
    g.items.push_back(v);
  } else {
    g.items.push_back(caption);
  }
  PreviewItem meta = placed(textItem(d.meta, 0, 0, 0), d.metaLine, {"Arial", 8, "I"}, "I");
  meta.hidden = true;  // a design note: the report does not print it
  meta.line = g.sortLine;
  g.items.push_back(meta);
  if (d.line2.visible) g.items.push_back(ruleItem(d.line2));
}

// The pointer leads into the vector, so it holds only while the vector is unchanged. Null when no
// column has the number.
const Column* columnAt(const std::vector<Column>& cols, int number) {
  for (const Column& c : cols)
    if (c.number == number) return &c;
  return nullptr;
}

// An automatic total: its column's value summed by the engine over the group (or all rows).
PreviewItem totalItem(const Column& col, const FooterTotal& t, const rt::Font& font, const std::string& style) {
  PreviewItem v = placed(valueItem(col, 0), t.total, font, t.hidden ? "I" : style);
  v.align = t.align;
  v.total = totalOf(*col.item);
  // A total that the band shows has to calculate something, so where totalOf finds nothing the
  // sum, 2, is used.
  if (!v.total) v.total = 2;
  v.text = t.text;
  v.hidden = t.hidden;
  return v;
}

// A calculation: its caption (`caption`, the part of `shown` before the value) and its value, the engine's
// calculation over the item's column where it has one.
void calculationItems(PreviewBand& g, const FooterCalculation& c, const std::string& caption, const std::string& shown,
                      const rt::Font& font, const std::string& style, const std::vector<Column>& cols) {
  PreviewItem label = placed(textItem(caption, 0, 0, 0), c.label, font, style);
  // The label is divided by character count, which fits only if `caption` is the start of `shown`.
  // With "Average: " (9 characters) in "Average: 12.50" (14) and a label of 140, the caption gets
  // 90 and the value 50.
  const int share = c.label.w * static_cast<int>(caption.size()) / std::max<int>(1, static_cast<int>(shown.size()));
  label.w = std::max(1, share);
  label.line = g.sortLine;
  g.items.push_back(label);
  PreviewItem v = placed(textItem(c.value, 0, 0, 0), c.label, font, style);
  // The value is at least 40 wide, so after a long caption it may reach past the label's right
  // edge.
  v.x = label.x + label.w, v.w = std::max(40, c.label.w - label.w), v.line = g.sortLine;
  // The field name is compared without regard to case or outer spaces. If several columns carry
  // it, the last one is taken; an empty field name matches none.
  const Column* col = nullptr;
  for (const Column& k : cols)
    if (!c.field.empty() && rt::chars::upper(rt::chars::trim(k.item->text("FieldName"))) == rt::chars::upper(rt::chars::trim(c.field)))
      col = &k;
  // A count works over whichever column it is given, so without a match it uses the first one.
  if (c.total == 1 && !cols.empty()) col = col ? col : &cols.front();
  // Without a column or a calculation code the item stays plain text and shows the value the
  // band's drawing supplied.
  if (col && c.total > 0) {
    v.kind = PreviewItem::Kind::Value;
    v.column = col->number;
    v.total = c.total;
    // A count with a thousands separator; the other calculations in their item's picture.
    v.picture = c.total == 1 ? "999,999,999" : propertyText(col->item->DataItem(), "ItemPicture");
  }
  g.items.push_back(v);
}

// A group footer: the caption, each shown total with its heading (a hidden one drawn as not printed), and
// the calculations, each its caption and the engine's value over the group.
void footerItems(PreviewBand& g, const GroupFooterDrawing& d, const std::vector<Column>& cols) {
  g.height = d.height;
  if (d.empty) return;
  const std::string style = letters(d.bold, d.italic, d.underline);
  if (d.line2.visible) g.items.push_back(ruleItem(d.line2));
  if (d.captionShown) {
    PreviewItem caption = placed(textItem(d.caption, 0, 0, 0), d.label, d.font, style);
    caption.line = g.sortLine;
    g.items.push_back(caption);
  }
  for (const FooterTotal& t : d.totals) {
    // Heading and value go in together or not at all: a total that is not summed, or whose
    // position has no column, adds neither.
    if (!t.summed) continue;
    const Column* col = columnAt(cols, t.position);
    if (!col) continue;
    PreviewItem head = placed(textItem(t.heading, 0, 0, 0), t.head, d.font, t.hidden ? "I" : "B");
    head.align = t.align, head.light = t.hidden, head.column = t.position, head.line = g.sortLine;
    g.items.push_back(head);
    PreviewItem v = totalItem(*col, t, d.font, style);
    v.line = g.sortLine;
    g.items.push_back(v);
  }
  for (const FooterCalculation& c : d.calculations)
    calculationItems(g, c, c.caption + ": ", c.text(), d.font, style, cols);
}

// The grand totals band: each summed total, then each calculation's caption and value, in that order (the
// band takes the engine's texts over in it).
void summaryItems(PreviewBand& g, const SummaryBandDrawing& d, const std::vector<Column>& cols) {
  g.height = d.height;
  const std::string style = letters(d.font.bold, d.font.italic, d.font.underline);
  // The style may hold "U" already; a second one does no harm, as reportLayout only looks whether
  // the letter occurs.
  for (const FooterTotal& t : d.totals)
    if (const Column* col = t.summed ? columnAt(cols, t.position) : nullptr) g.items.push_back(totalItem(*col, t, d.font.font, style + "U"));
  for (const FooterCalculation& c : d.calculations)
    calculationItems(g, c, c.caption + " : ", summaryCalculationText(c), d.font.font, style, cols);
}

// A band's text as its widget shows it, where the band engine does not print it.
PreviewItem shownText(const std::string& text, const DetailRect& at, const LetteredFont& f) {
  return placed(textItem(text, 0, 0, 0), at, f.font, letters(f.bold, f.italic, f.underline));
}

}  // namespace

// Numbered names are matched by prefix, so "cntGroupHeader2" finds the group header row. That
// applies only to object names starting with "cnt"; "Title" and the like must match in full. Null
// when nothing fits.
const BandKind* bandKind(const std::string& objectOrClass) {
  for (const BandKind& k : kKinds) {
    const std::string object = k.object;
    if (objectOrClass == k.className || objectOrClass == object ||
        (object.starts_with("cnt") && objectOrClass.starts_with(object)))
      return &k;
  }
  return nullptr;
}

const PreviewBand* PreviewLayout::band(const std::string& name) const {
  for (const PreviewBand& b : bands)
    if (b.name == name) return &b;
  return nullptr;
}

// Names new or altered bands first, in this layout's order, then those that only `before` had. A
// caller can tell the removed ones because band() gives null for them here.
std::vector<std::string> PreviewLayout::changedBands(const PreviewLayout& before) const {
  std::vector<std::string> out;
  for (const PreviewBand& b : bands) {
    const PreviewBand* old = before.band(b.name);
    if (!old || !(*old == b)) out.push_back(b.name);
  }
  for (const PreviewBand& b : before.bands)
    if (!band(b.name)) out.push_back(b.name);
  return out;
}

PreviewLayout PreviewLayout::fromRequest(const model::orequest& request, int detailWidth, bool shrink) {
  PreviewLayout m;
  m.outputType = std::string(rt::chars::trim(request.text("OutputType")));

  // The columns where the detail band draws their labels; the other bands line up with them.
  const DetailBandDrawing drawn = drawDetailBand(request, detailWidth, shrink, rt::current().host());
  std::vector<Column> cols;
  if (auto items = request.columns()) {
    size_t k = 0;
    for (size_t i = 1; i <= items->Count(); ++i) {
      auto c = items->column(i);
      if (!c) continue;
      // The index k moves on only for columns that exist, while the column keeps its place i as
      // number. If the second of three is missing, the numbers are 1 and 3 but the labels used are
      // 0 and 1.
      const DetailLabel& label = drawn.labels[k];
      const DetailRect& at = drawn.drawing.layout.places[k++].label;
      // A hidden column takes no width but stays in the list, so that totals, breaks and
      // calculations can still find it.
      Column col{static_cast<int>(i), at.x, label.hidden ? 0 : at.w, c};
      cols.push_back(col);
    }
  }
  m.columnCount = static_cast<int>(cols.size());

  rt::Host& host = rt::current().host();
  const TitleBandDrawing titled = drawTitleBand(request, detailWidth, 0, 0, host);
  PreviewBand title = bandOf("Title", titled.height);
  title.items.push_back(shownText(titled.name, titled.lblName, titled.titleFont));
  title.items.push_back(shownText(titled.description, titled.lblDesc, titled.descriptionFont));
  // This marks the item added last, so it must follow the description directly.
  title.items.back().light = titled.descriptionGrey;
  if (titled.lblPage.visible) title.items.push_back(shownText(titled.page, titled.lblPage, titled.titleFont));
  if (titled.line1.visible) title.items.push_back(ruleItem(titled.line1));
  if (titled.commentsShown) title.items.push_back(shownText(titled.comments, titled.lblComments, titled.detailFont));

  const FilterBandDrawing filtered = drawFilterBand(request, detailWidth, kRowHeight, host);
  PreviewBand filters = bandOf("Filters", filtered.height);
  if (filtered.textShown) {
    filters.items.push_back(shownText(filtered.text, filtered.box, filtered.font));
    filters.items.back().light = filtered.grey;
  }

  const SortBandDrawing sorted = drawSortBand(request, detailWidth, host);
  PreviewBand sorts = bandOf("Sorts", sorted.height);
  if (sorted.shown) sorts.items.push_back(shownText(sorted.text, sorted.sort, letteredFont(sorted.font)));
  auto lines = request.sorts();
  // A request may have no sort list; with a count of 0 the loop over `lines` further down is never
  // entered.
  const size_t sortCount = lines ? lines->Count() : 0;

  // The page header's headings and rule as its band draws them, over the detail band's columns.
  const PageHeaderDrawing headings = drawPageHeader(request, detailWidth, shrink, rt::current().host(), kRowHeight);
  PreviewBand header = bandOf("PageHeader", headings.height);
  for (const PageHeading& h : headings.headings)
    for (const auto& [text, at, underline] : {std::tuple{h.header1, h.a, headings.underline1}, std::tuple{h.header2, h.b, true}}) {
      if (!at.visible) continue;
      // This local name hides the function `letters` inside the loop.
      const std::string& letters = headings.font.style;
      // A heading font without a style prints bold. The second heading line is underlined in any
      // case, the first only when the band's drawing asks for it.
      PreviewItem it = textItem(text, at.x, at.y, at.w, headings.font.size,
                                (letters.empty() ? std::string("B") : letters) + (underline ? "U" : ""));
      it.fontName = headings.font.face;
      it.h = at.h;
      it.column = h.position;
      it.align = h.align;
      header.items.push_back(std::move(it));
    }
  if (headings.ruleVisible) {
    PreviewItem rule;
    rule.kind = PreviewItem::Kind::Line;
    rule.x = headings.rule.x, rule.y = headings.rule.y, rule.w = headings.rule.w, rule.h = headings.rule.h;
    header.items.push_back(rule);
  }
  PreviewBand detail = bandOf("Detail", drawn.drawing.layout.height);
  // cols, labels and places run in step here because cols gained one entry for each label taken
  // above.
  for (size_t k = 0; k < cols.size(); ++k)
    detail.items.push_back(detailItem(cols[k], drawn.labels[k], drawn.drawing.layout.places[k].label));
  PreviewBand summary = bandOf("Summary", 0);
  summaryItems(summary, drawSummaryBand(request, detailWidth, shrink, host), cols);

  const PageFooterDrawing foot = drawPageFooter(request, detailWidth, "Printed on", host);
  PreviewBand footer = bandOf("PageFooter", foot.height);
  if (foot.ruleShown) footer.items.push_back(ruleItem(foot.line1));
  if (foot.commentsShown) footer.items.push_back(shownText(foot.comments, foot.lblComments, foot.font));

  // The bands are copied, so changes to the local ones after this are lost. The order is free as
  // far as the engine is concerned, since reportLayout sorts by class.
  for (PreviewBand* b : {&title, &summary, &footer, &filters, &header, &detail, &sorts}) m.bands.push_back(*b);

  // Two group bands per sort line; the break is the sort line's column in the sample, when it is one.
  m.sortCount = static_cast<int>(sortCount);
  for (size_t n = 1; n <= sortCount; ++n) {
    auto l = std::dynamic_pointer_cast<model::crqstsortline>(lines->line(n));
    const std::string caption = l ? l->caption() : std::string();
    // Stays 0 when the sort field is not among the request's columns; the band then has no break
    // expression.
    int breakColumn = 0;
    for (const Column& col : cols)
      if (l && !l->fieldName().empty() &&
          rt::chars::upper(col.item->text("FieldName")) == rt::chars::upper(l->fieldName()))
        breakColumn = col.number;
    const int row = static_cast<int>(sortCount - n);
    const int line = static_cast<int>(n);
    for (const char* object : {"cntGroupHeader", "cntGroupFooter"}) {
      // The height is a stand-by: the header and footer drawings replace it, and it remains only
      // for an entry that is not a sort line, whose bands stay empty.
      PreviewBand g = bandOf(object, kRowHeight + 4);
      g.name += std::to_string(n);
      g.sortLine = g.position = line;
      g.row = row;
      // "#3" stands for the third result field; reportLayout puts the field's name in its place,
      // as the names are not known yet.
      if (breakColumn) g.breakExpr = "#" + std::to_string(breakColumn);
      if (l && std::string_view(object) == "cntGroupHeader")
        headerItems(g, drawGroupHeader(request, *l, row, line, detailWidth, rt::current().host()), cols, breakColumn);
      else if (l)
        footerItems(g, drawGroupFooter(request, *l, row, line, detailWidth, shrink, rt::current().host()), cols);
      m.bands.push_back(std::move(g));
    }
  }
  return m;
}

// ---- arrangement ----

Arrangement arrangeBands(const ArrangeInput& in) {
  Arrangement a;
  // Leaves a margin of 5 on either side.
  const int width = in.width - 10;
  auto band = [&](int height) {
    BandPlace p;
    p.left = 5, p.width = width, p.height = height;
    return p;
  };
  a.title = band(in.title), a.filters = band(in.filters), a.sorts = band(in.sorts);
  a.pageHeader = band(in.pageHeader), a.detail = band(in.detail);
  a.summary = band(in.summary), a.pageFooter = band(in.pageFooter);
  for (int h : in.groupHeaders) a.groupHeaders.push_back(band(h));
  for (int h : in.groupFooters) a.groupFooters.push_back(band(h));
  a.height = in.height;
  const size_t sorts = in.groupHeaders.size();
  // Only a starting value: below, the height is raised to the page footer's bottom if the bands
  // need more. A summary of 40 starts it at 400.
  if (in.requestLoaded && sorts >= 2 && in.height > in.windowHeight) a.height = 10 * in.summary;

  a.title.top = 1;
  // A form has just the title and the detail band, which fills the full width and the remaining
  // height: 600 with a title of 50 leaves 549. The return skips the stacking below.
  if (model::beginsWith(in.outputType, "Form")) {
    a.detail.top = a.title.bottom() + 1;
    a.detail.height = a.height - (in.title + 1);
    a.detail.left = 0, a.detail.width = in.width;
    for (BandPlace* p : {&a.pageFooter, &a.filters, &a.sorts, &a.summary}) p->visible = false;
    a.pageHeader.placed = false;
    for (auto& g : a.groupHeaders) g.placed = false;
    for (auto& g : a.groupFooters) g.placed = false;
    return a;
  }
  a.filters.top = a.title.bottom() + 1;
  a.sorts.top = a.filters.bottom() + 1;
  // Here the group headers stand above the page header, and of the footers only the first sort
  // line's stays visible.
  if (model::beginsWith(in.outputType, "Report-Master/Detail-Group Headings")) {
    int last = a.sorts.bottom();
    for (auto& g : a.groupHeaders) g.top = last + 1, last = g.bottom();
    a.pageHeader.top = last + 1;
    a.detail.top = a.pageHeader.bottom() + 1;
    for (size_t i = 1; i < a.groupFooters.size(); ++i) a.groupFooters[i].visible = false;
  } else {
    a.pageHeader.top = a.sorts.bottom() + 1;
    int last = a.pageHeader.bottom();
    for (size_t i = 0; i < a.groupHeaders.size(); ++i) {
      // The first header follows the page header at a distance of 1, later ones leave 5 between
      // them.
      a.groupHeaders[i].top = last + (i == 0 ? 1 : 5);
      last = a.groupHeaders[i].bottom();
    }
    a.detail.top = a.groupHeaders.empty() ? a.pageHeader.bottom() + 1 : last + 5;
  }
  // The footers, innermost first, stacked from 15 below the detail band; hidden ones take no room.
  int next = a.detail.bottom() + 15;
  // Testing before counting down keeps the unsigned index from wrapping: two footers are visited
  // as 1, then 0. A hidden one still gets a top, but the next footer shares it.
  for (size_t i = a.groupFooters.size(); i-- > 0;) {
    BandPlace& f = a.groupFooters[i];
    f.top = next;
    if (f.visible) next = f.bottom();
  }
  a.summary.top = next;
  a.pageFooter.top = a.summary.bottom();
  a.height = std::max(a.height, a.pageFooter.bottom());
  return a;
}

// ---- drawing ----

int reportBand(const PreviewBand& band, int& group) {
  // `group` leaves as the sort line for a group band and 0 for others. Filter and sort bands have
  // no counterpart in the engine and give -1, which keeps their items off the printed report.
  group = 0;
  const std::string& c = band.className;
  if (c == "cntreptitle") return rpt::band::Title;
  if (c == "cntpageheader") return rpt::band::PageHeader;
  if (c == "cntdetail") return rpt::band::Detail;
  if (c == "cntrepsummary") return rpt::band::Summary;
  if (c == "cntpagefooter") return rpt::band::PageFooter;
  group = band.sortLine;
  if (c == "cntgroupheader") return rpt::band::GroupHeader;
  if (c == "cntgroupfooter") return rpt::band::GroupFooter;
  group = 0;
  return -1;
}

// Both reportLayout and shownTexts choose items by this test. They must go on sharing it, or
// printed texts would be matched to the wrong items.
bool printedItem(const PreviewBand& band, const PreviewItem& item) {
  int group;
  return reportBand(band, group) >= 0 && !item.hidden && item.kind != PreviewItem::Kind::Picture;
}

namespace {

// A text literal the engine takes whatever the text holds.
std::string literal(const std::string& text) {
  if (text.find('"') == std::string::npos) return "\"" + text + "\"";
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  // With both kinds of quote in the text, each double quote becomes a piece of its own, joined by
  // plus signs: 12" x 5' turns into "12"+'"'+" x 5'".
  std::string out;
  for (char c : text) out += c == '"' ? std::string("\"+'\"'+\"") : std::string(1, c);
  return "\"" + out + "\"";
}

// An item's own expression goes before its column. A column of 0 or beyond the fields gives an
// empty string, on which reportLayout prints the item's text.
std::string fieldOf(const PreviewItem& it, const std::vector<std::string>& fields) {
  if (!it.expr.empty()) return it.expr;
  if (it.column >= 1 && static_cast<size_t>(it.column) <= fields.size()) return fields[static_cast<size_t>(it.column - 1)];
  return {};
}

}  // namespace

rpt::Layout reportLayout(const PreviewLayout& model, const std::vector<std::string>& fields) {
  rpt::Layout layout = rpt::Layout::create(rpt::Layout::Kind::Report);
  auto& recs = layout.records();
  recs.resize(1);  // the header only: the bands follow in the engine's order
  // The bands in file order: title, page header, group headers outside in, detail, group footers inside
  // out, page footer, summary.
  std::vector<const PreviewBand*> order;
  auto add = [&](const char* className, int line = 0) {
    for (const PreviewBand& b : model.bands)
      if (b.className == className && (line == 0 || b.sortLine == line)) order.push_back(&b);
  };
  add("cntreptitle"), add("cntpageheader");
  // With two sort lines the bands come as header 1, header 2, detail, footer 2, footer 1.
  for (int n = 1; n <= model.sortCount; ++n) add("cntgroupheader", n);
  add("cntdetail");
  for (int n = model.sortCount; n >= 1; --n) add("cntgroupfooter", n);
  add("cntpagefooter"), add("cntrepsummary");

  // Objects are collected apart because the band records must all come before them in the layout.
  std::vector<rpt::LayoutRecord> objects;
  double start = 0;
  for (const PreviewBand* b : order) {
    int group = 0;
    rpt::LayoutRecord band;
    band.objtype = rpt::obj::Band;
    band.objcode = reportBand(*b, group);
    band.height = b->height * kUnitsPerPixel;
    if (band.objcode == rpt::band::GroupHeader) {
      std::string e;
      if (b->breakExpr.starts_with("#")) {
        // The text after "#" has to begin with a number, as std::stoi throws otherwise. One
        // outside the fields leaves the expression empty.
        const size_t col = static_cast<size_t>(std::stoi(b->breakExpr.substr(1)));
        if (col >= 1 && col <= fields.size()) e = fields[col - 1];
      } else {
        e = b->breakExpr;
      }
      band.expr = e.empty() ? "1" : e;  // no break column: one group over the whole sample
    }
    recs.push_back(band);
    for (const PreviewItem& it : b->items) {
      if (!printedItem(*b, it)) continue;
      rpt::LayoutRecord r;
      // Objects are placed from the top of the whole layout, so the room taken by the earlier
      // bands is added to the item's own place in its band.
      r.vpos = start + it.y * kUnitsPerPixel;
      r.hpos = it.x * kUnitsPerPixel;
      r.width = std::max(1, it.w) * kUnitsPerPixel;
      r.height = std::max(1, it.h) * kUnitsPerPixel;
      r.fontface = it.fontName;
      r.fontsize = static_cast<int>(std::lround(it.fontSize));
      // The style letters add up as bits: "BU" gives 1 + 4 = 5.
      r.fontstyle = (it.fontStyle.find('B') != std::string::npos ? 1 : 0) |
                    (it.fontStyle.find('I') != std::string::npos ? 2 : 0) |
                    (it.fontStyle.find('U') != std::string::npos ? 4 : 0) |
                    (it.fontStyle.find('-') != std::string::npos ? 128 : 0);
      r.offset = it.align;
      // Red is the lowest of the three bytes: 65535 splits into red 255, green 255 and blue 0.
      r.penred = it.color % 256, r.pengreen = it.color / 256 % 256, r.penblue = it.color / 65536 % 256;
      r.mode = 1;
      const std::string field = it.kind == PreviewItem::Kind::Value ? fieldOf(it, fields) : std::string();
      if (it.kind == PreviewItem::Kind::Line) {
        r.objtype = rpt::obj::Line, r.penpat = 8, r.pensize = 1;
      } else if (!field.empty()) {
        r.objtype = rpt::obj::Field;
        r.expr = field;
        if (!it.picture.empty()) r.picture = literal(it.picture);
        if (it.total > 0) {
          r.totaltype = it.total;
          r.resettotal = group > 0 ? 5 + group : 1;
        }
      } else {
        r.objtype = rpt::obj::Text;
        r.expr = literal(it.text);
      }
      objects.push_back(std::move(r));
    }
    // The engine's layout has a bar between bands, which counts in the positions of everything
    // below it.
    start += band.height + rpt::kBandBar;
  }
  for (auto& r : objects) recs.push_back(std::move(r));
  return layout;
}

// Gives one text per item of the band, in order, so the result can be read by item index. What the
// engine did not print keeps the item's own text.
std::vector<std::string> shownTexts(const PreviewBand& band, const rpt::Document& doc) {
  std::vector<std::string> out;
  int group = 0;
  const int code = reportBand(band, group);
  // The items of the band's first printing, in the band's order.
  std::vector<const rpt::Item*> printed;
  for (const rpt::Page& p : doc.pages)
    for (const rpt::Item& it : p.items)
      if (it.band == code && it.group == group && it.instance == 1 && it.kind == rpt::Item::Kind::Text)
        printed.push_back(&it);
  size_t next = 0;
  // Printed texts are paired with items by order alone. Items that do not print and rules must not
  // use one up, since only text items were gathered.
  for (const PreviewItem& it : band.items) {
    if (printedItem(band, it) && it.kind != PreviewItem::Kind::Line && next < printed.size())
      out.push_back(printed[next++]->text);
    else
      out.push_back(it.text);
  }
  return out;
}

}  // namespace workbench

namespace workbench {

namespace {

constexpr const char* kDrawAlias = "VxPreviewRows";

rpt::Document run(const PreviewLayout& model, const rt::ResultSet* rows) {
  rt::Session& s = rt::session();
  // The destructor closes the drawing cursor and selects the former work area again, also when the
  // run throws, so the session's selection is as the caller left it.
  const int former = s.selected();
  struct Restore {
    rt::Session& s;
    int former;
    ~Restore() {
      if (rt::WorkArea* a = s.find(kDrawAlias)) s.close(a->number());
      s.select(former);
    }
  } restore{s, former};
  // The names are copied out before the data is moved into the cursor. Their order is what the
  // column numbers count in.
  std::vector<std::string> fields;
  rt::ResultSet data;
  if (rows) {
    data = *rows;
    for (const rt::ResultColumn& c : data.columns) fields.push_back(c.name);
  } else {
    // Without rows a single blank row is delivered, so that the detail band has one record to
    // print. `fields` stays empty on purpose: no column can be bound, and value items print their
    // stored texts.
    rt::ResultColumn c;
    c.name = "STORED", c.type = 'C', c.width = 1;
    data.columns.push_back(c);
    data.rows.push_back({rt::Value::text(" ")});
  }
  // The alias is fixed, so a cursor still open under it is closed before the new one is delivered.
  if (rt::WorkArea* a = s.find(kDrawAlias)) s.close(a->number());
  s.select(0);
  rt::deliverCursor(kDrawAlias, std::move(data));
  s.select(kDrawAlias);
  rpt::RunOptions options;
  options.metrics = &rpt::approximateMetrics();
  return rpt::runLayout(reportLayout(model, fields), options);
}

}  // namespace

// Tries the result rows first and the stored samples second. Only rt::Error is caught; an
// exception of an unrelated type reaches the caller.
rpt::Document drawPreview(const PreviewLayout& model, const rt::ResultSet* rows) {
  if (rows) {
    try {
      return run(model, rows);
    } catch (const rt::Error&) {
      // drawn from the stored samples below
    }
  }
  try {
    return run(model, nullptr);
  } catch (const rt::Error&) {
    // With an empty document shownTexts falls back to the items' own texts.
    return {};
  }
}

}  // namespace workbench
