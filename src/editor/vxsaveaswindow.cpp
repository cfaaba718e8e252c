/*
 * Shows the Save As dialog and carries edits to SaveAsForm; showState() copies the logic's name,
 * title, list row and OK state back into the controls. The name is checked when its box is left,
 * which eventFilter() notices and nameLeft() carries out. Three members steer that check:
 * accepted_ holds the text last accepted and skips a repeat, checking_ blocks a check inside a
 * check, and closing_ turns checks off once the dialog is ending. Code that changes the name or
 * closes the window has to keep them in step.
 */
#include "editor/vxsaveaswindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/values.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

void statusHelp(int number) { shell::setSetting("help_textno", rt::Value::number(number)); }
QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The model keeps no rows of its own: it reads the logic's list at each call, so refresh() has to
// follow a change of that list.
RequestListModel::RequestListModel(std::shared_ptr<SaveAsForm> logic, QObject* parent)
    : QAbstractTableModel(parent), logic_(std::move(logic)) {}

int RequestListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(logic_->listed().size());
}
int RequestListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant RequestListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || static_cast<size_t>(index.row()) >= logic_->listed().size())
    return {};
  const SaveAsForm::Listed& row = logic_->listed()[static_cast<size_t>(index.row())];
  return q(index.column() == 0 ? row.name : row.title);
}

QVariant RequestListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return section == 0 ? QString("Name") : QString("Description");
}

// A reset drops the view's selection, so showState() calls this before it selects the row.
void RequestListModel::refresh() {
  beginResetModel();
  endResetModel();
}

// The caption is read from logic before the pointer is moved away, because the base class is built
// ahead of logic_.
vxsaveas::vxsaveas(std::shared_ptr<SaveAsForm> logic, shell::ObjectArgs&)
    : FormDialog(logic->caption()), logic_(std::move(logic)) {
  auto* boxes = new QGridLayout;
  auto* nameLabel = new QLabel("&Name", this);
  name_ = new QLineEdit(q(logic_->name()), this);
  name_->setMaxLength(static_cast<int>(SaveAsForm::nameWidth()));
  nameLabel->setBuddy(name_);
  auto* titleLabel = new QLabel("&Title", this);
  title_ = new QLineEdit(q(logic_->title()), this);
  title_->setMaxLength(static_cast<int>(SaveAsForm::kTitleWidth));
  title_->setMinimumWidth(420);
  titleLabel->setBuddy(title_);
  boxes->addWidget(nameLabel, 0, 0);
  boxes->addWidget(name_, 0, 1);
  boxes->addWidget(titleLabel, 1, 0);
  boxes->addWidget(title_, 1, 1);
  body_->addLayout(boxes);

  model_ = new RequestListModel(logic_, this);
  list_ = new QTableView(this);
  list_->setModel(model_);
  list_->setShowGrid(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->hide();
  list_->setColumnWidth(0, 115);
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->setMinimumHeight(160);
  list_->setTabKeyNavigation(false);
  body_->addWidget(list_);

  auto* options = new QHBoxLayout;
  auto* allow = new QGroupBox("Allow other users to change:", this);
  auto* allowLayout = new QVBoxLayout(allow);
  const char* captions[] = {"&Data items", "&Sort or group breaks", "&Filters", "&Output options"};
  for (size_t i = 0; i < 4; ++i) {
    allow_[i] = new QCheckBox(captions[i], allow);
    allow_[i]->setChecked(logic_->allowed(i));
    allow_[i]->setEnabled(logic_->allowEnabled());
    allowLayout->addWidget(allow_[i]);
    connect(allow_[i], &QCheckBox::clicked, this, [this, i](bool ticked) { logic_->setAllowed(i, ticked); });
    onFocus(allow_[i], [i] { statusHelp(SaveAsForm::kAllowHelp[i]); });
  }
  options->addWidget(allow);

  auto* files = new QVBoxLayout;
  // Builds one two-way choice. The button ids 1 and 2 are the option values themselves, and a
  // preset of 0 leaves both unticked. The box is made even when it is hidden, so the button
  // pointers handed back through one and two are valid for the tab order below.
  auto group = [this, files](const char* caption, const std::string& path, bool shown, bool enabled,
                             const char* first, const char* second, QRadioButton*& one, QRadioButton*& two,
                             double chosen, std::function<void(double)> choose) {
    auto* box = new QGroupBox(caption, this);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QLabel(q(path), box));
    auto* row = new QHBoxLayout;
    one = new QRadioButton(first, box);
    two = new QRadioButton(second, box);
    auto* buttons = new QButtonGroup(box);
    buttons->addButton(one, 1);
    buttons->addButton(two, 2);
    one->setChecked(chosen == 1);
    two->setChecked(chosen == 2);
    one->setEnabled(enabled);
    two->setEnabled(enabled);
    connect(buttons, &QButtonGroup::idClicked, this, [choose](int id) { choose(id); });
    row->addWidget(one);
    row->addWidget(two);
    row->addStretch();
    layout->addLayout(row);
    box->setVisible(shown);
    files->addWidget(box);
    return box;
  };
  layout_ = group("Layout", logic_->layoutPath(), logic_->layoutShown(), logic_->layoutEnabled(), "Make a &Copy",
                  "S&hare", copy_, share_, logic_->layoutOption(), [this](double o) { logic_->setLayoutOption(o); });
  output_ = group("Output File Name", logic_->outputPath(), logic_->outputShown(), logic_->outputEnabled(), "Ne&w",
                  "S&ame", newFile_, sameFile_, logic_->outputOption(), [this](double o) { logic_->setOutputOption(o); });
  files->addStretch();
  options->addLayout(files);
  body_->addLayout(options);

  ok_ = new QPushButton("OK", this);
  ok_->setDefault(true);
  ok_->setAutoDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setAutoDefault(false);
  row_->addWidget(ok_);
  row_->addWidget(cancel_);
  // textEdited has already passed the name on. closing_ goes up before accept() so that the focus
  // changes of closing start no check; after a refusal showState() brings in a name the logic may
  // have cleared.
  connect(ok_, &QPushButton::clicked, this, [this] {
    logic_->setTitle(title_->text().toStdString());
    if (logic_->val_sv_opt("OK")) {
      closing_ = true;
      accept();
      return;
    }
    showState();
    name_->setFocus();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  finishLayout();

  // Capitals only, at most the name's width.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // setText() moves the cursor to the end, so it is put back: b typed between A and C gives ABC
    // with the cursor still after B. setText() sends no textEdited, so this handler does not call
    // itself.
    const int at = name_->cursorPosition();
    accepted_ = QString();
    logic_->setName(text.toStdString());
    name_->setText(q(logic_->name()));
    name_->setCursorPosition(std::min(at, static_cast<int>(name_->text().size())));
  });
  connect(title_, &QLineEdit::textEdited, this,
          [this](const QString& text) { logic_->setTitle(text.toStdString()); });
  name_->installEventFilter(this);
  connect(list_, &QTableView::activated, this, &vxsaveas::choose);
  connect(list_, &QTableView::clicked, this, &vxsaveas::choose);
  onFocus(title_, [] { statusHelp(SaveAsForm::kTitleHelp); });
  onFocus(list_, [] { statusHelp(SaveAsForm::kListHelp); });
  onFocus(ok_, [] { statusHelp(SaveAsForm::kOkHelp); });
  onFocus(cancel_, [] { statusHelp(SaveAsForm::kCancelHelp); });

  setTabOrder(name_, title_);
  setTabOrder(title_, list_);
  QWidget* last = list_;
  for (QCheckBox* b : allow_) {
    setTabOrder(last, b);
    last = b;
  }
  // Hidden and disabled controls may stand in this chain: Qt passes over them when Tab is pressed.
  for (QWidget* w : {static_cast<QWidget*>(copy_), static_cast<QWidget*>(share_), static_cast<QWidget*>(newFile_),
                     static_cast<QWidget*>(sameFile_), static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_)}) {
    setTabOrder(last, w);
    last = w;
  }
  showState();
  name_->setFocus();
  name_->selectAll();
}

void vxsaveas::showState() {
  // The boxes are written only when the text differs, because setText() would lose the cursor
  // position and the selection.
  if (name_->text().toStdString() != logic_->name()) name_->setText(q(logic_->name()));
  if (title_->text().toStdString() != logic_->title()) title_->setText(q(logic_->title()));
  ok_->setEnabled(logic_->okEnabled());
  model_->refresh();
  const int row = logic_->currentRow();
  list_->setFocusPolicy(logic_->listTakesFocus() ? Qt::StrongFocus : Qt::NoFocus);
  if (row >= 0) {
    list_->selectRow(row);
    list_->scrollTo(model_->index(row, 0));
  } else {
    list_->clearSelection();
  }
}

// accepted_ is read from the box after showState(), since the check can alter the name. On a
// refusal the focus is asked back through a zero timer, because the focus change that led here may
// still be under way.
bool vxsaveas::nameLeft() {
  logic_->setName(name_->text().toStdString());
  const bool leaves = logic_->val_sv_name(false);
  showState();
  accepted_ = leaves ? name_->text() : QString();
  if (!leaves) QTimer::singleShot(0, name_, [box = name_] { box->setFocus(); });
  return leaves;
}

// The chosen name has not been through the check, so accepted_ is emptied and leaving the box
// checks it.
void vxsaveas::choose(const QModelIndex& index) {
  if (!index.isValid()) return;
  logic_->val_sv_prompt(static_cast<size_t>(index.row()));
  accepted_ = QString();
  showState();
  name_->setFocus();
  name_->selectAll();
}

// Tab is checked at the key press, where returning true swallows it and keeps the focus. Once the
// name is accepted, the FocusOut that follows finds the same text in accepted_ and asks nothing
// more.
bool vxsaveas::eventFilter(QObject* watched, QEvent* event) {
  if (watched == name_ && !closing_ && !checking_) {
    auto check = [this] {
      // A name accepted once is not checked again until it changes.
      if (!accepted_.isNull() && name_->text() == accepted_) return true;
      // The checks can show a message, which takes the focus and may send another FocusOut here;
      // without this flag the check could start again inside itself.
      checking_ = true;
      const bool leaves = nameLeft();
      checking_ = false;
      return leaves;
    };
    if (event->type() == QEvent::KeyPress) {
      // Tab leaves the box: a refused name keeps the focus.
      const int key = static_cast<QKeyEvent*>(event)->key();
      if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !check()) return true;
    } else if (event->type() == QEvent::FocusOut) {
      // Cancel, Esc and the window closing leave the box without checks; so does a message or another
      // window taking the focus for a while.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // By now focusWidget() names the control that receives the focus, which is how Cancel is
      // recognised. The answer of check() is not used: the focus has gone, and nameLeft() brings
      // it back after a refusal.
      if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
          QApplication::focusWidget() != cancel_)
        check();
    }
  }
  return FormDialog::eventFilter(watched, event);
}

// closing_ is set first so that the name goes unchecked; val_sv_opt() then puts the opening locks
// back and clears the result before the window closes.
void vxsaveas::reject() {
  closing_ = true;
  logic_->val_sv_opt("CANCEL");
  QDialog::reject();
}

namespace {
// Ties the class name to a factory that makes this window over a SaveAsForm, so the dialog can be
// asked for by name.
const shell::ClassRegistrar saveAsClass("vxsaveas", "vxforms", ui::dialogFactory<vxsaveas, editor::SaveAsForm>());
}  // namespace

}  // namespace editor::windows
