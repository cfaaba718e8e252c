/*
 * Builds the data item dialog and ties its controls to logic_, which holds the item's values and
 * takes the decisions. Values run two ways: takeBoxes copies typed text and list choices into the
 * logic, and showState writes the logic's values back with showing_ raised, so that the signals
 * this sets off are not taken for typing. The expression, the type and the alignments go to the
 * logic through their own handlers instead. OK and Enter both end in apply, which closes the
 * dialog only when the logic names no control to correct. A registrar at the end makes the dialog
 * by class name.
 */
#include "workbench/frmitemeditquick.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "model/lineitems.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "ui/showmodal.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/vxgetfont.h"
#include "ui/vxzoomexp.h"
#include "workbench/itemcontrols.h"

namespace workbench {

namespace {

// Each text becomes both the caption and the data of a cboType entry: showState finds the logic's
// type by that data, and a choice goes back as the same string.
constexpr const char* kTypes[] = {"Character", "Number", "Logical", "Memo", "Date"};
constexpr const char* kFilters[] = {"Yes", "No", "Only"};
// A zoom editor on a text through a private value, as the zoom editor edits named values.
std::optional<std::string> zoomOn(QWidget* parent, const std::string& text, const std::string& title) {
  // The frame is held until the function returns, so it covers both the modal editor and the
  // reading of the variable afterwards.
  rt::Names& names = rt::current().names();
  auto frame = names.pushFrame();
  names.declarePrivate("lc_zoomexp");
  names.assign("lc_zoomexp", rt::Value::text(text));
  std::unique_ptr<ui::vxzoomexp> zoom = ui::vxzoomexp::create("lc_zoomexp", title, false, {}, false, parent);
  // No editor or a cancelled one gives nullopt, which the caller can tell from an accepted empty
  // text.
  if (!zoom || ui::showModal(*zoom) != QDialog::Accepted) return std::nullopt;
  const rt::Variable* v = names.find("lc_zoomexp");
  // The editor works on the variable itself, so it is looked up again afterwards; an array or a
  // value that is not text counts as no answer.
  if (!v || v->isArray() || !v->value.isText()) return std::nullopt;
  return v->value.asString();
}

}  // namespace

// ---- the expression box

ItemExpressionBox::ItemExpressionBox(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

// F2 is used up here and never reaches the text box; other keys keep their normal editing effect.
void ItemExpressionBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F2) {
    emit f2Pressed();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

namespace {
// Only the user's own moves leave a box: a message box or a menu taking the focus does not.
bool userMove(const QFocusEvent& event) {
  // Focus moved by the dialog itself carries OtherFocusReason (see focusOn), so it does not count
  // as leaving either and starts no leave step.
  const Qt::FocusReason r = event.reason();
  return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason || r == Qt::ShortcutFocusReason;
}
}  // namespace

// The base class finishes its own focus handling first, because the slot on left() runs inside
// this call and may rewrite the text.
void ItemExpressionBox::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  if (userMove(*event)) emit left();
}

// ---- the dialog

frmitemeditquick::frmitemeditquick(QWidget* parent)
    : ui::vxform(parent),
      txtName(named(new ui::vxtextbox(this), "txtName")),
      txtDesc(named(new ui::vxtextbox(this), "txtDesc")),
      txtExpression(named(new ItemExpressionBox(this), "txtExpression")),
      cmdEdit(named(new ui::vxcmdbtn("&Edit", this), "cmdEdit")),
      txtHdr1(named(new ui::vxtextbox(this), "txtHdr1")),
      txtHdr2(named(new ui::vxtextbox(this), "txtHdr2")),
      txtPrefix(named(new ui::vxtextbox(this), "txtPrefix")),
      txtWidth(named(new ui::vxtextbox(this), "txtWidth")),
      txtPicture(named(new ui::vxtextbox(this), "txtPicture")),
      txtSample(named(new ui::vxtextbox(this), "txtSample")),
      cboSummary(named(new ui::vxcombobox(this), "cboSummary")),
      cboFilter(named(new ui::vxcombobox(this), "cboFilter")),
      optAlign{},
      optHeaderAlign{},
      cmdFont(nullptr),
      lblFont(nullptr),
      cboType(nullptr),
      txtGroup(nullptr),
      cmdEditFull(nullptr),
      cmdApply(nullptr),
      cmdCancel(nullptr),
      txtAlias(nullptr),
      txtField(nullptr),
      txtFile(nullptr) {
  // Members set to null above are made further down, beside the row that shows them, so nothing
  // before that point may use them.
  setWindowTitle("Item Details");
  vxhelpno = rt::Value::number(295);
  // CustomizeWindowHint switches off the default title bar buttons, so the title and the close box
  // have to be asked for by name.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);

  auto* grid = new QGridLayout(this);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(5);
  int row = 0;
  // Puts the caption in column 0 and the control from column 1 on, then moves to the next row. The
  // grid has four columns, so the usual span of 3 fills the row.
  auto line = [&](const char* text, QWidget* w, int span = 3) {
    grid->addWidget(caption(this, text, w), row, 0);
    grid->addWidget(w, row, 1, 1, span);
    ++row;
  };
  line("Data Item &Name", txtName);
  line("&Description", txtDesc);
  txtExpression->setFixedHeight(54);
  grid->addWidget(caption(this, "E&xpression", txtExpression), row, 0, Qt::AlignTop);
  grid->addWidget(txtExpression, row, 1, 1, 2);
  grid->addWidget(cmdEdit, row, 3, Qt::AlignTop);
  ++row;
  line("Column Header &1", txtHdr1);
  line("Column Header &2", txtHdr2);

  // Two caption and control pairs share each of these rows, so the row is counted on by hand after
  // the second pair.
  grid->addWidget(caption(this, "Sorting &Prefix", txtPrefix), row, 0);
  grid->addWidget(txtPrefix, row, 1);
  grid->addWidget(caption(this, "Column &Width", txtWidth), row, 2);
  grid->addWidget(txtWidth, row, 3);
  ++row;
  grid->addWidget(caption(this, "&Format Style", txtPicture), row, 0);
  grid->addWidget(txtPicture, row, 1);
  grid->addWidget(caption(this, "Sa&mple", txtSample), row, 2);
  grid->addWidget(txtSample, row, 3);
  ++row;

  // The order of the entries matters: showState selects by position, and takeBoxes turns the
  // position back into a summary entry.
  for (const SummaryRow& r : summaryRows()) cboSummary->addItem(r.text);
  grid->addWidget(caption(this, "Ca&lculation", cboSummary), row, 0);
  grid->addWidget(cboSummary, row, 1);
  auto* note = new QLabel("Default summary\n(shown when group changes)", this);
  note->setObjectName("lblSummaryNote");
  grid->addWidget(note, row, 2, 1, 2);
  ++row;

  for (const char* f : kFilters) cboFilter->addItem(f);
  cboType = named(new ui::vxcombobox(this), "cboType");
  for (const char* t : kTypes) cboType->addItem(QString(t), QString(t));
  grid->addWidget(caption(this, "Include in F&ilter", cboFilter), row, 0);
  grid->addWidget(cboFilter, row, 1);
  grid->addWidget(caption(this, "T&ype", cboType), row, 2);
  grid->addWidget(cboType, row, 3);
  ++row;

  // The alignments: three picture buttons each, for the data and for the headers.
  QWidget* dataAlign = alignmentButtons(this, optAlign, alignGroup_, "optAlign", "Alignment of the data");
  QWidget* headerAlign = alignmentButtons(this, optHeaderAlign, headerGroup_, "optHeaderAlign", "Alignment of the headers");
  // The first button serves as the caption's control, so this must come after alignmentButtons has
  // filled optAlign, which starts out with null pointers.
  auto* alignCaption = caption(this, "&Alignment", optAlign[0]);
  grid->addWidget(alignCaption, row, 0);
  grid->addWidget(dataAlign, row, 1);
  grid->addWidget(headerAlign, row, 2, 1, 2);
  ++row;

  cmdFont = named(new ui::vxcmdbtn("Fon&t...", this), "cmdFont");
  lblFont = named(new QLabel("Default", this), "lblFont");
  lblFont->setFrameShape(QFrame::StyledPanel);
  lblFont->setMinimumHeight(26);
  grid->addWidget(cmdFont, row, 0);
  grid->addWidget(lblFont, row, 1, 1, 3);
  ++row;

  txtGroup = named(new ui::vxcombobox(this), "txtGroup");
  line("Data Item &Group", txtGroup);

  // The hidden values and their captions.
  txtAlias = named(new ui::vxcombobox(this), "txtAlias");
  txtField = named(new ui::vxtextbox(this), "txtField");
  txtFile = named(new ui::vxtextbox(this), "txtFile");
  // These three get no place in the grid. They only mirror the logic's values, and takeBoxes does
  // not read them back.
  for (QWidget* w : std::initializer_list<QWidget*>{txtAlias, txtField, txtFile}) w->hide();

  cmdEditFull = named(new ui::vxcmdbtn("Edit F&ull Definition...", this), "cmdEditFull");
  cmdApply = named(new ui::vxcmdbtn("&OK", this), "cmdApply");
  cmdCancel = named(new ui::vxcmdbtn("&Cancel", this), "cmdCancel");
  cmdApply->setDefault(true);
  cmdApply->setAutoDefault(true);
  cmdCancel->cancel = true;
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdEditFull);
  buttons->addStretch();
  buttons->addWidget(cmdApply);
  buttons->addWidget(cmdCancel);
  grid->addLayout(buttons, row, 0, 1, 4);
  grid->setColumnMinimumWidth(1, 150);
  grid->setColumnMinimumWidth(3, 110);

  // The zoom editor and the font dialog of the program.
  logic_.zoomEditor = [this](const std::string& text, const std::string& title) { return zoomOn(this, text, title); };
  logic_.fontDialog = [](const std::string& name, double size, const std::string& styles, double color) {
    return ui::getfont(name, size, styles, color);
  };

  // What leaving a box or choosing in a list does.
  for (QWidget* w : std::initializer_list<QWidget*>{txtName, txtPicture, txtWidth, txtHdr1, txtHdr2, txtSample})
    w->installEventFilter(this);
  // Runs on every change of the text, also on setPlainText in showState, hence the test of
  // showing_. Only the alias and field boxes are refreshed here, as both may follow from the
  // expression being typed.
  connect(txtExpression, &QPlainTextEdit::textChanged, this, [this] {
    if (showing_) return;
    logic_.typeExpression(s(txtExpression->toPlainText()));
    showing_ = true;
    txtAlias->setCurrentText(q(logic_.txtAlias));
    txtField->setText(q(logic_.txtField));
    showing_ = false;
  });
  connect(txtExpression, &ItemExpressionBox::f2Pressed, this, [this] {
    logic_.pressF2(s(txtExpression->toPlainText()));
    showState();
  });
  // Qt has already recorded the new focus widget when the focus-out event arrives. Going to Cancel
  // skips the check, so a user can give up the dialog with an expression that would be refused.
  connect(txtExpression, &ItemExpressionBox::left, this, [this] {
    if (QApplication::focusWidget() == cmdCancel) return;
    takeBoxes();
    if (!logic_.leaveExpression()) {
      expressionRefused_ = true;
      showState();
      // The focus change is still under way here, so taking the focus back waits for the event
      // loop. With the box as the timer's context, the call is dropped if the box is destroyed
      // first.
      QTimer::singleShot(0, txtExpression, [box = txtExpression] { box->setFocus(Qt::OtherFocusReason); });
      return;
    }
    showState();
  });
  // The boxes are taken first so that the logic works on what is on screen. The state is shown
  // before the focus moves, because focusOn asks whether the name box is enabled and showState
  // sets that.
  connect(cmdEdit, &QPushButton::clicked, this, [this] {
    takeBoxes();
    const ItemControl next = logic_.pressEdit();
    showState();
    focusOn(next);
  });
  // activated comes only from a choice by the user, not from setCurrentIndex in showState, so
  // showing_ need not be tested.
  connect(cboType, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    takeBoxes();
    logic_.chooseType(s(cboType->itemData(i).toString()));
    showState();
  });
  // Only the alignments are redrawn, not the whole state, so text typed but not yet taken stays in
  // the boxes. The buttons' checked state is not read by takeBoxes; this handler is what carries
  // it to the logic.
  connect(alignGroup_, &QButtonGroup::idClicked, this, [this](int id) {
    logic_.optAlign = alignmentOfButton(id);
    showAlignments();
  });
  connect(headerGroup_, &QButtonGroup::idClicked, this, [this](int id) {
    logic_.optHeaderAlign = alignmentOfButton(id);
    showAlignments();
  });
  connect(cmdFont, &QPushButton::clicked, this, [this] {
    logic_.GetFont();
    showFont();
  });
  connect(cmdEditFull, &QPushButton::clicked, this, [this] {
    logic_.editFull();
    showState();
  });
  connect(cmdApply, &QPushButton::clicked, this, [this] { apply(); });
  // byButton_ is raised before reject(), so that a close event arising from it does not cancel a
  // second time as if the close box had been used.
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    byButton_ = true;
    logic_.cancel(false);
    reject();
  });
  setTabOrder(txtName, txtDesc);
}

// The state is shown whatever the result. False tells the maker that there is nothing to edit, and
// the registrar below then deletes the dialog.
bool frmitemeditquick::create(const std::string& name, const rt::ObjectRef& app, bool adding) {
  const bool made = logic_.create(name, app, adding);
  setCaption(logic_.caption);
  showState();
  return made;
}

// The boxes are not taken first: showState replaces their content with what the logic holds after
// loading the named item.
void frmitemeditquick::Requery(const std::string& itemName) {
  logic_.Requery(itemName);
  showState();
}

// Only an item on the default font gets a new description, and a caption reading exactly "Default"
// is kept. Just the font line is redrawn, so text already typed is left alone.
void frmitemeditquick::setRequest(const std::shared_ptr<model::orequest>& request) {
  logic_.oRequest = request;
  // The default font is that of the request being edited.
  if (logic_.lDefaultFont && logic_.fontCaption != "Default") logic_.fontCaption = defaultFontDescription(request.get());
  showFont();
}

// Must run before a logic step that depends on typed values, and before showState where typed text
// is to survive, since showState overwrites the boxes.
void frmitemeditquick::takeBoxes() {
  logic_.txtName = s(txtName->text());
  logic_.txtDesc = s(txtDesc->text());
  logic_.txtHdr1 = s(txtHdr1->text());
  logic_.txtHdr2 = s(txtHdr2->text());
  logic_.txtPrefix = s(txtPrefix->text());
  logic_.txtPicture = s(txtPicture->text());
  logic_.txtSample = s(txtSample->text());
  // A width that is no whole number leaves the previous one.
  if (!logic_.typeWidth(s(txtWidth->text()))) txtWidth->setText(QString::number(logic_.txtWidth));
  // List positions count from 0 and summaryEntryAt from 1: the first row, position 0, asks for
  // entry 1. Position -1, nothing chosen, becomes nullopt.
  const int summary = cboSummary->currentIndex();
  logic_.cboSummary = summary >= 0 ? summaryEntryAt(summary + 1) : std::nullopt;
  logic_.cboFilter = s(cboFilter->currentText());
  // The group is taken from groupList by position, so the list shown and groupList must stay in
  // step. No choice, -1, or a position past the end gives an empty group.
  const int group = txtGroup->currentIndex();
  logic_.txtGroup = group >= 0 && group < static_cast<int>(logic_.groupList.size())
                        ? logic_.groupList[static_cast<size_t>(group)]
                        : std::string();
}

// showing_ stays raised until the last line, so a new early return in between would leave the
// dialog deaf to typing.
void frmitemeditquick::showState() {
  showing_ = true;
  setCaption(logic_.caption);
  txtName->setText(q(logic_.txtName));
  txtName->setEnabled(logic_.nameEnabled);
  txtDesc->setText(q(logic_.txtDesc));
  // Setting the text resets the cursor and the undo history, so it is done only when the text
  // really differs.
  if (s(txtExpression->toPlainText()) != logic_.txtExpression) txtExpression->setPlainText(q(logic_.txtExpression));
  txtHdr1->setText(q(logic_.txtHdr1));
  txtHdr2->setText(q(logic_.txtHdr2));
  txtPrefix->setText(q(logic_.txtPrefix));
  txtWidth->setText(QString::number(logic_.txtWidth));
  txtPicture->setText(q(logic_.txtPicture));
  txtSample->setText(q(logic_.txtSample));
  cboSummary->setCurrentIndex(logic_.cboSummary ? static_cast<int>(*logic_.cboSummary) : -1);
  cboSummary->setEnabled(logic_.summaryEnabled);
  cboFilter->setCurrentText(q(logic_.cboFilter));
  // findData gives -1 for a type that is not among kTypes, and the list then shows no choice.
  cboType->setCurrentIndex(cboType->findData(q(logic_.cboType)));
  cboType->setEnabled(logic_.typeEnabled);
  txtGroup->clear();
  for (const std::string& g : logic_.groupList) txtGroup->addItem(q(g));
  // The position in groupList is the position in the list just refilled: the third group gives 2.
  // A group that is not found gives -1, which brings up the placeholder text.
  const auto at = std::find(logic_.groupList.begin(), logic_.groupList.end(), logic_.txtGroup);
  txtGroup->setCurrentIndex(at == logic_.groupList.end() ? -1 : static_cast<int>(at - logic_.groupList.begin()));
  txtGroup->setPlaceholderText(ItemEditLogic::kNoGroupText);
  txtAlias->clear();
  for (const std::string& a : logic_.aliasList) txtAlias->addItem(q(a));
  txtAlias->setCurrentText(q(logic_.txtAlias));
  txtField->setText(q(logic_.txtField));
  txtFile->setText(q(logic_.txtFile));
  cmdEditFull->setVisible(logic_.editFullVisible);
  showAlignments();
  showFont();
  showing_ = false;
}

// The namespace must be written out, because this method hides the free function of the same name.
void frmitemeditquick::showAlignments() {
  workbench::showAlignments(optAlign, optHeaderAlign, logic_.optAlign, logic_.optHeaderAlign, *txtSample, *txtHdr1, *txtHdr2);
}

void frmitemeditquick::showFont() { showFontSample(*lblFont, logic_.sampleFont, logic_.fontCaption); }

void frmitemeditquick::focusOn(ItemControl control) {
  QWidget* w = nullptr;
  switch (control) {
    // A disabled box cannot take the focus, so the expression stands in for a locked name.
    case ItemControl::Name: w = txtName->isEnabled() ? static_cast<QWidget*>(txtName) : txtExpression; break;
    case ItemControl::Expression: w = txtExpression; break;
    case ItemControl::Width: w = txtWidth; break;
    case ItemControl::Group: w = txtGroup; break;
    case ItemControl::Sample: w = txtSample; break;
    case ItemControl::None: break;
  }
  if (w) w->setFocus(Qt::OtherFocusReason);
}

void frmitemeditquick::apply() {
  // A click that left a refused expression does not go on to OK.
  if (expressionRefused_) {
    // The flag serves for one call: it is lowered here, so the next OK goes through.
    expressionRefused_ = false;
    return;
  }
  // Enter gets here without the focus leaving a box, so the last typed text has to be fetched now.
  takeBoxes();
  const ItemControl stop = logic_.cmdApply();
  showState();
  // A named control means the logic did not finish: the dialog stays open with the focus there.
  // Only None leads on to closing.
  if (stop != ItemControl::None) return focusOn(stop);
  byButton_ = true;
  accept();
}

bool frmitemeditquick::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    if (event->type() == QEvent::FocusOut && !showing_ && userMove(static_cast<QFocusEvent&>(*event))) {
      takeBoxes();
      // Only the name and the picture have a leave step of their own, which may change other
      // values, so only they call for a full showState; the other watched boxes are just taken.
      if (watched == txtName) logic_.leaveName();
      if (watched == txtPicture) logic_.leavePicture();
      if (watched == txtName || watched == txtPicture) showState();
    }
    showAlignments();
  }
  return ui::vxform::eventFilter(watched, event);
}

// The close box sets no flag, so the logic is told here with true, where the Cancel button passes
// false.
void frmitemeditquick::closeEvent(QCloseEvent* event) {
  if (!byButton_) logic_.cancel(true);
  ui::vxform::closeEvent(event);
}

void frmitemeditquick::keyPressEvent(QKeyEvent* event) {
  // Enter anywhere but in the expression box is OK.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !txtExpression->hasFocus()) {
    apply();
    return;
  }
  ui::vxform::keyPressEvent(event);
}

namespace {

// Made by class name with the item (its name, or the fresh item itself), the application object, whether
// it creates the item and the calling control; nothing when the item to edit is not in the dictionary.
const ui::QtClassRegistrar registrar{"frmitemeditquick", "vxlivedesign", [](shell::ObjectArgs& args) -> QObject* {
  auto* dialog = new frmitemeditquick();
  std::string name;
  // A fresh item is handed to the logic before create() runs, and its name is read from the
  // object. A first argument that is neither object nor text leaves the name empty.
  if (!args.empty() && args[0].type() == rt::Type::Object && args[0].asObject()) {
    dialog->logic().freshItem = args[0].asObject();
    name = model::textProperty(args[0].asObject(), "DataItemName");
  } else if (!args.empty() && args[0].isText()) {
    name = args[0].asString();
  }
  // Missing arguments are allowed: without a second there is no application object, and without a
  // third the dialog edits instead of adding.
  const rt::ObjectRef app = args.size() > 1 ? model::objectOf(args[1]) : nullptr;
  const bool adding = args.size() > 2 && model::isTrue(args[2]);
  if (!dialog->create(name, app, adding)) {
    // The dialog was made without a parent, so nothing else would free it.
    delete dialog;
    return nullptr;
  }
  return dialog;
}};

}  // namespace

}  // namespace workbench
