/*
 * Puts the chart options of a request on screen and passes the user's changes on to
 * ChartPanelLogic, which holds the state. Each change takes the same path: a control's signal
 * calls a step of the logic, then showState() writes the whole state back to the controls. Since
 * those writes fire some of the same signals, showing_ marks them so that the handlers ignore
 * them. Requery() has the base class take the request before the logic loads from it, and locked_
 * joins the logic's own lock in deciding what is enabled. Positions come from arrangeChartPanel(),
 * applied on each resize and whenever the number of charts changes.
 */
#include "workbench/cntoptchart.h"

#include <QSignalBlocker>

#include "run/sheetsxml.h"
#include "shell/filecase.h"
#include "shell/vocabulary.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "workbench/panelcontrols.h"

namespace workbench {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

ui::vxtextbox* titleBox(QWidget* parent, const char* name, double help) {
  return panelControl(new ui::vxtextbox(parent), name, help);
}

void place(QWidget* w, const ChartPanelRect& r) { w->setGeometry(r.left, r.top, r.width, r.height); }

}  // namespace

cntoptchart::cntoptchart(QWidget* parent)
    : cntoptlist(parent),
      lblChart(panelLabel(this, "lblChart", "&Chart")),
      lblPlot(panelLabel(this, "lblPlot", "&Plot chart by")),
      lblTrend(panelLabel(this, "lblTrend", "&Trendline")),
      lblCategory(panelLabel(this, "lblCategory", "C&ategory axis title")),
      lblValue(panelLabel(this, "lblValue", "&Value axis title")),
      lblExtraTitle(panelLabel(this, "lblExtraTitle", "E&xtra title")),
      cboChart(new ui::vxlistbox(this)),
      chk3D(panelCheck(this, "chk3D", "&Display in 3-D", 1456)),
      chkLegend(panelCheck(this, "chkLegend", "Show &legend", 1452)),
      cboPlot(panelList(this, "cboPlot", 1451)),
      cboTrend(panelList(this, "cboTrend", 1457)),
      txtCategory(titleBox(this, "txtCategory", 1453)),
      txtValue(titleBox(this, "txtValue", 1454)),
      txtExtraTitle(titleBox(this, "txtExtraTitle", 1455)) {
  cOutput = "Chart";
  cFileExt = "xlsx";
  cboChart->setObjectName("cboChart");
  cboChart->vxhelpno = rt::Value::number(1456);
  cboChart->setFocusPolicy(Qt::StrongFocus);
  lblChart->setBuddy(cboChart);
  lblPlot->setBuddy(cboPlot);
  lblTrend->setBuddy(cboTrend);
  lblCategory->setBuddy(txtCategory);
  lblValue->setBuddy(txtValue);
  lblExtraTitle->setBuddy(txtExtraTitle);
  // The logic is told only the row picked in these two lists, so their rows must stay in the order
  // of plots() and trends(). They are filled once here; showState() only moves the current row.
  for (const std::string& p : ChartPanelLogic::plots()) cboPlot->addItem(q(shell::vxmemloc(p)));
  for (const std::string& t : ChartPanelLogic::trends()) cboTrend->addItem(q(shell::vxmemloc(t)));
  logic_.windowChanged = [this] { changed(); };

  // currentRowChanged also fires when code moves the row or clears the list, hence the showing_
  // test. Row -1 means that no chart is current and is not a choice to pass on.
  connect(cboChart, &QListWidget::currentRowChanged, this, [this](int row) {
    if (showing_ || row < 0) return;
    logic_.chooseChart(row);
    showState();
  });
  connect(chk3D, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    logic_.setDepth(on);
    showState();
  });
  connect(chkLegend, &QCheckBox::toggled, this, [this](bool on) {
    if (showing_) return;
    logic_.setLegend(on);
    showState();
  });
  // activated fires only when the user picks an entry, not on setCurrentIndex(), so the two
  // drop-down lists need no showing_ test.
  connect(cboPlot, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
    logic_.choosePlot(row);
    showState();
  });
  connect(cboTrend, QOverload<int>::of(&QComboBox::activated), this, [this](int row) {
    logic_.chooseTrend(row);
    showState();
  });
  for (auto [box, which] : {std::pair{txtCategory, ChartPanelLogic::Title::Category},
                            {txtValue, ChartPanelLogic::Title::Value},
                            {txtExtraTitle, ChartPanelLogic::Title::Extra}}) {
    // editingFinished comes on Enter and when the box loses focus. Disabling a focused box in
    // showState() takes its focus away too, and showing_ keeps that from counting as an edit.
    connect(box, &QLineEdit::editingFinished, this, [this, box, which] {
      if (showing_ || locked_) return;
      logic_.leaveTitle(which, box->text().toStdString());
      showState();
    });
  }
  setTabOrder(cboChart, chk3D);
  setTabOrder(chk3D, cboPlot);
  setTabOrder(cboPlot, cboTrend);
  setTabOrder(cboTrend, chkLegend);
  setTabOrder(chkLegend, txtCategory);
  setTabOrder(txtCategory, txtValue);
  setTabOrder(txtValue, txtExtraTitle);
}

void cntoptchart::Requery(rt::ObjectRef request) {
  // The base class goes first because this->request() below reads the request from it. The
  // "this->" is needed, as the parameter hides the method of the same name.
  cntoptlist::Requery(request);
  logic_.Requery(this->request(), run::excelAvailable());
  showState();
}

std::string cntoptchart::GetOutputType(const std::string&) { return logic_.GetOutputType(); }

void cntoptchart::setReadOnly(bool locked) {
  // Set before showState(), which reads it. showState() runs after the base class so that this
  // panel's own rules, such as the one for the trend list, have the last word on what is enabled.
  locked_ = locked;
  cntoptlist::setReadOnly(locked);
  showState();
}

void cntoptchart::showState() {
  // Stays set until the end of the method, so a return added in between would leave the panel deaf
  // to the chart list, the check boxes and the titles.
  showing_ = true;
  const bool locked = locked_ || logic_.locked();
  // The chart list is filled anew on each load.
  if (cboChart->count() != static_cast<int>(logic_.charts.size())) {
    // Reached only when the counts differ, so redrawing after a pick keeps the items and their
    // icons. Clearing can move the current row, which showing_ hides from the handler.
    cboChart->clear();
    for (const ChartEntry& e : logic_.charts) {
      // Passing the list to the constructor appends the item and makes the list its owner.
      auto* item = new QListWidgetItem(q(shell::vxmemloc(e.caption)), cboChart);
      if (!e.picture.empty())
        if (std::optional<std::string> file = shell::findFile(e.picture)) item->setIcon(QIcon(q(*file)));
    }
    // The layout depends on the number of charts, so a refill needs it redone even though the
    // panel's size is unchanged.
    arrange();
  }
  cboChart->setCurrentRow(logic_.chart);
  if (logic_.chart < 0) cboChart->clearSelection();
  chk3D->setChecked(logic_.depth);
  chkLegend->setChecked(logic_.legend);
  cboPlot->setCurrentIndex(logic_.plot);
  cboTrend->setCurrentIndex(logic_.trend);
  // A box that already shows the text is left alone, because setText() would move the cursor to
  // the end and drop the undo history.
  for (auto [box, text] : {std::pair{txtCategory, &logic_.categoryTitle}, {txtValue, &logic_.valueTitle},
                           {txtExtraTitle, &logic_.extraTitle}})
    if (box->text().toStdString() != *text) box->setText(q(*text));
  for (QWidget* w : std::initializer_list<QWidget*>{cboChart, chk3D, chkLegend, cboPlot, txtCategory, txtValue,
                                                    txtExtraTitle})
    w->setEnabled(!locked);
  // Kept out of the loop above because the trend line has a second condition: the logic must allow
  // it in the present state as well.
  cboTrend->setEnabled(!locked && logic_.trendEnabled());
  showing_ = false;
}

void cntoptchart::resizeEvent(QResizeEvent* event) {
  cntoptlist::resizeEvent(event);
  arrange();
}

void cntoptchart::arrange() {
  const ChartArrangement a = arrangeChartPanel(width(), height(), static_cast<int>(logic_.charts.size()));
  place(lblChart, a.chartCaption);
  place(cboChart, a.chartList);
  place(chk3D, a.depthBox);
  place(lblPlot, a.plotCaption);
  place(cboPlot, a.plotList);
  place(lblTrend, a.trendCaption);
  place(cboTrend, a.trendList);
  place(chkLegend, a.legendBox);
  place(lblCategory, a.categoryCaption);
  place(txtCategory, a.categoryBox);
  place(lblValue, a.valueCaption);
  place(txtValue, a.valueBox);
  place(lblExtraTitle, a.extraCaption);
  place(txtExtraTitle, a.extraBox);
}

namespace {

// The factory gives the panel no parent, so whoever asks for it by class name has to place it.
const ui::QtClassRegistrar registrar{"cntoptchart", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntoptchart; }};

}  // namespace

}  // namespace workbench
