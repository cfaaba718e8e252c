#pragma once
// The items of the live preview through which the user works on a column in place (class library
// vxlivedesign): the item label lblitem of a column (its menu, its double click, the appearance and data
// item dialogs, dragging it onto another label and dropping Data Items rows on it), the heading label
// lblitemheader (a page-header heading or a second-line heading, which passes its clicks on to its item
// label and takes dropped labels) and the column line lnitem. What they do to the request is in
// itemlabel.h.

#include <QFrame>
#include <QPointer>
#include <memory>
#include <string>

#include "ui/designerbases.h"
#include "workbench/itemlabel.h"

class QLabel;
class QMenu;
class QMimeData;

namespace model {
class crqstitem;
class orequest;
}  // namespace model

namespace workbench {

class AppearanceDialog;
class PanelHost;

// The drag of an item label carries the column's position under this type; a drop of any other data,
// or of a label of another request, is refused.
inline constexpr const char* kItemLabelMime = "application/x-kelvane-item-label";

// A widget of a band's drawing that goes with the next drawing. It leaves its band at once (so that a
// search by name finds the new one) and is deleted once the event that redraws has been handled, so that
// a label may redraw the preview from its own menu, double click or drop.
void discardItemWidget(QWidget* widget);

// What the item label and the heading label share: drags taken over the whole surface with the cue of a
// dragged label under the pointer, and the keys (Enter a double click, the menu key the column's menu).
class ItemDropLabel : public ui::lblvxbase {
  Q_OBJECT
 public:
  explicit ItemDropLabel(QWidget* parent = nullptr);

  // Whether a drag is taken (Qt::IgnoreAction when not): `source` is the widget the drag comes from.
  virtual Qt::DropAction dragAction(const QMimeData* data, QObject* source) const = 0;
  // Takes a drop at a point of the label, then the preview is redrawn. False when nothing changed; a drop
  // that is refused changes nothing and redraws nothing.
  virtual bool takeDrop(const QMimeData* data, QObject* source, QPoint at = {}) = 0;
  // The same as dragAction while the drag moves over a point of the label; a dragged item label shows
  // its cue there.
  Qt::DropAction dragOver(const QMimeData* data, QObject* source, QPoint at);
  // The cue picture shown while a label is dragged over this one ("" when none).
  std::string cuePicture() const { return cue_; }

 protected:
  // The column menu over the label, for the menu key.
  virtual void menuKey() = 0;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void hideCue();
  std::string cue_;
  QLabel* cueLabel_ = nullptr;
};

class lblitem : public ItemDropLabel, public ui::ItemClickTarget {
  Q_OBJECT
  Q_PROPERTY(int nItem MEMBER nItem)
  Q_PROPERTY(QString DataItem READ dataItemText WRITE setDataItemText)
 public:
  explicit lblitem(QWidget* parent = nullptr);

  // The column's position in the request's DataItems, from 1.
  int nItem = 0;
  // The column's data item name, trimmed; assigning it makes it the tooltip.
  const std::string& DataItem() const { return dataItem_; }
  void setDataItem(std::string_view name);
  std::shared_ptr<model::orequest> request() const;
  // The application object: the one the band gave, else the request's.
  rt::ObjectRef application() const;

  // A double click: the Data Items tab on both frames, then the appearance.
  void DblClick() override;
  // A right-click: the column menu at the mouse.
  void RightClick() override;
  // The column menu at a point of the screen (the menu key opens it over the label).
  void showColumnMenu(const QPoint& at);
  void FormatClick();
  void EditItem();
  void NewItem();
  // The linked-report dialog for the columns of a data item, then the title band and every page redrawn.
  void EditLinkedReport(const std::string& item, const std::string& linkedReport);

  // The column menu as the label shows it; each action carries its entry (ColumnEntry as an int).
  void fillMenu(QMenu& menu);
  // What choosing an entry does, the after-menu redraw included.
  void choose(ColumnEntry entry);

  // A label of this request moves its column here, rows of a Data Items list are added here.
  Qt::DropAction dragAction(const QMimeData* data, QObject* source) const override;
  bool takeDrop(const QMimeData* data, QObject* source, QPoint at = {}) override;
  // The data a drag of this label carries.
  QMimeData* dragData() const;

 protected:
  void menuKey() override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString dataItemText() const { return QString::fromStdString(dataItem_); }
  void setDataItemText(const QString& name) { setDataItem(name.toStdString()); }
  PanelHost* host() const;
  // The label's column before a dialog opens on it: nullptr (after a redraw) when the column is gone, or
  // when the user cancelled the custom layout's question.
  std::shared_ptr<model::crqstitem> columnForDialog();
  void startDrag();

  std::string dataItem_;
  QPoint pressedAt_;
  bool pressed_ = false;
};

class lblitemheader : public ItemDropLabel {
  Q_OBJECT
  Q_PROPERTY(int nItem MEMBER nItem)
  Q_PROPERTY(QString SourceField MEMBER SourceField)
 public:
  explicit lblitemheader(QWidget* parent = nullptr);

  int nItem = 0;
  // The column property the heading shows: "Header1" or "Header2".
  QString SourceField;
  // The item label the heading stands for; found by the path in cObj while not given.
  void setItem(lblitem* item) { item_ = item; }
  lblitem* item() const;

  // Passed on to the item label.
  void DblClick() override;
  void RightClick() override;
  // A dragged item label moves its column to the heading's column.
  Qt::DropAction dragAction(const QMimeData* data, QObject* source) const override;
  bool takeDrop(const QMimeData* data, QObject* source, QPoint at = {}) override;

 protected:
  void menuKey() override;

 private:
  mutable QPointer<lblitem> item_;
};

// A column line of the detail band: a plain line.
class lnitem : public QFrame {
  Q_OBJECT
 public:
  explicit lnitem(QWidget* parent = nullptr);
};

}  // namespace workbench
