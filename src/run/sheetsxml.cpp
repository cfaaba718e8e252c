/*
 * Hands the result in the current work area on as a spreadsheet or as XML. The launch, pivot and
 * chart cases first copy it to a workbook, then pass Excel the file name with headings and counts,
 * taken from the request's columns or, for a cross-tab, from values already prepared. The XML case
 * reads the rows into a result set, writes it with an optional stylesheet and opens it when the
 * destination is the screen. A failed Excel call or XML write is reported through ret_val, which
 * is left untouched on success.
 */
#include "run/sheetsxml.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "output/exportfiles.h"
#include "output/vxsavfrm.h"
#include "query/ditem.h"
#include "run/outputstep.h"
#include "run/runvalues.h"
#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/xml/cursorxml.h"
#include "shell/msgsvc.h"

namespace run {

namespace fs = std::filesystem;
using rt::Value;

namespace {

// One request column as the spreadsheet cases see it.
struct Column {
  // Keeps the position in the request even when earlier columns are left out of the list.
  size_t number = 0;  // the request column, from 1
  std::string agop, hdr1, hdr2;      // the column's aggregate and own headings
  std::string itemHdr1, itemHdr2;    // its data item's headings
  // Stays 'C' when the data item is not found or has a blank type.
  char type = 'C';
  bool axis = false;                 // a cross-tab axis item
  bool count() const { return upper(agop) == "COUNT"; }
  std::string withAggregate(const std::string& h) const { return agop.empty() ? h : agop + " of " + h; }
  // The launch heading: the column's own headings, else its data item's.
  std::string launchHeading() const {
    if (count()) return "Item Count";
    if (!hdr1.empty() || !hdr2.empty()) return hdr1 + (hdr1.empty() ? "" : "/") + hdr2;
    return withAggregate(itemHdr1.empty() ? itemHdr2 : itemHdr1 + "/" + itemHdr2);
  }
  // The pivot and chart heading, without the aggregate.
  std::string plainHeading() const {
    if (count()) return "Item Count";
    return itemHdr1.empty() ? itemHdr2 : itemHdr1 + " " + itemHdr2;
  }
  // A count keeps the bare "Item Count"; a SUM over "Net" and "Amount" becomes "SUM of Net
  // Amount", joined by a space where the launch heading has a slash.
  std::string aggregatedHeading() const { return count() ? plainHeading() : withAggregate(plainHeading()); }
};

// The reported columns of the request with their data items.
std::vector<Column> reportedColumns() {
  std::vector<Column> out;
  const size_t count = static_cast<size_t>(number("fld_cnt"));
  auto reported = arrayOf("fld_rpt");
  for (size_t i = 1; i <= count; ++i) {
    // A column is dropped only when its flag exists and is off; with no fld_rpt array, or one that
    // is too short, it counts as reported.
    if (reported && i <= reported->size() && !isOn(reported->at(i))) continue;
    Column c;
    c.number = i;
    c.agop = trim(element("fld_agop", i));
    c.hdr1 = trim(element("fld_hdr1", i));
    c.hdr2 = trim(element("fld_hdr2", i));
    // The headings and type come from the current row of Rpt_Ditem, so the look-up has to run
    // before they are read. Without a match the item headings stay empty.
    if (query::find_rpt_ditem(upper(trim(element("fld_key", i))))) {
      rt::WorkArea& d = rt::session().byAlias("Rpt_Ditem");
      c.itemHdr1 = trim(d.get("rdi_hdr1").asString());
      c.itemHdr2 = trim(d.get("rdi_hdr2").asString());
      const std::string t = trim(d.get("rdi_fldtyp").asString());
      c.type = t.empty() ? 'C' : static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
      // The field is optional in the table, so its presence is tested before it is read.
      if (d.table().fieldIndex("rdi_xtaxis") >= 0) c.axis = isOn(d.get("rdi_xtaxis"));
    }
    out.push_back(c);
  }
  return out;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

rt::CallArg textArg(const std::string& s) {
  rt::CallArg a;
  a.value = Value::text(s);
  return a;
}
rt::CallArg numberArg(double n) {
  rt::CallArg a;
  a.value = Value::number(n);
  return a;
}
// The array has at least one element: an empty list is passed as a single false. The callers
// therefore send the real number of entries as a separate argument. Array elements count from 1,
// hence the shift by one.
rt::CallArg arrayArg(const std::vector<Value>& values) {
  rt::CallArg a;
  a.array = std::make_shared<rt::Array>(std::max<size_t>(1, values.size()), 0);
  a.array->fill(Value::logical(false));
  for (size_t i = 0; i < values.size(); ++i) a.array->at(i + 1) = values[i];
  return a;
}

void callExcel(const std::string& function, std::vector<rt::CallArg> args) {
  if (!outputServices().vxexcel(function, args)) assignValue("ret_val", Value::logical(false));
}

void selectRequests() {
  if (rt::session().find("Rpt_Rqst")) rt::session().select("Rpt_Rqst");
}

// The status, the copy to the workbook and the rows copied plus 1 (the heading row). False when the copy
// failed.
bool copyToWorkbook(std::string& file, double& rows) {
  file = workbookFile();
  outputStatus("Creating XLS spreadsheet: %C1%...", "Creating XLS spreadsheet: %C1%...", file);
  assignValue("vxlcopynotify", Value::logical(false));
  if (!copyResult("TYPE XL5", file)) return false;
  rt::WorkArea& a = rt::session().current();
  double n = 0;
  if (a.used()) {
    const uint32_t rec = a.recno();
    // Counts by walking the work area, which moves its record pointer. The former record is put
    // back only when its number lies within the table, since the pointer may have stood past the
    // last row. 120 rows visited give rows = 121.
    for (a.goTop(); !a.eof(); a.skip()) ++n;
    if (rec >= 1 && rec <= a.table().recordCount()) a.goTo(rec);
  }
  rows = n + 1;
  std::error_code ec;
  file = fs::absolute(file, ec).string();
  return true;
}

double crossTabColumns() { return number("gnxtbcols"); }

}  // namespace

// The 100 in the message key is not tested here; calling this only for large results is up to the
// caller.
bool confirmLargeChart() {
  char count[32];
  std::snprintf(count, sizeof count, "%.0f", number("sql_tally"));
  std::string digits = count, grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before the 2
    // (six left) and one before the 5 (three left), giving 1,234,567.
    if (i && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  shell::msgsvcverify("100+ records for Excel-Chart", "YN",
                      "The chart would show %C1% records.|Do you want the chart anyway?");
  const Value answer = shell::msgsvc(Value::text("100+ records for Excel-Chart"), Value::text(grouped));
  // The answer may come back as text, a logical or a number; whatever is not one of these three
  // forms of yes counts as no.
  return (answer.isText() && begins(answer.asString(), "Y")) ||
         (answer.type() == rt::Type::Logical && answer.asLogical()) || (answer.isNumeric() && answer.asNumber() == 6);
}

// A logical vx_excel decides alone. Otherwise only a pg_look4excel that is a logical false gives
// false, so with neither value set the answer is true.
bool excelAvailable() {
  const Value v = valueOf("vx_excel");
  if (v.type() == rt::Type::Logical) return v.asLogical();
  const Value look = valueOf("pg_look4excel");
  return look.type() != rt::Type::Logical || look.asLogical();
}

int chartTypeCode(const std::string& type) {
  // The kind of chart starts after the first 21 characters of the output type. A shorter text
  // leaves it empty and ends in the default 10, the same code as COLUMN. The comparison is with
  // the whole name, so "3D BAR" gives 8 and is not taken for BAR.
  const std::string kind = upper(trim(type.size() > 21 ? type.substr(21) : std::string()));
  static const std::pair<const char*, int> kCodes[] = {{"PIE", 4},    {"COLUMN", 10},   {"BAR", 2},    {"LINE", 1},
                                                       {"3D PIE", 9}, {"3D COLUMN", 11}, {"3D BAR", 8}, {"3D LINE", 6}};
  for (const auto& [name, code] : kCodes)
    if (kind == name) return code;
  return 10;
}

void excelLaunch() {
  std::string file;
  double rows = 0;
  if (!copyToWorkbook(file, rows)) return;
  // A cross-tab has its headings ready as tab-separated text and its own column count, so the
  // request's columns are not consulted and no date columns are named.
  if (flag("glxtab")) {
    callExcel("Launch", {textArg(file), textArg(text("gcxtbtabs")), textArg(""), numberArg(0), numberArg(crossTabColumns())});
    return;
  }
  std::vector<std::string> heads;
  std::vector<Value> dates;
  for (const Column& c : reportedColumns()) {
    // A column headed *BLANK* adds neither a heading nor a date entry, which keeps the heading
    // count passed below equal to the headings sent.
    if (upper(c.hdr1) == "*BLANK*" || upper(c.itemHdr1) == "*BLANK*") continue;
    heads.push_back(c.launchHeading());
    // A counted date column holds a number of items, so it is not listed as a date.
    if (c.type == 'D' && !c.count()) dates.push_back(Value::number(static_cast<double>(c.number)));
  }
  callExcel("Launch", {textArg(file), textArg(joined(heads, "\t")), arrayArg(dates),
                       numberArg(static_cast<double>(dates.size())), numberArg(static_cast<double>(heads.size()))});
}

void excelPivot() {
  // Tested before the copy, so no workbook is made for a request that cannot be pivoted.
  if (number("fld_cnt") <= 1) {
    showMessage("Pivot Table Needs 2 or more Data Items", "A pivot table needs 2 or more data items.");
    return;
  }
  std::string file;
  double rows = 0;
  if (!copyToWorkbook(file, rows)) return;
  // The cross-tab's first key becomes the single row field, in quotes, and each non-blank text in
  // gabrwhead becomes a data field.
  if (flag("glxtab")) {
    std::vector<Value> data;
    auto heads = arrayOf("gabrwhead");
    for (size_t i = 1; heads && i <= heads->size(); ++i)
      if (heads->at(i).isText() && !trim(heads->at(i).asString()).empty()) data.push_back(Value::text(trim(heads->at(i).asString())));
    callExcel("Pivot", {numberArg(rows), numberArg(crossTabColumns()), textArg(file),
                        textArg("\"" + trim(element("fld_key", 1)) + "\""), arrayArg(data), textArg(text("gcxtbtabs")),
                        numberArg(1), numberArg(static_cast<double>(data.size())), arrayArg({}), numberArg(0)});
    return;
  }
  std::vector<std::string> rowFields, heads;
  std::vector<Value> data, dates;
  const std::vector<Column> columns = reportedColumns();
  for (const Column& c : columns) {
    // The count test has to come first: a counted character column would otherwise become a row
    // field by its type. The axis flag likewise makes a numeric column a row field. For example, a
    // character Region and a numeric Amount with SUM give the row field "Region" and the data
    // field SUM of Amount. Other types only add a heading, so the headings still match the column
    // count.
    if (c.count()) {
      data.push_back(Value::text("Item Count"));
      heads.push_back("Item Count");
    } else if (c.type == 'C' || c.type == 'D' || c.type == 'L' || c.type == 'M' || c.axis) {
      rowFields.push_back("\"" + c.plainHeading() + "\"");
      heads.push_back(c.plainHeading());
      if (c.type == 'D') dates.push_back(Value::number(static_cast<double>(c.number)));
    } else if (c.type == 'N') {
      data.push_back(Value::text(c.aggregatedHeading()));
      heads.push_back(c.aggregatedHeading());
    } else {
      heads.push_back(c.plainHeading());
    }
  }
  callExcel("Pivot", {numberArg(rows), numberArg(static_cast<double>(columns.size())), textArg(file),
                      textArg(joined(rowFields, ",")), arrayArg(data), textArg(joined(heads, "\t")),
                      numberArg(static_cast<double>(rowFields.size())), numberArg(static_cast<double>(data.size())),
                      arrayArg(dates), numberArg(static_cast<double>(dates.size()))});
  selectRequests();
}

void excelChart() {
  std::string file;
  double rows = 0;
  if (!copyToWorkbook(file, rows)) return;
  const int code = chartTypeCode(text("out_type"));
  if (flag("glxtab")) {
    callExcel("Chart", {numberArg(rows), numberArg(crossTabColumns()), textArg(file), numberArg(code),
                        textArg(text("rq_desc")), textArg(text("gcxtbtabs"))});
    return;
  }
  std::vector<std::string> heads;
  // No column is skipped for a *BLANK* heading here, unlike in the launch.
  for (const Column& c : reportedColumns()) heads.push_back(c.aggregatedHeading());
  callExcel("Chart", {numberArg(rows), numberArg(static_cast<double>(heads.size())), textArg(file), numberArg(code),
                      textArg(text("rq_desc")), textArg(joined(heads, "\t"))});
  selectRequests();
}

// For the screen the name is built from the request name in the current folder, otherwise from
// lctmpoutfile. The extension test ignores case: "sales" becomes "sales.XML", while "sales.xml"
// stays as it is. The result therefore ends in a four-character extension, which xmlOutput relies
// on when it derives the stylesheet's name.
std::string xmlFileName() {
  std::string file = begins(text("out_sendto"), "Screen")
                         ? (fs::current_path() / output::fileComponent(trim(text("rq_name")), "output")).string()
                         : trim(text("lctmpoutfile"));
  if (!lower(file).ends_with(".xml")) file += ".XML";
  return file;
}

// The look of the pages a generated stylesheet makes of an XML output.
constexpr const char* kPlainStyles =
    "body { font-family: sans-serif; font-size: 10pt; margin: 1em; }\n"
    "h1 { font-size: 14pt; }\n"
    "table { border-collapse: collapse; }\n"
    "td { padding: 2px 8px; border-bottom: 1px solid #ccc; vertical-align: top; }\n"
    "tr:first-child td { font-weight: bold; border-bottom: 2px solid #888; }\n";

// Builds a page with the request's description, its filter, one table row per result row and the
// tally text. Values are escaped before they go into the markup, since a description holding & or
// < would make the stylesheet unreadable as XML.
std::string generatedStylesheet(const std::vector<std::string>& fields) {
  const auto esc = [](const std::string& s) { return output::escapeMarkup(s); };
  const std::string desc = esc(trim(text("rq_desc")));
  std::string x = "<?xml version='1.0'?>\r";
  x += "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">";
  x += "<xsl:template match=\"/\">\r";
  x += "<html><head><title>" + desc + "</title>\r";
  x += "<link rel=\"stylesheet\" type=\"text/css\" href=\"styles.css\"/>\r";
  x += "</head>\r";
  x += "<body><h1>" + desc + "</h1><table><tr><td><b>" + esc(text("flt_label")) + "</b></td><td>" +
       esc(text("flt_display")) + "</td></tr></table>\r";
  x += "<table width=\"100%\"><tr>";
  for (size_t i = 0; i < fields.size(); ++i) {
    // A field beyond the request's columns is headed by its own name.
    const std::string key = i + 1 <= static_cast<size_t>(number("fld_cnt")) ? trim(element("fld_key", i + 1)) : fields[i];
    x += "<td>" + esc(key.empty() ? fields[i] : key) + "</td>\r";
  }
  // This path has to agree with the root and row names xmlOutput gives the serialiser, or the
  // table comes out without rows.
  x += "</tr><xsl:for-each select=\"xdoc/info/row\"><tr>";
  // XML names are case-sensitive, so the lower-case names here must match the elements the
  // serialiser writes for the fields.
  for (const std::string& f : fields) x += "<td><xsl:value-of select=\"" + esc(lower(f)) + "\"/></td>\r";
  x += "</tr>\r</xsl:for-each></table>";
  x += "<p>" + esc(text("sql_tallytxt")) + "</p></body></html></xsl:template></xsl:stylesheet>";
  return x;
}

void xmlOutput() {
  rt::WorkArea& a = rt::session().current();
  rt::ResultSet rs;
  std::vector<std::string> fields;
  // With no table in use the result set stays empty, and an XML file is still written.
  if (a.used()) {
    for (const rt::FieldDef& f : a.table().fields()) {
      rs.columns.push_back({f.name, f.type, f.width, f.decimals, f.nullable});
      fields.push_back(f.name);
    }
    const uint32_t rec = a.recno();
    for (a.goTop(); !a.eof(); a.skip()) {
      std::vector<Value> row;
      for (int i = 0; i < a.table().fieldCount(); ++i) row.push_back(a.get(i));
      rs.rows.push_back(std::move(row));
    }
    if (rec >= 1 && rec <= a.table().recordCount()) a.goTo(rec);
  }
  rt::XmlWriteOptions o;
  o.root = "xdoc/info";
  o.row = "row";
  // The declaration is written by hand below, because the stylesheet instruction has to stand
  // between it and the root element.
  o.declaration = false;
  const std::string body = rt::cursorToXml(rs, a.used() ? a.alias() : std::string("result"), o);
  std::string file = xmlFileName();
  // The declaration's line ends as the serialiser ends every other line.
  std::string head = "<?xml version=\"1.0\"?>\n";
  if (!containsWord(text("out_type"), "No Stylesheet")) {
    std::error_code ec;
    const std::string own = trim(text("out_frx"));
    std::string sheet;
    // The request's own stylesheet is linked by the path given, but only when it is an existing
    // file; otherwise one is generated beside the output.
    if (!own.empty() && fs::is_regular_file(own, ec)) {
      sheet = own;
    } else {
      // Swaps the last four characters: "sales.xml" gives "sales.xsl" and "sales.XML" gives
      // "sales.XSL".
      sheet = file.substr(0, file.size() - 4) + (file.ends_with(".xml") ? ".xsl" : ".XSL");
      output::writeReplacing(sheet, generatedStylesheet(fields));
      // The generated stylesheet links styles.css beside it: a plain one is written when there is none,
      // and a site's own is kept.
      const fs::path css = fs::path(sheet).parent_path() / "styles.css";
      if (!fs::exists(css, ec)) output::writeReplacing(css.string(), kPlainStyles);
      // The generated sheet lies in the output's folder, so the link needs only its file name and
      // holds when both files are moved together.
      sheet = fs::path(sheet).filename().string();
    }
    head += "<?xml-stylesheet type=\"text/xsl\" href=\"" + output::escapeMarkup(sheet) + "\"?>";
    file = fs::absolute(file, ec).string();
  }
  try {
    output::writeReplacing(file, head + body);
  } catch (const rt::Error&) {
    // After a failed write lctmpoutfile keeps its former value and nothing is opened.
    showMessage("Copy To Error", "The output could not be written to %C1%.", file);
    assignValue("ret_val", Value::logical(false));
    return;
  }
  // Later steps find the file under its final name, including an added extension.
  assignValue("lctmpoutfile", Value::text(file));
  if (begins(text("out_sendto"), "Screen")) {
    std::error_code ec;
    const fs::path former = fs::current_path(ec);
    // The document is opened with the run's temporary folder as the current one, and the former
    // folder is put back afterwards. The file name is already absolute for the screen, so the
    // change does not affect where it points.
    fs::current_path(runTempFolder(), ec);
    rt::current().host().openDocument(fs::absolute(file, ec).string());
    fs::current_path(former, ec);
  }
}

}  // namespace run
