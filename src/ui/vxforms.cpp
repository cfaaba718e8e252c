/*
 * Builds small dialogs as thin views over shell logic objects: each constructor copies the logic's
 * texts and values into widgets and connects edits and presses back to it. A constructor fills
 * body_, adds buttons to row_ and calls finishLayout once both are complete. A button made by
 * addButton first runs its callback and then accepts the dialog, so OK and Cancel end with the
 * same dialog result and only the logic tells them apart. The static registrars at the end tie
 * each window class to its logic class under a name.
 */
#include "ui/vxforms.h"

#include <algorithm>

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/shellforms.h"

namespace ui {

FormDialog::FormDialog(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
  setModal(true);
  body_ = new QVBoxLayout(this);
  // Has no parent until finishLayout adds it to body_; without that call the buttons would not be
  // laid out.
  row_ = new QHBoxLayout;
}

QPushButton* FormDialog::addButton(const shell::DialogButton& b, std::function<void()> pressed) {
  auto* button = new QPushButton(uiText(b.caption), this);
  button->setDefault(b.isDefault);
  // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would then
  // take Enter from the default button.
  button->setAutoDefault(b.isDefault);
  if (b.isCancel) cancel_ = button;
  // The logic gets its answer before accept closes the dialog. The handler owns the callback and
  // keeps nothing of b, which is often a temporary.
  connect(button, &QPushButton::clicked, this, [this, pressed = std::move(pressed)] {
    pressed();
    accept();
  });
  row_->addWidget(button);
  buttons_.push_back(button);
  return button;
}

void FormDialog::finishLayout() {
  // Stretch on both sides centres the buttons. The first one goes in at index 0 because the
  // buttons are already in the row.
  row_->insertStretch(0);
  row_->addStretch();
  body_->addLayout(row_);
  adjustSize();
}

// The dialog is the one event filter for all these controls; focusActions_ tells it which action
// belongs to which control.
void FormDialog::onFocus(QWidget* control, std::function<void()> focused) {
  control->installEventFilter(this);
  focusActions_.emplace_back(control, std::move(focused));
}

// Only watches: the event goes on to QDialog, so the control still receives its focus. A control
// registered twice runs both actions, in the order they were added.
bool FormDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn)
    for (const auto& [control, focused] : focusActions_)
      if (control == watched) focused();
  return QDialog::eventFilter(watched, event);
}

// The click ends in accept(), so Esc on a dialog with a cancel button finishes as accepted, with
// the logic told of the cancel. QDialog sends the title bar's close through reject() as well.
void FormDialog::reject() {
  if (cancel_)
    cancel_->click();  // Esc presses the cancel button
  else
    QDialog::reject();
}

overwrite::overwrite(std::shared_ptr<shell::OverwriteDialog> logic, shell::ObjectArgs&)
    : FormDialog(shell::OverwriteDialog::kCaption), logic_(std::move(logic)) {
  withoutControlBox(*this);
  text_ = new QLabel(QString::fromStdString(logic_->text()), this);
  text_->setWordWrap(true);
  body_->addWidget(text_);
  // The result is copied into the handler, so a press does not depend on the button list once the
  // loop is over.
  for (const shell::DialogButton& b : shell::OverwriteDialog::buttons())
    addButton(b, [this, r = b.result] { logic_->press(r); });
  finishLayout();
}

vxreqfin::vxreqfin(std::shared_ptr<shell::ReqFinishDialog> logic, shell::ObjectArgs&)
    : FormDialog(shell::ReqFinishDialog::kCaption), logic_(std::move(logic)) {
  auto* group = new QButtonGroup(this);
  // Button ids count from 1 like the logic's choice, while options_ counts from 0: choice 2 checks
  // options_[1].
  int n = 1;
  for (const std::string& o : shell::ReqFinishDialog::options()) {
    auto* option = new QRadioButton(QString::fromStdString(o), this);
    option->setChecked(logic_->choice() == n);
    group->addButton(option, n++);
    body_->addWidget(option);
    options_.push_back(option);
  }
  // idClicked reports clicks, not setChecked, so the starting choice is not sent back to the
  // logic.
  connect(group, &QButtonGroup::idClicked, this, [this](int id) { logic_->choose(id); });
  // The two flags are default and cancel: Enter presses OK and Esc presses Cancel. addButton does
  // not read the 0; the callback carries the answer.
  addButton({"OK", 0, true, false}, [this] { logic_->ok(); });
  addButton({"Cancel", 0, false, true}, [this] { logic_->cancel(); });
  finishLayout();
}

vxdemov1::vxdemov1(std::shared_ptr<shell::ViewSupportDialog> logic, shell::ObjectArgs&)
    : FormDialog(shell::ViewSupportDialog::kCaption), logic_(std::move(logic)) {
  text_ = new QPlainTextEdit(QString::fromStdString(logic_->text()), this);
  text_->setReadOnly(true);
  body_->addWidget(text_);
  addButton({"OK", 0, true, false}, [this] { logic_->ok(); });
  addButton({"Cancel", 0, false, true}, [this] { logic_->cancel(); });
  finishLayout();
}

// The caption is read through the parameter because the base class is built before logic_ takes
// the pointer over.
vxmsgtxt::vxmsgtxt(std::shared_ptr<shell::MessageTextDialog> logic, shell::ObjectArgs&)
    : FormDialog(logic->caption()), logic_(std::move(logic)) {
  text_ = new QPlainTextEdit(QString::fromStdString(logic_->text()), this);
  text_->setReadOnly(true);
  text_->setFocusPolicy(Qt::ClickFocus);  // outside the tab order
  onFocus(text_, [this] { logic_->focusText(); });
  body_->addWidget(text_);
  // The callback is empty because the logic needs no answer here; accept() in addButton does the
  // closing.
  QPushButton* close = addButton({"Close", 0, true, true}, [] {});
  onFocus(close, [this] { logic_->focusButton(); });
  finishLayout();
}

vxhdrlin::vxhdrlin(std::shared_ptr<shell::HeaderLinesDialog> logic, shell::ObjectArgs&)
    : FormDialog(shell::HeaderLinesDialog::kCaption), logic_(std::move(logic)) {
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(shell::HeaderLinesDialog::kBefore, this));
  spinner_ = new QSpinBox(this);
  // The range has to be set before the value, since a spin box forces a value into the range it
  // has at that moment.
  spinner_->setRange(shell::HeaderLinesDialog::kMin, shell::HeaderLinesDialog::kMax);
  spinner_->setValue(logic_->lines());
  spinner_->setMaximumWidth(60);
  onFocus(spinner_, [this] { logic_->focusSpinner(); });
  line->addWidget(spinner_);
  body_->addLayout(line);
  body_->addWidget(new QLabel(shell::HeaderLinesDialog::kAfter, this));
  // Connected after setValue, so only later changes reach the logic, each one at once and not on
  // OK.
  connect(spinner_, &QSpinBox::valueChanged, this, [this](int v) { logic_->setLines(v); });
  addButton({"OK", 0, true, false}, [this] { logic_->ok(); });
  addButton({"Cancel", 0, false, true}, [this] { logic_->cancel(); });
  finishLayout();
  spinner_->setFocus();
  spinner_->selectAll();
}

vxedtmsg::vxedtmsg(std::shared_ptr<shell::EditMessageDialog> logic, shell::ObjectArgs&)
    : FormDialog(shell::EditMessageDialog::kCaption), logic_(std::move(logic)) {
  body_->addWidget(new QLabel(QString::fromStdString(logic_->prompt()), this));
  edit_ = new QLineEdit(QString::fromStdString(logic_->text()), this);
  // A longer starting text is cut to this length in the box.
  edit_->setMaxLength(logic_->length());
  edit_->setMinimumWidth(420);
  body_->addWidget(edit_);
  // textEdited fires for the user's edits only, not for a text set by code.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) { logic_->setText(t.toStdString()); });
  addButton({"OK", 0, true, false}, [this] { logic_->ok(); });
  addButton({"Cancel", 0, false, true}, [this] { logic_->cancel(); });
  finishLayout();
  // With the whole text selected, typing replaces it and an arrow key keeps it.
  edit_->setFocus();
  edit_->selectAll();
}

vxabouts::vxabouts(std::shared_ptr<shell::AboutBox> logic, shell::ObjectArgs&)
    : FormDialog(logic->caption()), logic_(std::move(logic)) {
  setObjectName("vxabouts");
  withoutControlBox(*this);
  panels_ = new QComboBox(this);
  panels_->setObjectName("cboPanels");
  for (const auto& [name, number] : logic_->panels()) panels_->addItem(QString::fromStdString(name), number);
  body_->addWidget(panels_);
  text_ = new QPlainTextEdit(this);
  text_->setObjectName("edtText");
  text_->setReadOnly(true);
  text_->setMinimumSize(420, 220);
  body_->addWidget(text_);
  // The panel must be chosen before text() is read, as the text belongs to the chosen panel. A
  // combo box without a selection reports -1, which is taken as panel 0.
  auto showPanel = [this](int index) {
    logic_->choosePanel(static_cast<size_t>(std::max(index, 0)));
    text_->setPlainText(QString::fromStdString(logic_->text()));
  };
  // Connected after the list is filled, so the selection made by the first addItem triggers
  // nothing; the call at the end of the constructor shows the first panel.
  connect(panels_, &QComboBox::currentIndexChanged, this, showPanel);
  // The overview and the sample-data screens open over the box, which stays.
  auto* map = new QPushButton(uiText("Map of \\<Kelvane!"), this);
  map->setObjectName("cmdMap");
  // Connected directly because addButton would close the box after the press. These two buttons
  // are therefore not in buttons_, and button(0) is Close.
  connect(map, &QPushButton::clicked, this, [this] { logic_->showMap(); });
  row_->addWidget(map);
  auto* demo = new QPushButton(uiText("\\<Demo File Relationships"), this);
  demo->setObjectName("cmdDemo");
  connect(demo, &QPushButton::clicked, this, [this] { logic_->showDemo(); });
  row_->addWidget(demo);
  addButton({"Close", 0, true, true}, [this] { logic_->close(); });
  finishLayout();
  showPanel(0);
}

namespace {
// The dialog classes of vxforms; windows make them through their customisation classes (overwrite_rdf, ...)
// in vxformsrdf.
constexpr const char* kBase = "vxforms";
// Constructing these objects is the registration. The logic type given to each factory has to be
// the one that the window's constructor takes.
const shell::ClassRegistrar overwriteClass("overwrite", kBase, dialogFactory<overwrite, shell::OverwriteDialog>());
const shell::ClassRegistrar reqfinClass("vxreqfin", kBase, dialogFactory<vxreqfin, shell::ReqFinishDialog>());
const shell::ClassRegistrar demov1Class("vxdemov1", kBase, dialogFactory<vxdemov1, shell::ViewSupportDialog>());
const shell::ClassRegistrar msgtxtClass("vxmsgtxt", kBase, dialogFactory<vxmsgtxt, shell::MessageTextDialog>());
const shell::ClassRegistrar hdrlinClass("vxhdrlin", kBase, dialogFactory<vxhdrlin, shell::HeaderLinesDialog>());
const shell::ClassRegistrar edtmsgClass("vxedtmsg", kBase, dialogFactory<vxedtmsg, shell::EditMessageDialog>());
const shell::ClassRegistrar aboutsClass("vxabouts", kBase, dialogFactory<vxabouts, shell::AboutBox>());
}  // namespace

}  // namespace ui
