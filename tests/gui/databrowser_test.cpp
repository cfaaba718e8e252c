// The Data Browser as a person opens it: from a request's context menu in the request manager.
#include <regex>

#include "guitest.h"

namespace guitest {
namespace {

class DataBrowser : public GuiTest {};

// SALES BY MAKE sent to the Data Browser: its grid shows the sale amounts as the report prints them, with
// their thousands separators and two decimals.
TEST_F(DataBrowser, ShowsAmountsWithTheirItemsPicture) {
  ASSERT_TRUE(startLoggedOn());
  Window manager = windowMatching("^Request Manager");
  ASSERT_NE(manager, 0u);
  click(widget(manager, "Sales", "item"));
  const Widget request = widget(manager, "SALES BY MAKE", "item");
  click(request);
  click(request, 3);
  click(widget(0, "Send To", "action"));
  click(widget(0, "Data Browser...", "action"));
  Window browser = windowMatching("SALES BY MAKE \\[Read Only\\]$");
  ASSERT_NE(browser, 0u);
  std::vector<std::string> amounts;
  ASSERT_TRUE(waitFor([&] {
    amounts.clear();
    for (const Widget& w : widgets(browser))
      if (w.kind == "item" && std::regex_match(w.label(), std::regex(R"([\d,]+\.\d\d)"))) amounts.push_back(w.label());
    return !amounts.empty();
  })) << "no amounts in the grid";
  const std::regex grouped(R"(\d{1,3}(,\d{3})*\.\d\d)");
  bool thousands = false;
  for (const std::string& a : amounts) {
    EXPECT_TRUE(std::regex_match(a, grouped)) << a << " is not written as 999,999.99";
    thousands |= a.find(',') != std::string::npos;
  }
  EXPECT_TRUE(thousands) << "no amount of a thousand or more is in sight";
  shot("data-browser");
  key("Escape");
  EXPECT_TRUE(waitGone(browser));
  expectHealthy("after the Data Browser");
}

}  // namespace
}  // namespace guitest
