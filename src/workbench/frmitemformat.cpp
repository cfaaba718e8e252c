/*
 * Builds the dialog that changes how one column looks and keeps it in step with logic_, which
 * holds the column's values. An edit by the user runs through changed, which takes the boxes, has
 * the logic compare the values and updates the Restore button. Larger steps, such as loading a
 * column, choosing a font or restoring defaults, end in showState, which rewrites the controls
 * from the logic. showing_ is raised meanwhile, so that this rewriting is not handled as an edit.
 * Apply closes the dialog only when the logic accepts the values.
 */
#include "workbench/frmitemformat.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/vxgetfont.h"
#include "workbench/itemcontrols.h"

namespace workbench {

namespace {

}  // namespace

frmitemformat::frmitemformat(QWidget* parent)
    : ui::vxform(parent),
      txtHdr1(named(new ui::vxtextbox(this), "txtHdr1")),
      txtHdr2(named(new ui::vxtextbox(this), "txtHdr2")),
      txtWidth(named(new ui::vxtextbox(this), "txtWidth")),
      txtSample(named(new ui::vxtextbox(this), "txtSample")),
      optAlign{},
      optHeaderAlign{},
      cboSummary(named(new ui::vxcombobox(this), "cboSummary")),
      chkLine2(named(new ui::vxchkbox("Print on &second line", this), "chkLine2")),
      txtLine(named(new ui::vxtextbox(this), "txtLine")),
      chkShow(named(new ui::vxchkbox("Show col&umn on report", this), "chkShow")),
      chkHeader(named(new ui::vxchkbox("Show &header above", this), "chkHeader")),
      chkUpdate(named(new ui::vxchkbox("Update Data &Dictionary ", this), "chkUpdate")),
      cmdFont(named(new ui::vxcmdbtn("&Font...", this), "cmdFont")),
      lblFont(named(new QLabel(this), "lblFont")),
      cmdRestore(named(new ui::vxcmdbtn("&Restore defaults", this), "cmdRestore")),
      cmdApply(named(new ui::vxcmdbtn("&Apply", this), "cmdApply")),
      cmdCancel(named(new ui::vxcmdbtn("&Cancel", this), "cmdCancel")) {
  setWindowTitle("Change Appearance of Data Item");
  vxhelpno = rt::Value::number(295);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);

  auto* grid = new QGridLayout(this);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(5);
  int row = 0;
  // The row number is raised inside the last placement of each row: header 1 goes to row 0 and
  // leaves row at 1 for header 2. A control added to a row must come before that placement.
  grid->addWidget(caption(this, "Column Header &1", txtHdr1), row, 0);
  grid->addWidget(txtHdr1, row++, 1, 1, 3);
  grid->addWidget(caption(this, "Column Header &2", txtHdr2), row, 0);
  grid->addWidget(txtHdr2, row++, 1, 1, 3);
  grid->addWidget(caption(this, "Display &Width", txtWidth), row, 0);
  grid->addWidget(txtWidth, row, 1);
  grid->addWidget(caption(this, "Sa&mple", txtSample), row, 2);
  grid->addWidget(txtSample, row++, 3);

  QWidget* dataAlign = alignmentButtons(this, optAlign, alignGroup_, "optAlign", "Alignment of the data");
  QWidget* headerAlign = alignmentButtons(this, optHeaderAlign, headerGroup_, "optHeaderAlign", "Alignment of the headers");
  // The captions point at the first button of each group, so the buttons have to exist by now;
  // both arrays start out with null pointers.
  grid->addWidget(caption(this, "A&lignment", optAlign[0]), row, 0);
  grid->addWidget(dataAlign, row, 1);
  grid->addWidget(caption(this, "Al&ignment", optHeaderAlign[0]), row, 2);
  grid->addWidget(headerAlign, row++, 3);

  // Entries are later matched by position alone, so they must stay in the order of summaryRows().
  for (const SummaryRow& r : summaryRows()) cboSummary->addItem(r.text);
  grid->addWidget(caption(this, "Summar&y", cboSummary), row, 0);
  grid->addWidget(cboSummary, row, 1);
  grid->addWidget(new QLabel("(shown when group changes)", this), row++, 2, 1, 2);

  grid->addWidget(chkLine2, row, 0, 1, 2);
  grid->addWidget(caption(this, "Li&ne", txtLine), row, 2);
  grid->addWidget(txtLine, row++, 3);
  grid->addWidget(chkShow, row, 0, 1, 2);
  grid->addWidget(chkHeader, row++, 2, 1, 2);
  grid->addWidget(chkUpdate, row++, 0, 1, 4);

  lblFont->setFrameShape(QFrame::StyledPanel);
  lblFont->setMinimumHeight(26);
  grid->addWidget(cmdFont, row, 0);
  grid->addWidget(lblFont, row++, 1, 1, 3);

  cmdRestore->setToolTip("Restore values to values found in Data Dictionary");
  cmdApply->setDefault(true);
  cmdCancel->cancel = true;
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdRestore);
  buttons->addStretch();
  buttons->addWidget(cmdApply);
  buttons->addWidget(cmdCancel);
  grid->addLayout(buttons, row, 0, 1, 4);
  grid->setColumnMinimumWidth(1, 130);
  grid->setColumnMinimumWidth(3, 130);

  logic_.fontDialog = [](const std::string& name, double size, const std::string& styles, double color) {
    return ui::getfont(name, size, styles, color);
  };

  // textEdited reports typing only, not setText, so showState does not set it off.
  for (ui::vxtextbox* box : {txtHdr1, txtHdr2, txtWidth, txtSample, txtLine})
    connect(box, &QLineEdit::textEdited, this, [this] { changed(); });
  // toggled also fires when showState calls setChecked, which is why changed() tests showing_.
  // chkUpdate is not connected: ticking it starts no comparison, and its value is picked up the
  // next time the boxes are taken.
  for (ui::vxchkbox* box : {chkLine2, chkShow, chkHeader})
    connect(box, &QAbstractButton::toggled, this, [this] { changed(); });
  connect(cboSummary, qOverload<int>(&QComboBox::activated), this, [this] { changed(); });
  // The alignment is stored before changed() is called, because takeBoxes does not read these
  // buttons.
  connect(alignGroup_, &QButtonGroup::idClicked, this, [this](int id) {
    logic_.optAlign = alignmentOfButton(id);
    changed();
  });
  connect(headerGroup_, &QButtonGroup::idClicked, this, [this](int id) {
    logic_.optHeaderAlign = alignmentOfButton(id);
    changed();
  });
  // Typed values are taken first, since the showState at the end would otherwise put the older
  // ones back.
  connect(cmdFont, &QPushButton::clicked, this, [this] {
    takeBoxes();
    logic_.GetFont();
    showState();
  });
  // Here the boxes are deliberately not taken: what was typed gives way to the restored values.
  connect(cmdRestore, &QPushButton::clicked, this, [this] {
    logic_.restoreDefaults();
    showState();
  });
  connect(cmdApply, &QPushButton::clicked, this, [this] { apply(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    logic_.close();
    reject();
  });
}

// The cast yields null when the object is missing or is not a crqstitem, and the logic is then
// called with no column.
void frmitemformat::Requery(const rt::ObjectRef& column, const rt::ObjectRef& app) {
  logic_.Requery(std::dynamic_pointer_cast<model::crqstitem>(column), app);
  showState();
}

void frmitemformat::setRequest(const std::shared_ptr<model::orequest>& request) {
  // The request must be in place before the column is loaded again below, as the reload depends on
  // it.
  logic_.oRequest = request;
  // The rights, the lock and the default font are the request's: load the column again for it.
  if (logic_.column) logic_.Requery(logic_.column, logic_.oVX);
  showState();
}

void frmitemformat::setApplyEnabled(bool on) {
  // Off stays off: the request's own lock has its say too.
  logic_.applyEnabled = on && logic_.applyEnabled;
  showState();
}

// Sample, width and line pass through steps of the logic, not plain assignments. The boxes are not
// rewritten here, so their text may differ from the stored value until the next showState.
void frmitemformat::takeBoxes() {
  logic_.txtHdr1 = s(txtHdr1->text());
  logic_.txtHdr2 = s(txtHdr2->text());
  logic_.typeSample(s(txtSample->text()));
  logic_.typeWidth(s(txtWidth->text()));
  logic_.typeLine(s(txtLine->text()));
  logic_.chkLine2 = chkLine2->isChecked();
  logic_.chkShow = chkShow->isChecked();
  logic_.chkHeaderAbove = chkHeader->isChecked();
  logic_.chkUpdateDictionary = chkUpdate->isChecked();
  const int summary = cboSummary->currentIndex();
  // While the summary is disabled the logic keeps its own value. Otherwise position 0 asks for
  // entry 1, as summaryEntryAt counts from 1, and -1 becomes nullopt.
  if (logic_.summaryEnabled) logic_.cboSummary = summary >= 0 ? summaryEntryAt(summary + 1) : std::nullopt;
}

// Runs on each keystroke, so it avoids a full showState, whose setText would move the cursor while
// the user types. Only what an edit can alter is refreshed: the Restore button and the alignments.
void frmitemformat::changed() {
  if (showing_) return;
  takeBoxes();
  logic_.compare();
  cmdRestore->setEnabled(logic_.restoreEnabled && logic_.applyEnabled);
  showAlignments();
}

// The flag must be lowered again on every way out, or changed() would ignore all later edits.
void frmitemformat::showState() {
  showing_ = true;
  setCaption(logic_.caption);
  txtHdr1->setText(q(logic_.txtHdr1));
  txtHdr2->setText(q(logic_.txtHdr2));
  txtWidth->setText(QString::number(logic_.txtWidth));
  txtSample->setText(q(logic_.txtSample));
  // A limit of 0 or less falls back to 32767, the length a QLineEdit allows by default; a limit of
  // 10 allows 10 characters.
  txtSample->setMaxLength(logic_.sampleLimit > 0 ? static_cast<int>(logic_.sampleLimit) : 32767);
  txtLine->setText(QString::number(logic_.txtLine));
  cboSummary->setCurrentIndex(logic_.cboSummary ? static_cast<int>(*logic_.cboSummary) : -1);
  chkLine2->setChecked(logic_.chkLine2);
  chkShow->setChecked(logic_.chkShow);
  chkHeader->setChecked(logic_.chkHeaderAbove);
  chkUpdate->setChecked(logic_.chkUpdateDictionary);
  chkUpdate->setVisible(logic_.updateVisible);
  chkShow->setVisible(logic_.showVisible);
  // Under the request's data-items lock the column is shown read-only.
  const bool open = logic_.applyEnabled;
  // Cancel is not in this list, so a locked column can still be looked at and the dialog closed.
  for (QWidget* w : std::initializer_list<QWidget*>{txtHdr1, txtHdr2, txtWidth, txtSample, txtLine, chkLine2, chkShow,
                                                    chkHeader, chkUpdate, cmdFont, cmdApply})
    w->setEnabled(open);
  for (QAbstractButton* b : optAlign) b->setEnabled(open);
  for (QAbstractButton* b : optHeaderAlign) b->setEnabled(open);
  // The summary and Restore each have a condition of their own on top of the lock, so they are set
  // apart from the list above.
  cboSummary->setEnabled(open && logic_.summaryEnabled);
  cmdRestore->setEnabled(open && logic_.restoreEnabled);
  showAlignments();
  showFont();
  showing_ = false;
}

void frmitemformat::showAlignments() {
  // Without the namespace the name would find this method itself, which hides the free function.
  workbench::showAlignments(optAlign, optHeaderAlign, logic_.optAlign, logic_.optHeaderAlign, *txtSample, *txtHdr1, *txtHdr2);
}

void frmitemformat::showFont() { showFontSample(*lblFont, logic_.font, logic_.fontLine); }

// Both the button and Enter come here. When the logic refuses, the dialog stays open and shows the
// logic's state.
void frmitemformat::apply() {
  takeBoxes();
  if (!logic_.Apply()) return showState();
  accept();
}

// Covers the close box, which bypasses the Cancel handler; the logic is told before the base class
// handles the event.
void frmitemformat::closeEvent(QCloseEvent* event) {
  logic_.close();
  ui::vxform::closeEvent(event);
}

void frmitemformat::keyPressEvent(QKeyEvent* event) {
  // Enter is Apply.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter calls apply() directly and not through the button, so the button's disabled state, set
    // under the lock, has to be checked here. The key is used up either way.
    if (cmdApply->isEnabled()) apply();
    return;
  }
  ui::vxform::keyPressEvent(event);
}

namespace {

// Made by class name with the column and the application object.
const ui::QtClassRegistrar registrar{"frmitemformat", "vxlivedesign", [](shell::ObjectArgs& args) -> QObject* {
  auto* dialog = new frmitemformat();
  // Missing arguments become null and the dialog is made all the same; it has no parent, so it
  // passes to the caller.
  const rt::ObjectRef column = !args.empty() ? model::objectOf(args[0]) : nullptr;
  const rt::ObjectRef app = args.size() > 1 ? model::objectOf(args[1]) : nullptr;
  dialog->Requery(column, app);
  return dialog;
}};

}  // namespace

}  // namespace workbench
