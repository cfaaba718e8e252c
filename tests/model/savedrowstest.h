#pragma once
// Saved request rows for the line collection tests: putting parallel arrays and single values into the
// current request values as the request object's load restores them, and reading them back as text.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace model::testing {

using Values = std::vector<rt::Value>;
using RowArrays = std::map<std::string, Values>;

inline rt::Value t(const std::string& s) {
  return rt::Value::text(s);
}
inline rt::Value f(bool b) {
  return rt::Value::logical(b);
}
inline rt::Value n(double d) {
  return rt::Value::number(d);
}
// A data item name as the dictionary holds it: blank-filled to 28.
inline std::string key(const char* name) {
  std::string k = name;
  k.resize(28, ' ');
  return k;
}

inline void putRows(const RowArrays& arrays) {
  rt::Names& names = rt::current().names();
  for (const auto& [name, values] : arrays) {
    rt::Array& a = names.dimension(name, values.size());
    for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
  }
}
inline void putSingle(const std::string& name, rt::Value v) {
  rt::Names& names = rt::current().names();
  if (!names.exists(name)) names.declarePrivate(name);
  names.assign(name, std::move(v));
}

// A value as the tests compare it: text as it stands, ".T."/".F.", numbers in their shortest form.
inline std::string shown(const rt::Value& v) {
  if (v.isText()) return v.asString();
  if (v.type() == rt::Type::Logical) return v.asLogical() ? ".T." : ".F.";
  if (v.isNumeric()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v.asNumber());
    return buf;
  }
  return "?";
}
// The elements of a saved array (or the single value) as text.
inline std::vector<std::string> elements(const std::string& name) {
  const rt::Variable* v = rt::current().names().find(name);
  std::vector<std::string> out;
  if (!v) return out;
  if (!v->isArray()) return {shown(v->value)};
  for (size_t i = 1; i <= v->array->size(); ++i) out.push_back(shown(v->array->at(i)));
  return out;
}
inline std::vector<std::string> shownAll(const Values& values) {
  std::vector<std::string> out;
  for (const rt::Value& v : values) out.push_back(shown(v));
  return out;
}
inline std::string single(const std::string& name) {
  return shown(rt::current().names().value(name));
}
// A property of a line or collection, shown as text.
inline std::string prop(const rt::ObjectRef& o, const char* name) {
  rt::Value v;
  if (!o || !o->getProperty(name, v)) return "<none>";
  return shown(v);
}

}  // namespace model::testing
