/*
 * Sends a run's report commands to the printer or another destination, lending page settings to
 * the layout files while they play. fnSetOutput reads copies, page range and settings from the
 * runtime's names and passes them to fnGenOutput, which chooses the route. Printer output is first
 * rendered into one job, then sent as raw text to a queue for character style or as a document for
 * graphical style. The functions share state through names such as gapdparms, gcpscode and
 * run_printqueue, so style and codes must be set before the job is written. On failure fnSetOutput
 * sets ret_val to false; success leaves it untouched.
 */
#include "run/printsettings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <system_error>

#include "layout/printertags.h"
#include "layout/vxgenxtb.h"
#include "output/printers.h"
#include "output/printprep.h"
#include "platform/printers.h"
#include "platform/printerservices.h"
#include "reports/command.h"
#include "reports/document.h"
#include "reports/layout.h"
#include "reports/textout.h"
#include "run/layoutfiles.h"
#include "run/runvalues.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/graphical.h"
#include "shell/msgsvc.h"
#include "shell/status.h"
#include "shell/types.h"

namespace run {

namespace fs = std::filesystem;
using rt::Value;

namespace {

// Null and non-numeric values count as 0, so a setting left as logical false reads as "not set".
double num(const Value& v) { return v.isNumeric() && !v.isNull() ? v.asNumber() : 0; }
// Drops the fraction: 66.9 becomes 66.
int whole(const Value& v) { return static_cast<int>(num(v)); }

rt::Names& names() { return rt::current().names(); }

// The "DOS" page header of a layout: object type 1, object code 53.
rpt::LayoutRecord* dosHeader(rpt::Layout& layout) {
  // The result points into the layout's own records, so a change through it reaches the file with
  // layout.save, and it must not outlive the layout. Null when the layout has no such header.
  for (rpt::LayoutRecord& r : layout.records())
    if (upper(trim(r.platform)) == "DOS" && r.objtype == rpt::obj::Header && r.objcode == 53) return &r;
  return nullptr;
}

// The printer driver's parameters, counted from 1.
std::string parameter(size_t i) {
  // A missing array, a number out of range and an element that is not text all give an empty
  // string, so callers can join parameters without checks.
  auto a = arrayOf("gapdparms");
  if (!a || i < 1 || i > a->size() || !a->at(i).isText()) return {};
  return a->at(i).asString();
}

// The queue a device command names: "SET PRINTER TO [NAME] x" or the queue itself; a port name ("LPT1")
// is the queue the platform keeps for it.
std::string queueOf(const std::string& command) {
  std::string c = trim(shell::evalmacro(trim(command)));
  // The order of the words matters: "SET PRINTER TO NAME x" first becomes "NAME x", then "x".
  for (const char* word : {"SET PRINTER TO", "NAME"})
    if (begins(c, word)) c = trim(c.substr(std::string_view(word).size()));
  // Quotes come off only as a matching pair; the size test keeps a lone quote from counting as
  // both ends.
  if (c.size() >= 2 && (c.front() == '"' || c.front() == '\'') && c.back() == c.front()) c = c.substr(1, c.size() - 2);
  if (auto q = plat::deviceQueue(c)) return *q;
  return c;
}

// Whether the printer takes jobs now; otherwise the user is told and the run fails (nothing is printed).
bool printerReady(const std::string& printer) {
  std::optional<plat::PrinterInfo> info;
  // An empty name is not looked up; it goes straight to the message as "(no printer)".
  if (!printer.empty()) info = plat::printers().find(printer);
  if (info && info->reachable) return true;
  showMessage("The printer is not ready", "The printer %C1% is not installed, is stopped or does not take jobs now.",
              printer.empty() ? "(no printer)" : printer);
  return false;
}

// Whether the current style (the row of Rpt_Style the style check left current) is a character style
// with web output.
bool webStyle() {
  rt::WorkArea* w = rt::session().find("Rpt_Style");
  if (!w || !w->used() || w->eof()) return false;
  const rt::Table& t = w->table();
  // The style table may lack these columns, so both are checked before their values are read.
  if (t.fieldIndex("character") < 0 || t.fieldIndex("weboutput") < 0) return false;
  return isOn(w->get("character")) && isOn(w->get("weboutput"));
}

// Keeps the progress gauge on screen for the life of the object, so early returns and exceptions
// in fnGenOutput also take it down.
struct Gauge {
  bool shown = false;
  Gauge(bool show) : shown(show) {
    if (shown) shell::vxthermo("CREATE", Value::text(text("pg_frxmsg1")), Value::text(text("pg_frxmsg2")));
  }
  ~Gauge() {
    if (shown) shell::vxthermo("DESTROY");
  }
};

// The report commands rendered into one document, page after page (the commands' page ranges applied).
struct CollectedJob {
  rpt::Document doc;
  bool any = false;
  // The first document is taken whole, with its device; later ones add only their pages. The job's
  // device is therefore that of the first command rendered.
  void add(rpt::Document d) {
    if (!any) {
      doc = std::move(d);
      any = true;
      return;
    }
    for (auto& p : d.pages) doc.pages.push_back(std::move(p));
  }
};

// Plays every command through the report command runner with printer output collected into one job,
// then sends that job to the printer.
bool printCommands(const output::CommandList& commands, int copies, int first, int last, bool character,
                   const std::string& characterQueue) {
  CollectedJob job;
  output::ReportServices& services = output::reportServices();
  // A copy, not a reference: the next statement replaces the shared runner, and the former one is
  // still needed for commands that do not print and for putting back.
  const auto former = services.runCommand;
  services.runCommand = [&](const rpt::ReportCommand& c, rpt::PrintJob* pj) {
    if (!rpt::printsToPrinter(c)) return former(c, pj);
    rpt::ReportCommand mine = c;
    // The page range applies to each command by itself, not to the joined job: pages 1 to 2 of
    // three commands can give six pages.
    mine.firstPage = first;
    mine.lastPage = last;
    job.add(rpt::render(mine));
    return true;
  };
  bool ok = true;
  std::string printer;
  try {
    for (const rpt::ReportCommand& c : commands) {
      // The target is changed on a copy, so the caller's command list stays as it was.
      rpt::ReportCommand p = c;
      p.target = rpt::ReportCommand::Target::Printer;
      if (!p.printer.empty() && printer.empty()) printer = p.printer;
      // The call stands before "&& ok" so that later commands still run after one has failed; the
      // other way round they would be skipped.
      ok = output::vxdorepo(p) && ok;
    }
  } catch (...) {
    // The replacement runner holds references to this function's locals, so it must be gone before
    // the exception leaves.
    services.runCommand = former;
    throw;
  }
  services.runCommand = former;
  // No command reached the printer runner, so there is nothing to send and no printer is looked
  // for.
  if (!job.any) return ok;
  plat::JobOptions options;
  // A count of 0 prints one copy, 5000 prints 999.
  options.copies = std::clamp(copies, 1, 999);
  if (character) {
    const std::string file = (fs::path(runTempFolder()) / "print.txt").string();
    rpt::TextOptions t;
    t.startCodes = text("gcpscode");
    t.endCodes = text("gcpecode");
    rpt::writeText(job.doc, file, t);
    // Read in binary so that the printer codes and line ends reach the queue unchanged.
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    fs::remove(file, ec);
    plat::printers().printRaw(characterQueue, bytes, options);
  } else {
    // The printer is the first one named by a command, else the document's device if it is
    // installed, else the default printer.
    if (printer.empty() && !job.doc.device.empty() && plat::printers().find(job.doc.device)) printer = job.doc.device;
    if (printer.empty()) printer = plat::printers().defaultPrinter();
    if (!printerReady(printer)) return false;
    plat::printers().printDocument(printer, job.doc, options);
  }
  return ok;
}

}  // namespace

// Looks for the row of pg_maxlpp whose first column is the page size and second the orientation;
// the third holds the lines. Only the table's side is put in capitals, so callers must pass "L" or
// "P". Answers 0 when no row fits.
double linesPerPage(int pageSize, const std::string& orientation) {
  auto rows = arrayOf("pg_maxlpp");
  if (!rows || !rows->twoDimensional() || rows->cols() < 3) return 0;
  for (size_t r = 1; r <= rows->rows(); ++r)
    if (whole(rows->at(r, 1)) == pageSize && rows->at(r, 2).isText() &&
        upper(trim(rows->at(r, 2).asString())) == orientation)
      return num(rows->at(r, 3));
  return 0;
}

// Writes settings into the "DOS" header of the layout file and leaves the former values in saved,
// so a second call with saved as the settings puts them back. Elements used are 1 height, 6
// offset, 7 top margin, 8 bottom margin and 9 page ejects. The arrays must be different ones: old
// values are stored before the new ones are read. Without a layout name, file or header nothing is
// written.
void fnModRptSets(const rt::Array& settings, rt::Array& saved, size_t stripes) {
  const std::string file = text("ed_frxname");
  if (file.empty()) return;
  if (saved.size() < 9) saved.redimension(9, 0);
  const auto value = [&](size_t i) { return i <= settings.size() ? num(settings.at(i)) : 0.0; };
  if (flag("glxtab")) {
    // A cross-tab has one layout file per stripe, numbered from 1; at least one and at most 26 are
    // tried. Only the height is changed here, and the first stripe's height is the one saved.
    for (size_t i = 0; i < std::max<size_t>(1, stripes) && i < 26; ++i) {
      const std::string stripe = layout::stripeFile(file, static_cast<int>(i) + 1);
      if (!fs::exists(stripe)) continue;
      rpt::Layout layout = rpt::Layout::open(stripe);
      rpt::LayoutRecord* h = dosHeader(layout);
      if (!h) continue;
      if (i == 0) saved.at(1) = Value::number(h->height);
      h->height = value(1);
      layout.save(stripe);
    }
    return;
  }
  if (!begins(text("out_type"), "Report") || !fs::exists(file)) return;
  rpt::Layout layout = rpt::Layout::open(file);
  rpt::LayoutRecord* h = dosHeader(layout);
  if (!h) return;
  saved.at(1) = Value::number(h->height);
  saved.at(6) = Value::number(h->offset);
  saved.at(7) = Value::number(h->topmargin);
  saved.at(8) = Value::number(h->botmargin);
  // Both eject flags share one number: before adds 1, after adds 2, so 3 means both. The lines
  // below split it again in the same way.
  saved.at(9) = Value::number((h->ejectbefor ? 1 : 0) + (h->ejectafter ? 2 : 0));
  const int eject = static_cast<int>(value(9));
  h->height = value(1);
  h->offset = static_cast<int>(value(6));
  h->topmargin = static_cast<int>(value(7));
  h->botmargin = static_cast<int>(value(8));
  h->ejectbefor = eject == 1 || eject == 3;
  h->ejectafter = eject == 2 || eject == 3;
  layout.save(file);
}

// Turns settings 3 (compressed), 4 (landscape) and 5 (page size) into the g_vx names. Logical
// false in a name means no special value, which is also what fnGenOutput's restore puts there.
void fnChgPrnStyle(const rt::Array& settings, bool minimal) {
  const auto at = [&](size_t i) { return i <= settings.size() ? settings.at(i) : Value::logical(false); };
  const bool compressed = isOn(at(3));
  assignValue("g_vxfont", minimal ? Value::text("Courier") : Value::logical(false));
  assignValue("g_vxtmargin", Value::number(0));
  assignValue("g_vxfontsize", compressed ? Value::text("8.00") : Value::logical(false));
  assignValue("g_vxleading", compressed ? Value::number(5.33, -1, 2) : Value::logical(false));
  assignValue("g_vxcpi", compressed ? Value::number(3) : Value::logical(false));
  assignValue("g_vxorientation", Value::number(isOn(at(4)) ? 2 : 1));
  assignValue("g_vxpgsize", Value::number(std::max(1, whole(at(5)))));
}

// Joins driver parameters in a fixed order, then a line ending repeated as often as parameter 41
// says, then parameter 7. The line ending is parameter 40, else 22, else CR LF. With 41 at "2" it
// appears twice; empty, negative or non-numeric text gives none.
std::string fnPDDocSt(double, double) {
  std::string out;
  for (size_t i : {3, 10, 8, 25, 26, 45}) out += parameter(i);
  std::string line = parameter(40);
  if (line.empty()) line = parameter(22);
  if (line.empty()) line = "\r\n";
  const int times = std::max(0, static_cast<int>(std::strtod(trim(parameter(41)).c_str(), nullptr)));
  for (int i = 0; i < times; ++i) out += line;
  return out + parameter(7);
}

std::string fnPDDocEnd() { return parameter(3); }

// Graphical output needs no preparation here. Otherwise the printer names are loaded, passed
// through output::vxprprep and stored back, even when it answers false.
bool fnSetPrnEnv() {
  if (shell::fngui(text("out_style"), trim(text("out_frx")), {}, text("out_sendto"))) return true;
  std::string printer = text("gcpprint"), setup = text("gcpsetup"), driver = text("gcpdriver"), device = text("gcpdev");
  int copies = static_cast<int>(number("gnpcopies")), first = static_cast<int>(number("gnpstart")),
      last = static_cast<int>(number("gnpend"));
  auto settings = arrayOf("gapsettings");
  rt::Array none(9, 0);
  const bool ok = output::vxprprep(printer, setup, driver, device, copies, first, last, settings ? *settings : none,
                                   false, flag("glxtab"));
  assignValue("gcpprint", Value::text(printer));
  assignValue("gcpsetup", Value::text(setup));
  assignValue("gcpdriver", Value::text(driver));
  assignValue("gcpdev", Value::text(device));
  assignValue("gnpcopies", Value::number(copies));
  assignValue("gnpstart", Value::number(first));
  assignValue("gnpend", Value::number(last));
  return ok;
}

// A blank name is replaced by the answer of output::vxprdevs. The name must match column 1 of
// pg_prntdev exactly apart from outer blanks; an unknown device gives an empty string, which
// fnSetPrinter treats as no printer.
std::string fnGetPrnDev(const std::string& deviceName) {
  std::string device = deviceName;
  if (trim(device).empty()) device = output::vxprdevs();
  auto rows = arrayOf("pg_prntdev");
  if (!rows || !rows->twoDimensional() || rows->cols() < 2) return {};
  for (size_t r = 1; r <= rows->rows(); ++r)
    if (rows->at(r, 1).isText() && trim(rows->at(r, 1).asString()) == trim(device) && rows->at(r, 2).isText())
      return trim(rows->at(r, 2).asString());
  return {};
}

bool fnSetPrinter(const std::string& deviceCommand) {
  if (trim(deviceCommand).empty()) {
    assignValue("run_printqueue", Value::text(""));
    return false;
  }
  const std::string queue = queueOf(deviceCommand);
  // Stored before the printer is checked, because fnGenOutput names this queue in its message when
  // the check fails.
  assignValue("run_printqueue", Value::text(queue));
  std::optional<plat::PrinterInfo> info = queue.empty() ? std::nullopt : plat::printers().find(queue);
  return info && info->reachable;
}

bool fnGenOutput(const std::string& destination, const output::CommandList& commands, std::string& setup,
                 const std::string&, const std::string& device, int& copies, int& firstPage, int& lastPage,
                 rt::Array& settings, bool minimal) {
  if (settings.size() < 9) settings.redimension(9, 0);
  const std::string type = text("out_type");
  const bool character = number("gnrptpform") == 1;
  const bool toScreen = begins(destination, "Screen");
  const bool labelsWithoutDriver = begins(type, "Label") && !flag("pg_lbxpdrv");
  Gauge gauge(flag("pg_frxthrm") && begins(type, "Report") && !begins(text("run_opt"), "PREVIEW") &&
              !(toScreen && !character));
  rt::Array saved(9, 0);
  const size_t stripes = std::max<size_t>(1, commands.size());
  bool ok = true;

  if (!begins(destination, "Printer")) {
    setup.clear();
    // Kept because a length of 0 may be replaced below by one from the table. With page size 0 and
    // landscape off, the row for size 1 and "P" is used.
    const Value length = settings.at(1);
    if (!labelsWithoutDriver && num(settings.at(1)) == 0) {
      if (whole(settings.at(5)) < 1) settings.at(5) = Value::number(1);
      // Landscape when the setting is on; off and automatic print upright.
      settings.at(1) = Value::number(linesPerPage(whole(settings.at(5)), isOn(settings.at(4)) ? "L" : "P"));
    }
    fnModRptSets(settings, saved, stripes);
    struct PutBack {
      rt::Array& settings;
      rt::Array& saved;
      Value length;
      size_t stripes;
      ~PutBack() {
        try {
          // This call also overwrites settings with the header's current values, so element 1 can
          // get its original length only afterwards. The error is swallowed because a destructor
          // must not throw.
          fnModRptSets(saved, settings, stripes);
        } catch (const rt::Error&) {
        }
        settings.at(1) = length;
      }
    } putBack{settings, saved, length, stripes};
    ok = output::playCommands(commands);
    // Only a notice: the output has already been played and the result stays as it is.
    if (webStyle() && !trim(text("pg_webpost")).empty())
      showMessage("Web posting is not available", "Web posting (%C1%) is not available on this platform.",
                  trim(text("pg_webpost")));
    return ok;
  }

  // The printer.
  bool settingsWritten = false;
  if (character) {
    if (!flag("vx_english") && names().exists("vx_english")) {
      shell::msgsvcverify("Print unformatted LOCALIZED", "YN",
                          "This output is not formatted for this language.|Print it unformatted?");
      const Value answer = shell::msgsvc(Value::text("Print unformatted LOCALIZED"));
      const bool yes = (answer.isNumeric() && answer.asNumber() == 6) ||
                       (answer.type() == rt::Type::Logical && answer.asLogical()) ||
                       (answer.isText() && begins(answer.asString(), "Y"));
      // Nothing has been changed yet, so this exit needs no restore.
      if (!yes) {
        assignValue("ret_val", Value::logical(false));
        return false;
      }
    }
    fnModRptSets(settings, saved, stripes);
    settingsWritten = true;
    fnChgPrnStyle(settings, minimal);
    if (minimal) {
      auto params = arrayOf("gapdparms");
      // Must come before fnPDDocSt, which reads this element: "1" makes it add exactly one line
      // ending.
      if (params && params->size() >= 41) params->at(41) = Value::text("1");
      assignValue("gcpscode", Value::text(fnPDDocSt(num(settings.at(1)), num(settings.at(2)))));
      assignValue("gcpecode", Value::text(fnPDDocEnd()));
    } else {
      assignValue("gcpscode", Value::text(""));
      assignValue("gcpecode", Value::text(""));
    }
    setup.clear();
  }
  // Brings copies, page range, codes and style back to their defaults, both in the caller's
  // variables and in the names; each exit below goes through it. The layout header is put back
  // only if it was written and the run is not minimal, with a scratch array so that settings keeps
  // its values.
  const auto restore = [&] {
    copies = 1, firstPage = 1, lastPage = 32767;
    setup.clear();
    assignValue("gnpcopies", Value::number(1));
    assignValue("gnpstart", Value::number(1));
    assignValue("gnpend", Value::number(32767));
    assignValue("gcpscode", Value::text(""));
    assignValue("gcpecode", Value::text(""));
    for (const char* n : {"g_vxfont", "g_vxtmargin", "g_vxfontsize", "g_vxleading", "g_vxcpi", "g_vxorientation",
                          "g_vxpgsize"})
      if (names().exists(n)) names().assign(n, Value::logical(false));
    if (settingsWritten && !minimal) {
      rt::Array scratch(9, 0);
      try {
        fnModRptSets(saved, scratch, stripes);
      } catch (const rt::Error&) {
      }
    }
  };
  std::string queue;
  // A graphical report or label on a machine without a printer: said before anything is rendered, and no
  // job is sent.
  if (!character && !plat::printers().any()) {
    layout::tellNoPrinters();
    restore();
    assignValue("ret_val", Value::logical(false));
    return false;
  }
  if (character) {
    // The device name becomes a device command, then a queue. On failure printerReady is called
    // just for its message.
    if (!fnSetPrinter(fnGetPrnDev(device))) {
      printerReady(text("run_printqueue"));
      restore();
      assignValue("ret_val", Value::logical(false));
      return false;
    }
    queue = text("run_printqueue");
  }
  try {
    ok = printCommands(commands, copies, firstPage, lastPage, character, queue);
  } catch (const plat::PrinterError& e) {
    // A printer error becomes a message and a false result and still reaches restore below; other
    // exceptions are passed on after their own restore.
    showMessage("The printer is not ready", "The printer %C1% is not installed, is stopped or does not take jobs now.",
                e.what());
    ok = false;
  } catch (...) {
    restore();
    throw;
  }
  restore();
  if (!ok) assignValue("ret_val", Value::logical(false));
  return ok;
}

bool fnSetOutput(const std::string& destination, const output::CommandList& commands, bool minimal) {
  std::string setup = text("gcpsetup");
  int copies = static_cast<int>(number("gnpcopies")), first = static_cast<int>(number("gnpstart")),
      last = static_cast<int>(number("gnpend"));
  // Names that are unset or 0 thus mean one copy of pages 1 to 32767.
  if (copies < 1) copies = 1;
  if (first < 1) first = 1;
  if (last < 1) last = 32767;
  auto settings = arrayOf("gapsettings");
  rt::Array own(9, 0);
  bool ok = fnGenOutput(destination, commands, setup, text("gcpdriver"), text("gcpdev"), copies, first, last,
                        settings ? *settings : own, minimal);
  assignValue("gcpsetup", Value::text(setup));
  if (!ok) assignValue("ret_val", Value::logical(false));
  if (ok && begins(destination, "Screen") && number("gnrptpform") == 1) {
    // Character output for the screen is shown by VXOUTMGR, found by name; if it is not
    // registered, the step is skipped and the result remains true.
    if (const rt::FunctionInfo* viewer = rt::functions().find("VXOUTMGR")) {
      std::vector<rt::CallArg> args(1);
      args[0].value = Value::text(text("ed_frxname"));
      viewer->fn(args);
    }
  }
  return ok;
}

namespace {

const rt::FunctionRegistrar registrar{
    {"FNSETOUTPUT", 2, 3,
     [](std::vector<rt::CallArg>& a) {
       // A second argument that is not a command list gives false without running anything.
       auto list = output::CommandListObject::of(a[1].value);
       // Only a logical true switches minimal on; other types count as false.
       const bool minimal = a.size() > 2 && a[2].value.type() == rt::Type::Logical && a[2].value.asLogical();
       return Value::logical(list ? fnSetOutput(a[0].value.asString(), *list, minimal) : false);
     }},
    {"FNSETPRNENV", 0, 0, [](std::vector<rt::CallArg>&) { return Value::logical(fnSetPrnEnv()); }},
    {"FNGETPRNDEV", 1, 1, [](std::vector<rt::CallArg>& a) { return Value::text(fnGetPrnDev(a[0].value.asString())); }},
    {"FNSETPRINTER", 1, 1, [](std::vector<rt::CallArg>& a) { return Value::logical(fnSetPrinter(a[0].value.asString())); }},
};

}  // namespace

}  // namespace run
