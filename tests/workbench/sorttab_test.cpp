// The Sort/Group tab without widgets: where Add puts new lines, the warning for many sort items, grouping
// and ungrouping with the columns it hides, the output-type rule, the lists it offers, the menus, the
// locks, and two tabs over one request.
#include "workbench/sorttab.h"

#include <gtest/gtest.h>

#include "../model/fixtures.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "shell/values.h"
#include "summaryrequests.h"
#include "workbench/panelhost.h"

namespace workbench {
namespace {

using model::testing::text;
using Texts = std::vector<std::string>;

// The form set as far as the tab sees it: a re-query of the Sort/Group page or of every page re-queries
// each tab it holds, as the docked and the floating window both hold one.
class FormSet : public PanelHost {
 public:
  void ShowChanges(bool, bool) override { calls.push_back("ShowChanges"); }
  void Requery(int page) override {
    calls.push_back("Requery " + std::to_string(page));
    if (page == 0 || page == kSortPage)
      for (SortTabLogic* t : tabs) t->Requery(request);
  }
  bool InFilter() const override { return false; }
  void setInFilter(bool) override {}
  PanelHost* oForm() override { return this; }
  std::vector<SortTabLogic*> tabs;
  std::shared_ptr<model::orequest> request;
  std::vector<std::string> calls;
};

class SortTabTest : public summarytest::SummaryFixture {
 protected:
  SortTabTest() {
    forms.tabs = {&tab, &other};
    for (SortTabLogic* t : forms.tabs) t->userSetting = [this](const std::string&) { return autoGroup; };
  }
  std::shared_ptr<model::orequest> open(const std::vector<std::string>& sorts, const char* output = "Report-Columns") {
    auto r = withGroups(sorts);
    r->set("OutputType", text(output));
    forms.request = r;
    tab.Requery(r);
    other.Requery(r);
    return r;
  }
  Texts captions(const SortTabLogic& t) const {
    Texts out;
    for (const SortRow& s : t.selected) out.push_back(s.caption);
    return out;
  }
  // Chooses "All Data Items" and selects the named available rows.
  void chooseAll(SortTabLogic& t, const Texts& names) {
    t.chooseFrom(2);
    std::vector<int> rows;
    for (const std::string& n : names) {
      auto it = std::find(t.available.begin(), t.available.end(), n);
      ASSERT_NE(it, t.available.end()) << n << " among " << ::testing::PrintToString(t.available);
      rows.push_back(static_cast<int>(it - t.available.begin()) + 1);
    }
    t.selectAvailable(rows);
  }
  bool hidden(const model::orequest& r, size_t column) const { return r.columns()->column(column)->flag("Hidden"); }

  FormSet forms;
  SortTabLogic tab{&forms}, other{&forms};
  std::string autoGroup = "No";
};

TEST_F(SortTabTest, AddPutsTheNewLinesAfterTheSelectedLine) {
  const Texts five = {"-Group 1", "-Group 2", "-Group 3", "-Group 4", "-Group 5"};
  struct Case {
    const char* what;
    int selected;  // 0: none
    Texts rows;
    int current;
  };
  const std::vector<Case> cases = {
      {"line 2 of 5", 2, {"Group 1", "Group 2", "Group 8", "Group 7", "Group 6", "Group 3", "Group 4", "Group 5"}, 5},
      {"the last line", 5, {"Group 1", "Group 2", "Group 3", "Group 4", "Group 5", "Group 6", "Group 7", "Group 8"}, 8},
      {"no line", 0, {"Group 1", "Group 2", "Group 3", "Group 4", "Group 5", "Group 6", "Group 7", "Group 8"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = open(five);
    chooseAll(tab, {"Group 6", "Group 7", "Group 8"});
    tab.selectSorts(c.selected ? std::vector<int>{c.selected} : std::vector<int>{});
    ASSERT_TRUE(tab.add());
    EXPECT_EQ(captions(tab), c.rows);
    EXPECT_EQ(tab.current, c.current);
    EXPECT_EQ(captions(other), c.rows) << "the other window's tab agrees";
    EXPECT_EQ(std::find(tab.available.begin(), tab.available.end(), "Group 6"), tab.available.end())
        << "a sorted item is no longer offered";
  }
}

TEST_F(SortTabTest, ManySortItemsWarnOncePerTab) {
  std::vector<std::string> sorts;
  for (int g = 1; g <= 12; ++g) sorts.push_back("-Group " + std::to_string(g));
  auto r = open(sorts);
  chooseAll(tab, {"Amount", "Qty", "Price"});
  tab.add();
  EXPECT_TRUE(messages().empty()) << "15 lines";
  chooseAll(tab, {"Quantity"});
  tab.add();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("more than 15 items"), std::string::npos);
  EXPECT_TRUE(tab.sortcountwarning);
  // Removed and added again in the same tab: no second warning; the other window's tab warns on its own.
  auto removeQuantity = [&](SortTabLogic& t) {
    const Texts rows = captions(t);
    t.selectSorts({static_cast<int>(std::find(rows.begin(), rows.end(), "Quantity") - rows.begin()) + 1});
    t.remove();
    ASSERT_EQ(t.selected.size(), 15u);
  };
  removeQuantity(tab);
  chooseAll(tab, {"Quantity"});
  tab.add();
  EXPECT_EQ(messages().size(), 1u);
  removeQuantity(tab);
  chooseAll(other, {"Quantity"});
  other.add();
  EXPECT_EQ(messages().size(), 2u);
}

TEST_F(SortTabTest, GroupAndUngroupKeepTheColumnsInStep) {
  auto r = open({"-Amount", "-Qty"});
  tab.selectSorts({1});
  EXPECT_EQ(tab.groupCaption, "\\<Group");
  ASSERT_TRUE(tab.groupEnabled);
  EXPECT_FALSE(tab.optionsEnabled);
  tab.group();
  EXPECT_TRUE(sortLine(*r, 1)->grouped());
  EXPECT_EQ(captions(tab)[0], "Amount (Grouped)");
  EXPECT_EQ(r->number("GroupCount"), 1);
  EXPECT_TRUE(hidden(*r, 1));
  EXPECT_EQ(tab.groupCaption, "Un\\<group");
  EXPECT_TRUE(tab.optionsEnabled);
  tab.group();
  EXPECT_FALSE(sortLine(*r, 1)->grouped());
  EXPECT_EQ(captions(tab)[0], "Amount");
  EXPECT_EQ(r->number("GroupCount"), 0);
  EXPECT_FALSE(hidden(*r, 1));

  // Removing a plain line shows its hidden column again.
  r->columns()->column(2)->setProperty("Hidden", rt::Value::logical(true));
  tab.selectSorts({2});
  tab.remove();
  EXPECT_EQ(captions(tab), (Texts{"Amount"}));
  EXPECT_FALSE(hidden(*r, 2));

  // With AutoGroupOptions the button reads "Group..." and grouping opens the dialog.
  autoGroup = "Yes";
  std::vector<int> opened;
  tab.openOptions = [&](const std::shared_ptr<model::orequest>&, int group, PanelHost* window) {
    EXPECT_EQ(window, &forms);
    opened.push_back(group);
  };
  tab.selectSorts({1});
  EXPECT_EQ(tab.groupCaption, "\\<Group...");
  tab.group();
  EXPECT_EQ(opened, (std::vector<int>{1}));
}

TEST_F(SortTabTest, OutputTypesWithoutGroups) {
  struct Case {
    const char* output;
    bool group, note;
  };
  for (const Case& c : {Case{"Report-Columns", true, false}, Case{"Spreadsheet-Excel (XLS)", false, true}}) {
    SCOPED_TRACE(c.output);
    auto r = open({"-Amount", "Region"}, c.output);
    tab.selectSorts({1});
    EXPECT_EQ(tab.groupEnabled, c.group);
    EXPECT_EQ(tab.noGroupsShown, c.note);
    if (c.note) {
      EXPECT_EQ(tab.noGroupsNote, "Please note that the current output type, Spreadsheet-Excel (XLS), does not support groups.");
      EXPECT_EQ(tab.groupTip, "Please note that the output type, Spreadsheet-Excel (XLS), does not support groups.");
    }
    // A group-break row still opens its options.
    tab.selectSorts({2});
    EXPECT_TRUE(tab.optionsEnabled);
    const auto menu = tab.selectedMenu();
    EXPECT_EQ(menu.front().action, SortMenuEntry::GroupOptions);
  }
  EXPECT_TRUE(tab.narrow(544));
  EXPECT_FALSE(tab.narrow(545));
}

TEST_F(SortTabTest, TheListsOffer) {
  auto r = open({"Amount"});
  // The request's own columns by their captions, without the sorted one.
  EXPECT_EQ(tab.comboIndex, 1);
  EXPECT_EQ(tab.available, (Texts{"Qty", "Name", r->columns()->column(4)->text("Caption")}));
  EXPECT_TRUE(tab.addEnabled);
  EXPECT_EQ(tab.availableSelected, (std::vector<int>{1}));
  // Groups in the order of their first item, each once.
  EXPECT_EQ(tab.comboEntries, (Texts{"Selected Data Items", "All Data Items", "Sales", "People", "Groups"}));
  tab.chooseFrom(4);
  EXPECT_EQ(tab.available, (Texts{"Name", "Region"}));
  // A summary column is sorted on under its caption and then no longer offered.
  tab.chooseFrom(1);
  const std::string sum = r->columns()->column(4)->text("Caption");
  tab.selectAvailable({3});
  ASSERT_TRUE(tab.add());
  EXPECT_EQ(captions(tab).back(), sum);
  EXPECT_EQ(tab.available, (Texts{"Qty", "Name"}));
  // A cross-tab fills nothing.
  r->set("RequestType", text("Cross-Tab"));
  tab.Requery(r);
  EXPECT_TRUE(tab.selected.empty());
  EXPECT_TRUE(tab.available.empty());
}

TEST_F(SortTabTest, ChooseFromFollowsTheSettingsAndTheView) {
  auto r = open({"Amount"});
  // Items the request's view leaves out take their group with them; "All Data Items" can be left out.
  rt::WorkArea& items = *rt::session().find("_VXITEMS");
  for (uint32_t n = 1; n <= items.table().recordCount(); ++n) {
    items.goTo(n);
    if (model::trimmedRight(items.get("rdi_group").asString()) == "People") items.replace("rdi_views", rt::Value::memo("EAST,WEST"));
  }
  r->set("View", text("West"));
  shell::setSetting("pg_hideallgroups", rt::Value::logical(true), false);
  SortTabLogic fresh(&forms);
  fresh.Requery(r);
  EXPECT_EQ(fresh.comboEntries, (Texts{"Selected Data Items", "Sales", "Groups"}));

  // Without the right to sort on other items only the request's own columns are offered.
  auto pref = std::make_shared<model::testing::PlainObject>();
  pref->addProperty("AccessUnselected", rt::Value::logical(false));
  app->addProperty("Preference", rt::Value::object(pref));
  fresh.chooseFrom(2);
  EXPECT_FALSE(fresh.comboVisible);
  EXPECT_EQ(fresh.comboCaption, "Available Data Items");
  EXPECT_EQ(fresh.available, (Texts{"Qty", "Name", model::trimmedRight(r->columns()->column(4)->text("Caption"))}));
}

TEST_F(SortTabTest, AnItemTheDictionaryLostStaysListedAndCanBeRemoved) {
  using model::testing::f;
  using model::testing::key;
  using model::testing::n;
  using model::testing::t;
  std::string sorts = model::testing::groupText("srt_*", [] {
    model::testing::putRows({{"srt_key", {t(key("Gone")), t(key("Amount"))}},
                             {"srt_name", {t("gone"), t("amount")}},
                             {"srt_grp", {f(false), f(false)}},
                             {"srt_ord", {t("A"), t("A")}},
                             {"srt_agop", {t("     "), t("     ")}},
                             {"srt_opt", {t(""), t("")}}});
    model::testing::putSingle("srt_cnt", n(2));
  });
  requests({{{"rq_name", text("OLD")}, {"rq_user", text("ANN")}, {"rq_srtvars", text(sorts.c_str())}}});
  auto r = load();
  r->set("OutputType", text("Report-Columns"));
  forms.request = r;
  tab.Requery(r);
  ASSERT_EQ(tab.selected.size(), 2u);
  EXPECT_FALSE(model::trimmedRight(tab.selected[0].caption).empty());
  tab.selectSorts({1});
  tab.remove();
  EXPECT_EQ(captions(tab), (Texts{"Amount"}));
}

TEST_F(SortTabTest, MenusAndDirection) {
  auto r = open({"-Amount", "Region"});
  tab.selectSorts({1});
  auto actions = [](const std::vector<SortMenuEntry>& m) {
    std::vector<SortMenuEntry::Action> out;
    for (const SortMenuEntry& e : m) out.push_back(e.action);
    return out;
  };
  using A = SortMenuEntry;
  EXPECT_EQ(actions(tab.selectedMenu()), (std::vector<A::Action>{A::SortDescending, A::Separator, A::GroupIt, A::Separator, A::Remove}));
  tab.choose(A::SortDescending);
  EXPECT_EQ(sortLine(*r, 1)->order().substr(0, 1), "D");
  EXPECT_EQ(tab.selected[0].picture, "wbdown.gif");
  EXPECT_EQ(forms.calls.back(), "Requery 0");
  tab.selectSorts({2});
  EXPECT_EQ(actions(tab.selectedMenu()),
            (std::vector<A::Action>{A::GroupOptions, A::SortDescending, A::Separator, A::RemoveGroup, A::Separator, A::Remove}));
  tab.choose(A::RemoveGroup);
  EXPECT_FALSE(sortLine(*r, 2)->grouped());
  // The direction buttons turn every selected line, and the pictures follow the item's type.
  tab.selectSorts({1, 2});
  tab.setOrder(true);
  EXPECT_EQ(sortLine(*r, 1)->order().substr(0, 1), "A");
  EXPECT_EQ(sortLine(*r, 2)->order().substr(0, 1), "A");
  EXPECT_EQ(forms.calls.back(), "ShowChanges");
  tab.selectSorts({1});
  EXPECT_EQ(tab.ascendingPicture, "sortv19.bmp");
  tab.selectSorts({2});
  EXPECT_EQ(tab.ascendingPicture, "sortvaz.bmp");
  // "Group by this item..." adds and groups.
  chooseAll(tab, {"Name"});
  tab.choose(A::GroupBy);
  EXPECT_TRUE(sortLine(*r, 3)->grouped());
  EXPECT_EQ(tab.current, 2) << "the selection returns to the row selected before";
}

TEST_F(SortTabTest, LockedSortsAreShownButNotChanged) {
  auto r = open({"-Amount", "Region"});
  lockForBob(*r);
  tab.Requery(r);
  tab.selectSorts({1});
  EXPECT_EQ(captions(tab).size(), 2u);
  EXPECT_FALSE(tab.available.empty());
  EXPECT_FALSE(tab.addEnabled);
  EXPECT_FALSE(tab.groupEnabled);
  EXPECT_FALSE(tab.add());
  tab.remove();
  EXPECT_FALSE(tab.move(1, 2));
  tab.setOrder(false);
  tab.choose(SortMenuEntry::Remove);
  EXPECT_EQ(r->sorts()->Count(), 2u);
  EXPECT_EQ(sortLine(*r, 1)->caption(), "Amount");
  EXPECT_EQ(sortLine(*r, 1)->order().substr(0, 1), "A");
  for (const SortMenuEntry& e : tab.selectedMenu()) {
    if (e.action != SortMenuEntry::Separator) {
      EXPECT_EQ(e.enabled, e.action == SortMenuEntry::GroupOptions) << e.caption;
    }
  }
  // Group Options still opens.
  tab.selectSorts({2});
  int opened = 0;
  tab.openOptions = [&](auto&&...) { ++opened; };
  tab.options();
  EXPECT_EQ(opened, 1);
  // The owner edits as usual.
  set("pf_user", text("ANN"));
  tab.Requery(r);
  EXPECT_TRUE(tab.move(1, 2));
  EXPECT_EQ(captions(other), (Texts{"Region (Grouped)", "Amount"}));
}

}  // namespace
}  // namespace workbench
