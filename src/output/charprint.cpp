/*
 * Print options travel from stored settings, or from the caller's settings array, into a working
 * object that a modal window edits. They are copied back only if that object's `okcan` reads "OK"
 * after the window closes. It starts as "Cancel", so a window that was never made changes nothing.
 * The zoom size and file name dialogs have no such object: they put their input into named values,
 * show a form and read the answer from the same names. Lines per page come from the `pg_maxlpp`
 * table, corrected by the name of the printer being prepared.
 */
#include "output/charprint.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "output/common.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/newobj.h"
#include "shell/paths.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace {

namespace fs = std::filesystem;
using rt::Value;
using shell::numberSetting;
using shell::setSetting;
using shell::textSetting;
using shell::text::trimAll;
using shell::text::upper;

// The cast drops any fraction, so 5.9 becomes 5.
int wholeSetting(std::string_view name) { return static_cast<int>(numberSetting(name)); }
// A preference number that is empty (0 or not set) gives the fallback.
int proposal(std::string_view name, int fallback) {
  int v = wholeSetting(name);
  return v == 0 ? fallback : v;
}

void refuseMargins() {
  shell::msgsvcverify(RequestCharPrint::kMarginsKey, "OK", "Bottom + Top margin exceeds lines per page.");
  shell::msgsvc(Value::text(RequestCharPrint::kMarginsKey));
}

// Returns a reference to the pointer itself, so that the constructor and destructor of
// `PreparingPrinter` can assign through it. It owns nothing.
const PreparingPrinter*& preparing() {
  static const PreparingPrinter* p = nullptr;
  return p;
}

// A form that works on named values, made by class name; false when none can be made.
bool showNamedForm(std::string_view className) {
  // An unregistered class, a result that is no object and an object that is no `ShellForm` all
  // give false. True says only that the form was shown; the user's answer is in the named values.
  if (!shell::classes().find(className)) return false;
  shell::ObjectArgs none;
  Value made = shell::vxnewobj(className, Value(), none);
  if (made.type() != rt::Type::Object) return false;
  auto form = std::dynamic_pointer_cast<shell::ShellForm>(made.asObject());
  if (!form) return false;
  form->showModal();
  return true;
}

}  // namespace

// ---- the request's options ----

void RequestCharPrint::setLinesCustom(bool custom) { lines = {custom, custom ? proposal("pf_height", 66) : 0}; }
void RequestCharPrint::setColsCustom(bool custom) { cols = {custom, custom ? proposal("pf_width", 80) : 0}; }
// The preference is taken as it stands, without `proposal`, because 0 is a usable top margin.
void RequestCharPrint::setTopCustom(bool custom) { top = {custom, custom ? wholeSetting("pf_tmargn") : 0}; }

bool RequestCharPrint::ok(bool escape) {
  // A `lines` value of 0 means the default length, so there is nothing to check against. With 66
  // lines, top 6 and bottom 60 pass, while top 7 and bottom 60 make 67 and are refused.
  if (lines.value > 0 && top.value + bottom > lines.value && !escape) {
    refuseMargins();
    return false;
  }
  okcan = "OK";
  return true;
}

bool vxrpcprt(std::string_view, bool& changed) {
  auto o = std::make_shared<RequestCharPrint>();
  // The eject setting is a sum: 1 for before, 2 for after, 3 for both. It is built the same way
  // when stored below.
  const int eject = wholeSetting("out_eject");
  o->ejectBefore = eject == 1 || eject == 3;
  o->ejectAfter = eject == 2 || eject == 3;
  o->compressed = wholeSetting("out_cmpres"), o->landscape = wholeSetting("out_lndscp");
  o->indent = wholeSetting("out_offset"), o->bottom = wholeSetting("out_bmargn");
  o->prompt = shell::flagSetting("out_prndlg");
  const int height = wholeSetting("out_height"), width = wholeSetting("out_width"), top = wholeSetting("out_tmargn");
  o->lines = {height != 0, height};
  o->cols = {width != 0, width};
  // Height and width use 0 for "Default", but a top margin of 0 is a real choice, so -1 marks the
  // default here. The window then shows 0.
  o->top = {top != -1, top == -1 ? 0 : top};
  o->crossTab = upper(trimAll(textSetting("rq_reqtype"))) == upper(trimAll(textSetting("lb_xtab", "Cross-Tab")));
  o->centred = shell::flagSetting("pf_ctrwind");

  if (auto window = shell::makeForm("frmvxrpcprt", "", o)) window->showModal();
  // Leaving before the first `setSetting` keeps every out_ value, and `changed`, as it was.
  if (o->okcan != "OK") return false;
  setSetting("out_height", Value::number(o->lines.custom ? o->lines.value : 0));
  // A request that is no cross-tab never shows its columns: its stored width goes back as it was.
  setSetting("out_width", Value::number(o->crossTab ? (o->cols.custom ? o->cols.value : 0) : width));
  setSetting("out_tmargn", Value::number(o->top.custom ? o->top.value : -1));
  setSetting("out_cmpres", Value::number(o->compressed));
  setSetting("out_lndscp", Value::number(o->landscape));
  setSetting("out_offset", Value::number(o->indent));
  setSetting("out_bmargn", Value::number(o->bottom));
  setSetting("out_prndlg", Value::logical(o->prompt));
  setSetting("out_eject", Value::number((o->ejectBefore ? 1 : 0) + (o->ejectAfter ? 2 : 0)));
  changed = true;
  return true;
}

// ---- the options of one print ----

int PrintSettingsOptions::entry(size_t i) const { return i >= 1 && i <= settings.size() ? whole(settings.at(i)) : 0; }
// Entries count from 1; an index outside the array is ignored, just as `entry` answers 0 for one.
void PrintSettingsOptions::setEntry(size_t i, int v) {
  if (i >= 1 && i <= settings.size()) settings.at(i) = Value::number(v);
}
void PrintSettingsOptions::setColsCustom(bool custom) {
  colsCustom = custom;
  setEntry(2, custom ? proposal("pf_width", 80) : 0);
}
void PrintSettingsOptions::setTopCustom(bool custom) {
  topCustom = custom;
  setEntry(7, custom ? wholeSetting("pf_tmargn") : 0);
}
bool PrintSettingsOptions::ok() {
  // Unlike the request's check, this one has no exception for 0 lines and none for Esc. With 60
  // shown lines, margins of 50 and 10 pass and 51 and 10 are refused.
  if (entry(7) + entry(8) > shownLines) {
    refuseMargins();
    return false;
  }
  // The two flags go back into entry 9 only on acceptance; until then that entry keeps its old
  // number.
  setEntry(9, (ejectBefore ? 1 : 0) + (ejectAfter ? 2 : 0));
  okcan = "OK";
  return true;
}

bool vxpropts(rt::Array& settings, bool, std::optional<double> shownLines) {
  auto o = std::make_shared<PrintSettingsOptions>();
  o->settings = settings;
  // The options reach up to entry 9, so a shorter array is lengthened first; otherwise `setEntry`
  // would silently drop the later ones.
  if (o->settings.size() < 9) o->settings.redimension(9, 0);
  const int eject = o->entry(9);
  o->ejectBefore = eject == 1 || eject == 3;
  o->ejectAfter = eject == 2 || eject == 3;
  // The array holds no Default/Custom mark, so it is inferred by comparison with the preference:
  // with `pf_width` 80, an entry of 80 opens as Default and 132 as Custom.
  o->colsCustom = o->entry(2) != wholeSetting("pf_width");
  o->topCustom = o->entry(7) != wholeSetting("pf_tmargn");
  o->shownLines = shownLines ? *shownLines : o->entry(1);
  if (auto window = shell::makeForm("frmvxpropts", "", o)) window->showModal();
  if (o->okcan != "OK") return false;
  settings = o->settings;
  return true;
}

// ---- lines per page ----

PreparingPrinter::PreparingPrinter(std::string name) : name_(std::move(name)), outer_(preparing()) { preparing() = this; }
// Puts back the printer that was current before, so nested objects must end in reverse order of
// their creation.
PreparingPrinter::~PreparingPrinter() { preparing() = outer_; }
const std::string* PreparingPrinter::current() { return preparing() ? &preparing()->name_ : nullptr; }

double vxpgline(double lines, int pageSize, bool landscape, std::optional<int> lpiCode) {
  const int code = lpiCode.value_or(1);
  const std::string printer = upper(PreparingPrinter::current() ? *PreparingPrinter::current() : std::string());
  const rt::Variable* table = rt::current().names().find("pg_maxlpp");
  // Without a usable table of three columns (page size, "P" or "L", lines) the caller's number is
  // returned unchanged.
  if (!table || !table->isArray() || !table->array->twoDimensional() || table->array->cols() < 3) return lines;
  const rt::Array& rows = *table->array;
  const char* orientation = landscape ? "L" : "P";
  for (size_t r = 1; r <= rows.rows(); ++r) {
    if (whole(rows.at(r, 1)) != pageSize || !rows.at(r, 2).isText() ||
        upper(trimAll(rows.at(r, 2).asString())) != orientation)
      continue;
    const double rowLines = rows.at(r, 3).isNumeric() ? rows.at(r, 3).asNumber() : 0;
    // A number equal to the row's own is returned before any scaling or "60 LPP" deduction.
    if (lines == rowLines) return lines;
    const bool postscript = printer.rfind("POSTSCRIPT", 0) == 0;
    const double perInch = code == 1 || (code == -1 && postscript) ? 6 : 8;
    // The row's lines count six to the inch, and the result is built from them, not from `lines`.
    // A row of 66 gives 8 * 66 / 6 = 88 at eight an inch; a "60 LPP" printer loses one inch,
    // leaving 80.
    double result = perInch * rowLines / 6;
    if (printer.find("60 LPP") != std::string::npos) result -= perInch;
    return result;
  }
  return lines;
}

// ---- zoom size ----

int pointSizeChoice(double current) { return current < 9 ? 1 : current < 12 ? 2 : current < 16 ? 3 : 4; }

int vxptsize(double current) {
  setSetting("tmp_title", Value::text("Zoom " + textSetting("lb_request", "Request") + " output"));
  rt::Names& names = rt::current().names();
  if (!names.exists("pointsize")) names.declarePublic("pointsize");
  rt::Array& sizes = names.dimension("pointsize", 4);
  const int choices[] = {7, 9, 14, 16};
  for (size_t i = 0; i < 4; ++i) sizes.at(i + 1) = Value::number(choices[i]);
  setSetting("ps_choice", Value::number(pointSizeChoice(current)));
  // Cleared first, so that a number left by an earlier dialog cannot pass for this one's answer.
  setSetting("ret_val", Value::number(0));
  if (!showNamedForm("frmvxptsize")) return 0;
  const Value& v = names.value("ret_val");
  return v.isNumeric() ? static_cast<int>(v.asNumber()) : 0;
}

// ---- file name ----

std::string vxputfil(std::string_view prompt, std::string_view nameArg, std::string_view extArg) {
  std::string name = shell::Strippath(std::string(trimAll(nameArg)));
  if (name.empty()) name = std::string(8, ' ');
  std::string ext(trimAll(extArg));
  if (ext.empty()) ext = "*";
  if (ext.front() == '.') ext.erase(0, 1);

  // The current folder's files of the extension, sorted by name.
  std::vector<std::string> files;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& e : fs::directory_iterator(fs::current_path(ec), ec)) {
    if (!e.is_regular_file(ec)) continue;
    std::string f = e.path().filename().string();
    std::string fe = e.path().extension().string();
    // The extension carries its dot, hence `substr(1)`; on an empty one that call would throw, so
    // it is tested first.
    if (ext == "*" || (!fe.empty() && upper(fe.substr(1)) == upper(ext))) files.push_back(f);
  }
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) { return upper(a) < upper(b); });
  // A single blank entry keeps the array from having no elements; the count stored below
  // recognises it and says 0.
  if (files.empty()) files.push_back(" ");
  size_t chosen = 1;
  for (size_t i = 0; i < files.size(); ++i)
    if (upper(files[i]) == upper(trimAll(name))) chosen = i + 1;

  rt::Names& names = rt::current().names();
  setSetting("put_label", Value::text(std::string(prompt)));
  setSetting("put_name", Value::text(name));
  setSetting("put_ext", Value::text(ext));
  if (!names.exists("put_files")) names.declarePublic("put_files");
  rt::Array& list = names.dimension("put_files", files.size());
  for (size_t i = 0; i < files.size(); ++i) list.at(i + 1) = Value::text(files[i]);
  setSetting("put_filecnt", Value::number(files[0] == " " ? 0 : static_cast<double>(files.size())));
  setSetting("put_fileno", Value::number(static_cast<double>(chosen)));
  if (!showNamedForm("vxputfil_rdf")) return {};
  // The answer is read from `put_name`, not from the position in the list, and a blank name counts
  // as no choice.
  const Value& v = names.value("put_name");
  std::string result = v.isText() ? std::string(trimAll(v.asString())) : std::string();
  if (result.empty()) return {};
  fs::path folder = fs::current_path(ec);
  return (folder / result).string();
}

}  // namespace output
