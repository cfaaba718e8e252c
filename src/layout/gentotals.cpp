// Column totals: the grand total and the footer total of every group level under a totalled column, the
// other summaries (under the column or on a line of their own) with the report variables they need,
// tagged summary expressions and weighted averages.

#include <algorithm>
#include <functional>

#include "layout/genreport.h"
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

struct Aggregate {
  const char* name;
  int calculation;
  const char* prefix;  // of the result field a weighted average of the aggregate reads
};
// The running total of a column by its aggregate; a column without one is summed.
constexpr Aggregate kAggregates[] = {{"Count", 2, "CN_"}, {"Distinct Count", 2, "DC_"}, {"Sum", 2, "SM_"},
                                     {"Min", 4, "MN_"},   {"Max", 5, "MX_"},            {"Avg", 3, "AV_"}};
constexpr Aggregate kNoAggregate = {"", 2, "SM_"};

const Aggregate& aggregateOf(std::string_view agop) {
  for (const Aggregate& a : kAggregates)
    if (same(agop, a.name)) return a;
  return kNoAggregate;
}

std::string asciiUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Each text between `open` and `close` (tags included, in any case), from left to right, replaced by what
// `by` makes of its number (from 0) and its contents. An opening tag without its closing tag, and what
// follows it, stay as they are.
std::string replaceTags(const std::string& text, std::string_view open, std::string_view close,
                        const std::function<std::string(int, const std::string&)>& by) {
  const std::string up = asciiUpper(text);
  std::string out;
  size_t at = 0;
  for (int n = 0;; ++n) {
    const size_t start = up.find(open, at);
    if (start == std::string::npos) break;
    const size_t end = up.find(close, start + open.size());
    if (end == std::string::npos) break;
    out += text.substr(at, start - at);
    out += by(n, text.substr(start + open.size(), end - start - open.size()));
    at = end + close.size();
  }
  return out + text.substr(at);
}

bool tagged(std::string_view expr) { return holds(expr, "<V>"); }

}  // namespace

void genreport::subtotals(int n) {
  const std::string agop(trimAll(textOf(column("fld_agop", n))));
  const std::string hidden = textOf(column("fld_hidtot", n));
  const bool other = agop.empty() && (upper(trimAll(textOf(item("rdi_subtot")))) == "O" ||
                                      numberOf(column("fld_cuscal", n)) > 0);
  for (int level = 0, groups = grpCnt(); level <= groups; ++level) {
    if (level > 0 && (hasformat("No group footer", level) || static_cast<size_t>(level) >= ngrp_ftrrows.size() ||
                      ngrp_ftrrows[static_cast<size_t>(level)] <= 0))
      continue;
    if (level > 0 && contains(hidden, "*" + std::to_string(level) + "*")) continue;
    if (other)
      othertotal(level);
    else
      normaltotals(level);
  }
}

namespace {
// Gives every record written since `from` the line-count condition of a footer of level 2 or deeper.
void lineCounted(genreport& g, int level, size_t from) {
  if (level <= 1 || level > g.grpCnt()) return;
  auto& records = g.theForm.records();
  for (size_t k = from; k < records.size(); ++k) g.printWhenOn(records[k], genreport::lineCountCondition(level));
}
}  // namespace

void genreport::normaltotals(int level) {
  const std::string band = level == 0 ? "SUMM-COLUMN" : "GFTR-COLUMN";
  const std::string agop(trimAll(textOf(column("fld_agop", fld))));
  const std::string comment = textOf(item("rdi_cmtcal"));
  const std::string own(trimAll(textOf(item("rdi_sumexp"))));
  const std::string resultName(trimAll(textOf(column("fld_name", fld))));
  const double totalRow = 2.1 + ncolsumlblrow;
  const double width = cols2width(col_chars, "COLUMN-CALC");
  const Aggregate& aggregate = aggregateOf(agop);
  if (level == grpCnt()) {
    box_obj(band, level, 1, col_hpos, shell::textSetting("pg_boxsingle", "SINGLE BOX"), col_chars, comment);
    checklincnt(level);
  }
  const size_t from = theForm.records().size();
  if (tagged(own)) {
    expr_obj(band, level, totalRow, col_hpos, taggedexp(level), width, {}, {}, comment, col_align);
  } else if (static_cast<int>(ncaltype) == 8) {
    // The query gives the weight per row as wt_<weight field>; the sum variable reads the aggregate's result.
    const std::string base = std::string(trimAll(textOf(item("rdi_sumnam")))) + aggregate.prefix[1];
    const std::string weight = "wt_" + itemfield(textOf(item("rdi_sumwgt")), "rdi_fldnam");
    const bool release = flagOf(item("rdi_sumrel"));
    const std::string initial = textOf(item("rdi_sumini"));
    rpt_variable(rptvar_name(base, level), weight + "*(" + aggregate.prefix + firstChars(own, 7) + ")", release,
                 initial, 2, level);
    rpt_variable(rptvar_name(weightbase(base), level), weight, release, initial, 2, level);
    expr_obj(band, level, totalRow, col_hpos, wavgexp(resultName, level, col_value, base), width, {}, {}, comment,
             col_align);
  } else {
    // A count prints as the counts of the detail lines do; other totals take the item's picture.
    std::optional<std::string> picture;
    if (same(agop, "Distinct Count")) picture = std::string();
    else if (same(agop, "Count")) picture = ccount_pict;
    // A count is a number, right-aligned as the counts of the detail lines are, whatever item it counts.
    const bool counts = same(agop, "Count") || same(agop, "Distinct Count");
    expr_obj(band, level, totalRow, col_hpos, col_value, width, picture, counts ? "N" : "", comment,
             counts ? std::nullopt : col_align);
    if (theForm.records().size() > from) {
      calc_sum(level, aggregate.calculation);
      last().name = last().tag2 = agop + " " + resultName;
    }
  }
  lineCounted(*this, level, from);
  if (level == 0)
    box_obj(band, 0, totalRow + 1, col_hpos, shell::textSetting("pg_boxdouble", "DOUBLE BOX"), col_chars, comment);
}

void genreport::othertotal(int level) {
  const int calculation = static_cast<int>(ncaltype);
  const std::string base(trimAll(textOf(item("rdi_sumnam"))));
  const std::string own(trimAll(textOf(item("rdi_sumexp"))));
  const std::string fieldName(trimAll(textOf(item("rdi_fldnam"))));
  // A tagged expression makes its own variables; the whole text is no expression a variable could hold.
  if (!tagged(own)) {
    if (calculation == 0)
      rpt_variable(rptvar_name(base, level), own, flagOf(item("rdi_sumrel")), textOf(item("rdi_sumini")), 0, level);
    else if (calculation == 8)
      getweighteddata(level);
  }
  // Under the column at location 1, and at 0 (blank) unless the item's own summary is an other summary:
  // field preparation reserves separate-line rows for those.
  const double location = numberOf(item("rdi_sumloc"));
  const bool otherItem = upper(trimAll(textOf(item("rdi_subtot")))) == "O";
  if (!(location == 1 || (location == 0 && !otherItem))) {
    separatelinetotal(level);
    return;
  }

  const int groups = grpCnt();
  const std::string band = level == 0 ? "SUMM-COLUMN" : "GFTR-COLUMN";
  const std::string comment = textOf(item("rdi_cmtcal"));
  const double totalRow = 2.1 + ncolsumlblrow;
  const double width = cols2width(col_chars, "COLUMN-CALC");
  size_t from = theForm.records().size();
  if (level == groups)
    box_obj(band, level, 1, col_hpos, shell::textSetting("pg_boxsingle", "SINGLE BOX"), col_chars, comment);
  const std::string label = static_cast<size_t>(fld) < fld_tothdr.size() ? fld_tothdr[static_cast<size_t>(fld)] : "";
  if (!label.empty()) {
    std::string justify(trimAll(textOf(column("fld_hdralign", fld))));
    if (justify.empty()) justify = textOf(item("rdi_hdjust"));
    text_obj(band, level, 1.1, col_hpos, label, justify, false, textOf(item("rdi_cmtlbl")));
  }
  if (tagged(own)) {
    expr_obj(band, level, totalRow, col_hpos, taggedexp(level), width, {}, {}, comment, col_align);
  } else if (calculation == 0) {
    expr_obj(band, level, totalRow, col_hpos, rptvar_name(base, level), width, {}, {}, comment, col_align);
  } else if (calculation == 8) {
    expr_obj(band, level, totalRow, col_hpos, wavgexp(fieldName, level, textOf(item("rdi_frxexp")), base), width, {},
             {}, comment, col_align);
  } else {
    // A count of the item's values prints with the count picture; other totals take the item's picture.
    const std::optional<std::string> picture = calculation == 1 ? std::optional<std::string>(ccount_pict) : std::nullopt;
    const size_t before = theForm.records().size();
    expr_obj(band, level, totalRow, col_hpos, own.empty() ? col_value : own, width, picture, calculation == 1 ? "N" : "",
             comment, calculation == 1 ? std::nullopt : col_align);
    if (theForm.records().size() > before) {
      calc_sum(level, calculation);
      last().name = last().tag2 = fieldName;
    }
  }
  lineCounted(*this, level, from);
  // One bottom line per footer, from the first column that gets here.
  if (level >= 1 && level <= groups && hasformat("Footer Bottom Line", level) &&
      std::find(footerlines.begin(), footerlines.end(), level) == footerlines.end()) {
    footerlines.push_back(level);
    paperLine(band, level, totalRow + 1, "FOOTERLINE");
  }
  if (level == 0)
    box_obj(band, 0, totalRow + 1, col_hpos, shell::textSetting("pg_boxdouble", "DOUBLE BOX"), col_chars, comment);
}

void genreport::separatelinetotal(int level) {
  // Level 0 comes first for every column: it numbers the column's row in every footer.
  if (level == 0) ++nseplines;
  const int groups = grpCnt();
  const std::string band = level == 0 ? "SUMM-LINESUM" : "GFTR-LINESUM";
  const double row = nseplines;
  const int calculation = static_cast<int>(ncaltype);
  const std::string base(trimAll(textOf(item("rdi_sumnam"))));
  const std::string own(trimAll(textOf(item("rdi_sumexp"))));
  const std::string comment = textOf(item("rdi_cmtcal"));
  text_obj(band, level, row, 0, std::string(trimAll(textOf(item("rdi_sumlbl")))), "L", false, textOf(item("rdi_cmtlbl")));

  const size_t at = static_cast<size_t>(level == 0 ? groups + 1 : level);
  const double hpos = (at < ngrp_sumhpos.size() ? ngrp_sumhpos[at] : 0) + getwidth(" ", "GFTR", true);
  const double chars = numberOf(item("rdi_sumwid"));
  const std::optional<double> width = chars > 0 ? std::optional<double>(chars) : std::nullopt;
  const std::string pict(trimAll(textOf(item("rdi_sumpic"))));
  std::optional<std::string> picture = pict.empty() ? std::nullopt : std::optional<std::string>(pict);
  if (!picture && calculation == 1) picture = ccount_pict;
  if (tagged(own)) {
    expr_obj(band, level, row, hpos, taggedexp(level), width, picture, {}, comment);
  } else if (calculation == 0) {
    expr_obj(band, level, row, hpos, rptvar_name(base, level), width, picture, {}, comment);
  } else if (calculation == 8) {
    expr_obj(band, level, row, hpos,
             wavgexp(std::string(trimAll(textOf(item("rdi_fldnam")))), level, textOf(item("rdi_frxexp")), base), width,
             picture, {}, comment);
  } else {
    const size_t before = theForm.records().size();
    expr_obj(band, level, row, hpos, own.empty() ? col_value : own, width, picture, {}, comment);
    if (theForm.records().size() > before) calc_sum(level, calculation);
  }
}

void genreport::getweighteddata(int level) {
  const std::string weight = itemfield(textOf(item("rdi_sumwgt")), "rdi_fldnam");
  const std::string base(trimAll(textOf(item("rdi_sumnam"))));
  const std::string own(trimAll(textOf(item("rdi_sumexp"))));
  const bool release = flagOf(item("rdi_sumrel"));
  const std::string initial = textOf(item("rdi_sumini"));
  rpt_variable(rptvar_name(base, level), weight + "*(" + own + ")", release, initial, 2, level);
  rpt_variable(rptvar_name(weightbase(base), level), weight, release, initial, 2, level);
}

std::string genreport::weightbase(std::string_view base) {
  return firstChars(shell::text::trimRight(base), 7) + "W";
}

std::string genreport::wavgexp(std::string_view fieldNameArg, int level, std::string_view layoutExpr,
                               std::string_view baseArg) {
  const std::string fieldName(trimAll(fieldNameArg));
  std::string base(trimAll(baseArg));
  if (base.empty()) base = firstChars(fieldName, 7);
  const std::string sum = rptvar_name(base, level), weight = rptvar_name(weightbase(base), level);
  const std::string ratio = "IIF(" + weight + " #0, " + sum + " / " + weight + ", 0)";
  const std::string expr(trimAll(layoutExpr));
  if (!fieldName.empty() && holds(expr, fieldName)) return replaceName(expr, fieldName, ratio);
  return ratio;
}

std::string genreport::taggedexp(int level) {
  const std::string base(trimAll(textOf(item("rdi_sumnam"))));
  const bool release = flagOf(item("rdi_sumrel"));
  const std::string initial = textOf(item("rdi_sumini"));
  std::string expr(trimAll(textOf(item("rdi_sumexp"))));
  expr = replaceTags(expr, "<SM>", "</SM>", [&](int n, const std::string&) { return base + std::to_string(n); });
  expr = replaceTags(expr, "<N>", "</N>", [](int, const std::string& inner) { return inner; });
  return replaceTags(expr, "<V>", "</V>", [&](int n, const std::string& inner) {
    const std::string name = rptvar_name(base + std::to_string(n), level);
    rpt_variable(name, inner, release, initial, 2, level);
    return name;
  });
}

std::string genreport::itemfield(std::string_view key, std::string_view field) {
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  if (!items || !items->used()) return {};
  const bool atEnd = items->eof();
  const uint32_t recno = items->recno();
  const std::string value = seekItem(key) ? std::string(trimAll(textOf(item(field)))) : std::string();
  if (atEnd)
    goeof();
  else
    items->goTo(recno);
  return value;
}

void genreport::rpt_variable(std::string_view name, std::string_view expr, bool release, std::string_view initial,
                             int calculation, int level) {
  if (trimAll(name).empty()) return;
  rpt::LayoutRecord r;
  r.objtype = rpt::obj::Variable;
  r.name = std::string(trimAll(name));
  r.expr = std::string(expr);
  r.unique = release;
  std::string tag(trimAll(initial));
  if (tag.empty()) {
    const std::string type = upper(textOf(item("rdi_fldtyp")));
    tag = type == "N" || type == "F" || type == "I" || type == "Y" || type == "B" ? "0"
          : type == "L"                                                        ? ".f."
          : type == "D"                                                        ? "{}"
          : type == "T"                                                        ? "DATETIME('')"
                                                                               : "\"\"";
  }
  r.tag = tag;
  r.totaltype = calculation;
  // The grand total (level 0, or the calculations' grp_cnt + 1) runs to the end of the report.
  r.resettotal = level == 0 || level == grpCnt() + 1 ? 1 : level + 5;
  append(std::move(r));
}

}  // namespace layout
