// The structure checks of the classic filter list: the OR clean-up, the multi-use item check and the
// parenthesis check, each as a table of rows before and after, with the message shown and the line made
// current when a check refuses.

#include "editor/filters/filterchecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filterlistfixture.h"

namespace editor::testing {
namespace {

using L = FilterListValues;
using Tokens = std::vector<std::string>;

// Puts short token rows into the shared filter list, runs a check on it and compares the rows,
// message and current line left behind. In the rows, | parts the Detail lines from the Group lines
// and counts as a line itself; lines are numbered from 1. The checks repair the list in place, so
// a test that runs several of them depends on what the one before left.
class FilterChecksTest : public FilterListFixture {
 protected:
  // A check run over these rows from the first line, with no message shown before.
  bool check(const Tokens& rows, bool (*run)()) {
    // expectMessage accepts one message at most, so those of the case before must go first.
    host->clearShown();
    put(rows);
    L::setPos(1);
    return run();
  }
  // No message, or exactly one that holds `part`.
  void expectMessage(const std::string& part) const {
    if (part.empty()) {
      EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
      return;
    }
    // This has to be fatal: with no message, the next line would read past the end of the vector.
    ASSERT_EQ(messages().size(), 1u) << ::testing::PrintToString(messages());
    EXPECT_NE(messages()[0].find(part), std::string::npos) << messages()[0];
  }
};

TEST_F(FilterChecksTest, TheOrCleanUpRemovesOrLinesThatJoinNothing) {
  struct Case {
    Tokens before, after;
  };
  const std::vector<Case> cases = {
      {{"A", "OR", "OR", "B"}, {"A", "OR", "B"}},
      {{"OR", "OR", "OR"}, {}},
      {{"OR", "A", "OR"}, {"A"}},
      {{"A", "OR", "|", "G1"}, {"A", "|", "G1"}},
      {{"A", "|", "OR", "G1"}, {"A", "|", "G1"}},
      {{"|", "OR", "G1", "OR", "OR", "G2"}, {"|", "G1", "OR", "G2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.before));
    put(c.before);
    EXPECT_TRUE(flt_chk_or());
    EXPECT_EQ(tokens(), c.after);
    EXPECT_EQ(L::cnt(), c.after.size());
  }
}

TEST_F(FilterChecksTest, TheOrCleanUpRunTwiceKeepsTheOrBetweenGroupLines) {
  put({"A", "OR", "OR", "B", "|", "G1", "OR", "G2"});
  flt_chk_or();
  EXPECT_EQ(L::grpPos(), 4u);
  flt_chk_or();
  EXPECT_EQ(tokens(), (Tokens{"A", "OR", "B", "|", "G1", "OR", "G2"}));
  EXPECT_EQ(L::grpPos(), 4u);
}

TEST_F(FilterChecksTest, TheParenthesisCheckRepairsOrRefusesTheStructure) {
  struct Case {
    Tokens before, after;
    bool passes;
    std::string message;  // a part of the one message shown, or empty for none
    size_t current = 0;   // the line made current when refused
  };
  // In the second case (( opens two levels in one row and the first ) closes an empty inner one,
  // so a single ( is left. Nested empty pairs vanish together, since removing one leaves another
  // empty pair. An unmatched ) becomes the current line itself, while an unclosed ( makes the last
  // line of its section current: 2 in the Detail, 4 in the Group.
  const std::vector<Case> cases = {
      {{"(", ")"}, {}, true, ""},
      {{"((", ")", "A", ")"}, {"(", "A", ")"}, true, ""},
      {{"(", "(", "(", ")", ")", ")"}, {}, true, ""},
      {{"(", "OR", "A", ")"}, {"OR", "(", "A", ")"}, true, " OR  moved in front of  ("},
      {{"(", "A", "OR", ")", "B"}, {"(", "A", ")", "OR", "B"}, true, " )  moved in front of  OR"},
      {{")", "A", "("}, {")", "A", "("}, false, "Mismatched parenthesis in the Detail", 1},
      {{"A", "|", "G1", ")"}, {"A", "|", "G1", ")"}, false, "Mismatched parenthesis in the Group", 4},
      {{"(", "A", "|", "G1"}, {"(", "A", "|", "G1"}, false, "Unbalanced parenthesis in the Detail", 2},
      {{"A", "|", "(", "G1"}, {"A", "|", "(", "G1"}, false, "Unbalanced parenthesis in the Group", 4},
      {{"(", "A", "X1", ")"}, {"(", "A", "X1", ")"}, false, "'Use DBF again' data items combined", 3},
      {{"X1", "(", "A", ")"}, {"X1", "(", "A", ")"}, false, "'Use DBF again' data items combined", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.before));
    EXPECT_EQ(check(c.before, flt_chkparen), c.passes);
    EXPECT_EQ(tokens(), c.after);
    expectMessage(c.message);
    if (!c.passes) {
      EXPECT_EQ(L::pos(), c.current);
    }
  }
}

TEST_F(FilterChecksTest, AnOrMovedOutOfAParenthesisGoesInTheNextOrCleanUp) {
  put({"(", "OR", "A", ")"});
  ASSERT_TRUE(flt_chk_or());
  ASSERT_TRUE(flt_chkparen());
  // The parenthesis check has turned ( OR A ) into OR ( A ), so this second clean-up drops the OR
  // that now leads the list.
  ASSERT_TRUE(flt_chk_or());
  EXPECT_TRUE(flt_chkparen());
  EXPECT_EQ(tokens(), (Tokens{"(", "A", ")"}));
}

TEST_F(FilterChecksTest, MultiUseItemsMustBeUsedAlikeInEveryOrGroup) {
  struct Case {
    Tokens rows;
    bool passes;
    std::string message;
    size_t current = 0;
  };
  // In X1 OR X1 X1 OR X1 the groups use the item 1, 2 and 1 times, and in X1 OR A 1 and 0 times,
  // so both are refused. When X1 meets X2 in one group, the later of the two becomes current.
  const std::vector<Case> cases = {
      {{"A", "X1", "X1"}, true, ""},
      {{"A", "X1", "Y1"}, true, ""},  // one item per table
      {{"A", "X1", "X2"}, false, "two different 'Use DBF again' data items of the table SALES in one OR group of "
                                 "the Detail",
       3},
      {{"X1", "OR", "X1"}, true, ""},
      {{"X1", "OR", "X1", "X1", "OR", "X1"}, false, "Sub-file Counts must balance on each side of an OR: the "
                                                    "'Use DBF again' data items of the table SALES",
       1},
      {{"X1", "OR", "A"}, false, "Sub-file Counts must balance", 1},
      {{"A", "|", "G1", "X1", "X2"}, false, "of the table SALES in one OR group of the Group", 5},
      {{"X1", "X2"}, true, ""},  // fewer than three lines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.rows));
    EXPECT_EQ(check(c.rows, flt_chk_sf), c.passes);
    expectMessage(c.message);
    EXPECT_EQ(L::pos(), c.passes ? 1u : c.current);
  }
}

TEST_F(FilterChecksTest, AtRunTimeAnUnansweredOptionalLineDoesNotCountAsAUse) {
  for (bool answered : {false, true}) {
    SCOPED_TRACE(answered);
    openList(true);
    model::FilterLine optional = line("X2");
    optional.asked = true, optional.required = false, optional.modify = "Val";
    // The value is the one difference between the passes: answered, X2 clashes with X1 and the
    // check refuses; unanswered, X2 is left out and it passes.
    if (!answered) optional.value = "";
    rows().add(flt_prompt(line("A"), 1));
    rows().add(flt_prompt(line("X1"), 2));
    rows().add(flt_prompt(optional, 3));
    EXPECT_EQ(flt_chk_sf(), !answered);
  }
}

}  // namespace
}  // namespace editor::testing
