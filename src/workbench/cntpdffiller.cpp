/*
 * Shows two lists, the available data items and the form's fields, and lets the user pair them by
 * button, double click, key, menu or drag. The steps belong to logic_: a handler passes it the
 * selection or the action, and showState then redraws the lists, texts and buttons from it.
 * showing_ marks that redraw, so the selection handlers ignore changes made by the panel itself.
 * Resize places the controls in a wide or a narrow arrangement, and runs after each redraw because
 * visibility affects the places. The item dialogs and the administrator program are opened from
 * the last methods.
 */
#include "workbench/cntpdffiller.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>

#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "platform/adminprogram.h"
#include "runtime/error.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/vx80listbox.h"
#include "workbench/itemdialog.h"
#include "workbench/labelitems.h"
#include "workbench/lblitem.h"
#include "workbench/panelcontrols.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kMargin = 5, kTop = 4, kRow = 22, kGap = 4, kButtons = 84, kSide = 250, kBottom = 52;
// The right edge of the form-field list in the wide arrangement.
constexpr int kWideRight = kMargin + kSide + kGap + kButtons + kGap + kSide;
// Below this width the narrow arrangement has no room for "Remove".
constexpr int kNarrowest = kMargin + 150 + kGap + kButtons + kGap + 120;

}  // namespace

cntpdffiller::cntpdffiller(QWidget* parent)
    : cnttabcontainer(parent),
      List1(new ui::vx80listbox(this)),
      List2(new ui::vx80listbox(this)),
      cboGroup(new ui::vx80combo(this)),
      txtFileName(new ui::vx80textbox(this)),
      txtDesc(new ui::vx80textbox(this)),
      cmdNewFile(panelButton(this, "cmdNewFile", "...", 1115)),
      cmdAdd(panelButton(this, "cmdAdd", "&Fill", 1116)),
      cmdRemove(panelButton(this, "cmdRemove", "&Clear", 1118)),
      cmdNew(panelButton(this, "cmdNew", "&Create", 1117)),
      cmdDictionary(panelButton(this, "cmdDictionary", "Edit Definition...", 1115)),
      lblHeading(panelLabel(this, "lblHeading", "Available Data Items")),
      lblLength(panelLabel(this, "lblLength", "Length")),
      lblAvailable(panelLabel(this, "lblAvailable", "Group")),
      lblSelected(panelLabel(this, "lblSelected", "Form")),
      lblPlace(panelLabel(this, "lblPlace", "Place Selected Data Items")),
      lblInto(panelLabel(this, "lblInto", "Into Form Fields (length)")),
      lblDesc(panelLabel(this, "lblDesc", "Item Description")),
      lblItemsSel(panelLabel(this, "lblItemsSel", "0")),
      lblItemsSelCap(panelLabel(this, "lblItemsSelCap", "items filled in")),
      lblLocked(panelLabel(this, "lblLocked", "")) {
  setObjectName("cntpdffiller");
  List1->setObjectName("List1");
  List2->setObjectName("List2");
  cboGroup->setObjectName("cboGroup");
  txtFileName->setObjectName("txtFileName");
  txtDesc->setObjectName("txtDesc");
  cboGroup->vxhelpno = rt::Value::number(1101);
  List1->vxhelpno = rt::Value::number(1102);
  List2->vxhelpno = rt::Value::number(1119);
  txtFileName->vxhelpno = rt::Value::number(1175);
  txtDesc->vxhelpno = rt::Value::number(1175);
  txtDesc->setToolTip("displays the description of the selected data item");
  // Both boxes are for display; the form is chosen through cmdNewFile and the description follows
  // the selected item.
  for (ui::vxtextbox* t : {txtFileName, txtDesc}) t->setReadOnly(true);
  lblAvailable->setBuddy(cboGroup);
  lblLocked->setStyleSheet("color: #a02020;");
  lblLocked->hide();

  for (ui::vx80listbox* l : {List1, List2}) {
    l->setMultiSelect(true);
    l->setFocusPolicy(Qt::StrongFocus);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setDragEnabled(true);
    l->setAcceptDrops(true);
    l->setDragDropMode(QAbstractItemView::DragDrop);
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    l->installEventFilter(this);
    // Both the list and its viewport are watched, because Qt sends key presses to the list and
    // drag and drop events to the viewport.
    l->viewport()->installEventFilter(this);
  }
  List2->setColumnWidths({120, 120});

  connect(cmdAdd, &QPushButton::clicked, this, [this] { Fill(); });
  connect(cmdRemove, &QPushButton::clicked, this, [this] { Clear(); });
  connect(cmdNewFile, &QPushButton::clicked, this, [this] { pickForm(); });
  connect(cmdNew, &QPushButton::clicked, this, [this] { Create(); });
  connect(cmdDictionary, &QPushButton::clicked, this, [this] { editDefinition(); });
  connect(cboGroup, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    logic_.chooseGroup(index);
    showState();
  });
  connect(List1, &QListWidget::itemSelectionChanged, this, [this] {
    if (showing_) return;
    std::vector<int> rows = List1->selectedRows();
    // The row with the focus shows its description.
    const int current = List1->currentRow();
    // The focused row is moved to the end, the place showState also reads as the current one. With
    // rows 2, 5 and 7 selected and the focus on 5, the logic gets 2, 7, 5. A focused row that is
    // not selected changes nothing.
    if (auto it = std::find(rows.begin(), rows.end(), current); it != rows.end()) {
      rows.erase(it);
      rows.push_back(current);
    }
    logic_.selectAvailable(rows);
    txtDesc->setText(q(logic_.description));
  });
  connect(List2, &QListWidget::itemSelectionChanged, this, [this] {
    if (showing_) return;
    // Updates just what depends on the selection. A full showState would clear and refill the list
    // whose selection is changing.
    logic_.selectFields(List2->selectedRows());
    txtDesc->setText(q(logic_.description));
    cmdRemove->setEnabled(logic_.removeEnabled);
  });
  connect(List1, &QListWidget::itemDoubleClicked, this, [this] { Fill(); });
  connect(List2, &QListWidget::itemDoubleClicked, this, [this] { Clear(); });
  connect(List1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex under = List1->indexAt(at);
    // A right-click below the last row falls back on the current row, which is -1 when there is
    // none; availableMenu takes that as no item.
    availableMenu(under.isValid() ? under.row() : List1->currentRow())->popup(List1->viewport()->mapToGlobal(at));
  });
  connect(List2, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex under = List2->indexAt(at);
    fieldMenu(under.isValid() ? under.row() : List2->currentRow())->popup(List2->viewport()->mapToGlobal(at));
  });

  // Tab reaches the lists and every button in the order they stand.
  QWidget* order[] = {cboGroup, List1, cmdAdd, cmdRemove, cmdNew, cmdNewFile, List2, cmdDictionary};
  // Each pair links one control to the next, so the loop stops one short of the end: 8 controls
  // give 7 links.
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

  for (ui::BaseControl* c : std::initializer_list<ui::BaseControl*>{List1, List2, cboGroup, txtFileName, txtDesc, cmdNewFile,
                                                                    cmdAdd, cmdRemove, cmdNew, cmdDictionary})
    c->init();
  resize(720, 270);
  // The logic holds no request yet; this first drawing sets the texts, enabled states and places
  // for that case.
  showState();
}

cntpdffiller::~cntpdffiller() = default;

void cntpdffiller::Requery(rt::ObjectRef request) {
  auto r = std::dynamic_pointer_cast<model::orequest>(request);
  // A reference that is no orequest skips the base but still reaches the logic as null, so the
  // panel shows the state without a request and does not go on showing the old one.
  if (r) cnttabcontainer::Requery(request);
  logic_.Requery(r);
  showState();
}

void cntpdffiller::Update() {
  // The name is taken from the box before the logic updates, so that what is shown is what gets
  // used.
  logic_.fileName = txtFileName->text().toStdString();
  logic_.Update();
}

void cntpdffiller::Destroy() {
  // The host is let go before the base tears down, so the logic no longer reaches it from then on.
  logic_.setHost(nullptr);
  cnttabcontainer::Destroy();
}

bool cntpdffiller::Fill() {
  const bool filled = logic_.Fill();
  // Redraws whether or not something was filled, since the logic may have changed its selection or
  // button states either way.
  showState();
  return filled;
}

bool cntpdffiller::Clear() {
  const bool cleared = logic_.Clear();
  showState();
  return cleared;
}

bool cntpdffiller::pickForm() {
  const bool picked = logic_.pickForm();
  showState();
  return picked;
}

// ---- showing the state

void cntpdffiller::showState() {
  // Guards against a nested redraw: a call that arrives while the lists are being rebuilt returns
  // at once, and the outer one finishes the work.
  if (showing_) return;
  showing_ = true;
  const FormFillLogic& l = logic_;
  {
    // Clearing and refilling would otherwise send selection signals for half-built lists. The
    // blockers end with this block, before the texts and buttons are set.
    const QSignalBlocker quiet1(List1), quiet2(List2), quiet3(cboGroup);
    List1->clear();
    for (const FormItemRow& r : l.available) {
      const int n = List1->addRow({r.caption, r.width, r.name, r.widthAgain});
      List1->item(n)->setToolTip(q(r.caption));
    }
    // Rows were added in the order of l.available, so the logic's indexes are also list rows; they
    // must lie within that list.
    for (int r : l.availableSelected) List1->item(r)->setSelected(true);
    // The last selected row becomes the current one. NoUpdate moves the focus without touching the
    // selection, which would otherwise shrink to that single row.
    if (!l.availableSelected.empty()) List1->setCurrentRow(l.availableSelected.back(), QItemSelectionModel::NoUpdate);
    List2->clear();
    for (const FormFieldRow& f : l.fields) {
      const int n = List2->addRow({f.item, f.field});
      List2->item(n)->setToolTip(q(f.field + (f.item.empty() ? "" : " <- " + f.item)));
    }
    for (int r : l.fieldsSelected) List2->item(r)->setSelected(true);
    if (!l.fieldsSelected.empty()) List2->setCurrentRow(l.fieldsSelected.back(), QItemSelectionModel::NoUpdate);
    // The group list is refilled when the number of groups differs; the current group is set in
    // either case.
    if (cboGroup->count() != static_cast<int>(l.groups.size())) {
      cboGroup->clear();
      for (const std::string& g : l.groups) cboGroup->addItem(q(g));
    }
    cboGroup->setCurrentIndex(l.group);
  }
  txtFileName->setText(q(l.fileName));
  txtDesc->setText(q(l.description));
  lblItemsSel->setText(QString::number(l.filledCount));

  // Two separate locks: the item lock stops filling, clearing, creating and dragging, while
  // choosing another form depends on the output lock and on having a request.
  const bool items = l.itemsLocked();
  cmdAdd->setEnabled(l.addEnabled && !items);
  cmdRemove->setEnabled(l.removeEnabled && !items);
  cmdNew->setEnabled(l.newEnabled && !items);
  cmdNewFile->setEnabled(l.request() && !l.outputLocked());
  List1->setDragEnabled(!items);
  List2->setDragEnabled(!items);
  lblLocked->setText(q(l.lockCaption()));
  lblLocked->setVisible(!l.lockCaption().empty());

  // "Length" heads the width column, which only pg_showwidth shows.
  lblLength->setVisible(!l.columnWidths.empty() && l.columnWidths.back() > 0);
  cboGroup->setVisible(l.showGroupList());
  lblAvailable->setVisible(l.showGroupList());
  cmdNew->setVisible(l.dataItemAccess());
  cmdDictionary->setVisible(l.showEditDefinition());
  txtDesc->setVisible(l.showDescription());
  lblDesc->setVisible(l.showDescription());
  // Reset before Resize, which sets button texts and places but no selection. Resize has to follow
  // the setVisible calls above, as it asks which buttons are visible.
  showing_ = false;
  Resize();
}

// The widths of a list's columns: the shown ones share the inner width as the given ones share theirs.
static std::vector<int> fitted(const std::vector<int>& widths, int inner) {
  // Scales by whole-number division, rounding down. Widths 150 and 50 in an inner width of 220
  // become 165 and 55; a column of width 0 stays hidden, and if the total is 0 each column gets 0,
  // which avoids a division by zero.
  int total = 0;
  for (int w : widths) total += w;
  std::vector<int> out;
  for (int w : widths) out.push_back(total > 0 ? w * inner / total : 0);
  return out;
}

void cntpdffiller::Resize() {
  const int w = width(), h = height();
  // The wide arrangement ends at 5 + 250 + 4 + 84 + 4 + 250 = 597 and needs the margin of 5 after
  // it, so it starts at a width of 602. The button texts, and with them the shortcut letters,
  // change at the same point.
  const bool wide = w >= kWideRight + kMargin;
  cmdAdd->setText(wide ? "&Fill" : "&Add");
  cmdRemove->setText(wide ? "&Clear" : "&Remove");
  // The narrow arrangement at its smallest takes 5 + 150 + 4 + 84 + 4 + 120 = 367; below that the
  // button is hidden, and the stacking loop below closes up the gap.
  cmdRemove->setVisible(wide || w >= kNarrowest);

  const int listTop = kTop + 2 * kRow + 6;
  // The lists start at 4 + 44 + 6 = 54. A panel 270 high leaves 270 - 54 - 52 = 164 for them; a
  // very low panel still gets three rows, 66, and the rest runs over the bottom edge.
  const int listHeight = std::max(h - listTop - kBottom, 3 * kRow);
  // Narrow: both lists share what the margins, buttons and gaps leave. A width of 500 gives (500 -
  // 10 - 84 - 8) / 2 = 199 each; the left list never goes under 150.
  const int side = wide ? kSide : std::max((w - 2 * kMargin - kButtons - 2 * kGap) / 2, 150);
  lblHeading->setGeometry(kMargin, kTop, side - 50, 18);
  lblLength->setGeometry(kMargin + side - 48, kTop + kRow + 4, 46, 18);
  lblAvailable->setGeometry(kMargin, kTop + kRow + 4, 40, 18);
  cboGroup->setGeometry(kMargin + 42, kTop + kRow, side - 96, kRow - 2);
  List1->setGeometry(kMargin, listTop, side, listHeight);
  // Room for the vertical scroll bar is always taken off. The horizontal bar is switched off, so
  // columns reaching under the vertical one could not be scrolled into view.
  const int inner1 = side - 2 * List1->frameWidth() - List1->verticalScrollBar()->sizeHint().width();
  List1->setColumnWidths(fitted(logic_.columnWidths.empty() ? std::vector<int>{200, 0} : logic_.columnWidths, inner1));

  const int middle = kMargin + side + kGap;
  int y = listTop;
  for (ui::vxcmdbtn* b : {cmdAdd, cmdRemove, cmdNew}) {
    // isVisibleTo asks whether the button would show once the panel does. isVisible would be false
    // for all of them before the panel is first shown, and none would be placed. A hidden button
    // takes no row, so the next one moves up: 54, 82, 110.
    if (!b->isVisibleTo(this)) continue;
    b->setGeometry(middle, y, kButtons, kRow + 2);
    y += kRow + 6;
  }

  // Wide: the form-field list at its place; narrow: right beside the buttons, as wide as there is room.
  const int right = middle + kButtons + kGap;
  // At a width of 500 the right list starts at 5 + 199 + 4 + 84 + 4 = 296 and gets 500 - 5 - 296 =
  // 199, the same as the left one.
  const int rightWidth = wide ? kSide : std::max(w - kMargin - right, 120);
  lblSelected->setGeometry(right, kTop + 4, 36, 18);
  txtFileName->setGeometry(right + 38, kTop, rightWidth - 38 - 28, kRow - 2);
  cmdNewFile->setGeometry(right + rightWidth - 26, kTop, 26, kRow - 2);
  lblPlace->setGeometry(right, kTop + kRow + 2, rightWidth, 16);
  lblInto->setGeometry(right, kTop + kRow + 16, rightWidth, 16);
  lblLocked->setGeometry(right, listTop + listHeight + 2, rightWidth, 16);
  List2->setGeometry(right, listTop, rightWidth, listHeight);
  const int inner2 = rightWidth - 2 * List2->frameWidth() - List2->verticalScrollBar()->sizeHint().width();
  // The second column takes the odd pixel: 225 splits into 112 and 113.
  List2->setColumnWidths({inner2 / 2, inner2 - inner2 / 2});
  lblItemsSel->setGeometry(right, listTop + listHeight + 18, 28, 16);
  lblItemsSelCap->setGeometry(right + 30, listTop + listHeight + 18, 120, 16);

  const int descTop = listTop + listHeight + 6;
  // The description box ends at the right edge of the buttons, or one gap before cmdDictionary
  // when that is visible. In the wide arrangement the box is 338 wide without the button and 338 -
  // 124 = 214 with it.
  const int dictWidth = cmdDictionary->isVisibleTo(this) ? 120 : 0;
  lblDesc->setGeometry(kMargin, descTop + 4, 100, 18);
  txtDesc->setGeometry(kMargin, descTop + 22, middle + kButtons - kMargin - (dictWidth ? dictWidth + kGap : 0), kRow - 2);
  cmdDictionary->setGeometry(middle + kButtons - dictWidth, descTop + 22, dictWidth, kRow - 2);
}

void cntpdffiller::resizeEvent(QResizeEvent* event) {
  cnttabcontainer::resizeEvent(event);
  Resize();
}

// ---- menus, drops and keys

QMenu* cntpdffiller::menuOf(const std::vector<FormMenuEntry>& entries,
                            const std::function<void(FormMenuEntry::Action)>& act) {
  // The redraw follows each action here, so the callbacks of the two menus change the logic or
  // open a dialog and leave the showing to this wrapper.
  return panelMenu<FormMenuEntry>(this, entries, [this, act](FormMenuEntry::Action action) {
    act(action);
    showState();
  });
}

QMenu* cntpdffiller::availableMenu(int row) {
  using A = FormMenuEntry::Action;
  // The name is copied when the menu is built. popup() returns at once and the action runs later,
  // when the row number may stand for another item. A row outside the list gives an empty name,
  // which Modify ignores.
  const std::string item = row >= 0 && row < static_cast<int>(logic_.available.size()) ? logic_.available[static_cast<size_t>(row)].name : "";
  return menuOf(logic_.availableMenu(row), [this, item](A action) {
    if (action == A::Fill) logic_.Fill();
    else if (action == A::EditDataItem) Modify(item, "Edit");
    else if (action == A::DeleteDataItem) logic_.Delete(item);
  });
}

QMenu* cntpdffiller::fieldMenu(int row) {
  using A = FormMenuEntry::Action;
  const std::string item = row >= 0 && row < static_cast<int>(logic_.fields.size()) ? logic_.fields[static_cast<size_t>(row)].item : "";
  return menuOf(logic_.fieldMenu(row), [this, row, item](A action) {
    if (action == A::Clear) {
      // Clear works on the logic's selection, so the clicked field is selected first; other fields
      // selected in the list are not cleared along with it.
      logic_.selectFields({row});
      logic_.Clear();
    } else if (action == A::ChangeAppearance) {
      Modify(item, "Format");
    } else if (action == A::EditDataItem) {
      Modify(item, "Edit");
    }
  });
}

bool cntpdffiller::dropped(QObject* source, QObject* target) {
  bool changed = false;
  // Only a drop from one list on the other acts: items on fields fill, fields on items clear. Any
  // other pair leaves the logic alone and returns false.
  if (source == List1 && target == List2) changed = logic_.Fill();
  else if (source == List2 && target == List1) changed = logic_.Clear();
  // The host's data items page is loaded again even if nothing changed.
  if (PanelHost* host = logic_.host()) host->Requery(kDataItemsPage);
  showState();
  List1->setFocus();
  return changed;
}

bool cntpdffiller::eventFilter(QObject* watched, QEvent* event) {
  // An event of the list and one of its viewport are treated alike from here on; objects that are
  // neither list go straight to the base.
  const bool onAvailable = watched == List1 || watched == List1->viewport();
  const bool onFields = watched == List2 || watched == List2->viewport();
  if (onAvailable || onFields) {
    QObject* list = onAvailable ? static_cast<QObject*>(List1) : List2;
    QObject* other = onAvailable ? static_cast<QObject*>(List2) : List1;
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves both.
        auto* drag = static_cast<QDropEvent*>(event);
        const bool column = onAvailable && drag->mimeData()->hasFormat(kItemLabelMime);
        // Accepted are a drag from the opposite list and, on the available list, an item label of
        // the live preview. The source is the list itself and not its viewport, which is why it is
        // compared with other. While the items are locked each drag is refused.
        if ((drag->source() == other || column) && !logic_.itemsLocked()) drag->acceptProposedAction();
        else drag->ignore();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The label's data is the column number written as text. This is tested before the
        // list-to-list case and redraws by itself, as it does not pass through dropped().
        if (onAvailable && drop->mimeData()->hasFormat(kItemLabelMime)) {
          logic_.dropColumn(drop->mimeData()->data(kItemLabelMime).toInt());
          showState();
          List1->setFocus();
        } else if (drop->source() == other) {
          dropped(other, list);
        }
        // If the drag ended as a move, Qt's source list would go on to remove its selected rows,
        // although showState has just rebuilt them.
        drop->setDropAction(Qt::IgnoreAction);  // the refill redraws both lists
        drop->accept();
        return true;
      }
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key with a modifier, such as Ctrl+Insert, is left to the list's own handling.
        if (key->modifiers() != Qt::NoModifier) break;
        if (onAvailable && key->key() == Qt::Key_Insert) {
          Fill();
          // Returning true ends the event here, so the list does not see the key as well.
          return true;
        }
        if (onFields && key->key() == Qt::Key_Delete) {
          Clear();
          return true;
        }
        break;
      }
      default:
        break;
    }
  }
  return cnttabcontainer::eventFilter(watched, event);
}

// ---- the dialogs of the live design and the administrator program

void cntpdffiller::Modify(const std::string& item, const std::string& kind) {
  auto request = logic_.request();
  // An empty field has no item, so its name is empty and no dialog opens.
  if (!request || item.empty()) return;
  PanelHost* host = logic_.host();
  const rt::Value app = rt::Value::object(request->oKelvane());
  if (kind == "Edit") {
    // A dictionary dialog the host already has is loaded with the item, so that no second one is
    // opened beside it.
    if (host && host->DictDialog()) return host->DictDialog()->Requery(item);
    openItemDialog({rt::Value::text(item), app, rt::Value::logical(false)}, this, host,
                   Beside(cmdNew, CallerKind::Control), request);
    return;
  }
  // Format: the column whose caption is the item's name.
  auto columns = request->columns();
  std::shared_ptr<model::crqstitem> column;
  // Columns count from 1. The first whose trimmed caption equals the name wins, compared with
  // case; a request without columns or without a match ends below with no dialog.
  for (size_t n = 1; columns && n <= columns->Count() && !column; ++n)
    if (auto c = columns->column(n); c && std::string(shell::text::trimAll(c->text("Caption"))) == item) column = c;
  if (!column) return;
  // The last argument is true while the items are not locked; a lock alone does not keep the
  // dialog from opening.
  openAppearanceDialog(column, request, this, host, Beside(this, CallerKind::Control), !logic_.itemsLocked());
}

void cntpdffiller::Create() {
  auto request = logic_.request();
  // The same conditions that hide or disable cmdNew are tested again, so a call that does not come
  // from the button is held to them too.
  if (!request || logic_.itemsLocked() || !logic_.dataItemAccess()) return;
  createDataItem(request, this, logic_.host(), Beside(cmdNew, CallerKind::Control));
}

void cntpdffiller::editDefinition() {
  // The columns are published before the administrator program starts, so that it can find them.
  // Its second argument tells whether there is at least one column; a missing request or column
  // list counts as none.
  logic_.publishColumns();
  const auto& request = logic_.request();
  const bool columns = request && request->columns() && request->columns()->Count() > 0;
  plat::runAdminProgram({rt::Value::text("REQUEST DATA ITEMS"), rt::Value::logical(columns), rt::Value::text(logic_.cKey)});
}

namespace {

const ui::QtClassRegistrar registrar{"cntpdffiller", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntpdffiller(); }};

}  // namespace

}  // namespace workbench
