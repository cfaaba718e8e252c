// The object writers of the generator: the vertical position of a band row, fields, texts, lines, shaded
// boxes, pictures, the line counters, and the conditions and totals set on the last record written.

#include <cmath>

#include "layout/genreport.h"
#include "layout/genvalues.h"
#include "layout/records.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

using namespace gen;

// A band code split at "/" into the band that places an object and the band whose font it takes.
struct Bands {
  std::string position, font;
};

}  // namespace

// Adds up the heights of the bands above, then the rows above r within the band. Rows count from
// 1, so row 1 adds nothing, and fractional rows are allowed. Group 1 is the outermost, and the
// heights and row counts must be set before the call.
double genreport::vpos(std::string_view bandArg, int g, double r) {
  std::string band = upper(trimAll(bandArg));
  const int groups = grpCnt();
  // Group 0 and the number after the last group both mean the report total, which is placed in the
  // summary band. The suffix survives, so GFTR-LINESUM becomes SUMM-LINESUM.
  if (startsWith(band, "GFTR") && (g == 0 || g == groups + 1)) band = "SUMM" + band.substr(4);
  const double bb = nband_height + nband_fudge;
  auto R = [this](double rows, std::string_view b) { return rows2height(rows, b); };
  // A group without an entry in the row tables counts as having no rows.
  auto at = [](const std::vector<double>& v, int i) {
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : 0.0;
  };
  double pos;
  if (startsWith(band, "TITL")) {
    pos = ntitl_origheight + R(r - 1, "TITL");
  } else if (startsWith(band, "PHDR")) {
    pos = nttl_height + npghdr_origheight + R(r - 1, "PHDR");
  } else if (startsWith(band, "GHDR")) {
    // Headers stack from the outside in: for group 3 the header rows of groups 1 and 2 and two
    // band bars lie above.
    for (int k = 1; k < g; ++k) r += at(ngrp_hdrrows, k);
    pos = nttl_height + npghdr_height + bb * (g - 1) + R(r - 1, "GHDR") - R(0.40, "DETL") - R(0.05, "DETL");
  } else if (startsWith(band, "DETL-LABEL")) {
    // This code also starts with DETL, so it must be tested before the plain detail band, which
    // has a different origin.
    pos = npghdr_height + ncolhdr_height + R(r - 1, "DETL");
  } else if (startsWith(band, "DETL")) {
    pos = nttl_height + npghdr_height + R(ntothdrrows, "GHDR") + groups * bb + R(r - 1, "DETL") - R(0.05, "DETL");
  } else if (startsWith(band, "GFTR")) {
    // Footers stack the other way round, innermost first: with 3 groups, the footer of group 1
    // lies below the rows of groups 3 and 2 and two band bars.
    for (int k = groups; k > g; --k) r += at(ngrp_ftrrows, k);
    pos = nttl_height + npghdr_height + R(ntothdrrows, "GHDR") + groups * bb + ndetl_height + bb * (groups - g) +
          R(r - 1, "GFTR");
    // Line summaries start below the base rows and the column totals. User calculations start at
    // the same point and then move down past the line summaries as well.
    if (contains(band, "-LINESUM") || contains(band, "-USERCALCS")) {
      pos += R(nbaseftrrows + ncolsumlblrow + ncolsumrow, "GFTR");
      if (!shell::flagSetting("pg_frxtext", true) && g == groups) pos -= R(1, "GFTR");
    }
    if (contains(band, "-USERCALCS")) pos += R(nlinesumrows, "GFTR");
  } else if (startsWith(band, "SUMM")) {
    // Each group has a header bar and a footer bar above the summary, hence twice the number of
    // groups.
    pos = nttl_height + npghdr_height + R(ntothdrrows, "GHDR") + 2 * groups * bb + ndetl_height +
          R(ntotftrrows, "GFTR") + npgftr_height + R(r - 1, "SUMM");
    if (contains(band, "-LINESUM") || contains(band, "-USERCALCS"))
      pos += R(nbaseftrrows + 1.1 * ncolsumrow + ncolsumlblrow + 1, "SUMM");
    if (contains(band, "-USERCALCS")) pos += R(nlinesumrows, "SUMM");
  } else {
    // An internal error: the builders pass only the codes above.
    msgsvc(rt::Value::text("Unsupported band code:  %C1% "), rt::Value::text(std::string(bandArg)));
    // The writers ask for the position before they append, so an unknown code leaves no
    // half-filled record behind.
    throw rt::Error::withMessage(1098, "Unsupported band code: " + std::string(bandArg));
  }
  return pos + pixels(1);
}

namespace {
// Without a slash one code serves both purposes. With one, "GFTR/DETL" places the object in the
// group footer but measures and prints it in the detail font. Both halves come back trimmed and in
// upper case, as the comparisons in the writers expect.
Bands splitBands(genreport& g, std::string_view code) {
  std::string text(trimAll(code));
  if (text.find('/') == std::string::npos) return {upper(text), upper(text)};
  std::string position = g.vxparser(text, "/");
  return {upper(trimAll(position)), upper(trimAll(text))};
}
}  // namespace

// Settles width, picture, type, font and colour in turn, then appends one field record, or two
// when a detail column has a condition. Values not passed in come from the current item, and for
// detail columns from the settings of column fld, so both must be positioned before the call. A
// blank expression writes nothing.
void genreport::expr_obj(std::string_view band, int group, double row, double hpos, std::string_view exprArg,
                         std::optional<double> widthArg, std::optional<std::string> pictureArg,
                         std::string_view typeArg, std::string_view comment, std::optional<int> alignment,
                         bool bottom, std::string_view tag) {
  std::string expr(trimAll(exprArg));
  if (expr.empty()) return;
  Bands b = splitBands(*this, band);
  // Fonts are looked up by the four-letter code, while cols2width gets the whole code, because it
  // tells COLUMN-CALC and COLUMN apart.
  const std::string fontBand = b.font.substr(0, 4);
  const bool xtab = isCrossTab();
  const std::string itemType = upper(textOf(item("rdi_fldtyp")));
  const bool detailColumn = startsWith(b.position, "DETL") && contains(b.position, "COLUMN");
  const bool countColumn = upper(expr) == "ITEM_COUNT";

  // Width.
  double width;
  // The width argument has several readings. None takes the item's report width; -2 takes that
  // with half as much again, or a tenth for numbers; -1 measures the evaluated expression. Above
  // 1000 it is in layout units, and anything else is a number of characters: 30 means 30
  // characters, 15000 means one and a half inches.
  if (!widthArg) {
    width = cols2width(numberOf(item("rdi_rptwid")), b.font);
  } else if (*widthArg == -2) {
    width = cols2width(numberOf(item("rdi_rptwid")), b.font) * (itemType == "N" ? 1.1 : 1.5);
  } else if (*widthArg == -1) {
    width = getwidth("&" + expr, b.font);
  } else if (*widthArg > 1000) {
    width = *widthArg;
  } else {
    width = cols2width(*widthArg, b.font);
  }

  // Picture.
  std::string picture, plainPicture;
  // A missing picture falls back to the item's own, except in a cross tab. A picture argument
  // starting with NO, such as "NO PICTURE", asks for none and also blocks that fallback.
  if (!pictureArg) {
    std::string own = textOf(item("rdi_otpict"));
    if (!xtab && !own.empty()) plainPicture = std::string(trimAll(evalmacro(own)));
  } else if (upper(trimAll(*pictureArg)).rfind("NO", 0) != 0) {
    plainPicture = std::string(trimAll(*pictureArg));
  }

  // Type letter.
  std::string type;
  // The caller's type wins. Counts and DC_ expressions are numbers whatever the item's type is, so
  // a character picture starting with X is dropped for them. Memo items, and all other items of a
  // labels request, are written as character; a datetime is written as a date.
  if (!typeArg.empty()) {
    type = std::string(typeArg);
  } else if (countColumn || upper(expr).rfind("DC_", 0) == 0) {
    type = "N";
    if (!plainPicture.empty() && (plainPicture[0] == 'X' || plainPicture[0] == 'x')) plainPicture.clear();
  } else if (itemType == "M" ||
             trimAll(shell::textSetting("rq_reqtype")) == trimAll(shell::textSetting("lb_labels", "Labels"))) {
    type = "C";
  } else if (itemType == "T") {
    type = "D";
  } else {
    type = itemType;
  }
  if (!plainPicture.empty()) picture = textLiteral(plainPicture);

  // Font: the item's in the font band; a detail column's own settings come first.
  rt::Font font = itemfont(fontBand);
  // Each setting replaces its part of the font only when filled in, so a column may change the
  // size alone and keep the item's face and style.
  if (detailColumn) {
    std::string face = textOf(column("fld_fontname", fld));
    double size = numberOf(column("fld_fontsize", fld));
    std::string style = textOf(column("fld_fontstyle", fld));
    if (!face.empty()) font.face = face;
    if (size > 0) font.size = size;
    if (!style.empty()) font.style = style;
  }

  std::string name;
  if (detailColumn)
    name = countColumn ? "Item Count" : textOf(column("fld_key", fld));
  else
    name = std::string(tag);

  // A position of -1 centres the field on the paper: paper 80000 and width 20000 give 30000.
  if (hpos == -1) hpos = npaper_width / 2 - width / 2;

  // Colours and the condition of a detail column.
  Rgb normal, conditional;
  bool twoRecords = false;
  std::string condition;
  if (detailColumn) {
    rt::Value colour = column("fld_fontcolor", fld);
    // Here 0 counts as no colour chosen and leaves the default pen. The conditional colour below
    // has no such test, so any number given there is used, 0 included.
    double c = numberOf(colour);
    if (c != 0) normal = {color2rgb(c, "R"), color2rgb(c, "G"), color2rgb(c, "B")};
    // Without a conditional colour of its own the second record prints in the normal one.
    conditional = normal;
    rt::Value condColour = column("fld_condcolor", fld);
    if (condColour.isNumeric() && !condColour.isNull()) {
      double cc = condColour.asNumber();
      conditional = {color2rgb(cc, "R"), color2rgb(cc, "G"), color2rgb(cc, "B")};
    }
    condition = textOf(column("fld_condexp", fld));
    // With a condition both records are written, the first in the normal (or default) colour, so the
    // value never vanishes when the condition fails.
    twoRecords = !condition.empty();
  }

  // Both records of a conditional column come from here and share one position and size; they
  // differ in pen and print condition alone.
  auto write = [&](const Rgb& pen, const std::string& when) {
    rpt::LayoutRecord r;
    r.objtype = rpt::obj::Field;
    r.objcode = 0;
    r.expr = expr;
    r.name = name;
    r.tag2 = name;
    r.vpos = vpos(b.position, group, row);
    r.hpos = hpos;
    r.height = rows2height(1, fontBand);
    r.width = width;
    r.mode = 1;
    // A number is one line: its picture may be wider than the column (leading blanks), and a stretching
    // field would wrap those blanks onto a line of their own and print the number a line lower.
    r.stretch = !contains(b.position, "LABEL") && type != "N";
    // A field either floats with the band or is fixed to its bottom, so the two flags are kept
    // opposite. text_obj and the line writers fix objects to the top or the bottom instead.
    r.floating = !bottom;
    r.bottom = bottom;
    r.style = type == "N" ? "J" : "";
    r.picture = picture;
    r.fillchar = type;
    r.fillred = r.fillgreen = r.fillblue = 255;
    r.penred = pen.red;
    r.pengreen = pen.green;
    r.penblue = pen.blue;
    r.supalways = true;
    r.suprpcol = 3;
    r.fontface = std::string(trimAll(font.face));
    r.fontsize = static_cast<int>(std::lround(font.size));
    r.fontstyle = style_no(font.style);
    r.norepeat = shell::flagSetting("pg_noblank") && !xtab;
    // An explicit alignment is used even when it is 0; by default numbers get 1 and other types 0.
    r.offset = alignment ? *alignment : (type == "N" ? 1 : 0);
    r.comment = std::string(trimAll(comment));
    r.supexpr = when;
    append(std::move(r));
  };
  if (twoRecords) {
    // The brackets make NOT cover the whole condition. Without them "a OR b" would become "NOT a
    // OR b", and both records could print on top of each other.
    write(normal, "NOT (" + condition + ")");
    write(conditional, condition);
  } else {
    write(normal, condition);
  }
}

// Writes a constant text in the band's font, not the item's. A text starting with "&" is handed to
// expr_obj as a field, unless noMacroCheck is set, as it is for character lines.
void genreport::text_obj(std::string_view band, int group, double row, double hpos, std::string_view textArg,
                         std::string_view justifyArg, bool noMacroCheck, std::string_view comment, bool isCount,
                         std::optional<int> alignment) {
  std::string text(trimAll(textArg));
  if (text.empty()) return;
  std::string justify = upper(trimAll(justifyArg));
  if (justify.empty()) justify = "L";
  Bands b = splitBands(*this, band);

  if (text[0] == '&' && !noMacroCheck) {
    std::string expression(trimAll(text.substr(1)));
    // Type U means the expression cannot be evaluated. The user is told, and the text is then
    // printed as it stands, ampersand included.
    if (macro_type(expression) != "U") {
      expr_obj(b.position + "/" + b.font, group, row, hpos, expression, -1.0, std::string("NO PICTURE"));
      return;
    }
    msgsvc(rt::Value::text("Can't evaluate the expression "), rt::Value::text(text));
  }

  const std::string fontBand = b.font.substr(0, 4);
  // The true leaves out the extra letter that getwidth otherwise adds, since justification needs
  // the bare width of the text.
  double width = getwidth(text, b.font, true);
  if (cfrx_fit2page == kShrinkingFields && contains(b.position, "COLUMN")) {
    // Characters come off the end until the text fits its column.
    while (width > col_width && !text.empty()) {
      // Steps back over UTF-8 continuation bytes so that a whole character goes at once. Cutting
      // in the middle of a two-byte letter would leave an invalid string to measure and print.
      size_t cut = text.size() - 1;
      while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
      text.erase(cut);
      width = getwidth(text, b.font, true);
    }
    if (text.empty()) return;
  }

  // For the COLUMN code the number of characters matters only in being zero or not: zero gives 0,
  // anything else gives col_width.
  double columnWidth = cols2width(isCount ? ncount_width : numberOf(item("rdi_rptwid")), "COLUMN");
  if (justify[0] == 'R') {
    // With a column of 5000 and a text of 2000, right justification moves the text by 3000 and
    // centring by 1500.
    hpos += columnWidth - width;
  } else if (justify[0] == 'C') {
    hpos = hpos == -1 ? npaper_width / 2 - width / 2 : hpos + (columnWidth - width) / 2;
  }

  const bool topAnchored = clayout_type == "FORM" || isCrossTab();
  rt::Font font = bandFont(fontBand);
  rpt::LayoutRecord r;
  r.objtype = rpt::obj::Text;
  r.objcode = 0;
  r.expr = textLiteral(text);
  // vpos already includes one pixel, so a text starts one pixel lower than a field in the same
  // row.
  r.vpos = vpos(b.position, group, row) + pixels(1);
  r.hpos = hpos;
  r.height = rows2height(1, fontBand, true);
  r.width = width;
  r.floating = false;
  r.mode = 1;
  r.top = topAnchored;
  r.bottom = !topAnchored;
  r.fillred = r.fillgreen = r.fillblue = 255;
  r.pensize = 1;
  r.supalways = true;
  r.suprpcol = 3;
  r.fontface = font.face;
  r.fontsize = static_cast<int>(std::lround(font.size));
  r.fontstyle = style_no(font.style);
  r.offset = alignment ? *alignment : 0;
  r.comment = std::string(trimAll(comment));
  append(std::move(r));
}

namespace {
// The pen size in pixels of a line kind; 0 for a character line.
int penOf(std::string_view kind) {
  std::string k = upper(trimAll(kind));
  // The names are compared whole, after trimming and ignoring case. Anything unknown is taken as
  // the characters of a line to be printed as text.
  if (k == "SINGLE BOX") return 1;
  if (k == "THIN") return 2;
  if (k == "THICK" || k == "DOUBLE BOX") return 4;
  return 0;
}
}  // namespace

// Draws a rule as a line record, or, when the kind has no pen size, as a text made of the kind's
// own characters. As in text_obj, the number of characters only decides between no width and the
// full column width.
void genreport::box_obj(std::string_view band, int group, double row, double hpos, std::string_view kind,
                        std::optional<double> widthArg, std::string_view comment, bool top,
                        std::optional<Rgb> colour) {
  double chars = widthArg ? *widthArg : numberOf(item("rdi_rptwid"));
  double width = cols2width(chars, "COLUMN");
  int pen = penOf(kind);
  if (pen == 0) {
    // A character line: the kind's text repeated to the width of the line.
    std::string piece(kind);
    // An empty piece would never make the text longer, and the loop below would not end.
    if (piece.empty()) return;
    rt::Host& host = rt::current().host();
    rt::Font font = bandFont(band);
    // The floor of 1 keeps the division below from dividing by zero.
    double avg = std::max(1, host.averageCharWidth(font));
    // Half a character less than the width is enough, which allows for rounding. With dashes of
    // average width, 10 columns want 9.5, so the line stops at 10 dashes.
    double wanted = width2cols(width, band) - 0.5;
    std::string text = piece;
    while (host.textWidth(text, font) / avg < wanted) text += piece;
    // An underscore is drawn low in its row, so its line is raised by 0.8 of a row, other
    // characters by 0.3. Macro checking is off because the piece is meant literally.
    text_obj(band, group, row - (piece[0] == '_' ? 0.8 : 0.3), hpos, text, "L", true, comment);
    return;
  }
  rpt::LayoutRecord r;
  r.objtype = rpt::obj::Line;
  r.objcode = 0;
  r.vpos = vpos(band, group, row);
  r.hpos = hpos;
  // The comment affects the geometry: one starting with DETAIL makes the line a full row high,
  // others make it as high as the pen is thick.
  r.height = upper(trimAll(comment)).rfind("DETAIL", 0) == 0 ? rows2height(1, band) : pixels(pen);
  r.width = width;
  r.offset = 1;
  r.pensize = pen;
  r.penpat = 8;
  r.suprpcol = 3;
  r.supalways = true;
  r.top = top;
  r.bottom = !top;
  r.comment = std::string(trimAll(comment));
  if (colour) {
    r.penred = colour->red;
    r.pengreen = colour->green;
    r.penblue = colour->blue;
  } else {
    // A negative colour marks that none was chosen.
    r.penred = r.pengreen = r.penblue = -1;
  }
  append(std::move(r));
  // The second line of a double box is thin and lies a tenth of a row lower. The call goes one
  // level deep, since its kind is SINGLE BOX.
  if (upper(trimAll(kind)) == "DOUBLE BOX") box_obj(band, group, row + 0.1, hpos, "SINGLE BOX", chars, comment, top, colour);
}

// Works like box_obj but writes a filled box of one full row, so any pen size gives the same
// height and only the border differs.
void genreport::shade_obj(std::string_view band, int group, double row, double hpos, std::string_view kind,
                          std::optional<double> widthArg, std::string_view comment, bool top,
                          std::optional<Rgb> colour) {
  double chars = widthArg ? *widthArg : numberOf(item("rdi_rptwid"));
  int pen = penOf(kind);
  if (pen == 0) {
    box_obj(band, group, row, hpos, kind, chars, comment, top, colour);  // the same character line
    return;
  }
  rpt::LayoutRecord r;
  r.objtype = rpt::obj::Box;
  r.objcode = 4;
  r.vpos = vpos(band, group, row);
  r.hpos = hpos;
  r.height = rows2height(1, band);
  r.width = cols2width(chars, "COLUMN");
  r.offset = 1;
  r.pensize = pen;
  r.penpat = 8;
  r.suprpcol = 3;
  r.supalways = true;
  r.top = top;
  r.bottom = !top;
  r.comment = std::string(trimAll(comment));
  // A given colour is used for both border and fill. Without one the record keeps its initial
  // colours, where box_obj would store -1.
  if (colour) {
    r.penred = r.fillred = colour->red;
    r.pengreen = r.fillgreen = colour->green;
    r.penblue = r.fillblue = colour->blue;
  }
  append(std::move(r));
}

// The picture expression goes into the record's name, and expr stays unset. Frame sizes are in
// inches, so 1.5 becomes 15000 units. Outside forms the picture takes the column width whatever
// the frame says.
void genreport::bmp_obj(std::string_view band, int group, double row, double hpos, std::string_view exprArg,
                        std::string_view comment, std::optional<int> alignment, bool bottom) {
  std::string expr(trimAll(exprArg));
  if (expr.empty()) return;
  rpt::LayoutRecord r;
  r.objtype = rpt::obj::Picture;
  r.objcode = 0;
  r.name = expr;
  r.vpos = vpos(band, group, row);
  r.hpos = hpos;
  r.height = numberOf(item("rdi_frameh")) * 10000;
  r.width = clayout_type == "FORM" ? numberOf(item("rdi_framew")) * 10000 : col_width;
  r.top = true;
  r.general = static_cast<int>(numberOf(item("rdi_fitbmp")));
  r.floating = !bottom;
  r.bottom = bottom;
  r.offset = alignment ? *alignment : 1;
  r.supalways = true;
  r.suprpcol = 3;
  r.norepeat = shell::flagSetting("pg_noblank");
  r.comment = std::string(trimAll(comment));
  append(std::move(r));
}

// ---- fonts ----

rt::Font genreport::itemfont(std::string_view band) {
  rt::Font font = bandFont(band);
  rt::Value line2 = item("rdi_line2");
  std::string face = textOf(item("rdi_winfn2"));
  double size = numberOf(item("rdi_winsz2"));
  std::string style = textOf(item("rdi_winst2"));
  bool secondLine = line2.type() == rt::Type::Logical && line2.asLogical();
  // For a second-line item with its own face the three settings are taken together, even a size of
  // 0 or an empty style. In the other cases each replaces the band's value only when filled in.
  if (secondLine && !face.empty()) {
    font.face = face;
    font.size = size;
    font.style = style;
    return font;
  }
  if (!face.empty()) font.face = face;
  if (size > 0) font.size = size;
  if (!style.empty()) font.style = style;
  return font;
}

int genreport::style_no(std::string_view letters) { return layout::style_no(letters); }

std::string genreport::bold_style(std::string_view letters) {
  std::string s = upper(trimAll(letters));
  if (s.find('B') != std::string::npos) return std::string(trimAll(letters));
  if (!s.empty() && s[0] == 'I') return "BI";
  return "B";
}

void genreport::verify_font(std::string_view bandName, std::string_view face, double size, std::string_view style) {
  if (rt::current().host().fontOffered(trimAll(face), size)) return;
  char sizeText[16];
  std::snprintf(sizeText, sizeof sizeText, "%.2g", size);
  std::string entry = "|" + upper(trimAll(face)) + ", " + sizeText;
  std::string warned = shell::textSetting("warned_fonts");
  if (warned.find(entry) != std::string::npos) return;
  msgsvc(rt::Value::text("The requested font  %C1%   %C2"),
         rt::Value::text(std::string(trimAll(face)) + ", " + sizeText + "~" + std::string(trimAll(style)) + "~" +
                         std::string(bandName)));
  shell::setSetting("warned_fonts", rt::Value::text(warned + entry), false);
}

int genreport::color2rgb(double colour, std::string_view part) { return layout::color2rgb(colour, part); }

// ---- conditions and totals on the last record ----

void genreport::print_when(std::string_view expr) { printWhenOn(last(), expr); }

// Clears the always-print setting, then joins the new condition to one already there. "a OR b"
// followed by "c" gives "(a OR b) AND (c)".
void genreport::printWhenOn(rpt::LayoutRecord& r, std::string_view exprArg) {
  std::string expr(trimAll(exprArg));
  r.supalways = false;
  r.suprpcol = 0;
  r.supvalchng = true;
  // Both sides are bracketed, so an OR in either cannot take the other's AND apart.
  std::string before(trimAll(r.supexpr));
  r.supexpr = before.empty() ? expr : "(" + before + ") AND (" + expr + ")";
}

void genreport::no_repeat() {
  rpt::LayoutRecord& r = last();
  r.supalways = false;
  r.supovflow = true;
  r.supvalchng = true;
  r.suprpcol = 3;
  // Group codes start after 5, so this names the innermost group: with 3 groups it is 8.
  r.supgroup = 5 + grpCnt();
}

void genreport::checklincnt(int group) {
  // The outermost group and the report total get no condition, so their lines always print.
  if (group <= 1) return;
  print_when(lineCountCondition(group));
}

// The name has to match the variable that linecounter writes for the same group. The OR is left
// without brackets, because printWhenOn adds them when it joins conditions.
std::string genreport::lineCountCondition(int group) {
  return "VXLinCnt" + std::to_string(group) + " > 1 OR m.out_detsum = 'Summary'";
}

// Writes one variable for each group. Each starts at 0 and totals the constant 1, so it counts
// lines, and it is reset with its own group, group 2 having code 7.
void genreport::linecounter() {
  for (int g = 1, n = grpCnt(); g <= n; ++g) {
    rpt::LayoutRecord r;
    r.objtype = rpt::obj::Variable;
    r.name = "VXLinCnt" + std::to_string(g);
    r.expr = "1";
    r.unique = true;
    r.tag = "0";
    r.totaltype = 2;
    r.resettotal = 5 + g;
    append(std::move(r));
  }
}

// Turns the last record into a total, so it must directly follow the call that wrote the field. As
// in vpos, group 0 and the number after the last group mean the whole report, with reset code 1;
// with 3 groups, group 2 resets at 7.
void genreport::calc_sum(int group, int totalType) {
  rpt::LayoutRecord& r = last();
  r.top = true;
  r.supalways = true;
  r.totaltype = totalType;
  r.resettotal = group == 0 || group == grpCnt() + 1 ? 1 : group + 5;
}

// Sets one break option on the header and footer band records. Record numbers count from 1, and a
// number outside the list is skipped, so 0 can be passed for a band that does not exist.
void genreport::breakformat(std::string_view formatArg, double lines, int headerRecord, int footerRecord) {
  std::string format = upper(trimAll(formatArg));
  auto& records = theForm.records();
  for (int n : {headerRecord, footerRecord}) {
    if (n < 1 || static_cast<size_t>(n) > records.size()) continue;
    rpt::LayoutRecord& r = records[static_cast<size_t>(n - 1)];
    // Options are stored padded and matched by the start of the stored text.
    auto is = [&format](std::string_view name) { return format.rfind(name, 0) == 0; };
    if (is("NEW PAGE")) {
      r.pagebreak = true;
    } else if (is("RESET PAGE #")) {
      r.resetpage = true;
    } else if (is("REPEAT HDR IF GRP")) {
      r.norepeat = true;
    } else if (is("NEW PG IF < # LINES FOR GRP")) {
      double detail = 0;
      if (ndet_bndrec >= 1 && static_cast<size_t>(ndet_bndrec) <= records.size())
        detail = records[static_cast<size_t>(ndet_bndrec - 1)].height;
      // On a band record the width holds the space the group needs: a detail height of 1800 and 5
      // lines give 9000. Without a detail band record it is 0.
      r.width = detail * lines;
    }
  }
}

std::string genreport::rptvar_name(std::string_view name, int group) { return layout::rptvar_name(name, group); }

}  // namespace layout
