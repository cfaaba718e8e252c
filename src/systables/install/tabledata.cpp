#include "systables/install/tabledata.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "runtime/value/date.h"
#include "systables/install/csv.h"

namespace systables::install {
namespace {

size_t characters(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

rt::Type typeOf(char letter) {
  switch (letter) {
    case 'C':
      return rt::Type::Text;
    case 'M':
      return rt::Type::Memo;
    case 'N':
      return rt::Type::Number;
    case 'F':
      return rt::Type::Float;
    case 'I':
      return rt::Type::Integer;
    case 'Y':
      return rt::Type::Currency;
    case 'B':
      return rt::Type::Double;
    case 'D':
      return rt::Type::Date;
    case 'T':
      return rt::Type::DateTime;
    case 'L':
      return rt::Type::Logical;
    default:
      return rt::Type::Blob;
  }
}

}  // namespace

TableData TableData::of(const TableDef& def, std::string file) {
  TableData t;
  t.file = std::move(file);
  t.alias = std::string(def.alias);
  t.fields = FieldList::of(def).fields();
  for (const TagDef& g : def.tags)
    t.tags.push_back({std::string(g.name), std::string(g.key), std::string(g.forExpr), g.flags});
  return t;
}

int TableData::field(std::string_view name) const {
  std::string n = FieldList::normalName(name);
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == n) return static_cast<int>(i);
  return -1;
}

Row& TableData::addRow() {
  Row r;
  for (const FieldSpec& f : fields) {
    rt::Value v = rt::Value::emptyOf(typeOf(f.type));
    if (f.type == 'N') v.setWidth(f.width, f.decimals);
    r.push_back(std::move(v));
  }
  rows.push_back(std::move(r));
  return rows.back();
}

void TableData::set(Row& row, std::string_view name, rt::Value v) const {
  int i = field(name);
  if (i < 0) throw std::runtime_error(file + ": no field " + std::string(name));
  const FieldSpec& f = fields[static_cast<size_t>(i)];
  if (f.type == 'N') v.setWidth(f.width, f.decimals);
  row[static_cast<size_t>(i)] = std::move(v);
}

const rt::Value& TableData::get(const Row& row, std::string_view name) const {
  int i = field(name);
  if (i < 0) throw std::runtime_error(file + ": no field " + std::string(name));
  return row[static_cast<size_t>(i)];
}

rt::Value valueFromText(const FieldSpec& f, std::string_view text) {
  auto bad = [&] {
    return std::runtime_error("field " + f.name + ": cannot read \"" + std::string(text) + "\"");
  };
  switch (f.type) {
    case 'C':
      return rt::Value::text(std::string(text));
    case 'M':
      return rt::Value::memo(std::string(text));
    case 'L':
      if (text == "T" || text == "F") return rt::Value::logical(text == "T");
      if (text.empty()) return rt::Value::logical(false);
      throw bad();
    case 'N': {
      if (text.empty()) return rt::Value::number(0, f.width, f.decimals);
      std::string s(text);
      size_t used = 0;
      double v = 0;
      try {
        v = std::stod(s, &used);
      } catch (const std::exception&) {
        throw bad();
      }
      if (used != s.size()) throw bad();
      return rt::Value::number(v, f.width, f.decimals);
    }
    case 'D': {
      if (text.empty()) return rt::Value::date(0);
      int y = 0, m = 0, d = 0;
      char tail = 0;
      std::string s(text);
      if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || m < 1 || m > 12 || d < 1 ||
          d > 31)
        throw bad();
      int32_t jd = rt::julianFromYmd(y, m, d);
      rt::Ymd back = rt::ymdFromJulian(jd);
      if (back.year != y || back.month != m || back.day != d) throw bad();
      return rt::Value::date(jd);
    }
    default:
      throw bad();
  }
}

void appendCsvRows(TableData& t, const CsvTable& csv) {
  std::vector<int> at;
  for (const std::string& c : csv.columns()) {
    int f = t.field(c);
    if (f < 0) throw std::runtime_error(csv.source() + ": " + t.alias + " has no field " + c);
    at.push_back(f);
  }
  for (size_t r = 0; r < csv.size(); ++r) {
    Row& row = t.addRow();
    for (size_t c = 0; c < at.size(); ++c) {
      const FieldSpec& f = t.fields[static_cast<size_t>(at[c])];
      try {
        t.set(row, f.name, valueFromText(f, csv.row(r)[c]));
      } catch (const std::runtime_error& e) {
        throw std::runtime_error(csv.source() + " record " + std::to_string(r + 1) + ": " + e.what());
      }
    }
  }
}

std::vector<std::string> checkRows(const TableData& t) {
  std::vector<std::string> problems;
  for (size_t r = 0; r < t.rows.size(); ++r) {
    for (size_t i = 0; i < t.fields.size(); ++i) {
      const FieldSpec& f = t.fields[i];
      const rt::Value& v = t.rows[r][i];
      std::string where = t.file + " row " + std::to_string(r + 1) + " " + f.name + ": ";
      if (v.type() != typeOf(f.type)) {
        problems.push_back(where + "value of type " + std::string(1, v.typeLetter()));
      } else if (f.type == 'C' && characters(v.asString()) > static_cast<size_t>(f.width)) {
        problems.push_back(where + "\"" + v.asString() + "\" is longer than " + std::to_string(f.width));
      } else if (f.type == 'N') {
        char buf[64];
        int n = std::snprintf(buf, sizeof buf, "%.*f", f.decimals, v.asNumber());
        if (!std::isfinite(v.asNumber()) || n > f.width)
          problems.push_back(where + buf + " does not fit " + std::to_string(f.width) + "," +
                             std::to_string(f.decimals));
      }
    }
  }
  return problems;
}

}  // namespace systables::install
