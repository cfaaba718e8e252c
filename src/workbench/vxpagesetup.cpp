/*
 * Shows the page settings of a request and holds the user's edits in a PageSetupLogic until OK.
 * Requery loads the logic from the request, and showState copies it to the controls; from then on
 * each control writes its change back to the logic through its signal. OK calls ApplyChanges,
 * which hands the values over together with the design window and then releases the form set.
 * Cancel just closes, so the edits are dropped with the dialog.
 */
#include "workbench/vxpagesetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/orequest.h"
#include "shell/vocabulary.h"
#include "ui/newobj.h"
#include "workbench/editorviews.h"
#include "workbench/panelcontrols.h"
#include "workbench/vxrepset.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Null when there is no form set or its design window is not a PanelHost; the logic is then called
// with a null host.
PanelHost* designWindow(const std::shared_ptr<vxrepset>& set) {
  return set ? dynamic_cast<PanelHost*>(set->Form1()) : nullptr;
}

}  // namespace

vxpagesetup::vxpagesetup(std::shared_ptr<vxrepset> formSet, QWidget* parent) : ui::vxform(parent), oForm(std::move(formSet)) {
  setCaption("Page Setup");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  cboColSpacing = panelList(this, "cboColSpacing", 1407);
  // The box takes a typed number too; one outside 1 to 10 becomes the nearest that is allowed.
  cboColSpacing->setEditable(true);
  // The row number is the logic's spacing value, so a typed number must not be added as a new row.
  cboColSpacing->setInsertPolicy(QComboBox::NoInsert);
  // The range is wide on purpose: the line edit reports the end of editing only for input its
  // validator accepts, so 25 must get through here to be corrected below.
  cboColSpacing->lineEdit()->setValidator(new QIntValidator(-999, 999, cboColSpacing));
  for (const std::string& s : PageSetupLogic::spacings()) cboColSpacing->addItem(q(s));
  lblColSpacing = new QLabel(q(shell::vxtranslate("Column &spacing")), this);
  lblColSpacing->setBuddy(cboColSpacing);
  cboOrientation = panelList(this, "cboOrientation", 1408);
  for (const std::string& o : PageSetupLogic::orientations()) cboOrientation->addItem(q(shell::vxmemloc(o)));
  lblOrientation = new QLabel(q(shell::vxtranslate("O&rientation")), this);
  lblOrientation->setBuddy(cboOrientation);
  grid->addWidget(lblColSpacing, 0, 0);
  grid->addWidget(cboColSpacing, 0, 1);
  grid->addWidget(lblOrientation, 1, 0);
  grid->addWidget(cboOrientation, 1, 1);
  grid->setColumnStretch(2, 1);
  layout->addLayout(grid);
  // Despite the control's name a tick means that items are indented; the value goes to and from
  // logic_.indent without being reversed.
  chkNoIndent = new QCheckBox(q(shell::vxtranslate("&Indent Data Items")), this);
  chkNoIndent->setObjectName("chkNoIndent");
  layout->addWidget(chkNoIndent);
  fraExceed = new QGroupBox(q(shell::vxtranslate(" When new items exceed available page width ")), this);
  auto* exceed = new QVBoxLayout(fraExceed);
  chkAutoSize = new QCheckBox(q(shell::vxtranslate("&Autosize the font (fit all items on the page)")), fraExceed);
  chkAutoSize->setObjectName("chkAutoSize");
  chkAutoLine2 = new QCheckBox(q(shell::vxtranslate("&Move items to second line")), fraExceed);
  chkAutoLine2->setObjectName("chkAutoLine2");
  exceed->addWidget(chkAutoSize);
  exceed->addWidget(chkAutoLine2);
  layout->addWidget(fraExceed);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cmdOK = new QPushButton(q(shell::vxtranslate("&OK")), this);
  cmdOK->setObjectName("cmdOK");
  cmdCancel = new QPushButton(q(shell::vxtranslate("&Cancel")), this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setProperty("cancel", true);
  cmdOK->setDefault(true);
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  layout->addLayout(buttons);

  connect(cboColSpacing, &QComboBox::currentIndexChanged, this, [this](int row) {
    // Row -1 means that no row is selected and must not overwrite the stored spacing.
    if (row >= 0) logic_.spacing = row;
  });
  connect(cboColSpacing->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    bool ok = false;
    const int typed = cboColSpacing->currentText().toInt(&ok);
    // Text that is not a number brings back the last stored spacing.
    if (!ok) return showState();
    logic_.spacing = PageSetupLogic::nearestSpacing(typed);
    showState();
  });
  // This signal comes only from the user's choice, not from setCurrentIndex in the code.
  connect(cboOrientation, &QComboBox::activated, this, [this](int row) { logic_.orientation = row; });
  connect(chkNoIndent, &QCheckBox::toggled, this, [this](bool on) { logic_.indent = on; });
  connect(chkAutoSize, &QCheckBox::toggled, this, [this](bool on) { logic_.autoSize = on; });
  connect(chkAutoLine2, &QCheckBox::toggled, this, [this](bool on) { logic_.secondLine = on; });
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    // The values are written before the dialog closes, so they are in place when the opener goes
    // on.
    ApplyChanges();
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  if (oForm) Requery(oForm->oRequest);
}

void vxpagesetup::Requery(const std::shared_ptr<model::orequest>& request) {
  // A null request leaves the controls, the logic and the stored request as they are.
  if (!request) return;
  oRequest = request;
  logic_.Requery(request, designWindow(oForm));
  showState();
  cmdOK->setEnabled(!logic_.locked());
}

void vxpagesetup::showState() {
  // The signals are held back while the controls are set, or setting one would write to the logic
  // in the middle of the copy.
  const QSignalBlocker a(cboColSpacing), b(cboOrientation), c(chkNoIndent), d(chkAutoSize), e(chkAutoLine2);
  cboColSpacing->setCurrentIndex(logic_.spacing);
  // A negative spacing matches no row, so the box is shown empty.
  if (logic_.spacing < 0) cboColSpacing->setEditText(QString());
  cboOrientation->setCurrentIndex(logic_.orientation);
  chkNoIndent->setChecked(logic_.indent);
  chkAutoSize->setChecked(logic_.autoSize);
  chkAutoLine2->setChecked(logic_.secondLine);
}

void vxpagesetup::ApplyChanges() {
  logic_.ApplyChanges(designWindow(oForm));
  // The design window is reached through oForm, so it is released only after the changes are
  // applied. The dialog otherwise keeps the form set alive for as long as it exists.
  oForm.reset();
}

namespace {

// Made with the form set.
const ui::QtClassRegistrar registrar{"vxpagesetup", "vxworkbench", [](shell::ObjectArgs& args) -> QObject* {
  std::shared_ptr<vxrepset> set;
  if (!args.empty() && args[0].type() == rt::Type::Object) set = std::dynamic_pointer_cast<vxrepset>(args[0].asObject());
  // Without a form set no dialog is made, and the caller gets null.
  if (!set) return nullptr;
  return new vxpagesetup(set);
}};

}  // namespace

}  // namespace workbench
