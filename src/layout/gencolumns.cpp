// Column and form layouts: the request's columns as headings and detail values, the count-of-records
// column with its totals, the Form layout's label and value pairs, and the running positions of the detail
// lines.

#include <algorithm>
#include <cmath>

#include "layout/genreport.h"
#include "layout/linkmarkup.h"
#include "layout/genvalues.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

using namespace gen;
using shell::text::trimAll;
using shell::text::upper;

namespace {

// A heading line of the column: its own, or the item's when empty; "*BLANK*" is an empty line.
std::string headingOf(const rt::Value& own, const std::string& items) {
  // Only the column's own text is tested for "*BLANK*", in upper or lower case; the item's heading
  // is used as it stands.
  std::string mine(trimAll(textOf(own)));
  if (mine.empty()) return std::string(trimAll(items));
  return upper(mine) == "*BLANK*" ? std::string() : mine;
}

// The text centred in `width` characters (PADC).
std::string centred(const std::string& text, int width) {
  // Longer text is returned uncut, and an odd space goes to the right: "Yes" in 6 characters gets
  // one space before it and two after.
  if (static_cast<int>(text.size()) >= width) return text;
  int left = (width - static_cast<int>(text.size())) / 2;
  return std::string(static_cast<size_t>(left), ' ') + text +
         std::string(static_cast<size_t>(width - left - static_cast<int>(text.size())), ' ');
}

// Tells the count of records from a count of a data item. The latter has a key of its own and is
// laid out by columns() like other items.
bool isCount(const std::string& agop, const std::string& key) {
  return same(agop, "Count") && (key.empty() || same(key, "records in group"));
}

}  // namespace

// Slot 0 holds the common start position, so a line outside the table answers with the start; an
// empty table gives 0.
double genreport::getrowposition(int line) const {
  if (line < 1 || static_cast<size_t>(line) >= ahpos.size()) return ahpos.empty() ? 0 : ahpos[0];
  return ahpos[static_cast<size_t>(line)];
}

// Adds the width to the line's position and does not replace it. A line beyond the table is added
// first, starting from slot 0, which itself never moves here because lines below 1 are refused.
void genreport::setrowposition(int line, double width) {
  if (line < 1) return;
  if (static_cast<size_t>(line) >= ahpos.size()) ahpos.resize(static_cast<size_t>(line) + 1, ahpos.empty() ? 0 : ahpos[0]);
  ahpos[static_cast<size_t>(line)] += width;
}

// The value expression of the current data item for a result column: its layout expression with the item's
// field name replaced by the result's, when they differ.
std::string genreport::valueExpression(const std::string& resultName) {
  // Reads the current data item, so seekItem must have been called for the column first. Without a
  // layout expression the result column's name is the value.
  std::string layoutExpr(trimAll(textOf(item("rdi_frxexp"))));
  const std::string fieldName(trimAll(textOf(item("rdi_fldnam"))));
  const std::string result(trimAll(resultName));
  if (layoutExpr.empty()) return result;
  if (!same(result, fieldName) && holds(layoutExpr, fieldName)) return replaceName(layoutExpr, fieldName, result);
  return layoutExpr;
}

void genreport::columns() {
  const int groups = grpCnt();
  if (groups > 0) linecounter();
  const bool groupHeadings = clayout_type == "MASTER/DETAIL-GROUP HEADINGS" && groups > 0;
  const bool masterDetail = clayout_type.rfind("MASTER/DETAIL", 0) == 0;
  headingBand_ = groupHeadings ? "GHDR-COLUMN" : "PHDR-COLUMN";
  headingGroup_ = groupHeadings ? groups : 0;
  // Heading 1 goes on the last row but one and heading 2 on the last: with 3 heading rows,
  // headingRow_ is 2 and the headings take rows 2 and 3.
  headingRow_ = (groupHeadings ? ngrp_hdrrows[static_cast<size_t>(groups)] : ncolhdrrows) - 1;

  // Every line starts at the first column's position.
  const double start = pixels(std::min(nstartcol, 40.0) * charwidth("DETL"));
  const int lines = getmaxlines();
  ahpos.assign(static_cast<size_t>(std::max(lines, 2)) + 1, start);
  line1pos_ = start;
  double laterTotal = start;
  const int count = static_cast<int>(shell::numberSetting("fld_cnt"));
  const int repeat = static_cast<int>(shell::numberSetting("out_repeat"));
  const std::string single = shell::textSetting("pg_boxsingle", "SINGLE BOX");
  int counted = 0;
  nfirstsummary = 0;
  nseplines = 0;
  footerlines.clear();

  for (int n = 1; n <= count; ++n) {
    thermopercent(40 + 50 * n / std::max(count, 1));
    pollEscape();
    rt::Value printed = column("fld_rpt", n);
    // Only a logical false leaves the column out; a value of another type counts as printed.
    if (printed.type() == rt::Type::Logical && !printed.asLogical()) continue;
    const std::string key(trimAll(textOf(column("fld_key", n))));
    const std::string agop(trimAll(textOf(column("fld_agop", n))));
    bool grouped = false;
    for (int g = 1; g <= groups; ++g) grouped |= !key.empty() && same(cgrp_key[static_cast<size_t>(g)], key);
    // In master/detail layouts a column that is also a group key is not repeated among the detail
    // columns.
    if (masterDetail && grouped) continue;
    // From here n is the column's number in the request and counted its place among those not
    // skipped so far; the repeat limit and the first-column test use the latter.
    ++counted;
    fld = n;
    if (isCount(agop, key)) {
      summcount(n, counted);
      continue;
    }
    seekItem(key);
    const std::string h1 = headingOf(column("fld_hdr1", n), textOf(item("rdi_hdr1")));
    const std::string h2 = headingOf(column("fld_hdr2", n), textOf(item("rdi_hdr2")));
    std::string justify(trimAll(textOf(column("fld_hdralign", n))));
    if (justify.empty()) justify = textOf(item("rdi_hdjust"));
    // A calculation type set on the column wins; 0 means none was set, and the item's own applies.
    const double custom = numberOf(column("fld_cuscal", n));
    ncaltype = custom != 0 ? custom : numberOf(item("rdi_sumcal"));
    const std::string type = upper(textOf(item("rdi_fldtyp")));
    const bool picture = flagOf(item("rdi_isbmp"));
    // General fields are laid out only when they hold a picture.
    if (type == "G" && !picture) continue;

    // Width.
    const double ownWidth = numberOf(column("fld_wid", n));
    const double chars = ownWidth > 0 ? ownWidth : numberOf(item("rdi_rptwid"));
    col_width = cols2width(chars, "COLUMN-CALC");
    if (cfrx_fit2page == kDownFonting && static_cast<size_t>(n) < nfld_width.size())
      nfld_width[static_cast<size_t>(n)] = col_width;

    const std::string value = valueExpression(textOf(column("fld_name", n)));
    const std::string labelComment = textOf(item("rdi_cmtlbl"));
    // The field comment, then the linked request's markup.
    const std::string comment = textOf(item("rdi_cmtfld")) + columnLinkMarkup(n, valueExpression(textOf(column("fld_name", n))));
    int line = std::max(1, static_cast<int>(numberOf(column("fld_line", n))));
    const bool secondLineItem = flagOf(item("rdi_line2"));
    const bool later = line > 1 || secondLineItem;

    double pos, row;
    bool bottom = false;
    if (!later) {
      pos = line1pos_;
      // The aggregate line above heading 1, in capitals when the item's headings are.
      if (!agop.empty() && trimAll(textOf(column("fld_hdr1", n))).empty()) {
        // For example, headings "AMOUNT" and "DUE" with the aggregate "Sum" give "SUM OF ", while
        // "Amount" keeps "Sum of ".
        std::string text = agop + " of ";
        const std::string headings = h1 + h2;
        if (!headings.empty() && upper(headings) == headings) text = upper(text);
        // With heading 1 empty its row is free and takes the aggregate text; otherwise the text
        // goes one row higher.
        text_obj(headingBand_, headingGroup_, h1.empty() ? headingRow_ : headingRow_ - 1, pos, text, justify, false,
                 labelComment);
      }
      text_obj(headingBand_, headingGroup_, headingRow_, pos, h1, justify, false, labelComment);
      text_obj(headingBand_, headingGroup_, headingRow_ + 1, pos, h2, justify, false, labelComment);
      row = 1;
    } else {
      // A second-line item on line 1 is laid out as a further line at the start of line 1.
      if (line == 1) line = 2;
      pos = getrowposition(line);
      if (secondLineItem && numberOf(column("fld_line", n)) <= 1) pos = start;
      const std::string where = getheaderposition(n);
      const double phdrRow = rows2height(1, "PHDR", true), detlRow = rows2height(1, "DETL", true);
      // The headings have the row height of the page header but stand in the detail band, so their
      // height is converted to detail rows: two lines of 200 over detail rows of 250 make 1.6
      // rows.
      const double headingRows = (nline2hdr1 + nline2hdr2) * phdrRow / detlRow;
      double base = 1;
      if (same(where, "Above")) {
        // Headings of every further line take the rows of line 2.
        text_obj("DETL-COLUMN/PHDR", 0, 1 + lline2gap1 + 1, pos, h1, justify, false, labelComment);
        text_obj("DETL-COLUMN/PHDR", 0, 1 + lline2gap1 + 1 + phdrRow / detlRow, pos, h2, justify, false, labelComment);
        if (!h1.empty() || !h2.empty())
          box_obj("DETL-COLUMN", 0, 1 + lline2gap1 + headingRows + 1, pos, single, chars, labelComment);
        base = 1 + lline2gap1 + headingRows + (headingRows > 0 ? 0.1 * phdrRow / detlRow : 0) + 1;
      } else if (same(where, "Inline")) {
        std::string text = h1;
        if (!h2.empty()) text += (text.empty() ? "" : " ") + h2;
        text_obj("DETL-COLUMN", 0, 1 + (line - 1) * 1.5, pos, text, "L", false, labelComment);
        // The heading takes a full column width of its own, so the value moves right by that much,
        // and the line's position must move too or the next column would overlap.
        pos += col_width + nspace_width;
        setrowposition(line, col_width + nspace_width);
      }
      row = base + (line - 1) * 1.5;
      bottom = true;
    }

    // The value.
    const std::optional<int> alignment = [&]() -> std::optional<int> {
      // The alignment may be stored as a number or as text. With neither, no value is passed on,
      // which differs from passing alignment 0.
      rt::Value a = column("fld_align", n);
      if (a.isNumeric() && !a.isNull()) return static_cast<int>(a.asNumber());
      if (a.isText() && !trimAll(a.asString()).empty()) return static_cast<int>(numberOf(a));
      return std::nullopt;
    }();
    const std::optional<double> width = ownWidth > 0 ? std::optional<double>(ownWidth) : std::nullopt;
    if (type == "L") {
      // The blank in "No " makes it as long as "Yes", so both words start at the same place: after
      // 2 spaces in a width of 7.
      const int w = static_cast<int>(numberOf(item("rdi_rptwid")));
      expr_obj("DETL-COLUMN", 0, row, pos,
               "IIF(" + value + ", [" + centred("Yes", w) + "], [" + centred("No ", w) + "])", width, {}, {}, comment,
               alignment, bottom);
    } else if (type == "G") {
      bmp_obj("DETL-COLUMN", 0, row, pos, value, comment, alignment, bottom);
    } else {
      // A count is a number whatever it counts, printed as its totals are.
      const bool counts = same(agop, "Count") || same(agop, "Distinct Count");
      std::optional<std::string> pict;
      if (same(agop, "Distinct Count")) {
        // An empty picture is still a picture given to expr_obj, unlike the unset one that other
        // values pass.
        pict = std::string();
      } else if (counts) {
        pict = ccount_pict;
      } else if (type == "N" && outerJoined(textOf(item("rdi_alias1")))) {
        std::string own(trimAll(evalmacro(textOf(item("rdi_otpict")))));
        // In FoxPro pictures the function Z prints a zero as blanks, so a number from an alias
        // listed in oj_norecalias shows nothing when it is 0.
        pict = addpictfn(own, "Z");
      }
      // A number takes the width of its column's totals, so that the values and totals of the column share
      // one right edge.
      const std::optional<double> valueWidth = type == "N" || counts ? std::optional<double>(col_width) : width;
      expr_obj("DETL-COLUMN", 0, row, pos, value, valueWidth, pict, counts ? "N" : "", comment,
               counts ? std::nullopt : alignment, bottom);
    }
    // Group columns, and the first out_repeat columns counted, are marked: with out_repeat at 2,
    // the first two.
    if (grouped || counted <= repeat) no_repeat();
    const std::string when(trimAll(textOf(item("rdi_frxwhn"))));
    if (!when.empty()) print_when(when);
    if (flagOf(column("fld_total", n))) {
      if (counted == 1) nfirstsummary = -1;
      // subtotals receives only the column number, so the column's position, width, value and
      // alignment must be in these members before the call.
      col_hpos = pos;
      col_chars = chars;
      col_value = value;
      col_align = alignment;
      subtotals(n);
    }

    // The position moves on only now, after the value and totals were placed at pos.
    if (!later) {
      line1pos_ += col_width + nspace_width;
    } else {
      setrowposition(line, col_width + nspace_width);
      laterTotal += col_width + nspace_width;
    }
  }
  // The gap after the last column does not count. Starting at 100, columns of 600 and 400 with
  // gaps of 50 end at 1200, so 1150 is used. A greater width already in nfrx_width is kept.
  const double used = std::max(line1pos_, laterTotal) - nspace_width;
  nfrx_width = std::max(nfrx_width, used);
}

// Looks the alias up in the program's array variable oj_norecalias. An empty alias, a missing
// variable or one that is not an array gives false, and elements that are not text are passed
// over.
bool genreport::outerJoined(const std::string& alias) const {
  if (alias.empty()) return false;
  const rt::Variable* v = rt::current().names().find("oj_norecalias");
  if (!v || !v->isArray()) return false;
  for (const rt::Value& e : v->array->items())
    if (e.isText() && same(e.asString(), alias)) return true;
  return false;
}

void genreport::summcount(int n, int counted) {
  goeof();
  const double width = cols2width(ncount_width, "COUNT");
  if (cfrx_fit2page == kDownFonting && static_cast<size_t>(n) < nfld_width.size()) nfld_width[static_cast<size_t>(n)] = width;
  col_width = width;
  const double pos = line1pos_;

  // Headings.
  std::string h1, h2;
  const std::string display(trimAll(shell::textSetting("fld_dispcnt")));
  if (!display.empty()) {
    h1 = display;
    h2 = std::string(trimAll(shell::textSetting("fld_lblcnt")));
    if (h2.empty()) h2 = shell::textSetting("pg_lblcount", "Count");
    std::string total(trimAll(shell::textSetting("fld_lbltot")));
    // grpcalcs and refusedcalc recognise a weight by "Count of " and this setting. With "Orders"
    // displayed and no total label of its own, lb_count becomes "Total Orders" under the default
    // label, and the weight to match is "Count of Total Orders".
    shell::setSetting("lb_count",
                      rt::Value::text(total.empty() ? shell::textSetting("pg_lbltotal", "Total") + " " + display : total),
                      false);
  } else {
    h1 = headingOf(column("fld_hdr1", n), "Item");
    h2 = headingOf(column("fld_hdr2", n), "Count");
  }
  text_obj(headingBand_, headingGroup_, headingRow_, pos, h1, "R", false, {}, true);
  text_obj(headingBand_, headingGroup_, headingRow_ + 1, pos, h2, "R", false, {}, true);

  // The value, and its totals.
  expr_obj("DETL-COLUMN", 0, 1, pos, "Item_Count", width, ccount_pict);
  if (counted <= static_cast<int>(shell::numberSetting("out_repeat"))) no_repeat();
  const std::string single = shell::textSetting("pg_boxsingle", "SINGLE BOX");
  const std::string doubled = shell::textSetting("pg_boxdouble", "DOUBLE BOX");
  // The total stands ncolsumlblrow rows lower than 2.1, and in the summary the double box follows
  // one row below: rows 2.1 and 3.1 when ncolsumlblrow is 0.
  const double totalRow = 2.1 + ncolsumlblrow;
  const int groups = grpCnt();
  for (int g = 1; g <= groups; ++g) {
    if (hasformat("No group footer", g)) continue;
    box_obj("GFTR-COLUMN", g, 1, pos, single, ncount_width, "COL FOOTER HEAD FOR COUNT");
    checklincnt(g);
    // With pg_frxtext off the innermost of several groups gets its box but no total; a single
    // group keeps its total.
    if (shell::flagSetting("pg_frxtext", true) || g != groups || groups == 1) {
      expr_obj("GFTR-COLUMN", g, totalRow, pos, "Item_Count", width, ccount_pict);
      calc_sum(g);
      checklincnt(g);
    }
  }
  box_obj("SUMM-COLUMN", 0, 1, pos, single, ncount_width, "SUM COLUMN");
  expr_obj("SUMM-COLUMN", 0, totalRow, pos, "Item_Count", width, ccount_pict);
  // Level 0 is the grand total; groups count from 1.
  calc_sum(0);
  box_obj("SUMM-COLUMN", 0, totalRow + 1, pos, doubled, ncount_width, "SUM COL 2");
  line1pos_ += width + nspace_width;
}

// Lays the printed columns out one below the other, each as a label and value pair made by
// item_desc. The value position is the same for all, and row carries the height used so far.
void genreport::form() {
  const int count = static_cast<int>(shell::numberSetting("fld_cnt"));
  double row = 1;
  for (int n = 1; n <= count; ++n) {
    pollEscape();
    rt::Value printed = column("fld_rpt", n);
    if (printed.type() == rt::Type::Logical && !printed.asLogical()) continue;
    const std::string key(trimAll(textOf(column("fld_key", n))));
    const std::string agop(trimAll(textOf(column("fld_agop", n))));
    fld = n;
    bool picture = false;
    // Every count, also that of a data item, goes without a current item here, whereas columns()
    // separates the two with isCount.
    if (!same(agop, "Count")) {
      seekItem(key);
      picture = flagOf(item("rdi_isbmp"));
      // A general field without a picture is passed over before row is raised, so it leaves no
      // empty line.
      if (upper(textOf(item("rdi_fldtyp"))) == "G" && !picture) continue;
    } else {
      goeof();
    }
    item_desc("DETL", 0, row, agop, key, textOf(column("fld_name", n)), nform_valhpos, 0);
    double rows = 1;
    // A picture takes as many rows as its frame needs, but at least one: a frame height of 1.5
    // with detail rows of 2500 gives 15000 / 2500 = 6 rows.
    if (picture) rows = std::max(1.0, numberOf(item("rdi_frameh")) * 10000 / rows2height(1, "DETL"));
    row += rows;
  }
}


}  // namespace layout
