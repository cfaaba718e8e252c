/*
 * Carries out the commands of the request manager, given as verbs that are told apart by how they
 * begin. rq_buttons runs a verb through step, which checks the user's right where one is needed
 * and calls the routine for it; a new verb left in ManagerState's optbtn runs next, and when
 * nothing new is pending control goes back down the chain. Outcomes travel through ManagerState's
 * restart and done flags and through named settings, and several routines work on the current row
 * of Rpt_Rqst. runPendingVerb wraps this for a window, keeping and restoring that table's order.
 */
#include "reqmgr/dispatcher.h"

#include <vector>

#include "model/preferences.h"
#include "model/requestgroups.h"
#include "platform/adminprogram.h"
#include "query/runservices.h"
#include "reqmgr/itemfilter.h"
#include "reqmgr/rqdelete.h"
#include "reqmgr/runverbs.h"
#include "reqmgr/state.h"
#include "run/vxreqrun.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/index/indexes.h"
#include "runtime/table/order.h"
#include "shell/hooks.h"
#include "shell/lists.h"
#include "shell/memvars.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/prompts.h"
#include "shell/text.h"
#include "shell/values.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;
using shell::text::upper;

constexpr std::string_view kInUse = "Someone else is using this  %C";
constexpr std::string_view kOldFeature = "Old Feature Notify";
constexpr std::string_view kNeedRequest = "Need a request for Filter String";
constexpr std::string_view kExitAsk = "Are you sure you want to exit ";

bool begins(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

// Verbs are compared in this form, so " run " and "RUN" are the same verb; the prefixes tested
// with begins must therefore be written in upper case.
std::string normal(std::string_view verb) { return upper(trimAll(verb)); }

bool fullAccess() { return shell::fullAccessLevel(); }

// Modifications are locked for this user by the preference set.
bool modifyLocked() { return !fullAccess() && shell::flagSetting("pf_lockmod"); }

// With logons in use, only designers and administrators edit and create requests.
bool designer() {
  if (fullAccess() || !shell::flagSetting("pg_uselogin")) return true;
  return shell::flagSetting("lg_design") || shell::flagSetting("lg_admin");
}

// Answers false every time, so a check can end in return refuse(...) and both tell the user and
// fail the verb.
bool refuse(std::string_view why) {
  rt::MessageRequest box;
  box.title = shell::textSetting("vx_title", "Kelvane!");
  box.text = std::string(why);
  box.icon = rt::Icon::Stop;
  rt::current().host().messageBox(box);
  return false;
}

// The box appears only when the right is missing, because || stops at a true fullAccess().
bool mayAdminister() { return fullAccess() || refuse("You do not have access to this command"); }
bool mayDesign() {
  if (modifyLocked() || !designer()) return refuse("You do not have access to change requests");
  return true;
}

rt::CallArg arg(rt::Value v) { return rt::CallArg{std::move(v), nullptr, {}}; }

// Calls a routine that a folder above this one registers by name; false (after saying so) when it is
// not there, or when it answers false.
bool callNamed(std::string_view name, std::vector<rt::CallArg> args = {}) {
  const rt::FunctionInfo* fn = rt::functions().find(name);
  if (!fn) return query::notAvailable(name);
  // An answer that is not a logical counts as success; a routine has to return false itself to
  // fail the verb.
  const rt::Value answer = fn->fn(args);
  return answer.type() != rt::Type::Logical || answer.asLogical();
}

// Null at the end of the table too, so a caller that gets a pointer can read the row's fields at
// once.
rt::WorkArea* requestTable() {
  rt::WorkArea* a = rt::session().find("Rpt_Rqst");
  return a && a->used() && !a->eof() ? a : nullptr;
}

void callMethod(const rt::Value& object, std::string_view method) {
  if (object.type() != rt::Type::Object || object.isNull() || !object.asObject()) return;
  rt::Value ignored;
  object.asObject()->callMethod(method, {}, ignored);
}

// Raises the flags but never lowers them: passing false leaves a flag as an earlier step set it.
void endWith(bool restart, bool done) {
  if (restart) ManagerState::setRestart(true);
  if (done) ManagerState::setDone(true);
}

// The stored SQL of the request: the out_sql column of the selected table's current row, or the current
// value out_sql when the selected table has no such column.
std::string storedSql() {
  rt::WorkArea& area = rt::session().current();
  if (area.used()) {
    try {
      area.field("out_sql");
      // At the end of the table the answer is empty and the setting is not consulted; step then
      // leaves an SQL verb to the run verbs.
      return area.eof() ? std::string() : std::string(trimAll(area.get("out_sql").asString()));
    } catch (const rt::Error&) {
    }
  }
  return std::string(trimAll(shell::textSetting("out_sql")));
}

// The stand-alone filter builder: the first request row, made blank, with its filter group only.
bool filterBuilder() {
  rt::WorkArea* area = rt::session().find("Rpt_Rqst");
  if (area && area->used()) area->goTop();
  if (!area || !area->used() || area->eof()) {
    shell::msgsvcverify(kNeedRequest, "OK", "Need a %C1% for Filter String");
    shell::msgsvc(rt::Value::text(std::string(kNeedRequest)), rt::Value::text(shell::textSetting("lb_request", "Request")));
    return false;
  }
  bool modelChecked = false;
  int items = 0;
  selectInModel(std::string(trimAll(area->get("rq_name").asString())), modelChecked, items);
  rt::session().select(area->number());
  // The order matters: the row is laid out as blank variables, old flt_ variables are dropped, and
  // only then is the group read from rq_fltvars. A later release would also drop the flt_ names
  // the group brings in.
  area->scatterToNames({}, false, true);
  rt::current().names().releaseLike("flt_*");
  model::readGroup(area->get("rq_fltvars").asString());
  shell::Adj_FltVars();
  for (const char* count : {"flt_cnt", "fld_cnt", "srt_cnt", "cal_cnt"}) shell::setSetting(count, rt::Value::number(0), false);
  shell::setSetting("flt_advmsg", rt::Value::text(""), false);
  const bool ran = requestRun() ? requestRun()("RUN") : run::vxreqrun("RUN");
  rt::session().select(area->number());
  return ran;
}

// True for a row whose action is exactly FILTER STRING and that names no request; with a request
// the verb takes the ordinary run path in step.
bool filterStringRow() {
  rt::WorkArea* batch = rt::session().find("VX_Batch");
  if (!batch || !batch->used() || batch->eof()) return false;
  return normal(batch->get("action").asString()) == "FILTER STRING" &&
         trimAll(batch->get("request").asString()).empty();
}

// Copies the current row's SQL and name into settings, locks the row if it can, and hands VXEDTSQL
// the text and a flag. The flag is true when there is a row but no lock on it, because lockOnce
// failed or the table has no out_sql column; with no row at all it is false.
bool sqlWindow() {
  rt::WorkArea& area = rt::session().current();
  const bool row = area.used() && !area.eof();
  bool locked = false;
  if (row) {
    try {
      area.field("out_sql");
      shell::setSetting("out_sql", area.get("out_sql"), false);
      shell::setSetting("rq_name", area.get("rq_name"), false);
      locked = lockOnce(area);
    } catch (const rt::Error&) {
    }
  }
  const bool ok = callNamed("VXEDTSQL", {arg(rt::Value::text(shell::textSetting("out_sql"))),
                                         arg(rt::Value::logical(!locked && row))});
  if (locked) area.unlock(area.recno());
  return ok;
}

bool editRequest() {
  if (!mayDesign()) return false;
  rt::WorkArea* area = requestTable();
  if (!area) return false;
  // One quick try for the lock comes first; vxnetrlk, with its wait count, is called only if that
  // fails. The row is still locked when VXREQEDT starts.
  if (!lockOnce(*area) &&
      !shell::vxnetrlk(shell::waitCount(), std::to_string(area->recno()), area->alias()))
    return false;
  return callNamed("VXREQEDT");
}

bool deleteRequest() {
  rt::WorkArea* area = requestTable();
  if (!area) return false;
  if (!mayDeleteRequest(trimAll(area->get("rq_user").asString()))) {
    rq_delete();  // refuses and says why
    return false;
  }
  if (!lockOnce(*area)) {
    shell::msgsvcverify(kInUse, "OK", "Someone else is using this %C1%. Please try again later.", "STOP.BMP");
    shell::msgsvc(rt::Value::text(std::string(kInUse)), rt::Value::text(shell::textSetting("lb_request", "Request")));
    return false;
  }
  // Taken before rq_delete, so the row that was locked is the one unlocked even if the table
  // stands elsewhere afterwards.
  const uint32_t row = area->recno();
  rq_delete();
  area->unlock(row);
  return true;
}

bool exitManager() {
  // Only Esc without pg_exitok asks first; any other way out ends at once. Answering no returns
  // true without setting done: the verb has succeeded and the manager stays open.
  if (rt::current().host().lastKey() == rt::key::Esc && !shell::flagSetting("pg_exitok")) {
    shell::msgsvcverify(kExitAsk, "YN", "Are you sure you want to exit %C1%?", "qmark.bmp");
    const rt::Value answer = shell::msgsvc(rt::Value::text(std::string(kExitAsk)),
                                           rt::Value::text(shell::textSetting("vx_title", "Kelvane!")));
    const bool yes = answer.type() == rt::Type::Logical ? answer.asLogical()
                     : answer.isText()                  ? normal(answer.asString()) == "YES"
                                                        : answer.isNumeric() && answer.asNumber() == 6;
    if (!yes) return true;
  }
  ManagerState::setDone(true);
  shell::setSetting("vx_exit", rt::Value::text("EXIT"));
  return true;
}

bool newRequest(std::string_view type) {
  if (!mayDesign()) return false;
  ManagerState::setPntab(1);
  // An empty type calls the routine with no argument at all rather than with an empty text.
  if (type.empty()) return callNamed("VXREQNEW");
  return callNamed("VXREQNEW", {arg(rt::Value::text(std::string(type)))});
}

bool preferenceSets() {
  // False from vxpkpref leaves the window open and still counts as success. True raises both
  // flags, which the driver reads together as a request to start over.
  if (!model::vxpkpref({}, false, true)) return true;
  endWith(true, true);
  callMethod(ManagerState::window(), "Release");
  return true;
}

bool oldFeature(std::string_view which) {
  shell::msgsvcverify(kOldFeature, "OK",
                      "A call has been made to an older %C1% feature that has been replaced by newer functionality. "
                      "Please refer to the help file to update your calls.");
  shell::msgsvc(rt::Value::text(std::string(kOldFeature)), rt::Value::text(std::string(which)));
  return true;
}

// One step: the first entry of the verb table that the verb begins with. True when it succeeded.
bool step(const std::string& verb) {
  // The current batch row decides before the verb does: while it is a FILTER STRING row without a
  // request, whatever verb arrives here runs the filter builder.
  if (filterStringRow()) return filterBuilder();
  // With no stored SQL the verb falls through to the run verbs below.
  if (begins(verb, "SQL") && !storedSql().empty()) return sqlWindow();
  // For a request whose type begins BATCH, RUN reads the group in rq_fldvars and succeeds without
  // reaching the run step.
  if (begins(verb, "RUN")) {
    rt::WorkArea* area = requestTable();
    if (area && begins(normal(area->get("rq_reqtype").asString()), "BATCH")) {
      model::readGroup(area->get("rq_fldvars").asString());
      return true;
    }
  }
  for (std::string_view run : {"RUN", "PREVIEW", "COUNT", "SQL", "FILTER STRING", "JOB FETCH"})
    if (begins(verb, run)) {
      return (runVerbStep() ? runVerbStep()(verb) : runVerb(verb)) == kDone;
    }
  // Must be tested before EDIT, which is a prefix of it and would take it for a request edit. The
  // views are reloaded whether or not the program succeeded.
  if (begins(verb, "EDIT DATA ITEMS")) {
    if (!mayAdminister()) return false;
    const bool ok = plat::runAdminProgram("REQUEST DATA ITEMS");
    ManagerState::setViewLoad("Need Reload");
    ManagerState::loadViews();
    return ok;
  }
  if (begins(verb, "UPGRADE")) {
    if (!mayAdminister()) return false;
    // Cleared first, so a true value after the program returns was set during this call.
    shell::setSetting("plupdated", rt::Value::logical(false), false);
    if (!plat::runAdminProgram("UPGRADE")) return false;
    // After an update done is raised in either case, restart only if vxpkpref answers true.
    if (shell::flagSetting("plupdated")) endWith(model::vxpkpref({}, false, true), true);
    return true;
  }
  if (begins(verb, "REINDEX")) return mayAdminister() && callNamed("VXREINDX");
  if (begins(verb, "USERMGR")) return mayAdminister() && plat::runAdminProgram("USER PROFILE MANAGER");
  if (begins(verb, "EDIT") || begins(verb, "SAVEAS")) return editRequest();
  if (begins(verb, "UPDATE")) {
    if (!mayAdminister()) return false;
    // The flags go up before the call, so the manager ends and starts over even if the routine is
    // missing or fails.
    endWith(true, true);
    return callNamed("VXUPDATE");
  }
  struct Kind {
    std::string_view verb, type;
  };
  // The longer verbs must come before plain NEW, their common prefix: NEWLABEL gives the type
  // LABELS, while "NEW..." matches none of these and goes on with no type.
  for (Kind k : {Kind{"NEWDETAIL", "DETAIL"}, Kind{"NEWSUMMARY", "SUMMARY"}, Kind{"NEWCROSSTAB", "XTAB"},
                 Kind{"NEWLABEL", "LABELS"}})
    if (begins(verb, k.verb)) return newRequest(k.type);
  if (begins(verb, "NEW")) return newRequest({});
  if (begins(verb, "DELETE")) return deleteRequest();
  if (begins(verb, "EXIT")) return exitManager();
  if (begins(verb, "UTILITIES")) {
    if (!mayAdminister()) return false;
    endWith(true, true);
    return plat::runAdminProgram(std::string_view());
  }
  if (begins(verb, "PREFERENCE SETS")) return preferenceSets();
  if (begins(verb, "IMPORT")) return oldFeature("Import");
  if (begins(verb, "EXPORT")) return oldFeature("Export");
  if (begins(verb, "ABOUT KELVANE!")) {
    shell::vxabouts();
    return true;
  }
  if (begins(verb, "SETUP WIZARD")) {
    if (!mayAdminister()) return false;
    ManagerState::setRestart(true);
    return plat::runAdminProgram("SETUP WIZARD");
  }
  if (begins(verb, "BATCH BUILDER") || begins(verb, "BATCHRUN")) {
    callMethod(ManagerState::window(), "Release");
    ManagerState::setRestart(true);
    return true;
  }
  if (begins(verb, "JOB QUE")) {
    shell::vxjobque();
    return true;
  }
  // The information row of a batch is skipped on purpose; anything else is a verb nobody knows.
  return begins(verb, "INFO");
}

}  // namespace

// The hook is a function-local static, built on first use, so another file's start-up code can
// already assign it. While it is empty step calls runVerb instead.
std::function<std::string(std::string_view verb)>& runVerbStep() {
  static std::function<std::string(std::string_view)> step;
  return step;
}

bool modificationLocked() { return modifyLocked(); }

void runPendingVerb(const std::function<std::string(std::string_view verb)>& buttons) {
  rt::Session& s = rt::session();
  auto requests = [&s]() -> rt::WorkArea* {
    rt::WorkArea* a = s.find("Rpt_Rqst");
    return a && a->used() ? a : nullptr;
  };
  rt::WorkArea* r = requests();
  if (r && s.selected() == r->number()) {
    ManagerState::setOrder(r->order().name());
    rt::setOrder(*r, "rq_name");
  }
  // A copy is needed, since rq_buttons overwrites the stored verb while it works.
  const std::string verb = ManagerState::optbtn();
  if (!trimAll(verb).empty()) {
    buttons(verb);
    ManagerState::setOptbtn({});
  }
  ResetDIFlt();
  // Looked up again because the verb may have closed or reopened the table, which would leave the
  // earlier pointer stale.
  if ((r = requests())) {
    s.select(r->number());
    if (upper(r->order().name()) != upper(ManagerState::order())) rt::setOrder(*r, ManagerState::order());
  }
  ManagerState::setRestart(false);
}

// The test ignores case and outer spaces, but the verb is stored as it was given. EDIT DATA ITEMS
// begins with EDIT and is refused as well.
bool optbtn_val(std::string_view verb) {
  if (begins(normal(verb), "EDIT") && modifyLocked()) {
    rt::current().host().beep();
    return false;
  }
  ManagerState::setOptbtn(verb);
  return true;
}

std::string rq_buttons(std::string_view given) {
  // Once done is set, further verbs are answered with Done and nothing is carried out.
  if (ManagerState::done()) return std::string(kDone);
  rt::Session& session = rt::session();
  const int area = session.selected();
  std::string verb = normal(given);

  if (begins(verb, "RUN") || begins(verb, "PREVIEW") || begins(verb, "EDIT") || begins(verb, "NEW..."))
    callMethod(ManagerState::window(), "Hide");

  std::vector<std::string> stack;
  stack.reserve(20);
  stack.push_back(verb);
  // The number of verbs still open in the chain: stack[pointer - 1] is the current one, and
  // entries above it are left over from finished verbs.
  size_t pointer = 1;
  ManagerState::setOptbtn(verb);
  std::string result(kDone);
  std::string last = verb;
  endChain(false);
  while (!verb.empty()) {
    result = step(verb) ? std::string(kDone) : std::string(kUnsuccessful);
    if (chainEnded()) {
      // The request is not there to run: nothing further of this chain is carried out.
      endChain(false);
      ManagerState::setOptbtn({});
      ManagerState::setEdOptbtn({});
      break;
    }
    const std::string pending = normal(ManagerState::optbtn());
    // Nothing new was asked for when the pending verb is empty or is a prefix of the last one, so
    // that verb is finished. For example NEW leaves EDIT pending: EDIT is pushed and run, still
    // finds EDIT pending, and the chain goes back to NEW.
    if (pending.empty() || begins(last, pending)) {
      if (--pointer == 0) {
        ManagerState::setOptbtn({});
        ManagerState::setEdOptbtn({});
        break;
      }
      verb = stack[pointer - 1];
      // Going back to a PREVIEW or RUN ends the loop instead of running it a second time. Going
      // back to a NEW verb continues as EDIT, so the request is not created twice.
      if (begins(verb, "PREVIEW") || begins(verb, "RUN")) verb.clear();
      else if (begins(verb, "NEW")) verb = "EDIT";
      ManagerState::setOptbtn(verb);
    } else {
      if (stack.size() == stack.capacity()) stack.reserve(stack.capacity() + 10);
      // Drops the entries of verbs already finished, so the new verb lands directly above the
      // current one.
      stack.resize(pointer);
      stack.push_back(pending);
      ++pointer;
      verb = pending;
    }
    last = verb;
  }
  // Verbs select other tables freely; the caller gets back the work area it had selected.
  session.select(area);
  return result;
}

}  // namespace reqmgr
