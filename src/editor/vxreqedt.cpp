#include "editor/vxreqedt.h"

#include <string>
#include <vector>

#include "editor/edtbutton.h"
#include "editor/fieldrules.h"
#include "editor/requestdefaults.h"
#include "editor/requesttable.h"
#include "editor/windows/requesteditor.h"
#include "editor/windows/vxreqwiz.h"
#include "editor/requestvalues.h"
#include "editor/vxchkfld.h"
#include "editor/vxlblpck.h"
#include "editor/vxreqsav.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "model/vxapplication.h"
#include "query/runservices.h"
#include "reqmgr/rqdelete.h"
#include "reqmgr/state.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/newobj.h"
#include "shell/forms.h"
#include "shell/values.h"
#include "shell/vxsetvue.h"

namespace editor {

namespace {

using model::beginsWith;
using reqmgr::ManagerState;
using rt::Value;

constexpr std::string_view kInUse = "This  %C1%  is currently being";
// The number of an error that the program raises with its own message.
constexpr int kOwnError = 1098;
constexpr const char* kWorkbench = "The workbench";

rt::Names& names() {
  return rt::current().names();
}
std::string trimmed(std::string_view s) {
  return std::string(rt::chars::trim(s));
}
std::string upper(std::string_view s) {
  return rt::chars::upper(s);
}

// The editor's own state, private to the editing (ed_optbtn stays the manager's).
const char* const kEditorState[] = {"ed_done",  "ed_new",      "ed_change",  "ed_locked",      "ed_curobj",
                                    "ed_view",  "ed_hpos",     "ed_vpos",    "ed_raggedright", "ed_height",
                                    "ed_width", "ed_optfld",   "ed_optflt",  "ed_optsrt",      "ed_optout",
                                    "fd_disp1", "fd_disp2",    "fd_disp3",   "fd_disp4",       "fd_disp5",
                                    "fin_ok",   "fin_preview", "lbl_sample", "loReqForm", "ed_dropfiles"};

rt::ObjectRef objectOf(const Value& v) {
  return v.type() == rt::Type::Object && !v.isNull() ? v.asObject() : nullptr;
}
rt::ObjectRef namedObject(std::string_view name) {
  const rt::Variable* v = names().find(name);
  return v && !v->isArray() ? objectOf(v->value) : nullptr;
}
rt::ObjectRef property(const rt::ObjectRef& o, std::string_view name) {
  Value v;
  return o && o->getProperty(name, v) ? objectOf(v) : nullptr;
}
Value call(const rt::ObjectRef& o, std::string_view method, const std::vector<Value>& args = {}) {
  Value result;
  if (o) o->callMethod(method, args, result);
  return result;
}

// The two reloads of the application object.
void reloadPreference() {
  call(namedObject("loVX"), "loadpreference",
       {Value::text(shell::textSetting("pf_name")), Value::text(shell::textSetting("pf_user"))});
}
void reloadRequests() {
  call(namedObject("loVX"), "loadrequests");
}

void tellInUse() {
  shell::msgsvcverify(kInUse, "OK",
                      "This  %C1%  is currently being edited by another user.|The %C2% cannot be saved until "
                      "they have finished.",
                      "STOP.BMP");
  const std::string word = shell::textSetting("lb_request", "Request");
  shell::msgsvc(Value::text(std::string(kInUse)), Value::text(word + "~" + word));
}

// The editing's row lock, taken again: at once, else counting down the wait rounds.
bool lockRow(rt::WorkArea& area) {
  rt::session().select(area.number());
  if (area.isRLocked(area.recno()) || area.rlock()) return true;
  return shell::vxnetrlk(shell::waitCount(), std::to_string(area.recno()), area.alias());
}

// The dictionary check: the site's or a later check registered by name, else the editor's own.
std::string checkAnswer() {
  if (const rt::FunctionInfo* fn = rt::functions().find("VXCHKFLD")) {
    std::vector<rt::CallArg> none;
    const Value v = fn->fn(none);
    return v.isText() ? upper(trimmed(v.asString())) : std::string("OK");
  }
  return upper(trimmed(vxchkfld()));
}

// Ends the editing after a failed check: the dispatcher's DONE, then the verb cleared.
void endAsAborted() {
  ManagerState::setEdOptbtn("DONE");
  edt_button();
  ManagerState::setEdOptbtn("");
}

// The request object the workbench edits.
rt::ObjectRef requestObject(const EditingKind& kind) {
  RequestValues v;
  rt::ObjectRef app = namedObject("loVX");
  if (!kind.stored) {
    rt::ObjectRef request = objectOf(call(property(app, "Requests"), "AddItem", {Value::text(kind.type)}));
    if (!request) return nullptr;
    Value view;
    if (request->getProperty("View", view) && !(view.isText() && view.asString() == v.text("rq_view")))
      request->setProperty("View", Value::text(v.text("rq_view")));
    request->setProperty("RequestName", Value::text(shell::textSetting("pg_newreqprefix")));
    request->setProperty("HideDetail", Value::logical(beginsWith(v.text("out_detsum"), "Summary")));
    request->setProperty("Description", Value::text(""));
    const std::string folder = ManagerState::folder();
    request->setProperty("RequestGroup",
                         Value::text(beginsWith(folder, "Requests") ? std::string() : folder));
    request->setProperty("User", Value::text(shell::textSetting("pf_user")));
    return request;
  }
  if (!rt::session().find("_VXITEMS"))
    if (auto* application = dynamic_cast<model::vxapplication*>(app.get())) {
      application->setvxpref(shell::textSetting("pf_name"));
      application->loadvxpreference();
    }
  const Value name = Value::text(trimmed(v.text("rq_name")));
  rt::ObjectRef request = objectOf(call(property(app, "Requests"), "Items", {name}));
  if (!request) {
    reloadRequests();
    request = objectOf(call(property(app, "Requests"), "Items", {name}));
  }
  if (!request) throw rt::Error::withMessage(kOwnError, "Could Not Get Request");
  return request;
}

// The workbench form set on the request object, run until it is released. False when it cannot be made
// (the editing then ends).
bool runWorkbench(const EditingKind& kind) {
  rt::ObjectRef request = requestObject(kind);
  rt::ObjectRef window = objectOf(ManagerState::window());
  call(window, "Hide");
  auto showAgain = [&] {
    if (upper(trimmed(shell::textSetting("vx_exit"))) == "QUIT") return;
    call(window, "Show");
    reloadPreference();
  };
  shell::ObjectArgs args{request ? Value::object(request) : Value::null(rt::Type::Object), Value::text(""),
                         Value::text(ManagerState::edOptbtn())};
  rt::ObjectRef form;
  try {
    form = objectOf(shell::vxnewobj("vxrepset_rdf", Value::text("vxui"), args));
  } catch (const rt::Error& e) {
    if (e.number() != rt::err::ClassNotFound) throw;
  }
  if (!form) {
    query::notAvailable(kWorkbench);
    showAgain();
    return false;
  }
  names().assign("loReqForm", Value::object(form));
  call(form, "Show");
  if (rt::ObjectRef still = namedObject("loReqForm")) call(still, "Release");
  names().assign("loReqForm", Value::logical(false));
  // The run time keeps no named pop-up menus, so none is left to release.
  showAgain();
  ManagerState::setEdOptbtn("DONE");
  return true;
}

// A form of the guided wizard, shown modally: the welcome window or a request's first step. False when
// it cannot be made.
bool runWizardForm(const char* className, const char* what, rt::ObjectRef logic = nullptr) {
  rt::ObjectRef form;
  try {
    shell::ObjectArgs args;
    if (logic) args.push_back(Value::object(std::move(logic)));
    form = objectOf(shell::vxnewobj(className, Value::text("vxformsrdf"), args));
  } catch (const rt::Error& e) {
    if (e.number() != rt::err::ClassNotFound) throw;
  }
  if (!form) return query::notAvailable(what);
  if (auto* window = dynamic_cast<shell::ShellForm*>(form.get()))
    window->showModal();
  else
    call(form, "Show");
  return true;
}

bool runWizard() { return runWizardForm("vxreqwiz_rdf", "The request wizard", std::make_shared<WizardWelcome>()); }

// The wizard's first step: the Request Editor, or for a cross-tab the cross-tab editor.
bool runFirstStep(bool crossTab) {
  return crossTab ? runWizardForm("vxxtbedt_rdf", "The cross-tab editor")
                  : runWizardForm("vxreqedt_rdf", "The Request Editor", std::make_shared<RequestEditorForm>());
}

// The cross-tab entry, by name. False when the editing ends.
bool runCrossTab() {
  const rt::FunctionInfo* fn = rt::functions().find("VXXTBEDT");
  if (!fn) return query::notAvailable(kWorkbench);
  std::vector<rt::CallArg> none;
  fn->fn(none);
  return !trimmed(ManagerState::edOptbtn()).empty();
}

// One editing, in the entry's frame. False when it ended without the end step's reloads.
bool edit(const EditingKind& kind, rt::WorkArea* area) {
  RequestValues v;
  const std::string verb = upper(trimmed(ManagerState::optbtn()));
  prepareRequestValues(kind, requestTable());
  // A new labels request without a label format asks for one; without an answer the editing ends.
  auto needsLabel = [&] {
    if (!kind.labels() || !trimmed(v.text("out_label")).empty()) return false;
    v.setText("out_label", vxlblpck(""));
    return trimmed(v.text("out_label")).empty();
  };
  if (!kind.stored && needsLabel()) return false;

  if (kind.stored) {
    if (!lockRow(*area)) {
      tellInUse();
      v.setFlag("ed_locked", false);
    }
    try {
      loadStoredRequest(*area);
    } catch (const rt::Error& e) {
      tellStop(e.message());
      return false;
    }
    // A stored labels request whose own format is empty asks for one too.
    if (needsLabel()) return false;
  } else {
    applyNewRequestValues(kind);
  }
  setOutStyle();
  v.setFlag("ed_done", false);

  if (!shell::vxsetvue()) {
    v.setFlag("ed_done", true);
  } else if (beginsWith(verb, "SAVEAS")) {
    vxreqsav("AS");
    ManagerState::setOptbtn("SAVEAS");
    v.setFlag("ed_done", true);
    selectRequestTable();
  } else if (beginsWith(verb, "EDIT")) {
    const std::string answer = checkAnswer();
    bool aborted = beginsWith(answer, "ABORT") || beginsWith(answer, "DELETE REQUEST");
    if (beginsWith(answer, "UPDATE REQUEST")) {
      std::string message;
      if (!v.flag("ed_locked")) {
        // The corrections are not written into a row that another user holds.
        tellInUse();
        aborted = true;
      } else if (const int code = model::writeRequestRow(*area, message); code != 0) {
        tellStop(message);
        aborted = true;
      } else {
        reloadRequests();
      }
    }
    if (aborted) {
      endAsAborted();
      if (beginsWith(answer, "DELETE REQUEST")) {
        rt::session().select(area->number());
        reqmgr::rq_delete();
      }
      releaseRequestLock();
      return false;
    }
  }

  v.setNumber("ed_view", 0);
  v.setFlag("ed_raggedright", false);
  if (rt::WorkArea* batch = rt::session().find("VX_Batch"); batch && batch->used() && !batch->eof()) {
    const Value action = batch->get("action");
    const std::string text = action.isText() ? action.asString() : std::string();
    if (beginsWith(upper(text), "EDIT")) ManagerState::setEdOptbtn(upper(trimmed(rt::chars::slice(text, 5))));
  }
  for (const char* zero : {"ed_hpos", "ed_vpos", "ed_height", "ed_width"}) v.setNumber(zero, 0);
  const bool wizard = shell::flagSetting("rq_wizard");
  if (wizard) {
    ManagerState::setEdOptbtn("WIZARD WELCOME");
    // This editing's wizard has neither saved nor finished a step yet.
    for (const char* flag : {"rq_wizfin", "rq_wizsav"}) names().assign(flag, Value::logical(false));
  }

  bool first = true;
  while (!v.flag("ed_done")) {
    for (const char* zero : {"ed_optfld", "ed_optflt", "ed_optsrt", "ed_optout"}) v.setNumber(zero, 0);
    // A new request starts with the site's name prefix; a name given in one pass stays for the next.
    if (!kind.stored && first) v.setText("rq_name", shell::textSetting("pg_newreqprefix"));
    first = false;
    if (EditingKind{v.text("rq_reqtype"), kind.stored}.labels())
      v.fillArray("lbl_sample", 8, Value::text(""));
    const std::string page = upper(trimmed(ManagerState::edOptbtn()));
    const bool crossTab = EditingKind{v.text("rq_reqtype"), true}.crossTab();
    // In the wizard a step's verb needs no window of the loop's own: the dispatcher opens the step.
    const bool opened = page == "WIZARD WELCOME" ? runWizard()
                        : wizard                 ? (!page.empty() || runFirstStep(crossTab))
                        : crossTab               ? runCrossTab()
                                                 : runWorkbench(kind);
    if (!opened) break;
    const std::string now = upper(trimmed(ManagerState::edOptbtn()));
    ManagerState::setEdOptbtn(now);
    names().assign("rq_noclose", Value::logical(false));
    edt_button();
    if (now != "WIZARD WELCOME" && !shell::flagSetting("rq_wizfin") &&
        upper(trimmed(ManagerState::edOptbtn())) == now)
      ManagerState::setEdOptbtn("");
  }
  return true;
}

}  // namespace

void vxreqedt() {
  registerFieldParser();
  const std::string verb = upper(trimmed(ManagerState::optbtn()));
  const bool stored = beginsWith(verb, "EDIT") || beginsWith(verb, "SAVEAS");
  rt::WorkArea* area = stored ? requestRow() : nullptr;
  if (stored && !area) {
    tellStop("There is no request to edit: the request table is not open on a request.");
    return;
  }
  EditingKind kind;
  kind.stored = stored;
  kind.type = stored ? trimmed(area->get("rq_reqtype").isText() ? area->get("rq_reqtype").asString() : "")
                     : trimmed(shell::textSetting("rq_reqtype"));
  keepRowValuesWithCaller(requestTable());

  bool ended = true;
  {
    auto frame = names().pushFrame();
    for (const char* name : kEditorState) names().declarePrivate(name);
    RequestValues().declareFamilies();
    try {
      ended = edit(kind, area);
    } catch (...) {
      if (stored) releaseRequestLock();
      throw;
    }
  }
  if (!ended) {
    if (stored) releaseRequestLock();
    selectRequestTable();
    return;
  }
  selectRequestTable();
  if (stored) releaseRequestLock();
  reloadPreference();
  reloadRequests();
}

namespace {
const rt::FunctionRegistrar registerFunctions{{"VXREQEDT", 0, 0, [](std::vector<rt::CallArg>&) {
                                                 vxreqedt();
                                                 return Value::logical(true);
                                               }}};
}  // namespace

}  // namespace editor
