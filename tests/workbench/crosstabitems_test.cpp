// The cross-tab items panel's rules over cross-tab requests on the shipped dictionary: a new request, the
// slots set and removed in sequence, the same item in both slots, "Suggested", the saved values a run
// reads, the group list and the view, a lost item, and the owner's lock.
#include "workbench/crosstabitems.h"

#include <gtest/gtest.h>

#include "../editor/filters/filterlinefixture.h"
#include "editor/vxxtbpro.h"
#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/lineitems.h"
#include "model/requestgroups.h"
#include "runtime/table/dbf.h"

namespace workbench {
namespace {

using model::testing::text;
using Texts = std::vector<std::string>;

// The form set as the panel sees it: a re-query of every page re-queries each panel.
class FormSet : public PanelHost {
 public:
  void ShowChanges(bool, bool) override {
    calls.push_back("ShowChanges");
    // Runs the panels in the order they were added, after the call has been recorded. Either kind
    // of redraw reaches all of them.
    for (const auto& requery : panels) requery();
  }
  void Requery(int) override {
    calls.push_back("Requery");
    for (const auto& requery : panels) requery();
  }
  bool InFilter() const override { return false; }
  void setInFilter(bool) override {}
  std::vector<std::function<void()>> panels;
  Texts calls;
};

class CrossTabFixture : public editor::testing::FilterLineFixture {
 protected:
  // Gives the dictionary seven axis items and five value items. Other records are set to false, so
  // the lists in the tests can be compared in full.
  CrossTabFixture() {
    // The axis items and the value items of the dictionary.
    rt::WorkArea& items = *rt::session().find("_VXITEMS");
    const Texts axes = {"Make", "Model", "Colour", "Body Style", "Buyer Region", "Payment Method", "Sale Year"};
    const Texts cells = {"Sale Amount", "Commission", "Mileage", "Asking Price", "List Price"};
    for (uint32_t r = 1; r <= items.table().recordCount(); ++r) {
      items.goTo(r);
      const std::string name = trimmed(items.get("rdi_name").asString());
      items.replace("rdi_xtaxis", rt::Value::logical(std::count(axes.begin(), axes.end(), name) > 0));
      items.replace("rdi_xtcalc", rt::Value::logical(std::count(cells.begin(), cells.end(), name) > 0));
    }
    // Comes after the flags are written, because the application takes its items from these
    // records.
    app->loaditems();
    logic.setHost(&window);
    // The panel asks its host for a redraw after a change and is re-queried through this function,
    // without a request, so it shows the current one again.
    window.panels = {[this] { logic.Requery(); }};
  }
  // Sets req together with the panel's request, so columns() and sorts() look at the same request
  // the panel changes.
  void open(const std::shared_ptr<model::orequest>& r) {
    req = r;
    logic.Requery(r);
  }
  // The request's columns as "caption" with "(h)" for a hidden one.
  Texts columns() const {
    Texts out;
    for (size_t n = 1; n <= req->columns()->Count(); ++n) {
      auto c = req->columns()->column(n);
      out.push_back(trimmed(c->text("Caption")) + (c->flag("Hidden") ? "(h)" : ""));
    }
    return out;
  }
  // The sort lines as "caption order".
  Texts sorts() const {
    Texts out;
    for (size_t n = 1; n <= req->sorts()->Count(); ++n) {
      rt::Value caption, order;
      req->sorts()->line(n)->getProperty("Caption", caption);
      req->sorts()->line(n)->getProperty("Order", order);
      // Both properties are trimmed, so padding in a stored caption or order does not matter to
      // the comparisons.
      out.push_back(trimmed(model::textValue(caption)) + " " + trimmed(model::textValue(order)));
    }
    return out;
  }
  // Finds the position that CalcTypeValid, CalcFldValid and chooseGroup expect. A missing entry
  // fails the test without stopping it and gives one past the end.
  int entry(const Texts& list, const std::string& wanted) const {
    auto it = std::find(list.begin(), list.end(), wanted);
    if (it == list.end()) ADD_FAILURE() << "no entry " << wanted;
    return static_cast<int>(it - list.begin());
  }
  Texts messages() const {
    Texts out;
    for (const rt::Shown& s : host->shown())
      if (s.kind == rt::Shown::Kind::Message) out.push_back(s.text);
    return out;
  }

  // Declared before the logic that keeps its address, so it is destroyed after it.
  FormSet window;
  CrossTabItemsLogic logic;
  std::shared_ptr<model::orequest> req;
};

TEST(CrossTabType, ByItsBeginning) {
  // The beginning decides, with case and leading blanks taken as they are: "X-Tab" is a cross-tab,
  // while "cross", " Cross" and an empty type are not.
  for (const char* yes : {"Cross-Tab", "Cross", "X", "X-Tab"}) EXPECT_TRUE(isCrossTab(yes)) << yes;
  for (const char* no : {"Detail", "Labels", "cross", " Cross", ""}) EXPECT_FALSE(isCrossTab(no)) << no;
}

TEST_F(CrossTabFixture, ANewCrossTabStartsWithItsSlotsUnset) {
  requests({{{"rq_name", text("OTHER")}}});
  app->loadrequests();
  rt::Value made;
  // The request is made through the collection's own AddItem, and not by the fixture's helper, so
  // the defaults checked below are those of a really new cross-tab.
  ASSERT_TRUE(model::objectProperty(app, "Requests")->callMethod("AddItem", {text("Cross-Tab")}, made));
  open(std::dynamic_pointer_cast<model::orequest>(made.asObject()));
  EXPECT_EQ(logic.rowText, "Select Row Item");
  EXPECT_EQ(logic.columnText, "Select Column Item");
  // The column side stays closed until there is a row item, the same order the band's boxes ask
  // for.
  EXPECT_FALSE(logic.columnSide);
  EXPECT_FALSE(logic.rowOrders);
  EXPECT_FALSE(logic.columnOrders);
  EXPECT_FALSE(logic.rowRemove);
  // calculation is a position in the list, so the test looks up the word it points at.
  EXPECT_EQ(logic.calculations[static_cast<size_t>(logic.calculation)], "Count");
  EXPECT_FALSE(logic.valueLists);
  EXPECT_TRUE(logic.rowTotals);
  EXPECT_TRUE(logic.columnTotals);
  EXPECT_EQ(logic.groups.front(), "All Data Items");
  // All seven axis items in alphabetical order, since no group or view narrows the list.
  EXPECT_EQ(logic.available, (Texts{"Body Style", "Buyer Region", "Colour", "Make", "Model", "Payment Method", "Sale Year"}));
  EXPECT_EQ(std::count(logic.calcGroups.begin(), logic.calcGroups.end(), "Suggested"), 0) << "no slot holds an item";
  EXPECT_FALSE(logic.locked()) << "a new request has no owner's lock";
}

TEST_F(CrossTabFixture, SlotsSetAndRemovedInSequence) {
  open(request("Cross-Tab", {}));
  ASSERT_TRUE(logic.setRow("Make"));
  // Setting the row fills the column slot with a placeholder at once, so the second column exists
  // before an item is chosen. Only the real item gets a sort line.
  EXPECT_EQ(columns(), (Texts{"Make(h)", "'Select Column Item'"}));
  EXPECT_EQ(sorts(), Texts{"Make A"});
  EXPECT_TRUE(logic.columnSide);
  EXPECT_EQ(logic.rowText, "Make");

  ASSERT_TRUE(logic.setColumn("Colour"));
  EXPECT_EQ(columns(), (Texts{"Make(h)", "Colour(h)"}));
  EXPECT_EQ(sorts(), (Texts{"Make A", "Colour A"}));

  // The value lists open with a calculation other than Count, so the calculation is chosen before
  // the value item.
  ASSERT_TRUE(logic.CalcTypeValid(entry(logic.calculations, "Sum")));
  EXPECT_EQ(req->columns()->TypeAG, "Sum");
  EXPECT_TRUE(logic.valueLists);
  ASSERT_TRUE(logic.CalcFldValid(entry(logic.values, "Sale Amount")));
  EXPECT_EQ(columns(), (Texts{"Make(h)", "Colour(h)", "Sale Amount"}));
  // The value item adds a third column but no sort line; those belong to the two axes.
  EXPECT_EQ(sorts(), (Texts{"Make A", "Colour A"}));
  EXPECT_EQ(logic.values[static_cast<size_t>(logic.value)], "Sale Amount");

  ASSERT_TRUE(logic.setRowOrder(false));
  EXPECT_EQ(sorts(), (Texts{"Make D", "Colour A"}));
  // Removing puts a placeholder in the slot instead of deleting the column, so Colour and Sale
  // Amount keep positions 2 and 3. The stored placeholder is spelled with a small "item", the
  // shown text with a capital one.
  ASSERT_TRUE(logic.RemoveItem(1));
  EXPECT_EQ(columns(), (Texts{"'Select Row item'", "Colour(h)", "Sale Amount"}));
  EXPECT_EQ(sorts(), Texts{"Colour A"});
  EXPECT_EQ(logic.rowText, "Select Row Item");
  EXPECT_TRUE(logic.columnSide) << "the column side stays open";
  EXPECT_FALSE(logic.rowOrders);

  // A new row item rebuilds both sort lines, row first.
  ASSERT_TRUE(logic.setRow("Model"));
  EXPECT_EQ(columns(), (Texts{"Model(h)", "Colour(h)", "Sale Amount"}));
  // The new row item takes the direction last chosen for the row: Make was set to D before it was
  // removed, so Model starts as D.
  EXPECT_EQ(sorts(), (Texts{"Model D", "Colour A"}));
  ASSERT_TRUE(logic.removeColumn());
  EXPECT_EQ(columns(), (Texts{"Model(h)", "'Select Column item'", "Sale Amount"}));
}

TEST_F(CrossTabFixture, AValueItemWithOnlyTheRowItemKeepsTheColumnSlot) {
  open(request("Cross-Tab", {{"Make", ""}}));
  logic.CalcTypeValid(entry(logic.calculations, "Maximum"));
  ASSERT_TRUE(logic.CalcFldValid(entry(logic.values, "Mileage")));
  // The column placeholder goes in between, so that the value item is third. Without it Mileage
  // would land in the column axis's place.
  EXPECT_EQ(columns(), (Texts{"Make(h)", "'Select Column Item'", "Mileage"}));
  // "Choose Data Item" changes nothing.
  EXPECT_FALSE(logic.CalcFldValid(0));
  EXPECT_EQ(columns().size(), 3u);
}

TEST_F(CrossTabFixture, TheSameItemInBothSlotsIsRefused) {
  open(request("Cross-Tab", {}));
  logic.setRow("Make");
  logic.setColumn("Colour");
  host->clearShown();
  // Names are compared without regard to case, so "make" is the same item as the Make in the row
  // slot.
  EXPECT_FALSE(logic.setColumn("make"));
  EXPECT_FALSE(logic.setRow("Colour"));
  // One message for each refusal. Neither attempt may leave a trace in the columns, the sort lines
  // or the shown text.
  EXPECT_EQ(messages(), (Texts{"Row and column contents must be different data items.",
                               "Row and column contents must be different data items."}));
  EXPECT_EQ(columns(), (Texts{"Make(h)", "Colour(h)"}));
  EXPECT_EQ(sorts(), (Texts{"Make A", "Colour A"}));
  EXPECT_EQ(logic.columnText, "Colour");
}

TEST_F(CrossTabFixture, SuggestedReadsOnlyTheGroupOfASlotThatHoldsAnItem) {
  open(request("Cross-Tab", {}));
  logic.setRow("Colour");  // the group Cars
  ASSERT_EQ(std::count(logic.calcGroups.begin(), logic.calcGroups.end(), "Suggested"), 1);
  logic.chooseCalcGroup("Suggested");
  // Of the five value items only Asking Price and Mileage are in the group Cars. The prompt stays
  // first whatever the group.
  EXPECT_EQ(logic.values, (Texts{"Choose Data Item", "Asking Price", "Mileage"}));
  logic.setColumn("Make");  // the group Makes, which has no value items: the row's group still counts
  EXPECT_EQ(logic.values, (Texts{"Choose Data Item", "Asking Price", "Mileage"}));
  // With both slots empty there is no group left to suggest from, so the entry disappears from the
  // list and the choice falls back to all items.
  logic.RemoveItem(1);
  logic.RemoveItem(2);
  EXPECT_EQ(std::count(logic.calcGroups.begin(), logic.calcGroups.end(), "Suggested"), 0);
  EXPECT_EQ(logic.calcGroup, "All Data Items");
  // The prompt and the five value items the fixture marked.
  EXPECT_EQ(logic.values.size(), 6u);
}

TEST_F(CrossTabFixture, TheSavedValuesAreWhatARunPivots) {
  open(request("Cross-Tab", {}));
  logic.setRow("Make");
  logic.setColumn("Colour");
  logic.CalcTypeValid(entry(logic.calculations, "Sum"));
  logic.CalcFldValid(entry(logic.values, "Sale Amount"));
  // Row and column get opposite settings here and in the two summaries below, so a save that
  // swapped the axes would show.
  logic.setColumnOrder(false);
  logic.setRowSummary(false);
  logic.setColumnSummary(true);
  // Returns 0 on success; otherwise the reason is in cErrorMsg, which the assertion prints.
  ASSERT_EQ(req->update(), 0) << req->cErrorMsg;

  rt::WorkArea& row = *rt::session().find(model::kRequestAlias);
  rt::Names& names = rt::current().names();
  // Held in a named variable so that the frame lasts to the end of the test. An unnamed result
  // would be destroyed on this same line, before the groups are read.
  auto frame = names.pushFrame();
  model::readGroup(row.get("rq_fldvars").asString());
  model::readGroup(row.get("rq_srtvars").asString());
  // An element that is not text reads as an empty string, so an unset key gives a plain mismatch
  // in the comparison.
  auto element = [&](const char* name, size_t i) {
    const rt::Value& v = names.array(name).at(i);
    return v.isText() ? trimmed(v.asString()) : std::string();
  };
  // The position carries the meaning: first the row item, then the column item, then the value
  // item. The two sort letters below follow the same order.
  EXPECT_EQ((Texts{element("fld_key", 1), element("fld_key", 2), element("fld_key", 3)}),
            (Texts{"Make", "Colour", "Sale Amount"}));
  EXPECT_EQ(trimmed(names.value("fld_agtype").asString()), "Sum");
  EXPECT_EQ(names.value("fld_totrow").asNumber(), 0);
  EXPECT_EQ(names.value("fld_totcol").asNumber(), 1);
  EXPECT_EQ((Texts{element("srt_ord", 1), element("srt_ord", 2)}), (Texts{"A", "D"}));

  // The result builder pivots three records by those values.
  for (const auto& [name, v] : std::vector<std::pair<const char*, rt::Value>>{
           {"out_type", text("Report-Columns")}, {"out_detsum", text("")}, {"run_opt", text("RUN")},
           {"pg_erhandl", rt::Value::logical(true)}, {"pg_cntoutpict", text("999,999")}})
    set(name, v);
  std::vector<rt::FieldDef> fields(3);
  fields[0].name = "MAKE", fields[0].type = 'C', fields[0].width = 10;
  fields[1].name = "COLOUR", fields[1].type = 'C', fields[1].width = 8;
  fields[2].name = "SALE_AMT", fields[2].type = 'N', fields[2].width = 10, fields[2].decimals = 2;
  rt::session().select(0);
  rt::WorkArea& in = rt::session().createTable(dir.file("xtin.dbf"), fields);
  const std::vector<std::tuple<const char*, const char*, double>> records = {
      {"Ford", "Red", 100}, {"Ford", "Blue", 50}, {"Audi", "Red", 70}};
  for (const auto& [make, colour, amount] : records) {
    in.appendBlank();
    // Fields are addressed from 0 here, while the request's columns and the array elements count
    // from 1.
    in.replace(0, text(make)), in.replace(1, text(colour)), in.replace(2, rt::Value::number(amount));
  }
  std::string dbf = dir.file("xtout.dbf"), alias = "XTOUT";
  rt::Array browse(8, 0), heads(1, 0), frx(1, 3);
  browse.fill(text(""));
  double count = 0;
  ASSERT_TRUE(editor::vxxtbpro(in.alias(), dbf, alias, browse, heads, "_", frx, count));
  rt::WorkArea* out = rt::session().find(alias);
  ASSERT_NE(out, nullptr);
  // The three records hold two makes, giving two rows, and the column summary that is switched on
  // adds a third.
  EXPECT_EQ(out->table().recordCount(), 3u) << "Audi, Ford and the column totals";
  // One column for the make and one each for Blue and Red make 3. With the row summary on there
  // would be one more for the totals.
  EXPECT_EQ(count, 3) << "the row item and two colours, no row totals";

  // Loaded again, the panel shows what it stored.
  auto again = load();
  // A second panel that has seen none of the choices above, so whatever it shows comes from the
  // saved request.
  CrossTabItemsLogic other;
  other.Requery(again);
  EXPECT_EQ(other.rowText, "Make");
  EXPECT_EQ(other.columnText, "Colour");
  EXPECT_EQ(other.values[static_cast<size_t>(other.value)], "Sale Amount");
  EXPECT_EQ(other.calculations[static_cast<size_t>(other.calculation)], "Sum");
  EXPECT_TRUE(other.rowAscending);
  EXPECT_FALSE(other.columnAscending);
  EXPECT_FALSE(other.rowTotals);
  EXPECT_TRUE(other.columnTotals);
}

TEST_F(CrossTabFixture, ACountKeepsTwoKeysAndAnUnsetSlotIsNotSaved) {
  open(request("Cross-Tab", {}));
  logic.setRow("Make");
  logic.setColumn("Colour");
  logic.CalcTypeValid(entry(logic.calculations, "Sum"));
  logic.CalcFldValid(entry(logic.values, "Mileage"));
  // The value item is chosen under Sum and the calculation then goes back to Count. The column
  // stays in the open request and only the save leaves it out.
  logic.CalcTypeValid(entry(logic.calculations, "Count"));
  EXPECT_EQ(columns().size(), 3u) << "the value item stays until the save";
  ASSERT_EQ(req->update(), 0) << req->cErrorMsg;
  {
    rt::Names& names = rt::current().names();
    // The inner block ends this frame before the request is loaded again.
    auto frame = names.pushFrame();
    model::readGroup(rt::session().find(model::kRequestAlias)->get("rq_fldvars").asString());
    const rt::Value& third = names.array("fld_key").at(3);
    // The third key may be unset or blank; both mean that no value item was saved.
    EXPECT_TRUE(!third.isText() || trimmed(third.asString()).empty()) << "only the first two keys are kept";
    EXPECT_EQ(trimmed(names.array("fld_key").at(2).asString()), "Colour");
  }
  auto again = load();

  req = again;
  open(again);
  // Leaves Make and a placeholder. The placeholder does not count as a data item, so one is left
  // of the two a cross-tab needs and the save is refused.
  logic.RemoveItem(2);
  EXPECT_NE(req->update(), 0);
  EXPECT_EQ(req->cErrorMsg, "A cross tab must have at least two data items.");
}

TEST_F(CrossTabFixture, TheGroupListFollowsTheSettingAndTheView) {
  set("pg_hideallgroups", rt::Value::logical(true));
  // The setting that hides the "all" entry is made before the request is opened, so the first fill
  // of the group list already follows it.
  open(request("Cross-Tab", {}));
  // The first item group of the dictionary's order is that of Asking Price.
  EXPECT_EQ(logic.groups.front(), "Cars");
  EXPECT_EQ(logic.cXAxisGroup, "Cars");
  // Asking Price and Mileage are in this group too but are not axis items, so Colour is the only
  // one offered.
  EXPECT_EQ(logic.available, Texts{"Colour"});
  logic.chooseGroup(entry(logic.groups, "Models"));
  EXPECT_EQ(logic.available, (Texts{"Body Style", "Model"}));

  // A view that leaves out Body Style rebuilds the lists at the next refill.
  set("pg_hideallgroups", rt::Value::logical(false));
  rt::WorkArea& items = *rt::session().find("_VXITEMS");
  for (uint32_t r = 1; r <= items.table().recordCount(); ++r) {
    items.goTo(r);
    // The memo names the views that leave the item out. It says NORTH and the request's view is
    // "north", so the names match without regard to case.
    if (trimmed(items.get("rdi_name").asString()) == "Body Style") items.replace("rdi_views", rt::Value::memo("NORTH"));
  }
  req->set("View", text("north"));
  // The view is changed on the request itself, and the panel notices it at this refill. The lists
  // are then built anew and "All Data Items" is back, as the setting was turned off above.
  logic.Requery();
  EXPECT_EQ(logic.groups.front(), "All Data Items");
  EXPECT_EQ(std::count(logic.available.begin(), logic.available.end(), "Body Style"), 0);
  EXPECT_EQ(logic.cView, "north");
}

TEST_F(CrossTabFixture, AnItemTheDictionaryLostIsShownAndCanBeRemoved) {
  open(request("Cross-Tab", {{"Make", ""}, {"Colour", ""}}));
  // The column's item is gone from the dictionary: the column keeps its name and no item.
  req->columns()->column(1)->setDataItem(nullptr);
  // The name and caption are set by hand so that the column still has something to show once its
  // item is null.
  for (const char* p : {"DataItemName", "Caption"}) req->columns()->column(1)->setProperty(p, text("Old Make"));
  logic.Requery();
  EXPECT_EQ(logic.rowText, "Old Make");
  // The row column has no item and so no group to read. Choosing "Suggested" must pass over it and
  // use Colour's group alone.
  logic.chooseCalcGroup("Suggested");  // reads only the column item's group
  EXPECT_EQ(logic.calcGroup, "Suggested");
  ASSERT_TRUE(logic.setColumn("Model"));
  // The lost item keeps its place and, unlike a row item the dictionary knows, is not hidden when
  // the column item is set.
  EXPECT_EQ(columns(), (Texts{"Old Make", "Model(h)"}));
  ASSERT_TRUE(logic.RemoveItem(1));
  EXPECT_EQ(columns(), (Texts{"'Select Row item'", "Model(h)"}));
}

TEST_F(CrossTabFixture, ALockedCrossTabIsShownButNotChanged) {
  struct Case {
    const char* user;
    bool locked;
  } cases[] = {{"BOB", true}, {"ANN", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    // A new request for each user, so that the changes the second one is allowed to make cannot
    // touch the first one's result.
    open(request("Cross-Tab", {{"Make", ""}, {"Colour", ""}}));
    req->set("LockDataItems", rt::Value::logical(true));
    set("pf_user", text(c.user));
    // The lock and the user were set after the request was opened, so the panel has to be
    // re-queried to take them in.
    logic.Requery();
    EXPECT_EQ(logic.locked(), c.locked);
    EXPECT_EQ(logic.rowText, "Make");
    // Each way of changing the request answers false under the lock and true without it, while the
    // row text above is shown in both cases.
    EXPECT_EQ(logic.setRow("Model"), !c.locked);
    EXPECT_EQ(logic.setColumnOrder(false), !c.locked);
    EXPECT_EQ(logic.setRowSummary(false), !c.locked);
    EXPECT_EQ(logic.RemoveItem(2), !c.locked);
    if (c.locked) {
      // Neither caption has "(h)", so the refused calls did not even hide the axis columns, which
      // a successful setRow does.
      EXPECT_EQ(columns(), (Texts{"Make", "Colour"}));
    }
  }
}

}  // namespace
}  // namespace workbench
