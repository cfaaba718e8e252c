#include "workbench/cnttabcontainer.h"

#include <gtest/gtest.h>

#include <memory>

#include "../ui/uitest.h"
#include "model/crqstfltline.h"

namespace workbench {
namespace {

// Any object stands for the request here.
// The panel lets go of its request when it is destroyed or goes, so that a closed design window's
// request does not live on in its tabs.
TEST(TabContainer, ReleasesTheRequest) {
  ui::testing::offscreenApp();
  auto request = std::make_shared<model::crqstfltline>();
  std::weak_ptr<rt::Object> seen = request;
  {
    cnttabcontainer panel;
    panel.Requery(request);
    request.reset();
    EXPECT_FALSE(seen.expired());
    panel.Destroy();
    EXPECT_TRUE(seen.expired());
    EXPECT_EQ(panel.frameShape(), QFrame::NoFrame);
  }
  auto again = std::make_shared<model::crqstfltline>();
  seen = again;
  {
    auto panel = std::make_unique<cnttabcontainer>();
    panel->Requery(again);
    again.reset();
  }
  EXPECT_TRUE(seen.expired());
}

}  // namespace
}  // namespace workbench
