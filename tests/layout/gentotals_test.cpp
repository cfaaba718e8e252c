// Column totals on the shipped template: the grand total with its underlines, group totals per level with
// the line-count condition, hidden levels, and an other summary's report variable.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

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

// The report variables a layout holds (the line counters left out): name to record.
std::map<std::string, rpt::LayoutRecord> variablesOf(const std::vector<rpt::LayoutRecord>& records) {
  std::map<std::string, rpt::LayoutRecord> out;
  for (const rpt::LayoutRecord& r : records)
    if (r.objtype == rpt::obj::Variable && r.name.rfind("VXLinCnt", 0) != 0) out[r.name] = r;
  return out;
}

// The records written at a position of a band row (within a unit).
std::vector<rpt::LayoutRecord> at(const std::vector<rpt::LayoutRecord>& records, int objtype, double vpos) {
  std::vector<rpt::LayoutRecord> out;
  for (const rpt::LayoutRecord& r : records)
    if (r.objtype == objtype && std::abs(r.vpos - vpos) < 1) out.push_back(r);
  return out;
}

class OtherSummaries : public Totals {
 protected:
  // Generates, and gives the group count back to the generator's position arithmetic.
  bool generate() {
    const bool ok = Totals::generate();
    shell::setSetting("grp_cnt", num(static_cast<double>(gen.cgrp_key.size()) - 1));
    return ok;
  }
  // The Amount item with other values.
  void amount(const ItemRow& values) { changeItem("Amount", values); }
  // The item Qty, the weight of weighted averages.
  void addQty() {
    addItem({{"rdi_name", txt("Qty")}, {"rdi_fldtyp", txt("N")}, {"rdi_rptwid", num(5)}, {"rdi_fldnam", txt("QTY")},
             {"rdi_frxexp", txt("QTY")}, {"rdi_subtot", txt("N")}});
  }
  std::vector<rt::FieldDef> fields() {
    return {fieldDef("REGION", 'C', 10), fieldDef("MAKE", 'C', 10), fieldDef("AMOUNT", 'N', 10, 2),
            fieldDef("QTY", 'N', 5), fieldDef("ITEM_COUNT", 'N', 5)};
  }
};

TEST_F(OtherSummaries, SummaryBandRowsAndTheLabelRow) {
  // A sum in the summary band; a labelled other summary under a later column moves the totals a row down.
  struct Case {
    bool labelled;
    double totalRow;
  };
  for (const Case& c : {Case{false, 2.1}, Case{true, 3.1}}) {
    SCOPED_TRACE(c.labelled);
    if (c.labelled) {
      addItem({{"rdi_name", txt("Cost")}, {"rdi_fldtyp", txt("N")}, {"rdi_rptwid", num(10)}, {"rdi_hdr1", txt("Cost")},
               {"rdi_fldnam", txt("COST")}, {"rdi_frxexp", txt("COST")}, {"rdi_subtot", txt("O")},
               {"rdi_sumloc", num(1)}, {"rdi_sumlbl", txt("Average")}, {"rdi_sumcal", num(3)}, {"rdi_hdjust", txt("L")}});
      setColumns({{"Region", "region"}, {"Amount", "AMOUNT"}, {"Cost", "COST"}});
    }
    ASSERT_TRUE(generate());
    const auto records = written();
    Written w = amountTotals();
    ASSERT_EQ(w.totals.size(), 1u);
    EXPECT_NEAR(w.totals[0].vpos, gen.vpos("SUMM-COLUMN", 0, c.totalRow), 1);
    std::sort(w.lines.begin(), w.lines.end(), [](auto& a, auto& b) { return a.vpos < b.vpos; });
    ASSERT_EQ(w.lines.size(), 3u);
    EXPECT_NEAR(w.lines[0].vpos, gen.vpos("SUMM-COLUMN", 0, 1), 1);
    EXPECT_NEAR(w.lines[1].vpos, gen.vpos("SUMM-COLUMN", 0, c.totalRow + 1), 1);
    EXPECT_NEAR(w.lines[2].vpos, gen.vpos("SUMM-COLUMN", 0, c.totalRow + 1.1), 1);
    EXPECT_EQ(w.lines[1].pensize, 4);
    EXPECT_EQ(w.lines[2].pensize, 1);
    if (!c.labelled) continue;
    // The other summary: its label at row 1.1 under its column, its running average at the total row.
    const rpt::LayoutRecord* label = text(records, "Average");
    ASSERT_NE(label, nullptr);
    const rpt::LayoutRecord* cost = field(records, "COST", gen.vpos("SUMM-COLUMN", 0, c.totalRow));
    ASSERT_NE(cost, nullptr);
    EXPECT_NEAR(label->vpos, gen.vpos("SUMM-COLUMN", 0, 1.1) + gen.pixels(1), 1);
    EXPECT_NEAR(label->hpos, cost->hpos, 1);
    EXPECT_EQ(cost->totaltype, 3);
    EXPECT_EQ(cost->name, "COST");
  }
}

TEST_F(OtherSummaries, VariableOfNothingTakesItsInitialValueByType) {
  struct Case {
    const char* type;
    const char* tag;
  };
  for (const Case& c : {Case{"C", "\"\""}, Case{"N", "0"}, Case{"L", ".f."}, Case{"D", "{}"},
                        Case{"T", "DATETIME('')"}}) {
    SCOPED_TRACE(c.type);
    amount({{"rdi_fldtyp", txt(c.type)}, {"rdi_subtot", txt("O")}, {"rdi_sumnam", txt("amt")},
            {"rdi_sumexp", txt("AMOUNT * 2")}, {"rdi_sumcal", num(0)}, {"rdi_sumloc", num(1)}});
    groups({"Make"});
    ASSERT_TRUE(generate());
    const auto records = written();
    const auto variables = variablesOf(records);
    ASSERT_EQ(variables.size(), 2u);
    for (const auto& [name, reset] : {std::pair<std::string, int>{"V0AMT", 1}, {"V1AMT", 6}}) {
      ASSERT_TRUE(variables.count(name)) << name;
      const rpt::LayoutRecord& v = variables.at(name);
      EXPECT_EQ(v.expr, "AMOUNT * 2");
      EXPECT_EQ(v.tag, c.tag);
      EXPECT_EQ(v.totaltype, 0);
      EXPECT_EQ(v.resettotal, reset);
    }
    // The footer shows the level's variable.
    const bool shown = std::any_of(records.begin(), records.end(), [](const rpt::LayoutRecord& r) {
      return r.objtype == rpt::obj::Field && r.expr == "V1AMT" && r.totaltype == 0;
    });
    EXPECT_TRUE(shown);
  }
}

TEST_F(OtherSummaries, TaggedExpressions) {
  struct Case {
    const char* expression;
    const char* total;                                  // the total object's expression
    std::map<std::string, std::string> variables;       // name to expression
  };
  const Case cases[] = {
      {"<V>AMOUNT</V>+<V>AMOUNT*2</V>", "V0AMT0+V0AMT1", {{"V0AMT0", "AMOUNT"}, {"V0AMT1", "AMOUNT*2"}}},
      {"<SM>x</SM>/<sm>y</sm>+<V>1</V>", "amt0/amt1+V0AMT0", {{"V0AMT0", "1"}}},
      {"<N>ROUND(</N><V>AMOUNT</V>, 0)", "ROUND(V0AMT0, 0)", {{"V0AMT0", "AMOUNT"}}},
      {"<V>a", "<V>a", {}},
      {"<V>AMOUNT</V>+<V>b", "V0AMT0+<V>b", {{"V0AMT0", "AMOUNT"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    amount({{"rdi_subtot", txt("O")}, {"rdi_sumnam", txt("amt")}, {"rdi_sumexp", txt(c.expression)},
            {"rdi_sumcal", num(0)}, {"rdi_sumloc", num(1)}});
    ASSERT_TRUE(generate());
    const auto records = written();
    std::map<std::string, std::string> variables;
    for (const auto& [name, v] : variablesOf(records)) {
      variables[name] = v.expr;
      EXPECT_EQ(v.totaltype, 2) << name;
      EXPECT_EQ(v.resettotal, 1) << name;
    }
    EXPECT_EQ(variables, c.variables);
    EXPECT_NE(field(records, c.total, gen.vpos("SUMM-COLUMN", 0, 2.1)), nullptr) << c.total;
  }
  // The first layout on paper: the total is the sum of both variables.
  amount({{"rdi_sumexp", txt(cases[0].expression)}});
  ASSERT_TRUE(generate());
  const auto texts = printedTexts(target(), fields(), {{txt("N"), txt("A"), num(10), num(1), num(1)},
                                                       {txt("S"), txt("A"), num(2.5), num(1), num(1)}});
  EXPECT_NE(std::find(texts.begin(), texts.end(), "37.50"), texts.end()) << ::testing::PrintToString(texts);
}

TEST_F(OtherSummaries, WeightedAverages) {
  addQty();
  struct Case {
    const char* what;
    ItemRow item;
    const char* agop;
    const char* resultName;
    std::map<std::string, std::string> variables;  // name to expression
    const char* total;
  };
  const ItemRow other = {{"rdi_subtot", txt("O")}, {"rdi_sumnam", txt("amt")}, {"rdi_sumexp", txt("AMOUNT")},
                         {"rdi_sumcal", num(8)}, {"rdi_sumwgt", txt("Qty")}, {"rdi_sumloc", num(1)}};
  auto with = [](ItemRow row, const ItemRow& more) {
    row.insert(row.end(), more.begin(), more.end());
    return row;
  };
  const Case cases[] = {
      {"other summary", with(other, {{"rdi_frxexp", txt("AMOUNT")}}), "", "AMOUNT",
       {{"V0AMT", "QTY*(AMOUNT)"}, {"V0AMTW", "QTY"}}, "IIF(V0AMTW #0, V0AMT / V0AMTW, 0)"},
      // A rounding around the field stays around the ratio.
      {"rounded", with(other, {{"rdi_frxexp", txt("ROUND(amount, 0)")}}), "", "AMOUNT",
       {{"V0AMT", "QTY*(AMOUNT)"}, {"V0AMTW", "QTY"}}, "ROUND(IIF(V0AMTW #0, V0AMT / V0AMTW, 0), 0)"},
      // A normal total with a seven-character base: the sum variable has the eight characters a name keeps
      // with the prefix letter, and the weight variable still gets a name of its own.
      {"normal total",
       {{"rdi_subtot", txt("Y")}, {"rdi_sumnam", txt("AMOUNTS")}, {"rdi_sumexp", txt("AMOUNT")}, {"rdi_sumcal", num(8)},
        {"rdi_sumwgt", txt("Qty")}, {"rdi_frxexp", txt("AMOUNT")}},
       "Sum", "SM_AMOUNT", {{"V0AMOUNTSM", "wt_QTY*(SM_AMOUNT)"}, {"V0AMOUNTSW", "wt_QTY"}},
       "IIF(V0AMOUNTSW #0, V0AMOUNTSM / V0AMOUNTSW, 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    amount(c.item);
    columnArray("fld_agop", {txt(""), txt(c.agop)});
    columnArray("fld_name", {txt("region"), txt(c.resultName)});
    ASSERT_TRUE(generate());
    const auto records = written();
    std::map<std::string, std::string> variables;
    for (const auto& [name, v] : variablesOf(records)) variables[name] = v.expr;
    EXPECT_EQ(variables, c.variables);
    EXPECT_NE(field(records, c.total, gen.vpos("SUMM-COLUMN", 0, 2.1)), nullptr) << c.total;
  }
}

TEST_F(OtherSummaries, GroupWhoseWeightsAddUpToZeroPrintsZero) {
  addQty();
  amount({{"rdi_subtot", txt("O")}, {"rdi_sumnam", txt("amt")}, {"rdi_sumexp", txt("AMOUNT")}, {"rdi_sumcal", num(8)},
          {"rdi_sumwgt", txt("Qty")}, {"rdi_sumloc", num(1)}});
  groups({"Make"});
  ASSERT_TRUE(generate());
  const auto texts = printedTexts(target(), fields(),
                                  {{txt("N"), txt("A"), num(10), num(0), num(1)},
                                   {txt("S"), txt("A"), num(20), num(0), num(1)},
                                   {txt("N"), txt("B"), num(10), num(1), num(1)},
                                   {txt("S"), txt("B"), num(20), num(3), num(1)}});
  // Make A weighs nothing; make B: (10 + 60) / 4; the grand total the same.
  std::vector<std::string> averages;
  for (const std::string& t : texts)
    if (t == "0.00" || t == "17.50") averages.push_back(t);
  EXPECT_EQ(averages, (std::vector<std::string>{"0.00", "17.50", "17.50"})) << ::testing::PrintToString(texts);
}

TEST_F(OtherSummaries, SeparateLineSummariesShareTheValuePosition) {
  // Two separate-line summaries (location 2): rows 1 and 2 of the separate-line area of every footer, the
  // labels at the left margin, the values at the level's value position.
  amount({{"rdi_subtot", txt("O")}, {"rdi_sumnam", txt("amt")}, {"rdi_sumexp", txt("AMOUNT")}, {"rdi_sumcal", num(2)},
          {"rdi_sumloc", num(2)}, {"rdi_sumlbl", txt("Amounts")}, {"rdi_sumwid", num(12)}});
  addItem({{"rdi_name", txt("Cost")}, {"rdi_fldtyp", txt("N")}, {"rdi_rptwid", num(10)}, {"rdi_fldnam", txt("COST")},
           {"rdi_frxexp", txt("COST")}, {"rdi_subtot", txt("O")}, {"rdi_sumnam", txt("cst")}, {"rdi_sumexp", txt("COST")},
           {"rdi_sumcal", num(0)}, {"rdi_sumloc", num(2)}, {"rdi_sumlbl", txt("Highest cost of all")}});
  setColumns({{"Region", "region"}, {"Amount", "AMOUNT"}, {"Cost", "COST"}});
  groups({"Make"});
  ASSERT_TRUE(generate());
  const auto records = written();
  const double valuePos = gen.ngrp_sumhpos[1] + gen.getwidth(" ", "GFTR", true);
  struct Row {
    int level;
    double row;
    const char* label;
    const char* value;
  };
  for (const Row& r : {Row{1, 1, "Amounts", "AMOUNT"}, Row{1, 2, "Highest cost of all", "V1CST"},
                       Row{0, 1, "Amounts", "AMOUNT"}, Row{0, 2, "Highest cost of all", "V0CST"}}) {
    SCOPED_TRACE(std::string(r.label) + " " + std::to_string(r.level));
    const std::string band = r.level == 0 ? "SUMM-LINESUM" : "GFTR-LINESUM";
    const auto labels = at(records, rpt::obj::Text, gen.vpos(band, r.level, r.row) + gen.pixels(1));
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(rpt::literalText(labels[0].expr), r.label);
    EXPECT_NEAR(labels[0].hpos, 0, 1e-6);
    const auto values = at(records, rpt::obj::Field, gen.vpos(band, r.level, r.row));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].expr, r.value);
    EXPECT_NEAR(values[0].hpos, r.level == 0 ? gen.ngrp_sumhpos[2] + gen.getwidth(" ", "GFTR", true) : valuePos, 1e-6);
    EXPECT_TRUE(values[0].supexpr.empty());
    if (std::string(r.value) == "AMOUNT") {
      EXPECT_EQ(values[0].totaltype, 2);
    }
  }
  EXPECT_GT(valuePos, gen.getwidth("Highest cost of all", "GFTR", true));
}

TEST_F(OtherSummaries, FooterBottomLineOncePerFooter) {
  amount({{"rdi_subtot", txt("O")}, {"rdi_sumnam", txt("amt")}, {"rdi_sumexp", txt("AMOUNT")}, {"rdi_sumcal", num(2)},
          {"rdi_sumloc", num(1)}});
  addItem({{"rdi_name", txt("Cost")}, {"rdi_fldtyp", txt("N")}, {"rdi_rptwid", num(10)}, {"rdi_fldnam", txt("COST")},
           {"rdi_frxexp", txt("COST")}, {"rdi_subtot", txt("O")}, {"rdi_sumnam", txt("cst")}, {"rdi_sumexp", txt("COST")},
           {"rdi_sumcal", num(2)}, {"rdi_sumloc", num(1)}});
  setColumns({{"Region", "region"}, {"Amount", "AMOUNT"}, {"Cost", "COST"}});
  groups({"Make", "Model"}, {{"Make", {"Footer Bottom Line"}}});
  ASSERT_TRUE(generate());
  std::vector<double> lines;
  for (const rpt::LayoutRecord& r : written())
    if (r.objtype == rpt::obj::Line && r.comment == "FOOTERLINE") lines.push_back(r.vpos);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0], gen.vpos("GFTR-COLUMN", 1, 3.1), 1);
}
}  // namespace
}  // namespace layout
