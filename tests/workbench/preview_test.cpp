// The live preview: the arrangement of its bands as one table, the model of a request and what the report
// engine draws of it over sample rows, and the widgets: partial redraw, the sample read only when the
// statement changes, the highlight and the double click.

#include "workbench/cntpreview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <map>

#include "../model/requestfixture.h"
#include "../ui/uitest.h"
#include "model/crqstfilter.h"
#include "model/crqstitem.h"
#include "model/crqstsorts.h"
#include "runtime/expr/chars.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "ui/designerbases.h"
#include "workbench/previewlayout.h"
#include "workbench/previewsample.h"

namespace workbench {
namespace {

using model::testing::t;

// ---- arrangement ----

struct Tops {
  std::map<std::string, int> top;  // visible bands only
  int height = 0;
};

Tops arranged(const std::string& outputType, int sorts) {
  ArrangeInput in;
  in.width = 750;
  in.height = 400;
  in.windowHeight = 600;
  in.outputType = outputType;
  in.title = 40, in.filters = 20, in.sorts = 20, in.pageHeader = 30, in.detail = 20, in.summary = 25, in.pageFooter = 20;
  for (int n = 1; n <= sorts; ++n) in.groupHeaders.push_back(18), in.groupFooters.push_back(22);
  const Arrangement a = arrangeBands(in);
  Tops out;
  out.height = a.height;
  auto put = [&](const std::string& name, const BandPlace& p) {
    if (p.placed && p.visible) out.top[name] = p.top;
  };
  put("Title", a.title), put("Filters", a.filters), put("Sorts", a.sorts), put("PageHeader", a.pageHeader);
  put("Detail", a.detail), put("Summary", a.summary), put("PageFooter", a.pageFooter);
  for (size_t i = 0; i < a.groupHeaders.size(); ++i) {
    put("H" + std::to_string(i + 1), a.groupHeaders[i]);
    put("F" + std::to_string(i + 1), a.groupFooters[i]);
  }
  return out;
}

TEST(PreviewArrangement, BandTopsByOutputTypeAndSortCount) {
  // Title 1..41, filters 42..62, sorts 63..83; heights: page header 30, detail 20, group header 18,
  // group footer 22, summary 25.
  struct Case {
    const char* what;
    const char* outputType;
    int sorts;
    std::map<std::string, int> tops;
  } cases[] = {
      {"no sorts", "Report-Columns", 0,
       {{"Title", 1}, {"Filters", 42}, {"Sorts", 63}, {"PageHeader", 84}, {"Detail", 115}, {"Summary", 150},
        {"PageFooter", 175}}},
      {"three sorts", "Report-Columns", 3,
       {{"Title", 1}, {"Filters", 42}, {"Sorts", 63}, {"PageHeader", 84}, {"H1", 115}, {"H2", 138}, {"H3", 161},
        {"Detail", 184}, {"F3", 219}, {"F2", 241}, {"F1", 263}, {"Summary", 285}, {"PageFooter", 310}}},
      {"master/detail with group headings", "Report-Master/Detail-Group Headings", 2,
       {{"Title", 1}, {"Filters", 42}, {"Sorts", 63}, {"H1", 84}, {"H2", 103}, {"PageHeader", 122},
        {"Detail", 153}, {"F1", 188}, {"Summary", 210}, {"PageFooter", 235}}},
      {"form fill", "Form", 0, {{"Title", 1}, {"Detail", 42}}},
  };
  for (const Case& c : cases) {
    const Tops got = arranged(c.outputType, c.sorts);
    EXPECT_EQ(got.top, c.tops) << c.what;
  }
  // A form's detail band takes the preview's full width and the rest of its height.
  ArrangeInput form;
  form.width = 750, form.height = 500, form.outputType = "Form", form.title = 40;
  const Arrangement f = arrangeBands(form);
  EXPECT_EQ(f.detail.left, 0);
  EXPECT_EQ(f.detail.width, 750);
  EXPECT_EQ(f.detail.height, 500 - 41);
  EXPECT_EQ(f.title.width, 740);
  // The preview grows to the page footer's bottom; with two sorts and a preview taller than its window it
  // first shrinks to ten summary bands.
  EXPECT_EQ(arranged("Report-Columns", 3).height, 400);
  ArrangeInput tall;
  tall.height = 2000, tall.windowHeight = 600, tall.summary = 25, tall.groupHeaders = {18, 18}, tall.groupFooters = {22, 22};
  EXPECT_EQ(arrangeBands(tall).height, 250);
}

// ---- drawing ----

rt::ResultSet sampleRows() {
  rt::ResultSet rs;
  rs.columns = {{"MAKE", 'C', 10, 0, false}, {"PRICE", 'N', 10, 2, false}};
  const std::pair<const char*, double> rows[] = {{"Audi", 31250.5}, {"Audi", 18999}, {"Fiat", 9800.25}, {"Saab", 21000}};
  for (const auto& [make, price] : rows)
    rs.rows.push_back({rt::Value::text(make), rt::Value::number(price, 10, 2)});
  return rs;
}

PreviewItem value(int column, const char* stored, const char* picture = "", int total = 0) {
  PreviewItem it;
  it.kind = PreviewItem::Kind::Value;
  it.column = column, it.text = stored, it.picture = picture, it.total = total;
  it.x = 5 + 100 * (column - 1), it.w = 95, it.h = 16;
  return it;
}

// A report of makes and prices, grouped by make, with the price summed per make and in all.
PreviewLayout makesAndPrices(const char* pricePicture = "999,999.99") {
  PreviewLayout m;
  m.outputType = "Report-Columns";
  m.sortCount = 1;
  m.columnCount = 2;
  auto band = [&](const char* name, const char* cls, std::vector<PreviewItem> items) {
    PreviewBand b;
    b.name = name, b.className = cls, b.height = 20, b.items = std::move(items);
    if (std::string(cls).starts_with("cntgroup")) b.sortLine = b.position = 1, b.breakExpr = "#1";
    m.bands.push_back(std::move(b));
  };
  PreviewItem heading;
  heading.text = "Make";
  PreviewItem hiddenNote;
  hiddenNote.text = "(hidden)";
  hiddenNote.hidden = true;
  band("Title", "cntreptitle", {heading});
  band("PageHeader", "cntpageheader", {heading, hiddenNote});
  band("Detail", "cntdetail", {value(1, "Ford"), value(2, "12,345.00", pricePicture)});
  band("Summary", "cntrepsummary", {value(2, "5,432", pricePicture, 2)});
  band("cntGroupHeader1", "cntgroupheader", {value(1, "Ford")});
  band("cntGroupFooter1", "cntgroupfooter", {value(2, "5,432", pricePicture, 2)});
  return m;
}

TEST(PreviewDrawing, BandsShowTheFirstPrintingOfTheSampleOrTheStoredTexts) {
  rt::TestRuntime run;
  const PreviewLayout m = makesAndPrices();
  const rt::ResultSet rows = sampleRows();
  const rpt::Document doc = drawPreview(m, &rows);
  double sum = 0, audi = 0;
  for (const auto& r : rows.rows) {
    sum += r[1].asNumber();
    if (r[0].asString().starts_with("Audi")) audi += r[1].asNumber();
  }
  char total[32], first[32];
  std::snprintf(total, sizeof total, "%.2f", sum);
  EXPECT_EQ(total, std::string("81049.75")) << "the fixture's own sum";
  std::snprintf(first, sizeof first, "%.2f", audi);
  struct Case {
    const char* band;
    std::vector<std::string> texts;
  } cases[] = {
      {"Detail", {"Audi", " 31,250.50"}},
      {"cntGroupHeader1", {"Audi"}},
      {"cntGroupFooter1", {" 50,249.50"}},
      {"Summary", {" 81,049.75"}},
      {"PageHeader", {"Make", "(hidden)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(shownTexts(*m.band(c.band), doc), c.texts) << c.band;
  EXPECT_EQ(first, std::string("50249.50"));

  // Without a sample every item shows its stored text.
  const rpt::Document stored = drawPreview(m, nullptr);
  EXPECT_EQ(shownTexts(*m.band("Detail"), stored), (std::vector<std::string>{"Ford", "12,345.00"}));
  EXPECT_EQ(shownTexts(*m.band("Summary"), stored), (std::vector<std::string>{"5,432"}));

  // A picture that cannot format the value: the engine's own text, and the band still draws.
  const PreviewLayout odd = makesAndPrices("@! XX");
  const rpt::Document oddDoc = drawPreview(odd, &rows);
  EXPECT_EQ(shownTexts(*odd.band("Detail"), oddDoc).size(), 2u);
  EXPECT_EQ(shownTexts(*odd.band("Detail"), oddDoc)[0], "Audi");
}

TEST(PreviewDrawing, ChangedBandsAreTheOnesWhoseItemsDiffer) {
  PreviewLayout a = makesAndPrices(), b = a;
  EXPECT_TRUE(b.changedBands(a).empty());
  b.bands[1].items[0].text = "Make of car";
  EXPECT_EQ(b.changedBands(a), (std::vector<std::string>{"PageHeader"}));
  b = a;
  b.bands.pop_back();
  EXPECT_EQ(b.changedBands(a), (std::vector<std::string>{"cntGroupFooter1"}));
}

// ---- the widgets ----

class PreviewTest : public model::testing::RequestFixture {
 protected:
  PreviewTest() {
    ui::testing::offscreenApp();
    requests({{{"rq_name", model::testing::text("CARS")},
               {"rq_fldvars", model::testing::text(model::testing::columnGroup(
                                                       {{"Make", "make", t("")}, {"Price", "price", t("")}})
                                                       .c_str())}}});
    request = load();
  }
  // A fake query engine: the statement is the request's column and filter count; reads are counted.
  PreviewSample::Engine counting() {
    PreviewSample::Engine e;
    e.statement = [this] {
      return "SELECT " + std::to_string(request->columns()->Count()) + " WHERE " +
             std::to_string(request->filters()->Count());
    };
    e.read = [this] {
      ++reads;
      query::Sample s;
      s.error = "no data here";
      return s;
    };
    return e;
  }
  std::shared_ptr<model::orequest> request;
  int reads = 0;
};

TEST_F(PreviewTest, ARequeryRemakesOnlyTheBandsThatChanged) {
  cntpreview preview(nullptr, counting());
  preview.resize(750, 400);
  preview.Requery(request);
  ASSERT_NE(preview.band("PageHeader"), nullptr);
  // The item widgets of every band, watched: a band drawn anew deletes its old ones.
  using Watched = std::map<std::string, std::vector<QPointer<QWidget>>>;
  auto widgets = [&] {
    Watched out;
    for (cntpreviewband* b : preview.bandsInOrder())
      for (QWidget* w : b->itemWidgets()) out[b->objectName().toStdString()].emplace_back(w);
    return out;
  };
  auto alive = [](const std::vector<QPointer<QWidget>>& ws) {
    return std::all_of(ws.begin(), ws.end(), [](const QPointer<QWidget>& w) { return !w.isNull(); });
  };
  const Watched before = widgets();
  ASSERT_FALSE(before.at("PageHeader").empty());

  request->columns()->column(1)->setProperty("Header1", t("Car make"));
  preview.Requery(nullptr);
  // The widgets of the last drawing go once the redraw's event is handled.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (const auto& [name, items] : before) {
    if (name == "Summary") continue;  // its totals' labels are made again at each of its requeries
    if (name == "PageHeader") EXPECT_FALSE(alive(items)) << "the page header is drawn anew";
    else EXPECT_TRUE(alive(items)) << name << " keeps its widgets";
  }
  const Watched afterHeading = widgets();

  // A sort line adds its two group bands; the title, filter and page footer bands keep their widgets.
  ASSERT_TRUE(request->sorts()->additem("Make"));
  preview.Requery(nullptr);
  ASSERT_NE(preview.band("cntGroupHeader1"), nullptr);
  ASSERT_NE(preview.band("cntGroupFooter1"), nullptr);
  for (const char* kept : {"Title", "Filters", "PageFooter"}) EXPECT_TRUE(alive(afterHeading.at(kept))) << kept;
  cntpreviewband* header = preview.band("cntGroupHeader1");
  EXPECT_EQ(header->sortLine, 1);
  EXPECT_EQ(header->nPage, 4);
  preview.Requery(nullptr);
  EXPECT_EQ(preview.band("cntGroupHeader1"), header) << "an unchanged group band is kept";

  // Removing the last sort line leaves no band of it.
  ASSERT_TRUE(request->sorts()->remove(rt::Value::number(1)));
  preview.Requery(nullptr);
  EXPECT_EQ(preview.band("cntGroupHeader1"), nullptr);
  EXPECT_EQ(preview.band("cntGroupFooter1"), nullptr);
  EXPECT_EQ(preview.findChildren<cntpreviewband*>().size(), std::size(kFixedBands));
}

// In a summary request each sample row is a group, so a column of counts adds up its groups' counts: the
// grand total is the number of rows the groups hold, as the report prints it, not the number of groups; a
// summed column adds up too.
TEST_F(PreviewTest, ASummarysGrandTotalsAddUpItsGroupsCountsAndSums) {
  request->setProperty("RequestType", t("Summary"));
  request->setProperty("OutputType", t("Report-Columns"));
  ASSERT_TRUE(request->columns()->additem("Item Count", false, "Count"));
  ASSERT_TRUE(request->columns()->additem("Price", false, "Sum"));
  const PreviewLayout m = PreviewLayout::fromRequest(*request, 750, false);
  rt::ResultSet groups;
  groups.columns = {{"MAKE", 'C', 10, 0, false}, {"PRICE", 'N', 10, 2, false}, {"ITEM_COUNT", 'N', 10, 0, false},
                    {"SUM_PRICE", 'N', 12, 2, false}};
  const std::tuple<const char*, int, double> rows[] = {{"Audi", 313, 6377260}, {"Fiat", 297, 2241510}};
  for (const auto& [make, count, sum] : rows)
    groups.rows.push_back({rt::Value::text(make), rt::Value::number(0, 10, 2), rt::Value::number(count, 10, 0),
                           rt::Value::number(sum, 12, 2)});
  const rpt::Document doc = drawPreview(m, &groups);
  ASSERT_NE(m.band("Summary"), nullptr);
  std::vector<std::string> totals;
  for (const std::string& s : shownTexts(*m.band("Summary"), doc)) totals.push_back(std::string(rt::chars::trim(s)));
  EXPECT_NE(std::find(totals.begin(), totals.end(), "610"), totals.end()) << ::testing::PrintToString(totals);
  EXPECT_NE(std::find(totals.begin(), totals.end(), "8618770.00"), totals.end()) << ::testing::PrintToString(totals);
}

// A grouped request: the grand totals band shows the sum of the sample rows the preview draws, and keeps
// showing it when the preview is requeried without a change (as after a dialog closes).
TEST_F(PreviewTest, TheGrandTotalsAreTheSampleRowsSumAfterEveryRequery) {
  request->columns()->column(2)->setProperty("Subtotal", t("Yes"));
  ASSERT_TRUE(request->sorts()->additem("Make"));
  PreviewSample::Engine e = counting();
  e.read = [this] {
    ++reads;
    rt::ResultSet rs;
    rs.columns = {{"MAKE", 'C', 10, 0, false}, {"PRICE", 'N', 10, 2, false}};
    const std::pair<const char*, double> rows[] = {{"Audi", 100.25}, {"Audi", 200}, {"Fiat", 50}};
    for (const auto& [make, price] : rows) rs.rows.push_back({rt::Value::text(make), rt::Value::number(price, 10, 2)});
    rt::deliverCursor(query::kSampleAlias, std::move(rs));
    query::Sample s;
    s.ok = true;
    return s;
  };
  cntpreview preview(nullptr, e);
  preview.resize(750, 500);
  preview.Requery(request);
  auto caption = [&](const char* band) {
    auto* total = preview.band(band)->findChild<ui::lblvxbase*>("lblasum2");
    return total ? std::string(rt::chars::trim(total->Caption())) : std::string("(none)");
  };
  EXPECT_EQ(caption("Summary"), "350.25");
  for (int i = 0; i < 2; ++i) {
    preview.Requery(nullptr);
    emit preview.tmrRefresh->timer();
    EXPECT_EQ(caption("Summary"), "350.25") << "requery " << i;
  }
  EXPECT_EQ(reads, 1);
}

TEST_F(PreviewTest, TheSampleIsReadOnlyWhenTheStatementChanges) {
  cntpreview preview(nullptr, counting());
  preview.resize(750, 400);
  preview.Requery(request);
  EXPECT_TRUE(preview.tmrRefresh->enabled());
  emit preview.tmrRefresh->timer();
  EXPECT_FALSE(preview.tmrRefresh->enabled()) << "the refresh timer runs once";
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(host->status(), "Sample not read: no data here") << "an error goes to the status line";
  EXPECT_TRUE(host->texts(rt::Shown::Kind::Message).empty()) << "and into no box";

  // A font changes no statement: nothing is read.
  request->columns()->column(2)->setProperty("FontSize", rt::Value::number(14));
  preview.Requery(nullptr);
  emit preview.tmrRefresh->timer();
  EXPECT_EQ(reads, 1);
  // A filter line does.
  ASSERT_TRUE(request->filters()->additem("Make", "Is", "Like", "F"));
  preview.Requery(nullptr);
  emit preview.tmrRefresh->timer();
  EXPECT_EQ(reads, 2);
}

// A request opened again draws its sample's values at once, not the empty stored samples until the
// refresh timer fires; the timer then reads nothing more.
TEST_F(PreviewTest, AnOpenedRequestShowsItsSampleAtOnce) {
  PreviewSample::Engine e = counting();
  e.read = [this] {
    ++reads;
    rt::ResultSet rs;
    rs.columns = {{"MAKE", 'C', 10, 0, false}, {"PRICE", 'N', 10, 2, false}};
    rs.rows.push_back({rt::Value::text("Saab"), rt::Value::number(21000, 10, 2)});
    rt::deliverCursor(query::kSampleAlias, std::move(rs));
    query::Sample s;
    s.ok = true;
    return s;
  };
  cntpreview preview(nullptr, e);
  preview.resize(750, 400);
  preview.Requery(request);
  EXPECT_EQ(reads, 1);
  const std::vector<std::string>& shown = preview.band("Detail")->texts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Saab"), shown.end()) << ::testing::PrintToString(shown);
  emit preview.tmrRefresh->timer();
  EXPECT_EQ(reads, 1);
  // A change after the opening is read by the timer, as before.
  ASSERT_TRUE(request->filters()->additem("Make", "Is", "Like", "S"));
  preview.Requery(nullptr);
  EXPECT_EQ(reads, 1);
  emit preview.tmrRefresh->timer();
  EXPECT_EQ(reads, 2);
}

// A cross-tab axis shows the first three distinct values of its column in the sample, ordered as the
// axis's sort line orders the report; empty and null values are no sample.
TEST_F(PreviewTest, AnAxisSamplesTheFirstThreeDistinctValuesInItsSortOrder) {
  PreviewSample::Engine e = counting();
  e.read = [] {
    rt::ResultSet rs;
    rs.columns = {{"MAKE", 'C', 10, 0, true}, {"PRICE", 'N', 10, 2, false}};
    const std::pair<const char*, double> rows[] = {{"Saab", 21000},  {"Audi", 9800.25}, {"", 500},
                                                   {"Audi", 18999},  {"Fiat", 9800.25}, {"Ford", 31250.5}};
    for (const auto& [make, price] : rows) rs.rows.push_back({rt::Value::text(make), rt::Value::number(price, 10, 2)});
    rs.rows.push_back({rt::Value::null(rt::Type::Text), rt::Value::number(0, 10, 2)});
    rt::deliverCursor(query::kSampleAlias, std::move(rs));
    query::Sample s;
    s.ok = true;
    return s;
  };
  PreviewSample sample(e);
  EXPECT_TRUE(sample.axisValues(*request, 1).empty()) << "no rows, no values";
  ASSERT_TRUE(sample.update(*request));

  using V = std::vector<std::string>;
  EXPECT_EQ(sample.axisValues(*request, 1), (V{"Saab", "Audi", "Fiat"})) << "no sort line: as read";
  ASSERT_TRUE(request->sorts()->additem("Make"));
  EXPECT_EQ(sample.axisValues(*request, 1), (V{"Audi", "Fiat", "Ford"}));
  request->sorts()->line(1)->setProperty("Order", rt::Value::text("D"));
  EXPECT_EQ(sample.axisValues(*request, 1), (V{"Saab", "Ford", "Fiat"}));
  // The column axis follows the second sort line, by value, not by text.
  ASSERT_TRUE(request->sorts()->additem("Price", "A"));
  EXPECT_EQ(sample.axisValues(*request, 2), (V{"500.00", "9800.25", "18999.00"}));
  EXPECT_TRUE(sample.axisValues(*request, 3).empty()) << "no such column";
}

// A stopped read leaves the stored samples and says so on the status line; the next change reads again. A
// request without columns reads nothing and its detail band has no items.
TEST_F(PreviewTest, AStoppedSampleKeepsTheStoredSamplesAndNoColumnsReadNothing) {
  PreviewSample::Engine e = counting();
  e.read = [this] {
    ++reads;
    query::Sample s;
    s.stopped = true;
    return s;
  };
  cntpreview preview(nullptr, e);
  preview.resize(750, 400);
  preview.Requery(request);
  emit preview.tmrRefresh->timer();
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(preview.sample().rows(), nullptr);
  EXPECT_EQ(host->status(), PreviewSample::kStopped);
  EXPECT_TRUE(host->texts(rt::Shown::Kind::Message).empty());
  const PreviewBand* detail = preview.model().band("Detail");
  ASSERT_NE(detail, nullptr);
  std::vector<std::string> stored;
  for (const PreviewItem& it : detail->items) stored.push_back(it.text);
  EXPECT_EQ(preview.band("Detail")->texts(), stored);
  preview.Requery(nullptr);
  emit preview.tmrRefresh->timer();
  EXPECT_EQ(reads, 2) << "a stopped sample is read again";

  ASSERT_TRUE(request->columns()->remove(rt::Value::number(2)));
  ASSERT_TRUE(request->columns()->remove(rt::Value::number(1)));
  preview.Requery(nullptr);
  emit preview.tmrRefresh->timer();
  EXPECT_EQ(reads, 2) << "no columns, no query";
  EXPECT_TRUE(preview.band("Detail")->itemWidgets().empty());
}

TEST_F(PreviewTest, HoverHighlightsOneBandAndADoubleClickOpensItsTab) {
  QWidget design;
  design.resize(800, 700);
  auto* docked = new QTabWidget(&design);
  docked->setObjectName("Tabs");
  for (int i = 0; i < 6; ++i) docked->addTab(new QWidget, QString::number(i + 1));
  docked->setGeometry(0, 0, 800, 200);
  QWidget floating;
  auto* floatingTabs = new QTabWidget(&floating);
  floatingTabs->setObjectName("Tabs");
  for (int i = 0; i < 6; ++i) floatingTabs->addTab(new QWidget, QString::number(i + 1));
  design.setProperty("oWorkbench", QVariant::fromValue<QObject*>(&floating));
  auto* preview = new cntpreview(&design, counting());
  preview->setGeometry(0, 200, 750, 480);
  preview->Requery(request);
  design.show();

  cntpreviewband* detail = preview->band("Detail");
  cntpreviewband* filters = preview->band("Filters");
  detail->Highlight();  // the band of the active tab
  filters->mouseEntered();
  EXPECT_TRUE(filters->colors().lEntered);
  EXPECT_TRUE(filters->colors().titleVisible);
  EXPECT_FALSE(detail->colors().titleVisible) << "hovering takes the active tab's highlight away";
  preview->band("Summary")->mouseEntered();
  EXPECT_FALSE(filters->colors().lEntered);
  // The design window highlights the band of the active tab; tabs 5 and 6 have none.
  preview->HighlightTab(3);
  EXPECT_TRUE(filters->colors().titleVisible);
  EXPECT_FALSE(preview->band("Summary")->colors().titleVisible);
  preview->HighlightTab(5);
  for (cntpreviewband* b : preview->bandsInOrder()) EXPECT_FALSE(b->colors().titleVisible) << b->objectName().toStdString();

  struct Case {
    bool dockedShown;
    int docked, floating;
  } cases[] = {{true, 2, 2}, {false, 0, 2}};
  for (const Case& c : cases) {
    docked->setCurrentIndex(0);
    floatingTabs->setCurrentIndex(0);
    docked->setVisible(c.dockedShown);
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), filters->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(filters, &click);
    EXPECT_EQ(floatingTabs->currentIndex(), c.floating) << "the floating Workbench goes to the Filters tab";
    EXPECT_EQ(docked->currentIndex(), c.docked);
  }
  // Enter on a band opens its tab too.
  floatingTabs->setCurrentIndex(0);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(preview->band("Sorts"), &enter);
  EXPECT_EQ(floatingTabs->currentIndex(), 3);
  // The Workbench entry of the band menus follows what shows.
  QMenu menu;
  floating.hide();
  docked->setVisible(true);
  cntpreviewband::addWorkbenchEntry(menu, filters);
  EXPECT_EQ(menu.actions().at(0)->text(), "Hide Workbench");
  docked->setGeometry(0, 0, 800, 30);
  QMenu small;
  cntpreviewband::addWorkbenchEntry(small, filters);
  EXPECT_EQ(small.actions().at(0)->text(), "Show Workbench");
}

}  // namespace
}  // namespace workbench
