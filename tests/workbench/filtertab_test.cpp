/*
 * Checks how filter lines are added, edited, deleted and locked by calling a FilterTab directly.
 * Each test builds a request, hands it over with Requery, which has to come first because the
 * later actions work on that request, and then compares the request's filter collection with the
 * tab's list and editor. A host that logs redraw calls and holds the in-filter flag takes the
 * panel's place, so the tests also see what the tab reports outward.
 */
#include "workbench/filtertab.h"

#include <gtest/gtest.h>

#include "../editor/filters/filterlinefixture.h"

namespace workbench {
namespace {

using Texts = std::vector<std::string>;

// Only ShowChanges and Requery are logged. A change of the in-filter flag is not, so a comparison
// of the whole call list is not disturbed by the editor opening or closing.
class RecordingPanelHost : public PanelHost {
 public:
  void ShowChanges(bool, bool) override { calls.push_back("ShowChanges"); }
  void Requery(int) override { calls.push_back("Requery"); }
  bool InFilter() const override { return inFilter; }
  void setInFilter(bool on) override { inFilter = on; }
  std::vector<std::string> calls;
  bool inFilter = false;
};

class FilterTabTest : public editor::testing::FilterLineFixture {
 protected:
  std::shared_ptr<model::orequest> cars() {
    auto r = request("Detail", {{"Make", ""}, {"Model", ""}, {"Sale Amount", ""}});
    r->filters()->additem("Make", "Is", "Like", "F");
    r->filters()->additem("Model", "Is", "Like", "X");
    return r;
  }
  static size_t count(const std::shared_ptr<model::orequest>& r) {
    return r->filters()->Count() + r->groupFilters()->Count();
  }
  // The entry of the tab's editor whose text is the given one.
  template <class List>
  static int at(const List& list, const std::string& wanted) {
    for (size_t i = 0; i < list.size(); ++i)
      if (label(list[i]) == wanted) return static_cast<int>(i);
    // ADD_FAILURE marks the test failed but does not end it, so the caller goes on with -1 as its
    // index.
    ADD_FAILURE() << "no entry " << wanted;
    return -1;
  }
  static std::string label(const editor::FilterItemEntry& e) { return e.separator ? "" : e.text; }
  static std::string label(const std::string& s) { return s; }
  RecordingPanelHost panel;
  FilterTab tab{&panel};
};

// Three ways to give up a new line: delete with an empty selection, a second Requery, and a click
// on another row. Each must bring the count from 3 back to 2.
TEST_F(FilterTabTest, AddThenDeleteOrRequeryLeavesTheLines) {
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    auto r = cars();
    tab.Requery(r);
    ASSERT_TRUE(tab.add());
    EXPECT_TRUE(tab.editorOpen());
    EXPECT_TRUE(panel.inFilter);
    // The new line is in the request's collection as soon as the editor opens, not only once it is
    // accepted.
    EXPECT_EQ(r->filters()->Count(), 3u);
    if (how == 0) tab.deleteFilter({});
    if (how == 1) tab.Requery(r);
    if (how == 2) {
      EXPECT_TRUE(tab.click(1));  // still "Choose Item": the new line goes
    }
    EXPECT_FALSE(tab.editorOpen());
    EXPECT_FALSE(panel.inFilter);
    EXPECT_EQ(r->filters()->Count(), 2u);
    EXPECT_EQ(tab.list.rowCount(), 2);
  }
}

TEST_F(FilterTabTest, PlaceholderDoubleClickOpensANewLine) {
  auto r = request("Detail", {{"Make", ""}});
  tab.Requery(r);
  // The request has no filters, so the list's single row is the placeholder.
  ASSERT_EQ(tab.list.rowCount(), 1);
  tab.doubleClick(1);
  EXPECT_TRUE(tab.editorOpen());
  EXPECT_TRUE(tab.lAdding);
  EXPECT_EQ(tab.nRow, 1);
  EXPECT_EQ(tab.cFilterLine.DataItemCaption, "Choose Item");

  // Without data items Add says so and adds nothing.
  auto bare = request("Detail", {});
  tab.Requery(bare);
  host->clearShown();
  EXPECT_FALSE(tab.add());
  EXPECT_EQ(messages(), (Texts{"No data items available. Please select some data items first"}));
  EXPECT_EQ(bare->filters()->Count(), 0u);
  EXPECT_FALSE(tab.editorOpen());
}

// A click on another row presses the editor's accept button: the line is stored as accept stores it.
TEST_F(FilterTabTest, ClickStoresTheOpenLineThroughTheAcceptButton) {
  auto r = cars();
  tab.Requery(r);
  ASSERT_TRUE(tab.add());
  tab.cFilterLine.chooseItem(at(tab.cFilterLine.controls().items, "Sale Amount"));
  // Looked up after chooseItem, so the index fits the relationships listed for the chosen item.
  tab.cFilterLine.chooseRelationship(at(tab.cFilterLine.controls().relationships, "Between"));
  tab.cFilterLine.leaveValue("3,7");
  panel.calls.clear();
  EXPECT_TRUE(tab.click(1));
  EXPECT_FALSE(tab.editorOpen());
  EXPECT_FALSE(panel.inFilter);
  ASSERT_EQ(r->filters()->Count(), 3u);
  ASSERT_EQ(tab.list.rowCount(), 3);
  EXPECT_EQ(tab.list.rows()[2].columns[0], "Sale Amount");
  EXPECT_EQ(tab.list.rows()[2].columns[2], "Between");
  EXPECT_EQ(tab.list.rows()[2].columns[3], "3.00,7.00");  // written back with the item's decimals
  EXPECT_EQ(panel.calls, (Texts{"ShowChanges"}));  // the stored line redraws the preview
  EXPECT_EQ(tab.nRow, 1);
}

TEST_F(FilterTabTest, LockedTabOpensNothing) {
  auto r = cars();
  r->set("LockFilters", rt::Value::logical(true));
  set("pf_user", model::testing::text("BOB"));
  tab.Requery(r);
  EXPECT_FALSE(tab.add());
  tab.doubleClick(1);
  EXPECT_FALSE(tab.editorOpen());
  // Row 1 exists, so the unchanged count of 2 comes from the lock and not from an empty selection.
  tab.deleteFilter({1});
  EXPECT_EQ(count(r), 2u);
  EXPECT_FALSE(tab.buttonStates.add || tab.buttonStates.remove);
}

TEST_F(FilterTabTest, UserSelectionOffersToRemoveALastOpening) {
  for (const char* answer : {"Yes", "No"}) {
    SCOPED_TRACE(answer);
    auto r = cars();
    r->filters()->additem("(");
    tab.Requery(r);
    tab.selectionChanged(1, false);  // a drag: no check
    EXPECT_EQ(host->pendingAnswers(), 0u);
    host->queue(rt::Answer::caption(answer));
    tab.selectionChanged(1, true);
    // The queued answer is used up, which proves that the question was asked. "Yes" takes the "("
    // away and leaves 2 lines, "No" keeps all 3.
    EXPECT_EQ(host->pendingAnswers(), 0u);
    EXPECT_EQ(r->filters()->Count(), std::string(answer) == "Yes" ? 2u : 3u);
  }
}

}  // namespace
}  // namespace workbench
