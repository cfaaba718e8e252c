/*
 * Builds the frame and panel widgets of the request manager window and registers them by class
 * name. sunkenLines computes the four line rectangles without touching a widget; sunkenbox creates
 * the lines as child frames and applies those rectangles when it is set up and on each resize
 * event. The two layout panels differ only in the direction in which they stack their shapes.
 */
#include "reqmgr/sunkenbox.h"

#include <QResizeEvent>
#include <QBoxLayout>

#include "ui/basecontrols.h"
#include "ui/newobj.h"

namespace reqmgr {

// For a 100 x 40 frame with both distances 0, the top line is {1, 0, 100, 1}, the left {0, 1, 1,
// 39}, the bottom {1, 39, 100, 1} and the right {99, 2, 1, 39}.
std::array<LineRect, 4> sunkenLines(int w, int h, int topLineTop, int leftLineLeft) {
  return {LineRect{1, topLineTop, w, 1}, LineRect{leftLineLeft, 1, 1, h - 1}, LineRect{1, h - 1, w, 1},
          LineRect{w - 1, 2, 1, h - 1}};
}

namespace {

QFrame* line(QWidget* parent, const char* name, const QColor& colour) {
  auto* l = new QFrame(parent);
  l->setObjectName(name);
  l->setFrameShape(QFrame::NoFrame);
  // A frame without a shape paints nothing of its own; the background fill with the Window colour
  // is what makes the line visible.
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, colour);
  l->setPalette(p);
  return l;
}

}  // namespace

sunkenbox::sunkenbox(QWidget* parent) : QFrame(parent) {
  const QColor dark(128, 128, 128), light(255, 255, 255);
  lnTop = line(this, "lnTop", dark);
  lnLeft = line(this, "lnLeft", dark);
  lnBottom = line(this, "lnBottom", light);
  lnRight = line(this, "lnRight", light);
  // Resize reads the top line's y and the left line's x back from the widgets, so these two
  // positions must be set before Init.
  lnTop->setGeometry(1, 0, 1, 1);
  lnLeft->setGeometry(0, 1, 1, 1);
  Init();
}

void sunkenbox::Init() {
  setFrameShape(QFrame::NoFrame);
  Resize();
}

void sunkenbox::Resize() {
  const std::array<LineRect, 4> r = sunkenLines(width(), height(), lnTop->y(), lnLeft->x());
  QFrame* lines[] = {lnTop, lnLeft, lnBottom, lnRight};
  // The array order must match the order of sunkenLines. A frame of height 0 gives the side lines
  // height -1, which is held to 0.
  for (size_t i = 0; i < 4; ++i) lines[i]->setGeometry(r[i].left, r[i].top, r[i].width, std::max(0, r[i].height));
}

void sunkenbox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Resize();
}

namespace {

void twoShapes(QFrame* panel, QBoxLayout::Direction direction) {
  // The panel is the parent of the layout and the shapes, so Qt deletes them with it.
  auto* layout = new QBoxLayout(direction, panel);
  layout->setContentsMargins(2, 2, 2, 2);
  for (const char* name : {"Shape1", "Shape2"}) {
    auto* s = new ui::vxshape(panel);
    s->setObjectName(name);
    s->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(s);
  }
}

}  // namespace

cntlayout2x2::cntlayout2x2(QWidget* parent) : QFrame(parent) {
  setObjectName("cntlayout2x2");
  twoShapes(this, QBoxLayout::TopToBottom);
}

cntlayout1x2::cntlayout1x2(QWidget* parent) : QFrame(parent) {
  setObjectName("cntlayout1x2");
  twoShapes(this, QBoxLayout::LeftToRight);
}

namespace {
// The window's frames and layout panels are made by class name, so a site's library can replace them.
const ui::QtClassRegistrar sunkenboxClass("sunkenbox", "rmxlib", [](shell::ObjectArgs&) -> QObject* { return new sunkenbox; });
const ui::QtClassRegistrar layout2x2Class("cntlayout2x2", "rmxlib",
                                          [](shell::ObjectArgs&) -> QObject* { return new cntlayout2x2; });
const ui::QtClassRegistrar layout1x2Class("cntlayout1x2", "rmxlib",
                                          [](shell::ObjectArgs&) -> QObject* { return new cntlayout1x2; });
}  // namespace

}  // namespace reqmgr
