#pragma once
// The five fixed bands around the columns of the live preview without their widgets: the filter band's
// text (the filter and group filter lines as the report prints them) and the sorts band's line; the
// grand totals band with its automatic totals, the request's own calculations and the record-count
// caption; the title band with the request's name, title, rule, page number, comments and logo; and the
// page footer with the footer comments and the printed-on line. Each is a function of the request and
// the Host's font metrics; the filter and sorts menus are tables over the locks, with what their entries
// change on the request. Qt-free.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/host/host.h"
#include "runtime/settings.h"
#include "workbench/detaillayout.h"
#include "workbench/groupbands.h"

namespace model {
class orequest;
}

namespace workbench {

inline constexpr int kGreyColor = kHiddenColor;  // RGB 192, 192, 192

// A font with its style letters read: bold with "B", italic with "I", underlined with "U".
struct LetteredFont {
  rt::Font font;
  bool bold = false, italic = false, underline = false;
};
LetteredFont letteredFont(const rt::Font& font);

// ---- the filter band ----

// A filter line as the band reads it: its caption and whether it is asked at run time.
struct FilterText {
  std::string caption;
  bool runtime = false;
};

// Whether a trimmed caption is "(", ")" or "OR" in any case.
bool isConnector(const std::string& caption);

// The text of one list of filter lines: each trimmed caption (with " (will not display)" after a line
// not asked at run time when only those are printed), joined by " AND " between two conditions; a
// parenthesis or "OR" stands on the line of the condition it opens or closes. No " AND " goes before a
// connector.
std::string filterLinesText(const std::vector<FilterText>& lines, bool askAtRuntimeOnly);
// The whole text: the record filters, then from a new line the group filters; trimmed.
std::string filterText(const model::orequest& request);

struct FilterBandDrawing {
  bool textShown = true;  // label and form-fill requests show no text
  std::string text;
  int lines = 0;     // filter lines and group filter lines together
  LetteredFont font;  // the style's title font, or grey italic when the report prints no filters
  bool grey = false;
  DetailRect label, box;
  int height = 0;
};
// The band `width` wide; `titleHeight` is its title caption's height, all a label request's band takes.
FilterBandDrawing drawFilterBand(const model::orequest& request, int width, int titleHeight, rt::Host& host);

// ---- the sorts band ----

// The sort lines in order: "Customer, Amount (descending)"; cut to 250 characters and "..." above 254.
std::string sortText(const model::orequest& request);

struct SortBandDrawing {
  bool shown = false;  // no sort lines, or a cross-tab request: height 0
  std::string text = "(no sort order)";
  rt::Font font{"Arial", 8, "I"};
  DetailRect label, sort;
  int height = 0;
};
SortBandDrawing drawSortBand(const model::orequest& request, int width, rt::Host& host);

// ---- the filter and sorts menus ----

// The filter text's menu: the Workbench pair, "Modify" (disabled while the docked tabs show the Filters
// tab), "Remove All" and the three display choices with the current one marked. Under the filters lock
// "Remove All" is left out, under the output lock the display choices.
std::vector<GroupMenuEntry> filterMenu(const model::orequest& request, bool workbenchShown, bool filtersTabShown);
// The sort text's menu: the Workbench pair, "Modify" and, unless the sorts are locked, "Remove All".
std::vector<GroupMenuEntry> sortMenu(const model::orequest& request, bool workbenchShown);

// Runs a filter menu entry on the request: true when the request changed. Every change checks its lock.
bool afterFilterMenu(model::orequest& request, GroupEntry entry);
// Runs a sort menu entry: "Remove All" removes every sort line and shows again the columns of their items.
bool afterSortMenu(model::orequest& request, GroupEntry entry);

// ---- the grand totals band ----

struct SummaryBandDrawing {
  bool labels = false;  // a label request: no captions, totals or rule
  bool report = true;   // a report output: totals and calculations
  LetteredFont font;
  std::string tally = "Records selected";
  DetailRect total, tallyLabel, line1;
  std::vector<FooterTotal> totals;  // the first-line columns that are not hidden, in column order
  int nItems = 0;
  std::vector<FooterCalculation> calculations;  // caption " : " value
  int height = 0;
  DetailInput columns;
};
SummaryBandDrawing drawSummaryBand(const model::orequest& request, int width, bool shrink, rt::Host& host);
// A grand total calculation's text: its caption, " : " and the value.
std::string summaryCalculationText(const FooterCalculation& c);

// ---- the title band ----

// The height of comments: 17 per line of the text (a line longer than 2048 characters counts as
// several), at least 34.
int commentsHeight(const std::string& text);
// The comments as shown: the notes, trimmed, and " (Show on first page only)" when asked.
std::string shownComments(const model::orequest& request);
// 0 left, 1 right, 2 centred, by CommentsAlign.
int commentsAlignment(const model::orequest& request);

struct TitleBandDrawing {
  bool labels = false;
  std::string name, description, page = "Page 1";
  LetteredFont titleFont, descriptionFont, detailFont;
  bool descriptionGrey = false;
  std::string logoFile;  // the preference's Logo when the style carries one; empty: no logo
  char LogoAlignment = 'C';
  bool commentsShown = false;
  std::string comments;
  int commentsAlign = 0;
  bool customShown = false;
  std::string custom = "Custom Layout Used - the preview may not accurately depict the final output";
  DetailRect lblName, lblDesc, lblHeader, line1, lblPage, lblComments, logo, lblCustom;
  int height = 0;
};
// The band `width` wide; `logoWidth` and `logoHeight` are the logo picture's size (0 when the file is
// missing or holds no picture, which leaves the band without a logo).
TitleBandDrawing drawTitleBand(const model::orequest& request, int width, int logoWidth, int logoHeight,
                               rt::Host& host);
// The logo picture the band shows: the preference's Logo when the style has a logo, else "".
std::string titleLogoFile(const model::orequest& request);

// ---- the page footer band ----

// "Printed on " and, from the launcher, the date in the date format in force and the time as rq_ampm
// gives it; otherwise the date and time in the date-time format in force.
std::string printedOnLine(bool launcher, int64_t nowMillis, const rt::Settings& sets);

struct PageFooterDrawing {
  bool ruleShown = true, printedShown = true, commentsShown = false;
  std::string comments;
  int commentsAlign = 0;
  LetteredFont font;
  DetailRect line1, lblComments, lblPrinted;
  int height = 0;
};
PageFooterDrawing drawPageFooter(const model::orequest& request, int width, const std::string& printed,
                                 rt::Host& host);

}  // namespace workbench
