// A charted request's run with the chart builder: an error of the chart build is asked only of a person
// at the program's windows outside a batch, a dashboard or the command line; otherwise the command row and
// the error log hold it, the run fails once its output is written, and the next run draws again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../run/samplerun.h"
#include "../ui/uitest.h"
#include "exchange/vxbldchart.h"
#include "platform/chartscale.h"
#include "run/vxreqrun.h"
#include "runtime/error.h"
#include "runtime/host/scriptedhost.h"
#include "shell/paths.h"
#include "shell/runlog.h"
#include "ui/qthost.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;
using rt::Value;

class ChartRun : public run::testing::SampleRun {
 protected:
  void SetUp() override {
    ui::testing::offscreenApp();
    SampleRun::SetUp();
    query::runServices().vxbldchart = [](const query::ChartRequest& r) { return vxbldchart(r); };
    // SOLD charts the sum of its price by make as columns.
    set("cal_outgraph", Value::number(7));
    set("cal_outcalc", Value::text("Sum"));
    set("cal_outxaxis", Value::text("make"));
    set("cal_outyaxis", Value::text("price"));
    set("cal_outYAxis2", Value::text(""));
    set("cal_custom", Value::number(0));
    set("cal_chart", Value::text(""));
    array("fld_name", {Value::text("make"), Value::text("price")});
    run::runStages().output = [] { return true; };
    // The query leaves its result under the request's name, when there is one.
    run::runStages().engine = [this](std::string_view, Value&, Value& n, Value&, Value&) {
      rt::Session& s = rt::session();
      const int selected = s.selected();
      if (result) {
        rt::FieldDef make, price;
        make.name = "MAKE", make.type = 'C', make.width = 10;
        price.name = "PRICE", price.type = 'N', price.width = 10, price.decimals = 2;
        rt::WorkArea& a = s.createCursor("SOLD", {make, price});
        for (const auto& [m, p] : {std::pair{"Volvo", 300.0}, std::pair{"Audi", 40.0}}) {
          a.appendBlank();
          a.replace(std::vector<std::pair<int, Value>>{{0, Value::text(m)}, {1, Value::number(p, 10, 2)}});
        }
      }
      s.select(selected);
      n = Value::number(2);
      return true;
    };
  }
  void TearDown() override {
    rt::current().setHost(std::make_shared<rt::ScriptedHost>());
    SampleRun::TearDown();
    // The run's services as the program's load left them, for the tests that follow in this process.
    query::runServices().vxbldchart = [](const query::ChartRequest& r) { return vxbldchart(r); };
  }

  // One run of SOLD; the result's cursor is closed again, as the run's clean-up of a later step would.
  bool runOnce() {
    const bool ok = run::vxreqrun("RUN");
    if (rt::WorkArea* a = rt::session().find("SOLD")) rt::session().close(a->number());
    return ok;
  }

  bool result = false;
};

TEST_F(ChartRun, AnErrorIsAskedOnlyWhereSomeoneAnswersAndTheNextRunStillDraws) {
  struct Case {
    const char* kind;
    bool windows;         // the program's windows (else the scripted host of a headless run)
    bool commandRow;      // the row runs unattended (llinbatch)
    const char* system;   // "TEMP": a step the window handed over
    const char* sendto;
    bool asked;
  } cases[] = {
      {"a run from the request manager", true, false, "", "", true},
      {"a batch step", true, true, "TEMP", "", false},
      {"a dashboard step", true, true, "TEMP", "Dashboard", false},
      {"a headless run", false, true, "", "", false},
  };
  const std::string image = shell::requestChartFile("SOLD");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::shared_ptr<rt::Host> host;
    if (c.windows) host = std::make_shared<ui::QtHost>();
    else host = std::make_shared<rt::ScriptedHost>();
    rt::current().setHost(host);
    set("llinbatch", Value::logical(c.commandRow));
    rt::WorkArea& row = rt::session().byAlias("VX_Batch");
    row.replace("system", Value::text(c.system));
    row.replace("sendto", Value::text(c.sendto));
    row.replace("error", Value::memo(""));
    fs::remove(shell::errorLogFile());
    { std::ofstream(image) << "old"; }

    // The result is not open under the request's name.
    result = false;
    std::vector<std::string> boxes;
    std::function<void()> answer = [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxes.push_back(box->text().toStdString());
        box->done(0);
      }
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, answer);
    watch.start(0);
    EXPECT_FALSE(runOnce()) << "the run fails once its output is written";
    watch.stop();
    ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(boxes[0].rfind("Error: ", 0), 0u) << boxes[0];
    }
    if (auto* scripted = dynamic_cast<rt::ScriptedHost*>(host.get())) {
      EXPECT_TRUE(scripted->texts(rt::Shown::Kind::Message).empty());
    }
    const std::string why = batch("error");
    EXPECT_NE(why.find("Error: "), std::string::npos) << why;
    EXPECT_NE(why.find("SOLD"), std::string::npos) << "the reason names the missing result: " << why;
    std::ifstream log(shell::errorLogFile());
    const std::string logged{std::istreambuf_iterator<char>(log), {}};
    EXPECT_NE(logged.find(why), std::string::npos) << logged;
    std::ifstream old(image);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "old") << "an error before the deletion keeps it";

    // The next step: its result is there and its image is drawn.
    result = true;
    row.replace("error", Value::memo(""));
    EXPECT_TRUE(runOnce()) << batch("error");
    EXPECT_EQ(batch("error"), "");
    EXPECT_GT(fs::file_size(image), 1000u);
  }
}

// The chart's calculation as the report options store it (a number) or as older requests do (a word): the
// run groups the result by the category, names the series by the calculation and the item, gives a count a
// scale without decimals, and says so of a calculation it does not know.
TEST_F(ChartRun, TheCalculationIsANumberOrAWordAndNamesTheSeries) {
  array("fld_key", {Value::text("Make"), Value::text("Sale Amount")});
  array("fld_agop", {Value::text(""), Value::text("")});
  set("rq_name", Value::text("SOLD"));
  rt::FieldDef make, price;
  make.name = "MAKE", make.type = 'C', make.width = 10;
  price.name = "PRICE", price.type = 'N', price.width = 10, price.decimals = 2;
  rt::WorkArea& sold = rt::session().createCursor("SOLD", {make, price});
  for (const auto& [m, p] : {std::pair{"Volvo", 300.0}, std::pair{"Audi", 40.0}, std::pair{"Volvo", 100.0}}) {
    sold.appendBlank();
    sold.replace(std::vector<std::pair<int, Value>>{{0, Value::text(m)}, {1, Value::number(p, 10, 2)}});
  }
  struct Case {
    Value calculation;
    std::vector<double> values;  // Audi, Volvo
    const char* series;
    const char* topLabel;  // of the value scale
  } cases[] = {
      {Value::number(2), {40, 400}, "Sum of Sale Amount", "400.00"},
      {Value::text("Sum"), {40, 400}, "Sum of Sale Amount", "400.00"},
      {Value::number(1), {1, 2}, "Count of Sale Amount", "2"},
      {Value::number(3), {40, 200}, "Average of Sale Amount", "200.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.series);
    set("cal_outcalc", c.calculation);
    const plat::ChartSpec chart = chartSpecOf(run::chartRequestOf(), "");
    EXPECT_EQ(chart.categories, (std::vector<std::string>{"Audi", "Volvo"}));
    ASSERT_EQ(chart.series.size(), 1u);
    EXPECT_EQ(chart.series[0].values, c.values);
    EXPECT_EQ(chart.series[0].name, c.series);
    const plat::ValueScale scale = plat::valueScale(chart);
    ASSERT_FALSE(scale.labels.empty());
    EXPECT_EQ(scale.labels.back(), c.topLabel);
  }
  for (const Value& unknown : {Value::number(7), Value::text("Median")}) {
    set("cal_outcalc", unknown);
    try {
      chartSpecOf(run::chartRequestOf(), "");
      ADD_FAILURE() << "no error for " << unknown.asString();
    } catch (const rt::Error& e) {
      EXPECT_NE(e.message().find("calculation"), std::string::npos) << e.message();
      EXPECT_NE(e.message().find("not known"), std::string::npos) << e.message();
    }
  }
}

}  // namespace
}  // namespace exchange
