/*
 * Lets the user choose what runs down the rows, across the columns and into the cells of a
 * cross-tab. Items reach an axis by arrow button or by drag: the list packs a row's name into MIME
 * data, a slot emits it, and both ways end in the same setter of logic_. Handlers that alter the
 * request finish with showState, which rewrites the controls from the logic; showing_ marks that
 * time, so that its own writes are not taken for user actions. Requery loads a request, Destroy
 * lets go of the host, and Resize computes the layout.
 */
#include "workbench/cntxtabitems.h"

#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalBlocker>

#include "model/orequest.h"
#include "workbench/panelcontrols.h"
#include "shell/filecase.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

ui::vxcmdbtn* button(QWidget* parent, const char* name, const char* caption, int help = 0) {
  return panelButton(parent, name, caption, help);
}

// A label whose access key leads to `buddy`.
ui::vx80label* label(QWidget* parent, const char* name, const char* text, QWidget* buddy = nullptr) {
  ui::vx80label* l = panelLabel(parent, name, text);
  if (buddy) l->setBuddy(buddy);
  return l;
}

// A help number of 0 means none: vxhelpno then keeps the value it was constructed with.
ui::vxcombobox* dropDown(QWidget* parent, const char* name, int help = 0) {
  auto* c = new ui::vx80combo(parent);
  c->setObjectName(name);
  if (help) c->vxhelpno = rt::Value::number(help);
  return c;
}

// The pair of order buttons of an axis.
QFrame* orderPair(QWidget* parent, const char* name, ui::vxcmdbtn*& ascending, ui::vxcmdbtn*& descending) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(name);
  ascending = button(frame, (std::string(name) + "Ascending").c_str(), "");
  descending = button(frame, (std::string(name) + "Descending").c_str(), "");
  ascending->setIcon(panelPicture("sorthaz.bmp"));
  descending->setIcon(panelPicture("sorthza.bmp"));
  ascending->setToolTip("Ascending");
  descending->setToolTip("Descending");
  // Exclusive by default, so one button of the pair stays pressed and pressing the other releases
  // it.
  auto* group = new QButtonGroup(frame);
  for (ui::vxcmdbtn* b : {ascending, descending}) {
    b->setCheckable(true);
    group->addButton(b);
  }
  ascending->setGeometry(0, 0, 26, 24);
  descending->setGeometry(28, 0, 26, 24);
  // Two buttons of 26 with a gap of 2 make 54, a width that Resize writes out as a number; change
  // both together.
  frame->resize(54, 24);
  return frame;
}

// Rebuilds the box only when its entries differ in number, text or order. The count is compared
// first, which keeps itemText within range. A rebuild loses the current index, so callers set it
// afterwards.
void fill(ui::vxcombobox& box, const std::vector<std::string>& entries) {
  bool same = box.count() == static_cast<int>(entries.size());
  for (size_t i = 0; same && i < entries.size(); ++i) same = box.itemText(static_cast<int>(i)).toStdString() == entries[i];
  if (same) return;
  box.clear();
  for (const std::string& e : entries) box.addItem(q(e));
}

// Gives the first match, or -1 when the entry is missing, which setCurrentIndex takes as "nothing
// selected".
int indexOf(const std::vector<std::string>& list, const std::string& entry) {
  auto it = std::find(list.begin(), list.end(), entry);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

constexpr int kMargin = 6, kRow = 24;

}  // namespace

// ---- the available list and the slots

CrossTabAvailableList::CrossTabAvailableList(QWidget* parent) : ui::vx80listbox(parent) {
  setDragEnabled(true);
  // Rows can be dragged out, but the list accepts no drops, not even its own rows.
  setDragDropMode(QAbstractItemView::DragOnly);
}

// Offering this single format is what lets a slot tell the program's own items from other text.
QStringList CrossTabAvailableList::mimeTypes() const { return {kDataItemMimeType}; }

// Without items the result is null, and Qt then starts no drag. Otherwise the caller owns the
// returned object.
QMimeData* CrossTabAvailableList::mimeData(const QList<QListWidgetItem*>& items) const {
  if (items.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  // Carries the name in column 0 of the first item; further items are ignored. The bytes are
  // copied into a QByteArray, so they outlive the cell's text.
  data->setData(kDataItemMimeType, cell(row(items.front()), 0).c_str());
  return data;
}

// Yields what a drag of row r would carry. The row must exist, because item(r) is null outside the
// list and a list holding one null is not empty.
QMimeData* CrossTabAvailableList::dragData(int r) const { return mimeData({item(r)}); }

// Typing and focus are off, so the text changes when the owning panel sets it, and a drop is the
// way for a user to act on the box directly.
CrossTabSlot::CrossTabSlot(QWidget* parent) : ui::vx80textbox(parent) {
  setReadOnly(true);
  setFocusPolicy(Qt::NoFocus);
  setAcceptDrops(true);
}

// Only a data item of the program's own lists is taken; text from elsewhere is not.
void CrossTabSlot::dragEnterEvent(QDragEnterEvent* e) {
  if (isEnabled() && e->mimeData()->hasFormat(kDataItemMimeType)) e->acceptProposedAction();
  else e->ignore();
}
// Checked again during the move, as Qt asks anew while the pointer travels and the box may have
// been disabled since the drag entered.
void CrossTabSlot::dragMoveEvent(QDragMoveEvent* e) {
  if (isEnabled() && e->mimeData()->hasFormat(kDataItemMimeType)) e->acceptProposedAction();
  else e->ignore();
}
// Leaves the box's own text alone. The name goes out through dropped, and the owner shows the
// result once its logic has dealt with it.
void CrossTabSlot::dropEvent(QDropEvent* e) {
  if (!isEnabled() || !e->mimeData()->hasFormat(kDataItemMimeType)) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  // These are the bytes that mimeData stored, passed on without any conversion of the characters.
  emit dropped(e->mimeData()->data(kDataItemMimeType).toStdString());
}

// ---- the panel

cntxtabitems::cntxtabitems(QWidget* parent)
    : cnttabcontainer(parent),
      lstAvail(new CrossTabAvailableList(this)),
      cboGroup(dropDown(this, "cboGroup", 1101)),
      cboCalcType(dropDown(this, "cboCalcType")),
      cboCalcFld(dropDown(this, "cboCalcFld")),
      cboCalcGroup(dropDown(this, "cboCalcGroup", 1101)),
      txtRows(new CrossTabSlot(this)),
      txtColumns(new CrossTabSlot(this)),
      cmdRows(button(this, "cmdRows", "")),
      cmdColumns(button(this, "cmdColumns", "")),
      cmdRemove(button(this, "cmdRemove", "&Remove", 1118)),
      cmdColRemove(button(this, "cmdColRemove", "&Remove", 1118)),
      optXSort(orderPair(this, "optXSort", optXAscending, optXDescending)),
      optYSort(orderPair(this, "optYSort", optYAscending, optYDescending)),
      chkRowSums(new ui::vxchkbox("Show R&ow Summary", this)),
      chkColSums(new ui::vxchkbox("Show Col&umn Summary", this)),
      lblAvail(label(this, "lblAvail", "&Choose from", lstAvail)),
      lblRows(label(this, "lblRows", "&Down the Rows", cmdRows)),
      lblColumns(label(this, "lblColumns", "&Across the Columns", cmdColumns)),
      lblCell(label(this, "lblCell", "In each Data Cell")),
      lblShow(label(this, "lblShow", "Show t&he", cboCalcType)),
      lblOf(label(this, "lblOf", "o&f", cboCalcFld)),
      lblInstruction(label(this, "lblInstruction", kCrossTabInstruction)) {
  // The labels in the initializer list take controls as buddies. Members are initialized in the
  // order of their declaration, not of this list, so the buddy controls have to be declared ahead
  // of the labels.
  setObjectName("cntxtabitems");
  lstAvail->setObjectName("lstAvail");
  lstAvail->setToolTip("Drag an item to desired row or column");
  lstAvail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtRows->setObjectName("txtRows");
  txtColumns->setObjectName("txtColumns");
  chkRowSums->setObjectName("chkRowSums");
  chkColSums->setObjectName("chkColSums");
  lblInstruction->setWordWrap(true);
  for (ui::vxcmdbtn* b : {cmdRows, cmdColumns}) b->setIcon(panelPicture("rightarrow.bmp"));
  cmdRows->setToolTip("Put the selected item down the rows");
  cmdColumns->setToolTip("Put the selected item across the columns");

  // Row -1 means there is no current row, as after the list is emptied, and leaves the logic's
  // choice as it was. Nothing else on the panel is redrawn here, since the list already shows the
  // new row.
  connect(lstAvail, &QListWidget::currentRowChanged, this, [this](int row) {
    if (showing_ || row < 0) return;
    logic_.chooseAvailable(lstAvail->cell(row, 0));
  });
  // The button places the logic's chosen item, which the list handler above keeps up to date,
  // rather than reading the list again.
  connect(cmdRows, &QPushButton::clicked, this, [this] {
    logic_.setRow(logic_.cDataItem);
    showState();
  });
  connect(cmdColumns, &QPushButton::clicked, this, [this] {
    logic_.setColumn(logic_.cDataItem);
    showState();
  });
  // A drop names its own item, so it does not depend on which row is current in the list.
  connect(txtRows, &CrossTabSlot::dropped, this, [this](const std::string& name) {
    logic_.setRow(name);
    showState();
  });
  connect(txtColumns, &CrossTabSlot::dropped, this, [this](const std::string& name) {
    logic_.setColumn(name);
    showState();
  });
  connect(cmdRemove, &QPushButton::clicked, this, [this] {
    logic_.RemoveItem(1);
    showState();
  });
  connect(cmdColRemove, &QPushButton::clicked, this, [this] {
    logic_.removeColumn();
    showState();
  });
  // True stands for ascending. These calls set a direction instead of flipping it, so clicking the
  // pressed button just asks for the order already in force.
  const std::pair<ui::vxcmdbtn*, std::function<void()>> orders[] = {
      {optXAscending, [this] { logic_.setRowOrder(true); }},
      {optXDescending, [this] { logic_.setRowOrder(false); }},
      {optYAscending, [this] { logic_.setColumnOrder(true); }},
      {optYDescending, [this] { logic_.setColumnOrder(false); }}};
  // The array is local to the constructor, so each handler needs its own copy of the action; a
  // reference would dangle once the constructor returns.
  for (const auto& [b, act] : orders)
    connect(b, &QPushButton::clicked, this, [this, act = act] {
      if (showing_) return;
      act();
      showState();
    });
  // Unlike clicked, toggled also follows a setChecked from code. The showing_ test keeps such a
  // write from being stored as the user's choice.
  connect(chkRowSums, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    logic_.setRowSummary(on);
    showState();
  });
  connect(chkColSums, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    logic_.setColumnSummary(on);
    showState();
  });
  connect(cboGroup, qOverload<int>(&QComboBox::activated), this, [this](int entry) {
    logic_.chooseGroup(entry);
    showState();
  });
  connect(cboCalcType, qOverload<int>(&QComboBox::activated), this, [this](int entry) {
    logic_.CalcTypeValid(entry);
    showState();
  });
  connect(cboCalcFld, qOverload<int>(&QComboBox::activated), this, [this](int entry) {
    logic_.CalcFldValid(entry);
    showState();
  });
  // This choice is handed over as text and not as a position, so -1 has to be filtered out before
  // itemText is read.
  connect(cboCalcGroup, qOverload<int>(&QComboBox::activated), this, [this](int entry) {
    if (entry >= 0) logic_.chooseCalcGroup(cboCalcGroup->itemText(entry).toStdString());
    showState();
  });

  for (ui::BaseControl* c : std::initializer_list<ui::BaseControl*>{
           lstAvail, cboGroup, cmdRows, optXAscending, optXDescending, cmdRemove, cmdColumns, optYAscending,
           optYDescending, cmdColRemove, cboCalcType, cboCalcFld, cboCalcGroup, chkRowSums, chkColSums, txtRows, txtColumns})
    c->init();
  // The tab order runs from the available list through the rows, the columns and the data cell.
  QWidget* order[] = {lstAvail, cboGroup, cmdRows, optXAscending, optXDescending, cmdRemove, cmdColumns,
                      optYAscending, optYDescending, cmdColRemove, cboCalcType, cboCalcFld, cboCalcGroup,
                      chkRowSums, chkColSums};
  // setTabOrder links two widgets at a time, hence the chain from each to the next. The two slots
  // are left out because they take no focus.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  resize(760, 300);
  // Shows the logic's starting state, so the panel is consistent even before the first Requery.
  showState();
}

cntxtabitems::~cntxtabitems() = default;

// Three cases: a model::orequest goes to the base class and the logic; null skips the base class
// but still reaches the logic, so the panel redraws for having no request; an object of another
// type changes nothing.
void cntxtabitems::Requery(rt::ObjectRef request) {
  auto r = std::dynamic_pointer_cast<model::orequest>(request);
  if (request && !r) return;
  if (r) cnttabcontainer::Requery(request);
  logic_.Requery(r);
  showState();
}

void cntxtabitems::Destroy() {
  // Cleared before the base class tears down, so that the logic no longer holds the window during
  // that step.
  logic_.setHost(nullptr);
  cnttabcontainer::Destroy();
}

void cntxtabitems::showState() {
  // A nested call returns at once and leaves the outer one to finish, so one pass writes the
  // controls.
  if (showing_) return;
  showing_ = true;
  const CrossTabItemsLogic& l = logic_;
  {
    // The blockers cover this inner block alone: the lists and check boxes, whose signals would
    // otherwise announce the refill.
    const QSignalBlocker q1(lstAvail), q2(cboGroup), q3(cboCalcType), q4(cboCalcFld), q5(cboCalcGroup), q6(chkRowSums),
        q7(chkColSums);
    // An unchanged list is left standing, which preserves its scroll position and current row.
    bool same = lstAvail->count() == static_cast<int>(l.available.size());
    for (size_t i = 0; same && i < l.available.size(); ++i) same = lstAvail->cell(static_cast<int>(i), 0) == l.available[i];
    if (!same) {
      lstAvail->clear();
      for (const std::string& name : l.available) lstAvail->addRow({name});
    }
    // When the chosen item is not among the available ones, the result is -1 and the current row
    // is not touched.
    const int chosen = indexOf(l.available, l.cDataItem);
    if (chosen >= 0) lstAvail->setCurrentRow(chosen);

    fill(*cboGroup, l.groups);
    cboGroup->setCurrentIndex(indexOf(l.groups, l.cXAxisGroup));
    fill(*cboCalcType, l.calculations);
    cboCalcType->setCurrentIndex(l.calculation);
    fill(*cboCalcFld, l.values);
    // A value list that is not in use shows nothing.
    cboCalcFld->setCurrentIndex(l.valueLists ? l.value : -1);
    fill(*cboCalcGroup, l.calcGroups);
    cboCalcGroup->setCurrentIndex(indexOf(l.calcGroups, l.calcGroup));
    chkRowSums->setChecked(l.rowTotals);
    chkColSums->setChecked(l.columnTotals);
  }
  txtRows->setText(q(l.rowText));
  txtColumns->setText(q(l.columnText));
  // These need no blocker: their handlers listen to clicked, which setChecked does not emit.
  optXAscending->setChecked(l.rowAscending);
  optXDescending->setChecked(!l.rowAscending);
  optYAscending->setChecked(l.columnAscending);
  optYDescending->setChecked(!l.columnAscending);

  // A lock overrides the rest: each control below, apart from the list, needs this as well as any
  // condition of its own.
  const bool open = !l.locked();
  // Browsing stays possible under a lock, as picking a row does not by itself put the item on an
  // axis.
  lstAvail->setEnabled(true);
  cmdRows->setEnabled(open);
  txtRows->setEnabled(open);
  txtColumns->setEnabled(open && l.columnSide);
  cmdColumns->setEnabled(open && l.columnSide);
  chkColSums->setEnabled(open && l.columnSide);
  chkRowSums->setEnabled(open);
  // The frame passes its state on to both buttons inside it.
  optXSort->setEnabled(open && l.rowOrders);
  optYSort->setEnabled(open && l.columnOrders);
  cmdRemove->setEnabled(open && l.rowRemove);
  cmdColRemove->setEnabled(open && l.columnRemove);
  cboGroup->setEnabled(open);
  cboCalcType->setEnabled(open);
  cboCalcFld->setEnabled(open && l.valueLists);
  cboCalcGroup->setEnabled(open && l.valueLists);
  lblInstruction->setText(open ? kCrossTabInstruction : kCrossTabLockedText);
  // Reached on every path past the first test. A return added above without this reset would stop
  // all later redraws.
  showing_ = false;
}

void cntxtabitems::Resize() {
  const int w = width(), h = height();
  // A third of the width, but never under 180, so the minimum applies below a panel width of 540.
  const int availWidth = std::max(w / 3, 180);
  lblAvail->setGeometry(kMargin, kMargin + 3, 80, 18);
  cboGroup->setGeometry(kMargin + 82, kMargin, availWidth - 82, kRow - 2);
  lstAvail->setGeometry(kMargin, kMargin + kRow + 2, availWidth, h - 2 * kMargin - kRow - 2);
  lstAvail->setColumnWidths({availWidth - 2 * lstAvail->frameWidth() - 20});

  const int left = kMargin + availWidth + 12;
  const int slotLeft = left + 34;
  // Leaves room for the order pair (54), the Remove button and the gaps. At width 760 the list is
  // 253 wide, slotLeft is 305 and the slot gets 760 - 305 - 6 - 54 - 8 - 90 = 297; Remove then
  // ends at 752.
  const int slotWidth = std::max(w - slotLeft - kMargin - 54 - 8 - 90, 120);
  lblInstruction->setGeometry(left, kMargin, w - left - kMargin, 34);
  int y = kMargin + 42;
  // Places one axis and moves y down by 18 + 24 + 10 = 52. It captures y by reference, so the
  // order of the calls decides which axis stands on top: y goes from 48 to 100 to 152.
  auto slotRow = [&](ui::vx80label* caption, ui::vxcmdbtn* arrow, CrossTabSlot* box, QFrame* orders, ui::vxcmdbtn* remove) {
    caption->setGeometry(slotLeft, y, slotWidth, 18);
    y += 18;
    arrow->setGeometry(left, y, 28, kRow);
    box->setGeometry(slotLeft, y, slotWidth, kRow);
    orders->move(slotLeft + slotWidth + 6, y);
    remove->setGeometry(slotLeft + slotWidth + 6 + 54 + 6, y, 84, kRow);
    y += kRow + 10;
  };
  slotRow(lblRows, cmdRows, txtRows, optXSort, cmdRemove);
  slotRow(lblColumns, cmdColumns, txtColumns, optYSort, cmdColRemove);
  lblCell->setGeometry(slotLeft, y, slotWidth, 18);
  y += 20;
  lblShow->setGeometry(slotLeft, y + 3, 60, 18);
  cboCalcType->setGeometry(slotLeft + 62, y, 140, kRow - 2);
  lblOf->setGeometry(slotLeft + 210, y + 3, 18, 18);
  // In the 760 example 297 - 230 leaves 67, so the minimum of 120 applies.
  cboCalcFld->setGeometry(slotLeft + 230, y, std::max(slotWidth - 230, 120), kRow - 2);
  y += kRow + 4;
  cboCalcGroup->setGeometry(slotLeft + 230, y, std::max(slotWidth - 230, 120), kRow - 2);
  y += kRow + 12;
  chkRowSums->setGeometry(slotLeft, y, 200, 20);
  chkColSums->setGeometry(slotLeft + 210, y, 200, 20);
}

// The base class handles the event first, and then the controls are laid out for the new size.
void cntxtabitems::resizeEvent(QResizeEvent* event) {
  cnttabcontainer::resizeEvent(event);
  Resize();
}

namespace {

// Runs during static initialisation and ties the class name and library to a factory. The panel is
// made without a parent, so the requester has to give it one or own it.
const ui::QtClassRegistrar registrar{"cntxtabitems", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntxtabitems(); }};

}  // namespace

}  // namespace workbench
