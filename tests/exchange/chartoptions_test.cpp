// The chart-options text of a dashboard step and its VXDASH block in the step's before-generation code:
// written, rewritten in place, read back into the panel's values, and carried out by the request
// manager as data.

#include "exchange/chartoptions.h"

#include <gtest/gtest.h>

#include "reqmgr/runverbs.h"
#include "runtime/runtime.h"
#include "shell/values.h"

namespace exchange {
namespace {

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ChartOptionsText, IsOneLineWithEveryTagInTheWritersOrder) {
  ChartOptions o;
  o.chartType = 7, o.legendPosition = 12, o.colorType = 3;
  o.categoryTitle = "Region", o.valueTitle = "Sales\r\nin EUR", o.subTitle = "2026";
  o.showTips = true, o.showIn3D = true, o.startColor = 65280;
  EXPECT_EQ(chartOptionsText(o),
            "<ChartOptions><ChartType>7</ChartType><LegendPosition>12</LegendPosition><ColorType>3</ColorType>"
            "<CategoryTitle>Region</CategoryTitle><ValueTitle>Sales  in EUR</ValueTitle><SubTitle>2026</SubTitle>"
            "<ShowTips>Yes</ShowTips><ShowValues>No</ShowValues><ShowLegend>No</ShowLegend>"
            "<ShowIn3D>Yes</ShowIn3D><StartColor>65280</StartColor></ChartOptions>");
}

TEST(ChartOptionsText, ListsHoldTheStoredValues) {
  ASSERT_EQ(chartTypeChoices().size(), 18u);
  EXPECT_STREQ(chartTypeChoices()[17].name, "Paired Bars");
  std::vector<int> legend;
  for (const ChartChoice& c : legendChoices()) legend.push_back(c.value);
  EXPECT_EQ(legend, (std::vector<int>{0, 1, 11, 2, 3, 12, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_STREQ(colorStyleChoices()[1].name, "Gradient");
  EXPECT_EQ(colorStyleChoices()[1].value, 3);
}

TEST(ChartOptionsText, ReadFromTheStepsBlock) {
  struct Case {
    const char* code;
    int type, legend, style;
    bool tips, values, depth, legendShown;
    long colour;
    const char* sub;
  } cases[] = {
      // No block: None, Right - Top, Primary.
      {"=StartVXPDF()", 0, 3, 0, false, false, false, false, 255, ""},
      {"\rTEXT TO VXDASH NOSHOW\r\n<ChartType>5</ChartType><LegendPosition>9</LegendPosition>"
       "<ColorType>1</ColorType><ShowTips>Yes please</ShowTips><ShowValues>Yes</ShowValues>"
       "<ShowIn3D>No</ShowIn3D><ShowLegend>Yes</ShowLegend><StartColor>16711680</StartColor>"
       "<SubTitle>Q1</SubTitle>\rENDTEXT\r",
       5, 9, 1, true, true, false, false, 16711680, "Q1"},
      // A value no entry has leaves the default; a missing StartColor is red.
      {"TEXT TO VXDASH NOSHOW\r\n<ChartType>42</ChartType><ColorType>2</ColorType>\r\nENDTEXT\r", 0, 3, 0, false,
       false, false, false, 255, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const ChartOptions o = chartOptionsFromCode(c.code);
    EXPECT_EQ(o.chartType, c.type);
    EXPECT_EQ(o.legendPosition, c.legend);
    EXPECT_EQ(o.colorType, c.style);
    EXPECT_EQ(o.showTips, c.tips);
    EXPECT_EQ(o.showValues, c.values);
    EXPECT_EQ(o.showIn3D, c.depth);
    EXPECT_EQ(o.showLegend, c.legendShown);  // never read
    EXPECT_EQ(o.startColor, c.colour);
    EXPECT_EQ(o.subTitle, c.sub);
  }
}

TEST(VxdashBlock, AppendedOnceAfterOtherCodeThenRewrittenInPlace) {
  const std::string conditions = "\rTEXT TO VXSCHEDULE NOSHOW\r\n<Schedule>x</Schedule>\r\nENDTEXT\r";
  const std::string first = withVxdashBlock(conditions, "<ChartType>1</ChartType>");
  EXPECT_EQ(first, conditions + "\rTEXT TO VXDASH NOSHOW\r\n<ChartType>1</ChartType>\rENDTEXT\r");
  const std::string second = withVxdashBlock(first + "* after", "<ChartType>2</ChartType>");
  EXPECT_EQ(second, conditions + "\rTEXT TO VXDASH NOSHOW\r\n<ChartType>2</ChartType>\r\nENDTEXT\r* after");
  EXPECT_EQ(occurrences(second, "TEXT TO VXDASH NOSHOW"), 1u);
  EXPECT_EQ(occurrences(second, "ENDTEXT"), 2u);  // the run conditions' and this block's
  EXPECT_EQ(*vxdashBlock(second), "\r\n<ChartType>2</ChartType>\r\n");
}

TEST(VxdashBlock, EmptyOrUnclosedBlocksAreMendedNotDuplicated) {
  // An empty block is filled where it stands, so the reader finds the new options.
  const std::string empty = withVxdashBlock("TEXT TO VXDASH NOSHOW\r\nENDTEXT\r", "<ChartType>9</ChartType>");
  EXPECT_EQ(occurrences(empty, "TEXT TO VXDASH NOSHOW"), 1u);
  EXPECT_EQ(chartOptionsFromCode(empty).chartType, 9);
  // A block never closed is closed.
  const std::string open = withVxdashBlock("TEXT TO VXDASH NOSHOW\r\n<ChartType>1", "<ChartType>6</ChartType>");
  EXPECT_EQ(open, "TEXT TO VXDASH NOSHOW\r\n<ChartType>6</ChartType>\r\nENDTEXT\r");
  // A title holding the closing word does not end the block.
  ChartOptions o;
  o.subTitle = "See ENDTEXT", o.chartType = 11;
  const ChartOptions back = chartOptionsFromCode(withVxdashBlock("", chartOptionsText(o)));
  EXPECT_EQ(back.chartType, 11);
  EXPECT_EQ(back.subTitle, "See ENDTEXT");
}

TEST(VxdashBlock, TheStepsRunKeepsItAsDataInVxdash) {
  rt::TestRuntime run;
  ChartOptions o;
  o.chartType = 12, o.subTitle = "=MESSAGEBOX('x')";
  const std::string text = chartOptionsText(o);
  std::string why;
  ASSERT_TRUE(reqmgr::runRowBeforeGeneration(withVxdashBlock("", text), why)) << why;
  EXPECT_EQ(shell::textSetting("vxdash"), text + "\r\n");
}

}  // namespace
}  // namespace exchange
