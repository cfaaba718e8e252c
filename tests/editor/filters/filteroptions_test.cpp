// The Top N Values, Merge Results and Filter Options dialogs over their logic and drivers: the Top N
// rules and their write-back, the WITH TIES and sort-order rules of the back ends, the rights and the
// filter lock, the merge and the stored-SQL question, the combined dialog reached through the editor's
// dispatcher, the placing below a calling control, and the output-structure check of a merge.

#include "editor/filters/filteroptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "editor/edtbutton.h"
#include "editor/filters/vxchkstr.h"
#include "editor/filters/vxfltopt.h"
#include "filteroptionsfixture.h"
#include "query/joinlines.h"
#include "query/runservices.h"
#include "runtime/functions.h"

namespace editor {
namespace {

using namespace editor::testing;
using Logic = FilterOptionsLogic;

// An SQL connection manager with its recorded server version.
class SqlManager : public rt::Object {
 public:
  explicit SqlManager(std::string version) : version_(std::move(version)) {}
  std::string className() const override { return "sqlmgr"; }
  // Only the one property is known. For another name the result is false and out keeps what it
  // held.
  bool getProperty(std::string_view name, Value& out) const override {
    if (name != "cSqlVersion") return false;
    out = Value::text(version_);
    return true;
  }
  // Each write is refused, so the version given at construction stands for the whole life of the
  // object.
  bool setProperty(std::string_view, const Value&) override { return false; }

 private:
  std::string version_;
};

class TopNTest : public FilterOptionsFixture {
 protected:
  TopNTest() { stored({requestRow("CARS", "Cars sold")}); }
  // Joins the values with bars so that one comparison covers them together: count, level key,
  // level aggregate, SQL TOP N flag, percent flag, ties flag. "5|Make||.F.|1|.F." is thus a count
  // of 5 on level Make with an empty aggregate.
  std::string six() {
    return model::testing::shown(values.value("top_no")) + "|" + values.text("top_srtkey") + "|" +
           values.text("top_srtago") + "|" + model::testing::shown(values.value("rq_usetopn")) + "|" +
           model::testing::shown(values.value("rq_percent")) + "|" +
           model::testing::shown(values.value("rq_wthties"));
  }
};

// Each case stores a starting state, lets its step act on the open dialog and then compares what
// the dialog offered at the start, the values stored at the end and the change flag.
TEST_F(TopNTest, SwitchingChoosingAndWritingBack) {
  using Levels = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    const char* type;
    Levels levels;
    double no;
    const char* key;
    const char* agop;
    StepForm::Step step;
    std::vector<std::string> entries;  // the level list as the dialog starts
    // Counted from 1, with 0 for no level chosen. A stored key of "Model" over the levels Make and
    // Model gives 2.
    size_t chosenAtStart;
    const char* stored;  // the six values afterwards
    bool changed;        // ed_change afterwards
  };
  const Levels two = {{"Make", ""}, {"Model", ""}};
  const Case cases[] = {
      {"switching on gives 5 and level 1",
       "Detail",
       two,
       0,
       "",
       "",
       [](Logic& l) {
         // The count of 5 and level 1 go into the working values first and reach the stored ones
         // only through ok(). The Cancel case at the end of the table makes the same switch and
         // stores nothing.
         l.val_lltopn(true);
         l.ok();
       },
       {"Make", "Model within Make"},
       0,
       "5|Make||.F.|1|.F.",
       true},
      {"switching off gives 0 and no level",
       "Detail",
       two,
       10,
       "Model",
       "",
       [](Logic& l) {
         l.val_lltopn(false);
         l.ok();
       },
       {"Make", "Model within Make"},
       2,
       "0|||.F.|1|.F.",
       true},
      {"OK without a change",
       "Detail",
       two,
       10,
       "Model",
       "",
       [](Logic& l) { l.ok(); },
       {"Make", "Model within Make"},
       2,
       "10|Model||.F.|1|.F.",
       false},
      {"a change of the aggregate alone",
       "Detail",
       {{"Sale Amount", "Sum  "}, {"Sale Amount", "Avg  "}},
       3,
       "Sale Amount",
       "Sum  ",
       [](Logic& l) {
         // Both levels share the item name, so the stored key is the same before and after. The
         // change shows in the aggregate alone, which must be part of the comparison and is
         // written back with its padding blanks.
         l.chooseLevel(2);
         l.ok();
       },
       {"Sum of Sale Amount", "Avg of Sale Amount within Sum of Sale Amount"},
       1,
       "3|Sale Amount|Avg  |.F.|1|.F.",
       true},
      {"a Summary request with one level offers none but shows it",
       "Summary",
       {{"Make", ""}},
       0,
       "",
       "",
       [](Logic& l) {
         // With a single level there is nothing to choose, so the list is closed, yet its one
         // entry is already the chosen one when the dialog opens.
         EXPECT_FALSE(l.display().levelList);
         l.val_lltopn(true);
         l.ok();
       },
       {"Make"},
       1,
       "5|Make||.F.|1|.F.",
       true},
      {"a level that has gone leaves none chosen and keeps the stored one",
       "Detail",
       two,
       7,
       "Region",
       "",
       [](Logic& l) { l.ok(); },
       {"Make", "Model within Make"},
       0,
       "7|Region||.F.|1|.F.",
       false},
      {"changing the count then chooses level 1",
       "Detail",
       two,
       7,
       "Region",
       "",
       [](Logic& l) {
         // The stored level Region is not among the entries, so none is chosen at the start.
         // Changing the count picks level 1 and replaces Region by Make, whereas the case before
         // this one, without a change, keeps Region.
         l.val_topno(8);
         l.ok();
       },
       {"Make", "Model within Make"},
       0,
       "8|Make||.F.|1|.F.",
       true},
      {"Cancel after changes",
       "Detail",
       two,
       0,
       "",
       "",
       [](Logic& l) {
         l.val_lltopn(true);
         l.cancel();
       },
       {"Make", "Model within Make"},
       0,
       "0|||.F.|1|.F.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set("rq_reqtype", tx(c.type));
    current({.sorts = c.levels});
    topN(c.no, c.key, c.agop);
    set("ed_change", Value::logical(false));
    std::vector<std::string> entries;
    // No case expects 99, so a step that never ran cannot pass for "none chosen", which is 0.
    size_t chosen = 99;
    form([&](Logic& l) {
      // Taken before the step runs, because the step may itself change the chosen level.
      entries = l.values().latopsrt;
      chosen = l.values().lntopsrt;
      c.step(l);
    });
    // The step handed to form() is carried out while this driver has the dialog open, so
    // everything the step relies on must be stored before this call.
    vxtopten();
    // The same 1 is expected in each round, so the count has to start afresh per round and not add
    // up over the cases.
    EXPECT_EQ(formsMade, 1);
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(chosen, c.chosenAtStart);
    EXPECT_EQ(six(), c.stored);
    EXPECT_EQ(values.flag("ed_change"), c.changed);
  }
}

// Two separate rules are tested together: who is offered WITH TIES, and who needs a sort level
// before SQL TOP N can be switched on.
TEST_F(TopNTest, BackEndsDecideWithTiesAndTheSortOrderRule) {
  struct Case {
    const char* what;
    const char* backEnd;
    const char* version;  // nullptr: no connection manager
    bool withTies;
    bool refused;  // switching on without a sort level says "A Sort Order must be set"
  };
  // The version counts only together with the back end: "7.00" brings ties for SQL SERVER but not
  // for ORACLE. SQL SERVER at 6.50 is the one case that may switch on without a sort level.
  const Case cases[] = {
      {"native", "Native", nullptr, false, true},
      {"SQL Server 7.0 and later", "SQL SERVER", "7.00", true, true},
      {"SQL Server 6.5", "SQL SERVER", "6.50", false, false},
      {"another back end with a 7.0 text", "ORACLE", "7.00", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host->clearShown();
    set("pf_rmdtype", tx(c.backEnd));
    set("pg_osqlmgr",
        c.version ? Value::object(std::make_shared<SqlManager>(c.version)) : Value::logical(false));
    current({});
    // The last argument turns SQL TOP N on. Together with the empty sort list above, this is the
    // state in which the sort-order rule applies.
    topN(0, "", "", true);
    // Left empty until the step fills them. An empty optional equals neither true nor false, so a
    // dialog that never opened fails both checks below.
    std::optional<bool> shown, on;
    form([&](Logic& l) {
      shown = l.withTiesShown();
      l.val_lltopn(true);
      // Read back after the switch, since a refusal leaves the box off although true was asked
      // for.
      on = l.values().ll_topn;
    });
    vxtopten();
    EXPECT_EQ(shown, c.withTies);
    EXPECT_EQ(on, !c.refused);
    EXPECT_EQ(this->shown("A Sort Order must be set"), c.refused) << ::testing::PrintToString(messages());
  }
  // With SQL TOP N off, no sort level needs no message.
  host->clearShown();
  set("pf_rmdtype", tx("Native"));
  // Same back end and still no sort level as in the native case above, with only the SQL TOP N
  // flag different, so the missing message can be put down to that flag.
  topN(0, "", "", false);
  form([](Logic& l) { l.val_lltopn(true); });
  vxtopten();
  EXPECT_TRUE(messages().empty());
}

// The rights and the filter lock, in all three dialogs.
class RightsTest : public FilterOptionsFixture {
 protected:
  // Two sort levels and a second request give each test another valid value to change to, so that
  // an unchanged result comes from the rights and not from a lack of choices.
  RightsTest() {
    stored({requestRow("CARS", "Cars sold"), requestRow("OTHER", "Other cars")});
    current({.sorts = {{"Make", ""}, {"Model", ""}}});
  }
  // In order: count, level key, level aggregate, ties flag, merged request, duplicates flag,
  // change flag. "4|Make||.F.||.T.|.F." reads as a count of 4 on Make, no merge, duplicates kept
  // and nothing changed.
  std::string eight() {
    return model::testing::shown(values.value("top_no")) + "|" + values.text("top_srtkey") + "|" +
           values.text("top_srtago") + "|" + model::testing::shown(values.value("rq_wthties")) + "|" +
           values.text("out_union") + "|" + model::testing::shown(values.value("out_udupes")) + "|" +
           model::testing::shown(values.value("ed_change"));
  }
};

TEST_F(RightsTest, WithoutTheTopNRightNothingOfTopNChanges) {
  set("vx_seclvl", tx("B"));
  set("pf_topten", Value::logical(false));
  topN(4, "Make", "");
  // The plus sign turns each captureless lambda into a plain function pointer. Without it every
  // lambda has a type of its own and the braced list could not be deduced.
  for (auto driver : {+[] { vxtopten(); }, +[] { vxfltopt(); }}) {
    form([](Logic& l) {
      EXPECT_FALSE(l.display().topNBox);
      EXPECT_FALSE(l.display().count);
      l.val_lltopn(false);
      EXPECT_EQ(l.values().tp_no, 4) << "the box cannot switch Top N off";
      // A change forged into the working values.
      l.values().tp_no = 99;
      // Written straight into the working values, past the methods that would refuse it. The
      // unchanged result below therefore shows that ok() applies the right once more when it
      // writes back.
      l.values().tp_srtkey = "Model";
      l.ok();
    });
    driver();
    EXPECT_EQ(eight(), "4|Make||.F.||.T.|.F.");
  }
}

TEST_F(RightsTest, WithoutTheUnionRightAMergeSurvivesOK) {
  set("vx_seclvl", tx("B"));
  set("pf_union", Value::logical(false));
  merge("OTHER", false);
  for (auto driver : {+[] { vxunion(); }, +[] { vxfltopt(); }}) {
    form([](Logic& l) {
      EXPECT_FALSE(l.display().unionBox);
      EXPECT_FALSE(l.display().requestList);
      EXPECT_EQ(l.values().ot_union, "OTHER") << "shown as it is";
      // Had this been accepted, the name would be blank and duplicates would be kept again.
      // "OTHER|.F." in the result rules out both.
      l.val_llunion(false);
      l.ok();
    });
    driver();
    EXPECT_EQ(eight(), "0|||.F.|OTHER|.F.|.F.");
  }
}

TEST_F(RightsTest, AFilterLockedRequestOfAnotherOwnerStaysAsItIs) {
  set("vx_seclvl", tx("B"));
  set("rq_lockflt", Value::logical(true));
  set("rq_user", tx("BOB"));
  topN(4, "Make", "");
  merge("OTHER", false);
  // The lock covers both groups, so each of the three dialogs is tried against the same stored Top
  // N and merge values.
  for (auto driver : {+[] { vxtopten(); }, +[] { vxunion(); }, +[] { vxfltopt(); }}) {
    form([](Logic& l) {
      EXPECT_TRUE(l.locked());
      const Logic::Display& d = l.display();
      EXPECT_FALSE(d.topNBox || d.count || d.levelList || d.unionBox || d.requestList || d.duplicates);
      l.val_lltopn(false);
      l.val_llunion(false);
      // Forged like the values in the Top N rights test: the lock has to hold in ok() as well, not
      // only in the disabled controls.
      l.values().tp_no = 12;
      l.values().ot_union = "CARS";
      l.ok();
    });
    driver();
    EXPECT_EQ(eight(), "4|Make||.F.|OTHER|.F.|.F.");
  }
  // The owner may change them.
  set("rq_user", tx("ANN"));
  // Nothing but rq_user differs from the locked rounds. The Top N part is now cleared and the
  // change flag set, while the merge stays, since this dialog writes back only its own group.
  form([](Logic& l) {
    l.val_lltopn(false);
    l.ok();
  });
  vxtopten();
  EXPECT_EQ(eight(), "0|||.F.|OTHER|.F.|.T.");
}

// The stored-SQL window while a test runs: records its call and leaves its own text. Outside a test it
// answers as the program would: the routine registered before it, or "not available".
struct SqlWindow {
  bool active = false;
  int calls = 0;
  std::string given;
};
// A function-local static gives one state for the whole program. The registered routine outlives
// the single tests, so it must not refer to anything a fixture owns.
SqlWindow& sqlWindow() {
  static SqlWindow w;
  return w;
}
void registerSqlWindow() {
  // The static initialiser runs once however many fixtures call this. A second run would find the
  // replacement itself under the name and wrap it in another layer.
  static const bool once = [] {
    std::optional<rt::FunctionInfo> before;
    // Copied rather than kept as a pointer, so the former routine stays usable after add() has put
    // another under the same name.
    if (const rt::FunctionInfo* f = rt::functions().find("VXEDTSQL")) before = *f;
    rt::functions().add({"VXEDTSQL", 0, 3, [before](std::vector<rt::CallArg>& a) {
                           SqlWindow& w = sqlWindow();
                           if (!w.active) {
                             if (before) return before->fn(a);
                             return Value::logical(query::notAvailable("VXEDTSQL"));
                           }
                           ++w.calls;
                           // The argument is optional; without one the recorded text is empty.
                           w.given = a.empty() ? std::string() : a[0].value.asString();
                           // Differs from the "SELECT 1" the tests store, so a replaced out_sql
                           // can be told from an untouched one.
                           return Value::text("SELECT 2");
                         }});
    return true;
  }();
  (void)once;
}

class MergeTest : public FilterOptionsFixture {
 protected:
  // The current request shows Sale Amount. AMOUNTS shows Commission, which has the same structure,
  // and BUYERS shows Buyer City, which does not, so each outcome of the structure check has its
  // request.
  MergeTest() {
    current({.fields = {{"Sale Amount", ""}}});
    stored({requestRow("CARS", "Cars sold", {.fields = {{"Sale Amount", ""}}}),
            requestRow("BUYERS", "Buyers by city", {.fields = {{"Buyer City", ""}}}),
            requestRow("AMOUNTS", "Amounts", {.fields = {{"Commission", ""}}})});
    registerSqlWindow();
    // The state is shared by all tests, so calls counted by an earlier one must be cleared before
    // the window is made active.
    sqlWindow() = SqlWindow{};
    sqlWindow().active = true;
  }
  // Gives VXEDTSQL back to the routine registered before, which later tests in the same program
  // would otherwise miss.
  ~MergeTest() override { sqlWindow().active = false; }
  int sqlCalls() const { return sqlWindow().calls; }
};

TEST_F(MergeTest, SwitchingChoosingAndWritingBack) {
  struct Case {
    const char* what;
    const char* name;
    bool duplicates;
    StepForm::Step step;
    const char* storedName;
    bool storedDuplicates, changed, warned;
  };
  const Case cases[] = {
      {"switching off stores a blank name and keeps duplicates", "AMOUNTS", false,
       [](Logic& l) {
         // Duplicates go back to being kept although the stored flag was off, because omitting
         // them has no meaning without a merge.
         l.val_llunion(false);
         l.ok();
       },
       "", true, true, false},
      {"on without a request stores a blank name", "", true,
       [](Logic& l) {
         l.val_llunion(true);
         EXPECT_TRUE(l.display().requestList);
         // Without a chosen request this choice is dropped: the name stays blank, the duplicates
         // flag stays on and no change is reported.
         l.setOmitDuplicates(true);
         l.ok();
       },
       "", true, false, false},
      {"a request of the same structure", "", true,
       [](Logic& l) {
         l.val_llunion(true);
         // The trailing blanks are those of a fixed-width name field, and the request must be
         // found in spite of them.
         l.val_union("AMOUNTS        ");
         // The dialog asks whether to omit duplicates while the stored flag says whether to keep
         // them, so true here ends as false in out_udupes.
         l.setOmitDuplicates(true);
         l.ok();
       },
       "AMOUNTS", false, true, false},
      {"another structure warns and stays", "", true,
       [](Logic& l) {
         l.val_llunion(true);
         // The warning informs only. The request remains chosen and the following ok() stores it.
         l.val_union("BUYERS");
         l.ok();
       },
       "BUYERS", true, true, true},
      {"left with Esc: no check", "", true,
       [](Logic& l) {
         l.val_llunion(true);
         // The second argument says the field was left with Esc, which skips the structure check
         // and so the warning that BUYERS gets in the case before.
         l.val_union("BUYERS", true);
         l.cancel();
       },
       "", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Messages from the former case would otherwise satisfy the check for a warning at the end of
    // the loop.
    host->clearShown();
    merge(c.name, c.duplicates);
    set("ed_change", Value::logical(false));
    std::vector<std::string> listed;
    form([&](Logic& l) {
      for (const auto& r : l.requests())
        listed.push_back(std::string(rt::chars::trim(r.name)) + "=" + r.description);
      c.step(l);
    });
    vxunion();
    // The list is ordered by name, not as the rows were stored, and it includes CARS, the request
    // being edited.
    EXPECT_EQ(listed,
              (std::vector<std::string>{"AMOUNTS=Amounts", "BUYERS=Buyers by city", "CARS=Cars sold"}));
    EXPECT_EQ(rt::chars::trim(values.text("out_union")), c.storedName);
    EXPECT_EQ(values.flag("out_udupes"), c.storedDuplicates);
    EXPECT_EQ(values.flag("ed_change"), c.changed);
    EXPECT_EQ(shown("output structure"), c.warned) << ::testing::PrintToString(messages());
  }
}

TEST_F(MergeTest, StoredSqlIsOfferedAfterAConfirmedMergeChangeOnly) {
  set("out_sql", tx("SELECT 1"));
  // The merge dialog: a change asks, and a yes opens the window whose text replaces out_sql.
  host->queue(rt::Answer::button(1));
  form([](Logic& l) {
    l.val_llunion(true);
    l.val_union("AMOUNTS");
    l.ok();
  });
  vxunion();
  EXPECT_TRUE(shown("stored SQL"));
  EXPECT_EQ(sqlCalls(), 1);
  // The window is handed the stored text, and what it returns replaces that text in out_sql.
  EXPECT_EQ(sqlWindow().given, "SELECT 1");
  EXPECT_EQ(values.text("out_sql"), "SELECT 2");
  // A no leaves it.
  host->clearShown();
  set("out_sql", tx("SELECT 1"));
  host->queue(rt::Answer::button(2));
  form([](Logic& l) {
    l.val_llunion(false);
    l.ok();
  });
  vxunion();
  EXPECT_TRUE(shown("stored SQL"));
  // The count runs on through the whole test, so 1 means no further call since the first part.
  EXPECT_EQ(sqlCalls(), 1);
  EXPECT_EQ(values.text("out_sql"), "SELECT 1");
  // No change, and the Top N dialog, never ask.
  host->clearShown();
  form([](Logic& l) { l.ok(); });
  vxunion();
  form([](Logic& l) {
    l.val_lltopn(true);
    l.ok();
  });
  // Top N needs a sort level to choose from. This may follow form() because the step does not run
  // until the driver is called.
  current({.fields = {{"Sale Amount", ""}}, .sorts = {{"Make", ""}}});
  vxtopten();
  // Shows that the Top N change was really made, so the missing question below is not due to an
  // unchanged dialog.
  EXPECT_EQ(values.number("top_no"), 5);
  EXPECT_FALSE(shown("stored SQL"));
  EXPECT_EQ(sqlCalls(), 1);
}

// Keeps the stored requests and the recording SQL window of the merge tests, but replaces the
// current lines by two sort levels for the Top N half of the dialog.
class FilterOptionsDialogTest : public MergeTest {
 protected:
  FilterOptionsDialogTest() { current({.sorts = {{"Make", ""}, {"Model", ""}}}); }
  void openJoins() {
    // Restored below so that creating the cursor does not disturb the selected work area, which
    // one of the tests checks.
    const int former = rt::session().selected();
    rt::session().createCursor(std::string(query::kJoinLinesAlias), {{"alias1", 'C', 10, 0}});
    rt::session().select(former);
  }
  bool joinsOpen() { return rt::session().find(query::kJoinLinesAlias) != nullptr; }
};

// First the state on opening is checked and cancelled, then a real change is made with SQL TOP N
// off, where both levels are offered again.
TEST_F(FilterOptionsDialogTest, OneDialogForBothGroups) {
  // SQL TOP N limits the first level only: one entry, chosen.
  topN(0, "", "", true);
  std::vector<std::string> entries;
  size_t chosen = 0;
  std::string title, mergeText;
  form([&](Logic& l) {
    entries = l.values().latopsrt;
    chosen = l.values().lntopsrt;
    title = l.values().tmp_title;
    mergeText = l.values().mergetext;
    l.cancel();
  });
  vxfltopt();
  EXPECT_EQ(entries, std::vector<std::string>{"Make"});
  // Nothing is stored as the level, yet the single entry counts as chosen. With two entries and no
  // stored key, none would be.
  EXPECT_EQ(chosen, 1u);
  EXPECT_EQ(title, "Filter Options for Request CARS");
  EXPECT_NE(mergeText.find("Request"), std::string::npos);

  // A change of the Top N values alone asks about stored SQL.
  set("out_sql", tx("SELECT 1"));
  // Turning SQL TOP N off brings the second level back, which chooseLevel(2) below depends on.
  topN(0, "", "", false);
  host->queue(rt::Answer::button(2));
  form([](Logic& l) {
    l.val_lltopn(true);
    l.chooseLevel(2);
    l.ok();
  });
  vxfltopt();
  EXPECT_EQ(values.number("top_no"), 5);
  EXPECT_EQ(values.text("top_srtkey"), "Model");
  EXPECT_TRUE(values.flag("ed_change"));
  EXPECT_TRUE(shown("stored SQL"));
}

// None of these ways may store anything, and the clean-up has to happen on each of them, even when
// no window comes up at all.
TEST_F(FilterOptionsDialogTest, EveryWayOutClosesTheJoinsAndReselectsTheWorkArea) {
  topN(3, "Make", "");
  merge("AMOUNTS", false);
  struct Case {
    const char* what;
    bool window;
    StepForm::Step step;
  };
  const Case cases[] = {
      {"Cancel after changes", true,
       [](Logic& l) {
         l.val_lltopn(false);
         l.val_llunion(false);
         l.cancel();
       }},
      {"closed without a button", true, [](Logic& l) { l.val_topno(9); }},
      {"no window", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opened again for each case, since the driver is expected to close it every time.
    openJoins();
    // Selects a known work area after the cursor exists, so that the check below sees whether the
    // driver returns to it.
    rt::session().select(table().number());
    if (c.window)
      form(c.step);
    else
      noForm();
    vxfltopt();
    EXPECT_FALSE(joinsOpen());
    EXPECT_EQ(rt::session().selected(), table().number());
    EXPECT_EQ(values.number("top_no"), 3);
    EXPECT_EQ(values.text("top_srtkey"), "Make");
    EXPECT_EQ(values.text("out_union"), "AMOUNTS");
    EXPECT_FALSE(values.flag("out_udupes"));
    EXPECT_FALSE(values.flag("ed_change"));
  }
}

// The option text set above is what leads the dispatcher to this dialog. The change must be stored
// just as when the driver is called directly.
TEST_F(FilterOptionsDialogTest, TheDispatcherOpensItForFilterOptions) {
  set("ed_optbtn", tx("FILTER OPTIONS"));
  set("ed_done", Value::logical(false));
  form([](Logic& l) {
    l.val_lltopn(true);
    l.ok();
  });
  edt_button();
  EXPECT_EQ(formsMade, 1);
  EXPECT_EQ(values.number("top_no"), 5);
  EXPECT_TRUE(values.flag("ed_change"));
}

// The dialog measures 300 by 200. It goes to the left edge of the control and 50 below its bottom:
// for a control at 100, 200 with height 20 this is 100 and 200 + 20 + 50 = 270. It keeps 10 free
// at the right and 25 at the bottom of the screen, which limits the position to 690 and 575.
// Without a control it is centred: (1000 - 300) / 2 = 350 and (800 - 200) / 2 = 300.
TEST(DialogPlacement, BelowTheCallingControlInsideTheScreen) {
  const ScreenRect screen{0, 0, 1000, 800};
  struct Case {
    const char* what;
    std::optional<ScreenRect> control;
    std::pair<int, int> at;
  };
  const Case cases[] = {
      {"room everywhere", ScreenRect{100, 200, 80, 20}, {100, 270}},
      {"near the right edge", ScreenRect{900, 200, 80, 20}, {1000 - 10 - 300, 270}},
      {"near the bottom edge", ScreenRect{100, 700, 80, 20}, {100, 800 - 25 - 200}},
      {"near both", ScreenRect{950, 760, 40, 20}, {690, 575}},
      {"exactly fitting", ScreenRect{690, 505, 80, 20}, {690, 575}},
      {"no calling control: centred", std::nullopt, {350, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(placeDialog(c.control, screen, 300, 200), c.at);
  }
  // A screen that does not start at the origin.
  EXPECT_EQ(placeDialog(ScreenRect{1900, 100, 50, 20}, {1000, 0, 1000, 800}, 300, 200),
            std::make_pair(1690, 170));
  // The centre also counts from the screen's own left edge: 1000 + 350 = 1350.
  EXPECT_EQ(placeDialog(std::nullopt, {1000, 0, 1000, 800}, 300, 200), std::make_pair(1350, 300));
}

// The output-structure check over requests of the bundled dictionary.
class StructureTest : public FilterOptionsFixture {
 protected:
  // What the structure check must leave as it found it: the editor's lines, the record positions
  // in the request and item tables, and the selected work area.
  struct Snapshot {
    std::string groups;
    uint32_t requestRow, itemRow;
    int selected;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() {
    rt::Names& n = rt::current().names();
    return {n.saveGroup("fld_*") + n.saveGroup("flt_*") + n.saveGroup("srt_*") + n.saveGroup("cal_*"),
            table().recno(), rt::session().byAlias("Rpt_Ditem").recno(), rt::session().selected()};
  }
};

// Two requests match when they give equally many columns and these agree in kind place by place.
// Sorts, filters and calculations can add columns after the shown ones.
TEST_F(StructureTest, ColumnsLineUpByKind) {
  struct Case {
    const char* what;
    Lines mine, other;
    bool same;
  };
  // Where a case is about an added column, the other side shows it as a field. With a sort on
  // Colour, the other request shows Colour and Sale Amount and the sort adds a third column, which
  // lines up with Payment Method in the first. An item used twice in the calculations or already
  // shown adds nothing more, as Sale Amount in the last case.
  const Case cases[] = {
      {"number columns of different widths",
       {.fields = {{"Sale Amount", ""}, {"Colour", ""}}},
       {.fields = {{"Commission", ""}, {"Fuel", ""}}},
       true},
      {"C 10 against C 12", {.fields = {{"Payment Method", ""}}}, {.fields = {{"Body Style", ""}}}, false},
      {"a date against a date-time",
       {.fields = {{"Sale Date", ""}}},
       {.fields = {{"Customer Since", ""}}},
       false},
      {"two Count columns",
       {.fields = {{"Payment Method", "Count"}}},
       {.fields = {{"Sale Amount", "Count"}}},
       true},
      {"a quoted literal adds nothing",
       {.fields = {{"Sale Amount", ""}}},
       {.fields = {{"\"Total:\"", ""}, {"Commission", ""}}},
       true},
      {"a sort on its own expression adds a column even when shown",
       {.fields = {{"Colour", ""}, {"Sale Amount", ""}, {"Payment Method", ""}}},
       {.fields = {{"Colour", ""}, {"Sale Amount", ""}}, .sorts = {{"Colour", ""}}},
       true},
      {"a sort on a shown item adds none",
       {.fields = {{"Payment Method", ""}, {"Sale Amount", ""}}},
       {.fields = {{"Payment Method", ""}, {"Sale Amount", ""}}, .sorts = {{"Payment Method", ""}}},
       true},
      {"a sort on an item not shown adds one",
       {.fields = {{"Sale Amount", ""}}},
       {.fields = {{"Sale Amount", ""}}, .sorts = {{"Payment Method", ""}}},
       false},
      {"a filter item with an add-to-where expression adds one",
       {.fields = {{"Sale Amount", ""}, {"Payment Method", ""}}},
       {.fields = {{"Sale Amount", ""}}, .filters = {{"Fuel", "Equal to"}}},
       true},
      {"a filter item without one adds nothing",
       {.fields = {{"Sale Amount", ""}}},
       {.fields = {{"Sale Amount", ""}},
        .filters = {{"Colour", "Equal to"}, {"", "OR"}, {"Colour", "Equal to"}}},
       true},
      {"the other has more columns",
       {.fields = {{"Sale Amount", ""}}},
       {.fields = {{"Sale Amount", ""}, {"Commission", ""}}},
       false},
      {"the other has fewer columns",
       {.fields = {{"Sale Amount", ""}, {"Commission", ""}}},
       {.fields = {{"Sale Amount", ""}}},
       false},
      {"a calculation on an item not shown adds one",
       {.fields = {{"Sale Amount", ""}, {"Mileage", ""}}},
       {.fields = {{"Sale Amount", ""}}, .calcs = {{"Mileage", "Sum"}, {"Sale Amount", "Sum"}}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stored({requestRow("CARS", "Cars sold"), requestRow("OTHER", "Other", c.other)}, 1);
    current(c.mine);
    // Moves the item table to a definite row, so a check that searches it and does not return is
    // noticed.
    rt::session().byAlias("Rpt_Ditem").goTo(3);
    const Snapshot before = snapshot();
    // Lower case and trailing blanks are deliberate: the name must still find the stored request
    // OTHER.
    EXPECT_EQ(vxchkstr("other  "), c.same);
    EXPECT_EQ(snapshot(), before);
  }
  // A name that is not in the request table.
  const Snapshot before = snapshot();
  // An unknown request counts as a different structure, and this early way out has to restore the
  // state too.
  EXPECT_FALSE(vxchkstr("NOSUCH"));
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace editor
