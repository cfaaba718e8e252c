// The Group Options dialog without widgets: the Appearance page's boxes and what they write, stepping
// between group breaks, the pages the preference set keeps, Cancel, the locks and where the dialog stands.
#include "workbench/groupoptions.h"

#include <gtest/gtest.h>

#include "../model/fixtures.h"
#include "model/orequest.h"
#include "summaryrequests.h"
#include "workbench/panelhost.h"

namespace workbench {
namespace {

using Opt = model::crqstsortline;
using model::testing::text;

// Base of the tests that need a request. `allow` hands the dialog a new preference object instead
// of changing the old one, so a test can switch the preferences while a dialog is open and see
// what the dialog remembers.
class GroupOptionsTest : public summarytest::SummaryFixture {
 protected:
  // The preference set with its group switches.
  void allow(bool formatting, bool calculations) {
    auto pref = std::make_shared<model::testing::PlainObject>();
    pref->addProperty("AllowGroupFormatting", rt::Value::logical(formatting));
    pref->addProperty("AllowGroupCalculations", rt::Value::logical(calculations));
    app->addProperty("Preference", rt::Value::object(pref));
  }
};

// The window that opened the dialog, recording its re-queries, with a preview that records its bands.
class RecordingWindow : public PanelHost, public RequestPreview {
 public:
  void ShowChanges(bool, bool) override {}
  // Two Requery overloads meet in this class, one from each base. The one with a page number is
  // recorded and the one with a request is ignored, so `calls` shows re-queries of the window but
  // not of the preview.
  void Requery(int page) override { calls.push_back("Requery " + std::to_string(page)); }
  bool InFilter() const override { return false; }
  void setInFilter(bool) override {}
  // The object plays both parts, window and preview. That puts the calls of both into one list,
  // where their order can be checked.
  PanelHost* oForm() override { return this; }
  RequestPreview* Preview() override { return this; }
  void Requery(std::shared_ptr<model::orequest>) override {}
  void clearHighlight() override { calls.push_back("clearHighlight"); }
  void Highlight(const std::string& band) override { calls.push_back("Highlight " + band); }
  std::vector<std::string> calls;
};

TEST_F(GroupOptionsTest, EachBoxWritesItsOptionAndTheCarriedValuesStay) {
  // The loop runs over the table itself, so a box added to groupBoxes() is tested without a change
  // here. Ticking and clearing both start from a fresh request, since a value left by the first
  // pass could hide a box that writes nothing.
  for (size_t b = 0; b < groupBoxes().size(); ++b) {
    const GroupBoxDef& d = groupBoxes()[b];
    SCOPED_TRACE(d.name);
    for (bool tick : {true, false}) {
      auto r = withGroups({"Region"});
      auto line = sortLine(*r, 1);
      // These three values are set on the request, not through a box. They must come through
      // ApplyChanges unchanged, and FooterBox, which is not set, must stay off.
      line->setOption(Opt::HeaderBox, rt::Value::logical(true));
      line->setOption(Opt::SmartGroup, rt::Value::logical(true));
      r->sorts()->ItemsPerRow = 3;
      GroupHeaderLogic page;
      page.Requery(r, 1);
      // Reset is disabled until NewPage is ticked, so NewPage has to come first or the tick on
      // Reset would not hold.
      if (b == Reset) page.tick(NewPage, true);
      page.tick(static_cast<GroupBox>(b), tick);
      ASSERT_EQ(page.ticked[b], tick);
      page.ApplyChanges();
      // Some options store the opposite of their box. With `inverted` true, a ticked box gives
      // true != true, so the option must be off; with `inverted` false the option equals the tick.
      EXPECT_EQ(line->isOn(d.option), tick != d.inverted);
      EXPECT_TRUE(line->isOn(Opt::HeaderBox));
      EXPECT_FALSE(line->isOn(Opt::FooterBox));
      EXPECT_TRUE(line->isOn(Opt::SmartGroup));
      EXPECT_EQ(r->sorts()->ItemsPerRow, 3);
    }
  }
}

TEST_F(GroupOptionsTest, ANewGroupOpensWithItsDefaultsAndTheBoxesFollowTheirHeaderAndFooter) {
  auto r = withGroups({"Region"});
  GroupHeaderLogic page;
  // Before the first Requery there is no group to name, so the heading is the fixed text.
  EXPECT_EQ(page.heading, kAppearanceHeadingBefore);
  page.Requery(r, 1);
  EXPECT_EQ(page.heading, " When Region changes, apply:");
  EXPECT_EQ(page.groupNameCaption, "Show Region");
  EXPECT_TRUE(page.ticked[ShowHeader]);
  EXPECT_TRUE(page.ticked[ShowFooter]);
  EXPECT_TRUE(page.ticked[ShowGroupName]);
  EXPECT_FALSE(page.ticked[HeaderLabel]);
  EXPECT_FALSE(page.ticked[ShowFooterLabel]);
  EXPECT_FALSE(page.enabled[Reset]) << "without Start New Page";

  // The order matters: Reset can be ticked only once NewPage is on.
  page.tick(NewPage, true);
  page.tick(Reset, true);
  page.tick(HeaderLine, true);
  // Clearing "Show Group Header" disables the header boxes and keeps them ticked.
  page.tick(ShowHeader, false);
  for (GroupBox b : {NewPage, Reset, Reprint, HeaderLabel, HeaderLine}) EXPECT_FALSE(page.enabled[b]) << b;
  EXPECT_TRUE(page.ticked[NewPage]);
  EXPECT_TRUE(page.ticked[HeaderLine]);
  // This box hangs on the footer, not the header, so clearing the header leaves it enabled.
  EXPECT_TRUE(page.enabled[ShowGroupName]);
  page.tick(ShowHeader, true);
  // Reset comes back enabled because NewPage kept its tick while the header was off.
  EXPECT_TRUE(page.enabled[Reset]);
  // Clearing "Start New Page" clears and disables "Reset Page #".
  page.tick(NewPage, false);
  // Unlike the header switch, which only disables its boxes, clearing NewPage takes the tick of
  // Reset away, so ticking NewPage again would not bring it back.
  EXPECT_FALSE(page.ticked[Reset]);
  EXPECT_FALSE(page.enabled[Reset]);
  page.tick(ShowFooter, false);
  for (GroupBox b : {ShowGroupName, ShowFooterLabel, FooterTopLine, FooterBottomLine}) EXPECT_FALSE(page.enabled[b]) << b;
}

TEST_F(GroupOptionsTest, PreviousAndNextStepFromGroupBreakToGroupBreak) {
  struct Case {
    const char* what;
    std::vector<std::string> sorts;
    int open;
    bool previous, next;
    int afterNext;  // 0: the button does nothing
  };
  // A leading "-" makes a plain sort line without a group break. Groups are numbered by their sort
  // line, not counted among the groups: in the third case Region is 2 and Name is 4, so Next must
  // jump from 2 to 4 over Price.
  const std::vector<Case> cases = {
      {"groups 1 to 3, opened on 2", {"Region", "Name", "Amount"}, 2, true, true, 3},
      {"opened on the last", {"Region", "Name", "Amount"}, 3, true, false, 0},
      {"groups 2 and 4 around a plain line", {"-Qty", "Region", "-Price", "Name"}, 2, false, true, 4},
      {"a single group", {"Region", "-Name"}, 1, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = withGroups(c.sorts);
    GroupOptionsLogic d;
    ASSERT_TRUE(d.open(r, c.open));
    EXPECT_EQ(d.previousEnabled, c.previous);
    EXPECT_EQ(d.nextEnabled, c.next);
    d.next();
    // Where Next is disabled, calling it anyway must leave the dialog on the group it was opened
    // on.
    EXPECT_EQ(d.nGroup, c.afterNext ? c.afterNext : c.open);
    GroupOptionsLogic back;
    ASSERT_TRUE(back.open(r, c.afterNext ? c.afterNext : c.open));
    back.previous();
    // With no next group, `back` was opened on the starting group itself, and Previous may well
    // move on from there: from 3 to 2 in the second case. So there is nothing to compare.
    if (c.afterNext) {
      EXPECT_EQ(back.nGroup, c.open) << "Previous comes back";
    }
  }
  // After Next from 2 of three groups, only Previous.
  auto r = withGroups({"Region", "Name", "Amount"});
  GroupOptionsLogic d;
  ASSERT_TRUE(d.open(r, 2));
  d.next();
  EXPECT_TRUE(d.previousEnabled);
  EXPECT_FALSE(d.nextEnabled);
  EXPECT_EQ(d.caption, "Group Options for Amount");
  // A number that names no sort line opens nothing.
  GroupOptionsLogic none;
  EXPECT_FALSE(none.open(r, 9));
}

TEST_F(GroupOptionsTest, CancelKeepsWhatWasAppliedAndTheWindowIsReleasedByStepping) {
  auto r = withGroups({"Region", "Name"});
  RecordingWindow window;
  GroupOptionsLogic d;
  ASSERT_TRUE(d.open(r, 1, GroupOptionsLogic::Appearance, &window));
  EXPECT_EQ(d.oForm, &window);
  // The old highlight is cleared before the new band is marked. The band's name ends in the
  // group's number.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"clearHighlight", "Highlight cntgroupheader1"}));
  d.header.tick(NewPage, true);
  // Emptied so that the next comparison sees the calls made by Next alone.
  window.calls.clear();
  d.next();
  EXPECT_EQ(d.oForm, nullptr) << "Next lets the window go";
  // The preview still gets its highlight although `oForm` is null after the step, so letting the
  // window go must not cut off the preview.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"clearHighlight", "Highlight cntgroupheader2"}));
  // This tick is on group 2, since the dialog has moved on. Cancel drops it, but cannot take back
  // what Next already wrote to group 1.
  d.header.tick(NewPage, true);
  d.cancel();
  EXPECT_TRUE(sortLine(*r, 1)->isOn(Opt::NewPage)) << "applied by Next";
  EXPECT_FALSE(sortLine(*r, 2)->isOn(Opt::NewPage)) << "never applied";
}

TEST_F(GroupOptionsTest, ThePreferenceSetTakesPagesAway) {
  auto r = withGroups({"Region", "Name"});
  struct Case {
    bool formatting, calculations;
    int asked, shown;
  };
  // Page 1 needs formatting, page 2 needs calculations, and page 3 needs neither. A page that is
  // gone gives way to the next one left: asked for 2 without calculations the dialog shows 3, not
  // 1.
  for (const Case& c : {Case{false, true, 1, 2}, Case{true, false, 2, 3}, Case{false, false, 1, 3}, Case{true, true, 2, 2}}) {
    SCOPED_TRACE(std::to_string(c.formatting) + std::to_string(c.calculations) + " page " + std::to_string(c.asked));
    allow(c.formatting, c.calculations);
    GroupOptionsLogic d;
    ASSERT_TRUE(d.open(r, 1, c.asked));
    EXPECT_EQ(d.activePage, c.shown);
    // Allowed again later, a page taken away stays away.
    allow(true, true);
    // Stepping loads another group while the preferences now allow everything. `removed` must
    // still hold what was decided when the dialog opened.
    d.next();
    EXPECT_EQ(d.removed[1], !c.formatting);
    EXPECT_EQ(d.removed[2], !c.calculations);
  }
  // The summaries page follows the group's footer.
  sortLine(*r, 2)->setOption(Opt::NoFooter, rt::Value::logical(true));
  GroupOptionsLogic d;
  ASSERT_TRUE(d.open(r, 2));
  EXPECT_FALSE(d.summariesEnabled);
  // The state belongs to the group shown, so it has to be worked out again on a step: group 2 has
  // no footer, group 1 still has one.
  d.previous();
  EXPECT_TRUE(d.summariesEnabled);
}

TEST_F(GroupOptionsTest, LockedGroupsOpenReadOnly) {
  auto r = withGroups({"Region", "Name"});
  lockForBob(*r);
  GroupOptionsLogic d;
  ASSERT_TRUE(d.open(r, 1));
  for (size_t b = 0; b < groupBoxes().size(); ++b) EXPECT_FALSE(d.header.enabled[b]) << groupBoxes()[b].name;
  // Writing `ticked` directly goes past `tick` and the disabled box, so the lock has to hold in
  // the writing step too, both for Next and for OK.
  d.header.ticked[NewPage] = true;  // even a box changed behind the page's back is not written
  d.next();
  d.ok();
  EXPECT_FALSE(sortLine(*r, 1)->isOn(Opt::NewPage));
  // The owner edits as usual.
  set("pf_user", text("ANN"));
  // A new dialog is opened after the user changed, so the lock is judged for the new user from the
  // start.
  GroupOptionsLogic owner;
  ASSERT_TRUE(owner.open(r, 1));
  EXPECT_TRUE(owner.header.enabled[NewPage]);
  owner.header.tick(NewPage, true);
  owner.ok();
  EXPECT_TRUE(sortLine(*r, 1)->isOn(Opt::NewPage));
}

TEST(GroupPlacementTest, PositionPage) {
  // A screen 1024 wide, a dialog of 540 x 380, the tab's panel at (100, 300) with its list 40 down.
  auto placed = [](int rows, int screenHeight, int addLeft, bool window, int windowTop = 300) {
    // The values that stay the same are set here, so a case names just the rows, the screen
    // height, the button's left edge, whether there is a window and, if needed, its top.
    GroupPlacement g;
    g.screenWidth = 1024;
    g.screenHeight = screenHeight;
    g.dialogWidth = 540;
    g.dialogHeight = 380;
    g.window = window;
    g.windowLeft = 100;
    g.windowTop = windowTop;
    g.listTop = 40;
    g.listRows = rows;
    g.addLeft = addLeft;
    g.addWidth = 84;
    return PositionPage(g);
  };
  struct Case {
    const char* what;
    DialogPlace got, want;
  };
  // The left edge 342 is 100 + 200 + half of the button's 84. With the button at 500 it would be
  // 642, and 642 + 540 passes 1024, so the dialog ends 5 short of the edge at 479. Above the list
  // it starts 400 higher, its height plus 20: 500 + 40 - 400 = 140, while 300 + 40 - 400 = -60 is
  // raised to 0.
  const std::vector<Case> cases = {
      {"a short list: below it", placed(2, 1200, 200, true), {342, 395}},
      {"ten rows on a low screen: above the list", placed(10, 768, 200, true, 500), {342, 500 + 40 - 400}},
      {"above, but never above the screen", placed(10, 768, 200, true), {342, 0}},
      {"reaching the right edge: moved in", placed(2, 1200, 500, true), {1024 - 545, 395}},
      {"without a window: centred", placed(2, 768, 200, false), {(1024 - 540) / 2, (768 - 380) / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got.left, c.want.left);
    EXPECT_EQ(c.got.top, c.want.top);
  }
}

}  // namespace
}  // namespace workbench
