// The character, lookup and Between controls without a screen: which filter line a box on the prompt
// checks, the lookup box's right-click, and the text a Between holder stores.

#include "editor/ask/charcontrols.h"

#include <gtest/gtest.h>

#include "askfixture.h"
#include "editor/ask/lookupval.h"
#include "editor/ask/vxaskrun.h"
#include "query/ditem.h"
#include "runtime/expr/format.h"
#include "runtime/value/date.h"
#include "shell/tochar.h"

namespace editor {
namespace {

using rt::Value;

// Each test runs with an empty lookup runner unless it sets its own. The setter hands back the
// former runner, which the destructor puts back so that a test's runner does not reach the next
// test.
class CharControlsTest : public testing::AskFixture {
 protected:
  CharControlsTest() : valueWindow_(setLookupValRunner({})) {}
  ~CharControlsTest() override { setLookupValRunner(valueWindow_); }
  LookupValRunner valueWindow_;
  // The rule goes into the record that find_rpt_ditem() leaves current in Rpt_Ditem, so the find
  // has to come first. The selected work area is noted before and selected again after, since
  // callers go on using the session. A failed find returns from this helper but does not stop the
  // test that called it.
  void when(const char* item, const char* expression) {
    rt::Session& s = rt::session();
    const int former = s.selected();
    ASSERT_TRUE(query::find_rpt_ditem(item));
    s.find("Rpt_Ditem")->replace("rdi_when", Value::text(expression));
    s.select(former);
  }
};

TEST_F(CharControlsTest, ABoxOnThePromptRunsTheWhenRuleOfTheLineAtItsRecordedPlace) {
  // The first line's rule is false and the third's is true, so the answer of when() shows which of
  // the two lines the box used.
  lines({{"Region", "Like"}, {"Ordered", "Equal"}, {"Code", "Like"}});
  when("Region", ".F.");
  when("Ordered", ".F.");
  when("Code", ".T.");
  AskPrompt prompt;
  ASSERT_TRUE(prompt.build());
  CharBox box;
  box.cFormType = "RUNTIME";
  box.name = "txtCode";
  // Unrecorded, a box that is not named after its line counts as the first line's.
  EXPECT_EQ(box.line(), 1u);
  EXPECT_FALSE(box.when());
  // The place is recorded in capitals while the box is called txtCode, so names must match
  // whatever their case.
  recordAskPlace("TXTCODE", 3);
  EXPECT_EQ(box.line(), 3u);
  EXPECT_TRUE(box.when());
  // The same box now answers false, which shows that the rule is read again at each call and not
  // kept from the first.
  when("Code", ".F.");
  EXPECT_FALSE(box.when());
  clearAskPlaces();
  box.name = "AAROBJ3";
  EXPECT_EQ(box.line(), 3u);
}

TEST_F(CharControlsTest, ABetweenHolderStoresBothHalvesJoinedSoThatTheyComeBackApart) {
  set("flt_val", Value::text(""));
  // Two elements, because the pairs are stored in the second one.
  t->names().dimension("flt_val", 2);
  // An empty date is written as dtoc() writes it under the current settings, so the expected text
  // is not spelled out here.
  const std::string empty = rt::dtoc(0, t->sets());
  struct Case {
    Value first, second;
    std::string stored;
  };
  // Plain halves are joined bare. A half with a double quote in it is wrapped in single quotes,
  // and a half with a comma in double quotes, since a bare "Smith, J" would split into two pieces
  // and give three in all.
  const std::vector<Case> cases = {
      {Value::date(rt::julianFromYmd(2026, 1, 31)), Value::date(rt::julianFromYmd(2026, 12, 1)),
       "01/31/2026,12/01/2026"},
      {Value::date(0), Value::date(rt::julianFromYmd(2026, 12, 1)), empty + ",12/01/2026"},
      {Value::text("v1"), Value::text("v2"), "v1,v2"},
      {Value::text("O\"Brien"), Value::text("Smith, J"), "'O\"Brien',\"Smith, J\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string a = betweenHalfText(c.first), b = betweenHalfText(c.second);
    EXPECT_EQ(storeBetween("flt_val[2]", a, b), c.stored);
    EXPECT_EQ(textOf("flt_val", 2), c.stored);
    // The value rules and the query split it into the two halves as they were.
    const auto pieces = shell::splitFilterList(c.stored);
    ASSERT_EQ(pieces.size(), 2u);
    // The quotes added for storing must be gone again here, so the piece is compared with the half
    // as it was before joining.
    EXPECT_EQ(shell::filterPieceText(pieces[0]), a);
    EXPECT_EQ(shell::filterPieceText(pieces[1]), b);
  }
}

TEST_F(CharControlsTest, TheRightClickHidesTheHostAndStoresOnlyAnOkAnswer) {
  lines({{"Region", "Like"}});
  model::testing::makeTable(dir.file("COLOURS.DBF"), "COLOURS", {model::testing::field("NAME", 'C', 12)},
                            {{{"NAME", Value::text("Red")}}, {{"NAME", Value::text("Blue")}}});
  CharBox box;
  box.ControlSource = "flt_val[1]";
  std::vector<std::string> steps;
  auto hide = [&] { steps.push_back("hide"); };
  auto show = [&] { steps.push_back("show"); };
  struct Case {
    const char* name;
    LookupBoxSettings settings;
    std::function<void(LookupValForm&)> act;
    bool stored;
    std::string value;
  };
  // The order matters: the first case stores Red, and the next two expect to find that same Red
  // untouched. An empty first element would not show whether a cancelled answer had overwritten
  // anything.
  const std::vector<Case> cases = {
      {"a pick", {"COLOURS", "NAME"}, [](LookupValForm& f) {
         f.pick(1);
         f.ok();
       }, true, "Red"},
      {"Cancel", {"COLOURS", "NAME"}, [](LookupValForm& f) { f.cancel(); }, false, "Red"},
      {"a refused table", {"", "NAME"}, [](LookupValForm& f) { f.ok(); }, false, "Red"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    steps.clear();
    setLookupValRunner([&](LookupValForm& f) {
      steps.push_back("dialog");
      c.act(f);
    });
    EXPECT_EQ(lookupRightClick(box, c.settings, hide, show), c.stored);
    EXPECT_EQ(textOf("flt_val", 1), c.value);
    // Hiding must come before anything else and showing after everything else, also when the
    // answer is Cancel or the table is refused, or the host would stay hidden.
    EXPECT_EQ(steps.front(), "hide");
    EXPECT_EQ(steps.back(), "show");
  }
}

}  // namespace
}  // namespace editor
