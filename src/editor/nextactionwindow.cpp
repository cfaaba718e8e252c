/*
 * Builds the window that asks what to do next, and passes user actions to the shared
 * NextActionForm. The constructor fills the labels and controls from the logic object, lays them
 * out, connects the signals and then calls showState, which copies the e-mail state back into the
 * controls. A change of destination or of the e-mail tick goes to the logic first and is shown
 * afterwards, so the rules stay in the logic. The buttons run one logic operation and then end the
 * dialog, except that a refused Go leaves it open.
 */
#include "editor/nextactionwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "ui/shellforms.h"
#include "ui/vxgenforms.h"

namespace editor::windows {

namespace {
// The status-line help numbers of the buttons.
constexpr int kGoHelp = 169, kLayoutHelp = 169, kPreviewHelp = 178, kSqlHelp = 641, kCloseHelp = 179;
}  // namespace

vxoutgui::vxoutgui(std::shared_ptr<NextActionForm> logic, shell::ObjectArgs&) : logic_(std::move(logic)) {
  setObjectName("vxoutgui");
  setCaption("Output Options");
  ui::withoutControlBox(*this);
  const NextActionForm::Labels& l = logic_->labels();
  auto label = [this](const char* name, const std::string& caption) {
    auto* t = new ui::vxlabel({}, this);
    t->setObjectName(name);
    t->setText(QString::fromStdString(caption));
    return t;
  };
  // The help number is used twice, as the control's help number and to look up its status text, so
  // both agree.
  auto button = [this](const char* name, const char* caption, int help) {
    auto* b = new ui::vxcmdbtn(caption, this);
    b->setObjectName(name);
    b->vxhelpno = rt::Value::number(help);
    b->statusbartext = ui::helpStatusText(help);
    return b;
  };

  lblNextAction = label("lblNextAction", "Next Action?");
  QFont heading = lblNextAction->font();
  heading.setBold(true);
  lblNextAction->setFont(heading);
  lblRequest = label("lblRequest", l.request);
  lblReqname = label("lblReqname", l.name);
  lblReqDesc = label("lblReqDesc", l.description);
  lblRequestTypeIs = label("lblRequestTypeIs", l.requestTypeIs);
  lblOutput = label("lblOutput", "Output");
  lblReqOutput = label("lblReqOutput", l.output);
  lblReqType = label("lblReqType", l.layout);
  lblSqlTally = label("lblSqlTally", l.tally);
  vxSendTo = new ui::vxcombobox(this);
  vxSendTo->setObjectName("vxSendTo");
  for (const std::string& e : logic_->entries()) vxSendTo->addItem(QString::fromStdString(e));
  // Set before the signal is connected, so this initial selection doesn't reach logic_->choose.
  vxSendTo->setCurrentIndex(0);
  chkEmail = new ui::vxchkbox("E\\<mail To", this);
  chkEmail->setObjectName("chkEmail");
  txtEmail = new ui::vxtextbox(this);
  txtEmail->setObjectName("txtEmail");
  // The limit comes before setText because QLineEdit cuts its text to the maximum length in force.
  txtEmail->setMaxLength(static_cast<int>(NextActionForm::kAddressLength));
  txtEmail->setMinimumWidth(260);
  txtEmail->setText(QString::fromStdString(logic_->address()));
  cmdGO = button("cmdGO", "\\<Go", kGoHelp);
  cmdGO->setDefault(true);
  cmdLayout = button("cmdLayout", "\\<Edit Layout", kLayoutHelp);
  cmdPreview = button("cmdPreview", "Prev\\<iew", kPreviewHelp);
  cmdShowSql = button("cmdShowSql", "Show S\\<QL", kSqlHelp);
  cmdClose = button("cmdClose", "\\<Close", kCloseHelp);
  cmdClose->cancel = true;

  auto* body = new QVBoxLayout(this);
  body->addWidget(lblNextAction);
  auto* about = new QGridLayout;
  about->addWidget(lblRequest, 0, 0);
  about->addWidget(lblReqname, 0, 1);
  about->addWidget(lblReqDesc, 0, 2);
  about->addWidget(lblRequestTypeIs, 1, 1, 1, 2);
  about->addWidget(lblOutput, 2, 0);
  about->addWidget(lblReqOutput, 2, 1, 1, 2);
  about->addWidget(lblReqType, 3, 1, 1, 2);
  about->addWidget(lblSqlTally, 4, 1, 1, 2);
  about->setColumnStretch(2, 1);
  body->addLayout(about);
  auto* send = new QHBoxLayout;
  auto* sendLabel = new ui::vxlabel("\\<Send To", this);
  sendLabel->setBuddy(vxSendTo);
  send->addWidget(sendLabel);
  send->addWidget(vxSendTo, 1);
  body->addLayout(send);
  auto* mail = new QHBoxLayout;
  mail->addWidget(chkEmail);
  mail->addWidget(txtEmail, 1);
  body->addLayout(mail);
  auto* buttons = new QHBoxLayout;
  for (QWidget* b : {cmdGO, cmdLayout, cmdPreview, cmdShowSql, cmdClose}) buttons->addWidget(b);
  body->addLayout(buttons);

  const std::vector<QWidget*> order{vxSendTo, chkEmail, txtEmail, cmdGO, cmdLayout, cmdPreview, cmdShowSql, cmdClose};
  for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

  // Qt reports -1 when nothing is selected; cast to size_t that would be a huge index, so it is
  // not passed on. showState follows because the destination may change whether e-mail is offered.
  connect(vxSendTo, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) logic_->choose(static_cast<size_t>(i));
    showState();
  });
  connect(chkEmail, &QCheckBox::toggled, this, [this](bool on) {
    logic_->setEmail(on);
    showState();
  });
  // textEdited fires for typing but not for setText, so filling the box in code doesn't write back
  // to the logic.
  connect(txtEmail, &QLineEdit::textEdited, this, [this](const QString& t) { logic_->setAddress(t.toStdString()); });
  // The window closes only when go() returns true; otherwise the user stays here and can correct
  // the choices.
  connect(cmdGO, &QPushButton::clicked, this, [this] {
    if (logic_->go()) accept();
  });
  connect(cmdLayout, &QPushButton::clicked, this, [this] {
    logic_->editLayout();
    accept();
  });
  connect(cmdPreview, &QPushButton::clicked, this, [this] {
    logic_->preview();
    accept();
  });
  connect(cmdShowSql, &QPushButton::clicked, this, [this] {
    logic_->showSql();
    accept();
  });
  connect(cmdClose, &QPushButton::clicked, this, [this] {
    logic_->close();
    reject();
  });

  // Replaces the provisional caption set at the top.
  setCaption(logic_->caption());
  cmdShowSql->setVisible(logic_->showSqlVisible());
  cmdLayout->setEnabled(logic_->layoutEnabled());
  showState();
  adjustSize();
  // Measured after the SQL button is shown or hidden and the captions are set, since the size
  // can't change afterwards.
  setFixedSize(sizeHint());
  vxSendTo->setFocus();
}

// Copies the e-mail tick and the enabled states from the logic to the controls. Handlers call it
// after each change they pass to the logic.
void vxoutgui::showState() {
  {
    // Without the blocker, setChecked would emit toggled, whose handler calls setEmail and then
    // showState again.
    const QSignalBlocker quiet(chkEmail);
    chkEmail->setChecked(logic_->emailTicked());
  }
  chkEmail->setEnabled(logic_->emailEnabled());
  txtEmail->setEnabled(logic_->addressEnabled());
}

namespace {
// A static object, so the class is registered when the program loads, before main's code can ask
// for it by name.
const shell::ClassRegistrar formClass("vxoutgui", "vxforms", ui::dialogFactory<vxoutgui, NextActionForm>());
}  // namespace

}  // namespace editor::windows
