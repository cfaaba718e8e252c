// The classic filter list's driver over the bundled data dictionary: the pick list it offers, the rows it
// hands the Request Filters form, what the save writes back after OK, Cancel and the close box, the
// run-time mode, the outer-join reset, and the two callers that reach it by name.

#include "editor/filters/vxreqflt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../shell/standins.h"
#include "../../support/keepfunction.h"
#include "editor/ask/vxaskrun.h"
#include "editor/edtbutton.h"
#include "filteroptionsfixture.h"
#include "model/filtergroup.h"
#include "runtime/functions.h"
#include "shell/dialogs.h"
#include "shell/vxbatch.h"

namespace editor::testing {
namespace {

using L = FilterListValues;
using Form = shell::testing::StandIn<FilterListLogic>;

// Builds a fixed condition that may not be changed at run time.
model::FilterLine condition(const std::string& key, const std::string& value, const std::string& agop = "") {
  model::FilterLine l;
  // Keys are padded to 28 characters, so "Colour" gets 22 blanks. The key may not be longer than
  // that: the subtraction is unsigned and would wrap to a huge count.
  l.key = key + std::string(28 - key.size(), ' ');
  l.aggregate = agop;
  l.negation = "Is", l.opr = "Like", l.value = value, l.modify = "No";
  return l;
}
// An asked line has no value yet. Its "Val" lets the user change it at run time, where the "No" of
// a plain condition does not.
model::FilterLine asked(const std::string& key, bool required) {
  model::FilterLine l = condition(key, "");
  l.asked = true, l.required = required, l.modify = "Val";
  return l;
}
// Has an operator but no key, and that is how keys() tells an OR row from a condition.
model::FilterLine structural(const std::string& opr) {
  model::FilterLine l;
  l.opr = opr;
  return l;
}

using kvtest::KeepFunction;

class FilterListDriverTest : public FilterOptionsFixture {
 protected:
  FilterListDriverTest() {
    Form::install("vxreqflt", "vxforms");
    set("lb_summary", tx("Summary"));
    set("rq_desc", tx("Cars on the lot"));
    set("ed_locked", Value::logical(true));
    set("rpt_head", tx("Old heading"));
    set("rq_fltvars", tx("the stored filter"));
    for (const char* oj : {"oj_1no2", "oj_2no1"}) set(oj, Value::logical(false));
    set("oj_leftout", tx(""));
    // Two columns, both without an aggregate, so by default the request gives no cause for group
    // filters.
    current({{{"Colour", ""}, {"Asking Price", ""}}, {}, {}, {}});
    // The usual filter has three rows, Colour, OR and Mileage, so move(3, 1) in a test puts
    // Mileage first.
    lines({condition("Colour", "RED"), structural("OR"), condition("Mileage", "1000")});
  }
  ~FilterListDriverTest() override {
    // The driver leaves the filterable items open when it returns, so they are closed here
    // together with the command row; the next test must start without them.
    for (const char* alias : {kFilterCursor, "VX_Batch"})
      if (rt::WorkArea* a = rt::session().find(alias)) rt::session().close(a->number());
  }

  // Settings are written along with the lines, so a call without them puts the defaults back and
  // no whole-filter setting carries over.
  void lines(const std::vector<model::FilterLine>& l, model::FilterSettings s = {}) {
    model::writeFilterLines(l);
    model::writeFilterSettings(s);
  }
  // Reads the stored filter, not the form's rows. Conditions appear by trimmed key and structural
  // rows by operator, for example Colour, OR, Mileage.
  static std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (const model::FilterLine& l : model::filterLines())
      out.push_back(std::string(rt::chars::trim(l.key.empty() ? l.opr : l.key)));
    return out;
  }
  // The pick list as the form sees it: each row's prefix and prompt.
  static std::vector<std::pair<std::string, std::string>> pickList() {
    // The cursor exists just while the form is up, so tests call this from Form::act; at other
    // times the result is empty. Reading leaves the cursor at its end.
    std::vector<std::pair<std::string, std::string>> out;
    rt::WorkArea* pick = rt::session().find(kPickList);
    if (!pick) return out;
    for (pick->goTop(); !pick->eof(); pick->skip())
      out.emplace_back(std::string(rt::chars::trim(pick->get("f_srtprf").asString())),
                       std::string(rt::chars::trim(pick->get("f_prompt").asString())));
    return out;
  }
  // A command row with these fields as VX_Batch's current row, VX_Filters to be built anew; the selected
  // work area stays.
  static void commandRow(const std::vector<std::pair<const char*, Value>>& fields) {
    rt::Session& s = rt::session();
    // An open item cursor would carry over what was built for an earlier command row, so it goes
    // too and the driver has to build it anew.
    if (rt::WorkArea* a = s.find(kFilterCursor)) s.close(a->number());
    if (rt::WorkArea* a = s.find("VX_Batch")) s.close(a->number());
    const int former = s.selected();
    shell::CreateBatch();
    rt::WorkArea& batch = s.byAlias("VX_Batch");
    batch.appendBlank();
    for (const auto& [name, v] : fields) batch.replace(name, v);
    // Making the batch cursor may change the selected work area, and one test compares the
    // selection before and after the driver.
    s.select(former);
  }
  // Counts rows not marked deleted whose prefix starts with A, B or C, the group filter part of
  // the list. Prefixes such as D, E and zA do not count. The item cursor must be open when this is
  // called.
  static size_t groupRowsLeft() {
    size_t n = 0;
    rt::WorkArea* f = rt::session().find(kFilterCursor);
    for (f->goTop(); !f->eof(); f->skip()) {
      const std::string p = f->get("f_srtprf").asString();
      n += !f->deleted() && !p.empty() && p[0] >= 'A' && p[0] <= 'C';
    }
    return n;
  }
  // Tests put their own functions under these names in the shared function table, and these
  // members keep the registered ones meanwhile.
  KeepFunction keepEditor{"VXFLTEDT"}, keepTest{"VXOJFUNC"}, keepSql{"VXEDTSQL"};
  shell::testing::KeepClass keepForm{"vxreqflt", "vxforms"};
};

TEST_F(FilterListDriverTest, ThePickListReadsGroupsDetailsRequestItemsThenTheOthers) {
  set("rq_reqtype", tx("Summary"));
  // A sum among the columns of a Summary request is what brings the group filter rows into the
  // list.
  current({{{"Colour", ""}, {"Asking Price", "Sum"}}, {}, {}, {}});
  std::vector<std::pair<std::string, std::string>> seen;
  std::vector<std::string> keyref;
  size_t sumRow = 0, colourRow = 0;
  // The list has to be read during the showing, because the driver closes it before it returns.
  Form::act = [&](FilterListLogic&) {
    seen = pickList();
    keyref = L::keyref();
    sumRow = GetKeyno("Asking Price", "Sum");
    // The lower-case spelling is on purpose: the search must find Colour regardless of case.
    colourRow = GetKeyno("colour", "");
  };
  ASSERT_EQ(rt::session().find(kFilterCursor), nullptr);
  // The act neither presses OK nor changes a row, so the driver reports that nothing was saved.
  EXPECT_FALSE(vxreqflt());
  // Makes sure the fixed positions read below exist; ASSERT ends the test here rather than letting
  // an index run past the end.
  ASSERT_GE(seen.size(), 8u);
  EXPECT_EQ(seen[0].first, "A");
  EXPECT_NE(seen[0].second.find("Group filters"), std::string::npos);
  EXPECT_EQ(seen[1].first, "BA");
  EXPECT_EQ(seen[1].second.rfind("Sum of Asking Price", 0), 0u);
  EXPECT_EQ(seen[2].first, "C");
  EXPECT_EQ(seen[3], (std::pair<std::string, std::string>{"D", "---Request Data Items---"}));
  // The items of CARS, the request's table, then the others.
  size_t other = 0;
  // Row 3 is the heading of the request's items, so the search for the second heading starts at 4.
  // A result above 4 proves that at least one item stands between the two.
  for (size_t i = 4; i < seen.size(); ++i)
    if (seen[i].first == "E") other = i;
  ASSERT_GT(other, 4u);
  EXPECT_EQ(seen[other].second, "---Other Data Items---");
  std::vector<std::string> requestItems, otherItems;
  for (size_t i = 4; i < other; ++i) requestItems.push_back(seen[i].second);
  for (size_t i = other + 1; i < seen.size(); ++i) otherItems.push_back(seen[i].second);
  EXPECT_EQ(requestItems, (std::vector<std::string>{"Asking Price", "Car Number", "Car Sold", "Colour",
                                                    "Date Listed", "Mileage", "Model Year"}));
  for (const char* notFilterable : {"Car Notes", "Average Sale", "Seller Phone"})
    EXPECT_EQ(std::count(otherItems.begin(), otherItems.end(), notFilterable), 0) << notFilterable;
  EXPECT_EQ(std::count(otherItems.begin(), otherItems.end(), "Buyer Name"), 1);
  // The key list runs parallel to the pick list, one entry per row, and the entry looked at is as
  // wide as the padded keys of the filter lines.
  EXPECT_EQ(keyref.size(), seen.size());
  EXPECT_EQ(rt::chars::count(keyref[3]), 28u);
  // Row numbers count from 1, so 2 means seen[1], the Sum of Asking Price row; the next check
  // subtracts 1 for the same reason.
  EXPECT_EQ(sumRow, 2u);
  EXPECT_EQ(seen[colourRow - 1].second, "Colour");
  // The group rows and the pick list are gone once the driver returns; the filterable items stay.
  EXPECT_EQ(rt::session().find(kPickList), nullptr);
  ASSERT_NE(rt::session().find(kFilterCursor), nullptr);
  // The group rows depend on the request, so they may not stay in the item cursor that the next
  // showing starts from.
  EXPECT_EQ(groupRowsLeft(), 0u);
}

TEST_F(FilterListDriverTest, ADetailRequestWithoutAggregatesOffersNoGroupFilters) {
  std::vector<std::pair<std::string, std::string>> seen;
  Form::act = [&](FilterListLogic&) { seen = pickList(); };
  vxreqflt();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].first, "D");
  // A second showing for a request of other tables does not keep the first one's marks.
  current({{{"Buyer Name", ""}}, {}, {}, {}});
  // This showing finds the item cursor of the first one still open. Colour belonged to the request
  // then and must now stand among the other items, under prefix zA.
  vxreqflt();
  EXPECT_EQ(seen[0].first, "D");
  EXPECT_EQ(seen[1].second, "Buyer City");
  for (const auto& [prefix, prompt] : seen)
    if (prompt == "Colour") {
      EXPECT_EQ(prefix, "zA");
    }
}

TEST_F(FilterListDriverTest, AnEmptyPickListIsRefusedWithItsMessageAndTheLinesStay) {
  struct Case {
    std::string action, request, message;
  };
  const std::vector<Case> cases = {
      {"RUN", "CARS", "No filterable Data Items"},
      {"FILTER STRING", "", "No Filter String Alias Specified: no data item of the table (none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Taken before commandRow, which restores the selection itself, so a difference at the end
    // would come from the driver.
    const int former = rt::session().selected();
    commandRow({{"action", tx(c.action)}});
    set("rq_name", tx(c.request));
    set("pg_fltrfltexpr", tx(c.action == "RUN" ? "rdi_name = 'nothing'" : ""));
    host->clearShown();
    Form::shown = 0;
    EXPECT_FALSE(vxreqflt());
    // The refusal comes before the form opens, so the user never sees an empty list.
    EXPECT_EQ(Form::shown, 0);
    EXPECT_TRUE(shown(c.message)) << ::testing::PrintToString(messages());
    EXPECT_EQ(keys(), (std::vector<std::string>{"Colour", "OR", "Mileage"}));
    EXPECT_EQ(rt::session().selected(), former);
  }
}

TEST_F(FilterListDriverTest, TheFormHasTheRowsAndItsEndDecidesWhatIsSaved) {
  struct Case {
    const char* name;
    // What the user does. Returning without ok() or cancel() is the close box, which must lose a
    // moved row just as Cancel does.
    std::function<void(FilterListLogic&)> act;
    std::vector<std::string> after;
    bool saved;
  };
  const std::vector<std::string> stored = {"Colour", "Mileage", "Model Year"};
  const std::vector<Case> cases = {
      {"a moved row and OK",
       [](FilterListLogic& f) {
         f.rows().move(3, 1);
         f.ok();
       },
       {"Model Year", "Colour", "Mileage"}, true},
      {"OK without a change", [](FilterListLogic& f) { f.ok(); }, stored, false},
      {"a moved row and Cancel",
       [](FilterListLogic& f) {
         f.rows().move(3, 1);
         f.cancel();
       },
       stored, false},
      {"a moved row and the close box", [](FilterListLogic& f) { f.rows().move(3, 1); }, stored, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 40 digits are there to show that a long value survives being turned into a row of the
    // list and back.
    lines({condition("Colour", "RED"), condition("Mileage", std::string(40, '9')), condition("Model Year", "2001")});
    set("ed_change", Value::logical(false));
    std::string title;
    size_t rowsShown = 0;
    Form::act = [&](FilterListLogic& f) {
      title = L::title();
      rowsShown = f.rows().count();
      // The title and the row count are taken before the act, while the rows are still as the
      // driver handed them over.
      c.act(f);
    };
    EXPECT_EQ(vxreqflt(), c.saved);
    EXPECT_EQ(title, " Filter for Request CARS - Cars on the lot ");
    EXPECT_EQ(rowsShown, 3u);
    EXPECT_EQ(keys(), c.after);
    EXPECT_EQ(values.flag("ed_change"), c.saved);
    size_t valueLength = 0;
    for (const model::FilterLine& l : model::filterLines()) valueLength += l.value.size();
    // 3 for RED, 40 for the digits and 4 for 2001 make 47, whether the lines were saved or left
    // alone.
    EXPECT_EQ(valueLength, 47u) << "values are kept whole";
    EXPECT_EQ(model::brokenFilterGroupRule(), std::nullopt);
  }
}

TEST_F(FilterListDriverTest, ARequestAnotherUserHoldsIsSavedByNobody) {
  set("ed_locked", Value::logical(false));
  Form::act = [](FilterListLogic& f) {
    // With ed_locked false the form reports itself as locked, and the driver then drops even a
    // moved row confirmed with OK.
    EXPECT_TRUE(f.locked());
    f.rows().move(3, 1);
    f.ok();
  };
  EXPECT_FALSE(vxreqflt());
  EXPECT_EQ(keys(), (std::vector<std::string>{"Colour", "OR", "Mileage"}));
}

TEST_F(FilterListDriverTest, AnOptionalAskedLineBeforeAnOrIsWarnedAbout) {
  lines({asked("Colour", false), structural("OR"), condition("Mileage", "1"), structural("OR"),
         condition("Model Year", "2001")});
  Form::act = [](FilterListLogic& f) {
    // Marks the list as changed without moving a row; OK on an unchanged list saves nothing and
    // this test needs the save.
    L::setChange(true);
    f.ok();
  };
  EXPECT_TRUE(vxreqflt());
  size_t warnings = 0;
  for (const std::string& m : messages()) warnings += m.find("Filters may not be ignored when") != std::string::npos;
  // There are two ORs but one warning: the optional asked line touches the first, while the second
  // stands between two fixed conditions.
  EXPECT_EQ(warnings, 1u);
  EXPECT_TRUE(values.flag("rq_isfiltr"));
}

// Run-time mode changes the lines for this run alone. They are written back with the answers
// worked in, while the request's stored filter and its change flag stay as they were.
TEST_F(FilterListDriverTest, AtRunTimeUnansweredOptionalLinesAreIgnoredAndNothingIsStored) {
  model::FilterLine anyPart = asked("Model Year", true);
  anyPart.modify = "Yes";
  lines({asked("Colour", false), condition("Mileage", "1000"), anyPart});
  set("ed_change", Value::logical(false));
  size_t current = 0;
  std::string title;
  Form::act = [&](FilterListLogic& f) {
    current = L::pos();
    title = L::title();
    EXPECT_TRUE(f.runtime());
    f.ok();
  };
  std::vector<rt::CallArg> args(1);
  // Goes through the function table as a caller by name does, so the run-time switch has to arrive
  // as an argument value.
  args[0].value = Value::logical(true);
  EXPECT_TRUE(rt::functions().find("VXREQFLT")->fn(args).asLogical());
  // The list opens on row 3, the required line, and not on the optional Colour line in row 1.
  EXPECT_EQ(current, 3u);
  EXPECT_EQ(title.rfind("Edit Runtime Filter for Request CARS", 0), 0u);
  const std::vector<model::FilterLine> written = model::filterLines();
  ASSERT_EQ(written.size(), 3u);
  // An optional line without an answer is switched off by its operator, the fixed Mileage line is
  // untouched, and the required line is written with the prompt text as its value.
  EXPECT_EQ(written[0].opr, "Ignore");
  EXPECT_EQ(written[1].opr, "Like");
  EXPECT_EQ(written[2].value, "(Enter Filter Value)");
  EXPECT_FALSE(values.flag("ed_change"));
  EXPECT_EQ(values.text("rq_fltvars"), "the stored filter");

  // Cancel leaves the lines for the run as they were and cancels.
  lines({asked("Colour", false)});
  Form::act = [](FilterListLogic& f) { f.cancel(); };
  // False tells the caller not to run. At run time this result means go or stop, not whether
  // something was saved.
  EXPECT_FALSE(vxreqflt(true));
  EXPECT_EQ(model::filterLines()[0].opr, "Like");
  // Also after a change of the list: Cancel ends the run.
  Form::act = [](FilterListLogic& f) {
    L::setChange(true);
    f.cancel();
  };
  EXPECT_FALSE(vxreqflt(true)) << "a changed list cancelled does not run";
  // With nothing the user may change at run time, nothing is shown.
  lines({condition("Colour", "RED")});
  Form::shown = 0;
  // The one line is fixed and the settings allow no additions, so the run goes ahead without the
  // form.
  EXPECT_TRUE(vxreqflt(true));
  EXPECT_EQ(Form::shown, 0);
}

TEST_F(FilterListDriverTest, TheRunTimePromptEditsAWholeFilterInTheList) {
  model::FilterSettings whole;
  whole.advancedRuntime = true;
  // The fixed Colour line alone would not bring up the form at run time; these settings do,
  // because the user may work on the whole filter.
  whole.allowAdd = true;
  lines({condition("Colour", "RED")}, whole);
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    // Starts false, so finding it true afterwards also proves that the form was reached.
    bool runtime = false;
    Form::act = [&](FilterListLogic& f) {
      runtime = f.runtime();
      ok ? f.ok() : f.cancel();
    };
    host->pressKey(13, 1000000);  // a person is at the screen
    EXPECT_EQ(vxaskrun(), ok);
    EXPECT_TRUE(runtime);
    EXPECT_EQ(shell::textSetting("fl_btnok"), ok ? "OK" : "Cancel");
  }
}

TEST_F(FilterListDriverTest, TheEditorsFilterVerbRunsTheList) {
  lines({condition("Colour", "RED"), condition("Mileage", "1"), condition("Model Year", "2001")});
  // The verb has to be set before edt_button runs, which takes it from there.
  reqmgr::ManagerState::setEdOptbtn("FILTER");
  Form::act = [](FilterListLogic& f) {
    f.rows().move(1, 3);
    f.ok();
  };
  edt_button();
  EXPECT_EQ(Form::shown, 1);
  EXPECT_EQ(keys(), (std::vector<std::string>{"Mileage", "Model Year", "Colour"}));
}

TEST_F(FilterListDriverTest, ChangedOuterJoinTablesResetTheOuterJoinSettings) {
  // The two joined tables as reported at the first and the second call, before and after the list
  // was edited.
  std::vector<std::pair<std::string, std::string>> answers;
  size_t calls = 0;
  rt::functions().add({"VXOJFUNC", 2, 4, [&](std::vector<rt::CallArg>& a) {
                         // Further calls would get the last pair again instead of reading past the
                         // end; the count of 2 checked below shows there are none.
                         const auto& [one, two] = answers[std::min(calls++, answers.size() - 1)];
                         // The table names go back through the arguments, and the return value
                         // just says that the call worked.
                         a[0].value = tx(one), a[1].value = tx(two);
                         return Value::logical(true);
                       }});
  struct Case {
    std::pair<std::string, std::string> before, after;
    bool reset;
  };
  for (const Case& c : std::vector<Case>{{{"CARS", "SALES"}, {"CARS", "SALES"}, false},
                                        {{"CARS", "SALES"}, {"CARS", "MODELS"}, true}}) {
    answers = {c.before, c.after};
    calls = 0;
    set("oj_1no2", Value::logical(true));
    set("oj_leftout", tx("SALES"));
    host->clearShown();
    Form::act = [](FilterListLogic& f) {
      // The move makes the list count as changed, so the save takes place in both cases and the
      // tables alone decide about the reset.
      f.rows().move(3, 1);
      f.ok();
    };
    EXPECT_TRUE(vxreqflt());
    EXPECT_EQ(calls, 2u);
    EXPECT_EQ(shown("outer-join settings were reset"), c.reset);
    // With SALES replaced by MODELS the flag is cleared and oj_leftout emptied; with the same pair
    // both keep what was set above.
    EXPECT_EQ(values.flag("oj_1no2"), !c.reset);
    EXPECT_EQ(values.text("oj_leftout"), c.reset ? "" : "SALES");
  }
}

TEST_F(FilterListDriverTest, EditingALineAndTheHeadingGoThroughTheirDialogs) {
  // Outside run-time mode the current line opens in the line editor; at run time a line that may not be
  // changed only beeps.
  static std::vector<std::string> opened;
  opened.clear();
  rt::functions().add({"VXFLTEDT", 0, 0, [](std::vector<rt::CallArg>&) {
                         opened.push_back(shell::textSetting("fl_opt") + " " +
                                          std::string(rt::chars::trim(shell::textSetting("fl_key"))));
                         return Value::logical(true);
                       }});
  lines({asked("Colour", true), condition("Mileage", "1")});
  Form::act = [](FilterListLogic&) {
    L::setPos(2);
    fl_pos_val();
  };
  vxreqflt();
  EXPECT_EQ(opened, (std::vector<std::string>{"MODIFY Mileage"}));
  // Colour is asked, so the form does open at run time. The act again goes to row 2, the fixed
  // Mileage line, which now beeps and leaves the count of opened lines at 1.
  vxreqflt(true);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(host->beeps(), 1);

  shell::testing::KeepClass keep("vxedtmsg_rdf", shell::kFormsLibrary);
  using Entry = shell::testing::StandIn<shell::EditMessageDialog>;
  Entry::install("vxedtmsg_rdf", shell::kFormsLibrary);
  // The first text is refused for its brackets and the second is accepted, so the heading checked
  // at the end comes from the second round.
  for (const char* typed : {"Sales [by] Region", "Sales by Region"}) {
    Entry::act = [&](shell::EditMessageDialog& d) {
      d.setText(typed);
      d.ok();
    };
    flt_Heading();
  }
  EXPECT_TRUE(shown("You may not use '[' or ']' in the subtitle."));
  EXPECT_EQ(shell::textSetting("rpt_head"), "Sales by Region");
}


TEST_F(FilterListDriverTest, AnItemThatAggregatesByItselfOffersGroupFiltersAndIsFoundByDict) {
  // Commission aggregates by itself: a Detail request with it among its columns offers group filters.
  rt::WorkArea& items = rt::session().byAlias("Rpt_Ditem");
  // The dictionary row is changed before the driver runs, because the item cursor is built from it
  // during the call.
  for (items.goTop(); !items.eof(); items.skip())
    if (rt::chars::trim(items.get("rdi_name").asString()) == "Commission") items.replace("rdi_aggreg", Value::logical(true));
  current({{{"Commission", ""}, {"Colour", ""}}, {}, {}, {}});
  std::vector<std::pair<std::string, std::string>> seen;
  size_t dict = 0;
  Form::act = [&](FilterListLogic&) {
    seen = pickList();
    // "*Dict" asks for an item that aggregates by its own definition. Its row has the bare name as
    // prompt, without "Sum of", and is number 2, right after the group heading.
    dict = GetKeyno("Commission", "*Dict");
  };
  vxreqflt();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, "A");
  EXPECT_EQ(seen[1], (std::pair<std::string, std::string>{"BA", "Commission"}));
  EXPECT_EQ(seen[2].first, "C");
  EXPECT_EQ(dict, 2u);
}

TEST_F(FilterListDriverTest, ASavedFilterOffersToEditTheStoredSql) {
  static std::vector<std::string> given;
  given.clear();
  // Notes the SQL it is given and returns another text, which the driver must then store in
  // out_sql.
  rt::functions().add({"VXEDTSQL", 0, 3, [](std::vector<rt::CallArg>& a) {
                         given.push_back(a.empty() ? std::string() : a[0].value.asString());
                         return Value::text("SELECT 2");
                       }});
  set("out_sql", tx("SELECT 1"));
  Form::act = [](FilterListLogic& f) { f.ok(); };
  vxreqflt();  // nothing saved: nothing asked
  EXPECT_FALSE(shown("stored SQL"));
  // Queued for the second showing alone; the first saves nothing and so must not put the question.
  host->queue(rt::Answer::button(1));
  Form::act = [](FilterListLogic& f) {
    f.rows().move(3, 1);
    f.ok();
  };
  vxreqflt();
  EXPECT_TRUE(shown("stored SQL"));
  EXPECT_EQ(given, (std::vector<std::string>{"SELECT 1"}));
  EXPECT_EQ(values.text("out_sql"), "SELECT 2");
}

TEST_F(FilterListDriverTest, TheTitleFollowsTheCommandRowTheModeAndTheRequest) {
  struct Case {
    const char* action;
    std::string flttitle, name, description;
    bool runtime;
    std::string title;
  };
  set("vx_title", tx("Kelvane!"));
  // A title in the command row wins: its line break is dropped without a blank in its place and
  // blanks at the end are cut. Without one, the mode and the request's name decide, and a request
  // without a name is called Untitled.
  const std::vector<Case> cases = {
      {"RUN", "Pick\r\nthe cars  ", "CARS", "", false, "Pickthe cars"},
      {"FILTER STRING", "", "", "", false, "Kelvane! -- Filter Builder"},
      {"RUN", "", "CARS", "Cars on the lot", true, "Edit Runtime Filter for Request CARS - Cars on the lot "},
      {"RUN", "", "", "", false, " Filter for Request Untitled "},
  };
  // An asked line is needed for the run-time case, as the form would not open otherwise and there
  // would be no title to read.
  lines({asked("Colour", true)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The alias goes into every row because a filter string without one is refused before the form
    // opens.
    commandRow({{"action", tx(c.action)}, {"flttitle", Value::memo(c.flttitle)}, {"fltstrals", Value::memo("CARS")}});
    set("rq_name", tx(c.name));
    set("rq_desc", tx(c.description));
    std::string title;
    Form::act = [&](FilterListLogic&) { title = L::title(); };
    vxreqflt(c.runtime);
    EXPECT_EQ(title, c.title);
  }
}

TEST_F(FilterListDriverTest, AFilterStringListShowsTheLinesOfItsTableOnly) {
  commandRow({{"action", tx("FILTER STRING")}});
  set("fltstrals", tx("CARS"));
  model::FilterLine ignored = condition("Mileage", "1");
  // Mileage belongs to CARS too, so it is missing from the list because of its Ignore operator;
  // Buyer Name is missing because it is not an item of CARS.
  ignored.opr = "Ignore";
  lines({condition("Colour", "RED"), structural("OR"), condition("Buyer Name", "SMITH"), ignored});
  std::vector<std::string> rowsShown, aliases;
  Form::act = [&](FilterListLogic& f) {
    for (const fl_pop::Row& r : f.rows().rows()) {
      // The form holds rows as text, so each is turned back into a filter line to get at its key
      // or operator.
      const model::FilterLine l = readRow(r.text).line;
      rowsShown.push_back(std::string(rt::chars::trim(l.key.empty() ? l.opr : l.key)));
    }
    rt::WorkArea& pick = rt::session().byAlias(kPickList);
    for (pick.goTop(); !pick.eof(); pick.skip())
      aliases.push_back(std::string(rt::chars::trim(pick.get("f_alias").asString())));
  };
  vxreqflt();
  EXPECT_EQ(rowsShown, (std::vector<std::string>{"Colour", "OR"}));
  // If the rows with alias CARS and those with a blank alias add up to the whole list, no item of
  // another table has slipped in.
  EXPECT_EQ(std::count(aliases.begin(), aliases.end(), "CARS") + std::count(aliases.begin(), aliases.end(), ""),
            static_cast<long>(aliases.size()));
}

}  // namespace
}  // namespace editor::testing
