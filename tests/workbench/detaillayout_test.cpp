// The detail band's labels and layouts, without widgets.
#include "workbench/detaillayout.h"

#include <gtest/gtest.h>

#include "model/crqstitem.h"
#include "runtime/runtime.h"

namespace workbench {
namespace {

// Arguments left out give a visible column on the first line. textWidth counts for hidden columns,
// whose labels take it as their width: 40 here comes out as a label 40 wide.
DetailColumn col(double reportWidth, bool hidden = false, bool line2 = false, int textWidth = 0) {
  DetailColumn c;
  c.reportWidth = reportWidth;
  c.hidden = hidden;
  c.line2 = line2;
  c.textWidth = textWidth;
  return c;
}

// The part of a label that the cases compare; its height and visibility are left to the form test.
struct Box {
  int x, y, w;
};

// Each case lays out a fresh input 500 wide. Without an indent the first visible label starts at
// 5, and the next one on the same line starts 11 past the end of the one before: 5 + 95 + 11 =
// 111.
TEST(DetailLayoutTest, ColumnLayout) {
  struct Case {
    const char* what;
    std::vector<DetailColumn> columns;
    // Hidden columns take no share of a shrunk width. In the last case the two visible columns
    // make a total of 20 + 20 + 1 = 41, so each gets 485 * 20 / 41 = 236, and 231 after half a gap
    // is taken off.
    bool shrink = false;
    bool indent = false;
    // 0 keeps the band at its single height of 39; 2 doubles it to 78 and leaves the label where
    // it was.
    double lineSpacing = 0;
    std::vector<Box> labels;  // x, y, width of each column's label
    // At single spacing a hidden column raises the band from 39 to 43: its label at 25 is 16 high
    // and keeps 2 below it, 25 + 16 + 2.
    int height;
    bool has2Lines = false;
  } cases[] = {
      // Usable width 500 - 15 = 485, total 20 + 30 + 1 = 51: 190 and 285 less half a gap.
      {"shrunk to the width", {col(10), col(20)}, true, false, 0, {{5, 11, 185}, {201, 11, 280}}, 39},
      // (width + gap) average characters less half a gap; the third passes the right edge.
      {"unshrunk", {col(10), col(20), col(100)}, false, false, 0, {{5, 11, 95}, {111, 11, 145}, {267, 11, 545}}, 39},
      {"indented for three groups", {col(10)}, false, true, 0, {{75, 11, 95}}, 39},
      {"double spacing", {col(10)}, false, false, 2, {{5, 11, 95}}, 78},
      // lnTop + 10 + 16 - 2 = 43 high, each 16 + 2 above the bottom.
      {"all hidden", {col(10, true, false, 40), col(10, true, false, 50), col(10, true, false, 60)}, false, false, 0,
       {{5, 25, 40}, {45, 25, 50}, {100, 25, 60}}, 43},
      // Heading at lnTop + its height, label 3 below the heading; the band doubles and grows.
      {"second line", {col(10), col(10, false, true)}, false, false, 0, {{5, 11, 95}, {5, 54, 93}}, 97, true},
      {"second line moved back", {col(10), col(10)}, false, false, 0, {{5, 11, 95}, {111, 11, 95}}, 39},
      // A hidden column stands half the average width (485 / 2 = 242) before the next visible one.
      {"hidden between", {col(10), col(10, true, false, 30), col(10)}, true, false, 0,
       {{5, 11, 231}, {126, 25, 30}, {247, 11, 231}}, 43},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DetailInput in;
    in.width = 500;
    in.columns = c.columns;
    in.shrink = c.shrink;
    in.indentGroups = c.indent;
    // Set in every case, so indentGroups alone decides whether the labels move, from 5 to 75.
    in.groupCount = 3;
    in.averageCharWidth = 5;
    const DetailDrawing d = drawDetail(in, DetailKind::Columns, c.lineSpacing);
    // Fatal on a mismatch, because the loop indexes both lists. Hidden and second-line columns
    // keep their place in column order, so i means the same column on both sides.
    ASSERT_EQ(d.layout.places.size(), c.labels.size());
    for (size_t i = 0; i < c.labels.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(d.layout.places[i].label.x, c.labels[i].x);
      EXPECT_EQ(d.layout.places[i].label.y, c.labels[i].y);
      EXPECT_EQ(d.layout.places[i].label.w, c.labels[i].w);
    }
    EXPECT_EQ(d.layout.height, c.height);
    EXPECT_EQ(d.has2Lines, c.has2Lines);
  }
}

// One column of each sort: on the first line, on the second line, and hidden. Only the first gets
// lines above and below; the second gets a heading of its own instead, and the hidden one has no
// heading.
TEST(DetailLayoutTest, LinesFollowTheFirstLineColumns) {
  DetailInput in;
  in.width = 500;
  in.columns = {col(10), col(10, false, true), col(10, true)};
  const DetailDrawing d = drawDetail(in, DetailKind::Columns, 0);
  // The second-line and the hidden column are not counted, although all three have places.
  EXPECT_EQ(d.nItems, 1);
  const DetailPlace& first = d.layout.places[0];
  EXPECT_TRUE(first.topLine.visible);
  EXPECT_EQ(first.topLine.x, first.label.x);
  EXPECT_EQ(first.bottomLine.w, first.label.w);
  // 2 above the band's height before the doubled line height is applied: the second line's label ends
  // at 19 + 16 + 16 + 3 + 16 = 70, so the band was 73 high, and the line runs just below that label.
  EXPECT_EQ(first.bottomLine.y, 71);
  EXPECT_GE(first.bottomLine.y, d.layout.places[1].label.y + d.layout.places[1].label.h);
  // The heading starts at 19 + 16 = 35 and ends at 51; the label follows 3 lower, at 54.
  EXPECT_GE(d.layout.places[1].label.y, d.layout.places[1].heading.y + d.layout.places[1].heading.h)
      << "the value stands below its heading";
  EXPECT_EQ(d.layout.height, 97);
  EXPECT_FALSE(d.layout.places[1].topLine.visible);
  EXPECT_TRUE(d.layout.places[1].heading.visible);
  EXPECT_FALSE(d.layout.places[2].heading.visible);
}

// Visible columns are stacked, each with its heading at the left and its value at 100. The hidden
// ones are mixed in between to show that they take no row among the visible: the second visible
// column is places[2] but stands in row two.
TEST(DetailLayoutTest, FormLayoutMakesARowOfEachVisibleColumn) {
  DetailInput in;
  in.width = 500;
  in.columns = {col(10), col(10, true, false, 40), col(10), col(10, true, false, 50)};
  const DetailDrawing d = drawDetail(in, DetailKind::Form, 0);
  // True although no column asks for the second line, so in a form the flag does not depend on
  // line2.
  EXPECT_TRUE(d.has2Lines);
  EXPECT_EQ(d.nItems, 2);
  const DetailPlace& a = d.layout.places[0];
  const DetailPlace& b = d.layout.places[2];
  // The rectangle is x, y, width, height and visibility. The heading ends at 5 + 94 = 99, one
  // short of the value's left edge at 100.
  EXPECT_EQ(a.heading, (DetailRect{5, 19, 94, 16, true}));
  EXPECT_EQ(a.label, (DetailRect{100, 19, 390, 16, true}));
  // One row down: 19 + 16 high + 1 between rows = 36.
  EXPECT_EQ(b.heading.y, 36);
  EXPECT_EQ(b.label.x, 100);
  EXPECT_FALSE(a.topLine.visible);
  // The hidden ones share a row below the last visible one, inside the band and apart.
  const DetailRect& h1 = d.layout.places[1].label;
  const DetailRect& h2 = d.layout.places[3].label;
  EXPECT_EQ(h1.y, h2.y);
  EXPECT_GE(h1.y, b.label.y + b.label.h);
  EXPECT_LE(h1.y + h1.h, d.layout.height);
  EXPECT_EQ(h1.x, 5);
  // Placed by the text width of the hidden label before it: 5 + 40 + 5 = 50.
  EXPECT_EQ(h2.x, h1.x + h1.w + 5);
}

// The count includes the label itself, so 3 across gives two copies, at 5 + 200 + 5 = 210 and 210
// + 200 + 5 = 415. Counts of 1 and 0 both give none.
TEST(DetailLayoutTest, LabelsAcrossAddOutlinesFiveApart) {
  const DetailRect label{5, 0, 200, 80, true};
  EXPECT_EQ(labelCopies(label, 3), (std::vector<DetailRect>{{210, 0, 200, 80, true}, {415, 0, 200, 80, true}}));
  EXPECT_TRUE(labelCopies(label, 1).empty());
  EXPECT_TRUE(labelCopies(label, 0).empty());
}

// A type that names no layout of its own, such as Excel, falls back to Columns.
TEST(DetailLayoutTest, OutputTypesSelectTheLayout) {
  EXPECT_EQ(detailKind("Report-Form"), DetailKind::Form);
  EXPECT_EQ(detailKind("Report-Master/Detail-Group Headings"), DetailKind::MasterDetail);
  EXPECT_EQ(detailKind("Report-Columns"), DetailKind::Columns);
  EXPECT_EQ(detailKind("Excel"), DetailKind::Columns);
}

class DetailLabelTest : public ::testing::Test {
 protected:
  // Declared before the item, so the runtime is set up before the item is made and is still there
  // when the item is destroyed.
  rt::TestRuntime run;
  model::crqstitem c;
  // The font a label falls back on while the item names none itself.
  const rt::Font style{"Arial", 8, "B"};
  void set(const char* name, rt::Value v) { c.setProperty(name, std::move(v)); }
};

// The properties pile up on one item, so each stage starts from what the earlier ones left. Blocks
// must not be reordered: the later expectations count on the sample and the font set before them.
TEST_F(DetailLabelTest, TextFontAndColourOfAColumn) {
  set("DataItemName", rt::Value::text("Amount  "));
  set("Sample", rt::Value::text("12.50"));
  set("Calculation", rt::Value::text("Sum"));
  set("Alignment", rt::Value::number(-1));
  DetailLabel l = detailLabel(c, style, false);
  EXPECT_EQ(l.text, "12.50");
  EXPECT_EQ(l.tooltip, "Amount");
  EXPECT_EQ(l.font.face, "Arial");
  EXPECT_EQ(l.font.style, "B");
  EXPECT_EQ(l.align, 0);
  // No colour is given at all until the item has a reason for one.
  EXPECT_FALSE(l.color);

  set("Calculation", rt::Value::text("Distinct Count"));
  set("FontName", rt::Value::text("Courier New"));
  set("FontSize", rt::Value::number(10));
  set("FontStyle", rt::Value::text("IU"));
  set("Alignment", rt::Value::number(1));
  l = detailLabel(c, style, false);
  // A distinct count shows 0 in place of the sample, which is still 12.50 on the item.
  EXPECT_EQ(l.text, "0");
  EXPECT_EQ(l.font.face, "Courier New");
  EXPECT_EQ(l.font.size, 10);
  EXPECT_EQ(l.font.style, "I");
  EXPECT_TRUE(l.underline);
  EXPECT_EQ(l.align, 1);

  set("FontColor", rt::Value::text("255"));
  set("FontStyle", rt::Value::text(""));
  set("LinkedReport", rt::Value::text("DETAILS"));
  l = detailLabel(c, style, false);
  // The link wins over the item's own settings: its colour replaces the FontColor of 255, and the
  // label is underlined although FontStyle is now empty.
  EXPECT_EQ(l.color, kLinkedColor);
  EXPECT_TRUE(l.underline);
}

TEST_F(DetailLabelTest, HiddenColumnsNameTheirItemInLightGreyItalic) {
  set("DataItemName", rt::Value::text("Amount "));
  set("Sample", rt::Value::text(" 12.50 "));
  // Either cause is enough by itself: first the item's Hidden with details shown, then hidden
  // details with Hidden off.
  for (bool hideDetail : {false, true}) {
    set("Hidden", rt::Value::logical(!hideDetail));
    const DetailLabel l = detailLabel(c, style, hideDetail);
    EXPECT_TRUE(l.hidden);
    EXPECT_EQ(l.text, "Amount");
    EXPECT_EQ(l.tooltip, "Hidden item: Amount (12.50)");
    // The italic replaces the bold of the default font; it is not added to it.
    EXPECT_EQ(l.font.style, "I");
    EXPECT_EQ(l.color, kHiddenColor);
  }
}

}  // namespace
}  // namespace workbench
