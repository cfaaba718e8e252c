// The label items panel's rules over label requests on the shipped dictionary: what its lists show,
// adding on the right line, re-lining, New Line, removing and hiding one entry of several alike, the
// label format, the rights and the owner's lock.
#include "workbench/labelitems.h"

#include <gtest/gtest.h>

#include "../shell/standins.h"
#include "labelrequests.h"
#include "model/lineitems.h"
#include "model/partlock.h"
#include "shell/dialogs.h"
#include "shell/forms.h"

namespace workbench {
namespace {

using labeltest::FormSet;
using model::testing::text;
using Texts = std::vector<std::string>;

// Who opens a label whose data items its owner ANN locked, and whether they stay locked for them.
struct LockCase {
  const char* user;
  // Goes into vx_seclvl before the label opens. With "*" BOB may edit a label that ANN has locked.
  const char* level;
  bool locked;
};

// The logic runs here without its window. FormSet plays the window: when an edit asks it to
// re-query, it calls logic.Requery() in turn, so the lists a test reads after such an edit were
// refilled through the host, and window.calls tells what the logic asked for.
class LabelLogicTest : public labeltest::LabelFixture {
 protected:
  LabelLogicTest() {
    logic.setHost(&window);
    window.panels = {[this] { logic.Requery(); }};
  }
  // The test keeps the very request object that the logic edits, so columns(*request) shows an
  // edit at once.
  void open(const std::shared_ptr<model::orequest>& r) {
    request = r;
    logic.Requery(r);
  }
  // A missing name ends only this helper, before anything is selected: ASSERT_GE returns from the
  // function it stands in, and the calling test goes on with its old selection.
  void chooseAvailable(const Texts& names) {
    std::vector<int> picked;
    for (const std::string& n : names) {
      picked.push_back(availableRow(logic, n));
      ASSERT_GE(picked.back(), 0) << n;
    }
    logic.selectAvailable(picked);
  }
  // Collects the message texts in the order shown, refusals as well as questions, and leaves out
  // what the host showed of any other kind.
  Texts questions() const {
    Texts out;
    for (const rt::Shown& s : host->shown())
      if (s.kind == rt::Shown::Kind::Message) out.push_back(s.text);
    return out;
  }
  // Declared before logic, so it is built first and destroyed last, because logic is given its
  // address.
  FormSet window;
  LabelItemsLogic logic;
  std::shared_ptr<model::orequest> request;
};

TEST_F(LabelLogicTest, TheListsShowTheLabelByLines) {
  auto r = label({{"Buyer Name", 1}, {"Buyer City", 2}, {"\",\"", 2}, {"Buyer Region", 2}, {"Fuel", 3}});
  r->set("View", text("west"));
  // Columns count from 1, so column 4 is Buyer Region. The separators of the list are not columns
  // and do not shift this count.
  r->columns()->column(4)->setProperty("Hidden", rt::Value::logical(true));
  r->columns()->Indent = 4;
  r->set("LabelType", text("Shipping 4x6"));
  open(r);
  EXPECT_EQ(rows(logic), (Texts{"Buyer Name|  1", "---", "Buyer City|  2", "\",\"|  2", "Buyer Region (hidden)|  2",
                               "---", "Fuel|  3"}));
  // aUsed holds the bare names, without separators and without the "(hidden)" mark, so its
  // positions differ from the rows: Buyer City is row 2 but aUsed[1].
  EXPECT_EQ(logic.aUsed, (Texts{"Buyer Name", "Buyer City", "\",\"", "Buyer Region", "Fuel"}));
  // The fixture adds Badge last, yet it stands second here, because the formats are sorted by
  // name. Position 2, counted from zero, is therefore Shipping 4x6, the label's own format.
  EXPECT_EQ(logic.formats, (Texts{"Address 30 -- 3 across", "Badge -- 2 across", "Shipping 4x6 -- 1 across"}));
  EXPECT_EQ(logic.format, 2);
  EXPECT_EQ(logic.indent, 4);
  EXPECT_EQ(logic.groups.front(), "All Item Groups");
  EXPECT_EQ(std::count(logic.groups.begin(), logic.groups.end(), "Sales"), 1);
  // Neither the used items, the filter-only or aggregate ones, nor those the view leaves out.
  for (const char* absent : {"Buyer Name", "Seller Phone", "Body Style"})
    EXPECT_EQ(availableRow(logic, absent), -1) << absent;
  const auto asking = logic.available[static_cast<size_t>(availableRow(logic, "Asking Price"))];
  EXPECT_EQ(asking.width, " 12");
  // As long as Fuel is on the label, that alone keeps it out of the available list. Taking it off
  // leaves the view as the reason for its absence.
  r->columns()->remove(rt::Value::text("Fuel"));
  logic.Requery();
  EXPECT_EQ(availableRow(logic, "Fuel"), -1) << "the view WEST leaves it out";
  r->set("View", text("NORTH"));
  logic.Requery();
  EXPECT_GE(availableRow(logic, "Fuel"), 0) << "the view NORTH keeps it";

  // A group narrows the list to its items.
  logic.chooseGroup(static_cast<int>(std::find(logic.groups.begin(), logic.groups.end(), "Makes") - logic.groups.begin()));
  Texts names;
  for (const AvailableEntry& e : logic.available) names.push_back(e.name);
  EXPECT_EQ(names, Texts{"Make"}) << "Make Country has no group";
}

TEST_F(LabelLogicTest, AddingPutsEntriesOnTheirLine) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, int>> label;
    const char* anchor;  // the selected entry; nullptr none
    // The user's "Prompt for New Line on Labels". With "Yes" the cases are asked before an item or
    // a word goes in, but not for the first entry of an empty label and not for a comma.
    const char* setting;
    Texts items;                 // available items to add, or
    const char* text;            // a text
    // Captions of the buttons pressed, in order. One left over would mean that a question never
    // came, and it could answer the next case instead, so the loop ends by checking that the queue
    // is empty.
    std::vector<std::string> answers;  // to the new-line question
    Texts columns;
    Texts asked;
  } cases[] = {
      {"empty label", {}, nullptr, "Yes", {"Make"}, nullptr, {}, {"Make@1"}, {}},
      {"punctuation after the anchor", {{"Make", 1}, {"Model", 2}, {"Colour", 2}}, "Model", "Yes", {}, ",", {},
       {"Make@1", "Model@2", "\",\"@2", "Colour@2"}, {}},
      {"two items on a new line", {{"Make", 1}, {"Model", 2}}, "Make", "Yes", {"Colour", "Mileage"}, nullptr, {"Yes"},
       {"Make@1", "Model@2", "Colour@3", "Mileage@3"}, {"Start a new line for new item(s)?"}},
      {"no to the question: after the anchor", {{"Make", 1}, {"Model", 2}}, "Make", "Yes", {"Colour"}, nullptr, {"No"},
       {"Make@1", "Colour@1", "Model@2"}, {"Start a new line for new item(s)?"}},
      {"a text is asked about by itself", {{"Make", 1}}, nullptr, "Yes", {}, "Dear", {"Yes"}, {"Make@1", "\"Dear\"@2"},
       {"Start a new line for Dear?"}},
      {"without the setting: the last line", {{"Make", 1}, {"Model", 2}}, nullptr, "No", {"Colour"}, nullptr, {},
       {"Make@1", "Model@2", "Colour@2"}, {}},
      {"a double quote is refused", {{"Make", 1}}, nullptr, "No", {}, "say \"hi\"", {}, {"Make@1"},
       {"Label texts cannot hold a double quote (\"). Please type the text without it."}},
      {"the same mark twice", {{"Make", 1}, {"\",\"", 1}}, "\",\"", "No", {}, ",", {},
       {"Make@1", "\",\"@1", "\",\"@1"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    promptForNewLine(c.setting);
    open(label(c.label));
    // The host lives through all the cases, so the messages of the case before must go, or
    // questions() would return them too.
    host->clearShown();
    for (const std::string& a : c.answers) host->queue(rt::Answer::caption(a));
    logic.selectEntry(c.anchor ? entryRow(logic, c.anchor) : -1);
    if (c.text) {
      logic.AddItem(std::string(c.text));
    } else {
      chooseAvailable(c.items);
      logic.AddItem();
    }
    EXPECT_EQ(columns(*request), c.columns);
    EXPECT_EQ(questions(), c.asked);
    EXPECT_EQ(host->pendingAnswers(), 0u);
  }
}

TEST_F(LabelLogicTest, AnAddedItemLeavesTheAvailableListUntilRemoved) {
  open(label({{"Make", 1}}));
  chooseAvailable({"Colour"});
  ASSERT_TRUE(logic.AddItem());
  EXPECT_EQ(availableRow(logic, "Colour"), -1);
  EXPECT_EQ(logic.selected, 0) << "no anchor: the first entry";
  ASSERT_TRUE(logic.RemoveItem(entryRow(logic, "Colour")));
  EXPECT_GE(availableRow(logic, "Colour"), 0);
  EXPECT_EQ(columns(*request), Texts{"Make@1"});
  // Adding and removing ask the window for one re-query each, and that call refills the lists,
  // which is how Colour leaves the available list and comes back. open() goes straight to the
  // logic and is not recorded.
  EXPECT_EQ(window.calls, (Texts{"Requery", "Requery"}));
}

TEST_F(LabelLogicTest, TheTypedTextIsAskedForAndKeptAsALiteral) {
  shell::testing::KeepClass keep("vxedtmsg_rdf", shell::kFormsLibrary);
  using Entry = shell::testing::StandIn<shell::EditMessageDialog>;
  Entry::install("vxedtmsg_rdf", shell::kFormsLibrary);
  open(label({{"Make", 1}}));
  std::string prompt;
  // The first round types nothing, the second a text that looks like an expression. The quotes
  // around the stored caption are what make it a literal.
  for (const char* typed : {"", "+STR(1)+"}) {
    Entry::act = [&](shell::EditMessageDialog& d) {
      prompt = d.prompt();
      d.setText(typed);
      d.ok();
    };
    logic.addTypedText();
  }
  EXPECT_EQ(prompt, "Text to add to label");
  EXPECT_EQ(columns(*request), (Texts{"Make@1", "\"+STR(1)+\"@1"})) << "an empty answer adds nothing";
  EXPECT_EQ(request->columns()->column(2)->text("Sample"), "+STR(1)+");

  // Edit Text changes that text and nothing else.
  Entry::act = [&](shell::EditMessageDialog& d) {
    // Compares eight characters, the length of +STR(1)+, so that anything the dialog holds behind
    // the text does not matter.
    EXPECT_EQ(d.text().substr(0, 8), "+STR(1)+");
    d.setText("Attn:");
    d.ok();
  };
  EXPECT_TRUE(logic.EditLabelText(entryRow(logic, "\"+STR(1)+\"")));
  EXPECT_EQ(columns(*request), (Texts{"Make@1", "\"Attn:\"@1"}));
  EXPECT_EQ(request->columns()->column(2)->text("Sample"), "Attn:");
}

TEST_F(LabelLogicTest, MovingAnEntryTakesTheLineOfItsNeighbour) {
  // Rows: 0 Make | 1 --- | 2 Model, 3 Colour | 4 --- | 5 Mileage
  struct Case {
    const char* what;
    int from, to;
    Texts columns;
  } cases[] = {
      {"to the top", 3, 0, {"Colour@1", "Make@1", "Model@2", "Mileage@3"}},
      {"below an entry", 0, 2, {"Model@2", "Make@2", "Colour@2", "Mileage@3"}},
      {"below a separator: the line below", 5, 2, {"Make@1", "Mileage@2", "Model@2", "Colour@2"}},
      {"to the end", 2, 5, {"Make@1", "Colour@2", "Mileage@3", "Model@3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(label({{"Make", 1}, {"Model", 2}, {"Colour", 2}, {"Mileage", 3}}));
    // The row numbers of the cases fit four entries and two separators, so another count stops the
    // test here.
    ASSERT_EQ(rows(logic).size(), 6u);
    EXPECT_TRUE(logic.moveEntry(c.from, c.to));
    EXPECT_EQ(columns(*request), c.columns);
    EXPECT_FALSE(logic.lInDrag);
  }
  open(label({{"Make", 1}, {"Model", 2}}));
  EXPECT_FALSE(logic.canMove(1, 0)) << "a separator stays where the lines put it";
}

TEST_F(LabelLogicTest, NewLineStartsALineAndMovesTheLaterLinesDown) {
  open(label({{"Make", 1}, {"Model", 1}, {"Colour", 1}, {"Mileage", 2}}));
  logic.selectEntry(entryRow(logic, "Model"));
  ASSERT_TRUE(logic.NewLine());
  EXPECT_EQ(columns(*request), (Texts{"Make@1", "Model@2", "Colour@2", "Mileage@3"}));
  // The new separator shifts Model from row 1 to row 2. The selection has to follow the entry, not
  // the row number.
  EXPECT_EQ(logic.entries[static_cast<size_t>(logic.selected)].text, "Model");
  // On the first entry of a line it does nothing.
  EXPECT_FALSE(logic.NewLine());
  logic.selectEntry(0);
  EXPECT_FALSE(logic.NewLine());
}

TEST_F(LabelLogicTest, RemoveAndHideActOnTheEntryChosen) {
  open(label({{"Make", 1}, {"\",\"", 1}, {"Model", 2}, {"\",\"", 2}, {"Colour", 2}}));
  ASSERT_TRUE(logic.RemoveItem(entryRow(logic, "\",\"", 2)));
  EXPECT_EQ(columns(*request), (Texts{"Make@1", "\",\"@1", "Model@2", "Colour@2"}));

  // Forgets the re-query that RemoveItem caused, so that the calls checked below come from
  // HideShow alone.
  window.calls.clear();
  logic.selectEntry(entryRow(logic, "Model"));
  EXPECT_EQ(logic.hideCaption(), "&Hide");
  ASSERT_TRUE(logic.HideShow());
  EXPECT_EQ(columns(*request), (Texts{"Make@1", "\",\"@1", "Model@2(h)", "Colour@2"}));
  EXPECT_EQ(logic.entries[static_cast<size_t>(logic.selected)].text, "Model (hidden)");
  EXPECT_EQ(logic.entries[static_cast<size_t>(logic.selected)].lineText(), "  2");
  EXPECT_EQ(logic.hideCaption(), "&Show");
  EXPECT_EQ(window.calls, (Texts{"Preview", "ShowChanges(true)"})) << "the panel is not refilled";
  ASSERT_TRUE(logic.HideShow());
  EXPECT_EQ(logic.entries[static_cast<size_t>(logic.selected)].text, "Model");
  EXPECT_FALSE(request->columns()->column(3)->flag("Hidden"));

  logic.selectEntry(entryRow(logic, "\",\""));
  EXPECT_FALSE(logic.hideEnabled()) << "a text is never hidden";
  EXPECT_FALSE(logic.HideShow());
}

// Hide and Show turn over the column of every selected entry, the entry's own column only; separators and
// texts are left alone; an item added at a hidden entry joins its line; Show gives the width back.
TEST_F(LabelLogicTest, HideAndShowActOnEverySelectedEntry) {
  open(label({{"Make", 1}, {"Model", 1}, {"\",\"", 2}, {"Colour", 2}, {"Fuel", 2}}));
  // Read while Colour is still shown, because this is the value Show has to bring back.
  const std::string width = request->columns()->column(4)->text("Width");
  logic.selectEntry(entryRow(logic, "Model"));
  logic.entriesSelected = {entryRow(logic, "Make"), entryRow(logic, "Model"), 2 /* the separator */,
                           entryRow(logic, "\",\""), entryRow(logic, "Colour")};
  window.calls.clear();
  ASSERT_TRUE(logic.HideShow());
  EXPECT_EQ(columns(*request), (Texts{"Make@1(h)", "Model@1(h)", "\",\"@2", "Colour@2(h)", "Fuel@2"}))
      << "an entry not selected stays shown";
  EXPECT_EQ(rows(logic), (Texts{"Make (hidden)|  1", "Model (hidden)|  1", "---", "\",\"|  2", "Colour (hidden)|  2",
                               "Fuel|  2"}));
  EXPECT_EQ(logic.hideCaption(), "&Show");
  EXPECT_EQ(window.calls, (Texts{"Preview", "ShowChanges(true)"}));

  // Only a separator and a text selected, with a text current: nothing to hide.
  logic.selectEntry(entryRow(logic, "\",\""));
  logic.entriesSelected = {2};
  EXPECT_FALSE(logic.HideShow());

  // Show on Colour alone.
  logic.selectEntry(entryRow(logic, "Colour (hidden)"));
  // With no multiple selection HideShow falls back on the current entry, so Colour is turned over
  // while Make and Model stay hidden.
  logic.entriesSelected = {};
  ASSERT_TRUE(logic.HideShow());
  EXPECT_EQ(request->columns()->column(4)->text("Width"), width) << "the data item's width again";
  EXPECT_EQ(rows(logic)[4], "Colour|  2");

  // An item added at the hidden Model joins line 1.
  logic.selectEntry(entryRow(logic, "Model (hidden)"));
  chooseAvailable({"Asking Price"});
  ASSERT_TRUE(logic.AddItem());
  EXPECT_EQ(columns(*request)[2], "Asking Price@1");
}

TEST_F(LabelLogicTest, TheFormatStoresItsNameAndAnUnlistedOneIsKept) {
  auto r = label({{"Make", 1}});
  r->set("LabelType", text("Retired Stock"));
  open(r);
  EXPECT_EQ(logic.format, 0) << "the first entry is shown";
  EXPECT_EQ(r->text("LabelType"), "Retired Stock");
  // Row 0 was already displayed, but only as a fallback. Choosing it is what replaces the stored
  // name of the unlisted format.
  logic.chooseFormat(0);
  EXPECT_EQ(r->text("LabelType"), "Address 30");
  EXPECT_EQ(r->text("OutputType"), "Labels-Address 30");
  EXPECT_EQ(window.calls, Texts{"ShowChanges"});
  logic.setIndent(120);
  // 120 is over the limit and is cut to 99.
  EXPECT_EQ(r->columns()->Indent, 99);
}

TEST_F(LabelLogicTest, TheRightsDecideWhatIsOffered) {
  open(label({{"Make", 1}, {"\"-\"", 1}}));
  using A = LabelMenuEntry::Action;
  auto actions = [](const std::vector<LabelMenuEntry>& menu) {
    std::vector<std::pair<std::string, bool>> out;
    for (const LabelMenuEntry& e : menu) out.emplace_back(e.caption, e.enabled);
    return out;
  };
  using Menu = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(actions(logic.labelMenu(0)), (Menu{{"&Remove", true}, {"", true}, {"&Edit Data Item", true}, {"&Hide", true}}));
  EXPECT_EQ(actions(logic.labelMenu(1)), (Menu{{"&Remove", true}, {"", true}, {"&Edit Text", true}}));
  EXPECT_EQ(actions(logic.availableMenu(0)), (Menu{{"&Add to selected", true}, {"", true}, {"&Edit Data Item", true}}));
  EXPECT_TRUE(logic.labelMenu(0)[0].bold);
  EXPECT_EQ(logic.labelMenu(1)[2].action, A::EditText);
  EXPECT_FALSE(logic.showEditDefinition()) << "the administrator program is not installed here";

  // A user who overrides the set's privileges without the rights of his own.
  auto user = std::make_shared<labeltest::Switches>();
  user->addProperty("OverridePrivileges", rt::Value::logical(true));
  app->addProperty("User", rt::Value::object(user));
  EXPECT_FALSE(logic.dataItemAccess());
  EXPECT_FALSE(logic.hideAllowed());
  EXPECT_EQ(actions(logic.labelMenu(0)), (Menu{{"&Remove", true}, {"", true}, {"Change Appearance", false}}));
  EXPECT_EQ(actions(logic.availableMenu(0)), (Menu{{"&Add to selected", true}, {"", true}}));
  user->addProperty("AccessDataItems", rt::Value::logical(true));
  EXPECT_TRUE(logic.dataItemAccess());
  // The user's own right is still on here. Switching off the preference set's right denies access
  // all the same, so an overriding user needs both.
  preference->addProperty("AccessDataItems", rt::Value::logical(false));
  EXPECT_FALSE(logic.dataItemAccess());
}

TEST_F(LabelLogicTest, ALockedLabelIsShownButNotChanged) {
  const std::vector<std::pair<const char*, int>> entries = {{"Make", 1}, {"Model", 1}, {"Colour", 2}};
  for (const LockCase& c : std::vector<LockCase>{{"BOB", "", true}, {"ANN", "", false}, {"BOB", "*", false}}) {
    SCOPED_TRACE(c.user);
    auto r = label(entries);
    r->set("LockDataItems", rt::Value::logical(true));
    set("pf_user", text(c.user));
    set("vx_seclvl", text(c.level));
    open(r);
    EXPECT_EQ(logic.locked(), c.locked);
    EXPECT_EQ(rows(logic).size(), 4u) << "the entries are shown";
    chooseAvailable({"Mileage"});
    // Each edit on the entry it needs: Mileage after Model, a comma, Model to the top, a new line at
    // Make, Colour hidden, the first entry removed.
    const std::vector<std::pair<const char*, std::function<bool()>>> edits = {
        {"Model", [&] { return logic.AddItem(); }},        {"Model", [&] { return logic.AddItem(std::string(",")); }},
        {"Make", [&] { return logic.moveEntry(1, 0); }},   {"Make", [&] { return logic.NewLine(); }},
        {"Colour", [&] { return logic.HideShow(); }},      {"Model", [&] { return logic.RemoveItem(0); }}};
    // The order matters when the label is not locked, since the edits build on each other. Moving
    // Model above Make is what lets NewLine work on Make, which would otherwise be the first entry
    // of its line and be refused.
    for (const auto& [entry, edit] : edits) {
      logic.selectEntry(entryRow(logic, entry));
      EXPECT_EQ(edit(), !c.locked) << entry;
    }
    if (c.locked) {
      EXPECT_EQ(columns(*r), (Texts{"Make@1", "Model@1", "Colour@2"}));
    }
    logic.chooseFormat(1);
    EXPECT_EQ(r->text("LabelType") == "Badge", !c.locked);
  }
}

TEST_F(LabelLogicTest, ACreatedItemJoinsTheLastLine) {
  open(label({{"Make", 1}, {"Model", 2}}));
  auto items = model::objectProperty(app, "DataItems");
  rt::Value made;
  ASSERT_TRUE(items->callMethod("AddItem", {}, made));
  // The item has no name yet at this point, so the logic can know it only by the object. The name
  // set below must be picked up at the re-query.
  logic.expectCreated(made.asObject());
  // The dialog saves the item and appends it as the request's last column, then re-queries the window.
  made.asObject()->setProperty("DataItemName", text("Colour"));
  ASSERT_TRUE(request->columns()->additem("Colour"));
  // Page 0 re-queries the panels, and there the logic gives the new last column the line of the
  // entry before it, 2, which additem was not told.
  window.Requery(0);
  EXPECT_EQ(columns(*request), (Texts{"Make@1", "Model@2", "Colour@2"}));
  EXPECT_EQ(rows(logic).back(), "Colour|  2");
}

}  // namespace
}  // namespace workbench
