// Type tests, null handling and evaluation of expression texts.

#include "runtime/expr/callhelpers.h"
#include "runtime/expr/compare.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

using Args = std::vector<CallArg>;

Value fnEmpty(Args& a) {
  return Value::logical(args::value(a, 0).isEmptyValue());
}

Value fnIsnull(Args& a) {
  return Value::logical(args::value(a, 0).isNull());
}

// ISBLANK: empty text, or a value that holds nothing.
Value fnIsblank(Args& a) {
  const Value& v = args::value(a, 0);
  if (v.isNull()) return Value::logical(false);
  return Value::logical(v.isText() ? v.isEmptyValue() : v.isUndefined() || v.isEmptyValue());
}

Value fnNvl(Args& a) {
  return args::value(a, 0).isNull() ? args::value(a, 1) : a[0].value;
}

Value fnEvl(Args& a) {
  const Value& v = args::value(a, 0);
  return v.isNull() || v.isEmptyValue() ? args::value(a, 1) : v;
}

Value fnType(Args& a) {
  return Value::text(typeOf(args::text(a, 0)));
}

Value fnVartype(Args& a) {
  if (a[0].isArray()) return Value::text("A");
  const Value& v = a[0].value;
  bool nullType = a.size() > 1 && args::logical(a, 1);
  if (v.isNull() && !nullType) return Value::text("X");
  if (v.isUndefined()) return Value::text("U");
  return Value::text(std::string(1, v.typeLetter()));
}

Value fnEvaluate(Args& a) {
  return evaluate(args::text(a, 0));
}

// BETWEEN(value, low, high) and INLIST(value, v1, v2, ...) compare as `=` and `<=` do (SET EXACT).
Value fnBetween(Args& a) {
  const Value& v = args::value(a, 0);
  const Value& lo = args::value(a, 1);
  const Value& hi = args::value(a, 2);
  if (v.isNull() || lo.isNull() || hi.isNull()) return Value::null(Type::Logical);
  TextMatch m = exactMatch();
  return Value::logical(compareValues(v, lo, m) >= 0 && compareValues(v, hi, m) <= 0);
}

Value fnInlist(Args& a) {
  const Value& v = args::value(a, 0);
  if (v.isNull()) return Value::null(Type::Logical);
  TextMatch m = exactMatch();
  bool sawNull = false;
  for (size_t i = 1; i < a.size(); ++i) {
    const Value& x = args::value(a, i);
    if (x.isNull()) {
      sawNull = true;
      continue;
    }
    if (compareValues(v, x, m) == 0) return Value::logical(true);
  }
  return sawNull ? Value::null(Type::Logical) : Value::logical(false);
}

// TYPE() evaluates its text too, but only to tell its type: in pure mode that evaluation is pure, and
// what it refuses answers "U".
const PureFunctionRegistrar pureFns{
    {"EMPTY", 1, 1, fnEmpty},     {"ISNULL", 1, 1, fnIsnull},   {"ISBLANK", 1, 1, fnIsblank},
    {"NVL", 2, 2, fnNvl},         {"EVL", 2, 2, fnEvl},         {"TYPE", 1, 2, fnType},
    {"VARTYPE", 1, 2, fnVartype}, {"BETWEEN", 3, 3, fnBetween}, {"INLIST", 2, -1, fnInlist},
};
// EVALUATE() runs whatever text it is given.
const FunctionRegistrar registrar{{"EVALUATE", 1, 1, fnEvaluate}};

}  // namespace

}  // namespace rt
