/*
 * Settles where a request's result goes when a batch row asks for it. The current row of VX_Batch
 * is the input and the named out_ settings are the output, so rq_name and out_type must be set
 * before applyRowSendTo runs. That function picks a branch by the row's send-to, builds a file
 * name from the request name and rq_DftExt where one is needed, and lastly lets the row's own
 * output file, once checked, replace it. A refusal is written to the row as its error and answered
 * with false.
 */
#include "reqmgr/outputsettings.h"

#include <filesystem>

#include "query/runservices.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/graphical.h"
#include "shell/msgsvc.h"
#include "shell/newobj.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vxbatch.h"
#include "systables/tabledef.h"

namespace reqmgr {

namespace {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::upper;

std::string val(std::string_view name) { return shell::textSetting(name); }
void put(std::string_view name, std::string_view v) { shell::setSetting(name, rt::Value::text(std::string(v)), false); }

rt::WorkArea* batchRow() { return commandRow(); }
std::string rowField(std::string_view field) { return std::string(trimAll(commandField(field))); }

std::string requestName() { return std::string(trimAll(val("rq_name"))); }

// "Report-Columns" unless the type is a report already.
void reportType() {
  if (!upper(val("out_type")).starts_with("REPORT")) put("out_type", "Report-Columns");
}

// Joins and tidies the path as text only; the disk is not looked at.
std::string inOutputFolder(const std::string& file) {
  return (fs::path(outputFolder()) / file).lexically_normal().string();
}

// Answers false in every case, so a caller can record the error and leave in one statement.
// Without a current row nothing is recorded.
bool failRow(const std::string& why) {
  if (batchRow()) shell::UpdBatch("error", rt::Value::text(why));
  return false;
}

}  // namespace

// Callers must expect nullptr: the table may be closed or stand at its end.
rt::WorkArea* commandRow() {
  rt::WorkArea* b = rt::session().find("VX_Batch");
  return b && b->used() && !b->eof() ? b : nullptr;
}

// A column the table does not have reads as empty text, the same as an empty field.
std::string commandField(std::string_view field) {
  rt::WorkArea* b = commandRow();
  if (!b || b->table().fieldIndex(field) < 0) return {};
  return b->get(field).asString();
}

// The type is matched by its beginning, in any letter case, and the first match wins. The Excel
// chart test looks anywhere in the text and therefore stands before Graph, which would otherwise
// claim a type such as "Graph-Excel Chart".
std::string rq_DftExt(std::string_view given, bool code) {
  const std::string type = upper(trimAll(given));
  auto is = [&](std::string_view prefix) { return type.starts_with(upper(prefix)); };
  std::string c;
  if (is("Browse")) c = "Brw";
  else if (type.find("EXCEL CHART") != std::string::npos) c = "XLS";
  else if (is("Graph")) c = "Grf";
  else if (is("Report")) c = "Rpt";
  else if (is("Labels")) c = "Lab";
  else if (is("Spreadsheet")) {
    // The code is taken from the brackets: "Spreadsheet-Excel (XLS) -- Launch" gives XLS, which
    // becomes ".xlsx" below. Without a bracket there is no code and no extension.
    const size_t open = type.find('(');
    if (open != std::string::npos) c = std::string(trimAll(std::string(given.substr(open + 1, 3))));
  } else if (is("Mail Merge-WordPerfect 5.x")) c = "MMW";
  else if (is("Mail Merge-Microsoft Word")) c = "DOC";
  else if (is("Mail Merge-Generic")) c = "MMG";
  else if (is("Mail Merge-Custom")) c = "MMC";
  else if (is("ASCII-SDF")) c = "SDF";
  else if (is("ASCII-Std. Delimited") || is("ASCII-DELIMITED (Standard)")) c = "ASC";
  else if (is("ASCII-Custom Delimited") || is("ASCII-DELIMITED (Custom)")) c = "CDL";
  else if (is("Data-DBF")) c = "DBF";
  else if (is("XML")) c = "XML";
  else if (is("Data-Cursor")) c = "Cur";
  else if (is("Data-Array")) c = "Ary";
  // The code keeps its mixed case, while the extension is in capitals: a report gives "Rpt" here
  // and ".RPT" at the end.
  if (code) return c;
  // Workbooks are written as XLSX packages, the Excel charts among them.
  if (c == "XLS") return ".xlsx";
  // Graphs and cursors have codes of their own, Grf and Cur, but their files are tables. This has
  // to come before the general rule, which would give ".GRF".
  if (is("Graph") || is("Data-Cursor")) return ".DBF";
  if (is("Data-Array") || c.empty()) return {};
  return "." + upper(c);
}

// The user's folder counts only when the override is switched on and the folder is not blank;
// otherwise pf_outdir is used, which may itself be empty.
std::string outputFolder() {
  const std::string own(trimAll(val("lg_outdir")));
  if (shell::flagSetting("lg_ovrpath") && !own.empty()) return own;
  return std::string(trimAll(val("pf_outdir")));
}

// An empty result means refusal, with the reason in why; on success why is left untouched.
std::string checkedOutputFile(std::string_view file, std::string& why) {
  // The characters are read as unsigned, since bytes above 0x7F in accented names could otherwise
  // be negative and pass for control characters.
  for (unsigned char c : file)
    if (c < 0x20 || c == 0x7F) {
      why = "The output file name holds a control character";
      return {};
    }
  std::error_code ec;
  fs::path path = fs::path(std::string(trimAll(file)));
  if (path.is_relative()) path = fs::path(outputFolder()) / path;
  // The part of the path that exists is resolved and the rest kept, so the file need not exist yet
  // and the table test below sees the real name.
  path = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec || path.filename().empty() || fs::is_directory(path, ec)) {
    why = "The output file " + std::string(trimAll(file)) + " is a folder";
    return {};
  }
  // A system table, or its memo or index file, under any letter case.
  const std::string stem = upper(path.stem().string());
  // Only the name without its extension is compared, so a table's name is refused in any folder
  // and with any extension, ".pdf" included.
  for (const systables::TableDef* t : systables::allTables())
    if (upper(fs::path(std::string(t->defaultFile)).stem().string()) == stem) {
      why = "The output file " + path.string() + " is one of the installation's own tables";
      return {};
    }
  return path.string();
}

// Without a row, or with an empty send-to, the request's own settings stand, apart from the
// printer line. True means the settings are ready to use.
bool applyRowSendTo() {
  rt::WorkArea* b = batchRow();
  std::string row;
  if (b) {
    row = upper(trimAll(b->get("sendto").asString()));
    // The row itself is changed too, so whoever reads sendto later finds it trimmed and in
    // capitals.
    b->replace("sendto", rt::Value::text(row));
  }
  const std::string name = requestName();
  const std::string outputfile = rowField("outputfile");
  const std::string own = upper(val("out_sendto"));
  // For a request named SALES of type XML this gives "SALES.XML". A file named in the row goes in
  // unchecked for now and is replaced by its checked path at the end.
  auto fileOr = [&](const std::string& type) { put("out_file", outputfile.empty() ? name + rq_DftExt(type) : outputfile); };
  auto begins = [&](std::string_view p) { return row.starts_with(p); };

  // An explicit send-to of the row wins; the printer line stands for a row that asks for the printer,
  // or for an empty row on a request that prints.
  if (begins("SCREEN")) {
    put("out_sendto", "Screen");
  } else if (begins("PRINTER") || (row.empty() && own.starts_with("PRINTER"))) {
    put("out_sendto", "Printer");
    // The row's DOS printer is used only for output that fngui does not count as graphical;
    // otherwise, or when it is blank, the Windows printer is taken. With neither, the printer
    // settings stay as they were.
    const std::string dos = rowField("dosprtr"), win1 = rowField("winprtr1");
    if (!shell::fngui(val("out_gstyle"), val("out_frx")) && !dos.empty())
      put("out_printr", dos);
    else if (!win1.empty()) {
      put("out_wtag", win1);
      put("out_wtag2", rowField("winprtr2"));
    }
  } else if (begins("FILE")) {
    put("out_sendto", "File");
    fileOr(val("out_type"));
  } else if (begins("DASHBOARD")) {
    // The result is added to the dashboard by the dashboard form's own operation; no file is read as code.
    if (!shell::classes().find("dashboard")) return query::notAvailable("The dashboard");
    // Created only when missing, so a value already there is kept.
    if (!rt::current().names().exists("vxdash")) shell::setSetting("vxdash", rt::Value::logical(false));
    put("out_sendto", "File");
    put("out_type", "Data-Cursor");
    // Without a file in the row the name ends in ".DBF", the extension rq_DftExt gives a cursor.
    fileOr("Data-Cursor");
    put("out_aftout", "");
  } else if ((begins("EXCEL") || begins("XLS")) && upper(val("out_type")).starts_with("REPORT")) {
    // A report keeps its type and is sent as XLS. The next branch takes other types and turns them
    // into a spreadsheet file, so this narrower test has to come first.
    put("out_sendto", "XLS");
    put("out_file", name + ".xlsx");
  } else if (begins("EXCEL") || begins("XLS")) {
    put("out_type", "Spreadsheet-Excel (XLS) -- Launch");
    put("out_sendto", "File");
    put("out_file", name + ".xlsx");
  } else if (begins("DOC")) {
    reportType();
    put("out_sendto", "DOC");
    put("out_file", name + ".DOC");
  } else if (begins("TXT")) {
    put("out_type", "ASCII-Std. Delimited");
    put("out_sendto", "File");
    fileOr("ASCII-Std. Delimited");
  } else if (begins("PDF") || begins("HTM")) {
    reportType();
    const std::string kind = begins("PDF") ? "PDF" : "HTM";
    put("out_sendto", kind);
    // A file named in the row is left to the check at the end.
    if (outputfile.empty()) put("out_file", inOutputFolder(name + "." + kind));
  } else if (begins("EMAIL")) {
    reportType();
    put("out_sendto", "PDF");
    put("out_file", inOutputFolder(name + ".PDF"));
    // A blank address is filled because the mail needs some recipient text; one already set is
    // kept.
    if (trimAll(val("rq_email")).empty()) put("rq_email", "Recipient");
  } else if (row.find("SQL") != std::string::npos || row.find("FRX") != std::string::npos ||
             row.find("VANTORIS") != std::string::npos) {
    // These words are looked for anywhere in the send-to, so the branches that test its beginning
    // go first. A row whose action is NEW or EDIT leaves out_sendto unchanged.
    const std::string action = upper(rowField("action"));
    if (action != "NEW" && action != "EDIT") put("out_sendto", row == "VANTORIS" ? "VANTORIS-SQL&FRX" : row);
  } else if (!row.empty()) {
    shell::msgsvcverify("Unknown Sendto", "OK", "The send-to %C1% is not known.");
    shell::msgsvc(rt::Value::text("Unknown Sendto"), rt::Value::text(row));
    return failRow("Unknown Sendto " + row);
  }
  // Runs after every branch that succeeds, so the row's file also replaces names built above for
  // workbooks or mail. On a refusal the send-to and type set above stay changed, and the false
  // answer must stop the run.
  if (!outputfile.empty()) {
    std::string why;
    const std::string real = checkedOutputFile(outputfile, why);
    if (real.empty()) {
      shell::msgsvc(rt::Value::text(why));
      return failRow(why);
    }
    put("out_file", real);
  }
  return true;
}

}  // namespace reqmgr
