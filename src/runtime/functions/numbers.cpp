// Number functions and the numeric conversions STR and VAL.

#include <cmath>

#include "runtime/expr/callhelpers.h"
#include "runtime/expr/compare.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

using Args = std::vector<CallArg>;

Value nullNumber() {
  return Value::null(Type::Number);
}

int decimalsOf(const Value& v) {
  if (v.type() == Type::Currency) return 4;
  return v.decimals() < 0 ? 0 : v.decimals();
}

// A result of the same numeric type as the argument.
Value sameKind(const Value& in, double r, int decimals) {
  switch (in.type()) {
    case Type::Currency:
      return args::currency(r);
    case Type::Integer:
      return Value::integer(static_cast<int64_t>(r));
    case Type::Double:
      return Value::doubleNumber(r, decimals);
    default:
      return Value::number(r, -1, decimals);
  }
}

double roundHalfAway(double v, int decimals) {
  if (decimals > 15) return v;
  double p = std::pow(10.0, decimals);
  double scaled = v * p;
  // Nudge by a relative epsilon so that 2.675 (2.67499999...) rounds as written.
  double r = std::round(scaled + std::copysign(std::fabs(scaled) * 1e-15, scaled));
  return r / p;
}

Value fnInt(Args& a) {
  if (args::anyNull(a)) return nullNumber();
  const Value& v = args::value(a, 0);
  if (!v.isNumeric()) args::invalid();
  return sameKind(v, std::trunc(v.asNumber()), 0);
}

Value fnRound(Args& a) {
  if (args::anyNull(a)) return nullNumber();
  const Value& v = args::value(a, 0);
  double x = args::number(a, 0);
  int64_t d = args::integer(a, 1);
  if (d < -18 || d > 18) args::invalid();
  double r = d >= 0 ? roundHalfAway(x, static_cast<int>(d))
                    : roundHalfAway(x / std::pow(10.0, static_cast<double>(-d)), 0) *
                          std::pow(10.0, static_cast<double>(-d));
  return sameKind(v, r, d >= 0 ? static_cast<int>(d) : 0);
}

Value fnMod(Args& a) {
  if (args::anyNull(a)) return nullNumber();
  double x = args::number(a, 0), y = args::number(a, 1);
  if (y == 0) throw Error(err::DivisionByZero);
  double r = std::fmod(x, y);
  if (r != 0 && ((r < 0) != (y < 0))) r += y;
  return Value::number(r, -1, std::max(decimalsOf(a[0].value), decimalsOf(a[1].value)));
}

Value fnAbs(Args& a) {
  if (args::anyNull(a)) return nullNumber();
  const Value& v = args::value(a, 0);
  if (!v.isNumeric()) args::invalid();
  return sameKind(v, std::fabs(v.asNumber()), decimalsOf(v));
}

Value fnCeiling(Args& a) {
  if (args::anyNull(a)) return nullNumber();
  return Value::number(std::ceil(args::number(a, 0)), -1, 0);
}

Value fnFloor(Args& a) {
  if (args::anyNull(a)) return nullNumber();
  return Value::number(std::floor(args::number(a, 0)), -1, 0);
}

Value fnSign(Args& a) {
  if (args::anyNull(a)) return nullNumber();
  double x = args::number(a, 0);
  return Value::number(x > 0 ? 1 : x < 0 ? -1 : 0, -1, 0);
}

Value fnSqrt(Args& a) {
  if (args::anyNull(a)) return nullNumber();
  double x = args::number(a, 0);
  if (x < 0) args::invalid();
  return Value::number(std::sqrt(x), -1, std::max(current().sets().decimals, decimalsOf(a[0].value)));
}

Value fnExp(Args& a) {
  if (args::anyNull(a)) return nullNumber();
  double r = std::exp(args::number(a, 0));
  if (!std::isfinite(r)) args::invalid();
  return Value::number(r, -1, std::max(current().sets().decimals, decimalsOf(a[0].value)));
}

Value logOf(Args& a, double (*f)(double)) {
  if (args::anyNull(a)) return nullNumber();
  double x = args::number(a, 0);
  if (x <= 0) args::invalid();
  return Value::number(f(x), -1, std::max(current().sets().decimals, decimalsOf(a[0].value)));
}

Value fnLog(Args& a) {
  return logOf(a, [](double x) { return std::log(x); });
}
Value fnLog10(Args& a) {
  return logOf(a, [](double x) { return std::log10(x); });
}

Value fnPi(Args&) {
  return Value::number(M_PI, -1, std::max(current().sets().decimals, 2));
}

// RAND([seed]): a reproducible sequence per run; a seed starts it again, a negative seed from the clock.
struct RandomState {
  uint64_t state = 100001;
};

Value fnRand(Args& a) {
  RandomState& r = current().get<RandomState>();
  if (!a.empty() && !a[0].value.isNull()) {
    int64_t seed = args::integer(a, 0);
    r.state = seed < 0 ? static_cast<uint64_t>(current().clock().now()) : static_cast<uint64_t>(seed);
  }
  // SplitMix64 step.
  uint64_t z = (r.state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return Value::number(static_cast<double>(z >> 11) / 9007199254740992.0, -1, current().sets().decimals);
}

// MIN and MAX take two or more values of one comparable type.
Value extreme(Args& a, bool wantMax) {
  for (size_t i = 0; i < a.size(); ++i)
    if (args::value(a, i).isNull()) return Value::null(a[i].value.type());
  size_t best = 0;
  for (size_t i = 1; i < a.size(); ++i) {
    int c;
    try {
      c = compareValues(a[i].value, a[best].value, TextMatch::Padded);
    } catch (const Error&) {
      args::invalid();
    }
    if (wantMax ? c > 0 : c < 0) best = i;
  }
  return a[best].value;
}

Value fnMin(Args& a) {
  return extreme(a, false);
}
Value fnMax(Args& a) {
  return extreme(a, true);
}

// STR(n [, width [, decimals]]).
Value fnStr(Args& a) {
  if (args::anyNull(a)) return Value::null(Type::Text);
  double v = args::number(a, 0);
  int64_t w = args::integerOr(a, 1, 10);
  int64_t d = args::integerOr(a, 2, 0);
  if (w < 0 || w > 255 || d < 0 || d > 18) args::invalid();
  return Value::text(strNumber(v, static_cast<int>(w), static_cast<int>(d), current().sets().point));
}

Value fnVal(Args& a) {
  if (args::anyNull(a)) return nullNumber();
  return valOf(args::text(a, 0), current().sets());
}

// RGB(red, green, blue): the colour number red + green * 256 + blue * 65536.
Value fnRgb(Args& a) {
  int64_t c[3];
  for (size_t i = 0; i < 3; ++i) {
    c[i] = args::integer(a, i);
    if (c[i] < 0 || c[i] > 255) args::invalid();
  }
  return Value::number(static_cast<double>(c[0] + c[1] * 256 + c[2] * 65536), -1, 0);
}

const PureFunctionRegistrar registrar{
    {"INT", 1, 1, fnInt},         {"ROUND", 2, 2, fnRound}, {"MOD", 2, 2, fnMod},     {"ABS", 1, 1, fnAbs},
    {"CEILING", 1, 1, fnCeiling}, {"FLOOR", 1, 1, fnFloor}, {"SIGN", 1, 1, fnSign},   {"SQRT", 1, 1, fnSqrt},
    {"EXP", 1, 1, fnExp},         {"LOG", 1, 1, fnLog},     {"LOG10", 1, 1, fnLog10}, {"PI", 0, 0, fnPi},
    {"RAND", 0, 1, fnRand},       {"MIN", 2, -1, fnMin},    {"MAX", 2, -1, fnMax},    {"STR", 1, 3, fnStr},
    {"VAL", 1, 1, fnVal},         {"RGB", 3, 3, fnRgb},
};

}  // namespace

}  // namespace rt
