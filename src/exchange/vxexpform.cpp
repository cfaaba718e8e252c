/*
 * Builds the export dialog's window and keeps its controls in step with an ExportDialog, which
 * holds every value and decision. User signals go to a method of logic_, and where that may change
 * other controls showState copies the whole state back. Those writes raise signals of their own,
 * so showing_ is set meanwhile and the guarded handlers ignore them. The constructor creates and
 * connects the controls first, then calls Init and showState. vxexp runs the form modally and
 * returns the logic's cRetVal; a static initialiser enters it in the request manager's exchange
 * table.
 */
#include "exchange/vxexpform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "reqmgr/exchangeservices.h"
#include "ui/showmodal.h"

namespace exchange {

namespace {

constexpr int kWidth = 460;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// Opened by the request manager window (and by the older one) through its exchange table.
[[maybe_unused]] const bool registered = [] {
  reqmgr::exchangeServices().vxexp = [](const std::string& proposed) { return vxexp(proposed); };
  return true;
}();

}  // namespace

frmExpReq::frmExpReq(const std::string& proposedPath, QWidget* parent) : ui::vxform(parent) {
  setObjectName("vxexp");
  setCaption("Export Request Definition");
  setFixedWidth(kWidth);

  lblFile = new QLabel(tr("The selected requests will be exported to:"), this);
  lblFile->setGeometry(10, 8, 330, 18);
  txtFile = new QLineEdit(this);
  txtFile->setGeometry(10, 28, 330, 23);
  cmdBrowse = new QPushButton(tr("&Browse..."), this);
  cmdBrowse->setGeometry(346, 27, 84, kButtonHeight);
  chkExportDefs = new QCheckBox(tr("Include data dictionary definitions"), this);
  chkExportDefs->setGeometry(10, 60, 400, 20);
  chkFolder = new QCheckBox(tr("Include folder structure"), this);
  chkFolder->setGeometry(10, 82, 400, 20);
  chkEmail = new QCheckBox(tr("Send to mail recipient as attachment (as request export file): "), this);
  chkEmail->setGeometry(10, 104, 400, 20);

  lblFormat = new QLabel(tr("Mail Format"), this);
  lblFormat->setGeometry(28, 133, 80, 18);
  cboEmailOpts = new QComboBox(this);
  cboEmailOpts->setGeometry(110, 130, 262, 23);
  lblDefault = new QLabel(this);
  lblDefault->setGeometry(378, 133, 80, 18);
  chkDefault = new QCheckBox(tr("Use default email settings"), this);
  chkDefault->setGeometry(28, 158, 380, 20);

  struct Box {
    QLabel** label;
    QLineEdit** edit;
    const char* caption;
    const char* setting;
  };
  // The password row has no setting name, so the loop gives it no live connection; its text goes
  // through setPassword instead.
  const Box boxes[] = {{&lblServer, &txtServer, "SMTP server URL", "pf_msgsvr"},
                       {&lblFromName, &txtFromName, "From name", "pf_msgfm"},
                       {&lblFromEmail, &txtFromEmail, "From email", "pf_msgsdr"},
                       {&lblLogin, &txtLogin, "Server login", "pf_msgusr"},
                       {&lblPassword, &txtPassword, "Password", nullptr}};
  int y = 180;
  for (const Box& b : boxes) {
    *b.label = new QLabel(tr(b.caption), this);
    (*b.label)->setGeometry(28, y + 3, 105, 18);
    *b.edit = new QLineEdit(this);
    (*b.edit)->setGeometry(135, y, 295, 23);
    if (b.setting) {
      // The handler outlives boxes, which ends with the constructor, so it captures this pointer
      // to a string literal and not b.
      const char* setting = b.setting;
      connect(*b.edit, &QLineEdit::textEdited, this,
              [this, setting](const QString& t) { logic_.setMailSetting(setting, t.toStdString()); });
    }
    // The boxes start at 180, 203, 226, 249 and 272, so the last ends at 295, above the buttons,
    // which stand at 301 when the dialog is 330 high.
    y += 23;
  }
  txtPassword->setEchoMode(QLineEdit::Password);
  // A kept password is never shown: the box shows that there is one, and what is typed replaces it.
  connect(txtPassword, &QLineEdit::editingFinished, this, [this] {
    // Only typing sets the modified flag, while setText clears it. Without the test, leaving the
    // untouched box would store the asterisks as the password. Clearing the flag afterwards lets
    // showState put the asterisks back.
    if (txtPassword->isModified()) logic_.setPassword(txtPassword->text().toStdString());
    txtPassword->setModified(false);
  });

  cmdOK = new QPushButton(tr("&OK"), this);
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(tr("&Cancel"), this);

  // textEdited is raised by typing only, not by setText, so this handler needs no showing_ test;
  // toggled and currentIndexChanged are raised by program changes too.
  connect(txtFile, &QLineEdit::textEdited, this, [this](const QString& t) { logic_.setFilePath(t.toStdString()); });
  connect(cmdBrowse, &QPushButton::clicked, this, [this] {
    logic_.Browse();
    showState();
  });
  connect(chkExportDefs, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_) logic_.setExportDefs(on);
  });
  connect(chkFolder, &QCheckBox::toggled, this, [this](bool on) {
    if (!showing_) logic_.setFolder(on);
  });
  connect(chkEmail, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    logic_.setEmail(on);
    showState();
  });
  connect(chkDefault, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    logic_.setUseDefault(on);
    showState();
  });
  connect(cboEmailOpts, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (showing_) return;
    logic_.chooseServer(i);
    showState();
  });
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    logic_.setFilePath(txtFile->text().toStdString());
    // When OK refuses, the dialog stays open and is redrawn, since OK may have changed the state.
    if (logic_.OK()) accept();
    else showState();
  });
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    logic_.Cancel();
    reject();
  });

  // Both calls come last because showState writes to nearly every control created above.
  logic_.Init(proposedPath);
  showState();
}

void frmExpReq::showState() {
  showing_ = true;
  const ExportDialog& s = logic_;
  // An equal text is left alone, because setText would move the cursor to the end while the user
  // edits.
  if (txtFile->text().toStdString() != s.filePath) txtFile->setText(q(s.filePath));
  chkExportDefs->setChecked(s.exportDefs);
  chkFolder->setChecked(s.folder);
  chkEmail->setChecked(s.email);

  if (cboEmailOpts->count() != static_cast<int>(s.servers.size())) {
    cboEmailOpts->clear();
    for (const std::string& e : s.servers) cboEmailOpts->addItem(tr(e.c_str()));
  }
  // This must follow the refill: adding the first entry to an empty combo box selects it, and an
  // index of -1 clears that choice again.
  cboEmailOpts->setCurrentIndex(s.chosenServer);
  lblDefault->setText(tr(s.serverDefault.c_str()));
  chkDefault->setText(tr(s.defaultCaption.c_str()));
  chkDefault->setChecked(s.useDefault);
  chkDefault->setEnabled(s.defaultEnabled);

  lblFormat->setVisible(s.formatVisible);
  cboEmailOpts->setVisible(s.formatVisible);
  lblDefault->setVisible(s.serverDefaultVisible);
  chkDefault->setVisible(s.email);
  for (QLabel* l : {lblServer, lblFromName, lblFromEmail, lblLogin, lblPassword}) l->setVisible(s.serverFieldsVisible);
  struct Shown {
    QLineEdit* edit;
    const char* setting;
  };
  for (const Shown& b : {Shown{txtServer, "pf_msgsvr"}, Shown{txtFromName, "pf_msgfm"}, Shown{txtFromEmail, "pf_msgsdr"},
                         Shown{txtLogin, "pf_msgusr"}}) {
    b.edit->setVisible(s.serverFieldsVisible);
    b.edit->setEnabled(s.serverFieldsEnabled);
    const QString value = q(s.mailSetting(b.setting));
    if (b.edit->text() != value) b.edit->setText(value);
  }
  txtPassword->setVisible(s.serverFieldsVisible);
  txtPassword->setEnabled(s.serverFieldsEnabled);
  // A typed password that has not been stored yet survives a redraw. Otherwise eight asterisks
  // stand for a kept password, whatever its length.
  if (!txtPassword->isModified()) txtPassword->setText(s.hasPassword() ? QString(8, QChar('*')) : QString());

  setFixedHeight(s.height);
  // OK and Cancel stand 4 pixels above the bottom edge.
  const int top = s.height - 4 - kButtonHeight;
  // With a width of 460, OK starts at 294 and Cancel at 375, which leaves 6 pixels between them.
  cmdOK->setGeometry(kWidth - 2 * kButtonWidth - 16, top, kButtonWidth, kButtonHeight);
  cmdCancel->setGeometry(kWidth - kButtonWidth - 10, top, kButtonWidth, kButtonHeight);
  showing_ = false;
}

std::string vxexp(const std::string& proposedPath) {
  frmExpReq form(proposedPath);
  ui::showModal(form);
  // The result is read while the form still exists, as the logic is a member of it.
  return form.logic().cRetVal;
}

}  // namespace exchange
