#pragma once
// Draws a label sample sheet (editor::vxdsplbl) with a QPainter: its shapes, then its texts, then its
// torn-edge pictures, one character cell being `cellWidth` by `cellHeight` pixels.

#include "editor/labelsheet.h"

class QPainter;

namespace editor::windows {

void drawLabelSheet(QPainter& painter, const LabelSheet& sheet, double cellWidth, double cellHeight);

// The size of a cell in pixels: the window font's average character width and line height.
double cellWidth();
double cellHeight();

}  // namespace editor::windows
