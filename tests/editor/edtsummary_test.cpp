// The summary texts: filter lines in the collapsed and the full form, sort levels, and the label sample,
// each over a small data dictionary.

#include "editor/edtsummary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editingfixture.h"
#include "editor/requestvalues.h"
#include "runtime/expr/chars.h"

namespace editor {
namespace {

using namespace editor::testing;
using model::testing::fieldsOf;
using model::testing::flag;
using model::testing::makeTable;
using model::testing::text;

// One filter line; an empty operator of a parenthesis or OR line leaves the rest empty.
struct Line {
  // Cases fill these by position, so the order of the members matters: in {"Make", "Equal to",
  // "UPPER(x)", "", "Expr"} the fifth text is vop. The defaults let a plain line stop after val.
  std::string key, opr, val, dval = {}, vop = {}, agop = {};
  bool ask = false, rqd = false;
};

// The marks are multi-byte UTF-8 characters, so they are repeated as strings; the fill constructor
// of std::string could repeat just a single byte.
std::string times(const std::string& mark, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += mark;
  return out;
}
// Pads by characters, not bytes, so a text with a multi-byte mark gets the right number of blanks.
// The text must not be longer than width: the subtraction is unsigned and would wrap to a huge
// count.
std::string padded(const std::string& s, size_t width = kFilterTextWidth) {
  return s + std::string(width - rt::chars::count(s), ' ');
}

class SummaryTest : public EditingFixture {
 protected:
  // The marks are held in named values rather than fixed in the texts, so the tests below can
  // expect these very characters in the bars and arrows.
  SummaryTest() {
    for (auto [name, mark] : std::vector<std::pair<const char*, const char*>>{{"gf_snglbar", "─"},
                                                                              {"gf_dblbar", "═"},
                                                                              {"gf_psnglbar", "—"},
                                                                              {"gf_pdblbar", "—"},
                                                                              {"gf_dnarrow", "↓"},
                                                                              {"gf_uparrow", "↑"}})
      set(name, text(mark));
    auto item = [](const char* name, const char* type, const char* sample, bool subquery = false,
                   bool values = true) {
      return Row{{"rdi_name", text(name)},          {"rdi_fldtyp", text(type)},     {"rdi_sample", Value::memo(sample)},
                 {"rdi_subqry", flag(subquery)}, {"rdi_fltval", flag(values)}};
    };
    // Each row serves a kind of case: Make and Price carry samples and values, Dealers is marked
    // as a subquery, and Photo is marked as having no filter values, so its line ends after the
    // name.
    makeTable(dir.file("ditem.dbf"), "Rpt_Ditem", fieldsOf(systables::dataItemTable()),
              {item("Make", "C", "Ford "), item("Price", "N", "12000"), item("Dealers", "C", "", true),
               item("Photo", "G", "", false, false)});
  }

  // Turns the lines into the parallel flt_ arrays plus flt_cnt, one element per line at the same
  // index. The arrays are read after this function has returned, so nothing the tests need may
  // hang on the local v.
  void filters(const std::vector<Line>& lines) {
    RequestValues v;
    std::vector<Value> key, opr, val, dval, vop, agop, notw, ask, rqd;
    for (const Line& l : lines) {
      key.push_back(text(l.key.c_str()));
      opr.push_back(text(l.opr.c_str()));
      val.push_back(text(l.val.c_str()));
      dval.push_back(text(l.dval.c_str()));
      vop.push_back(text(l.vop.c_str()));
      agop.push_back(text(l.agop.c_str()));
      // No case negates a line; the empty text keeps flt_not as long as the other arrays.
      notw.push_back(text(""));
      ask.push_back(flag(l.ask));
      rqd.push_back(flag(l.rqd));
    }
    // The pairs hold pointers to the vectors above, so the list gives the names without copying
    // the values. An empty list of lines yields empty arrays and a count of 0.
    for (auto& [name, values] : std::vector<std::pair<const char*, std::vector<Value>*>>{
             {"flt_key", &key}, {"flt_opr", &opr}, {"flt_val", &val}, {"flt_dval", &dval}, {"flt_vop", &vop},
             {"flt_agop", &agop}, {"flt_not", &notw}, {"flt_ask", &ask}, {"flt_rqd", &rqd}})
      v.setArray(name, *values);
    set("flt_cnt", Value::number(static_cast<double>(lines.size())));
  }
};

TEST_F(SummaryTest, FilterLines) {
  // The opening, closing and OR lines carry their mark in the operator and have no key, which is
  // how they differ from an item line.
  const Line open{"", "(", ""}, close{"", ")", ""}, orLine{"", "OR", ""};
  const Line ford{"Make", "Equal to", "Ford"};
  struct Case {
    const char* what;
    std::vector<Line> lines;
    int line;
    bool full;
    std::string shown;
  };
  // 19 bars, 4 characters for " OR " and 20 bars make 43, so the odd bar goes to the right. The
  // collapsed form has 11 + 4 + 11 = 26.
  const std::string orFull = times("─", 19) + " OR " + times("─", 20);
  const std::string orCollapsed = times("—", 11) + " OR " + times("—", 11);
  // The middle text is 19 characters, so 12 + 19 + 12 gives 43, the same length as the full OR
  // line. Collapsed it is 8 + 17 + 9 = 34, again with the odd mark on the right.
  const std::string barFull = times("═", 12) + " ↓ Group Filters ↓ " + times("═", 12);
  const std::string barCollapsed = times("—", 8) + " (Group Filters) " + times("—", 9);
  const Line bar{"*Group Filter Bar*", "", ""};
  // The line number counts what is displayed, not the stored lines. For open, ford, close, OR,
  // ford the collapsed form shows the folded group as 1, the OR as 2 and the last item as 3,
  // whereas the full form gives the parentheses lines of their own.
  const std::vector<Case> cases = {
      {"parentheses fold into the line", {open, ford, close}, 1, false, "(Make  Equal to Ford)"},
      {"nothing after the folded line", {open, ford, close}, 2, false, ""},
      {"full form: the opening line", {open, ford, close}, 1, true, "("},
      {"full form: the item", {open, ford, close}, 2, true, padded("Make  Equal to Ford")},
      {"full form: the closing line", {open, ford, close}, 3, true, ")"},
      {"the line after a folded group", {open, ford, close, orLine, ford}, 3, false, padded("Make  Equal to Ford")},
      {"OR, full", {ford, orLine, ford}, 2, true, orFull},
      {"OR, collapsed", {ford, {"", " or ", ""}, ford}, 2, false, orCollapsed},
      {"group bar, full", {ford, bar, ford}, 2, true, barFull},
      {"group bar, collapsed", {ford, bar, ford}, 2, false, barCollapsed},
      {"a number trimmed", {{"Price", "Greater than", "  12000  "}}, 1, true, padded("Price  Greater than 12000")},
      {"a text cut to 22", {{"Make", "Equal to", "  Abcdefghijklmnopqrstuvwxyz"}}, 1, true,
       padded("Make  Equal to   Abcdefghijklmnopqrst")},
      {"the display value", {{"Make", "Equal to", "FORD", "Ford"}}, 1, true, padded("Make  Equal to Ford")},
      {"a list shows its values", {{"Make", "In the list", "FORD,AUDI", "2 makes"}}, 1, true,
       padded("Make  In the list FORD,AUDI")},
      {"asked, required", {{"Make", "Equal to", "", "", "", "", true, true}}, 1, false,
       padded("Make  Equal to  (ask at runtime)")},
      {"asked, optional", {{"Make", "Equal to", "Ford", "", "", "", true, false}}, 1, false,
       padded("Make  Equal to Ford (ask [optional])")},
      {"asked, full form", {{"Make", "Equal to", "Ford", "", "", "", true, true}}, 1, true,
       padded("Make  Equal to Ford")},
      {"an expression", {{"Make", "Equal to", "UPPER(x)", "", "Expr"}}, 1, false, padded("Make  Equal to (UPPER(x))")},
      {"a subquery item", {{"Dealers", "Exists", ""}}, 1, true, padded("Dealers  (Subquery)")},
      {"an item without values", {{"Photo", "Is empty", ""}}, 1, true, padded("Photo  ")},
      {"beyond the lines", {ford}, 2, true, ""},
  };
  for (const Case& c : cases) {
    // Names the failing row, since the cases share the same assertions.
    SCOPED_TRACE(c.what);
    filters(c.lines);
    const std::string shown = edt_dspflt(c.line, c.full);
    EXPECT_EQ(shown, c.shown);
    // Adds the two lengths in characters to a failure, which tells a padding error from a wrong
    // text; trailing blanks are hard to see in the strings themselves.
    EXPECT_EQ(rt::chars::count(shown), rt::chars::count(c.shown));
  }
}

TEST_F(SummaryTest, NoFilterLines) {
  filters({});
  rt::session().createCursor("VX_FILTERS", fieldsOf(systables::dataItemTable()));
  EXPECT_EQ(edt_dspflt(1, false), "");
  EXPECT_EQ(edt_dspflt(2, false), "(There are no filterable data items.)");
  EXPECT_EQ(edt_dspflt(3, false), std::string(kFilterTextWidth, ' '));
  rt::session().byAlias("VX_FILTERS").appendBlank();
  EXPECT_EQ(edt_dspflt(2, true), "");
}

TEST_F(SummaryTest, SortLevels) {
  // The five arrays run in parallel, one element per sort level. Levels 1 to 4 cover the four
  // pairings of group flag and option: both, group alone, option alone, neither.
  RequestValues v;
  v.setArray("srt_key", {text("Make"), text("Price"), text("Model"), text("Region"), text("Dealer")});
  v.setArray("srt_agop", {text(""), text(""), text(""), text(""), text("")});
  v.setArray("srt_ord", {text("A"), text("D"), text("A"), text("A"), text("A")});
  v.setArray("srt_grp", {flag(true), flag(true), flag(false), flag(false), flag(false)});
  v.setArray("srt_opt", {text("CAL,"), text(""), text("FORM"), text(""), text("")});
  set("srt_cnt", Value::number(5));
  // The width depends on the level: 29 characters for level 1 but 25 for level 5.
  EXPECT_EQ(edt_dspsrt(1), padded("Make", 29));
  EXPECT_EQ(edt_dspsrt(5), padded("Dealer", 25));
  // Order A shows the up arrow and D the down arrow, with a blank after it.
  EXPECT_EQ(edt_dsparrow(1), "↑ ");
  EXPECT_EQ(edt_dsparrow(2), "↓ ");
  EXPECT_EQ(edt_dspgrp(1), "Grp & Op");
  EXPECT_EQ(edt_dspgrp(2), "Grp");
  // Level 3 has an option but no group, and the text keeps the leading blank and ampersand.
  EXPECT_EQ(edt_dspgrp(3), " & Op");
  EXPECT_EQ(edt_dspgrp(4), "");
  set("srt_cnt", Value::number(1));
  // The arrays still hold five levels; lowering srt_cnt to 1 is enough to make level 2 absent. It
  // then gives 28 blanks, a single blank for the arrow and no group text.
  EXPECT_EQ(edt_dspsrt(2), std::string(28, ' '));
  EXPECT_EQ(edt_dsparrow(2), " ");
  EXPECT_EQ(edt_dspgrp(2), "");
}

TEST_F(SummaryTest, LabelSample) {
  RequestValues v;
  // The second key is a quoted text holding one blank rather than an item name, and Colour is not
  // in the dictionary.
  v.setArray("fld_key", {text("Make"), text("\" \""), text("Price"), text("Colour"), text("\"Dear\""),
                         text("Make")});
  v.setArray("fld_line", {Value::number(1), Value::number(1), Value::number(1), Value::number(2),
                          Value::number(9), Value::number(3)});
  set("fld_cnt", Value::number(6));
  rt::Array sample(8, 0);
  sample.fill(text(""));
  edt_lblsmpl(sample);
  // One blank stands between the two samples, although both the stored "Ford " and the quoted key
  // contain one.
  EXPECT_EQ(sample.at(1).asString(), "Ford 12000");
  EXPECT_EQ(sample.at(2).asString(), "(Can't find data item!)");
  // The items stop at the first whose line lies beyond the sample.
  EXPECT_EQ(sample.at(3).asString(), "");
}

}  // namespace
}  // namespace editor
