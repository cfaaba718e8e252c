#include "runtime/xml/cursorxml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "runtime/error.h"
#include "runtime/names/names.h"
#include "runtime/value/date.h"
#include "runtime/value/decimal.h"

namespace rt {

namespace {

constexpr const char* kXsd = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kOwnNs = "urn:kelvane:cursor";

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool sameName(std::string_view a, std::string_view b) {
  return upperName(a) == upperName(b);
}

// The name without its namespace prefix.
std::string_view localName(const char* name) {
  std::string_view n(name);
  size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

size_t utf8Length(std::string_view s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string two(int v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

std::string dateText(int32_t jd) {
  if (jd == 0) return {};
  Ymd d = ymdFromJulian(jd);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::string dateTimeText(int64_t millis) {
  if (millis == 0) return {};
  int64_t ms = msOfDay(millis);
  std::string out = dateText(julianOf(millis)) + "T" + two(static_cast<int>(ms / 3'600'000)) + ":" +
                    two(static_cast<int>(ms / 60'000 % 60)) + ":" + two(static_cast<int>(ms / 1000 % 60));
  if (ms % 1000) {
    char buf[8];
    std::snprintf(buf, sizeof buf, ".%03d", static_cast<int>(ms % 1000));
    out += buf;
  }
  return out;
}

// "YYYY-MM-DD" at the start of the text; 0 when there is none.
int32_t parseDate(std::string_view s) {
  int y = 0, m = 0, d = 0;
  if (s.size() < 10 || std::sscanf(std::string(s.substr(0, 10)).c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3)
    return 0;
  return julianFromYmd(y, m, d);
}

int64_t parseDateTime(std::string_view s) {
  int32_t jd = parseDate(s);
  if (jd == 0) return 0;
  int h = 0, mi = 0, sec = 0;
  int64_t ms = 0;
  if (s.size() >= 19) std::sscanf(std::string(s.substr(11, 8)).c_str(), "%2d:%2d:%2d", &h, &mi, &sec);
  if (s.size() > 20 && s[19] == '.') {
    int scale = 100;
    for (size_t i = 20; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && scale > 0;
         ++i, scale /= 10)
      ms += (s[i] - '0') * scale;
  }
  return dateTimeFrom(jd, ((h * 60LL + mi) * 60 + sec) * 1000 + ms);
}

double parseNumber(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

std::string shortest(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string valueText(const Value& v, const ResultColumn& c) {
  switch (v.type()) {
    case Type::Text: {
      // Fixed-width padding is storage, not content.
      std::string s = v.asString();
      s.erase(s.find_last_not_of(' ') + 1);
      return s;
    }
    case Type::Memo:
      return v.asString();
    case Type::Number:
    case Type::Float: {
      int dec = v.decimals() >= 0 ? v.decimals() : c.decimals;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*f", std::clamp(dec, 0, 18), v.asNumber());
      return buf;
    }
    case Type::Double:
      return shortest(v.asNumber());
    case Type::Integer:
      return std::to_string(v.asInteger());
    case Type::Currency:
      return currencyText(v.currencyScaled());
    case Type::Date:
      return dateText(v.julianDay());
    case Type::DateTime:
      return dateTimeText(v.millis());
    case Type::Logical:
      return v.asLogical() ? "true" : "false";
    case Type::Blob:
      return base64(v.asString());
    default:
      return {};
  }
}

Value parseValue(std::string_view s, const ResultColumn& c) {
  switch (c.type) {
    case 'M':
      return Value::memo(std::string(s));
    case 'N':
      return Value::number(parseNumber(s), c.width, c.decimals);
    case 'F':
      return Value::floatNumber(parseNumber(s), c.width, c.decimals);
    case 'B':
      return Value::doubleNumber(parseNumber(s), c.decimals);
    case 'I': {
      int64_t v = 0;
      std::from_chars(s.data(), s.data() + s.size(), v);
      return Value::integer(v);
    }
    case 'Y':
      return Value::currency(parseCurrencyText(s));
    case 'D':
      return Value::date(parseDate(s));
    case 'T':
      return Value::dateTime(parseDateTime(s));
    case 'L': {
      std::string u = lower(std::string(s));
      return Value::logical(u == "true" || u == "1");
    }
    case 'G':
      return Value::blob(unbase64(s));
    default:
      return Value::text(std::string(s));
  }
}

// The XSD type and facets of a field.
void writeFieldType(pugi::xml_node el, const ResultColumn& c) {
  const char* base = "xsd:string";
  switch (c.type) {
    case 'N':
    case 'F':
    case 'Y':
      base = "xsd:decimal";
      break;
    case 'I':
      base = "xsd:int";
      break;
    case 'B':
      base = "xsd:double";
      break;
    case 'D':
      base = "xsd:date";
      break;
    case 'T':
      base = "xsd:dateTime";
      break;
    case 'L':
      base = "xsd:boolean";
      break;
    case 'G':
      base = "xsd:base64Binary";
      break;
    default:
      break;
  }
  auto r = el.append_child("xsd:simpleType").append_child("xsd:restriction");
  r.append_attribute("base") = base;
  if (c.type == 'C') r.append_child("xsd:maxLength").append_attribute("value") = c.width;
  if (c.type == 'N' || c.type == 'F' || c.type == 'Y') {
    r.append_child("xsd:totalDigits").append_attribute("value") = c.type == 'Y' ? 19 : c.width;
    r.append_child("xsd:fractionDigits").append_attribute("value") = c.decimals;
  }
}

void writeSchema(pugi::xml_node parent, const std::string& tableName, const std::string& rowName,
                 const ResultSet& rs) {
  auto schema = parent.append_child("xsd:schema");
  schema.append_attribute("id") = tableName.c_str();
  schema.append_attribute("xmlns:xsd") = kXsd;
  schema.append_attribute("xmlns:kv") = kOwnNs;
  auto table = schema.append_child("xsd:element");
  table.append_attribute("name") = tableName.c_str();
  auto choice = table.append_child("xsd:complexType").append_child("xsd:choice");
  choice.append_attribute("maxOccurs") = "unbounded";
  auto row = choice.append_child("xsd:element");
  row.append_attribute("name") = rowName.c_str();
  row.append_attribute("minOccurs") = "0";
  row.append_attribute("maxOccurs") = "unbounded";
  auto seq = row.append_child("xsd:complexType").append_child("xsd:sequence");
  for (const ResultColumn& c : rs.columns) {
    auto f = seq.append_child("xsd:element");
    f.append_attribute("name") = lower(c.name).c_str();
    f.append_attribute("minOccurs") = c.nullable ? "0" : "1";
    f.append_attribute("kv:type") = std::string(1, c.type).c_str();
    f.append_attribute("kv:width") = c.width;
    f.append_attribute("kv:decimals") = c.decimals;
    f.append_attribute("kv:nullable") = c.nullable;
    writeFieldType(f, c);
  }
}

// A field declared by a schema that another program wrote: the type from the XSD type and facets.
ResultColumn columnFromXsd(pugi::xml_node el) {
  ResultColumn c;
  c.name = el.attribute("name").value();
  std::string_view minOccurs = el.attribute("minOccurs").value();
  c.nullable = minOccurs == "0";
  std::string base = el.attribute("type").value();
  int maxLength = -1, total = -1, fraction = 0;
  // Walk the simple type's restriction, if any.
  for (pugi::xml_node st : el.children()) {
    if (localName(st.name()) != "simpleType") continue;
    for (pugi::xml_node r : st.children()) {
      if (localName(r.name()) != "restriction") continue;
      base = r.attribute("base").value();
      for (pugi::xml_node facet : r.children()) {
        std::string_view f = localName(facet.name());
        int v = facet.attribute("value").as_int(-1);
        if (f == "maxLength" || f == "length") maxLength = v;
        if (f == "totalDigits") total = v;
        if (f == "fractionDigits") fraction = std::max(v, 0);
      }
    }
  }
  std::string_view b = localName(base.c_str());
  if (b == "decimal") {
    c.type = 'N', c.width = total > 0 ? total : 20, c.decimals = fraction;
  } else if (b == "int" || b == "integer" || b == "short" || b == "long" || b == "byte" ||
             b == "unsignedByte") {
    c.type = 'I', c.width = 4;
  } else if (b == "double" || b == "float") {
    c.type = 'B', c.width = 8;
  } else if (b == "date") {
    c.type = 'D', c.width = 8;
  } else if (b == "dateTime") {
    c.type = 'T', c.width = 8;
  } else if (b == "boolean") {
    c.type = 'L', c.width = 1;
  } else if (b == "base64Binary" || b == "hexBinary") {
    c.type = 'G', c.width = 4;
  } else if (maxLength > 0 && maxLength <= 254) {
    c.type = 'C', c.width = maxLength;
  } else {
    c.type = 'M', c.width = 4;
  }
  // This program's own description, when the writer left it, is exact.
  for (pugi::xml_attribute a : el.attributes()) {
    std::string_view n = a.name();
    if (n.find(':') == std::string_view::npos) continue;
    std::string_view l = localName(a.name());
    if (l == "type" && a.value()[0]) c.type = a.value()[0];
    if (l == "width") c.width = a.as_int(c.width);
    if (l == "decimals") c.decimals = a.as_int(c.decimals);
    if (l == "nullable") c.nullable = a.as_bool(c.nullable);
  }
  return c;
}

bool isLeaf(pugi::xml_node n) {
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_element) return false;
  return true;
}

bool hasElementChildren(pugi::xml_node n) {
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_element) return true;
  return false;
}

pugi::xml_node findSchema(pugi::xml_node n) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    if (localName(c.name()) == "schema") return c;
    if (auto s = findSchema(c)) return s;
  }
  return {};
}

// The declaration of the row element: the schema's element whose type is a sequence of fields.
pugi::xml_node findRowDeclaration(pugi::xml_node n) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    if (localName(c.name()) == "sequence" && localName(n.name()) == "complexType") {
      pugi::xml_node decl = n.parent();
      if (localName(decl.name()) == "element") return decl;
    }
    if (auto d = findRowDeclaration(c)) return d;
  }
  return {};
}

void collectRows(pugi::xml_node n, const std::string& rowName, pugi::xml_node schema,
                 std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element || c == schema) continue;
    if (sameName(c.name(), rowName))
      out.push_back(c);
    else
      collectRows(c, rowName, schema, out);
  }
}

// Without a schema or a name: the first element whose children are all plain values.
std::string guessRowName(pugi::xml_node n, pugi::xml_node schema) {
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element || c == schema) continue;
    if (hasElementChildren(c)) {
      bool leaves = true;
      for (pugi::xml_node g : c.children())
        if (g.type() == pugi::node_element && !isLeaf(g)) leaves = false;
      if (leaves) return c.name();
      std::string inner = guessRowName(c, schema);
      if (!inner.empty()) return inner;
    }
  }
  return {};
}

std::string textOf(pugi::xml_node n) {
  std::string out;
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
  return out;
}

}  // namespace

static const char* const kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(std::string_view in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kB64[(v >> s) & 63];
  }
  if (i < in.size()) {
    uint32_t v = uint8_t(in[i]) << 16;
    if (i + 1 < in.size()) v |= uint8_t(in[i + 1]) << 8;
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string unbase64(std::string_view in) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : in) {
    const char* p = c ? std::strchr(kB64, c) : nullptr;
    if (!p) continue;  // padding and line breaks
    acc = (acc << 6) | static_cast<uint32_t>(p - kB64);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

std::string cursorToXml(const ResultSet& rs, const std::string& alias, const XmlWriteOptions& options) {
  pugi::xml_document doc;
  if (options.declaration) {
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
  }
  pugi::xml_node table = doc;
  std::string tableName;
  std::stringstream path(options.root.empty() ? std::string("data") : options.root);
  for (std::string part; std::getline(path, part, '/');) {
    if (part.empty()) continue;
    table = table.append_child(part.c_str());
    tableName = part;
  }
  const std::string rowName = options.row.empty() ? lower(alias) : options.row;
  if (options.schema) writeSchema(table, tableName, rowName, rs);
  long long written = 0;
  for (const auto& row : rs.rows) {
    if (options.maxRows >= 0 && written >= options.maxRows) break;
    auto r = table.append_child(rowName.c_str());
    for (size_t i = 0; i < rs.columns.size() && i < row.size(); ++i) {
      if (row[i].isNull()) continue;
      auto f = r.append_child(lower(rs.columns[i].name).c_str());
      std::string text = valueText(row[i], rs.columns[i]);
      if (!text.empty()) f.append_child(pugi::node_pcdata).set_value(text.c_str());
    }
    ++written;
  }
  std::ostringstream out;
  const unsigned layout = options.indented ? pugi::format_default : pugi::format_raw;
  doc.save(out, "\t", layout | pugi::format_no_declaration * !options.declaration, pugi::encoding_utf8);
  // A reader turns a raw carriage return into a line feed; as a character reference it survives.
  std::string text = out.str();
  for (size_t pos = text.find('\r'); pos != std::string::npos; pos = text.find('\r', pos + 5))
    text.replace(pos, 1, "&#13;");
  return text;
}

ResultSet xmlToCursor(std::string_view xml, const XmlReadOptions& options) {
  pugi::xml_document doc;
  auto parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata);
  if (!parsed)
    throw Error(err::XmlParse,
                std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset));
  ResultSet rs;
  pugi::xml_node schema = findSchema(doc);
  std::string rowName = options.row;
  if (schema) {
    pugi::xml_node decl = findRowDeclaration(schema);
    if (decl) {
      if (rowName.empty()) rowName = decl.attribute("name").value();
      for (pugi::xml_node ct : decl.children()) {
        if (localName(ct.name()) != "complexType") continue;
        for (pugi::xml_node seq : ct.children()) {
          if (localName(seq.name()) != "sequence") continue;
          for (pugi::xml_node f : seq.children())
            if (localName(f.name()) == "element") rs.columns.push_back(columnFromXsd(f));
        }
      }
    }
  }
  if (rowName.empty()) rowName = guessRowName(doc, schema);
  std::vector<pugi::xml_node> rows;
  if (!rowName.empty()) collectRows(doc, rowName, schema, rows);

  const bool typed = !rs.columns.empty();
  if (!typed) {
    // Fields in the order they first appear, as text as wide as their longest value.
    for (pugi::xml_node r : rows)
      for (pugi::xml_node f : r.children()) {
        if (f.type() != pugi::node_element) continue;
        int at = rs.columnIndex(f.name());
        if (at < 0) {
          rs.columns.push_back(ResultColumn{f.name(), 'C', 1, 0, true});
          at = static_cast<int>(rs.columns.size()) - 1;
        }
        ResultColumn& c = rs.columns[static_cast<size_t>(at)];
        c.width = std::max<int>(c.width, static_cast<int>(utf8Length(textOf(f))));
      }
    for (ResultColumn& c : rs.columns)
      if (c.width > 254) c.type = 'M', c.width = 4;
  }
  for (pugi::xml_node r : rows) {
    std::vector<Value> row(rs.columns.size());
    std::vector<bool> seen(rs.columns.size(), false);
    for (pugi::xml_node f : r.children()) {
      if (f.type() != pugi::node_element) continue;
      int at = rs.columnIndex(f.name());
      if (at < 0 || seen[static_cast<size_t>(at)]) continue;
      seen[static_cast<size_t>(at)] = true;
      row[static_cast<size_t>(at)] = parseValue(textOf(f), rs.columns[static_cast<size_t>(at)]);
    }
    for (size_t i = 0; i < row.size(); ++i) {
      if (seen[i]) continue;
      Type t = static_cast<Type>(rs.columns[i].type);
      row[i] = typed && rs.columns[i].nullable ? Value::null(t) : Value::emptyOf(t);
    }
    rs.rows.push_back(std::move(row));
  }
  return rs;
}

}  // namespace rt
