// The summary chart of a charted request: the run's result grouped by its category into the request's
// JPEG image in the current folder, the options text adjusting it, and errors shown without an image.

#include "exchange/vxbldchart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <memory>

#include "model/chartoptions.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "../runtime/table/tempdir.h"
#include "../ui/uitest.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;


rt::FieldDef fd(const char* name, char type, int width, int dec = 0) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec, f.nullable = true;
  return f;
}

class ChartBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::testing::offscreenApp();
    host = std::make_shared<rt::ScriptedHost>();
    rt::current().setHost(host);
    previous = fs::current_path();
    fs::current_path(dir.path());
  }
  void TearDown() override { fs::current_path(previous); }

  // The result of request SOLD: sales by make, one make twice, and an "other" table left selected.
  void result() {
    rt::WorkArea& a = rt::session().createCursor("SOLD", {fd("MAKE", 'C', 10), fd("PRICE", 'N', 10, 2), fd("QTY", 'N', 4)});
    struct Row {
      const char* make;
      double price, qty;
    } rows[] = {{"Volvo", 100, 1}, {"Audi", 40, 3}, {"Volvo", 300, 2}};
    for (const Row& r : rows) {
      a.appendBlank();
      a.replace(std::vector<std::pair<int, rt::Value>>{{0, rt::Value::text(r.make)},
                                                       {1, rt::Value::number(r.price, 10, 2)},
                                                       {2, rt::Value::number(r.qty, 4, 0)}});
    }
    rt::session().createCursor("OTHER", {fd("X", 'C', 1)});
  }

  static query::ChartRequest request(std::string calc, std::string y2 = {}) {
    query::ChartRequest r;
    r.request = "SOLD ", r.xField = "make", r.xName = "Make", r.calculation = std::move(calc);
    r.yField = "price", r.yName = "SUM Price", r.chartType = 7, r.y2Field = y2;
    r.y2Name = y2.empty() ? "" : "SUM Qty";
    return r;
  }

  std::shared_ptr<rt::ScriptedHost> host;
  rt::TestRuntime t;
  rt::testing::TempDir dir;
  fs::path previous;
};

TEST_F(ChartBuilder, GroupsTheResultByCategoryAsTheCalculationAsks) {
  result();
  struct Case {
    const char* calc;
    std::string y2;
    std::vector<double> first, second;
    const char *title, *valueTitle;
    int width;
  } cases[] = {
      {"2", "", {40, 400}, {}, "Total SUM Price by Make", "SUM Price", 600},
      {"Sum", "qty", {40, 400}, {3, 3}, "Total SUM Price by Make", "Total ", 800},
      {"3", "qty", {40, 200}, {3, 1.5}, "Average SUM Price by Make", "Average ", 800},
      // A count keeps one series, whatever second field is given.
      {"1", "qty", {1, 2}, {}, "Count by Make", "Count ", 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calc);
    plat::ChartSpec s = chartSpecOf(request(c.calc, c.y2), "");
    EXPECT_EQ(s.categories, (std::vector<std::string>{"Audi", "Volvo"}));
    ASSERT_EQ(s.series.size(), c.second.empty() ? 1u : 2u);
    EXPECT_EQ(s.series[0].values, c.first);
    if (!c.second.empty()) {
      EXPECT_EQ(s.series[1].values, c.second);
      EXPECT_EQ(s.series[1].name, "SUM Qty");
    }
    EXPECT_EQ(s.title, c.title);
    EXPECT_EQ(s.valueTitle, c.valueTitle);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.kind, plat::ChartKind::Column);
    EXPECT_FALSE(s.valuesOnShapes);
  }
  // Average without grouping plots every row as it is.
  plat::ChartSpec rows = chartSpecOf(request("5"), "");
  EXPECT_EQ(rows.categories, (std::vector<std::string>{"Volvo", "Audi", "Volvo"}));
  EXPECT_EQ(rows.series[0].values, (std::vector<double>{100, 40, 300}));
  EXPECT_EQ(rows.title, "Average SUM Price by Make");
}

TEST_F(ChartBuilder, OptionsTextAdjustsTheChart) {
  result();
  struct Case {
    const char* options;
    plat::ChartKind kind;
    plat::LegendPosition legend;
    std::optional<plat::Rgb> colour;
    bool values;
    const char* valueTitle;
  } cases[] = {
      {"", plat::ChartKind::Column, plat::LegendPosition::Right, std::nullopt, false, "SUM Price"},
      {"<ChartOptions><ChartType>1</ChartType><LegendPosition>8</LegendPosition><ShowValues>Yes</ShowValues>"
       "<ValueTitle>Dollars</ValueTitle></ChartOptions>",
       plat::ChartKind::Pie, plat::LegendPosition::Bottom, std::nullopt, true, "Dollars"},
      // An empty type keeps the request's; "0" replaces it.
      {"<ChartType></ChartType><ColorType>1</ColorType>", plat::ChartKind::Column, plat::LegendPosition::Right,
       plat::Rgb{255, 0, 0}, false, "SUM Price"},
      {"<ChartType>12</ChartType><ColorType>3</ColorType><StartColor>16711680</StartColor><ShowValues>No</ShowValues>",
       plat::ChartKind::Bar, plat::LegendPosition::Right, plat::Rgb{0, 0, 255}, false, "SUM Price"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    plat::ChartSpec s = chartSpecOf(request("2"), c.options);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.legend, c.legend);
    ASSERT_EQ(s.series[0].color.has_value(), c.colour.has_value());
    if (c.colour) {
      EXPECT_EQ(s.series[0].color->blue, c.colour->blue);
      EXPECT_EQ(s.series[0].color->red, c.colour->red);
    }
    EXPECT_EQ(s.valuesOnShapes, c.values);
    EXPECT_EQ(s.valueTitle, c.valueTitle);
  }
  // Titles are data: written by the editor with their markup as entities, drawn as typed.
  model::ChartOptions typed;
  typed.categoryTitle = "A<B & C";
  EXPECT_EQ(chartSpecOf(request("2"), model::chartOptionsText(typed)).categoryTitle, "A<B & C");
}

TEST_F(ChartBuilder, RunWritesTheRequestsImageReplacingAnOlderOne) {
  result();
  { std::ofstream(dir.file("SOLD.JPG")) << "old"; }
  rt::current().names().declarePublic("cal_chart");
  rt::current().names().assign("cal_chart", rt::Value::text("<ColorType>1</ColorType><StartColor>255</StartColor>"));
  ASSERT_TRUE(query::runServices().vxbldchart) << "the builder registers itself with the run";
  query::runServices().vxbldchart(request("2"));
  EXPECT_TRUE(host->shown().empty());
  QImage image(QString::fromStdString(dir.file("SOLD.JPG")), "JPEG");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(600, 425));
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QColor p = image.pixelColor(x, y);
      red += p.red() > 200 && p.green() < 60 && p.blue() < 60;
    }
  EXPECT_GT(red, 2000) << "the bars in the asked colour";
  EXPECT_EQ(rt::session().current().alias(), "OTHER") << "the selected table is selected again";
}

TEST_F(ChartBuilder, ErrorsAreShownAndLeaveNoNewImage) {
  struct Case {
    const char* what;
    bool haveResult;
    const char* field;
    const char* message;
  } cases[] = {
      {"no result open", false, "price", "Error: "},
      {"a field the result lacks", true, "nosuch", "Error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.haveResult && !rt::session().find("SOLD")) result();
    host->clearShown();
    query::ChartRequest r = request("2");
    r.yField = c.field;
    vxbldchart(r);
    std::vector<std::string> texts = host->texts(rt::Shown::Kind::Message);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind(c.message, 0), 0u) << texts[0];
    EXPECT_GT(texts[0].size(), 8u) << "the error's own message follows";
    EXPECT_FALSE(fs::exists(dir.file("SOLD.JPG")));
  }
  // An empty result draws nothing and says so; no image is written.
  rt::session().byAlias("SOLD").zap();
  host->clearShown();
  vxbldchart(request("2"));
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message).size(), 1u);
  EXPECT_FALSE(fs::exists(dir.file("SOLD.JPG")));
}

}  // namespace
}  // namespace exchange
