#include "workbench/dataitemstab.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dataitemsfixture.h"
#include "runtime/error.h"
#include "shell/values.h"
#include "workbench/sumbuttons.h"

namespace workbench {
namespace {

using namespace dataitemstest;
using DataItemsTabTest = DataItemsFixture;

TEST_F(DataItemsTabTest, TheAvailableListFollowsTheRequestGroupAndView) {
  struct Case {
    const char* name;
    const char* type;
    Texts columns;
    const char* view;
    const char* group;  // "" for all
    Texts available;
  };
  const std::vector<Case> cases = {
      {"detail: filter-only and aggregate items out", "Detail", {}, "", "",
       {"Amount", "Amount Due", "Coast", "Inland", "Region", "Mine", "Notes"}},
      {"summary: aggregates in", "Summary", {}, "", "Money", {"Amount", "Amount Due", "Total Sales"}},
      {"a view hides the items naming it, whole names only", "Detail", {}, "SALES", "Place", {"Coast", "Region"}},
      {"a plain column takes out itself but not a longer name", "Detail", {"Amount"}, "", "Money", {"Amount Due"}},
      {"a calculated column leaves its item", "Summary", {}, "", "Money", {"Amount", "Amount Due", "Total Sales"}},
      {"a typed group with query characters matches nothing", "Detail", {}, "", "x' OR 1=1", {kNoItemsAvailable}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = request(c.type, c.columns, c.view);
    if (std::string(c.name).find("calculated") != std::string::npos) {
      ASSERT_TRUE(r->columns()->additem("Amount", false, "Sum"));
    }
    DataItemsTabLogic fresh;
    fresh.Requery(r);
    if (*c.group) {
      fresh.groups.push_back(c.group);
      fresh.chooseGroup(static_cast<int>(std::find(fresh.groups.begin(), fresh.groups.end(), c.group) - fresh.groups.begin()));
    }
    Texts got;
    for (const AvailableRow& row : fresh.available) got.push_back(row.name);
    EXPECT_EQ(got, c.available);
    const bool none = c.available == Texts{kNoItemsAvailable};
    EXPECT_EQ(fresh.availableEnabled, !none);
    EXPECT_EQ(fresh.addEnabled, !none);
    if (none) {
      EXPECT_EQ(fresh.nLastAvailable, 0);
    }
  }
}

TEST_F(DataItemsTabTest, TheGroupListAndTheRowsShowTheDictionary) {
  auto r = request("Detail", {}, "SALES");
  tab.Requery(r);
  EXPECT_EQ(tab.groups, (Texts{kAllGroups, "Money", "Place", "Text"}));
  EXPECT_EQ(tab.groupIndex, 0);
  const AvailableRow& amount = tab.available[static_cast<size_t>(availableRow("Amount"))];
  EXPECT_EQ(amount.display.substr(amount.display.find(" (Width")), " (Width: 10 -- About Amount                  .");
  EXPECT_EQ(amount.width, "10");
  EXPECT_EQ(tab.availableWidths, (std::vector<int>{0, 0, 200, 0}));

  // With "All Data Items" left out the first group is shown at once.
  set("pg_hideallgroups", rt::Value::logical(true));
  set("pg_desctips", rt::Value::logical(false));
  set("pg_showwidth", rt::Value::logical(true));
  DataItemsTabLogic hidden;
  hidden.Requery(request("Detail", {}, "NORTH"));
  EXPECT_EQ(hidden.groups, (Texts{"Money", "Place", "Text"}));
  EXPECT_EQ(hidden.groupShown(), "Money");
  Texts got;
  for (const AvailableRow& row : hidden.available) got.push_back(row.display);
  EXPECT_EQ(got[0].substr(0, 6), "Amount");
  EXPECT_EQ(got[0].find("Width"), std::string::npos);
  EXPECT_EQ(hidden.availableWidths, (std::vector<int>{170, 60}));
}

TEST_F(DataItemsTabTest, TheSelectedListShowsWidthsEndingsAndLineTotals) {
  auto r = request("Detail");
  tab.Requery(r);
  EXPECT_TRUE(tab.selected.empty());
  EXPECT_EQ(tab.line1, 0);
  EXPECT_EQ(tab.line1Caption, "Length:");
  EXPECT_FALSE(tab.line2Shown);

  r->columns()->additem("Amount");
  r->columns()->additem("Region");
  r->columns()->additem("Coast");
  r->columns()->column(2)->setProperty("Line2", rt::Value::logical(true));
  r->columns()->column(3)->setProperty("Hidden", rt::Value::logical(true));
  r->columns()->column(1)->setProperty("LinkedReport", text("L_AMOUNT"));
  tab.Requery();
  EXPECT_EQ(rows(), (Texts{"Amount (L)", "Region", "Coast (hidden)"}));
  EXPECT_EQ(tab.selected[0].width, " 10");
  EXPECT_EQ(tab.selected[2].width, "  0");
  EXPECT_EQ(tab.line1, 10);
  EXPECT_EQ(tab.line2, 15);
  EXPECT_EQ(tab.line1Caption, "Line 1 Length:");
  EXPECT_TRUE(tab.line2Shown);
  EXPECT_FALSE(offered("Region")) << "columns leave the available list";
}

TEST_F(DataItemsTabTest, AddedColumnsFollowTheInsertionRowInTheirOrder) {
  struct Case {
    int current;
    Texts columns;
    std::string currentRow;
  };
  for (const Case& c : std::vector<Case>{{1, {"Amount", "Region", "Coast", "Inland", "Amount Due", "Mine"}, "Mine"},
                                         {3, {"Amount", "Region", "Coast", "Inland", "Amount Due", "Mine"}, "Mine"},
                                         {-1, {"Amount", "Region", "Coast", "Inland", "Amount Due", "Mine"}, ""}}) {
    SCOPED_TRACE(c.current);
    auto r = request("Detail", {"Amount", "Region", "Coast", "Inland"});
    tab.Requery(r);
    tab.selectColumns(c.current >= 0 ? std::vector<int>{c.current} : std::vector<int>{});
    tab.selectedCurrent = c.current;
    tab.selectAvailable({availableRow("Amount Due"), availableRow("Mine")});
    tab.add();
    Texts want = c.columns;
    if (c.current == 1) want = {"Amount", "Region", "Amount Due", "Mine", "Coast", "Inland"};
    EXPECT_EQ(columns(*r), want);
    EXPECT_EQ(rows(), want);
    if (c.current >= 0)
      EXPECT_EQ(tab.selected[static_cast<size_t>(tab.selectedCurrent)].text, c.currentRow);
    else
      EXPECT_EQ(tab.selectedCurrent, -1);
    EXPECT_TRUE(tab.availableSelected.empty());
    EXPECT_EQ(window.calls.back(), "ShowChanges");
  }
}

TEST_F(DataItemsTabTest, AMemoItemOnASummaryRequestStopsTheAdding) {
  auto r = request("Summary");
  tab.Requery(r);
  tab.selectAvailable({availableRow("Amount"), availableRow("Notes"), availableRow("Region")});
  tab.add();
  EXPECT_TRUE(said("memo fields"));
  EXPECT_EQ(columns(*r), (Texts{"Amount"}));
}

TEST_F(DataItemsTabTest, TheWidthTestAsksOnAPortraitColumnReport) {
  struct Case {
    const char* name;
    std::function<void(model::orequest&)> setup;
    std::string answer;
    bool asks;
    int columns;  // after adding the wide item
    bool line2;
  };
  const std::vector<Case> cases = {
      {"second line already chosen", [&](model::orequest&) { window.second = true; }, "OK", false, 2, true},
      {"LINE2", {}, "LINE2", true, 2, true},
      {"AUTOSIZE", {}, "AUTOSIZE", true, 2, false},
      {"CANCEL", {}, "CANCEL", true, 1, false},
      {"OK with nothing ticked", {}, "OK", true, 2, false},
      {"landscape", [](model::orequest& r) { r.set("Orientation", rt::Value::number(2)); }, "CANCEL", false, 2, false},
      {"fit to page", [](model::orequest& r) { r.set("FitToPage", rt::Value::logical(true)); }, "CANCEL", false, 2, false},
      {"not a column report", [](model::orequest& r) { r.set("OutputType", text("Spreadsheet")); }, "CANCEL", false, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.second = false;
    asked = 0;
    auto r = request("Detail");
    // A first column nearly as wide as the page.
    ASSERT_TRUE(r->columns()->additem("Amount"));
    r->columns()->column(1)->setProperty("ReportWidth", rt::Value::number(420));
    if (c.setup) c.setup(*r);
    answer = c.answer;
    tab.Requery(r);
    EXPECT_EQ(tab.AddItem("Region", ""), c.answer != "CANCEL" || !c.asks);
    EXPECT_EQ(asked, c.asks ? 1 : 0);
    ASSERT_EQ(static_cast<int>(r->columns()->Count()), c.columns);
    if (c.columns == 2) {
      EXPECT_EQ(r->columns()->column(2)->flag("Line2"), c.line2);
    }
    EXPECT_EQ(r->flag("FitToPage"), c.answer == "AUTOSIZE" || std::string(c.name) == "fit to page");
    EXPECT_EQ(window.second, c.line2);
  }
  // The count column is not a dictionary item and never asks.
  asked = 0;
  auto r = request("Summary", {"Amount"});
  r->columns()->column(1)->setProperty("ReportWidth", rt::Value::number(430));
  tab.Requery(r);
  EXPECT_TRUE(tab.AddItem("Item Count", "Count"));
  EXPECT_EQ(asked, 0);
}

TEST_F(DataItemsTabTest, TheSummaryStripAddsThroughTheTab) {
  auto r = request("Summary");
  tab.Requery(r);
  EXPECT_TRUE(tab.summaryShown);
  SumButtonsTab& strip = tab;
  tab.availableCurrent = -1;
  EXPECT_EQ(strip.selectedItem(), "");
  tab.selectAvailable({availableRow("Amount")});
  EXPECT_EQ(strip.selectedItem(), "Amount");
  ASSERT_TRUE(strip.AddItem(strip.selectedItem(), "Sum"));
  strip.PopulateSelectedList();
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_EQ(tab.selected[0].calculation, "Sum");
  EXPECT_TRUE(offered("Amount")) << "a sum leaves its item available";
  EXPECT_TRUE(tab.countEnabled);
  ASSERT_TRUE(strip.AddItem("Item Count", "Count"));
  strip.PopulateSelectedList();
  EXPECT_FALSE(tab.countEnabled);
  EXPECT_FALSE(request("Detail") == nullptr);
}

TEST_F(DataItemsTabTest, RemoveTakesEverySelectedRowAndADroppedLabelItsColumn) {
  auto r = request("Detail", {"Amount", "Region", "Coast"});
  r->columns()->column(2)->setProperty("Hidden", rt::Value::logical(true));
  tab.Requery(r);
  tab.selectColumns({0, 1});
  tab.remove();
  EXPECT_EQ(columns(*r), (Texts{"Coast"}));
  EXPECT_EQ(rows(), (Texts{"Coast"}));
  EXPECT_EQ(tab.selectedCurrent, 0);
  EXPECT_TRUE(offered("Region"));

  EXPECT_TRUE(tab.removeColumnAt(1));
  EXPECT_TRUE(columns(*r).empty());
  EXPECT_EQ(window.calls.back(), "Requery 0");
  EXPECT_FALSE(tab.removeColumnAt(3));
}

TEST_F(DataItemsTabTest, HideAndShowUpdateEveryRowAndTheTotals) {
  auto r = request("Summary", {"Amount", "Region"});
  ASSERT_TRUE(r->columns()->additem("Amount", false, "Sum"));
  r->columns()->moveitem(rt::Value::number(3), rt::Value::number(1));
  r->columns()->column(3)->setProperty("Line2", rt::Value::logical(true));
  r->columns()->column(3)->setProperty("LinkedReport", text("L_REGION"));
  tab.Requery(r);
  const double line1 = tab.line1, line2 = tab.line2;
  ASSERT_EQ(rows().size(), 3u);
  const std::string sum = tab.selected[0].text;
  tab.selectColumns({0, 2});
  tab.hideShow();
  EXPECT_EQ(rows(), (Texts{sum + " (hidden)", "Amount", "Region (hidden) (L)"}));
  EXPECT_EQ(tab.line2, 0);
  EXPECT_LT(tab.line1, line1);
  EXPECT_EQ(tab.line1Caption, "Length:");
  EXPECT_EQ(tab.hideCaption, "Show");
  EXPECT_EQ((Texts{window.calls.end()[-2], window.calls.back()}), (Texts{"Preview", "ShowChanges(true)"}));
  tab.hideShow();
  EXPECT_EQ(rows(), (Texts{sum, "Amount", "Region (L)"}));
  EXPECT_EQ(tab.line1, line1);
  EXPECT_EQ(tab.line2, line2);
  EXPECT_EQ(tab.hideCaption, "Hide");
}

TEST_F(DataItemsTabTest, TheMenusFollowTheRightsAndTheColumn) {
  auto r = request("Detail", {"Amount", "Region"});
  r->columns()->column(2)->setProperty("Hidden", rt::Value::logical(true));
  tab.Requery(r);
  using A = ItemsMenuEntry::Action;
  auto menu = [](const std::vector<ItemsMenuEntry>& entries) {
    Texts out;
    for (const ItemsMenuEntry& e : entries) out.push_back(e.caption + (e.enabled ? "" : "-"));
    return out;
  };
  tab.selectAvailable({availableRow("Mine")});
  EXPECT_EQ(menu(tab.availableMenu()), (Texts{"Add to selected", "", "Edit Data Item...", "Delete Data Item"}));
  EXPECT_TRUE(tab.availableMenu()[0].bold);
  tab.selectAvailable({availableRow("Coast")});
  EXPECT_EQ(menu(tab.availableMenu()), (Texts{"Add to selected", "", "Edit Data Item..."})) << "a system item";
  tab.selectColumns({0});
  EXPECT_EQ(menu(tab.selectedMenu()),
            (Texts{"Remove", "", "Change Appearance...", "Edit Data Item...", "Hide", "Link Report..."}));
  tab.selectColumns({1});
  EXPECT_EQ(menu(tab.selectedMenu()),
            (Texts{"Remove", "", "Change Appearance...", "Edit Data Item...", "Show", "Link Report...-"}));
  EXPECT_EQ(tab.selectedMenu()[4].action, A::HideShow);

  auto user = std::make_shared<Switches>();
  user->addProperty("OverridePrivileges", rt::Value::logical(true));
  app->addProperty("User", rt::Value::object(user));
  tab.Requery();
  EXPECT_EQ(menu(tab.selectedMenu()), (Texts{"Remove", "", "Change Appearance...", "Link Report...-"}));
  EXPECT_FALSE(tab.createVisible);
  EXPECT_FALSE(tab.hideVisible);
  EXPECT_FALSE(tab.dictionaryVisible);
}

TEST_F(DataItemsTabTest, DeleteRemovesOnlyAnUnusedItemOfTheUsersOwn) {
  auto r = request("Detail");
  tab.Requery(r);
  auto dictionaryCount = [&] { return std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(app, "DataItems"))->Count(); };
  const size_t all = dictionaryCount();
  EXPECT_FALSE(tab.IsUserDataItem("Coast"));
  EXPECT_TRUE(tab.IsUserDataItem("Mine"));
  EXPECT_FALSE(tab.Delete("Coast"));
  EXPECT_EQ(dictionaryCount(), all);

  // No keeps it; Yes deletes it.
  host->queue(rt::Answer::caption("No"));
  tab.Delete("Mine");
  EXPECT_EQ(dictionaryCount(), all);
  host->queue(rt::Answer::caption("Yes"));
  EXPECT_FALSE(tab.Delete("Mine"));
  EXPECT_EQ(dictionaryCount(), all - 1);
  EXPECT_FALSE(offered("Mine"));
}

TEST_F(DataItemsTabTest, DeleteOfAUsersItemNeedsItsCreatorOrAnAdministrator) {
  struct Case {
    const char* creator;  // "" for an item stored before its creator was kept
    const char* user;
    bool administrator;
    bool deleted;
  };
  for (const Case& c : {Case{"ANN", "ANN", false, true}, Case{"ann ", "ANN", false, true}, Case{"ANN", "BOB", false, false},
                        Case{"ANN", "BOB", true, true}, Case{"", "ANN", false, false}, Case{"", "BOB", true, true}}) {
    SCOPED_TRACE(std::string(c.creator) + " / " + c.user + (c.administrator ? " (administrator)" : ""));
    makeDictionary(c.creator);
    set("pf_user", text(c.user));
    app->addProperty("UserLogon", text(c.user));
    auto user = std::make_shared<Switches>();
    user->addProperty("Administrator", rt::Value::logical(c.administrator));
    app->addProperty("User", rt::Value::object(user));
    auto r = request("Detail");
    tab.Requery(r);
    auto dictionary = std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(app, "DataItems"));
    const size_t all = dictionary->Count();
    if (c.deleted) host->queue(rt::Answer::caption("Yes"));
    tab.Delete("Mine");
    EXPECT_EQ(dictionary->Count(), c.deleted ? all - 1 : all);
    EXPECT_EQ(said("Only the user who created this data item, or an administrator, may delete it."), !c.deleted);
    EXPECT_EQ(said("Are you sure you want to delete this data item?"), c.deleted) << "a refusal comes first";
    host->clearShown();
  }
}

TEST_F(DataItemsTabTest, DeleteOfAnItemInUseSaysHowManyUseIt) {
  const std::string columnsOfMine = model::testing::columnGroup({{"Mine", "f", model::testing::t("")}});
  std::vector<Row> stored;
  for (const char* name : {"A1", "A2", "A3"})
    stored.push_back({{"rq_name", text(name)}, {"rq_user", text("ANN")}, {"rq_fldvars", rt::Value::memo(columnsOfMine)}});
  requests(stored);
  auto r = load();
  tab.Requery(r);
  auto dictionary = std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(app, "DataItems"));
  const size_t all = dictionary->Count();
  EXPECT_FALSE(tab.Delete("Mine"));
  EXPECT_TRUE(said("being used in 3 request"));
  EXPECT_EQ(dictionary->Count(), all);
}

TEST_F(DataItemsTabTest, EditDefinitionPassesItsValuesAndReloads) {
  auto r = request("Detail", {"Amount", "Region"});
  tab.Requery(r);
  EXPECT_FALSE(tab.dictionaryVisible) << "the administrator program is not here";

  std::vector<std::vector<rt::Value>> ran;
  tab.adminAvailable = [] { return true; };
  tab.runAdmin = [&](const std::vector<rt::Value>& args) {
    ran.push_back(args);
    // The program adds a data item to the dictionary.
    rt::WorkArea& items = *rt::session().find("_VXITEMS");
    items.appendBlank();
    items.replace("rdi_name", text("Added Outside"));
    items.replace("rdi_group", text("Money"));
    return true;
  };
  tab.Requery();
  EXPECT_TRUE(tab.dictionaryVisible);
  tab.selectAvailable({availableRow("Coast")});
  tab.editDefinition();
  ASSERT_EQ(ran.size(), 1u);
  Texts got;
  for (const rt::Value& v : ran[0]) got.push_back(model::testing::shown(v));
  EXPECT_EQ(got, (Texts{"REQUEST DATA ITEMS", ".T.", "Coast", "2", "Coast", "Amount", "Region"}));
  EXPECT_TRUE(offered("Added Outside")) << "the tab reloaded";
}

TEST_F(DataItemsTabTest, MoveLogIsWrittenOnlyWhereItExists) {
  auto r = request("Detail", {"Amount", "Region", "Coast"});
  tab.Requery(r);
  namespace fs = std::filesystem;
  ASSERT_TRUE(tab.move(0, 2));
  EXPECT_EQ(columns(*r), (Texts{"Region", "Coast", "Amount"}));
  EXPECT_EQ(rows(), (Texts{"Region", "Coast", "Amount"}));
  EXPECT_EQ(window.calls.back(), "Requery 2");
  EXPECT_FALSE(fs::exists("MOVE.LOG"));

  { std::ofstream("MOVE.LOG") << "x\r"; }
  ASSERT_TRUE(tab.move(2, 0));
  std::ifstream in("MOVE.LOG", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(log, std::string("x\r") + kMoveLogLine + "\r");
  EXPECT_FALSE(tab.move(0, 0));
  EXPECT_FALSE(tab.move(0, 9));

  // A trace that cannot be written (here a folder of that name): the move is made and nothing is said.
  fs::remove("MOVE.LOG");
  fs::create_directory("MOVE.LOG");
  EXPECT_TRUE(tab.move(0, 1));
  EXPECT_TRUE(host->texts(rt::Shown::Kind::Message).empty());
}

TEST_F(DataItemsTabTest, ALockOpensTheListsReadOnlyForOtherUsers) {
  struct Case {
    const char* user;
    const char* level;
    bool locked;
  };
  for (const Case& c : std::vector<Case>{{"BOB", "", true}, {"ANN", "", false}, {"BOB", "*", false}}) {
    SCOPED_TRACE(c.user + std::string(c.level));
    auto r = request("Detail", {"Amount", "Region"});
    r->set("LockDataItems", rt::Value::logical(true));
    set("pf_user", text(c.user));
    app->addProperty("UserLogon", text(c.user));
    set("vx_seclvl", text(c.level));
    tab.Requery(r);
    EXPECT_EQ(tab.locked(), c.locked);
    EXPECT_EQ(tab.addEnabled, !c.locked);
    tab.selectAvailable({availableRow("Coast")});
    tab.add();
    tab.selectColumns({0});
    tab.hideShow();
    tab.move(1, 0);
    tab.selectColumns({1});
    tab.remove();
    if (c.locked) {
      EXPECT_EQ(columns(*r), (Texts{"Amount", "Region"}));
      EXPECT_FALSE(r->columns()->column(1)->flag("Hidden"));
      EXPECT_FALSE(tab.removeColumnAt(1));
      Texts captions;
      for (const ItemsMenuEntry& e : tab.selectedMenu()) captions.push_back(e.caption);
      EXPECT_EQ(captions, (Texts{"Change Appearance...", "Edit Data Item..."}));
    } else {
      // Coast added after the first row, moved to the top, then Amount removed.
      EXPECT_EQ(columns(*r), (Texts{"Coast", "Region"}));
    }
  }
}

TEST_F(DataItemsTabTest, TheDescriptionAndTheCurrentColumn) {
  auto r = request("Detail", {"Amount", "Region"});
  r->columns()->column(2)->setProperty("LinkedReport", text("NOSUCH"));
  tab.Requery(r);
  tab.selectAvailable({availableRow("Coast")});
  EXPECT_EQ(tab.description, "About Coast");
  EXPECT_EQ(tab.cKey, "Coast");
  EXPECT_FALSE(tab.linkEnabled);
  tab.selectColumns({1});
  EXPECT_EQ(tab.description, "About Region");
  EXPECT_EQ(tab.cKey, "Region");
  EXPECT_EQ(tab.linkedReport, "NOSUCH");
  EXPECT_TRUE(tab.linkEnabled);
  EXPECT_THROW(tab.Requery(nullptr), rt::Error);
}

TEST_F(DataItemsTabTest, ARowWhoseColumnWentDoesNothingAndRefills) {
  auto r = request("Detail", {"Amount", "Region"});
  tab.Requery(r);
  // The other window removes Region.
  r->columns()->remove(text("Region"));
  tab.selectColumns({1});
  tab.hideShow();
  EXPECT_EQ(rows(), (Texts{"Amount"}));
  EXPECT_FALSE(r->columns()->column(1)->flag("Hidden"));
}

TEST_F(DataItemsTabTest, ModifyUsesTheOpenDialogOfTheWindow) {
  auto r = request("Detail", {"Amount", "Region"});
  r->columns()->column(2)->setProperty("Hidden", rt::Value::logical(true));
  r->columns()->column(2)->setProperty("LinkedReport", text("L_REGION"));
  tab.Requery(r);
  Texts opened;
  tab.openItemDialog = [&](const std::string& name, bool create, const rt::ObjectRef&) {
    opened.push_back(name + (create ? " new" : ""));
    return true;
  };
  std::vector<std::shared_ptr<model::crqstitem>> formatted;
  tab.openAppearance = [&](const std::shared_ptr<model::crqstitem>& c) { formatted.push_back(c); };
  tab.Modify(tab.selected[1].text, "Edit");
  EXPECT_EQ(opened, (Texts{"Region"})) << "the row's endings are not part of the name";
  tab.Modify(tab.selected[1].text, "Format", 1);
  ASSERT_EQ(formatted.size(), 1u);
  EXPECT_EQ(formatted[0], r->columns()->column(2));

  struct Open : ItemDialog {
    void Requery(const std::string& name) override { shown.push_back(name); }
    Texts shown;
  } open;
  window.dialog = &open;
  tab.selectColumns({0});
  tab.choose(ItemsMenuEntry::EditColumn);
  EXPECT_EQ(open.shown, (Texts{"Amount"}));
  EXPECT_EQ(opened.size(), 1u) << "no second dialog";
}

TEST_F(DataItemsTabTest, ACreatedColumnFollowsTheCurrentRow) {
  auto r = request("Detail", {"Amount", "Region", "Coast", "Inland", "Amount Due"});
  tab.Requery(r);
  tab.openItemDialog = [&](const std::string& name, bool create, const rt::ObjectRef& item) {
    EXPECT_TRUE(create);
    EXPECT_NE(item, nullptr);
    EXPECT_EQ(name, "New Data Item");
    // The dialog stores the item and adds it as the last column.
    r->columns()->additem("Mine");
    return true;
  };
  tab.selectColumns({2});
  tab.create();
  EXPECT_EQ(columns(*r), (Texts{"Amount", "Region", "Coast", "Mine", "Inland", "Amount Due"}));
  EXPECT_EQ(tab.selected[static_cast<size_t>(tab.selectedCurrent)].text, "Mine");
  EXPECT_EQ(window.calls.back(), "Requery 0");
}

TEST_F(DataItemsTabTest, LinkRunsTheDialogAndShowsTheLink) {
  auto r = request("Detail", {"Amount", "Region"});
  tab.Requery(r);
  Texts asked;
  tab.runLinkDialog = [&](const std::string& item, const std::string& link) {
    asked.push_back(item + "|" + link);
    r->columns()->column(2)->setProperty("LinkedReport", text("L_REGION"));
  };
  tab.selectColumns({1});
  tab.link();
  EXPECT_EQ(asked, (Texts{"Region|"}));
  EXPECT_EQ(rows(), (Texts{"Amount", "Region (L)"}));
  EXPECT_EQ(tab.linkedReport, "L_REGION");
  EXPECT_EQ(window.calls.back(), "ShowChanges(true)");
  Texts entries;
  for (const ItemsMenuEntry& e : tab.selectedMenu()) entries.push_back(e.caption);
  EXPECT_EQ(entries.back(), "Edit Linked Report...");
}

TEST(DataItemsRules, ViewsAreMatchedByWholeNames) {
  EXPECT_TRUE(viewNamed("SALES", "sales"));
  EXPECT_TRUE(viewNamed("NORTH, SALES", "SALES"));
  EXPECT_FALSE(viewNamed("SALES2", "SALES"));
  EXPECT_FALSE(viewNamed("", ""));
  EXPECT_EQ(rowCaption("Region (hidden) (L)"), "Region");
  EXPECT_EQ(rowCaption("Sum of Amount (L)"), "Sum of Amount");
}

}  // namespace
}  // namespace workbench
