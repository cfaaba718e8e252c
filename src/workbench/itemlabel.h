#pragma once
// What a column's item label in the live preview does, without its widget: the column menu as a table over
// the user's rights, the request's locks and the column's kind; the changes its entries make (remove, hide
// or show, the line moves, grouping, filtering); and the drops it takes (another label moves its column
// here, rows of the Data Items tab are added here). Every change re-checks the lock of its part, so a
// label drawn before the lock came refuses it all the same. Qt-free.

#include <memory>
#include <string>
#include <vector>

#include "workbench/additem.h"

namespace model {
class crqstitem;
class orequest;
}  // namespace model

namespace workbench {

enum class ColumnEntry {
  Separator,
  Workbench,
  Appearance,
  EditDataItem,
  LinkedReport,
  Remove,
  HideShow,
  MoveLine,
  Group,
  Filter,
  NewDataItem,
};

struct ColumnMenuEntry {
  ColumnEntry entry = ColumnEntry::Separator;
  std::string text;
  char accessKey = 0;  // the letter underlined in the entry, 0 for none
  bool enabled = true;
  bool isDefault = false;  // drawn in bold
};

// The column a label stands for: the column at its position, while that column still carries the data
// item the label was drawn with (nullptr once the request changed under the label).
std::shared_ptr<model::crqstitem> labelColumn(const model::orequest& request, int nItem,
                                              const std::string& dataItem);

// The column menu of the label at position nItem, in its order. An entry that does not apply is disabled,
// one that the rights or a lock forbid is left out (with the separators that would then stand together).
// Empty when the label's column no longer exists.
std::vector<ColumnMenuEntry> columnMenu(const model::orequest& request, int nItem,
                                        const std::string& dataItem, bool workbenchShown);

// Whether the appearance dialog may write the column: not while the data items are locked.
bool appearanceWritable(const model::orequest& request);

// What the request looked like before a menu entry ran: after it, the form set requeries every page when
// the number of columns or this column's Hidden changed.
struct ColumnSnapshot {
  size_t columns = 0;
  bool hidden = false;
};
ColumnSnapshot columnSnapshot(const model::orequest& request, int nItem);
bool columnsChanged(const ColumnSnapshot& before, const model::orequest& request, int nItem);

// "Remove": the column at the position goes (not the first of the same caption). False under the lock.
bool removeColumn(model::orequest& request, int nItem);
// "Hide" / "Show": switches the column's Hidden. False under the lock or without a data item.
bool switchHidden(model::orequest& request, int nItem);

// What follows an entry that the menu's closing carries out: the tab to show (0 none), whether the
// request is copied into the current request values first, and whether the form set requeries.
struct ColumnChange {
  int tab = 0;
  bool refresh = false;
  bool requery = false;
};
// "Group": the sort line on the column's data item is marked grouped (one is added when there is none),
// the column hidden, the Sort/Group tab shown. "Filter": a line on the data item, "Is" "Like", asked at
// run time, and the Filters tab; "Remove Filter": every line on the data item goes. The line moves switch
// Line2. Other entries change nothing here.
ColumnChange afterColumnMenu(model::orequest& request, int nItem, ColumnEntry entry);

// The dragged column moves to the target's position: before it when dragged leftwards, after it when
// dragged rightwards. False when nothing moved (the same column, a position that is gone, the lock).
bool moveColumnOnto(model::orequest& request, int from, int to);
// Rows dropped on the label at `target`: each added through addDataItem and moved to stand before the
// target in the list's order. The first row refused stops the rest. The number added.
int dropItemsOnColumn(model::orequest& request, bool& autoSecondLine, const std::vector<std::string>& names,
                      int target, const OversizedQuestion& ask = oversizedDialog());

// The cue picture of a drag over a label `width` wide at x: the arrow over its left half, the plus over
// its right half (files of the BMPS folder).
const char* dragCue(int x, int width);

}  // namespace workbench
