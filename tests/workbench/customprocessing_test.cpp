// The Custom Processing tab: which command texts are kept, the query options and the stored SQL as they
// reach the request, the lock of the output part, the two arrangements of the panel, and the panel itself
// with its zoom editor.
#include "workbench/customprocessing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "../support/keepfunction.h"
#include "../ui/uitest.h"
#include "filterrequests.h"
#include "model/orequest.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/vxzoomexp.h"
#include "workbench/customprocessingtab.h"

namespace workbench {
namespace {

using model::testing::text;

using kvtest::KeepFunction;

class Window : public PanelHost {
 public:
  void ShowChanges(bool noRedraw, bool) override { calls.push_back(noRedraw ? "ShowChanges(true)" : "ShowChanges"); }
  void Requery(int) override {}
  bool InFilter() const override { return false; }
  void setInFilter(bool) override {}
  std::vector<std::string> calls;
};

class CustomProcessingTest : public filtertest::FilterRequestFixture {
 protected:
  CustomProcessingTest() {
    set("pf_user", text("ANN"));
    set("vx_seclvl", text(""));
    request = withLines({});
    request->set("User", text("ANN"));
    logic.Requery(request);
  }
  Window window;
  CustomProcessingLogic logic{&window};
  std::shared_ptr<model::orequest> request;
  KeepFunction keepMerge{"VXMERGEPDF"}, keepSql{"VXEDTSQL"};
};

TEST_F(CustomProcessingTest, ACommandTextIsKeptOnlyWhenNothingInItIsBoundToFail) {
  int merged = 0;
  rt::functions().add({"VXMERGEPDF", 1, 2, [&](std::vector<rt::CallArg>&) {
                         ++merged;
                         return rt::Value::logical(true);
                       }});
  struct Case {
    const char* text;
    bool accepted;
    const char* reason;  // part of the reason given
  };
  const std::vector<Case> cases = {
      {"DO vxmergepdf WITH 'a.pdf'", true, ""},
      {"x = UPPER('a')\n=vxmergepdf('b.pdf')", true, ""},
      {"DO myprog\nPROCEDURE myprog\n  x = 1\nENDPROC", true, ""},
      {"", true, ""},
      {"FROBNICATE the tables", false, "Line 1"},
      {"x = 1\nRUN ls", false, "not available"},
      {"! ls", false, "not available"},
      {"DO myprog", false, "MYPROG"},
      {"DO helper IN other.prg\nPROCEDURE helper\nENDPROC", false, "another file"},
      {"=nosuchfunction(1)", false, "NOSUCHFUNCTION"},
      {"IF .T.\n  x = 1", false, ""},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_EQ(ValidateExpression(c.text, reason), c.accepted) << c.text;
    if (!c.accepted) {
      EXPECT_FALSE(reason.empty()) << c.text;
      EXPECT_NE(rt::chars::upper(reason).find(rt::chars::upper(c.reason)), std::string::npos) << c.text << ": " << reason;
    }
    // Through the tab: a refused text is not stored and the status line says why.
    request->set("RunBeforeSQL", text("old"));
    window.calls.clear();
    EXPECT_EQ(logic.leaveCommand(1, c.text), c.accepted) << c.text;
    EXPECT_EQ(request->text("RunBeforeSQL"), c.accepted ? c.text : "old") << c.text;
    EXPECT_EQ(logic.status().empty(), c.accepted) << c.text;
    EXPECT_EQ(window.calls.empty(), !c.accepted || std::string(c.text) == "old") << c.text;
  }
  EXPECT_EQ(merged, 0) << "checking runs nothing";
}

TEST_F(CustomProcessingTest, TheQueryOptionsAndTheStoredSql) {
  std::vector<std::string> edited;
  std::string answer = "SELECT * FROM cars";
  rt::functions().add({"VXEDTSQL", 0, 3, [&](std::vector<rt::CallArg>& a) {
                         edited.push_back(a[0].value.asString());
                         return rt::Value::memo(answer);
                       }});
  logic.setInnerOnly(true);
  EXPECT_FALSE(request->flag("AdvancedSQL"));
  logic.setInnerOnly(false);
  EXPECT_TRUE(request->flag("AdvancedSQL"));
  logic.setNested(false);
  EXPECT_EQ(request->number("JoinStyle"), 2);
  logic.setNested(true);
  EXPECT_EQ(request->number("JoinStyle"), 1);
  logic.SaveFilter(true);
  EXPECT_TRUE(request->flag("SQLFilterPlacement"));
  EXPECT_EQ(window.calls, std::vector<std::string>(5, "ShowChanges(true)"));

  EXPECT_EQ(logic.sqlCaption(), "Save SQL");
  EXPECT_EQ(logic.editCaption(), "Create...");
  EXPECT_FALSE(logic.clearEnabled());
  logic.EditSQL();
  EXPECT_EQ(request->text("SQL"), "SELECT * FROM cars");
  EXPECT_EQ(logic.sqlCaption(), "Saved SQL");
  EXPECT_EQ(logic.editCaption(), "Edit...");
  EXPECT_TRUE(logic.clearEnabled());

  // Clear answered No keeps the statement; Yes removes it.
  host->queue(rt::Answer::caption("No"));
  logic.Clear();
  EXPECT_EQ(request->text("SQL"), "SELECT * FROM cars");
  host->queue(rt::Answer::caption("Yes"));
  logic.Clear();
  EXPECT_EQ(request->text("SQL"), "");
  EXPECT_EQ(logic.sqlCaption(), "Save SQL");
  EXPECT_EQ(edited, std::vector<std::string>{""});

  // A cross-tab request has no SQL controls.
  EXPECT_TRUE(logic.sqlShown());
  request->set("RequestType", text("Cross-Tab"));
  EXPECT_FALSE(logic.sqlShown());
}

TEST_F(CustomProcessingTest, ALockedOutputPartTakesNoChange) {
  request->set("LockOutput", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  logic.Requery(request);
  EXPECT_TRUE(logic.locked());
  EXPECT_FALSE(logic.leaveCommand(0, "x = 1"));
  const bool advanced = request->flag("AdvancedSQL");
  logic.setInnerOnly(advanced);
  logic.SaveFilter(true);
  EXPECT_EQ(request->text("RunBeforeGen"), "");
  EXPECT_EQ(request->flag("AdvancedSQL"), advanced);
  EXPECT_FALSE(request->flag("SQLFilterPlacement"));
  EXPECT_TRUE(window.calls.empty());

  ui::testing::offscreenApp();
  cntspecproc panel;
  panel.Requery(request);
  for (ui::vx80textbox* box : panel.boxes) EXPECT_FALSE(box->isEnabled());
  EXPECT_FALSE(panel.chk30Joins->isEnabled());
  EXPECT_FALSE(panel.lblLocked->isHidden());
  // The owner may change it.
  set("pf_user", text("ANN"));
  panel.Requery(request);
  for (ui::vx80textbox* box : panel.boxes) EXPECT_TRUE(box->isEnabled());
  EXPECT_TRUE(panel.lblLocked->isHidden());
}

TEST(CustomProcessingLayout, TheFramesStandAboveEachOtherOrSideBySide) {
  CustomLayoutDesign d;
  d.eventsLeft = 5, d.eventsTop = 27, d.eventsWidth = 440, d.eventsHeight = 190;
  d.optionsWidth = 440, d.optionsHeight = 118, d.boxWidth = 420, d.clearRight = 305;
  struct Case {
    int width, height;
    bool stacked;
    int optionsLeft, optionsTop, optionsWidth, boxWidth;
  };
  const std::vector<Case> cases = {
      {600, 400, true, 5, 227, 440, 420},    // room for both, one above the other
      {1000, 300, false, 450, 27, 440, 420},  // too low: side by side
      {800, 300, false, 430, 27, 360, 400},   // too low and narrow: narrower boxes
      {500, 300, false, 430, 27, 315, 400},   // narrower still: ends 10 pixels past Clear
  };
  for (const Case& c : cases) {
    const CustomLayout l = customProcessingLayout(d, c.width, c.height);
    EXPECT_EQ(l.stacked, c.stacked) << c.width << "x" << c.height;
    EXPECT_EQ(l.optionsLeft, c.optionsLeft) << c.width << "x" << c.height;
    EXPECT_EQ(l.optionsTop, c.optionsTop) << c.width << "x" << c.height;
    EXPECT_EQ(l.optionsWidth, c.optionsWidth) << c.width << "x" << c.height;
    EXPECT_EQ(l.boxWidth, c.boxWidth) << c.width << "x" << c.height;
  }
}

TEST_F(CustomProcessingTest, ThePanel) {
  ui::testing::offscreenApp();
  request->set("RunAfterSQL", text("x = 1"));
  request->set("JoinStyle", rt::Value::number(1));
  cntspecproc panel;
  panel.setHost(&window);
  panel.Requery(request);
  panel.show();
  QApplication::processEvents();
  EXPECT_EQ(panel.boxes[2]->text().toStdString(), "x = 1");
  EXPECT_TRUE(panel.chkNested->isChecked());
  EXPECT_EQ(panel.chkhasSql->text().toStdString(), "&Save SQL");
  EXPECT_EQ(panel.cmdEdit->text().toStdString(), "Cr&eate...");
  EXPECT_FALSE(panel.cmdClear->isEnabled());
  for (size_t i = 0; i < panel.boxes.size(); ++i) {
    EXPECT_EQ(panel.boxes[i]->objectName().toStdString(), kCommandBoxes[i].name);
    EXPECT_EQ(panel.captions[i]->buddy(), panel.boxes[i]) << "reached by its access key";
  }

  // F2 opens the zoom editor with the box's title; Cancel leaves box and request as they were.
  std::string title;
  ui::testing::whenModalIs<ui::vxzoomexp>([&](ui::vxzoomexp& z) {
    title = z.windowTitle().toStdString();
    z.edtEditExp->setValue("y = 2");
    z.cmdCancel->click();
  });
  panel.boxes[0]->setFocus();
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QApplication::sendEvent(panel.boxes[0], &f2);
  EXPECT_EQ(title, "Execute Before Sql Generation");
  EXPECT_EQ(panel.boxes[0]->text().toStdString(), "");
  EXPECT_EQ(request->text("RunBeforeGen"), "");

  // A cross-tab shows no SQL controls.
  request->set("RequestType", text("Cross-Tab"));
  panel.Requery(request);
  EXPECT_TRUE(panel.chkhasSql->isHidden());
  EXPECT_TRUE(panel.cmdEdit->isHidden());
  EXPECT_FALSE(panel.chkFilter->isHidden());
  request->set("RequestType", text("Summary"));
  panel.Requery(request);
  panel.resize(470, 420);
  ui::testing::shoot(panel, "workbench-custom-processing");
}

}  // namespace
}  // namespace workbench
