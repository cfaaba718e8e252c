/*
 * Checks how the tables a report request needs are collected into q_fromary, and how a join build
 * uses that list. The fixture writes the request's columns, filters, sorts and calculations into
 * runtime variables, which vxbuildf reads while a FromListScope holds the build values. The join
 * test skips the collecting: it fills q_fromary by hand and calls vxbuildj once vxcjoins has made
 * the line cursor.
 */
#include "query/fromlist.h"

#include <gtest/gtest.h>

#include "joinfixture.h"
#include "query/cbuildj.h"
#include "query/joinlines.h"
#include "runtime/index/indexes.h"

namespace query {
namespace {

using testing::Rel;

// Inside query the plain name testing means query::testing, so the GoogleTest base needs its
// leading colons. As a base, JoinTest has its runtime and variable frame ready before the
// constructor body opens a table.
class FromListTest : public ::testing::Test, public testing::JoinTest {
 protected:
  FromListTest() {
    bundled("VXRDITMF", "Rpt_Ditem", "rdi_name").goTop();  // on a data item over CARS: what a count column must not bring in
    t->names().assign("rq_name", rt::Value::text("Weekly sales"));
  }

  // An empty list still gets a one-element array, so the array's length can't show that it is
  // empty; the count variable does, as 0. Elements are numbered from 1.
  void list(const char* name, const std::vector<std::string>& values, const char* countName = nullptr) {
    rt::Array& a = t->names().dimension(name, values.empty() ? 1 : values.size());
    for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = rt::Value::text(values[i]);
    if (countName) t->names().assign(countName, rt::Value::number(static_cast<double>(values.size())));
  }

  // A request: columns (key, aggregate), filter lines (key, operator, value kind, value) and sorts.
  struct Line {
    std::string key, opr, vop, val;
  };
  void columns(const std::vector<std::pair<std::string, std::string>>& cols) {
    std::vector<std::string> keys, ops;
    for (const auto& [k, a] : cols) keys.push_back(k), ops.push_back(a);
    list("fld_key", keys, "fld_cnt");
    list("fld_agop", ops);
  }
  // The five vectors grow together, so element n of each array belongs to line n; flt_agop gets an
  // empty text per line to keep the lengths equal.
  void filters(const std::vector<Line>& lines) {
    std::vector<std::string> k, o, v, val, ag;
    for (const Line& l : lines) k.push_back(l.key), o.push_back(l.opr), v.push_back(l.vop), val.push_back(l.val), ag.push_back("");
    list("flt_key", k, "flt_cnt");
    list("flt_opr", o);
    list("flt_vop", v);
    list("flt_val", val);
    list("flt_agop", ag);
  }
  void sorts(const std::vector<std::string>& keys) {
    list("srt_key", keys, "srt_cnt");
    list("srt_agop", std::vector<std::string>(keys.size()));
  }
  void calcs(const std::vector<std::pair<std::string, std::string>>& c) {
    std::vector<std::string> keys, ops;
    for (const auto& [k, op] : c) keys.push_back(k), ops.push_back(op);
    list("cal_key", keys, "cal_cnt");
    list("cal_cagop", ops);
  }

  std::vector<std::string> shown(std::string_view part) {
    std::vector<std::string> out;
    for (const std::string& m : messages())
      if (m.find(part) != std::string::npos) out.push_back(m);
    return out;
  }
};

TEST_F(FromListTest, CollectsEachTableOnceInFirstFoundOrder) {
  FromListScope scope;
  columns({{"records in group", ""}, {"Sale Amount", "Sum"}, {"Make And Model", ""}, {"Item Count", "Count"},
           {"\"Note\"", ""}});
  filters({{"Buyer City", "Equal", "", "Dayton"},
           {"", "OR", "", ""},
           {"*Group Filter Bar*", "", "", ""},
           {"Asking Price", "Greater", "Data_Item", "Days On Lot"}});
  sorts({"Model"});
  calcs({{"Model Year", "Group Break"}, {"Sale Amount", "Sum"}});
  t->names().assign("q_fromcnt", rt::Value::number(7));
  const int selected = rt::session().selected();

  EXPECT_EQ(vxbuildf(), 5);
  // SALES is met again in the calculations and MODELS in the sort, yet each is listed once. CARS
  // stands after BUYERS, which a filter brings in, so the earlier count columns did not add it.
  EXPECT_EQ(fromList(), (std::vector<std::string>{"SALES", "MAKES", "MODELS", "BUYERS", "CARS"}));
  // fromList trims its texts, so the padding to 48 characters has to be checked on the raw
  // elements.
  for (const rt::Value& v : t->names().array("q_fromary").items()) EXPECT_EQ(v.asString().size(), 48u);
  EXPECT_EQ(t->names().value("q_fromcnt").asNumber(), 7) << "the caller's count is left alone";
  EXPECT_EQ(rt::session().selected(), selected);
  EXPECT_TRUE(messages().empty());
}

TEST_F(FromListTest, RefusalsShowTheirMessagesAndGiveMinusOne) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> cols;
    std::vector<std::string> sorts;
    std::string requestName;
    const char* message;   // a part of each message shown
    size_t times;
    std::vector<std::string> from;  // q_fromary afterwards
  };
  // In the first case the columns give SALES and stop at No Such Item, then the sorts give MODELS
  // and stop at Nor This One; Buyer City, last in both, adds nothing, and two messages appear. In
  // the second, buyers matches BUYERS despite the letter case, and that alias stays in the list.
  const Case cases[] = {
      {"a missing item in a column and another in a sort",
       {{"Sale Amount", ""}, {"No Such Item", ""}, {"Buyer City", ""}},
       {"Model", "Nor This One", "Buyer City"},
       "Weekly sales",
       "Can't find the data item",
       2,
       {"SALES", "MODELS"}},
      {"an alias equal to the request's name",
       {{"Buyer City", ""}, {"Sale Amount", ""}},
       {"Model"},
       "buyers",
       "The Request name matches a data table name. Please give the Request another name.",
       1,
       {"BUYERS", "MODELS"}},
      {"only the count column", {{"records in group", ""}}, {}, "Weekly sales", "do not use any data table", 1, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FromListScope scope;
    host->clearShown();
    columns(c.cols);
    filters({});
    sorts(c.sorts);
    calcs({});
    t->names().assign("rq_name", rt::Value::text(c.requestName));
    EXPECT_EQ(vxbuildf(), -1);
    EXPECT_EQ(shown(c.message).size(), c.times) << ::testing::PrintToString(messages());
    // With the total equal to the matching count, no other message can have been shown.
    EXPECT_EQ(messages().size(), c.times);
    EXPECT_EQ(fromList(), c.from) << "a failing look-up ends only its own pass";
  }
}

TEST_F(FromListTest, JoinEntryBuildsOnceAndHonoursSilence) {
  relationships({{"SALES", "CARS"}});
  struct Case {
    const char* alias;
    bool silent;
    size_t shown;
  };
  // One table alone gives an empty condition in each case. SALES occurs in the relationship row
  // and passes quietly; BUYERS does not, and gives one message unless silent is set.
  const Case cases[] = {{"SALES", false, 0}, {"BUYERS", false, 1}, {"BUYERS", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.alias) + (c.silent ? " silent" : ""));
    FromListScope scope;
    host->clearShown();
    vxcjoins();
    t->names().dimension("q_fromary", 1).at(1) = rt::Value::text(pad48(c.alias));
    EXPECT_EQ(vxbuildj(true, 1, false, c.silent), "");
    // A mismatch has to end the test here, because messages()[0] below needs an element to read.
    ASSERT_EQ(messages().size(), c.shown);
    if (c.shown) {
      EXPECT_NE(messages()[0].find("no relationships that use the BUYERS table"), std::string::npos);
    }
  }
  // Two related tables give their condition.
  FromListScope scope;
  vxcjoins();
  rt::Array& from = t->names().dimension("q_fromary", 2);
  from.at(1) = rt::Value::text(pad48("SALES"));
  from.at(2) = rt::Value::text(pad48("CARS"));
  EXPECT_EQ(vxbuildj(true, 2), "SALES.ID = CARS.ID");
}

TEST_F(FromListTest, ScopeDeclaresTheBuildValuesForItsLengthOnly) {
  t->names().declarePublic("q_fromcnt");
  t->names().assign("q_fromcnt", rt::Value::number(9));
  t->names().declarePublic("master_rqst");
  t->names().assign("master_rqst", rt::Value::text("outer"));
  {
    // The inner block ends the scope before the last checks: the outer 9 and "outer" show again,
    // while sf_instance, assigned only inside, is gone.
    FromListScope scope;
    EXPECT_EQ(t->names().value("q_fromcnt").asNumber(), 0);
    EXPECT_EQ(t->names().array("q_fromary").size(), 1u);
    EXPECT_EQ(t->names().array("sf_instcnt").at(1).asNumber(), 0);
    for (const char* name : {"q_from", "txt_from", "txt_wrap", "txt_wrap_cs"})
      EXPECT_EQ(t->names().value(name).asString(), "") << name;
    EXPECT_TRUE(t->names().exists("sf_file"));
    EXPECT_FALSE(t->names().exists("master_rqst")) << "the outer value is hidden until the scope assigns one";
    t->names().assign("sf_instance", rt::Value::text("ORDERS_A"));
  }
  EXPECT_EQ(t->names().value("q_fromcnt").asNumber(), 9);
  EXPECT_EQ(t->names().value("master_rqst").asString(), "outer");
  EXPECT_FALSE(t->names().exists("sf_instance"));
}

}  // namespace
}  // namespace query
