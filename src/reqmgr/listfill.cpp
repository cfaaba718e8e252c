/*
 * Fills the one item model behind a list control's details and list views, and sets up the tree
 * widget used as the action list. setListColumns comes before showListRows, which puts the sort
 * arrow on the heading items made there.
 */
#include "reqmgr/listfill.h"

#include <QListView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include "reqmgr/reqmgrwindow.h"
#include "ui/activex.h"

namespace reqmgr {

void setListColumns(ui::ListView& list) {
  QTreeView* details = list.detailsView();
  QStandardItemModel* model = list.model();
  model->setColumnCount(static_cast<int>(listColumns().size()));
  for (int c = 0; c < static_cast<int>(listColumns().size()); ++c) {
    const ListColumn& column = listColumns()[static_cast<size_t>(c)];
    model->setHorizontalHeaderItem(c, new QStandardItem(QString::fromStdString(translated(column.heading))));
    // A width of 0 marks a column to hide, not one to draw with no width.
    if (column.width == 0) details->setColumnHidden(c, true);
    else details->setColumnWidth(c, column.width);
  }
}

void showListRows(ui::ListView& list, const ListLoad& load, ui::ImageList* small, ui::ImageList* large) {
  QStandardItemModel* model = list.model();
  list.setUpdatesEnabled(false);
  // Removing the rows, rather than clearing the model, keeps the headings and the column count.
  model->removeRows(0, model->rowCount());
  auto icon = [](ui::ImageList* images, std::string_view key) {
    return images ? images->icon(std::string(key)) : QIcon();
  };
  for (const RequestRow& r : load.rows) {
    QList<QStandardItem*> items;
    // The small picture for the lists and details, the large one for the large-icon view.
    QIcon pictures = icon(small, imageKey(r.image));
    const QIcon big = icon(large, imageKey(r.image));
    // One QIcon can hold several sizes, so each view picks the one that suits it. Without a large
    // picture the small one serves alone.
    if (!big.isNull()) pictures.addPixmap(big.pixmap(QSize(32, 32)));
    auto* first = new QStandardItem(pictures, QString::fromStdString(r.text));
    // The request's key sits on the first column's item only; code that starts from another column
    // has to go to column 0 for it.
    first->setData(QString::fromStdString(r.key), Qt::UserRole);
    first->setToolTip(QString::fromStdString(r.tooltip));
    items.push_back(first);
    for (const std::string& sub : r.sub) items.push_back(new QStandardItem(QString::fromStdString(sub)));
    // Items of this model are editable by default, so each cell is switched off.
    for (QStandardItem* item : items) item->setEditable(false);
    model->appendRow(items);
  }
  // Each heading is set again, with an empty icon where there is no arrow, so the arrow of the
  // former sort disappears.
  for (int c = 0; c < model->columnCount(); ++c)
    if (QStandardItem* heading = model->horizontalHeaderItem(c))
      heading->setIcon(c == load.sort.arrowColumn() ? icon(small, load.sort.arrowKey()) : QIcon());
  for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(list.detailsView()),
                               static_cast<QAbstractItemView*>(list.listView())}) {
    // The old selection is cleared first, so a load with a negative `selected` leaves no row
    // highlighted.
    if (v->selectionModel()) v->selectionModel()->clear();
    if (load.selected >= 0) {
      const QModelIndex at = model->index(load.selected, 0);
      v->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      v->scrollTo(at);
    }
  }
  list.setUpdatesEnabled(true);
}

void setUpActionList(QTreeWidget& list, QAbstractItemView::SelectionMode selection) {
  list.setColumnCount(5);
  list.setHeaderHidden(true);
  list.setRootIsDecorated(false);
  list.setFocusPolicy(Qt::StrongFocus);
  list.setSelectionMode(selection);
  list.setSelectionBehavior(QAbstractItemView::SelectRows);
  list.setAllColumnsShowFocus(true);
  list.setEditTriggers(QAbstractItemView::NoEditTriggers);
  // In a scrolling Qt view the drop events arrive at the viewport, not at the outer widget.
  list.viewport()->setAcceptDrops(true);
  list.setDragDropOverwriteMode(false);
  // With this policy the widget shows no menu itself but emits customContextMenuRequested.
  list.setContextMenuPolicy(Qt::CustomContextMenu);
}

}  // namespace reqmgr
