// The output dialog's type choice and layout operations.

#include "editor/outputchoice.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "editor/filechoice.h"
#include "editor/layoutpath.h"
#include "editor/requestvalues.h"
#include "editor/stylesheettext.h"
#include "editor/vxlblpck.h"
#include "editor/vxreqsav.h"
#include "layout/genlabel.h"
#include "layout/genreport.h"
#include "layout/vxgenxtb.h"
#include "model/partlock.h"
#include "output/exportfiles.h"
#include "output/vxmodrpt.h"
#include "output/vxsavfrm.h"
#include "reqmgr/outputsettings.h"
#include "runtime/expr/expr.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filer.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace editor {

namespace fs = std::filesystem;
using rt::Value;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

// These constants are message keys. Where the full text is longer, the key is its opening part,
// and the same key must go to msgsvcverify and to msgsvc.
constexpr const char* kSaveForm = "Do you want to save the form";
constexpr const char* kDeleteOld = "Do you want to delete the old ";
constexpr const char* kNoGroups = "WARNING: No Groups are current";
constexpr const char* kReplaceSheet = "The stylesheet %C1% exists. R";
constexpr const char* kAutoFormat = "< Auto Format from Template >";

// A case-sensitive prefix test. An empty word matches every text, so callers that take the word
// from a list must deal with blank entries first.
bool begins(std::string_view text, std::string_view word) { return text.substr(0, word.size()) == word; }
std::string trimmed(const RequestValues& v, std::string_view name) { return std::string(trimAll(v.text(name))); }
// Only a logical true counts as yes. An answer of another type is a no, so an unclear reply never
// leads to a deletion.
bool yes(const Value& answer) { return answer.type() == rt::Type::Logical && answer.asLogical(); }

// Callers with two values join them with "~", the first for %C1% and the second for %C2%.
Value ask(const char* key, const char* text, const std::string& values) {
  shell::msgsvcverify(key, "YN", text);
  return shell::msgsvc(Value::text(key), Value::text(values));
}

// A path in one comparable form: absolute, normalised, upper case (layouts are found whatever their case).
std::string comparable(const std::string& path) {
  // The error_code form reports failure without throwing. The normalising works on the text alone:
  // "a/../b" becomes "b", and symbolic links are not followed.
  std::error_code ec;
  return upper(fs::absolute(fs::path(path), ec).lexically_normal().string());
}
std::string folderOf(const std::string& path) {
  std::error_code ec;
  return upper(fs::absolute(fs::path(path), ec).lexically_normal().parent_path().string());
}
// Gives a folder the same form as folderOf gives a file's parent, so the two can be compared. An
// empty name means the working folder, and trailing slashes go: "/data/frx/" becomes "/DATA/FRX".
// A lone "/" is kept.
std::string folderForm(const std::string& folder) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(folder.empty() ? "." : folder), ec).lexically_normal();
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return upper(s);
}

// The file name with the extension (with its dot) in place of its own; the folder part is kept.
std::string withExtension(const std::string& file, const std::string& ext) {
  // Looks for the dot only after the last slash or backslash, so a dot in a folder name is not
  // taken for an extension: "v1.2/sales.txt" with ".PDF" gives "v1.2/sales.PDF". A name without a
  // dot just gets the extension added.
  const size_t slash = file.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = file.find('.', start);
  return (dot == std::string::npos ? file : file.substr(0, dot)) + ext;
}

// A missing srt_grp, or one that is not an array, means no groups; otherwise one element that is
// logically true is enough.
bool anyGroup() {
  const rt::Variable* g = rt::current().names().find("srt_grp");
  if (!g || !g->isArray()) return false;
  return std::any_of(g->array->items().begin(), g->array->items().end(),
                     [](const Value& x) { return x.type() == rt::Type::Logical && x.asLogical(); });
}

bool crossTabRequest(const RequestValues& v) {
  return upper(trimAll(v.text("rq_reqtype"))) == upper(shell::textSetting("lb_xtab", "Cross-Tab"));
}

// Runs `undo` however the scope ends.
struct Finally {
  // Runs in a destructor, also while an exception passes through, so an undo must not throw
  // itself: that would end the program.
  std::function<void()> undo;
  ~Finally() { undo(); }
};

// A function-local static, created at first use and shared by the whole process. An empty function
// means that no replacement is set, and stylesheet() then calls editStylesheet.
TextFileEditor& stylesheetEditor() {
  static TextFileEditor editor;
  return editor;
}

}  // namespace

std::string dsp_frx(std::string_view name) {
  const std::string n(trimAll(name));
  return n.empty() ? kAutoFormat : "Custom Layout: " + n;
}

bool oldLayoutDeletable(std::string_view storedName, std::string_view requestName) {
  return oldLayoutState(storedName, requestName) == OldLayout::Deletable;
}

// Decides in steps: a blank name is Unknown, a file outside pf_frxdir is OutsideFolder, and then
// the request table is searched for another user of the same file. Full paths are compared, not
// stored names, so two spellings of one layout count as the same.
OldLayout oldLayoutState(std::string_view storedName, std::string_view requestName, std::string_view tableAlias) {
  const std::string name(trimAll(storedName));
  if (name.empty()) return OldLayout::Unknown;
  const std::string full = shell::Addfrxpath(name);
  if (folderOf(full) != folderForm(shell::textSetting("pf_frxdir"))) return OldLayout::OutsideFolder;
  rt::WorkArea* table = rt::session().find(tableAlias);
  if (!table || !table->used()) return OldLayout::Unknown;  // nobody can say who else uses it: it stays
  const std::string self = upper(trimAll(requestName)), target = comparable(full);
  // The scan moves the record pointer of a work area that other code also uses, so the position is
  // remembered here and put back after the loop.
  const uint32_t at = table->recno();
  bool shared = false;
  for (uint32_t r = 1; r <= table->table().recordCount() && !shared; ++r) {
    table->goTo(r);
    // Deleted records no longer hold on to a layout, and the request's own record must not count
    // as another user of it.
    if (table->deleted() || upper(trimAll(table->get("rq_name").asString())) == self) continue;
    const std::string other(trimAll(table->get("out_frx").asString()));
    // A blank out_frx means no custom layout and is skipped before a path is built from it. The
    // first match ends the loop.
    shared = !other.empty() && comparable(shell::Addfrxpath(other)) == target;
  }
  if (at >= 1 && at <= table->table().recordCount()) table->goTo(at);
  return shared ? OldLayout::Shared : OldLayout::Deletable;
}

bool designLayout(const std::string& file, const std::function<bool(const std::string&)>& design) {
  rt::Names& names = rt::current().names();
  std::vector<std::string> fresh;
  // Only names that don't exist yet are noted for release. A value that was there before the
  // designer opened belongs to someone else and stays.
  for (const char* name : {"flt_display", "flt_label", "sql_tallytxt"})
    if (!names.exists(name)) fresh.emplace_back(name);
  Finally release{[&] {
    for (const std::string& name : fresh) names.release(name);
  }};
  return design ? design(file) : output::vxmodrpt(file);
}

// Builds the document as a pugixml tree instead of joining text, so the library escapes the
// description: "A & B" is written as "A &amp; B" in both the title and the heading.
std::string skeletonStylesheet(std::string_view description) {
  const std::string desc(trimRight(description));
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  pugi::xml_node sheet = doc.append_child("xsl:stylesheet");
  sheet.append_attribute("xmlns:xsl") = "http://www.w3.org/1999/XSL/Transform";
  sheet.append_attribute("version") = "1.0";
  pugi::xml_node templ = sheet.append_child("xsl:template");
  templ.append_attribute("match") = "/";
  pugi::xml_node html = templ.append_child("HTML");
  pugi::xml_node head = html.append_child("head");
  head.append_child("title").text() = desc.c_str();
  pugi::xml_node link = head.append_child("link");
  link.append_attribute("rel") = "stylesheet";
  link.append_attribute("type") = "text/css";
  link.append_attribute("href") = "styles.css";
  pugi::xml_node body = html.append_child("BODY");
  body.append_child("h1").text() = desc.c_str();
  pugi::xml_node table = body.append_child("table");
  table.append_attribute("width") = "100%";
  // This row stands outside the for-each and so appears once, as a place for headings; the row
  // inside the loop repeats for each xdoc/info/row.
  table.append_child("tr");
  pugi::xml_node rows = table.append_child("xsl:for-each");
  rows.append_attribute("select") = "xdoc/info/row";
  rows.append_child("tr");
  std::ostringstream out;
  // The extra flag writes empty elements as an opening and a closing tag, so an empty row comes
  // out as <tr></tr> and not as <tr/>.
  doc.save(out, " ", pugi::format_default | pugi::format_no_empty_element_tags, pugi::encoding_utf8);
  return out.str();
}

// The previous editor is moved out before the new one is stored, so a caller can hand it back
// later to restore it.
TextFileEditor setStylesheetEditor(TextFileEditor editor) {
  TextFileEditor old = std::move(stylesheetEditor());
  stylesheetEditor() = std::move(editor);
  return old;
}

OutputChoice::OutputChoice() {
  pickLabel = [](const std::string& current) { return vxlblpck(current); };
  // The cross-tab test reads the request type and comes first, whatever output type was passed in.
  // After that a type beginning with "Report" goes to the report generator and the rest to the
  // label generator; these two also receive `type` by reference.
  generate = [](const std::string& file, std::string& type) {
    RequestValues v;
    if (crossTabRequest(v)) {
      double count = 0;
      return layout::vxgenxtb(nullptr, count, 0, nullptr, file, true, "GUI");
    }
    if (begins(type, "Report")) return layout::vxfrxgen(file, type);
    return layout::vxlbxgen(file, type);
  };
}

// Asks partLocked with the request's lock flag, its owner and whether it is new. The changing
// operations here call this first and return without effect when it is true.
bool OutputChoice::outputLocked() const {
  RequestValues v;
  return model::partLocked(v.flag("rq_lockout"), v.text("rq_user"), v.flag("ed_new"));
}

// A new request needs no editor's lock; an existing one must have ed_locked set. The output lock
// overrules both.
bool OutputChoice::layoutButtonsEnabled() const {
  RequestValues v;
  return !outputLocked() && (v.flag("ed_new") || v.flag("ed_locked"));
}

// ---- the type choice ----

void OutputChoice::readType() {
  RequestValues v;
  const std::string type = v.text("ot_type");
  // Main type 1 is the fallback when no entry matches. The loop doesn't stop at a match, so a
  // later matching entry wins over an earlier one.
  int chosen = 1;
  for (int i = 1; i <= 9; ++i) {
    const Value shown = v.element("ty_aopt", static_cast<size_t>(i));
    std::string e = shown.isText() ? shown.asString() : "";
    // A leading backslash marks an entry that is shown but can't be chosen. It is cut off here
    // because the stored type has none: "\Graph" is compared as "Graph".
    if (!e.empty() && e[0] == '\\') e = e.substr(1);
    // A blank entry would match every type as a prefix, so the built-in name of that position is
    // used instead.
    if (e.empty()) e = output::mainTypes()[static_cast<size_t>(i - 1)];
    if (begins(type, e)) chosen = i;
  }
  v.setNumber("ty_nopt", chosen);
  v.setNumber("was_ty_nopt", chosen);
  // Passing true loads the sub-options without composing ot_type again, and leaves ot_change false
  // because nothing has been edited yet.
  ty_lodsubopt(true);
}

// Loads the sub-options of main type ty_nopt. At the start it only shows the stored type, even
// under an output lock. Later it may refuse the choice and go back, or ask for a label format, and
// it ends by composing the new type through newouttype.
void OutputChoice::ty_lodsubopt(bool b4_read) {
  RequestValues v;
  if (!b4_read && outputLocked()) return;
  const int n = static_cast<int>(v.number("ty_nopt"));
  const Value main = n >= 1 && n <= 9 ? v.element("ty_aopt", static_cast<size_t>(n)) : Value();
  const std::string shownMain = main.isText() ? main.asString() : "";
  // A blank list entry counts as offered; only a leading backslash makes a type unavailable. The
  // test for a blank must come before the look at the first character.
  const bool offered = n >= 1 && n <= 9 && (shownMain.empty() || shownMain[0] != '\\');
  auto undo = [&] {
    // Back to the main type of the current output type, with its sub-options.
    int current = 1;
    // ot_type has not been rewritten at this point, so it still names the type that was in force
    // before the refused choice.
    for (int i = 1; i <= 9; ++i)
      if (begins(v.text("ot_type"), output::mainTypes()[static_cast<size_t>(i - 1)])) current = i;
    chooseMain(current);
  };
  if (!b4_read && !offered) return undo();
  // Main type 3 needs a label format. If none is stored the picker asks for one, and leaving it
  // without a choice takes the whole type change back.
  if (!b4_read && n == 3 && trimmed(v, "ot_label").empty()) {
    const std::string chosen(trimAll(pickLabel ? pickLabel("") : std::string()));
    if (chosen.empty()) return undo();
    v.setText("ot_label", chosen);
    v.setFlag("ot_change", true);
  }
  // Read before chooseMain, which sets ty_nsubopt from the stored type and would overwrite the
  // user's position.
  const int kept = static_cast<int>(v.number("ty_nsubopt"));
  chooseMain(n);  // the lists, and the sub-option the stored type names
  v.setFlag("ot_change", !b4_read);
  if (b4_read) return;
  const int count = static_cast<int>(v.number("ty_nsubcnt"));
  // Keeps the position if the new list has it, otherwise takes the first. With 3 sub-options a
  // kept 2 stays 2; with 2 sub-options a kept 4 becomes 1; with none the result is 0.
  v.setNumber("ty_nsubopt", count == 0 ? 0 : kept >= 1 && kept <= count ? kept : 1);
  newouttype();
}

// Builds the type as the main name, a dash and the sub-option. When the result differs from the
// old type, the layout, the file extension and the translated type follow. ot_type itself is
// written last, so layoutKind and the prompts still see the old one until then.
void OutputChoice::newouttype() {
  RequestValues v;
  if (outputLocked()) return;
  const std::string previous = v.text("ot_type");
  const int n = static_cast<int>(v.number("ty_nopt"));
  if (n < 1 || n > 9) return;
  std::string type = output::mainTypes()[static_cast<size_t>(n - 1)];
  const int sub = static_cast<int>(v.number("ty_nsubopt"));
  // Labels take sub-option 1 whatever is selected in the list.
  if (n == 3) {
    type += "-" + v.element("ty_asubopt", 1).asString();
  } else if (sub >= 1 && sub <= static_cast<int>(v.number("ty_nsubcnt"))) {
    std::string s = v.element("ty_asubopt", static_cast<size_t>(sub)).asString();
    if (!s.empty() && s[0] == '\\') s = s.substr(1);
    if (!s.empty()) type += "-" + s;
  }
  if (type != previous) {
    const std::string frx = trimmed(v, "ot_frx");
    // Only report and label types own a layout that this change makes useless. The prefix "Label"
    // also covers types that begin with "Labels".
    if (!frx.empty() && (begins(previous, "Report") || begins(previous, "Label"))) {
      // The request stops using the layout; one the user does not keep goes once the request is saved.
      if (!yes(ask(kSaveForm, "Do you want to save the form %C1%?", frx))) dropOldLayout(frx);
      // Cleared whatever the user answered: the answer only decides whether the file may be
      // deleted, and the old layout doesn't fit the new type either way.
      v.setText("ot_frx", "");
    }
    const std::string file = trimmed(v, "ot_file");
    if (!file.empty()) v.setText("ot_file", withExtension(file, reqmgr::rq_DftExt(type)));
    v.setText("ot_itype", shell::vxmemloc(type));
  }
  v.setText("ot_type", type);
}

void OutputChoice::ty_checksubopt() {
  RequestValues v;
  if (outputLocked()) return;
  const int sub = static_cast<int>(v.number("ty_nsubopt"));
  const std::string s = sub >= 1 ? v.element("ty_asubopt", static_cast<size_t>(sub)).asString() : "";
  // This is only a warning. The Master/Detail choice is still accepted below, even though no group
  // is set.
  if (v.number("ty_nopt") == 1 && s.find("Master/Detail") != std::string::npos && !anyGroup()) {
    shell::msgsvcverify(kNoGroups, "OK", kNoGroups);
    shell::msgsvc(Value::text(kNoGroups));
  }
  v.setFlag("ot_change", true);
  newouttype();
}

// For labels, entering the list opens the format picker with the current format. A blank answer
// keeps the stored format. ty_lodsubopt then rebuilds the list and the type from it.
void OutputChoice::ty_subwhen() {
  RequestValues v;
  if (outputLocked() || v.number("ty_nopt") != 3) return;
  const std::string chosen(trimAll(pickLabel ? pickLabel(trimmed(v, "ot_label")) : v.text("ot_label")));
  if (!chosen.empty()) v.setText("ot_label", chosen);
  ty_lodsubopt(false);
}

// ---- the layout operations ----

void OutputChoice::disableallobjects() { disabled_ = true; }

void OutputChoice::cancelled() {
  if (queued_.empty()) return;
  RequestValues v;
  // The deletion list can only be read and cleared as a whole, as used here, so it is emptied and
  // the entries that this dialog did not add are put back.
  std::vector<std::string> files = v.filesToDelete();
  v.clearFilesToDelete();
  for (const std::string& f : files)
    if (std::find(queued_.begin(), queued_.end(), f) == queued_.end()) v.deleteAfterSave(f);
  // Emptied so that a second call finds nothing to take back.
  queued_.clear();
}

std::string OutputChoice::layoutKind() const {
  RequestValues v;
  const std::string kind = trimmed(v, "ot_itype");
  return kind.empty() ? shell::vxmemloc(v.text("ot_type")) : kind;
}

// Queues the file only if oldLayoutDeletable agrees; otherwise it stays on disk. The same path
// text goes into both lists because cancelled() finds its own entries by comparing these strings.
void OutputChoice::dropOldLayout(const std::string& old) {
  RequestValues v;
  if (!oldLayoutDeletable(old, trimmed(v, "rq_name"))) return;
  const std::string path = shell::Addfrxpath(old);
  v.deleteAfterSave(path);
  queued_.push_back(path);
}

bool OutputChoice::saveRequest() {
  output::load_changes();
  return vxreqsav();
}

// Records a new layout name in the request: a save of the request, under the editor's lock.
void OutputChoice::record(const std::string& frx) {
  RequestValues v;
  v.setText("ot_frx", frx);
  output::load_changes();
  vxreqsav();
}

// Generates a layout for the request's current settings in the output folder and returns its path.
// `ok` becomes true only after the generator has succeeded, so callers can tell failure from a
// result.
std::string OutputChoice::workingLayout(const std::string& ext, bool& ok) {
  RequestValues v;
  ok = false;
  std::string folder = reqmgr::outputFolder();
  std::error_code ec;
  fs::path dir = fs::absolute(fs::path(folder.empty() ? "." : folder), ec);
  fs::path file = dir / (shell::fileComponent(trimmed(v, "rq_name"), "UNTITLED") + "." + ext);
  // If the output folder is also the layout folder, a file with the request's name may be
  // somebody's custom layout. New names from SYS(3) are then tried until one is free. Cross-tab
  // requests keep the request's name.
  if (!crossTabRequest(v) && folderForm(dir.string()) == folderForm(shell::textSetting("pf_frxdir")) &&
      fs::exists(file, ec)) {
    do file = dir / (rt::Expr::compile("SYS(3)").eval().asString() + "." + ext);
    while (fs::exists(file, ec));
  }
  // A local copy, since the generator may change the type; ot_type in the request is not affected.
  std::string type = v.text("ot_type");
  const std::string path = file.string();
  bool made = false;
  try {
    // A missing generator counts as a failure and takes the same clean-up path.
    made = generate && generate(path, type);
  } catch (...) {
    // The generator may have written part of the file before it threw, so that is removed before
    // the exception goes on.
    shell::vxfiler("DELETE", path);
    throw;
  }
  if (!made) {
    shell::vxfiler("DELETE", path);  // no partial layout stays
    return {};
  }
  ok = true;
  return path;
}

std::string OutputChoice::savedAndLaidOut(const std::string& ext, bool& generated) {
  RequestValues v;
  // The save comes first, so a failed save stops the operation before a layout is generated or
  // opened.
  if (!saveRequest()) return {};
  const std::string frx = trimmed(v, "ot_frx");
  // No custom layout means that a temporary one is generated. Callers need this flag to know
  // whether they may delete the file: a generated one yes, the user's own no.
  generated = frx.empty();
  bool ok = true;
  const std::string file = generated ? workingLayout(ext, ok) : shell::Addfrxpath(frx);
  return ok ? file : std::string();
}

void OutputChoice::saveAs(const std::string& ext) {
  RequestValues v;
  bool generated = false;
  const std::string file = savedAndLaidOut(ext, generated);
  if (file.empty()) return;
  const std::string name = output::vxsavfrm(file, layoutKind(), generated, 8, true);
  v.setText("ot_frx", name);
  v.setFlag("ot_change", false);
  // ot_savefrx holds the name from before the operation, set by frx_opt. The request is saved a
  // second time only if the name is a different one.
  if (name != v.text("ot_savefrx")) record(name);
}

void OutputChoice::choose(const std::string& ext) {
  RequestValues v;
  const std::string folder = shell::textSetting("pf_frxdir");
  std::error_code ec;
  // Choosing works inside the layout folder. The working folder belongs to the whole process, so
  // it is put back on every way out, including the early returns.
  const fs::path back = fs::current_path(ec);
  Finally restore{[&] {
    std::error_code e;
    fs::current_path(back, e);
  }};
  if (!folder.empty()) fs::current_path(folder, ec);
  std::string path;
  // Users with pf_chgdir or security level "*" get the file dialog and may leave the folder;
  // others choose through vxgetfil.
  if (v.flag("pf_chgdir") || trimmed(v, "vx_seclvl") == "*") {
    rt::FileRequest request;
    request.title = "Choose a layout:";
    request.folder = folder;
    request.extensions = {ext};
    path = rt::current().host().getFile(request).value_or(std::string());
  } else {
    path = vxgetfil(ext, "Choose a layout:", ext == "FRX" ? "report layouts" : "label layouts");
  }
  if (trimAll(path).empty()) return;
  const std::string stored = vxfrmpth(path);
  if (trimAll(stored).empty()) return;
  const std::string old = trimmed(v, "ot_frx");
  // Choosing the layout already in use changes nothing. Without this check the user could agree to
  // delete the "old" layout, which would be the very file just chosen.
  if (!old.empty() && comparable(shell::Addfrxpath(old)) == comparable(shell::Addfrxpath(stored))) return;
  if (!old.empty() && yes(ask(kDeleteOld, "Do you want to delete the old %C1% %C2%?",
                              layoutKind() + "~" + shell::Addfrxpath(old))))
    dropOldLayout(old);
  // Only the working values change here; the request is not saved.
  v.setFlag("ot_change", true);
  v.setText("ot_frx", stored);
}

void OutputChoice::modify(const std::string& ext) {
  RequestValues v;
  bool generated = false;
  const std::string file = savedAndLaidOut(ext, generated);
  if (file.empty()) return;
  bool changed = false;
  try {
    // If the designer throws, a generated file is removed because nothing refers to it yet, while
    // a custom layout is left in place.
    changed = designLayout(file);
  } catch (...) {
    if (generated) shell::vxfiler("DELETE", file);
    throw;
  }
  if (!generated) return;  // a custom layout was changed in place
  // A generated layout that was not changed is worth nothing, so it goes and the request stays on
  // automatic formatting.
  if (!changed) {
    shell::vxfiler("DELETE", file);
    return;
  }
  const std::string name = output::vxsavfrm(file, layoutKind(), true);

  v.setText("ot_frx", name);
  v.setFlag("ot_change", false);
  // The request is saved again only when vxsavfrm returned a name; with a blank one there is no
  // new layout to record.
  if (!name.empty()) record(name);
}

void OutputChoice::autoFormat(bool xml) {
  RequestValues v;
  const std::string old = trimmed(v, "ot_frx");
  if (!old.empty() && yes(ask(kDeleteOld, "Do you want to delete the old %C1% %C2%?",
                              layoutKind() + "~" + shell::Addfrxpath(old))))
    dropOldLayout(old);
  // The request stops using the layout even if the user wants to keep the file.
  v.setText("ot_frx", "");
  v.setFlag("ot_change", true);
  if (xml) {
    v.setNumber("ty_nsubopt", 1);
    newouttype();
  }
}

// Without `edit` the stylesheet is dropped and the first sub-option chosen. With it, the request
// is saved, a skeleton is written if no sheet is named yet, the editor runs, and the sheet's name
// is recorded in a second save.
void OutputChoice::stylesheet(bool edit) {
  RequestValues v;
  if (!edit) return autoFormat(true);
  if (!saveRequest()) return;
  std::string frx = trimmed(v, "ot_frx");
  if (frx.empty()) {
    frx = shell::fileComponent(trimmed(v, "rq_name"), "UNTITLED") + ".XSL";
    const std::string file = shell::Addfrxpath(frx);
    std::error_code ec;
    // Starts as true for a file that doesn't exist. If one exists and the user declines, its
    // content stays, and it is still opened and linked to the request.
    bool write = true;
    if (fs::exists(file, ec)) {
      shell::msgsvcverify(kReplaceSheet, "YN", "The stylesheet %C1% exists. Replace it with a new one?");
      write = yes(shell::msgsvc(Value::text(kReplaceSheet), Value::text(file)));
    }
    if (write) output::writeReplacing(file, skeletonStylesheet(v.text("rq_desc")));
  }
  if (stylesheetEditor())
    stylesheetEditor()(shell::Addfrxpath(frx), dsp_frx(frx));
  else
    editStylesheet(shell::Addfrxpath(frx));
  // Sub-option 3 is set and composed into ot_type before record() runs, so the saved request holds
  // the type together with the sheet's name.
  v.setNumber("ty_nsubopt", 3);
  newouttype();
  v.setFlag("ot_change", true);
  record(frx);
}

// Entry point of the four layout buttons. The operation text is trimmed and compared in upper case
// by its beginning, so "Save as..." matches "SAVE AS"; text that matches none of the names means
// Auto Format.
void OutputChoice::frx_opt(std::string_view operation) {
  RequestValues v;
  if (!layoutButtonsEnabled()) return;
  const std::string op = upper(trimAll(operation));
  // Set up only after the permission check, so a refused call doesn't touch the display. From here
  // on, each way out resets the status message, enables the dialog and refreshes it, also after an
  // exception.
  Finally end{[this] {
    shell::vxmessag(Value::text("#RESET"));
    disabled_ = false;
    if (show_it) show_it();
  }};
  // XML output has a stylesheet and no layout file, so Save as and Choose do nothing for it.
  if (begins(v.text("ot_type"), "XML")) {
    if (!begins(op, "SAVE AS") && !begins(op, "CHOOSE")) stylesheet(begins(op, "MODIFY"));
    return;
  }
  disableallobjects();
  const std::string ext = begins(v.text("ot_type"), "Report") ? "FRX" : "LBX";
  // Kept for saveAs, which compares the name it gets with this one.
  v.setText("ot_savefrx", trimmed(v, "ot_frx"));
  if (begins(op, "SAVE AS"))
    saveAs(ext);
  else if (begins(op, "CHOOSE"))
    choose(ext);
  else if (begins(op, "MODIFY"))
    modify(ext);
  else
    autoFormat(false);
}

}  // namespace editor
