// The calculations of a request's groups and grand totals: the calculation rule, loading a group's
// lines from its section of the calculation rows, adding and removing lines, the chart settings, and
// writing the rows back through the sort collection.

#include "model/crqstcalcs.h"

#include <gtest/gtest.h>

#include "model/crqstcalcline.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "savedrowstest.h"
#include "sortrequest.h"

namespace model {
namespace {

using namespace model::testing;

class CalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dictionary->items->add("Region", "Character");
    dictionary->items->add("Price", "Numeric");
    dictionary->items->add("Quantity", "Numeric");
    request->items->add("Region", "Character");
    request->items->add("Quantity", "Numeric", "Sum");
  }
  std::shared_ptr<crqstcalcs> group(const std::string& item) {
    auto c = std::make_shared<crqstcalcs>();
    c->Init(dictionary, request, item);
    return c;
  }
  std::shared_ptr<crqstcalcline> line(const std::shared_ptr<crqstcalcs>& c, size_t i) {
    return std::dynamic_pointer_cast<crqstcalcline>(c->line(i));
  }
  std::vector<std::string> captions(const std::shared_ptr<crqstcalcs>& c) {
    std::vector<std::string> out;
    for (size_t i = 1; i <= c->Count(); ++i) out.push_back(line(c, i)->caption());
    return out;
  }

  rt::TestRuntime run;
  std::shared_ptr<StandInOwner> dictionary = std::make_shared<StandInOwner>(false);
  std::shared_ptr<SortRequest> request = std::make_shared<SortRequest>();
};

TEST_F(CalcTest, CalculationRule) {
  struct Case {
    const char* assigned;
    const char* real;
    const char* caption;
  } cases[] = {
      {"Standard Deviation", "Std Dev", "Standard Deviation of Price"},
      {"Average", "Avg", "Average of Price"},
      {"count of items", "count of items", "Count of Items"},
      {"Count of Items", "Count", "Count of Items"},
      {"Sum", "Sum", "Sum of Price"},
      {"Weighted Average", "Weighted Average", "Weighted Average of Price"},
      {"Minimum Value", "Minimum Value", "Minimum Value of Price"},
      {"", "", " of Price"},
  };
  for (const Case& c : cases) {
    crqstcalcline l;
    l.setProperty("DataItemName", t("Price"));
    l.setProperty("Calculation", t(c.assigned));
    EXPECT_EQ(l.realCalculation(), c.real) << c.assigned;
    EXPECT_EQ(l.caption(), c.caption) << c.assigned;
  }
  // The caption follows the last assignment of Calculation, not a later name.
  crqstcalcline l;
  l.setProperty("DataItemName", t("Price"));
  l.setProperty("Calculation", t("Sum"));
  l.setProperty("DataItemName", t("Quantity"));
  EXPECT_EQ(l.caption(), "Sum of Price");
  l.setProperty("Calculation", f(true));  // not text: empty
  EXPECT_EQ(l.calculation(), "");
  EXPECT_EQ(l.caption(), " of Quantity");
}

// Rows of two groups and the grand totals: Region's section (a sum with a changed caption, an average,
// a standard deviation), a count in Price's section, and the grand totals (a weighted average, a sum of
// an item that has left the dictionary, a calculation of a name the summary dialog does not offer).
const RowArrays kRows = {
    {"cal_key",
     {t(key("Region")), t(key("Price")), t(key("Price")), t(key("Quantity")), t(key("Price")), t(""),
      t(kGrandTotals), t(key("Price")), t(key("Gone")), t(key("Price"))}},
    {"cal_cagop",
     {t(kGroupBreak), t("Sum"), t("Avg"), t("Std Dev"), t(kGroupBreak), t("Count"), t(kGroupBreak),
      t("Weighted Average"), t("Sum"), t("Median")}},
    {"cal_fagop", {t("     "), t(""), t(""), t(""), t("     "), t(""), t(""), t(""), t(""), t("")}},
    {"cal_weight", {t(""), t(""), t(""), t(""), t(""), t(""), t(""), t("Quantity"), t(""), t("")}},
    {"cal_name",
     {t(""), t("price"), t("price"), t("quantity"), t(""), t(""), t(""), t("price"), t("gone"), t("price")}},
    {"cal_desc", {f(false), t("Total price"), t(""), t(""), f(false), t("")}},
};

TEST_F(CalcTest, AGroupTakesOnlyItsOwnSection) {
  putRows(kRows);
  auto region = group(key("Region"));
  EXPECT_EQ(captions(region), (std::vector<std::string>{"Total price", "Average of " + key("Price"),
                                                        "Standard Deviation of " + key("Quantity")}));
  EXPECT_EQ(line(region, 2)->calculation(), "Average");
  EXPECT_EQ(line(region, 3)->calculation(), "Standard Deviation");
  EXPECT_EQ(prop(region->line(1), "DefaultCaption"), "Sum of " + key("Price"));
  EXPECT_EQ(line(region, 1)->fieldName(), "price");
  EXPECT_NE(line(region, 1)->dataItem(), nullptr);

  auto price = group(key("Price"));
  ASSERT_EQ(price->Count(), 1u);
  EXPECT_EQ(line(price, 1)->caption(), "Count of Items");
  EXPECT_EQ(prop(price->line(1), "DefaultCaption"), "Count");
  EXPECT_EQ(line(price, 1)->dataItem(), nullptr);

  auto totals = group(kGrandTotals);
  ASSERT_EQ(totals->Count(), 3u);
  EXPECT_EQ(line(totals, 1)->weightedItem(), "Quantity");
  // An item the dictionary no longer has: no calculation, but the row's is kept for the save.
  EXPECT_EQ(line(totals, 2)->caption(), " of " + key("Gone"));
  EXPECT_EQ(prop(totals->line(2), "DefaultCaption"), "Unknown");
  EXPECT_EQ(line(totals, 2)->calculation(), "");
  EXPECT_EQ(line(totals, 2)->storedCalculation(), "Sum");
  EXPECT_EQ(line(totals, 3)->caption(), "Median of " + key("Price"));
  EXPECT_EQ(group(key("Customer"))->Count(), 0u);

  // Without cal_cagop there are no lines.
  run->names().release("cal_cagop");
  EXPECT_EQ(group(key("Region"))->Count(), 0u);
}

TEST_F(CalcTest, SavedThroughTheSortsAndLoadedBack) {
  putRows(kRows);
  putRows({{"srt_key", {t(key("Region")), t(key("Price"))}}, {"srt_grp", {f(true), f(true)}}});
  auto sorts = std::make_shared<crqstsorts>();
  sorts->Init(dictionary, request);
  auto totals = group(kGrandTotals);
  auto write = [&] {
    sorts->writesorts(totals.get());
    sorts->writecalcs(totals.get());
    return run->names().saveGroup("cal_*");
  };
  std::string first = write();
  // Groups from the last sort line to the first, then the grand totals.
  EXPECT_EQ(elements("cal_key"), (std::vector<std::string>{key("Price"), "", key("Region"), key("Price"),
                                                           key("Price"), key("Quantity"), kGrandTotals,
                                                           key("Price"), key("Gone"), key("Price")}));
  EXPECT_EQ(elements("cal_cagop"),
            (std::vector<std::string>{kGroupBreak, "Count", kGroupBreak, "Sum", "Avg", "Std Dev", kGroupBreak,
                                      "Weighted Average", "Sum", "Median"}));
  EXPECT_EQ(elements("cal_desc"), (std::vector<std::string>{".F.", "", ".F.", "Total price", "", ""}));
  EXPECT_EQ(elements("cal_weight")[7], "Quantity");
  EXPECT_EQ(elements("cal_fagop"),
            (std::vector<std::string>{"     ", "", "     ", "", "", "", "", "", "", ""}));
  EXPECT_EQ(single("cal_cnt"), "10");

  run->names().releaseLike("cal_*");
  run->names().restoreGroup(first);
  sorts = std::make_shared<crqstsorts>();
  sorts->Init(dictionary, request);
  totals = group(kGrandTotals);
  auto region = std::dynamic_pointer_cast<crqstcalcs>(
      std::dynamic_pointer_cast<crqstsortline>(sorts->line(1))->calculations());
  ASSERT_TRUE(region);
  EXPECT_EQ(line(region, 1)->caption(), "Total price");
  EXPECT_EQ(line(totals, 1)->weightedItem(), "Quantity");
  EXPECT_EQ(line(totals, 2)->storedCalculation(), "Sum");
  EXPECT_EQ(write(), first);
}

TEST_F(CalcTest, AddingLines) {
  auto c = group("Region");
  struct Case {
    const char* calculation;
    const char* item;
    std::string caption;
    std::string dataItemName;
    bool hasItem;
  } cases[] = {
      {"Sum", "Quantity", "Sum of Quantity", "Quantity", true},                // a column: the name as given
      {"Average", "Price", "Average of " + key("Price"), key("Price"), true},  // the dictionary's name
      {"Sum", "*Custom", "Sum of ", "*Custom", false},
      {"Count of Items", "", "Count of Items", "", false},
      {"Maximum Value", "Nowhere", "Maximum Value of ", "Nowhere", false},
  };
  for (const Case& k : cases) {
    EXPECT_TRUE(c->additem(k.calculation, k.item, "Quantity"));
    auto l = line(c, c->Count());
    EXPECT_EQ(l->caption(), k.caption) << k.item;
    EXPECT_EQ(l->dataItemName(), k.dataItemName) << k.item;
    EXPECT_EQ(l->dataItem() != nullptr, k.hasItem) << k.item;
    EXPECT_EQ(l->weightedItem(), "Quantity") << k.item;
    EXPECT_EQ(prop(c->line(c->Count()), "DefaultCaption"), "") << k.item;
  }
  EXPECT_EQ(prop(c->line(2), "FieldName"), "price");
}

TEST_F(CalcTest, RemovingByNumberOrCaption) {
  auto c = group("Region");
  c->additem("Sum", "Price");
  c->additem("Sum", "Price");
  c->additem("Count of Items", "");
  line(c, 1)->setProperty("Caption", t("Sum of Price Total"));
  line(c, 2)->setProperty("Caption", t("Sum of Price"));
  // A number removes that very line, not the first whose caption begins the same.
  EXPECT_TRUE(c->remove(n(2)));
  EXPECT_EQ(captions(c), (std::vector<std::string>{"Sum of Price Total", "Count of Items"}));
  // A caption removes the first line that begins with it, in any letter case.
  EXPECT_TRUE(c->remove(t("sum of price")));
  EXPECT_EQ(captions(c), std::vector<std::string>{"Count of Items"});
  for (const rt::Value& v : {n(0), n(2), t(""), t("Average"), f(true)})
    EXPECT_FALSE(c->remove(v)) << shown(v);
  EXPECT_TRUE(c->remove(n(1)));
  EXPECT_EQ(c->Count(), 0u);
  EXPECT_EQ(shown(c->item(n(1))), ".F.");
}

TEST_F(CalcTest, ChartSettings) {
  auto sorts = std::make_shared<crqstsorts>();
  sorts->Init(dictionary, request);
  auto totals = group(kGrandTotals);
  EXPECT_EQ(prop(totals, "GraphType"), "0");
  EXPECT_EQ(prop(totals, "GraphCalculation"), "Count");
  EXPECT_EQ(prop(totals, "GraphXAxisField"), "Field1");

  // Without a chart every chart value is empty or 0, whatever the settings hold.
  totals->setProperty("GraphXAxisField", t("region"));
  totals->setProperty("GraphContent", t("<ShowValues>Yes</ShowValues>"));
  sorts->writecalcs(totals.get());
  const std::pair<const char*, const char*> none[] = {
      {"cal_outgraph", "0"}, {"cal_outcalc", "0"}, {"cal_outXAxis", ""}, {"cal_outYAxis", ""},
      {"cal_outYAxis2", ""}, {"cal_chart", ""},    {"cal_custom", "0"}};
  for (const auto& [name, value] : none) EXPECT_EQ(single(name), value) << name;
  EXPECT_TRUE(request->customContent.empty());

  // A chart is stored with its settings and its options as the custom content "ChartOptions".
  const char* content = "<ShowValues>No</ShowValues><LegendPosition>2</LegendPosition>";
  totals->setProperty("GraphType", n(3));
  totals->setProperty("GraphCalculation", n(2));
  totals->setProperty("GraphYAxisField", t("price"));
  totals->setProperty("GraphYAxisField2", t("quantity"));
  totals->setProperty("CustomChart", f(true));
  totals->setProperty("GraphContent", t(content));
  sorts->writecalcs(totals.get());
  const std::pair<const char*, const char*> set[] = {{"cal_outgraph", "3"},         {"cal_outcalc", "2"},
                                                     {"cal_outXAxis", "region"},    {"cal_outYAxis", "price"},
                                                     {"cal_outYAxis2", "quantity"}, {"cal_chart", content},
                                                     {"cal_custom", ".T."}};
  for (const auto& [name, value] : set) EXPECT_EQ(single(name), value) << name;
  EXPECT_EQ(request->customContent["ChartOptions"], content);

  auto loaded = group(kGrandTotals);
  EXPECT_EQ(prop(loaded, "GraphType"), "3");
  EXPECT_EQ(prop(loaded, "GraphCalculation"), "2");
  EXPECT_EQ(prop(loaded, "GraphYAxisField2"), "quantity");
  EXPECT_EQ(prop(loaded, "CustomChart"), ".T.");
  EXPECT_EQ(prop(loaded, "GraphContent"), content);
  EXPECT_EQ(prop(loaded, "GraphXAxisName"), "Name");  // not saved
}

}  // namespace
}  // namespace model
