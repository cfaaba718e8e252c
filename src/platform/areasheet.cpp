#include "platform/areasheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/table/dbf.h"
#include "runtime/value/date.h"

namespace plat {

namespace {

using rt::chars::count;

std::string trim(std::string_view s) { return std::string(rt::chars::trim(s)); }

// How many characters a number takes as the sheet shows it.
size_t numberWidth(double d, int decimals, bool thousands) {
  char buf[64];
  int n = decimals < 0 ? std::snprintf(buf, sizeof buf, "%.15g", d) : std::snprintf(buf, sizeof buf, "%.*f", std::min(decimals, 30), d);
  size_t w = n > 0 ? static_cast<size_t>(n) : 0;
  if (thousands) {
    double whole = std::fabs(d);
    size_t digits = whole < 1 ? 1 : static_cast<size_t>(std::floor(std::log10(whole))) + 1;
    w += (digits - 1) / 3;
  }
  return w;
}

// How many characters a value takes as the sheet shows it: the longest line of a text.
size_t shownWidth(const rt::Value& v) {
  if (v.isNull() || v.isUndefined()) return 0;
  switch (v.type()) {
    case rt::Type::Text: case rt::Type::Memo: {
      size_t longest = 0;
      std::string_view s = rt::chars::trimRight(v.asString());
      for (size_t at = 0; at <= s.size();) {
        size_t end = s.find('\n', at);
        if (end == std::string_view::npos) end = s.size();
        longest = std::max(longest, count(s.substr(at, end - at)));
        at = end + 1;
      }
      return longest;
    }
    case rt::Type::Number: case rt::Type::Float: case rt::Type::Double:
      return numberWidth(v.asNumber(), v.decimals() > 0 ? v.decimals() : v.width() > 0 ? 0 : -1, false);
    case rt::Type::Integer: return numberWidth(v.asNumber(), 0, false);
    case rt::Type::Currency: return numberWidth(v.asNumber(), 4, true);
    case rt::Type::Date: return 10;
    case rt::Type::DateTime: return 19;
    case rt::Type::Logical: return 5;
    default: return 0;
  }
}

// The width of a column whose longest text has this many characters (the bold heading needs a little more).
double columnWidth(size_t longest) { return std::min(kMaxColumnWidth, static_cast<double>(longest) * 1.1 + 2); }

std::vector<int> columnsOf(rt::WorkArea& area, const std::vector<std::string>& fields) {
  std::vector<int> out;
  if (!fields.empty()) {
    for (const auto& f : fields) out.push_back(area.field(trim(f)));
    return out;
  }
  const auto& defs = area.table().fields();
  for (size_t i = 0; i < defs.size(); ++i)
    if (defs[i].type != 'M' && defs[i].type != 'G') out.push_back(static_cast<int>(i));
  return out;
}

std::vector<std::string> headingsOf(rt::WorkArea& area, const std::vector<int>& columns, const std::vector<std::string>& given) {
  std::vector<std::string> out;
  const auto& defs = area.table().fields();
  for (size_t i = 0; i < columns.size(); ++i) {
    std::string h = i < given.size() ? trim(given[i]) : std::string();
    out.push_back(h.empty() ? defs[static_cast<size_t>(columns[i])].name : h);
  }
  return out;
}

[[noreturn]] void tooManyRows() {
  throw rt::Error::withMessage(rt::err::InvalidArgument, "A worksheet holds at most " + std::to_string(kMaxSheetRows - 1) +
                                                             " records below its heading row");
}

// ---- pivot

// A row-field value as the pivot groups and orders it: numbers, then dates, then texts, then logicals,
// and the empty value last.
struct Item {
  int kind = 9;
  double number = 0;
  std::string text;  // trimmed
  bool operator<(const Item& o) const {
    if (kind != o.kind) return kind < o.kind;
    if (kind == 2) {
      std::string a = rt::chars::upper(text), b = rt::chars::upper(o.text);
      return a != b ? a < b : text < o.text;
    }
    return number < o.number;
  }
  bool operator==(const Item& o) const { return kind == o.kind && number == o.number && text == o.text; }
};

Item itemOf(const rt::Value& v) {
  Item it;
  if (v.isNull() || v.isUndefined()) return it;
  if (v.isNumeric()) it.kind = 0, it.number = v.asNumber();
  else if (v.type() == rt::Type::Date) it.kind = 1, it.number = v.julianDay();
  else if (v.type() == rt::Type::DateTime) it.kind = 1, it.number = static_cast<double>(v.millis());
  else if (v.isText()) it.kind = 2, it.text = trim(v.asString());
  else if (v.type() == rt::Type::Logical) it.kind = 3, it.number = v.asLogical();
  if ((it.kind == 1 && it.number <= 0) || (it.kind == 2 && it.text.empty())) it = Item{};
  return it;
}

// What the data fields' functions need of the values of a group: the sums, smallest and largest numbers
// and how many numbers each took, and how many values were not empty.
struct Totals {
  std::vector<double> sum, min, max;
  std::vector<uint32_t> numbers, values;
  explicit Totals(size_t n = 0) : sum(n, 0.0), min(n, 0.0), max(n, 0.0), numbers(n, 0), values(n, 0) {}
  void addNumber(size_t d, double v) {
    min[d] = numbers[d] ? std::min(min[d], v) : v;
    max[d] = numbers[d] ? std::max(max[d], v) : v;
    sum[d] += v, ++numbers[d];
  }
  void add(const Totals& o) {
    for (size_t d = 0; d < sum.size(); ++d) {
      if (o.numbers[d]) {
        min[d] = numbers[d] ? std::min(min[d], o.min[d]) : o.min[d];
        max[d] = numbers[d] ? std::max(max[d], o.max[d]) : o.max[d];
      }
      sum[d] += o.sum[d], numbers[d] += o.numbers[d], values[d] += o.values[d];
    }
  }
  // The function's result, or nothing when it has no values to work on.
  std::optional<double> result(size_t d, PivotFunction f) const {
    if (f == PivotFunction::Count) return values[d];
    if (!numbers[d]) return std::nullopt;
    switch (f) {
      case PivotFunction::Average: return sum[d] / numbers[d];
      case PivotFunction::Min: return min[d];
      case PivotFunction::Max: return max[d];
      default: return sum[d];
    }
  }
};

struct Group {
  std::vector<rt::Value> shown;  // the first record's values of the row fields
  Totals totals;
};

NumberStyle styleOf(const rt::FieldDef& f) {
  switch (f.type) {
    case 'N': case 'F': return {f.decimals};
    case 'Y': return {4, true};
    case 'B': return {f.decimals > 0 ? f.decimals : -1};
    default: return {};
  }
}

bool blankNumber(rt::WorkArea& area, int field) {
  const rt::FieldDef& f = area.table().fields()[static_cast<size_t>(field)];
  if (f.type != 'N' && f.type != 'F') return false;
  return area.raw(field).find_first_not_of(' ') == std::string_view::npos;
}

// A sum of a column that holds no numbers (a text or date column) counts its values, as a spreadsheet
// program's pivot table does.
PivotFunction functionFor(const PivotDataField& d, const rt::FieldDef& f) {
  if (d.function != PivotFunction::Sum) return d.function;
  return std::string_view("NFYBI").find(f.type) == std::string_view::npos ? PivotFunction::Count : PivotFunction::Sum;
}

// A heading's position among the columns, matched without regard to case and surrounding blanks; an
// unknown one is an error naming it.
size_t headingIndex(const std::vector<std::string>& headings, const std::string& name) {
  std::string want = rt::chars::upper(trim(name));
  for (size_t i = 0; i < headings.size(); ++i)
    if (rt::chars::upper(headings[i]) == want) return i;
  throw rt::Error::withMessage(rt::err::InvalidArgument, "The pivot has no field " + trim(name));
}

// A field's value as its cell holds it: a number field left blank (no value was ever stored) is an empty
// cell, not 0.
rt::Value cellValue(rt::WorkArea& area, int field) { return blankNumber(area, field) ? rt::Value() : area.get(field); }

}  // namespace

SheetBlock writeDataSheet(Worksheet& sheet, rt::WorkArea& area, const DataSheetOptions& o) {
  auto columns = columnsOf(area, o.fields);
  auto headings = headingsOf(area, columns, o.headings);
  if (columns.size() > kMaxSheetColumns) sheet.writeText(0, static_cast<uint32_t>(columns.size()), "");  // the format's error
  std::vector<size_t> longest(columns.size());
  for (size_t c = 0; c < columns.size(); ++c) {
    sheet.writeText(0, static_cast<uint32_t>(c), headings[c], true);
    longest[c] = count(headings[c]);
  }
  uint32_t row = 0;
  area.forEach(o.scope, o.forCond, {}, [&] {
    if (row + 1 >= kMaxSheetRows) tooManyRows();
    ++row;
    for (size_t c = 0; c < columns.size(); ++c) {
      rt::Value v = cellValue(area, columns[c]);
      sheet.write(row, static_cast<uint32_t>(c), v);
      longest[c] = std::max(longest[c], shownWidth(v));
    }
    return true;
  });
  for (size_t c = 0; c < columns.size(); ++c) sheet.setColumnWidth(static_cast<uint32_t>(c), columnWidth(longest[c]));
  SheetBlock out;
  out.records = row;
  out.block = {0, 0, row, columns.empty() ? 0 : static_cast<uint32_t>(columns.size() - 1)};
  if (o.autoFilter && !columns.empty()) sheet.setAutoFilter(out.block);
  if (o.freezeHeading) sheet.freezeRows(1);
  return out;
}

SheetBlock writePivotSheet(Worksheet& sheet, rt::WorkArea& area, const PivotSpec& pivotDef) {
  // The columns of the data sheet, so that the headings fall on the same fields.
  auto columns = columnsOf(area, {});
  auto headings = headingsOf(area, columns, pivotDef.headings);
  auto find = [&](const std::string& name) { return headingIndex(headings, name); };
  if (pivotDef.rowFields.empty()) throw rt::Error::withMessage(rt::err::InvalidArgument, "The pivot has no row field");
  if (pivotDef.dataFields.empty()) throw rt::Error::withMessage(rt::err::InvalidArgument, "The pivot has no data field");
  std::vector<int> rowCols, dataCols;
  std::vector<std::string> captions;  // of the heading row: the row fields' headings, then the data fields'
  for (const auto& r : pivotDef.rowFields) {
    size_t i = find(r);
    rowCols.push_back(columns[i]);
    captions.push_back(headings[i]);
  }
  std::vector<PivotFunction> functions;
  for (const auto& d : pivotDef.dataFields) {
    size_t i = find(d.heading);
    dataCols.push_back(columns[i]);
    functions.push_back(functionFor(d, area.table().fields()[static_cast<size_t>(columns[i])]));
    captions.push_back(d.caption.empty() ? defaultPivotCaption(functions.back(), headings[i]) : d.caption);
  }

  // Sum the records by their row-field values.
  std::map<std::vector<Item>, Group> groups;
  std::vector<Item> key(rowCols.size());
  area.forEach(rt::RecordScope::all(), {}, {}, [&] {
    for (size_t i = 0; i < rowCols.size(); ++i) key[i] = itemOf(area.get(rowCols[i]));
    auto [it, fresh] = groups.try_emplace(key);
    Group& g = it->second;
    if (fresh) {
      for (int c : rowCols) g.shown.push_back(area.get(c));
      g.totals = Totals(dataCols.size());
    }
    for (size_t d = 0; d < dataCols.size(); ++d) {
      rt::Value v = cellValue(area, dataCols[d]);
      if (v.isNull() || v.isUndefined()) continue;
      if (v.isNumeric()) g.totals.addNumber(d, v.asNumber());
      if (itemOf(v).kind != 9) ++g.totals.values[d];
    }
    return true;
  });

  const auto& defs = area.table().fields();
  std::vector<NumberStyle> styles;
  for (int c : dataCols) styles.push_back(styleOf(defs[static_cast<size_t>(c)]));
  size_t nRow = rowCols.size(), nData = dataCols.size();
  std::vector<size_t> longest(nRow + nData);

  for (size_t c = 0; c < captions.size(); ++c) {
    sheet.writeText(0, static_cast<uint32_t>(c), captions[c], true);
    longest[c] = count(captions[c]);
  }

  uint32_t row = 0;
  auto writeSums = [&](const Totals& t, bool bold) {
    for (size_t d = 0; d < nData; ++d) {
      auto column = static_cast<uint32_t>(nRow + d);
      std::optional<double> value = t.result(d, functions[d]);
      if (!value) {
        sheet.writeText(row, column, "", bold);
        continue;
      }
      NumberStyle style = functions[d] == PivotFunction::Count ? NumberStyle{0} : styles[d];
      sheet.writeNumber(row, column, *value, style, bold);
      longest[nRow + d] = std::max(longest[nRow + d], numberWidth(*value, style.decimals, style.thousands));
    }
  };
  auto label = [&](size_t column, const rt::Value& v, std::string_view suffix, bool bold) {
    if (itemOf(v).kind == 9) {
      std::string t = "(blank)" + std::string(suffix);
      sheet.writeText(row, static_cast<uint32_t>(column), t, bold);
      longest[column] = std::max(longest[column], count(t));
    } else if (suffix.empty()) {
      sheet.write(row, static_cast<uint32_t>(column), v.isText() ? rt::Value::text(trim(v.asString())) : v, bold);
      longest[column] = std::max(longest[column], shownWidth(v));
    } else {
      // A subtotal's label is text: the value as the row above shows it, and " Total".
      std::string t;
      if (v.isText()) t = trim(v.asString());
      else if (v.isNumeric()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", v.asNumber());
        t = buf;
      } else if (v.type() == rt::Type::Logical) t = v.asLogical() ? "TRUE" : "FALSE";
      else {
        rt::Ymd d = rt::ymdFromJulian(v.type() == rt::Type::Date ? v.julianDay() : rt::julianOf(v.millis()));
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
        t = buf;
      }
      t += suffix;
      sheet.writeText(row, static_cast<uint32_t>(column), t, bold);
      longest[column] = std::max(longest[column], count(t));
    }
  };

  // Walk the groups in order; a change in an outer row field closes the subtotals of the levels inside it.
  std::vector<Totals> subtotals(nRow, Totals(nData));
  Totals grand(nData);
  const std::vector<Item>* previous = nullptr;
  const Group* previousGroup = nullptr;
  auto closeLevels = [&](size_t from) {  // subtotal rows of levels nRow-2 down to `from`
    for (size_t l = nRow - 1; l-- > from;) {
      ++row;
      label(l, previousGroup->shown[l], " Total", true);
      writeSums(subtotals[l], true);
      subtotals[l] = Totals(nData);
    }
  };
  for (const auto& [items, g] : groups) {
    size_t changed = 0;
    if (previous) {
      while (changed < nRow && items[changed] == (*previous)[changed]) ++changed;
      closeLevels(changed);
    }
    ++row;
    // An outer label stands on the first row of its group only.
    for (size_t l = previous ? changed : 0; l < nRow; ++l) label(l, g.shown[l], "", false);
    writeSums(g.totals, false);
    for (size_t l = 0; l + 1 < nRow; ++l) subtotals[l].add(g.totals);
    grand.add(g.totals);
    previous = &items;
    previousGroup = &g;
  }
  if (previous) closeLevels(0);
  ++row;
  sheet.writeText(row, 0, "Grand Total", true);
  longest[0] = std::max(longest[0], count("Grand Total"));
  writeSums(grand, true);

  for (size_t c = 0; c < longest.size(); ++c) sheet.setColumnWidth(static_cast<uint32_t>(c), columnWidth(longest[c]));
  sheet.freezeRows(1);
  SheetBlock out;
  out.records = static_cast<uint32_t>(groups.size());
  out.block = {0, 0, row, static_cast<uint32_t>(nRow + nData - 1)};
  return out;
}

void writePivotTable(Workbook& book, std::string_view sheetName, const std::string& dataSheet, rt::WorkArea& area,
                     const PivotSpec& pivotDef, const std::vector<std::string>& fields) {
  auto columns = columnsOf(area, fields);
  auto headings = headingsOf(area, columns, pivotDef.headings);
  auto find = [&](const std::string& name) { return static_cast<uint32_t>(headingIndex(headings, name)); };
  PivotTableDef def;
  def.sourceSheet = dataSheet;
  def.headings = headings;
  for (const auto& r : pivotDef.rowFields) def.rowFields.push_back(find(r));
  for (const auto& d : pivotDef.dataFields) {
    uint32_t i = find(d.heading);
    def.dataFields.push_back({i, functionFor(d, area.table().fields()[static_cast<size_t>(columns[i])]), d.caption});
  }
  if (def.rowFields.empty()) throw rt::Error::withMessage(rt::err::InvalidArgument, "The pivot has no row field");
  if (def.dataFields.empty()) throw rt::Error::withMessage(rt::err::InvalidArgument, "The pivot has no data field");
  PivotTable& table = book.addPivotTable(sheetName, std::move(def));
  std::vector<rt::Value> record(columns.size());
  area.forEach(rt::RecordScope::all(), {}, {}, [&] {
    for (size_t c = 0; c < columns.size(); ++c) record[c] = cellValue(area, columns[c]);
    table.addRecord(record);
    return true;
  });
}

}  // namespace plat
