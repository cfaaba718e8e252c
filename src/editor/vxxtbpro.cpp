/*
 * Turns a query result of row, column and optional value fields into a cross-tab table, with the
 * headings, browse text and stripe list that show it. vxxtbpro adjusts the totals settings and the
 * engine level, runs fnBuildResult, then restores both. The builder gathers cells and totals in
 * one main pass over the input, sizes the fields from them, and only then creates and fills the
 * table. The traps leave a build by throwing Abandoned, which vxxtbpro turns into false after
 * discarding the result. Request settings are read by name from the runtime, and both the query
 * engine and scripts reach vxxtbpro through registrations at the end.
 */
#include "editor/vxxtbpro.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "layout/vxotpict.h"
#include "query/runservices.h"
#include "runtime/error.h"
#include "runtime/expr/compare.h"
#include "runtime/expr/format.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/handlers.h"
#include "shell/msgsvc.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace editor {

using rt::Value;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

// Thrown by the traps: the build ends and vxxtbpro answers false.
struct Abandoned {};

// A request value that may be a single value or an array, by element (1: the value itself).
Value requestValue(std::string_view name, size_t n = 1) {
  // Elements count from 1. An unknown name, an element past the end, or any element but 1 of a
  // single value gives an empty Value, so callers need no check of their own.
  const rt::Variable* v = rt::current().names().find(name);
  if (!v) return {};
  if (v->isArray()) return n <= v->array->size() ? v->array->at(n) : Value{};
  return n == 1 ? v->value : Value{};
}
size_t requestCount(std::string_view name) {
  const rt::Variable* v = rt::current().names().find(name);
  return !v ? 0 : v->isArray() ? v->array->size() : 1;
}
std::string requestText(std::string_view name, size_t n = 1) {
  const Value v = requestValue(name, n);
  return v.isText() ? v.asString() : std::string();
}
double requestNumber(std::string_view name) {
  const Value v = requestValue(name);
  return v.isNumeric() ? v.asNumber() : 0;
}
// Counterpart of requestValue for element 1: an array keeps its other elements and an empty array
// is left alone, while a single or unknown name goes through setSetting.
void setRequestValue(std::string_view name, const Value& value) {
  rt::Variable* v = rt::current().names().find(name);
  if (v && v->isArray()) {
    if (v->array->size() > 0) v->array->at(1) = value;
  } else {
    shell::setSetting(name, value, false);
  }
}

// The text is handed to msgsvcverify under its key before msgsvc shows that key. Several values
// travel in one string separated by "~" and fill %C1%, %C2% and so on in order.
void message(std::string_view key, std::string_view text, const std::string& values = {}) {
  shell::msgsvcverify(key, "OK", text);
  shell::msgsvc(Value::text(std::string(key)), values.empty() ? Value{} : Value::text(values));
}

// How two axis values order: nulls first, then as the engine compares them.
int compareAxis(const Value& a, const Value& b) {
  // Two nulls compare equal and a null comes before any other value, which keeps the order
  // consistent for the maps and sorts built on it.
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
  return rt::compareValues(a, b, rt::TextMatch::Exact);
}
// Values that compare equal here are one key in the axis maps, so they share one row or one column
// of the result.
struct AxisLess {
  bool operator()(const Value& a, const Value& b) const { return compareAxis(a, b) < 0; }
};

enum class Aggregate { Count, Sum, Average, Minimum, Maximum };

// One running aggregate.
struct Acc {
  double sum = 0, least = 0, most = 0;
  size_t records = 0, values = 0;
  // Each call counts as a record, even with no value, while only numeric values reach the sum and
  // the extremes. Adding 4, null and 6 leaves records 3, values 2 and sum 10, so Count gives 3 and
  // Average gives 5.
  void add(const Value* v) {
    ++records;
    if (!v || v->isNull() || !v->isNumeric()) return;
    const double x = v->asNumber();
    // The counter still excludes the current number here, so the first one replaces the initial 0.
    // Without that test the minimum of 4 and 6 would come out as 0.
    least = values ? std::min(least, x) : x;
    most = values ? std::max(most, x) : x;
    sum += x;
    ++values;
  }
  double result(Aggregate a) const {
    switch (a) {
      case Aggregate::Count: return static_cast<double>(records);
      case Aggregate::Sum: return sum;
      // Divides by the numeric values, not by the records, and gives 0 when there were none.
      case Aggregate::Average: return values ? sum / static_cast<double>(values) : 0;
      case Aggregate::Minimum: return least;
      case Aggregate::Maximum: return most;
    }
    return 0;
  }
};

// One filled cell of the grouping.
struct Cell {
  Value row, column;
  Acc acc;
};

// One value of an axis: the value, the key it is ordered by (the sort value of its first record), its
// aggregate over the input and, for a row value, its cells.
struct AxisValue {
  Value value, order;
  Acc total;
  // Points into the builder's cell map. Nodes of a std::map do not move when others are inserted,
  // so the pointers hold while the input is still being read.
  std::vector<const Cell*> cells;
};

// The empty value of a field, in place of a null: blanks to its width for text.
Value emptyOf(const rt::FieldDef& field, const Value& v) {
  if (!v.isNull()) return v;
  switch (field.type) {
    // A negative width is raised to 0 before the cast, which would otherwise turn it into an
    // enormous length.
    case 'C': return Value::text(std::string(static_cast<size_t>(std::max(0, field.width)), ' '));
    case 'M': return Value::text("");
    case 'D': return Value::date(0);
    case 'T': return Value::dateTime(0);
    case 'L': return Value::logical(false);
    default: return Value::number(0);
  }
}

// Answers the Esc key between records.
void pollEscape() {
  // Returns normally when the user chooses to go on; otherwise the trap's exception unwinds the
  // loop that called this.
  if (rt::current().host().escapePressed()) fnEscapeTrap();
}

// The heading of a column value.
std::string heading(const Value& v, const std::string& picture) {
  const rt::Settings& sets = rt::current().sets();
  if (v.isNull()) return " ";
  switch (v.type()) {
    case rt::Type::Date: return std::string(trimRight(rt::dtoc(v.julianDay(), sets)));
    case rt::Type::Logical: return v.asLogical() ? "Yes" : "No ";
    case rt::Type::Text:
    case rt::Type::Memo:
      // Blank text becomes one space, as a null does. Other text loses only its trailing blanks,
      // whereas numbers are trimmed on both sides.
      if (trimAll(v.asString()).empty()) return " ";
      return std::string(trimRight(picture.empty() ? v.asString() : rt::transform(v, picture, sets)));
    default:
      if (v.isNumeric()) return std::string(trimAll(picture.empty() ? rt::displayText(v, sets) : rt::transform(v, picture, sets)));
      return std::string(trimAll(rt::displayText(v, sets)));
  }
}

// The width a number takes under the value picture, trimmed.
size_t shownLength(double x, int decimals, const std::string& picture) {
  // Measures the text as it will be shown, so a picture that adds separators or signs widens the
  // column. Without a picture, the plain number with its fixed decimals is measured.
  const Value v = Value::number(x, 20, decimals);
  const rt::Settings& sets = rt::current().sets();
  return shell::text::charCount(trimAll(picture.empty() ? rt::fixedText(x, decimals) : rt::transform(v, picture, sets)));
}

// The report width of the row item in the data-item table, or 0 when it is not found.
int reportWidth(const std::string& item) {
  // The picture lookup is asked first, and the open Rpt_Ditem table is searched by name only when
  // that gives nothing. The caller applies the width only when it is above 0.
  const std::string text = layout::vxotpict("", item, "RDI_RPTWID");
  if (!text.empty()) return static_cast<int>(std::atof(text.c_str()));
  rt::Session& s = rt::session();
  rt::WorkArea* items = s.find("Rpt_Ditem");
  if (!items || items->table().fieldIndex("rdi_rptwid") < 0) return 0;
  // Remembers the record the table stood on, with 0 standing for past the end, because the search
  // below moves the pointer of a table that others may be using.
  const uint32_t former = items->eof() ? 0 : items->recno();
  int width = 0;
  const std::string wanted = upper(trimAll(item));
  for (items->goTop(); !items->eof(); items->skip()) {
    const Value name = items->get("rdi_name");
    if (name.isText() && upper(trimAll(name.asString())) == wanted) {
      const Value w = items->get("rdi_rptwid");
      width = w.isNumeric() ? static_cast<int>(w.asNumber()) : 0;
      break;
    }
  }
  // Puts the pointer back. If it was past the end, going to the last record and skipping once
  // returns it there, unless the search already ended there.
  if (former > 0) items->goTo(former);
  else if (!items->eof()) items->goBottom(), items->skip();
  return width;
}

// A memo value as text padded to `width` characters.
Value paddedText(const Value& v, size_t width) {
  // Trimming comes before padding, so memos that differ only in surrounding blanks become the same
  // axis value. A value that is not text becomes all blanks.
  std::string t(trimAll(v.isText() ? v.asString() : std::string()));
  return Value::text(shell::text::padRight(t, width));
}

// An alias the session accepts: letters, digits and underscores, not beginning with a digit.
std::string aliasFrom(const std::string& given) {
  // For example, "Sales 2020" becomes "Sales_2020", "2020" becomes "_2020", and an empty name
  // becomes "_".
  std::string a(trimAll(given));
  for (char& c : a)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
  if (a.empty() || std::isdigit(static_cast<unsigned char>(a[0]))) a = "_" + a;
  return a;
}

// The alias, or when another table holds it (the run's own result cursor is named after the request too) the
// first of alias_XT, alias_XT2, ... that is free.
std::string freeAlias(const std::string& alias) {
  rt::Session& s = rt::session();
  // An alias counts as free when no work area has it or the area that has it holds no open table.
  auto free = [&s](const std::string& a) {
    const rt::WorkArea* w = s.find(a);
    return !w || !w->used();
  };
  if (free(alias)) return alias;
  for (int n = 1;; ++n) {
    const std::string other = alias + "_XT" + (n > 1 ? std::to_string(n) : std::string());
    if (free(other)) return other;
  }
}

// After a failed or interrupted build: a result table already made is closed and its file deleted, so
// the run sees no half-built result. Nothing is deleted when no table of that file is open.
void discardResult(const std::string& file) {
  std::error_code ec;
  // Both sides are compared in canonical form, so the same file is recognised when its path is
  // spelled differently.
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(file, ec);
  if (ec || file.empty()) return;
  rt::Session& s = rt::session();
  bool made = false;
  // The area numbers are collected first and closed afterwards, so no area is closed while the
  // list of areas is being walked. The file is removed last, once no area holds it open.
  std::vector<int> open;
  for (const auto& [number, area] : s.areas())
    if (area && area->used() && std::filesystem::weakly_canonical(area->table().path(), ec) == wanted && !ec)
      open.push_back(number);
  for (int number : open) s.close(number), made = true;
  if (made) std::filesystem::remove(wanted, ec);
}

}  // namespace

// Never returns: it shows the error text and throws Abandoned, so a caller must be inside a try
// that catches it.
[[noreturn]] void fnErrorTrap(const std::string& text) {
  message("Error:  %C1% Has occurred in t", "Error:  %C1% Has occurred in the Cross-Tab result build.", text);
  throw Abandoned{};
}

// Throws only when vxescape answers true; otherwise it returns and the build carries on.
void fnEscapeTrap() {
  if (shell::vxescape(true, "Abort Cross-Tab query?")) throw Abandoned{};
}

// Returns true when the result table is ready or only counts were asked for, and false when there
// are too many columns. Other failures leave as exceptions, and cleaning up a half-made table is
// left to vxxtbpro. The input fields must come in the order row, column, value, then sort fields;
// for Count the value field is absent.
bool fnBuildResult(const std::string& lcinputfile, std::string& lcrsltdbf, std::string& lcrsltalias,
                   rt::Array& labrwflds, rt::Array& labrwhead, const std::string& lcbrwhname, rt::Array& lafrxlist,
                   double& lntotcols) {
  rt::Session& s = rt::session();
  // 1
  shell::vxmessag(Value::text("Building Cross-Tab Result Table..."));
  // 2: the aggregate.
  const std::string agtype(trimAll(requestText("fld_agtype")));
  const std::string agword = upper(agtype);
  // Sum is also what an empty or unrecognised aggregate word falls back to. MIN and MAX match on
  // their first three letters, so both short and long forms work.
  Aggregate aggregate = Aggregate::Sum;
  if (agword == "COUNT") aggregate = Aggregate::Count;
  else if (agword == "AVERAGE") aggregate = Aggregate::Average;
  else if (agword.substr(0, 3) == "MIN") aggregate = Aggregate::Minimum;
  else if (agword.substr(0, 3) == "MAX") aggregate = Aggregate::Maximum;
  const bool count = aggregate == Aggregate::Count;

  rt::WorkArea& in = s.byAlias(lcinputfile);
  std::vector<rt::FieldDef> fields = in.table().fields();
  // Count needs only the row and the column. This number is also the index of the first possible
  // sort field: 2 for Count, 3 for the rest.
  const size_t wanted = count ? 2 : 3;
  if (fields.size() < wanted)
    throw rt::Error::withMessage(rt::err::InvalidArgument, "The cross-tab input has too few fields.");

  // 3, 4: the orders and the sort fields.
  // An axis descends only when its sort line says so: without sort lines both ascend.
  auto descends = [](size_t n) {
    // Anything but empty or "A" means descending.
    const std::string order = upper(trimAll(requestText("srt_ord", n)));
    return !order.empty() && order != "A";
  };
  const bool rowsUp = !descends(1);
  const bool columnsUp = requestCount("srt_ord") < 2 || !descends(2);
  // A sort field only orders its axis: every row value still makes one row of its own.
  int rowOrder = 0, columnOrder = 1;
  // The last character of the field name decides the axis: 1 for rows, 2 for columns. When several
  // fields end alike, the last one wins. The starting values 0 and 1 mean that an axis is ordered
  // by its own value.
  for (size_t f = wanted; f < fields.size(); ++f) {
    const std::string& name = fields[f].name;
    if (name.empty()) continue;
    if (name.back() == '1') rowOrder = static_cast<int>(f);
    else if (name.back() == '2') columnOrder = static_cast<int>(f);
  }

  // 5: memo axes become text as wide as their longest value.
  const bool memoAxes = fields[0].type == 'M' || fields[1].type == 'M';
  size_t rowWidth = 0, columnWidth = 0;
  if (memoAxes) {
    // This needs a pass of its own, because the final widths must be known before the first axis
    // value is padded; values padded to different widths would not be uniform keys.
    for (in.goTop(); !in.eof(); in.skip()) {
      pollEscape();
      for (int f : {0, 1}) {
        const Value v = in.get(f);
        const size_t n = v.isText() ? shell::text::charCount(trimAll(v.asString())) : 0;
        (f == 0 ? rowWidth : columnWidth) = std::max(f == 0 ? rowWidth : columnWidth, n);
      }
    }
    // With no text at all in the memos, a width of 10 keeps the row field from being created with
    // width 0.
    if (rowWidth == 0) rowWidth = 10;
    if (columnWidth == 0) columnWidth = 10;
  }
  // A null axis value counts as the empty value of its type.
  auto axis = [&](int f) {
    Value v = emptyOf(fields[static_cast<size_t>(f)], in.get(f));
    if (memoAxes) v = paddedText(v, f == 0 ? rowWidth : columnWidth);
    return v;
  };

  // 6
  const bool rowTotals = requestNumber("fld_totrow") == 1;
  const bool columnTotals = requestNumber("fld_totcol") == 1;

  // 7, 8, 13: one pass over the input fills the cells, the axis values and the totals.
  std::map<Value, AxisValue, AxisLess> rows, columns;
  // Keyed by row first and column second. A cell exists only for a pair that occurs in the input,
  // so empty crossings take no space here.
  std::map<std::pair<Value, Value>, Cell, bool (*)(const std::pair<Value, Value>&, const std::pair<Value, Value>&)> cells(
      [](const std::pair<Value, Value>& a, const std::pair<Value, Value>& b) {
        const int r = compareAxis(a.first, b.first);
        return r != 0 ? r < 0 : compareAxis(a.second, b.second) < 0;
      });
  Acc grand;
  // Records East/Jan 10, East/Feb 5 and West/Jan 7 under Sum give rows East 15 and West 7, columns
  // Feb 5 and Jan 17, three cells and a grand total of 22.
  for (in.goTop(); !in.eof(); in.skip()) {
    pollEscape();
    const Value row = axis(0), column = axis(1);
    const Value amount = count ? Value{} : in.get(2);
    // For Count no amount is read, since the input may have no third field; a null pointer makes
    // add count the record alone.
    const Value* value = count ? nullptr : &amount;
    auto [r, newRow] = rows.try_emplace(row);
    if (newRow) r->second.value = row, r->second.order = rowOrder == 0 ? row : in.get(rowOrder);
    r->second.total.add(value);
    auto [c, newColumn] = columns.try_emplace(column);
    if (newColumn) c->second.value = column, c->second.order = columnOrder == 1 ? column : in.get(columnOrder);
    c->second.total.add(value);
    auto [cell, fresh] = cells.try_emplace({row, column});
    if (fresh) {
      cell->second.row = row, cell->second.column = column;
      // Done only when the cell is new, so each cell stands once in its row's list however many
      // records fall into it.
      r->second.cells.push_back(&cell->second);
    }
    cell->second.acc.add(value);
    // Totals are fed from the records and not from finished cells, which matters for averages: a
    // row with cells {2, 4} and {9} shows 3 and 9, and its total is 5, not 6.
    grand.add(value);
  }
  auto ordered = [](std::map<Value, AxisValue, AxisLess>& m, bool up) {
    std::vector<AxisValue*> out;
    for (auto& [k, v] : m) out.push_back(&v);
    // The map hands the values over in ascending order, and the stable sort keeps that order among
    // values whose sort field is equal, in either direction.
    std::stable_sort(out.begin(), out.end(), [up](const AxisValue* a, const AxisValue* b) {
      const int r = compareAxis(a->order, b->order);
      return up ? r < 0 : r > 0;
    });
    return out;
  };
  const std::vector<AxisValue*> rowValues = ordered(rows, rowsUp), columnValues = ordered(columns, columnsUp);
  std::vector<const Cell*> grouping;
  for (const auto& [k, c] : cells) grouping.push_back(&c);
  // Set ahead of the two early returns below, so the number of rows is reported for a count-only
  // run as well.
  shell::setSetting("sql_tally", Value::number(static_cast<double>(rowValues.size())));

  // 9: counts only.
  if (upper(requestText("run_opt")).rfind("COUNT", 0) == 0) {
    shell::vxmessag(Value::text("#RESET"));
    message("Count Results:--------------Nu",
            "Count Results:--------------Number of Columns: %C1%  Number of Rows: %C2%  Number of Cells: %C3%",
            std::to_string(columnValues.size()) + "~" + std::to_string(rowValues.size()) + "~" +
                std::to_string(grouping.size()));
    // Success without a table: the file, alias, lists and column total are still as the caller
    // passed them.
    return true;
  }
  // 10
  if (columnValues.size() > kMaxCrossTabColumns) {
    // With 253 column values, the row field and the optional SUBTTL field make 255 fields, the
    // most a Visual FoxPro table can hold.
    message("ERROR: Too many columns for cr",
            "ERROR: Too many columns for cross-tab result. %C1% column values; at most 253 are allowed.",
            std::to_string(columnValues.size()));
    return false;
  }

  // The types of the fields: the row field as in the input (text for a memo axis), the cells numbers with
  // the aggregate's decimals.
  rt::FieldDef rowField = fields[0];
  // Nulls have already been replaced by empty values, and the row values are written explicitly,
  // so the copied field drops its null and automatic numbering settings.
  rowField.nullable = false, rowField.autoStep = 0, rowField.autoNext = 0;
  if (memoAxes) rowField.type = 'C', rowField.width = static_cast<int>(rowWidth), rowField.decimals = 0;
  // Count may have no third input field, so the row field stands in for it and its decimals are
  // never read.
  const rt::FieldDef& valueField = count ? rowField : fields[2];
  int decimals = 0;
  if (!count) {
    // Integer fields have no decimals and currency fields have four, whatever their definition
    // says.
    decimals = valueField.type == 'I' ? 0 : valueField.type == 'Y' ? 4 : valueField.decimals;
    // Two decimals become six. The limit of 18 keeps the lowest width used below, decimals + 2,
    // within the highest, 20, as std::clamp requires.
    if (aggregate == Aggregate::Average) decimals = std::min(18, decimals + 4);
  }
  const std::string valueItem = requestText("fld_key", 3), columnItem = requestText("fld_key", 2),
                    rowItem = requestText("fld_key", 1);
  const std::string valuePicture = layout::vxotpict(agtype, valueItem);
  const std::string columnPicture = layout::vxotpict("", columnItem);

  // 11: the largest and smallest cell of each column.
  std::map<const AxisValue*, std::pair<double, double>> extremes;
  // Maps a column value to its zero-based place in the sorted columns. The ranges, the field
  // definitions and the row filling all rely on this one numbering.
  std::map<Value, size_t, AxisLess> columnNumber;
  for (size_t n = 0; n < columnValues.size(); ++n) columnNumber[columnValues[n]->value] = n;
  std::vector<std::optional<std::pair<double, double>>> range(columnValues.size());
  for (const Cell* c : grouping) {
    const double x = c->acc.result(aggregate);
    auto& r = range[columnNumber[c->column]];
    // The pair holds the largest cell first and the smallest second; the first cell of a column
    // sets both.
    r = r ? std::make_pair(std::max(r->first, x), std::min(r->second, x)) : std::make_pair(x, x);
  }
  // 12
  lntotcols = static_cast<double>(columnValues.size()) + 1 + (rowTotals ? 1 : 0);

  // 14: the structure, the stripe list, the headings and the browse text.
  const std::string aggregateWord(trimAll(shell::vxmemloc(agtype)));
  const std::string rowName(trimAll(rowItem));
  std::vector<rt::FieldDef> defs{rowField};
  if (rowTotals) {
    // SUBTTL must directly follow the row field, since later steps address it as index 1. Its
    // width is filled in only after the widest column is known.
    rt::FieldDef t;
    t.name = "SUBTTL", t.type = 'N', t.decimals = decimals;
    defs.push_back(t);
  }
  // Extra places for the totals row: none without one, 1 for a single column value, and for 12
  // column values ceil(log10(12)) + 1 = 3.
  const int allowance =
      columnTotals && columnValues.size() > 1 ? static_cast<int>(std::ceil(std::log10(static_cast<double>(columnValues.size())))) + 1
      : columnTotals ? 1
                     : 0;
  std::vector<std::string> headings;
  int widest = 0;
  for (size_t n = 0; n < columnValues.size(); ++n) {
    rt::FieldDef c;
    c.name = "C_" + std::to_string(n + 1), c.type = 'N', c.decimals = decimals;
    const auto& r = range[n];
    if (!r || (r->first == 0 && r->second == 0)) {
      c.width = 2 + decimals;
    } else {
      // Both extremes are measured because a negative smallest value can be the longer text. With
      // two decimals and no picture, 5.00 and -1200.00 take 4 and 8 places, giving 2 + 8 = 10
      // before the allowance.
      c.width = 2 + static_cast<int>(std::max(shownLength(r->first, decimals, valuePicture),
                                              shownLength(r->second, decimals, valuePicture))) +
                allowance;
    }
    // The lower bound leaves room for one digit, the point and the decimals.
    c.width = std::clamp(c.width, decimals > 0 ? decimals + 2 : 1, 20);
    widest = std::max(widest, c.width);
    defs.push_back(c);
    headings.push_back(heading(columnValues[n]->value, columnPicture));
  }
  // Only the first 65 columns get a browse heading; the browse text below stops at the same number
  // because it refers to these array elements.
  const size_t shown = std::min<size_t>(columnValues.size(), 65);
  labrwhead.redimension(std::max<size_t>(shown, 1), 0);
  labrwhead.fill(Value::text(""));
  for (size_t n = 0; n < shown; ++n) labrwhead.at(n + 1) = Value::text(headings[n]);
  if (rowTotals) {
    const int log = columnValues.size() > 1 ? static_cast<int>(std::ceil(std::log10(static_cast<double>(columnValues.size())))) : 0;
    // The total field is the widest column plus places for the number of columns: a widest of 8
    // with 12 columns gives 8 + 2 = 10.
    defs[1].width = std::clamp(widest + log, decimals > 0 ? decimals + 2 : 1, 20);
  }
  // The stripe list has one line for each table field, in the same order: width, heading, field
  // name.
  const size_t stripes = defs.size();
  lafrxlist.redimension(stripes, 3);
  {
    int width = std::max(static_cast<int>(shell::text::charCount(rowName)), rowField.width);
    // The report width can only narrow the stripe, never widen it; 0 means that none was found.
    if (const int report = reportWidth(rowItem); report > 0) width = std::min(width, report);
    lafrxlist.at(1, 1) = Value::number(width), lafrxlist.at(1, 2) = Value::text(rowName);
    lafrxlist.at(1, 3) = Value::text(rowField.name);
  }
  size_t stripe = 2;
  if (rowTotals) {
    lafrxlist.at(2, 1) = Value::number(std::max(static_cast<int>(shell::text::charCount(aggregateWord)), defs[1].width));
    lafrxlist.at(2, 2) = Value::text(aggregateWord), lafrxlist.at(2, 3) = Value::text("subttl");
    stripe = 3;
  }
  std::string browse = " FIELDS " + rowField.name + " :H=[" + rowName + "], ";
  if (rowTotals) browse += "SUBTTL :H=[" + aggregateWord + "], ";
  // Index of C_1 among the table's fields. Adding a column's number to it gives that column's
  // field in the definitions as well as in the record buffers.
  const size_t first = rowTotals ? 2 : 1;
  for (size_t n = 0; n < columnValues.size(); ++n, ++stripe) {
    const rt::FieldDef& c = defs[first + n];
    lafrxlist.at(stripe, 1) = Value::number(std::max(static_cast<int>(shell::text::charCount(headings[n])), c.width));
    lafrxlist.at(stripe, 2) = Value::text(headings[n]);
    lafrxlist.at(stripe, 3) = Value::text(c.name);
    // With "heads" as the array name, the second column adds C_2:H=heads[2], to the text.
    if (n < 65) browse += c.name + ":H=" + lcbrwhname + "[" + std::to_string(n + 1) + "],";
  }

  // 15: the result table, free, under the result alias.
  std::error_code ec;
  // An earlier file of that name is removed first; the error code is ignored, so a file that does
  // not exist is no failure.
  std::filesystem::remove(lcrsltdbf, ec);
  rt::CreateOptions options;
  rt::Table::create(lcrsltdbf, defs, options);
  rt::UseOptions use;
  use.alias = freeAlias(aliasFrom(lcrsltalias));
  use.area = 0;
  rt::WorkArea& out = s.use(lcrsltdbf, use);
  // Hands back the alias really opened, which differs from the requested one when that had to be
  // cleaned or was taken.
  lcrsltalias = out.alias();
  s.select(out.number());

  // 16: the browse strings.
  if (const size_t comma = browse.rfind(','); comma != std::string::npos) browse.erase(comma);
  // Blanked before the length check, so text too long for the browse leaves empty elements and not
  // those of a former run. The build itself still goes on.
  labrwflds.fill(Value::text(""));
  if (browse.size() > 2000) {
    message("ERROR: The Browse string excee", "ERROR: The Browse string exceeds 2000 characters.");
  } else {
    size_t element = 1;
    auto put = [&](std::string piece) {
      if (element > labrwflds.size()) labrwflds.redimension(element, 0);
      labrwflds.at(element++) = Value::text(std::move(piece));
    };
    while (browse.size() >= 254) {
      // Cuts just after the last comma among the first 254 characters, so no field clause is split
      // and the pieces joined in order give the whole text. If that comma is at position 250, the
      // piece has 251 characters. Without a comma it is cut at 254.
      size_t cut = browse.rfind(',', 253);
      cut = cut == std::string::npos ? 254 : cut + 1;
      put(browse.substr(0, cut));
      browse.erase(0, cut);
    }
    put(browse);
  }

  // 17: the rows, one per row value in row order, each with its own cells and total.
  const bool noZero = upper(trimAll(requestText("out_detsum"))) == "NO ZERO";
  for (const AxisValue* row : rowValues) {
    pollEscape();
    // The buffer pairs a zero-based field index with its value. Columns that have no cell for this
    // row are left out and keep what the blank record holds.
    std::vector<std::pair<int, Value>> buffer{{0, emptyOf(rowField, row->value)}};
    for (const Cell* cell : row->cells) {
      const size_t n = columnNumber[cell->column];
      buffer.emplace_back(static_cast<int>(first + n), Value::number(cell->acc.result(aggregate), defs[first + n].width, decimals));
    }
    if (rowTotals) buffer.emplace_back(1, Value::number(row->total.result(aggregate), defs[1].width, decimals));
    out.appendBlank();
    out.replace(buffer);
  }
  // 18: the totals row.
  if (columnTotals) {
    // With NO ZERO, an empty record stands between the last row and the totals.
    if (noZero) out.appendBlank();
    std::vector<std::pair<int, Value>> buffer;
    // Only a text row field can carry the aggregate word as a label. It is cut to the field's
    // width counted in characters, not bytes.
    if (rowField.type == 'C') buffer.emplace_back(0, Value::text(aggregateWord.substr(0, shell::text::byteOffsetOf(aggregateWord, rowField.width))));
    if (rowTotals) buffer.emplace_back(1, Value::number(grand.result(aggregate), defs[1].width, decimals));
    for (size_t n = 0; n < columnValues.size(); ++n)
      buffer.emplace_back(static_cast<int>(first + n), Value::number(columnValues[n]->total.result(aggregate), defs[first + n].width, decimals));
    out.appendBlank();
    out.replace(buffer);
  }
  // 19
  out.goTop();
  shell::vxmessag(Value::text("#RESET"));
  return true;
}

bool vxxtbpro(const std::string& lcinputfile, std::string& lcrsltdbf, std::string& lcrsltalias, rt::Array& labrwflds,
              rt::Array& labrwhead, const std::string& lcbrwhname, rt::Array& lafrxlist, double& lntotcols) {
  // 2: the totals that the output type decides.
  const std::string type = upper(requestText("out_type"));
  std::optional<std::pair<Value, Value>> saved;
  if (type.find("PIVOT") != std::string::npos || type.find("LAUNCH") != std::string::npos ||
      type.find("EXCEL") != std::string::npos) {
    // Remembered before the change, so the request regains its own totals settings afterwards. An
    // output type outside this group leaves them untouched.
    saved.emplace(requestValue("fld_totcol"), requestValue("fld_totrow"));
    setRequestValue("fld_totcol", Value::number(0));
    setRequestValue("fld_totrow", Value::number(0));
    // An Excel type that also names a file is the exception in this group: both totals are
    // switched on, whatever the request said.
    if (type.find("EXCEL") != std::string::npos && type.find("FILE") != std::string::npos) {
      setRequestValue("fld_totcol", Value::number(1));
      setRequestValue("fld_totrow", Value::number(1));
    }
  }
  // The destructor restores the settings on each way out, including the rethrown errors below.
  struct Restore {
    std::optional<std::pair<Value, Value>>& saved;
    ~Restore() {
      if (!saved) return;
      setRequestValue("fld_totcol", saved->first);
      setRequestValue("fld_totrow", saved->second);
    }
  } restore{saved};
  // 3, 4: the error trap, and the engine's version-7 query rules for the build only: the caller's level
  // returns on every way out.
  const bool trapErrors = shell::flagSetting("pg_erhandl", true);
  struct Level {
    int& level;
    int saved;
    ~Level() { level = saved; }
  } level{rt::current().sets().engineBehavior, rt::current().sets().engineBehavior};
  level.level = 70;
  // 5
  bool success = true;
  // A copy of the path as requested, because the builder receives lcrsltdbf by reference and the
  // cleanup must still find the right file.
  const std::string resultFile = lcrsltdbf;
  try {
    success = fnBuildResult(lcinputfile, lcrsltdbf, lcrsltalias, labrwflds, labrwhead, lcbrwhname, lafrxlist, lntotcols);
  } catch (const Abandoned&) {
    success = false;
  } catch (const rt::ScriptStopped&) {
    // A stopped script is passed on and not turned into false, so the result has to be discarded
    // here; the common cleanup at the end is not reached.
    discardResult(resultFile);
    throw;
  } catch (const rt::Error& e) {
    // With pg_erhandl off, the error goes to the caller unchanged and no message is shown.
    if (!trapErrors) {
      discardResult(resultFile);
      throw;
    }
    // fnErrorTrap throws Abandoned from inside this handler, and the catch clauses beside it
    // cannot catch that, so it needs a try of its own.
    try {
      fnErrorTrap(e.what());
    } catch (const Abandoned&) {
      success = false;
    }
  }
  if (!success) discardResult(resultFile);
  return success;
}

namespace {

// The run reaches the builder through the query engine's table; scripts call it as VXXTBPRO.
const bool registered = [] {
  // Runs while the program's static objects are being initialised, so the slot is filled without
  // any explicit setup call.
  query::runServices().vxxtbpro = [](const std::string& input, std::string& dbf, std::string& alias, rt::Array& browse,
                                     rt::Array& heads, const std::string& name, rt::Array& frx, double& columns) {
    return vxxtbpro(input, dbf, alias, browse, heads, name, frx, columns);
  };
  return true;
}();

// VXXTBPRO(input, @dbf, @alias, @browse, @headings, name, @stripes, @columns) from a script.
rt::Value scriptCall(std::vector<rt::CallArg>& args) {
  auto text = [&](size_t i) { return args[i].value.isText() ? args[i].value.asString() : std::string(); };
  std::string dbf = text(1), alias = text(2);
  double columns = args[7].value.isNumeric() ? args[7].value.asNumber() : 0;
  // These three are dereferenced as arrays in the call below, so anything else is refused first.
  for (size_t i : {3u, 4u, 6u})
    if (!args[i].isArray()) throw rt::Error::withMessage(rt::err::InvalidArgument, "VXXTBPRO needs arrays for its lists.");
  const bool ok = vxxtbpro(text(0), dbf, alias, *args[3].array, *args[4].array, text(5), *args[6].array, columns);
  rt::Names& names = rt::current().names();
  // The file, alias and column count are local copies and are written back by name, only for
  // arguments passed by reference. The arrays are filled in place.
  if (args[1].byRef()) names.assign(args[1].refName, Value::text(dbf));
  if (args[2].byRef()) names.assign(args[2].refName, Value::text(alias));
  if (args[7].byRef()) names.assign(args[7].refName, Value::number(columns));
  return Value::logical(ok);
}
// The call takes exactly eight arguments, and the mask has the bits of arguments 3, 4 and 6,
// counted from 0, the same ones that scriptCall requires to be arrays.
rt::FunctionRegistrar registerFunctions{{"VXXTBPRO", 8, 8, scriptCall, (1u << 3) | (1u << 4) | (1u << 6)}};

}  // namespace

}  // namespace editor
