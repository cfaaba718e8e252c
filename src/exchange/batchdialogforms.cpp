/*
 * Builds the batch option dialogs in code and offers them to the request manager. Each form owns a
 * logic object: its values fill the controls, the buttons copy the controls back and call the
 * logic, and the logic's result decides whether the dialog closes. In the run dialog an absent
 * result keeps the form open, while an empty string is a valid answer that closes it. At the end
 * of the code a static initialiser enters functions that open these dialogs, the conditions dialog
 * and the step panel in the table of exchange services.
 */
#include "exchange/batchdialogforms.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTreeWidget>

#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/handlers.h"
#include "exchange/batchcontainer.h"
#include "exchange/runconditionsdialog.h"
#include "reqmgr/exchangeservices.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/showmodal.h"

namespace exchange {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

ui::vxcmdbtn* button(const std::string& caption, QWidget* parent, const char* name) {
  auto* b = new ui::vxcmdbtn(caption, parent);
  b->setObjectName(name);
  return b;
}

ui::vxtextbox* textBox(QWidget* parent, const char* name, const std::string& text = {}) {
  auto* t = new ui::vxtextbox(parent);
  t->setObjectName(name);
  t->setText(qs(text));
  return t;
}

// Starts with Monday; the position is also the index into chkDays.
const char* const kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

}  // namespace

// ---- Batch Run Options / Dashboard Options ----

vxrunbatch::vxrunbatch(const std::string& batchFile, bool dashboard, QWidget* parent)
    : ui::vxform(parent), logic(batchFile, dashboard) {
  // The logic member is built before this body runs, so its names are ready for the text boxes
  // below.
  setObjectName(dashboard ? "vxrundash" : "vxrunbatch");
  setCaption(dashboard ? "Dashboard Options" : "Batch Run Options");
  auto* grid = new QGridLayout(this);
  grid->addWidget(new ui::vxlabel(dashboard ? "Dashboard" : "Batch Name", this), 0, 0);
  txtBatchName = textBox(this, "txtBatchName", logic.BatchName);
  grid->addWidget(txtBatchName, 0, 1, 1, 3);
  grid->addWidget(new ui::vxlabel("Shortcut Name", this), 1, 0);
  txtShortcut = textBox(this, "txtShortcut", logic.shortcutName);
  grid->addWidget(txtShortcut, 1, 1, 1, 3);
  chkShortcut = new ui::vxchkbox("Create Desktop Shortcut", this);
  grid->addWidget(chkShortcut, 2, 1, 1, 3);
  txtEmail = textBox(this, "txtEmail");
  txtEmail->controlsource = "pb_BatchEmail";
  txtEmail->hide();
  cmdRunNow = button("\\<Run Now", this, "cmdRunNow");
  cmdOK = button("\\<OK", this, "cmdOK");
  cmdOK->setDefault(true);
  cmdCancel = button("\\<Cancel", this, "cmdCancel");
  cmdCancel->cancel = true;
  cmdSchedule = button("Schedule...", this, "cmdSchedule");
  grid->addWidget(cmdRunNow, 3, 0);
  grid->addWidget(cmdOK, 3, 1);
  grid->addWidget(cmdCancel, 3, 2);
  grid->addWidget(cmdSchedule, 3, 3);
  resize(420, 150);

  // Leaving the batch name can also change the shortcut name, because the logic lets an untitled
  // shortcut follow the batch. The second box is therefore filled again from the logic.
  connect(txtBatchName, &QLineEdit::editingFinished, this, [this] {
    logic.batchNameLeft(txtBatchName->text().toStdString());
    txtShortcut->setText(qs(logic.shortcutName));
  });
  // Shared by the three buttons that act on the input. The batch name goes first because
  // batchNameLeft may set shortcutName itself; the text in the shortcut box is stored after it and
  // so has the last word.
  auto take = [this] {
    logic.batchNameLeft(txtBatchName->text().toStdString());
    logic.shortcutName = txtShortcut->text().toStdString();
    logic.createShortcut = chkShortcut->isChecked();
  };
  connect(cmdRunNow, &QPushButton::clicked, this, [this, take] {
    take();
    // No result means that the requested shortcut was not made; the dialog then stays open for
    // another try. Otherwise the caller receives "Now".
    if (std::optional<std::string> result = logic.runNow()) {
      cRetValue = *result;
      accept();
    }
  });
  connect(cmdOK, &QPushButton::clicked, this, [this, take] {
    take();
    // An accepted OK gives an empty string, which tells the caller that the options were taken but
    // the batch is not to run now.
    if (std::optional<std::string> result = logic.ok()) {
      cRetValue = *result;
      accept();
    }
  });
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    // The caller tells Cancel from OK by the dialog's result code, since the returned text is
    // empty in both cases.
    cRetValue.clear();
    reject();
  });
  connect(cmdSchedule, &QPushButton::clicked, this, [this, take] {
    take();
    // A dashboard leaves this handler before logic.schedule(), so no batch file or shortcut is
    // written for it here.
    if (logic.dashboard) {
      // The dashboard scheduler; it stores nothing and this dialog stays open.
      if (shell::classes().find("vxschedule")) {
        // newobjAs can come back empty, for instance when the object is no QDialog; nothing is
        // shown then.
        if (auto scheduler = ui::newobjAs<QDialog>("vxschedule")) ui::showModal(*scheduler);
      } else {
        rt::MessageRequest m;
        m.text = "The dashboard scheduler is not available.";
        m.title = "Dashboard Options";
        rt::current().host().messageBox(m);
      }
      return;
    }
    // The dialog stays open when the batch or shortcut could not be made or the user declined the
    // steps. Otherwise the result is "Now" or empty, depending on whether the batch is to run at
    // once.
    if (std::optional<std::string> result = logic.schedule()) {
      cRetValue = *result;
      accept();
    }
  });
}

// ---- Batch Options ----

vxbatchoptions::vxbatchoptions(const std::string& batchFile, int64_t now, QWidget* parent)
    : ui::vxform(parent), logic(batchFile, now) {
  setObjectName("vxbatchoptions");
  setCaption("Batch Options");
  auto* grid = new QGridLayout(this);
  grid->addWidget(new ui::vxlabel("Batch Name", this), 0, 0);
  txtBatchName = textBox(this, "txtBatchName", logic.BatchName);
  grid->addWidget(txtBatchName, 0, 1, 1, 4);
  grid->addWidget(new ui::vxlabel("Notes", this), 1, 0, Qt::AlignTop);
  edtNotes = new QPlainTextEdit(qs(logic.notes), this);
  edtNotes->setObjectName("edtNotes");
  edtNotes->setMaximumHeight(70);
  grid->addWidget(edtNotes, 1, 1, 1, 4);
  grid->addWidget(new ui::vxlabel("Type", this), 2, 0);
  cboType = new ui::vxcombobox(this);
  cboType->setObjectName("cboType");
  // The order of the entries is that of BatchOptionsLogic::Type, since the index is cast to and
  // from that type. A new entry needs a matching value there.
  cboType->addItems({tr("Multiple Reports"), tr("Combined Report"), tr("Dashboard")});
  grid->addWidget(cboType, 2, 1, 1, 2);
  txtCombined = textBox(this, "txtCombined", logic.combinedFile);
  txtCombined->vxhelpno = rt::Value::number(1424);
  grid->addWidget(txtCombined, 3, 1, 1, 3);
  cmdBrowse = button("Browse...", this, "cmdBrowse");
  cmdBrowse->vxhelpno = rt::Value::number(1425);
  grid->addWidget(cmdBrowse, 3, 4);
  auto* runWhen = new ui::vxlabel("Run When:", this);
  grid->addWidget(runWhen, 4, 0);
  cboRunWhen = new ui::vxcombobox(this);
  cboRunWhen->addItems({tr("Now"), tr("Tomorrow"), tr("Daily"), tr("Weekly"), tr("Bi-Weekly"), tr("Monthly")});
  grid->addWidget(cboRunWhen, 4, 1, 1, 2);
  // Four days to a row: Monday to Thursday fill grid row 5, and Friday (i = 4) starts row 6 in
  // column 1.
  for (size_t i = 0; i < 7; ++i) {
    chkDays[i] = new ui::vxchkbox(kWeekdays[i], this);
    grid->addWidget(chkDays[i], 5 + static_cast<int>(i / 4), 1 + static_cast<int>(i % 4));
  }
  auto* time = new ui::vxlabel("Time", this);
  grid->addWidget(time, 7, 0);
  spnHour = new QSpinBox(this);
  spnHour->setObjectName("spnHour");
  // Twelve-hour range to go with cboAmPm; the logic turns hour 0 into 12, so its value fits.
  spnHour->setRange(1, 12);
  spnHour->setValue(logic.hour);
  spnMinute = new QSpinBox(this);
  spnMinute->setObjectName("spnMinute");
  spnMinute->setRange(0, 59);
  spnMinute->setValue(logic.minute);
  for (QSpinBox* s : {spnHour, spnMinute}) s->setDisplayIntegerBase(10), s->setMinimumWidth(50);
  // Qt shows this text at the range's minimum, so minute 0 reads "00".
  spnMinute->setSpecialValueText("00");
  cboAmPm = new ui::vxcombobox(this);
  cboAmPm->setObjectName("cboAmPm");
  cboAmPm->addItems({"AM", "PM"});
  cboAmPm->setCurrentIndex(logic.pm ? 1 : 0);
  grid->addWidget(spnHour, 7, 1);
  grid->addWidget(spnMinute, 7, 2);
  grid->addWidget(cboAmPm, 7, 3);
  txtSendTo = textBox(this, "txtSendTo", "Enter email address");
  txtSendTo->hide();
  chkCombine = new ui::vxchkbox("Combine into single output", this);
  chkCombine->hide();
  cmdShortcut = button("Create Shortcut", this, "cmdShortcut");
  cmdOK = button("\\<OK", this, "cmdOK");
  cmdOK->setDefault(true);
  cmdCancel = button("\\<Cancel", this, "cmdCancel");
  cmdCancel->cancel = true;
  grid->addWidget(cmdShortcut, 8, 0, 1, 2);
  grid->addWidget(cmdOK, 8, 3);
  grid->addWidget(cmdCancel, 8, 4);
  resize(480, 330);
  // The schedule serves a scheduler that is not here and stores nothing: shown, but not offered.
  std::vector<QWidget*> schedule = {runWhen, cboRunWhen, time, spnHour, spnMinute, cboAmPm};
  // The days join the list so that one loop below disables the whole schedule and gives it the
  // same tooltip.
  for (QWidget* day : chkDays) schedule.push_back(day);
  for (QWidget* w : schedule) {
    w->setEnabled(false);
    w->setToolTip(tr("Not available on this platform"));
  }

  cboType->setCurrentIndex(static_cast<int>(logic.type));
  // Called by hand because the signal is connected only on the next line, and setting the current
  // index might not have changed it anyway.
  typeChanged();
  connect(cboType, &QComboBox::currentIndexChanged, this, [this] { typeChanged(); });
  connect(txtBatchName, &QLineEdit::editingFinished, this,
          [this] { logic.batchNameLeft(txtBatchName->text().toStdString()); });
  connect(cmdBrowse, &QPushButton::clicked, this, [this] {
    rt::FileRequest f;
    f.title = "Save As";
    f.fileName = txtCombined->text().toStdString();
    f.extensions = {"PDF"};
    // Cancelling the file dialog gives no name and leaves the box as it was.
    if (std::optional<std::string> chosen = rt::current().host().putFile(f)) txtCombined->setText(qs(*chosen));
  });
  // The same desktop shortcut as the run dialog's, named after the batch, on the batch's file.
  connect(cmdShortcut, &QPushButton::clicked, this, [this] {
    // Takes over the name typed so far; a blank box keeps the earlier name, which then names both
    // the shortcut and the batch.
    logic.batchNameLeft(txtBatchName->text().toStdString());
    makeBatchShortcut(logic.BatchName, logic.BatchName);
  });
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    logic.batchNameLeft(txtBatchName->text().toStdString());
    logic.notes = edtNotes->toPlainText().toStdString();
    // A combo box without a selection has index -1; it is raised to 0 so that the cast gives a
    // valid type.
    logic.type = static_cast<BatchOptionsLogic::Type>(std::max(0, cboType->currentIndex()));
    logic.combinedFile = txtCombined->text().toStdString();
    // Writes the options into the working batch. Everything the logic reads must have been copied
    // from the controls before this call.
    logic.ok();
    cRetValue.clear();
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The output file matters for a combined report alone, so its box and Browse button are usable
// just for that type.
void vxbatchoptions::typeChanged() {
  const bool combined = cboType->currentIndex() == BatchOptionsLogic::Combined;
  txtCombined->setEnabled(combined);
  cmdBrowse->setEnabled(combined);
}

// ---- Request Runtime Options ----

vxreqbatchoptions::vxreqbatchoptions(QWidget* parent) : ui::vxform(parent) {
  // Only builds the controls. The request's data comes with open(), which has to succeed before
  // the dialog is shown.
  setObjectName("vxreqbatchoptions");
  setCaption("Request Runtime Options");
  vxhelpno = rt::Value::number(296);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new ui::vxlabel("Request Name", this), 0, 0, 1, 4);
  txtName = textBox(this, "txtName");
  txtName->setReadOnly(true);
  grid->addWidget(txtName, 1, 0, 1, 4);
  auto* wait = new ui::vxlabel(
      "If a dialog appears requesting information, how long should Kelvane! wait before continuing without a "
      "response?",
      this);
  wait->setWordWrap(true);
  grid->addWidget(wait, 2, 0, 1, 2);
  spnTimeout = new QSpinBox(this);
  spnTimeout->setObjectName("spnTimeout");
  spnTimeout->setRange(0, 9999);  // the step keeps four digits
  grid->addWidget(spnTimeout, 2, 2);
  grid->addWidget(new ui::vxlabel("seconds", this), 2, 3);
  grid->addWidget(new ui::vxlabel("Send output to", this), 3, 0);
  cboSendTo = new ui::vxcombobox(this);
  cboSendTo->setObjectName("cboSendTo");
  grid->addWidget(cboSendTo, 3, 1);
  grid->addWidget(new ui::vxlabel("Filter Runtime Parameters (double-click to edit)", this), 4, 0, 1, 4);
  lstFilters = new QTreeWidget(this);
  lstFilters->setObjectName("lstFilters");
  // Column 0 holds the line's text, column 1 a hidden Yes or No for whether it is asked at run
  // time, and column 2 the answer.
  lstFilters->setColumnCount(3);
  lstFilters->setHeaderHidden(true);
  lstFilters->setRootIsDecorated(false);
  lstFilters->setColumnWidth(0, 250);
  lstFilters->setColumnHidden(1, true);
  lstFilters->setColumnWidth(2, 100);
  grid->addWidget(lstFilters, 5, 0, 1, 4);
  chkPrompt = new ui::vxchkbox("Prompt for values", this);
  grid->addWidget(chkPrompt, 6, 0, 1, 2);
  cmdOK = button("\\<OK", this, "cmdOK");
  cmdCancel = button("\\<Cancel", this, "cmdCancel");
  cmdCancel->cancel = true;
  grid->addWidget(cmdOK, 6, 2);
  grid->addWidget(cmdCancel, 6, 3);
  resize(460, 360);

  // The item's position serves as the index into logic.lines, because open() adds one item for
  // each line in the same order.
  connect(lstFilters, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { editLine(lstFilters->indexOfTopLevelItem(item)); });
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    logic.timeout = spnTimeout->value();
    logic.sendTo = cboSendTo->currentText().toStdString();
    logic.promptForValues = chkPrompt->isChecked();
    // store() throws when the step is no longer in the batch. The error is reported, and the
    // dialog closes in either case.
    try {
      logic.store();
    } catch (const rt::Error& e) {
      shell::vxerroru(e.number(), e.message(), "VXREQBATCHOPTIONS", 0);
    }
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool vxreqbatchoptions::open(const std::string& request, uint32_t stepRecord) {
  // On failure the controls are left untouched and the caller must not show the form.
  if (!logic.open(request, stepRecord)) return false;
  cRequest = logic.cRequest;
  txtName->setText(qs(logic.nameText));
  spnTimeout->setValue(static_cast<int>(logic.timeout));
  // Entries from an earlier open() would otherwise stay in the list.
  cboSendTo->clear();
  for (const std::string& e : logic.sendToEntries) cboSendTo->addItem(qs(e));
  // findText gives -1 for a target that is not in the list, which leaves the combo box without a
  // selection.
  cboSendTo->setCurrentIndex(cboSendTo->findText(qs(logic.sendTo)));
  lstFilters->clear();
  for (const FilterLine& l : logic.lines) {
    auto* item = new QTreeWidgetItem(lstFilters, {qs(l.shown), l.runtime ? "Yes" : "No", qs(l.answer)});
    if (!l.runtime) item->setFlags(Qt::NoItemFlags);  // greyed, cannot be chosen
  }
  chkPrompt->setChecked(logic.promptForValues);
  return true;
}

void vxreqbatchoptions::editLine(int line) {
  // Turns away an index of -1, one past the lines, and a line whose filter is not asked at run
  // time.
  if (line < 0 || static_cast<size_t>(line) >= logic.lines.size() || !logic.lines[static_cast<size_t>(line)].runtime)
    return;
  rt::InputRequest in;
  in.title = "Kelvane!";
  in.prompt = "Enter the filter responses";
  in.text = logic.lines[static_cast<size_t>(line)].answer;
  rt::InputAnswer got = rt::current().host().inputBox(in);
  // A cancelled input box empties the answer; it does not bring back the former one.
  logic.answer(static_cast<size_t>(line), got.ok ? got.text : std::string());
  // Reads the answer back from the logic, so the list shows what store() will write.
  lstFilters->topLevelItem(line)->setText(2, qs(logic.lines[static_cast<size_t>(line)].answer));
}

namespace {

// The request manager window reaches the dialogs and the step panel through its table of exchange services.
const bool filled = [] {
  // Runs during static initialisation, so the table is filled without an explicit call. The
  // functions entered here look up the runtime when they are called, not now.
  reqmgr::ExchangeServices& s = reqmgr::exchangeServices();
  auto run = [](const std::string& file, bool dashboard) -> std::optional<std::string> {
    vxrunbatch dialog(file, dashboard);
    // Separates a cancelled dialog, which gives no value, from an accepted one whose value may be
    // empty.
    if (ui::showModal(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.cRetValue;
  };
  // The helper is captured by copy, since these functions live on in the table after the
  // initialiser has returned.
  s.vxrunbatch = [run](const std::string& file) { return run(file, false); };
  s.vxrundash = [run](const std::string& file) { return run(file, true); };
  s.vxbatchoptions = [](const std::string& file) {
    // The clock is read at each opening, so the time boxes start at the current time. The dialog's
    // result is not needed: its OK button has already written the options.
    vxbatchoptions dialog(file, rt::current().clock().now());
    ui::showModal(dialog);
  };
  s.vxreqbatchoptions = [](const std::string& request, uint32_t stepRecord) {
    vxreqbatchoptions dialog;
    // For an unknown request the service returns without showing anything.
    if (dialog.open(request, stepRecord)) ui::showModal(dialog);
  };
  s.vxbatchconditions = [](const std::string& request, const std::string& b4gen,
                           uint32_t stepRecord) -> std::optional<std::string> {
    vxbatchconditions dialog(request, b4gen, stepRecord);
    ui::showModal(dialog);
    // Either sign of a cancel, the text "Cancel" or a dialog that was not accepted, gives the
    // caller no value instead of new conditions.
    if (dialog.cresult == "Cancel" || dialog.result() != QDialog::Accepted) return std::nullopt;
    return dialog.cresult;
  };
  // The panel is allocated here and belongs to its Qt parent; without a parent the caller has to
  // delete it.
  s.batchcontainer = [](QWidget* parent) -> reqmgr::BatchPanel* { return new batchcontainer(parent); };
  return true;
}();

}  // namespace

}  // namespace exchange
