/*
 * Builds the dialogs that ask for a layout path, pick a file from a list and ask for a file name.
 * Each constructor fills its widgets from a shared logic object, and the handlers pass the user's
 * input to that object and read the text to show back from it. The logic therefore holds the
 * answer, and the widgets mirror it. Handlers are connected after the widgets have their first
 * values, so filling them does not count as user input. The registrars at the end offer the
 * dialogs to the shell by class name.
 */
#include "editor/filewindows.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "shell/newobj.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Enter on a list row chooses it, as a double click does.
void chooseOnEnter(QListWidget* list, std::function<void()> choose) {
  // The list is also the context object, so the connection ends with it and the lambda cannot
  // outlive the widgets it uses. The activated item is dropped; callers read the list's current
  // row instead.
  QObject::connect(list, &QListWidget::itemActivated, list, [choose = std::move(choose)](QListWidgetItem*) { choose(); });
}

}  // namespace

// ---- the layout path question ----

vxfrmpth::vxfrmpth(std::shared_ptr<LayoutPathForm> logic, shell::ObjectArgs&)
    : FormDialog(LayoutPathForm::kCaption), logic_(std::move(logic)) {
  body_->addWidget(new QLabel(qs(logic_->prompt()), this));
  path_ = new QLineEdit(this);
  path_->setReadOnly(true);
  path_->setMinimumWidth(380);
  body_->addWidget(path_);
  relative_ = new QRadioButton("&Relative Path (recommended)", this);
  full_ = new QRadioButton("&Full Path (hard coded)", this);
  auto* group = new QButtonGroup(this);
  group->addButton(relative_);
  group->addButton(full_);
  relative_->setChecked(logic_->relative());
  full_->setChecked(!logic_->relative());
  body_->addWidget(relative_);
  body_->addWidget(full_);
  // One connection covers both buttons, because the group is exclusive: picking Full switches
  // Relative off, which arrives here as false.
  connect(relative_, &QRadioButton::toggled, this, [this](bool on) {
    logic_->setRelative(on);
    showPath();
  });
  addButton({"OK", 1, true, false}, [this] { logic_->ok(); });
  addButton({"\\<Cancel", 0, false, true}, [this] { logic_->cancel(); });
  auto* choose = new QPushButton("C&hoose...", this);
  // Qt makes a focused auto-default button the dialog's default, so without this Enter could press
  // Choose in place of OK.
  choose->setAutoDefault(false);
  row_->addWidget(choose);
  connect(choose, &QPushButton::clicked, this, [this] {
    // A true answer settles the question and closes the dialog as accepted. Otherwise it stays
    // open and the path is read again.
    if (logic_->choose()) {
      accept();
      return;
    }
    showPath();
  });
  finishLayout();
  showPath();
  relative_->setFocus();
}

void vxfrmpth::showPath() { path_->setText(qs(logic_->shownPath())); }

// ---- the file pick ----

vxgetfil::vxgetfil(std::shared_ptr<FilePickForm> logic, shell::ObjectArgs&)
    : FormDialog(logic->caption()), logic_(std::move(logic)) {
  body_->addWidget(new QLabel(qs(logic_->prompt()), this));
  list_ = new QListWidget(this);
  for (const std::string& f : logic_->files()) list_->addItem(qs(f));
  list_->setCurrentRow(0);
  body_->addWidget(list_);
  // An empty list has current row -1, which would become a huge index as size_t; max turns it into
  // 0, so the logic is then called with row 0.
  auto select = [this] { logic_->select(static_cast<size_t>(std::max(0, list_->currentRow()))); };
  QPushButton* ok = addButton({"\\<Select", 1, true, false}, select);
  QPushButton* cancel = addButton({"\\<Cancel", 0, false, true}, [this] { logic_->cancel(); });
  // This route does not go through the Select button, so it has to accept the dialog itself after
  // storing the row.
  chooseOnEnter(list_, [this, select] {
    select();
    accept();
  });
  onFocus(list_, [] { FilePickForm::focused(FilePickForm::kListHelp); });
  onFocus(ok, [] { FilePickForm::focused(FilePickForm::kSelectHelp); });
  onFocus(cancel, [] { FilePickForm::focused(FilePickForm::kCancelHelp); });
  finishLayout();
  list_->setFocus();
}

// ---- the file name ----

vxputfil::vxputfil(std::shared_ptr<FileNameForm> logic) : FormDialog(logic->caption()), logic_(std::move(logic)) {
  body_->addWidget(new QLabel(qs(logic_->prompt()), this));
  list_ = new QListWidget(this);
  for (const std::string& f : logic_->files()) list_->addItem(qs(f));
  if (!logic_->files().empty()) list_->setCurrentRow(static_cast<int>(logic_->row()));
  // An empty list takes no focus, so the Tab key passes it by.
  list_->setFocusPolicy(logic_->files().empty() ? Qt::NoFocus : Qt::StrongFocus);
  body_->addWidget(list_);
  auto* line = new QHBoxLayout;
  auto* label = new QLabel("File &Name:", this);
  name_ = new QLineEdit(qs(logic_->name()), this);
  name_->setMaxLength(static_cast<int>(FileNameForm::kNameLength));
  label->setBuddy(name_);
  line->addWidget(label);
  line->addWidget(name_);
  body_->addLayout(line);
  auto copyRow = [this] {
    // Without a current row there is nothing to copy, and the typed name stays.
    if (list_->currentRow() < 0) return;
    logic_->chooseRow(static_cast<size_t>(list_->currentRow()));
    name_->setText(qs(logic_->name()));
  };
  connect(list_, &QListWidget::itemClicked, this, copyRow);
  // Enter on a row does not save. It copies the name and moves to the box with the text selected,
  // so the user can confirm or overtype it.
  chooseOnEnter(list_, [this, copyRow] {
    copyRow();
    name_->setFocus();
    name_->selectAll();
  });
  // textEdited fires for typing but not for setText, so writing the logic's version back does not
  // call this again. setText moves the cursor to the end, hence the saved position, cut to the new
  // length: a cursor at 5 in a name that comes back 3 long lands at 3.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int at = name_->cursorPosition();
    logic_->edit(text.toStdString());
    name_->setText(qs(logic_->name()));
    name_->setCursorPosition(std::min(at, static_cast<int>(name_->text().size())));
  });
  connect(name_, &QLineEdit::editingFinished, this, [this] {
    logic_->edit(name_->text().toStdString());
    logic_->leaveName();
    name_->setText(qs(logic_->name()));
  });
  auto* save = new QPushButton("&Save", this);
  save->setDefault(true);
  save->setAutoDefault(true);
  row_->addWidget(save);
  // The button calls save() and leaves closing to it, since a refused name must keep the window
  // open.
  connect(save, &QPushButton::clicked, this, [this] { this->save(); });
  QPushButton* cancel = addButton({"\\<Cancel", 0, false, true}, [this] { logic_->cancel(); });
  onFocus(list_, [] { FilePickForm::focused(FileNameForm::kListHelp); });
  onFocus(save, [] { FilePickForm::focused(FileNameForm::kSaveHelp); });
  onFocus(cancel, [] { FilePickForm::focused(FileNameForm::kCancelHelp); });
  finishLayout();
  name_->setFocus();
  name_->selectAll();
}

// Hands over the box's current text first, then shows the name as the logic left it, whether or
// not the save succeeded. Only a success closes the window; otherwise the whole name is selected
// for correction.
void vxputfil::save() {
  logic_->edit(name_->text().toStdString());
  const bool saved = logic_->save();
  name_->setText(qs(logic_->name()));
  if (saved) {
    accept();
    return;
  }
  name_->setFocus();
  name_->selectAll();
}

namespace {

const shell::ClassRegistrar pathClass("vxfrmpth", "vxforms", ui::dialogFactory<vxfrmpth, LayoutPathForm>());
const shell::ClassRegistrar pickClass("vxgetfil", "vxforms", ui::dialogFactory<vxgetfil, FilePickForm>());
// Made without arguments: the window works on the put_ values that output::vxputfil prepares.
const shell::ClassRegistrar nameClass("vxputfil", "vxforms", [](shell::ObjectArgs&) -> rt::ObjectRef {
  // When no windows are shown the caller gets a null object.
  if (!ui::showsWindows()) return nullptr;
  return std::make_shared<ui::DialogForm>(std::make_unique<vxputfil>(std::make_shared<FileNameForm>()));
});

}  // namespace

}  // namespace editor::windows
