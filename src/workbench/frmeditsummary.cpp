/*
 * Shows the choices of a summary calculation and passes the user's changes to SummaryCalcLogic,
 * which holds the state. The constructor builds the controls, connects them, opens the logic on
 * the request and calls showChoices, which copies the logic's state back into the controls. Each
 * change of a drop-down takes the same round: the handler updates the logic, then showChoices
 * refreshes the dialog. The showing_ flag keeps that refresh from being taken for user input. Show
 * must be used to open the dialog, since it handles a request the logic refused.
 */
#include "workbench/frmeditsummary.h"

#include <QGuiApplication>
#include <QScreen>

#include "model/orequest.h"
#include "shell/msgsvc.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/showmodal.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

constexpr const char* kRefusedKey = "Summary Calculation Not Opened";

ui::vxcombobox* dropDown(QWidget* parent, const char* name, double help, const QRect& place) {
  auto* c = new ui::vxcombobox(parent);
  c->setObjectName(name);
  c->vxhelpno = rt::Value::number(help);
  c->setGeometry(place);
  return c;
}

ui::vxlabel* label(QWidget* parent, const char* name, const char* text, const QRect& place) {
  auto* l = new ui::vxlabel(text, parent);
  l->setObjectName(name);
  l->setGeometry(place);
  l->setWordWrap(true);
  return l;
}

// Shows a list's entries, selecting `current` (none when it is not among them).
void fill(ui::vxcombobox* box, const std::vector<std::string>& entries, const std::string& current) {
  box->clear();
  int at = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    box->addItem(q(entries[i]));
    if (entries[i] == current) at = static_cast<int>(i);
  }
  // An index of -1 leaves the box without a selection. If an entry occurs twice, the later one is
  // selected.
  box->setCurrentIndex(at);
}

}  // namespace

frmeditsummary::frmeditsummary(const std::shared_ptr<model::orequest>& request, int group, int line, QWidget* parent)
    : ui::vxform(parent) {
  setObjectName("frmeditsummary");
  setCaption("Summary Calculation");
  vxhelpno = rt::Value::number(330);
  setFixedSize(330, 250);

  Label2 = label(this, "Label2", "Select the type of calculation you want to show on this report.", {12, 10, 306, 34});
  cboCalc = dropDown(this, "cboCalc", 1605, {12, 48, 306, 24});
  lblOf = label(this, "lblOf", "of", {12, 80, 306, 18});
  cboReqItems = dropDown(this, "cboReqItems", 1606, {12, 100, 306, 24});
  lblWgtItems = label(this, "lblWgtItems", "Select the data item for the weight", {12, 132, 306, 18});
  cboWgtItems = dropDown(this, "cboWgtItems", 1607, {12, 152, 306, 24});
  chkAddtoAll = new ui::vxchkbox("Add to all groups", this);
  chkAddtoAll->setObjectName("chkAddtoAll");
  chkAddtoAll->vxhelpno = rt::Value::number(1611);
  chkAddtoAll->setGeometry(12, 186, 200, 22);
  cmdOK = new ui::vxcmdbtn("\\<OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->vxhelpno = rt::Value::number(1608);
  cmdOK->setDefault(true);
  cmdOK->setGeometry(144, 214, 84, 27);
  cmdCancel = new ui::vxcmdbtn("\\<Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->vxhelpno = rt::Value::number(1609);
  cmdCancel->cancel = true;
  cmdCancel->setGeometry(234, 214, 84, 27);
  lblOf->setBuddy(cboReqItems);
  lblWgtItems->setBuddy(cboWgtItems);

  // Filled before the signals are connected: adding the first entry to an empty combo box selects
  // it, and the handler would pass that on to the logic as a choice.
  for (const std::string& name : SummaryCalcLogic::calculationNames()) cboCalc->addItem(q(name));

  connect(cboCalc, &QComboBox::currentIndexChanged, this, [this](int index) {
    // showChoices changes the index itself; without this test it would call itself again through
    // the signal and overwrite the logic's state with half-filled boxes.
    if (showing_) return;
    logic_.choose(index);
    showChoices();
  });
  connect(cboReqItems, &QComboBox::currentIndexChanged, this, [this](int) {
    if (showing_) return;
    logic_.ofItem = cboReqItems->currentText().toStdString();
    showChoices();
  });
  connect(cboWgtItems, &QComboBox::currentIndexChanged, this, [this](int) {
    if (showing_) return;
    logic_.weightItem = cboWgtItems->currentText().toStdString();
    showChoices();
  });
  // Needs no showing_ test, because showChoices ticks the box from addToAll and the handler writes
  // the same value back.
  connect(chkAddtoAll, &QCheckBox::toggled, this, [this](bool on) { logic_.addToAll = on; });
  connect(cmdOK, &QPushButton::clicked, this, [this] { ok(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    logic_.close();
    reject();
  });

  // A refusal is kept in opened_ and not reported here, as a constructor cannot return it; Show
  // gives the message later.
  opened_ = logic_.open(request, group, line);
  showChoices();
}

void frmeditsummary::showChoices() {
  showing_ = true;
  cboCalc->setCurrentIndex(logic_.calculation);
  // Both item boxes are refilled from the same list, and clearing them fires index signals, so
  // this has to stay between the two settings of showing_.
  fill(cboReqItems, logic_.items, logic_.ofItem);
  fill(cboWgtItems, logic_.items, logic_.weightItem);
  cboReqItems->setEnabled(logic_.ofEnabled());
  lblOf->setEnabled(logic_.ofEnabled());
  // Empties the box on screen only; logic_.ofItem keeps its value, because the handler returns
  // early while showing_ is set.
  if (!logic_.ofEnabled()) cboReqItems->setCurrentIndex(-1);
  lblWgtItems->setVisible(logic_.weightVisible());
  cboWgtItems->setVisible(logic_.weightVisible());
  chkAddtoAll->setVisible(logic_.addToAllVisible());
  chkAddtoAll->setChecked(logic_.addToAll);
  cmdOK->setEnabled(logic_.okEnabled());
  showing_ = false;
}

void frmeditsummary::ok() {
  // When the logic does not accept the line, the dialog stays open with the user's choices.
  if (!logic_.ok()) return;
  logic_.close();
  accept();
}

void frmeditsummary::Show() {
  if (!opened_) {
    shell::msgsvcverify(kRefusedKey, "OK", "%C1%");
    shell::msgsvc(rt::Value::text(kRefusedKey), rt::Value::text(logic_.refusal));
    return;
  }
  // Centred on the screen.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // The available area leaves out task bars and docks. Half the dialog's size is taken off the
    // centre, 165 by 125 for the fixed 330 by 250, to get the top left corner.
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  ui::showModal(*this);
}

namespace {

// Made by class name with the request, the group number (-1: the grand total) and the line (0: a new one).
const ui::QtClassRegistrar registrar{"frmeditsummary", "vxworkbench", [](shell::ObjectArgs& args) -> QObject* {
  // Stays null when the first argument is missing, is no object or is an object of another class;
  // the dialog is still made, and the logic's open gets the null request.
  std::shared_ptr<model::orequest> request;
  if (!args.empty() && args[0].type() == rt::Type::Object)
    request = std::dynamic_pointer_cast<model::orequest>(args[0].asObject());
  // A missing or non-numeric argument counts as 0, so leaving out the line number asks for a new
  // line.
  auto number = [&](size_t n) { return n < args.size() && args[n].isNumeric() ? static_cast<int>(args[n].asNumber()) : 0; };
  return new frmeditsummary(request, number(1), number(2));
}};

}  // namespace

}  // namespace workbench
