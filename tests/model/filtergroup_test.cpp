// The filter value group: the typed view over the current values, line kinds, the operators per type and
// their carry-over, the ask modes and the rules of a sound filter.

#include "model/filtergroup.h"

#include <gtest/gtest.h>

#include <functional>

#include "fixtures.h"
#include "model/crqstfilter.h"
#include "runtime/runtime.h"

namespace model {
namespace {

using namespace model::testing;
using Values = std::vector<rt::Value>;

// Puts arrays and single values straight into the current names and checks how the filter
// functions read, write and judge them. A filter is a set of parallel flt_ arrays, one element per
// line, with flt_cnt telling how many lines are valid; FilterLine is one row across them. Small
// builders make conditions, structural lines and the group bar, from which most tests form tables
// of cases. Tests that touch the names create a runtime of their own, so no value passes from one
// to the next. The last test sends whole saved groups through the checking reader.
void array(const char* name, Values values) {
  rt::Array& a = rt::current().names().dimension(name, values.size());
  for (size_t i = 0; i < values.size(); ++i) a.items()[i] = values[i];
}
// A name that doesn't exist yet is declared private before it is assigned; an existing one just
// gets the new value.
void single(const char* name, rt::Value v) {
  rt::Names& n = rt::current().names();
  if (!n.exists(name)) n.declarePrivate(name);
  n.assign(name, v);
}
// Gives 0 for a missing name and 1 for a single value, so a test can tell an absent array from one
// of length 1.
size_t lengthOf(const char* name) {
  const rt::Variable* v = rt::current().names().find(name);
  return !v ? 0 : v->isArray() ? v->array->size() : 1;
}

// A complete condition by default. Passing an aggregate makes it a group line, which may stand
// only after the bar.
FilterLine cond(const char* key, const char* opr, const char* agop = "") {
  FilterLine l;
  l.key = key, l.negation = "Is", l.opr = opr, l.value = "x", l.modify = "No", l.aggregate = agop;
  return l;
}
// The key stays empty, as it does for OR and parenthesis lines.
FilterLine structural(const char* opr) {
  FilterLine l;
  l.opr = opr;
  return l;
}
FilterLine bar() {
  FilterLine l;
  l.key = kGroupFilterBar;
  return l;
}

// Two lines with arrays of older requests: short flt_mod, flt_rqd, flt_agop and flt_ask.
TEST(FilterGroupTest, ViewReadsShortArraysWithTheirDefaults) {
  struct Case {
    const char* name;
    Values dynamic;  // empty: flt_dynamic absent
    bool text;       // flt_dynamic made of texts instead
    std::optional<bool> wantDynamic2;
  };
  const Case cases[] = {
      {"without flt_dynamic", {}, false, std::nullopt},
      {"logical flt_dynamic", {flag(false), flag(true)}, false, true},
      {"short logical flt_dynamic", {flag(true)}, false, false},
      {"text flt_dynamic is ignored", {text("a"), text("b")}, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new runtime for each case keeps an earlier flt_dynamic from reaching the case that expects
    // none.
    rt::TestRuntime run;
    // The third element lies past flt_cnt, which is 2, and must not appear as a line.
    array("flt_key", {text("Order Date"), text("Amount"), flag(false)});
    array("flt_opr", {text("Before"), text("More Than")});
    array("flt_mod", {text("Val")});
    array("flt_rqd", {flag(false)});
    array("flt_ask", {flag(true)});
    array("flt_agop", {text("Sum")});
    array("flt_vop", {num(3), text("Expr")});  // a mistyped element reads empty
    if (!c.dynamic.empty()) array("flt_dynamic", c.dynamic);
    single("flt_cnt", num(2));
    ASSERT_EQ(filterLines().size(), 2u);
    FilterLine l1 = filterLine(1), l2 = filterLine(2);
    EXPECT_EQ(l1.modify, "Val");
    EXPECT_FALSE(l1.required);
    EXPECT_TRUE(l1.asked);
    EXPECT_EQ(l1.aggregate, "Sum");
    EXPECT_EQ(l1.valueKind, "");
    EXPECT_EQ(l2.key, "Amount");
    EXPECT_EQ(l2.valueKind, "Expr");
    EXPECT_EQ(l2.modify, "Val");  // line 1's
    EXPECT_TRUE(l2.required);
    EXPECT_FALSE(l2.asked);
    EXPECT_EQ(l2.aggregate, "");
    EXPECT_EQ(l2.dynamic, c.wantDynamic2);
    EXPECT_EQ(filterLine(9).key, "");  // past every array: defaults, no error
  }
}

TEST(FilterGroupTest, WritingDimensionsToTheLineCountAndLeavesDynamicAlone) {
  rt::TestRuntime run;
  // Three true elements are put in place first, so an unwanted rewrite by the writer would be
  // noticed.
  array("flt_dynamic", {flag(true), flag(true), flag(true)});
  std::vector<FilterLine> lines = {cond("Order Date", "Before"), structural("OR"), cond("Amount", "Zero")};
  lines[0].asked = true, lines[0].modify = "Val";
  writeFilterLines(lines);
  EXPECT_EQ(filterCount(), 3u);
  EXPECT_EQ(lengthOf("flt_agop"), 3u);
  EXPECT_EQ(lengthOf("flt_dynamic"), 3u);
  for (size_t i = 0; i < lines.size(); ++i) {
    FilterLine back = filterLine(i + 1);
    // The value read back comes from the old flt_dynamic array, while the written lines have none.
    // It is dropped so that the comparison covers the other fields.
    back.dynamic.reset();
    EXPECT_EQ(back, lines[i]) << i;
  }
  EXPECT_TRUE(filterLine(2).dynamic.value());

  // No lines: one element each, flt_cnt 0.
  writeFilterLines({}, true);
  // The second argument makes the writer include flt_dynamic, which shrinks from three true
  // elements to one false.
  EXPECT_EQ(filterCount(), 0u);
  for (const char* n : {"flt_key", "flt_opr", "flt_vop", "flt_dynamic", "flt_ask"})
    EXPECT_EQ(lengthOf(n), 1u) << n;
  EXPECT_FALSE(filterLine(1).dynamic.value());
}

TEST(FilterGroupTest, NewRequestFilterAndSettingsFallbacks) {
  rt::TestRuntime run;
  writeNewRequestFilter("Enter filter criteria for this run");
  EXPECT_EQ(filterCount(), 0u);
  const rt::Variable* vop = rt::current().names().find("flt_vop");
  const rt::Variable* key = rt::current().names().find("flt_key");
  ASSERT_TRUE(vop && key);
  // The two arrays start with different types: flt_vop holds a text and flt_key a logical. Code
  // that reads the first key must therefore check its type before using it as text.
  EXPECT_TRUE(vop->array->at(1).isText());
  EXPECT_EQ(key->array->at(1).type(), rt::Type::Logical);
  FilterSettings s = filterSettings();
  EXPECT_EQ(s.prompt, "Enter filter criteria for this run");
  EXPECT_FALSE(s.distinct || s.advancedRuntime || s.allowAdd || s.allowDelete);

  rt::TestRuntime other;  // nothing written: the described fallbacks, a mistyped value too
  // The text is not taken for a yes: a value of the wrong type counts as missing and gives the
  // fallback, false.
  single("flt_distin", text("yes"));
  single("flt_advadd", flag(true));
  FilterSettings d = filterSettings();
  EXPECT_FALSE(d.distinct);
  EXPECT_TRUE(d.allowAdd);
  EXPECT_EQ(d.runtimeHelp, "");
}

TEST(FilterGroupTest, LineKinds) {
  struct Case {
    const char* key;
    const char* opr;
    bool afterBar;
    FilterLineKind want;
  };
  // OR is recognised in any case and with blanks around it, but ORDER beside a key is an ordinary
  // condition. The same Order Date line is a record or a group condition depending only on whether
  // the bar came before it, and Ignore sets a line aside whatever its key.
  const Case cases[] = {
      {"", "OR", false, FilterLineKind::Or},
      {"", " or ", false, FilterLineKind::Or},
      {"", "Or ", true, FilterLineKind::Or},
      {"", "((", false, FilterLineKind::OpenParen},
      {"", ")", false, FilterLineKind::CloseParen},
      {"*Group Filter Bar*   ", "", false, FilterLineKind::GroupBar},
      {"Order Date", "Before", false, FilterLineKind::RecordCondition},
      {"Order Date", "Before", true, FilterLineKind::GroupCondition},
      {"Order Date", "Ignore", false, FilterLineKind::Ignored},
      {"Order Date", "ORDER", false, FilterLineKind::RecordCondition},
  };
  for (const Case& c : cases)
    EXPECT_EQ(filterLineKind(c.key, c.opr, c.afterBar), c.want) << c.key << "|" << c.opr;
  // Depth is the number of parentheses in the operator, so one line can open or close several
  // levels.
  EXPECT_EQ(parenDepth("(("), 2u);
  EXPECT_EQ(parenDepth(")))"), 3u);
  // Both spellings, with and without the colon, count as the list operator. A shorter text or a
  // leading blank does not match.
  for (const auto& [opr, list] : {std::pair{"In the List:", true}, std::pair{"In the List", true},
                                  std::pair{"In the", false}, std::pair{" In the List:", false}})
    EXPECT_EQ(isListOperator(opr), list) << opr;
}

TEST(FilterGroupTest, ClassicOfferingPerTypeAndFlags) {
  using S = std::vector<std::string>;
  const S chars = {"Like",  "Exactly Like", "Before",       "Before or =", "= or After",
                   "After", "Between",      "In the List:", "Contains"};
  const S numbers = {"Equal to",  "Less Than", "Less or = to", "More or = to",
                     "More Than", "Between",   "In the List:"};
  // The list is taken by value, so the additions for one case don't leak into the shared base
  // lists.
  auto plus = [](S s, std::initializer_list<const char*> more) {
    for (const char* m : more) s.push_back(m);
    return s;
  };
  struct Case {
    char type;
    bool empty, nulls;
    S want;
  };
  // The two flags add the empty test and then Null after the base list. The word for empty depends
  // on the type: Blank for texts, Empty for dates, Zero for numbers. A logical offers Equal to and
  // ignores both flags, and the type G gets the numeric list.
  const Case cases[] = {
      {'C', false, false, chars},
      {'M', true, true, plus(chars, {"Blank", "Null"})},
      {'C', false, true, plus(chars, {"Null"})},
      {'D',
       true,
       false,
       {"Equal to", "Before", "On or Before", "On or After", "After", "Between", "In the List:", "Empty"}},
      {'N', true, true, plus(numbers, {"Zero", "Null"})},
      {'N', true, false, plus(numbers, {"Zero"})},  // a count line
      {'L', true, true, {"Equal to"}},
      {'G', false, false, numbers},
  };
  for (const Case& c : cases) EXPECT_EQ(classicOperators(c.type, c.empty, c.nulls), c.want) << c.type;
  // The stored spelling need not be exact: Contain passes for Contains, and a different case is
  // accepted. An operator whose flag is off, like Null below, doesn't fit.
  EXPECT_TRUE(classicOperatorFits("Contain", 'C', false, false));
  EXPECT_TRUE(classicOperatorFits("Equal To", 'L', false, false));
  EXPECT_FALSE(classicOperatorFits("Null", 'C', true, false));
}

TEST(FilterGroupTest, CarryOverToTargetType) {
  struct Case {
    const char* stored;
    char type;
    bool empty;
    std::optional<std::string> want;
  };
  // Each operator is turned into the nearest one of the target type: Before becomes Less Than for
  // a number, and More Than becomes After for a date. Null turns into the type's empty test, so
  // with that test unavailable there is nothing to carry over and the result has no value. Between
  // exists everywhere and stays.
  const Case cases[] = {
      {"Before", 'N', true, "Less Than"},
      {"Before or =", 'N', true, "Less or = to"},
      {"Less or = to", 'D', true, "On or Before"},
      {"On or After", 'C', true, "= or After"},
      {"More or = to", 'C', true, "= or After"},
      {"Like", 'N', true, "Equal to"},
      {"Equal to", 'C', true, "Like"},
      {"More Than", 'D', true, "After"},
      {"Blank", 'N', true, "Zero"},
      {"Zero", 'T', true, "Empty"},
      {"Null", 'C', true, "Blank"},
      {"Null", 'N', false, std::nullopt},
      {"Between", 'N', true, "Between"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(carriedOperator(c.stored, c.type, c.empty), c.want) << c.stored << c.type;
}

TEST(FilterGroupTest, AskModesBothWaysAndModifyRules) {
  // Turning each mode into its three fields and back must give the same mode, otherwise a saved
  // line would reopen with a different one.
  for (AskMode m : {AskMode::EntryRequired, AskMode::IgnoreIfBlank, AskMode::PromptIfEmpty, AskMode::AnyPart,
                    AskMode::Nothing}) {
    AskFields f = askFields(m);
    EXPECT_EQ(askMode(f.modify, f.required, f.promptIfEmpty), m) << askModeCaption(m);
  }
  EXPECT_EQ(askMode("Val", true, true), AskMode::EntryRequired);  // required is tested before the prompt
  // The prompt flag alone makes no mode; without a modify word the answer is Nothing.
  EXPECT_EQ(askMode("", false, true), AskMode::Nothing);
  EXPECT_STREQ(askTextWord(false, true), "lb_raskigtxt");
  EXPECT_STREQ(askTextWord(true, false), "lb_asktxt");

  struct Case {
    const char* modify;
    bool asked, classicSave;
    const char* want;
  };
  // Asking raises No to Val, and no longer asking lowers Val to No. Yes stands in the cases tried,
  // and the last two rows show the same rule under a classic save.
  const Case cases[] = {
      {"No", true, false, "Val"}, {"Yes", true, false, "Yes"}, {"Val", false, false, "No"},
      {"Val", false, true, "No"}, {"Yes", false, true, "Yes"}, {"No", true, true, "Val"},
  };
  for (const Case& c : cases) EXPECT_EQ(modifyAfterAsk(c.modify, c.asked, c.classicSave), c.want) << c.modify;
}

TEST(FilterGroupTest, InvariantsReportTheirOwnRule) {
  FilterLine a = cond("Region", "Like"), b = cond("Amount", "More Than"),
             g = cond("Amount", "More Than", "Sum");
  FilterLine orLine = structural("OR"), open = structural("(("), close = structural("))");
  struct Case {
    const char* name;
    std::vector<FilterLine> lines;
    const char* wantStart;  // nullptr: sound
  };
  // Each unsound list is built to break the rule it names, and only the start of the message is
  // compared, so the rest of the wording can change. The sound list opens two levels with one line
  // and closes both before the bar. In the case left open at the bar, one of the two levels is
  // closed and one remains.
  const Case cases[] = {
      {"sound", {open, a, orLine, b, close, bar(), g}, nullptr},
      {"group only", {bar(), g}, nullptr},
      {"bar twice", {a, bar(), g, bar(), g}, "The group bar stands twice"},
      {"bar without group lines", {a, bar()}, "The group bar stands without"},
      {"record line after bar", {bar(), g, a}, "A record line stands after"},
      {"group line before bar", {g}, "A group line stands before"},
      {"OR first", {orLine, a}, "An OR line stands first"},
      {"OR last before bar", {a, orLine, bar(), g}, "An OR line stands last"},
      {"OR next to OR", {a, orLine, orLine, b}, "Two OR lines"},
      {"( then OR", {a, structural("("), orLine, b, structural(")")}, "An OR line follows an opening"},
      {"OR then )", {structural("("), a, orLine, structural(")"), b}, "A closing parenthesis follows an OR"},
      {"empty pair", {structural("("), structural(")"), a}, "A pair of parentheses is empty"},
      {"open at the bar",
       {open, a, structural(")"), bar(), g},
       "A parenthesis is still open at the group bar"},
      {"close without open", {a, structural(")")}, "A closing parenthesis has no opening"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto broken = brokenFilterRule(c.lines);
    if (!c.wantStart) {
      EXPECT_FALSE(broken) << *broken;
    } else {
      // The message is read on the next line, so the test must stop here if there is none.
      ASSERT_TRUE(broken);
      // Searching backwards from position 0 can only match at the very start, which makes this a
      // test for the beginning of the text.
      EXPECT_EQ(broken->rfind(c.wantStart, 0), 0u) << *broken;
    }
  }

  rt::TestRuntime run;
  writeFilterLines({a, orLine, b});
  EXPECT_FALSE(brokenFilterGroupRule());
  // The lines themselves remain sound. Only flt_ask is cut from three elements to one, so the
  // complaint must be about the arrays and name this one.
  array("flt_ask", {flag(false)});
  auto shortArrays = brokenFilterGroupRule();
  ASSERT_TRUE(shortArrays);
  EXPECT_NE(shortArrays->find("flt_ask"), std::string::npos);
  EXPECT_EQ(lengthOf("flt_ask"), 1u);  // the check changes nothing
}

// A group from outside is taken whole or not at all.
TEST(FilterGroupTest, CheckedReaderRefusesWhatTheProgramNeverWrites) {
  // The group is written in a frame of its own, so that nothing of it stays in the current values.
  auto groupOf = [](const std::function<void()>& change) {
    rt::Names& n = rt::current().names();
    // The frame ends when the lambda returns, after the group has been saved, and takes the
    // written names with it.
    auto frame = n.pushFrame();
    writeFilterLines({cond("Region", "Like")});
    // The change is applied to an otherwise sound single line, so a refusal can be put down to
    // that change.
    change();
    return n.saveGroup("*");
  };
  // Returns a function to be run later inside the group's frame; name and value are captured by
  // copy because the call that received them has ended by then.
  auto setAt = [](const char* name, rt::Value v) {
    return [name, v] { rt::current().names().dimension(name, 1).at(1) = v; };
  };
  auto set = [](const char* name, rt::Value v) { return [name, v] { single(name, v); }; };
  FilterGroupRights rights;
  // Region is the one item allowed, so Salary stands for an item that exists outside these rights.
  rights.filterableItem = [](std::string_view key) { return key == "Region"; };
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* wantPart;  // nullptr: taken
  };
  const Case cases[] = {
      {"sound", [] {}, nullptr},
      {"security level", set("vx_seclvl", text("*")), "VX_SECLVL"},
      {"outside the family", set("fld_cnt", num(1)), "FLD_CNT"},
      {"unknown item", setAt("flt_key", text("Salary")), "Salary"},
      {"unknown operator", setAt("flt_opr", text("DROP")), "DROP"},
      {"unknown value kind", setAt("flt_vop", text("Shell")), "Shell"},
      {"expression without the right", setAt("flt_vop", text("Expr")), "expressions"},
      {"text count", set("flt_cnt", text("1")), "FLT_CNT"},
      {"count beyond the arrays", set("flt_cnt", num(1e9)), "fewer elements"},
      {"a line past the count",
       [] {
         // The key array grows to two while flt_cnt remains 1. A line beyond the count is refused,
         // not silently passed over.
         rt::Array& keys = rt::current().names().dimension("flt_key", 2);
         keys.at(2) = text("Salary");
       },
       "past flt_cnt"},
      {"open parenthesis",
       [=] {
         // An empty key with an opening parenthesis turns the only line into a structural one that
         // nothing closes.
         setAt("flt_key", text(""))();
         setAt("flt_opr", text("("))();
       },
       "open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::TestRuntime run;
    rt::Names& cur = rt::current().names();
    // The group is saved before vx_seclvl exists in this runtime, so the level gets into it only
    // in the case that sets it there.
    std::string memo = groupOf(c.change);
    cur.declarePrivate("vx_seclvl");
    cur.assign("vx_seclvl", text("1"));
    auto why = readCheckedFilterGroup(memo, rights);
    if (!c.wantPart) {
      EXPECT_FALSE(why) << *why;
      EXPECT_EQ(filterLine(1).key, "Region");
    } else {
      ASSERT_TRUE(why);
      EXPECT_NE(why->find(c.wantPart), std::string::npos) << *why;
      // After a refusal no part of the group may be left in the current values, not even the
      // arrays that were in order.
      EXPECT_FALSE(cur.exists("flt_key"));
      // The level set by the program must survive; a group that brings its own is refused before
      // it can replace it.
      EXPECT_EQ(cur.value("vx_seclvl").asString(), "1");
    }
  }
  rights.expressions = true;
  rt::TestRuntime run;
  // The same group that was refused above is taken once the right to use expressions is granted.
  EXPECT_FALSE(readCheckedFilterGroup(groupOf(setAt("flt_vop", text("Expr"))), rights));
  std::string damaged = groupOf([] {});
  // Flipping one bit in the middle of a group that would otherwise be taken must be enough to have
  // it refused.
  damaged[damaged.size() / 2] ^= 0x01;
  // The read that succeeded has left flt_key in the earlier runtime, so a new one is needed to
  // show that the damaged group restores nothing.
  rt::TestRuntime other;
  auto why = readCheckedFilterGroup(damaged, rights);
  ASSERT_TRUE(why);
  EXPECT_FALSE(rt::current().names().exists("flt_key")) << *why;
}

}  // namespace
}  // namespace model
