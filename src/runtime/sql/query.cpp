#include "runtime/sql/query.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/filecase.h"
#include "runtime/host/host.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/sql/indexuse.h"
#include "runtime/sql/nodes.h"
#include "runtime/value/date.h"

namespace rt::sql {

namespace {

thread_local const Frame* activeFrame = nullptr;

// Makes a frame the current one for the evaluations in its lifetime.
struct FrameScope {
  explicit FrameScope(const Frame* f) : saved(activeFrame) { activeFrame = f; }
  ~FrameScope() { activeFrame = saved; }
  const Frame* saved;
};

std::string normalized(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool test(const Value& v) {
  if (v.type() != Type::Logical) throw Error(err::DataTypeMismatch);
  return !v.isNull() && v.asLogical();
}

// A plain column of the block read straight from a tuple's row, without the evaluation's frame.
struct PlainRead {
  const Column* column = nullptr;
  int source = -1;
  // False when the value is null or the tuple has no row of the table.
  bool number(const int32_t* tuple, double& out) const {
    const int32_t row = tuple[source];
    if (row < 0 || column->isNull(row)) return false;
    out = column->number(row);
    return true;
  }
};

// Copies a combined row of `n` row numbers; the rows of a few tables, the most common, without a call.
inline void copyRow(const int32_t* from, size_t n, int32_t* to) {
  switch (n) {
    case 1: to[0] = from[0]; return;
    case 2: to[0] = from[0], to[1] = from[1]; return;
    case 3: to[0] = from[0], to[1] = from[1], to[2] = from[2]; return;
    case 4: to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = from[3]; return;
    default: std::copy_n(from, n, to);
  }
}

// A text column of the block read straight from a tuple's row, without the evaluation's frame.
struct TextRead {
  const Column* column = nullptr;
  int source = -1;
  mutable Value scratch;
  // The text of the tuple's row, valid until the next read; false when it is null or the tuple has no row
  // of the table.
  bool text(const int32_t* tuple, std::string_view& out) const {
    const int32_t row = tuple[source];
    if (row < 0) return false;
    const Value& v = column->at(row, scratch);
    if (v.isNull()) return false;
    out = v.asString();
    return true;
  }
};

// The plain read of a node that is a plain column of block `q` itself; an empty one for any other node.
PlainRead plainRead(const Query& q, const expr::Node* node) {
  const auto* c = dynamic_cast<const ColumnNode*>(node);
  if (!c || c->level() != 0 || !c->plain()) return {};
  return PlainRead{&q.sources()[static_cast<size_t>(c->source())]->columns[static_cast<size_t>(c->slot())], c->source()};
}

// The text read of a node that is a text column of block `q` itself; an empty one for any other node.
TextRead textRead(const Query& q, const expr::Node* node) {
  const auto* c = dynamic_cast<const ColumnNode*>(node);
  if (!c || c->level() != 0 || c->type() != Type::Text) return {};
  return TextRead{&q.sources()[static_cast<size_t>(c->source())]->columns[static_cast<size_t>(c->slot())], c->source(), {}};
}

// The values of a key (a join's side or the grouping) for the current row. A key of one plain column is
// read where the block keeps it; others are evaluated into a buffer of their own.
class KeyReader {
 public:
  template <class Nodes, class Get>
  KeyReader(const Query& q, const Nodes& nodes, Get get) : buffer_(nodes.size()) {
    for (const auto& n : nodes) nodes_.push_back(get(n));
    if (nodes_.size() == 1) column_ = dynamic_cast<const ColumnNode*>(nodes_[0]);
    if (column_) plain_ = plainRead(q, column_);
  }
  // The key's values, valid until the next read; `null` tells whether any of them is null.
  const Value* read(Runtime& rt, bool& null) {
    if (column_) {
      const Value& v = column_->peek();
      null = v.isNull();
      return &v;
    }
    null = false;
    for (size_t i = 0; i < nodes_.size(); ++i) {
      buffer_[i] = nodes_[i]->eval(rt);
      null = null || buffer_[i].isNull();
    }
    return buffer_.data();
  }
  // The plain read of a key of one plain column of the block; an empty one for any other key.
  const PlainRead& plain() const noexcept { return plain_; }
  // Whether the key is one column of numbers, which a NumberKeyTable can match.
  bool numberColumn() const {
    if (!column_) return false;
    const Type t = column_->type();
    return t == Type::Number || t == Type::Float || t == Type::Integer || t == Type::Currency || t == Type::Double;
  }
  // The number of a numberColumn() key in `tuple`, the current row; false when it is null.
  bool readNumber(const int32_t* tuple, double& out) const {
    if (plain_.column) return plain_.number(tuple, out);
    const Value& v = column_->peek();
    out = v.asNumber();
    return !v.isNull();
  }
  // The table of the block whose row alone decides the key, as every value of the key is one of its
  // columns; -1 for any other key.
  int onlySource() const {
    int only = -1;
    for (const expr::Node* n : nodes_) {
      const auto* c = dynamic_cast<const ColumnNode*>(n);
      if (!c || c->level() != 0 || (only >= 0 && c->source() != only)) return -1;
      only = c->source();
    }
    return only;
  }

 private:
  std::vector<expr::Node*> nodes_;
  const ColumnNode* column_ = nullptr;
  PlainRead plain_;
  std::vector<Value> buffer_;
};

// The matches of a key that one table's row decides, found once for each of its rows (and once for no row).
class RowMemo {
 public:
  RowMemo(int source, int32_t rows) : source_(source), found_(source >= 0 ? static_cast<size_t>(rows) + 1 : 0, kUnknown) {}
  // The slot for the row of the tuple, or nullptr when the key is not one table's.
  int32_t* slot(const int32_t* tuple) { return source_ < 0 ? nullptr : row(tuple[source_]); }
  int32_t* row(int32_t r) { return &found_[static_cast<size_t>(r + 1)]; }
  int source() const noexcept { return source_; }
  static constexpr int32_t kUnknown = -2;

 private:
  int source_;
  std::vector<int32_t> found_;
};

// A condition `column op constant` on one of the table's plain columns, where the constant is of the kind
// the comparison takes (a number for numbers, a date for dates); anything else stays an expression.
PlainFilter plainFilter(const expr::Node& node, int self) {
  const auto* cmp = dynamic_cast<const CompareNode*>(&node);
  if (!cmp) return {};
  int op = 0;
  switch (cmp->op()) {
    case expr::Op::Eq:
    case expr::Op::ExactEq: op = 2; break;
    case expr::Op::Ne: op = 5; break;
    case expr::Op::Lt: op = 1; break;
    case expr::Op::Le: op = 3; break;
    case expr::Op::Gt: op = 4; break;
    case expr::Op::Ge: op = 6; break;
    default: return {};
  }
  const auto* column = dynamic_cast<const ColumnNode*>(cmp->left());
  const Value* constant = cmp->right()->constant();
  if (!column) {  // constant op column: the comparison turned round
    column = dynamic_cast<const ColumnNode*>(cmp->right());
    constant = cmp->left()->constant();
    op = (op & 2) | ((op & 1) << 2) | ((op & 4) >> 2);
  }
  if (!column || !constant || column->level() != 0 || column->source() != self || !column->plain() ||
      constant->isNull())
    return {};
  const bool date = column->type() == Type::Date;
  if (date ? constant->type() != Type::Date : !constant->isNumeric()) return {};
  return PlainFilter{column->slot(), op, date ? static_cast<double>(constant->julianDay()) : constant->asNumber()};
}

// Whether a value that is not null passes a plain filter (a null never does): the order of the numbers as
// compareValues() decides it.
bool plainPasses(const PlainFilter& f, double x) { return (f.op & (x < f.constant ? 1 : x > f.constant ? 4 : 2)) != 0; }

bool containsAggregate(const SExpr& e) {
  if (e.kind == SExpr::Aggregate) return true;
  return std::any_of(e.args.begin(), e.args.end(), [](const SExprPtr& a) { return containsAggregate(*a); });
}

void conjuncts(const SExpr* e, std::vector<const SExpr*>& out) {
  if (!e) return;
  if (e->kind == SExpr::Binary && e->op == expr::Op::And) {
    conjuncts(e->args[0].get(), out);
    conjuncts(e->args[1].get(), out);
  } else {
    out.push_back(e);
  }
}

// Where a table of the FROM list comes from: an open work area under that alias, else a file.
std::shared_ptr<Table> openSource(const std::string& name) {
  Session& s = session();
  if (WorkArea* a = s.find(name)) return a->tablePtr();
  std::string file = resolveFileCase(name, ".dbf");
  std::string stem = std::filesystem::path(file).stem().string();
  if (WorkArea* a = s.find(stem); a && a->used() && !a->table().isCursor() &&
                                 std::filesystem::absolute(file).lexically_normal() == a->table().path())
    return a->tablePtr();
  if (!std::filesystem::exists(file)) throw Error(err::FileNotFound, file);
  UseOptions o;
  o.area = 0;
  o.alias = stem;
  for (int n = 1; s.find(o.alias); ++n) o.alias = stem + "_" + std::to_string(n);  // the name is taken
  return s.use(file, o).tablePtr();
}

}  // namespace

const Frame* currentFrame() { return activeFrame; }

namespace {
thread_local bool interruptible = false;
thread_local unsigned rowsSincePoll = 0;
}  // namespace

void betweenRows(unsigned rows) {
  if (!interruptible || (rowsSincePoll += rows) < 16) return;
  rowsSincePoll = 0;
  if (current().host().escapePressed()) throw Error(err::Interrupted);
}

InterruptScope::InterruptScope(bool on) : previous_(interruptible) {
  interruptible = on;
  rowsSincePoll = 15;  // the first row asks at once
}
InterruptScope::~InterruptScope() { interruptible = previous_; }

namespace {

// The memory of the rows read, kept from one statement for the next: a statement over large tables then
// writes into pages it already has instead of faulting in and clearing fresh ones each time. A few vectors
// within a bound; the largest are kept.
template <class T>
class VectorPool {
 public:
  // An empty vector with room for `n` rows.
  std::vector<T> take(size_t n) {
    std::vector<T> v;
    if (n == 0) return v;
    size_t pick = free_.size();  // the smallest that holds n, else the largest
    for (size_t i = 0; i < free_.size(); ++i) {
      if (pick == free_.size()) {
        pick = i;
        continue;
      }
      const size_t c = free_[i].capacity(), best = free_[pick].capacity();
      if (c >= n ? best < n || c < best : best < n && c > best) pick = i;
    }
    if (pick < free_.size()) {
      v = std::move(free_[pick]);
      free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(pick));
      bytes_ -= v.capacity() * sizeof(T);
    }
    v.reserve(n);
    return v;
  }
  void give(std::vector<T>& v) {
    const size_t bytes = v.capacity() * sizeof(T);
    if (bytes == 0 || bytes > kMaxBytes) return;
    while (!free_.empty() && (bytes_ + bytes > kMaxBytes || free_.size() >= kMaxVectors)) {
      auto smallest = std::min_element(free_.begin(), free_.end(),
                                       [](const std::vector<T>& a, const std::vector<T>& b) { return a.capacity() < b.capacity(); });
      if (smallest->capacity() * sizeof(T) >= bytes) return;  // those kept are larger
      bytes_ -= smallest->capacity() * sizeof(T);
      free_.erase(smallest);
    }
    v.clear();
    bytes_ += bytes;
    free_.push_back(std::move(v));
  }

 private:
  static constexpr size_t kMaxBytes = size_t{64} << 20;
  static constexpr size_t kMaxVectors = 12;
  std::vector<std::vector<T>> free_;
  size_t bytes_ = 0;
};

thread_local VectorPool<double> numberPool;
thread_local VectorPool<char> nullPool;
thread_local VectorPool<uint32_t> recnoPool;

}  // namespace

void Column::start(const FieldDef& def, size_t reserve) {
  letter_ = plainType(def.type) ? def.type : 0;
  nullable_ = def.nullable;
  width_ = def.width;
  decimals_ = def.decimals;
  if (!letter_) {
    values_.reserve(reserve);
    return;
  }
  numbers_ = numberPool.take(reserve);
  if (nullable_) nulls_ = nullPool.take(reserve);
  prototype_ = make(0);
}

Column::~Column() {
  numberPool.give(numbers_);
  nullPool.give(nulls_);
}

Source::~Source() { recnoPool.give(recnos); }

namespace {

// The values of the eight bytes of a D field (the first in the lowest byte) where every one is a digit.
bool dateDigits(const char* bytes, uint64_t& values) noexcept {
  uint64_t x;
  std::memcpy(&x, bytes, 8);
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL, kZeros = 0x3030303030303030ULL;
  // Each byte a digit: its high half 3, and still 3 once 6 is added to it (no byte carries into the next).
  if ((x & kHigh) != kZeros || ((x + 0x0606060606060606ULL) & kHigh) != kZeros) return false;
  values = x - kZeros;
  return true;
}
int digitsAt(uint64_t values, int from, int n) noexcept {
  int v = 0;
  for (int i = from; i < from + n; ++i) v = v * 10 + static_cast<int>((values >> (8 * i)) & 0xFF);
  return v;
}

// Whether the bytes of a D field are the digits of a valid date: a month and a day up to 28 need no
// calendar.
bool validDate(const char* bytes) noexcept {
  uint64_t x;
  if (!dateDigits(bytes, x)) return false;
  const auto month = static_cast<unsigned>(digitsAt(x, 4, 2)), day = static_cast<unsigned>(digitsAt(x, 6, 2));
  if ((x & 0xFFFFFFFF) != 0 && month - 1 < 12 && day - 1 < 28) return true;
  return Column::dayOf(bytes) != 0;
}

}  // namespace

int32_t Column::dayOf(const char* digits) noexcept {
  uint64_t x;
  if (!dateDigits(digits, x)) return 0;
  return julianFromYmd(digitsAt(x, 0, 4), digitsAt(x, 4, 2), digitsAt(x, 6, 2));
}

Value Column::make(double d) const {
  switch (letter_) {
    case 'N': return Value::number(d, width_, decimals_);
    case 'F': return Value::floatNumber(d, width_, decimals_);
    case 'B': return Value::doubleNumber(d, decimals_);
    case 'I': return Value::integer(static_cast<int64_t>(d));
    default: return Value::date(static_cast<int32_t>(d));
  }
}

void Column::read(Table& t, const char* rec, int field) {
  if (!letter_) return values_.push_back(t.get(rec, field));
  double d = 0;
  const bool null = !decode(t, rec, field, d);
  if (nullable_) nulls_.push_back(null);
  numbers_.push_back(d);
}

void Column::pop() {
  if (!letter_) return values_.pop_back();
  numbers_.pop_back();
  if (nullable_) nulls_.pop_back();
}

const Value& Column::at(int32_t row, Value& scratch) const {
  if (!letter_) return values_[static_cast<size_t>(row)];
  scratch = isNull(row) ? Value::null(static_cast<Type>(letter_)) : make(numbers_[static_cast<size_t>(row)]);
  return scratch;
}

void Source::addFilter(expr::NodePtr filter, const std::vector<std::pair<int, int>>& columns, int self) {
  plainFilters.push_back(plainFilter(*filter, self));
  filters.push_back(std::move(filter));
  for (const auto& [source, slot] : columns)
    if (source == self) filterSlots.push_back(slot);
}

int Source::slot(int field) {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i] == field) {
      ++uses[i];
      return static_cast<int>(i);
    }
  fields.push_back(field);
  uses.push_back(1);
  return static_cast<int>(fields.size() - 1);
}

enum class AggKind { Count, Sum, Avg, Min, Max };

struct AggSpec {
  AggKind kind;
  bool distinct = false;
  expr::NodePtr arg;  // null: COUNT(*)
};

struct Conj {
  expr::NodePtr node;
  std::vector<std::pair<int, int>> columns;
  uint64_t refs = 0;
  bool late = false;  // reads a sub-query or an enclosing block: evaluated on whole rows only
  const SExpr* e = nullptr;
};

struct JoinKey {
  expr::NodePtr probe, build;
};

struct Step {
  JoinKind kind = JoinKind::Comma;
  std::vector<JoinKey> keys;
  std::vector<expr::NodePtr> conds;
};

struct Query::Impl {
  const Select* s = nullptr;
  bool ordered = true;
  bool grouped = false;
  bool hasOuterJoin = false;
  std::vector<expr::NodePtr> items;  // visible columns, then hidden sort keys
  std::vector<ColumnInfo> infos;
  std::vector<Step> steps;  // steps[k] adds source k (k >= 1)
  std::vector<expr::NodePtr> finalFilter;
  std::vector<expr::NodePtr> groupKeys;
  std::vector<AggSpec> aggs;
  expr::NodePtr having;
  std::vector<std::pair<size_t, bool>> order;
  std::vector<const SExpr*> groupExprs;
  std::vector<std::unique_ptr<SExpr>> owned;  // select items that GROUP BY n refers to, copied
};

// Binds parsed expressions to a block: names to columns of its tables (or of enclosing blocks, or to named
// values), aggregates to the group's slots, sub-queries to blocks of their own.
struct Binder {
  Query& q;
  Query::Impl& im;
  bool groupContext = false;  // aggregates allowed
  bool itemAliases = false;   // a bare name may be the AS name of a select item (HAVING, ORDER BY)
  bool inAggregate = false;
  uint64_t refs = 0;
  bool late = false;
  std::vector<std::pair<int, int>> columns{};  // (source, slot) of the block's own columns read
  const FieldDef* plainColumn = nullptr;  // the field when the whole expression is one column of the block
  const FieldDef* aggregateArg = nullptr;  // the field an aggregate's argument is, if it is one

  struct Found {
    int level = -1, source = -1, field = -1;
    const Query* owner = nullptr;
  };

  Found find(const std::string& alias, const std::string& name) {
    std::string ua = chars::upper(alias);
    int level = 0;
    for (const Query* b = &q; b; b = b->outer_, ++level) {
      Found f;
      for (size_t i = 0; i < b->sources_.size(); ++i) {
        const Source& s = *b->sources_[i];
        if (!alias.empty()) {
          if (s.alias != ua) continue;
          int fi = s.table->fieldIndex(name);
          if (fi < 0) throw Error(err::SqlColumnNotFound, chars::upper(alias) + "." + chars::upper(name));
          return Found{level, static_cast<int>(i), fi, b};
        }
        int fi = s.table->fieldIndex(name);
        if (fi < 0) continue;
        if (f.source >= 0) throw Error(err::SqlAmbiguous, chars::upper(name));
        f = Found{level, static_cast<int>(i), fi, b};
      }
      if (f.source >= 0) return f;
    }
    return {};
  }

  expr::NodePtr column(const Found& f) {
    Source& s = *f.owner->sources_[static_cast<size_t>(f.source)];
    const FieldDef& def = s.table->fields()[static_cast<size_t>(f.field)];
    if (f.level == 0) {
      refs |= uint64_t{1} << f.source;
      plainColumn = &def;
    } else {
      late = true;
      int level = 0;
      for (const Query* b = &q; level < f.level; b = b->outer_, ++level) b->correlated_ = true;
    }
    const int slot = s.slot(f.field);
    if (f.level == 0) columns.emplace_back(f.source, slot);
    return std::make_unique<ColumnNode>(f.level, f.source, slot, static_cast<Type>(def.type));
  }

  std::vector<expr::NodePtr> all(const std::vector<SExprPtr>& args, size_t from = 0) {
    std::vector<expr::NodePtr> out;
    for (size_t i = from; i < args.size(); ++i) out.push_back(bind(*args[i]));
    return out;
  }

  std::unique_ptr<Query> subquery(const SExpr& e) {
    late = true;
    return std::make_unique<Query>(*e.sub, &q);
  }

  expr::NodePtr bind(const SExpr& e) {
    TextMatch rule = ansiMatch();
    const FieldDef* keep = nullptr;
    expr::NodePtr n;
    switch (e.kind) {
      case SExpr::Const: n = std::make_unique<expr::ConstNode>(e.value); break;
      case SExpr::RecNo:
        refs |= 1;
        n = std::make_unique<RecnoNode>();
        break;
      case SExpr::MemVar: n = std::make_unique<expr::NameNode>(e.name, true); break;
      case SExpr::Name: {
        Found f = find(e.alias, e.name);
        if (f.source >= 0) return column(f);
        if (!e.alias.empty()) {
          if (session().find(e.alias) || current().names().find(e.alias))
            return std::make_unique<expr::AliasFieldNode>(e.alias, e.name);
          throw Error(err::AliasNotFound, chars::upper(e.alias));
        }
        if (itemAliases) {
          for (const SelectItem& it : im.s->items)
            if (it.e && !it.as.empty() && chars::upper(it.as) == chars::upper(e.name)) {
              itemAliases = false;  // the item's own names are no aliases (SELECT z AS z ... HAVING z)
              expr::NodePtr item = bind(*it.e);
              itemAliases = true;
              return item;
            }
        }
        if (current().names().find(e.name)) return std::make_unique<expr::NameNode>(e.name, false);
        throw Error(err::SqlColumnNotFound, chars::upper(e.name));
      }
      case SExpr::Index: n = std::make_unique<expr::IndexNode>(e.name, all(e.args)); break;
      case SExpr::Call: n = std::make_unique<expr::CallNode>(e.name, all(e.args)); break;
      case SExpr::Choice: n = std::make_unique<expr::ChoiceNode>(all(e.args)); break;
      case SExpr::Neg: n = std::make_unique<expr::NegNode>(bind(*e.args[0])); break;
      case SExpr::Not: n = std::make_unique<expr::NotNode>(bind(*e.args[0])); break;
      case SExpr::Binary: {
        auto l = bind(*e.args[0]);
        n = std::make_unique<expr::BinaryNode>(e.op, std::move(l), bind(*e.args[1]));
        break;
      }
      case SExpr::Compare: {
        auto l = bind(*e.args[0]);
        n = std::make_unique<CompareNode>(e.op, std::move(l), bind(*e.args[1]), rule);
        break;
      }
      case SExpr::Like: {
        auto l = bind(*e.args[0]);
        auto p = bind(*e.args[1]);
        n = std::make_unique<LikeNode>(std::move(l), std::move(p), e.negated,
                                       e.args.size() > 2 ? bind(*e.args[2]) : nullptr);
        break;
      }
      case SExpr::InList: n = std::make_unique<ListNode>(ListNode::In, all(e.args), e.negated, rule); break;
      case SExpr::Between: n = std::make_unique<ListNode>(ListNode::Between, all(e.args), e.negated, rule); break;
      case SExpr::IsNull: n = std::make_unique<IsNullNode>(bind(*e.args[0]), e.negated); break;
      case SExpr::InSub: {
        auto v = bind(*e.args[0]);
        n = std::make_unique<SubqueryNode>(SubqueryNode::In, subquery(e), std::move(v), e.negated);
        break;
      }
      case SExpr::Exists: n = std::make_unique<SubqueryNode>(SubqueryNode::Exists, subquery(e), nullptr, false); break;
      case SExpr::SubValue: n = std::make_unique<SubqueryNode>(SubqueryNode::Scalar, subquery(e), nullptr, false); break;
      case SExpr::Aggregate: {
        if (!groupContext || inAggregate) throw Error(err::SqlGroupBy);
        AggSpec a;
        static const std::pair<const char*, AggKind> kinds[] = {{"COUNT", AggKind::Count}, {"SUM", AggKind::Sum},
                                                                {"AVG", AggKind::Avg},     {"MIN", AggKind::Min},
                                                                {"MAX", AggKind::Max}};
        for (auto& [w, k] : kinds)
          if (e.name == w) a.kind = k;
        a.distinct = e.distinct;
        if (!e.args.empty()) {
          inAggregate = true;
          a.arg = bind(*e.args[0]);
          aggregateArg = plainColumn;
          inAggregate = false;
          if (a.kind == AggKind::Min || a.kind == AggKind::Max) keep = plainColumn;
        }
        im.aggs.push_back(std::move(a));
        n = std::make_unique<AggregateNode>(static_cast<int>(im.aggs.size() - 1));
        break;
      }
    }
    plainColumn = keep;
    return n;
  }
};

namespace {

// The column an aggregate makes when its argument is a known column.
bool aggregateColumn(const SExpr& e, const FieldDef* arg, FieldDef& out) {
  if (e.name == "COUNT") {
    out.type = 'N', out.width = 10, out.decimals = 0;
    return true;
  }
  if (!arg) return false;
  out = *arg;
  out.nullable = true;
  if (e.name == "MIN" || e.name == "MAX") return true;
  if (arg->type == 'Y') return true;
  if (arg->type != 'N' && arg->type != 'F' && arg->type != 'I' && arg->type != 'B') return false;
  int d = arg->type == 'I' ? 0 : arg->decimals;
  out.type = 'N';
  out.width = 20;
  out.decimals = e.name == "AVG" ? std::min(18, d + 4) : d;
  return true;
}

std::string upperName(std::string s) {
  s = chars::upper(s);
  if (s.size() > 10) s.resize(10);
  return s;
}

}  // namespace

namespace {

// The eight digits of a date as one number that orders as the dates do (the first digit highest), or the
// bytes of any other field as they would compare if they were one.
uint64_t digitOrder(const char* bytes) noexcept {
  uint64_t x;
  std::memcpy(&x, bytes, 8);
  return __builtin_bswap64(x);
}

// Which slots a scan keeps: those that some expression reads besides the table's own filters.
std::vector<char> keptSlots(const Source& src) {
  std::vector<int> filterUses(src.fields.size(), 0);
  for (int slot : src.filterSlots) ++filterUses[static_cast<size_t>(slot)];
  std::vector<char> kept(src.fields.size());
  for (size_t f = 0; f < kept.size(); ++f) kept[f] = src.uses[f] > filterUses[f];
  return kept;
}

// Reads every record of a table whose own conditions are all plain filters, a few records at a time from
// what the table read ahead: the filters are decided on the record's bytes, and only the rows that pass
// are decoded into the columns (a filter's column takes the value the filter decoded). A column that only
// the filters read is not kept at all.
void scanPlain(Source& src, uint32_t count, bool hideDeleted) {
  Table& t = *src.table;
  const size_t width = src.fields.size(), nf = src.plainFilters.size();
  const size_t length = static_cast<size_t>(t.recordLength());
  const std::vector<char> kept = keptSlots(src);
  // How each filter is decided. A date compared with a date (not the empty one) whose column is not kept
  // needs no day: the digits of valid dates order as the dates do, and every other field's bytes read as
  // the empty date, which is before every other. So bytes before the constant's digits are before it,
  // equal bytes are the constant, and bytes after it are after it when they are a valid date.
  struct Test {
    const PlainFilter* filter;
    size_t slot;
    int field, offset;
    bool nullable;
    uint64_t digits;  // the constant's, where the filter is decided on the bytes; 0 otherwise
  };
  std::vector<Test> tests;
  std::vector<int> filterOf(width, -1);  // a filter that decodes each slot, or -1
  for (size_t f = 0; f < nf; ++f) {
    const PlainFilter& pf = src.plainFilters[f];
    const auto slot = static_cast<size_t>(pf.slot);
    const FieldDef& def = t.fields()[static_cast<size_t>(src.fields[slot])];
    Test test{&pf, slot, src.fields[slot], def.offset, def.nullable, 0};
    const Ymd ymd = def.type == 'D' && pf.constant > 0 ? ymdFromJulian(static_cast<int32_t>(pf.constant)) : Ymd{};
    if (!kept[slot] && validYmd(ymd.year, ymd.month, ymd.day)) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%04d%02d%02d", ymd.year, ymd.month, ymd.day);
      test.digits = digitOrder(digits);
    } else {
      filterOf[slot] = static_cast<int>(f);
    }
    tests.push_back(test);
  }
  std::vector<double> decoded(nf);
  constexpr uint32_t kStep = 16;  // records between two checks for Esc
  for (uint32_t r = 1; r <= count;) {
    const uint32_t want = std::min(kStep, count - r + 1);
    betweenRows(want);
    uint32_t n = 0;
    const char* rec = t.records(r, n);
    n = std::min(n, want);
    for (uint32_t i = 0; i < n; ++i, rec += length) {
      if (hideDeleted && Table::deleted(rec)) continue;
      bool keep = true;
      for (size_t f = 0; f < nf && keep; ++f) {
        const Test& test = tests[f];
        if (test.nullable && t.isNull(rec, test.field)) {
          keep = false;
        } else if (test.digits) {
          const uint64_t x = digitOrder(rec + test.offset);
          const int sign = x < test.digits ? 1 : x == test.digits ? 2 : validDate(rec + test.offset) ? 4 : 1;
          keep = (test.filter->op & sign) != 0;
        } else {
          keep = src.columns[test.slot].decode(t, rec, test.field, decoded[f]) && plainPasses(*test.filter, decoded[f]);
        }
      }
      if (!keep) continue;
      for (size_t f = 0; f < width; ++f) {
        if (!kept[f]) continue;
        if (filterOf[f] >= 0) src.columns[f].push(decoded[static_cast<size_t>(filterOf[f])]);
        else src.columns[f].read(t, rec, src.fields[f]);
      }
      src.recnos.push_back(r + i);
      ++src.rows;
    }
    r += n;
  }
}

}  // namespace

Query::Query(const Select& s, const Query* outer, bool ordered) : impl_(std::make_unique<Impl>()), outer_(outer) {
  Impl& im = *impl_;
  im.s = &s;
  im.ordered = ordered;
  if (s.from.size() > 64) throw Error(err::NestingTooDeep);

  // The tables, and which of them an outer join may leave without a row.
  for (size_t k = 0; k < s.from.size(); ++k) {
    const FromItem& f = s.from[k];
    auto src = std::make_unique<Source>();
    src->table = openSource(f.table);
    std::string alias = f.alias;
    if (alias.empty()) alias = std::filesystem::path(f.table).stem().string();
    src->alias = chars::upper(alias);
    sources_.push_back(std::move(src));
    if (f.join == JoinKind::Left || f.join == JoinKind::Full) sources_[k]->nullable = true;
    if (f.join == JoinKind::Right || f.join == JoinKind::Full)
      for (size_t j = 0; j < k; ++j) sources_[j]->nullable = true;
    if (f.join != JoinKind::Comma && f.join != JoinKind::Inner) im.hasOuterJoin = true;
  }

  im.grouped = !s.groupBy.empty() || (s.having != nullptr);
  for (const SelectItem& it : s.items) im.grouped = im.grouped || (it.e && containsAggregate(*it.e));
  for (const OrderItem& o : s.orderBy) im.grouped = im.grouped || (o.e && containsAggregate(*o.e));

  // Select list.
  for (const SelectItem& it : s.items) {
    if (!it.e) {
      std::string ua = chars::upper(it.starOf);
      bool any = false;
      for (size_t i = 0; i < sources_.size(); ++i) {
        Source& src = *sources_[i];
        if (!ua.empty() && src.alias != ua) continue;
        any = true;
        for (int fi = 0; fi < src.table->fieldCount(); ++fi) {
          Binder b{*this, im};
          im.items.push_back(b.column(Binder::Found{0, static_cast<int>(i), fi, this}));
          ColumnInfo c;
          c.def = src.table->fields()[static_cast<size_t>(fi)];
          c.def.nullable = c.def.nullable || src.nullable;
          c.name = c.def.name;
          c.known = true;
          im.infos.push_back(c);
        }
      }
      if (!any) throw Error(err::AliasNotFound, ua);
      continue;
    }
    Binder b{*this, im};
    b.groupContext = im.grouped;
    im.items.push_back(b.bind(*it.e));
    ColumnInfo c;
    if (b.plainColumn && b.refs != 0 && !b.late && it.e->kind == SExpr::Name) {
      c.def = *b.plainColumn;
      c.def.nullable = c.def.nullable || sources_[static_cast<size_t>(std::countr_zero(b.refs))]->nullable;
      c.known = true;
      c.name = c.def.name;
    } else if (it.e->kind == SExpr::Aggregate) {
      c.known = aggregateColumn(*it.e, b.aggregateArg, c.def);
    }
    if (!it.as.empty()) c.name = upperName(it.as);
    if (c.name.empty()) c.name = "EXP_" + std::to_string(im.infos.size() + 1);
    im.infos.push_back(c);
  }
  visible_ = im.items.size();

  // WHERE and ON: conditions of one table are applied while it is read, equalities between the tables
  // joined so far and the next become hash keys, the rest are checked as rows are combined.
  im.steps.resize(sources_.size());
  for (size_t k = 1; k < sources_.size(); ++k) im.steps[k].kind = s.from[k].join;
  auto bindConj = [&](const SExpr* e) {
    Binder b{*this, im};
    Conj c;
    c.node = b.bind(*e);
    c.refs = b.refs;
    c.late = b.late;
    c.columns = std::move(b.columns);
    c.e = e;
    return c;
  };
  auto highest = [](uint64_t refs) { return refs ? 63 - std::countl_zero(refs) : 0; };
  auto addToStep = [&](size_t k, Conj c) {
    Step& st = im.steps[k];
    const SExpr* e = c.e;
    uint64_t before = (uint64_t{1} << k) - 1, self = uint64_t{1} << k;
    if (!c.late && e->kind == SExpr::Compare && e->op == expr::Op::Eq) {
      Binder l{*this, im}, r{*this, im};
      expr::NodePtr ln = l.bind(*e->args[0]), rn = r.bind(*e->args[1]);
      bool swap = r.refs != 0 && (r.refs & ~before) == 0 && l.refs == self;
      bool fits = swap || (l.refs != 0 && (l.refs & ~before) == 0 && r.refs == self);
      // Text matched by the shorter length (SET ANSI OFF) is no equality a hash can find, unless both
      // sides are text columns of one width.
      const FieldDef* lc = e->args[0]->kind == SExpr::Name ? l.plainColumn : nullptr;
      const FieldDef* rc = e->args[1]->kind == SExpr::Name ? r.plainColumn : nullptr;
      bool hashable = current().sets().ansi ||
                      (lc && rc && (lc->type != 'C' || rc->type != 'C' || lc->width == rc->width)) ||
                      (lc && lc->type != 'C' && lc->type != 'M') || (rc && rc->type != 'C' && rc->type != 'M');
      if (fits && hashable) {
        if (swap) std::swap(ln, rn);
        st.keys.push_back(JoinKey{std::move(ln), std::move(rn)});
        return;
      }
    }
    st.conds.push_back(std::move(c.node));
  };
  // A condition `field op constant` or `field BETWEEN constant AND constant` is a range an index may serve;
  // so is one on UPPER(field) or LOWER(field), as conditions that ignore letter case are written.
  auto keyRange = [&](const SExpr& e, int source) {
    auto constant = [](const SExpr* x) { return x->kind == SExpr::Const && !x->value.isNull(); };
    KeyRange r;
    auto fieldOf = [&](const SExpr* x) -> const SExpr* {
      if (x->kind == SExpr::Name) return x;
      bool folds = x->kind == SExpr::Call && x->args.size() == 1 && x->args[0]->kind == SExpr::Name &&
                   (x->name == "UPPER" || x->name == "LOWER");
      if (!folds) return nullptr;
      r.keyCase = x->name == "UPPER" ? KeyCase::Upper : KeyCase::Lower;
      return x->args[0].get();
    };
    const SExpr* field = nullptr;
    expr::Op op = e.op;
    if (e.kind == SExpr::Compare && op != expr::Op::Ne && op != expr::Op::Contained) {
      bool left = constant(e.args[1].get()) && (field = fieldOf(e.args[0].get()));
      bool right = !left && constant(e.args[0].get()) && (field = fieldOf(e.args[1].get()));
      if (!left && !right) return;
      const Value& v = left ? e.args[1]->value : e.args[0]->value;
      if (right)  // constant op field: turn it round
        op = op == expr::Op::Lt ? expr::Op::Gt : op == expr::Op::Gt ? expr::Op::Lt : op == expr::Op::Le ? expr::Op::Ge
             : op == expr::Op::Ge ? expr::Op::Le : op;
      if (op == expr::Op::Eq || op == expr::Op::ExactEq) r.low = r.high = v;
      else if (op == expr::Op::Lt || op == expr::Op::Le) r.high = v, r.highInclusive = op == expr::Op::Le;
      else r.low = v, r.lowInclusive = op == expr::Op::Ge;
      r.textPrefix = op == expr::Op::Eq && v.isText() && !current().sets().ansi;
    } else if (e.kind == SExpr::Between && !e.negated && constant(e.args[1].get()) && constant(e.args[2].get()) &&
               (field = fieldOf(e.args[0].get()))) {
      r.low = e.args[1]->value, r.high = e.args[2]->value;
    } else {
      return;
    }
    Binder b{*this, im};
    Binder::Found f = b.find(field->alias, field->name);
    if (f.level == 0 && f.source == source)
      sources_[static_cast<size_t>(source)]->ranges.emplace_back(f.field, std::move(r));
  };
  std::vector<const SExpr*> where;
  conjuncts(s.where.get(), where);
  for (const SExpr* e : where) {
    Conj c = bindConj(e);
    int only = std::popcount(c.refs) == 1 ? std::countr_zero(c.refs) : -1;
    if (!c.late && only >= 0 && !sources_[static_cast<size_t>(only)]->nullable) {
      keyRange(*e, only);
      sources_[static_cast<size_t>(only)]->addFilter(std::move(c.node), c.columns, only);
    } else if (!c.late && !im.hasOuterJoin && c.refs != 0 && highest(c.refs) > 0) {
      addToStep(static_cast<size_t>(highest(c.refs)), std::move(c));
    } else {
      im.finalFilter.push_back(std::move(c.node));
    }
  }
  for (size_t k = 1; k < s.from.size(); ++k) {
    std::vector<const SExpr*> on;
    conjuncts(s.from[k].on.get(), on);
    for (const SExpr* e : on) {
      Conj c = bindConj(e);
      if (c.refs >> (k + 1)) throw Error(err::SqlColumnNotFound, e->text);
      JoinKind kind = s.from[k].join;
      bool onlyThis = c.refs == (uint64_t{1} << k);
      if (!c.late && onlyThis && (kind == JoinKind::Left || (kind == JoinKind::Inner && !sources_[k]->nullable)))
        sources_[k]->addFilter(std::move(c.node), c.columns, static_cast<int>(k));
      else
        addToStep(k, std::move(c));
    }
  }

  // GROUP BY: expressions, column numbers or AS names of the select list.
  for (const SExprPtr& g : s.groupBy) {
    const SExpr* e = g.get();
    if (e->kind == SExpr::Const && e->value.type() == Type::Number) {
      size_t n = static_cast<size_t>(e->value.asNumber());
      if (n < 1 || n > s.items.size() || !s.items[n - 1].e) throw Error(err::SqlGroupBy);
      e = s.items[n - 1].e.get();
    } else if (e->kind == SExpr::Name && e->alias.empty()) {
      for (const SelectItem& it : s.items)
        if (it.e && !it.as.empty() && chars::upper(it.as) == chars::upper(e->name)) e = it.e.get();
    }
    if (containsAggregate(*e)) throw Error(err::SqlGroupBy);
    Binder b{*this, im};
    im.groupKeys.push_back(b.bind(*e));
    im.groupExprs.push_back(e);
  }
  if (s.having) {
    Binder b{*this, im};
    b.groupContext = true;
    b.itemAliases = true;
    im.having = b.bind(*s.having);
  }

  // The older engine level takes any column of a group's last row; the current one wants every column
  // outside an aggregate to be grouped.
  if (im.grouped && current().sets().engineBehavior >= 80) {
    std::vector<std::string> texts;
    for (const SExpr* g : im.groupExprs) texts.push_back(normalized(g->text));
    std::vector<std::pair<int, int>> cols;  // (source, field) of plain grouped columns
    for (const SExpr* g : im.groupExprs)
      if (g->kind == SExpr::Name) {
        Binder b{*this, im};
        Binder::Found f = b.find(g->alias, g->name);
        if (f.level == 0) cols.emplace_back(f.source, f.field);
      }
    std::function<bool(const SExpr&)> grouped = [&](const SExpr& e) -> bool {
      if (!e.text.empty() && std::find(texts.begin(), texts.end(), normalized(e.text)) != texts.end()) return true;
      switch (e.kind) {
        case SExpr::Aggregate:
        case SExpr::Const:
        case SExpr::MemVar:
        case SExpr::Exists:
        case SExpr::SubValue: return true;
        case SExpr::Name: {
          Binder b{*this, im};
          Binder::Found f = b.find(e.alias, e.name);
          return f.level != 0 || std::find(cols.begin(), cols.end(), std::make_pair(f.source, f.field)) != cols.end();
        }
        default:
          return std::all_of(e.args.begin(), e.args.end(), [&](const SExprPtr& a) { return grouped(*a); });
      }
    };
    for (const SelectItem& it : s.items)
      if (!it.e || !grouped(*it.e)) throw Error(err::SqlGroupBy);
  }

  // ORDER BY: a column number, a column's name, a select item written again, or any other expression
  // (a hidden column, dropped after sorting).
  if (ordered) {
    for (const OrderItem& o : s.orderBy) {
      size_t col = SIZE_MAX;
      if (o.column > 0) {
        if (static_cast<size_t>(o.column) > visible_) throw Error(err::SqlColumnNotFound, std::to_string(o.column));
        col = static_cast<size_t>(o.column) - 1;
      } else {
        std::string text = normalized(o.e->text);
        for (size_t i = 0; i < s.items.size() && col == SIZE_MAX; ++i)
          if (s.items[i].e && normalized(s.items[i].e->text) == text) col = i;
        if (col == SIZE_MAX && o.e->kind == SExpr::Name && o.e->alias.empty()) {
          for (size_t i = 0; i < visible_ && col == SIZE_MAX; ++i)
            if (im.infos[i].name == chars::upper(o.e->name)) col = i;
        }
        if (col == SIZE_MAX) {
          Binder b{*this, im};
          b.groupContext = im.grouped;
          b.itemAliases = true;
          im.items.push_back(b.bind(*o.e));
          col = im.items.size() - 1;
        }
      }
      im.order.emplace_back(col, o.desc);
    }
  }

  // Read the tables: the fields the block uses, the rows that pass their own conditions.
  bool hideDeleted = current().sets().deleted;
  std::vector<int32_t> tuple(sources_.size(), -1);
  Frame frame{this, tuple.data(), nullptr, nullptr};
  FrameScope scope(&frame);
  Runtime& rt = current();
  for (size_t k = 0; k < sources_.size(); ++k) {
    Source& src = *sources_[k];
    Table& t = *src.table;
    uint32_t count = t.recordCount();
    size_t width = src.fields.size();
    // Records an index names for one of the table's ranges, else every record.
    std::optional<std::vector<uint32_t>> listed;
    for (size_t i = 0; i < src.ranges.size() && !listed && indexFinder(); ++i) {
      const auto& [field, range] = src.ranges[i];
      listed = indexFinder()(t, t.fields()[static_cast<size_t>(field)].name, range);
    }
    if (listed) {
      std::sort(listed->begin(), listed->end());
      listed->erase(std::unique(listed->begin(), listed->end()), listed->end());
    }
    size_t total = listed ? listed->size() : count;
    // Room for every row read (what the filters leave out is never touched, so it costs address space only),
    // within a bound for very large tables, which grow as they are read.
    const size_t room = src.filters.empty() ? total : std::min<size_t>(total, size_t{1} << 22);
    const bool plain = !listed && std::all_of(src.plainFilters.begin(), src.plainFilters.end(),
                                              [](const PlainFilter& pf) { return pf.slot >= 0; });
    const std::vector<char> kept = plain ? keptSlots(src) : std::vector<char>(width, 1);
    src.columns.resize(width);
    for (size_t f = 0; f < width; ++f)
      src.columns[f].start(t.fields()[static_cast<size_t>(src.fields[f])], kept[f] ? room : 0);
    src.recnos = recnoPool.take(room);
    if (plain) {
      scanPlain(src, count, hideDeleted);
      continue;
    }
    // The fields the filters read are decoded first; the others only for the rows that pass.
    std::vector<char> early(width, src.filters.empty() ? 1 : 0);
    for (int slot : src.filterSlots) early[static_cast<size_t>(slot)] = 1;
    const bool late = std::find(early.begin(), early.end(), 0) != early.end();
    const size_t nf = src.filters.size();
    for (size_t i = 0; i < total; ++i) {
      betweenRows();
      uint32_t r = listed ? (*listed)[i] : static_cast<uint32_t>(i + 1);
      if (r < 1 || r > count) continue;
      const char* rec = t.record(r);
      if (hideDeleted && Table::deleted(rec)) continue;
      for (size_t f = 0; f < width; ++f)
        if (early[f]) src.columns[f].read(t, rec, src.fields[f]);
      src.recnos.push_back(r);
      tuple[k] = src.rows;
      bool keep = true;
      for (size_t f = 0; f < nf && keep; ++f) {
        const PlainFilter& pf = src.plainFilters[f];
        if (pf.slot < 0) {
          keep = test(src.filters[f]->eval(rt));
        } else {
          const Column& c = src.columns[static_cast<size_t>(pf.slot)];
          keep = !c.lastNull() && plainPasses(pf, c.last());
        }
      }
      if (keep) {
        if (late) {
          rec = t.record(r);  // a filter may have read other records of the table
          for (size_t f = 0; f < width; ++f)
            if (!early[f]) src.columns[f].read(t, rec, src.fields[f]);
        }
        ++src.rows;
      } else {
        for (size_t f = 0; f < width; ++f)
          if (early[f]) src.columns[f].pop();
        src.recnos.pop_back();
      }
    }
    tuple[k] = -1;
  }
}

Query::~Query() = default;

const std::vector<SelectItem>& Query::items() const { return impl_->s->items; }

Rows Query::run(const Frame* outer) const { return execute(outer, nullptr); }

std::vector<int32_t> Query::runTuples() const {
  std::vector<int32_t> tuples;
  execute(nullptr, &tuples);
  return tuples;
}

bool Query::direct() const {
  const Impl& im = *impl_;
  if (im.grouped || im.s->distinct || im.s->top >= 0 || !im.ordered || sources_.empty()) return false;
  for (size_t i = 0; i < im.items.size(); ++i) {
    const auto* c = dynamic_cast<const ColumnNode*>(im.items[i].get());
    if (!c || c->level() != 0 || (i < visible_ && !im.infos[i].known)) return false;
  }
  return true;
}

uint32_t Query::write(const std::vector<int32_t>& tuples, Table& t) const {
  const Impl& im = *impl_;
  const size_t n = sources_.size();
  struct Out {
    const Column* column;
    size_t source;
    Value null;  // where an outer join found no row
  };
  std::vector<Out> outs;
  for (size_t i = 0; i < visible_; ++i) {
    const auto& c = static_cast<const ColumnNode&>(*im.items[i]);
    const auto source = static_cast<size_t>(c.source());
    outs.push_back(Out{&sources_[source]->columns[static_cast<size_t>(c.slot())], source, Value::null(c.type())});
  }
  const std::string blank = t.blankRecord();
  std::string rec;
  Value scratch;
  // The rows come in the result's order, not the tables', so their values lie scattered in memory. They
  // are gathered a batch of rows at a time in a tight loop (the numbers copied, the other values asked
  // for ahead), which waits for many of them at once, and the batch's records are written from there.
  constexpr size_t kBatch = 1024;
  std::vector<std::vector<double>> numbers(outs.size());
  std::vector<std::vector<char>> nulls(outs.size());
  const size_t count = tuples.size() / n;
  for (size_t first = 0; first < count; first += kBatch) {
    const size_t m = std::min(kBatch, count - first);
    for (size_t c = 0; c < outs.size(); ++c) {
      const Out& o = outs[c];
      const int32_t* rows = &tuples[first * n + o.source];
      if (!o.column->plain()) {
        for (size_t j = 0; j < m; ++j)
          if (rows[j * n] >= 0) o.column->prefetch(rows[j * n]);
        continue;
      }
      numbers[c].resize(m);
      nulls[c].resize(m);
      for (size_t j = 0; j < m; ++j) {
        const int32_t row = rows[j * n];
        nulls[c][j] = row < 0 || o.column->isNull(row);
        numbers[c][j] = row < 0 ? 0 : o.column->number(row);
      }
    }
    for (size_t j = 0; j < m; ++j) {
      betweenRows();
      rec = blank;
      for (size_t c = 0; c < outs.size(); ++c) {
        const Out& o = outs[c];
        if (o.column->plain()) {
          t.put(rec, static_cast<int>(c), nulls[c][j] ? o.null : (scratch = o.column->make(numbers[c][j])));
          continue;
        }
        const int32_t row = tuples[(first + j) * n + o.source];
        t.put(rec, static_cast<int>(c), row < 0 ? o.null : o.column->at(row, scratch));
      }
      t.append(rec);
    }
  }
  return static_cast<uint32_t>(count);
}

namespace {

// One join step's table: the new table's rows hashed on their side of the step's equalities (read with no
// row of the other tables), and the lookup of the other side's key in a combined row.
class JoinTable {
 public:
  // `firstOnce`: each row of the first table reaches the join once, so a key of its columns is looked up
  // each time rather than kept for its row.
  JoinTable(const Query& q, const Step& st, size_t k, Frame& frame, Runtime& rt, bool firstOnce = false);
  JoinTable(const JoinTable&) = delete;
  JoinTable& operator=(const JoinTable&) = delete;

  // The first of the new table's rows that the key of the combined row `t` matches, or -1. A probe key of
  // one earlier table's columns is looked up once for each of that table's rows (and once for no row).
  int32_t find(const int32_t* t) {
    int32_t* known = memo_.slot(t);
    if (!known) return lookup(t);
    if (*known == RowMemo::kUnknown) *known = lookup(t);
    return *known;
  }
  // find() for `count` combined rows of `n` tables each, one after the other from `rows`, into `heads`.
  void findAll(const int32_t* rows, size_t count, size_t n, int32_t* heads);
  // The row after `r` of the new table with the same key, or -1.
  int32_t after(int32_t r) const { return unique_ ? -1 : next_[static_cast<size_t>(r)]; }
  // Looks up the key of every row of the probe's table at once, in the table's order (reading the keys in
  // place), for a join that reaches most of them.
  void memoizeAll();
  // The earlier table whose row alone decides the probe key, or -1.
  int probeSource() const noexcept { return probeSource_; }
  int32_t probeRows() const noexcept { return probeRows_; }

 private:
  int32_t lookup(const int32_t* t);
  Frame& frame_;
  Runtime& rt_;
  KeyReader buildKey_, probeKey_;
  bool numbers_;  // numbers on both sides: matched by value in a table of plain numbers
  NumberKeyTable numberKeys_;
  TextRead buildText_, probeText_;  // one text column on both sides: matched on the texts' bytes
  bool texts_;
  TextKeyTable textKeys_;
  std::optional<KeyTable> keys_;
  std::vector<int32_t> first_, next_;
  bool unique_ = true;  // no key of the new table's rows repeats: no row follows another in next_
  int probeSource_;
  int32_t probeRows_;
  RowMemo memo_;
  std::vector<int32_t> scratch_;
};

JoinTable::JoinTable(const Query& q, const Step& st, size_t k, Frame& frame, Runtime& rt, bool firstOnce)
    : frame_(frame),
      rt_(rt),
      buildKey_(q, st.keys, [](const JoinKey& j) { return j.build.get(); }),
      probeKey_(q, st.keys, [](const JoinKey& j) { return j.probe.get(); }),
      numbers_(buildKey_.numberColumn() && probeKey_.numberColumn()),
      buildText_(st.keys.size() == 1 ? textRead(q, st.keys[0].build.get()) : TextRead{}),
      probeText_(st.keys.size() == 1 ? textRead(q, st.keys[0].probe.get()) : TextRead{}),
      texts_(buildText_.column && probeText_.column),
      probeSource_(st.keys.empty() ? -1 : probeKey_.onlySource()),
      probeRows_(probeSource_ >= 0 ? q.sources()[static_cast<size_t>(probeSource_)]->rows : 0),
      memo_(firstOnce && probeSource_ == 0 ? -1 : probeSource_, probeRows_),
      scratch_(q.sources().size(), -1) {
  if (st.keys.empty()) return;
  const int32_t rows = q.sources()[k]->rows;
  const int32_t* saved = frame_.tuple;
  keys_.emplace(st.keys.size());
  next_.assign(static_cast<size_t>(rows), -1);
  std::vector<int32_t> last;
  frame_.tuple = scratch_.data();
  if (numbers_) {  // the keys first, to see whether they can be placed by value
    std::vector<double> all;
    all.reserve(static_cast<size_t>(rows));
    double d;
    for (int32_t r = 0; r < rows; ++r)
      if (scratch_[k] = r, buildKey_.readNumber(scratch_.data(), d)) all.push_back(d);
    numberKeys_.prepare(all);
  }
  if (texts_) textKeys_.reserve(static_cast<size_t>(rows));
  for (int32_t r = 0; r < rows; ++r) {
    scratch_[k] = r;
    frame_.tuple = scratch_.data();
    bool added;
    int32_t g;
    if (numbers_) {
      double d;
      if (!buildKey_.readNumber(scratch_.data(), d)) continue;
      g = numberKeys_.findOrAdd(d, added);
    } else if (texts_) {
      std::string_view text;
      if (!buildText_.text(scratch_.data(), text)) continue;
      g = textKeys_.findOrAdd(text, added);
    } else {
      bool null = false;
      const Value* key = buildKey_.read(rt_, null);
      if (null) continue;
      g = keys_->findOrAdd(key, added);
    }
    if (added) {
      first_.push_back(r), last.push_back(r);
    } else {
      unique_ = false;
      next_[static_cast<size_t>(last[static_cast<size_t>(g)])] = r, last[static_cast<size_t>(g)] = r;
    }
  }
  if (numbers_) numberKeys_.seal(), numberKeys_.renumber(first_);  // a key finds its first row
  if (texts_) textKeys_.renumber(first_);
  scratch_[k] = -1;
  frame_.tuple = saved;
}

int32_t JoinTable::lookup(const int32_t* t) {
  if (texts_) {
    std::string_view text;
    return probeText_.text(t, text) ? textKeys_.find(text) : -1;
  }
  frame_.tuple = t;
  if (numbers_) {
    double d;
    return probeKey_.readNumber(t, d) ? numberKeys_.find(d) : -1;
  }
  bool null = false;
  const Value* key = probeKey_.read(rt_, null);
  const int32_t g = null ? -1 : keys_->find(key);
  return g < 0 ? -1 : first_[static_cast<size_t>(g)];
}

void JoinTable::findAll(const int32_t* rows, size_t count, size_t n, int32_t* heads) {
  if (memo_.source() >= 0) {  // what is known for the rows first, then the keys not yet looked up, in order
    const auto p = static_cast<size_t>(memo_.source());
    for (size_t i = 0; i < count; ++i) heads[i] = *memo_.row(rows[i * n + p]);
    for (size_t i = 0; i < count; ++i)
      if (heads[i] == RowMemo::kUnknown) heads[i] = find(&rows[i * n]);
    return;
  }
  if (const PlainRead& plain = probeKey_.plain(); numbers_ && plain.column) {
    double d;
    for (size_t i = 0; i < count; ++i) heads[i] = plain.number(&rows[i * n], d) ? numberKeys_.find(d) : -1;
    return;
  }
  for (size_t i = 0; i < count; ++i) heads[i] = find(&rows[i * n]);
}

void JoinTable::memoizeAll() {
  const auto p = static_cast<size_t>(probeSource_);
  for (int32_t r = 0; r < probeRows_; ++r) {
    scratch_[p] = r;
    *memo_.row(r) = lookup(scratch_.data());
  }
  scratch_[p] = -1;
}

// Joins the rows combined so far (`n` tables each, table k and those after it without a row) to table k
// by keys alone: each goes on with every row its key finds, or (`outer`, a left join) with none when it
// finds none; asks for Esc every few rows. `out` gets the new rows.
void joinByKeys(JoinTable& join, const std::vector<int32_t>& in, std::vector<int32_t>& out, size_t n, size_t k,
                bool outer) {
  const size_t count = in.size() / n;
  constexpr size_t kStep = 16, kChunk = 256;
  int32_t heads[kChunk];  // the first row each key finds, for a chunk of rows at a time
  if (out.size() < in.size()) out.resize(in.size());  // most joins on a key find about one row for each
  size_t at = 0;
  for (size_t first = 0; first < count; first += kChunk) {
    const size_t m = std::min(kChunk, count - first);
    join.findAll(&in[first * n], m, n, heads);
    for (size_t j = 0; j < m; ++j) {
      const size_t i = first + j;
      if (i % kStep == 0) betweenRows(static_cast<unsigned>(std::min(kStep, count - i)));
      const int32_t* row = &in[i * n];
      int32_t r = heads[j];
      if (r < 0 && !outer) continue;
      for (;;) {
        if (at + n > out.size()) out.resize(std::max(2 * out.size(), at + n));
        int32_t* o = out.data() + at;
        copyRow(row, n, o);
        o[k] = r;
        at += n;
        if (r < 0 || (r = join.after(r)) < 0) break;
      }
    }
  }
  out.resize(at);
}

// Hands the combined rows of joins that their keys alone decide (each probe key one earlier table's
// columns) to `each(rows, count)`, each as a row number per table (-1 where a left join found no row), in the
// order that joining one table after the other makes them, without keeping them all: the first table's rows
// are joined a small batch at a time.
template <class Each>
void combineRows(const Query& q, const std::vector<Step>& steps, Frame& frame, Runtime& rt, Each& each) {
  const auto& sources = q.sources();
  const size_t n = sources.size();
  std::vector<std::unique_ptr<JoinTable>> joins(n);
  for (size_t k = 1; k < n; ++k) {
    joins[k] = std::make_unique<JoinTable>(q, steps[k], k, frame, rt, true);
    // A table that the rows of the first table mostly reach has its keys looked up in its own order.
    if (joins[k]->probeSource() > 0 && joins[k]->probeRows() <= sources[0]->rows) joins[k]->memoizeAll();
  }
  constexpr int32_t kBatch = 64;
  std::vector<int32_t> in, out;
  const int32_t rows = sources[0]->rows;
  for (int32_t first = 0; first < rows; first += kBatch) {
    const auto m = static_cast<size_t>(std::min(kBatch, rows - first));
    in.assign(m * n, -1);
    for (size_t i = 0; i < m; ++i) in[i * n] = first + static_cast<int32_t>(i);
    for (size_t k = 1; k < n; ++k) {
      joinByKeys(*joins[k], in, out, n, k, steps[k].kind == JoinKind::Left);
      in.swap(out);
    }
    each(in.data(), in.size() / n);
  }
}

}  // namespace

Rows Query::execute(const Frame* outer, std::vector<int32_t>* direct) const {
  const Impl& im = *impl_;
  Runtime& rt = current();
  size_t n = std::max<size_t>(sources_.size(), 1);  // a block without tables has one empty row
  std::vector<int32_t> tuples;
  std::vector<int32_t> scratch(n, -1);
  Frame frame{this, scratch.data(), nullptr, outer};
  FrameScope scope(&frame);

  // A grouping over joins that their keys alone decide, each probe key one earlier table's columns, keeps
  // no combined rows: each row of the first table is followed through the joins' lookups to the rows it
  // makes, which go to their groups as they come.
  bool streamed = im.grouped && !direct && im.finalFilter.empty() && !sources_.empty();
  for (size_t k = 1; k < sources_.size() && streamed; ++k) {
    const Step& st = im.steps[k];
    streamed = !st.keys.empty() && st.conds.empty() &&
               (st.kind == JoinKind::Inner || st.kind == JoinKind::Comma || st.kind == JoinKind::Left) &&
               KeyReader(*this, st.keys, [](const JoinKey& j) { return j.probe.get(); }).onlySource() >= 0;
  }

  if (sources_.empty()) tuples.push_back(-1);
  if (!sources_.empty() && !streamed) {  // the first table's rows, no other table's yet
    tuples.assign(static_cast<size_t>(sources_[0]->rows) * n, -1);
    for (int32_t r = 0; r < sources_[0]->rows; ++r) tuples[static_cast<size_t>(r) * n] = r;
  }

  // Each further table joins the rows combined so far.
  for (size_t k = 1; k < sources_.size() && !streamed; ++k) {
    const Step& st = im.steps[k];
    const Source& src = *sources_[k];
    std::vector<int32_t> out;
    std::vector<char> matched(st.kind == JoinKind::Right || st.kind == JoinKind::Full ? src.rows : 0, 0);
    auto passes = [&](const int32_t* t) {
      frame.tuple = t;
      for (const auto& c : st.conds)
        if (!test(c->eval(rt))) return false;
      return true;
    };
    const size_t nk = st.keys.size();
    JoinTable join(*this, st, k, frame, rt);
    // Where the combined rows outnumber the rows of the probe's table, its keys are looked up in the
    // table's own order rather than as the combined rows reach them.
    if (join.probeSource() >= 0 && tuples.size() / n >= static_cast<size_t>(join.probeRows())) join.memoizeAll();
    std::vector<int32_t> t(n);
    size_t count = tuples.size() / n;
    if (nk && st.conds.empty() && matched.empty()) {
      joinByKeys(join, tuples, out, n, k, st.kind == JoinKind::Left || st.kind == JoinKind::Full);
      tuples.swap(out);
      continue;
    }
    for (size_t i = 0; i < count; ++i) {
      betweenRows();
      std::copy_n(&tuples[i * n], n, t.begin());
      bool any = false;
      auto consider = [&](int32_t r) {
        t[k] = r;
        if (!passes(t.data())) return;
        any = true;
        if (!matched.empty()) matched[static_cast<size_t>(r)] = 1;
        out.insert(out.end(), t.begin(), t.end());
      };
      if (nk) {
        for (int32_t r = join.find(t.data()); r >= 0; r = join.after(r)) consider(r);
      } else {
        for (int32_t r = 0; r < src.rows; ++r) consider(r);
      }
      if (!any && (st.kind == JoinKind::Left || st.kind == JoinKind::Full)) {
        t[k] = -1;
        out.insert(out.end(), t.begin(), t.end());
      }
    }
    for (size_t r = 0; r < matched.size(); ++r) {
      if (matched[r]) continue;
      std::fill(t.begin(), t.end(), -1);
      t[k] = static_cast<int32_t>(r);
      out.insert(out.end(), t.begin(), t.end());
    }
    tuples.swap(out);
  }

  // A block whose rows come out as they are made can stop at its cap.
  const bool cuttable = cap_ > 0 && !im.grouped && !im.s->distinct && im.s->top < 0 && (!im.ordered || im.order.empty());
  // Conditions on whole rows.
  if (!im.finalFilter.empty()) {
    size_t kept = 0, count = tuples.size() / n;
    for (size_t i = 0; i < count && !(cuttable && kept >= cap_); ++i) {
      betweenRows();
      frame.tuple = &tuples[i * n];
      bool ok = true;
      for (const auto& c : im.finalFilter)
        if (!test(c->eval(rt))) {
          ok = false;
          break;
        }
      if (ok) std::copy_n(&tuples[i * n], n, &tuples[kept++ * n]);
    }
    tuples.resize(kept * n);
  }

  if (direct) {  // the result stays rows of the tables: sorted on their columns, cut to the cap
    sortTuples(tuples);
    if (cap_ > 0 && tuples.size() / n > cap_) tuples.resize(cap_ * n);
    *direct = std::move(tuples);
    return {};
  }

  Rows rows;
  auto project = [&](const int32_t* t, const Value* aggs) {
    frame.tuple = t;
    frame.aggs = aggs;
    std::vector<Value> row;
    row.reserve(im.items.size());
    for (const auto& it : im.items) row.push_back(it->eval(rt));
    rows.push_back(std::move(row));
  };
  size_t count = tuples.size() / n;
  if (cuttable) count = std::min(count, cap_);
  if (!im.grouped) {
    rows.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      betweenRows();
      project(&tuples[i * n], nullptr);
    }
  } else {
    // Hash grouping; each group keeps its last row for the columns outside aggregates.
    struct Acc {
      double sum = 0;
      int64_t scaled = 0;
      int64_t count = 0;
      int decimals = 0;
      Type type = Type::Number;
      Value best;
    };
    size_t ng = im.groupKeys.size(), na = im.aggs.size();
    KeyTable groups(ng);
    std::vector<int32_t> last;  // each group's last row: the row of each table
    std::vector<Acc> acc;
    std::vector<std::optional<KeyTable>> seen(na);
    KeyReader groupKey(*this, im.groupKeys, [](const expr::NodePtr& e) { return e.get(); });
    // A grouping on one table's columns is looked up once for each of its rows.
    const int groupSource = groupKey.onlySource();
    RowMemo memo(groupSource, groupSource >= 0 ? sources_[static_cast<size_t>(groupSource)]->rows : 0);
    // Aggregates of a column read it in place; a sum or average of plain numbers adds the doubles, with
    // the decimals their values have.
    std::vector<const ColumnNode*> argColumns(na);
    std::vector<PlainRead> plainSum(na);
    std::vector<int> sumDecimals(na, 0);
    for (size_t a = 0; a < na; ++a) {
      const AggSpec& sp = im.aggs[a];
      argColumns[a] = dynamic_cast<const ColumnNode*>(sp.arg.get());
      const PlainRead plain = plainRead(*this, sp.arg.get());
      const Value* v = plain.column ? &plain.column->prototype() : nullptr;
      if (v && v->type() != Type::Date && !sp.distinct && (sp.kind == AggKind::Sum || sp.kind == AggKind::Avg)) {
        plainSum[a] = plain;
        sumDecimals[a] = v->type() == Type::Integer ? 0 : std::max(0, v->decimals());
      }
    }
    Value pair[2], scratchValue;
    // The group of the combined row `t`, added when it is new.
    auto groupOf = [&](const int32_t* t) {
      frame.tuple = t;
      int32_t* known = memo.slot(t);
      int32_t g = known ? *known : RowMemo::kUnknown;
      if (g == RowMemo::kUnknown) {
        bool anyNull, added;
        const Value* key = groupKey.read(rt, anyNull);
        g = groups.findOrAdd(key, added);
        if (added) last.resize(last.size() + n), acc.resize(acc.size() + na);
        if (known) *known = g;
      }
      return g;
    };
    // Adds the value of aggregate `a` of the current combined row to group g: an aggregate with an argument
    // that is not a sum of plain numbers (those, and COUNT(*), are added a batch at a time below).
    auto addValue = [&](int32_t g, size_t a) {
      const AggSpec& sp = im.aggs[a];
      Acc& c = acc[static_cast<size_t>(g) * na + a];
      const Value& v = argColumns[a] ? argColumns[a]->peek() : (scratchValue = sp.arg->eval(rt));
      if (v.isNull()) return;
      if (sp.distinct) {
        if (!seen[a]) seen[a].emplace(2);
        pair[0] = Value::integer(g);
        pair[1] = v;
        bool fresh;
        seen[a]->findOrAdd(pair, fresh);
        if (!fresh) return;
      }
      ++c.count;
      switch (sp.kind) {
        case AggKind::Count: break;
        case AggKind::Sum:
        case AggKind::Avg:
          if (!v.isNumeric()) throw Error(err::DataTypeMismatch);
          c.type = v.type() == Type::Currency ? Type::Currency : Type::Number;
          if (v.type() == Type::Currency) c.scaled += v.currencyScaled();
          c.sum += v.asNumber();
          c.decimals = std::max(c.decimals, v.type() == Type::Integer ? 0 : std::max(0, v.decimals()));
          break;
        case AggKind::Min:
        case AggKind::Max:
          if (c.count == 1) {
            c.best = v;
          } else {
            int cmp = compareValues(v, c.best, TextMatch::Padded);
            if (sp.kind == AggKind::Min ? cmp < 0 : cmp > 0) c.best = v;
          }
          break;
      }
    };
    // COUNT(*) and sums of plain numbers read nothing but columns, so they are added a batch of rows at a
    // time, one aggregate after the other; the others are evaluated row by row, in order.
    std::vector<size_t> columnwise, general;
    for (size_t a = 0; a < na; ++a) (!im.aggs[a].arg || plainSum[a].column ? columnwise : general).push_back(a);
    // A grouping on one table's columns reads no more than columns either: the groups of a batch are found
    // first. Otherwise each row's group is found just before its other aggregates are evaluated.
    const bool rowByRow = groupSource < 0 && !general.empty();
    std::vector<int32_t> gs;
    std::vector<double> numbers;
    std::vector<int32_t> present;  // not chars, which the compiler must take to alias everything
    auto addRows = [&](const int32_t* rows, size_t count) {
      gs.resize(count), numbers.resize(count), present.resize(count);
      if (groupSource >= 0) {
        for (size_t i = 0; i < count; ++i) gs[i] = *memo.row(rows[i * n + static_cast<size_t>(groupSource)]);
        for (size_t i = 0; i < count; ++i)
          if (gs[i] == RowMemo::kUnknown) gs[i] = groupOf(&rows[i * n]);
      }
      for (size_t i = 0; i < count; ++i) {
        const int32_t* t = &rows[i * n];
        if (groupSource < 0) gs[i] = groupOf(t);
        copyRow(t, n, &last[static_cast<size_t>(gs[i]) * n]);
        if (!rowByRow) continue;
        for (size_t a : general) addValue(gs[i], a);
      }
      for (size_t a : columnwise) {
        if (!im.aggs[a].arg) {
          for (size_t i = 0; i < count; ++i) ++acc[static_cast<size_t>(gs[i]) * na + a].count;
          continue;
        }
        const PlainRead& read = plainSum[a];
        for (size_t i = 0; i < count; ++i) present[i] = read.number(&rows[i * n], numbers[i]);  // gathered first
        for (size_t i = 0; i < count; ++i) {
          if (!present[i]) continue;
          const double d = numbers[i];
          Acc& c = acc[static_cast<size_t>(gs[i]) * na + a];  // its type stays Number
          ++c.count;
          c.sum += d;
          c.decimals = std::max(c.decimals, sumDecimals[a]);
        }
      }
      if (rowByRow || general.empty()) return;
      for (size_t i = 0; i < count; ++i) {
        const int32_t* t = &rows[i * n];
        frame.tuple = t;
        for (size_t a : general) addValue(gs[i], a);
      }
    };
    if (streamed) {
      combineRows(*this, im.steps, frame, rt, addRows);
    } else {
      constexpr size_t kBatch = 256;
      for (size_t i = 0; i < count; i += kBatch) addRows(&tuples[i * n], std::min(kBatch, count - i));
    }
    const bool none = groups.size() == 0 && ng == 0;  // aggregates over no rows: one row
    if (none) acc.resize(na);
    std::vector<int32_t> noRow(n, -1);
    std::vector<Value> vals(na);
    for (size_t g = 0; g < (none ? 1 : groups.size()); ++g) {
      for (size_t a = 0; a < na; ++a) {
        const Acc& c = acc[g * na + a];
        switch (im.aggs[a].kind) {
          case AggKind::Count: vals[a] = Value::number(static_cast<double>(c.count), 10, 0); break;
          case AggKind::Sum:
            vals[a] = c.count == 0                  ? Value::null(Type::Number)
                      : c.type == Type::Currency ? Value::currency(c.scaled)
                                                 : Value::number(c.sum, -1, c.decimals);
            break;
          case AggKind::Avg:
            vals[a] = c.count == 0 ? Value::null(Type::Number)
                                   : c.type == Type::Currency
                                         ? Value::currencyFrom(c.sum / static_cast<double>(c.count))
                                         : Value::number(c.sum / static_cast<double>(c.count), -1,
                                                         std::min(18, c.decimals + 4));
            break;
          case AggKind::Min:
          case AggKind::Max: vals[a] = c.count == 0 ? Value::null(Type::Number) : c.best; break;
        }
      }
      const int32_t* t = none ? noRow.data() : &last[g * n];
      if (im.having) {
        frame.tuple = t;
        frame.aggs = vals.data();
        if (!test(im.having->eval(rt))) continue;
      }
      project(t, vals.data());
    }
  }

  if (im.s->distinct) distinctRows(rows, visible_);
  if (im.ordered) {
    sortRows(rows, im.order);
    if (im.s->top >= 0) topRows(rows, im.s->top, im.s->percent, im.s->withTies, im.order);
  }
  if (cap_ > 0 && rows.size() > cap_) rows.resize(cap_);
  if (im.items.size() > visible_)
    for (auto& r : rows) r.resize(visible_);
  return rows;
}

std::vector<ResultColumn> Query::columns(const Rows& rows) const {
  const Impl& im = *impl_;
  std::vector<ResultColumn> out;
  std::vector<std::string> names;
  for (size_t i = 0; i < visible_; ++i) {
    const ColumnInfo& c = im.infos[i];
    FieldDef d = c.known ? c.def : inferColumn(c.name, rows, i);
    if (c.known)
      for (const auto& r : rows) d.nullable = d.nullable || r[i].isNull();
    out.push_back(ResultColumn{c.name, d.type, d.width, d.decimals, d.nullable});
    names.push_back(c.name);
  }
  // Clashing names: each takes a suffix _A, _B, ... in the order the columns stand.
  for (size_t i = 0; i < out.size(); ++i) {
    size_t same = static_cast<size_t>(std::count(names.begin(), names.end(), names[i]));
    if (same < 2) continue;
    size_t nth = static_cast<size_t>(std::count(names.begin(), names.begin() + static_cast<long>(i), names[i]));
    std::string base = names[i].substr(0, 8);
    out[i].name = base + "_" + static_cast<char>('A' + std::min<size_t>(nth, 25));
  }
  return out;
}

FieldDef inferColumn(const std::string& name, const Rows& rows, size_t col) {
  FieldDef d;
  d.name = name;
  const Value* first = nullptr;
  for (const auto& r : rows) {
    if (r[col].isNull()) d.nullable = true;
    else if (!first) first = &r[col];
  }
  Type t = first ? first->type() : rows.empty() ? Type::Logical : rows[0][col].type();
  if (t == Type::Undefined) t = Type::Logical;
  d.type = static_cast<char>(t);
  const int setDecimals = current().sets().decimals;
  switch (t) {
    case Type::Text: {
      size_t w = 1;
      for (const auto& r : rows) {
        if (r[col].isNull() || !r[col].isText()) continue;
        const std::string& s = r[col].asString();
        size_t chars = 0;
        for (char c : s) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        w = std::max(w, chars);
      }
      if (w > 254) d.type = 'M', d.width = 4;
      else d.width = static_cast<int>(w);
      break;
    }
    case Type::Number:
    case Type::Float: {
      int dec = 0, digits = 1;
      bool neg = false;
      for (const auto& r : rows) {
        const Value& v = r[col];
        if (v.isNull() || !v.isNumeric()) continue;
        double x = v.asNumber();
        int vd = v.decimals() >= 0 ? v.decimals() : (x == std::floor(x) ? 0 : setDecimals);
        dec = std::max(dec, vd);
        neg = neg || x < 0;
        double a = std::fabs(x);
        int intDigits = a < 1 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
        digits = std::max({digits, intDigits, v.width() > 0 ? v.width() - (vd ? vd + 1 : 0) : 0});
      }
      dec = std::min(dec, 18);
      d.decimals = dec;
      d.width = std::min(20, std::max(digits + (neg ? 1 : 0) + (dec ? dec + 1 : 0), 1));
      if (d.width <= dec + 1) d.width = std::min(20, dec + 2);
      break;
    }
    case Type::Integer: d.width = 4; break;
    case Type::Currency: d.width = 8, d.decimals = 4; break;
    case Type::Double:
      d.width = 8;
      for (const auto& r : rows)
        if (!r[col].isNull()) d.decimals = std::max(d.decimals, std::max(0, static_cast<int>(r[col].decimals())));
      break;
    case Type::Date:
    case Type::DateTime: d.width = 8; break;
    case Type::Logical: d.width = 1; break;
    case Type::Memo:
    case Type::Blob: d.width = 4; break;
    default: throw Error(err::DataTypeMismatch);
  }
  return d;
}

namespace {
// The comparison of the sort: nulls first, text by the collation.
int sortCompare(const Value& a, const Value& b, bool machine) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
  if (!machine && a.isText() && b.isText())
    return compareText(chars::upper(a.asString()), chars::upper(b.asString()), TextMatch::Padded);
  return compareValues(a, b, TextMatch::Padded);
}
bool machineCollation() { return chars::upper(current().sets().collate) == "MACHINE"; }
}  // namespace

namespace {

// A sort key's values as numbers that order as sortCompare() orders the values: for texts their ranks in
// the collation's order (texts it finds equal share a rank), days for dates, the numbers for numbers, 0
// and 1 for logicals. False for a column of mixed kinds or of other types: its values are compared then.
template <class At>
bool rankColumn(size_t n, const At& at, bool machine, std::vector<double>& out, std::vector<char>& nulls) {
  enum class Kind { None, Text, Number, Date, Logical } kind = Kind::None;
  for (size_t r = 0; r < n; ++r) {
    const Value& v = at(r);
    if (v.isNull()) continue;
    const Kind k = v.isText()                                       ? Kind::Text
                   : v.type() == Type::Date                         ? Kind::Date
                   : v.type() == Type::Logical                      ? Kind::Logical
                   : v.isNumeric() && v.type() != Type::Currency    ? Kind::Number
                                                                    : Kind::None;
    if (k == Kind::None || (kind != Kind::None && k != kind)) return false;
    kind = k;
  }
  out.assign(n, 0);
  nulls.assign(n, 0);
  std::unordered_map<std::string_view, uint32_t> ids;  // each distinct text once
  std::vector<std::string_view> texts;
  std::vector<uint32_t> idOf(kind == Kind::Text ? n : 0);
  for (size_t r = 0; r < n; ++r) {
    const Value& v = at(r);
    if (v.isNull()) {
      nulls[r] = 1;
      continue;
    }
    switch (kind) {
      case Kind::Text: {
        auto [at, added] = ids.try_emplace(v.asString(), static_cast<uint32_t>(texts.size()));
        if (added) texts.push_back(v.asString());
        idOf[r] = at->second;
        break;
      }
      case Kind::Date: out[r] = v.julianDay(); break;
      case Kind::Logical: out[r] = v.asLogical() ? 1 : 0; break;
      default: out[r] = v.asNumber();
    }
  }
  if (kind != Kind::Text) return true;
  // The distinct texts in the collation's order; a text ranks after the one before it unless equal to it.
  std::vector<std::string> keys(texts.size());
  for (size_t t = 0; t < texts.size(); ++t) keys[t] = machine ? std::string(texts[t]) : chars::upper(texts[t]);
  std::vector<uint32_t> byOrder(texts.size());
  std::iota(byOrder.begin(), byOrder.end(), 0u);
  std::sort(byOrder.begin(), byOrder.end(),
            [&](uint32_t a, uint32_t b) { return compareText(keys[a], keys[b], TextMatch::Padded) < 0; });
  std::vector<double> rank(texts.size());
  for (size_t i = 0; i < byOrder.size(); ++i) {
    const bool same = i > 0 && compareText(keys[byOrder[i - 1]], keys[byOrder[i]], TextMatch::Padded) == 0;
    rank[byOrder[i]] = i == 0 ? 0 : rank[byOrder[i - 1]] + (same ? 0 : 1);
  }
  for (size_t r = 0; r < n; ++r)
    if (!nulls[r]) out[r] = rank[idOf[r]];
  return true;
}

// One sort key's values as ranks (where rankColumn() could make them), and whether it sorts descending.
struct SortKey {
  std::vector<double> ranks;
  std::vector<char> nulls;
  bool ranked = false;
  bool desc = false;
};

// The order of `n` rows sorted stably on `keys`; `compare(k, x, y)` compares rows x and y on a key that has
// no ranks.
// Where every key is ranked and the keys' distinct values (with null) fit in 64 bits together, each row
// gets one number that orders as its keys do: null first, then each distinct value by its place, the
// places turned round for a descending key. The sort then compares one number, and a row's position
// decides between equal keys, as a stable sort keeps them. False otherwise.
bool packedOrder(size_t n, const std::vector<SortKey>& keys, std::vector<uint32_t>& order) {
  // Per key: the lowest value and the number of places when the values are whole numbers of a range not
  // much wider than the rows (texts' ranks, days, most numbers that count), else its distinct values.
  struct Places {
    bool byValue = false;
    double low = 0;
    size_t count = 0;  // places for values, null's not counted
    std::vector<double> distinct;
  };
  std::vector<Places> places(keys.size());
  int bits = 0;
  for (size_t k = 0; k < keys.size(); ++k) {
    const SortKey& key = keys[k];
    if (!key.ranked) return false;
    Places& p = places[k];
    double low = INFINITY, high = -INFINITY;
    bool whole = true;
    for (size_t r = 0; r < n; ++r) {
      if (key.nulls[r]) continue;
      const double x = key.ranks[r];
      if (std::isnan(x)) return false;
      low = std::min(low, x), high = std::max(high, x);
      whole = whole && x == std::floor(x);
    }
    if (!(low <= high)) {
      p.byValue = true;  // nulls only
    } else if (whole && high - low < 4.0 * static_cast<double>(n) + 16) {
      p.byValue = true, p.low = low, p.count = static_cast<size_t>(high - low) + 1;
    } else {
      for (size_t r = 0; r < n; ++r)
        if (!key.nulls[r]) p.distinct.push_back(key.ranks[r]);
      std::sort(p.distinct.begin(), p.distinct.end());
      p.distinct.erase(std::unique(p.distinct.begin(), p.distinct.end()), p.distinct.end());
      p.count = p.distinct.size();
    }
    bits += std::bit_width(p.count);  // the places 0 (null) to count
    if (bits > 64) return false;
  }
  std::vector<std::pair<uint64_t, uint32_t>> packed(n);
  for (size_t r = 0; r < n; ++r) packed[r] = {0, static_cast<uint32_t>(r)};
  for (size_t k = 0; k < keys.size(); ++k) {
    const SortKey& key = keys[k];
    const Places& p = places[k];
    const int width = std::bit_width(p.count);
    for (size_t r = 0; r < n; ++r) {
      uint64_t place = 0;
      if (!key.nulls[r])
        place = 1 + (p.byValue ? static_cast<uint64_t>(key.ranks[r] - p.low)
                               : static_cast<uint64_t>(std::lower_bound(p.distinct.begin(), p.distinct.end(), key.ranks[r]) -
                                                       p.distinct.begin()));
      if (key.desc) place = p.count - place;
      packed[r].first = (packed[r].first << width) | place;
    }
  }
  std::sort(packed.begin(), packed.end());
  order.resize(n);
  for (size_t r = 0; r < n; ++r) order[r] = packed[r].second;
  return true;
}

template <class Compare>
std::vector<uint32_t> sortedOrder(size_t n, const std::vector<SortKey>& keys, const Compare& compare) {
  std::vector<uint32_t> order;
  if (packedOrder(n, keys, order)) return order;
  order.resize(n);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
    for (size_t k = 0; k < keys.size(); ++k) {
      const SortKey& key = keys[k];
      int c;
      if (key.ranked) {
        const bool nx = key.nulls[x], ny = key.nulls[y];
        const double a = key.ranks[x], b = key.ranks[y];
        c = nx || ny ? (nx == ny ? 0 : nx ? -1 : 1) : a < b ? -1 : a > b ? 1 : 0;
      } else {
        c = compare(k, x, y);
      }
      if (c != 0) return key.desc ? c > 0 : c < 0;
    }
    return false;
  });
  return order;
}

}  // namespace

void sortRows(Rows& rows, const std::vector<std::pair<size_t, bool>>& keys) {
  if (keys.empty() || rows.size() < 2) return;
  const bool machine = machineCollation();
  // Each key's values as numbers where its column allows it, so that comparisons read no values.
  std::vector<SortKey> sortKeys(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) {
    const size_t col = keys[k].first;
    SortKey& key = sortKeys[k];
    key.desc = keys[k].second;
    key.ranked = rankColumn(rows.size(), [&](size_t r) -> const Value& { return rows[r][col]; }, machine, key.ranks, key.nulls);
  }
  // The rows' order is sorted (stably, so rows with equal keys keep theirs), then the rows are moved once.
  const std::vector<uint32_t> order = sortedOrder(rows.size(), sortKeys, [&](size_t k, uint32_t x, uint32_t y) {
    return sortCompare(rows[x][keys[k].first], rows[y][keys[k].first], machine);
  });
  Rows sorted;
  sorted.reserve(rows.size());
  for (uint32_t r : order) sorted.push_back(std::move(rows[r]));
  rows.swap(sorted);
}

void Query::sortTuples(std::vector<int32_t>& tuples) const {
  const Impl& im = *impl_;
  const size_t n = sources_.size(), count = tuples.size() / n;
  if (im.order.empty() || count < 2) return;
  const bool machine = machineCollation();
  // A key's value on result row r: its column's, or null where an outer join found no row of its table.
  struct Reader {
    const Column* column;
    size_t source;
    Value null;
    mutable Value scratch;
  };
  std::vector<Reader> readers;
  std::vector<SortKey> keys(im.order.size());
  for (size_t k = 0; k < im.order.size(); ++k) {
    const auto& c = static_cast<const ColumnNode&>(*im.items[im.order[k].first]);
    const auto source = static_cast<size_t>(c.source());
    const Column& column = sources_[source]->columns[static_cast<size_t>(c.slot())];
    readers.push_back(Reader{&column, source, Value::null(c.type()), {}});
    SortKey& key = keys[k];
    key.desc = im.order[k].second;
    if (column.plain()) {  // numbers and days are their own ranks
      key.ranks.assign(count, 0);
      key.nulls.assign(count, 0);
      for (size_t r = 0; r < count; ++r) {
        const int32_t row = tuples[r * n + source];
        if (row < 0 || column.isNull(row)) key.nulls[r] = 1;
        else key.ranks[r] = column.number(row);
      }
      key.ranked = true;
      continue;
    }
    const Reader& reader = readers.back();
    key.ranked = rankColumn(count, [&](size_t r) -> const Value& {
      const int32_t row = tuples[r * n + source];
      return row < 0 ? reader.null : column.at(row, reader.scratch);
    }, machine, key.ranks, key.nulls);
  }
  auto value = [&](size_t k, uint32_t r, Value& scratch) -> const Value& {
    const int32_t row = tuples[r * n + readers[k].source];
    return row < 0 ? readers[k].null : readers[k].column->at(row, scratch);
  };
  Value sx, sy;
  const std::vector<uint32_t> order = sortedOrder(count, keys, [&](size_t k, uint32_t x, uint32_t y) {
    return sortCompare(value(k, x, sx), value(k, y, sy), machine);
  });
  std::vector<int32_t> sorted(tuples.size());
  for (size_t i = 0; i < count; ++i) std::copy_n(&tuples[size_t{order[i]} * n], n, &sorted[i * n]);
  tuples.swap(sorted);
}

void distinctRows(Rows& rows, size_t width) {
  KeyTable seen(width);
  size_t kept = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    bool added;
    seen.findOrAdd(rows[i].data(), added);
    if (added) {
      if (kept != i) rows[kept] = std::move(rows[i]);
      ++kept;
    }
  }
  rows.resize(kept);
}

void topRows(Rows& rows, double top, bool percent, bool ties, const std::vector<std::pair<size_t, bool>>& keys) {
  double n = percent ? std::ceil(static_cast<double>(rows.size()) * top / 100.0) : top;
  if (n >= static_cast<double>(rows.size())) return;
  size_t keep = static_cast<size_t>(std::max(0.0, n));
  if (ties && keep > 0 && !keys.empty()) {
    const bool machine = machineCollation();
    const std::vector<Value>& last = rows[keep - 1];
    auto same = [&](const std::vector<Value>& r) {
      return std::all_of(keys.begin(), keys.end(),
                         [&](const auto& k) { return sortCompare(r[k.first], last[k.first], machine) == 0; });
    };
    while (keep < rows.size() && same(rows[keep])) ++keep;
  }
  rows.resize(keep);
}

}  // namespace rt::sql
