// The request manager window's frames: the four lines of a sunken box follow its size.

#include "reqmgr/sunkenbox.h"

#include <gtest/gtest.h>

#include "../ui/uitest.h"

namespace reqmgr {
namespace {

TEST(SunkenBox, LinesFollowTheFramesSize) {
  ui::testing::offscreenApp();
  sunkenbox box;
  box.resize(200, 100);
  box.Resize();  // a hidden frame has its resize event only when it is shown
  auto rect = [](const QFrame* f) { return LineRect{f->x(), f->y(), f->width(), f->height()}; };
  EXPECT_EQ(rect(box.lnTop), (LineRect{1, 0, 200, 1}));
  EXPECT_EQ(rect(box.lnLeft), (LineRect{0, 1, 1, 99}));
  EXPECT_EQ(rect(box.lnBottom), (LineRect{1, 99, 200, 1}));
  EXPECT_EQ(rect(box.lnRight), (LineRect{199, 2, 1, 99}));
  // The top and left lines keep their distances from the edges.
  box.lnTop->move(1, 3);
  box.lnLeft->move(4, 1);
  box.resize(50, 40);
  box.Resize();
  EXPECT_EQ(rect(box.lnTop), (LineRect{1, 3, 50, 1}));
  EXPECT_EQ(rect(box.lnLeft), (LineRect{4, 1, 1, 39}));
  EXPECT_EQ(rect(box.lnRight), (LineRect{49, 2, 1, 39}));
  EXPECT_EQ(box.frameShape(), QFrame::NoFrame);
}

}  // namespace
}  // namespace reqmgr
