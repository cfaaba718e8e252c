#pragma once
// One SELECT block, planned and ready to run: its tables read once (only the fields it uses, with the
// conditions that concern one table alone applied while reading), its expressions bound to those rows.
// Running it joins the tables (by hash where an equality allows it, nested loops otherwise), filters,
// groups by hash, projects, removes duplicates, sorts stably and cuts to TOP n. A sub-query is a block of
// its own that may read the current row of the block around it.

#include <memory>
#include <string>
#include <vector>

#include "runtime/resultset.h"
#include "runtime/sql/ast.h"
#include "runtime/sql/indexuse.h"
#include "runtime/table/dbf.h"

namespace rt::sql {

class Query;

// The rows an expression reads while it is evaluated: one row number per table of the block (-1 where an
// outer join found no row), the aggregate values of the current group, and the frame of the enclosing block.
struct Frame {
  const Query* query = nullptr;
  const int32_t* tuple = nullptr;
  const Value* aggs = nullptr;
  const Frame* outer = nullptr;
};

// One slot's values for every row read. The numbers of N, F, B and I fields and the days of D fields are
// kept as plain doubles (with a null flag per row where the field takes null); other types as values.
class Column {
 public:
  static bool plainType(char letter) noexcept {
    return letter == 'N' || letter == 'F' || letter == 'B' || letter == 'I' || letter == 'D';
  }
  Column() = default;
  Column(Column&&) noexcept = default;
  Column& operator=(Column&&) noexcept = default;
  // The memory of the rows goes back to the engine for the next statement.
  ~Column();
  void start(const FieldDef& def, size_t reserve);
  // Whether the rows are plain doubles: numbers, or the days of dates.
  bool plain() const noexcept { return letter_ != 0; }
  // Appends the field of a record; pop() takes the last row back.
  void read(Table& t, const char* rec, int field);
  void pop();
  // The number (or day) of a plain column's field in a record; false when it is null.
  bool decode(Table& t, const char* rec, int field, double& out) {
    if (nullable_ && t.isNull(rec, field)) return false;
    out = letter_ == 'D' ? dayOf(rec + t.fields()[static_cast<size_t>(field)].offset) : t.number(rec, field);
    return true;
  }
  // The day of a D field's eight bytes as Table::get reads it: the empty date (0) for anything that is not
  // the digits of a valid date.
  static int32_t dayOf(const char* digits) noexcept;
  // Appends a plain row that is not null.
  void push(double d) {
    numbers_.push_back(d);
    if (nullable_) nulls_.push_back(0);
  }
  bool isNull(int32_t row) const { return !nulls_.empty() && nulls_[static_cast<size_t>(row)]; }
  double number(int32_t row) const { return numbers_[static_cast<size_t>(row)]; }
  double last() const { return numbers_.back(); }
  bool lastNull() const { return !nulls_.empty() && nulls_.back(); }
  // The value of a row as Table::get makes it; a plain column builds it in `scratch`.
  const Value& at(int32_t row, Value& scratch) const;
  // Asks the processor to fetch a row's value, to be read shortly.
  void prefetch(int32_t row) const noexcept {
    if (letter_) __builtin_prefetch(numbers_.data() + row);
    else __builtin_prefetch(values_.data() + row);
  }
  // The type, width and decimals its values have.
  const Value& prototype() const noexcept { return prototype_; }
  // The value of a plain column that holds `d`.
  Value make(double d) const;

 private:
  char letter_ = 0;  // the field's type where the rows are plain
  bool nullable_ = false;
  int width_ = -1, decimals_ = -1;
  Value prototype_;
  std::vector<double> numbers_;
  std::vector<char> nulls_;
  std::vector<Value> values_;
};

// A condition `column op constant` on a plain column, decided on the double the column holds.
struct PlainFilter {
  int slot = -1;  // -1: the condition is evaluated as an expression
  int op = 0;     // the sign of a comparison that makes it true: bit 0 less, bit 1 equal, bit 2 greater
  double constant = 0;
};

struct Source {
  Source() = default;
  ~Source();  // the memory of recnos goes back to the engine
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  std::string alias;  // upper case
  std::shared_ptr<Table> table;
  std::vector<int> fields;   // the table's field read into each slot
  std::vector<Column> columns;  // one per slot
  std::vector<uint32_t> recnos;  // the record each row was read from
  int32_t rows = 0;
  bool nullable = false;     // the side of an outer join that may have no row
  std::vector<expr::NodePtr> filters;
  std::vector<PlainFilter> plainFilters;  // one per filter
  std::vector<int> filterSlots;  // the slots the filters read
  std::vector<int> uses;  // how many expressions of the statement read each slot
  // A condition on this table alone (number `self` of the block), with the (source, slot) columns it reads.
  void addFilter(expr::NodePtr filter, const std::vector<std::pair<int, int>>& columns, int self);
  std::vector<std::pair<int, KeyRange>> ranges;  // (field, range) of filters an index could serve
  // The slot that holds a field, made on its first use; each call counts one more expression reading it.
  int slot(int field);
};

// A result column as far as the plan knows it; `known` is false when the values decide type and width.
struct ColumnInfo {
  std::string name;
  bool known = false;
  FieldDef def;
};

using Rows = std::vector<std::vector<Value>>;

class Query {
 public:
  // `ordered`: the block applies its own ORDER BY and TOP (not so for the first block of a UNION).
  Query(const Select& s, const Query* outer, bool ordered = true);
  ~Query();

  // Runs the block; each row holds the visible columns.
  Rows run(const Frame* outer) const;
  // Keeps at most `n` rows (0: all). A block that neither groups, removes duplicates nor sorts stops making
  // rows once it has them; the others are cut after sorting.
  void capRows(size_t n) noexcept { cap_ = n; }
  // Whether the block reads rows of an enclosing block (it must then run again for each of them).
  bool correlated() const noexcept { return correlated_; }
  // Result columns with their names; types and widths completed from the rows.
  std::vector<ResultColumn> columns(const Rows& rows) const;

  // Whether the result can be written from the rows of the block's tables as they were combined: every
  // column (the sort keys' too) one of its tables' columns, and no grouping, DISTINCT, TOP or UNION. Its
  // columns() are then known without rows.
  bool direct() const;
  // Runs a direct() block: for each result row, in order and within the cap, the row of each table (-1
  // where an outer join found none).
  std::vector<int32_t> runTuples() const;
  // Appends a record to `t` for each result row of runTuples(), asking for Esc between them; answers how many.
  uint32_t write(const std::vector<int32_t>& tuples, Table& t) const;
  size_t width() const noexcept { return visible_; }
  const std::vector<SelectItem>& items() const;

  const std::vector<std::unique_ptr<Source>>& sources() const noexcept { return sources_; }

 private:
  struct Impl;
  // Runs the block: into rows of values, or (`tuples` given) into the sorted rows of its tables alone.
  Rows execute(const Frame* outer, std::vector<int32_t>* tuples) const;
  void sortTuples(std::vector<int32_t>& tuples) const;
  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<Source>> sources_;
  const Query* outer_;
  size_t visible_ = 0;
  size_t cap_ = 0;
  mutable bool correlated_ = false;
  friend struct Binder;
};

// While a statement runs interruptibly, the blocks call this between rows (with the number of rows passed
// since the last call): every few rows it asks the Host for Esc and throws error 1998 when it was pressed.
void betweenRows(unsigned rows = 1);
// Makes the statements run in its lifetime interruptible (or not); the previous state comes back after.
class InterruptScope {
 public:
  explicit InterruptScope(bool on);
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  bool previous_;
};

// The frame of the evaluation in progress.
const Frame* currentFrame();

// Type, width and decimals of a column from the values it holds.
FieldDef inferColumn(const std::string& name, const Rows& rows, size_t col);
// Sorts rows stably on (column, descending) keys: nulls first, text by the collation.
void sortRows(Rows& rows, const std::vector<std::pair<size_t, bool>>& keys);
// Keeps the first of each group of equal rows (compared on the first `width` columns).
void distinctRows(Rows& rows, size_t width);
// Cuts sorted rows to the first `top` (a percentage of them, rounded up, with `percent`); with `ties`, the
// rows after the cut that equal the last kept row on the sort keys stay as well.
void topRows(Rows& rows, double top, bool percent, bool ties = false,
             const std::vector<std::pair<size_t, bool>>& keys = {});

}  // namespace rt::sql
