// The width model of the generator: characters and rows of a band's font in layout units, the width of a
// column, the totals of the recorded column widths, and the fit-to-page ladder that lowers font sizes and
// then shrinks the recorded widths until the layout fits or a last try is due.

#include <algorithm>
#include <cmath>

#include "layout/genreport.h"
#include "layout/genvalues.h"
#include "layout/vxtoowid.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

using namespace gen;

}  // namespace

// The result is in pixels, so callers pass it through pixels() to get layout units. A proportional
// font gets the pad on top of its average character, capped at its widest one: average 6, pad 1
// and maximum 12 give 7.
double genreport::charwidth(std::string_view band) {
  rt::Host& host = rt::current().host();
  rt::Font font = bandFont(band);
  double pad = monospaced(font) ? 0 : shell::numberSetting("pg_guicharpad", 1);
  return std::min<double>(host.averageCharWidth(font) + pad, host.maxCharWidth(font));
}

// Measures in the current item's font, so the item record must be positioned first. A text
// starting with "&" is measured by the value it evaluates to, not by its own letters.
double genreport::getwidth(std::string_view textArg, std::string_view band, bool withoutExtra) {
  if (textArg.empty()) return 0;
  rt::Font font = itemfont(band.substr(0, 4));
  std::string text(textArg);
  if (text[0] == '&') text = evalmacro(text);
  if (!withoutExtra && !lmonofont) text += "a";
  return pixels(rt::current().host().textWidth(text, font));
}

// Builds a text for getwidth to measure in place of the current item's real content. Types without
// a case give an empty text, which measures 0 and leaves the width to the other candidates in
// cols2width.
std::string genreport::sampleText(double charsArg) const {
  const int chars = std::max(0, static_cast<int>(charsArg));
  const std::string type = upper(textOf(item("rdi_fldtyp")));
  const std::string picture = textOf(item("rdi_otpict"));
  // The picture alone sets the length here, not chars. A picture too small for the number yields
  // asterisks, which are turned into nines so that digits are what gets measured.
  if (type == "N" && picture.find('9') != std::string::npos) {
    std::string s;
    try {
      rt::PureScope pure;
      s = rt::evaluate("TRANSFORM(10000000000000, " + textLiteral(std::string(trimAll(picture))) + ")").asString();
    } catch (const rt::Error&) {
      s = std::string(static_cast<size_t>(chars), '9');
    }
    std::replace(s.begin(), s.end(), '*', '9');
    return s;
  }
  if (type == "N" || shell::flagSetting("glxtab")) return std::string(static_cast<size_t>(chars), '9');
  if (type == "C" || type == "M") {
    std::string s;
    for (int k = 0; k < chars / 2; ++k) s += "CW";
    if (chars % 2) s += "C";
    return s;
  }
  if (type == "D") return rt::evaluate("DTOC(DATE())").asString();
  if (type == "T") return rt::evaluate("TTOC(DATETIME())").asString();
  if (type == "L") return "Yes";
  return {};
}

// Zero chars means no width for every band code, even those that ignore chars otherwise. The order
// of the tests matters: COLUMN-CALC also contains COLUMN, so it has to be caught before the
// general column case.
double genreport::cols2width(double chars, std::string_view bandArg, std::string_view heading1,
                             std::string_view heading2) {
  if (chars == 0) return 0;
  const std::string band = upper(trimAll(bandArg));
  const double smidge = lmonofont ? 0 : shell::numberSetting("pg_asmidge", 9) * 96;
  const std::string headingBand = clayout_type == "MASTER/DETAIL-GROUP HEADINGS" ? "GHDR" : "PHDR";
  if (band == "COUNT") {
    double w = std::max({getwidth(ccount_pict, "DETL"), getwidth(ccount_pict, "GFTR"), getwidth(ccount_pict, "SUMM"),
                         getwidth("Item", headingBand), getwidth("Count", headingBand)});
    return w + smidge;
  }
  if (startsWith(band, "COLUMN-CALC")) {
    // While fields are being shrunk the recorded width wins over any measurement; measuring again
    // would undo the cuts made by adjustwidth.
    if (cfrx_fit2page == kShrinkingFields && fld >= 1 && static_cast<size_t>(fld) < nfld_width.size())
      return nfld_width[static_cast<size_t>(fld)];
    const double p = std::max({charwidth("DETL"), charwidth("GFTR"), charwidth("SUMM")});
    const std::string sample = sampleText(chars);
    double w = std::max(pixels(chars * p), getwidth(sample, "DETL"));
    if (isCrossTab()) {
      w = std::max({w, getwidth(heading1, headingBand), getwidth(heading2, headingBand)});
      return w + smidge;
    }
    w = std::max({w, getwidth(textOf(item("rdi_hdr1")), headingBand), getwidth(textOf(item("rdi_hdr2")), headingBand)});
    if (flagOf(item("rdi_isbmp"))) w = std::max(w, numberOf(item("rdi_frameh")) * 10000);
    // Footer and summary fonts may be larger than the detail font, so they join in unless the
    // item's subtotal is switched off.
    if (upper(textOf(item("rdi_subtot"))) != "N")
      w = std::max({w, getwidth(sample, "GFTR"), getwidth(sample, "SUMM")});
    return w + smidge;
  }
  if (band.find("COLUMN") != std::string::npos) return col_width;
  if (band == "A SPACE")
    return pixels(std::max({charwidth("PHDR"), charwidth("GHDR"), charwidth("DETL"), charwidth("GFTR"), charwidth("SUMM")}));
  return pixels(chars * charwidth(band)) + smidge;
}

// Reverses the plain case of cols2width without taking off the smidge, and rounds to whole
// characters: 1000 units at 80 per character is 12.5 and gives 13.
double genreport::width2cols(double width, std::string_view band) {
  double unit = pixels(charwidth(band));
  return unit > 0 ? std::round(width / unit) : 0;
}

// An explicit face overrides the band's font. Objects other than texts get 2 more pixels on each
// row, not once per object: 3 rows at a line height of 16 are 3 times 18 pixels.
double genreport::rows2height(double rows, std::string_view bandArg, bool isText, std::string_view face, double size,
                              std::string_view style) {
  rt::Host& host = rt::current().host();
  const std::string band = upper(bandArg.substr(0, 4));
  double pix;
  if (!trimAll(face).empty()) {
    rt::Font f;
    f.face = std::string(trimAll(face));
    f.size = size;
    f.style = std::string(trimAll(style));
    pix = host.lineHeight(f);
  } else if (band == "DETL" && clayout_type == "FORM" && rows > 1) {
    // Plain and bold lines may differ in height, so a multi-row form takes the taller of the two.
    rt::Font plain = bandFont("DETL"), bold = plain;
    plain.style = "N";
    bold.style = "B";
    pix = std::max(host.lineHeight(plain), host.lineHeight(bold));
  } else {
    pix = host.lineHeight(bandFont(band));
  }
  if (!isText) pix += 2;
  return rows * pixels(pix);
}

// Divides by the bare line height, without the 2 pixels that rows2height adds for objects other
// than texts. Kept fractions are cut to six decimals, which removes floating-point noise.
double genreport::height2rows(double height, std::string_view band, bool keepFractions) {
  double row = pixels(rt::current().host().lineHeight(bandFont(band)));
  if (row <= 0) return 0;
  double rows = height / row;
  return keepFractions ? std::round(rows * 1e6) / 1e6 : std::round(rows);
}

// Applies one rung to the recorded widths and returns the wider line total. Inches is a cap, so
// 1.5 limits a field to 15000 units and leaves narrower ones alone; Percent scales each field, so
// 10 keeps 0.9 of it.
double genreport::adjustwidth(std::string_view methodArg, double amount) {
  const std::string method = upper(trimAll(methodArg));
  for (size_t i = 1; i < nfld_width.size(); ++i) {
    if (method == "INCHES")
      nfld_width[i] = std::min(nfld_width[i], amount * 10000);
    else if (method == "PERCENT")
      nfld_width[i] *= 1 - amount / 100;
  }
  // The totals of the first and of the later lines; the widest wins.
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  // The lookups below can move the item table, and item() reads its current record, so the
  // position is noted here and restored after the loop.
  const uint32_t at = items && items->used() ? items->recno() : 0;
  double first = shell::flagSetting("grp_indent") ? nstartcol : 0, second = 0;
  const int count = static_cast<int>(shell::numberSetting("fld_cnt"));
  for (int n = 1; n <= count; ++n) {
    rt::Value reports = column("fld_rpt", n);
    if (reports.type() == rt::Type::Logical && !reports.asLogical()) continue;
    const double w = static_cast<size_t>(n) < nfld_width.size() ? nfld_width[static_cast<size_t>(n)] : 0;
    // The count column is measured afresh instead of being read from nfld_width, so no rung
    // narrows it.
    if (startsWith(upper(textOf(column("fld_name", n))), "ITEM_COUNT") && textOf(column("fld_key", n)).empty()) {
      first += cols2width(ncount_width, "COUNT");  // the count column, in units like the others
      continue;
    }
    if (!seekItem(textOf(column("fld_key", n)))) {
      first += w;
      continue;
    }
    if (upper(textOf(item("rdi_fldtyp"))) == "G" && !flagOf(item("rdi_isbmp"))) continue;
    (flagOf(item("rdi_line2")) ? second : first) += w;
  }
  if (items && items->used() && at >= 1) {
    if (at <= items->table().recordCount()) {
      items->goTo(at);
    } else {
      // A noted position past the last record meant end of file, which is reached again by
      // stepping off the last record.
      items->goBottom();
      if (!items->eof()) items->skip();
    }
  }
  return std::max(first, second);
}

// Size 12 is tried as 10, then 9, then 11, and the first one the host offers is stored. When none
// is offered bandSize keeps its value.
bool genreport::downfont(std::string_view faceArg, double size, double& bandSize) {
  rt::Host& host = rt::current().host();
  std::string face(trimAll(faceArg));
  for (double next : {size - 2, size - 3, size - 1}) {
    if (next < 1 || !host.fontOffered(face, next)) continue;
    bandSize = next;
    return next != size;
  }
  return false;
}

// One call takes one step and returns, leaving its progress in cfrx_fit2page and fitRung_ for the
// next call. Fonts go first, because lowering them cuts no field's share of the text.
void genreport::fit2page() {
  // Each step lowers a font size or a recorded width, or moves on to the next stage, so fitting ends.
  const bool first = cfrx_fit2page == kFullSize || cfrx_fit2page.empty();
  if (first) fitRung_ = 0;  // a new generation climbs the whole ladder
  // A detail size of 10 or more earns another font step: 12 goes to 10, then to 8, after which the
  // field widths are next.
  if (first || ndetl_size >= 10) {
    message(rt::Value::text("Attempting to fit to page by reducing FONT SIZES..."));
    cfrx_fit2page = kDownFonting;
    bool changed = false;
    // The |= form calls downfont for each band; a short-circuiting || would stop at the first band
    // that changed.
    changed |= downfont(cphdr_face, nphdr_size, nphdr_size);
    changed |= downfont(cghdr_face, nghdr_size, nghdr_size);
    changed |= downfont(cdetl_face, ndetl_size, ndetl_size);
    changed |= downfont(cgftr_face, ngftr_size, ngftr_size);
    changed |= downfont(csumm_face, nsumm_size, nsumm_size);
    // The first step always makes a pass in the lowered (or kept) fonts: that pass records the widths.
    if (changed || first) return;
  }
  message(rt::Value::text("Attempting to fit to page by reducing FIELD WIDTHS..."));
  cfrx_fit2page = kShrinkingFields;
  int n = 0;
  for (size_t i = 1; i < nfld_width.size(); ++i)
    if (nfld_width[i] > 0) ++n;
  // Fields with a width each need a gap, so the gaps come off the paper width before the total is
  // compared.
  const double target = npaper_width - n * nspace_width;
  static const std::pair<const char*, double> rungs[] = {{"Inches", 3},  {"Inches", 2},  {"Inches", 1.5},
                                                         {"Inches", 1},  {"Percent", 10}, {"Percent", 20},
                                                         {"Percent", 30}};
  // The rungs run once each over the generation; a rung that changes no width does not end a step.
  while (fitRung_ < static_cast<int>(std::size(rungs))) {
    // The rung is used up before its result is known, so a later call goes on with the next one.
    // Percent rungs compound: 10, 20 and 30 on the same widths leave 0.9 * 0.8 * 0.7, about half.
    const auto& [method, amount] = rungs[fitRung_++];
    std::vector<double> before = nfld_width;
    double total = adjustwidth(method, amount);
    if (total < target && nfld_width != before) return;
  }
  cfrx_fit2page = kLastTry;
}

std::string genreport::vxtoowid() { return layout::vxtoowid(); }

}  // namespace layout
