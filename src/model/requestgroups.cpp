/*
 * Describes every name the saved groups of a request may hold, and looks up, checks and reads
 * groups by that description. Default lookup and checking both find a name through the same
 * case-blind search of one table, which is built on first use and then shared. Checking unpacks a
 * memo into a private set of names and leaves the current request values alone, while reading
 * unpacks it straight into them. Reading does not check types, so a caller that needs sound values
 * has to run the check itself.
 */
#include "model/requestgroups.h"

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"

namespace model {

namespace {

rt::Value t(const char* s) {
  return rt::Value::text(s);
}
rt::Value n(double v) {
  return rt::Value::number(v, 10, 0);
}
rt::Value b(bool v) {
  return rt::Value::logical(v);
}
// It is an empty value, the same as groupValue gives for a name that is not described, so a reader
// cannot tell the two cases apart by the result.
const rt::Value none;  // no default: the name is required

// Reduces a value's type to the letters used in GroupName::types: text and memo are both C, and
// the five numeric types are all N. The letters T and ? stand in no description, so a date-time or
// a value of another type is always reported by checkGroup; D is allowed for fld_sampx and
// fld_sampy only.
char typeLetter(const rt::Value& v) {
  switch (v.type()) {
    case rt::Type::Text:
    case rt::Type::Memo: return 'C';
    case rt::Type::Number:
    case rt::Type::Float:
    case rt::Type::Integer:
    case rt::Type::Currency:
    case rt::Type::Double: return 'N';
    case rt::Type::Logical: return 'L';
    case rt::Type::Date: return 'D';
    case rt::Type::DateTime: return 'T';
    default: return '?';
  }
}

}  // namespace

// The memo field has to be looked up and cannot be built from the prefix: "fld_" goes with
// "rq_fldvars", but "join_" goes with "rq_joins".
const std::vector<RequestGroup>& requestGroups() {
  static const std::vector<RequestGroup> list = {{"fld_", "rq_fldvars"}, {"flt_", "rq_fltvars"},
                                                 {"srt_", "rq_srtvars"}, {"cal_", "rq_calvars"},
                                                 {"join_", "rq_joins"},  {"grp_", "rq_grpvars"}};
  return list;
}

// Each row gives the name, the allowed type letters, whether it is an array, and the default. The
// default of an array name is a single value that stands for one element, not a whole array. A
// name that is written to a memo but has no row here is reported by checkGroup as not described,
// so a new name needs its row as well. The list is built once and not changed afterwards, which
// keeps references and pointers into it valid.
const std::vector<GroupName>& groupNames() {
  // Per-line arrays may hold logical false in the slot of a missing line (the empty filter list, the
  // empty value slot of a count cross-tab, the one empty line an editing starts with, a line just
  // inserted), hence "CL" for their text arrays.
  static const std::vector<GroupName> list = {
      // Columns.
      {"fld_key", "CL", true, none},
      {"fld_name", "CL", true, none},
      {"fld_rpt", "L", true, b(true)},
      {"fld_agop", "CL", true, t("")},
      {"fld_line", "NL", true, n(1)},
      {"fld_hidTot", "C", true, t("")},
      {"fld_tothdr", "C", true, t("")},
      {"fld_hdr1", "C", true, t("")},
      {"fld_hdr2", "C", true, t("")},
      {"fld_wid", "CN", true, t("")},
      {"fld_align", "CN", true, t("")},
      {"fld_excelformula", "C", true, t("")},
      {"fld_hdralign", "C", true, t("")},
      {"fld_hdrpos", "C", true, t("Above")},
      {"fld_FontName", "C", true, t("")},
      {"fld_FontSize", "N", true, n(0)},
      {"fld_FontStyle", "C", true, t("")},
      {"fld_fontColor", "NC", true, n(0)},
      {"fld_condExp", "C", true, t("")},
      {"fld_condColor", "NC", true, t("")},
      {"fld_cuscal", "NC", true, n(0)},
      {"fld_link", "C", true, t("")},
      {"fld_linktip", "C", true, t("")},
      {"fld_cnt", "N", false, none},  // missing: the length of fld_key
      {"fld_indent", "N", false, n(1)},
      {"fld_totwid", "N", false, none},
      {"fld_totwd2", "N", false, n(0)},
      {"fld_agtype", "C", false, t("Count")},
      {"fld_sampx", "CNDL", true, t("")},
      {"fld_sampy", "CNDL", true, t("")},
      {"fld_xtot", "NL", false, n(0)},
      {"fld_totrow", "NL", false, n(0)},
      {"fld_totcol", "NL", false, n(0)},
      {"fld_disp1", "C", false, none},  // missing: kept as they are
      {"fld_disp2", "C", false, none},
      {"fld_disp3", "C", false, none},
      {"fld_disp4", "C", false, none},
      {"fld_disp5", "C", false, none},
      {"fld_lbltot", "C", false, t("# of records selected")},
      {"fld_misc", "C", false, t("")},
      {"fld_grfPlot", "N", false, n(1)},
      {"fld_grfCTitle", "C", false, t("")},
      {"fld_grfVTitle", "C", false, t("")},
      {"fld_grfETitle", "C", false, t("")},
      {"fld_grfLegend", "L", false, b(true)},
      {"fld_grfTrend", "N", false, n(0)},
      {"fld_lblals", "C", false, none},  // missing: the program's label alias setting
      {"fld_dispcnt", "C", false, t("")},
      {"fld_lblcnt", "C", false, t("Count")},
      // Filter lines.
      {"flt_key", "CL", true, none},
      {"flt_not", "CL", true, t("Is")},
      {"flt_opr", "CL", true, t("")},
      {"flt_val", "CL", true, t("")},
      {"flt_vop", "C", true, t("")},
      {"flt_mod", "CL", true, t("No")},
      {"flt_rqd", "L", true, b(true)},
      {"flt_agop", "CL", true, t("")},
      {"flt_ask", "L", true, b(false)},
      {"flt_pmt", "L", true, b(false)},
      {"flt_dval", "CL", true, t("")},
      {"flt_dynamic", "L", true, b(false)},
      {"flt_cnt", "N", false, none},  // missing: the length of flt_key
      {"flt_distin", "L", false, b(false)},
      {"flt_advaar", "L", false, b(false)},
      {"flt_advadd", "L", false, b(false)},
      {"flt_advdel", "L", false, b(false)},
      {"flt_advmsg", "C", false, t("Instructions for the user are displayed here.  Press HELP for an explanation.")},
      {"flt_advspi", "C", false, t("")},
      // Sorts and groups.
      {"srt_key", "CL", true, t("")},
      {"srt_name", "CL", true, t("")},
      {"srt_grp", "L", true, b(false)},
      {"srt_ord", "CL", true, t("A")},
      {"srt_agop", "CL", true, t("")},
      {"srt_opt", "C", true, t("")},
      {"srt_avlkey", "CL", true, t("")},
      {"srt_avlago", "CL", true, t("")},
      {"srt_cnt", "N", false, n(0)},
      {"srt_askRuntime", "L", false, b(false)},
      {"srt_pckfrm", "N", false, n(0)},
      {"srt_avlcnt", "N", false, n(0)},
      // Calculations and group formatting.
      {"cal_key", "CL", true, t("")},
      {"cal_cagop", "CL", true, t("")},
      {"cal_fagop", "CL", true, t("")},
      {"cal_weight", "CL", true, t("")},
      {"cal_name", "CL", true, t("")},
      {"cal_desc", "CL", true, t("")},
      {"cal_form", "C", true, t("")},
      {"cal_lines", "N", true, n(0)},
      {"cal_cnt", "N", false, none},
      {"cal_formcn", "N", false, none},
      {"cal_caption", "C", false, t("GRAND TOTAL")},
      {"cal_rowitems", "N", false, n(2)},
      {"cal_pckfrm", "N", false, n(1)},
      {"cal_addto", "N", false, n(1)},
      {"cal_opt", "N", false, n(1)},
      {"cal_any", "L", false, b(false)},
      {"cal_outgraph", "N", false, n(0)},
      {"cal_outcalc", "CN", false, t("Count")},
      {"cal_outXAxis", "C", false, t("")},
      {"cal_outYAxis", "C", false, t("")},
      {"cal_outYAxis2", "C", false, t("")},
      {"cal_custom", "LN", false, b(false)},
      {"cal_chart", "C", false, t("")},
      // Join lines.
      {"join_cond", "C", true, t("")},
      {"join_where", "C", true, t("")},
      {"join_level", "N", true, n(0)},
      {"join_tlevel", "N", true, n(0)},
      {"join_a1", "C", true, t("")},
      {"join_a2", "C", true, t("")},
      {"join_akey1", "C", true, t("")},
      {"join_akey2", "C", true, t("")},
      {"join_f1", "C", true, t("")},
      {"join_f2", "C", true, t("")},
      {"join_a1oj", "L", true, b(false)},
      {"join_a2oj", "L", true, b(false)},
      {"join_opernd", "C", true, t("")},
      {"join_concat", "C", true, t("")},
      {"join_sibord", "NC", true, n(0)},
      {"join_master", "CL", true, t("")},
      {"join_count", "N", false, n(0)},
      // Group options.
      {"grp_key", "C", true, t("")},
      {"grp_count", "N", false, n(0)},
      {"grp_indent", "L", false, b(true)},
  };
  return list;
}

// Searches the table from the top with both names in upper case, so "FLD_KEY" finds "fld_key".
// Blanks are not trimmed, and the name must match in full. The pointer leads into the shared
// table: the caller must not free it and may keep it.
const GroupName* describedName(std::string_view name) {
  const std::string wanted = rt::chars::upper(name);
  for (const GroupName& g : groupNames())
    if (rt::chars::upper(g.name) == wanted) return &g;
  return nullptr;
}

rt::Value groupValue(std::string_view name) {
  const rt::Variable* v = rt::current().names().find(name);
  // A name that exists wins over the default, even when its type is not one the table allows. For
  // an array the first element is returned, and an array without elements gives an empty value
  // instead of the default.
  if (v) return v->isArray() ? (v->array->items().empty() ? rt::Value() : v->array->items()[0]) : v->value;
  const GroupName* g = describedName(name);
  // A missing fld_hdrpos gives "Above"; a missing flt_cnt gives an empty value, and the caller has
  // to work out the count from flt_key.
  return g ? g->fallback : rt::Value();
}

std::vector<std::string> checkGroup(std::string_view memo) {
  // The memo is unpacked into names of its own, so a faulty group never touches the current
  // request values. An error raised by a damaged text passes through to the caller.
  rt::Names scratch;
  scratch.restoreGroup(memo);
  std::vector<std::string> faults;
  for (const std::string& name : scratch.visible("*")) {
    const GroupName* g = describedName(name);
    if (!g) {
      // Without a description there are no types to compare with, so such a name gets this one
      // fault and its value is not looked at.
      faults.push_back(name + ": not described");
      continue;
    }
    const rt::Variable* v = scratch.find(name);
    // A wrong shape does not end the check; the types are still compared. A single-value number
    // name stored as an array of two texts therefore gives three faults: one for the shape and one
    // for each element.
    if (v->isArray() != g->array) faults.push_back(name + (g->array ? ": not an array" : ": an array"));
    auto check = [&](const rt::Value& value, const std::string& where) {
      // The type passes when its letter occurs anywhere in the allowed ones: L passes "CL", N does
      // not.
      if (std::string_view(g->types).find(typeLetter(value)) == std::string_view::npos)
        faults.push_back(where + ": type " + std::string(1, typeLetter(value)) + " where " + g->types);
    };
    if (v->isArray()) {
      size_t i = 0;
      // The counter is raised before it is used, so elements are reported from [1], as the program
      // counts them.
      for (const rt::Value& e : v->array->items()) check(e, name + "[" + std::to_string(++i) + "]");
    } else {
      check(v->value, name);
    }
  }
  return faults;
}

void readGroup(std::string_view memo) {
  // A memo holding only blanks counts as empty and returns before any name is touched.
  if (rt::chars::trim(memo).empty()) return;
  rt::current().names().restoreGroup(memo);
}

}  // namespace model
