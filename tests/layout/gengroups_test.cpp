// Group bands on the shipped template: band order and header fonts of three levels, descriptions with
// pg_frxtext off, Master/Detail headers, the footer's label options, and a first-quarter report grouped
// by make on paper.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "genfixture.h"
#include "layout/genreport.h"
#include "reports/engine.h"
#include "reports/painter.h"

namespace layout {
namespace {

namespace fs = std::filesystem;
using namespace layout::testing;

class Groups : public GroupRequest {};

TEST_F(Groups, ThreeLevelsNestTheirBandsAndFonts) {
  shell::setSetting("pg_frxtext", yes());
  groups({"Make", "Model", "Payment"});
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first generation" : "second generation");
    ASSERT_TRUE(generate());
    auto records = written();
    std::vector<std::pair<int, std::string>> order;
    for (const rpt::LayoutRecord* b : bands(records)) order.push_back({b->objcode, b->expr});
    const std::vector<std::pair<int, std::string>> expected = {
        {0, ""},        {1, ""},       {3, "MAKE"},    {3, "MODEL"}, {3, "PAYMENT"}, {4, ""},
        {5, "PAYMENT"}, {5, "MODEL"},  {5, "MAKE"},    {7, ""},      {8, ""}};
    EXPECT_EQ(order, expected);
    // Outer headers print larger: the style's 10 points + 2, + 1, + 0.
    const rpt::LayoutRecord *make = text(records, "Make:"), *model = text(records, "Model:"),
                            *payment = text(records, "Payment:");
    ASSERT_TRUE(make && model && payment);
    EXPECT_EQ(make->fontsize, 12);
    EXPECT_EQ(model->fontsize, 11);
    EXPECT_EQ(payment->fontsize, 10);
  }
}

TEST_F(Groups, InnermostLevelWithoutTextWhenTheSettingIsOff) {
  shell::setSetting("pg_frxtext", yes(false));
  groups({"Make", "Model"});
  ASSERT_TRUE(generate());
  auto records = written();
  EXPECT_NE(text(records, "Make:"), nullptr);
  EXPECT_EQ(text(records, "Model:"), nullptr);
  auto b = bands(records);
  ASSERT_EQ(b.size(), 9u);
  // Band heights are rows of the style's fonts (Arial 10), as they were when the bands went in.
  EXPECT_NEAR(b[3]->height, gen.rows2height(0.5, "GHDR", false, "Arial", 10), 1);  // header of level 2
  EXPECT_NEAR(b[5]->height + gen.rows2height(1, "GFTR", false, "Arial", 10), b[6]->height, 1)
      << "level 2's footer is a row shorter";
}

TEST_F(Groups, MasterDetailStacksTheLevelsInTheInnermostHeader) {
  setColumns({{"Make", "MAKE"}, {"Model", "MODEL"}, {"Payment", "PAYMENT"}, {"Region", "region"}});
  groups({"Make", "Model", "Payment"});
  ASSERT_TRUE(generate("Report-Master/Detail-Page Headings"));
  auto records = written();
  auto b = bands(records);
  EXPECT_EQ(b[2]->height, 0);
  EXPECT_EQ(b[3]->height, 0);
  double at = 0;
  for (int k = 1; k <= 3; ++k) at = std::max(at, gen.ngrp_hdrhpos[static_cast<size_t>(k)]);
  int k = 0;
  for (const char* level : {"MAKE", "MODEL", "PAYMENT"}) {
    const double row = gen.vpos("GHDR", 3, 1.5 + k++);
    const rpt::LayoutRecord* value = field(records, level, row);
    ASSERT_NE(value, nullptr) << level;
    EXPECT_NEAR(value->hpos, 0, 1e-3) << "without Show Header Label the value takes the label's place";
    EXPECT_EQ(field(records, level, gen.vpos("DETL", 0, 1)), nullptr) << "a grouped column stays out of the detail";
  }
  (void)at;
}

TEST_F(Groups, SmartGroupsShareRowsOfTheMasterDetailHeader) {
  struct Place {
    const char* value;
    double row;   // of the innermost header, from 1.5
    double hpos;  // of the label; without "Show Header Label" the value stands there too
  };
  struct Case {
    const char* golden;
    std::vector<std::string> levels;
    std::vector<std::string> smart;
    std::vector<Place> places;
    double headerRows;  // the innermost header: its description rows and one more
    bool showLabel = false;  // "Show Header Label" on the innermost level: each value follows its label
  };
  const std::vector<Case> cases = {
      // Two smart levels on one row, the first at the left margin.
      {"smart-two.txt", {"Make", "Model"}, {"Make", "Model"}, {{"MAKE", 1.5, 0}, {"MODEL", 1.5, 10000}}, 2},
      // Three: two to a row, the third starts the next row.
      {"smart-three.txt",
       {"Make", "Model", "Payment"},
       {"Make", "Model", "Payment"},
       {{"MAKE", 1.5, 0}, {"MODEL", 1.5, 10000}, {"PAYMENT", 2.5, 0}},
       3},
      // An ordinary level between two smart ones gives each its own row.
      {"", {"Make", "Model", "Payment"}, {"Make", "Payment"}, {{"MAKE", 1.5, 0}, {"MODEL", 2.5, 0}, {"PAYMENT", 3.5, 0}}, 4},
      // With the label shown, the value follows it on the smart group's place.
      {"",
       {"Make", "Model", "Payment"},
       {"Make", "Model", "Payment"},
       {{"MAKE", 1.5, 0}, {"MODEL", 1.5, 10000}, {"PAYMENT", 2.5, 0}},
       3,
       true},
  };
  shell::setSetting("cal_rowitems", num(2));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    std::vector<std::pair<std::string, std::string>> columns;
    for (const std::string& l : c.levels) columns.push_back({l, upper(l)});
    columns.push_back({"Region", "region"});
    setColumns(columns);
    std::map<std::string, std::vector<std::string>> formats;
    for (const std::string& l : c.smart) formats[l] = {"Smart Group"};
    if (c.showLabel) formats[c.levels.back()].push_back("Show Header Label");
    groups(c.levels, formats);
    ASSERT_TRUE(generate("Report-Master/Detail-Page Headings"));
    const auto records = written();
    const int innermost = static_cast<int>(c.levels.size());
    for (size_t k = 0; k < c.places.size(); ++k) {
      const Place& p = c.places[k];
      const rpt::LayoutRecord* value = field(records, p.value, gen.vpos("GHDR", innermost, p.row));
      ASSERT_NE(value, nullptr) << p.value;
      EXPECT_NEAR(value->hpos, p.hpos + (c.showLabel ? gen.ngrp_hdrhpos[k + 1] : 0), 1e-3) << p.value;
      std::string heading = p.value;
      for (size_t i = 1; i < heading.size(); ++i) heading[i] = static_cast<char>(std::tolower(heading[i]));
      const rpt::LayoutRecord* label = text(records, heading + ":");
      ASSERT_NE(label, nullptr) << p.value;
      EXPECT_NEAR(label->hpos, p.hpos, 1e-3) << "a smart group's label takes its value's place";
    }
    const auto b = bands(records);
    EXPECT_NEAR(b[static_cast<size_t>(1 + innermost)]->height, gen.rows2height(c.headerRows, "GHDR"), 1);
    // It prints: each group's values in its header, the detail below.
    const auto printed = printedTexts(target(),
                                      {fieldDef("MAKE", 'C', 8), fieldDef("MODEL", 'C', 8), fieldDef("PAYMENT", 'C', 8),
                                       fieldDef("REGION", 'C', 8), fieldDef("ITEM_COUNT", 'N', 5)},
                                      {{txt("Ford"), txt("Focus"), txt("Cash"), txt("North"), num(1)},
                                       {txt("Ford"), txt("Puma"), txt("Loan"), txt("South"), num(1)}});
    std::vector<std::string> values = {"Ford", "Focus", "Puma", "North", "South"};
    if (c.levels.size() == 3) values.insert(values.end(), {"Cash", "Loan"});
    for (const std::string& shown : values)
      EXPECT_NE(std::find(printed.begin(), printed.end(), shown), printed.end()) << shown;
    if (const char* keep = std::getenv("KV_SHOTS"); keep && c.showLabel) {
      rt::session().select(rt::session().find("Printed")->number());
      rt::session().current().goTop();
      rpt::writePdf(rpt::runLayout(rpt::Layout::open(target())), (fs::path(keep) / "smart-groups.pdf").string());
    }
    if (!*c.golden) continue;
    const std::string dumped = dump(target());
    const fs::path golden = fs::path(KV_TEST_DIR) / "golden" / c.golden;
    if (std::getenv("KV_UPDATE_GOLDEN")) std::ofstream(golden) << dumped;
    std::ifstream in(golden);
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(dumped, expected.str()) << "set KV_UPDATE_GOLDEN=1 to write it again, then review it";
  }
}

TEST_F(Groups, FooterLabelsAndCounts) {
  groups({"Make", "Model"}, {{"Make", {"Hide Footer Label", "Show Footer Caption"}},
                             {"Model", {"Show Footer Label", "Show Footer Caption", "No group footer"}}});
  ASSERT_TRUE(generate());
  auto records = written();
  // The level's value in its footer: the lowest MAKE field of the layout.
  const rpt::LayoutRecord* value = nullptr;
  for (const rpt::LayoutRecord& r : records)
    if (r.objtype == rpt::obj::Field && r.expr == "MAKE" && (!value || r.vpos > value->vpos)) value = &r;
  ASSERT_NE(value, nullptr);
  EXPECT_GT(value->vpos, gen.vpos("DETL", 0, 1));
  EXPECT_NEAR(value->hpos, 0, 1e-3) << "the value stands where the label would start";
  auto b = bands(records);
  EXPECT_EQ(b[5]->height, 0) << "no group footer";
  int countTotals = 0;
  for (const rpt::LayoutRecord& r : records)
    if (r.objtype == rpt::obj::Field && r.expr == "Item_Count" && r.resettotal == 7) ++countTotals;
  EXPECT_EQ(countTotals, 0) << "no count total for a level without footer";
}

TEST_F(Groups, ShowFooterLabelAndACountLevel) {
  groups({"Make"}, {{"Make", {"Show Footer Label", "Show Footer Caption", "Show Header Label"}}});
  ASSERT_TRUE(generate());
  auto records = written();
  const rpt::LayoutRecord* totals = text(records, "Totals for");
  const rpt::LayoutRecord* label = text(records, "Make:");
  ASSERT_TRUE(totals && label);
  const rpt::LayoutRecord* footerLabel = nullptr;
  for (const rpt::LayoutRecord& r : records)
    if (r.objtype == rpt::obj::Text && r.expr == "\"Make:\"" && std::abs(r.vpos - totals->vpos) < 1) footerLabel = &r;
  ASSERT_NE(footerLabel, nullptr);
  EXPECT_NEAR(footerLabel->hpos, gen.getwidth("Totals for ", "GFTR", true), 1e-3);
  const rpt::LayoutRecord* headerValue = field(records, "MAKE", gen.vpos("GHDR", 1, 1.5));
  ASSERT_NE(headerValue, nullptr);
  EXPECT_NEAR(headerValue->hpos, gen.ngrp_hdrhpos[1], 1e-3) << "Show Header Label: the value follows its label";
}

// A detail row is one line: the template adds no height of its own to the generated row, and a number
// whose picture is wider than its column (leading blanks) does not stretch, so it cannot wrap its blanks
// onto a line of their own and print a line below the row's other fields.
TEST_F(Groups, DetailRowIsOneLine) {
  addItem({{"rdi_name", txt("Amount")}, {"rdi_fldtyp", txt("N")}, {"rdi_rptwid", num(12)}, {"rdi_dec", num(2)},
           {"rdi_hdr1", txt("Amount")}, {"rdi_fldnam", txt("amount")}, {"rdi_frxexp", txt("amount")},
           {"rdi_otpict", txt("999,999,999.99")}, {"rdi_subtot", txt("N")}, {"rdi_hdjust", txt("R")}});
  setColumns({{"Region", "region"}, {"Amount", "amount"}});
  groups({"Make"});
  ASSERT_TRUE(generate());
  auto records = written();
  const rpt::LayoutRecord *region = nullptr, *amount = nullptr;
  for (const rpt::LayoutRecord& r : records) {
    if (r.objtype == rpt::obj::Field && r.expr == "region" && !region) region = &r;
    if (r.objtype == rpt::obj::Field && r.expr == "amount" && !amount) amount = &r;
  }
  ASSERT_TRUE(region && amount);
  EXPECT_NEAR(amount->vpos, region->vpos, 1e-3) << "the amount on the row's line";
  EXPECT_TRUE(region->stretch) << "text still wraps";
  EXPECT_FALSE(amount->stretch);
  for (const rpt::LayoutRecord* b : bands(records)) {
    if (b->objcode == rpt::band::Detail) {
      EXPECT_NEAR(b->height, gen.rows2height(1, "DETL"), 1e-3);
    }
  }
}

TEST_F(Groups, TemplateWithoutDetailBand) {
  rpt::Layout t = rpt::Layout::open(templatePath);
  auto& r = t.records();
  r.erase(std::remove_if(r.begin(), r.end(), [](const rpt::LayoutRecord& x) { return x.objtype == rpt::obj::Band && x.objcode == 4; }),
          r.end());
  t.save(templatePath);
  groups({"Make"});
  EXPECT_FALSE(generate());
  EXPECT_TRUE(files().empty());
  bool said = false;
  for (const std::string& m : messages()) said |= m.find("Detail") != std::string::npos;
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace layout

namespace layout {
namespace {

using namespace layout::testing;

class Description : public GenFixture {};

TEST_F(Description, CountLevelAndHeaderLine) {
  // One level with "Show Header Label" and "Header Line".
  shell::setSetting("grp_cnt", num(1));
  g.ngrp_formgrp = {0, 1, 0};
  GenFixture::columnArray("cal_form", {txt("Make"), txt("Show Header Label           "), txt("Header Line")});
  GenFixture::columnArray("cal_lines", {num(-1), num(0), num(0)});
  shell::setSetting("cal_formcn", num(3));
  g.npaper_width = 77500;
  g.item_desc("GHDR", 1, 1.5, "Count", "", "", 6000);
  ASSERT_EQ(records().size(), 2u);
  EXPECT_EQ(records()[0].expr, "\"Count of records in group:\"");
  EXPECT_EQ(records()[1].expr, "Item_Count");
  EXPECT_DOUBLE_EQ(records()[1].hpos, 6000);
  EXPECT_EQ(records()[1].picture, "\"999,999\"");

  records().clear();
  g.ngrp_hdrrows = {0, 1.4};
  g.cgrp_agop = {"", "Count"};
  g.cgrp_key = {"", ""};
  g.cgrp_name = {"", ""};
  g.ngrp_hdrhpos = {0, 6000};
  g.grpheader(1);
  ASSERT_FALSE(records().empty());
  const rpt::LayoutRecord& line = records().back();
  EXPECT_EQ(line.objtype, rpt::obj::Line);
  EXPECT_EQ(line.comment, "HEADER LINE");
  EXPECT_NEAR(line.vpos, g.vpos("GHDR", 1, 2.5), 1e-6) << "one row below the description";
  EXPECT_NEAR(line.width, 77500 - 1, 1e-6);
}

}  // namespace
}  // namespace layout
