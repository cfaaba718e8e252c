// The summary chart of a charted request: the run's result grouped by its category into the request's
// JPEG image in the current folder, the options text adjusting it, and errors shown without an image.

#include "exchange/vxbldchart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "model/chartoptions.h"
#include "platform/chartscale.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "../runtime/table/tempdir.h"
#include "../ui/uitest.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;


// Every column is nullable, and the decimals default to 0, so a call gives them only for a number
// such as PRICE that has a fraction.
rt::FieldDef fd(const char* name, char type, int width, int dec = 0) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec, f.nullable = true;
  return f;
}

class ChartBuilder : public ::testing::Test {
 protected:
  // The builder writes its image into the current folder, so each test runs inside its own
  // temporary one. The old folder has to be read before the change, or TearDown would have nowhere
  // to return to.
  void SetUp() override {
    ui::testing::offscreenApp();
    host = std::make_shared<rt::ScriptedHost>();
    rt::current().setHost(host);
    previous = fs::current_path();
    fs::current_path(dir.path());
  }
  // The current folder belongs to the whole process, so it is put back before dir is destroyed and
  // before the next test starts.
  void TearDown() override { fs::current_path(previous); }

  // The result of request SOLD: sales by make, one make twice, and an "other" table left selected.
  void result() {
    // The rows are out of category order and Volvo comes twice, so both sorting and grouping show:
    // Audi has price 40 and quantity 3, Volvo 100 + 300 = 400 and 1 + 2 = 3. The averages for
    // Volvo are 200 and 1.5.
    rt::WorkArea& a = rt::session().createCursor("SOLD", {fd("MAKE", 'C', 10), fd("PRICE", 'N', 10, 2), fd("QTY", 'N', 4)});
    struct Row {
      const char* make;
      double price, qty;
    } rows[] = {{"Volvo", 100, 1}, {"Audi", 40, 3}, {"Volvo", 300, 2}};
    for (const Row& r : rows) {
      a.appendBlank();
      // The first of each pair is the column's zero-based position in the list given to
      // createCursor.
      a.replace(std::vector<std::pair<int, rt::Value>>{{0, rt::Value::text(r.make)},
                                                       {1, rt::Value::number(r.price, 10, 2)},
                                                       {2, rt::Value::number(r.qty, 4, 0)}});
    }
    // Creating this table last moves the selection away from SOLD, so a builder that read the
    // selected table would find neither make nor price.
    rt::session().createCursor("OTHER", {fd("X", 'C', 1)});
  }

  // y2 is copied into the request, not moved, because the name of the second series is chosen from
  // it afterwards.
  static query::ChartRequest request(std::string calc, std::string y2 = {}) {
    query::ChartRequest r;
    // The trailing blank is deliberate: the alias SOLD and the file SOLD.JPG must both be found
    // from a padded name. The field names are in lower case although the columns are declared in
    // capitals.
    r.request = "SOLD ", r.xField = "make", r.xName = "Make", r.calculation = std::move(calc);
    r.yField = "price", r.yName = "SUM Price", r.chartType = 7, r.y2Field = y2;
    r.y2Name = y2.empty() ? "" : "SUM Qty";
    return r;
  }

  // Shared with the runtime, so that a test can read afterwards what was shown to the user.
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
    // An empty second list means that one series is expected, not a second series without values.
    std::vector<double> first, second;
    // With a single summed field the value axis bears that field's name. With two series, or for a
    // count, it bears only the calculation's word and a blank, as in "Total ".
    const char *title, *valueTitle;
    // One series makes an image 600 wide, two make it 800.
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
    // This has to stop the test on failure, since series[1] is read below when a second list is
    // expected.
    ASSERT_EQ(s.series.size(), c.second.empty() ? 1u : 2u);
    // Comparing doubles exactly is sound here: 40, 400, 200 and 1.5 all have exact binary forms.
    EXPECT_EQ(s.series[0].values, c.first);
    if (!c.second.empty()) {
      EXPECT_EQ(s.series[1].values, c.second);
      EXPECT_EQ(s.series[1].name, "SUM Qty");
    }
    EXPECT_EQ(s.title, c.title);
    EXPECT_EQ(s.valueTitle, c.valueTitle);
    EXPECT_EQ(s.width, c.width);
    // The request's chart type 7 comes out as columns when the options are empty.
    EXPECT_EQ(s.kind, plat::ChartKind::Column);
    EXPECT_FALSE(s.valuesOnShapes);
  }
  // Average without grouping plots every row as it is.
  plat::ChartSpec rows = chartSpecOf(request("5"), "");
  // Calculation 5 neither merges nor sorts: Volvo stays twice, in the order in which the rows were
  // appended.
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
    // No value means that the series carries no colour of its own, which differs from carrying
    // black.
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
      // Text without tags, empty tags and tags in another letter case leave the request's settings.
      {"Pie, legend at the bottom", plat::ChartKind::Column, plat::LegendPosition::Right, std::nullopt, false, "SUM Price"},
      {"<LegendPosition></LegendPosition><ValueTitle></ValueTitle><ShowValues></ShowValues>", plat::ChartKind::Column,
       plat::LegendPosition::Right, std::nullopt, false, "SUM Price"},
      {"<charttype>1</charttype><VALUETITLE>Dollars</VALUETITLE><showvalues>Yes</showvalues>", plat::ChartKind::Column,
       plat::LegendPosition::Right, std::nullopt, false, "SUM Price"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // A start colour holds red in its lowest byte and blue in its highest: 16711680 is 255 *
    // 65536, so it gives blue 255 and red 0. Colour type 1 without a start colour gives pure red.
    plat::ChartSpec s = chartSpecOf(request("2"), c.options);
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.legend, c.legend);
    // Presence is compared first and ends the test on a mismatch, because the lines below read
    // through the optional.
    ASSERT_EQ(s.series[0].color.has_value(), c.colour.has_value());
    if (c.colour) {
      // Blue and red are the two parts that would change places if the bytes were read in the
      // opposite order.
      EXPECT_EQ(s.series[0].color->blue, c.colour->blue);
      EXPECT_EQ(s.series[0].color->red, c.colour->red);
    }
    EXPECT_EQ(s.valuesOnShapes, c.values);
    EXPECT_EQ(s.valueTitle, c.valueTitle);
  }
  // Titles are data: written by the editor with their markup as entities, drawn as typed.
  model::ChartOptions typed;
  // The text holds both a tag's opening sign and an ampersand, so it survives the round trip only
  // if writer and reader agree on the entities.
  typed.categoryTitle = "A<B & C";
  EXPECT_EQ(chartSpecOf(request("2"), model::chartOptionsText(typed)).categoryTitle, "A<B & C");
}

TEST_F(ChartBuilder, RunWritesTheRequestsImageReplacingAnOlderOne) {
  result();
  { std::ofstream(dir.file("SOLD.JPG")) << "old"; }
  // The builder takes the options from this public variable; the call below passes nothing but the
  // request.
  rt::current().names().declarePublic("cal_chart");
  rt::current().names().assign("cal_chart", rt::Value::text("<ColorType>1</ColorType><StartColor>255</StartColor>"));
  ASSERT_TRUE(query::runServices().vxbldchart) << "the builder registers itself with the run";
  query::runServices().vxbldchart(request("2"));
  EXPECT_TRUE(host->shown().empty());
  // The older file holds plain text that does not decode as JPEG, so a valid image here proves
  // that it was replaced.
  QImage image(QString::fromStdString(dir.file("SOLD.JPG")), "JPEG");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(600, 425));
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QColor p = image.pixelColor(x, y);
      // JPEG is lossy and blurs edges, so near-red pixels are accepted instead of exactly 255, 0,
      // 0. The comparison adds 1 or 0.
      red += p.red() > 200 && p.green() < 60 && p.blue() < 60;
    }
  // The image has 600 * 425 = 255000 pixels, so the limit is below one percent of it: enough to
  // rule out stray specks without fixing the bars' size.
  EXPECT_GT(red, 2000) << "the bars in the asked colour";
  EXPECT_EQ(rt::session().current().alias(), "OTHER") << "the selected table is selected again";
}

TEST_F(ChartBuilder, ErrorsAnswerTheirReasonAndLeaveNoNewImage) {
  struct Case {
    const char* what;
    // The order of the cases matters: the first needs SOLD to be absent, the second creates it,
    // and the code after the loop empties that same table.
    bool haveResult;
    const char* field;
  } cases[] = {
      {"no result open", false, "price"},
      {"a field the result lacks", true, "nosuch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.haveResult && !rt::session().find("SOLD")) result();
    host->clearShown();
    query::ChartRequest r = request("2");
    r.yField = c.field;
    // The builder returns the reason for a failure as text; an empty string means success.
    EXPECT_FALSE(vxbldchart(r).empty());
    EXPECT_TRUE(host->shown().empty()) << "nobody answers a scripted run";
    EXPECT_FALSE(fs::exists(dir.file("SOLD.JPG")));
  }
  // An empty result draws nothing and says so; no image is written.
  rt::session().byAlias("SOLD").zap();
  // The table is still open with its columns but has no rows, so this is a different path from the
  // case without a result.
  EXPECT_FALSE(vxbldchart(request("2")).empty());
  EXPECT_FALSE(fs::exists(dir.file("SOLD.JPG")));
}

// Chart type 0 draws no chart: the earlier run's image goes and no error is raised, also without a
// result to draw from. An empty type in the options keeps the request's.
TEST_F(ChartBuilder, TypeZeroLeavesNoImage) {
  result();
  struct Case {
    const char* options;
    // Whether SOLD.JPG exists after the run; an older one is put there before each case.
    bool image;
  } cases[] = {
      {"<ChartOptions><ChartType>0</ChartType></ChartOptions>", false},
      {"<ChartOptions><ChartType></ChartType></ChartOptions>", true},
  };
  rt::current().names().declarePublic("cal_chart");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    { std::ofstream(dir.file("SOLD.JPG")) << "old"; }
    rt::current().names().assign("cal_chart", rt::Value::text(c.options));
    // Both cases succeed: drawing no chart on request is not an error.
    EXPECT_EQ(vxbldchart(request("2")), "");
    ASSERT_EQ(fs::exists(dir.file("SOLD.JPG")), c.image);
    if (c.image) {
      // Existence alone would prove nothing, as the older text file has the same name; it must now
      // decode as an image.
      EXPECT_FALSE(QImage(QString::fromStdString(dir.file("SOLD.JPG")), "JPEG").isNull());
    }
  }
  // With SOLD closed, the same request with a drawable type is an error, as the test above shows.
  // Type 0 must therefore be settled before the result is looked for.
  rt::session().close(rt::session().byAlias("SOLD").number());
  rt::current().names().assign("cal_chart", rt::Value::text("<ChartType>0</ChartType>"));
  EXPECT_EQ(vxbldchart(request("2")), "");
  EXPECT_TRUE(host->shown().empty());
}

// The value axis is labelled by the options' number picture, as TRANSFORM writes a number; without one
// by the builder's own, two decimals with thousands separators.
TEST_F(ChartBuilder, ScaleLegendPicturesTheValueAxis) {
  rt::WorkArea& a = rt::session().createCursor("SOLD", {fd("MAKE", 'C', 10), fd("PRICE", 'N', 10, 2)});
  // The pairs deduce their first type as a plain character pointer, so names of different length
  // can share one list. The price of 12000 makes the axis run past the tick at 10000 that is
  // checked below.
  for (const auto& [make, price] : {std::pair{"Volvo", 12000.0}, std::pair{"Audi", 4500.0}}) {
    a.appendBlank();
    a.replace(std::vector<std::pair<int, rt::Value>>{{0, rt::Value::text(make)}, {1, rt::Value::number(price, 10, 2)}});
  }
  struct Case {
    const char* options;
    const char *label, *zero;  // of the ticks at 10000 and at 0
    // Counted from the picture's digits after the point: 999,999.9 gives 1, 99999 gives 0, and the
    // builder's own picture gives 2.
    int decimals;               // of the values on the shapes
  } cases[] = {
      {"<ScaleLegend>999,999.9</ScaleLegend>", "10,000.0", "0.0", 1},
      {"", "10,000.00", "0.00", 2},
      {"<ScaleLegend></ScaleLegend>", "10,000.00", "0.00", 2},
      {"<ScaleLegend>99999</ScaleLegend>", "10000", "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const plat::ChartSpec chart = chartSpecOf(request("2"), c.options);
    const plat::ValueScale scale = plat::valueScale(chart);
    // Ticks and labels run in parallel, so a tick's position also finds its label.
    ASSERT_EQ(scale.ticks.size(), scale.labels.size());
    auto at = std::find(scale.ticks.begin(), scale.ticks.end(), 10000.0);
    // Without the tick the iterator would be the end, and the label lookup below would read past
    // the list.
    ASSERT_NE(at, scale.ticks.end()) << "round ticks";
    EXPECT_EQ(scale.labels[static_cast<size_t>(at - scale.ticks.begin())], c.label);
    EXPECT_EQ(scale.ticks.front(), 0.0);
    EXPECT_EQ(scale.labels.front(), c.zero);
    // The top of the scale must reach the largest total, or Volvo's bar would be cut off.
    EXPECT_GE(scale.high, 12000);
    EXPECT_EQ(chart.valueDecimals, c.decimals);
  }
}

}  // namespace
}  // namespace exchange
