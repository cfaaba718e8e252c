/*
 * Shows the Data Items tab: the available items at the left, the request's columns at the right,
 * and the buttons, menus and drags that move items between them. The widgets decide nothing
 * themselves. A user's step goes through act, which runs it on logic_ and then calls showState to
 * copy the logic's state back into the widgets and lay them out with Resize. showing_ keeps the
 * events caused by that copying from being taken for user steps. Requery supplies the request and
 * Destroy lets it go, together with the host.
 */
#include "workbench/cntdataitemsfull.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>

#include "model/crqstitem.h"
#include "model/orequest.h"
#include "runtime/error.h"
#include "shell/values.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/showmodal.h"
#include "ui/vx80listbox.h"
#include "workbench/cntsumbuttons.h"
#include "workbench/itemdialog.h"
#include "workbench/lblitem.h"
#include "workbench/panelcontrols.h"
#include "workbench/panelhost.h"
#include "workbench/vxlinkreport.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kMargin = 5, kTop = 4, kRow = 22, kGap = 4, kButtons = 80, kLabel = 18;

// A menu caption with "&" before its access key.
QString withKey(const std::string& caption, char key) {
  QString text = q(caption);
  if (key) {
    const int at = text.indexOf(QChar(key), 0, Qt::CaseInsensitive);
    if (at >= 0) text.insert(at, '&');
  }
  return text;
}

}  // namespace

cntdataitemsfull::cntdataitemsfull(QWidget* parent)
    : cnttabcontainer(parent),
      List1(panelControl(new ui::vx80listbox(this), "List1", 1102)),
      List2(panelControl(new ui::vx80listbox(this), "List2", 1119)),
      cboGroup(panelList(this, "cboGroup", 1101)),
      cmdAdd(panelButton(this, "cmdAdd", "&Add", 1116)),
      cmdRemove(panelButton(this, "cmdRemove", "&Remove", 1118)),
      cmdHide(panelButton(this, "cmdHide", "&Hide", 1120)),
      cmdLink(panelButton(this, "cmdLink", "Link", 1120)),
      cmdNew(panelButton(this, "cmdNew", "&Create", 1117)),
      cmdDictionary(panelButton(this, "cmdDictionary", "Edit Definition...", 1115)),
      txtDesc(panelControl<ui::vxtextbox>(new ui::vx80textbox(this), "txtDesc", 1175)),
      txtLinkedReport(panelControl<ui::vxtextbox>(new ui::vx80textbox(this), "txtLinkedReport", 1175)),
      lblAvailable(panelLabel(this, "lblAvailable", "Choose")),
      lblSelected(panelLabel(this, "lblSelected", "Selected (Displayed to user)")),
      lblWidth(panelLabel(this, "lblWidth", "Width")),
      lblItemsSel(panelLabel(this, "lblItemsSel", "0")),
      lblItemsSelCap(panelLabel(this, "lblItemsSelCap", "items selected")),
      lblLine1Cap(panelLabel(this, "lblLine1Cap", "Length:")),
      lblLine1(panelLabel(this, "lblLine1", "0")),
      lblLine2Cap(panelLabel(this, "lblLine2Cap", "Line 2 Length:")),
      lblLine2(panelLabel(this, "lblLine2", "0")),
      lblShowHide(panelLabel(this, "lblShowHide", "Show/Hide")),
      lblLinkedReport(panelLabel(this, "lblLinkedReport", "Linked Report")),
      lblDesc(panelLabel(this, "lblDesc", "Item Description")),
      SumButtons(new cntsumbuttons(this)) {
  setObjectName("cntdataitemsfull");
  SumButtons->setObjectName("SumButtons");
  // The strip works on the same logic object as this tab, which is why the tab has to redraw after
  // its buttons.
  SumButtons->setTab(&logic_);
  lblShowHide->hide();
  lblAvailable->setBuddy(cboGroup);
  List1->setMultiSelect(true);
  List1->setDragEnabled(true);
  List1->setAcceptDrops(true);
  List1->setDragDropMode(QAbstractItemView::DragDrop);
  // Copy, not move: after a move Qt's item view deletes the dragged rows from the source list
  // itself, while here the rows change through logic_ and showState.
  List1->setDefaultDropAction(Qt::CopyAction);
  List2->setMultiSelect(true);
  List2->setMoverBars(true);
  List2->setDragEnabled(true);
  List2->setAcceptDrops(true);
  List2->setDragDropMode(QAbstractItemView::DragDrop);
  List2->setDefaultDropAction(Qt::CopyAction);
  List2->setToolTip("The number to the right of each item represents its column width");
  List2->setColumnWidths({150, 60});
  // Asked for at the time of a move, so a lock that comes or goes later is respected without
  // setting this again.
  List2->canMove = [this](int, int) { return !logic_.locked(); };
  for (ui::vx80listbox* l : {List1, List2}) {
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both are watched because Qt sends key and focus events to the list itself but drag and drop
    // events to its viewport.
    l->installEventFilter(this);
    l->viewport()->installEventFilter(this);
  }
  for (ui::vxtextbox* t : {txtDesc, txtLinkedReport}) t->setReadOnly(true);
  txtDesc->setToolTip("displays the description of the selected data item");
  lblLine1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblLine2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblItemsSel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // When creating from an existing item the dialog receives the item object, otherwise the name.
  // The result is true when openItemDialog returns something, and false without a request.
  logic_.openItemDialog = [this](const std::string& name, bool create, const rt::ObjectRef& item) {
    if (!logic_.oRequest) return false;
    const rt::Value what = create && item ? rt::Value::object(item) : rt::Value::text(name);
    return openItemDialog({what, rt::Value::object(logic_.oRequest->oKelvane()), rt::Value::logical(create)}, this,
                          logic_.host(), Beside(cmdNew, CallerKind::Control), logic_.oRequest) != nullptr;
  };
  logic_.openAppearance = [this](const std::shared_ptr<model::crqstitem>& column) {
    openAppearanceDialog(column, logic_.oRequest, this, logic_.host(), Beside(this, CallerKind::Control), !logic_.locked());
  };
  logic_.runLinkDialog = [this](const std::string& item, const std::string& link) {
    shell::ObjectArgs args{rt::Value::text(item), rt::Value::text(link)};
    std::unique_ptr<vxlinkreport> dialog = ui::newobjAs<vxlinkreport>("vxlinkreport_rdf", "vxui", args);
    if (!dialog) return;
    // The dialog needs the request before it is shown, because showModal holds this function until
    // the dialog closes.
    dialog->setRequest(logic_.oRequest);
    ui::showModal(*dialog);
  };

  // The strip adds through the tab's logic; the lists show it once its own handler has run.
  for (ui::vxcmdbtn* b : SumButtons->buttons()) connect(b, &QPushButton::clicked, this, [this] { act({}); });
  connect(cmdAdd, &QPushButton::clicked, this, [this] { act([this] { logic_.add(); }); });
  connect(cmdRemove, &QPushButton::clicked, this, [this] { act([this] { logic_.remove(); }); });
  connect(cmdHide, &QPushButton::clicked, this, [this] { act([this] { logic_.hideShow(); }); });
  connect(cmdLink, &QPushButton::clicked, this, [this] { act([this] { logic_.link(); }); });
  connect(cmdNew, &QPushButton::clicked, this, [this] { act([this] { logic_.create(); }); });
  connect(cmdDictionary, &QPushButton::clicked, this, [this] { act([this] { logic_.editDefinition(); }); });
  connect(cboGroup, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    act([this, index] { logic_.chooseGroup(index); });
  });
  connect(List1, &QListWidget::itemSelectionChanged, this, [this] {
    // A selection that showState sets is not a user's choice and must not go back into the logic.
    if (showing_) return;
    std::vector<int> rows = List1->selectedRows();
    std::sort(rows.begin(), rows.end());
    const int current = List1->currentRow();
    logic_.selectAvailable(rows);
    // Set after selectAvailable, so the list's own current row has the last word; -1, no current
    // row, leaves what the logic has.
    if (current >= 0) logic_.availableCurrent = current;
    logic_.availableFocused();
    act({});
  });
  connect(List2, &QListWidget::itemSelectionChanged, this, [this] {
    if (showing_) return;
    std::vector<int> rows = List2->selectedRows();
    std::sort(rows.begin(), rows.end());
    const int current = List2->currentRow();
    logic_.selectColumns(rows);
    // selectedFocused runs when the current column changes; extending the selection around the
    // same current row skips it.
    if (current >= 0 && current != logic_.selectedCurrent) {
      logic_.selectedCurrent = current;
      logic_.selectedFocused();
    }
    act({});
  });
  // The row under the pointer goes over, whatever row was current before.
  connect(List1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    const int row = item ? List1->row(item) : -1;
    act([this, row] { logic_.addRow(row); });
  });
  connect(List2, &QListWidget::itemDoubleClicked, this, [this] { act([this] { logic_.remove(); }); });
  connect(List2, &ui::vx80listbox::rowMoved, this, [this](int from, int to) { act([this, from, to] { logic_.move(from, to); }); });
  connect(List1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (QMenu* m = availableMenu()) m->popup(List1->viewport()->mapToGlobal(at));
  });
  connect(List2, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex under = List2->indexAt(at);
    // A right click on another row makes that row the single selected column before the menu is
    // built from the logic's state. On the current row, a selection of several columns is kept.
    if (under.isValid() && under.row() != logic_.selectedCurrent) logic_.selectColumns({under.row()});
    if (QMenu* m = selectedMenu()) m->popup(List2->viewport()->mapToGlobal(at));
  });

  for (ui::BaseControl* c : std::initializer_list<ui::BaseControl*>{List1, List2, cboGroup, cmdAdd, cmdRemove, cmdHide,
                                                                    cmdLink, cmdNew, cmdDictionary, txtDesc,
                                                                    txtLinkedReport})
    c->init();
  // The group list is left out when the program settings say so.
  if (!shell::flagSetting("pf_lshowgroup", true) && rt::current().names().find("pf_lshowgroup")) {
    cboGroup->hide();
    lblAvailable->hide();
  }
  resize(760, 260);
  showState();
}

cntdataitemsfull::~cntdataitemsfull() = default;

void cntdataitemsfull::setHost(PanelHost* host) {
  logic_.setHost(host);
  SumButtons->setHost(host);
}

// A null request, or an object of another class, throws before anything in the tab has changed.
void cntdataitemsfull::Requery(rt::ObjectRef request) {
  auto r = std::dynamic_pointer_cast<model::orequest>(request);
  if (!r) throw rt::Error::withMessage(rt::err::InvalidArgument, "Not an object");
  cnttabcontainer::Requery(request);
  SumButtons->oRequest = request;
  // The strip and the logic must both hold the new request before showState, which refreshes the
  // strip as well as the lists.
  logic_.Requery(r);
  showState();
}

// Host and request are cleared in the strip as well as in the logic, since each holds its own
// reference and a remaining one would keep the request alive.
void cntdataitemsfull::Destroy() {
  logic_.setHost(nullptr);
  SumButtons->setHost(nullptr);
  logic_.oRequest.reset();
  SumButtons->oRequest.reset();
  cnttabcontainer::Destroy();
}

// An empty step just redraws, for callers that have already changed the logic.
void cntdataitemsfull::act(const std::function<void()>& step) {
  if (step) step();
  showState();
}


// ---- showing the state

namespace {

// Compares before rebuilding, because clearing the list would lose its scroll position and items
// on every refresh. The comparison covers the cells passed in, including the name and sort key of
// an available item.
void fill(ui::vx80listbox& list, const std::vector<std::vector<std::string>>& rows) {
  bool same = list.count() == static_cast<int>(rows.size());
  for (size_t r = 0; same && r < rows.size(); ++r)
    for (size_t c = 0; same && c < rows[r].size(); ++c) same = list.cell(static_cast<int>(r), static_cast<int>(c)) == rows[r][c];
  if (same) return;
  list.clear();
  for (const auto& row : rows) list.addRow(row);
}

void select(ui::vx80listbox& list, const std::vector<int>& rows, int current) {
  list.clearSelection();
  // NoUpdate moves the current row without selecting it, so the selection is exactly the rows set
  // below. Rows beyond the end of the list are skipped.
  if (current >= 0 && current < list.count()) list.setCurrentRow(current, QItemSelectionModel::NoUpdate);
  else list.setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
  for (int r : rows)
    if (r >= 0 && r < list.count()) list.item(r)->setSelected(true);
}

}  // namespace

void cntdataitemsfull::showState() {
  // Changing widgets here can send events that lead back to this method; the nested call returns
  // at once and the outer one finishes the drawing.
  if (showing_) return;
  showing_ = true;
  const DataItemsTabLogic& l = logic_;
  {
    // Blocks the signals of the lists and the group box while they are refilled. Focus events are
    // not signals and still arrive, which is why eventFilter also tests showing_.
    const QSignalBlocker quiet1(List1), quiet2(List2), quiet3(cboGroup);
    std::vector<std::vector<std::string>> rows;
    for (const AvailableRow& a : l.available) rows.push_back({a.display, a.width, a.name, a.width2, a.sortKey});
    if (List1->columnWidths() != l.availableWidths) List1->setColumnWidths(l.availableWidths);
    fill(*List1, rows);
    // Indexing l.available by list row is valid because fill has just made both the same length.
    for (int r = 0; r < List1->count(); ++r) List1->item(r)->setToolTip(q(l.available[static_cast<size_t>(r)].display));
    select(*List1, l.availableSelected, l.availableCurrent);
    List1->setEnabled(l.availableEnabled);

    rows.clear();
    for (const SelectedRow& s : l.selected) rows.push_back({s.text, s.width, s.calculation});
    fill(*List2, rows);
    select(*List2, l.selectedRows, l.selectedCurrent);

    // The count test comes first for a reason: when the counts are equal and not zero, groups has
    // a last element, so back() is defined.
    if (cboGroup->count() != static_cast<int>(l.groups.size()) ||
        (cboGroup->count() > 0 && cboGroup->itemText(cboGroup->count() - 1) != q(l.groups.back()))) {
      cboGroup->clear();
      for (const std::string& g : l.groups) cboGroup->addItem(q(g));
    }
    cboGroup->setCurrentIndex(l.groupIndex);
  }
  const bool locked = l.locked();
  cmdAdd->setEnabled(l.addEnabled);
  cmdRemove->setEnabled(!locked && !l.selected.empty());
  cmdHide->setText(l.hideCaption == "Show" ? "&Show" : "&Hide");
  cmdHide->setEnabled(!locked && l.selectedCurrent >= 0);
  cmdLink->setEnabled(!locked && l.linkEnabled);
  cmdNew->setEnabled(!locked);
  // Equal values mean the bars are in the wrong state: shown while locked, or missing while
  // unlocked. Otherwise the list is left untouched.
  if (List2->moverBars() == locked) List2->setMoverBars(!locked);
  lblItemsSel->setText(QString::number(l.selected.size()));
  lblLine1Cap->setText(q(l.line1Caption));
  lblLine1->setText(QString::number(l.line1));
  lblLine2->setText(QString::number(l.line2));
  lblLine2->setVisible(l.line2Shown);
  lblLine2Cap->setVisible(l.line2Shown);
  txtDesc->setText(q(l.description));
  txtLinkedReport->setText(q(l.linkedReport));
  SumButtons->setVisible(l.summaryShown);
  // A hidden strip is not refreshed, so it has to be brought up to date whenever it is shown.
  if (l.summaryShown) SumButtons->Refresh();

  cmdNew->setVisible(l.createVisible);
  cmdDictionary->setVisible(l.dictionaryVisible);
  lblDesc->setVisible(l.descLabelVisible);
  txtDesc->setVisible(l.descVisible);
  // The visibilities are set before Resize, which reserves room for the strip and the dictionary
  // button when they are visible and may hide this button again in a narrow tab.
  cmdHide->setVisible(l.hideVisible);
  showing_ = false;
  Resize();
}

// At the starting size of 760 by 260 both lists are 331 wide, with the buttons from 340 and the
// selected list from 424 to 755, leaving the margin of 5.
void cntdataitemsfull::Resize() {
  const int w = width(), h = height();
  const int bottomRows = 2 * (kRow + 2);
  const int listTop = kTop + kRow + 2;
  // isVisibleTo asks whether the strip would show once the tab does; isVisible would be false, and
  // no room kept, while the tab itself is still hidden.
  const int strip = SumButtons->isVisibleTo(this) ? SumButtons->height() + kGap : 0;
  const int side = std::max((w - 2 * kMargin - kButtons - 2 * kGap) / 2, 120);
  const int middle = kMargin + side + kGap;
  int right = middle + kButtons + kGap;
  const int wanted = side;
  const int rightWidth = std::max(std::min(wanted, w - kMargin - right), 120);

  // Under the selected list: the count of items selected at the left, the line lengths at the right, each
  // label as wide as its text. When they do not fit side by side the lengths go below the count.
  auto textWidth = [](const ui::vx80label* l) { return QFontMetrics(l->font()).horizontalAdvance(l->text()) + 4; };
  const int countWidth = std::max(24, textWidth(lblItemsSel));
  const int countCaption = textWidth(lblItemsSelCap);
  const int lengthCaption = std::max(textWidth(lblLine1Cap), textWidth(lblLine2Cap));
  const int figure = std::max({36, textWidth(lblLine1), textWidth(lblLine2)});
  const bool oneRow = countWidth + 4 + countCaption + 8 + lengthCaption + 4 + figure <= rightWidth;
  const int totalRows = oneRow ? 2 : 3;
  // With the strip hidden and the totals on two rows, a height of 260 gives 260 - 28 - 48 - 36 =
  // 148. A very low tab keeps 40, and the rows then overlap.
  const int listHeight = std::max(h - listTop - bottomRows - totalRows * kLabel - strip, 40);

  lblAvailable->setGeometry(kMargin, kTop + 3, 50, kLabel);
  cboGroup->setGeometry(kMargin + 54, kTop, side - 54, kRow);
  List1->setGeometry(kMargin, listTop, side, listHeight);
  // The strip stands below the line totals.
  SumButtons->move(kMargin, listTop + listHeight + 2 + totalRows * kLabel);

  int y = listTop;
  // The tops run 28, 53, 78 and 103. A hidden button keeps its place, so the others do not shift.
  for (ui::vxcmdbtn* b : {cmdAdd, cmdRemove, cmdHide, cmdNew}) {
    b->setGeometry(middle, y, kButtons, kRow);
    y += kRow + 3;
  }

  // Narrow: the selected list moves next to the buttons, and out of sight when it still does not fit.
  const bool fits = right + wanted + kMargin <= w;
  // At a width of 300 the side is held at 120 and the right list would span 213 to 333, so it is
  // hidden; at 400 both lists are 151 wide and fit exactly.
  const bool narrow = !fits && middle + kButtons + kGap + 120 > w;
  List2->setVisible(!narrow);
  cmdRemove->setVisible(!narrow);
  lblSelected->setVisible(!narrow);
  if (narrow) cmdHide->setVisible(false);
  // Shifted by the width of the mover bars so that the caption stands above the text, not above
  // the bars.
  lblSelected->setGeometry(right + List2->moverWidth(), kTop + 3, rightWidth - 60, kLabel);
  lblWidth->setGeometry(right + rightWidth - 56, kTop + 3, 50, kLabel);
  List2->setGeometry(right, listTop, rightWidth, listHeight);
  // Room for the vertical scroll bar is taken off whether or not it is showing, so the columns do
  // not jump when it appears.
  const int inside = rightWidth - 2 * List2->frameWidth() - List2->moverWidth() - List2->verticalScrollBar()->sizeHint().width();
  List2->setColumnWidths({std::max(inside - 40, 60), 36});

  const int totals = listTop + listHeight + 2;
  lblItemsSel->setGeometry(right, totals, countWidth, kLabel);
  lblItemsSelCap->setGeometry(right + countWidth + 4, totals, countCaption, kLabel);
  const int lengths = oneRow ? totals : totals + kLabel;
  // Figures are placed from the right edge inwards, so both lines end at the same point however
  // wide the numbers are.
  const int figureLeft = right + rightWidth - 4 - figure;
  lblLine1Cap->setGeometry(figureLeft - 4 - lengthCaption, lengths, lengthCaption, kLabel);
  lblLine1->setGeometry(figureLeft, lengths, figure, kLabel);
  lblLine2Cap->setGeometry(figureLeft - 4 - lengthCaption, lengths + kLabel, lengthCaption, kLabel);
  lblLine2->setGeometry(figureLeft, lengths + kLabel, figure, kLabel);

  const int descTop = h - bottomRows;
  const int listRight = right + rightWidth;
  lblDesc->setGeometry(kMargin, descTop + 3, 100, kLabel);
  // Without the dictionary button the description runs to the end of the selected list. With it,
  // at width 760, the box ends at 631 and the button starts at 635.
  const int dictionary = cmdDictionary->isVisibleTo(this) ? 120 + kGap : 0;
  txtDesc->setGeometry(kMargin + 104, descTop, std::max(listRight - kMargin - 104 - dictionary, 60), kRow);
  cmdDictionary->setGeometry(listRight - 120, descTop, 120, kRow);
  const int linkTop = descTop + kRow + 2;
  lblLinkedReport->setGeometry(kMargin, linkTop + 3, 100, kLabel);
  txtLinkedReport->setGeometry(kMargin + 104, linkTop, std::max(listRight - kMargin - 104 - 60 - kGap, 60), kRow);
  cmdLink->setGeometry(listRight - 60, linkTop, 60, kRow);
}

void cntdataitemsfull::resizeEvent(QResizeEvent* event) {
  cnttabcontainer::resizeEvent(event);
  Resize();
}

// ---- menus, drops and keys

QMenu* cntdataitemsfull::menuOf(const std::vector<ItemsMenuEntry>& entries) {
  if (entries.empty()) return nullptr;
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const ItemsMenuEntry& e : entries) {
    if (e.action == ItemsMenuEntry::Separator) {
      menu->addSeparator();
      continue;
    }
    QAction* a = menu->addAction(withKey(e.caption, e.accessKey));
    a->setEnabled(e.enabled);
    if (e.bold) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
    }
    connect(a, &QAction::triggered, this, [this, action = e.action] { act([this, action] { logic_.choose(action); }); });
  }
  return menu;
}

QMenu* cntdataitemsfull::availableMenu() { return menuOf(logic_.availableMenu()); }
QMenu* cntdataitemsfull::selectedMenu() { return menuOf(logic_.selectedMenu()); }

bool cntdataitemsfull::dropOn(QObject* list, QDropEvent* drop) {
  if (logic_.locked()) return false;
  // Null when the drag comes from another program, so it matches neither list.
  QObject* source = drop->source();
  if (list == List2 && source == List1) {
    // What is moved is the logic's current selection; the dragged data is not read for drags
    // between the two lists.
    act([this] { logic_.add(); });
  } else if (list == List1 && source == List2) {
    act([this] { logic_.remove(); });
  } else if (list == List1 && drop->mimeData()->hasFormat(kItemLabelMime)) {
    auto* label = qobject_cast<lblitem*>(source);
    // The label carries a column position, which means something only within its own request, so a
    // label of another request is turned down.
    if (!label || label->request() != logic_.oRequest) return false;
    const int position = drop->mimeData()->data(kItemLabelMime).toInt();
    act([this, position] { logic_.removeColumnAt(position); });
  } else {
    return false;
  }
  // The tab has already redrawn itself through act; this tells the host about the change as well.
  if (logic_.host()) logic_.host()->Requery(0);
  List1->setFocus();
  return true;
}

bool cntdataitemsfull::eventFilter(QObject* watched, QEvent* event) {
  const bool onAvailable = watched == List1 || watched == List1->viewport();
  const bool onSelected = watched == List2 || watched == List2->viewport();
  if (onAvailable || onSelected) {
    QObject* list = onAvailable ? static_cast<QObject*>(List1) : List2;
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves the two
        // cases.
        auto* drag = static_cast<QDropEvent*>(event);
        const bool fromOther = drag->source() == (onAvailable ? static_cast<QObject*>(List2) : List1);
        const bool label = onAvailable && drag->mimeData()->hasFormat(kItemLabelMime);
        if ((fromOther || label) && !logic_.locked()) {
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        } else {
          drag->ignore();
        }
        // A list's own rows move by the mover bars.
        return drag->source() != list || onAvailable;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() == list) break;
        dropOn(list, drop);
        // Reports no action to the source, so its view does not remove rows, and returning true
        // stops the target view from inserting the dropped data itself.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        return true;
      }
      case QEvent::FocusIn:
        // Greying out a focused control during showState can pass the focus to a list, and that
        // must not count as the user going there.
        if (!showing_) act([this, onAvailable] { onAvailable ? logic_.availableFocused() : logic_.selectedFocused(); });
        break;
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Menu) {
          QWidget* w = onAvailable ? static_cast<QWidget*>(List1) : List2;
          if (QMenu* m = onAvailable ? availableMenu() : selectedMenu()) m->popup(w->mapToGlobal(QPoint(10, 10)));
          return true;
        }
        // With a modifier held, such as Shift+Delete, the key goes on to the list instead of
        // adding or removing.
        if (key->modifiers() != Qt::NoModifier) break;
        if (onAvailable && key->key() == Qt::Key_Insert) {
          act([this] { logic_.add(); });
          return true;
        }
        if (onSelected && key->key() == Qt::Key_Delete) {
          act([this] { logic_.remove(); });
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

namespace {

// Registers the class at program start so that it can be created by name. The arguments are not
// used, and the new tab has no parent.
const ui::QtClassRegistrar registrar{"cntdataitemsfull", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntdataitemsfull(); }};

}  // namespace

}  // namespace workbench
