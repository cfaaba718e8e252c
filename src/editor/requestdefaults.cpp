/*
 * Sets the named values that editing a request starts from. prepareRequestValues writes defaults
 * that depend on the request type; after it either loadStoredRequest lays a row and its saved
 * groups over them, or applyNewRequestValues adds what a new request needs.
 * keepRowValuesWithCaller comes before all of these, in the caller's frame. Each function makes
 * its own RequestValues, yet they share state, because that class works on the current run's names
 * and keeps no values itself. The style and printer functions at the end correct what a stored row
 * holds.
 */
#include "editor/requestdefaults.h"

#include <vector>

#include "editor/requestvalues.h"
#include "model/requestgroups.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/memvars.h"
#include "shell/shellprocs.h"
#include "shell/values.h"

namespace editor {

namespace {

using model::beginsWith;
using rt::Value;

Value t(std::string s) {
  return Value::text(std::move(s));
}
Value n(double v) {
  return Value::number(v);
}
Value b(bool v) {
  return Value::logical(v);
}
const Value none = Value::logical(false);  // the "no value" a new array element holds

std::string trimmed(std::string_view s) {
  return std::string(rt::chars::trim(s));
}
// The wording comes from a setting with an English fallback, so the text stored in a value and the
// text tested for later follow the same setting.
std::string word(std::string_view name, const char* fallback) {
  return shell::textSetting(name, fallback);
}
bool fullRights() {
  return shell::fullAccessLevel();
}

// Whether a field is one of the six group memos.
bool groupField(std::string_view field) {
  // Both sides are compared in capitals, so the case in which the table spells its column names
  // does not matter.
  for (const model::RequestGroup& g : model::requestGroups())
    if (rt::chars::upper(field) == rt::chars::upper(g.field)) return true;
  return false;
}

// The row values the defaults set, beside the request table's own columns.
const char* const kRowValues[] = {
    "rq_date",    "rq_type",    "rq_view",    "rq_jnstyle", "rq_advsql",  "rq_modjoin", "rq_wthties",
    "rq_usetopn", "rq_percent", "rq_reqtype", "rq_name",    "top_srtago", "oj_1no2",    "oj_2no1",
    "oj_leftout", "out_frx",    "out_file",   "out_b4gen",  "out_b4sql",  "out_aftsql", "out_aftout",
    "out_detsum", "out_printr", "out_height", "out_width",  "out_tmargn", "out_label",  "out_cmpres",
    "out_pgsize", "out_offset", "out_lndscp", "out_bmargn", "out_eject",  "out_colspc", "out_fit2pg",
    "out_fltb4j", "out_wdftpr", "out_lines",  "out_type",   "out_fltdsp", "out_sendto", "out_style",
    "out_gstyle", "out_cstyle"};

// Makes the column, sort and calculation families. A cross tab has a fixed shape and returns
// early; the other types start without columns or sorts but with one calculation line.
void columnsAndSorts(RequestValues& v, const EditingKind& kind) {
  if (kind.crossTab()) {
    // Three data-item slots (row, column, value) and two sort levels (row, column).
    v.fillArray("fld_key", 3, t(word("lb_xtbchval", "Choose a Value")));
    v.fillArray("fld_agop", 3, t(""));
    v.fillArray("fld_name", 3, t(""));
    v.fillArray("fld_rpt", 3, b(false));
    v.setArray("fld_sampx", {t("1"), t("2"), t("3")});
    // The samples are padded to five characters, so all three have the width of "Three".
    v.setArray("fld_sampy", {t("One  "), t("Two  "), t("Three")});
    v.setNumber("fld_cnt", 3);
    for (const char* zero : {"fld_totrow", "fld_totcol", "fld_totwid", "fld_totwd2"}) v.setNumber(zero, 0);
    v.setText("fld_agtype", "Count");
    for (const char* two : {"srt_key", "srt_agop", "srt_name", "srt_avlago"}) v.fillArray(two, 2, t(""));
    v.fillArray("srt_ord", 2, t("A"));
    v.fillArray("srt_grp", 2, b(false));
    v.fillArray("srt_avlkey", 2, none);
    v.fillArray("srt_opt", 3, t(""));
    v.setNumber("srt_cnt", 2);
    v.fillArray("cal_key", 1, none);
    v.setNumber("cal_cnt", 0);
    v.setText("cal_caption", "GRAND TOTALS");
    return;
  }
  // An array keeps at least one element even when there are no lines, so it is the zero in
  // fld_cnt, not the array's length, that says no column exists yet. The sort arrays and srt_cnt
  // below work the same way.
  for (const char* one : {"fld_key", "fld_name"}) v.fillArray(one, 1, none);
  v.fillArray("fld_agop", 1, t(""));
  v.fillArray("fld_rpt", 1, b(false));
  for (const char* zero : {"fld_cnt", "fld_totwid", "fld_totwd2"}) v.setNumber(zero, 0);
  if (kind.labels()) {
    v.setText("fld_lblals", word("pg_lblalias", "*NONE*"));
    v.setNumber("fld_indent", 0);
    v.fillArray("fld_line", 1, none);
  }
  for (const char* one :
       {"srt_avlkey", "srt_avlago", "srt_key", "srt_ord", "srt_grp", "srt_name", "srt_agop"})
    v.fillArray(one, 1, none);
  v.fillArray("srt_opt", 1, t(""));
  v.setNumber("srt_cnt", 0);
  v.setNumber("srt_pckfrm", 1);
  // The grand-total line.
  v.setArray("cal_key", {t("#Grand Totals#")});
  v.setArray("cal_cagop", {t("Group Break")});
  for (const char* empty : {"cal_fagop", "cal_weight", "cal_name", "cal_form"}) v.setArray(empty, {t("")});
  v.setArray("cal_lines", {n(0)});
  // The count is 1 because the grand total just set is a real line, unlike the placeholder
  // elements of the column and sort arrays.
  v.setNumber("cal_cnt", 1);
  for (const char* one : {"cal_formcn", "cal_pckfrm", "cal_addto", "cal_opt"}) v.setNumber(one, 1);
  v.setText("cal_caption", "GRAND TOTAL");
}

void joinsAndGroups(RequestValues& v, const EditingKind& kind, const rt::WorkArea* requests) {
  if (!kind.crossTab()) {
    v.setFlag("oj_1no2", false);
    v.setFlag("oj_2no1", false);
    size_t width = 0;
    if (requests) {
      // A negative index means the table has no such column; the width then stays 0, as it does
      // without a table.
      const int i = requests->table().fieldIndex("oj_leftout");
      if (i >= 0) width = static_cast<size_t>(requests->table().fields()[static_cast<size_t>(i)].width);
    }
    // The text is blanks to the full column width: a column 20 wide gives 20 blanks, width 0 an
    // empty text.
    v.setText("oj_leftout", std::string(width, ' '));
  }
  for (const char* zero : {"join_level", "join_tlevel", "join_sibord"}) v.setArray(zero, {n(0)});
  for (const char* empty : {"join_a1", "join_a2", "join_akey1", "join_akey2", "join_opernd", "join_concat",
                            "join_cond", "join_f1", "join_f2", "join_where"})
    v.setArray(empty, {t("")});
  v.setArray("join_a1oj", {b(false)});
  v.setArray("join_a2oj", {b(false)});
  v.setNumber("join_count", 0);
  if (kind.crossTab()) v.setArray("join_master", {none});
  v.setArray("grp_key", {t("")});
  v.setNumber("grp_count", 0);
}

void filters(RequestValues& v) {
  for (const char* one : {"flt_key", "flt_not", "flt_opr", "flt_val", "flt_mod", "flt_rqd", "flt_agop",
                          "flt_ask", "flt_pmt", "flt_dval"})
    v.fillArray(one, 1, none);
  v.setArray("flt_vop", {t("")});
  // Each filter array already has one element, but the count of 0 marks it as unused.
  v.setNumber("flt_cnt", 0);
  for (const char* off : {"flt_distin", "flt_advaar", "flt_advadd", "flt_advdel"}) v.setFlag(off, false);
  v.setText("flt_advmsg", word("pg_runfltmsg", "Enter filter criteria for this run"));
  v.setText("flt_advspi", "");
}

// A preference value as the request takes it: the value as it stands (false when there is none).
Value preference(std::string_view name) {
  const rt::Variable* var = rt::current().names().find(name);
  // The value keeps its own type, so a number or logical is not turned into text. A name that
  // holds an array counts as having no value.
  return var && !var->isArray() ? var->value : none;
}

}  // namespace

bool EditingKind::crossTab() const {
  // This prefix is a fixed word, while the labels and form-fill tests follow settings. Only the
  // beginning is compared, so "Cross-Tab" matches.
  return beginsWith(type, "Cross");
}
bool EditingKind::labels() const {
  return beginsWith(type, word("lb_labels", "Labels"));
}
bool EditingKind::formFill() const {
  return beginsWith(type, word("lb_formfill", "Form Fill"));
}

void keepRowValuesWithCaller(const rt::WorkArea* requests) {
  rt::Names& names = rt::current().names();
  std::vector<std::string> wanted(std::begin(kRowValues), std::end(kRowValues));
  if (requests)
    for (const rt::FieldDef& f : requests->table().fields())
      if (!groupField(f.name)) wanted.push_back(f.name);
  // A name can be in the fixed list and also be a table column, as rq_name is. The first pass
  // gives it a value, so the second finds it existing and skips it. Names that already exist are
  // not declared again, so their values stay shared instead of being hidden.
  for (const std::string& name : wanted)
    if (!names.exists(name)) {
      names.declarePrivate(name);
      names.assign(name, none);
    }
}

void prepareRequestValues(const EditingKind& kind, const rt::WorkArea* requests) {
  RequestValues v;
  // 1. The editor's own state.
  v.setText("fin_ok", "");
  v.setText("fin_preview", "");
  v.setNumber("ed_curobj", 1);
  // 2. Date, type and view.
  v.set("rq_date", Value::date(rt::julianOf(rt::current().clock().now())));
  // Cross tabs and form fills count as reports here; only labels get their own code.
  v.setText("rq_type", kind.labels() ? "Lab" : "Rpt");
  // With one view or none, rq_view is not touched and keeps the value it had before.
  if (shell::numberSetting("rq_viewcnt") > 1) v.setText("rq_view", "Complete");
  // 3. The line families for the type.
  columnsAndSorts(v, kind);
  joinsAndGroups(v, kind, requests);
  v.setNumber("fld_totwid", 0);
  v.setNumber("fld_totwd2", 0);
  // array() raises an error for a missing name, so this must follow columnsAndSorts, which makes
  // both arrays in either branch. The loops keep the length: three elements for a cross tab, one
  // otherwise.
  for (rt::Value& e : v.array("fld_agop").items()) e = t("");
  for (rt::Value& e : v.array("fld_rpt").items()) e = b(false);
  filters(v);
  // 4. Layout, printer and page.
  v.setText("out_frx", "");
  // Only a cross tab not yet stored gets this value; in the other cases out_detsum is left as it
  // was.
  if (kind.crossTab() && !kind.stored) v.setText("out_detsum", "NO ZERO");
  // The setting is trimmed first, so a printer name of nothing but blanks counts as not defined.
  v.setText("out_printr", trimmed(shell::textSetting("pf_userprn")).empty()
                              ? word("lb_noprn", "Not Defined")
                              : word("lb_curprn", "<Default Printer>"));
  v.setNumber("out_height", 0);
  v.setNumber("out_width", 0);
  v.setNumber("out_tmargn", -1);
  // Each word names a pair: "label" copies pf_label to out_label. A preference that is missing
  // gives logical false. applyNewRequestValues reads out_label, so it has to run after this.
  for (const char* page : {"label", "cmpres", "pgsize", "offset", "lndscp", "bmargn", "eject", "colspc"})
    v.set(std::string("out_") + page, preference(std::string("pf_") + page));
  // 6. The other output values.
  for (const char* empty : {"out_file", "out_b4gen", "out_b4sql", "out_aftsql", "out_aftout"})
    v.setText(empty, "");
  v.setFlag("out_fit2pg", false);
  v.setFlag("out_fltb4j", false);
  v.setFlag("out_wdftpr", true);
  v.setNumber("out_lines", 1);
  v.setText("out_type", kind.formFill() ? "Report-Form" : "Report-Columns");
  v.setText("out_fltdsp", word("pg_fltdsp", "All"));
  v.setText("out_sendto", "Screen");
  // 7. Display lines, the lock and the query options.
  for (int i = 1; i <= 5; ++i) v.setText("fd_disp" + std::to_string(i), "");
  v.setFlag("ed_locked", true);
  v.set("rq_jnstyle", preference("pf_jnstyle"));
  v.set("rq_advsql", preference("pf_advsql"));
  v.setFlag("rq_modjoin", false);
  v.setNumber("rq_percent", 1);
  v.setFlag("rq_wthties", false);
  v.setFlag("rq_usetopn", false);
  v.setText("top_srtago", "");
}

void loadStoredRequest(rt::WorkArea& area) {
  // A missing column or a value that is not text reads as an empty text, so the steps below treat
  // that group as blank.
  auto memo = [&](const char* field) {
    const int i = area.table().fieldIndex(field);
    const rt::Value v = i < 0 ? rt::Value() : area.get(i);
    return v.isText() ? v.asString() : std::string();
  };
  // Every group is checked before anything is read: a damaged one leaves the values as they were.
  for (const model::RequestGroup& g : model::requestGroups()) {
    const std::string text = memo(g.field);
    // A blank memo is passed over, so a request that lacks a group is not taken for a damaged one.
    if (rt::chars::trim(text).empty()) continue;
    // The group is restored into throwaway names. If that raises an error, the function ends here
    // with the current names untouched.
    rt::Names scratch;
    scratch.restoreGroup(text);
  }
  std::vector<std::pair<std::string, std::string>> groups;
  for (const model::RequestGroup& g : model::requestGroups()) groups.emplace_back(g.field, memo(g.field));
  // Looks a text up by its field name in exactly this spelling; a name not in the list gives an
  // empty text.
  auto group = [&](const char* field) {
    for (const auto& [f, text] : groups)
      if (f == field) return text;
    return std::string();
  };

  RequestValues v;
  rt::Names& names = rt::current().names();
  area.scatterToNames({}, /*memo=*/true);
  // The scatter also made names for the group memos. Their texts are still held in `groups`, so
  // the names can go before the groups are read.
  for (const model::RequestGroup& g : model::requestGroups()) names.release(g.field);
  v.setText("out_file", trimmed(v.text("out_file")));

  for (const char* field : {"rq_fldvars", "rq_fltvars", "rq_srtvars", "rq_calvars"})
    model::readGroup(group(field));
  // Values that groups saved before they existed lack.
  if (!v.exists("srt_askruntime")) v.setFlag("srt_askruntime", false);
  if (!v.exists("fld_dispcnt")) v.setText("fld_dispcnt", "");
  if (!v.exists("fld_lblcnt")) v.setText("fld_lblcnt", "Count");
  if (!v.exists("fld_lbltot")) v.setText("fld_lbltot", "Total");
  // Runs when the filter group has been read and before the joins and group options are.
  shell::Adj_FltVars();
  model::readGroup(group("rq_joins"));
  model::readGroup(group("rq_grpvars"));

  v.setText("out_gstyle", currentDefaultStyle(v.text("out_gstyle")));
  v.setFlag("ed_change", false);
  v.setFlag("ed_new", false);
  v.setText("out_printr", normalisedPrinter(v.text("out_printr")));
}

void applyNewRequestValues(const EditingKind& kind) {
  RequestValues v;
  // All three conditions must hold: neither preference is on and the user lacks full rights. With
  // pf_calcsum on, for example, the caller's type stays.
  const bool detailOnly =
      !shell::flagSetting("pf_calcsum") && !shell::flagSetting("pf_xtab") && !fullRights();
  const std::string type = detailOnly ? word("lb_basic", "Detail") : kind.type;
  v.setText("rq_reqtype", type);
  // The type is judged again because it may just have been replaced. With the fallback words, a
  // caller's "Labels" turned into "Detail" no longer passes labels(), so out_type becomes
  // "Report-Columns".
  const EditingKind now{type, false};
  if (now.labels())
    v.setText("out_type", "Labels-" + shell::fnLblPrompt(v.text("out_label")));
  else if (now.formFill())
    v.setText("out_type", "Form");
  else
    v.setText("out_type", "Report-Columns");
  v.setText("rq_name", shell::textSetting("pg_newreqprefix"));
  v.setFlag("ed_new", true);
  v.setFlag("ed_change", true);
}

void setOutStyle() {
  RequestValues v;
  // value() passes the style on with its type; a missing source gives the empty value.
  v.set("out_style", v.value(shell::flagSetting("vx_ldosunix") ? "out_cstyle" : "out_gstyle"));
}

std::string currentDefaultStyle(std::string_view stored) {
  if (!beginsWith(stored, word("lb_defstyle", "Default"))) return std::string(stored);
  // With the fallback words and pf_style "Modern", a stored "Default (Plain)" becomes "Default
  // (Modern)".
  return word("lb_sdefprn", "Default (") + trimmed(shell::textSetting("pf_style")) + word("lb_edefprn", ")");
}

std::string normalisedPrinter(std::string_view stored) {
  std::vector<std::string> entries;
  // Without a printer list no entry can match, so the result is "Not Defined" whatever was stored.
  // Elements that are not text are skipped.
  if (const rt::Variable* list = rt::current().names().find("rq_ptrarry"); list && list->isArray())
    for (const rt::Value& e : list->array->items())
      if (e.isText()) entries.push_back(e.asString());
  const std::string printer = trimmed(stored);
  const std::string notDefined = word("lb_noprn", "Not Defined");
  const std::string current = word("lb_curprn", "<Default Printer>");
  bool listed = false;
  // An entry only has to begin with the stored name: "Office" matches "Office 2".
  for (const std::string& e : entries) listed = listed || beginsWith(e, printer);
  // An empty name and the two placeholder wordings are ruled out first, so none of them can pass
  // as a printer through the prefix match. A printer that passes is returned as stored, blanks
  // included.
  if (!printer.empty() && !beginsWith(printer, notDefined) && !beginsWith(printer, current) && listed)
    return std::string(stored);
  const std::string user = trimmed(shell::textSetting("pf_userprn"));
  const std::string own = word("lb_sdefprn", "Default (") + user + word("lb_edefprn", ")");
  bool installed = false;
  // Here the whole entry must be equal. With pf_userprn "Office" the list must hold "Default
  // (Office)"; a stored printer no longer listed then becomes "<Default Printer>".
  for (const std::string& e : entries) installed = installed || e == own;
  return !user.empty() && installed ? current : notDefined;
}

}  // namespace editor
