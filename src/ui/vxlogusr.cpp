/*
 * Asks for a user id and password and lets the LogonChecks object judge them. OK runs ok(), which
 * calls chkid() and then either closes the window or reports the refusal and, if the logon demands
 * a pause, starts a wait shown by countdown(). Both share secondsLeft_, which blocks another try
 * while it is above zero. The outcome leaves through the run-time name lcOkCan, which has to be
 * set before accept() or reject() ends the window.
 */
#include "ui/vxlogusr.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/values.h"
#include "ui/basecontrols.h"
#include "ui/shellforms.h"

namespace ui {

namespace {

void setName(std::string_view name, rt::Value v) { shell::setSetting(name, std::move(v), /*makePublic=*/false); }

// Blanks a text in place before it is let go.
void wipe(std::string& s) {
  // The volatile pointer keeps the compiler from dropping these writes as dead stores; clear()
  // alone would leave the characters in the buffer.
  volatile char* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = '\0';
  s.clear();
}

}  // namespace

vxlogusr::vxlogusr(std::shared_ptr<LogonChecks> logic, shell::ObjectArgs&)
    : lblUserid(new vxlabel("User Id:")),
      lblPassword(new vxlabel("Password:")),
      txtUserid(new vxtextbox),
      txtPassword(new vxtextbox),
      lblWait(new QLabel),
      cmdOk(new vxcmdbtn("OK")),
      cmdCancel(new vxcmdbtn("Cancel")),
      logic_(std::move(logic)),
      timer_(new vxtimer(this)) {
  setObjectName("vxlogusr");
  setCaption("User Login");
  txtUserid->setObjectName("txtUserid");
  txtPassword->setObjectName("txtPassword");
  txtUserid->controlsource = "vx_userid";
  txtPassword->controlsource = "vx_password";
  txtPassword->setEchoMode(QLineEdit::Password);
  txtPassword->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");  // "*" for every character
  txtPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  txtPassword->setContextMenuPolicy(Qt::NoContextMenu);  // nothing to copy out of it
  txtPassword->allowzoom = false;
  cmdOk->setDefault(true);
  cmdOk->setAutoDefault(true);
  cmdCancel->cancel = true;
  lblWait->setObjectName("lblWait");
  lblWait->hide();

  auto* grid = new QGridLayout;
  grid->addWidget(lblUserid, 0, 0);
  grid->addWidget(txtUserid, 0, 1);
  grid->addWidget(lblPassword, 1, 0);
  grid->addWidget(txtPassword, 1, 1);
  grid->setColumnMinimumWidth(1, 200);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOk);
  buttons->addWidget(cmdCancel);
  auto* all = new QVBoxLayout(this);
  all->addLayout(grid);
  all->addWidget(lblWait);
  all->addLayout(buttons);

  // The names are created only when absent, so a vx_userid that already holds a value stays. This
  // comes before refresh(), so both control sources exist by then.
  for (const char* name : {"vx_userid", "vx_password"})
    if (!rt::current().names().exists(name)) setName(name, rt::Value::text(""));
  refresh();

  connect(cmdOk, &QPushButton::clicked, this, [this] { ok(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cancel(); });
  timer_->setEnabled(false);
  timer_->setInterval(1000);
  connect(timer_, &vxtimer::timer, this, [this] { countdown(); });
}

void vxlogusr::Init() {
  txtUserid->setFocus();
  txtUserid->selectAll();
}

void vxlogusr::showEvent(QShowEvent* e) {
  vxform::showEvent(e);
  Init();
}

// Without a logic_ the answer is a refusal. The local copy, the box and the bound name are all
// emptied before the answer is returned, so another try needs the password typed again.
bool vxlogusr::chkid() {
  std::string id = txtUserid->text().toStdString();
  std::string password = txtPassword->text().toStdString();
  bool ok = logic_ && logic_->check(id, password);
  wipe(password);
  // The typed password goes, whatever the answer.
  txtPassword->setValue(rt::Value::text(""));
  setName("vx_password", rt::Value::text(""));
  return ok;
}

void vxlogusr::ok() {
  if (secondsLeft_ > 0) return;  // the countdown runs
  if (chkid()) {
    setName("lcOkCan", rt::Value::text("OK"));
    accept();
    return;
  }
  rt::WaitRequest w;
  w.text = kRefused;
  w.wait = false;
  rt::current().host().waitWindow(w);
  // Once the tries are used up the window ends as a cancel, and no wait is started.
  if (logic_ && logic_->exhausted()) {
    setName("lcOkCan", rt::Value::text("Cancel"));
    reject();
    return;
  }
  // Called directly first, so the label and the disabled OK appear at once and not a second later;
  // the timer runs only if there is a wait to count.
  countdown();
  if (secondsLeft_ > 0) timer_->setEnabled(true);
  txtPassword->setFocus();
}

// Shows how long the next try must wait; OK comes back when the wait is over.
void vxlogusr::countdown() {
  // The remaining time is asked anew at each tick, so a late tick does not lengthen the wait.
  // Rounding up keeps OK disabled until nothing is left: 1 ms gives (1 + 999) / 1000 = 1, 1001 ms
  // gives 2, 0 ms gives 0.
  int64_t ms = logic_ ? logic_->pauseMs() : 0;
  secondsLeft_ = static_cast<int>((ms + 999) / 1000);
  if (secondsLeft_ > 0) {
    lblWait->setText(QString("Please wait %1 second%2 before trying again.")
                         .arg(secondsLeft_)
                         .arg(secondsLeft_ == 1 ? "" : "s"));
    lblWait->show();
    cmdOk->setEnabled(false);
    return;
  }
  timer_->setEnabled(false);
  lblWait->hide();
  cmdOk->setEnabled(true);
}

// QDialog's accept() and reject() both arrive here, so the timer is stopped and the password
// emptied in one place, before the base class closes the window.
void vxlogusr::done(int result) {
  timer_->setEnabled(false);
  txtPassword->setValue(rt::Value::text(""));
  setName("vx_password", rt::Value::text(""));
  vxform::done(result);
}

void vxlogusr::cancel() {
  timer_->setEnabled(false);
  setName("lcOkCan", rt::Value::text("Cancel"));
  reject();
}

namespace {
// The window needs the logon's checks; without a screen to show it on, there is none.
const shell::ClassRegistrar loginClass("vxlogusr", "vxforms", [](shell::ObjectArgs& args) -> rt::ObjectRef {
  // Gives nullptr when no checks were handed in or when the application object is not a
  // QApplication, which widgets cannot do without.
  auto logic = shell::formLogic<LogonChecks>(args);
  if (!logic || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return std::make_shared<DialogForm>(std::make_unique<vxlogusr>(std::move(logic), args));
});
}  // namespace

}  // namespace ui
