/*
 * Edits one expression for a caller that passes it in named settings rather than in arguments.
 * EdtExp holds no data: its methods read and write edt_fld, edt_savfld, edt_type and edt_ok, so
 * the first three must be in place before they are used. The dialog writes typing through to
 * edt_fld at once. Cancelling therefore does not bring the old text back here; the caller learns
 * of it from edt_ok.
 */
#include "maintenance/edtexp.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "shell/text.h"
#include "shell/values.h"
#include "ui/basecontrols.h"
#include "ui/shellforms.h"
#include "ui/vxzoomexp.h"

namespace maintenance {

std::string EdtExp::text() const { return shell::textSetting("edt_fld"); }

void EdtExp::type(std::string_view text) { shell::setSetting("edt_fld", rt::Value::text(std::string(text)), false); }

// Both sides are compared without trailing blanks, so padding alone does not count as a change.
// With edt_savfld 10 characters wide, a result "ABC" becomes "ABC" and seven blanks; if edt_fld
// already held "ABC", it stays as it is.
void EdtExp::build(const Builder& builder) {
  const std::string start = text();
  std::string built = builder(start, shell::textSetting("edt_type"));
  built = shell::text::padRight(built, shell::text::charCount(shell::textSetting("edt_savfld")));
  if (shell::text::trimRight(built) != shell::text::trimRight(start)) type(built);
}

void EdtExp::ok() { shell::setSetting("edt_ok", rt::Value::text("OK"), false); }

void EdtExp::cancel() { shell::setSetting("edt_ok", rt::Value::text("Cancel"), false); }

vxedtexp::vxedtexp(const std::string& caption, QWidget* parent) : ui::vxform(parent) {
  setObjectName("vxedtexp");
  setCaption(caption);
  auto* body = new QVBoxLayout(this);
  box_ = new QPlainTextEdit(this);
  box_->setObjectName("edtExpr");
  box_->setPlainText(QString::fromStdString(std::string(shell::text::trimRight(logic_.text()))));
  box_->setMinimumSize(420, 90);
  body->addWidget(box_);
  auto* buttons = new QHBoxLayout;
  builder_ = new ui::vxcmdbtn("\\<Expression Builder...", this);
  builder_->setObjectName("cmdBuilder");
  ok_ = new ui::vxcmdbtn("\\<OK", this);
  ok_->setObjectName("cmdOK");
  ok_->setDefault(true);
  cancel_ = new ui::vxcmdbtn("\\<Cancel", this);
  cancel_->setObjectName("cmdCancel");
  cancel_->cancel = true;
  buttons->addWidget(builder_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  body->addLayout(buttons);
  runBuilder = [this](const std::string& start, const std::string& type) {
    return ui::expressionBuilder(this, start, type);
  };
  connect(box_, &QPlainTextEdit::textChanged, this, [this] { logic_.type(box_->toPlainText().toStdString()); });
  connect(builder_, &QPushButton::clicked, this, [this] {
    hide();
    // runBuilder is read at each click, so a builder assigned after construction is the one used.
    logic_.build(runBuilder);
    // Without the blocker, showing the trimmed text would fire textChanged and store it over the
    // padded value that build has just put in edt_fld.
    QSignalBlocker quiet(box_);
    box_->setPlainText(QString::fromStdString(std::string(shell::text::trimRight(logic_.text()))));
    show();
  });
  connect(ok_, &QPushButton::clicked, this, [this] {
    logic_.ok();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    logic_.cancel();
    reject();
  });
  adjustSize();
}

namespace {
// Made with its caption as the only argument.
const shell::ClassRegistrar registrar("vxedtexp", "vxformsext", [](shell::ObjectArgs& args) -> rt::ObjectRef {
  if (!ui::showsWindows()) return nullptr;
  std::string caption = !args.empty() && args.front().isText() ? args.front().asString() : std::string();
  return std::make_shared<ui::DialogForm>(std::make_unique<vxedtexp>(std::string(shell::text::trimAll(caption))));
});
}  // namespace

}  // namespace maintenance
