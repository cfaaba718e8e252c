// Group calculations on the shipped template: the rows of a level's calculation area with their running
// totals, count rows, weighted averages, the grand total's rows, the grand-total caption and the summary
// chart's picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "genfixture.h"
#include "layout/genreport.h"
#include "reports/engine.h"
#include "reports/painter.h"
#include "shell/text.h"

namespace layout {
namespace {

using namespace layout::testing;
namespace fs = std::filesystem;

// One row of the calculation list. Its six members go into the parallel columns cal_cagop,
// cal_key, cal_name, cal_fagop, cal_weight and cal_desc; the last three default to empty, so a
// case names them only when it needs them.
struct CalcRow {
  std::string cagop, key, name, fagop = "", weight = "", desc = "";
};

// Fixture that fills the calculation list and the sort options, then generates the layout. The
// sort levels must be in place before calculations(), which reads srt_key, and both must precede
// generate(). The tests then compare the records of written() with positions asked of gen, which
// holds the state of the latest generation.
class Calcs : public GroupRequest {
 protected:
  // Both items start with rdi_subtot "N", so the columns carry no totals of their own and the
  // totals found come from the calculation rows. A test that wants a column total sets it to "Y"
  // with changeItem.
  Calcs() {
    addItem({{"rdi_name", txt("Amount")}, {"rdi_fldtyp", txt("N")}, {"rdi_rptwid", num(10)}, {"rdi_hdr1", txt("Amount")},
             {"rdi_fldnam", txt("AMOUNT")}, {"rdi_frxexp", txt("AMOUNT")}, {"rdi_rptexp", txt("AMOUNT")},
             {"rdi_subtot", txt("N")}, {"rdi_otpict", txt("99,999.99")}});
    addItem({{"rdi_name", txt("Qty")}, {"rdi_fldtyp", txt("N")}, {"rdi_rptwid", num(5)}, {"rdi_fldnam", txt("QTY")},
             {"rdi_frxexp", txt("QTY")}, {"rdi_subtot", txt("N")}});
    setColumns({{"Region", "region"}, {"Amount", "AMOUNT"}, {"", "Item_Count"}});
    // The value of a count row is the bare expression CountDummy, so that name needs a value.
    shell::setSetting("CountDummy", num(0));
  }
  // The calculation list: the rows of the level's block for the level item (or "#Grand Totals#").
  void calculations(const std::map<std::string, std::vector<CalcRow>>& blocks) {
    std::vector<rt::Value> cagop, key, name, fagop, weight, desc;
    // Pushes to all six columns at once: equal indexes make up one row, so a column that missed a
    // push would shift every later row.
    auto add = [&](const CalcRow& r) {
      cagop.push_back(txt(r.cagop));
      key.push_back(txt(r.key));
      name.push_back(txt(r.name));
      fagop.push_back(txt(r.fagop));
      weight.push_back(txt(r.weight));
      desc.push_back(txt(r.desc));
    };
    // The grand total's block comes last.
    for (int grand = 0; grand < 2; ++grand)
      for (const auto& [level, rows] : blocks) {
        // Pass 0 takes the ordinary levels and pass 1 only the grand total. Plain map order would
        // put it first, since '#' sorts before letters.
        if ((level == "#Grand Totals#") != (grand == 1)) continue;
        // Each block opens with a "Group Break" row that carries the level in its key, which ties
        // the rows after it to that level.
        add({"Group Break", level, ""});
        for (const CalcRow& r : rows) add(r);
      }
    columnArray("cal_cagop", cagop);
    columnArray("cal_key", key);
    columnArray("cal_name", name);
    columnArray("cal_fagop", fagop);
    columnArray("cal_weight", weight);
    columnArray("cal_desc", desc);
    // The count includes the "Group Break" rows: one level with two calculations gives 3.
    shell::setSetting("cal_cnt", num(static_cast<double>(cagop.size())));
    // "CAL" in the sort options of the levels with calculations.
    rt::Variable* opt = rt::current().names().find("srt_opt");
    rt::Variable* keys = rt::current().names().find("srt_key");
    // Without a srt_key array there are no sort levels, and the loop below writes just the entry
    // of the grand total.
    const size_t sorts = keys && keys->isArray() ? keys->array->size() : 0;
    std::vector<rt::Value> opts;
    // Runs one past the sort keys, counting from 1 as the arrays do. With the single level Make, s
    // = 1 is Make and s = 2 stands for the grand total.
    for (size_t s = 1; s <= sorts + 1; ++s) {
      const std::string level = s <= sorts ? keys->array->at(s).asString() : "#Grand Totals#";
      // Options a level already has are kept and "CAL" is appended to them; a level beyond the end
      // of srt_opt starts from an empty text.
      std::string own = opt && opt->isArray() && s <= opt->array->size() ? opt->array->at(s).asString() : "";
      if (blocks.count(level)) own += "CAL";
      opts.push_back(txt(own));
    }
    // Written only after the loop, because opt reads the former srt_opt array until then.
    columnArray("srt_opt", opts);
  }
  // Hides the generate() of the base to set grp_cnt as well, which can be derived only once gen
  // has built its group keys. The count is one less than the size of cgrp_key; the cast comes
  // before the subtraction, so an empty list gives -1 and does not wrap around.
  bool generate() {
    const bool ok = GroupRequest::generate();
    shell::setSetting("grp_cnt", num(static_cast<double>(gen.cgrp_key.size()) - 1));
    return ok;
  }
  // Where the values of a level's calculation rows start: the level's own offset plus the width of
  // one blank in the GFTR style. The level indexes ngrp_sumhpos directly, with 1 for the first
  // group.
  double valuePos(int level) { return gen.ngrp_sumhpos[static_cast<size_t>(level)] + gen.getwidth(" ", "GFTR", true); }
  // The order here is the order of the values in the records given to printedTexts: region, make,
  // amount, quantity, item count.
  std::vector<rt::FieldDef> fields() {
    return {fieldDef("REGION", 'C', 10), fieldDef("MAKE", 'C', 10), fieldDef("AMOUNT", 'N', 10, 2),
            fieldDef("QTY", 'N', 5), fieldDef("ITEM_COUNT", 'N', 5)};
  }
  // Collects the variable records by name. Those starting with VXLinCnt are skipped, so size and
  // emptiness checks see only the variables a calculation added.
  static std::map<std::string, rpt::LayoutRecord> variablesOf(const std::vector<rpt::LayoutRecord>& records) {
    std::map<std::string, rpt::LayoutRecord> out;
    for (const rpt::LayoutRecord& r : records)
      if (r.objtype == rpt::obj::Variable && r.name.rfind("VXLinCnt", 0) != 0) out[r.name] = r;
    return out;
  }
};

// Puts all the cases into one level, so row k + 1 of the calculation area belongs to cases[k], and
// checks label, position and total type of each.
TEST_F(Calcs, EachRowTotalsByTheBeginningOfItsCalculation) {
  struct Case {
    CalcRow row;
    int totaltype;
    const char* expr;
    const char* label;
  };
  // The start of the name decides: "Avg" and "Average" both give 3, while "Distinct Count" gives 2
  // and not the 1 of "Count". An empty or unknown name such as "Median" falls back to 2. The label
  // is "<name> of <item>" unless the row has its own description or no name.
  const std::vector<Case> cases = {
      {{"Count", "", ""}, 1, "CountDummy", "records in group"},
      {{"Distinct Count", "Amount", "AMOUNT"}, 2, "AMOUNT", "Distinct Count of Amount"},
      {{"Sum", "Amount", "AMOUNT"}, 2, "AMOUNT", "Sum of Amount"},
      {{"Avg", "Amount", "AMOUNT"}, 3, "AMOUNT", "Avg of Amount"},
      {{"Average", "Amount", "AMOUNT", "", "", "Mean sale"}, 3, "AMOUNT", "Mean sale"},
      {{"Minimum Value", "Amount", "AMOUNT"}, 4, "AMOUNT", "Minimum Value of Amount"},
      {{"Max", "Amount", "AMOUNT"}, 5, "AMOUNT", "Max of Amount"},
      {{"Std Dev", "Amount", "AMOUNT"}, 6, "AMOUNT", "Std Dev of Amount"},
      {{"Variance", "Amount", "AMOUNT"}, 7, "AMOUNT", "Variance of Amount"},
      {{"", "Amount", "AMOUNT"}, 2, "AMOUNT", "Amount"},
      {{"Median", "Amount", "AMOUNT"}, 2, "AMOUNT", "Median of Amount"},
  };
  groups({"Make"});
  std::vector<CalcRow> rows;
  for (const Case& c : cases) rows.push_back(c.row);
  calculations({{"Make", rows}});
  ASSERT_TRUE(generate());
  const auto records = written();
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.row.cagop);
    const double row = static_cast<double>(k + 1);
    const rpt::LayoutRecord* label = text(records, c.label);
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->vpos, gen.vpos("GFTR-USERCALCS", 1, row) + gen.pixels(1), 1);
    EXPECT_NEAR(label->hpos, 0, 1e-6);
    // Looked up by position as well as by expression, since all rows but the count share the
    // expression AMOUNT.
    const rpt::LayoutRecord* value = field(records, c.expr, gen.vpos("GFTR-USERCALCS", 1, row));
    ASSERT_NE(value, nullptr);
    EXPECT_NEAR(value->hpos, valuePos(1), 1e-6);
    EXPECT_EQ(value->totaltype, c.totaltype);
    // A row of the first group level resets at 6; rows of the grand total reset at 1, as
    // GrandTotalRowsRunToTheEndOfTheReport checks.
    EXPECT_EQ(value->resettotal, 6);
    EXPECT_TRUE(value->supexpr.empty());
    // Trimming removes the blank left over when one part is empty: "Count" with no key gives
    // "Count", no name with key Amount gives "Amount".
    EXPECT_EQ(value->name, shell::text::trimAll(c.row.cagop + " " + c.row.key));
    if (c.totaltype == 1) {
      EXPECT_EQ(value->picture, "\"999,999\"");
      EXPECT_EQ(value->fillchar, "C");  // the type of the first column's item, Region
    }
  }
  // The value position clears the widest description.
  EXPECT_GT(valuePos(1), gen.getwidth("Distinct Count of Amount", "GFTR", true));
}

TEST_F(Calcs, CountRowCountsTheRecordsOfEachGroup) {
  groups({"Make"});
  calculations({{"Make", {{"Count", "", ""}}}});
  ASSERT_TRUE(generate());
  // Two records of make A are followed by three of make B, so a counter that did not reset between
  // groups would print 5 instead of 3.
  const auto texts = printedTexts(target(), fields(),
                                  {{txt("N"), txt("A"), num(1), num(1), num(1)},
                                   {txt("S"), txt("A"), num(2), num(1), num(1)},
                                   {txt("N"), txt("B"), num(3), num(1), num(1)},
                                   {txt("S"), txt("B"), num(4), num(1), num(1)},
                                   {txt("E"), txt("B"), num(5), num(1), num(1)}});
  std::vector<std::string> counts;
  // The value is the text printed right after its label; the bound k + 1 keeps a label at the very
  // end from reading past the list.
  for (size_t k = 0; k + 1 < texts.size(); ++k)
    if (texts[k] == "records in group") counts.push_back(texts[k + 1]);
  EXPECT_EQ(counts, (std::vector<std::string>{"2", "3"})) << ::testing::PrintToString(texts);
}

TEST_F(Calcs, AverageOfASummedItemUsesTheSumsResult) {
  shell::setSetting("rq_reqtype", txt("Summary"));
  setColumns({{"Region", "region"}, {"Amount", "SM_AMOUNT"}});
  // Runs parallel to the columns: Region has no aggregate, Amount is summed. The calculation row
  // repeats that "Sum" in its fagop, which gives the label "Avg of Sum of Amount".
  columnArray("fld_agop", {txt(""), txt("Sum")});
  groups({"Make"});
  calculations({{"Make", {{"Avg", "Amount", "SM_AMOUNT", "Sum"}}}});
  ASSERT_TRUE(generate());
  const auto records = written();
  EXPECT_NE(text(records, "Avg of Sum of Amount"), nullptr);
  const rpt::LayoutRecord* value = field(records, "SM_AMOUNT", gen.vpos("GFTR-USERCALCS", 1, 1));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->totaltype, 3);
}

TEST_F(Calcs, GrandTotalRowsRunToTheEndOfTheReport) {
  // The ungrouped pass has to come first, because the groups set in the second stay with the
  // fixture.
  for (const bool grouped : {false, true}) {
    SCOPED_TRACE(grouped);
    if (grouped) groups({"Make"});
    calculations({{"#Grand Totals#", {{"Sum", "Amount", "AMOUNT"}, {"Max", "Amount", "AMOUNT"}}}});
    ASSERT_TRUE(generate());
    const auto records = written();
    // The grand total takes the level after the last group: 2 with the one group Make, 1 without
    // groups.
    const int level = grouped ? 2 : 1;
    const rpt::LayoutRecord* summary = nullptr;
    for (const rpt::LayoutRecord& r : records)
      if (r.objtype == rpt::obj::Band && r.objcode == rpt::band::Summary) summary = &r;
    ASSERT_NE(summary, nullptr);
    for (const auto& [row, type] : {std::pair<double, int>{1, 2}, {2, 5}}) {
      const rpt::LayoutRecord* value = field(records, "AMOUNT", gen.vpos("GFTR-USERCALCS", level, row));
      ASSERT_NE(value, nullptr) << row;
      EXPECT_EQ(value->totaltype, type);
      EXPECT_EQ(value->resettotal, 1);
      // The same row must be reachable under both names, the level's GFTR-USERCALCS and the
      // summary band's SUMM-USERCALCS.
      EXPECT_NEAR(value->vpos, gen.vpos("SUMM-USERCALCS", 0, row), 1e-3);
    }
    // The sum is 10 + 32.5 = 42.50 and the maximum is 32.50.
    const auto texts = printedTexts(target(), fields(),
                                    {{txt("N"), txt("A"), num(10), num(1), num(1)},
                                     {txt("S"), txt("B"), num(32.5), num(1), num(1)}});
    EXPECT_NE(std::find(texts.begin(), texts.end(), "42.50"), texts.end()) << ::testing::PrintToString(texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "32.50"), texts.end()) << ::testing::PrintToString(texts);
  }
}

TEST_F(Calcs, WeightedAverageRows) {
  struct Case {
    CalcRow row;
    const char* weight;
    // (10*1 + 20*3) / (1 + 3) = 70 / 4 = 17.50, where an unweighted average would give 15.00.
    const char* average;  // printed for two records of 10 and 20 weighing 1 and 3
  };
  // "Weighted Average" is what the summary dialog stores; it is weighted like "W-Avg".
  for (const Case& c : {Case{{"W-Avg", "Amount", "AMOUNT", "", "Count of records in group"}, "Item_Count", "17.50"},
                        Case{{"Weighted Average", "Amount", "AMOUNT", "", "Qty"}, "QTY", "17.50"}}) {
    SCOPED_TRACE(c.row.cagop);
    groups({"Make"});
    calculations({{"Make", {c.row}}});
    ASSERT_TRUE(generate());
    const auto records = written();
    const auto variables = variablesOf(records);
    // A weighted average needs two running sums: V1AMOUNT adds up weight times amount, and
    // V1AMOUNTW adds up the weights alone.
    ASSERT_EQ(variables.size(), 2u);
    EXPECT_EQ(variables.at("V1AMOUNT").expr, std::string(c.weight) + "*AMOUNT");
    EXPECT_EQ(variables.at("V1AMOUNTW").expr, c.weight);
    for (const auto& [name, v] : variables) {
      EXPECT_EQ(v.totaltype, 2) << name;
      EXPECT_EQ(v.resettotal, 6) << name;
      EXPECT_TRUE(v.unique) << name;
    }
    // The printed field divides the two sums and gives 0 when the weights add up to 0, which
    // avoids a division by zero.
    const rpt::LayoutRecord* value =
        field(records, "IIF(V1AMOUNTW #0, V1AMOUNT / V1AMOUNTW, 0)", gen.vpos("GFTR-USERCALCS", 1, 1));
    ASSERT_NE(value, nullptr);
    // No total on the field itself, since the variables it divides are already totalled.
    EXPECT_EQ(value->totaltype, 0);
    const auto texts = printedTexts(target(), fields(),
                                    {{txt("N"), txt("A"), num(10), num(1), num(1)},
                                     {txt("S"), txt("A"), num(20), num(3), num(3)}});
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.average), texts.end()) << ::testing::PrintToString(texts);
  }
}

TEST_F(Calcs, AWeightedAverageWithoutItsWeightItemIsLeftOutAndTheRestPrints) {
  struct Case {
    const char* what;
    bool column;         // the column's own total is the weighted average; else a calculation row of level 1
    const char* weight;  // not a data item of the dictionary
  };
  for (const Case& c : {Case{"calculation row", false, "Discount"}, Case{"column total", true, "Discount"},
                        Case{"column total without a weight", true, ""}}) {
    SCOPED_TRACE(c.what);
    // All cases share one host, so messages of the previous case would spoil the count of exactly
    // one below.
    host->clearShown();
    groups({"Make"});
    if (c.column) {
      changeItem("Amount", {{"rdi_subtot", txt("Y")}, {"rdi_sumcal", num(8)}, {"rdi_sumwgt", txt(c.weight)},
                            {"rdi_sumnam", txt("AMT")}});
      calculations({{"Make", {{"Sum", "Amount", "AMOUNT"}}}});
    } else {
      // Takes the column's own total out of play, so the weighted average can come only from the
      // calculation row.
      changeItem("Amount", {{"rdi_subtot", txt("N")}, {"rdi_sumcal", num(0)}});
      calculations({{"Make", {{"W-Avg", "Amount", "AMOUNT", "", c.weight}, {"Sum", "Amount", "AMOUNT"}}}});
    }
    ASSERT_TRUE(generate());
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_NE(shown[0].find("weighted average of Amount"), std::string::npos) << shown[0];
    // An empty weight is reported as "(none)", any other by its name.
    EXPECT_NE(shown[0].find(*c.weight ? "weight item Discount" : "weight item (none)"), std::string::npos)
        << shown[0];
    const auto records = written();
    EXPECT_TRUE(variablesOf(records).empty());
    // No choice is written for the left-out average (the template's title lines guard their run values).
    for (const rpt::LayoutRecord& r : records)
      if (r.expr.find("TYPE(") == std::string::npos) {
        EXPECT_EQ(r.expr.find("IIF("), std::string::npos) << r.expr;
      }
    // The sum row takes the first row of the calculation area.
    const rpt::LayoutRecord* sum = field(records, "AMOUNT", gen.vpos("GFTR-USERCALCS", 1, 1));
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->totaltype, 2);

    // It prints without an error, on paper as in the display list.
    const auto texts = printedTexts(target(), fields(),
                                    {{txt("N"), txt("A"), num(10), num(1), num(1)},
                                     {txt("S"), txt("A"), num(20), num(3), num(3)}});
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Sum of Amount"), texts.end()) << ::testing::PrintToString(texts);
    rpt::Document doc = rpt::runLayout(rpt::Layout::open(target()));
    const std::string pdf = out.file("WAVG.PDF");
    rpt::writePdf(doc, pdf);
    // KV_SHOTS names an existing folder in which to keep the PDFs for viewing. Both column cases
    // use the name wavg-column.pdf, so the copy must be allowed to overwrite.
    if (const char* keep = std::getenv("KV_SHOTS"))
      fs::copy_file(pdf, fs::path(keep) / ("wavg-" + std::string(c.column ? "column" : "row") + ".pdf"),
                    fs::copy_options::overwrite_existing);
    const std::string text = run("pdftotext", "-layout '" + pdf + "' -");
    EXPECT_NE(text.find("Sum of Amount"), std::string::npos) << text;
    // The sum of the two amounts, 10 + 20.
    EXPECT_NE(text.find("30.00"), std::string::npos) << text;
  }
}

TEST_F(Calcs, GrandTotalCaption) {
  struct Case {
    const char* caption;
    bool amountFirst;
    double row;  // 0: none written
  };
  // The caption sits in row 2.1 when Region comes first, but in row 1.1 when the totalled Amount
  // is the first column. An empty caption writes no record at all.
  for (const Case& c : {Case{"GRAND TOTALS", false, 2.1}, Case{"GRAND TOTALS", true, 1.1}, Case{"", true, 0}}) {
    SCOPED_TRACE(std::string(c.caption) + (c.amountFirst ? " first" : ""));
    changeItem("Amount", {{"rdi_subtot", txt("Y")}});
    if (c.amountFirst)
      setColumns({{"Amount", "AMOUNT"}, {"Region", "region"}});
    else
      setColumns({{"Region", "region"}, {"Amount", "AMOUNT"}});
    shell::setSetting("cal_caption", txt(c.caption));
    ASSERT_TRUE(generate());
    const auto records = written();
    // The generator adds the colon to the caption that was set.
    const rpt::LayoutRecord* caption = text(records, "GRAND TOTALS:");
    if (c.row == 0) {
      EXPECT_EQ(caption, nullptr);
      continue;
    }
    ASSERT_NE(caption, nullptr);
    EXPECT_NEAR(caption->vpos, gen.vpos("SUMM", 0, c.row) + gen.pixels(1), 1);
    EXPECT_NEAR(caption->hpos, 0, 1e-6);
  }
}

TEST_F(Calcs, SummaryChartPicture) {
  struct Case {
    double chart;
    const char* request;
    const char* file;  // in the current folder
  };
  double plainHeight = 0;
  // The case without a chart must stay first: it measures the plain height of the summary band
  // that the others compare with. The request "../x" must yield _x.JPG, a plain file name, so the
  // picture stays in the current folder.
  for (const Case& c : {Case{0, "Sales", ""}, Case{2, "Sales", "Sales.JPG"}, Case{1, "../x", "_x.JPG"}}) {
    SCOPED_TRACE(c.request);
    shell::setSetting("cal_outgraph", num(c.chart));
    shell::setSetting("rq_name", txt(c.request));
    ASSERT_TRUE(generate());
    const auto records = written();
    std::vector<const rpt::LayoutRecord*> pictures;
    const rpt::LayoutRecord* summary = nullptr;
    for (const rpt::LayoutRecord& r : records) {
      if (r.objtype == rpt::obj::Picture) pictures.push_back(&r);
      if (r.objtype == rpt::obj::Band && r.objcode == rpt::band::Summary) summary = &r;
    }
    ASSERT_NE(summary, nullptr);
    if (c.chart == 0) {
      EXPECT_TRUE(pictures.empty());
      plainHeight = summary->height;
      continue;
    }
    // The chart makes the band 45000 taller, which covers the picture's height of 40000 and its
    // offset of 3000.
    EXPECT_NEAR(summary->height, plainHeight + 45000, 1e-3);
    ASSERT_EQ(pictures.size(), 1u);
    const rpt::LayoutRecord& p = *pictures[0];
    EXPECT_NEAR(p.vpos, gen.vpos("SUMM", 0, 2.1 + gen.nfirstsummary) + 3000, 1e-3);
    EXPECT_DOUBLE_EQ(p.hpos, 10000);
    EXPECT_DOUBLE_EQ(p.height, 40000);
    EXPECT_DOUBLE_EQ(p.width, 89904);
    EXPECT_TRUE(p.top);
    EXPECT_FALSE(p.floating);
    EXPECT_FALSE(p.bottom);
    EXPECT_EQ(p.general, 1);
    EXPECT_TRUE(p.supalways);
    EXPECT_TRUE(p.name.empty());
    // The picture is an expression, so the full path stands in it as a quoted text.
    EXPECT_EQ(p.picture, "\"" + (fs::current_path() / c.file).string() + "\"");
  }
}

}  // namespace
}  // namespace layout
