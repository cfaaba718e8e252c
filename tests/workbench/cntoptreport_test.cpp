// The report option panel on the Output tab: made for the report types, its lists after many loads,
// the item lists' states as a chart loads, the keyboard, and the output lock.
#include "workbench/cntoptreport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <filesystem>

#include "editorfixture.h"
#include "outputrequests.h"
#include "model/crqstcalcs.h"
#include "ui/basecontrols.h"
#include "workbench/cntoutputoptions.h"

namespace workbench {
namespace {

namespace fs = std::filesystem;
using namespace workbench::testing;

class ReportPanelTest : public EditorTest {
 protected:
  ReportPanelTest() {
    tab.setHost(&window);
    tab.resize(1000, 330);
  }
  std::shared_ptr<model::orequest> report(const std::function<void(Row&)>& more = {}) {
    return sales([&](Row& row) {
      put(row, "out_type", text("Report-Columns"));
      put(row, "out_sendto", text("Printer"));
      if (more) more(row);
    });
  }
  cntoptreport* shown() const { return dynamic_cast<cntoptreport*>(tab.grdOpts()); }

  CountingHost window;
  cntoutputoptions tab;
};

TEST_F(ReportPanelTest, TheReportTypesHaveThePanelAndItsListsStayWhole) {
  const fs::path bmps = fs::path(KV_SOURCE_DIR) / "data" / "files" / "BMPS";
  fs::copy(bmps, dir.file("BMPS"), fs::copy_options::recursive);
  auto r = report();
  tab.Requery(r);
  cntoptreport* panel = shown();
  ASSERT_NE(panel, nullptr) << "the report types have the report panel";
  for (int i = 0; i < 20; ++i) panel->Requery(r);
  EXPECT_EQ(panel->cboLegendPos->count(), 13);
  EXPECT_EQ(panel->cboChartType->count(), 16);
  EXPECT_EQ(panel->cboStyle->count(), 2);
  EXPECT_EQ(panel->cboPaper->count(), 4);
  EXPECT_EQ(panel->cboChartType->currentText(), "None");
  EXPECT_EQ(panel->cboChartCalcType->currentText(), "None");

  // A choice writes the panel and redraws the window.
  const int redraws = window.redraws;
  panel->cboPaper->setCurrentIndex(2);
  emit panel->cboPaper->activated(2);
  EXPECT_EQ(r->number("PaperSize"), 9);
  EXPECT_EQ(window.redraws, redraws + 1);

  // Every list's caption has its access key and leads to the list; no two keys of the panel are alike
  // (the Output tab's own controls take some letters, so four boxes are reached by Tab only).
  QString keys;
  for (ui::vx80label* label : panel->findChildren<ui::vx80label*>()) {
    if (label == panel->lblHide2) continue;
    const qsizetype amp = label->text().indexOf('&');
    ASSERT_GE(amp, 0) << label->objectName().toStdString();
    EXPECT_NE(label->buddy(), nullptr) << label->objectName().toStdString();
    keys += label->text().at(amp + 1).toLower();
  }
  for (QAbstractButton* box : panel->findChildren<QAbstractButton*>())
    if (const qsizetype amp = box->text().indexOf('&'); amp >= 0) keys += box->text().at(amp + 1).toLower();
  for (QChar k : keys) EXPECT_EQ(keys.count(k), 1) << QString(k).toStdString();
  EXPECT_TRUE(tab.shpOptions->geometry().contains(panel->geometry()));
  ui::testing::shoot(tab, "workbench-report");

  // A pie's item lists are disabled as it loads; a request without numbers offers no Sum.
  r->calculations()->GraphType = Value::number(1);
  panel->Requery(r);
  EXPECT_EQ(panel->cboChartType->currentText(), "Pie");
  EXPECT_FALSE(panel->cboCalcField->isEnabled());
  EXPECT_FALSE(panel->cboCalc2->isEnabled());
  EXPECT_EQ(panel->cboChartCalcType->count(), 4) << "Price is a number";
}

TEST_F(ReportPanelTest, UnderAnotherUsersOutputLockNoControlIsEnabled) {
  app->addProperty("UserLogon", text("BOB"));
  shell::setSetting("pf_user", text("BOB"), false);
  auto r = report([](Row& row) { put(row, "rq_lockout", flag(true)); });
  r->calculations()->GraphType = Value::number(5);
  r->calculations()->GraphCalculation = Value::number(2);
  tab.Requery(r);
  cntoptreport* panel = shown();
  ASSERT_NE(panel, nullptr);
  for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w->focusPolicy() == Qt::NoFocus) continue;
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  }
  panel->Requery(r);
  EXPECT_FALSE(panel->cboCalcField->isEnabled()) << "a load keeps the lock";
}

}  // namespace
}  // namespace workbench
