/*
 * Tests functions that bring settings and keys of older reports into their present form, from
 * single strings up to whole sets of group calculations. The string tests pass a value in and
 * compare what comes back, while the join test fills a table and reads the levels that JOIN_INIT
 * leaves in it. The group tests work through saved arrays: sort levels go into the srt_ arrays and
 * old entries into the cal_ arrays, srt_usrcal runs without arguments, and the cal_ arrays are
 * read back. Both sets must be written before that call, because it finds all its input there and
 * puts its result in the same cal_ arrays.
 */
#include "maintenance/conversions.h"

#include <gtest/gtest.h>

#include <array>

#include "../shell/shellfixture.h"
#include "model/savedrows.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"

namespace maintenance {
namespace {

using rt::Value;
using shell::testing::fieldDef;

class Conversions : public shell::testing::ShellFixture {};

// Padded to 28 characters (not bytes).
std::string pad(std::string s) {
  // The count is in characters, so a two-byte mark takes one place: "Weighted1" + mark + "of" +
  // mark + "Amount" has 19 characters and gets 9 blanks, although it is 21 bytes long. The text
  // must not exceed 28 characters, since a negative difference would become a huge length for
  // append.
  s.append(28 - rt::chars::count(s), ' ');
  return s;
}

TEST_F(Conversions, OlderAggregatedKeysAreSplit) {
  set("lb_count", Value::text("records in group"));
  const std::string mark = "\xC3\xBF";  // CHR(255) in the run's code page
  // The Sum case has its marker at characters 4 to 7, so the key is what follows it. For Count the
  // item name is dropped and the key becomes the text set in lb_count.
  struct Case {
    std::string key, expectedKey, aggregate;
  } cases[] = {
      {"  Amount  ", pad("Amount"), ""},
      {"Sum" + mark + "of" + mark + "Amount", pad("Amount"), "Sum"},
      {"Count" + mark + "of" + mark + "Invoice", pad("records in group"), "Count"},
      // The marker starts at the 10th character: it does not lie within the first 12.
      {"Weighted1" + mark + "of" + mark + "Amount", pad("Weighted1" + mark + "of" + mark + "Amount"), ""},
  };
  for (const Case& c : cases) {
    // Starts out filled so that the cases expecting an empty aggregate prove that remove_ag clears
    // it when a key has none.
    std::string aggregate = "left over";
    EXPECT_EQ(remove_ag(c.key, aggregate), c.expectedKey) << c.key;
    EXPECT_EQ(aggregate, c.aggregate) << c.key;
  }
}

TEST_F(Conversions, DefaultExtensionsOfOutputTypes) {
  // Longer type names still match: "Word Excel Chart" gives XLS. A bare "Spreadsheet" names no
  // format and gives an empty extension, as does an unknown type.
  const std::pair<const char*, const char*> cases[] = {
      {"Report-Columns", "Rpt"},      {"Spreadsheet-Excel (XLS)", "XLS"}, {"Data-DBF, with memo", "DBF"},
      {"Graph-Bar", "DBF"},           {"Data-Cursor", "Cur"},             {"Browse", "Brw"},
      {"Word Excel Chart", "XLS"},    {"ASCII-DELIMITED (Custom)", "CDL"}, {"Spreadsheet", ""},
      {"Something else", ""}};
  for (const auto& [type, ext] : cases) EXPECT_EQ(rq_dftext(type), ext) << type;
}

TEST_F(Conversions, PictureFunctionClause) {
  // The clause runs from the @ up to the first blank, or to the end when there is no blank. A
  // picture without an @ has no clause.
  EXPECT_EQ(fnExtractPict("@K 999"), "@K");
  EXPECT_EQ(fnExtractPict("@!"), "@!");
  EXPECT_EQ(fnExtractPict("999"), "");
  EXPECT_EQ(fnExtractPict(""), "");
}

TEST_F(Conversions, JoinLevelsStartWhereATableIsNeverSecond) {
  rt::Session& s = rt::session();
  rt::WorkArea& a = s.createTable(dir.file("JOINS.DBF"), {fieldDef("ALIAS1", 'C', 48), fieldDef("ALIAS2", 'C', 48),
                                                          fieldDef("JOINLEVEL", 'N', 3)});
  for (auto [one, two] : {std::pair{"A", "B"}, std::pair{"B", "C"}}) {
    a.appendBlank();
    a.replace("alias1", Value::text(one));
    a.replace("alias2", Value::text(two));
  }
  // A never stands in ALIAS2, so the row A/B gets level 1. B is second in that row, so the row B/C
  // gets 99.
  JOIN_INIT();
  a.goTo(1);
  EXPECT_EQ(a.get("joinlevel").asNumber(), 1);
  a.goTo(2);
  EXPECT_EQ(a.get("joinlevel").asNumber(), 99);
}

// ---- group calculations -------------------------------------------------------------------------------------

class GroupCalcs : public shell::testing::ShellFixture {
 protected:
  // Levels are given from the outermost to the innermost, each with whether it is grouped. Only
  // the key "region" carries an aggregate, so that a test can follow it from srt_agop into
  // cal_fagop.
  void sorts(std::vector<std::pair<const char*, bool>> levels) {
    std::vector<Value> keys, grouped, aggregates;
    for (auto [key, group] : levels) {
      keys.push_back(Value::text(key));
      grouped.push_back(Value::logical(group));
      aggregates.push_back(Value::text(std::string(key) == "region" ? "Sum" : ""));
    }
    model::SavedRows::assignArray("srt_key", keys);
    model::SavedRows::assignArray("srt_grp", grouped);
    model::SavedRows::assignArray("srt_agop", aggregates);
    model::SavedRows::assignSingle("srt_cnt", Value::number(static_cast<double>(levels.size())));
  }
  // Old calculation entries: key and kind; old form entries: key and lines.
  void old(std::vector<std::pair<const char*, const char*>> calcs, std::vector<std::pair<const char*, int>> forms) {
    // Aggregates and weights are filled with blanks to keep the four arrays equally long. A test
    // that needs aggregates must assign cal_fagop again after this call.
    std::vector<Value> key, kind, agg, weight, form, lines;
    for (auto [k, c] : calcs) {
      key.push_back(Value::text(k));
      kind.push_back(Value::text(c));
      agg.push_back(Value::text(""));
      weight.push_back(Value::text(""));
    }
    // The form rows have a count of their own, separate from the calculations. A row with -1 lines
    // opens a group, and the rows after it belong to that group until the next -1.
    for (auto [k, n] : forms) {
      form.push_back(Value::text(k));
      lines.push_back(Value::number(n));
    }
    model::SavedRows::assignArray("cal_key", key);
    model::SavedRows::assignArray("cal_cagop", kind);
    model::SavedRows::assignArray("cal_fagop", agg);
    model::SavedRows::assignArray("cal_weight", weight);
    model::SavedRows::assignSingle("cal_cnt", Value::number(static_cast<double>(calcs.size())));
    model::SavedRows::assignArray("cal_form", form);
    model::SavedRows::assignArray("cal_lines", lines);
    model::SavedRows::assignSingle("cal_formcn", Value::number(static_cast<double>(forms.size())));
  }
  std::vector<std::string> list(const char* a, const char* b, const char* count) {
    model::SavedRows rows(a);
    std::vector<std::string> out;
    // Rows are numbered from 1 and read only up to the saved count, so whatever lies beyond the
    // count in the arrays does not show. A count of 0 gives an empty list.
    for (size_t i = 1, n = static_cast<size_t>(rows.single(count).asNumber()); i <= n; ++i) {
      rt::Value second = rows.at(b, i);
      // Each row becomes "first|second" with trailing blanks removed; a numeric second value is
      // written as a whole number, for example "New Page|1".
      out.push_back(std::string(rt::chars::trimRight(rows.text(a, i))) + "|" +
                    (second.isText() ? std::string(rt::chars::trimRight(second.asString()))
                                     : std::to_string(static_cast<int>(second.asNumber()))));
    }
    return out;
  }
};

TEST_F(GroupCalcs, WithoutGroupsOnlyTheGrandTotalIsLeft) {
  sorts({{"name", false}});
  old({{"name", "Group Break"}, {"amount", "Subtotal"}}, {{"name", -1}, {"New Page", 1}});
  srt_usrcal();
  // The old entries held no grand total, so its heading is added. The amount entry stood under the
  // group "name" and goes with it, and so does that group's page format.
  EXPECT_EQ(list("cal_key", "cal_cagop", "cal_cnt"), std::vector<std::string>{"#Grand Totals#|Group Break"});
  EXPECT_EQ(list("cal_form", "cal_lines", "cal_formcn"), std::vector<std::string>{});
}

TEST_F(GroupCalcs, GroupsComeInnermostFirstWithTheirOldEntries) {
  sorts({{"region", true}, {"city", false}, {"customer", true}});
  old({{"region", "Group Break"},
       {"amount", "Subtotal"},
       {"customer", "Group Break"},
       {"amount", "Average"},
       {"qty", "Count"},
       {"#Grand Totals#", "Group Break"},
       {"amount", "Highest"}},
      {{"region", -1}, {"New Page", 1}, {"customer", -1}, {"Blank Line", 2}, {"Underline", 3}});
  srt_usrcal();
  // The levels run region, city, customer. City is not grouped and drops out, and the other two
  // come back reversed, each followed by the entries that stood under its old heading; the grand
  // total stays last.
  EXPECT_EQ(list("cal_key", "cal_cagop", "cal_cnt"),
            (std::vector<std::string>{"customer|Group Break", "amount|Average", "qty|Count", "region|Group Break",
                                      "amount|Subtotal", "#Grand Totals#|Group Break", "amount|Highest"}));
  // Index 3 is the region heading. The old entries had a blank aggregate, so "Sum" can only come
  // from the sort level.
  EXPECT_EQ(list("cal_key", "cal_fagop", "cal_cnt")[3], "region|Sum");
  EXPECT_EQ(list("cal_form", "cal_lines", "cal_formcn"),
            (std::vector<std::string>{"customer|-1", "Blank Line|2", "Underline|3", "region|-1", "New Page|1"}));
}

TEST_F(GroupCalcs, AGroupKeepsItsOwnEntriesAndTheGrandTotalItsFormat) {
  // Two groups on one item: the Avg group is inner. Old entries of each, keyed by aggregate, and a grand
  // total with a "New Page" format.
  auto old2 = [&](std::vector<std::array<const char*, 3>> calcs, std::vector<std::pair<const char*, int>> forms) {
    std::vector<std::pair<const char*, const char*>> entries;
    std::vector<Value> agg;
    for (auto [k, c, a] : calcs) entries.emplace_back(k, c), agg.push_back(Value::text(a));
    old(entries, forms);
    // Must follow the call to old, which fills this array with blanks.
    model::SavedRows::assignArray("cal_fagop", agg);
  };
  // Unlike sorts, this groups every level and gives each its own aggregate, so one key can appear
  // twice.
  auto groups = [&](std::vector<std::pair<const char*, const char*>> levels) {
    std::vector<Value> keys, grouped, aggregates;
    for (auto [key, agop] : levels) {
      keys.push_back(Value::text(key)), aggregates.push_back(Value::text(agop)), grouped.push_back(Value::logical(true));
    }
    model::SavedRows::assignArray("srt_key", keys);
    model::SavedRows::assignArray("srt_grp", grouped);
    model::SavedRows::assignArray("srt_agop", aggregates);
    model::SavedRows::assignSingle("srt_cnt", Value::number(static_cast<double>(levels.size())));
  };
  // With Sum outside and Avg inside, the Avg entries (qty Average, Blank Line) come first; turning
  // the levels turns the blocks with them. The Min group matches neither aggregate and takes the
  // first block of its key, that of Avg.
  struct Case {
    const char* label;
    std::vector<std::pair<const char*, const char*>> levels;
    std::vector<std::string> calcs, forms;
  } cases[] = {
      {"both groups kept",
       {{"amount", "Sum"}, {"amount", "Avg"}},
       {"amount|Group Break", "qty|Average", "amount|Group Break", "qty|Subtotal", "#Grand Totals#|Group Break",
        "qty|Highest"},
       {"amount|-1", "Blank Line|1", "amount|-1", "New Page|1", "#Grand Totals#|-1", "New Page|1"}},
      {"their order turned",
       {{"amount", "Avg"}, {"amount", "Sum"}},
       {"amount|Group Break", "qty|Subtotal", "amount|Group Break", "qty|Average", "#Grand Totals#|Group Break",
        "qty|Highest"},
       {"amount|-1", "New Page|1", "amount|-1", "Blank Line|1", "#Grand Totals#|-1", "New Page|1"}},
      // A group of an aggregate that had no entries of its own takes those of its key.
      {"a Min group", {{"amount", "Min"}},
       {"amount|Group Break", "qty|Average", "#Grand Totals#|Group Break", "qty|Highest"},
       {"amount|-1", "Blank Line|1", "#Grand Totals#|-1", "New Page|1"}},
      {"no group left", {}, {"#Grand Totals#|Group Break", "qty|Highest"}, {"#Grand Totals#|-1", "New Page|1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The case without groups still has one sort level, only an ungrouped one, so srt_cnt is 1 and
    // not 0.
    if (c.levels.empty())
      sorts({{"amount", false}});
    else
      groups(c.levels);
    // Written anew for each case, because srt_usrcal replaces the arrays it reads. The form rows
    // carry no aggregate: their first "amount" heading belongs to Avg and the second to Sum only
    // through the order of the calculation headings.
    old2({{"amount", "Group Break", "Avg"},
          {"qty", "Average", ""},
          {"amount", "Group Break", "Sum"},
          {"qty", "Subtotal", ""},
          {"#Grand Totals#", "Group Break", ""},
          {"qty", "Highest", ""}},
         {{"amount", -1}, {"Blank Line", 1}, {"amount", -1}, {"New Page", 1}, {"#Grand Totals#", -1}, {"New Page", 1}});
    srt_usrcal();
    EXPECT_EQ(list("cal_key", "cal_cagop", "cal_cnt"), c.calcs);
    EXPECT_EQ(list("cal_form", "cal_lines", "cal_formcn"), c.forms);
  }
}

}  // namespace
}  // namespace maintenance
