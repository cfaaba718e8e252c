/*
 * Binds the report settings and chart widgets to logic_, which holds the choices, and places them
 * to fit the panel's size. Requery gives logic_ the request, and showState copies its state into
 * the widgets; in the other direction, a chosen row or a clicked box calls the matching method of
 * logic_. A row choice is followed by showChartState, which rebuilds the chart lists and also ends
 * showState. Resizing runs arrange, which measures the captions and puts the options either in a
 * second column or below the settings.
 */
#include "workbench/cntoptreport.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QSignalBlocker>

#include "shell/vocabulary.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "workbench/panelcontrols.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

constexpr int kMargin = 6, kTop = 4, kRow = 22, kBox = 20, kList = 130, kGap = 14;

// The width of the widest caption, with room to spare.
int widest(std::initializer_list<QWidget*> captions, int extra = 8) {
  int w = 0;
  for (QWidget* c : captions) {
    const auto* button = qobject_cast<QAbstractButton*>(c);
    const auto* label = qobject_cast<QLabel*>(c);
    const QString text = button ? button->text() : label ? label->text() : QString();
    // The '&' marks a shortcut and is not drawn, so "Temp&late" is measured as "Template". The
    // text is read from the widget at each call, so a caption changed later, as chkShow's is, is
    // measured as it stands.
    w = std::max(w, c->fontMetrics().horizontalAdvance(QString(text).remove('&')));
  }
  return w + extra;
}

void fill(QComboBox* list, const std::vector<std::string>& rows, bool translated = true) {
  list->clear();
  for (const std::string& row : rows) list->addItem(q(translated ? shell::vxmemloc(row) : row));
}

template <class Rows, class Caption>
void fillWith(QComboBox* list, const Rows& rows, Caption caption) {
  list->clear();
  for (const auto& row : rows) list->addItem(q(caption(row)));
}

}  // namespace

cntoptreport::cntoptreport(QWidget* parent)
    : cntoptlist(parent),
      lblStyle(panelLabel(this, "lblStyle", "Temp&late")),
      lblLine(panelLabel(this, "lblLine", "L&ine spacing")),
      lblColSpacing(panelLabel(this, "lblColSpacing", "Column sp&acing")),
      lblOrientation(panelLabel(this, "lblOrientation", "O&rientation")),
      lblPaper(panelLabel(this, "lblPaper", "Paper si&ze")),
      lblFilter(panelLabel(this, "lblFilter", "Sho&w filter conditions")),
      lblHide(panelLabel(this, "lblHide", "Hide &first")),
      lblHide2(panelLabel(this, "lblHide2", "columns of repeating values")),
      cboStyle(panelList(this, "cboStyle", 1405)),
      cboLine(panelList(this, "cboLine", 1406)),
      cboColSpacing(panelList(this, "cboColSpacing", 1407)),
      cboOrientation(panelList(this, "cboOrientation", 1408)),
      cboPaper(panelList(this, "cboPaper", 1410)),
      cboFilter(panelList(this, "cboFilter", 1411)),
      cboHide(panelList(this, "cboHide", 1414)),
      chkAutoFit(panelCheck(this, "chkAutoFit", "Auto-size fonts", 1409)),
      chkHeading(panelCheck(this, "chkHeading", "Enter &subtitle at runtime", 1412)),
      chkShow(panelCheck(this, "chkShow", "Show Summary Only", 1413)),
      chkIndent(panelCheck(this, "chkIndent", "Indent groups", 1413)),
      lblChartType(panelLabel(this, "lblChartType", "Chart T&ype")),
      lblChartField(panelLabel(this, "lblChartField", "A&xis Item")),
      lblChartCalcType(panelLabel(this, "lblChartCalcType", "&Calculation")),
      lblCalcField(panelLabel(this, "lblCalcField", "Ite&m")),
      lblCalc2(panelLabel(this, "lblCalc2", "Item &2")),
      lblLegendPos(panelLabel(this, "lblLegendPos", "Le&gend Position")),
      cboChartType(panelList(this, "cboChartType")),
      cboChartField(panelList(this, "cboChartField")),
      cboChartCalcType(panelList(this, "cboChartCalcType")),
      cboCalcField(panelList(this, "cboCalcField")),
      cboCalc2(panelList(this, "cboCalc2")),
      cboLegendPos(panelList(this, "cboLegendPos")),
      chkCustomChart(panelCheck(this, "chkCustomChart", "Custom Chart Generation", 1413)),
      chkValues(panelCheck(this, "chkValues", "Show &Values on Chart", 1413)) {
  cOutput = "Report";
  cFileExt = "TXT";
  const std::pair<ui::vx80label*, QWidget*> buddies[] = {
      {lblStyle, cboStyle},         {lblLine, cboLine},           {lblColSpacing, cboColSpacing},
      {lblOrientation, cboOrientation}, {lblPaper, cboPaper},     {lblFilter, cboFilter},
      {lblHide, cboHide},           {lblChartType, cboChartType}, {lblChartField, cboChartField},
      {lblChartCalcType, cboChartCalcType}, {lblCalcField, cboCalcField}, {lblCalc2, cboCalc2},
      {lblLegendPos, cboLegendPos}};
  for (const auto& [label, list] : buddies) label->setBuddy(list);
  // Tab follows the panel's columns: the layout settings, the options, then the chart.
  QWidget* order[] = {cboStyle,     cboLine,       cboColSpacing, cboOrientation,   chkAutoFit,   cboPaper,
                      cboFilter,    chkHeading,    chkShow,       cboHide,          chkIndent,    cboChartType,
                      cboChartField, cboChartCalcType, cboCalcField, cboCalc2,      chkCustomChart, chkValues,
                      cboLegendPos};
  // Qt builds the chain from pairs, which must be set in sequence: the 19 controls need 18 calls,
  // each starting where the last one ended.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // These lists do not depend on the request and are filled once. Templates, papers and hide
  // choices come from the state of logic_ and are filled in showState.
  fill(cboLine, ReportPanelLogic::lineSpacings());
  fill(cboColSpacing, ReportPanelLogic::columnSpacings(), false);
  fill(cboOrientation, ReportPanelLogic::orientations());
  fill(cboFilter, ReportPanelLogic::filterDisplays());
  fillWith(cboChartType, ReportPanelLogic::chartTypes(), [](const model::ChartChoice& c) { return shell::vxmemloc(c.name); });
  fillWith(cboLegendPos, model::legendChoices(), [](const model::ChartChoice& c) { return shell::vxmemloc(c.name); });
  logic_.windowChanged = [this] { changed(); };

  // activated fires for a choice by the user and not for setCurrentIndex. The member pointer is
  // captured by value, since this helper's arguments are gone when the signal arrives. The chart
  // half is shown again after each choice so that it matches whatever logic_ changed.
  auto onRow = [this](QComboBox* list, void (ReportPanelLogic::*choose)(int)) {
    connect(list, &QComboBox::activated, this, [this, choose](int row) {
      if (showing_) return;
      (logic_.*choose)(row);
      showChartState();
    });
  };
  onRow(cboStyle, &ReportPanelLogic::chooseStyle);
  onRow(cboLine, &ReportPanelLogic::chooseLineSpacing);
  onRow(cboColSpacing, &ReportPanelLogic::chooseColumnSpacing);
  onRow(cboOrientation, &ReportPanelLogic::chooseOrientation);
  onRow(cboPaper, &ReportPanelLogic::choosePaper);
  onRow(cboFilter, &ReportPanelLogic::chooseFilterDisplay);
  onRow(cboHide, &ReportPanelLogic::chooseHideColumns);
  onRow(cboChartType, &ReportPanelLogic::chooseChartType);
  onRow(cboChartCalcType, &ReportPanelLogic::chooseCalculation);
  onRow(cboChartField, &ReportPanelLogic::chooseAxisItem);
  onRow(cboCalcField, &ReportPanelLogic::chooseItem);
  onRow(cboCalc2, &ReportPanelLogic::chooseItem2);
  onRow(cboLegendPos, &ReportPanelLogic::chooseLegend);
  // clicked is used and not toggled, so setChecked in showState does not come back here. Nothing
  // on the panel is shown again after a tick.
  auto onTick = [this](QCheckBox* box, void (ReportPanelLogic::*set)(bool)) {
    connect(box, &QCheckBox::clicked, this, [this, set](bool ticked) {
      if (!showing_) (logic_.*set)(ticked);
    });
  };
  onTick(chkAutoFit, &ReportPanelLogic::setAutoFit);
  onTick(chkHeading, &ReportPanelLogic::setPromptHeader);
  onTick(chkShow, &ReportPanelLogic::setHideDetail);
  onTick(chkIndent, &ReportPanelLogic::setIndentGroups);
  onTick(chkCustomChart, &ReportPanelLogic::setCustomChart);
  onTick(chkValues, &ReportPanelLogic::setShowValues);
}

void cntoptreport::Requery(rt::ObjectRef request) {
  cntoptlist::Requery(request);
  // The logic keeps its own copy of the earlier destination. It is refreshed before the logic
  // reads the request, and again in GetOutputType in case it was set in between.
  logic_.cOldSendTo = cOldSendTo;
  logic_.Requery(this->request());
  showState();
}

std::string cntoptreport::GetOutputType(const std::string& shown) {
  logic_.cOldSendTo = cOldSendTo;
  return logic_.GetOutputType(shown);
}

void cntoptreport::setReadOnly(bool locked) {
  locked_ = locked;
  // The base enables every child when unlocking, so showChartState runs last to disable the item
  // lists again where the logic does not allow them.
  cntoptlist::setReadOnly(locked);
  showChartState();
}

void cntoptreport::FillChartOptions() {
  logic_.FillChartOptions();
  showChartState();
}

void cntoptreport::showState() {
  showing_ = true;
  // The template list is refilled only when its count differs from the logic's. Papers and hide
  // choices are refilled each time, which drops their selection, so the indexes are set after the
  // fills.
  if (cboStyle->count() != static_cast<int>(logic_.styles.size())) fill(cboStyle, logic_.styles, false);
  fill(cboPaper, logic_.papers);
  fill(cboHide, logic_.hideChoices, false);
  cboStyle->setCurrentIndex(logic_.style);
  cboLine->setCurrentIndex(logic_.lineSpacing);
  cboColSpacing->setCurrentIndex(logic_.columnSpacing);
  cboOrientation->setCurrentIndex(logic_.orientation);
  cboPaper->setCurrentIndex(logic_.paper);
  cboFilter->setCurrentIndex(logic_.filterDisplay);
  cboHide->setCurrentIndex(logic_.hideColumns);
  chkAutoFit->setChecked(logic_.autoFit);
  chkHeading->setChecked(logic_.promptHeader);
  chkShow->setChecked(logic_.hideDetail);
  chkShow->setText(q(shell::vxmemloc(logic_.summaryCaption)));
  chkIndent->setChecked(logic_.indentGroups);
  showing_ = false;
  showChartState();
}

// Axis items, items and calculations are rebuilt on each call, and clear() loses the selection, so
// the indexes are set afterwards; an index of -1 leaves a list with nothing selected. Both item
// lists are filled from the same logic_.items.
void cntoptreport::showChartState() {
  showing_ = true;
  fillWith(cboChartField, logic_.axisItems, [](const FieldRow& r) { return r.caption; });
  fillWith(cboCalcField, logic_.items, [](const FieldRow& r) { return r.caption; });
  fillWith(cboCalc2, logic_.items, [](const FieldRow& r) { return r.caption; });
  fillWith(cboChartCalcType, logic_.calculations, [](const model::ChartChoice& c) { return shell::vxmemloc(c.name); });
  cboChartType->setCurrentIndex(logic_.chartType);
  cboChartField->setCurrentIndex(logic_.axisItem);
  cboChartCalcType->setCurrentIndex(logic_.calculation);
  cboCalcField->setCurrentIndex(logic_.item);
  cboCalc2->setCurrentIndex(logic_.item2);
  cboLegendPos->setCurrentIndex(logic_.legend);
  chkCustomChart->setChecked(logic_.customChart);
  chkValues->setChecked(logic_.showValues);
  cboCalcField->setEnabled(logic_.itemEnabled && !locked_);
  cboCalc2->setEnabled(logic_.item2Enabled && !locked_);
  showing_ = false;
}

void cntoptreport::resizeEvent(QResizeEvent* event) {
  cntoptlist::resizeEvent(event);
  arrange();
}

void cntoptreport::arrange() {
  // The top of the paper row: five rows of 22 below 4 give 114. With a label column of 80, the
  // setting lists end at x 6 + 80 + 130 = 216; optionsBeside decides from these and the panel's
  // size.
  const int paperTop = kTop + 5 * kRow;
  const int templateRight = kMargin + settingsLabel() + kList;
  if (ReportPanelLogic::optionsBeside(width(), height(), paperTop, kBox, templateRight))
    HorizontalLayout();
  else
    VerticalLayout();
}

// Puts five rows, step apart, from y downwards. Labels are 16 high in a row of 20, so they sit 2
// pixels lower to be centred on their list. The check boxes get 28 pixels beyond the widest
// caption, which leaves room for the box itself.
void cntoptreport::placeOptions(int x, int y, int step) {
  const int filterLabel = widest({lblFilter});
  lblFilter->setGeometry(x, y + 2, filterLabel, 16);
  cboFilter->setGeometry(x + filterLabel, y, 120, kBox);
  y += step;
  const int boxes = widest({chkHeading, chkShow, chkIndent}, 28);
  chkHeading->setGeometry(x, y, boxes, kBox);
  y += step;
  chkShow->setGeometry(x, y, boxes, kBox);
  y += step;
  const int hide = widest({lblHide}, 4);
  lblHide->setGeometry(x, y + 2, hide, 16);
  cboHide->setGeometry(x + hide, y, 58, kBox);
  lblHide2->setGeometry(x + hide + 62, y + 2, widest({lblHide2}), 16);
  y += step;
  chkIndent->setGeometry(x, y, boxes, kBox);
}

// The 120 and 62 repeat numbers of placeOptions: the filter list's width, and the hide list's 58
// plus a gap of 4. They must change together, because the chart's position is computed from this
// width.
int cntoptreport::optionsWidth() const {
  return std::max(widest({lblFilter}) + 120, widest({lblHide}, 4) + 62 + widest({lblHide2}));
}

void cntoptreport::placeSettings() {
  int y = kTop;
  const int labelWidth = settingsLabel();
  // y is captured by reference, so each call moves on to the next row. chkAutoFit has no label and
  // is placed without this helper, which is why y is advanced by hand there.
  auto row = [&](QWidget* label, QWidget* list) {
    label->setGeometry(kMargin, y + 2, labelWidth, 16);
    list->setGeometry(kMargin + labelWidth, y, kList, kBox);
    y += kRow;
  };
  row(lblStyle, cboStyle);
  row(lblLine, cboLine);
  row(lblColSpacing, cboColSpacing);
  row(lblOrientation, cboOrientation);
  chkAutoFit->setGeometry(kMargin, y, labelWidth + kList, kBox);
  y += kRow;
  row(lblPaper, cboPaper);
}

void cntoptreport::placeChart(int x) {
  // The chart lists line up to the right of the longer of "Chart Type" and "Calculation".
  const int labelWidth = widest({lblChartType, lblChartCalcType});
  int y = kTop;
  for (const auto& [label, list] : {std::pair{lblChartType, cboChartType}, {lblChartField, cboChartField},
                                    {lblChartCalcType, cboChartCalcType}, {lblCalcField, cboCalcField},
                                    {lblCalc2, cboCalc2}}) {
    label->setGeometry(x, y + 2, labelWidth, 16);
    list->setGeometry(x + labelWidth, y, kList, kBox);
    y += kRow;
  }
  // The second chart column starts after the first one's lists. With x 230 and labels of 80 it is
  // at 230 + 80 + 130 + 14 = 454; the legend list sits one row below its label, at y 70.
  const int second = x + labelWidth + kList + kGap;
  const int boxes = widest({chkCustomChart, chkValues, lblLegendPos}, 28);
  chkCustomChart->setGeometry(second, kTop, boxes, kBox);
  chkValues->setGeometry(second, kTop + kRow, boxes, kBox);
  lblLegendPos->setGeometry(second, kTop + 2 * kRow + 2, boxes, 16);
  cboLegendPos->setGeometry(second, kTop + 3 * kRow, 150, kBox);
}

int cntoptreport::settingsLabel() const {
  return widest({lblStyle, lblLine, lblColSpacing, lblOrientation, lblPaper});
}

void cntoptreport::HorizontalLayout() {
  placeSettings();
  // With setting labels of 80 the options start at x 6 + 80 + 130 + 14 = 230; if they are 262
  // wide, the chart starts at 506.
  const int x = kMargin + settingsLabel() + kList + kGap;
  placeOptions(x, kTop, kRow);
  placeChart(x + optionsWidth() + kGap);
}

void cntoptreport::VerticalLayout() {
  placeSettings();
  // The settings fill six rows, so the options begin at 4 + 6 * 22 = 136, and five rows at the
  // tighter step of 20 end at 236. The chart goes right of the wider block: settings of 210 and
  // options of 262 put it at 6 + 262 + 14 = 282.
  placeOptions(kMargin, kTop + 6 * kRow, 20);
  placeChart(kMargin + std::max(settingsLabel() + kList, optionsWidth()) + kGap);
}

namespace {
const ui::QtClassRegistrar registrar{"cntoptreport", "vxworkbench", [](shell::ObjectArgs&) -> QObject* { return new cntoptreport; }};
}  // namespace

}  // namespace workbench
