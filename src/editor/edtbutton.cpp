/*
 * Carries out the verb of an editor button. optbtn_val stores the verb in ManagerState; edt_button
 * reads it back, upper-cases it and matches it, mostly by its beginning, to open a page, save,
 * run, cancel or leave. Many of the routines it needs are looked up by name in the function
 * registry first, with a direct call or a notice as the fallback. The request values are the
 * shared state, and ed_done among them marks the end of the editing. Runs go through saveThen,
 * which saves before and reads the filters again after.
 */
#include "editor/edtbutton.h"

#include <optional>
#include <string>
#include <vector>

#include "editor/requesttable.h"
#include "editor/requestvalues.h"
#include "editor/vxreqsav.h"
#include "model/requestgroups.h"
#include "model/textrules.h"
#include "output/vxrptype.h"
#include "platform/adminprogram.h"
#include "query/runservices.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/state.h"
#include "run/vxreqrun.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/memvars.h"
#include "shell/msgsvc.h"
#include "shell/prompts.h"
#include "shell/values.h"

namespace editor {

namespace {

using model::beginsWith;
using reqmgr::ManagerState;
using rt::Value;

// Message keys: each is the opening of its message's text, cut at 30 characters when the text is
// longer. msgsvcverify and msgsvc must get the same key, so change a key together with its text.
constexpr std::string_view kCustomLayout = "You have chosen to use a forei";
constexpr std::string_view kStoredSql = "There is stored SQL";
constexpr std::string_view kAbandon = "Are you sure you want to aband";
constexpr std::string_view kNoGroupRights = "You do not have access to the ";
constexpr std::string_view kNoItemRights = "You do not have access to edit";
// The help number of the explanation of custom layouts.
constexpr int kCustomLayoutHelp = 5;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string upper(std::string_view s) { return rt::chars::upper(s); }
std::string word(const char* name, const char* fallback) { return shell::textSetting(name, fallback); }
bool fullLevel() { return shell::fullAccessLevel(); }

rt::CallArg arg(Value v) { return rt::CallArg{std::move(v), nullptr, {}}; }
// Any answer that is not a logical counts as no, so an unexpected type never confirms a question
// or a save.
bool answeredTrue(const Value& v) { return v.type() == rt::Type::Logical && v.asLogical(); }

// A routine of another part of the program, by name: its answer, or nothing when it is not registered.
std::optional<Value> callRegistered(std::string_view name, std::vector<rt::CallArg> args = {}) {
  // An empty result means only that the name is unknown. A registered routine that answers false
  // still gives a value, so the callers do not fall back after it.
  const rt::FunctionInfo* fn = rt::functions().find(name);
  if (!fn) return std::nullopt;
  return fn->fn(args);
}

// A page dialog by name; when it is not there, says once that the page is not available yet.
void page(std::string_view name, std::string_view what, std::vector<rt::CallArg> args = {}) {
  if (!callRegistered(name, std::move(args))) query::notAvailable(what);
}

// The save: true only when it succeeded.
bool save(std::string_view mode = {}) {
  std::vector<rt::CallArg> args;
  if (!mode.empty()) args.push_back(arg(Value::text(std::string(mode))));
  // The registered routine's answer is final: when it says no, vxreqsav is not tried as a second
  // save.
  if (auto answer = callRegistered("VXREQSAV", std::move(args))) return answeredTrue(*answer);
  return vxreqsav(mode);
}

void managerVerb(const std::string& verb) {
  if (!callRegistered("RQ_BUTTONS", {arg(Value::text(verb))})) reqmgr::rq_buttons(verb);
}
void runVerb(const std::string& verb) {
  if (!callRegistered("VXREQRUN", {arg(Value::text(verb))})) run::vxreqrun(verb);
}

// The filter group read again from the request row, so that values entered at run time do not stay in
// the request; then the display values aligned with the keys.
void reloadFilters(std::optional<uint32_t> recno) {
  // The run may have left the table on another row, so it goes back to the noted row before the
  // memo is read.
  rt::WorkArea* table = requestTable();
  if (table && recno && *recno != table->recno()) table->goTo(*recno);
  if (rt::WorkArea* row = requestRow()) {
    const Value memo = row->get("rq_fltvars");
    try {
      model::readGroup(memo.isText() ? memo.asString() : std::string());
    } catch (const rt::Error& e) {
      tellStop(e.message());
    }
  }
  // Runs after a failed read too, since the error above is shown and not passed on.
  shell::Adj_FltVars();
}

// Saves, then runs `go` and reloads the filter group; a save that fails or is cancelled runs nothing.
template <typename F>
void saveThen(F&& go) {
  if (!save()) return;
  // The row is noted after the save and before the run, so it is the row the save left current.
  std::optional<uint32_t> recno;
  if (rt::WorkArea* row = requestRow()) recno = row->recno();
  go();
  reloadFilters(recno);
}

bool crossTab() { return beginsWith(trimmed(RequestValues().text("rq_reqtype")), "Cross"); }

// Whether the request holds anything worth keeping: data items, and for a cross-tab every slot chosen
// (the value slot may stay unchosen for a count).
bool hasContent() {
  RequestValues v;
  if (v.number("fld_cnt") <= 0) return false;
  if (!crossTab()) return true;
  const std::string choose = trimmed(word("lb_xtbchval", "Choose a Value"));
  // A key that is not text counts as chosen; only the prompt word itself, trimmed, marks a slot as
  // unchosen.
  auto unchosen = [&](size_t slot) {
    const Value key = v.element("fld_key", slot);
    return key.isText() && trimmed(key.asString()) == choose;
  };
  if (unchosen(1) || unchosen(2)) return false;
  return !unchosen(3) || beginsWith(trimmed(v.text("fld_agtype")), "Count");
}

// The data-item table's filter back to the preference set's item filter (none when it is empty). The
// filter is stored text: it may read the table, never change anything.
void resetItemFilter() {
  rt::Session& s = rt::session();
  rt::WorkArea* items = s.find("Rpt_Ditem");
  if (!items || !items->used()) return;
  const std::string filter = trimmed(shell::textSetting("pf_fltitm"));
  if (filter.empty()) {
    items->setFilter(rt::Condition{});
    return;
  }
  try {
    // The lambda keeps its own copy of the compiled expression, so the filter does not depend on
    // this function's locals. A text that fails to compile is reported and leaves the former
    // filter in place.
    rt::Expr e = rt::Expr::compilePure(filter);
    items->setFilter(rt::Condition{filter, [e] { return e.test(); }});
  } catch (const rt::Error& e) {
    tellStop(e.message());
  }
}

// The custom-layout question: true to go on.
bool keepCustomLayout() {
  RequestValues v;
  const std::string type = trimmed(v.text("out_type"));
  if (!(beginsWith(type, "Report") || beginsWith(type, "Label")) || trimmed(v.text("out_frx")).empty())
    return true;
  shell::msgsvcverify(kCustomLayout, "Continue;Explain;Cancel",
                      "You have chosen to use a foreign (custom) layout for this %C1% output.|Changes made "
                      "here may not show in that layout.",
                      "EXCLAM.BMP");
  for (;;) {
    const Value answer = shell::msgsvc(Value::text(std::string(kCustomLayout)), Value::text(type));
    // 3 stands for Cancel and is the default, so an unknown answer stops the action. The service
    // may answer with a button number or its caption: both 2 and "Explain" show the help and ask
    // again.
    int n = 3;
    if (answer.isNumeric()) {
      n = static_cast<int>(answer.asNumber());
    } else if (answer.isText()) {
      const std::string a = upper(trimmed(answer.asString()));
      n = a == "CONTINUE" ? 1 : a == "EXPLAIN" ? 2 : 3;
    }
    if (n == 1) return true;
    if (n != 2) return false;
    shell::vxexplan(kCustomLayoutHelp);
  }
}

// Only informs: the answer is ignored and edt_button goes on with the verb.
void storedSqlNotice() {
  if (trimmed(RequestValues().text("out_sql")).empty()) return;
  shell::msgsvcverify(kStoredSql, "OK",
                      "There is stored SQL for this %C1%: it runs instead of the generated query, so changes "
                      "made here take effect only when the stored SQL is changed or removed.",
                      "INFO.BMP");
  shell::msgsvc(Value::text(std::string(kStoredSql)), Value::text(word("lb_request", "Request")));
}

void refuse(std::string_view key, std::string_view text) {
  shell::msgsvcverify(key, "OK", text, "STOP.BMP");
  shell::msgsvc(Value::text(std::string(key)));
}

void cancel() {
  RequestValues v;
  if (hasContent()) {
    // With rq_wizard on, the editing is abandoned without a question.
    bool end = shell::flagSetting("rq_wizard");
    if (!end) {
      shell::msgsvcverify(kAbandon, "YN", "Are you sure you want to abandon the changes to the %C1% %C2%?");
      end = answeredTrue(shell::msgsvc(
          Value::text(std::string(kAbandon)),
          Value::text(word("lb_request", "Request") + "~" + trimmed(v.text("rq_name")))));
    }
    // A "no" leaves ed_done and the lock as they are, so the editing goes on; the item filter and
    // the selected table are still reset below.
    if (end) {
      v.setFlag("ed_done", true);
      releaseRequestLock();
    }
  } else {
    v.setFlag("ed_done", true);
  }
  resetItemFilter();
  selectRequestTable();
}

void toManager() {
  RequestValues v;
  if (hasContent() && v.flag("ed_change")) {
    // A save that fails or is cancelled keeps the editing open, so that the changes are not lost.
    if (!shell::flagSetting("rq_reqmgr") || save()) v.setFlag("ed_done", true);
  } else {
    v.setFlag("ed_done", true);
    releaseRequestLock();
  }
  resetItemFilter();
}

bool labels() { return beginsWith(trimmed(RequestValues().text("rq_reqtype")), "Label"); }

}  // namespace

// Shows the text directly in a host message box, not through the message service, so it needs no
// message key.
void tellStop(const std::string& text) {
  rt::MessageRequest box;
  box.title = shell::textSetting("vx_title", "Kelvane!");
  box.text = text;
  box.icon = rt::Icon::Stop;
  rt::current().host().messageBox(box);
}

bool optbtn_val(std::string_view btn_text) {
  ManagerState::setEdOptbtn(btn_text);
  return true;
}

void edt_button() {
  const std::string verb = upper(trimmed(ManagerState::edOptbtn()));
  if (beginsWith(verb, "WIZARD WELCOME")) return;
  // These are whole-verb tests, while the loop below compares beginnings. "SORT OPTIONS" therefore
  // skips the layout question but still gets the stored SQL notice, and plain "FILTER" gets
  // neither.
  if ((verb == "FIELD" || verb == "SORT" || verb == "CALCULATE") && !keepCustomLayout()) return;
  for (const char* w : {"FIELD", "SORT", "CALCULATE", "FILTER OPTIONS", "JOIN OPTIONS"})
    if (beginsWith(verb, w)) {
      storedSqlNotice();
      break;
    }

  RequestValues v;
  // Because verbs match by their beginning, the longer ones must be tested first: "SORT OPTIONS"
  // before "SORT", "FILTER OPTIONS" before "FILTER". "SAVE" is compared whole, so "SAVE AS"
  // reaches its own branch.
  auto is = [&](std::string_view w) { return beginsWith(verb, w); };
  const bool storedSql = !trimmed(v.text("out_sql")).empty();
  if (is("FIELD") || is("DATA ITEM")) {
    if (labels())
      page("VXLBLFLD", "The Label Fields window");
    else
      page("VXREQFLD", "The Data Items window");
  } else if (is("SORT OPTIONS")) {
    if (shell::flagSetting("pf_grpopt") || shell::flagSetting("pf_brkopt") || fullLevel())
      page("VXREQCAL", "The Calculation Options window");
    else
      refuse(kNoGroupRights, "You do not have access to the grouping options.");
  } else if (is("FILTER OPTIONS")) {
    page("VXFLTOPT", "The Filter Options window");
  } else if (is("JOIN OPTIONS")) {
    page("VXOJOPTS", "The join options window");
  } else if (is("FILTER")) {
    page("VXREQFLT", "The filter editor");
  } else if (is("SORT")) {
    page("VXREQSRT", "The Sort Options window");
  } else if (is("OUTPUT")) {
    output::vxrptype();
  } else if (is("SQL") && storedSql) {
    // The stored SQL is read inside the lambda, after the save has gone through. Without stored
    // SQL the same verb falls to the branch that calls runVerb.
    saveThen([] {
      page("VXEDTSQL", "The SQL window",
           {arg(Value::text(RequestValues().text("out_sql"))), arg(Value::logical(false))});
    });
  } else if (is("RUN") || is("PREVIEW")) {
    saveThen([&] { managerVerb(verb); });
  } else if (is("COUNT") || is("SQL")) {
    saveThen([&] { runVerb(verb); });
  } else if (verb == "SAVE") {
    save();
  } else if (is("SAVE AS")) {
    save("AS");
  } else if (is("CANCEL")) {
    cancel();
  } else if (is("EDIT DATA ITEMS")) {
    if (shell::flagSetting("pf_ditemok") || fullLevel())
      plat::runAdminProgram("EDIT DATA ITEMS");
    else
      refuse(kNoItemRights, "You do not have access to edit the data items.");
  } else if (is("DONE")) {
    // Ends the editing with no save and no question.
    v.setFlag("ed_done", true);
    releaseRequestLock();
    selectRequestTable();
  } else if (is("REQMGR")) {
    toManager();
  }
}

// Answers the trimmed key of slot 1, or empty text when that key is not text. For a cross-tab with
// xtb_valfocus on, the text of gccalcfld is answered instead.
std::string xtb_ditem() {
  RequestValues v;
  const Value first = v.element("fld_key", 1);
  const std::string key = first.isText() ? trimmed(first.asString()) : std::string();
  if (crossTab() && shell::flagSetting("xtb_valfocus")) return trimmed(shell::textSetting("gccalcfld"));
  return key;
}

void fnHideMe() {}

}  // namespace editor
