// The outer-join test: which requests can keep the unmatched rows of one side of a join, the two tables
// and their captions, fresh names on every failure, and a test that leaves the request as it was.

#include "editor/vxojfunc.h"

#include <gtest/gtest.h>

#include "dictionaryfixture.h"
#include "runtime/expr/expr.h"

namespace editor {
namespace {

using namespace editor::testing;
using Strings = std::vector<std::string>;

// Sets up a request's items, filters and type through the dictionary fixture, asks vxojfunc
// whether a join of its tables can keep unmatched rows, and checks the answer, the two aliases and
// the two captions. Aliases go in and come back through the same arguments: left empty, they are
// worked out from the request's tables, while aliases given stay and name the captions. The
// fixture's state lasts for a whole test, so the table of cases replaces items and filters before
// each question. The last two tests check that asking leaves the request's values alone and that
// an expression can call the function by name.
class OuterJoinTest : public DictionaryFixture {
 protected:
  OuterJoinTest() { request(); }
  struct Outcome {
    bool possible;
    std::string alias1, alias2, caption1, caption2;
  };
  // The aliases are taken by value because vxojfunc writes its answer into them; the copies are
  // read back only after the call.
  Outcome test(std::string alias1 = {}, std::string alias2 = {}) {
    Outcome o;
    o.possible = vxojfunc(alias1, alias2, &o.caption1, &o.caption2);
    o.alias1 = alias1, o.alias2 = alias2;
    return o;
  }
};

TEST_F(OuterJoinTest, TheTablesOfTheRequestDecide) {
  struct Case {
    const char* name;
    std::vector<Item> items;
    std::vector<Filter> filters;
    bool possible;
    const char *alias1 = "", *alias2 = "", *caption1 = "", *caption2 = "";
  } cases[] = {
      {"one table", {{"Price"}, {"Region"}, {"Make", "Count"}}, {}, true, "SALES", "", "", ""},
      {"two tables",
       {{"Price"}, {"Make"}},
       {},
       true,
       "SALES",
       "CARS",
       "All Sales records, also those without Cars",
       "All Cars records, also those without Sales"},
      {"a weight item's table counts",
       {{"Avg Cost"}},
       {},
       true,
       "CARS",
       "SALES",
       "All Cars records, also those without Sales",
       "All Sales records, also those without Cars"},
      {"three tables", {{"Price"}, {"Make"}, {"Dealer"}}, {}, false},
      {"a filter's table counts", {{"Price"}, {"Make"}}, {{"Dealer", "Equal to", "X"}}, false},
      {"a sub-select relationship", {{"Make"}, {"Model"}}, {}, false},
      {"a subquery filter", {{"Price"}}, {{"Big Spender", "Equal to", ".T."}}, false},
      {"an aggregate item", {{"Price"}, {"Total Sales"}}, {}, false},
      {"a sub-filter item", {{"Price"}, {"Any Region"}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    items(c.items);
    filters(c.filters);
    // Both aliases start empty, so they follow the tables in the order met: Price, then Make gives
    // SALES, then CARS, while Avg Cost alone gives CARS first and SALES second through its weight.
    const Outcome first = test();
    EXPECT_EQ(first.possible, c.possible);
    if (c.possible) {
      EXPECT_EQ(first.alias1, c.alias1);
      EXPECT_EQ(first.alias2, c.alias2);
      EXPECT_EQ(first.caption1, c.caption1);
      EXPECT_EQ(first.caption2, c.caption2);
      continue;
    }
    // Failures never compare equal, not even to each other.
    const Outcome second = test();
    EXPECT_FALSE(second.possible);
    EXPECT_FALSE(first.alias1.empty());
    EXPECT_NE(first.alias1, first.alias2);
    EXPECT_NE(first.alias1, second.alias1);
    EXPECT_NE(first.alias2, second.alias2);
  }
}

TEST_F(OuterJoinTest, AliasesGivenNameTheCaptions) {
  items({{"Price"}});
  const Outcome o = test("SALES", "DEALERS");
  EXPECT_TRUE(o.possible);
  // With aliases given, the captions use them as they stand, SALES and not the Sales that a
  // derived alias is captioned with.
  EXPECT_EQ(o.caption1, "All SALES records, also those without DEALERS");
  EXPECT_EQ(o.alias2, "DEALERS");
}

TEST_F(OuterJoinTest, OnlyDetailAndLabelRequestsCanKeepUnmatchedRows) {
  for (const char* type : {"Summary", "Cross-Tab"}) {
    SCOPED_TRACE(type);
    set("rq_reqtype", txt(type));
    items({{"Price"}});
    const Outcome o = test("A", "B");
    EXPECT_FALSE(o.possible);
    // Aliases given come back unchanged from this refusal; fresh names are not put in their place.
    EXPECT_EQ(o.alias1, "A");
    EXPECT_EQ(o.alias2, "B");
  }
  set("rq_reqtype", txt("Labels"));
  // The Price item of the last pass is still in place, so only the request type differs.
  EXPECT_TRUE(test().possible);
}

TEST_F(OuterJoinTest, AMissingItemChangesNothing) {
  items({{"Price", "", "price"}, {"Gone", "", "gone"}, {"Old Make", "", "carmake"}});
  filters({{"Lost", "Equal to", "1"}});
  sorts({{"Lost", ""}}, {"Lost"});
  const Outcome o = test();
  EXPECT_TRUE(host->shown().empty());
  EXPECT_TRUE(o.possible);
  EXPECT_EQ(o.alias1, "SALES");
  EXPECT_EQ(o.alias2, "CARS");  // the renamed item's table
  EXPECT_EQ(values.number("fld_cnt"), 3);
  EXPECT_EQ(texts("fld_key"), (Strings{"Price", "Gone", "Old Make"}));
  EXPECT_EQ(values.number("flt_cnt"), 1);
  EXPECT_EQ(texts("srt_key"), (Strings{"Lost"}));
  EXPECT_EQ(texts("srt_avlkey"), (Strings{"Lost"}));
}

TEST_F(OuterJoinTest, TheEditorsCallBothByName) {
  items({{"Price"}, {"Make"}});
  // An argument passed with @ is written through its variable, so the six names are created before
  // the expressions run.
  for (const char* name : {"m_a1", "m_a2", "m_c1", "m_c2", "m_t1", "m_t2"}) set(name, txt(""));
  EXPECT_TRUE(rt::Expr::compile("VXOJFUNC(@m_a1, @m_a2, @m_c1, @m_c2)").eval().asLogical());
  EXPECT_EQ(values.text("m_a2"), "CARS");
  EXPECT_EQ(values.text("m_c2"), "All Cars records, also those without Sales");
  rt::Expr::compile("VXCHKFLD(@m_t1, @m_t2)").eval();
  EXPECT_EQ(values.text("m_t1") + " " + values.text("m_t2"), "SALES CARS");
}

}  // namespace
}  // namespace editor
