#include "shell/handlers.h"

#include <filesystem>
#include <fstream>

#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/odbc/odbc.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/forms.h"
#include "shell/msgsvc.h"
#include "shell/runlog.h"
#include "shell/sqlconmgr.h"
#include "shell/text.h"
#include "shell/values.h"

namespace shell {

namespace {

using text::trimAll;
using text::upper;

rt::Names& names() { return rt::current().names(); }

std::string shown(const rt::Value& v) {
  if (v.isNull()) return ".NULL.";
  switch (v.type()) {
    case rt::Type::Text:
    case rt::Type::Memo: return "\"" + v.asString() + "\"";
    case rt::Type::Logical: return v.asLogical() ? ".T." : ".F.";
    case rt::Type::Date: {
      rt::Ymd d = rt::ymdFromJulian(v.julianDay());
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
      return v.julianDay() ? buf : "{}";
    }
    case rt::Type::Blob: return "(" + std::to_string(v.asString().size()) + " bytes)";
    case rt::Type::Object: return "(object)";
    case rt::Type::Undefined: return "(undefined)";
    default: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.10g", v.asNumber());
      return buf;
    }
  }
}

// The call stack as the error dialog shows it: innermost first, without the failing routine itself.
std::string callStack() {
  const auto& stack = rt::scriptState().stack;
  std::string out;
  for (size_t i = stack.size(); i-- > 0;) {
    if (i + 1 == stack.size()) continue;
    out += stack[i].procedure + (stack[i].file.empty() ? "" : " (" + stack[i].file + ")") + "\n";
  }
  return out;
}

// Guards the handler against errors raised by its own steps.
struct InHandler {
  bool active = false;
};

// The error dialog: shows the error and leaves its choice in err_opt ("CANCEL" Exit, "IGNORE" Continue,
// empty when it was closed without a choice).
void errorDialog(bool suggestion, bool expand) {
  // The problem-report dialog of the window layer when it is there; the message box below otherwise.
  setSetting("err_opt", rt::Value::text(""));
  ObjectArgs args{rt::Value::logical(expand)};
  if (std::shared_ptr<ShellForm> form = makeForm("frmvxerroru", "vxgenforms", args)) {
    form->showModal();
    return;
  }
  rt::Host& host = rt::current().host();
  logError(textSetting("err_text"), textSetting("err_program"),
           static_cast<int>(names().exists("err_lineno") ? names().value("err_lineno").asNumber() : 0));
  const bool admin = textSetting("vx_seclvl", "*") == "*";
  std::vector<std::string> captions;
  std::vector<std::string> choices;
  if (suggestion) {
    captions = {"Continue", "Send to Support"};
    choices = {"IGNORE", "SEND"};
  } else {
    captions.push_back("Exit Report Writer");
    choices.push_back("CANCEL");
    if (admin) captions.push_back("Continue"), choices.push_back("IGNORE");
    captions.push_back("Send to Support");
    choices.push_back("SEND");
  }
  rt::MessageRequest box;
  box.title = "Problem/Suggestion Reporting";
  box.text = textSetting("err_text") + "\n\nRoutine: " + textSetting("err_program") + "\nLine: " +
             std::to_string(static_cast<int>(names().value("err_lineno").asNumber()));
  std::string stack = textSetting("err_stack");
  if (!stack.empty()) box.text += "\nCall stack:\n" + stack;
  box.buttons = rt::Buttons::Custom;
  box.captions = captions;
  box.icon = rt::Icon::Stop;
  // Unattended runs do not wait: Continue (where offered) presses itself after the time-out.
  double timeout = names().exists("vx_timeout") && names().value("vx_timeout").isNumeric()
                       ? names().value("vx_timeout").asNumber()
                       : 0;
  auto cont = std::find(choices.begin(), choices.end(), "IGNORE");
  box.defaultButton = cont != choices.end() ? static_cast<int>(cont - choices.begin()) + 1 : 1;
  if (timeout > 0) box.timeoutMs = static_cast<int64_t>(timeout * 1000);
  rt::MessageAnswer answer = host.messageBox(box);

  std::string choice;
  if (answer.timedOut) {
    choice = cont != choices.end() ? "IGNORE" : "";
  } else if (answer.button >= 1 && static_cast<size_t>(answer.button) <= choices.size()) {
    choice = choices[static_cast<size_t>(answer.button - 1)];
  }
  if (choice == "SEND") {
    rt::MessageRequest na;
    na.title = "Kelvane!";
    na.text = "Sending a problem report is not available on this platform. The report is in VXERROR.LOG.";
    host.messageBox(na);
    // After sending, the dialog acts as Exit; in suggestion mode as Continue; an administrator's is only hidden.
    choice = suggestion ? "IGNORE" : admin ? "" : "CANCEL";
  }
  setSetting("err_opt", rt::Value::text(choice));
}

}  // namespace

bool isCredential(std::string_view name, std::string_view text) {
  std::string n = upper(name);
  static const char* const words[] = {"PWD", "PASSW", "PASSTHR", "SECRET", "CONNSTR", "CONSTR", "CONNECTSTRING",
                                      "CREDENT", "TOKEN"};
  for (const char* w : words)
    if (n.find(w) != std::string::npos) return true;
  std::string t = upper(text);
  return t.find("PWD=") != std::string::npos || t.find("PASSWORD=") != std::string::npos;
}

void logError(const std::string& text, const std::string& routine, int line) {
  std::ofstream out(errorLogFile(), std::ios::app);
  if (!out) return;
  out << logStamp() << "  " << text << "\n  Routine: " << routine << "  Line: " << line << "\n  Values:\n";
  rt::Names& n = names();
  for (const std::string& name : n.visible("*")) {
    const rt::Variable* v = n.find(name);
    if (!v) continue;
    if (v->isArray()) {
      bool secret = isCredential(name);
      for (const auto& item : v->array->items()) secret = secret || (item.isText() && isCredential("", item.asString()));
      if (secret) continue;
      out << "    " << name << "  array " << v->array->rows() << (v->array->cols() ? "x" + std::to_string(v->array->cols()) : "")
          << "\n";
      continue;
    }
    if (isCredential(name, v->value.isText() ? v->value.asString() : std::string())) continue;
    out << "    " << name << "  " << v->value.typeLetter() << "  " << shown(v->value) << "\n";
  }
}

void vxerroru(int number, const std::string& message, const std::string& routine, int line,
              const std::string& lineText, bool expand) {
  (void)lineText;
  rt::Runtime& run = rt::current();
  auto& guard = run.get<InHandler>();
  if (guard.active) {
    rt::MessageRequest box;
    box.text = "Error on line " + std::to_string(line) + " of program " + routine;
    box.title = "Kelvane!";
    run.host().messageBox(box);
    return;
  }
  guard.active = true;
  struct Reset {
    InHandler& g;
    ~Reset() { g.active = false; }
  } reset{guard};

  const bool suggestion = upper(routine) == "VXER";
  if (!suggestion) ++run.get<ErrorsReported>().count;
  std::string text =
      suggestion ? "Please report the problem or tell us about any features that would improve your experience with the "
                   "Report Writer."
                 : "An unrecoverable error just occurred (" + message + ") in " + std::filesystem::current_path().string() +
                       ". Please report this problem so it may be resolved.";
  setSetting("err_text", rt::Value::text(text));
  setSetting("err_program", rt::Value::text(routine));
  setSetting("err_lineno", rt::Value::number(line));
  setSetting("err_stack", rt::Value::text(callStack()));

  if (number == rt::err::InvalidConnection) {
    msgsvc(rt::Value::text("Connection Handle is Invalid"));
    // The manager logs on again as it last did; without a connection the run cannot go on.
    vxsqlconmgr* mgr = sqlManager();
    bool reconnected = false;
    if (mgr) {
      mgr->set("nConnection", rt::Value::number(0));
      reconnected = mgr->connect(mgr->prop("cDSN"), mgr->prop("cUID"), mgr->prop("cPWD"), mgr->prop("cConnStr"));
    }
    setSetting("err_opt", rt::Value::text(reconnected ? "IGNORE" : "EXIT"));
  } else {
    errorDialog(suggestion, expand);
  }
  std::string choice = textSetting("err_opt");
  // "QUIT": the dialog itself failed, and the run ends whatever the mode.
  if (suggestion && choice != "QUIT") choice = "IGNORE";
  if (choice == "IGNORE") return;
  // A dialog closed without a choice: an administrator goes back to the program.
  if (choice.empty() && textSetting("vx_seclvl", "*") == "*") return;
  // Exit, and a dialog closed without a choice: the run ends cleanly rather than going on unseen.
  msgsvc(rt::Value::text("Kelvane! Cancelled"));
  try {
    rt::callConfig("CLEANUP");  // not hook(): an error here is logged, not answered by this handler again
  } catch (const rt::Error& e) {
    // The run ends whatever the configuration program does on the way out.
    logError("CLEANUP failed: " + e.message(), "VXERRORU", 0);
  }
  throw RunInterrupted(/*cancelled=*/true);
}

void installErrorHandler() {
  rt::scriptState().nativeTrap = [](const rt::ErrorInfo& e) {
    vxerroru(e.number, e.message, e.procedure, e.line, e.lineText, false);
  };
}

void installEscapeHandler() { rt::scriptState().onEscape = "=VXESCAPE()"; }

bool vxescape(bool returnOnly, std::string_view promptArg) {
  rt::ScriptState& st = rt::scriptState();
  std::string savedEscape = st.onEscape;
  st.onEscape.clear();  // Esc cannot come back in while the handler asks
  struct Restore {
    rt::ScriptState& st;
    std::string saved;
    bool armed = true;
    ~Restore() {
      if (armed) st.onEscape = saved;
    }
  } restore{st, savedEscape};

  auto interrupt = [&]() -> bool {
    setSetting("llpressedescape", rt::Value::logical(true));
    if (returnOnly) return true;
    // The request's result cursor goes; the main program leaves its loop and shuts down.
    std::string request(trimAll(textSetting("rq_name")));
    if (!request.empty())
      if (rt::WorkArea* result = rt::session().find(request)) rt::session().close(result->number());
    setSetting("vx_done", rt::Value::logical(true));
    throw RunInterrupted(/*cancelled=*/false);
  };

  if (flagSetting("pg_debug", false)) {
    rt::Value answer = msgsvc(rt::Value::text("Abort,Cancel,Suspend,Resume"));
    int n = answer.isNumeric() ? static_cast<int>(answer.asNumber()) : 0;
    if (n == 1 || n == 4) return false;  // resume; there is no debugger to suspend into
    if (n == 3) throw RunInterrupted(/*cancelled=*/true);
    return interrupt();
  }

  std::string prompt = promptArg.empty() ? "Do you want to interrupt Kelvane!'s execution?" : std::string(promptArg);
  // No is the first button: going on is the answer that needs no one at the screen.
  msgsvcverify(prompt, "NY", prompt);
  rt::Value answer = msgsvc(rt::Value::text(prompt));
  bool goOn = (answer.type() == rt::Type::Logical && answer.asLogical()) ||
              (answer.isText() && upper(trimAll(answer.asString())) == "NO") ||
              (answer.isNumeric() && answer.asNumber() == 1);
  if (goOn) return false;
  return interrupt();
}

namespace {

// The object a named value holds, or null.
rt::ObjectRef namedObject(std::string_view name) {
  const rt::Variable* v = names().find(name);
  if (!v || v->isArray() || v->value.type() != rt::Type::Object || v->value.isNull()) return nullptr;
  return v->value.asObject();
}

// The request editor's form set, while one runs under loReqForm: its Close button is pressed. False
// when no form set runs.
bool closeEditorForm() {
  rt::ObjectRef form = namedObject("loReqForm");
  if (!form) return false;
  rt::ObjectRef control = form;
  for (const char* member : {"Form1", "cntbuttons", "cmdClose"}) {
    rt::Value next;
    if (!control->getProperty(member, next) || next.type() != rt::Type::Object || next.isNull() || !next.asObject())
      return true;
    control = next.asObject();
  }
  rt::Value ignored;
  control->callMethod("Click", {}, ignored);
  return true;
}

void releaseManagerWindow() {
  if (rt::ObjectRef window = namedObject("wndreqmanager")) {
    rt::Value ignored;
    window->callMethod("Release", {}, ignored);
  }
}

}  // namespace

Shutdown vxshutdn() {
  rt::Names& n = names();
  if (!n.exists("vx_reqmgr")) return Shutdown::QuitNow;
  if (closeEditorForm()) {
    releaseManagerWindow();
    setSetting("rq_done", rt::Value::logical(true));
    setSetting("vx_done", rt::Value::logical(true));
    setSetting("vx_exit", rt::Value::text("QUIT"));
    return Shutdown::Close;
  }
  rt::Value manager = n.value("vx_reqmgr");
  if (manager.type() == rt::Type::Logical && !manager.asLogical()) {
    msgsvc(rt::Value::text(" %C1%   "), rt::Value::text(textSetting("pg_shutdn1", "You must exit Kelvane! before quitting.")));
    return Shutdown::Refused;
  }
  if (flagSetting("vx_modal", false)) {
    msgsvc(rt::Value::text(" %C1% "), rt::Value::text(textSetting("pg_shutdn2", "Exiting Kelvane!")));
    return Shutdown::Refused;
  }
  setSetting("rq_done", rt::Value::logical(true));
  setSetting("vx_done", rt::Value::logical(true));
  setSetting("vx_exit", rt::Value::text("QUIT"));
  rt::current().host().pushKey(rt::key::Down);
  return Shutdown::Close;
}

namespace {
rt::FunctionRegistrar registrar({
    {"VXESCAPE", 0, 2,
     [](std::vector<rt::CallArg>& args) {
       bool returnOnly = !args.empty() && args[0].value.type() == rt::Type::Logical && args[0].value.asLogical();
       std::string prompt = args.size() > 1 && args[1].value.isText() ? args[1].value.asString() : std::string();
       return rt::Value::logical(vxescape(returnOnly, prompt));
     }},
    {"VXERRORU", 0, 6,
     [](std::vector<rt::CallArg>& args) {
       auto arg = [&](size_t i) { return i < args.size() ? args[i].value : rt::Value(); };
       auto text = [&](size_t i) { return arg(i).isText() ? arg(i).asString() : std::string(); };
       vxerroru(arg(0).isNumeric() ? static_cast<int>(arg(0).asNumber()) : 0, text(1), text(2),
                arg(3).isNumeric() ? static_cast<int>(arg(3).asNumber()) : 0, text(4),
                arg(5).type() == rt::Type::Logical && arg(5).asLogical());
       return rt::Value::logical(true);
     }},
});
}  // namespace

}  // namespace shell
