/*
 * A list box that paints its rows as columns and lets the user move them. Cell 0 is the item's
 * text and the further cells are a string list under a role of their own; the delegate reads both
 * and lays them out by the list's widths. A drag is held in two row numbers from press to release,
 * and both it and the Ctrl+arrow keys end in moveRow, which alone changes the order and reports
 * it.
 */
#include "ui/vx80listbox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>

#include "ui/designerlogic.h"

namespace ui {

namespace {

// The cells of a row past the first, which is the item's text.
constexpr int kCellsRole = Qt::UserRole + 0x580;
// Used for the painted handle as well as for the test whether a press hits it.
constexpr int kMoverWidth = 12;
constexpr int kCellPadding = 3;

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Paints a row as its columns: the mover bar, the back of the row, the picture and each shown cell.
class Vx80ListDelegate : public QStyledItemDelegate {
 public:
  explicit Vx80ListDelegate(vx80listbox* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    QStyle* style = list_->style();
    const int gutter = list_->moverWidth();
    if (gutter > 0) {
      QStyleOptionButton bar;
      bar.initFrom(list_);
      // One pixel is left free above, below and at the right, so that neighbouring handles stay
      // apart: in a row 20 high the bar is 11 by 18.
      bar.rect = QRect(o.rect.left(), o.rect.top() + 1, gutter - 1, o.rect.height() - 2);
      bar.state = QStyle::State_Raised | QStyle::State_Enabled;
      style->drawPrimitive(QStyle::PE_PanelButtonBevel, &bar, p, list_);
    }
    QStyleOptionViewItem rest = o;
    rest.rect = o.rect.adjusted(gutter, 0, 0, 0);
    // Without widths the standard painting draws text and picture, moved right by the gutter.
    if (list_->widths_.empty()) {
      QStyledItemDelegate::paint(p, rest, index);
      return;
    }
    // The back (selection and focus) without text or picture, then the columns over it.
    rest.text.clear();
    // Only the copy loses its picture; the column loop below still draws the one in `o`.
    rest.icon = QIcon();
    rest.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    style->drawControl(QStyle::CE_ItemViewItem, &rest, p, list_);

    const bool enabled = o.state & QStyle::State_Enabled;
    const bool selected = o.state & QStyle::State_Selected;
    // The pen and the clip set below must not carry over to the next row painted with the same
    // painter.
    p->save();
    p->setPen(o.palette.color(enabled ? QPalette::Normal : QPalette::Disabled,
                              selected ? QPalette::HighlightedText : QPalette::Text));
    const QStringList cells = index.data(kCellsRole).toStringList();
    int left = o.rect.left() + gutter;
    for (size_t c = 0; c < list_->widths_.size(); ++c) {
      const int width = list_->widths_[c];
      QRect r(left, o.rect.top(), width, o.rect.height());
      left += width;
      if (width <= 0) continue;
      if (c == 0 && !o.icon.isNull()) {
        // The picture is a square that fits the row. With a decoration height of 16 in a row of 20
        // the side is 16, drawn 2 pixels down, and the cell's remaining area starts 18 pixels
        // further right, before padding.
        const int side = std::min(o.decorationSize.height(), o.rect.height() - 2);
        o.icon.paint(p, QRect(r.left() + 1, r.top() + (r.height() - side) / 2, side, side));
        r.setLeft(r.left() + side + 2);
      }
      // The role's list starts at cell 1, so column 2 reads entry 1. A row with fewer cells than
      // columns paints the rest empty.
      const QString text = c == 0 ? index.data(Qt::DisplayRole).toString()
                                  : (static_cast<int>(c) - 1 < cells.size() ? cells[static_cast<int>(c) - 1] : QString());
      const QRect box = r.adjusted(kCellPadding, 0, -1, 0);
      // Replaces the clip of the column before, so a cell cannot paint into its neighbour.
      p->setClipRect(r.intersected(o.rect));
      p->drawText(box, Qt::AlignVCenter | Qt::AlignLeft, o.fontMetrics.elidedText(text, Qt::ElideRight, box.width()));
    }
    p->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    if (!list_->widths_.empty()) {
      int sum = 0;
      // Hidden columns add nothing: widths 100, 0 and 50 give 150, and 162 with the mover bars.
      for (int w : list_->widths_) sum += std::max(w, 0);
      s.setWidth(sum);
    }
    s.setWidth(s.width() + list_->moverWidth());
    if (list_->fixedRowHeight_ > 0) s.setHeight(list_->fixedRowHeight_);
    return s;
  }

 private:
  vx80listbox* list_;
};

// The view does not own its delegate; the list is also the delegate's parent, which deletes it.
vx80listbox::vx80listbox(QWidget* parent) : vxlistbox(parent) { setItemDelegate(new Vx80ListDelegate(this)); }

int vx80listbox::rowHeight() const {
  if (fixedRowHeight_ > 0) return fixedRowHeight_;
  // An empty list has no row to measure and gives -1; the font's height then stands in, so that
  // the row height stays positive.
  int row = sizeHintForRow(0);
  return row > 0 ? row : fontMetrics().height();
}

void vx80listbox::resizeEvent(QResizeEvent* e) {
  vxlistbox::resizeEvent(e);
  int whole = wholeRowsHeight(height(), rowHeight(), frameWidth());
  // This resize comes back through the same handler; it ends once wholeRowsHeight returns the
  // height it was given.
  if (whole != height()) resize(width(), whole);
}

void vx80listbox::setRowHeight(int pixels) {
  // Negative heights count as 0, the automatic height. The delayed layout makes the view ask the
  // delegate for its sizes again.
  fixedRowHeight_ = std::max(pixels, 0);
  scheduleDelayedItemsLayout();
}

// ---- columns and cells

void vx80listbox::setColumnWidths(std::vector<int> widths) {
  widths_ = std::move(widths);
  scheduleDelayedItemsLayout();
  viewport()->update();
}

int vx80listbox::addRow(const std::vector<std::string>& cells) {
  // Making the item with the list as parent appends it. Cells "a", "b", "c" become the text "a"
  // and the list "b", "c".
  auto* it = new QListWidgetItem(cells.empty() ? QString() : q(cells.front()), this);
  if (cells.size() > 1) {
    QStringList rest;
    for (size_t i = 1; i < cells.size(); ++i) rest << q(cells[i]);
    it->setData(kCellsRole, rest);
  }
  return row(it);
}

std::string vx80listbox::cell(int r, int column) const {
  const QListWidgetItem* it = item(r);
  if (!it || column < 0) return {};
  if (column == 0) return it->text().toStdString();
  const QStringList rest = it->data(kCellsRole).toStringList();
  return column - 1 < rest.size() ? rest[column - 1].toStdString() : std::string();
}

void vx80listbox::setCell(int r, int column, const std::string& text) {
  QListWidgetItem* it = item(r);
  if (!it || column < 0) return;
  if (column == 0) {
    it->setText(q(text));
    return;
  }
  QStringList rest = it->data(kCellsRole).toStringList();
  while (rest.size() < column) rest << QString();
  // The list has been padded with empty cells up to this column: setting column 3 on a row with
  // just cell 0 leaves columns 1 and 2 empty and writes entry 2.
  rest[column - 1] = q(text);
  it->setData(kCellsRole, rest);
}

QRect vx80listbox::cellRect(int r, int column) const {
  const QListWidgetItem* it = item(r);
  if (!it || column < 0) return {};
  const QRect row = visualItemRect(it);
  const int gutter = moverWidth();
  // Without widths cell 0 fills the row beside the handles, and other cells have no place.
  if (widths_.empty()) return column == 0 ? row.adjusted(gutter, 0, 0, 0) : QRect();
  if (column >= static_cast<int>(widths_.size()) || widths_[static_cast<size_t>(column)] <= 0) return {};
  int left = row.left() + gutter;
  // Follows the delegate's layout: with widths 100, 0, 50 and mover bars, column 2 starts 112
  // pixels from the row's left.
  for (int c = 0; c < column; ++c) left += std::max(widths_[static_cast<size_t>(c)], 0);
  return QRect(left, row.top(), widths_[static_cast<size_t>(column)], row.height());
}

// ---- rows

void vx80listbox::setRowSelectable(int r, bool selectable) {
  QListWidgetItem* it = item(r);
  if (!it) return;
  const Qt::ItemFlags on = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  // Both flags change together and the item's other flags stay. Without ItemIsEnabled the row is
  // painted in the disabled colours.
  it->setFlags(selectable ? it->flags() | on : it->flags() & ~on);
}

bool vx80listbox::rowSelectable(int r) const {
  const QListWidgetItem* it = item(r);
  return it && (it->flags() & Qt::ItemIsSelectable) && (it->flags() & Qt::ItemIsEnabled);
}

void vx80listbox::setRowPicture(int r, const QIcon& picture) {
  if (QListWidgetItem* it = item(r)) it->setIcon(picture);
}

QIcon vx80listbox::rowPicture(int r) const {
  const QListWidgetItem* it = item(r);
  return it ? it->icon() : QIcon();
}

// ---- selection

void vx80listbox::setMultiSelect(bool on) {
  setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool vx80listbox::multiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

std::vector<int> vx80listbox::selectedRows() const {
  std::vector<int> rows;
  for (const QListWidgetItem* it : selectedItems()) rows.push_back(row(it));
  // selectedItems() promises no order.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void vx80listbox::setSelectionColor(const QColor& color) {
  QPalette p = palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(g, QPalette::Highlight, color);
    // Lightness runs from 0 to 255. A grey of 200 counts as light and takes the list's text
    // colour; a colour of 128 or less leaves the highlighted text colour alone.
    if (color.lightness() > 128) p.setColor(g, QPalette::HighlightedText, p.color(g, QPalette::Text));
  }
  setPalette(p);
}

QColor vx80listbox::selectionColor() const { return palette().color(QPalette::Active, QPalette::Highlight); }

// ---- mover bars

void vx80listbox::setMoverBars(bool on) {
  moverBars_ = on;
  scheduleDelayedItemsLayout();
  viewport()->update();
}

int vx80listbox::moverWidth() const { return moverBars_ ? kMoverWidth : 0; }

bool vx80listbox::moveRow(int from, int to) {
  // Callers may pass a place outside the list, as Ctrl+Up on row 0 does with -1; it is refused
  // here, before canMove is asked.
  if (from == to || from < 0 || to < 0 || from >= count() || to >= count()) return false;
  if (canMove && !canMove(from, to)) return false;
  {
    // The row's going and coming back is one move, told once below.
    const QSignalBlocker quiet(this);
    QListWidgetItem* it = takeItem(from);
    // `to` is the place after the row has been taken out. Moving A from 0 to 2 in A, B, C, D
    // leaves B, C, D, and the insert gives B, C, A, D. takeItem hands the item to the caller;
    // insertItem gives it back to the list.
    insertItem(to, it);
    clearSelection();
    setCurrentRow(to);
  }
  // Sent after the blocker's scope has ended, since the blocker would mute this signal too.
  emit rowMoved(from, to);
  return true;
}

int vx80listbox::dropRow(const QPoint& at) const {
  if (count() == 0) return -1;
  // Only the height of the mouse counts: x is set just right of the handles, so a drag that strays
  // sideways still finds its row.
  const QModelIndex under = indexAt(QPoint(moverWidth() + 1, at.y()));
  if (under.isValid()) return under.row();
  return at.y() > visualItemRect(item(count() - 1)).bottom() ? count() - 1 : 0;
}

void vx80listbox::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (moverBars_ && e->button() == Qt::LeftButton && at.x() < kMoverWidth) {
    const QModelIndex under = indexAt(at);
    // A press on the handle of a row that cannot be selected starts no drag and goes to the base
    // class.
    if (under.isValid() && rowSelectable(under.row())) {
      // A press on a handle picks the row up.
      dragFrom_ = dragOver_ = under.row();
      // A drag moves one row, so a multiple selection is dropped first.
      clearSelection();
      setCurrentRow(dragFrom_);
      e->accept();
      return;
    }
  }
  vxlistbox::mousePressEvent(e);
}

void vx80listbox::mouseMoveEvent(QMouseEvent* e) {
  // -1 means that no drag is under way, and the base class handles the mouse as usual.
  if (dragFrom_ < 0) return vxlistbox::mouseMoveEvent(e);
  dragOver_ = dropRow(e->position().toPoint());
  viewport()->update();
  e->accept();
}

void vx80listbox::mouseReleaseEvent(QMouseEvent* e) {
  if (dragFrom_ < 0) return vxlistbox::mouseReleaseEvent(e);
  const int from = dragFrom_, to = dropRow(e->position().toPoint());
  // The drag is ended before moveRow, so a repaint during canMove or a rowMoved handler no longer
  // draws the drop line.
  dragFrom_ = dragOver_ = -1;
  viewport()->update();
  e->accept();
  if (to >= 0 && to != from) moveRow(from, to);
}

void vx80listbox::keyPressEvent(QKeyEvent* e) {
  const bool up = e->key() == Qt::Key_Up, down = e->key() == Qt::Key_Down;
  if (moverBars_ && (up || down) && e->modifiers() == Qt::ControlModifier) {
    const int from = currentRow();
    if (from >= 0) moveRow(from, from + (up ? -1 : 1));
    // Accepted even when the row could not move, so the key does not change the current row as
    // well.
    e->accept();
    return;
  }
  vxlistbox::keyPressEvent(e);
}

void vx80listbox::paintEvent(QPaintEvent* e) {
  vxlistbox::paintEvent(e);
  // No line over the dragged row itself, for a release there moves nothing.
  if (dragFrom_ < 0 || dragOver_ < 0 || dragOver_ == dragFrom_) return;
  // Where the row would go: above the row under the mouse when moving up, below it when moving down.
  const QRect r = visualItemRect(item(dragOver_));
  const int y = dragOver_ < dragFrom_ ? r.top() : r.bottom();
  // Opened after the base class has painted, so the line lies over the rows; a scroll area's
  // content is drawn on its viewport, not on the widget.
  QPainter p(viewport());
  p.setPen(QPen(palette().color(QPalette::Text), 2));
  p.drawLine(r.left(), y, r.right(), y);
}

}  // namespace ui

#include "moc_vx80listbox.cpp"
