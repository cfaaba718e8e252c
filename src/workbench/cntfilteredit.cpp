#include "workbench/cntfilteredit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <type_traits>

#include "editor/filters/filterlinewindow.h"
#include "model/orequest.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/vx80listbox.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The list's cells of a row: the five shown columns, then "Grouped", the line's number and its type.
std::vector<std::string> cellsOf(const FilterRow& r) {
  std::vector<std::string> cells = r.columns;
  cells.resize(5);
  cells.push_back(r.hiddenGrouped());
  cells.push_back(r.kind == FilterRow::Kind::Line ? std::to_string(r.index) : std::string());
  cells.push_back(r.type);
  return cells;
}

ui::vxcmdbtn* button(QWidget* parent, const char* name, const char* caption, double help, const char* tooltip) {
  auto* b = new ui::vxcmdbtn(caption, parent);
  b->setObjectName(name);
  b->vxhelpno = rt::Value::number(help);
  b->setToolTip(tooltip);
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

ui::vx80label* caption(QWidget* parent, const char* name, const char* text) {
  auto* l = new ui::vx80label(text, parent);
  l->setObjectName(name);
  return l;
}

constexpr int kMargin = 5, kCaptionTop = 4, kButtonHeight = 24, kButtonGap = 4;
constexpr int kListRowHeight = 20;  // the line editor's controls fit a row
constexpr int kFirstColumns = 150 + 55 + 100;  // Data Item, Is (Not), Relationship

}  // namespace

cntfilteredit::cntfilteredit(QWidget* parent)
    : cnttabcontainer(parent),
      List1(new ui::vx80listbox(this)),
      lineEditor(new editor::cfilterlineedit(this)),
      tab_(nullptr, &lineEditor->state()) {
  setObjectName("cntfilteredit");
  lineEditor->setHost(this);
  lineEditor->hide();
  // The open line stands out in the selection colour of the list.
  QPalette back = lineEditor->palette();
  back.setColor(QPalette::Window, ui::qtColor(HighlightColor));
  lineEditor->setPalette(back);
  lineEditor->setAutoFillBackground(true);

  List1->setObjectName("List1");
  List1->vxhelpno = rt::Value::number(1201);
  List1->setToolTip(kFilterListTip);
  List1->setMoverBars(true);
  List1->setRowHeight(kListRowHeight);
  List1->setMultiSelect(true);
  List1->setContextMenuPolicy(Qt::CustomContextMenu);
  List1->installEventFilter(this);
  List1->viewport()->installEventFilter(this);
  List1->canMove = [this](int from, int to) { return tab_.canMove(from + 1, to + 1); };

  cmdAdd = button(this, "cmdAdd", "&Add", 1202, "Add a new condition");
  cmdDelete = button(this, "cmdDelete", "&Delete", 1203, "Remove the currently highlighted filter");
  cmdOR = button(this, "cmdOR", "&Or", 1204, "Add an OR condition to let multiple types of filters to be used");
  cmdParens = button(this, "cmdParens", "&( )", 1205, "Inserts a pair of parentheses around the highlighted filter condition(s)");
  cmdCopy = button(this, "cmdCopy", "&Copy Line", 1221, "Copy the currently selected line to create a new filter condition");

  lblItem = caption(this, "lblItem", "Data Item");
  lblIs = caption(this, "lblIs", "Is (Not)");
  lblRelation = caption(this, "lblRelation", "Relationship");
  lblValues = caption(this, "lblValues", "Value");
  lblRuntime = caption(this, "lblRuntime", "At Runtime");
  lblOptions = caption(this, "lblOptions", "Options");

  connect(List1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
    if (showing_) return;
    tab_.doubleClick(List1->row(it) + 1);
    showTab();
  });
  connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
    if (showing_) return;
    tab_.click(List1->row(it) + 1);
    showTab();
  });
  connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (showing_ || row < 0) return;
    tab_.selectionChanged(row + 1, true);
    showTab();
  });
  connect(List1, &ui::vx80listbox::rowMoved, this, [this](int from, int to) {
    tab_.move(from + 1, to + 1);
    tab_.selectionChanged(tab_.selected, false);  // a drag sets the buttons without the order check
    showTab();
  });
  connect(List1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { showRowMenu(List1->viewport()->mapToGlobal(at)); });

  connect(cmdAdd, &QPushButton::clicked, this, [this] {
    tab_.add();
    showTab();
  });
  connect(cmdDelete, &QPushButton::clicked, this, [this] { DeleteFilter(); });
  connect(cmdOR, &QPushButton::clicked, this, [this] {
    tab_.insertOr();
    showTab();
  });
  connect(cmdParens, &QPushButton::clicked, this, [this] {
    tab_.insertParens(selectedRows());
    showTab();
  });
  connect(cmdCopy, &QPushButton::clicked, this, [this] {
    tab_.copyLine();
    showTab();
  });

  for (ui::BaseControl* c : std::initializer_list<ui::BaseControl*>{List1, cmdAdd, cmdDelete, cmdOR, cmdParens, cmdCopy})
    c->init();
  resize(760, 240);
  showTab();
}

cntfilteredit::~cntfilteredit() = default;

editor::FilterLineEdit* cntfilteredit::cFilterLine() { return &lineEditor->state(); }

void cntfilteredit::Requery(rt::ObjectRef request) {
  auto r = std::dynamic_pointer_cast<model::orequest>(request);
  if (!r) return;
  cnttabcontainer::Requery(request);
  tab_.Requery(r);
  showTab();
}

void cntfilteredit::Enable(bool open) {
  tab_.Enable(open);
  showTab();
}

bool cntfilteredit::storeOpenLine() {
  const bool stored = tab_.storeOpenLine();
  showTab();
  return stored;
}

void cntfilteredit::Destroy() {
  tab_.Enable(false);
  tab_.list.setRequest(nullptr);
  lineEditor->Destroy();
  cnttabcontainer::Destroy();
}

void cntfilteredit::EditFilter(int row) {
  tab_.EditFilter(row);
  showTab();
}

void cntfilteredit::DeleteFilter() {
  tab_.deleteFilter(selectedRows());
  showTab();
}

void cntfilteredit::ValidateList() {
  tab_.ValidateList();
  showTab();
}

std::vector<int> cntfilteredit::selectedRows() const {
  std::vector<int> rows;
  for (int r : List1->selectedRows()) rows.push_back(r + 1);
  return rows;
}

// ---- the line editor's calls

void cntfilteredit::Hide() {
  tab_.Hide();
  showTab();
}
void cntfilteredit::ShowChanges() { tab_.ShowChanges(); }
void cntfilteredit::clearInFilter() { tab_.clearInFilter(); }
void cntfilteredit::setValueHeading(const std::string& text) { lblValues->setText(q(text)); }

// ---- showing the tab

bool cntfilteredit::rowsShown() const {
  const std::vector<FilterRow>& rows = tab_.list.rows();
  if (List1->count() != static_cast<int>(rows.size())) return false;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::vector<std::string> cells = cellsOf(rows[i]);
    for (size_t c = 0; c < cells.size(); ++c)
      if (List1->cell(static_cast<int>(i), static_cast<int>(c)) != cells[c]) return false;
  }
  return true;
}

void cntfilteredit::showTab() {
  if (showing_) return;
  showing_ = true;
  {
    const QSignalBlocker quiet(List1);
    if (!rowsShown()) {
      List1->clear();
      for (const FilterRow& r : tab_.list.rows()) {
        const int n = List1->addRow(cellsOf(r));
        // The header is greyed; the placeholder takes a double-click but no selection.
        if (r.kind == FilterRow::Kind::Header) List1->setRowSelectable(n, false);
        if (r.kind == FilterRow::Kind::Placeholder) List1->item(n)->setFlags(Qt::ItemIsEnabled);
      }
    }
    const int current = tab_.selected - 1;
    if (current >= 0 && current < List1->count() && List1->currentRow() != current) {
      if (!List1->item(current)->isSelected()) List1->clearSelection();
      List1->setCurrentRow(current, List1->rowSelectable(current) ? QItemSelectionModel::Select
                                                                  : QItemSelectionModel::NoUpdate);
    }
  }
  const bool open = tab_.editorOpen();
  const bool locked = tab_.locked();
  if (List1->moverBars() == locked) {
    // A locked list offers no handles to drag by.
    List1->setMoverBars(!locked);
    Resize();
  }
  List1->setSelectionColor(open ? QColor(Qt::white) : ui::qtColor(HighlightColor));
  List1->setToolTip(locked ? kFiltersLockedTip : kFilterListTip);

  const FilterButtons& b = tab_.buttonStates;
  cmdAdd->setText(q("&" + tab_.addCaption()));
  cmdAdd->setEnabled(b.add);
  cmdDelete->setText("&Delete");
  cmdDelete->setEnabled(b.remove);
  cmdOR->setEnabled(b.orLine);
  cmdParens->setEnabled(b.parens);
  cmdParens->setVisible(FilterTab::parenthesesAllowed());
  cmdCopy->setEnabled(b.copy);

  lineEditor->showState();
  if (open) {
    placeEditor();
    lineEditor->state().DataItemType = tab_.cFilterLine.DataItemType;
    lineEditor->show();
    lineEditor->raise();
  } else {
    lineEditor->hide();
  }
  showing_ = false;
}

void cntfilteredit::placeEditor() {
  const int first = std::max(List1->indexAt(QPoint(List1->moverWidth() + 1, 1)).row(), 0);
  const int offset = tab_.lAdding ? List1->count() - first : tab_.selected - 1 - first;
  // The list's rows follow each other without overlap, so they stand one pixel further apart than
  // rows that share a pixel; the editor reaches one pixel over the row on either side.
  const int rowHeight = List1->rowHeight();
  const int listTop = List1->y() + List1->frameWidth();
  const int listHeight = List1->height() - 2 * List1->frameWidth();
  const int top = filterEditorTop(listTop, listHeight, rowHeight + 1, std::max(offset, 0)) - 1;
  const int left = List1->x() + List1->frameWidth() + List1->moverWidth();
  const int width = List1->width() - (left - List1->x()) - 1;
  lineEditor->setGeometry(left, top, width, rowHeight + 2);
}

void cntfilteredit::Resize() {
  const int w = width(), h = height();
  const int captionHeight = lblItem->sizeHint().height();
  const int listTop = kCaptionTop + captionHeight + 2;
  const int buttonsTop = h - kButtonHeight - kMargin;
  List1->setGeometry(kMargin, listTop, std::max(w - 2 * kMargin, 100), std::max(buttonsTop - listTop - kMargin, 20));

  // The editor spans the list; the captions stand over the list's columns and the editor's Ask box.
  const int editorLeft = List1->x() + List1->frameWidth() + List1->moverWidth();
  lineEditor->resize(List1->width() - (editorLeft - List1->x()) - 1, lineEditor->height());
  lineEditor->Resize();
  const int valueLeft = editorLeft + kFirstColumns;
  const int runtimeLeft = editorLeft + lineEditor->chkAsk->x() + 7;
  std::vector<int> widths = filterColumnWidths(valueLeft, runtimeLeft);
  // The last column takes what the list has left, so that "  (ask) Value Required" shows whole.
  const int inside = List1->width() - 2 * List1->frameWidth() - List1->moverWidth();
  widths[4] = std::max(widths[4], inside - (widths[0] + widths[1] + widths[2] + widths[3]));
  widths.resize(8, 0);  // the three hidden values
  List1->setColumnWidths(widths);
  int left = editorLeft;
  ui::vx80label* over[] = {lblItem, lblIs, lblRelation, lblValues};
  for (size_t c = 0; c < std::size(over); ++c) {
    over[c]->setGeometry(left + 3, kCaptionTop, widths[c] - 3, captionHeight);
    left += widths[c];
  }
  lblRuntime->setGeometry(runtimeLeft, kCaptionTop, lblRuntime->sizeHint().width(), captionHeight);
  const int optionsWidth = lblOptions->sizeHint().width();
  lblOptions->setGeometry(runtimeLeft - 2 - optionsWidth, kCaptionTop, optionsWidth, captionHeight);

  int x = kMargin;
  for (ui::vxcmdbtn* b : {cmdAdd, cmdDelete, cmdOR, cmdParens, cmdCopy}) {
    const int bw = std::max(b->sizeHint().width(), 70);
    b->setGeometry(x, buttonsTop, bw, kButtonHeight);
    if (b->isVisibleTo(this)) x += bw + kButtonGap;
  }
  if (tab_.editorOpen()) placeEditor();
}

void cntfilteredit::resizeEvent(QResizeEvent* event) {
  cnttabcontainer::resizeEvent(event);
  Resize();
}

// ---- the user's actions

QMenu* cntfilteredit::rowMenu(int row) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QAction* edit = menu->addAction("&Edit");
  QAction* remove = menu->addAction("&Delete");
  edit->setEnabled(!tab_.locked());
  remove->setEnabled(!tab_.locked());
  connect(edit, &QAction::triggered, this, [this, row] {
    tab_.menuEdit(row);
    showTab();
  });
  connect(remove, &QAction::triggered, this, [this, row] {
    tab_.menuDelete(row);
    showTab();
  });
  return menu;
}

void cntfilteredit::showRowMenu(const QPoint& at) {
  const QModelIndex under = List1->indexAt(List1->viewport()->mapFromGlobal(at));
  const int row = (under.isValid() ? under.row() : List1->currentRow()) + 1;
  rowMenu(row)->popup(at);
}

void cntfilteredit::mousePressEvent(QMouseEvent* event) {
  // A click on the panel outside the list stores an open line.
  if (tab_.editorOpen()) {
    tab_.clickOutside();
    showTab();
  }
  cnttabcontainer::mousePressEvent(event);
}

bool cntfilteredit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == List1->viewport()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && tab_.editorOpen()) {
      // With a line open a click on a row first stores or discards it; it goes no further.
      const QModelIndex under = List1->indexAt(mouse->position().toPoint());
      tab_.click(under.isValid() ? under.row() + 1 : 0);
      showTab();
      swallowRelease_ = true;
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && swallowRelease_) {
      swallowRelease_ = false;
      return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && !List1->indexAt(mouse->position().toPoint()).isValid() &&
        List1->count() == 0) {
      tab_.doubleClick(0);
      showTab();
      return true;
    }
  }
  if (watched == List1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
      tab_.doubleClick(List1->currentRow() + 1);
      showTab();
      return true;
    }
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      tab_.deleteKey(selectedRows());
      showTab();
      return true;
    }
  }
  return cnttabcontainer::eventFilter(watched, event);
}

namespace {

const ui::QtClassRegistrar registrar{"cntfilteredit", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntfilteredit(); }};

}  // namespace

}  // namespace workbench
