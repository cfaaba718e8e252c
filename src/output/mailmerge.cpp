/*
 * Turns the selected cursor into merge data for word processors in three formats, and a report's
 * text file into HTML. Each merge writer takes its field list from mergeFields, builds the whole
 * output in one string while eachRecord moves the record pointer, and hands it to writeReplacing
 * last, so an error raised while reading records leaves the target untouched. The HTML side works
 * on a file instead of a cursor: webpost looks up a configured name among the registered
 * functions, and the registrar at the end enters vxwebxlt there.
 */
#include "output/mailmerge.h"

#include <filesystem>
#include <fstream>

#include "layout/templates.h"
#include "output/exportfiles.h"
#include "runtime/error.h"
#include "runtime/expr/format.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace {

namespace fs = std::filesystem;
using rt::Value;
using shell::textSetting;
using shell::text::trimAll;
using shell::text::upper;

// WordPerfect 5.x merge codes.
constexpr std::string_view kFieldNames("\xDE\x62\x04\x00\x04\x00\x62\xDE", 8);
// The length is given because the code holds zero bytes, at which a string_view built from the
// bare literal would stop.
constexpr std::string_view kEndRecord("\xDE\x34\x06\x00\x00\x00\x06\x00\x34\xDE\x0C", 11);
constexpr std::string_view kEndField("\xDE\x31\x04\x00\x04\x00\x31\xDE", 8);

bool isText(char t) { return t == 'C' || t == 'M' || t == 'V'; }
bool isWritten(char t) { return isText(t) || t == 'L' || t == 'N' || t == 'F' || t == 'I' || t == 'B' || t == 'Y' || t == 'T' || t == 'D'; }

// The fields written: the first n of the selected cursor.
std::vector<rt::FieldDef> mergeFields(rt::WorkArea& a, int fieldCount) {
  if (!a.used()) throw rt::Error(rt::err::NoTableInUse);
  const auto& all = a.table().fields();
  // A negative count gives no fields and one past the end gives all of them: 12 asked of a 5-field
  // cursor yields 5. The list is a prefix, so position i in it is also the field number the
  // writers pass to a.get.
  size_t n = fieldCount < 0 ? 0 : std::min(all.size(), static_cast<size_t>(fieldCount));
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)};
}

// A value that is not text, as every merge file writes it.
std::string plainValue(const Value& v, char type) {
  // Null is caught before asLogical, so a null logical comes out empty and not as False.
  if (v.isNull() || !isWritten(type)) return {};
  if (type == 'L') return v.asLogical() ? "True" : "False";
  if ((type == 'D' || type == 'T') && v.isEmptyValue()) return {};
  return std::string(trimAll(rt::displayText(v, rt::current().sets())));
}

// Every visible record of the cursor, top to bottom; the record pointer is left at the end.
template <class F>
void eachRecord(rt::WorkArea& a, F&& fn) {
  // fn must not move the record pointer, since the skip goes on from wherever fn leaves it. With
  // no records fn is not called, and vxmrgdoc then writes its header line alone.
  a.goTop();
  while (!a.eof()) {
    fn();
    a.skip();
  }
}

std::string textValue(const Value& v) { return v.isNull() ? std::string() : std::string(trimAll(v.asString())); }

}  // namespace

void vxmrgdoc(const std::string& file, int fieldCount) {
  rt::WorkArea& a = rt::session().current();
  auto fields = mergeFields(a, fieldCount);
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + upper(fields[i].name);
  out += "\r\n";
  eachRecord(a, [&] {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i) out += ',';
      Value v = a.get(static_cast<int>(i));
      if (isText(fields[i].type)) {
        std::string t = v.isNull() ? std::string() : v.asString();
        // The enclosing pair is then the only double quotes in the field: 5" pipe is written as
        // "5' pipe". Unlike vxmrggrc, this changes the data.
        for (char& c : t)
          if (c == '"') c = '\'';
        out += '"' + std::string(trimAll(t)) + '"';
      } else {
        out += plainValue(v, fields[i].type);
      }
    }
    out += "\r\n";
  });
  writeReplacing(file, out);
}

void vxmrggrc(const std::string& file, int fieldCount) {
  rt::WorkArea& a = rt::session().current();
  auto fields = mergeFields(a, fieldCount);
  std::string out;
  eachRecord(a, [&] {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i) out += ',';
      Value v = a.get(static_cast<int>(i));
      if (!isText(fields[i].type)) {
        out += plainValue(v, fields[i].type);
        continue;
      }
      std::string t = textValue(v);
      bool dq = t.find('"') != std::string::npos, sq = t.find('\'') != std::string::npos;
      bool lineBreak = t.find_first_of("\r\n") != std::string::npos;
      // Tested first, because the next branch would put a text that also holds an apostrophe into
      // apostrophes. So 5" O'Ring becomes "5"" O'Ring", while 5" pipe becomes '5" pipe' and
      // O'Brien becomes "O'Brien".
      if ((dq && sq) || lineBreak) {
        // Both quote characters, or a line break: double quotes, the inner ones doubled.
        std::string q = "\"";
        for (char c : t) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        out += q + '"';
      } else if (dq) {
        out += '\'' + t + '\'';
      } else if (sq || t.find(',') != std::string::npos) {
        out += '"' + t + '"';
      } else {
        out += t;
      }
    }
    out += "\r\n";
  });
  writeReplacing(file, out);
}

bool vxmrgwp5(const std::string& file, int fieldCount) {
  if (layout::vxtempla("WP5", "COPY").empty()) return false;
  std::string header(trimAll(textSetting("pg_wpheadr")));
  std::string path = shell::findFile(header).value_or(header);
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The header's bytes, read in binary mode, become the start of the output; the field names and
  // records are appended to them.
  std::string out((std::istreambuf_iterator<char>(in)), {});

  rt::WorkArea& a = rt::session().current();
  auto fields = mergeFields(a, fieldCount);
  out += kFieldNames;
  for (const auto& f : fields)
    if (isWritten(f.type)) out += f.name + "~";
  // A further ~ ends the name list: fields CODE and NAME give CODE~NAME~~.
  out += "~";
  out += kEndRecord;
  eachRecord(a, [&] {
    for (size_t i = 0; i < fields.size(); ++i) {
      Value v = a.get(static_cast<int>(i));
      // Text needs no quoting here, because a merge code and not a comma ends each field.
      out += isText(fields[i].type) ? textValue(v) : plainValue(v, fields[i].type);
      out += kEndField;
    }
    out += kEndRecord;
  });
  writeReplacing(file, out);
  return true;
}

void vxwebxlt(const std::string& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return;
  rt::Session& s = rt::session();
  int area = s.selected();
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // Closed before writeReplacing replaces the same path.
  in.close();

  std::vector<std::string> tags;
  if (const rt::Variable* codes = rt::current().names().find("pg_webcodes"); codes && codes->isArray()) {
    // Empty elements are dropped: an empty tag would match without advancing i, and the scan below
    // would never end.
    for (size_t i = 1; i <= codes->array->size(); ++i)
      if (const Value& v = codes->array->at(i); v.isText() && !v.asString().empty()) tags.push_back(v.asString());
  } else {
    tags = {"<HTML>", "<HEAD>", "<TITLE>", "<BODY>", "<PRE>", "<HI>"};
  }
  std::vector<std::string> keep = tags;
  // The first character is taken to be the opening bracket, so <PRE> gives </PRE>.
  for (const auto& t : tags) keep.push_back("</" + t.substr(1));

  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size();) {
    bool matched = false;
    // The comparison is case-sensitive: with the default tags <PRE>a<b becomes <PRE>a&lt;b, but
    // <pre> is escaped.
    for (const auto& t : keep)
      if (text.compare(i, t.size(), t) == 0) {
        out += t, i += t.size(), matched = true;
        break;
      }
    if (matched) continue;
    char c = text[i++];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\f': out += "\r\n"; break;
      default: out += c;
    }
  }
  std::string labels = textSetting("lb_labels", "Labels");
  // An empty labels word would be a prefix of every out_type, hence the first test. The wrapper is
  // added after the escaping, so its own tags stay tags.
  if (!labels.empty() && textSetting("out_type").rfind(labels, 0) == 0)
    out = "<HTML><BODY><PRE>\r" + out + "\r</PRE></BODY></HTML>";
  writeReplacing(file, out);
  s.select(area);
}

void webpost(const std::string& file) {
  std::string name = upper(trimAll(textSetting("pg_webpost")));
  // An empty setting turns the step off without a message.
  if (name.empty()) return;
  const rt::FunctionInfo* fn = rt::functions().find(name);
  if (!fn) {
    constexpr const char* kUnknown = "The web output program %C1% is";
    shell::msgsvcverify(kUnknown, "OK", "The web output program %C1% is not a registered procedure; the file %C2% was left as it is.", "stop.bmp");
    shell::msgsvc(Value::text(kUnknown), Value::text(name + "~" + file));
    return;
  }
  std::vector<rt::CallArg> args(1);
  args[0].value = Value::text(file);
  fn->fn(args);
}

namespace {
// The result is true even when the file does not exist, because vxwebxlt returns quietly then.
Value fnVxwebxlt(std::vector<rt::CallArg>& args) {
  if (!args[0].value.isText()) throw rt::Error(rt::err::DataTypeMismatch);
  vxwebxlt(std::string(trimAll(args[0].value.asString())));
  return Value::logical(true);
}
const rt::FunctionRegistrar registrar{{"VXWEBXLT", 1, 1, fnVxwebxlt}};
}  // namespace

}  // namespace output
