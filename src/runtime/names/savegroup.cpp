// Saved value groups: a family of named values written into one memo text and read back.
//
// The text format (version 1) is line-framed but length-prefixed, so any bytes survive inside values:
//
//   KVGROUP 1 <count>\n
//   one record per variable, sorted by name:
//     S <NAME> <value>                    a plain value
//     A <NAME> <rows> <cols>\n<value>...  an array (cols 0: one dimension), its elements row-major
//   END <checksum>\n
//
//   <value> is   <type> <null> <width> <decimals> <length>:<payload>\n
//     type      the type letter (C M N F I Y B D T L G O U)
//     null      1 when the value is null, else 0
//     width     display width and decimals of a number (-1 when not set)
//     payload   <length> bytes: text, memo and blob bytes as they are; N F B as %.17g; I Y D T as a decimal
//               integer (Y scaled by 10000, D a Julian day, T milliseconds); L as T or F; O and U empty
//               (an object reference is not saved: it comes back as a null object)
//
// The checksum is the 64-bit FNV-1a hash, in hex, of every byte before "END". Restoring parses and checks
// the whole text before it changes any name, so a damaged or cut text restores nothing.

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "runtime/error.h"
#include "runtime/names/names.h"

namespace rt {

namespace {

uint64_t fnv1a(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

void putValue(std::string& out, const Value& v) {
  std::string payload;
  if (!v.isNull()) {
    char buf[64];
    switch (v.type()) {
      case Type::Text:
      case Type::Memo:
      case Type::Blob: payload = v.asString(); break;
      case Type::Number:
      case Type::Float:
      case Type::Double:
        std::snprintf(buf, sizeof buf, "%.17g", v.asNumber());
        payload = buf;
        break;
      case Type::Integer:
      case Type::Currency:
      case Type::Date:
      case Type::DateTime: payload = std::to_string(v.asInteger()); break;
      case Type::Logical: payload = v.asLogical() ? "T" : "F"; break;
      case Type::Object:
      case Type::Undefined: break;
    }
  }
  bool null = v.isNull() || v.type() == Type::Object;
  out += v.typeLetter();
  out += null ? " 1 " : " 0 ";
  out += std::to_string(v.width()) + ' ' + std::to_string(v.decimals()) + ' ' + std::to_string(payload.size());
  out += ':';
  out += payload;
  out += '\n';
}

// Reads the damaged-group error's way through a text: every read is checked against the end.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}

  [[noreturn]] static void fail() { throw Error(err::GroupDamaged); }

  std::string_view word() {
    size_t start = pos_;
    while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\n' && s_[pos_] != ':') ++pos_;
    if (pos_ == start) fail();
    return s_.substr(start, pos_ - start);
  }
  void expect(char c) {
    if (pos_ >= s_.size() || s_[pos_] != c) fail();
    ++pos_;
  }
  int64_t integer() {
    auto w = word();
    int64_t v = 0;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || p != w.data() + w.size()) fail();
    return v;
  }
  std::string_view bytes(size_t n) {
    if (n > s_.size() - pos_) fail();
    auto r = s_.substr(pos_, n);
    pos_ += n;
    return r;
  }
  size_t pos() const { return pos_; }
  bool atEnd() const { return pos_ == s_.size(); }

 private:
  std::string_view s_;
  size_t pos_ = 0;
};

Value getValue(Reader& r) {
  auto t = r.word();
  if (t.size() != 1 || !std::strchr("CMNFIYBDTLGOU", t[0])) Reader::fail();
  Type type = static_cast<Type>(t[0]);
  r.expect(' ');
  int64_t null = r.integer();
  r.expect(' ');
  int64_t width = r.integer();
  r.expect(' ');
  int64_t decimals = r.integer();
  r.expect(' ');
  int64_t len = r.integer();
  r.expect(':');
  if (len < 0 || (null != 0 && null != 1) || width < -1 || width > 32767 || decimals < -1 || decimals > 32767)
    Reader::fail();
  std::string payload(r.bytes(static_cast<size_t>(len)));
  r.expect('\n');
  if (null) {
    if (!payload.empty()) Reader::fail();
    Value v = Value::null(type);
    return v;
  }
  auto toInt = [&]() {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(payload.data(), payload.data() + payload.size(), v);
    if (ec != std::errc() || p != payload.data() + payload.size()) Reader::fail();
    return v;
  };
  auto toDouble = [&]() {
    if (payload.empty()) Reader::fail();
    char* end = nullptr;
    double d = std::strtod(payload.c_str(), &end);
    if (end != payload.c_str() + payload.size()) Reader::fail();
    return d;
  };
  Value v;
  switch (type) {
    case Type::Text: v = Value::text(std::move(payload)); break;
    case Type::Memo: v = Value::memo(std::move(payload)); break;
    case Type::Blob: v = Value::blob(std::move(payload)); break;
    case Type::Number: v = Value::number(toDouble()); break;
    case Type::Float: v = Value::floatNumber(toDouble()); break;
    case Type::Double: v = Value::doubleNumber(toDouble()); break;
    case Type::Integer: v = Value::integer(toInt()); break;
    case Type::Currency: v = Value::currency(toInt()); break;
    case Type::Date: v = Value::date(static_cast<int32_t>(toInt())); break;
    case Type::DateTime: v = Value::dateTime(toInt()); break;
    case Type::Logical:
      if (payload != "T" && payload != "F") Reader::fail();
      v = Value::logical(payload == "T");
      break;
    case Type::Object:
    case Type::Undefined:
      if (!payload.empty()) Reader::fail();
      break;
  }
  if (v.isNumeric()) v.setWidth(static_cast<int>(width), static_cast<int>(decimals));
  return v;
}

}  // namespace

std::string Names::saveGroup(std::string_view pattern) const {
  auto names = visible(pattern);
  std::string out = "KVGROUP 1 " + std::to_string(names.size()) + "\n";
  for (const auto& name : names) {
    const Variable* var = find(name);
    if (var->isArray()) {
      const Array& a = *var->array;
      out += "A " + name + ' ' + std::to_string(a.rows()) + ' ' + std::to_string(a.cols()) + '\n';
      for (const auto& item : a.items()) putValue(out, item);
    } else {
      out += "S " + name + ' ';
      putValue(out, var->value);
    }
  }
  char sum[32];
  std::snprintf(sum, sizeof sum, "%016" PRIx64, fnv1a(out));
  out += "END ";
  out += sum;
  out += '\n';
  return out;
}

void Names::restoreGroup(std::string_view text) {
  // The checksum line closes the text; everything before it must hash to it.
  if (text.size() < 22 || text.back() != '\n') Reader::fail();
  size_t endPos = text.rfind("END ", text.size() - 1);
  if (endPos == std::string_view::npos || endPos + 21 != text.size()) Reader::fail();
  char sum[32];
  std::snprintf(sum, sizeof sum, "%016" PRIx64, fnv1a(text.substr(0, endPos)));
  if (text.substr(endPos + 4, 16) != sum) Reader::fail();

  Reader r(text.substr(0, endPos));
  if (r.word() != "KVGROUP") Reader::fail();
  r.expect(' ');
  if (r.integer() != 1) Reader::fail();
  r.expect(' ');
  int64_t count = r.integer();
  r.expect('\n');
  if (count < 0) Reader::fail();

  std::vector<std::pair<std::string, Variable>> parsed;
  for (int64_t i = 0; i < count; ++i) {
    auto kind = r.word();
    r.expect(' ');
    std::string name(r.word());
    r.expect(' ');
    Variable var;
    if (kind == "S") {
      var.value = getValue(r);
    } else if (kind == "A") {
      int64_t rows = r.integer();
      r.expect(' ');
      int64_t cols = r.integer();
      r.expect('\n');
      if (rows < 1 || cols < 0 || rows > 65000 || cols > 65000) Reader::fail();
      var.array = std::make_shared<Array>(static_cast<size_t>(rows), static_cast<size_t>(cols));
      for (auto& item : var.array->items()) item = getValue(r);
    } else {
      Reader::fail();
    }
    parsed.emplace_back(std::move(name), std::move(var));
  }
  if (!r.atEnd()) Reader::fail();

  for (auto& [name, var] : parsed) {
    Entry* e = findEntry(name);
    if (!e) e = &create(name, Scope::Private);
    e->defined = true;
    e->var = std::move(var);
  }
}

}  // namespace rt
