/*
 * Shows and edits the contents of a label: a list to choose from on the left, the label's own rows
 * on the right, and between them the buttons that move items, add marks or hide rows. What the
 * panel knows lives in logic_, and the widgets only mirror it. A click, key, drop or menu entry
 * changes logic_ first, then showState copies the result back into the widgets. While it copies,
 * showing_ and blocked signals keep the widgets' own changes from being taken for the user's.
 * Resize computes the layout by hand from the panel's size, without a Qt layout.
 */
#include "workbench/cntlabelitems.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include "model/lineitems.h"
#include "model/orequest.h"
#include "workbench/itemdialog.h"
#include "workbench/panelcontrols.h"
#include "platform/adminprogram.h"
#include "runtime/error.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/vx80listbox.h"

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

// A separator row stands between two label lines.
const std::string kRule(36, '-');

// Pixels of the hand-made layout. kMiddle is the width of the button column between the lists.
// kBottom is the height kept under them for the indent row and the description row: 24 + 2 for the
// first, 22 for the second, which leaves 10 at the panel's lower edge.
constexpr int kMargin = 5, kTop = 4, kRowHeight = 24, kButtonHeight = 22, kGap = 4, kMiddle = 96, kBottom = 58;

}  // namespace

// The widgets are made in the initializer list; the body sets their properties, connects them and
// calls init on the controls. The closing showState fills them from a logic_ that has no request
// yet, so the panel is consistent before the first Requery.
cntlabelitems::cntlabelitems(QWidget* parent)
    : cnttabcontainer(parent),
      List1(new ui::vx80listbox(this)),
      lstSelected(new ui::vx80listbox(this)),
      cboGroup(new ui::vx80combo(this)),
      cboLabels(new ui::vx80combo(this)),
      cmdSelect(button(this, "cmdSelect", "&Add", 565)),
      cmdNew(button(this, "cmdNew", "&Create")),
      cmdRemove(button(this, "cmdRemove", "&Remove", 566)),
      cmdHide(button(this, "cmdHide", "&Hide")),
      cmdComma(button(this, "cmdComma", "", 567)),
      cmdPeriod(button(this, "cmdPeriod", "", 568)),
      cmdColon(button(this, "cmdColon", "", 569)),
      cmdDash(button(this, "cmdDash", "", 570)),
      cmdSpace(button(this, "cmdSpace", "S&pace", 571)),
      cmdText(button(this, "cmdText", "&Text...", 656)),
      cmdNewLine(button(this, "cmdNewLine", "&New Line", 566)),
      cmdDictionary(button(this, "cmdDictionary", "Edit De&finition...")),
      spnIndent(new ui::vxspinner(this)),
      txtDesc(new ui::vx80textbox(this)),
      lblChoose(label(this, "lblChoose", "Choose from")),
      lblShowHide(label(this, "lblShowHide", "Show/Hide")),
      lblIndent(label(this, "lblIndent", "In&dent")),
      lblLabels(label(this, "lblLabels", "&Label Type")),
      lblDesc(label(this, "lblDesc", "Item Description")),
      lblEntries(label(this, "lblEntries", "Label Items")),
      lblRow(label(this, "lblRow", "Row")),
      lblLocked(label(this, "lblLocked", kLabelItemsLockedText)) {
  setObjectName("cntlabelitems");
  List1->setObjectName("List1");
  lstSelected->setObjectName("lstSelected");
  cboGroup->setObjectName("cboGroup");
  cboLabels->setObjectName("cboLabels");
  spnIndent->setObjectName("spnIndent");
  txtDesc->setObjectName("txtDesc");

  List1->setMultiSelect(true);
  List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  List1->setDragEnabled(true);
  List1->setAcceptDrops(true);
  List1->setDragDropMode(QAbstractItemView::DragDrop);
  lstSelected->vxhelpno = rt::Value::number(572);
  lstSelected->setMoverBars(true);
  lstSelected->setMultiSelect(true);  // Hide and Show act on every selected row
  lstSelected->setDragEnabled(true);
  lstSelected->setAcceptDrops(true);
  lstSelected->setDragDropMode(QAbstractItemView::DragDrop);
  // The list asks the logic before it lets a row be moved, so the rules about which rows may
  // change places stay in one spot. A finished move comes back through rowMoved below.
  lstSelected->canMove = [this](int from, int to) { return logic_.canMove(from, to); };
  // The filter sits on the list and on its viewport because Qt sends them different events: keys
  // arrive at the list, while mouse and drop events arrive at the viewport.
  for (ui::vx80listbox* l : {List1, lstSelected}) {
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    l->installEventFilter(this);
    l->viewport()->installEventFilter(this);
  }
  lblLocked->setStyleSheet("color: #a02020;");
  lblLocked->hide();
  lblChoose->setBuddy(List1);
  // The access keys in "In&dent" and "&Label Type" work only through a buddy, the widget that
  // takes the focus when the key is pressed.
  lblIndent->setBuddy(spnIndent);
  lblLabels->setBuddy(cboLabels);

  cmdComma->setIcon(panelPicture("comma.bmp"));
  cmdPeriod->setIcon(panelPicture("period.bmp"));
  cmdColon->setIcon(panelPicture("colon.bmp"));
  cmdDash->setIcon(panelPicture("dash.bmp"));
  // The picture buttons take their keys from the marks they add.
  cmdComma->setShortcut(QKeySequence("Alt+,"));
  cmdPeriod->setShortcut(QKeySequence("Alt+."));
  cmdColon->setShortcut(QKeySequence("Alt+;"));
  cmdDash->setShortcut(QKeySequence("Alt+-"));

  // Whole numbers only, so the casts to int in the valueChanged handler lose nothing.
  spnIndent->setRange(0, 99);
  spnIndent->setDecimals(0);
  spnIndent->vxhelpno = rt::Value::number(575);
  spnIndent->installEventFilter(this);
  txtDesc->setReadOnly(true);
  txtDesc->setEnabled(false);

  connect(cmdSelect, &QPushButton::clicked, this, [this] { AddItem(); });
  connect(cmdRemove, &QPushButton::clicked, this, [this] { RemoveItem(); });
  // The pattern of the handlers here: change logic_, then let showState redraw from it. Setting a
  // widget directly would last only until the next showState.
  connect(cmdHide, &QPushButton::clicked, this, [this] {
    logic_.HideShow();
    showState();
  });
  connect(cmdNewLine, &QPushButton::clicked, this, [this] {
    logic_.NewLine();
    showState();
  });
  const std::pair<ui::vxcmdbtn*, const char*> marks[] = {{cmdComma, ","}, {cmdPeriod, "."}, {cmdColon, ":"}, {cmdDash, "-"},
                                                         {cmdSpace, " "}};
  for (const auto& [b, mark] : marks) {
    // The mark is copied into a string that the lambda holds by value, because the loop's
    // variables are gone by the time the button is clicked.
    const std::string text = mark;
    connect(b, &QPushButton::clicked, this, [this, text] { AddItem(text); });
  }
  connect(cmdText, &QPushButton::clicked, this, [this] {
    logic_.addTypedText();
    showState();
  });
  connect(cmdNew, &QPushButton::clicked, this, [this] { Create(); });
  connect(cmdDictionary, &QPushButton::clicked, this, [this] { editDefinition(); });

  // This handler sets only the description and does not call showState, so the list's selection is
  // left alone while the user is still extending it.
  connect(List1, &QListWidget::itemSelectionChanged, this, [this] {
    if (showing_) return;
    std::vector<int> rows = List1->selectedRows();
    // The row with the focus shows its description.
    const int current = List1->currentRow();
    // The focused row is moved to the end before the logic sees the rows: with rows 1, 3 and 5
    // selected and the focus on 3, it gets 1, 5, 3. The sort after the call puts availableSelected
    // back into list order.
    if (current >= 0 && std::find(rows.begin(), rows.end(), current) != rows.end()) {
      rows.erase(std::find(rows.begin(), rows.end(), current));
      rows.push_back(current);
    }
    logic_.selectAvailable(rows);
    std::sort(logic_.availableSelected.begin(), logic_.availableSelected.end());
    txtDesc->setText(q(logic_.description));
  });
  connect(List1, &QListWidget::itemDoubleClicked, this, [this] { AddItem(); });
  connect(lstSelected, &QListWidget::currentRowChanged, this, [this](int row) {
    if (showing_) return;
    logic_.selectEntry(row);
    showState();
  });
  // Keeps the whole multiple selection in the logic, from which showState selects the rows again
  // after a refill.
  connect(lstSelected, &QListWidget::itemSelectionChanged, this, [this] {
    if (!showing_) logic_.entriesSelected = lstSelected->selectedRows();
  });
  connect(lstSelected, &QListWidget::itemDoubleClicked, this, [this] { RemoveItem(); });
  // The logic makes the move in its entries too; showState then compares the list with them and
  // refills it if they differ.
  connect(lstSelected, &ui::vx80listbox::rowMoved, this, [this](int from, int to) {
    logic_.moveEntry(from, to);
    showState();
  });
  // A right-click on a row uses that row. Below the last row, the current row is used, which is -1
  // when there is none, so the menu code has to cope with -1.
  connect(List1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex under = List1->indexAt(at);
    showMenu(availableMenu(under.isValid() ? under.row() : List1->currentRow()), List1->viewport()->mapToGlobal(at));
  });
  connect(lstSelected, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex under = lstSelected->indexAt(at);
    showMenu(labelMenu(under.isValid() ? under.row() : lstSelected->currentRow()),
             lstSelected->viewport()->mapToGlobal(at));
  });
  // Qt emits activated only when the user picks an entry, not when showState calls
  // setCurrentIndex. That is why these two handlers need no test of showing_.
  connect(cboLabels, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    logic_.chooseFormat(index);
    showState();
  });
  connect(cboGroup, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    logic_.chooseGroup(index);
    showState();
  });
  // The comparison with logic_.indent stops a value the logic already holds from being set a
  // second time.
  connect(spnIndent, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double value) {
    if (showing_ || static_cast<int>(value) == logic_.indent) return;
    logic_.setIndent(static_cast<int>(value));
    showState();
  });

  for (ui::BaseControl* c : std::initializer_list<ui::BaseControl*>{
           List1, lstSelected, cboGroup, cboLabels, cmdSelect, cmdNew, cmdRemove, cmdHide, cmdComma, cmdPeriod, cmdColon,
           cmdDash, cmdSpace, cmdText, cmdNewLine, cmdDictionary, spnIndent, txtDesc})
    c->init();
  resize(760, 300);
  showState();
}

cntlabelitems::~cntlabelitems() = default;

// An object that is not an orequest is ignored and the panel keeps what it shows. A null request
// goes through to the logic, so that the panel can show the state without one, but the base class
// is not called for it.
void cntlabelitems::Requery(rt::ObjectRef request) {
  auto r = std::dynamic_pointer_cast<model::orequest>(request);
  if (request && !r) return;
  if (r) cnttabcontainer::Requery(request);
  logic_.Requery(r);
  showState();
}

// The logic lets go of its host before the base class takes the panel down, so it cannot reach the
// host during or after that.
void cntlabelitems::Destroy() {
  logic_.setHost(nullptr);
  cnttabcontainer::Destroy();
}

// The panel is redrawn even when nothing was added. The answer is the logic's own, which dropped
// passes on.
bool cntlabelitems::AddItem(const std::optional<std::string>& text) {
  const bool added = logic_.AddItem(text);
  showState();
  return added;
}

bool cntlabelitems::RemoveItem(int row) {
  const bool removed = logic_.RemoveItem(row);
  showState();
  return removed;
}

// The kind "Edit" opens the data item behind the row, and any other kind edits the row's text.
// After "Edit" the host is queried again whether or not the row named an entry.
void cntlabelitems::Modify(int row, const std::string& kind) {
  if (kind == "Edit") {
    // The row can be -1 when the menu was opened with no row under the mouse and none current.
    if (row >= 0 && row < static_cast<int>(logic_.entries.size()))
      EditDataItem(LabelItemsLogic::entryName(logic_.entries[static_cast<size_t>(row)].text));
    if (logic_.host()) logic_.host()->Requery(0);
  } else {
    logic_.EditLabelText(row);
  }
  showState();
}

// ---- showing the state

void cntlabelitems::showList(ui::vx80listbox& list, const std::vector<std::vector<std::string>>& rows,
                             const std::vector<bool>& selectable) {
  // Refilling would lose the scroll position and the selection, so the list is left alone when
  // each cell already shows the right text. Only texts are compared, not the selectable flags;
  // that suits the label list because a separator is recognised by its kRule text.
  bool same = list.count() == static_cast<int>(rows.size());
  for (size_t r = 0; same && r < rows.size(); ++r)
    for (size_t c = 0; same && c < rows[r].size(); ++c) same = list.cell(static_cast<int>(r), static_cast<int>(c)) == rows[r][c];
  if (same) return;
  list.clear();
  for (size_t r = 0; r < rows.size(); ++r) {
    const int n = list.addRow(rows[r]);
    if (!selectable[r]) list.setRowSelectable(n, false);
  }
}

// The one place where the logic's state reaches the widgets. The flag turns away a nested call and
// makes the selection handlers return early, so it must stay set until the last widget has been
// updated.
void cntlabelitems::showState() {
  if (showing_) return;
  showing_ = true;
  const LabelItemsLogic& l = logic_;
  {
    // The blockers last to the end of this block, covering the refills, selections and values set
    // in it. The lists still repaint, because the view listens to its model, whose signals are not
    // blocked.
    const QSignalBlocker quiet1(List1), quiet2(lstSelected), quiet3(cboGroup), quiet4(cboLabels), quiet5(spnIndent);
    std::vector<std::vector<std::string>> rows;
    std::vector<bool> selectable;
    for (const AvailableEntry& e : l.available) {
      rows.push_back({e.name, e.width});
      selectable.push_back(true);
    }
    showList(*List1, rows, selectable);
    List1->clearSelection();
    for (int r : l.availableSelected) List1->item(r)->setSelected(true);
    // NoUpdate moves only the focus. Without it, making a row current could replace the multiple
    // selection that was just restored. The focus goes to the last selected row, the lowest one in
    // the list.
    if (!l.availableSelected.empty()) List1->setCurrentRow(l.availableSelected.back(), QItemSelectionModel::NoUpdate);

    rows.clear();
    selectable.clear();
    for (const LabelEntry& e : l.entries) {
      // A separator shows the rule and an empty line number, and is made unselectable so that a
      // click cannot choose it as an entry.
      rows.push_back(e.separator() ? std::vector<std::string>{kRule, ""} : std::vector<std::string>{e.text, e.lineText()});
      selectable.push_back(!e.separator());
    }
    showList(*lstSelected, rows, selectable);
    if (l.selected >= 0 && l.selected < lstSelected->count()) {
      // The current row is set first because that can reduce the selection to this one row; the
      // other selected rows are added afterwards.
      lstSelected->setCurrentRow(l.selected);
      for (int r : l.entriesSelected)
        if (r >= 0 && r < lstSelected->count()) lstSelected->item(r)->setSelected(true);
    } else {
      lstSelected->clearSelection();
      lstSelected->setCurrentRow(-1);
    }

    if (cboGroup->count() != static_cast<int>(l.groups.size())) {
      cboGroup->clear();
      for (const std::string& g : l.groups) cboGroup->addItem(q(g));
    }
    cboGroup->setCurrentIndex(l.group);
    if (cboLabels->count() != static_cast<int>(l.formats.size())) {
      cboLabels->clear();
      for (const std::string& f : l.formats) cboLabels->addItem(q(f));
    }
    cboLabels->setCurrentIndex(l.format);
    spnIndent->setValue(l.indent);
  }
  txtDesc->setText(q(l.description));

  const bool locked = l.locked();
  // A locked label disables these controls together. The lines after the loop then narrow the rule
  // for two of them, so they must come later: Add also needs something to choose from, and Remove
  // needs a selected entry.
  for (QWidget* w : std::initializer_list<QWidget*>{cmdSelect, cmdRemove, cmdNewLine, cmdComma, cmdPeriod, cmdColon,
                                                    cmdDash, cmdSpace, cmdText, cmdNew, cboLabels, spnIndent})
    w->setEnabled(!locked);
  cmdSelect->setEnabled(!locked && !l.available.empty());
  cmdRemove->setEnabled(!locked && l.selected >= 0);
  cmdHide->setText(q(l.hideCaption()));
  // cmdHide is left out of the loop above because the logic decides for it separately, through
  // hideEnabled.
  cmdHide->setEnabled(l.hideEnabled());
  // The mover bars should be the opposite of locked, so equal values mean a change is due: bars on
  // and locked turns them off, bars off and unlocked turns them on. Otherwise the list is not
  // touched.
  if (lstSelected->moverBars() == locked) lstSelected->setMoverBars(!locked);
  lblLocked->setVisible(locked);

  // What the rights show.
  cboGroup->setVisible(l.showGroupList());
  cmdDictionary->setVisible(l.showEditDefinition());
  cmdNew->setVisible(l.dataItemAccess());
  cmdHide->setVisible(l.hideAllowed());
  lblShowHide->setVisible(l.hideAllowed());
  txtDesc->setVisible(l.showDescription());
  lblDesc->setVisible(l.showDescription());
  showing_ = false;
}

// Two lists of equal width with the button column between them. At the starting size of 760 by
// 300, listTop is 30, listHeight is 300 - 30 - 58 - 4 = 208 and side is (760 - 10 - 96 - 8) / 2 =
// 323. The minimums of 40 and 120 keep the sizes from turning negative in a very small panel.
void cntlabelitems::Resize() {
  const int w = width(), h = height();
  const int listTop = kTop + kRowHeight + 2;
  const int listHeight = std::max(h - listTop - kBottom - kGap, 40);
  const int side = std::max((w - 2 * kMargin - kMiddle - 2 * kGap) / 2, 120);

  lblChoose->setGeometry(kMargin, kTop + 4, 76, 18);
  cboGroup->setGeometry(kMargin + 80, kTop, side - 80, kRowHeight - 2);
  List1->setGeometry(kMargin, listTop, side, listHeight);
  // Room for the vertical scroll bar is taken off even when none is showing, so the columns keep
  // their widths when it appears.
  const int inside = side - 2 * List1->frameWidth() - List1->verticalScrollBar()->sizeHint().width();
  List1->setColumnWidths({inside - 36, 34});

  const int middle = kMargin + side + kGap;
  const int step = kButtonHeight + 3;
  int y = listTop;
  for (ui::vxcmdbtn* b : {cmdSelect, cmdRemove}) {
    b->setGeometry(middle, y, kMiddle, kButtonHeight);
    y += step;
  }
  lblShowHide->setGeometry(middle, y, kMiddle, 16);
  y += 16;
  cmdHide->setGeometry(middle, y, kMiddle, kButtonHeight);
  y += step + 3;
  // The four marks side by side.
  const int mark = (kMiddle - 3 * 2) / 4;
  int x = middle;
  // Each mark button is (96 - 6) / 4 = 22 wide by integer division. Four of them with three gaps
  // of 2 take 94 of the column's 96 pixels.
  for (ui::vxcmdbtn* b : {cmdComma, cmdPeriod, cmdColon, cmdDash}) {
    b->setGeometry(x, y, mark, kButtonHeight);
    x += mark + 2;
  }
  y += step;
  for (ui::vxcmdbtn* b : {cmdSpace, cmdText, cmdNewLine, cmdNew}) {
    b->setGeometry(middle, y, kMiddle, kButtonHeight);
    y += step;
  }

  const int right = middle + kMiddle + kGap;
  // The right list takes whatever is left, including the odd pixel lost when side is halved: at a
  // width of 761, side stays 323 and this becomes 324.
  const int rightWidth = w - kMargin - right;
  lstSelected->setGeometry(right, listTop, rightWidth, listHeight);
  // The 40 pixels are the 36 of the line number column and 4 to spare.
  const int entryWidth = rightWidth - 2 * lstSelected->frameWidth() - lstSelected->moverWidth() - 40;
  lstSelected->setColumnWidths({entryWidth, 36});
  // The headings start after the frame and the mover bars, so they stand over the columns they
  // name.
  const int entriesLeft = right + lstSelected->frameWidth() + lstSelected->moverWidth();
  lblEntries->setGeometry(entriesLeft + 2, kTop + 4, 90, 18);
  lblRow->setGeometry(entriesLeft + entryWidth + 4, kTop + 4, 34, 18);
  lblLocked->setGeometry(entriesLeft + 96, kTop + 4, std::max(entryWidth - 100, 60), 18);

  // As long as the list is above its minimum height this equals h - 58, for example 242 at a
  // height of 300, which puts the description row at 268.
  const int bottom = listTop + listHeight + kGap;
  lblIndent->setGeometry(kMargin, bottom + 4, 46, 18);
  spnIndent->setGeometry(kMargin + 48, bottom, 52, kRowHeight - 2);
  lblLabels->setGeometry(kMargin + 112, bottom + 4, 70, 18);
  cboLabels->setGeometry(kMargin + 184, bottom, std::max(side - 184 + kMiddle, 160), kRowHeight - 2);
  const int descTop = bottom + kRowHeight + 2;
  lblDesc->setGeometry(kMargin, descTop + 4, 100, 18);
  // isVisibleTo gives the right answer even before the panel itself is on screen, when isVisible
  // would still be false. With the button shown at a width of 760, the description is 522 wide and
  // ends at 631, a gap of 4 before the button at 635; without it, the description is 646 wide.
  const int dictWidth = cmdDictionary->isVisibleTo(this) ? 120 : 0;
  txtDesc->setGeometry(kMargin + 104, descTop, w - 2 * kMargin - 104 - dictWidth - (dictWidth ? kGap : 0),
                       kRowHeight - 2);
  cmdDictionary->setGeometry(w - kMargin - 120, descTop, 120, kRowHeight - 2);
}

void cntlabelitems::resizeEvent(QResizeEvent* event) {
  cnttabcontainer::resizeEvent(event);
  Resize();
}

// ---- menus, drops and keys

QMenu* cntlabelitems::menuOf(const std::vector<LabelMenuEntry>& entries,
                             const std::function<void(LabelMenuEntry::Action)>& act) {
  // Each menu action is followed by a redraw, so actions that only change the logic, such as
  // HideShow, need none of their own. The function is captured by value because the choice is made
  // after this call has returned.
  return panelMenu<LabelMenuEntry>(this, entries, [this, act](LabelMenuEntry::Action action) {
    act(action);
    showState();
  });
}

QMenu* cntlabelitems::labelMenu(int row) {
  using A = LabelMenuEntry::Action;
  return menuOf(logic_.labelMenu(row), [this, row](A action) {
    // HideShow takes no row and works on the logic's selection, so the row the menu was opened on
    // has to be selected before any action runs.
    logic_.selectEntry(row);
    if (action == A::Remove) RemoveItem(row);
    else if (action == A::EditText) Modify(row, "Text");
    else if (action == A::EditDataItem) Modify(row, "Edit");
    else if (action == A::HideShow) logic_.HideShow();
  });
}

QMenu* cntlabelitems::availableMenu(int row) {
  using A = LabelMenuEntry::Action;
  return menuOf(logic_.availableMenu(row), [this, row](A action) {
    // The row is tested again when the entry is chosen, since it can be -1 and the list may have
    // been refilled while the menu was open.
    if (action == A::Add) AddItem();
    else if (action == A::EditDataItem && row >= 0 && row < static_cast<int>(logic_.available.size()))
      EditDataItem(logic_.available[static_cast<size_t>(row)].name);
  });
}

// popup returns at once, unlike exec, so nothing has been chosen yet when this ends.
void cntlabelitems::showMenu(QMenu* menu, const QPoint& at) { menu->popup(at); }

// The direction decides the action: from the available list to the label adds, the other way
// removes. The dragged data is not read; the logic goes by its own selection.
bool cntlabelitems::dropped(QObject* source, QObject* target) {
  if (source == List1 && target == lstSelected) return AddItem();
  if (source == lstSelected && target == List1) return RemoveItem();
  return false;
}

bool cntlabelitems::eventFilter(QObject* watched, QEvent* event) {
  const bool onAvailable = watched == List1 || watched == List1->viewport();
  const bool onLabel = watched == lstSelected || watched == lstSelected->viewport();
  if (onAvailable || onLabel) {
    QObject* list = onAvailable ? static_cast<QObject*>(List1) : lstSelected;
    QObject* other = onAvailable ? static_cast<QObject*>(lstSelected) : List1;
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Qt derives the drag enter and drag move events from QDropEvent, so one cast serves both.
        // The source is the list itself and not its viewport, which is why it is compared with the
        // list.
        auto* drag = static_cast<QDropEvent*>(event);
        // Only rows of the other list are taken; a list's own rows move by the mover bars.
        if (drag->source() == other && !logic_.locked()) drag->acceptProposedAction();
        else drag->ignore();
        // Returning true keeps the list's own drag handling out, which would otherwise decide for
        // itself whether to accept the rows.
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() == other) dropped(other, list);
        drop->setDropAction(Qt::IgnoreAction);  // the source list keeps its rows; the refill redraws both
        drop->accept();
        return true;
      }
      // The press and the release are only noted for the logic; break lets the list handle them as
      // usual.
      case QEvent::MouseButtonPress:
        if (onLabel) logic_.lInDrag = true;
        break;
      case QEvent::MouseButtonRelease:
        if (onLabel) logic_.lInDrag = false;
        break;
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Combinations such as Ctrl+Delete are left to the list. So are Insert and Delete on the
        // numeric keypad, which Qt reports with a modifier of their own.
        if (key->modifiers() != Qt::NoModifier) break;
        if (onAvailable && key->key() == Qt::Key_Insert) {
          AddItem();
          return true;
        }
        if (onLabel && key->key() == Qt::Key_Delete) {
          RemoveItem();
          return true;
        }
        break;
      }
      default:
        break;
    }
  }
  if (watched == spnIndent && event->type() == QEvent::FocusIn) spnIndent->selectAll();
  return cnttabcontainer::eventFilter(watched, event);
}

// ---- the data-item dialogs and the administrator program

ItemDialog* cntlabelitems::openDialog(const std::vector<rt::Value>& args, const QWidget* beside) {
  return openItemDialog(args, this, logic_.host(), Beside(beside, CallerKind::Control), logic_.request());
}

// A dictionary dialog the host already has open is pointed at the item instead of opening another.
// The result is then nullptr, as it is without a request, so nullptr does not mean that the item
// is not being shown.
ItemDialog* cntlabelitems::EditDataItem(const std::string& name) {
  PanelHost* host = logic_.host();
  if (host && host->DictDialog()) {
    host->DictDialog()->Requery(name);
    return nullptr;
  }
  auto request = logic_.request();
  if (!request) return nullptr;
  return openDialog({rt::Value::text(name), rt::Value::object(request->oKelvane()), rt::Value::logical(false)}, this);
}

// Nothing is opened without a request or while the label is locked. The new item reaches the logic
// through the callback, not through the returned dialog.
ItemDialog* cntlabelitems::Create() {
  auto request = logic_.request();
  if (!request || logic_.locked()) return nullptr;
  const NewItemDialog made = createDataItem(request, this, logic_.host(), Beside(cmdNew, CallerKind::Control),
                                            [this](const rt::ObjectRef& item) { logic_.expectCreated(item); });
  return made.dialog;
}

void cntlabelitems::editDefinition() {
  // The columns are published first because the administrator program is handed only the key, not
  // the columns themselves.
  logic_.publishColumns();
  plat::runAdminProgram({rt::Value::text("REQUEST DATA ITEMS"), rt::Value::logical(true), rt::Value::text(logic_.cKey)});
}

namespace {

// A static object whose constructor runs at program start, so the panel can be made by its class
// name. It is created without a parent, and whoever asks for it has to place it.
const ui::QtClassRegistrar registrar{"cntlabelitems", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntlabelitems(); }};

}  // namespace

}  // namespace workbench
