// Group bands: the header and footer band records of each group level around the detail band, the
// description lines of headers and footers (and of the Form layout's pairs), and the group formats.

#include <algorithm>
#include <cmath>

#include "layout/genreport.h"
#include "layout/linkmarkup.h"
#include "layout/genvalues.h"
#include "layout/records.h"
#include "runtime/runtime.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

using namespace gen;
using shell::text::trimAll;
using shell::text::upper;

namespace {
// The distance between the values of smart groups that share a row: an inch.
constexpr double kSmartSpacing = 10000;
}  // namespace

// Adds one level's header and footer record. Levels must come in ascending order: each pair is put
// directly around the detail band, inside the pairs already there, so two levels give header 1,
// header 2, detail, footer 2, footer 1.
void genreport::grpband(int level) {
  auto& records = theForm.records();
  // The record number counts from 1, so 0 means no detail band has been found. Without a valid one
  // there is no place to insert, and the level gets no bands.
  if (ndet_bndrec < 1 || static_cast<size_t>(ndet_bndrec) > records.size()) return;
  const std::string breakExpr = static_cast<size_t>(level) < cgrp_breakexp.size() ? cgrp_breakexp[static_cast<size_t>(level)] : "";
  auto band = [&](int code, double height) {
    rpt::LayoutRecord r;
    r.objtype = rpt::obj::Band;
    r.objcode = code;
    r.expr = breakExpr;
    r.height = height;
    vxstamp(r, cplatform.empty() ? std::string_view(kWindows) : std::string_view(cplatform));
    r.timestamp = vxtstamp();
    return r;
  };
  // The header goes physically before the detail band, which moves one record down; the footer after it.
  const size_t header = static_cast<size_t>(ndet_bndrec - 1);
  // With the detail band as record 4, the header goes in at index 3 and the detail band becomes
  // record 5. The footer then goes in at index 5, as record 6. Skipping the increment between the
  // two inserts would put the footer before the detail band.
  records.insert(records.begin() + static_cast<std::ptrdiff_t>(header),
                 band(rpt::band::GroupHeader, rows2height(ngrp_hdrrows[static_cast<size_t>(level)], "GHDR")));
  ++ndet_bndrec;
  const size_t footer = static_cast<size_t>(ndet_bndrec);
  records.insert(records.begin() + static_cast<std::ptrdiff_t>(footer),
                 band(rpt::band::GroupFooter, rows2height(ngrp_ftrrows[static_cast<size_t>(level)], "GFTR")));

  // The level's formats on both records.
  const int from = ngrp_formgrp[static_cast<size_t>(level)];
  const int formats = static_cast<int>(shell::numberSetting("cal_formcn"));
  // The entry at "from" is the group's own, so its formats start one after it and end at an entry
  // with -1 lines or at the format count. A start of 0 means the level has none. The record
  // numbers passed on count from 1, hence the added 1.
  for (int i = from + 1; from > 0 && i <= formats; ++i) {
    if (numberOf(column("cal_lines", i)) == -1) break;
    breakformat(textOf(column("cal_form", i)), numberOf(column("cal_lines", i)), static_cast<int>(header) + 1,
                static_cast<int>(footer) + 1);
  }
}

namespace {
// A line or shaded box from position 1 across the printable width.
rpt::LayoutRecord acrossThePaper(genreport& g, int objtype, std::string_view band, int level, double row, double height,
                                 std::string_view comment) {
  // Starting at 1 with a width one less than the paper, the object ends exactly at the printable
  // width: for 80000 units it is 79999 wide and ends at 80000.
  rpt::LayoutRecord r;
  r.objtype = objtype;
  r.vpos = g.vpos(band, level, row);
  r.hpos = 1;
  r.height = height;
  r.width = g.npaper_width - 1;
  r.offset = 1;
  r.pensize = 1;
  r.penpat = 8;
  r.suprpcol = 3;
  r.supalways = true;
  r.bottom = true;
  r.comment = std::string(comment);
  return r;
}
}  // namespace

void genreport::paperLine(std::string_view band, int level, double row, std::string_view comment) {
  rpt::LayoutRecord r = acrossThePaper(*this, rpt::obj::Line, band, level, row, pixels(1), comment);
  r.penred = r.pengreen = r.penblue = -1;
  append(std::move(r));
}

// Gives each level a row and, for smart groups, a slot in that row; slot -1 marks a level with a
// row to itself. With two per row, the levels smart, smart, smart, plain get row 0 slot 0, row 0
// slot 1, row 1 slot 0 and row 2 slot -1.
std::vector<genreport::HeaderPlace> genreport::headerplaces() {
  // Without a usable number two groups share a row, and a number below 1 counts as 1. Element 0 of
  // the result is unused, so a level is its own index.
  const int groups = grpCnt();
  const rt::Variable* v = rt::current().names().find("cal_rowitems");
  const int perRow = v && !v->isArray() && v->value.isNumeric() && !v->value.isNull()
                         ? std::max(1, static_cast<int>(v->value.asNumber()))
                         : 2;
  std::vector<HeaderPlace> places(static_cast<size_t>(std::max(groups, 0)) + 1);
  HeaderPlace at{-1, -1};
  for (int k = 1; k <= groups; ++k) {
    const bool smart = hasformat("Smart Group", k);
    if (smart && at.slot >= 0 && at.slot + 1 < perRow) {
      ++at.slot;
    } else {
      ++at.row;
      at.slot = smart ? 0 : -1;
    }
    places[static_cast<size_t>(k)] = at;
  }
  return places;
}

// With pg_frxtext switched off, the innermost level gets no description, unless it is the only
// level. Header and footer both ask here, so the two agree.
bool genreport::describes(int level) {
  const int groups = grpCnt();
  return shell::flagSetting("pg_frxtext", true) || level != groups || groups == 1;
}

// Works in two ways: a master/detail layout writes all levels at once into the innermost header,
// while the other layouts write one description per call. In both, lastRow keeps the row of the
// last description so that the header line can go one row below it.
void genreport::grpheader(int level) {
  const int groups = grpCnt();
  const bool masterDetail = clayout_type.rfind("MASTER/DETAIL", 0) == 0;
  double lastRow = 0;
  if (masterDetail) {
    // Every level's value in the innermost header, one row each, all values at the same position.
    // Smart groups share rows, an inch apart: from the left margin when the innermost level is one,
    // else from the common value position.
    if (level != groups) return;
    // The widest label position of all levels, so that the values of the plain groups line up in
    // one column.
    double at = 0;
    for (int k = 1; k <= groups; ++k) at = std::max(at, ngrp_hdrhpos[static_cast<size_t>(k)]);
    const std::vector<HeaderPlace> places = headerplaces();
    const double first = places[static_cast<size_t>(groups)].slot >= 0 ? 0 : at;
    for (int k = 1; k <= groups; ++k) {
      const HeaderPlace& place = places[static_cast<size_t>(k)];
      lastRow = 1.5 + place.row;
      const size_t g = static_cast<size_t>(k);
      if (place.slot < 0) {
        item_desc("GHDR", level, lastRow, cgrp_agop[g], cgrp_key[g], cgrp_name[g], at, 0, k);
      } else {
        // With the innermost level smart, the label in slot 1 stands at 10000 and its value at
        // 10000 plus the level's own label width position. The level k is passed separately,
        // because the band belongs to the innermost level but the link belongs to the group
        // described.
        const double label = first + kSmartSpacing * place.slot;
        item_desc("GHDR", level, lastRow, cgrp_agop[g], cgrp_key[g], cgrp_name[g], label + ngrp_hdrhpos[g], 0, k,
                  label);
      }
    }
  } else {
    if (!describes(level) || ngrp_hdrrows[static_cast<size_t>(level)] < 1.4) return;
    // The font grows by one size for each level further out: with base size 10 and three levels,
    // level 1 gets 12 and level 3 gets 10. Working from the stored base keeps the sizes from
    // adding up over levels and passes.
    if (nghdr_basesize == 0) nghdr_basesize = nghdr_size;
    nghdr_size = nghdr_basesize + (groups - level);
    double indent = 0;
    if (shell::flagSetting("grp_indent")) {
      // Level 2 is indented by 3 characters and moves the columns to start at 6 or later. The
      // maximum keeps the start of the deepest level, and the headers must be written before the
      // columns read it.
      nstartcol = std::max(nstartcol, 3.0 * level);
      indent = 3.0 * (level - 1);
    }
    lastRow = 1.5;
    item_desc("GHDR", level, lastRow, cgrp_agop[static_cast<size_t>(level)], cgrp_key[static_cast<size_t>(level)],
              cgrp_name[static_cast<size_t>(level)], ngrp_hdrhpos[static_cast<size_t>(level)], indent);
  }
  // The header line goes only under a header that got a description.
  if (hasformat("Header Line", level)) paperLine("GHDR", level, lastRow + 1, "HEADER LINE");
}

// Also called for the level after the last group, which holds the calculations for the whole
// report. That level gets its lines, shade and calculations but no description.
void genreport::grpfooter(int level) {
  const int groups = grpCnt();
  if (static_cast<size_t>(level) >= ngrp_ftrrows.size() || ngrp_ftrrows[static_cast<size_t>(level)] <= 0) return;
  if (hasformat("Footer Top Line", level)) paperLine("GFTR", level, 1.1, "FOOTER TOP");
  if (hasformat("Footer Shade", level)) {
    // The shade is appended before the description, so the text follows it in the records.
    rpt::LayoutRecord r = acrossThePaper(*this, rpt::obj::Box, "GFTR", level, 1.1, rows2height(1, "GFTR"), "FOOTER TOP");
    r.objcode = 4;
    r.penred = r.fillred = 255;
    r.pengreen = r.fillgreen = 0;
    r.penblue = r.fillblue = 0;
    append(std::move(r));
  }
  // The level is compared first because the arrays read for the description belong to real groups.
  // The font size is derived from a stored base, as in the header.
  if (level <= groups && describes(level)) {
    if (ngftr_basesize == 0) ngftr_basesize = ngftr_size;
    ngftr_size = ngftr_basesize + (groups - level);
    const double indent = shell::flagSetting("grp_indent") ? 3.0 * (level - 1) : 0;
    item_desc("GFTR", level, 1.1, cgrp_agop[static_cast<size_t>(level)], cgrp_key[static_cast<size_t>(level)],
              cgrp_name[static_cast<size_t>(level)], ngrp_hdrhpos[static_cast<size_t>(level)], indent);
  }
  const int calgrp = ngrp_calgrp[static_cast<size_t>(level)];
  if (calgrp > 0) {
    // The calculations report how many rows they filled, and the bottom line goes one row below
    // them. A level without calculations gets no bottom line.
    const int rows = grpcalcs(level);
    if (hasformat("Footer Bottom Line", level)) paperLine("GFTR-USERCALCS", level, rows + 1, "FOOTERLINE");
  }
}

// Writes one label and value pair for a group header, a group footer or a form field. The two
// positions move along together as pieces of text are placed, and the label is written before the
// value.
void genreport::item_desc(std::string_view bandArg, int level, double row, std::string_view agopArg,
                          std::string_view key, std::string_view resultName, double valuePos, double indent,
                          int linkLevel, std::optional<double> labelAt) {
  const std::string band = upper(trimAll(bandArg));
  const bool detail = band.rfind("DETL", 0) == 0, header = band.rfind("GHDR", 0) == 0,
             footer = band.rfind("GFTR", 0) == 0;
  const std::string agop(trimAll(agopArg));
  const bool count = same(agop, "Count");
  // In a master/detail header all levels stand in the innermost band, so the innermost level's
  // options decide for each of them. Detail items have no group options.
  const int options = header && clayout_type.rfind("MASTER/DETAIL", 0) == 0 ? grpCnt() : level;
  auto has = [&](const char* option) { return !detail && hasformat(option, options); };
  const bool hideLabel = (header && has("Hide Header Label")) || (footer && has("Hide Footer Label"));
  const std::string colon = detail ? "" : ":";
  const std::string comment = footer ? std::string(trimAll(textOf(item("rdi_cmtcal")))) : std::string();

  // The indent, in the group header's font (the detail font for form labels).
  const double shift = pixels(std::min(std::max(indent, 0.0), 40.0) * charwidth(detail ? "DETL" : "GHDR"));
  double labelPos = shift + labelAt.value_or(0);
  valuePos += shift;
  if ((header && !has("Show Header Label")) || (footer && has("Hide Footer Label"))) valuePos = labelPos;

  // The value's expression, and the item positioned for the label.
  std::string value;
  // A count belongs to no single item, so no key is looked up and the value expression stays
  // empty.
  if (count) {
    goeof();
  } else {
    seekItem(key);
    value = valueExpression(std::string(resultName));
  }
  // Remembers where this call's records begin, so that the print condition at the end reaches
  // exactly the objects added here.
  const size_t first = theForm.records().size();
  const std::string plainStyle = cdetl_style;
  // Form labels are bold through the shared detail style. It has to be put back before the value
  // is written, or the value and all later detail text would be bold too.
  if (detail) cdetl_style = bold_style(cdetl_style);
  // Moves both positions past the text just written, so the next piece follows it and the value
  // keeps its distance from the label.
  auto moveOn = [&](const std::string& text) {
    const double w = getwidth(text, band, true);
    labelPos += w;
    valuePos += w;
  };
  if (footer && has("Show Footer Label")) {
    text_obj(band, level, row, labelPos, "Totals for ", "L", true);
    moveOn("Totals for ");
  }
  if (count) {
    if (!hideLabel)
      text_obj(band, level, row, labelPos, "Count of " + shell::textSetting("lb_count", "records in group") + colon, "L",
               true, comment);
  } else {
    // For a sum over a column headed "Sales", "Sum of " is written first and "Sales:" directly
    // behind it.
    if (!agop.empty()) {
      text_obj(band, level, row, labelPos, agop + " of ", "L", true);
      moveOn(agop + " of ");
    }
    const std::string h1(trimAll(textOf(item("rdi_hdr1")))), h2(trimAll(textOf(item("rdi_hdr2"))));
    auto expressionOf = [](const std::string& h) { return h.substr(h[0] == '&' ? 1 : 0); };
    if (!h1.empty() && h1[0] == '&') {
      // A heading that starts with an ampersand is an expression. The heading "&cName" with the
      // second line "Total" becomes cName, a blank, the literal Total and a colon, joined into one
      // expression evaluated when the report runs.
      std::string e = expressionOf(h1) + "+\" \"+" + (h2.empty() ? std::string("\"\"") : h2[0] == '&' ? expressionOf(h2) : textLiteral(h2));
      if (!colon.empty()) e += "+\":\"";
      expr_obj(band + "/" + band.substr(0, 4), level, row, labelPos, e, -1.0, std::string("NO PICTURE"), {}, comment);
    } else if (h1.empty() && !h2.empty() && h2[0] == '&') {
      std::string e = expressionOf(h2);
      if (!colon.empty()) e += "+\":\"";
      expr_obj(band + "/" + band.substr(0, 4), level, row, labelPos, e, -1.0, std::string("NO PICTURE"), {}, comment);
    } else if (!hideLabel) {
      // "Order" and "Date" become "Order Date:". With both headings blank the label stays empty
      // and gets no colon either.
      std::string label = h1;
      if (!h2.empty()) label += (label.empty() ? "" : " ") + h2;
      if (!label.empty()) label += colon;
      text_obj(band, level, row, labelPos, label, "L", true);
    }
  }
  if (detail) cdetl_style = plainStyle;

  // The value, with its link markup.
  if (!(footer && !has("Show Footer Caption"))) {
    if (count) {
      expr_obj(band, level, row, valuePos, "Item_Count", cols2width(ncount_width, "COUNT"), ccount_pict);
    } else {
      // The link level is given only where the band's level differs from the group described; 0
      // means they are the same.
      const std::string markup = groupValueMarkup(header, footer, linkLevel > 0 ? linkLevel : level, value);
      // The line break goes in only when both parts have text, so neither one starts or ends with
      // an empty line.
      const std::string valueComment = comment.empty() || markup.empty() ? comment + markup : comment + "\r\n" + markup;
      // Logical values print as Yes or No, type G goes out as a picture, and everything else as a
      // plain expression.
      const std::string type = upper(textOf(item("rdi_fldtyp")));
      if (type == "L")
        expr_obj(band, level, row, valuePos, "IIF(" + value + ", [Yes], [No])", -2.0, {}, {}, valueComment);
      else if (type == "G")
        bmp_obj(band, level, row, valuePos, value, valueComment);
      else
        expr_obj(band, level, row, valuePos, value, -2.0, {}, {}, valueComment);
    }
  }
  // Footer lines of inner levels print only for groups of more than one line.
  if (footer && level > 1)
    for (size_t k = first; k < theForm.records().size(); ++k) printWhenOn(theForm.records()[k], lineCountCondition(level));
}

}  // namespace layout
