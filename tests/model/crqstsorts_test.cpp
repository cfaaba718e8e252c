// The request's sort and group lines: loading them from the saved sort rows and their group options from
// the group option rows, their rules, editing the collection and writing the rows back.

#include "model/crqstsorts.h"

#include <gtest/gtest.h>

#include "model/requestgroups.h"

#include "model/crqstcalcs.h"
#include "model/crqstsortline.h"
#include "runtime/error.h"
#include "savedrowstest.h"
#include "sortrequest.h"

namespace model {
namespace {

using namespace model::testing;

// Loads sort lines and their calculations from saved rows, changes them through the collection and
// compares the rows written back. The rows live in the runtime's current names as srt_ and cal_
// arrays: a test puts them there, load builds new objects from them, save writes them out as two
// text groups, and reload restores such groups into emptied names. The request holds the number of
// groups, which the lines must keep in step as they are grouped, moved and removed. The grand
// totals are a separate calculation object that both writers take as an argument.
class SortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"Region", "Customer", "Price", "Quantity"})
      dictionary->items->add(
          name, name == std::string("Price") || name == std::string("Quantity") ? "Numeric" : "Character");
    // The request shows three of the four dictionary items, and Price only as a Sum. Quantity is
    // therefore known to the dictionary but is no column, and serves just as a weight.
    request->items->add("Region", "Character");
    request->items->add("Customer", "Character");
    request->items->add("Price", "Numeric", "Sum");
  }

  // The objects read the current names while they are set up, so saved rows must be put in place
  // before this call; without them the collection is empty.
  void load() {
    sorts = std::make_shared<crqstsorts>();
    sorts->Init(dictionary, request);
    totals = std::make_shared<crqstcalcs>();
    totals->Init(dictionary, request, kGrandTotals);
  }
  // Writes both row groups and answers them as the saved value groups rq_srtvars and rq_calvars.
  using Saved = std::pair<std::string, std::string>;
  Saved save() {
    // The totals go to both writers because the sort rows also carry a marker telling whether
    // grand totals have calculations.
    sorts->writesorts(totals.get());
    sorts->writecalcs(totals.get());
    Saved saved{run->names().saveGroup("srt_*"), run->names().saveGroup("cal_*")};
    EXPECT_EQ(checkGroup(saved.first), std::vector<std::string>{});  // only described names of their types
    EXPECT_EQ(checkGroup(saved.second), std::vector<std::string>{});
    return saved;
  }
  void reload(const Saved& saved) {
    // Releasing first matters: a name missing from the saved groups would otherwise keep its old
    // value and hide a loss.
    run->names().releaseLike("srt_*");
    run->names().releaseLike("cal_*");
    run->names().restoreGroup(saved.first);
    run->names().restoreGroup(saved.second);
    load();
  }
  // The cast gives null when there is no such line or it is of another type, so callers use it
  // only for lines known to exist.
  std::shared_ptr<crqstsortline> line(size_t i) {
    return std::dynamic_pointer_cast<crqstsortline>(sorts->line(i));
  }
  rt::ObjectRef calcs(size_t i) { return line(i)->calculations(); }

  rt::TestRuntime run;
  // The dictionary and request are ready as soon as the fixture exists; sorts and totals stay null
  // until load is called.
  std::shared_ptr<StandInOwner> dictionary = std::make_shared<StandInOwner>(false);
  std::shared_ptr<SortRequest> request = std::make_shared<SortRequest>();
  std::shared_ptr<crqstsorts> sorts;
  std::shared_ptr<crqstcalcs> totals;
};

std::string opt(const char* text) {
  return key(text);  // option rows are blank-filled to 28 as names are
}

// Two groups, Region (outer, line 1: shows its header label, a new page when fewer than 3 lines remain)
// and Customer (inner, line 2: hides its header label, a header box), then a plain sort on Price. The
// group option rows run from the last group to the first; the calculation rows likewise, then the
// grand totals.
const RowArrays kSortRows = {
    {"srt_key", {t(key("Region")), t(key("Customer")), t(key("Price"))}},
    {"srt_agop", {t("     "), t("     "), t("     ")}},
    {"srt_name", {t("region"), t("customer"), t("price")}},
    {"srt_grp", {f(true), f(true), f(false)}},
    {"srt_ord", {t("A"), t("D"), t("A")}},
    {"srt_opt", {t("FORM,CAL"), t("FORM,CAL"), t(""), t("CAL")}},
    {"srt_avlkey", {t(key("Region")), t(key("Customer")), t(key("Price"))}},
    {"srt_avlago", {t(""), t(""), t("Sum")}},
};
// Two parallel sets of arrays. In cal_form and cal_lines a heading row has -1 and its options
// follow, with 0 or a number such as the 3 lines for Region. In cal_key and cal_cagop a break row
// opens each section: Customer has one calculation, Region two, the grand totals one. That makes
// 11 option rows and 7 calculation rows, and cal_desc is shorter than its neighbours.
const RowArrays kGroupRows = {
    {"cal_form",
     {t(key("Customer")), t(opt("Header Box")), t(opt("Hide Header Label")), t(opt("Show Footer Caption")),
      t(opt("Hide Footer Label")), t(key("Region")), t(opt("New pg if < # lines for grp")),
      t(opt("Show Header Label")), t(opt("Show Footer Caption")), t(opt("Hide Footer Label")),
      t(kGrandTotals)}},
    {"cal_lines", {n(-1), n(0), n(0), n(0), n(0), n(-1), n(3), n(0), n(0), n(0), n(-1)}},
    {"cal_key",
     {t(key("Customer")), t(""), t(key("Region")), t(key("Price")), t(key("Price")), t(kGrandTotals),
      t(key("Price"))}},
    {"cal_cagop",
     {t(kGroupBreak), t("Count"), t(kGroupBreak), t("Sum"), t("Weighted Average"), t(kGroupBreak),
      t("Std Dev")}},
    {"cal_fagop", {t("     "), t(""), t("     "), t(""), t(""), t(""), t("")}},
    {"cal_weight", {t(""), t(""), t(""), t(""), t("Quantity"), t(""), t("")}},
    {"cal_name", {t(""), t(""), t(""), t("price"), t("price"), t(""), t("price")}},
    {"cal_desc", {f(false), t(""), f(false), t("Total price"), t("")}},
};

// The counts are names apart from the arrays. srt_cnt is 3 although srt_opt has four elements,
// because the last one belongs to the grand totals.
void putSaved() {
  putRows(kSortRows);
  putRows(kGroupRows);
  putSingle("srt_cnt", n(3));
  putSingle("srt_askRuntime", f(true));
  putSingle("cal_rowitems", n(3));
}

TEST_F(SortTest, TwoGroupsRoundTripWithTheirOwnOptions) {
  putSaved();
  load();
  ASSERT_EQ(sorts->Count(), 3u);
  EXPECT_EQ(prop(line(1), "Caption"), "Region (Grouped)");
  EXPECT_EQ(prop(line(2), "Caption"), "Customer (Grouped)");
  EXPECT_EQ(prop(line(3), "Caption"), "Price");
  // Two of the three rows have srt_grp true; the request's count is worked out from them while
  // loading.
  EXPECT_EQ(request->groupCount(), 2);
  EXPECT_TRUE(sorts->AskAtRuntime);
  EXPECT_EQ(sorts->ItemsPerRow, 3);
  // This is the fourth element of srt_opt, the one after the last sort line.
  EXPECT_EQ(sorts->SummaryCalc, "CAL");
  EXPECT_EQ(prop(line(2), "Order"), "D");

  // Each group has its own section: nothing passes from one to the other.
  EXPECT_EQ(prop(line(1), "HideHeaderLabel"), ".F.");
  EXPECT_EQ(prop(line(1), "ShowHeaderLabel"), ".T.");
  // The number comes from the matching cal_lines element. Customer has no such option row, so
  // there the same property reads false, not 0.
  EXPECT_EQ(prop(line(1), "NewHeader"), "3");
  EXPECT_EQ(prop(line(1), "HeaderBox"), ".F.");
  EXPECT_EQ(prop(line(2), "HideHeaderLabel"), ".T.");
  EXPECT_EQ(prop(line(2), "ShowHeaderLabel"), ".F.");
  EXPECT_EQ(prop(line(2), "NewHeader"), ".F.");
  EXPECT_EQ(prop(line(2), "HeaderBox"), ".T.");
  EXPECT_EQ(prop(line(3), "HeaderBox"), ".F.");
  // Each group's calculations come from its own section.
  EXPECT_EQ(prop(calcs(1), "Count"), "2");
  // Only the Count row of Customer is counted, not the break row that opens its section. Price is
  // no group and has no section at all.
  EXPECT_EQ(prop(calcs(2), "Count"), "1");
  EXPECT_EQ(prop(calcs(3), "Count"), "0");
  EXPECT_EQ(totals->Count(), 1u);
  EXPECT_EQ(prop(line(1), "GroupCalc"), "FORM,CAL");

  Saved first = save();
  // Comparing whole arrays checks order and length as well as content, so a row too many or a
  // changed blank fill fails here.
  for (const auto& [name, values] : kSortRows) EXPECT_EQ(elements(name), shownAll(values)) << name;
  for (const auto& [name, values] : kGroupRows) EXPECT_EQ(elements(name), shownAll(values)) << name;
  EXPECT_EQ(single("srt_cnt"), "3");
  // Headings and break rows are included in these counts: 11 is the length of cal_form and 7 that
  // of cal_key.
  EXPECT_EQ(single("cal_formcn"), "11");
  EXPECT_EQ(single("cal_cnt"), "7");
  EXPECT_EQ(single("cal_rowitems"), "3");
  EXPECT_EQ(single("cal_caption"), "GRAND TOTAL");

  reload(first);
  EXPECT_EQ(prop(line(1), "NewHeader"), "3");
  EXPECT_EQ(prop(line(2), "HideHeaderLabel"), ".T.");
  // A second save of reloaded rows must give the same text; any value that shifts a little with
  // each pass would show up here.
  EXPECT_EQ(save(), first);
}

TEST_F(SortTest, WithoutSavedSortsTheCollectionIsEmpty) {
  // A leftover count of 4 is set first to show that loading resets it instead of adding to it.
  request->setProperty("GroupCount", n(4));
  load();
  EXPECT_EQ(sorts->Count(), 0u);
  EXPECT_EQ(sorts->ItemsPerRow, 2);
  EXPECT_EQ(request->groupCount(), 0);
  // Asking for a line that isn't there answers false and raises no error.
  EXPECT_EQ(shown(sorts->item(n(1))), ".F.");

  // Saved again: one empty sort row, the summary markers, one empty group row and the grand totals.
  save();
  // An array without lines still has one element, so a reader must go by srt_cnt, which is 0, and
  // not by the array's length.
  EXPECT_EQ(elements("srt_key"), std::vector<std::string>{""});
  EXPECT_EQ(elements("srt_grp"), std::vector<std::string>{".F."});
  EXPECT_EQ(elements("srt_opt"), std::vector<std::string>{""});
  EXPECT_EQ(single("srt_cnt"), "0");
  // The empty group row has 0 in cal_lines and the grand totals heading -1, so the two remain
  // distinguishable.
  EXPECT_EQ(elements("cal_form"), (std::vector<std::string>{"", kGrandTotals}));
  EXPECT_EQ(elements("cal_lines"), (std::vector<std::string>{"0", "-1"}));
  EXPECT_EQ(elements("cal_key"), std::vector<std::string>{kGrandTotals});
  EXPECT_EQ(elements("cal_cagop"), std::vector<std::string>{kGroupBreak});
  EXPECT_EQ(single("cal_cnt"), "1");
  const std::pair<const char*, const char*> singles[] = {
      {"cal_pckfrm", "1"}, {"cal_addto", "1"}, {"cal_opt", "2"}, {"cal_any", ".F."}};
  for (const auto& [name, value] : singles) EXPECT_EQ(single(name), value) << name;
}

TEST_F(SortTest, GroupingKeepsCaptionAndGroupCount) {
  load();
  ASSERT_TRUE(sorts->additem("Region"));
  EXPECT_TRUE(sorts->additem("region"));  // already sorted: nothing added
  ASSERT_TRUE(sorts->additem("Customer"));
  // The name is neither a dictionary item nor a column, so nothing is added and the count stays at
  // 2.
  EXPECT_FALSE(sorts->additem("Nowhere"));
  EXPECT_EQ(sorts->Count(), 2u);

  // One assignment has three effects: the caption gets its suffix, the line its FORM marker, and
  // the request one more group.
  line(1)->setProperty("Grouped", f(true));
  EXPECT_EQ(prop(line(1), "Caption"), "Region (Grouped)");
  EXPECT_EQ(prop(line(1), "GroupCalc"), "FORM,");
  EXPECT_EQ(request->groupCount(), 1);
  line(1)->setProperty("Grouped", f(true));  // the value it has: nothing changes
  EXPECT_EQ(request->groupCount(), 1);
  EXPECT_TRUE(sorts->alreadysorted(t("region")));
  // Names match regardless of case and trailing blanks, as they come blank-filled from saved rows.
  EXPECT_EQ(sorts->getsortnumber(t("REGION ")), 1u);

  // The grouped line takes its state along, and the move must not count it a second time or drop
  // it from the count.
  EXPECT_TRUE(sorts->moveitem(n(1), n(2)));
  EXPECT_EQ(request->groupCount(), 1);
  EXPECT_EQ(prop(line(2), "Caption"), "Region (Grouped)");
  EXPECT_EQ(prop(line(2), "Grouped"), ".T.");
  EXPECT_FALSE(sorts->moveitem(n(1), n(3)));

  line(2)->setProperty("Grouped", f(false));
  EXPECT_EQ(prop(line(2), "Caption"), "Region");
  // Ungrouping clears the markers entirely, so a line grouped again later doesn't inherit old
  // ones.
  EXPECT_EQ(prop(line(2), "GroupCalc"), "");
  EXPECT_EQ(request->groupCount(), 0);
  line(2)->setProperty("Grouped", f(true));
  // The count is forced to 0 while the line is still grouped; ungrouping it would otherwise give
  // -1.
  request->setProperty("GroupCount", n(0));
  line(2)->setProperty("Grouped", f(false));
  EXPECT_EQ(request->groupCount(), 0);  // never below 0

  // Removing: an ungrouped line leaves the count; a grouped one, found by its item, lowers it.
  line(2)->setProperty("Grouped", f(true));
  EXPECT_TRUE(sorts->remove(n(1)));
  EXPECT_EQ(request->groupCount(), 1);
  EXPECT_TRUE(sorts->remove(t("region")));
  EXPECT_EQ(request->groupCount(), 0);
  EXPECT_EQ(sorts->Count(), 0u);
  // Nothing removed: false.
  ASSERT_TRUE(sorts->additem("Price", "A", true));
  EXPECT_EQ(prop(line(1), "GroupCalc"), "");  // a line added as a group starts without markers
  // Position 0, a position past the end, an item without a sort, an empty text and a logical: none
  // of them may remove the one line.
  for (const rt::Value& v : {n(0), n(2), t("Region"), t(""), f(true)})
    EXPECT_FALSE(sorts->remove(v)) << shown(v);
  EXPECT_EQ(sorts->Count(), 1u);
  sorts->ClearItems();
  EXPECT_EQ(sorts->Count(), 0u);
  EXPECT_EQ(request->groupCount(), 1);  // ClearItems leaves the count
}

TEST_F(SortTest, GroupingALineWithoutRequestIsAnError) {
  crqstsortline lone;
  try {
    // Grouping has to change the request's count, so without a request it throws instead of
    // leaving line and count out of step.
    lone.setProperty("Grouped", f(true));
    FAIL() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.message(), kGroupedProblem);
  }
  lone.setProperty("Request", rt::Value::object(request));
  lone.Destroy();
  // The line lives on the stack, so the reference gets a deleter that does nothing; an ordinary
  // one would try to free it. After Destroy the line no longer holds its request.
  EXPECT_EQ(prop(rt::ObjectRef(&lone, [](rt::Object*) {}), "Request"), "?");
}

TEST_F(SortTest, OrderAndGroupCalcRules) {
  load();
  // Area becomes a column of the request while Zone is known to the dictionary alone, which is the
  // difference the order cases turn on.
  auto column = request->items->add("Area", "Character");
  auto elsewhere = dictionary->items->add("Zone", "Character");
  // The order keeps just its first letter, in the case given: Descending reads D and ascending
  // reads a. If the item is not a column of the request, or there is no item, the suffix
  // [Unselected] is added.
  struct Case {
    rt::ObjectRef item;
    const char* assigned;
    const char* order;
  } orders[] = {
      {elsewhere, "D", "D[Unselected]"},
      {column, "Descending", "D"},
      {column, "ascending", "a"},
      {nullptr, "A", "A[Unselected]"},
  };
  for (const Case& c : orders) {
    crqstsortline l;
    l.setProperty("Request", rt::Value::object(request));
    l.setProperty("DataItem", objectValue(c.item));
    l.setProperty("Order", t(c.assigned));
    EXPECT_EQ(l.order(), c.order) << c.assigned;
  }

  // One object has a calculation and the other is left empty, because only a filled one may add
  // CAL to the line's markers.
  auto withCalcs = std::make_shared<crqstcalcs>();
  withCalcs->Init(dictionary, request, "Area");
  withCalcs->additem("Sum", "Price");
  auto without = std::make_shared<crqstcalcs>();
  // The stored text stays as assigned and CAL is added on reading. "FORM," gives "FORM,CAL",
  // "FORM" gets the missing comma first, an empty text gives ",CAL", and a text that already has
  // CAL is not extended again.
  struct Calc {
    rt::ObjectRef calcs;
    const char* stored;
    const char* reads;
  } calcsCases[] = {
      {withCalcs, "FORM,", "FORM,CAL"},    {withCalcs, "", ",CAL"},     {withCalcs, "FORM", "FORM,CAL"},
      {withCalcs, "FORM,CAL", "FORM,CAL"}, {without, "FORM,", "FORM,"}, {nullptr, "", ""},
  };
  for (const Calc& c : calcsCases) {
    crqstsortline l;
    l.setProperty("Calculations", objectValue(c.calcs));
    l.setProperty("GroupCalc", t(c.stored));
    EXPECT_EQ(l.groupCalc(), c.reads) << c.stored;
  }

  // Turning an option on marks the line "FORM,"; off, or a box, leaves it.
  struct OptionCase {
    const char* option;
    rt::Value value;
    const char* groupCalc;
  } optionCases[] = {
      {"NewPage", f(true), "FORM,"},  {"NewHeader", n(5), "FORM,"},
      {"NewHeader", n(0), "x"},       {"SmartGroup", f(false), "x"},
      {"HeaderBox", f(true), "x"},    {"FooterBox", f(true), "x"},
      {"NoFooter", f(true), "FORM,"}, {"HideFooterCaption", f(true), "FORM,"},
  };
  for (const OptionCase& c : optionCases) {
    crqstsortline l;
    // Starting from x tells an untouched marker from a cleared one. NewHeader 5 turns it into
    // "FORM,", while NewHeader 0 counts as off and leaves x.
    l.setProperty("GroupCalc", t("x"));
    l.setProperty(c.option, c.value);
    EXPECT_EQ(l.groupCalc(), c.groupCalc) << c.option;
    // The option's own value is stored in either case, whether or not the marker changed.
    EXPECT_EQ(prop(rt::ObjectRef(&l, [](rt::Object*) {}), c.option), shown(c.value)) << c.option;
  }
}

TEST_F(SortTest, SortRowsOfTheRequestColumns) {
  load();
  // A calculated column is found by its caption, and the line then takes the calculation over from
  // it.
  ASSERT_TRUE(sorts->additem("Sum of Price"));  // a calculated column
  ASSERT_TRUE(sorts->additem("Region", "D", true));
  EXPECT_EQ(prop(line(1), "Calculation"), "Sum");
  EXPECT_EQ(prop(line(2), "Order"), "D");
  request->items->add("Note", "Memo")->setProperty("FieldName", t(""));  // no field name: not offered

  // With one calculation in the grand totals, the extra last element of srt_opt must read CAL.
  totals->additem("Count of Items", "");
  sorts->writesorts(totals.get());
  EXPECT_EQ(elements("srt_key"), (std::vector<std::string>{key("Price"), key("Region")}));
  // Calculation names of the sort lines are blank-filled to five characters, and an uncalculated
  // line gets five blanks; srt_avlago below holds them unfilled.
  EXPECT_EQ(elements("srt_agop"), (std::vector<std::string>{"Sum  ", "     "}));
  EXPECT_EQ(elements("srt_grp"), (std::vector<std::string>{".F.", ".T."}));
  EXPECT_EQ(elements("srt_opt"), (std::vector<std::string>{"", "", "CAL"}));  // grand totals: "CAL"
  EXPECT_EQ(elements("srt_avlkey"), (std::vector<std::string>{key("Region"), key("Customer"), key("Price")}));
  EXPECT_EQ(elements("srt_avlago"), (std::vector<std::string>{"", "", "Sum"}));

  // A cross-tab keeps two column entries (cut, or extended with empty ones) and no calculation keys.
  request->setProperty("RequestType", t("Cross-Tab"));
  // Grand totals are optional for this writer, so null is a permitted argument.
  sorts->writesorts(nullptr);
  sorts->writecalcs(totals.get());
  EXPECT_EQ(elements("srt_avlkey"), (std::vector<std::string>{key("Region"), key("Customer")}));
  // No calculations still leaves one unfilled element, which reads false; cal_cnt 0 says that it
  // isn't a row.
  EXPECT_EQ(elements("cal_key"), std::vector<std::string>{".F."});
  EXPECT_EQ(single("cal_cnt"), "0");
  request->items->clear();
  sorts->writesorts(nullptr);
  // With no columns left both cross-tab entries are filler, so the array keeps its two elements.
  EXPECT_EQ(elements("srt_avlkey"), (std::vector<std::string>{".F.", ".F."}));
}

TEST_F(SortTest, MovingALineKeepsItsValuesAndCalculations) {
  load();
  ASSERT_TRUE(sorts->additem("Region", "D", true));
  ASSERT_TRUE(sorts->additem("Customer"));
  ASSERT_TRUE(sorts->additem("Price"));
  // The object is held here so that the test can tell, after the move, whether the line kept its
  // calculations or got new ones.
  rt::ObjectRef regionCalcs = calcs(1);
  line(1)->setProperty("NewHeader", n(4));
  line(1)->setProperty("HideHeaderLabel", f(false));
  line(1)->setProperty("ShowHeaderLabel", f(true));
  EXPECT_TRUE(sorts->moveitem(n(1), n(3)));
  EXPECT_EQ(prop(sorts->line(1), "Caption"), "Customer");
  EXPECT_EQ(prop(sorts->line(3), "Caption"), "Region (Grouped)");
  EXPECT_EQ(prop(sorts->line(3), "Order"), "D");
  EXPECT_EQ(prop(sorts->line(3), "NewHeader"), "4");
  EXPECT_EQ(prop(sorts->line(3), "HideHeaderLabel"), ".F.");
  EXPECT_EQ(prop(sorts->line(3), "ShowHeaderLabel"), ".T.");
  EXPECT_EQ(prop(sorts->line(3), "GroupCalc"), "FORM,");
  // This compares references, so an equal copy would fail: others holding the calculations must
  // still see the moved line's own.
  EXPECT_EQ(calcs(3), regionCalcs);
  EXPECT_EQ(request->groupCount(), 1);
  EXPECT_FALSE(sorts->moveitem(n(0), n(1)));
  // A text is not converted to a position, even if it looks like a number.
  EXPECT_FALSE(sorts->moveitem(t("1"), n(2)));
}

// A sort whose item has left both the dictionary and the columns: it loads as "Unknown" and its row,
// its group options and its calculations are written back, not dropped.
TEST_F(SortTest, AnUnknownSortRowSurvivesASaveAndALoad) {
  // The count srt_cnt is not put here, so the two lines must come from the rows themselves. Gone
  // is in neither list and is saved as a group with one option set and one calculation.
  putRows({
      {"srt_key", {t(key("Region")), t(key("Gone"))}},
      {"srt_agop", {t("     "), t("Max  ")}},
      {"srt_name", {t("region"), t("gone_fld")}},
      {"srt_grp", {f(false), f(true)}},
      {"srt_ord", {t("A"), t("D[Unselected]")}},
      {"srt_opt", {t(""), t("FORM,CAL"), t("")}},
      {"cal_form",
       {t(key("Gone")), t(opt("New page")), t(opt("Show Header Label")), t(opt("Show Footer Caption")),
        t(opt("Show Footer Label")), t(kGrandTotals)}},
      {"cal_lines", {n(-1), n(0), n(0), n(0), n(0), n(-1)}},
      {"cal_key", {t(key("Gone")), t(key("Price")), t(kGrandTotals)}},
      {"cal_cagop", {t(kGroupBreak), t("Sum"), t(kGroupBreak)}},
  });
  load();
  ASSERT_EQ(sorts->Count(), 2u);
  EXPECT_EQ(prop(line(2), "Caption"), "Unknown (Grouped)");
  // No item stands behind the line, so its name reads empty, yet its options and calculations are
  // still found by the saved key.
  EXPECT_EQ(prop(line(2), "DataItemName"), "");
  EXPECT_EQ(prop(line(2), "NewPage"), ".T.");
  EXPECT_EQ(prop(calcs(2), "Count"), "1");
  EXPECT_EQ(request->groupCount(), 0);  // only found groups count

  Saved first = save();
  // The key, calculation and field name can't be looked up again, so the line has to carry the
  // saved values along unchanged.
  EXPECT_EQ(elements("srt_key"), (std::vector<std::string>{key("Region"), key("Gone")}));
  EXPECT_EQ(elements("srt_agop"), (std::vector<std::string>{"     ", "Max  "}));
  EXPECT_EQ(elements("srt_name"), (std::vector<std::string>{"region", "gone_fld"}));
  EXPECT_EQ(elements("srt_ord"), (std::vector<std::string>{"A", "D[Unselected]"}));
  // Gone is the only group in the rows, so its section comes first, followed at once by its
  // option.
  EXPECT_EQ(elements("cal_form")[0], key("Gone"));
  EXPECT_EQ(elements("cal_form")[1], opt("New page"));
  EXPECT_EQ(elements("cal_key")[1], key("Price"));
  reload(first);
  EXPECT_EQ(sorts->Count(), 2u);
  EXPECT_EQ(save(), first);
}

TEST_F(SortTest, ReachedByName) {
  load();
  rt::Value r;
  // The return value says whether the method name is known, and the method's own answer arrives in
  // r. Below, remove is found although it answers false because Customer has no sort.
  ASSERT_TRUE(sorts->callMethod("additem", {t("Region"), t("D"), f(true)}, r));
  EXPECT_EQ(shown(r), ".T.");
  ASSERT_TRUE(sorts->callMethod("getsortnumber", {t("Region")}, r));
  EXPECT_EQ(shown(r), "1");
  ASSERT_TRUE(sorts->callMethod("remove", {t("Customer")}, r));
  EXPECT_EQ(shown(r), ".F.");
  EXPECT_TRUE(sorts->setProperty("ItemsPerRow", n(4)));
  EXPECT_EQ(prop(sorts, "ItemsPerRow"), "4");
  // The order passed by name must reach the new line just as in a direct call.
  EXPECT_EQ(prop(sorts->line(1), "Order"), "D");
}

}  // namespace
}  // namespace model
