#include "shell/memvars.h"

#include "runtime/runtime.h"

namespace shell {

void Adj_FltVars() {
  rt::Names& names = rt::current().names();
  rt::Variable* keys = names.find("flt_key");
  if (!keys || !keys->isArray()) return;
  size_t count = keys->array->size();
  if (count == 0) return;
  rt::Variable* values = names.find("flt_dval");
  bool filled = values && values->isArray() && values->array->size() >= count &&
                values->array->at(1).type() != rt::Type::Logical;
  if (filled) return;
  rt::Array& dval = names.dimension("flt_dval", count);
  for (auto& v : dval.items())
    if (v.isEmptyValue()) v = rt::Value::text("");
}

}  // namespace shell
