// vxrpopts and vxrpspec: the layout-options and custom-processing dialogs, Edit_exp and the entry check.

#include "output/vxrpopts.h"

#include <cmath>
#include <memory>
#include <vector>

#include "output/common.h"
#include "model/partlock.h"
#include "output/workingcopies.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/graphical.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

using namespace working;
bool isCrossTab() { return crossTabRequest(); }

// Values kept before a dialog and put back when it does not end with OK.
class Saved {
 public:
  explicit Saved(std::initializer_list<const char*> list) {
    // Names and values are copied here, so the object must be built before the dialog or its
    // preparation alters the settings.
    for (const char* n : list) kept_.emplace_back(n, value(n));
  }
  void restore() const {
    for (const auto& [n, v] : kept_) set(n, v);
  }
  // Gives the value as it was at construction; a name outside the list yields a default Value,
  // static so that the reference stays valid.
  const rt::Value& operator[](std::string_view n) const {
    for (const auto& [name, v] : kept_)
      if (name == n) return v;
    static const rt::Value none;
    return none;
  }

 private:
  std::vector<std::pair<std::string, rt::Value>> kept_;
};

// Both dialogs set okcan to "" first, so a form that could not be made, or that closed without an
// answer, counts as not OK.
bool ok() { return text("okcan") == "OK"; }

// Lets Edit_exp, which takes no arguments, reach the custom-processing dialog now open. Being
// weak, it does not keep the dialog's object alive.
std::weak_ptr<CustomProcessing>& openCustomProcessing() {
  static std::weak_ptr<CustomProcessing> open;
  return open;
}

}  // namespace

bool LayoutOptions::characterLayout() const { return character_; }
bool LayoutOptions::crossTab() const { return isCrossTab(); }
std::string LayoutOptions::summaryCaption() const {
  return crossTab() ? "Suppress Zeros in Cells" : "Suppress detail lines";
}
// A feature switch the site's configuration program does not set is on.
bool LayoutOptions::filterButtonsEnabled() const { return shell::flagSetting("fen_fltdsp", true); }
bool LayoutOptions::readOnly() const {
  return model::partLocked(flag("rq_lockout"), text("rq_user"), flag("ed_new"));
}
bool LayoutOptions::fitToPageEnabled() const { return text("ot_frx").empty() && !character_ && !crossTab(); }
bool LayoutOptions::spacingEnabled() const { return text("ot_frx").empty(); }
// Off for any ot_type containing "form" in any case: "Form" becomes "FORM" and is found at
// position 0.
bool LayoutOptions::repeatEnabled() const {
  return !crossTab() && text("ot_frx").empty() && upper(text("ot_type")).find("FORM") == std::string::npos;
}
// ot_detsum takes its word from the request kind: switching on gives "NO ZERO" for a cross tab and
// "Summary" otherwise, off gives "DEFAULT" or "Detail".
void LayoutOptions::setSummary(bool on) {
  set("ot_summary", rt::Value::logical(on));
  set("ot_detsum", rt::Value::text(crossTab() ? (on ? "NO ZERO" : "DEFAULT") : (on ? "Summary" : "Detail")));
}
// The word is compared with exact case, and at most one of the three flags becomes 1; another word
// is still stored in ot_fltdsp but leaves all three at 0.
void LayoutOptions::chooseFilter(std::string_view word) {
  set("ot_fltdsp", rt::Value::text(std::string(word)));
  set("ot_fltnone", rt::Value::number(word == "None" ? 1 : 0));
  set("ot_fltall", rt::Value::number(word == "All" ? 1 : 0));
  set("ot_fltask", rt::Value::number(word == "Ask" ? 1 : 0));
}
// For a locked layout OK is recorded as "Cancel", which makes vxrpopts put every saved value back.
void LayoutOptions::ok() { set("okcan", rt::Value::text(readOnly() ? "Cancel" : "OK")); }
void LayoutOptions::cancel() { set("okcan", rt::Value::text("Cancel")); }

void vxrpopts() {
  // 1. The filter flags.
  set("okcan", rt::Value::text(""));
  const std::string shown = text("ot_fltdsp");
  auto logic = std::make_shared<LayoutOptions>();
  // Called for its flags only. It overwrites ot_fltdsp too, so the original text is written back
  // before the values are saved: a blank one shows as None yet stays blank.
  logic->chooseFilter(shown == "Ask" ? "Ask" : shown == "All" ? "All" : "None");
  set("ot_fltdsp", rt::Value::text(shown));
  // 2. The values the dialog may change, the count texts it edits in place among them.
  const Saved saved{"ot_fltdsp",  "ot_repeat",   "ot_fit2pg",  "ot_askhdr",  "ot_summary", "ot_detsum",
                    "ot_lines",   "ot_colspc",   "fld_dispcnt", "fld_lblcnt", "fld_lbltot"};
  // 3. A character layout spaces its lines by whole numbers.
  logic->character_ = !shell::fngui(text("ot_style"), text("ot_frx"));
  if (logic->character_) {
    // Halves round up: 1.5 becomes 2 and 1.4 becomes 1. A null or non-numeric value becomes 1. The
    // unrounded value is already in saved.
    const rt::Value lines = value("ot_lines");
    const double n = lines.isNumeric() && !lines.isNull() ? lines.asNumber() : 1;
    set("ot_lines", rt::Value::number(std::floor(n + 0.5)));
  }
  // Taken after rounding, to tell later whether the dialog changed the number. With 1.5 offered as
  // 2 and left alone, OK brings 1.5 back instead of storing the rounded figure.
  const rt::Value offered = value("ot_lines");
  // 4. The dialog.
  rt::current().host().setStatus("");
  if (auto form = shell::makeForm("vxrpopts_rdf", "vxformsrdf", logic)) form->showModal();
  // 5, 6.
  if (!ok()) {
    // Reverses the rounding above as well as the dialog's edits.
    saved.restore();
  } else if (value("ot_lines").identical(offered)) {
    set("ot_lines", saved["ot_lines"]);
  }
}

bool CustomProcessing::expressionsEnabled() const { return flag("pf_execute") || administrator(); }
bool CustomProcessing::storedSqlShown() const { return !isCrossTab(); }
bool CustomProcessing::storedSqlEnabled() const { return flag("pf_sql") || administrator(); }
// Needs the same right as editing, and some stored SQL to remove.
bool CustomProcessing::clearEnabled() const { return storedSqlEnabled() && !text("ot_sql").empty(); }

void CustomProcessing::editSql() {
  // The editor is looked up in the function registry at the time of the call. Its result is taken
  // only when it is text, so any other result keeps ot_sql; the sp_hassql flag is worked out again
  // on every path.
  if (rt::functions().find("vxedtsql")) {
    rt::Value edited = callRegistered("vxedtsql", {value("ot_sql"), rt::Value::logical(false)});
    if (edited.isText()) set("ot_sql", edited);
  } else {
    shell::msgsvcverify("Stored SQL window not availabl", "OK", "The stored SQL window is not available.");
    shell::msgsvc(rt::Value::text("Stored SQL window not availabl"));
  }
  set("sp_hassql", rt::Value::logical(!text("ot_sql").empty()));
}

void CustomProcessing::clearSql() {
  shell::msgsvcverify("Clear SQL?", "YN", "Clear SQL?|The stored SQL of this request is removed.");
  rt::Value answer = shell::msgsvc(rt::Value::text("Clear SQL?"));
  // The answer may arrive as a logical or as a word; "Yes" counts in any case, and everything else
  // leaves the SQL in place.
  const bool yes = answer.type() == rt::Type::Logical ? answer.asLogical() : upper(trimmed(answer)) == "YES";
  if (!yes) return;
  set("ot_sql", rt::Value::text(""));
  set("sp_hassql", rt::Value::logical(false));
}

// True lets the user leave the box. The entry is judged by its opening alone, is never run here,
// and is not altered.
bool CustomProcessing::checkEntry(std::string_view box, std::string_view entry, bool leftWithEscape,
                                  bool leftWithF2) const {
  // Trimming comes before the comparison, so " do x" passes as "DO X", while "DO" alone fails
  // because its opening includes a blank.
  const std::string e = upper(trimAll(entry));
  if (leftWithEscape || e.empty()) return true;
  // Only the first box may be left unfinished with F2, the key that leads to the expression
  // editor.
  if (leftWithF2 && upper(box) == "OT_B4GEN") return true;
  for (std::string_view opening : {"!", "RUN ", "DO ", "SUSPEND", "WAIT", "="})
    if (e.rfind(opening, 0) == 0) return true;
  shell::msgsvcverify("WARNING: This entry cannot be ", "OK",
                      "WARNING: This entry cannot be run as it stands.|Begin it with DO, = or another command.");
  shell::msgsvc(rt::Value::text("WARNING: This entry cannot be "));
  return false;
}

void vxrpspec() {
  const std::vector<const char*> boxes{"ot_b4gen", "ot_b4sql", "ot_aftsql", "ot_aftout"};
  // 1. The values the dialog may change; ot_sql too, so that Cancel brings the stored SQL back.
  set("okcan", rt::Value::text(""));
  // Saved before the padding below, so Cancel brings back the unpadded texts.
  const Saved saved{"ot_b4gen", "ot_b4sql", "ot_aftsql", "ot_aftout", "ot_fltb4jn", "ot_sql"};
  // 2. The boxes are edited at 254 characters.
  for (const char* b : boxes) {
    std::string t = textOf(value(b));
    // Counted in characters, not bytes: a text of 10 gets 244 blanks, and one of 254 or more is
    // left uncut.
    if (shell::text::charCount(t) < 254) t += std::string(254 - shell::text::charCount(t), ' ');
    set(b, rt::Value::text(t));
  }
  // 3.
  set("sp_hassql", rt::Value::logical(!text("ot_sql").empty()));
  // 4. F2 opens the expression editor.
  auto logic = std::make_shared<CustomProcessing>();
  logic->f2_ = administrator() || flag("pf_expbldr");
  // Edit_exp picks the box to edit by this name, so it has to follow the cursor; the first box is
  // the start.
  logic->focus = "ot_b4gen";
  // Must be set before the modal call, since Edit_exp can find the dialog only while that call
  // runs.
  openCustomProcessing() = logic;
  // 5.
  if (auto form = shell::makeForm("vxrpspec_rdf", "vxformsrdf", logic)) form->showModal();
  // The local pointer still owns the object until the function returns, so without this reset
  // Edit_exp would go on seeing an open dialog.
  openCustomProcessing().reset();
  // 6.
  if (!ok()) {
    saved.restore();
    return;
  }
  // Takes the padding off again, together with blanks the user typed at the end; leading blanks
  // stay.
  for (const char* b : boxes) set(b, rt::Value::text(std::string(trimRight(textOf(value(b))))));
}

// Opens the expression editor on the box that has the focus. The result is "" on every path; an
// edit reaches the caller through the box's setting, not through the return value.
std::string Edit_exp() {
  struct Box {
    const char* name;
    const char* title;
  };
  static const Box kBoxes[] = {{"ot_b4gen", "Execute Before Sql Generation"},
                               {"ot_b4sql", "Execute Before Query"},
                               {"ot_aftsql", "Execute After Query"},
                               {"ot_aftout", "Execute After Output"}};
  // With no dialog open the lock gives null and the focus stays empty, so no box matches and the
  // closing message is shown.
  auto logic = openCustomProcessing().lock();
  const std::string focus = logic ? logic->focus : std::string();
  for (const Box& b : kBoxes) {
    if (upper(focus) != upper(b.name)) continue;
    // The box's value is padded to its edit width; the editor gets the expression itself, or its
    // first step would be joined onto the blanks.
    set(b.name, rt::Value::text(std::string(trimRight(textOf(value(b.name))))));
    // The editor is told which setting to work on by name, with the title as second argument.
    shell::ObjectArgs args{rt::Value::text(b.name), rt::Value::text(b.title)};
    if (auto form = shell::makeForm("vxedtexp_rdf", "vxformsrdf", args)) form->showModal();
    // The value is not padded again here; the trim at the end of vxrpspec works with or without
    // the blanks.
    return "";
  }
  shell::msgsvcverify("Expression Editor not availabl", "OK", "Expression Editor not available here.");
  shell::msgsvc(rt::Value::text("Expression Editor not availabl"));
  return "";
}

}  // namespace output
