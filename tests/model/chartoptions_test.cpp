// The ChartOptions text and its VXDASH block in a dashboard step's before-generation code: written in
// its fixed order, read back element by element, titles kept as data, and the block rewritten in place.

#include "model/chartoptions.h"

#include <gtest/gtest.h>

namespace model {
namespace {

size_t occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string block(const std::string& text) { return "\rTEXT TO VXDASH NOSHOW\r\n" + text + "\rENDTEXT\r"; }

TEST(ChartOptionsText, IsOneLineWithEveryElementInItsFixedOrder) {
  ChartOptions o;
  o.chartType = 7, o.legendPosition = 12, o.colorType = 3;
  o.categoryTitle = "A<B & C", o.valueTitle = "Sales\r\nin EUR", o.subTitle = "x > y";
  o.showTips = true, o.showIn3D = true, o.startColor = 65280;
  EXPECT_EQ(chartOptionsText(o),
            "<ChartOptions><ChartType>7</ChartType><LegendPosition>12</LegendPosition><ColorType>3</ColorType>"
            "<CategoryTitle>A&lt;B &amp; C</CategoryTitle><ValueTitle>Sales  in EUR</ValueTitle>"
            "<SubTitle>x &gt; y</SubTitle><ShowTips>Yes</ShowTips><ShowValues>No</ShowValues>"
            "<ShowLegend>No</ShowLegend><ShowIn3D>Yes</ShowIn3D><StartColor>65280</StartColor></ChartOptions>");
}

TEST(ChartOptionsText, ListsHoldTheStoredValues) {
  ASSERT_EQ(chartTypeChoices().size(), 18u);
  for (size_t i = 0; i < chartTypeChoices().size(); ++i) EXPECT_EQ(chartTypeChoices()[i].value, int(i));
  EXPECT_STREQ(chartTypeChoices()[17].name, "Paired Bars");
  std::vector<int> legend;
  for (const ChartChoice& c : legendChoices()) legend.push_back(c.value);
  EXPECT_EQ(legend, (std::vector<int>{0, 1, 11, 2, 3, 12, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_STREQ(legendChoices()[2].name, "Left - Center");
  EXPECT_STREQ(colorStyleChoices()[1].name, "Gradient");
  EXPECT_EQ(colorStyleChoices()[1].value, 3);
}

TEST(ChartOptionsText, AnElementRunsFromItsFirstStartTagToTheNextEndTag) {
  struct Case {
    const char* text;
    const char* tag;
    const char* value;
  } cases[] = {
      {"<A>1</A><A>2</A>", "A", "1"},
      {"<a>1</a>", "A", ""},                      // names keep their case
      {"<A>1", "A", ""},                          // no end tag: absent
      {"<B>x</A><A>2</A>", "A", "2"},             // an end tag before the start tag is not the element's
      {"<ChartOptions><A>7</A>", "A", "7"},       // the enclosing element is not needed
      {"<A>A&lt;B &amp; C&gt;</A>", "A", "A<B & C>"},
      {"<A>R&D & Co &amp;c</A>", "A", "R&D & Co &c"},  // an older text's bare "&" reads as before
      {"<A>a<b</A>", "A", "a<b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(chartTag(c.text, c.tag), c.value);
  }
}

TEST(ChartOptionsText, ReadFromTheStepsBlock) {
  struct Case {
    std::string code;
    int type, legend, style;
    bool tips, values, legendShown, depth;
    long colour;
    const char* sub;
  } cases[] = {
      // No block, or one holding only blanks: None, Right - Top, Primary, the swatch's initial colour.
      {"=StartVXPDF()", 0, 3, 0, false, false, false, false, 0, ""},
      {block(" \r\n "), 0, 3, 0, false, false, false, false, 0, ""},
      {block("<ChartType>5</ChartType><LegendPosition>9</LegendPosition><ColorType>1</ColorType>"
             "<ShowTips>Yes please</ShowTips><ShowValues>Yes</ShowValues><ShowIn3D>No</ShowIn3D>"
             "<ShowLegend>Yes</ShowLegend><StartColor>16711680</StartColor><SubTitle>Q1</SubTitle>"),
       5, 9, 1, true, true, true, false, 16711680, "Q1"},
      {block("<LegendPosition>11</LegendPosition><ShowValues>yes</ShowValues>"), 0, 11, 0, false, false, false,
       false, 255, ""},
      {block("<LegendPosition>1</LegendPosition><ColorType>3</ColorType><StartColor>255</StartColor>"), 0, 1, 3,
       false, false, false, false, 255, ""},
      // Codes no list has and letters in a number give the defaults; the rest is read.
      {block("<ChartType>42</ChartType><ColorType>2</ColorType><LegendPosition>abc</LegendPosition>"
             "<StartColor>red</StartColor><SubTitle>kept</SubTitle>"),
       0, 3, 0, false, false, false, false, 255, "kept"},
      // A damaged block (never closed) is read to the end of the code.
      {"TEXT TO VXDASH NOSHOW\r\n<ChartType>12</ChartType><ShowIn3D>Yes</ShowIn3D>", 12, 3, 0, false, false,
       false, true, 255, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const ChartOptions o = chartOptionsFromCode(c.code);
    EXPECT_EQ(o.chartType, c.type);
    EXPECT_EQ(o.legendPosition, c.legend);
    EXPECT_EQ(o.colorType, c.style);
    EXPECT_EQ(o.showTips, c.tips);
    EXPECT_EQ(o.showValues, c.values);
    EXPECT_EQ(o.showLegend, c.legendShown);
    EXPECT_EQ(o.showIn3D, c.depth);
    EXPECT_EQ(o.startColor, c.colour);
    EXPECT_EQ(o.subTitle, c.sub);
  }
}

TEST(ChartOptionsText, WhatIsWrittenReadsBackAsItWasThroughABlock) {
  ChartOptions plain;
  ChartOptions full;
  full.chartType = 17, full.legendPosition = 12, full.colorType = 1, full.startColor = 0;
  full.showTips = full.showValues = full.showLegend = full.showIn3D = true;
  full.categoryTitle = "A<B & C", full.valueTitle = "&amp; as typed", full.subTitle = "</SubTitle>";
  ChartOptions broken;
  broken.subTitle = "first\r\nENDTEXT\r\nTEXT TO VXDASH NOSHOW", broken.legendPosition = 0;
  for (const ChartOptions& o : {plain, full, broken}) {
    const std::string text = chartOptionsText(o);
    SCOPED_TRACE(text);
    const std::string code = withVxdashBlock("* before", text);
    EXPECT_EQ(vxdashBlock(code), "\r\n" + text + "\r") << "one block holding the whole text";
    const ChartOptions back = chartOptionsFromCode(code);
    EXPECT_EQ(chartOptionsText(back), text);
    EXPECT_EQ(back.categoryTitle, o.categoryTitle);
    EXPECT_EQ(back.valueTitle, o.valueTitle);
    EXPECT_EQ(back.showLegend, o.showLegend);
  }
  // A title is shown back as typed less its line breaks.
  EXPECT_EQ(chartOptionsFromCode(withVxdashBlock("", chartOptionsText(broken))).subTitle,
            "first  ENDTEXT  TEXT TO VXDASH NOSHOW");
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

TEST(GraphContent, WrittenAndReadWithTheChartOptionsElements) {
  EXPECT_EQ(graphContentText(true, 6), "<ShowValues>Yes</ShowValues><LegendPosition>6</LegendPosition>");
  EXPECT_EQ(graphContentText(false, std::nullopt), "<ShowValues>No</ShowValues>");
  const struct Case {
    const char* text;
    std::optional<bool> values;
    std::optional<int> legend;
  } cases[] = {
      {"<ShowValues>Yes</ShowValues><LegendPosition>11</LegendPosition>", true, 11},
      {"<ShowValues>No</ShowValues>", false, std::nullopt},
      {"<ShowValues>Yes", std::nullopt, std::nullopt},                            // no end tag
      {"<LegendPosition>ab</LegendPosition>", std::nullopt, std::nullopt},        // letters for the code
      {"<LegendPosition>13</LegendPosition>", std::nullopt, std::nullopt},        // a code no position has
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const GraphContent read = graphContentFrom(c.text);
    EXPECT_EQ(read.showValues, c.values);
    EXPECT_EQ(read.legendPosition, c.legend);
  }
}

}  // namespace
}  // namespace model
