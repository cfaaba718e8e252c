/*
 * Starts a new request: blanks the old request values, picks a style, settles the report type and
 * hands over to the request editor. The type comes from the argument or, when that names none,
 * from a window whose state lives in NewRequestForm, apart from the widgets. The steps pass their
 * results through public run-time names such as gcstyle, rq_reqtype and lcokcan, and through the
 * current row of the style table, so their order matters. Sample lookup, style lookup and text
 * trimming are separate functions that the window's logic and other callers can share.
 */
#include "editor/newrequest.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "editor/requesttable.h"
#include "editor/vxreqedt.h"
#include "model/styles.h"
#include "model/textrules.h"
#include "reqmgr/state.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/array.h"
#include "shell/filecase.h"
#include "shell/help.h"
#include "shell/lists.h"
#include "shell/openfl.h"
#include "shell/values.h"

namespace editor {

namespace {

using model::beginsWith;
using rt::Value;

constexpr size_t kStyleWidth = 40;
constexpr const char* kEndMarker = "[ End of Sample Text ]";

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string upper(std::string_view s) { return rt::chars::upper(s); }
std::string textOf(const Value& v) { return v.isText() ? v.asString() : std::string(); }
rt::Names& names() { return rt::current().names(); }

// Declares the name public when it does not exist yet, so that the value is still there for the
// routines that run after this one.
void assign(std::string_view name, Value v) {
  if (!names().exists(name)) names().declarePublic(name);
  names().assign(name, std::move(v));
}

// The window offers its pages in this order. The upper-case word is the kind used in sample names
// and page tests, and it differs from the argument words of newRequestType: a summary is "GROUP"
// here but "SUMMARY" there.
const NewRequestForm::Page kPages[] = {
    {"Detail", "DETAIL", "Detail",
     "Includes one or more lines for each row chosen from the database. If lines are grouped, summaries "
     "(total, etc.) may appear in a footer beneath each group."},
    {"Summary", "GROUP", "Summary",
     "Includes one line for each group of rows chosen from the database, with optional summaries for  any "
     "numeric items in the row"},
    {"Cross-Tab", "XTAB", "Cross-Tab",
     "A matrix showing a relationship between two items. The relationship is expressed as summary of a "
     "third numeric item (such as total profit generated)."},
    {"Labels", "LABELS", "Labels", "Produces a label for each row chosen from the database "},
    {"Form Filler", "FORM", "Form Fill", "Produces files from a form (PDF or HTML) filled from data in the database "},
};

// The live row of VXSYSOBJ for a sample of this type ("KIND-TEMPLATE"), or false.
bool sampleRow(rt::WorkArea& sys, const std::string& type) {
  // On success the work area is left on the row found, so that field() can read it. The caller has
  // to put the old position back. The type must be passed in upper case, as only the table's side
  // is converted.
  const int cls = sys.table().fieldIndex("obj_class"), typ = sys.table().fieldIndex("obj_type");
  if (cls < 0 || typ < 0) return false;
  for (sys.goTop(); !sys.eof(); sys.skip(1))
    if (!sys.deleted() && beginsWith(upper(trimmed(textOf(sys.get(cls)))), model::kSampleClass) &&
        upper(trimmed(textOf(sys.get(typ)))) == type)
      return true;
  return false;
}

// A table without the column gives an empty text, so the callers need no test of their own.
std::string field(rt::WorkArea& sys, const char* name) {
  return sys.table().fieldIndex(name) < 0 ? std::string() : sys.get(name).asString();  // C, M and G
}

// A picture file found in any letter case and with either separator.
std::string existingFile(std::string path) {
  // A blank name ends here, before any search. A folder of the right name is refused as well,
  // since only a regular file counts.
  if (trimmed(path).empty()) return {};
  std::replace(path.begin(), path.end(), '\\', '/');
  const std::optional<std::string> found = shell::findFile(trimmed(path));
  std::error_code ec;
  return found && std::filesystem::is_regular_file(*found, ec) ? *found : std::string();
}

}  // namespace

// The argument may go on after the type word: "Detail list" gives "DETAIL". An empty result means
// no type was named, and vxreqnew then shows the window.
std::string newRequestType(std::string_view argument) {
  const std::string word = upper(trimmed(argument));
  for (const char* type : {"DETAIL", "SUMMARY", "XTAB", "LABELS", "FORM FILL"})
    if (!word.empty() && beginsWith(word, type)) return type;
  return {};
}

// Besides returning the name, this moves Rpt_Style to the style's row, and vxreqnew later reads
// that row. When no live row matches, the table is left at its end. A name that begins with
// "DEFAULT" is first replaced by the preferred style.
std::string SetStyle(std::string_view p_style) {
  std::string name = trimmed(p_style);
  if (beginsWith(upper(name), "DEFAULT")) name = trimmed(shell::textSetting("pf_style"));
  std::string key = upper(name);
  if (rt::WorkArea* styles = rt::session().find("Rpt_Style")) {
    const int f = styles->field("style_name");
    bool found = false;
    for (styles->goTop(); !styles->eof() && !found; ) {
      // The table is not moved on after a match, which is what leaves it on the wanted row.
      if (!styles->deleted() && upper(trimmed(textOf(styles->get(f)))) == key) found = true;
      else styles->skip(1);
    }
  }
  std::string result = model::properCase(name);
  // Padded to the fixed width: a name of 5 characters gets 35 blanks. A longer name is not cut.
  if (result.size() < kStyleWidth) result.append(kStyleWidth - result.size(), ' ');
  return result;
}

// Text that already holds the end marker comes back unchanged, so a second pass does not add
// another one.
std::string fnCHKTXT(std::string_view text) {
  if (text.find(kEndMarker) != std::string_view::npos) return std::string(text);
  if (trimmed(text).empty()) return "No report sample is available!\r\n\r\n   " + std::string(kEndMarker);
  std::string out;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    // getline removes only the line feed, so the carriage return is dropped here before the
    // uniform line end is added.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Cut to 75 bytes: a line of 80 loses its last five.
    out += line.substr(0, 75) + "\r\n";
  }
  return out + "\r\n     " + kEndMarker;
}

void fnTypeMsg(int focused, int btn2msg, int btn3msg, int btn4msg) {
  const int help[] = {4, btn2msg, btn3msg, btn4msg};
  // The first button has a fixed help number and the others take the caller's: focus 3 shows
  // btn3msg. A position outside 1 to 4 shows nothing.
  if (focused >= 1 && focused <= 4) shell::vxmsghlp(Value::number(help[focused - 1]));
}

// Looks for a row for this kind and template, then for the kind's "PRESENTATION" row, then for
// picture files. A template row that exists but yields no picture skips the presentation row and
// goes straight to the files.
Sample findSample(std::string_view kind, std::string_view templ, const std::string& pictures,
                  const PictureCheck& decodes) {
  const std::string k = upper(trimmed(kind)), t = upper(trimmed(templ));
  // Without a checker any non-empty bytes pass as a picture.
  auto picture = [&](const std::string& bytes) {
    return !bytes.empty() && (!decodes || decodes(bytes));
  };
  Sample s;
  if (rt::WorkArea* sys = rt::session().find("VXSYSOBJ")) {
    // The search moves the table, so the position is noted and restored below for whoever else is
    // using it.
    const uint32_t at = sys->recno();
    if (sampleRow(*sys, k + "-" + t)) {
      const std::string bytes = field(*sys, "obj_gen");
      if (picture(bytes)) {
        s = {Sample::Kind::Stored, bytes, {}};
      } else {
        // The stored bytes are missing or do not decode, so the file named in the memo column is
        // tried.
        if (std::string f = existingFile(field(*sys, "obj_memo")); !f.empty()) s = {Sample::Kind::File, {}, f};
      }
    } else if (sampleRow(*sys, k + "-PRESENTATION")) {
      const std::string bytes = field(*sys, "obj_gen");
      if (picture(bytes)) s = {Sample::Kind::Stored, bytes, {}};
    }
    // A position past the last record, as at the end of the table, is not one to return to.
    if (at >= 1 && at <= sys->table().recordCount()) sys->goTo(at);
  }
  if (s.kind != Sample::Kind::None) return s;
  // For "DETAIL" and "PLAIN" this tries DETAIL-PLAIN.BMP first, then DETAIL.BMP.
  for (const std::string& name : {k + "-" + t + ".BMP", k + ".BMP"})
    if (std::string f = existingFile(pictures + "/" + name); !f.empty()) return {Sample::Kind::File, {}, f};
  return s;
}

// Summary and cross-tab pages are left out when not allowed. Detail, labels and form filler remain
// in any case, so there is at least one page for switchpage to show.
NewRequestForm::NewRequestForm(bool allowSummary, bool allowCrossTabs, bool drillDown,
                               std::vector<Template> templates, std::string pictures, PictureCheck decodes)
    : templates_(std::move(templates)), pictures_(std::move(pictures)), decodes_(std::move(decodes)),
      drillDown_(drillDown) {
  for (const Page& p : kPages)
    if ((allowSummary || p.kind != "GROUP") && (allowCrossTabs || p.kind != "XTAB")) pages_.push_back(p);
  if (!templates_.empty()) line_ = 0;
  switchpage(0);
}

void NewRequestForm::switchpage(size_t i) {
  // An index past the end gives the last page: with three pages, 7 becomes 2.
  page_ = std::min(i, pages_.size() - 1);
  const Page& p = pages_[page_];
  drillEnabled_ = p.kind == "DETAIL" || p.kind == "GROUP";
  // Leaving for a page without drill-down clears the mark, and coming back does not restore it.
  if (!drillEnabled_) drillChecked_ = false;
  sample_ = findSample(p.kind, cstyle_, pictures_, decodes_);
  styleInfo_ = getstyledesc();
}

// An index out of range changes nothing. Otherwise the style is stored first and the current page
// is then shown again, because the sample and the description both depend on the style.
void NewRequestForm::selectLine(int i) {
  if (i < 0 || i >= static_cast<int>(templates_.size())) return;
  line_ = i;
  cstyle_ = upper(trimmed(templates_[static_cast<size_t>(i)].name));
  switchpage(page_);
}

// Compares trimmed upper-case names and takes the first match. An unknown style gives an empty
// description.
std::string NewRequestForm::getstyledesc() const {
  for (const Template& t : templates_)
    if (upper(trimmed(t.name)) == cstyle_) return t.description;
  return {};
}

// Copies the choice out of the page and line, so the caller can read it once the window is gone.
// With no templates there is no selected line and the style stays empty.
void NewRequestForm::ok() {
  chosenType_ = pages_[page_].type;
  chosenStyle_ = line_ >= 0 ? trimmed(templates_[static_cast<size_t>(line_)].name) : std::string();
  accepted_ = true;
}

namespace {

// The templates of the style collection: the styles for the graphical platform in display order.
std::vector<NewRequestForm::Template> templates() {
  std::vector<NewRequestForm::Template> out;
  rt::WorkArea* styles = rt::session().find("Rpt_Style");
  if (!styles) return out;
  // The position is kept and restored, since the current row of this table carries meaning between
  // calls.
  const uint32_t at = styles->recno();
  std::vector<std::pair<std::string, NewRequestForm::Template>> rows;
  const bool hasWindows = styles->table().fieldIndex("windows") >= 0;
  for (styles->goTop(); !styles->eof(); styles->skip(1)) {
    // A table without the "windows" column offers all its live styles.
    if (styles->deleted() || (hasWindows && !styles->get("windows").asLogical())) continue;
    rows.push_back({trimmed(textOf(styles->get("displayord"))),
                    {trimmed(textOf(styles->get("style_name"))), textOf(styles->get("cdesc"))}});
  }
  // The order is compared as text, so "10" comes before "2". Styles with equal keys keep their
  // table order.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& r : rows) out.push_back(std::move(r.second));
  if (at >= 1 && at <= styles->table().recordCount()) styles->goTo(at);
  return out;
}

// A logical value in the Preference object of loVX wins. If any step on the way is missing or of
// another type, the setting decides, and it counts as true when absent.
bool preference(const char* property, const char* setting) {
  const rt::Variable* v = names().find("loVX");
  if (v && !v->isArray() && v->value.type() == rt::Type::Object && !v->value.isNull()) {
    Value pref, out;
    if (v->value.asObject()->getProperty("Preference", pref) && pref.type() == rt::Type::Object &&
        !pref.isNull() && pref.asObject()->getProperty(property, out) && out.type() == rt::Type::Logical)
      return out.asLogical();
  }
  return shell::flagSetting(setting, true);
}

std::string pictureFolder() {
  return shell::findFile("BMPS").value_or("BMPS");
}

// The window: false when it was cancelled or cannot be shown.
bool askType() {
  // The window's logic is shared with the form, so the choices can be read after showModal
  // returns. Nothing is assigned before acceptance: after Cancel the names keep what vxreqnew gave
  // them.
  auto form = std::make_shared<NewRequestForm>(preference("AllowSummary", "pf_calcsum"),
                                               preference("AllowCrossTabs", "pf_xtab"),
                                               shell::flagSetting("pf_drilldown"), templates(), pictureFolder());
  auto window = shell::makeForm("vxreqnew", "vxforms", form);
  if (!window) return false;
  window->showModal();
  if (!form->accepted()) return false;
  assign("rq_wizard", Value::logical(false));
  assign("rq_reqtype", Value::text(form->chosenType()));
  assign("gcstyle", Value::text(form->chosenStyle()));
  assign("lcokcan", Value::text("OK"));
  // Only a ticked box sets this value. Otherwise it stays as blankRequestValues left it.
  if (form->drillDownVisible() && form->drillDownChecked()) assign("out_detsum", Value::text("Summary"));
  // Called for its effect on the table: the chosen style's row becomes current. The returned text
  // is not needed.
  SetStyle(form->chosenStyle());
  return true;
}

// Every value named after a request-table column blanked, the memo-named ones released.
void blankRequestValues() {
  rt::WorkArea* area = requestTable();
  if (!area) return;
  rt::session().select(area->number());
  area->scatterToNames({}, true, true);
  // Runs after the scatter, which works on names for the table's columns, so the memo names are
  // gone at the end.
  for (const rt::FieldDef& f : area->table().fields())
    if (f.type == 'M') names().release(rt::chars::lower(f.name));
}

bool systemObjects() {
  if (rt::session().find("VXSYSOBJ")) return true;
  const std::string filter = shell::textSetting("pg_fltsys");
  shell::OpenFlOptions o;
  o.filter = filter;
  // Opening a table can change the selected area, so the former one is selected again whether or
  // not the opening worked.
  const int former = rt::session().selected();
  const bool opened = shell::vxopenfl("System Object", "VXSYSOBJ", shell::textSetting("pg_sysobj"), o);
  rt::session().select(former);
  return opened;
}

}  // namespace

// Defaults are assigned first, a batch action may then replace the style, and the type is settled
// last. A cancelled window returns before the editor starts, but by then the old request values
// are already blanked.
void vxreqnew(std::string_view tctype) {
  blankRequestValues();
  rt::Array gastyle;
  shell::vxlodsty(gastyle);
  // Gives the first live style whose flag is set, or an empty name when there is no table, no such
  // column or no flagged row. The table goes back to its former row.
  auto styleFlagged = [](const char* flag) {
    rt::WorkArea* styles = rt::session().find("Rpt_Style");
    if (!styles || styles->table().fieldIndex(flag) < 0) return std::string();
    const uint32_t at = styles->recno();
    std::string name;
    for (styles->goTop(); !styles->eof() && name.empty(); styles->skip(1))
      if (!styles->deleted() && styles->get(flag).asLogical()) name = trimmed(textOf(styles->get("style_name")));
    if (at >= 1 && at <= styles->table().recordCount()) styles->goTo(at);
    return name;
  };
  const std::string first = gastyle.size() > 0 ? textOf(gastyle.at(1)) : std::string();
  // With a preferred style set, the first entry of the loaded list is taken, otherwise the style
  // flagged as default. The character style on the next line follows the same rule.
  assign("out_gstyle", Value::text(!trimmed(shell::textSetting("pf_gstyle")).empty() ? first : styleFlagged("windefault")));
  assign("out_cstyle", Value::text(!trimmed(shell::textSetting("pf_cstyle")).empty() ? first : styleFlagged("dosdefault")));
  assign("gcstyle", Value::text(shell::textSetting("out_gstyle")));
  // Emptied so that an "OK" from an earlier request cannot pass the check further down.
  assign("lcokcan", Value::text(""));
  const std::string type = newRequestType(tctype);

  if (rt::WorkArea* batch = rt::session().find("VX_Batch"); batch && batch->used() && !batch->eof()) {
    const std::string action = upper(trimmed(textOf(batch->get("action"))));
    if (beginsWith(action, "NEW"))
      for (size_t i = 1; i <= gastyle.size(); ++i) {
        const std::string style = upper(trimmed(textOf(gastyle.at(i))));
        // The action must end with the style name after a blank: "NEW DETAIL PLAIN" selects
        // "PLAIN", but "NEW XPLAIN" does not. The length test ensures there is a character before
        // the name to look at. Entries that begin with a backslash are passed over.
        if (!style.empty() && style.front() != '\\' && action.size() > style.size() &&
            action.compare(action.size() - style.size(), style.size(), style) == 0 &&
            action[action.size() - style.size() - 1] == ' ') {
          assign("gcstyle", Value::text(trimmed(SetStyle(textOf(gastyle.at(i))))));
          break;
        }
      }
  }
  // A system-object table that cannot be opened has been reported; the request is made without samples.
  systemObjects();
  // Puts the style table on the row of the style now in force, which the lookup of "character"
  // below relies on when no window is shown.
  SetStyle(shell::textSetting("gcstyle"));

  if (type.empty()) {
    if (!askType()) return;
  } else {
    // A type given by the caller skips the window, so the answer it would have set is set here.
    assign("lcokcan", Value::text("OK"));
    // Turns the argument word into the stored form, the same words the window's pages use: "XTAB"
    // becomes "Cross-Tab".
    const char* const words[][2] = {
        {"DETAIL", "Detail"}, {"SUMMARY", "Summary"}, {"XTAB", "Cross-Tab"}, {"LABELS", "Labels"}, {"FORM FILL", "Form Fill"}};
    for (const auto& w : words)
      if (type == w[0]) assign("rq_reqtype", Value::text(w[1]));
  }
  if (shell::textSetting("lcokcan") != "OK") return;
  // Replaces the default assigned earlier, since the window or the batch action may have changed
  // gcstyle.
  assign("out_gstyle", Value::text(shell::textSetting("gcstyle")));
  // A preferred character style "Plain" is stored as "Default (Plain)".
  assign("out_cstyle", Value::text("Default (" + trimmed(shell::textSetting("pf_cstyle")) + ")"));
  bool character = false;
  // Reads the row that SetStyle left current. At the end of the table, when the style was not
  // found, the style counts as graphical.
  if (rt::WorkArea* styles = rt::session().find("Rpt_Style"); styles && !styles->eof())
    character = styles->get("character").asLogical();
  assign("out_prndlg", Value::logical(character ? shell::flagSetting("pg_cprndlg", true)
                                                : shell::flagSetting("pg_wprndlg", true)));
  // The entry by its registered name, so that a site (or a test) may stand in for it.
  if (const rt::FunctionInfo* entry = rt::functions().find("VXREQEDT")) {
    std::vector<rt::CallArg> none;
    entry->fn(none);
  } else {
    vxreqedt();
  }
}

namespace {
// The argument is optional, and a value that is not text reads as none, which brings up the
// window. The function returns true even when the user cancels, so a caller cannot tell the
// outcome from it.
const rt::FunctionRegistrar registerFunctions{{"VXREQNEW", 0, 1, [](std::vector<rt::CallArg>& args) {
                                                 vxreqnew(args.empty() ? std::string() : textOf(args[0].value));
                                                 return Value::logical(true);
                                               }}};
}  // namespace

}  // namespace editor
