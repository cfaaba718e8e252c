/*
 * Works out from a request's calculation and layout rows which sort levels carry the CAL and FORM
 * flags, and writes them into srt_opt. vxsrtopt makes sure srt_opt has an element for each sort
 * and one for the grand total, then finds each grouped sort's break and marker and tests the row
 * right after it. SetSrtOpt changes the text of one element. Ungrouped sorts keep their text.
 */
#include "model/srtopt.h"

#include "model/savedrows.h"
#include "runtime/expr/chars.h"

namespace model {

namespace {

std::string textOf(const rt::Value& v) { return v.isText() && !v.isNull() ? v.asString() : std::string(); }
std::string keyOf(const rt::Value& v) { return rt::chars::upper(rt::chars::trim(textOf(v))); }
// A missing, non-numeric or negative count gives 0, so the loops over it do not run.
size_t countOf(const SavedRows& rows, std::string_view name) {
  rt::Value n = rows.single(name);
  return n.isNumeric() && n.asNumber() > 0 ? static_cast<size_t>(n.asNumber()) : 0;
}
bool isBreak(const SavedRows& rows, size_t i) { return keyOf(rows.at("cal_cagop", i)) == "GROUP BREAK"; }
bool isMarker(const SavedRows& rows, size_t i) {
  rt::Value lines = rows.at("cal_lines", i);
  return lines.isNumeric() && lines.asNumber() == -1;
}

}  // namespace

// Setting "CAL" on "SUM,  " trims the end first and gives "SUM,CAL,"; clearing it from
// "CAL,SUM,CAL," gives "SUM,".
std::string SetSrtOpt(std::string options, std::string_view flag, bool set) {
  const std::string mark = std::string(flag) + ",";
  if (set) {
    if (options.find(flag) == std::string::npos) options = std::string(rt::chars::trimRight(options)) + mark;
    return options;
  }
  for (size_t at; (at = options.find(mark)) != std::string::npos;) options.erase(at, mark.size());
  return options;
}

void vxsrtopt(std::string_view func) {
  if (rt::chars::upper(rt::chars::trim(func)) != "SET CAL FLAG") return;
  SavedRows rows("srt_key");
  const size_t sorts = countOf(rows, "srt_cnt");
  rt::Variable* opt = rt::current().names().find("srt_opt");
  if (!opt) return;
  if (!opt->isArray() || opt->array->size() < sorts + 1) {
    rt::Array& a = rt::current().names().dimension("srt_opt", sorts + 1);
    for (size_t i = 1; i <= a.size(); ++i)
      if (!a.at(i).isText()) a.at(i) = rt::Value::text("");
    // Looked up again so that opt refers to the array just dimensioned, not to what was found
    // before.
    opt = rt::current().names().find("srt_opt");
  }
  rt::Array& options = *opt->array;
  auto setFlag = [&](size_t element, std::string_view flag, bool on) {
    options.at(element) = rt::Value::text(SetSrtOpt(textOf(options.at(element)), flag, on));
  };
  auto grouped = [&](size_t s) {
    rt::Value g = rows.at("srt_grp", s);
    return g.type() == rt::Type::Logical && g.asLogical();
  };

  // A group's calculation lines follow its break; its layout lines follow its marker. Its break is the
  // first of its key and aggregate, or of its key alone when no break has both; the markers of one key
  // stand in the order of its breaks.
  const size_t calcs = countOf(rows, "cal_cnt");
  const size_t forms = countOf(rows, "cal_formcn");
  for (size_t s = 1; s <= sorts; ++s) {
    if (!grouped(s)) continue;
    const std::string key = keyOf(rows.at("srt_key", s));
    const std::string agop = keyOf(rows.at("srt_agop", s));
    size_t found = 0, byKey = 0, nth = 0, byKeyNth = 0;
    // Stops one row early so that row found + 1 is still a counted row. With REGION breaks for SUM
    // in row 1 and CNT in row 4 of 6, a REGION sort with CNT gets found 4 and nth 1.
    for (size_t i = 1, seen = 0; i + 1 <= calcs && !found; ++i) {
      if (!isBreak(rows, i) || keyOf(rows.at("cal_key", i)) != key) continue;
      if (keyOf(rows.at("cal_fagop", i)) == agop) found = i, nth = seen;
      if (!byKey) byKey = i, byKeyNth = seen;
      ++seen;
    }
    if (!found) found = byKey, nth = byKeyNth;
    if (found) setFlag(s, "CAL", !isBreak(rows, found + 1));
    size_t marker = 0;
    for (size_t i = 1, seen = 0; i + 1 <= forms; ++i) {
      if (!isMarker(rows, i) || keyOf(rows.at("cal_form", i)) != key) continue;
      if (!marker) marker = i;
      // nth counts from 0, so 1 takes the key's second marker; with fewer markers the first one
      // stays chosen.
      if (seen++ == nth) {
        marker = i;
        break;
      }
    }
    if (marker) setFlag(s, "FORM", !isMarker(rows, marker + 1));
  }
  // The last row decides for the grand total: if it is a break, no calculation lines follow it.
  if (calcs > 0) setFlag(sorts + 1, "CAL", !isBreak(rows, calcs));
  if (forms > 0) setFlag(sorts + 1, "FORM", !isMarker(rows, forms));
}

}  // namespace model
