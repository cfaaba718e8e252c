// Group calculations: the user's calculation rows of a level's footer (for the grand total, of the summary
// band), each a description at the left margin and a running total at the level's value position; and the
// summary chart's picture in the summary band.

#include <cctype>

#include "layout/genreport.h"
#include "layout/genvalues.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

using namespace gen;
using shell::text::trimAll;
using shell::text::upper;

namespace {

constexpr int kWeighted = 0;

// The running total of a calculation row, recognised by the beginning of its name; kWeighted for a
// weighted average, which the summary dialog stores as "Weighted Average".
int totalTypeOf(std::string_view cagop) {
  const std::string c = upper(trimAll(cagop));
  auto starts = [&c](std::string_view p) { return c.rfind(p, 0) == 0; };
  if (starts("W-AVG") || starts("WEIGHTED")) return kWeighted;
  if (starts("COUNT")) return 1;
  if (starts("DISTINCT COUNT") || starts("SUM")) return 2;
  if (starts("AVG") || starts("AVERAGE")) return 3;
  if (starts("MIN")) return 4;
  if (starts("MAX")) return 5;
  if (starts("STD DEV")) return 6;
  if (starts("VARIA")) return 7;
  return 2;
}

// An expression as an operand of "*": bracketed unless it is a plain name.
std::string operand(const std::string& e) {
  for (char c : e)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return "(" + e + ")";
  return e;
}

}  // namespace

int genreport::grpcalcs(int level) {
  const size_t at = static_cast<size_t>(level);
  if (at >= ngrp_calgrp.size() || ngrp_calgrp[at] < 1) return 0;
  const int calcs = static_cast<int>(shell::numberSetting("cal_cnt"));
  const double valuePos = (at < ngrp_sumhpos.size() ? ngrp_sumhpos[at] : 0) + getwidth(" ", "GFTR", true);
  const std::string band = "GFTR-USERCALCS";
  const std::string countWeight = "Count of " + shell::textSetting("lb_count", "records in group");
  int row = 0;
  for (int i = ngrp_calgrp[at] + 1; i <= calcs; ++i) {
    const std::string cagop(trimAll(textOf(column("cal_cagop", i))));
    if (same(cagop, "Group Break")) break;
    pollEscape();
    if (refusedcalc(i)) continue;  // reported by field preparation
    ++row;
    text_obj(band, level, row, 0, calc_desc(i));
    const int type = totalTypeOf(cagop);
    const std::string key(trimAll(textOf(column("cal_key", i))));
    const std::string resultName(trimAll(textOf(column("cal_name", i))));
    const std::string tag(trimAll(cagop + " " + key));

    if (type == 1) {
      // A count has no item of its own: the value takes the type and alignment of the first column's item.
      countItem();
      expr_obj(band, level, row, valuePos, "CountDummy", cols2width(ncount_width, "COUNT"), ccount_pict, {}, {}, {},
               false, tag);
      calc_sum(level, 1);
      continue;
    }
    seekItem(key);
    const std::string value = valueExpression(resultName);
    if (type == kWeighted) {
      const std::string by(trimAll(textOf(column("cal_weight", i))));
      const std::string weight = same(by, countWeight) ? std::string("Item_Count") : itemfield(by, "rdi_frxexp");
      const std::string base = firstChars(trimAll(textOf(item("rdi_fldnam"))), 7);
      rpt_variable(rptvar_name(base, level), operand(weight) + "*" + operand(value), true, "", 2, level);
      rpt_variable(rptvar_name(weightbase(base), level), weight, true, "", 2, level);
      expr_obj(band, level, row, valuePos, wavgexp(resultName, level, value, base));
      continue;
    }
    expr_obj(band, level, row, valuePos, value, -2.0, {}, {}, {}, {}, false, tag);
    calc_sum(level, type);
  }
  return row;
}

bool genreport::refusedcalc(int row) {
  if (totalTypeOf(textOf(column("cal_cagop", row))) != kWeighted) return false;
  const std::string by(trimAll(textOf(column("cal_weight", row))));
  if (same(by, "Count of " + shell::textSetting("lb_count", "records in group"))) return false;
  return itemfield(by, "rdi_frxexp").empty();
}

void genreport::refuseweighted(std::string_view itemName, std::string_view weight) {
  const std::string key = "The weighted average of %C1% i";
  msgsvcverify(key, "OK",
               "The weighted average of %C1% is left out of the layout: its weight item %C2% is not in the data "
               "dictionary.");
  const std::string named(trimAll(weight));
  msgsvc(rt::Value::text(key),
         rt::Value::text(std::string(trimAll(itemName)) + "~" + (named.empty() ? std::string("(none)") : named)));
}

void genreport::countItem() {
  const int count = static_cast<int>(shell::numberSetting("fld_cnt"));
  for (int n = 1; n <= count; ++n) {
    const std::string key(trimAll(textOf(column("fld_key", n))));
    const bool counted = same(textOf(column("fld_agop", n)), "Count");
    const bool ofRecords = key.empty() || same(key, "records in group");
    if (counted && !ofRecords) continue;  // a count of a data item
    if (counted)
      goeof();
    else
      seekItem(key);
    return;
  }
  goeof();
}

void genreport::addsummarychart(std::string_view band, int level, double row, double hpos) {
  rpt::LayoutRecord r;
  r.objtype = rpt::obj::Picture;
  r.objcode = 0;
  r.vpos = vpos(band, level, row) + 3000;
  r.hpos = hpos;
  r.height = 40000;
  r.width = 89904;
  r.top = true;
  r.floating = false;
  r.bottom = false;
  r.offset = 0;
  r.picture = textLiteral(shell::requestChartFile(shell::textSetting("rq_name")));
  r.supalways = true;
  r.suprpcol = 0;
  r.general = 1;
  r.norepeat = shell::flagSetting("pg_noblank");
  append(std::move(r));
  for (rpt::LayoutRecord& b : theForm.records())
    if (b.objtype == rpt::obj::Band && b.objcode == rpt::band::Summary) {
      b.height += 45000;
      break;
    }
}

}  // namespace layout
