/*
 * Carries one request from its first check to its clean-up inside a single frame of private
 * variables. vxreqrun normalizes the option, pushes the frame and calls steps, whose numbered
 * stages hand data on through named values instead of arguments and reach the replaceable parts
 * through runStages(). A chart travels separately: PrepChart puts a request into a static slot
 * before an engine call, and buildChart takes it out once the query has succeeded. The value
 * run_layoutdone decides whether fnCleanup runs, on a normal return as well as on an exception.
 * The order of the steps matters, because later ones read names that earlier ones declare.
 */
#include "run/vxreqrun.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "output/vxsavfrm.h"
#include "output/vxxrep.h"
#include "query/fromlist.h"
#include "query/filter.h"
#include "query/joinlines.h"
#include "query/mailsender.h"
#include "query/runservices.h"
#include "query/vxreqpro.h"
#include "run/crosstab.h"
#include "run/layoutfiles.h"
#include "run/outputstep.h"
#include "run/printsettings.h"
#include "run/runvalues.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/script/script.h"
#include "runtime/session/session.h"
#include "shell/filer.h"
#include "shell/hooks.h"
#include "shell/msgsvc.h"
#include "shell/outputtypes.h"
#include "shell/paths.h"
#include "shell/runlog.h"
#include "shell/shellprocs.h"
#include "shell/sqlconmgr.h"
#include "shell/status.h"
#include "shell/values.h"
#include "shell/features.h"
#include "shell/vxbatch.h"

namespace run {
namespace {

namespace fs = std::filesystem;
using rt::Value;

rt::Names& names() { return rt::current().names(); }

// Callers pass 0 columns for a plain list: gapsettings is made with 9 and 0 and then indexed from
// 1 to 9.
void privArray(std::string_view name, size_t rows, size_t cols, const Value& fill) {
  // The private declaration comes before the sizing, so that the array belongs to this run's frame
  // and a caller's variable of the same name keeps its value.
  names().declarePrivate(name);
  names().dimension(name, rows, cols).fill(fill);
}
void assign(std::string_view name, Value v) { assignValue(name, std::move(v)); }

// The second argument carries the message's fill-ins, separated by "~". With the word "request" it
// becomes "Request~request", so %C1% is the capitalized form that can open a sentence.
void message(std::string_view key) {
  const std::string word = shell::textSetting("lb_request", "Request");
  std::string cap = lower(word);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold for non-ASCII letters.
  if (!cap.empty()) cap[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(cap[0])));
  shell::msgsvc(Value::text(std::string(key)), Value::text(cap + "~" + word));
}

// flt_ask may be an array with an entry per filter line or a single value. In an array, entries
// that are not logical count as not asked.
bool anyAsked() {
  auto a = arrayOf("flt_ask");
  if (!a) return flag("flt_ask");
  return std::any_of(a->items().begin(), a->items().end(),
                     [](const Value& v) { return v.type() == rt::Type::Logical && v.asLogical(); });
}

// Step 2: a table open under the request's name. A temporary cursor is closed; any other table, which
// may be the caller's, is left open and fails the run.
bool nameClashFree(const std::string& name) {
  // An unnamed request, or a name with no table open under it, cannot clash.
  rt::Session& s = rt::session();
  rt::WorkArea* w = name.empty() ? nullptr : s.find(name);
  if (!w || !w->used()) return true;
  try {
    const rt::Table& t = w->table();
    // A cursor is judged by its name and a table by its path. Lower-casing lets ".TMP" match as
    // well, anywhere in the text.
    const std::string file = lower(t.isCursor() ? t.name() : t.path());
    if (file.find(".tmp") != std::string::npos) {
      s.close(w->number());
      return true;
    }
  } catch (const rt::Error&) {
    // A table whose details cannot be read is treated as no clash, and the run goes on.
    return true;
  }
  message(" %C1%  name matches an open da");
  return false;
}

// Step 3: the hand-edited joins against the joins the join builder computes now.
bool joinsUnchanged() {
  if (!flag("rq_modjoin")) return true;
  rt::Session& s = rt::session();
  bool same = true;
  {
    // The inner block ends this scope before the message is shown and the settings are changed
    // further down.
    query::FromListScope scope;
    rt::WorkArea& cj = query::vxcjoins({"alias1", "alias2"});
    // The cursor is remembered by its area number, and the area is looked up again by that number
    // once the builders have run. Both ways out of the block go through closeCursor, which also
    // selects the request table again if it is open.
    const int area = cj.number();
    const auto closeCursor = [&] {
      s.close(area);
      if (s.find("Rpt_Rqst")) s.select("Rpt_Rqst");
    };
    query::vxbldflt();
    const int count = query::vxbuildf();
    // A count of -1 stops the check and fails the run without a message from here; rq_modjoin
    // stays set.
    if (count == -1) {
      closeCursor();
      return false;
    }
    query::vxbuildj(true, count, false);
    std::vector<std::pair<std::string, std::string>> computed, stored;
    rt::WorkArea& rows = s.area(area);
    for (uint32_t r = 1; r <= rows.table().recordCount(); ++r) {
      rows.goTo(r);
      // Both lists are trimmed and upper-cased, so padding and case do not count as a change.
      computed.emplace_back(upper(trim(rows.get("alias1").asString())),
                            upper(trim(rows.get("alias2").asString())));
    }
    const int n = static_cast<int>(number("join_count"));
    for (int i = 1; i <= n; ++i)
      stored.emplace_back(upper(trim(element("join_a1", i))), upper(trim(element("join_a2", i))));
    const auto in = [](const auto& list, const auto& pair) {
      return std::find(list.begin(), list.end(), pair) != list.end();
    };
    // The lists are compared as sets, in both directions. With stored A-B and B-C but computed A-B
    // alone, B-C is not found and the check fails; the second loop catches a join that was added
    // instead. Row order and duplicates make no difference, but the order within a pair does: A-B
    // is not B-A.
    for (const auto& p : stored) same = same && in(computed, p);
    for (const auto& p : computed) same = same && in(stored, p);
    closeCursor();
  }
  if (same) return true;
  message("One or more JOINs have been added");
  // The edited joins are given up here: while rq_modjoin stays false, this check passes at once.
  assign("rq_modjoin", Value::logical(false));
  shell::setSetting("ed_change", Value::logical(true));
  return false;
}

// Step 6: the printer and the nine print settings.
void printSettings() {
  const std::string noPrn = shell::textSetting("lb_noprn", "Not Defined");
  const std::string curPrn = shell::textSetting("lb_curprn", "<Default Printer>");
  std::string printer = text("out_printr");
  auto installed = arrayOf("rq_ptrarry");
  const auto isInstalled = [&](const std::string& name) {
    if (!installed) return false;
    return std::any_of(installed->items().begin(), installed->items().end(), [&](const Value& v) {
      return v.isText() && trim(v.asString()) == name;
    });
  };
  // A printer is usable when it is a real name, not one of the two placeholder labels, and appears
  // in the installed list rq_ptrarry.
  const bool usable = !trim(printer).empty() && !begins(printer, noPrn) && !begins(printer, curPrn) &&
                      isInstalled(trim(printer));
  // Any unusable value except the exact "Not Defined" label is settled again. With pf_userprn
  // "Laser" and the default labels, the installed list is searched for "Default (Laser)": if it is
  // there the printer becomes "<Default Printer>", otherwise "Not Defined". A blank pf_userprn
  // also gives "Not Defined".
  if (!usable && printer != noPrn) {
    const std::string user = trim(text("pf_userprn"));
    const std::string entry = shell::textSetting("lb_sdefprn", "Default (") + user +
                              shell::textSetting("lb_edefprn", ")");
    printer = !user.empty() && isInstalled(entry) ? curPrn : noPrn;
    assign("out_printr", Value::text(printer));
  }
  const bool xtab = flag("glxtab");
  privArray("gapsettings", 9, 0, Value::number(0));
  rt::Array& set = names().array("gapsettings");
  // Keeps the value's own type; a missing name or an array gives empty text instead of an error.
  const auto get = [](std::string_view name) {
    const rt::Variable* v = names().find(name);
    return v && !v->isArray() ? v->value : Value::text("");
  };
  // Slot 2 is the width and is filled apart from the others, because it applies to cross-tabs
  // alone; other requests get 0.
  set.at(2) = xtab ? get("out_width") : Value::number(0);
  static const char* const kOut[] = {"out_height", "out_cmpres", "out_lndscp", "out_pgsize", "out_offset",
                                     "out_tmargn", "out_bmargn", "out_eject"};
  static const char* const kPf[] = {"pf_height", "pf_cmpres", "pf_lndscp", "pf_pgsize", "pf_offset",
                                    "pf_tmargn", "pf_bmargn", "pf_eject"};
  // Uses the printer as settled above: "Not Defined" takes the pf_ settings, while a named or
  // default printer takes the request's own out_ settings.
  const bool fromRequest = !begins(printer, noPrn);
  // The index skips slot 2: i = 0 goes to slot 1 (height), i = 1 to slot 3 (cmpres), and i = 7 to
  // slot 9 (eject). The two name lists must therefore keep the same order.
  for (size_t i = 0; i < 8; ++i) set.at(i == 0 ? 1 : i + 2) = get(fromRequest ? kOut[i] : kPf[i]);
  const auto empty = [](const Value& v) {
    return v.isNull() || (v.isText() && trim(v.asString()).empty()) || (v.isNumeric() && v.asNumber() == 0);
  };
  // A cross-tab cannot keep a blank or null size: an empty height becomes 0 and an empty width
  // falls back to pf_width.
  if (xtab) {
    if (empty(set.at(1))) set.at(1) = Value::number(0);
    if (empty(set.at(2))) set.at(2) = get("pf_width");
  }
  priv("gnrptpform", Value::number(0));
  priv("glisolated", Value::logical(false));
}

// Step 7: the DDE service's rules. False refuses the run.
bool ddeRules() {
  // Outside the DDE service this step changes nothing. Both refusals come before any output value
  // is touched, and their reason is left in vx_ddefailmsg for the caller.
  if (!flag("vx_ddeexec")) return true;
  if (anyAsked()) {
    shell::setSetting("vx_ddefailmsg", Value::text("Cannot run Ask At Runtime requests!"));
    return false;
  }
  const std::string file = trim(text("gcdderfile"));
  if (!shell::isPlainFileName(file)) {
    shell::setSetting("vx_ddefailmsg", Value::text("The DDE file must be a plain file name!"));
    return false;
  }
  // The request's own output values are copied to dde_ names before they are overwritten.
  // dde_saved tells fnCleanup that there is something to put back.
  for (const char* n : {"out_type", "out_style", "out_file", "out_sendto"})
    priv(std::string("dde_") + n, Value::text(text(n)));
  priv("dde_saved", Value::logical(true));
  assign("out_type", Value::text(ddeOutputType(text("gcddertype"))));
  assign("out_style", Value::text(text("out_cstyle")));
  assign("out_file", Value::text(shell::AddOutPath(file)));
  assign("out_sendto", Value::text("File"));
  return true;
}

// Step 13: the placeholder image of a charted request.
void chartPlaceholder(const std::string& name) {
  const rt::Variable* g = names().find("cal_outgraph");
  if (!g || g->isArray() || !g->value.isNumeric()) return;
  // Named by the same rule as the chart image itself, with the placeholder's own extension.
  const fs::path file = fs::path(shell::requestChartFile(name)).replace_extension(".PNG");
  // The error_code form of remove is used so that a file that cannot be removed does not throw; a
  // missing file is the normal case.
  std::error_code ec;
  // A chart type other than 0 writes a one-byte file; type 0 removes the file from disk.
  if (g->value.asNumber() != 0) {
    std::ofstream(file, std::ios::binary) << "X";
  } else {
    fs::remove(file, ec);
  }
}

// The after-output step. The Output tab's "View file after output" is a fixed call: the file just written
// opens with the desktop's program, whatever the set allows, and its text is never run. Any other
// after-output code runs only when the set allows special processing (tested now, not when it was
// stored).
void afterOutputCode() {
  const std::string code = trim(text("out_aftout"));
  // Tested before pf_execute, because this action must work even where stored code is not allowed
  // to run.
  if (shell::isViewOutputAction(code)) {
    const std::string written = trim(text("lctmpoutfile"));
    if (!written.empty()) shell::fnViewOutput(written);
    return;
  }
  if (code.empty() || !flag("pf_execute")) return;
  // A registered VXEXECUT takes the code first; the restricted script runner is used when there is
  // none.
  if (const rt::FunctionInfo* f = rt::functions().find("VXEXECUT")) {
    std::vector<rt::CallArg> args(1);
    args[0].value = Value::text(code);
    f->fn(args);
    return;
  }
  // A script error is shown to the user and goes no further, so output already written still
  // counts as a successful run.
  try {
    rt::runRestricted(code, {}, "out_aftout");
  } catch (const rt::Error& e) {
    constexpr std::string_view kKey = "Execute Error";
    shell::msgsvcverify(kKey, "OK", "Error %C1% in the %C2% code: %C3%");
    shell::msgsvc(Value::text(std::string(kKey)),
                  Value::text(std::to_string(e.number()) + "~out_aftout~" + e.message()));
  }
}

// COUNT covers COUNT-RETURN too, since the comparison is by prefix. Plain "SQL" passes, because it
// does not begin with "SQL-SHOW".
bool mailableOption(std::string_view opt) {
  return !begins(opt, "COUNT") && !begins(opt, "SQL-SHOW") && !begins(opt, "FILTER STRING");
}

// The chart request PrepChart kept for this run, handed to the chart builder after the query.
std::shared_ptr<query::ChartRequest>& pendingChart() {
  // The slot lives as long as the process, not the run's frame. That is why PrepChart, a failed
  // engine pass and the end of vxreqrun each empty it: a chart left behind could be drawn for
  // another request.
  static std::shared_ptr<query::ChartRequest> chart;
  return chart;
}

// One engine call's chart: after the query, the chart builder gets it. Answers why no picture was saved,
// empty when it was (or when the request has no chart).
std::string buildChart() {
  // The request is taken out before the builder is called, so it is handed over at most once, even
  // if the builder throws.
  auto chart = pendingChart();
  pendingChart().reset();
  if (!chart || !query::runServices().vxbldchart) return {};
  return query::runServices().vxbldchart(*chart);
}

// A false answer can come from an early return or from the end. Returns before run_layoutdone is
// set skip fnCleanup; later ones go through it.
bool steps(std::string_view opt) {
  const std::string name = trim(text("rq_name"));
  // 1
  if (!names().exists("rq_email")) priv("rq_email", Value::text(""));
  // 2, 3
  if (!nameClashFree(name) || !joinsUnchanged()) return false;
  // 4: the busy status; the clean-up resets it.
  priv("run_started", Value::logical(true));
  // 5
  const std::string type = text("rq_reqtype");
  // Recognized by the configured label or by the plain prefix "Cross", so the test also holds
  // where the label has been changed.
  const bool xtab = begins(type, shell::textSetting("lb_xtab", "Cross-Tab")) || begins(type, "Cross");
  privArray("gaoutstr", 1, 0, Value::text(""));
  priv("glxtab", Value::logical(xtab));
  priv("gnnooffrxs", Value::number(1));
  priv("gnxtabcol", Value::number(0));
  privArray("gabrwflds", 8, 0, Value::text(""));
  privArray("gabrwhead", 1, 0, Value::text(""));
  privArray("gafrxlist", 1, 3, Value::text(""));
  priv("gcxtbalias", Value::text(name));
  // The process id keeps two processes running the same request apart: process 4711 with request
  // Sales gets kvx4711_Sales.dbf. fnCleanup deletes the file for cross-tabs.
  priv("gcxtbdbf", Value::text((fs::path(runTempFolder()) / ("kvx" + std::to_string(::getpid()) + "_" +
                                                              output::fileComponent(name, "_") + ".dbf")).string()));
  for (const char* n : {"gcpprint", "gcpsetup", "gcpdriver", "gcpdev", "gcpscode", "gcpecode"})
    priv(n, Value::text(""));
  priv("gnpcopies", Value::number(1));
  priv("gnpstart", Value::number(1));
  priv("gnpend", Value::number(32767));
  for (const char* n : {"ed_frxname", "ed_outdir", "realfrx", "lccurpform", "run_frxcopy"}) priv(n, Value::text(""));
  priv("run_genfrx", Value::logical(false));
  // 6
  printSettings();
  // 7
  if (!ddeRules()) return false;
  // 8
  if (begins(text("out_sendto"), "VANTORIS") && (begins(opt, "COUNT") || begins(opt, "SQL")))
    privArray("vantoris", 10, 0, Value::text(""));
  // 9
  if (text("out_type") == "Data-Array" && !name.empty()) {
    // Declared public, unlike the run's other values, because the array is the result and must
    // outlive the frame.
    names().declarePublic(name);
    names().dimension(name, 1);
  }
  // 10
  priv("rpt_head", Value::text(trim(text("heading"))));
  priv("run_name", Value::text(""));
  priv("run_onserver", Value::logical(false));
  priv("run_serverprint", Value::logical(false));
  priv("run_resultcursor", Value::text(""));
  privArray("arun_file", 1, 0, Value::text(""));
  privArray("arun_alias", 1, 0, Value::text(""));
  // 11
  bool ok = true;
  // A refusal does not return here. With ok false, the layout, query and output steps below are
  // skipped.
  if (flag("pf_svon") && (begins(opt, "RUN") || begins(opt, "COUNT"))) ok = shell::vxclient("GET OPTIONS");
  assign("ret_val", Value::logical(ok));
  // 12, 13
  assign("realfrx", Value::text(""));
  chartPlaceholder(name);
  // 14
  const std::string outType = text("out_type");
  // Reports and labels need a layout unless the option produces no report. Formatted spreadsheets
  // and Word documents need one whatever the option is.
  const bool layout = ((begins(outType, "Report") || begins(outType, "Label")) && !begins(opt, "COUNT") &&
                       !begins(opt, "SQL-SHOW") && !begins(opt, "FILTER STRING")) ||
                      (begins(outType, "Spreadsheet") && upper(outType).find("FORMATTED") != std::string::npos) ||
                      begins(outType, "Word Document");
  // From here on vxreqrun calls fnCleanup however the run ends, so it is set before the first
  // stage that can leave something to clear.
  priv("run_layoutdone", Value::logical(true));
  if (ok && layout) {
    if (!runStages().chooseLayout()) return false;
    // Plain "SQL" also chooses a layout, and its name is passed back through the batch row.
    if (begins(opt, "SQL") && !begins(opt, "SQL-SHOW"))
      shell::UpdBatch("vx_frxname", Value::memo(text("ed_frxname")));
  }
  // 15
  priv("flt_display", Value::text(""));
  priv("flt_label", Value::text(shell::textSetting("pg_fltlbl", "Filter:")));
  priv("sql_tally", Value::number(0));
  priv("sql_tallytxt", Value::text(""));
  priv("sql_string", Value::text(""));
  priv("lctmpoutfile", Value::text(""));
  priv("plrerun", Value::logical(false));
  // 16
  bool succeeded = false;
  std::string chartFailure;
  if (ok) {
    priv("fl_btnok", Value::text(""));
    // The first pass always happens, as both conditions start out met. Another follows only if the
    // engine answered false with a tally of 0, the request has prompts, the user did not cancel
    // and the option is not an SQL one. A false answer with a tally of 12 ends the run at once.
    while (!succeeded && number("sql_tally") == 0) {
      // Belongs inside the loop: a failed pass drops the pending chart, and the next pass needs
      // one built from the current values.
      PrepChart();
      // The engine fills these locals, which are then copied to the named values. The filter text
      // and tallies start afresh in each pass, while the statement of the previous pass is handed
      // in again.
      Value fd = Value::text(""), tally = Value::number(0), tallyText = Value::text(""),
            sql = Value::text(text("sql_string"));
      succeeded = runStages().engine(opt, fd, tally, tallyText, sql);
      assign("flt_display", fd);
      assign("sql_tally", tally);
      assign("sql_tallytxt", tallyText);
      assign("sql_string", sql);
      if (succeeded) {
        chartFailure = buildChart();
        break;
      }
      pendingChart().reset();
      // The filter text of the failed pass must not show up in the next one, and plrerun tells the
      // engine that it is being asked again.
      assign("flt_display", Value::text(""));
      assign("plrerun", Value::logical(true));
      const bool asks = runStages().hasRuntimePrompts ? runStages().hasRuntimePrompts() : anyAsked();
      // A false answer is a failure, whatever count came with it.
      if (upper(text("fl_btnok")) == "CANCEL" || !asks || begins(opt, "SQL") || number("sql_tally") != 0) {
        // A run the prompt ended has said why in the command row already.
        rt::WorkArea* batch = rt::session().find("VX_Batch");
        // Only a non-blank error text in the current batch row counts. It is more exact than the
        // general message and must not be overwritten by it.
        const bool saidWhy = batch && !batch->eof() && batch->get("error").isText() &&
                             !rt::chars::trim(batch->get("error").asString()).empty();
        if (!saidWhy) shell::UpdBatch("error", Value::memo("No Results reported."));
        shell::UpdBatch("vx_sql", Value::memo(text("sql_string")));
        ok = false;
        break;
      }
    }
    // 17
    shell::UpdBatch("vx_sql", Value::memo(text("sql_string")));
  }
  assign("ret_val", Value::logical(ok));
  // 18
  if (ok && succeeded && !flag("run_onserver")) {
    // Printer set-up concerns reports and labels alone. A failure here or in the cross-tab returns
    // at once, so the mail, the after-output code and the no-results notice are skipped, while
    // fnCleanup still runs.
    if (!begins(opt, "COUNT") && !begins(opt, "SQL") && (begins(outType, "Report") || begins(outType, "Label")) &&
        !runStages().fnSetPrnEnv())
      return false;
    // Has to sit between the query and the output: it works on the query's result and prepares
    // what the output writes.
    if (xtab && !runStages().crossTab()) return false;
    // Showing the statement writes no output: without the layout choice a report or label output could
    // only fail.
    if (!begins(opt, "SQL-SHOW")) ok = runStages().output();
    shell::vxmessag(Value::text("#RESET"));
  }
  assign("ret_val", Value::logical(ok));
  // 19
  const std::string email = trim(text("rq_email"));
  if (ok) {
    const std::string out = text("lctmpoutfile");
    if (!email.empty() && !out.empty() && mailableOption(opt) && !begins(email, "BURST-")) {
      // Some outputs leave no file on disk, for instance when they went to a printer. In that case
      // the report is exported as a PDF so that there is something to attach.
      bool have = fs::exists(out);
      if (!have) {
        // A layout already named in opm_frx is kept; otherwise the run's own layout is used.
        if (!names().exists("opm_frx")) priv("opm_frx", Value::text(text("ed_frxname")));
        const std::string sendto = text("out_sendto");
        // The destination is switched for the export alone and put back straight after, since
        // later steps read out_sendto again.
        assign("out_sendto", Value::text("PDF"));
        have = runStages().exportPdf && runStages().exportPdf();
        assign("out_sendto", Value::text(sendto));
      }
      // A mail that was not sent fails the run, so that a scheduler can tell; the mail sender has said why.
      if (!have || !runStages().sendMail(out, email, {})) {
        shell::UpdBatch("error", Value::memo("The mail with " + out + " was not sent."));
        ok = false;
        assign("ret_val", Value::logical(false));
      }
    }
    // With a server run the output is not made here, so the job is queued and the after-output
    // code and hook are not run.
    if (flag("run_onserver")) {
      shell::vxclient("QUEUE JOB");
    } else {
      afterOutputCode();
      runStages().configHook("AFTER OUTPUT");
      shell::vxcfgchk();
    }
  }
  // 20
  if (!ok && !email.empty() && number("sql_tally") == 0 && mailableOption(opt) && !begins(email, "BURST-") &&
      !trim(text("pf_noresults")).empty())
    runStages().sendMail("NO RESULTS", email, text("pf_noresults"));
  // A chart that could not be drawn fails the run once its output has gone out without the chart: the
  // row says why, and an unattended run ends with a failure.
  if (!chartFailure.empty()) {
    const std::string why = "The chart of " + name + " was not drawn. Error: " + chartFailure;
    shell::UpdBatch("error", Value::memo(why));
    shell::logProblem(why);
    // On the status line too: a headless run's log shows it.
    rt::current().host().setStatus(why);
    // Set after step 20 on purpose: a run that had results but no chart must not send the
    // no-results notice.
    ok = false;
    assign("ret_val", Value::logical(false));
  }
  // 21
  if (begins(opt, "SQL-SHOW") && !trim(text("sql_string")).empty()) show_Sql();
  return ok;
}

// Registration happens while the program's static objects are built. The two numbers are the
// fewest and most arguments; SHOW_SQL accepts one and ignores it. VXREQRUN answers with the run's
// result, the others with true.
const rt::FunctionRegistrar registrar{
    {"VXREQRUN", 1, 1,
     [](std::vector<rt::CallArg>& a) { return Value::logical(vxreqrun(a[0].value.asString())); }},
    {"FNCLEANUP", 0, 0,
     [](std::vector<rt::CallArg>&) {
       fnCleanup();
       return Value::logical(true);
     }},
    {"SHOW_SQL", 0, 1,
     [](std::vector<rt::CallArg>&) {
       show_Sql();
       return Value::logical(true);
     }},
    {"PREPCHART", 0, 0,
     [](std::vector<rt::CallArg>&) {
       PrepChart();
       return Value::logical(true);
     }},
};

}  // namespace

RunStages& runStages() {
  static RunStages stages;
  static bool filled = false;  // the defaults, on first use (resetRunStages comes back here)
  // filled is set before the reset because resetRunStages calls back into this function; the other
  // order would never end.
  if (!filled) {
    filled = true;
    resetRunStages();
  }
  return stages;
}

void resetRunStages() {
  static bool inReset = false;
  // Covers the opposite entry: when resetRunStages is the first call, runStages() calls it again
  // from inside, and that inner call returns at once.
  if (inReset) return;
  inReset = true;
  RunStages& s = runStages();
  s.engine = [](std::string_view option, Value& a, Value& b, Value& c, Value& d) {
    return query::VXREQPRO(option, a, b, c, d);
  };
  // run_opt is read when the stage is called, not when it is stored, so the lambda serves every
  // later run.
  s.chooseLayout = [] { return chooseLayout(text("run_opt")); };
  s.fnSetPrnEnv = [] { return fnSetPrnEnv(); };
  s.crossTab = [] { return crossTabStep(); };
  s.output = [] { return outputStep(); };
  s.hasRuntimePrompts = nullptr;
  s.configHook = [](std::string_view event) { shell::hook(event); };
  s.sendMail = [](const std::string& file, const std::string& to, const std::string& note) {
    return query::vxsendemail(file, to, note);
  };
  s.exportPdf = [] { return output::vxxrep(); };
  inReset = false;
}

const std::vector<std::pair<std::string, std::string>>& ddeOutputTypes() {
  static const std::vector<std::pair<std::string, std::string>> types = {
      {"DBF", std::string(shell::kDataDbfCurrent)},
      {"DBX", std::string(shell::kDataDbfDbase3)},
      {"RPT", "Report-Columns"},
      {"RPF", "Report-Form"},
      {"RPM", "Report-Master/Detail"},
      {"LAB", "Labels"},
      {"WK1", "Spreadsheet-WK1"},
      {"WKS", "Spreadsheet-WKS"},
      {"XLS", "Spreadsheet-XLS"},
      {"MMW", "Mail Merge-WordPerfect 5.x"},
      {"DOC", "Mail Merge-Microsoft Word"},
      {"MMG", "Mail Merge-Generic"},
      {"MMC", "Mail Merge-Custom"},
      {"SDF", "ASCII-SDF"},
      {"ASC", "ASCII-Std. Delimited"},
      {"CDL", "ASCII-Custom Delimited"},
  };
  return types;
}

std::string ddeOutputType(std::string_view code) {
  // Case and padding are ignored: "xls " becomes "XLS" and gives "Spreadsheet-XLS".
  const std::string c = upper(trim(std::string(code)));
  for (const auto& [k, t] : ddeOutputTypes())
    if (c == k) return t;
  return std::string(shell::kDataDbfCurrent);
}

bool vxreqrun(std::string_view run_opt) {
  const std::string opt = upper(trim(std::string(run_opt)));
  // The frame must stay alive until fnCleanup has finished, because the clean-up finds its work
  // through the frame's names. It is released when this function is left, also by an exception.
  rt::Names::Frame frame = names().pushFrame();
  priv("ret_val", Value::logical(false));
  priv("run_opt", Value::text(opt));
  // Declared before steps runs, so that a run started inside another run does not read the outer
  // one's true value.
  priv("run_layoutdone", Value::logical(false));
  bool ok = false;
  try {
    ok = steps(opt);
  } catch (...) {
    // The same clean-up as on a normal return; the exception is then passed on to the caller.
    if (flag("run_layoutdone")) fnCleanup();
    pendingChart().reset();
    throw;
  }
  if (flag("run_layoutdone")) fnCleanup();
  pendingChart().reset();
  return ok;
}

query::ChartRequest chartRequestOf() {
  // The column of a name: its key and aggregate.
  const auto column = [](const std::string& fieldName, std::string& key, std::string& agop) {
    // The first matching name wins, and case matters. Without a match key and agop keep what they
    // held, so callers have to clear agop first.
    auto names_ = arrayOf("fld_name");
    const size_t n = names_ ? names_->size() : 0;
    for (size_t i = 1; i <= n; ++i)
      if (trim(element("fld_name", i)) == trim(fieldName)) {
        key = element("fld_key", i);
        agop = trim(element("fld_agop", i));
        return;
      }
  };
  query::ChartRequest c;
  c.request = trim(text("rq_name"));
  c.xField = text("cal_outxaxis");
  std::string agop;
  column(c.xField, c.xName, agop);
  // The calculation is stored as its number (1 Count, 2 Sum, 3 Average) or, by older requests, as its word.
  if (const rt::Variable* calc = names().find("cal_outcalc"); calc && !calc->isArray()) {
    // Rounded and turned into text, so a stored 2 becomes "2" and the field can hold either form.
    if (calc->value.isNumeric()) c.calculation = std::to_string(std::llround(calc->value.asNumber()));
    else if (calc->value.isText()) c.calculation = calc->value.asString();
  }
  c.yField = text("cal_outyaxis");
  if (!trim(c.yField).empty()) {
    // Still holds the aggregate of the x column at this point; without clearing it, an unmatched y
    // field would be captioned with it.
    agop.clear();
    column(c.yField, c.yItem, agop);
    // An aggregate "Sum" on the key "amount" gives the caption "Sum amount"; without an aggregate
    // the key stands alone.
    c.yName = agop.empty() ? c.yItem : agop + " " + c.yItem;
  }
  const rt::Variable* g = names().find("cal_outgraph");
  c.chartType = g && !g->isArray() && g->value.isNumeric() ? static_cast<int>(g->value.asNumber()) : 0;
  // The second series is read from the field itself; its caption is built like the first's.
  c.y2Field = trim(text("cal_outYAxis2"));
  if (!c.y2Field.empty()) {
    agop.clear();
    column(c.y2Field, c.y2Item, agop);
    c.y2Name = agop.empty() ? c.y2Item : agop + " " + c.y2Item;
  }
  return c;
}

void PrepChart() {
  // Emptied first, so that none of the early returns below leaves an earlier chart waiting.
  pendingChart().reset();
  const rt::Variable* g = names().find("cal_outgraph");
  if (!g || g->isArray() || !g->value.isNumeric() || g->value.asNumber() == 0) return;
  const rt::Variable* custom = names().find("cal_custom");
  if (!custom || custom->isArray() || !custom->value.isNumeric()) assign("cal_custom", Value::number(0));
  // A custom chart is not handed to the chart builder.
  if (number("cal_custom") != 0) return;
  // A snapshot: changes to the request values after this point do not reach the chart.
  pendingChart() = std::make_shared<query::ChartRequest>(chartRequestOf());
}

void fnCleanup() {
  rt::Session& s = rt::session();
  // 1
  if (flag("glxtab")) {
    if (rt::WorkArea* w = s.find(text("gcxtbalias")); w && w->used()) {
      // The alias is closed only if it holds this run's own work file. A cursor, or another table
      // under the same name, stays open. Closing comes before the delete, which needs the file
      // free.
      const std::string file = w->table().isCursor() ? std::string() : w->table().path();
      if (!file.empty() && lower(file) == lower(text("gcxtbdbf"))) s.close(w->number());
    }
    if (const std::string dbf = text("gcxtbdbf"); !dbf.empty() && fs::exists(dbf)) shell::vxfiler("DELETE", dbf);
  }
  // 2
  removeRunLayout();
  // 3
  const std::string result = text("run_resultcursor");
  // The result stays open when the user keeps it, when the output is a data array and when the
  // server does the run.
  if (!result.empty() && !flag("pf_keepopn") && !begins(text("out_type"), "Data-Array") && !flag("run_onserver"))
    if (rt::WorkArea* w = s.find(result)) s.close(w->number());
  // 4
  rt::DataSessions& sessions = rt::current().get<rt::DataSessions>();
  // Follows the steps above because they look for their tables in the run's own data session. From
  // here on rt::session() is asked again, as s may still refer to the earlier session.
  if (sessions.currentId() != 1 && sessions.find(1)) sessions.setCurrent(1);
  if (rt::session().find("Rpt_Rqst")) rt::session().select("Rpt_Rqst");
  // 5
  if (flag("dde_saved")) {
    for (const char* n : {"out_type", "out_style", "out_file", "out_sendto"})
      assign(n, Value::text(text(std::string("dde_") + n)));
    // Cleared so that a second clean-up, which FNCLEANUP makes possible, does not put the old
    // values back again.
    assign("dde_saved", Value::logical(false));
  }
  // 6
  if (rt::WorkArea* rq = rt::session().find("Rpt_Rqst"); rq && rq->used() && !rq->eof() &&
                                                          rq->table().fieldIndex("rq_fltvars") >= 0) {
    // Needs an open request table standing on a record and having this field; otherwise the
    // variables are left as they are.
    names().restoreGroup(rq->get("rq_fltvars").asString());
  }
  // 7
  shell::vxmessag(Value::text("#RESET"));
  // 8
  if (flag("pf_rmon") && begins(text("pf_rmctype"), "Request")) {
    // The connection is dropped after the run only when it is held per request, and only if the
    // handle is above 0.
    if (shell::vxsqlconmgr* m = shell::sqlManager()) {
      Value handle;
      if (m->getProperty("nConnection", handle) && handle.isNumeric() && handle.asNumber() > 0) m->disconnect();
    }
  }
  // 9
  rt::current().host().clearWait();
}

void show_Sql(const rt::Value&) {
  const std::string sql = text("sql_string");
  const bool readOnly = trim(text("out_sql")).empty();
  // The SQL editor is an optional service. Without it the statement is shown in a plain message
  // box, where it can be read but not changed.
  if (query::runServices().vxedtsql) {
    query::runServices().vxedtsql(sql, readOnly);
    return;
  }
  rt::MessageRequest r;
  r.text = sql;
  r.title = "SQL";
  rt::current().host().messageBox(r);
}

}  // namespace run
