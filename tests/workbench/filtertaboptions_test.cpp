// The Filters tab's request-wide options: the union and Top N dialogs over the current request values,
// Omit Duplicates, the run-time prompt texts, the join check against the tables the request uses, the
// join options dialog's lines copied back, the lock of the filters, and where the option buttons stand.
#include "workbench/filtertaboptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <QApplication>
#include <QKeyEvent>

#include "../support/keepfunction.h"
#include "../ui/uitest.h"
#include "editor/filters/filteroptions.h"
#include "editor/filters/filteroptionswindow.h"
#include "editor/joinoptions.h"
#include "editor/joinoptionswindow.h"
#include "editor/requestvalues.h"
#include "filterrequests.h"
#include "model/crqstfilter.h"
#include "model/crqstitem.h"
#include "model/crqstjoins.h"
#include "model/crqstsorts.h"
#include "query/joinlines.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "shell/forms.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/shellforms.h"
#include "ui/vxzoomexp.h"
#include "workbench/cntfilteredit.h"

namespace workbench {
namespace {

using filtertest::Texts;
using model::testing::text;
using rt::Value;

using kvtest::KeepFunction;

// Writes the arguments into the logged text, so that a title-only change reads "ShowChanges(true)"
// and can be told from a full redraw. InFilter stays false because no filter line is edited in
// these tests.
class OptionsWindow : public PanelHost {
 public:
  void ShowChanges(bool titleOnly, bool) override { calls.push_back(titleOnly ? "ShowChanges(true)" : "ShowChanges"); }
  void Requery(int page) override { calls.push_back("Requery " + std::to_string(page)); }
  bool InFilter() const override { return false; }
  void setInFilter(bool) override {}
  std::vector<std::string> calls;
};

// A dialog's window that runs a test's clicks on its logic and closes.
template <class Logic>
class ScriptedWindow : public shell::ShellForm {
 public:
  using Step = std::function<void(Logic&)>;
  ScriptedWindow(std::shared_ptr<Logic> logic, Step step) : logic_(std::move(logic)), step_(std::move(step)) {}
  // Runs Init, then the test's step, and returns at once instead of waiting for a user. The code
  // that opened the dialog therefore goes on with whatever the step left behind, including its
  // call of ok or cancel.
  void showModal() override {
    logic_->Init();
    step_(*logic_);
  }

 private:
  std::shared_ptr<Logic> logic_;
  Step step_;
};

class FilterOptionsTest : public filtertest::FilterRequestFixture {
 protected:
  // Opens copies of the shipped tables and grants every right and setting the options ask for, so
  // that an option found disabled in a test is disabled by the request or the lock. The join table
  // is opened twice, under two aliases, from two separately named copies.
  FilterOptionsTest() {
    // The query builders' dictionary and relationships, and the request object's relationships.
    ditems = &bundled("VXRDITMF", "DITEMS", "Rpt_Ditem", "rdi_name");
    // The reference to the dictionary is kept in ditems so that a test can rename an item in it.
    bundled("VXRDJOIF", "JOINS", "Rpt_Join", "join");
    bundled("VXRDJOIF", "OWNJOINS", "_VXJOINS", "join");
    preference = std::make_shared<model::testing::PlainObject>();
    for (const char* right : {"AllowUnion", "AllowTopN", "ModifyJoins"})
      preference->addProperty(right, Value::logical(true));
    app->addProperty("Preference", Value::object(preference));
    set("pf_topten", Value::logical(true));
    set("pf_union", Value::logical(true));
    set("pf_rmdtype", text("Native"));
  }
  // The tests replace or remove these three dialog classes in the shared registry, so the real
  // ones are registered again here for the tests that run afterwards.
  ~FilterOptionsTest() override {
    using editor::FilterOptionsLogic;
    shell::classes().add("vxtopten", "vxforms", ui::dialogFactory<editor::windows::vxtopten, FilterOptionsLogic>());
    shell::classes().add("vxunion", "vxforms", ui::dialogFactory<editor::windows::vxunion, FilterOptionsLogic>());
    shell::classes().add("vxojopts", "vxforms",
                         ui::dialogFactory<editor::windows::vxojopts, editor::JoinOptionsLogic>());
  }

  // A shipped table copied under another name and opened under `alias`.
  rt::WorkArea& bundled(const std::string& stem, const std::string& as, const char* alias, const char* order) {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(KV_BINARY_DIR) / "install" / "DBFS";
    // Not every table has a memo or index file beside it, so only the files that exist are copied.
    // Working on copies keeps a test's edits out of the shipped tables.
    for (const char* ext : {".DBF", ".FPT", ".cdx"})
      if (fs::exists(from / (stem + ext))) fs::copy_file(from / (stem + ext), dir.file(as + ext));
    rt::UseOptions o;
    o.alias = alias;
    o.area = 0;
    // The selected work area is remembered and selected again below, so that opening a table does
    // not change the current area for the caller.
    const int former = rt::session().selected();
    rt::WorkArea& a = rt::session().use(dir.file(as + ".DBF"), o);
    rt::setOrder(a, order);
    rt::session().select(former);
    return a;
  }

  // A detail request of ANN's over these data items, with its tables counted.
  std::shared_ptr<model::orequest> over(const Texts& items) {
    std::vector<std::pair<const char*, const char*>> columns;
    // The pairs hold pointers into the strings of items, which live until request has returned.
    // Looping over copies of the strings would leave the pointers dangling.
    for (const std::string& i : items) columns.emplace_back(i.c_str(), "");
    auto r = request("Detail", columns);
    // withLines does not make this call, so a test that builds its request that way and needs the
    // joins has to set DataSourceCount itself.
    r->updatedatasourcecount();
    return r;
  }
  // Takes out the column at the 1-based position and puts another item in the same place. The
  // number of columns stays as it was, which the join check tests rely on. A failed ASSERT leaves
  // only this helper, not the test that called it.
  static void replaceColumn(model::orequest& r, size_t at, const std::string& item) {
    ASSERT_TRUE(r.columns()->remove(Value::number(static_cast<double>(at))));
    ASSERT_TRUE(r.columns()->additem(item, false, {}, at));
  }

  // The union and Top N dialogs run `step`.
  void filterDialogs(std::function<void(editor::FilterOptionsLogic&)> step) {
    // Both names get the same factory, and a later call replaces the factory of an earlier one, so
    // a loop over cases can give each case its own step. The step is copied into the factory, but
    // what it captures by reference must still exist when the dialog opens.
    for (const char* name : {"vxtopten", "vxunion"})
      shell::classes().add(name, "vxforms", [this, step](shell::ObjectArgs& args) -> rt::ObjectRef {
        ++windows;
        return std::make_shared<ScriptedWindow<editor::FilterOptionsLogic>>(
            shell::formLogic<editor::FilterOptionsLogic>(args), step);
      });
  }
  // Works as filterDialogs does, for the join options dialog. The step gets the dialog's logic but
  // may also change the join cursor and the request values directly.
  void joinDialog(std::function<void(editor::JoinOptionsLogic&)> step) {
    shell::classes().add("vxojopts", "vxforms", [this, step](shell::ObjectArgs& args) -> rt::ObjectRef {
      ++windows;
      return std::make_shared<ScriptedWindow<editor::JoinOptionsLogic>>(
          shell::formLogic<editor::JoinOptionsLogic>(args), step);
    });
  }

  // "ALIAS1-ALIAS2 condition" of the request's join lines.
  static Texts joinLines(const model::orequest& r) {
    // Kept in the order of the collection, unlike checkedJoins, so a comparison of two results
    // also notices lines that changed places.
    Texts out;
    for (const rt::ObjectRef& l : r.joins()->lines())
      out.push_back(str(l, "Alias1") + "-" + str(l, "Alias2") + " " + str(l, "Condition"));
    return out;
  }
  // "ALIAS1-ALIAS2" of the rows of the join check's cursor.
  static Texts checkedJoins() {
    Texts out;
    rt::WorkArea* a = rt::session().find(query::kJoinLinesAlias);
    // No open cursor gives an empty list, the same result as a cursor without rows. A test that
    // must tell the two apart has to look up the alias itself.
    if (!a) return out;
    // The walk leaves the cursor behind its last row, so a check of its position would have to
    // come before this call.
    for (a->goTop(); !a->eof(); a->skip())
      out.push_back(trimmed(a->get("alias1").asString()) + "-" + trimmed(a->get("alias2").asString()));
    // Sorted, so that the tests do not depend on the order in which the joins were found.
    std::sort(out.begin(), out.end());
    return out;
  }

  rt::WorkArea* ditems;
  std::shared_ptr<model::testing::PlainObject> preference;
  // Declared before options, which is given its address, so the window is constructed first and
  // destroyed last.
  OptionsWindow window;
  FilterTabOptions options{&window};
  // Counts the dialogs opened through filterDialogs and joinDialog. Tests that loop over cases set
  // it back to 0 after each round.
  int windows = 0;
};

// ---- Top N and Merge (Union)

TEST_F(FilterOptionsTest, TopNNeedsASortAndTakesTheDialogsValues) {
  auto r = over({"Sale Amount", "Model"});
  filterDialogs([](editor::FilterOptionsLogic& logic) {
    logic.values().tp_no = 7;
    logic.values().ll_usetopn = true;
    logic.ok();
  });
  options.Requery(r);
  EXPECT_FALSE(options.topNEnabled());
  EXPECT_EQ(options.topNTip(), "Top N is only available when a report has been sorted");
  // Called although the option is disabled: the dialog stays closed, yet the window is still told
  // to show changes.
  options.TopN();
  EXPECT_EQ(windows, 0) << "nothing is asked without a sort";
  EXPECT_EQ(window.calls, Texts{"ShowChanges"});

  // A sort added on the Sort and Group tab counts when the tab looks again.
  ASSERT_TRUE(r->sorts()->additem("Sale Amount", "D"));
  // There is no second Requery in between, so topNEnabled must look at the request's sorts each
  // time it is asked and not at a stored result.
  EXPECT_TRUE(options.topNEnabled());
  EXPECT_EQ(options.topNTip(), "Only view the top n results for your request");
  window.calls.clear();
  options.TopN();
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(r->number("TopNRecords"), 7);
  EXPECT_TRUE(r->flag("UseTopN"));
  EXPECT_EQ(window.calls, Texts{"ShowChanges"});
  // The dialog saw the request's sorts.
  editor::RequestValues v;
  EXPECT_EQ(v.number("srt_cnt"), 1);
  EXPECT_EQ(trimmed(v.text("srt_key")), "Sale Amount");
  // The sort was added without a calculation, so this checks that an empty one is padded as well.
  EXPECT_EQ(v.text("srt_agop").size(), 5u) << "the calculation is padded to five characters";
  EXPECT_EQ(v.text("srt_ord"), "D");
}

TEST_F(FilterOptionsTest, TopNChangesTheRequestOnlyWhenConfirmedWithAChange) {
  struct Case {
    const char* what;
    bool confirm;
    double records;
    Texts calls;
    double kept;
  };
  // The request starts with 3 records. Entering 9 and cancelling keeps 3, confirming 3 again
  // reports nothing, and only confirming 9 both stores it and calls ShowChanges.
  const Case cases[] = {
      {"cancelled after a change", false, 9, {}, 3},
      {"confirmed without a change", true, 3, {}, 3},
      {"confirmed with a change", true, 9, {"ShowChanges"}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = over({"Sale Amount"});
    // Without a sort TopN would open no dialog, and the count of windows below would be 0.
    ASSERT_TRUE(r->sorts()->additem("Sale Amount", "D"));
    // Already on, as the dialog's step sets it too, so the number of records is the only thing
    // that can differ.
    r->set("UseTopN", Value::logical(true));
    r->set("TopNRecords", Value::number(3));
    filterDialogs([&](editor::FilterOptionsLogic& logic) {
      logic.values().tp_no = c.records;
      logic.values().ll_usetopn = true;
      if (c.confirm) logic.ok();
      else logic.cancel();
    });
    options.Requery(r);
    // Cleared after Requery, so that only the calls made by TopN are compared.
    window.calls.clear();
    options.TopN();
    EXPECT_EQ(windows, 1);
    windows = 0;
    EXPECT_EQ(window.calls, c.calls) << "only a change enables Save";
    EXPECT_EQ(r->number("TopNRecords"), c.kept);
  }
}

TEST_F(FilterOptionsTest, MergeChangesTheRequestOnlyWhenConfirmed) {
  struct Case {
    const char* what;
    bool confirm;
    const char* other;
    Texts calls;
    const char* merged;
  };
  // In the last case the dialog is confirmed with the merge switched on but with no other request
  // named. The request's Union was empty before, so nothing has changed and nothing is reported.
  const Case cases[] = {
      {"cancelled", false, "OTHER", {}, ""},
      {"confirmed with another request", true, "OTHER", {"ShowChanges(true)"}, "OTHER"},
      {"confirmed without a change", true, "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = over({"Sale Amount"});
    r->set("UnionDuplicates", Value::logical(true));
    filterDialogs([&](editor::FilterOptionsLogic& logic) {
      logic.values().ot_union = c.other;
      logic.values().ll_union = true;
      if (c.confirm) logic.ok();
      else logic.cancel();
    });
    options.Requery(r);
    window.calls.clear();
    options.Union();
    // A merge reports a title-only change, where Top N asks for a full one.
    EXPECT_EQ(window.calls, c.calls);
    EXPECT_EQ(trimmed(r->text("Union")), c.merged);
  }
}

TEST_F(FilterOptionsTest, AMergeThatHadTheStoredSqlEditedTakesTheNewStatement) {
  auto r = over({"Sale Amount"});
  r->set("SQL", Value::memo("SELECT 1"));
  r->set("UnionDuplicates", Value::logical(true));
  KeepFunction keep("VXEDTSQL");
  // Takes the place of the function that edits the statement and returns a fixed text, so the
  // result can be followed from the dialog's confirmation into the request's SQL property.
  rt::functions().add({"VXEDTSQL", 0, 3, [](std::vector<rt::CallArg>&) { return Value::memo("SELECT 2"); }});
  filterDialogs([](editor::FilterOptionsLogic& logic) {
    logic.values().ot_union = "OTHER";
    logic.values().ll_union = true;
    logic.ok();
  });
  // The question comes up inside Union, which does not return before it is answered, so the answer
  // has to be queued beforehand.
  host->queue(rt::Answer::button(1));  // "Edit stored sql?": yes
  options.Requery(r);
  options.Union();
  EXPECT_EQ(trimmed(r->text("Union")), "OTHER");
  EXPECT_EQ(r->text("SQL"), "SELECT 2") << "a later save writes the edited statement";
}

TEST_F(FilterOptionsTest, ADialogThatIsNotThereSaysSoAndChangesNothing) {
  auto r = over({"Sale Amount"});
  // The sort is needed for TopN to get as far as looking for its dialog. Without one it would stop
  // earlier and the status text would not be set.
  ASSERT_TRUE(r->sorts()->additem("Sale Amount"));
  r->set("TopNRecords", Value::number(3));
  options.Requery(r);
  // The destructor of the fixture registers both classes again.
  for (const char* name : {"vxtopten", "vxunion"}) shell::classes().remove(name);
  host->clearShown();
  options.TopN();
  EXPECT_EQ(options.status(), "The Top N dialog is not available yet");
  options.Union();
  EXPECT_EQ(options.status(), "The Merge (Union) dialog is not available yet");
  // One message for each dialog, while status holds only the text of the latest one.
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_EQ(r->number("TopNRecords"), 3);
  EXPECT_TRUE(window.calls.empty());
}

// ---- Omit Duplicates and the run-time prompt texts

TEST_F(FilterOptionsTest, OmitDuplicatesIsRefusedWithAMemoItem) {
  struct Case {
    Texts items;
    bool refused;
  };
  // Both requests have two items and differ only in the second. "Car Notes" is the memo item that
  // makes the option refuse.
  for (const Case& c : {Case{{"Sale Amount", "Car Notes"}, true}, Case{{"Sale Amount", "Model"}, false}}) {
    SCOPED_TRACE(c.items.back());
    auto r = over(c.items);
    options.Requery(r);
    host->clearShown();
    window.calls.clear();
    // setDistinct returns whether the setting was taken, and the request's own flag must agree
    // with it.
    EXPECT_EQ(options.setDistinct(true), !c.refused);
    EXPECT_EQ(r->filters()->Distinct, !c.refused);
    EXPECT_EQ(messages(), c.refused ? Texts{kNoDistinctWithMemo} : Texts{});
    EXPECT_EQ(window.calls, Texts{"ShowChanges(true)"}) << "both ways";
  }
}

TEST_F(FilterOptionsTest, PromptTextsNeedAConditionAskedAtRuntime) {
  auto r = withLines({"Make"});
  options.Requery(r);
  EXPECT_FALSE(options.promptEnabled());
  options.leavePrompt("Pick a make");
  // The text is dropped, not kept for later, when no condition is asked at run time.
  EXPECT_NE(r->filters()->Prompt, "Pick a make");

  // The list of conditions is filled by hand here, and Requery is called again so that the tab
  // takes notice of it.
  r->aFilters = {{"Make Is Like X (ask at runtime)", "Make", "ask at runtime"}};
  options.Requery(r);
  ASSERT_TRUE(options.promptEnabled());
  EXPECT_EQ(options.runPrompt, "Instructions for the user are displayed here.  Press HELP for an explanation.");
  options.leavePrompt("Pick a make");
  EXPECT_EQ(r->filters()->Prompt, "Pick a make");
  EXPECT_EQ(window.calls, Texts{"ShowChanges"});

  // The help box marks the request changed when it was typed in, or when its text changed otherwise (the
  // zoom editor); left untouched it does not.
  struct Step {
    bool typed;
    const char* text;
    bool shown;
  };
  // The steps share one request, so each starts from the help text the one before it left. Step 2
  // types but leaves the text empty and still counts as a change, step 3 changes the text without
  // typing, and step 4 does neither. Step 4 also shows that the typing of step 2 is not carried
  // over.
  for (const Step& s : {Step{false, "", false}, Step{true, "", true}, Step{false, "Choose one", true},
                        Step{false, "Choose one", false}}) {
    window.calls.clear();
    // Each round starts with the focus entering the box, as it would for a user, before anything
    // is typed or left.
    options.helpFocused();
    if (s.typed) options.helpTyped();
    options.leaveHelp(s.text);
    EXPECT_EQ(r->filters()->RuntimeHelp, s.text);
    EXPECT_EQ(window.calls.size(), s.shown ? 1u : 0u) << s.typed << s.text;
  }
  window.calls.clear();
  options.helpEdited("From the editor");
  EXPECT_EQ(r->filters()->RuntimeHelp, "From the editor");
  EXPECT_EQ(window.calls, Texts{"ShowChanges"});
}

// ---- the join check

TEST_F(FilterOptionsTest, TheJoinCheckFollowsTheTablesTheRequestUses) {
  auto r = over({"Sale Amount", "Buyer City"});
  ASSERT_EQ(r->DataSourceCount, 2);
  options.Requery(r);
  options.Refresh();
  // The number of data items covered by the last check. It stays 0 as long as no check has run.
  EXPECT_EQ(options.nFieldCount, 2);
  EXPECT_TRUE(options.joinsEnabled());
  EXPECT_EQ(checkedJoins(), Texts{"SALES-BUYERS"});
  rt::WorkArea& cursor = rt::session().byAlias(query::kJoinLinesAlias);
  EXPECT_EQ(cursor.table().fields().size(), 18u) << "the short cursor";
  EXPECT_EQ(rt::session().current().alias(), std::string("VXCJOINS")) << "left open on its first row";

  // The same number of items, one of them now from a third table: the check runs again.
  replaceColumn(*r, 2, "Model");
  options.Refresh();
  // Two items need two joins here, because MODELS is reached from SALES only by way of CARS, a
  // table that none of the items comes from.
  EXPECT_EQ(checkedJoins(), (Texts{"CARS-MODELS", "SALES-CARS"}));

  // One table left, still two items: the request drops its joins and Expand Search goes off.
  r->set("ModifiedJoins", Value::logical(true));
  replaceColumn(*r, 2, "Commission");
  options.Refresh();
  EXPECT_EQ(r->joins()->Count(), 0u);
  EXPECT_FALSE(r->flag("ModifiedJoins"));
  // The flag is also kept among the request values, and both copies have to be switched off
  // together.
  EXPECT_FALSE(editor::RequestValues().flag("rq_modjoin"));
  EXPECT_FALSE(options.joinsEnabled());
}

TEST_F(FilterOptionsTest, TheJoinCheckWaitsForItsPageAndKeepsJoinsWhenAFilterCannotBeBuilt) {
  auto r = over({"Sale Amount", "Buyer City"});
  options.Requery(r);
  bool active = false;
  // The lambda reads the local variable by reference, so setting active to true below is the same
  // as changing to the page.
  options.filtersPageActive = [&] { return active; };
  options.Refresh();
  // A check that was held back must not record its count, or the next Refresh would take the work
  // as done and skip it.
  EXPECT_EQ(options.nFieldCount, 0) << "asked again on the page";
  active = true;
  options.Refresh();
  EXPECT_EQ(options.nFieldCount, 2);

  // A filter line whose item the dictionary no longer has: the request keeps its joins.
  const Texts before = joinLines(*r);
  // Comparing two empty lists later would prove nothing, so the request must have joins to lose.
  ASSERT_FALSE(before.empty());
  // Added while the dictionary still has the item. The rename that follows turns it into a line
  // that can no longer be built.
  r->filters()->additem("Buyer Name", "Is", "Like", "A");
  for (ditems->goTop(); !ditems->eof(); ditems->skip())
    if (trimmed(ditems->get("rdi_name").asString()) == "Buyer Name") ditems->replace("rdi_name", text("Gone"));
  // Another item of the same number and from a table already in use, changed to make the join
  // check run again.
  replaceColumn(*r, 2, "Buyer Region");
  options.Refresh();
  EXPECT_EQ(joinLines(*r), before);
  EXPECT_TRUE(options.joinsEnabled());
  // The check that failed leaves no cursor open, although the Refresh before it had succeeded.
  EXPECT_EQ(rt::session().find(query::kJoinLinesAlias), nullptr);
}

// ---- Expand Search

TEST_F(FilterOptionsTest, ExpandSearchRebuildsTheJoinLinesFromTheDialogOnOk) {
  // The join rows a dialog leaves: condition, aliases and the left outer flag; the other elements are
  // made from the row's number.
  struct Element {
    const char* cond;
    const char* a1;
    const char* a2;
    bool left;
  };
  // built is what the dialog call returns and answer the button it was closed with. The last two
  // flags are the expected ModifiedJoins and AdvancedSQL.
  struct Case {
    const char* what;
    bool built;
    const char* answer;
    std::vector<Element> elements;
    Texts lines;  // "-": as before
    bool modified, advanced;
  };
  // AdvancedSQL goes on only in the case with an outer join. In the last case OK is pressed with
  // no lines left: the request loses its joins, and ModifiedJoins stays off although the dialog
  // was confirmed.
  const Case cases[] = {
      {"cancelled", true, "CANCEL", {{"X.ID = Y.ID", "X", "Y", true}}, {"-"}, false, false},
      {"the builder failed", false, "CANCEL", {{"X.ID = Y.ID", "X", "Y", true}}, {"-"}, false, false},
      {"fewer lines", true, "OK", {{"SALES.car_id = CARS.car_id", "SALES", "CARS", false}},
       {"SALES-CARS SALES.car_id = CARS.car_id"}, true, false},
      {"an empty condition is left out", true, "OK",
       {{"", "SALES", "BUYERS", false}, {"CARS.model_id = MODELS.model_id", "CARS", "MODELS", false}},
       {"CARS-MODELS CARS.model_id = MODELS.model_id"}, true, false},
      {"an outer join", true, "OK", {{"SALES.car_id = CARS.car_id", "SALES", "CARS", true}},
       {"SALES-CARS SALES.car_id = CARS.car_id"}, true, true},
      {"no lines", true, "OK", {}, {}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = over({"Sale Amount", "Buyer City", "Model"});
    // The three properties start from fixed values that differ from what a confirmed dialog sets,
    // so a change can only come from ExpandSearch.
    r->set("AdvancedSQL", Value::logical(false));
    r->set("ModifiedJoins", Value::logical(false));
    r->set("JoinStyle", Value::number(1));
    const Texts before = joinLines(*r);
    // Buyer City needs one join and Model two, by way of CARS, which makes three lines before the
    // dialog opens.
    ASSERT_EQ(before.size(), 3u);
    options.Requery(r);
    window.calls.clear();
    options.joinDialog = [&](const Value&, std::string* answer) {
      // One array for each property, with the elements at the same index forming one join line. In
      // the case without elements the map stays empty, so no join array is written and only the
      // count of 0 says that there are no lines.
      std::map<std::string, std::vector<Value>> arrays;
      for (size_t i = 0; i < c.elements.size(); ++i) {
        const Element& e = c.elements[i];
        const double n = static_cast<double>(i + 1);
        const std::string a1 = e.a1, a2 = e.a2, row = std::to_string(i + 1);
        // The numbers are shifted so that mixed-up properties show: row 2 has level 2, TLevel 12
        // and SibOrd 22. The texts carry the row number or the alias for the same reason.
        for (auto [name, v] : std::vector<std::pair<const char*, Value>>{
                 {"join_cond", Value::text(e.cond)}, {"join_where", Value::text("W" + row)}, {"join_level", Value::number(n)},
                 {"join_tlevel", Value::number(n + 10)}, {"join_a1", Value::text(a1)}, {"join_a2", Value::text(a2)},
                 {"join_akey1", Value::text(a1 + ".K" + row)}, {"join_akey2", Value::text(a2 + ".K" + row)},
                 {"join_f1", Value::text(a1 + ".DBF")}, {"join_f2", Value::text(a2 + ".DBF")},
                 {"join_a1oj", Value::logical(e.left)}, {"join_a2oj", Value::logical(false)},
                 {"join_opernd", Value::text("=")}, {"join_concat", Value::text("AND")}, {"join_sibord", Value::number(n + 20)}})
          arrays[name].push_back(v);
      }
      editor::RequestValues v;
      for (const auto& [name, values] : arrays) v.setArray(name, values);
      // Two elements whatever the number of rows, so this array does not run in step with the
      // others. Each line is expected to take the last one.
      v.setArray("join_master", {Value::text("M1"), Value::text("M2")});
      v.setNumber("join_count", static_cast<double>(c.elements.size()));
      v.setNumber("rq_jnstyle", 2);
      *answer = c.answer;
      // When this is false the answer must not count, and a status text has to tell the user.
      return c.built;
    };
    options.ExpandSearch();
    const bool taken = c.built && std::string(c.answer) == "OK";
    EXPECT_EQ(joinLines(*r), c.lines == Texts{"-"} ? before : c.lines);
    EXPECT_EQ(r->flag("ModifiedJoins"), c.modified);
    EXPECT_EQ(r->flag("AdvancedSQL"), c.advanced);
    EXPECT_EQ(r->number("JoinStyle"), taken ? 2 : 1);
    // A confirmed dialog asks the host for one Requery with page 0 and makes no separate
    // ShowChanges call. A cancelled one makes no call.
    EXPECT_EQ(window.calls, taken ? Texts{"Requery 0"} : Texts{});
    EXPECT_EQ(options.status().empty(), c.built);
    if (!taken) continue;
    // Every property of a line comes from the elements of its row.
    size_t row = 0;
    // row counts the dialog's elements and not the request's lines. Elements with an empty
    // condition made no line, so they are stepped over before comparing. In the case with the
    // empty first element the only line is matched with the second one, giving "2" as its level.
    for (const rt::ObjectRef& l : r->joins()->lines()) {
      while (!*c.elements[row].cond) ++row;
      const std::string n = std::to_string(row + 1), a1 = c.elements[row].a1, a2 = c.elements[row].a2;
      EXPECT_EQ(str(l, "Where"), "W" + n);
      EXPECT_EQ(str(l, "Level"), n);
      // The array held n + 10 with n = row + 1, hence row + 11. SibOrd below follows the same sum
      // with 20.
      EXPECT_EQ(str(l, "TLevel"), std::to_string(row + 11));
      EXPECT_EQ(str(l, "Key1"), a1 + ".K" + n);
      EXPECT_EQ(str(l, "Key2"), a2 + ".K" + n);
      EXPECT_EQ(str(l, "File1"), a1 + ".DBF");
      EXPECT_EQ(str(l, "File2"), a2 + ".DBF");
      // str gives a logical value as ".T." or ".F.", so the flags are compared as texts.
      EXPECT_EQ(str(l, "OuterJoin1"), c.elements[row].left ? ".T." : ".F.");
      EXPECT_EQ(str(l, "OuterJoin2"), ".F.");
      EXPECT_EQ(str(l, "Operand"), "=");
      EXPECT_EQ(str(l, "Concat"), "AND");
      EXPECT_EQ(str(l, "SibOrd"), std::to_string(row + 21));
      EXPECT_EQ(str(l, "Master"), "M2") << "the last element of join_master";
      ++row;
    }
  }
}

// Here options.joinDialog is left as it is, so the join cursor is really built and the dialog
// class opened. Only the user's clicks are scripted.
TEST_F(FilterOptionsTest, ExpandSearchThroughTheJoinOptionsDialog) {
  for (const char* button : {"CANCEL", "OK"}) {
    SCOPED_TRACE(button);
    auto r = over({"Sale Amount", "Buyer City"});
    r->set("ModifiedJoins", Value::logical(false));
    options.Requery(r);
    joinDialog([&](editor::JoinOptionsLogic&) {
      // The user keeps every row of the first table.
      rt::WorkArea& j = rt::session().byAlias(query::kJoinLinesAlias);
      // The change goes into the cursor itself and is made for both buttons, so with CANCEL the
      // test shows that an edited cursor is not copied back to the request.
      j.goTop();
      j.replace("leftjoin", Value::logical(true));
      editor::RequestValues v;
      // Besides the cursor, ExpandSearch needs to learn that something was changed and which
      // button was pressed. Both are passed through the request values.
      v.setFlag("lljoinchg", true);
      v.setText("btnOkCan", button);
    });
    options.ExpandSearch();
    EXPECT_EQ(windows, 1);
    windows = 0;
    const bool ok = std::string(button) == "OK";
    ASSERT_EQ(r->joins()->Count(), 1u);
    EXPECT_EQ(str(r->joins()->line(1), "OuterJoin1"), ok ? ".T." : ".F.");
    EXPECT_EQ(r->flag("ModifiedJoins"), ok);
    EXPECT_EQ(r->flag("AdvancedSQL"), ok);
  }
}

// ---- the lock

TEST_F(FilterOptionsTest, LockedFiltersDisableEveryOption) {
  for (const filtertest::LockCase& c : filtertest::lockCases()) {
    SCOPED_TRACE(c.user);
    auto r = lockedFor(c);
    ASSERT_TRUE(r->sorts()->additem("Sale Amount"));
    r->aFilters = {{"Make Is Like X (ask at runtime)", "Make", "ask at runtime"}};
    // The request comes from withLines, which does not count its tables. Without a count of 2 the
    // joins would be disabled for every user.
    r->DataSourceCount = 2;
    filterDialogs([](editor::FilterOptionsLogic& logic) { logic.cancel(); });
    windows = 0;
    options.Requery(r);
    EXPECT_EQ(options.locked(), c.locked);
    for (bool on : {options.unionEnabled(), options.topNEnabled(), options.joinsEnabled(),
                    options.distinctEnabled(), options.promptEnabled()})
      EXPECT_EQ(on, !c.locked);
    options.Union();
    options.TopN();
    // Union and TopN open one dialog each, so 2 windows without the lock and none with it.
    EXPECT_EQ(windows, c.locked ? 0 : 2);
    // The returned value is not needed, as the flag on the request shows whether the setting was
    // refused.
    options.setDistinct(true);
    EXPECT_EQ(r->filters()->Distinct, !c.locked);
  }
}

// ---- the panel

TEST_F(FilterOptionsTest, ThePanelShowsTheOptionsAsTheRequestAllows) {
  // Qt needs its application object before the first widget is made, so this comes before the
  // panel.
  ui::testing::offscreenApp();
  auto r = over({"Sale Amount", "Buyer City"});
  cntfilteredit panel;
  panel.setHost(&window);
  panel.resize(900, 300);
  panel.show();
  panel.Requery(r);
  // Lets the pending resize and layout events run, so that the positions and visibility checked
  // below are settled.
  QApplication::processEvents();
  for (QWidget* w : std::initializer_list<QWidget*>{panel.cmdUnion, panel.cmdTopN, panel.cmdJoins, panel.chkDistinct})
    EXPECT_TRUE(w->isVisibleTo(&panel)) << w->objectName().toStdString();
  EXPECT_FALSE(panel.cmdTopN->isEnabled());
  EXPECT_TRUE(panel.cmdJoins->isEnabled()) << "two tables";
  EXPECT_FALSE(panel.txtHelp->isEnabled()) << "no condition is asked at run time";
  EXPECT_FALSE(panel.lblLocked->isVisibleTo(&panel));

  // A sort added on another page counts once the Filters page is active again.
  ASSERT_TRUE(r->sorts()->additem("Sale Amount"));
  // Stands for the return to the page. Unlike Requery it is not given the request again, yet it
  // must refresh the state of the buttons.
  panel.pageActivated();
  EXPECT_TRUE(panel.cmdTopN->isEnabled());
  EXPECT_EQ(panel.cmdTopN->toolTip().toStdString(), kTopNTip);

  // Tab goes from the list's buttons on to the options.
  Texts chain;
  QWidget* w = panel.cmdCopy;
  // Each step moves w on before its name is taken, so the chain begins with the widget after
  // cmdCopy. The options follow in the order they stand from left to right.
  for (int i = 0; i < 8; ++i) chain.push_back((w = w->nextInFocusChain())->objectName().toStdString());
  EXPECT_EQ(chain, (Texts{"cmdDelete", "cmdJoins", "cmdTopN", "cmdUnion", "chkDistinct", "txtRunPrompt", "txtHelp",
                          "cmdHelpEdit"}));

  // Narrowing hides Merge first, then Expand Search and Top N together; widening brings them back.
  auto shown = [&](int width) {
    panel.resize(width, 300);
    QApplication::processEvents();
    EXPECT_EQ(panel.cmdJoins->isVisibleTo(&panel), panel.cmdTopN->isVisibleTo(&panel)) << width;
    if (panel.cmdJoins->isVisibleTo(&panel)) {
      EXPECT_GT(panel.cmdJoins->x(), panel.cmdDelete->geometry().right()) << width;
    }
    return std::make_pair(panel.cmdUnion->isVisibleTo(&panel), panel.cmdTopN->isVisibleTo(&panel));
  };
  int mergeGone = 0, topNGone = 0;
  // Narrows by 10 at a time until Top N is gone and notes the first width without each button.
  // Once Merge has gone it must not come back at a smaller width.
  for (int width = 900; width > 200 && !topNGone; width -= 10) {
    const auto [merge, topN] = shown(width);
    if (!merge && !mergeGone) mergeGone = width;
    if (!topN) topNGone = width;
    if (mergeGone) {
      EXPECT_FALSE(merge) << width;
    }
  }
  // The strict comparison also fails if Merge never went, as mergeGone would still be 0, or if
  // both went in the same step.
  EXPECT_GT(mergeGone, topNGone) << "Merge goes first";
  // Still 0 if the loop ran out of widths with Top N showing.
  EXPECT_GT(topNGone, 0);
  EXPECT_EQ(shown(900), std::make_pair(true, true));
  // Replaces the right granted in the fixture's constructor. The panel learns of it through the
  // next Requery.
  preference->addProperty("AllowUnion", Value::logical(false));
  panel.Requery(r);
  EXPECT_FALSE(panel.cmdUnion->isVisibleTo(&panel));
  EXPECT_TRUE(panel.cmdTopN->isVisibleTo(&panel));
}

TEST_F(FilterOptionsTest, ThePanelsPromptTextsAndItsLock) {
  ui::testing::offscreenApp();
  auto r = over({"Sale Amount"});
  // With a condition asked at run time the prompt and help boxes are enabled, which the rest of
  // the test depends on.
  r->aFilters = {{"Sale Amount Is More Than 5 (ask at runtime)", "Sale Amount", "ask at runtime"}};
  r->filters()->RuntimeHelp = "Old help";
  cntfilteredit panel;
  panel.setHost(&window);
  panel.resize(900, 300);
  panel.show();
  panel.Requery(r);
  ASSERT_TRUE(panel.txtHelp->isEnabled());
  EXPECT_EQ(panel.txtHelp->text().toStdString(), "Old help");

  // Edit opens the zoom editor without the expression builder; its OK stores the text.
  std::string title;
  // Starts as true and the title as empty, so both checks fail if the zoom editor never opens.
  bool builder = true;
  // Registered before the click, because the click does not return until the modal window is
  // closed. The title and the button's state are copied out, since the window cannot be asked
  // afterwards.
  ui::testing::whenModalIs<ui::vxzoomexp>([&](ui::vxzoomexp& z) {
    title = z.windowTitle().toStdString();
    builder = z.cmdExpressionBuilder && z.cmdExpressionBuilder->isVisible();
    z.edtEditExp->setPlainText("Pick the smallest sale");
    z.cmdOK->click();
  });
  window.calls.clear();
  panel.cmdHelpEdit->click();
  EXPECT_EQ(title, kHelpEditTitle);
  EXPECT_FALSE(builder);
  EXPECT_EQ(panel.txtHelp->text().toStdString(), "Pick the smallest sale");
  EXPECT_EQ(r->filters()->RuntimeHelp, "Pick the smallest sale");
  EXPECT_EQ(window.calls, Texts{"ShowChanges"});

  // F2 in the prompt box opens the zoom editor; the text it leaves is stored when the box loses the focus.
  ui::testing::whenModalIs<ui::vxzoomexp>([&](ui::vxzoomexp& z) {
    z.edtEditExp->setPlainText("Choose a sale");
    z.cmdOK->click();
  });
  panel.txtRunPrompt->setFocus();
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QApplication::sendEvent(panel.txtRunPrompt, &f2);
  // At this point the text is only in the box.
  EXPECT_EQ(panel.txtRunPrompt->text().toStdString(), "Choose a sale");
  panel.txtHelp->setFocus();
  // Sent by hand because setFocus brings no focus events to a window that is not active, which an
  // offscreen window need not be.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(panel.txtRunPrompt, &out);
  EXPECT_EQ(r->filters()->Prompt, "Choose a sale");

  // Omit Duplicates refused for a memo item turns the box back.
  ASSERT_TRUE(r->columns()->additem("Sale Notes"));
  panel.chkDistinct->click();
  EXPECT_FALSE(panel.chkDistinct->isChecked());
  EXPECT_FALSE(r->filters()->Distinct);

  // Locked for BOB: every option is disabled and the caption line says why.
  auto locked = lockedFor(filtertest::lockCases()[0]);
  // Gives the locked request a condition asked at run time too, so that only the lock can disable
  // the prompt and help boxes.
  locked->aFilters = r->aFilters;
  panel.Requery(locked);
  for (QWidget* w : std::initializer_list<QWidget*>{panel.cmdUnion, panel.cmdTopN, panel.cmdJoins, panel.chkDistinct,
                                                    panel.txtRunPrompt, panel.txtHelp, panel.cmdHelpEdit})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(panel.lblLocked->isVisibleTo(&panel));
  EXPECT_EQ(panel.lblLocked->text().toStdString(), kFiltersLockedTip);
  EXPECT_GT(panel.lblItem->y(), panel.lblLocked->geometry().bottom()) << "the column captions move down";
  ui::testing::shoot(panel, "workbench-filters-locked");
}

// ---- where the option buttons stand

TEST(FilterOptionButtons, NarrowingHidesMergeFirstThenExpandSearchAndTopN) {
  // Omit Duplicates 110 wide, Merge 110, Top N 70, Expand Search 110; Delete ends at 400.
  auto layout = [](int listRight, bool unionAllowed = true) {
    // The button widths and the right end of Delete are fixed, and only the right edge of the list
    // and the right to Merge vary between cases.
    OptionButtonsIn in;
    in.listRight = listRight;
    in.deleteRight = 400;
    in.distinctWidth = in.unionWidth = in.joinsWidth = 110;
    in.topNWidth = 70;
    in.unionAllowed = unionAllowed;
    return optionButtonsLayout(in);
  };
  struct Case {
    int listRight;
    bool unionAllowed;
    bool unionRoom, topNRoom, joinsRoom;
    int unionLeft, topNLeft, joinsLeft;
  };
  // The buttons are placed leftwards from Omit Duplicates with gaps of 4. At 1000 it starts at
  // 890, so Merge is at 890 - 4 - 110 = 776, Top N at 776 - 4 - 70 = 702 and Expand Search at 702
  // - 4 - 110 = 588. At 700, without Merge, they are at 516 and 402, just right of Delete. At 650
  // Expand Search would start at 352 and overlap Delete, so both go.
  const Case cases[] = {
      {1000, true, true, true, true, 776, 702, 588},  // right-aligned against Omit Duplicates
      {760, true, false, true, true, 0, 576, 462},    // from Delete Merge reaches Omit Duplicates
      {700, true, false, true, true, 0, 516, 402},    // Merge goes, the rest against Omit Duplicates
      {650, true, false, false, false, 0, 0, 0},      // no room for any
      {700, false, true, true, true, 0, 516, 402},    // Merge switched off takes no room
      {1000, true, true, true, true, 776, 702, 588},  // wide again: all back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listRight);
    const OptionButtonsOut out = layout(c.listRight, c.unionAllowed);
    EXPECT_EQ(out.distinctLeft, c.listRight - 110);
    EXPECT_EQ(out.unionRoom, c.unionRoom);
    EXPECT_EQ(out.topNRoom, c.topNRoom);
    EXPECT_EQ(out.joinsRoom, c.joinsRoom);
    // unionRoom can be true while Merge is switched off, as in the fifth case, so its position
    // counts only when the button is also allowed.
    if (c.unionRoom && c.unionAllowed) {
      EXPECT_EQ(out.unionLeft, c.unionLeft);
    }
    if (c.topNRoom) {
      EXPECT_EQ(out.topNLeft, c.topNLeft);
    }
    if (c.joinsRoom) {
      EXPECT_EQ(out.joinsLeft, c.joinsLeft);
    }
    // Nothing shown overlaps Delete or Omit Duplicates.
    if (c.joinsRoom) {
      // Expand Search is the leftmost button shown, so if it clears Delete the others do too.
      EXPECT_GT(out.joinsLeft, 400);
    }
    if (c.unionRoom && c.unionAllowed) {
      EXPECT_LE(out.unionLeft + 110, out.distinctLeft);
    }
  }
  // Narrowing step by step: once a button has no room it has none in any narrower layout, and Merge
  // goes no later than the others.
  OptionButtonsOut wider = layout(1000);
  // Each layout is compared with the one 10 wider. Room may be lost on the way down but not
  // regained, and Top N and Expand Search must lose it at the same step.
  for (int right = 990; right >= 500; right -= 10) {
    SCOPED_TRACE(right);
    const OptionButtonsOut out = layout(right);
    EXPECT_FALSE(out.unionRoom && !wider.unionRoom);
    EXPECT_FALSE(out.topNRoom && !wider.topNRoom);
    EXPECT_EQ(out.topNRoom, out.joinsRoom);
    if (out.unionRoom) {
      EXPECT_TRUE(out.topNRoom);
    }
    wider = out;
  }
  // Makes sure that the loop went far enough to pass the width where Top N disappears. Otherwise
  // the comparisons above might never have met that change.
  EXPECT_FALSE(wider.topNRoom);
}

TEST(FilterOptionButtons, PromptRows) {
  // The boxes start at 110, the right edge is at 800 and the Edit button is 60 wide. With margins
  // of 5 the prompt box gets 685, Edit starts at 735 and the help box, which ends 5 before it,
  // gets 620.
  const PromptRows wide = promptRowsLayout(110, 800, 60);
  EXPECT_EQ(wide.promptWidth, 800 - 5 - 110);
  EXPECT_EQ(wide.editLeft, 795 - 60);
  EXPECT_EQ(wide.helpWidth, 735 - 5 - 110);
  // With the right edge at 250 Edit starts at 185, which would leave 185 - 5 - 110 = 70 for the
  // help box, so the minimum applies.
  EXPECT_EQ(promptRowsLayout(110, 250, 60).helpWidth, 100) << "at least 100 wide";
}

}  // namespace
}  // namespace workbench
