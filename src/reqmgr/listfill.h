#pragma once
// Showing a request list in a list control, shared by the two request manager windows: the seven columns
// with the hidden "Real Date", and the rows of a load with their pictures, tooltips, the heading's sort
// arrow and the highlighted row.

#include <QAbstractItemView>

#include "reqmgr/requestlist.h"

class QTreeWidget;

namespace ui {
class ImageList;
class ListView;
}  // namespace ui

namespace reqmgr {

void setListColumns(ui::ListView& list);
// Fills the list; the highlighted row is the load's selected one (the request the table stands on), in
// every view of the control.
void showListRows(ui::ListView& list, const ListLoad& load, ui::ImageList* small, ui::ImageList* large);

// The action list of either window: five columns of rows without branches or a heading, chosen whole
// and never edited, taking drops, with a right-click menu of its own.
void setUpActionList(QTreeWidget& list, QAbstractItemView::SelectionMode selection);

}  // namespace reqmgr
