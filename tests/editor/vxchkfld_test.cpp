// The dictionary check: widths of a sound request, items renamed in the dictionary, missing items asked
// about once and dropped whole, cross-tab slots, the custom layout that is gone, the style fallback, and
// runs that cannot reach a person.

#include "editor/vxchkfld.h"

#include <gtest/gtest.h>

#include "dictionaryfixture.h"
#include "reqmgr/runverbs.h"
#include "reqmgr/state.h"
#include "shell/vxbatch.h"

namespace editor {
namespace {

using namespace editor::testing;
using rt::Answer;
using Strings = std::vector<std::string>;

// Two copies of the request matter in these tests: the stored row opened here and the request
// values in memory. The check reads the output type from the row but corrects the values, so a
// test has to set the copy it means.
class CheckTest : public DictionaryFixture {
 protected:
  CheckTest() {
    request();
    // The request's row, as the check reads its stored output type.
    open("reqs.dbf", "Rpt_Rqst", systables::requestTable(), "",
         {{{"rq_name", txt("CARS")}, {"out_type", txt("Report-Columns")}, {"out_frx", txt("GONE.FRX")}}});
  }
  // Reads the bytes of the table file, so a write to a column that no test names would show as
  // well.
  std::string rowBytes() { return model::testing::tableBytes(dir.file("reqs.dbf")); }
  void storedType(const char* type) { rt::session().byAlias("Rpt_Rqst").replace("out_type", txt(type)); }
};

// Items are summed per report line, and one marked as not printed, like Model, adds nothing. In
// the master/detail case Price is the grouped sort item and leaves the first line, so 21 loses its
// 10 + 1 and 10 remains for the Count.
TEST_F(CheckTest, ASoundRequestPassesAndItsWidthsAreSummed) {
  struct Case {
    const char* storedType;
    double first, second;
  } cases[] = {
      // Price 10 + 1, the Count 10; Region on the second line 15 + 1; Model off the report.
      {"Report-Columns", 21, 16},
      // The grouped sort item prints in the group header of a master/detail report.
      {"Report-Master/Detail", 10, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedType);
    storedType(c.storedType);
    items({{"Price", "", "price"}, {"Make", "Count", ""}, {"Region", "", ""}, {"Model", "", "model", false}});
    sorts({{"Price", "price", true}});
    // The layout file must exist, otherwise the check would ask about it and the result could not
    // be a plain "OK".
    layout("CARS.FRX");
    set("out_frx", txt("CARS.FRX"));
    host->clearShown();
    EXPECT_EQ(vxchkfld(), "OK");
    EXPECT_TRUE(host->shown().empty());
    EXPECT_EQ(values.number("fld_totwid"), c.first);
    EXPECT_EQ(values.number("fld_totwd2"), c.second);
    // A plain item without a field name takes the dictionary's.
    EXPECT_EQ(texts("fld_name")[2], "region");
  }
}

TEST_F(CheckTest, AnItemRenamedInTheDictionaryIsFoundByItsFieldName) {
  // "Car Make" is not a dictionary item, but its field name carmake belongs to Make, so the key is
  // rewritten to "Make". The available list below holds the bare field name, which is resolved in
  // the same way. A rename needs no question and still gives "OK".
  items({{"Car Make", "", "carmake"}, {"Price", "", "price"}});
  sorts({{"Car Make", "carmake"}}, {"carmake", "Price"});
  EXPECT_EQ(vxchkfld(), "OK");
  EXPECT_TRUE(host->shown().empty());
  EXPECT_EQ(texts("fld_key"), (Strings{"Make", "Price"}));
  EXPECT_EQ(texts("srt_key"), (Strings{"Make"}));
  EXPECT_EQ(texts("srt_avlkey"), (Strings{"Make", "Price"}));
  EXPECT_EQ(values.number("fld_totwid"), 24);
}

// Only level "*" is asked whether to drop the missing item. Level "A" is told about it and the
// check aborts, as it does when the question is answered with no.
TEST_F(CheckTest, AMissingItemIsAskedAboutAndDropped) {
  struct Case {
    const char* level;
    int answer;  // 1 yes, 2 no; 0 nothing is asked
    const char* result;
    const char* told;
  } cases[] = {
      {"*", 1, "UPDATE REQUEST", "WARNING: The Report form may still show"},
      {"*", 2, "ABORT", nullptr},
      {"A", 0, "ABORT", "Can't find one or more items"},
  };
  layout("CARS.frx");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " " + std::to_string(c.answer));
    set("vx_seclvl", txt(c.level));
    // Filled again for each case, since a yes removes Gone from the arrays.
    items({{"Price", "", "price"}, {"Gone", "", "gone"}, {"Make", "", "carmake"}});
    // Headings are matched to items by position, so Gone's heading must go with it. If it stayed,
    // Make would print under the heading of the dropped item.
    values.setArray("fld_hdr1", {txt("Price"), txt("Gone"), txt("Make")});
    host->clearShown();
    // An answer is queued only where a question is expected. The pending count below then proves
    // that the question was really put.
    if (c.answer) person->queue(Answer::button(c.answer));
    EXPECT_EQ(vxchkfld(), c.result);
    EXPECT_EQ(person->pendingAnswers(), 0u);
    const Strings shownTexts = messages();
    ASSERT_FALSE(shownTexts.empty());
    // Compares two truths: the warning with the question must come first exactly when an answer
    // was queued, and must not when the user may only be told.
    EXPECT_EQ(shownTexts[0].find("WARNING: Can't find 1 or more Data Items") == 0, c.answer != 0)
        << shownTexts[0];
    if (c.told) {
      EXPECT_TRUE(shown(c.told));
    }
    if (c.answer == 1) {
      EXPECT_EQ(values.number("fld_cnt"), 2);
      EXPECT_EQ(texts("fld_key"), (Strings{"Price", "Make"}));
      EXPECT_EQ(texts("fld_hdr1"), (Strings{"Price", "Make"}));
      EXPECT_EQ(values.number("fld_totwid"), 24);
    }
  }
}

TEST_F(CheckTest, ARequestWithNoItemLeftIsOfferedForDeletion) {
  for (auto [second, result] : {std::pair{1, "DELETE REQUEST"}, std::pair{2, "ABORT"}}) {
    SCOPED_TRACE(result);
    items({{"Gone", "", ""}, {"Lost", "", ""}});
    host->clearShown();
    // Two questions in a row: the first yes drops both items, which leaves the request empty, and
    // only then comes the offer to delete it. Yes to that gives "DELETE REQUEST", no gives
    // "ABORT".
    person->queue({Answer::button(1), Answer::button(second)});
    EXPECT_EQ(vxchkfld(), result);
    EXPECT_EQ(messages().size(), 2u);
    EXPECT_TRUE(shown("None of the data items were found"));
  }
}

// A cross-tab has fixed slots, so nothing moves up: Gone's slot turns into "Choose a Value" with
// an empty field name and the count stays 3. The sort slot is emptied likewise and its count stays
// 2. The list of available items does close up, Price moving to the front, but the array keeps its
// length of two.
TEST_F(CheckTest, ACrossTabSlotWhoseItemIsGoneIsUnsetAgain) {
  request("Cross-Tab");
  items({{"Make", "", "carmake"}, {"Gone", "", "gone"}, {"Choose a Value", "", ""}});
  values.setArray("fld_rpt", {yes(false), yes(false), yes(false)});
  sorts({{"Make", "carmake"}, {"Gone", "gone"}}, {"Lost", "Price"});
  person->queue(Answer::button(1));
  EXPECT_EQ(vxchkfld(), "UPDATE REQUEST");
  EXPECT_EQ(values.number("fld_cnt"), 3);
  EXPECT_EQ(texts("fld_key"), (Strings{"Make", "Choose a Value", "Choose a Value"}));
  EXPECT_EQ(texts("fld_name"), (Strings{"carmake", "", ""}));
  EXPECT_EQ(values.number("srt_cnt"), 2);
  EXPECT_EQ(texts("srt_key"), (Strings{"Make", ""}));
  // The available items keep their slots.
  EXPECT_EQ(texts("srt_avlkey"), (Strings{"Price", "<no text>"}));
}

TEST_F(CheckTest, AWeightedAverageGoesWithItsWeightItem) {
  set("vx_debug", yes(true));
  // Avg Price is itself in the dictionary, but the item it is weighted by is not, so it cannot be
  // computed and is dropped. Avg Cost does not depend on that item and stays. With vx_debug on,
  // the question names the item that was not found, here Units, and not the average.
  items({{"Avg Price", "", "avgprice"}, {"Avg Cost", "", "avgcost"}});
  person->queue(Answer::button(1));
  EXPECT_EQ(vxchkfld(), "UPDATE REQUEST");
  ASSERT_FALSE(messages().empty());
  EXPECT_NE(messages()[0].find("Units (and possibly others)"), std::string::npos) << messages()[0];
  EXPECT_EQ(texts("fld_key"), (Strings{"Avg Cost"}));
}

TEST_F(CheckTest, AFilterLineIsDroppedWholeAndWarnsOfNoLayout) {
  layout("CARS.FRX");
  items({{"Price", "", "price"}});
  // The second line compares with another item, marked Data_Item, and that item is missing. A
  // missing item on the value side therefore costs the line just as one in the key would. The last
  // line has no key, only a bracket, and is not taken for a missing item.
  filters({{"Price", "Equal to", "5", ""},
           {"Make", "Equal to", "Gone", "Data_Item"},
           {"Region", "Like", "North", "", true, "N"},
           {"", "(", "", ""}});
  person->queue(Answer::button(1));
  EXPECT_EQ(vxchkfld(), "UPDATE REQUEST");
  EXPECT_EQ(values.number("flt_cnt"), 3);
  // The four arrays must close up together. If one were left out, Region would be compared with
  // the value of the dropped line.
  EXPECT_EQ(texts("flt_key"), (Strings{"Price", "Region", ""}));
  EXPECT_EQ(texts("flt_opr"), (Strings{"Equal to", "Like", "("}));
  EXPECT_EQ(texts("flt_val"), (Strings{"5", "North", ""}));
  EXPECT_EQ(texts("flt_dval"), (Strings{"", "N", ""}));
  // The ask flag belonged to the third line and has to arrive in slot 2 with Region.
  EXPECT_TRUE(values.element("flt_ask", 2).asLogical());
  EXPECT_EQ(messages().size(), 1u);
  // A layout exists, but a dropped filter removes nothing from the report form, so the warning
  // about the form is not given.
  EXPECT_FALSE(shown("form may"));
}

TEST_F(CheckTest, ACalculationOrSortOnAMissingItemIsDropped) {
  items({{"Price", "", "price"}});
  sorts({{"Gone", ""}, {"Price", "price", true}});
  // "#Grand Totals#" names no dictionary item and must survive the check. Gone is dropped and the
  // two others move up.
  values.setArray("cal_key", {txt("Gone"), txt("Price"), txt("#Grand Totals#")});
  values.setArray("cal_cagop", {txt("Sum"), Value::logical(false), txt("Group Break")});
  values.setArray("cal_form", {txt("Price"), txt("New page")});
  values.setNumber("cal_cnt", 3);
  person->queue(Answer::button(1));
  EXPECT_EQ(vxchkfld(), "UPDATE REQUEST");
  EXPECT_EQ(messages().size(), 1u) << "one question for the whole check";
  EXPECT_EQ(texts("cal_key"), (Strings{"Price", "#Grand Totals#"}));
  EXPECT_EQ(texts("cal_cagop"), (Strings{"", "Group Break"}));
  // cal_form had two entries beside three calculations. It does not run parallel to them, so
  // dropping a calculation must leave it as it is.
  EXPECT_EQ(texts("cal_form"), (Strings{"Price", "New page"}));
  EXPECT_EQ(texts("srt_key"), (Strings{"Price"}));
  EXPECT_EQ(texts("srt_opt").size(), 2u);
  // Price was second and carried the group flag. Finding it at 1 shows that the flag moved up with
  // its sort item.
  EXPECT_TRUE(values.element("srt_grp", 1).asLogical());
}

// A browse prints no layout, so the lost name is cleared without a question. The buttons depend on
// pf_pickfrx: with it 1 chooses another file, 2 regenerates and 3 cancels; without it 1
// regenerates and 2 cancels. Leaving the file choice returns to the question, which is why "chosen
// again" counts two messages. Below level "*" there is one message and no choice.
TEST_F(CheckTest, ALayoutThatIsGone) {
  const std::string other = layout("OTHER.FRX");
  struct Case {
    const char* name;
    const char* type;
    const char* level;
    bool pick;
    std::vector<Answer> answers;
    const char* result;
    const char* frx;  // afterwards
    size_t messages;
  } cases[] = {
      {"browse", "Browse", "*", false, {}, "UPDATE REQUEST", "", 0},
      {"chosen",
       "Report-Columns",
       "*",
       true,
       {Answer::button(1), Answer::path(other)},
       "UPDATE REQUEST",
       "OTHER.FRX",
       1},
      {"chosen again",
       "Report-Columns",
       "*",
       true,
       {Answer::button(1), Answer::cancel(), Answer::button(1), Answer::path(other)},
       "UPDATE REQUEST",
       "OTHER.FRX",
       2},
      {"regenerated", "Report-Columns", "*", false, {Answer::button(1)}, "UPDATE REQUEST", "", 1},
      {"regenerated of three", "Report-Columns", "*", true, {Answer::button(2)}, "UPDATE REQUEST", "", 1},
      {"cancelled", "Report-Columns", "*", true, {Answer::button(3)}, "ABORT", "GONE.FRX", 1},
      {"not asked", "Report-Columns", "*", false, {Answer::button(2)}, "ABORT", "GONE.FRX", 1},
      {"not an administrator", "Report-Columns", "A", true, {}, "ABORT", "GONE.FRX", 1},
  };
  items({{"Price", "", "price"}});
  // Read once before the loop: the request values change from case to case while the file must
  // stay the same throughout.
  const std::string before = rowBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set("out_type", txt(c.type));
    set("out_frx", txt("GONE.FRX"));
    set("vx_seclvl", txt(c.level));
    set("pf_pickfrx", yes(c.pick));
    host->clearShown();
    for (const Answer& a : c.answers) person->queue(a);
    EXPECT_EQ(vxchkfld(), c.result);
    // Fails when the check asked less than expected, for instance when it took the first file
    // choice without returning to the question.
    EXPECT_EQ(person->pendingAnswers(), 0u);
    EXPECT_EQ(values.text("out_frx"), c.frx);
    EXPECT_EQ(messages().size(), c.messages);
    if (c.messages) {
      EXPECT_NE(messages()[0].find("GONE.FRX could not be found!"), std::string::npos) << messages()[0];
    }
    // The check writes nothing: its caller writes the row.
    EXPECT_EQ(rowBytes(), before);
  }
}

TEST_F(CheckTest, AStyleThatIsGoneFallsBack) {
  // The order of fallback is the request's own style, the preferred one, the platform default and
  // then the first in the list. "Default (Old)" is accepted although the list does not hold it.
  // With an empty list nothing can be taken, so the check aborts and leaves the style as it was.
  struct Case {
    const char* style;
    const char* preferred;
    std::vector<std::string> styles;
    const char* platformDefault;
    const char* result;
    const char* taken;
  } cases[] = {
      {"Default (Old)", "Presentation", {"Plain", "Ledger", "Presentation"}, "Ledger", "OK", "Default (Old)"},
      {"Gone", "Presentation", {"Plain", "Ledger", "Presentation"}, "Ledger", "OK", "Presentation"},
      {"Gone", "Missing", {"Plain", "Ledger", "Presentation"}, "Ledger", "OK", "Ledger"},
      {"Gone", "Missing", {"Plain", "Ledger", "Presentation"}, "", "OK", "Plain"},
      {"Gone", "Missing", {}, "", "ABORT", "Gone"},
  };
  items({{"Price", "", "price"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.style) + " " + c.preferred + " " + c.platformDefault);
    styles(c.styles, c.platformDefault);
    set("pf_style", txt(c.preferred));
    set("out_style", txt(c.style));
    set("out_gstyle", txt(c.style));
    host->clearShown();
    EXPECT_EQ(vxchkfld(), c.result);
    EXPECT_EQ(values.text("out_style"), c.taken);
    // Both style values are replaced together, so the request does not end up with two different
    // styles.
    EXPECT_EQ(values.text("out_gstyle"), c.taken);
    EXPECT_EQ(shown("Template not found, abort"), c.styles.empty());
  }
}

TEST_F(CheckTest, UnattendedTheCheckAsksNothingAndChangesNothing) {
  // With nobody there the check leaves its reason in the error column of this table, so a row must
  // exist before it runs.
  shell::CreateBatch("VX_Batch");
  rt::session().byAlias("VX_Batch").appendBlank();
  person->attended = false;
  struct Case {
    const char* frx;
    const char* reason;
  } cases[] = {{"GONE.FRX", "GONE.FRX could not be found!"}, {"", "Can't find one or more items"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // Emptied for each case, or the reason left by the first could pass for that of the second.
    rt::session().byAlias("VX_Batch").replace("error", Value::memo(""));
    items({{"Price", "", "price"}, {"Gone", "", "gone"}});
    set("out_frx", txt(c.frx));
    host->clearShown();
    EXPECT_EQ(vxchkfld(), "ABORT");
    EXPECT_TRUE(host->shown().empty());
    // Both the missing item and the lost layout name are still in place: with nobody to agree,
    // nothing is dropped or cleared.
    EXPECT_EQ(values.number("fld_cnt"), 2);
    EXPECT_EQ(values.text("out_frx"), c.frx);
    const std::string error = rt::session().byAlias("VX_Batch").get("error").asString();
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// The run road: the run verbs call the check, and write the row themselves while they hold its lock.
class RunRoadTest : public DictionaryFixture {
 protected:
  // Replaces the step that would run the request with a counter that reports success. The tests
  // can then tell whether the verb got past the check without producing a report.
  RunRoadTest() {
    for (auto [name, v] :
         std::vector<std::pair<const char*, Value>>{{"pf_user", txt("ANN")},
                                                    {"vx_wait", num(1)},
                                                    {"pg_config", txt("NoConfig")},
                                                    {"pf_outdir", txt(dir.file("") + "/")},
                                                    {"vx_errlog", txt(dir.file("VXERROR.LOG"))}})
      set(name, v);
    state = std::make_unique<reqmgr::ManagerState>();
    reqmgr::requestRun() = [this](std::string_view) {
      ++runs;
      return true;
    };
    shell::CreateBatch("VX_Batch");
    rt::session().byAlias("VX_Batch").appendBlank();
  }
  // The hook is global and captures this fixture, so it must be cleared before the object is gone.
  ~RunRoadTest() override { reqmgr::requestRun() = nullptr; }

  // The stored request CARS on Price, Gone and Make.
  void stored(const char* frx) {
    // The stored columns are built from real variables in a frame of their own. saveGroup has to
    // run before the block ends, because the frame goes with it, and the fld_ variables then do
    // not remain for the verb to find.
    rt::Names& n = t->names();
    std::string columns;
    {
      auto frame = n.pushFrame();
      RequestValues v(n);
      v.declareFamilies();
      v.setArray("fld_key", {txt("Price"), txt("Gone"), txt("Make")});
      v.setArray("fld_name", {txt("price"), txt("gone"), txt("carmake")});
      v.setArray("fld_rpt", {yes(true), yes(true), yes(true)});
      v.setArray("fld_agop", {txt(""), txt(""), txt("")});
      v.setNumber("fld_cnt", 3);
      columns = n.saveGroup("fld_*");
    }
    open("requests.dbf", "Rpt_Rqst", systables::requestTable(), "rq_name",
         {{{"rq_name", txt("CARS")},
           {"rq_reqtype", txt("Detail")},
           {"out_type", txt("Report-Columns")},
           {"out_sendto", txt("Screen")},
           {"out_frx", txt(frx)},
           {"out_gstyle", txt("Presentation")},
           {"rq_fldvars", Value::memo(columns)}}});
  }
  std::string rowBytes() { return model::testing::tableBytes(dir.file("requests.dbf")); }
  // Reads the row the table stands on, so a test that has run a verb must go back to its row
  // first.
  std::string storedColumns() { return rt::session().byAlias("Rpt_Rqst").get("rq_fldvars").asString(); }

  std::unique_ptr<reqmgr::ManagerState> state;
  int runs = 0;
};

// The yes has three effects: Gone leaves the stored columns, the request goes on to run once, and
// the row's lock is released again. A lock left behind would keep other users from the request.
TEST_F(RunRoadTest, AnAdministratorsYesRewritesTheRowAndTheRequestRuns) {
  stored("");
  person->queue(Answer::button(1));
  EXPECT_EQ(reqmgr::runVerb("RUN"), "Done");
  EXPECT_EQ(runs, 1);
  rt::session().byAlias("Rpt_Rqst").goTo(1);
  EXPECT_EQ(storedColumns().find("Gone"), std::string::npos);
  EXPECT_NE(storedColumns().find("Make"), std::string::npos);
  EXPECT_FALSE(rt::session().byAlias("Rpt_Rqst").isRLocked(1));
}

// Two ways to be refused: a user below full rights is told on screen, and an unattended run writes
// the reason to the command row. In both the verb gives "Unsuccessful", the run hook is not called
// and the table file keeps its bytes.
TEST_F(RunRoadTest, ARunThatChangesNothingStopsWithItsReason) {
  struct Case {
    const char* name;
    const char* level;
    bool attended;
    const char* frx;
    const char* reason;  // shown, or in the command row's error when no one is there
  } cases[] = {
      {"below full rights", "A", true, "", "Can't find one or more items"},
      {"unattended", "*", false, "GONE.FRX", "GONE.FRX could not be found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stored(c.frx);
    set("vx_seclvl", txt(c.level));
    person->attended = c.attended;
    rt::session().byAlias("VX_Batch").replace("error", Value::memo(""));
    host->clearShown();
    runs = 0;
    // Taken after stored() has built the table for this case, so the comparison covers only what
    // the verb does.
    const std::string before = rowBytes();
    EXPECT_EQ(reqmgr::runVerb("RUN"), "Unsuccessful");
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(rowBytes(), before);
    const std::string error = rt::session().byAlias("VX_Batch").get("error").asString();
    if (c.attended) {
      EXPECT_TRUE(shown(c.reason));
    } else {
      EXPECT_TRUE(messages().empty());
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
}

// Without vx_debug the names are ignored and the wording is general. With it the names are
// trimmed, so " Price " and "Units " give "Price or Units", and an empty second name leaves out
// the "or" as well.
TEST(BadFieldWords, NameTheItemsInDebugMode) {
  rt::TestRuntime run;
  run->names().declarePublic("vx_debug");
  struct Case {
    bool debug;
    const char* second;
    const char* words;
  } cases[] = {{false, "Units", "1 or more Data Items"},
               {true, "", "Price (and possibly others)"},
               {true, "Units ", "Price or Units (and possibly others)"}};
  for (const Case& c : cases) {
    run->names().assign("vx_debug", rt::Value::logical(c.debug));
    EXPECT_EQ(fnbadfield(" Price ", c.second), c.words);
  }
}

}  // namespace
}  // namespace editor
