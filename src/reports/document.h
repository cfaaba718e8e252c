#pragma once
// The display list: what the band engine produces and every renderer draws. Pages of items (text runs,
// lines, boxes, pictures, link areas) at positions in the layout's units: ten-thousandths of an inch for
// graphical layouts, columns and rows for character layouts. Qt-free.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/value/value.h"

namespace rpt {

struct Color {
  int r = 0, g = 0, b = 0;
};

struct FontSpec {
  std::string face = "Arial";
  double size = 10;  // points
  bool bold = false, italic = false, underline = false, strikeout = false;
};

enum class Align { Left, Right, Center };

struct Item {
  enum class Kind { Text, Line, Box, Picture, Link } kind = Kind::Text;
  double x = 0, y = 0, w = 0, h = 0;
  // Text: one run per line of a stretched field.
  std::string text;
  FontSpec font;
  Align align = Align::Left;
  Color pen;
  Color fill{255, 255, 255};
  bool filled = false;     // boxes: filled with `fill`
  double penWidth = 0;     // lines and boxes, in points; 0: no outline
  int penPattern = 8;      // 0 none, 1 dotted, 2 dashed, 3 dash-dot, 4 dash-dot-dot, 8 solid
  // Pictures: the image's bytes (a general field) or a file; fit: 0 clip, 1 scale keeping the shape,
  // 2 stretch to the frame.
  std::string imageBytes;
  std::string imageFile;
  int fit = 0;
  // Link directives: an address the area leads to, an anchor it names, a tooltip.
  std::string href, anchor, tooltip;
  // Where the item came from: the record it was drawn on (0: none), the text printed and, for a field, the
  // value it printed (undefined for literal text), so that exports can write numbers and dates as such.
  uint32_t recno = 0;
  std::string source;
  rt::Value value;
  // The band it was laid in: the band's kind (rpt::band, -1 for none), for a group band its level counted
  // from 1 for the outermost group (0 for the others), and which printing of that band it belongs to,
  // counted from 1 over the whole run.
  int band = -1;
  int group = 0;
  int instance = 0;
};

struct Page {
  int number = 0;  // the page number as printed (_PAGENO), which restarts with a group that resets it
  std::vector<Item> items;
};

// An outline entry: a bookmark to a place on a page (0-based page index).
struct OutlineEntry {
  std::string title;
  int page = 0;
  double y = 0;
};

// What a document is printed on and as: everything but its pages and outline.
struct PageSettings {
  std::string title;        // the document's title (the PDF's Title, the HTML page's <title>)
  bool character = false;   // units are columns and rows
  double pageWidth = 85000;  // the paper, in the layout's units
  double pageHeight = 110000;
  bool landscape = false;
  // The printer settings of the layout's header record: DEVICE= and COPIES= (empty and 0 when not given).
  std::string device;
  int copies = 0;
};

struct Document : PageSettings {
  std::vector<Page> pages;
  std::vector<OutlineEntry> outline;
};

}  // namespace rpt
