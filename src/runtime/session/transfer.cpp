#include "runtime/session/transfer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>

#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/filecase.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace rt {

namespace {

bool isMemo(const FieldDef& f) { return f.type == 'M' || f.type == 'G'; }

std::vector<int> chosen(WorkArea& a, const std::vector<std::string>& names, bool withMemo) {
  std::vector<int> out;
  if (!names.empty()) {
    for (const auto& n : names) out.push_back(a.field(n));
    return out;
  }
  const auto& fs = a.table().fields();
  for (size_t i = 0; i < fs.size(); ++i)
    if (withMemo || !isMemo(fs[i])) out.push_back(static_cast<int>(i));
  return out;
}

// Text files and worksheets hold no memo fields, even when the field list names them.
std::vector<int> withoutMemo(const Table& t, std::vector<int> cols) {
  std::erase_if(cols, [&](int c) { return isMemo(t.fields()[static_cast<size_t>(c)]); });
  return cols;
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string trim(std::string s) {
  s = rtrim(std::move(s));
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

std::string dateText(int32_t jd) {
  if (jd <= 0) return "        ";
  Ymd d = ymdFromJulian(jd);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
  return buf;
}

int32_t dateFromText(std::string_view s) {
  if (s.size() < 8) return 0;
  int y = 0, m = 0, d = 0;
  for (int i = 0; i < 8; ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    int v = s[i] - '0';
    (i < 4 ? y : i < 6 ? m : d) = (i < 4 ? y : i < 6 ? m : d) * 10 + v;
  }
  return julianFromYmd(y, m, d);
}

std::string numberText(double d, int width, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, d);
  return buf;
}

// How wide a field is in a text file.
int textWidth(const FieldDef& f) {
  switch (f.type) {
    case 'I': return 11;
    case 'Y': return 21;
    case 'B': return 20;
    case 'T': return 14;
    default: return f.width;
  }
}

// A field's value as the text files hold it (UTF-8; the caller encodes).
std::string asText(const FieldDef& f, const Value& v) {
  if (v.isNull()) return {};
  switch (f.type) {
    case 'C': return v.asString();
    case 'N': case 'F': return numberText(v.asNumber(), f.width, f.decimals);
    case 'I': return numberText(v.asNumber(), 11, 0);
    case 'Y': return numberText(static_cast<double>(v.currencyScaled()) / 10000.0, 21, 4);
    case 'B': {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%20.17g", v.asNumber());
      return buf;
    }
    case 'D': return dateText(v.julianDay());
    case 'T': {
      if (v.millis() <= 0) return std::string(14, ' ');
      int64_t ms = msOfDay(v.millis()) / 1000;
      char buf[32];
      std::snprintf(buf, sizeof buf, "%s%02d%02d%02d", dateText(julianOf(v.millis())).c_str(), static_cast<int>(ms / 3600),
                    static_cast<int>(ms / 60 % 60), static_cast<int>(ms % 60));
      return buf;
    }
    case 'L': return v.asLogical() ? "T" : "F";
    default: return {};
  }
}

// The value a text file's field stands for.
Value fromText(const FieldDef& f, const std::string& s) {
  std::string t = trim(s);
  switch (f.type) {
    case 'C': return Value::text(s);
    case 'N': case 'F': case 'I': case 'B': return Value::number(std::strtod(t.c_str(), nullptr));
    case 'Y': return Value::currencyFrom(std::strtod(t.c_str(), nullptr));
    case 'D': return Value::date(dateFromText(t));
    case 'T': {
      int32_t jd = dateFromText(t);
      if (!jd) return Value::dateTime(0);
      // hhmmss after the date; anything else reads as midnight.
      int64_t secs = 0;
      if (t.size() >= 14 && std::all_of(t.begin() + 8, t.begin() + 14, [](char c) { return c >= '0' && c <= '9'; })) {
        auto two = [&](size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
        secs = (two(8) * 60 + two(10)) * 60 + two(12);
        if (secs >= 86400) secs = 0;
      }
      return Value::dateTime(dateTimeFrom(jd, secs * 1000));
    }
    case 'L': return Value::logical(!t.empty() && (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y'));
    default: return Value::memo(s);
  }
}

// The older format has no I, Y, B, T or G fields: they become the nearest it has.
FieldDef forOlder(FieldDef f) {
  f.nullable = false;
  f.autoStep = 0;
  switch (f.type) {
    case 'I': f.type = 'N', f.width = 11, f.decimals = 0; break;
    case 'Y': f.type = 'N', f.width = 20, f.decimals = 4; break;
    case 'B': f.type = 'N', f.width = 20, f.decimals = std::min(f.decimals, 18); break;
    case 'T': f.type = 'D', f.width = 8; break;
    case 'G': f.type = 'M'; break;
    default: break;
  }
  return f;
}

std::string encodeFor(const Table& t, const std::string& utf8) { return t.toFile(utf8); }

std::vector<std::string> splitDelimited(const std::string& line, char quote, char sep) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= line.size()) {
    std::string cell;
    if (quote && i < line.size() && line[i] == quote) {
      size_t end = line.find(quote, i + 1);
      // The closing quote is the one before a separator or the line's end.
      while (end != std::string::npos && end + 1 < line.size() && line[end + 1] != sep) end = line.find(quote, end + 1);
      if (end == std::string::npos) end = line.size();
      cell = line.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      size_t end = line.find(sep, i);
      if (end == std::string::npos) end = line.size();
      cell = line.substr(i, end - i);
      i = end;
    }
    out.push_back(cell);
    if (i >= line.size()) break;
    ++i;  // the separator
  }
  return out;
}

// ---- dBASE III tables with DBT memo files ----

// The dBASE III field a field becomes: its types C, N, D, L and M; text fields up to 254 characters.
FieldDef forDbase3(FieldDef f) {
  f = forOlder(std::move(f));
  if (f.type == 'F') f.type = 'N';
  if (f.type == 'C') f.width = std::clamp(f.width, 1, 254);
  if (f.type == 'M') f.width = 10;
  if (f.type == 'L') f.width = 1;
  if (f.type == 'D') f.width = 8;
  return f;
}

void putLe(std::string& s, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t copyToDbase3(WorkArea& a, const std::string& path, const std::vector<int>& cols, const TransferOptions& o) {
  Table& src = a.table();
  std::vector<FieldDef> defs;
  for (int c : cols) defs.push_back(forDbase3(src.fields()[static_cast<size_t>(c)]));
  const bool memo = std::any_of(defs.begin(), defs.end(), [](const FieldDef& f) { return f.type == 'M'; });
  size_t recordSize = 1;
  for (const FieldDef& f : defs) recordSize += static_cast<size_t>(f.width);
  const size_t headerSize = 32 + 32 * defs.size() + 1;
  if (recordSize > 4000 || defs.size() > 128) throw Error(err::InvalidArgument);

  std::string memoFile(512, '\0');  // block 0: the next free block
  uint32_t nextBlock = 1;
  std::string records;
  uint32_t written = 0;
  a.forEach(o.scope, o.forCond, {}, [&] {
    std::string rec(recordSize, ' ');
    rec[0] = a.rec()[0] == '*' ? '*' : ' ';
    size_t at = 1;
    for (size_t i = 0; i < defs.size(); ++i) {
      const FieldDef& d = defs[i];
      const Value v = convertForField(d, a.get(cols[i]));
      std::string cell;
      switch (d.type) {
        case 'C': cell = encodeFor(src, v.isNull() ? std::string() : v.asString()); break;
        case 'N': cell = v.isNull() ? std::string() : numberText(v.asNumber(), d.width, d.decimals); break;
        case 'D': cell = v.isNull() ? std::string(8, ' ') : dateText(v.julianDay()); break;
        case 'L': cell = v.isNull() ? "?" : v.asLogical() ? "T" : "F"; break;
        case 'M': {
          const std::string body = v.isNull() ? std::string() : encodeFor(src, v.asString());
          if (body.empty()) break;
          cell = numberText(nextBlock, 10, 0);
          std::string block = body + "\x1A\x1A";
          block.resize((block.size() + 511) / 512 * 512, '\0');
          memoFile += block;
          nextBlock += static_cast<uint32_t>(block.size() / 512);
          break;
        }
      }
      if (cell.size() > static_cast<size_t>(d.width)) cell = d.type == 'N' ? std::string(d.width, '*') : cell.substr(0, d.width);
      if (d.type == 'N' || d.type == 'M') cell.insert(0, static_cast<size_t>(d.width) - cell.size(), ' ');
      rec.replace(at, cell.size(), cell);
      at += static_cast<size_t>(d.width);
    }
    records += rec;
    ++written;
    return true;
  });

  std::string header(headerSize, '\0');
  header[0] = static_cast<char>(memo ? 0x83 : 0x03);
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  header[1] = static_cast<char>(tm.tm_year), header[2] = static_cast<char>(tm.tm_mon + 1),
  header[3] = static_cast<char>(tm.tm_mday);
  putLe(header, 4, written, 4);
  putLe(header, 8, static_cast<uint32_t>(headerSize), 2);
  putLe(header, 10, static_cast<uint32_t>(recordSize), 2);
  for (size_t i = 0; i < defs.size(); ++i) {
    std::string name = defs[i].name.substr(0, 10);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const size_t at = 32 + 32 * i;
    header.replace(at, name.size(), name);
    header[at + 11] = defs[i].type;
    header[at + 16] = static_cast<char>(defs[i].width);
    header[at + 17] = static_cast<char>(defs[i].type == 'N' ? defs[i].decimals : 0);
  }
  header[headerSize - 1] = 0x0D;
  putLe(memoFile, 0, nextBlock, 4);
  memoFile[16] = 0x03;

  // The memo file first: the table never stands without the memo file it points into.
  const std::string dbt = std::filesystem::path(path).replace_extension(".dbt").string();
  if (memo) writeFileBeside(resolveFileCase(dbt, ".dbt"), memoFile);
  writeFileBeside(path, header + records + "\x1A");
  return written;
}

// ---- Lotus 1-2-3 worksheets (WKS for release 1A, WK1 for release 2) ----

void lotusRecord(std::string& out, uint16_t opcode, const std::string& body) {
  out += static_cast<char>(opcode & 0xFF), out += static_cast<char>(opcode >> 8);
  out += static_cast<char>(body.size() & 0xFF), out += static_cast<char>((body.size() >> 8) & 0xFF);
  out += body;
}
std::string lotusCell(uint8_t format, uint16_t col, uint16_t row) {
  std::string c(5, '\0');
  c[0] = static_cast<char>(format);
  c[1] = static_cast<char>(col & 0xFF), c[2] = static_cast<char>(col >> 8);
  c[3] = static_cast<char>(row & 0xFF), c[4] = static_cast<char>(row >> 8);
  return c;
}
void lotusLabel(std::string& out, uint16_t col, uint16_t row, const std::string& text) {
  std::string t = text.substr(0, 239);
  lotusRecord(out, 0x0F, lotusCell(0xFF, col, row) + "'" + t + std::string(1, '\0'));
}
void lotusNumber(std::string& out, uint16_t col, uint16_t row, double v, uint8_t format) {
  std::string b(8, '\0');
  std::memcpy(b.data(), &v, 8);  // IEEE double, little-endian on this platform
  lotusRecord(out, 0x0E, lotusCell(format, col, row) + b);
}

uint32_t copyToLotus(WorkArea& a, const std::string& path, const std::vector<int>& cols, const TransferOptions& o) {
  Table& src = a.table();
  const bool wk1 = o.type == FileType::Wk1;
  if (cols.size() > 256) throw Error(err::InvalidArgument);
  std::string body;
  uint32_t written = 0;
  for (size_t i = 0; i < cols.size(); ++i)
    lotusLabel(body, static_cast<uint16_t>(i), 0, encodeFor(src, src.fields()[static_cast<size_t>(cols[i])].name));
  a.forEach(o.scope, o.forCond, {}, [&] {
    if (written + 1 > (wk1 ? 8191u : 2047u)) return false;  // the rows a worksheet of the release holds
    const uint16_t row = static_cast<uint16_t>(written + 1);
    for (size_t i = 0; i < cols.size(); ++i) {
      const FieldDef& d = src.fields()[static_cast<size_t>(cols[i])];
      const Value v = a.get(cols[i]);
      const uint16_t col = static_cast<uint16_t>(i);
      if (v.isNull()) continue;
      switch (d.type) {
        case 'N': case 'F': case 'I': case 'Y': case 'B':
          // Fixed with the field's decimals (format 0, up to 15 places).
          lotusNumber(body, col, row, d.type == 'Y' ? static_cast<double>(v.currencyScaled()) / 10000.0 : v.asNumber(),
                      static_cast<uint8_t>(0x80 | std::min(d.decimals, 15)));
          break;
        case 'D': case 'T': {
          const int32_t jd = d.type == 'D' ? v.julianDay() : julianOf(v.millis());
          if (jd <= 0) break;
          // Serial day numbers count 1900-01-01 as 1 and hold the spreadsheet's 29 February 1900.
          const double serial = jd - julianFromYmd(1899, 12, 30);
          lotusNumber(body, col, row, serial, 0xF2);  // the date format DD-MMM-YY
          break;
        }
        case 'L': lotusLabel(body, col, row, v.asLogical() ? "T" : "F"); break;
        default: lotusLabel(body, col, row, encodeFor(src, rtrim(v.asString()))); break;
      }
    }
    ++written;
    return true;
  });
  std::string out;
  lotusRecord(out, 0x00, std::string(wk1 ? "\x06\x04" : "\x04\x04", 2));
  std::string range(8, '\0');
  const uint16_t lastCol = static_cast<uint16_t>(cols.empty() ? 0 : cols.size() - 1);
  range[4] = static_cast<char>(lastCol & 0xFF), range[5] = static_cast<char>(lastCol >> 8);
  range[6] = static_cast<char>(written & 0xFF), range[7] = static_cast<char>((written >> 8) & 0xFF);
  lotusRecord(out, 0x06, range);
  out += body;
  lotusRecord(out, 0x01, "");
  writeFileBeside(path, out);
  return written;
}

SpreadsheetWriter& spreadsheetWriter() {
  static SpreadsheetWriter writer;
  return writer;
}

}  // namespace

void setSpreadsheetWriter(SpreadsheetWriter writer) { spreadsheetWriter() = std::move(writer); }

Value convertForField(const FieldDef& f, const Value& v) {
  if (v.isNull()) return f.nullable ? v : Value::emptyOf(v.type());
  char t = f.type;
  switch (t) {
    case 'C': case 'M':
      if (v.isText() || v.type() == Type::Blob) return Value::text(v.asString());
      if (v.isNumeric()) return Value::text(trim(numberText(v.asNumber(), 20, std::max(0, v.decimals()))));
      if (v.type() == Type::Logical) return Value::text(v.asLogical() ? "T" : "F");
      if (v.isDateLike()) {
        FieldDef kind;
        kind.type = v.type() == Type::Date ? 'D' : 'T';
        return Value::text(asText(kind, v));
      }
      break;
    case 'N': case 'F': case 'I': case 'Y': case 'B':
      if (v.isNumeric()) return v;
      if (v.isText()) return Value::number(std::strtod(v.asString().c_str(), nullptr));
      if (v.type() == Type::Logical) return Value::number(v.asLogical() ? 1 : 0);
      break;
    case 'D': case 'T':
      if (v.isDateLike()) return v;
      if (v.isText()) return fromText(f, v.asString());
      break;
    case 'L':
      if (v.type() == Type::Logical) return v;
      if (v.isText()) return fromText(f, v.asString());
      break;
    case 'G':
      if (v.isText() || v.type() == Type::Blob) return Value::blob(v.asString());
      break;
  }
  return Value::emptyOf(t == 'C' ? Type::Text : t == 'M' ? Type::Memo : t == 'L' ? Type::Logical : t == 'D' ? Type::Date
                        : t == 'T' ? Type::DateTime : t == 'G' ? Type::Blob : Type::Number);
}

uint32_t copyTo(WorkArea& a, const std::string& name, const TransferOptions& o) {
  Table& src = a.table();
  if (o.type == FileType::Xls || o.type == FileType::Xl5) {
    if (!spreadsheetWriter()) throw Error(err::NotAvailable);
    return spreadsheetWriter()(a, std::filesystem::path(name).has_extension() ? name : name + ".xlsx", o);
  }
  if (o.type == FileType::Dbase3) {
    const std::string path = resolveFileCase(name, ".dbf");
    return copyToDbase3(a, path, chosen(a, o.fields, true), o);
  }
  if (o.type == FileType::Wks || o.type == FileType::Wk1) {
    const std::string path = resolveFileCase(name, o.type == FileType::Wks ? ".wks" : ".wk1");
    return copyToLotus(a, path, withoutMemo(src, chosen(a, o.fields, false)), o);
  }
  bool text = o.type == FileType::Sdf || o.type == FileType::Delimited;
  // A name without an extension gets the one of its type.
  // A target that exists in another letter case is written over, not doubled.
  std::string path = resolveFileCase(name, text ? ".txt" : ".dbf");
  auto cols = text ? withoutMemo(src, chosen(a, o.fields, false)) : chosen(a, o.fields, true);
  uint32_t written = 0;
  if (!text) {
    std::vector<FieldDef> defs;
    for (int c : cols) defs.push_back(o.type == FileType::Older ? forOlder(src.fields()[static_cast<size_t>(c)]) : src.fields()[static_cast<size_t>(c)]);
    CreateOptions co;
    co.version = o.type == FileType::Older ? DbfVersion::Older : DbfVersion::Current;
    co.codePage = src.codePage();
    auto out = Table::create(path, defs, co);
    a.forEach(o.scope, o.forCond, {}, [&] {
      std::string rec = out->blankRecord();
      for (size_t i = 0; i < cols.size(); ++i) out->put(rec, static_cast<int>(i), convertForField(defs[i], a.get(cols[i])));
      rec[0] = a.rec()[0];
      out->append(rec);
      ++written;
      return true;
    });
    return written;
  }
  // Written beside the file and renamed over it when whole; lines go out in blocks.
  BesideFile f(path);
  std::string line, block;
  if (o.heading && o.type == FileType::Delimited) {
    for (size_t i = 0; i < cols.size(); ++i) {
      if (i) line += o.separator;
      if (o.quote) line += o.quote;
      line += encodeFor(src, src.fields()[static_cast<size_t>(cols[i])].name);
      if (o.quote) line += o.quote;
    }
    block += line + "\r\n";
  }
  a.forEach(o.scope, o.forCond, {}, [&] {
    line.clear();
    for (size_t i = 0; i < cols.size(); ++i) {
      const FieldDef& d = src.fields()[static_cast<size_t>(cols[i])];
      std::string v = asText(d, a.get(cols[i]));
      if (o.type == FileType::Sdf) {
        std::string bytes = encodeFor(src, v);
        bytes.resize(static_cast<size_t>(textWidth(d)), ' ');
        line += bytes;
        continue;
      }
      if (i) line += o.separator;
      if (d.type == 'C') {
        std::string t = encodeFor(src, rtrim(v));
        if (o.quote) line += o.quote;
        line += t;
        if (o.quote) line += o.quote;
      } else {
        line += trim(v);
      }
    }
    line += "\r\n";
    block += line;
    if (block.size() >= 65536) f.write(std::exchange(block, std::string()));
    ++written;
    return true;
  });
  f.write(block);
  f.commit();
  return written;
}

uint32_t appendFrom(WorkArea& a, const std::string& path, const TransferOptions& o) {
  Table& dst = a.table();
  if (dst.readOnly()) throw Error(err::ReadOnly, a.alias());
  if (o.type == FileType::Xls || o.type == FileType::Xl5 || o.type == FileType::Dbase3 || o.type == FileType::Wks ||
      o.type == FileType::Wk1)
    throw Error(err::NotAvailable);  // written only
  uint32_t added = 0;
  if (o.type == FileType::Dbf || o.type == FileType::Older) {
    std::string file = resolveFileCase(path, ".dbf");
    auto src = Table::open(file, {.exclusive = false, .readOnly = true});
    auto cols = chosen(a, o.fields, true);
    std::vector<std::pair<int, int>> pairs;
    for (int c : cols) {
      int s = src->fieldIndex(dst.fields()[static_cast<size_t>(c)].name);
      if (s >= 0) pairs.emplace_back(s, c);
    }
    bool hideDeleted = current().sets().deleted;
    for (uint32_t r = 1, n = src->recordCount(); r <= n; ++r) {
      std::string srec(src->record(r), static_cast<size_t>(src->recordLength()));
      if (hideDeleted && Table::deleted(srec.data())) continue;
      std::string rec = dst.blankRecord();
      // Memo fields are put (and reach the memo file) before the test too, so the condition can read them;
      // a record it turns away leaves its memo blocks unused until the memo file is packed.
      for (auto [s, d] : pairs) dst.put(rec, d, convertForField(dst.fields()[static_cast<size_t>(d)], src->get(srec.data(), s)));
      if (o.forCond && !a.testOn(rec, o.forCond)) continue;
      dst.append(rec);
      ++added;
    }
  } else {
    std::string file = resolveFileCase(path, ".txt");
    std::ifstream f(file, std::ios::binary);
    if (!f) throw Error(err::FileNotFound, file);
    auto cols = chosen(a, o.fields, false);
    std::string line;
    while (std::getline(f, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line == "\x1A") continue;
      std::string rec = dst.blankRecord();
      if (o.type == FileType::Sdf) {
        size_t at = 0;
        for (int c : cols) {
          const FieldDef& d = dst.fields()[static_cast<size_t>(c)];
          size_t w = static_cast<size_t>(textWidth(d));
          std::string cell = at < line.size() ? line.substr(at, w) : std::string();
          at += w;
          dst.put(rec, c, fromText(d, dst.fromFile(cell)));
        }
      } else {
        auto cells = splitDelimited(line, o.quote, o.separator);
        for (size_t i = 0; i < cols.size() && i < cells.size(); ++i) {
          const FieldDef& d = dst.fields()[static_cast<size_t>(cols[i])];
          dst.put(rec, cols[i], fromText(d, dst.fromFile(cells[i])));
        }
      }
      if (o.forCond && !a.testOn(rec, o.forCond)) continue;
      dst.append(rec);
      ++added;
    }
  }
  if (dst.recordCount()) a.goTo(dst.recordCount());
  else a.goTop();
  return added;
}

bool copyToArray(WorkArea& a, Array& result, const std::vector<std::string>& fields, const Condition& forCond, RecordScope scope) {
  auto cols = chosen(a, fields, false);
  std::vector<std::vector<Value>> rows;
  a.forEach(scope, forCond, {}, [&] {
    std::vector<Value> row;
    for (int c : cols) row.push_back(a.get(c));
    rows.push_back(std::move(row));
    return true;
  });
  if (rows.empty() || cols.empty()) return false;
  Array out(rows.size(), cols.size());
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < cols.size(); ++c) out.at(r + 1, c + 1) = rows[r][c];
  result = std::move(out);
  return true;
}

uint32_t appendFromArray(WorkArea& a, const Array& rows, const std::vector<std::string>& fields) {
  Table& dst = a.table();
  if (dst.readOnly()) throw Error(err::ReadOnly, a.alias());
  auto cols = chosen(a, fields, false);
  size_t nrows = rows.twoDimensional() ? rows.rows() : 1;
  size_t ncols = rows.twoDimensional() ? rows.cols() : rows.size();
  for (size_t r = 1; r <= nrows; ++r) {
    std::string rec = dst.blankRecord();
    for (size_t c = 1; c <= ncols && c <= cols.size(); ++c) {
      const Value& v = rows.twoDimensional() ? rows.at(r, c) : rows.at(c);
      const FieldDef& d = dst.fields()[static_cast<size_t>(cols[c - 1])];
      dst.put(rec, cols[c - 1], convertForField(d, v));
    }
    dst.append(rec);
  }
  if (nrows) a.goTo(dst.recordCount());
  return static_cast<uint32_t>(nrows);
}

}  // namespace rt
