// The Data Items page without a screen: the totals and captions of an add, hide and remove sequence, the
// aggregate rules, the group box's lists, the endings and the lock, an item the dictionary lost and an
// available list of separators only.

#include "editor/vxreqfld.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "itemsfixture.h"
#include "runtime/functions.h"
#include "ui/pagelogic.h"

namespace editor {
namespace {

using namespace editor::testing;
using Strings = std::vector<std::string>;

// The form counts its rows from 1, with 0 meaning no row, and the two helpers keep that out of the
// tests. The request type passes through the constructor so that a derived fixture can use the
// same helpers on another kind of request.
class DataItemsPageTest : public ItemsFixture {
 protected:
  explicit DataItemsPageTest(const std::string& type = "Detail") : ItemsFixture(type) {}
  // Highlights an available item; false when it is not offered.
  static bool pick(DataItemsForm& form, const std::string& name) {
    // rowOf() gives 0 for a name that is not listed, so that case must end here before it reaches
    // highlight().
    const size_t row = rowOf(form, name);
    if (!row) return false;
    form.highlight(row);
    // The form may settle on another row than the one asked for, as it does for a separator, so
    // the position is read back.
    return form.avlpos() == row;
  }
  // Makes the entry with this key current; a key reads "Region" or, with an aggregate, "Sum Qty".
  // When no entry matches, the current entry stays as it was and nothing is reported, so a
  // misspelt key shows up only in later checks.
  static void current(DataItemsForm& form, const std::string& key) {
    const Strings keys = keysOf(form.selectedLines());
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) form.setCurrent(i + 1);
  }
};

// Makes the request a Summary, the type in which the aggregate buttons can be enabled.
class SummaryPageTest : public DataItemsPageTest {
 protected:
  SummaryPageTest() : DataItemsPageTest("Summary") {}
};

// The steps run on one form, so each row of the table expects the outcome of the rows before it.
// Dropping or reordering a row changes the figures of those that follow.
TEST_F(DataItemsPageTest, AddHideAndRemoveKeepTheTotalsAndCaptions) {
  const std::string blanks7(7, ' '), blanks40(40, ' ');
  struct Step {
    const char* action;  // "add", "hide", "remove"
    const char* item;
    std::string caption1, caption2, total1, total2;
  } steps[] = {
      {"add", "Price", blanks7 + "Characters Selected", blanks40, "10", ""},
      {"add", "Region", "Line 1 Characters Selected", "Line 2 Characters Selected", "10", "15"},
      {"add", "Make", "Line 1 Characters Selected", "Line 2 Characters Selected", "23", "15"},
      // Hiding takes the width away; removing the hidden entry changes nothing.
      {"hide", "Make", "Line 1 Characters Selected", "Line 2 Characters Selected", "10", "15"},
      {"remove", "Make", "Line 1 Characters Selected", "Line 2 Characters Selected", "10", "15"},
      {"hide", "Region", blanks7 + "Characters Selected", blanks40, "10", ""},
      {"hide", "Region", "Line 1 Characters Selected", "Line 2 Characters Selected", "10",
       "15"},  // shown again
      {"remove", "Price", "Line 1 Characters Selected", "Line 2 Characters Selected", "0", "15"},
  };
  // The frame stands for one visit of the page. It is declared before the form, so the form is
  // destroyed first.
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  const DataItemsForm::Shown start = form.show_it();
  EXPECT_EQ(start.total1, "0");
  EXPECT_EQ(start.total2, "");
  EXPECT_FALSE(start.hideEnabled) << "no entry is current";
  EXPECT_FALSE(form.selwhen()) << "an empty selected list cannot be entered";
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.action) + " " + s.item);
    const std::string action = s.action;
    if (action == "add") {
      // ASSERT leaves the test at once, because a step that did not happen would make the later
      // figures meaningless.
      ASSERT_TRUE(pick(form, s.item));
      ASSERT_TRUE(form.fld_addone(""));
      EXPECT_EQ(rowOf(form, s.item), 0u) << "a plain add takes the item off the available list";
    } else {
      current(form, s.item);
      // fld_rptbtn() switches the current entry between hidden and shown, which is why the table
      // can "hide" Region twice. Both calls act on the entry chosen just before.
      ASSERT_TRUE(action == "hide" ? form.fld_rptbtn() : form.fld_delone());
    }
    const DataItemsForm::Shown shown = form.show_it();
    EXPECT_EQ(shown.line1Caption, s.caption1);
    EXPECT_EQ(shown.line2Caption, s.caption2);
    EXPECT_EQ(shown.total1, s.total1);
    EXPECT_EQ(shown.total2, s.total2);
  }
  // The hide button's caption turns with the current entry.
  current(form, "Region");
  // C2 AC is the not sign in UTF-8; the caption carries it while the entry is shown.
  EXPECT_EQ(form.show_it().hideCaption, "\\<Hide\xC2\xAC");
  // Region ends hidden but still selected, so it must be missing from the names offered below,
  // while the removed Make and Price are back.
  form.fld_rptbtn();
  EXPECT_EQ(form.show_it().hideCaption, "\\<Show");
  // The removed items are offered again at their dictionary places.
  EXPECT_EQ(namesOf(form.available()),
            (Strings{"Make", "Model", "Price", "Qty", "Sold On", "\\Places", "Total Sales", "Weight"}));
  EXPECT_TRUE(form.changed());
}

TEST_F(DataItemsPageTest, AGroupedSortOfAMasterDetailReportAddsNoWidth) {
  set("out_type", txt("Report-Master/Detail"));
  sorts({{"Make", "CARMAKE", true}});
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  ASSERT_TRUE(pick(form, "Make"));
  ASSERT_TRUE(form.fld_addone(""));
  EXPECT_EQ(form.totals().line1, 0);
  ASSERT_TRUE(pick(form, "Price"));
  ASSERT_TRUE(form.fld_addone(""));
  // Price alone makes the 11. totals() counts one column more than the page displays: the same
  // item reads "10" in show_it().
  EXPECT_EQ(form.totals().line1, 11);
}

TEST_F(SummaryPageTest, AggregatesFollowTheItemsTypeAndLine) {
  struct Case {
    const char* item;
    bool sum, avg, min, max;
  } cases[] = {
      {"Qty", true, true, true, true},
      {"Sold On", false, false, true, true},
      {"Make", false, false, false, false},
      {"Weight", false, false, false, false},       // on the second detail line
      {"Total Sales", false, false, false, false},  // an aggregate itself
  };
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    ASSERT_TRUE(pick(form, c.item));
    EXPECT_EQ(form.aggregateEnabled("Sum"), c.sum);
    EXPECT_EQ(form.aggregateEnabled("Avg"), c.avg);
    EXPECT_EQ(form.aggregateEnabled("Min"), c.min);
    EXPECT_EQ(form.aggregateEnabled("Max"), c.max);
    // The record count does not depend on the highlighted item, so it is enabled even for Weight
    // and Total Sales, which take no other aggregate.
    EXPECT_TRUE(form.aggregateEnabled("Count"));
    // Sum is tried only where it is disabled, since a successful add would change the list for the
    // cases that follow.
    if (!c.sum) {
      EXPECT_FALSE(form.fld_addone("Sum")) << "a disabled button adds nothing";
    }
  }
}

TEST_F(SummaryPageTest, DuplicatesAndASecondRecordCountAreRefused) {
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  ASSERT_TRUE(pick(form, "Qty"));
  ASSERT_TRUE(form.fld_addone("Sum"));
  EXPECT_NE(rowOf(form, "Qty"), 0u) << "an item added with an aggregate stays available";
  // Emptied so that the message checked next can only come from the refused add.
  host->clearShown();
  // The plain item is refused because of its Sum entry, although it is still on offer.
  EXPECT_FALSE(form.fld_addone(""));
  EXPECT_EQ(lastMessage(), "Qty is already in the Selected list.");
  // The Sum is refused again even while it is hidden; its Avg passes.
  current(form, "Sum Qty");
  ASSERT_TRUE(form.fld_rptbtn());
  // No new pick is needed: an add with an aggregate leaves Qty on the available list and
  // highlighted.
  EXPECT_FALSE(form.fld_addone("Sum"));
  EXPECT_EQ(lastMessage(), "Sum of Qty is already in the Selected list.");
  EXPECT_TRUE(form.fld_addone("Avg"));
  // One record count at most; removing it makes the button add again.
  EXPECT_TRUE(form.fld_addone("Count"));
  EXPECT_FALSE(form.show_it().countEnabled);
  EXPECT_FALSE(form.fld_addone("Count"));
  // New entries go to the end of the list, and the key of the record count names no item.
  EXPECT_EQ(keysOf(form.selectedLines()), (Strings{"Sum Qty", "Avg Qty", "Count records in group"}));
  // Avg Qty takes 7 and the record count 10. Removing the count below brings 17 back to 7.
  EXPECT_EQ(form.totals().line1, 7 + 10) << "the hidden Sum counts nothing";
  current(form, "Count records in group");
  ASSERT_TRUE(form.fld_delone());
  EXPECT_TRUE(form.show_it().countEnabled);
  EXPECT_EQ(form.totals().line1, 7);
}

TEST_F(DataItemsPageTest, OutsideSummaryRequestsOnlyPlainItemsAreAdded) {
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  ASSERT_TRUE(pick(form, "Qty"));
  // A Summary request allows all five for Qty, so the refusals here come from the request type
  // alone.
  for (const char* agop : {"Sum", "Avg", "Min", "Max", "Count"}) {
    SCOPED_TRACE(agop);
    EXPECT_FALSE(form.aggregateEnabled(agop));
    EXPECT_FALSE(form.fld_addone(agop));
  }
  EXPECT_FALSE(form.summary());
  EXPECT_TRUE(form.fld_addone(""));
}

TEST_F(DataItemsPageTest, TheHighlightPassesSeparatorsAndShowsTheDescription) {
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  const size_t separator = rowOf(form, "\\Places");
  ASSERT_NE(separator, 0u);
  form.highlight(separator);
  // Region follows the separator, so the highlight has moved forward. avlpos() counts from 1 and
  // the vector from 0, hence the subtraction.
  EXPECT_EQ(nameOf(form.available()[form.avlpos() - 1]), "Region");
  EXPECT_EQ(form.description(), "About Region");
  set("pg_dispdesc", yes(false));
  // The setting is looked up at the call: the same form gave a text a moment ago and now gives
  // none.
  EXPECT_EQ(form.description(), "");
}

TEST_F(DataItemsPageTest, AListOfSeparatorsOnlyBehavesAsAnEmptyOne) {
  // A name that starts with a backslash is a separator. The request becomes a Summary before the
  // form is built, so that the missing highlight, and not the request type, is what disables the
  // aggregates.
  open("separators.dbf", "Rpt_Ditem", systables::dataItemTable(), "rdi_name",
       {dictionaryItem("\\Sales", "", "SALES", 1, "C", "", "A"),
        dictionaryItem("\\Cars", "", "CARS", 1, "C", "", "B")});
  set("rq_reqtype", txt("Summary"));
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  // The separators are still listed, so the size of the list does not tell whether there is
  // anything to choose.
  EXPECT_EQ(form.available().size(), 2u);
  EXPECT_FALSE(form.avlwhen()) << "the list refuses the focus";
  EXPECT_EQ(form.avlpos(), 0u) << "nothing is highlighted";
  for (const char* agop : {"Sum", "Avg", "Min", "Max", "Count"})
    EXPECT_FALSE(form.aggregateEnabled(agop)) << agop;
  EXPECT_FALSE(form.fld_addone(""));
  EXPECT_TRUE(form.selectedLines().empty());
}

TEST_F(DataItemsPageTest, AnItemTheDictionaryLostShowsWidthOneAndCanBeRemoved) {
  items({{"Gone", "", "gone"}, {"Price", "", "price"}});
  // The 12 is made of 1 for Gone and 11 for Price, so removing Gone has to leave 11.
  values.setNumber("fld_totwid", 12);
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  EXPECT_EQ(fld_parse(form.selectedLines()[0]).width, 1);
  // No entry is chosen first: a form opened on a filled list starts with its first entry current,
  // here Gone.
  ASSERT_TRUE(form.fld_delone());
  EXPECT_EQ(keysOf(form.selectedLines()), Strings{"Price"});
  EXPECT_EQ(form.totals().line1, 11);
  EXPECT_EQ(rowOf(form, "Gone"), 0u) << "an item the dictionary lacks is not offered";
}

TEST_F(DataItemsPageTest, GroupsFilterTheListAndRemovedItemsReturnToTheirPlace) {
  items({{"Model", "", "model"}, {"Price", "", "price"}});
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  ui::GroupCombo combo(fieldKey);
  ASSERT_TRUE(combo.create());
  // The groups do not come in alphabetical order: Sales stands before Places.
  EXPECT_EQ(combo.entries(), (Strings{"All", "Cars", "Sales", "Places"}));
  combo.choose("Sales");
  form.groupChanged();
  // Price belongs to Sales as well but is selected, so two items are left. Separators are dropped
  // under a group.
  EXPECT_EQ(namesOf(form.available()), (Strings{"Qty", "Sold On"}));
  // Model was selected when the page opened: removing it puts it back in the full list as well.
  current(form, "Model");
  // Sales is showing and Model is not part of it, so the item has to go into the list behind the
  // filter. Otherwise the later choice of Cars would not find it.
  ASSERT_TRUE(form.fld_delone());
  combo.choose("Cars");
  form.groupChanged();
  EXPECT_EQ(namesOf(form.available()), (Strings{"Make", "Model"}));
  combo.choose("All");
  form.groupChanged();
  EXPECT_EQ(namesOf(form.available()),
            (Strings{"Make", "Model", "Qty", "Sold On", "\\Places", "Region", "Total Sales", "Weight"}));
}

TEST_F(SummaryPageTest, AnItemWithAnAggregateStaysAvailableUnderAGroup) {
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  ASSERT_TRUE(pick(form, "Qty"));
  ASSERT_TRUE(form.fld_addone("Sum"));
  ui::GroupCombo combo(fieldKey);
  ASSERT_TRUE(combo.create());
  combo.choose("Sales");
  form.groupChanged();
  // Qty is offered beside its own Sum entry; a plain add would have taken it out of the group's
  // list.
  EXPECT_EQ(namesOf(form.available()), (Strings{"Price", "Qty", "Sold On"}));
}

TEST_F(DataItemsPageTest, WithoutGroupsTheBoxIsHiddenForThisVisitOnly) {
  dictionary(false);
  {
    // The inner block ends the first visit, with its frame, before the second one begins.
    auto frame = t->names().pushFrame();
    DataItemsForm form;
    ui::GroupCombo combo(fieldKey);
    EXPECT_FALSE(combo.create());
  }
  EXPECT_TRUE(t->names().value("pf_lshowGroup").asLogical()) << "the preference keeps its setting";
  dictionary(true);
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  ui::GroupCombo combo(fieldKey);
  EXPECT_TRUE(combo.create());
}

TEST_F(DataItemsPageTest, AGroupExpressionWithAnEffectGivesNoGroupAndIsReportedOnce) {
  // The function would create the target file if it ran, so the missing file shows that the group
  // expression was not carried out.
  registerFileWriter("PAGEWRITER");
  const std::string target = dir.file("written.txt");
  set("pf_groupfld", txt("IIF(PAGEWRITER(\"" + target + "\"), \"G\", \"\")"));
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  EXPECT_FALSE(std::filesystem::exists(target));
  // One message for the whole list, not one for each of its nine rows, and it is there as soon as
  // the form is built.
  EXPECT_EQ(messages().size(), 1u);
  ui::GroupCombo combo(fieldKey);
  EXPECT_FALSE(combo.create());
  // The nine are eight items and the separator.
  EXPECT_EQ(form.available().size(), 9u) << "every item is still offered";
}

TEST_F(DataItemsPageTest, TheVisitWritesAfterOkOrALeftPageWithAChangeOrAMove) {
  // A visit writes when it holds a change and either OK was pressed or the verb has left FIELD.
  // Cancel outweighs both.
  struct Case {
    const char* label;
    const char* action;  // "add", "move", "none"
    const char* ending;  // "ok", "cancel", "page", "close"
    bool reqmgr, writes;
    const char* verbAfter;
  } cases[] = {
      {"ok after an add", "add", "ok", false, true, "FIELD"},
      {"ok after a move", "move", "ok", false, true, "FIELD"},
      {"ok without a change", "none", "ok", false, false, "FIELD"},
      {"cancel after an add", "add", "cancel", false, false, "FIELD"},
      {"towards another page", "add", "page", false, true, "FILTER"},
      {"ok from the manager's menu", "add", "ok", true, true, "REQMGR"},
      {"cancel from the manager's menu", "add", "cancel", true, false, "REQMGR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The request is set up afresh in each round, because the endings alter its variables.
    items({{"Make", "", "carmake"}, {"Price", "", "price"}});
    set("ed_optbtn", txt("FIELD"));
    set("rq_reqmgr", yes(c.reqmgr));
    auto frame = t->names().pushFrame();
    DataItemsForm form;
    const std::string action = c.action, ending = c.ending;
    if (action == "add") {
      ASSERT_TRUE(pick(form, "Qty") && form.fld_addone(""));
    } else if (action == "move") {
      // Positions count from 1: the second entry, Price, goes before Make.
      ASSERT_TRUE(form.moveEntry(2, 1));
    }
    if (ending == "ok") form.ok();
    if (ending == "cancel") form.cancel();
    if (ending == "page") set("ed_optbtn", txt("FILTER"));
    // The ending comes before unload() and the verb is read after it, since by then REQMGR may
    // have replaced FIELD.
    form.unload();
    const std::string verb = t->names().value("ed_optbtn").asString();
    EXPECT_EQ(verb, c.verbAfter);
    // The argument tells whether the verb has left FIELD. Cancel from the manager's menu ends with
    // REQMGR, so writes(true) is asked and must still be false.
    EXPECT_EQ(form.writes(verb != "FIELD"), c.writes);
    if (ending == "cancel") {
      EXPECT_FALSE(t->names().value("rq_reqmgr").asLogical());
    }
  }
}

TEST_F(DataItemsPageTest, AMovedEntryIsWrittenInItsNewPlaceWithItsMembers) {
  items({{"Make", "", "carmake"}, {"Price", "", "price"}, {"Qty", "", "qty"}});
  values.setArray("fld_hdr1", {txt("M"), txt("P"), txt("Q")});
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  // Qty goes from third to first, and Make and Price each move down one.
  ASSERT_TRUE(form.moveEntry(3, 1));
  form.ok();
  // writes() only decides; commitDataItems() does the storing.
  ASSERT_TRUE(form.writes(false));
  ASSERT_TRUE(commitDataItems(form.entries(), form.totals()));
  EXPECT_EQ(texts("fld_key"), (Strings{"Qty", "Make", "Price"}));
  // The headers are kept in an array of their own, so the commit must reorder it along with the
  // keys, or Qty would end up under the header of Make.
  EXPECT_EQ(texts("fld_hdr1"), (Strings{"Q", "M", "P"}));
  EXPECT_EQ(texts("fld_name"), (Strings{"qty", "carmake", "price"}));
}

TEST_F(DataItemsPageTest, AnotherUsersLockedDataItemsCannotBeChanged) {
  items({{"Make", "", "carmake"}});
  set("rq_lockfld", yes(true));
  set("rq_user", txt("BOB"));
  set("vx_seclvl", txt("1"));
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  EXPECT_TRUE(form.readOnly());
  ASSERT_TRUE(pick(form, "Qty"));
  EXPECT_FALSE(form.fld_addone(""));
  EXPECT_FALSE(form.fld_delone());
  EXPECT_FALSE(form.fld_rptbtn());
  EXPECT_FALSE(form.moveEntry(1, 1));
  EXPECT_EQ(keysOf(form.selectedLines()), Strings{"Make"});
  const DataItemsForm::Shown shown = form.show_it();
  EXPECT_FALSE(shown.okEnabled);
  EXPECT_FALSE(shown.hideEnabled);
  form.ok();
  // Neither OK nor a verb that has moved on makes a read-only visit write.
  EXPECT_FALSE(form.writes(true));
}

TEST_F(DataItemsPageTest, ARequestHeldByAnotherUserCanBeChangedButNotKept) {
  set("ed_locked", yes(false));
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  // Unlike the locked data items above, this leaves the lists open to change and takes away just
  // the OK button.
  EXPECT_FALSE(form.readOnly());
  ASSERT_TRUE(pick(form, "Qty"));
  EXPECT_TRUE(form.fld_addone(""));
  EXPECT_FALSE(form.show_it().okEnabled);
}

TEST_F(DataItemsPageTest, TheTitleNamesTheRequest) {
  auto frame = t->names().pushFrame();
  DataItemsForm form;
  // The blanks at both ends belong to the title, and the window shows it unchanged.
  EXPECT_EQ(form.title(), " Data Items for Request CARS - Cars sold ");
  EXPECT_FALSE(form.dictionaryVisible()) << "the dictionary editor is not installed here";
}

}  // namespace
}  // namespace editor
