#include "reqmgr/freenamewindow.h"

#include <QApplication>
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
  prompt->setWordWrap(true);
  body_->addWidget(prompt);
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(reqmgr::FreeNameForm::kLabel, this));
  box_ = new QLineEdit(QString::fromStdString(logic_->name()), this);
  box_->setMaxLength(static_cast<int>(reqmgr::FreeNameForm::maxLength()));
  line->addWidget(box_);
  body_->addLayout(line);
  // Capitals only; a name the check refuses goes back to the one before.
  connect(box_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int at = box_->cursorPosition();
    if (!logic_->edit(text.toStdString())) QApplication::beep();
    box_->setText(QString::fromStdString(logic_->name()));
    box_->setCursorPosition(std::min(at, static_cast<int>(box_->text().size())));
  });
  QPushButton* ok = addButton({"OK", 1, true, false}, [this] { logic_->ok(); });
  addButton({"Cancel", 0, false, true}, [this] { logic_->cancel(); });
  finishLayout();
  box_->setFocus();
  box_->selectAll();
  // After the program's time-out OK presses itself, so an unattended run goes on with the proposal.
  if (const int seconds = logic_->timeoutSeconds(); seconds > 0) {
    QPointer<QPushButton> button(ok);
    auto press = [button] {
      if (button) button->click();
    };
    if (auto* host = dynamic_cast<ui::QtHost*>(&rt::current().host()))
      host->schedule(static_cast<int64_t>(seconds) * 1000, this, press);
    else
      QTimer::singleShot(seconds * 1000, this, press);
  }
}

namespace {
const shell::ClassRegistrar freeNameClass("vxreqofl", "vxforms", ui::dialogFactory<vxreqofl, reqmgr::FreeNameForm>());
}  // namespace

}  // namespace reqmgr::windows
