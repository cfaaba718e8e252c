#pragma once
// Frame classes of the request manager window: sunkenbox, a flat frame drawn as four lines around a
// region (dark along the top and left, light along the bottom and right, so the region looks sunken), and
// the dashboard area's layout panels cntlayout2x2 and cntlayout1x2, plain containers of two shapes.

#include <QFrame>
#include <array>

namespace reqmgr {

struct LineRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const LineRect&) const = default;
};
// The lines lnTop, lnLeft, lnBottom, lnRight of a W x H frame; the top line keeps its distance from the
// top and the left line its distance from the left.
std::array<LineRect, 4> sunkenLines(int width, int height, int topLineTop, int leftLineLeft);

class sunkenbox : public QFrame {
  Q_OBJECT
 public:
  explicit sunkenbox(QWidget* parent = nullptr);
  // Drawn flat, the lines placed.
  void Init();
  // Places the lines for the frame's size.
  void Resize();
  QFrame *lnTop, *lnLeft, *lnBottom, *lnRight;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

class cntlayout2x2 : public QFrame {
  Q_OBJECT
 public:
  explicit cntlayout2x2(QWidget* parent = nullptr);
};

class cntlayout1x2 : public QFrame {
  Q_OBJECT
 public:
  explicit cntlayout1x2(QWidget* parent = nullptr);
};

}  // namespace reqmgr
