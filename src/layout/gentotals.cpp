// Column totals: the grand total and the footer total of every group level under a totalled column, and
// the report variables that other summaries need.

#include <algorithm>

#include "layout/genreport.h"
#include "layout/genvalues.h"
#include "runtime/runtime.h"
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
};
// The running total of a column by its aggregate; a column without one is summed.
constexpr Aggregate kAggregates[] = {{"Count", 2}, {"Distinct Count", 2}, {"Sum", 2},
                                     {"Min", 4},   {"Max", 5},            {"Avg", 3}};

int calculationOf(std::string_view agop) {
  for (const Aggregate& a : kAggregates)
    if (same(agop, a.name)) return a.calculation;
  return 2;
}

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

void genreport::normaltotals(int level) {
  const int groups = grpCnt();
  const std::string band = level == 0 ? "SUMM-COLUMN" : "GFTR-COLUMN";
  const std::string single = shell::textSetting("pg_boxsingle", "SINGLE BOX");
  const std::string agop(trimAll(textOf(column("fld_agop", fld))));
  const std::string comment = textOf(item("rdi_cmtcal"));
  const double totalRow = 2.1 + ncolsumlblrow;
  if (level == groups) {
    box_obj(band, level, 1, col_hpos, single, col_chars, comment);
    checklincnt(level);
  }
  std::optional<std::string> picture;
  if (same(agop, "Distinct Count")) picture = std::string();
  const std::string resultName(trimAll(textOf(column("fld_name", fld))));
  expr_obj(band, level, totalRow, col_hpos, col_value, cols2width(col_chars, "COLUMN-CALC"), picture, {}, comment,
           col_align);
  calc_sum(level, calculationOf(agop));
  last().name = agop + " " + resultName;
  last().tag2 = agop + " " + resultName;
  checklincnt(level);
  if (level == 0)
    box_obj(band, 0, totalRow + 1, col_hpos, shell::textSetting("pg_boxdouble", "DOUBLE BOX"), col_chars, comment);
}

void genreport::othertotal(int level) {
  // Other summaries are laid out as running totals of their expression until their own writer exists.
  const std::string own(trimAll(textOf(item("rdi_sumexp"))));
  const int calculation = static_cast<int>(ncaltype);
  if (calculation == 0) {
    const std::string base(trimAll(textOf(item("rdi_sumnam"))));
    rpt_variable(rptvar_name(base, level), own, flagOf(item("rdi_sumrel")), textOf(item("rdi_sumini")), 0, level);
    const std::string band = level == 0 ? "SUMM-COLUMN" : "GFTR-COLUMN";
    expr_obj(band, level, 2.1 + ncolsumlblrow, col_hpos, rptvar_name(base, level),
             cols2width(col_chars, "COLUMN-CALC"), {}, {}, textOf(item("rdi_cmtcal")), col_align);
    checklincnt(level);
    return;
  }
  normaltotals(level);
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
  r.resettotal = level == 0 ? 1 : level + 5;
  append(std::move(r));
}

}  // namespace layout
