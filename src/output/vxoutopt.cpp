/*
 * Carries out the output manager's actions: printing, changing the layout with a re-run, and
 * passing the viewer's own actions on to it. The entry point closes an open text window first, so
 * edits are settled before an action touches the file. Printing and the re-run both compare the
 * text file with attributes remembered when it was last generated, and so notice edits made in
 * between. Most state passes through named settings such as opm_frx, out_frx and opm_file, which
 * the actions read and sometimes change for the steps that follow. Printer preparation, output
 * generation and saving under a name go through a replaceable set of services.
 */
#include "output/vxoutopt.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "output/common.h"
#include "output/printprep.h"
#include "output/vxmodrpt.h"
#include "output/vxoutmgr.h"
#include "output/vxrunrpt.h"
#include "output/vxsavfrm.h"
#include "platform/printers.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "reports/layout.h"
#include "shell/filer.h"
#include "shell/graphical.h"
#include "shell/msgsvc.h"
#include "shell/outerror.h"
#include "shell/paths.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace fs = std::filesystem;
using rt::Value;

namespace {

rt::Names& names() { return rt::current().names(); }
// Trimmed on both sides, so a setting that holds only blanks passes the empty() tests below as
// empty.
std::string text(std::string_view name) { return std::string(shell::text::trimAll(shell::textSetting(name))); }
std::string upper(std::string s) { return shell::text::upper(s); }
void set(std::string_view name, Value v) { shell::setSetting(name, std::move(v)); }
void status(const std::string& message) { shell::vxmessag(Value::text(message)); }

// Null when the name is unknown or holds a plain value, so callers must test the result. What
// comes back is a shared pointer to the variable's own array.
std::shared_ptr<rt::Array> arrayNamed(std::string_view name) {
  rt::Variable* v = names().find(name);
  return v && v->isArray() ? v->array : nullptr;
}

// The messages of these actions, with the texts the program ships.
constexpr const char* kNoFileToPrint = "Unable to locate file for prin";
constexpr const char* kFileChanged = "File has changed! Print withou";
constexpr const char* kOutputEdited = "Output File has been Edited, c";
constexpr const char* kRerun = "Re-run the  %C1% Report";
constexpr const char* kNotAttached = "The layout was saved but could";
// Each key is the opening of its text, cut after at most thirty characters, and the same key must
// be given to msgsvc later. The texts are registered before a question is put.
void verifyMessages() {
  shell::msgsvcverify(kNoFileToPrint, "OK", "Unable to locate file for printing: %C1%", "stop.bmp");
  shell::msgsvcverify(kFileChanged, "YN", "File has changed! Print without reprocessing?");
  shell::msgsvcverify(kOutputEdited, "YN", "Output File has been Edited, continue? (Re-running the output overwrites the edits.)");
  shell::msgsvcverify(kRerun, "YN", "Re-run the  %C1% Report?");
  shell::msgsvcverify(kNotAttached, "RC",
                      "The layout was saved but could not be attached to the request, whose row another user "
                      "holds; this run uses it as %C1%. Retry?");
}
// Accepts a logical, a text or a button number. " retry " and "Yes" count as yes, as do 4 and 6;
// 7, or any other text, is no.
bool yes(const Value& answer) {
  if (answer.type() == rt::Type::Logical) return answer.asLogical();
  if (answer.isText()) return upper(std::string(shell::text::trimAll(answer.asString()))) == "RETRY" ||
                              upper(std::string(shell::text::trimAll(answer.asString()))) == "YES";
  return answer.isNumeric() && (answer.asNumber() == 4 || answer.asNumber() == 6);
}
bool ask(const char* key, const std::string& values = {}) {
  verifyMessages();
  return yes(shell::msgsvc(Value::text(key), Value::text(values)));
}

// gcsendto goes back to "Screen" on every way out of a print.
struct SendtoScreen {
  ~SendtoScreen() { set("gcsendto", Value::text("Screen")); }
};

bool characterLayout() { return shell::numberSetting("gnrptpform") == 1; }
bool crossTab() { return shell::flagSetting("glxtab"); }

// The cross-tab's stripes of `frx` generated again; their count.
std::optional<int> stripes(const std::string& frx) {
  // The count goes in as 1 and is read back after the call, cut to a whole number and raised to at
  // least 1: 2.7 gives 2 and 0 gives 1. No generator, or one that reports failure, gives nullopt,
  // which callers must keep apart from a count.
  double count = 1;
  auto list = arrayNamed("gafrxlist");
  auto settings = arrayNamed("gapsettings");
  RunReportServices& run = runReportServices();
  if (!run.vxgenxtb || !run.vxgenxtb(list.get(), count, static_cast<int>(shell::numberSetting("gnxtabcol")),
                                     settings.get(), frx, characterLayout() ? "CHARACTER" : "GUI"))
    return std::nullopt;
  return std::max(1, static_cast<int>(count));
}

// The target is left at its default; callers set it where they need another.
rpt::ReportCommand layoutCommand(rpt::ReportCommand::Kind kind, const std::string& file) {
  rpt::ReportCommand c;
  c.kind = kind;
  c.layout = file;
  c.consoleEcho = false;
  return c;
}

}  // namespace

// ---- services ----

namespace {

OutputManagerServices defaultServices() {
  OutputManagerServices d;
  d.vxprprep = [](std::string& printer, std::string& setup, std::string& driver, std::string& device, int& copies,
                  int& first, int& last, rt::Array& settings, bool minimal, bool xtab) {
    return vxprprep(printer, setup, driver, device, copies, first, last, settings, minimal, xtab);
  };
  // Prefers a registered FNGENOUTPUT, which gets all ten arguments. Without it FNSETOUTPUT is
  // called with only the destination, the list and the minimal flag, so printer, copies and page
  // range do not reach it.
  d.fngenoutput = [](const std::string& sendto, const std::shared_ptr<CommandList>& commands, std::string& setup,
                     const std::string& driver, const std::string& device, int copies, int first, int last,
                     const std::shared_ptr<rt::Array>& settings, bool minimal) {
    const Value list = Value::object(std::make_shared<CommandListObject>(commands));
    if (const rt::FunctionInfo* f = rt::functions().find("FNGENOUTPUT")) {
      std::vector<rt::CallArg> a(10);
      a[0].value = Value::text(sendto), a[1].value = list, a[2].value = Value::text(setup);
      a[3].value = Value::text(driver), a[4].value = Value::text(device), a[5].value = Value::number(copies);
      a[6].value = Value::number(first), a[7].value = Value::number(last);
      // The function always gets an array, a fresh one of nine elements when there are no
      // settings.
      a[8].array = settings ? settings : std::make_shared<rt::Array>(9, 0);
      a[9].value = Value::logical(minimal);
      const Value ok = f->fn(a);
      // The function may have changed its setup argument, so a text value is handed back to the
      // caller.
      if (a[2].value.isText()) setup = a[2].value.asString();
      // Only a logical false counts as failure; a function that returns some other type is taken
      // to have succeeded.
      return ok.type() != rt::Type::Logical || ok.asLogical();
    }
    const Value ok = callRegistered("FNSETOUTPUT", {Value::text(sendto), list, Value::logical(minimal)});
    return ok.type() != rt::Type::Logical || ok.asLogical();
  };
  d.vxsavfrm = [](const std::string& file, const std::string& word, bool temporary, int limit) {
    return vxsavfrm(file, word, temporary, limit);
  };
  return d;
}

}  // namespace

// Built on first use and then shared, so a service replaced through this reference stays replaced
// until the reset.
OutputManagerServices& outputManagerServices() {
  static OutputManagerServices s = defaultServices();
  return s;
}

// Assigns into the same object, so references taken earlier stay valid and see the defaults again.
void resetOutputManagerServices() { outputManagerServices() = defaultServices(); }

// ---- the text file and its entry ----

std::optional<rt::Array> fileAttributes(const std::string& file) {
  // Gives name, size, date, time and the exact stamp, in elements 1 to 5. An empty name, or a path
  // that is not a regular file, gives nullopt.
  std::error_code ec;
  if (file.empty() || !fs::is_regular_file(file, ec)) return std::nullopt;
  const uintmax_t size = fs::file_size(file, ec);
  const auto stamp = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  // The file clock may count from another epoch than the system clock, so the stamp is converted
  // before it is split into local date and time.
  const auto sys = std::chrono::file_clock::to_sys(stamp);
  const std::time_t t = std::chrono::system_clock::to_time_t(sys);
  std::tm tm{};
  localtime_r(&t, &tm);
  char hms[16];
  std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  rt::Array a(5, 0);
  a.at(1) = Value::text(fs::path(file).filename().string());
  a.at(2) = Value::number(static_cast<double>(size));
  // The tm fields count years from 1900 and months from 0: 124, 2 and 5 become 5 March 2024.
  a.at(3) = Value::date(rt::julianFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday));
  a.at(4) = Value::text(hms);
  // The full modification time too: an edit saved within the same second and size is still an edit.
  a.at(5) = Value::number(static_cast<double>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(stamp.time_since_epoch()).count()));
  return a;
}

namespace {
// Values of different types are never the same, and neither are types not handled here, so a
// doubtful pair counts as a change.
bool same(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  if (a.isText()) return a.asString() == b.asString();
  if (a.isNumeric()) return a.asNumber() == b.asNumber();
  if (a.type() == rt::Type::Date) return a.julianDay() == b.julianDay();
  return false;
}
}  // namespace

// An unreadable file, or no usable remembered entry, counts as changed, so callers ask rather than
// overwrite or print silently.
bool fileChanged(const std::string& file) {
  const auto now = fileAttributes(file);
  if (!now) return true;
  auto was = arrayNamed("gafileattr");
  if (!was || was->size() < 4) return true;
  // The name in element 1 is not compared. An entry of four elements is checked on size, date and
  // time only; the exact stamp joins in when a fifth element was remembered.
  for (size_t i = 2; i <= std::min<size_t>(5, was->size()); ++i)
    if (!same(was->at(i), now->at(i))) return true;
  return false;
}

// Call this once the output has been written: it sets the state that fileChanged compares with. If
// the file cannot be read, the array is dimensioned but not filled.
void takeFileAttributes(const std::string& file) {
  auto attributes = fileAttributes(file);
  rt::Names& n = names();
  // Public, so that the entry is still there for later actions after this function returns.
  if (!n.exists("gafileattr")) n.declarePublic("gafileattr");
  rt::Array& a = n.dimension("gafileattr", 5);
  if (attributes) a = *attributes;
}

// ---- text printing ----

rpt::ReportCommand textPrintCommand(const std::string& file, const std::string& printer) {
  // An empty printer name is allowed; printTextFile then uses the default printer.
  rpt::ReportCommand c;
  c.kind = rpt::ReportCommand::Kind::TextPrint;
  c.layout = file;
  c.target = rpt::ReportCommand::Target::Printer;
  c.printer = printer;
  return c;
}

// With the default settings, out.txt gives "TYPE out.txt TO PRINT". The text serves as the print
// job's title and is not run as a command.
std::string textPrintDescription(const std::string& file) {
  return shell::textSetting("pg_prtcmd", "TYPE") + " " + file + " " + shell::textSetting("pg_prtparm", "TO PRINT");
}

bool printTextFile(const rpt::ReportCommand& command) {
  // Binary mode keeps line ends and control characters exactly as they are in the file, since the
  // bytes go to the printer raw.
  std::ifstream in(command.layout, std::ios::binary);
  if (!in) throw rt::Error(rt::err::FileNotFound, command.layout);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  plat::Printers& printers = plat::printers();
  std::string queue;
  if (!command.printer.empty())
    if (auto found = printers.find(command.printer)) queue = found->name;
  // Reached with an empty queue both when no printer was named and when the named one was not
  // found; the default printer takes over in either case.
  if (queue.empty()) queue = printers.defaultPrinter();
  if (queue.empty()) throw plat::PrinterError("no printer is installed");
  plat::JobOptions options;
  options.title = textPrintDescription(command.layout);
  // A count of 0 prints one copy, and 5000 is cut to 999.
  options.copies = std::clamp(command.copies, 1, 999);
  printers.printRaw(queue, bytes, options);
  return true;
}

// Remembers six print variables and sets five of them for plain text, for as long as the object
// lives.
TextPrintSettings::TextPrintSettings() {
  rt::Names& n = names();
  static const Value defaults[6] = {Value::text("BEFORE"), Value::number(0), Value::number(80),
                                    Value::number(0),      Value::logical(false), Value::number(66)};
  // Defaults and names are paired by index, so their order must agree. A missing variable is
  // created first, so there is always a value to save and put back.
  for (size_t i = 0; i < 6; ++i) {
    if (!n.exists(kNames[i])) {
      n.declarePublic(kNames[i]);
      n.assign(kNames[i], defaults[i]);
    }
    saved_[i] = n.value(kNames[i]);
  }
  // No page ejects, margins 0 and 255, no offset, no word wrap; the page length stays.
  n.assign("_PEJECT", Value::text("NONE"));
  n.assign("_LMARGIN", Value::number(0));
  n.assign("_RMARGIN", Value::number(255));
  n.assign("_PLOFFSET", Value::number(0));
  n.assign("_WRAP", Value::logical(false));
}

TextPrintSettings::~TextPrintSettings() {
  // Variables that the constructor had to create are not removed; they go back to their defaults.
  for (size_t i = 0; i < 6; ++i) names().assign(kNames[i], saved_[i]);
}

// ---- the actions ----

std::string vxoutopt::getprompt() { return printerPrompt(characterLayout()) ? " PROMPT" : ""; }

// Returns false only when printer preparation or cross-tab generation fails. A missing text file
// and a declined question return true, though nothing was printed.
bool vxoutopt::printit() {
  SendtoScreen screen;
  set("gcsendto", Value::text("Printer"));
  const std::string prompt = getprompt();
  const std::string file = text("opm_file");
  bool noReprocess = shell::flagSetting("glnoreprocess");

  // An edited text file is printed as it is, or not at all.
  if (!noReprocess && characterLayout()) {
    if (!fileAttributes(file)) {
      verifyMessages();
      shell::msgsvc(Value::text(kNoFileToPrint), Value::text(file));
      return true;
    }
    // Yes prints the edited file instead of generating the output again. The setting is changed
    // along with the local flag, so code that reads glnoreprocess later sees the choice too.
    if (fileChanged(file)) {
      if (!ask(kFileChanged)) return true;
      noReprocess = true;
      set("glnoreprocess", Value::logical(true));
    }
  }

  std::string printer, setup, driver, device;
  // Only a character layout goes through vxprprep; for a graphical one these starting values reach
  // fngenoutput unchanged.
  int copies = 1, first = 1, last = 32767;
  auto settings = arrayNamed("gapsettings");
  if (!settings) settings = std::make_shared<rt::Array>(9, 0);
  if (characterLayout()) {
    OutputManagerServices& s = outputManagerServices();
    // Fills in the printer, copies and page range. A refusal stops here, before anything is
    // generated.
    if (!s.vxprprep(printer, setup, driver, device, copies, first, last, *settings, noReprocess, crossTab()))
      return false;
  }

  std::shared_ptr<CommandList> list;
  std::optional<TextPrintSettings> textSettings;
  if (noReprocess) {
    status("Printing Output...");
    list = std::make_shared<CommandList>(1, textPrintCommand(file, printer));
    // The plain-text print variables hold from here until the reset after fngenoutput.
    textSettings.emplace();
  } else {
    // A variable that is missing, is an array or holds no command list leads to an empty list, so
    // the pointer is never null further down.
    const rt::Variable* v = names().find("gaprtcmd");
    list = v && !v->isArray() ? CommandListObject::of(v->value) : nullptr;
    if (!list) list = std::make_shared<CommandList>();
    if (!crossTab()) {
      status(upper(text("out_type")).starts_with("REPORT") ? "Generating Report..." : "Generating Labels...");
    } else {
      status("Creating the report form");
      rt::Session& session = rt::session();
      // Generating the stripes may select another work area; the report must run in the one chosen
      // now.
      const int area = session.selected();
      const std::string frx = shell::Addfrxpath(text("opm_frx"));
      const auto count = stripes(frx);
      if (!count) return false;
      // Collected apart and then moved over the old contents, so the stripes replace earlier
      // commands instead of following them.
      CommandList commands;
      for (int n = 1; n <= *count; ++n) {
        rpt::ReportCommand c = layoutCommand(rpt::ReportCommand::Kind::Report, stripeFile(frx, n));
        c.target = rpt::ReportCommand::Target::Printer;
        // With three stripes, only the first command carries the prompt, so the printer dialog is
        // not requested for each stripe.
        c.printerPrompt = n == 1 && !prompt.empty();
        commands.push_back(std::move(c));
      }
      *list = std::move(commands);
      session.select(area);
      status("Generating Report...");
    }
  }

  OutputManagerServices& s = outputManagerServices();
  try {
    s.fngenoutput("Printer", list, setup, driver, device, copies, first, last, settings, noReprocess);
  } catch (...) {
    // The print variables are put back before the status line is reset, the same order as after a
    // normal print.
    textSettings.reset();
    status("#RESET");
    throw;
  }
  textSettings.reset();
  status("#RESET");
  return true;
}

// Edits the layout and, if it changed, stores it where the request will find it and generates the
// output again. The stages depend on each other through opm_frx, which must name the right layout
// when the re-run starts.
void vxoutopt::modifylayout(const std::optional<rpt::ReportCommand>& preview, const std::optional<rpt::ReportCommand>&) {
  OutputViewer* viewer = OutputViewer::current();
  struct Redraw {
    OutputViewer* viewer;
    // Runs on every way out, exceptions included, so the bar never stays disabled or hidden behind
    // a hint. Without a viewer it does nothing.
    ~Redraw() {
      if (!viewer) return;
      viewer->window().setHint("");
      viewer->window().setButtonsEnabled(true);
    }
  } redraw{viewer};

  const bool graphical = shell::fngui(text("out_style"), text("out_frx"));
  // The run's own cross-tab flag, taken before the designer sets its sample values.
  const bool xtab = crossTab();
  if (!graphical) status("Loading character layout editor...");
  std::string temporary;
  // An isolated run prints from a temporary copy, but the editor must open the request's own
  // layout. The copy's name is kept to restore opm_frx when nothing is re-run, and a non-empty
  // name marks the isolated case further down.
  if (shell::flagSetting("glisolated")) {
    temporary = text("opm_frx");
    set("opm_frx", Value::text(shell::Addfrxpath(text("out_frx"))));
  }
  const std::string edited = shell::Addfrxpath(text("opm_frx"));
  bool changed = false;
  try {
    changed = vxmodrpt(edited, !graphical);
  } catch (const rt::Error& e) {
    if (!temporary.empty()) set("opm_frx", Value::text(temporary));
    // Only this error is reported and ends the action quietly; the rest go on to the caller. The
    // setting is restored first in both cases.
    if (e.number() != kInvalidDosShell) throw;
    shell::rq_error(e.message());
    return;
  }

  const std::string file = text("opm_file");
  // fileChanged also says yes for a missing file, so the file must be readable before a difference
  // counts as an edit by the user.
  const bool outputEdited = !file.empty() && fileAttributes(file) && fileChanged(file);
  if (!changed || (outputEdited && !ask(kOutputEdited))) {
    if (!temporary.empty()) set("opm_frx", Value::text(temporary));
    return;
  }

  // Save the change.
  if (text("out_frx").empty()) {
    const std::string word = upper(text("out_type")).starts_with("LAB") ? "Labels" : "Report";
    const std::string name(shell::text::trimAll(outputManagerServices().vxsavfrm(edited, word, true, xtab ? 7 : 8)));
    // No name means the layout was not saved, so the request stays as it was and nothing is
    // re-run.
    if (name.empty()) return;
    set("out_frx", Value::text(name));
    // The request's row takes the name; the running request keeps its row locked.
    if (rt::WorkArea* requests = rt::session().find("Rpt_Rqst"); requests && !requests->eof()) {
      // Tries again until the row is locked or the user gives up. Without the lock the row is left
      // alone, while this run still uses the new name through the out_frx setting.
      bool locked = lockRow(*requests);
      while (!locked && ask(kNotAttached, name)) locked = lockRow(*requests);
      if (locked) requests->replace("out_frx", Value::text(name));
    }
    // If the layout was saved as another file than the one edited, the run's names must follow it,
    // or the re-run would print the old file.
    if (fs::path(shell::Addfrxpath(name)) != fs::path(edited)) {
      set("opm_frx", Value::text(name));
      set("ed_frxname", Value::text(shell::Addfrxpath(name)));
      set("realfrx", Value::text(shell::Addfrxpath(name)));
    }
  } else if (!temporary.empty()) {
    // The run prints an isolated copy: its character records come from the edited layout.
    std::string copy = shell::Addfrxpath(temporary);
    // "TMP1" becomes "TMP1.FRX", while "tmp1.frx" stays as it is because the test ignores case.
    if (!upper(copy).ends_with(".FRX")) copy += ".FRX";
    set("opm_frx", Value::text(copy));
    rpt::Layout::open(edited).platformCopy("DOS").save(copy);
  } else if (const std::string real = text("realfrx");
             !real.empty() && fs::absolute(edited) != fs::absolute(shell::Addfrxpath(real))) {
    // The run's working copy was edited: the request's own layout takes the change, memo file and all.
    shell::vxfiler("COPY", edited, shell::Addfrxpath(real));
  }

  // Run the output again.
  rt::Session& session = rt::session();
  // With no table in use the count is 0, so the re-run needs no confirmation.
  const double records = session.current().used() ? static_cast<double>(session.current().table().recordCount()) : 0;
  const std::string type = upper(text("out_type")).starts_with("REPORT") ? "Report" : "Labels";
  // 499 records run at once and 500 bring the question, unless this is a preview. Declining skips
  // only the re-run; the layout saved above stays saved.
  if (!(records < 500 || preview || ask(kRerun, type))) return;
  if (viewer) viewer->window().closeOutput();
  const std::string outputType = text("out_type");
  status("Generating " + outputType + "...");
  // The gauge is left out for a preview and for a graphical layout sent to the screen.
  const bool gauge = shell::flagSetting("pg_frxthrm") && upper(text("run_opt")) != "PREVIEW" &&
                     !(graphical && upper(text("out_sendto")).starts_with("SCREEN"));
  if (gauge) shell::vxthermo("CREATE", Value::text(shell::textSetting("pg_frxmsg1")),
                             Value::text(shell::textSetting("pg_frxmsg2", "Generating Report output...")));
  // Works on its own copy of the command. With no output file the result goes to the printer.
  auto toFile = [&](rpt::ReportCommand c) {
    c.target = file.empty() ? rpt::ReportCommand::Target::Printer : rpt::ReportCommand::Target::File;
    c.file = file;
    c.summary = upper(text("rq_detsum")) == "SUMMARY";
    return c;
  };
  try {
    if (type == "Report" && !xtab) {
      vxdorepo(preview ? *preview : toFile(layoutCommand(rpt::ReportCommand::Kind::Report, shell::Addfrxpath(text("opm_frx")))));
    } else if (type == "Report") {
      status("Creating the report form");
      const int area = session.selected();
      const std::string frx = shell::Addfrxpath(text("opm_frx"));
      // If the stripes cannot be generated, no report runs, and control goes on to the closing
      // steps below.
      if (stripes(frx)) {
        session.select(area);
        status("Generating Cross-Tab Report...");
        rpt::ReportCommand first = layoutCommand(rpt::ReportCommand::Kind::Report, stripeFile(frx, 1));
        // For a cross-tab, the preview command passed in only decides the target; the command
        // itself is built here, on the first stripe.
        if (preview) {
          first.target = rpt::ReportCommand::Target::Preview;
          first.previewPrintPrompt = shell::flagSetting("pg_promptpreview", true);
        } else {
          first = toFile(first);
          // toFile may have switched the summary on from rq_detsum; a cross-tab runs without it.
          first.summary = false;
        }
        vxdorepo(first);
        shell::vxfiler("DELETE", stripeFile(frx, 1));
      }
    } else {
      vxdorepo(preview ? *preview : toFile(layoutCommand(rpt::ReportCommand::Kind::Label, shell::Addfrxpath(text("out_frx")))));
    }
  } catch (const rt::Error& e) {
    // The gauge goes before the error is shown or passed on, so it does not stay on the screen.
    if (gauge) shell::vxthermo("DESTROY");
    // With pg_erhandl off the error goes to the caller. Otherwise it is shown, and the closing
    // steps below still run.
    if (!shell::flagSetting("pg_erhandl", true)) throw;
    shell::rq_error(e.message(), "was encountered during the " + outputType + ".", outputType + " Cancelled!");
  }
  if (gauge) shell::vxthermo("DESTROY");
  // The file is new now; without fresh attributes, the next print would take the re-run itself for
  // an edit by the user.
  if (!file.empty()) takeFileAttributes(file);
  status("#RESET");
  if (!file.empty() && viewer) viewer->display();
}

// Names are matched without regard to case or outer blanks, so " print " works. An unknown name
// does nothing but move the focus, and the viewer's own actions are skipped when no viewer is
// open.
void vxoutopt::action(std::string_view nameArg, const std::optional<rpt::ReportCommand>& preview,
                      const std::optional<rpt::ReportCommand>& print) {
  const std::string name = upper(std::string(shell::text::trimAll(nameArg)));
  OutputViewer* viewer = OutputViewer::current();
  // If the user keeps the text open, or saving it fails, the whole action is dropped and the focus
  // stays where it is.
  if (viewer && viewer->window().textOpen() && !viewer->window().closeText()) return;
  vxoutopt actions;
  if (name == "PRINT") {
    actions.printit();
  } else if (name == "MODIFY LAYOUT") {
    actions.modifylayout(preview, print);
  } else if (viewer && name == "DONE") {
    viewer->done();
  } else if (viewer && (name == "EDIT" || name == "SCROLL")) {
    // SCROLL takes the same path as EDIT, with the text read-only.
    viewer->edit(name == "EDIT");
  } else if (viewer && name == "COPY TO DISK") {
    viewer->copyToDisk();
  } else if (viewer && name == "ZOOM") {
    viewer->zoom();
  }
  // "25 LINES", "43 LINES" and "50 LINES" switch a text-mode screen, which this program does not have.
  if (viewer) viewer->window().focusButton(kCloseButton);
}

}  // namespace output
