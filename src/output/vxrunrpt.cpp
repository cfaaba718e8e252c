// vxrunrpt: the report and label output commands of a run, the printer-prompt rule, the printer tags of a
// layout and the repair of a layout's data environment.

#include "output/vxrunrpt.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "layout/genvalues.h"
#include "layout/printertags.h"
#include "layout/vxgenxtb.h"
#include "output/common.h"
#include "output/vxoutgui.h"
#include "output/vxsavfrm.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/clocktext.h"
#include "shell/filer.h"
#include "shell/handlers.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace fs = std::filesystem;
using rpt::ReportCommand;
using shell::text::trimAll;
using shell::text::upper;

namespace {

rt::Names& names() { return rt::current().names(); }

constexpr const char* kNoScreenKey = "A preview needs a screen";
constexpr const char* kNoScreenText =
    "A preview needs a screen, and this run has none: nothing was shown. Send the request to a file instead.";
std::string setting(std::string_view name) { return std::string(trimAll(shell::textSetting(name))); }
// Ignores case and outer blanks of the text, so "Label" matches a stored type "Labels-...".
bool begins(std::string_view text, std::string_view word) { return upper(trimAll(text)).rfind(upper(word), 0) == 0; }
bool same(std::string_view a, std::string_view b) { return upper(trimAll(a)) == upper(trimAll(b)); }

// The command-table row's action and its noprtprmpt flag.
struct BatchRow {
  std::string action;
  bool noPrompt = false;
};
// Reads the current row of VX_Batch. With the table absent, closed or at its end, or without the
// fields, the action is empty and noPrompt false, which callers treat as an ordinary run.
BatchRow batchRow() {
  BatchRow row;
  if (rt::WorkArea* batch = rt::session().find("VX_Batch"); batch && batch->used() && !batch->eof()) {
    if (batch->table().fieldIndex("action") >= 0) row.action = upper(trimmed(batch->get("action")));
    if (batch->table().fieldIndex("noprtprmpt") >= 0) {
      rt::Value v = batch->get("noprtprmpt");
      row.noPrompt = v.type() == rt::Type::Logical && v.asLogical();
    }
  }
  return row;
}

// The pointer belongs to the variable and is good only while that variable keeps its array. A
// missing name or a plain value gives null.
const rt::Array* arrayOf(std::string_view name) {
  const rt::Variable* v = names().find(name);
  return v && v->isArray() ? v->array.get() : nullptr;
}

// gaoutstr as the run's print-command list: the list it holds, or a new one put in its place.
std::shared_ptr<CommandList> printList() {
  rt::Variable* v = names().find("gaoutstr");
  // An existing list is reused, so everyone already holding it sees the commands that vxrunrpt
  // puts in later.
  if (v && !v->isArray())
    if (auto list = CommandListObject::of(v->value)) return list;
  auto list = std::make_shared<CommandList>();
  const rt::Value object = rt::Value::object(std::make_shared<CommandListObject>(list));
  if (v) {
    // The variable held an array or a foreign value. The array is dropped so that the name reads
    // as a single object from now on.
    v->array.reset();
    v->value = object;
  } else {
    shell::setSetting("gaoutstr", object);
  }
  return list;
}

// A registered FNSETOUTPUT takes over the output and gets the destination and the shared command
// list; otherwise the commands are played directly.
bool defaultFnsetoutput(const std::string& sendto, const std::shared_ptr<CommandList>& commands) {
  if (const rt::FunctionInfo* stage = rt::functions().find("FNSETOUTPUT")) {
    std::vector<rt::CallArg> args(2);
    args[0].value = rt::Value::text(sendto);
    args[1].value = rt::Value::object(std::make_shared<CommandListObject>(commands));
    rt::Value r = stage->fn(args);
    // Only a logical false counts as failure; a function that returns another type has succeeded.
    return r.type() != rt::Type::Logical || r.asLogical();
  }
  return playCommands(*commands);
}

// The steps vxrunrpt reaches through a table and not directly, so that each can be replaced on its
// own.
RunReportServices defaults() {
  RunReportServices s;
  s.stufftags = stufftags;
  s.vxgenxtb = [](const rt::Array* list, double& stripes, int columns, const rt::Array* settings,
                  const std::string& layout, const std::string& platform) {
    return layout::vxgenxtb(list, stripes, columns, settings, layout, false, platform);
  };
  s.fnsetoutput = defaultFnsetoutput;
  s.vxoutgui = [](const ReportCommand& preview, const std::shared_ptr<CommandList>& commands,
                  const std::string& choice, const std::string& layout, const rt::Value& settings, int stripes) {
    vxoutgui(preview, commands, choice, layout, settings, stripes);
  };
  s.runError = [](int number, const std::string& message) { shell::vxerroru(number, message, "VXRUNRPT", 0); };
  return s;
}

}  // namespace

// Built on first use and shared by all callers, so a replaced service stays in force until
// resetRunReportServices. The reference stays valid across a reset, because only the contents are
// assigned.
RunReportServices& runReportServices() {
  static RunReportServices services = defaults();
  return services;
}
void resetRunReportServices() { runReportServices() = defaults(); }

bool stufftags(const std::string& layout) {
  rt::Value r = layout::vxwinprn(layout::k_stufftags, rt::Value::text(layout));
  // An answer that is not logical counts as failure, and vxrunrpt then stops before any output.
  return r.type() == rt::Type::Logical && r.asLogical();
}

// The tests run from strongest to weakest. A batch row whose action starts with "RUN" decides
// alone through noprtprmpt, whatever the dialog settings say; without one, every setting that
// applies must allow the prompt.
bool printerPrompt(bool characterLayout, bool macintosh) {
  if (characterLayout && macintosh) return false;
  const BatchRow row = batchRow();
  if (row.action.rfind("RUN", 0) == 0) return !row.noPrompt;
  // An extra condition for character layouts: they need pg_cprndlg as well as the settings tested
  // next.
  if (characterLayout && !shell::flagSetting("pg_cprndlg")) return false;
  if (shell::flagSetting("vx_ddeexec") || !shell::flagSetting("pg_wprndlg") || !shell::flagSetting("out_prndlg"))
    return false;
  return true;
}

std::string stripeFile(const std::string& layout, int n) { return layout::stripeFile(layout, n); }

// The name is fixed and has no extension, so successive captures in one folder use the same path.
// The error code keeps a missing temporary folder from throwing.
std::string pdfCaptureFile() {
  std::error_code ec;
  const std::string folder = shell::textSetting("vx_tempdir", fs::temp_directory_path(ec).string());
  return (fs::path(folder) / "vxpdf").string();
}

// Prepares the rq_ and rpt_ values and the layout, then takes the one branch that fits type,
// destination, layout kind and cross-tab. An option other than RUN or PREVIEW does nothing and
// answers true.
bool vxrunrpt(std::string_view runOptionArg) {
  const std::string option = upper(trimAll(runOptionArg));
  if (option != "RUN" && option != "PREVIEW") return true;
  RunReportServices& services = runReportServices();
  rt::Session& session = rt::session();
  const int former = session.selected();

  // Preparation.
  const std::string sendto = setting("out_sendto"), type = setting("out_type");
  const bool report = begins(type, "Report"), label = begins(type, "Label");
  // The work file is one file name in the output folder, whatever the request is called.
  const std::string workFile = shell::AddOutPath(fileComponent(setting("rq_file"), "output"));
  // Only a real run to a file writes to lctmpoutfile. A preview of the same request uses the work
  // file.
  shell::setSetting("rq_toclause", rt::Value::text(same(sendto, "File") && option != "PREVIEW"
                                                       ? setting("lctmpoutfile")
                                                       : workFile));
  // For a report anything but "Detail" means summary, an empty value and "NO ZERO" included.
  // Labels get an empty text, which makes the summary flag below false.
  shell::setSetting("rq_detsum", rt::Value::text(report && !same(shell::textSetting("out_detsum"), "Detail") ? "Summary" : ""));
  if (report) {
    std::string name = setting("rq_name");
    // On the server the title takes the request name from the batch row, when there is one, in
    // place of rq_name.
    if (shell::flagSetting("vx_server"))
      if (rt::WorkArea* batch = session.find("VX_Batch");
          batch && batch->used() && !batch->eof() && batch->table().fieldIndex("request") >= 0)
        name = trimmed(batch->get("request"));
    shell::setSetting("rpt_name", rt::Value::text(layout::gen::proper(shell::textSetting("lb_request", "Request")) + ": " + name));
    shell::setSetting("rpt_desc", rt::Value::text(shell::textSetting("rq_desc")));
    shell::setSetting("rpt_date", rt::evaluate("DATE()"));
    shell::setSetting("rpt_time", rt::Value::text(shell::rq_ampm()));
    shell::setSetting("flt_label", rt::Value::text(shell::textSetting("pg_fltlbl")));
  }
  const std::string layoutFile = setting("ed_frxname");
  const bool graphical = shell::numberSetting("gnrptpform") == 2;
  const bool xtab = shell::flagSetting("glxtab");
  bool ok = true;
  // Cross-tabs are left out because their stripes do not exist yet; their branches call stufftags
  // on the stripe files once these are made.
  if (graphical && !xtab) ok = services.stufftags(layoutFile);
  // The repair comes after the tags and is skipped when they failed.
  if (ok && graphical) Fix60FRX(layoutFile);
  const bool prompt = printerPrompt(!graphical);
  // A run sent to the screen counts as a preview too, so it takes the preview branches below
  // although the option is RUN.
  const bool preview = option == "PREVIEW" || same(sendto, "Screen");
  shell::setSetting("gcsendto", rt::Value::text(preview ? "Screen" : "Printer"));
  // A missing setting means the preview may offer printing; it is written before the flag is read.
  if (!names().exists("pg_promptpreview")) shell::setSetting("pg_promptpreview", rt::Value::logical(true));
  const bool previewPrompt = shell::flagSetting("pg_promptpreview");
  const bool pdf = batchRow().action.find("PDF") != std::string::npos;
  const bool summary = !setting("rq_detsum").empty();

  // The clean-up runs however the commands end.
  struct CleanUp {
    std::function<void()> run;
    ~CleanUp() { run(); }
  } cleanUp{[&] {
    // The calls taking an error code do not throw. That matters in a destructor, where an escaping
    // exception ends the program.
    std::error_code ec;
    if (same(sendto, "Screen") && fs::exists(workFile, ec)) fs::remove(workFile, ec);
    // The layout is deleted only when out_frx is empty, so a custom layout survives the run.
    if (!same(sendto, "VANTORIS") && setting("out_frx").empty() && !layoutFile.empty())
      shell::vxfiler("DELETE", layoutFile);
    if (xtab)
      for (int n = 1, count = static_cast<int>(shell::numberSetting("gnnooffrxs")); n <= count && n <= 26; ++n)
        shell::vxfiler("DELETE", stripeFile(layoutFile, n));
    if (former > 0) session.select(former);
  }};
  if (!ok) return false;

  // The commands.
  auto command = [&](ReportCommand::Kind kind, const std::string& variable, const std::string& file, bool sum) {
    ReportCommand c;
    c.kind = kind;
    c.layoutVariable = variable;
    c.layout = file;
    c.summary = sum;
    return c;
  };
  // Works on a copy, as toPdf and asPreview do, so one base command can yield both a preview and
  // its printing counterpart.
  auto toPrinter = [](ReportCommand c, bool dialog) {
    c.target = ReportCommand::Target::Printer;
    c.printerPrompt = dialog;
    c.consoleEcho = false;
    return c;
  };
  auto toPdf = [](ReportCommand c) {
    c.target = ReportCommand::Target::File;
    c.file = pdfCaptureFile();
    c.consoleEcho = false;
    return c;
  };
  auto asPreview = [&](ReportCommand c) {
    c.target = ReportCommand::Target::Preview;
    c.previewPrintPrompt = previewPrompt;
    return c;
  };
  // The output loop waits for someone to close the preview; without a screen nobody can.
  auto previewable = [] {
    if (rt::current().get<PreviewScreen>().present) return true;
    shell::msgsvcverify(kNoScreenKey, "OK", kNoScreenText, "stop.bmp");
    shell::msgsvc(rt::Value::text(kNoScreenKey));
    return false;
  };
  const std::shared_ptr<CommandList> list = printList();
  // Replaces the contents of the shared list instead of the pointer, so gaoutstr shows the same
  // commands that are handed to the output step.
  auto start = [&](const std::string& to, std::vector<ReportCommand> commands) {
    *list = std::move(commands);
    return services.fnsetoutput(to, list);
  };
  auto status = [](const char* text) { shell::vxmessag(rt::Value::text(text)); };
  // Makes the cross-tab result the current work area before its reports run. Without that alias
  // the selection stays as it is; the clean-up returns to the former area.
  auto selectResult = [&] {
    if (rt::WorkArea* a = session.find(setting("gcxtbalias"))) session.select(a->number());
  };
  // Passed on only when gapsettings is a single value. An array gives an undefined value here and
  // reaches vxgenxtb through arrayOf instead.
  const rt::Value settings = [] {
    const rt::Variable* v = names().find("gapsettings");
    return v && !v->isArray() ? v->value : rt::Value();
  }();
  // The count goes in and comes back through the same variable, and is stored even when the
  // generation fails, so the clean-up works with the current number.
  auto stripes = [&](const char* platform) {
    double count = shell::numberSetting("gnnooffrxs");
    const bool made = services.vxgenxtb(arrayOf("gafrxlist"), count, static_cast<int>(shell::numberSetting("gnxtabcol")),
                                        arrayOf("gapsettings"), layoutFile, platform);
    shell::setSetting("gnnooffrxs", rt::Value::number(count));
    return made;
  };
  const ReportCommand::Kind reportKind = ReportCommand::Kind::Report, labelKind = ReportCommand::Kind::Label;

  // Previews are tested first because a run to the screen also has the option RUN; the RUN
  // branches further down therefore see only other destinations, except for character cross-tabs.
  if (report && preview && graphical && !xtab) {  // 1
    const ReportCommand byName = command(reportKind, "ed_frxname", "", summary);
    // A PDF capture writes to a file, so it comes before the test for a screen and also works
    // without one.
    if (pdf) {
      start(sendto, {toPdf(byName)});
    } else if (!previewable()) {
      ok = false;
    } else {
      *list = {toPrinter(byName, prompt)};
      services.vxoutgui(asPreview(byName), list, "D", layoutFile, settings, 0);
    }
  } else if (report && preview && graphical && xtab) {  // 2
    const std::string first = stripeFile(layoutFile, 1);
    // Both commands of this branch find their layout through this variable, so it must name the
    // first stripe before they are used.
    shell::setSetting("tmp_frxname", rt::Value::text(first));
    if (!previewable()) {
      ok = false;
    } else if (stripes("GUI") && services.stufftags(first)) {
      const ReportCommand byName = command(reportKind, "tmp_frxname", "", false);
      *list = {toPrinter(byName, false)};
      services.vxoutgui(asPreview(byName), list, "D", layoutFile, settings,
                        static_cast<int>(shell::numberSetting("gnnooffrxs")));
    }
  } else if (report && preview && !graphical && !xtab) {  // 3
    status("Generating Report Output...");
    // Uses "Screen" and not sendto, since a PREVIEW can come from a request whose destination is a
    // file or printer.
    start("Screen", {toPrinter(command(reportKind, "ed_frxname", "", summary), false)});
  } else if (report && option == "PREVIEW" && !graphical && xtab) {  // 4
    if (stripes("CHARACTER")) {
      status("Generating Cross-Tab Report Output...");
      const ReportCommand first = command(reportKind, "", stripeFile(layoutFile, 1), false);
      selectResult();
      start("Screen", {pdf ? toPdf(first) : toPrinter(first, false)});
    }
  } else if (report && option == "RUN" && graphical && !xtab) {  // 5
    status("Generating Report Output...");
    const ReportCommand byName = command(reportKind, "ed_frxname", "", summary);
    start(sendto, {pdf ? toPdf(byName) : toPrinter(byName, prompt)});
  } else if (report && option == "RUN" && graphical && xtab) {  // 6
    if (!stripes("GUI")) return false;
    status("Generating Cross-Tab Report Output...");
    const int count = static_cast<int>(shell::numberSetting("gnnooffrxs"));
    std::vector<ReportCommand> commands;
    // One command per stripe, all played together after the loop: a count of 3 gives stripes 1, 2
    // and 3 in that order. A stripe whose tags fail ends the run before anything is output.
    for (int n = 1; n <= count; ++n) {
      const std::string stripe = stripeFile(layoutFile, n);
      shell::setSetting("tmp_frxname", rt::Value::text(stripe));
      if (!services.stufftags(stripe)) return false;
      // Names the file directly. The commands run after the loop, when tmp_frxname holds the last
      // stripe, so commands going through the variable would all print that one.
      const ReportCommand byFile = command(reportKind, "", stripe, false);
      commands.push_back(pdf ? toPdf(byFile) : toPrinter(byFile, prompt));
    }
    selectResult();
    start(sendto, std::move(commands));
  } else if (report && option == "RUN" && !graphical && !xtab) {  // 7
    status("Generating Report Output...");
    start(sendto, {toPrinter(command(reportKind, "ed_frxname", "", summary), prompt)});
  } else if (report && option == "RUN" && xtab) {  // 8
    services.runError(kCrossTabCharacterError, "Character is not a supported platform for Cross-tabs.");
  } else if (label && preview && graphical) {  // 9
    if (!previewable()) return false;
    const ReportCommand byName = command(labelKind, "ed_frxname", "", false);
    *list = {toPrinter(byName, prompt)};
    services.vxoutgui(asPreview(byName), list, "D", layoutFile, settings, 0);
  } else if (label && preview) {  // 10
    services.runError(kUnsupportedPlatformError, "Unsupported platform");
  } else if (label && option == "RUN") {  // 11, 12
    status(graphical ? "Generating Labels..." : "Generating Report Output...");
    start(sendto, {toPrinter(command(labelKind, "ed_frxname", "", false), prompt)});
  }
  return ok;
}

// ---- Fix60FRX ----

void Fix60FRX(const std::string& file) {
  std::error_code ec;
  if (file.empty() || !fs::exists(file, ec)) return;
  rt::Session& s = rt::session();
  const int former = s.selected();
  rt::UseOptions o;
  // Area 0 asks for a free work area, and again allows the file to be open elsewhere, so the
  // caller's tables are not displaced.
  o.area = 0;
  o.again = true;
  o.alias = "VXFix60";
  rt::WorkArea& area = s.use(file, o);
  struct Close {
    rt::Session& s;
    int area, former;
    // Closes before selecting the former area, on every way out, an exception included.
    ~Close() {
      s.close(area);
      if (former > 0) s.select(former);
    }
  } close{s, area.number(), former};
  for (area.goTop(); !area.eof(); area.skip()) {
    // Only the first row of this type is handled; the break at the end of the loop body leaves the
    // rest alone.
    if (area.get("objtype").asNumber() != 25) continue;
    std::string expr = area.get("expr").asString();
    const std::string trimmedExpr(shell::text::trimAll(expr));
    std::string fixed;
    // The length alone decides here: a trimmed text of exactly 25 characters is replaced as a
    // whole, whatever it says.
    if (shell::text::charCount(trimmedExpr) == 25) {
      fixed = "Name = \"Dataenvironment\"";
    } else {
      fixed = expr;
      // The search ignores case, so an existing entry in other spelling is not doubled. The added
      // text has two carriage returns and one line feed.
      if (upper(fixed).find("DATASOURCE") == std::string::npos) fixed += "\r\nDataSource=.NULL.\r";
      const auto count = [&fixed](char c) { return std::count(fixed.begin(), fixed.end(), c); };
      if (count('\n') != count('\r')) {
        // A line feed without its carriage return gets one; a pair already there stays a pair.
        std::string lines;
        for (size_t i = 0; i < fixed.size(); ++i) {
          // "a\nb\r\nc" has two line feeds and one carriage return and becomes "a\r\nb\r\nc". A
          // lone carriage return is kept as it is.
          if (fixed[i] == '\n' && (i == 0 || fixed[i - 1] != '\r')) lines += '\r';
          lines += fixed[i];
        }
        fixed = std::move(lines);
      }
    }
    // Writes only when the text really changed. If the row cannot be locked, the layout stays as
    // it was and no error is raised.
    if (fixed != expr && lockRow(area)) {
      area.replace("expr", rt::Value::memo(fixed));
      area.unlock(area.recno());
    }
    break;
  }
}

// ---- in the function registry, for the request run and user code ----

namespace {

// The static object registers the three names when the program starts, each taking exactly one
// argument.
const rt::FunctionRegistrar registrar{
    {"VXRUNRPT", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::logical(vxrunrpt(textOf(a[0].value))); }},
    {"STUFFTAGS", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::logical(stufftags(textOf(a[0].value))); }},
    {"FIX60FRX", 1, 1,
     [](std::vector<rt::CallArg>& a) {
       Fix60FRX(textOf(a[0].value));
       // Answers true even when there was nothing to repair, as Fix60FRX reports no result.
       return rt::Value::logical(true);
     }},
};

}  // namespace

}  // namespace output
