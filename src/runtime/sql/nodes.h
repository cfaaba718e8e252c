#pragma once
// Expression nodes that SQL adds to the language: table columns read from a block's rows, aggregate
// values of the current group, comparisons under SET ANSI, LIKE, IN, BETWEEN, IS NULL and sub-queries.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/expr/compare.h"
#include "runtime/expr/nodes.h"
#include "runtime/sql/keys.h"
#include "runtime/sql/query.h"

namespace rt::sql {

class ColumnNode : public expr::Node {
 public:
  ColumnNode(int level, int source, int slot, Type type)
      : level_(level), source_(source), slot_(slot), type_(type), null_(Value::null(type)) {}
  Value eval(Runtime&) override { return peek(); }
  // The value where the block keeps it, without a copy: valid until the block's rows change or this
  // column is read again. A null of the column's type where an outer join found no row.
  const Value& peek() const;
  // Whether the block keeps the column as plain doubles.
  bool plain() const;
  int level() const noexcept { return level_; }
  int source() const noexcept { return source_; }
  int slot() const noexcept { return slot_; }
  Type type() const noexcept { return type_; }

 private:
  const Column& column(int32_t& row) const;
  int level_, source_, slot_;
  Type type_;
  Value null_;
  mutable Value scratch_;
};

// The record the block's first table's current row was read from.
class RecnoNode : public expr::Node {
 public:
  Value eval(Runtime&) override {
    const Frame* f = currentFrame();
    return Value::number(f->query->sources()[0]->recnos[static_cast<size_t>(f->tuple[0])], 10, 0);
  }
};

class AggregateNode : public expr::Node {
 public:
  explicit AggregateNode(int slot) : slot_(slot) {}
  Value eval(Runtime&) override { return currentFrame()->aggs[slot_]; }

 private:
  int slot_;
};

class CompareNode : public expr::Node {
 public:
  CompareNode(expr::Op op, expr::NodePtr l, expr::NodePtr r, TextMatch rule)
      : op_(op), l_(std::move(l)), r_(std::move(r)), rule_(rule) {}
  Value eval(Runtime& rt) override;
  expr::Op op() const noexcept { return op_; }
  const expr::Node* left() const noexcept { return l_.get(); }
  const expr::Node* right() const noexcept { return r_.get(); }

 private:
  expr::Op op_;
  expr::NodePtr l_, r_;
  TextMatch rule_;
};

class LikeNode : public expr::Node {
 public:
  // `escape`, when given, answers the one character that makes the pattern's next character literal.
  LikeNode(expr::NodePtr v, expr::NodePtr pattern, bool negated, expr::NodePtr escape = nullptr)
      : v_(std::move(v)), p_(std::move(pattern)), e_(std::move(escape)), negated_(negated) {}
  Value eval(Runtime& rt) override;

  // A pattern read into its pieces: one character, any run of characters, or a character (its bytes)
  // that stands for itself.
  struct Piece {
    enum class Kind { One, Many, Char } kind;
    std::string text;
  };

 private:
  // Reads the pattern into pieces_, once for each pattern and escape; error 11 for an escape of more than
  // one character or a pattern that ends with the escape.
  void compilePattern(const std::string& pattern, const std::string& escape);

  expr::NodePtr v_, p_, e_;
  std::optional<std::vector<Piece>> pieces_;
  std::string pattern_, escape_;
  bool negated_;
};

// value [NOT] IN (list) and value [NOT] BETWEEN low AND high; value IS [NOT] NULL below.
class ListNode : public expr::Node {
 public:
  enum Kind { In, Between };
  ListNode(Kind kind, std::vector<expr::NodePtr> args, bool negated, TextMatch rule)
      : kind_(kind), args_(std::move(args)), negated_(negated), rule_(rule) {}
  Value eval(Runtime& rt) override;

 private:
  Value in(Runtime& rt);
  Value between(Runtime& rt);
  Kind kind_;
  std::vector<expr::NodePtr> args_;  // the value first
  bool negated_;
  TextMatch rule_;
};

class IsNullNode : public expr::Node {
 public:
  IsNullNode(expr::NodePtr v, bool negated) : v_(std::move(v)), negated_(negated) {}
  Value eval(Runtime& rt) override {
    Value v = v_->eval(rt);
    return Value::logical(v.isNull() != negated_);
  }

 private:
  expr::NodePtr v_;
  bool negated_;
};

// A sub-query: EXISTS, value [NOT] IN (SELECT ...), or (SELECT ...) as a value. A sub-query that reads no
// row of the enclosing block runs once; one that does runs again for each row.
class SubqueryNode : public expr::Node {
 public:
  enum Kind { Exists, In, Scalar };
  SubqueryNode(Kind kind, std::unique_ptr<Query> q, expr::NodePtr value, bool negated);
  ~SubqueryNode() override;
  Value eval(Runtime& rt) override;

 private:
  const Rows& rows();
  Kind kind_;
  std::unique_ptr<Query> q_;
  expr::NodePtr value_;
  bool negated_;
  bool cached_ = false;
  Rows rows_;
  std::optional<KeyTable> set_;
  bool setHasNull_ = false;
};

}  // namespace rt::sql
