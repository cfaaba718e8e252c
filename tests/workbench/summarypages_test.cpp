// The summaries pages and the Summary Calculation dialog without widgets: the rows both pages list, the
// per-group hiding markers, what the dialog shows for a stored line and what its OK writes, the locks.
#include "workbench/summarypages.h"

#include <gtest/gtest.h>

#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "summaryrequests.h"

namespace workbench {
namespace {

using model::testing::key;
using model::testing::n;
using model::testing::putRows;
using model::testing::t;
using model::testing::text;
using model::testing::f;
using model::testing::groupText;
using Texts = std::vector<std::string>;

class SummaryPagesTest : public summarytest::SummaryFixture {
 protected:
  // A page's dialog opener that answers as the user would: opens the dialog's logic, lets `work` choose
  // and presses OK.
  static SummaryPagesLogic::DialogOpener answering(std::function<void(SummaryCalcLogic&)> work) {
    // The dialog logic lives only for this call, so a test sees its effect through the request or
    // the page. A refused open returns before `work` runs, and nothing is written.
    return [work](const std::shared_ptr<model::orequest>& r, int group, int line) {
      SummaryCalcLogic d;
      if (!d.open(r, group, line)) return;
      work(d);
      d.ok();
    };
  }
  // Finds the calculation by its shown word and passes its position to the dialog. A word that is
  // not in the list would pass the list's size, so spell it exactly as calculationNames has it.
  static void choose(SummaryCalcLogic& d, const std::string& calculation, const std::string& of = {},
                     const std::string& weight = {}) {
    const auto& names = SummaryCalcLogic::calculationNames();
    d.choose(static_cast<int>(std::find(names.begin(), names.end(), calculation) - names.begin()));
    // The items are set after d.choose, because choosing a calculation can clear the "of" item, as
    // it does for a count.
    d.ofItem = of;
    d.weightItem = weight;
  }
};

TEST_F(SummaryPagesTest, BothPagesListTheTotalledColumnsByOneRule) {
  auto r = withGroups({"Region"});
  // The Price column's caption is taken from the request instead of being spelled out; the check
  // that it is not empty keeps the later comparison from matching a blank row.
  const std::string sumCaption = r->columns()->column(4)->text("Caption");
  ASSERT_FALSE(sumCaption.empty());
  struct Case {
    bool grandTotal;
    int group;
    std::string heading;
  };
  // The grand-total page is given group 7 although the request has one group: it must ignore the
  // number and report kGrandTotal.
  for (const Case& c : {Case{false, 1, " When Region changes, show these calculations:"}, Case{true, 7, kTotalHeading}}) {
    SCOPED_TRACE(c.grandTotal ? "grand total" : "group");
    SummaryPagesLogic page(c.grandTotal);
    page.Requery(r, c.group);
    EXPECT_EQ(page.nGroup, c.grandTotal ? kGrandTotal : 1);
    EXPECT_EQ(page.heading, c.heading);
    // Amount by its label although its Subtotal is "Y", Qty by its trimmed label, never Name.
    EXPECT_EQ(page.autoRows, (Texts{" Average of Amount", " Max of Qty", sumCaption}));
    // Maps each listed row to its column number. Name, column 3, is not totalled, so the third row
    // stands for column 4; code that took the row number as the column number would change Name.
    EXPECT_EQ(page.aAutoItems, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(page.hideVisible(), !c.grandTotal);
    EXPECT_TRUE(page.addEnabled());
    EXPECT_FALSE(page.changeEnabled());
  }
  // A column without a label reads "Sum of".
  r->columns()->column(1)->setProperty("SummaryLabel", t(""));
  SummaryPagesLogic page;
  page.Requery(r, 1);
  EXPECT_EQ(page.autoRows[0], " Sum of Amount");
}

TEST_F(SummaryPagesTest, PagesThatHaveNoGroupListNothing) {
  auto r = withGroups({"Region", "-Name"});
  struct Case {
    const char* what;
    int group;
    bool addEnabled;
  };
  for (const Case& c : {Case{"a plain sort line", 2, false}, Case{"no sort line", 5, false}}) {
    SCOPED_TRACE(c.what);
    SummaryPagesLogic page;
    page.Requery(r, c.group);
    EXPECT_EQ(page.heading, kGroupHeadingBefore);
    EXPECT_TRUE(page.autoRows.empty());
    EXPECT_EQ(page.addEnabled(), c.addEnabled);
    // Accepts whatever arguments the page passes and fails the test if it is called, so add() is
    // checked by its effect and not just by addEnabled.
    page.openDialog = [](auto&&...) { ADD_FAILURE() << "no dialog for a page without group"; };
    page.add();
  }
  // Group 0 does nothing: the page keeps what it showed.
  SummaryPagesLogic page;
  page.Requery(r, 1);
  page.Requery(r, 0);
  EXPECT_EQ(page.nGroup, 1);
  EXPECT_EQ(page.autoRows.size(), 3u);

  // A request without columns lists nothing and offers only Add.
  requests({{{"rq_name", text("EMPTY")}, {"rq_user", text("ANN")}}});
  auto empty = load();
  SummaryPagesLogic total(true);
  total.Requery(empty, 0);
  EXPECT_TRUE(total.autoRows.empty());
  EXPECT_TRUE(total.calcRows.empty());
  EXPECT_TRUE(total.addEnabled());
  // Selecting row 1 of an empty list must not make a row current, so the buttons that need one
  // stay disabled.
  total.selectAuto(1);
  EXPECT_FALSE(total.hideEnabled());
  EXPECT_FALSE(total.changeEnabled());
}

// A marker is the group number between two stars, and markers stand side by side, as in "*2**5*".
// Both stars belong to the match: group 2 is not found in "*12*", nor group 12 in "*1**2*".
// Showing a group removes each of its markers, so "*5**2**2*" becomes "*5*" for group 2.
TEST_F(SummaryPagesTest, HidingMarkersAreWholeMarkers) {
  struct Case {
    std::string markers;
    int group;
    bool hidden;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"*2*", 2, true, ""},        {"*12*", 2, false, "*12*"},      {"*2**5*", 2, true, "*5*"},
      {"*5**2**2*", 2, true, "*5*"}, {"*22**2*", 2, true, "*22*"},  {"*1**2*", 12, false, "*1**2*"},
      {"", 3, false, ""},          {"*12*", 12, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markers + " group " + std::to_string(c.group));
    EXPECT_EQ(hiddenOnGroup(c.markers, c.group), c.hidden);
    EXPECT_EQ(withGroupShown(c.markers, c.group), c.shown);
  }
  // A new marker goes at the end, and hiding a group that is already hidden adds no second one.
  EXPECT_EQ(withGroupHidden("*12*", 2), "*12**2*");
  EXPECT_EQ(withGroupHidden("*2*", 2), "*2*");
}

TEST_F(SummaryPagesTest, HideAndShowForOneGroupOnly) {
  std::vector<std::string> sorts;
  // Twelve groups are needed so that groups 2 and 12 both exist and a match on part of a number
  // would show up.
  for (int g = 1; g <= 12; ++g) sorts.push_back("Group " + std::to_string(g));
  auto r = withGroups(sorts);
  SummaryPagesLogic two;
  two.Requery(r, 2);
  two.selectAuto(1);
  EXPECT_EQ(two.hideCaption(), "&Hide");
  ASSERT_TRUE(two.hideEnabled());
  // hideShow writes the marker into the column and also updates the row text and the button
  // caption, without a Requery in between. The row stays current, so the caption turns to "&Show".
  two.hideShow();
  EXPECT_EQ(r->columns()->column(1)->text("SubtotalHideOnGroups"), "*2*");
  EXPECT_EQ(two.autoRows[0], " Average of Amount (hidden)");
  EXPECT_EQ(two.hideCaption(), "&Show");
  // Re-read, the row stays hidden for group 2 and is not hidden for group 3.
  two.Requery();
  EXPECT_EQ(two.autoRows[0], " Average of Amount (hidden)");
  SummaryPagesLogic twelve;
  // Reads the same column, which now holds "*2*"; group 12 must still list it without "(hidden)".
  twelve.Requery(r, 12);
  EXPECT_EQ(twelve.heading, " When Group 12 changes, show these calculations:");
  EXPECT_EQ(twelve.autoRows[0], " Average of Amount");
  // The grand total never hides.
  SummaryPagesLogic total(true);
  total.Requery(r, 0);
  EXPECT_EQ(total.autoRows[0], " Average of Amount");
  // Even with a row selected, the grand-total page offers no hiding.
  total.selectAuto(1);
  EXPECT_FALSE(total.hideEnabled());

  // Show takes out the group's markers and leaves the others'.
  r->columns()->column(1)->setProperty("SubtotalHideOnGroups", t("*2**5*"));
  // The markers were changed behind the page's back, so it must read again before hideShow;
  // without arguments Requery keeps the request and group it had.
  two.Requery();
  two.selectAuto(1);
  two.hideShow();
  EXPECT_EQ(r->columns()->column(1)->text("SubtotalHideOnGroups"), "*5*");
  EXPECT_EQ(two.autoRows[0], " Average of Amount");
  EXPECT_EQ(two.hideCaption(), "&Hide");
}

TEST_F(SummaryPagesTest, WeightedAverageIsStoredAsOfferedAndReadsTheSameAfterAReload) {
  auto r = withGroups({"Region"});
  SummaryPagesLogic total(true);
  total.Requery(r, 0);
  total.openDialog = answering([](SummaryCalcLogic& d) {
    EXPECT_TRUE(d.addToAllVisible());
    // The order agrees with the sort prefixes and then the names: Amount and Qty have prefix A,
    // Price and Quantity B. Quantity was the first item put in the table, so the order of the rows
    // would give another list.
    EXPECT_EQ(d.items, (Texts{"Amount", "Qty", "Price", "Quantity"})) << "totalled items in dictionary order";
    choose(d, "Weighted Average", "Price", "Quantity");
    EXPECT_TRUE(d.weightVisible());
  });
  total.add();
  ASSERT_EQ(total.calcRows, (Texts{" Weighted Average of Price"}));
  // Run before and after the reload, so that what is written to the row and read back must equal
  // what the dialog made. A failed ASSERT leaves only this lambda, not the test.
  auto check = [](const model::crqstcalcs& calcs) {
    ASSERT_EQ(calcs.Count(), 1u);
    auto line = std::dynamic_pointer_cast<model::crqstcalcline>(calcs.line(1));
    EXPECT_EQ(line->calculation(), "Weighted Average");
    EXPECT_EQ(line->weightedItem(), "Quantity");
    // A reloaded caption carries the dictionary name's trailing blanks.
    EXPECT_EQ(model::trimmedRight(line->caption()), "Weighted Average of Price");
  };
  check(*r->calculations());
  // update() returns 0 on success. loadrequest() then replaces the lines in memory by the stored
  // ones, which is what the second check needs.
  ASSERT_EQ(r->update(), 0) << r->cErrorMsg;
  ASSERT_TRUE(r->loadrequest());
  check(*r->calculations());

  // The dialog opens on it as stored.
  SummaryCalcLogic d;
  ASSERT_TRUE(d.open(r, kGrandTotal, 1));
  EXPECT_EQ(d.calculation, SummaryCalcLogic::kWeightedAverage);
  EXPECT_EQ(d.ofItem, "Price");
  EXPECT_EQ(d.weightItem, "Quantity");
  // Adding to all groups is offered for a new line only, not when a stored line is opened.
  EXPECT_FALSE(d.addToAllVisible());
}

TEST_F(SummaryPagesTest, StoredCalculationsOpenAsTheirWords) {
  std::string calcs = groupText("cal_*", [] {
    // The arrays run in parallel: one position across them describes one line. The first position
    // is the break that holds the grand totals, so six entries give five calculations. Short words
    // such as "W-Avg" and full ones such as "Weighted Average" must both open as the full word.
    putRows({{"cal_key", {t(model::kGrandTotals), t(key("Price")), t(key("Price")), t(key("Amount")), t(key("Price")), t("")}},
             {"cal_cagop", {t(model::kGroupBreak), t("W-Avg"), t("Avg"), t("Std Dev"), t("Weighted Average"), t("Count")}},
             {"cal_fagop", {t(""), t(""), t(""), t(""), t(""), t("")}},
             {"cal_weight", {t(""), t("Quantity"), t(""), t(""), t("Quantity"), t("")}},
             {"cal_name", {t(""), t("Price"), t("Price"), t("Amount"), t("Price"), t("")}},
             {"cal_desc", {f(false), t(""), t(""), t(""), t(""), t("")}}});
  });
  auto r = withGroups({"Region"}, {{{"rq_calvars", text(calcs.c_str())}}});
  ASSERT_EQ(r->calculations()->Count(), 5u);
  struct Case {
    int line;
    const char* shown;
    const char* of;
  };
  for (const Case& c : {Case{1, "Weighted Average", "Price"}, Case{2, "Average", "Price"},
                        Case{3, "Standard Deviation", "Amount"}, Case{4, "Weighted Average", "Price"},
                        Case{5, "Count of Items", ""}}) {
    SCOPED_TRACE(c.line);
    SummaryCalcLogic d;
    ASSERT_TRUE(d.open(r, kGrandTotal, c.line));
    // The dialog keeps the calculation as an index into calculationNames, so the two must stay in
    // the same order.
    EXPECT_EQ(SummaryCalcLogic::calculationNames()[static_cast<size_t>(d.calculation)], c.shown);
    EXPECT_EQ(d.ofItem, c.of);
    EXPECT_EQ(d.ofEnabled(), std::string(c.of) != "");
  }
}

TEST_F(SummaryPagesTest, OkNeedsItsItems) {
  auto r = withGroups({"Region"});
  SummaryCalcLogic d;
  ASSERT_TRUE(d.open(r, 1, 0));
  struct Case {
    const char* calculation;
    const char* of;
    const char* weight;
    bool ok;
  };
  // One dialog goes through all the cases, each overwriting the last choice. A count needs no
  // item, a sum needs its "of" item, and a weighted average needs both, whichever of the two is
  // left out.
  for (const Case& c : {Case{"Count of Items", "", "", true}, Case{"Sum", "", "", false}, Case{"Sum", "Price", "", true},
                        Case{"Weighted Average", "Price", "", false}, Case{"Weighted Average", "", "Quantity", false},
                        Case{"Weighted Average", "Price", "Quantity", true}}) {
    SCOPED_TRACE(std::string(c.calculation) + " of " + c.of + " by " + c.weight);
    choose(d, c.calculation, c.of, c.weight);
    EXPECT_EQ(d.okEnabled(), c.ok);
  }
  // A disabled OK writes nothing.
  choose(d, "Sum");
  // ok() checks for itself that the choice is complete: it returns false and leaves the group's
  // calculations empty even though it is called directly.
  EXPECT_FALSE(d.ok());
  EXPECT_EQ(groupCalcs(*r, 1)->Count(), 0u);
  // A count has no "of" item: choosing it clears one chosen before.
  choose(d, "Sum", "Price");
  d.choose(SummaryCalcLogic::kCount);
  EXPECT_EQ(d.ofItem, "");
  EXPECT_FALSE(d.ofEnabled());
  // The refused OK above did not use up the dialog; the same object can still be completed and
  // saved.
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(captions(*groupCalcs(*r, 1)), (Texts{"Count of Items"}));
}

TEST_F(SummaryPagesTest, AddToAllGroupsAndRemove) {
  auto r = withGroups({"Region", "-Amount", "Name", "Qty"});
  SummaryPagesLogic page;
  page.Requery(r, 3);
  page.openDialog = answering([](SummaryCalcLogic& d) {
    choose(d, "Sum", "Price");
    d.addToAll = true;
  });
  page.add();
  for (size_t g : {1u, 3u, 4u}) EXPECT_EQ(captions(*groupCalcs(*r, g)), (Texts{"Sum of Price"})) << g;
  EXPECT_EQ(groupCalcs(*r, 2)->Count(), 0u) << "a plain sort line";
  EXPECT_EQ(r->calculations()->Count(), 0u) << "the grand total is no group";
  EXPECT_EQ(page.calcRows, (Texts{" Sum of Price"}));

  // Change the line to another item and calculation: it is saved under the new item.
  page.selectCalc(1);
  page.openDialog = answering([](SummaryCalcLogic& d) {
    // The dialog must come up with the stored item before the test replaces it.
    EXPECT_EQ(d.ofItem, "Price");
    choose(d, "Maximum Value", "Amount");
  });
  page.change();
  EXPECT_EQ(page.calcRows, (Texts{" Maximum Value of Amount"}));
  // The line holds the item's name and the item object; both must move to Amount, or captions and
  // calculations would refer to different items.
  EXPECT_EQ(calcLine(*groupCalcs(*r, 3), 1)->dataItemName(), "Amount");
  EXPECT_EQ(model::trimmedRight(model::textProperty(calcLine(*groupCalcs(*r, 3), 1)->dataItem(), "DataItemName")), "Amount");

  // Removing from the grand-total page empties the request's own lines and leaves the groups' lines.
  r->calculations()->additem("Sum", "Amount");
  SummaryPagesLogic total(true);
  total.Requery(r, 0);
  EXPECT_FALSE(total.removeEnabled());
  total.remove();
  EXPECT_EQ(r->calculations()->Count(), 1u) << "nothing without a current row";
  total.selectCalc(1);
  total.remove();
  EXPECT_EQ(r->calculations()->Count(), 0u);
  EXPECT_TRUE(total.calcRows.empty());
  EXPECT_EQ(groupCalcs(*r, 1)->Count(), 1u);
}

TEST_F(SummaryPagesTest, LockedGroupsAreShownButNotChanged) {
  auto r = withGroups({"Region"});
  r->calculations()->additem("Sum", "Amount");
  groupCalcs(*r, 1)->additem("Sum", "Amount");
  struct Case {
    const char* user;
    const char* level;
    bool locked;
  };
  // ANN owns the request. BOB is locked out with an empty level, but the level "*" lets him in
  // like the owner.
  for (const Case& c : {Case{"BOB", "", true}, Case{"ANN", "", false}, Case{"BOB", "*", false}}) {
    SCOPED_TRACE(std::string(c.user) + " " + c.level);
    r->set("LockSorts", rt::Value::logical(true));
    set("pf_user", text(c.user));
    set("vx_seclvl", text(c.level));
    for (bool grandTotal : {false, true}) {
      SummaryPagesLogic page(grandTotal);
      page.Requery(r, 1);
      // Does nothing but check the lock, so an allowed change() leaves the stored line as it was
      // for the next round.
      page.openDialog = [&](auto&&...) { EXPECT_FALSE(c.locked) << "a dialog on a locked request"; };
      EXPECT_EQ(page.autoRows.size(), 3u);
      EXPECT_EQ(page.calcRows.size(), 1u);
      EXPECT_EQ(page.heading.find(kGroupsLockedNote) != std::string::npos, c.locked);
      page.selectAuto(1);
      page.selectCalc(1);
      EXPECT_EQ(page.addEnabled(), !c.locked);
      EXPECT_EQ(page.changeEnabled(), !c.locked);
      EXPECT_EQ(page.removeEnabled(), !c.locked);
      EXPECT_EQ(page.hideEnabled(), !c.locked && !grandTotal);
      // Read anew each time, because an allowed hideShow on the group page really toggles the
      // column: ANN's round leaves group 1 hidden and BOB's round with "*" shows it again. A
      // hidden row is still listed, so the count of three holds.
      const std::string markers = r->columns()->column(1)->text("SubtotalHideOnGroups");
      page.hideShow();
      if (c.locked) {
        EXPECT_EQ(r->columns()->column(1)->text("SubtotalHideOnGroups"), markers);
      }
      page.change();
    }
    // The dialog tests the lock on its own, apart from the pages' disabled buttons, and gives the
    // reason in `refusal`.
    SummaryCalcLogic d;
    EXPECT_EQ(d.open(r, 1, 0), !c.locked);
    EXPECT_EQ(d.refusal.empty(), !c.locked);
  }
}

}  // namespace
}  // namespace workbench
