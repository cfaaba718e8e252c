/*
 * Shows the records of one work area as a read-only grid in a modal window and passes clicks and
 * keys to a VxList, which decides what they do. The table model keeps only record numbers; each
 * cell is read from the shared work area when a view asks for it, by moving the record pointer and
 * putting it back. After a sort or filter, refresh() rebuilds those numbers and selects the row
 * under the pointer, so the pointer is what links grid and logic. Actions that may end the list
 * are followed by closeIfDone(). A derived window lays a second view over the first column.
 */
#include "output/vxlistwindow.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "runtime/expr/format.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/host/host.h"
#include "shell/help.h"
#include "shell/prompts.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

// The cursor's visible records in its current order, read on each refresh.
class ListModel : public QAbstractTableModel {
 public:
  // Reads the cursor at once, so the VxList and its work area must be ready before the model is
  // made.
  explicit ListModel(VxList& list) : list_(list) { reload(); }
  // The walk runs between the begin and end of a model reset, so attached views drop their old
  // indexes. The reset also clears the selection, which the caller has to set again.
  void reload() {
    beginResetModel();
    rows_.clear();
    rt::WorkArea& a = rt::session().byAlias(list_.qryAlias);
    uint32_t here = a.recno();
    for (a.goTop(); !a.eof(); a.skip()) rows_.push_back(a.recno());
    // The walk ends past the last record, so the pointer goes back to where it stood. A number
    // outside the table, say 11 with 10 records, is no place to return to, and the pointer then
    // stays at the end.
    if (here > 0 && here <= a.table().recordCount()) a.goTo(here);
    endResetModel();
  }
  // With rows_ holding 7, 3, 9, record 3 gives row 1. A record that a filter has hidden gives -1,
  // and the callers then leave the selection alone.
  int rowOf(uint32_t recno) const {
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i] == recno) return static_cast<int>(i);
    return -1;
  }
  // Rows out of range, -1 included, give 0, which is never a record number.
  uint32_t recnoAt(int row) const { return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(row)] : 0; }
  int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(rows_.size()); }
  int columnCount(const QModelIndex& = {}) const override { return static_cast<int>(list_.columnFields.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    // Alignment depends on the column's field type alone, so it is answered before the record
    // pointer is touched.
    if (role == Qt::TextAlignmentRole && index.isValid()) return QVariant::fromValue(alignment(index.column()));
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    rt::WorkArea& a = rt::session().byAlias(list_.qryAlias);
    uint32_t here = a.recno();
    // The pointer belongs to the whole session. Unless it were put back below, painting a cell
    // would change the current record that refresh() and the key handling rely on.
    a.goTo(rows_[static_cast<size_t>(index.row())]);
    std::string text;
    const std::string& field = list_.columnFields[static_cast<size_t>(index.column())];
    // A column without a field name shows an empty cell.
    if (!field.empty()) {
      text = list_.cellText(static_cast<size_t>(index.column()), a.get(field));
    }
    if (here > 0) a.goTo(here);
    return QString::fromStdString(text);
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    // A heading of two lines comes as "first/second": the grid shows them one under the other.
    return QString::fromStdString(list_.headers[static_cast<size_t>(section)].Caption).replace('/', '\n');
  }

 private:
  // Amounts and other numbers stand to the right, as in a spreadsheet; texts and dates to the left.
  Qt::Alignment alignment(int column) const {
    const std::string& field = list_.columnFields[static_cast<size_t>(column)];
    const rt::Table& table = rt::session().byAlias(list_.qryAlias).table();
    // A column with no field, or with one the table lacks, counts as character and stands to the
    // left.
    const int at = field.empty() ? -1 : table.fieldIndex(field);
    const char type = at < 0 ? 'C' : static_cast<char>(table.fields()[static_cast<size_t>(at)].type);
    const bool number = type == 'N' || type == 'F' || type == 'I' || type == 'Y' || type == 'B';
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  }

  VxList& list_;
  // Record number of each grid row, with the row as index; it holds until the next reload().
  std::vector<uint32_t> rows_;
};

// The logic is built first because the caption, the heading switch, the column widths and the
// model are all taken from it.
frmvxlist::frmvxlist(const ListArguments& args, QWidget* parent)
    : QDialog(parent), logic_(std::make_unique<VxList>(args)) {
  setObjectName("frmvxlist");
  setWindowTitle(QString::fromStdString(logic_->caption));
  setSizeGripEnabled(true);
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  auto* v = new QVBoxLayout(this);
  grdList = new QTableView(this);
  grdList->setObjectName("grdList");
  model_ = new ListModel(*logic_);
  model_->setParent(this);
  grdList->setModel(model_);
  grdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdList->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdList->setSelectionMode(QAbstractItemView::SingleSelection);
  // The vertical header sets the row height even while it is hidden.
  grdList->verticalHeader()->setDefaultSectionSize(16);
  grdList->verticalHeader()->hide();
  grdList->horizontalHeader()->setVisible(logic_->headingRow);
  grdList->setMinimumHeight(20);
  v->addWidget(grdList, 1);
  // Qt counts sections from 0 and the logic counts columns from 1, so section 0 is passed on as
  // column 1. The rows are read again because their order may have changed.
  connect(grdList->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int section) {
    logic_->headingDoubleClick(section + 1);
    refresh();
  });
  connect(grdList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    logic_->headingClick(section + 1);
    refresh();
  });
  // Mouse events of a header arrive at its viewport, so the filter sits there and not on the
  // header. The filter on the grid sees keys before the grid handles them.
  grdList->horizontalHeader()->viewport()->installEventFilter(this);
  grdList->installEventFilter(this);
  connect(grdList, &QTableView::doubleClicked, this, [this](const QModelIndex&) {
    logic_->rowDoubleClick();
    closeIfDone();
  });

  auto* row = new QHBoxLayout;
  lblSend = new QLabel("Send to", this);
  cboExport = new QComboBox(this);
  cboExport->setObjectName("cboExport");
  cboExport->addItems({"Table", "Spreadsheet", "Text (comma delimited)", "Text (tab delimited)", "XML"});
  cmdExport = new QPushButton("Run", this);
  chkEmail = new QCheckBox("Email to", this);
  txtEmail = new QLineEdit(this);
  cmdRefilter = new QPushButton("Re-&Filter", this);
  cmdFilter = new QPushButton("&Filter...", this);
  cmdClose = new QPushButton("&Close", this);
  lblRecords = new QLabel(this);
  for (QWidget* w : std::initializer_list<QWidget*>{lblSend, cboExport, cmdExport, chkEmail, txtEmail, cmdRefilter, cmdFilter})
    row->addWidget(w);
  row->addStretch(1);
  row->addWidget(lblRecords);
  row->addWidget(cmdClose);
  v->addLayout(row);
  // Both sets of controls are built and one is hidden: the send-to group when exportShown is off,
  // the Filter button when it is on. Re-Filter follows a test of its own.
  bool exporting = logic_->exportShown;
  for (QWidget* w : std::initializer_list<QWidget*>{lblSend, cboExport, cmdExport, chkEmail, txtEmail}) w->setVisible(exporting);
  cmdRefilter->setVisible(logic_->refilterShown());
  cmdFilter->setVisible(!exporting);
  connect(cmdExport, &QPushButton::clicked, this, [this] {
    // List positions 0 to 4 become choices 1 to 5, so XML is 5. An empty address stands for no
    // e-mail, even if one was typed while the box is unticked.
    logic_->runExport(cboExport->currentIndex() + 1, chkEmail->isChecked() ? txtEmail->text().toStdString() : std::string());
  });
  connect(cmdRefilter, &QPushButton::clicked, this, [this] {
    logic_->refilter();
    closeIfDone();
  });
  connect(cmdFilter, &QPushButton::clicked, this, [this] {
    logic_->filterlist();
    refresh();
  });
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  buildMenu(v);
  lblRecords->setText(QString::fromStdString(logic_->recordsLabel()));
  // A width of 0 or less leaves the column as it is. These widths last only when lSized is set,
  // since the refresh() below otherwise fits the columns to their contents.
  for (size_t i = 0; i < logic_->widths.size(); ++i)
    if (logic_->widths[i] > 0) grdList->setColumnWidth(static_cast<int>(i), logic_->widths[i]);
  refresh();
  // Focus goes to the grid so that typed characters reach the seek at once.
  grdList->setFocus();
}

frmvxlist::~frmvxlist() = default;

// The reduced menu databrowse. Close, Copy, Select All, Find and About act; the other bars are there
// for the layout of the menu and stay disabled.
void frmvxlist::buildMenu(QVBoxLayout* layout) {
  auto* bar = new QMenuBar(this);
  bar->setObjectName("databrowse");
  auto pad = [&](const char* caption, const char* tip) {
    QMenu* m = bar->addMenu(caption);
    m->menuAction()->setStatusTip(tip);
    return m;
  };
  // A null key text gives no shortcut and a null action gives a disabled entry. The object name is
  // the caption without its ampersand and dots, so "Paste Special..." is named "Paste Special".
  auto item = [&](QMenu* m, const char* caption, const char* keys, const char* tip, std::function<void()> act) {
    QAction* a = m->addAction(caption);
    a->setObjectName(QString(caption).remove('&').remove("..."));
    if (keys) a->setShortcut(QKeySequence(keys));
    a->setStatusTip(tip);
    if (act)
      connect(a, &QAction::triggered, this, std::move(act));
    else
      a->setEnabled(false);
    return a;
  };
  QMenu* file = pad("&File", "Creates, opens, saves, prints files or quits");
  item(file, "Close", "Ctrl+F4", "Closes the current file", [this] { reject(); });
  QMenu* edit = pad("&Edit", "Edits text or current selection");
  item(edit, "Undo", "Ctrl+Z", "Undoes the last command or action", nullptr);
  item(edit, "Redo", "Ctrl+R", "Repeats the last command or action", nullptr);
  edit->addSeparator();
  item(edit, "Cut", "Ctrl+X", "Removes the selection and places it onto the Clipboard", nullptr);
  // Cells are joined by tabs and rows by line feeds, using the same display text as the grid. With
  // no row selected the clipboard receives an empty text.
  item(edit, "Copy", "Ctrl+C", "Copies the selection onto the Clipboard", [this] {
    QStringList lines;
    for (const QModelIndex& r : grdList->selectionModel()->selectedRows()) {
      QStringList cells;
      for (int c = 0; c < model_->columnCount(); ++c) cells << model_->data(model_->index(r.row(), c), Qt::DisplayRole).toString();
      lines << cells.join('\t');
    }
    QApplication::clipboard()->setText(lines.join('\n'));
  });
  item(edit, "Paste", "Ctrl+V", "Pastes the contents of the Clipboard", nullptr);
  item(edit, "Paste Special...", nullptr,
       "Pastes the Clipboard contents as a linked object, embedded object, or other object type", nullptr);
  item(edit, "Clear", nullptr, "Removes the selection and does not place it onto the Clipboard", nullptr);
  edit->addSeparator();
  // selectAll() does nothing in single-selection mode, so the mode is switched for the call. The
  // rows stay selected after it is switched back, until the next click or refresh.
  item(edit, "Select All", "Ctrl+A", "Selects all text or items in the current window", [this] {
    grdList->setSelectionMode(QAbstractItemView::MultiSelection);
    grdList->selectAll();
    grdList->setSelectionMode(QAbstractItemView::SingleSelection);
  });
  edit->addSeparator();
  item(edit, "Find", "Ctrl+F", "Find", [this] {
    rt::InputRequest r;
    r.prompt = "Find:", r.title = "Find";
    rt::InputAnswer answer = rt::current().host().inputBox(r);
    // A cancelled prompt or a failed search leaves the grid as it is; after a hit, refresh()
    // selects the row under the record pointer.
    if (answer.ok && logic_->find(answer.text)) refresh();
  });
  QMenu* view = pad("&View", "Changes display options");
  item(view, "Toolbars...", nullptr, "Shows, hides, or customizes toolbars", nullptr);
  QMenu* help = pad("&Help", "Shows help");
  item(help, "Help", nullptr, "Help", [] { shell::showHelpTopic("Report Layout"); });
  help->addSeparator();
  item(help, "About Kelvane!", nullptr, "About Kelvane!", [] { shell::vxabouts(); });
  layout->setMenuBar(bar);
}

void frmvxlist::refresh() {
  // This comes first: rowOf() below must search the new rows, and the reset would clear a
  // selection made earlier.
  model_->reload();
  if (!logic_->lSized) grdList->resizeColumnsToContents();
  int r = model_->rowOf(rt::session().byAlias(logic_->qryAlias).recno());
  if (r >= 0) grdList->selectRow(r);
}

// Enter, Ctrl+Enter, Esc and the seek characters, in the window or in the grid (which would otherwise
// search its rows itself).
bool frmvxlist::handleKey(QKeyEvent* event) {
  QString t = event->text();
  // Codes are 13 for both Enter keys, 27 for Esc and otherwise the typed character, so "a" gives
  // 97. Keys without text, such as the arrows, give 0 and are left to Qt.
  int code = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ? 13
             : event->key() == Qt::Key_Escape                               ? 27
             : t.size() == 1                                                 ? t.at(0).unicode()
                                                                             : 0;
  if (!code || !logic_->keyPress(code)) return false;
  // A key can move the record pointer, so the selection follows it; the rows themselves are not
  // read again.
  int r = model_->rowOf(rt::session().byAlias(logic_->qryAlias).recno());
  if (r >= 0) grdList->selectRow(r);
  closeIfDone();
  return true;
}

// Reached when the key was not taken by the grid's filter, for example with the focus on a button.
void frmvxlist::keyPressEvent(QKeyEvent* event) {
  if (!handleKey(event)) QDialog::keyPressEvent(event);
}

// The first column's plain heading held down and dragged: its double click then does not sort.
bool frmvxlist::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grdList && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
  QHeaderView* header = grdList->horizontalHeader();
  if (watched == header->viewport()) {
    // The cast is made before the event type is known, so the pointer may be used only in the
    // mouse cases below.
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
      case QEvent::MouseButtonPress: firstHeadingDown_ = header->logicalIndexAt(mouse->position().toPoint()) == 0; break;
      case QEvent::MouseMove:
        // A drag counts only when it began on the first heading and the left button is still down.
        // Release clears both flags.
        if (firstHeadingDown_ && (mouse->buttons() & Qt::LeftButton)) logic_->inMove = true;
        break;
      case QEvent::MouseButtonRelease: firstHeadingDown_ = false, logic_->inMove = false; break;
      default: break;
    }
  }
  // Mouse events are passed on, so the header still sorts and resizes as usual.
  return QDialog::eventFilter(watched, event);
}

void frmvxlist::closeIfDone() {
  // The logic can only raise its closed flag; accept() is what ends exec().
  if (logic_->closed) accept();
}

vxxtablist::vxxtablist(const ListArguments& args, QWidget* parent) : frmvxlist(args, parent) {
  setObjectName("vxxtablist");
  QFont small("Verdana", 8);
  grdList->setFont(small);
  // As a child of the grid, the overlay is drawn on top of it and moves with it.
  lockedColumn = new QTableView(grdList);
  lockedColumn->setObjectName("lockedColumn");
  lockedColumn->setModel(grdList->model());
  // This must follow setModel(), which installs a selection model of its own. Sharing one keeps
  // the highlighted row the same in both views.
  lockedColumn->setSelectionModel(grdList->selectionModel());
  lockedColumn->setFont(small);
  // Without focus the overlay takes no keys, so they keep going to the grid and its filter.
  lockedColumn->setFocusPolicy(Qt::NoFocus);
  lockedColumn->verticalHeader()->hide();
  lockedColumn->verticalHeader()->setDefaultSectionSize(16);
  lockedColumn->horizontalHeader()->setVisible(grdList->horizontalHeader()->isVisible());
  lockedColumn->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lockedColumn->setSelectionBehavior(QAbstractItemView::SelectRows);
  lockedColumn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lockedColumn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lockedColumn->setStyleSheet("QTableView { border: none; }");
  for (int c = 1; c < grdList->model()->columnCount(); ++c) lockedColumn->setColumnHidden(c, true);
  // Measured again because the font was changed after the base constructor had laid out the
  // columns.
  grdList->resizeColumnsToContents();
  lockedColumn->setColumnWidth(0, grdList->columnWidth(0));
  // Each scroll bar drives the other. This does not run on forever, since setValue() signals
  // nothing when the value is already set.
  connect(grdList->verticalScrollBar(), &QAbstractSlider::valueChanged, lockedColumn->verticalScrollBar(), &QAbstractSlider::setValue);
  connect(lockedColumn->verticalScrollBar(), &QAbstractSlider::valueChanged, grdList->verticalScrollBar(), &QAbstractSlider::setValue);
  connect(grdList->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (section == 0) lockedColumn->setColumnWidth(0, size), placeLocked();
  });
  placeLocked();
  lockedColumn->show();
}

// A new window size changes the height of the grid's viewport, which the overlay has to match.
void vxxtablist::resizeEvent(QResizeEvent* event) {
  frmvxlist::resizeEvent(event);
  placeLocked();
}

void vxxtablist::placeLocked() {
  // lockedColumn starts as null, so a call before the overlay exists does nothing.
  if (!lockedColumn) return;
  // Coordinates are those of the grid, just inside its frame. With a viewport of 400 and a heading
  // of 24 the overlay is 424 high.
  lockedColumn->setGeometry(grdList->frameWidth(), grdList->frameWidth(), grdList->columnWidth(0),
                            grdList->viewport()->height() + grdList->horizontalHeader()->height());
}

void vxxtbbrow() {
  ListArguments args = crossTabListArguments();
  // Done before the window is built, since its constructor selects the row under the record
  // pointer.
  rt::session().current().goTop();
  vxxtablist w(args);
  w.setWindowState(w.windowState() | Qt::WindowMaximized);
  w.exec();
}

void showList(const ListArguments& args) {
  // The list opens on its first row, wherever the run left the record pointer.
  if (rt::WorkArea* a = rt::session().find(args.alias); a && a->used()) a->goTop();
  frmvxlist w(args);
  w.setWindowState(w.windowState() | Qt::WindowMaximized);
  w.exec();
}

}  // namespace output
