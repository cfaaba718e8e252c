#include "reqmgr/freenamewindow.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "runtime/runtime.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"

namespace reqmgr::windows {

vxreqofl::vxreqofl(std::shared_ptr<reqmgr::FreeNameForm> logic, shell::ObjectArgs&)
    : FormDialog(logic->caption()), logic_(std::move(logic)) {
  auto* prompt = new QLabel(QString::fromStdString(logic_->prompt()), this);
  prompt->setObjectName("lblPrompt");
  prompt->setWordWrap(true);
  body_->addWidget(prompt);
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(reqmgr::FreeNameForm::kLabel, this));
  box_ = new QLineEdit(QString::fromStdString(logic_->name()), this);
  box_->setObjectName("txtOutputName");
  box_->setMaxLength(static_cast<int>(reqmgr::FreeNameForm::maxLength()));
  box_->installEventFilter(this);
  line->addWidget(box_);
  body_->addLayout(line);
  // Capitals only, at most the request name's width.
  connect(box_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int at = box_->cursorPosition();
    logic_->edit(text.toStdString());
    box_->setText(QString::fromStdString(logic_->name()));
    box_->setCursorPosition(std::min(at, static_cast<int>(box_->text().size())));
  });
  // OK closes only on a name the check takes.
  ok_ = new QPushButton("OK", this);
  ok_->setObjectName("cmdOK");
  ok_->setDefault(true);
  ok_->setAutoDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (!logic_->ok()) return keepFocus();
    accept();
  });
  row_->addWidget(ok_);
  cancelButton_ = addButton({"Cancel", 0, false, true}, [this] { logic_->cancel(); });
  finishLayout();
  box_->setFocus();
  box_->selectAll();
  // After the program's time-out the dialog answers by itself, so an unattended run goes on.
  if (const int seconds = logic_->timeoutSeconds(); seconds > 0) {
    QPointer<vxreqofl> self(this);
    auto expire = [self] {
      if (!self) return;
      self->logic_->timedOut();
      self->done(self->logic_->answer() == "OK" ? QDialog::Accepted : QDialog::Rejected);
    };
    if (auto* host = dynamic_cast<ui::QtHost*>(&rt::current().host()))
      host->schedule(static_cast<int64_t>(seconds) * 1000, this, expire);
    else
      QTimer::singleShot(seconds * 1000, this, expire);
  }
}

bool vxreqofl::leaveBox() {
  if (logic_->leave()) {
    box_->setText(QString::fromStdString(logic_->name()));
    return true;
  }
  keepFocus();
  return false;
}

void vxreqofl::keepFocus() {
  box_->setText(QString::fromStdString(logic_->name()));
  box_->setFocus();
  box_->selectAll();
}

bool vxreqofl::eventFilter(QObject* watched, QEvent* event) {
  // Leaving the box for another control of the dialog runs the check; Cancel may always be pressed, a
  // click on OK runs the check itself, and a window or message that takes the focus for a while is not
  // leaving.
  if (watched == box_ && event->type() == QEvent::FocusOut) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    QWidget* next = QApplication::focusWidget();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
         reason == Qt::ShortcutFocusReason) &&
        next != cancelButton_ && !(next == ok_ && reason == Qt::MouseFocusReason) &&
        (next == nullptr || next->window() == this)) {
      QPointer<vxreqofl> self(this);
      QTimer::singleShot(0, this, [self] {
        if (self) self->leaveBox();
      });
    }
  }
  return FormDialog::eventFilter(watched, event);
}

namespace {
const shell::ClassRegistrar freeNameClass("vxreqofl", "vxforms", ui::dialogFactory<vxreqofl, reqmgr::FreeNameForm>());
}  // namespace

}  // namespace reqmgr::windows
