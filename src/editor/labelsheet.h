#pragma once
// Label formats and the sample sheet: a format of the label format table VX_LABELS, the number of text
// lines a label of it holds, and the sample sheet as a list of shapes, texts and pictures in character
// cells of the window's font, which a window draws (windows::drawLabelSheet). Every measure comes from
// the Host's font metrics.
//
// Decided here: a graphical format lower than one line of the detail font still holds one line, so that
// a label always has a line to put entries on.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/host/host.h"

namespace rt {
class WorkArea;
}

namespace editor {

// A row of VX_LABELS.
struct LabelFormat {
  std::string name;
  int columns = 1;  // labels across, 1 to 4
  bool metric = false, avery = false;
  double gheight = 0, gwidth = 0;  // ten-thousandths of an inch
  double cheight = 0, cwidth = 0;  // characters
  std::string dspheight, dspwidth;
  bool fldragbtm = false, edtragbtm = false;
};

// The label format table for the time of one routine: the open one, or opened for the moment (and
// closed again). The selected work area comes back at the end.
class LabelTable {
 public:
  LabelTable();
  ~LabelTable();
  LabelTable(const LabelTable&) = delete;
  LabelTable& operator=(const LabelTable&) = delete;

  rt::WorkArea* area() const noexcept { return area_; }
  // Moves to the format of that name (trimmed, any letter case); nothing for a blank or missing name.
  std::optional<LabelFormat> find(std::string_view name);
  // The row the table stands on.
  LabelFormat current() const;

 private:
  rt::WorkArea* area_ = nullptr;
  bool opened_ = false;
  int selected_ = 0;
};

// The fonts the sheet is measured in: the window's font (a cell is its average character width wide and
// its line high) and the screen's default font (the reference of a graphical label's size).
rt::Font windowFont();
rt::Font screenDefaultFont();

// The text's width in that font, in character cells of the window's font.
double ScreenWidth(std::string_view text, std::string_view face, double size, std::string_view style);

// The number of text lines of a label of the format: 1 for a blank or missing name; the character
// height for a character layout (the request's style and custom layout are not graphical); for a
// graphical layout the label's height over the height of the request style's detail font.
int vxdsplbl(std::string_view format);

// How a window's copy of the sheet differs.
struct SheetStyle {
  rt::Font reference = screenDefaultFont();  // a graphical label's size is measured in it
  double offset = 0.25;                      // the text offset f, in cells
  int shadowRed = 0, shadowGreen = 0, shadowBlue = 0;
  bool plainWidth = false;  // a sample line measured in average characters of the detail font
};

// What to draw: the sample area (in character cells of the window; top + left 0 redraws one line in the
// area remembered from the last whole sheet, sav_vpos, sav_hpos, sav_height, sav_width), the line to
// draw (0 the whole sheet), the sample text of each line, the format and the indent.
struct SheetRequest {
  double top = 0, left = 0, height = 0, width = 0;
  int line = 0;
  std::vector<std::string> samples;
  std::string format;
  int indent = 0;
};

struct SheetShape {
  double top, left, bottom, right;
  int red, green, blue;  // the fill
  int curvature;         // 0 square corners, 25 rounded
};
struct SheetText {
  double row, column;
  std::string text;
  rt::Font font;
};
struct SheetPicture {
  std::string name;  // "labelbtm.bmp" or "labelrgt.bmp"
  std::string file;  // found in the pictures folder in any letter case; empty when it is not there
  double top, left, height, width;
};

// The sheet, drawn in the order shapes, texts, pictures.
struct LabelSheet {
  std::vector<SheetShape> shapes;
  std::vector<SheetText> texts;
  std::vector<SheetPicture> pictures;
  double labelHeight = 0, labelWidth = 0, lineHeight = 1;  // of one label, as drawn
  int columns = 1;
  bool cutBottom = false, cutRight = false, raggedBottom = false;
};

// The sample sheet of a label format. A label taller than the area is cut to it, with a torn bottom
// edge when the format allows one (fldragbtm while the Label Fields dialog's entries VX_LblSel exist,
// else edtragbtm); one wider is cut with a torn right edge. A sample line wider than the label ends in
// "...". The area and the right end of the last label are remembered in sav_vpos, sav_hpos,
// sav_height, sav_width and sav_lblrght.
LabelSheet vxdsplbl(const SheetRequest& request, const SheetStyle& style = {});

}  // namespace editor
