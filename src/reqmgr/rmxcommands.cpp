// The request manager window's request commands: run, preview, edit (whole or at one page), new, delete,
// report sets, data items, system administrator and exit, and the executor they pass through.
#include <QStandardItemModel>
#include <QTreeView>

#include "reqmgr/dispatcher.h"
#include "reqmgr/helpcontainer.h"
#include "reqmgr/itemfilter.h"
#include "reqmgr/menubtn.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/rqdelete.h"
#include "reqmgr/state.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/table/order.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/help.h"
#include "shell/netuse.h"
#include "shell/newobj.h"
#include "shell/prompts.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"
#include "ui/activex.h"
#include "ui/wrapperforms.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;
using shell::text::upper;

// Each command name is upper-cased and offered to actionCommand first. Most of the rest become a
// verb that optbtn_val must accept before exec_btn runs it. They share the Rpt_Rqst work area,
// whose current record is the request acted on, and the row list held in logic_. Commands that may
// change requests reload the list afterwards and try to bring the record pointer back, while
// leaving the window goes through release and the ManagerState flags.
rt::WorkArea* requestTable() {
  rt::WorkArea* r = rt::session().find("Rpt_Rqst");
  return r && r->used() ? r : nullptr;
}

// Gives an empty name both when the table is not open and when its pointer is past the last
// record, so callers can compare names without testing the table first.
std::string currentName() {
  rt::WorkArea* r = requestTable();
  return r && !r->eof() ? r->get("rq_name").asString() : std::string();
}

void noRequest() {
  rt::WaitRequest note;
  note.text = shell::vxtranslate("No Request Selected");
  note.wait = false;
  rt::current().host().waitWindow(note);
}

}  // namespace

// The selected index is checked at both ends before it is used, and a row with blank text counts
// as no selection. deleteKey relies on this when it indexes the rows.
bool rmxreqmgr::requestSelected() const {
  const ListLoad& l = logic_.list();
  return !l.rows.empty() && l.selected >= 0 && l.selected < static_cast<int>(l.rows.size()) &&
         !l.rows[static_cast<size_t>(l.selected)].text.empty();
}

void rmxreqmgr::reloadList() {
  rt::WorkArea* r = requestTable();
  // The record number is taken before listload so the pointer can be put back whatever the load
  // does to it; 0 means there is no record to return to.
  const int64_t row = r && !r->eof() ? r->recno() : 0;
  listload(currentName(), logic_.props().text("cCurrentKey"));
  if (r && row) {
    // vxgorecn is given only a record number, so the request table has to be the selected area
    // before the call.
    rt::session().select(r->number());
    shell::vxgorecn(row);
  }
  if (isVisible() && lvwReqMgr_) lvwReqMgr_->detailsView()->setFocus();
}

void rmxreqmgr::exec_btn() {
  runPendingVerb();
  rt::current().sets().century = true;
  // The name is read after the verb has run, so it is that of the record the verb left current, or
  // empty if none is left.
  ManagerState::setCurrentRequest(currentName());
}

void rmxreqmgr::command(std::string_view method, std::string_view argument) {
  const std::string m = upper(method);
  // A name that actionCommand accepts goes no further, so a branch added below with the same name
  // would not be reached.
  if (actionCommand(m, argument)) return;
  if (m == "RUN" || m == "PREVIEW") {
    if (!requestSelected()) return noRequest();
    if (logic_.optbtn_val(m)) exec_btn();
  } else if (m == "EDITREQUEST") {
    if (!requestSelected()) return noRequest();
    if (!logic_.optbtn_val("Edit...")) return;
    // Editing the whole request clears rq_reqmgr, while EDITSUBMENU sets it for a single page. The
    // settings are written before exec_btn so that they are in place when the verb runs.
    for (const char* f : {"rq_wizard", "rq_reqmgr", "rq_noclose"}) shell::setSetting(f, rt::Value::logical(false), false);
    shell::setSetting("pg_lineinc", rt::Value::number(0), false);
    exec_btn();
    reloadList();
  } else if (m == "EDITSUBMENU") {
    const std::string page = upper(argument);
    // The page name is matched in upper case: "SortGroup" becomes SORTGROUP and gives 4. Anything
    // not listed, an empty argument included, gives 5, which is how "Output" gets its page.
    const int number = page == "DATAITEMS" ? 2 : page == "FILTERS" ? 3 : page == "SORTGROUP" ? 4 : 5;
    if (number == 3) shell::setSetting("pg_lineinc", rt::Value::number(0), false);
    shell::setSetting("rq_reqmgr", rt::Value::logical(true), false);
    rq_menubtn(number);
    shell::setSetting("rq_wizard", rt::Value::logical(false), false);
    if (!logic_.optbtn_val("Edit...")) {
      // A refused edit clears the pending verb, so a later exec_btn does not find one left over
      // from here.
      ManagerState::setOptbtn({});
      return;
    }
    ManagerState::setOptbtn("EDIT...");
    exec_btn();
    if (number == 5) reloadList();
  } else if (m == "NEWTHINGS") {
    // An empty argument means the plain "NEW..." verb. The list is reloaded even when the verb is
    // refused.
    if (logic_.optbtn_val(argument.empty() ? "NEW..." : argument)) exec_btn();
    reloadList();
  } else if (m == "DELETEREQUEST") {
    if (!requestSelected()) return noRequest();
    const std::string before = currentName();
    QStandardItemModel* model = lvwReqMgr_->model();
    QItemSelectionModel* chosen = lvwReqMgr_->detailsView()->selectionModel();
    // The names are copied out before the first deletion. The loop below then works by name and
    // does not depend on row numbers or a selection that a deletion could change.
    std::vector<std::string> names;
    for (int row = 0; row < model->rowCount(); ++row)
      if (chosen->isRowSelected(row, QModelIndex())) names.push_back(model->item(row, 0)->text().toStdString());
    for (const std::string& name : names) {
      // The table is looked up again on each pass because exec_btn runs in between; if it is no
      // longer open, the remaining names are dropped.
      rt::WorkArea* r = requestTable();
      if (!r) break;
      rt::session().select(r->number());
      // The key is upper-cased for the rq_name index. A request that can't be found any more is
      // passed over without a question.
      if (!rt::seek(*r, rt::Value::text(upper(name)), "rq_name")) continue;
      const int answer = shell::vxprompt("Are you sure you want to delete request " + name + "?",
                                         shell::textSetting("vx_title", "Kelvane!"));
      // Each request has its own question. An answer of 0 or less skips that one only, and the
      // loop goes on to the next name.
      if (answer > 0 && logic_.optbtn_val("DELETE")) exec_btn();
    }
    // The seeks move the pointer even when nothing is deleted. With A current and A and B
    // selected, declining both leaves the table on B, so the names differ and the list is
    // reloaded.
    if (currentName() != before) {
      rt::WorkArea* r = requestTable();
      const int64_t row = r && !r->eof() ? r->recno() : 0;
      listload("RESET", logic_.props().text("cCurrentKey"));
      if (r && row) shell::vxgorecn(row);
    }
    if (lvwReqMgr_) lvwReqMgr_->detailsView()->setFocus();
  } else if (m == "PREFERENCESETS") {
    // The verb is set directly here, without asking optbtn_val. The window state is saved before
    // the verb runs, and only when pg_uselogin is on.
    ManagerState::setOptbtn("Preference Sets");
    if (shell::flagSetting("pg_uselogin")) save_state("Preference Sets");
    ManagerState::setInManagerWindow(false);
    exec_btn();
  } else if (m == "EDITDATAITEMS") {
    ManagerState::setOptbtn("Edit Data Items");
    exec_btn();
  } else if (m == "SYSADMIN") {
    if (!logic_.optbtn_val("Utilities")) return;
    // State is saved while the window still exists, then the window is released. Done stays false
    // here, where EXIT sets it true; that flag is how the two ways out differ afterwards.
    save_state("System Admin");
    release();
    ManagerState::setDone(false);
    ManagerState::setRestart(false);
  } else if (m == "EXIT") {
    if (!logic_.optbtn_val("EXIT")) return;
    release();
    ManagerState::setDone(true);
    ManagerState::setRestart(false);
  } else if (m == "FINDREQUESTS") {
    findrequests();
  } else if (m == "SHOWPROPS" || m == "SHOWCONTENTS") {
    showRequestProperties(m == "SHOWPROPS" ? 1 : 3);
  } else if (m == "COMMENTS") {
    editComments();
  } else if (m == "BUILDMOVEMENU") {
    buildmovemenu();
  } else if (m == "MOVEREQUEST") {
    moverequest(std::string(argument));
  } else if (m == "VXMNGFDR") {
    vxmngfdr(argument);
  } else if (m == "SHOWHELP") {
    showhelp(*this);
  } else {
    // The folder tree, the find, the help pane, the action area and the comment window come with their
    // own parts of the window.
    rt::current().host().beep();
  }
}

void rmxreqmgr::deleteKey() {
  if (!requestSelected()) return noRequest();
  const RequestRow& row = logic_.list().rows[static_cast<size_t>(logic_.list().selected)];
  WindowProperties& p = logic_.props();
  // The key obeys the same enabled and visible flags as the Delete menu entry, together with the
  // row's fourth sub column.
  if (!mayDeleteByKey(p.flag("lmenu_delete_enabled") && p.flag("lmenu_delete_visible"), row.sub[3])) {
    rt::WaitRequest refusal;
    refusal.text = shell::vxtranslate("You do not have access to delete this Request");
    refusal.timeoutMs = 2000;
    rt::current().host().waitWindow(refusal);
    return;
  }
  // As the Delete command: a question for every selected row, not a deletion at once.
  command("deleterequest");
}

void rmxreqmgr::listGotFocus() {
  if (rt::WorkArea* r = requestTable()) rt::session().select(r->number());
  // Back from a run that wrote a file: the status line says where it went, once.
  if (const std::string written(shell::text::trimAll(shell::textSetting("vx_lastfile"))); !written.empty()) {
    // The setting is cleared before the message is shown, so the next time the list gets focus it
    // falls through to the ordinary help text below.
    shell::setSetting("vx_lastfile", rt::Value::text(""));
    rt::current().host().setStatus(shell::writtenMessage(written));
    return;
  }
  const rt::Value help = shell::vxmsghlp(rt::Value::number(1));
  rt::current().host().setStatus(help.isText() ? std::string(shell::text::trimRight(help.asString())) : std::string());
}

// Follows the screen's oVX property to its Requests object and asks that for the item by name. A
// failure at any step gives null, so the caller needs a single test.
rt::ObjectRef collectionRequest(const std::string& name) {
  rt::Value app, requests, found;
  if (!rt::current().host().screen().getProperty("oVX", app) || app.type() != rt::Type::Object || !app.asObject())
    return nullptr;
  if (!app.asObject()->getProperty("Requests", requests) || requests.type() != rt::Type::Object || !requests.asObject())
    return nullptr;
  if (!requests.asObject()->callMethod("Items", {rt::Value::text(name)}, found) || found.type() != rt::Type::Object)
    return nullptr;
  return found.asObject();
}

namespace {

void note(const std::string& text) {
  rt::WaitRequest n;
  n.text = shell::vxtranslate(text);
  n.wait = false;
  rt::current().host().waitWindow(n);
}

}  // namespace

void rmxreqmgr::showRequestProperties(int page) {
  if (!requestSelected()) return noRequest();
  const std::string name(trimAll(currentName()));
  rt::ObjectRef request = collectionRequest(name);
  if (!request) {
    note("Selected Request no longer Exists");
  } else if (!shell::classes().find("vxreqprops")) {
    note("The Request Properties window is not available.");
  } else {
    // The edit flags are cleared before the dialog opens, so values left by an earlier edit do not
    // carry over into it.
    for (const char* f : {"ed_change", "ed_new"}) shell::setSetting(f, rt::Value::logical(false), false);
    // The dialog saves the request itself when it is confirmed; there is nothing more to write here.
    ui::vxreqprops(request, page);
  }
  // The list is reloaded after the two failure notes as well, so a request that no longer exists
  // does not linger in the list.
  reloadList();
}

void rmxreqmgr::editComments() {
  WindowProperties& p = logic_.props();
  // The flags are tested before the selection, so a disabled or hidden Comments command does
  // nothing at all, not even the "No Request Selected" note.
  if (!p.flag("lmenu_comments_enabled") || !p.flag("lmenu_comments_visible")) return;
  if (!requestSelected()) return noRequest();
  if (!editRequestComments(currentName())) note("The comment window is not available.");
}

}  // namespace reqmgr
