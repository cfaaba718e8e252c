// Label formats and the sample sheet: the line count of a format, and the sheet's geometry (cut and torn
// edges, the shadow, the columns, the "..." cut, the one-line redraw) with the scripted host's fixed font
// metrics.

#include "editor/labelsheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "dictionaryfixture.h"
#include "shell/values.h"
#include "editor/labellines.h"

namespace editor {
namespace {

using namespace editor::testing;

class LabelSheetTest : public DictionaryFixture {
 protected:
  LabelSheetTest() {
    request("Labels");
    set("out_style", txt("Default (Presentation)"));
    set("lb_defstyle", txt("Default"));
    auto format = [](const char* name, const char* across, double gheight, double gwidth, double cheight, double cwidth,
                     bool ragged = false) {
      return Row{{"type", txt("WINDOWS")},  {"name", txt(name)},       {"columns", txt(across)},
                 {"gheight", num(gheight)}, {"gwidth", num(gwidth)},   {"cheight", num(cheight)},
                 {"cwidth", num(cwidth)},   {"fldragbtm", yes(ragged)}, {"edtragbtm", yes(false)}};
    };
    open("labels.dbf", "VX_LABELS", systables::labelTable(), "name",
         {format("Three across", "3", 10000, 26250, 6, 26), format("One across", "1", 10000, 26250, 6, 26),
          format("Tall", "1", 40000, 26250, 24, 26, true), format("Medium", "1", 33000, 26250, 20, 26),
          format("Sliver", "1", 1000, 26250, 1, 26)});
    // The styles: the default one prints its details in Arial 9, another in Arial 10, one is a character
    // style.
    open("sheetstyles.dbf", "Rpt_Style", systables::styleTable(), "",
         {{{"style_name", txt("Presentation")}, {"detl_face", txt("Arial")}, {"detl_size", num(9)}},
          {{"style_name", txt("Large")}, {"detl_face", txt("Arial")}, {"detl_size", num(10)}},
          {{"style_name", txt("Plain")}, {"character", yes(true)}, {"detl_face", txt("Courier New")}, {"detl_size", num(10)}}});
    // The installation's torn right edge, in another letter case.
    std::filesystem::create_directory(dir.file("BMPS"));
    std::ofstream(dir.file("BMPS/LabelRgt.BMP")) << "BM";
  }

  // A whole sheet in an area 20 rows high and 130 columns wide.
  LabelSheet sheet(const std::string& format, std::vector<std::string> samples = {}, double height = 20,
                   double width = 130) {
    SheetRequest r;
    r.top = 1, r.left = 2, r.height = height, r.width = width;
    r.format = format;
    r.samples = std::move(samples);
    return vxdsplbl(r);
  }
  static bool hasPicture(const LabelSheet& s, const std::string& file) {
    for (const SheetPicture& p : s.pictures)
      if (p.name == file) return true;
    return false;
  }
  static size_t shadows(const LabelSheet& s) {
    size_t n = 0;
    for (const SheetShape& shape : s.shapes) n += shape.red == 0 && shape.green == 0 && shape.blue == 0;
    return n;
  }
};

TEST_F(LabelSheetTest, LineCountsOfTheFormats) {
  // Arial 9 in the fixed table: 6 pixels per average character, 14 pixels per line, so a graphical label
  // of 1 inch is (6 x 14 + 96) / 2 = 90 pixels, 90 / 14 = 6.43 cells high; "Medium" (3.3 inches) is
  // 21.2 cells, 19.8 lines of Arial 10 (15 pixels).
  struct Case {
    const char* format;
    const char* style;
    int lines;
  } cases[] = {
      {"", "Default (Presentation)", 1},
      {"No such stock", "Default (Presentation)", 1},
      {"three ACROSS", "Default (Presentation)", 6},  // any letter case
      {"Medium", "Default (Presentation)", 21},
      {"Medium", "Large", 19},
      {"Three across", "Plain", 6},  // the character height
      {"Medium", "Plain", 20},
      {"Sliver", "Default (Presentation)", 1},  // lower than one line: still one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " / " + c.style);
    set("out_style", txt(c.style));
    EXPECT_EQ(vxdsplbl(c.format), c.lines);
  }
}

TEST_F(LabelSheetTest, TornBottomOnlyWhereTheFormatAllowsIt) {
  // "Tall" is about 26 cells high: taller than the area. It allows a torn edge in the Label Fields
  // dialog (while its entries exist) but not in the editor.
  const LabelSheet editor = sheet("Tall");
  EXPECT_TRUE(editor.cutBottom);
  EXPECT_FALSE(editor.raggedBottom);
  EXPECT_FALSE(hasPicture(editor, "labelbtm.bmp"));
  EXPECT_EQ(shadows(editor), 1u);

  rt::session().createCursor(kLabelEntries, {{"sel_key", 'C', 80}});
  const LabelSheet dialog = sheet("Tall");
  EXPECT_TRUE(dialog.raggedBottom);
  EXPECT_TRUE(hasPicture(dialog, "labelbtm.bmp"));
  EXPECT_EQ(shadows(dialog), 0u) << "a torn sheet has no shadow";
  ASSERT_FALSE(dialog.shapes.empty());
  EXPECT_DOUBLE_EQ(dialog.shapes.back().bottom, 21) << "the label ends at the area's bottom";
}

TEST_F(LabelSheetTest, ColumnsShadowAndTheRightEdge) {
  const LabelSheet three = sheet("Three across");
  EXPECT_EQ(shadows(three), 1u);
  // Three labels across, three rows of each in 20 rows (each 6.4 high, 0.5 apart).
  std::set<double> lefts, tops;
  for (const SheetShape& s : three.shapes)
    if (s.red == 255) lefts.insert(s.left), tops.insert(s.top);
  EXPECT_EQ(lefts.size(), 3u);
  EXPECT_EQ(tops.size(), 3u);
  ASSERT_TRUE(hasPicture(three, "labelrgt.bmp"));
  const SheetPicture& edge = three.pictures.back();
  EXPECT_DOUBLE_EQ(edge.left + edge.width, shell::numberSetting("sav_lblrght"));
  EXPECT_FALSE(edge.file.empty()) << "the installation's picture is found in any letter case";

  const LabelSheet one = sheet("One across");
  EXPECT_EQ(shadows(one), 1u);
  EXPECT_FALSE(hasPicture(one, "labelrgt.bmp"));
  EXPECT_FALSE(hasPicture(one, "labelbtm.bmp")) << "the format does not allow a torn bottom";

  // A narrow area cuts the label and tears its right edge.
  const LabelSheet narrow = sheet("One across", {}, 20, 10);
  EXPECT_TRUE(narrow.cutRight);
  EXPECT_TRUE(hasPicture(narrow, "labelrgt.bmp"));
  EXPECT_EQ(shadows(narrow), 0u);
}

TEST_F(LabelSheetTest, SampleLinesAreCutToTheLabel) {
  const std::string longLine(200, 'W');
  const LabelSheet s = sheet("Three across", {"Short", longLine, "", "", "", "", "Seventh"});
  ASSERT_EQ(s.texts.size(), 6u) << "the seventh line is below the label";
  EXPECT_EQ(s.texts[0].text, "Short");
  const std::string& cut = s.texts[1].text;
  ASSERT_GT(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_LE(ScreenWidth(cut, "Arial", 9, ""), s.labelWidth - 1);
  EXPECT_GT(ScreenWidth(cut.substr(0, cut.size() - 3) + "W...", "Arial", 9, ""), s.labelWidth - 1)
      << "no more is cut than needed";
  // The indent goes in front of every line.
  SheetRequest indented;
  indented.top = 1, indented.left = 2, indented.height = 20, indented.width = 60;
  indented.format = "Three across";
  indented.samples = {"Short"};
  indented.indent = 3;
  EXPECT_EQ(vxdsplbl(indented).texts.at(0).text, "   Short");
}

TEST_F(LabelSheetTest, BlankAndMissingFormatsShowANotice) {
  for (auto [format, second] : {std::pair{"", "not specified."}, std::pair{"No such stock", "not found."}}) {
    SCOPED_TRACE(format);
    const LabelSheet s = sheet(format, {"Name", "Street"});
    ASSERT_EQ(s.texts.size(), 2u);
    EXPECT_EQ(s.texts[0].text, "Label format");
    EXPECT_EQ(s.texts[1].text, second);
    EXPECT_DOUBLE_EQ(s.labelWidth, 35);
    EXPECT_DOUBLE_EQ(s.labelHeight, 2);
    EXPECT_EQ(s.columns, 1);
  }
}

TEST_F(LabelSheetTest, OneLineIsRedrawnInTheRememberedArea) {
  sheet("Three across", {"First", "Second"});
  SheetRequest again;  // top and left 0: the remembered area
  again.line = 2;
  again.format = "Three across";
  again.samples = {"First", "Changed"};
  const LabelSheet s = vxdsplbl(again);
  ASSERT_EQ(s.texts.size(), 1u);
  EXPECT_EQ(s.texts[0].text, "Changed");
  ASSERT_EQ(s.shapes.size(), 1u) << "only the line's strip is painted over";
  EXPECT_EQ(s.shapes[0].red, 255);
  EXPECT_DOUBLE_EQ(s.shapes[0].top, s.texts[0].row);
  EXPECT_GT(s.texts[0].row, 1 + s.lineHeight) << "the second line of the area remembered at row 1";
  EXPECT_TRUE(s.pictures.empty());
}

}  // namespace
}  // namespace editor
