// Form filling: HTML pages and PDF forms, once per result record.

#include "output/formfill.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/common.h"
#include "output/fieldmap.h"
#include "output/outputfiles.h"
#include "platform/pdfform.h"
#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/newobj.h"
#include "shell/site.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

// Does not throw: a file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// A test of the beginning in any letter case, not of the whole text.
bool begins(std::string_view text, std::string_view word) {
  return upper(text).rfind(upper(word), 0) == 0;
}
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The id of an input tag in its three forms: id=name up to a blank, id="name", id='name'.
std::string inputId(std::string_view tag) {
  // The lower-case copy is as long as the tag, so an offset found in it serves for the original,
  // from which the id is cut with its own letter case.
  const std::string low = lower(std::string(tag));
  for (size_t at = low.find("id="); at != std::string::npos; at = low.find("id=", at + 1)) {
    if (at == 0 || !std::isspace(static_cast<unsigned char>(low[at - 1]))) continue;  // not "valid=", "data-id="
    size_t start = at + 3;
    if (start < tag.size() && (tag[start] == '"' || tag[start] == '\'')) {
      const char quote = tag[start];
      const size_t end = tag.find(quote, start + 1);
      // A quote that is not closed gives no id.
      if (end == std::string_view::npos) return "";
      return std::string(tag.substr(start + 1, end - start - 1));
    }
    size_t end = start;
    while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>') ++end;
    std::string id(tag.substr(start, end - start));
    // In <input id=name/> the slash closes the tag and is taken off; one inside the id, as in a/b,
    // stays.
    if (!id.empty() && id.back() == '/' && end < tag.size() && tag[end] == '>') id.pop_back();
    return id;
  }
  return "";
}

// Each "<input ...>" of a page (any letter case): its offset and its text with the ">".
std::vector<std::pair<size_t, std::string>> inputTags(const std::string& page) {
  std::vector<std::pair<size_t, std::string>> tags;
  const std::string low = lower(page);
  // Searches a lower-case copy but cuts from the page itself, so fillInputs can put the tags back
  // by offset. A last tag without ">" ends the list.
  for (size_t at = low.find("<input"); at != std::string::npos; at = low.find("<input", at + 1)) {
    const size_t end = page.find('>', at);
    if (end == std::string::npos) break;
    tags.emplace_back(at, page.substr(at, end - at + 1));
  }
  return tags;
}

// Accepts a null object and gives null for a missing property or one that is not an object, so
// calls can be nested without a test at each step.
rt::ObjectRef objectProperty(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  if (o && o->getProperty(name, v) && v.type() == rt::Type::Object) return v.asObject();
  return nullptr;
}
std::string textProperty(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  return o && o->getProperty(name, v) ? trimmed(v) : "";
}

// The selected request of the application object.
rt::ObjectRef selectedRequest() {
  // Follows loVX, then Requests, then SelectedItem. Null when a step is missing, in which case
  // outputPath falls back on the name it is given.
  const rt::Variable* app = rt::current().names().find("loVX");
  if (!app || app->isArray() || app->value.type() != rt::Type::Object) return nullptr;
  return objectProperty(objectProperty(app->value.asObject(), "Requests"), "SelectedItem");
}

std::string argText(const std::vector<rt::Value>& a, size_t i) { return i < a.size() ? textOf(a[i]) : ""; }
rt::ObjectRef argObject(const std::vector<rt::Value>& a, size_t i) {
  return i < a.size() && a[i].type() == rt::Type::Object ? a[i].asObject() : nullptr;
}

}  // namespace

// ---- cmergeform ----

bool cmergeform::getProperty(std::string_view, rt::Value&) const { return false; }

// False tells the caller that the method is unknown. The derived forms try their own names first
// and pass the rest here.
bool cmergeform::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (upper(name) != "EVALUATECONTENT") return false;
  result = rt::Value::text(evaluatecontent(argObject(args, 0), argText(args, 1)));
  return true;
}

// The reason goes to the status line as well as into the message.
void cmergeform::report(const std::string& why) {
  rt::current().host().setStatus("Forms not filled: " + why);
  shell::msgsvcverify("Forms not filled", "OK", "No forms were filled: %C1%");
  shell::msgsvc(rt::Value::text("Forms not filled"), rt::Value::text(why));
}

// Reads the session's current work area, so the result area must be the selected one when it is
// called. An unknown field, no open table, the end of the table, a null and a run-time error all
// give an empty text, which the fills take as nothing to fill in.
std::string cmergeform::fieldValue(std::string_view field, bool trim) {
  try {
    rt::WorkArea& area = rt::session().current();
    const std::string name(trimAll(field));
    if (name.empty() || !area.used() || area.table().fieldIndex(name) < 0 || area.eof()) return "";
    const rt::Value v = area.get(name);
    if (v.isNull()) return "";
    // Text is taken as it is; other types go through TRANSFORM to become text.
    std::string text = v.isText() ? v.asString() : textOf(callRegistered("TRANSFORM", {v}));
    return trim ? std::string(trimRight(text)) : text;
  } catch (const rt::Error&) {
    return "";
  }
}

// Asks the request what stands under the entry name and resolves it in a fixed order: "None",
// "RequestName", a field of the current record, then an expression. The result depends on the
// current record, so outputPath calls it anew for each one.
std::string cmergeform::evaluatecontent(const rt::ObjectRef& request, std::string_view entryName) {
  rt::Value content;
  if (!request || !request->callMethod("getcustomcontent", {rt::Value::text(std::string(entryName))}, content))
    return "";
  const std::string entry = trimmed(content);
  if (entry.empty() || begins(entry, "None")) return "";
  if (begins(entry, "RequestName")) return textProperty(request, "RequestName");
  // A result field by its name, else a pure expression (it changes nothing and starts nothing).
  rt::WorkArea& area = rt::session().current();
  // A field wins over an expression that reads the same.
  if (area.used() && area.table().fieldIndex(entry) >= 0) return std::string(trimAll(fieldValue(entry, true)));
  try {
    const rt::Value v = rt::evaluatePure(entry);
    if (v.isEmptyValue()) return "";
    return std::string(trimAll(v.isText() ? v.asString() : textOf(callRegistered("TRANSFORM", {v}))));
  } catch (const rt::Error& e) {
    // A faulty expression is told on the status line and counts as an empty part, so the fill goes
    // on with the remaining parts.
    rt::current().host().setStatus("The file-name part " + entry + " cannot be used: " + e.message());
    return "";
  }
}

// Shared first half of both fills: notes the result area, loads the map, finds the form and turns
// its rows into links. On false the reason has already been reported and the caller has only to
// return.
bool cmergeform::start(std::string_view formFile, std::string& formPath, std::vector<Link>& links) {
  // Taken first, while the caller's area is still the selected one; both fills walk this area and
  // select it again at the end.
  resultArea_ = rt::session().selected();
  // Names are kept apart within one fill only, so a second fill with the same object starts again
  // without numbers.
  written_.clear();
  // The sample map when there is none.
  std::error_code ec;
  if (!fs::exists(kFieldMapFile, ec)) {
    try {
      // The sample only shows the layout of the map, so the fill stops after it, whether or not it
      // could be written.
      FieldMap::saveForm(kFieldMapFile, "Sample", {{"Sample", 1, "PDF Field Name", "Cursor Field"}}, true);
    } catch (const std::exception& e) {
      report(std::string("the field map cannot be written: ") + e.what());
      return false;
    }
    report("the field map PDFFIELDS.XML did not exist; a sample map was written to it");
    return false;
  }
  FieldMap map;
  try {
    map = FieldMap::read(kFieldMapFile);
  } catch (const rt::Error& e) {
    report("the field map PDFFIELDS.XML cannot be read: " + e.message());
    return false;
  }
  // fieldValue reads whichever area is selected, so the result area is made current before any
  // record is read.
  rt::session().select(resultArea_);
  if (map.rows().empty()) {
    report("the field map PDFFIELDS.XML has no rows");
    return false;
  }
  // The form, from the form folder first.
  const std::string given(trimAll(formFile));
  // Only the file name is looked up in the folder: with vx_pdfdir set to "forms", a given
  // "old/w9.pdf" becomes "forms/w9.pdf" if that file exists and otherwise stays as given.
  formPath = given;
  const std::string folder = shell::textSetting("vx_pdfdir");
  if (!folder.empty() && fs::is_regular_file(fs::path(folder) / fs::path(given).filename(), ec))
    formPath = (fs::path(folder) / fs::path(given).filename()).string();
  if (given.empty() || !fs::is_regular_file(formPath, ec)) {
    report("the form " + given + " does not exist");
    return false;
  }
  // The map holds names without a folder, so the form is looked up by its bare file name. The
  // links come in field order.
  for (const FieldMapRow& row : map.rowsOf(fs::path(formPath).filename().string()))
    links.push_back({row.nfield, row.cpdffield, row.coutputfield});
  if (links.empty()) {
    report("the field map has no rows for the form " + fs::path(formPath).filename().string());
    return false;
  }
  return true;
}

// Makes the output path for the current record, or an empty one when there is no usable name,
// which makes the fills skip the record. The extension is applied only with a request; without one
// the given name keeps its own.
std::string cmergeform::outputPath(const rt::ObjectRef& request, std::string_view given, std::string_view extension) {
  std::string name;
  if (request) {
    for (int i = 1; i <= 5; ++i) {
      // Empty parts leave no stray hyphen: "Invoice", an empty part and "1001" give
      // "Invoice-1001", and then "Invoice-1001.PDF" for a PDF form.
      const std::string part = namePart(evaluatecontent(request, "FileNamePart" + std::to_string(i)));
      if (!part.empty()) name += (name.empty() ? "" : "-") + part;
    }
    // When all five parts are empty, the request's OutputFile supplies the name, without its
    // folder.
    if (name.empty()) name = namePart(fs::path(textProperty(request, "OutputFile")).filename().string());
    if (!name.empty()) name = fs::path(name).replace_extension(std::string(extension)).string();
  } else {
    name = namePart(fs::path(std::string(trimAll(given))).filename().string());
  }
  if (name.empty()) {
    rt::current().host().setStatus("Forms not filled: the record gives no file name");
    return "";
  }
  const std::string folder = shell::textSetting("pf_outdir");
  // With no output folder set, the working folder is used. An empty result is taken to mean that
  // the name leads out of the folder.
  std::string path = insideFolder(folder.empty() ? "." : folder, name);
  if (path.empty()) {
    rt::current().host().setStatus("Forms not filled: " + name + " is not inside the output folder");
    return "";
  }
  // A name written before in this fill: "-2", "-3" and on.
  const fs::path first(path);
  // Each try starts from the first path, so a third "Letter.PDF" becomes "Letter-3.PDF" and not
  // "Letter-2-3.PDF". Only names from this fill are compared; a file left by an earlier one keeps
  // no name reserved.
  for (int n = 2; written_.count(path); ++n)
    path = (first.parent_path() / (first.stem().string() + "-" + std::to_string(n) + first.extension().string())).string();
  // Noted before the file is saved, so a record whose save fails still uses up its name.
  written_.insert(path);
  return path;
}

// ---- chtmlform ----

bool chtmlform::getProperty(std::string_view name, rt::Value& out) const {
  if (upper(name) == "FORMFIELDCOUNT") {
    out = rt::Value::number(FormFieldCount());
    return true;
  }
  return false;
}

bool chtmlform::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  const std::string m = upper(name);
  if (m == "LOADFROMFILE") {
    loadfromfile(argText(args, 0));
    result = rt::Value::logical(true);
  } else if (m == "GETFORMFIELDTITLE") {
    // A call without an argument asks for row 0, which gives an empty title.
    result = rt::Value::text(getformfieldtitle(args.empty() ? 0 : whole(args[0])));
  } else if (m == "FILL") {
    fill(argText(args, 0), argText(args, 1), argObject(args, 2));
    result = rt::Value::logical(true);
  } else {
    return cmergeform::callMethod(name, args, result);
  }
  return true;
}

// Inputs without an id are passed over and do not count, so row numbers run over the inputs that
// have one.
void chtmlform::loadfromfile(std::string_view file) {
  fields_.clear();
  for (const auto& [at, tag] : inputTags(readFile(std::string(file)))) {
    const std::string id = inputId(tag);
    if (!id.empty()) fields_.push_back(id);
  }
}

// Rows count from 1; a row outside the list gives an empty text.
std::string chtmlform::getformfieldtitle(int row) const {
  return row >= 1 && row <= FormFieldCount() ? fields_[static_cast<size_t>(row - 1)] : "";
}

// Copies the page piece by piece, replacing each tag whose id matches. The id is compared with its
// letter case, and every input that bears it is filled.
std::string chtmlform::fillInputs(const std::string& page, std::string_view id, std::string_view value) {
  const std::string wanted(trimAll(id));
  std::string out;
  size_t copied = 0;
  for (const auto& [at, tag] : inputTags(page)) {
    if (inputId(tag) != wanted) continue;
    std::string open = tag.substr(0, tag.size() - 1);
    // The closing "/" goes so that the value lands inside the tag: <input id="city"/> with Paris
    // becomes <input id="city" value='Paris'>.
    if (!open.empty() && open.back() == '/') open.pop_back();
    out += page.substr(copied, at - copied) + open + " value='" + shell::escapeHtml(value) + "'>";
    // Moves past the old tag, so the next piece starts with the text behind it.
    copied = at + tag.size();
  }
  return out + page.substr(copied);
}

// Writes one page per result record and returns how many were written, 0 when start refused.
// Moving through the result area is what changes the values that fieldValue and outputPath see.
int chtmlform::fill(std::string_view formFile, std::string_view outputFile, const rt::ObjectRef& request) {
  std::string form;
  std::vector<Link> links;
  if (!start(formFile, form, links)) return 0;
  rt::WorkArea& result = rt::session().area(resultArea_);
  int files = 0;
  for (result.goTop(); !result.eof(); result.skip()) {
    // Starts each record from the blank form, so no value of the record before stays in the page.
    std::string page = readFile(form);
    for (const Link& l : links) {
      const std::string v = fieldValue(l.resultField, true);
      // Without a value the input stays as the form has it.
      if (!v.empty()) page = fillInputs(page, l.formField, v);
    }
    const std::string path = outputPath(request, outputFile, ".HTM");
    // The record is skipped and not counted; outputPath has already set the status.
    if (path.empty()) continue;
    rt::writeFileBeside(path, page);
    ++files;
  }
  rt::session().select(resultArea_);
  return files;
}

// ---- cpdfform ----

bool cpdfform::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  const std::string m = upper(name);
  if (m == "DEC2RGB") {
    // A missing or non-numeric argument counts as 0, which gives black.
    result = rt::Value::text(dec2rgb(args.empty() || !args[0].isNumeric() ? 0 : args[0].asNumber()));
  } else if (m == "FILL") {
    fill(argText(args, 0), argText(args, 1), argObject(args, 2));
    result = rt::Value::logical(true);
  } else {
    return cmergeform::callMethod(name, args, result);
  }
  return true;
}

std::string cpdfform::dec2rgb(double colour) {
  if (colour < 0) {
    rt::WaitRequest r;
    r.text = "Must be a positive value";
    rt::current().host().waitWindow(r);
    return "";
  }
  // The fraction and all bits above the lowest 24 are dropped. Red is the lowest byte: 65535 gives
  // red 255, green 255 and blue 0, written as "255, 255,   0".
  const auto n = static_cast<long long>(colour) & 0xFFFFFF;
  char text[32];
  std::snprintf(text, sizeof text, "%3lld, %3lld, %3lld", n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF);
  return text;
}

// Like the HTML fill, but fields are found by position and a form that fails costs only its own
// record. The colours are read once and hold for all records.
int cpdfform::fill(std::string_view formFile, std::string_view outputFile, const rt::ObjectRef& request) {
  std::string form;
  std::vector<Link> links;
  if (!start(formFile, form, links)) return 0;
  shell::msgsvcverify("Generating forms Therm", "THERM", "Generating forms: %C% ...");
  shell::msgsvcverify("Generating forms window", "WAIT NOWAIT", "Generating forms: %C% ...");
  // The colours, as red, green and blue from 0 to 1.
  auto colour = [&](const char* entry, double rgb[3]) {
    rt::Value content;
    if (!request || !request->callMethod("getcustomcontent", {rt::Value::text(entry)}, content)) return false;
    const std::string number = trimmed(content);
    if (number.empty()) return false;
    // Goes through the text of dec2rgb and back: 16744448 becomes "  0, 128, 255" and then 0,
    // about 0.5 and 1. Reading with >> skips the padding blanks. A negative number shows the wait
    // note and counts as no colour.
    const std::string parts = dec2rgb(std::atof(number.c_str()));
    if (parts.empty()) return false;
    std::istringstream in(parts);
    char comma;
    in >> rgb[0] >> comma >> rgb[1] >> comma >> rgb[2];
    for (int i = 0; i < 3; ++i) rgb[i] /= 255;
    return true;
  };
  // Left without values when colour returns false, so they may be read only behind hasBack and
  // hasFore.
  double back[3], fore[3];
  const bool hasBack = colour("MergeBackColor", back), hasFore = colour("MergeTextColor", fore);
  rt::WorkArea& result = rt::session().area(resultArea_);
  int files = 0, row = 0;  // the record being filled, from 1: the note goes up to 90
  int total = 0;
  // Counts by walking the area in the same way as the fill does, so the percentage is based on the
  // records the fill will visit. It leaves the area at its end, hence the second goTop.
  for (result.goTop(); !result.eof(); result.skip()) ++total;
  for (result.goTop(); !result.eof(); result.skip()) {
    ++row;
    // Record 3 of 12 gives 22.5, shown as 22.
    const double done = total > 0 ? static_cast<double>(row) / total * 90 : 90;
    shell::msgsvc(rt::Value::text("Generating forms window"), rt::Value::text(std::to_string(static_cast<int>(done))));
    // Inside the loop, so that a PdfFormError ends this record and not the run. Other exceptions
    // leave the fill.
    try {
      // Opened anew for each record, so that fields left empty now do not keep the previous
      // record's values.
      plat::PdfForm pdf(form);
      for (const Link& l : links) {
        // Trimmed: a text field's trailing blanks would show in centred and comb fields.
        const std::string v = fieldValue(l.resultField, true);
        // Positions count from 1, and a map row without a number has 0. A field that gets no value
        // gets no colours either.
        if (v.empty() || l.position < 1) continue;
        pdf.setValue(l.position, v);
        if (hasBack) pdf.setBackgroundColor(l.position, back[0], back[1], back[2]);
        if (hasFore) pdf.setTextColor(l.position, fore[0], fore[1], fore[2]);
      }
      const std::string path = outputPath(request, outputFile, ".PDF");
      if (path.empty()) continue;
      pdf.save(path);
      // Counted after the save, so the total in the closing message covers only forms that were
      // written.
      ++files;
    } catch (const plat::PdfFormError& e) {
      rt::current().host().setStatus("Form not filled for record " + std::to_string(result.recno()) + ": " + e.what());
    }
  }
  rt::session().select(resultArea_);
  shell::msgsvc(rt::Value::text("Generating forms Therm"), rt::Value::number(100));
  rt::current().host().clearWait();  // the last "Generating forms" note goes with the work
  shell::msgsvcverify("Forms Filled", "OK", "A total of %C% forms were created in %C2%.");
  // The count and the folder travel in one text with "~" between them, such as "12~out".
  shell::msgsvc(rt::Value::text("Forms Filled"),
                rt::Value::text(std::to_string(files) + "~" + shell::textSetting("pf_outdir")));
  return files;
}

// The form's name is passed as the output name too, so without a selected request the page is
// written under the form's own file name in the output folder.
void vxmergehtml(std::string_view formFile) {
  chtmlform form;
  try {
    form.fill(formFile, formFile, selectedRequest());
  } catch (const rt::Error&) {
    // Run-time errors pass with their own number; only other exceptions become NotAvailable.
    throw;
  } catch (const std::exception& e) {  // a page that cannot be written
    throw rt::Error::withMessage(rt::err::NotAvailable, e.what());
  }
}

// Failures of a single form are dealt with inside fill, so an exception that arrives here has
// ended the whole run.
void vxmergepdf(std::string_view formFile) {
  cpdfform form;
  try {
    form.fill(formFile, formFile, selectedRequest());
  } catch (const std::exception& e) {
    throw rt::Error::withMessage(rt::err::NotAvailable, e.what());
  }
}

namespace {
std::string textArgument(std::vector<rt::CallArg>& a) { return a.empty() ? "" : textOf(a[0].value); }
// These constants do their work in their constructors, which enter the functions under their names
// when the program starts. Nothing in this code refers to them afterwards.
const rt::FunctionRegistrar kFunctions{
    {"vxmergehtml", 1, 1,
     [](std::vector<rt::CallArg>& a) {
       vxmergehtml(textArgument(a));
       return rt::Value::logical(true);
     }},
    {"vxmergepdf", 1, 1,
     [](std::vector<rt::CallArg>& a) {
       vxmergepdf(textArgument(a));
       return rt::Value::logical(true);
     }},
};
// The three factories pass over their arguments and make a new object at each call, so the written
// names and the result area are not shared between objects.
const shell::ClassRegistrar kMerge("cmergeform", "vxoutmgr",
                                   [](shell::ObjectArgs&) -> rt::ObjectRef { return std::make_shared<cmergeform>(); });
const shell::ClassRegistrar kHtml("chtmlform", "vxoutmgr",
                                  [](shell::ObjectArgs&) -> rt::ObjectRef { return std::make_shared<chtmlform>(); });
const shell::ClassRegistrar kPdf("cpdfform", "vxoutmgr",
                                 [](shell::ObjectArgs&) -> rt::ObjectRef { return std::make_shared<cpdfform>(); });
}  // namespace

}  // namespace output
