// Field preparation: the request's columns, sorts, group calculations and formats turned into the numbers
// every writer works from (heading and footer rows, detail height, group levels and break names, value
// positions), once per generation. It writes nothing into the layout. And the small measuring helpers it
// uses.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "layout/genreport.h"
#include "layout/genvalues.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filer.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

using namespace gen;

rt::Names& names() { return rt::current().names(); }

}  // namespace

// Heading for a custom calculation. Codes without a word here give an empty heading, which prepfld
// stores as it is.
std::string genreport::getcalhdr(int code) {
  switch (code) {
    case 3: return "Avg";
    case 4: return "Min";
    case 5: return "Max";
    default: return {};
  }
}

// The highest line number in fld_line, and 1 when the array does not exist or holds nothing
// higher. prepfld uses it as the end of its loop over the further detail lines.
int genreport::getmaxlines() {
  int most = 1;
  const rt::Variable* v = names().find("fld_line");
  if (v && v->isArray())
    for (const rt::Value& e : v->array->items()) most = std::max(most, static_cast<int>(numberOf(e)));
  return most;
}

// A blank setting counts as "Above".
std::string genreport::getheaderposition(int n) {
  std::string pos(trimAll(textOf(column("fld_hdrpos", n))));
  return pos.empty() ? "Above" : pos;
}

// Measures the label of the current item, so the caller must have placed the item table with
// seekItem or goeof first. With "Sum" and the headings "Unit" and "Price" it measures "Sum of Unit
// Price" in the band's font.
double genreport::hdrlinelen(std::string_view agop, std::string_view band) {
  std::string label;
  if (!trimAll(agop).empty()) label = std::string(trimAll(agop)) + " of ";
  label += std::string(trimAll(textOf(item("rdi_hdr1")))) + " " + std::string(trimAll(textOf(item("rdi_hdr2"))));
  return getwidth(std::string(trimRight(label)), band);
}

void genreport::thermopercent(int percent) {
  if (lshowthermo) shell::vxthermo("UPDATE", rt::Value::number(percent));
}

void genreport::thermo(std::string_view action, const rt::Value& caption, const rt::Value& text) {
  shell::vxthermo(action, caption, text);
}

bool genreport::filer(std::string_view function, std::string_view file, std::string_view second) {
  return shell::vxfiler(function, file, second);
}

// Describes a calculation row: its own text if it has one, else a count label, else a text made
// from the item's headings. It moves the item table on the way, so a caller can't count on the
// record it had before.
std::string genreport::calc_desc(int row) {
  const std::string own = textOf(column("cal_desc", row));
  const std::string calc = std::string(trimAll(textOf(column("cal_cagop", row))));
  const std::string fagop = std::string(trimAll(textOf(column("cal_fagop", row))));
  if (same(fagop, "Count") || same(calc, "Count")) {
    if (!own.empty()) {
      goeof();
      return own;
    }
    // A count over a named item goes on below and becomes "Count of" with that item's headings.
    if (same(fagop, "Count") || textOf(column("cal_key", row)).empty()) {
      goeof();
      return std::string(trimAll(shell::textSetting("lb_count", "records in group")));
    }
  }
  // Done before the row's own text is returned, so that the item table stands on the row's item in
  // that case too.
  seekItem(textOf(column("cal_key", row)));
  if (!own.empty()) return own;
  const std::string h1 = textOf(item("rdi_hdr1")), h2 = textOf(item("rdi_hdr2"));
  // A heading that starts with "&" is an expression to be evaluated and not plain text, so the
  // description must then be an expression as well.
  const bool expressions = (!h1.empty() && h1[0] == '&') || (!h2.empty() && h2[0] == '&');
  std::string prefix;
  if (!calc.empty()) {
    prefix = calc + " of ";
    if (!fagop.empty()) prefix += fagop + " of ";
  }
  if (expressions) {
    // The "&" of each part is cut off and one is put before the whole. From "&a" and "&b" comes
    // a+" "+b; with the prefix "Sum of " the result is &"Sum of "+a+" "+b.
    std::string e = h1.empty() ? std::string() : h1.substr(h1[0] == '&' ? 1 : 0);
    if (!h1.empty() && !h2.empty()) e += "+\" \"+";
    if (!h2.empty()) e += h2.substr(h2[0] == '&' ? 1 : 0);
    return "&" + (prefix.empty() ? e : textLiteral(prefix) + "+" + e);
  }
  std::string headings = std::string(trimAll(h1));
  if (!headings.empty()) headings += " ";
  headings += std::string(trimAll(h2));
  // The prefix follows headings written in capitals: "UNIT PRICE" gives "SUM OF UNIT PRICE".
  if (!headings.empty() && upper(headings) == headings) prefix = upper(prefix);
  return prefix + headings;
}

// Adds to members such as ndetladdheight, nglobftrrows and ncolhdrrows without resetting them, so
// a second run in the same generation would count the rows twice. The steps build on each other:
// group footers start from the totals of the columns, and the sums at the end need all the levels.
bool genreport::prepfld() {
  const bool formLayout = clayout_type == "FORM";
  const int count = static_cast<int>(shell::numberSetting("fld_cnt"));
  rt::Array& total = requestArray("fld_total", static_cast<size_t>(count), rt::Value::logical(false));
  rt::Array& cuscal = requestArray("fld_cuscal", static_cast<size_t>(count), rt::Value::number(0));
  // One element more than there are columns, because columns count from 1 and element 0 stays
  // unused.
  fld_totcalc.assign(static_cast<size_t>(count) + 1, 0);
  fld_tothdr.assign(static_cast<size_t>(count) + 1, "");
  bool twoLineHeading = false;

  // 1. The columns.
  for (int n = 1; n <= count; ++n) {
    rt::Value printed = column("fld_rpt", n);
    // Only a logical false leaves a column out; a value of another type counts as printed.
    if (printed.type() == rt::Type::Logical && !printed.asLogical()) continue;
    const std::string key = textOf(column("fld_key", n));
    const std::string agop = std::string(trimAll(textOf(column("fld_agop", n))));
    // A plain record count has no data item. The item table goes to its end, so that the item()
    // calls below don't read the previous column's record.
    if (same(agop, "Count") && (key.empty() || same(key, "records in group")))
      goeof();
    else
      seekItem(key);
    const bool picture = flagOf(item("rdi_isbmp"));
    if (upper(textOf(item("rdi_fldtyp"))) == "G" && !picture) continue;
    const double frame = numberOf(item("rdi_frameh")) * 10000;
    const double row = rows2height(1, "DETL");

    if (formLayout) {
      // The labels are measured in bold, and the style is put back at once because the values use
      // the plain one. The widest label plus a space gives the position where all the values
      // start.
      std::string plain = cdetl_style;
      cdetl_style = bold_style(cdetl_style);
      nform_valhpos = std::max(nform_valhpos, hdrlinelen(agop, "DETL") + nspace_width);
      cdetl_style = plain;
      // In a Form layout the columns stand below each other, so their heights add up. In the other
      // layouts they share a row and the tallest one decides.
      ndetladdheight += picture ? std::max(row, frame) : row;
      continue;
    }

    ndetladdheight = std::max({ndetladdheight, row, frame});
    rt::Array& lines = requestArray("fld_line", static_cast<size_t>(n), rt::Value::number(1));
    const int line = std::max(1, static_cast<int>(numberOf(lines.at(static_cast<size_t>(n)))));
    const std::string h1 = textOf(item("rdi_hdr1")), h2 = textOf(item("rdi_hdr2"));
    if (flagOf(item("rdi_line2")) || line != 1) {
      lline2lines = true;
      // The first column that brings a font sets it for all the further lines; later columns don't
      // change it.
      if (cline2font.empty()) {
        cline2font = textOf(item("rdi_winfn2"));
        nline2size = numberOf(item("rdi_winsz2"));
        cline2style = textOf(item("rdi_winst2"));
      }
      // Heading rows are reserved for the further lines only when a heading stands above its
      // value. The first heading row needs a second heading too.
      if (getheaderposition(n) == "Above" && !h2.empty()) {
        nline2hdr2 = 1;
        if (!h1.empty()) nline2hdr1 = 1;
      }
    }
    if (!h1.empty()) twoLineHeading = true;

    // Totals.
    const std::string subtot = upper(textOf(item("rdi_subtot")));
    bool totalled = subtot == "Y" || subtot == "O" || same(agop, "Count") || same(agop, "Distinct Count");
    if (totalled) {
      fld_totcalc[static_cast<size_t>(n)] = numberOf(item("rdi_sumcal"));
      fld_tothdr[static_cast<size_t>(n)] = std::string(trimAll(textOf(item("rdi_sumlbl"))));
    }
    // Here 0 means no custom calculation, -1 switches the column's total off, and any other code
    // replaces the item's own calculation and heading. A code does not switch on a total that the
    // column did not have.
    const int custom = static_cast<int>(numberOf(cuscal.at(static_cast<size_t>(n))));
    if (custom != 0) {
      fld_totcalc[static_cast<size_t>(n)] = custom == -1 ? 0 : custom;
      fld_tothdr[static_cast<size_t>(n)] = getcalhdr(custom);
      if (custom == -1) {
        totalled = false;
        // The -1 has done its work and is cleared, so that later readers of the array find no
        // custom calculation.
        cuscal.at(static_cast<size_t>(n)) = rt::Value::number(0);
      }
    }
    // A weighted average needs its weight item: without one the column prints without its totals.
    if (totalled && fld_totcalc[static_cast<size_t>(n)] == 8 && !holds(textOf(item("rdi_sumexp")), "<V>") &&
        itemfield(textOf(item("rdi_sumwgt")), "rdi_fldnam").empty()) {
      // The column itself still prints; only its total is dropped.
      refuseweighted(textOf(item("rdi_name")), textOf(item("rdi_sumwgt")));
      totalled = false;
    }
    // Stored after all the tests above, so that the array holds the final decision.
    total.at(static_cast<size_t>(n)) = rt::Value::logical(totalled);
    if (!totalled) continue;
    const std::string label = std::string(trimAll(textOf(item("rdi_sumlbl"))));
    // A total goes either under its column, where all such totals share one row, or on a line of
    // its own in the footer, where each adds a row.
    if (subtot == "Y" || same(agop, "Count")) {
      ncolsumrow = 1;
      ncolsumlblrow = 0;
    } else if (numberOf(item("rdi_sumloc")) == 1) {
      ncolsumrow = 1;
      if (!label.empty()) ncolsumlblrow = 1;
    } else {
      // The first total line also brings two extra rows, seen by the footer still being at its
      // base. Three such totals thus add 2 + 3 = 5 rows.
      if (nglobftrrows == nbaseftrrows) nglobftrrows += 2;
      nglobftrrows += 1;
      nlinesumhpos = std::max(nlinesumhpos, getwidth(label + " ", "GFTR"));
      nlinesumrows += 1;
    }
  }

  // 2. The detail height and the heading rows.
  const double blankLines = shell::numberSetting("out_lines");
  // One line is already counted in the detail height: out_lines of 3 adds two rows.
  if (!formLayout && blankLines > 1) ndetladdheight += rows2height(blankLines - 1, "DETL");
  // When no printed column has a first heading, the headings need one row less.
  if (!twoLineHeading) ncolhdrrows -= 1;
  if (formLayout) ndetladdheight += rows2height(1, "DETL");
  if (!formLayout && lline2lines) {
    const bool headed = nline2hdr1 != 0 || nline2hdr2 != 0;
    // Each line from the second to the highest gets its gaps, its heading rows and a row in the
    // second-line font, when there is one. With a highest line of 3 this is added twice.
    for (int line = 2, last = getmaxlines(); line <= last; ++line) {
      ndetladdheight += rows2height(lline2gap1, "DETL", true) + rows2height(nline2hdr1 + nline2hdr2, "PHDR", true) +
                        (headed ? rows2height(0.1, "PHDR", true) : 0) +
                        (cline2font.empty() ? rows2height(1, "DETL")
                                            : rows2height(1, "DETL", false, cline2font, nline2size, cline2style)) +
                        rows2height(lline2gap2, "DETL", true);
    }
  }
  // Added once after the column loop, since the row of column totals and the row of their labels
  // are shared by all columns.
  nglobftrrows += ncolsumrow + ncolsumlblrow;

  // 3 and 4. The group levels (none for a Form layout).
  cgrp_key.assign(1, "");
  // Each of these lists starts with a placeholder, so that the index is the level number and the
  // first group is 1. The pushes below must keep the lists at the same length.
  cgrp_agop.assign(1, "");
  cgrp_name.assign(1, "");
  cgrp_breakexp.assign(1, "");
  ngrp_hdrhpos.assign(1, 0);
  ngrp_hdrrows.assign(1, 0);
  ngrp_calgrp.assign(1, -1);
  ngrp_sumhpos.assign(1, 0);
  ngrp_ftrrows.assign(1, 0);
  ngrp_formgrp.assign(1, -1);
  int groups = 0;
  const int sorts = static_cast<int>(shell::numberSetting("srt_cnt"));
  const int calcs = static_cast<int>(shell::numberSetting("cal_cnt"));
  const int formats = static_cast<int>(shell::numberSetting("cal_formcn"));
  auto isBreakRow = [this](int i) { return same(textOf(column("cal_cagop", i)), "Group Break"); };
  // A calculation row that cannot print is said once and takes no room.
  auto refused = [this](int i) {
    // The refusal is reported here, and the callers only skip the row.
    if (!refusedcalc(i)) return false;
    refuseweighted(textOf(column("cal_key", i)), textOf(column("cal_weight", i)));
    return true;
  };
  for (int s = 1; !formLayout && s <= sorts; ++s) {
    const std::string key = textOf(column("srt_key", s));
    const std::string sortAgop = std::string(trimAll(textOf(column("srt_agop", s))));
    if (same(sortAgop, "Count"))
      goeof();
    else
      seekItem(key);
    const std::string sortExpr = std::string(trimAll(textOf(item("rdi_srtexp"))));
    // An item without a sort expression can't form a level.
    if (sortExpr.empty()) continue;
    const std::string name = std::string(trimAll(textOf(column("srt_name", s))));
    std::string breakName = name;
    // When the item is sorted by something other than what it prints, the break needs a column of
    // its own. Sort 3 on customer_name gives custom_S03; a short name is filled up, so id in sort
    // 1 gives id_____S01.
    if (upper(sortExpr) != upper(trimAll(textOf(item("rdi_rptexp"))))) {
      std::string six = name.substr(0, 6);
      six.resize(6, '_');
      char number[16];
      std::snprintf(number, sizeof number, "%02d", s);
      breakName = six + "_S" + number;
    }
    // Sorts without a group still count in s, so the number in a break name is the place of the
    // sort and not the level.
    if (!flagOf(column("srt_grp", s))) continue;
    ++groups;
    // The level's item: the column of the same output name, else the sort's own.
    std::string levelKey = key, levelAgop, levelName = name;
    if (!holds(textOf(column("srt_ord", s)), "Unselected"))
      for (int n = 1; n <= count; ++n)
        if (same(textOf(column("fld_name", n)), name)) {
          levelKey = textOf(column("fld_key", n));
          levelAgop = std::string(trimAll(textOf(column("fld_agop", n))));
          levelName = textOf(column("fld_name", n));
          break;
        }
    cgrp_key.push_back(levelKey);
    cgrp_agop.push_back(levelAgop);
    cgrp_name.push_back(levelName);
    cgrp_breakexp.push_back(breakName);
    // The item table must stand on the level's item, which may differ from the sort's, because
    // hdrlinelen reads it next.
    if (same(levelAgop, "Count") && (levelKey.empty() || same(levelKey, "records in group")))
      goeof();
    else
      seekItem(levelKey);
    ngrp_hdrhpos.push_back(hdrlinelen(levelAgop, "GHDR") + getwidth(":  ", "GHDR", true));
    // Only a placeholder; the rows are set once the number of levels is known.
    ngrp_hdrrows.push_back(0);
    // A group footer repeats the rows of the column totals and total lines, and its own
    // calculations come on top.
    double footer = nglobftrrows, sumhpos = nlinesumhpos;
    int calgrp = -1, formgrp = -1;
    const std::string options = textOf(column("srt_opt", s));
    if (holds(options, "CAL")) {
      // Finds the "Group Break" row that carries this sort's key. The rows after it, up to the
      // next such row, are the calculations of the level.
      for (int i = 1; i <= calcs && calgrp < 0; ++i)
        if (isBreakRow(i) && same(textOf(column("cal_key", i)), key)) calgrp = i;
      // Without its "Group Break" row the level has no calculations.
      for (int i = calgrp + 1; calgrp > 0 && i <= calcs && !isBreakRow(i); ++i) {
        if (refused(i)) continue;
        // True only while the footer has neither total lines nor calculations, so the two extra
        // rows come once. With a base of 1 and one row of column totals, the footer goes from 2 to
        // 5 with the first calculation and to 6 with the second.
        if (footer == nbaseftrrows + ncolsumrow + ncolsumlblrow) footer += 2;
        footer += 1;
        sumhpos = std::max(sumhpos, getwidth(calc_desc(i), "GFTR"));
      }
    }
    // In the format rows, cal_lines of -1 marks the head of a group's block, and cal_form there
    // holds the sort key.
    if (holds(options, "FORM"))
      for (int i = 1; i <= formats && formgrp < 0; ++i)
        if (numberOf(column("cal_lines", i)) == -1 && same(textOf(column("cal_form", i)), key)) formgrp = i;
    ngrp_calgrp.push_back(calgrp);
    ngrp_formgrp.push_back(formgrp);
    ngrp_sumhpos.push_back(sumhpos);
    ngrp_ftrrows.push_back(footer);
    // Asked after the pushes, so that the lists already have their entries for this level; the
    // footer rows just stored are then replaced by 0.
    if (hasformat("No group footer", groups)) ngrp_ftrrows.back() = 0;
  }
  shell::setSetting("grp_cnt", rt::Value::number(groups), false);

  // 5. The grand totals.
  double grandRows = nglobftrrows + ncolsumrow, grandHpos = nlinesumhpos;
  // Without calculations grandCal stays -1, but a missing format block is 0 here, while the levels
  // use -1 for it.
  int grandCal = -1, grandForm = 0;
  const bool frxText = shell::flagSetting("pg_frxtext", true);
  // Only the innermost level gives up a row, and only with more than one group; the test above 0
  // keeps a suppressed footer from going negative.
  if (groups > 1 && !frxText && ngrp_ftrrows[static_cast<size_t>(groups)] > 0) ngrp_ftrrows[static_cast<size_t>(groups)] -= 1;
  rt::Array& options = requestArray("srt_opt", static_cast<size_t>(sorts) + 1, rt::Value::text(""));
  // The options of the grand total are kept one place behind the last sort, and the array is asked
  // for with that extra element.
  const std::string grandOptions = textOf(options.at(static_cast<size_t>(sorts) + 1));
  if (holds(grandOptions, "CAL")) {
    // Searched from the end, because the last "Group Break" row belongs to the grand total.
    for (int i = calcs; i >= 1 && grandCal < 0; --i)
      if (isBreakRow(i)) grandCal = i;
    bool first = true;
    for (int i = grandCal + 1; grandCal > 0 && i <= calcs; ++i) {
      if (refused(i)) continue;
      // The first calculation that prints brings a blank row with it: three of them take 2 + 1 + 1
      // = 4 rows. Refused rows don't use up the first place.
      grandRows += first ? 2 : 1;
      first = false;
      grandHpos = std::max(grandHpos, getwidth(calc_desc(i), "GFTR"));
    }
  }
  // Also searched from the end: the last block head is the one for the grand total.
  if (holds(grandOptions, "FORM"))
    for (int i = formats; i >= 1 && grandForm == 0; --i)
      if (numberOf(column("cal_lines", i)) == -1) grandForm = i;
  // The grand total becomes the entry after the last level in these four lists.
  ngrp_calgrp.push_back(grandCal);
  ngrp_formgrp.push_back(grandForm);
  ngrp_sumhpos.push_back(grandHpos);
  ngrp_ftrrows.push_back(grandRows);

  // 6 and 7. Group header rows and the sums.
  const bool masterDetail = clayout_type.rfind("MASTER/DETAIL", 0) == 0;
  // The rows of the descriptions in a Master/Detail header: one per level, fewer where smart groups share.
  const double described = masterDetail && groups > 0 ? headerplaces().back().row + 1 : groups;
  ntothdrrows = ntotftrrows = 0;
  for (int level = 1; level <= groups; ++level) {
    double rows;
    // In a Master/Detail layout the outer levels take no header rows, and the innermost one holds
    // the descriptions of all levels, plus the column headings when the type contains "GROUP".
    if (masterDetail)
      rows = level < groups ? 0
                            : (clayout_type.find("GROUP") != std::string::npos ? described + ncolhdrrows : described + 1);
    else if ((level == groups && groups > 1 && !frxText) || hasformat("No group header", level))
      rows = 0.5;
    else
      rows = nbasehdrrows;
    ngrp_hdrrows[static_cast<size_t>(level)] = rows;
    ntothdrrows += rows;
    // The grand total's entry is not part of this sum, as the loop ends with the last level.
    ntotftrrows += ngrp_ftrrows[static_cast<size_t>(level)];
  }

  // 8. A master/detail layout needs a level.
  if (masterDetail && groups == 0) {
    msgsvcverify("WARNING: None of the grouping ", "OK",
                 "WARNING: None of the grouping fields is a valid sort item. A column layout is produced.");
    msgsvc(rt::Value::text("WARNING: None of the grouping "));
    // Changed only after the sums, which are zero without groups; the writers that follow see a
    // column layout.
    clayout_type = "COLUMNS";
  }
  return true;
}

}  // namespace layout
