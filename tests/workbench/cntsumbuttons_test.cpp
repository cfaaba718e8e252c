// The summary column buttons over a summary request on the shipped dictionary, with the Data Items tab
// faked: which buttons each selected item offers, what a press adds, and a locked request.
#include "workbench/cntsumbuttons.h"

#include <gtest/gtest.h>

#include "../editor/filters/filterlinefixture.h"
#include "../ui/uitest.h"
#include "model/crqstitem.h"
#include "ui/basecontrols.h"

namespace workbench {
namespace {

using model::testing::text;

// The Data Items tab as the strip sees it: its selected item and what it was asked to do.
class FakeTab : public SumButtonsTab {
 public:
  explicit FakeTab(std::shared_ptr<model::orequest> r) : request(std::move(r)) {}
  std::string selectedItem() const override { return selected; }
  bool AddItem(const std::string& item, const std::string& calculation) override {
    calls.push_back("AddItem " + item + " " + calculation);
    return request->columns()->additem(item, false, calculation);
  }
  void PopulateSelectedList() override { calls.push_back("PopulateSelectedList"); }
  std::shared_ptr<model::orequest> request;
  std::string selected;
  std::vector<std::string> calls;
};

class Recorder : public PanelHost {
 public:
  void ShowChanges(bool, bool) override { calls.push_back("ShowChanges"); }
  void Requery(int) override { calls.push_back("Requery"); }
  bool InFilter() const override { return false; }
  void setInFilter(bool) override {}
  std::vector<std::string> calls;
};

class SumButtonsTest : public editor::testing::FilterLineFixture {
 protected:
  SumButtonsTest() {
    r = request("Summary", {{"Make", ""}});
    strip.oRequest = r;
    strip.setTab(&tab);
    strip.setHost(&window);
  }
  // "#ISAMXV": each button's letter when it is enabled, "." when not.
  std::string shown() {
    strip.Refresh();
    std::string out;
    const char letters[] = "ISAMXV";
    const auto all = strip.buttons();
    for (size_t i = 0; i < all.size(); ++i) out += all[i]->isEnabled() ? letters[i] : '.';
    return out;
  }
  std::shared_ptr<model::orequest> r;
  FakeTab tab{nullptr};
  Recorder window;
  struct Screen {
    Screen() { ui::testing::offscreenApp(); }
  } screen;
  cntsumbuttons strip;
};

TEST_F(SumButtonsTest, TheSelectedItemsTypeChoosesTheButtons) {
  tab.request = r;
  const std::pair<const char*, const char*> cases[] = {
      {"Colour", "I....V"},       // Character
      {"Sale Date", "I..MXV"},    // Date
      {"Sale Amount", "ISAMXV"},  // Number
      {"Car Sold", "I....V"},     // Logical
      {"", "I....."},             // no current row
      {"Not An Item", "I....V"},  // unknown to the dictionary
  };
  for (const auto& [item, expected] : cases) {
    tab.selected = item;
    EXPECT_EQ(shown(), expected) << item;
  }
}

TEST_F(SumButtonsTest, EachRequestGetsOneCountAndOneDistinctCount) {
  tab.request = r;
  tab.selected = "Colour";
  strip.Refresh();  // the tab's current row changed
  strip.cmdDistCount->click();
  EXPECT_EQ(tab.calls, (std::vector<std::string>{"AddItem Colour Distinct Count", "PopulateSelectedList"}));
  EXPECT_EQ(window.calls, std::vector<std::string>{"ShowChanges"});
  for (const char* item : {"Colour", "Sale Amount", "Model"}) {
    tab.selected = item;
    EXPECT_FALSE(shown().ends_with("V")) << item;
  }
  tab.selected = "Sale Amount";
  strip.Refresh();
  strip.cmdCount->click();
  EXPECT_EQ(tab.calls[2], "AddItem Item Count Count");
  EXPECT_EQ(shown(), ".SAMX.");
  strip.cmdSum->click();
  const auto columns = r->columns();
  ASSERT_EQ(columns->Count(), 4u);
  EXPECT_EQ(columns->column(4)->text("Calculation"), "Sum");
}

TEST_F(SumButtonsTest, ALockedRequestOffersNoneButToItsOwner) {
  tab.request = r;
  tab.selected = "Sale Amount";
  r->set("LockDataItems", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  EXPECT_EQ(shown(), "......");
  strip.cmdCount->setEnabled(true);  // even a button enabled by mistake adds nothing
  strip.cmdCount->click();
  EXPECT_TRUE(tab.calls.empty());
  set("pf_user", text("ANN"));
  EXPECT_EQ(shown(), "ISAMXV");
}

}  // namespace
}  // namespace workbench
