/*
 * Shows the state held in tab_ as two lists with their buttons, and turns clicks, keys, menu
 * choices and drops into calls on it. An action changes tab_ first; showTab then refills both
 * lists from it, showButtons sets the controls and arrange places them. While the lists are
 * refilled showing_ is set, so that the selection signals this raises do not write half-filled
 * selections back into tab_. Rows count from 0 in the lists and from 1 in tab_, so rows are
 * shifted by one wherever they pass between the two.
 */
#include "workbench/cntsortfull.h"

#include <QButtonGroup>
#include <algorithm>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>

#include "model/orequest.h"
#include "shell/filecase.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "ui/showmodal.h"
#include "ui/vx80listbox.h"
#include "workbench/frmreqgroupoptions.h"
#include "workbench/panelcontrols.h"
#include "workbench/panelhost.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// A picture of the installation's BMPS folder, found in any letter case; none when it is missing.
QIcon picture(const std::string& file) {
  std::optional<std::string> path = shell::findFile("BMPS\\" + file);
  return path ? QIcon(q(*path)) : QIcon();
}

// Makes either list ready for dragging. With the custom policy Qt only signals a request for a
// context menu, and the constructor answers it with the list's own menu.
ui::vx80listbox* list(QWidget* parent, const char* name, double help) {
  auto* l = new ui::vx80listbox(parent);
  l->setObjectName(name);
  l->vxhelpno = rt::Value::number(help);
  l->setMultiSelect(true);
  l->setDragEnabled(true);
  l->setAcceptDrops(true);
  l->viewport()->setAcceptDrops(true);
  l->setDragDropMode(QAbstractItemView::DragDrop);
  l->setContextMenuPolicy(Qt::CustomContextMenu);
  l->setTextElideMode(Qt::ElideRight);
  return l;
}

// Opens the Group Options dialog on a group, for the window that holds the tab.
void openGroupOptions(const std::shared_ptr<model::orequest>& request, int group, PanelHost* window) {
  // The arguments go by position: the request, the group, then 1. The dialog lives only for this
  // call, and when it cannot be made or did not open nothing is shown. The window is set before
  // the dialog runs, as it is modal from then on.
  shell::ObjectArgs args{rt::Value::object(request), rt::Value::number(group), rt::Value::number(1)};
  std::unique_ptr<frmreqgroupoptions> dialog = ui::newobjAs<frmreqgroupoptions>("frmreqgroupoptions_rdf", "vxui", args);
  if (!dialog || !dialog->opened()) return;
  if (window) dialog->setWindow(window);
  ui::showModal(*dialog);
}

constexpr int kMargin = 5, kGap = 8, kButtonWidth = 84, kButtonHeight = 25, kLabelHeight = 18, kSideWidth = 110;

// What a direction button shows when the installation lacks its picture.
QString pictureText(const std::string& file) {
  // Built on the first call and kept. A file that is not in the table gives an empty text.
  static const std::vector<std::pair<std::string, const char*>> texts = {
      {"sorthaz.bmp", "A-Z"}, {"sorthza.bmp", "Z-A"}, {"sortvaz.bmp", "A-Z"}, {"sortvza.bmp", "Z-A"},
      {"sortv19.bmp", "1-9"}, {"sortv91.bmp", "9-1"}, {"sortvjd.bmp", "J-D"}, {"sortvdj.bmp", "D-J"}};
  for (const auto& [name, text] : texts)
    if (name == file) return text;
  return {};
}

// Shows either the picture or the text, and clears the other. Without its file "sortv91.bmp" the
// button reads "9-1"; once a picture is found the text is emptied so that it does not stand beside
// it.
void showPicture(QPushButton* b, const std::string& file) {
  QIcon icon = picture(file);
  b->setIcon(icon);
  b->setText(icon.isNull() ? pictureText(file) : QString());
}

}  // namespace

cntsortfull::cntsortfull(QWidget* parent)
    : cnttabcontainer(parent),
      lblCombo(panelLabel(this, "lblCombo", "Choose from")),
      lblSelected(panelLabel(this, "lblSelected", "Current Sort/Group Sequence:")),
      lblSort(panelLabel(this, "lblSort", "Sort Order")),
      lblGroups(panelLabel(this, "lblGroups", "Group/Ungroup")),
      lblNoGroups(panelLabel(this, "lblNoGroups", "")),
      lblLocked(panelLabel(this, "lblLocked", kSortsLockedNote)),
      Combo1(new ui::vxcombobox(this)),
      List1(list(this, "List1", 1302)),
      List2(list(this, "List2", 1305)),
      cmdAdd(panelButton(this, "cmdAdd", "\\<Add", 1303)),
      cmdRemove(panelButton(this, "cmdRemove", "R\\<emove", 1304)),
      cmdAscending(panelButton(this, "cmdAscending", "", 0)),
      cmdDescending(panelButton(this, "cmdDescending", "", 0)),
      cmdGroup(panelButton(this, "cmdGroup", "\\<Group", 1310)),
      cmdOptions(panelButton(this, "cmdOptions", "Group Opt\\<ions...", 1311)),
      optSort(new QButtonGroup(this)),
      Timer1(new ui::vxtimer(this)) {
  setObjectName("cntsortfull");
  Timer1->setObjectName("Timer1");
  Timer1->setEnabled(false);
  Timer1->setInterval(100);
  // Fires once per start: it turns itself off before it shows the list, and arrange turns it on
  // again when the list is next due back.
  connect(Timer1, &ui::vxtimer::timer, this, [this] {
    Timer1->setEnabled(false);
    List1->show();
  });
  Combo1->setObjectName("Combo1");
  Combo1->vxhelpno = rt::Value::number(1301);
  lblCombo->setBuddy(Combo1);
  lblNoGroups->setWordWrap(true);
  lblNoGroups->hide();
  lblLocked->setWordWrap(true);
  lblLocked->hide();
  List2->setMoverBars(true);
  List2->canMove = [this](int from, int to) { return tab_.line(from + 1) && tab_.line(to + 1) && !tab_.locked(); };
  // Both the list and its viewport are watched, because keys arrive at the list and drags at the
  // viewport; eventFilter treats the two as one.
  for (ui::vx80listbox* l : {List1, List2}) {
    l->installEventFilter(this);
    l->viewport()->installEventFilter(this);
  }
  cmdAscending->setToolTip("Sort in ascending order");
  cmdDescending->setToolTip("Sort in descending order");
  showPicture(cmdAscending, "sorthaz.bmp");
  showPicture(cmdDescending, "sorthza.bmp");
  for (ui::vxcmdbtn* b : {cmdAscending, cmdDescending}) b->setCheckable(true);
  // The group is exclusive, so checking one direction unchecks the other and showButtons need set
  // only the one that holds.
  optSort->addButton(cmdAscending, 1);
  optSort->addButton(cmdDescending, 2);
  optSort->setExclusive(true);
  cmdGroup->setEnabled(false);
  cmdOptions->setEnabled(false);

  // The logic reaches the screen through these two hooks: one opens the options dialog for it, the
  // other redraws the panel when the logic reports a change by itself.
  tab_.openOptions = openGroupOptions;
  tab_.changed = [this] { showTab(); };

  // Wraps a step so that the panel is redrawn after it. The step is copied into the slot, since
  // the local it came from is gone when the signal arrives.
  auto act = [this](auto step) {
    return [this, step] {
      step();
      showTab();
    };
  };
  connect(cmdAdd, &QPushButton::clicked, this, act([this] { tab_.add(); }));
  connect(cmdRemove, &QPushButton::clicked, this, act([this] { tab_.remove(); }));
  connect(cmdGroup, &QPushButton::clicked, this, act([this] { tab_.group(); }));
  connect(cmdOptions, &QPushButton::clicked, this, act([this] { tab_.options(); }));
  connect(cmdAscending, &QPushButton::clicked, this, act([this] { tab_.setOrder(true); }));
  connect(cmdDescending, &QPushButton::clicked, this, act([this] { tab_.setOrder(false); }));
  connect(List1, &QListWidget::itemDoubleClicked, this, act([this] { tab_.add(); }));
  connect(List2, &QListWidget::itemDoubleClicked, this, act([this] { tab_.remove(); }));
  // The activated signal comes only from the user's choice, not from setCurrentIndex, so showTab
  // can refill the box without landing here.
  connect(Combo1, &QComboBox::activated, this, [this](int index) {
    tab_.chooseFrom(index + 1);
    showTab();
  });
  connect(List1, &QListWidget::itemSelectionChanged, this, [this] {
    if (!showing_) tab_.selectAvailable(selectedRows(List1));
  });
  // Refreshes the buttons alone; a full showTab would clear and refill the list in the middle of
  // the user's selection.
  connect(List2, &QListWidget::itemSelectionChanged, this, [this] {
    if (showing_) return;
    std::vector<int> rows = selectedRows(List2);
    // The current row leads the selection.
    const int current = List2->currentRow() + 1;
    // With rows 1, 3 and 4 selected and row 3 current, tab_ receives 3, 1, 4. A current row that
    // is not selected leaves the order as it was.
    if (auto at = std::find(rows.begin(), rows.end(), current); current > 0 && at != rows.end()) {
      rows.erase(at);
      rows.insert(rows.begin(), current);
    }
    tab_.selectSorts(rows);
    showButtons();
  });
  connect(List2, &ui::vx80listbox::rowMoved, this, [this](int from, int to) {
    tab_.move(from + 1, to + 1);
    showTab();
  });
  // The position is relative to the viewport, hence the mapping through it. The call to popup
  // returns at once, and the menu deletes itself on closing.
  connect(List1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { availableMenu()->popup(List1->viewport()->mapToGlobal(at)); });
  connect(List2, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { selectedMenu()->popup(List2->viewport()->mapToGlobal(at)); });
  resize(640, 220);
}

// A null request, or an object of another type, means reading again the request already held; with
// none held nothing happens. Only a real request reaches the base, so the held one is not replaced
// by null.
void cntsortfull::Requery(rt::ObjectRef request) {
  auto r = std::dynamic_pointer_cast<model::orequest>(request);
  if (!r && !tab_.oRequest) return;
  if (r) cnttabcontainer::Requery(request);
  if (r)
    tab_.Requery(r);
  else
    tab_.Requery();
  showTab();
}

// The request is referred to from both tab_ and the base, so both must let go for the panel to
// stop holding it. A later Requery with null then returns at once.
void cntsortfull::Destroy() {
  tab_.oRequest.reset();
  cnttabcontainer::Destroy();
}

// Gives the selected rows counted from 1: rows 0 and 2 of the list come back as 1 and 3.
std::vector<int> cntsortfull::selectedRows(const ui::vx80listbox* l) const {
  std::vector<int> rows;
  for (int r : l->selectedRows()) rows.push_back(r + 1);
  return rows;
}

// Rebuilds everything from tab_, so anything the user did must have been handed to tab_ before
// this runs or it is lost.
void cntsortfull::showTab() {
  showing_ = true;
  Combo1->clear();
  for (const std::string& e : tab_.comboEntries) Combo1->addItem(q(e));
  // An index of 0 in tab_ becomes -1, which leaves the box without a choice.
  Combo1->setCurrentIndex(tab_.comboIndex - 1);
  lblCombo->setText(q(tab_.comboCaption));

  List1->clear();
  for (const std::string& a : tab_.available) List1->addRow({a});
  for (int r : tab_.availableSelected)
    if (r >= 1 && r <= List1->count()) List1->item(r - 1)->setSelected(true);
  // NoUpdate moves the current row without touching the selection just made; the plain call could
  // reduce it to one row.
  if (!tab_.availableSelected.empty()) List1->setCurrentRow(tab_.availableSelected.front() - 1, QItemSelectionModel::NoUpdate);

  List2->clear();
  for (const SortRow& s : tab_.selected) {
    const int row = List2->addRow({s.caption, s.fieldType});
    List2->setRowPicture(row, picture(s.picture));
  }
  // The current row is set first because setting it may change the selection; the remaining
  // selected rows are added after it.
  if (tab_.current > 0) List2->setCurrentRow(tab_.current - 1);
  for (int r : tab_.selectedRows)
    if (r >= 1 && r <= List2->count()) List2->item(r - 1)->setSelected(true);
  // A row too long for the list shows whole in its tip.
  for (ui::vx80listbox* l : {List1, List2})
    for (int r = 0; r < l->count(); ++r) l->item(r)->setToolTip(l->item(r)->text());

  // Cleared only when both lists are complete. The layout is then done again, since tab_ may now
  // want the combo box shown or hidden.
  showing_ = false;
  showButtons();
  Resize();
}

// Sets the controls from tab_ without touching the lists, so it can run while a selection is being
// made. Remove and the directions need a current sort line and no lock; for Add, Group and Options
// the answer of tab_ is taken as it is.
void cntsortfull::showButtons() {
  const bool locked = tab_.locked();
  cmdAdd->setEnabled(tab_.addEnabled);
  cmdRemove->setEnabled(!locked && tab_.current > 0);
  cmdAscending->setEnabled(!locked && tab_.current > 0);
  cmdDescending->setEnabled(!locked && tab_.current > 0);
  (tab_.ascending ? cmdAscending : cmdDescending)->setChecked(true);
  // Set on every pass, because tab_ may name other pictures for another current line.
  showPicture(cmdAscending, tab_.ascendingPicture);
  showPicture(cmdDescending, tab_.descendingPicture);
  cmdGroup->setText(ui::qtCaption(tab_.groupCaption));
  cmdGroup->setEnabled(tab_.groupEnabled);
  cmdGroup->setToolTip(q(tab_.groupTip));
  cmdOptions->setEnabled(tab_.optionsEnabled);
  cmdOptions->setToolTip(q(tab_.optionsTip));
  cmdOptions->setVisible(tab_.optionsVisible);
  lblNoGroups->setText(q(tab_.noGroupsNote));
  lblNoGroups->setVisible(tab_.noGroupsShown);
  lblLocked->setVisible(locked);
  // A lock stops drags at their start; eventFilter tests it again when rows are dragged over a
  // list or dropped.
  List1->setDragEnabled(!locked);
  List2->setDragEnabled(!locked);
}

void cntsortfull::Resize() { arrange(tab_.narrow(width())); }

// Works from left to right with x as the running edge: available list, Add and Remove, sort list,
// side controls. In the narrow layout the first two are skipped, so x is still at the margin when
// the sort list is placed.
void cntsortfull::arrange(bool narrow) {
  const int h = height();
  // The 28 pixels are the combo box's 24 and a gap of 4. At height 220 the lists start at 51 with
  // the box and at 23 without it, and are 164 or 192 high.
  const int listTop = kMargin + kLabelHeight + (tab_.comboVisible && !narrow ? 28 : 0);
  const int listHeight = std::max(40, h - listTop - kMargin);
  // The lists share what the Add and Remove buttons and the direction and group controls leave.
  const int listWidth = std::max(100, (width() - 2 * kMargin - 2 * kGap - kButtonWidth - kSideWidth) / 2);
  for (QWidget* w : std::initializer_list<QWidget*>{lblCombo, cmdAdd, cmdRemove}) w->setVisible(!narrow);
  // The available list comes back after the narrow layout through the timer, which redraws it whole.
  if (narrow) {
    // A pending timer is stopped as well, or it would bring the list back into the narrow layout.
    List1->hide();
    Timer1->setEnabled(false);
  } else if (List1->isHidden() && !Timer1->enabled()) {
    // The test above leaves a timer that is already waiting alone while further resizes come in.
    Timer1->setEnabled(true);
  }
  Combo1->setVisible(!narrow && tab_.comboVisible);
  int x = kMargin;
  if (!narrow) {
    lblCombo->setGeometry(x, kMargin, listWidth, kLabelHeight);
    Combo1->setGeometry(x, kMargin + kLabelHeight, listWidth, 24);
    List1->setGeometry(x, listTop, listWidth, listHeight);
    x += listWidth + kGap;
    cmdAdd->setGeometry(x, listTop + 20, kButtonWidth, kButtonHeight);
    cmdRemove->setGeometry(x, listTop + 20 + kButtonHeight + 6, kButtonWidth, kButtonHeight);
    x += kButtonWidth + kGap;
  }
  // In the narrow layout the sort list takes all but the margins, one gap and the side column: 172
  // pixels at width 300.
  const int selectedWidth = narrow ? std::max(100, width() - 2 * kMargin - kGap - kSideWidth) : listWidth;
  const QFontMetrics fm(lblSelected->font());
  // The caption for true is measured in the label's font and used only when it fits; otherwise the
  // one for false is shown.
  const bool longFits = fm.horizontalAdvance(q(SortTabLogic::selectedCaption(true))) <= selectedWidth;
  lblSelected->setText(q(SortTabLogic::selectedCaption(longFits)));
  lblSelected->setGeometry(x, listTop - kLabelHeight, selectedWidth, kLabelHeight);
  List2->setGeometry(x, listTop, selectedWidth, listHeight);
  List2->setColumnWidths({selectedWidth - List2->moverWidth() - 24});
  x += selectedWidth + kGap;
  int y = listTop;
  lblSort->setGeometry(x, y, kSideWidth, kLabelHeight);
  y += kLabelHeight;
  cmdAscending->setGeometry(x, y, 44, 30);
  cmdDescending->setGeometry(x + 48, y, 44, 30);
  y += 36;
  lblGroups->setGeometry(x, y, kSideWidth, kLabelHeight);
  y += kLabelHeight;
  cmdGroup->setGeometry(x, y, kSideWidth - 6, kButtonHeight);
  const int noteLeft = x + kSideWidth + kGap;
  lblNoGroups->setGeometry(noteLeft, y, std::max(10, width() - noteLeft - kMargin), std::max(10, h - y - kMargin));
  y += kButtonHeight + 6;
  cmdOptions->setGeometry(x, y, kSideWidth - 6, kButtonHeight);
  y += kButtonHeight + 6;
  lblLocked->setGeometry(x, y, std::max(10, width() - x - kMargin), 2 * kLabelHeight);
}

void cntsortfull::resizeEvent(QResizeEvent* event) {
  cnttabcontainer::resizeEvent(event);
  Resize();
}

// Builds a menu that deletes itself on closing, so a caller must not keep the pointer. A chosen
// entry goes to tab_ and the panel is redrawn.
QMenu* cntsortfull::menuOf(const std::vector<SortMenuEntry>& entries) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const SortMenuEntry& e : entries) {
    if (e.action == SortMenuEntry::Separator) {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(ui::qtCaption(e.caption));
    a->setEnabled(e.enabled);
    // Copied, because the entries are gone by the time the user picks one.
    const SortMenuEntry::Action action = e.action;
    connect(a, &QAction::triggered, this, [this, action] {
      tab_.choose(action);
      showTab();
    });
  }
  return menu;
}

QMenu* cntsortfull::selectedMenu() { return menuOf(tab_.selectedMenu()); }

QMenu* cntsortfull::availableMenu() { return menuOf(tab_.availableMenu()); }

// Returning true keeps an event from the list, which matters after showTab: the rows the event was
// meant for have been replaced. Whatever is not handled goes on to the base.
bool cntsortfull::eventFilter(QObject* watched, QEvent* event) {
  const bool available = watched == List1 || watched == List1->viewport();
  const bool sorts = watched == List2 || watched == List2->viewport();
  if (!available && !sorts) return cnttabcontainer::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      // A key with a modifier, such as Ctrl+Up, is not taken here and goes on.
      if (key->modifiers() != Qt::NoModifier) break;
      if (available && key->key() == Qt::Key_Insert) {
        tab_.add();
        showTab();
        return true;
      }
      if (sorts && key->key() == Qt::Key_Delete) {
        tab_.remove();
        showTab();
        return true;
      }
      if (key->key() == Qt::Key_Menu) {
        QWidget* l = available ? static_cast<QWidget*>(List1) : List2;
        (available ? availableMenu() : selectedMenu())->popup(l->mapToGlobal(QPoint(10, 10)));
        return true;
      }
      break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // One cast serves both cases, as Qt's drag-enter event derives from the drag-move event.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      // Rows move between the two lists only; the sort list's own order goes by its mover bars.
      const bool across = drag->source() == (available ? static_cast<QObject*>(List2) : List1);
      if (across && !tab_.locked())
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // The source list must not see a move, since Qt's item views then delete the dragged rows
      // themselves. The rows change only through tab_ and the refill.
      drop->setDropAction(Qt::IgnoreAction);
      drop->accept();
      if (tab_.locked()) return true;
      if (drop->source() == List1 && sorts) {
        // The window is asked to read again only when something was added.
        if (tab_.add() && tab_.host()) tab_.host()->Requery(0);
      } else if (drop->source() == List2 && available) {
        tab_.remove();
        if (tab_.host()) tab_.host()->Requery(kSortPage);
        List1->setFocus();
      }
      showTab();
      return true;
    }
    default: break;
  }
  return cnttabcontainer::eventFilter(watched, event);
}

namespace {

// Makes the panel available by class and library name. The factory ignores its arguments and
// returns a panel without a parent, which the caller must place or delete.
const ui::QtClassRegistrar registrar{"cntsortfull", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntsortfull(); }};

}  // namespace

}  // namespace workbench
