// Charts drawn with Qt Charts on the offscreen platform: the saved image has the asked size and shows a
// chart, every kind draws, and bad requests are refused with a clear error.

#include "platform/chart.h"

#include "platform/chartscale.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <algorithm>
#include <filesystem>
#include <set>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "../runtime/table/tempdir.h"

namespace plat {
namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "kv_tests_platform";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *a;
}

ChartSpec quarters(ChartKind kind) {
  ChartSpec s;
  s.kind = kind;
  s.title = "Sales by quarter";
  s.subtitle = "Region = West";
  s.categoryTitle = "Quarter";
  s.valueTitle = "Amount";
  s.categories = {"Q1", "Q2", "Q3", "Q4"};
  s.series = {{"2023", {120, 80, 150, 60}, Rgb{200, 30, 30}}, {"2024", {90, 110, 70, 130}, std::nullopt}};
  s.valuesOnShapes = true;
  return s;
}

// How many pixels differ from white, and how many distinct colours the image holds.
struct Ink {
  int64_t marked = 0;
  size_t colours = 0;
};
Ink inkOf(const QImage& image) {
  Ink ink;
  std::set<QRgb> seen;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QRgb p = image.pixel(x, y) | 0xFF000000;
      if (p != 0xFFFFFFFF) ++ink.marked;
      seen.insert(p);
    }
  ink.colours = seen.size();
  return ink;
}

class ChartTest : public ::testing::Test {
 protected:
  QApplication& qapp_ = app();
  rt::TestRuntime t_;
  rt::testing::TempDir dir_;
};

TEST_F(ChartTest, SavedImageHasTheAskedSizeAndShowsTheSeries) {
  ChartSpec s = quarters(ChartKind::Column);
  s.width = 640, s.height = 360;
  std::string file = dir_.file("sales.png");
  Chart(s).save(file);
  QImage back(QString::fromStdString(file));
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.width(), 640);
  EXPECT_EQ(back.height(), 360);
  Ink ink = inkOf(back);
  EXPECT_GT(ink.marked, 640 * 360 / 20) << "the bars cover a good part of the picture";
  EXPECT_GT(ink.colours, 20u) << "text, axes and two series";
  // The first series keeps the colour it asked for.
  int red = 0;
  for (int y = 0; y < back.height(); ++y)
    for (int x = 0; x < back.width(); ++x) red += back.pixel(x, y) == qRgb(200, 30, 30);
  EXPECT_GT(red, 1000);

  std::string jpeg = dir_.file("sales.JPG");
  s.width = 600, s.height = 425;
  Chart(s).save(jpeg);
  QImage photo(QString::fromStdString(jpeg), "JPEG");
  ASSERT_FALSE(photo.isNull());
  EXPECT_EQ(photo.size(), QSize(600, 425));
  EXPECT_GT(inkOf(photo).marked, 600 * 425 / 20);
}

TEST_F(ChartTest, EveryKindDraws) {
  for (int k = 0; k <= static_cast<int>(ChartKind::Pie3D); ++k) {
    auto kind = static_cast<ChartKind>(k);
    SCOPED_TRACE(std::string(chartKindName(kind)));
    ChartSpec s = quarters(kind);
    s.tooltips = true, s.gradient = k % 2 == 0;
    QImage image = Chart(s).image();
    EXPECT_EQ(image.size(), QSize(600, 425));
    EXPECT_GT(inkOf(image).marked, 600 * 425 / 40);
  }
}

// The value axis spans what each kind draws, from zero, with round ticks; labels follow the picture.
TEST_F(ChartTest, TheValueAxisSpansWhatTheKindDraws) {
  struct Case {
    ChartKind kind;
    double lowest;  // one value of the first series replaced by it
    double low, high;
    size_t ticks;
  } cases[] = {
      {ChartKind::Column, 120, 0, 150, 4},          // 0, 50, 100, 150
      {ChartKind::StackedColumn, 120, 0, 300, 4},   // the highest stack is 220
      {ChartKind::FullStackedBar, 120, 0, 100, 6},  // shares of each category
      {ChartKind::PairedBars, 120, -150, 150, 5},   // as far on both sides
      {ChartKind::Line, -40, -100, 200, 4},         // room around the lowest and highest points
      {ChartKind::Pie, 120, 0, 1, 0},               // no axis
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(chartKindName(c.kind)));
    ChartSpec s = quarters(c.kind);
    s.series[0].values[0] = c.lowest;
    s.valuePicture = "9,999.9";
    const ValueScale scale = valueScale(s);
    EXPECT_EQ(scale.ticks.size(), c.ticks);
    if (c.ticks == 0) continue;
    EXPECT_EQ(scale.low, c.low);
    EXPECT_EQ(scale.high, c.high);
    EXPECT_EQ(scale.ticks.front(), scale.low);
    EXPECT_EQ(scale.ticks.back(), scale.high);
    ASSERT_EQ(scale.labels.size(), scale.ticks.size());
    EXPECT_EQ(scale.labels.back(), valueLabel(scale.high, s));
    EXPECT_NE(scale.labels.back().find(".0"), std::string::npos) << scale.labels.back();
  }
  // Nothing but zeros still gives an axis to draw.
  ChartSpec zeros = quarters(ChartKind::Column);
  for (ChartSeries& se : zeros.series) std::fill(se.values.begin(), se.values.end(), 0.0);
  const ValueScale flat = valueScale(zeros);
  EXPECT_EQ(flat.low, 0);
  EXPECT_GT(flat.high, 0);
  EXPECT_EQ(flat.labels.front(), "0.00") << "two decimals without a picture";
}

// The legend's font shrinks until every entry fits; a row that fits at no size becomes a column at the right.
TEST(ChartLegend, EveryEntryFitsTheRoomTheChartLeaves) {
  // Texts 30 pixels wide and 12 high at 10 points, in proportion at other sizes.
  auto measure = [](double points) { return TextExtent{3.0 * points, 1.2 * points}; };
  const struct Case {
    LegendPosition asked;
    size_t entries;
    double width, height;
    LegendPosition side;
    double points;
  } cases[] = {
      {LegendPosition::Right, 5, 560, 355, LegendPosition::Right, 10},     // 5 x 20 + 20 fits as it is
      {LegendPosition::Left, 16, 560, 300, LegendPosition::Left, 7.5},     // 16 x 17 + 20 = 292
      {LegendPosition::Right, 40, 560, 355, LegendPosition::Right, 6},     // too many for any size
      {LegendPosition::Bottom, 10, 560, 355, LegendPosition::Bottom, 9},   // 10 x 53.8 + 20 = 558
      {LegendPosition::Top, 14, 560, 355, LegendPosition::Right, 10},      // no row holds 14: a column
      {LegendPosition::None, 12, 560, 355, LegendPosition::None, 10},
  };
  for (const Case& c : cases) {
    const LegendFit fit = fitLegend(c.asked, c.entries, 10, c.width, c.height, measure);
    EXPECT_EQ(fit.position, c.side) << c.entries;
    EXPECT_DOUBLE_EQ(fit.pointSize, c.points) << c.entries;
  }
}

// The rows of ink down the right fifth of an image: one per entry of a legend at the right.
int inkedRowRuns(const QImage& image) {
  int runs = 0;
  bool inRun = false;
  for (int y = 0; y < image.height(); ++y) {
    bool inked = false;
    for (int x = image.width() * 4 / 5; x < image.width() && !inked; ++x) inked = qGray(image.pixel(x, y)) < 200;
    if (inked && !inRun) ++runs;
    inRun = inked;
  }
  return runs;
}

TEST_F(ChartTest, APieOfManySlicesShowsItsWholeLegend) {
  ChartSpec s;
  s.kind = ChartKind::Pie;
  s.title = "Sales by month";
  ChartSeries amounts{"Amount", {}, std::nullopt};
  for (int i = 1; i <= 17; ++i) {
    s.categories.push_back("Month " + std::to_string(i));
    amounts.values.push_back(10 + i);
  }
  s.series = {amounts};
  EXPECT_EQ(inkedRowRuns(Chart(s).image()), 17) << "the last month too";
}

// Fourteen makes' totals of up to ten million, as a grouped summary's chart draws them: laid out at the
// image's size, every axis label is written whole, the amount axis keeps every tick's label, and the values
// on the bars are dark whole numbers at their ends, upright on columns.
TEST_F(ChartTest, ManyLargeValuesStayReadable) {
  ChartSpec s;
  s.title = "Total Sale Amount by Make";
  s.categoryTitle = "Make";
  s.valuePicture = "999,999,999.99";
  s.valuesOnShapes = true;
  ChartSeries totals{"Sum of Sale Amount", {}, std::nullopt};
  const char* makes[] = {"Alfa Romeo", "Audi", "BMW", "Citroen", "Fiat", "Ford", "Honda",
                         "Mazda", "Peugeot", "Renault", "Skoda", "Toyota", "Volkswagen", "Volvo"};
  for (size_t i = 0; i < std::size(makes); ++i) {
    s.categories.push_back(makes[i]);
    totals.values.push_back(2241510.0 + 631000.5 * static_cast<double>(i) + 0.001);
  }
  s.series = {totals};
  for (ChartKind kind : {ChartKind::Bar, ChartKind::Column}) {
    SCOPED_TRACE(std::string(chartKindName(kind)));
    s.kind = kind;
    QChartView* view = Chart(s).view();
    view->resize(s.width, s.height);
    view->grab();  // lays the chart out at its size, and again once labels that would be cut stand upright
    QApplication::processEvents();
    view->grab();
    const size_t ticks = valueScale(s).ticks.size();
    ASSERT_GE(ticks, 3u);
    for (QAbstractAxis* axis : view->chart()->axes()) {
      EXPECT_FALSE(axis->labelsTruncated()) << axis->titleText().toStdString() << " " << axis->labelsAngle() << " "
                                            << (qobject_cast<QCategoryAxis*>(axis) ? "values" : "categories");
      if (auto* amounts = qobject_cast<QCategoryAxis*>(axis)) {
        EXPECT_EQ(static_cast<size_t>(amounts->categoriesLabels().size()), ticks) << "no tick loses its label";
      }
    }
    auto* bars = qobject_cast<QAbstractBarSeries*>(view->chart()->series().front());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->labelsPosition(), QAbstractBarSeries::LabelsOutsideEnd);
    EXPECT_EQ(bars->labelsAngle(), kind == ChartKind::Column ? -90 : 0);
    EXPECT_GE(bars->labelsPrecision(), 10) << "whole numbers, not 1.04443e+07";
    EXPECT_TRUE(view->chart()->localizeNumbers());
    EXPECT_EQ(view->chart()->locale().groupSeparator(), ",");
    QBarSet* set = bars->barSets().front();
    EXPECT_LT(qGray(set->labelColor().rgb()), 100) << "dark digits, not white ones over the bars";
    EXPECT_DOUBLE_EQ(set->at(0), 2241510.0) << "as the picture rounds it";
    delete view;
  }
}

TEST_F(ChartTest, ShownInAWindowOfItsOwnOrOnTheCallers) {
  ChartSpec s = quarters(ChartKind::Pie);
  QWidget* window = Chart(s).show();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
  window->close();
  QWidget host;
  QChartView* view = Chart(quarters(ChartKind::Line)).view(&host);
  EXPECT_EQ(view->parentWidget(), &host);
  EXPECT_NE(view->chart(), nullptr);
}

TEST_F(ChartTest, BadRequestsAreRefusedAndLeaveNoFile) {
  struct Case {
    const char* what;
    std::function<void(ChartSpec&)> change;
    std::string file;
  } cases[] = {
      {"another image kind", [](ChartSpec&) {}, "chart.gif"},
      {"no categories", [](ChartSpec& s) { s.categories.clear(); }, "chart.png"},
      {"no series", [](ChartSpec& s) { s.series.clear(); }, "chart.png"},
      {"an unknown kind", [](ChartSpec& s) { s.kind = static_cast<ChartKind>(99); }, "chart.png"},
      {"no pixels", [](ChartSpec& s) { s.width = 0; }, "chart.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChartSpec s = quarters(ChartKind::Column);
    c.change(s);
    std::string file = dir_.file(c.file);
    try {
      Chart(s).save(file);
      ADD_FAILURE() << "no error";
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), rt::err::InvalidArgument);
      EXPECT_FALSE(e.message().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  // A folder that does not exist.
  EXPECT_THROW(Chart(quarters(ChartKind::Column)).save(dir_.file("none/chart.png")), rt::Error);
}

TEST_F(ChartTest, DataComesFromTheVisibleRecordsOfAnArea) {
  auto fd = [](const char* name, char type, int width, int dec = 0) {
    rt::FieldDef f;
    f.name = name, f.type = type, f.width = width, f.decimals = dec, f.nullable = true;
    return f;
  };
  rt::WorkArea& a = rt::session().createCursor("t", {fd("MONTH", 'D', 8), fd("SALES", 'N', 8, 2), fd("COSTS", 'N', 8, 2), fd("NOTE", 'C', 4)});
  struct Row {
    int day;
    double sales;  // < 0: null
    double costs;
  } rows[] = {{1, 10.5, 4}, {2, -1, 5}, {3, 7.25, 6}};
  for (const Row& r : rows) {
    a.appendBlank();
    a.replace(std::vector<std::pair<int, rt::Value>>{{0, rt::Value::date(rt::julianFromYmd(2024, r.day, 1))},
                                                     {1, r.sales < 0 ? rt::Value::null(rt::Type::Number) : rt::Value::number(r.sales, 8, 2)},
                                                     {2, rt::Value::number(r.costs, 8, 2)},
                                                     {3, rt::Value::text("x")}});
  }
  a.goTo(3);
  a.deleteRecord();  // a deleted record stays out while SET DELETED is on
  rt::current().sets().deleted = true;
  ChartSpec s;
  readChartData(s, a, " month ", {"sales", "COSTS"}, {"Total Sales"});
  EXPECT_EQ(s.categories, (std::vector<std::string>{"2024-01-01", "2024-02-01"}));
  ASSERT_EQ(s.series.size(), 2u);
  EXPECT_EQ(s.series[0].name, "Total Sales");
  EXPECT_EQ(s.series[1].name, "COSTS") << "a series without a name is named by its field";
  EXPECT_EQ(s.series[0].values, (std::vector<double>{10.5, 0}));
  EXPECT_EQ(s.series[1].values, (std::vector<double>{4, 5}));
  EXPECT_EQ(rt::testing::errorOf([&] { readChartData(s, a, "MONTH", {"PROFIT"}); }), rt::err::VariableNotFound);
}

}  // namespace
}  // namespace plat
