/*
 * Holds three forms based on vxform: a point-size picker, a list for choosing the data item that
 * weights an average, and a window that shows and edits a request's SQL. Their answers lie mostly
 * outside the widgets, in named settings or in the current record of an open table, so a caller
 * reads them there once the form has closed. The settings and tables belong to the whole run, and
 * moving a record pointer here is the result itself. Registered factories build the forms on
 * request, and only in a run that shows windows.
 */
#include "ui/vxgenforms.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/help.h"
#include "shell/newobj.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/basecontrols.h"
#include "ui/frmdialog.h"
#include "ui/shellforms.h"
#include "ui/showmodal.h"

namespace ui {

using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

namespace {

// The request is of the type an interface word names (the words are compared as the user sees them).
bool requestTypeIs(const char* word, const char* fallback) {
  // An empty request type matches nothing, even when the word is empty too. Otherwise case and
  // outer blanks do not count: " cross-tab" matches "Cross-Tab".
  std::string type = upper(trimAll(shell::textSetting("rq_reqtype")));
  return !type.empty() && type == upper(trimAll(shell::textSetting(word, fallback)));
}

rt::Session& tables() { return rt::session(); }

bool isOpen(const char* alias) { return tables().find(alias) != nullptr; }

}  // namespace

// A lookup that gives no text yields an empty string, so a control without a help entry simply has
// no status text.
std::string helpStatusText(int number) {
  Value v = shell::vxmsghlp(Value::number(number));
  return v.isText() ? std::string(shell::text::trimRight(v.asString())) : std::string();
}

// The cross-tab test overrides both privileges: even full access does not allow editing for such a
// request.
bool mayEditStoredSql() {
  bool privileged = shell::flagSetting("pf_sql") || shell::fullAccessLevel();
  return privileged && !requestTypeIs("lb_xtab", "Cross-Tab");
}

// ---- frmvxptsize

frmvxptsize::frmvxptsize(QWidget* parent) : vxform(parent) {
  // formName() reports this object name, so it also ends up in the focus state and the
  // ActiveWindow record.
  setObjectName("frmvxptsize");
  std::string title = shell::textSetting("tmp_title");
  setCaption(title.empty() ? "Point Size" : title);
  lblPointSize = new vxlabel("Point \\<Size", this);
  lblPointSize->setObjectName("lblPointSize");
  cboPointSize = new vxcombobox(this);
  cboPointSize->setObjectName("cboPointSize");
  cboPointSize->addItems({"7 pt", "9 pt", "14 pt", "16 pt"});
  lblPointSize->setBuddy(cboPointSize);
  // Bound to the position of the current size.
  const double choice = shell::numberSetting("ps_choice", 1);
  // The setting counts from 1 and the box from 0: 3 selects index 2, "14 pt", while 0 and 9 are
  // pulled in to the first and last entries. The connection follows, so the adjusted value is not
  // written back.
  cboPointSize->setCurrentIndex(std::clamp(static_cast<int>(choice), 1, 4) - 1);
  connect(cboPointSize, &QComboBox::currentIndexChanged, this, [](int index) {
    // ps_choice follows the box at once; ret_val is set only by ok().
    if (index >= 0) shell::setSetting("ps_choice", Value::number(index + 1));
  });
  makeOkCancel(this, cmdOK, cmdCancel);

  auto* row = new QHBoxLayout;
  row->addWidget(lblPointSize);
  row->addWidget(cboPointSize, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addLayout(buttons);
  connect(cmdOK, &QPushButton::clicked, this, [this] { ok(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void frmvxptsize::ok() {
  // The size comes from the program's "pointsize" array, not from the label, so the two lists must
  // keep the same order. The array counts from 1: index 2 reads element 3, and no selection (-1)
  // gives 0, which the range test refuses. With no array or no numeric entry, ret_val stays as it
  // was and the form still closes as accepted.
  const rt::Variable* sizes = rt::current().names().find("pointsize");
  const size_t at = static_cast<size_t>(cboPointSize->currentIndex() + 1);
  if (sizes && sizes->isArray() && at >= 1 && at <= sizes->array->size()) {
    const Value& size = sizes->array->at(at);
    if (size.isNumeric()) shell::setSetting("ret_val", size);
  }
  accept();
}

// ---- frmwgtavg

frmwgtavg::frmwgtavg(QWidget* parent) : vxform(parent) {
  setObjectName("frmwgtavg");
  setCaption("Weighted Average");
  lblSelect = new vxlabel("\\<Select a Data Item to use for the weight", this);
  lblSelect->setObjectName("lblSelect");
  lstItems = new vxlistbox(this);
  lstItems->setObjectName("lstItems");
  lstItems->statusbartext = helpStatusText(291);
  lstItems->setToolTip(QString::fromStdString(helpStatusText(291)));
  lblSelect->setBuddy(lstItems);
  optDisplay = new vxoptiongrp(this);
  optDisplay->setObjectName("optDisplay");
  optDisplay->setTitle(uiText("Display Data Items:"));
  optDisplay->statusbartext = helpStatusText(442);
  optDisplay->addOption("\\<In");
  optDisplay->addOption("\\<All");
  // Set before the toggled handlers are connected, so it loads no table yet.
  optDisplay->setValue(1);
  makeOkCancel(this, cmdOK, cmdCancel);
  cmdOK->statusbartext = helpStatusText(292);
  cmdCancel->statusbartext = helpStatusText(426);

  const QList<QRadioButton*> options = optDisplay->findChildren<QRadioButton*>();
  // i follows the order in which the options were added: 0 is In, 1 is All.
  for (int i = 0; i < options.size(); ++i) {
    options[i]->setStatusTip(QString::fromStdString(helpStatusText(i == 0 ? 442 : 443)));
    // Switching options fires toggled twice, off for the old one and on for the new; only the
    // second loads a table.
    connect(options[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) showTable(i == 0 ? "VX_Queried" : "Rpt_Ditem");
    });
  }

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(optDisplay);
  buttons->addStretch(1);
  buttons->addWidget(cmdOK, 0, Qt::AlignBottom);
  buttons->addWidget(cmdCancel, 0, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblSelect);
  layout->addWidget(lstItems, 1);
  layout->addLayout(buttons);
  resize(360, 320);

  // Without VX_Queried there is nothing to choose between, so the options are hidden and Rpt_Ditem
  // is listed. A summary request hides them too but still lists VX_Queried when it is open.
  const bool queried = isOpen("VX_Queried");
  optDisplay->setVisible(queried && !requestTypeIs("lb_summary", "Summary"));
  showTable(queried ? "VX_Queried" : "Rpt_Ditem");

  connect(lstItems, &QListWidget::currentRowChanged, this, [this](int row) { choose(row); });
  connect(lstItems, &QListWidget::itemDoubleClicked, this, [this] { ok(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { ok(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    lReturn = false;
    reject();
  });
}

void frmwgtavg::showTable(const std::string& alias) {
  alias_ = alias;
  records_.clear();
  // Stays in force to the end of the method. Otherwise clearing, filling and selecting could call
  // choose(), which moves the record pointer that the loop is stepping.
  const QSignalBlocker quiet(lstItems);
  lstItems->clear();
  rt::WorkArea* area = tables().find(alias);
  // The list is already empty here, so a table that is not open shows no entries and leaves
  // nothing to choose.
  if (!area) return;
  tables().select(area->number());
  area->goTop();
  const uint32_t first = area->recno();
  while (!area->eof()) {
    // Rows and record numbers need not agree: if rows 0, 1 and 2 are records 4, 7 and 9, choosing
    // row 1 goes to record 7.
    records_.push_back(area->recno());
    lstItems->addItem(QString::fromStdString(std::string(trimAll(area->get("rdi_name").asString()))));
    area->skip();
  }
  if (records_.empty()) return;
  // The loop ended past the last record. The pointer is put back by hand to match row 0, because
  // the blocked signal will not do it.
  area->goTo(first);
  lstItems->setCurrentRow(0);
}

// Leaves the table on the chosen record, which is how the choice reaches the caller. Row -1, sent
// when nothing is current, is ignored.
void frmwgtavg::choose(int row) {
  rt::WorkArea* area = tables().find(alias_);
  if (!area || row < 0 || static_cast<size_t>(row) >= records_.size()) return;
  area->goTo(records_[static_cast<size_t>(row)]);
}

// Has no choice to store, as choose() has already moved the table to the selected record.
void frmwgtavg::ok() {
  lReturn = true;
  accept();
}

void frmwgtavg::keyPressEvent(QKeyEvent* e) {
  // Enter on an entry of the list chooses it, as OK does.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && lstItems->hasFocus() && lstItems->currentRow() >= 0) {
    ok();
    return;
  }
  vxform::keyPressEvent(e);
}

bool vxwgtavgForm() {
  // The form lives on the stack, so lReturn can still be read after the modal loop ends.
  frmwgtavg form;
  showModal(form);
  return form.lReturn;
}

// ---- frmeditsql

frmeditsql::frmeditsql(QWidget* parent) : vxform(parent) {
  setObjectName("frmeditsql");
  setCaption("SQL for Request");
  // Resizable, unlike the other forms.
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  setMinimumSize(400, 200);
  edtSql = new vxeditbox(this);
  edtSql->setObjectName("edtSql");
  edtSql->lallowzoom = false;
  edtSql->setReadOnly(true);
  edtSql->setValue(frmeditsql::boundText());
  // While editing, each change is written through at once, so Save has only to close the form.
  // Before Edit is pressed, editing_ is false and nothing is written.
  connect(edtSql, &QPlainTextEdit::textChanged, this, [this] {
    if (editing_) setBoundText(edtSql->value());
  });
  const bool may = mayEditStoredSql();
  cmdEdit = new vxcmdbtn("\\<Edit", this);
  cmdEdit->setObjectName("cmdEdit");
  cmdEdit->setVisible(may);
  cmdClear = new vxcmdbtn("C\\<lear", this);
  cmdClear->setObjectName("cmdClear");
  // Decided once, when the form is built: Clear is offered only if there is some text to clear.
  cmdClear->setVisible(may && !trimAll(edtSql->value()).empty());
  cmdClose = new vxcmdbtn("\\<Close", this);
  cmdClose->setObjectName("cmdClose");
  cmdClose->cancel = true;
  cmdClose->setDefault(true);
  connect(cmdEdit, &QPushButton::clicked, this, [this] { edit(); });
  connect(cmdClear, &QPushButton::clicked, this, [this] { clear(); });
  connect(cmdClose, &QPushButton::clicked, this, [this] { accept(); });
  resize(560, 320);
}

// Prefers the current record of VXeditsql and falls back to the "sql" setting when that table is
// not open or stands at its end. setBoundText tests the same conditions in the same order, so a
// text goes back to where it was read; change both together.
std::string frmeditsql::boundText() const {
  if (rt::WorkArea* area = tables().find("VXeditsql"); area && !area->eof()) return area->get("sql").asString();
  return shell::textSetting("sql");
}

void frmeditsql::setBoundText(const std::string& text) {
  if (rt::WorkArea* area = tables().find("VXeditsql"); area && !area->eof()) {
    area->replace("sql", Value::memo(text));
    return;
  }
  shell::setSetting("sql", Value::text(text), false);
}

void frmeditsql::edit() {
  // F6 gets here without the button, so the right to edit is tested again. isVisibleTo also
  // answers correctly before the form itself is on screen, where isVisible would be false.
  if (!cmdEdit->isVisibleTo(this)) return;
  if (editing_) {  // Save: the edited text stays for the caller
    accept();
    return;
  }
  shell::setSetting("tmp_noedit", Value::text(""), false);
  editing_ = true;
  edtSql->setReadOnly(false);
  // The same button now saves: its next press finds editing_ set and accepts.
  cmdEdit->setText(uiText("\\<Save"));
  edtSql->setFocus();
}

// Does not touch the text itself; llClear tells the caller that clearing was asked for.
void frmeditsql::clear() {
  if (!cmdClear->isVisibleTo(this)) return;
  shell::setSetting("tmp_noedit", Value::text(""), false);
  shell::setSetting("llClear", Value::logical(true), false);
  accept();
}

void frmeditsql::keyPressEvent(QKeyEvent* e) {
  if (e->modifiers() == Qt::NoModifier && (e->key() == Qt::Key_F6 || e->key() == Qt::Key_F7)) {
    // When the matching button is hidden, the called method returns at once, but the key still
    // counts as handled.
    e->key() == Qt::Key_F6 ? edit() : clear();
    return;
  }
  vxform::keyPressEvent(e);
}

// The form has no layout object, so the children have to be placed again on each resize.
void frmeditsql::resizeEvent(QResizeEvent* e) {
  vxform::resizeEvent(e);
  arrange();
}

// The text over the full width above the buttons; the buttons at the bottom right, Edit, Clear, Close.
void frmeditsql::arrange() {
  const int margin = 6, gap = 6;
  int right = width() - margin;
  int buttonHeight = cmdClose->sizeHint().height();
  int top = height() - margin - buttonHeight;
  // Placed from right to left, and a hidden button leaves no gap. In a form of 560 by 320 with
  // three buttons of 80 by 24, top is 290 and the left edges are 474 for Close, 388 for Clear and
  // 302 for Edit; the text gets 548 by 278.
  for (vxcmdbtn* b : {cmdClose, cmdClear, cmdEdit}) {
    if (!b->isVisibleTo(this)) continue;
    const int w = std::max(80, b->sizeHint().width());
    right -= w;
    b->setGeometry(right, top, w, buttonHeight);
    right -= gap;
  }
  edtSql->setGeometry(margin, margin, width() - 2 * margin, std::max(0, top - gap - margin));
}

namespace {

// The dialogs are made only when the run shows windows; a run without a screen leaves its caller's values.
template <class D>
shell::ClassFactory windowOnly() {
  return [](shell::ObjectArgs&) -> rt::ObjectRef {
    if (!showsWindows()) return nullptr;
    return std::make_shared<DialogForm>(std::make_unique<D>());
  };
}

// Only the factory is made at start-up. The form is built when the factory runs, as Qt allows no
// widget before the application object exists.
const shell::ClassRegistrar pointSize("frmvxptsize", "vxgenforms", windowOnly<frmvxptsize>());
const shell::ClassRegistrar weightedAverage("frmwgtavg", "vxgenforms", windowOnly<frmwgtavg>());
// The stored-SQL window takes its caption from a text first argument (the caller's title).
shell::ClassFactory storedSqlWindow() {
  return [](shell::ObjectArgs& args) -> rt::ObjectRef {
    if (!showsWindows()) return nullptr;
    auto form = std::make_unique<frmeditsql>();
    // A missing first argument, or one that is not text, leaves the caption set by the
    // constructor.
    if (!args.empty() && args.front().isText()) form->setCaption(args.front().asString());
    return std::make_shared<DialogForm>(std::move(form));
  };
}

const shell::ClassRegistrar storedSql("frmeditsql", "vxgenforms", storedSqlWindow());

}  // namespace

}  // namespace ui
