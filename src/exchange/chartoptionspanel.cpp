/*
 * Edits a step's chart options and turns them to and from text. FillValues parses the step's code
 * into a ChartOptions and showOptions spreads that over the controls; GetOptions goes the other
 * way, gathering the controls through options() and handing the result to chartOptionsText. The
 * lists are empty after construction, so PopulateChartOptions has to run before anything is shown,
 * or there is no entry to select. The start colour has no control that holds it: it lives in
 * colour_, and the swatch is repainted whenever colour_ changes.
 */
#include "exchange/chartoptionspanel.h"

#include <QGridLayout>
#include <QLabel>
#include <optional>

#include "ui/basecontrols.h"
#include "ui/choosecolor.h"
#include "ui/newobj.h"

namespace exchange {

namespace {

// Hands back the box it was given, with its own type, so that a control can be created, named and
// given its help number in one expression of the constructor's initialiser list.
template <class Box>
Box* named(Box* box, const char* name, double help) {
  box->setObjectName(name);
  box->vxhelpno = rt::Value::number(help);
  box->setFocusPolicy(Qt::StrongFocus);
  return box;
}

// Reads the number stored with the entry, not its position. The two differ: "Gradient" stands
// second among the colour styles, at index 1, but its value is 3. With nothing selected the
// fallback is returned.
int valueOf(const ui::vxcombobox* box, int fallback) {
  return box->currentIndex() >= 0 ? box->currentData().toInt() : fallback;
}

// Looks an entry up by its stored number. A number no entry has leaves the selection as it was.
void choose(ui::vxcombobox* box, int value) {
  const int at = box->findData(value);
  if (at >= 0) box->setCurrentIndex(at);
}

}  // namespace

// Builds and arranges the controls but loads no entries. Since colour_ starts at 0, the swatch is
// black until showOptions or the colour dialog sets another colour.
cntchartoptions::cntchartoptions(QWidget* parent)
    : QWidget(parent),
      cboChart(named(new ui::vxlistbox(this), "cboChart", 1456)),
      cboLegendPos(named(new ui::vxcombobox(this), "cboLegendPos", 1451)),
      cboColor(named(new ui::vxcombobox(this), "cboColor", 1451)),
      StartColor(named(new ui::vxcmdbtn({}, this), "StartColor", 0)),
      txtCategory(named(new ui::vxtextbox(this), "txtCategory", 1453)),
      txtValue(named(new ui::vxtextbox(this), "txtValue", 1454)),
      txtExtraTitle(named(new ui::vxtextbox(this), "txtExtraTitle", 1455)),
      chkShowTips(named(new ui::vxchkbox({}, this), "chkShowTips", 1452)),
      chkShowVal(named(new ui::vxchkbox({}, this), "chkShowVal", 1452)),
      chkShowLegend(named(new ui::vxchkbox({}, this), "chkShowLegend", 1452)),
      chk3D(named(new ui::vxchkbox({}, this), "chk3D", 1452)) {
  setObjectName("cntchartoptions");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  auto label = [this](const char* text, QWidget* buddy) {
    auto* l = new QLabel(tr(text), this);
    l->setBuddy(buddy);
    return l;
  };
  cboChart->setFixedHeight(5 * 18 + 4);
  StartColor->setFixedSize(40, 20);
  // Enter on the focused swatch presses it, as Space does.
  StartColor->setAutoDefault(true);

  grid->addWidget(label("Chart Type", cboChart), 0, 0, Qt::AlignTop);
  grid->addWidget(cboChart, 0, 1, 3, 1);
  grid->addWidget(label("Legend Position", cboLegendPos), 3, 0);
  grid->addWidget(cboLegendPos, 3, 1);
  grid->addWidget(label("Color Style", cboColor), 4, 0);
  grid->addWidget(cboColor, 4, 1);
  grid->addWidget(label("Start Color", StartColor), 5, 0);
  grid->addWidget(StartColor, 5, 1, Qt::AlignLeft);
  grid->addWidget(label("Category axis title", txtCategory), 0, 2);
  grid->addWidget(txtCategory, 0, 3);
  grid->addWidget(label("Value axis title", txtValue), 1, 2);
  grid->addWidget(txtValue, 1, 3);
  grid->addWidget(label("Sub Title", txtExtraTitle), 2, 2);
  grid->addWidget(txtExtraTitle, 2, 3);
  // The switches have no caption of their own: a label stands beside each.
  auto* flags = new QGridLayout;
  int at = 0;
  for (auto [box, caption] : {std::pair{chkShowTips, "Show Tips"}, {chkShowVal, "Show values in graph"},
                              {chkShowLegend, "Show legend in graph"}, {chk3D, "3-D"}}) {
    // Two switches a row, each taking a column for the box and one for its label: switch 0 goes to
    // row 0, columns 0 and 1; switch 1 to row 0, columns 2 and 3; switch 2 to row 1, columns 0 and
    // 1.
    flags->addWidget(box, at / 2, (at % 2) * 2);
    flags->addWidget(label(caption, box), at / 2, (at % 2) * 2 + 1);
    ++at;
  }
  grid->addLayout(flags, 3, 2, 3, 2, Qt::AlignTop);

  // Each call puts its second control right after its first, so the calls form a chain and must
  // stay in this order. A new control needs its own link in the chain.
  setTabOrder(cboChart, cboLegendPos);
  setTabOrder(cboLegendPos, cboColor);
  setTabOrder(cboColor, StartColor);
  setTabOrder(StartColor, txtCategory);
  setTabOrder(txtCategory, txtValue);
  setTabOrder(txtValue, txtExtraTitle);
  setTabOrder(txtExtraTitle, chkShowTips);
  setTabOrder(chkShowTips, chkShowVal);
  setTabOrder(chkShowVal, chkShowLegend);
  setTabOrder(chkShowLegend, chk3D);

  connect(StartColor, &QPushButton::clicked, this, [this] { chooseColour(); });
  paintSwatch();
}

void cntchartoptions::PopulateChartOptions() {
  cboChart->clear();
  // Chart types are added without a stored number, because the row itself serves as the value.
  // This holds only while chartTypeChoices() runs from 0 upwards without gaps; the other two lists
  // carry their numbers as item data.
  for (const model::ChartChoice& c : model::chartTypeChoices()) cboChart->addItem(tr(c.name));
  cboColor->clear();
  for (const model::ChartChoice& c : model::colorStyleChoices()) cboColor->addItem(tr(c.name), c.value);
  for (const model::ChartChoice& c : model::legendChoices()) cboLegendPos->addItem(tr(c.name), c.value);
}

model::ChartOptions cntchartoptions::options() const {
  // Starts from the defaults, which then serve as fallbacks for lists without a selection.
  model::ChartOptions o;
  // A list without a selection writes its default.
  o.chartType = cboChart->currentRow() >= 0 ? cboChart->currentRow() : o.chartType;
  o.legendPosition = valueOf(cboLegendPos, o.legendPosition);
  o.colorType = valueOf(cboColor, o.colorType);
  o.categoryTitle = txtCategory->text().toStdString();
  o.valueTitle = txtValue->text().toStdString();
  o.subTitle = txtExtraTitle->text().toStdString();
  o.showTips = chkShowTips->isChecked();
  o.showValues = chkShowVal->isChecked();
  o.showLegend = chkShowLegend->isChecked();
  o.showIn3D = chk3D->isChecked();
  o.startColor = colour_;
  return o;
}

void cntchartoptions::showOptions(const model::ChartOptions& o) {
  // A type outside the list leaves the selected row alone, as choose() does for the other two
  // lists.
  if (o.chartType >= 0 && o.chartType < cboChart->count()) cboChart->setCurrentRow(o.chartType);
  choose(cboLegendPos, o.legendPosition);
  choose(cboColor, o.colorType);
  txtCategory->setText(QString::fromStdString(o.categoryTitle));
  txtValue->setText(QString::fromStdString(o.valueTitle));
  txtExtraTitle->setText(QString::fromStdString(o.subTitle));
  chkShowTips->setChecked(o.showTips);
  chkShowVal->setChecked(o.showValues);
  chkShowLegend->setChecked(o.showLegend);
  chk3D->setChecked(o.showIn3D);
  colour_ = o.startColor;
  paintSwatch();
}

std::string cntchartoptions::GetOptions() const { return model::chartOptionsText(options()); }

// Code without a VXDASH block resets the controls to the defaults, because the parser then returns
// an untouched ChartOptions.
void cntchartoptions::FillValues(std::string_view code) { showOptions(model::chartOptionsFromCode(code)); }

void cntchartoptions::chooseColour() {
  // Cancelling keeps the colour; black (0) is a colour like any other.
  const std::optional<int> chosen = ui::chooseColor(this, static_cast<int>(colour_));
  if (!chosen) return;
  colour_ = *chosen;
  paintSwatch();
}

// Splits the colour into its bytes, with red lowest: 33023 is 255 + 128 * 256, so it gives
// rgb(255, 128, 0), and the default 255 gives pure red.
void cntchartoptions::paintSwatch() {
  StartColor->setStyleSheet(QString("background-color: rgb(%1, %2, %3);")
                                .arg(colour_ & 0xFF)
                                .arg((colour_ >> 8) & 0xFF)
                                .arg((colour_ >> 16) & 0xFF));
}

namespace {

// Makes the editor available by class name. It is created without a parent, so whoever asks for it
// must give it one or delete it.
const ui::QtClassRegistrar registrar{"cntchartoptions", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntchartoptions; }};

}  // namespace

}  // namespace exchange
