// The main road as a person walks it.
#include "guitest.h"

namespace guitest {
namespace {

class MainRoad : public GuiTest {};

// Log on: the "User Login" window takes the user id and the password from the keyboard, goes on OK, and the
// request manager comes up for that user on the installation's report set.
TEST_F(MainRoad, LogOnThroughTheUserLoginWindowOpensTheRequestManagerForTheUser) {
  ASSERT_TRUE(start());
  Window login = window("User Login");
  ASSERT_NE(login, 0u);
  // Its user id box has the keyboard.
  ASSERT_TRUE(activate(login));
  EXPECT_TRUE(findWidget(login, [](const Widget& w) { return w.name == "txtUserid" && w.focus; }))
      << "the user id box does not have the keyboard";
  ASSERT_TRUE(logOn());
  Window manager = windowMatching("^Request Manager");
  ASSERT_NE(manager, 0u);
  EXPECT_EQ(named(manager, "Panel2").label(), "User: ADMIN");
  EXPECT_EQ(named(manager, "Panel3").label(), "Report Set: Car Broker");
  expectHealthy("after the logon");
}

}  // namespace
}  // namespace guitest
