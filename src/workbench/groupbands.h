#pragma once
// The group header and group footer bands of the live preview without their widgets: what each band
// shows for one sort line (the caption, the arrow and the meta line of the header; the caption, the
// automatic totals and the calculations of the footer) and where, as functions of the request and the
// Host's font metrics; the menus of both bands as tables over the user's rights and the sorts and data
// items locks; and the changes their entries make to the sort line, the group's calculations and the
// columns' hidden totals. Qt-free.

#include <memory>
#include <string>
#include <vector>

#include "runtime/host/host.h"
#include "workbench/detaillayout.h"

namespace model {
class crqstcalcline;
class crqstsortline;
class orequest;
}  // namespace model

namespace workbench {

// ---- group header ----

// The band's page and header flags; the meta line lists the ones that are set.
struct GroupFlags {
  bool HideHeader = false, HideFooter = false, NewPage = false, ResetPage = false, NoSplit = false,
       ReprintHeader = false, Skip2Lines = false;
  bool operator==(const GroupFlags&) const = default;
};

// The flags a sort line stores: NoHeader, NoFooter, NewPage, ResetPage and RepeatHeader.
GroupFlags groupFlags(const model::crqstsortline& line);

// The meta line: "(" item ")" and either "Output format does not support groups" (an output that is not a
// report) or the words of the flags that are set.
std::string BldCaption(const std::string& itemName, const std::string& outputType, const GroupFlags& flags);

// The sort line at a position of the request's sorts (nullptr when there is none).
std::shared_ptr<model::crqstsortline> sortLineAt(const model::orequest& request, int position);
// The data item's name of a sort line: its item's, else the caption it was stored with.
std::string groupItemName(const model::crqstsortline& line);

// The number of sort lines after a position, where 0 counts as 1.
int groupRow(int sortCount, int position);

struct GroupHeaderDrawing {
  bool sortOnly = false;  // the plain look of a line that only sorts (light grey italic, no lines)
  std::string title;      // the band's title
  int titleSize = 8;
  std::string caption, tooltip, meta;
  rt::Font font;  // the caption's; bold, italic and underline from the letters
  bool bold = false, italic = false, underline = false, light = false;
  std::string arrow;  // "down.gif" or "up.gif" of the BMPS folder
  DetailRect label, metaLine, image, line1, line2;
  int lineWidth = 1;
  int height = 0;
  GroupFlags flags;
};

GroupHeaderDrawing drawGroupHeader(const model::orequest& request, const model::crqstsortline& line, int row,
                                   int position, int width, rt::Host& host);

// ---- group footer ----

// One automatic total: lblasum<i>, its heading lblhasum<i> and the short line lnhasum<i>.
struct FooterTotal {
  int position = 0;  // the column's, from 1
  bool summed = false;
  bool hidden = false;  // its level is in the column's SubtotalHideOnGroups
  bool line2 = false;
  std::string text, heading, tooltip;
  int align = 0;  // 0 left, 1 right, 2 centred
  DetailRect total, head, line;
  bool operator==(const FooterTotal&) const = default;
};

// One summary calculation: lblsum<k>.
struct FooterCalculation {
  int number = 0;  // its position among the group's calculations, from 1
  std::string caption;
  std::string value;  // "5,432" until a sample gives the engine's value
  int total = 0;      // the band engine's calculation: 1 count, 2 sum, ... (0: none it draws)
  std::string field;  // the data item summed
  DetailRect label;
  std::string text() const { return caption + ": " + value; }
  bool operator==(const FooterCalculation&) const = default;
};

// A calculation line as a band draws it: its number, trimmed caption, the band engine's calculation and
// the field it works on (its own, else its data item's); the value is the caller's.
FooterCalculation calculationOf(const model::crqstcalcline& line, int number);

struct GroupFooterDrawing {
  bool empty = true;  // not grouped, or NoFooter: height 0 and nothing placed
  std::string title;
  std::string caption;
  bool captionShown = false, captionSized = false;  // sized to its text rather than as wide as the band
  rt::Font font;
  bool bold = false, italic = false, underline = false;
  DetailRect label, line1, line2;  // line1 at the bottom, line2 at the top
  int lineWidth = 1;
  std::vector<FooterTotal> totals;  // one per column that is not hidden, in column order
  int nItems = 0;                   // the totals placed
  std::vector<FooterCalculation> calculations;
  int height = 0;
  DetailInput columns;  // the detail band's columns, for placing the totals at another width
  int level = 0;
};

GroupFooterDrawing drawGroupFooter(const model::orequest& request, const model::crqstsortline& line, int row,
                                   int position, int width, bool shrink, rt::Host& host);
// Places the first-line totals under their columns for a band `width` wide, the detail band's own widths
// starting at 5 (the group count times 25 with indented groups); second-line totals keep their place.
void arrangeTotals(std::vector<FooterTotal>& totals, DetailInput& columns, int width);

// Whether "*level*" is among a SubtotalHideOnGroups text.
bool totalHiddenAt(const std::string& hideOnGroups, int level);
// Hides the total of column `position` at `level` (appends the marker) or shows it (removes every marker
// of the level): true when the column exists.
bool hideTotal(model::orequest& request, int position, int level);
bool showTotal(model::orequest& request, int position, int level);

// ---- menus ----

enum class GroupEntry {
  Separator,
  Workbench,
  Heading,  // a disabled heading: "When This Group Changes...", "At End of Group..."
  NewPage,
  ReprintHeader,
  ResetPage,
  HideHeader,
  HideFooter,
  ShowLabel,
  GroupOptions,
  SortOrder,
  Group,
  RemoveGroup,
  RemoveSort,
  RemoveGroupAndSort,
  AddSummary,
  HideShow,
  Modify,
  Remove,
  // The filter and sorts bands' entries.
  RemoveAll,
  ShowAskOnly,
  ShowAllFilters,
  ShowNoFilters,
};

struct GroupMenuEntry {
  GroupEntry entry = GroupEntry::Separator;
  std::string text;
  bool enabled = true;
  bool checkable = false, checked = false;
};

// Whether one of AllowGroupFormatting, AllowGroupCalculations and AllowHide is in force.
bool anyGroupRight(const model::orequest& request);
// Whether group formatting or group calculations are in force (Group Options may open).
bool groupOptionsAllowed(const model::orequest& request);

// The header's caption menu (A) and meta line menu (B) for the sort line at `position`; empty when the
// menu does not open. `flags` are the band's.
std::vector<GroupMenuEntry> headerCaptionMenu(const model::orequest& request, int position, const GroupFlags& flags,
                                              bool workbenchShown);
std::vector<GroupMenuEntry> headerMetaMenu(const model::orequest& request, int position, const GroupFlags& flags,
                                           bool workbenchShown);

// What the band does after a header menu closed.
enum class HeaderAfter { Nothing, MetaLine, Rebuild, GroupOptions };

// Runs an entry of menu A or B on the sort line at `position`; the band's flags follow the sort line.
// Every change checks the sorts lock again.
HeaderAfter afterHeaderMenu(model::orequest& request, int position, GroupFlags& flags, GroupEntry entry,
                            bool metaLine);

// The footer's menus: the band's (`grandTotals` in the grand totals band), the caption label's (empty
// when it does not open), an automatic total's (empty when it does not open; `inFooter` false in the
// grand totals band, where a total is never hidden and has no group options) and a calculation's.
std::vector<GroupMenuEntry> footerBandMenu(const model::orequest& request, bool workbenchShown,
                                           bool grandTotals = false);
std::vector<GroupMenuEntry> footerCaptionMenu(const model::orequest& request, bool captionShown);
std::vector<GroupMenuEntry> totalMenu(const model::orequest& request, bool hidden, bool inFooter,
                                      bool workbenchShown);
std::vector<GroupMenuEntry> calculationMenu(const model::orequest& request, bool workbenchShown);

// Removes calculation `number` of the group at `position` (-1: the request's grand totals): true when one
// went. Refused under the sorts lock.
bool removeCalculation(model::orequest& request, int position, int number);

}  // namespace workbench
