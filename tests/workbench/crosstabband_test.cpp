// The cross-tab band of the live preview over cross-tab requests on the shipped dictionary: a new
// cross-tab, the axis samples over a fake sample source (ordering, the fixed samples, a logical item, a
// failing statement, a key of 0, no second read), the title, drops on the axis boxes, the value item, the
// calculation list, the light redraw of the summaries and the owner's lock.
#include "workbench/crosstabband.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QStandardItemModel>
#include <map>

#include "../editor/filters/filterlinefixture.h"
#include "../ui/uitest.h"
#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/lineitems.h"
#include "ui/basecontrols.h"
#include "workbench/cntxtabdetail.h"
#include "workbench/cntxtabitems.h"

namespace workbench {
namespace {

using model::testing::text;
using Texts = std::vector<std::string>;

// Answers the axes from a table and counts how often it is read.
class FakeSource : public AxisSampleSource {
 public:
  // The statement is the same for both axes and takes no account of the request, so a test that
  // assigns a new text to sql makes the row and the column axis stale together.
  std::string statement(model::orequest&) override { return sql; }
  // Two kinds of "nothing" come out of here. An axis missing from the table gives an empty list,
  // as a statement that ran and found no rows, while an axis stored as nullopt passes that nullopt
  // on, which stands for a statement that failed.
  std::optional<std::vector<AxisSample>> read(model::orequest&, int axis) override {
    // Counted before the lookup, so empty and failing reads count as well as those with an answer.
    ++reads;
    auto it = answers.find(axis);
    return it == answers.end() ? std::vector<AxisSample>{} : it->second;
  }
  std::string sql = "SELECT sample";
  // Keyed by axis number: 1 is the row axis, 2 the column axis.
  std::map<int, std::optional<std::vector<AxisSample>>> answers;
  int reads = 0;
};

// The design window as the band sees it: both redraws re-query the band.
class Window : public PanelHost {
 public:
  void ShowChanges(bool, bool) override {
    calls.push_back("ShowChanges");
    // A std::function that was never assigned throws when called, hence the check. The call is
    // recorded first, so calls holds the host call that led to the redraw.
    if (redraw) redraw();
  }
  void Requery(int) override {
    calls.push_back("Requery");
    if (redraw) redraw();
  }
  bool InFilter() const override { return false; }
  void setInFilter(bool) override {}
  std::function<void()> redraw;
  Texts calls;
};

// Each pair is a label and its key. The band shows the labels but orders them by the keys, so a
// test can make the two disagree, as the Model Year case does.
std::vector<AxisSample> samples(std::vector<std::pair<const char*, rt::Value>> values) {
  std::vector<AxisSample> out;
  for (auto& [label, key] : values) out.push_back({label, key});
  return out;
}
rt::Value n(double v) { return rt::Value::number(v); }

class CrossTabBandTest : public editor::testing::FilterLineFixture {
 protected:
  // Rewrites the flags of the shipped dictionary before the application loads it, so the tests
  // rest on a known set of value items and sampled items. A record that is not named gets an
  // explicit false or true too, whatever the dictionary shipped with.
  CrossTabBandTest() {
    rt::WorkArea& items = *rt::session().find("_VXITEMS");
    const Texts cells = {"Sale Amount", "Commission", "Mileage", "Asking Price"};
    // Records are numbered from 1, so the loop runs up to and including recordCount().
    for (uint32_t r = 1; r <= items.table().recordCount(); ++r) {
      items.goTo(r);
      const std::string name = trimmed(items.get("rdi_name").asString());
      items.replace("rdi_xtcalc", rt::Value::logical(std::count(cells.begin(), cells.end(), name) > 0));
      // Payment Method is the one item that gives no samples. The "an item without samples" case
      // offers three good answers for it and still expects the fixed 1, 2, 3.
      items.replace("rdi_xtsamp", rt::Value::logical(name != "Payment Method"));
      // Commission gets a summary picture and Asking Price a sample, which are the first and
      // second choice for the figure in the summary cells. Sale Amount is given neither and so
      // falls through to 999,999.
      if (name == "Commission") items.replace("rdi_sumpic", text("99,999.99"));
      if (name == "Asking Price") items.replace("rdi_sample", text("12,500"));
      // Mileage stays marked as a value item above, so this filter setting alone must keep it off
      // the band's value list.
      if (name == "Mileage") items.replace("rdi_filter", text("Only"));
    }
    // Has to follow the loop: the item list is loaded from the records, and flags written
    // afterwards would not be in it.
    app->loaditems();
    logic.setHost(&window);
    logic.setSource(&source);
    // Calls Requery without a request, so the band redraws the one it was last given. A test that
    // works with another band must replace this function, or the host would redraw the wrong one.
    window.redraw = [this] { logic.Requery(); };
  }
  // Replaces req, which columns() and sorts() read. The band does not learn of the new request
  // until a test passes it to Requery.
  std::shared_ptr<model::orequest> crossTab(const std::vector<std::pair<const char*, const char*>>& columns = {}) {
    req = request("Cross-Tab", columns);
    return req;
  }
  // The request's columns as "caption" with "(h)" for a hidden one.
  Texts columns() const {
    Texts out;
    for (size_t i = 1; i <= req->columns()->Count(); ++i) {
      auto c = req->columns()->column(i);
      out.push_back(trimmed(c->text("Caption")) + (c->flag("Hidden") ? "(h)" : ""));
    }
    return out;
  }
  Texts sorts() const {
    Texts out;
    for (size_t i = 1; i <= req->sorts()->Count(); ++i) {
      // The cast is there for order(), which gives the direction letter, A or D. The caption is
      // read as a property.
      auto l = std::dynamic_pointer_cast<model::crqstsortline>(req->sorts()->line(i));
      rt::Value caption;
      l->getProperty("Caption", caption);
      out.push_back(trimmed(model::textValue(caption)) + " " + l->order());
    }
    return out;
  }
  static Texts texts(const std::vector<rt::Value>& values) {
    Texts out;
    for (const rt::Value& v : values) out.push_back(model::textValue(v));
    return out;
  }
  Texts messages() const {
    Texts out;
    for (const rt::Shown& s : host->shown())
      if (s.kind == rt::Shown::Kind::Message) out.push_back(s.text);
    return out;
  }
  // A name that is not listed fails the test but does not stop it, and the result is then one past
  // the last entry. The index counts the prompt at 0, as chooseValue expects.
  int valueEntry(const std::string& name) const {
    auto it = std::find(logic.values.begin(), logic.values.end(), name);
    if (it == logic.values.end()) ADD_FAILURE() << "no value item " << name;
    return static_cast<int>(it - logic.values.begin());
  }
  // Row and column items set as the band's drops set them.
  void axes(const char* rows, const char* columns) {
    // The row item goes first because the column box refuses drops while there is none. The ASSERT
    // lines leave only this helper when they fail; the calling test runs on.
    logic.Requery(req);
    ASSERT_TRUE(logic.dropOnRows(rows));
    // An empty column name sets the row item only.
    if (*columns) {
      ASSERT_TRUE(logic.dropOnColumns(columns));
    }
  }

  Window window;
  FakeSource source;
  // Declared after window and source, whose addresses it holds, so it is destroyed before either
  // of them.
  CrossTabBandLogic logic;
  std::shared_ptr<model::orequest> req;
};

TEST_F(CrossTabBandTest, ANewCrossTabWithoutColumns) {
  crossTab();
  // Qt needs an application object before the first widget is made. Tests that use only
  // CrossTabBandLogic do without it.
  ui::testing::offscreenApp();
  cntxtabdetail band;
  band.Requery(req);
  EXPECT_TRUE(band.txtRows->text().isEmpty());
  EXPECT_TRUE(band.txtColumns->text().isEmpty());
  EXPECT_TRUE(band.txtRows->isEnabled());
  // The casts give the list one element type, since the controls are of different widget classes.
  // They are off because there is no row item yet for the column box to follow, no item to sort,
  // and Count needs no value item.
  for (QWidget* off : {static_cast<QWidget*>(band.txtColumns), static_cast<QWidget*>(band.opg_X_sort),
                       static_cast<QWidget*>(band.opg_Y_sort), static_cast<QWidget*>(band.chkColSums),
                       static_cast<QWidget*>(band.cboCalcFld)})
    EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
  EXPECT_TRUE(band.chkRowSums->isEnabled());
  // The band shows three sample values and three sums on each axis. With no items chosen they
  // carry the fixed words and figures.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(band.lblRowValue[i]->text().toStdString(), "Sample");
    EXPECT_EQ(band.lblColumnValue[i]->text().toStdString(), "Sample");
    EXPECT_EQ(band.lblRowSum[i]->text().toStdString(), "999,999");
    EXPECT_EQ(band.lblColumnSum[i]->text().toStdString(), "999,999");
  }
  EXPECT_TRUE(band.lblTitle->text().isEmpty());
  EXPECT_EQ(band.cboCalcType->currentText().toStdString(), "Count");
  EXPECT_EQ(band.cboCalcType->itemText(0).toStdString(), "Choose Calculation");
  EXPECT_EQ(band.cboCalcFld->itemText(0).toStdString(), "Choose Data Item");
  EXPECT_EQ(band.optXAscending->width(), 24);
  EXPECT_EQ(band.optXAscending->height(), 24);
}

TEST_F(CrossTabBandTest, AxisSamplesComeFromTheSampleSource) {
  // Each case varies the row item and the answer for axis 1. Make on the column axis gets the same
  // good answer throughout, so a failing or short row axis must not disturb the column samples.
  struct Case {
    const char* name;
    const char* rowItem;
    std::optional<std::vector<AxisSample>> answer;
    Texts stored;
    size_t messages;
  } cases[] = {
      {"three distinct values ordered by their keys", "Colour",
       samples({{"Red", text("Red")}, {"Blue", text("Blue")}, {"Green", text("Green")}}), {"Blue", "Green", "Red"}, 0},
      {"only two values", "Colour", samples({{"Red", text("Red")}, {"Blue", text("Blue")}}), {"1", "2", "3"}, 0},
      {"a logical item", "Car Sold", samples({{"x", n(1)}, {"y", n(2)}, {"z", n(3)}}), {"Yes", "No ", "   "}, 0},
      {"an item without samples", "Payment Method", samples({{"Cash", n(1)}, {"Card", n(2)}, {"Loan", n(3)}}),
       {"1", "2", "3"}, 0},
      {"a statement that fails", "Colour", std::nullopt, {"1", "2", "3"}, 1},
      {"a key of 0 is a key", "Model Year", samples({{"2019", n(5)}, {"2001", n(0)}, {"2010", n(3)}}),
       {"2001", "2010", "2019"}, 0},
      {"a null second key", "Colour", samples({{"Red", text("Red")}, {"Blue", rt::Value::null(rt::Type::Text)}, {"Green", text("G")}}),
       {"1", "2", "3"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages pile up in the host across the cases, so they are cleared before the count for this
    // one begins.
    host->clearShown();
    crossTab({{c.rowItem, ""}, {"Make", ""}});
    // Answers are given out of order on purpose. For Model Year the labels 2019, 2001, 2010 have
    // the keys 5, 0, 3, and ordering by key gives 2001, 2010, 2019. Taking the key 0 for an empty
    // one would give 1, 2, 3 instead.
    source.answers = {{1, c.answer},
                      {2, samples({{"Ford", text("Ford")}, {"Audi", text("Audi")}, {"Kia", text("Kia")}})}};
    // A new band for each case, so no samples or failures remembered from the case before can
    // answer for this one.
    CrossTabBandLogic band(&window, &source);
    band.Requery(req);
    // The second redraw has nothing new to read. It is there to show that a failed statement is
    // not reported again.
    band.Requery(req);
    EXPECT_EQ(texts(req->columns()->SampleX), c.stored);
    EXPECT_EQ(texts(req->columns()->SampleY), (Texts{"Audi", "Ford", "Kia"}));
    EXPECT_EQ(messages().size(), c.messages) << "told once, not at each redraw";
    if (c.messages) {
      EXPECT_EQ(messages().front(), "Unable to display sample data!");
    }
  }
  // Fewer than three across the columns gives the column axis's own fixed samples.
  crossTab({{"Colour", ""}, {"Make", ""}});
  // Only axis 2 is changed; one value is fewer than the three the band needs. The expected words
  // are padded to five characters, so the trailing blanks in the comparison count.
  source.answers[2] = samples({{"Ford", text("Ford")}});
  logic.Requery(req);
  EXPECT_EQ(texts(req->columns()->SampleY), (Texts{"One  ", "Two  ", "Three"}));
}

// A stored cross-tab may hold fewer sort lines than axes (none, or only the one the items panel adds for
// the column axis): both axes still show their sampled values, not "Sample".
TEST_F(CrossTabBandTest, BothAxesShowTheirSamplesWithFewerSortLinesThanAxes) {
  for (int lines : {0, 1}) {
    SCOPED_TRACE(lines);
    crossTab({{"Colour", ""}, {"Make", ""}});
    if (lines == 1) {
      // The only sort line now belongs to the second axis. A band that matched sort lines to axes
      // by position would take it for the row's.
      ASSERT_TRUE(req->sorts()->additem("Make"));
    }
    source.answers = {{1, samples({{"Red", text("Red")}, {"Blue", text("Blue")}, {"Green", text("Green")}})},
                      {2, samples({{"Ford", text("Ford")}, {"Audi", text("Audi")}, {"Kia", text("Kia")}})}};
    CrossTabBandLogic band(&window, &source);
    band.Requery(req);
    // The band keeps its shown values in fixed arrays of three, copied into vectors here to
    // compare them with a list.
    EXPECT_EQ(Texts(band.rowValues.begin(), band.rowValues.end()), (Texts{"Blue", "Green", "Red"}));
    EXPECT_EQ(Texts(band.columnValues.begin(), band.columnValues.end()), (Texts{"Audi", "Ford", "Kia"}));
  }
}

// The query engine as the sample source: a cross-tab whose statement cannot be built yet (its row item chosen,
// its column still the placeholder) shows the band's fixed samples and puts up no box of the engine's at
// each redraw.
TEST_F(CrossTabBandTest, TheQueryEngineSourceShowsNoBoxForAStatementItCannotBuild) {
  crossTab();
  QueryAxisSource engine;
  CrossTabBandLogic band(&window, &engine);
  // Points the host at the local band instead of the fixture's logic. The band is captured by
  // reference, so the function must not run once this test body has ended.
  window.redraw = [&band] { band.Requery(); };
  band.Requery(req);
  // Drops whatever the first display put up, so that only boxes from the drop and the redraw after
  // it are counted.
  host->clearShown();
  ASSERT_TRUE(band.dropOnRows("Colour"));
  band.Requery(req);
  EXPECT_EQ(messages(), Texts{});
  EXPECT_EQ(texts(req->columns()->SampleX), (Texts{"1", "2", "3"}));
}

TEST_F(CrossTabBandTest, SamplesAreReadAgainOnlyWhenTheItemOrTheStatementChanges) {
  crossTab({{"Colour", ""}, {"Make", ""}});
  source.answers = {{1, samples({{"Red", text("Red")}, {"Blue", text("Blue")}, {"Green", text("Green")}})},
                    {2, samples({{"Ford", text("Ford")}, {"Audi", text("Audi")}, {"Kia", text("Kia")}})}};
  logic.Requery(req);
  EXPECT_EQ(source.reads, 2) << "once per axis";
  logic.Requery(req);
  logic.Requery(req);
  EXPECT_EQ(source.reads, 2) << "redraws with nothing changed read nothing";
  // The items are unchanged, but the statement text differs for both axes, so each is read once
  // more: 2 reads become 4.
  source.sql = "SELECT other";
  logic.Requery(req);
  EXPECT_EQ(source.reads, 4);
  // The fake's statement stays the same here, so only the changed row item calls for a read. The
  // column axis keeps its samples and the count goes from 4 to 5, not 6.
  ASSERT_TRUE(logic.dropOnRows("Body Style"));  // the redraw after it reads the row axis
  EXPECT_EQ(source.reads, 5);
}

TEST_F(CrossTabBandTest, TheTitleDescribesTheCrossTab) {
  crossTab();
  axes("Buyer Region", "Sale Year");
  // The number is the position in the calculation list, where 0 is the prompt, 1 Count and 2 Sum.
  ASSERT_TRUE(logic.chooseCalculation(2));  // Sum
  ASSERT_TRUE(logic.chooseValue(valueEntry("Sale Amount")));
  EXPECT_EQ(logic.title, "For each Buyer Region, show the Sum of Sale Amount by Sale Year");
  EXPECT_TRUE(logic.valueListEnabled);
  // Count works without a value item, so the title loses "of Sale Amount" and the value list is
  // switched off.
  ASSERT_TRUE(logic.chooseCalculation(1));  // Count
  EXPECT_EQ(req->columns()->TypeAG, "Count");
  EXPECT_EQ(logic.title, "For each Buyer Region, show the Count by Sale Year");
  EXPECT_FALSE(logic.valueListEnabled);
  ASSERT_TRUE(logic.chooseCalculation(0));
  EXPECT_EQ(req->columns()->TypeAG, "Choose Calculation") << "stored as chosen; the save check refuses it";
}

TEST_F(CrossTabBandTest, DropsOnTheAxisBoxes) {
  crossTab();
  // Keyed by axis and not by item, so the row axis gives Saloon, Estate and Coupe whichever item
  // is dropped on it.
  source.answers = {{1, samples({{"Saloon", text("Saloon")}, {"Estate", text("Estate")}, {"Coupe", text("Coupe")}})},
                    {2, samples({{"Ford", text("Ford")}, {"Audi", text("Audi")}, {"Kia", text("Kia")}})}};
  logic.Requery(req);
  EXPECT_FALSE(logic.dropOnColumns("Make")) << "the column box waits for a row item";
  ASSERT_TRUE(logic.dropOnRows("Colour"));
  // The dropped item becomes a hidden column and gets an ascending sort line. No placeholder is
  // added for the column axis at this point.
  EXPECT_EQ(columns(), Texts{"Colour(h)"});
  EXPECT_EQ(sorts(), Texts{"Colour A"});
  EXPECT_TRUE(logic.columnBoxEnabled);
  EXPECT_EQ(window.calls.back(), "Requery") << "the full redraw";

  EXPECT_FALSE(logic.dropOnColumns("Colour")) << "the row item on the column box";
  EXPECT_EQ(columns(), Texts{"Colour(h)"});
  EXPECT_EQ(sorts(), Texts{"Colour A"});

  // An unknown name is accepted, unlike the refused drops above: it sets the column slot to its
  // placeholder. That slot then counts as having no item and gets no sort line.
  ASSERT_TRUE(logic.dropOnColumns("no such item"));
  EXPECT_EQ(columns(), (Texts{"Colour(h)", "'Select Column Item'"}));
  EXPECT_EQ(sorts(), Texts{"Colour A"}) << "the row's line stays";
  EXPECT_FALSE(logic.hasColumnItem());

  // The placeholder is replaced in its own position, so the row stays first and the column second
  // in both the columns and the sort lines.
  ASSERT_TRUE(logic.dropOnColumns("Make"));
  EXPECT_EQ(columns(), (Texts{"Colour(h)", "Make(h)"}));
  EXPECT_EQ(sorts(), (Texts{"Colour A", "Make A"}));
  ASSERT_TRUE(logic.dropOnRows("Body Style"));
  EXPECT_EQ(columns(), (Texts{"Body Style(h)", "Make(h)"}));
  EXPECT_EQ(sorts(), (Texts{"Body Style A", "Make A"}));

  // A descending row sort shows the samples the other way round.
  EXPECT_EQ(logic.rowValues, (std::array<std::string, 3>{"Coupe", "Estate", "Saloon"}));
  // Only the direction letter and the shown order turn round. The stored samples stay ascending,
  // so they hold for either direction and need no new read.
  ASSERT_TRUE(logic.flipRowSort());
  EXPECT_EQ(sorts(), (Texts{"Body Style D", "Make A"}));
  EXPECT_TRUE(logic.rowDescending);
  EXPECT_EQ(logic.rowValues, (std::array<std::string, 3>{"Saloon", "Estate", "Coupe"}));
  EXPECT_EQ(texts(req->columns()->SampleX), (Texts{"Coupe", "Estate", "Saloon"})) << "stored ascending";
  // A new row item keeps the direction the buttons show.
  ASSERT_TRUE(logic.dropOnRows("Colour"));
  EXPECT_EQ(sorts(), (Texts{"Colour D", "Make A"}));
}

TEST_F(CrossTabBandTest, TheValueItemComesAfterTheAxes) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> before;
    Texts after;
  } cases[] = {
      {{}, {"'Select Row Item'", "'Select Column Item'", "Commission"}},
      {{{"Colour", ""}}, {"Colour", "'Select Column Item'", "Commission"}},
      {{{"Colour", ""}, {"Make", ""}}, {"Colour", "Make", "Commission"}},
      {{{"Colour", ""}, {"Make", ""}, {"Sale Amount", ""}}, {"Colour", "Make", "Commission"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.size());
    crossTab(c.before);
    logic.Requery(req);
    // The value item has to be the third column. Missing axes are filled with placeholders first,
    // so a request with no columns ends with three, and one that already has a third column gets
    // it replaced, not a fourth added.
    ASSERT_TRUE(logic.chooseValue(valueEntry("Commission")));
    EXPECT_EQ(columns(), c.after);
    EXPECT_EQ(logic.sumText, "99,999.99") << "the item's summary picture";
  }
  EXPECT_EQ(std::count(logic.values.begin(), logic.values.end(), "Mileage"), 0) << "a filter-only item";
  // Without a summary picture the item's sample; with neither (an empty numeric sample is no "0") the
  // band's own figure.
  for (auto [item, sum] : {std::pair{"Asking Price", "12,500"}, {"Sale Amount", "999,999"}}) {
    ASSERT_TRUE(logic.chooseValue(valueEntry(item)));
    EXPECT_EQ(logic.sumText, sum) << item;
  }

  // The row item as value item: the axes stay, the list shows the former choice, the status line says why.
  crossTab({{"Sale Amount", ""}, {"Make", ""}, {"Commission", ""}});
  logic.Requery(req);
  // Kept to show that a refused choice puts the list back on its earlier entry.
  const int former = logic.value;
  EXPECT_FALSE(logic.chooseValue(valueEntry("Sale Amount")));
  EXPECT_EQ(columns(), (Texts{"Sale Amount", "Make", "Commission"}));
  EXPECT_EQ(logic.value, former);
  // The refusal is told on the status line through a shared constant, not in a message box.
  EXPECT_EQ(rt::current().host().status(), kValueIsAnAxis);
  EXPECT_FALSE(logic.chooseValue(0)) << "Choose Data Item changes nothing";
}

TEST_F(CrossTabBandTest, TheCalculationListTakesTheEntrysWords) {
  crossTab();
  logic.Requery(req);
  EXPECT_EQ(logic.calculations, (Texts{"Choose Calculation", "Count", "Sum", "Average", "Minimum", "Maximum"}));
  // The entry supplies its words, marking those that cannot be chosen.
  rt::Names& names = rt::current().names();
  names.declarePublic("gaAgtypes");
  // The two elements are numbered from 1. The prompt is put in front of them, so an element's
  // number is also its position in the finished list.
  names.dimension("gaAgtypes", 2, 0);
  names.array("gaAgtypes").at(1) = text("Count");
  // The doubled backslash is one character in the string. At the start of an entry it marks the
  // entry as one that cannot be chosen.
  names.array("gaAgtypes").at(2) = text("\\Sum");
  CrossTabBandLogic supplied(&window, &source);
  supplied.Requery(req);
  EXPECT_EQ(supplied.calculations, (Texts{"Choose Calculation", "Count", "\\Sum"}));
  // The logic keeps the mark in its list and refuses the entry itself, so the calculation stays
  // Count even without a widget that greys it out.
  EXPECT_FALSE(supplied.chooseCalculation(2));
  EXPECT_EQ(req->columns()->TypeAG, "Count");

  ui::testing::offscreenApp();
  cntxtabdetail band;
  band.Requery(req);
  // Whether a single entry is enabled is known to the combo box's item model, not to the box,
  // hence the cast. The widget also strips the mark from the text it shows.
  auto* model = qobject_cast<QStandardItemModel*>(band.cboCalcType->model());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(band.cboCalcType->itemText(2).toStdString(), "Sum");
  EXPECT_FALSE(model->item(2)->isEnabled()) << "listed, not selectable";
  EXPECT_TRUE(model->item(1)->isEnabled());
}

TEST_F(CrossTabBandTest, ClearingRowSummaryHidesTheRowSumsThroughTheLightRedraw) {
  crossTab({{"Colour", ""}, {"Make", ""}});
  // Both totals are switched on directly, so that clearing one can be told apart from clearing
  // both.
  req->columns()->XTabTotalRow = 1;
  req->columns()->XTabTotalCol = 1;
  ui::testing::offscreenApp();
  cntxtabdetail band;
  band.logic().setHost(&window);
  // The host's redraw must reach this band, or the cleared total would be stored without the
  // labels being hidden.
  window.redraw = [&] { band.Requery(req); };
  band.Requery(req);
  // isVisible() is false for a child of a window that is not shown, so without this the checks
  // below could not tell hidden sums from unshown ones.
  band.show();
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(band.lblRowSum[i]->isVisible()) << i;
  window.calls.clear();
  // click() goes through the check box's signals as a user's click does. Just one ShowChanges is
  // expected from it, and no Requery.
  band.chkRowSums->click();
  EXPECT_EQ(window.calls, Texts{"ShowChanges"});
  EXPECT_EQ(req->columns()->XTabTotalRow, 0);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(band.lblRowSum[i]->isVisible()) << i;
    EXPECT_TRUE(band.lblColumnSum[i]->isVisible()) << i;
  }
}

// A drag of the cross-tab items list, or text from elsewhere, dropped on a box.
bool drop(QWidget* box, QMimeData& data) {
  // Plays both halves of a drag. As in Qt itself, a box that does not accept the enter event gets
  // no drop, so false means refused at either stage.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent dropped(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &dropped);
  return dropped.isAccepted();
}

TEST_F(CrossTabBandTest, OnlyTheProgramsOwnItemsAreTakenAndNotUnderTheOwnersLock) {
  crossTab({{"Colour", ""}});
  ui::testing::offscreenApp();
  cntxtabdetail band;
  band.Requery(req);
  QMimeData outside;
  outside.setText("Make");
  EXPECT_FALSE(drop(band.txtColumns, outside)) << "text from another program";
  EXPECT_EQ(columns(), Texts{"Colour"});
  QMimeData item;
  item.setData(kDataItemMimeType, "Make");
  EXPECT_TRUE(drop(band.txtColumns, item));
  // Colour was a visible column in the request as opened. Taking the column item hides it along
  // with Make, as both are now axes.
  EXPECT_EQ(columns(), (Texts{"Colour(h)", "Make(h)"}));
  EXPECT_EQ(band.txtColumns->text().toStdString(), "Make");

  // Another user, with the owner's data items locked: nothing is taken and the controls are off.
  req->set("LockDataItems", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  // The lock and the user are read at a redraw, so the controls do not change until this call.
  band.Requery(req);
  QMimeData row;
  row.setData(kDataItemMimeType, "Body Style");
  EXPECT_FALSE(drop(band.txtRows, row));
  EXPECT_FALSE(drop(band.txtColumns, row));
  EXPECT_EQ(columns(), (Texts{"Colour(h)", "Make(h)"}));
  EXPECT_FALSE(band.cboCalcType->isEnabled());
  EXPECT_FALSE(band.chkRowSums->isEnabled());
  // The logic refuses by itself as well, so the lock does not depend on the boxes turning the drag
  // away.
  EXPECT_FALSE(band.logic().dropOnRows("Body Style"));
  EXPECT_TRUE(band.opg_X_sort->isEnabled()) << "the sorts are not locked";
}

}  // namespace
}  // namespace workbench
