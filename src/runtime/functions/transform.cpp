// TRANSFORM(value [, picture]).

#include "runtime/expr/callhelpers.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

Value fnTransform(std::vector<CallArg>& a) {
  const Value& v = args::value(a, 0);
  static const std::string none;
  const std::string& pic = a.size() > 1 && !a[1].value.isNull() ? args::text(a, 1) : none;
  return Value::text(transform(v, pic, current().sets()));
}

const PureFunctionRegistrar registrar{{"TRANSFORM", 1, 2, fnTransform}};

}  // namespace

}  // namespace rt
