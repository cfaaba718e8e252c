// The chart options editor: what a step's before-generation code shows, the text it writes back (the
// same text again after a round trip), the colour swatch with the colour dialog scripted, the controls'
// names and help numbers, the keyboard, and the editor made by its class name.

#include "exchange/chartoptionspanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include "../ui/uitest.h"
#include "model/chartoptions.h"
#include "runtime/runtime.h"
#include "ui/basecontrols.h"
#include "ui/choosecolor.h"
#include "ui/newobj.h"

namespace exchange {
namespace {

// Wraps the text in the marker lines of a step's VXDASH block, in the form a newly appended block
// has: a lone carriage return stands before ENDTEXT.
std::string block(const std::string& text) { return "\rTEXT TO VXDASH NOSHOW\r\n" + text + "\rENDTEXT\r"; }

class ChartOptionsEditor : public ::testing::Test {
 protected:
  // The lists are filled before FillValues runs, since it selects entries in them; the tests that
  // make their own editor keep the same order.
  ChartOptionsEditor() { editor.PopulateChartOptions(); }
  // The chooser is set for the whole process, and a test's lambda holds references to its locals,
  // so it is taken out before a later test could call it.
  ~ChartOptionsEditor() override { ui::setColorChooser({}); }
  std::string chart() const { return editor.cboChart->currentItem() ? editor.cboChart->currentItem()->text().toStdString() : ""; }

  // Members are constructed in the order they are declared, so the application exists before the
  // editor, a widget, is made; the editor, being last, is also destroyed first.
  struct App {
    App() { ui::testing::offscreenApp(); }
  } app;
  rt::TestRuntime run;
  cntchartoptions editor;
};

TEST_F(ChartOptionsEditor, ShowsTheStepsBlockAndWritesItBackUnchanged) {
  struct Case {
    std::string code;
    const char *chart, *legend, *style;
    // Code without a block gives 0, while a block that lacks StartColor gives 255, so the two
    // cases must stay apart.
    long colour;
    bool legendShown;
  } cases[] = {
      {"=StartVXPDF()", "None", "Right - Top", "Primary", 0, false},
      {block("<ColorType>3</ColorType><StartColor>255</StartColor>"), "None", "Right - Top", "Gradient", 255, false},
      {block("<LegendPosition>11</LegendPosition><ShowLegend>Yes</ShowLegend>"), "None", "Left - Center", "Primary",
       255, true},
      {block("<ChartType>12</ChartType><LegendPosition>1</LegendPosition><ColorType>1</ColorType>"
             "<CategoryTitle>A&lt;B &amp; C</CategoryTitle><ShowIn3D>Yes</ShowIn3D><StartColor>0</StartColor>"),
       "Bars", "Left - Top", "Custom", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // A new editor for each case keeps a value of the previous case from passing as one that was
    // read.
    cntchartoptions fresh;
    fresh.PopulateChartOptions();
    fresh.FillValues(c.code);
    EXPECT_EQ(fresh.cboChart->currentItem()->text().toStdString(), c.chart);
    EXPECT_EQ(fresh.cboLegendPos->currentText().toStdString(), c.legend);
    EXPECT_EQ(fresh.cboColor->currentText().toStdString(), c.style);
    EXPECT_EQ(fresh.startColor(), c.colour);
    EXPECT_EQ(fresh.chkShowLegend->isChecked(), c.legendShown);
    const std::string text = fresh.GetOptions();
    // The round trip goes through a second editor, so equal text means that the block alone
    // carried every value. The title A&lt;B &amp; C would differ here if it were escaped twice or
    // not at all.
    cntchartoptions back;
    back.PopulateChartOptions();
    back.FillValues(model::withVxdashBlock("* step", text));
    EXPECT_EQ(back.GetOptions(), text);
  }
  // Empty code gives the same as code without a block: legend 3, colour 0, and all eleven tags
  // written even where a title is empty.
  editor.FillValues("");
  EXPECT_EQ(editor.GetOptions(),
            "<ChartOptions><ChartType>0</ChartType><LegendPosition>3</LegendPosition><ColorType>0</ColorType>"
            "<CategoryTitle></CategoryTitle><ValueTitle></ValueTitle><SubTitle></SubTitle><ShowTips>No</ShowTips>"
            "<ShowValues>No</ShowValues><ShowLegend>No</ShowLegend><ShowIn3D>No</ShowIn3D>"
            "<StartColor>0</StartColor></ChartOptions>");
  // A title is shown back as typed.
  editor.FillValues(block("<CategoryTitle>A&lt;B &amp; C</CategoryTitle>"));
  EXPECT_EQ(editor.txtCategory->text().toStdString(), "A<B & C");
}

TEST_F(ChartOptionsEditor, TheSwatchTakesTheChosenColourBlackToo) {
  // This block has no StartColor, so the swatch starts at 255 and the change to black can be seen.
  editor.FillValues(block("<ChartType>1</ChartType>"));
  ASSERT_EQ(editor.startColor(), 255);
  std::vector<int> asked;
  // An optional tells black, which is 0, from a cancelled dialog, which is nullopt; the lambda
  // holds it by reference, so assigning it sets the next answer.
  std::optional<int> answer = 0;  // black
  ui::setColorChooser([&](QWidget*, int current) {
    asked.push_back(current);
    return answer;
  });
  editor.swatch()->click();
  EXPECT_EQ(editor.startColor(), 0);
  EXPECT_NE(editor.GetOptions().find("<StartColor>0</StartColor>"), std::string::npos);
  answer = std::nullopt;  // cancelled
  editor.swatch()->click();
  EXPECT_EQ(editor.startColor(), 0);
  answer = 65280;
  // Space and Enter on the focused swatch open the dialog too.
  for (int key : {Qt::Key_Space, Qt::Key_Return}) {
    // A Qt button clicks on Space only at the release, so both events are sent.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier), release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(editor.swatch(), &press);
    QApplication::sendEvent(editor.swatch(), &release);
  }
  // Each call receives the colour then shown: 255 before black is chosen, 0 before the cancel, 0
  // again for Space because the cancel changed nothing, then 65280 for Return.
  EXPECT_EQ(asked, (std::vector<int>{255, 0, 0, 65280}));
  EXPECT_EQ(editor.startColor(), 65280);
}

TEST_F(ChartOptionsEditor, ControlsCarryTheirNamesHelpNumbersAndLabels) {
  struct Case {
    const char* name;
    double help;
    const char* label;
  } cases[] = {
      {"cboChart", 1456, "Chart Type"},        {"cboLegendPos", 1451, "Legend Position"},
      {"cboColor", 1451, "Color Style"},       {"StartColor", 0, "Start Color"},
      {"txtCategory", 1453, "Category axis title"}, {"txtValue", 1454, "Value axis title"},
      {"txtExtraTitle", 1455, "Sub Title"},    {"chkShowTips", 1452, "Show Tips"},
      {"chkShowVal", 1452, "Show values in graph"}, {"chkShowLegend", 1452, "Show legend in graph"},
      {"chk3D", 1452, "3-D"},
  };
  std::vector<QWidget*> tabbed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* w = editor.findChild<QWidget*>(c.name);
    ASSERT_NE(w, nullptr);
    // The control is found as a widget by its object name, then cast across to the base that holds
    // the help number.
    auto* control = dynamic_cast<ui::BaseControl*>(w);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->vxhelpno.asNumber(), c.help);
    EXPECT_EQ(w->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
      EXPECT_TRUE(box->text().isEmpty()) << "the caption is a label";
    }
    // The label is found through its buddy link, not its position, so a label without a buddy
    // fails the test.
    const QLabel* beside = nullptr;
    for (const QLabel* l : editor.findChildren<QLabel*>())
      if (l->buddy() == w) beside = l;
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(beside->text().toStdString(), c.label);
    tabbed.push_back(w);
  }
  // Tab goes through them in the table's order.
  for (size_t i = 0; i + 1 < tabbed.size(); ++i) {
    // The focus chain also holds widgets that Tab passes over, such as labels, so these are
    // skipped. The chain is a ring and the starting control takes Tab, so the loop ends.
    QWidget* next = tabbed[i]->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    EXPECT_EQ(next, tabbed[i + 1]) << i;
  }
}

TEST_F(ChartOptionsEditor, ASiteCanPutItsOwnEditorInItsPlace) {
  // The editor is made from its class name and comes back unpopulated, so its lists are filled
  // before they are counted.
  std::unique_ptr<cntchartoptions> made = ui::newobjAs<cntchartoptions>("cntchartoptions", "vxworkbench");
  ASSERT_NE(made, nullptr);
  made->PopulateChartOptions();
  EXPECT_EQ(made->cboChart->count(), 18);
  EXPECT_EQ(made->cboLegendPos->count(), 13);
}

}  // namespace
}  // namespace exchange
