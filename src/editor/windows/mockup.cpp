/*
 * Lays out a sketch of a report page as a list of positioned labels and rules and returns it for a
 * caller to draw. displayfields drives the work: it stores or recalls the area in the ed_ values,
 * has loadFonts set the fonts and tolerance, places the title line, then goes through the selected
 * items from left to right. For each item buildColumn makes two headings and a sample, and
 * placeColumn turns them into controls, until the first column that does not fit is cut and ends
 * the row. Widths are counted in average character widths and heights in rows of the mock window
 * font. The measuring of bands relies on the font members, so loadFonts has to run first.
 */
#include "editor/windows/mockup.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "editor/dataitems.h"
#include "editor/edtchecks.h"
#include "editor/fontmetrics.h"
#include "editor/requestvalues.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/graphical.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/tochar.h"
#include "shell/types.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace editor {

namespace {

using rt::Value;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
// Null and values of another type become an empty text, so callers can read fields without
// checking types first.
std::string textOf(const Value& v) { return v.isText() && !v.isNull() ? v.asString() : std::string(); }
double numberOf(const Value& v) { return v.isNumeric() && !v.isNull() ? v.asNumber() : 0; }
std::string upper(std::string_view s) { return rt::chars::upper(s); }

// Keeps face and size but reduces the style to bold or nothing, so other style letters do not
// reach the drawn control.
rt::Font shown(const rt::Font& f, bool bold) { return rt::Font{f.face, f.size, bold ? "B" : ""}; }
bool plainStyle(const rt::Font& f) { return upper(trimmed(f.style)) == "N"; }

// The band fonts of the request's style row of Rpt_Style (out_style, or the report set's style for the
// default-style word); the table is left on that row, where the layout description reads it.
struct StyleFonts {
  // Each band starts with the mock window font, which stays in use for a band whose row has no
  // face or no positive size.
  rt::Font title = mockWindowFont(), header = mockWindowFont(), detail = mockWindowFont();
};
StyleFonts styleFonts() {
  StyleFonts fonts;
  std::string style = trimmed(shell::textSetting("out_style"));
  // The comparison ignores case and needs only the beginning to match: with the word "Default", an
  // out_style of "DEFAULT X" also takes the style from pf_style.
  if (model::beginsWith(upper(style), upper(trimmed(shell::textSetting("lb_defstyle", "Default")))))
    style = trimmed(shell::textSetting("pf_style"));
  rt::WorkArea* area = rt::session().find("Rpt_Style");
  if (!area || !area->used()) return fonts;
  // Record numbers start at 1, so 0 can mark a table at its end, where there is no row to return
  // to.
  const uint32_t former = area->eof() ? 0 : area->recno();
  const rt::Condition filter = area->filter();
  area->setFilter({});
  bool found = false;
  auto read = [&](const char* band, rt::Font& into) {
    const std::string face = trimmed(textOf(area->get(std::string(band) + "_face")));
    const double size = numberOf(area->get(std::string(band) + "_size"));
    if (face.empty() || size <= 0) return;
    into = rt::Font{face, size, trimmed(textOf(area->get(std::string(band) + "_style")))};
  };
  // Goes by record number with the filter lifted, so a filter cannot hide the style's row. Deleted
  // rows are passed over and the first match wins; names are compared without case or outer
  // blanks.
  for (uint32_t r = 1; r <= area->table().recordCount(); ++r) {
    area->goTo(r);
    if (area->deleted() || upper(trimmed(textOf(area->get("style_name")))) != upper(style)) continue;
    read("titl", fonts.title);
    read("phdr", fonts.header);
    read("detl", fonts.detail);
    found = true;
    break;
  }
  area->setFilter(filter);
  // Only a failed search goes back to the former row. After a match the position must stay,
  // because the layout description reads the table there.
  if (!found && former) area->goTo(former);
  return fonts;
}

// A heading's text: "&" followed by an expression shows the expression's text value. The evaluation is
// pure, so a heading that asks for an effect shows as typed.
std::string heading(const std::string& text) {
  // The catch takes each rt::Error, not only a refused effect, so a heading with a faulty
  // expression shows as typed and does not stop the drawing.
  try {
    rt::PureScope pure;
    return textOf(shell::vxtochar(Value::text(shell::evalmacro(text))));
  } catch (const rt::Error&) {
    return text;
  }
}

// Looks at the letters a to z only; a heading of digits or accented letters counts as having no
// lower case.
bool hasLowerCase(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string today() {
  try {
    return textOf(rt::evaluatePure("DTOC(DATE())"));
  } catch (const rt::Error&) {
    return {};
  }
}

// Both ends are included. The engine is static, so it is seeded once and later calls continue the
// same sequence.
int anyNumber(int lo, int hi) {
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int>(lo, hi)(engine);
}

}  // namespace

PageControl PageControl::label(std::string name, double top, double left, double height, double width,
                               std::string text, rt::Font font) {
  PageControl c;
  c.name = std::move(name), c.kind = Kind::Label, c.top = top, c.left = left, c.height = height, c.width = width;
  c.text = std::move(text), c.font = std::move(font);
  return c;
}

PageControl PageControl::shape(std::string name, double top, double left, double height, double width, int red,
                               int green, int blue, int curvature) {
  PageControl c;
  c.name = std::move(name), c.kind = Kind::Shape, c.top = top, c.left = left, c.height = height, c.width = width;
  c.red = red, c.green = green, c.blue = blue, c.curvature = curvature;
  return c;
}

PageControl PageControl::image(std::string name, double top, double left, double height, double width,
                               std::string file) {
  PageControl c;
  c.name = std::move(name), c.kind = Kind::Image, c.top = top, c.left = left, c.height = height, c.width = width;
  c.file = std::move(file);
  return c;
}

// Unlike styleFonts, a style that begins with the default word is passed on as that word alone,
// not replaced by pf_style.
bool graphicalRequest() {
  std::string style = trimmed(shell::textSetting("out_style"));
  const std::string defaultWord = trimmed(shell::textSetting("lb_defstyle", "Default"));
  if (model::beginsWith(upper(style), upper(defaultWord))) style = defaultWord;
  return shell::fngui(style, trimmed(shell::textSetting("out_frx")));
}

rt::Font mockWindowFont() { return rt::Font{"Arial", 9, ""}; }
rt::Font mockColumnFont() { return rt::Font{"Arial", 9, "B"}; }

struct ReportMockup::Column {
  std::string hdr1, hdr2, sample;
  std::string justify;  // "L", "C", "R"; anything else is not drawn
  bool count = false;
};

// An empty function falls back to anyNumber; passing one in lets a caller fix the sample counts
// and get the same drawing each time.
ReportMockup::ReportMockup(Random random) : random_(random ? std::move(random) : Random(anyNumber)) {}

// Measures the text in its own font and divides by the average character width of the mock column
// font, so texts in different fonts can be compared. A text of 120 units over an average of 6
// gives 20. The max keeps a zero average from dividing.
double ReportMockup::ScreenWidth(std::string_view text, std::string_view face, double size,
                                 std::string_view style) const {
  const rt::Font f{std::string(face), size, std::string(style)};
  return static_cast<double>(widthOf(text, f)) / std::max(1, averageWidth(mockColumnFont()));
}

// Converts a width in window-font characters to the number of average characters of the given font
// that fill it. With averages of 6 for the window and 8 for the font, a width of 40 gives 30.
double ReportMockup::TextSize(double width, std::string_view face, double size, std::string_view style) const {
  const rt::Font f{std::string(face), size, std::string(style)};
  return width * std::max(1, averageWidth(mockWindowFont())) / std::max(1, averageWidth(f));
}

// Puts blanks in front, or one on each side per turn for "Center", until the measured width is
// reached. The result can therefore exceed the width by part of the last step. A band other than
// "DETL" is measured in the header font.
std::string ReportMockup::Pad2ColWidth(std::string_view text, std::string_view band, double width,
                                       std::string_view how) const {
  const rt::Font& f = upper(trimmed(band)) == "DETL" ? detail_ : header_;
  const bool both = upper(trimmed(how)) == "CENTER";
  std::string out(text);
  // A text of blanks only widens too, so the loop ends.
  while (ScreenWidth(out, f.face, f.size, f.style) < width) {
    out.insert(out.begin(), ' ');
    if (both) out.push_back(' ');
  }
  return out;
}

// Works in characters, not measured widths, and cuts a text that is too long from the right. A
// count column is set right whatever its code. An unknown code gives a message and an empty text
// at full access level; otherwise it is treated as left.
std::string ReportMockup::Justify(std::string_view text, size_t length) const {
  using shell::text::padRight;
  const std::string code = upper(trimmed(justify_));
  auto padLeft = [&](std::string s) {
    const size_t n = shell::text::charCount(s);
    if (n >= length) return std::string(rt::chars::slice(s, 0, length));
    return std::string(length - n, ' ') + s;
  };
  if (code == "R" || countColumn_) return padLeft(trimmed(text));
  if (code == "C") {
    std::string t = trimmed(text);
    const size_t n = shell::text::charCount(t);
    if (n >= length) return std::string(rt::chars::slice(t, 0, length));
    // An odd remainder goes to the right: three characters in a length of 10 get 3 blanks before
    // and 4 after.
    const size_t before = (length - n) / 2;
    return padRight(std::string(before, ' ') + t, length);
  }
  if (code != "L" && shell::fullAccessLevel()) {
    shell::vxmessag(Value::text("Unknown Justification code"));
    return {};
  }
  // Left alignment does not trim, so leading blanks of the text are kept.
  return padRight(std::string(rt::chars::slice(text, 0, length)), length);
}

double ReportMockup::rows(const rt::Font& f) const {
  return static_cast<double>(std::max(1, lineHeightOf(f))) / std::max(1, lineHeightOf(mockWindowFont()));
}

double ReportMockup::averageChars(std::string_view text, const rt::Font& f) const {
  return static_cast<double>(widthOf(text, f)) / std::max(1, averageWidth(f));
}

void ReportMockup::loadFonts() {
  StyleFonts fonts = styleFonts();
  // The fonts pass through verify_font before they become members, since the later widths and
  // heights are measured with those members.
  for (rt::Font* f : {&fonts.title, &fonts.header, &fonts.detail}) verify_font(f->face, f->size, f->style);
  title_ = fonts.title, header_ = fonts.header, detail_ = fonts.detail;
  // Any style other than "N" counts as bold here, an empty one included.
  titleBold_ = !plainStyle(title_);
  headerBold_ = !plainStyle(header_);

  // A character layout, or a title in the program's fixed-pitch face, makes a monospaced page.
  std::string fixedFace;
  if (const rt::Variable* fixed = rt::current().names().find("vx_fixfont"); fixed && fixed->isArray()) {
    const rt::Array& a = *fixed->array;
    if (a.size() >= 1) fixedFace = trimmed(textOf(a.at(1)));
  }
  const bool monospaced = !graphicalRequest() || (!fixedFace.empty() && upper(fixedFace) == upper(trimmed(title_.face)));
  // The tolerance lets a proportional column run slightly past the right limit before it is cut; a
  // monospaced page allows none.
  tolerance_ = monospaced ? 0 : 3;
}

// The three texts of selected item n; false when the item has no column.
bool ReportMockup::buildColumn(size_t n, Column& c) {
  RequestValues v;
  const Value onReport = v.element("fld_rpt", n);
  // Only a logical false drops the item; a value of another type leaves it on the report.
  if (onReport.type() == rt::Type::Logical && !onReport.asLogical()) return false;
  const std::string agop = trimmed(textOf(v.element("fld_agop", n)));
  if (model::beginsWith(agop, "Count")) {
    c.count = true;
    c.hdr1 = "Item";
    c.hdr2 = heading("Count");
    c.sample = std::to_string(random_(0, 150));
  } else {
    DataItems items;
    // An item that is not found still returns true, with empty texts and no alignment code.
    // displayfields then places nothing for it and moves on by one blank.
    if (items.open() && items.findName(v.element("fld_key", n))) {
      // An item with this flag gets no column and takes no room in the row.
      if (items.flag("rdi_line2")) return false;
      rt::WorkArea* area = rt::session().find("Rpt_Ditem");
      const std::string hdr1 = textOf(area->get("rdi_hdr1")), hdr2 = textOf(area->get("rdi_hdr2"));
      c.justify = upper(trimmed(textOf(area->get("rdi_hdjust"))));
      c.hdr2 = hdr2;
      // A negative or missing report width becomes 0 before the conversion to an unsigned size,
      // which leaves the sample empty.
      const size_t width = static_cast<size_t>(std::max(0.0, numberOf(area->get("rdi_rptwid"))));
      c.sample = std::string(rt::chars::slice(textOf(area->get("rdi_sample")), 0, width));
      if (!agop.empty()) {
        // The operation's word takes the first heading line. With headings "SALES" and blank, a
        // word "Sum" gives "SUM OF" above "SALES": upper case because neither heading has lower
        // case, and the first heading moves down because the second is free. If the second is
        // filled, it stays and the first is replaced.
        std::string word = model::beginsWith(agop, "Wgt") ? shell::vxmemloc("Wgt") : shell::vxmemloc(agop);
        word += " of";
        if (!hasLowerCase(hdr1) && !hasLowerCase(hdr2)) word = upper(word);
        c.hdr1 = word;
        if (trimmed(hdr2).empty() && !trimmed(hdr1).empty()) c.hdr2 = hdr1;
      } else {
        c.hdr1 = hdr1;
      }
      c.hdr1 = heading(c.hdr1);
      c.hdr2 = heading(c.hdr2);
    }
  }
  // Outer blanks would count in the measured widths and shift the alignment that placeColumn works
  // out.
  c.hdr1 = trimmed(c.hdr1), c.hdr2 = trimmed(c.hdr2), c.sample = trimmed(c.sample);
  return true;
}

// Places the column's texts (those left of the page's right edge) and its rule; `advance` is the rule's
// width.
void ReportMockup::placeColumn(MockDrawing& d, const Column& c, size_t n, double x, double y, double origin,
                               double width, double& advance) const {
  // The control names carry the item's number in the request, not the column's place, so numbers
  // are skipped where items have no column.
  const std::string id = std::to_string(n);
  const double hh = rows(header_), hd = rows(detail_);
  const double w1 = ScreenWidth(c.hdr1, header_.face, header_.size, header_.style);
  const double w2 = ScreenWidth(c.hdr2, header_.face, header_.size, header_.style);
  const double ws = ScreenWidth(c.sample, detail_.face, detail_.size, detail_.style);
  const double wide = std::max({w1, w2, ws});
  double l1 = x, l2 = x, ls = x;
  // Each text is centred within the widest one: widths 4, 6 and 10 start at x + 3, x + 2 and x.
  // For right alignment and counts only the sample moves, and both headings stay at x.
  if (c.justify == "C") {
    l1 = x + (wide - w1) / 2, l2 = x + (wide - w2) / 2, ls = x + (wide - ws) / 2;
  } else if (c.justify == "R" || c.count) {
    ls = x + wide - ws;
  }
  double placed = 0;
  auto put = [&](const char* stem, double top, double left, double high, double w, const std::string& text,
                 const rt::Font& f) {
    // A text that would start at or beyond the right edge is left out and adds nothing to the
    // rule's width.
    if (!(left < origin + width)) return;
    d.controls.push_back(PageControl::label(std::string(stem) + id, top, left, high, w, text, f));
    placed = std::max(placed, w);
  };
  put("lblgui_hdr1", y, l1, hh, w1, c.hdr1, shown(header_, headerBold_));
  put("lblgui_hdr2", y + hh, l2, hh, w2, c.hdr2, shown(header_, headerBold_));
  put("lblgui_mock", y + 2 * hh, ls, hd, ws, c.sample, shown(detail_, false));
  // The rule lies just above the sample row, starts under the second heading and is as wide as the
  // widest text placed.
  d.controls.push_back(PageControl::shape("lblgui_line" + id, y + 2 * hh - 0.07, l2, 0.07, placed, 0, 0, 0));
  advance = placed;
}

MockDrawing ReportMockup::displayfields(int line, double vpos, double hpos, double height, double width) {
  MockDrawing d;
  RequestValues v;
  // 1: the area, remembered for a title-line redraw.
  const bool titleOnly = line == -1;
  // A title-line redraw ignores the area passed in and uses the one stored by a full drawing, so a
  // full drawing has to come first.
  if (titleOnly) {
    vpos = v.number("ed_vpos"), hpos = v.number("ed_hpos"), height = v.number("ed_height");
    width = v.number("ed_width");
  } else {
    v.setNumber("ed_vpos", vpos), v.setNumber("ed_hpos", hpos), v.setNumber("ed_height", height);
    v.setNumber("ed_width", width);
  }
  const double origin = hpos;
  // 2 to 4: the fonts, the tolerance and the band heights.
  loadFonts();
  const double hh = rows(header_), ht = rows(title_);
  const double blank = ScreenWidth(" ", header_.face, header_.size, header_.style);
  // 5: the page.
  if (!titleOnly) {
    d.page = MockRect{vpos + 0.2, hpos + 1, height - 0.3, width - 2};
    d.pageBottomLeft = hpos + 1;
  }
  // 6 to 8: the title line; a header font smaller than the window's pushes the content down.
  const double top = std::max(vpos, vpos + 3 * (1 - hh));
  // The push is three rows times the missing height: a header of 0.8 rows moves the content down
  // by 0.6, while one of 1 row or more leaves it at vpos.
  const double row = top + 0.1;
  if (titleOnly)
    d.controls.push_back(PageControl::shape("shpTitleStrip", row, hpos + 2, ht, width - 4, 255, 255, 255));
  const rt::Font titleShown = shown(title_, titleBold_);
  auto title = [&](const char* name, const std::string& text, auto leftOf) {
    const double w = ScreenWidth(text, title_.face, title_.size, title_.style);
    d.controls.push_back(PageControl::label(name, row, leftOf(w), ht, w, text, titleShown));
  };
  title("lblDate", today(), [&](double) { return hpos + 2; });
  // Trailing blanks are dropped because they would widen the text and pull the centred title to
  // the left.
  const std::string desc(rt::chars::trimRight(rt::chars::slice(v.text("rq_desc"), 0, 60)));
  title("lblDesc", desc, [&](double w) { return hpos + (width - w) / 2; });
  title("lblPageNo", "Page ##", [&](double w) { return width - w; });
  // 9: a title-line redraw ends here.
  if (titleOnly) return d;

  // 10, 11: the columns, from the page's left; the abscissa `width` is their right limit.
  const double y = top + ht + hh / 3;
  double x = hpos + 2;
  const size_t count = static_cast<size_t>(std::max(0.0, v.number("fld_cnt")));
  for (size_t n = 1; n <= count; ++n) {
    Column c;
    if (!buildColumn(n, c)) continue;
    const double wide = std::max({ScreenWidth(c.hdr1, header_.face, header_.size, header_.style),
                                  ScreenWidth(c.hdr2, header_.face, header_.size, header_.style),
                                  ScreenWidth(c.sample, detail_.face, detail_.size, detail_.style)});
    const bool known = c.count || c.justify == "L" || c.justify == "C" || c.justify == "R";
    // The column fits while x + wide is at most width + tolerance. With width 60, tolerance 3 and
    // x at 50, a column of 13 fits and one of 14 is cut.
    if (!(wide > width + tolerance_ - x)) {
      // The flag ends up describing the last column handled: set when it was cut or had no room,
      // cleared when it fitted.
      v.setFlag("ed_raggedright", false);
      double advance = 0;
      if (known) placeColumn(d, c, n, x, y, origin, width, advance);
      x += advance + blank;
      continue;
    }
    // The column is cut at the right limit: its texts keep their alignment within the natural width
    // and lose their right-hand part.
    v.setFlag("ed_raggedright", true);
    // The blanks make the alignment part of the text before its right side is cut. That is why the
    // column is later placed as left-aligned and not as a count; otherwise placeColumn would shift
    // it a second time.
    if (c.justify == "R" || c.count || c.justify == "C") {
      const char* how = c.justify == "C" ? "Center" : "";
      c.hdr1 = Pad2ColWidth(c.hdr1, "PHDR", wide, how);
      c.hdr2 = Pad2ColWidth(c.hdr2, "PHDR", wide, how);
      c.sample = Pad2ColWidth(c.sample, "DETL", wide, how);
    }
    const double room = width - x;
    // With less than 2 left, nothing of the column is drawn, and the items after it are not tried
    // either.
    if (room < 2) break;
    // The room is converted to characters of the band's own font. The extra is 4.5 characters on a
    // proportional page and 0 on a monospaced one.
    const double headLimit = TextSize(room, header_.face, header_.size, header_.style) + 1.5 * tolerance_;
    const double sampleLimit = TextSize(room, detail_.face, detail_.size, detail_.style) + 1.5 * tolerance_;
    auto cut = [&](std::string& text, const rt::Font& f, double limit) {
      // Removes one whole character at a time from the end, found by its byte offset so that a
      // multi-byte character is never split, and stops at an empty text.
      while (!text.empty() && averageChars(text, f) > limit)
        text.erase(shell::text::byteOffsetOf(text, shell::text::charCount(text) - 1));
    };
    cut(c.hdr1, header_, headLimit);
    cut(c.hdr2, header_, headLimit);
    cut(c.sample, detail_, sampleLimit);
    c.justify = "L", c.count = false;  // all three at x
    double advance = 0;
    // The cut column is the last one, so its advance is not needed.
    placeColumn(d, c, n, x, y, origin, width, advance);
    break;
  }
  return d;
}

}  // namespace editor
