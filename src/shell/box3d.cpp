#include "shell/box3d.h"

#include <algorithm>
#include <cmath>

#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/text.h"
#include "shell/windows.h"

namespace shell {

namespace {

constexpr double kBand = 6;  // pen units per band of an edge

using Point = std::array<double, 2>;

BoxShape polygon(const Rgb& colour, std::vector<Point> points) {
  BoxShape s;
  s.kind = BoxShape::Polygon;
  s.colour = colour;
  s.points = std::move(points);
  return s;
}

}  // namespace

Box3dResult box3dShapes(const Box3d& box, const BoxWindow& window) {
  Box3dResult r;
  double pen = std::fabs(box.pen) <= 2 ? std::round(box.pen) : box.pen;
  const bool sunken = pen < 0;
  const double p = std::fabs(pen);
  const double w = box.width * window.cellWidth, h = box.height * window.cellHeight;
  if (box.row < 0) r.refusal = "Negative row provided for this box.";
  else if (box.col < 0) r.refusal = "Negative column provided for this box.";
  else if (box.height <= 0) r.refusal = "Invalid height provided for this box.";
  else if (box.width <= 0) r.refusal = "Invalid width provided for this box.";
  else if (box.col + box.width > window.cols) r.refusal = "Box width too long for window.";
  else if (box.row + box.height > window.rows) r.refusal = "Box height too big for window.";
  else if (2 * p > w) r.refusal = "Pen width along horizontal axis too thick.";
  else if (2 * p > h) r.refusal = "Pen width along vertical axis too thick.";
  if (!r.refusal.empty()) return r;

  const Rgb& light = sunken ? box.shadow : box.light;
  const Rgb& shadow = sunken ? box.light : box.shadow;
  const double x = box.col * window.cellWidth, y = box.row * window.cellHeight;
  // Each band runs from `a` to `b` pixels inside the box's edge; where light meets shadow the corners are
  // cut on the diagonal.
  for (double a = 0; a < p; a += kBand) {
    const double b = std::min(a + kBand, p);
    r.shapes.push_back(polygon(light, {{x + a, y + a}, {x + w - a, y + a}, {x + w - b, y + b}, {x + b, y + b}}));
    r.shapes.push_back(polygon(light, {{x + a, y + a}, {x + b, y + b}, {x + b, y + h - b}, {x + a, y + h - a}}));
    r.shapes.push_back(polygon(shadow, {{x + a, y + h - a}, {x + b, y + h - b}, {x + w - b, y + h - b}, {x + w - a, y + h - a}}));
    r.shapes.push_back(polygon(shadow, {{x + w - a, y + a}, {x + w - a, y + h - a}, {x + w - b, y + h - b}, {x + w - b, y + b}}));
  }
  BoxShape face;
  face.kind = BoxShape::Fill;
  face.colour = box.face;
  face.pattern = box.pattern;
  face.points = {{x + p, y + p}, {x + w - p, y + h - p}};
  r.shapes.push_back(face);
  if (box.outline) {
    BoxShape outline;
    outline.kind = BoxShape::Outline;
    outline.colour = *box.outline;
    outline.points = {{x, y}, {x + w, y + h}};
    r.shapes.push_back(outline);
  }
  return r;
}

std::vector<BoxShape>& WindowDrawings::of(std::string_view window) {
  std::string key = text::upper(text::trimAll(window));
  for (Drawing& d : drawings)
    if (d.window == key) return d.shapes;
  drawings.push_back({key, {}});
  return drawings.back().shapes;
}

bool box3d(std::string_view window, const Box3d& box) {
  rt::Runtime& run = rt::current();
  BoxWindow place;
  if (const WindowPlace* w = run.get<OpenWindows>().find(window); w && w->rows > 0 && w->cols > 0) {
    place.rows = w->rows;
    place.cols = w->cols;
  }
  Box3dResult result = box3dShapes(box, place);
  if (!result.refusal.empty()) {
    rt::WaitRequest notice;
    notice.text = result.refusal;
    notice.wait = false;
    notice.timeoutMs = 2000;
    run.host().waitWindow(notice);
    return false;
  }
  auto& shapes = run.get<WindowDrawings>().of(window);
  shapes.insert(shapes.end(), result.shapes.begin(), result.shapes.end());
  return true;
}

namespace {

// 3DBOX(row, col, height, width [, pen [, light r, g, b [, shadow r, g, b [, face r, g, b [, outline r, g,
// b [, pattern [, pen type]]]]]]]) on the main screen.
rt::Value call3dBox(std::vector<rt::CallArg>& a) {
  auto num = [&](size_t i, double dflt) {
    return i < a.size() && a[i].value.isNumeric() && !a[i].value.isNull() ? a[i].value.asNumber() : dflt;
  };
  auto given = [&](size_t i) { return i < a.size() && a[i].value.isNumeric(); };
  auto rgb = [&](size_t i, const Rgb& dflt) {
    return Rgb{static_cast<int>(num(i, dflt[0])), static_cast<int>(num(i + 1, dflt[1])), static_cast<int>(num(i + 2, dflt[2]))};
  };
  Box3d box;
  box.row = num(0, 0), box.col = num(1, 0), box.height = num(2, 0), box.width = num(3, 0);
  box.pen = num(4, 2);
  box.light = rgb(5, box.light);
  box.shadow = rgb(8, box.shadow);
  box.face = rgb(11, box.face);
  if (given(14) || given(15) || given(16)) box.outline = rgb(14, {192, 192, 192});
  box.pattern = static_cast<int>(num(17, 1));
  box.penType = static_cast<int>(num(18, -1));
  return rt::Value::logical(box3d("SCREEN", box));
}

rt::FunctionRegistrar registrar({{"3DBOX", 4, 19, call3dBox}});

}  // namespace

}  // namespace shell
