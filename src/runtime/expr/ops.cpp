// Arithmetic and comparison on values: the type rules of the language.

#include <cmath>
#include <string>

#include "runtime/error.h"
#include "runtime/expr/callhelpers.h"
#include "runtime/expr/compare.h"
#include "runtime/expr/nodes.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace rt::expr {

namespace {

// Dates run from 0001-01-01 to 9999-12-31.
constexpr int64_t kFirstDay = 1721426;
constexpr int64_t kLastDay = 5373484;

// The longest text an operator makes (the same limit as the text functions').
constexpr size_t kMaxTextBytes = 16'777'184;

int decimalsOf(const Value& v) {
  if (v.type() == Type::Currency) return 4;
  return v.decimals() < 0 ? 0 : v.decimals();
}

// The numeric result of two numbers: currency stays currency, a double stays double, else a number.
Value numericResult(const Value& a, const Value& b, double r, int decimals) {
  if (!std::isfinite(r)) throw Error(err::NumericOverflow);
  if (a.type() == Type::Currency || b.type() == Type::Currency) return args::currency(r);
  if (a.type() == Type::Double || b.type() == Type::Double) return Value::doubleNumber(r, decimals);
  return Value::number(r, -1, std::min(decimals, 18));
}

Type resultTypeWithNull(Op op, const Value& a, const Value& b) {
  const Value& known = a.isNull() ? b : a;
  if (op == Op::Sub && a.isDateLike() && b.isDateLike()) return Type::Number;
  if (known.isText()) return Type::Text;
  return known.type() == Type::Undefined ? Type::Number : known.type();
}

// Currency plus or minus currency, exactly on the fixed-point values.
Value currencySum(const Value& a, const Value& b, bool minus) {
  int64_t r;
  bool over = minus ? __builtin_sub_overflow(a.currencyScaled(), b.currencyScaled(), &r)
                    : __builtin_add_overflow(a.currencyScaled(), b.currencyScaled(), &r);
  if (over) throw Error(err::NumericOverflow);
  return Value::currency(r);
}

std::string textMinus(const std::string& a, const std::string& b) {
  size_t e = a.size();
  while (e > 0 && a[e - 1] == ' ') --e;
  std::string r = a.substr(0, e);
  r += b;
  r.append(a.size() - e, ' ');
  return r;
}

int64_t roundToInt(double d) {
  return static_cast<int64_t>(d < 0 ? std::ceil(d - 0.5) : std::floor(d + 0.5));
}

}  // namespace

Value applyArithmetic(Op op, const Value& a, const Value& b) {
  if (a.isNull() || b.isNull()) {
    // .NULL. itself combines with anything; a typed null must still suit the operator.
    auto stand = [](const Value& v) {
      return !v.isNull() ? v : v.type() == Type::Logical ? Value() : Value::emptyOf(v.type());
    };
    Value x = stand(a), y = stand(b);
    if (!x.isUndefined() && !y.isUndefined() && op != Op::Div && op != Op::Mod) applyArithmetic(op, x, y);
    return Value::null(resultTypeWithNull(op, a, b));
  }
  const Settings& s = current().sets();
  if (a.isNumeric() && b.isNumeric()) {
    double x = a.asNumber(), y = b.asNumber();
    int da = decimalsOf(a), db = decimalsOf(b);
    switch (op) {
      case Op::Add:
        if (a.type() == Type::Currency && b.type() == Type::Currency) return currencySum(a, b, false);
        return numericResult(a, b, x + y, std::max(da, db));
      case Op::Sub:
        if (a.type() == Type::Currency && b.type() == Type::Currency) return currencySum(a, b, true);
        return numericResult(a, b, x - y, std::max(da, db));
      case Op::Mul:
        return numericResult(a, b, x * y, da + db);
      case Op::Div:
        if (y == 0) throw Error(err::DivisionByZero);
        return numericResult(a, b, x / y, std::max({s.decimals, da, db}));
      case Op::Mod: {
        if (y == 0) throw Error(err::DivisionByZero);
        double r = std::fmod(x, y);
        if (r != 0 && ((r < 0) != (y < 0))) r += y;  // the remainder takes the divisor's sign
        return numericResult(a, b, r, std::max(da, db));
      }
      case Op::Pow:
        return numericResult(a, b, std::pow(x, y), std::max(s.decimals, da));
      default:
        break;
    }
    throw Error(err::OperatorMismatch);
  }
  if (a.isText() && b.isText()) {
    if (op == Op::Add) {
      size_t n = a.asString().size() + b.asString().size();
      if (n > kMaxTextBytes) throw Error(err::StringTooLong);
      std::string r;
      r.reserve(n);
      r += a.asString();
      r += b.asString();
      return a.type() == Type::Memo || b.type() == Type::Memo ? Value::memo(std::move(r))
                                                              : Value::text(std::move(r));
    }
    if (op == Op::Sub) {
      if (a.asString().size() + b.asString().size() > kMaxTextBytes) throw Error(err::StringTooLong);
      return Value::text(textMinus(a.asString(), b.asString()));
    }
    throw Error(err::OperatorMismatch);
  }
  // Date arithmetic: days on dates, seconds on date-times.
  if (op == Op::Add || op == Op::Sub) {
    if (a.type() == Type::Date && b.isNumeric()) {
      if (a.julianDay() == 0) return a;
      double n = b.asNumber();
      if (!(std::fabs(n) < 1e7)) throw Error(err::InvalidDate);
      int64_t d = a.julianDay() + (op == Op::Add ? 1 : -1) * roundToInt(n);
      if (d < kFirstDay || d > kLastDay) throw Error(err::InvalidDate);
      return Value::date(static_cast<int32_t>(d));
    }
    if (op == Op::Add && a.isNumeric() && b.type() == Type::Date) return applyArithmetic(op, b, a);
    if (a.type() == Type::DateTime && b.isNumeric()) {
      if (a.millis() == 0) return a;
      double ms = static_cast<double>(a.millis()) + (op == Op::Add ? 1 : -1) * b.asNumber() * 1000.0;
      if (!(ms >= kFirstDay * double(kMillisPerDay) && ms < (kLastDay + 1.0) * kMillisPerDay))
        throw Error(err::InvalidDate);
      return Value::dateTime(roundToInt(ms / 1000.0) * 1000);
    }
    if (op == Op::Add && a.isNumeric() && b.type() == Type::DateTime) return applyArithmetic(op, b, a);
    if (op == Op::Sub && a.type() == Type::Date && b.type() == Type::Date)
      return Value::number(static_cast<double>(a.julianDay() - b.julianDay()), -1, 0);
    if (op == Op::Sub && a.type() == Type::DateTime && b.type() == Type::DateTime)
      return Value::number(static_cast<double>(a.millis() - b.millis()) / 1000.0, -1, 0);
  }
  throw Error(err::OperatorMismatch);
}

Value applyComparison(Op op, const Value& a, const Value& b) {
  if (op == Op::Contained) {
    if (!a.isText() || !b.isText()) throw Error(err::OperatorMismatch);
    if (a.isNull() || b.isNull()) return Value::null(Type::Logical);
    return Value::logical(b.asString().find(a.asString()) != std::string::npos);
  }
  if (a.isNull() || b.isNull()) {
    // Null compares with nothing, but the types must still be comparable.
    bool ok = a.type() == b.type() || (a.isNumeric() && b.isNumeric()) || (a.isText() && b.isText()) ||
              (a.isDateLike() && b.isDateLike()) || (a.isNull() && a.type() == Type::Logical) ||
              (b.isNull() && b.type() == Type::Logical);
    if (!ok) throw Error(err::OperatorMismatch);
    return Value::null(Type::Logical);
  }
  TextMatch m = op == Op::ExactEq ? TextMatch::Exact : exactMatch();
  int c;
  if (a.type() == Type::Text && b.type() == Type::Text && m == TextMatch::Prefix) {
    // The common case in filters: `=` on texts under SET EXACT OFF.
    const std::string& x = a.asString();
    const std::string& y = b.asString();
    if (op == Op::Eq || op == Op::Ne) {
      bool eq = x.size() >= y.size() && x.compare(0, y.size(), y) == 0;
      return Value::logical(op == Op::Eq ? eq : !eq);
    }
    c = compareText(x, y, m);
  } else if (op == Op::ExactEq && !(a.isText() && b.isText())) {
    c = compareValues(a, b, TextMatch::Exact);
  } else {
    c = compareValues(a, b, m);
  }
  switch (op) {
    case Op::Eq:
    case Op::ExactEq:
      return Value::logical(c == 0);
    case Op::Ne:
      return Value::logical(c != 0);
    case Op::Lt:
      return Value::logical(c < 0);
    case Op::Le:
      return Value::logical(c <= 0);
    case Op::Gt:
      return Value::logical(c > 0);
    case Op::Ge:
      return Value::logical(c >= 0);
    default:
      break;
  }
  throw Error(err::OperatorMismatch);
}

}  // namespace rt::expr
