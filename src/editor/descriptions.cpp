// The output and layout descriptions, and their entries in the function registry.

#include "editor/descriptions.h"

#include <string_view>
#include <vector>

#include "model/textrules.h"
#include "reqmgr/shortpath.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/graphical.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/values.h"
#include "shell/vocabulary.h"
#include "shell/text.h"

namespace editor {

namespace {

using shell::text::trimAll;

// Paths in a description are cut to this many characters.
constexpr int kShownPath = 33;

// A name that does not exist or does not hold text reads as empty, so the callers compare the
// result without checks of their own.
std::string val(std::string_view name) {
  const rt::Names& names = rt::current().names();
  if (!names.exists(name)) return {};
  const rt::Value& v = names.value(name);
  return v.isText() ? v.asString() : std::string();
}

// A text shorter than the start is simply unequal. An empty start matches every text, which is why
// printerPart tests its two settings for empty before comparing.
bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }
bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Three dots go at a time until no such run is left: five dots in a row leave two.
std::string withoutDots(std::string text) {
  for (size_t at; (at = text.find("...")) != std::string::npos;) text.erase(at, 3);
  return text;
}

// The layout path sits in a lambda so that it is worked out only for a custom layout, that is when
// frx is not blank. The words in the type are tried in the order Column, Form, Master, and the
// first one found decides.
std::string typePart(const std::string& type, const std::string& frx) {
  const bool custom = !trimAll(frx).empty();
  auto layoutPath = [&] { return reqmgr::fnshortpath(shell::Addfrxpath(trimAll(frx)), kShownPath); };
  if (startsWith(type, "Report")) {
    std::string out;
    if (contains(type, "Column"))
      out = "Columnar Report";
    else if (contains(type, "Form"))
      out = "Form-Style Report";
    else if (contains(type, "Master"))
      out = std::string("Master/Detail Report") + (contains(type, "Page") ? " w/Page Headings" : " w/Group Headings");
    if (custom) out += " " + layoutPath();
    // A missing or empty out_detsum also counts as totals only, because nothing but a text
    // beginning with Detail is taken as detail.
    if (!startsWith(val("out_detsum"), "Detail")) out += " Totals Only";
    return out;
  }
  if (startsWith(type, "Label")) return (custom ? layoutPath() : std::string("System Generated")) + " " + shell::vxmemloc(type);
  return shell::vxmemloc(type);
}

// Each answer that is not empty begins with a blank, so vxdspout can append it as it is. Labels
// name a printer only while pg_lbxpdrv is on.
std::string printerPart(const std::string& type, const std::string& frx) {
  if (shell::fngui(val("out_style"), trimAll(frx))) return {};
  if (startsWith(type, "Label") && !shell::flagSetting("pg_lbxpdrv")) return {};
  const std::string printer(trimAll(val("out_printr")));
  const std::string current(trimAll(shell::textSetting("lb_curprn", "<Default Printer>")));
  const std::string none(trimAll(shell::textSetting("lb_noprn", "Not Defined")));
  // Both settings are compared as the beginning of the printer text, and the current-printer
  // wording is tried first. When it matches, the printer in pf_userprn is shown in its place.
  if (!current.empty() && startsWith(printer, current)) return " " + std::string(trimAll(shell::textSetting("pf_userprn")));
  // With the fallback texts and no printer chosen, this gives " Default (Not Defined)".
  if (printer.empty() || (!none.empty() && startsWith(printer, none)))
    return " " + shell::textSetting("lb_sdefprn", "Default (") + none + shell::textSetting("lb_edefprn", ")");
  return " " + printer;
}

}  // namespace

std::string vxdspout() {
  const std::string type(trimAll(val("out_type")));
  const std::string sendTo(trimAll(val("out_sendto")));
  const std::string frx = val("out_frx");
  std::string out = typePart(type, frx);
  // These types skip the " To ..." phrase and the printer, but the file test below still applies
  // to them.
  const bool noDestination = startsWith(type, "Graph") || startsWith(type, "Data-Array") || startsWith(type, "Data-Cursor");
  if (!noDestination) {
    out += " To " + shell::vxmemloc(withoutDots(sendTo));
    if (startsWith(sendTo, "Printer")) out += printerPart(type, frx);
  }
  if (startsWith(sendTo, "File"))
    out += " " + reqmgr::fnshortpath(shell::AddOutPath(trimAll(val("out_file"))), kShownPath);
  std::string programs;
  // Blank entries leave no stray comma: with only out_b4sql = A and out_aftout = B, the line ends
  // in " => A, B".
  for (const char* name : {"out_b4gen", "out_b4sql", "out_aftsql", "out_aftout"}) {
    const std::string program(trimAll(val(name)));
    if (program.empty()) continue;
    programs += (programs.empty() ? "" : ", ") + program;
  }
  if (!programs.empty()) out += " => " + programs;
  return out;
}

std::string vxdsptyp() {
  const std::string type(trimAll(val("out_type")));
  if (!startsWith(type, "Report") && !startsWith(type, "Label")) return {};
  const std::string head = "Layout Template: ";
  // A custom layout is answered before the style table is read, so the row of Rpt_Style matters
  // only without one, and "Fit to Page" is never added to a custom layout.
  if (!trimAll(val("out_frx")).empty()) return head + "Custom Layout";
  std::string style;
  if (rt::WorkArea* area = rt::session().find("Rpt_Style"); area && !area->eof()) try {
      style = trimAll(area->get("style_name").asString());
    } catch (const rt::Error&) {  // a style table without the name: no name to show
    }
  std::string out = head + style;
  if (shell::flagSetting("out_fit2pg")) out += ", Fit to Page";
  return out;
}

std::string requestTypeLine() {
  constexpr const char* kTypeIs = "Request Type is";
  shell::msgsvcverify(kTypeIs, "TEXT", "%C1% Type is %C2%");
  // The two fills travel as one text parted by "~": the request word for %C1% and the type for
  // %C2%.
  const rt::Value line = shell::msgsvc(
      rt::Value::text(kTypeIs), rt::Value::text(model::properCase(shell::textSetting("lb_request", "Request")) + "~" +
                                                std::string(shell::text::trimAll(shell::textSetting("rq_reqtype")))));
  return line.isText() ? line.asString() : std::string();
}

namespace {
// Building this static object enters both names in the registry, so no other code has to call
// anything. The two zeros mean that neither function takes arguments.
const rt::FunctionRegistrar registerFunctions{
    {"VXDSPOUT", 0, 0, [](std::vector<rt::CallArg>&) { return rt::Value::text(vxdspout()); }},
    {"VXDSPTYP", 0, 0, [](std::vector<rt::CallArg>&) { return rt::Value::text(vxdsptyp()); }}};
}  // namespace

}  // namespace editor
