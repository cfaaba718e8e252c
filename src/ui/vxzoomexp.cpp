/*
 * Edits a named text value in a modal window and leaves the decisions to the ZoomExp it holds.
 * create() builds that state first and makes the window only if the state exists. OK and Cancel
 * each tell the state before closing, so the named value is settled when the caller reads it. The
 * expression builder is a third way out: runBuilder() passes the edited text to a replaceable
 * function and closes the window when the state takes the result.
 */
#include "ui/vxzoomexp.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/help.h"
#include "ui/basecontrols.h"
#include "ui/qthost.h"

namespace ui {

namespace {

// The static is made on first use, so setBuilder() can be called at any point of the start-up. An
// empty function means that the built-in dialog is used.
vxzoomexp::Builder& builder() {
  static vxzoomexp::Builder b;
  return b;
}

// The one-line help text of a help number, as the status line shows it.
std::string helpLine(int number) {
  rt::Value v = shell::vxmsghlp(rt::Value::number(number));
  return v.isText() ? v.asString() : std::string();
}

const char* typeName(const std::string& type) {
  // An empty type counts as 'C', and so does a letter without a case of its own: \"numeric\" gives
  // Numeric by its first letter, while \"M\" gives Character.
  switch (type.empty() ? 'C' : std::toupper(static_cast<unsigned char>(type[0]))) {
    case 'N': return "Numeric";
    case 'D': return "Date";
    case 'T': return "DateTime";
    case 'L': return "Logical";
    default: return "Character";
  }
}

}  // namespace

void vxzoomexp::setBuilder(Builder b) { builder() = std::move(b); }

std::unique_ptr<vxzoomexp> vxzoomexp::create(std::string_view name, std::string_view caption, bool upper,
                                             std::string_view type, bool nobuilder, QWidget* parent) {
  auto state = ZoomExp::create(name, caption, upper, type, nobuilder);
  if (!state) return nullptr;
  // The constructor is protected, which std::make_unique could not reach.
  return std::unique_ptr<vxzoomexp>(new vxzoomexp(std::move(*state), parent));
}

vxzoomexp::vxzoomexp(ZoomExp state, QWidget* parent) : vxform(parent), state_(std::move(state)) {
  setObjectName("vxzoomexp");
  setCaption(state_.caption);
  edtEditExp = new vxeditbox(this);
  edtEditExp->setObjectName("edtEditExp");
  edtEditExp->lallowzoom = false;
  edtEditExp->controlsource = state_.edt_fld;
  // The text is read back through the state, so a value that create() has put in capitals is shown
  // in capitals.
  edtEditExp->setValue(state_.text());
  cmdOK = new vxcmdbtn("\\<OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setDefault(true);
  cmdOK->statusbartext = helpLine(48);
  cmdCancel = new vxcmdbtn("\\<Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->cancel = true;
  cmdCancel->statusbartext = helpLine(362);
  cmdExpressionBuilder = new vxcmdbtn("\\<Expression Builder", this);
  cmdExpressionBuilder->setObjectName("cmdExpressionBuilder");
  cmdExpressionBuilder->setVisible(state_.builderShown());

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdExpressionBuilder);
  buttons->addStretch(1);
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edtEditExp, 1);
  layout->addLayout(buttons);
  resize(520, 300);

  // The state works on the named value and not on the box, and it must be finished before accept()
  // lets the caller go on.
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    state_.ok();
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    state_.cancel();
    reject();
  });
  connect(cmdExpressionBuilder, &QPushButton::clicked, this, [this] { runBuilder(); });
}

// When the builder's result differs from the earlier text only in trailing blanks, or not at all,
// the window stays open. Otherwise builderReturned() has already stored the text and done the work
// of OK, so the box is only brought in line with the stored value before the window closes.
void vxzoomexp::runBuilder() {
  std::string before = edtEditExp->value();
  std::string result = builder() ? builder()(this, before, state_.edt_type) : expressionBuilder(this, before, state_.edt_type);
  if (!state_.builderReturned(before, result)) return;
  edtEditExp->setValue(state_.text());
  accept();
}

std::string expressionBuilder(QWidget* parent, const std::string& start, const std::string& type) {
  QDialog dlg(parent);
  dlg.setObjectName("ExpressionBuilder");
  dlg.setWindowTitle("Expression Builder");
  dlg.setModal(true);
  auto* layout = new QVBoxLayout(&dlg);
  auto* prompt = new QLabel(QString("&Expression (%1):").arg(typeName(type)), &dlg);
  auto* edit = new QPlainTextEdit(QString::fromStdString(start), &dlg);
  prompt->setBuddy(edit);
  auto* problem = new QLabel(&dlg);
  problem->setObjectName("problem");
  problem->setWordWrap(true);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  layout->addWidget(prompt);
  layout->addWidget(edit, 1);
  layout->addWidget(problem);
  layout->addWidget(box);
  dlg.resize(480, 240);
  // Capturing by reference is sound here because exec() does not return before the dialog ends. An
  // empty reason clears the old message and closes the dialog; any other reason is shown and the
  // text stays open for correction.
  QObject::connect(box, &QDialogButtonBox::accepted, &dlg, [&] {
    std::string why = checkExpression(edit->toPlainText().toStdString(), type);
    problem->setText(QString::fromStdString(why));
    if (why.empty()) dlg.accept();
  });
  QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  if (dlg.exec() != QDialog::Accepted) return start;
  return edit->toPlainText().toStdString();
}

}  // namespace ui
