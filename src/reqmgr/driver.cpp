/*
 * Runs the request manager from its command table VX_Batch. vxreqmgr opens the dictionary tables,
 * then Walk visits the rows: a REQUEST or BATCH BUILDER row goes to windowLoop, other rows to
 * unattended, and both pass their verbs to rq_buttons. A window may hand over a batch of its own,
 * which is spliced into the walk as TEMP rows and deleted again at the end. ManagerState carries
 * the flags of the run, while DriverResume holds the row to start from on the next pass and
 * whether a row failed. On the way out vx_done tells a finished run from one that wants a restart.
 */
#include "reqmgr/driver.h"

#include <string>
#include <vector>

#include "maintenance/reindex.h"
#include "model/vxapplication.h"
#include "query/runservices.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/itemfilter.h"
#include "reqmgr/state.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/environment.h"
#include "shell/libraries.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/newobj.h"
#include "shell/openfl.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vxbatch.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;
using shell::text::upper;

// Message keys, down to kNotFound: msgsvcverify gets the key with its buttons and text, and say
// then uses the same key, so the two calls must agree. The last two are texts for a row's error
// column.
constexpr std::string_view kNoItems = "Warning: There are no Data Ite";
constexpr std::string_view kNoReqMan = "Could Not Load ReqMan";
constexpr std::string_view kContinue = "Continue processing Batch?";
constexpr std::string_view kNeedsRequest = "Action requires Request";
constexpr std::string_view kNoPrefSet = "Srv:Could not load Pref";
constexpr std::string_view kRunRest = " %C1% |Do you want run the res";
constexpr std::string_view kNotFound = "Could not find %C1% ";
constexpr std::string_view kNotFoundError = "Could not find request";
constexpr std::string_view kDidNotRun = "Did not run";

rt::Session& session() { return rt::session(); }
rt::Names& names() { return rt::current().names(); }
std::string val(std::string_view name) { return shell::textSetting(name); }
bool fullAccess() { return trimAll(val("vx_seclvl")) == "*"; }
std::string requestWord() { return shell::textSetting("lb_request", "Request"); }

rt::WorkArea* opened(std::string_view alias) {
  rt::WorkArea* a = session().find(alias);
  return a && a->used() ? a : nullptr;
}

// Accepts the three forms an answer can take: a logical, the text YES in any case, or the number
// 6. Anything else is a no.
bool yes(const rt::Value& answer) {
  if (answer.type() == rt::Type::Logical) return answer.asLogical();
  if (answer.isText()) return upper(trimAll(answer.asString())) == "YES";
  return answer.isNumeric() && answer.asNumber() == 6;
}

// Several values travel in one string parted by "~": action + "~" + requestWord() fills %C1% and
// %C2%.
rt::Value say(std::string_view key, std::string_view values = {}) {
  return shell::msgsvc(rt::Value::text(std::string(key)), rt::Value::text(std::string(values)));
}

// The run leaves this true when it has finished and false when it ends in order to be restarted.
void setDone(bool on) { shell::setSetting("vx_done", rt::Value::logical(on), false); }

// The six dictionary tables, in their order.
struct Dictionary {
  const char* display;
  const char* alias;
  // The file and filter columns hold names of settings, not paths or conditions; openDictionary
  // reads the settings at the time of opening.
  const char* file;
  const char* filter;
  const char* order;
  const char* first;
  const char* newest;
};
constexpr Dictionary kDictionary[] = {
    {"Data Item", "Rpt_Ditem", "pf_ditemfl", "pf_fltitm", "rdi_name", "RDI_NAME", "RDI_SYSTEM"},
    {"Relationship", "Rpt_Join", "pf_joinfl", "pf_fltjoi", "Join", "ALIAS1", "ALIAS2KEY"},
    {"Request", "Rpt_Rqst", "pf_rqstfl", "pf_fltreq", "rq_name", "RQ_NAME", "OUT_GSTYLE"},
    {"Label Layouts", "VX_LABELS", "pg_labelfl", "pg_fltlabel", "name", "TYPE", "CSPACEBTWN"},
    {"Request Groups", "REQ_TREE", "pf_groupfl", "pf_fltgrp", "", "GRP_NAME", "GRP_CKEY"},
    {"Rpt Style", "Rpt_Style", "pf_stylfl", "pf_fltstyl", "style_name", "STYLE_NAME", "VER3X"},
};

// Stops at the first table that fails; the ones before it stay open.
bool openDictionary() {
  for (const Dictionary& d : kDictionary) {
    const std::string filter = val(d.filter);
    shell::OpenFlOptions o;
    o.filter = filter;
    o.order = d.order;
    o.firstField = d.first;
    o.newField = d.newest;
    if (!shell::vxopenfl(d.display, d.alias, val(d.file), o)) return false;
  }
  return true;
}

// A table failed to open: a user with full access may have them repaired; the program ends either way.
void offerRepair() {
  setDone(true);
  if (!fullAccess()) {
    shell::msgsvcverify("Tables need repair", "OK",
                        "The tables of this report set could not be opened. An administrator must repair them.",
                        "STOP.BMP");
    say("Tables need repair");
    return;
  }
  rt::MessageRequest box;
  box.text = "Do you want to attempt to fix this?";
  box.title = "Kelvane! Setup Recovery";
  box.buttons = rt::Buttons::YesNo;
  box.defaultButton = 2;
  box.icon = rt::Icon::Question;
  // Only the first button goes on, and the second is the default, so the repair needs a deliberate
  // choice.
  if (rt::current().host().messageBox(box).button != 1) return;
  if (const rt::FunctionInfo* update = rt::functions().find("VXUPDATE")) {
    std::vector<rt::CallArg> none;
    update->fn(none);
  } else {
    query::notAvailable("The table upgrade");
  }
  // The preference table may not be open at this point, so it is opened before indexing, from
  // VXPREFER.DBF when vx_preffl is empty. The indexing runs even if no update routine was found.
  if (!opened("VXPREFER")) {
    shell::NetUseOptions o;
    o.alias = "VXPREFER";
    o.wait = shell::waitCount();
    session().select(0);
    shell::vxnetuse(val("vx_preffl").empty() ? "VXPREFER.DBF" : val("vx_preffl"), o);
  }
  maintenance::vxindex("ALL", true, false, true);
}

// The window class's stand-in until the window's own code registers rmxreqmgr: it closes at once with
// no pending verb, so a request-manager row ends the manager.
class StandInWindow : public rt::Object {
 public:
  std::string className() const override { return "rmxreqmgr"; }
  bool getProperty(std::string_view, rt::Value&) const override { return false; }
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<rt::Value>&, rt::Value& result) override {
    // Show is the one method with an effect: it sets done, which ends windowLoop. Other methods,
    // such as the Release sent by releaseWindow, just answer true.
    if (upper(name) == "SHOW") ManagerState::setDone(true);
    result = rt::Value::logical(true);
    return true;
  }
};

const bool standInRegistered = [] {
  if (!shell::classes().findIn("rmxreqmgr", "RMXLIB"))
    shell::classes().add("rmxreqmgr", "RMXLIB", [](shell::ObjectArgs&) { return std::make_shared<StandInWindow>(); });
  return true;
}();

void callMethod(const rt::Value& object, std::string_view method, std::vector<rt::Value> args = {}) {
  if (object.type() != rt::Type::Object || object.isNull() || !object.asObject()) return;
  rt::Value ignored;
  object.asObject()->callMethod(method, args, ignored);
}

// The stored value becomes a null object, which callMethod ignores, so releasing twice does no
// harm.
void releaseWindow() {
  callMethod(ManagerState::window(), "Release");
  ManagerState::setWindow(rt::Value::null(rt::Type::Object));
}

// The walk over the command table: the record numbers in walking order, so that steps put behind the
// current row come next.
class Walk {
 public:
  // Takes the record numbers once, under the filter in force at that moment. Rows appended later
  // are not visited unless insertAfterCurrent puts them in.
  explicit Walk(rt::WorkArea& batch) : batch_(batch) {
    for (batch.goTop(); !batch.eof(); batch.skip()) rows_.push_back(batch.recno());
  }
  // Must have returned true before the methods that use the current row are called, since i_
  // starts before the first row and ends past the last.
  bool next() {
    if (++i_ >= rows_.size()) return false;
    batch_.goTo(rows_[i_]);
    return true;
  }
  // With the row at index 3, i_ becomes 2 and next() moves to 3. If the row is not in the list i_
  // stays as it was and the walk begins at the first row.
  void startAt(uint32_t row) {
    for (size_t k = 0; k < rows_.size(); ++k)
      if (rows_[k] == row) i_ = k - 1;  // next() then lands on it (wraps to 0 from the start)
  }
  // Rows appended to the table that the walk visits right after the current one; the current row comes
  // again after them.
  void insertAfterCurrent(std::vector<uint32_t> added) {
    // With rows 5, 6 standing on 5, adding 9 and 10 gives 5, 9, 10, 5, 6: the steps run, then the
    // window row 5 comes round again, then 6.
    added.push_back(rows_[i_]);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i_ + 1), added.begin(), added.end());
  }
  // The request the window was on when it handed a batch over: the next window opens on it again.
  std::string returnTo;
  // Skips the remaining batch steps (rows marked TEMP) after the current row.
  void skipSteps() {
    // Looks one row ahead and stops before the first row that is not TEMP, so next() lands on that
    // one. In 5, 9, 10, 5, 6 with 9 and 10 TEMP, a call on 9 moves to 10 and next() gives 5.
    while (i_ + 1 < rows_.size()) {
      batch_.goTo(rows_[i_ + 1]);
      if (upper(trimAll(batch_.get("system").asString())) != "TEMP") break;
      ++i_;
    }
    batch_.goTo(rows_[i_]);
  }
  // Whether a regular row other than a request-manager row follows the current one.
  bool regularRowFollows() {
    // The search moves the table's record pointer, so the current row is put back before
    // returning.
    const uint32_t here = rows_[i_];
    bool found = false;
    for (size_t k = i_ + 1; k < rows_.size() && !found; ++k) {
      batch_.goTo(rows_[k]);
      found = trimAll(batch_.get("system").asString()).empty() &&
              !upper(trimAll(batch_.get("action").asString())).starts_with("REQUEST");
    }
    batch_.goTo(here);
    return found;
  }
  // Upper-case action of the following row, empty on the last one; the table stays on the current
  // row.
  std::string nextAction() {
    if (i_ + 1 >= rows_.size()) return {};
    const uint32_t here = rows_[i_];
    batch_.goTo(rows_[i_ + 1]);
    std::string a = upper(trimAll(batch_.get("action").asString()));
    batch_.goTo(here);
    return a;
  }

 private:
  rt::WorkArea& batch_;
  std::vector<uint32_t> rows_;
  size_t i_ = static_cast<size_t>(-1);
};

// A column the table does not have reads as empty, just like a blank one, so callers need not
// check which columns exist.
std::string rowText(rt::WorkArea& batch, std::string_view field) {
  return batch.table().fieldIndex(field) < 0 ? std::string() : std::string(trimAll(batch.get(field).asString()));
}

// The batch table is selected for UpdBatch and the former selection put back, so a caller keeps
// its own table.
void rowError(rt::WorkArea& batch, std::string_view text) {
  const int former = session().selected();
  session().select(batch.number());
  shell::UpdBatch("error", rt::Value::text(std::string(text)));
  session().select(former);
}

// Copies the handed-over batch VXBatchRun into the command table behind the current row, as TEMP rows.
void insertBatchRun(rt::WorkArea& batch, Walk& walk) {
  rt::WorkArea* run = opened("VXBatchRun");
  if (!run) return;
  const uint32_t here = batch.recno();
  std::vector<uint32_t> added;
  for (run->goTop(); !run->eof(); run->skip()) {
    batch.appendBlank();
    for (const rt::FieldDef& f : run->table().fields()) {
      // Columns the command table lacks are left out, so the two tables need not have the same
      // structure.
      if (batch.table().fieldIndex(f.name) < 0) continue;
      batch.replace(f.name, run->get(f.name));
    }
    // Written after the copied columns, so the mark replaces whatever the handed-over row had in
    // system. The mark is how skipSteps and the final clean-up know these rows.
    batch.replace("system", rt::Value::text("TEMP"));
    added.push_back(batch.recno());
  }
  // windowLoop takes an open VXBatchRun as a new hand-over, so leaving it open would insert the
  // same rows again.
  session().close(run->number());
  batch.goTo(here);
  walk.insertAfterCurrent(std::move(added));
  walk.returnTo = ManagerState::currentRequest();
}

// The window loop of a request-manager row. False when the walk ends.
bool windowLoop(rt::WorkArea& batch, Walk& walk, bool batchBuilder) {
  names().assign("llinbatch", rt::Value::logical(false));
  ManagerState::setOptbtn({});
  if (batchBuilder) ManagerState::setInBatch(true);
  bool shownOnce = false;
  while (!ManagerState::done()) {
    rt::Settings& sets = rt::current().sets();
    // Century is on while the window is made and shown. The old value goes back before every break
    // in that stretch and before a pending verb runs, so verbs see the user's own setting.
    const bool century = sets.century;
    sets.century = true;
    rt::WorkArea* requests = opened("Rpt_Rqst");
    if (!requests) {
      sets.century = century;
      break;
    }
    if (!walk.returnTo.empty()) {
      const std::string name = upper(trimAll(walk.returnTo));
      walk.returnTo.clear();
      // Zero means the table was at its end. When the name is not found the pointer returns to the
      // former row, if there was one.
      const uint32_t here = requests->eof() ? 0 : requests->recno();
      bool found = false;
      for (requests->goTop(); !requests->eof(); requests->skip())
        if (upper(trimAll(requests->get("rq_name").asString())) == name) {
          found = true;
          break;
        }
      if (!found && here) requests->goTo(here);
    }
    // Gives the window the order saved after the previous one. Between windows the table is put in
    // rq_name order, so verbs run by name order without losing the user's choice.
    if (!ManagerState::order().empty()) rt::setOrder(*requests, ManagerState::order());
    ManagerState::setRestart(false);
    ManagerState::setCurrentRequest(requests->eof() ? std::string() : requests->get("rq_name").asString());
    if (!shell::vxsetcls("ADD", "RMXLIB", {}, "KELVANE.APP")) {
      shell::msgsvcverify(kNoReqMan, "Exit", "Kelvane! could not load the Request Manager. Please restart",
                          "STOP.BMP");
      say(kNoReqMan);
      ManagerState::setDone(true);
      setDone(true);
      ManagerState::setRestart(false);
      sets.century = century;
      break;
    }
    // A "BATCH BUILDER" row shows the window once, in batch mode.
    if (batchBuilder && shownOnce) {
      sets.century = century;
      ManagerState::setDone(true);
      break;
    }
    shownOnce = true;
    ManagerState::setInManagerWindow(true);
    // The next window replaces the previous one; letting that one go is not the user closing it.
    const bool doneBefore = ManagerState::done();
    releaseWindow();
    ManagerState::setDone(doneBefore);
    shell::ObjectArgs args{rt::Value::text(ManagerState::currentRequest()), rt::Value::text(ManagerState::folder())};
    rt::Value window;
    try {
      window = shell::vxnewobj("rmxreqmgr", rt::Value::text("RMXLIB|KELVANE.APP"), args);
    } catch (const rt::Error&) {
      window = rt::Value::logical(false);
    }
    if (window.type() == rt::Type::Object && !window.isNull()) {
      ManagerState::setWindow(window);
      // An installed hook takes over showing the window; otherwise the window's own Show method is
      // called.
      if (windowShow())
        windowShow()(window.asObject());
      else
        callMethod(window, "Show", {rt::Value::number(1)});
    } else {
      // No window can be made here (no screen): leaving it is all a person could do.
      ManagerState::setDone(true);
    }
    sets.century = century;
    ManagerState::setInManagerWindow(false);
    if (rt::WorkArea* r = opened("Rpt_Rqst"); r && session().selected() == r->number()) {
      ManagerState::setOrder(r->order().name());
      rt::setOrder(*r, "rq_name");
    }
    // The verb a window leaves behind is carried out after the window has returned, and the loop
    // then opens the next one unless done was set. If done is already set, rq_buttons returns
    // without running the verb.
    const std::string pending = ManagerState::optbtn();
    if (!trimAll(pending).empty()) {
      if (rt::WorkArea* r = opened("Rpt_Rqst")) session().select(r->number());
      rq_buttons(pending);
      ManagerState::setOptbtn({});
    }
    // Leaves the loop without setting done, so the walk goes on with the inserted rows and then
    // comes back to this row, where returnTo finds the request again.
    if (opened("VXBatchRun")) {
      insertBatchRun(batch, walk);
      ResetDIFlt();
      break;
    }
    ResetDIFlt();
  }
  if (shell::flagSetting("llError")) return false;
  // Closing a window ends its own row, not the walk, so done is cleared for the rows that follow.
  // With restart set it is kept, because vxreqmgr starts over only when it sees both flags.
  if (!ManagerState::restart()) ManagerState::setDone(false);
  return true;
}

// The alias selected when the program was called.
std::string callerAlias() {
  const shell::HostSnapshot& snap = rt::current().get<shell::HostSnapshot>();
  for (const shell::SavedTable& t : snap.used)
    if (t.area == snap.selected) return upper(t.alias);
  return {};
}

// Expects the name trimmed and in upper case, and leaves the preference table on the row it was
// on.
bool preferenceSetExists(const std::string& name) {
  rt::WorkArea* prefs = opened("VXPREFER");
  if (!prefs) return false;
  const uint32_t here = prefs->eof() ? 0 : prefs->recno();
  bool found = false;
  for (prefs->goTop(); !prefs->eof() && !found; prefs->skip())
    found = upper(trimAll(prefs->get("pf_name").asString())) == name;
  if (here) prefs->goTo(here);
  return found;
}

// Leaves the table on the row it found, and this matters: unattended then calls rq_buttons, whose
// verbs act on the current row of Rpt_Rqst. Moving the pointer back here would run the wrong
// request.
bool requestExists(const std::string& name) {
  rt::WorkArea* requests = opened("Rpt_Rqst");
  if (!requests) return false;
  rt::setOrder(*requests, "rq_name");
  for (requests->goTop(); !requests->eof(); requests->skip())
    if (upper(trimAll(requests->get("rq_name").asString())) == name) return true;
  return false;
}

// Whether a data item comes from the table of that alias.
bool itemAlias(const std::string& alias) {
  rt::WorkArea* items = opened("Rpt_Ditem");
  if (!items) return false;
  const uint32_t here = items->eof() ? 0 : items->recno();
  bool found = false;
  for (items->goTop(); !items->eof() && !found; items->skip())
    found = upper(trimAll(items->get("rdi_alias1").asString())) == alias ||
            upper(trimAll(items->get("rdi_alias2").asString())) == alias;
  if (here) items->goTo(here);
  return found;
}

// Next goes on with the following row, EndWalk stops the walk, and Restart ends the pass so that
// the same row is tried again under another preference set.
enum class Step { Next, EndWalk, Restart };

// An unattended row.
Step unattended(rt::WorkArea& batch, Walk& walk, DriverResume& resume) {
  // Checks come first, then the verb runs. rowFailed is raised here and never cleared, so one bad
  // row marks the run even when later rows succeed.
  const std::string action = upper(rowText(batch, "action"));
  const std::string request = upper(rowText(batch, "request"));
  auto begins = [&](std::string_view p) { return action.starts_with(p); };
  // FILTER STRING needs a request only when the row names one; without a name it leads to the
  // stand-alone filter builder.
  const bool needsRequest = begins("RUN") || begins("PREVIEW") || begins("EDIT") || begins("SQL") ||
                            begins("COUNT") || (begins("FILTER STRING") && !request.empty());
  if (needsRequest) {
    if (request.empty()) {
      shell::msgsvcverify(kNeedsRequest, "OK", "The action %C1% requires a %C2%.");
      say(kNeedsRequest, action + "~" + requestWord());
      setDone(true);
      return Step::EndWalk;
    }
    const std::string set = upper(rowText(batch, "prefset"));
    if (!set.empty() && set != upper(trimAll(val("pf_name")))) {
      // Switching sets needs full access or pf_pkpref. Otherwise the row gets an error and the
      // walk goes on.
      if (!fullAccess() && !shell::flagSetting("pf_pkpref")) {
        rowError(batch, "This user may not switch to the " + shell::textSetting("lb_prefset", "Report Set") + " " + set);
        resume.rowFailed = true;
        return Step::Next;
      }
      // The set was asked for on the last pass and is still not the loaded one: it cannot be loaded.
      if (!preferenceSetExists(set) || resume.row == batch.recno()) {
        shell::msgsvcverify(kNoPrefSet, "OK", "Could not load the preference set %C1%");
        say(kNoPrefSet, set);
        rowError(batch, "Could not load the preference set " + set);
        resume.rowFailed = true;
        resume.row = 0;
        return Step::Next;
      }
      // Suppose row 7 asks for another set: its number is kept and the pass ends with Restart. The
      // next pass starts on row 7; if the set is loaded by then the names match and the row runs,
      // and if not, the test above reports it instead of restarting forever.
      resume.row = batch.recno();
      return Step::Restart;
    }
    if (!requestExists(request)) {
      const std::string complaint = "Could not find " + requestWord() + " " + request + ".";
      resume.rowFailed = true;
      const bool step = !rowText(batch, "system").empty();
      // The question is asked for an ordinary row, or for a TEMP step with regular rows after it.
      // Yes moves to the next row. No ends the walk for an ordinary row, but for a step it skips
      // just the remaining steps of that batch.
      if (!step || walk.regularRowFollows()) {
        shell::msgsvcverify(kRunRest, "NY", "%C1%|Do you want to run the rest of the %C2%s?");
        if (yes(say(kRunRest, complaint + "~" + requestWord()))) return Step::Next;
        rowError(batch, kNotFoundError);
        if (!step) {
          setDone(true);
          return Step::EndWalk;
        }
        walk.skipSteps();
        return Step::Next;
      }
      shell::msgsvcverify(kNotFound, "OK", "%C1%");
      say(kNotFound, complaint);
      rowError(batch, kNotFoundError);
      return Step::Next;
    }
  }
  if (begins("FILTER STRING")) {
    // The row's own alias wins and is written back in upper case; without one the table selected
    // when the program was called is used. An alias that is still empty passes unchecked.
    std::string alias = upper(rowText(batch, "fltstrals"));
    if (alias.empty())
      alias = callerAlias();
    else
      batch.replace("fltstrals", rt::Value::text(alias));
    // Only an alias of the data items may narrow the filter's choice.
    if (!alias.empty() && !itemAlias(alias)) {
      rowError(batch, "The alias " + alias + " is not one of the data items' tables");
      resume.rowFailed = true;
      return Step::Next;
    }
    shell::setSetting("fltstrals", rt::Value::text(alias), false);
  }
  // The flag stays set for later rows until windowLoop clears it.
  if (!ManagerState::inSeries() &&
      (begins("RUN") || begins("PREVIEW") || begins("SQL") || begins("COUNT")) &&
      upper(rowText(batch, "sendto")) != "VANTORIS")
    names().assign("llinbatch", rt::Value::logical(true));
  rt::WorkArea* requests = opened("Rpt_Rqst");
  // Makes the request table the one rq_buttons finds selected and selects again when it returns.
  if (requests) session().select(requests->number());
  const std::string result = rq_buttons(action);
  if (result != kDone) {
    resume.rowFailed = true;
    // A reason already written to the row is more exact than this general text, so it is kept.
    if (rowText(batch, "error").empty()) rowError(batch, kDidNotRun);
  }
  ResetDIFlt();
  return Step::Next;
}

void showDashboard() {
  // A missing variable, an array, or anything but a live object means there is no dashboard, and
  // nothing happens.
  const rt::Variable* dash = names().find("frmdash");
  if (!dash || dash->isArray() || dash->value.type() != rt::Type::Object || dash->value.isNull()) return;
  const rt::ObjectRef form = dash->value.asObject();
  form->setProperty("WindowState", rt::Value::number(2));
  rt::Value ignored, visible;
  form->callMethod("arrange", {}, ignored);
  // A form already visible is just kept on top; one that is hidden, or gives no logical Visible,
  // is shown.
  if (form->getProperty("Visible", visible) && visible.type() == rt::Type::Logical && visible.asLogical())
    form->setProperty("AlwaysOnTop", rt::Value::logical(true));
  else
    form->callMethod("Show", {rt::Value::number(1)}, ignored);
}

}  // namespace

// Empty until something assigns it, and windowLoop tests for that before calling.
std::function<void(const rt::ObjectRef& window)>& windowShow() {
  static std::function<void(const rt::ObjectRef&)> show;
  return show;
}

namespace {

// The service other programs talk to answers only while the manager runs, however the driver ends.
class ServiceEnabled {
 public:
  ServiceEnabled() { shell::setSetting("vx_ddedisable", rt::Value::logical(false)); }
  ~ServiceEnabled() { shell::setSetting("vx_ddedisable", rt::Value::logical(true)); }
  // Copying is barred because the destructor of a copy would disable the service while the manager
  // is still running.
  ServiceEnabled(const ServiceEnabled&) = delete;
  ServiceEnabled& operator=(const ServiceEnabled&) = delete;
};

}  // namespace

// One pass of the manager. Early returns are possible until the walk begins, and from there every
// way out of the loop goes through the clean-up, which must put back the filter and remove the
// TEMP rows.
void vxreqmgr() {
  (void)standInRegistered;
  DriverResume& resume = rt::current().get<DriverResume>();
  ManagerState state;
  const ServiceEnabled service;
  rt::Session& s = session();

  // Opening.
  if (!openDictionary()) {
    // Whatever the answer, the run did not do what it was called for.
    resume.rowFailed = true;
    offerRepair();
    return;
  }
  rt::WorkArea& items = s.byAlias("Rpt_Ditem");
  items.goTop();
  ManagerState::setNoDataItems(items.eof());
  if (items.eof()) {
    shell::msgsvcverify(kNoItems, "OK", "Warning: There are no Data Items defined.");
    say(kNoItems);
  }
  ManagerState::loadLists();
  // The filter as opened is kept here, and the walk puts it back before each row, so a narrowing
  // left by one row does not reach the next.
  ManagerState::setItemFilter(items.filter().text);
  rt::WorkArea& requests = s.byAlias("Rpt_Rqst");
  ManagerState::setOrder(requests.order().name());
  requests.goTop();
  shell::vxmessag(rt::Value::text("#RESET"));

  rt::WorkArea* batch = opened("VX_Batch");
  if (!batch) {
    setDone(true);
    return;
  }
  const std::string oldFilter = batch->filter().text;
  // Without the added clause an active filter would hide the inserted steps: a filter A becomes
  // (A) OR system is TEMP, the brackets keeping an OR or AND inside A together. It must be set
  // before Walk lists the rows.
  if (!trimAll(oldFilter).empty())
    batch->setFilter(rt::Condition::fromText("(" + oldFilter + ") OR ALLTRIM(system) == \"TEMP\""));
  rt::WorkArea* prefs = opened("VXPREFER");
  // The last real row seen in the preference table, zero if none; the clean-up goes back to it if
  // the table ends up past its last row.
  uint32_t prefRow = prefs && !prefs->eof() ? prefs->recno() : 0;

  // The walk.
  Walk walk(*batch);
  if (resume.row) walk.startAt(resume.row);
  bool restart = false;
  while (walk.next()) {
    // Tested before a row and cleared right after, so one press of Esc raises the question once.
    if (shell::flagSetting("llpressedescape")) {
      shell::msgsvcverify(kContinue, "YN", "Continue processing Batch?");
      if (!yes(say(kContinue))) break;
    }
    names().assign("llpressedescape", rt::Value::logical(false));
    ManagerState::setCopyNotify(false);
    shell::setSetting("pg_config", rt::Value::text(shell::LoadConfig()), false);
    rt::WorkArea* di = opened("Rpt_Ditem");
    if (!di) {
      ManagerState::setRestart(true);
      restart = true;
      break;
    }
    di->setFilter(ManagerState::itemFilter().empty() ? rt::Condition{}
                                                     : rt::Condition::fromText(ManagerState::itemFilter()));
    // Copied before the row runs, because the tests after it still need the action when the table
    // may have moved.
    const std::string action = upper(rowText(*batch, "action"));
    if (action.starts_with("REQUEST") || action.starts_with("BATCH BUILDER")) {
      if (!windowLoop(*batch, walk, action.starts_with("BATCH BUILDER"))) break;
      // Both flags together mean that a verb, such as a change of preference set, wants the
      // manager started over.
      if (ManagerState::restart() && ManagerState::done()) {
        restart = true;
        break;
      }
    } else {
      const Step step = unattended(*batch, walk, resume);
      if (step == Step::EndWalk) break;
      if (step == Step::Restart) {
        ManagerState::setRestart(true);
        restart = true;
        break;
      }
      if (resume.row == batch->recno()) resume.row = 0;  // the row asked for has run
    }
    // A verb may have closed the command table, and the walk cannot go on without it.
    if (!opened("VX_Batch")) break;
    if (action.starts_with("IMPORT")) rq_buttons("IMPORT");
    if (prefs && opened("VXPREFER") && !prefs->eof()) prefRow = prefs->recno();
    if (action.starts_with("RUN") && names().exists("frmdash")) {
      // The dashboard waits for the last of several RUN rows: with RUN, RUN, EXIT it is shown
      // after the second.
      const std::string next = walk.nextAction();
      if (next != "RUN") showDashboard();
    }
  }

  // Clean-up.
  if (prefs && opened("VXPREFER") && prefs->eof() && prefRow) prefs->goTo(prefRow);
  if (rt::WorkArea* b = opened("VX_Batch")) {
    const uint32_t restartRow = restart ? resume.row : 0;
    // Done before the old filter returns, since that filter could hide TEMP rows and leave them in
    // the table.
    for (b->goTop(); !b->eof(); b->skip())
      if (upper(trimAll(b->get("system").asString())) == "TEMP") b->deleteRecord();
    b->setFilter(trimAll(oldFilter).empty() ? rt::Condition{} : rt::Condition::fromText(oldFilter));
    // On a restart asked for by a row the table stands on that row again; otherwise it is left on
    // its last row.
    if (restartRow)
      b->goTo(restartRow);
    else
      b->goBottom();
  }
  if (!restart) {
    setDone(true);
    // Cleared so that the next call begins at the first row. On a restart the number is kept for
    // startAt.
    resume.row = 0;
  } else {
    setDone(false);
  }
  if (rt::WorkArea* r = opened("Rpt_Rqst")) s.select(r->number());
  releaseWindow();
}

}  // namespace reqmgr
