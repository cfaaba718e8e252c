/*
 * Shows a request's email settings in a modal dialog and hands the edited values to the logic
 * behind it. Init must run before the dialog is shown: it loads the logic, fills the controls,
 * lays them out and applies the lock. Most fields stay in the controls until onOK copies them
 * over, while the two tick boxes, the burst item and the password mark update the logic at once.
 * ShowDetails, place and the logic's height work together, since the default settings hide a block
 * of rows and move up what follows.
 */
#include "workbench/frmemailoptions.h"

#include <QEvent>
#include <QLabel>
#include <QSignalBlocker>

#include "model/orequest.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "workbench/frmvxreport.h"
#include "workbench/panelcontrols.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kWidth = 460, kLabelWidth = 112, kBoxLeft = 126, kRow = 24, kButtonHeight = 26;

// Returns the control with its own type, so it can be created, named and assigned within the
// constructor's initializer list.
template <class T>
T* named(T* control, const char* name) {
  control->setObjectName(name);
  control->setFocusPolicy(Qt::StrongFocus);
  return control;
}

// The buddy is what lets the letter marked with & in the label move the focus to the box.
ui::vx80label* boxLabel(QWidget* parent, const char* name, const char* text, QWidget* buddy) {
  ui::vx80label* l = panelLabel(parent, name, text);
  l->setBuddy(buddy);
  return l;
}

}  // namespace

// The labels take boxes as buddies, so those boxes must exist first. C++ initializes members in
// the order the class declares them, whatever the order written here; moving a declaration can
// hand a label an unset pointer.
frmemailoptions::frmemailoptions(QWidget* parent)
    : ui::vxform(parent),
      chkDefault(named(new ui::vxchkbox("Use &default email settings", this), "chkDefault")),
      chkBurst(named(new ui::vxchkbox("", this), "chkBurst")),
      cboEmailOpts(named(new ui::vx80combo(this), "cboEmailOpts")),
      cboItems(named(new ui::vx80combo(this), "cboItems")),
      txtServer(named(new ui::vxtextbox(this), "txtServer")),
      txtFromName(named(new ui::vxtextbox(this), "txtFromName")),
      txtFromEmail(named(new ui::vxtextbox(this), "txtFromEmail")),
      txtLogin(named(new ui::vxtextbox(this), "txtLogin")),
      txtPassword(named(new ui::vxtextbox(this), "txtPassword")),
      txtSubject(named(new ui::vxtextbox(this), "txtSubject")),
      txtNotes(named(new ui::vxeditbox(this), "txtNotes")),
      lblFormat(boxLabel(this, "lblFormat", "&Mail Format", cboEmailOpts)),
      lblServer(boxLabel(this, "lblServer", "SMTP se&rver URL", txtServer)),
      lblFromName(boxLabel(this, "lblFromName", "&From name", txtFromName)),
      lblFromEmail(boxLabel(this, "lblFromEmail", "From &email", txtFromEmail)),
      lblLogin(boxLabel(this, "lblLogin", "Server &login", txtLogin)),
      lblPassword(boxLabel(this, "lblPassword", "Pass&word", txtPassword)),
      lblSubject(boxLabel(this, "lblSubject", "&Subject", txtSubject)),
      lblNotes(boxLabel(this, "lblNotes", "&Notes", txtNotes)),
      lblBurst(panelLabel(this, "lblBurst",
                          "When a group changes, send the current set of pages to the email address in data item")),
      cmdOK(panelButton(this, "cmdOK", "&OK", 0)),
      cmdCancel(panelButton(this, "cmdCancel", "&Cancel", 0)) {
  setObjectName("frmemailoptions");
  setCaption("Email Options");
  vxhelpno = rt::Value::number(312);
  setModal(true);
  // The title bar stays but loses its buttons; Qt needs CustomizeWindowHint for single buttons to
  // be switched off.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                 ~(Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowContextHelpButtonHint));
  txtPassword->setEchoMode(QLineEdit::Password);
  // Tab moves on to the next control instead of entering a tab character in the notes.
  txtNotes->setTabChangesFocus(true);
  txtNotes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  txtNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lblBurst->setWordWrap(true);
  // A label has no click signal, so eventFilter watches its mouse events.
  lblBurst->installEventFilter(this);
  // Top to bottom by Tab.
  QWidget* order[] = {chkDefault, cboEmailOpts, txtServer, txtFromName, txtFromEmail, txtLogin, txtPassword,
                      txtSubject, txtNotes, chkBurst, cboItems, cmdOK, cmdCancel};
  for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  cmdOK->setDefault(true);
  cmdOK->setAutoDefault(true);
  resize(kWidth, 360);
  connect(chkDefault, &QCheckBox::toggled, this, [this](bool on) {
    logic_.useDefault = on;
    ShowDetails();
  });
  connect(chkBurst, &QCheckBox::toggled, this, [this](bool on) {
    logic_.setBurst(on);
    showBurst();
  });
  // The activated signal comes from a user's choice and not from setCurrentIndex, so filling the
  // box does not overwrite the stored selection.
  connect(cboItems, QOverload<int>::of(&QComboBox::activated), this, [this](int row) { logic_.burstSelected = row; });
  // The textEdited signal is not sent by clear() or setText(), so loading the fields does not
  // count as typing a password.
  connect(txtPassword, &QLineEdit::textEdited, this, [this] { logic_.passwordTyped = true; });
  connect(cmdOK, &QPushButton::clicked, this, [this] { onOK(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void frmemailoptions::Init(std::shared_ptr<model::orequest> request, QWidget* caller) {
  logic_.Load(std::move(request));
  AddServerOptions();
  LoadRequestFields();
  LoadEmailFields();
  {
    // The signal is blocked so that ShowDetails runs once, from the call below, even when the tick
    // did not change.
    const QSignalBlocker block(chkDefault);
    chkDefault->setChecked(logic_.useDefault);
  }
  ShowDetails();
  // Under the lock the settings are shown and nothing can be confirmed.
  const bool locked = logic_.locked;
  // Runs after the fields are loaded and showBurst has set its states: the test of isEnabled()
  // keeps a control that was already disabled from being enabled again. Labels and Cancel are
  // passed over.
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w != cmdCancel && !qobject_cast<QLabel*>(w)) w->setEnabled(!locked && w->isEnabled());
  caller_ = caller;
  if (caller) Reposition(caller);
}

void frmemailoptions::showEvent(QShowEvent* event) {
  // The form centres itself as it opens; the dialog then goes below its button.
  ui::vxform::showEvent(event);
  if (caller_) Reposition(caller_);
}

void frmemailoptions::AddServerOptions() {
  cboEmailOpts->clear();
  for (const std::string& f : logic_.formats) cboEmailOpts->addItem(q(f));
  cboEmailOpts->setCurrentIndex(logic_.format);
}

void frmemailoptions::LoadRequestFields() {
  txtServer->setText(q(logic_.server));
  txtFromName->setText(q(logic_.fromName));
  txtFromEmail->setText(q(logic_.fromEmail));
  txtLogin->setText(q(logic_.login));
  // The stored password is not put in the box; the placeholder merely says that there is one.
  txtPassword->clear();
  txtPassword->setPlaceholderText(logic_.passwordStored ? "(a password is stored; type to replace it)" : "");
  txtSubject->setText(q(logic_.subject));
  txtNotes->setValue(logic_.notes);
}

void frmemailoptions::LoadEmailFields() {
  cboItems->clear();
  for (const BurstEntry& e : logic_.burstItems) cboItems->addItem(q(e.caption));
  // Comes after the items are added, because an index can be selected only once its entry exists.
  showBurst();
}

void frmemailoptions::showBurst() {
  // Without the blocker, setting the tick would fire toggled, whose handler calls setBurst and
  // this method again.
  const QSignalBlocker block(chkBurst);
  chkBurst->setChecked(logic_.burstTicked);
  chkBurst->setEnabled(logic_.burstEnabled);
  lblBurst->setEnabled(logic_.burstEnabled);
  cboItems->setEnabled(logic_.burstEnabled && logic_.burstTicked);
  cboItems->setCurrentIndex(logic_.burstSelected);
}

void frmemailoptions::ShowDetails() {
  const bool details = !logic_.useDefault;
  for (QWidget* w : std::initializer_list<QWidget*>{lblFormat, cboEmailOpts, lblServer, txtServer, lblFromName, txtFromName,
                                                    lblFromEmail, txtFromEmail, lblLogin, txtLogin, lblPassword, txtPassword})
    w->setVisible(details);
  // The resize has to come before place, which measures the buttons from the dialog's bottom edge.
  resize(kWidth, logic_.height());
  place();
}

void frmemailoptions::place() {
  const int left = 10;
  chkDefault->setGeometry(left, 8, kWidth - 20, 20);
  int y = 34;
  lblFormat->setGeometry(left, y + 3, kLabelWidth, 18);
  cboEmailOpts->setGeometry(kBoxLeft, y, kWidth - kBoxLeft - 10, 22);
  const std::pair<ui::vx80label*, ui::vxtextbox*> boxes[] = {
      {lblServer, txtServer}, {lblFromName, txtFromName}, {lblFromEmail, txtFromEmail}, {lblLogin, txtLogin}, {lblPassword, txtPassword}};
  for (const auto& [label, box] : boxes) {
    y += kRow + 2;
    label->setGeometry(left, y + 3, kLabelWidth, 18);
    box->setGeometry(kBoxLeft, y, kWidth - kBoxLeft - 10, 22);
  }
  // With the details shown, five steps of 26 take y from 34 to 164, and the subject goes to 192;
  // with the default settings it moves up to 34. The hidden rows still get their positions, so
  // they are right when shown again.
  y = logic_.useDefault ? 34 : y + kRow + 4;
  lblSubject->setGeometry(left, y + 3, kLabelWidth, 18);
  txtSubject->setGeometry(kBoxLeft, y, kWidth - kBoxLeft - 10, 22);
  y += kRow + 2;
  lblNotes->setGeometry(left, y + 3, kLabelWidth, 18);
  txtNotes->setGeometry(kBoxLeft, y, kWidth - kBoxLeft - 10, 48);
  y += 56;
  chkBurst->setGeometry(left, y + 2, 20, 20);
  lblBurst->setGeometry(left + 22, y, kWidth - left - 32, 32);
  y += 34;
  cboItems->setGeometry(left + 22, y, 250, 22);
  // Counted from the bottom, so the buttons follow whatever height the logic gives: at 360 they
  // start at 332.
  const int buttons = height() - 2 - kButtonHeight;
  cmdCancel->setGeometry(kWidth - 10 - 80, buttons, 80, kButtonHeight);
  cmdOK->setGeometry(kWidth - 20 - 160, buttons, 80, kButtonHeight);
}

void frmemailoptions::Reposition(QWidget* caller) {
  if (!caller) return;
  // Positions are worked out relative to the main window's origin, which is added back in the
  // final move.
  const QPoint below = caller->mapToGlobal(QPoint(0, caller->height())) - mainOrigin();
  int x = below.x() - 10, y = below.y() + 50;
  const WindowRect main = mainAreaOf();
  // In a main area 1000 wide, a dialog of 460 wanted at 600 would end at 1060, past the limit of
  // 990, so it goes to 530.
  if (x + width() > main.width - 10) x = main.width - 10 - width();
  if (y + height() > main.height - 25) y = main.height - 25 - height();
  // The lower bound of 0 is applied last, so in a main area too small for the dialog its top left
  // corner stays in view.
  move(QPoint(std::max(x, 0), std::max(y, 0)) + mainOrigin());
}

// Copies every field again, including those the handlers keep up to date, so the logic gets what
// is on screen. If its OK returns false, the dialog stays open.
void frmemailoptions::onOK() {
  if (logic_.locked) return;
  logic_.useDefault = chkDefault->isChecked();
  logic_.format = cboEmailOpts->currentIndex();
  logic_.server = txtServer->text().toStdString();
  logic_.fromName = txtFromName->text().toStdString();
  logic_.fromEmail = txtFromEmail->text().toStdString();
  logic_.login = txtLogin->text().toStdString();
  // A box left alone gives empty text here; passwordTyped tells that apart from text the user
  // edited.
  logic_.password = txtPassword->text().toStdString();
  logic_.subject = txtSubject->text().toStdString();
  logic_.notes = txtNotes->value();
  logic_.burstSelected = cboItems->currentIndex();
  if (logic_.OK()) accept();
}

// Toggling the box fires its toggled signal, so a click on the label takes the same path as one on
// the box. The enabled test is needed because the filter sees the event before the label does. The
// event is then passed on, not swallowed.
bool frmemailoptions::eventFilter(QObject* watched, QEvent* event) {
  // The burst label ticks and clears its box.
  if (watched == lblBurst && event->type() == QEvent::MouseButtonRelease && chkBurst->isEnabled()) chkBurst->toggle();
  return ui::vxform::eventFilter(watched, event);
}

namespace {

// Made by class name without arguments; the creator has to call Init with the request afterwards.
const ui::QtClassRegistrar registrar{"frmemailoptions", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new frmemailoptions(); }};

}  // namespace

}  // namespace workbench
