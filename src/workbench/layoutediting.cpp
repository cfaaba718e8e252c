/*
 * Carries a request's output settings from the request object through one working copy into the
 * current request values, then saves the request and opens its layout file in the designer.
 * ModifyLayout drives that path: readWorking fills `working`, Load_Changes publishes it, and only
 * after a successful update is a file generated or an existing one opened. AutoFormat and Choose
 * skip the designer: they change the layout name the request holds and share dropOldLayout for the
 * file left behind. Settings and the style table are reached through the running session, so the
 * result depends on what it holds at the time of the call.
 */
#include "workbench/layoutediting.h"

#include <filesystem>
#include <vector>

#include "editor/filechoice.h"
#include "editor/layoutpath.h"
#include "editor/outputchoice.h"
#include "layout/genlabel.h"
#include "layout/genreport.h"
#include "layout/vxgenxtb.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "output/vxmodrpt.h"
#include "output/vxsavfrm.h"
#include "reports/layout.h"
#include "reqmgr/outputsettings.h"
#include "runtime/expr/expr.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filer.h"
#include "shell/handlers.h"
#include "shell/hooks.h"
#include "shell/msgsvc.h"
#include "shell/openfl.h"
#include "shell/paths.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"
#include "workbench/reqprops.h"

namespace workbench {

namespace fs = std::filesystem;
using model::beginsWith;
using rt::Value;

namespace {

constexpr int kUserError = 1098;
constexpr const char* kAutoFormat = "< Auto Format from Template >";
constexpr const char* kDeleteOld = "Do you want to delete the old ";
constexpr const char* kNotALayout = "The file is not a layout: ";

std::string trimmed(std::string_view s) { return std::string(shell::text::trimAll(s)); }
std::string trimmedRight(std::string_view s) { return std::string(shell::text::trimRight(s)); }
std::string word(const char* name, const char* fallback) { return shell::textSetting(name, fallback); }
// A missing name and an array both read as empty text. A found variable may still hold another
// type, which is why callers that need text test isText() first.
rt::Value current(const char* name) {
  const rt::Variable* v = rt::current().names().find(name);
  return v && !v->isArray() ? v->value : Value::text("");
}
// The type is tested before the value, so an answer that is not a logical counts as No and deletes
// nothing.
bool yes(const Value& answer) { return answer.type() == rt::Type::Logical && answer.asLogical(); }

// Whether two values read the same: texts without their trailing blanks, numbers and logicals by value.
bool same(const Value& a, const Value& b) {
  // Only trailing blanks are ignored: "Bold  " equals "Bold", while " Bold" differs from it.
  if (a.isText() && b.isText()) return trimmedRight(a.asString()) == trimmedRight(b.asString());
  // Two nulls match, but null and 0 do not; asNumber() is reached only when neither side is null.
  if (a.isNumeric() && b.isNumeric()) return a.isNull() == b.isNull() && (a.isNull() || a.asNumber() == b.asNumber());
  if (a.type() == rt::Type::Logical && b.type() == rt::Type::Logical) return a.asLogical() == b.asLogical();
  // Other pairs match only when they have one type and both are null, so text against a number
  // always counts as a change.
  return a.type() == b.type() && a.isNull() && b.isNull();
}

// The filter display as the layout routines know it.
std::string filterDisplay(const Value& v) {
  const std::string s = v.isText() ? trimmed(v.asString()) : std::string();
  if (beginsWith(s, "Ask")) return "Ask";
  if (beginsWith(s, "All")) return "All";
  return "None";
}

// Without the array rq_ptrarry the list is empty. Then no printer counts as installed, and
// printerEntry ends at the "Not Defined" entry.
std::vector<std::string> installedPrinters() {
  std::vector<std::string> out;
  if (const rt::Variable* list = rt::current().names().find("rq_ptrarry"); list && list->isArray())
    for (const Value& e : list->array->items())
      if (e.isText()) out.push_back(e.asString());
  return out;
}
bool installed(const std::string& entry) {
  for (const std::string& e : installedPrinters())
    if (e == entry) return true;
  return false;
}
// With pf_userprn "Laser" and the fallback words this gives "Default (Laser)". The whole text is
// looked up in the printer list, and storedPrinter recognises the entry by building it again, so
// the wording has to come from here alone.
std::string ownPrinterEntry() {
  return word("lb_sdefprn", "Default (") + trimmed(shell::textSetting("pf_userprn")) + word("lb_edefprn", ")");
}
std::string noPrinterEntry() {
  return word("lb_sdefprn", "Default (") + word("lb_noprn", "Not Defined") + word("lb_edefprn", ")");
}

// The style table, opened as the layout routines open it when nobody has yet.
rt::WorkArea* styleTable() {
  // A work area already in use is taken as it is, with whatever filter and order it has; the
  // options below apply only to a fresh opening.
  if (rt::WorkArea* styles = rt::session().find("Rpt_Style"); styles && styles->used()) return styles;
  shell::OpenFlOptions o;
  o.filter = shell::textSetting("pf_fltstyl");
  o.order = "style_name";
  o.firstField = "STYLE_NAME";
  o.newField = "VER3X";
  // Opening a table can change the selected work area, so the former one is selected again whether
  // or not the opening succeeded.
  const int former = rt::session().selected();
  const bool opened = shell::vxopenfl("Rpt Style", "Rpt_Style", shell::textSetting("pf_stylfl"), o);
  rt::session().select(former);
  return opened ? rt::session().find("Rpt_Style") : nullptr;
}

// The style's row: by its upper-case name padded to the field's width, else by the request's own style
// name. Rpt_Style is left on the row; false when neither finds it.
bool seekStyle(const std::string& requestStyle, bool& character) {
  // `character` is written only when a row was found; otherwise the caller's initial value stays.
  rt::WorkArea* styles = styleTable();
  if (!styles) return false;
  // A style name beginning with the word for "Default" stands for the user's preferred style, and
  // pf_style supplies the name to look for.
  const bool isDefault = beginsWith(trimmed(requestStyle), trimmed(word("lb_defstyle", "Default")));
  const std::string style = isDefault ? trimmed(shell::textSetting("pf_style")) : trimmed(requestStyle);
  bool found = false;
  const int nameField = styles->table().fieldIndex("style_name");
  if (nameField < 0) return false;
  try {
    // The key has to be as long as the field: "BOLD" in a field 10 wide is sought as "BOLD" and
    // six blanks.
    const rt::FieldDef& f = styles->table().fields()[static_cast<size_t>(nameField)];
    found = rt::seek(*styles, Value::text(shell::text::padRight(shell::text::upper(style), static_cast<size_t>(f.width))),
                     "style_name");
  } catch (const rt::Error&) {
    found = false;  // a table without its name tag is looked through below
  }
  if (!found) {
    // The scan accepts either name. For the request style "Default" with pf_style "Plain", key is
    // "PLAIN" and wanted is "DEFAULT", and the first undeleted row with one of them wins.
    const std::string wanted = shell::text::upper(trimmed(requestStyle)), key = shell::text::upper(style);
    for (styles->goTop(); !styles->eof(); styles->skip())
      if (const std::string name = shell::text::upper(trimmed(styles->get("style_name").asString()));
          !styles->deleted() && (name == key || name == wanted)) {
        // Leaving the loop before skip() keeps the table on the matching row, which the read of
        // the character field below relies on.
        found = true;
        break;
      }
  }
  if (found) {
    // A table without a character field, or a null in it, counts as an ordinary style.
    const Value c = styles->table().fieldIndex("character") >= 0 ? styles->get("character") : Value::logical(false);
    character = c.type() == rt::Type::Logical && !c.isNull() && c.asLogical();
  }
  return found;
}

bool crossTab(const model::orequest& request) { return beginsWith(trimmed(request.text("RequestType")), "Cross"); }

// The request table whose other rows may name the same layout.
std::string requestTable() {
  // The fallback name is returned without checking that the table is open; dropOldLayout has a
  // case of its own for a table that cannot be consulted.
  if (rt::WorkArea* a = rt::session().find(model::kRequestAlias); a && a->used()) return model::kRequestAlias;
  return "Rpt_Rqst";
}

Value ask(const std::string& typeWord, const std::string& layout) {
  // The message is described under its key before msgsvc asks by that key. The type word and the
  // path travel as one text joined by "~", for %C1% and %C2%.
  shell::msgsvcverify(kDeleteOld, "YN", "Do you want to delete the old %C1% %C2%?");
  return shell::msgsvc(Value::text(kDeleteOld), Value::text(typeWord + "~" + shell::vxcvtpth(shell::Addfrxpath(layout))));
}

// A stored layout name as one comparable path: the report folder in front of a bare name, absolute,
// normalised, in upper case (layouts are found whatever their case).
std::string comparable(const std::string& name) {
  // The normalising works on the text alone, so "A/B/../C.FRX" becomes "A/C.FRX" and the file need
  // not exist.
  std::error_code ec;
  return shell::text::upper(fs::absolute(fs::path(shell::Addfrxpath(name)), ec).lexically_normal().string());
}

// Puts the current folder back however the scope ends.
struct FolderKept {
  FolderKept() : former(fs::current_path(ec)) {}
  ~FolderKept() {
    // An error code of its own keeps the destructor from throwing while another exception may be
    // under way. An empty `former` means the folder could not be read at the start, so there is
    // nothing to go back to.
    std::error_code e;
    if (!former.empty()) fs::current_path(former, e);
  }
  // Must stay declared before `former`: members are initialised in declaration order, and the
  // constructor passes ec while it initialises `former`.
  std::error_code ec;
  fs::path former;
};

}  // namespace

std::string Dsp_frx(std::string_view file) {
  // A name made only of blanks counts as no custom layout.
  const std::string name = trimmed(file);
  return name.empty() ? kAutoFormat : "Custom Layout: " + shell::vxcvtpth(name, "NATIVE");
}

LayoutKind layoutKindOf(std::string_view outputType) {
  // Only the beginning counts, so "Report-Summary" is a report. Any other text, an empty one
  // included, gives the label pair.
  if (beginsWith(trimmed(outputType), "Report")) return {"FRX", "FRT", true};
  return {"LBX", "LBT", false};
}

LayoutButtons layoutButtons(const model::orequest& request) {
  LayoutButtons b;
  b.editShown = rightInForce(request, "ModifyReportLayout");
  b.chooseShown = rightInForce(request, "ChooseAlternateLayouts");
  const std::string type = trimmed(request.text("OutputType"));
  // Without a dash find() gives npos and substr keeps the whole text. "Report-Summary" is cut to
  // "Report", which must then match exactly, while a label type only has to begin with "Label".
  const std::string main = type.substr(0, type.find('-'));
  b.enabled = (main == "Report" || beginsWith(main, "Label")) && !model::partLocked(request, "LockOutput");
  return b;
}

std::string printerEntry(std::string_view currentPrinter) {
  const std::string printer(currentPrinter);
  // The default-printer word is not looked up as a printer name; like an empty or uninstalled
  // printer it goes on to the user's own printer.
  if (!printer.empty() && printer != word("lb_curprn", "<Default Printer>") && installed(printer)) return printer;
  const std::string own = ownPrinterEntry();
  return !trimmed(shell::textSetting("pf_userprn")).empty() && installed(own) ? own : noPrinterEntry();
}

std::string storedPrinter(std::string_view entry) {
  // Undoes printerEntry by comparing with the same built texts. A printer that is no longer
  // installed therefore does not come back: it is stored as "<Default Printer>" or as empty text,
  // depending on the user's printer.
  if (entry == ownPrinterEntry()) return word("lb_curprn", "<Default Printer>");
  if (entry == noPrinterEntry()) return "";
  return std::string(entry);
}

LayoutEditing::LayoutEditing() {
  // The generators, the designer and the keeping step get working defaults. The Workbench and tab
  // callbacks stay unset, so they are tested before each call.
  generateReport = [](const std::string& file, std::string& type) { return layout::vxfrxgen(file, type); };
  generateLabel = [](const std::string& file, std::string& type) { return layout::vxlbxgen(file, type); };
  generateCrossTab = [](const std::string& file) {
    // The call needs a variable for the count; its value is not used afterwards.
    double count = 0;
    return layout::vxgenxtb(nullptr, count, 0, nullptr, file, true, "GUI");
  };
  design = [](const std::string& file) { return output::vxmodrpt(file); };
  keep = [](const std::string& file, const std::string& typeWord) { return output::vxsavfrm(file, typeWord, true); };
}

bool LayoutEditing::readWorking(const model::orequest& request) {
  // The values are gathered in a local copy, so a style that is not found leaves the former
  // `working` untouched.
  WorkingOutput w;
  // 1. The request object's output values, and the ones only the current request values hold.
  w.layout = trimmed(request.text("Layout"));
  w.type = request.text("OutputType");
  w.typeWord = shell::vxmemloc(trimmed(w.type));
  w.detailSummary = request.text("DetailSummary");
  w.sendTo = request.text("SendTo");
  w.style = request.text("Style");
  w.fitToPage = request.value("FitToPage");
  w.runBeforeGen = request.value("RunBeforeGen");
  w.runBeforeSQL = request.value("RunBeforeSQL");
  w.runAfterSQL = request.value("RunAfterSQL");
  w.runAfterOutput = request.value("RunAfterOutput");
  w.file = current("out_file");
  w.filterPlacement = current("out_fltb4j");
  w.askHeader = current("out_askhdr");
  w.filterDisplay = current("out_fltdsp");
  w.sql = current("out_sql");
  w.repeat = current("out_repeat");
  w.lines = current("out_lines");
  w.columnSpacing = current("out_colspc");
  w.label = current("out_label");
  // These three get a value only when the name does not exist yet, so a setting already made
  // survives. It happens before the style check and therefore stays even when that check fails.
  rt::Names& names = rt::current().names();
  for (auto [name, value] : {std::pair{"fld_dispcnt", ""}, {"fld_lblcnt", "Count"}, {"fld_lbltot", "Total"}})
    if (!names.exists(name)) shell::setSetting(name, Value::text(value));
  // 2. The style's row.
  if (!seekStyle(w.style, w.characterStyle)) {
    shell::vxerroru(kUserError, "Report Style Not Found", "ModifyLayout", 0);
    return false;
  }
  // 3. The printer entry.
  w.printer = printerEntry(current("out_printr").isText() ? current("out_printr").asString() : std::string());
  working = std::move(w);
  return true;
}

void LayoutEditing::Load_Changes() {
  // Compares first and writes afterwards; once the values were written, no difference would be
  // left to find.
  const WorkingOutput& w = working;
  // 1
  const std::string display = filterDisplay(w.filterDisplay);
  // 2. What the layout routines are to read, by the current value it replaces.
  std::vector<std::pair<const char*, Value>> values = {
      {"out_type", Value::text(w.type)},
      {"out_detsum", Value::text(w.detailSummary)},
      {"out_sendto", Value::text(w.sendTo)},
      {"out_file", w.file},
      {"out_style", Value::text(w.style)},
      {"out_gstyle", Value::text(w.style)},
      {"out_frx", Value::text(w.layout)},
      {"out_fit2pg", w.fitToPage},
      {"out_b4gen", w.runBeforeGen},
      {"out_b4sql", w.runBeforeSQL},
      {"out_aftsql", w.runAfterSQL},
      {"out_fltb4j", w.filterPlacement},
      {"out_aftout", w.runAfterOutput},
      {"out_askhdr", w.askHeader},
      {"out_sql", w.sql},
      {"out_repeat", w.repeat},
      {"out_lines", w.lines},
      {"out_colspc", w.columnSpacing},
      {"out_label", w.label},
      {"out_printr", Value::text(storedPrinter(w.printer))},
  };
  // The filter display is compared by its beginning, because the current value may be longer than
  // the short word: "All records" agrees with "All", but an empty value differs from "None".
  bool differs = !beginsWith(trimmed(current("out_fltdsp").isText() ? current("out_fltdsp").asString() : ""), display);
  for (const auto& [name, value] : values) differs = differs || !same(current(name), value);
  // With no difference nothing is written, and ed_change keeps the value it had.
  if (!differs) return;
  shell::setSetting("ed_change", Value::logical(true));
  for (const auto& [name, value] : values) shell::setSetting(name, value);
  shell::setSetting("out_fltdsp", Value::text(display));
  // Only a character style sets out_cstyle; for another style its former value stays. The default
  // style is replaced by the name in pf_gstyle.
  if (w.characterStyle) {
    const bool isDefault = beginsWith(trimmed(w.style), trimmed(word("lb_defstyle", "Default")));
    shell::setSetting("out_cstyle", Value::text(isDefault ? shell::textSetting("pf_gstyle") : w.style));
  }
}

std::string LayoutEditing::generatedFile(const std::string& ext) const {
  const std::string folder = reqmgr::outputFolder();
  std::error_code ec;
  // An empty output folder means the current one. The path is made absolute so that a later change
  // of folder cannot make it point elsewhere.
  const fs::path dir = fs::absolute(fs::path(folder.empty() ? "." : folder), ec).lexically_normal();
  const LayoutKind kind = layoutKindOf(ext == "FRX" ? "Report" : "Label");
  fs::path file;
  // A name nothing else has: neither the layout nor its companion may exist.
  do file = dir / (rt::Expr::compile("SYS(3)").eval().asString() + "." + kind.ext);
  while (fs::exists(file, ec) || fs::exists(fs::path(file).replace_extension(kind.companion), ec));
  // The name is not reserved: nothing is created here, and the file comes into being only when a
  // generator writes it.
  return file.string();
}

bool LayoutEditing::generate(const model::orequest& request, const std::string& file) {
  // The generators may change the type they are given, so they get a copy and working.type stays
  // as read.
  std::string type = working.type;
  bool made = false;
  try {
    if (crossTab(request))
      made = generateCrossTab && generateCrossTab(file);
    else if (layoutKindOf(working.type).report)
      made = generateReport && generateReport(file, type);
    else
      made = generateLabel && generateLabel(file, type);
  } catch (...) {
    // An exception must not leave half a layout behind either; the file goes before the exception
    // travels on.
    shell::vxfiler("DELETE", file);
    throw;
  }
  if (!made) shell::vxfiler("DELETE", file);  // no partial layout stays
  return made;
}

void LayoutEditing::ModifyLayout(const std::shared_ptr<model::orequest>& request, std::string_view) {
  if (!request) return;
  // 1 to 3
  if (!readWorking(*request)) return;
  // Read only after readWorking, which has just filled working.type from this request.
  const std::string ext = layoutKindOf(working.type).ext;
  // 4, 5: the designer works on what the request keeps; a save that fails opens nothing.
  Load_Changes();
  // Anything but 0 means the request was not saved. This returns before the Workbench is hidden
  // and before a file is generated, so there is nothing to undo on the way out.
  if (request->update() != 0) {
    reportNotUpdated(request->cErrorMsg.empty() ? std::string("the request table refused it") : request->cErrorMsg);
    if (requeryTab) requeryTab();
    return;
  }
  // 6
  bool hidden = false;
  // Hidden only when it was showing, so a Workbench the user had closed is not opened at the end.
  // Both callbacks must be set.
  if (workbenchShown && showWorkbench && workbenchShown()) {
    showWorkbench(false);
    hidden = true;
  }
  // Clearing `hidden` makes a second call do nothing: the call near the end shows the Workbench,
  // and the guard below then finds nothing left to do.
  const auto showAgain = [&] {
    if (hidden) showWorkbench(true);
    hidden = false;
  };
  // Runs on early returns and exceptions too. The lambda refers to `hidden`, which is declared
  // earlier and so outlives the guard.
  struct AtEnd {
    const std::function<void()> run;
    ~AtEnd() { run(); }
  } atEnd{showAgain};
  // 7, 8
  const bool generated = working.layout.empty();
  std::string file;
  if (generated) {
    file = generatedFile(ext);
    // generate() has already removed its file on failure, so only the message is left to do.
    if (!generate(*request, file)) {
      shell::vxmessag(Value::text("The layout could not be generated from the style template"));
      return;
    }
  } else {
    file = shell::Addfrxpath(working.layout);
  }
  // 9
  bool changed = false;
  try {
    // Without a designer the layout counts as unchanged, and a generated file is removed again
    // below.
    changed = design && editor::designLayout(file, design);
  } catch (...) {
    if (generated) shell::vxfiler("DELETE", file);
    throw;
  }
  // 10
  if (generated && changed) {
    const std::string name = keep ? keep(file, working.typeWord) : std::string();
    if (!trimmed(name).empty()) {
      // The name goes to both places, since readWorking takes the layout from the request while
      // the layout routines read out_frx.
      shell::setSetting("out_frx", Value::text(name));
      request->set("Layout", Value::text(name));
    }
  } else if (generated) {
    // Nothing was changed, so the request stays on the automatic format and the generated file has
    // no further use.
    shell::vxfiler("DELETE", file);
  }
  // 11, 12
  shell::vxmessag(Value::text("#RESET"));
  // The Workbench is back before the tab loads again, instead of only when the guard runs at the
  // end of the method.
  showAgain();
  if (requeryTab) requeryTab();
}

void LayoutEditing::dropOldLayout(const std::string& old, const model::orequest& request) {
  // Only Deletable removes the file; the other outcomes keep it and give the reason. The request
  // itself is not changed here, so the callers replace the layout name themselves.
  switch (editor::oldLayoutState(old, trimmed(request.text("RequestName")), requestTable())) {
    case editor::OldLayout::Deletable:
      shell::vxfiler("DELETE", shell::Addfrxpath(old));
      return;
    case editor::OldLayout::OutsideFolder:
      shell::vxmessag(Value::text("The old layout was kept: it is not in the report folder"));
      return;
    case editor::OldLayout::Shared:
      shell::vxmessag(Value::text("The old layout was kept: another request uses it"));
      return;
    case editor::OldLayout::Unknown:
      shell::vxmessag(Value::text("The old layout was kept: the request table is not open"));
      return;
  }
}

void LayoutEditing::AutoFormat(model::orequest& request) {
  const std::string old = trimmed(request.text("Layout"));
  const std::string typeWord = shell::vxmemloc(trimmed(current("out_type").isText() ? current("out_type").asString() : ""));
  // The answer decides only about the file; the request loses its layout name after a No as well.
  // The old file is judged while the request still names it.
  if (!old.empty() && yes(ask(typeWord, old))) dropOldLayout(old, request);
  request.set("Layout", Value::text(""));
  request.set("lIgnoreLayoutWarning", Value::logical(false));
}

bool LayoutEditing::Choose(model::orequest& request) {
  const std::string old = trimmed(request.text("Layout"));
  const LayoutKind kind = layoutKindOf(request.text("OutputType"));
  const std::string typeWord = shell::vxmemloc(trimmed(request.text("OutputType")));
  const std::string folder = shell::textSetting("pf_frxdir");
  std::string chosen;
  {
    // The folder is changed only inside this block, and the return for an empty choice restores it
    // too.
    FolderKept back;
    std::error_code ec;
    // The choice starts in the layout folder when one is set. A failing change is ignored and the
    // current folder serves instead.
    if (!trimmed(folder).empty()) fs::current_path(trimmed(folder), ec);
    if (shell::flagSetting("pf_chgdir") || trimmed(shell::textSetting("vx_seclvl")) == "*") {
      rt::FileRequest ask;
      ask.title = "Choose a layout:";
      ask.extensions = {kind.ext};
      chosen = rt::current().host().getFile(ask).value_or(std::string());
    } else {
      chosen = editor::vxgetfil(kind.ext, "Choose a layout:", kind.report ? "report layouts" : "label layouts");
    }
    if (trimmed(chosen).empty()) return false;
    // Must happen inside the block: a relative "A.FRX" belongs to the folder in force during the
    // choice and would resolve differently once the former folder is back.
    chosen = fs::absolute(fs::path(trimmed(chosen)), ec).lexically_normal().string();
  }
  // Only a table of the layout structure can be a layout.
  try {
    // Opened only as a test and the result is dropped; a runtime error means the file cannot be
    // used, and the request stays unchanged.
    rpt::Layout::open(chosen);
  } catch (const rt::Error& e) {
    shell::msgsvcverify(kNotALayout, "OK", "The file is not a layout: %C1%", "stop.bmp");
    shell::msgsvc(Value::text(kNotALayout), Value::text(e.message()));
    return false;
  }
  const std::string stored = trimmed(editor::vxfrmpth(chosen));
  if (stored.empty()) return false;
  // Choosing the file already in use must not offer to delete it, because the request would then
  // name a missing file. Comparing full paths also catches the same file written in two ways, such
  // as a bare name and a full path.
  if (!old.empty() && comparable(old) != comparable(stored) && yes(ask(typeWord, old))) dropOldLayout(old, request);
  shell::setSetting("out_frx", Value::text(stored));
  request.set("Layout", Value::text(stored));
  return true;
}

}  // namespace workbench
