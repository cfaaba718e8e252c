/*
 * Qt panel that lets the user view and change a request's filter conditions while FilterTab
 * decides what each action means. A signal handler or event filter passes the action to tab_, then
 * calls showTab(), which repaints list, buttons, options and line editor from the tab's state. The
 * flag showing_ keeps that repainting from being taken for user input. List1 counts rows from 0
 * and the tab from 1, so a row number gains or loses one at this border. Resize() does the layout,
 * and the options and the line editor are placed after the list because they take their positions
 * from it.
 */
#include "workbench/cntfilteredit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <type_traits>

#include "editor/filters/filterlinewindow.h"
#include "model/orequest.h"
#include "runtime/runtime.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/vx80listbox.h"
#include "ui/vxzoomexp.h"
#include "workbench/editorviews.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The list's cells of a row: the five shown columns, then "Grouped", the line's number and its type.
std::vector<std::string> cellsOf(const FilterRow& r) {
  // Columns beyond or short of five are cut or padded, so the three extra values always land in
  // cells 5, 6 and 7. Resize() relies on that when it gives those columns no width.
  std::vector<std::string> cells = r.columns;
  cells.resize(5);
  cells.push_back(r.hiddenGrouped());
  // A row that is not a condition line gets an empty cell here, so its index is not shown as if it
  // were a line number.
  cells.push_back(r.kind == FilterRow::Kind::Line ? std::to_string(r.index) : std::string());
  cells.push_back(r.type);
  return cells;
}

// The parent passed in owns the button. The caption may hold an ampersand, which makes the
// following letter the access key.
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

constexpr int kMargin = 5, kCaptionTop = 4, kButtonHeight = 24, kButtonGap = 4, kBoxHeight = 22;
constexpr int kListRowHeight = 20;  // the line editor's controls fit a row
// These 355 pixels are the distance from the editor's left edge to the Value column; Resize() adds
// them to find where that column starts.
constexpr int kFirstColumns = 150 + 55 + 100;  // Data Item, Is (Not), Relationship

}  // namespace

// tab_ keeps working on the line editor's state, so lineEditor has to be built first. Members are
// initialised in the order the class declares them, which puts lineEditor before tab_; keep it so
// when moving declarations.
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
  // Two filters are needed: key presses arrive at the list itself, but mouse events arrive at its
  // viewport.
  List1->installEventFilter(this);
  List1->viewport()->installEventFilter(this);
  // A drag is offered to the tab before it happens, with both ends counted from 1: moving list row
  // 0 to row 2 asks canMove(1, 3).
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

  cmdUnion = button(this, "cmdUnion", "&Merge (Union)...", 1206, kUnionTip);
  cmdTopN = button(this, "cmdTopN", "&Top N...", 1207, kTopNUnsortedTip);
  chkDistinct = new ui::vxchkbox("Omit D&uplicates", this);
  chkDistinct->setObjectName("chkDistinct");
  chkDistinct->vxhelpno = rt::Value::number(1211);
  chkDistinct->setToolTip(kDistinctTip);
  chkDistinct->setFocusPolicy(Qt::StrongFocus);
  cmdJoins = button(this, "cmdJoins", "Expand &Search...", 1220, kJoinsTip);
  Label5 = caption(this, "Label5", "Runtime &Prompt");
  txtRunPrompt = new ui::vx80textbox(this);
  txtRunPrompt->setObjectName("txtRunPrompt");
  txtRunPrompt->vxhelpno = rt::Value::number(1217);
  Label5->setBuddy(txtRunPrompt);
  Label7 = caption(this, "Label7", "Runtime &Help");
  txtHelp = new ui::vx80textbox(this);
  txtHelp->setObjectName("txtHelp");
  txtHelp->vxhelpno = rt::Value::number(1218);
  Label7->setBuddy(txtHelp);
  cmdHelpEdit = button(this, "cmdHelpEdit", "&Edit", 1219, "");
  lblLocked = caption(this, "lblLocked", kFiltersLockedTip);
  lblLocked->hide();
  for (QWidget* box : {static_cast<QWidget*>(txtRunPrompt), static_cast<QWidget*>(txtHelp)}) {
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(this);
  }
  // The search goes up the parents and stops at the nearest TabFrame, whose active page gives the
  // answer.
  tab_.options.filtersPageActive = [this] {
    // Standing alone the panel is its own page.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
      if (auto* frame = dynamic_cast<TabFrame*>(p)) return frame->ActivePage() == kFiltersPage;
    return true;
  };

  // The three handlers from here on return at once while showTab() is running, since the change
  // then comes from the panel and not from the user.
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
  // Covers moves by keyboard as well as by mouse. A row of -1 means the list has no current item,
  // and the tab is not told of it.
  connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (showing_ || row < 0) return;
    tab_.selectionChanged(row + 1, true);
    showTab();
  });
  // The row has already moved in the list when this runs. tab_.selected is read after move(), so
  // the buttons are worked out for the selection that move() leaves behind.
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
    // The whole selection is passed on, so one pair of parentheses can enclose several conditions.
    tab_.insertParens(selectedRows());
    showTab();
  });
  connect(cmdCopy, &QPushButton::clicked, this, [this] {
    tab_.copyLine();
    showTab();
  });

  // The options; a dialog places itself below the button that opened it.
  const auto caller = [](QWidget* w) { return rt::Value::object(std::make_shared<ui::UiObject>("vxcmdbtn", w)); };
  connect(cmdUnion, &QPushButton::clicked, this, [this, caller] {
    tab_.options.Union(caller(cmdUnion));
    List1->setFocus();
    showTab();
  });
  connect(cmdTopN, &QPushButton::clicked, this, [this, caller] {
    tab_.options.TopN(caller(cmdTopN));
    List1->setFocus();
    showTab();
  });
  connect(cmdJoins, &QPushButton::clicked, this, [this, caller] {
    tab_.options.ExpandSearch(caller(cmdJoins));
    showTab();
  });
  connect(chkDistinct, &QCheckBox::clicked, this, [this](bool on) {
    // setDistinct() answers with the tick to show, which need not be the one clicked. The box is
    // set from that answer with its signals blocked.
    const bool shown = tab_.options.setDistinct(on);
    const QSignalBlocker quiet(chkDistinct);
    chkDistinct->setChecked(shown);
  });
  // textEdited reports typing alone, so the texts that showOptions() puts in the box do not count
  // as typed.
  connect(txtHelp, &QLineEdit::textEdited, this, [this] { tab_.options.helpTyped(); });
  connect(cmdHelpEdit, &QPushButton::clicked, this, [this] { editHelp(); });

  // Tab goes along the buttons and on to the options, in the order they stand.
  QWidget* previous = List1;
  // setTabOrder() links one pair at a time, so the loop carries the last widget along to build a
  // single chain starting at the list.
  for (QWidget* w : std::initializer_list<QWidget*>{cmdAdd, cmdOR, cmdParens, cmdCopy, cmdDelete, cmdJoins, cmdTopN,
                                                    cmdUnion, chkDistinct, txtRunPrompt, txtHelp, cmdHelpEdit}) {
    setTabOrder(previous, w);
    previous = w;
  }

  // init() comes last, when the controls already have their names, help numbers and event filters.
  for (ui::BaseControl* c : std::initializer_list<ui::BaseControl*>{
           List1, cmdAdd, cmdDelete, cmdOR, cmdParens, cmdCopy, cmdUnion, cmdTopN, chkDistinct, cmdJoins,
           txtRunPrompt, txtHelp, cmdHelpEdit})
    c->init();
  // Qt holds back the resize event of a widget that is not yet shown, so the first full layout
  // comes from resizeEvent() when the panel appears.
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

// The panel is repainted whether or not the line could be stored, so a refused line stays on view
// if the tab keeps it open. The caller learns the outcome from the result.
bool cntfilteredit::storeOpenLine() {
  const bool stored = tab_.storeOpenLine();
  showTab();
  return stored;
}

// The tab is disabled while its list still has the request, and the request is let go next. The
// line editor and the base class follow. There is no showTab() here, so the widgets keep their
// last look.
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

// Turns the list's numbering into the tab's: list rows 0 and 2 come back as 1 and 3. With nothing
// selected the result is empty.
std::vector<int> cntfilteredit::selectedRows() const {
  std::vector<int> rows;
  for (int r : List1->selectedRows()) rows.push_back(r + 1);
  return rows;
}

// ---- the line editor's calls

void cntfilteredit::Hide() {
  // This is the line editor asking its host to close the line, not the panel hiding itself. The
  // editor widget disappears in showTab() once the tab reports that no line is open.
  tab_.Hide();
  showTab();
}
// This call and the next go to the tab without a repaint, unlike Hide().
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

// Brings the widgets in line with the tab's state and may be called after any change. The flag
// turns a nested call into nothing, because setting the widgets can raise events that lead back
// here.
void cntfilteredit::showTab() {
  if (showing_) return;
  showing_ = true;
  {
    // Clearing and refilling the list would otherwise emit currentRowChanged and report rows to
    // the tab that nobody chose.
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
    // tab_.selected counts from 1, so 3 means list row 2 and 0 gives -1, which is skipped. A
    // number past the end of the list is skipped as well.
    const int current = tab_.selected - 1;
    if (current >= 0 && current < List1->count() && List1->currentRow() != current) {
      // If the new current row is already part of a multiple selection, the other selected rows
      // stay; otherwise the old selection is dropped first.
      if (!List1->item(current)->isSelected()) List1->clearSelection();
      // A row that may not be selected still becomes the current one, but NoUpdate leaves the
      // selection as it is.
      List1->setCurrentRow(current, List1->rowSelectable(current) ? QItemSelectionModel::Select
                                                                  : QItemSelectionModel::NoUpdate);
    }
  }
  const bool open = tab_.editorOpen();
  const bool locked = tab_.locked();
  // Equal values mean the handles are wrong: shown on a locked list or absent from an open one.
  // Changing them changes moverWidth(), from which the column captions and the editor take their
  // left edge, so the layout is done again.
  if (List1->moverBars() == locked) {
    // A locked list offers no handles to drag by.
    List1->setMoverBars(!locked);
    Resize();
  }
  // While a line is open its editor wears the highlight colour, so the list's own selection is
  // painted white to leave one row standing out.
  List1->setSelectionColor(open ? QColor(Qt::white) : ui::qtColor(HighlightColor));
  List1->setToolTip(locked ? kFiltersLockedTip : kFilterListTip);

  const FilterButtons& b = tab_.buttonStates;
  // The ampersand goes before whatever caption the tab supplies, so the access key is that
  // caption's first letter.
  cmdAdd->setText(q("&" + tab_.addCaption()));
  cmdAdd->setEnabled(b.add);
  cmdDelete->setText("&Delete");
  cmdDelete->setEnabled(b.remove);
  cmdOR->setEnabled(b.orLine);
  cmdParens->setEnabled(b.parens);
  cmdParens->setVisible(FilterTab::parenthesesAllowed());
  cmdCopy->setEnabled(b.copy);

  showOptions();

  lineEditor->showState();
  if (open) {
    placeEditor();
    lineEditor->state().DataItemType = tab_.cFilterLine.DataItemType;
    lineEditor->show();
    // The editor and the list are siblings that overlap, so the editor has to be on top to be seen
    // and clicked.
    lineEditor->raise();
  } else {
    lineEditor->hide();
  }
  showing_ = false;
}

// Lays the editor over the row being changed, or just past the last row when a line is being
// added. It uses the list's current geometry and scroll position, so it must run after either has
// changed.
void cntfilteredit::placeEditor() {
  // The topmost visible row, probed just right of the drag handles. An empty list gives -1, which
  // becomes 0.
  const int first = std::max(List1->indexAt(QPoint(List1->moverWidth() + 1, 1)).row(), 0);
  // The offset counts rows down from the topmost visible one. With row 2 at the top and
  // tab_.selected at 5 it is 5 - 1 - 2 = 2, the third visible row; adding to a list of 10 rows
  // with row 4 at the top gives 6.
  const int offset = tab_.lAdding ? List1->count() - first : tab_.selected - 1 - first;
  // The list's rows follow each other without overlap, so they stand one pixel further apart than
  // rows that share a pixel; the editor reaches one pixel over the row on either side.
  const int rowHeight = List1->rowHeight();
  const int listTop = List1->y() + List1->frameWidth();
  const int listHeight = List1->height() - 2 * List1->frameWidth();
  // With a row height of 20 the pitch passed on is 21 and the editor comes out 22 high. A row
  // scrolled off above the top has a negative offset, which is taken as 0.
  const int top = filterEditorTop(listTop, listHeight, rowHeight + 1, std::max(offset, 0)) - 1;
  const int left = List1->x() + List1->frameWidth() + List1->moverWidth();
  const int width = List1->width() - (left - List1->x()) - 1;
  lineEditor->setGeometry(left, top, width, rowHeight + 2);
}

// Captions are placed from the top and the prompt rows and buttons from the bottom; the list gets
// what remains, but at least 100 by 20 pixels. At a height of 240 the help row starts at 213, the
// prompt row at 187 and the buttons at 159, so the list ends at 154.
void cntfilteredit::Resize() {
  const int w = width(), h = height();
  const int captionHeight = lblItem->sizeHint().height();
  // The caption line of a locked request stands above the column captions.
  const int captionTop = kCaptionTop + (lblLocked->isVisibleTo(this) ? captionHeight + 2 : 0);
  lblLocked->setGeometry(kMargin, kCaptionTop, std::max(w - 2 * kMargin, 0), captionHeight);
  const int listTop = captionTop + captionHeight + 2;
  const int helpTop = h - kBoxHeight - kMargin;
  const int promptTop = helpTop - kBoxHeight - kButtonGap;
  const int buttonsTop = promptTop - kButtonHeight - kButtonGap;
  List1->setGeometry(kMargin, listTop, std::max(w - 2 * kMargin, 100), std::max(buttonsTop - listTop - kMargin, 20));

  // The editor spans the list; the captions stand over the list's columns and the editor's Ask box.
  const int editorLeft = List1->x() + List1->frameWidth() + List1->moverWidth();
  // The editor gets its new width before chkAsk's position is read, because that position sets the
  // Value column and the runtime caption.
  lineEditor->resize(List1->width() - (editorLeft - List1->x()) - 1, lineEditor->height());
  lineEditor->Resize();
  const int valueLeft = editorLeft + kFirstColumns;
  const int runtimeLeft = editorLeft + lineEditor->chkAsk->x() + 7;
  std::vector<int> widths = filterColumnWidths(valueLeft, runtimeLeft);
  // The last column takes what the list has left, so that "  (ask) Value Required" shows whole.
  const int inside = List1->width() - 2 * List1->frameWidth() - List1->moverWidth();
  // The first four widths are kept and the fifth can only grow. With 700 pixels inside and 600
  // taken by the others, it becomes at least 100.
  widths[4] = std::max(widths[4], inside - (widths[0] + widths[1] + widths[2] + widths[3]));
  widths.resize(8, 0);  // the three hidden values
  List1->setColumnWidths(widths);
  int left = editorLeft;
  // These four captions follow the column widths; the runtime caption below follows the editor's
  // Ask box instead.
  ui::vx80label* over[] = {lblItem, lblIs, lblRelation, lblValues};
  for (size_t c = 0; c < std::size(over); ++c) {
    over[c]->setGeometry(left + 3, captionTop, widths[c] - 3, captionHeight);
    left += widths[c];
  }
  lblRuntime->setGeometry(runtimeLeft, captionTop, lblRuntime->sizeHint().width(), captionHeight);
  const int optionsWidth = lblOptions->sizeHint().width();
  lblOptions->setGeometry(runtimeLeft - 2 - optionsWidth, captionTop, optionsWidth, captionHeight);

  // Delete stands after Copy Line.
  int x = kMargin;
  for (ui::vxcmdbtn* b : {cmdAdd, cmdOR, cmdParens, cmdCopy, cmdDelete}) {
    const int bw = std::max(b->sizeHint().width(), 70);
    b->setGeometry(x, buttonsTop, bw, kButtonHeight);
    // A hidden button is given a place but uses up no room, so the next one takes the same spot.
    // With widths of 70 the buttons start at 5, 79 and 153; if the parentheses button is hidden,
    // Copy Line starts at 153 instead.
    if (b->isVisibleTo(this)) x += bw + kButtonGap;
  }
  // Has to come after the list and the buttons are placed, since it reads the list's right edge
  // and Delete's position.
  placeOptions();

  // The two prompt rows under the buttons, their boxes level.
  const int boxLeft = kMargin + std::max(Label5->sizeHint().width(), Label7->sizeHint().width()) + 6;
  const int editWidth = std::max(cmdHelpEdit->sizeHint().width(), 70);
  // Both boxes start right of the wider of the two labels, and the list's right edge bounds the
  // rows.
  const PromptRows rows = promptRowsLayout(boxLeft, List1->x() + List1->width(), editWidth);
  Label5->setGeometry(kMargin, promptTop, boxLeft - kMargin - 2, kBoxHeight);
  txtRunPrompt->setGeometry(boxLeft, promptTop, rows.promptWidth, kBoxHeight);
  Label7->setGeometry(kMargin, helpTop, boxLeft - kMargin - 2, kBoxHeight);
  txtHelp->setGeometry(boxLeft, helpTop, rows.helpWidth, kBoxHeight);
  cmdHelpEdit->setGeometry(rows.editLeft, helpTop - 1, editWidth, kBoxHeight + 2);
  // The list may have moved or changed size, so an open editor is laid over its row again.
  if (tab_.editorOpen()) placeEditor();
}

// Collects the widths and preference switches, lets optionButtonsLayout() decide the positions,
// and then applies them. A button is shown if its switch allows it and the layout found room, so
// widening the panel can bring one back.
void cntfilteredit::placeOptions() {
  const FilterTabOptions& o = tab_.options;
  const auto widthOf = [](QWidget* b) { return std::max(b->sizeHint().width(), 70); };
  OptionButtonsIn in;
  in.listRight = List1->x() + List1->width();
  // QRect::right() is the last pixel inside the rectangle, so one is added to get the edge: a
  // button at 227 with a width of 70 has right() 296 and its edge at 297.
  in.deleteRight = cmdDelete->geometry().right() + 1;
  in.gap = kButtonGap;
  in.distinctWidth = chkDistinct->sizeHint().width();
  in.unionWidth = widthOf(cmdUnion);
  in.topNWidth = widthOf(cmdTopN);
  in.joinsWidth = widthOf(cmdJoins);
  in.unionAllowed = o.unionAllowed();
  in.topNAllowed = o.topNAllowed();
  in.joinsAllowed = o.joinsAllowed();
  const OptionButtonsOut out = optionButtonsLayout(in);
  const int top = cmdDelete->y();
  chkDistinct->setGeometry(out.distinctLeft, top, in.distinctWidth, kButtonHeight);
  cmdUnion->setGeometry(out.unionLeft, top, in.unionWidth, kButtonHeight);
  cmdTopN->setGeometry(out.topNLeft, top, in.topNWidth, kButtonHeight);
  cmdJoins->setGeometry(out.joinsLeft, top, in.joinsWidth, kButtonHeight);
  unionRoom_ = out.unionRoom;
  topNRoom_ = out.topNRoom;
  joinsRoom_ = out.joinsRoom;
  // A button shown again obeys its preference switch.
  cmdUnion->setVisible(in.unionAllowed && unionRoom_);
  cmdTopN->setVisible(in.topNAllowed && topNRoom_);
  cmdJoins->setVisible(in.joinsAllowed && joinsRoom_);
}

void cntfilteredit::showOptions() {
  const FilterTabOptions& o = tab_.options;
  // Read before the label is switched, so that a change in the lock can be noticed below.
  const bool lockShown = lblLocked->isVisibleTo(this);
  lblLocked->setVisible(o.locked());
  // The lock caption pushes the captions and the list down, so its coming or going needs the full
  // layout, which places the options as well. Without such a change the options alone are placed
  // again, as their switches may differ.
  if (lockShown != o.locked()) Resize();
  else placeOptions();
  cmdUnion->setEnabled(o.unionEnabled());
  cmdTopN->setEnabled(o.topNEnabled());
  cmdTopN->setToolTip(q(o.topNTip()));
  cmdJoins->setEnabled(o.joinsEnabled());
  {
    const QSignalBlocker quiet(chkDistinct);
    chkDistinct->setChecked(o.distinct);
  }
  chkDistinct->setEnabled(o.distinctEnabled());
  // A box being typed in keeps what it holds.
  if (!txtRunPrompt->hasFocus()) txtRunPrompt->setValue(rt::Value::text(o.runPrompt));
  if (!txtHelp->hasFocus()) txtHelp->setValue(rt::Value::text(o.runHelp));
  const bool prompts = o.promptEnabled();
  for (QWidget* w : std::initializer_list<QWidget*>{Label5, Label7, txtRunPrompt, txtHelp, cmdHelpEdit})
    w->setEnabled(prompts);
}

// The zoom editor works on a variable found by name, so the help text is lent to it in a private
// variable in a frame of its own. If the editor cannot be made, or the variable no longer holds
// text, the old text is kept and still passed to helpEdited().
void cntfilteredit::editHelp() {
  FilterTabOptions& o = tab_.options;
  if (!o.promptEnabled()) return;
  rt::Names& names = rt::current().names();
  std::string text = txtHelp->text().toStdString();
  {
    auto frame = names.pushFrame();
    const char* working = "vx_helptext";
    names.declarePrivate(working);
    names.assign(working, rt::Value::text(text));
    if (auto editor = ui::vxzoomexp::create(working, kHelpEditTitle, false, {}, true, window())) {
      editor->exec();
      // Read back inside the block, while the frame that holds the variable still exists.
      const rt::Value after = names.value(working);
      if (after.isText()) text = after.asString();
    }
  }
  // Set directly because showOptions() leaves a focused box alone, and the edited text would then
  // not appear.
  txtHelp->setValue(rt::Value::text(text));
  o.helpEdited(text);
  showTab();
}

void cntfilteredit::pageActivated() {
  tab_.options.Refresh();
  showTab();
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
  // When there is no row under the point, the menu applies to the current row. Without a current
  // row either, the number is 0.
  const int row = (under.isValid() ? under.row() : List1->currentRow()) + 1;
  // popup() returns at once, and the chosen action runs later through the connections made in
  // rowMenu().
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

// The focus branches only pass news to the options and let the event go on. The list branches
// return true where the tab has dealt with the event, which keeps Qt from acting on it a second
// time.
bool cntfilteredit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtRunPrompt && event->type() == QEvent::FocusOut) {
    tab_.options.leavePrompt(txtRunPrompt->text().toStdString());
  } else if (watched == txtHelp && event->type() == QEvent::FocusIn) {
    tab_.options.helpFocused();
  } else if (watched == txtHelp && event->type() == QEvent::FocusOut) {
    tab_.options.leaveHelp(txtHelp->text().toStdString());
  }
  if (watched == List1->viewport()) {
    // The cast holds for mouse events alone, so the pointer is used below only after the event
    // type has been checked.
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && tab_.editorOpen()) {
      // With a line open a click on a row first stores or discards it; it goes no further.
      const QModelIndex under = List1->indexAt(mouse->position().toPoint());
      // A press below the last row is reported as row 0.
      tab_.click(under.isValid() ? under.row() + 1 : 0);
      showTab();
      // The list never saw the press, so the release that belongs to it is held back too.
      swallowRelease_ = true;
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && swallowRelease_) {
      swallowRelease_ = false;
      return true;
    }
    // itemDoubleClicked needs an item, so a double-click in a list without rows has to be caught
    // here; the tab receives it as row 0.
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
      // Return acts like a double-click on the current row. With no current row currentRow() is
      // -1, and the tab gets 0.
      tab_.doubleClick(List1->currentRow() + 1);
      showTab();
      return true;
    }
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
      // The key has its own entry in the tab, separate from the deleteFilter() that the Delete
      // button uses.
      tab_.deleteKey(selectedRows());
      showTab();
      return true;
    }
  }
  return cnttabcontainer::eventFilter(watched, event);
}

namespace {

// Constructed during static initialisation, it ties the class and library names to a factory that
// makes the panel without a parent.
const ui::QtClassRegistrar registrar{"cntfilteredit", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntfilteredit(); }};

}  // namespace

}  // namespace workbench
