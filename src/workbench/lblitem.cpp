/*
 * Lets the user work on the columns of a report directly on the drawn page: double clicks open
 * dialogs, right clicks open the column menu, and drags move columns or bring in data items.
 * ItemDropLabel handles the drag events and asks its subclasses, through dragAction and takeDrop,
 * what may be dropped and what a drop does; the heading hands its clicks to its item label. A
 * change ends in a redraw that can remove the very label that started it, so the redraw target is
 * fetched beforehand. An item label is checked against its column first, and one that no longer
 * matches only causes a redraw.
 */
#include "workbench/lblitem.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>

#include "model/crqstitem.h"
#include "model/orequest.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/filecase.h"
#include "ui/newobj.h"
#include "ui/showmodal.h"
#include "ui/vx80listbox.h"
#include "workbench/cntpreview.h"
#include "workbench/detailband.h"
#include "workbench/frmvxreport.h"
#include "workbench/itemdialog.h"
#include "workbench/panelcontrols.h"
#include "workbench/vxlinkreport.h"
#include "workbench/vxrepset.h"

namespace workbench {

namespace {


QString q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string trimmed(const std::string& s) {
  return std::string(rt::chars::trim(s));
}

// Null when there is no widget or its window is not the design window; callers then fall back to
// the preview or its band.
vxrepset* formSetOf(QWidget* w) {
  auto* design = dynamic_cast<frmvxreport*>(w ? w->window() : nullptr);
  return design ? design->logic().formSet() : nullptr;
}

// The search begins with the object itself, so a label passed in finds itself; callers looking for
// a container from a label pass its parent().
template <class T>
T* ancestor(QObject* o) {
  for (; o; o = o->parent())
    if (auto* t = qobject_cast<T*>(o)) return t;
  return nullptr;
}

// The redraw after a change, found before the change: the label itself may be gone with the first redraw.
// The form set requeries every page; without one the preview redraws.
struct Redraw {
  vxrepset* set = nullptr;
  // A guarded pointer: it turns null when the preview is destroyed, and the redraw then does
  // nothing.
  QPointer<cntpreview> preview;
  void operator()() const {
    // The form set takes precedence, and the preview is not redrawn separately after it.
    if (set) return set->Requery(0);
    if (preview) preview->Requery(nullptr);
  }
};
Redraw redrawOf(QWidget* w) {
  // Both targets are found through the widget's window and parents, so this has to run while the
  // widget is still in its place.
  return {formSetOf(w), ancestor<cntpreview>(w)};
}

// The dragged item label, when the data is the program's own and comes from a label of this request.
lblitem* draggedLabel(const QMimeData* data, QObject* source, const model::orequest* request) {
  if (!data || !data->hasFormat(kItemLabelMime) || !request) return nullptr;
  auto* label = ancestor<lblitem>(source);
  // Positions mean something only within one request, so a label of another request is refused.
  if (!label || label->request().get() != request) return nullptr;
  bool ok = false;
  const int position = data->data(kItemLabelMime).toInt(&ok);
  // The position in the data must still be the label's own; a label renumbered since the drag
  // began is not accepted.
  return ok && position == label->nItem ? label : nullptr;
}

// The Data Items list a drag comes from (the list or its viewport).
ui::vx80listbox* draggedList(QObject* source) {
  return ancestor<ui::vx80listbox>(source);
}

}  // namespace

void discardItemWidget(QWidget* widget) {
  if (!widget) return;
  // Leaves the screen and its parent at once but is deleted only from the event loop, since the
  // caller may be running inside one of the widget's own event handlers. A missing parent is also
  // how lblitemheader::item() tells an outdated label.
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

// ---- what the item label and the heading share

ItemDropLabel::ItemDropLabel(QWidget* parent) : ui::lblvxbase(parent) {
  // Accepts the focus from the Tab key as well as from a click, without which keyPressEvent would
  // not get the keys.
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
}

Qt::DropAction ItemDropLabel::dragOver(const QMimeData* data, QObject* source, QPoint at) {
  const Qt::DropAction action = dragAction(data, source);
  auto* r = dynamic_cast<model::orequest*>(oRequest.get());
  // Only a dragged label gets a picture. A drag from the Data Items list can be accepted too, but
  // without a cue, so its action is returned all the same.
  if (action == Qt::IgnoreAction || !draggedLabel(data, source, r)) {
    hideCue();
    return action;
  }
  // The picture of the half under the pointer, at that side.
  const std::string wanted = dragCue(at.x(), width());
  if (!cueLabel_) {
    cueLabel_ = new QLabel(this);
    // The cue lies under the pointer on top of this label and must not catch the mouse itself.
    cueLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // Moves come in quick succession, so the picture is loaded only when the pointer changes halves.
  // hideCue clears the name, so the next drag loads it again.
  if (wanted != cue_) {
    cue_ = wanted;
    const QPixmap picture(q(rt::resolveFileCase("BMPS/" + cue_)));
    // Without the picture file a plain "+" or "<" shows the side.
    if (picture.isNull())
      cueLabel_->setText(cue_ == "ADD.BMP" ? "+" : "<");
    else
      cueLabel_->setPixmap(picture);
    cueLabel_->adjustSize();
  }
  // The cue is never higher than the label: 20 in a label of 16 is cut to 16 at top 0, and 12 is
  // centred at top 2.
  const int h = std::min(cueLabel_->height(), height());
  // ADD.BMP sits at the right edge, so a cue 12 wide in a label 100 wide starts at 88; the other
  // picture starts at 0.
  cueLabel_->setGeometry(cue_ == "ADD.BMP" ? width() - cueLabel_->width() : 0, (height() - h) / 2,
                         cueLabel_->width(), h);
  cueLabel_->show();
  cueLabel_->raise();
  return action;
}

void ItemDropLabel::hideCue() {
  if (cueLabel_) cueLabel_->hide();
  cue_.clear();
}

void ItemDropLabel::dragEnterEvent(QDragEnterEvent* event) {
  // Entering is judged like moving, so the action and the cue are right from the first event.
  dragMoveEvent(event);
}

void ItemDropLabel::dragMoveEvent(QDragMoveEvent* event) {
  const Qt::DropAction action = dragOver(event->mimeData(), event->source(), event->position().toPoint());
  if (action == Qt::IgnoreAction) return event->ignore();
  event->setDropAction(action);
  event->accept();
}

void ItemDropLabel::dragLeaveEvent(QDragLeaveEvent* event) {
  hideCue();
  ui::lblvxbase::dragLeaveEvent(event);
}

void ItemDropLabel::dropEvent(QDropEvent* event) {
  hideCue();
  // Asked before takeDrop, which may redraw and change what the answer depends on.
  const bool taken = dragAction(event->mimeData(), event->source()) != Qt::IgnoreAction;
  takeDrop(event->mimeData(), event->source(), event->position().toPoint());
  if (!taken) return event->ignore();
  // The list keeps its rows and the label its column: the redraw shows the change.
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
}

void ItemDropLabel::keyPressEvent(QKeyEvent* event) {
  // Enter does what a double click does and the Menu key opens the menu; neither key goes on to
  // the base class.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return DblClick();
  if (event->key() == Qt::Key_Menu) return menuKey();
  ui::lblvxbase::keyPressEvent(event);
}

// ---- lblitem

lblitem::lblitem(QWidget* parent) : ItemDropLabel(parent) {}

void lblitem::setDataItem(std::string_view name) {
  // Together with nItem this name identifies the column: labelColumn is given both, so a label
  // left from before a change can be recognised.
  dataItem_ = trimmed(std::string(name));
  setToolTipText(dataItem_);
}

std::shared_ptr<model::orequest> lblitem::request() const {
  return std::dynamic_pointer_cast<model::orequest>(oRequest);
}

rt::ObjectRef lblitem::application() const {
  // The label's own application object comes first, then the request's; null when there is
  // neither.
  if (oVX) return oVX;
  auto r = request();
  return r ? r->oKelvane() : nullptr;
}

PanelHost* lblitem::host() const {
  // Null when the window is not a panel host, so the result has to be tested before use.
  return dynamic_cast<PanelHost*>(window());
}

void lblitem::DblClick() {
  DisableTimer();
  if (vxrepset* set = formSetOf(this)) {
    TabFrame& docked = set->Form1()->Tabs();
    // The docked tabs turn to page 2 only when they can be seen and are higher than 50; a
    // collapsed frame is left alone.
    if (docked.frameShown() && docked.frameHeight() > 50 && docked.ActivePage() != 2) docked.setActivePage(2);
    // When the floating view turns to page 2, the docked tabs and the form set's page number
    // follow, hidden or not, so that the three agree.
    if (FloatingView* floating = set->Form2(); floating && floating->Tabs().ActivePage() != 2) {
      floating->Tabs().setActivePage(2);
      docked.setActivePage(2);
      set->setNTabPage(2);
    }
  } else if (auto* band = ancestor<cntpreviewband>(parent())) {
    band->openTab();
  }
  // The page is turned first, then the appearance dialog opens; FormatClick looks the column up
  // again and stops if it is gone.
  FormatClick();
}

void lblitem::RightClick() {
  showColumnMenu(QCursor::pos());
}

void lblitem::showColumnMenu(const QPoint& at) {
  DisableTimer();
  // The menu bar waits for the menu: the design window's timer stops.
  if (auto* design = dynamic_cast<frmvxreport*>(window());
      design && design->Timer1 && design->Timer1->enabled())
    design->Timer1->setEnabled(false);
  auto r = request();
  if (!r) return;
  // The label no longer matches its column, so the page is drawn again instead of offering a menu
  // for the wrong one.
  if (!labelColumn(*r, nItem, dataItem_)) return redrawOf(this)();
  QMenu menu;
  fillMenu(menu);
  // The menu runs its own event loop, in which a redraw can delete this label; the guarded pointer
  // tells whether it still exists.
  QPointer<lblitem> self = this;
  QAction* chosen = ui::showMenu(menu, at);
  if (chosen && self) self->choose(static_cast<ColumnEntry>(chosen->data().toInt()));
}

void lblitem::fillMenu(QMenu& menu) {
  auto r = request();
  if (!r) return;
  for (const ColumnMenuEntry& e : columnMenu(*r, nItem, dataItem_, workbenchShown(this))) {
    if (e.entry == ColumnEntry::Separator) {
      menu.addSeparator();
      continue;
    }
    QString text = q(e.text);
    // The mark goes before the first occurrence of the key: "Hide" with the key "d" becomes
    // "Hi&de". A key that is not in the text leaves the entry unmarked.
    if (e.accessKey)
      if (const qsizetype at = text.indexOf(QChar(e.accessKey)); at >= 0) text.insert(at, '&');
    QAction* a = menu.addAction(text);
    // The entry travels with the action as a number, and showColumnMenu turns it back into a
    // ColumnEntry.
    a->setData(static_cast<int>(e.entry));
    a->setEnabled(e.enabled);
    if (e.isDefault) {
      QFont bold = a->font();
      bold.setBold(true);
      a->setFont(bold);
      menu.setDefaultAction(a);
    }
  }
}

void lblitem::choose(ColumnEntry entry) {
  auto r = request();
  if (!r) return;
  // Copied along with the redraw target, because the steps after the switch must not read members
  // of a label that may be gone.
  const int n = nItem;
  const Redraw redraw = redrawOf(this);
  auto column = labelColumn(*r, n, dataItem_);
  if (!column) return redraw();
  // Taken before the entry runs; the comparison after the switch tells whether the entry really
  // changed something or a dialog was merely cancelled.
  const ColumnSnapshot before = columnSnapshot(*r, n);
  switch (entry) {
    case ColumnEntry::Workbench:
      if (auto* band = ancestor<cntpreviewband>(parent()))
        band->ShowWB();
      else
        ShowWB();
      // Showing the Workbench changes no column, so the comparison and the follow-up steps are
      // skipped.
      return;
    case ColumnEntry::Appearance:
      FormatClick();
      break;
    case ColumnEntry::EditDataItem:
      EditItem();
      break;
    case ColumnEntry::LinkedReport:
      // The dialog links the columns of the column's data item (the caption of a plain column).
      EditLinkedReport(trimmed(column->text("DataItemName")), trimmed(column->text("LinkedReport")));
      break;
    case ColumnEntry::Remove:
      removeColumn(*r, n);
      break;
    case ColumnEntry::HideShow:
      switchHidden(*r, n);
      break;
    case ColumnEntry::NewDataItem:
      NewItem();
      break;
    default:
      break;
  }
  // After the menu: every page again when the columns or this column's Hidden changed; then what the
  // entry does when the menu has closed.
  if (columnsChanged(before, *r, n)) redraw();
  // Works from locals only, since the redraw just before may have removed this label. The request
  // is held by `r`, and a tab is selected only where there is a form set.
  const ColumnChange change = afterColumnMenu(*r, n, entry);
  if (change.refresh) r->refresh();
  if (change.tab && redraw.set) redraw.set->SetTab(change.tab);
  if (change.requery) redraw();
}

std::shared_ptr<model::crqstitem> lblitem::columnForDialog() {
  auto r = request();
  if (!r) return nullptr;
  auto column = labelColumn(*r, nItem, dataItem_);
  if (!column) {
    // After this redraw the label may no longer exist, so callers return at once on null. Null
    // also comes back when the layout warning was not passed.
    redrawOf(this)();
    return nullptr;
  }
  return passLayoutWarning(*r) ? column : nullptr;
}

void lblitem::FormatClick() {
  auto column = columnForDialog();
  if (!column) return;
  // Not null here: columnForDialog gives a column only when there is a request.
  auto r = request();
  openAppearanceDialog(column, r, this, host(), Beside(this, CallerKind::PreviewLabel), appearanceWritable(*r));
}

void lblitem::EditItem() {
  auto column = columnForDialog();
  if (!column) return;
  PanelHost* h = host();
  const std::string name = trimmed(column->text("DataItemName"));
  // A data item dialog that is already open is reused for the new name; a second one is not
  // opened.
  if (ItemDialog* open = h ? h->DictDialog() : nullptr) return open->Requery(name);
  // The band outlives the label, which goes with the next drawing while the dialog may still be open.
  openItemDialog({rt::Value::text(name), rt::Value::object(application()), rt::Value::logical(false)}, parentWidget(),
                 h, Beside(this, CallerKind::PreviewLabel), request());
}

void lblitem::NewItem() {
  auto r = request();
  // A new data item does not depend on this label's column, so only the layout warning is checked.
  if (!r || !passLayoutWarning(*r)) return;
  createDataItem(r, parentWidget(), host(), Beside(this, CallerKind::PreviewLabel));
}

void lblitem::EditLinkedReport(const std::string& item, const std::string& linkedReport) {
  auto r = request();
  if (!r) return;
  // The redraw target and the host are found before the modal dialog, during which the label can
  // disappear.
  const Redraw redraw = redrawOf(this);
  PanelHost* h = host();
  shell::ObjectArgs args{rt::Value::text(item), rt::Value::text(linkedReport)};
  std::unique_ptr<vxlinkreport> dialog = ui::newobjAs<vxlinkreport>("vxlinkreport_rdf", "vxui", args);
  if (!dialog) return;
  dialog->setRequest(r);
  ui::showModal(*dialog);
  // The dialog is gone before the changes are shown and the page is drawn again.
  dialog.reset();
  if (h) h->ShowChanges(true);
  redraw();
}

// ---- dragging and dropping

QMimeData* lblitem::dragData() const {
  auto* data = new QMimeData;
  // The position is written as decimal text, 3 as "3", and draggedLabel reads it back and compares
  // it.
  data->setData(kItemLabelMime, QByteArray::number(nItem));
  return data;
}

void lblitem::startDrag() {
  auto r = request();
  if (!r || !detailEditable(*r) || !labelColumn(*r, nItem, dataItem_)) return;
  // The press has pushed the button down, and the drag takes over the mouse before the release
  // arrives, so the button is raised here.
  Command->setDown(false);
  auto* drag = new QDrag(this);
  drag->setMimeData(dragData());
  const QPixmap picture(q(rt::resolveFileCase("BMPS/DRAGITEM.BMP")));
  drag->setPixmap(picture.isNull() ? grab() : picture);
  // Both actions are offered because item labels answer with a move and headings with a copy. The
  // result is ignored, since the drop target makes the change itself.
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

Qt::DropAction lblitem::dragAction(const QMimeData* data, QObject* source) const {
  auto r = request();
  if (!r || !acceptDrops() || !detailEditable(*r)) return Qt::IgnoreAction;
  // Labels of this request and rows of a Data Items list are both taken as a move; other data is
  // refused.
  if (draggedLabel(data, source, r.get()) || draggedList(source)) return Qt::MoveAction;
  return Qt::IgnoreAction;
}

bool lblitem::takeDrop(const QMimeData* data, QObject* source, QPoint) {
  auto r = request();
  if (!r) return false;
  // Found before the columns change, because the redraw at the end may already remove this label.
  const Redraw redraw = redrawOf(this);
  if (!labelColumn(*r, nItem, dataItem_)) {
    redraw();
    return false;
  }
  if (dragAction(data, source) == Qt::IgnoreAction) return false;
  bool changed = false;
  if (lblitem* dragged = draggedLabel(data, source, r.get())) {
    changed = moveColumnOnto(*r, dragged->nItem, nItem);
  } else if (ui::vx80listbox* list = draggedList(source)) {
    // The Data Items tab's lists carry the data item's name in their third cell.
    std::vector<std::string> names;
    for (int row : list->selectedRows()) names.push_back(list->cell(row, 2));
    // Without a form set there is no shared second-line setting, so this drop starts with false
    // and the value is not kept.
    bool ownSecondLine = false;
    changed =
        dropItemsOnColumn(*r, redraw.set ? redraw.set->AutoSecondLine : ownSecondLine, names, nItem) > 0;
  }
  redraw();
  return changed;
}

void lblitem::menuKey() {
  // The menu opens at the middle of the label, since the mouse may be somewhere else when the key
  // is pressed.
  showColumnMenu(mapToGlobal(rect().center()));
}

void lblitem::focusInEvent(QFocusEvent* event) {
  // The border shows which label has the keyboard and will answer to Enter and the Menu key.
  setBorderStyle(1);
  ui::lblvxbase::focusInEvent(event);
}

void lblitem::focusOutEvent(QFocusEvent* event) {
  setBorderStyle(0);
  ui::lblvxbase::focusOutEvent(event);
}

bool lblitem::eventFilter(QObject* watched, QEvent* event) {
  // The two child widgets receive the mouse, so drags are recognised here. Presses and releases
  // still go on to the base class and clicks keep working.
  if (watched == Command || watched == Label) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        pressed_ = mouse->button() == Qt::LeftButton;
        // Kept in screen coordinates, so the distance does not depend on which child reports the
        // event.
        pressedAt_ = mouse->globalPosition().toPoint();
        break;
      }
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The distance is the sum of both directions: with a start distance of 10, a move of 6
        // across and 4 down begins the drag. Smaller movements remain part of a click.
        if (pressed_ && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->globalPosition().toPoint() - pressedAt_).manhattanLength() >=
                QApplication::startDragDistance()) {
          // Cleared before the drag, which runs its own event loop; later moves of the same press
          // must not start a second one.
          pressed_ = false;
          startDrag();
          return true;
        }
        break;
      }
      case QEvent::MouseButtonRelease:
        pressed_ = false;
        break;
      default:
        break;
    }
  }
  return ui::lblvxbase::eventFilter(watched, event);
}

// ---- lblitemheader

lblitemheader::lblitemheader(QWidget* parent) : ItemDropLabel(parent) {
  setFontBold(true);
}

lblitem* lblitemheader::item() const {
  // A label of an earlier drawing has left its band: the path finds the one drawn now.
  if (!item_ || !item_->parentWidget()) item_ = qobject_cast<lblitem*>(objectAtPath());
  // The label found is remembered for the next call; null when the path leads to no item label,
  // and callers then use the base class.
  return item_;
}

void lblitemheader::DblClick() {
  if (lblitem* i = item()) return i->DblClick();
  ui::lblvxbase::DblClick();
}

void lblitemheader::RightClick() {
  if (lblitem* i = item()) return i->RightClick();
  ui::lblvxbase::RightClick();
}

Qt::DropAction lblitemheader::dragAction(const QMimeData* data, QObject* source) const {
  auto r = std::dynamic_pointer_cast<model::orequest>(oRequest);
  if (!r || !acceptDrops() || !detailEditable(*r) || !draggedLabel(data, source, r.get()))
    return Qt::IgnoreAction;
  // A heading takes only labels, not rows from the list, and answers with a copy where an item
  // label answers with a move.
  return Qt::CopyAction;
}

bool lblitemheader::takeDrop(const QMimeData* data, QObject* source, QPoint) {
  auto r = std::dynamic_pointer_cast<model::orequest>(oRequest);
  // Must come before the move below: a permitted action proves that draggedLabel finds a label,
  // whose nItem is then read without another test.
  if (!r || dragAction(data, source) == Qt::IgnoreAction) return false;
  const Redraw redraw = redrawOf(this);
  const bool moved = moveColumnOnto(*r, draggedLabel(data, source, r.get())->nItem, nItem);
  redraw();
  return moved;
}

void lblitemheader::menuKey() {
  if (lblitem* i = item()) return i->showColumnMenu(mapToGlobal(rect().center()));
  // Reached only without an item label, so RightClick ends in the base class.
  RightClick();
}

// ---- lnitem

lnitem::lnitem(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::HLine);
  setFrameShadow(QFrame::Plain);
}

namespace {

// These static objects register the three classes by name during program start. The factories
// ignore their arguments and create widgets without a parent, so whoever creates one has to place
// it.
const ui::QtClassRegistrar itemRegistrar{"lblitem", "vxlivedesign",
                                         [](shell::ObjectArgs&) -> QObject* { return new lblitem; }};
const ui::QtClassRegistrar headerRegistrar{"lblitemheader", "vxlivedesign",
                                           [](shell::ObjectArgs&) -> QObject* { return new lblitemheader; }};
const ui::QtClassRegistrar lineRegistrar{"lnitem", "vxlivedesign",
                                         [](shell::ObjectArgs&) -> QObject* { return new lnitem; }};

}  // namespace

}  // namespace workbench
