/*
 * Builds the Edit Expression window over an ExpressionEditorLogic and joins the two by signals.
 * The constructor lays out the controls, fills the fixed lists and connects the handlers; a
 * handler passes the user's action to the logic, and showState then typically redraws the controls
 * from the logic's state. Redrawing makes Qt emit some of the same signals again, so showState
 * holds showing_ true while it works and the handlers it could trigger test that flag.
 * ExpressionEditorForm wraps the window and answers for oRet, edt_ok and Caption by name. The
 * registrar at the end makes the logic first, then the window, then the wrapper.
 */
#include "editor/expressioneditorform.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "runtime/error.h"
#include "model/object.h"
#include "shell/handlers.h"
#include "ui/basecontrols.h"
#include "ui/vxzoomexp.h"

namespace editor::windows {

namespace {

// fromStdString reads the bytes as UTF-8 and toStdString writes UTF-8 back, so showState can
// compare a box's text with the logic's string directly.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Qt makes a dialog's push buttons auto-default, so a focused one would take Enter. Switching that
// off leaves Enter to the default button, cmdOK.
ui::vxcmdbtn* button(QWidget* parent, const char* name, const std::string& caption) {
  auto* b = new ui::vxcmdbtn(caption, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// The body must read logic_, because the parameter logic is empty after the move. Widgets have to
// exist before the connections, and the first showState comes last, when there is something to
// fill and the lists have their rows.
vxedtexp::vxedtexp(std::shared_ptr<ExpressionEditorLogic> logic, QWidget* parent)
    : ui::vxform(parent), logic_(std::move(logic)) {
  setObjectName("vxedtexp");
  setCaption(logic_->caption);
  auto* body = new QVBoxLayout(this);
  lblExpression = new QLabel(q(logic_->instruction), this);
  lblExpression->setObjectName("lblExpression");
  lblExpression->setWordWrap(true);
  body->addWidget(lblExpression);

  auto* top = new QHBoxLayout;
  // The items: group, list, Insert.
  auto* itemsBox = new QGroupBox(q("Choose Item:"), this);
  auto* itemsLayout = new QVBoxLayout(itemsBox);
  cboGroup = new ui::vxcombobox(itemsBox);
  cboGroup->setObjectName("cboGroup");
  cboItems = new ui::vxlistbox(itemsBox);
  cboItems->setObjectName("cboItems");
  cboItems->setMinimumSize(230, 180);
  cmdInsert = button(itemsBox, "cmdInsert", "\\<Insert");
  itemsLayout->addWidget(cboGroup);
  itemsLayout->addWidget(cboItems);
  itemsLayout->addWidget(cmdInsert);
  top->addWidget(itemsBox);

  // row is advanced by the last widget placed on a line. The label takes row 0 and the operators
  // row 1; the next label takes row 2, then cboString sits in row 3, columns 0 to 2, and
  // cmdInsertWord in row 3, column 3, after which row is 4. A widget added to a line must go
  // before the one that holds row++.
  auto* tools = new QGridLayout;
  int row = 0;
  tools->addWidget(new QLabel(q("Choose calculation"), this), row++, 0, 1, 4);
  cmdPlus = button(this, "cmdPlus", "+");
  cmdMinus = button(this, "cmdMinus", "-");
  cmdTimes = button(this, "cmdTimes", "*");
  cmdDivide = button(this, "cmdDivide", "/");
  cmdOpen = button(this, "cmdOpen", "(");
  cmdClose = button(this, "cmdClose", ")");
  cmdPercent = button(this, "cmdPercent", "Insert %");
  auto* ops = new QHBoxLayout;
  for (ui::vxcmdbtn* b : {cmdPlus, cmdMinus, cmdTimes, cmdDivide, cmdOpen, cmdClose}) {
    b->setFixedWidth(34);
    ops->addWidget(b);
  }
  ops->addWidget(cmdPercent);
  tools->addLayout(ops, row++, 0, 1, 4);
  tools->addWidget(new QLabel(q("Apply formatting to selected item"), this), row++, 0, 1, 4);
  cboString = new ui::vxcombobox(this);
  cboString->setObjectName("cboString");
  cmdInsertWord = button(this, "cmdInsertWord", "Apply");
  tools->addWidget(cboString, row, 0, 1, 3);
  tools->addWidget(cmdInsertWord, row++, 3);
  tools->addWidget(new QLabel(q("Create item based on selected date"), this), row++, 0, 1, 4);
  cboDate = new ui::vxcombobox(this);
  cboDate->setObjectName("cboDate");
  cmdInsertDate = button(this, "cmdInsertDate", "Create");
  tools->addWidget(cboDate, row, 0, 1, 3);
  tools->addWidget(cmdInsertDate, row++, 3);
  tools->addWidget(new QLabel(q("Insert your own text"), this), row++, 0, 1, 4);
  txtText = new ui::vxtextbox(this);
  txtText->setObjectName("txtText");
  cmdInsertText = button(this, "cmdInsertText", "Insert");
  cmdSpace = button(this, "cmdSpace", "Space");
  tools->addWidget(txtText, row, 0, 1, 2);
  tools->addWidget(cmdInsertText, row, 2);
  tools->addWidget(cmdSpace, row++, 3);
  tools->addWidget(new QLabel(q("Insert number"), this), row++, 0, 1, 4);
  txtNumber = new ui::vxtextbox(this);
  txtNumber->setObjectName("txtNumber");
  txtNumber->setMaxLength(10);
  cmdInsertNumber = button(this, "cmdInsertNumber", "Insert #");
  tools->addWidget(txtNumber, row, 0, 1, 3);
  tools->addWidget(cmdInsertNumber, row++, 3);
  top->addLayout(tools);
  body->addLayout(top);

  body->addWidget(new QLabel(q("Expression Preview:"), this));
  auto* exprRow = new QHBoxLayout;
  edtEditExp = new ui::vxeditbox(this);
  edtEditExp->setObjectName("edtEditExp");
  edtEditExp->setMinimumHeight(70);
  exprRow->addWidget(edtEditExp);
  auto* exprButtons = new QVBoxLayout;
  cmdBracket = button(this, "cmdBracket", "( )");
  cmdUndo = button(this, "cmdUndo", "\\<Undo");
  exprButtons->addWidget(cmdBracket);
  exprButtons->addWidget(cmdUndo);
  exprButtons->addStretch();
  exprRow->addLayout(exprButtons);
  body->addLayout(exprRow);

  auto* options = new QHBoxLayout;
  auto* view = new QGroupBox(q("Display"), this);
  auto* viewLayout = new QHBoxLayout(view);
  optPlain = new QRadioButton(q("Plain Language"), view);
  optActual = new QRadioButton(q("Actual Expression"), view);
  viewLayout->addWidget(optPlain);
  viewLayout->addWidget(optActual);
  options->addWidget(view);
  options->addWidget(new QLabel(q("Type"), this));
  cboType = new ui::vxcombobox(this);
  cboType->setObjectName("cboType");
  // The box keeps the order of typeWords(), because the handler turns the chosen row back into a
  // word by indexing that same list.
  for (const std::string& w : ExpressionEditorLogic::typeWords()) cboType->addItem(q(w));
  options->addWidget(cboType);
  chkRound = new ui::vxchkbox("Round values to", this);
  chkRound->setObjectName("chkRound");
  txtDecimals = new ui::vxspinner(this);
  txtDecimals->setObjectName("txtDecimals");
  // With no decimals the spinner's double is a whole number from 0 to 10, so the cast to int in
  // its handler loses nothing.
  txtDecimals->setDecimals(0);
  txtDecimals->setRange(0, 10);
  options->addWidget(chkRound);
  options->addWidget(txtDecimals);
  options->addWidget(new QLabel(q("decimals"), this));
  options->addStretch();
  body->addLayout(options);

  auto* result = new QHBoxLayout;
  lblResult = new QLabel(this);
  lblResult->setObjectName("lblResult");
  txtResult = new ui::vxtextbox(this);
  txtResult->setObjectName("txtResult");
  txtResult->setReadOnly(true);
  // QLineEdit cuts a text set by code to this length too, so a longer sample shows only its first
  // 254 characters.
  txtResult->setMaxLength(254);
  result->addWidget(lblResult);
  result->addWidget(txtResult);
  body->addLayout(result);

  auto* buttons = new QHBoxLayout;
  cmdExpressionBuilder = button(this, "cmdExpressionBuilder", "Advanced...");
  cmdClear = button(this, "cmdClear", "C\\<lear All");
  cmdOK = button(this, "cmdOK", "OK");
  cmdOK->setDefault(true);
  cmdCancel = button(this, "cmdCancel", "\\<Cancel");
  cmdCancel->cancel = true;
  buttons->addWidget(cmdExpressionBuilder);
  buttons->addWidget(cmdClear);
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  body->addLayout(buttons);

  // Both boxes are filled in the order of their function lists, and the chosen row goes unchanged
  // to selectWord or selectDate. Sorting or filtering the rows here would pick the wrong function.
  for (const auto& w : ExpressionEditorLogic::wordFunctions()) cboString->addItem(q(w.caption));
  for (const auto& d : ExpressionEditorLogic::dateFunctions()) cboDate->addItem(q(d.caption));

  // Wraps a building step as a slot: ignored during a redraw, otherwise the step runs and the
  // window is redrawn. f is captured by copy, so the slot stays valid after the constructor has
  // returned.
  auto act = [this](auto&& f) {
    return [this, f] {
      if (showing_) return;
      f();
      showState();
    };
  };
  // activated is emitted for a user's choice and not for setCurrentIndex, so the combo box
  // handlers need no showing_ test.
  connect(cboGroup, qOverload<int>(&QComboBox::activated), this,
          [this](int i) { logic_->selectGroup(static_cast<size_t>(i)), showState(); });
  connect(cboItems, &QListWidget::currentRowChanged, this, [this](int i) {
    // Clearing the list reports row -1, which as a size_t would be a huge index, hence i >= 0. The
    // comma keeps both calls under the if; as a separate statement showState would run during its
    // own redraw.
    if (!showing_ && i >= 0) logic_->selectItem(static_cast<size_t>(i)), showState();
  });
  // The click that begins a double click has already made the row current, so insert() works on
  // that row. This path does not ask insertEnabled(), so the first row reaches insert() as well.
  connect(cboItems, &QListWidget::itemDoubleClicked, this, act([this] { logic_->insert(); }));
  connect(cboString, qOverload<int>(&QComboBox::activated), this,
          [this](int i) { logic_->selectWord(static_cast<size_t>(i)), showState(); });
  connect(cboDate, qOverload<int>(&QComboBox::activated), this,
          [this](int i) { logic_->selectDate(static_cast<size_t>(i)), showState(); });
  connect(cboType, qOverload<int>(&QComboBox::activated), this,
          [this](int i) { logic_->ConvertType(ExpressionEditorLogic::typeWords()[static_cast<size_t>(i)]), showState(); });
  // textEdited comes only from the user's typing, not from setText. Only the button depends on the
  // text, so a full redraw is not needed at each key.
  connect(txtText, &QLineEdit::textEdited, this, [this](const QString& t) {
    logic_->text = t.toStdString();
    cmdInsertText->setEnabled(logic_->textInsertEnabled());
  });
  connect(txtNumber, &QLineEdit::textEdited, this, [this](const QString& t) {
    logic_->setNumber(t.toStdString());
    cmdInsertNumber->setEnabled(logic_->numberInsertEnabled());
  });
  connect(cmdInsert, &QPushButton::clicked, this, act([this] { logic_->insert(); }));
  connect(cmdInsertWord, &QPushButton::clicked, this, act([this] { logic_->apply(); }));
  connect(cmdInsertDate, &QPushButton::clicked, this, act([this] { logic_->create(); }));
  connect(cmdPlus, &QPushButton::clicked, this, act([this] { logic_->plus(); }));
  connect(cmdMinus, &QPushButton::clicked, this, act([this] { logic_->minus(); }));
  connect(cmdTimes, &QPushButton::clicked, this, act([this] { logic_->times(); }));
  connect(cmdDivide, &QPushButton::clicked, this, act([this] { logic_->divide(); }));
  connect(cmdOpen, &QPushButton::clicked, this, act([this] { logic_->openBracket(); }));
  connect(cmdClose, &QPushButton::clicked, this, act([this] { logic_->closeBracket(); }));
  connect(cmdPercent, &QPushButton::clicked, this, act([this] { logic_->insertPercent(); }));
  connect(cmdInsertText, &QPushButton::clicked, this, act([this] { logic_->insertText(); }));
  connect(cmdSpace, &QPushButton::clicked, this, act([this] { logic_->space(); }));
  connect(cmdInsertNumber, &QPushButton::clicked, this, act([this] { logic_->insertNumber(); }));
  connect(cmdUndo, &QPushButton::clicked, this, act([this] { logic_->undo(); }));
  connect(cmdClear, &QPushButton::clicked, this, act([this] { logic_->ClearValues(); }));
  connect(cmdBracket, &QPushButton::clicked, this, [this] {
    QTextCursor c = edtEditExp->textCursor();
    const std::string box = edtEditExp->toPlainText().toStdString();
    const QString all = edtEditExp->toPlainText();
    // The cursor counts UTF-16 units, while the logic takes byte offsets into a UTF-8 string, so
    // the text before the selection and the selection itself are measured after conversion. In
    // "é+1" with "+1" selected the cursor gives 1 to 3; "é" is two bytes, so start is 2 and length
    // is 2.
    const size_t start = static_cast<size_t>(all.left(c.selectionStart()).toStdString().size());
    const size_t length = static_cast<size_t>(all.mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()).toStdString().size());
    logic_->bracket(box, start, length);
    showState();
    // The click may have moved the focus to the button; it goes back so that typing can continue
    // in the expression.
    edtEditExp->setFocus();
  });
  // The builder opens inside advanced(), with this window as parent, and hands its text back to
  // the logic; the redraw follows once advanced() has returned.
  connect(cmdExpressionBuilder, &QPushButton::clicked, this, act([this] {
            logic_->advanced([this](const std::string& start, const std::string& type) {
              return ui::expressionBuilder(this, start, type);
            });
          }));
  // One choice toggles both buttons, one off and one on. Testing on means setView is called once,
  // by the button that was switched on.
  connect(optPlain, &QRadioButton::toggled, this, [this](bool on) {
    if (on && !showing_) logic_->setView(ExpressionView::PlainLanguage), showState();
  });
  connect(optActual, &QRadioButton::toggled, this, [this](bool on) {
    if (on && !showing_) logic_->setView(ExpressionView::ActualExpression), showState();
  });
  connect(chkRound, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_) logic_->setRound(on), showState();
  });
  connect(txtDecimals, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double d) {
    if (!showing_) logic_->setDecimals(static_cast<int>(d)), showState();
  });
  connect(edtEditExp, &QPlainTextEdit::textChanged, this, [this] {
    // In the Plain Language view the box holds the description, which must not be taken for an
    // expression. showing_ keeps out the change made by setPlainText in showState.
    if (showing_ || logic_->model.view != ExpressionView::ActualExpression) return;
    logic_->typed(edtEditExp->toPlainText().toStdString());
    QSignalBlocker quiet(txtResult);
    // Only the sample and Undo are refreshed here. A full showState could replace the box's text
    // while the user types, and setPlainText would send the caret to the start.
    txtResult->setText(q(logic_->model.sampleText()));
    cmdUndo->setEnabled(logic_->undoEnabled());
  });
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    // ok() decides before the window closes: on false the window stays open and is redrawn from
    // whatever state the logic is left in.
    if (logic_->ok()) {
      showState();
      accept();
    } else {
      showState();
    }
  });
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    // The logic is told first, so the opener's value is put back before reject() ends the dialog.
    logic_->cancel();
    reject();
  });
  showState();
  // Sized after the first redraw, since the captions, the list contents and the visibility of
  // cboGroup affect the room needed.
  adjustSize();
}

// Copies the logic's state into the controls. showing_ is a plain flag, not a counter, so a nested
// call would clear it too early, and a return added before the last line would leave the guarded
// handlers ignoring the user.
void vxedtexp::showState() {
  showing_ = true;
  ExpressionEditorLogic& l = *logic_;
  const ExpressionControls& c = l.controls;
  cboGroup->clear();
  for (const std::string& g : l.groups) cboGroup->addItem(q(g));
  cboGroup->setCurrentIndex(static_cast<int>(l.group));
  cboGroup->setVisible(l.groupVisible);
  // An unchanged list is left alone, which keeps its scroll position. The order of the tests
  // matters: items[1] is read only when the counts agree and exceed 1, so that element exists.
  if (cboItems->count() != static_cast<int>(l.items.size()) ||
      (cboItems->count() > 1 && cboItems->item(1)->text() != q(l.items[1].caption))) {
    cboItems->clear();
    for (const ExpressionItemRow& r : l.items) cboItems->addItem(q(r.caption));
  }
  cboItems->setCurrentRow(static_cast<int>(l.item));
  cmdInsert->setEnabled(l.insertEnabled());
  cboString->setCurrentIndex(static_cast<int>(l.word));
  cboDate->setCurrentIndex(static_cast<int>(l.date));
  cmdPlus->setEnabled(c.plusMinus);
  cmdMinus->setEnabled(c.plusMinus);
  cmdTimes->setEnabled(c.times);
  cmdDivide->setEnabled(c.divide);
  cmdPercent->setEnabled(c.divide);
  cboDate->setEnabled(c.dateBox);
  // Create needs both the type rule's consent and a date row other than the first; either alone
  // leaves it disabled.
  cmdInsertDate->setEnabled(c.create && l.createEnabled());
  cboString->setEnabled(c.wordBox);
  cmdInsertWord->setEnabled(l.applyEnabled());
  cmdSpace->setEnabled(c.space);
  // Written only when different, because setText moves the caret to the end. A text changed by the
  // logic, such as one it has emptied, still reaches the box.
  if (txtText->text().toStdString() != l.text) txtText->setText(q(l.text));
  if (txtNumber->text().toStdString() != l.number) txtNumber->setText(q(l.number));
  cmdInsertText->setEnabled(l.textInsertEnabled());
  cmdInsertNumber->setEnabled(l.numberInsertEnabled());
  chkRound->setEnabled(c.rounding);
  txtDecimals->setEnabled(c.rounding);
  chkRound->setChecked(l.model.round);
  txtDecimals->setValue(l.model.decimals);
  lblResult->setText(q(c.sampleLabel));
  const bool actual = l.model.view == ExpressionView::ActualExpression;
  // The two buttons share a parent and exclude each other, and Qt ignores unchecking the one that
  // is checked. The call that passes true therefore makes the switch, whichever order they come
  // in.
  optPlain->setChecked(!actual);
  optActual->setChecked(actual);
  edtEditExp->setReadOnly(!actual);
  // Setting equal text again would still reset the caret and the box's own undo history, so it is
  // skipped.
  if (edtEditExp->toPlainText().toStdString() != l.boxText()) edtEditExp->setPlainText(q(l.boxText()));
  txtResult->setText(q(l.model.sampleText()));
  cmdBracket->setEnabled(l.bracketEnabled());
  cmdUndo->setEnabled(l.undoEnabled());
  cboType->setEnabled(l.typeBoxEnabled());
  cboType->setCurrentText(q(ExpressionEditorLogic::typeWord(l.model.DataType)));
  showing_ = false;
}

void vxedtexp::keyPressEvent(QKeyEvent* event) {
  // Enter does nothing in the expression and sample boxes.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (edtEditExp->hasFocus() || txtResult->hasFocus())) {
    // An Enter passed on by these boxes would otherwise reach the dialog's default button, cmdOK,
    // and could close the window.
    event->accept();
    return;
  }
  // Alt+I from the items list acts as Insert.
  if (event->key() == Qt::Key_I && (event->modifiers() & Qt::AltModifier) && cmdInsert->isEnabled()) {
    // click() takes the same path as the mouse, redraw included. The focus is not tested, so the
    // key works from any control that passes it on; with Insert disabled the event goes on to the
    // base class.
    cmdInsert->click();
    return;
  }
  ui::vxform::keyPressEvent(event);
}

ExpressionEditorForm::ExpressionEditorForm(std::unique_ptr<vxedtexp> dialog) : ui::DialogForm(std::move(dialog)) {}

// The cast holds because the constructor accepts nothing but a vxedtexp.
vxedtexp& ExpressionEditorForm::window() const { return *static_cast<vxedtexp*>(dialog()); }

// Returns false for a name it does not know and leaves out untouched. An empty oRet is answered as
// a null of type Object, so the caller still gets an object-typed value.
bool ExpressionEditorForm::getProperty(std::string_view name, rt::Value& out) const {
  ExpressionEditorLogic& l = window().logic();
  if (model::isName(name, "oRet")) {
    out = l.oRet ? rt::Value::object(l.oRet) : rt::Value::null(rt::Type::Object);
    return true;
  }
  if (model::isName(name, "edt_ok")) {
    out = rt::Value::text(l.edt_ok);
    return true;
  }
  if (model::isName(name, "Caption")) {
    // Read from the window, not from the logic's caption, because setProperty changes only the
    // window and the logic's text was used just once, at construction.
    out = rt::Value::text(window().windowTitle().toStdString());
    return true;
  }
  return false;
}

// edt_ok has no branch here, so it can be read but not set through this wrapper.
bool ExpressionEditorForm::setProperty(std::string_view name, const rt::Value& v) {
  ExpressionEditorLogic& l = window().logic();
  if (model::isName(name, "oRet")) {
    // A value that is not an object clears oRet and still counts as handled, whereas a Caption
    // that is not text is refused with false.
    l.oRet = v.type() == rt::Type::Object ? v.asObject() : nullptr;
    return true;
  }
  if (model::isName(name, "Caption") && v.isText()) {
    window().setCaption(v.asString());
    return true;
  }
  return false;
}

namespace {

// Made with the dialog's creation arguments. A value that does not hold text is reported through the
// error handler, and no dialog is made.
const shell::ClassRegistrar registrar("vxedtexp", "vxforms", [](shell::ObjectArgs& args) -> rt::ObjectRef {
  // Tested before the logic is made, so without windows the creation arguments are not even read.
  if (!ui::showsWindows()) return nullptr;
  std::shared_ptr<ExpressionEditorLogic> logic;
  try {
    logic = std::make_shared<ExpressionEditorLogic>(args);
  } catch (const rt::Error& e) {
    shell::vxerroru(e.number(), e.message(), "VXEDTEXP", 0);
    return nullptr;
  }
  // The window shares ownership of the logic, and the wrapper takes the window over, so the caller
  // needs to hold only the returned object.
  return std::make_shared<ExpressionEditorForm>(std::make_unique<vxedtexp>(std::move(logic)));
});

}  // namespace

}  // namespace editor::windows
