/*
 * Runs the loop behind a graphical preview and carries out what its toolbar chose. vxoutgui shows
 * the preview, reads the choice left in the private opb_ variables, acts on it and then clears the
 * choices, so that the next pass previews again. An export goes from exportChoice through
 * exportByTable to the writer of its format, and most writers ask for a file name with defaultFile
 * first. The path written travels in the setting lctmpoutfile, where the mail step picks it up.
 * saveCancelled tells a cancelled save dialog from a failed export, so it has to be reset before
 * an export starts.
 */
#include "output/vxoutgui.h"
#include "output/vxoutopt.h"

#include <filesystem>
#include <fstream>

#include "output/common.h"
#include "output/vxmodrpt.h"
#include "output/vxsavfrm.h"
#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/xml/cursorxml.h"
#include "shell/msgsvc.h"
#include "shell/outputname.h"
#include "shell/filer.h"
#include "shell/outerror.h"
#include "shell/paths.h"
#include "shell/outputtypes.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/types.h"
#include "shell/values.h"

namespace output {

namespace fs = std::filesystem;
using shell::text::upper;

namespace {

rt::Names& names() { return rt::current().names(); }

std::string trim(std::string_view s) { return std::string(shell::text::trimAll(s)); }

void set(std::string_view name, rt::Value v) { shell::setSetting(name, std::move(v)); }

// A routine counts as failed when it answers a logical .F.; an answer of another type, such as a
// number or text, counts as success.
bool succeeded(const rt::Value& v) { return v.type() != rt::Type::Logical || v.asLogical(); }

// A status-bar message of the message table: its text with the file path put in.
void status(const std::string& key, const std::string& text, const std::string& file) {
  shell::msgsvcverify(key, "TEXT", text);
  rt::Value shown = shell::msgsvc(rt::Value::text(key), rt::Value::text(file));
  shell::vxmessag(shown.isText() ? shown : rt::Value::text(text + file));
}

// Whether the user cancelled the save dialog of the current export.
bool saveCancelled = false;

// The save dialog on the output folder with the request name and the extension of the format written;
// empty when cancelled. A typed extension is kept unless it is another output type's.
std::string defaultFile(const std::string& ext) {
  rt::FileRequest r;
  r.title = "Save As";
  r.folder = shell::textSetting("pf_outdir");
  r.fileName = fileComponent(shell::textSetting("rq_name"), "output") + "." + ext;
  // "*" keeps a typed extension: the format's own is added only to a name without one.
  r.extensions = {ext, "*"};
  std::optional<std::string> chosen = rt::current().host().putFile(r);
  // An empty path counts as a cancel just like no answer. The flag keeps the loop in vxoutgui from
  // reporting a failed export when the user merely closed the dialog.
  if (!chosen || chosen->empty()) saveCancelled = true;
  return chosen ? shell::outputFileName(*chosen, ext) : std::string();
}

// The selected cursor as a result set: every column, the records it shows.
rt::ResultSet selectedRows(std::string& alias) {
  rt::WorkArea& a = rt::session().current();
  rt::ResultSet rs;
  alias = a.alias();
  for (const rt::FieldDef& f : a.table().fields()) rs.columns.push_back({f.name, f.type, f.width, f.decimals, f.nullable});
  // The walk below moves the record pointer of the user's own work area, so the position is noted
  // first.
  const uint32_t rec = a.recno();
  for (a.goTop(); !a.eof(); a.skip()) {
    std::vector<rt::Value> row;
    for (int i = 0; i < a.table().fieldCount(); ++i) row.push_back(a.get(i));
    rs.rows.push_back(std::move(row));
  }
  // A former position outside 1 to the record count, such as the end of the file, is not gone back
  // to; the area then stays at its end.
  if (rec >= 1 && rec <= a.table().recordCount()) a.goTo(rec);
  return rs;
}

// Writes the selected cursor through the registered COPYTO. The target is deleted beforehand, so
// that a file found afterwards must come from this run; without that, an old file of the same name
// would pass for a successful export. lctmpoutfile is set before the copy and keeps the path even
// when the copy fails.
bool copyto(const std::string& file, const std::string& type) {
  set("lctmpoutfile", rt::Value::text(file));
  std::error_code ec;
  fs::remove(file, ec);
  bool ok = succeeded(callRegistered("COPYTO", {rt::Value::text(file), rt::Value::text(type)}));
  return ok && fs::exists(file, ec);
}

// Answers null for an unknown name and for a plain variable, so callers need one test for both.
// The array still belongs to the variable.
const rt::Array* arrayOf(const char* name) {
  const rt::Variable* v = names().find(name);
  return v && v->isArray() ? v->array.get() : nullptr;
}

// The index counts from 1, as the arrays of the run do. An index past the end or a missing array
// gives an empty text instead of an error.
std::string element(const char* name, size_t i) {
  const rt::Array* a = arrayOf(name);
  return a && i <= a->size() ? textOf(a->at(i)) : std::string();
}

int requestColumns() { return whole(names().exists("fld_cnt") ? names().value("fld_cnt") : rt::Value()); }

// The cross-tab caption list without its last character; the run's list of the heads, parted by tabs,
// when no caption list was handed over.
std::string crossTabCaptions() {
  std::string c = shell::textSetting("lcpivcsv");
  if (c.empty()) return shell::textSetting("gcxtbtabs");
  c.pop_back();
  return c;
}

// In a two-dimensional array one head takes a whole row, so the rows are counted there and not the
// elements.
int crossTabHeads() {
  const rt::Array* a = arrayOf("gabrwhead");
  return a ? static_cast<int>(a->twoDimensional() ? a->rows() : a->size()) : 0;
}

bool crossTab() { return shell::flagSetting("glxtab"); }

// The columns of the pivoted table: the run's count (the row item, the row totals when asked for, the
// heads), else the heads and the row item.
int crossTabColumns() {
  // A stored count above zero wins. With gnxtbcols at 0 and four rows in gabrwhead the answer is 4
  // + 1 = 5.
  const int counted = static_cast<int>(shell::numberSetting("gnxtbcols"));
  return counted > 0 ? counted : crossTabHeads() + 1;
}

// The two heading lines of the data item of a request column (found by its upper-cased key), each
// expanded as a macro text.
std::pair<std::string, std::string> itemHeadings(int column) {
  // The search moves the record pointer of Rpt_Ditem, which other code may be using, so the
  // position is noted before the scan and put back after it. A key without a matching record, or a
  // cursor that is not open, gives two empty headings.
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  const std::string key = upper(trim(element("fld_key", static_cast<size_t>(column))));
  if (!items) return {};
  // 0 stands for "was at the end": there is no record to return to, and the area stays where the
  // scan stopped.
  const int former = items->eof() ? 0 : static_cast<int>(items->recno());
  std::pair<std::string, std::string> found;
  for (items->goTop(); !items->eof(); items->skip())
    if (upper(trim(textOf(items->get("rdi_name")))) == key) {
      found = {trim(shell::evalmacro(trim(textOf(items->get("rdi_hdr1"))))),
               trim(shell::evalmacro(trim(textOf(items->get("rdi_hdr2")))))};
      break;
    }
  if (former > 0) items->goTo(static_cast<uint32_t>(former));
  return found;
}

// Makes "REQUEST" into "Request": the first character goes to upper case, the remainder to lower
// case, also across several words.
std::string properCase(std::string word) {
  word = trim(word);
  if (!word.empty()) word = upper(word.substr(0, 1)) + rt::chars::lower(word.substr(1));
  return word;
}

// Writes the spreadsheet with copyto first and then lets VXEXCEL or the host work on the finished
// file. The result tells whether the file was written; what VXEXCEL answers does not change it.
bool excelExport(const std::string& choice) {
  const bool chart = upper(choice).find("EXCEL CHART") != std::string::npos;
  std::string file = defaultFile("xlsx");
  if (file.empty()) return false;
  status("Creating XLS spreadsheet: %C1%...", "Creating XLS spreadsheet: %C1%...", file);
  if (!copyto(file, chart ? "TYPE XL5" : "TYPE XLS")) return false;
  if (chart) {
    rt::WorkArea& a = rt::session().current();
    int rows = 0;
    // The records are counted by walking them, so the number matches the records the cursor shows.
    // VXEXCEL gets one more than that: 10 records are passed as 11.
    for (a.goTop(); !a.eof(); a.skip()) ++rows;
    a.goTop();
    // A cross-tab has a column count of its own, since fld_cnt describes the request's columns and
    // not the pivoted ones.
    int cols = crossTab() ? crossTabColumns() : requestColumns();
    callRegistered("VXEXCEL", {rt::Value::text("Chart"), rt::Value::number(rows + 1), rt::Value::number(cols),
                               rt::Value::text(file), rt::Value::number(chartCode(choice)),
                               rt::Value::text(shell::textSetting("rq_desc")),
                               rt::Value::text(crossTab() ? crossTabCaptions() : chartCaptions())});
  } else if (upper(choice).find("LAUNCH") != std::string::npos) {
    // A launched cross-tab goes through VXEXCEL because its captions must be handed over along
    // with the file; an ordinary sheet is opened by the host as it is.
    if (crossTab())
      callRegistered("VXEXCEL", {rt::Value::text("Launch"), rt::Value::text(file), rt::Value::text(crossTabCaptions()),
                                 rt::Value::text(""), rt::Value::number(0), rt::Value::number(crossTabColumns())});
    else
      rt::current().host().openDocument(file);
  }
  return true;
}

// Writes the selected cursor as XML into the current folder under the request's name, without a
// save dialog, so saveCancelled plays no part here.
bool xmlExport(const std::string& choice) {
  std::string file = (fs::current_path() / (fileComponent(shell::textSetting("rq_name"), "output") + ".XML")).string();
  std::string alias;
  rt::ResultSet rs = selectedRows(alias);
  rt::XmlWriteOptions o;
  o.root = "info";
  o.row = "row";
  // The declaration is switched off in the converter because the write below puts its own in
  // front; with both, the file would hold two and not be well-formed XML.
  o.declaration = false;
  try {
    rt::writeFileBeside(file, "<?xml version=\"1.0\"?>\r" + rt::cursorToXml(rs, alias, o));
  } catch (const rt::Error&) {
    // The caller gets one message naming the file in place of the lower-level error. lctmpoutfile
    // is not yet set at this point and keeps its former value.
    throw rt::Error::withMessage(rt::err::AccessDenied, "The file '" + file + "' could not be written.");
  }
  set("lctmpoutfile", rt::Value::text(file));
  if (upper(choice).find("LAUNCH") != std::string::npos) rt::current().host().openDocument(file);
  return true;
}

// type is the COPYTO clause for the text format, such as "SDF". key finds the message in the
// message table, and text is the wording behind it, to which the place for the file name is added.
bool asciiExport(const std::string& type, const std::string& key, const std::string& text) {
  std::string file = defaultFile("TXT");
  if (file.empty()) return false;
  status(key, text + "%C1%", file);
  return copyto(file, type);
}

// Works like asciiExport but proposes a DBF name. An empty type is handed to COPYTO as it stands.
bool tableExport(const std::string& type, const std::string& key, const std::string& text) {
  std::string file = defaultFile("DBF");
  if (file.empty()) return false;
  status(key, text + "%C1%", file);
  return copyto(file, type);
}

// The mail-merge writers are registered routines that take the file and the number of request
// columns. As in copyto, the old file is deleted first and the new one must exist afterwards for
// the export to count.
bool mergeExport(const char* writer, const char* ext, const std::string& key, const std::string& text) {
  std::string file = defaultFile(ext);
  if (file.empty()) return false;
  status(key, text + "%C1%", file);
  set("lctmpoutfile", rt::Value::text(file));
  std::error_code ec;
  fs::remove(file, ec);
  bool ok = succeeded(callRegistered(writer, {rt::Value::text(file), rt::Value::number(requestColumns())}));
  return ok && fs::exists(file, ec);
}

// For the formatted outputs, which exportAs produces from the report and not from the cursor's
// rows; success is whatever exportAs answers.
bool fileExport(const char* sendto, const char* ext) {
  std::string file = defaultFile(ext);
  if (file.empty()) return false;
  return exportAs(sendto, file);
}

// Shows the result rows in the list window. A cross-tab goes to VXXTBBROW at once, because the
// field and heading lists built below describe request columns, which a pivoted table does not
// have.
void browse() {
  shell::vxmessag(rt::Value::text("Browse Output"));
  if (crossTab()) {
    callRegistered("VXXTBBROW", {});
    return;
  }
  rt::WorkArea& a = rt::session().current();
  std::string fields, heads;
  int n = 0;
  const rt::Array* rpt = arrayOf("fld_rpt");
  // Request column i is taken to be field i of the cursor, so the loop ends at the shorter of the
  // two counts.
  for (int i = 1; i <= requestColumns() && i <= a.table().fieldCount(); ++i) {
    // A column whose fld_rpt entry is .F. is left out; a missing entry or one that is not logical
    // keeps it. Since n rises for kept columns alone, it decides the commas and matches the length
    // of both lists.
    if (rpt && static_cast<size_t>(i) <= rpt->size() && rpt->at(i).type() == rt::Type::Logical && !rpt->at(i).asLogical())
      continue;
    auto [h1, h2] = itemHeadings(i);
    fields += (n ? "," : "") + a.table().fields()[i - 1].name;
    // Headings "Net" and "Sales" become "Net/Sales"; with an empty first line the second stands
    // alone.
    heads += (n ? "," : "") + (h1.empty() ? h2 : h1 + "/" + h2);
    ++n;
  }
  std::string title = properCase(shell::textSetting("lb_request", "Request")) + ": " + trim(shell::textSetting("rq_name")) +
                      " [Read Only]";
  // The list stays open whatever the deactivation handling does, and Esc interrupts nothing meanwhile.
  bool debug = shell::flagSetting("vx_debug");
  set("vx_debug", rt::Value::logical(true));
  // A reference to the live setting, so that the guard below can write the former value back when
  // browse ends, also through an exception. The guard copies the value before it is switched off,
  // and that order must stay.
  bool& escape = rt::current().sets().escape;
  struct Keep {
    bool& flag;
    bool former;
    ~Keep() { flag = former; }
  } keepEscape{escape, escape};
  escape = false;
  try {
    callRegistered("FRMVXLIST", {rt::Value::text(a.alias()), rt::Value::number(n), rt::Value::text(fields),
                                 rt::Value::text(heads), rt::Value::text(fields), rt::Value::text(title),
                                 rt::Value::text(""), rt::Value::logical(true), rt::Value::logical(true)});
  } catch (...) {
    set("vx_debug", rt::Value::logical(debug));
    // vx_debug is an ordinary setting without a guard object, so it is put back here as well as on
    // the normal way out.
    throw;
  }
  set("vx_debug", rt::Value::logical(debug));
}

// "Edit Layout": the layout behind the preview opens in the designer; a changed generated layout is
// saved under a lasting name, and a changed layout is previewed again.
}  // namespace

// The print-command list printed through the run's print stage.
void printList(const std::shared_ptr<CommandList>& list, const rt::Value& settings) {
  callRegistered("FNSETOUTPUT", {rt::Value::text("Printer"),
                                 rt::Value::object(std::make_shared<CommandListObject>(list)), settings});
}

namespace {

// The request manager window, found by its name, and its visibility.
rt::Object* managerWindow() {
  // The pointer is borrowed from the variable's value, which has to keep the object for as long as
  // vxoutgui uses it.
  const rt::Variable* v = names().find("wndreqmanager");
  return v && !v->isArray() && v->value.type() == rt::Type::Object ? v->value.asObject().get() : nullptr;
}
// A window without a Visible property, or with one that is not logical, counts as hidden.
bool visible(rt::Object* w) {
  rt::Value v;
  return w->getProperty("Visible", v) && v.type() == rt::Type::Logical && v.asLogical();
}

// A choice is pending when its variable exists, is no array and holds a non-empty value. Assigning
// an empty text is therefore how a choice is cleared.
bool choiceSet(const char* name) {
  const rt::Variable* v = names().find(name);
  return v && !v->isArray() && !v->value.isUndefined() && !v->value.isEmptyValue();
}

}  // namespace

int chartCode(const std::string& choice) {
  // "Excel Chart-" has 12 characters, so "Excel Chart-Pie" leaves "PIE" and gives 4. The length
  // test matters because substr throws when the text is shorter than the start position.
  const std::string kind = upper(trim(choice.size() > 12 ? choice.substr(12) : std::string()));
  static const std::pair<const char*, int> codes[] = {{"PIE", 4},     {"COLUMN", 10},    {"BAR", 2},
                                                      {"LINE", 1},    {"3D PIE", 9},     {"3D COLUMN", 11},
                                                      {"3D BAR", 8},  {"3D LINE", 6}};
  // The whole word is compared, so "3D PIE" cannot be taken for "PIE" and the order of the table
  // is free.
  for (const auto& [name, code] : codes)
    if (kind == name) return code;
  return 10;
}

// Unlike the lists of browse, this one has an entry for each request column, also for those
// fld_rpt leaves out, so entry i belongs to column i.
std::string chartCaptions() {
  std::string out;
  for (int i = 1; i <= requestColumns(); ++i) {
    std::string agg = trim(element("fld_agop", i)), caption;
    if (upper(agg) == "COUNT") {
      caption = "Item Count";
    } else {
      auto [h1, h2] = itemHeadings(i);
      caption = h1.empty() ? h2 : h1 + " " + h2;
      // An fld_agop of "sum" with the headings "Net" and "Sales" gives "SUM of Net Sales". A count
      // does not reach this line, since its caption ignores the headings.
      if (!agg.empty()) caption = upper(agg) + " of " + caption;
    }
    out += (i > 1 ? "\t" : "") + caption;
  }
  return out;
}

bool changedSqlAllowed(const std::string& statement) {
  // The right to edit SQL is tested before the text is looked at: either pf_sql is set or
  // vx_seclvl is "*".
  if (!shell::flagSetting("pf_sql") && trim(shell::textSetting("vx_seclvl")) != "*") return false;
  std::string s = trim(statement);
  while (!s.empty() && (s.back() == ';' || s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  // The character after SELECT must be white space, which turns away a longer word such as
  // "SELECTED". The length test comes before s[6] is read; a bare "SELECT" fails it.
  if (!upper(s).starts_with("SELECT") || s.size() < 7 || std::string_view(" \t\r\n").find(s[6]) == std::string_view::npos)
    return false;
  // One statement: no separator outside quotes.
  char quote = 0;
  // Trailing separators are already gone, so a semicolon found outside quotes has more text behind
  // it: "SELECT a; SELECT b" is refused, while "SELECT ';'" passes. A doubled quote inside a
  // literal closes and reopens it, which leaves the state right.
  for (char c : s) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      return false;
    }
  }
  return true;
}

// Folds "no such choice" and "export failed" into false; a caller that must tell them apart uses
// exportByTable.
bool exportChoice(const std::string& choice) { return exportByTable(choice).value_or(false); }

// Compares the choice with the beginnings of the known entries, ignoring case and outer blanks,
// and runs the first that fits. The order of the tests is part of the logic: a longer entry must
// stand before a shorter one that begins it.
std::optional<bool> exportByTable(const std::string& choice) {
  const std::string u = upper(trim(choice));
  auto is = [&](std::string_view start) { return u.starts_with(upper(start)); };
  if (is("PDF")) return fileExport("PDF", "PDF");
  // Has to come before the plain "XML" test, which would also match this choice and write the raw
  // rows.
  if (is("XML (Formatted)")) return fileExport("XML", "XML");
  if (is("XML")) return xmlExport(choice);
  // Must precede the test for "Excel", whose beginning it shares; that later test takes in the
  // chart and launch choices, which excelExport tells apart.
  if (is("Excel-Formatted")) return fileExport("XLS", "xlsx");
  if (is("Word Document")) return fileExport("DOC", "DOC");
  if (is("HTML Document")) return fileExport("HTM", "HTM");
  if (is("Excel")) return excelExport(choice);
  if (is("ASCII-SDF")) return asciiExport("SDF", "Creating ASCII SDF file: ", "Creating ASCII SDF file: ");
  if (is("ASCII-Std. Delimited") || is("ASCII-DELIMITED (Standard)"))
    return asciiExport("DELIMITED", "Creating standard delimited AS", "Creating standard delimited ASCII file: ");
  if (is("ASCII-Tab Delimited") || is("ASCII-DELIMITED (Tab)"))
    return asciiExport("DELIMITED WITH TAB", "Creating tab delimited ASCII f", "Creating tab delimited ASCII file: ");
  if (is("ASCII-Custom Delimited") || is("ASCII-DELIMITED (Custom)")) {
    std::string delimiter = shell::textSetting("pg_asccust");
    // Without a custom delimiter the user is told so and gets the standard delimited file instead
    // of no file.
    if (delimiter.empty()) {
      shell::msgsvc(rt::Value::text("No custom delimiters defined"));
      return asciiExport("DELIMITED", "Creating standard delimited AS", "Creating standard delimited ASCII file: ");
    }
    return asciiExport("DELIMITED WITH CHARACTER " + delimiter, "Creating custom delimited ASCI",
                       "Creating custom delimited ASCII file: ");
  }
  if (is("Mail Merge-WordPerfect 5.x"))
    return mergeExport("VXMRGWP5", "WP5", "Creating WordPerfect 5.x merge", "Creating WordPerfect 5.x merge file: ");
  if (is("Mail Merge-Generic"))
    return mergeExport("VXMRGGRC", "TXT", "Creating GENERIC mail merge fi", "Creating GENERIC mail merge file: ");
  if (is("Mail Merge-Microsoft Word"))
    return mergeExport("VXMRGDOC", "DOC", "Creating Microsoft Word mail m", "Creating Microsoft Word mail merge file: ");
  // The table choices of the output types, in the formats a run of each type writes; the older layout is
  // written as such on the newer run time. Each is known by its output type ("Data-DBF/Current") too.
  auto table = [&](std::string_view type) { return is(type) || is(shell::dataTableFormat(type)); };
  // Kept in a variable because two tests need it: with vx_visualnatrt on, the older layout is
  // written in the vx_type2x format; with it off, the choice falls through to the current table
  // format below.
  const bool older = table(shell::kDataDbfOlder);
  if (older && shell::flagSetting("vx_visualnatrt", true))
    return tableExport(shell::textSetting("vx_type2x", "TYPE XBASE2X"), "Creating 2.x table file: ", "Creating 2.x table file: ");
  if (older || table(shell::kDataDbfCurrent))
    return tableExport("", "Creating table file: ", "Creating table file: ");
  if (table(shell::kDataDbfDbase3))
    return tableExport("TYPE DBASE3", "Creating dBASE table file: ", "Creating dBASE table file: ");
  return std::nullopt;
}

// Holds the variables of one output stage in a name frame of its own, previews once and then loops
// over the choices. Nested routines reach the choices, the layout and the print commands by name
// through that frame, so it must stay open until the loop has ended.
void vxoutgui(const rpt::ReportCommand& previewCommand, std::shared_ptr<CommandList> printCommands,
              const std::string& defaultChoice, const std::string& layout, const rt::Value& /*printSettings: printing reads gapsettings*/,
              int stripeCount) {
  rt::Names& n = names();
  // An action may redirect out_sendto, so the value found on entry is written back after each
  // action. A missing variable is treated as an empty text.
  const rt::Value formerSendto = n.exists("out_sendto") ? n.value("out_sendto") : rt::Value::text("");
  rt::Session& session = rt::session();
  if (session.current().used()) session.current().goTop();
  // The private variables declared from here on belong to this frame and do not touch variables of
  // the same name in the caller.
  auto frame = n.pushFrame();
  for (const char* name : {"opb_print", "opb_prev", "opb_form", "opb_export", "opb_sql", "opb_done"}) {
    n.declarePrivate(name);
    n.assign(name, rt::Value::text(""));
  }
  auto priv = [&](const char* name, rt::Value v) {
    n.declarePrivate(name);
    n.assign(name, std::move(v));
  };
  priv("opb_sendmail", rt::Value::logical(false));
  priv("opm_dflt", rt::Value::text(defaultChoice));
  priv("opm_frx", rt::Value::text(layout));
  priv("opm_file", rt::Value::text(""));
  priv("opm_edwin", rt::Value::text(""));
  priv("op_msgemail", rt::Value::text(""));
  priv("lnstrip", rt::Value::number(1));
  priv("lnstripcnt", rt::Value::number(stripeCount));
  priv("glnoreprocess", rt::Value::logical(false));
  priv("rpt_thermo", rt::Value::logical(false));
  priv("lcfrxnoext", rt::Value::text(""));
  // The print-command list, for the preview's toolbar to print with.
  priv("gaprtcmd", rt::Value::object(std::make_shared<CommandListObject>(printCommands)));
  rt::current().host().clearWait();

  // With pg_erhandl off, errors of previews and exports go on to the caller instead of being shown
  // and swallowed here.
  const bool handle = shell::flagSetting("pg_erhandl", true);
  // Counts failures without a good preview between them. After the first failure no choice is
  // pending, so the loop previews once more; a second failure sets opb_done and the next pass
  // ends.
  int failedInARow = 0;
  auto preview = [&] {
    try {
      vxdorepo(previewCommand);
      failedInARow = 0;
    } catch (const rt::Error& e) {
      if (!handle) throw;
      shell::rq_error(e.message(), "was encountered during the report.", "Report Cancelled!");
      // A preview that fails again ends the loop instead of being tried without end.
      if (++failedInARow >= 2) n.assign("opb_done", rt::Value::text("Done"));
    }
  };
  // Previews and actions may select another work area, so the number is kept and selected again at
  // the start of a pass and after an action.
  const int areaNumber = session.selected();
  // The first preview runs before the loop, so the first pass already finds what the toolbar chose
  // in it.
  preview();

  rt::Object* manager = managerWindow();
  bool managerWasVisible = false, managerSeen = false;
  // Does nothing unless the visibility was really read, so an early exit cannot hide a window that
  // was showing.
  auto restoreManager = [&] {
    if (manager && managerSeen) manager->setProperty("Visible", rt::Value::logical(managerWasVisible));
  };
  try {
    bool ends = false;
    while (!ends) {
      session.select(areaNumber);
      if (manager) {
        // Read on the first pass alone: later passes would find the .F. set by the next line and
        // leave the window hidden for good.
        if (!managerSeen) managerWasVisible = visible(manager), managerSeen = true;
        manager->setProperty("Visible", rt::Value::logical(false));
      }
      // With none of these choices pending, as after a finished action, the pass becomes a
      // preview. This is what brings the preview back.
      if (!choiceSet("opb_done") && !choiceSet("opb_print") && !choiceSet("opb_form") && !choiceSet("opb_export") &&
          !choiceSet("opb_prev"))
        n.assign("opb_prev", rt::Value::text("Preview"));
      bool exported = false, exportedOk = false;
      if (choiceSet("opb_print")) {
        vxoutopt().printit();
      } else if (choiceSet("opb_prev")) {
        // The layout name without its extension: "sales.frx" becomes "sales". Without a dot rfind
        // gives npos, and the whole name stays.
        n.assign("lcfrxnoext", rt::Value::text(trim(layout).substr(0, trim(layout).rfind('.'))));
        // Must be cleared before the preview runs, since the toolbar writes the next choice into
        // these same variables. The continue below skips the clearing at the end of the pass for
        // the same reason.
        n.assign("opb_prev", rt::Value::text(""));
        preview();
        continue;  // the next pass acts on what the toolbar chose in this preview
      } else if (choiceSet("opb_form")) {
        std::string form = upper(trim(textOf(n.value("opb_form"))));
        if (form == "NEXT" || form == "PREV") {
          int strip = whole(n.value("lnstrip"));
          // The step stays between 1 and stripeCount. With a stripeCount of 0, NEXT gives 0 and
          // the line after lifts it to 1.
          strip = form == "NEXT" ? std::min(stripeCount, strip + 1) : std::max(1, strip - 1);
          if (strip < 1) strip = 1;
          n.assign("lnstrip", rt::Value::number(strip));
          std::string name = trim(shell::textSetting("tmp_frxname"));
          // Cuts the stripe letter and ".FRX", five characters, before the new letter is added: on
          // stripe 2, "XTABA.FRX" becomes "XTABB.FRX".
          if (name.size() > 5) name.resize(name.size() - 5);
          set("tmp_frxname", rt::Value::text(name + static_cast<char>('A' + strip - 1) + ".FRX"));
        } else {
          // Editing the layout ends this output stage; the loop does not go on with the command it
          // was started with.
          vxoutopt().modifylayout(previewCommand);
          ends = true;
        }
      } else if (choiceSet("opb_export")) {
        std::string choice = trim(textOf(n.value("opb_export")));
        exported = true;
        if (upper(choice) == "BROWSE") {
          // Browsing writes no file, so it must not reach the mail step below.
          exported = false;
          browse();
          if (crossTab()) ends = true;
        } else {
          try {
            // The flag outlives a single call, so a cancel from an earlier export would otherwise
            // silence the message for this one.
            saveCancelled = false;
            exportedOk = exportChoice(choice);
            if (!exportedOk && !saveCancelled) {
              shell::msgsvcverify("The export did not write a fil", "OK", "The export did not write a file: %C1%");
              shell::msgsvc(rt::Value::text("The export did not write a fil"), rt::Value::text(choice));
            }
          } catch (const rt::Error& e) {
            if (!handle) throw;
            shell::rq_error(e.message(), "was encountered during the export.", "Export Cancelled!");
          }
        }
      } else if (choiceSet("opb_sql")) {
        const std::string former = shell::textSetting("sql_string");
        callRegistered("SHOW_SQL", {rt::Value::text("OUTPUT")});
        const std::string now = trim(shell::textSetting("sql_string"));
        // Both texts are trimmed before the comparison, so added blanks at the ends do not count
        // as a change; an emptied statement is dropped in favour of the former one.
        if (!now.empty() && now != trim(former)) {
          if (changedSqlAllowed(now)) {
            ends = true;
          } else {
            set("sql_string", rt::Value::text(former));
            shell::msgsvcverify("The changed statement was not k", "OK",
                                "The changed statement was not kept: only a single SELECT statement may be run, "
                                "by a user who may edit SQL.");
            shell::msgsvc(rt::Value::text("The changed statement was not k"));
          }
        } else {
          set("sql_string", rt::Value::text(former));
        }
      } else if (choiceSet("opb_done")) {
        ends = true;
      }
      session.select(areaNumber);
      if (exported && shell::flagSetting("opb_sendmail")) {
        // A cancelled or failed export is not mailed, because lctmpoutfile may then name an older
        // file or one that does not exist.
        if (exportedOk)
          reportServices().sendMail(shell::textSetting("lctmpoutfile"), shell::textSetting("op_msgemail"), false);
      }
      // Without this the same action would run again on the next pass. The local flag ends carries
      // the decision to stop, so opb_done can be cleared too.
      for (const char* name : {"opb_export", "opb_prev", "opb_print", "opb_done", "opb_form", "opb_sql"})
        n.assign(name, rt::Value::text(""));
      set("out_sendto", formerSendto);
    }
  } catch (...) {
    // The window must come back on an error as well; the exception then goes on unchanged.
    restoreManager();
    throw;
  }
  restoreManager();
}

}  // namespace output
