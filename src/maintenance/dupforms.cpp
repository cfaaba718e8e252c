/*
 * Builds two modal dialogs and binds each to a logic object that holds the state and makes the
 * decisions. A constructor creates the controls, fills them from the logic and connects each edit
 * to a logic call followed by show_, which copies the logic's state back into the controls. The
 * closing buttons record the answer in the logic before they end the dialog. Text boxes, check box
 * and radio buttons are connected through textEdited and clicked, which Qt does not send for
 * setText or setChecked, so show_ can write to them without starting another round.
 */
#include "maintenance/dupforms.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "shell/values.h"
#include "ui/basecontrols.h"
#include "ui/shellforms.h"

namespace maintenance {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// ---- Duplicate Item Found ----------------------------------------------------------------------------

frmDupItems::frmDupItems(std::shared_ptr<DupItemForm> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("frmDupItems");
  setCaption("Duplicate Item Found");
  ui::withoutControlBox(*this);
  auto* body = new QVBoxLayout(this);
  caption_ = new QLabel(this);
  caption_->setObjectName("lblCaption");
  caption_->setWordWrap(true);
  caption_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  body->addWidget(caption_);

  list_ = new QTreeWidget(this);
  list_->setObjectName("lstDupes");
  list_->setColumnCount(5);
  list_->setHeaderLabels({tr("Data Item"), tr("Alias"), tr("Expression"), tr("Type"), tr("Width")});
  // The expression can be long, so its column stays hidden and show_ puts the selected row's
  // expression in the box below the list.
  list_->setColumnHidden(2, true);
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  list_->setColumnWidth(0, 200);
  list_->setColumnWidth(1, 120);
  list_->setColumnWidth(3, 50);
  // Rows are added in the logic's order and the list is left unsorted, because the index of a
  // top-level item is handed to select as the row number. Sorting the list would make it pick the
  // wrong row.
  for (const DupRow& r : logic_->rows())
    new QTreeWidgetItem(list_, {q(r.name), q(r.alias), q(r.expression), q(r.type), q(r.width)});
  list_->setMinimumSize(460, 140);
  body->addWidget(list_);

  body->addWidget(new QLabel(tr("Expression of iselected item"), this));
  exp_ = new QLineEdit(this);
  exp_->setObjectName("txtExp");
  exp_->setReadOnly(true);
  body->addWidget(exp_);

  auto* renameRow = new QHBoxLayout;
  rename_ = new QLabel(tr("Save new item as"), this);
  rename_->setObjectName("lblRename");
  item_ = new QLineEdit(this);
  item_->setObjectName("txtItem");
  item_->installEventFilter(this);
  renameRow->addWidget(rename_);
  renameRow->addWidget(item_, 1);
  body->addLayout(renameRow);
  copy_ = new QCheckBox(tr("Copy properties of selected item") + " " + tr("to new item"), this);
  copy_->setObjectName("chkCopy");
  body->addWidget(copy_);

  auto* buttons = new QHBoxLayout;
  continue_ = new ui::vxcmdbtn("C\\<ontinue", this);
  continue_->setObjectName("cmdContinue");
  continue_->setDefault(true);
  cancel_ = new ui::vxcmdbtn("Cancel", this);
  cancel_->setObjectName("cmdCancel");
  cancel_->cancel = true;
  buttons->addStretch();
  buttons->addWidget(continue_);
  buttons->addWidget(cancel_);
  body->addLayout(buttons);

  item_->setText(q(logic_->itemText()));
  // With no current item the index is -1, which select ignores, so the earlier selection stays.
  connect(list_, &QTreeWidget::currentItemChanged, this, [this] {
    logic_->select(list_->indexOfTopLevelItem(list_->currentItem()));
    show_();
  });
  connect(item_, &QLineEdit::textEdited, this, [this](const QString& text) {
    logic_->type(text.toStdString());
    show_();
  });
  // The logic may refuse the tick: when the typed name is free there is nothing to copy, and show_
  // then clears the box again.
  connect(copy_, &QCheckBox::clicked, this, [this](bool on) {
    logic_->setCopy(on);
    show_();
  });
  // The result is stored before accept ends the modal loop, because vxdupitem reads it as soon as
  // showModal returns.
  connect(continue_, &QPushButton::clicked, this, [this] {
    logic_->pressContinue();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    logic_->pressCancel();
    reject();
  });
  // The logic chose its row when it was constructed, so the list only has to follow. Blocking its
  // signals keeps this from being handled as a new selection, and the show_ below fills in the
  // rest.
  if (logic_->selected() >= 0) {
    QSignalBlocker quiet(list_);
    list_->setCurrentItem(list_->topLevelItem(logic_->selected()));
  }
  show_();
  adjustSize();
}

// Checks the name once more when the box loses the focus, since typing stops checking after the
// first free name. The event still goes on to the base class, which the line edit needs for its
// own focus handling.
bool frmDupItems::eventFilter(QObject* watched, QEvent* event) {
  if (watched == item_ && event->type() == QEvent::FocusOut) {
    logic_->leaveItem();
    show_();
  }
  return ui::vxform::eventFilter(watched, event);
}

void frmDupItems::show_() {
  caption_->setText(q(logic_->caption()));
  exp_->setText(q(logic_->expressionShown()));
  rename_->setVisible(logic_->renameVisible());
  item_->setVisible(logic_->renameVisible());
  // Written only when different: setText moves the cursor to the end, which would disturb typing
  // in the middle of the name.
  if (item_->text().toStdString() != logic_->itemText()) item_->setText(q(logic_->itemText()));
  copy_->setChecked(logic_->copy());
  continue_->setEnabled(logic_->continueEnabled());
  // The caption with its access key.
  std::string caption = logic_->continueCaption();
  // The marker goes before the first exact match of the key, and case counts: "Save As" with the
  // key A becomes "Save \<As", passing over the small a in "Save". A key that does not occur
  // leaves the caption without a marker.
  if (size_t at = caption.find(logic_->continueHotKey()); at != std::string::npos) caption.insert(at, "\\<");
  continue_->setText(ui::uiText(caption));
}

// ---- the prefix and suffix dialog --------------------------------------------------------------------

frmDupFix::frmDupFix(std::shared_ptr<DupFixForm> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("vxdupfix");
  setCaption(shell::textSetting("vx_title", "Kelvane!"));
  ui::withoutControlBox(*this);
  auto* body = new QVBoxLayout(this);
  for (const char* line : {"Kelvane! assigns a unique output field name to each data item.",
                           "Please provide a Prefix and/or Suffix to be applied to your",
                           "system's field names to resolve potential duplicates."})
    body->addWidget(new QLabel(tr(line), this));
  auto* boxes = new QGridLayout;
  // Both boxes take at most four letters, digits or underscores. The event filter set here is what
  // makes leaving a box run its check.
  auto makeBox = [&](const char* label, const char* name, int column) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setMaxLength(4);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9_]{0,4}"), box));
    box->installEventFilter(this);
    boxes->addWidget(new QLabel(tr(label), this), 0, column);
    boxes->addWidget(box, 1, column);
    return box;
  };
  prefix_ = makeBox("Prefix", "txtPrefix", 0);
  suffix_ = makeBox("Suffix", "txtSuffix", 1);
  body->addLayout(boxes);
  auto* group = new QGroupBox(tr("Apply Prefix/Suffix to:"), this);
  auto* options = new QVBoxLayout(group);
  all_ = new QRadioButton(tr("All Fields"), group);
  all_->setObjectName("optAll");
  dups_ = new QRadioButton(tr("Duplicates Only"), group);
  dups_->setObjectName("optDuplicates");
  options->addWidget(all_);
  options->addWidget(dups_);
  body->addWidget(group);
  auto* buttons = new QHBoxLayout;
  ok_ = new ui::vxcmdbtn("Ok", this);
  ok_->setObjectName("cmdOk");
  ok_->setDefault(true);
  cancel_ = new ui::vxcmdbtn("Cancel", this);
  cancel_->setObjectName("cmdCancel");
  cancel_->cancel = true;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  body->addLayout(buttons);

  prefix_->setText(q(logic_->prefix()));
  suffix_->setText(q(logic_->suffix()));
  connect(prefix_, &QLineEdit::textEdited, this, [this](const QString& t) {
    logic_->typePrefix(t.toStdString());
    show_();
  });
  connect(suffix_, &QLineEdit::textEdited, this, [this](const QString& t) {
    logic_->typeSuffix(t.toStdString());
    show_();
  });
  connect(all_, &QRadioButton::clicked, this, [this] {
    logic_->chooseUseOn(1);
    show_();
  });
  connect(dups_, &QRadioButton::clicked, this, [this] {
    logic_->chooseUseOn(2);
    show_();
  });
  // Both parts are checked again here because Enter can press the default button while a box still
  // has the focus, so no focus change has checked it. The first refused part gets the focus back
  // and the dialog stays open with nothing saved.
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (!logic_->leavePrefix()) {
      prefix_->setFocus();
      return;
    }
    if (!logic_->leaveSuffix()) {
      suffix_->setFocus();
      return;
    }
    logic_->pressOk();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    logic_->pressCancel();
    reject();
  });
  show_();
  adjustSize();
}

bool frmDupFix::eventFilter(QObject* watched, QEvent* event) {
  // Leaving a box checks its text as a part of a field name; a refused one keeps the focus.
  if (event->type() == QEvent::FocusOut && (watched == prefix_ || watched == suffix_)) {
    bool valid = watched == prefix_ ? logic_->leavePrefix() : logic_->leaveSuffix();
    if (!valid) static_cast<QWidget*>(watched)->setFocus();
  }
  return ui::vxform::eventFilter(watched, event);
}

// Brings the controls in line with the logic, which upper-cases, trims and shortens what is typed:
// "ab" comes back as "AB" and is written over the box's text.
void frmDupFix::show_() {
  const QString p = q(logic_->prefix()), s = q(logic_->suffix());
  if (prefix_->text().toUpper() != p || prefix_->text() != p) prefix_->setText(p);
  if (suffix_->text() != s) suffix_->setText(s);
  const bool on = logic_->optionsEnabled();
  all_->setEnabled(on);
  dups_->setEnabled(on);
  // Qt does not let the checked button of an exclusive group be unchecked. Exclusivity is
  // therefore dropped before the choice is shown while the options are disabled, when useOn is 0
  // and both buttons must be empty.
  all_->setAutoExclusive(on);
  dups_->setAutoExclusive(on);
  all_->setChecked(logic_->useOn() == 1);
  dups_->setChecked(logic_->useOn() == 2);
}

namespace {
// These static objects register the windows during program start. Class and library names must
// match those given to makeForm in duplicates.cpp, or the dialogs are not found there.
const shell::ClassRegistrar item("vxdupitem", "vxformsext", ui::dialogFactory<frmDupItems, DupItemForm>());
const shell::ClassRegistrar fix("vxdupfix", "vxformsext", ui::dialogFactory<frmDupFix, DupFixForm>());
}  // namespace

}  // namespace maintenance
