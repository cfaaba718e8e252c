// The group calculation rules: list lines written and read back at both screen fonts, the break lines'
// drawing, the working lines made from the stored calculations and formats and the commit that writes
// them back (unchanged, from the workbench's request object, with its rules and with the captions), the
// kinds a column takes with the null rules, and the choice of a weighting item.

#include "editor/grouprules.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>

#include "../model/savedrowstest.h"
#include "../model/sortrequest.h"
#include "calcfixture.h"
#include "model/crqstcalcs.h"
#include "model/crqstsorts.h"
#include "model/requestgroups.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"

namespace editor {
namespace {

using namespace editor::testing;
using Strings = std::vector<std::string>;

// The helpers are static and reach the working lines through the one global session, so a test can
// leave a changed cursor, selection or filter behind for the code that runs after it.
class GroupRulesTest : public CalcFixture {
 protected:
  // Prepares the working lines, lets `edit` change them as the dialog's list would, and commits.
  static void committed(const std::function<void(std::vector<CalcLine>&)>& edit) {
    // This object serves for both prepare() and commit(); the lines themselves travel through the
    // kCalcLines cursor, which is what the edit below replaces.
    CalcWorkingLines wl;
    wl.prepare();
    // A separate vector, so the edit can erase, insert or regroup entries without touching the
    // cursor until the refill.
    std::vector<CalcLine> lines = CalcWorkingLines::lines();
    edit(lines);
    // The cursor is emptied first; otherwise lines the edit removed would still be there, and the
    // kept ones would stand in it twice.
    rt::session().byAlias(kCalcLines).zap();
    // The vector's order becomes the order of the list. Tests rely on this, because calculations
    // within one group are expected to be stored in that order.
    for (const CalcLine& l : lines) CalcWorkingLines::addLine(l);
    wl.commit();
  }
  // The names the selected area shows from its top, as its filter lets them through.
  static Strings shownNames() {
    // Works on whichever area is selected at the time of the call, so inside a dialog callback it
    // reads the list being offered. The walk leaves the area at its end, and a caller that wants a
    // row has to position again.
    rt::WorkArea& a = rt::session().area(rt::session().selected());
    Strings out;
    for (a.goTop(); !a.eof(); a.skip()) out.push_back(std::string(rt::chars::trimRight(a.get("rdi_name").asString())));
    return out;
  }
  // Builds the request's own item list as a cursor, each row holding the shown name, the item key
  // and the aggregate. The test closes an earlier cursor of this alias before it calls here.
  static void queried(const std::vector<std::array<const char*, 3>>& rows) {
    rt::Session& s = rt::session();
    // The selected area is remembered and put back at the end, so that building the cursor does
    // not change the caller's selection.
    const int former = s.selected();
    auto field = [](const char* name, int width) { return rt::FieldDef{.name = name, .type = 'C', .width = width}; };
    rt::WorkArea& q = s.createCursor(kQueriedItems, {field("RDI_NAME", 35), field("KEY", 28), field("FAGOP", 5)});
    for (const auto& [name, key, agop] : rows) {
      q.appendBlank();
      q.replace("rdi_name", txt(name)), q.replace("key", txt(key)), q.replace("fagop", txt(agop));
    }
    s.select(former);
  }
};

// Each row is written with cal_prompt and read back with cal_parse. A line has a visible part of
// cl_promptwidth characters, one blank, and a further part behind it, which makes w + 80
// characters in all.
TEST_F(GroupRulesTest, ListLinesReadBackAtBothScreenFonts) {
  // The first seven fields go into cal_prompt and the read fields are what cal_parse must give
  // back. They differ for Count: written with Price and Sum, it comes back with a blank key and
  // aggregate, because it counts records and not an item.
  struct Case {
    const char* bartype;
    const char* key;
    const char* agop;
    const char* cagop;
    const char* weight;
    size_t indent;
    int lines;
    const char* shown;  // the visible text, trailing blanks aside (nullptr: not checked)
    const char* readKey;
    const char* readAgop;
    // A break line reads back as -1 although 0 was passed in, and the lines option reads back its
    // number, here 12. The other rows give 0.
    int readLines;
  } cases[] = {
      {"Break", "Region", "", "Group Break", "", 1, 0, nullptr, "Region", "", -1},
      {"Calc", "Price", "", "Sum", "", 1, 0, " Sum of Price", "Price", "", 0},
      {"Calc", "Price", "Sum", "Avg", "", 0, 0, "Avg of Sum of Price", "Price", "Sum", 0},
      {"Calc", "Price", "", "W-Avg", "Units", 2, 0, "  W-Avg of Price / Units", "Price", "", 0},
      {"Calc", "Price", "Sum", "Count", "", 1, 0, " Count of records in group", "", "", 0},
      {"Calc", "Price", "Distinct Count", "Max", "", 0, 0, nullptr, "Price", "Distinct Count", 0},
      {"Form", "New page", "", "", "", 1, 0, " New page", "New page", "", 0},
      {"Form", kLinesOption, "", "", "", 1, 12, " New pg if < 12 lines for grp", kLinesOption, "", 12},
  };
  // The font switch is set before the object is built, so that cl_promptwidth belongs to that
  // font: 33 characters for the large one, 34 otherwise.
  for (bool large : {false, true}) {
    set("vx_largefont", yes(large));
    CalcWorkingLines wl;
    // Set by hand because prepare(), which otherwise provides the group count, is not called here.
    wl.cl_grpcnt = 3;
    const size_t w = large ? 33 : 34;
    ASSERT_EQ(wl.cl_promptwidth, w);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.bartype) + " " + c.cagop + " " + c.key + (large ? " large" : ""));
      const std::string line = wl.cal_prompt(c.bartype, c.key, c.agop, c.cagop, c.weight, c.indent, c.lines);
      // Counted in characters and not bytes, since the box-drawing signs of a break line take
      // three bytes each in UTF-8.
      EXPECT_EQ(rt::chars::count(line), w + 80);
      EXPECT_EQ(std::string(rt::chars::slice(line, w, 1)), " ");
      if (c.shown) {
        EXPECT_EQ(std::string(rt::chars::trimRight(rt::chars::slice(line, 0, w))), c.shown);
      }
      // The indent is recovered from the line alone, so leading blanks carry meaning and must not
      // be trimmed before this call.
      EXPECT_EQ(CalcWorkingLines::indentOf(line), c.indent);
      wl.cal_parse(line);
      EXPECT_EQ(wl.cl_bartype, c.bartype);
      EXPECT_EQ(wl.cl_cagop, c.cagop);
      EXPECT_EQ(wl.cl_fagop, c.readAgop);
      // Key and weight come back padded with blanks to their field width, while the type and the
      // two aggregates come back trimmed.
      EXPECT_EQ(wl.cl_key, padded(c.readKey));
      EXPECT_EQ(wl.cl_weight, padded(c.weight));
      EXPECT_EQ(wl.cl_lines, c.readLines);
    }
  }
  // A line cut short reads back as blanks.
  CalcWorkingLines wl;
  // The text looks like a calculation, but the part behind the visible width is absent, so nothing
  // is taken from the words and the fields are reset.
  wl.cal_parse("  Sum of Price");
  EXPECT_EQ(wl.cl_bartype, "");
  EXPECT_EQ(wl.cl_key, padded(""));
  EXPECT_EQ(wl.cl_lines, 0);
}

// A break line is indent, corner, bars, title, then bars up to a closing corner in the last
// visible column. Deeper indents get fewer bars, which keeps the titles in one column.
TEST_F(GroupRulesTest, BreakLinesLineUpTheirTitles) {
  const std::string corner = "\u2554", bar = "\u2550", right = "\u2557";
  for (bool large : {false, true}) {
    set("vx_largefont", yes(large));
    CalcWorkingLines wl;
    wl.cl_grpcnt = 3;
    const size_t w = wl.cl_promptwidth;
    // cal_prompt is given no group number. With cl_grpcnt at 3, an indent of 3 - g stands for
    // group g, so group 1 is indented by two and the grand total not at all.
    auto visible = [&](const std::string& key, size_t g) {
      return std::string(rt::chars::slice(wl.cal_prompt("Break", key, "", kGroupBreak, "", 3 - g, 0), 0, w));
    };
    auto bars = [&](size_t n) {
      std::string s;
      for (size_t i = 0; i < n; ++i) s += bar;
      return s;
    };
    const std::vector<std::pair<std::string, std::string>> groups = {
        {"Make", "Make Summary"}, {"Region", "Region Summary"}, {kGrandTotalKey, "Grand Totals"}};
    for (size_t g = 1; g <= 3; ++g) {
      SCOPED_TRACE(g);
      // The title begins at column 5 for every g, as (3 - g) blanks, one corner, g bars and one
      // blank add up to 5.
      const std::string start = std::string(3 - g, ' ') + corner + bars(g) + " " + groups[g - 1].second + " ";
      const std::string text = visible(groups[g - 1].first, g);
      EXPECT_EQ(rt::chars::count(text), w);
      // For group 1 at width 34, the start takes 2 + 1 + 1 + 1 + 12 + 1 = 18 characters, so 15
      // bars follow and the corner fills column 34.
      EXPECT_EQ(text, start + bars(w - 1 - rt::chars::count(start)) + right);
    }
    // Group 1 of 3 has a prefix of five characters: a title of W - 5 fills the line and is cut without
    // the corner, one of W - 6 gets the corner directly after it.
    const std::string prefix = "  " + corner + bar + " ";
    // The 8 is the length of " Summary". At width 34 this gives 21 and 20 letters: 5 + 21 + 8 = 34
    // leaves no room, while 5 + 20 + 8 = 33 leaves one place for the corner.
    const std::string full(w - 5 - 8, 'K'), shorter(w - 6 - 8, 'K');
    EXPECT_EQ(visible(full, 1), prefix + full + " Summary");
    EXPECT_EQ(visible(full + "XYZ", 1), std::string(rt::chars::slice(prefix + full + "XYZ Summary", 0, w)));
    EXPECT_EQ(visible(shorter, 1), prefix + shorter + " Summary" + right);
  }
}

// The lists come out in the order they were read, all calculations first and then all formats. The
// group headings in the format list give no line of their own.
TEST_F(GroupRulesTest, WorkingLinesFollowTheStoredLists) {
  twoGroups();
  CalcWorkingLines wl;
  wl.prepare();
  // Two groups and the grand total, which counts as the last group.
  EXPECT_EQ(wl.cl_grpcnt, 3u);
  Strings got;
  for (const CalcLine& l : CalcWorkingLines::lines())
    got.push_back(std::to_string(l.grp_no) + " " + l.bartype + " " + l.key + "|" + l.fagop + "|" + l.cagop + "|" +
                  l.weight + "|" + std::to_string(l.lines));
  EXPECT_EQ(got, (Strings{"1 Break Make||Group Break||-1", "1 Calc Price||Sum||0", "1 Calc Price||W-Avg|Units|0",
                          "2 Break Region||Group Break||-1", "2 Calc ||Count||0",
                          "3 Break #Grand Totals#||Group Break||-1", "3 Calc Price|Sum|Max||0",
                          "1 Form New page||||0", "2 Form New pg if < # lines for grp||||5",
                          "2 Form Repeat hdr if grp continues||||0", "3 Form New page||||0"}));
  // The cursor's tag walks them in group and kind order.
  rt::WorkArea& area = rt::session().byAlias(kCalcLines);
  // The same records, now through the index: by group, and within a group breaks before
  // calculations before formats. The records themselves are not moved.
  area.setOrder("grpkind");
  Strings ordered;
  for (area.goTop(); !area.eof(); area.skip())
    ordered.push_back(std::to_string(static_cast<int>(area.get("grp_no").asNumber())) + " " +
                      std::string(rt::chars::trimRight(area.get("bartype").asString())));
  EXPECT_EQ(ordered, (Strings{"1 Break", "1 Calc", "1 Calc", "1 Form", "2 Break", "2 Calc", "2 Form", "2 Form",
                              "3 Break", "3 Calc", "3 Form"}));
}

// Compares a saved copy of all cal_* variables, so a changed padding, type or element count would
// show as well as a changed value.
TEST_F(GroupRulesTest, CommittedUnchangedTheGroupSavesAsItWas) {
  twoGroups();
  const std::string before = t->names().saveGroup("cal_*");
  committed([](std::vector<CalcLine>&) {});
  EXPECT_EQ(t->names().saveGroup("cal_*"), before);
  // The change flag is raised by the commit itself, even though the stored lists are equal to what
  // they were.
  EXPECT_TRUE(values.flag("ed_change"));
}

// Here the stored lists come from the request's own writer and not from the fixture, so the commit
// has to reproduce that writer's form, with formats such as "Header Line" and "Hide Header Label".
TEST_F(GroupRulesTest, AGroupWrittenByTheRequestObjectComesBackAsItWas) {
  using model::testing::key;
  auto n = [](double d) { return num(d); };
  auto dictionary = std::make_shared<model::testing::StandInOwner>(false);
  auto owner = std::make_shared<model::testing::SortRequest>();
  for (const char* name : {"Region", "Customer", "Price", "Quantity"})
    dictionary->items->add(name, name == std::string("Price") || name == std::string("Quantity") ? "Numeric"
                                                                                                    : "Character");
  owner->items->add("Region", "Character");
  owner->items->add("Customer", "Character");
  owner->items->add("Price", "Numeric", "Sum");
  // This lambda hides the fixture's member t, which is why the member is reached as this->t
  // further down.
  auto t = [](const std::string& s) { return txt(s); };
  // The groups of the cal_ lists run from the innermost sort outwards: Customer, sorted second,
  // comes first, then Region, then the grand total. Each group opens with an entry of its own,
  // marked -1 in cal_lines. cal_desc is shorter than its sister lists.
  model::testing::putRows({
      {"srt_key", {t(key("Region")), t(key("Customer"))}},
      {"srt_agop", {t("     "), t("     ")}},
      {"srt_name", {t("region"), t("customer")}},
      {"srt_grp", {Value::logical(true), Value::logical(true)}},
      {"srt_ord", {t("A"), t("D")}},
      {"srt_opt", {t("FORM,CAL"), t("FORM,CAL"), t("CAL")}},
      {"cal_form",
       {t(key("Customer")), t(key("Header Line")), t(key("Hide Header Label")), t(key("Region")),
        t(key(kLinesOption)), t(key("Reset page #")), t(key("New page")), t(kGrandTotalKey)}},
      {"cal_lines", {n(-1), n(0), n(0), n(-1), n(3), n(0), n(0), n(-1)}},
      {"cal_key", {t(key("Customer")), t(""), t(key("Region")), t(key("Price")), t(kGrandTotalKey), t(key("Price"))}},
      {"cal_cagop", {t(kGroupBreak), t("Count"), t(kGroupBreak), t("Sum"), t(kGroupBreak), t("Std Dev")}},
      {"cal_fagop", {t("     "), t(""), t("     "), t(""), t(""), t("")}},
      {"cal_weight", {t(""), t(""), t(""), t(""), t(""), t("")}},
      {"cal_name", {t(""), t(""), t(""), t("price"), t(""), t("price")}},
      {"cal_desc", {Value::logical(false), t(""), Value::logical(false), t("Total price")}},
  });
  model::testing::putSingle("srt_cnt", n(2));
  auto sorts = std::make_shared<model::crqstsorts>();
  sorts->Init(dictionary, owner);
  auto totals = std::make_shared<model::crqstcalcs>();
  totals->Init(dictionary, owner, model::kGrandTotals);
  // The sort object writes the groups' calculations, and is handed the grand total's object so
  // that both end up in one set of lists.
  sorts->writecalcs(totals.get());
  // Taken after the writer has run, not from the rows put in above, so only the commit's own
  // effect is compared.
  const std::string written = this->t->names().saveGroup("cal_*");
  // Makes sure that the formats survived the writing; otherwise the comparison below could pass on
  // lists that had lost them.
  ASSERT_NE(written.find("Header Line"), std::string::npos);

  committed([](std::vector<CalcLine>&) {});
  EXPECT_EQ(this->t->names().saveGroup("cal_*"), written);
}

TEST_F(GroupRulesTest, TheCommitsRules) {
  using Edit = std::function<void(std::vector<CalcLine>&)>;
  // Puts the line at the very end of the list whatever its group, so the commit also has to bring
  // it into its place among the groups.
  auto add = [](CalcLine l) -> Edit { return [l](std::vector<CalcLine>& lines) { lines.push_back(l); }; };
  // The calculations of twoGroups(), each as key|calculation|aggregate|weight. Cases that touch
  // only formats expect exactly this list.
  const Strings calcs = {"Make|Group Break||", "Price|Sum||", "Price|W-Avg||Units", "Region|Group Break||",
                         "|Count||", "#Grand Totals#|Group Break||", "Price|Max|Sum|"};
  // Leaves out entries by their index in calcs: 1 and 2 are Make's sum and weighted average, while
  // its break at 0 stays.
  auto without = [&](std::initializer_list<size_t> dropped) {
    Strings out;
    for (size_t i = 0; i < calcs.size(); ++i)
      if (std::find(dropped.begin(), dropped.end(), i) == dropped.end()) out.push_back(calcs[i]);
    return out;
  };
  struct Case {
    const char* what;
    Edit edit;
    // Formats are written as key|lines. Every group keeps its -1 heading here, even when it has no
    // format left.
    Strings calcs, forms;
  } cases[] = {
      {"a calculation entered twice is stored once",
       [](std::vector<CalcLine>& lines) {
         // Price already has no Min in group 2, so the first of the two is new and only the second
         // is dropped.
         lines.push_back({2, "Calc", "Price", "", "Min", "", 0});
         lines.push_back({2, "Calc", "Price", "", "Min", "", 0});
       },
       {"Make|Group Break||", "Price|Sum||", "Price|W-Avg||Units", "Region|Group Break||", "|Count||",
        "Price|Min||", "#Grand Totals#|Group Break||", "Price|Max|Sum|"},
       {"Make|-1", "New page|0", "Region|-1", std::string(kLinesOption) + "|5", "Repeat hdr if grp continues|0",
        "#Grand Totals#|-1", "New page|0"}},
      {"reset page alone gets a new page",
       add({2, "Form", "Reset page #", "", "", "", 0}),
       calcs,
       {"Make|-1", "New page|0", "Region|-1", std::string(kLinesOption) + "|5", "Repeat hdr if grp continues|0",
        "Reset page #|0", "New page|0", "#Grand Totals#|-1", "New page|0"}},
      {"reset page beside a new page adds nothing",
       add({1, "Form", "Reset page #", "", "", "", 0}),
       calcs,
       {"Make|-1", "New page|0", "Reset page #|0", "Region|-1", std::string(kLinesOption) + "|5",
        "Repeat hdr if grp continues|0", "#Grand Totals#|-1", "New page|0"}},
      {"no group footer drops the group's calculations",
       add({1, "Form", "No group footer", "", "", "", 0}),
       without({1, 2}),
       {"Make|-1", "New page|0", "No group footer|0", "Region|-1", std::string(kLinesOption) + "|5",
        "Repeat hdr if grp continues|0", "#Grand Totals#|-1", "New page|0"}},
      {"lines are put in group and kind order, in the order the list showed them",
       [](std::vector<CalcLine>& lines) {
         // Group 3's format and group 1's average of Units stand among lines of other groups.
         // Committed, Units follows Price's sum in group 1, and the format follows the grand
         // total's heading. The lines left out, among them the weighted average, disappear from
         // the store.
         std::vector<CalcLine> shown = {lines[0], lines[1], {3, "Form", "New page", "", "", "", 0}, lines[3],
                                        {1, "Calc", "Units", "", "Avg", "", 0}, lines[4], lines[5], lines[6]};
         lines = shown;
       },
       {"Make|Group Break||", "Price|Sum||", "Units|Avg||", "Region|Group Break||", "|Count||",
        "#Grand Totals#|Group Break||", "Price|Max|Sum|"},
       {"Make|-1", "Region|-1", "#Grand Totals#|-1", "New page|0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each commit overwrites the stored lists, so every case starts from a fresh set.
    twoGroups();
    committed(c.edit);
    EXPECT_EQ(calcList(), c.calcs);
    EXPECT_EQ(formList(), c.forms);
  }
}

// The format list holds a single blank entry. It must neither become a working line nor survive
// the commit.
TEST_F(GroupRulesTest, ANewRequestsBlankFormatEntryGivesNoLine) {
  family({brk(kGrandTotalKey), {"Price", "Sum"}}, {{"", 0}});
  CalcWorkingLines wl;
  wl.prepare();
  // The grand total's break and the sum of Price; the blank format adds nothing.
  EXPECT_EQ(CalcWorkingLines::lines().size(), 2u);
  // Without sorted groups the grand total is group 1.
  committed([](std::vector<CalcLine>& lines) { lines.push_back({1, "Form", "New page", "", "", "", 0}); });
  EXPECT_EQ(formList(), (Strings{"#Grand Totals#|-1", "New page|0"}));
  EXPECT_EQ(texts("cal_form")[1], "New page");
  // The same entry as in the line above: texts() counts from 0 and element() from 1. Read raw, it
  // shows that the key is stored with its padding.
  EXPECT_EQ(values.element("cal_form", 2).asString(), padded("New page"));
}

// CalcLine carries no caption, so the commit has to find each one by the calculation it belonged
// to. Going by position would hand captions to the wrong lines as soon as one is dropped, moved or
// added.
TEST_F(GroupRulesTest, CaptionsStayWithTheirCalculations) {
  family({brk("Make"), {"Price", "Sum", "", "", "Make total"}, {"Price", "Max", "", "", "Top price"},
          brk(kGrandTotalKey), {"Price", "Min", "", "", "Lowest"}},
         {{"Make", -1}, {kGrandTotalKey, -1}});
  struct Case {
    const char* what;
    std::function<void(std::vector<CalcLine>&)> edit;
    // One caption per stored calculation, breaks included, which have a blank one. A newly added
    // calculation starts blank too.
    Strings descs;
  } cases[] = {
      {"an earlier calculation dropped", [](auto& l) { l.erase(l.begin() + 1); }, {"", "Top price", "", "Lowest"}},
      {"a calculation moved to the grand total", [](auto& l) { l[2].grp_no = 2; },
       {"", "Make total", "", "Top price", "Lowest"}},
      {"a calculation added in front", [](auto& l) { l.insert(l.begin() + 1, {1, "Calc", "Units", "", "Sum", "", 0}); },
       {"", "", "Make total", "Top price", "", "Lowest"}},
  };
  // Kept so that every case edits the original captions and not the outcome of the case before.
  const std::string loaded = t->names().saveGroup("cal_*");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t->names().restoreGroup(loaded);
    committed(c.edit);
    EXPECT_EQ(texts("cal_desc"), c.descs);
  }
}

// In a detail request every row of the table is offered. A summary request refuses to sum, average
// or spread an average, and to weight an item that is already summed, but allows Min, Max and
// Count of an average.
TEST_F(GroupRulesTest, KindsAColumnTakes) {
  struct Case {
    const char* kind;
    const char* agop;
    bool summary, detail;
  } cases[] = {
      {"Sum", "Avg", false, true},   {"Avg", "Avg", false, true},  {"Variance", "Avg", false, true},
      {"Std Dev", "Avg", false, true}, {"Min", "Avg", true, true},  {"Max", "Avg", true, true},
      {"Count", "Avg", true, true},  {"W-Avg", "Sum", false, true}, {"W-Avg", "", true, true},
      {"Sum", "Sum", true, true},    {"Count", "Count", true, true},
  };
  for (const char* type : {"Summary", "Detail"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(type) + " " + c.kind + " of " + c.agop);
      set("rq_reqtype", txt(type));
      EXPECT_EQ(kindOffered(c.kind, c.agop), type == std::string("Summary") ? c.summary : c.detail);
    }
  set("rq_reqtype", txt("Summary"));
  // The loop ended on Detail, so the type was set back first. Unlike kindOffered, this call also
  // tells the user why the calculation is refused.
  EXPECT_FALSE(calculationAccepted("Sum", "Price", "Avg"));
  EXPECT_TRUE(shown("is not made on"));
}

// Cost is the item that may hold nulls, Price is numeric without them, Region is text and Nowhere
// is no known item. A text item becomes acceptable for Sum once it is counted, since the count is
// a number.
TEST_F(GroupRulesTest, ItemsAndNulls) {
  struct Case {
    const char* kind;
    const char* item;
    const char* agop;
    // With nullsInWeights off, a weighted average of Cost is refused. The warn switch only adds a
    // message to a calculation that is accepted anyway, and neither Count nor the weighted average
    // brings it up.
    bool nullsInWeights, warn, accepted;
    const char* message;  // part of the message shown, "" for none
  } cases[] = {
      {"W-Avg", "Cost", "", false, false, false, "cannot be a weighted average"},
      {"W-Avg", "Cost", "", true, true, true, ""},
      {"Sum", "Cost", "", true, true, true, "may hold nulls"},
      {"Sum", "Cost", "", false, false, true, ""},
      {"Count", "Cost", "", false, true, true, ""},
      {"Sum", "Price", "", false, true, true, ""},
      {"Sum", "Region", "", true, false, false, "is not made on"},
      {"Sum", "Region", "Count", true, false, true, ""},
      {"Max", "Nowhere", "", true, false, false, "is not made on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " of " + c.item);
    set("pg_nullinwgtavg", yes(c.nullsInWeights));
    set("vx_WarnNullsInSubtotals", yes(c.warn));
    // Messages pile up over the cases, so each one is judged by how many it added.
    const size_t before = messages().size();
    EXPECT_EQ(calculationAccepted(c.kind, c.item, c.agop), c.accepted);
    if (*c.message) {
      // An assertion that stops the test, because back() on an empty list is undefined.
      ASSERT_EQ(messages().size(), before + 1);
      EXPECT_NE(messages().back().find(c.message), std::string::npos) << messages().back();
    } else {
      EXPECT_EQ(messages().size(), before);
    }
  }
}

// The second argument says whether the format is for the grand total. Only resetting the page
// number is refused there, with one message.
TEST_F(GroupRulesTest, FormatsForTheGrandTotal) {
  EXPECT_TRUE(formatAccepted("New page", true));
  EXPECT_TRUE(formatAccepted("Reset page #", false));
  EXPECT_TRUE(messages().empty());
  EXPECT_FALSE(formatAccepted("Reset page #", true));
  EXPECT_EQ(messages().size(), 1u);
}

// vxwgtavg offers the request's item list when that cursor is open and the dictionary otherwise.
// The item being averaged, Price, is never among the rows offered.
TEST_F(GroupRulesTest, WeightingItems) {
  struct Case {
    const char* what;
    bool nullsInWeights, withRequestList;
    int pckfrm;
    Strings offered;  // what the dialog shows
    const char* choose;  // the row to choose, nullptr for Cancel
    const char* result;
  } cases[] = {
      {"dictionary", true, false, 1, {"Cost", "Freight", "Units"}, "Freight", "Freight"},
      {"dictionary without nullable items", false, false, 1, {"Freight", "Units"}, "Units", "Units"},
      {"request list", true, true, 1, {"Units", "Freight"}, "Units", "Units"},
      {"cancelled", true, true, 1, {"Units", "Freight"}, nullptr, ""},
  };
  rt::Session& s = rt::session();
  rt::WorkArea& joins = s.byAlias("Rpt_Join");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set("pg_nullinwgtavg", yes(c.nullsInWeights));
    // A list left open by an earlier case would decide where the next one takes its items from.
    if (rt::WorkArea* q = s.find(kQueriedItems)) s.close(q->number());
    if (c.withRequestList)
      queried({{"Units", "Units", ""}, {"Sum of Freight", "Freight", "Sum"}, {"Cost", "Cost", ""},
               {"Price", "Price", ""}, {"Total Sales", "Total Sales", ""}, {"Freight", "Freight", ""}});
    s.select(joins.number());
    // Selection and record are set to something recognisable, so the checks after the call can
    // show that both were put back.
    joins.goTo(2);
    Strings seen;
    // The callback takes the dialog's place: it runs while the offered rows are selected and
    // filtered, and returns true for OK or false for Cancel.
    const std::string got = vxwgtavg("Price", c.pckfrm, [&] {
      seen = shownNames();
      rt::WorkArea& a = s.area(s.selected());
      // Returning from inside the loop leaves the record pointer on the wanted row, which is how
      // the choice reaches vxwgtavg. With no row to choose the loop does not run and the answer is
      // Cancel.
      for (a.goTop(); !a.eof() && c.choose; a.skip())
        if (std::string(rt::chars::trimRight(a.get("rdi_name").asString())) == c.choose) return true;
      return false;
    });
    EXPECT_EQ(seen, c.offered);
    EXPECT_EQ(got, c.result);
    EXPECT_EQ(s.selected(), joins.number());
    EXPECT_EQ(joins.recno(), 2u);
    // The filter that narrowed the rows must be gone, or later readers of the dictionary would
    // miss items.
    EXPECT_FALSE(s.byAlias("Rpt_Ditem").filter());
    if (rt::WorkArea* q = s.find(kQueriedItems)) {
      EXPECT_FALSE(q->filter());
    }
  }

  // Nothing left to weight with: the filter in force lets only the averaged and a text item through.
  s.close(s.byAlias(kQueriedItems).number());
  rt::WorkArea& dict = s.byAlias("Rpt_Ditem");
  // The condition pairs a text with a function; the function does the filtering here and the text
  // is what the last check compares.
  dict.setFilter(rt::Condition{"rdi_fldtyp = 'C' OR rdi_name = 'Price'", [&dict] {
                                 const std::string name(rt::chars::trimRight(dict.get("rdi_name").asString()));
                                 return name == "Price" || name == "Region";
                               }});
  bool opened = false;
  // With nothing to offer, the dialog callback is not run at all; the user gets a message and the
  // result is blank, as after Cancel.
  EXPECT_EQ(vxwgtavg("Price", 1, [&] { return opened = true; }), "");
  EXPECT_FALSE(opened);
  EXPECT_TRUE(shown("Sorry, there are no weights"));
  // A filter that was in force before the call has to be back afterwards, not merely cleared.
  EXPECT_EQ(dict.filter().text, "rdi_fldtyp = 'C' OR rdi_name = 'Price'");
}

TEST_F(GroupRulesTest, WhatTheCommitBringsIntoLine) {
  sorts({{"Region", "region", true}, {"Make", "carmake", true}});
  twoGroups();
  const std::string frx = layout("CARS.FRX");
  set("out_frx", txt("CARS.FRX"));
  set("out_sql", txt("SELECT * FROM sales"));
  // The answers are used up in the order they are queued, so the question about the layout has to
  // come before the one about the SQL.
  person->queue(rt::Answer::button(1));  // drop the custom layout
  person->queue(rt::Answer::button(2));  // leave the stored SQL as it is
  CalcWorkingLines wl;
  wl.prepare();
  // Set between prepare() and commit(), which is why this test does not use committed().
  wl.cl_opt = 3;
  wl.cl_addto = 0;
  wl.commit();
  // Three entries for two sorts: the last belongs to the grand total.
  EXPECT_EQ(texts("srt_opt"), (Strings{"CAL,FORM,", "CAL,FORM,", "CAL,FORM,"}));
  EXPECT_EQ(values.number("cal_opt"), 3);
  EXPECT_EQ(values.number("cal_addto"), 0);
  EXPECT_EQ(values.text("out_frx"), "");
  // The commit only empties out_frx and notes the file for deletion, so a request that is not
  // saved afterwards still has its layout on disk.
  EXPECT_EQ(values.filesToDelete(), Strings{frx});
  EXPECT_TRUE(std::filesystem::exists(frx)) << "the layout stays until the request is saved";
  EXPECT_TRUE(shown("Edit stored sql?"));
  EXPECT_EQ(values.text("out_sql"), "SELECT * FROM sales");
}

}  // namespace
}  // namespace editor
