/*
 * Asks for a search text or a number of days and packs the choice into one string, cresult. The
 * constructor builds the two option rows and ties the enabled state of their fields to the chosen
 * option; onOK reads the fields and lets searchResult form the answer, while onCancel empties it.
 * A caller reads cresult after the dialog closes.
 */
#include "reqmgr/vxsearch.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

#include "ui/newobj.h"

namespace reqmgr {

// Option 0 returns the text unchanged. Another option gives the days: 400 becomes "{DATE}365" and
// 0 becomes "{DATE}1".
std::string searchResult(int option, std::string_view text, int days) {
  if (option == 0) return std::string(text);
  return "{DATE}" + std::to_string(std::clamp(days, 1, 365));
}

vxsearch::vxsearch(QWidget* parent) : ui::frmdialog(parent) {
  setObjectName("vxsearch");
  setCaption("Find Requests");
  auto* panel = new QWidget(this);
  auto* grid = new QGridLayout(panel);
  SearchOptions = new QButtonGroup(panel);
  SearchOptions->setObjectName("SearchOptions");
  optText = new QRadioButton(panel);
  optDays = new QRadioButton(panel);
  // The ids 0 and 1 are what checkedId returns and what searchResult takes as its option, so they
  // must stay in step.
  SearchOptions->addButton(optText, 0);
  SearchOptions->addButton(optDays, 1);
  optText->setChecked(true);
  auto* with = new QLabel("with ", panel);
  txtSearch = new QLineEdit(panel);
  txtSearch->setObjectName("txtSearch");
  with->setBuddy(txtSearch);
  auto* inName = new QLabel("in the name", panel);
  auto* modified = new QLabel("requests modified in the last ", panel);
  txtDays = new QSpinBox(panel);
  txtDays->setObjectName("txtDays");
  txtDays->setRange(1, 365);
  txtDays->setValue(7);
  // Disabled by hand, because optText was checked before the toggled handler below was connected.
  txtDays->setEnabled(false);
  modified->setBuddy(txtDays);
  grid->addWidget(optText, 0, 0);
  grid->addWidget(with, 0, 1);
  grid->addWidget(txtSearch, 0, 2);
  grid->addWidget(inName, 0, 3);
  grid->addWidget(optDays, 1, 0);
  grid->addWidget(modified, 1, 1);
  grid->addWidget(txtDays, 1, 2);
  grid->addWidget(new QLabel("days", panel), 1, 3);
  setInterface(panel);
  // One connection is enough: the group is exclusive, so choosing optDays also switches optText
  // off.
  connect(optText, &QRadioButton::toggled, this, [this](bool on) {
    txtSearch->setEnabled(on);
    txtDays->setEnabled(!on);
  });
  resize(460, 150);
  txtSearch->setFocus();
}

void vxsearch::onOK() {
  // A number typed past the range is held to it, as the spin buttons are.
  bool typed = false;
  // Reads the typed text rather than value(), which may not hold an entry outside the range. Text
  // that is no number leaves typed false, and value() is used.
  const int days = txtDays->cleanText().trimmed().toInt(&typed);
  cresult = searchResult(SearchOptions->checkedId(), txtSearch->text().toStdString(), typed ? days : txtDays->value());
  accept();
}

void vxsearch::onCancel() {
  cresult.clear();
  reject();
}

namespace {
const ui::QtClassRegistrar searchClass("vxsearch", "rmxlib", [](shell::ObjectArgs&) -> QObject* { return new vxsearch; });
}  // namespace

}  // namespace reqmgr
