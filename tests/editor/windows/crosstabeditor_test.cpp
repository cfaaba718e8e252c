// The classic cross-tab editor's logic over a stored request: the values it prepares, the aggregate and
// its remembered value item, when the request is ready, the samples in the axes' orders, the lock rule
// over the four parts and the rename, and the wizard's Preview and Finish through a recording
// dispatcher.

#include "editor/windows/crosstabeditor.h"

#include <gtest/gtest.h>

#include "../../shell/standins.h"
#include "crosstabfixture.h"
#include "reqmgr/state.h"
#include "runtime/functions.h"
#include "shell/dialogs.h"
#include "shell/values.h"

namespace editor {
namespace {

using namespace editor::testing;
using Part = ClassicCrossTabLogic::Part;

// Tests write the stored request through set, keys and lists and call form() for the editor's
// logic over it. They then change a bound value and call the handler its control would call, and
// read the outcome from the same values or from xtb_show(). verb() reads the command the editor
// leaves for the request manager.
class CrossTabEditorTest : public CrossTabFixture {
 protected:
  std::string verb() const { return reqmgr::ManagerState::edOptbtn(); }
  std::vector<std::string> list(const char* name) const { return texts(name); }
};

// The editing controls that a redraw leaves disabled, by name.
std::string disabled(const CrossTabShown& s) {
  // The order of this table is the order of the names in the returned text, so the expected
  // strings of the lock test have to follow it. Buttons such as run, preview and save are left
  // out, since they are checked separately.
  const std::pair<const char*, bool> controls[] = {
      {"name", s.name},           {"description", s.description}, {"calcType", s.calcType},
      {"calcField", s.calcField}, {"rowItem", s.rowItem},         {"columnItem", s.columnItem},
      {"rowTotals", s.rowTotals}, {"columnTotals", s.columnTotals}, {"rowSort", s.rowSort},
      {"columnSort", s.columnSort}, {"filter", s.filter},         {"output", s.outputButton}};
  std::string out;
  for (const auto& [name, enabled] : controls)
    if (!enabled) out += (out.empty() ? "" : " ") + std::string(name);
  return out;
}

// The cases cover gaps in what is stored. An empty aggregate is shown as Count, an order array of
// one element leaves the column sort at 1 (ascending), and an aggregate other than Count without a
// value item shows the prompt. fld_cnt is 2 for Count and 3 otherwise, as a count uses no value
// item.
TEST_F(CrossTabEditorTest, TheBoundValuesComeFromTheRequest) {
  struct Case {
    const char* agtype;
    const char* value;
    bool valueItems;
    std::vector<Value> order;
    const char* shownAgtype;
    const char* shownValue;
    int count, xSort, ySort;
  } cases[] = {
      {"Sum", "Price", true, {txt("A"), txt("D")}, "Sum", "Price", 3, 1, 2},
      {"Count", "", false, {txt("D")}, "Count", "", 2, 2, 1},
      {"", "", true, {txt("")}, "Count", "", 2, 1, 1},
      {"Average", "", true, {txt("D"), txt("A")}, "Average", "Choose a Value", 3, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.agtype) + "/" + c.value);
    set("fld_agtype", txt(c.agtype));
    keys("Make", "Region", c.value);
    lists({"Make", "Region"}, c.valueItems ? std::vector<std::string>{"Price"} : std::vector<std::string>{});
    values.setArray("srt_ord", c.order);
    form();
    EXPECT_EQ(values.text("i_agtype"), c.shownAgtype);
    EXPECT_EQ(values.text("gcCalcFld"), c.shownValue);
    EXPECT_EQ(values.number("fld_cnt"), c.count);
    EXPECT_EQ(values.number("x_sort"), c.xSort);
    EXPECT_EQ(values.number("y_sort"), c.ySort);
    // Without a value item to choose only Count can be chosen.
    const std::vector<std::string> words =
        c.valueItems ? std::vector<std::string>{"Count", "Sum", "Average", "Minimum", "Maximum"}
                     : std::vector<std::string>{"Count", "\\Sum", "\\Average", "\\Minimum", "\\Maximum"};
    // A leading backslash marks an entry as disabled, so the list keeps its five words whatever
    // may be chosen.
    EXPECT_EQ(list("gaagtypes"), words);
    EXPECT_EQ(list("i_aagtypes"), words);
    // Nothing has been put aside yet: the remembered value item is set by a change to Count, not
    // by opening the editor.
    EXPECT_EQ(values.text("wascalcfld"), "");
  }
}

TEST_F(CrossTabEditorTest, CountPutsTheValueItemAsideAndAnotherAggregateBringsItBack) {
  ClassicCrossTabLogic& f = form();
  ASSERT_TRUE(f.xtb_show().calcField);
  set("i_agtype", txt("Count"));
  // A control first stores its value and then runs its valid handler, so the test writes i_agtype
  // before this call; the handler carries the choice over to fld_agtype.
  f.cbocalctypevalid();
  EXPECT_EQ(values.text("fld_agtype"), "Count");
  EXPECT_EQ(values.text("gcCalcFld"), "");
  EXPECT_EQ(element("fld_key", 3), "");
  EXPECT_EQ(element("fld_name", 3), "");
  EXPECT_EQ(values.number("fld_cnt"), 2);
  EXPECT_FALSE(f.xtb_show().calcField);
  EXPECT_TRUE(f.ready()) << "a count needs no value item";
  EXPECT_TRUE(values.flag("ed_change"));

  // Sum: the remembered item comes back with its field name.
  values.setArray("fld_name", {txt("carmake"), txt("region"), txt("")});
  set("i_agtype", txt("Sum"));
  f.cbocalctypevalid();
  EXPECT_EQ(values.text("fld_agtype"), "Sum");
  EXPECT_EQ(values.text("gcCalcFld"), "Price");
  EXPECT_EQ(element("fld_key", 3), "Price");
  // The third field name was blanked just before, so "price" can only come from looking up the
  // remembered item again.
  EXPECT_EQ(element("fld_name", 3), "price");
  EXPECT_EQ(values.number("fld_cnt"), 3);
  EXPECT_TRUE(f.xtb_show().calcField);

  // A request that never had a value item asks for one.
  set("fld_agtype", txt("Count"));
  // The logic is made anew over a request without a value item, so there is no remembered Price
  // for the handler to bring back.
  keys("Make", "Region", "");
  ClassicCrossTabLogic& counted = form();
  set("i_agtype", txt("Maximum"));
  counted.cbocalctypevalid();
  EXPECT_EQ(values.text("fld_agtype"), "Maximum");
  EXPECT_EQ(values.text("gcCalcFld"), "Choose a Value");
  EXPECT_EQ(element("fld_name", 3), "");
  // The prompt is held in gcCalcFld like a value, yet it must not count as a chosen item.
  EXPECT_FALSE(counted.ready());

  // Choosing it fills its field name.
  set("gcCalcFld", txt("Qty"));
  counted.cbocalcfldvalid();
  EXPECT_EQ(element("fld_key", 3), "Qty");
  EXPECT_EQ(element("fld_name", 3), "qty");
  EXPECT_TRUE(counted.ready());
}

// Each refused case spoils one condition of an otherwise complete request. "Make" and "make" are
// the same item, so the comparison ignores case, and that case uses Count to show that the rule
// holds without regard to the value item.
TEST_F(CrossTabEditorTest, ARequestIsReadyOnlyWithThreeDifferentItemsTheDictionaryOffers) {
  struct Case {
    const char* what;
    const char* name;
    const char* row;
    const char* column;
    const char* value;
    const char* agtype;
    bool ready;
  } cases[] = {
      {"all chosen", "CARS", "Make", "Region", "Price", "Sum", true},
      {"a count", "CARS", "Make", "Region", "", "Count", true},
      {"no name", "", "Make", "Region", "Price", "Sum", false},
      {"the same row and column", "CARS", "Make", "make", "Price", "Count", false},
      {"the column unset", "CARS", "Make", "Choose a Value", "Price", "Sum", false},
      {"the row empty", "CARS", "", "Region", "Price", "Sum", false},
      {"the value unset", "CARS", "Make", "Region", "", "Sum", false},
      {"an item no longer in the dictionary", "CARS", "Colour", "Region", "Price", "Sum", false},
      {"a value item no longer in the dictionary", "CARS", "Make", "Region", "Cost", "Sum", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set("rq_name", txt(c.name));
    set("fld_agtype", txt(c.agtype));
    keys(c.row, c.column, c.value);
    ClassicCrossTabLogic& f = form();
    EXPECT_EQ(f.ready(), c.ready);
    const CrossTabShown s = f.xtb_show();
    // The four verbs that need a complete request are enabled and disabled together.
    for (bool b : {s.run, s.preview, s.count, s.saveAs}) EXPECT_EQ(b, c.ready);
    // Not ready: nothing that needs the whole request; the view box follows the views.
    EXPECT_EQ(s.filter, c.ready);
    EXPECT_EQ(s.outputButton, c.ready);
    EXPECT_EQ(s.rowSort && s.columnSort, c.ready);
    EXPECT_FALSE(s.view) << "no views";
  }

  // Choosing the row item as the column item says so.
  set("rq_name", txt("CARS"));
  set("fld_agtype", txt("Count"));
  keys("Make", "Region", "");
  ClassicCrossTabLogic& f = form();
  // Writes the element in place, as a choice in the column list would, while fld_key(1) is still
  // Make; the handler then finds both axes equal. It reports this but keeps the choice, and the
  // request is simply not ready.
  values.array("fld_key").at(2) = txt("Make");
  f.cboyaxisvalid();
  EXPECT_TRUE(shown("Row and column contents must b")) << lastMessage();
  EXPECT_FALSE(f.ready());
  EXPECT_EQ(element("srt_key", 2), "Make") << "the column sort follows the item";

  // With views, a request that is not ready may still change its view.
  set("rq_viewcnt", num(2));
  // The view box goes the other way from the remaining controls: it is enabled here while the
  // request is not ready, and disabled once different row and column items make it ready again.
  EXPECT_TRUE(f.xtb_show().view);
  keys("Make", "Region", "");
  EXPECT_FALSE(f.xtb_show().view) << "a ready request keeps its view here";
}

TEST_F(CrossTabEditorTest, SamplesFollowTheAxisOrderAndALogicalAxisCannotBeOrdered) {
  ClassicCrossTabLogic& f = form();
  CrossTabShown s = f.xtb_show();
  EXPECT_EQ(s.rowSamples, (std::array<std::string, 3>{"1", "2", "3"}));
  // The samples are padded to the length of the longest, "Three", so they keep the same width in
  // either order.
  EXPECT_EQ(s.columnSamples, (std::array<std::string, 3>{"One  ", "Two  ", "Three"}));
  EXPECT_TRUE(s.rowSort && s.columnSort);

  set("x_sort", num(2));
  // The option buttons hold 1 or 2, the request holds letters: the handler turns 2 into "D" in
  // srt_ord, and the samples are then given in reverse.
  f.opgxsortclick();
  EXPECT_EQ(element("srt_ord", 1), "D");
  EXPECT_EQ(f.xtb_show().rowSamples, (std::array<std::string, 3>{"3", "2", "1"}));
  set("y_sort", num(2));
  f.opgysortclick();
  EXPECT_EQ(f.xtb_show().columnSamples, (std::array<std::string, 3>{"Three", "Two  ", "One  "}));

  // A logical row item: Yes, No and a blank, and its order buttons stay disabled.
  values.array("fld_key").at(1) = txt("Paid");
  f.cboxaxisvalid();
  s = f.xtb_show();
  ASSERT_TRUE(f.ready());
  // The row order is still descending from the step above. Ascending would read Yes, No, blank, so
  // this is the same list turned round.
  EXPECT_EQ(s.rowSamples, (std::array<std::string, 3>{"   ", "No ", "Yes"})) << "descending";
  // The request is ready and the column's buttons are enabled, so the logical row item alone is
  // what disables the row's.
  EXPECT_FALSE(s.rowSort);
  EXPECT_TRUE(s.columnSort);
  EXPECT_EQ(element("fld_name", 1), "paid");
  set("rq_wizard", yes(true));
  EXPECT_FALSE(form().xtb_show().rowSort) << "nor in the wizard";
}

// A single lock disables its own group of controls. The name and description are closed only when
// all four locks are set. The owner, a user of level * and anyone editing a new request are not
// restricted.
TEST_F(CrossTabEditorTest, EachLockClosesItsOwnPartToOthers) {
  struct Case {
    const char* what;
    std::vector<const char*> locks;
    const char* user;
    const char* level;
    bool isNew;
    const char* disabled;
  } cases[] = {
      {"nothing locked", {}, "BOB", "1", false, ""},
      {"the data items", {"rq_lockfld"}, "BOB", "1", false,
       "calcType calcField rowItem columnItem rowTotals columnTotals"},
      {"the filters", {"rq_lockflt"}, "BOB", "1", false, "filter"},
      {"the sorts", {"rq_locksrt"}, "BOB", "1", false, "rowSort columnSort"},
      {"the output", {"rq_lockout"}, "BOB", "1", false, "output"},
      {"all four", {"rq_lockfld", "rq_lockflt", "rq_locksrt", "rq_lockout"}, "BOB", "1", false,
       "name description calcType calcField rowItem columnItem rowTotals columnTotals rowSort columnSort filter "
       "output"},
      {"all four, the owner", {"rq_lockfld", "rq_lockflt", "rq_locksrt", "rq_lockout"}, "ANN", "1", false, ""},
      {"all four, level *", {"rq_lockfld", "rq_lockflt", "rq_locksrt", "rq_lockout"}, "BOB", "*", false, ""},
      {"all four, a new request", {"rq_lockfld", "rq_lockflt", "rq_locksrt", "rq_lockout"}, "BOB", "1", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The locks are cleared on each pass, because the values outlast the case and an earlier lock
    // would otherwise disable controls in a later one.
    for (const char* lock : {"rq_lockfld", "rq_lockflt", "rq_locksrt", "rq_lockout"}) set(lock, yes(false));
    for (const char* lock : c.locks) set(lock, yes(true));
    set("pf_user", txt(c.user));
    set("vx_seclvl", txt(c.level));
    set("ed_new", yes(c.isNew));
    ClassicCrossTabLogic& f = form();
    const CrossTabShown s = f.xtb_show();
    EXPECT_EQ(disabled(s), c.disabled);
    EXPECT_TRUE(s.run && s.preview && s.count) << "leaving the window with a verb stays possible";
    // A new request opens the controls without giving full rights: BOB may edit there, yet
    // fullRights() stays false.
    EXPECT_EQ(f.fullRights(), std::string(c.user) == "ANN" || std::string(c.level) == "*");
  }

  // With all four locked, what the disabled controls would do changes nothing either.
  set("ed_new", yes(false)), set("vx_seclvl", txt("1")), set("pf_user", txt("BOB"));
  // Disabling the controls is not the sole guard: the handlers are called directly here and must
  // refuse by themselves. The bound values i_agtype, x_sort and fld_key(1) have been overwritten,
  // but what the handlers derive from them, the aggregate, the sort order and the field name, must
  // stay as stored.
  ClassicCrossTabLogic& f = form();
  set("i_agtype", txt("Count"));
  f.cbocalctypevalid();
  set("x_sort", num(2));
  f.opgxsortclick();
  values.array("fld_key").at(1) = txt("Paid");
  f.cboxaxisvalid();
  EXPECT_EQ(values.text("fld_agtype"), "Sum");
  EXPECT_EQ(element("srt_ord", 1), "A");
  EXPECT_EQ(element("fld_name", 1), "carmake");
  EXPECT_FALSE(values.flag("ed_change"));
}

// One lock, here the one on the sorts, is enough to refuse a rename, whereas the name box is
// disabled only when all four are set.
TEST_F(CrossTabEditorTest, ARenameIsRefusedToOthersWhileAnyPartIsLocked) {
  struct Case {
    const char* user;
    const char* level;
    bool locked;
    bool refused;
  } cases[] = {{"BOB", "1", true, true}, {"ANN", "1", true, false}, {"BOB", "*", true, false},
               {"BOB", "1", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " " + c.level + (c.locked ? " locked" : ""));
    set("rq_locksrt", yes(c.locked));
    set("pf_user", txt(c.user)), set("vx_seclvl", txt(c.level)), set("ed_change", yes(false));
    ClassicCrossTabLogic& f = form();
    // Messages add up over the cases, so a refusal is recognised by the growth of the list and not
    // by its being non-empty.
    const size_t before = messages().size();
    set("rq_name", txt("TRUCKS"));
    // The handler returns true even when it refuses; it puts the stored name back instead of
    // holding the user in the box.
    EXPECT_TRUE(f.rq_name_val());
    ASSERT_EQ(messages().size() > before, c.refused);
    if (c.refused) {
      EXPECT_NE(lastMessage().find("Can't change name"), std::string::npos) << lastMessage();
    }
    // The comparison is made on the trimmed name, so padding does not matter.
    EXPECT_EQ(rt::chars::trim(values.text("rq_name")), c.refused ? "CARS" : "TRUCKS");
    EXPECT_EQ(values.flag("ed_change"), !c.refused);
  }

  // The description's first change counts; the stored one does not.
  set("ed_change", yes(false));
  ClassicCrossTabLogic& f = form();
  // Leaving the box with the stored text is no change. The flag is set only once the text differs,
  // which then enables Save and turns the closing button into Cancel.
  f.rq_desc_val();
  EXPECT_FALSE(values.flag("ed_change"));
  set("rq_desc", txt("Cars by region and make"));
  f.rq_desc_val();
  EXPECT_TRUE(values.flag("ed_change"));
  EXPECT_TRUE(f.xtb_show().save);
  EXPECT_EQ(f.xtb_show().closeCaption, "\\<Cancel");

  // Another view counts as a change, so that closing does not drop it; its data items are prepared.
  std::vector<std::string> heard;
  rt::functions().add({"kvtest_xtabviews", 1, 1, [&heard](std::vector<rt::CallArg>& args) {
                         heard.push_back(args[0].value.isText() ? args[0].value.asString() : "?");
                         return Value::logical(true);
                       }});
  set("pg_config", txt("kvtest_xtabviews"));
  set("ed_change", yes(false));
  f.rq_view_val();
  EXPECT_FALSE(values.flag("ed_change")) << "the stored view";
  set("rq_view", txt("East"));
  f.rq_view_val();
  EXPECT_TRUE(values.flag("ed_change"));
  EXPECT_EQ(heard, (std::vector<std::string>{"REQUEST SETUP"}));
}

// The wizard shows the same logic as numbered steps. While the request is not ready, steps 2 and 3
// carry the backslash of a disabled entry and Next, Finish and Preview are off; step 1 stays open
// so that the request can be completed.
TEST_F(CrossTabEditorTest, TheWizardsStepsAndButtons) {
  set("rq_wizard", yes(true));
  ClassicCrossTabLogic& f = form();
  ASSERT_TRUE(f.wizard());
  CrossTabShown s = f.xtb_show();
  EXPECT_EQ(s.steps, (std::vector<std::string>{"Step 1: Specify the Request Name",
                                               "Step 2: Filter Request Results (Optional)",
                                               "Step 3: Select Output Type"}));
  EXPECT_TRUE(s.next && s.finish && s.wizardPreview && s.cancel);
  set("rq_wizsav", yes(true));
  EXPECT_FALSE(f.xtb_show().cancel) << "the wizard has saved the request";

  // The same item on both axes makes the request not ready.
  keys("Make", "Make", "Price");
  s = f.xtb_show();
  EXPECT_EQ(s.steps[1], "\\Step 2: Filter Request Results (Optional)");
  EXPECT_EQ(s.steps[2], "\\Step 3: Select Output Type");
  EXPECT_FALSE(s.next || s.finish || s.wizardPreview || s.rowSort || s.columnSort);

  // Cancel leaves CANCEL when there are changes to drop and DONE when there are none; Next and
  // Back leave their verb whatever the change flag says.
  struct Case {
    void (ClassicCrossTabLogic::*press)();
    bool changed;
    const char* verb;
  } cases[] = {{&ClassicCrossTabLogic::wiznext, false, "FILTER"},
               {&ClassicCrossTabLogic::wizback, true, "WIZARD WELCOME"},
               {&ClassicCrossTabLogic::wizcancel, true, "CANCEL"},
               {&ClassicCrossTabLogic::wizcancel, false, "DONE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    set("ed_change", yes(c.changed)), set("rq_noclose", yes(false));
    (f.*c.press)();
    // Closing must not replace the verb the button chose, because the request manager reads it
    // after the window is gone.
    f.Unload();
    EXPECT_EQ(verb(), c.verb) << "closing the wizard's step leaves its verb";
  }
  set("rq_wizfin", yes(true));
  f.wiznext();
  EXPECT_FALSE(shell::flagSetting("rq_wizfin")) << "Next: the wizard goes on";

  // Preview: the dispatcher saves and previews at once; the wizard then counts as finished.
  std::vector<std::string> dispatched;
  // The dispatcher notes the verb at the moment it is called; by the time wizpreview returns the
  // verb has been cleared, so reading it later would show nothing.
  f.dispatch = [&] { dispatched.push_back(verb()); };
  f.wizpreview();
  EXPECT_EQ(dispatched, std::vector<std::string>{"PREVIEW"});
  EXPECT_EQ(verb(), "");
  EXPECT_TRUE(shell::flagSetting("rq_wizfin"));
}

TEST_F(CrossTabEditorTest, FinishSavesThroughTheDispatcherAndStaysOpenWhenTheSaveFails) {
  set("rq_wizard", yes(true));
  using Finish = shell::testing::StandIn<shell::ReqFinishDialog>;
  shell::testing::KeepClass keep{"vxreqfin", "vxforms"};
  Finish::install("vxreqfin", "vxforms");
  struct Case {
    int option;
    bool changed, saves;
    const char* dispatched;
    bool closes;
    const char* verb;
  } cases[] = {
      {1, true, true, "PREVIEW", true, "DONE"},
      {2, true, true, "SAVE", true, "DONE"},
      {2, false, true, "SAVE", true, "DONE"},
      // The save failed: the changes stay in the open window instead of being dropped by CANCEL.
      {2, true, false, "SAVE", false, ""},
  };
  for (const Case& c : cases) {
    // "X" is put in as the verb, so a verb that was never written can be told from one that was
    // cleared.
    SCOPED_TRACE(std::string(c.dispatched) + (c.saves ? "" : " failing"));
    set("ed_change", yes(c.changed)), set("ed_optbtn", txt("X"));
    ClassicCrossTabLogic& f = form();
    int preselected = 0;
    Finish::act = [&](shell::ReqFinishDialog& d) {
      preselected = d.choice();
      d.choose(c.option);
      d.ok();
    };
    std::vector<std::string> dispatched;
    // A successful save is imitated by clearing the change flag. If the flag is still set after
    // the dispatch, the wizard takes the save as failed, returns false and leaves no closing verb,
    // so the edits remain in the open window.
    f.dispatch = [&] {
      dispatched.push_back(verb());
      if (c.saves) set("ed_change", yes(false));
    };
    EXPECT_EQ(f.wizfinish(), c.closes);
    EXPECT_EQ(preselected, 1) << "Preview Request first";
    EXPECT_EQ(dispatched, std::vector<std::string>{c.dispatched});
    // After a success the verb is DONE, since the dispatcher has already carried out the real one.
    // After a failed save it is empty, neither the SAVE just dispatched nor CANCEL.
    EXPECT_EQ(verb(), c.verb);
  }
  // Cancel in the finish dialog: nothing happens.
  Finish::act = [](shell::ReqFinishDialog& d) { d.cancel(); };
  set("ed_optbtn", txt("X"));
  ClassicCrossTabLogic& f = form();
  f.dispatch = [] { ADD_FAILURE() << "nothing is dispatched"; };
  EXPECT_FALSE(f.wizfinish());
  // The verb is still "X": a cancelled dialog returns before anything is written or dispatched.
  EXPECT_EQ(verb(), "X");
}

}  // namespace
}  // namespace editor
