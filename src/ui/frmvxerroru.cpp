#include "ui/frmvxerroru.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>
#include <filesystem>

#include "runtime/host/host.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "shell/help.h"
#include "shell/runlog.h"
#include "shell/values.h"
#include "shell/vocabulary.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"

namespace ui {

ActiveForm activeForm() {
  ActiveForm form;
  const auto* window = rt::current().find<shell::ActiveWindow>();
  if (!window || !window->exists) return form;
  form.exists = true;
  form.caption = window->caption;
  // The request object of the form's panels, when it has one.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return form;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* f = qobject_cast<vxform*>(top);
    if (!f || qobject_cast<frmvxerroru*>(f) || f->windowTitle().toStdString() != form.caption) continue;
    for (cntobjcontainer* panel : f->findChildren<cntobjcontainer*>())
      if (panel->oRequest) {
        form.request = panel->oRequest;
        return form;
      }
  }
  return form;
}

frmvxerroru::frmvxerroru(bool expand, ErrorReport::Sender sender)
    : txtSource(new vxeditbox),
      cmdSend(new vxcmdbtn("\\<Send to Support")),
      cmdCancel(new vxcmdbtn("\\<Exit Report Writer")),
      cmdSuspend(new vxcmdbtn("S\\<uspend")),
      cmdContinue(new vxcmdbtn("Cont\\<inue")),
      cmdView(new vxcmdbtn("View")),
      PageFrame(new vxpageframe),
      txtComments(new vxeditbox),
      txtName(new vxtextbox),
      txtEmail(new vxtextbox),
      txtProg(new vxtextbox),
      txtLine(new vxtextbox),
      edtStack(new vxeditbox),
      chkSend(new vxchkbox("Include request definition when sending to support")),
      Timer(new vxtimer(this)),
      sender_(std::move(sender)) {
  setObjectName("frmvxerroru");
  setCaption("Problem/Suggestion Reporting");
  resize(620, 470);
  txtSource->setObjectName("txtSource");
  txtSource->setReadOnly(true);
  txtSource->lallowzoom = false;
  txtSource->setMaximumHeight(90);
  txtSource->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  txtSource->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  cmdCancel->cancel = true;
  cmdSuspend->hide();  // no debugger to suspend into
  for (vxtextbox* t : {txtProg, txtLine}) t->setReadOnly(true);
  edtStack->setReadOnly(true);
  chkSend->setChecked(true);
  chkSend->hide();
  Timer->setEnabled(false);

  auto* page1 = new QWidget;
  auto* comments = new QVBoxLayout(page1);
  comments->addWidget(txtComments, 1);
  auto* who = new QFormLayout;
  who->addRow(new vxlabel("Your Name"), txtName);
  who->addRow(new vxlabel("Email/Phone"), txtEmail);
  comments->addLayout(who);
  auto* page2 = new QWidget;
  auto* details = new QFormLayout(page2);
  details->addRow(new vxlabel("Program"), txtProg);
  details->addRow(new vxlabel("Line"), txtLine);
  details->addRow(new vxlabel("Call Stack"), edtStack);
  PageFrame->addTab(page1, "What Were You Doing When This Happened?");
  PageFrame->addTab(page2, "Error Details");

  buttons_ = new QVBoxLayout;
  for (vxcmdbtn* b : {cmdSend, cmdContinue, cmdCancel, cmdSuspend, cmdView}) buttons_->addWidget(b);
  buttons_->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(txtSource, 1);
  top->addLayout(buttons_);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(PageFrame, 1);
  all->addWidget(chkSend);

  connect(cmdSend, &QPushButton::clicked, this, [this] { guarded("cmdSend.Click", [this] { sendreport(); }); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    guarded("cmdCancel.Click", [this] {
      report_.exitPressed();
      accept();
    });
  });
  connect(cmdSuspend, &QPushButton::clicked, this, [this] {
    shell::setSetting("err_opt", rt::Value::text("SUSPEND"));
    accept();
  });
  connect(cmdContinue, &QPushButton::clicked, this, [this] {
    guarded("cmdContinue.Click", [this] {
      report_.continuePressed();
      accept();
    });
  });
  connect(cmdView, &QPushButton::clicked, this, [this] {
    guarded("cmdView.Click", [] {
      rt::current().host().openDocument(std::filesystem::absolute(shell::errorLogFile()).string());
    });
  });
  connect(Timer, &vxtimer::timer, this, [this] {
    guarded("Timer.Timer", [this] {
      Timer->setEnabled(false);
      report_.timerFired();
      accept();
    });
  });
  guarded("Init", [this, expand] { Init(expand); });
}

void frmvxerroru::Init(bool) {
  shell::setSetting("err_opt", rt::Value::text(""));
  report_.Init(activeForm());
  txtSource->setValue(report_.errText);
  txtComments->setValue(report_.comments);
  txtName->setValue(rt::Value::text(report_.name));
  txtEmail->setValue(rt::Value::text(report_.email));
  txtProg->setValue(rt::Value::text(report_.errProgram));
  txtLine->setValue(rt::Value::text(std::to_string(report_.errLine)));
  edtStack->setValue(report_.errStack);
  chkSend->setVisible(report_.showRequestBox);
  if (report_.suggestion) {
    // Only the first page, without tabs and border; Exit becomes Continue and takes its place.
    cmdContinue->hide();
    cmdCancel->setText(qtCaption(shell::vxtranslate("\\<Continue")));
    buttons_->removeWidget(cmdCancel);
    buttons_->insertWidget(1, cmdCancel);
    PageFrame->removeTab(1);
    PageFrame->tabBar()->hide();
    PageFrame->setDocumentMode(true);
  } else {
    cmdContinue->setVisible(report_.continueShown);
  }
  if (report_.timeoutSeconds > 0) {
    Timer->setInterval(report_.timeoutSeconds * 1000);
    Timer->setEnabled(true);
  }
}

void frmvxerroru::done(int result) {
  bool unattended = rt::current().hasHost() && dynamic_cast<rt::ScriptedHost*>(&rt::current().host());
  if (unattended && !failed_ && report_.timeoutSeconds > 0 && shell::textSetting("err_opt").empty())
    report_.timerFired();
  Timer->setEnabled(false);
  vxform::done(result);
}

void frmvxerroru::takeTyped() {
  report_.comments = txtComments->value();
  report_.name = txtName->text().toStdString();
  report_.email = txtEmail->text().toStdString();
  report_.includeRequest = chkSend->isChecked();
}

void frmvxerroru::sendreport() {
  Timer->setEnabled(false);
  takeTyped();
  hide();
  report_.sendPressed(sender_);
  accept();
}

void frmvxerroru::guarded(const char* where, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    Error(std::string(where) + ": " + e.what());
  } catch (...) {
    Error(where);
  }
}

void frmvxerroru::Error(const std::string& what) {
  failed_ = true;
  try {
    shell::logProblem("The problem report failed in " + what);
  } catch (...) {
  }
  Timer->setEnabled(false);
  rt::MessageRequest box;
  box.text = kFailed;
  box.title = "Kelvane!";
  box.icon = rt::Icon::Stop;
  try {
    rt::current().host().messageBox(box);
  } catch (...) {
  }
  // The handler ends the run: nothing of the dialog goes on.
  shell::setSetting("err_opt", rt::Value::text("QUIT"));
  reject();
}

namespace {
// The form vxerroru holds one frmvxerroru; it is made wherever there is a screen to show it on.
// A dialog whose opening failed has told the user already and is not shown.
struct EndedForm : shell::ShellForm {
  void showModal() override {}
};

rt::ObjectRef makeErrorForm(shell::ObjectArgs& args) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  bool expand = !args.empty() && args[0].type() == rt::Type::Logical && args[0].asLogical();
  auto form = std::make_unique<frmvxerroru>(expand);
  if (form->failed()) return std::make_shared<EndedForm>();
  return std::make_shared<DialogForm>(std::move(form));
}
const shell::ClassRegistrar errorForm("frmvxerroru", "vxgenforms", makeErrorForm);
}  // namespace

}  // namespace ui
