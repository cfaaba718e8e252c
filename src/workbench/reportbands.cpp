/*
 * Works out what the filter, sorts, grand totals, title and page footer bands show for a request,
 * and where. Each draw function takes a const request, the band's width and the Host, collects
 * texts and fonts, then places boxes from the top down, each one starting from the edge of an
 * earlier one, so the band's height is known only at the end. The menu functions list the choices
 * the part locks allow; afterFilterMenu and afterSortMenu carry a choice out on the request and
 * answer whether they did. Only those two change the request.
 */
#include "workbench/reportbands.h"

#include <algorithm>

#include "model/crqstcalcline.h"
#include "model/crqstcalcs.h"
#include "model/crqstfilter.h"
#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/format.h"
#include "shell/clocktext.h"

namespace workbench {

namespace {

constexpr int64_t kMsPerDay = 86400000;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

// Compares without regard to case or to blanks around the text, so " cross-tab" begins with
// "Cross". The request types, output types and display modes tested below all go through it.
bool begins(const std::string& text, std::string_view prefix) {
  return model::beginsWith(rt::chars::upper(trimmed(text)), rt::chars::upper(prefix));
}

// The floor of kLabelHeight keeps a row usable with a very small font; the bands below step down
// in multiples of this height.
int lineHeight(rt::Host& host, const rt::Font& font) { return std::max(host.lineHeight(font), kLabelHeight); }
// Four pixels of slack are added to the measured width, so an empty text still gets a narrow box.
int widthOf(rt::Host& host, const std::string& text, const rt::Font& font) {
  return std::max(host.textWidth(text, font) + 4, 2);
}

bool labelRequest(const model::orequest& r) { return begins(r.text("RequestType"), "Label"); }
bool formFillRequest(const model::orequest& r) { return begins(r.text("RequestType"), "Form Fill"); }

GroupMenuEntry item(GroupEntry e, std::string text, bool enabled = true) {
  return {e, std::move(text), enabled, false, false};
}
GroupMenuEntry choice(GroupEntry e, std::string text, bool on) { return {e, std::move(text), true, true, on}; }

void workbenchPair(std::vector<GroupMenuEntry>& menu, bool shown) {
  menu.push_back(item(GroupEntry::Workbench, shown ? "Hide Workbench" : "Show Workbench"));
  menu.push_back({});
}

// A missing collection gives an empty list. A line counts as asked at runtime only when it exists,
// has a Runtime property and that property is true; otherwise it is still listed, with the flag
// off.
std::vector<FilterText> linesOf(const model::crqstcollections* lines) {
  std::vector<FilterText> out;
  if (!lines) return out;
  for (const rt::ObjectRef& l : lines->lines()) {
    rt::Value asked;
    out.push_back({model::textProperty(l, "Caption"), l && l->getProperty("Runtime", asked) && model::isTrue(asked)});
  }
  return out;
}

}  // namespace

// The order and case of the style letters do not matter, and other characters such as "-" are
// ignored. The flags are separate from font.style, which stays as it was, so code that changes a
// flag must build a new style before it measures text.
LetteredFont letteredFont(const rt::Font& font) {
  const std::string letters = rt::chars::upper(font.style);
  return {font, letters.find('B') != std::string::npos, letters.find('I') != std::string::npos,
          letters.find('U') != std::string::npos};
}

// ---- the filter band ----

bool isConnector(const std::string& caption) {
  // Blanks and case are ignored, so " or " is a connector as much as "OR".
  const std::string c = rt::chars::upper(trimmed(caption));
  return c == "(" || c == ")" || c == "OR";
}

// Joins the captions with one line per condition, choosing each joint from the pair of neighbours.
// "A", "B" gives "A AND", a line break, then "B"; "(", "A", "OR", "B", ")" gives "( A", a line
// break, then "OR B )". The last line gets no joint.
std::string filterLinesText(const std::vector<FilterText>& lines, bool askAtRuntimeOnly) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string a = trimmed(lines[i].caption);
    out += a;
    if (askAtRuntimeOnly && !lines[i].runtime) out += " (will not display)";
    if (i + 1 == lines.size()) break;
    const std::string b = trimmed(lines[i + 1].caption);
    const std::string upperA = rt::chars::upper(a);
    const bool connectorB = isConnector(b);
    // AND is implied only between two plain conditions; a connector on either side already says
    // how they combine, or is handled by the cases that follow.
    if (!isConnector(a) && !connectorB) out += " AND ";
    // What follows "OR" or "(" and what precedes ")" stays on the same line, so a bracket is never
    // left alone by a break on its inner side.
    if (upperA == "OR" || upperA == "(" || b == ")")
      out += " ";
    else if (upperA == ")" && !connectorB)
      out += " AND \n";
    else
      out += "\n";  // no " AND " before a connector: ")" then "OR" is no ") AND OR"
  }
  return out;
}

std::string filterText(const model::orequest& request) {
  const bool ask = request.showFilters() == "Ask at runtime";
  const std::string records = filterLinesText(linesOf(request.filters().get()), ask);
  const std::string groups = filterLinesText(linesOf(request.groupFilters().get()), ask);
  std::string text = records;
  // Record and group filters are two separate lists, so a plain line break parts them, without an
  // AND, and only when both have text.
  if (!records.empty() && !groups.empty()) text += "\n";
  text += groups;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return trimmed(text);
}

FilterBandDrawing drawFilterBand(const model::orequest& request, int width, int titleHeight, rt::Host& host) {
  FilterBandDrawing d;
  d.textShown = !labelRequest(request) && !formFillRequest(request);
  // Connectors count too. A joint adds at most one line break and the two lists are parted by one
  // more, so this count is enough rows for captions that hold no breaks themselves: two filters
  // and one group filter need three rows at most.
  d.lines = static_cast<int>((request.filters() ? request.filters()->Count() : 0) +
                             (request.groupFilters() ? request.groupFilters()->Count() : 0));
  d.text = filterText(request);
  d.font = letteredFont(styleFont(request, "Title", {"Arial", 12, "B"}));
  d.grey = rt::chars::upper(trimmed(request.showFilters())) == "NONE";
  if (d.grey) d.font.italic = true, d.font.bold = false;
  // The measuring font is rebuilt from the flags because the grey form has just changed them while
  // font.style still holds the old letters.
  const rt::Font shown{d.font.font.face, d.font.font.size, std::string(d.font.bold ? "B" : "") + (d.font.italic ? "I" : "")};
  const int h = lineHeight(host, shown);
  d.label = {5, 2, widthOf(host, "Filter", shown), h, d.textShown};
  const int left = d.label.x + d.label.w + 5;
  // The right margin equals the left one: at width 740 with a label 45 wide, the box starts at 55
  // and is 630 wide. Without filters it keeps one row.
  d.box = {left, 2, std::max(width - 2 * left, 2), h * std::max(d.lines, 1), d.textShown};
  // With the text hidden, the band takes the height passed in rather than one from its own box.
  d.height = d.textShown ? d.box.y + d.box.h : titleHeight;
  return d;
}

// ---- the sorts band ----

std::string sortText(const model::orequest& request) {
  std::string text;
  if (auto sorts = request.sorts())
    for (size_t n = 1; n <= sorts->Count(); ++n) {
      auto l = sortLineAt(request, static_cast<int>(n));
      if (!l) continue;
      text += trimmed(l->caption());
      // An order that does not begin with "A", in either case, is worded as descending.
      if (!begins(l->order(), "A")) text += " (descending)";
      text += ", ";
    }
  // Takes off the ", " that the last line added; the size test covers a request without sort
  // lines.
  if (text.size() >= 2) text.erase(text.size() - 2);
  // The cut keeps 250 characters and adds three dots, so a shortened text has 253 and stays inside
  // the limit of 254.
  if (rt::chars::count(text) > 254) text = std::string(rt::chars::slice(text, 0, 250)) + "...";
  return text;
}

SortBandDrawing drawSortBand(const model::orequest& request, int width, rt::Host& host) {
  SortBandDrawing d;
  const bool any = request.sorts() && request.sorts()->Count() > 0;
  d.shown = any && !begins(request.text("RequestType"), "Cross");
  const int h = lineHeight(host, d.font);
  d.label = {5, 2, widthOf(host, "Sorted By:", d.font), h, d.shown};
  // A hidden band returns with its text empty and its height at the struct's initial value.
  if (!d.shown) return d;
  d.text = sortText(request);
  const int left = d.label.x + d.label.w + 5;
  // The box is as wide as its text but stops five pixels before the band's right edge.
  d.sort = {left, 2, std::min(widthOf(host, d.text, d.font), std::max(width - left - 5, 2)), h, true};
  d.height = d.sort.y + d.sort.h + 5;
  return d;
}

// ---- the filter and sorts menus ----

std::vector<GroupMenuEntry> filterMenu(const model::orequest& request, bool workbenchShown, bool filtersTabShown) {
  // A locked part leaves its entries out of the menu instead of disabling them. Removing filters
  // depends on LockFilters, while the display options belong to LockOutput.
  std::vector<GroupMenuEntry> menu;
  workbenchPair(menu, workbenchShown);
  menu.push_back(item(GroupEntry::Modify, "Modify", !filtersTabShown));
  if (!model::partLocked(request, "LockFilters")) menu.push_back(item(GroupEntry::RemoveAll, "Remove All"));
  if (!model::partLocked(request, "LockOutput")) {
    const std::string shown = request.showFilters();
    menu.push_back(item(GroupEntry::Heading, "Display Options", false));
    // This compares the exact text, as filterText does, so the tick agrees with whether "(will not
    // display)" is added.
    menu.push_back(choice(GroupEntry::ShowAskOnly, "Show Ask At Runtime Only", shown == "Ask at runtime"));
    menu.push_back(choice(GroupEntry::ShowAllFilters, "Show All Filters", begins(shown, "All")));
    menu.push_back(choice(GroupEntry::ShowNoFilters, "Show No Filters", begins(shown, "None")));
  }
  return menu;
}

std::vector<GroupMenuEntry> sortMenu(const model::orequest& request, bool workbenchShown) {
  std::vector<GroupMenuEntry> menu;
  workbenchPair(menu, workbenchShown);
  menu.push_back(item(GroupEntry::Modify, "Modify"));
  if (!model::partLocked(request, "LockSorts")) menu.push_back(item(GroupEntry::RemoveAll, "Remove All"));
  return menu;
}

// Tests the locks again rather than relying on the menu having left an entry out. Entries it does
// not handle, such as Modify, change nothing and answer false.
bool afterFilterMenu(model::orequest& request, GroupEntry entry) {
  const char* shown = entry == GroupEntry::ShowAskOnly      ? "Ask at runtime"
                      : entry == GroupEntry::ShowAllFilters ? "All"
                      : entry == GroupEntry::ShowNoFilters  ? "None"
                                                            : nullptr;
  if (shown) {
    if (model::partLocked(request, "LockOutput")) return false;
    request.setProperty("ShowFilters", rt::Value::text(shown));
    return true;
  }
  if (entry != GroupEntry::RemoveAll || model::partLocked(request, "LockFilters")) return false;
  if (request.filters()) request.filters()->ClearItems();
  if (request.groupFilters()) request.groupFilters()->ClearItems();
  return true;
}

bool afterSortMenu(model::orequest& request, GroupEntry entry) {
  auto sorts = request.sorts();
  if (entry != GroupEntry::RemoveAll || !sorts || model::partLocked(request, "LockSorts")) return false;
  // The names are gathered before ClearItems, since the lines that hold them are gone afterwards
  // and the columns to show again are found by name.
  std::vector<std::string> names;
  for (size_t n = 1; n <= sorts->Count(); ++n)
    if (auto l = sortLineAt(request, static_cast<int>(n))) names.push_back(l->dataItemName());
  sorts->ClearItems();
  // The columns that grouping hid are shown again, as the Sort/Group tab's Remove does.
  if (auto columns = request.columns())
    for (size_t i = 1; i <= columns->Count(); ++i)
      if (auto c = columns->column(i))
        for (const std::string& name : names)
          if (model::sameName(c->text("DataItemName"), name)) c->setProperty("Hidden", rt::Value::logical(false));
  return true;
}

// ---- the grand totals band ----

std::string summaryCalculationText(const FooterCalculation& c) { return c.caption + " : " + c.value; }

// Labels get only the caption's height. A report adds a row of column totals and the request's own
// calculations; other output types go straight from the caption to the rule and the record tally.
SummaryBandDrawing drawSummaryBand(const model::orequest& request, int width, bool shrink, rt::Host& host) {
  SummaryBandDrawing d;
  d.font = letteredFont(styleFont(request, "GroupFooter", {"Arial", 8, "B"}));
  const rt::Font bold{d.font.font.face, d.font.font.size, "B"};
  const int h = lineHeight(host, bold);
  d.labels = labelRequest(request);
  d.total = {5, 2, widthOf(host, "GRAND TOTALS", bold), h, !d.labels};
  if (d.labels) {
    d.height = h + 4;
    return d;
  }
  d.report = begins(request.text("OutputType"), "Report");
  // Follows the lowest thing placed so far, so the rule lands right under it whether or not there
  // are totals or calculations.
  int bottom = d.total.y + d.total.h;
  if (d.report) {
    const std::string label = trimmed(request.text("SummaryLabel"));
    d.tally = label.empty() ? "# of records selected" : label;
    // The totals row stands two caption heights below the top of "GRAND TOTALS".
    const int rowY = d.total.y + 2 * (h + 1);
    int x = 1;
    auto columns = request.columns();
    for (size_t i = 1; columns && i <= columns->Count(); ++i) {
      auto c = columns->column(i);
      if (!c || c->flag("Hidden") || c->flag("Line2")) continue;
      FooterTotal t;
      // The position counts hidden and second-line columns, unlike the index in d.totals: with
      // column 2 hidden, column 3 is the second entry but keeps position 3.
      t.position = static_cast<int>(i);
      // A column that is not summed still gets an entry, without text or boxes, so the entries
      // match the columns shown.
      t.summed = !begins(c->text("Subtotal"), "N");
      ++d.nItems;
      if (t.summed) {
        const double a = c->number("Alignment");
        t.align = a == 1 ? 1 : a == 2 ? 2 : 1;  // left becomes right
        t.text = trimmed(c->text("Sample"));
        if (t.text.empty()) t.text = "0";
        const int w = widthOf(host, t.text, d.font.font);
        t.total = {x, rowY, w, h, true};
        // The heading box sits directly above its total. With h at 15 the totals row starts at 34
        // and the heading at 17, just where "GRAND TOTALS" ends.
        t.head = {x, rowY - (h + 2), w, h, false};
        // Totals first stand side by side; arrangeTotals then gets them together with the detail
        // band's columns.
        x += w;
        bottom = rowY + h;
      }
      d.totals.push_back(std::move(t));
    }
    // The detail band is drawn with the same width and shrink setting, so the totals are arranged
    // against the columns as they are really fitted.
    d.columns = drawDetailBand(request, width, shrink, host).input;
    if (d.nItems > 0) arrangeTotals(d.totals, d.columns, width);
    // The request's own calculations, one caption height below the totals row, one under the other.
    int y = rowY + h + h;
    if (auto calcs = request.calculations())
      for (size_t k = 1; k <= calcs->Count(); ++k) {
        auto l = std::dynamic_pointer_cast<model::crqstcalcline>(calcs->line(k));
        if (!l) continue;
        FooterCalculation c = calculationOf(*l, static_cast<int>(k));
        // A count, or a line without a data item, counts records; the others show their item's sample.
        c.value = c.total == 1 || !l->dataItem() ? "5" : model::textProperty(l->dataItem(), "Sample");
        // The value must be set before this, because the measured text includes it.
        c.label = {10, y, widthOf(host, summaryCalculationText(c), d.font.font), h, true};
        bottom = y + h;
        y += h + 1;
        d.calculations.push_back(std::move(c));
      }
  }
  d.line1 = {5, bottom + 2, std::max(width - 10, 1), 3, true};
  d.tallyLabel = {5, d.line1.y + d.line1.h + 2, widthOf(host, d.tally, bold), h, true};
  d.height = d.tallyLabel.y + d.tallyLabel.h + 2;
  return d;
}

// ---- the title band ----

int commentsHeight(const std::string& text) {
  // Counts the rows of a comment: each line takes at least one, and one more for each further 2048
  // characters begun, so 2049 characters make two. A closing line break adds an empty row.
  int lines = 0;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    std::string_view line(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t n = rt::chars::count(line);
    lines += std::max<int>(1, static_cast<int>((n + 2047) / 2048));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Seventeen pixels a row, never less than two rows, even for an empty text.
  return std::max(17 * lines, 34);
}

std::string shownComments(const model::orequest& request) {
  std::string text = trimmed(request.text("Notes"));
  if (request.flag("ShowCommentsOnFirstPage")) text += " (Show on first page only)";
  return text;
}

int commentsAlignment(const model::orequest& request) {
  const std::string a = rt::chars::upper(trimmed(request.text("CommentsAlign")));
  return a.starts_with("CENTER") || a.starts_with("CENTRE") ? 2 : a.starts_with("RIGHT") ? 1 : 0;
}

// An empty answer means no logo: the style is missing, does not claim one, or no file is named.
// drawTitleBand relies on that.
std::string titleLogoFile(const model::orequest& request) {
  rt::Value has;
  const rt::ObjectRef style = request.oStyle();
  if (!style || !style->getProperty("HasLogo", has) || !model::isTrue(has)) return {};
  return trimmed(model::textProperty(model::objectProperty(request.oKelvane(), "Preference"), "Logo"));
}

TitleBandDrawing drawTitleBand(const model::orequest& request, int width, int logoWidth, int logoHeight,
                               rt::Host& host) {
  TitleBandDrawing d;
  d.labels = labelRequest(request);
  d.titleFont = letteredFont(styleFont(request, "Title", {"Arial", 12, "B"}));
  d.descriptionFont = letteredFont(styleFont(request, "Description", {"Arial", 10, ""}));
  d.detailFont = letteredFont(styleDetailFont(request));
  d.descriptionGrey = d.labels;
  if (d.labels) d.descriptionFont.italic = true;
  d.customShown = !trimmed(request.text("Layout")).empty();
  d.name = trimmed(model::textProperty(request.oKelvane(), "RequestLabel")) + ": " + trimmed(request.text("RequestName"));
  d.description = trimmed(request.text("Description"));
  if (d.description.empty()) d.description = "Describe this Request";
  // A logo needs a file and a real size; with a zero width or height the band is laid out as if
  // there were none.
  const bool logo = !titleLogoFile(request).empty() && logoWidth > 0 && logoHeight > 0;
  if (logo) {
    d.logoFile = titleLogoFile(request);
    const rt::Value styleName = rt::Value::text(model::textProperty(request.oStyle(), "StyleName"));
    // properCase makes the search independent of how the style name is written. A side logo stands
    // at the left edge, any other is centred.
    d.LogoAlignment = model::properCase(styleName.asString()).find("Side Logo") != std::string::npos ? 'L' : 'C';
  }
  d.commentsShown = begins(request.text("ShowComments"), "HEADER");
  if (d.commentsShown) {
    d.comments = shownComments(request);
    d.commentsAlign = commentsAlignment(request);
  }

  // The name line and the page number on the top row, the report title and the empty header line under
  // them, the rule, then the logo and the comments.
  const int titleH = lineHeight(host, d.titleFont.font), descH = lineHeight(host, d.descriptionFont.font);
  // A side logo moves the description, header line and comments to its right; the name line above
  // keeps its margin of 5.
  const int textLeft = logo && d.LogoAlignment == 'L' ? std::max(logoWidth, 5) : 5;
  d.lblName = {5, 2, widthOf(host, d.name, d.titleFont.font), titleH, true};
  const int pageW = widthOf(host, d.page, d.titleFont.font);
  d.lblPage = {width - 15 - pageW, 2, pageW, titleH, !d.labels};
  d.lblDesc = {textLeft, d.lblName.y + titleH + 2, widthOf(host, d.description, d.descriptionFont.font), descH, true};
  d.lblHeader = {textLeft, d.lblDesc.y + descH, std::max(width - textLeft - 5, 2), titleH, !d.labels};
  // For labels the rule and header line are hidden but still take their space, so what follows
  // does not move.
  d.line1 = {5, d.lblHeader.y + titleH + 2, std::max(width - 10, 1), 6, !d.labels};
  int below = d.line1.y + d.line1.h + 2;
  if (logo) {
    // At width 740 a centred logo 200 wide starts at 270; one wider than the band starts at 0.
    d.logo = {d.LogoAlignment == 'L' ? 0 : std::max((width - logoWidth) / 2, 0), below, logoWidth, logoHeight, true};
    below = d.logo.y + d.logo.h + 1;
  }
  const int commentsW = std::max(width - 2 - textLeft, 2);
  d.lblComments = {textLeft, below, commentsW, d.commentsShown ? commentsHeight(d.comments) : 17, d.commentsShown};
  d.height = d.commentsShown ? d.lblComments.y + d.lblComments.h + 1 : d.lblComments.y + 19;
  // Comes last because the line is placed at the height reached so far and then adds its own.
  if (d.customShown) {
    const int customH = lineHeight(host, {"Arial", 8, "B"});
    d.lblCustom = {0, d.height, std::max(width, 2), customH, true};
    d.height += customH;
  }
  return d;
}

// ---- the page footer band ----

std::string printedOnLine(bool launcher, int64_t nowMillis, const rt::Settings& sets) {
  if (!launcher) return "Printed on " + rt::ttoc(nowMillis, sets, 0);
  // Whole days give the date and the remainder the time of day: 90061000 is day 1 and 3661 seconds
  // after midnight.
  const int64_t day = nowMillis / kMsPerDay;
  const int64_t ms = nowMillis % kMsPerDay;
  return "Printed on " + rt::dtoc(static_cast<int32_t>(day), sets) + " " + shell::rq_ampm(ms / 1000, false);
}

// The printed line comes in ready made, so the layout does not read the clock. Labels show nothing
// here; a form fill can still show comments.
PageFooterDrawing drawPageFooter(const model::orequest& request, int width, const std::string& printed,
                                 rt::Host& host) {
  PageFooterDrawing d;
  const bool labels = labelRequest(request), formFill = formFillRequest(request);
  d.ruleShown = d.printedShown = !labels && !formFill;
  d.commentsShown = !labels && begins(request.text("ShowComments"), "FOOTER");
  d.font = letteredFont(styleDetailFont(request));
  if (d.commentsShown) {
    d.comments = shownComments(request);
    d.commentsAlign = commentsAlignment(request);
  }
  d.line1 = {5, 2, std::max(width - 10, 1), 4, d.ruleShown};
  const int top = d.line1.y + d.line1.h + 2;
  // Hidden comments have no height, so the printed line closes up: it starts at 10 without
  // comments and at 44 with the smallest comment box of 34.
  d.lblComments = {5, top, std::max(width - 10, 2), d.commentsShown ? commentsHeight(d.comments) : 0, d.commentsShown};
  const rt::Font printedFont{"Arial", 7, ""};
  d.lblPrinted = {5, d.lblComments.y + d.lblComments.h + 2, widthOf(host, printed, printedFont),
                  lineHeight(host, printedFont), d.printedShown};
  // The height ends two pixels below the lowest part shown; with nothing shown the band keeps one
  // label row.
  d.height = d.printedShown ? d.lblPrinted.y + d.lblPrinted.h + 2
             : d.commentsShown ? d.lblComments.y + d.lblComments.h + 2
                               : kLabelHeight + 4;
  return d;
}

}  // namespace workbench
