#pragma once
// The designer's list box (class library vx80base). Its height is always a whole number of rows. A row
// holds cells: the list shows as many columns as it has widths, and the cells past them are values the
// row carries without showing them. A row may be one that cannot be selected (shown greyed), may show a
// picture before its first column, and several rows may be selected at once. With mover bars each row
// has a handle at its left that drags it to another place, and Ctrl+Up and Ctrl+Down move the current
// row by one; the owner may refuse a move through `canMove`.
//
// Rows and columns are counted from 0. Plain QListWidget use still works: an item's text is cell 0.

#include <QIcon>
#include <functional>
#include <string>
#include <vector>

#include "ui/basecontrols.h"

namespace ui {

class vx80listbox : public vxlistbox {
  Q_OBJECT
 public:
  explicit vx80listbox(QWidget* parent = nullptr);
  int rowHeight() const;
  // Rows of a fixed height in pixels; 0 (the default) takes the height from the font and the pictures.
  void setRowHeight(int pixels);

  // ---- columns and cells
  // The widths of the shown columns in pixels; none (the default) shows cell 0 over the whole width.
  void setColumnWidths(std::vector<int> widths);
  const std::vector<int>& columnWidths() const { return widths_; }
  // Appends a row of cells; its number.
  int addRow(const std::vector<std::string>& cells);
  // A cell's text; empty past the row's cells or for a missing row.
  std::string cell(int row, int column) const;
  void setCell(int row, int column, const std::string& text);
  // Where a shown cell is painted, in viewport coordinates; empty for a hidden value or a missing row.
  QRect cellRect(int row, int column) const;

  // ---- rows
  // A row that cannot be selected is greyed and takes no click.
  void setRowSelectable(int row, bool selectable);
  bool rowSelectable(int row) const;
  // The picture shown before the first column; a null icon removes it.
  void setRowPicture(int row, const QIcon& picture);
  QIcon rowPicture(int row) const;

  // ---- selection
  void setMultiSelect(bool on);
  bool multiSelect() const;
  // The selected rows in list order.
  std::vector<int> selectedRows() const;
  // The back colour of selected rows; their text keeps the list's text colour when it is light.
  void setSelectionColor(const QColor& color);
  QColor selectionColor() const;

  // ---- mover bars
  void setMoverBars(bool on);
  bool moverBars() const { return moverBars_; }
  // The width of the handles at the left of the rows; 0 without mover bars.
  int moverWidth() const;
  // Asked before the user's move of a row from one place to another (the row's place afterwards);
  // false refuses it. Unset, every move is allowed.
  std::function<bool(int from, int to)> canMove;
  // Moves a row as the user's drag does: asks canMove, moves the row, makes it current and tells
  // rowMoved. False when nothing moved.
  bool moveRow(int from, int to);

 signals:
  // A row was moved by the user; the row now stands at `to`.
  void rowMoved(int from, int to);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class Vx80ListDelegate;
  // The row under a viewport point for a drop: the last row below every row, the first above them.
  int dropRow(const QPoint& at) const;
  std::vector<int> widths_;
  int fixedRowHeight_ = 0;
  bool moverBars_ = false;
  int dragFrom_ = -1, dragOver_ = -1;
};

}  // namespace ui
