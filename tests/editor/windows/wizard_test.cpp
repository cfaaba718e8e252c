// The guided wizard's rules without a window: the enabling table over the five steps of a request and the
// three of a cross-tab, the step list with its disabled entries, and the five operations of a step's form
// with a recording dispatcher: the verbs Next, Back and the step list leave, Preview committing first and
// coming back to its own step, Finish through the finish dialog (Cancel changes nothing; a save that does
// not happen keeps the step open), Cancel by the change flag.

#include "editor/windows/wizard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../shell/standins.h"
#include "runtime/runtime.h"
#include "shell/dialogs.h"
#include "shell/values.h"

namespace editor {
namespace {

using rt::Value;

class WizardTest : public ::testing::Test {
 protected:
  WizardTest() {
    for (auto [name, v] :
         std::vector<std::pair<const char*, Value>>{{"rq_reqtype", Value::text("Detail")},
                                                    {"rq_name", Value::text("CARS")},
                                                    {"fld_cnt", Value::number(2)},
                                                    {"out_type", Value::text("Report-Columns")},
                                                    {"ed_optbtn", Value::text("")},
                                                    {"rq_optbtn", Value::text("")},
                                                    {"ed_change", Value::logical(true)},
                                                    {"rq_wizfin", Value::logical(false)},
                                                    {"rq_wizsav", Value::logical(false)},
                                                    {"fin_ok", Value::text("")},
                                                    {"fin_preview", Value::number(1)}})
      set(name, v);
    Finish::install("vxreqfin", "vxforms");
  }
  static void set(const char* name, Value v) { rt::current().names().assign(name, std::move(v)); }
  static std::string verb() { return shell::textSetting("ed_optbtn"); }

  // A step's form whose page commits and keeps by recording.
  WizardPage page(int number) {
    WizardPage::Hooks hooks;
    hooks.keep = [this] { kept.push_back("OK"); };
    hooks.commit = [this] {
      commits.push_back(shell::flagSetting("rq_wizfin") ? "after finish" : "commit");
      return commitPasses;
    };
    hooks.drop = [this] { kept.push_back("Cancel"); };
    WizardPage p(number, std::move(hooks));
    p.dispatch = [this] {
      dispatched.push_back(verb());
      if (saves && (verb() == "SAVE" || verb() == "PREVIEW")) set("ed_change", Value::logical(false));
    };
    return p;
  }

  using Finish = shell::testing::StandIn<shell::ReqFinishDialog>;
  rt::TestRuntime run;
  shell::testing::KeepClass keep{"vxreqfin", "vxforms"};
  std::vector<std::string> kept, commits, dispatched;
  bool commitPasses = true, saves = true;
};

std::string shownAs(const WizardButtons& b) {
  std::string s;
  for (auto [on, letter] : std::initializer_list<std::pair<bool, char>>{
           {b.next, 'N'}, {b.back, 'B'}, {b.finish, 'F'}, {b.preview, 'P'}, {b.cancel, 'C'}})
    s += on ? letter : '-';
  s += ' ';
  for (bool r : b.reachable) s += r ? '1' : '0';
  return s;
}

TEST_F(WizardTest, TheEnablingTableOverEveryStep) {
  struct Case {
    const char* what;
    WizardInputs in;
    const char* shown;  // Next, Back, Finish, Preview, Cancel, then each step reachable
  };
  auto in = [](int page, bool named, int checked, bool items, bool report, bool xtab = false,
               bool saved = false) {
    WizardInputs i;
    i.page = page, i.nameGiven = named, i.nameChecked = checked, i.itemsSelected = items,
    i.previewType = report;
    i.crossTab = xtab, i.saved = saved;
    return i;
  };
  const Case cases[] = {
      {"step 1, no name", in(1, false, -1, false, true), "-B--C 10000"},
      {"step 1, no name but items", in(1, false, -1, true, true), "-B--C 10000"},
      {"step 1, a name typed, not checked yet", in(1, true, -1, false, true), "NB--C 11000"},
      {"step 1, a name refused by its check", in(1, true, 0, true, true), "-B--C 10000"},
      {"step 1, a name and items", in(1, true, 1, true, true), "NBFPC 11111"},
      {"step 1, a name and items, spreadsheet output", in(1, true, 1, true, false), "NBF-C 11111"},
      {"step 2, nothing selected", in(2, true, -1, false, true), "-B--C 11000"},
      {"step 2, items", in(2, true, -1, true, true), "NBFPC 11111"},
      {"step 2, items, no report", in(2, true, -1, true, false), "NBF-C 11111"},
      {"step 3", in(3, true, -1, true, true), "NBF-C 11111"},
      {"step 4", in(4, true, -1, true, true), "NBF-C 11111"},
      {"step 5, report", in(5, true, -1, true, true), "-BFPC 11111"},
      {"step 5, no report", in(5, true, -1, true, false), "-BF-C 11111"},
      {"step 4 after a save", in(4, true, -1, true, true, false, true), "NBF-- 11111"},
      {"step 1 after a save", in(1, true, 1, true, true, false, true), "NBFP- 11111"},
      {"cross-tab step 1, no name", in(1, false, -1, false, true, true), "-B--C 100"},
      {"cross-tab step 1, no items", in(1, true, 1, false, true, true), "NB--C 100"},
      {"cross-tab step 1, items", in(1, true, 1, true, true, true), "NBFPC 111"},
      {"cross-tab filters", in(3, true, -1, true, true, true), "NBF-C 111"},
      {"cross-tab output", in(5, true, -1, true, false, true), "-BF-C 111"},
  };
  for (const Case& c : cases) EXPECT_EQ(shownAs(wizardButtons(c.in)), c.shown) << c.what;
}

TEST_F(WizardTest, TheStepListShowsUnreachableStepsDisabled) {
  WizardInputs in;
  in.page = 1;
  EXPECT_EQ(wizardEntries(wizardButtons(in)),
            (std::vector<std::string>{"Step 1: Specify the Request Name", "\\Step 2: Select Data Items",
                                      "\\Step 3: Filter Request Results (Optional)",
                                      "\\Step 4: Sort and Group Request Results (Optional)",
                                      "\\Step 5: Select Output Type"}));
  set("rq_reqtype", Value::text("Cross-Tab"));
  in = wizardInputs(5);
  EXPECT_TRUE(in.crossTab);
  EXPECT_EQ(
      wizardEntries(wizardButtons(in)),
      (std::vector<std::string>{"Step 1: Specify the Request Name",
                                "Step 2: Filter Request Results (Optional)", "Step 3: Select Output Type"}));
  // The prompts are the site's words when it gives them.
  EXPECT_EQ(wizardPrompt(wizardStep(1)), "Specify Row and Column Data Items to tabulate");
  set("lb_wizReqOut", Value::text("Where does it go?"));
  EXPECT_EQ(wizardPrompt(wizardStep(5)), "Where does it go?");
  set("rq_reqtype", Value::text("Labels"));
  EXPECT_EQ(wizardStep(2).help, 12);
  EXPECT_EQ(wizardStep(2).picture, "wizditem.bmp");
}

TEST_F(WizardTest, NextBackAndTheStepListLeaveTheVerbOfTheStepToGo) {
  struct Case {
    const char* type;
    int page;
    bool (WizardPage::*press)();
    bool closes;
    const char* verb;
    bool keeps;
  };
  const Case cases[] = {
      {"Detail", 1, &WizardPage::next, true, "FIELD", false},
      {"Detail", 1, &WizardPage::back, true, "WIZARD WELCOME", false},
      {"Detail", 2, &WizardPage::next, true, "FILTER", false},
      {"Detail", 2, &WizardPage::back, true, "", true},
      {"Detail", 4, &WizardPage::next, true, "OUTPUT", false},
      {"Detail", 4, &WizardPage::back, true, "FILTER", false},
      {"Detail", 5, &WizardPage::back, true, "SORT", false},
      {"Detail", 5, &WizardPage::next, false, "unchanged", false},
      {"Cross-Tab", 1, &WizardPage::next, true, "FILTER", false},
      {"Cross-Tab", 5, &WizardPage::back, true, "FILTER", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " page " + std::to_string(c.page));
    set("rq_reqtype", Value::text(c.type));
    set("ed_optbtn", Value::text("unchanged"));
    set("rq_wizfin", Value::logical(true));
    kept.clear();
    WizardPage p = page(c.page);
    EXPECT_EQ((p.*c.press)(), c.closes);
    EXPECT_EQ(verb(), c.verb);
    EXPECT_EQ(kept.empty(), !c.keeps);
    if (c.closes) {
      EXPECT_FALSE(shell::flagSetting("rq_wizfin"));
    }
  }

  // The step list: step 1 keeps the page for its driver and leaves the verb to the loop; another step
  // sets its verb; the page's own step does nothing.
  set("rq_reqtype", Value::text("Detail"));
  set("ed_optbtn", Value::text("SORT"));
  kept.clear();
  WizardPage sort = page(4);
  EXPECT_EQ(sort.position(), 4);
  EXPECT_FALSE(sort.choose(4));
  EXPECT_TRUE(sort.choose(1));
  EXPECT_EQ(verb(), "SORT");
  EXPECT_EQ(kept, std::vector<std::string>{"OK"});
  for (auto [position, expected] : {std::pair{2, "FIELD"}, {3, "FILTER"}, {5, "OUTPUT"}}) {
    EXPECT_TRUE(sort.choose(position));
    EXPECT_EQ(verb(), expected);
  }
  set("rq_reqtype", Value::text("Cross-Tab"));
  WizardPage output = page(5);
  EXPECT_EQ(output.position(), 3);
  EXPECT_TRUE(output.choose(2));
  EXPECT_EQ(verb(), "FILTER");
}

TEST_F(WizardTest, PreviewCommitsRunsThePreviewAndComesBackToTheSameStep) {
  for (auto [number, own] : {std::pair{1, ""}, {2, "FIELD"}, {4, "SORT"}, {5, "OUTPUT"}}) {
    SCOPED_TRACE(number);
    commits.clear();
    dispatched.clear();
    set("rq_wizfin", Value::logical(true));  // left from an earlier preview of this step
    WizardPage p = page(number);
    EXPECT_TRUE(p.preview());
    EXPECT_EQ(commits, std::vector<std::string>{"commit"});
    EXPECT_EQ(dispatched, std::vector<std::string>{"PREVIEW"});
    EXPECT_EQ(verb(), own);
    EXPECT_TRUE(shell::flagSetting("rq_wizfin"));
  }
  // A page that refuses its commit runs nothing.
  commitPasses = false;
  dispatched.clear();
  WizardPage p = page(2);
  EXPECT_FALSE(p.preview());
  EXPECT_TRUE(dispatched.empty());
}

TEST_F(WizardTest, FinishGoesThroughTheFinishDialog) {
  // Cancel in the dialog: nothing is committed or run, the step stays open.
  Finish::act = [](shell::ReqFinishDialog& d) { d.cancel(); };
  WizardPage p = page(4);
  set("ed_optbtn", Value::text("SORT"));
  EXPECT_FALSE(p.finish());
  EXPECT_EQ(Finish::shown, 1);
  EXPECT_TRUE(commits.empty());
  EXPECT_TRUE(dispatched.empty());
  EXPECT_EQ(verb(), "SORT");

  // OK with each choice: the page is committed, the verb runs, and the editing ends with DONE.
  for (auto [choice, run] : {std::pair{1, "PREVIEW"}, {2, "SAVE"}}) {
    SCOPED_TRACE(run);
    Finish::act = [choice = choice](shell::ReqFinishDialog& d) {
      d.choose(choice);
      d.ok();
    };
    set("ed_change", Value::logical(true));
    commits.clear();
    dispatched.clear();
    EXPECT_TRUE(p.finish());
    EXPECT_EQ(commits, std::vector<std::string>{"commit"});
    EXPECT_EQ(dispatched, std::vector<std::string>{run});
    EXPECT_EQ(verb(), "DONE");
    EXPECT_TRUE(shell::flagSetting("rq_wizfin"));
  }

  // A save that does not happen leaves the changes: the step stays open instead of abandoning them.
  saves = false;
  set("ed_change", Value::logical(true));
  EXPECT_FALSE(p.finish());
  EXPECT_NE(verb(), "CANCEL");
  EXPECT_NE(verb(), "DONE");

  // The filter step's checks (its commit) failing stop Finish before anything runs.
  saves = true;
  commitPasses = false;
  dispatched.clear();
  EXPECT_FALSE(p.finish());
  EXPECT_TRUE(dispatched.empty());
}

TEST_F(WizardTest, CancelEndsByTheChangeFlagAndDropsThePage) {
  for (bool changed : {true, false}) {
    set("ed_change", Value::logical(changed));
    kept.clear();
    WizardPage p = page(2);
    EXPECT_TRUE(p.cancel());
    EXPECT_EQ(verb(), changed ? "CANCEL" : "DONE");
    EXPECT_EQ(kept, std::vector<std::string>{"Cancel"});
  }
}

TEST_F(WizardTest, NextPreviewAndFinishWaitForWhatThePageShowsEnabled) {
  WizardPage::Hooks hooks;
  hooks.shown = [] { return WizardButtons{}; };  // nothing enabled
  WizardPage p(1, std::move(hooks));
  p.dispatch = [] { ADD_FAILURE() << "nothing runs"; };
  Finish::act = [](shell::ReqFinishDialog& d) { d.ok(); };
  set("ed_optbtn", Value::text(""));
  EXPECT_FALSE(p.next());
  EXPECT_FALSE(p.preview());
  EXPECT_FALSE(p.finish());
  EXPECT_EQ(Finish::shown, 0);
  EXPECT_EQ(verb(), "");
}

}  // namespace
}  // namespace editor
