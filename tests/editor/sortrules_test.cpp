// The sort rules: the sort lines written and read back at both screen fonts, the working set of a visit
// with its cursors and its view of the dictionary, and the commit with Top N, the stored form of the
// sorts, the group calculations and their flags, the master/detail widths, the outer joins and the custom
// layout.

#include "editor/sortrules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "sortfixture.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/session/session.h"

namespace editor {
namespace {

using namespace editor::testing;
using rt::Answer;
using Strings = std::vector<std::string>;

// The tests of the commit start from request values already in place and then build a
// SortWorkingSet, because the set takes its lines from those values when it is constructed. A test
// that needs other sorts or columns must therefore call stored() or items() before building the
// set or calling committed().
class SortRulesTest : public SortFixture {
 protected:
  // A visit that does what `visit` does, counts as a change and ends with OK: the commit's answer.
  static bool committed(const std::function<void(SortWorkingSet&)>& visit) {
    // Built inside the helper, so the caller's request values must be complete before the call;
    // the set is gone again when the answer is returned.
    SortWorkingSet ws;
    visit(ws);
    ws.sr_okcan = "OK";
    ws.sr_change = true;
    // Setting OK and the change mark beforehand makes even an empty visit write, where OK without
    // a change would write nothing. Passing false keeps the commit unforced, so the answer rests
    // on those two.
    return ws.Srt_Save(false);
  }
};

// Each line is built by srt_prompt and fed straight to srt_parse, so the two have to agree on
// every column position. The [Unselected] mark of a stored order does not survive the trip:
// D[Unselected] reads back as D.
TEST_F(SortRulesTest, LinesReadBackAtBothScreenFonts) {
  struct Case {
    const char* ord;
    const char* agop;
    const char* key;
    bool grp;
    const char* readOrd;
    const char* readAgop;
  } cases[] = {
      {"A", "", "Price", false, "A", ""},
      {"D", "", "Region", true, "D", ""},
      {"A", "Sum", "Price", true, "A", "Sum"},
      {"D", "Count", "records in group", false, "D", "Count"},
      {"A[Unselected]", "", "Make", true, "A", ""},
      {"D[Unselected]", "", "Make", false, "D", ""},
      // Longer than the line's five characters: read back whole; a word of no aggregate as written.
      {"A", "Distinct Count", "Price", false, "A", "Distinct Count"},
      {"A", "Med", "Price", false, "A", "Med"},
  };
  for (bool large : {false, true}) {
    set("vx_largefont", yes(large));
    // A fresh set for each font, built after vx_largefont is set, because the width adjustment is
    // expected to be right as soon as the set exists.
    SortWorkingSet ws;
    EXPECT_EQ(ws.sr_widthadjust, large ? -1 : 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.ord) + " " + c.agop + " " + c.key + (large ? " large" : ""));
      const std::string line = ws.srt_prompt(c.ord, c.agop, c.key, c.grp);
      // The normal line is 4 characters of order, 28 of caption, 5 of group mark, 28 of key and 5
      // of aggregate, 70 in all; the large font's adjustment of -1 leaves 69. The length stays
      // fixed even for Distinct Count, which overflows the five characters of its part.
      EXPECT_EQ(rt::chars::count(line), large ? 69u : 70u);
      ws.srt_parse(line);
      EXPECT_EQ(ws.sr_ord, c.readOrd);
      // The key comes back with its padding to 28 characters, the width in which the srt_key
      // elements are stored, while the aggregate comes back without trailing blanks.
      EXPECT_EQ(ws.sr_key, padded(c.key));
      EXPECT_EQ(ws.sr_agop, c.readAgop);
      EXPECT_EQ(ws.sr_grp, c.grp);
    }
  }
  set("vx_largefont", yes(false));
  SortWorkingSet ws;
  // The exact layout, which a round trip alone would not pin down: the caption joins aggregate and
  // item, and the plain key follows after the group mark so that it can be read back without
  // taking the caption apart.
  EXPECT_EQ(ws.srt_prompt("A", "Sum", "Price", true),
            "(A) " + padded("Sum of Price") + " Grp " + padded("Price") + "Sum  ");
  // An ungrouped line keeps five blanks where Grp would stand, so the key starts in the same
  // column. The key is passed already padded here, and the caption must still come out as if it
  // were not.
  EXPECT_EQ(ws.srt_prompt("D[Unselected]", "Count", padded("records in group"), false),
            "(D) " + padded("Count of records in group") + "     " + padded("records in group") + "Count");
  // A short line reads back as blanks.
  ws.srt_parse("(A) Price");
  // Only the order lies within this line's nine characters. The key must still come back 28
  // characters wide, since code that compares padded keys relies on that width.
  EXPECT_EQ(ws.sr_ord, "A");
  EXPECT_EQ(ws.sr_key, padded(""));
  EXPECT_EQ(ws.sr_agop, "");
  EXPECT_FALSE(ws.sr_grp);
}

// Follows one visit from the stored values to close(): what the set loads, which available rows
// its filter shows as lines come and go, and how lines are numbered.
TEST_F(SortRulesTest, TheVisitStartsFromTheStoredSorts) {
  // An old false element stored as text ends nothing; the first empty element ends the list.
  values.setArray("srt_avlkey",
                  {txt(padded("Price")), txt("F"), txt(padded("Region")), txt(""), txt("Make")});
  values.setArray("srt_avlago", {txt(""), txt(""), txt(""), txt(""), txt("")});
  // Set to a value other than the expected one, so that the later check for 1 proves that entering
  // the visit resets it.
  values.setNumber("srt_pckfrm", 2);
  SortWorkingSet ws;
  // An ASSERT, because the next checks index into sr_selpop and must not run on a shorter list.
  ASSERT_EQ(ws.sr_cnt(), 2u);
  EXPECT_EQ(ws.sr_selpop[0].number, 1u);
  EXPECT_EQ(ws.sr_selpop[1].number, 2u);
  EXPECT_EQ(ws.sr_selpop[1].line, ws.srt_prompt("D", "", "Region", true));
  EXPECT_EQ(ws.sr_barcnt, 2u);
  EXPECT_EQ(ws.sr_selpos, 1u);
  // Region is grouped in the stored sorts. The set notes that on entry, so that the commit can
  // still tell when the last group has been removed during the visit.
  EXPECT_TRUE(ws.sr_wasgrp);
  EXPECT_FALSE(ws.sr_askruntime);
  EXPECT_EQ(values.number("srt_pckfrm"), 1);
  EXPECT_EQ(shownNames(kSortSelected), (Strings{"Price|", "Region|"}));
  // Both available rows are lines already; removing one shows it again.
  EXPECT_EQ(shownNames(kSortAvailable), Strings{});
  // Region is hidden from the view at this point, yet it is found, and in lower case: the lookup
  // goes past the filter and ignores case. It also shows that the F element before Region did not
  // end the list.
  EXPECT_TRUE(ws.holds(kSortAvailable, "region", ""));
  ws.removeLine(2);
  EXPECT_EQ(shownNames(kSortAvailable), Strings{"Region|"});
  // The prompt describes the current row, and shownNames has just left the area at its end, so it
  // must be moved to the top first.
  rt::session().byAlias(kSortAvailable).goTop();
  EXPECT_EQ(ws.srt_avlprompt(), padded("Region"));
  ws.addLine("A", "", "Make", false, 1);
  // Make is placed first in the list but gets 3, the next number after 1 and 2, although 2 became
  // free with Region. The numbers thus tell a moved or replaced line from one still in its place.
  EXPECT_EQ(ws.sr_selpop[0].number, 3u) << "numbers are never reused";
  // The work area shows the lines in the order they were added, not in list order, so Make comes
  // last here although it is the first line of sr_selpop.
  EXPECT_EQ(shownNames(kSortSelected), (Strings{"Price|", "Make|"}));
  ws.close();
  EXPECT_EQ(rt::session().find(kSortSelected), nullptr);
  EXPECT_EQ(rt::session().find(kSortAvailable), nullptr);
}

// The set narrows and reorders the dictionary that other code has open as Rpt_Ditem, so the test
// checks both the view during the visit and that order and filter come back afterwards.
TEST_F(SortRulesTest, TheDictionaryViewAndItsSiteFilter) {
  rt::WorkArea& items = rt::session().byAlias("Rpt_Ditem");
  // The filter in force on entry hides the dealer; like the preference set's item filter, it reads the
  // item through the selected work area.
  const std::string entryFilter = "!(ALLTRIM(rdi_name) == 'Dealer')";
  items.setFilter(rt::Condition{entryFilter, [e = rt::Expr::compilePure(entryFilter)] { return e.test(); }});
  const std::string written = dir.file("written.txt");
  // A function with a visible effect: if the site filter were ever evaluated with it, the file
  // would exist at the end of the test.
  rt::functions().add({"SR_WRITEFILE", 1, 1, [](std::vector<rt::CallArg>& args) {
                         std::ofstream(args[0].value.asString()) << "x";
                         return Value::logical(true);
                       }});
  struct Case {
    const char* label;
    std::string sortFilter;
    Strings shown;
    size_t messages;
  } cases[] = {
      // Sort prefix first; memo, unsortable and items that are lines without aggregate are absent (the
      // Sum line leaves Price in the view).
      {"no site filter", "", {"\\Sales", "Model", "Make"}, 0},
      {"a site filter", "!(ALLTRIM(rdi_name) == 'Make')", {"\\Sales", "Model"}, 0},
      {"a site filter that would write a file", "SR_WRITEFILE('" + written + "')", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    set("pg_sortfltexpr", txt(c.sortFilter));
    stored({{"Price", "A", false}, {"Region", "D", true}, {"Price", "A", false, "Sum"}}, {{"Price", ""}});
    host->clearShown();
    {
      // The inner block ends the visit by destroying the set, without a call to close(), so the
      // checks after it cover the restoring done by the destructor.
      SortWorkingSet ws;
      // The page lists the dictionary while another area, with a field of the same name, is selected.
      rt::session().select(kSortSelected);
      // kSortSelected has an rdi_name field too, so this holds only if the filters are evaluated
      // against the dictionary's row and not against whichever area is selected.
      EXPECT_EQ(shownNames("Rpt_Ditem"), c.shown);
      // Listing asks the filter about one row after another, but a refused site filter may give
      // just one message for them all.
      EXPECT_EQ(host->shown().size(), c.messages) << "reported once";
      ws.sr_pckfrm = 2;
      items.goTop();
      if (!c.shown.empty()) {
        // With sr_pckfrm at 2 the prompt describes the dictionary's row instead of the available
        // list's. The leading backslash that marks a separator is dropped, so \Sales shows as
        // Sales.
        EXPECT_EQ(ws.srt_avlprompt(), c.shown[0] == "\\Sales" ? "Sales" : c.shown[0]);
      }
      // While the commit runs, and whatever the page runs so, the dictionary is as on entry.
      {
        // The returned guard lifts the visit's filter and order for as long as it lives. Only the
        // entry filter then applies: eight items less Dealer makes seven.
        auto onEntry = ws.dictionaryAsOnEntry();
        EXPECT_EQ(shownNames("Rpt_Ditem").size(), 7u);
        EXPECT_EQ(rt::chars::upper(items.order().name()), "RDI_NAME");
      }
      // The guard has gone out of scope, and the visit's own view must be back without any further
      // call.
      EXPECT_EQ(shownNames("Rpt_Ditem"), c.shown);
      // Removing the Price line shows Price again.
      ws.removeLine(1);
      if (c.sortFilter.empty()) {
        // Price has no sort prefix, so it joins Make behind the prefixed items, in order of name.
        EXPECT_EQ(shownNames("Rpt_Ditem"), (Strings{"\\Sales", "Model", "Make", "Price"}));
      }
    }
    EXPECT_EQ(rt::chars::upper(items.order().name()), "RDI_NAME");
    EXPECT_EQ(items.filter().text, entryFilter);
    // The entry filter reads rdi_name through the selected area, and outside a visit nothing
    // selects the dictionary for it, so it has to be selected before listing.
    rt::session().select("Rpt_Ditem");
    EXPECT_EQ(shownNames("Rpt_Ditem").size(), 7u);
  }
  EXPECT_FALSE(std::filesystem::exists(written));
}

// Whether a commit writes depends on the button, the verb, the force argument and whether anything
// changed. Cancel wins even over a forced commit; an empty button writes only when forced or when
// the verb has moved on from SORT; OK writes only after a change.
TEST_F(SortRulesTest, WhenTheCommitWrites) {
  struct Case {
    const char* label;
    std::function<void(SortWorkingSet&)> visit;
    const char* okcan;
    const char* verb;
    bool forced;
    bool written;
    Strings keys;
    // A second commit in the same visit writes again while numbers differ from positions, and while the
    // ask box differs from what the commit before found.
    bool again;
  } cases[] = {
      {"a line only moved",
       [](SortWorkingSet& ws) { ws.moveLine(2, 1); },
       "OK",
       "SORT",
       false,
       true,
       {"Region", "Price"},
       true},
      {"OK without a change", [](SortWorkingSet&) {}, "OK", "SORT", false, false, {"Price", "Region"}, false},
      {"Cancel after changes",
       [](SortWorkingSet& ws) { ws.addLine("A", "", "Make", false); },
       "Cancel",
       "FIELD",
       true,
       false,
       {"Price", "Region"},
       false},
      {"closed with the verb still SORT",
       [](SortWorkingSet& ws) { ws.removeLine(1); },
       "",
       "SORT",
       false,
       false,
       {"Price", "Region"},
       false},
      {"left towards the data items",
       [](SortWorkingSet& ws) { ws.removeLine(1); },
       "",
       "FIELD",
       false,
       true,
       {"Region"},
       true},
      {"only the ask box changed",
       [](SortWorkingSet& ws) { ws.sr_askruntime = true; },
       "OK",
       "SORT",
       false,
       true,
       {"Price", "Region"},
       true},
      {"forced while the window is open",
       [](SortWorkingSet& ws) { ws.addLine("D", "", "Make", true, 1); },
       "",
       "SORT",
       true,
       true,
       {"Make", "Price", "Region"},
       true},
      {"a line moved back to its place",
       [](SortWorkingSet& ws) { ws.moveLine(2, 1), ws.moveLine(1, 2); },
       "OK",
       "SORT",
       false,
       true,
       {"Price", "Region"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The values are put back for each case, because a case that writes leaves its own sorts and
    // ask flag behind.
    stored({{"Price", "A", false}, {"Region", "D", true}}, {{"Price", ""}, {"Region", ""}});
    set("ed_change", yes(false));
    set("srt_askruntime", yes(false));
    set("ed_optbtn", txt(c.verb));
    SortWorkingSet ws;
    c.visit(ws);
    ws.sr_okcan = c.okcan;
    EXPECT_EQ(ws.Srt_Save(c.forced), c.written);
    // The change mark is cleared by the commit in every case, also when it writes nothing. A later
    // commit therefore has to find its reason in the lines or in the ask box.
    EXPECT_FALSE(ws.sr_change);
    EXPECT_EQ(texts("srt_key"), c.keys);
    EXPECT_EQ(values.flag("ed_change"), c.written);
    EXPECT_EQ(values.number("srt_cnt"), c.keys.size());
    // srt_opt has one element more than there are sorts; the last belongs to the grand total.
    EXPECT_EQ(values.length("srt_opt"), c.keys.size() + 1);
    if (c.written) {
      EXPECT_EQ(values.flag("srt_askruntime"), ws.sr_askruntime);
      set("ed_change", yes(false));
      // Removing Price leaves Region as number 2 in position 1, so the second commit writes again.
      // After moving a line away and back, numbers 1 and 2 stand in their own positions and it
      // does not.
      EXPECT_EQ(ws.Srt_Save(c.forced), c.again);
      EXPECT_EQ(values.flag("ed_change"), c.again);
    }
  }
}

// Mixes lines of selected columns, of aggregates, of a dictionary item that is no column and of an
// unknown item, to show how each is written to the parallel srt_ arrays.
TEST_F(SortRulesTest, TheStoredFormOfTheSorts) {
  items({{"Price", "", "price"},
         {"Region", "", "region"},
         {"Price", "Sum", "SM_price"},
         {"records in group", "Count", "Item_Count"}});
  stored({{"Price", "A", false}, {"Region", "D", true}},
         {{"Price", ""}, {"Region", ""}, {"Price", "Sum"}, {"records in group", "Count"}});
  set("ed_optbtn", txt("FIELD"));
  SortWorkingSet ws;
  ws.removeLine(2);
  ws.addLine("D", "", "Make", true);                   // from the whole dictionary
  ws.addLine("A", "Sum", "Price", false);              // a selected Sum
  ws.addLine("A", "Count", "records in group", true);  // a record count
  ws.addLine("A", "", "Gone", false);                  // an item the dictionary lost
  // No button is set here; the commit writes because the verb is FIELD, as when the user leaves
  // towards the data items.
  EXPECT_TRUE(ws.Srt_Save(false));
  EXPECT_EQ(texts("srt_key"), (Strings{"Price", "Make", "Price", "records in group", "Gone"}));
  // Make and Gone are not among the request's columns, so their order carries the [Unselected]
  // mark. srt_parse and srt_prompt take it off again for the screen.
  EXPECT_EQ(texts("srt_ord"), (Strings{"A", "D[Unselected]", "A", "A", "A[Unselected]"}));
  EXPECT_EQ(texts("srt_agop"), (Strings{"", "", "Sum", "Count", ""}));
  // A selected line takes the name of its column, so the two Price lines differ: price and
  // SM_price. Make takes its name from the dictionary, and Gone, found in neither place, keeps an
  // empty name instead of being dropped.
  EXPECT_EQ(texts("srt_name"), (Strings{"price", "carmake", "SM_price", "Item_Count", ""}));
  // Read directly from the element, because the padding matters: keys are stored 28 characters
  // wide and aggregates at least five, so Sum gets two blanks.
  EXPECT_EQ(values.element("srt_key", 1).asString(), padded("Price"));
  EXPECT_EQ(values.element("srt_agop", 3).asString(), "Sum  ");
  // The sortable items come back as they were, the dropped ones too.
  EXPECT_EQ(texts("srt_avlkey"), (Strings{"Price", "Region", "Price", "records in group"}));
  EXPECT_EQ(texts("srt_avlago"), (Strings{"", "", "Sum", "Count"}));
  EXPECT_TRUE(values.flag("rq_issort"));
  EXPECT_TRUE(values.flag("rq_isgroup"));

  // Without a sort every array keeps one element, the option flags that of the grand total.
  ws.sr_okcan = "OK";
  while (ws.sr_cnt()) ws.removeLine(1);
  EXPECT_TRUE(ws.Srt_Save(false));
  EXPECT_EQ(texts("srt_key"), Strings{""});
  EXPECT_EQ(values.length("srt_opt"), 1u);
  EXPECT_EQ(values.number("srt_cnt"), 0);
  EXPECT_FALSE(values.flag("rq_issort"));
  EXPECT_FALSE(values.flag("rq_isgroup"));
}

// Top N hangs on one sort, identified by item and aggregate together. It survives a change of
// order, grouping or position of that sort, but is cleared when the sort goes, even if another
// aggregate of the same item takes its place.
TEST_F(SortRulesTest, TopNFollowsItsSort) {
  struct Case {
    const char* label;
    std::function<void(SortWorkingSet&)> visit;
    // An input, unlike the two fields after it: it is written to rq_usetopn before the visit,
    // while topNo and topKey are what the commit should leave.
    bool useTopN;
    double topNo;
    const char* topKey;
  } cases[] = {
      {"its sort removed", [](SortWorkingSet& ws) { ws.removeLine(1); }, false, 0, ""},
      {"its order changed", [](SortWorkingSet& ws) { ws.changeLine(1, "D", false); }, false, 10, "Price"},
      {"its sort grouped and moved",
       [](SortWorkingSet& ws) { ws.changeLine(1, "A", true), ws.moveLine(1, 2); }, false, 10, "Price"},
      {"another aggregate of its item",
       [](SortWorkingSet& ws) { ws.removeLine(1), ws.addLine("A", "Sum", "Price", false); }, false, 0, ""},
      {"the SQL form without a sort", [](SortWorkingSet& ws) { ws.removeLine(1), ws.removeLine(1); }, true, 0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    stored({{"Price", "A", false}, {"Region", "D", true}}, {{"Price", ""}, {"Region", ""}});
    set("top_no", num(10));
    set("top_srtkey", txt(padded("Price")));
    set("top_srtago", txt("     "));
    set("rq_usetopn", yes(c.useTopN));
    EXPECT_TRUE(committed(c.visit));
    EXPECT_EQ(values.number("top_no"), c.topNo);
    EXPECT_EQ(std::string(rt::chars::trimRight(values.text("top_srtkey"))), c.topKey);
    if (!*c.topKey) {
      EXPECT_EQ(values.text("top_srtago"), "");
    }
  }
}

// The calculation and form lists are flat: a break entry opens a section and the entries after it
// belong to it. The commit has to add, drop and reorder whole sections as groups change, and keep
// the grand total's section last.
TEST_F(SortRulesTest, GroupCalculationsAndFlagsFollowTheGroups) {
  auto calcs = [&](std::vector<std::pair<const char*, const char*>> lines,
                   std::vector<std::pair<const char*, int>> forms) {
    std::vector<Value> key, kind, agg, weight, form, count;
    for (auto [k, c] : lines) {
      key.push_back(txt(k)), kind.push_back(txt(c)), agg.push_back(txt("")), weight.push_back(txt(""));
    }
    for (auto [k, n] : forms) form.push_back(txt(k)), count.push_back(num(n));
    // Even an empty form list keeps one element; cal_formcn stays 0 and says that it does not
    // count.
    if (forms.empty()) form.push_back(txt("")), count.push_back(num(0));
    values.setArray("cal_key", key), values.setArray("cal_cagop", kind), values.setArray("cal_fagop", agg);
    values.setArray("cal_weight", weight), values.setNumber("cal_cnt", static_cast<double>(lines.size()));
    values.setArray("cal_form", form), values.setArray("cal_lines", count);
    values.setNumber("cal_formcn", static_cast<double>(forms.size()));
  };
  auto list = [&](const char* a, const char* b) {
    Strings out;
    // Reads as many entries as the matching counter says, not as the array holds, so a placeholder
    // element is not reported as an entry.
    const size_t n =
        static_cast<size_t>(values.number(std::string(a) == "cal_key" ? "cal_cnt" : "cal_formcn"));
    for (size_t i = 1; i <= n; ++i) {
      const Value second = values.element(b, i);
      out.push_back(std::string(rt::chars::trimRight(values.element(a, i).asString())) + "|" +
                    (second.isText() ? std::string(rt::chars::trimRight(second.asString()))
                                     : std::to_string(static_cast<int>(second.asNumber()))));
    }
    return out;
  };
  // In the last case Region is the outer sort and Price the inner group. The options follow the
  // sort order, Region first, whereas the sections run from the inner group outwards, Price first.
  // Region keeps its Avg entry and blank lines, and Price starts with a bare break.
  struct Case {
    const char* label;
    std::function<void(SortWorkingSet&)> visit;
    Strings calcs, forms, options;
  } cases[] = {
      {"the group ungrouped",
       [](SortWorkingSet& ws) { ws.changeLine(2, "D", false); },
       {"#Grand Totals#|Group Break", "Price|Sum"},
       {"#Grand Totals#|-1", "New page|1"},
       {"", "", "CAL,FORM,"}},
      {"every line removed",
       [](SortWorkingSet& ws) { ws.removeLine(1), ws.removeLine(1); },
       {"#Grand Totals#|Group Break", "Price|Sum"},
       {"#Grand Totals#|-1", "New page|1"},
       {"CAL,FORM,"}},
      {"a second group inside the first",
       [](SortWorkingSet& ws) { ws.moveLine(2, 1), ws.changeLine(2, "A", true); },
       {"Price|Group Break", "Region|Group Break", "Price|Avg", "#Grand Totals#|Group Break", "Price|Sum"},
       {"Price|-1", "Region|-1", "Blank line|2", "#Grand Totals#|-1", "New page|1"},
       {"CAL,FORM,", "", "CAL,FORM,"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    stored({{"Price", "A", false}, {"Region", "D", true}}, {{"Price", ""}, {"Region", ""}});
    // Has to come after stored(), which blanks the options. The elements belong to Price, Region
    // and the grand total in that order.
    values.setArray("srt_opt", {txt(""), txt("CAL,FORM,"), txt("CAL,FORM,")});
    calcs({{"Region", "Group Break"}, {"Price", "Avg"}, {"#Grand Totals#", "Group Break"}, {"Price", "Sum"}},
          {{"Region", -1}, {"Blank line", 2}, {"#Grand Totals#", -1}, {"New page", 1}});
    EXPECT_TRUE(committed(c.visit));
    EXPECT_EQ(list("cal_key", "cal_cagop"), c.calcs);
    EXPECT_EQ(list("cal_form", "cal_lines"), c.forms);
    EXPECT_EQ(texts("srt_opt"), c.options);
  }

  // Grouping again in a later visit starts without the calculations the group had.
  stored({{"Price", "A", false}, {"Region", "D", false}}, {{"Price", ""}, {"Region", ""}});
  calcs({{"#Grand Totals#", "Group Break"}}, {});
  // Region's break is inserted before the grand total with nothing under it, and its option stays
  // empty: what the group once had is not brought back.
  EXPECT_TRUE(committed([](SortWorkingSet& ws) { ws.changeLine(2, "D", true); }));
  EXPECT_EQ(list("cal_key", "cal_cagop"), (Strings{"Region|Group Break", "#Grand Totals#|Group Break"}));
  EXPECT_EQ(texts("srt_opt"), (Strings{"", "", ""}));
}

TEST_F(SortRulesTest, MasterDetailWidthsLeaveOutTheGroups) {
  // Price 11, Region 16 on line 2, a hidden Make and a record count 10.
  items({{"Price", "", "price"},
         {"Region", "", "region"},
         {"Make", "", "carmake", false},
         {"records in group", "Count", "Item_Count"}});
  struct Case {
    const char* type;
    std::function<void(SortWorkingSet&)> visit;
    double line1, line2;
  } cases[] = {
      {"Report-Master/Detail", [](SortWorkingSet&) {}, 21, 0},
      {"Report-Master/Detail", [](SortWorkingSet& ws) { ws.changeLine(2, "D", false); }, 21, 16},
      {"Report-Master/Detail", [](SortWorkingSet& ws) { ws.changeLine(1, "A", true); }, 10, 0},
      {"Report-Master/Detail", [](SortWorkingSet& ws) { ws.addLine("A", "Count", "records in group", true); },
       11, 0},
      {"Report-Columns", [](SortWorkingSet& ws) { ws.changeLine(1, "A", true); }, 99, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.line1));
    stored({{"Price", "A", false}, {"Region", "D", true}}, {{"Price", ""}, {"Region", ""}});
    set("out_type", txt(c.type));
    // A value that no sum here gives, so that the Report-Columns case can show that other output
    // types leave both widths alone.
    values.setNumber("fld_totwid", 99);
    values.setNumber("fld_totwd2", 99);
    EXPECT_TRUE(committed(c.visit));
    EXPECT_EQ(values.number("fld_totwid"), c.line1);
    EXPECT_EQ(values.number("fld_totwd2"), c.line2);
  }
}

// The columns come from SALES and CARS. Region is also in SALES and leaves the joins as they are;
// Model brings in MODELS as a third table, so both join flags and the left-out table are cleared
// and the user is told.
TEST_F(SortRulesTest, ASortThatBringsInAThirdTableResetsTheOuterJoins) {
  items({{"Price", "", "price"}, {"Make", "", "carmake"}});
  struct Case {
    const char* added;
    bool reset;
  } cases[] = {{"Region", false}, {"Model", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.added);
    stored({{"Price", "A", false}}, {{"Price", ""}, {"Make", ""}});
    set("oj_1no2", yes(true));
    set("oj_2no1", yes(true));
    set("oj_leftout", txt("SALES"));
    host->clearShown();
    SortWorkingSet ws;
    // The change mark is not set by hand here, so the added line itself must be enough for OK to
    // write.
    ws.addLine("A", "", c.added, false);
    ws.sr_okcan = "OK";
    EXPECT_TRUE(ws.Srt_Save(false));
    EXPECT_EQ(shown("outer join"), c.reset);
    EXPECT_EQ(values.flag("oj_1no2"), !c.reset);
    EXPECT_EQ(values.flag("oj_2no1"), !c.reset);
    EXPECT_EQ(values.text("oj_leftout"), c.reset ? "" : "SALES");
  }
}

// The question depends on groups before or after the visit, not only on those that remain:
// removing the last group asks as well, while moving lines in a request without groups leaves the
// layout unmentioned.
TEST_F(SortRulesTest, TheCustomLayoutQuestionComesWithGroups) {
  struct Case {
    const char* label;
    bool groupedOnEntry;
    std::function<void(SortWorkingSet&)> visit;
    bool asked;
  } cases[] = {
      {"no group before or after", false, [](SortWorkingSet& ws) { ws.moveLine(2, 1); }, false},
      {"a group added", false, [](SortWorkingSet& ws) { ws.changeLine(1, "A", true); }, true},
      {"the last group removed", true, [](SortWorkingSet& ws) { ws.changeLine(2, "D", false); }, true},
  };
  const std::string frx = layout("CARS.FRX");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    stored({{"Price", "A", false}, {"Region", "D", c.groupedOnEntry}}, {{"Price", ""}, {"Region", ""}});
    set("out_frx", txt("CARS.FRX"));
    // An earlier case may have put the layout on this list, which would spoil the count of files
    // below.
    values.clearFilesToDelete();
    host->clearShown();
    // Button 1 agrees to give up the custom layout. An answer is queued only where a question is
    // expected, so the count of messages below shows the other case going through unasked.
    if (c.asked) person->queue(Answer::button(1));
    SortWorkingSet ws;
    c.visit(ws);
    ws.sr_okcan = "OK";
    EXPECT_TRUE(ws.Srt_Save(false));
    EXPECT_EQ(host->shown().size(), c.asked ? 1u : 0u);
    EXPECT_EQ(values.text("out_frx"), c.asked ? "" : "CARS.FRX");
    // Giving up the layout clears out_frx at once but only notes the file for deletion.
    EXPECT_EQ(values.filesToDelete().size(), c.asked ? 1u : 0u);
    EXPECT_TRUE(std::filesystem::exists(frx)) << "the layout stays until the request is saved";
  }
}

}  // namespace
}  // namespace editor
