/*
 * Lets the user pick where the output goes, with the printer or file and the mail recipients that
 * belong to it. The constructor links logic_ to its surroundings by three callbacks: the option
 * panel's file extension, the window's redraw and its requery. Input from the controls goes to a
 * method of logic_, after which showState copies the logic's state into the widgets. showing_ and
 * the signal blockers keep that copying from being taken for input. The e-mail options run in a
 * modal dialog on the same request, which is read again when the dialog closes.
 */
#include "workbench/cntoptsendto.h"

#include <QEvent>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include "model/orequest.h"
#include "shell/vocabulary.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/showmodal.h"
#include "workbench/cntoutputoptions.h"
#include "workbench/frmemailoptions.h"
#include "workbench/frmvxreport.h"
#include "workbench/optionpanels.h"
#include "workbench/panelcontrols.h"
#include "workbench/panelhost.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kPanelHeight = 90;

}  // namespace

cntoptsendto::cntoptsendto(QWidget* parent)
    : ui::cntobjcontainer(parent),
      cboSendTo(panelControl(new ui::vx80combo(this), "cboSendTo", 1427)),
      cboPrinter(panelControl(new ui::vx80combo(this), "cboPrinter", 1423)),
      lblName(panelLabel(this, "lblName", "&Name")),
      lblBurst(panelLabel(this, "lblBurst", "recipients based on selected data items")),
      cmdSetup(panelButton(this, "cmdSetup", "Set&up...", 1421)),
      cmdFileSet(panelButton(this, "cmdFileSet", "&Browse...", 1425)),
      cmdEmail(panelButton(this, "cmdEmail", "O&ptions...", 1428)),
      txtFile(panelControl(new ui::vxtextbox(this), "txtFile", 1424)),
      chkEmail(panelControl(new ui::vxchkbox("&Email To", this), "chkEmail", 1422)),
      txtEmail(panelControl(new ui::vxeditbox(this), "txtEmail", 1426)),
      entries_(new QStandardItemModel(0, 2, this)) {
  setObjectName("OptSend");
  setProperty("MaxWidth", MaxWidth);
  setProperty("PanelHeight", kPanelHeight);
  cboSendTo->setModel(entries_);
  cboSendTo->setModelColumn(0);
  lblName->setBuddy(cboPrinter);
  txtEmail->setTabChangesFocus(true);
  lblBurst->setWordWrap(true);
  resize(MaxWidth, kPanelHeight);
  for (const std::string& entry : SendToLogic::printerEntries()) cboPrinter->addItem(q(entry));
  // Adding the first item to an empty combo box makes it current, so the selection is cleared
  // until showState sets the printer.
  cboPrinter->setCurrentIndex(-1);

  logic_.optionExt = [this]() -> std::string {
    // The option panel is looked up at the time of the call, so one that has been replaced in the
    // tab is found. "grdOpts" is the name cntoptlist gives itself, and OptionPanel is its second
    // base, hence dynamic_cast. Without a panel the extension is empty.
    QWidget* tab = parentWidget();
    auto* panel = tab ? dynamic_cast<OptionPanel*>(tab->findChild<QWidget*>("grdOpts", Qt::FindDirectChildrenOnly)) : nullptr;
    return panel ? panel->cFileExt : std::string();
  };
  logic_.showChanges = [this](bool titleOnly) {
    if (PanelHost* window = host()) window->ShowChanges(titleOnly);
  };
  logic_.requeryAll = [this] {
    if (PanelHost* window = host()) window->Requery(0);
  };
  connect(cboSendTo, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
    logic_.choose(row);
    showState();
  });
  connect(cboPrinter, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
    logic_.printerChosen(cboPrinter->itemText(row).toStdString());
    showState();
  });
  connect(txtFile, &QLineEdit::editingFinished, this, [this] {
    // Hiding or disabling the box takes the focus from it, which can fire editingFinished in the
    // middle of showState.
    if (showing_) return;
    logic_.fileLeft(txtFile->text().toStdString());
    showState();
  });
  connect(chkEmail, &QCheckBox::clicked, this, [this](bool on) {
    logic_.setEmail(on);
    showState();
  });
  connect(cmdFileSet, &QPushButton::clicked, this, [this] {
    logic_.browse();
    showState();
  });
  connect(cmdSetup, &QPushButton::clicked, this, [this] {
    logic_.setup();
    showState();
  });
  connect(cmdEmail, &QPushButton::clicked, this, [this] { emailOptions(); });
  txtEmail->installEventFilter(this);
}

PanelHost* cntoptsendto::host() const {
  auto* tab = qobject_cast<cntoutputoptions*>(parentWidget());
  return tab ? tab->logic().host() : nullptr;
}

void cntoptsendto::Requery(rt::ObjectRef request) {
  ui::cntobjcontainer::Requery(request);
  logic_.Requery(std::dynamic_pointer_cast<model::orequest>(request));
  showState();
}

void cntoptsendto::PopulateList() {
  const QSignalBlocker block(cboSendTo);
  entries_->removeRows(0, entries_->rowCount());
  // Rows follow the order of destinations(), so a row number is also the index of its destination;
  // that number is what logic_.choose receives. The model owns the items appended to it.
  for (size_t i = 0; i < logic_.entryCount(); ++i) {
    const Destination& d = destinations()[i];
    auto* caption = new QStandardItem(panelPicture(d.picture), q(shell::vxmemloc(d.caption)));
    entries_->appendRow({caption, new QStandardItem(q(d.code))});
  }
  listed_ = logic_.entryCount();
}

void cntoptsendto::showState() {
  const SendToState& s = logic_.state();
  showing_ = true;
  if (listed_ != logic_.entryCount() || entries_->rowCount() == 0) PopulateList();
  {
    const QSignalBlocker block(cboSendTo);
    cboSendTo->setCurrentIndex(s.selected);
  }
  const bool locked = logic_.locked();
  cboSendTo->setEnabled(s.destinationsEnabled && !locked);
  cboPrinter->setVisible(s.printerVisible && !s.fileVisible);
  cmdSetup->setVisible(s.printerVisible && !s.fileVisible);
  cboPrinter->setEnabled(s.printerEnabled && !locked);
  cmdSetup->setEnabled(s.printerEnabled && !locked);
  {
    const QSignalBlocker block(cboPrinter);
    // findText gives -1 for a printer that is not in the list, which leaves the box with no
    // selection.
    cboPrinter->setCurrentIndex(cboPrinter->findText(q(s.printer)));
  }
  lblName->setVisible(s.nameVisible);
  txtFile->setVisible(s.fileVisible);
  cmdFileSet->setVisible(s.fileVisible);
  // Written only when different, since setText would move the cursor and drop the undo history of
  // the box.
  if (txtFile->text().toStdString() != s.fileBox) txtFile->setText(q(s.fileBox));
  txtFile->setEnabled(!locked);
  cmdFileSet->setEnabled(!locked);
  {
    const QSignalBlocker block(chkEmail);
    chkEmail->setChecked(s.emailTicked);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{chkEmail, txtEmail, cmdEmail}) w->setEnabled(s.emailEnabled && !locked);
  if (txtEmail->value() != s.recipients) txtEmail->setValue(s.recipients);
  txtEmail->setVisible(!s.burst);
  lblBurst->setVisible(s.burst);
  showing_ = false;
}

void cntoptsendto::resizeEvent(QResizeEvent* event) {
  ui::cntobjcontainer::resizeEvent(event);
  // The destination on the left, the printer or file on the right, the recipients below; the panel
  // may get less than its own width when the tab is narrow.
  const int w = width(), left = std::max((w - 8) * 9 / 20, 90), right = left + 42, rightWidth = std::max(w - 2 - right, 60);
  // At a width of 300, left is 292 * 9 / 20 = 131, right is 173 and rightWidth 125. The printer
  // list and the file box get the same rectangle, as do the recipients and lblBurst, because
  // showState shows at most one of each pair.
  cboSendTo->setGeometry(2, 2, left, 22);
  lblName->setGeometry(left + 6, 5, 34, 16);
  cboPrinter->setGeometry(right, 2, rightWidth, 22);
  txtFile->setGeometry(right, 2, rightWidth, 22);
  cmdSetup->setGeometry(right, 27, 80, 22);
  cmdFileSet->setGeometry(right, 27, 80, 22);
  chkEmail->setGeometry(2, 28, left, 20);
  const int boxWidth = std::max(w - 2 - 80 - 8, 60);
  txtEmail->setGeometry(2, 50, boxWidth, 38);
  lblBurst->setGeometry(2, 50, boxWidth, 38);
  cmdEmail->setGeometry(w - 2 - 80, 58, 80, 22);
}

// The recipients box is multi-line and has no editingFinished signal, so leaving it is caught
// here. showing_ excludes a loss of focus caused by showState hiding or disabling the box. The
// event is not swallowed but passed on to the base.
bool cntoptsendto::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtEmail && event->type() == QEvent::FocusOut && !showing_) {
    logic_.recipientsLeft(txtEmail->value());
    showState();
  }
  return ui::cntobjcontainer::eventFilter(watched, event);
}

void cntoptsendto::emailOptions() {
  std::shared_ptr<model::orequest> request = logic_.request();
  if (!request) return;
  std::unique_ptr<frmemailoptions> dialog = madeByName<frmemailoptions>("frmemailoptions_rdf", "vxui");
  if (!dialog) dialog = std::make_unique<frmemailoptions>();
  dialog->Init(request, cmdEmail);
  ui::showModal(*dialog);
  // The dialog is destroyed before the window redraws. Requery comes last so that the panel shows
  // what the dialog left in the request, which the local shared_ptr keeps alive meanwhile.
  dialog.reset();
  if (PanelHost* window = host()) window->ShowChanges();
  Requery(request);
}

namespace {

const ui::QtClassRegistrar registrar{"cntoptsendto", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntoptsendto(); }};

}  // namespace

}  // namespace workbench
