#pragma once
// The 3-D box of the character-style screens ("3dbox"; a name that cannot be a C++ identifier, so the
// function is box3d): a raised box, or a sunken one for a negative pen width, as a list of shapes in
// pixels that the window layer paints on the named window. The box's place and size are in rows and
// columns of the window, its pen width in pixels.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

using Rgb = std::array<int, 3>;

struct Box3d {
  double row = 0, col = 0, height = 0, width = 0;  // rows and columns
  double pen = 2;                                  // pixels; negative: sunken
  Rgb light{255, 255, 255};
  Rgb shadow{128, 128, 128};
  Rgb face{192, 192, 192};
  std::optional<Rgb> outline;                      // none unless given
  int pattern = 1;                                 // fill pattern of the face
  int penType = -1;
};

struct BoxShape {
  enum Kind { Polygon, Fill, Outline } kind = Polygon;
  Rgb colour{};
  std::vector<std::array<double, 2>> points;  // x, y in pixels; Fill and Outline: top-left, bottom-right
  int pattern = 1;
};

// The window the box goes on, in rows and columns, and the size of one cell in pixels.
struct BoxWindow {
  double rows = 25, cols = 80;
  double cellHeight = 16, cellWidth = 8;
};

struct Box3dResult {
  std::string refusal;  // the message when the box cannot be drawn; empty otherwise
  std::vector<BoxShape> shapes;
};

// The shapes of the box: the edges as bands of at most 6 pen units each with mitred corners, light on
// the top and left and shadow on the bottom and right (swapped for a sunken box), the face inside them
// and the outline around them.
Box3dResult box3dShapes(const Box3d& box, const BoxWindow& window);

// Draws a box on a named window (adding its shapes to that window's drawing); a refusal is shown as a
// message that goes away by itself. True when the box was drawn.
bool box3d(std::string_view window, const Box3d& box);

// What has been drawn on each named window, for the window layer to paint (a component of the runtime).
struct WindowDrawings {
  struct Drawing {
    std::string window;
    std::vector<BoxShape> shapes;
  };
  std::vector<Drawing> drawings;
  std::vector<BoxShape>& of(std::string_view window);
};

}  // namespace shell
