/*
 * Builds the SQL error dialog from its logic object and enters the class in the registry under its
 * name. A press of Close and the timer's signal both go through the button's click to accept(), so
 * there is one way out, with the result Accepted.
 */
#include "ui/sqlerror.h"

#include <QVBoxLayout>

#include "ui/basecontrols.h"
#include "ui/shellforms.h"

namespace ui {

sqlerror::sqlerror(std::shared_ptr<shell::SqlErrorLogic> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("sqlerror");
  setWindowTitle(uiText(shell::SqlErrorLogic::kTitle));
  setModal(true);
  withoutControlBox(*this);
  auto* layout = new QVBoxLayout(this);
  message_ = new vxtextbox(this);
  message_->setReadOnly(true);
  message_->setText(QString::fromStdString(logic_->message));
  // Back to the start, so that a message longer than the line shows its beginning.
  message_->setCursorPosition(0);
  auto* label = new vxlabel(shell::SqlErrorLogic::kStatementLabel, this);
  statement_ = new vxeditbox(this);
  statement_->setReadOnly(true);
  statement_->setPlainText(QString::fromStdString(logic_->statement));
  close_ = new vxcmdbtn(shell::SqlErrorLogic::kClose, this);
  close_->setDefault(true);
  layout->addWidget(message_);
  layout->addWidget(label);
  layout->addWidget(statement_, 1);
  layout->addWidget(close_, 0, Qt::AlignHCenter);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  if (logic_->timeoutSeconds > 0) {
    timer_ = new vxtimer(this);
    connect(timer_, &vxtimer::timer, close_, &QPushButton::click);
    // Seconds to milliseconds: 30 gives 30000. Zero or less makes no timer, and timer_ stays null.
    timer_->setInterval(logic_->timeoutSeconds * 1000);
  }
  resize(520, 300);
}

namespace {
// Made at static initialisation, so the class is registered without any call from this library's
// users.
const shell::ClassRegistrar registrar("sqlerror", "vxutilmgrs", dialogFactory<sqlerror, shell::SqlErrorLogic>());
}  // namespace

}  // namespace ui
