#pragma once
// The miniature of the report page on the Request Editor's main page: a title line (today's date, the
// request's description, a page-number placeholder) and one column per selected data item that goes on
// the report, with two heading lines, a rule and a line of sample data, in the fonts of the request's
// layout style. Columns are as wide as their texts, so more fit than on the printed page.
//
// The drawing is pure placement maths over the Host's font metrics: displayfields answers the controls to
// place, each replacing a control of the same name on the page. Positions and sizes are character cells:
// a column is the average character width of Arial 9 bold, a row the line height of the window's font.
// The page area of the last whole drawing is remembered in ed_vpos, ed_hpos, ed_height and ed_width, and
// ed_raggedright tells whether it ended on a column cut at the right limit.
//
// A heading that begins with "&" shows the text value of the expression after it; the expression is
// evaluated pure, so a heading that would change something shows as it was typed and changes nothing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/host/host.h"

namespace editor {

// One control that a drawing places on the page, replacing a control of the same name. A shape is filled
// with its colour (rounded by its curvature, 0 square); an image shows its file stretched.
struct PageControl {
  enum class Kind { Label, Shape, Image };
  std::string name;
  Kind kind = Kind::Label;
  double top = 0, left = 0, height = 0, width = 0;
  std::string text;
  rt::Font font;  // of a label; its style is "B" or ""
  int red = 0, green = 0, blue = 0, curvature = 0;
  std::string file;

  static PageControl label(std::string name, double top, double left, double height, double width,
                           std::string text, rt::Font font);
  static PageControl shape(std::string name, double top, double left, double height, double width, int red,
                           int green, int blue, int curvature = 0);
  static PageControl image(std::string name, double top, double left, double height, double width,
                           std::string file);
};

struct MockRect {
  double top = 0, left = 0, height = 0, width = 0;
};

struct MockDrawing {
  std::vector<PageControl> controls;  // in the order they are placed
  std::optional<MockRect> page;       // shpPage, sized and moved for a whole drawing
  std::optional<double> pageBottomLeft;  // imgPageBtm's left
};

class ReportMockup {
 public:
  // A whole number from lo to hi for a count column's sample.
  using Random = std::function<int(int lo, int hi)>;
  explicit ReportMockup(Random random = {});

  // line 1: the whole page in the area given; -1: only the title line, in the area of the last whole
  // drawing (the other arguments are ignored).
  MockDrawing displayfields(int line, double vpos, double hpos, double height, double width);

  // The text's width in that font, in columns.
  double ScreenWidth(std::string_view text, std::string_view face, double size, std::string_view style) const;
  // A width in columns as a count of average characters of that font.
  double TextSize(double width, std::string_view face, double size, std::string_view style) const;
  // The text with blanks in front (and behind as well for "Center") until its ScreenWidth in the band's
  // font ("PHDR" the page header, "DETL" the detail) is at least `width`.
  std::string Pad2ColWidth(std::string_view text, std::string_view band, double width, std::string_view how) const;
  // The text fixed to `length` characters by the current data item's justification: "L" padded on the
  // right, "R" (or a count column) trimmed and padded on the left, "C" trimmed and centred; any other code
  // pads on the right, and for an administrator shows "Unknown Justification code" and gives no text.
  std::string Justify(std::string_view text, size_t length) const;
  // The data item Justify works for.
  void setCurrentItem(std::string justification, bool count) {
    justify_ = std::move(justification);
    countColumn_ = count;
  }

  // The band fonts as the last drawing measured them.
  const rt::Font& titleFont() const { return title_; }
  const rt::Font& headerFont() const { return header_; }
  const rt::Font& detailFont() const { return detail_; }

 private:
  struct Column;
  void loadFonts();
  bool buildColumn(size_t n, Column& c);
  void placeColumn(MockDrawing& d, const Column& c, size_t n, double x, double y, double origin, double width,
                   double& advance) const;
  double rows(const rt::Font& f) const;
  double averageChars(std::string_view text, const rt::Font& f) const;

  Random random_;
  rt::Font title_, header_, detail_;
  bool headerBold_ = true, titleBold_ = true;
  double tolerance_ = 0;
  std::string justify_;
  bool countColumn_ = false;
};

// Whether the request's style or custom layout is graphical ("Default (...)" names the report set's
// style).
bool graphicalRequest();

// The window's font (a row is its line height) and the font a column is the average width of.
rt::Font mockWindowFont();
rt::Font mockColumnFont();

}  // namespace editor
