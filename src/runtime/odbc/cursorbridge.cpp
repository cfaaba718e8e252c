// Results from outside (ODBC result sets, XML documents) become real cursors of the current data session,
// and any open table or cursor can be read back as a result (to write it as XML). Installed when the run
// time loads.
//
// A result becomes a cursor under its alias: a table or cursor open under that alias is closed first, the
// cursor takes that area (else the lowest free one) and becomes the selected area, positioned on its
// first record. Field names are made xBase names (letters, digits and underscores, upper case, not
// beginning with a digit, unique); a cursor keeps up to 128 characters of them, a table file written from
// it keeps 10 (see Table::checkFields). Fields are sized to hold every value delivered, and a field
// that holds a null accepts nulls, so nothing the result carried is lost.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "runtime/error.h"
#include "runtime/names/names.h"
#include "runtime/odbc/typemap.h"
#include "runtime/resultset.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/transfer.h"
#include "runtime/table/cursor.h"

namespace rt {

namespace {

constexpr int kMaxDecimals = 18;

bool nameStart(unsigned char c) {
  return std::isalpha(c) || c == '_';
}
bool nameChar(unsigned char c) {
  return std::isalnum(c) || c == '_';
}

// An alias must be a name; "two words" or "a-b" could never be reached by an expression.
std::string checkedAlias(const std::string& alias) {
  bool ok = !alias.empty() && alias.size() <= kMaxCursorFieldName &&
            nameStart(static_cast<unsigned char>(alias[0]));
  for (unsigned char c : alias) ok = ok && nameChar(c);
  if (!ok) throw Error::withMessage(err::InvalidArgument, "'" + alias + "' is not a valid cursor name.");
  return upperName(alias);
}

// A column name as a field name: each character that is not a letter, digit or underscore (a whole UTF-8
// sequence counts as one) becomes an underscore; a leading digit gets an underscore before it; a name
// already taken gets "_N", N the column's number.
std::string fieldNameFor(std::string_view given, size_t number, const std::vector<FieldDef>& taken) {
  std::string name;
  for (size_t i = 0; i < given.size(); ++i) {
    auto c = static_cast<unsigned char>(given[i]);
    if (c >= 0x80) {
      while (i + 1 < given.size() && (static_cast<unsigned char>(given[i + 1]) & 0xC0) == 0x80) ++i;
      name += '_';
    } else {
      name += nameChar(c) ? static_cast<char>(std::toupper(c)) : '_';
    }
  }
  if (name.empty()) name = "EXP_" + std::to_string(number);
  if (std::isdigit(static_cast<unsigned char>(name[0]))) name = "_" + name;
  if (name.size() > kMaxCursorFieldName) name.resize(kMaxCursorFieldName);
  auto isTaken = [&](const std::string& n) {
    for (const FieldDef& f : taken)
      if (f.name == n) return true;
    return false;
  };
  std::string base = name;
  for (size_t n = number; isTaken(name); ++n) {
    std::string suffix = "_" + std::to_string(n);
    name = base.substr(0, kMaxCursorFieldName - suffix.size()) + suffix;
  }
  return name;
}

// The characters a number takes written with `decimals` decimals.
int widthOf(double v, int decimals) {
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return n < 0 ? kMaxNumericWidth + 1 : n;
}

// The characters of a text without the blanks that pad it.
int textWidth(std::string_view s) {
  size_t end = s.find_last_not_of(' ');
  s = end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
  return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The field a column becomes, fitted to the values of that column.
FieldDef fieldFor(const ResultColumn& c, size_t col, const ResultSet& rs,
                  const std::vector<FieldDef>& taken) {
  FieldDef f;
  f.name = fieldNameFor(c.name, col + 1, taken);
  f.type = static_cast<char>(std::toupper(static_cast<unsigned char>(c.type)));
  f.width = c.width;
  f.decimals = std::clamp(c.decimals, 0, kMaxDecimals);
  f.nullable = c.nullable;
  bool number = f.type == 'N' || f.type == 'F';
  double widest = 0;  // the largest magnitude of a number field, and whether any value is negative
  bool negative = false;
  for (const auto& row : rs.rows) {
    if (col >= row.size()) continue;
    const Value& v = row[col];
    if (v.isNull()) {
      f.nullable = true;
    } else if (number && v.isNumeric()) {
      double d = v.asNumber();
      widest = std::max(widest, std::fabs(d));
      negative = negative || d < 0;
    } else if (f.type == 'C' && v.isText()) {
      f.width = std::max(f.width, textWidth(v.asString()));
    }
  }
  if (number) f.width = std::max(f.width, widthOf(widest, f.decimals) + (negative ? 1 : 0));
  switch (f.type) {
    case 'C':
      f.width = std::max(f.width, 1);
      if (f.width > kMaxCharWidth) f.type = 'M';
      break;
    case 'N':
    case 'F':
      if (f.decimals > 0) f.width = std::max(f.width, f.decimals + 2);
      f.width = std::max(f.width, 1);
      if (f.width > kMaxNumericWidth) f.type = 'B';
      break;
    case 'M':
    case 'I':
    case 'Y':
    case 'B':
    case 'D':
    case 'T':
    case 'L':
    case 'G':
      break;
    default:
      f.type = 'M';  // a type no field has: keep the value as text
      break;
  }
  return f;
}

// Puts a value into its field, converted when the result's value is of another type than the field.
void putValue(Table& t, std::string& rec, int field, const Value& v) {
  try {
    t.put(rec, field, v);
  } catch (const Error& e) {
    if (e.number() != err::DataTypeMismatch) throw;
    t.put(rec, field, convertForField(t.fields()[static_cast<size_t>(field)], v));
  }
}

void makeCursor(const std::string& alias, ResultSet&& rs) {
  std::string name = checkedAlias(alias);
  std::vector<FieldDef> fields;
  for (size_t i = 0; i < rs.columns.size(); ++i) fields.push_back(fieldFor(rs.columns[i], i, rs, fields));
  // A document without rows has no columns either; a cursor needs a field.
  if (fields.empty()) fields.push_back(fieldFor(ResultColumn{"EXP_1", 'C', 1, 0, true}, 0, rs, fields));
  // The whole cursor is made before anything is closed: a value that cannot be stored leaves the session
  // as it was.
  std::shared_ptr<Table> table = Cursor::create(name, std::move(fields));
  const std::string blank = table->blankRecord();
  std::string rec;
  for (const auto& row : rs.rows) {
    rec = blank;
    for (size_t i = 0; i < row.size() && i < rs.columns.size(); ++i)
      if (!row[i].isNull()) putValue(*table, rec, static_cast<int>(i), row[i]);
    table->append(rec);
  }
  Session& s = session();
  int area = 0;
  if (WorkArea* old = s.find(name)) {
    area = old->number();
    s.close(area);
  }
  WorkArea& a = s.open(std::move(table), name, area);
  s.select(a.number());
}

// What the source hands out lives here until the same alias is read again (a run-time component).
struct CursorReads {
  std::map<std::string, ResultSet> byAlias;  // the last read of each alias
};

// The rows a work area shows, as a result: in its order, without the records SET DELETED and the filter
// hide. The filter is evaluated with its own area selected, and the record pointer and the selection are
// back where they were afterwards.
ResultSet readArea(Session& s, WorkArea& a) {
  ResultSet rs;
  Table& t = a.table();
  for (const FieldDef& f : t.fields())
    rs.columns.push_back({f.name, f.type, f.width, f.decimals, f.nullable});
  struct Restore {
    Session& s;
    WorkArea& a;
    int selected;
    uint32_t recno;
    bool eof;
    ~Restore() {
      try {
        if (!eof && recno >= 1 && recno <= a.table().recordCount()) {
          a.goTo(recno);
        } else {
          a.goBottom();
          if (!a.eof()) a.skip(1);
        }
      } catch (const Error&) {
        // The pointer stays at the end of the table.
      }
      s.select(selected);
    }
  } restore{s, a, s.selected(), a.recno(), a.eof()};
  s.select(a.number());
  const int n = t.fieldCount();
  a.forEach(RecordScope::all(), {}, {}, [&] {
    std::vector<Value> row;
    row.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) row.push_back(a.get(i));
    rs.rows.push_back(std::move(row));
    return true;
  });
  return rs;
}

const ResultSet* findArea(const std::string& alias) {
  Session& s = session();
  WorkArea* a = s.find(alias);
  if (!a || !a->used()) return nullptr;
  ResultSet& slot = current().get<CursorReads>().byAlias[upperName(alias)];
  slot = readArea(s, *a);
  return &slot;
}

struct Install {
  Install() {
    setCursorSink(makeCursor);
    setCursorSource(findArea);
  }
} install;

}  // namespace

}  // namespace rt
