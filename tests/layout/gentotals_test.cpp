// Column totals on the shipped template: the grand total with its underlines, group totals per level with
// the line-count condition, hidden levels, and an other summary's report variable.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "genfixture.h"
#include "layout/genreport.h"

namespace layout {
namespace {

using namespace layout::testing;

class Totals : public GroupRequest {
 protected:
  Totals() {
    addItem({{"rdi_name", txt("Amount")}, {"rdi_fldtyp", txt("N")}, {"rdi_rptwid", num(10)}, {"rdi_hdr1", txt("Amount")},
             {"rdi_fldnam", txt("AMOUNT")}, {"rdi_frxexp", txt("AMOUNT")}, {"rdi_rptexp", txt("AMOUNT")},
             {"rdi_subtot", txt("Y")}, {"rdi_hdjust", txt("R")}, {"rdi_otpict", txt("99,999.99")}});
    setColumns({{"Region", "region"}, {"Amount", "AMOUNT"}});
  }
  // The running totals of AMOUNT and the lines at its column's position.
  struct Written {
    std::vector<rpt::LayoutRecord> totals, lines;
  };
  Written amountTotals() {
    Written w;
    auto records = written();
    double hpos = -1;
    for (const rpt::LayoutRecord& r : records)
      if (r.objtype == rpt::obj::Field && r.expr == "AMOUNT" && r.totaltype == 0) hpos = r.hpos;
    for (const rpt::LayoutRecord& r : records) {
      if (std::abs(r.hpos - hpos) > 0.5) continue;
      if (r.objtype == rpt::obj::Field && r.expr == "AMOUNT" && r.totaltype != 0) w.totals.push_back(r);
      if (r.objtype == rpt::obj::Line) w.lines.push_back(r);
    }
    return w;
  }
};

TEST_F(Totals, GrandTotalWithoutGroups) {
  ASSERT_TRUE(generate());
  Written w = amountTotals();
  ASSERT_EQ(w.totals.size(), 1u);
  const rpt::LayoutRecord& total = w.totals[0];
  EXPECT_EQ(total.totaltype, 2);
  EXPECT_EQ(total.resettotal, 1);
  EXPECT_TRUE(total.supexpr.empty());
  // A single underline above the total, the double underline (a thick and a thin line) below it.
  ASSERT_EQ(w.lines.size(), 3u);
  std::sort(w.lines.begin(), w.lines.end(), [](auto& a, auto& b) { return a.vpos < b.vpos; });
  EXPECT_LT(w.lines[0].vpos, total.vpos);
  EXPECT_GT(w.lines[1].vpos, total.vpos);
  EXPECT_GT(w.lines[2].vpos, w.lines[1].vpos);
  EXPECT_GT(w.lines[1].height, w.lines[2].height);
}

TEST_F(Totals, GroupLevelsAndHiddenTotals) {
  struct Case {
    const char* hidden;
    std::vector<int> resets;  // the reset codes of the totals written
  };
  for (const Case& c : {Case{"", {1, 6, 7}}, Case{"*1*", {1, 7}}, Case{"*1**2*", {1}}}) {
    SCOPED_TRACE(c.hidden);
    groups({"Make", "Model"});
    columnArray("fld_hidtot", {txt(""), txt(c.hidden)});
    ASSERT_TRUE(generate());
    Written w = amountTotals();
    std::vector<int> resets;
    for (const rpt::LayoutRecord& t : w.totals) {
      resets.push_back(t.resettotal);
      // Only the inner level's total waits for its line count.
      EXPECT_EQ(t.supexpr.find("VXLinCnt2 > 1 OR m.out_detsum = 'Summary'") != std::string::npos, t.resettotal == 7);
    }
    std::sort(resets.begin(), resets.end());
    EXPECT_EQ(resets, c.resets);
    // The single underline only in level 2's footer, with the condition; the double underline in the summary.
    int conditioned = 0;
    for (const rpt::LayoutRecord& l : w.lines) conditioned += l.supexpr.find("VXLinCnt2") != std::string::npos;
    const bool level2 = std::find(c.resets.begin(), c.resets.end(), 7) != c.resets.end();
    EXPECT_EQ(conditioned, level2 ? 1 : 0);
    EXPECT_EQ(w.lines.size(), level2 ? 3u : 2u);
  }
}

TEST_F(Totals, OtherSummaryWritesItsVariable) {
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  items->goBottom();
  items->replace("rdi_subtot", txt("O"));
  items->replace("rdi_sumnam", txt("amt"));
  items->replace("rdi_sumexp", rt::Value::memo("AMOUNT * 2"));
  items->replace("rdi_sumcal", num(0));
  groups({"Make"});
  ASSERT_TRUE(generate());
  std::vector<std::pair<std::string, int>> variables;
  for (const rpt::LayoutRecord& r : written())
    if (r.objtype == rpt::obj::Variable && r.name.rfind("V", 0) == 0 && r.name.rfind("VXLIN", 0) != 0 &&
        r.name.rfind("VXLin", 0) != 0) {
      variables.push_back({r.name, r.resettotal});
      EXPECT_EQ(r.expr, "AMOUNT * 2");
      EXPECT_EQ(r.tag, "0");
    }
  const std::vector<std::pair<std::string, int>> expected = {{"V0AMT", 1}, {"V1AMT", 6}};
  EXPECT_EQ(variables, expected);
}

}  // namespace
}  // namespace layout
