/*
 * Works out what the group header and footer bands of the design preview look like, and what their
 * right-click menus offer and do. The drawing functions only read the request: they measure texts
 * through the host and return plain rectangles, texts and visibility flags. The menu functions
 * build entry lists from the sort line, the user's rights and the locked parts. A chosen header
 * entry goes to afterHeaderMenu, which changes the sort line and reports how much has to be drawn
 * again. Sort lines, columns and calculations are counted from 1 throughout, and a group's
 * position also serves as its level.
 */
#include "workbench/groupbands.h"

#include <algorithm>

#include "model/crqstcalcline.h"
#include "model/crqstcalcs.h"
#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"
#include "workbench/reqprops.h"

namespace workbench {

namespace {

using model::crqstsortline;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

// Only the text is raised to upper case, so the letter asked for must be passed in upper case.
bool hasLetter(const std::string& letters, char c) {
  return rt::chars::upper(letters).find(c) != std::string::npos;
}

// A null object and a property that is not there both give an empty text, so callers may pass a
// sort line's data item untested.
std::string propertyText(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  return o && o->getProperty(name, v) ? trimmed(model::textValue(v)) : std::string();
}

bool propertyOn(const rt::Object& o, std::string_view name) {
  rt::Value v;
  return o.getProperty(name, v) && model::isTrue(v);
}

// A text is never lower than kLabelHeight, however small its font.
int height(rt::Host& host, const rt::Font& font) { return std::max(host.lineHeight(font), kLabelHeight); }

// This one lock covers sorting, grouping and the calculations of a group, which is why the footer
// menus ask for it too.
bool sortsLocked(const model::orequest& request) { return model::partLocked(request, "LockSorts"); }

// An item's two headings as one: Header1 and a blank before Header2, trimmed.
std::string headings(const rt::ObjectRef& item) {
  // The blank is added only after a Header1 that has text, and the outer trim removes it again
  // when Header2 is empty: "Ship" and "Date" give "Ship Date", "Ship" alone gives "Ship".
  const std::string h1 = propertyText(item, "Header1");
  return trimmed((h1.empty() ? "" : h1 + " ") + propertyText(item, "Header2"));
}

// The caption label's text of a header: the item's headings and sample, or the sample alone.
std::string headerCaption(const crqstsortline& line) {
  const rt::ObjectRef& item = line.dataItem();
  if (!item) return line.caption();
  const std::string sample = propertyText(item, "Sample");
  // ShowHeaderLabel wins: when it is on, the headings show even if HideHeaderLabel is on as well.
  const bool label = propertyOn(line, "ShowHeaderLabel") || !line.isOn(crqstsortline::HideHeaderLabel);
  if (!label) return sample;
  return headings(item) + ": " + sample;
}

// Values other than 1 and 2 become 0, which drawGroupFooter then replaces by its own default.
int alignmentOf(const model::crqstitem& c) {
  const double a = c.number("Alignment");
  return a == 1 ? 1 : a == 2 ? 2 : 0;
}

GroupMenuEntry entry(GroupEntry e, std::string text, bool enabled = true) {
  return {e, std::move(text), enabled, false, false};
}
// Unlike entry(), this makes an entry that can carry a check mark; `on` says whether it is checked
// now.
GroupMenuEntry marked(GroupEntry e, std::string text, bool on) { return {e, std::move(text), true, true, on}; }
// Relies on a default-made entry having the kind GroupEntry::Separator, which is what tidy() looks
// for.
GroupMenuEntry separator() { return {}; }

void addWorkbench(std::vector<GroupMenuEntry>& menu, bool shown) {
  menu.push_back(entry(GroupEntry::Workbench, shown ? "Hide Workbench" : "Show Workbench"));
  menu.push_back(separator());
}

// Drops separators that stand first, last or next to another.
std::vector<GroupMenuEntry> tidy(std::vector<GroupMenuEntry> in) {
  std::vector<GroupMenuEntry> out;
  for (GroupMenuEntry& e : in) {
    if (e.entry == GroupEntry::Separator && (out.empty() || out.back().entry == GroupEntry::Separator)) continue;
    out.push_back(std::move(e));
  }
  // Runs of separators have been reduced to one by now, so dropping a single one at the end is
  // enough.
  if (!out.empty() && out.back().entry == GroupEntry::Separator) out.pop_back();
  return out;
}

// The text names the order the click would bring, not the present one. An order that does not
// begin with D, an empty one included, counts as ascending.
std::string sortOrderText(const crqstsortline& line) {
  return model::beginsWith(rt::chars::upper(line.order()), "D") ? "Sort Ascending" : "Sort Descending";
}

// The band engine's calculation of a calculation line, by its name.
int engineTotal(const std::string& calculation) {
  // Only the beginning of the name is compared, in upper case, so "Average" and "Avg" both give 3
  // and "Total" gives 2 like "Sum". A name that fits none gives 0.
  const std::string c = rt::chars::upper(trimmed(calculation));
  if (c.starts_with("COUNT")) return 1;
  if (c.starts_with("SUM") || c.starts_with("TOTAL")) return 2;
  if (c.starts_with("AV")) return 3;
  if (c.starts_with("MIN") || c.starts_with("LOW")) return 4;
  if (c.starts_with("MAX") || c.starts_with("HIGH")) return 5;
  if (c.starts_with("STD") || c.starts_with("STANDARD")) return 6;
  if (c.starts_with("VAR")) return 7;
  return 0;
}

// The calculation line's own field name comes first; the data item's is used only when that is
// blank.
std::string calculationField(const model::crqstcalcline& line) {
  const std::string own = trimmed(line.fieldName());
  return own.empty() ? propertyText(line.dataItem(), "FieldName") : own;
}

}  // namespace

// `number` is the line's place in its calculation list, counted from 1, as removeCalculation
// expects it back.
FooterCalculation calculationOf(const model::crqstcalcline& line, int number) {
  FooterCalculation c;
  c.number = number;
  c.caption = trimmed(line.caption());
  c.total = engineTotal(line.calculation());
  c.field = calculationField(line);
  return c;
}

// ---- group header ----

GroupFlags groupFlags(const crqstsortline& line) {
  GroupFlags f;
  f.HideHeader = line.isOn(crqstsortline::NoHeader);
  f.HideFooter = line.isOn(crqstsortline::NoFooter);
  f.NewPage = line.isOn(crqstsortline::NewPage);
  f.ResetPage = line.isOn(crqstsortline::ResetPage);
  f.ReprintHeader = line.isOn(crqstsortline::RepeatHeader);
  return f;
}

// The words follow the order of the table below, not the order in which they were set. For item
// "Region" in a report with NewPage and HideFooter on, the result is "(Region) (New Page,Hide
// Footer)"; with nothing on it is "(Region)".
std::string BldCaption(const std::string& itemName, const std::string& outputType, const GroupFlags& f) {
  std::string meta = "(" + itemName + ")";
  if (!model::beginsWith(trimmed(outputType), "Report")) return meta + "Output format does not support groups";
  std::string words;
  const std::pair<bool, const char*> all[] = {
      {f.NewPage, "New Page"},       {f.ResetPage, "Reset Page #"},
      {f.NoSplit, "Do Not Split"},   {f.ReprintHeader, "Reprint Header on New Page"},
      {f.HideHeader, "Hide Header"}, {f.HideFooter, "Hide Footer"},
      {f.Skip2Lines, "Skip 2 Lines"}};
  for (const auto& [on, word] : all)
    if (on) words += (words.empty() ? "" : ",") + std::string(word);
  return words.empty() ? meta : meta + " (" + words + ")";
}

std::shared_ptr<crqstsortline> sortLineAt(const model::orequest& request, int position) {
  auto sorts = request.sorts();
  // The test must come before the conversion to size_t, where a negative position would turn into
  // a huge one.
  if (!sorts || position < 1) return nullptr;
  return std::dynamic_pointer_cast<crqstsortline>(sorts->line(static_cast<size_t>(position)));
}

// Without a named data item the caption serves, cut from " (Grouped)" onwards, so "Region
// (Grouped)" becomes "Region".
std::string groupItemName(const crqstsortline& line) {
  const std::string name = line.dataItem() ? trimmed(line.dataItemName()) : std::string();
  if (!name.empty()) return name;
  std::string c = line.caption();
  if (const size_t g = c.find(" (Grouped)"); g != std::string::npos) c.erase(g);
  return trimmed(c);
}

// Outer groups get the higher rows, and with them thicker lines and larger captions. With three
// sort lines, positions 1, 2 and 3 give rows 2, 1 and 1.
int groupRow(int sortCount, int position) { return std::max(sortCount - position, 1); }

// Settles the texts and the font first, since the rectangles are measured from them, then places
// caption, arrow and meta line and derives the band's height and lines.
GroupHeaderDrawing drawGroupHeader(const model::orequest& request, const crqstsortline& line, int row, int position,
                                   int width, rt::Host& host) {
  GroupHeaderDrawing d;
  row = std::max(row, 1);
  const std::string output = trimmed(request.text("OutputType"));
  const bool indent = request.flag("IndentGroups");
  // A line is drawn as a plain sort order when it is not grouped, when its header is switched off,
  // or when the output format has no groups.
  d.sortOnly = !line.grouped() || line.isOn(crqstsortline::NoHeader) || !model::beginsWith(output, "Report");
  d.caption = headerCaption(line);
  d.tooltip = "Right-click to change sort and grouping options";
  if (d.sortOnly) {
    d.caption = line.caption();
    d.font = {"Arial", 8, ""};
    d.italic = d.light = true;
    d.title = "Sort Order";
    d.titleSize = 14;
  } else {
    d.font = styleFont(request, "GroupHeader", {"Arial", 10, "B"});
    d.bold = hasLetter(d.font.style, 'B');
    d.italic = hasLetter(d.font.style, 'I');
    d.underline = hasLetter(d.font.style, 'U');
    d.title = "Group Header for " + line.caption();
    // Without indenting, the size of the caption shows the level and replaces the style's own: row
    // 1 gives 10, row 3 gives 14. With indenting the style's size stays and the shift below shows
    // the level.
    if (!indent) d.font.size = 8 + row * 2;
  }
  d.arrow = model::beginsWith(rt::chars::upper(line.order()), "D") ? "down.gif" : "up.gif";
  // Each level moves 20 to the right, so position 1 stays at the edge and position 3 starts 40
  // further in.
  const int shift = indent ? (position - 1) * 20 : 0;
  const int arrow = 16;
  const rt::Font metaFont{"Arial", 8, "I"};
  const int captionH = height(host, d.font), metaH = height(host, metaFont);
  // The flags are stored in the drawing and handed to BldCaption in the same step, so the meta
  // text and d.flags agree.
  d.meta = BldCaption(groupItemName(line), output, d.flags = groupFlags(line));
  const int metaW = host.textWidth(d.meta, metaFont) + 4;
  const int captionW = std::max(host.textWidth(d.caption, d.font) + 4, 2);
  // A sort-only line has its arrow in front of the caption; a group header has it on the second
  // row, in front of the meta line.
  if (d.sortOnly) {
    d.image = {5 + shift, 2, arrow, arrow, true};
    d.label = {d.image.x + arrow + 2, 2, captionW, captionH, true};
    d.metaLine = {d.label.x, d.label.y + captionH + 3, metaW, metaH, true};
  } else {
    d.label = {5 + shift, 2, captionW, captionH, true};
    d.metaLine = {d.label.x + arrow + 2, d.label.y + captionH + 3, metaW, metaH, true};
    d.image = {d.label.x, d.metaLine.y, arrow, arrow, true};
  }
  d.lineWidth = row + 1;
  d.height = line.grouped() ? captionH + metaH + 5 + 2 + 3 : d.label.y + captionH;
  d.line1 = {5, 0, std::max(width - 10, 1), d.lineWidth, false};
  d.line2 = {5, d.height - d.lineWidth, std::max(width - 10, 1), d.lineWidth,
             !d.sortOnly && line.isOn(crqstsortline::HeaderLine)};
  return d;
}

// ---- group footer ----

bool totalHiddenAt(const std::string& hideOnGroups, int level) {
  // The list holds each level between two stars, as in "*1**3*". Searching with both stars keeps
  // level 1 from being found in "*12*".
  return hideOnGroups.find("*" + std::to_string(level) + "*") != std::string::npos;
}

// `position` is the column's place here, while `level` is the group's. The marker is appended
// without looking for an earlier one, so a level can stand in the list twice.
bool hideTotal(model::orequest& request, int position, int level) {
  auto c = request.columns() ? request.columns()->column(static_cast<size_t>(position)) : nullptr;
  if (!c) return false;
  c->setProperty("SubtotalHideOnGroups",
                 rt::Value::text(c->text("SubtotalHideOnGroups") + "*" + std::to_string(level) + "*"));
  return true;
}

bool showTotal(model::orequest& request, int position, int level) {
  auto c = request.columns() ? request.columns()->column(static_cast<size_t>(position)) : nullptr;
  if (!c) return false;
  std::string s = c->text("SubtotalHideOnGroups");
  const std::string marker = "*" + std::to_string(level) + "*";
  // Repeated markers all go: showing level 1 again turns "*1**2**1*" into "*2*".
  for (size_t at; (at = s.find(marker)) != std::string::npos;) s.erase(at, marker.size());
  c->setProperty("SubtotalHideOnGroups", rt::Value::text(s));
  return true;
}

// Builds the footer in passes: sizes of the totals, their rows, the caption, their final places
// under the detail columns, then the calculations. The height comes last because it depends on how
// many calculations there are.
GroupFooterDrawing drawGroupFooter(const model::orequest& request, const crqstsortline& line, int row, int position,
                                   int width, bool shrink, rt::Host& host) {
  GroupFooterDrawing d;
  d.level = position;
  // A line without a footer returns with only its level filled in, before `empty` is cleared.
  if (!line.grouped() || line.isOn(crqstsortline::NoFooter)) return d;
  d.empty = false;
  row = std::max(row, 1);
  d.font = styleFont(request, "GroupFooter", {"Arial", 8, "B"});
  d.bold = hasLetter(d.font.style, 'B');
  d.italic = hasLetter(d.font.style, 'I');
  d.underline = hasLetter(d.font.style, 'U');
  d.lineWidth = row + 1;
  d.title = "Group Footer for " + groupItemName(line);
  const int h = height(host, d.font);
  const rt::Font headFont{d.font.face, d.font.size, "B"};
  const int shift = request.flag("IndentGroups") ? (position - 1) * 20 : 0;

  // The totals, with their headings above them.
  auto columns = request.columns();
  bool anyTotal = false;
  // The places counted from here are provisional. arrangeTotals later moves the first-line totals
  // under their columns, while those of second-line columns keep the place and width they get
  // here.
  int x = 1;
  for (size_t i = 1; columns && i <= columns->Count(); ++i) {
    auto c = columns->column(i);
    // Hidden columns are skipped but still counted, so t.position remains the place among all
    // columns, as hideTotal and arrangeTotals need it.
    if (!c || c->flag("Hidden")) continue;
    FooterTotal t;
    t.position = static_cast<int>(i);
    t.line2 = c->flag("Line2");
    // Only a Subtotal beginning with N switches the sum off; an empty one counts as summed.
    t.summed = !model::beginsWith(rt::chars::upper(trimmed(c->text("Subtotal"))), "N");
    // An unsummed column stays in the list without text or rectangles, and is not counted in
    // nItems.
    if (!t.summed) {
      d.totals.push_back(std::move(t));
      continue;
    }
    anyTotal = true;
    const std::string label = trimmed(c->text("SummaryLabel"));
    t.text = trimmed(c->text("Sample"));
    t.tooltip = "Auto Summary: " + label + " of " + trimmed(c->text("Caption"));
    t.heading = label.empty() ? "Total" : label;
    t.align = alignmentOf(*c);
    if (t.align == 0) t.align = 1;
    t.hidden = totalHiddenAt(c->text("SubtotalHideOnGroups"), position);
    // A hidden total is still listed, so it can be shown again from its menu. Its texts are
    // extended before the width is measured, so that " (hidden)" fits; only its line is left out.
    if (t.hidden) {
      t.text += " ";
      t.heading += " (hidden)";
    }
    const int w = std::max({host.textWidth(t.text, d.font), host.textWidth(t.heading, headFont), 2}) + 4;
    t.total = {x, 0, w, h, true};
    t.head = {x, 0, w, h, true};
    t.line = {x, 0, w, 0, !t.hidden};
    x += w;
    d.totals.push_back(std::move(t));
    ++d.nItems;
  }
  // The caption row: below the headings when there are totals.
  const int captionY = anyTotal ? 2 + h + 2 : 2;
  for (FooterTotal& t : d.totals) {
    if (!t.summed) continue;
    t.total.y = captionY;
    t.head.y = captionY - (h + 2);
    t.line.y = t.head.y + t.head.h + 1;
  }

  const bool hideLabel = line.isOn(crqstsortline::HideFooterLabel);
  const bool hideCaption = line.isOn(crqstsortline::HideFooterCaption);
  const std::string sample = propertyText(line.dataItem(), "Sample");
  // With both parts on, the caption gives the headings and the sample; with the sample part off it
  // is just "Totals" across the band, and with the label off just the sample, as wide as its text.
  if (!hideLabel && !hideCaption) {
    d.caption = "Totals for " + (line.dataItem() ? headings(line.dataItem()) : groupItemName(line)) + ": " + sample;
  } else if (!hideLabel) {
    d.caption = "Totals";
    d.captionSized = false;
  } else if (!hideCaption) {
    d.caption = sample;
    d.captionSized = true;
  }
  d.captionShown = !(hideLabel && hideCaption);
  const int captionW = d.captionSized ? std::max(host.textWidth(d.caption, d.font) + 4, 2) : std::max(width - 10, 2);
  d.label = {5 + shift, captionY, captionW, h, d.captionShown};

  // The totals take their columns from the detail band, so that both bands line up; the input is
  // kept in the drawing for arranging them again at another width.
  d.columns = drawDetailBand(request, width, shrink, host).input;
  arrangeTotals(d.totals, d.columns, width);

  // The calculations, one row below the totals, each under the one before.
  int y = captionY + h + 1;
  if (auto calcs = std::dynamic_pointer_cast<model::crqstcalcs>(line.calculations()))
    for (size_t k = 1; k <= calcs->Count(); ++k) {
      auto l = std::dynamic_pointer_cast<model::crqstcalcline>(calcs->line(k));
      if (!l) continue;
      FooterCalculation c = calculationOf(*l, static_cast<int>(k));
      // A fixed sample figure stands in for the result in the design view.
      c.value = "5,432";
      c.label = {d.label.x, y, host.textWidth(c.text(), d.font) + 4, h, true};
      y += h + 1;
      d.calculations.push_back(std::move(c));
    }
  // `y` is already past the last calculation here. With the caption at 20 and a text height of 16,
  // no calculation gives 42 and one gives 59.
  d.height = std::max(captionY + h + 3, y + 5);
  // The two lines are the other way round from the header's: here line2 is the upper one and line1
  // the lower one.
  d.line2 = {5, 0, std::max(width - 10, 1), 1, line.isOn(crqstsortline::FooterLineAbove)};
  d.line1 = {5, d.height - d.lineWidth, std::max(width - 10, 1), d.lineWidth,
             line.isOn(crqstsortline::FooterLineBelow)};
  return d;
}

// Changes only the left edges and widths, never the rows, so it can be run again for a new width.
// The width is stored first because the start and the column widths are worked out from `columns`.
void arrangeTotals(std::vector<FooterTotal>& totals, DetailInput& columns, int width) {
  columns.width = width;
  int start = firstLineStart(columns);
  const DetailWidths widths = detailColumnWidths(columns, start);
  for (size_t i = 0; i < columns.columns.size(); ++i) {
    const DetailColumn& c = columns.columns[i];
    // Hidden and second-line columns take no room in the first line, so `start` must not move for
    // them.
    if (c.hidden || c.line2) continue;
    const int w = std::max(widths.w[i], 2);
    // Positions count from 1 and the vector from 0, hence i + 1. This holds only while the detail
    // input lists the request's columns in the same order, hidden ones included.
    for (FooterTotal& t : totals)
      if (t.position == static_cast<int>(i + 1) && t.summed && !t.line2) {
        t.total.x = t.head.x = t.line.x = start;
        t.total.w = t.head.w = t.line.w = w;
      }
    // One column starting at 5 with width 50 and a gap of 4 puts the next at 60.
    start += w + 1 + widths.gap;
  }
}

// ---- menus ----

bool anyGroupRight(const model::orequest& request) {
  return rightInForce(request, "AllowGroupFormatting") || rightInForce(request, "AllowGroupCalculations") ||
         rightInForce(request, "AllowHide");
}

// Narrower than anyGroupRight: the right to hide opens a menu but does not bring the group options
// with it.
bool groupOptionsAllowed(const model::orequest& request) {
  return rightInForce(request, "AllowGroupFormatting") || rightInForce(request, "AllowGroupCalculations");
}

// The sort line of a header menu, which begins with the Workbench pair; nullptr when the menu does not
// open (no such line, or none of the group rights in force).
static std::shared_ptr<crqstsortline> headerMenuLine(const model::orequest& request, int position, bool workbenchShown,
                                                     std::vector<GroupMenuEntry>& menu) {
  // The menu is left untouched when nullptr is returned, and the callers then answer with an empty
  // list.
  auto line = sortLineAt(request, position);
  if (!line || !anyGroupRight(request)) return nullptr;
  addWorkbench(menu, workbenchShown);
  return line;
}

std::vector<GroupMenuEntry> headerCaptionMenu(const model::orequest& request, int position, const GroupFlags& flags,
                                              bool workbenchShown) {
  std::vector<GroupMenuEntry> m;
  auto line = headerMenuLine(request, position, workbenchShown, m);
  if (!line) return {};
  const bool locked = sortsLocked(request);
  // Without grouping, or without the rights to change it, only the sort entries remain, and with
  // locked sorts only the Workbench entry.
  if (!line->grouped() || !groupOptionsAllowed(request)) {
    if (!locked) {
      m.push_back(entry(GroupEntry::SortOrder, sortOrderText(*line)));
      m.push_back(entry(GroupEntry::Group, "Group"));
      m.push_back(entry(GroupEntry::RemoveSort, "Remove Sort Order"));
    }
    return tidy(std::move(m));
  }
  m.push_back(entry(GroupEntry::Heading, "When This Group Changes...", false));
  if (!locked) {
    // The page marks come from the caller's flags, not from the sort line, because afterHeaderMenu
    // keeps this menu's page choices there first. Show Label reads the line and is reversed, since
    // the option stores the hiding.
    m.push_back(marked(GroupEntry::NewPage, "Start New Page", flags.NewPage));
    m.push_back(marked(GroupEntry::ResetPage, "Reset Page #", flags.ResetPage));
    m.push_back(marked(GroupEntry::ShowLabel, "Show Label", !line->isOn(crqstsortline::HideHeaderLabel)));
  }
  // Stays available while the sorts are locked; afterHeaderMenu answers it before it tests the
  // lock.
  m.push_back(entry(GroupEntry::GroupOptions, "Group Options..."));
  if (!locked) {
    m.push_back(separator());
    m.push_back(entry(GroupEntry::SortOrder, sortOrderText(*line)));
    m.push_back(separator());
    m.push_back(entry(GroupEntry::RemoveGroup, "Remove Group (Change to Sort Only)"));
    m.push_back(entry(GroupEntry::RemoveGroupAndSort, "Remove Group and Sort Order"));
  }
  return tidy(std::move(m));
}

std::vector<GroupMenuEntry> headerMetaMenu(const model::orequest& request, int position, const GroupFlags& flags,
                                           bool workbenchShown) {
  // The meta line changes the same sort line as the caption: it opens only when the caption's menu would.
  std::vector<GroupMenuEntry> m;
  auto line = headerMenuLine(request, position, workbenchShown, m);
  if (!line) return {};
  if (sortsLocked(request)) return m;
  // The group entries need group formatting or calculations, as on the caption's menu.
  if (!line->grouped() || !groupOptionsAllowed(request)) {
    if (!line->grouped() && groupOptionsAllowed(request)) m.push_back(entry(GroupEntry::Group, "Group"));
    m.push_back(entry(GroupEntry::SortOrder, sortOrderText(*line)));
    m.push_back(entry(GroupEntry::RemoveSort, "Remove Sort Order"));
    return tidy(std::move(m));
  }
  m.push_back(entry(GroupEntry::Heading, "When This Group Changes...", false));
  m.push_back(marked(GroupEntry::NewPage, "Start New Page", flags.NewPage));
  m.push_back(marked(GroupEntry::ReprintHeader, "Reprint Header", flags.ReprintHeader));
  m.push_back(marked(GroupEntry::ResetPage, "Reset Page #", flags.ResetPage));
  m.push_back(marked(GroupEntry::HideHeader, "Hide Header", flags.HideHeader));
  m.push_back(marked(GroupEntry::HideFooter, "Hide Footer", flags.HideFooter));
  m.push_back(marked(GroupEntry::ShowLabel, "Show Label", !line->isOn(crqstsortline::HideHeaderLabel)));
  m.push_back(separator());
  m.push_back(entry(GroupEntry::RemoveGroup, "Remove Group (Change to Sort Only)"));
  return tidy(std::move(m));
}

// The two menus work in opposite directions. From the meta line a choice changes the sort line and
// `flags` is read back from it; from the caption the page choices change `flags`, which is then
// written to the line.
HeaderAfter afterHeaderMenu(model::orequest& request, int position, GroupFlags& flags, GroupEntry chosen,
                            bool metaLine) {
  if (chosen == GroupEntry::GroupOptions) return HeaderAfter::GroupOptions;
  auto line = sortLineAt(request, position);
  auto sorts = request.sorts();
  if (!line || !sorts || chosen == GroupEntry::Workbench || chosen == GroupEntry::Heading) return HeaderAfter::Nothing;
  // The lock is tested again here, so a choice cannot change the sorts even if the menu was built
  // before they were locked.
  if (sortsLocked(request)) return HeaderAfter::Nothing;
  // The state before the change is kept, because the comparisons further down decide from it
  // whether a rebuild is needed.
  const size_t count = sorts->Count();
  const bool grouped = line->grouped(), hideLabel = line->isOn(crqstsortline::HideHeaderLabel);
  const std::string order = line->order();
  auto toggle = [&](crqstsortline::Option o) { line->setOption(o, rt::Value::logical(!line->isOn(o))); };
  switch (chosen) {
    case GroupEntry::NewPage:
      if (metaLine) toggle(crqstsortline::NewPage);
      else flags.NewPage = !flags.NewPage;
      break;
    case GroupEntry::ResetPage:
      if (metaLine) toggle(crqstsortline::ResetPage);
      else flags.ResetPage = !flags.ResetPage;
      break;
    case GroupEntry::ReprintHeader: toggle(crqstsortline::RepeatHeader); break;
    case GroupEntry::HideHeader: toggle(crqstsortline::NoHeader); break;
    case GroupEntry::HideFooter: toggle(crqstsortline::NoFooter); break;
    case GroupEntry::ShowLabel: toggle(crqstsortline::HideHeaderLabel); break;
    case GroupEntry::SortOrder:
      // Written as a single letter whatever form the order had: one beginning with D becomes "A",
      // any other becomes "D".
      line->setOrder(model::beginsWith(rt::chars::upper(order), "D") ? "A" : "D");
      break;
    case GroupEntry::Group: line->setGrouped(true); break;
    case GroupEntry::RemoveGroup: line->setGrouped(false); break;
    case GroupEntry::RemoveSort:
    // `line` shares ownership of the sort line, so it can still be read after its removal from the
    // list.
    case GroupEntry::RemoveGroupAndSort: sorts->remove(rt::Value::number(position)); break;
    default: return HeaderAfter::Nothing;
  }
  if (metaLine) {
    // Grouping from the meta line takes the item out of the detail band.
    if (sorts->Count() == count && !grouped && line->grouped())
      if (auto columns = request.columns())
        for (size_t i = 1; i <= columns->Count(); ++i)
          if (auto c = columns->column(i); c && model::sameName(c->text("DataItemName"), line->dataItemName()))
            c->setProperty("Hidden", rt::Value::logical(true));
    // Brings the caller's copy up to date, so the next menu shows the right marks.
    flags = groupFlags(*line);
    return HeaderAfter::Rebuild;
  }
  // A removed line has nothing left to store, and the positions of those after it have changed.
  if (sorts->Count() != count) return HeaderAfter::Rebuild;
  // Both flags are written after every choice that gets this far, a change of sort order included.
  // The caller's flags must therefore match the line before the call, or old values overwrite it.
  line->setOption(crqstsortline::NewPage, rt::Value::logical(flags.NewPage));
  line->setOption(crqstsortline::ResetPage, rt::Value::logical(flags.ResetPage));
  if (line->grouped() != grouped || line->order() != order || line->isOn(crqstsortline::HideHeaderLabel) != hideLabel)
    return HeaderAfter::Rebuild;
  // A page option changes only the words of the meta line, so redrawing that is enough.
  return chosen == GroupEntry::NewPage || chosen == GroupEntry::ResetPage ? HeaderAfter::MetaLine
                                                                            : HeaderAfter::Nothing;
}

std::vector<GroupMenuEntry> footerBandMenu(const model::orequest& request, bool workbenchShown, bool grandTotals) {
  std::vector<GroupMenuEntry> m;
  addWorkbench(m, workbenchShown);
  m.push_back(entry(GroupEntry::Heading, grandTotals ? "At End of Report..." : "At End of Group...", false));
  if (rightInForce(request, "AllowGroupCalculations") && !sortsLocked(request))
    m.push_back(entry(GroupEntry::AddSummary, "Add Summary..."));
  return tidy(std::move(m));
}

// Has no Workbench pair and no separators, so nothing needs tidying. `captionShown` is the present
// state, and the entry offers its opposite.
std::vector<GroupMenuEntry> footerCaptionMenu(const model::orequest& request, bool captionShown) {
  if (!anyGroupRight(request)) return {};
  std::vector<GroupMenuEntry> m;
  if (rightInForce(request, "AllowGroupCalculations") && !sortsLocked(request))
    m.push_back(entry(GroupEntry::AddSummary, "Add Summary..."));
  if (rightInForce(request, "AllowHide")) m.push_back(entry(GroupEntry::HideShow, captionShown ? "Hide" : "Show"));
  if (groupOptionsAllowed(request)) m.push_back(entry(GroupEntry::GroupOptions, "Group Options..."));
  return m;
}

std::vector<GroupMenuEntry> totalMenu(const model::orequest& request, bool hidden, bool inFooter,
                                      bool workbenchShown) {
  if (!anyGroupRight(request)) return {};
  std::vector<GroupMenuEntry> m;
  addWorkbench(m, workbenchShown);
  if (rightInForce(request, "AllowGroupCalculations") && !sortsLocked(request))
    m.push_back(entry(GroupEntry::AddSummary, "Add Summary..."));
  // Hiding a total writes to the column and not to the sort line, so the lock on the data items is
  // asked here instead of the one on the sorts.
  if (inFooter && rightInForce(request, "AllowHide") && !model::partLocked(request, "LockDataItems"))
    m.push_back(entry(GroupEntry::HideShow, hidden ? "Show" : "Hide"));
  if (inFooter && groupOptionsAllowed(request)) m.push_back(entry(GroupEntry::GroupOptions, "Group Options..."));
  return tidy(std::move(m));
}

std::vector<GroupMenuEntry> calculationMenu(const model::orequest& request, bool workbenchShown) {
  std::vector<GroupMenuEntry> m;
  addWorkbench(m, workbenchShown);
  if (rightInForce(request, "AllowGroupCalculations") && !sortsLocked(request)) {
    m.push_back(entry(GroupEntry::Modify, "Modify..."));
    m.push_back(entry(GroupEntry::Remove, "Remove"));
  }
  // When the calculations may not be changed, tidy() drops the separator left behind the Workbench
  // entry.
  return tidy(std::move(m));
}

// A negative position means the calculations of the whole report, a positive one those of that
// group. Position 0 finds no sort line and gives false.
bool removeCalculation(model::orequest& request, int position, int number) {
  if (sortsLocked(request) || number < 1) return false;
  std::shared_ptr<model::crqstcalcs> calcs;
  if (position < 0) {
    calcs = request.calculations();
  } else if (auto line = sortLineAt(request, position)) {
    calcs = std::dynamic_pointer_cast<model::crqstcalcs>(line->calculations());
  }
  return calcs && calcs->remove(rt::Value::number(number));
}

}  // namespace workbench
