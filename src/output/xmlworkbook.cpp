// The spreadsheet XML workbook and the text escapes of the request exchange.

#include "output/xmlworkbook.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>
#include <vector>

#include "output/common.h"
#include "output/outputfiles.h"
#include "runtime/besidefile.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

// The search resumes after the inserted text, so a replacement that contains the searched text
// ("&" to "&amp;") is not matched again. `from` must not be empty.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

rt::Names& names() { return rt::current().names(); }
// Answers nullptr for an unknown name and for a plain value alike; the caller decides whether that
// is an error.
const rt::Array* arrayOf(std::string_view name) {
  const rt::Variable* v = names().find(name);
  return v && v->isArray() ? v->array.get() : nullptr;
}
// Counts from 1, as the request's lists do. A missing array or an index past its end gives empty
// text, so a short list falls back to the defaults.
std::string element(const rt::Array* a, size_t i) { return a && i >= 1 && i <= a->size() ? textOf(a->at(i)) : ""; }

// The reason a worksheet or a workbook failed: a line of EXCEL.LOG and the status line.
void report(const std::string& reason) {
  std::ofstream("EXCEL.LOG", std::ios::app) << "Failed " << trimAll(shell::textSetting("rq_desc")) << ": " << reason
                                            << "\r";
  rt::current().host().setStatus("Workbook: " + reason);
}

// The data item of a request column, by its upper-cased name; nullptr when it is not in Rpt_Ditem.
rt::WorkArea* seekItem(const std::string& key) {
  // Moves the record pointer of Rpt_Ditem and answers the work area itself, standing on the
  // matching row. What the caller needs must be read before the next call moves it.
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  if (!items || !items->used() || key.empty()) return nullptr;
  const std::string wanted = upper(trimAll(key));
  for (items->goTop(); !items->eof(); items->skip())
    if (upper(trimmed(items->get("rdi_name"))) == wanted) return items;
  return nullptr;
}
std::string itemText(rt::WorkArea* item, const char* field) {
  return item && item->table().fieldIndex(field) >= 0 ? trimmed(item->get(field)) : "";
}

std::string attr(std::string_view text) { return STRToXML(text); }

// The text of one value cell.
std::string cellText(rt::WorkArea& area, int field) {
  // An error in reading or formatting one value becomes the text "Error" in its cell, so a single
  // bad value does not cost the whole worksheet.
  try {
    const rt::Value v = area.get(field);
    if (v.isNull()) return "N/A";
    if (v.type() == rt::Type::Text) return std::string(trimRight(v.asString()));
    if (v.type() == rt::Type::Memo) return v.asString();
    const rt::FieldDef& def = area.table().fields()[static_cast<size_t>(field)];
    // Numbers are formatted by the field's own definition: a field 8 wide with 2 decimals passes 8
    // and 2 to STR.
    if (def.type == 'N' || def.type == 'F')
      return textOf(callRegistered("STR", {v, rt::Value::number(def.width), rt::Value::number(def.decimals)}));
    return textOf(callRegistered("TRANSFORM", {v}));
  } catch (const rt::Error&) {
    return "Error";
  }
}

// The data type is String for numbers and dates too, as cellText has already made text of them.
// Takes unescaped text; the escaping is done here.
std::string cell(const std::string& text, const std::string& formula = "") {
  std::string c = "<Cell";
  if (!formula.empty()) c += " ss:Formula=\"" + attr(formula) + "\"";
  return c + "><Data ss:Type=\"String\">" + STRToXML(text) + "</Data></Cell>";
}

std::string buffer() {
  rt::Value v;
  rt::current().host().screen().getProperty("_combinedExcel", v);
  return textOf(v);
}
void setBuffer(std::string text) { rt::current().host().screen().setProperty("_combinedExcel", rt::Value::memo(std::move(text))); }

// The worksheet names in a text of worksheets.
std::vector<std::string> namesIn(const std::string& sheets) {
  // The names come back still escaped, as they stand in the XML. The next quote ends a name,
  // because a quote inside one is written as &quot;.
  std::vector<std::string> found;
  const std::string tag = "<Worksheet ss:Name=\"";
  for (size_t at = sheets.find(tag); at != std::string::npos; at = sheets.find(tag, at + 1)) {
    const size_t start = at + tag.size();
    found.push_back(sheets.substr(start, sheets.find('"', start) - start));
  }
  return found;
}

// Adds a worksheet to the buffer, its name made unique among those already there with " (2)" and on.
void addSheet(std::string sheet) {
  if (sheet.empty()) return;
  std::string held = buffer();
  const std::vector<std::string> used = namesIn(held);
  const std::vector<std::string> own = namesIn(sheet);
  if (!own.empty()) {
    const std::string name = own[0];
    auto taken = [&](const std::string& n) { return std::find(used.begin(), used.end(), n) != used.end(); };
    std::string unique = name;
    // Each try starts again from the original name, so suffixes do not pile up: with "Sales" and
    // "Sales (2)" taken, the result is "Sales (3)".
    for (int n = 2; taken(unique); ++n) {
      const std::string suffix = " (" + std::to_string(n) + ")";
      // The name is unescaped before it is cut, so that the limit counts real characters and no
      // entity is split. &amp; comes last; undone first, a literal "&lt;" in a name would turn
      // into "<".
      std::string plain = XMLTOSTR(name);
      replaceAll(plain, "&amp;", "&");
      // The suffix counts towards the 31 characters: " (2)" takes 4 and leaves 27 for the name, "
      // (10)" leaves 26.
      unique = sheetName(plain.substr(0, shell::text::byteOffsetOf(plain, 31 - suffix.size()))) + suffix;
      unique = STRToXML(unique);
    }
    if (unique != name) sheet.replace(sheet.find(name), name.size(), unique);
  }
  setBuffer(held + sheet);
}

std::string workbookDocument(const std::string& sheets) {
  // Style 1, the bold one, is what the heading rows of GetExcelXML refer to by ss:StyleID, so the
  // two must keep the same number.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r"
         "<?mso-application progid=\"Excel.Sheet\"?>\r"
         "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
         " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
         " xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
         " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""
         " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\r"
         "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\"><ActiveSheet>0</ActiveSheet></ExcelWorkbook>\r"
         "<Styles><Style ss:ID=\"1\"><Font ss:Bold=\"1\"/></Style></Styles>\r" +
         sheets + "\r</Workbook>\r";
}

// The workbook's file: lctmpoutfile, else OUT/ and out_file, which must stay inside OUT. Empty when there
// is none.
std::string workbookTarget() {
  const std::string temp = std::string(trimAll(shell::textSetting("lctmpoutfile")));
  if (!temp.empty()) return temp;
  const std::string file = std::string(trimAll(shell::textSetting("out_file")));
  if (file.empty()) return "";
  return insideFolder("OUT", file);
}

}  // namespace

std::string STRToXML(std::string_view text) {
  std::string s(text);
  // The ampersand goes first. Later, it would also hit the entities just made, and "a<b" would end
  // as "a&amp;lt;b" instead of "a&lt;b".
  replaceAll(s, "&", "&amp;");
  replaceAll(s, "<", "&lt;");
  replaceAll(s, ">", "&gt;");
  replaceAll(s, "\"", "&quot;");
  return s;
}

std::string XMLTOSTR(std::string_view text) {
  // &amp; stays as it is, so this does not fully reverse STRToXML; addSheet turns it back itself
  // afterwards.
  std::string s(text);
  replaceAll(s, "&lt;", "<");
  replaceAll(s, "&gt;", ">");
  replaceAll(s, "&quot;", "\"");
  return s;
}

std::string ConvertExcelFormula(std::string_view f, int column) {
  std::string out;
  size_t i = 0;
  auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  while (i < f.size()) {
    const char c = f[i];
    // A doubled quote inside a constant reads as two constants side by side and is copied just the
    // same. A constant without a closing quote runs to the end of the formula.
    if (c == '"') {  // a text constant as it stands
      const size_t end = f.find('"', i + 1);
      const size_t stop = end == std::string_view::npos ? f.size() : end + 1;
      out.append(f.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(c)) && c != '_') {
      // A number (with its digits) or an operator passes.
      size_t j = i + 1;
      // A number takes the letters that follow it too, so the E5 in 1E5 is not mistaken for a cell
      // reference.
      if (std::isdigit(static_cast<unsigned char>(c)))
        while (j < f.size() && (isWord(f[j]) || f[j] == '.')) ++j;
      out.append(f.substr(i, j - i));
      i = j;
      continue;
    }
    size_t j = i;
    while (j < f.size() && isWord(f[j])) ++j;
    const std::string_view word = f.substr(i, j - i);
    size_t letters = 0;
    while (letters < word.size() && c >= 'A' && word[letters] >= 'A' && word[letters] <= 'Z') ++letters;
    // False from the start when the word does not begin with an upper-case letter, so lower-case
    // names are kept as they are.
    bool digitsOnly = letters > 0;
    for (size_t k = letters; k < word.size(); ++k) digitsOnly = digitsOnly && std::isdigit(static_cast<unsigned char>(word[k]));
    size_t next = j;
    while (next < f.size() && f[next] == ' ') ++next;
    // Tells a function from a reference: LOG10 has the shape of one, three letters and digits, but
    // the parenthesis after it, even past blanks, keeps it unchanged.
    const bool call = next < f.size() && f[next] == '(';
    if (digitsOnly && letters <= 3 && !call) {
      int referenced = 0;
      // Column letters count in base 26 with A as 1: AB is 1 * 26 + 2 = 28. B2 in a formula of
      // column 4 gives 2 - 4, so R[0]C[-2].
      for (size_t k = 0; k < letters; ++k) referenced = referenced * 26 + (word[k] - 'A' + 1);
      out += "R[0]C[" + std::to_string(referenced - column) + "]";
    } else {
      out.append(word);
    }
    i = j;
  }
  return out;
}

std::string sheetName(std::string_view description) {
  std::string name(trimAll(description));
  for (char& c : name)
    if (std::string_view(":\\/?*[]").find(c) != std::string_view::npos) c = '_';
  // Measured in characters and cut at a character's byte offset, so that a multi-byte character is
  // not split.
  if (shell::text::charCount(name) > 31) name = name.substr(0, shell::text::byteOffsetOf(name, 31));
  return name;
}

std::string GetExcelXML() {
  std::string result;
  try {
    rt::WorkArea& area = rt::session().current();
    if (!area.used()) throw std::runtime_error("no cursor is selected");
    const rt::Array* widths = arrayOf("fld_wid");
    const rt::Array* keys = arrayOf("fld_key");
    const rt::Array* hdr1 = arrayOf("fld_hdr1");
    const rt::Array* hdr2 = arrayOf("fld_hdr2");
    // These four lists are required; fld_excelformula is optional, and without it the cells simply
    // carry no formula.
    if (!widths || !keys || !hdr1 || !hdr2) throw std::runtime_error("the request's column lists are missing");
    const rt::Array* formulas = arrayOf("fld_excelformula");
    // The current row of Rpt_Rqst, when there is one, overrides the out_type setting.
    std::string type = shell::textSetting("out_type");
    if (rt::WorkArea* request = rt::session().find("Rpt_Rqst"); request && request->used() && !request->eof())
      type = trimmed(request->get("out_type"));
    // Only the beginning counts. This layout writes a row per field, label and value, where the
    // other writes a row per record under two heading rows.
    const bool formLayout = std::string(trimAll(type)).rfind("Report-Form", 0) == 0;
    const int selected = rt::session().selected();
    const int fields = static_cast<int>(area.table().fields().size());

    // Headings and widths per request column, read before the cursor is walked.
    struct Column {
      std::string width, first, second, form;
    };
    std::vector<Column> columns;
    for (size_t i = 1; i <= widths->size(); ++i) {
      const std::string key = element(keys, i);
      rt::WorkArea* item = seekItem(key);
      Column c;
      const rt::Value w = widths->at(i);
      const int own = whole(w);
      // The request's own width wins, then the data item's, each times 5 (12 gives "60"); a column
      // with neither gets 80.
      c.width = own > 0 ? std::to_string(own * 5) : item ? std::to_string(whole(item->get("rdi_rptwid")) * 5) : "80";
      const std::string h1 = element(hdr1, i), h2 = element(hdr2, i);
      // "Unknown" appears only when the data item was not found; an item whose heading is empty
      // leaves the heading empty.
      c.first = !trimAll(h1).empty() ? h1 : item ? itemText(item, "rdi_hdr1") : "Unknown " + key;
      c.second = !trimAll(h2).empty() ? h2 : item ? itemText(item, "rdi_hdr2") : "Unknown " + key + " ";
      // The form label never says "Unknown": a missing item gives empty text here. "Order" and
      // "Date" make "Order Date", and the outer trim drops the joining blank when one part is
      // empty.
      const std::string f1 = !trimAll(h1).empty() ? std::string(trimAll(h1)) : itemText(item, "rdi_hdr1");
      const std::string f2 = !trimAll(h2).empty() ? std::string(trimAll(h2)) : itemText(item, "rdi_hdr2");
      c.form = std::string(trimAll(f1 + " " + f2));
      columns.push_back(c);
    }
    // Restores the caller's selection after the lookups in Rpt_Ditem.
    rt::session().select(selected);

    std::string x = "<Worksheet ss:Name=\"" + attr(sheetName(shell::textSetting("rq_desc"))) + "\">\r<Table>\r";
    if (!formLayout) {
      for (const Column& c : columns) x += "<Column ss:Width=\"" + c.width + "\"/>";
      x += "<Row ss:StyleID=\"1\">";
      for (const Column& c : columns) x += cell(c.first);
      x += "</Row>\r<Row ss:StyleID=\"1\">";
      for (const Column& c : columns) x += cell(c.second);
      x += "</Row>\r";
    }
    auto formulaOf = [&](int field) {
      // Fields count from 0, but the formula list and the column number of ConvertExcelFormula
      // count from 1, hence the added 1 in both places.
      const std::string f = std::string(trimAll(element(formulas, static_cast<size_t>(field + 1))));
      return f.empty() ? std::string() : std::string(trimAll(ConvertExcelFormula(f, field + 1)));
    };
    // Walks the cursor from its top whatever its position was, and leaves it at the end.
    for (area.goTop(); !area.eof(); area.skip()) {
      if (!formLayout) x += "<Row>";
      for (int f = 0; f < fields; ++f) {
        // Every field of the cursor is written, also those beyond the request's columns; such a
        // field gets an empty label.
        if (formLayout)
          x += "<Row>" + cell(static_cast<size_t>(f) < columns.size() ? columns[static_cast<size_t>(f)].form : "");
        x += cell(cellText(area, f), formulaOf(f)) + "\r";
        if (formLayout) x += "</Row>\r";
      }
      // In the form layout an empty row sets one record apart from the next.
      x += formLayout ? "<Row>" + cell("") + "</Row>\r" : "</Row>\r";
    }
    result = x + "</Table>\r</Worksheet>";
  } catch (const std::exception& e) {
    // The empty result is what addSheet skips, so a failed worksheet leaves those already
    // collected untouched.
    report(std::string("the worksheet was not built: ") + e.what());
    result.clear();
  }
  // Runs after a failure too, so that this run's formulas are not applied to the next worksheet.
  names().release("fld_excelformula");
  return result;
}

void StartVXExcel() {
  // Drops worksheets left from a workbook that was started but not closed.
  setBuffer("");
  addSheet(GetExcelXML());
}

void ContinueVXExcel() { addSheet(GetExcelXML()); }

bool CloseVXExcel() {
  addSheet(GetExcelXML());
  const std::string sheets = buffer();
  const std::string target = workbookTarget();
  bool written = false;
  try {
    if (target.empty()) throw std::runtime_error("the workbook has no output file");
    rt::writeFileBeside(target, workbookDocument(sheets));
    written = true;
  } catch (const std::exception& e) {
    report(std::string("the workbook was not written: ") + e.what());
  }
  // Emptied after a failed write as well, so a new attempt has to collect its worksheets again
  // from StartVXExcel.
  setBuffer("");
  if (written)
    std::ofstream("EXCEL.LOG", std::ios::app) << "Created " << trimAll(shell::textSetting("rq_desc")) << " to " << target
                                              << "\r";
  return written;
}

bool CloseVXExcelBatch() {
  rt::Session& s = rt::session();
  const int selected = s.selected();
  rt::WorkArea* batch = s.find("VX_Batch");
  const std::string target = std::string(trimAll(shell::textSetting("lctmpoutfile")));
  if (!batch || !batch->used() || target.empty()) return false;
  // Only rows with a lower record number are merged; the current row's own workbook is the target.
  const uint32_t current = batch->recno();
  std::vector<pugi::xml_document> earlier;
  for (batch->goTop(); !batch->eof() && batch->recno() < current; batch->skip()) {
    if (trimmed(batch->get("request")).empty()) continue;
    // A row is passed over when its file lies outside OUT, does not exist or cannot be parsed; the
    // others are still merged.
    const std::string file = insideFolder("OUT", trimmed(batch->get("outputfile")));
    std::error_code ec;
    if (file.empty() || !fs::exists(file, ec)) continue;
    pugi::xml_document d;
    if (d.load_file(file.c_str())) earlier.push_back(std::move(d));
  }
  // The walk moved the batch's record pointer, so the row and the selection are put back before
  // any later return.
  batch->goTo(current);
  s.select(selected);
  size_t merged = 0;
  pugi::xml_document book;
  // The target must already be on disk, as CloseVXExcel writes it, because the earlier worksheets
  // are inserted into it.
  if (!book.load_file(target.c_str())) return false;
  pugi::xml_node root = book.child("Workbook");
  if (!root) return false;
  // The style list is rebuilt with just style 1, which the heading rows of all these workbooks
  // use.
  root.remove_child("Styles");
  pugi::xml_node styles = root.insert_child_after("Styles", root.child("ExcelWorkbook"));
  pugi::xml_node bold = styles.append_child("Style");
  bold.append_attribute("ss:ID") = "1";
  bold.append_child("Font").append_attribute("ss:Bold") = "1";
  pugi::xml_node after = styles;
  for (const pugi::xml_document& d : earlier)
    for (pugi::xml_node sheet : d.child("Workbook").children("Worksheet")) {
      // `after` moves along with each copy, which keeps the batch order and puts the target's own
      // worksheets last: files A and B merged into C give A, B, C.
      after = root.insert_copy_after(sheet, after);
      ++merged;
    }
  // Until here only the copy in memory has changed, so the file stays as it was.
  if (merged == 0) return false;
  std::ostringstream text;
  book.save(text, "", pugi::format_raw, pugi::encoding_utf8);
  try {
    rt::writeFileBeside(target, text.str());
  } catch (const std::exception& e) {
    report(std::string("the batch workbook was not written: ") + e.what());
    return false;
  }
  return true;
}

namespace {
// An argument that was not passed becomes an undefined value.
rt::Value textArg(std::vector<rt::CallArg>& a, size_t i) { return i < a.size() ? a[i].value : rt::Value(); }
// The escapes and the conversion only compute their result.
const rt::PureFunctionRegistrar kPure{
    {"STRToXML", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(STRToXML(textOf(textArg(a, 0)))); }},
    {"XMLTOSTR", 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(XMLTOSTR(textOf(textArg(a, 0)))); }},
    {"ConvertExcelFormula", 2, 2,
     [](std::vector<rt::CallArg>& a) {
       return rt::Value::text(ConvertExcelFormula(textOf(a[0].value), whole(a[1].value)));
     }},
};
// Registered apart from the pure functions, because these move the cursor, change the buffer or
// write files.
const rt::FunctionRegistrar kFunctions{
    {"GetExcelXML", 0, 0, [](std::vector<rt::CallArg>&) { return rt::Value::memo(GetExcelXML()); }},
    {"StartVXExcel", 0, 0,
     [](std::vector<rt::CallArg>&) {
       // The caller gets true even when no worksheet could be built; the reason is then in
       // EXCEL.LOG and the status line.
       StartVXExcel();
       return rt::Value::logical(true);
     }},
    {"ContinueVXExcel", 0, 0,
     [](std::vector<rt::CallArg>&) {
       ContinueVXExcel();
       return rt::Value::logical(true);
     }},
    {"CloseVXExcel", 0, 0, [](std::vector<rt::CallArg>&) { return rt::Value::logical(CloseVXExcel()); }},
    {"CloseVXExcelBatch", 0, 0, [](std::vector<rt::CallArg>&) { return rt::Value::logical(CloseVXExcelBatch()); }},
};
}  // namespace

}  // namespace output
