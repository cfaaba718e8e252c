// The dashboard window: made by class name for a dashboard run, a step's result added as a chart from
// the run's result cursor and the step's chart options, the charts arranged in the window and its layout
// list, and shown until closed as the request manager's driver asks.

#include "exchange/dashboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "model/chartoptions.h"
#include "exchange/dashboardlayout.h"
#include "exchange/dashoptions.h"
#include "../ui/uitest.h"
#include "runtime/expr/chars.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "shell/runlog.h"
#include "shell/values.h"
#include "shell/vxbatch.h"
#include "ui/newobj.h"
#include "../runtime/table/tempdir.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;

rt::FieldDef fd(const char* name, char type, int width, int dec = 0) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec;
  return f;
}

class Dashboard : public ::testing::Test {
 protected:
  // In a folder of the test's own, where the error log is written.
  void SetUp() override {
    ui::testing::offscreenApp();
    host = std::make_shared<rt::ScriptedHost>();
    rt::current().setHost(host);
    fs::current_path(dir.path());
  }
  void TearDown() override { fs::current_path(former); }

  // A dashboard step's result: sales by region, left open under the request's name as the run leaves it,
  // and the request's chart settings (a sum of the amount by region).
  void step(const char* request, bool chartSettings, const std::string& options, const char* calculation = "2") {
    rt::WorkArea& a = rt::session().createCursor(request, {fd("REGION", 'C', 8), fd("AMOUNT", 'N', 8, 2)});
    const std::pair<const char*, double> rows[] = {{"North", 10}, {"South", 25}, {"North", 5}};
    for (const auto& [region, amount] : rows) {
      a.appendBlank();
      a.replace({{0, rt::Value::text(region)}, {1, rt::Value::number(amount, 8, 2)}});
    }
    shell::setSetting("rq_name", rt::Value::text(request));
    shell::setSetting("run_resultcursor", rt::Value::text(request));
    shell::setSetting("rq_desc", rt::Value::text(std::string("Sales of ") + request));
    shell::setSetting("cal_outgraph", rt::Value::number(chartSettings ? 7 : 0));
    shell::setSetting("cal_outxaxis", rt::Value::text(chartSettings ? "REGION" : ""));
    shell::setSetting("cal_outcalc", rt::Value::text(chartSettings ? calculation : "0"));
    shell::setSetting("cal_outyaxis", rt::Value::text(chartSettings ? "AMOUNT" : ""));
    rt::Array& names = rt::current().names().dimension("fld_name", 2);
    names.at(1) = rt::Value::text("REGION"), names.at(2) = rt::Value::text("AMOUNT");
    rt::Array& keys = rt::current().names().dimension("fld_key", 2);
    keys.at(1) = rt::Value::text("Region"), keys.at(2) = rt::Value::text("Amount");
    rt::Array& agop = rt::current().names().dimension("fld_agop", 2);
    agop.at(1) = rt::Value::text(""), agop.at(2) = rt::Value::text("SUM");
    shell::setSetting("vxdash", rt::Value::text(options));
  }

  static rt::ObjectRef made() {
    rt::Value v = shell::vxnewobj("dashboard", rt::Value::logical(false));
    EXPECT_EQ(v.type(), rt::Type::Object);
    return v.type() == rt::Type::Object ? v.asObject() : nullptr;
  }

  std::shared_ptr<rt::ScriptedHost> host;
  rt::TestRuntime t;
  rt::testing::TempDir dir;
  fs::path former = fs::current_path();
};

TEST_F(Dashboard, AStepsResultBecomesAChartDrawnAsItsOptionsAsk) {
  rt::ObjectRef form = made();
  ASSERT_TRUE(form);
  dashboard* window = dashboardOf(form);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->windowTitle(), "Kelvane! Dashboard");
  rt::Value visible;
  ASSERT_TRUE(form->getProperty("Visible", visible));
  EXPECT_FALSE(visible.asLogical());

  model::ChartOptions pie;
  pie.chartType = 1, pie.subTitle = "This year";
  step("SALES", true, model::chartOptionsText(pie));
  rt::Value added;
  ASSERT_TRUE(form->callMethod("addstepresult", {}, added));
  EXPECT_TRUE(added.asLogical());
  // Without chart settings: the total of the first numeric column by the first text column.
  step("ORDERS", false, "");
  ASSERT_TRUE(form->callMethod("addstepresult", {}, added));
  // The calculation "none": every row is a bar of its own amount, also the second North.
  step("ROWS", true, "", "0");
  ASSERT_TRUE(form->callMethod("addstepresult", {}, added));

  const QList<QChartView*> charts = window->charts();
  ASSERT_EQ(charts.size(), 3);
  EXPECT_TRUE(charts[0]->chart()->title().startsWith("Total SUM Amount by Region<br>"));
  EXPECT_TRUE(charts[0]->chart()->title().contains("This year"));
  ASSERT_FALSE(charts[0]->chart()->series().isEmpty());
  EXPECT_EQ(charts[0]->chart()->series()[0]->type(), QAbstractSeries::SeriesTypePie);
  EXPECT_EQ(charts[1]->chart()->title(), "Total SUM Amount by Region");
  EXPECT_EQ(charts[1]->chart()->series()[0]->type(), QAbstractSeries::SeriesTypeBar);
  // The bars of each chart, their categories and the axes' titles, which name the request's data items.
  struct Drawn {
    std::vector<double> bars;
    int categories = 0;
    std::string across, up;
  };
  auto drawn = [](QChartView* view) {
    Drawn d;
    auto* bars = qobject_cast<QBarSeries*>(view->chart()->series()[0]);
    if (bars && !bars->barSets().isEmpty())
      for (int i = 0; i < bars->barSets()[0]->count(); ++i) d.bars.push_back(bars->barSets()[0]->at(i));
    const QList<QAbstractAxis*> across = view->chart()->axes(Qt::Horizontal), up = view->chart()->axes(Qt::Vertical);
    if (!across.isEmpty()) {
      d.across = across[0]->titleText().toStdString();
      if (auto* c = qobject_cast<QBarCategoryAxis*>(across[0])) d.categories = static_cast<int>(c->count());
    }
    if (!up.isEmpty()) d.up = up[0]->titleText().toStdString();
    return d;
  };
  const Drawn totals = drawn(charts[1]), rows = drawn(charts[2]);
  EXPECT_EQ(totals.bars, std::vector<double>({15, 25}));
  EXPECT_EQ(totals.categories, 2);
  EXPECT_EQ(totals.across, "Region");
  EXPECT_EQ(totals.up, "SUM Amount");
  EXPECT_EQ(rows.bars, std::vector<double>({10, 25, 5}));
  EXPECT_EQ(rows.categories, 3) << "the second North is a bar of its own";
  EXPECT_TRUE(host->shown().empty());
}

TEST_F(Dashboard, AStepsOptionsComeFromItsOwnRowNeverFromTheStepBefore) {
  rt::ObjectRef form = made();
  shell::CreateBatch("VX_Batch");
  rt::WorkArea& batch = rt::session().byAlias("VX_Batch");
  model::ChartOptions bars;
  bars.chartType = 12;
  batch.appendBlank();
  batch.replace("out_b4gen", rt::Value::memo(model::withVxdashBlock("", model::chartOptionsText(bars))));
  batch.appendBlank();
  model::ChartOptions pie;
  pie.chartType = 1;
  rt::Value ignored;
  for (uint32_t row : {1u, 2u}) {
    step(row == 1 ? "FIRST" : "SECOND", true, model::chartOptionsText(pie));  // vxdash as an earlier step left it
    batch.goTo(row);
    form->callMethod("addstepresult", {}, ignored);
  }
  const QList<QChartView*> charts = dashboardOf(form)->charts();
  ASSERT_EQ(charts.size(), 2);
  EXPECT_EQ(charts[0]->chart()->series()[0]->type(), QAbstractSeries::SeriesTypeHorizontalBar);
  EXPECT_EQ(charts[1]->chart()->series()[0]->type(), QAbstractSeries::SeriesTypeBar);  // the request's own
}

// A step runs unattended: why its chart is missing goes into its command row and the error log, and
// nothing waits for an answer.
TEST_F(Dashboard, AStepWithoutAResultAddsNothingAndSaysWhyInItsRow) {
  rt::ObjectRef form = made();
  shell::CreateBatch("VX_Batch");
  rt::WorkArea& row = rt::session().byAlias("VX_Batch");
  row.appendBlank();
  row.replace("sendto", rt::Value::text("Dashboard"));
  shell::setSetting("rq_name", rt::Value::text("GONE"));
  shell::setSetting("run_resultcursor", rt::Value::text("GONE"));
  rt::Value added;
  ASSERT_TRUE(form->callMethod("addstepresult", {}, added));
  EXPECT_FALSE(added.asLogical());
  EXPECT_TRUE(dashboardOf(form)->charts().isEmpty());
  EXPECT_TRUE(host->shown().empty());
  const std::string why(rt::chars::trim(row.get("error").asString()));
  EXPECT_EQ(why.rfind("Error: ", 0), 0u) << why;
  EXPECT_NE(why.find("GONE"), std::string::npos) << why;
  std::ifstream log(shell::errorLogFile());
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(log), {}).find(why), std::string::npos);
}

TEST_F(Dashboard, ArrangesItsChartsAndFollowsTheLayoutList) {
  rt::ObjectRef form = made();
  dashboard* window = dashboardOf(form);
  for (const char* request : {"A", "B", "C"}) {
    step(request, true, "");
    rt::Value ignored;
    form->callMethod("addstepresult", {}, ignored);
  }
  window->resize(900, 600);
  rt::Value ignored;
  ASSERT_TRUE(form->callMethod("arrange", {}, ignored));
  // The inner width is the window's less its scroll bar.
  const int bar = window->findChild<QScrollArea*>()->verticalScrollBar()->sizeHint().width();
  const DashArea area{900 - bar, 600, window->closeButton()->y(), window->closeButton()->height()};
  auto placed = [&] {
    std::vector<DashRect> out;
    for (const QChartView* c : window->charts()) out.push_back({c->x(), c->y(), c->width(), c->height()});
    return out;
  };
  EXPECT_EQ(placed(), arrangeCharts(3, area, 2, 1).charts);
  EXPECT_TRUE(window->layoutList()->isVisibleTo(window));
  EXPECT_EQ(window->layoutList()->currentIndex(), -1);  // two across, nothing chosen

  window->layoutList()->setCurrentIndex(0);
  emit window->layoutList()->activated(0);  // "1 Across"
  EXPECT_EQ(window->maxperrow, 1);
  EXPECT_EQ(placed(), arrangeCharts(3, area, 1, 1).charts);
  // The rows share the window's height: nothing reaches below it.
  EXPECT_LE(placed().back().top + placed().back().height, area.height);

  ASSERT_TRUE(form->setProperty("orientation", rt::Value::number(0)));
  form->callMethod("arrange", {}, ignored);
  EXPECT_EQ(placed(), arrangeCharts(3, area, 1, 0).charts);

  // A picture for a person: the three charts two across.
  form->setProperty("orientation", rt::Value::number(1));
  window->layoutList()->setCurrentIndex(1);
  emit window->layoutList()->activated(1);
  window->resize(1000, 640);
  ui::testing::shoot(*window, "dashboard-steps");
}

TEST_F(Dashboard, OneChartHidesTheLayoutList) {
  rt::ObjectRef form = made();
  dashboard* window = dashboardOf(form);
  step("ONE", true, "");
  rt::Value ignored;
  form->callMethod("addstepresult", {}, ignored);
  window->resize(800, 500);
  window->arrange();
  EXPECT_FALSE(window->layoutList()->isVisibleTo(window));
  EXPECT_FALSE(window->layoutLabel()->isVisibleTo(window));
  EXPECT_EQ(window->charts()[0]->y(), window->closeButton()->height() + 5);
}

// Nothing prints, mails, schedules or publishes a dashboard: those controls stand greyed, and the
// scheduler's OK closes it having changed nothing.
TEST_F(Dashboard, PrintEmailAndTheSchedulerAreShownDisabled) {
  shell::CreateBatch("TMP_BATCH");
  rt::WorkArea& working = rt::session().byAlias("TMP_BATCH");
  working.appendBlank();
  working.replace("request", rt::Value::text("SALES"));
  { std::ofstream("SALES.DBF") << "kept"; }
  auto files = [&] {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      out.push_back(e.path().string() + " " + std::to_string(e.is_regular_file() ? fs::file_size(e.path()) : 0) + " " +
                    std::to_string(fs::last_write_time(e.path()).time_since_epoch().count()));
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> before = files();

  rt::ObjectRef form = made();
  dashboard* window = dashboardOf(form);
  EXPECT_FALSE(window->printButton()->isEnabled());
  EXPECT_FALSE(window->emailButton()->isEnabled());
  EXPECT_TRUE(window->closeButton()->isEnabled());
  window->publishButton()->click();
  ASSERT_FALSE(host->shown().empty());
  EXPECT_EQ(host->shown().back().title, "Dashboard Scheduler");
  for (const char* text : {"Output Options", "Publish on Inter/Intranet", "Run Every", "Sunday", "Time:"})
    EXPECT_NE(host->shown().back().text.find(text), std::string::npos) << text;
  EXPECT_EQ(vxschedule(), "");

  // Also made by class name: every choice greyed with its reason, OK and Cancel working.
  auto byName = ui::newobjAs<QDialog>("vxschedule");
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName->windowTitle(), "Dashboard Scheduler");
  int choices = 0;
  for (QWidget* w : byName->findChildren<QWidget*>()) {
    if (!qobject_cast<QCheckBox*>(w) && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w)) continue;
    ++choices;
    EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_EQ(w->toolTip(), "Not available on this platform");
  }
  EXPECT_EQ(choices, 3 * 2 + 1 + 7 + 1) << "the outputs with their locations, Run Every, the days and the time";
  auto* buttons = byName->findChild<QDialogButtonBox*>();
  ASSERT_TRUE(buttons);
  EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok)->isEnabled());
  EXPECT_TRUE(buttons->button(QDialogButtonBox::Cancel)->isEnabled());
  buttons->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(byName->result(), QDialog::Accepted);

  EXPECT_EQ(rt::session().byAlias("TMP_BATCH").table().recordCount(), 1u);
  working.goTo(1);
  EXPECT_EQ(std::string(rt::chars::trim(working.get("request").asString())), "SALES");
  EXPECT_EQ(files(), before);
}

TEST_F(Dashboard, TheDriversShowWaitsForTheUserAndLeavesNoWindow) {
  rt::ObjectRef form = made();
  ASSERT_TRUE(form->setProperty("WindowState", rt::Value::number(2)));
  rt::Value ignored, visible;
  ASSERT_TRUE(form->callMethod("Show", {rt::Value::number(1)}, ignored));
  // Under the scripted host the window was recorded and closed.
  ASSERT_FALSE(host->shown().empty());
  EXPECT_EQ(host->shown().back().title, "Kelvane! Dashboard");
  EXPECT_EQ(dashboardOf(form), nullptr);
  ASSERT_TRUE(form->getProperty("Visible", visible));
  EXPECT_FALSE(visible.asLogical());
  // The value stays defined and answers the driver's calls.
  EXPECT_TRUE(form->callMethod("arrange", {}, ignored));
}

}  // namespace
}  // namespace exchange
