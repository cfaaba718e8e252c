/*
 * Shows the print options dialog and passes each choice on to PrintOptionsForm, which holds the
 * rules. A click on Modify, the default box or Save calls the logic and then refreshShown(), which
 * copies the logic's display into the controls. The widgets therefore decide nothing themselves,
 * and a refused choice is put back by the same refresh.
 */
#include "editor/printoptionswindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "shell/newobj.h"
#include "shell/values.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {
// Stores the help number of the control that has the focus in the named value help_textno.
void statusHelp(int number) { shell::setSetting("help_textno", rt::Value::number(number)); }
}  // namespace

// The logic computes its display while it is constructed, so refreshShown() at the end already has
// values to show. The controls must all exist by then, since it touches each of them.
vxrpgprt::vxrpgprt(std::shared_ptr<output::PrintOptions> options, shell::ObjectArgs&)
    : FormDialog(PrintOptionsForm::kCaption), logic_(std::move(options)) {
  auto* grid = new QGridLayout;
  auto value = [this, grid](int row, const char* caption) {
    grid->addWidget(new QLabel(caption, this), row, 0);
    auto* label = new QLabel(this);
    label->setMinimumWidth(260);
    label->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(label, row, 1);
    return label;
  };
  printer_ = value(0, "Printer:");
  paper_ = value(1, "Paper Size:");
  orientation_ = value(2, "Orientation:");
  modify_ = new QPushButton("&Modify...", this);
  // A push button in a Qt dialog is auto-default unless told otherwise, and would then take Enter
  // while it has the focus.
  modify_->setAutoDefault(false);
  grid->addWidget(modify_, 0, 2);
  body_->addLayout(grid);
  useDefault_ = new QCheckBox("Use Default Print Options", this);
  save_ = new QPushButton("Save Print Options as &Default", this);
  save_->setAutoDefault(false);
  auto* defaults = new QHBoxLayout;
  defaults->addWidget(useDefault_);
  defaults->addStretch();
  defaults->addWidget(save_);
  body_->addLayout(defaults);
  prompt_ = new QCheckBox("Prompt for Print Options at Runtime", this);
  // Set once here: refreshShown() enables or disables this box but leaves its tick alone.
  prompt_->setChecked(logic_.options().prompt);
  body_->addWidget(prompt_);
  note_ = new QLabel(this);
  body_->addWidget(note_);

  connect(modify_, &QPushButton::clicked, this, [this] {
    logic_.modify();
    refreshShown();
  });
  // The box has already flipped itself when clicked arrives, so the refresh is what restores the
  // tick if the logic did not accept the change.
  connect(useDefault_, &QCheckBox::clicked, this, [this](bool on) {
    logic_.setUseDefault(on);
    refreshShown();
  });
  connect(save_, &QPushButton::clicked, this, [this] {
    logic_.saveAsDefault();
    refreshShown();
  });
  connect(prompt_, &QCheckBox::clicked, this, [this](bool on) { logic_.setPrompt(on); });
  ok_ = addButton({"\\<OK", 1, true, false}, [this] { logic_.ok(); });
  cancel_ = addButton({"\\<Cancel", 0, false, true}, [this] { logic_.cancel(); });
  onFocus(useDefault_, [] { statusHelp(PrintOptionsForm::kDefaultHelp); });
  onFocus(prompt_, [] { statusHelp(PrintOptionsForm::kPromptHelp); });
  onFocus(modify_, [] { statusHelp(PrintOptionsForm::kModifyHelp); });
  onFocus(save_, [] { statusHelp(PrintOptionsForm::kSaveHelp); });
  finishLayout();
  refreshShown();
  ok_->setFocus();
}

void vxrpgprt::refreshShown() {
  const PrintOptionsForm::Display& d = logic_.display();
  printer_->setText(QString::fromStdString(d.printer));
  paper_->setText(QString::fromStdString(d.paper));
  orientation_->setText(QString::fromStdString(d.orientation));
  {
    // Blocks the box's signals while the tick is set from the options, so that showing the state
    // cannot pass for a choice by the user.
    const QSignalBlocker quiet(useDefault_);
    useDefault_->setChecked(logic_.options().useDefault);
  }
  useDefault_->setVisible(d.defaultShown);
  useDefault_->setEnabled(d.defaultEnabled);
  modify_->setVisible(d.modifyShown);
  modify_->setEnabled(d.modifyEnabled);
  save_->setVisible(d.saveShown);
  save_->setEnabled(d.saveEnabled);
  prompt_->setEnabled(d.promptEnabled);
  cancel_->setEnabled(d.cancelEnabled);
  note_->setText(QString::fromStdString(d.note));
  note_->setVisible(d.noteShown);
}

namespace {
// A namespace-scope object, so the class is registered under its name and library during static
// initialisation, with a factory that builds the dialog over an output::PrintOptions.
const shell::ClassRegistrar printClass("vxrpgprt", "vxforms", ui::dialogFactory<vxrpgprt, output::PrintOptions>());
}  // namespace

}  // namespace editor::windows
