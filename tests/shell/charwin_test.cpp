#include "shell/charwin.h"

#include <gtest/gtest.h>

#include "runtime/expr/expr.h"
#include "shell/box3d.h"
#include "shell/hooks.h"
#include "shell/windows.h"
#include "shellfixture.h"
#include "standins.h"

namespace shell {
namespace {

using rt::Value;
using shell::testing::StandIn;

class CharWinTest : public shell::testing::ShellFixture {};

TEST(Vxposbar, KeepsTheCurrentRowInTheMiddle) {
  struct Case {
    int position, shown, total, row;
  };
  const Case cases[] = {{15, 10, 20, 5}, {18, 10, 20, 8}, {3, 10, 20, 3}, {5, 10, 20, 5},  {6, 10, 20, 5},
                        {16, 10, 20, 6}, {20, 10, 20, 10}, {7, 10, 8, 7},  {1, 9, 30, 1},  {26, 9, 30, 5}};
  for (const Case& c : cases) EXPECT_EQ(posbarRow(c.position, c.shown, c.total), c.row) << c.position << " of " << c.total;
  rt::TestRuntime t;
  t->names().declarePublic("lnPos");
  t->names().assign("lnPos", Value::number(15));
  bool moved = true;
  EXPECT_EQ(vxposbar("lnPos", 10, 20, moved), 5);
  EXPECT_FALSE(moved);
}

rt::Array list(std::initializer_list<const char*> entries) {
  rt::Array a(entries.size(), 0);
  size_t i = 1;
  for (const char* e : entries) a.at(i++) = Value::text(e);
  return a;
}

TEST_F(CharWinTest, PopListStartsPadsAndAnswers) {
  const rt::Array tags = list({"(none)", "CUSTNO", "NAME", "REGION", "ZIP"});
  // Esc answers nothing in either mode.
  PopList byValue(tags, Value::text("NAME"), 5, 10, "Available Tags for Optimization", 0, 5);
  EXPECT_EQ(byValue.result().asString(), "");
  PopList byPosition(tags, Value::number(3), 5, 10, "", 0, 5);
  EXPECT_EQ(byPosition.result().asNumber(), 0);
  EXPECT_EQ(byValue.width(), 10) << "the longest entry and 4 columns";
  EXPECT_EQ(byValue.height(), 8) << "from the top row to the entries' end";

  // A start below 2, or a value not in the list, starts on the second entry without padding.
  PopList first(tags, Value::number(1), 5, 10, "", 0, 9);
  EXPECT_EQ(first.highlighted(), 1);
  EXPECT_EQ(first.addedAbove(), 0);
  PopList unknown(tags, Value::text("STATE"), 5, 10, "", 0, 9);
  EXPECT_EQ(unknown.highlighted(), 1);

  // The cursor stood on row 9: the fourth line of the list, so two blank rows go above entry 2.
  PopList padded(tags, Value::number(2), 5, 10, "", 0, 9);
  EXPECT_EQ(padded.addedAbove(), 2);
  EXPECT_EQ(padded.highlighted(), 3);
  EXPECT_EQ(padded.fnposbar(), 0);
  EXPECT_FALSE(padded.entries()[0].enabled);
  EXPECT_GE(static_cast<int>(padded.entries().size()), padded.visibleRows()) << "padded below until the window is full";
  padded.choose(0);
  EXPECT_EQ(padded.result().asNumber(), 0) << "a padding row cannot be chosen";
  padded.choose(4);
  EXPECT_EQ(padded.result().asNumber(), 3) << "the position less the rows added above";

  using S = StandIn<PopList>;
  S::install("vxpoplst");
  S::act = [](PopList& p) { p.choose(p.highlighted() + 1); };
  Value current = Value::text("NAME");
  EXPECT_EQ(vxpoplst(tags, current, 5, 10, "Available Tags for Optimization").asString(), "REGION");
  EXPECT_EQ(current.asString(), "REGION");
  classes().remove("vxpoplst");
  current = Value::number(3);
  EXPECT_EQ(vxpoplst(tags, current, 5, 10).asNumber(), 0) << "no window: as Esc";
}

TEST_F(CharWinTest, ChoiceMenuPicksThroughTheList) {
  const rt::Array choices = list({"Sum", "Avg", "", "Count"});
  Value choice = Value::text("Avg");
  std::string shown;
  EXPECT_TRUE(vxabrevv(choice, choices, 10, 20, 3, 2, false, &shown));
  EXPECT_EQ(shown, "Av") << "a known choice needs no menu; the text cut to its length";
  choice = Value::text(" ");
  EXPECT_TRUE(vxabrevv(choice, choices, 10, 20, 3, 999, false, &shown));
  EXPECT_EQ(shown, "") << "one blank is the last empty entry";

  using S = StandIn<PopList>;
  S::install("vxpoplst");
  S::act = [](PopList& p) { p.choose(3); };
  choice = Value::text("Max");
  EXPECT_TRUE(vxabrevv(choice, choices, 10, 20, 3, 7, false, &shown));
  EXPECT_EQ(choice.asString(), "Count");
  EXPECT_EQ(shown, "Count  ");
  S::act = [](PopList& p) { p.escape(); };
  EXPECT_FALSE(vxabrevv(choice, choices, 10, 20, 3, 999, true, &shown)) << "forced menu, Esc";
  EXPECT_EQ(choice.asString(), "Count");
  classes().remove("vxpoplst");
}

TEST_F(CharWinTest, WindowsArePlacedOnlyWhenUnplaced) {
  OpenWindows& windows = t->get<OpenWindows>();
  std::vector<std::string> displayed;
  windows.onDisplay = [&](const std::string& w) { displayed.push_back(w); };
  windows.open({"PRINTERS", -1, -1, 11, 40});
  windows.open({"BUTTONS", -1, -1, 5, 20});
  windows.open({"PLACED", 3, 4, 5, 20});
  windows.open({"OTHER", -1, -1, 5, 20});
  set("pf_ctrwind", Value::logical(true));
  vxmovwnd("PRINTERS", "PF_CTRWIND");
  vxmovwnd("BUTTONS", "CENTER");
  vxmovwnd("PLACED", "CENTER");
  vxmovwnd("OTHER", "MOVE BY");
  auto at = [&](const char* n) { return std::pair{windows.find(n)->row, windows.find(n)->col}; };
  EXPECT_EQ(at("PRINTERS"), (std::pair{7, 20}));
  EXPECT_EQ(at("BUTTONS"), (std::pair{10, 30}));
  EXPECT_EQ(at("PLACED"), (std::pair{3, 4}));
  EXPECT_EQ(at("OTHER"), (std::pair{199, 199}));
  EXPECT_EQ(displayed, (std::vector<std::string>{"PRINTERS", "BUTTONS", "PLACED", "OTHER"}));
  windows.open({"LATER", -1, -1, 5, 20});
  set("pf_ctrwind", Value::logical(false));
  vxmovwnd("LATER", "PF_CTRWIND");
  EXPECT_EQ(at("LATER"), (std::pair{199, 199}));
  EXPECT_FALSE(vxdeacti("FILER"));
}

TEST_F(CharWinTest, ADoubleClickInABrowseSendsItsKeys) {
  t->get<OpenWindows>().open({"BROWSE", 2, 5, 15, 60});
  struct Click {
    int row, col;
    int64_t afterMs;
    bool sends;
  };
  const Click clicks[] = {
      {6, 20, 0, false},    // the first click
      {7, 21, 300, true},   // within a row, a column and the interval
      {7, 21, 600, false},  // too late
      {3, 20, 0, false},    // on the heading rows: not considered
      {7, 22, 100, true},   // still near the last considered click
      {7, 5, 100, false},   // the frame's column
      {10, 40, 100, false}, // too far away
  };
  for (const Click& c : clicks) {
    t.nowMillis() += c.afterMs;
    host->clearKeys();
    vxmouclk("BROWSE", "{CTRL+W}", c.row, c.col);
    EXPECT_EQ(host->inkey(), c.sends ? rt::key::CtrlW : 0) << c.row << "," << c.col;
  }
  vxmouclk("NOSUCH", "{ESC}", 7, 22);
  EXPECT_EQ(host->inkey(), 0);
  EXPECT_EQ(keyCodes("a{ENTER}{dnarrow}"), (std::vector<int>{'a', 13, 24}));
}

TEST_F(CharWinTest, PlatformChecksAndServerHooks) {
  EXPECT_EQ(vxwinver(), 0);
  EXPECT_EQ(vxcvtpth("", "NATIVE"), "");
  EXPECT_EQ(vxcvtpth("reports/sales.frx", "DOS"), "reports/sales.frx");
  for (const char* f : {"EXIST", "ESCAPE", "PATH", "DIRECTORY", "QUEUE OPEN", "SERVER OPEN", "REQUEST OPEN",
                        "QUEUE FILTER", "START", "GET REQUEST", "LOAD BATCH REC", "CLOSE USER FILES", "ERROR"}) {
    EXPECT_FALSE(vxserver(f)) << f;
    EXPECT_FALSE(rt::evaluate(std::string("VXSERVER('") + f + "')").asLogical()) << f;
  }
  EXPECT_FALSE(vxclient("GET OPTIONS"));
  EXPECT_FALSE(vxclient("QUEUE JOB"));
  vxjobque();
  rt::Array volumes;
  EXPECT_GT(vxlodvol(volumes), 0);
  EXPECT_EQ(volumes.at(1).asString(), "/") << "sorted, the root first";
}

TEST(Box3d, RefusalsAndTheShapesOfRaisedAndSunkenBoxes) {
  const BoxWindow window{20, 40, 16, 8};
  struct Refusal {
    Box3d box;
    const char* message;
  };
  auto box = [](double row, double col, double height, double width, double pen = 2) {
    Box3d b;
    b.row = row, b.col = col, b.height = height, b.width = width, b.pen = pen;
    return b;
  };
  const Refusal refusals[] = {
      {box(-1, 1, 2, 2), "Negative row provided for this box."},
      {box(1, -1, 2, 2), "Negative column provided for this box."},
      {box(1, 1, 0, 2), "Invalid height provided for this box."},
      {box(1, 1, 2, 0), "Invalid width provided for this box."},
      {box(1, 30, 2, 11), "Box width too long for window."},
      {box(15, 1, 6, 2), "Box height too big for window."},
      {box(1, 1, 4, 1, 5), "Pen width along horizontal axis too thick."},
      {box(1, 1, 1, 4, -9), "Pen width along vertical axis too thick."},
  };
  for (const Refusal& r : refusals) {
    Box3dResult result = box3dShapes(r.box, window);
    EXPECT_EQ(result.refusal, r.message);
    EXPECT_TRUE(result.shapes.empty()) << r.message;
  }

  // A raised box 10 pixels thick: two bands (6 and 4), each light at the top and left and shadow at the
  // bottom and right, then the face inside them.
  Box3d raised = box(1, 2, 4, 10, 10);
  Box3dResult r = box3dShapes(raised, window);
  ASSERT_TRUE(r.refusal.empty());
  ASSERT_EQ(r.shapes.size(), 9u);
  const Rgb white{255, 255, 255}, grey{128, 128, 128};
  EXPECT_EQ(r.shapes[0].colour, white);
  EXPECT_EQ(r.shapes[2].colour, grey);
  // The top band's outer edge runs along the box's top; its inner edge is 6 pixels in, cut at the corners.
  EXPECT_EQ(r.shapes[0].points, (std::vector<std::array<double, 2>>{{16, 16}, {96, 16}, {90, 22}, {22, 22}}));
  EXPECT_EQ(r.shapes[4].points[2], (std::array<double, 2>{86, 26})) << "the second band ends 10 pixels in";
  EXPECT_EQ(r.shapes[8].kind, BoxShape::Fill);
  EXPECT_EQ(r.shapes[8].points, (std::vector<std::array<double, 2>>{{26, 26}, {86, 70}}));
  EXPECT_EQ(r.shapes[8].colour, (Rgb{192, 192, 192}));

  // Sunken: the same bands with light and shadow swapped; an outline colour adds the outline.
  Box3d sunken = raised;
  sunken.pen = -10;
  sunken.outline = Rgb{0, 0, 0};
  Box3dResult s = box3dShapes(sunken, window);
  ASSERT_EQ(s.shapes.size(), 10u);
  EXPECT_EQ(s.shapes[0].colour, grey);
  EXPECT_EQ(s.shapes[2].colour, white);
  EXPECT_EQ(s.shapes[0].points, r.shapes[0].points);
  EXPECT_EQ(s.shapes[9].kind, BoxShape::Outline);
  EXPECT_EQ(s.shapes[9].points, (std::vector<std::array<double, 2>>{{16, 16}, {96, 80}}));
}

TEST_F(CharWinTest, ABoxRefusedOnAWindowIsSaidAndNotDrawn) {
  t->get<OpenWindows>().open({"PANEL", 0, 0, 10, 20});
  Box3d b;
  b.row = 1, b.col = 1, b.height = 2, b.width = 30;
  EXPECT_FALSE(box3d("PANEL", b));
  EXPECT_EQ(host->texts(rt::Shown::Kind::Wait), (std::vector<std::string>{"Box width too long for window."}));
  b.width = 5;
  EXPECT_TRUE(box3d("panel", b));
  EXPECT_EQ(t->get<WindowDrawings>().of("PANEL").size(), 5u);
}

}  // namespace
}  // namespace shell
