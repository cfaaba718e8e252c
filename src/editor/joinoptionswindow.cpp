/*
 * Draws the outer join dialog and passes its events to JoinOptionsLogic, which holds the decisions
 * and the data. An event first changes the logic; showState then redraws the list, the picture,
 * the explanation and the buttons from it, so the widgets are not a second source of truth.
 * Redrawing itself makes the widgets signal, so the filling_ flag and a signal blocker keep those
 * signals from being taken for user input. The constructor builds the widgets first, then starts
 * the logic, then draws.
 */
#include "editor/joinoptionswindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "shell/forms.h"
#include "shell/help.h"
#include "shell/prompts.h"
#include "shell/values.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

constexpr const char* kNote =
    "Your query results will automatically include data from matched items. To also include data from "
    "unmatched "
    "items, check the box that identifies the unmatched items you want included.";

// The calling control is the second argument. Too few arguments, another type or an object that is
// not a widget gives null, and reposition then leaves the form where it is.
QWidget* callerWidget(const shell::ObjectArgs& args) {
  if (args.size() < 2 || args[1].type() != rt::Type::Object) return nullptr;
  auto* object = dynamic_cast<ui::UiObject*>(args[1].asObject().get());
  return object ? qobject_cast<QWidget*>(object->object()) : nullptr;
}

// The live design's join picture, when that class is registered.
QWidget* makePicture() {
  try {
    std::unique_ptr<QWidget> made = ui::newobjAs<QWidget>("joinsimage", "vxlivedesign");
    // Ownership is let go here; the constructor hands the widget to the form with setParent. A
    // null result leaves the dialog working without a picture.
    return made.release();
  } catch (const rt::Error&) {
    return nullptr;
  }
}

QTableWidgetItem* cell(const std::string& text, bool box, bool checked, uint32_t recno) {
  auto* item = new QTableWidgetItem(box ? QString() : QString::fromStdString(text));
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (box) {
    flags |= Qt::ItemIsUserCheckable;
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  item->setFlags(flags);
  // Each cell carries its record number, so a click in any column leads back to the cursor row,
  // whatever order the list is shown in.
  item->setData(Qt::UserRole, recno);
  return item;
}

}  // namespace

vxojopts::vxojopts(std::shared_ptr<JoinOptionsLogic> logic, shell::ObjectArgs& args)
    : logic_(std::move(logic)), caller_(callerWidget(args)) {
  setObjectName("vxojopts");
  auto* body = new QVBoxLayout(this);

  auto* headings = new QHBoxLayout;
  auto* special = new QLabel("Include data from these special cases", this);
  special->setWordWrap(true);
  special->setMaximumWidth(170);
  headings->addWidget(special);
  headings->addStretch();
  headings->addWidget(new QLabel("Results Included From This Relationship", this));
  headings->addStretch();
  body->addLayout(headings);

  grdJoins = new ui::vxgrid(this);
  grdJoins->setObjectName("grdJoins");
  grdJoins->vxhelpno = rt::Value::number(JoinOptionsLogic::kListHelp);
  grdJoins->setColumnCount(5);
  grdJoins->horizontalHeader()->hide();
  grdJoins->verticalHeader()->hide();
  grdJoins->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdJoins->setSelectionMode(QAbstractItemView::SingleSelection);
  grdJoins->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdJoins->setShowGrid(false);
  grdJoins->setColumnWidth(LeftBox, 24);
  grdJoins->setColumnWidth(FirstName, 150);
  grdJoins->setColumnWidth(RightBox, 24);
  grdJoins->setColumnWidth(SecondName, 150);
  grdJoins->horizontalHeader()->setStretchLastSection(true);
  grdJoins->setMinimumSize(720, 150);
  // Lets eventFilter see when the list gains the focus.
  grdJoins->installEventFilter(this);
  body->addWidget(grdJoins, 1);  // the list takes the extra height; the buttons stay at the bottom

  auto* lower = new QHBoxLayout;
  JoinsImage = makePicture();
  if (JoinsImage) {
    JoinsImage->setParent(this);
    JoinsImage->setObjectName("JoinsImage");
    lower->addWidget(JoinsImage);
    // Connected by name because the picture is known here only as a QWidget. The names are matched
    // at run time, so renaming the signal or the slot breaks this without a compile error.
    connect(JoinsImage, SIGNAL(pictureShown()), this, SLOT(pictureTicked()));
  }
  auto* explanation = new QVBoxLayout;
  explanation->addWidget(new QLabel("Explanation", this));
  edtJoinDesc = new ui::vxeditbox(this);
  edtJoinDesc->setObjectName("edtJoinDesc");
  edtJoinDesc->setReadOnly(true);
  edtJoinDesc->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  edtJoinDesc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edtJoinDesc->setMaximumHeight(60);
  explanation->addWidget(edtJoinDesc);
  lower->addLayout(explanation, 1);
  body->addLayout(lower);

  auto* note = new QHBoxLayout;
  auto* noteLabel = new QLabel("Note:", this);
  noteLabel->setAlignment(Qt::AlignTop);
  note->addWidget(noteLabel);
  auto* noteText = new QLabel(kNote, this);
  noteText->setWordWrap(true);
  note->addWidget(noteText, 1);
  body->addLayout(note);

  auto button = [this](const char* name, const char* caption, int help) {
    auto* b = new ui::vxcmdbtn(caption, this);
    b->setObjectName(name);
    // A help number of 0 means none is given, and the button keeps its own default.
    if (help) b->vxhelpno = rt::Value::number(help);
    return b;
  };
  cmdReset = button("cmdReset", "\\<Restore Defaults", JoinOptionsLogic::kResetHelp);
  cmdReset->setToolTip("Reset Join Order and Outer Join settings to Default");
  cmdViewTree = button("cmdViewTree", "\\<View Relationship Diagram", JoinOptionsLogic::kTreeHelp);
  cmdOK = button("cmdOK", "\\<OK", 0);
  cmdOK->setDefault(true);
  cmdOK->setAutoDefault(true);
  cmdCancel = button("cmdCancel", "\\<Cancel", 0);
  cmdCancel->cancel = true;
  cmdHelp = button("cmdHelp", "\\<Help...", 0);
  auto* buttons = new QHBoxLayout;
  for (QWidget* b : {static_cast<QWidget*>(cmdReset), static_cast<QWidget*>(cmdViewTree)})
    buttons->addWidget(b);
  buttons->addStretch();
  for (QWidget* b :
       {static_cast<QWidget*>(cmdOK), static_cast<QWidget*>(cmdCancel), static_cast<QWidget*>(cmdHelp)})
    buttons->addWidget(b);
  body->addLayout(buttons);

  connect(grdJoins, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
    // Moving between columns of one row is no change of record. The filling_ check stops the loop
    // that would arise because showState itself sets the current cell.
    if (filling_ || row < 0 || row == previous) return;
    logic_->describe(grdJoins->item(row, LeftBox)->data(Qt::UserRole).toUInt());
    showState();
  });
  connect(grdJoins, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Setting an item while the list is filled also raises this signal; only a change made outside
    // fillList counts as a tick.
    if (!filling_ && (item->column() == LeftBox || item->column() == RightBox))
      boxChanged(item->row(), item->column());
  });
  connect(cmdReset, &QPushButton::clicked, this, [this] {
    // The result is not needed: on failure the old rows are back in the cursor, and the redraw
    // shows whichever rows are there.
    logic_->restorejoindefault();
    showState();
  });
  connect(cmdViewTree, &QPushButton::clicked, this, [] {
    shell::ObjectArgs none;
    if (std::shared_ptr<shell::ShellForm> tree = shell::makeForm("vxojmods_rdf", "vxformsrdf", none))
      tree->showModal();
  });
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    // The logic runs before the dialog closes, so the request is written by the time the caller
    // sees the result.
    logic_->ok();
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    logic_->cancel();
    reject();
  });
  connect(cmdHelp, &QPushButton::clicked, this, [] { shell::vxexplan(JoinOptionsLogic::kExplanation); });

  // The form's start.
  logic_->Init();
  setCaption(logic_->caption());
  showState();
  // Fits the form to its contents now, because reposition uses its width and height at the first
  // show.
  adjustSize();
}

vxojopts::~vxojopts() {
  auto& window = rt::current().get<shell::ActiveWindow>();
  // Cleared only while it is still this form's number, so that a help context set by another
  // window in the meantime is kept.
  if (window.helpContextId == JoinOptionsLogic::kHelpContext) window.helpContextId = 0;
}

void vxojopts::fillList() {
  // Stays set until the last selection call below, as both the new items and the new current cell
  // raise signals. A return added in between would have to clear it, or later ticks would be
  // ignored.
  filling_ = true;
  const std::vector<JoinListRow> rows = logic_->rows();
  grdJoins->setRowCount(static_cast<int>(rows.size()));
  int described = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    const JoinListRow& r = rows[i];
    const int row = static_cast<int>(i);
    grdJoins->setItem(row, LeftBox, cell({}, true, r.left, r.recno));
    grdJoins->setItem(row, FirstName, cell(r.first, false, false, r.recno));
    grdJoins->setItem(row, RightBox, cell({}, true, r.right, r.recno));
    grdJoins->setItem(row, SecondName, cell(r.second, false, false, r.recno));
    grdJoins->setItem(row, Description, cell(r.description, false, false, r.recno));
    if (r.recno == logic_->nrec) described = row;
  }
  if (described >= 0) {
    // Keeps the user's column across the refill. With no current cell the column is -1, which
    // becomes 0.
    const int column = std::max(grdJoins->currentColumn(), 0);
    grdJoins->setCurrentCell(described, column);
    grdJoins->selectRow(described);
  }
  filling_ = false;
}

void vxojopts::boxChanged(int row, int column) {
  const uint32_t recno = grdJoins->item(row, column)->data(Qt::UserRole).toUInt();
  // The click methods act on the described row, so ticking a box in another row has to make that
  // row the described one first.
  if (recno != logic_->nrec) logic_->describe(recno);
  const bool on = grdJoins->item(row, column)->checkState() == Qt::Checked;
  if (column == LeftBox)
    logic_->leftjoinclick(on);
  else
    logic_->rightjoinclick(on);
  // The redraw shows what the logic accepted. When a full join is refused, the boxes follow the
  // flags that were really stored, not the tick.
  showState();
}

void vxojopts::showPicture() {
  if (!JoinsImage) return;
  const JoinOptionsLogic::Picture& p = logic_->picture();
  // Setting the names and kind may make the picture signal. Unblocked, that would run
  // pictureTicked, which calls showState and so comes back here.
  const QSignalBlocker quiet(JoinsImage);
  QMetaObject::invokeMethod(JoinsImage, "SetAlias1", Q_ARG(QString, QString::fromStdString(p.first)));
  QMetaObject::invokeMethod(JoinsImage, "SetAlias2", Q_ARG(QString, QString::fromStdString(p.second)));
  QMetaObject::invokeMethod(JoinsImage, "SetJoinType", Q_ARG(QString, QString::fromStdString(p.kind)));
}

void vxojopts::showState() {
  // Descriptions are brought up to date first, because fillList reads them from the rows.
  logic_->Refresh();
  fillList();
  showPicture();
  edtJoinDesc->setPlainText(QString::fromStdString(logic_->explanation()));
  cmdReset->setEnabled(logic_->resetEnabled());
  cmdViewTree->setEnabled(logic_->viewTreeEnabled());
}

void vxojopts::reposition() {
  if (!caller_) return;
  // The button's place is taken in screen pixels, the same measure as the frame geometry below and
  // the form's own move.
  const QRect b(caller_->mapToGlobal(QPoint(0, 0)), caller_->size());
  QWidget* main = caller_->window();
  // The screen's free area stands in when the caller has no window other than this form.
  const QRect m = main && main != this ? main->frameGeometry() : screen()->availableGeometry();
  const auto [left, top] =
      JoinOptionsLogic::reposition({b.left(), b.top(), b.width(), b.height()},
                                   {m.left(), m.top(), m.width(), m.height()}, width(), height());
  move(left, top);
}

void vxojopts::pictureTicked() {
  // The picture holds the kind as a text property; reading it back gives both flags at once.
  logic_->pictureChanged(JoinsImage->property("JoinType").toString().toStdString());
  showState();
}

void vxojopts::showEvent(QShowEvent* e) {
  ui::vxform::showEvent(e);
  rt::current().get<shell::ActiveWindow>().helpContextId = JoinOptionsLogic::kHelpContext;
  // Placed at the first show only, so a form that is hidden and shown again keeps the position the
  // user gave it.
  if (!placed_) {
    placed_ = true;
    reposition();
  }
}

void vxojopts::closeEvent(QCloseEvent* e) {
  // The close box writes nothing.
  e->accept();
  // Neither ok nor cancel of the logic runs on this path, so btnOkCan is not set here and the
  // request manager is not called.
  done(QDialog::Rejected);
}

// Only notes the list's help number when it gains the focus. The event is passed on to the base
// class, so the list still handles it as usual.
bool vxojopts::eventFilter(QObject* watched, QEvent* e) {
  if (watched == grdJoins && e->type() == QEvent::FocusIn)
    shell::setSetting("help_textno", rt::Value::number(JoinOptionsLogic::kListHelp));
  return ui::vxform::eventFilter(watched, e);
}

namespace {
// A constant at namespace scope, so the class is registered when the program starts and the form
// can be made by name.
const shell::ClassRegistrar joinOptionsClass("vxojopts", "vxforms",
                                             ui::dialogFactory<vxojopts, JoinOptionsLogic>());
}  // namespace

}  // namespace editor::windows
