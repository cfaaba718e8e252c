// The output options dialog's decisions.

#include "editor/outputoptions.h"

#include "runtime/expr/chars.h"

#include <filesystem>

#include "editor/layoutpath.h"
#include "editor/requestvalues.h"
#include "model/prefprocs.h"
#include "output/charprint.h"
#include "output/common.h"
#include "output/printers.h"
#include "output/vxrpgprt.h"
#include "output/vxrpopts.h"
#include "output/vxrptype.h"
#include "reqmgr/menubtn.h"
#include "reqmgr/outputsettings.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/graphical.h"
#include "shell/hooks.h"
#include "shell/msgsvc.h"
#include "shell/prompts.h"
#include "shell/recipients.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace editor {

namespace fs = std::filesystem;
using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

namespace {

// Message keys, given unchanged to both msgsvcverify and msgsvc. kUntitled is only the opening
// part of its full text, including the double space.
constexpr const char* kSavePrompt = "Save %C1% output to:";
constexpr const char* kUntitled = "Untitled is not a valid  %C1% ";
constexpr const char* kLoadingSetup = "Loading Printer Setup...";
constexpr int kExplanation = 11;

bool begins(std::string_view text, std::string_view word) { return text.substr(0, word.size()) == word; }
std::string trimmed(const RequestValues& v, std::string_view name) { return std::string(trimAll(v.text(name))); }

// The values the dialog edits in the request values themselves.
constexpr const char* kEditedInPlace[] = {"rq_email", "fld_dispcnt", "fld_lblcnt", "fld_lbltot"};

// Copies elements 1 to `count` of an array into a list that starts at 0. An element that is not
// text becomes a blank entry instead of being left out, so positions still agree with numbers such
// as ty_nopt.
std::vector<std::string> entries(const RequestValues& v, std::string_view array, size_t count) {
  std::vector<std::string> out;
  for (size_t i = 1; i <= count; ++i) {
    const Value e = v.element(array, i);
    out.push_back(e.isText() ? std::string(trimAll(e.asString())) : std::string());
  }
  return out;
}

bool labelRequest(const RequestValues& v) {
  return upper(trimAll(v.text("rq_reqtype"))) == upper(shell::textSetting("lb_labels", "Labels"));
}
bool crossTab(const RequestValues& v) {
  return upper(trimAll(v.text("rq_reqtype"))) == upper(shell::textSetting("lb_xtab", "Cross-Tab"));
}

// The display text of a label format, as the label service shows it.
std::string labelText(const std::string& format) {
  // The display function is optional. If it is not registered, or gives something other than text,
  // the raw format name is shown.
  if (rt::functions().find("fnlblprompt")) {
    const Value shown = output::callRegistered("fnlblprompt", {Value::text(format)});
    if (shown.isText()) return std::string(trimAll(shown.asString()));
  }
  return format;
}

// Runs `undo` however the scope ends.
struct Finally {
  std::function<void()> undo;
  ~Finally() { undo(); }
};

}  // namespace

// The cast gives null both for an empty pointer and for another kind of OutputTypes; in either
// case the dialog makes its own OutputChoice, so choice_ is never null afterwards.
OutputOptions::OutputOptions(std::shared_ptr<output::OutputTypes> handed)
    : choice_(std::dynamic_pointer_cast<OutputChoice>(handed)) {
  if (!choice_) choice_ = std::make_shared<OutputChoice>();
  printerManager = [](const std::string& option, std::string& printer, bool& isDefault) {
    return output::vxprnmgr(option, printer, isDefault);
  };
  if (shell::flagSetting("rq_wizard")) {
    WizardPage::Hooks hooks;
    // The hooks capture `this`, so the wizard page must not outlive this object.
    hooks.drop = [this] { cancel(); };
    // Preview and Finish keep the choices and apply them as the driver does after OK; a page that may
    // not be changed has nothing to apply.
    hooks.commit = [this] {
      // Returning true lets the wizard go on although nothing was applied; a false from ok() below
      // stops it, for example when the recipients are not accepted.
      if (!shown_.ok) return true;
      if (!ok()) return false;
      output::keepOutputChoices();
      return true;
    };
    wizard_.emplace(5, std::move(hooks));
  }
}

// Adds to the common wizard inputs whether the output type can be previewed: that holds for types
// beginning with "Report" or "Label", in any case.
WizardButtons OutputOptions::wizardShown() const {
  WizardInputs in = wizardInputs(5);
  const std::string type = upper(trimmed(RequestValues(), "ot_type"));
  in.previewType = type.starts_with("REPORT") || type.starts_with("LABEL");
  return wizardButtons(in);
}

bool OutputOptions::locked() const { return choice_->outputLocked(); }
bool OutputOptions::fullRights() const { return trimmed(RequestValues(), "vx_seclvl") == "*"; }

// A stored style beginning with "Default" stands for the configured default style name, so callers
// get the name to look up and not the placeholder.
std::string OutputOptions::styleName() const {
  const std::string style = trimmed(RequestValues(), "ot_style");
  return begins(style, "Default") ? shell::textSetting("lb_defstyle", "Default") : style;
}
bool OutputOptions::characterStyle() const { return !shell::fngui(styleName()); }

// A blank request name gives "Untitled" plus the type's extension. val_sendto proposes this name
// but refuses it as an answer, so the user has to enter a real one.
std::string OutputOptions::defaultFileName() const {
  RequestValues v;
  const std::string name = trimmed(v, "rq_name");
  return (name.empty() ? "Untitled" : name) + reqmgr::rq_DftExt(v.text("ot_type"));
}

// ---- the start ----

void OutputOptions::Init() {
  RequestValues v;
  atStart_.clear();
  // Must come before the first show_it, which may clear rq_email. unload writes these values back
  // if the dialog is cancelled.
  for (const char* name : kEditedInPlace) atStart_.emplace_back(name, v.value(name));
  shell::vxhilite();
  // Storing the same destination again looks redundant, but it derives the three tmp_send flags
  // from it.
  set_sendto(trimmed(v, "ot_sendto"));
  choice_->readType();
  v.setText("ntv_frx", dsp_frx(trimmed(v, "ot_frx")));
}

std::string OutputOptions::caption() const { return RequestValues().text("ot_title"); }
// For label requests the type list is switched off in show_it, so the focus starts on the style.
bool OutputOptions::styleFocusFirst() const { return labelRequest(RequestValues()); }

// ---- showing ----

void OutputOptions::labelType() {
  RequestValues v;
  if (labelRequest(v)) {
    v.setText("ot_type", "Labels-" + labelText(trimmed(v, "ot_label")));
    return;
  }
  if (!begins(v.text("ot_type"), "Labels-Predefined")) return;
  if (trimmed(v, "ot_label").empty()) {
    // The preferred format comes first; the picker is only opened when no preference is set.
    std::string format(trimAll(shell::textSetting("pf_label")));
    if (format.empty() && choice_->pickLabel) format = std::string(trimAll(choice_->pickLabel("")));
    v.setText("ot_label", format);
  }
  v.setText("ot_type", "Labels-Predefined-" + trimmed(v, "ot_label"));
  // The type text has just been rewritten, so the lists are set to main type 3 again to match it.
  choice_->chooseMain(3);
}

// Works out the state of the whole dialog from the working values. It also corrects those values,
// for example a destination that the type doesn't allow, so it is more than a query. The steps
// build on each other: the type decides the destination, and the destination decides the printer,
// e-mail and file controls. The result is also kept in shown_ for ok().
OutputOptions::Shown OutputOptions::show_it() {
  RequestValues v;
  Shown s;
  // 1, 2. The type and its translation.
  labelType();
  const std::string type = v.text("ot_type");
  v.setText("ot_itype", shell::vxmemloc(type));

  // 3. Destination and layout buttons by type.
  const bool report = begins(type, "Report"), labels = begins(type, "Labels");
  const std::string frx = trimmed(v, "ot_frx");
  const bool character = !shell::fngui(styleName(), frx);
  const bool full = fullRights();
  const std::string sendTo = trimmed(v, "ot_sendto");
  // Used by types that can only go to a file. A name already given is kept; only a blank one gets
  // the default.
  auto fileWithDefault = [&] {
    set_sendto("File...");
    if (trimmed(v, "ot_file").empty()) v.setText("ot_file", defaultFileName());
  };
  if (report || labels) {
    // The printer is closed to reports and labels only if vx_english is false and the style is a
    // character style. A stored "Printer" then turns into "Screen".
    const bool printerOff = !shell::flagSetting("vx_english", true) && characterStyle();
    if (sendTo == "None" || (sendTo == "Printer" && printerOff)) set_sendto("Screen");
    s.printerButton = !printerOff;
    s.screenButton = s.fileButton = s.pdfButton = true;
    s.saveAs = s.chooseLayout = v.flag("pf_pickfrx") || full;
    // Needs the right to edit layouts or full rights. With pg_guionly set, character layouts can't
    // be edited at all, even with full rights.
    s.edit = (v.flag("pf_editfrx") || full) && !(character && v.flag("pg_guionly"));
    // Offered only when there is a custom layout to give up.
    s.autoFormat = !frx.empty() && (v.flag("pf_editfrx") || full);
  } else if (type == "Browse") {
    set_sendto("Screen");
  } else if (begins(type, "XML")) {
    if (sendTo == "None" || sendTo == "Printer" || sendTo == "PDF") set_sendto("Screen");
    s.screenButton = s.fileButton = true;
    s.edit = s.autoFormat = true;
  } else if (begins(type, "Graph")) {
    // An Excel chart is written to a file; the other graphs are shown on the screen.
    if (type.find("Excel Chart") != std::string::npos)
      fileWithDefault();
    else
      set_sendto("Screen");
  } else if (type == "Data-Array" || type == "Data-Cursor") {
    set_sendto("None");
  } else {
    // The remaining types are plain file formats, so the destination is forced to a file.
    fileWithDefault();
    s.fileButton = true;
  }
  // Read again because the branches above may have replaced the destination; `sendTo` still holds
  // the old one.
  const std::string dest = trimmed(v, "ot_sendto");
  const bool toFile = begins(dest, "File"), toPrinter = dest == "Printer";
  s.sendTo = toFile ? File : toPrinter ? Printer : dest == "Screen" ? Screen : dest == "PDF" ? Pdf : None;

  // 4. The printer list, "Setup..." and the print options.
  const std::string printer = trimmed(v, "ot_printr");
  const bool printDrivers = v.flag("pg_lbxpdrv");
  bool listShows = false;
  if (report || (labels && (!character || printDrivers))) {
    // Character output to the printer gets the list and "Setup...", and print options once a
    // printer is named. To another destination it gets the list only for a cross-tab, and without
    // a value because listShows stays false. Graphical output gets just the print options.
    if (character && toPrinter) {
      s.printerList = listShows = s.setup = true;
      s.printOptions = printer != output::noPrinterEntry();
    } else if (character) {
      s.printerList = crossTab(v);
    } else {
      s.printOptions = true;
    }
  } else if (labels && character && toPrinter) {
    s.printerList = listShows = true;
  }
  s.printerValue = listShows ? printer : "";
  v.setText("tmp_printr", s.printerValue);
  s.printers = entries(v, "rq_ptrarry", v.length("rq_ptrarry"));

  // 5. The style list.
  s.styles = entries(v, "gastyle", v.length("gastyle"));
  // A custom layout brings its own style, so the box shows "<Custom>" and stays disabled.
  if ((report || labels) && !frx.empty()) {
    s.styleValue = "<Custom>";
  } else if (report || labels) {
    const std::string style = trimmed(v, "ot_style");
    s.styleValue = style;
    for (const std::string& e : s.styles) {
      const std::string plain = !e.empty() && e[0] == '\\' ? e.substr(1) : e;
      // The value shown must be the list's own entry, including a leading backslash, so the
      // comparison is made without it and the full entry is taken. Any two texts beginning with
      // "Default" count as equal.
      if (plain == style || (begins(style, "Default") && begins(plain, "Default"))) s.styleValue = e;
    }
    // With a single style there is nothing to choose.
    s.style = s.styles.size() > 1;
  }
  v.setText("dsp_style", s.styleValue);

  // 6. The e-mail pair and the file box.
  if (!toFile) {
    // E-mail belongs to file output, so another destination clears the recipients. Init has kept
    // the earlier value in case of Cancel.
    v.setText("ntv_file", "");
    v.setText("rq_email", "");
  } else {
    v.setText("ntv_file", shell::vxcvtpth(trimmed(v, "ot_file")));
  }
  s.emailCheck = toFile;
  s.file = trimmed(v, "ntv_file");
  v.setText("ntv_frx", dsp_frx(frx));
  s.layout = v.text("ntv_frx");

  // 7. The option buttons, OK and the lists.
  s.reportOptions = report;
  s.customProcessing = shell::flagSetting("fen_specproc", true);
  s.typeList = !labelRequest(v);
  s.types = entries(v, "ty_aiopt", 9);
  s.type = static_cast<int>(v.number("ty_nopt"));
  s.subCount = static_cast<int>(v.number("ty_nsubcnt"));
  s.subList = s.subCount > 0;
  // A negative count would turn into a huge number in the cast to size_t, so it is raised to 0
  // first.
  s.subOptions = entries(v, "ty_aisubopt", static_cast<size_t>(std::max(0, s.subCount)));
  s.subOption = s.subCount > 0 ? static_cast<int>(v.number("ty_nsubopt")) : 0;
  // OK needs the editor's lock or a new request, and for labels also a chosen format.
  s.ok = (v.flag("ed_locked") || v.flag("ed_new")) && !(labels && trimmed(v, "ot_label").empty());

  // The editor's lock decides the layout buttons; another user's output lock every changing control.
  if (!choice_->layoutButtonsEnabled()) s.saveAs = s.chooseLayout = s.edit = s.autoFormat = false;
  // Must stay after the steps that set these flags, which would otherwise switch them on again.
  if (locked()) {
    s.typeList = s.subList = s.style = false;
    s.printerButton = s.screenButton = s.fileButton = false;
    s.printerList = s.setup = s.printOptions = false;
    s.reportOptions = s.customProcessing = false;
    s.emailCheck = false;
    s.emailLocked = true;
    s.ok = false;
  }
  // ok() and the wizard's commit hook read this copy, so show_it has to run after a change before
  // either is asked.
  shown_ = s;
  return s;
}

// ---- the controls ----

void OutputOptions::chooseType(int n) {
  if (locked()) return;
  RequestValues v;
  // Choosing the current type again returns early; otherwise ty_lodsubopt would mark the output as
  // changed.
  if (static_cast<int>(v.number("ty_nopt")) == n) return;
  v.setNumber("ty_nopt", n);
  choice_->ty_lodsubopt(false);
}

void OutputOptions::enterSubOption() {
  if (!locked()) choice_->ty_subwhen();
}

void OutputOptions::chooseSubOption(int n) {
  if (locked()) return;
  // RequestValues objects are views of the same stored values, so what this temporary writes is
  // what ty_checksubopt reads next.
  RequestValues().setNumber("ty_nsubopt", n);
  choice_->ty_checksubopt();
}

// Accepts an entry as the list shows it, so a leading backslash is removed first. "<Custom>" only
// describes a layout and is never stored as a style. An entry beginning with "Default" is stored
// under the configured default name.
void OutputOptions::val_style(const std::string& entry) {
  if (locked()) return;
  RequestValues v;
  const std::string chosen(trimAll(!entry.empty() && entry[0] == '\\' ? entry.substr(1) : entry));
  if (chosen == "<Custom>") return;
  const std::string stored = begins(chosen, "Default") ? shell::textSetting("lb_defstyle", "Default") : chosen;
  if (stored != trimmed(v, "ot_style")) v.setFlag("ot_change", true);
  v.setText("ot_style", stored);
  shell::fngui(styleName());  // Rpt_Style on the chosen style; one it lacks positions nothing
}

// The one place here that writes the destination, so that the three button flags always agree with
// it. "PDF" and "None" set all three to 0.
void OutputOptions::set_sendto(const std::string& sendTo) {
  RequestValues v;
  v.setText("ot_sendto", sendTo);
  v.setNumber("tmp_sendsc", sendTo == "Screen" ? 1 : 0);
  v.setNumber("tmp_sendpr", sendTo == "Printer" ? 1 : 0);
  v.setNumber("tmp_sendfi", begins(sendTo, "File") ? 1 : 0);
}

// Returns true only for the printer button. Under an output lock it returns false and changes
// nothing.
bool OutputOptions::pressSendTo(SendTo to) {
  if (locked()) return false;
  RequestValues v;
  const std::string before = trimmed(v, "ot_sendto");
  set_sendto(to == Printer ? "Printer" : to == Screen ? "Screen" : to == Pdf ? "PDF" : "File...");
  if (trimmed(v, "ot_sendto") != before) v.setFlag("ot_change", true);
  if (to == Pdf) {
    // The PDF file is named after the request unless a PDF file is named already.
    const std::string file = trimmed(v, "ot_file");
    // The length is checked first because size() - 4 would wrap around for a shorter name.
    // "sales.pdf" is kept in any case; "sales.txt" is replaced by the request's name with ".PDF".
    if (file.size() < 4 || rt::chars::upper(file.substr(file.size() - 4)) != ".PDF") {
      const std::string name = trimmed(v, "rq_name");
      v.setText("ot_file", (name.empty() ? std::string("Untitled") : name) + ".PDF");
    }
  }
  // Runs after the destination is set, because val_sendto may put it back to "Screen" when no name
  // is given.
  if (to == File) val_sendto();
  return to == Printer;
}

// Asks for the output file's name and stores it. A dismissed dialog, or a name that is refused,
// ends with an empty `name` and sends the output to the screen.
void OutputOptions::val_sendto() {
  RequestValues v;
  // 1, 2. The name proposed and the prompt.
  std::string proposed = trimmed(v, "ot_file");
  if (proposed.empty()) proposed = defaultFileName();
  shell::msgsvcverify(kSavePrompt, "TEXT", "Save %C1% output to:");
  const std::string prompt = output::textOf(shell::msgsvc(Value::text(kSavePrompt), Value::text("Request")));

  // 3. In the output folder; the working folder is the same afterwards.
  std::error_code ec;
  // The working folder is shared by the whole process, so it is put back on each way out, also
  // after an exception.
  const fs::path back = fs::current_path(ec);
  Finally restore{[&] {
    std::error_code e;
    fs::current_path(back, e);
  }};
  const std::string folder = reqmgr::outputFolder();
  if (!folder.empty()) fs::current_path(folder, ec);

  // 4. The name: the save dialog for a user who may change folders, else a name in the output folder.
  std::string name;
  // The save dialog lets the user leave the output folder, so it is kept for those allowed to
  // change folders.
  if (v.flag("pf_chgdir") || fullRights()) {
    rt::FileRequest request;
    request.title = prompt;
    request.folder = folder;
    request.fileName = proposed;
    name = rt::current().host().putFile(request).value_or(std::string());
  } else {
    name = output::vxputfil(prompt, proposed, "*");
  }
  name = std::string(trimAll(name));

  // 5, 6. "Untitled" is no name; a name without an extension gets its dot; the path to store.
  if (!name.empty() && upper(name).find("UNTITLED") != std::string::npos) {
    shell::msgsvcverify(kUntitled, "OK", "Untitled is not a valid  %C1% name. Name the output file.");
    shell::msgsvc(Value::text(kUntitled), Value::text("Request"));
    name.clear();
  }
  if (!name.empty()) {
    // Only the last part of the path is tested, so a dot in a folder name doesn't count:
    // "v1.2/sales" becomes "v1.2/sales.".
    if (fs::path(name).filename().string().find('.') == std::string::npos) name += ".";
    name = std::string(trimAll(vxfrmpth(name, "Output")));
  }
  // 7.
  if (name.empty()) {
    set_sendto("Screen");
    return;
  }
  v.setText("ot_file", name);
  v.setText("ntv_file", shell::vxcvtpth(name));
  v.setFlag("ot_change", true);
}

void OutputOptions::choosePrinter(const std::string& entry) {
  if (locked()) return;
  RequestValues v;
  if (entry != trimmed(v, "ot_printr")) v.setFlag("ot_change", true);
  v.setText("ot_printr", entry);
  // vxlndcmp gets both values by reference for the chosen printer; they start from the stored ones
  // and are written back afterwards.
  bool landscape = v.flag("glcanlandscape"), compress = v.flag("glcancompress");
  output::vxlndcmp(entry, landscape, compress);
  v.setFlag("glcanlandscape", landscape);
  v.setFlag("glcancompress", compress);
}

// The placeholder for "no printer" may be stored with or without the backslash of a disabled
// entry, so both forms are tested.
bool OutputOptions::modifyOffered() const {
  const std::string printer = trimmed(RequestValues(), "ot_printr");
  return printer != output::noPrinterEntry() && printer != "\\" + output::noPrinterEntry();
}

void OutputOptions::fnsetupprinter(const std::string& option) {
  if (locked() || option.empty()) return;
  // "New" works without a printer; the other options need an existing one to act on.
  if (option != "New" && !modifyOffered()) return;
  RequestValues v;
  shell::msgsvcverify(kLoadingSetup, "WORKING", kLoadingSetup);
  shell::msgsvc(Value::text(kLoadingSetup));
  std::string printer = option == "New" ? std::string() : trimmed(v, "ot_printr");
  bool isDefault = false;
  bool changed = false;
  {
    // The inner block ends the "Loading" message as soon as the printer manager returns or throws,
    // before the printer list is loaded again.
    Finally close{[] { shell::msgsvc(); }};
    changed = printerManager && printerManager(option, printer, isDefault);
  }
  if (!changed) return;
  v.setFlag("ot_change", true);
  // The list is loaded again first, since the manager may have added or renamed a printer that is
  // selected next.
  model::fnLoadPrnArray();
  // The default printer has its own form of entry in the list, so its plain name would not match.
  const std::string entry = isDefault ? output::defaultEntry(printer) : printer;
  v.setText("ot_printr", entry);
  bool landscape = v.flag("glcanlandscape"), compress = v.flag("glcancompress");
  output::vxlndcmp(entry, landscape, compress);
  v.setFlag("glcanlandscape", landscape);
  v.setFlag("glcancompress", compress);
}

void OutputOptions::printoptionsclick() {
  if (locked()) return;
  RequestValues v;
  // Starts from the present flag and is only ever written back as true, so closing the options
  // unchanged doesn't wipe out an earlier change.
  bool changed = v.flag("ot_change");
  if (characterStyle())
    output::vxrpcprt(trimmed(v, "ot_printr"), changed);
  else
    output::vxrpgprt(changed);
  if (changed) v.setFlag("ot_change", true);
}

void OutputOptions::layoutOperation(const std::string& operation) {
  if (!locked()) choice_->frx_opt(operation);
}

void OutputOptions::reportOptions() {
  if (!locked()) output::vxrpopts();
}

void OutputOptions::customProcessing() {
  if (!locked()) output::vxrpspec();
}

void OutputOptions::help() { shell::vxexplan(kExplanation); }

// ---- the endings ----

bool OutputOptions::ok() {
  RequestValues v;
  if (!shown_.ok) return false;
  if (begins(trimmed(v, "ot_sendto"), "File") && !shell::recipientsAccepted(v.text("rq_email"))) return false;
  v.setText("ot_opt", "OK");
  return true;
}

// Only records the answer; the values are put back in unload.
void OutputOptions::cancel() { RequestValues().setText("ot_opt", "Cancel"); }

void OutputOptions::endsTowardsManager() {
  if (shell::flagSetting("rq_reqmgr")) reqmgr::rq_menubtn(1);
}

// Ends the dialog once, however often it is called: ended_ makes later calls return at once.
void OutputOptions::unload() {
  if (ended_) return;
  ended_ = true;
  RequestValues v;
  // The close box, or a window that went away without an ending, counts as Cancel; the wizard's window
  // has no close box, and its moves to another step keep the choices.
  if (trimmed(v, "ot_opt").empty() && !wizard_) cancel();
  const std::string opt = trimmed(v, "ot_opt");
  // "OK" is always kept and "Cancel" never. A blank answer, possible only in the wizard, is kept
  // unless ed_optbtn is "OUTPUT".
  const bool kept = opt != "Cancel" && (opt == "OK" || upper(trimmed(v, "ed_optbtn")) != "OUTPUT");
  if (!kept) {
    // Puts back the values that the dialog edits directly, and then takes the layouts it queued
    // off the deletion list, so a cancelled dialog deletes none of them.
    for (const auto& [name, value] : atStart_) v.set(name, value);
    choice_->cancelled();
  }
  endsTowardsManager();
}

}  // namespace editor
