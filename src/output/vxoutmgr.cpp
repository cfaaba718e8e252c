/*
 * Shows a finished output file in a viewer window and handles what its buttons ask for. vxoutmgr
 * publishes the file, layout, rights and print commands as private opm_ and related variables,
 * checks that the file exists, gets a window from the installed factory and runs an OutputViewer
 * on it. The viewer reads those variables by name instead of taking parameters, so it works
 * properly only inside the frame that vxoutmgr opens. Viewers can nest: a new one becomes the
 * current one and gives the place back when it is destroyed. The registered VXOUTMGR fills in
 * missing arguments from the variables of the run.
 */
#include "output/vxoutmgr.h"

#include <filesystem>
#include <system_error>

#include "output/charprint.h"
#include "output/common.h"
#include "output/vxoutopt.h"
#include "runtime/besidefile.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/help.h"
#include "shell/msgsvc.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace fs = std::filesystem;
using rt::Value;

namespace {

rt::Names& names() { return rt::current().names(); }
std::string text(std::string_view name) { return std::string(shell::text::trimAll(shell::textSetting(name))); }
std::string upper(std::string s) { return shell::text::upper(s); }

// Message keys, the opening words of their texts. The same key must be used to verify a message
// and to show it, which is why they are constants.
constexpr const char* kNoFileToView = "Unable to locate file for view";
constexpr const char* kEditWarning = "If you edit output, the resul";
constexpr const char* kOwnName = "Please pick another name. (Tha";
void verifyMessages() {
  shell::msgsvcverify(kNoFileToView, "OK", "Unable to locate file for viewing: %C1%", "stop.bmp");
  shell::msgsvcverify(kEditWarning, "OK",
                      "If you edit output, the results are not saved in the request: printing prints the edited "
                      "text, and running the report again overwrites it.");
  shell::msgsvcverify(kOwnName, "OK", "Please pick another name. (That is the name of the output file itself.)");
}

// The viewer current() answers, null when none exists. It is a plain pointer: the constructor and
// destructor of OutputViewer keep it right.
OutputViewer*& currentViewer() {
  static OutputViewer* v = nullptr;
  return v;
}

// Empty until a window factory is installed, and an empty factory makes vxoutmgr return without
// showing a window.
ViewerWindowFactory& windowFactory() {
  static ViewerWindowFactory f;
  return f;
}

bool administrator() { return text("vx_seclvl") == "*"; }

// The output folder of the run.
std::string outputFolder() {
  // With lg_ovrpath set the run's own folder lg_outdir takes the place of the user's pf_outdir.
  return shell::flagSetting("lg_ovrpath") ? text("lg_outdir") : text("pf_outdir");
}

ViewerDialogs defaultDialogs() {
  ViewerDialogs d;
  d.saveName = [](const std::string& prompt, const std::string& name) -> std::string {
    // Tested when a name is asked for, so a change of pf_chgdir takes effect without resetting the
    // dialogs. Either way an empty name means cancelled for copyToDisk.
    if (shell::flagSetting("pf_chgdir")) {
      rt::FileRequest req;
      req.title = prompt;
      req.fileName = name;
      auto chosen = rt::current().host().putFile(req);
      return chosen ? *chosen : std::string();
    }
    return vxputfil(prompt, name, "");
  };
  d.zoomSize = [](double current) { return vxptsize(current); };
  return d;
}

}  // namespace

ViewerWindow::~ViewerWindow() = default;

// Reads the font settings afresh on each call, so a size changed by zoom shows at the next
// display. An empty face becomes Courier New, and a size of zero or below becomes 9.
OutputFont outputFont() {
  OutputFont f;
  f.face = text("pf_outfont");
  if (f.face.empty()) f.face = "Courier New";
  f.size = shell::numberSetting("pf_outsize", 9);
  if (f.size <= 0) f.size = 9;
  f.style = upper(text("pf_outstyle"));
  return f;
}

// Hands out the shared set itself, so a caller can replace single dialogs; resetViewerDialogs puts
// the defaults back.
ViewerDialogs& viewerDialogs() {
  static ViewerDialogs d = defaultDialogs();
  return d;
}
void resetViewerDialogs() { viewerDialogs() = defaultDialogs(); }

// Returns the former factory so that the caller can install it again afterwards.
ViewerWindowFactory setViewerWindowFactory(ViewerWindowFactory factory) {
  ViewerWindowFactory former = std::move(windowFactory());
  windowFactory() = std::move(factory);
  return former;
}

// ---- the rules ----

bool OutputViewer::editLayoutAllowed() {
  // These two conditions hold for administrators too: rq_locked must be set and a layout must be
  // known. Other users further need pf_editfrx set and pf_lockmod clear, and a request with
  // rq_lockout is open to them if rq_user equals pf_user.
  if (!shell::flagSetting("rq_locked") || text("opm_frx").empty()) return false;
  if (administrator()) return true;
  const bool lockedOut = shell::flagSetting("rq_lockout") && shell::textSetting("rq_user") != shell::textSetting("pf_user");
  return !lockedOut && !shell::flagSetting("pf_lockmod") && shell::flagSetting("pf_editfrx");
}

// Expects the single letter, in either case and with blanks allowed: "d" gives the close button,
// while a whole word or an empty text gives 0.
int OutputViewer::defaultButton(std::string_view dflt) {
  const std::string d = upper(std::string(shell::text::trimAll(dflt)));
  if (d == "P") return 1;
  if (d == "E") return 2;
  if (d == "C") return 3;
  if (d == "D") return kCloseButton;
  return 0;
}

// "ALL" warns everybody, a value beginning with "USER" warns all but administrators, and "NONE"
// warns nobody. An empty or unknown value warns, so a missing setting errs towards the warning.
bool OutputViewer::warnsOnEdit(std::string_view editwarn, bool admin) {
  const std::string w = upper(std::string(shell::text::trimAll(editwarn)));
  if (w == "ALL") return true;
  if (w.starts_with("USER")) return !admin;
  return w != "NONE";
}

// ---- the viewer ----

OutputViewer* OutputViewer::current() { return currentViewer(); }

// The viewer current so far is remembered in outer_ before this one takes its place. The viewers
// thus form a stack and have to be destroyed in the reverse order of their creation.
OutputViewer::OutputViewer(std::unique_ptr<ViewerWindow> window) : window_(std::move(window)), outer_(currentViewer()) {
  currentViewer() = this;
  window_->attach(this);
}

// The window is detached first, since it still exists while this body runs and must not call a
// viewer that is going away.
OutputViewer::~OutputViewer() {
  window_->attach(nullptr);
  currentViewer() = outer_;
}

// Needs opm_edit, opm_frx, opm_dflt and opm_file in place, and has to run before the window's own
// loop. The third button depends on opm_edit: it edits when editing is allowed and scrolls
// otherwise.
void OutputViewer::start() {
  shell::vxmessag(Value::text("#RESET"));
  window_->setThirdButton(shell::flagSetting("opm_edit") ? kViewerButtons[2].caption : kScrollButton.caption);
  window_->setEditLayoutEnabled(editLayoutAllowed());
  window_->focusButton(defaultButton(shell::textSetting("opm_dflt")));
  display();
}

void OutputViewer::display() {
  // Makes the call harmless while the text is showing, so other methods can end with display()
  // without asking. To redraw with a new font the text must be closed first, as zoom does.
  if (window_->textOpen()) return;
  names().assign("opm_edwin", Value::text(fs::path(text("opm_file")).filename().string()));
  window_->showText(text("opm_file"), shell::flagSetting("opm_edit"), outputFont());
}

// Answers false on both paths, and button does not look at the answer: the warning informs the
// user and stops nothing.
bool OutputViewer::editWarn(bool textOnTop) {
  if (!textOnTop) {
    rt::current().host().beep();
    return false;
  }
  if (warnsOnEdit(shell::textSetting("pg_editwarn"), administrator())) {
    verifyMessages();
    shell::msgsvc(Value::text(kEditWarning));
    shell::vxmsghlp(Value::number(shell::flagSetting("opm_edit") ? 316 : 344));
  }
  return false;
}

void OutputViewer::button(std::string_view action) {
  if (upper(std::string(action)) == "EDIT") editWarn(true);
  vxoutopt::action(action);
}

void OutputViewer::done() { window_->end(); }

// The text is editable when the caller asks for it and opm_edit allows it. The buttons are
// disabled while an editable text is open, so no other action can start on a half-edited file; a
// view to scroll in shows a hint instead. display() then brings the output back.
void OutputViewer::edit(bool editable) {
  const std::string file = text("opm_file");
  if (editable) {
    window_->setButtonsEnabled(false);
  } else {
    window_->setHint("<Ctrl-W> / <Esc> when Finished");
  }
  window_->editText(file, editable && shell::flagSetting("opm_edit"), outputFont());
  if (editable) window_->setButtonsEnabled(true);
  else window_->setHint("");
  display();
}

// Makes the output folder current while the name is asked for, so that dialogs and relative names
// start from there, and goes back to the former folder on each way out, also when the dialog
// throws.
void OutputViewer::copyToDisk() {
  const std::string file = text("opm_file");
  std::error_code ec;
  const fs::path former = fs::current_path(ec);
  const std::string folder = outputFolder();
  if (!folder.empty()) fs::current_path(folder, ec);
  std::string name;
  try {
    name = viewerDialogs().saveName("Save Report output as...:", fs::path(file).filename().string());
  } catch (...) {
    fs::current_path(former, ec);
    throw;
  }
  // Must happen before the former folder is restored: with C:\OUT current, "a.txt" has to become
  // C:\OUT\a.txt and not a file in the folder of the program.
  if (!name.empty() && fs::path(name).is_relative()) name = (fs::current_path(ec) / name).string();
  fs::current_path(former, ec);
  if (name.empty()) return;
  // Both paths are resolved before they are compared, so another spelling of the output file's own
  // path is recognised and the file is not copied onto itself.
  if (fs::weakly_canonical(name, ec) == fs::weakly_canonical(file, ec)) {
    verifyMessages();
    shell::msgsvc(Value::text(kOwnName));
    return;
  }
  shell::vxmessag(Value::text("Copying..."));
  // Written beside the target and renamed into place, so a failed copy leaves no half file.
  bool copied = true;
  try {
    rt::copyFileBeside(file, name);
  } catch (const rt::Error&) {
    copied = false;
  }
  if (!copied) {
    shell::msgsvcverify("The output could not be copied", "OK", "The output could not be copied to %C1%.", "stop.bmp");
    shell::msgsvc(Value::text("The output could not be copied"), Value::text(name));
  }
  display();
  shell::vxmessag(Value::text("#RESET"));
}

// A size of 0 means the dialog was cancelled and changes nothing. Otherwise the text is closed
// before display(), which would return at once with it still open.
void OutputViewer::zoom() {
  const int size = viewerDialogs().zoomSize(shell::numberSetting("pf_outsize", 9));
  if (size == 0) return;
  shell::setSetting("pf_outsize", Value::number(size));
  window_->closeOutput();
  display();
}

// ---- the entry ----

void vxoutmgr(std::string file, bool noReprocess, const std::string& dflt, bool mayEdit, const std::string& layout,
              std::shared_ptr<CommandList> printCommands, int, int, bool crossTab,
              std::shared_ptr<rt::Array> settings) {
  rt::Session& session = rt::session();
  if (session.current().used()) session.current().goTop();
  rt::Names& n = names();
  // Opened before the first private variable and destroyed after the viewer, which is declared
  // further down; the viewer can therefore read its variables to the end.
  auto frame = n.pushFrame();
  for (const char* name : {"opb_lines", "opb_print", "opb_edit", "opb_copy", "opb_form", "opb_done"}) {
    n.declarePrivate(name);
    n.assign(name, Value::text(""));
  }
  // A name without a folder is in the current folder.
  file = std::string(shell::text::trimAll(file));
  if (!file.empty() && fs::path(file).is_relative()) {
    std::error_code ec;
    file = (fs::current_path(ec) / file).string();
  }
  auto priv = [&](const char* name, Value v) {
    n.declarePrivate(name);
    n.assign(name, std::move(v));
  };
  priv("opm_file", Value::text(file));
  priv("glnoreprocess", Value::logical(noReprocess));
  priv("opm_dflt", Value::text(dflt));
  priv("opm_edit", Value::logical(mayEdit));
  priv("opm_frx", Value::text(layout));
  priv("opm_edwin", Value::text(""));
  priv("glxtab", Value::logical(crossTab));
  // Code that reads gaprtcmd finds a list object in it even when the caller passed no commands.
  if (!printCommands) printCommands = std::make_shared<CommandList>();
  priv("gaprtcmd", Value::object(std::make_shared<CommandListObject>(printCommands)));
  n.declarePrivate("gapsettings");
  n.dimension("gapsettings", 9);
  // With settings given, the variable takes the run's own array, so a change made in the viewer
  // reaches the run. Without them the nine fresh elements stay local.
  if (rt::Variable* v = n.find("gapsettings"); v && settings) v->array = settings;  // shared with the run
  n.declarePrivate("gafileattr");

  // Serves as the test for the file as well: without attributes the user gets a message, and no
  // window is made.
  auto attributes = fileAttributes(file);
  if (!attributes) {
    verifyMessages();
    shell::msgsvc(Value::text(kNoFileToView), Value::text(file));
    return;
  }
  n.dimension("gafileattr", 5) = *attributes;

  std::unique_ptr<ViewerWindow> window = windowFactory() ? windowFactory()() : nullptr;
  if (!window) return;  // the run shows no windows
  rt::Host& host = rt::current().host();
  host.showStatusBar(true);
  // From here the window belongs to the viewer. The viewer lives on the stack until run() has
  // returned, which covers the time in which the window can call it.
  OutputViewer viewer(std::move(window));
  viewer.start();
  viewer.window().run();
  shell::vxmessag(Value::text("#RESET"));
}

namespace {

// A missing argument and one of the wrong type are treated alike: both take the fallback.
bool logicalArg(const std::vector<rt::CallArg>& a, size_t i, bool fallback) {
  return a.size() > i && a[i].value.type() == rt::Type::Logical ? a[i].value.asLogical() : fallback;
}
std::string textArg(const std::vector<rt::CallArg>& a, size_t i, std::string fallback) {
  return a.size() > i && a[i].value.isText() ? a[i].value.asString() : fallback;
}

// VXOUTMGR(file, no-reprocess, default button, may edit, layout, commands, lines, columns, cross-tab,
// settings). The run's print stage calls it with the layout alone: the rest comes from the run.
const rt::FunctionRegistrar registrar{{"VXOUTMGR", 1, 10, [](std::vector<rt::CallArg>& a) {
  // A call with one argument passes the layout in the place where the full form has the file, so
  // the two forms must be told apart before an argument is read.
  const bool layoutOnly = a.size() == 1;
  const std::string file =
      layoutOnly ? (fs::path(outputFolder()) / text("rq_file")).string() : textArg(a, 0, "");
  const std::string layout = layoutOnly ? textArg(a, 0, "") : textArg(a, 4, text("ed_frxname"));
  std::shared_ptr<CommandList> commands;
  if (a.size() > 5) commands = CommandListObject::of(a[5].value);
  // Commands given as an argument win; failing that, gaoutstr of the run is used, and with neither
  // vxoutmgr makes an empty list.
  if (!commands)
    if (const rt::Variable* v = names().find("gaoutstr"); v && !v->isArray()) commands = CommandListObject::of(v->value);
  std::shared_ptr<rt::Array> settings = a.size() > 9 ? a[9].array : nullptr;
  if (!settings)
    if (rt::Variable* v = names().find("gapsettings"); v && v->isArray()) settings = v->array;
  const bool mayEdit = logicalArg(a, 3, shell::flagSetting("pf_editrpt") || administrator());
  // The default button is "D", which defaultButton turns into the close button.
  vxoutmgr(file, logicalArg(a, 1, false), textArg(a, 2, "D"), mayEdit, layout, commands, 0, 0,
           logicalArg(a, 8, shell::flagSetting("glxtab")), settings);
  // The answer is .T. also when the file was missing or no window could be shown, so it does not
  // tell whether the output was seen.
  return Value::logical(true);
}}};

}  // namespace

}  // namespace output
