/*
 * Evaluates the nodes SQL adds to an expression tree. Column reads find their row through the
 * active frame, so a frame with a tuple must be in place before such a tree runs; the other nodes
 * evaluate their children and combine the results. An unknown outcome is a logical null, kept
 * apart from false so that NOT forms do not turn it into a match. LIKE keeps its compiled pattern
 * and a sub-query its rows and value set between evaluations, so evaluating a node can change its
 * state.
 */
#include "runtime/sql/nodes.h"

#include "runtime/error.h"

namespace rt::sql {

const Column& ColumnNode::column(int32_t& row) const {
  const Frame* f = currentFrame();
  // level_ counts blocks outward: 0 stays in the block being evaluated, 2 follows outer twice. The
  // frame chain must be at least that long.
  for (int i = 0; i < level_; ++i) f = f->outer;
  row = f->tuple[source_];
  return f->query->sources()[static_cast<size_t>(source_)]->columns[static_cast<size_t>(slot_)];
}

const Value& ColumnNode::peek() const {
  int32_t row;
  const Column& c = column(row);
  // A negative row means an outer join found none, and it must be caught before at() uses it as an
  // index.
  if (row < 0) return null_;
  return c.at(row, scratch_);
}

bool ColumnNode::plain() const { return Column::plainType(static_cast<char>(type_)); }

Value CompareNode::eval(Runtime& rt) {
  Value a = l_->eval(rt);
  Value b = r_->eval(rt);
  // Both sides have been evaluated by now, so an error in the right operand surfaces even when the
  // left one is null.
  if (a.isNull() || b.isNull()) return Value::null(Type::Logical);
  if (op_ == expr::Op::Contained) return expr::applyComparison(op_, a, b);
    // `==` compares whole texts; the blanks that pad a field to its width do not count.
  int c = compareValues(a, b, op_ == expr::Op::ExactEq ? TextMatch::Padded : rule_);
  bool r = false;
  switch (op_) {
    case expr::Op::Eq:
    case expr::Op::ExactEq: r = c == 0; break;
    case expr::Op::Ne: r = c != 0; break;
    case expr::Op::Lt: r = c < 0; break;
    case expr::Op::Le: r = c <= 0; break;
    case expr::Op::Gt: r = c > 0; break;
    default: r = c >= 0; break;
  }
  return Value::logical(r);
}

namespace {

std::string_view rtrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The length in bytes of the UTF-8 character that starts at `i`.
size_t charLength(std::string_view s, size_t i) {
  // The first byte counts unseen, so even malformed text gives at least 1 and the loops that
  // advance by this length end.
  size_t n = 1;
  while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// % matches any run of characters, _ exactly one, every other piece itself; the text without its
// trailing blanks.
bool like(std::string_view s, const std::vector<LikeNode::Piece>& p) {
  using K = LikeNode::Piece::Kind;
  // On a mismatch the latest % takes one more character and matching resumes after it. For "abbc"
  // against a%bc, the % is empty at first, b matches but c meets the second b; starS moves from 1
  // to 2, and then b and c fit.
  size_t si = 0, pi = 0, starP = std::string_view::npos, starS = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi].kind == K::One) {
      ++pi;
      si += charLength(s, si);
    } else if (pi < p.size() && p[pi].kind == K::Many) {
      starP = ++pi;
      starS = si;
    } else if (pi < p.size() && s.compare(si, p[pi].text.size(), p[pi].text) == 0) {
      si += p[pi].text.size();
      ++pi;
    } else if (starP != std::string_view::npos) {
      pi = starP;
      starS += charLength(s, starS);
      si = starS;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi].kind == K::Many) ++pi;
  // The text is used up, so a piece still left here needs a character that is not there.
  return pi == p.size();
}

}  // namespace

void LikeNode::compilePattern(const std::string& pattern, const std::string& escape) {
  // pieces_ is tested first because an empty pattern equals the initial pattern_ and would
  // otherwise pass as already compiled.
  if (pieces_ && pattern == pattern_ && escape == escape_) return;
  // The escape is one character, or none at all.
  if (!escape.empty() && charLength(escape, 0) != escape.size()) throw Error(err::InvalidArgument);
  // Built aside, so that an error below leaves the previous pieces in step with pattern_ and
  // escape_.
  std::vector<Piece> pieces;
  for (size_t i = 0; i < pattern.size();) {
    size_t n = charLength(pattern, i);
    if (!escape.empty() && pattern.compare(i, n, escape) == 0) {
      // The escape makes the next character stand for itself; it cannot end the pattern.
      i += n;
      if (i >= pattern.size()) throw Error(err::InvalidArgument);
      n = charLength(pattern, i);
      pieces.push_back({Piece::Kind::Char, std::string(pattern, i, n)});
    } else if (pattern[i] == '_' || pattern[i] == '%') {
      pieces.push_back({pattern[i] == '_' ? Piece::Kind::One : Piece::Kind::Many, {}});
    } else {
      pieces.push_back({Piece::Kind::Char, std::string(pattern, i, n)});
    }
    i += n;
  }
  // Trailing blanks pad a field to its width and count as little in the pattern as in the text.
  while (!pieces.empty() && pieces.back().kind == Piece::Kind::Char && pieces.back().text == " ") pieces.pop_back();
  pieces_ = std::move(pieces);
  pattern_ = pattern;
  escape_ = escape;
}

Value LikeNode::eval(Runtime& rt) {
  Value v = v_->eval(rt);
  Value p = p_->eval(rt);
  Value e = e_ ? e_->eval(rt) : Value::text("");
  if (v.isNull() || p.isNull() || e.isNull()) return Value::null(Type::Logical);
  if (!v.isText() || !p.isText() || !e.isText()) throw Error(err::OperatorMismatch);
  compilePattern(p.asString(), e.asString());
  return Value::logical(like(rtrim(v.asString()), *pieces_) != negated_);
}

Value ListNode::eval(Runtime& rt) { return kind_ == In ? in(rt) : between(rt); }

Value ListNode::in(Runtime& rt) {
  Value v = args_[0]->eval(rt);
  if (v.isNull()) return Value::null(Type::Logical);
  bool sawNull = false;
  for (size_t i = 1; i < args_.size(); ++i) {
    Value item = args_[i]->eval(rt);
    if (item.isNull()) {
      sawNull = true;
      continue;
    }
    if (compareValues(v, item, rule_) == 0) return Value::logical(!negated_);
  }
  // A null item might have been the match, so 3 IN (1, NULL) is null, while 1 IN (1, NULL) is
  // already true above.
  if (sawNull) return Value::null(Type::Logical);
  return Value::logical(negated_);
}

Value ListNode::between(Runtime& rt) {
  Value v = args_[0]->eval(rt);
  Value lo = args_[1]->eval(rt);
  Value hi = args_[2]->eval(rt);
  if (v.isNull() || lo.isNull() || hi.isNull()) return Value::null(Type::Logical);
  bool in = compareValues(v, lo, rule_) >= 0 && compareValues(v, hi, rule_) <= 0;
  return Value::logical(in != negated_);
}

SubqueryNode::SubqueryNode(Kind kind, std::unique_ptr<Query> q, expr::NodePtr value, bool negated)
    : kind_(kind), q_(std::move(q)), value_(std::move(value)), negated_(negated) {}

SubqueryNode::~SubqueryNode() = default;

const Rows& SubqueryNode::rows() {
  // A correlated block depends on the current outer row and runs on each call. set_ is built from
  // rows_, so it is dropped whenever they are replaced.
  if (!cached_ || q_->correlated()) {
    rows_ = q_->run(currentFrame());
    cached_ = true;
    set_.reset();
  }
  return rows_;
}

Value SubqueryNode::eval(Runtime& rt) {
  switch (kind_) {
    case Exists: return Value::logical(!rows().empty());
    case Scalar: {
      const Rows& r = rows();
      if (r.empty() || r[0].empty()) return Value::null(Type::Logical);
      return r[0][0];
    }
    case In: break;
  }
  Value v = value_->eval(rt);
  const Rows& r = rows();
  if (!set_) {  // the first column's values, as a set
    set_.emplace(1);
    setHasNull_ = false;
    for (const auto& row : r) {
      if (row.empty()) continue;
      if (row[0].isNull()) setHasNull_ = true;
      else {
        bool added;
        set_->findOrAdd(&row[0], added);
      }
    }
  }
  // This comes before the search, so a null value gives null even when the sub-query found no
  // rows.
  if (v.isNull()) return Value::null(Type::Logical);
  if (v.isText() && ansiMatch() == TextMatch::Shorter) {
    // Texts matched as far as the shorter one is long: no hash finds those, so look at each.
    for (const auto& row : r)
      if (!row.empty() && !row[0].isNull() && compareValues(v, row[0], TextMatch::Shorter) == 0)
        return Value::logical(!negated_);
  } else if (set_->find(&v) >= 0) {
    return Value::logical(!negated_);
  }
  if (setHasNull_) return Value::null(Type::Logical);
  return Value::logical(negated_);
}

}  // namespace rt::sql
