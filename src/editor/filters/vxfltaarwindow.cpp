/*
 * Builds the run-time options dialog and keeps its controls in step with the logic object. User
 * actions go to the logic first, and showState() then redraws the list, the options and the texts
 * from it, so the widgets hold no state of their own that matters. Typing in the two text boxes is
 * passed on without a redraw. The mode of a row is picked from a pop-up menu, which the logic
 * reaches through the replaceable chooser function. OK and Cancel record the answer in the logic
 * before the dialog closes.
 */
#include "editor/filters/vxfltaarwindow.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "shell/fonts.h"
#include "shell/help.h"
#include "ui/basecontrols.h"
#include "ui/shellforms.h"

namespace editor::windows {

namespace {

using Logic = AskOptionsLogic;

template <class W>
W* named(W* widget, const char* name, int help = 0) {
  widget->setObjectName(name);
  if (help) widget->vxhelpno = rt::Value::number(help);
  return widget;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

std::unique_ptr<QMenu> vxfltaar::choiceMenu(const std::vector<Logic::Choice>& entries, int highlighted) {
  auto menu = std::make_unique<QMenu>();
  menu->setObjectName("aar_popup");
  for (size_t i = 0; i < entries.size(); ++i) {
    const Logic::Choice& c = entries[i];
    QAction* a = c.separator ? menu->addSeparator() : menu->addAction(qs(c.text));
    // The entry's index travels with the action, so a pick can be turned back into an index of the
    // list the logic passed in, separator included.
    a->setData(static_cast<int>(i));
    a->setEnabled(c.enabled || c.separator);
    if (static_cast<int>(i) == highlighted) menu->setActiveAction(a);
  }
  return menu;
}

vxfltaar::vxfltaar(std::shared_ptr<AskOptionsLogic> logic, shell::ObjectArgs&)
    : FormDialog(Logic::kCaption), logic_(std::move(logic)) {
  setObjectName("vxfltaar");
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                 ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
  auto* grid = new QGridLayout;
  body_->addLayout(grid);

  grid->addWidget(new ui::vxlabel("Conditions", this), 0, 0);
  list_ = named(new ui::vxlistbox(this), "lstAARLine", 590);
  list_->setFont(QFont(shell::kFixedScreenFont, 9));
  // Wide enough for a full row: 44 characters of display text, 2 blanks and the longest mode text
  // of 28 make 74, against the 76 columns measured here. The count works because the list has a
  // fixed-width font.
  list_->setMinimumWidth(QFontMetrics(list_->font()).horizontalAdvance(QString(76, 'M')));
  list_->setMinimumHeight(QFontMetrics(list_->font()).height() * 10);
  grid->addWidget(list_, 1, 0, 1, 3);

  option_ = named(new ui::vxoptiongrp(this), "opgAdvAar", 516);
  option_->addOption("Enter Filter Values Only");
  option_->addOption("Edit Entire Filter");
  grid->addWidget(option_, 2, 0, 2, 1);
  addDelete_ = named(new ui::vxchkbox("Filter Conditions may be added and deleted", this), "chkadvadd", 517);
  grid->addWidget(addDelete_, 2, 1, 1, 2);
  change_ = named(new ui::vxcmdbtn("User May Edit...", this), "cmdChange", 645);
  grid->addWidget(change_, 3, 1);

  grid->addWidget(new ui::vxlabel("Runtime Prompt", this), 4, 0);
  prompt_ = named(new ui::vxtextbox(this), "txtadvmsg", 554);
  grid->addWidget(prompt_, 5, 0, 1, 3);
  grid->addWidget(new ui::vxlabel("Runtime Help", this), 6, 0);
  auto* helpLine = new QHBoxLayout;
  help_ = named(new ui::vxtextbox(this), "txtadvspi");
  editHelp_ = named(new ui::vxcmdbtn("Edit...", this), "cmdRunHelp", 595);
  helpLine->addWidget(help_, 1);
  helpLine->addWidget(editHelp_);
  grid->addLayout(helpLine, 7, 0, 1, 3);

  auto* ok = named(new ui::vxcmdbtn("OK", this), "cmdOK", 520);
  ok->setDefault(true);
  auto* cancel = named(new ui::vxcmdbtn("Cancel", this), "cmdCancel", 521);
  cancel->cancel = true;
  auto* help = named(new ui::vxcmdbtn("Help...", this), "cmdHelp", 644);
  for (QWidget* b : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel), static_cast<QWidget*>(help)})
    row_->addWidget(b);

  chooser = [this](const std::vector<Logic::Choice>& entries, int highlighted) {
    auto menu = choiceMenu(entries, highlighted);
    const QPoint at = list_->mapToGlobal(QPoint(list_->width(), 0));
    // exec() gives null for Esc and also for a click outside the menu, so both come back as
    // kEscape and leave the mode alone. The data is read while the menu, which owns the action,
    // still exists.
    QAction* picked = menu->exec(at, menu->activeAction());
    return picked ? picked->data().toInt() : Logic::kEscape;
  };

  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Qt rows start at 0 and the logic's at 1. A row of -1 means no current row, and showing_
    // keeps a redraw from being taken for a user's move.
    if (showing_ || row < 0) return;
    logic_->setCurrent(static_cast<size_t>(row) + 1);
    showState();
  });
  connect(list_, &QListWidget::itemActivated, this, [this] { change(); });
  connect(change_, &QPushButton::clicked, this, [this] { change(); });
  // Button i stands for option i + 1, so the options must be added in the order of kValuesOnly (1)
  // and kEntireFilter (2).
  const auto radios = option_->findChildren<QRadioButton*>();
  for (int i = 0; i < radios.size(); ++i)
    connect(radios[i], &QRadioButton::clicked, this, [this, i] {
      logic_->adv_val(i + 1);
      showState();
    });
  connect(addDelete_, &QCheckBox::clicked, this, [this](bool on) {
    logic_->add_val(on);
    showState();
  });
  // textEdited fires for typing but not for setText(), so the redraw in showState() does not come
  // back here as an edit.
  connect(prompt_, &QLineEdit::textEdited, this, [this](const QString& t) { logic_->setPrompt(t.toStdString()); });
  connect(help_, &QLineEdit::textEdited, this, [this](const QString& t) { logic_->setHelp(t.toStdString()); });
  connect(editHelp_, &QPushButton::clicked, this, [this] {
    logic_->edithelpval();
    showState();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    logic_->ok();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    logic_->cancel();
    QDialog::reject();
  });
  connect(help, &QPushButton::clicked, this,
          [] { shell::showHelpTopic(shell::helpTopic(Logic::kCaption, 644)); });

  showState();
  finishLayout();
}

void vxfltaar::change() {
  logic_->aar_change(chooser);
  showState();
}

void vxfltaar::showState() {
  showing_ = true;
  const Logic& l = *logic_;
  {
    // Clearing and refilling would otherwise report row changes and move the logic's current row.
    // In an empty list current() is 0, and row -1 then means no selection.
    QSignalBlocker block(list_);
    list_->clear();
    for (size_t r = 1; r <= l.rows().size(); ++r) list_->addItem(qs(l.List_dsp(r)));
    list_->setCurrentRow(static_cast<int>(l.current()) - 1);
  }
  option_->setValue(l.option());
  const Logic::State s = l.aar_readshow();
  change_->setEnabled(s.change);
  addDelete_->setChecked(l.settings().allowAdd);
  addDelete_->setEnabled(s.addDelete);
  // The text is set just when it differs, because setText() moves the cursor to the end, which
  // would disturb someone editing in the middle.
  if (prompt_->text().toStdString() != l.settings().prompt) prompt_->setText(qs(l.settings().prompt));
  if (help_->text().toStdString() != l.settings().runtimeHelp) help_->setText(qs(l.settings().runtimeHelp));
  prompt_->setEnabled(s.texts);
  help_->setEnabled(s.texts);
  editHelp_->setEnabled(s.texts);
  showing_ = false;
}

namespace {
const shell::ClassRegistrar aarClass("vxfltaar", "vxforms", ui::dialogFactory<vxfltaar, AskOptionsLogic>());
}  // namespace

}  // namespace editor::windows
#include "moc_vxfltaarwindow.cpp"
