#include "shell/batchfile.h"

#include <algorithm>
#include <filesystem>

#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/transfer.h"
#include "shell/msgsvc.h"
#include "shell/vxbatch.h"

namespace shell {

namespace {

std::string_view trimRight(std::string_view s) { return rt::chars::trimRight(s); }

// Position of `needle` in `text` compared without regard to case (ASCII), or npos.
size_t findNoCase(std::string_view text, std::string_view needle, size_t from = 0) {
  if (needle.empty() || text.size() < needle.size()) return std::string_view::npos;
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && std::toupper(static_cast<unsigned char>(text[i + k])) ==
                                    std::toupper(static_cast<unsigned char>(needle[k])))
      ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// The end of the line that begins at or after `at`: the position of its CR or LF, or the text's end.
size_t lineEnd(std::string_view text, size_t at) {
  size_t e = text.find_first_of("\r\n", at);
  return e == std::string_view::npos ? text.size() : e;
}

}  // namespace

KeepPosition::~KeepPosition() {
  const uint32_t count = area_.table().recordCount();
  if (eof_ || record_ == 0 || record_ > count) {
    area_.goBottom();
    if (count) area_.skip(1);
  } else {
    area_.goTo(record_);
  }
}

std::vector<rt::FieldDef> batchFileFields() {
  std::vector<rt::FieldDef> fields = batchFieldsOfRun();
  auto b4gen = std::find_if(fields.begin(), fields.end(), [](const rt::FieldDef& f) { return f.name == "OUT_B4GEN"; });
  auto norder = std::find_if(fields.begin(), fields.end(), [](const rt::FieldDef& f) { return f.name == "NORDER"; });
  if (b4gen != fields.end() && norder != fields.end()) std::iter_swap(b4gen, norder);
  return fields;
}

std::string batchElement(std::string_view text, std::string_view tag) {
  const std::string open = "<" + std::string(tag) + ">", close = "</" + std::string(tag) + ">";
  size_t b = text.find(open);
  if (b == std::string_view::npos) return {};
  b += open.size();
  size_t e = text.find(close, b);
  if (e == std::string_view::npos) return {};
  return std::string(text.substr(b, e - b));
}

std::string batchInfoText(std::string_view notes, std::string_view sendTo, std::string_view type) {
  std::string t = "<info>";
  t += trimRight(notes);
  t += "</info><sendto>";
  t += trimRight(sendTo);
  t += "</sendto><type>";
  t += type;
  t += "</type><schedule><period></period></schedule>";
  return t;
}

BatchInfo readBatchInfo(std::string_view text) {
  return {batchElement(text, "info"), batchElement(text, "sendto"), batchElement(text, "type")};
}

bool hasRunConditions(std::string_view b4gen) { return findNoCase(b4gen, kScheduleBlock) != std::string_view::npos; }

bool holdsEndText(std::string_view text) {
  for (size_t at = 0; at <= text.size();) {
    const size_t e = lineEnd(text, at);
    // Tabs count as blanks here: a line that any reader could take for the end must not be written.
    std::string_view line = text.substr(at, e - at);
    const size_t first = line.find_first_not_of(" \t\f\v");
    line = first == std::string_view::npos ? std::string_view() : line.substr(first, line.find_last_not_of(" \t\f\v") - first + 1);
    if (line.size() == 7 && findNoCase(line, "ENDTEXT") == 0) return true;
    if (e >= text.size()) break;
    at = e + 1;
  }
  return false;
}

std::string withRunConditions(std::string_view b4gen, std::string_view conditions) {
  if (holdsEndText(conditions)) {
    msgsvcverify("Run conditions refused", "OK", "The run conditions hold a line ENDTEXT and were not stored.");
    msgsvc(rt::Value::text("Run conditions refused"));
    return std::string(b4gen);
  }
  size_t mark = findNoCase(b4gen, kScheduleBlock);
  if (mark == std::string_view::npos) {
    std::string t(b4gen);
    t += '\r';
    t += kScheduleBlock;
    t += '\r';
    t += conditions;
    t += "\rENDTEXT";
    return t;
  }
  // The inside runs from the line after the marker to the line that reads ENDTEXT.
  size_t insideFrom = lineEnd(b4gen, mark);
  if (insideFrom < b4gen.size() && b4gen[insideFrom] == '\r') ++insideFrom;
  if (insideFrom < b4gen.size() && b4gen[insideFrom] == '\n') ++insideFrom;
  size_t endLine = std::string_view::npos;
  for (size_t at = insideFrom; at <= b4gen.size();) {
    size_t e = lineEnd(b4gen, at);
    std::string_view line = rt::chars::trim(b4gen.substr(at, e - at));
    if (line.size() == 7 && findNoCase(line, "ENDTEXT") == 0) {
      endLine = at;
      break;
    }
    if (e >= b4gen.size()) break;
    at = e + 1;
  }
  std::string t(b4gen.substr(0, insideFrom));
  if (insideFrom == b4gen.size() || (insideFrom > 0 && b4gen[insideFrom - 1] != '\r' && b4gen[insideFrom - 1] != '\n'))
    t += '\r';
  t += conditions;
  t += '\r';
  if (endLine == std::string_view::npos)
    t += "ENDTEXT";  // a block whose end was lost gets it back
  else
    t += b4gen.substr(endLine);
  return t;
}

std::string withPdfCall(std::string_view b4gen, std::string_view call) {
  std::string rest;
  bool inBlock = false;
  for (size_t at = 0; at < b4gen.size();) {
    size_t e = lineEnd(b4gen, at);
    size_t next = e;
    if (next < b4gen.size() && b4gen[next] == '\r') ++next;
    if (next < b4gen.size() && b4gen[next] == '\n' && (next == e || b4gen[next - 1] == '\r')) ++next;
    const std::string line = rt::chars::upper(rt::chars::trim(b4gen.substr(at, e - at)));
    const bool isCall = !inBlock && (line == "=STARTVXPDF()" || line == "=CONTINUEVXPDF()" || line == "=CLOSEVXPDF()");
    if (!inBlock && line.rfind("TEXT TO ", 0) == 0)
      inBlock = true;
    else if (inBlock && line == "ENDTEXT")
      inBlock = false;
    if (!isCall) rest += b4gen.substr(at, next - at);
    at = next;
  }
  const size_t from = rest.find_first_not_of("\r\n");
  std::string out(call);
  if (from != std::string::npos) out += "\r" + rest.substr(from);
  return out;
}

std::vector<uint32_t> stepOrder(rt::WorkArea& area) {
  std::vector<std::pair<double, uint32_t>> rows;
  {
  KeepPosition keep(area);
  rt::Table& t = area.table();
  const int norder = t.fieldIndex("norder");
  const uint32_t count = t.recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    area.goTo(r);
    if (area.deleted()) continue;
    rows.emplace_back(norder >= 0 ? area.get(norder).asNumber() : 0.0, r);
  }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint32_t> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.push_back(r.second);
  return out;
}

void copyRowByName(rt::WorkArea& from, rt::WorkArea& to) {
  to.appendBlank();
  const std::vector<rt::FieldDef>& fields = to.table().fields();
  std::vector<std::pair<int, rt::Value>> values;
  for (size_t i = 0; i < fields.size(); ++i) {
    const int source = from.table().fieldIndex(fields[i].name);
    if (source < 0) continue;
    values.emplace_back(static_cast<int>(i), rt::convertForField(fields[i], from.get(source)));
  }
  to.replace(values);
}

void writeBatchFile(rt::WorkArea& area, const std::string& path) {
  rt::Session& s = rt::session();
  const int formerSelected = s.selected();
  KeepPosition keep(area);
  const std::vector<uint32_t> order = stepOrder(area);

  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::filesystem::path memo(path);
  memo.replace_extension(memo.extension() == ".DBF" ? ".FPT" : ".fpt");
  std::filesystem::remove(memo, ec);

  std::vector<rt::FieldDef> fields = area.table().fields();
  for (rt::FieldDef& f : fields) f.offset = 0, f.nullBit = -1;
  auto table = rt::Table::create(path, std::move(fields));
  rt::WorkArea& out = s.open(table, "_VXBATCHFILE", 0);
  for (uint32_t r : order) {
    area.goTo(r);
    copyRowByName(area, out);
  }
  s.close(out.number());
  s.select(formerSelected);
}

}  // namespace shell
