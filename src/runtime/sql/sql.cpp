/*
 * Runs parsed SQL statements against the work areas of the session. A SELECT is planned as a
 * block, run, merged with the blocks of its UNIONs, and delivered to a cursor, a table file or an
 * array; a simple one bound for a cursor is written straight from its tables' rows. INSERT, UPDATE
 * and DELETE compute their whole row set through the same Query blocks before they touch a record,
 * so a statement does not read its own changes. The row count goes to _TALLY last, after the work
 * has succeeded.
 */
#include "runtime/sql/sql.h"

#include <filesystem>
#include <functional>
#include <memory>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/filecase.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/sql/ast.h"
#include "runtime/sql/query.h"
#include "runtime/table/cursor.h"

namespace rt {

namespace {

using namespace sql;

// Declares _TALLY public only when no variable of that name exists yet; otherwise the existing one
// is assigned.
void setTally(uint32_t n) {
  Names& names = current().names();
  if (!names.exists("_TALLY")) names.declarePublic("_TALLY");
  names.assign("_TALLY", Value::number(n, 10, 0));
}

// Columns of a UNION: the first block names them; widths grow to hold every block's values.
void mergeColumns(std::vector<ResultColumn>& into, const std::vector<ResultColumn>& more) {
  // Both lists must have the same length; runSelect checks the widths before it calls this.
  for (size_t i = 0; i < into.size(); ++i) {
    ResultColumn& a = into[i];
    ResultColumn b = more[i];
    auto numeric = [](char t) { return t == 'N' || t == 'F' || t == 'I' || t == 'B' || t == 'Y'; };
    if (a.type != b.type) {
      if (numeric(a.type) && numeric(b.type)) {  // as numbers wide enough for either
        for (ResultColumn* c : {&a, &b})
          if (c->type != 'N' && c->type != 'F') c->width = 20, c->decimals = c->type == 'I' ? 0 : std::max(c->decimals, 4);
        a.type = 'N';
      } else if (!((a.type == 'C' && b.type == 'M') || (a.type == 'M' && b.type == 'C'))) {
        throw Error(err::DataTypeMismatch);
      } else {
        a.type = 'M', a.width = 4;
      }
    }
    if (a.type == 'N' || a.type == 'F') {
      int dec = std::max(a.decimals, b.decimals);
      // Integer digits and decimals are widened separately, because a width includes the decimal
      // point. N(6,2) has 3 integer digits and N(8,0) has 8, so together they give 8 + 1 + 2 =
      // N(11,2). The total stops at 20.
      int digits = std::max(a.width - (a.decimals ? a.decimals + 1 : 0), b.width - (b.decimals ? b.decimals + 1 : 0));
      a.decimals = dec;
      a.width = std::min(20, digits + (dec ? dec + 1 : 0));
    } else {
      a.width = std::max(a.width, b.width);
      a.decimals = std::max(a.decimals, b.decimals);
    }
    a.nullable = a.nullable || b.nullable;
  }
}

// The rows of a SELECT whose first block is `first` (planned with capRows(maxRows) where there is no UNION).
ResultSet runSelect(const Select& s, Query& first, uint32_t maxRows) {
  ResultSet rs;
  rs.rows = first.run(nullptr);
  rs.columns = first.columns(rs.rows);
  // Without a UNION the block has already applied its own ORDER BY, TOP and row cap.
  if (s.unions.empty()) return rs;
  for (const auto& [all, u] : s.unions) {
    Query q(*u, nullptr);
    Rows more = q.run(nullptr);
    if (q.width() != rs.columns.size()) throw Error(err::SqlUnionColumns);
    mergeColumns(rs.columns, q.columns(more));
    for (auto& r : more) rs.rows.push_back(std::move(r));
    // Duplicates are removed from everything gathered so far, not just from the new block. Blocks
    // combine left to right, so rows added by a later UNION ALL keep their duplicates.
    if (!all) distinctRows(rs.rows, rs.columns.size());
  }
  // ORDER BY of a union: column numbers, result names, or an item of the first block written again.
  std::vector<std::pair<size_t, bool>> keys;
  for (const OrderItem& o : s.orderBy) {
    // SIZE_MAX means not resolved yet. A column number counts from 1 and wins when in range;
    // otherwise the first result column that matches by unqualified name or by the item's text is
    // taken.
    size_t col = SIZE_MAX;
    if (o.column > 0 && static_cast<size_t>(o.column) <= rs.columns.size()) col = static_cast<size_t>(o.column) - 1;
    for (size_t i = 0; o.e && i < rs.columns.size() && col == SIZE_MAX; ++i) {
      const SExpr* item = i < first.items().size() ? first.items()[i].e.get() : nullptr;
      if ((o.e->kind == SExpr::Name && o.e->alias.empty() && chars::upper(o.e->name) == rs.columns[i].name) ||
          (item && chars::upper(item->text) == chars::upper(o.e->text)))
        col = i;
    }
    if (col == SIZE_MAX) throw Error(err::SqlColumnNotFound, o.e ? chars::upper(o.e->text) : std::to_string(o.column));
    keys.emplace_back(col, o.desc);
  }
  sortRows(rs.rows, keys);
  if (s.top >= 0) topRows(rs.rows, s.top, s.percent, s.withTies, keys);
  // The cap comes after sorting and TOP, so it keeps the first rows of the final order; 0 means no
  // cap.
  if (maxRows > 0 && rs.rows.size() > maxRows) rs.rows.resize(maxRows);
  return rs;
}

// The first block of a SELECT, planned: it keeps its own ORDER BY and TOP and the row cap unless a UNION
// follows, which applies them to the whole.
std::unique_ptr<Query> firstBlock(const Select& s, uint32_t maxRows) {
  // Sorting or capping the first block ahead of a UNION could drop rows that belong in the
  // combined result.
  auto first = std::make_unique<Query>(s, nullptr, s.unions.empty());
  if (s.unions.empty()) first->capRows(maxRows);
  return first;
}

// The temporary Query lives until the end of the full return expression, so the reference passed
// on stays valid during the call.
ResultSet runSelect(const Select& s, uint32_t maxRows = 0) { return runSelect(s, *firstBlock(s, maxRows), maxRows); }

std::vector<FieldDef> fieldsOf(const std::vector<ResultColumn>& columns) {
  std::vector<FieldDef> out;
  for (const ResultColumn& c : columns) {
    FieldDef f;
    f.name = c.name;
    f.type = c.type;
    f.width = c.width;
    f.decimals = c.decimals;
    f.nullable = c.nullable;
    out.push_back(f);
  }
  return out;
}

// Values go in by position, so the table's fields must be in the order of the result columns, as
// fieldsOf makes them.
void fill(Table& t, const ResultSet& rs) {
  for (const auto& row : rs.rows) {
    std::string rec = t.blankRecord();
    for (size_t i = 0; i < row.size(); ++i) t.put(rec, static_cast<int>(i), row[i]);
    t.append(rec);
  }
}

// The result as the cursor or table under `alias`, replacing what was open under that name; its area
// becomes the selected one.
void openResult(std::shared_ptr<Table> t, const std::string& alias) {
  Session& s = session();
  if (WorkArea* a = s.find(alias)) s.close(a->number());
  WorkArea& a = s.open(std::move(t), alias, 0);
  s.select(a.number());
}

// The result as a cursor (INTO CURSOR, or the default "Query"), its records written by `fill`.
void intoCursor(const Select& s, const std::vector<ResultColumn>& columns, const std::function<void(Table&)>& fill) {
  std::string alias = s.into == IntoKind::None ? "Query" : s.intoName;
  auto t = Cursor::create(alias, fieldsOf(columns));
  // Filling comes before openResult, so when it throws, for instance on Esc, the area already open
  // under the alias has not been closed. Read-only is set only once the records are in.
  fill(*t);
  t->setReadOnly(!s.readWrite);
  openResult(std::move(t), alias);
}

void deliver(const Select& s, const ResultSet& rs) {
  Session& session = rt::session();
  switch (s.into) {
    case IntoKind::None:
    case IntoKind::Cursor: intoCursor(s, rs.columns, [&](Table& t) { fill(t, rs); }); break;
    case IntoKind::Table: {
      std::string file = resolveFileCase(s.intoName, ".dbf");  // one in another letter case is replaced
      // The path is made absolute and normalised to compare with those of open tables; an area
      // holding the file is closed before the file is created anew.
      std::string full = std::filesystem::absolute(file).lexically_normal().string();
      for (const auto& [n, a] : session.areas())
        if (a->used() && a->table().path() == full) {
          session.close(n);
          break;
        }
      auto t = Table::create(file, fieldsOf(rs.columns));
      fill(*t, rs);
      openResult(std::move(t), std::filesystem::path(file).stem().string());
      break;
    }
    case IntoKind::Array: {
      if (rs.rows.empty()) break;  // the array is left as it was
      // One array row per result row and one array column per result column, with subscripts from
      // 1 while the rows count from 0.
      Array& a = current().names().dimension(s.intoName, rs.rows.size(), rs.columns.size());
      for (size_t r = 0; r < rs.rows.size(); ++r)
        for (size_t c = 0; c < rs.columns.size(); ++c) a.at(r + 1, c + 1) = rs.rows[r][c];
      break;
    }
  }
}

// The work area a change goes to: an open alias, else the file opened in a free area.
WorkArea& target(const std::string& name) {
  Session& s = session();
  if (WorkArea* a = s.find(name)) return *a;
  std::string file = resolveFileCase(name, ".dbf");
  if (!std::filesystem::exists(file)) throw Error(err::FileNotFound, file);
  UseOptions o;
  o.area = 0;
  return s.use(file, o);
}

SExprPtr recnoItem() {
  auto e = std::make_unique<SExpr>();
  e->kind = SExpr::RecNo;
  return e;
}

// Rows of `table` that pass `where`: their record numbers and the values of `exprs` on each.
Rows matching(WorkArea& area, SExprPtr where, std::vector<SExprPtr> exprs) {
  // Builds a SELECT over the area's alias by hand. Item 0 is the record number, so the value of
  // exprs[i] is found at row[i + 1]. The expressions are moved out of the statement, which cannot
  // be run again.
  Select s;
  FromItem f;
  f.table = area.alias();
  s.from.push_back(std::move(f));
  s.items.push_back(SelectItem{recnoItem(), {}, {}});
  for (auto& e : exprs) s.items.push_back(SelectItem{std::move(e), {}, {}});
  s.where = std::move(where);
  Query q(s, nullptr);
  return q.run(nullptr);
}

uint32_t insert(Statement& st) {
  WorkArea& area = target(st.table);
  Table& t = area.table();
  std::vector<int> fields;
  for (const std::string& c : st.columns) {
    int f = t.fieldIndex(c);
    if (f < 0) throw Error(err::SqlColumnNotFound, chars::upper(c));
    fields.push_back(f);
  }
  ResultSet rs;
  if (st.select) {
    rs = runSelect(*st.select);
  } else {
    // A VALUES list runs as a SELECT without FROM, so both forms of INSERT yield rows of values.
    Select s;
    for (auto& v : st.values) s.items.push_back(SelectItem{std::move(v), {}, {}});
    Query q(s, nullptr);
    rs.rows = q.run(nullptr);
  }
  size_t width = rs.rows.empty() ? (st.select ? 0 : st.values.size()) : rs.rows[0].size();
  // Without a column list the first fields of the table are taken in order, as many as there are
  // values. Three values for a table of two fields find only two, and the width check then throws
  // before any record is appended.
  if (fields.empty())
    for (int f = 0; f < t.fieldCount() && fields.size() < width; ++f) fields.push_back(f);
  if (!rs.rows.empty() && width != fields.size()) throw Error(err::SqlUnionColumns);
  for (const auto& row : rs.rows) {
    area.appendBlank();
    std::vector<std::pair<int, Value>> values;
    for (size_t i = 0; i < fields.size(); ++i) values.emplace_back(fields[i], row[i]);
    area.replace(values);
  }
  return static_cast<uint32_t>(rs.rows.size());
}

uint32_t update(Statement& st) {
  WorkArea& area = target(st.table);
  std::vector<int> fields;
  std::vector<SExprPtr> exprs;
  for (Assignment& a : st.sets) {
    int f = area.table().fieldIndex(a.field);
    if (f < 0) throw Error(err::SqlColumnNotFound, chars::upper(a.field));
    fields.push_back(f);
    exprs.push_back(std::move(a.e));
  }
  // The new values are all computed here from the old records, so one assignment does not see the
  // result of another.
  Rows rows = matching(area, std::move(st.where), std::move(exprs));
  uint32_t keep = area.recno();
  for (const auto& row : rows) {
    area.goTo(static_cast<uint32_t>(row[0].asNumber()));
    std::vector<std::pair<int, Value>> values;
    for (size_t i = 0; i < fields.size(); ++i) values.emplace_back(fields[i], row[i + 1]);
    area.replace(values);
  }
  // Puts the record pointer back, unless it stood outside the existing records; then it stays
  // where the loop left it.
  if (keep >= 1 && keep <= area.table().recordCount()) area.goTo(keep);
  return static_cast<uint32_t>(rows.size());
}

uint32_t remove(Statement& st) {
  WorkArea& area = target(st.table);
  // No expressions are passed, so each row holds just the record number.
  Rows rows = matching(area, std::move(st.where), {});
  uint32_t keep = area.recno();
  for (const auto& row : rows) {
    area.goTo(static_cast<uint32_t>(row[0].asNumber()));
    area.deleteRecord();
  }
  if (keep >= 1 && keep <= area.table().recordCount()) area.goTo(keep);
  return static_cast<uint32_t>(rows.size());
}

}  // namespace

uint32_t Sql::execute(std::string_view statement, const SqlLimits& limits) {
  Statement st = parseStatement(statement);
  // Lives to the end of the function, so writing the result can be interrupted as well as the
  // query.
  InterruptScope interrupt(limits.interruptible);
  uint32_t n = 0;
  switch (st.kind) {
    case Statement::SelectStmt: {
      const Select& s = *st.select;
      std::unique_ptr<Query> first = firstBlock(s, limits.maxRows);
      if (s.unions.empty() && (s.into == IntoKind::None || s.into == IntoKind::Cursor) && first->direct()) {
        // The cursor's records are written from the tables' rows, with no result held as values first.
        const std::vector<int32_t> tuples = first->runTuples();
        // The tuples are complete before the cursor is made, and a direct block knows its columns
        // without rows, hence the empty argument.
        intoCursor(s, first->columns({}), [&](Table& t) { n = first->write(tuples, t); });
        break;
      }
      ResultSet rs = runSelect(s, *first, limits.maxRows);
      deliver(s, rs);
      n = static_cast<uint32_t>(rs.rows.size());
      break;
    }
    case Statement::Insert: n = insert(st); break;
    case Statement::Update: n = update(st); break;
    case Statement::Delete: n = remove(st); break;
  }
  setTally(n);
  return n;
}

// Returns the rows to the caller: an INTO clause is not acted on and _TALLY is not changed.
// Anything but a SELECT is a syntax error.
ResultSet Sql::query(std::string_view statement, const SqlLimits& limits) {
  Statement st = parseStatement(statement);
  if (st.kind != Statement::SelectStmt) throw Error(err::Syntax);
  InterruptScope interrupt(limits.interruptible);
  return runSelect(*st.select, limits.maxRows);
}

}  // namespace rt
