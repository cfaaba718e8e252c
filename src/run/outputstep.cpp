/*
 * Sends the result of a run to the output its request asks for. outputStep is the entry: it builds
 * the field list, settles the output file name and runs the action of the first dispatch row whose
 * test holds. The actions take type, destination and file from the run's named variables, so
 * copy_flds and lctmpoutfile must be set before the dispatch. Failure travels in ret_val, which
 * outputStep returns at the end. Report writers, the results list and the cross-tab browser are
 * reached through the replaceable outputServices table, while table, text and plain spreadsheet
 * files go through CopyTo.
 */
#include "run/outputstep.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "output/mailmerge.h"
#include "output/vxdorepo.h"
#include "output/vxrunrpt.h"
#include "output/vxexcel.h"
#include "output/vxsavfrm.h"
#include "output/vxxrep.h"
#include "query/ditem.h"
#include "run/layoutfiles.h"
#include "run/printsettings.h"
#include "run/runvalues.h"
#include "run/sheetsxml.h"
#include "run/vxreqrun.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "runtime/session/transfer.h"
#include "runtime/value/date.h"
#include "shell/clocktext.h"
#include "shell/help.h"
#include "shell/msgsvc.h"
#include "shell/newobj.h"
#include "shell/outputname.h"
#include "shell/outputtypes.h"
#include "shell/paths.h"
#include "shell/prompts.h"
#include "shell/status.h"
#include "shell/types.h"
#include "shell/values.h"
#include "shell/filer.h"

namespace run {

namespace fs = std::filesystem;
using rt::Value;

namespace {

rt::Names& names() { return rt::current().names(); }

// A registered routine of a later part of the program, or nothing.
const rt::FunctionInfo* registered(std::string_view name) { return rt::functions().find(name); }

// Either function may be empty; the default services then turn to the registered routine of the
// same purpose.
struct ListWindows {
  std::function<void(const output::ListArguments&)> list;
  std::function<void()> browser;
};
// The static inside the function is built on first use, so start-up code in other places can
// install windows whatever the order of static construction.
ListWindows& listWindows() {
  static ListWindows w;
  return w;
}

// The list and browser entries ask listWindows() at the moment they are called, not when this
// table is built, so windows installed later still take effect.
OutputServices defaults() {
  OutputServices s;
  s.vxrunrpt = [](std::string_view option) { return output::vxrunrpt(option); };
  s.vxxrep = [] { return output::vxxrep(); };
  s.frmvxlist = [](const output::ListArguments& a) {
    if (listWindows().list) return listWindows().list(a);
    const rt::FunctionInfo* f = registered("FRMVXLIST");
    if (!f) throw rt::Error::withMessage(rt::err::NotAvailable, "The results list is not available.");
    // The registered routine takes its nine values by position, so their order is fixed. The
    // pictures are not among them and reach an installed window only.
    std::vector<rt::CallArg> args(9);
    args[0].value = Value::text(a.alias), args[1].value = Value::number(a.columnCount);
    args[2].value = Value::text(a.fields), args[3].value = Value::text(a.titles), args[4].value = Value::text(a.sorts);
    args[5].value = Value::text(a.caption), args[6].value = Value::text(a.widths);
    args[7].value = Value::logical(a.exportFlag), args[8].value = Value::logical(a.outputGrid);
    f->fn(args);
  };
  s.vxxtbbrow = [] {
    if (listWindows().browser) return listWindows().browser();
    const rt::FunctionInfo* f = registered("VXXTBBROW");
    if (!f) throw rt::Error::withMessage(rt::err::NotAvailable, "The cross-tab browser is not available.");
    std::vector<rt::CallArg> none;
    f->fn(none);
  };
  s.vxexcel = [](const std::string& function, std::vector<rt::CallArg>& args) {
    const Value v = output::vxexcel(function, args);
    // Only a logical false counts as failure; an answer of any other type is taken as success.
    return v.type() != rt::Type::Logical || v.asLogical();
  };
  return s;
}

// A setting of QUERY comes out as Query. An empty setting stays empty, and the cast keeps toupper
// defined for bytes above 127.
std::string requestWord() {
  std::string w = lower(shell::textSetting("lb_request", "Request"));
  if (!w.empty()) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
  return w;
}

// Fails the run through ret_val as well, so a caller has nothing more to do than return.
void notAvailable(std::string_view what) {
  showMessage("Not available on this platform", "%C1% is not available on this platform.", what);
  assignValue("ret_val", Value::logical(false));
}

bool xtab() { return flag("glxtab"); }

std::string outFile() { return text("lctmpoutfile"); }

// The cases of the dispatch: a test and an action, in the order they are tried.
struct Case {
  // Receives out_type and run_opt. A test may also read other run variables or ask the user, so it
  // is not free of effects.
  std::function<bool(const std::string& type, const std::string& opt)> holds;
  std::function<void()> act;
};

// The ways out are tried in order: screen or printer, burst mail, the kinds of the report writer,
// a plain file. Burst stands before the kinds, so a request that bursts does so whichever file
// kind out_sendto names.
void reportOutput(const std::string& opt) {
  // A value set before this step is kept; the layout in use serves only as the default.
  if (!names().exists("opm_frx")) priv("opm_frx", Value::text(text("ed_frxname")));
  const std::string dest = upper(trim(text("out_sendto")));
  if (dest.starts_with("SCREEN") || dest.starts_with("PRINTER")) {
    // A print stage that failed has said so in ret_val already; a successful command step keeps that.
    if (!outputServices().vxrunrpt(opt)) assignValue("ret_val", Value::logical(false));
    return;
  }
  if (begins(text("out_type"), "Report")) {
    // The plain file branch below compares with the word Summary to decide on a summary run, so
    // both places must use the same word. Anything that does not begin with Detail counts as a
    // summary.
    assignValue("rq_detsum", Value::text(begins(text("out_detsum"), "Detail") ? "" : "Summary"));
    assignValue("rpt_name", Value::text(requestWord() + ": " + trim(text("rq_name"))));
    assignValue("rpt_desc", Value::text(text("rq_desc")));
    const rt::Clock& clock = rt::current().clock();
    // An unset clock function is not called; the date is then worked out from time 0.
    assignValue("rpt_date", Value::date(rt::julianOf(clock.now ? clock.now() : 0)));
    assignValue("rpt_time", Value::text(shell::rq_ampm()));
    assignValue("flt_label", Value::text(shell::textSetting("pg_fltlbl", "Filter:")));
  } else {
    assignValue("rq_detsum", Value::text(""));
  }
  const std::string email = trim(text("rq_email"));
  if (begins(email, "BURST")) {
    // The report command runner bursts: one PDF per distinct address of the column, its rows chosen by
    // exact comparison with the address, each mailed to it.
    assignValue("rq_displayemail", Value::logical(false));
    rpt::ReportCommand c;
    c.layoutVariable = "ed_frxname";
    c.target = rpt::ReportCommand::Target::File;
    c.file = outFile();
    if (!output::vxdorepo(c)) assignValue("ret_val", Value::logical(false));
    // Set after success and failure alike; ret_val alone tells the two apart.
    assignValue("opb_done", Value::text("Done"));
    return;
  }
  // The test is by prefix, so XLSX is taken by XLS, DOCX by DOC and HTML by HTM.
  for (const char* kind : {"PDF", "XML", "XLS", "DOC", "HTM", "RTF", "ODT", "ODS", "TIF", "JPG"})
    if (dest.starts_with(kind)) {
      if (!outputServices().vxxrep()) assignValue("ret_val", Value::logical(false));
      return;
    }
  if (dest.starts_with("FILE")) {
    rpt::ReportCommand c;
    c.kind = begins(text("out_type"), "Label") ? rpt::ReportCommand::Kind::Label : rpt::ReportCommand::Kind::Report;
    c.layoutVariable = "ed_frxname";
    c.summary = text("rq_detsum") == "Summary";
    c.target = rpt::ReportCommand::Target::File;
    c.file = outFile();
    fnSetOutput("File", {c});
    return;
  }
  notAvailable("Report output to " + trim(text("out_sendto")));
}

void resultsList(const std::string& type) {
  // ret_val takes this value once the list has closed, so the step answers false unless plgoagain
  // was set while the list was open.
  priv("plgoagain", Value::logical(false));
  shell::vxmsghlp(Value::number(254), Value::text("Browse Output"));
  const std::string title = requestWord() + ": " + trim(text("rq_name")) + " [Read Only]";
  // Esc checking and its handler are off while the list is open, and come back as they were.
  rt::Settings& sets = rt::current().sets();
  rt::ScriptState& script = rt::scriptState();
  // A destructor does the restoring, so the settings also come back when the list service throws,
  // as it does when no list is available.
  struct Restore {
    rt::Settings& sets;
    rt::ScriptState& script;
    bool escape;
    std::string onEscape;
    ~Restore() { sets.escape = escape, script.onEscape = onEscape; }
  } restore{sets, script, sets.escape, script.onEscape};
  sets.escape = false;
  script.onEscape.clear();
  if (xtab()) {
    outputServices().vxxtbbrow();
  } else {
    rt::WorkArea& area = rt::session().current();
    const int count = static_cast<int>(number("fld_cnt"));
    const bool all = begins(type, "BrowseData");
    auto reported = arrayOf("fld_rpt");
    std::string fields, heads;
    std::vector<std::string> pictures;
    int shown = 0;
    // Request items and table fields are matched by position, item i with field i. The loop ends
    // at the shorter of the two, and does not start when no table is open.
    for (int i = 1; i <= count && area.used() && i <= area.table().fieldCount(); ++i) {
      // A missing or too short fld_rpt counts the column as reported. Type BrowseData ignores the
      // mark and shows hidden columns too.
      const bool rpt = reported && static_cast<size_t>(i) <= reported->size() ? isOn(reported->at(i)) : true;
      if (!all && !rpt) continue;
      const std::string field = area.table().fields()[static_cast<size_t>(i - 1)].name;
      std::string h1, h2, picture;
      // An item that is not found leaves headings and picture empty, but its column is still
      // shown.
      if (query::find_rpt_ditem(upper(trim(element("fld_key", static_cast<size_t>(i)))))) {
        rt::WorkArea& d = rt::session().byAlias("Rpt_Ditem");
        h1 = trim(shell::evalmacro(trim(d.get("rdi_hdr1").asString())));
        h2 = trim(d.get("rdi_hdr2").asString());
        // Amounts show as the reports print them, with the item's picture.
        picture = trim(shell::evalmacro(trim(d.get("rdi_otpict").asString())));
      }
      // Added for each shown column, even when empty, so that picture n belongs to field n.
      pictures.push_back(picture);
      fields += (shown ? "," : "") + field;
      // Heading lines Net and Amount give Net/Amount; without a first line the entry is just
      // Amount, with no slash.
      heads += (shown ? "," : "") + h1 + (h1.empty() ? "" : "/") + h2;
      ++shown;
    }
    output::ListArguments a;
    a.alias = area.used() ? area.alias() : std::string();
    a.columnCount = shown;
    a.fields = fields;
    a.titles = heads;
    a.sorts = fields;
    a.caption = title;
    a.exportFlag = true;
    a.outputGrid = true;
    a.pictures = std::move(pictures);
    outputServices().frmvxlist(a);
  }
  assignValue("ret_val", Value::logical(flag("plgoagain")));
}

// Only a cross-tab needs work here: its pivoted table is copied row by row into a cursor named
// after the output file, and the table file is then deleted. For other results the current area
// stays as it is and the status line names its alias.
void cursorOutput() {
  if (xtab()) {
    const std::string dbf = text("gcxtbdbf");
    rt::Session& s = rt::session();
    const std::string name = shell::stripext(shell::Strippath(trim(text("out_file"))));
    // Without a pivoted table on disk, or without a name for the cursor, the copy is left out and
    // only the status is shown.
    if (!dbf.empty() && fs::exists(dbf) && !name.empty()) {
      // The pivoted table is closed and opened again under an alias with the process number, which
      // frees its old alias in case the cursor is to bear that name.
      if (rt::WorkArea* w = s.find(text("gcxtbalias"))) s.close(w->number());
      s.select(0);
      rt::UseOptions o;
      o.alias = "_xtc" + std::to_string(::getpid());
      o.area = 0;
      rt::WorkArea& src = s.use(dbf, o);
      const int srcArea = src.number();
      std::vector<rt::FieldDef> fields = src.table().fields();
      s.select(0);
      // A cursor or table left open under the wanted name is closed first, so that running the
      // same request again replaces it.
      if (rt::WorkArea* old = s.find(name)) s.close(old->number());
      rt::WorkArea& out = s.createCursor(name, fields);
      // Fetched afresh by number because areas were selected, closed and created since it was
      // opened; src is not used beyond this point.
      rt::WorkArea& in = s.area(srcArea);
      for (in.goTop(); !in.eof(); in.skip()) {
        out.appendBlank();
        // The cursor was created from the source's own field list, so the same index means the
        // same field in both.
        for (int i = 0; i < in.table().fieldCount(); ++i) out.replace(i, in.get(i));
      }
      out.goTop();
      // By now the cursor holds the rows, so the source can be closed and its file deleted, in
      // that order.
      s.close(srcArea);
      shell::vxfiler("DELETE", dbf);
      // The status line below takes its alias from the current area, which must therefore be the
      // new cursor.
      s.select(out.number());
    }
  }
  outputStatus("Cursor X was created", "Cursor %C1% was created", rt::session().current().used() ? rt::session().current().alias() : "");
}

// Only a cross-tab is copied here; other results just get the status line. The array is declared
// public when it does not exist, so it outlives the routine that made it, and its starting size of
// 1 is only a beginning for copyToArray.
void arrayOutput() {
  const std::string name = trim(text("out_file"));
  if (xtab() && !name.empty()) {
    if (!names().exists(name)) names().declarePublic(name);
    rt::Array& a = names().dimension(name, 1);
    rt::copyToArray(rt::session().current(), a);
  }
  outputStatus("Array X was created", "Array %C1% was created", name);
}

// pg_mmcustom names a class, and creating its object does the merge, with the number of fields as
// the one argument. A logical false in place of the object is a failure.
void customMerge() {
  const std::string handler = trim(text("pg_mmcustom"));
  if (handler.empty()) {
    showMessage("No custom mail merge program d", "No custom mail merge program defined.");
    assignValue("ret_val", Value::logical(false));
    return;
  }
  if (!shell::classes().find(handler)) {
    notAvailable("The custom mail merge " + handler);
    return;
  }
  shell::ObjectArgs args{Value::number(number("fld_cnt"))};
  const Value made = shell::vxnewobj(handler, Value(), args);
  if (made.type() == rt::Type::Logical && !made.asLogical()) assignValue("ret_val", Value::logical(false));
}

void asciiCopy(std::string_view key, std::string_view row, std::string_view words) {
  outputStatus(key, row);
  copyResult(words, outFile());
}

// The writer must answer true or false. Rows whose writer gives no usable answer wrap it in a
// lambda that returns true.
void mergeFile(std::string_view key, std::string_view row, bool (*writer)(const std::string&, int)) {
  outputStatus(key, row);
  // With every column hidden the writer is not called; copyResult is called for its refusal alone,
  // which shows the message and sets ret_val.
  if (!reportedColumnsExist()) {
    copyResult("", outFile());
    return;
  }
  if (!writer(outFile(), static_cast<int>(number("fld_cnt")))) assignValue("ret_val", Value::logical(false));
}

const std::vector<Case>& dispatchTable();

// The dispatch compares by prefix, as the run's text tests do ("ASCII-SDF (fixed length)" is "ASCII-SDF").
bool is(const std::string& type, std::string_view word) { return begins(trim(type), word); }
// Case and surrounding blanks do not matter, so a type ending in Launch matches LAUNCH.
bool endsWith(const std::string& type, std::string_view tail) { return upper(trim(type)).ends_with(upper(tail)); }

const std::vector<Case>& dispatchTable() {
  using T = const std::string&;
  // The order carries meaning, since the first row that holds wins. COUNT-RETURN must stand above
  // COUNT, and the launch, pivot and chart rows above the general XLS row, or the wider test would
  // take their types. The position plus 1 is the case number outputCase returns, so an inserted
  // row renumbers those after it.
  static const std::vector<Case> table = {
      // 1, 2
      {[](T, T) { return !flag("ret_val"); }, [] {}},
      {[](T, T opt) { return begins(opt, "COUNT-RETURN"); }, [] {}},
      // 3
      {[](T, T opt) { return begins(opt, "COUNT"); },
       [] {
         if (xtab()) return;
         if (number("sql_tally") == 1) {
           showMessage("Count Results: One", "The %C1% found one record.", lower(requestWord()));
         } else {
           std::ostringstream n;
           // Streamed as a whole number, because a double of 1250000 would appear as 1.25e+06.
           n << static_cast<long long>(number("sql_tally"));
           // Both message values travel in one string parted by a tilde, the word for %C1% and the
           // number for %C2%.
           showMessage("Count Results: Not One", "The %C1% found %C2% records.", lower(requestWord()) + "~" + n.str());
         }
       }},
      // 4, 5
      {[](T type, T) { return begins(type, "Report") || begins(type, "Labels"); },
       [] { reportOutput(text("run_opt")); }},
      {[](T type, T) { return begins(type, "Form"); }, [] {}},
      // 6, 7, 8
      {[](T type, T) { return is(type, shell::kDataDbfOlder); },
       [] {
         outputStatus("Creating older table file: ", "Creating older table file: %C1%");
         copyResult("TYPE OLDER", outFile());
       }},
      {[](T type, T) { return is(type, shell::kDataDbfCurrent); },
       [] {
         outputStatus("Creating current table file: ", "Creating current table file: %C1%");
         copyResult("", outFile());
       }},
      {[](T type, T) { return is(type, shell::kDataDbfDbase3); },
       [] {
         outputStatus("Creating dBase III table file: ", "Creating dBase III table file: %C1%");
         copyResult("TYPE DBASE3", outFile());
       }},
      // 9, 10
      {[](T type, T) { return begins(type, "Data-Array"); }, [] { arrayOutput(); }},
      {[](T type, T) { return begins(type, "Data-Cursor"); }, [] { cursorOutput(); }},
      // 11
      {[](T type, T) {
         // The limit itself is still allowed: with the default of 100, a result of 100 rows is not
         // questioned and one of 101 is. A refusal makes this row hold, and its empty action ends
         // the output without failing the run; consent lets the type go on to the rows below.
         if (!containsWord(type, "EXCEL CHART") || xtab() || number("sql_tally") <= shell::numberSetting("pg_chartmaxrec", 100))
           return false;
         return !confirmLargeChart();
       },
       [] {}},
      // 12
      {[](T type, T) { return !excelAvailable() && (endsWith(type, "LAUNCH") || containsWord(type, "EXCEL CHART")); },
       [] {
         // Stands above the launch and chart rows, so neither is reached while spreadsheet output
         // is switched off.
         showMessage("Excel not supported", "Spreadsheet output is switched off in the program settings.");
         assignValue("ret_val", Value::logical(false));
       }},
      // 13, 14
      {[](T type, T) { return begins(type, "Spreadsheet") && containsWord(type, "WKS"); },
       [] {
         outputStatus("Creating WKS spreadsheet: %C1%...", "Creating WKS spreadsheet: %C1%...");
         copyResult("TYPE WKS", outFile());
       }},
      {[](T type, T) { return begins(type, "Spreadsheet") && containsWord(type, "WK1"); },
       [] {
         outputStatus("Creating WK1 spreadsheet: %C1%...", "Creating WK1 spreadsheet: %C1%...");
         copyResult("TYPE WK1", outFile());
       }},
      // 15, 16, 17
      {[](T type, T) { return endsWith(type, "LAUNCH"); }, [] { excelLaunch(); }},
      {[](T type, T) { return endsWith(type, "PIVOT TABLE"); }, [] { excelPivot(); }},
      {[](T type, T) { return containsWord(type, "EXCEL CHART"); }, [] { excelChart(); }},
      // 18
      {[](T type, T) { return begins(type, "Spreadsheet") && containsWord(type, "XLS"); },
       [] {
         // Called first because it also changes lctmpoutfile; the status, the copy and the later
         // search for the written file then agree on the .xlsx name.
         const std::string file = workbookFile();
         outputStatus("Creating XLS spreadsheet: %C1%...", "Creating XLS spreadsheet: %C1%...", file);
         copyResult("TYPE XL5", file);
       }},
      // 19 to 22
      {[](T type, T) { return is(type, "ASCII-SDF"); },
       [] { asciiCopy("Creating ASCII SDF file: ", "Creating ASCII SDF file: %C1%", "SDF"); }},
      {[](T type, T) { return is(type, "ASCII-Std. Delimited") || is(type, "ASCII-DELIMITED (Standard)"); },
       [] {
         asciiCopy("Creating standard delimited AS", "Creating standard delimited ASCII file: %C1%", "DELIMITED");
       }},
      {[](T type, T) { return is(type, "ASCII-Tab Delimited") || is(type, "ASCII-DELIMITED (Tab)"); },
       [] {
         asciiCopy("Creating tab delimited ASCII f", "Creating tab delimited ASCII file: %C1%", "DELIMITED WITH TAB");
       }},
      {[](T type, T) { return is(type, "ASCII-Custom Delimited") || is(type, "ASCII-DELIMITED (Custom)"); },
       [] {
         const std::string delimiter = text("pg_asccust");
         // A missing setting does not fail the run: the user is told, and a standard delimited
         // file is written instead.
         if (delimiter.empty()) {
           outputStatus("No custom delimiters defined", "No custom delimiters defined");
           asciiCopy("Creating standard delimited AS", "Creating standard delimited ASCII file: %C1%", "DELIMITED");
           return;
         }
         // Just the first character of the setting counts; a setting of |; parts the fields by |.
         asciiCopy("Creating custom delimited ASCI", "Creating custom delimited ASCII file: %C1%",
                   "DELIMITED WITH CHARACTER " + delimiter.substr(0, 1));
       }},
      // 23 to 26
      {[](T type, T) { return is(type, "Mail Merge-WordPerfect 5.x"); },
       [] {
         mergeFile("Creating WordPerfect 5.x merge", "Creating WordPerfect 5.x merge file: %C1%", output::vxmrgwp5);
       }},
      {[](T type, T) { return is(type, "Mail Merge-Generic"); },
       [] {
         mergeFile("Creating GENERIC mail merge fi", "Creating GENERIC mail merge file: %C1%",
                   [](const std::string& f, int n) { return output::vxmrggrc(f, n), true; });
       }},
      {[](T type, T) { return is(type, "Mail Merge-Microsoft Word"); },
       [] {
         mergeFile("Creating Microsoft Word mail m", "Creating Microsoft Word mail merge file: %C1%",
                   [](const std::string& f, int n) { return output::vxmrgdoc(f, n), true; });
       }},
      {[](T type, T) { return is(type, "Mail Merge-Custom"); },
       [] {
         outputStatus("Creating CUSTOM mail merge fil", "Creating CUSTOM mail merge file: %C1%");
         customMerge();
       }},
      // 27 to 30
      {[](T type, T) { return is(type, "Graph-Custom"); }, [] { runStages().configHook("GRAPH - CUSTOM"); }},
      {[](T type, T) { return is(type, "ASCII-Custom"); }, [] { runStages().configHook("ASCII - CUSTOM"); }},
      {[](T type, T) { return is(type, "Data-Custom"); }, [] { runStages().configHook("DATA - CUSTOM"); }},
      {[](T type, T) { return is(type, "Graph-Generic"); },
       [] {
         if (trim(text("pg_gengraph")).empty()) {
           showMessage("No graphics program defined...", "No graphics program defined...");
           assignValue("ret_val", Value::logical(false));
           return;
         }
         notAvailable("The graphics program " + trim(text("pg_gengraph")));
       }},
      // 31, 32
      {[](T type, T) { return is(type, "Browse") || is(type, "BrowseData"); },
       [] { resultsList(text("out_type")); }},
      {[](T type, T) { return begins(type, "XML"); }, [] { xmlOutput(); }},
      // 33
      {[](T, T) { return true; },
       [] {
         // This last row holds for everything, so the dispatch finds an action even for an unknown
         // type.
         showMessage("Unknown output type:  %C1% ", "Unknown output type:  %C1% ", trim(text("out_type")));
         assignValue("ret_val", Value::logical(false));
       }},
  };
  return table;
}

}  // namespace

// A status of the message table with the output file as its value, on the status line.
void outputStatus(std::string_view key, std::string_view textForRow, std::string value) {
  // An empty value stands for the output file, so most file rows need not pass it; the workbook,
  // cursor and array rows pass their own text.
  if (value.empty()) value = text("lctmpoutfile");
  shell::msgsvcverify(key, "TEXT", textForRow);
  const Value shown = shell::msgsvc(Value::text(std::string(key)), Value::text(value));
  shell::vxmessag(shown.isText() && !shown.asString().empty() ? shown : Value::text(std::string(textForRow) + value));
}

// An empty clause sets no limit on the columns and counts as having some, as with a cross-tab. The
// word FIELDS with nothing after it means that all are hidden; 6 is its length, so FIELDS a,b
// leaves a,b.
bool reportedColumnsExist() {
  const std::string clause = trim(text("copy_flds"));
  return !(begins(clause, "FIELDS") && trim(clause.substr(6)).empty());
}

// A copy of the result by the field clause and the type words; refused when every column is hidden.
bool copyResult(std::string_view typeWords, const std::string& file) {
  if (!reportedColumnsExist()) {
    showMessage("Every column is hidden", "Nothing was written: every column of the %C1% is hidden.",
                lower(shell::textSetting("lb_request", "Request")));
    assignValue("ret_val", Value::logical(false));
    return false;
  }
  // The parts join into a clause such as FIELDS region,total TYPE WKS, which CopyTo takes apart
  // again. Success leaves ret_val untouched, so an earlier failure is not covered up.
  if (CopyTo(file, trim(text("copy_flds") + " " + std::string(typeWords)))) return true;
  assignValue("ret_val", Value::logical(false));
  return false;
}

// The workbook name COPY TO ... TYPE XLS writes: the output file with the extension ".xlsx".
std::string workbookFile() {
  const std::string file = shell::outputFileName(text("lctmpoutfile"), "xlsx");
  assignValue("lctmpoutfile", Value::text(file));
  return file;
}

// The reference is to the live table, so a caller can replace single entries. resetOutputServices
// restores the defaults but leaves installed windows alone, as those are kept apart.
OutputServices& outputServices() {
  static OutputServices s = defaults();
  return s;
}
void resetOutputServices() { outputServices() = defaults(); }

// Replaces both windows at once; an empty function sends that service back to its registered
// routine.
void installListWindows(std::function<void(const output::ListArguments&)> list, std::function<void()> browser) {
  listWindows() = {std::move(list), std::move(browser)};
}

// With fields region, name and total, of which name is hidden, the answer is FIELDS region,total.
// When all are hidden the bare word FIELDS remains, which reportedColumnsExist recognizes.
std::string copyFieldList() {
  const std::string type = text("out_type");
  // Declared ahead of the early return, so CopyTo finds the flag for a cross-tab as well.
  priv("llhasmemo", Value::logical(false));
  if (begins(type, "Report") || begins(type, "Label") || xtab() || begins(text("run_opt"), "COUNT")) return {};
  rt::WorkArea& area = rt::session().current();
  const int count = static_cast<int>(number("fld_cnt"));
  auto reported = arrayOf("fld_rpt");
  std::string list;
  bool memo = false;
  for (int i = 1; area.used() && i <= count && i <= area.table().fieldCount(); ++i) {
    const bool rpt = reported && static_cast<size_t>(i) <= reported->size() ? isOn(reported->at(i)) : true;
    if (!rpt) continue;
    const rt::FieldDef& f = area.table().fields()[static_cast<size_t>(i - 1)];
    list += (list.empty() ? "" : ",") + f.name;
    // M and G are the dBase types for memo and general fields, whose contents lie outside the
    // table record.
    memo = memo || f.type == 'M' || f.type == 'G';
  }
  // The flag makes CopyTo show an explanation before it writes; browse and data outputs are left
  // out of that.
  assignValue("llhasmemo", Value::logical(memo && !begins(type, "Browse") && !begins(type, "Data")));
  return "FIELDS " + list;
}

// Returns a path that passed the write test, or an empty string when the user gives up or no file
// can be made there. Each round tests the current name from the start, so a name picked in the
// dialog gets the same test as the first.
std::string fnChkOutFile(const std::string& file) {
  const std::string type = text("out_type");
  // For these types the text names a variable or a cursor, so no folder is added and nothing is
  // tested on disk.
  if (begins(type, "Data-Array") || begins(type, "Data-Cursor")) return file;
  std::string name = trim(shell::AddOutPath(trim(file)));
  for (;;) {
    std::error_code ec;
    const fs::path p(name);
    // A name without a folder part is tested against the working directory.
    const fs::path folder = p.parent_path().empty() ? fs::current_path(ec) : p.parent_path();
    const bool exists = fs::exists(p, ec);
    // A new file needs write permission on its folder; a file that exists must also open for
    // writing, which is tried next.
    bool usable = !name.empty() && fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0;
    if (usable && exists) {
      // Opened for writing only to see that it can be: neither created nor truncated.
      const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
      usable = fd >= 0;
      if (fd >= 0) ::close(fd);
    }
    if (usable) return name;
    // The question is asked only about a file that exists. When there is none, trying again would
    // not help against a bad folder, so a message ends the matter.
    if (!exists) {
      showMessage("Can't create output file %C1%.", "Can't create output file %C1%.", name);
      return {};
    }
    shell::msgsvcverify("Output file %C1% could not be created", "Retry;Select;Cancel",
                        "Output file %C1% could not be created.|It may be open in another program.");
    const Value answer = shell::msgsvc(Value::text("Output file %C1% could not be created"), Value::text(name));
    const std::string a = answer.isText() ? upper(trim(answer.asString())) : std::string();
    // The answer may be a button number or its word. Retry is 1, Select is 2, and everything else,
    // an empty answer included, counts as Cancel.
    const int choice = answer.isNumeric() ? static_cast<int>(answer.asNumber()) : a == "RETRY" ? 1 : a == "SELECT" ? 2 : 3;
    if (choice == 1) continue;
    if (choice != 2) return {};
    // A blank name brings the dialog up again, and closing the dialog gives up. The break leaves
    // this inner loop only, so the outer loop then tests the new name.
    for (;;) {
      rt::FileRequest r;
      r.title = "Send Output to";
      r.folder = flag("lg_ovrpath") ? trim(text("lg_outdir")) : trim(text("pf_outdir"));
      r.fileName = p.filename().string();
      r.buttonCaption = "Select";
      std::optional<std::string> chosen = rt::current().host().putFile(r);
      if (!chosen) return {};
      if (!trim(*chosen).empty()) {
        name = trim(*chosen);
        break;
      }
    }
  }
}

// Reads a clause such as FIELDS a,b TYPE XL5 into transfer options and copies the current work
// area to the file. Words are parted by blanks and keywords match in either case. A clause it
// cannot read and a failed write end alike, with a message and false.
bool CopyTo(const std::string& file, const std::string& clause) {
  rt::TransferOptions o;
  std::istringstream words(clause);
  std::vector<std::string> w;
  for (std::string s; words >> s;) w.push_back(s);
  size_t i = 0;
  bool bad = false;
  if (i < w.size() && upper(w[i]) == "FIELDS") {
    ++i;
    std::string list;
    // The field list runs up to the first of these words. The pieces before it are joined without
    // blanks, so a, b is read as a,b.
    const auto keyword = [](const std::string& s) {
      const std::string u = upper(s);
      return u == "TYPE" || u == "SDF" || u == "DELIMITED";
    };
    while (i < w.size() && !keyword(w[i])) list += w[i++];
    std::istringstream names_(list);
    for (std::string n; std::getline(names_, n, ',');)
      if (!trim(n).empty()) o.fields.push_back(trim(n));
    // FIELDS without a name is an error here, rather than a silent copy of all the fields.
    bad = o.fields.empty();
  }
  // Gives empty text past the end, so the tests that look ahead need no length check.
  const auto word = [&](size_t k) { return k < w.size() ? upper(w[k]) : std::string(); };
  if (word(i) == "SDF") {
    o.type = rt::FileType::Sdf;
  } else if (word(i) == "DELIMITED") {
    o.type = rt::FileType::Delimited;
    o.heading = flag("out_fldhdr");  // the request exports its field names as a heading line
    // DELIMITED alone keeps the default separator. WITH TAB sets a tab, and WITH CHARACTER takes
    // the first character of the following word, so a word must follow it.
    if (word(i + 1) == "WITH" && word(i + 2) == "TAB") o.separator = '\t';
    else if (word(i + 1) == "WITH" && word(i + 2) == "CHARACTER" && i + 3 < w.size()) o.separator = w[i + 3][0];
  } else if (word(i) == "TYPE") {
    // XBASE2X: the older layout as the vx_type2x setting names it.
    static const std::pair<const char*, rt::FileType> kTypes[] = {
        {"OLDER", rt::FileType::Older}, {"XBASE2X", rt::FileType::Older},      {"DBASE3", rt::FileType::Dbase3},
        {"XLS", rt::FileType::Xls},     {"XL5", rt::FileType::Xl5},           {"WKS", rt::FileType::Wks},
        {"WK1", rt::FileType::Wk1},     {"SDF", rt::FileType::Sdf},           {"DELIMITED", rt::FileType::Delimited}};
    bool known = false;
    for (const auto& [k, t] : kTypes)
      if (word(i + 1) == k) o.type = t, known = true;
    // A type word that is not in the table spoils the whole clause, so nothing is written in some
    // other format by mistake.
    bad = bad || !known;
  } else if (i < w.size()) {
    // A leftover word that starts none of the known forms is refused too.
    bad = true;
  }
  if (flag("llhasmemo")) shell::vxexplan(7);
  bool ok = !bad;
  if (ok) {
    try {
      rt::copyTo(rt::session().current(), file, o);
    } catch (const rt::Error&) {
      ok = false;
    }
  }
  if (!ok) {
    showMessage("Copy To Error", "The output could not be written to %C1%.", file);
    return false;
  }
  if (flag("vxlcopynotify")) {
    shell::msgsvcverify("File Location", "OK", "The following file was just created:|%C%.", "info.bmp");
    std::error_code ec;
    shell::msgsvc(Value::text("File Location"), Value::text(fs::absolute(file, ec).string()));
  }
  return true;
}

// Returns the case number from 1 to 33. Since the test for large charts can ask the user, call
// this once for an output and keep the answer.
int outputCase() {
  const std::string type = text("out_type"), opt = text("run_opt");
  const auto& table = dispatchTable();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].holds(type, opt)) return static_cast<int>(i + 1);
  return static_cast<int>(table.size());
}

namespace {

// The file a run wrote: the output file, or that name with the extension of the report writer's kind.
std::string writtenFile(const std::string& dest) {
  const std::string file = trim(text("lctmpoutfile"));
  if (file.empty()) return {};
  // The name as given is tried first, then the one with the extension of the destination's kind;
  // the first that exists as a regular file wins. When neither exists the answer is empty and
  // nothing is announced.
  std::vector<std::string> names{file};
  // The report writers give the file the extension of its kind (a workbook ends ".xlsx").
  for (const char* kind : {"PDF", "XML", "XLS", "DOC", "HTM", "RTF", "ODT", "ODS", "TIF", "JPG"})
    if (upper(trim(dest)).starts_with(kind)) names.push_back(shell::outputFileName(file, std::string(kind) == "XLS" ? "xlsx" : kind));
  for (const std::string& n : names) {
    std::error_code ec;
    if (fs::is_regular_file(n, ec)) return fs::absolute(n, ec).lexically_normal().string();
  }
  return {};
}

// Where the output went: the text for the status line, and vx_lastfile for the request manager's status
// line when it is back.
std::string noteWrittenFile(const std::string& dest) {
  const std::string file = writtenFile(dest);
  if (file.empty()) return {};
  // Set only when a file was found. outputStep empties the setting at its start, so the file of an
  // earlier run is not shown for this one.
  shell::setSetting("vx_lastfile", Value::text(file));
  return shell::writtenMessage(file);
}

}  // namespace

// The order matters: field list, file name, failure check, dispatch, then the note about the
// written file. Work area, folder and status line are put back on the way out.
bool outputStep() {
  rt::Session& s = rt::session();
  const int former = s.selected();
  std::error_code ec;
  const fs::path folder = fs::current_path(ec);
  // The destructor does this on a normal return and when an action throws.
  struct Restore {
    rt::Session& s;
    int former;
    fs::path folder;
    std::string note;  // where the output went, else the ready message
    ~Restore() {
      std::error_code e;
      // An area that was closed meanwhile is not selected, so a cursor made from a cross-tab stays
      // current after its source table is gone.
      if (former > 0 && s.area(former).used()) s.select(former);
      if (!folder.empty()) fs::current_path(folder, e);
      shell::vxmessag(Value::text(note.empty() ? std::string("#RESET") : note));
    }
  } restore{s, former, folder, {}};
  shell::setSetting("vx_lastfile", Value::text(""));

  const std::string type = text("out_type"), opt = text("run_opt"), dest = text("out_sendto");
  assignValue("copy_flds", Value::text(copyFieldList()));
  // The output file: probed only where a file is written.
  const std::string given = trim(text("out_file"));
  // Decides three things: whether the name is tested on disk, whether an empty name fails the run,
  // and whether a written file is looked for at the end.
  const bool writesFile = !((begins(type, "Report") || begins(type, "Label")) &&
                            (begins(dest, "Screen") || begins(dest, "Printer"))) &&
                          !begins(type, "Browse") && !begins(opt, "COUNT") && !begins(type, "Form") &&
                          !begins(type, "Data-Array") && !begins(type, "Data-Cursor");
  std::string file;
  if (given.empty()) {
    // A request without an output file gets one from its name: for SALES, SALES.pdf where the name
    // already suits a file.
    const std::string name = output::fileComponent(trim(text("rq_name")), "output") + ".pdf";
    file = writesFile ? fnChkOutFile(name) : shell::AddOutPath(name);
  } else if (containsWord(text("out_b4gen"), "VXPDF")) {
    // Taken as given here: no folder is added and no write test is made.
    file = given;
  } else {
    file = writesFile ? fnChkOutFile(given) : given;
  }
  assignValue("lctmpoutfile", Value::text(file));
  // An empty path means that the name was refused or the user gave up. With ret_val false the
  // first dispatch row holds, so no output is written.
  if (file.empty() && (begins(dest, "File") || (begins(dest, "VANTORIS") && !begins(type, "Report") &&
                                                 !begins(type, "Label") && !begins(type, "Browse")) ||
                       writesFile))
    assignValue("ret_val", Value::logical(false));

  const auto& table = dispatchTable();
  // Case numbers count from 1 and the vector from 0.
  table[static_cast<size_t>(outputCase() - 1)].act();
  // After a failure the note stays empty, and the status line goes back to the ready message.
  if (writesFile && flag("ret_val")) restore.note = noteWrittenFile(dest);
  return flag("ret_val");
}

namespace {
// A second argument to COPYTO that is not text is treated as an empty clause, which copies with
// the default options.
const rt::FunctionRegistrar registrar{
    {"COPYTO", 2, 2,
     [](std::vector<rt::CallArg>& a) {
       return Value::logical(CopyTo(a[0].value.asString(), a[1].value.isText() ? a[1].value.asString() : ""));
     }},
    {"FNCHKOUTFILE", 1, 1, [](std::vector<rt::CallArg>& a) { return Value::text(fnChkOutFile(a[0].value.asString())); }},
};
}  // namespace

}  // namespace run
